// Letter composer over random settings, codes and system facts: the letter is exactly the form's
// fixed text with every value copied in (place markers such as "%1" inside a value, long texts and
// non-ASCII letters included), each value normalised, and it holds no control character but the line
// feed, no separator, frame mark or no-break space and no lone surrogate, although the values are
// full of them. Links no widget.
#include "core/lockingcode.h"
#include "core/reportcomposer.h"
#include "core/reportfacts.h"
#include "core/reportsettings.h"
#include "testsupport.h"

#include <algorithm>

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A text built from pieces that have broken letters before: place markers, lone percent signs,
// non-ASCII letters, line feeds, carriage returns, long runs and raw bytes read as UTF-8.
QString fuzzText(FuzzedDataProvider &input)
{
    static const char *const pieces[] = {
        "%1",
        "%2",
        "%3",
        "%4",
        "%5",
        "%6",
        "%7",
        "%8",
        "%9",
        "%",
        "%0",
        "%10",
        "%99",
        "%L1",
        "%%1",
        "\n",
        "\r",
        "\r\n",
        "\xe2\x84\xa2" /* trade mark sign */,
        "\xc3\xa9" /* e acute */,
        "\xf0\x9f\x94\x91" /* key, outside the BMP */,
        "\t",
        "\x1b[2J",
        "\x7f",
        "\xc2\x85" /* next line */,
        "\xc2\x9b" /* C1 control sequence introducer */,
        "\xc2\xa0" /* no-break space */,
        "\xe2\x80\xa8" /* line separator */,
        "\xe2\x80\xa9" /* paragraph separator */,
        "\xef\xb7\x90" /* U+FDD0 */,
        "\xef\xb7\x91" /* U+FDD1 */,
        "\xe2\x80\xae" /* right-to-left override */,
        "\xe2\x81\xa6" /* left-to-right isolate */,
        "\xe2\x80\x8f" /* right-to-left mark, kept */,
    };
    QString text;
    const int count = input.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            text += QString::fromUtf8(pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(pieces) - 1)]);
            break;
        case 1:
            text += QString(
                input.ConsumeIntegralInRange<int>(1, 4000), QChar(input.ConsumeIntegral<char16_t>()));
            break;
        default:
            text += QString::fromUtf8(QByteArray::fromStdString(input.ConsumeRandomLengthString(40)));
            break;
        }
    }
    return text;
}

QByteArray fuzzBytes(FuzzedDataProvider &input, size_t maxLength)
{
    return QByteArray::fromStdString(input.ConsumeRandomLengthString(maxLength));
}

ScriptedComponent::Answer fuzzAnswer(FuzzedDataProvider &input)
{
    ScriptedComponent::Answer answer;
    answer.status = input.ConsumeBool() ? 0 : input.ConsumeIntegralInRange<int>(1, 300);
    answer.value = input.ConsumeIntegral<uint32_t>();
    answer.text = fuzzBytes(input, 20);
    return answer;
}

// A selection that mostly identifies the item asked for, so the codes behind it are reached.
ScriptedComponent::Answer fuzzSelection(FuzzedDataProvider &input, uint32_t selector)
{
    ScriptedComponent::Answer answer = fuzzAnswer(input);
    if (input.ConsumeIntegralInRange<int>(0, 3) != 0)
        answer.value = selector;
    return answer;
}

// Embedding, override and isolate controls, which could make a line display in a misleading order.
// The marks U+200E and U+200F are not among them.
bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A value as the letter shows it, character by character: controls but the line feed (and that
// too in a product), DEL, C1 controls, the separators, the frame marks and the no-break space become
// blanks, a lone surrogate U+FFFD.
QString shown(const QString &value, bool oneLine = false)
{
    QString text;
    for (int i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < value.size() && value.at(i + 1).unicode() >= 0xDC00
            && value.at(i + 1).unicode() <= 0xDFFF) {
            text += value.mid(i, 2);
            ++i;
        } else if (high || low) {
            text += QChar(0xFFFD);
        } else if ((c < 0x20 && (c != 0x0A || oneLine)) || (c >= 0x7F && c <= 0xA0) || c == 0x2028
            || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || isBidiControl(c)) {
            text += QChar(0x20);
        } else {
            text += QChar(c);
        }
    }
    return text;
}

