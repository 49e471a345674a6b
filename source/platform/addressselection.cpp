/*
 * Chooses one IPv4 and one IPv6 text from a list, by two separate routes. SelectAddresses only
 * compares texts and goes by the list's order. SelectInterfaceAddresses has ScopeOf parse the
 * texts into bytes to learn their scope, then ranks them by scope and by how near the interface is
 * to a given link-layer address. Neither route clears its outputs, so the caller must preset them.
 */
#include "platform/addressselection.h"

#include <cstdint>
#include <set>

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

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Dotted decimal, four parts of one to three digits.
bool parseIpv4(const std::string &text, uint8_t address[4])
{
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
        unsigned value = 0;
        size_t digits = 0;
        // Stopping at three digits keeps value at 999 or less. A fourth digit is left unread and
        // fails the next dot test or the final length test.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
            value = value * 10 + unsigned(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255)
            return false;
        address[part] = uint8_t(value);
    }
    return pos == text.size();
}

// Colon-separated groups of one to four hex digits; the last may be a dotted IPv4 tail.
bool parseGroups(const std::string &text, std::vector<uint16_t> &groups)
{
    // Nothing on one side of "::" is valid, as in "::1"; without a "::" the caller's count of
    // eight groups rejects empty text.
    if (text.empty())
        return true;
    size_t pos = 0;
    for (;;) {
        const size_t colon = text.find(':', pos);
        const std::string group
            = text.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
        if (colon == std::string::npos && group.find('.') != std::string::npos) {
            uint8_t tail[4];
            if (!parseIpv4(group, tail))
                return false;
            groups.push_back(uint16_t(tail[0] << 8 | tail[1]));
            groups.push_back(uint16_t(tail[2] << 8 | tail[3]));
            return true;
        }
        // An empty group means a stray single colon, as at the end of "1:2:".
        if (group.empty() || group.size() > 4)
            return false;
        unsigned value = 0;
        for (char c : group) {
            const int digit = hexValue(c);
            if (digit < 0)
                return false;
            value = value << 4 | unsigned(digit);
        }
        groups.push_back(uint16_t(value));
        if (colon == std::string::npos)
            return true;
        pos = colon + 1;
    }
}

bool parseIpv6(const std::string &withZone, uint8_t address[16])
{
    const std::string text = withZone.substr(0, withZone.find('%'));
    std::vector<uint16_t> head;
    std::vector<uint16_t> tail;
    const size_t gap = text.find("::");
    if (gap == std::string::npos) {
        if (!parseGroups(text, head) || head.size() != 8)
            return false;
    } else {
        // Searching from gap + 1 also catches ":::". At most seven written groups are allowed, so
        // "::" stands for at least one zero group.
        if (text.find("::", gap + 1) != std::string::npos || !parseGroups(text.substr(0, gap), head)
            || !parseGroups(text.substr(gap + 2), tail) || head.size() + tail.size() > 7)
            return false;
        // A dotted tail may only end the address.
        if (head.size() > 0 && text.substr(0, gap).find('.') != std::string::npos)
            return false;
        // Zeros fill the gap up to where the tail starts: "fe80::1" has one group on each side, so
        // head grows to 7 and the tail's group makes 8.
        head.resize(8 - tail.size(), 0);
        head.insert(head.end(), tail.begin(), tail.end());
    }
    for (size_t i = 0; i < 8; ++i) {
        address[2 * i] = uint8_t(head[i] >> 8);
        address[2 * i + 1] = uint8_t(head[i] & 0xFF);
    }
    return true;
}

AddressScope ipv4Scope(const uint8_t address[4])
{
    if (address[0] == 127)
        return AddressScope::Loopback;
    if (address[0] == 169 && address[1] == 254)
        return AddressScope::LinkLocal;
    if (address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 0)
        return AddressScope::Invalid;
    // Private ranges count as Global too; no finer distinction is made.
    return AddressScope::Global;
}

// Upper-case hex digits of a link-layer address text; empty when it is none or all zeros.
std::string normalisedLinkAddress(const std::string &text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string result;
    bool allZero = true;
    for (char c : text) {
        if (c == ':' || c == '-' || c == '.')
            continue;
        const int digit = hexValue(c);
        if (digit < 0)
            return std::string();
        result.push_back(digits[digit]);
        allZero = allZero && digit == 0;
    }
    // Text without digits also ends here, since allZero starts true. An odd number of digits
    // cannot be whole bytes.
    return allZero || result.size() % 2 != 0 ? std::string() : result;
}

} // namespace

