// The mail reader on GMime and libxml2, which the program's Read reaches either linked in (the tests)
// or in a module of its own that the companion loads only for a mail file: the two libraries and the
// twenty they bring would otherwise be loaded and relocated at every start, letter or not.
#pragma once

#include "mail/mailfile.h"

namespace MailFile {

// Read's work, as mailfile.h describes it.
bool ReadWithGMime(const QByteArray &bytes, Kind kind, QVector<Message> &messages, QString &problem);

// The module's one entry point, by this name, which changes with Message's layout: a module of
// another build is not called.
using ReadEntry = bool (*)(const QByteArray &bytes, int kind, QVector<Message> &messages, QString &problem);
inline constexpr char ReadEntryName[] = "kyrtessra_mail_read_1";
inline constexpr char ModuleFileName[] = "kyrtessra-mail.so";

} // namespace MailFile
