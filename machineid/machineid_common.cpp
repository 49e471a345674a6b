// The five operations of the identification component and the code derivation, shared by both
// platforms; the machine's facts come from machineid_platform.h.
#include "machineid.h"

#include "kyrtessraconfig.h"
#include "machineid_derivation.h"
#include "machineid_platform.h"
#include "machineid_testing.h"
#include "sha256.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace {

// Marks a record as set up by Prepare. QueryItems and EnumerateKeys prepare a record that lacks
// it; NumericCode and TextCode refuse one, since its selection and identifier would mean nothing.
constexpr uint32_t kRecordMagic = 0x4B594944; // "KYID"

bool IsPrepared(const IdentificationRecord *record)
{
    return record->magic == kRecordMagic;
}

// Zeroes the whole record before setting the mark, so its texts start empty and terminated and
// selected starts at 0, for none.
void Prepare(IdentificationRecord *record)
{
    std::memset(record, 0, sizeof(*record));
    record->magic = kRecordMagic;
}

// Copies text with its terminating null if it fits.
bool CopyText(const std::string &text, char *target, std::size_t size)
{
    // The test leaves room for the null: 16 characters fit into 17 bytes but not into 16. When the
    // text does not fit, target stays untouched.
    if (text.size() >= size)
        return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

// Copies as much of text as fits, never splitting a UTF-8 sequence; false when it was cut.
bool CopyCut(const std::string &text, char *target, std::size_t size)
{
    if (CopyText(text, target, size))
        return true;
    // The text has at least size bytes here, so text[length] exists: it is the first byte left
    // out. If it continues a sequence, the cut moves back to that sequence's first byte. With size
    // 4 and the bytes a, b, C3, A9, d, length starts at 3, where A9 is a continuation, and goes to
    // 2, so "ab" is kept.
    std::size_t length = size - 1;
    // Back to the start of a sequence: continuation bytes are 10xxxxxx.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
    return false;
}

// Set in the record's selection when its identifier was too long for the record: the record then
// holds the digest of the whole identifier, and a byte that says whether it could be computed.
constexpr uint32_t kDigestHeld = 0x40000000;
// The flag byte comes right behind the digest; the static_assert in Select keeps it inside
// identifier.
constexpr std::size_t kDigestValidByte = machineid::kSha256Size;

void ClearSelection(IdentificationRecord *record)
{
    record->selected = 0;
    std::memset(record->identifier, 0, sizeof(record->identifier));
}

// Stores what RecordDigest needs for the codes: the identifier itself up to 255 bytes, its digest
// from 256 bytes on. Both ways hash the same DerivationInput text, so the codes do not depend on
// which form the record holds.
void Select(IdentificationRecord *record, uint32_t selector, const std::string &identifier)
{
    ClearSelection(record);
    if (identifier.size() < sizeof(record->identifier)) {
        record->selected = selector;
        // No null is copied: ClearSelection has zeroed the field and the size test leaves at least
        // one byte, so the text stays terminated.
        std::memcpy(record->identifier, identifier.data(), identifier.size());
        return;
    }
    // The whole identifier counts: two long serials that differ only near the end stay apart.
    static_assert(sizeof(record->identifier) > kDigestValidByte, "the record holds a digest");
    uint8_t digest[machineid::kSha256Size];
    const std::string input = machineid::DerivationInput(selector, identifier);
    // The flag lies above MID_SELECTOR_ALL, so it cannot collide with a selector: a long hardware
    // key is held as 0x40000080. It is set even when the hash fails; the valid byte then stays 0
    // and RecordDigest reports the failure instead of hashing an empty identifier.
    record->selected = selector | kDigestHeld;
    if (machineid::Sha256(input.data(), input.size(), digest)) {
        std::memcpy(record->identifier, digest, sizeof(digest));
        record->identifier[kDigestValidByte] = 1;
    }
}

// True for one single item only. A combination such as 0x14 (disk ID and MAC address) is not an
// item, which is how QueryItems tells a selecting query from one that only reports presence.
bool IsItem(uint32_t selector)
{
    return selector == MID_SELECTOR_DISK_ID || selector == MID_SELECTOR_MAC_ADDRESS
        || selector == MID_SELECTOR_HARDWARE_KEY;
}

thread_local bool cannotLook = false;

// What a snapshot has seen: each source's answer, and whether the look at it failed, kept until the
// outermost EndSnapshot.
struct Seen
{
    bool known = false;
    bool cannotLook = false;
};
struct DiskSeen : Seen
{
    bool found = false;
    machineid::DiskFacts facts;
};
struct InterfacesSeen : Seen
{
    std::vector<machineid::NetworkInterface> interfaces;
};
struct KeysSeen : Seen
{
    std::vector<std::string> keys;
};
struct Snapshot
{
    int depth = 0;
    DiskSeen disk;
    InterfacesSeen interfaces;
    KeysSeen keys;
};
thread_local Snapshot snapshot;

// Runs look once per snapshot (every time outside one), the note that it could not look included.
template <typename SeenT, typename Look> void LookOnce(SeenT &seen, Look look)
{
    if (snapshot.depth > 0 && seen.known) {
        if (seen.cannotLook)
            cannotLook = true;
        return;
    }
    const bool before = cannotLook;
    cannotLook = false;
    look(seen);
    seen.cannotLook = cannotLook;
    seen.known = snapshot.depth > 0;
    cannotLook = before || seen.cannotLook;
}

bool SnapshotDiskIdentifier(machineid::DiskFacts *facts)
{
    LookOnce(snapshot.disk, [](DiskSeen &seen) {
        seen.facts = machineid::DiskFacts();
        seen.found = machineid::DiskIdentifier(&seen.facts);
    });
    *facts = snapshot.disk.facts;
    return snapshot.disk.found;
}

std::vector<machineid::NetworkInterface> SnapshotNetworkInterfaces()
{
    LookOnce(
        snapshot.interfaces, [](InterfacesSeen &seen) { seen.interfaces = machineid::NetworkInterfaces(); });
    return snapshot.interfaces.interfaces;
}

std::vector<std::string> SnapshotHardwareKeys()
{
    LookOnce(snapshot.keys, [](KeysSeen &seen) { seen.keys = machineid::HardwareKeys(); });
    return snapshot.keys.keys;
}

// Identifies one item; false when it is not on this machine.
bool Identify(uint32_t selector, std::string *identifier, std::string *address)
{
    switch (selector) {
    case MID_SELECTOR_DISK_ID: {
        machineid::DiskFacts disk;
        if (!SnapshotDiskIdentifier(&disk))
            return false;
        *identifier = disk.identifier;
        return true;
    }
    case MID_SELECTOR_MAC_ADDRESS: {
        // The same ranking that EnumerateAdapters explains.
        for (const machineid::RankedInterface &item :
            machineid::RankInterfaces(SnapshotNetworkInterfaces())) {
            if (item.chosen) {
                *address = item.identity;
                *identifier = *address;
                return true;
            }
        }
        return false;
    }
    case MID_SELECTOR_HARDWARE_KEY: {
        const std::vector<std::string> keys = SnapshotHardwareKeys();
        if (keys.empty())
            return false;
        *identifier = keys.front();
        return true;
    }
    default:
        return false;
    }
}

// The record's selected item, or a status why there is none for selector.
int CheckSelection(const IdentificationRecord *record, uint32_t selector)
{
    if (!IsPrepared(record))
        return MID_ERROR_RECORD_NOT_PREPARED;
    // The digest flag is masked out before comparing, so both forms of a stored identifier pass.
    // Without the IsItem test, selector 0 would match a record that has nothing selected.
    if (!IsItem(selector) || (record->selected & ~kDigestHeld) != selector)
        return MID_ERROR_NOT_SELECTED;
    return MID_OK;
}

// The digest that the selected item's codes come from; false when the hash failed.
bool RecordDigest(
    const IdentificationRecord *record, uint32_t selector, uint8_t digest[machineid::kSha256Size])
{
    // Select made this digest from the full DerivationInput, selector included, so it is used as
    // it is. Hashing it again would give other codes than DeriveCodes gives for the same
    // identifier.
    if (record->selected & kDigestHeld) {
        std::memcpy(digest, record->identifier, machineid::kSha256Size);
        return record->identifier[kDigestValidByte] == 1;
    }
    // strnlen stops at the end of the field even when it holds no null, as the record lies in the
    // caller's memory.
    const std::string input = machineid::DerivationInput(
        selector, std::string(record->identifier, strnlen(record->identifier, sizeof(record->identifier))));
    return machineid::Sha256(input.data(), input.size(), digest);
}

// Holds the list set by MachineIdSetHardwareKeyIdsForTesting. A null pointer means that the
// built-in list applies, which is not the same as an empty replacement. The static inside the
// function is created on first use, so it does not depend on the initialization order of other
// files.
std::unique_ptr<std::vector<machineid::UsbIdPair>> &KeyIdsOverride()
{
    static std::unique_ptr<std::vector<machineid::UsbIdPair>> ids;
    return ids;
}

} // namespace

