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

#include "machineid.h"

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
    // Whether the current address is a random one (Linux: addr_assign_type 1; Windows: locally
    // administered). Only the explanation reads it.
    bool currentIsRandom = false;
    bool removable = false;
    // What made it removable: "USB", "PCMCIA", "SDIO" or "PCI" (a removable PCI bridge).
    std::string removableBus;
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

// One network interface as a platform sees it: every interface, candidate or not.
struct NetworkInterface
{
    AdapterCandidate adapter; // the name and current address always; the other facts of an eligible one
    uint32_t kind = MID_KIND_OTHER; // MachineIdAdapterKind
    bool device = false; // backed by a device
    bool eligible = false; // an Ethernet-type adapter backed by a device: a candidate for the policy
    std::string bus; // the device's own bus, lower case; empty when unknown
};

// Where IdentityAddress takes the address from (MachineIdIdentitySource).
uint32_t IdentitySource(const AdapterCandidate &adapter);

// The first ranking rule (MachineIdRankingStep) on which a and b differ; MID_STEP_NONE if none.
uint32_t DecidingStep(const AdapterCandidate &a, const AdapterCandidate &b);

// An interface with its place in the policy.
struct RankedInterface
{
    NetworkInterface entry;
    std::string identity; // IdentityAddress, for an eligible interface
    uint32_t source = MID_IDENTITY_NONE;
    uint32_t rank = 0; // 1-based among those with an identity address, 0 for none
    bool chosen = false;
    uint32_t reason = MID_ADAPTER_CHOSEN; // MachineIdAdapterReason
    uint32_t step = MID_STEP_NONE; // against the chosen one, for removable and ranked below
};

// The policy over every interface: ChooseAdapter over the eligible ones decides which is chosen,
// RanksBefore orders the rest; the interfaces keep their order.
std::vector<RankedInterface> RankInterfaces(const std::vector<NetworkInterface> &interfaces);

} // namespace machineid

#endif
