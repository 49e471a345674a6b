#include "mapiclient.h"

#include "mailtourl.h"

#include <QDesktopServices>

MapiClient::~MapiClient() = default;

bool MapiClient::SendMail(
    const QString &recipient, const QString &subject, const QString &noteText, const QString &attachmentPath)
{
    Q_UNUSED(attachmentPath) // a mailto: URL has no way to carry a file
    return QDesktopServices::openUrl(MailToUrl::Build(recipient, subject, noteText));
}