namespace machineid {

void BeginLook()
{
    cannotLook = false;
}

void NoteCannotLook()
{
    cannotLook = true;
}

bool CouldNotLook()
{
    return cannotLook;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Accepts exactly four hex digits in either case, so the result cannot exceed 0xFFFF and the cast
// loses nothing: "12aB" gives 0x12AB. value is written only on success.
bool ParseUsbId(const std::string &text, uint16_t *value)
{
    if (text.size() != 4)
        return false;
    unsigned result = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return false;
        result = result * 16 + static_cast<unsigned>(digit);
    }
    *value = static_cast<uint16_t>(result);
    return true;
}

} // namespace machineid

namespace {

std::string Trimmed(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

namespace machineid {

// Puts together the text that is hashed: a fixed prefix, the selector in upper-case hex without
// leading zeros, and the identifier. For 0x10 the loop writes 0 first and then 1 in front of it,
// giving "10". As the selector is part of the text, the same identifier gives separate digests for
// separate items. Any change to this format changes the codes of every machine.
std::string DerivationInput(uint32_t selector, const std::string &identifier)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    do {
        hex.insert(hex.begin(), digits[selector & 0xF]);
        selector >>= 4;
    } while (selector != 0);
    return "KYRTessra/" + hex + "/" + identifier;
}

// Reads bytes 0 to 3 as a big-endian number whatever the processor's own order: 12 34 56 78 (hex)
// gives 0x12345678. The casts come before the shifts because a uint8_t would be promoted to int,
// where a byte of 0x80 or more shifted by 24 does not fit.
uint32_t NumericCodeOfDigest(const uint8_t digest[kSha256Size])
{
    return (uint32_t(digest[0]) << 24) | (uint32_t(digest[1]) << 16) | (uint32_t(digest[2]) << 8)
        | uint32_t(digest[3]);
}

std::string TextCodeOfDigest(const uint8_t digest[kSha256Size])
{
    // Bytes 4..13 as one 80-bit big-endian number, consumed five bits at a time.
    std::string text;
    // Ten bytes are 80 bits, so the loop ends after 16 characters with no bits left over. If the
    // first two bytes are FF 00, they yield the alphabet positions 31, 28 and 0 and leave one bit
    // for the next byte. Used bits stay in buffer above the pending ones, at most 12, until they
    // shift out; the mask hides them.
    uint32_t buffer = 0;
    int bits = 0;
    for (int i = 4; i < 14; ++i) {
        buffer = (buffer << 8) | digest[i];
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text += kCodeAlphabet[(buffer >> bits) & 0x1F];
        }
    }
    return text;
}

namespace {

bool Digest(uint32_t selector, const std::string &identifier, uint8_t digest[kSha256Size])
{
    const std::string input = DerivationInput(selector, identifier);
    return Sha256(input.data(), input.size(), digest);
}

} // namespace

// Needs no record, only the whole identifier; code stays untouched when the hash fails.
bool DeriveNumericCode(uint32_t selector, const std::string &identifier, uint32_t *code)
{
    uint8_t digest[kSha256Size];
    if (!Digest(selector, identifier, digest))
        return false;
    *code = NumericCodeOfDigest(digest);
    return true;
}

bool DeriveTextCode(uint32_t selector, const std::string &identifier, std::string *code)
{
    uint8_t digest[kSha256Size];
    if (!Digest(selector, identifier, digest))
        return false;
    *code = TextCodeOfDigest(digest);
    return true;
}

// Splits at commas and silently skips entries that are not two groups of four hex digits with a
// colon between them. " 1234:abcd ,12:5," gives only the pair (0x1234, 0xABCD): blanks around an
// entry are trimmed, the second entry's groups are too short and the third is empty.
std::vector<UsbIdPair> ParseHardwareKeyIds(const std::string &list)
{
    std::vector<UsbIdPair> ids;
    std::size_t start = 0;
    // start may equal the size, for an empty list or after a trailing comma. The last entry sets
    // end to the size and so start to one past it, which ends the loop.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = Trimmed(list.substr(start, end - start));
        const std::size_t colon = entry.find(':');
        uint16_t vendor = 0;
        uint16_t product = 0;
        if (colon != std::string::npos && ParseUsbId(entry.substr(0, colon), &vendor)
            && ParseUsbId(entry.substr(colon + 1), &product))
            ids.emplace_back(vendor, product);
        start = end + 1;
    }
    return ids;
}

