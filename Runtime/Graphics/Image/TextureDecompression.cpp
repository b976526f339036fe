/*
 * Decodes DXT1, DXT3, DXT5 and three ETC2 formats on the CPU into RGBA 32 pixels.
 * DecompressNativeTextureFormat picks a decoder by format; the decoder walks the source block by
 * block, expands one block into a local 4 x 4 array and lets StoreBlock copy the part that
 * ClipBlock finds inside the destination. The ETC2 path first packs the eight colour bytes into
 * one 64-bit value and reads the coding mode from colour sums that leave their range. Destination
 * rows are destinationWidth pixels apart, and no state is kept between calls.
 */
#include "Runtime/Graphics/Image/TextureDecompression.h"

#include <algorithm>
#include <cstring>

namespace
{
// Assembles the value byte by byte, so the source needs no alignment and the host's byte order
// does not matter.
inline uint16_t ReadLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The first byte ends up in bits 63 to 56, which is the numbering that the Bits calls of the ETC2
// decoders rely on.
inline uint64_t ReadBE64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline uint8_t Clamp255(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The pixels of block (bx, by) that lie inside the destination.
struct BlockClip
{
    int columns;
    int rows;
    ColorRGBA32* first;
};

// For a destination 10 pixels wide, block 2 starts at column 8 and keeps min(4, 10 - 8) = 2
// columns. Callers stop at the last block that touches the destination, so both counts are at
// least 1.
inline BlockClip ClipBlock(int bx, int by, int destinationWidth, int destinationHeight, ColorRGBA32* destination)
{
    BlockClip clip;
    clip.columns = std::min(4, destinationWidth - 4 * bx);
    clip.rows = std::min(4, destinationHeight - 4 * by);
    // The cast comes first so that the row offset is multiplied in size_t and not in int.
    clip.first = destination + static_cast<size_t>(4 * by) * destinationWidth + 4 * bx;
    return clip;
}

// Decodes the colour block into a 4 x 4 block of pixels (row by row).
inline void DecodeColorBlock(const uint8_t* block, ColorRGBA32* out)
{
    DXTColBlock colorBlock;
    colorBlock.col0 = ReadLE16(block);
    colorBlock.col1 = ReadLE16(block + 2);
    std::memcpy(colorBlock.row, block + 4, 4);
    ColorRGBA32 colors[4];
    GetColorBlockColors(colorBlock, colors);
    for (int y = 0; y < 4; ++y)
    {
        // One byte holds a row of four 2-bit indices, with the leftmost pixel in the lowest bits.
        const unsigned bits = colorBlock.row[y];
        out[4 * y + 0] = colors[bits & 3];
        out[4 * y + 1] = colors[(bits >> 2) & 3];
        out[4 * y + 2] = colors[(bits >> 4) & 3];
        out[4 * y + 3] = colors[(bits >> 6) & 3];
    }
}

// Builds eight alphas from the two end values, then looks up a 3-bit index for each pixel. The
// order of the end values selects the palette, so they must not be swapped.
inline void DecodeDXT5Alpha(const uint8_t* block, uint8_t* alpha)
{
    const unsigned a0 = block[0], a1 = block[1];
    uint8_t values[8];
    values[0] = static_cast<uint8_t>(a0);
    values[1] = static_cast<uint8_t>(a1);
    if (a0 > a1)
    {
        // Six steps between the ends; adding 3 rounds to nearest. With a0 = 255 and a1 = 0, the
        // first step is (6 * 255 + 3) / 7 = 219.
        for (unsigned i = 1; i < 7; ++i)
            values[i + 1] = static_cast<uint8_t>(((7 - i) * a0 + i * a1 + 3) / 7);
    }
    else
    {
        // Equal ends also come here: four steps between them, which leaves the last two entries
        // for exact 0 and 255.
        for (unsigned i = 1; i < 5; ++i)
            values[i + 1] = static_cast<uint8_t>(((5 - i) * a0 + i * a1 + 2) / 5);
        values[6] = 0;
        values[7] = 255;
    }
    // The 48 index bits are little-endian: pixel 0 uses bits 0 to 2 and pixel 15 uses bits 45 to
    // 47.
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        alpha[i] = values[(indices >> (3 * i)) & 7];
}

// Copies only the clipped columns and rows, which is what keeps edge blocks from writing past the
// destination.
inline void StoreBlock(const ColorRGBA32* pixels, const BlockClip& clip, int destinationWidth)
{
    for (int y = 0; y < clip.rows; ++y)
        std::memcpy(clip.first + static_cast<size_t>(y) * destinationWidth, pixels + 4 * y, sizeof(ColorRGBA32) * clip.columns);
}

enum DXTKind
{
    kDXT1,
    kDXT3,
    kDXT5
};

// Shared body of the three DXT decoders. A destination larger than the source keeps its old pixels
// beyond the last source block.
template <DXTKind kind>
void DecompressDXT(int blocksX, int blocksY, int destinationWidth, int destinationHeight, const void* source, ColorRGBA32* destination)
{
    const uint8_t* block = static_cast<const uint8_t*>(source);
    const int blockBytes = kind == kDXT1 ? 8 : 16;
    // Partly covered blocks count as used: a height of 5 gives (5 + 3) / 4 = 2 block rows.
    const int usedY = std::min(blocksY, (destinationHeight + 3) / 4);
    const int usedX = std::min(blocksX, (destinationWidth + 3) / 4);
    for (int by = 0; by < usedY; ++by)
    {
        // Steps by the full source row of blocksX blocks, even when the destination uses fewer of
        // them; stepping by usedX would misplace every row after the first.
        const uint8_t* rowBlock = block + static_cast<size_t>(by) * blocksX * blockBytes;
        for (int bx = 0; bx < usedX; ++bx, rowBlock += blockBytes)
        {
            ColorRGBA32 pixels[16];
            // In DXT3 and DXT5 the first 8 bytes of a block hold alpha, and the colour part
            // follows.
            DecodeColorBlock(rowBlock + (kind == kDXT1 ? 0 : 8), pixels);
            if (kind == kDXT3)
            {
                for (int y = 0; y < 4; ++y)
                {
                    // One 16-bit word per row with 4 bits per pixel. Multiplying by 17 maps 0 to
                    // 15 exactly onto 0 to 255.
                    const unsigned word = ReadLE16(rowBlock + 2 * y);
                    for (int x = 0; x < 4; ++x)
                        pixels[4 * y + x].a = static_cast<uint8_t>(((word >> (4 * x)) & 15) * 17);
                }
            }
            else if (kind == kDXT5)
            {
                uint8_t alpha[16];
                DecodeDXT5Alpha(rowBlock, alpha);
                for (int i = 0; i < 16; ++i)
                    pixels[i].a = alpha[i];
            }
            StoreBlock(pixels, ClipBlock(bx, by, destinationWidth, destinationHeight, destination), destinationWidth);
        }
    }
}

// The row is a sub-block's 3-bit table number and the column is the result of PixelIndex, so the
// column order of small plus, large plus, small minus, large minus must stay.
const int kETCModifiers[8][4] = {{2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
                                 {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183}};

// Offsets that the T and H modes add to and subtract from a base colour, chosen by a 3-bit index.
const int kETCDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

// The row comes from the low four bits of an alpha block's second byte, the column from the
// pixel's 3-bit index.
const int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12}, {-2, -4, -6, -13, 1, 3, 5, 12},
    {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},  {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},
    {-2, -6, -8, -10, 1, 5, 7, 9},  {-2, -5, -8, -10, 1, 4, 7, 9},   {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},   {-3, -5, -7, -9, 2, 4, 6, 8}};

// Both ends are inclusive: Bits(v, 39, 37) gives a 3-bit value from 0 to 7. The range must be
// narrower than 64 bits, since a shift by 64 is undefined.
inline unsigned Bits(uint64_t v, int high, int low)
{
    return static_cast<unsigned>((v >> low) & ((1ull << (high - low + 1)) - 1));
}

// The Extend functions widen a value to 8 bits by repeating its top bits below it, so zero stays 0
// and the maximum becomes 255. Here 9 becomes 9 * 16 + 9 = 153.
inline int Extend4(unsigned v)
{
    return static_cast<int>((v << 4) | v);
}

// The top three bits fill the gap: 16 becomes 128 + 4 = 132.
inline int Extend5(unsigned v)
{
    return static_cast<int>((v << 3) | (v >> 2));
}

inline int Extend6(unsigned v)
{
    return static_cast<int>((v << 2) | (v >> 4));
}

inline int Extend7(unsigned v)
{
    return static_cast<int>((v << 1) | (v >> 6));
}

// The 2-bit index of ETC pixel (x, y): pixels are numbered column by column.
inline unsigned PixelIndex(uint64_t bits, int x, int y)
{
    // The high index bits lie in bits 16 to 31 and the low ones in bits 0 to 15. Pixel (2, 1) is
    // number 9 and reads bits 25 and 9.
    const int i = x * 4 + y;
    return static_cast<unsigned>(((bits >> (i + 16)) & 1) << 1 | ((bits >> i) & 1));
}

// Two's complement in three bits: 0 to 3 stay, 4 to 7 become -4 to -1.
inline int SignExtend3(unsigned v)
{
    return v >= 4 ? static_cast<int>(v) - 8 : static_cast<int>(v);
}

// Blends three colours across the block: one at the origin, one for x = 4 and one for y = 4. There
// are no pixel indices, and alpha is left as the caller set it.
void DecodePlanar(uint64_t bits, uint8_t* rgb)
{
    // The fields are split because bits 63, 55, 47 to 45, 42 and 33 take part in selecting this
    // mode and carry no colour.
    const int ro = Extend6(Bits(bits, 62, 57));
    const int go = Extend7(Bits(bits, 56, 56) << 6 | Bits(bits, 54, 49));
    const int bo = Extend6(Bits(bits, 48, 48) << 5 | Bits(bits, 44, 43) << 3 | Bits(bits, 41, 39));
    const int rh = Extend6(Bits(bits, 38, 34) << 1 | Bits(bits, 32, 32));
    const int gh = Extend7(Bits(bits, 31, 25));
    const int bh = Extend6(Bits(bits, 24, 19));
    const int rv = Extend6(Bits(bits, 18, 13));
    const int gv = Extend7(Bits(bits, 12, 6));
    const int bv = Extend6(Bits(bits, 5, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint8_t* p = rgb + 3 * (4 * y + x);
            // Adding 2 before the shift rounds the division by 4. The plane can leave the byte
            // range: with ro = 255 and rh = rv = 0, pixel (3, 3) gives -508 >> 2 = -127, clamped
            // to 0.
            p[0] = Clamp255((x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2);
            p[1] = Clamp255((x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2);
            p[2] = Clamp255((x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2);
        }
}

// T and H modes: four paint colours picked directly by the pixel index.
void DecodePaint(uint64_t bits, const int paint[4][3], uint8_t* rgb, uint8_t* alpha, bool transparentIndex2)
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const unsigned index = PixelIndex(bits, x, y);
            uint8_t* p = rgb + 3 * (4 * y + x);
            // Index 2 means a fully transparent black pixel, but only in punch-through blocks
            // whose opaque bit is clear.
            if (transparentIndex2 && index == 2)
            {
                p[0] = p[1] = p[2] = 0;
                if (alpha != nullptr)
                    alpha[4 * y + x] = 0;
                continue;
            }
            p[0] = Clamp255(paint[index][0]);
            p[1] = Clamp255(paint[index][1]);
            p[2] = Clamp255(paint[index][2]);
        }
}

// The first colour is used as it is, for index 0 only; the second gives three paints: lighter,
// plain and darker. Bit 58 is skipped inside the first red because it belongs to the mode
// selection.
void DecodeT(uint64_t bits, uint8_t* rgb, uint8_t* alpha, bool transparentIndex2)
{
    const int c1[3] = {Extend4(Bits(bits, 60, 59) << 2 | Bits(bits, 57, 56)), Extend4(Bits(bits, 55, 52)), Extend4(Bits(bits, 51, 48))};
    const int c2[3] = {Extend4(Bits(bits, 47, 44)), Extend4(Bits(bits, 43, 40)), Extend4(Bits(bits, 39, 36))};
    const int d = kETCDistances[Bits(bits, 35, 34) << 1 | Bits(bits, 32, 32)];
    const int paint[4][3] = {{c1[0], c1[1], c1[2]},
                             {Clamp255(c2[0] + d), Clamp255(c2[1] + d), Clamp255(c2[2] + d)},
                             {c2[0], c2[1], c2[2]},
                             {Clamp255(c2[0] - d), Clamp255(c2[1] - d), Clamp255(c2[2] - d)}};
    DecodePaint(bits, paint, rgb, alpha, transparentIndex2);
}

// Both colours are used only with the distance added or subtracted. The sums are left unclamped
// here because DecodePaint clamps them.
void DecodeH(uint64_t bits, uint8_t* rgb, uint8_t* alpha, bool transparentIndex2)
{
    const unsigned r1 = Bits(bits, 62, 59), g1 = Bits(bits, 58, 56) << 1 | Bits(bits, 52, 52),
                   b1 = Bits(bits, 51, 51) << 3 | Bits(bits, 49, 47);
    const unsigned r2 = Bits(bits, 46, 43), g2 = Bits(bits, 42, 39), b2 = Bits(bits, 38, 35);
    // The lowest bit of the distance index is not stored: it follows from which colour is larger
    // as a 12-bit number. With bit 34 set, bit 32 clear and the first colour larger, the index is
    // 5 and the distance 32.
    const unsigned order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
    const int d = kETCDistances[Bits(bits, 34, 34) << 2 | Bits(bits, 32, 32) << 1 | order];
    const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
    const int c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
    const int paint[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d},
                             {c1[0] - d, c1[1] - d, c1[2] - d},
                             {c2[0] + d, c2[1] + d, c2[2] + d},
                             {c2[0] - d, c2[1] - d, c2[2] - d}};
    DecodePaint(bits, paint, rgb, alpha, transparentIndex2);
}

// Individual and differential modes: two sub-blocks, each a base colour
// with an intensity modifier table.
void DecodeSubBlocks(uint64_t bits, const int base[2][3], uint8_t* rgb, uint8_t* alpha, bool punchThroughTransparent)
{
    const unsigned tables[2] = {Bits(bits, 39, 37), Bits(bits, 36, 34)};
    // Clear splits the block into left and right halves, set into top and bottom halves.
    const bool flip = Bits(bits, 32, 32) != 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const unsigned index = PixelIndex(bits, x, y);
            uint8_t* p = rgb + 3 * (4 * y + x);
            int modifier = kETCModifiers[tables[sub]][index];
            // In a transparent block index 2 is a hole and index 0 is the plain base colour;
            // indices 1 and 3 keep their table values. The alpha pointer must not be null in this
            // case.
            if (punchThroughTransparent)
            {
                if (index == 2)
                {
                    p[0] = p[1] = p[2] = 0;
                    alpha[4 * y + x] = 0;
                    continue;
                }
                if (index == 0)
                    modifier = 0;
            }
            p[0] = Clamp255(base[sub][0] + modifier);
            p[1] = Clamp255(base[sub][1] + modifier);
            p[2] = Clamp255(base[sub][2] + modifier);
        }
}

enum ETC2Kind
{
    kETC2RGB8,
    kETC2RGB8A1,
    kETC2RGBA8
};

// Shared body of the three ETC2 decoders. Width and height are the source's size in pixels and set
// the block stride; the destination size only limits what is decoded and stored.
template <ETC2Kind kind>
void DecompressETC2(ColorRGBA32* destination, const void* source, int width, int height, int destinationWidth, int destinationHeight)
{
    const uint8_t* blocks = static_cast<const uint8_t*>(source);
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const int blockBytes = kind == kETC2RGBA8 ? 16 : 8;
    const int usedY = std::min(blocksY, (destinationHeight + 3) / 4);
    const int usedX = std::min(blocksX, (destinationWidth + 3) / 4);
    for (int by = 0; by < usedY; ++by)
        for (int bx = 0; bx < usedX; ++bx)
        {
            const uint8_t* block = blocks + (static_cast<size_t>(by) * blocksX + bx) * blockBytes;
            uint8_t rgb[48];
            uint8_t alpha[16];
            // RGB8 blocks never write alpha, so this makes them opaque.
            std::memset(alpha, 255, sizeof(alpha));
            if (kind == kETC2RGBA8)
            {
                // The alpha half comes first. The colour half is then decoded without
                // punch-through, which leaves these alphas alone.
                DecompressEACAlphaBlock(block, alpha);
                block += 8;
            }
            DecompressETC2Block(ReadBE64(block), rgb, alpha, kind == kETC2RGB8A1);
            ColorRGBA32 pixels[16];
            for (int i = 0; i < 16; ++i)
                pixels[i] = ColorRGBA32(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], alpha[i]);
            StoreBlock(pixels, ClipBlock(bx, by, destinationWidth, destinationHeight, destination), destinationWidth);
        }
}
} // namespace

