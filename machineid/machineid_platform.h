// What each platform's side of the identification component provides to the shared dispatch in
// machineid_common.cpp: the raw facts of this machine, nothing derived.
#ifndef MACHINEID_PLATFORM_H
#define MACHINEID_PLATFORM_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace machineid {

// The machine's host name, UTF-8; false when it cannot be had.
bool HostName(std::string *name);

// The factory address of the first physical network adapter as 12 upper-case hex digits; false
// when there is no such adapter.
bool AdapterAddress(std::string *address);

// The disk ID's raw identifier (see machineid_derivation.h); false when not found.
bool DiskIdentifier(std::string *identifier);

// The raw identifiers of the attached hardware keys, in a stable order; empty when none or when
// the devices cannot be listed.
std::vector<std::string> HardwareKeys();

// USB vendor:product pairs of hardware keys.
using UsbIdPair = std::pair<uint16_t, uint16_t>;

// Parses a comma list of "vvvv:pppp" hex pairs ("fffe:0001,fffe:0002"); blanks around entries are
// ignored, malformed entries are skipped.
std::vector<UsbIdPair> ParseHardwareKeyIds(const std::string &list);

// The value of one hex digit (either case), -1 for any other character.
int HexDigit(char c);

// Exactly four hex digits of a USB vendor or product ID.
bool ParseUsbId(const std::string &text, uint16_t *value);

// The pairs of the build setting KYRTESSRA_HARDWARE_KEY_IDS, unless a test replaced them.
const std::vector<UsbIdPair> &HardwareKeyIds();

// A Windows hardware ID naming a USB device itself: "USB\\VID_vvvv&PID_pppp", optionally followed by
// "&REV_rrrr" and nothing else (any case). The interfaces of a composite device ("&MI_nn") and
// other buses do not match.
bool ParseUsbHardwareId(const std::string &id, UsbIdPair *pair);

// The last part of a Windows device instance ID ("USB\\VID_FFFE&PID_0001\\serial"): the device's
// serial number, or a name made up from its position when it has none.
std::string InstanceSerial(const std::string &instanceId);

// The raw identifier of a key: "vvvv:pppp:serial" in lower-case hex.
std::string HardwareKeyIdentifier(uint16_t vendor, uint16_t product, const std::string &serial);

} // namespace machineid

#endif