const std::vector<UsbIdPair> &HardwareKeyIds()
{
    // The built-in list is parsed once, on the first call. A replacement wins even when it holds
    // no pairs, and then no ID counts as a hardware key's. A reference to a replacement is good
    // only until the next MachineIdSetHardwareKeyIdsForTesting call.
    static const std::vector<UsbIdPair> built = ParseHardwareKeyIds(KYRTESSRA_HARDWARE_KEY_IDS);
    const auto &replaced = KeyIdsOverride();
    return replaced ? *replaced : built;
}

bool ParseUsbHardwareId(const std::string &id, UsbIdPair *pair)
{
    std::string text = id;
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // The positions follow from the fixed layout: the prefix at 0 to 7, the vendor at 8 to 11,
    // "&PID_" at 12 to 16 and the product at 17 to 20, so 21 is the shortest length. The text is
    // already in upper case, so lower-case IDs match too.
    if (text.size() < 21 || text.compare(0, 8, "USB\\VID_") != 0 || text.compare(12, 5, "&PID_") != 0)
        return false;
    const std::string rest = text.substr(21);
    uint16_t revision = 0;
    // Behind the product there may be nothing or a revision of four hex digits. Another suffix,
    // such as "&MI_00" for one interface of a composite device, is refused.
    if (!rest.empty()
        && !(rest.size() == 9 && rest.compare(0, 5, "&REV_") == 0 && ParseUsbId(rest.substr(5), &revision)))
        return false;
    // pair->first may already be written when the product does not parse, so pair counts only when
    // the result is true.
    return ParseUsbId(text.substr(8, 4), &pair->first) && ParseUsbId(text.substr(17, 4), &pair->second);
}