// Expands the two 5:6:5 colours and derives the other two palette entries from them.
void GetColorBlockColors(const DXTColBlock& block, ColorRGBA32 colors[4])
{
    const unsigned c0 = block.col0, c1 = block.col1;
    const int r0 = Extend5(c0 >> 11), g0 = Extend6((c0 >> 5) & 63), b0 = Extend5(c0 & 31);
    const int r1 = Extend5(c1 >> 11), g1 = Extend6((c1 >> 5) & 63), b1 = Extend5(c1 & 31);
    colors[0] = ColorRGBA32(static_cast<uint8_t>(r0), static_cast<uint8_t>(g0), static_cast<uint8_t>(b0), 255);
    colors[1] = ColorRGBA32(static_cast<uint8_t>(r1), static_cast<uint8_t>(g1), static_cast<uint8_t>(b1), 255);
    // Compares the packed 16-bit values, not the expanded colours. For 0xF800 (red) and 0x001F
    // (blue) the thirds are (170, 0, 85) and (85, 0, 170).
    if (c0 > c1)
    {
        colors[2] = ColorRGBA32(static_cast<uint8_t>((2 * r0 + r1) / 3), static_cast<uint8_t>((2 * g0 + g1) / 3),
                                static_cast<uint8_t>((2 * b0 + b1) / 3), 255);
        colors[3] = ColorRGBA32(static_cast<uint8_t>((r0 + 2 * r1) / 3), static_cast<uint8_t>((g0 + 2 * g1) / 3),
                                static_cast<uint8_t>((b0 + 2 * b1) / 3), 255);
    }
    else
    {
        // The first value is not larger, so the palette has one midpoint, and index 3 is
        // transparent black.
        colors[2] = ColorRGBA32(static_cast<uint8_t>((r0 + r1) >> 1), static_cast<uint8_t>((g0 + g1) >> 1),
                                static_cast<uint8_t>((b0 + b1) >> 1), 255);
        colors[3] = ColorRGBA32(0, 0, 0, 0);
    }
}

