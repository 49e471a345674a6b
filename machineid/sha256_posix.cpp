// SHA-256 through OpenSSL's libcrypto.
#include "sha256.h"

#include <openssl/evp.h>

namespace machineid {

bool Sha256(const void *data, std::size_t size, uint8_t digest[kSha256Size])
{
    unsigned int length = 0;
    return EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr) == 1 && length == kSha256Size;
}

} // namespace machineid
