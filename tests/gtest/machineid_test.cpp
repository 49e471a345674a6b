// The identification component's contract and its code derivation. Runs natively and under Wine:
// it checks statuses, formats and the fixed derivation vectors, never this machine's own values.
#include "machineid.h"
#include "machineid_adapters.h"
#include "machineid_derivation.h"
#include "machineid_platform.h"
#include "sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the identification component from its helpers up to its public calls. Tests of the
// helpers feed fixed input to hashing, code derivation, USB id parsing, adapter choice and the
// SMBIOS walk, and compare with literal results. The Contract tests call the real component on the
// host, so they accept missing items and derive the expected codes from the identifier left in the
// record. That record is the state the public calls share: it must be prepared, then a query for
// one item or an enumerated key selects an identifier, and only then do NumericCode and TextCode
// succeed.
const uint32_t kItems[] = {MID_SELECTOR_DISK_ID, MID_SELECTOR_MAC_ADDRESS, MID_SELECTOR_HARDWARE_KEY};

// Writes the high half of each byte first, in lower case, so a 32-byte digest becomes 64
// characters that compare directly with published digests.
std::string Hex(const uint8_t *bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

// Checks the form only: 16 characters, each from the derivation's own alphabet. An empty buffer
// fails on its size, so a code that was never written cannot pass.
bool IsTextCode(const std::string &code)
{
    return code.size() == 16 && code.find_first_not_of(machineid::kCodeAlphabet) == std::string::npos;
}

// MID_NO_KEY_AT_INDEX is the normal end of key enumeration, so it counts neither as success nor as
// failure here. Tests that use this helper require an error but leave open which one.
bool IsFailure(int status)
{
    return status != MID_OK && status != MID_NO_KEY_AT_INDEX;
}

} // namespace

