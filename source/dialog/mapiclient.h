// Hands one message to the mail program, which shows it in its compose window for the user to check
// and send. Windows: Simple MAPI, and where that does not reach a mail program the mailto: URL given
// to the shell. Elsewhere: the mailto: URL given to xdg-open. A mailto: URL cannot carry an
// attachment, so a non-null attachment path is not passed on that way.
#pragma once

#include <QString>

#include <functional>

class QObject;

class MapiClient
{
public:
    MapiClient() = default;
    virtual ~MapiClient();

    // failed runs once when the message cannot reach a mail program, and only while context lives;
    // a message the user cancels in the mail program is not a failure. Before a mailto: URL longer
    // than MailToUrl::MayBeCutAbove is handed over, mayBeCut is asked with its length: false stops
    // the hand-off (nothing is sent, failed does not run, false is returned); without mayBeCut the
    // URL goes as it is.
    // Windows: returns when the compose window has closed, true when Simple MAPI reported success;
    // when Simple MAPI is missing, lacks its entry points or fails (not a cancel), returns once the
    // shell has started the mailto: URL's program, true then.
    // Elsewhere: starts xdg-open without waiting for it and returns true; how it ends is watched
    // from the event loop, so failed may run later. False when the message could not even be
    // handed over (failed has run then).
    bool SendMail(const QString &recipient, const QString &subject, const QString &noteText,
        const QString &attachmentPath, QObject *context, const std::function<void()> &failed,
        const std::function<bool(int urlLength)> &mayBeCut = {});

    // Before the program ends: lets the hand-offs still under way finish, for at most msecs, with
    // events running so that a failure still reaches its context. A hand-off that has run for
    // handedOverMsecs without failing has reached the desktop's mail handler and is not waited for.
    // Those still running then are left running on their own, never ended. Windows: nothing is ever
    // under way.
    static void FinishHandOffs(int msecs, int handedOverMsecs = HandedOverAfter);

    // xdg-open fails within about a second when it finds no mail program, and once it has found one
    // may run as long as the mail program it started, which the program does not wait for.
    static constexpr int HandedOverAfter = 5000;
};
