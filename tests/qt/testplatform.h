// What differs between the platforms in the Qt tests, behind one interface: one file per platform
// (testplatform_posix.cpp, testplatform_win32.cpp), so the tests themselves stay the same.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace TestPlatform {

// Whether POSIX mode bits decide who may read or write (a mode-000 file, a mode-555 folder). On
// Windows they do not: access lists do, and Qt's permission calls only toggle the read-only flag.
bool ModeBitsApply();

// Whether QFile::link makes a link that the program's file reading follows. On Windows it makes a
// shell shortcut (.lnk), which is a file of its own.
bool LinksAreFollowed();

// Whether QSaveFile's temporary file is unnamed while it is written (Linux: O_TMPFILE), so that no
// trace of a save shows in the folder even while the save file lives. On Windows it has a name
// until the save file is committed or destroyed.
bool SaveFileTemporaryUnnamed();

// Whether a folder holding an open file can be moved. Windows refuses it (Wine does not).
bool FoldersWithOpenFilesMove();

// The name under which the system stores a file created as name: Windows drops trailing full stops
// and blanks.
QString StoredName(const QString &name);

// What a line feed written to standard error becomes: the C runtime writes text mode on Windows.
QByteArray StandardErrorLineEnd();

// The widget style the platform's theme gives the program (QStyle::objectName()), empty where the
// desktop decides.
QString NativeStyle();

// The letter's families in the order the platform prefers them, as its user would name them.
QStringList LetterFamilies();

// The identification component's system side on a machine of the test's making: no adapter, no
// USB device and, where the platform lets a test say so, no disk. Restored when it goes.
class SystemMachine
{
public:
    SystemMachine();
    ~SystemMachine();
    SystemMachine(const SystemMachine &) = delete;
    SystemMachine &operator=(const SystemMachine &) = delete;

    QString problem() const { return m_problem; } // empty when the machine is in place
    QString hostName() const { return m_hostName; } // the host name the component must report
    // Whether the disk is the test's too (none); else it is the system drive the program runs from.
    bool diskIsFixture() const { return m_diskIsFixture; }

private:
    QTemporaryDir m_root;
    QString m_problem;
    QString m_hostName;
    bool m_diskIsFixture = false;
};

// A products file where the running system keeps it and the system probes look for it: below the
// 32-bit Common Files folder on 64-bit Windows, below the first folder of XDG_DATA_DIRS elsewhere.
// Removed again, and the environment put back, when it goes.
class PlacedProductsFile
{
public:
    explicit PlacedProductsFile(const QByteArray &content);
    ~PlacedProductsFile();
    PlacedProductsFile(const PlacedProductsFile &) = delete;
    PlacedProductsFile &operator=(const PlacedProductsFile &) = delete;

    QString problem() const { return m_problem; }
    QString path() const { return m_path; } // where the file was placed

private:
    QTemporaryDir m_folder;
    QString m_path;
    QString m_problem;
    QByteArray m_savedDataDirs;
    bool m_hadDataDirs = false;
};

} // namespace TestPlatform
