// What the support desk's tests (explain, match, compare) stand on: the real identification component
// reading a machine tree of the identification tests (tests/data/machineid/), built in a temporary
// folder of each test function's own, and kyrtessra-report run in process over it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class FakeProbes;
class MachineIdentification;
class QTemporaryDir;

struct ReportRun
{
    int exitCode = 0;
    QByteArray out;
    QByteArray err;
};

// kyrtessra-report with options, reading settingsFile; the system's component unless one is given.
ReportRun runReport(const QStringList &options, const QString &settingsFile, FakeProbes &probes,
    MachineIdentification *component = nullptr);
// The same with fixed probes of its own.
ReportRun runReport(
    const QStringList &options, const QString &settingsFile, MachineIdentification *component = nullptr);

// What a terminal would act on in bytes printed to it: the first ESC, BEL, other C0 control but the
// line end, DEL, C1 control or bidirectional embedding, override or isolate, as "U+XXXX at N"; an
// empty string when there is none.
QString terminalControl(const QByteArray &bytes);

class DeskFixture
{
public:
    DeskFixture();
    ~DeskFixture();

    // For init(): a fresh temporary folder, and the hardware keys the trees describe counted as keys.
    // False when no folder could be made.
    bool init();
    // For cleanup(): the component back on this machine and its default keys, the folder removed.
    void cleanup();

    QString path() const;
    QString filePath(const QString &name) const;
    // A settings file that does not exist, so that every setting keeps its default.
    QString noSettings() const { return m_noSettings; }

    // Builds tests/data/machineid/<tree>.tree and points the component at it; buildMachineFrom takes
    // any description file. Each machine gets a folder of its own, since the trees differ in what
    // they leave out. The machine's folder, or an empty string after a failed check.
    QString buildMachine(const QString &tree);
    QString buildMachineFrom(const QString &descriptionFile);

    // For a _data() function: a row for each committed tree, its name in the column "tree".
    static void addTreeRows();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_noSettings;
    int m_machines = 0;
};
