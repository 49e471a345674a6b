#include "desk/letterpair.h"

#include "core/identificationitem.h"
#include "desk/lettercomparison.h"
#include "desk/productlinegroups.h"
#include "desk/typedcode.h"

#include <QBitArray>

namespace {

using Item = LetterReader::Item;
using Kind = TypedCode::Kind;

enum class CodeMatch
{
    Same,
    Different,
    NotACode
};

// One text in a code's place, read as --compare reads a letter's: a code of its column's kind
// (TypedCode::Read), of either kind for a single code, or a text that stands for no code, compared
// as written.
struct ShownCode
{
    QString text;
    const Kind *kind = nullptr; // null for a single code
};

const Kind LongKind = Kind::Long;
const Kind ShortKind = Kind::Short;

// 1 for a code, 0 for a text that stands for none, -1 for a text that is no code (problem says why).
int readCode(const ShownCode &shown, const char *letter, TypedCode &code, QString &problem)
{
    if (shown.text.isEmpty() || LetterComparison::IsStandIn(shown.text))
        return 0;
    QString reason;
    if (shown.kind ? TypedCode::Read(shown.text, *shown.kind, code, reason)
                   : TypedCode::Parse(shown.text, code))
        return 1;
    problem = shown.kind
        ? QStringLiteral("the %1 letter's %2 code \"%3\" is no locking code: %4")
              .arg(QLatin1String(letter), TypedCode::kindWord(*shown.kind), shown.text, reason)
        : QStringLiteral("the %1 letter's code \"%2\" is no locking code: a long code is 16 letters and "
                         "digits, a short code 1 to 8 hexadecimal digits")
              .arg(QLatin1String(letter), shown.text);
    return -1;
}

CodeMatch compareCodes(const ShownCode &older, const ShownCode &newer, QString &problem)
{
    if (older.text == newer.text)
        return CodeMatch::Same;
    TypedCode a;
    TypedCode b;
    QString oldProblem;
    QString newProblem;
    const int readOld = readCode(older, "old", a, oldProblem);
    const int readNew = readCode(newer, "new", b, newProblem);
    if (readOld < 0 || readNew < 0) {
        problem = readOld < 0 ? oldProblem : newProblem;
        return CodeMatch::NotACode;
    }
    if (readOld == 0 || readNew == 0)
        return CodeMatch::Different;
    return a.kind == b.kind && a.code == b.code ? CodeMatch::Same : CodeMatch::Different;
}

// The code texts an item shows: long and short, or its single code.
QVector<ShownCode> shownCodes(const Item &item)
{
    if (!item.singleCode.isEmpty())
        return {{item.singleCode, nullptr}};
    QVector<ShownCode> codes;
    if (item.longShown)
        codes.append({item.longCode, &LongKind});
    if (item.shortShown)
        codes.append({item.shortCode, &ShortKind});
    return codes;
}

// Columns against columns; a single code against whichever code of the other it is. Changed where a
// code differs, else NotACode where a text is no code (problem says which), else Same.
LetterPair::Status compareItem(const Item &older, const Item &newer, QString &problem)
{
    QVector<CodeMatch> matches;
    QString said;
    if (older.singleCode.isEmpty() && newer.singleCode.isEmpty()) {
        if (older.longShown && newer.longShown)
            matches << compareCodes({older.longCode, &LongKind}, {newer.longCode, &LongKind}, said);
        if (older.shortShown && newer.shortShown)
            matches << compareCodes({older.shortCode, &ShortKind}, {newer.shortCode, &ShortKind}, said);
        if (matches.isEmpty())
            return older.longShown == newer.longShown && older.shortShown == newer.shortShown
                ? LetterPair::Status::Same
                : LetterPair::Status::Changed;
        if (matches.contains(CodeMatch::Different))
            return LetterPair::Status::Changed;
    } else {
        for (const ShownCode &a : shownCodes(older)) {
            for (const ShownCode &b : shownCodes(newer)) {
                QString problemHere;
                matches << compareCodes(a, b, problemHere);
                if (said.isEmpty())
                    said = problemHere;
            }
        }
        if (matches.contains(CodeMatch::Same))
            return LetterPair::Status::Same;
        if (!matches.contains(CodeMatch::NotACode))
            return LetterPair::Status::Changed;
    }
    if (matches.contains(CodeMatch::NotACode)) {
        problem = said;
        return LetterPair::Status::NotACode;
    }
    return LetterPair::Status::Same;
}

LetterPair::Line line(const QString &older, const QString &newer)
{
    return {LetterReader::Simplified(older), LetterReader::Simplified(newer)};
}

// Neither letter knows where a product's name ends, but both split their lines by the same rule:
// equal lines pair first, each old line with the first new one not taken yet, then lines whose
// names agree, each through a table of the new letter's lines, once. So the pairing takes time in
// proportion to the lines, and memory of a few integers a line.
void pairProducts(const LetterProducts &older, const LetterProducts &newer, LetterPair &pair)
{
    using Changes = LetterPair::Changes;
    pair.added = Changes(Changes::Kind::Added, older, newer);
    pair.removed = Changes(Changes::Kind::Removed, older, newer);
    pair.otherVersion = Changes(Changes::Kind::OtherVersion, older, newer);
    QBitArray oldTaken(older.size());
    QBitArray newTaken(newer.size());
    {
        ProductLineGroups byLine(newer, ProductLineGroups::Key::Line, newTaken);
        for (int i = 0; i < older.size(); ++i) {
            const int match = byLine.take(older.line(i));
            if (match < 0)
                continue;
            oldTaken.setBit(i);
            newTaken.setBit(match);
        }
    }
    ProductLineGroups byName(newer, ProductLineGroups::Key::Name, newTaken);
    for (int i = 0; i < older.size(); ++i) {
        if (oldTaken.testBit(i))
            continue;
        const int match = byName.take(older.name(i));
        if (match < 0) {
            pair.removed.append(i, -1);
            continue;
        }
        newTaken.setBit(match);
        pair.otherVersion.append(i, match);
    }
    for (int i = 0; i < newer.size(); ++i) {
        if (!newTaken.testBit(i))
            pair.added.append(-1, i);
    }
}

} // namespace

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
            item.status = compareItem(a, b, item.problem);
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

    pairProducts(older.products, newer.products, pair);
    return pair;
}

