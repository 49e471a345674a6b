// Writes the letter to a text file for the vendor's Windows support desk: CR LF line ends on every
// platform, the local 8-bit code page, and through a temporary file that replaces the target, so a
// save that fails anywhere leaves an earlier file of that name as it was. The one exception is a
// folder that refuses new files: the existing file is then written in place, and a failure halfway
// loses its earlier content. FIFOs and devices are written in place, never replaced.
#pragma once

#include <QByteArray>
#include <QString>

class QTextCodec;

class LetterSaver
{
public:
    // The chosen path with ".txt" appended when the whole path, folders included, holds no full stop.
    static QString TargetPath(const QString &chosenPath);

    // The file's bytes: text plus one line feed, every line feed as CR LF, in codec (no byte-order
    // mark; characters the code page cannot hold are replaced as its conversion does).
    static QByteArray Encode(const QString &text, QTextCodec *codec);

    // How many characters of text (code points) codec cannot hold: each is encoded and decoded again
    // and compared, since not every conversion reports what it replaced.
    static int UnencodableCount(const QString &text, QTextCodec *codec);

    // The warning after a save to path in the locale's code page that replaced characters of the letter.
    static QString ReplacedCharactersText(const QString &path, int replaced);

    // Encodes text in codec and writes it to path through the platform layer (see
    // platform::SaveFile: temporary file and rename, FIFOs, devices and the program's own
    // descriptors written in place, planted links refused). On any failure errorText holds the reason.
    static bool Save(const QString &path, const QString &text, QTextCodec *codec, QString &errorText);

    // Saves text to path in the locale's code page.
    static bool Save(const QString &path, const QString &text, QString &errorText);

private:
    LetterSaver() = delete;
};
