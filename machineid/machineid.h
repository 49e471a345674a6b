/*
 * Machine identification component: the host name, the identification items of this machine
 * and the locking codes derived from them, behind a small C contract (integer statuses,
 * caller-owned records), as an outside library offers it.
 *
 * Items (selectors): hardware key 0x80, disk ID 0x4, MAC address 0x10. The mask 0x3FFF asks for
 * everything at once. An item that the machine does not have is not an error: its query succeeds
 * without its bit in the found mask. A call that could not look at the machine (QueryItems, the
 * Enumerate* calls but EnumerateKeys, ExplainDisk) answers MID_ERROR_CANNOT_LOOK instead. The codes are
 * derived from each item's raw identifier with SHA-256, identically on every platform; machineid_derivation.h
 * documents how.
 */
#ifndef MACHINEID_H
#define MACHINEID_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum MachineIdSelector
{
    MID_SELECTOR_DISK_ID = 0x4,
    MID_SELECTOR_MAC_ADDRESS = 0x10,
    MID_SELECTOR_HARDWARE_KEY = 0x80,
    MID_SELECTOR_ALL = 0x3FFF
};

enum MachineIdStatus
{
    MID_OK = 0,
    MID_ERROR_INVALID_ARGUMENT = 1,
    MID_ERROR_RECORD_NOT_PREPARED = 2,
    MID_ERROR_NOT_SELECTED = 3,
    MID_ERROR_BUFFER_TOO_SMALL = 4,
    MID_ERROR_HOST_NAME = 5,
    MID_ERROR_CRYPTO = 6,
    /* The machine could not be looked at: descriptors or memory ran out, or a read of something that
     * must be readable was refused. Not "found nothing": the items' presence is unknown. */
    MID_ERROR_CANNOT_LOOK = 7,
    MID_NO_KEY_AT_INDEX = 211
};

#define MID_HOST_NAME_SIZE 256
#define MID_ADDRESS_SIZE 64
#define MID_IDENTIFIER_SIZE 256

/* Caller-owned record. The caller reads hostName and adapterAddress (UTF-8, null-terminated);
 * everything else is the component's own. adapterAddress is the chosen adapter's identity
 * (permanent) address, which its locking codes come from, not the address currently in use. */
typedef struct IdentificationRecord
{
    uint32_t magic;
    char hostName[MID_HOST_NAME_SIZE];
    char adapterAddress[MID_ADDRESS_SIZE];
    uint32_t selected; /* selector whose identifier is loaded, 0 for none */
    char identifier[MID_IDENTIFIER_SIZE]; /* raw identifier of the selected item */
} IdentificationRecord;

/* Clears the record and marks it ready. */
int PrepareRecord(IdentificationRecord *record);

/* Identifies the items in mask. With the mask 0x3FFF: found gets the bits of all items present and
 * the record the host name (MID_ERROR_HOST_NAME when there is none). Any other mask of several bits
 * only reports the items present and selects none. With one selector: found equals it when the item was
 * identified, and the record is set up for NumericCode and TextCode on it; for 0x10 the record also gets the
 * adapter's address. A record that was not prepared is prepared first. */
int QueryItems(uint32_t mask, IdentificationRecord *record, uint32_t *found);

/* The 32-bit locking code of the selected item: MID_ERROR_NOT_SELECTED unless the last QueryItems or
 * EnumerateKeys on the record identified exactly this item. */
int NumericCode(IdentificationRecord *record, uint32_t selector, uint32_t *value);

/* The 16-character text locking code of the selected item, null-terminated, into buffer of length
 * bytes (17 or more). reserved must be null. */
int TextCode(IdentificationRecord *record, uint32_t selector, char *buffer, uint32_t length, void *reserved);

/* Hardware key number index (from 0): MID_NO_KEY_AT_INDEX when there is none (also when the devices
 * cannot be listed), else MID_OK and the record set up for that key. Keys are in a stable order. selector
 * must be 0x80; mode 2 is the only mode; reserved must be 0. */
int EnumerateKeys(uint32_t selector, IdentificationRecord *record, uint32_t *out, uint32_t mode,
    uint32_t index, uint32_t reserved);

/* One look for a series of calls: between BeginSnapshot and EndSnapshot (pairs nest; per thread),
 * QueryItems and EnumerateKeys answer each item as the first of them found it, without reading the
 * machine's sources again; a letter's many questions then read each source once. Outside a snapshot
 * every call looks anew. */
void BeginSnapshot(void);
void EndSnapshot(void);

/* --- Why these items: the facts behind each item, for support staff --------------------------- */

#define MID_NAME_SIZE 128
#define MID_BUS_SIZE 16
#define MID_LOCATION_SIZE 512

/* What an interface is. Ethernet and wireless adapters are backed by a device; the rest are not
 * (MID_KIND_OTHER: a device of another link type). */
