#include "mail/mailfile.h"

#include <QList>

namespace MailFile {

namespace {

// A header field's name: printable ASCII but the colon, at least one character.
int fieldNameLength(const QByteArray &line)
{
    int at = 0;
    while (at < line.size() && line.at(at) > ' ' && line.at(at) < 127 && line.at(at) != ':')
        ++at;
    return at > 0 && at < line.size() && line.at(at) == ':' ? at : 0;
}

bool isMailField(const QByteArray &name)
{
    static const QList<QByteArray> fields
        = {"from", "date", "message-id", "mime-version", "content-type", "subject", "to", "received"};
    return fields.contains(name.toLower());
}

} // namespace

Kind Sniff(const QByteArray &bytes)
{
    if (bytes.startsWith("From "))
        return Kind::Mbox;
    bool mailField = false;
    int start = 0;
    bool first = true;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = end + 1;
        if (line.isEmpty())
            break; // the end of the header block
        if (!first && (line.at(0) == ' ' || line.at(0) == '\t'))
            continue; // a folded field's continuation
        const int name = fieldNameLength(line);
        if (name == 0)
            return Kind::NotMail;
        mailField = mailField || isMailField(line.left(name));
        first = false;
    }
    return mailField ? Kind::Message : Kind::NotMail;
}

} // namespace MailFile
