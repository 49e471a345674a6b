// Facts about the machine for the full letter: application version, addresses, architecture,
// operating system and the vendor's installed products. Every text output is set to its fallback
// text first, so it holds something printable on every path. Virtual, so tests can supply facts.
#pragma once

#include "core/productslist.h"
#include "platform/platform.h"

#include <QString>

class SystemProbes
{
public:
    virtual ~SystemProbes() = default;

    virtual void GetApplicationVersion(QString &appVersion);
    // adapterAddress: the letter's MAC address; where the addresses come from the interfaces, those
    // of that adapter come first.
    virtual bool GetIpAddresses(QString &ipv4, QString &ipv6, const QString &adapterAddress);
    virtual void GetArchitecture(QString &archText, bool &is64Bit);
    // The product name and "CurrentVersion" with its service pack; from Windows 10 on, the real
    // version follows in parentheses ("6.30 (10.0.22631.4602)"), and Windows 11 is named so.
    virtual void GetOperatingSystem(QString &osName, QString &osVersion);
    // The products file's entries as it holds them (not sorted, not normalised), or its error.
    virtual void GetInstalledProducts(InstalledProducts &products);
    // Whether the last GetIpAddresses or GetOperatingSystem could not look (descriptors or memory ran
    // out): their fallback texts would then describe a machine that was never seen.
    virtual bool CouldNotLook() const;

    // The machine's own probes.
    static SystemProbes *system();

protected:
    // The platform's answers, one call each; tests replace them to check the probes' own rules.
    virtual bool PlatformApplicationVersion(uint16_t version[4]);
    virtual platform::LookupStatus PlatformLocalAddresses(std::vector<platform::HostAddress> &entries);
    virtual platform::AddressSource PlatformAddressSource();
    virtual bool PlatformInterfaceAddresses(std::vector<platform::InterfaceAddress> &entries);
    virtual unsigned PlatformProcessorArchitecture();
    virtual bool PlatformOperatingSystemName(std::u16string &name);
    virtual bool PlatformOperatingSystemVersion(std::u16string &version);
    virtual platform::WindowsReleaseValues PlatformOperatingSystemRelease();
    virtual int PlatformServicePackMajor();
    virtual std::u16string PlatformProductsFilePath(bool is64Bit);
    // After one of the platform's answers above: whether it could not look.
    virtual bool PlatformCouldNotLook();

private:
    bool addressesUnseen = false;
    bool systemUnseen = false;
};
