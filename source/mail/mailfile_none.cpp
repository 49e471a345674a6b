// A build without GMime and libxml2 (the Windows one): mail files are recognised but not read.
#include "mail/mailfile.h"

namespace MailFile {

bool Supported()
{
    return false;
}

bool Read(const QByteArray &, Kind, QVector<Message> &messages, QString &problem)
{
    messages.clear();
    problem = QStringLiteral("a mail file, which this build cannot read (mail files are read on Linux)");
    return false;
}

} // namespace MailFile
