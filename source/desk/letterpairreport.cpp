#include "desk/letterpairreport.h"

#include "core/letterlayout.h"
#include "desk/candidatecodes.h"
#include "desk/jsontext.h"
#include "desk/lettercomparison.h"
#include "desk/letterpair.h"
#include "desk/textpieces.h"

#include "core/piecewriter.h"
#include "desk/jsonlists.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace LetterPairReport {

namespace {

using Item = LetterReader::Item;

QString row(const QString &label, const QString &value)
{
    return QStringLiteral("    %1%2").arg(label, -26).arg(value);
}

QString codes(const Item &item)
{
    if (!item.singleCode.isEmpty())
        return item.singleCode;
    const QString none = QLatin1String(LetterLayout::NotShown);
    return QStringLiteral("%1 / %2").arg(
        item.longShown ? item.longCode : none, item.shortShown ? item.shortCode : none);
}

QString where(const LetterSource &source)
{
    return source.isMail() && !source.part.isEmpty()
        ? QStringLiteral("%1, %2").arg(source.place(), source.part)
        : source.place();
}

QJsonObject letterJson(const LetterSource &source, LetterReader::Form form)
{
    return QJsonObject {
        {QStringLiteral("source"), source.json()},
        {QStringLiteral("form"), LetterComparison::formWord(form)},
    };
}

QJsonObject lineJson(const LetterPair::Line &line)
{
    return QJsonObject {
        {QStringLiteral("old"), line.older},
        {QStringLiteral("new"), line.newer},
        {QStringLiteral("same"), line.same()},
    };
}

QJsonObject productJson(const LetterPair::ProductChange &product)
{
    return QJsonObject {
        {QStringLiteral("name"), product.name},
        {QStringLiteral("oldVersion"), textOrNull(product.oldVersion)},
        {QStringLiteral("newVersion"), textOrNull(product.newVersion)},
    };
}

QJsonArray productsJson(const LetterPair::Changes &products)
{
    QJsonArray list;
    for (const LetterPair::ProductChange &product : products)
        list.append(productJson(product));
    return list;
}

QString lineText(const QString &label, const LetterPair::Line &line)
{
    return line.same()
        ? QStringLiteral("%1: same (%2)").arg(label, line.older)
        : QStringLiteral("%1: changed from \"%2\" to \"%3\"").arg(label, line.older, line.newer);
}

QJsonObject pairJson(
    const LetterPair &pair, const LetterSource &older, const LetterSource &newer, bool withProducts)
{
    QJsonArray items;
    for (const LetterPair::Item &item : pair.items) {
        const Item &a = item.older;
        const Item &b = item.newer;
        QJsonObject object {
            {QStringLiteral("item"), item.item},
            {QStringLiteral("selector"), item.selector},
            {QStringLiteral("status"), LetterPair::statusWord(item.status)},
            {QStringLiteral("oldLongCode"), textOrNull(a.longShown ? a.longCode : QString())},
            {QStringLiteral("oldShortCode"), textOrNull(a.shortShown ? a.shortCode : QString())},
            {QStringLiteral("oldCode"), textOrNull(a.singleCode)},
            {QStringLiteral("newLongCode"), textOrNull(b.longShown ? b.longCode : QString())},
            {QStringLiteral("newShortCode"), textOrNull(b.shortShown ? b.shortCode : QString())},
            {QStringLiteral("newCode"), textOrNull(b.singleCode)},
        };
        if (!a.note.isEmpty())
            object.insert(QStringLiteral("oldNote"), a.note);
        if (!b.note.isEmpty())
            object.insert(QStringLiteral("newNote"), b.note);
        if (item.status == LetterPair::Status::NotACode)
            object.insert(QStringLiteral("problem"), item.problem);
        items.append(object);
    }
    QJsonObject object {
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("old"), letterJson(older, pair.oldForm)},
        {QStringLiteral("new"), letterJson(newer, pair.newForm)},
        {QStringLiteral("codesSame"), pair.codesSame()},
        {QStringLiteral("items"), items},
    };
    if (!pair.bothFull)
        return object;
    object.insert(QStringLiteral("hostName"), lineJson(pair.hostName));
    object.insert(QStringLiteral("operatingSystemName"), lineJson(pair.osName));
    object.insert(QStringLiteral("operatingSystemVersion"), lineJson(pair.osVersion));
    object.insert(QStringLiteral("operatingSystemArchitecture"), lineJson(pair.architecture));
    object.insert(QStringLiteral("applicationVersion"), lineJson(pair.applicationVersion));
    object.insert(QStringLiteral("products"),
        QJsonObject {
            {QStringLiteral("added"), withProducts ? productsJson(pair.added) : QJsonArray()},
            {QStringLiteral("removed"), withProducts ? productsJson(pair.removed) : QJsonArray()},
            {QStringLiteral("otherVersion"), withProducts ? productsJson(pair.otherVersion) : QJsonArray()},
            {QStringLiteral("oldError"), pair.oldProductsError},
            {QStringLiteral("newError"), pair.newProductsError},
        });
    return object;
}

} // namespace

QJsonObject Json(const LetterPair &pair, const LetterSource &older, const LetterSource &newer)
{
    return pairJson(pair, older, newer, true);
}

