// SHA-256 through Windows CNG. BCryptHash needs Windows 10, so the hash object is driven step by
// step, which works from Vista on; the object buffer is allocated because Vista requires it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <bcrypt.h>

#include "sha256.h"

#include <limits>
#include <vector>

namespace machineid {

namespace {

bool Succeeded(NTSTATUS status)
{
    return status >= 0;
}

} // namespace

bool Sha256(const void *data, std::size_t size, uint8_t digest[kSha256Size])
{
    if (size > std::numeric_limits<ULONG>::max())
        return false;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!Succeeded(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return false;

    bool ok = false;
    DWORD objectSize = 0;
    DWORD hashSize = 0;
    ULONG written = 0;
    if (Succeeded(BCryptGetProperty(algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectSize),
            sizeof(objectSize), &written, 0))
        && Succeeded(BCryptGetProperty(algorithm, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&hashSize),
            sizeof(hashSize), &written, 0))
        && hashSize == kSha256Size) {
        std::vector<UCHAR> object(objectSize);
        BCRYPT_HASH_HANDLE hash = nullptr;
        if (Succeeded(BCryptCreateHash(algorithm, &hash, object.data(), objectSize, nullptr, 0, 0))) {
            // BCryptHashData takes a non-const pointer but does not write through it.
            PUCHAR input = static_cast<PUCHAR>(const_cast<void *>(data));
            ok = Succeeded(BCryptHashData(hash, input, static_cast<ULONG>(size), 0))
                && Succeeded(BCryptFinishHash(hash, digest, kSha256Size, 0));
            BCryptDestroyHash(hash);
        }
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return ok;
}

} // namespace machineid
