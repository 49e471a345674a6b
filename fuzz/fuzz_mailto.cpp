// mailto: URL builder: for any recipient, subject and body, the URL holds only plain ASCII URL
// characters, and decoding it as a mail program does gives back all three exactly, but for the
// body's blanks: those that end a line, with its tabs, are dropped, and a run of two or more, or a
// blank that begins a line, arrives as no-break spaces. Line breaks in the body travel as CR LF,
// which the decoding reads as line feeds. The decoding here is written apart
// from the builder's own parser, which is checked as well.
#include "core/mailtourl.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &got, const QString &expected)
{
    std::fprintf(stderr, "%s\n  got:      \"%s\"\n  expected: \"%s\"\n", what, qUtf8Printable(got.left(300)),
        qUtf8Printable(expected.left(300)));
    std::abort();
}

// Texts from the input's bytes read as UTF-8, with the characters that have broken mail links
// before mixed in.
QString fuzzText(FuzzedDataProvider &input)
{
    static const char *const pieces[] = {"&", "=", "#", "%", "+", "?", ";", "\n", "\r\n", " ", "   ", "\t",
        "\xc2\xa0", "%1", "%2", "%25", "%0A", "&body=", "?subject=", "/", "..", "@", ":", "\xe2\x84\xa2",
        "\xc3\xa9", "\xf0\x9f\x94\x91"};
    QString text;
    const int count = input.ConsumeIntegralInRange<int>(0, 16);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        if (input.ConsumeBool())
            text += QString::fromUtf8(pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(pieces) - 1)]);
        else
            text += QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(64)));
    }
    return text;
}

bool plainUrlCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || QByteArray("-._~%@:?&=").contains(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString recipient = fuzzText(input);
    const QString subject = fuzzText(input);
    const QString body = fuzzText(input);

    const QUrl url = MailToUrl::Build(recipient, subject, body);
    const QByteArray encoded = url.toEncoded();
    for (const char c : encoded) {
        if (!plainUrlCharacter(c))
            fail("character left unencoded", QString::fromLatin1(encoded), QString(QLatin1Char(c)));
    }

    // mailto:<address>?subject=<text>&body=<text>, each part percent-decoded as UTF-8.
    if (!encoded.startsWith("mailto:"))
        fail("not a mailto URL", QString::fromLatin1(encoded), QString());
    const QByteArray rest = encoded.mid(7);
    const int question = rest.indexOf('?');
    if (question < 0)
        fail("no query", QString::fromLatin1(encoded), QString());
    const QString gotRecipient = QString::fromUtf8(QByteArray::fromPercentEncoding(rest.left(question)));
    QString gotSubject;
    QString gotBody;
    int subjects = 0;
    int bodies = 0;
    for (const QByteArray &field : rest.mid(question + 1).split('&')) {
        const int equals = field.indexOf('=');
        const QByteArray name = field.left(equals);
        const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(field.mid(equals + 1)));
        if (equals > 0 && name == "subject") {
            gotSubject = value;
            ++subjects;
        } else if (equals > 0 && name == "body") {
            if (field.count("%0A") != field.count("%0D%0A"))
                fail("line feed without CR in the body", QString::fromLatin1(field), QString());
            gotBody = QString(value).replace(QLatin1String("\r\n"), QLatin1String("\n"));
            ++bodies;
        } else {
            fail("stray field", QString::fromLatin1(field), QString());
        }
    }
    if (subjects != 1 || bodies != 1)
        fail("subject and body not exactly once", QString::fromLatin1(encoded), QString());
    if (gotRecipient != recipient)
        fail("recipient changed", gotRecipient, recipient);
    if (gotSubject != subject)
        fail("subject changed", gotSubject, subject);
    // Mail programs that write format=flowed join a line that ends in a blank to the next one.
    static const QRegularExpression lineEndBlanks(QStringLiteral("[ \\t]+(?=[\\r\\n]|\\z)"));
    QString sentBody = QString(body).replace(lineEndBlanks, QString());
    // Mail programs that compose in HTML fold runs of blanks, but not of no-break spaces.
    static const QRegularExpression folded(QStringLiteral("(?:^|(?<=[\\r\\n])) +| {2,}"));
    for (QRegularExpressionMatchIterator runs = folded.globalMatch(sentBody); runs.hasNext();) {
        const QRegularExpressionMatch run = runs.next();
        sentBody.replace(
            run.capturedStart(), run.capturedLength(), QString(run.capturedLength(), QChar(0x00a0)));
    }
    if (gotBody != sentBody)
        fail("body changed", gotBody, sentBody);

    const MailToUrl::Message parsed = MailToUrl::Parse(url);
    if (parsed.recipient != recipient || parsed.subject != subject || parsed.body != sentBody)
        fail("the builder's own parser disagrees", parsed.body, sentBody);
    return 0;
}
