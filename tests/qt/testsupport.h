// Stand-ins for the machine in tests: a scripted identification component and fixed system facts.
#pragma once

#include "core/machineidentification.h"
#include "core/preparereport.h"
#include "core/reportcomposer.h"
#include "core/reportfacts.h"
#include "core/systemmachineidentification.h"
#include "core/systemprobes.h"
#include "resource.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextCodec>
#include <clocale>
#include <cstring>

// Why a row fails when a mode-000 file can be read or a mode-555 folder takes new files: this
// process overrides file permissions (root does). Test programs run without that power through
// scripts/restricted.sh, as CI runs them.
inline const char PermissionsNotRefused[] = "file permissions do not hold for this process (root?): "
                                            "run the test through scripts/restricted.sh";

// A component whose candidate listing fails; everything else is the component's own.
class FailingListing : public SystemMachineIdentification
{
public:
    int EnumerateCandidates(uint32_t, MachineIdCandidate *, uint32_t, uint32_t *) override
    {
        return MID_ERROR_CRYPTO;
    }
};

// Answers every operation from a script: a status and value per call, defaulting to a machine with
// working codes. Records every call in order ("QueryItems 0x80", "TextCode 0x10", ...).
class ScriptedComponent : public MachineIdentification
{
public:
    struct Answer
    {
        int status = 0;
        uint32_t value = 0; // found mask or numeric code
        QByteArray text; // text code, or host name / address text
    };

    // Defaults: host "WS-0417", address "XXXXXXXXXXXX", no hardware key, all codes present.
    int prepareStatus = 0;
    Answer queryAll {0, MID_SELECTOR_DISK_ID | MID_SELECTOR_MAC_ADDRESS, "WS-0417"};
    QByteArray adapterAddress = "XXXXXXXXXXXX";
    // Per selector, a queue of answers for QueryItems; when empty, status 0 and the selector found.
    QMap<uint32_t, QList<Answer>> queryAnswers;
    QMap<uint32_t, Answer> numeric {
        {0x80, {0, 0xBEEF, {}}}, {0x4, {0, 0xABCDE, {}}}, {0x10, {0, 0x1234567, {}}}};
    QMap<uint32_t, Answer> textCodes {{0x80, {0, 0, "keylongcode00001"}}, {0x4, {0, 0, "DISKLONGCODE0001"}},
        {0x10, {0, 0, "MACLONGCODE00001"}}};
    // Statuses of EnumerateKeys for index 0, 1, ...; past the end: 211.
    QList<int> keyStatuses;

    QStringList calls;

    int PrepareRecord(IdentificationRecord *record) override
    {
        calls << QStringLiteral("PrepareRecord");
        std::memset(record, 0, sizeof *record);
        return prepareStatus;
    }

    int QueryItems(uint32_t mask, IdentificationRecord *record, uint32_t *found) override
    {
        calls << QStringLiteral("QueryItems 0x%1").arg(mask, 0, 16);
        if (mask == MID_SELECTOR_ALL) {
            if (queryAll.status == 0) {
                *found = queryAll.value;
                copy(record->hostName, sizeof record->hostName, queryAll.text);
            }
            return queryAll.status;
        }
        Answer answer {0, mask, {}};
        if (!queryAnswers.value(mask).isEmpty())
            answer = queryAnswers[mask].takeFirst();
        if (answer.status == 0) {
            *found = answer.value;
            if (mask == MID_SELECTOR_MAC_ADDRESS)
                copy(record->adapterAddress, sizeof record->adapterAddress, adapterAddress);
        }
        return answer.status;
    }

    int NumericCode(IdentificationRecord *, uint32_t selector, uint32_t *value) override
    {
        calls << QStringLiteral("NumericCode 0x%1").arg(selector, 0, 16);
        const Answer answer = numeric.value(selector);
        if (answer.status == 0)
            *value = answer.value;
        return answer.status;
    }

    int TextCode(
        IdentificationRecord *, uint32_t selector, char *buffer, uint32_t length, void *reserved) override
    {
        calls << QStringLiteral("TextCode 0x%1 %2 %3")
                     .arg(selector, 0, 16)
                     .arg(length)
                     .arg(reserved ? "ptr" : "null");
        const Answer answer = textCodes.value(selector);
        if (answer.status == 0)
            copy(buffer, length, answer.text);
        return answer.status;
    }

    int EnumerateKeys(uint32_t selector, IdentificationRecord *, uint32_t *, uint32_t mode, uint32_t index,
        uint32_t reserved) override
    {
        calls << QStringLiteral("EnumerateKeys 0x%1 %2 %3 %4")
                     .arg(selector, 0, 16)
                     .arg(mode)
                     .arg(index)
                     .arg(reserved);
        return int(index) < keyStatuses.size() ? keyStatuses.at(int(index)) : MID_NO_KEY_AT_INDEX;
    }

private:
    static void copy(char *target, size_t size, const QByteArray &text)
    {
        const size_t n = qMin(size - 1, size_t(text.size()));
        std::memcpy(target, text.constData(), n);
        target[n] = '\0';
    }
};

// Fixed system facts; counts the calls so tests can tell which probes ran.
class FakeProbes : public SystemProbes
{
public:
    QString appVersion = QStringLiteral("1.4.2.0");
    bool addressesOk = true;
    QString ipv4 = QStringLiteral("192.0.2.10");
    QString ipv6 = QStringLiteral("2001:db8::10");
    QString archText = QStringLiteral("64-bit");
    bool is64Bit = true;
    QString osName = QStringLiteral("Windows 7 Professional");
    QString osVersion = QStringLiteral("6.11");
    InstalledProducts products {{{QStringLiteral("Alpha Viewer"), QStringLiteral("4.1")},
        {QStringLiteral("Beta Analyzer"), QStringLiteral("2.0")}}};

