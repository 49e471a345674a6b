// Mail reading linked into the program (the tests and fuzz targets).
#include "mail/mailfile_gmime.h"

namespace MailFile {

bool Supported()
{
    return true;
}

bool Read(const QByteArray &bytes, Kind kind, QVector<Message> &messages, QString &problem)
{
    return ReadWithGMime(bytes, kind, messages, problem);
}

} // namespace MailFile
