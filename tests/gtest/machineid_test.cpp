// The identification component's contract and its code derivation. Runs natively and under Wine:
// it checks statuses, formats and the fixed derivation vectors, never this machine's own values.
#include "machineid.h"
#include "machineid_derivation.h"
#include "machineid_platform.h"
#include "sha256.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const uint32_t kItems[] = {MID_SELECTOR_DISK_ID, MID_SELECTOR_MAC_ADDRESS, MID_SELECTOR_HARDWARE_KEY};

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

bool IsTextCode(const std::string &code)
{
    return code.size() == 16 && code.find_first_not_of(machineid::kCodeAlphabet) == std::string::npos;
}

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
    ASSERT_TRUE(machineid::Sha256("", 0, digest));
    EXPECT_EQ(
        Hex(digest, sizeof(digest)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string million(1000000, 'a');
    ASSERT_TRUE(machineid::Sha256(million.data(), million.size(), digest));
    EXPECT_EQ(
        Hex(digest, sizeof(digest)), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Derivation, InputNamesDomainAndSelector)
{
    EXPECT_EQ(machineid::DerivationInput(0x10, "001B21A4C3D2"), "KYRTessra/10/001B21A4C3D2");
    EXPECT_EQ(machineid::DerivationInput(0x4, "1A2B3C4D"), "KYRTessra/4/1A2B3C4D");
    EXPECT_EQ(machineid::DerivationInput(0x80, "fffe:0001:KEY-A1"), "KYRTessra/80/fffe:0001:KEY-A1");
    EXPECT_EQ(machineid::DerivationInput(0xAB, ""), "KYRTessra/AB/");
}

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
    const DerivationVector &vector = GetParam();
    uint32_t numeric = 0;
    ASSERT_TRUE(machineid::DeriveNumericCode(vector.selector, vector.identifier, &numeric));
    EXPECT_EQ(numeric, vector.numeric);
    std::string text;
    ASSERT_TRUE(machineid::DeriveTextCode(vector.selector, vector.identifier, &text));
    EXPECT_EQ(text, vector.text);
}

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
    EXPECT_EQ(machineid::ParseHardwareKeyIds(" FFFE:00aB , 1234:5678 "),
        (std::vector<UsbIdPair> {{0xfffe, 0x00ab}, {0x1234, 0x5678}}));
    EXPECT_EQ(machineid::ParseHardwareKeyIds("fffe:1,zzzz:0001,fffe:00012,,fffe0001,:,1234:5678"),
        (std::vector<UsbIdPair> {{0x1234, 0x5678}}));
    EXPECT_TRUE(machineid::ParseHardwareKeyIds("").empty());
}

TEST(HardwareKeyIds, IdentifierIsLowerCaseHexAndSerial)
{
    EXPECT_EQ(machineid::HardwareKeyIdentifier(0xFFFE, 0x1, "Ab-1"), "fffe:0001:Ab-1");
    EXPECT_EQ(machineid::HardwareKeyIdentifier(0x0, 0xABCD, ""), "0000:abcd:");
}

struct HardwareIdCase
{
    const char *id;
    bool matches;
    uint16_t vendor;
    uint16_t product;
};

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
    if (GetParam().matches) {
        EXPECT_EQ(pair, machineid::UsbIdPair(GetParam().vendor, GetParam().product));
    }
}

TEST(UsbHardwareIds, SerialIsTheLastPartOfTheInstanceId)
{
    EXPECT_EQ(machineid::InstanceSerial("USB\\VID_FFFE&PID_0001\\KEY-A1"), "KEY-A1");
    EXPECT_EQ(machineid::InstanceSerial("USB\\VID_FFFE&PID_0001\\5&1A2B3C&0&2"), "5&1A2B3C&0&2");
    EXPECT_EQ(machineid::InstanceSerial("no-separator"), "");
}

TEST(Contract, PrepareRecord)
{
    EXPECT_TRUE(IsFailure(PrepareRecord(nullptr)));
    IdentificationRecord record;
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
        uint32_t value = 0x12345678;
        EXPECT_EQ(NumericCode(&record, selector, &value), MID_ERROR_NOT_SELECTED);
        EXPECT_EQ(value, 0x12345678u);
        char buffer[17] = "untouched";
        EXPECT_EQ(TextCode(&record, selector, buffer, sizeof(buffer), nullptr), MID_ERROR_NOT_SELECTED);
        EXPECT_STREQ(buffer, "untouched");
    }
}

