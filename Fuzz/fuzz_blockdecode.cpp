// Fuzzes the block decoders. The first byte picks the format (DXT1/3/5, ETC2
// RGB8, RGB8A1, RGBA8), the next four the image and destination sizes (1 to
// 64 each); the rest are the blocks, cut to a whole number of them. The source
// and destination are exactly as large as the sizes need, so any read or
// write outside shows under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeFuzzEngine(kFuzzRuntimeOnly);
    if (size < 5)
        return 0;
    const TextureFormat formats[] = {kTexFormatDXT1,     kTexFormatDXT3,        kTexFormatDXT5,
                                     kTexFormatETC2_RGB, kTexFormatETC2_RGB_A1, kTexFormatETC2_RGBA};
    const TextureFormat format = formats[data[0] % 6];
    const int width = data[1] % 64 + 1, height = data[2] % 64 + 1;
    const int destinationWidth = data[3] % 64 + 1, destinationHeight = data[4] % 64 + 1;
    const size_t blockBytes = format == kTexFormatDXT1 || format == kTexFormatETC2_RGB || format == kTexFormatETC2_RGB_A1 ? 8 : 16;
    const size_t needed = blockBytes * static_cast<size_t>((width + 3) / 4) * static_cast<size_t>((height + 3) / 4);
    // The blocks repeat the input to the size the image needs.
    uint8_t* source = static_cast<uint8_t*>(std::malloc(needed));
    for (size_t i = 0; i < needed; ++i)
        source[i] = size > 5 ? data[5 + i % (size - 5)] : 0;
    // The destination holds at least the image's whole blocks in the pixels both share.
    const size_t pixels = static_cast<size_t>(destinationWidth) * destinationHeight;
    ColorRGBA32* destination = static_cast<ColorRGBA32*>(std::malloc(pixels * sizeof(ColorRGBA32)));
    std::memset(destination, 0xA5, pixels * sizeof(ColorRGBA32));
    if (!DecompressNativeTextureFormat(format, width, height, source, destinationWidth, destinationHeight, destination))
        __builtin_trap();
    // Pixels outside the image's blocks stay untouched.
    const int coveredWidth = ((width + 3) / 4) * 4, coveredHeight = ((height + 3) / 4) * 4;
    for (int y = 0; y < destinationHeight; ++y)
        for (int x = 0; x < destinationWidth; ++x)
            if ((x >= coveredWidth || y >= coveredHeight) &&
                destination[static_cast<size_t>(y) * destinationWidth + x].AsUInt32() != 0xA5A5A5A5u)
                __builtin_trap();
    std::free(destination);
    std::free(source);
    return 0;
}
