#include "testplatform.h"

#include "machineid_win32_testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace TestPlatform {

bool ModeBitsApply()
{
    return false;
}

bool LinksAreFollowed()
{
    return false;
}

bool SaveFileTemporaryUnnamed()
{
    return false;
}

bool FoldersWithOpenFilesMove()
{
    return false;
}

QString StoredName(const QString &name)
{
    QString stored = name;
    // Handles mixed endings one character at a time: "a. ." becomes "a", and a name of full stops
    // alone becomes empty.
    while (stored.endsWith(QLatin1Char('.')) || stored.endsWith(QLatin1Char(' ')))
        stored.chop(1);
    return stored;
}

QByteArray StandardErrorLineEnd()
{
    return QByteArray("\r\n");
}

QString NativeStyle()
{
    return QStringLiteral("windowsvista");
}

QStringList LetterFamilies()
{
    return {QStringLiteral("Consolas"), QStringLiteral("Courier New")};
}

SystemMachine::SystemMachine()
{
    // No adapter and no USB device through the component's seam. Windows names the host itself,
    // and the disk is the system drive's volume.
    static const MachineIdWindowsAdapter noAdapter = {};
    static const MachineIdWindowsUsbDevice noDevice = {};
    // A valid pointer with count 0 means an empty list, whereas the destructor passes nullptr to
    // end the override.
    MachineIdSetWindowsAdaptersForTesting(&noAdapter, 0);
    MachineIdSetWindowsUsbDevicesForTesting(&noDevice, 0);

    // The first call only reports the needed size, terminator included. The second sets size to
    // the length without it, which is what fromWCharArray needs.
    DWORD size = 0;
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    std::vector<wchar_t> name(size + 1, L'\0');
    if (size == 0 || !GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size)) {
        m_problem = QStringLiteral("Windows names no host (GetComputerNameExW failed)");
        return;
    }
    m_hostName = QString::fromWCharArray(name.data(), int(size));
}

SystemMachine::~SystemMachine()
{
    MachineIdSetWindowsAdaptersForTesting(nullptr, 0);
    MachineIdSetWindowsUsbDevicesForTesting(nullptr, 0);
}

PlacedProductsFile::PlacedProductsFile(const QByteArray &content)
{
    // The folder as Windows tells every process, independently of the program's own way to it.
    const QString common = qEnvironmentVariable("CommonProgramFiles(x86)");
    if (common.isEmpty()) {
        m_problem = QStringLiteral("CommonProgramFiles(x86) is not set: not a 64-bit Windows");
        return;
    }
    const QString folder = QDir::fromNativeSeparators(common) + QStringLiteral("/Varnel Shared");
    // Checked while m_path is still empty: the destructor then removes nothing, and the file found
    // here survives.
    if (QFile::exists(folder + QStringLiteral("/VarnelProducts.xml"))) {
        m_problem = QStringLiteral("%1 holds a products file already; it is left alone").arg(folder);
        return;
    }
    if (!QDir().mkpath(folder)) {
        m_problem = QStringLiteral("cannot make %1").arg(folder);
        return;
    }
    // Set before the file is opened, so that a partly written file is removed as well.
    m_path = folder + QStringLiteral("/VarnelProducts.xml");
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        m_problem = QStringLiteral("cannot write %1").arg(m_path);
}

PlacedProductsFile::~PlacedProductsFile()
{
    if (m_path.isEmpty())
        return;
    QFile::remove(m_path);
    // rmdir removes an empty folder only, so a folder holding other files stays.
    QDir().rmdir(QFileInfo(m_path).path());
}

} // namespace TestPlatform
