#include "mapiclient.h"

#include "platform/platform.h"

MapiClient::~MapiClient() = default;

bool MapiClient::SendMail(
    const QString &recipient, const QString &subject, const QString &noteText, const QString &attachmentPath)
{
    // UTF-8, not the ANSI code page, so no character of the letter is lost on the way.
    platform::MailMessage message;
    message.recipient = recipient.toUtf8().toStdString();
    message.subject = subject.toUtf8().toStdString();
    message.noteText = noteText.toUtf8().toStdString();
    message.hasAttachment = !attachmentPath.isNull();
    message.attachmentPath = attachmentPath.toUtf8().toStdString();
    return platform::SendMapiMail(message);
}
