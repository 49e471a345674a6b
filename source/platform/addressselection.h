// Picks the one IPv4 and the one IPv6 address the letter shows from the host name lookup's list.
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

} // namespace platform
