// The choice of the one IPv4 and one IPv6 address from the host name lookup's list.
#include "platform/addressselection.h"

#include <gtest/gtest.h>

#include <cctype>

using platform::AddressFamily;
using platform::HostAddress;

namespace {

struct SelectionCase
{
    const char *name;
    std::vector<HostAddress> entries;
    std::string ipv4;
    std::string ipv6;
};

const AddressFamily v4 = AddressFamily::IPv4;
const AddressFamily v6 = AddressFamily::IPv6;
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
    std::string ipv4 = "N/A";
    std::string ipv6 = "N/A";
    platform::SelectAddresses(c.entries, ipv4, ipv6);
    EXPECT_EQ(ipv4, c.ipv4);
    EXPECT_EQ(ipv6, c.ipv6);
}

std::string caseName(const testing::TestParamInfo<SelectionCase> &info)
{
    std::string name = info.param.name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, AddressSelection, testing::ValuesIn(cases), caseName);

TEST(AddressSelectionPreset, UntouchedOutputsKeepTheCallersText)
{
    std::string ipv4 = "preset four";
    std::string ipv6 = "preset six";
    platform::SelectAddresses({{AddressFamily::IPv4, ""}, {AddressFamily::Other, "x"}}, ipv4, ipv6);
    EXPECT_EQ(ipv4, "preset four");
    EXPECT_EQ(ipv6, "preset six");
}

} // namespace
