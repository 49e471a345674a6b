// LockingCode against a scripted identification component: every path of Init, the code formats,
// the hardware key count and the adapter address query; and against the system one on a machine tree.
#include "core/lockingcode.h"
#include "testplatform.h"
#include "testsupport.h"

#include <QTest>
#include <QVector>

#include <functional>

using Script = std::function<void(ScriptedComponent &)>;
// Lets a Script travel in a QVariant, which addColumn, newRow and QFETCH need. The macro has to
// stand at global scope, so the alias sits outside the unnamed namespace too.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(QList<ScriptedComponent::Answer>)

namespace {

// The ten members through their accessors, in member order.
QStringList members(const LockingCode &codes)
{
    // Index 0 is the host name, 1 to 3 the hardware key, 4 to 6 the disk and 7 to 9 the MAC
    // address, each group as selector, code 0, code 1. row() builds its lists in the same order
    // and systemComponent cuts the disk group out by index, so the three must change together.
    return {codes.HostName(), codes.HardwareKeySelector(), codes.HardwareKeyCode(0), codes.HardwareKeyCode(1),
        codes.DiskIdSelector(), codes.DiskIdCode(0), codes.DiskIdCode(1), codes.MacAddressSelector(),
        codes.MacAddressCode(0), codes.MacAddressCode(1)};
}

// With the defaults, answer(3) is a bare failure: status 3, no item found, no text. answer(0,
// 0x84) is a success that reports the mask 0x84.
ScriptedComponent::Answer answer(int status, uint32_t value = 0, const QByteArray &text = {})
{
    ScriptedComponent::Answer a;
    a.status = status;
    a.value = value;
    a.text = text;
    return a;
}

const QString Host = QStringLiteral("WS-0417");
const QString NoKeyShort = QStringLiteral("No hardware key");
// Differs from NoKeyShort by the blank at its end alone. The comparison is exact, so the blank
// must stay.
const QString NoKeyLong = QStringLiteral("No hardware key ");
// What stands in place of a code whose call returned status 19. The number is decimal, unlike the
// selectors and short codes, which are hexadecimal.
const QString Error19 = QStringLiteral("Invalid: error 19");

// The default machine's codes.
const QStringList NoKeyRow {QStringLiteral("80"), NoKeyShort, NoKeyLong};
// Selector, short code, long code. The selector is its mask in hexadecimal without a prefix, so
// "80" is 0x80 and the "10" of MacRow is 0x10, not ten.
const QStringList KeyRow {QStringLiteral("80"), QStringLiteral("BEEF"), QStringLiteral("KEYLONGCODE00001")};
const QStringList DiskRow {QStringLiteral("4"), QStringLiteral("ABCDE"), QStringLiteral("DISKLONGCODE0001")};
const QStringList MacRow {
    QStringLiteral("10"), QStringLiteral("1234567"), QStringLiteral("MACLONGCODE00001")};
// A group that Init has not filled: even the selector is empty, which tells it apart from
// NoKeyRow.
const QStringList EmptyRow {QString(), QString(), QString()};

QStringList row(const QString &host, const QStringList &key, const QStringList &disk, const QStringList &mac)
{
    return QStringList {host} + key + disk + mac;
}

// The calls Init makes before it turns to a single item. The lists below are joined to this one in
// the order key, disk, MAC address, and the comparison is for the exact sequence.
const QStringList Start {QStringLiteral("PrepareRecord"), QStringLiteral("QueryItems 0x3fff")};
const QStringList KeyCalls {QStringLiteral("QueryItems 0x80"), QStringLiteral("NumericCode 0x80"),
    QStringLiteral("TextCode 0x80 17 null")};
// The disk is selected twice, once for each code, where the key and the MAC address are selected
// once for both. So one disk code can be missing while the other is there.
const QStringList DiskCalls {QStringLiteral("QueryItems 0x4"), QStringLiteral("NumericCode 0x4"),
    QStringLiteral("QueryItems 0x4"), QStringLiteral("TextCode 0x4 17 null")};
const QStringList MacCalls {QStringLiteral("QueryItems 0x10"), QStringLiteral("NumericCode 0x10"),
    QStringLiteral("TextCode 0x10 17 null")};

// Adds the key's bit to the answer to the query of everything and keeps the bits already set.
// Without that bit Init makes no 0x80 call and stores the "No hardware key" texts, so each script
// that touches the key's calls has to start with this.
void withKey(ScriptedComponent &c)
{
    c.queryAll.value |= MID_SELECTOR_HARDWARE_KEY;
}

} // namespace

