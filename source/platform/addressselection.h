// Picks the one IPv4 and the one IPv6 address the letter shows: from the host name lookup's list
// (Windows) or from the machine's interfaces (elsewhere).
#pragma once

#include "platform/platform.h"

#include <string>
#include <vector>

namespace platform {

// Per family, the first entry in the list's order whose text is not the loopback address
// ("127.0.0.1", "::1") is the answer; until one is found, every formatted entry of that family
// overwrites the output, so a family with only the loopback address gives the loopback text.
// Entries without text and of other families are passed over. Outputs the list does not reach keep
// what the caller preset.
void SelectAddresses(const std::vector<HostAddress> &entries, std::string &ipv4, std::string &ipv6);

enum class AddressScope
{
    Global,
    LinkLocal, // 169.254.0.0/16, fe80::/10
    Loopback, // 127.0.0.0/8, ::1, and IPv4-mapped 127.0.0.0/8
    Invalid // not an address of the family, or the unspecified address
};

// The scope of an address text of family. IPv6 texts may carry a zone ("%eth0").
AddressScope ScopeOf(AddressFamily family, const std::string &text);

// Per family, from the addresses of interfaces that are up:
// 1. global addresses before link-local ones;
// 2. within each, those of the adapter whose permanent link-layer address is adapterAddress (the
//    letter's MAC address; separators and case do not count), then those of the interfaces whose
//    current address is adapterAddress or that adapter's current address (the adapter itself when
//    its permanent address is unknown, a bond, bridge or VLAN on top of it), then the others;
// 3. then the list's order.
// A family with only loopback addresses gives the text "127.0.0.1" or "::1"; one with nothing
// leaves the output as the caller preset it. An adapterAddress that is no address prefers nothing.
void SelectInterfaceAddresses(const std::vector<InterfaceAddress> &entries, const std::string &adapterAddress,
    std::string &ipv4, std::string &ipv6);

} // namespace platform