    QStringList calls;

    void GetApplicationVersion(QString &version) override
    {
        calls << QStringLiteral("GetApplicationVersion");
        version = appVersion;
    }
    QString adapterAddress; // as the last call was given it
    bool GetIpAddresses(QString &v4, QString &v6, const QString &adapter) override
    {
        calls << QStringLiteral("GetIpAddresses");
        adapterAddress = adapter;
        v4 = ipv4;
        v6 = ipv6;
        return addressesOk;
    }
    void GetArchitecture(QString &text, bool &flag) override
    {
        calls << QStringLiteral("GetArchitecture");
        text = archText;
        flag = is64Bit;
    }
    void GetOperatingSystem(QString &name, QString &version) override
    {
        calls << QStringLiteral("GetOperatingSystem");
        name = osName;
        version = osVersion;
    }
    void GetInstalledProducts(InstalledProducts &list) override
    {
        calls << QStringLiteral("GetInstalledProducts");
        list = products;
    }
    bool couldNotLook = false; // as if descriptors or memory had run out
    bool CouldNotLook() const override { return couldNotLook; }
};

// The letter's product lines for products as a reader hands them out: normalised and sorted.
inline QStringList ProductLines(const InstalledProducts &products)
{
    ReportFacts facts;
    facts.products = products.items;
    facts.productsError = products.error;
    facts.Normalise();
    return facts.ProductLines();
}

// The letter as both programs compose it: the facts the settings ask for, then the text.
inline QString ComposeFor(const ReportSettings &settings, const LockingCode &codes, SystemProbes &probes)
{
    return ComposeText(ReportFacts::Gather(settings, codes, probes,
        settings.fullMode ? ReportFacts::Scope::Machine : ReportFacts::Scope::Codes));
}

// A real Latin-1 C library locale, made with localedef in a temporary folder, so the C library names
// its code page as it would for such a user; the codec for the locale is set to codec. Both are put
// back when it goes.
class Latin1Locale
{
public:
    explicit Latin1Locale(const QByteArray &codec = QByteArrayLiteral("ISO-8859-1"))
        : m_savedLocale(std::setlocale(LC_CTYPE, nullptr))
        , m_savedCodec(QTextCodec::codecForLocale())
    {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty()) {
            m_problem = QStringLiteral("localedef (Debian package locales) is missing: no Latin-1 locale can "
                                       "be made for this test");
            return;
        }
        const QString made = m_folder.filePath(QStringLiteral("en_US.ISO-8859-1"));
        QProcess make;
        make.start(localedef,
            {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"),
                QStringLiteral("ISO-8859-1"), made});
        // localedef exits 1 for mere warnings while still writing the locale.
        if (!make.waitForFinished(60000) || (make.exitCode() != 0 && !QFileInfo(made).isDir())) {
            m_problem = QStringLiteral("localedef failed: %1")
                            .arg(QString::fromLocal8Bit(make.readAllStandardError()));
            return;
        }
        qputenv("LOCPATH", QFile::encodeName(m_folder.path()));
        if (!std::setlocale(LC_CTYPE, "en_US.ISO-8859-1")) {
            m_problem = QStringLiteral("the C library refused the locale made by localedef");
            return;
        }
        QTextCodec::setCodecForLocale(QTextCodec::codecForName(codec));
    }
    ~Latin1Locale()
    {
        std::setlocale(LC_CTYPE, m_savedLocale.constData());
        qunsetenv("LOCPATH");
        QTextCodec::setCodecForLocale(m_savedCodec);
    }
    Latin1Locale(const Latin1Locale &) = delete;
    Latin1Locale &operator=(const Latin1Locale &) = delete;

    // Empty when the locale is in force.
    QString problem() const { return m_problem; }

private:
    QTemporaryDir m_folder;
    QByteArray m_savedLocale;
    QTextCodec *m_savedCodec;
    QString m_problem;
};

// The shipped string table: full letter, long MAC address code, no e-mail in the short form.
inline const QMap<unsigned, QString> ShippedStrings {{IDS_LONG_LOCKINGCODES, "1"},
    {IDS_SHORT_LOCKINGCODES, "0"}, {IDS_DISK_ID, "0"}, {IDS_MAC_ADDRESS, "1"}, {IDS_IDKEY, "0"},
    {IDS_SEND_MAIL, "0"}, {IDS_MAILTO, "support@example.com"}, {IDS_FULLMODE, "1"}};

// One run's machine and settings: a scripted component, fixed facts and a settings file of its own,
// for the dialog and the companion alike.
struct TestMachine
{
    ScriptedComponent component;
    FakeProbes probes;
    QTemporaryDir folder;
    QByteArray settingsFile;

    ReportServices services()
    {
        ReportServices services;
        services.component = &component;
        services.probes = &probes;
        services.loadString = [](unsigned id, QString &text) {
            if (!ShippedStrings.contains(id))
                return false;
            text = ShippedStrings.value(id);
            return true;
        };
        services.settingsFilePath = folder.filePath(QStringLiteral("KyrTessra.tcf"));
        if (!settingsFile.isNull()) {
            QFile file(services.settingsFilePath);
            if (file.open(QIODevice::WriteOnly))
                file.write(settingsFile);
        }
        return services;
    }
};

// Whether each edge of actual lies within pixels of expected's: the form as designed, give or take
// what the font's line height moves.
inline bool WithinPixels(const QRect &actual, const QRect &expected, int pixels)
{
    return qAbs(actual.left() - expected.left()) <= pixels && qAbs(actual.top() - expected.top()) <= pixels
        && qAbs(actual.right() - expected.right()) <= pixels
        && qAbs(actual.bottom() - expected.bottom()) <= pixels;
}
