#include "desk/letterpair.h"

#include "core/identificationitem.h"
#include "desk/typedcode.h"

#include <QHash>

namespace {

using Item = LetterReader::Item;

// The code texts an item shows: long and short, or its single code.
QStringList shownCodes(const Item &item)
{
    if (!item.singleCode.isEmpty())
        return {item.singleCode};
    QStringList codes;
    if (item.longShown)
        codes << item.longCode;
    if (item.shortShown)
        codes << item.shortCode;
    return codes;
}

bool sameItem(const Item &older, const Item &newer)
{
    // Columns against columns; a single code against whichever code of the other it equals.
    if (older.singleCode.isEmpty() && newer.singleCode.isEmpty()) {
        bool same = true;
        bool compared = false;
        if (older.longShown && newer.longShown) {
            same = same && LetterPair::SameCode(older.longCode, newer.longCode);
            compared = true;
        }
        if (older.shortShown && newer.shortShown) {
            same = same && LetterPair::SameCode(older.shortCode, newer.shortCode);
            compared = true;
        }
        return compared ? same : older.longShown == newer.longShown && older.shortShown == newer.shortShown;
    }
    const QStringList a = shownCodes(older);
    const QStringList b = shownCodes(newer);
    for (const QString &x : a)
        for (const QString &y : b)
            if (LetterPair::SameCode(x, y))
                return true;
    return false;
}

LetterPair::Line line(const QString &older, const QString &newer)
{
    return {LetterReader::Simplified(older), LetterReader::Simplified(newer)};
}

} // namespace

bool LetterPair::SameCode(const QString &a, const QString &b)
{
    TypedCode x;
    TypedCode y;
    if (TypedCode::Parse(a, x) && TypedCode::Parse(b, y))
        return x.kind == y.kind && x.code == y.code;
    return LetterReader::Simplified(a) == LetterReader::Simplified(b);
}

LetterPair LetterPair::Compare(const LetterReader::Letter &older, const LetterReader::Letter &newer)
{
    LetterPair pair;
    pair.oldForm = older.form;
    pair.newForm = newer.form;
    for (const IdentificationItemInfo &info : IdentificationItemInfo::all()) {
        const LetterReader::Item &a = older.item(info.item);
        const LetterReader::Item &b = newer.item(info.item);
        LetterPair::Item item;
        item.item = QLatin1String(info.jsonKey);
        item.selector = a.listed ? a.selector : b.listed ? b.selector : QLatin1String(info.selectorText);
        item.older = a;
        item.newer = b;
        if (!a.listed && !b.listed)
            item.status = Status::NotInLetters;
        else if (!a.listed)
            item.status = Status::NotInOld;
        else if (!b.listed)
            item.status = Status::NotInNew;
        else
            item.status = sameItem(a, b) ? Status::Same : Status::Changed;
        pair.items << item;
    }
    pair.bothFull = older.form == LetterReader::Form::Full && newer.form == LetterReader::Form::Full;
    if (!pair.bothFull)
        return pair;

    pair.hostName = line(older.hostName, newer.hostName);
    pair.osName = line(older.osName, newer.osName);
    pair.osVersion = line(LetterReader::VersionWithoutBuild(older.osVersion),
        LetterReader::VersionWithoutBuild(newer.osVersion));
    pair.architecture = line(older.architecture, newer.architecture);
    pair.applicationVersion = line(older.applicationVersion, newer.applicationVersion);
    pair.oldProductsError = older.productsError;
    pair.newProductsError = newer.productsError;

    // Neither letter knows where a product's name ends, but both split their lines by the same rule:
    // equal lines pair first, then lines whose names agree, each through a hash, once.
    const int oldCount = older.products.size();
    const int newCount = newer.products.size();
    QVector<bool> oldTaken(oldCount, false);
    QVector<bool> newTaken(newCount, false);
    QHash<QString, QVector<int>> newByLine;
    for (int i = newCount - 1; i >= 0; --i)
        newByLine[newer.products.line(i).toString()].append(i);
    for (int i = 0; i < oldCount; ++i) {
        auto found = newByLine.find(older.products.line(i).toString());
        if (found == newByLine.end() || found->isEmpty())
            continue;
        newTaken[found->takeLast()] = true;
        oldTaken[i] = true;
    }
    QHash<QString, QVector<int>> newByName;
    for (int i = newCount - 1; i >= 0; --i)
        if (!newTaken[i])
            newByName[LetterReader::Simplified(newer.products.at(i).name)].append(i);
    for (int i = 0; i < oldCount; ++i) {
        if (oldTaken[i])
            continue;
        const InstalledProduct product = older.products.at(i);
        auto found = newByName.find(LetterReader::Simplified(product.name));
        if (found == newByName.end() || found->isEmpty()) {
            pair.removed.append({product.name, product.version, QString()});
            continue;
        }
        const int match = found->takeLast();
        newTaken[match] = true;
        pair.otherVersion.append({product.name, product.version, newer.products.at(match).version});
    }
    for (int i = 0; i < newCount; ++i)
        if (!newTaken[i])
            pair.added.append({newer.products.at(i).name, QString(), newer.products.at(i).version});
    return pair;
}

bool LetterPair::codesSame() const
{
    return changedCount() == 0;
}

int LetterPair::changedCount() const
{
    int changed = 0;
    for (const Item &item : items)
        changed += item.status == Status::Changed;
    return changed;
}

int LetterPair::comparedCount() const
{
    int compared = 0;
    for (const Item &item : items)
        compared += item.status == Status::Changed || item.status == Status::Same;
    return compared;
}

QString LetterPair::statusWord(Status status)
{
    switch (status) {
    case Status::Same:
        return QStringLiteral("same");
    case Status::Changed:
        return QStringLiteral("changed");
    case Status::NotInOld:
        return QStringLiteral("notInOldLetter");
    case Status::NotInNew:
        return QStringLiteral("notInNewLetter");
    default:
        return QStringLiteral("notInLetters");
    }
}
