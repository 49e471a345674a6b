// Mail files as a support desk keeps them: one message (.eml, a MIME message saved by a mail
// program) or an mbox of many, each opened up into the texts that may hold a letter: its plain text
// (quoted-printable, base64 and format=flowed undone, in the charset it names), its HTML part as
// text, attached text files and the parts of attached messages. GMime reads the MIME structure and
// libxml2 the HTML, where the build has them (Linux); elsewhere Supported() is false and Read
// reads nothing, so a Windows build reads letter files only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace MailFile {

enum class Kind
{
    NotMail, // no header block of a mail: a letter file, or some other text
    Message, // one message: a header block, a blank line, a body
    Mbox // messages, each after a "From " line
};

// What bytes look like, by their beginning: an mbox starts with "From ", a message with a block of
// header fields ("Name: value" lines and their continuations) that holds a field every mail has
// (From, Date, Message-ID, MIME-Version, Content-Type, Subject, To or Received).
Kind Sniff(const QByteArray &bytes);

// Whether this build reads mail files.
bool Supported();

// A text of a message that may hold a letter.
struct Part
{
    QString description; // "the message's text", "its HTML part as text", "the attached file "x.txt""
    // What a letter file would hold: UTF-8 where the part named a charset the toolkit knows (or
    // it was HTML), else the part's bytes, whose byte-order mark or code page the reader finds.
    QByteArray bytes;
    // The parts of one multipart/alternative share a number above 0: they are one text in
    // several forms, the plain one first, of which only the first that holds a letter counts.
    int alternative = 0;
};

struct Message
{
    int number = 1; // 1-based place in its mbox or Maildir
    // As the headers give them, encoded words decoded, nothing cleaned yet; empty where missing.
    QString messageId; // without its angle brackets
    QString from;
    QString date; // ISO 8601 with the sender's offset where the Date field parses, else as written
    QString subject;
    QVector<Part> parts; // in the message's order, plain text before HTML in each alternative
};

// The messages of bytes of kind Message (one) or Mbox (each in turn). False, with problem, when
// this build reads no mail or the bytes hold no message it can parse.
bool Read(const QByteArray &bytes, Kind kind, QVector<Message> &messages, QString &problem);

} // namespace MailFile