class TestLockingCode : public QObject
{
    Q_OBJECT

private slots:
    void emptyAfterConstruction();

    // Qt Test pairs the two by name: initPaths_data fills the table, then initPaths runs once for
    // each row. The other _data slots work the same way.
    void initPaths_data();
    void initPaths();

    void shortCode_data();
    void shortCode();
    void longCode_data();
    void longCode();

    void otherKinds_data();
    void otherKinds();

    void hardwareKeyCount_data();
    void hardwareKeyCount();

    void macAddress_data();
    void macAddress();
    void macAddressAsksEachTime();

    void systemComponent();
};

// The constructor asks the component nothing; the codes come with Init.
void TestLockingCode::emptyAfterConstruction()
{
    // Declared before the codes, which hold on to its address, so that it is destroyed after them.
    // The other tests keep this order.
    ScriptedComponent component;
    LockingCode codes(&component);
    QCOMPARE(members(codes), row(QString(), EmptyRow, EmptyRow, EmptyRow));
    QVERIFY(component.calls.isEmpty());
}

// Each row gives a script that changes the component's answers, the result of Init, the ten
// members afterwards and the exact calls made. A failure at the key or the disk leaves the result
// at 0, while the MAC address, which comes last, can set it.
void TestLockingCode::initPaths_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("calls");

    // The column's type is Script, and a lambda has a type of its own, so it must be converted
    // before it goes into a row. The other rows do it with Script(...).
    const Script none = [](ScriptedComponent &) {};

    QTest::newRow("no hardware key") << none << 0 << row(Host, NoKeyRow, DiskRow, MacRow)
                                     << Start + DiskCalls + MacCalls;
    QTest::newRow("hardware key") << Script(withKey) << 0 << row(Host, KeyRow, DiskRow, MacRow)
                                  << Start + KeyCalls + DiskCalls + MacCalls;
    // The bytes C3 B6 are one character, o with diaeresis. The lower case stays, whereas the long
    // codes are upper-cased.
    QTest::newRow("host name as UTF-8, not upper-cased")
        << Script([](ScriptedComponent &c) { c.queryAll.text = QByteArray("w\xC3\xB6rk-01"); }) << 0
        << row(QStringLiteral("w\u00f6rk-01"), NoKeyRow, DiskRow, MacRow) << Start + DiskCalls + MacCalls;

    QTest::newRow("PrepareRecord fails")
        << Script([](ScriptedComponent &c) { c.prepareStatus = 7; }) << 7
        << row(QString(), EmptyRow, EmptyRow, EmptyRow) << QStringList {QStringLiteral("PrepareRecord")};
    // The failing answer carries a mask and a host name all the same; neither may reach the
    // members.
    QTest::newRow("query of everything fails")
        << Script([](ScriptedComponent &c) { c.queryAll = answer(5, 0x94, "WS-0417"); }) << 5
        << row(QString(), EmptyRow, EmptyRow, EmptyRow) << Start;

    // Status 3 does not become the result, and the key's group stays wholly empty instead of
    // saying "No hardware key". The disk and the MAC address are still read.
    QTest::newRow("hardware key selection fails")
        << Script([](ScriptedComponent &c) {
               withKey(c);
               c.queryAnswers[0x80] = {answer(3)};
           })
        << 0 << row(Host, EmptyRow, DiskRow, MacRow)
        << Start + QStringList {QStringLiteral("QueryItems 0x80")} + DiskCalls + MacCalls;
    QTest::newRow("hardware key selection finds another item")
        << Script([](ScriptedComponent &c) {
               withKey(c);
               // 0x84 contains the 0x80 bit and is refused all the same: the found mask must equal
               // the selector, not just include it.
               c.queryAnswers[0x80] = {answer(0, 0x84)};
           })
        << 0 << row(Host, EmptyRow, DiskRow, MacRow)
        << Start + QStringList {QStringLiteral("QueryItems 0x80")} + DiskCalls + MacCalls;
    // A failed NumericCode does not keep TextCode from being called; the error text takes the
    // place of the one code.
    QTest::newRow("hardware key numeric code fails") << Script([](ScriptedComponent &c) {
        withKey(c);
        c.numeric[0x80] = answer(19);
    }) << 0 << row(Host, {QStringLiteral("80"), Error19, KeyRow.at(2)}, DiskRow, MacRow)
                                                     << Start + KeyCalls + DiskCalls + MacCalls;
    QTest::newRow("hardware key text code fails") << Script([](ScriptedComponent &c) {
        withKey(c);
        c.textCodes[0x80] = answer(19);
    }) << 0 << row(Host, {QStringLiteral("80"), KeyRow.at(1), Error19}, DiskRow, MacRow)
                                                  << Start + KeyCalls + DiskCalls + MacCalls;

    QTest::newRow("disk pass 1 ok, pass 2 fails") << Script([](ScriptedComponent &c) {
        // One answer for each pass, used in order. The selector and short code of pass 1 stay when
        // pass 2 fails, and TextCode is then not called.
        c.queryAnswers[0x4] = {answer(0, 0x4), answer(3)};
    }) << 0 << row(Host, NoKeyRow, {QStringLiteral("4"), DiskRow.at(1), QString()}, MacRow)
                                                  << Start
            + QStringList {QStringLiteral("QueryItems 0x4"), QStringLiteral("NumericCode 0x4"),
                QStringLiteral("QueryItems 0x4")}
            + MacCalls;
    // The selector is there although pass 1 failed, so pass 2 sets it as well.
    QTest::newRow("disk pass 1 fails, pass 2 ok") << Script([](ScriptedComponent &c) {
        c.queryAnswers[0x4] = {answer(3), answer(0, 0x4)};
    }) << 0 << row(Host, NoKeyRow, {QStringLiteral("4"), QString(), DiskRow.at(2)}, MacRow)
                                                  << Start
            + QStringList {QStringLiteral("QueryItems 0x4"), QStringLiteral("QueryItems 0x4"),
                QStringLiteral("TextCode 0x4 17 null")}
            + MacCalls;
    QTest::newRow("disk selections find another item") << Script([](ScriptedComponent &c) {
        // Both passes succeed by status but find 0x10 and then nothing. Neither equals 0x4, so no
        // code is asked for and the selector stays empty.
        c.queryAnswers[0x4] = {answer(0, 0x10), answer(0, 0)};
    }) << 0 << row(Host, NoKeyRow, EmptyRow, MacRow)
                                                       << Start
            + QStringList {QStringLiteral("QueryItems 0x4"), QStringLiteral("QueryItems 0x4")} + MacCalls;
    QTest::newRow("disk numeric code fails")
        << Script([](ScriptedComponent &c) { c.numeric[0x4] = answer(19); }) << 0
        << row(Host, NoKeyRow, {QStringLiteral("4"), Error19, DiskRow.at(2)}, MacRow)
        << Start + DiskCalls + MacCalls;
    QTest::newRow("disk text code fails")
        << Script([](ScriptedComponent &c) { c.textCodes[0x4] = answer(19); }) << 0
        << row(Host, NoKeyRow, {QStringLiteral("4"), DiskRow.at(1), Error19}, MacRow)
        << Start + DiskCalls + MacCalls;
    // Status -1 is printed as an unsigned 32-bit number: 2^32 - 1 = 4294967295.
    QTest::newRow("negative status as unsigned")
        << Script([](ScriptedComponent &c) { c.numeric[0x4] = answer(-1); }) << 0
        << row(Host, NoKeyRow,
               {QStringLiteral("4"), QStringLiteral("Invalid: error 4294967295"), DiskRow.at(2)}, MacRow)
        << Start + DiskCalls + MacCalls;

    // The result is 9 although the host name and the disk codes are in place, so a nonzero result
    // does not mean that the members are empty.
    QTest::newRow("MAC selection fails")
        << Script([](ScriptedComponent &c) { c.queryAnswers[0x10] = {answer(9)}; }) << 9
        << row(Host, NoKeyRow, DiskRow, EmptyRow)
        << Start + DiskCalls + QStringList {QStringLiteral("QueryItems 0x10")};
    // The reverse case: the result is 0 and yet there is no MAC code.
    QTest::newRow("MAC selection finds another item")
        << Script([](ScriptedComponent &c) { c.queryAnswers[0x10] = {answer(0, 0x4)}; }) << 0
        << row(Host, NoKeyRow, DiskRow, EmptyRow)
        << Start + DiskCalls + QStringList {QStringLiteral("QueryItems 0x10")};
    // The 19 of NumericCode shows in the member but not in the result; the TextCode call after it
    // succeeds, and Init returns 0.
    QTest::newRow("MAC numeric code fails")
        << Script([](ScriptedComponent &c) { c.numeric[0x10] = answer(19); }) << 0
        << row(Host, NoKeyRow, DiskRow, {QStringLiteral("10"), Error19, MacRow.at(2)})
        << Start + DiskCalls + MacCalls;
    QTest::newRow("MAC text code fails")
        << Script([](ScriptedComponent &c) { c.textCodes[0x10] = answer(19); }) << 19
        << row(Host, NoKeyRow, DiskRow, {QStringLiteral("10"), MacRow.at(1), Error19})
        << Start + DiskCalls + MacCalls;
    QTest::newRow("everything fails but the selections")
        << Script([](ScriptedComponent &c) {
               withKey(c);
               // Gives each call a status of its own, so a mix-up would show: 0x80 is 128 and
               // yields 129 and 130, 0x4 yields 5 and 6, 0x10 is 16 and yields 17 and 18. Init
               // returns the last of them, 18 or 0x12, from the TextCode of the MAC address.
               for (uint32_t selector : {0x80u, 0x4u, 0x10u}) {
                   c.numeric[selector] = answer(int(selector) + 1);
                   c.textCodes[selector] = answer(int(selector) + 2);
               }
           })
        << 0x12
        << row(Host, {"80", "Invalid: error 129", "Invalid: error 130"},
               {"4", "Invalid: error 5", "Invalid: error 6"},
               {"10", "Invalid: error 17", "Invalid: error 18"})
        << Start + KeyCalls + DiskCalls + MacCalls;
}

