#include "core/mailtourl.h"

#include "platform/mailbody.h"

#include <QByteArray>
#include <QList>

namespace {

QByteArray encodePart(const QString &text, const QByteArray &keep = QByteArray())
{
    return text.toUtf8().toPercentEncoding(keep);
}

QString decodePart(const QByteArray &encoded)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
}

} // namespace

QUrl MailToUrl::Build(const QString &recipient, const QString &subject, const QString &body)
{
    // '@' may stay as it is in an address; everything else that is not unreserved is encoded.
    const QByteArray encoded = QByteArrayLiteral("mailto:") + encodePart(recipient, QByteArrayLiteral("@"))
        + QByteArrayLiteral("?subject=") + encodePart(subject) + QByteArrayLiteral("&body=")
        + encodePart(QString::fromStdU16String(platform::MailBodyText(body.toStdU16String()))
                         .replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    // The bytes are already encoded, so StrictMode has nothing to repair.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

MailToUrl::Message MailToUrl::Parse(const QUrl &url)
{
    Message message;
    const QByteArray encoded = url.toEncoded();
    const int colon = encoded.indexOf(':');
    const QByteArray rest = encoded.mid(colon + 1);
    // Without a '?' the whole rest is the address, and subject and body stay empty.
    const int question = rest.indexOf('?');
    message.recipient = decodePart(question < 0 ? rest : rest.left(question));
    if (question < 0)
        return message;
    const QList<QByteArray> fields = rest.mid(question + 1).split('&');
    for (const QByteArray &field : fields) {
        const int equals = field.indexOf('=');
        // A field without '=' has no value and is passed over.
        if (equals < 0)
            continue;
        const QByteArray name = field.left(equals).toLower();
        const QString value = decodePart(field.mid(equals + 1));
        // When a field is repeated, the last one wins.
        if (name == "subject")
            message.subject = value;
        else if (name == "body")
            message.body = QString(value).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    return message;
}