// Writes all 16 pixels without clipping, so the caller must have room for a full block.
void DecodeAlpha3BitLinear(uint32_t* pixels, const DXTAlphaBlock3BitLinear& block, int destinationWidth, uint32_t mask)
{
    uint8_t alpha[16];
    DecodeDXT5Alpha(reinterpret_cast<const uint8_t*>(&block), alpha);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint32_t& p = pixels[static_cast<size_t>(y) * destinationWidth + x];
            // The mask should clear the top byte, as 0x00FFFFFF does; any old alpha bits it keeps
            // are OR-ed into the new alpha.
            p = (p & mask) | (static_cast<uint32_t>(alpha[4 * y + x]) << 24);
        }
}

void DecompressETC2Block(uint64_t bits, uint8_t* rgb, uint8_t* alpha, bool punchThrough)
{
    // Bit 33 has two meanings: it selects differential over individual mode normally, and marks
    // the block as opaque with punch-through, where individual mode does not exist.
    const bool diffOrOpaque = Bits(bits, 33, 33) != 0;
    if (!punchThrough && !diffOrOpaque)
    {
        const int base[2][3] = {{Extend4(Bits(bits, 63, 60)), Extend4(Bits(bits, 55, 52)), Extend4(Bits(bits, 47, 44))},
                                {Extend4(Bits(bits, 59, 56)), Extend4(Bits(bits, 51, 48)), Extend4(Bits(bits, 43, 40))}};
        DecodeSubBlocks(bits, base, rgb, alpha, false);
        return;
    }
    const bool transparent = punchThrough && !diffOrOpaque;
    // The mode decoders only ever write zeros to alpha, so the opaque value has to be in place
    // first.
    if (punchThrough)
        std::memset(alpha, 255, 16);
    // A 5-bit base plus a signed 3-bit difference. A sum outside 0 to 31 signals another mode: 30
    // + 3 = 33 in red selects T. Red is tested before green and green before blue, and that order
    // is part of the format.
    const int r = static_cast<int>(Bits(bits, 63, 59)) + SignExtend3(Bits(bits, 58, 56));
    const int g = static_cast<int>(Bits(bits, 55, 51)) + SignExtend3(Bits(bits, 50, 48));
    const int b = static_cast<int>(Bits(bits, 47, 43)) + SignExtend3(Bits(bits, 42, 40));
    if (r < 0 || r > 31)
        DecodeT(bits, rgb, punchThrough ? alpha : nullptr, transparent);
    else if (g < 0 || g > 31)
        DecodeH(bits, rgb, punchThrough ? alpha : nullptr, transparent);
    else if (b < 0 || b > 31)
        DecodePlanar(bits, rgb);
    else
    {
        // The second base is the sum in 5 bits, widened only after the addition.
        const int base[2][3] = {{Extend5(Bits(bits, 63, 59)), Extend5(Bits(bits, 55, 51)), Extend5(Bits(bits, 47, 43))},
                                {Extend5(static_cast<unsigned>(r)), Extend5(static_cast<unsigned>(g)), Extend5(static_cast<unsigned>(b))}};
        DecodeSubBlocks(bits, base, rgb, alpha, transparent);
    }
}

