// The mail reader's module: GMime and libxml2 behind one C entry point, loaded by the companion
// from its own folder when it meets a mail file.
#include "mail/mailfile_gmime.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) bool kyrtessra_mail_read_1(
    const QByteArray &bytes, int kind, QVector<MailFile::Message> &messages, QString &problem)
{
    return MailFile::ReadWithGMime(bytes, MailFile::Kind(kind), messages, problem);
}

// The loader calls it through this type: a change of either side's signature does not build.
static_assert(std::is_same_v<decltype(&kyrtessra_mail_read_1), MailFile::ReadEntry>);
