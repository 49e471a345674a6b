#include "core/reportsettings.h"

#include "platform/platform.h"
#include "resource.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace {

const QString EnterEmailAddress = QStringLiteral("<enter email address here>");

// A string-table flag is off only when its text begins with the digit 0; any other text, even an
// empty one, switches it on.
void loadFlag(bool &flag, unsigned id, const Settings::StringLoader &loadString)
{
    QString text;
    if (loadString(id, text))
        flag = !text.startsWith(QLatin1Char('0'));
}

// A file flag is on only for the exact value "1".
bool applyFlag(ReportSettings &settings, const QString &key, bool on)
{
    // clang-format off
    static const struct { const char *key; bool ReportSettings::*field; } flags[] = {
        {"FULLMODE",           &ReportSettings::fullMode},
        {"LONG_LOCKINGCODES",  &ReportSettings::longLockingCodes},
        {"SHORT_LOCKINGCODES", &ReportSettings::shortLockingCodes},
        {"DISK_ID",            &ReportSettings::diskId},
        {"MAC_ADDRESS",        &ReportSettings::macAddress},
        {"IDKEY",              &ReportSettings::idKey},
        {"SEND_MAIL",          &ReportSettings::sendMail},
    };
    // clang-format on
    for (const auto &flag : flags) {
        if (key == QLatin1String(flag.key)) {
            settings.*flag.field = on;
            return true;
        }
    }
    return false;
}

} // namespace

namespace Settings {

StringLoader resourceStringLoader()
{
    return [](unsigned id, QString &text) {
        std::u16string loaded;
        if (!platform::LoadResourceString(id, loaded))
            return false;
        text = QString::fromStdU16String(loaded);
        return true;
    };
}

void LoadDefaults(ReportSettings &settings, const StringLoader &loadString)
{
    loadFlag(settings.fullMode, IDS_FULLMODE, loadString);
    loadFlag(settings.longLockingCodes, IDS_LONG_LOCKINGCODES, loadString);
    loadFlag(settings.shortLockingCodes, IDS_SHORT_LOCKINGCODES, loadString);
    loadFlag(settings.diskId, IDS_DISK_ID, loadString);
    loadFlag(settings.macAddress, IDS_MAC_ADDRESS, loadString);
    loadFlag(settings.idKey, IDS_IDKEY, loadString);
    loadFlag(settings.sendMail, IDS_SEND_MAIL, loadString);

    QString mailTo;
    if (loadString(IDS_MAILTO, mailTo))
        settings.mailTo = mailTo;
}

QString SettingsFilePath(const QString &executablePath)
{
    if (executablePath.isEmpty())
        return QString();
    const QString folder = QFileInfo(QDir::cleanPath(executablePath)).absolutePath();
    return QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("KyrTessra.tcf")));
}

void ParseSettings(ReportSettings &settings, QTextStream &stream)
{
    while (!stream.atEnd()) {
        QString line = stream.readLine();
        line.remove(QLatin1Char(' '));
        line.remove(QLatin1Char('\t'));

        const QStringList pieces = line.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (pieces.size() < 2)
            continue;

        const QString &key = pieces.at(0);
        const QString &value = pieces.at(1);
        if (!applyFlag(settings, key, value == QLatin1String("1")) && key == QLatin1String("MAILTO"))
            settings.mailTo = value;

        if (settings.mailTo.isEmpty())
            settings.mailTo = EnterEmailAddress;
    }
}

void ReadSettingsFile(ReportSettings &settings, const QString &path)
{
    // A FIFO, a device, or a file too big to be settings, counts as no file.
    std::string content;
    if (path.isEmpty() || !platform::ReadRegularFile(path.toStdU16String(), content))
        return;
    // No Text mode: the stream drops the CR of a CR LF line end itself.
    QTextStream stream(QByteArray::fromRawData(content.data(), int(content.size())));
    ParseSettings(settings, stream);
}

} // namespace Settings
