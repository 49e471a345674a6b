// The probes' own rules over the platform's answers: architecture names, the operating system
// text with its service pack, address choice and statuses, the version text and the products path.
#include "core/systemprobes.h"

#include "core/productslist.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

Q_DECLARE_METATYPE(platform::LookupStatus)
Q_DECLARE_METATYPE(platform::AddressSource)

namespace {

using Entries = std::vector<platform::HostAddress>;

// Answers every platform question from its members and records the products path request.
class PlatformStandIn : public SystemProbes
{
public:
    // The defaults describe a machine that answers its questions successfully, so a test sets just
    // the members its case depends on.
    bool hasVersion = true;
    uint16_t version[4] = {1, 4, 2, 0};
    platform::LookupStatus lookupStatus = platform::LookupStatus::Ok;
    Entries entries;
    platform::AddressSource addressSource = platform::AddressSource::HostNameLookup;
    bool interfacesListed = true;
    std::vector<platform::InterfaceAddress> interfaces;
    // Calls are logged in order and compared as a whole list, so an extra or missing request fails
    // as surely as a wrong one.
    QStringList addressRequests; // "lookup", "interfaces"
    unsigned architecture = platform::ArchitectureAmd64;
    bool hasName = true;
    std::u16string name = u"Example OS";
    bool hasOsVersion = true;
    std::u16string osVersion = u"6.1";
    // Negative means that no service pack is known. Zero is a real answer and does show up in the
    // version text.
    int servicePack = -1;
    // Its fields are left unassigned unless a test fills them, which is how a missing registry
    // value is expressed.
    platform::WindowsReleaseValues release;
    std::u16string productsPath;

    QList<bool> productsPathRequests;
    // The platform's answers that could not look: "interfaces", "name", "version".
    QStringList unseen;

protected:
    QString lastAnswer;
    bool PlatformCouldNotLook() override { return unseen.contains(lastAnswer); }
    bool PlatformApplicationVersion(uint16_t out[4]) override
    {
        std::copy(version, version + 4, out);
        return hasVersion;
    }
    platform::LookupStatus PlatformLocalAddresses(Entries &out) override
    {
        addressRequests << QStringLiteral("lookup");
        out = entries;
        return lookupStatus;
    }
    platform::AddressSource PlatformAddressSource() override { return addressSource; }
    bool PlatformInterfaceAddresses(std::vector<platform::InterfaceAddress> &out) override
    {
        addressRequests << QStringLiteral("interfaces");
        lastAnswer = QStringLiteral("interfaces");
        out = interfaces;
        return interfacesListed;
    }
    unsigned PlatformProcessorArchitecture() override { return architecture; }
    bool PlatformOperatingSystemName(std::u16string &out) override
    {
        lastAnswer = QStringLiteral("name");
        if (hasName)
            out = name;
        return hasName;
    }
    bool PlatformOperatingSystemVersion(std::u16string &out) override
    {
        lastAnswer = QStringLiteral("version");
        if (hasOsVersion)
            out = osVersion;
        return hasOsVersion;
    }
    int PlatformServicePackMajor() override { return servicePack; }
    platform::WindowsReleaseValues PlatformOperatingSystemRelease() override { return release; }
    std::u16string PlatformProductsFilePath(bool is64Bit) override
    {
        productsPathRequests << is64Bit;
        return productsPath;
    }
};

// A stand-in whose architecture probe itself is replaced, as a test double of the whole probe would.
class ArchitectureOverride : public PlatformStandIn
{
public:
    // Ignores the architecture member altogether. That lets a test give the two sources
    // contradictory answers and see which one another probe listens to.
    void GetArchitecture(QString &archText, bool &is64Bit) override
    {
        archText = QStringLiteral("overridden");
        is64Bit = true;
    }
};

// Translates the fallback text in the form's context, where it once was looked up.
class GermanFallback : public QTranslator
{
public:
    // A QTranslator without a loaded catalogue reports itself as empty, and installTranslator
    // refuses an empty one. Without this override the installation would return false.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Both the context and the source text must match. The null string returned otherwise
        // means "no translation", so Qt goes on to the source text, and a fallback looked up in
        // another context would stay "Unknown" and fail the test.
        if (qstrcmp(context, "KYRTessraBase") == 0 && qstrcmp(sourceText, "Unknown") == 0)
            return QStringLiteral("Unbekannt");
        return QString();
    }
};