// Each alpha is the base plus a scaled modifier. With base 128, multiplier 2, row 13 and index 7
// the result is 128 + 2 * 9 = 146; a multiplier of 0 gives the base everywhere.
void DecompressEACAlphaBlock(const uint8_t* block, uint8_t* alpha)
{
    const int base = block[0];
    const int multiplier = block[1] >> 4;
    const int* modifiers = kEACModifiers[block[1] & 15];
    uint64_t indices = 0;
    for (int i = 2; i < 8; ++i)
        indices = (indices << 8) | block[i];
    for (int i = 0; i < 16; ++i)
    {
        // Indices are big-endian and run column by column, so i = 5 is pixel (1, 1) and reads bits
        // 32 to 30.
        const int x = i / 4, y = i % 4;
        const unsigned index = static_cast<unsigned>((indices >> (45 - 3 * i)) & 7);
        alpha[4 * y + x] = Clamp255(base + multiplier * modifiers[index]);
    }
}

// The DXT entry points take the source size in blocks, unlike the ETC2 ones, which take pixels.
void DecompressDXT1(int blocksX, int blocksY, int destinationWidth, int destinationHeight, const void* source, ColorRGBA32* destination)
{
    DecompressDXT<kDXT1>(blocksX, blocksY, destinationWidth, destinationHeight, source, destination);
}

