#include "core/systemprobes.h"

#include "platform/addressselection.h"

namespace {

// A text of the letter, which the support desk reads: English under every translator.
QString unknownText()
{
    return QStringLiteral("Unknown");
}

} // namespace

void SystemProbes::GetApplicationVersion(QString &appVersion)
{
    appVersion = unknownText();
    uint16_t version[4] = {};
    if (!PlatformApplicationVersion(version))
        return;
    // All four parts in one pass.
    appVersion = QStringLiteral("%1.%2.%3.%4")
                     .arg(QString::number(version[0]), QString::number(version[1]),
                         QString::number(version[2]), QString::number(version[3]));
}

bool SystemProbes::GetIpAddresses(QString &ipv4, QString &ipv6, const QString &adapterAddress)
{
    ipv4 = QStringLiteral("N/A");
    ipv6 = QStringLiteral("N/A");
    std::string v4 = "N/A";
    std::string v6 = "N/A";
    addressesUnseen = false;
    if (PlatformAddressSource() == platform::AddressSource::Interfaces) {
        // Read from the interfaces, so no name server is asked and nothing waits.
        std::vector<platform::InterfaceAddress> interfaces;
        const bool listed = PlatformInterfaceAddresses(interfaces);
        addressesUnseen = PlatformCouldNotLook();
        if (!listed)
            return false;
        platform::SelectInterfaceAddresses(interfaces, adapterAddress.toStdString(), v4, v6);
        ipv4 = QString::fromUtf8(v4.data(), int(v4.size()));
        ipv6 = QString::fromUtf8(v6.data(), int(v6.size()));
        return true;
    }

    std::vector<platform::HostAddress> entries;
    switch (PlatformLocalAddresses(entries)) {
    case platform::LookupStatus::NotStarted:
        return false;
    case platform::LookupStatus::LookupFailed:
        ipv4 = QStringLiteral("Error");
        ipv6 = QStringLiteral("Error");
        return true;
    case platform::LookupStatus::Ok:
        break;
    }
    platform::SelectAddresses(entries, v4, v6);
    ipv4 = QString::fromUtf8(v4.data(), int(v4.size()));
    ipv6 = QString::fromUtf8(v6.data(), int(v6.size()));
    return true;
}

void SystemProbes::GetArchitecture(QString &archText, bool &is64Bit)
{
    archText = unknownText();
    is64Bit = false;
    // An architecture not listed keeps the fallback text and counts as not 64-bit, which also
    // decides the products file.
    switch (PlatformProcessorArchitecture()) {
    case platform::ArchitectureAmd64:
        archText = QStringLiteral("64-bit");
        is64Bit = true;
        break;
    case platform::ArchitectureIa64:
        archText = QStringLiteral("64-bit (Itanium)");
        is64Bit = true;
        break;
    case platform::ArchitectureIntel:
        archText = QStringLiteral("32-bit");
        break;
    default:
        break;
    }
}

void SystemProbes::GetOperatingSystem(QString &osName, QString &osVersion)
{
    osName = unknownText();
    osVersion = unknownText();
    const platform::WindowsReleaseValues release = PlatformOperatingSystemRelease();
    std::u16string text;
    if (PlatformOperatingSystemName(text))
        osName = QString::fromStdU16String(platform::WindowsProductName(text, release));
    systemUnseen = PlatformCouldNotLook();
    if (PlatformOperatingSystemVersion(text))
        osVersion = QString::fromStdU16String(text);
    systemUnseen = systemUnseen || PlatformCouldNotLook();
    // Appended directly: 6.1 with service pack 1 reads 6.11.
    const int servicePack = PlatformServicePackMajor();
    if (servicePack >= 0)
        osVersion += QString::number(servicePack);
    // The text above stays as desks know it; Windows 10 and 11 all read "6.30" there.
    const std::u16string realVersion = platform::WindowsRealVersion(release);
    if (!realVersion.empty())
        osVersion += QStringLiteral(" (%1)").arg(QString::fromStdU16String(realVersion));
}

void SystemProbes::GetInstalledProducts(InstalledProducts &products)
{
    QString archText;
    bool is64Bit = false;
    // Only the flag is needed here; the text is fetched because the method returns both.
    GetArchitecture(archText, is64Bit);
    const QString path = QString::fromStdU16String(PlatformProductsFilePath(is64Bit));
    if (path.isEmpty()) {
        // Starting from a fresh object drops whatever the caller's list held, so the error never
        // stands beside old entries.
        products = InstalledProducts();
        products.error = true;
        return;
    }
    products = ProductsList::readProducts(path);
}

SystemProbes *SystemProbes::system()
{
    // Created on the first call and shared by later ones; it lives until the program ends, so
    // callers must not delete it.
    static SystemProbes probes;
    return &probes;
}

bool SystemProbes::PlatformApplicationVersion(uint16_t version[4])
{
    return platform::ApplicationVersion(version);
}

bool SystemProbes::CouldNotLook() const
{
    return addressesUnseen || systemUnseen;
}

bool SystemProbes::PlatformCouldNotLook()
{
    return platform::ProbeCouldNotLook();
}

platform::LookupStatus SystemProbes::PlatformLocalAddresses(std::vector<platform::HostAddress> &entries)
{
    return platform::LookupLocalAddresses(entries);
}

platform::AddressSource SystemProbes::PlatformAddressSource()
{
    return platform::LocalAddressSource();
}

bool SystemProbes::PlatformInterfaceAddresses(std::vector<platform::InterfaceAddress> &entries)
{
    return platform::ListInterfaceAddresses(entries);
}

unsigned SystemProbes::PlatformProcessorArchitecture()
{
    return platform::NativeProcessorArchitecture();
}

bool SystemProbes::PlatformOperatingSystemName(std::u16string &name)
{
    return platform::OperatingSystemName(name);
}

bool SystemProbes::PlatformOperatingSystemVersion(std::u16string &version)
{
    return platform::OperatingSystemVersion(version);
}

platform::WindowsReleaseValues SystemProbes::PlatformOperatingSystemRelease()
{
    return platform::OperatingSystemRelease();
}

int SystemProbes::PlatformServicePackMajor()
{
    return platform::ServicePackMajor();
}

std::u16string SystemProbes::PlatformProductsFilePath(bool is64Bit)
{
    return platform::ProductsFilePath(is64Bit);
}
