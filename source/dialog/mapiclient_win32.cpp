#include "mapiclient.h"

#include "platform/platform.h"

MapiClient::~MapiClient() = default;

bool MapiClient::SendMail(const QString &recipient, const QString &subject, const QString &noteText,
    const QString &attachmentPath, QObject *context, const std::function<void()> &failed)
{
    Q_UNUSED(context) // Simple MAPI has finished before this returns
    // UTF-16: the platform layer gives the mail program the wide texts, or the ANSI code page's.
    platform::MailMessage message;
    message.recipient = recipient.toStdU16String();
    message.subject = subject.toStdU16String();
    message.noteText = noteText.toStdU16String();
    message.hasAttachment = !attachmentPath.isNull();
    message.attachmentPath = attachmentPath.toStdU16String();
    const platform::MailOutcome outcome = platform::SendMapiMail(message);
    if (outcome == platform::MailOutcome::Failed)
        failed();
    return outcome == platform::MailOutcome::Sent;
}

void MapiClient::FinishHandOffs(int msecs)
{
    Q_UNUSED(msecs) // SendMail returns only when the mail program has finished with the message
}