// Joins literals at compile time, so the macro has to be a string literal. Existence is not
// checked, which the missing file row makes use of.
QString productsFixture(const QString &name)
{
    return QStringLiteral(KYRTESSRA_TEST_DATA_DIR "/products/") + name;
}

} // namespace

class TestProbes : public QObject
{
    Q_OBJECT

private slots:
    void architecture_data();
    void architecture();
    void operatingSystem_data();
    void operatingSystem();
    void operatingSystemRelease_data();
    void operatingSystemRelease();
    void ipAddresses_data();
    void ipAddresses();
    void interfaceAddresses_data();
    void interfaceAddresses();
    void couldNotLook_data();
    void couldNotLook();
    void applicationVersion_data();
    void applicationVersion();
    void applicationVersionIsTheProjectVersion();
    void installedProducts_data();
    void installedProducts();
    void installedProductsAskTheArchitectureProbe();
    void fallbackTextStaysEnglish();
};

// Two codes count as 64-bit, 9 and 6. Any other code listed here gives false, and of those only 0
// has a text of its own.
void TestProbes::architecture_data()
{
    QTest::addColumn<unsigned>("native");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("is64Bit");

    QTest::newRow("AMD64") << 9u << "64-bit" << true;
    QTest::newRow("IA64") << 6u << "64-bit (Itanium)" << true;
    QTest::newRow("x86") << 0u << "32-bit" << false;
    QTest::newRow("unknown 0xFFFF") << 0xFFFFu << "Unknown" << false;
    QTest::newRow("ARM") << 5u << "Unknown" << false;
    // Falls under the unknown codes, so the flag is false here in spite of the name.
    QTest::newRow("ARM64") << 12u << "Unknown" << false;
}

void TestProbes::architecture()
{
    QFETCH(unsigned, native);
    QFETCH(QString, text);
    QFETCH(bool, is64Bit);

    PlatformStandIn probes;
    probes.architecture = native;
    QString archText = QStringLiteral("stale");
    // Starts as the opposite of the expected value, so each row fails if the probe leaves the flag
    // unwritten.
    bool flag = !is64Bit;
    probes.GetArchitecture(archText, flag);
    QCOMPARE(archText, text);
    QCOMPARE(flag, is64Bit);
}

// The service pack number is glued to the version without a separator: "6.1" with 1 becomes
// "6.11", and "5.1" with 19 becomes "5.119". Only -1 appends nothing.
void TestProbes::operatingSystem_data()
{
    QTest::addColumn<bool>("hasName");
    QTest::addColumn<bool>("hasVersion");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("servicePack");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedVersion");

    QTest::newRow("no service pack system") << true << true << "12" << -1 << "Example OS"
                                            << "12";
    QTest::newRow("service pack 1 appended directly") << true << true << "6.1" << 1 << "Example OS"
                                                      << "6.11";
    // Guards the boundary between -1 and 0: a check for "greater than zero" would give "6.3" here
    // instead of "6.30".
    QTest::newRow("service pack 0 appended too") << true << true << "6.3" << 0 << "Example OS"
                                                 << "6.30";
    QTest::newRow("service pack 19") << true << true << "5.1" << 19 << "Example OS"
                                     << "5.119";
    QTest::newRow("no name") << false << true << "12" << -1 << "Unknown"
                             << "12";
    QTest::newRow("no version") << true << false << "" << -1 << "Example OS"
                                << "Unknown";
    // Fixes the order of steps: the fallback replaces the missing version first, then the number
    // is appended, giving "Unknown2".
    QTest::newRow("service pack after the fallback") << false << false << "" << 2 << "Unknown"
                                                     << "Unknown2";
}