void LetterPair::Changes::append(int oldLine, int newLine)
{
    if (m_kind != Kind::Added)
        m_oldLines.append(oldLine);
    if (m_kind != Kind::Removed)
        m_newLines.append(newLine);
}

LetterPair::ProductChange LetterPair::Changes::at(int index) const
{
    if (m_kind == Kind::Added) {
        const InstalledProduct product = m_newer.at(m_newLines.at(index));
        return {product.name, QString(), product.version};
    }
    const InstalledProduct product = m_older.at(m_oldLines.at(index));
    if (m_kind == Kind::Removed)
        return {product.name, product.version, QString()};
    return {product.name, product.version, m_newer.at(m_newLines.at(index)).version};
}

bool LetterPair::codesSame() const
{
    return changedCount() == 0 && notACodeCount() == 0;
}

int LetterPair::notACodeCount() const
{
    int count = 0;
    for (const Item &item : items)
        count += item.status == Status::NotACode;
    return count;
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
        compared += item.status == Status::Changed || item.status == Status::Same
            || item.status == Status::NotACode;
    return compared;
}

QString LetterPair::statusWord(Status status)
{
    switch (status) {
    case Status::Same:
        return QStringLiteral("same");
    case Status::Changed:
        return QStringLiteral("changed");
    case Status::NotACode:
        return QStringLiteral("notACode");
    case Status::NotInOld:
        return QStringLiteral("notInOldLetter");
    case Status::NotInNew:
        return QStringLiteral("notInNewLetter");
    default:
        return QStringLiteral("notInLetters");
    }
}
