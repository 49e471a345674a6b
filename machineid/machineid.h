/*
 * Machine identification component: the host name, the identification items of this machine
 * and the locking codes derived from them, behind a small C contract (integer statuses,
 * caller-owned records), as an outside library offers it.
 *
 * Items (selectors): hardware key 0x80, disk ID 0x4, MAC address 0x10. The mask 0x3FFF asks for
 * everything at once. An item that the machine does not have is not an error: its query succeeds
 * without its bit in the found mask. The codes are derived from each item's raw identifier with
 * SHA-256, identically on every platform; machineid_derivation.h documents how.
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

#ifdef __cplusplus
}
#endif

#endif
