#include "desk/lettercomparison.h"

#include "core/identificationitem.h"

#include <QBitArray>
#include <QMultiHash>

namespace {

QString simple(const QString &text)
{
    return LetterReader::Simplified(text);
}

LetterComparison::Item compareItem(const IdentificationItemInfo &info, const LetterReader::Item &letter,
    const LockingCodeFacts &today, const CandidateCodes &candidates)
{
    LetterComparison::Item result;
    result.item = QLatin1String(info.jsonKey);
    result.selector = QLatin1String(info.selectorText);
    result.todayLongCode = simple(today.longCode);
    result.todayShortCode = simple(today.shortCode);
    if (!letter.listed)
        return result;
    result.letterLongCode = letter.longShown ? letter.longCode : QString();
    result.letterShortCode = letter.shortShown ? letter.shortCode : QString();
    result.letterCode = letter.singleCode;

    bool same = true;
    if (letter.longShown)
        same = same && letter.longCode == result.todayLongCode;
    if (letter.shortShown)
        same = same && letter.shortCode == result.todayShortCode;
    if (!letter.longShown && !letter.shortShown)
        same = letter.singleCode == result.todayLongCode || letter.singleCode == result.todayShortCode;
    result.status = same ? LetterComparison::Status::Same : LetterComparison::Status::Changed;
    if (same)
        return result;

    // The long code names one identifier surely; the short one is the fallback.
    const QStringList shown = letter.longShown || letter.shortShown
        ? QStringList {result.letterLongCode, result.letterShortCode}
        : QStringList {letter.singleCode};
    for (const QString &text : shown) {
        TypedCode code;
        if (text.isEmpty() || !TypedCode::Parse(text, code))
            continue;
        result.oldCodeUsable = true;
        result.oldCode = code;
        result.givenBy = candidates.find(code, result.selector);
        break;
    }
    return result;
}

LetterComparison::Line line(const QString &letter, const QString &today)
{
    return {simple(letter), simple(today)};
}

// The text as Simplified gives it, shared rather than copied where it is so already.
QString simpleShared(const QString &text)
{
    bool pendingBlank = true; // a blank here would begin the text
    for (const QChar c : text) {
        const bool blank = c == QLatin1Char(' ');
        if ((blank && pendingBlank) || c == QLatin1Char('\t') || c.unicode() == 0xA0)
            return simple(text);
        pendingBlank = blank;
    }
    return pendingBlank && !text.isEmpty() ? simple(text) : text;
}

// FNV-1a over UTF-16 code units, one at a time, so that every beginning of a line is hashed on the
// way to its end.
constexpr quint64 HashStart = 14695981039346656037ull;

quint64 hashStep(quint64 hash, QChar c)
{
    return (hash ^ c.unicode()) * 1099511628211ull;
}

quint64 hashOf(QStringView text, quint64 hash = HashStart)
{
    for (const QChar c : text)
        hash = hashStep(hash, c);
    return hash;
}

// The letter's lines that one text (a product's "name version", or its name) stands for, in the
// letter's order: a chain through a pool that all texts share.
struct Chain
{
    int head = -1;
    int tail = -1;
};

class LineChains
{
public:
    void append(Chain &chain, int line)
    {
        const int entry = m_lines.size();
        m_lines.append(line);
        m_next.append(-1);
        if (chain.tail < 0)
            chain.head = entry;
        else
            m_next[chain.tail] = entry;
        chain.tail = entry;
    }

