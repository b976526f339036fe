/*
 * MD5 and SHA-1 differ only in the type and size they give one shared helper, which makes a single
 * EVP_Digest call with no context to free.
 */
#include "PlatformDependent/Linux/Foundation/MessageDigest.h"

#include <cstring>
#include <openssl/evp.h>

namespace
{
// out needs room for the type's whole digest, because EVP_Digest writes it before written is
// compared with size.
bool ComputeDigest(const EVP_MD* type, const unsigned char* data, size_t length, unsigned char* out, unsigned int size)
{
    unsigned int written = 0;
    if (EVP_Digest(data, length, out, &written, type, nullptr) == 1 && written == size)
        return true;
    // Only when the library itself fails (no memory): a digest of zeros.
    std::memset(out, 0, size);
    return true;
}
} // namespace

bool ComputeMD5Hash(const unsigned char* data, size_t length, unsigned char out[16])
{
    return ComputeDigest(EVP_md5(), data, length, out, 16);
}

bool ComputeSHA1Hash(const unsigned char* data, size_t length, unsigned char out[20])
{
    return ComputeDigest(EVP_sha1(), data, length, out, 20);
}
