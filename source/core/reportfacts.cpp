#include "core/reportfacts.h"

#include "core/letterlayout.h"
#include "core/lettertext.h"
#include "core/lockingcode.h"
#include "core/systemprobes.h"

#include <QStringView>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Compares the lines "name version" of two products by UTF-16 code units, as QString's operator<
// would compare them, without putting either line together: a sort makes millions of comparisons.
int compareLines(const InstalledProduct &a, const InstalledProduct &b)
{
    const int shorter = qMin(a.name.size(), b.name.size());
    const int names = QStringView(a.name).left(shorter).compare(QStringView(b.name).left(shorter));
    if (names != 0)
        return names;
    // Names of one length match to their end, and so do the blanks after them.
    if (a.name.size() == b.name.size())
        return QStringView(a.version).compare(QStringView(b.version));
    // One name begins the other: piece by piece from there.
    const QStringView blank(u" ");
    const QStringView left[] = {QStringView(a.name).mid(shorter), blank, a.version};
    const QStringView right[] = {QStringView(b.name).mid(shorter), blank, b.version};
    int l = 0, r = 0; // the pieces at hand
    int lAt = 0, rAt = 0; // and the place in each
    while (true) {
        while (l < 3 && lAt == left[l].size()) {
            ++l;
            lAt = 0;
        }
        while (r < 3 && rAt == right[r].size()) {
            ++r;
            rAt = 0;
        }
        if (l == 3 || r == 3)
            return int(l < 3) - int(r < 3); // the line that ends first comes first
        const int count = int(qMin(left[l].size() - lAt, right[r].size() - rAt));
        const int order = left[l].mid(lAt, count).compare(right[r].mid(rAt, count));
        if (order != 0)
            return order;
        lAt += count;
        rAt += count;
    }
}

// Puts the products in the order of their lines; equal lines keep their order.
void sortProducts(QVector<InstalledProduct> &products)
{
    const auto inOrder = [&products](int i, int j) {
        const int order = compareLines(products.at(i), products.at(j));
        return order < 0 || (order == 0 && i < j);
    };
    std::vector<int> order(size_t(products.size()));
    std::iota(order.begin(), order.end(), 0);
    // A file listed in order, or of one product many times over, needs no sort.
    if (std::is_sorted(order.begin(), order.end(), inOrder))
        return;
    std::sort(order.begin(), order.end(), inOrder);
    // order[k] is the product that belongs at k: move each cycle of places round once.
    for (int start = 0; start < int(order.size()); ++start) {
        if (order[size_t(start)] == start)
            continue;
        InstalledProduct held = std::move(products[start]);
        int at = start;
        while (true) {
            const int from = order[size_t(at)];
            order[size_t(at)] = at;
            if (from == start) {
                products[at] = std::move(held);
                break;
            }
            products[at] = std::move(products[from]);
            at = from;
        }
    }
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
    for (const IdentificationItemInfo &info : IdentificationItemInfo::all())
        facts.item(info.item) = {codes.Selector(info.item), codes.Code(info.item, 1),
            codes.Code(info.item, 0), codes.Found(info.item)};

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
        facts.couldNotLook = probes.CouldNotLook();
        probes.GetApplicationVersion(facts.applicationVersion);
        InstalledProducts installed;
        probes.GetInstalledProducts(installed);
        facts.productsError = installed.error;
        if (!installed.error)
            facts.products = std::move(installed.items);
    }
    facts.Normalise();
    return facts;
}

void ReportFacts::Normalise()
{
    for (QString *text :
        {&hostName, &macAddress, &ipv4, &ipv6, &osName, &osVersion, &architecture, &applicationVersion})
        *text = LetterText::Normalise(*text);
    for (const IdentificationItemInfo &info : IdentificationItemInfo::all())
        normalise(item(info.item));
    for (InstalledProduct &product : products) {
        product.name = LetterText::Normalise(product.name, LetterText::LineFeeds::Blanked);
        product.version = LetterText::Normalise(product.version, LetterText::LineFeeds::Blanked);
    }
    // Code-unit order of the whole line, not the locale's collation; equal lines keep file order.
    sortProducts(products);
}

QStringList ReportFacts::ProductLines() const
{
    if (productsError)
        return {ProductsErrorLine()};
    QStringList lines;
    lines.reserve(products.size());
    for (const InstalledProduct &product : products)
        lines << QLatin1Char('\n') + product.name + QLatin1Char(' ') + product.version;
    return lines;
}

void ReportFacts::AppendProductLines(QString &text) const
{
    if (productsError) {
        text += ProductsErrorLine();
        return;
    }
    qsizetype size = text.size();
    for (const InstalledProduct &product : products)
        size += 2 + product.name.size() + product.version.size();
    text.reserve(int(size));
    for (const InstalledProduct &product : products) {
        text += QLatin1Char('\n');
        text += product.name;
        text += QLatin1Char(' ');
        text += product.version;
    }
}

const LockingCodeFacts &ReportFacts::item(IdentificationItem which) const
{
    return ofItem(which, hardwareKey, diskId, macAddressCode);
}

LockingCodeFacts &ReportFacts::item(IdentificationItem which)
{
    return ofItem(which, hardwareKey, diskId, macAddressCode);
}

QString ReportFacts::ProductsErrorLine()
{
    return QLatin1Char('\n') + QLatin1String(LetterLayout::ProductsError);
}