// The first character the letter may not hold, or -1.
int forbiddenAt(const QString &letter)
{
    for (int i = 0; i < letter.size(); ++i) {
        const char16_t c = letter.at(i).unicode();
        if ((c < 0x20 && c != 0x0A) || (c >= 0x7F && c <= 0xA0) || c == 0x2028 || c == 0x2029 || c == 0xFDD0
            || c == 0xFDD1 || isBidiControl(c))
            return i;
        if (c >= 0xDC00 && c <= 0xDFFF)
            return i;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= letter.size() || letter.at(i + 1).unicode() < 0xDC00
                || letter.at(i + 1).unicode() > 0xDFFF)
                return i;
            ++i;
        }
    }
    return -1;
}

// The letter as the form lays it out, built by plain concatenation from the values the composer
// is given.
QString expectedLetter(const ReportSettings &settings, const LockingCode &codes, FakeProbes &probes)
{
    const QString heading = QStringLiteral("Selector           Long locking code      Short locking code\n")
        + QString(60, QLatin1Char('-')) + QLatin1Char('\n');
    if (settings.fullMode) {
        QString letter
            = QStringLiteral("To support,\n\nI'm sending you the locking codes for my machine:\n\n");
        letter += QStringLiteral("Host name          ") + shown(codes.HostName()) + QLatin1Char('\n');
        letter += QStringLiteral("MAC  address       ") + shown(codes.MacAddress()) + QLatin1Char('\n');
        if (probes.addressesOk) {
            letter += QStringLiteral("IPv4 address       ") + shown(probes.ipv4) + QLatin1Char('\n');
            letter += QStringLiteral("IPv6 address       ") + shown(probes.ipv6) + QStringLiteral("\n\n");
        } else {
            letter += QStringLiteral("Unknown IP address.\n\n");
        }
        letter += heading;
        letter += QStringLiteral("Hardware key (") + shown(codes.HardwareKeySelector())
            + QStringLiteral(")  ") + shown(codes.HardwareKeyCode(1)) + QStringLiteral("       ")
            + shown(codes.HardwareKeyCode(0)) + QLatin1Char('\n');
        letter += QStringLiteral("Disk ID (") + shown(codes.DiskIdSelector()) + QStringLiteral(")        ")
            + shown(codes.DiskIdCode(1)) + QStringLiteral("       ") + shown(codes.DiskIdCode(0))
            + QLatin1Char('\n');
        letter += QStringLiteral("MAC address (") + shown(codes.MacAddressSelector()) + QStringLiteral(")   ")
            + shown(codes.MacAddressCode(1)) + QStringLiteral("       ") + shown(codes.MacAddressCode(0))
            + QStringLiteral("\n\n\n");
        letter += QStringLiteral("Operating system name         ") + shown(probes.osName) + QLatin1Char('\n');
        letter
            += QStringLiteral("Operating system version      ") + shown(probes.osVersion) + QLatin1Char('\n');
        letter += QStringLiteral("Operating system architecture ") + shown(probes.archText)
            + QStringLiteral("\n\n");
        letter += QStringLiteral("Application name              KYR Tessra\n");
        letter += QStringLiteral("Application version           ") + shown(probes.appVersion)
            + QStringLiteral("\n\n\n");
        letter += QStringLiteral("Varnel Applications installed on this machine:");
        if (probes.products.error) {
            letter += QStringLiteral("\n! Error reading VarnelProducts.xml");
        } else {
            QStringList lines;
            for (const InstalledProduct &product : probes.products.items)
                lines << QLatin1Char('\n') + shown(product.name, true) + QLatin1Char(' ')
                        + shown(product.version, true);
            std::sort(lines.begin(), lines.end());
            letter += lines.join(QString());
        }
        letter += QStringLiteral("\n\n\nPlease send me the licenses for the following product(s):\n\n"
                                 "<PRODUCT NAME HERE>\n. . . \n\n<YOUR NAME HERE>");
        return letter;
    }

    const int items = settings.diskId + settings.macAddress + settings.idKey;
    if (items == 0 || (!settings.longLockingCodes && !settings.shortLockingCodes))
        return QStringLiteral("Configuration error. Please check the KYR Tessra settings");
    if (items == 1 && !(settings.longLockingCodes && settings.shortLockingCodes)) {
        const int kind = settings.shortLockingCodes ? 0 : 1;
        const QString selector = settings.idKey ? QStringLiteral("80")
            : settings.diskId                   ? QStringLiteral("4")
                                                : QStringLiteral("10");
        const QString code = settings.idKey ? codes.HardwareKeyCode(kind)
            : settings.diskId               ? codes.DiskIdCode(kind)
                                            : codes.MacAddressCode(kind);
        return QStringLiteral("The locking code for my machine (selector ") + selector
            + QStringLiteral("):\n\n") + shown(code) + QLatin1Char('\n');
    }
    auto row = [&](const QString &label, QString (LockingCode::*code)(int) const, const QString &end) {
        return label
            + (settings.longLockingCodes ? shown((codes.*code)(1)) : QStringLiteral("N/A             "))
            + QStringLiteral("       ")
            + (settings.shortLockingCodes ? shown((codes.*code)(0)) : QStringLiteral("N/A")) + end;
    };
    QString letter = QStringLiteral("The locking codes for my machine:\n\n") + heading;
    if (settings.diskId)
        letter += row(QStringLiteral("Disk ID (4)        "), &LockingCode::DiskIdCode, QStringLiteral("\n"));
    if (settings.macAddress)
        letter
            += row(QStringLiteral("MAC address (10)   "), &LockingCode::MacAddressCode, QStringLiteral("\n"));
    if (settings.idKey)
        letter += row(
            QStringLiteral("Hardware key (80)  "), &LockingCode::HardwareKeyCode, QStringLiteral("\n\n\n"));
    return letter;
}

