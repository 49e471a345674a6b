// What each platform's side of the identification component provides to the shared dispatch in
// machineid_common.cpp: the raw facts of this machine, nothing derived.
#ifndef MACHINEID_PLATFORM_H
#define MACHINEID_PLATFORM_H

#include "machineid_adapters.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace machineid {

// A platform side notes that it could not look (descriptors or memory ran out, a read of what must
// be readable was refused), so that the contract's call answers MID_ERROR_CANNOT_LOOK rather than
// "not found". BeginLook clears the note as a call starts; per thread, as calls may run in parallel.
void BeginLook();
void NoteCannotLook();
bool CouldNotLook();

// The machine's host name, UTF-8; false when it cannot be had.
bool HostName(std::string *name);

// Every network interface with its facts (machineid_adapters.h); the eligible ones are the MAC
// address item's candidates. Empty when they cannot be listed.
std::vector<NetworkInterface> NetworkInterfaces();

// The disk ID and where it came from, or why there is none.
struct DiskFacts
{
    std::string identifier; // the raw identifier (see machineid_derivation.h)
    std::string fileSystem;
    std::string device;
    std::string mountPoint; // where it is mounted, when known
    uint32_t source = MID_DISK_SOURCE_NONE; // MachineIdDiskSource
    uint32_t reason = MID_DISK_NO_ROOT_MOUNT; // MachineIdDiskReason
};

// The disk ID's facts; true when found.
bool DiskIdentifier(DiskFacts *facts);

// Every file system identifier the component can see, mounted or not, each once (Linux: every
// UUID that /dev/disk/by-uuid or udev's database names; Windows: every volume's serial number). The
// disk ID is one of them when the machine has one.
std::vector<DiskFacts> FileSystems();

// An attached USB device whose IDs are in the hardware key list.
struct KeyDevice
{
    uint16_t vendor = 0;
    uint16_t product = 0;
    std::string serial; // empty when it has none
};

// The attached hardware keys, in a stable order; empty when none or when the devices cannot be
// listed.
std::vector<KeyDevice> KeyDevices();

// Their raw identifiers, in the same order.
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

// The serial number of a key from its Windows instance ID. The system marks a device whose serial
// number names it (the unique-ID capability); without that mark the last part of the instance ID
// encodes the port and is no serial. capabilitiesKnown is false when the capability could not be
// read: then a last part with "&", as the system builds from the port, counts as no serial.
std::string KeySerial(const std::string &instanceId, bool capabilitiesKnown, bool uniqueId);

// An on-board device that the firmware's SMBIOS tables list (structure type 41).
struct OnboardDevice
{
    uint16_t segment;
    uint8_t bus;
    uint8_t deviceFunction; // device << 3 | function
    uint8_t instance; // the on-board index
};

// The on-board devices of a raw SMBIOS structure table; malformed structures end the walk.
std::vector<OnboardDevice> OnboardDevices(const uint8_t *table, std::size_t size);

// The on-board index of the PCI function at bus and deviceFunction (segment 0); false when the
// tables name it not exactly once.
bool OnboardIndex(
    const std::vector<OnboardDevice> &devices, uint32_t bus, uint32_t deviceFunction, uint32_t *index);

// The raw identifier of a key: "vvvv:pppp:serial" in lower-case hex; "vvvv:pppp:" without a serial.
std::string HardwareKeyIdentifier(uint16_t vendor, uint16_t product, const std::string &serial);

// One identifier that could give an item's codes, for EnumerateCandidates.
struct Candidate
{
    uint32_t source = 0; // MachineIdCandidateSource
    bool chosen = false;
    uint32_t index = 0;
    std::string name;
    std::string identifier;
    DiskFacts disk; // file systems only
};

// Every identifier of each item that this machine has (machineid.h, EnumerateCandidates).
std::vector<Candidate> AddressCandidates();
std::vector<Candidate> FileSystemCandidates();
std::vector<Candidate> KeyCandidates();

} // namespace machineid

#endif