void TestProbes::operatingSystem()
{
    QFETCH(bool, hasName);
    QFETCH(bool, hasVersion);
    QFETCH(QString, version);
    QFETCH(int, servicePack);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedVersion);

    PlatformStandIn probes;
    probes.hasName = hasName;
    probes.hasOsVersion = hasVersion;
    probes.osVersion = version.toStdU16String();
    probes.servicePack = servicePack;
    QString osName = QStringLiteral("stale");
    QString osVersion = QStringLiteral("stale");
    probes.GetOperatingSystem(osName, osVersion);
    QCOMPARE(osName, expectedName);
    QCOMPARE(osVersion, expectedVersion);
}

// With major version 10 the text gains a bracketed part after the service pack: "6.3", then 0,
// then " (10.0.19045.5247)" from major, minor, build and update revision. Major version 6, or a
// missing one, adds no brackets.
void TestProbes::operatingSystemRelease_data()
{
    // The registry's values; -1 and a null text stand for a value that is missing.
    QTest::addColumn<QString>("productName");
    QTest::addColumn<QString>("currentVersion");
    QTest::addColumn<int>("servicePack");
    QTest::addColumn<qint64>("major");
    QTest::addColumn<qint64>("minor");
    QTest::addColumn<QString>("build");
    QTest::addColumn<qint64>("ubr");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedVersion");

    // A build alone is not enough for the bracketed part; with major and minor missing the text
    // stays "6.1" plus 1.
    QTest::newRow("Windows 7 SP1") << "Windows 7 Professional"
                                   << "6.1" << 1 << -1LL << -1LL << "7601" << -1LL << "Windows 7 Professional"
                                   << "6.11";
    QTest::newRow("Windows 8.1, major version 6")
        << "Windows 8.1 Pro"
        << "6.3" << 0 << 6LL << 3LL << "9600" << 20671LL << "Windows 8.1 Pro"
        << "6.30";
    QTest::newRow("Windows 10 22H2") << "Windows 10 Pro"
                                     << "6.3" << 0 << 10LL << 0LL << "19045" << 5247LL << "Windows 10 Pro"
                                     << "6.30 (10.0.19045.5247)";
    // The product name given still says Windows 10, and the build number turns it into Windows 11:
    // 22631 does, 19045 in the row before does not. These rows do not pin the exact boundary
    // between the two.
    QTest::newRow("Windows 11 23H2") << "Windows 10 Pro"
                                     << "6.3" << 0 << 10LL << 0LL << "22631" << 4602LL << "Windows 11 Pro"
                                     << "6.30 (10.0.22631.4602)";
    // A missing update revision drops just the last number and its dot, not the whole bracketed
    // part.
    QTest::newRow("Windows 11 without UBR")
        << "Windows 10 Enterprise"
        << "6.3" << 0 << 10LL << 0LL << "22631" << -1LL << "Windows 11 Enterprise"
        << "6.30 (10.0.22631)";
    QTest::newRow("no service pack found") << "Windows 10 Pro"
                                           << "6.3" << -1 << 10LL << 0LL << "19045" << 1LL << "Windows 10 Pro"
                                           << "6.3 (10.0.19045.1)";
    // The pieces are independent: the fallback stands in for CurrentVersion, yet the service pack
    // 0 and the bracketed part still follow it.
    QTest::newRow("no CurrentVersion")
        << "Windows 10 Pro" << QString() << 0 << 10LL << 0LL << "22631" << 4602LL << "Windows 11 Pro"
        << "Unknown0 (10.0.22631.4602)";
    // A Windows 11 build does not invent a name; without a product name the fallback stays.
    QTest::newRow("no ProductName") << QString() << "6.3" << 0 << 10LL << 0LL << "22631" << 4602LL
                                    << "Unknown"
                                    << "6.30 (10.0.22631.4602)";
    // Without the minor version the bracketed part vanishes entirely, while the name still
    // changes, since that depends on the build.
    QTest::newRow("no minor version") << "Windows 10 Pro"
                                      << "6.3" << 0 << 10LL << -1LL << "22631" << 4602LL << "Windows 11 Pro"
                                      << "6.30";
}

