#include "Runtime/Video/BaseVideoTexture.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int32_t sAdjY[256];
int32_t sAdjCrr[256];
int32_t sAdjCrg[256];
int32_t sAdjCbg[256];
int32_t sAdjCbb[256];
uint8_t sClampBuff[1024];
bool sTablesGenerated = false;

dynamic_array<BaseVideoTexture*>& VideoList()
{
    static dynamic_array<BaseVideoTexture*> s_List(kMemTexture);
    return s_List;
}

// Flooring shift of a signed value.
int32_t Shift8(int32_t value)
{
    return value >= 0 ? value >> 8 : -((-value + 255) >> 8);
}

void GenerateLookupTables()
{
    if (sTablesGenerated)
        return;
    for (int v = 0; v < 256; ++v)
    {
        sAdjY[v] = Shift8(298 * v - 4768);
        sAdjCrr[v] = Shift8(409 * v - 52224);
        sAdjCrg[v] = Shift8(208 * v - 26496);
        sAdjCbg[v] = Shift8(100 * v - 12672);
        sAdjCbb[v] = Shift8(516 * v - 65920);
    }
    std::memset(sClampBuff, 0, 384);
    for (int i = 0; i < 256; ++i)
        sClampBuff[384 + i] = static_cast<uint8_t>(i);
    std::memset(sClampBuff + 640, 255, 384);
    sTablesGenerated = true;
}

inline uint8_t Clamp(int32_t x)
{
    return sClampBuff[384 + x];
}

// Writes R, G and B of one ARGB pixel; its alpha byte stays.
inline void StoreRGB(uint8_t* pixel, int32_t y, int32_t r, int32_t g, int32_t b)
{
    pixel[1] = Clamp(y + r);
    pixel[2] = Clamp(y - g);
    pixel[3] = Clamp(y + b);
}

int NextPowerOfTwo(int value)
{
    if (value <= 0)
        return 0;
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    GenerateLookupTables();
    VideoList().push_back(this);
    m_InList = true;
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    if (m_InList)
    {
        dynamic_array<BaseVideoTexture*>& list = VideoList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void BaseVideoTexture::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Texture) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClass(kClassID, CLASS_Texture, "BaseVideoTexture", sizeof(BaseVideoTexture), nullptr, true, false);
}

void RegisterClass_BaseVideoTexture()
{
    RegisterInitializeClassCallback(BaseVideoTexture::kClassID, BaseVideoTexture::RegisterClass, nullptr, nullptr, nullptr);
}

const dynamic_array<BaseVideoTexture*>& BaseVideoTexture::GetVideoList()
{
    return VideoList();
}

void BaseVideoTexture::MainThreadCleanup()
{
    if (m_InList)
    {
        dynamic_array<BaseVideoTexture*>& list = VideoList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_InList = false;
    }
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(GetTextureID());
    Texture::MainThreadCleanup();
}

TextureColorSpace BaseVideoTexture::GetDeviceColorSpace() const
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : kTexColorSpaceLinear;
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool npot = IsNPOTTextureAllowed(false);
    m_TextureWidth = npot ? width : NextPowerOfTwo(width);
    m_TextureHeight = npot ? height : NextPowerOfTwo(height);
    m_PaddedWidth = int(std::min<int64_t>(int64_t(width) + 1, m_TextureWidth));
    m_PaddedHeight = int(std::min<int64_t>(int64_t(height) + 1, m_TextureHeight));
    if (!m_IsReadable)
    {
        CreateGfxTextureAndUploadData(false);
        return;
    }
    if (m_PaddedHeight == std::numeric_limits<int>::max())
    {
        ErrorString("integer overflow in addition");
        return;
    }
    const int64_t pixels = int64_t(m_PaddedWidth) * int64_t(m_PaddedHeight + 1);
    if (pixels < 0 || pixels > std::numeric_limits<int32_t>::max())
    {
        ErrorString("integer overflow in multiplication");
        return;
    }
    ReleaseVideoMemory();
    m_Allocation = static_cast<uint32_t*>(ORVIK_MALLOC_ALIGNED(GetMemoryLabel(), size_t(pixels) * 4u, 16));
    if (m_Allocation == nullptr)
        return;
    // Every pixel, the guard row too, starts as 255: opaque black.
    std::fill(m_Allocation, m_Allocation + pixels, 255u);
    m_ImageBuffer = m_Allocation + m_PaddedWidth;
    CreateGfxTextureAndUploadData(false);
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_Allocation != nullptr)
        ORVIK_FREE(GetMemoryLabel(), m_Allocation);
    m_Allocation = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::CreateGfxTextureAndUploadData(bool uploadData)
{
    if (!IsGfxDevice())
        return;
    if (m_IsReadable)
    {
        if (m_TextureWidth == m_PaddedWidth && m_TextureHeight == m_PaddedHeight && m_ImageBuffer != nullptr)
            UploadGfxTextureBuffer(m_ImageBuffer);
        else
        {
            const size_t count = size_t(std::max(m_TextureWidth, 0)) * size_t(std::max(m_TextureHeight, 0));
            uint32_t stackPixels[500];
            uint32_t* scratch = count < 500
                                    ? stackPixels
                                    : static_cast<uint32_t*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, std::max<size_t>(count, 1) * 4u, 16));
            if (scratch != nullptr)
            {
                std::fill(scratch, scratch + count, 255u);
                UploadGfxTextureBuffer(scratch);
                if (scratch != stackPixels)
                    ORVIK_FREE(kMemTempAlloc, scratch);
            }
            if (uploadData)
                UploadTextureData();
        }
        m_DidUpdateThisFrame = true;
    }
    GetGfxDevice().SetTextureParams(GetTextureID(), kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, GetDeviceColorSpace());
    const float scaleX = m_TextureWidth > 0 ? float(m_VideoWidth) / float(m_TextureWidth) : 1.0f;
    const float scaleY = m_TextureHeight > 0 ? float(m_VideoHeight) / float(m_TextureHeight) : 1.0f;
    SetUVScale(scaleX, scaleY);
    NotifyUVScaleChanged();
}

