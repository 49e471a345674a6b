// Products reader benchmark helper: writes the benchmark's products files from a seed, and reads one
// as the programs do (the pairs, normalised and sorted), reporting the time taken and the peak memory
// the read added.
//
//   kyrtessra-productsbench realistic SEED BYTES FILE   products lines as an installer writes them
//   kyrtessra-productsbench numbered COUNT FILE         COUNT short products, last number first
//   kyrtessra-productsbench attributes COUNT FILE       one product with COUNT attributes
//   kyrtessra-productsbench longnames COUNT LENGTH FILE one product with COUNT attributes whose names
//                                                       share their first LENGTH characters
//   kyrtessra-productsbench empty COUNT FILE            COUNT empty elements <p/>
//   kyrtessra-productsbench repeated COUNT FILE         COUNT copies of one 32-byte product
//   kyrtessra-productsbench read FILE                   "SECONDS CPU_SECONDS ADDED_KIB PEAK_KIB RESULT"
#include "core/productslist.h"
#include "core/reportfacts.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <random>

namespace {

struct Usage
{
    double cpuSeconds = 0;
    long peakKib = 0;
};

Usage usage()
{
    struct rusage self
    {
    };
    getrusage(RUSAGE_SELF, &self);
    Usage now;
    now.cpuSeconds = double(self.ru_utime.tv_sec + self.ru_stime.tv_sec)
        + double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
    now.peakKib = self.ru_maxrss;
    return now;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
        && file.flush();
}

// Draws from the generator's raw output only: the standard distributions differ between libraries,
// so a seed would not give the same file everywhere.
class Draw
{
public:
    explicit Draw(std::uint32_t seed)
        : m_engine(seed)
    { }
    int below(int bound) { return int(m_engine() % std::uint32_t(bound)); }
    template <typename T, int N> const T &pick(const T (&items)[N]) { return items[below(N)]; }

private:
    std::mt19937 m_engine;
};

QByteArray hex(Draw &draw, int digits)
{
    QByteArray text;
    for (int i = 0; i < digits; ++i)
        text += "0123456789ABCDEF"[draw.below(16)];
    return text;
}

// Names, versions and paths of the kind installers record, some of them non-ASCII or escaped.
QByteArray realistic(std::uint32_t seed, int bytes)
{
    static const char *const makers[] = {"Varnel", "Atlas", "Merlin", "Northwind", "Quasar", "Tessel"};
    static const char *const words[] = {"Studio", "Viewer", "Toolkit", "Runtime", "Designer", "Analyzer",
        "Server", "Client", "Bridge", "Suite", "Connector", "Library", "Report Builder", "License Manager",
        "Data Access", "Compiler", "Debugger", "Simulator", "Caf\xc3\xa9 Edition",
        "\xc3\x9c"
        "bersicht",
        "R&amp;D Tools", "&quot;Classic&quot;"};
    static const char *const editions[]
        = {"", "", "", " Professional", " Enterprise", " (x64)", " (x86)", " Lite", " 2019", " 2022"};
    static const char *const suffixes[] = {"", "", "", " SP1", " SP2", " Beta", " R2", " Update 3"};
    static const char *const languages[] = {"en-US", "de-DE", "fr-FR", "ja-JP", "es-ES"};

    Draw draw(seed);
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VarnelProducts>\r\n";
    const QByteArray end = "</VarnelProducts>\r\n";
    while (true) {
        const QByteArray maker = draw.pick(makers);
        const QByteArray name = maker + ' ' + draw.pick(words) + draw.pick(editions);
        const QByteArray version = QByteArray::number(1 + draw.below(12)) + '.'
            + QByteArray::number(draw.below(10)) + '.' + QByteArray::number(draw.below(10000))
            + draw.pick(suffixes);
        QByteArray line = "  <Product displayName=\"" + name + "\" version=\"" + version
            + "\" productCode=\"{" + hex(draw, 8) + '-' + hex(draw, 4) + '-' + hex(draw, 4) + '-'
            + hex(draw, 4) + '-' + hex(draw, 12) + "}\" installDir=\"C:\\Program Files (x86)\\" + maker + "\\"
            + name + "\\\" installDate=\"" + QByteArray::number(2015 + draw.below(10)) + '-'
            + QByteArray::number(10 + draw.below(3)) + '-' + QByteArray::number(10 + draw.below(19))
            + "\" language=\"" + draw.pick(languages) + "\"/>\r\n";
        if (draw.below(8) == 0)
            line = "  <!-- " + name + " -->\r\n" + line;
        if (out.size() + line.size() + end.size() > bytes)
            break;
        out += line;
    }
    return out + end;
}

QByteArray numbered(int count)
{
    QByteArray out = "<r>";
    for (int i = count; i > 0; --i) {
        out += "<p displayName=\"Product " + QByteArray::number(i) + "\" version=\"1."
            + QByteArray::number(i % 7) + "\"/>";
    }
    return out + "</r>";
}

QByteArray attributes(int count)
{
    QByteArray out = "<r><p displayName=\"Many\" version=\"1\"";
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + "=\"\"";
    return out + "/></r>";
}

// Names of one length, so that comparing two of them reads the whole shared part.
QByteArray longNames(int count, int length)
{
    const QByteArray prefix(length, 'n');
    const int digits = QByteArray::number(qMax(count - 1, 0)).size();
    QByteArray out = "<r><p displayName=\"Long\" version=\"1\"";
    for (int i = 0; i < count; ++i)
        out += ' ' + prefix + QByteArray::number(i).rightJustified(digits, '0') + "=\"\"";
    return out + "/></r>";
}

QByteArray repeated(int count, const QByteArray &element)
{
    return "<r>" + element.repeated(count) + "</r>";
}

int misused()
{
    std::fprintf(stderr,
        "usage: kyrtessra-productsbench realistic SEED BYTES FILE | numbered COUNT FILE |"
        " attributes COUNT FILE | longnames COUNT LENGTH FILE | empty COUNT FILE | repeated COUNT FILE |"
        " read FILE\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("realistic") && args.size() == 4)
        return writeFile(args.at(3), realistic(args.at(1).toUInt(), args.at(2).toInt())) ? 0 : 1;
    if (command == QLatin1String("numbered") && args.size() == 3)
        return writeFile(args.at(2), numbered(args.at(1).toInt())) ? 0 : 1;
    if (command == QLatin1String("attributes") && args.size() == 3)
        return writeFile(args.at(2), attributes(args.at(1).toInt())) ? 0 : 1;
    if (command == QLatin1String("longnames") && args.size() == 4)
        return writeFile(args.at(3), longNames(args.at(1).toInt(), args.at(2).toInt())) ? 0 : 1;
    if (command == QLatin1String("empty") && args.size() == 3)
        return writeFile(args.at(2), repeated(args.at(1).toInt(), "<p/>")) ? 0 : 1;
    if (command == QLatin1String("repeated") && args.size() == 3)
        return writeFile(args.at(2), repeated(args.at(1).toInt(), "<p displayName=\"A\" version=\"1\"/>"))
            ? 0
            : 1;
    if (command != QLatin1String("read") || args.size() != 2)
        return misused();

    const Usage before = usage();
    QElapsedTimer timer;
    timer.start();
    // As the programs read them: the pairs, normalised and in the letter's order.
    InstalledProducts found = ProductsList::readProducts(args.at(1));
    ReportFacts facts;
    facts.products = std::move(found.items);
    facts.productsError = found.error;
    facts.Normalise();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const Usage after = usage();
    std::printf("%.3f %.3f %ld %ld %s\n", seconds, after.cpuSeconds - before.cpuSeconds,
        after.peakKib - before.peakKib, after.peakKib,
        found.error ? "refused"
                    : qPrintable(QString::number(facts.products.size()) + QStringLiteral(" products")));
    return 0;
}
