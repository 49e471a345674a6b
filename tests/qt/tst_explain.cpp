// kyrtessra-report --explain over the machine trees of the identification tests: the explanation
// comes from the component's own enumeration, so its chosen adapter is the letter's MAC line.
#include "deskfixture.h"
#include "machineid_posix_testing.h"
#include "machineid_testing.h"
#include "machinetree.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>
#include <QtTest>

using MachineTree::compareWhole;

class ExplainTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around every data row as well as every plain test, so no row
    // sees the folder of another.
    void init();
    void cleanup();
    void trees_data();
    void trees();
    void options_data();
    void options();
    void thisMachine();
    void controlsFromTheMachine();

private:
    DeskFixture m_desk;
};

void ExplainTest::init()
{
    QVERIFY(m_desk.init());
}

void ExplainTest::cleanup()
{
    m_desk.cleanup();
}

void ExplainTest::trees_data()
{
    DeskFixture::addTreeRows();
}

// Each tree's --explain and --explain --json against the committed expectations, whole; the chosen
// adapter's identity address is --json's MAC address.
void ExplainTest::trees()
{
    QFETCH(QString, tree);
    const QString machine = m_desk.buildMachine(tree);
    if (machine.isEmpty())
        return;

    const QString expected = QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/explain/") + tree;
    const ReportRun json
        = runReport({QStringLiteral("--explain"), QStringLiteral("--json")}, m_desk.noSettings());
    QCOMPARE(json.exitCode, 0);
    QCOMPARE(json.err, QByteArray());
    compareWhole(json.out, expected + QStringLiteral(".json"));
    const ReportRun text = runReport({QStringLiteral("--explain")}, m_desk.noSettings());
    QCOMPARE(text.exitCode, 0);
    QCOMPARE(text.err, QByteArray());
    compareWhole(text.out, expected + QStringLiteral(".txt"));

    // Every interface of the tree once, the chosen one at most once and first in the ranking.
    const QJsonObject explained = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(explained.value(QStringLiteral("formatVersion")).toInt(), 1);
    QStringList names;
    QString chosenAddress;
    for (const QJsonValue &value : explained.value(QStringLiteral("adapters")).toArray()) {
        const QJsonObject adapter = value.toObject();
        names << adapter.value(QStringLiteral("name")).toString();
        if (adapter.value(QStringLiteral("chosen")).toBool()) {
            QVERIFY(chosenAddress.isEmpty());
            chosenAddress = adapter.value(QStringLiteral("identityAddress")).toString();
            QCOMPARE(adapter.value(QStringLiteral("rank")).toInt(), 1);
        }
    }
    QCOMPARE(names,
        QDir(machine + QStringLiteral("/sys/class/net"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name));

    const ReportRun letter = runReport({QStringLiteral("--json")}, m_desk.noSettings());
    const int keys = explained.value(QStringLiteral("hardwareKeys")).toArray().size();
    if (keys >= 2) {
        // The letter is refused; --explain says why instead.
        QCOMPARE(letter.exitCode, -1);
        for (const QJsonValue &key : explained.value(QStringLiteral("hardwareKeys")).toArray())
            QCOMPARE(key.toObject().value(QStringLiteral("counts")).toBool(), false);
        return;
    }
    QCOMPARE(letter.exitCode, 0);
    const QJsonObject facts = QJsonDocument::fromJson(letter.out).object();
    const QJsonObject items = facts.value(QStringLiteral("identification")).toObject();
    QCOMPARE(items.value(QStringLiteral("macAddress")).toObject().value(QStringLiteral("found")).toBool(),
        !chosenAddress.isEmpty());
    if (!chosenAddress.isEmpty())
        QCOMPARE(facts.value(QStringLiteral("macAddress")).toString(), chosenAddress);
    QCOMPARE(items.value(QStringLiteral("diskId")).toObject().value(QStringLiteral("found")).toBool(),
        explained.value(QStringLiteral("disk")).toObject().value(QStringLiteral("found")).toBool());
}

void ExplainTest::options_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("--explain with --output")
        << QStringList {QStringLiteral("--explain"), QStringLiteral("--output"), QStringLiteral("x.txt")} << 2
        << QByteArray("kyrtessra-report: --explain and --output cannot be used together.\nTry "
                      "'kyrtessra-report --help'.\n");
    QTest::newRow("--explain with -o and --json")
        << QStringList {QStringLiteral("--json"), QStringLiteral("-o"), QStringLiteral("x.txt"),
               QStringLiteral("--explain")}
        << 2
        << QByteArray("kyrtessra-report: --explain and --output cannot be used together.\nTry "
                      "'kyrtessra-report --help'.\n");
    QTest::newRow("--explain with an argument")
        << QStringList {QStringLiteral("--explain"), QStringLiteral("eth0")} << 2
        << QByteArray("kyrtessra-report: Unexpected argument 'eth0'.\nTry 'kyrtessra-report --help'.\n");
}

