// The letter's fixed texts, written by the composer and matched by the reader of earlier letters:
// one place, so that a changed label cannot silently break the reading. Labels keep the blanks that
// line up their values.
#pragma once

namespace LetterLayout {

// clang-format off
inline constexpr char Greeting[]            = "To support,";
inline constexpr char FullOpening[]         = "I'm sending you the locking codes for my machine:";
inline constexpr char HostNameLabel[]       = "Host name          ";
inline constexpr char MacAddressLabel[]     = "MAC  address       ";
inline constexpr char Ipv4Label[]           = "IPv4 address       ";
inline constexpr char Ipv6Label[]           = "IPv6 address       ";
inline constexpr char UnknownAddresses[]    = "Unknown IP address.";
inline constexpr char TableHeading[]        = "Selector           Long locking code      Short locking code";
inline constexpr char TableRuleCharacter    = '-';
inline constexpr int TableRuleWidth         = 60;
// Between a row's long and short code.
inline constexpr char CodeColumnGap[]       = "       ";
inline constexpr char OsNameLabel[]         = "Operating system name         ";
inline constexpr char OsVersionLabel[]      = "Operating system version      ";
inline constexpr char ArchitectureLabel[]   = "Operating system architecture ";
inline constexpr char ApplicationLabel[]    = "Application name              ";
inline constexpr char ApplicationName[]     = "KYR Tessra";
inline constexpr char VersionLabel[]        = "Application version           ";
inline constexpr char ProductsHeading[]     = "Varnel Applications installed on this machine:";
inline constexpr char ProductsError[]       = "! Error reading VarnelProducts.xml";
inline constexpr char Closing[]             = "Please send me the licenses for the following product(s):";
inline constexpr char ProductPlaceholder[]  = "<PRODUCT NAME HERE>";
inline constexpr char MorePlaceholder[]     = ". . . ";
inline constexpr char NamePlaceholder[]     = "<YOUR NAME HERE>";

// The short forms.
inline constexpr char TableOpening[]        = "The locking codes for my machine:";
inline constexpr char SingleOpening[]       = "The locking code for my machine (selector ";
inline constexpr char SingleOpeningEnd[]    = "):";
inline constexpr char ConfigurationError[]  = "Configuration error. Please check the KYR Tessra settings";

// What stands in a code column instead of a code.
inline constexpr char NoHardwareKey[]       = "No hardware key";
inline constexpr char NotShown[]            = "N/A";
inline constexpr char ErrorCodePrefix[]     = "Invalid: error ";
// clang-format on

} // namespace LetterLayout
