// The mailto: URL that hands a message to the desktop's mail program where there is no Simple MAPI.
// Every character outside the URL's unreserved set is percent-encoded as UTF-8, so nothing in the
// letter can end a field, start another header or get lost on the way. Line breaks in the body go as
// CR LF (%0D%0A), the only line break a mailto: body may carry. Each line of the body goes without
// the blanks and tabs at its end (platform::MailBodyText).
#pragma once

#include <QString>
#include <QUrl>

class MailToUrl
{
public:
    struct Message
    {
        QString recipient;
        QString subject;
        QString body;
    };

    // "mailto:" recipient "?subject=" subject "&body=" body, each part encoded; each line of the body
    // loses its trailing blanks and tabs, and every line feed is sent as CR LF.
    static QUrl Build(const QString &recipient, const QString &subject, const QString &body);

    // What a mail program reads back from url: the address and the subject and body fields (field
    // names in any case); '+' stays a plus sign, and each CR LF of the body becomes a line feed again.
    static Message Parse(const QUrl &url);

    // Above this many characters a mailto: URL may reach the mail program cut. Windows' URL code
    // takes at most 2,083 (INTERNET_MAX_URL_LENGTH), and handlers built on it cut a longer URL there
    // or at 2,048; a web mail in a browser, as the desktop's handler on either system, gets the URL
    // encoded a second time inside its own, and its server or browser may cut that. 2,000 leaves
    // room for what a handler puts around it. The letter's own table of a machine with a few
    // products makes about 1,600.
    static constexpr int MayBeCutAbove = 2000;

private:
    MailToUrl() = delete;
};