void BaseVideoTexture::UploadGfxTextureBuffer(uint32_t* pixels)
{
    GfxDevice& device = GetGfxDevice();
    device.DeleteTexture(GetTextureID());
    const int bytes = m_TextureWidth * m_TextureHeight * 4;
    device.UploadTexture2D(GetTextureID(), kTexDim2D, reinterpret_cast<const uint8_t*>(pixels), bytes, m_TextureWidth, m_TextureHeight,
                           GetBufferTextureFormat(), 1, 3, kTexUsageNone, GetDeviceColorSpace());
    Texture::AddToTextureIDMap(GetTextureID(), this);
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer == nullptr)
    {
        m_DidUpdateThisFrame = !m_IsReadable;
        return;
    }
    // Repeat the last row and column into the spare ones, so that bilinear
    // filtering at the picture's edge does not reach the padding.
    if (m_PaddedHeight > m_VideoHeight && m_PaddedHeight >= 2 && m_VideoHeight >= 1)
        std::memcpy(m_ImageBuffer + size_t(m_VideoHeight) * size_t(m_PaddedWidth),
                    m_ImageBuffer + size_t(m_VideoHeight - 1) * size_t(m_PaddedWidth), size_t(m_PaddedWidth) * 4u);
    if (m_PaddedWidth > m_VideoWidth && m_PaddedWidth >= 2 && m_VideoWidth >= 1)
        for (int row = 0; row < m_PaddedHeight; ++row)
        {
            uint32_t* line = m_ImageBuffer + size_t(row) * size_t(m_PaddedWidth);
            line[m_VideoWidth] = line[m_VideoWidth - 1];
        }
    if (IsGfxDevice())
        GetGfxDevice().UploadTextureSubData2D(GetTextureID(), reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                              m_PaddedWidth * m_PaddedHeight * 4, 0, 0, 0, m_PaddedWidth, m_PaddedHeight,
                                              GetBufferTextureFormat(), GetDeviceColorSpace());
    m_DidUpdateThisFrame = true;
}

