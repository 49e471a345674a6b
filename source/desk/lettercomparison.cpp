#include "desk/lettercomparison.h"

#include "core/identificationitem.h"
#include "core/letterlayout.h"

#include <tuple>

#include <QBitArray>
#include <QMultiHash>

namespace {

QString simple(const QString &text)
{
    return LetterReader::Simplified(text);
}

bool isStandIn(const QString &text)
{
    return text == QLatin1String(LetterLayout::NoHardwareKey) || text == QLatin1String(LetterLayout::NotShown)
        || text.startsWith(QLatin1String(LetterLayout::ErrorCodePrefix));
}

enum class CodeMatch
{
    Same,
    Different,
    NotACode
};

// The letter's text in a code's place against today's code, both read as a person passes a code on
// (case, blanks, dashes, O for 0, I and L for 1); kind: its column's, or either for a single code.
// The texts that stand in for a code compare as they are. problem says why the letter's is no code.
CodeMatch compareCode(
    const QString &letter, const QString &today, const TypedCode::Kind *kind, QString &problem)
{
    if (letter == today)
        return CodeMatch::Same;
    if (letter.isEmpty() || isStandIn(letter))
        return CodeMatch::Different;
    TypedCode code;
    QString reason;
    const bool read = kind ? TypedCode::Read(letter, *kind, code, reason) : TypedCode::Parse(letter, code);
    if (!read) {
        problem = kind
            ? QStringLiteral("the letter's %1 code \"%2\" is no locking code: %3")
                  .arg(TypedCode::kindWord(*kind), letter, reason)
            : QStringLiteral("the letter's code \"%1\" is no locking code: a long code is 16 letters "
                             "and digits, a short code 1 to 8 hexadecimal digits")
                  .arg(letter);
        return CodeMatch::NotACode;
    }
    TypedCode todayCode;
    if (!TypedCode::Parse(today, todayCode))
        return CodeMatch::Different;
    return todayCode.kind == code.kind && todayCode.code == code.code ? CodeMatch::Same
                                                                      : CodeMatch::Different;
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
    result.letterNote = letter.note;

    QVector<CodeMatch> matches;
    const TypedCode::Kind longKind = TypedCode::Kind::Long;
    const TypedCode::Kind shortKind = TypedCode::Kind::Short;
    if (letter.longShown)
        matches << compareCode(letter.longCode, result.todayLongCode, &longKind, result.problem);
    if (letter.shortShown)
        matches << compareCode(letter.shortCode, result.todayShortCode, &shortKind, result.problem);
    if (!letter.longShown && !letter.shortShown) {
        // Of a kind the letter does not say: the same as either of today's codes.
        QString problem;
        const CodeMatch asLong = compareCode(letter.singleCode, result.todayLongCode, nullptr, problem);
        const CodeMatch asShort = compareCode(letter.singleCode, result.todayShortCode, nullptr, problem);
        matches << (asLong == CodeMatch::Same || asShort == CodeMatch::Same ? CodeMatch::Same : asLong);
        result.problem = matches.last() == CodeMatch::NotACode ? problem : QString();
    }
    result.status = matches.contains(CodeMatch::Different) ? LetterComparison::Status::Changed
        : matches.contains(CodeMatch::NotACode)            ? LetterComparison::Status::NotACode
                                                           : LetterComparison::Status::Same;
    if (result.status != LetterComparison::Status::NotACode)
        result.problem.clear();
    if (result.status != LetterComparison::Status::Changed)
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
    comparison.letterLine = letter.line;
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

LetterComparison LetterComparison::CompareBest(
    const LetterReader::Reading &reading, const ReportFacts &today, const CandidateCodes &candidates)
{
    QVector<LetterComparison> all;
    int best = -1;
    auto rank = [](const LetterComparison &c) {
        return std::make_tuple(
            c.changedCount(), c.notACodeCount(), -(c.shownCount() - c.changedCount() - c.notACodeCount()));
    };
    for (const LetterReader::Letter &letter : reading.letters) {
        all << Compare(letter, today, candidates);
        if (best < 0 || rank(all.last()) < rank(all[best]))
            best = all.size() - 1;
    }
    if (best < 0)
        return LetterComparison();
    LetterComparison chosen = all[best];
    for (int i = 0; i < all.size(); ++i) {
        if (i == best)
            continue;
        const LetterComparison &other = all[i];
        chosen.otherLetters.append({other.letterLine, other.form,
            other.form == LetterReader::Form::Full ? other.hostName.letter : QString(), other.shownCount(),
            other.changedCount(), other.notACodeCount()});
    }
    chosen.refusedLetters = reading.refused;
    return chosen;
}

LetterComparison::ProductChange LetterComparison::Removed::at(int index) const
{
    const InstalledProduct product = m_letter.at(m_lines.at(index));
    return {product.name, product.version, QString()};
}

bool LetterComparison::codesSame() const
{
    return changedCount() == 0 && notACodeCount() == 0;
}

int LetterComparison::changedCount() const
{
    int changed = 0;
    for (const Item &item : items)
        changed += item.status == Status::Changed;
    return changed;
}

int LetterComparison::notACodeCount() const
{
    int count = 0;
    for (const Item &item : items)
        count += item.status == Status::NotACode;
    return count;
}

int LetterComparison::shownCount() const
{
    int count = 0;
    for (const Item &item : items)
        count += item.status != Status::NotInLetter;
    return count;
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
    case Status::NotACode:
        return QStringLiteral("notACode");
    default:
        return QStringLiteral("notInLetter");
    }
}
