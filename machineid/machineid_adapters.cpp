// The adapter policy shared by both platforms; see machineid_adapters.h.
#include "machineid_adapters.h"

#include <tuple>

namespace machineid {

namespace {

bool ValidAddress(const std::string &address)
{
    return address.size() == 12 && address.find_first_not_of("0123456789ABCDEF") == std::string::npos
        && address != "000000000000";
}

} // namespace

std::string AddressText(const uint8_t *bytes, std::size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    if (count != 6)
        return std::string();
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return ValidAddress(text) ? text : std::string();
}

std::string IdentityAddress(const AdapterCandidate &adapter)
{
    if (ValidAddress(adapter.savedAddress))
        return adapter.savedAddress;
    if (ValidAddress(adapter.permanentAddress))
        return adapter.permanentAddress;
    // A random or hand-set address would move the code with every change.
    if (adapter.currentIsOwn && ValidAddress(adapter.currentAddress))
        return adapter.currentAddress;
    return std::string();
}

bool RanksBefore(const AdapterCandidate &a, const AdapterCandidate &b)
{
    // An unknown bus location comes after every known one.
    return std::make_tuple(a.removable, a.wireless, !a.hasFirmwareIndex, a.firmwareIndex,
               a.busLocation.empty(), a.busLocation, a.name)
        < std::make_tuple(b.removable, b.wireless, !b.hasFirmwareIndex, b.firmwareIndex,
            b.busLocation.empty(), b.busLocation, b.name);
}

int ChooseAdapter(const std::vector<AdapterCandidate> &candidates)
{
    int best = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (IdentityAddress(candidates[i]).empty())
            continue;
        if (best < 0 || RanksBefore(candidates[i], candidates[std::size_t(best)]))
            best = int(i);
    }
    return best;
}

} // namespace machineid
