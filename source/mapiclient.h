// Hands one message to the mail program, which shows it in its compose window for the user to check
// and send. Windows: Simple MAPI. Elsewhere: the desktop's mailto: handler, which cannot carry an
// attachment, so a non-null attachment path is not passed on there.
#pragma once

#include <QString>

class MapiClient
{
public:
    MapiClient() = default;
    virtual ~MapiClient();

    // True when the mail program took the message: Simple MAPI reported success, or the desktop's
    // mailto: handler was started.
    bool SendMail(const QString &recipient, const QString &subject, const QString &noteText,
        const QString &attachmentPath);
};