void TestLockingCode::initPaths()
{
    QFETCH(Script, script);
    QFETCH(int, result);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, calls);

    ScriptedComponent component;
    // The script has to change the answers before Init asks for them.
    script(component);
    LockingCode codes(&component);
    QCOMPARE(codes.Init(), result);
    QCOMPARE(members(codes), expected);
    QCOMPARE(component.calls, calls);
}

// Short codes are upper-case hexadecimal without prefix or padding: 0x1F gives "1F", and zero
// gives "0" rather than an empty string.
void TestLockingCode::shortCode_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0u << QStringLiteral("0");
    QTest::newRow("no leading zeros, upper case") << 0x1Fu << QStringLiteral("1F");
    QTest::newRow("largest") << 0xFFFFFFFFu << QStringLiteral("FFFFFFFF");
    QTest::newRow("eight digits") << 0x10000000u << QStringLiteral("10000000");
    QTest::newRow("decimal digits only") << 0x1234567u << QStringLiteral("1234567");
}

void TestLockingCode::shortCode()
{
    QFETCH(uint, value);
    QFETCH(QString, expected);

    ScriptedComponent component;
    // Without the key's bit, HardwareKeyCode(0) would be the "No hardware key" text instead of the
    // number.
    withKey(component);
    for (uint32_t selector : {0x80u, 0x4u, 0x10u})
        component.numeric[selector] = answer(0, value);
    LockingCode codes(&component);
    QCOMPARE(codes.Init(), 0);
    QCOMPARE(codes.HardwareKeyCode(0), expected);
    QCOMPARE(codes.DiskIdCode(0), expected);
    QCOMPARE(codes.MacAddressCode(0), expected);
}

