// The eight settings that shape the letter and the dialog, and the two loaders that fill them:
// the built-in defaults (string resources 1000 to 1007) and the settings file beside the executable.
#pragma once

#include <QString>
#include <functional>

class QTextStream;

struct ReportSettings
{
    bool fullMode = true;
    bool longLockingCodes = false;
    bool shortLockingCodes = false;
    bool diskId = false;
    bool macAddress = false;
    bool idKey = false;
    bool sendMail = false;
    QString mailTo = QStringLiteral("<enter email address here>");
};

namespace Settings {

// Loads string resource id into text; false when the resource is missing.
using StringLoader = std::function<bool(unsigned id, QString &text)>;

// The executable's own string table.
StringLoader resourceStringLoader();

// Fills every field from string resources 1000 to 1007; a missing resource keeps the field's value.
void LoadDefaults(ReportSettings &settings, const StringLoader &loadString);

// "KyrTessra.tcf" in the folder of executablePath, with native separators; empty for an empty path.
QString SettingsFilePath(const QString &executablePath);

// Applies the key=value lines of stream to settings.
void ParseSettings(ReportSettings &settings, QTextStream &stream);

// Reads path (platform::ReadRegularFile) and parses it; a file it refuses changes nothing.
void ReadSettingsFile(ReportSettings &settings, const QString &path);

} // namespace Settings