TEST(Sha256, KnownDigests)
{
    uint8_t digest[machineid::kSha256Size] = {};
    ASSERT_TRUE(machineid::Sha256("abc", 3, digest));
    EXPECT_EQ(
        Hex(digest, sizeof(digest)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // With no data at all, the digest comes from the padding block alone.
    ASSERT_TRUE(machineid::Sha256("", 0, digest));
    EXPECT_EQ(
        Hex(digest, sizeof(digest)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // 1,000,000 bytes are exactly 15,625 blocks of 64, so this input runs the block loop many
    // times and leaves the padding in a block of its own.
    const std::string million(1000000, 'a');
    ASSERT_TRUE(machineid::Sha256(million.data(), million.size(), digest));
    EXPECT_EQ(
        Hex(digest, sizeof(digest)), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Derivation, InputNamesDomainAndSelector)
{
    // The hashed text is prefix, selector and identifier joined by slashes. The selector is
    // upper-case hex without 0x or leading zeros, so 0x4 gives "4" and 0xAB gives "AB". Any change
    // to this text changes the codes derived from it.
    EXPECT_EQ(machineid::DerivationInput(0x10, "001B21A4C3D2"), "KYRTessra/10/001B21A4C3D2");
    EXPECT_EQ(machineid::DerivationInput(0x4, "1A2B3C4D"), "KYRTessra/4/1A2B3C4D");
    EXPECT_EQ(machineid::DerivationInput(0x80, "fffe:0001:KEY-A1"), "KYRTessra/80/fffe:0001:KEY-A1");
    // An empty identifier keeps the slash before it, so the input is still well formed and still
    // yields a code.
    EXPECT_EQ(machineid::DerivationInput(0xAB, ""), "KYRTessra/AB/");
}

// One fixed derivation: the selector and identifier that go in, and both codes that must come out.
// These values pin the algorithm; if one stops matching, codes already derived from the same
// identifier no longer match either.
struct DerivationVector
{
    uint32_t selector;
    const char *identifier;
    uint32_t numeric;
    const char *text;
};

class DerivationVectors : public testing::TestWithParam<DerivationVector>
{
};

// Expected values computed independently with Python's hashlib over the documented input.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Fixed, DerivationVectors, testing::Values(
    DerivationVector{0x10, "001B21A4C3D2", 0xE2422600u, "B58X7SPQHKYMBQN1"},
    DerivationVector{0x10, "525400123456", 0xC4116A85u, "090BE06P09RB199V"},
    DerivationVector{0x10, "", 0xADA701B4u, "M3KVDHP5D67RER04"},
    DerivationVector{0x4, "3f1c9a2e-5b7d-4e8a-9c01-d2b4f6a8e0c3", 0xE987505Du, "04EV7AYM6NN5QAJ3"},
    DerivationVector{0x4, "1A2B3C4D", 0x28DBDFE9u, "AP7B96YCYV3E14MX"},
    DerivationVector{0x80, "fffe:0001:KEY-A1", 0x1CD64213u, "CDPBVMY8XZC3VH5K"},
    DerivationVector{0x80, "fffe:0001:", 0xBD78B318u, "5BAZFGK5KJXSFBJM"}));
// clang-format on

TEST_P(DerivationVectors, NumericAndTextCodes)
{
    // Both codes are derived from the same selector and identifier but through separate calls, so
    // each is checked on its own.
    const DerivationVector &vector = GetParam();
    uint32_t numeric = 0;
    ASSERT_TRUE(machineid::DeriveNumericCode(vector.selector, vector.identifier, &numeric));
    EXPECT_EQ(numeric, vector.numeric);
    std::string text;
    ASSERT_TRUE(machineid::DeriveTextCode(vector.selector, vector.identifier, &text));
    EXPECT_EQ(text, vector.text);
}

// Long identifiers are hashed whole. 255 bytes is the longest that the record always held whole, so
// its code is what it always was; at 256 bytes the last byte now counts.
TEST(Derivation, LongIdentifiersCountWhole)
{
    // The prefix has 10 characters, so adding 245 gives 255 bytes and adding 246 gives 256. The
    // last two identifiers have 301 bytes and differ only in the final one; hashing a shortened
    // copy would give them the same code.
    const std::string prefix = "fffe:0001:";
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {prefix + std::string(245, 'K'), "1C0DD1FF/V0HQ0VTAP7263CQN"},
        {prefix + std::string(246, 'K'), "980BF0E5/VZN3RF9VAB7977KB"},
        {prefix + std::string(290, 'S') + "A", "087603E9/B6H3E3NEEMB9DXG5"},
        {prefix + std::string(290, 'S') + "B", "69B68DE6/QDFC5JNC0RYQ0XD0"},
    };
    // Guards the boundary itself: if the prefix were edited, the first two vectors would no longer
    // sit on either side of the 255-byte limit.
    ASSERT_EQ(vectors[0].first.size(), 255u);
    for (const auto &vector : vectors) {
        uint32_t numeric = 0;
        std::string text;
        ASSERT_TRUE(machineid::DeriveNumericCode(0x80, vector.first, &numeric));
        ASSERT_TRUE(machineid::DeriveTextCode(0x80, vector.first, &text));
        // Eight hex digits and the terminator. The %08X format keeps leading zeros, which
        // "087603E9" needs in order to match.
        char hex[9];
        std::snprintf(hex, sizeof(hex), "%08X", numeric);
        // Adds the identifier's length to a failure message, which tells the vectors apart better
        // than hundreds of repeated letters.
        EXPECT_EQ(std::string(hex) + "/" + text, vector.second) << vector.first.size();
    }
}

// The hashed inputs are "KYRTessra/4/1A2B3C4D" and "KYRTessra/10/1A2B3C4D". Without the selector
// in the text, a disk and an adapter with equal identifiers would share a code.
TEST(Derivation, SelectorSeparatesItemsWithTheSameIdentifier)
{
    uint32_t disk = 0;
    uint32_t mac = 0;
    ASSERT_TRUE(machineid::DeriveNumericCode(0x4, "1A2B3C4D", &disk));
    ASSERT_TRUE(machineid::DeriveNumericCode(0x10, "1A2B3C4D", &mac));
    EXPECT_NE(disk, mac);
}

TEST(HardwareKeyIds, ParsesCommaList)
{
    using machineid::UsbIdPair;
    EXPECT_EQ(machineid::ParseHardwareKeyIds("fffe:0001,fffe:0002"),
        (std::vector<UsbIdPair> {{0xfffe, 0x0001}, {0xfffe, 0x0002}}));
    // Spaces around an entry are dropped and hex digits are read in either case. The pairs come
    // back in list order.
    EXPECT_EQ(machineid::ParseHardwareKeyIds(" FFFE:00aB , 1234:5678 "),
        (std::vector<UsbIdPair> {{0xfffe, 0x00ab}, {0x1234, 0x5678}}));
    // A bad entry is dropped without spoiling the rest of the list. Rejected here are a product of
    // one digit, a vendor that is not hex, a product of five digits, an empty entry, one without a
    // colon and a lone colon; only 1234:5678 remains.
    EXPECT_EQ(machineid::ParseHardwareKeyIds("fffe:1,zzzz:0001,fffe:00012,,fffe0001,:,1234:5678"),
        (std::vector<UsbIdPair> {{0x1234, 0x5678}}));
    EXPECT_TRUE(machineid::ParseHardwareKeyIds("").empty());
}

TEST(HardwareKeyIds, IdentifierIsLowerCaseHexAndSerial)
{
    // Vendor and product are padded to four lower-case digits, so 0x1 becomes "0001", while the
    // serial keeps its own case. The identifier is hashed as text, so a change of case or padding
    // would change the code.
    EXPECT_EQ(machineid::HardwareKeyIdentifier(0xFFFE, 0x1, "Ab-1"), "fffe:0001:Ab-1");
    // The second colon stays when there is no serial, which keeps the identifier's shape the same
    // for keys with and without one.
    EXPECT_EQ(machineid::HardwareKeyIdentifier(0x0, 0xABCD, ""), "0000:abcd:");
}

// One Windows hardware id and what parsing it must give. The vendor and product fields matter only
// when matches is true.
struct HardwareIdCase
{
    const char *id;
    bool matches;
    uint16_t vendor;
    uint16_t product;
};

// The cases accept a vendor and product of four hex digits, in either case, with an optional
// four-digit revision. An id with an MI_ part names one interface of a device rather than the
// device itself, so it is refused even when its vendor and product are well formed.
class UsbHardwareIds : public testing::TestWithParam<HardwareIdCase>
{
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Windows, UsbHardwareIds, testing::Values(
    HardwareIdCase{"USB\\VID_FFFE&PID_0001", true, 0xfffe, 0x0001},
    HardwareIdCase{"USB\\VID_FFFE&PID_0002&REV_0100", true, 0xfffe, 0x0002},
    HardwareIdCase{"usb\\vid_abcd&pid_12ef", true, 0xabcd, 0x12ef},
    HardwareIdCase{"USB\\VID_FFFE&PID_0001&MI_00", false, 0, 0},
    HardwareIdCase{"USB\\VID_FFFE&PID_0001&REV_0100&MI_00", false, 0, 0},
    HardwareIdCase{"USB\\VID_FFFE&PID_0001&REV_01", false, 0, 0},
    HardwareIdCase{"USB\\VID_FFFE&PID_00", false, 0, 0},
    HardwareIdCase{"USB\\VID_FFFG&PID_0001", false, 0, 0},
    HardwareIdCase{"HID\\VID_FFFE&PID_0001", false, 0, 0},
    HardwareIdCase{"USB\\Class_03&SubClass_01", false, 0, 0},
    HardwareIdCase{"", false, 0, 0}));
// clang-format on

TEST_P(UsbHardwareIds, MatchesTheDeviceOnly)
{
    machineid::UsbIdPair pair {0, 0};
    EXPECT_EQ(machineid::ParseUsbHardwareId(GetParam().id, &pair), GetParam().matches);
    // The pair is compared only after a match, so these cases do not settle what it holds after a
    // refusal.
    if (GetParam().matches) {
        EXPECT_EQ(pair, machineid::UsbIdPair(GetParam().vendor, GetParam().product));
    }
}

TEST(UsbHardwareIds, SerialIsTheLastPartOfTheInstanceId)
{
    EXPECT_EQ(machineid::InstanceSerial("USB\\VID_FFFE&PID_0001\\KEY-A1"), "KEY-A1");
    // InstanceSerial only cuts at the last backslash and hands back a port-based name as it is.
    // Deciding whether that part is a real serial is left to KeySerial, tested further down.
    EXPECT_EQ(machineid::InstanceSerial("USB\\VID_FFFE&PID_0001\\5&1A2B3C&0&2"), "5&1A2B3C&0&2");
    // Without a backslash there is no instance part, and the result is empty rather than the whole
    // text.
    EXPECT_EQ(machineid::InstanceSerial("no-separator"), "");
}

TEST(Contract, PrepareRecord)
{
    EXPECT_TRUE(IsFailure(PrepareRecord(nullptr)));
    IdentificationRecord record;
    // Fills the record with non-zero bytes first, so the empty strings below can only come from
    // PrepareRecord.
    std::memset(&record, 0x5A, sizeof(record));
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    EXPECT_STREQ(record.hostName, "");
    EXPECT_STREQ(record.adapterAddress, "");
}

TEST(Contract, CodesNeedASelection)
{
    IdentificationRecord record;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    for (uint32_t selector : kItems) {
        // A recognisable value that must survive the call: NumericCode does not write its output
        // when nothing is selected. The "untouched" buffer checks the same for TextCode.
        uint32_t value = 0x12345678;
        EXPECT_EQ(NumericCode(&record, selector, &value), MID_ERROR_NOT_SELECTED);
        EXPECT_EQ(value, 0x12345678u);
        // 17 bytes are the smallest buffer TextCode takes: 16 code characters and the terminator.
        char buffer[17] = "untouched";
        EXPECT_EQ(TextCode(&record, selector, buffer, sizeof(buffer), nullptr), MID_ERROR_NOT_SELECTED);
        EXPECT_STREQ(buffer, "untouched");
    }
}

TEST(Contract, RecordNotPrepared)
{
    // Tries both zeroed memory and arbitrary bytes, since a caller may pass either without
    // preparing the record first.
    for (int fill : {0x00, 0xA5}) {
        IdentificationRecord record;
        std::memset(&record, fill, sizeof(record));
        // Marks the adapter as selected by hand, so the selection cannot be what is missing. The
        // calls must still notice that the record was never prepared.
        record.selected = MID_SELECTOR_MAC_ADDRESS;
        uint32_t value = 0;
        EXPECT_EQ(NumericCode(&record, MID_SELECTOR_MAC_ADDRESS, &value), MID_ERROR_RECORD_NOT_PREPARED);
        char buffer[17] = {};
        EXPECT_EQ(TextCode(&record, MID_SELECTOR_MAC_ADDRESS, buffer, sizeof(buffer), nullptr),
            MID_ERROR_RECORD_NOT_PREPARED);
    }
}

TEST(Contract, TextCodeArguments)
{
    IdentificationRecord record;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    char buffer[32] = "untouched";
    // 16 is refused because the terminator would not fit. The record is prepared but has nothing
    // selected, so getting this status also shows that the length is checked before the selection.
    for (uint32_t length : {0u, 1u, 16u})
        EXPECT_EQ(
            TextCode(&record, MID_SELECTOR_MAC_ADDRESS, buffer, length, nullptr), MID_ERROR_BUFFER_TOO_SMALL)
            << length;
    int reserved = 0;
    EXPECT_TRUE(IsFailure(TextCode(&record, MID_SELECTOR_MAC_ADDRESS, buffer, 17, &reserved)));
    EXPECT_TRUE(IsFailure(TextCode(&record, MID_SELECTOR_MAC_ADDRESS, nullptr, 17, nullptr)));
    EXPECT_TRUE(IsFailure(TextCode(nullptr, MID_SELECTOR_MAC_ADDRESS, buffer, 17, nullptr)));
    // None of the refused calls above may have written to the buffer, not even a terminator.
    EXPECT_STREQ(buffer, "untouched");
    uint32_t value = 0;
    EXPECT_TRUE(IsFailure(NumericCode(nullptr, MID_SELECTOR_MAC_ADDRESS, &value)));
    EXPECT_TRUE(IsFailure(NumericCode(&record, MID_SELECTOR_MAC_ADDRESS, nullptr)));
}

TEST(Contract, QueryItemsArguments)
{
    IdentificationRecord record;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    uint32_t found = 0;
    EXPECT_TRUE(IsFailure(QueryItems(MID_SELECTOR_ALL, nullptr, &found)));
    EXPECT_TRUE(IsFailure(QueryItems(MID_SELECTOR_ALL, &record, nullptr)));
    // An empty selector is an error, not a query that finds nothing.
    EXPECT_TRUE(IsFailure(QueryItems(0, &record, &found)));
    EXPECT_TRUE(IsFailure(QueryItems(0x4000, &record, &found)));
    // Combines 0x10, the selector used by the derivation vectors above, with an extra high bit. A
    // usable bit does not excuse an unknown one: the whole request is refused.
    EXPECT_TRUE(IsFailure(QueryItems(0x80000010u, &record, &found)));
}

TEST(Contract, AllItemsGiveHostNameAndPresentItems)
{
    IdentificationRecord record;
    std::memset(&record, 0xA5, sizeof(record)); // not prepared: the query prepares it
    // Starts with all bits set, so a query that left the output alone would fail the mask check
    // below.
    uint32_t found = 0xFFFFFFFF;
    ASSERT_EQ(QueryItems(MID_SELECTOR_ALL, &record, &found), MID_OK);
    // strnlen stops at the end of the array. If the terminator were missing, length would equal
    // the array size and the upper check would fail instead of the test reading on.
    const std::size_t length = strnlen(record.hostName, sizeof(record.hostName));
    EXPECT_GT(length, 0u);
    EXPECT_LT(length, sizeof(record.hostName));
    // Only the three item bits may be set. None of them is required, because the host may lack a
    // disk id, an adapter or a key.
    EXPECT_EQ(
        found & ~uint32_t(MID_SELECTOR_DISK_ID | MID_SELECTOR_MAC_ADDRESS | MID_SELECTOR_HARDWARE_KEY), 0u);

    // Each item's own query agrees with the full one and yields codes derived from its identifier.
    const uint32_t all = found;
    for (uint32_t selector : kItems) {
        SCOPED_TRACE(selector);
        // An absent item is not an error: the query still returns MID_OK, and found is then 0.
        ASSERT_EQ(QueryItems(selector, &record, &found), MID_OK);
        EXPECT_EQ(found, all & selector);
        uint32_t value = 0;
        char buffer[17] = {};
        // With the item absent, the record must hold no selection and no adapter address, even
        // though earlier passes of this loop used the same record.
        if (found == 0) {
            EXPECT_EQ(NumericCode(&record, selector, &value), MID_ERROR_NOT_SELECTED);
            EXPECT_EQ(TextCode(&record, selector, buffer, sizeof(buffer), nullptr), MID_ERROR_NOT_SELECTED);
            EXPECT_STREQ(record.adapterAddress, "");
            continue;
        }
        // The expected codes are derived again from the identifier that the query left in the
        // record, so the check works on any host without knowing its values.
        const std::string identifier(record.identifier);
        uint32_t expected = 0;
        std::string expectedText;
        ASSERT_TRUE(machineid::DeriveNumericCode(selector, identifier, &expected));
        ASSERT_TRUE(machineid::DeriveTextCode(selector, identifier, &expectedText));
        ASSERT_EQ(NumericCode(&record, selector, &value), MID_OK);
        EXPECT_EQ(value, expected);
        ASSERT_EQ(TextCode(&record, selector, buffer, sizeof(buffer), nullptr), MID_OK);
        EXPECT_TRUE(IsTextCode(buffer)) << buffer;
        EXPECT_EQ(std::string(buffer), expectedText);
        // A record holds one selection at a time. Asking for another item's code must fail instead
        // of returning the selected item's code under the wrong selector.
        for (uint32_t other : kItems) {
            if (other != selector) {
                EXPECT_EQ(NumericCode(&record, other, &value), MID_ERROR_NOT_SELECTED);
            }
        }
        // The address, when present, is 12 upper-case hex digits without separators, the same form
        // that AddressText produces.
        if (selector == MID_SELECTOR_MAC_ADDRESS) {
            const std::string address(record.adapterAddress);
            EXPECT_EQ(address.size(), 12u);
            EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
            EXPECT_NE(address, "000000000000");
        } else {
            // The adapter comes before the hardware key in kItems, so on a host with both this
            // also shows that a new query clears the address left by the previous one.
            EXPECT_STREQ(record.adapterAddress, "");
        }
    }
}

TEST(Contract, SeveralItemsSelectNone)
{
    IdentificationRecord record;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    uint32_t found = 0;
    // A query for two items reports which are present but selects neither, even if only one is
    // found. A caller who wants a code has to query that single item afterwards.
    ASSERT_EQ(QueryItems(MID_SELECTOR_DISK_ID | MID_SELECTOR_MAC_ADDRESS, &record, &found), MID_OK);
    EXPECT_EQ(found & ~uint32_t(MID_SELECTOR_DISK_ID | MID_SELECTOR_MAC_ADDRESS), 0u);
    uint32_t value = 0;
    EXPECT_EQ(NumericCode(&record, MID_SELECTOR_DISK_ID, &value), MID_ERROR_NOT_SELECTED);
    EXPECT_EQ(NumericCode(&record, MID_SELECTOR_MAC_ADDRESS, &value), MID_ERROR_NOT_SELECTED);
}

TEST(Contract, EnumerateKeysArguments)
{
    IdentificationRecord record;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    uint32_t out = 0;
    // Each of these calls spoils one argument: the selector, the fourth argument, which must be 2,
    // the last one, which must be 0, the record, and the output. IsFailure rejects
    // MID_NO_KEY_AT_INDEX, so on a host without keys these calls cannot pass by merely finding
    // nothing.
    EXPECT_TRUE(IsFailure(EnumerateKeys(MID_SELECTOR_DISK_ID, &record, &out, 2, 0, 0)));
    EXPECT_TRUE(IsFailure(EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 1, 0, 0)));
    EXPECT_TRUE(IsFailure(EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 2, 0, 1)));
    EXPECT_TRUE(IsFailure(EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, nullptr, &out, 2, 0, 0)));
    EXPECT_TRUE(IsFailure(EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, nullptr, 2, 0, 0)));
    // An index far past the last key ends the enumeration normally; it is not treated as a bad
    // argument.
    EXPECT_EQ(
        EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 2, 0xFFFFFFFFu, 0), MID_NO_KEY_AT_INDEX);
}

