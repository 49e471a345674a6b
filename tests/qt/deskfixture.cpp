#include "deskfixture.h"

#include "machineid_posix_testing.h"
#include "machineid_testing.h"
#include "machinetree.h"
#include "report/reportcommand.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

QString terminalControl(const QByteArray &bytes)
{
    // The raw bytes first: a C1 control or ESC must not pass as part of a broken UTF-8 sequence.
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar byte = uchar(bytes.at(i));
        if ((byte < 0x20 && byte != '\n' && byte != '\r') || byte == 0x7F)
            return QStringLiteral("byte 0x%1 at %2").arg(byte, 2, 16, QLatin1Char('0')).arg(i);
    }
    const QVector<uint> codePoints = QString::fromUtf8(bytes).toUcs4();
    for (int i = 0; i < codePoints.size(); ++i) {
        const uint c = codePoints.at(i);
        if ((c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            return QStringLiteral("U+%1 at %2").arg(c, 4, 16, QLatin1Char('0')).arg(i);
    }
    return QString();
}

ReportRun runReport(const QStringList &options, const QString &settingsFile, FakeProbes &probes,
    MachineIdentification *component)
{
    ReportServices services;
    services.probes = &probes;
    services.settingsFilePath = settingsFile;
    services.component = component;
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    ReportRun run;
    run.exitCode
        = RunReportCommand(QStringList {QStringLiteral("kyrtessra-report")} + options, out, err, services);
    run.out = out.data();
    run.err = err.data();
    return run;
}

ReportRun runReport(const QStringList &options, const QString &settingsFile, MachineIdentification *component)
{
    FakeProbes probes;
    return runReport(options, settingsFile, probes, component);
}

DeskFixture::DeskFixture() = default;
DeskFixture::~DeskFixture() = default;

bool DeskFixture::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    if (!m_root->isValid())
        return false;
    m_noSettings = m_root->filePath(QStringLiteral("no-settings/KyrTessra.tcf"));
    m_machines = 0;
    MachineIdSetHardwareKeyIdsForTesting("fffe:0001,fffe:0002");
    return true;
}

void DeskFixture::cleanup()
{
    MachineIdFailOpenForTesting(nullptr, 0);
    MachineIdSetRootForTesting(nullptr);
    MachineIdSetHardwareKeyIdsForTesting(nullptr);
    m_root.reset();
}

QString DeskFixture::path() const
{
    return m_root->path();
}

QString DeskFixture::filePath(const QString &name) const
{
    return m_root->filePath(name);
}

QString DeskFixture::buildMachine(const QString &tree)
{
    return buildMachineFrom(
        QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/machineid/") + tree + QStringLiteral(".tree"));
}

QString DeskFixture::buildMachineFrom(const QString &descriptionFile)
{
    const QString machine = m_root->filePath(QStringLiteral("machine%1").arg(++m_machines));
    QString problem;
    const bool built = MachineTree::buildTree(machine, descriptionFile, problem);
    if (!QTest::qVerify(built, "buildTree", qPrintable(problem), __FILE__, __LINE__))
        return QString();
    MachineIdSetRootForTesting(machine.toUtf8().constData());
    return machine;
}

void DeskFixture::addTreeRows()
{
    QTest::addColumn<QString>("tree");
    const QStringList names = QDir(QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/machineid"))
                                  .entryList({QStringLiteral("*.tree")}, QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << QFileInfo(name).completeBaseName();
}
