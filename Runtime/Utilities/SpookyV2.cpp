/*
 * Computes a 128-bit hash of a byte range, seeded by the values that hash1 and hash2 hold on entry
 * and returned through the same two pointers. Hash128 sends messages under 192 bytes to Short,
 * which works on four state words. Longer ones run through Mix in 96-byte blocks over twelve state
 * words, and End then folds in the padded last block. The order of the steps and the rotation
 * counts define the result, so changing either changes the hashes.
 */
#include "Runtime/Utilities/SpookyV2.h"

#include <cstring>

namespace
{
// The number of 64-bit state variables, the long form's block size in
// bytes, and the length from which the long form is used.
const size_t kNumVars = 12;
const size_t kBlockSize = kNumVars * 8;
const size_t kBufSize = 2 * kBlockSize;
// Fills the state words that take no seed, and is also added in Short when no tail bytes remain.
const uint64_t kConst = 0xdeadbeefdeadbeefULL;

inline uint64_t Rot64(uint64_t x, int k)
{
    // k must lie between 1 and 63, since a shift by 64 is undefined. The counts used here run from
    // 5 to 63.
    return (x << k) | (x >> (64 - k));
}

// Little-endian loads from any alignment.
inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

void Mix(const uint8_t* block, uint64_t* s)
{
    uint64_t data[kNumVars];
    for (size_t i = 0; i < kNumVars; ++i)
        data[i] = Load64(block + 8 * i);
    // Rotations of the twelve steps; step i feeds data word i into state i.
    static const int kRot[kNumVars] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
    for (size_t i = 0; i < kNumVars; ++i)
    {
        s[i] += data[i];
        // Indices wrap around the twelve words: at step 5 this is s[7] ^= s[3]. Steps read words
        // that earlier steps changed, so they cannot be reordered.
        s[(i + 2) % kNumVars] ^= s[(i + 10) % kNumVars];
        s[(i + 11) % kNumVars] ^= s[i];
        s[i] = Rot64(s[i], kRot[i]);
        s[(i + 11) % kNumVars] += s[(i + 1) % kNumVars];
    }
}

void EndPartial(uint64_t* h)
{
    static const int kRot[kNumVars] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
    // Step i: h[i+11] += h[i+1]; h[i+2] ^= h[i+11]; h[i+1] = rot(h[i+1]).
    for (size_t i = 0; i < kNumVars; ++i)
    {
        h[(i + 11) % kNumVars] += h[(i + 1) % kNumVars];
        h[(i + 2) % kNumVars] ^= h[(i + 11) % kNumVars];
        h[(i + 1) % kNumVars] = Rot64(h[(i + 1) % kNumVars], kRot[i]);
    }
}

void End(const uint8_t* block, uint64_t* h)
{
    for (size_t i = 0; i < kNumVars; ++i)
        h[i] += Load64(block + 8 * i);
    // Three rounds spread the last block over the whole state, of which Hash128 returns only the
    // first two words.
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
}

inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = Rot64(h2, 50), h2 += h3, h0 ^= h2;
    h3 = Rot64(h3, 52), h3 += h0, h1 ^= h3;
    h0 = Rot64(h0, 30), h0 += h1, h2 ^= h0;
    h1 = Rot64(h1, 41), h1 += h2, h3 ^= h1;
    h2 = Rot64(h2, 54), h2 += h3, h0 ^= h2;
    h3 = Rot64(h3, 48), h3 += h0, h1 ^= h3;
    h0 = Rot64(h0, 38), h0 += h1, h2 ^= h0;
    h1 = Rot64(h1, 37), h1 += h2, h3 ^= h1;
    h2 = Rot64(h2, 62), h2 += h3, h0 ^= h2;
    h3 = Rot64(h3, 34), h3 += h0, h1 ^= h3;
    h0 = Rot64(h0, 5), h0 += h1, h2 ^= h0;
    h1 = Rot64(h1, 36), h1 += h2, h3 ^= h1;
}

inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2, h2 = Rot64(h2, 15), h3 += h2;
    h0 ^= h3, h3 = Rot64(h3, 52), h0 += h3;
    h1 ^= h0, h0 = Rot64(h0, 26), h1 += h0;
    h2 ^= h1, h1 = Rot64(h1, 51), h2 += h1;
    h3 ^= h2, h2 = Rot64(h2, 28), h3 += h2;
    h0 ^= h3, h3 = Rot64(h3, 9), h0 += h3;
    h1 ^= h0, h0 = Rot64(h0, 47), h1 += h0;
    h2 ^= h1, h1 = Rot64(h1, 54), h2 += h1;
    h3 ^= h2, h2 = Rot64(h2, 32), h3 += h2;
    h0 ^= h3, h3 = Rot64(h3, 25), h0 += h3;
    h1 ^= h0, h0 = Rot64(h0, 63), h1 += h0;
}

// Messages shorter than the long form's buffer.
void Short(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    // For 50 bytes, the remainder is 18: the loop takes one 32-byte group, the next branch takes
    // 16 bytes, and 2 are left for the tail.
    size_t remainder = length % 32;
    uint64_t a = *hash1, b = *hash2, c = kConst, d = kConst;
    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }
    // The length is below 192, so it fits in the top byte. The tail has at most 15 bytes and
    // leaves that byte of its second word zero.
    d += static_cast<uint64_t>(length) << 56;
    // The last 0..15 bytes: the first eight go to c, the rest to d.
    if (remainder == 0)
    {
        c += kConst;
        d += kConst;
    }
    else
    {
        // The zeroed copy allows full eight-byte loads without reading past the message. With 10
        // bytes left, c takes eight and d takes two followed by zeros.
        uint8_t tail[16] = {};
        std::memcpy(tail, p, remainder);
        if (remainder >= 8)
        {
            c += Load64(tail);
            d += Load64(tail + 8);
        }
        else
            c += Load64(tail);
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}
} // namespace

namespace SpookyHash
{
void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* p = static_cast<const uint8_t*>(message);
    if (length < kBufSize)
    {
        Short(p, length, hash1, hash2);
        return;
    }
    uint64_t h[kNumVars];
    // The two seeds and the constant repeat in threes across the twelve words.
    h[0] = h[3] = h[6] = h[9] = *hash1;
    h[1] = h[4] = h[7] = h[10] = *hash2;
    h[2] = h[5] = h[8] = h[11] = kConst;
    const size_t whole = length / kBlockSize;
    for (size_t i = 0; i < whole; ++i)
        Mix(p + i * kBlockSize, h);
    // The last partial block, zero padded, with its length in the last byte.
    const size_t remainder = length - whole * kBlockSize;
    // For 200 bytes, two blocks are mixed and 8 bytes remain. The remainder is at most 95, so the
    // message bytes end before the last byte of the buffer, where the count goes. A length that is
    // a multiple of 96 still gets this block, all zeros.
    uint8_t buffer[kBlockSize] = {};
    std::memcpy(buffer, p + whole * kBlockSize, remainder);
    buffer[kBlockSize - 1] = static_cast<uint8_t>(remainder);
    End(buffer, h);
    *hash1 = h[0];
    *hash2 = h[1];
}
} // namespace SpookyHash
