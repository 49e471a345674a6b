#include "testplatform.h"

#include "machineid_posix_testing.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

namespace TestPlatform {

bool ModeBitsApply()
{
    return true;
}

bool LinksAreFollowed()
{
    return true;
}

bool SaveFileTemporaryUnnamed()
{
    return true;
}

bool FoldersWithOpenFilesMove()
{
    return true;
}

QString StoredName(const QString &name)
{
    return name;
}

QByteArray StandardErrorLineEnd()
{
    return QByteArray("\n");
}

QString NativeStyle()
{
    return QString();
}

QStringList LetterFamilies()
{
    return {QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
}

SystemMachine::SystemMachine()
{
    // A tree that names its host and has no disk, adapter or USB bus.
    if (!m_root.isValid() || !QDir(m_root.path()).mkpath(QStringLiteral("proc/sys/kernel"))) {
        m_problem = QStringLiteral("cannot make a machine tree in a temporary folder");
        return;
    }
    QFile hostname(m_root.filePath(QStringLiteral("proc/sys/kernel/hostname")));
    // 13 is the 12 characters of the name plus the newline.
    if (!hostname.open(QIODevice::WriteOnly) || hostname.write("fixture-4711\n") != 13) {
        m_problem = QStringLiteral("cannot write the machine tree's host name");
        return;
    }
    // Closing flushes QFile's buffer, so the name is on disk before the component is pointed at
    // the tree.
    hostname.close();
    MachineIdSetRootForTesting(QFile::encodeName(m_root.path()).constData());
    m_hostName = QStringLiteral("fixture-4711");
    m_diskIsFixture = true;
}

SystemMachine::~SystemMachine()
{
    // Runs before m_root deletes the tree, so the component is not left with a root that is gone.
    MachineIdSetRootForTesting(nullptr);
}

PlacedProductsFile::PlacedProductsFile(const QByteArray &content)
    : m_savedDataDirs(qgetenv("XDG_DATA_DIRS"))
    , m_hadDataDirs(qEnvironmentVariableIsSet("XDG_DATA_DIRS"))
{
    const QString folder = m_folder.filePath(QStringLiteral("Varnel Shared"));
    if (!m_folder.isValid() || !QDir().mkpath(folder)) {
        m_problem = QStringLiteral("cannot make a data folder in a temporary folder");
        return;
    }
    m_path = folder + QStringLiteral("/VarnelProducts.xml");
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        m_problem = QStringLiteral("cannot write %1").arg(m_path);
        return;
    }
    // Set last, so a failed setup leaves the variable as it was.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_folder.path()) + ":/usr/share");
}

PlacedProductsFile::~PlacedProductsFile()
{
    // A variable that was set but empty is put back as empty, not unset.
    if (m_hadDataDirs)
        qputenv("XDG_DATA_DIRS", m_savedDataDirs);
    else
        qunsetenv("XDG_DATA_DIRS");
}

} // namespace TestPlatform