void DecompressDXT3(int blocksX, int blocksY, int destinationWidth, int destinationHeight, const void* source, ColorRGBA32* destination)
{
    DecompressDXT<kDXT3>(blocksX, blocksY, destinationWidth, destinationHeight, source, destination);
}

void DecompressDXT5(int blocksX, int blocksY, int destinationWidth, int destinationHeight, const void* source, ColorRGBA32* destination)
{
    DecompressDXT<kDXT5>(blocksX, blocksY, destinationWidth, destinationHeight, source, destination);
}

void DecompressETC2_RGB8(ColorRGBA32* destination, const void* source, int width, int height, int destinationWidth, int destinationHeight)
{
    DecompressETC2<kETC2RGB8>(destination, source, width, height, destinationWidth, destinationHeight);
}

void DecompressETC2_RGB8_A1(ColorRGBA32* destination, const void* source, int width, int height, int destinationWidth,
                            int destinationHeight)
{
    DecompressETC2<kETC2RGB8A1>(destination, source, width, height, destinationWidth, destinationHeight);
}

void DecompressETC2_RGBA8(ColorRGBA32* destination, const void* source, int width, int height, int destinationWidth, int destinationHeight)
{
    DecompressETC2<kETC2RGBA8>(destination, source, width, height, destinationWidth, destinationHeight);
}

bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const void* source, int destinationWidth,
                                   int destinationHeight, ColorRGBA32* destination)
{
    // With an empty size or a null pointer nothing is written, and the result only tells whether
    // the format can be decoded. True is therefore no proof that pixels were stored.
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0 || source == nullptr || destination == nullptr)
        return IsCompressedDXTTextureFormat(format) || IsCompressedETC2TextureFormat(format);
    // Rounds up, so a 1 x 1 level still has one whole block.
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    switch (format)
    {
    case kTexFormatDXT1:
        DecompressDXT1(blocksX, blocksY, destinationWidth, destinationHeight, source, destination);
        return true;
    case kTexFormatDXT3:
        DecompressDXT3(blocksX, blocksY, destinationWidth, destinationHeight, source, destination);
        return true;
    case kTexFormatDXT5:
        DecompressDXT5(blocksX, blocksY, destinationWidth, destinationHeight, source, destination);
        return true;
    case kTexFormatETC2_RGB:
        DecompressETC2_RGB8(destination, source, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGB_A1:
        DecompressETC2_RGB8_A1(destination, source, width, height, destinationWidth, destinationHeight);
        return true;
    case kTexFormatETC2_RGBA:
        DecompressETC2_RGBA8(destination, source, width, height, destinationWidth, destinationHeight);
        return true;
    default:
        return false;
    }
}

// The mip level is ignored: size and source must already be those of the level to decode.
bool DecompressNativeTextureFormatWithMipLevel(TextureFormat format, int width, int height, int, const void* source, int destinationWidth,
                                               int destinationHeight, ColorRGBA32* destination)
{
    return DecompressNativeTextureFormat(format, width, height, source, destinationWidth, destinationHeight, destination);
}