void TestLockingCode::longCode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("upper case kept") << QByteArray("ABCDEF0123456789") << QStringLiteral("ABCDEF0123456789");
    QTest::newRow("lower case upper-cased")
        << QByteArray("abcdef0123456789") << QStringLiteral("ABCDEF0123456789");
    QTest::newRow("mixed and short") << QByteArray("aB3") << QStringLiteral("AB3");
    // An empty text with status 0 gives an empty code, not an error text.
    QTest::newRow("empty") << QByteArray() << QString();
    // The bytes C3 A4 are decoded before the upper-casing; byte by byte, the umlaut would not
    // change.
    QTest::newRow("UTF-8") << QByteArray("\xC3\xA4x") << QStringLiteral("\u00c4X");
    // The length 7 is given because QByteArray would otherwise stop at the null itself, and the
    // test would not see whether LockingCode does.
    QTest::newRow("up to the first null") << QByteArray("abc\0def", 7) << QStringLiteral("ABC");
}

void TestLockingCode::longCode()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);

    ScriptedComponent component;
    withKey(component);
    for (uint32_t selector : {0x80u, 0x4u, 0x10u})
        component.textCodes[selector] = answer(0, 0, text);
    LockingCode codes(&component);
    QCOMPARE(codes.Init(), 0);
    QCOMPARE(codes.HardwareKeyCode(1), expected);
    QCOMPARE(codes.DiskIdCode(1), expected);
    QCOMPARE(codes.MacAddressCode(1), expected);
}

