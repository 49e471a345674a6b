/*
 * Which network adapter gives the MAC address item, the same on every platform. Each platform
 * gathers the facts of its candidates (Ethernet-type adapters backed by a device; bridges, bonds,
 * VLANs, tunnels, veths and other virtual adapters are never candidates); this file decides which
 * address identifies each of them and which one identifies the machine.
 *
 * Identity address: a bond member's saved address, else the hardware's permanent address, else the
 * current address when it is the hardware's own. An adapter with none of these is passed over.
 *
 * Ranking, first difference wins:
 *   1. built-in before removable (USB, PCMCIA, SDIO, or below a removable PCI bridge);
 *   2. wired before wireless;
 *   3. an adapter with a firmware on-board index before one without, then the lower index;
 *   4. the bus location, known before unknown;
 *   5. the name.
 */
#ifndef MACHINEID_ADAPTERS_H
#define MACHINEID_ADAPTERS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace machineid {

struct AdapterCandidate
{
    // Linux: the interface name; Windows: the interface's GUID name.
    std::string name;
    // Addresses as 12 upper-case hex digits, empty when unknown.
    std::string savedAddress; // a bond member's own address, kept aside by bonding
    std::string permanentAddress; // the hardware's permanent address as the driver reports it
    std::string currentAddress; // the address in use
    // Whether the current address is the hardware's own (Linux: addr_assign_type 0 or absent).
    bool currentIsOwn = false;
    bool removable = false;
    bool wireless = false;
    bool hasFirmwareIndex = false;
    uint32_t firmwareIndex = 0;
    // Where the device sits on its bus; compared as text within one platform.
    std::string busLocation;
};

// "AABBCCDDEEFF" from six bytes; empty for another length and for the all-zero address.
std::string AddressText(const uint8_t *bytes, std::size_t count);

// The address that identifies the adapter, or empty when it has none that can be trusted.
std::string IdentityAddress(const AdapterCandidate &adapter);

// Whether a comes before b in the ranking.
bool RanksBefore(const AdapterCandidate &a, const AdapterCandidate &b);

// The index of the chosen adapter among those with an identity address; -1 when there is none.
int ChooseAdapter(const std::vector<AdapterCandidate> &candidates);

} // namespace machineid

#endif
