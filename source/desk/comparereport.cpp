#include "desk/comparereport.h"

#include "core/identificationitem.h"
#include "core/letterlayout.h"
#include "desk/jsontext.h"
#include "desk/lettercomparison.h"
#include "desk/matchreport.h"
#include "desk/textpieces.h"

#include "core/piecewriter.h"
#include "desk/jsonlists.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace CompareReport {

namespace {

QString row(const QString &label, const QString &value)
{
    return QStringLiteral("    %1%2").arg(label, -22).arg(value);
}

// "MAC", "disk ID", "hardware key": as the sentence about the letter's code names the item.
QString itemWord(const QString &selector)
{
    const IdentificationItemInfo *info = IdentificationItemInfo::bySelectorText(selector);
    return QLatin1String((info ? *info : IdentificationItemInfo::of(IdentificationItem::HardwareKey)).word);
}

QString codes(const QString &longCode, const QString &shortCode, const QString &single)
{
    if (!single.isEmpty())
        return single;
    const QString none = QLatin1String(LetterLayout::NotShown);
    return QStringLiteral("%1 / %2").arg(
        longCode.isEmpty() ? none : longCode, shortCode.isEmpty() ? none : shortCode);
}

// Where the letter's code comes from today, as one sentence.
QString origin(const LetterComparison::Item &item, const CandidateCode &candidate, const ExplainFacts &facts)
{
    QString from = candidate.origin(facts);
    if (candidate.source == QLatin1String("identityAddress"))
        from = facts.adapters.value(candidate.adapter).name;
    const bool disk
        = candidate.item == QLatin1String(IdentificationItemInfo::of(IdentificationItem::DiskId).jsonKey);
    const QString still = disk ? QStringLiteral("still present") : QStringLiteral("still attached");
    return QStringLiteral("the letter's %1 code comes from %2: %3, %4")
        .arg(itemWord(item.selector), from, still,
            candidate.chosen ? QStringLiteral("chosen today")
                             : QStringLiteral("passed over today because ") + candidate.reason);
}

QJsonObject lineJson(const LetterComparison::Line &line)
{
    return QJsonObject {
        {QStringLiteral("letter"), line.letter},
        {QStringLiteral("today"), line.today},
        {QStringLiteral("same"), line.same()},
    };
}

QJsonObject productJson(const LetterComparison::ProductChange &product)
{
    return QJsonObject {
        {QStringLiteral("name"), product.name},
        {QStringLiteral("letterVersion"), textOrNull(product.letterVersion)},
        {QStringLiteral("todayVersion"), textOrNull(product.todayVersion)},
    };
}

template <typename Products> QJsonArray productsJson(const Products &products)
{
    QJsonArray list;
    for (const LetterComparison::ProductChange &product : products)
        list.append(productJson(product));
    return list;
}

QString lineText(const QString &label, const LetterComparison::Line &line)
{
    return line.same()
        ? QStringLiteral("%1: same (%2)").arg(label, line.letter)
        : QStringLiteral("%1: changed from \"%2\" to \"%3\"").arg(label, line.letter, line.today);
}

// Which of the text's letters the account is of, and why; then the others, a line each.
QStringList lettersText(const LetterComparison &comparison)
{
    QStringList lines;
    const int count = 1 + comparison.otherLetters.size();
    const int refused = comparison.refusedLetters.size();
    const QString why = comparison.codesSame() ? QStringLiteral("its codes all the same today")
                                               : QStringLiteral("the letter with the fewest changed codes");
    lines << QStringLiteral("The text holds %1 letter%2%3: this account is of the one at line %4, %5.")
                 .arg(count)
                 .arg(count == 1 ? QString() : QStringLiteral("s"))
                 .arg(refused == 0 ? QString() : QStringLiteral(" and %1 that cannot be read").arg(refused))
                 .arg(comparison.letterLine)
                 .arg(why);
    for (const LetterComparison::OtherLetter &other : comparison.otherLetters) {
        const QString of
            = other.hostName.isEmpty() ? QString() : QStringLiteral(" of %1").arg(other.hostName);
        const QString codes = other.changed == 0 && other.notACode == 0
            ? QStringLiteral("its codes all the same today")
            : QStringLiteral("%1 of its %2 items changed").arg(other.changed).arg(other.shown);
        lines << QStringLiteral("    also at line %1: %2%3, %4")
                     .arg(other.line)
                     .arg(LetterReader::FormText(other.form), of, codes);
    }
    for (const QString &reason : comparison.refusedLetters)
        lines << QStringLiteral("    cannot be read: ") + reason;
    return lines;
}

} // namespace

