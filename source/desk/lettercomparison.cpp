#include "desk/lettercomparison.h"

#include "core/identificationitem.h"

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