// "USB\VID_1234&PID_ABCD\S1" gives "S1"; a text without a backslash gives an empty serial.
std::string InstanceSerial(const std::string &instanceId)
{
    const std::size_t slash = instanceId.find_last_of('\\');
    return slash == std::string::npos ? std::string() : instanceId.substr(slash + 1);
}

// Walks a table of structures of varying length: the type is at byte 0, the length of the
// formatted part at byte 1, and strings follow that part. A length below 4, or one that reaches
// past the table, stops the walk and keeps the devices found so far.
std::vector<OnboardDevice> OnboardDevices(const uint8_t *table, std::size_t size)
{
    constexpr uint8_t kOnboardType = 41;
    constexpr uint8_t kEndOfTable = 127;
    std::vector<OnboardDevice> devices;
    std::size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t type = table[at];
        const uint8_t length = table[at + 1];
        if (length < 4 || at + length > size || type == kEndOfTable)
            break;
        // Bytes 6 to 10 are read, so a structure with a shorter formatted part is skipped. The
        // segment is little-endian: 01 at byte 7 and 00 at byte 8 give 1.
        if (type == kOnboardType && length >= 11)
            devices.push_back(OnboardDevice {uint16_t(table[at + 7] | (table[at + 8] << 8)), table[at + 9],
                table[at + 10], table[at + 6]});
        // The formatted part is followed by its strings, which end with two nulls.
        std::size_t end = at + length;
        // A structure without strings has its two nulls directly behind the formatted part, so the
        // scan stops at once. If no such pair comes before the table's end, at lands beyond size
        // and the outer loop ends.
        while (end + 1 < size && (table[end] != 0 || table[end + 1] != 0))
            ++end;
        at = end + 2;
    }
    return devices;
}