bool WriteJson(
    const LetterPair &pair, const LetterSource &older, const LetterSource &newer, QIODevice &device)
{
    const QByteArray document
        = QJsonDocument(pairJson(pair, older, newer, false)).toJson(QJsonDocument::Indented);
    PieceWriter out(device);
    if (!pair.bothFull) {
        out.add(document);
        return out.finish();
    }
    return JsonLists::WriteWithProductLists(document, out,
        {{"added", [&] { JsonLists::WriteItems(pair.added, out, productJson); }},
            {"otherVersion", [&] { JsonLists::WriteItems(pair.otherVersion, out, productJson); }},
            {"removed", [&] { JsonLists::WriteItems(pair.removed, out, productJson); }}});
}

QString Text(const LetterPair &pair, const LetterSource &older, const LetterSource &newer)
{
    QString text;
    WriteText(pair, older, newer, [&text](const QString &piece) {
        text += piece;
        return true;
    });
    return text;
}

bool WriteText(const LetterPair &pair, const LetterSource &older, const LetterSource &newer,
    const std::function<bool(const QString &)> &print)
{
    TextPieces lines(print);
    lines
        << QStringLiteral("The old letter: %1 (%2)").arg(LetterReader::FormText(pair.oldForm), where(older));
    lines
        << QStringLiteral("The new letter: %1 (%2)").arg(LetterReader::FormText(pair.newForm), where(newer));
    const auto note = [&lines](const QString &label, const Item &item) {
        if (!item.note.isEmpty())
            lines << row(label, item.note);
    };
    for (const LetterPair::Item &item : pair.items) {
        const QString label = CandidateCodes::itemLabel(item.selector);
        switch (item.status) {
        case LetterPair::Status::NotInLetters:
            continue;
        case LetterPair::Status::Same:
            lines << QString() << QStringLiteral("%1: same").arg(label);
            lines << row(QStringLiteral("code:"), codes(item.older));
            note(QStringLiteral("the old letter's note:"), item.older);
            note(QStringLiteral("the new letter's note:"), item.newer);
            continue;
        case LetterPair::Status::Changed:
        case LetterPair::Status::NotACode:
            lines << QString()
                  << (item.status == LetterPair::Status::Changed ? QStringLiteral("%1: changed")
                                                                 : QStringLiteral("%1: not compared"))
                         .arg(label);
            lines << row(QStringLiteral("the old letter's code:"), codes(item.older));
            note(QStringLiteral("the old letter's note:"), item.older);
            lines << row(QStringLiteral("the new letter's code:"), codes(item.newer));
            note(QStringLiteral("the new letter's note:"), item.newer);
            if (item.status == LetterPair::Status::NotACode)
                lines << QStringLiteral("    ") + item.problem;
            continue;
        case LetterPair::Status::NotInOld:
            lines << QString() << QStringLiteral("%1: only in the new letter").arg(label);
            lines << row(QStringLiteral("the new letter's code:"), codes(item.newer));
            note(QStringLiteral("the new letter's note:"), item.newer);
            continue;
        case LetterPair::Status::NotInNew:
            lines << QString() << QStringLiteral("%1: only in the old letter").arg(label);
            lines << row(QStringLiteral("the old letter's code:"), codes(item.older));
            note(QStringLiteral("the old letter's note:"), item.older);
            continue;
        }
    }
    if (pair.bothFull) {
        lines << QString();
        lines << lineText(QStringLiteral("Host name"), pair.hostName);
        lines << lineText(QStringLiteral("Operating system name"), pair.osName);
        lines << lineText(QStringLiteral("Operating system version"), pair.osVersion);
        lines << lineText(QStringLiteral("Operating system architecture"), pair.architecture);
        lines << lineText(QStringLiteral("Application version"), pair.applicationVersion);
        lines << QString();
        if (pair.oldProductsError)
            lines << QStringLiteral("Products: the old letter says its products file could not be read");
        if (pair.newProductsError)
            lines << QStringLiteral("Products: the new letter says its products file could not be read");
        const bool changes = !pair.added.isEmpty() || !pair.removed.isEmpty() || !pair.otherVersion.isEmpty();
        if (changes)
            lines << QStringLiteral("Products:");
        else if (!pair.oldProductsError && !pair.newProductsError)
            lines << QStringLiteral("Products: no change");
        for (const LetterPair::ProductChange &product : pair.added)
            lines << QStringLiteral("    added:          %1 %2").arg(product.name, product.newVersion);
        for (const LetterPair::ProductChange &product : pair.removed)
            lines << QStringLiteral("    removed:        %1 %2").arg(product.name, product.oldVersion);
        for (const LetterPair::ProductChange &product : pair.otherVersion)
            lines << QStringLiteral("    other version:  %1 %2, was %3")
                         .arg(product.name, product.newVersion, product.oldVersion);
    }
    lines << QString();
    const int changed = pair.changedCount();
    const int notACode = pair.notACodeCount();
    const int compared = pair.comparedCount();
    lines << (compared == 0 ? QStringLiteral("The letters show no item in common.")
            : changed > 0
            ? QStringLiteral("%1 of the %2 items both letters show changed.").arg(changed).arg(compared)
            : notACode > 0
            ? QStringLiteral("No code changed, but %1 of the %2 items both letters show could not be "
                             "compared.")
                  .arg(notACode)
                  .arg(compared)
            : QStringLiteral("Every code the two letters show is the same."));
    return lines.finish();
}

} // namespace LetterPairReport