TEST(Contract, EnumerateKeysEndsWith211AndAgreesWithQuery)
{
    IdentificationRecord record;
    std::memset(&record, 0, sizeof(record)); // not prepared, as the program passes it
    uint32_t out = 0;
    uint32_t count = 0;
    int status = MID_OK;
    // Walks the keys from index 0 until a call returns something other than MID_OK. The limit of
    // 64 stops a walk that never ends; status is then still MID_OK, and the assertion after the
    // loop fails.
    while (count < 64
        && (status = EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 2, count, 0)) == MID_OK) {
        uint32_t value = 0;
        // Each key found becomes the record's selection, so its code can be read before moving on
        // to the next index.
        EXPECT_EQ(NumericCode(&record, MID_SELECTOR_HARDWARE_KEY, &value), MID_OK);
        ++count;
    }
    ASSERT_EQ(status, MID_NO_KEY_AT_INDEX);
    uint32_t value = 0;
    // The call that ends the walk also drops the selection, so the last key's code cannot be read
    // by mistake. The status is "not selected" rather than "not prepared" even with no keys at
    // all, so EnumerateKeys prepares the record it was given.
    EXPECT_EQ(NumericCode(&record, MID_SELECTOR_HARDWARE_KEY, &value), MID_ERROR_NOT_SELECTED);

    uint32_t found = 0;
    ASSERT_EQ(QueryItems(MID_SELECTOR_HARDWARE_KEY, &record, &found), MID_OK);
    // QueryItems and the enumeration must agree on whether a key is present: the bit is set
    // exactly when the walk found at least one.
    EXPECT_EQ(found == MID_SELECTOR_HARDWARE_KEY, count > 0);
}