// True only when exactly one device on segment 0 has this bus and device function. With two
// matches index holds the last one's instance, but the result is false because the table does not
// tell which one is right; index may be used only on true.
bool OnboardIndex(
    const std::vector<OnboardDevice> &devices, uint32_t bus, uint32_t deviceFunction, uint32_t *index)
{
    int matches = 0;
    for (const OnboardDevice &device : devices) {
        if (device.segment == 0 && device.bus == bus && device.deviceFunction == deviceFunction) {
            *index = device.instance;
            ++matches;
        }
    }
    return matches == 1;
}

// When the capabilities are known, uniqueId alone decides whether the last part is the device's
// own serial. Otherwise an ampersand marks an instance part made by Windows: "5&2A&0&1" gives an
// empty serial, while "S1" is kept.
std::string KeySerial(const std::string &instanceId, bool capabilitiesKnown, bool uniqueId)
{
    const std::string last = InstanceSerial(instanceId);
    if (capabilitiesKnown)
        return uniqueId ? last : std::string();
    return last.find('&') == std::string::npos ? last : std::string();
}

// Keeps the order of KeyDevices, so while the devices stay the same, an index means the same key
// in EnumerateKeys, EnumerateKeyDevices and KeyCandidates.
std::vector<std::string> HardwareKeys()
{
    std::vector<std::string> keys;
    for (const KeyDevice &key : KeyDevices())
        keys.push_back(HardwareKeyIdentifier(key.vendor, key.product, key.serial));
    return keys;
}

// Writes a colon behind both IDs: 0x12AB, 0x0001 and "S1" give "12ab:0001:S1", and without a
// serial "12ab:0001:" remains. The codes are hashed from this text, so the lower case and the
// padding to four digits are part of the result.
std::string HardwareKeyIdentifier(uint16_t vendor, uint16_t product, const std::string &serial)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint16_t value : {vendor, product}) {
        for (int shift = 12; shift >= 0; shift -= 4)
            text += digits[(value >> shift) & 0xF];
        text += ':';
    }
    return text + serial;
}

// Gives up to two candidates for an interface. RankInterfaces fills the identity only for eligible
// interfaces, so a bridge or tunnel is listed by its current address alone, if it has one.
std::vector<Candidate> AddressCandidates()
{
    std::vector<Candidate> list;
    for (const RankedInterface &item : RankInterfaces(NetworkInterfaces())) {
        Candidate identity;
        identity.source = MID_CANDIDATE_IDENTITY_ADDRESS;
        identity.name = item.entry.adapter.name;
        identity.identifier = item.identity;
        identity.chosen = item.chosen;
        if (!identity.identifier.empty())
            list.push_back(identity);
        const std::string &current = item.entry.adapter.currentAddress;
        if (!current.empty() && current != item.identity) {
            // The copy takes over the interface's name; the chosen flag must be reset, because the
            // item's codes come from the identity address and not from this one.
            Candidate other = identity;
            other.source = MID_CANDIDATE_CURRENT_ADDRESS;
            other.identifier = current;
            other.chosen = false;
            list.push_back(other);
        }
    }
    return list;
}

// Flags one candidate whenever DiskIdentifier finds a disk ID, and none otherwise, so the list
// agrees with what QueryItems reports.
std::vector<Candidate> FileSystemCandidates()
{
    DiskFacts disk;
    const bool found = DiskIdentifier(&disk);
    std::vector<Candidate> list;
    for (const DiskFacts &facts : FileSystems()) {
        Candidate candidate;
        candidate.source = MID_CANDIDATE_FILE_SYSTEM;
        candidate.identifier = facts.identifier;
        candidate.disk = facts;
        list.push_back(candidate);
    }
    // The disk ID's own file system; of two with its identifier (a cloned disk), the one at its place.
    if (found) {
        Candidate *chosen = nullptr;
        for (Candidate &candidate : list) {
            if (candidate.identifier != disk.identifier)
                continue;
            const bool atPlace = candidate.disk.device == disk.device
                || candidate.disk.mountPoint == disk.device
                || (candidate.disk.source != MID_DISK_SOURCE_VOLUME && candidate.disk.mountPoint == "/");
            // The first match is kept as a fallback; a match at the disk ID's own place replaces
            // it and ends the search. chosen points into list, which must not grow while the
            // pointer is in use: the push_back below runs only when it is null.
            if (!chosen || atPlace)
                chosen = &candidate;
            if (atPlace)
                break;
        }
        if (chosen) {
            chosen->chosen = true;
        } else {
            // Found by a way the listing does not take: still a candidate.
            Candidate candidate;
            candidate.source = MID_CANDIDATE_FILE_SYSTEM;
            candidate.identifier = disk.identifier;
            candidate.disk = disk;
            candidate.chosen = true;
            list.push_back(candidate);
        }
    }
    return list;
}