// Kind 0 is the short code and kind 1 the long one; these values lie just outside on either side.
void TestLockingCode::otherKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("2") << 2;
    QTest::newRow("-1") << -1;
}

void TestLockingCode::otherKinds()
{
    QFETCH(int, kind);

    ScriptedComponent component;
    withKey(component);
    LockingCode codes(&component);
    QCOMPARE(codes.Init(), 0);
    // The codes exist, so an empty answer comes from the kind alone.
    QVERIFY(!codes.HardwareKeyCode(0).isEmpty() && !codes.DiskIdCode(1).isEmpty());
    QCOMPARE(codes.HardwareKeyCode(kind), QString());
    QCOMPARE(codes.DiskIdCode(kind), QString());
    QCOMPARE(codes.MacAddressCode(kind), QString());
}

// The statuses answer the calls for key 0, 1, 2 and so on; past the end of the list the component
// answers 211, which ends the count.
void TestLockingCode::hardwareKeyCount_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("expected");

    QTest::newRow("211 at 0") << QList<int>() << 0;
    QTest::newRow("0, 0, 211") << QList<int> {0, 0} << 2;
    // A status other than 211 counts as a key even when it is a failure, so 7 followed by 211
    // gives 1.
    QTest::newRow("failure, 211") << QList<int> {7} << 1;
    QTest::newRow("one key") << QList<int> {0} << 1;
    // The count ends at the first 211; the 0 behind it is not asked for.
    QTest::newRow("211 in the middle") << QList<int> {0, 211, 0} << 1;
    // The list is 50 longer than the limit, so 211 is out of reach and the limit alone ends the
    // count.
    QTest::newRow("never 211") << QVector<int>(LockingCode::MaxHardwareKeys + 50, 0).toList()
                               << LockingCode::MaxHardwareKeys;
}

void TestLockingCode::hardwareKeyCount()
{
    QFETCH(QList<int>, statuses);
    QFETCH(int, expected);

    ScriptedComponent component;
    component.keyStatuses = statuses;
    LockingCode codes(&component);
    QCOMPARE(codes.HardwareKeyCount(), expected);

    QStringList calls;
    // The call that gets 211 is recorded too: a count of 2 takes the calls 0, 1 and 2. At the
    // limit there is no such closing call, hence the minimum.
    const int made = qMin(expected + 1, int(LockingCode::MaxHardwareKeys));
    for (int index = 0; index < made; ++index)
        calls << QStringLiteral("EnumerateKeys 0x80 2 %1 0").arg(index);
    QCOMPARE(component.calls, calls);
}