namespace {

// Everything but the products' lists, which stand empty when withProducts is false.
QJsonObject comparisonJson(const LetterComparison &comparison, bool withProducts)
{
    const CandidateCodes &candidates = comparison.candidates;
    QJsonArray items;
    for (const LetterComparison::Item &item : comparison.items) {
        QJsonObject object {
            {QStringLiteral("item"), item.item},
            {QStringLiteral("selector"), item.selector},
            {QStringLiteral("status"), LetterComparison::statusWord(item.status)},
            {QStringLiteral("letterLongCode"), textOrNull(item.letterLongCode)},
            {QStringLiteral("letterShortCode"), textOrNull(item.letterShortCode)},
            {QStringLiteral("letterCode"), textOrNull(item.letterCode)},
            {QStringLiteral("todayLongCode"), textOrNull(item.todayLongCode)},
            {QStringLiteral("todayShortCode"), textOrNull(item.todayShortCode)},
        };
        if (!item.letterNote.isEmpty())
            object.insert(QStringLiteral("letterNote"), item.letterNote);
        if (item.status == LetterComparison::Status::NotACode)
            object.insert(QStringLiteral("problem"), item.problem);
        if (item.status == LetterComparison::Status::Changed) {
            QJsonArray givenBy;
            for (int index : item.givenBy)
                givenBy.append(MatchReport::CandidateJson(candidates.candidates[index], candidates.facts));
            object.insert(
                QStringLiteral("letterCodeGivenBy"), item.oldCodeUsable ? QJsonValue(givenBy) : QJsonValue());
        }
        items.append(object);
    }
    QJsonObject object {
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("form"), LetterComparison::formWord(comparison.form)},
        {QStringLiteral("codesSame"), comparison.codesSame()},
        {QStringLiteral("items"), items},
    };
    if (!comparison.otherLetters.isEmpty() || !comparison.refusedLetters.isEmpty()) {
        object.insert(QStringLiteral("letterLine"), comparison.letterLine);
        QJsonArray others;
        for (const LetterComparison::OtherLetter &other : comparison.otherLetters)
            others.append(QJsonObject {
                {QStringLiteral("line"), other.line},
                {QStringLiteral("form"), LetterComparison::formWord(other.form)},
                {QStringLiteral("hostName"),
                    other.form == LetterReader::Form::Full ? QJsonValue(other.hostName) : QJsonValue()},
                {QStringLiteral("codesSame"), other.changed == 0 && other.notACode == 0},
                {QStringLiteral("itemsShown"), other.shown},
                {QStringLiteral("itemsChanged"), other.changed},
            });
        object.insert(QStringLiteral("otherLetters"), others);
        object.insert(
            QStringLiteral("refusedLetters"), QJsonArray::fromStringList(comparison.refusedLetters));
    }
    if (comparison.form != LetterReader::Form::Full)
        return object;
    object.insert(QStringLiteral("hostName"), lineJson(comparison.hostName));
    object.insert(QStringLiteral("operatingSystemName"), lineJson(comparison.osName));
    object.insert(QStringLiteral("operatingSystemVersion"), lineJson(comparison.osVersion));
    object.insert(QStringLiteral("operatingSystemArchitecture"), lineJson(comparison.architecture));
    object.insert(QStringLiteral("applicationVersion"), lineJson(comparison.applicationVersion));
    object.insert(QStringLiteral("products"),
        QJsonObject {
            {QStringLiteral("added"), withProducts ? productsJson(comparison.added) : QJsonArray()},
            {QStringLiteral("removed"), withProducts ? productsJson(comparison.removed) : QJsonArray()},
            {QStringLiteral("otherVersion"),
                withProducts ? productsJson(comparison.otherVersion) : QJsonArray()},
            {QStringLiteral("letterError"), comparison.letterProductsError},
            {QStringLiteral("todayError"), comparison.todayProductsError},
        });
    return object;
}

} // namespace

QJsonObject Json(const LetterComparison &comparison)
{
    return comparisonJson(comparison, true);
}

bool WriteJson(const LetterComparison &comparison, QIODevice &device)
{
    const QByteArray document
        = QJsonDocument(comparisonJson(comparison, false)).toJson(QJsonDocument::Indented);
    PieceWriter out(device);
    if (comparison.form != LetterReader::Form::Full) {
        out.add(document);
        return out.finish();
    }
    return JsonLists::WriteWithProductLists(document, out,
        {{"added", [&] { JsonLists::WriteItems(comparison.added, out, productJson); }},
            {"otherVersion", [&] { JsonLists::WriteItems(comparison.otherVersion, out, productJson); }},
            {"removed", [&] { JsonLists::WriteItems(comparison.removed, out, productJson); }}});
}