std::vector<Candidate> KeyCandidates()
{
    const std::vector<KeyDevice> keys = KeyDevices();
    std::vector<Candidate> list;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Candidate candidate;
        candidate.source = MID_CANDIDATE_KEY_DEVICE;
        candidate.index = uint32_t(i);
        candidate.identifier = HardwareKeyIdentifier(keys[i].vendor, keys[i].product, keys[i].serial);
        // With several keys attached none counts: the program writes no letter.
        candidate.chosen = keys.size() == 1;
        list.push_back(candidate);
    }
    return list;
}

} // namespace machineid

extern "C" {

// Copies the parsed list, so the caller's text need not outlive the call; null brings the built-in
// list back.
void MachineIdSetHardwareKeyIdsForTesting(const char *list)
{
    if (list)
        KeyIdsOverride().reset(new std::vector<machineid::UsbIdPair>(machineid::ParseHardwareKeyIds(list)));
    else
        KeyIdsOverride().reset();
}

void BeginSnapshot()
{
    ++snapshot.depth;
}

void EndSnapshot()
{
    if (snapshot.depth > 0 && --snapshot.depth == 0)
        snapshot = Snapshot();
}

int PrepareRecord(IdentificationRecord *record)
{
    if (!record)
        return MID_ERROR_INVALID_ARGUMENT;
    Prepare(record);
    return MID_OK;
}

int QueryItems(uint32_t mask, IdentificationRecord *record, uint32_t *found)
{
    if (!record || !found || mask == 0 || (mask & ~uint32_t(MID_SELECTOR_ALL)) != 0)
        return MID_ERROR_INVALID_ARGUMENT;
    if (!IsPrepared(record))
        Prepare(record);
    *found = 0;
    ClearSelection(record);
    std::memset(record->adapterAddress, 0, sizeof(record->adapterAddress));

    machineid::BeginLook();
    if (IsItem(mask)) {
        std::string identifier;
        std::string address;
        const bool identified = Identify(mask, &identifier, &address);
        if (machineid::CouldNotLook())
            return MID_ERROR_CANNOT_LOOK;
        if (identified) {
            Select(record, mask, identifier);
            CopyText(address, record->adapterAddress, sizeof(record->adapterAddress));
            *found = mask;
        }
        return MID_OK;
    }

    // Several items: which of them are present, and with the full mask the host name too.
    for (uint32_t selector : {uint32_t(MID_SELECTOR_DISK_ID), uint32_t(MID_SELECTOR_MAC_ADDRESS),
             uint32_t(MID_SELECTOR_HARDWARE_KEY)}) {
        std::string identifier;
        std::string address;
        if ((mask & selector) && Identify(selector, &identifier, &address))
            *found |= selector;
    }
    if (machineid::CouldNotLook()) {
        *found = 0;
        return MID_ERROR_CANNOT_LOOK;
    }
    if (mask == MID_SELECTOR_ALL) {
        std::string name;
        if (!machineid::HostName(&name) || name.empty()
            || !CopyText(name, record->hostName, sizeof(record->hostName)))
            return MID_ERROR_HOST_NAME;
    }
    return MID_OK;
}

int NumericCode(IdentificationRecord *record, uint32_t selector, uint32_t *value)
{
    if (!record || !value)
        return MID_ERROR_INVALID_ARGUMENT;
    const int status = CheckSelection(record, selector);
    if (status != MID_OK)
        return status;
    uint8_t digest[machineid::kSha256Size];
    if (!RecordDigest(record, selector, digest))
        return MID_ERROR_CRYPTO;
    *value = machineid::NumericCodeOfDigest(digest);
    return MID_OK;
}

int TextCode(IdentificationRecord *record, uint32_t selector, char *buffer, uint32_t length, void *reserved)
{
    if (!record || !buffer || reserved)
        return MID_ERROR_INVALID_ARGUMENT;
    // Comes before the selection test, so a short buffer is reported even when nothing is
    // selected. With this room ensured, the CopyText below has space for the code and its null.
    if (length < machineid::kTextCodeLength + 1)
        return MID_ERROR_BUFFER_TOO_SMALL;
    const int status = CheckSelection(record, selector);
    if (status != MID_OK)
        return status;
    uint8_t digest[machineid::kSha256Size];
    if (!RecordDigest(record, selector, digest))
        return MID_ERROR_CRYPTO;
    CopyText(machineid::TextCodeOfDigest(digest), buffer, length);
    return MID_OK;
}

int EnumerateKeys(uint32_t selector, IdentificationRecord *record, uint32_t *out, uint32_t mode,
    uint32_t index, uint32_t reserved)
{
    if (selector != MID_SELECTOR_HARDWARE_KEY || !record || !out || mode != 2 || reserved != 0)
        return MID_ERROR_INVALID_ARGUMENT;
    if (!IsPrepared(record))
        Prepare(record);
    ClearSelection(record);
    *out = 0;
    // Keys that cannot be listed count as none: any other status would count as a key.
    const std::vector<std::string> keys = SnapshotHardwareKeys();
    if (index >= keys.size())
        return MID_NO_KEY_AT_INDEX;
    Select(record, MID_SELECTOR_HARDWARE_KEY, keys[index]);
    *out = MID_SELECTOR_HARDWARE_KEY;
    return MID_OK;
}

int EnumerateAdapters(MachineIdAdapter *adapters, uint32_t capacity, uint32_t *count)
{
    if (!count || (capacity > 0 && !adapters))
        return MID_ERROR_INVALID_ARGUMENT;
    machineid::BeginLook();
    const std::vector<machineid::RankedInterface> ranked
        = machineid::RankInterfaces(machineid::NetworkInterfaces());
    *count = 0;
    if (machineid::CouldNotLook())
        return MID_ERROR_CANNOT_LOOK;
    *count = uint32_t(ranked.size());
    if (capacity < ranked.size())
        return MID_ERROR_BUFFER_TOO_SMALL;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const machineid::RankedInterface &item = ranked[i];
        const machineid::AdapterCandidate &adapter = item.entry.adapter;
        MachineIdAdapter &record = adapters[i];
        std::memset(&record, 0, sizeof(record));
        CopyCut(adapter.name, record.name, sizeof(record.name));
        record.kind = item.entry.kind;
        record.flags = (item.entry.device ? MID_ADAPTER_DEVICE : 0)
            | (adapter.removable ? MID_ADAPTER_REMOVABLE_FLAG : 0)
            | (adapter.wireless ? MID_ADAPTER_WIRELESS : 0)
            | (adapter.hasFirmwareIndex ? MID_ADAPTER_HAS_FIRMWARE_INDEX : 0)
            | (item.rank > 0 ? MID_ADAPTER_CANDIDATE : 0) | (item.chosen ? MID_ADAPTER_IS_CHOSEN : 0);
        CopyCut(item.entry.bus, record.bus, sizeof(record.bus));
        CopyCut(adapter.removableBus, record.removableBus, sizeof(record.removableBus));
        record.firmwareIndex = adapter.hasFirmwareIndex ? adapter.firmwareIndex : 0;
        CopyCut(adapter.busLocation, record.busLocation, sizeof(record.busLocation));
        CopyCut(item.identity, record.identityAddress, sizeof(record.identityAddress));
        record.identitySource = item.source;
        record.rank = item.rank;
        record.reason = item.reason;
        record.step = item.step;
    }
    return MID_OK;
}

