#include "platform/addressselection.h"

namespace platform {

void SelectAddresses(const std::vector<HostAddress> &entries, std::string &ipv4, std::string &ipv6)
{
    bool foundIpv4 = false;
    bool foundIpv6 = false;
    for (const HostAddress &entry : entries) {
        if (entry.text.empty())
            continue;
        if (entry.family == AddressFamily::IPv4 && !foundIpv4) {
            ipv4 = entry.text;
            foundIpv4 = entry.text != "127.0.0.1";
        } else if (entry.family == AddressFamily::IPv6 && !foundIpv6) {
            ipv6 = entry.text;
            foundIpv6 = entry.text != "::1";
        }
    }
}

} // namespace platform