// --- Adapter policy --------------------------------------------------------------------------------

namespace {

// Builds an adapter that has its own address and the same bus location as the others, so two
// candidates differ only in name until a test changes more. Fields not set here keep the struct's
// defaults.
machineid::AdapterCandidate Candidate(const std::string &name, const std::string &current, bool own = true)
{
    machineid::AdapterCandidate candidate;
    candidate.name = name;
    candidate.currentAddress = current;
    candidate.currentIsOwn = own;
    candidate.busLocation = "/sys/devices/pci0000:00/0000:00:1f.6";
    return candidate;
}

} // namespace

TEST(AdapterPolicy, AddressText)
{
    const uint8_t address[6] = {0x00, 0x1b, 0x21, 0xa4, 0xc3, 0xd2};
    EXPECT_EQ(machineid::AddressText(address, 6), "001B21A4C3D2");
    // Only six-byte addresses have a text form. Other lengths and the all-zero address give an
    // empty string, which the policy treats as no address.
    EXPECT_EQ(machineid::AddressText(address, 5), "");
    const uint8_t zero[6] = {};
    EXPECT_EQ(machineid::AddressText(zero, 6), "");
}

// One adapter's three possible addresses and the one that must identify it. The name becomes part
// of the test's name, so it has to be unique and limited to letters, digits and underscores.
struct IdentityCase
{
    const char *name;
    const char *saved;
    const char *permanent;
    const char *current;
    bool own;
    const char *expected;
};

