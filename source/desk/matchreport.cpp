#include "desk/matchreport.h"

#include "core/identificationitem.h"
#include "core/lettertext.h"
#include "desk/candidatecodes.h"
#include "desk/explainreport.h"
#include "desk/jsontext.h"

#include <QJsonArray>
#include <QStringList>

namespace MatchReport {

namespace {

QString row(const char *label, const QString &value)
{
    return QStringLiteral("    %1%2").arg(QLatin1String(label), -18).arg(value);
}

// The code as given, for JSON: the writer escapes the C0 controls, not the C1 controls or the
// bidirectional ones, which the letter's rule blanks; a terminal would act on those.
QString givenForJson(const QString &given)
{
    QString text = given;
    for (QChar &c : text)
        if (c.unicode() > 0x7F && LetterText::BecomesBlank(c.unicode()))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

QJsonObject CandidateJson(const CandidateCode &candidate, const ExplainFacts &facts)
{
    QJsonObject object {
        {QStringLiteral("item"), candidate.item},
        {QStringLiteral("selector"), candidate.selector},
        {QStringLiteral("source"), candidate.source},
        {QStringLiteral("identifier"), candidate.identifier},
        {QStringLiteral("longCode"), candidate.longCode},
        {QStringLiteral("shortCode"), candidate.shortCode},
        {QStringLiteral("chosenToday"), candidate.chosen},
        {QStringLiteral("reasonCode"), candidate.reasonCode},
        {QStringLiteral("reason"), candidate.reason},
    };
    if (candidate.adapter >= 0)
        object.insert(
            QStringLiteral("adapter"), ExplainReport::AdapterJson(facts.adapters[candidate.adapter]));
    if (candidate.key >= 0)
        object.insert(QLatin1String(IdentificationItemInfo::of(IdentificationItem::HardwareKey).jsonKey),
            ExplainReport::KeyJson(facts.hardwareKeys[candidate.key]));
    if (candidate.source == QLatin1String("fileSystem"))
        object.insert(QStringLiteral("fileSystem"),
            QJsonObject {
                {QStringLiteral("type"), textOrNull(candidate.fileSystem)},
                {QStringLiteral("device"), textOrNull(candidate.device)},
                {QStringLiteral("mountPoint"), textOrNull(candidate.mountPoint)},
                {QStringLiteral("source"), textOrNull(candidate.diskSource)},
            });
    return object;
}

QStringList CandidateLines(const CandidateCode &candidate, const ExplainFacts &facts)
{
    QStringList lines;
    lines << row("item:", CandidateCodes::itemLabel(candidate.selector));
    lines << row("comes from:", candidate.origin(facts));
    if (candidate.adapter >= 0) {
        const AdapterExplanation &adapter = facts.adapters[candidate.adapter];
        lines << row("kind:",
            QStringLiteral("%1, %2").arg(adapter.kind,
                adapter.device ? QStringLiteral("backed by a device") : QStringLiteral("software adapter")));
        if (adapter.device) {
            lines << row("bus:",
                QStringLiteral("%1, %2").arg(adapter.bus.isEmpty() ? QStringLiteral("none") : adapter.bus,
                    adapter.removable ? QStringLiteral("removable (%1)").arg(adapter.removableBus)
                                      : QStringLiteral("built in")));
            lines << row("link:", adapter.wireless ? QStringLiteral("wireless") : QStringLiteral("wired"));
        }
    }
    lines << row("chosen today:", candidate.chosen ? QStringLiteral("yes") : QStringLiteral("no"));
    lines << row("why:", candidate.reason);
    return lines;
}

QJsonObject Json(const QVector<TypedCode> &codes, const CandidateCodes &candidates)
{
    QJsonArray list;
    for (const TypedCode &code : codes) {
        QJsonArray items;
        for (int index : candidates.find(code))
            items.append(CandidateJson(candidates.candidates[index], candidates.facts));
        list.append(QJsonObject {
            {QStringLiteral("given"), givenForJson(code.given)},
            {QStringLiteral("code"), code.code},
            {QStringLiteral("kind"), code.kindWord()},
            {QStringLiteral("found"), !items.isEmpty()},
            {QStringLiteral("items"), items},
        });
    }
    return QJsonObject {
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("codes"), list},
    };
}

QString Text(const QVector<TypedCode> &codes, const CandidateCodes &candidates)
{
    QStringList lines;
    int found = 0;
    for (const TypedCode &code : codes) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QStringLiteral("%1 (%2 code)").arg(code.code, code.kindWord());
        const QVector<int> items = candidates.find(code);
        if (items.isEmpty())
            lines << QStringLiteral("    no item of this machine gives this code");
        else
            ++found;
        for (int i = 0; i < items.size(); ++i) {
            if (i > 0)
                lines << QStringLiteral("    and also:");
            lines << CandidateLines(candidates.candidates[items[i]], candidates.facts);
        }
    }
    lines << QString() << QStringLiteral("Found %1 of %2.").arg(found).arg(codes.size());
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace MatchReport
