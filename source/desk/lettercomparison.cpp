#include "desk/lettercomparison.h"

#include "core/identificationitem.h"
#include "core/letterlayout.h"

#include <tuple>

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

    // Today's products have known names: a letter line is theirs when it begins with the name and a
    // blank. What is left of the letter's lines was removed.
    comparison.letterProductsError = letter.productsError;
    comparison.todayProductsError = today.productsError;
    QVector<bool> taken(letter.productLines.size(), false);
    for (const InstalledProduct &product : today.products) {
        const QString name = simple(product.name);
        const QString version = simple(product.version);
        int match = -1;
        for (int i = 0; i < letter.productLines.size() && match < 0; ++i)
            if (!taken[i] && simple(letter.productLines[i]) == name + QLatin1Char(' ') + version)
                match = i;
        for (int i = 0; i < letter.productLines.size() && match < 0; ++i)
            if (!taken[i] && simple(letter.productLines[i]).startsWith(name + QLatin1Char(' ')))
                match = i;
        if (match < 0) {
            comparison.added.append({name, QString(), version});
            continue;
        }
        taken[match] = true;
        const QString letterVersion = simple(letter.productLines[match]).mid(name.size() + 1);
        if (letterVersion != version)
            comparison.otherVersion.append({name, letterVersion, version});
    }
    for (int i = 0; i < letter.productLines.size(); ++i) {
        if (taken[i])
            continue;
        const InstalledProduct product = LetterReader::SplitProductLine(letter.productLines[i]);
        comparison.removed.append({product.name, product.version, QString()});
    }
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
