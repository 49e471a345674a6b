// The mail reader's module: GMime and libxml2 behind one C entry point, loaded by the companion
// from its own folder when it meets a mail file.
#include "mail/mailfile_gmime.h"

extern "C" __attribute__((visibility("default"))) bool kyrtessra_mail_read_1(
    const QByteArray &bytes, int kind, QVector<MailFile::Message> &messages, QString &problem)
{
    return MailFile::ReadWithGMime(bytes, MailFile::Kind(kind), messages, problem);
}

// The name the loader asks for is the one defined here.
static_assert(sizeof(MailFile::ReadEntryName) == sizeof("kyrtessra_mail_read_1"));
