/*
 * Reads, writes and frees the engine's own normal textures and chart masks through a kit stream.
 * Both start with width and height, and each writer puts out its values in the order its reader
 * expects, so the two sides must change together. They differ in ownership: a normal texture is
 * one block from the kit's allocator, while a chart mask is an engine object with a separate value
 * buffer, both under kMemGI. Each must go back through its own release function.
 */
#include "Runtime/GI/Enlighten/GIDataFormats.h"

#include "Runtime/Allocator/MemoryManager.h"

RadiosityNormalTexture* ReadRadiosityNormalTexture(Geo::IGeoStream& stream)
{
    uint32_t width = 0, height = 0;
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return nullptr;
    const uint64_t texelCount = static_cast<uint64_t>(width) * height;
    const uint64_t texelBytes = texelCount * 4;
    if (texelBytes + sizeof(RadiosityNormalTexture) > 0xFFFFFFFFull || !Enlighten::StreamHolds(stream, texelBytes))
        return nullptr;
    void* block = Geo::AlignedMalloc(static_cast<size_t>(texelBytes + sizeof(RadiosityNormalTexture)), 16);
    if (block == nullptr)
        return nullptr;
    RadiosityNormalTexture* texture = static_cast<RadiosityNormalTexture*>(block);
    texture->width = width;
    texture->height = height;
    // The texels sit in the same block as the header, so this pointer must not be freed by itself.
    // A 2 x 2 texture takes 16 + 2 * 2 * 4 = 32 bytes.
    texture->texels = static_cast<uint8_t*>(block) + sizeof(RadiosityNormalTexture);
    if (stream.Read(texture->texels, 4, static_cast<size_t>(texelCount)) != texelCount)
    {
        Geo::AlignedFree(block);
        return nullptr;
    }
    return texture;
}

bool WriteRadiosityNormalTexture(const RadiosityNormalTexture& texture, Geo::IGeoStream& stream)
{
    const size_t texelCount = static_cast<size_t>(texture.width) * texture.height;
    // The conditions run left to right and stop at the first failed write, so a false result can
    // leave a partial record in the stream. A texture without texels writes its two dimensions
    // only.
    return stream.Write(&texture.width, 4, 1) == 1 && stream.Write(&texture.height, 4, 1) == 1 &&
           (texelCount == 0 || stream.Write(texture.texels, 4, texelCount) == texelCount);
}

void DeleteRadiosityNormalTexture(RadiosityNormalTexture* texture)
{
    Geo::AlignedFree(texture);
}

namespace
{
int32_t* AllocateChartValues(uint64_t count)
{
    return static_cast<int32_t*>(ORVIK_MALLOC_ALIGNED(kMemGI, static_cast<size_t>(count * sizeof(int32_t)), 16));
}
} // namespace

ChartMask* ChartMask::Create(int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        return nullptr;
    ChartMask* mask = ORVIK_NEW(ChartMask, kMemGI);
    mask->data = nullptr;
    mask->width = width;
    mask->height = height;
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (count > 0)
        mask->data = AllocateChartValues(count);
    return mask;
}

// The mask deletes itself, so it must come from Create, and no pointer to it may be used
// afterwards.
void ChartMask::Release()
{
    if (data != nullptr)
        ORVIK_FREE(kMemGI, data);
    data = nullptr;
    ChartMask* self = this;
    ORVIK_DELETE(self, kMemGI);
}

// After a failed Load the mask is fit only for Release, which is how LoadKind treats it.
bool ChartMask::Load(Geo::IGeoStream& stream)
{
    if (stream.Read(&width, 4, 1) != 1 || stream.Read(&height, 4, 1) != 1)
        return false;
    if (width < 0 || height < 0)
        return false;
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (count < 1)
        return true;
    if (!Enlighten::StreamHolds(stream, count * sizeof(int32_t)))
        return false;
    if (data != nullptr)
        ORVIK_FREE(kMemGI, data);
    data = AllocateChartValues(count);
    return stream.Read(data, sizeof(int32_t), static_cast<size_t>(count)) == count;
}

bool ChartMask::Save(Geo::IGeoStream& stream) const
{
    if (stream.Write(&width, 4, 1) != 1 || stream.Write(&height, 4, 1) != 1)
        return false;
    const uint64_t count = width > 0 && height > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) : 0;
    if (count == 0)
        return true;
    // A mask that has dimensions but no values fails here, after its dimensions have already been
    // written.
    return data != nullptr && stream.Write(data, sizeof(int32_t), static_cast<size_t>(count)) == count;
}