int ExplainDisk(MachineIdDisk *disk)
{
    if (!disk)
        return MID_ERROR_INVALID_ARGUMENT;
    std::memset(disk, 0, sizeof(*disk));
    machineid::DiskFacts facts;
    machineid::BeginLook();
    const bool found = machineid::DiskIdentifier(&facts);
    if (machineid::CouldNotLook())
        return MID_ERROR_CANNOT_LOOK;
    disk->found = found ? 1 : 0;
    if (found)
        CopyCut(facts.identifier, disk->identifier, sizeof(disk->identifier));
    CopyCut(facts.fileSystem, disk->fileSystem, sizeof(disk->fileSystem));
    CopyCut(facts.device, disk->device, sizeof(disk->device));
    disk->source = found ? facts.source : uint32_t(MID_DISK_SOURCE_NONE);
    disk->reason = found ? uint32_t(MID_DISK_FOUND) : facts.reason;
    return MID_OK;
}

int EnumerateKeyDevices(MachineIdKeyDevice *keys, uint32_t capacity, uint32_t *count)
{
    if (!count || (capacity > 0 && !keys))
        return MID_ERROR_INVALID_ARGUMENT;
    machineid::BeginLook();
    const std::vector<machineid::KeyDevice> devices = machineid::KeyDevices();
    *count = 0;
    if (machineid::CouldNotLook())
        return MID_ERROR_CANNOT_LOOK;
    *count = uint32_t(devices.size());
    if (capacity < devices.size())
        return MID_ERROR_BUFFER_TOO_SMALL;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        MachineIdKeyDevice &record = keys[i];
        std::memset(&record, 0, sizeof(record));
        record.vendorId = devices[i].vendor;
        record.productId = devices[i].product;
        if (!CopyCut(devices[i].serial, record.serial, sizeof(record.serial)))
            record.flags |= MID_KEY_SERIAL_CUT;
    }
    return MID_OK;
}