enum MachineIdAdapterKind
{
    MID_KIND_ETHERNET = 1,
    MID_KIND_WIRELESS = 2,
    MID_KIND_LOOPBACK = 3,
    MID_KIND_BRIDGE = 4,
    MID_KIND_BOND = 5,
    MID_KIND_VLAN = 6,
    MID_KIND_TUNNEL = 7,
    MID_KIND_FILTER = 8,
    MID_KIND_VIRTUAL = 9,
    MID_KIND_OTHER = 10
};

/* Where the identity address came from. */
enum MachineIdIdentitySource
{
    MID_IDENTITY_NONE = 0,
    MID_IDENTITY_BOND_MEMBER = 1,
    MID_IDENTITY_PERMANENT = 2,
    MID_IDENTITY_CURRENT = 3
};

/* Why an interface was chosen or passed over. */
enum MachineIdAdapterReason
{
    MID_ADAPTER_CHOSEN = 0,
    MID_ADAPTER_SOFTWARE = 1, /* not backed by a device: see kind */
    MID_ADAPTER_NOT_ETHERNET = 2, /* a device of another link type */
    MID_ADAPTER_NO_ADDRESS = 3, /* no hardware address at all */
    MID_ADAPTER_RANDOM_ADDRESS = 4, /* only a locally assigned random address */
    MID_ADAPTER_SET_ADDRESS = 5, /* only an address set by software, no permanent one */
    MID_ADAPTER_REMOVABLE = 6, /* ranks below the chosen one because it is removable */
    MID_ADAPTER_RANKED_BELOW = 7 /* ranks below the chosen one: step says at which rule */
};

/* The ranking rule that puts an adapter below the chosen one (machineid_adapters.h). */
enum MachineIdRankingStep
{
    MID_STEP_NONE = 0,
    MID_STEP_REMOVABLE = 1,
    MID_STEP_WIRELESS = 2,
    MID_STEP_FIRMWARE_INDEX = 3,
    MID_STEP_BUS_LOCATION = 4,
    MID_STEP_NAME = 5
};

#define MID_ADAPTER_DEVICE 0x1u /* backed by a device */
#define MID_ADAPTER_REMOVABLE_FLAG 0x2u
#define MID_ADAPTER_WIRELESS 0x4u
#define MID_ADAPTER_HAS_FIRMWARE_INDEX 0x8u
#define MID_ADAPTER_CANDIDATE 0x10u /* took part in the ranking */
#define MID_ADAPTER_IS_CHOSEN 0x20u /* its identity address is the MAC address item */

/* One network interface as the MAC address item saw it. Texts are UTF-8, null-terminated, cut to
 * fit (the ranking compares them whole). */
typedef struct MachineIdAdapter
{
    char name[MID_NAME_SIZE];
    uint32_t kind; /* MachineIdAdapterKind */
    uint32_t flags; /* MID_ADAPTER_* bits */
    char bus[MID_BUS_SIZE]; /* the device's own bus, lower case ("pci", "usb"); empty when unknown */
    char removableBus[MID_BUS_SIZE]; /* what makes it removable: "USB", "PCMCIA", "SDIO" or "PCI" */
    uint32_t firmwareIndex; /* with MID_ADAPTER_HAS_FIRMWARE_INDEX */
    char busLocation[MID_LOCATION_SIZE]; /* empty when unknown */
    char identityAddress[13]; /* 12 upper-case hex digits, empty when none */
    uint32_t identitySource; /* MachineIdIdentitySource */
    uint32_t rank; /* 1-based among the candidates, 0 when not one */
    uint32_t reason; /* MachineIdAdapterReason */
    uint32_t step; /* MachineIdRankingStep, for MID_ADAPTER_REMOVABLE and MID_ADAPTER_RANKED_BELOW */
} MachineIdAdapter;

/* Every network interface of the machine once, with the MAC address item's own ranking: the one
 * flagged MID_ADAPTER_IS_CHOSEN is the adapter whose address QueryItems reports. count gets the
 * number of interfaces; when capacity is smaller, nothing is written and the status is
 * MID_ERROR_BUFFER_TOO_SMALL (adapters may be null with capacity 0 to ask for the number). Linux
 * lists them by name, Windows in the system's order. */
int EnumerateAdapters(MachineIdAdapter *adapters, uint32_t capacity, uint32_t *count);

/* Where the disk ID came from, or why there is none. */
enum MachineIdDiskSource
{
    MID_DISK_SOURCE_NONE = 0,
    MID_DISK_SOURCE_BY_UUID = 1, /* Linux: /dev/disk/by-uuid */
    MID_DISK_SOURCE_UDEV = 2, /* Linux: udev's database */
    MID_DISK_SOURCE_VOLUME = 3 /* Windows: the volume's serial number */
};

