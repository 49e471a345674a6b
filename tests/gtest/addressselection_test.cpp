// The choice of the one IPv4 and one IPv6 address from the host name lookup's list.
#include "platform/addressselection.h"

#include <gtest/gtest.h>

#include <cctype>

using platform::AddressFamily;
using platform::HostAddress;

namespace {

// Tests address selection from fixed tables: first the choice from a host name lookup's list, then
// the scope of an address text, then the choice from interface entries with a preferred adapter.
// Rows hold the input and the two expected texts, and a parameterized test feeds them to the
// function and compares both outputs. The outputs are preset before the call, so "N/A" in a row
// means that nothing was written for that family. List order is part of the input, and the helpers
// on, linkOf and machine build the interface lists in that order.
struct SelectionCase
{
    // Doubles as the test's name once caseName has replaced blanks and punctuation, so two rows
    // must differ in more than those.
    const char *name;
    // The order matters: the first usable entry of a family is expected to win, whatever follows
    // it.
    std::vector<HostAddress> entries;
    std::string ipv4;
    std::string ipv6;
};

// These three short names serve the tables of both unnamed namespaces below, which are one and the
// same namespace within this source.
const AddressFamily v4 = AddressFamily::IPv4;
const AddressFamily v6 = AddressFamily::IPv6;
// Stands for a family that neither output takes. Link-layer entries built by linkOf use it too.
const AddressFamily other = AddressFamily::Other;

// clang-format off
const SelectionCase cases[] = {
    {"loopback first", {{v4, "127.0.0.1"}, {v4, "192.0.2.10"}, {v6, "::1"}, {v6, "2001:db8::10"}},
     "192.0.2.10", "2001:db8::10"},
    {"two addresses give the first", {{v4, "192.0.2.10"}, {v4, "198.51.100.7"}, {v6, "2001:db8::10"}, {v6, "2001:db8::20"}},
     "192.0.2.10", "2001:db8::10"},
    {"loopback after a found address is ignored", {{v4, "192.0.2.10"}, {v4, "127.0.0.1"}, {v6, "fe80::1"}, {v6, "::1"}},
     "192.0.2.10", "fe80::1"},
    {"only loopback", {{v4, "127.0.0.1"}, {v6, "::1"}},
     "127.0.0.1", "::1"},
    {"loopback twice then an address", {{v6, "::1"}, {v6, "::1"}, {v6, "2001:db8::5"}},
     "N/A", "2001:db8::5"},
    {"no IPv6", {{v4, "192.0.2.10"}},
     "192.0.2.10", "N/A"},
    {"no IPv4", {{v6, "2001:db8::10"}},
     "N/A", "2001:db8::10"},
    {"empty list", {},
     "N/A", "N/A"},
    {"unformattable entries skipped", {{v4, ""}, {v6, ""}, {v4, "192.0.2.10"}, {v6, "2001:db8::10"}},
     "192.0.2.10", "2001:db8::10"},
    {"unformattable after loopback keeps loopback", {{v4, "127.0.0.1"}, {v4, ""}},
     "127.0.0.1", "N/A"},
    {"other families skipped", {{other, "whatever"}, {other, ""}, {v4, "192.0.2.10"}},
     "192.0.2.10", "N/A"},
    {"families interleaved", {{v6, "::1"}, {v4, "127.0.0.1"}, {v6, "2001:db8::1"}, {v4, "10.0.0.2"}, {v4, "10.0.0.3"}},
     "10.0.0.2", "2001:db8::1"},
    {"loopback text compared exactly", {{v4, "127.0.0.2"}, {v4, "192.0.2.10"}, {v6, "0:0:0:0:0:0:0:1"}, {v6, "2001:db8::1"}},
     "127.0.0.2", "0:0:0:0:0:0:0:1"},
};
// clang-format on

class AddressSelection : public testing::TestWithParam<SelectionCase>
{
};

TEST_P(AddressSelection, PicksFirstNonLoopbackPerFamily)
{
    const SelectionCase &c = GetParam();
    // The preset is what the rows without a usable address expect to find again afterwards.
    std::string ipv4 = "N/A";
    std::string ipv6 = "N/A";
    platform::SelectAddresses(c.entries, ipv4, ipv6);
    EXPECT_EQ(ipv4, c.ipv4);
    EXPECT_EQ(ipv6, c.ipv6);
}

// Builds the test name from the row's text. GoogleTest accepts letters, digits and underscores
// there and wants each name once per suite, so "no IPv6" becomes no_IPv6.
std::string caseName(const testing::TestParamInfo<SelectionCase> &info)
{
    std::string name = info.param.name;
    // The cast inside the loop is needed because isalnum is undefined for negative char values,
    // which bytes above 127 can be.
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// ValuesIn makes one test per row, so a new row in the table is enough to add a test.
INSTANTIATE_TEST_SUITE_P(Table, AddressSelection, testing::ValuesIn(cases), caseName);

// An IPv4 entry without text and an entry of another family must both leave the outputs alone. The
// presets differ from each other, so swapped outputs would show as well.
TEST(AddressSelectionPreset, UntouchedOutputsKeepTheCallersText)
{
    std::string ipv4 = "preset four";
    std::string ipv6 = "preset six";
    platform::SelectAddresses({{AddressFamily::IPv4, ""}, {AddressFamily::Other, "x"}}, ipv4, ipv6);
    EXPECT_EQ(ipv4, "preset four");
    EXPECT_EQ(ipv6, "preset six");
}

} // namespace

// --- Addresses from the machine's interfaces ------------------------------------------------------

namespace {

using platform::AddressScope;
using platform::InterfaceAddress;

struct ScopeCase
{
    AddressFamily family;
    const char *text;
    AddressScope scope;
};

// clang-format off
const ScopeCase scopeCases[] = {
    {v4, "192.0.2.10", AddressScope::Global},
    {v4, "10.0.0.1", AddressScope::Global},
    {v4, "172.17.0.1", AddressScope::Global},
    {v4, "127.0.0.1", AddressScope::Loopback},
    {v4, "127.0.1.1", AddressScope::Loopback},
    {v4, "127.255.255.254", AddressScope::Loopback},
    {v4, "169.254.0.1", AddressScope::LinkLocal},
    {v4, "169.254.255.255", AddressScope::LinkLocal},
    {v4, "169.253.1.1", AddressScope::Global},
    {v4, "169.255.1.1", AddressScope::Global},
    {v4, "126.255.255.255", AddressScope::Global},
    {v4, "128.0.0.1", AddressScope::Global},
    {v4, "0.0.0.0", AddressScope::Invalid},
    {v4, "", AddressScope::Invalid},
    {v4, "192.0.2", AddressScope::Invalid},
    {v4, "192.0.2.10.1", AddressScope::Invalid},
    {v4, "192.0.2.256", AddressScope::Invalid},
    {v4, "192.0.2.1000", AddressScope::Invalid},
    {v4, "192..2.10", AddressScope::Invalid},
    {v4, "::1", AddressScope::Invalid},
    {v6, "::1", AddressScope::Loopback},
    {v6, "0:0:0:0:0:0:0:1", AddressScope::Loopback},
    {v6, "::ffff:127.0.1.1", AddressScope::Loopback},
    {v6, "::ffff:192.0.2.10", AddressScope::Global},
    {v6, "::ffff:169.254.3.4", AddressScope::LinkLocal},
    {v6, "fe80::1", AddressScope::LinkLocal},
    {v6, "fe80::fc:ff:fe00:1%eth0", AddressScope::LinkLocal},
    {v6, "FE80::1", AddressScope::LinkLocal},
    {v6, "febf:ffff::1", AddressScope::LinkLocal},
    {v6, "fec0::1", AddressScope::Global},
    {v6, "fe7f::1", AddressScope::Global},
    {v6, "fd00::2", AddressScope::Global},
    {v6, "2001:db8::10", AddressScope::Global},
    {v6, "2001:db8:0:0:1:2:3:4", AddressScope::Global},
    {v6, "::2", AddressScope::Global},
    {v6, "::", AddressScope::Invalid},
    {v6, "", AddressScope::Invalid},
    {v6, "2001:db8::1::2", AddressScope::Invalid},
    {v6, ":::1", AddressScope::Invalid},
    {v6, "2001:db8:1:2:3:4:5", AddressScope::Invalid},
    {v6, "2001:db8:1:2:3:4:5:6:7", AddressScope::Invalid},
    {v6, "2001:db8::12345", AddressScope::Invalid},
    {v6, "2001:db8::g", AddressScope::Invalid},
    {v6, "1.2.3.4::", AddressScope::Invalid},
    {v6, "192.0.2.10", AddressScope::Invalid},
    {other, "192.0.2.10", AddressScope::Invalid},
};
// clang-format on

class Scope : public testing::TestWithParam<ScopeCase>
{
};

TEST_P(Scope, OfText)
{
    // The text is streamed into the message because this suite has no naming function, and a bare
    // index would not tell which row failed.
    EXPECT_EQ(platform::ScopeOf(GetParam().family, GetParam().text), GetParam().scope) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, Scope, testing::ValuesIn(scopeCases));

// One getifaddrs entry: interface, up, current and permanent link address, family, text.
InterfaceAddress on(const char *name, const char *link, const char *permanent, AddressFamily family,
    const char *text, bool up = true)
{
    InterfaceAddress entry;
    entry.interfaceName = name;
    entry.up = up;
    // The current address can differ from the permanent one: the Wi-Fi rows use a randomised
    // current address, and a bond member carries the bond's address while its own survives as the
    // permanent one.
    entry.linkAddress = link;
    // Empty means unknown, in which case a match has to rest on the current address.
    entry.permanentAddress = permanent;
    entry.family = family;
    entry.text = text;
    return entry;
}

// An interface's link-layer entry, which also names interfaces without IP addresses.
InterfaceAddress linkOf(const char *name, const char *link, const char *permanent)
{
    // With no IP family and no text the entry can't be chosen as an address. It can still tie a
    // hardware address to an interface, as for the bond member eth1, which has no other entry.
    return on(name, link, permanent, other, "");
}

// The constants hold hardware addresses, while the quoted "eth0" in the rows is an interface name.
// They are bare upper-case digits; one row passes the same address as 00:16:d3:a1:b2:c3 and must
// match all the same.
const char eth0[] = "0016D3A1B2C3";
const char dock[] = "00E04C680001";
const char wifiPermanent[] = "A0C589112233";
// The current address of the Wi-Fi adapter in the randomised rows. It shares nothing with
// wifiPermanent, so a match on the current address alone would miss that adapter.
const char wifiRandom[] = "3EA1F0C4D5E6";

const std::vector<InterfaceAddress> loopback
    = {linkOf("lo", "", ""), on("lo", "", "", v4, "127.0.0.1"), on("lo", "", "", v6, "::1")};

// Adds the loopback interface to a row's entries. That is why machine rows without a usable IPv6
// address expect "::1" and not "N/A"; rows that need loopback last, down or absent write out their
// list themselves.
std::vector<InterfaceAddress> machine(std::vector<InterfaceAddress> entries)
{
    // Loopback goes in front, so a choice that merely took the first entry would fail.
    entries.insert(entries.begin(), loopback.begin(), loopback.end());
    return entries;
}

struct InterfaceCase
{
    const char *name;
    std::vector<InterfaceAddress> entries;
    // The hardware address whose interface is preferred, as found for the machine beforehand.
    // "NONE", an all-zero address or one that no entry carries prefers nothing, and list order
    // decides.
    std::string adapterAddress;
    std::string ipv4;
    std::string ipv6;
};

// clang-format off
const InterfaceCase interfaceCases[] = {
    {"stock machine", machine({linkOf("eth0", eth0, eth0), on("eth0", eth0, eth0, v4, "192.0.2.10"),
        on("eth0", eth0, eth0, v6, "fe80::216:d3ff:fea1:b2c3"), on("eth0", eth0, eth0, v6, "2001:db8::10")}),
     eth0, "192.0.2.10", "2001:db8::10"},
    {"dock listed first, built-in adapter gives the code",
     machine({linkOf("enx00e04c680001", dock, dock), on("enx00e04c680001", dock, dock, v4, "198.51.100.7"),
        on("enx00e04c680001", dock, dock, v6, "2001:db8:1::7"),
        linkOf("eth0", eth0, eth0), on("eth0", eth0, eth0, v4, "192.0.2.10"), on("eth0", eth0, eth0, v6, "2001:db8::10")}),
     eth0, "192.0.2.10", "2001:db8::10"},
    {"MAC line with separators and lower case",
     machine({on("eth1", dock, dock, v4, "198.51.100.7"), on("eth0", eth0, eth0, v4, "192.0.2.10")}),
     "00:16:d3:a1:b2:c3", "192.0.2.10", "::1"},
    {"randomised Wi-Fi found by its permanent address",
     machine({on("eth0", eth0, eth0, v4, "198.51.100.7"),
        linkOf("wlan0", wifiRandom, wifiPermanent), on("wlan0", wifiRandom, wifiPermanent, v4, "192.0.2.50"),
        on("wlan0", wifiRandom, wifiPermanent, v6, "2001:db8::50")}),
     wifiPermanent, "192.0.2.50", "2001:db8::50"},
    {"permanent address unknown, found by its current address",
     machine({on("eth1", dock, dock, v4, "198.51.100.7"), on("eth0", eth0, "", v4, "192.0.2.10")}),
     eth0, "192.0.2.10", "::1"},
    {"randomised Wi-Fi, permanent address unknown: list order",
     machine({on("eth0", eth0, eth0, v4, "198.51.100.7"), on("wlan0", wifiRandom, "", v4, "192.0.2.50")}),
     wifiPermanent, "198.51.100.7", "::1"},
    {"bond member gives the code, the bond holds the addresses",
     machine({on("docker0", "0242AC110001", "", v4, "172.17.0.1"),
        linkOf("eth0", eth0, eth0), linkOf("eth1", eth0, dock),
        linkOf("bond0", eth0, ""), on("bond0", eth0, "", v4, "192.0.2.10"), on("bond0", eth0, "", v6, "2001:db8::10")}),
     dock, "192.0.2.10", "2001:db8::10"},
    {"bridge over the adapter shares its address",
     machine({on("virbr0", "525400AABBCC", "", v4, "192.168.122.1"), linkOf("eth0", eth0, eth0),
        on("br0", eth0, "", v4, "192.0.2.10"), on("br0", eth0, "", v6, "fe80::1")}),
     eth0, "192.0.2.10", "fe80::1"},
    {"the adapter's own addresses before a stacked interface's",
     machine({on("eth0.100", eth0, "", v4, "198.51.100.7"), on("eth0", eth0, eth0, v4, "192.0.2.10")}),
     eth0, "192.0.2.10", "::1"},
    {"global elsewhere before the adapter's link-local",
     machine({on("eth0", eth0, eth0, v4, "169.254.10.20"), on("eth0", eth0, eth0, v6, "fe80::216:d3ff:fea1:b2c3"),
        on("tun0", "", "", v4, "10.8.0.6"), on("tun0", "", "", v6, "2001:db8:8::6")}),
     eth0, "10.8.0.6", "2001:db8:8::6"},
    {"link-local when the family has nothing else",
     machine({on("eth0", eth0, eth0, v4, "169.254.10.20"), on("eth0", eth0, eth0, v6, "fe80::216:d3ff:fea1:b2c3")}),
     eth0, "169.254.10.20", "fe80::216:d3ff:fea1:b2c3"},
    {"the adapter's link-local before another one's",
     machine({on("eth1", dock, dock, v6, "fe80::1"), on("eth0", eth0, eth0, v6, "fe80::2")}),
     eth0, "127.0.0.1", "fe80::2"},
    {"no MAC address: first global in the list's order",
     machine({on("docker0", "0242AC110001", "", v6, "fe80::42:acff:fe11:1"), on("eth0", eth0, eth0, v4, "192.0.2.10"),
        on("eth1", dock, dock, v4, "198.51.100.7"), on("eth0", eth0, eth0, v6, "2001:db8::10")}),
     "NONE", "192.0.2.10", "2001:db8::10"},
    {"MAC address of no interface: first global",
     machine({on("eth1", dock, dock, v4, "198.51.100.7"), on("eth0", eth0, eth0, v4, "192.0.2.10")}),
     "02FC00000099", "198.51.100.7", "::1"},
    {"all-zero MAC address prefers nothing",
     machine({on("eth1", dock, dock, v4, "198.51.100.7"), on("tun0", "", "", v4, "10.8.0.6")}),
     "000000000000", "198.51.100.7", "::1"},
    {"only loopback gives the loopback texts", loopback, eth0, "127.0.0.1", "::1"},
    {"127.0.1.1 alone still gives 127.0.0.1", {on("lo", "", "", v4, "127.0.1.1")}, eth0, "127.0.0.1", "N/A"},
    {"loopback listed after an address does not win",
     {on("eth0", eth0, eth0, v4, "192.0.2.10"), on("lo", "", "", v4, "127.0.0.1"), on("lo", "", "", v6, "::1")},
     eth0, "192.0.2.10", "::1"},
    {"nothing at all", {}, eth0, "N/A", "N/A"},
    {"interfaces that are down are passed over",
     {on("eth0", eth0, eth0, v4, "192.0.2.10", false), on("lo", "", "", v4, "127.0.0.1", false),
      on("eth1", dock, dock, v6, "2001:db8::7")},
     eth0, "N/A", "2001:db8::7"},
    {"unformattable and link-only entries are passed over",
     machine({on("eth0", eth0, eth0, v4, ""), linkOf("eth0", eth0, eth0), on("eth0", eth0, eth0, v4, "192.0.2.10")}),
     eth0, "192.0.2.10", "::1"},
};
// clang-format on

class InterfaceSelection : public testing::TestWithParam<InterfaceCase>
{
};

TEST_P(InterfaceSelection, PicksPerFamily)
{
    const InterfaceCase &c = GetParam();
    std::string ipv4 = "N/A";
    std::string ipv6 = "N/A";
    platform::SelectInterfaceAddresses(c.entries, c.adapterAddress, ipv4, ipv6);
    EXPECT_EQ(ipv4, c.ipv4);
    EXPECT_EQ(ipv6, c.ipv6);
}

// Same replacement as caseName, for the other parameter type. A comma followed by a blank turns
// into two underscores.
std::string interfaceCaseName(const testing::TestParamInfo<InterfaceCase> &info)
{
    std::string name = info.param.name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, InterfaceSelection, testing::ValuesIn(interfaceCases), interfaceCaseName);

// The single entry is up and matches the wanted adapter but has no IP address. A match alone must
// not write anything.
TEST(InterfaceSelectionPreset, NothingFoundKeepsTheCallersText)
{
    std::string ipv4 = "preset four";
    std::string ipv6 = "preset six";
    platform::SelectInterfaceAddresses({on("eth0", eth0, eth0, other, "")}, eth0, ipv4, ipv6);
    EXPECT_EQ(ipv4, "preset four");
    EXPECT_EQ(ipv6, "preset six");
}

} // namespace
