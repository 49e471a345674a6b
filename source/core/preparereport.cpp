#include "core/preparereport.h"

#include "core/lockingcode.h"
#include "core/machineidentification.h"
#include "core/reportcomposer.h"
#include "core/systemprobes.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace Report {

SystemProbes &Probes(const ReportServices &services)
{
    return services.probes ? *services.probes : *SystemProbes::system();
}

void LoadDefaultSettings(ReportSettings &settings, const ReportServices &services)
{
    Settings::LoadDefaults(
        settings, services.loadString ? services.loadString : Settings::resourceStringLoader());
}

void ReadSettingsFile(ReportSettings &settings, const ReportServices &services)
{
    const QString path = services.settingsFilePath.isEmpty()
        ? Settings::SettingsFilePath(QString::fromStdU16String(platform::ExecutablePath()))
        : services.settingsFilePath;
    Settings::ReadSettingsFile(settings, path);
}

Prepared Prepare(ReportSettings &settings, LockingCode &codes, const ReportServices &services, Until until,
    const std::function<void()> &settingsRead)
{
    LoadDefaultSettings(settings, services);
    ReadSettingsFile(settings, services);
    if (settingsRead)
        settingsRead();

    // One look at the machine for the whole letter: the items, the key count and the address line.
    codes.BeginSnapshot();
    const auto endSnapshot = qScopeGuard([&codes] { codes.EndSnapshot(); });
    Prepared prepared;
    prepared.status = codes.Init();
    if (prepared.status != 0) {
        prepared.outcome = Outcome::CodesUnavailable;
        return prepared;
    }
    prepared.keyCount = codes.HardwareKeyCount();
    if (prepared.keyCount >= 2) {
        prepared.outcome = Outcome::SurplusKeys;
        return prepared;
    }
    prepared.outcome = Outcome::Ready;
    const bool allFacts = until == Until::AllFacts || settings.fullMode;
    prepared.facts = ReportFacts::Gather(settings, codes, Probes(services),
        allFacts ? ReportFacts::Scope::Machine : ReportFacts::Scope::Codes);
    if (prepared.facts.couldNotLook) {
        prepared.outcome = Outcome::CannotLook;
        prepared.status = MID_ERROR_CANNOT_LOOK;
        prepared.facts = ReportFacts();
        return prepared;
    }
    if (until == Until::Letter)
        prepared.letter = ComposeText(prepared.facts);
    return prepared;
}

QString SurplusKeysText(int keyCount)
{
    // The dialog's message box shows it in the user's language; the companion installs no translator.
    return QCoreApplication::translate("KYRTessraBase",
        "%1 hardware keys are attached to this machine.\nKYR Tessra can work with one only. Please "
        "remove the others and start KYR Tessra again.")
        .arg(keyCount);
}

QString CodesUnavailableText(int status)
{
    // As the letter shows a component's status.
    const QString text = QStringLiteral("The locking codes of this machine could not be read (error %1)")
                             .arg(uint32_t(status));
    return CouldNotLook(status) ? text + QStringLiteral(": ") + CannotLookText() + QLatin1Char('.')
                                : text + QLatin1Char('.');
}

bool CouldNotLook(int status)
{
    return status == MID_ERROR_CANNOT_LOOK;
}

QString FactsUnavailableText()
{
    return QStringLiteral("The addresses or the operating system of this machine could not be read: ")
        + CannotLookText() + QLatin1Char('.');
}

QString CannotLookText()
{
    return QStringLiteral("this machine could not be looked at, as it ran out of file descriptors or "
                          "memory or refused a listing that every program may read");
}

} // namespace Report