void TestProbes::operatingSystemRelease()
{
    QFETCH(QString, productName);
    QFETCH(QString, currentVersion);
    QFETCH(int, servicePack);
    QFETCH(qint64, major);
    QFETCH(qint64, minor);
    QFETCH(QString, build);
    QFETCH(qint64, ubr);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedVersion);

    PlatformStandIn probes;
    // Tests for null rather than empty: the literals in the rows are non-null even when empty, and
    // only QString() marks a value as missing.
    probes.hasName = !productName.isNull();
    probes.name = productName.toStdU16String();
    probes.hasOsVersion = !currentVersion.isNull();
    probes.osVersion = currentVersion.toStdU16String();
    probes.servicePack = servicePack;
    // The sign must be tested before the cast. Converted directly, -1 would become 4294967295 and
    // look like a present value.
    if (major >= 0)
        probes.release.majorVersion = uint32_t(major);
    if (minor >= 0)
        probes.release.minorVersion = uint32_t(minor);
    if (!build.isNull())
        probes.release.build = build.toStdU16String();
    if (ubr >= 0)
        probes.release.updateRevision = uint32_t(ubr);
    QString osName = QStringLiteral("stale");
    QString osVersion = QStringLiteral("stale");
    probes.GetOperatingSystem(osName, osVersion);
    QCOMPARE(osName, expectedName);
    QCOMPARE(osVersion, expectedVersion);
}

// For each family the first address that is not loopback wins; loopback is used if there is
// nothing better, and "N/A" if the family has no usable entry.
void TestProbes::ipAddresses_data()
{
    QTest::addColumn<platform::LookupStatus>("status");
    QTest::addColumn<QStringList>("entries"); // "4 text", "6 text" or "x text"
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("ipv4");
    QTest::addColumn<QString>("ipv6");

    const QStringList machine {"6 ::1", "4 127.0.0.1", "4 192.0.2.10", "6 2001:db8::10", "4 198.51.100.1"};
    // Pins the two failures apart: a lookup that never started returns false with "N/A", one that
    // failed returns true with "Error".
    QTest::newRow("host name unavailable") << platform::LookupStatus::NotStarted << machine << false << "N/A"
                                           << "N/A";
    QTest::newRow("lookup failed") << platform::LookupStatus::LookupFailed << machine << true << "Error"
                                   << "Error";
    QTest::newRow("loopback first") << platform::LookupStatus::Ok << machine << true << "192.0.2.10"
                                    << "2001:db8::10";
    QTest::newRow("only loopback") << platform::LookupStatus::Ok << QStringList {"4 127.0.0.1", "6 ::1"}
                                   << true << "127.0.0.1"
                                   << "::1";
    QTest::newRow("no IPv6") << platform::LookupStatus::Ok << QStringList {"4 192.0.2.10"} << true
                             << "192.0.2.10"
                             << "N/A";
    QTest::newRow("empty list") << platform::LookupStatus::Ok << QStringList() << true << "N/A"
                                << "N/A";
    // An entry such as "4 " has an empty text, which is skipped rather than chosen as the first
    // IPv4 address.
    QTest::newRow("unformattable and other families skipped")
        << platform::LookupStatus::Ok << QStringList {"4 ", "x 10.1.1.1", "6 ", "4 192.0.2.10"} << true
        << "192.0.2.10"
        << "N/A";
    // The bytes C3 A9 form one character in UTF-8. Decoding them as Latin-1 would give two, and
    // the comparison would fail.
    QTest::newRow("texts decoded as UTF-8")
        << platform::LookupStatus::Ok << QStringList {QString::fromUtf8("6 fe80::1%r\xC3\xA9seau")} << true
        << "N/A" << QString::fromUtf8("fe80::1%r\xC3\xA9seau");
}

