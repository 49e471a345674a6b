// What a Windows release says of itself beyond "CurrentVersion", which Windows froze at "6.3" from
// Windows 10 on, and "ProductName", which still says "Windows 10" on Windows 11.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Values of HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Windows NT\CurrentVersion"; one that is missing or
// of another type than given here is empty.
struct WindowsReleaseValues
{
    std::optional<uint32_t> majorVersion; // CurrentMajorVersionNumber, REG_DWORD
    std::optional<uint32_t> minorVersion; // CurrentMinorVersionNumber, REG_DWORD
    std::optional<std::u16string> build; // CurrentBuild, REG_SZ or REG_EXPAND_SZ
    std::optional<uint32_t> updateRevision; // UBR, REG_DWORD
};

// The first build of Windows 11.
constexpr uint32_t FirstWindows11Build = 22000;

// "10.0.22631.4602" (major.minor.build, ".UBR" where there is one) where the major version is 10 or
// more; empty below 10, without a major version (Windows 7, 8, 8.1), and where the minor version or
// a non-empty build is missing, since half a version would mislead more than none.
std::u16string WindowsRealVersion(const WindowsReleaseValues &values);

// The product name as shown: where the build is a decimal number of FirstWindows11Build or more, a
// "Windows 10" in it (not followed by a further digit) reads "Windows 11", the edition kept
// ("Windows 10 Pro" gives "Windows 11 Pro"). Any other name is returned as it is.
std::u16string WindowsProductName(const std::u16string &productName, const WindowsReleaseValues &values);

} // namespace platform
