// SHA-256 through GNU Nettle: a small library that needs no initialisation, so the companion does not
// pay for loading and setting up a general crypto library at every start.
#include "sha256.h"

#include <nettle/sha2.h>

namespace machineid {

bool Sha256(const void *data, std::size_t size, uint8_t digest[kSha256Size])
{
    static_assert(SHA256_DIGEST_SIZE == kSha256Size, "SHA-256 digests are 32 bytes");
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, size, static_cast<const uint8_t *>(data));
    sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
    return true;
}

} // namespace machineid