[[noreturn]] void fail(const QString &letter, const QString &expected, const char *what)
{
    int at = 0;
    while (at < letter.size() && at < expected.size() && letter.at(at) == expected.at(at))
        ++at;
    std::fprintf(stderr, "%s at character %d\n  got:      \"%s\"\n  expected: \"%s\"\n", what, at,
        qUtf8Printable(letter.mid(qMax(0, at - 40), 120)),
        qUtf8Printable(expected.mid(qMax(0, at - 40), 120)));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);

    ReportSettings settings;
    settings.fullMode = input.ConsumeBool();
    settings.longLockingCodes = input.ConsumeBool();
    settings.shortLockingCodes = input.ConsumeBool();
    settings.diskId = input.ConsumeBool();
    settings.macAddress = input.ConsumeBool();
    settings.idKey = input.ConsumeBool();
    settings.sendMail = input.ConsumeBool();

    ScriptedComponent component;
    component.queryAll.value = input.ConsumeIntegral<uint32_t>();
    component.queryAll.text = fuzzBytes(input, 300);
    component.adapterAddress = fuzzBytes(input, 80);
    for (const uint32_t selector : {0x80u, 0x4u, 0x10u}) {
        // Two selections for the two disk ID passes; the others use the first only.
        component.queryAnswers[selector] = {fuzzSelection(input, selector), fuzzSelection(input, selector)};
        component.numeric[selector] = fuzzAnswer(input);
        component.textCodes[selector] = fuzzAnswer(input);
    }
    // The MAC address line asks the component again: twice (expected letter, then the composer),
    // with the same answer both times.
    const ScriptedComponent::Answer macAnswer = fuzzSelection(input, 0x10);
    component.queryAnswers[0x10].append(macAnswer);
    component.queryAnswers[0x10].append(macAnswer);

    FakeProbes probes;
    probes.addressesOk = input.ConsumeBool();
    probes.ipv4 = fuzzText(input);
    probes.ipv6 = fuzzText(input);
    probes.archText = fuzzText(input);
    probes.osName = fuzzText(input);
    probes.osVersion = fuzzText(input);
    probes.appVersion = fuzzText(input);
    probes.products = InstalledProducts();
    const int productCount = input.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < productCount; ++i) {
        const QString name = fuzzText(input);
        probes.products.items.append({name, fuzzText(input)});
    }
    probes.products.error = productCount == 0 && input.ConsumeBool();

    LockingCode codes(&component);
    codes.Init();
    // Queued selections that Init did not use would shift the MAC address answers.
    while (component.queryAnswers[0x10].size() > 2)
        component.queryAnswers[0x10].removeFirst();

    const QString expected = expectedLetter(settings, codes, probes);
    const QString letter = ComposeFor(settings, codes, probes);
    if (letter != expected)
        fail(letter, expected, "letter differs from its layout");
    if (forbiddenAt(letter) >= 0)
        fail(
            letter.mid(forbiddenAt(letter)), QString(), "control, separator or lone surrogate in the letter");
    return 0;
}
