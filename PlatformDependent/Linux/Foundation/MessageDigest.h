// MD5 and SHA-1 digests through OpenSSL's EVP interface.
#pragma once

#include <cstddef>

// The 16-byte MD5 digest of the bytes into out; true.
bool ComputeMD5Hash(const unsigned char* data, size_t length, unsigned char out[16]);
// The 20-byte SHA-1 digest of the bytes into out; true.
bool ComputeSHA1Hash(const unsigned char* data, size_t length, unsigned char out[20]);
