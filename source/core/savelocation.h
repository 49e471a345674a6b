// Where Save proposes to put the letter: the user's documents folder, and a file name made from a
// text (the host name in it) that every file system the program runs on accepts as it stands.
#pragma once

#include <QString>

class SaveLocation
{
public:
    // The user's documents folder (QStandardPaths::DocumentsLocation), or the home folder when that
    // folder does not exist: never the working folder, which on Windows is the program's own folder
    // in Program Files, where a standard user cannot write.
    static QString Folder();

    // stem made into a file name ending in suffix (".txt"): each character that Windows refuses in a
    // name (<>:"/\|? and *, control and invisible format characters) becomes "_"; blanks and full
    // stops at either end go (Windows drops them at the end, a leading full stop hides a file on
    // Linux); a Windows device name (CON, NUL, COM1, ...) gets "_" after it; an empty stem becomes
    // "_"; and the stem is cut, between characters, so that the name holds at most MaxNameLength
    // UTF-16 units and as many bytes in UTF-8 and in the file system's encoding.
    static QString FileName(const QString &stem, const QString &suffix);

    // Folder() with FileName(stem, suffix) in it.
    static QString ProposedPath(const QString &stem, const QString &suffix);

    // NTFS and Windows' other file systems take 255 UTF-16 units in a name, ext4 and most Linux ones
    // 255 bytes.
    static constexpr int MaxNameLength = 255;

private:
    SaveLocation() = delete;
};
