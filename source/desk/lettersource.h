// Where a letter was found: the file (or standard input) and, for a mail, which message and part.
// Every text is the customer's, cleaned by the letter's text rule before it is kept, so that it
// can be shown on a terminal as it stands.
#pragma once

#include <QJsonObject>
#include <QString>

struct LetterSource
{
    QString file; // as named, in the system's separators; "-" for standard input
    int message = 0; // a mail's 1-based place in its file or Maildir; 0 for a letter file
    QString messageId;
    QString from;
    QString date;
    QString subject;
    QString part; // which text of the mail: "the message's text", "the attached file "x.txt""

    bool isMail() const { return message > 0; }
    // "letter.txt", "standard input", "inbox.mbox, message 3": for one line of text.
    QString place() const;
    // file, message, messageId, from, date, subject, part; null where there is none.
    QJsonObject json() const;
    // Cleaned for a terminal: controls and line breaks become blanks.
    static QString Cleaned(const QString &text);
};
