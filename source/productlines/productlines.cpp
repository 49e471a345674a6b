#include "productlines/productlines.h"

#include "core/productslist.h"
#include "core/reportfacts.h"

#include <QIODevice>

namespace ProductsList {

namespace {

// The letter's lines for what the file holds: the one text rule of the letter (a line end or tab
// inside an attribute value becomes a blank, so a product stays on one line) and its order.
void appendLines(const InstalledProducts &found, QStringList &products)
{
    ReportFacts facts;
    facts.products = found.items;
    facts.productsError = found.error;
    facts.Normalise();
    products += facts.ProductLines();
}

} // namespace

QString errorItem()
{
    return ReportFacts::ProductsErrorLine();
}

void read(const QByteArray &content, QStringList &products)
{
    appendLines(readProducts(content), products);
}

void read(QIODevice &device, QStringList &products)
{
    if (!device.isReadable()) {
        products << errorItem();
        return;
    }
    // Read in pieces so that a failing read shows (readAll would hand back a silent prefix).
    QByteArray content;
    char chunk[16384];
    qint64 count;
    while ((count = device.read(chunk, sizeof chunk)) > 0)
        content.append(chunk, int(count));
    if (count < 0) {
        products << errorItem();
        return;
    }
    read(content, products);
}

void readFile(const QString &path, QStringList &products)
{
    appendLines(readProducts(path), products);
}

} // namespace ProductsList
