// Finds the letters in what a support desk is sent, without this machine: letter files, standard
// input, folders (a Maildir's messages among them), single mail messages and mboxes. Each letter is
// handed on as it is found, with where it came from; each file, message or part that holds none is
// handed on as skipped, with the reason.
#pragma once

#include "desk/letterreader.h"
#include "desk/lettersource.h"

#include <QByteArray>
#include <QString>

#include <functional>

class LetterFinder
{
public:
    struct Found
    {
        LetterSource source;
        LetterReader::Letter letter;
    };

    struct Skipped
    {
        LetterSource source;
        QString reason; // a sentence without its full stop
    };

    // Each returns false to stop the search (the output could not be written).
    using LetterSink = std::function<bool(const Found &)>;
    using SkipSink = std::function<bool(const Skipped &)>;

    LetterFinder(LetterSink letters, SkipSink skipped);

    // One source named on the command line: a file or a folder, as the system names it. False when
    // it yields no letter (problem says why: it cannot be read, or holds no letter) or the search
    // was stopped.
    bool readPath(const QString &path, QString &problem);
    // The bytes of standard input (or of a file read elsewhere), shown as name.
    bool readBytes(const QString &name, const QByteArray &bytes, QString &problem);

    bool stopped() const { return m_stopped; }
    int letterCount() const { return m_letters; }

private:
    // The letters of one file's bytes; a file that holds none is skipped with the reason, or
    // stands as the problem when it was named itself.
    int readContent(const LetterSource &source, const QByteArray &bytes, bool named, QString &problem);
    int readMail(const LetterSource &source, const QByteArray &bytes, int kind, bool named, QString &problem);
    int readFolder(const QString &path, QString &problem);
    int readMaildir(const QString &path);
    bool found(const Found &letter);
    bool skipped(const LetterSource &source, const QString &reason);

    LetterSink m_letterSink;
    SkipSink m_skipSink;
    bool m_stopped = false;
    int m_letters = 0;
};
