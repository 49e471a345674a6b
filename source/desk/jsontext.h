// Text for the desk's JSON reports: a value the letter or the machine does not give is null, so a
// script can tell it from an empty string.
#pragma once

#include <QJsonValue>
#include <QString>

inline QJsonValue textOrNull(const QString &value)
{
    return value.isEmpty() ? QJsonValue() : QJsonValue(value);
}