void TestProbes::ipAddresses()
{
    QFETCH(platform::LookupStatus, status);
    QFETCH(QStringList, entries);
    QFETCH(bool, result);
    QFETCH(QString, ipv4);
    QFETCH(QString, ipv6);

    PlatformStandIn probes;
    probes.lookupStatus = status;
    for (const QString &entry : entries) {
        const QChar kind = entry.at(0);
        const platform::AddressFamily family = kind == QLatin1Char('4') ? platform::AddressFamily::IPv4
            : kind == QLatin1Char('6')                                  ? platform::AddressFamily::IPv6
                                                                        : platform::AddressFamily::Other;
        // Position 0 is the kind and position 1 the blank, so the text starts at 2; for "4 " that
        // leaves an empty string.
        probes.entries.push_back({family, entry.mid(2).toStdString()});
    }
    QString v4 = QStringLiteral("stale");
    QString v6 = QStringLiteral("stale");
    QCOMPARE(probes.GetIpAddresses(v4, v6, QStringLiteral("0016D3A1B2C3")), result);
    QCOMPARE(v4, ipv4);
    QCOMPARE(v6, ipv6);
    // Exactly one lookup in each row, failures included: the interfaces are not tried as a second
    // source.
    QCOMPARE(probes.addressRequests, QStringList {QStringLiteral("lookup")});
}

// Addresses of the interface that owns the adapter address are preferred, then others that are not
// loopback, then loopback.
void TestProbes::interfaceAddresses_data()
{
    // Entries "name up|down link permanent 4|6|l text", "-" for an empty field; l: link-layer only.
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QString>("adapterAddress");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("ipv4");
    QTest::addColumn<QString>("ipv6");

    // A stock machine whose host name maps to 127.0.1.1: the interfaces know better.
    const QStringList stock {"lo up - - l -", "eth0 up 0016D3A1B2C3 0016D3A1B2C3 l -",
        "docker0 up 0242AC110001 - l -", "lo up - - 4 127.0.0.1", "docker0 up 0242AC110001 - 4 172.17.0.1",
        "eth0 up 0016D3A1B2C3 0016D3A1B2C3 4 192.0.2.10", "lo up - - 6 ::1",
        "eth0 up 0016D3A1B2C3 0016D3A1B2C3 6 fe80::216:d3ff:fea1:b2c3",
        "eth0 up 0016D3A1B2C3 0016D3A1B2C3 6 2001:db8::10"};
    // docker0 is listed before eth0, but eth0 carries the adapter address and wins with
    // 192.0.2.10. Its fe80 address also comes first, yet 2001:db8::10 is chosen, so link-local
    // ranks below global.
    QTest::newRow("stock machine") << true << stock << "0016D3A1B2C3" << true << "192.0.2.10"
                                   << "2001:db8::10";
    // With no interface to match, list order decides for IPv4 and docker0 comes first. For IPv6
    // the global address still beats the earlier link-local one.
    QTest::newRow("no MAC address") << true << stock << "NONE" << true << "172.17.0.1"
                                    << "2001:db8::10";
    // The adapter address matches wlan0 by its permanent address, not by the link address in use,
    // and the colons do not hinder the match. The link-local fe80::5 is accepted because wlan0 has
    // no other IPv6 address.
    QTest::newRow("randomised Wi-Fi under its permanent address")
        << true
        << QStringList {"eth0 up 0016D3A1B2C3 0016D3A1B2C3 4 198.51.100.7",
               "wlan0 up 3EA1F0C4D5E6 A0C589112233 4 192.0.2.50",
               "wlan0 up 3EA1F0C4D5E6 A0C589112233 6 fe80::5"}
        << "A0:C5:89:11:22:33" << true << "192.0.2.50"
        << "fe80::5";
    QTest::newRow("only loopback") << true << QStringList {"lo up - - 4 127.0.1.1", "lo up - - 6 ::1"}
                                   << "0016D3A1B2C3" << true << "127.0.0.1"
                                   << "::1";
    QTest::newRow("no interfaces") << true << QStringList() << "0016D3A1B2C3" << true << "N/A"
                                   << "N/A";
    // Both this row and the empty list give "N/A"; only the return value tells a failed listing
    // from a machine without interfaces.
    QTest::newRow("list unavailable") << false << stock << "0016D3A1B2C3" << false << "N/A"
                                      << "N/A";
}