int DeriveCodes(uint32_t selector, const char *identifier, uint32_t length, uint32_t *numeric, char *text,
    uint32_t textLength)
{
    if (!IsItem(selector) || (!identifier && length > 0) || !numeric || !text)
        return MID_ERROR_INVALID_ARGUMENT;
    if (textLength < machineid::kTextCodeLength + 1)
        return MID_ERROR_BUFFER_TOO_SMALL;
    uint8_t digest[machineid::kSha256Size];
    // A null identifier is allowed with length 0 and is replaced here, because a std::string must
    // not be built from a null pointer. The length counts, not a terminating null.
    const std::string input
        = machineid::DerivationInput(selector, std::string(identifier ? identifier : "", length));
    if (!machineid::Sha256(input.data(), input.size(), digest))
        return MID_ERROR_CRYPTO;
    *numeric = machineid::NumericCodeOfDigest(digest);
    CopyText(machineid::TextCodeOfDigest(digest), text, textLength);
    return MID_OK;
}

int EnumerateCandidates(uint32_t selector, MachineIdCandidate *candidates, uint32_t capacity, uint32_t *count)
{
    if (!IsItem(selector) || !count || (capacity > 0 && !candidates))
        return MID_ERROR_INVALID_ARGUMENT;
    std::vector<machineid::Candidate> list;
    machineid::BeginLook();
    switch (selector) {
    case MID_SELECTOR_MAC_ADDRESS:
        list = machineid::AddressCandidates();
        break;
    case MID_SELECTOR_DISK_ID:
        list = machineid::FileSystemCandidates();
        break;
    default:
        list = machineid::KeyCandidates();
        break;
    }
    *count = 0;
    if (machineid::CouldNotLook())
        return MID_ERROR_CANNOT_LOOK;
    *count = uint32_t(list.size());
    if (capacity < list.size())
        return MID_ERROR_BUFFER_TOO_SMALL;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const machineid::Candidate &item = list[i];
        MachineIdCandidate &record = candidates[i];
        std::memset(&record, 0, sizeof(record));
        record.selector = selector;
        record.source = item.source;
        record.flags = item.chosen ? MID_CANDIDATE_IS_CHOSEN : 0;
        record.index = item.index;
        CopyCut(item.name, record.name, sizeof(record.name));
        if (!CopyCut(item.identifier, record.identifier, sizeof(record.identifier)))
            record.flags |= MID_CANDIDATE_CUT;
        CopyCut(item.disk.fileSystem, record.fileSystem, sizeof(record.fileSystem));
        CopyCut(item.disk.device, record.device, sizeof(record.device));
        CopyCut(item.disk.mountPoint, record.mountPoint, sizeof(record.mountPoint));
        record.diskSource = item.disk.source;
        const int status = DeriveCodes(selector, item.identifier.data(), uint32_t(item.identifier.size()),
            &record.numericCode, record.textCode, sizeof(record.textCode));
        if (status != MID_OK)
            return status;
    }
    return MID_OK;
}

} // extern "C"
