// The CPU half of the albedo and emission rendering: dilation, halving,
// byte order and boost of the read-back texels.
#include "Runtime/GI/AlbedoRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/Enlighten/GIDataFormats.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

void PackedUVStream::Init(int count, const Vector2f* source, int32_t a, int32_t b)
{
    uvs.clear();
    if (count > 0 && source != nullptr)
        uvs.assign(source, source + count);
    first = a;
    second = b;
}

namespace
{
// The weighted sums of one neighbourhood; `Write` puts the result.
struct ExtrapolateSums
{
    float sumA = 0.0f, sumR = 0.0f, sumG = 0.0f, sumB = 0.0f, count = 0.0f;
    void Add(const ColorRGBA32& c)
    {
        if (c.a == 0)
            return;
        const float a = c.a / 255.0f;
        sumA += a;
        sumR += c.r / 255.0f * a;
        sumG += c.g / 255.0f * a;
        sumB += c.b / 255.0f * a;
        count += 1.0f;
    }
    void Write(ColorRGBA32& destination) const
    {
        if (!(count > 0.5f))
            return;
        destination.r = static_cast<uint8_t>(sumR / sumA * 255.0f);
        destination.g = static_cast<uint8_t>(sumG / sumA * 255.0f);
        destination.b = static_cast<uint8_t>(sumB / sumA * 255.0f);
        destination.a = static_cast<uint8_t>(sumA / count * 255.0f);
    }
};

// The neighbourhood of a texel by its place in the image.
struct Neighbourhood
{
    int offsets[9];
    int count;
};

Neighbourhood MakeNeighbourhood(int s, int cls)
{
    switch (cls)
    {
    case 0: // interior
        return {{-s - 1, -s, -s + 1, -1, 0, 1, s - 1, s, s + 1}, 9};
    case 1: // first texel of row 0
        return {{0, 1, s, s + 1}, 4};
    case 2: // last texel of row 0
        return {{-1, 0, s - 1, s}, 4};
    case 3: // first texel of the last row
        return {{-s, -s + 1, 0, 1}, 4};
    case 4: // last texel of the last row
        return {{-s - 1, -s, -1, 0}, 4};
    case 5: // rest of row 0
        return {{-1, 0, 1, s - 1, s, s + 1}, 6};
    case 6: // rest of the last row
        return {{-s - 1, -s, -s + 1, -1, 0, 1}, 6};
    case 7: // rest of column 0
        return {{-s, -s + 1, 0, 1, s, s + 1}, 6};
    default: // rest of the last column
        return {{-s - 1, -s, -1, 0, s - 1, s}, 6};
    }
}

int ClassifyTexel(int x, int y, int width, int height)
{
    const bool top = y == 0, bottom = y == height - 1, left = x == 0, right = x == width - 1;
    if (top)
        return left ? 1 : right ? 2 : 5;
    if (bottom)
        return left ? 3 : right ? 4 : 6;
    if (left)
        return 7;
    if (right)
        return 8;
    return 0;
}

inline void DilateTexel(const ColorRGBA32* source, ColorRGBA32* destination, int index, const Neighbourhood& n, const int32_t* chartMask)
{
    if (source[index].a != 0)
    {
        destination[index] = source[index];
        return;
    }
    if (chartMask != nullptr)
        Extrapolate(source + index, destination[index], n.offsets, n.count, chartMask + index);
    else
        Extrapolate(source + index, destination[index], n.offsets, n.count);
}

// Working texels: on the stack while small, else from the temporary allocator.
class WorkBuffer
{
public:
    explicit WorkBuffer(size_t texels)
    {
        const size_t bytes = texels * sizeof(ColorRGBA32);
        if (bytes + 15 <= sizeof(m_Stack))
            m_Pixels = reinterpret_cast<ColorRGBA32*>((reinterpret_cast<uintptr_t>(m_Stack) + 15) & ~uintptr_t(15));
        else
        {
            m_Pixels = static_cast<ColorRGBA32*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
            m_Heap = true;
        }
        if (m_Pixels != nullptr)
            std::memset(static_cast<void*>(m_Pixels), 0, bytes);
    }
    ~WorkBuffer()
    {
        if (m_Heap)
            ORVIK_FREE(kMemTempAlloc, m_Pixels);
    }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    ColorRGBA32* Get() const { return m_Pixels; }
    bool OnHeap() const { return m_Heap; }

private:
    alignas(16) uint8_t m_Stack[1999];
    ColorRGBA32* m_Pixels = nullptr;
    bool m_Heap = false;
};
} // namespace

void Extrapolate(const ColorRGBA32* source, ColorRGBA32& destination, const int* offsets, int count)
{
    ExtrapolateSums sums;
    for (int i = 0; i < count; ++i)
        sums.Add(source[offsets[i]]);
    sums.Write(destination);
}

void Extrapolate(const ColorRGBA32* source, ColorRGBA32& destination, const int* offsets, int count, const int32_t* chart)
{
    ExtrapolateSums sums;
    const int32_t own = chart[0];
    for (int i = 0; i < count; ++i)
        if (chart[offsets[i]] == own)
            sums.Add(source[offsets[i]]);
    sums.Write(destination);
}