QString Text(const LetterComparison &comparison)
{
    QString text;
    WriteText(comparison, [&text](const QString &piece) {
        text += piece;
        return true;
    });
    return text;
}

bool WriteText(const LetterComparison &comparison, const std::function<bool(const QString &)> &print)
{
    const CandidateCodes &candidates = comparison.candidates;
    TextPieces lines(print);
    lines << QStringLiteral("The letter: ") + LetterReader::FormText(comparison.form);
    if (!comparison.otherLetters.isEmpty() || !comparison.refusedLetters.isEmpty()) {
        for (const QString &line : lettersText(comparison))
            lines << line;
    }
    int shown = 0;
    for (const LetterComparison::Item &item : comparison.items) {
        const QString label = CandidateCodes::itemLabel(item.selector);
        if (item.status == LetterComparison::Status::NotInLetter)
            continue;
        ++shown;
        lines << QString();
        const QString note
            = item.letterNote.isEmpty() ? QString() : row(QStringLiteral("note:"), item.letterNote);
        if (item.status == LetterComparison::Status::Same) {
            lines << QStringLiteral("%1: same").arg(label);
            lines << row(
                QStringLiteral("code:"), codes(item.letterLongCode, item.letterShortCode, item.letterCode));
            if (!note.isEmpty())
                lines << note;
            continue;
        }
        lines << (item.status == LetterComparison::Status::NotACode ? QStringLiteral("%1: not compared")
                                                                    : QStringLiteral("%1: changed"))
                     .arg(label);
        lines << row(QStringLiteral("the letter's code:"),
            codes(item.letterLongCode, item.letterShortCode, item.letterCode));
        if (!note.isEmpty())
            lines << note;
        lines << row(
            QStringLiteral("today's code:"), codes(item.todayLongCode, item.todayShortCode, QString()));
        if (item.status == LetterComparison::Status::NotACode) {
            lines << QStringLiteral("    ") + item.problem;
            continue;
        }
        if (!item.oldCodeUsable) {
            lines << QStringLiteral("    the letter holds no locking code for this item");
            continue;
        }
        if (item.givenBy.isEmpty()) {
            lines << QStringLiteral("    no item of this machine gives the letter's %1 code")
                         .arg(itemWord(item.selector));
            continue;
        }
        for (int index : item.givenBy)
            lines << QStringLiteral("    ") + origin(item, candidates.candidates[index], candidates.facts);
    }

    if (comparison.form == LetterReader::Form::Full) {
        lines << QString();
        lines << lineText(QStringLiteral("Host name"), comparison.hostName);
        lines << lineText(QStringLiteral("Operating system name"), comparison.osName);
        lines << lineText(QStringLiteral("Operating system version"), comparison.osVersion);
        lines << lineText(QStringLiteral("Operating system architecture"), comparison.architecture);
        lines << lineText(QStringLiteral("Application version"), comparison.applicationVersion);
        lines << QString();
        if (comparison.letterProductsError)
            lines << QStringLiteral("Products: the letter says its products file could not be read");
        if (comparison.todayProductsError)
            lines << QStringLiteral("Products: this machine's products file cannot be read");
        const bool changes = !comparison.added.isEmpty() || !comparison.removed.isEmpty()
            || !comparison.otherVersion.isEmpty();
        if (changes)
            lines << QStringLiteral("Products:");
        else if (!comparison.letterProductsError && !comparison.todayProductsError)
            lines << QStringLiteral("Products: no change");
        for (const LetterComparison::ProductChange &product : comparison.added)
            lines << QStringLiteral("    added:          %1 %2").arg(product.name, product.todayVersion);
        for (const LetterComparison::ProductChange &product : comparison.removed)
            lines << QStringLiteral("    removed:        %1 %2").arg(product.name, product.letterVersion);
        for (const LetterComparison::ProductChange &product : comparison.otherVersion)
            lines << QStringLiteral("    other version:  %1 %2, was %3")
                         .arg(product.name, product.todayVersion, product.letterVersion);
    }
    lines << QString();
    const int changed = comparison.changedCount();
    const int notACode = comparison.notACodeCount();
    lines << (changed > 0 ? QStringLiteral("%1 of the letter's %2 items changed.").arg(changed).arg(shown)
            : notACode > 0
            ? QStringLiteral("No code of the letter changed, but %1 of its %2 items could not be "
                             "compared.")
                  .arg(notACode)
                  .arg(shown)
            : QStringLiteral("Every code of the letter is the same today."));
    return lines.finish();
}

} // namespace CompareReport
