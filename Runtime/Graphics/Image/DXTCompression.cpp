#include "Runtime/Graphics/Image/DXTCompression.h"

#include <cstring>

#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
#undef STB_DXT_IMPLEMENTATION
#undef STB_DXT_STATIC

namespace
{
// Which copied column or row each of the four takes, by how many were copied:
// columns repeat as A A A A, A B A B, A B C B; rows from row 0 on.
const int kColumnRepeat[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
const int kRowRepeat[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 0}, {0, 1, 2, 3}};

// Gathers block (bx, by) into 16 RGBA pixels.
inline void GatherBlock(const uint8_t* source, int width, int height, int bx, int by, uint8_t* block)
{
    const int x0 = bx * 4, y0 = by * 4;
    const int columns = width - x0 < 4 ? width - x0 : 4;
    const int rows = height - y0 < 4 ? height - y0 : 4;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (columns == 4 && rows == 4)
    {
        for (int y = 0; y < 4; ++y)
            std::memcpy(block + 16 * y, source + (y0 + y) * rowBytes + x0 * 4, 16);
        return;
    }
    const int* columnOf = kColumnRepeat[columns - 1];
    const int* rowOf = kRowRepeat[rows - 1];
    for (int y = 0; y < 4; ++y)
    {
        const uint8_t* row = source + (y0 + rowOf[y]) * rowBytes + x0 * 4;
        for (int x = 0; x < 4; ++x)
            std::memcpy(block + 16 * y + 4 * x, row + 4 * columnOf[x], 4);
    }
}
} // namespace

void FastCompressImage(int width, int height, const uint8_t* source, uint8_t* destination, bool dxt5, bool dither)
{
    if (width <= 0 || height <= 0 || source == nullptr || destination == nullptr)
        return;
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const int mode = dither ? STB_DXT_DITHER : STB_DXT_NORMAL;
    const size_t blockBytes = dxt5 ? 16 : 8;
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
        {
            uint8_t block[64];
            GatherBlock(source, width, height, bx, by, block);
            stb_compress_dxt_block(destination, block, dxt5 ? 1 : 0, mode);
            destination += blockBytes;
        }
}
