// The adapter policy shared by both platforms; see machineid_adapters.h.
#include "machineid_adapters.h"

#include <algorithm>
#include <tuple>

namespace machineid {

namespace {

// An address counts only as twelve upper-case hex digits that are not all zero; lower case,
// separators or an empty text fail. AddressText, IdentitySource and RankInterfaces share this
// test, so an address refused here can neither identify an adapter nor take part in the ranking.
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

// Tries the sources in a fixed order and moves on when one is empty or malformed. IdentityAddress
// switches on the answer, so a new source needs a case there too, or its adapters would count as
// having no address.
uint32_t IdentitySource(const AdapterCandidate &adapter)
{
    if (ValidAddress(adapter.savedAddress))
        return MID_IDENTITY_BOND_MEMBER;
    if (ValidAddress(adapter.permanentAddress))
        return MID_IDENTITY_PERMANENT;
    // A random or hand-set address would move the code with every change.
    if (adapter.currentIsOwn && ValidAddress(adapter.currentAddress))
        return MID_IDENTITY_CURRENT;
    return MID_IDENTITY_NONE;
}

std::string IdentityAddress(const AdapterCandidate &adapter)
{
    switch (IdentitySource(adapter)) {
    case MID_IDENTITY_BOND_MEMBER:
        return adapter.savedAddress;
    case MID_IDENTITY_PERMANENT:
        return adapter.permanentAddress;
    case MID_IDENTITY_CURRENT:
        return adapter.currentAddress;
    default:
        return std::string();
    }
}

// Compares one key per adapter, field by field; false sorts before true, which is why
// hasFirmwareIndex is negated. For index 2, index 5 and no index the firmware parts are (false,
// 2), (false, 5) and (true, 0), so with all else equal they rank in that order.
bool RanksBefore(const AdapterCandidate &a, const AdapterCandidate &b)
{
    // An unknown bus location comes after every known one.
    return std::make_tuple(a.removable, a.wireless, !a.hasFirmwareIndex, a.firmwareIndex,
               a.busLocation.empty(), a.busLocation, a.name)
        < std::make_tuple(b.removable, b.wireless, !b.hasFirmwareIndex, b.firmwareIndex,
            b.busLocation.empty(), b.busLocation, b.name);
}

uint32_t DecidingStep(const AdapterCandidate &a, const AdapterCandidate &b)
{
    // The same keys as RanksBefore, rule by rule.
    if (a.removable != b.removable)
        return MID_STEP_REMOVABLE;
    if (a.wireless != b.wireless)
        return MID_STEP_WIRELESS;
    if (a.hasFirmwareIndex != b.hasFirmwareIndex || a.firmwareIndex != b.firmwareIndex)
        return MID_STEP_FIRMWARE_INDEX;
    if (a.busLocation != b.busLocation)
        return MID_STEP_BUS_LOCATION;
    if (a.name != b.name)
        return MID_STEP_NAME;
    return MID_STEP_NONE;
}

int ChooseAdapter(const std::vector<AdapterCandidate> &candidates)
{
    int best = -1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (IdentityAddress(candidates[i]).empty())
            continue;
        // The comparison is strict, so of two adapters with equal keys the earlier one stays.
        if (best < 0 || RanksBefore(candidates[i], candidates[std::size_t(best)]))
            best = int(i);
    }
    return best;
}

// Works with two kinds of index: chosen counts within the eligible candidates, while ranked and
// order count over all interfaces; positions translates from the first to the second. When only
// interfaces 1 and 3 are eligible, positions is {1, 3} and a chosen of 1 means interface 3.
std::vector<RankedInterface> RankInterfaces(const std::vector<NetworkInterface> &interfaces)
{
    std::vector<AdapterCandidate> candidates;
    std::vector<std::size_t> positions; // of each candidate among the interfaces
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        if (interfaces[i].eligible) {
            candidates.push_back(interfaces[i].adapter);
            positions.push_back(i);
        }
    }
    const int chosen = ChooseAdapter(candidates);

    std::vector<RankedInterface> ranked;
    for (const NetworkInterface &entry : interfaces) {
        RankedInterface item;
        item.entry = entry;
        ranked.push_back(item);
    }
    std::vector<std::size_t> order; // the interfaces that have an identity address
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        RankedInterface &item = ranked[positions[i]];
        item.identity = IdentityAddress(candidates[i]);
        item.source = IdentitySource(candidates[i]);
        if (!item.identity.empty())
            order.push_back(positions[i]);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return RanksBefore(interfaces[a].adapter, interfaces[b].adapter);
    });
    for (std::size_t place = 0; place < order.size(); ++place)
        ranked[order[place]].rank = uint32_t(place + 1);

    const AdapterCandidate *winner = chosen < 0 ? nullptr : &candidates[std::size_t(chosen)];
    for (RankedInterface &item : ranked) {
        const AdapterCandidate &adapter = item.entry.adapter;
        // The first obstacle that applies becomes the reason, so the order of these tests matters:
        // the ranking is only asked about interfaces that passed the earlier ones.
        if (!item.entry.device) {
            item.reason = MID_ADAPTER_SOFTWARE;
        } else if (!item.entry.eligible) {
            item.reason = MID_ADAPTER_NOT_ETHERNET;
        } else if (item.identity.empty()) {
            // The current address is valid but was not accepted as an identity, so the reason
            // tells a random address from one set otherwise.
            if (!ValidAddress(adapter.currentAddress))
                item.reason = MID_ADAPTER_NO_ADDRESS;
            else
                item.reason = adapter.currentIsRandom ? MID_ADAPTER_RANDOM_ADDRESS : MID_ADAPTER_SET_ADDRESS;
        } else if (winner && &item == &ranked[positions[std::size_t(chosen)]]) {
            item.chosen = true;
            item.reason = MID_ADAPTER_CHOSEN;
        } else if (winner) {
            // The winner differs from this adapter at the step that put the adapter lower; a
            // difference in removability gets a reason of its own.
            item.step = DecidingStep(*winner, adapter);
            item.reason = item.step == MID_STEP_REMOVABLE ? MID_ADAPTER_REMOVABLE : MID_ADAPTER_RANKED_BELOW;
        }
    }
    return ranked;
}

} // namespace machineid
