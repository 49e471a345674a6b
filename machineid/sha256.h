// SHA-256 through a crypto library (GNU Nettle on Linux, Windows CNG).
#ifndef MACHINEID_SHA256_H
#define MACHINEID_SHA256_H

#include <cstddef>
#include <cstdint>

namespace machineid {

constexpr std::size_t kSha256Size = 32;

// Digest of size bytes at data; false when the library failed.
bool Sha256(const void *data, std::size_t size, uint8_t digest[kSha256Size]);

} // namespace machineid

#endif