TEST(Contract, RecordNotPrepared)
{
    for (int fill : {0x00, 0xA5}) {
        IdentificationRecord record;
        std::memset(&record, fill, sizeof(record));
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
    for (uint32_t length : {0u, 1u, 16u})
        EXPECT_EQ(
            TextCode(&record, MID_SELECTOR_MAC_ADDRESS, buffer, length, nullptr), MID_ERROR_BUFFER_TOO_SMALL)
            << length;
    int reserved = 0;
    EXPECT_TRUE(IsFailure(TextCode(&record, MID_SELECTOR_MAC_ADDRESS, buffer, 17, &reserved)));
    EXPECT_TRUE(IsFailure(TextCode(&record, MID_SELECTOR_MAC_ADDRESS, nullptr, 17, nullptr)));
    EXPECT_TRUE(IsFailure(TextCode(nullptr, MID_SELECTOR_MAC_ADDRESS, buffer, 17, nullptr)));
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
    EXPECT_TRUE(IsFailure(QueryItems(0, &record, &found)));
    EXPECT_TRUE(IsFailure(QueryItems(0x4000, &record, &found)));
    EXPECT_TRUE(IsFailure(QueryItems(0x80000010u, &record, &found)));
}

TEST(Contract, AllItemsGiveHostNameAndPresentItems)
{
    IdentificationRecord record;
    std::memset(&record, 0xA5, sizeof(record)); // not prepared: the query prepares it
    uint32_t found = 0xFFFFFFFF;
    ASSERT_EQ(QueryItems(MID_SELECTOR_ALL, &record, &found), MID_OK);
    const std::size_t length = strnlen(record.hostName, sizeof(record.hostName));
    EXPECT_GT(length, 0u);
    EXPECT_LT(length, sizeof(record.hostName));
    EXPECT_EQ(
        found & ~uint32_t(MID_SELECTOR_DISK_ID | MID_SELECTOR_MAC_ADDRESS | MID_SELECTOR_HARDWARE_KEY), 0u);

    // Each item's own query agrees with the full one and yields codes derived from its identifier.
    const uint32_t all = found;
    for (uint32_t selector : kItems) {
        SCOPED_TRACE(selector);
        ASSERT_EQ(QueryItems(selector, &record, &found), MID_OK);
        EXPECT_EQ(found, all & selector);
        uint32_t value = 0;
        char buffer[17] = {};
        if (found == 0) {
            EXPECT_EQ(NumericCode(&record, selector, &value), MID_ERROR_NOT_SELECTED);
            EXPECT_EQ(TextCode(&record, selector, buffer, sizeof(buffer), nullptr), MID_ERROR_NOT_SELECTED);
            EXPECT_STREQ(record.adapterAddress, "");
            continue;
        }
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
        for (uint32_t other : kItems) {
            if (other != selector) {
                EXPECT_EQ(NumericCode(&record, other, &value), MID_ERROR_NOT_SELECTED);
            }
        }
        if (selector == MID_SELECTOR_MAC_ADDRESS) {
            const std::string address(record.adapterAddress);
            EXPECT_EQ(address.size(), 12u);
            EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
            EXPECT_NE(address, "000000000000");
        } else {
            EXPECT_STREQ(record.adapterAddress, "");
        }
    }
}

TEST(Contract, SeveralItemsSelectNone)
{
    IdentificationRecord record;
    ASSERT_EQ(PrepareRecord(&record), MID_OK);
    uint32_t found = 0;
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
    EXPECT_TRUE(IsFailure(EnumerateKeys(MID_SELECTOR_DISK_ID, &record, &out, 2, 0, 0)));
    EXPECT_TRUE(IsFailure(EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 1, 0, 0)));
    EXPECT_TRUE(IsFailure(EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 2, 0, 1)));
    EXPECT_TRUE(IsFailure(EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, nullptr, &out, 2, 0, 0)));
    EXPECT_TRUE(IsFailure(EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, nullptr, 2, 0, 0)));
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
    while (count < 64
        && (status = EnumerateKeys(MID_SELECTOR_HARDWARE_KEY, &record, &out, 2, count, 0)) == MID_OK) {
        uint32_t value = 0;
        EXPECT_EQ(NumericCode(&record, MID_SELECTOR_HARDWARE_KEY, &value), MID_OK);
        ++count;
    }
    ASSERT_EQ(status, MID_NO_KEY_AT_INDEX);
    uint32_t value = 0;
    EXPECT_EQ(NumericCode(&record, MID_SELECTOR_HARDWARE_KEY, &value), MID_ERROR_NOT_SELECTED);

    uint32_t found = 0;
    ASSERT_EQ(QueryItems(MID_SELECTOR_HARDWARE_KEY, &record, &found), MID_OK);
    EXPECT_EQ(found == MID_SELECTOR_HARDWARE_KEY, count > 0);
}
