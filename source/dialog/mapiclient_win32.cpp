#include "dialog/mapiclient.h"

#include "core/mailtourl.h"
#include "platform/platform.h"

MapiClient::~MapiClient() = default;

bool MapiClient::SendMail(const QString &recipient, const QString &subject, const QString &noteText,
    const QString &attachmentPath, QObject *context, const std::function<void()> &failed,
    const std::function<bool(int urlLength)> &mayBeCut)
{
    Q_UNUSED(context) // both hand-offs have finished before this returns
    // UTF-16: the platform layer gives the mail program the wide texts, or the ANSI code page's.
    platform::MailMessage message;
    message.recipient = recipient.toStdU16String();
    message.subject = subject.toStdU16String();
    message.noteText = noteText.toStdU16String();
    message.hasAttachment = !attachmentPath.isNull();
    message.attachmentPath = attachmentPath.toStdU16String();
    switch (platform::SendMapiMail(message)) {
    case platform::MailOutcome::Sent:
        return true;
    case platform::MailOutcome::Cancelled:
        return false;
    case platform::MailOutcome::Failed:
        break;
    }
    // A 64-bit process reaches only a mail program with 64-bit Simple MAPI, and many are 32-bit; the
    // shell starts the default mail program of either kind with the mailto: URL the other systems
    // use. It carries no attachment.
    const QByteArray url = MailToUrl::Build(recipient, subject, noteText).toEncoded();
    if (url.size() > MailToUrl::MayBeCutAbove && mayBeCut && !mayBeCut(url.size()))
        return false;
    if (platform::OpenWithShell(QString::fromLatin1(url).toStdU16String()))
        return true;
    failed();
    return false;
}

void MapiClient::FinishHandOffs(int msecs, int handedOverMsecs)
{
    // SendMail returns only when the mail program has finished with the message.
    Q_UNUSED(msecs)
    Q_UNUSED(handedOverMsecs)
}