void TestProbes::interfaceAddresses()
{
    QFETCH(bool, listed);
    QFETCH(QStringList, interfaces);
    QFETCH(QString, adapterAddress);
    QFETCH(bool, result);
    QFETCH(QString, ipv4);
    QFETCH(QString, ipv6);

    PlatformStandIn probes;
    probes.addressSource = platform::AddressSource::Interfaces;
    probes.interfacesListed = listed;
    // The host name lookup would answer loopback only; it must not be asked.
    probes.entries = {{platform::AddressFamily::IPv4, "127.0.1.1"}};
    for (const QString &line : interfaces) {
        const QStringList f = line.split(QLatin1Char(' '));
        // Stops on a malformed row before at() can go out of range. The split keeps empty parts,
        // so an empty field has to be written as "-"; a doubled blank would make seven fields.
        QCOMPARE(f.size(), 6);
        const auto field
            = [&f](int i) { return f.at(i) == QLatin1String("-") ? std::string() : f.at(i).toStdString(); };
        platform::InterfaceAddress entry;
        entry.interfaceName = field(0);
        entry.up = f.at(1) == QLatin1String("up");
        entry.linkAddress = field(2);
        entry.permanentAddress = field(3);
        entry.family = f.at(4) == QLatin1String("4") ? platform::AddressFamily::IPv4
            : f.at(4) == QLatin1String("6")          ? platform::AddressFamily::IPv6
                                                     : platform::AddressFamily::Other;
        entry.text = field(5);
        probes.interfaces.push_back(entry);
    }
    QString v4 = QStringLiteral("stale");
    QString v6 = QStringLiteral("stale");
    QCOMPARE(probes.GetIpAddresses(v4, v6, adapterAddress), result);
    QCOMPARE(v4, ipv4);
    QCOMPARE(v6, ipv6);
    QCOMPARE(probes.addressRequests, QStringList {QStringLiteral("interfaces")});
}

void TestProbes::couldNotLook_data()
{
    QTest::addColumn<platform::AddressSource>("source");
    QTest::addColumn<QStringList>("unseen");
    QTest::addColumn<bool>("couldNotLook");
    const auto interfaces = platform::AddressSource::Interfaces;
    const auto lookup = platform::AddressSource::HostNameLookup;
    QTest::newRow("every answer looked") << interfaces << QStringList() << false;
    QTest::newRow("interfaces") << interfaces << QStringList {QStringLiteral("interfaces")} << true;
    QTest::newRow("interfaces, not asked") << lookup << QStringList {QStringLiteral("interfaces")} << false;
    QTest::newRow("system name") << lookup << QStringList {QStringLiteral("name")} << true;
    QTest::newRow("system version") << interfaces << QStringList {QStringLiteral("version")} << true;
}

// An answer that could not look is told apart from one that found nothing, whose fallbacks stay.
void TestProbes::couldNotLook()
{
    QFETCH(platform::AddressSource, source);
    QFETCH(QStringList, unseen);
    QFETCH(bool, couldNotLook);
    PlatformStandIn probes;
    probes.addressSource = source;
    probes.interfacesListed = false;
    probes.hasName = false;
    probes.hasOsVersion = false;
    probes.unseen = unseen;
    QString v4, v6, name, version;
    probes.GetIpAddresses(v4, v6, QString());
    probes.GetOperatingSystem(name, version);
    QCOMPARE(probes.CouldNotLook(), couldNotLook);
    QCOMPARE(name, QStringLiteral("Unknown"));

    // Asked again once the machine can be looked at.
    probes.unseen.clear();
    probes.GetIpAddresses(v4, v6, QString());
    probes.GetOperatingSystem(name, version);
    QVERIFY(!probes.CouldNotLook());
}

void TestProbes::applicationVersion_data()
{
    QTest::addColumn<bool>("hasVersion");
    QTest::addColumn<QList<int>>("parts");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ordinary") << true << QList<int> {1, 4, 2, 0} << "1.4.2.0";
    // 65535 is the largest value a part can hold, and 0 and 7 show that numbers are not padded to
    // a fixed width.
    QTest::newRow("16-bit parts, no fill") << true << QList<int> {65535, 0, 10, 7} << "65535.0.10.7";
    QTest::newRow("no version") << false << QList<int> {1, 2, 3, 4} << "Unknown";
}