void TestLockingCode::macAddress_data()
{
    QTest::addColumn<QList<ScriptedComponent::Answer>>("answers");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("expected");

    QTest::newRow("found") << QList<ScriptedComponent::Answer>() << QByteArray("0A1B2C3D4E5F")
                           << QStringLiteral("0A1B2C3D4E5F");
    // The address is passed on as it comes, unlike the long codes.
    QTest::newRow("not upper-cased") << QList<ScriptedComponent::Answer>() << QByteArray("0a1b2c3d4e5f")
                                     << QStringLiteral("0a1b2c3d4e5f");
    QTest::newRow("selection fails") << QList<ScriptedComponent::Answer> {answer(4)}
                                     << QByteArray("0A1B2C3D4E5F") << QStringLiteral("NONE");
    // A successful status is enough here, while Init leaves the MAC group empty when the mask does
    // not match.
    QTest::newRow("found mask not examined") << QList<ScriptedComponent::Answer> {answer(0, 0)}
                                             << QByteArray("0A1B2C3D4E5F") << QStringLiteral("0A1B2C3D4E5F");
}

void TestLockingCode::macAddress()
{
    QFETCH(QList<ScriptedComponent::Answer>, answers);
    QFETCH(QByteArray, address);
    QFETCH(QString, expected);

    ScriptedComponent component;
    component.adapterAddress = address;
    component.queryAnswers[0x10] = answers;
    LockingCode codes(&component);
    QCOMPARE(codes.MacAddress(), expected);
    // One query and no PrepareRecord: MacAddress works without Init.
    QCOMPARE(component.calls, QStringList {QStringLiteral("QueryItems 0x10")});
}

void TestLockingCode::macAddressAsksEachTime()
{
    ScriptedComponent component;
    // Two answers for three calls. The third falls back to the component's default, a success, so
    // "NONE" from the second call must not have been kept.
    component.queryAnswers[0x10] = {answer(0, 0x10), answer(4)};
    LockingCode codes(&component);
    QCOMPARE(codes.MacAddress(), QStringLiteral("XXXXXXXXXXXX"));
    QCOMPARE(codes.MacAddress(), QStringLiteral("NONE"));
    QCOMPARE(codes.MacAddress(), QStringLiteral("XXXXXXXXXXXX"));
    QCOMPARE(component.calls.size(), 3);
}

void TestLockingCode::systemComponent()
{
    // Without a component of its own, the codes come through the identification component from the
    // machine: here one with no adapter or USB device and, where the test can say so, no disk.
    TestPlatform::SystemMachine machine;
    QVERIFY2(machine.problem().isEmpty(), qPrintable(machine.problem()));
    // Built after the machine, whose setup has to be in place when Init and MacAddress ask the
    // system.
    LockingCode codes;
    const int status = codes.Init();
    const QString address = codes.MacAddress();
    QCOMPARE(status, 0);
    QVERIFY(!machine.hostName().isEmpty());
    QStringList disk = EmptyRow;
    // The codes of a real disk can't be known beforehand. They are checked for shape here and then
    // used as their own expectation, so that the comparison below still covers the other seven
    // members.
    if (!machine.diskIsFixture()) {
        // The system drive's volume: its codes are there in full or not at all.
        disk = members(codes).mid(4, 3);
        QVERIFY2(disk == EmptyRow
                || (disk.at(0) == QLatin1String("4") && !disk.at(1).isEmpty() && !disk.at(2).isEmpty()),
            qPrintable(disk.join(QLatin1Char('|'))));
    }
    QCOMPARE(members(codes), row(machine.hostName(), NoKeyRow, disk, EmptyRow));
    // Empty, not "NONE": the query succeeds on a machine without an adapter, and there is just no
    // address to give.
    QCOMPARE(address, QString());
}

QTEST_GUILESS_MAIN(TestLockingCode)
#include "tst_lockingcode.moc"
