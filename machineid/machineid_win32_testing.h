// Test seam of the Windows side: the facts that the system would report about network interfaces
// and USB devices, supplied by a test instead. The component's own rules run on them unchanged.
#ifndef MACHINEID_WIN32_TESTING_H
#define MACHINEID_WIN32_TESTING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One network interface: from GetAdaptersAddresses, GetIfEntry2 and SetupAPI. */
typedef struct MachineIdWindowsAdapter
{
    const char *name; /* the interface's GUID name */
    uint32_t interfaceIndex;
    uint32_t interfaceType; /* 6 Ethernet, 71 IEEE 802.11 */
    int hardwareInterface;
    int filterInterface;
    uint8_t currentAddress[6];
    uint8_t permanentAddress[6]; /* all zeros: the driver reports none */
    /* The device and its ancestors, nearest first, as blank-separated enumerator names, each followed
     * by "!" when the node has the removable capability ("PCI PCI! PCI! PCI ACPI"); null when the
     * interface's device was not found. */
    const char *devices;
    const char *locationPath; /* the device's first location path, null when none */
    int hasFirmwareIndex; /* the on-board index that the firmware's tables give its PCI function */
    uint32_t firmwareIndex;
} MachineIdWindowsAdapter;

/* One USB device. */
typedef struct MachineIdWindowsUsbDevice
{
    const char *hardwareIds; /* its hardware IDs, separated by "|" */
    const char *instanceId;
    int capabilitiesKnown;
    int uniqueId; /* the unique-ID capability: the instance ID ends in the device's serial number */
} MachineIdWindowsUsbDevice;

/* One volume, as FindFirstVolume, GetVolumePathNamesForVolumeName and GetVolumeInformation report
 * it. */
typedef struct MachineIdWindowsVolume
{
    const char *volumeName; /* "\\\\?\\Volume{GUID}\\" */
    const char *mountPath; /* its first path name ("D:\\"), null when it has none */
    int readable; /* 0: its information cannot be read (an empty card reader) */
    uint32_t serial;
    const char *fileSystem;
    int system; /* the volume that holds the Windows folder: the disk ID */
} MachineIdWindowsVolume;

/* Replaces the system's interfaces (USB devices, volumes) by count entries copied from the list; a null list
 * restores the system. */
void MachineIdSetWindowsAdaptersForTesting(const MachineIdWindowsAdapter *adapters, uint32_t count);
void MachineIdSetWindowsUsbDevicesForTesting(const MachineIdWindowsUsbDevice *devices, uint32_t count);
void MachineIdSetWindowsVolumesForTesting(const MachineIdWindowsVolume *volumes, uint32_t count);

/* Makes the system's listings of interfaces, USB devices and volumes fail with the Win32 error
 * error, as their first call would; 0 ends it. Replaced listings are not affected. */
void MachineIdFailWindowsListingsForTesting(uint32_t error);

#ifdef __cplusplus
}
#endif

#endif