void TestProbes::applicationVersion()
{
    QFETCH(bool, hasVersion);
    QFETCH(QList<int>, parts);
    QFETCH(QString, expected);

    PlatformStandIn probes;
    probes.hasVersion = hasVersion;
    for (int i = 0; i < 4; ++i)
        probes.version[i] = uint16_t(parts.at(i));
    QString text = QStringLiteral("stale");
    probes.GetApplicationVersion(text);
    QCOMPARE(text, expected);
}

void TestProbes::applicationVersionIsTheProjectVersion()
{
    QString text;
    // Uses the shared probe object instead of PlatformStandIn, so the version set at build time
    // must come through the real hook.
    SystemProbes::system()->GetApplicationVersion(text);
    QCOMPARE(text, QStringLiteral(KYRTESSRA_EXPECTED_VERSION));
}

void TestProbes::installedProducts_data()
{
    QTest::addColumn<unsigned>("native");
    QTest::addColumn<bool>("is64Bit");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");

    // Each line carries its own leading line break, and the comparison covers the order as well as
    // the texts.
    const QStringList three {"\nAtlas Viewer 1.0.4", "\nMerlin Toolkit 7", "\nVarnel Studio 3.2"};
    const QStringList error {ReportFacts::ProductsErrorLine()};
    QTest::newRow("64-bit") << 9u << true << productsFixture("three.xml") << three;
    QTest::newRow("Itanium") << 6u << true << productsFixture("three.xml") << three;
    QTest::newRow("32-bit") << 0u << false << productsFixture("three.xml") << three;
    // An unknown architecture asks for the products path as a 32-bit one does, with false.
    QTest::newRow("unknown architecture") << 0xFFFFu << false << productsFixture("three.xml") << three;
    QTest::newRow("missing file") << 9u << true << productsFixture("no-such-file.xml") << error;
    // An empty path ends in the same single error line as a file that does not exist.
    QTest::newRow("empty path") << 9u << true << QString() << error;
}

void TestProbes::installedProducts()
{
    QFETCH(unsigned, native);
    QFETCH(bool, is64Bit);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);

    PlatformStandIn probes;
    probes.architecture = native;
    probes.productsPath = path.toStdU16String();
    InstalledProducts products;
    probes.GetInstalledProducts(products);
    QCOMPARE(ProductLines(products), expected);
    QCOMPARE(probes.productsPathRequests, QList<bool> {is64Bit});
}

void TestProbes::installedProductsAskTheArchitectureProbe()
{
    ArchitectureOverride probes;
    // The platform's answer alone would lead to false, while the overridden GetArchitecture says
    // true. The recorded true therefore shows that the products probe goes through the virtual
    // method.
    probes.architecture = platform::ArchitectureUnknown;
    probes.productsPath = productsFixture(QStringLiteral("three.xml")).toStdU16String();
    InstalledProducts products;
    probes.GetInstalledProducts(products);
    QCOMPARE(probes.productsPathRequests, QList<bool> {true});
    QCOMPARE(products.items.size(), 3);
}

// The fallback texts are the letter's, which the support desk reads: a translator never reaches them.
void TestProbes::fallbackTextStaysEnglish()
{
    GermanFallback translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    PlatformStandIn probes;
    probes.architecture = platform::ArchitectureUnknown;
    probes.hasName = false;
    probes.hasOsVersion = false;
    probes.hasVersion = false;
    QString archText;
    bool is64Bit = true;
    probes.GetArchitecture(archText, is64Bit);
    QString osName;
    QString osVersion;
    probes.GetOperatingSystem(osName, osVersion);
    QString appVersion;
    probes.GetApplicationVersion(appVersion);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(archText, QStringLiteral("Unknown"));
    QCOMPARE(osName, QStringLiteral("Unknown"));
    QCOMPARE(osVersion, QStringLiteral("Unknown"));
    QCOMPARE(appVersion, QStringLiteral("Unknown"));
}

// Creates a QCoreApplication without a GUI, which is enough for the translator test and needs no
// display.
QTEST_GUILESS_MAIN(TestProbes)
#include "tst_probes.moc"