    // The chain's first line not taken yet, or -1; the taken lines before it are dropped, since a
    // line once taken stays taken.
    int firstFree(Chain &chain, const QBitArray &taken) const
    {
        while (chain.head >= 0 && taken.testBit(m_lines.at(chain.head)))
            chain.head = m_next.at(chain.head);
        return chain.head >= 0 ? m_lines.at(chain.head) : -1;
    }

private:
    QVector<int> m_lines;
    QVector<int> m_next;
};

// Each product of today takes the first letter line not yet taken that is its "name version", or
// else the first that begins with its name and a blank; today's products in their order. What is
// left of the letter's lines was removed. The letter's lines are walked once: at each blank, the
// line so far is looked up among today's names, and at its end the whole line among today's
// "name version" texts, both by a hash that grows with the line. So the comparison takes time in
// proportion to the letter and today's products, and memory in proportion to today's products and
// to the lines that match.
void matchProducts(
    const LetterProducts &letter, const QVector<InstalledProduct> &today, LetterComparison &comparison)
{
    struct Wanted
    {
        QString name;
        QString version;
        int nameId = -1;
        int keyId = -1;
    };
    QVector<Wanted> wanted;
    wanted.reserve(today.size());
    // Distinct names and "name version" texts, each by the product that first had it.
    QVector<int> nameOwner;
    QVector<int> keyOwner;
    QMultiHash<quint64, int> names;
    QMultiHash<quint64, int> keys;
    int longestName = -1;
    const QChar blank = QLatin1Char(' ');
    for (const InstalledProduct &product : today) {
        Wanted item {simpleShared(product.name), simpleShared(product.version)};
        const int index = wanted.size();
        const quint64 nameHash = hashOf(item.name);
        for (auto it = names.constFind(nameHash); it != names.cend() && it.key() == nameHash; ++it) {
            if (wanted.at(nameOwner.at(it.value())).name == item.name)
                item.nameId = it.value();
        }
        if (item.nameId < 0) {
            item.nameId = nameOwner.size();
            nameOwner.append(index);
            names.insert(nameHash, item.nameId);
            longestName = qMax(longestName, item.name.size());
        }
        const quint64 keyHash = hashOf(item.version, hashStep(nameHash, blank));
        for (auto it = keys.constFind(keyHash); it != keys.cend() && it.key() == keyHash; ++it) {
            const Wanted &owner = wanted.at(keyOwner.at(it.value()));
            if (owner.nameId == item.nameId && owner.version == item.version)
                item.keyId = it.value();
        }
        if (item.keyId < 0) {
            item.keyId = keyOwner.size();
            keyOwner.append(index);
            keys.insert(keyHash, item.keyId);
        }
        wanted.append(item);
    }

    LineChains chains;
    QVector<Chain> byName(nameOwner.size());
    QVector<Chain> byKey(keyOwner.size());
    for (int line = 0; line < letter.size() && !wanted.isEmpty(); ++line) {
        const QStringView text = letter.line(line);
        quint64 hash = HashStart;
        for (int at = 0; at < text.size(); ++at) {
            const QChar c = text.at(at);
            if (c == blank && at <= longestName) {
                for (auto it = names.constFind(hash); it != names.cend() && it.key() == hash; ++it) {
                    if (text.left(at) == QStringView(wanted.at(nameOwner.at(it.value())).name))
                        chains.append(byName[it.value()], line);
                }
            }
            hash = hashStep(hash, c);
        }
        for (auto it = keys.constFind(hash); it != keys.cend() && it.key() == hash; ++it) {
            const Wanted &owner = wanted.at(keyOwner.at(it.value()));
            const int nameSize = owner.name.size();
            if (text.size() == nameSize + 1 + owner.version.size() && text.at(nameSize) == blank
                && text.left(nameSize) == QStringView(owner.name)
                && text.mid(nameSize + 1) == QStringView(owner.version))
                chains.append(byKey[it.value()], line);
        }
    }

    QBitArray taken(letter.size());
    int takenCount = 0;
    for (const Wanted &item : qAsConst(wanted)) {
        int match = chains.firstFree(byKey[item.keyId], taken);
        if (match < 0)
            match = chains.firstFree(byName[item.nameId], taken);
        if (match < 0) {
            comparison.added.append({item.name, QString(), item.version});
            continue;
        }
        taken.setBit(match);
        ++takenCount;
        const QStringView letterVersion = letter.line(match).mid(item.name.size() + 1);
        if (letterVersion != QStringView(item.version))
            comparison.otherVersion.append({item.name, letterVersion.toString(), item.version});
    }
    QVector<int> removed;
    removed.reserve(letter.size() - takenCount);
    for (int line = 0; line < letter.size(); ++line) {
        if (!taken.testBit(line))
            removed.append(line);
    }
    comparison.removed = LetterComparison::Removed(letter, std::move(removed));
}

} // namespace

LetterComparison LetterComparison::Compare(
    const LetterReader::Letter &letter, const ReportFacts &today, const CandidateCodes &candidates)
{
    LetterComparison comparison;
    comparison.form = letter.form;
    comparison.candidates = candidates;
    for (const IdentificationItemInfo &info : IdentificationItemInfo::all())
        comparison.items << compareItem(info, letter.item(info.item), today.item(info.item), candidates);
    if (letter.form != LetterReader::Form::Full)
        return comparison;

    comparison.hostName = line(letter.hostName, today.hostName);
    comparison.osName = line(letter.osName, today.osName);
    comparison.osVersion = line(LetterReader::VersionWithoutBuild(letter.osVersion),
        LetterReader::VersionWithoutBuild(today.osVersion));
    comparison.architecture = line(letter.architecture, today.architecture);
    comparison.applicationVersion = line(letter.applicationVersion, today.applicationVersion);

    comparison.letterProductsError = letter.productsError;
    comparison.todayProductsError = today.productsError;
    matchProducts(letter.products, today.products, comparison);
    return comparison;
}

LetterComparison::ProductChange LetterComparison::Removed::at(int index) const
{
    const InstalledProduct product = m_letter.at(m_lines.at(index));
    return {product.name, product.version, QString()};
}

bool LetterComparison::codesSame() const
{
    return changedCount() == 0;
}

int LetterComparison::changedCount() const
{
    int changed = 0;
    for (const Item &item : items)
        changed += item.status == Status::Changed;
    return changed;
}

QString LetterComparison::formWord(LetterReader::Form form)
{
    switch (form) {
    case LetterReader::Form::Full:
        return QStringLiteral("full");
    case LetterReader::Form::Table:
        return QStringLiteral("table");
    default:
        return QStringLiteral("singleCode");
    }
}

QString LetterComparison::statusWord(Status status)
{
    switch (status) {
    case Status::Same:
        return QStringLiteral("same");
    case Status::Changed:
        return QStringLiteral("changed");
    default:
        return QStringLiteral("notInLetter");
    }
}