void ExplainTest::options()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, problem);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_desk.path()));
    const ReportRun run = runReport(options, m_desk.noSettings());
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QByteArray());
    // The reason and the way to the help, one line each.
    QCOMPARE(run.err, problem);
    QVERIFY(!QFile::exists(m_desk.filePath(QStringLiteral("x.txt"))));
}

// On the machine the test runs on: every interface that /sys/class/net lists, once, whatever their
// names; at most one chosen, and it is the letter's MAC line.
void ExplainTest::thisMachine()
{
    MachineIdSetRootForTesting(nullptr);
    const QStringList listed
        = QDir(QStringLiteral("/sys/class/net"))
              .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const ReportRun json
        = runReport({QStringLiteral("--explain"), QStringLiteral("--json")}, m_desk.noSettings());
    QCOMPARE(json.exitCode, 0);
    QStringList names;
    int chosen = 0;
    QString chosenAddress;
    for (const QJsonValue &value :
        QJsonDocument::fromJson(json.out).object().value(QStringLiteral("adapters")).toArray()) {
        const QJsonObject adapter = value.toObject();
        names << adapter.value(QStringLiteral("name")).toString();
        QVERIFY(!adapter.value(QStringLiteral("reason")).toString().isEmpty());
        if (adapter.value(QStringLiteral("chosen")).toBool()) {
            ++chosen;
            chosenAddress = adapter.value(QStringLiteral("identityAddress")).toString();
        }
    }
    QCOMPARE(names, listed);
    QVERIFY(chosen <= 1);
    IdentificationRecord record;
    uint32_t found = 0;
    QCOMPARE(PrepareRecord(&record), int(MID_OK));
    QCOMPARE(QueryItems(MID_SELECTOR_MAC_ADDRESS, &record, &found), int(MID_OK));
    QCOMPARE(QString::fromLatin1(found ? record.adapterAddress : ""), chosenAddress);

    // The text names each of them too.
    const ReportRun text = runReport({QStringLiteral("--explain")}, m_desk.noSettings());
    QCOMPARE(text.exitCode, 0);
    for (const QString &name : listed)
        QVERIFY2(text.out.contains("\n- " + name.toUtf8() + "\n")
                || text.out.contains("\n* " + name.toUtf8() + "  (chosen)\n"),
            qPrintable(name));
}

// An interface name and a key serial may hold an escape sequence: it reaches neither the terminal
// nor the JSON object raw.
void ExplainTest::controlsFromTheMachine()
{
    const QString description = m_desk.filePath(QStringLiteral("hostile.tree"));
    QFile file(description);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("link sys/class/net/eth\x1b[2J -> ../../devices/pci/a\n"
               "file sys/devices/pci/a/type = 1\n"
               "file sys/devices/pci/a/address = 00:11:22:aa:bb:cc\n"
               "link sys/devices/pci/a/device -> ..\n"
               "link sys/bus/usb/devices/1-1 -> ../../../devices/usb1/1-1\n"
               "file sys/devices/usb1/1-1/idVendor = fffe\n"
               "file sys/devices/usb1/1-1/idProduct = 0001\n"
               "file sys/devices/usb1/1-1/serial = KEY\x1b]0;title\x07\xc2\x85!\n");
    file.close();
    if (m_desk.buildMachineFrom(description).isEmpty())
        return;

    const ReportRun text = runReport({QStringLiteral("--explain")}, m_desk.noSettings());
    QCOMPARE(text.exitCode, 0);
    QVERIFY(text.out.contains("\n* eth [2J  (chosen)\n"));
    QVERIFY(text.out.contains("serial:           KEY ]0;title  !\n"));
    for (const char c : text.out)
        QVERIFY2(c == '\n' || uchar(c) >= 0x20, text.out.constData());
    QVERIFY(!text.out.contains("\xc2\x85"));

    const ReportRun json
        = runReport({QStringLiteral("--explain"), QStringLiteral("--json")}, m_desk.noSettings());
    QCOMPARE(json.exitCode, 0);
    const QJsonObject explained = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(explained.value(QStringLiteral("adapters"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("name"))
                 .toString(),
        QStringLiteral("eth [2J"));
    QCOMPARE(explained.value(QStringLiteral("hardwareKeys"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("serial"))
                 .toString(),
        QStringLiteral("KEY ]0;title  !"));
}

// The guiless main creates a QCoreApplication, so this test needs no display.
QTEST_GUILESS_MAIN(ExplainTest)
#include "tst_explain.moc"