enum MachineIdDiskReason
{
    MID_DISK_FOUND = 0,
    MID_DISK_NO_ROOT_MOUNT = 1, /* no mount at "/" could be read */
    MID_DISK_NOT_BACKED = 2, /* the root file system lives in memory or over other folders */
    MID_DISK_NO_DEVICE = 3, /* the root's device is not known */
    MID_DISK_NO_SOURCES = 4, /* neither udev's database nor /dev/disk/by-uuid exists */
    MID_DISK_NO_UUID = 5, /* neither names the root's device */
    MID_DISK_NO_VOLUME = 6 /* Windows: the system volume's serial number could not be read */
};

typedef struct MachineIdDisk
{
    uint32_t found; /* 1 when the disk ID item is on this machine */
    char identifier[MID_IDENTIFIER_SIZE]; /* the raw identifier, as the codes are derived from it */
    char fileSystem[MID_BUS_SIZE * 2]; /* "ext4", "NTFS"; empty when unknown */
    char device[MID_LOCATION_SIZE]; /* the mounted device or volume ("/dev/sda1", "C:\\") */
    uint32_t source; /* MachineIdDiskSource */
    uint32_t reason; /* MachineIdDiskReason */
} MachineIdDisk;

/* The disk ID item with its facts; the same lookup that QueryItems does. */
int ExplainDisk(MachineIdDisk *disk);

#define MID_KEY_SERIAL_CUT 0x1u /* the serial was longer than the record holds */

/* One attached USB device whose vendor and product IDs are in the hardware key list. */
typedef struct MachineIdKeyDevice
{
    uint16_t vendorId;
    uint16_t productId;
    uint32_t flags;
    char serial[MID_IDENTIFIER_SIZE]; /* empty when the device has none */
} MachineIdKeyDevice;

/* The hardware keys in EnumerateKeys' order, with the same counting rules as
 * EnumerateAdapters. */
int EnumerateKeyDevices(MachineIdKeyDevice *keys, uint32_t capacity, uint32_t *count);

/* --- Which item gives a code: every identifier that could give one ------------------------------ */

/* Both codes that the item selector has with the raw identifier of length bytes (UTF-8, whole,
 * however long): the numeric code into numeric, the text code null-terminated into text of textLength
 * bytes (17 or more). */
int DeriveCodes(uint32_t selector, const char *identifier, uint32_t length, uint32_t *numeric, char *text,
    uint32_t textLength);

/* Where a candidate identifier comes from. */
enum MachineIdCandidateSource
{
    MID_CANDIDATE_IDENTITY_ADDRESS = 1, /* an interface's identity address (EnumerateAdapters) */
    MID_CANDIDATE_CURRENT_ADDRESS = 2, /* an interface's current address, where it is another one */
    MID_CANDIDATE_FILE_SYSTEM = 3, /* Linux: a file system's UUID; Windows: a volume's serial number */
    MID_CANDIDATE_KEY_DEVICE = 4 /* an attached USB device with a hardware key's IDs */
};

#define MID_CANDIDATE_IS_CHOSEN 0x1u /* the item's codes come from this identifier today */
#define MID_CANDIDATE_CUT 0x2u /* identifier was cut to fit; the codes are those of the whole one */

/* One identifier this machine has for an item, chosen today or not, with its codes. */
typedef struct MachineIdCandidate
{
    uint32_t selector; /* the item: 0x10, 0x4 or 0x80 */
    uint32_t source; /* MachineIdCandidateSource */
    uint32_t flags; /* MID_CANDIDATE_* bits */
    uint32_t index; /* key devices: the place in EnumerateKeyDevices' list */
    char name[MID_NAME_SIZE]; /* addresses: the interface's name, as EnumerateAdapters gives it */
    char identifier[MID_IDENTIFIER_SIZE]; /* the raw identifier (UTF-8) */
    char fileSystem[MID_BUS_SIZE * 2]; /* file systems: "ext4", "NTFS"; empty when unknown */
    char device[MID_LOCATION_SIZE]; /* file systems: the device ("/dev/sda1") or volume name */
    char mountPoint[MID_LOCATION_SIZE]; /* file systems: where it is mounted ("/boot/efi", "D:\\") */
    uint32_t diskSource; /* file systems: MachineIdDiskSource */
    uint32_t numericCode;
    char textCode[17];
} MachineIdCandidate;

/* Every identifier of the item selector that this machine has, each with both codes: for 0x10 every
 * interface's identity address and, where it differs, its current address, whether it is a candidate
 * of the ranking or not, up or down; for 0x4 every file system identifier the component can see; for
 * 0x80 every attached key device. The one flagged MID_CANDIDATE_IS_CHOSEN gives the item's codes.
 * Counting as EnumerateAdapters does. */
int EnumerateCandidates(
    uint32_t selector, MachineIdCandidate *candidates, uint32_t capacity, uint32_t *count);

#ifdef __cplusplus
}
#endif

#endif
