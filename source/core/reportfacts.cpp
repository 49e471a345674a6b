#include "reportfacts.h"

#include "lettertext.h"
#include "lockingcode.h"
#include "systemprobes.h"

#include <algorithm>

namespace {

QString productLine(const InstalledProduct &product)
{
    return product.name + QLatin1Char(' ') + product.version;
}

void normalise(LockingCodeFacts &item)
{
    item.selector = LetterText::Normalise(item.selector);
    item.longCode = LetterText::Normalise(item.longCode);
    item.shortCode = LetterText::Normalise(item.shortCode);
}

} // namespace

ReportFacts ReportFacts::Gather(
    const ReportSettings &settings, const LockingCode &codes, SystemProbes &probes, Scope scope)
{
    ReportFacts facts;
    facts.settings = settings;
    facts.scope = scope;
    facts.hostName = codes.HostName();
    facts.hardwareKey = {codes.HardwareKeySelector(), codes.HardwareKeyCode(1), codes.HardwareKeyCode(0),
        codes.HardwareKeyFound()};
    facts.diskId = {codes.DiskIdSelector(), codes.DiskIdCode(1), codes.DiskIdCode(0), codes.DiskIdFound()};
    facts.macAddressCode = {codes.MacAddressSelector(), codes.MacAddressCode(1), codes.MacAddressCode(0),
        codes.MacAddressFound()};

    if (scope == Scope::Machine) {
        // The order the letter shows them in: the adapter's address query, then the probes.
        const QString macAddress = codes.MacAddress();
        facts.macAddress = macAddress;
        facts.addressesKnown = probes.GetIpAddresses(facts.ipv4, facts.ipv6, macAddress);
        if (!facts.addressesKnown) {
            facts.ipv4.clear();
            facts.ipv6.clear();
        }
        probes.GetOperatingSystem(facts.osName, facts.osVersion);
        bool is64Bit = false;
        probes.GetArchitecture(facts.architecture, is64Bit);
        probes.GetApplicationVersion(facts.applicationVersion);
        InstalledProducts installed;
        probes.GetInstalledProducts(installed);
        facts.productsError = installed.error;
        if (!installed.error)
            facts.products = installed.items;
    }
    facts.Normalise();
    return facts;
}

void ReportFacts::Normalise()
{
    for (QString *text :
        {&hostName, &macAddress, &ipv4, &ipv6, &osName, &osVersion, &architecture, &applicationVersion})
        *text = LetterText::Normalise(*text);
    normalise(hardwareKey);
    normalise(diskId);
    normalise(macAddressCode);
    for (InstalledProduct &product : products) {
        product.name = LetterText::Normalise(product.name, LetterText::LineFeeds::Blanked);
        product.version = LetterText::Normalise(product.version, LetterText::LineFeeds::Blanked);
    }
    // Code-unit order of the whole line, not the locale's collation; equal lines keep file order.
    std::stable_sort(products.begin(), products.end(),
        [](const InstalledProduct &a, const InstalledProduct &b) { return productLine(a) < productLine(b); });
}

QStringList ReportFacts::ProductLines() const
{
    if (productsError)
        return {ProductsErrorLine()};
    QStringList lines;
    lines.reserve(products.size());
    for (const InstalledProduct &product : products)
        lines << QLatin1Char('\n') + productLine(product);
    return lines;
}

QString ReportFacts::ProductsErrorLine()
{
    return QStringLiteral("\n! Error reading VarnelProducts.xml");
}