// The saved address wins, then the permanent one, then the current one, but the last only if it is
// the adapter's own. An unusable value falls through to the next: an all-zero permanent address or
// a saved one written with colons counts as unknown. If nothing is left, the adapter has no
// identity.
class IdentityAddresses : public testing::TestWithParam<IdentityCase>
{
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Policy, IdentityAddresses, testing::Values(
    IdentityCase{"own_current", "", "", "001122AABBCC", true, "001122AABBCC"},
    IdentityCase{"random_current_no_permanent", "", "", "7A1122AABBCC", false, ""},
    IdentityCase{"random_current_permanent", "", "001122333333", "7A1122AABBCC", false, "001122333333"},
    IdentityCase{"permanent_before_own_current", "", "001122333333", "001122AABBCC", true, "001122333333"},
    IdentityCase{"bond_member_saved_first", "001122DDEEFF", "001122333333", "001122AABBCC", false, "001122DDEEFF"},
    IdentityCase{"zero_permanent_is_unknown", "", "000000000000", "001122AABBCC", true, "001122AABBCC"},
    IdentityCase{"malformed_saved_ignored", "00:11:22:dd:ee:ff", "", "001122AABBCC", true, "001122AABBCC"},
    IdentityCase{"nothing", "", "", "", true, ""}),
    [](const testing::TestParamInfo<IdentityCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_P(IdentityAddresses, SavedPermanentOrOwnCurrent)
{
    machineid::AdapterCandidate candidate = Candidate("eth0", GetParam().current, GetParam().own);
    candidate.savedAddress = GetParam().saved;
    candidate.permanentAddress = GetParam().permanent;
    EXPECT_EQ(machineid::IdentityAddress(candidate), GetParam().expected);
}

// Each rule, with every later rule pulling the other way.
TEST(AdapterPolicy, RankingRulesInOrder)
{
    // Being built in outweighs everything else: this adapter is wireless, has no firmware index,
    // and has the later location and name, yet it ranks first.
    machineid::AdapterCandidate builtIn = Candidate("z-builtin", "001122000001");
    builtIn.wireless = true;
    builtIn.busLocation = "9";
    machineid::AdapterCandidate removable = Candidate("a-removable", "001122000002");
    removable.removable = true;
    removable.hasFirmwareIndex = true;
    removable.firmwareIndex = 1;
    removable.busLocation = "1";
    EXPECT_TRUE(machineid::RanksBefore(builtIn, removable));
    EXPECT_FALSE(machineid::RanksBefore(removable, builtIn));

    // Among built-in adapters, wired goes before wireless, even when the wireless one has a
    // firmware index and the earlier location and name.
    machineid::AdapterCandidate wired = Candidate("z-wired", "001122000003");
    wired.busLocation = "9";
    machineid::AdapterCandidate wireless = Candidate("a-wireless", "001122000004");
    wireless.wireless = true;
    wireless.hasFirmwareIndex = true;
    wireless.firmwareIndex = 1;
    wireless.busLocation = "1";
    EXPECT_TRUE(machineid::RanksBefore(wired, wireless));
    EXPECT_FALSE(machineid::RanksBefore(wireless, wired));

    machineid::AdapterCandidate first = Candidate("z-first", "001122000005");
    first.hasFirmwareIndex = true;
    first.firmwareIndex = 1;
    first.busLocation = "9";
    machineid::AdapterCandidate second = Candidate("a-second", "001122000006");
    second.hasFirmwareIndex = true;
    second.firmwareIndex = 2;
    second.busLocation = "1";
    // An adapter without a firmware index ranks after any that has one. Its location "0" would put
    // it first if the index were not looked at before the location.
    machineid::AdapterCandidate unnumbered = Candidate("a-unnumbered", "001122000007");
    unnumbered.busLocation = "0";
    EXPECT_TRUE(machineid::RanksBefore(first, second));
    EXPECT_TRUE(machineid::RanksBefore(second, unnumbered));
    EXPECT_FALSE(machineid::RanksBefore(unnumbered, second));

    // Locations are compared as text. These two first differ at "19.0" against "1c.0", and the
    // digit 9 sorts before the letter c.
    machineid::AdapterCandidate early = Candidate("z-early", "001122000008");
    early.busLocation = "/sys/devices/pci0000:00/0000:00:19.0";
    machineid::AdapterCandidate late = Candidate("a-late", "001122000009");
    late.busLocation = "/sys/devices/pci0000:00/0000:00:1c.0/0000:03:00.0";
    EXPECT_TRUE(machineid::RanksBefore(early, late));
    // An empty location would come first in a plain text comparison, so it needs a rule of its own
    // that places it last.
    machineid::AdapterCandidate unlocated = Candidate("0-unlocated", "00112200000C");
    unlocated.busLocation.clear();
    EXPECT_TRUE(machineid::RanksBefore(late, unlocated));
    EXPECT_FALSE(machineid::RanksBefore(unlocated, late));

    const machineid::AdapterCandidate eth0 = Candidate("eth0", "00112200000A");
    const machineid::AdapterCandidate eth1 = Candidate("eth1", "00112200000B");
    EXPECT_TRUE(machineid::RanksBefore(eth0, eth1));
    // An adapter does not rank before itself. Sorting and minimum searches in the standard library
    // need this of a comparison; returning true for equal elements would make their behaviour
    // undefined.
    EXPECT_FALSE(machineid::RanksBefore(eth0, eth0));
}

TEST(AdapterPolicy, ChoiceSkipsAdaptersWithoutIdentity)
{
    EXPECT_EQ(machineid::ChooseAdapter({}), -1);
    // Its current address is not its own, and it has neither a saved nor a permanent one, so
    // IdentityAddress is empty and ChooseAdapter has nothing to pick: it returns -1, as for an
    // empty list.
    machineid::AdapterCandidate random = Candidate("wlan0", "7A3E91C405D6", false);
    random.wireless = true;
    EXPECT_EQ(machineid::ChooseAdapter({random}), -1);
    machineid::AdapterCandidate usb = Candidate("eth0", "B827EB000001");
    usb.removable = true;
    usb.busLocation = "/sys/devices/platform/soc/3f980000.usb/usb1/1-1/1-1.1/1-1.1:1.0";
    // A random address is passed over, even built-in; a removable adapter alone is still chosen.
    EXPECT_EQ(machineid::ChooseAdapter({random, usb}), 1);
    // A permanent address gives the built-in adapter an identity, so it can be chosen again. It
    // now wins at index 0 although it is wireless and the other is wired, because removability is
    // ranked first.
    random.permanentAddress = "3C58C29E4107";
    EXPECT_EQ(machineid::ChooseAdapter({random, usb}), 0);
}

// --- Hardware keys ---------------------------------------------------------------------------------

struct SerialCase
{
    const char *name;
    const char *instanceId;
    bool capabilitiesKnown;
    bool uniqueId;
    const char *serial;
};

// When the capabilities are known, they alone decide: "A&B" is kept as a serial and "KEYA1" is
// dropped, whatever the text looks like. When they are unknown, an ampersand marks the part as a
// port-based name and it is dropped.
class KeySerials : public testing::TestWithParam<SerialCase>
{
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Windows, KeySerials, testing::Values(
    SerialCase{"unique", "USB\\VID_FFFE&PID_0001\\KEY-A1", true, true, "KEY-A1"},
    SerialCase{"unique_with_ampersand", "USB\\VID_FFFE&PID_0001\\A&B", true, true, "A&B"},
    SerialCase{"port_name", "USB\\VID_FFFE&PID_0001\\5&1A2B3C&0&2", true, false, ""},
    SerialCase{"no_unique_id_without_ampersand", "USB\\VID_FFFE&PID_0001\\KEYA1", true, false, ""},
    SerialCase{"unknown_port_name", "USB\\VID_FFFE&PID_0001\\5&1A2B3C&0&2", false, false, ""},
    SerialCase{"unknown_serial", "USB\\VID_FFFE&PID_0001\\KEY-A1", false, false, "KEY-A1"}),
    [](const testing::TestParamInfo<SerialCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_P(KeySerials, PortNamesAreNoSerial)
{
    EXPECT_EQ(machineid::KeySerial(GetParam().instanceId, GetParam().capabilitiesKnown, GetParam().uniqueId),
        GetParam().serial);
}

// The same key in two ports: the same identifier, and the code that a serial-less key always had.
TEST(HardwareKeyIds, KeyWithoutSerialDoesNotDependOnThePort)
{
    // Only the port-based part differs between the two ids. KeySerial drops it, which leaves
    // vendor and product; for the same reason, two keys of one model without serials share an
    // identifier and a code.
    const std::string first = machineid::HardwareKeyIdentifier(
        0xfffe, 1, machineid::KeySerial("USB\\VID_FFFE&PID_0001\\5&1A2B3C&0&2", true, false));
    const std::string second = machineid::HardwareKeyIdentifier(
        0xfffe, 1, machineid::KeySerial("USB\\VID_FFFE&PID_0001\\5&77EE01&0&4", true, false));
    EXPECT_EQ(first, "fffe:0001:");
    EXPECT_EQ(second, first);
    uint32_t numeric = 0;
    ASSERT_TRUE(machineid::DeriveNumericCode(0x80, first, &numeric));
    // The same number as the fixed vector for "fffe:0001:", reached here through KeySerial and
    // HardwareKeyIdentifier.
    EXPECT_EQ(numeric, 0xBD78B318u);
}

// --- Firmware on-board index (SMBIOS type 41) ------------------------------------------------------

TEST(OnboardDevices, ReadsType41AndSkipsStrings)
{
    // clang-format off
    const uint8_t table[] = {
        // type 0 with one string
        0, 4, 0x00, 0x00, 'B', 'I', 'O', 'S', 0, 0,
        // type 41: "Onboard LAN 2", Ethernet enabled, instance 2, segment 0, bus 0, device 0x19 function 0
        41, 11, 0x01, 0x00, 1, 0x85, 2, 0x00, 0x00, 0x00, 0xC8, 'L', 'A', 'N', '2', 0, 0,
        // type 41 without strings: instance 1, bus 3, device 0 function 0
        41, 11, 0x02, 0x00, 0, 0x85, 1, 0x00, 0x00, 0x03, 0x00, 0, 0,
        // type 41 too short
        41, 10, 0x03, 0x00, 0, 0x85, 3, 0x00, 0x00, 0x04, 0, 0,
        // end of table, then something that must not be read
        127, 4, 0xFF, 0xFF, 0, 0,
        41, 11, 0x04, 0x00, 0, 0x85, 9, 0x00, 0x00, 0x05, 0x00, 0, 0};
    // clang-format on
    const std::vector<machineid::OnboardDevice> devices = machineid::OnboardDevices(table, sizeof(table));
    // Two of the five structures before and after the end marker count. Type 0 is passed over
    // along with its string, the type 41 entry of length 10 lacks the device and function byte at
    // offset 10, and type 127 ends the walk before the last entry.
    ASSERT_EQ(devices.size(), 2u);
    uint32_t index = 0;
    // Lookup is by bus and by the combined device and function byte: device 0x19, function 0 gives
    // 0x19 * 8 + 0 = 0xC8. The result is the instance number, here 2.
    EXPECT_TRUE(machineid::OnboardIndex(devices, 0, 0xC8, &index));
    EXPECT_EQ(index, 2u);
    EXPECT_TRUE(machineid::OnboardIndex(devices, 3, 0x00, &index));
    EXPECT_EQ(index, 1u);
    // Bus 4 belongs to the entry that is too short and bus 5 to the one behind the end marker, so
    // neither may be found.
    EXPECT_FALSE(machineid::OnboardIndex(devices, 4, 0x00, &index));
    EXPECT_FALSE(machineid::OnboardIndex(devices, 5, 0x00, &index));
}

TEST(OnboardDevices, TruncatedTablesEndTheWalk)
{
    const uint8_t table[] = {41, 11, 0x01, 0x00, 1, 0x85, 2, 0x00, 0x00, 0x00, 0xC8};
    // Sizes 0 to 10 cut the single 11-byte structure short. It must then be left out whole,
    // without reading past the given size.
    for (std::size_t size = 0; size < sizeof(table); ++size)
        EXPECT_TRUE(machineid::OnboardDevices(table, size).empty()) << size;
    // All 11 bytes are enough, even though the string area that should follow is missing.
    EXPECT_EQ(machineid::OnboardDevices(table, sizeof(table)).size(), 1u);
    // The first structure claims a length of 2, less than its own 4-byte header, so the start of
    // the next one cannot be trusted. The walk stops there and the complete entry behind it is not
    // reported.
    const uint8_t bad[] = {41, 2, 0, 0, 41, 11, 0x01, 0x00, 1, 0x85, 2, 0x00, 0x00, 0x00, 0xC8, 0, 0};
    EXPECT_TRUE(machineid::OnboardDevices(bad, sizeof(bad)).empty());
}
