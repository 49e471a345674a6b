// Products file reader: any bytes give either the error item alone or product lines that each
// begin with a line feed, in UTF-16 code-unit order, and a JSON object, written a piece at a time,
// that reads byte for byte as QJsonDocument writes it. The reader must also never take unbounded
// time or memory on entity tricks; libFuzzer's time and memory limits catch that.
#include "core/productslist.h"
#include "core/reportfacts.h"
#include "core/reportjson.h"
#include "productlines/productlines.h"

#include <QBuffer>
#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &line)
{
    std::fprintf(stderr, "%s: \"%s\"\n", what, qUtf8Printable(line.left(200)));
    std::abort();
}

bool codeUnitLess(const QString &a, const QString &b)
{
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    // The reader appends: what was in the list before stays in front.
    const QString earlier = QStringLiteral("\nEarlier 1.0");
    QStringList products {earlier};
    ProductsList::read(content, products);

    if (products.isEmpty() || products.first() != earlier)
        fail("earlier item lost", products.value(0));
    products.removeFirst();
    if (products.contains(ProductsList::errorItem()) && products.size() != 1)
        fail("error item beside product lines", products.join(QLatin1Char('|')));
    for (int i = 0; i < products.size(); ++i) {
        if (!products.at(i).startsWith(QLatin1Char('\n')))
            fail("line without its line feed", products.at(i));
        for (int k = 1; k < products.at(i).size(); ++k) {
            const QChar c = products.at(i).at(k);
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
                fail("line end or tab inside a product line", products.at(i));
        }
        if (i > 0 && codeUnitLess(products.at(i), products.at(i - 1)))
            fail("lines out of order", products.at(i));
    }

    ReportFacts facts;
    const InstalledProducts found = ProductsList::readProducts(content);
    facts.products = found.items;
    facts.productsError = found.error;
    facts.Normalise();
    for (const QJsonDocument::JsonFormat format : {QJsonDocument::Indented, QJsonDocument::Compact}) {
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        if (!ReportJson::Write(facts, written, format))
            fail("JSON not written", QString());
        if (written.data() != QJsonDocument(ReportJson::Build(facts)).toJson(format))
            fail("JSON not as QJsonDocument writes it", QString::fromUtf8(written.data()));
    }
    return 0;
}