AddressScope ScopeOf(AddressFamily family, const std::string &text)
{
    if (family == AddressFamily::IPv4) {
        uint8_t address[4];
        return parseIpv4(text, address) ? ipv4Scope(address) : AddressScope::Invalid;
    }
    if (family != AddressFamily::IPv6)
        return AddressScope::Invalid;
    uint8_t address[16];
    if (!parseIpv6(text, address))
        return AddressScope::Invalid;
    bool zeroHead = true;
    for (int i = 0; i < 10; ++i)
        zeroHead = zeroHead && address[i] == 0;
    if (zeroHead && address[10] == 0xFF && address[11] == 0xFF)
        return ipv4Scope(address + 12);
    if (zeroHead && address[10] == 0 && address[11] == 0 && address[12] == 0 && address[13] == 0
        && address[14] == 0)
        return address[15] == 1 ? AddressScope::Loopback
            : address[15] == 0  ? AddressScope::Invalid
                                : AddressScope::Global;
    // The mask keeps the top two bits of the second byte, so fe80 to febf all match the /10
    // prefix.
    if (address[0] == 0xFE && (address[1] & 0xC0) == 0x80)
        return AddressScope::LinkLocal;
    return AddressScope::Global;
}

void SelectInterfaceAddresses(const std::vector<InterfaceAddress> &entries, const std::string &adapterAddress,
    std::string &ipv4, std::string &ipv6)
{
    // The adapter behind the MAC address under its permanent address, and the current addresses
    // it goes by: the MAC address itself and whatever the adapter lends to a bond or bridge on top.
    const std::string wanted = normalisedLinkAddress(adapterAddress);
    std::set<std::string> adapterLinks;
    if (!wanted.empty()) {
        adapterLinks.insert(wanted);
        for (const InterfaceAddress &entry : entries) {
            const std::string link = normalisedLinkAddress(entry.linkAddress);
            // An entry without a readable current address adds nothing, so the set never holds an
            // empty string that other unreadable addresses would match.
            if (normalisedLinkAddress(entry.permanentAddress) == wanted && !link.empty())
                adapterLinks.insert(link);
        }
    }

    // 0: the adapter itself, 1: an interface going by one of its current addresses, 2: any other.
    const auto closenessOf = [&wanted, &adapterLinks](const InterfaceAddress &entry) {
        // Without this return, an empty wanted would equal the empty result of each unknown
        // permanent address and rank those entries closest.
        if (wanted.empty())
            return 2;
        if (normalisedLinkAddress(entry.permanentAddress) == wanted)
            return 0;
        return adapterLinks.count(normalisedLinkAddress(entry.linkAddress)) ? 1 : 2;
    };

    struct Choice
    {
        // Points into the caller's entries, which outlive the choice.
        const InterfaceAddress *entry = nullptr;
        int scope = 0;
        int closeness = 0;
        bool loopback = false;
    };
    Choice choices[2]; // IPv4, IPv6
    for (const InterfaceAddress &entry : entries) {
        if (!entry.up || (entry.family != AddressFamily::IPv4 && entry.family != AddressFamily::IPv6))
            continue;
        Choice &choice = choices[entry.family == AddressFamily::IPv4 ? 0 : 1];
        const AddressScope scope = ScopeOf(entry.family, entry.text);
        if (scope == AddressScope::Invalid)
            continue;
        if (scope == AddressScope::Loopback) {
            // Loopback is only noted, never ranked, so even a link-local address on an unrelated
            // interface beats it.
            choice.loopback = true;
            continue;
        }
        const int rank = scope == AddressScope::Global ? 0 : 1;
        const int closeness = closenessOf(entry);
        // Strictly better only, so the list's order decides between equals.
        if (!choice.entry || rank < choice.scope || (rank == choice.scope && closeness < choice.closeness)) {
            choice.entry = &entry;
            choice.scope = rank;
            choice.closeness = closeness;
        }
    }

    std::string *outputs[2] = {&ipv4, &ipv6};
    static const char *const loopbackTexts[2] = {"127.0.0.1", "::1"};
    for (int i = 0; i < 2; ++i) {
        // A chosen text is copied as it came, zone included; the loopback fallback is a fixed
        // text, whichever 127.x.x.x address was seen.
        if (choices[i].entry)
            *outputs[i] = choices[i].entry->text;
        else if (choices[i].loopback)
            *outputs[i] = loopbackTexts[i];
    }
}

} // namespace platform
