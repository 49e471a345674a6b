/*
 * Locking code derivation, the same on every platform.
 *
 * An item's raw identifier is its platform's own name for it:
 *   MAC address 0x10   the chosen adapter's identity (permanent) address, 12 upper-case hex digits
 *                      ("00163E5A01B2"); machineid_adapters.h says which adapter and which address;
 *   disk ID 0x4        Linux: the root file system's UUID in lower case;
 *                      Windows: the system volume's serial number, 8 upper-case hex digits;
 *   hardware key 0x80  "vendor:product:serial", vendor and product as 4 lower-case hex digits,
 *                      the serial as the device reports it. A key without a serial number is
 *                      "vendor:product:" with nothing after the second colon: only what does not
 *                      depend on the port it sits in (not its revision either, which a firmware
 *                      update changes).
 *
 * digest = SHA-256 over the UTF-8 bytes of "KYRTessra/" + selector + "/" + identifier, the selector
 * written in upper-case hex without leading zeros ("10", "4", "80"), no terminating null. The whole
 * identifier is hashed, however long.
 *
 * Kind 0 (numeric code): digest bytes 0..3 as a big-endian unsigned 32-bit number.
 * Kind 1 (text code): digest bytes 4..13 (80 bits) read most significant bit first in groups of
 * five, each group an index into the alphabet "0123456789ABCDEFGHJKMNPQRSTVWXYZ", giving 16
 * characters.
 *
 * The domain prefix and the selector keep the codes of different items apart even when two items
 * happen to share an identifier text.
 */
#ifndef MACHINEID_DERIVATION_H
#define MACHINEID_DERIVATION_H

#include "sha256.h"

#include <cstdint>
#include <string>

namespace machineid {

constexpr char kCodeAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::size_t kTextCodeLength = 16;

// The bytes that are hashed for the item selector with the given identifier.
std::string DerivationInput(uint32_t selector, const std::string &identifier);

// Both codes of one item; false when the hash could not be computed.
bool DeriveNumericCode(uint32_t selector, const std::string &identifier, uint32_t *code);
bool DeriveTextCode(uint32_t selector, const std::string &identifier, std::string *code);

// The two codes of a digest computed already.
uint32_t NumericCodeOfDigest(const uint8_t digest[kSha256Size]);
std::string TextCodeOfDigest(const uint8_t digest[kSha256Size]);

} // namespace machineid

#endif