void BaseVideoTexture::YuvToRgb(const YuvFrame* frame)
{
    if (frame == nullptr || frame->u == nullptr || frame->v == nullptr || frame->y == nullptr || frame->height <= 0 ||
        m_ImageBuffer == nullptr)
        return;
    // Only what the buffer holds is converted: a picture larger than the
    // buffer is cut, and an odd last column or row is written alone.
    const int width = std::min(frame->width, m_PaddedWidth);
    const int height = std::min(frame->height, m_PaddedHeight);
    if (width <= 0 || height <= 0)
        return;
    const int rowBytes = GetRowBytesFromWidthAndFormat(m_PaddedWidth, GetBufferTextureFormat());
    uint8_t* base = reinterpret_cast<uint8_t*>(m_ImageBuffer);
    const unsigned char* yOrigin = frame->y + ptrdiff_t(frame->offset_y) * frame->y_stride + frame->offset_x;
    const ptrdiff_t chromaOrigin = ptrdiff_t(frame->offset_y / 2) * frame->uv_stride + frame->offset_x / 2;
    const unsigned char* uOrigin = frame->u + chromaOrigin;
    const unsigned char* vOrigin = frame->v + chromaOrigin;
    const int step = frame->uv_step;
    for (int r = 0; r < height; r += 2)
    {
        const bool secondRow = r + 1 < height;
        uint8_t* dst0 = base + ptrdiff_t(m_PaddedHeight - 1 - r) * rowBytes;
        uint8_t* dst1 = dst0 - rowBytes;
        const unsigned char* y0 = yOrigin + ptrdiff_t(r) * frame->y_stride;
        const unsigned char* y1 = y0 + frame->y_stride;
        const unsigned char* cb = uOrigin + ((ptrdiff_t(r) * frame->uv_stride) >> 1);
        const unsigned char* cr = vOrigin + ((ptrdiff_t(r) * frame->uv_stride) >> 1);
        int c = 0;
        for (; c + 1 < width; c += 2)
        {
            const int32_t rr = sAdjCrr[*cr];
            const int32_t gg = sAdjCbg[*cb] + sAdjCrg[*cr];
            const int32_t bb = sAdjCbb[*cb];
            StoreRGB(dst0 + c * 4, sAdjY[y0[c]], rr, gg, bb);
            StoreRGB(dst0 + c * 4 + 4, sAdjY[y0[c + 1]], rr, gg, bb);
            if (secondRow)
            {
                StoreRGB(dst1 + c * 4, sAdjY[y1[c]], rr, gg, bb);
                StoreRGB(dst1 + c * 4 + 4, sAdjY[y1[c + 1]], rr, gg, bb);
            }
            cb += step;
            cr += step;
        }
        if (c < width)
        {
            const int32_t rr = sAdjCrr[*cr];
            const int32_t gg = sAdjCbg[*cb] + sAdjCrg[*cr];
            const int32_t bb = sAdjCbb[*cb];
            StoreRGB(dst0 + c * 4, sAdjY[y0[c]], rr, gg, bb);
            if (secondRow)
                StoreRGB(dst1 + c * 4, sAdjY[y1[c]], rr, gg, bb);
        }
    }
}

void BaseVideoTexture::YUYVToRGBA(uint16_t* src)
{
    YUYVToRGBA(src, m_PaddedWidth);
}

void BaseVideoTexture::YUYVToRGBA(uint16_t* src, int stride)
{
    if (src == nullptr || m_ImageBuffer == nullptr || m_VideoWidth < 2 || m_VideoHeight <= 0)
        return;
    const int width = std::min(m_VideoWidth, m_PaddedWidth);
    const int height = std::min(m_VideoHeight, m_PaddedHeight);
    const int rowBytes = GetRowBytesFromWidthAndFormat(m_PaddedWidth, GetBufferTextureFormat());
    uint8_t* base = reinterpret_cast<uint8_t*>(m_ImageBuffer);
    const uint8_t* row = reinterpret_cast<const uint8_t*>(src);
    for (int r = 0; r < height; ++r, row += ptrdiff_t(stride) * 2)
    {
        uint8_t* dst = base + ptrdiff_t(m_PaddedHeight - 1 - r) * rowBytes;
        for (int j = 0; j + 1 < width; j += 2)
        {
            const uint8_t* quad = row + j * 2;
            const int32_t rr = sAdjCrr[quad[3]];
            const int32_t gg = sAdjCbg[quad[1]] + sAdjCrg[quad[3]];
            const int32_t bb = sAdjCbb[quad[1]];
            dst[j * 4] = 255;
            StoreRGB(dst + j * 4, sAdjY[quad[0]], rr, gg, bb);
            dst[j * 4 + 4] = 255;
            StoreRGB(dst + j * 4 + 4, sAdjY[quad[2]], rr, gg, bb);
        }
    }
}

bool BaseVideoTexture::ExtractImage(ImageReference* dst, int) const
{
    if (m_ImageBuffer == nullptr || dst == nullptr)
        return false;
    ImageReference source(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, GetBufferTextureFormat(), m_ImageBuffer);
    dst->BlitImage(source, ImageReference::BLIT_COPY);
    return true;
}

void BaseVideoTexture::UpdateVideoTextures()
{
    dynamic_array<BaseVideoTexture*> list = VideoList();
    for (BaseVideoTexture* texture : list)
    {
        texture->m_DidUpdateThisFrame = false;
        if (texture->IsPlaying())
            texture->Update();
    }
}

void BaseVideoTexture::PauseVideoTextures()
{
    dynamic_array<BaseVideoTexture*> list = VideoList();
    for (BaseVideoTexture* texture : list)
        texture->Pause();
}

void BaseVideoTexture::StopVideoTextures()
{
    dynamic_array<BaseVideoTexture*> list = VideoList();
    for (BaseVideoTexture* texture : list)
    {
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

void BaseVideoTexture::SuspendVideoTextures()
{
    dynamic_array<BaseVideoTexture*> list = VideoList();
    for (BaseVideoTexture* texture : list)
        texture->Suspend();
}

void BaseVideoTexture::ResumeVideoTextures()
{
    dynamic_array<BaseVideoTexture*> list = VideoList();
    for (BaseVideoTexture* texture : list)
        texture->Resume();
}