void Dilate(ColorRGBA32*& source, ColorRGBA32*& destination, int width, int height, int stride, const int32_t* chartMask)
{
    if (width >= 2 && height >= 2)
    {
        Neighbourhood table[9];
        for (int cls = 0; cls < 9; ++cls)
            table[cls] = MakeNeighbourhood(stride, cls);
        for (int y = 0; y < height; ++y)
        {
            const int row = y * stride;
            if (y == 0 || y == height - 1)
            {
                for (int x = 0; x < width; ++x)
                    DilateTexel(source, destination, row + x, table[ClassifyTexel(x, y, width, height)], chartMask);
                continue;
            }
            DilateTexel(source, destination, row, table[7], chartMask);
            const Neighbourhood& interior = table[0];
            for (int x = 1; x < width - 1; ++x)
                DilateTexel(source, destination, row + x, interior, chartMask);
            DilateTexel(source, destination, row + width - 1, table[8], chartMask);
        }
    }
    std::swap(source, destination);
}

void Downsample(ColorRGBA32* pixels, int width, int height, int stride)
{
    const int outStride = stride / 2;
    for (int y = 0; y + 1 < height; y += 2)
        for (int x = 0; x + 1 < width; x += 2)
        {
            const ColorRGBA32& a = pixels[y * stride + x];
            const ColorRGBA32& b = pixels[y * stride + x + 1];
            const ColorRGBA32& c = pixels[(y + 1) * stride + x];
            const ColorRGBA32& d = pixels[(y + 1) * stride + x + 1];
            ColorRGBA32 result;
            result.r = static_cast<uint8_t>((a.r + b.r + c.r + d.r) >> 2);
            result.g = static_cast<uint8_t>((a.g + b.g + c.g + d.g) >> 2);
            result.b = static_cast<uint8_t>((a.b + b.b + c.b + d.b) >> 2);
            result.a = static_cast<uint8_t>((a.a + b.a + c.a + d.a) >> 2);
            pixels[(y / 2) * outStride + x / 2] = result;
        }
}

void Swizzle(ColorRGBA32* pixels, int width, int height)
{
    const size_t count = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* b = reinterpret_cast<uint8_t*>(pixels + i);
        const uint8_t first = b[0];
        b[0] = b[1];
        b[1] = b[2];
        b[2] = b[3];
        b[3] = first;
    }
}

void BoostAlbedo(ColorRGBA32* pixels, int width, int height, int stride, float boost)
{
    const float exponent = 1.0f / boost;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            ColorRGBA32& c = pixels[y * stride + x];
            if (c.a == 0)
                continue;
            c.r = static_cast<uint8_t>(std::pow(c.r / 255.0f, exponent) * 255.0f);
            c.g = static_cast<uint8_t>(std::pow(c.g / 255.0f, exponent) * 255.0f);
            c.b = static_cast<uint8_t>(std::pow(c.b / 255.0f, exponent) * 255.0f);
        }
}

void DilateAndDownsample(const ColorRGBA32* pixels, int width, int height, int downsamplePasses, int dilatePasses, ColorRGBA32* out,
                         const int32_t* chartMask)
{
    if (pixels == nullptr || out == nullptr || width < 1 || height < 1)
        return;
    const size_t texels = size_t(width) * size_t(height);
    WorkBuffer first(texels), second(texels);
    ColorRGBA32* front = first.Get();
    ColorRGBA32* back = second.Get();
    if (front == nullptr || back == nullptr)
        return;
    std::memcpy(static_cast<void*>(front), pixels, texels * sizeof(ColorRGBA32));
    for (int i = 0; i < dilatePasses; ++i)
        Dilate(front, back, width, height, width, chartMask);
    int stride = width;
    for (int i = 0; i < downsamplePasses && width >= 2 && height >= 2; ++i)
    {
        Downsample(front, width, height, stride);
        width /= 2;
        height /= 2;
        stride /= 2;
    }
    std::memcpy(static_cast<void*>(out), front, size_t(width) * size_t(height) * sizeof(ColorRGBA32));
}

void DilateAndDownsample(const Image& image, int downsamplePasses, int dilatePasses, ColorRGBA32* out, const ChartMask* chartMask)
{
    const int32_t* mask = nullptr;
    if (chartMask != nullptr)
    {
        if (chartMask->data != nullptr && chartMask->width == image.GetWidth() && chartMask->height == image.GetHeight())
            mask = chartMask->data;
        else
            ErrorString(Format("GI: chart mask of %dx%d does not match the rendered image of %dx%d; dilating without it.", chartMask->width,
                               chartMask->height, image.GetWidth(), image.GetHeight()));
    }
    DilateAndDownsample(reinterpret_cast<const ColorRGBA32*>(image.GetImageData()), image.GetWidth(), image.GetHeight(), downsamplePasses,
                        dilatePasses, out, mask);
}

void Postprocess(const Image& image, ColorRGBA32* out, int downsamplePasses, int dilatePasses, bool postprocess, const ChartMask* chartMask)
{
    if (out == nullptr || image.GetImageData() == nullptr)
        return;
    if (postprocess)
        DilateAndDownsample(image, downsamplePasses, dilatePasses, out, chartMask);
    else
        std::memcpy(static_cast<void*>(out), image.GetImageData(), size_t(image.GetWidth()) * size_t(image.GetHeight()) * 4);
}

void PostprocessAlbedo(const Image& image, ColorRGBA32* out, int downsamplePasses, int dilatePasses, bool postprocess,
                       const ChartMask* chartMask)
{
    Postprocess(image, out, downsamplePasses, dilatePasses, postprocess, chartMask);
}

void PostprocessEmissive(const Image& image, ColorRGBA32* out, int downsamplePasses, int dilatePasses, bool postprocess,
                         const ChartMask* chartMask)
{
    Postprocess(image, out, downsamplePasses, dilatePasses, postprocess, chartMask);
}
