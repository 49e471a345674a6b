#include "desk/lettersource.h"

#include "core/lettertext.h"
#include "desk/jsontext.h"

QString LetterSource::place() const
{
    const QString name = file == QLatin1String("-") ? QStringLiteral("standard input") : file;
    return isMail() ? QStringLiteral("%1, message %2").arg(name).arg(message) : name;
}

QJsonObject LetterSource::json() const
{
    return QJsonObject {
        {QStringLiteral("file"), file},
        {QStringLiteral("message"), isMail() ? QJsonValue(message) : QJsonValue()},
        {QStringLiteral("messageId"), textOrNull(messageId)},
        {QStringLiteral("from"), textOrNull(from)},
        {QStringLiteral("date"), textOrNull(date)},
        {QStringLiteral("subject"), textOrNull(subject)},
        {QStringLiteral("part"), textOrNull(part)},
    };
}

QString LetterSource::Cleaned(const QString &text)
{
    return LetterText::Normalise(text, LetterText::LineFeeds::Blanked).trimmed();
}
