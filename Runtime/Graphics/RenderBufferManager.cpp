/*
 * Serves temporary render textures from a free list stamped with frame numbers and a set of those
 * taken. A request is first reduced to concrete formats and sizes, then matched exactly against
 * the free list, and a new texture is made only when nothing fits. Releasing moves a texture back
 * without touching its surfaces; GarbageCollect, which also advances the frame counter, destroys
 * entries that stayed free too long.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include <climits>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool IsPow2Square(int width, int height)
{
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 96 & 95 leaves
    // 64.
    return width > 0 && width == height && (width & (width - 1)) == 0;
}

// A side relative to the viewport: 0 the viewport, -N the viewport over N
// (in 64 bits, so INT_MIN cannot overflow); never below 1.
int RelativeSide(int requested, int viewport)
{
    int64_t side = viewport;
    // With a viewport side of 1080, -4 gives 270; with a side of 2 it gives 0, which the return
    // raises to 1.
    if (requested < 0)
        side = static_cast<int64_t>(viewport) / -static_cast<int64_t>(requested);
    return static_cast<int>(side < 1 ? 1 : side);
}
} // namespace

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat,
                                                  unsigned flags, RenderTextureReadWrite readWrite, int antiAliasing)
{
    GfxDevice& device = GetGfxDevice();
    // Resolved before the search, because pooled textures are compared by the concrete format they
    // were made with.
    if (colorFormat == kRTFormatDefault)
        colorFormat = device.GetDefaultRTFormat();
    else if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = device.GetDefaultHDRRTFormat();

    const bool wantSRGB =
        readWrite == kRTReadWriteSRGB || (readWrite == kRTReadWriteDefault && Kromel::GetShaderColorSpace() == kLinearColorSpace);
    const bool srgb = wantSRGB && colorFormat != device.GetDefaultHDRRTFormat();
    const bool cube = (flags & kTempBufferCubemap) != 0;
    const TextureDimension dimension = cube ? kTexDimCUBE : kTexDim2D;

    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        IRenderManager* manager = GetIRenderManager();
        Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return nullptr;
        const RectT<int> viewport = manager->GetCameraScreenViewport(*camera);
        width = RelativeSide(width, viewport.width);
        height = RelativeSide(height, viewport.height);
    }
    if (cube && !IsPow2Square(width, height))
        return nullptr;
    // SetAntiAliasing accepts the same four counts; any other would be refused there and never
    // reach a new texture.
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    const bool depthResolve = (flags & kTempBufferDepthResolve) != 0;
    const bool user = (flags & kTempBufferUser) != 0;

    for (auto it = m_FreeList.begin(); it != m_FreeList.end(); ++it)
    {
        // Null when the texture was destroyed elsewhere; the entry stays until GarbageCollect
        // drops it.
        RenderTexture* rt = it->texture;
        if (rt == nullptr)
            continue;
        if (rt->GetDepthFormat() != depthFormat || rt->GetColorFormat() != colorFormat || rt->GetDimension() != dimension ||
            rt->GetSRGBReadWrite() != srgb || rt->GetAntiAliasing() != antiAliasing || rt->GetDepthResolveTarget() != depthResolve ||
            rt->GetWidth() != width || rt->GetHeight() != height)
            continue;
        // Inserted before the erase, since the reference being copied lives in the list entry.
        m_TakenTextures.insert(it->texture);
        m_FreeList.erase(it);
        // Sampler settings left by the previous user must not carry over to the next one.
        rt->GetSettings().Reset();
        rt->GetSettings().m_WrapMode = 1;
        rt->GetSettings().m_Aniso = 0;
        rt->ApplySettings();
        rt->SetUserManaged(user);
        if (user)
            rt->DiscardContents();
        return rt;
    }

    ++m_TempBufferCount;
    RenderTexture* rt = ORVIK_NEW(RenderTexture, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(rt);
    rt->Reset();
    rt->SetHideFlags(61);
    rt->SetName(Format("TempBuffer %d %ix%i", m_TempBufferCount, width, height).c_str());
    rt->SetWidth(width);
    rt->SetHeight(height);
    // The colour format goes in before the sRGB flag, as SetSRGBReadWrite tests the stored format.
    rt->SetColorFormat(colorFormat);
    rt->SetDepthFormat(depthFormat);
    rt->SetDimension(dimension);
    rt->SetSRGBReadWrite(srgb);
    rt->SetAntiAliasing(antiAliasing);
    rt->SetDepthResolveTarget(depthResolve);
    rt->AwakeFromLoad(kAwakeCreatedFromCode);
    m_TakenTextures.insert(PPtr<RenderTexture>(rt));
    return rt;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // A second release of the same texture finds nothing here and is reported, so it cannot enter
    // the free list twice.
    auto taken = m_TakenTextures.find(PPtr<RenderTexture>(texture));
    if (taken == m_TakenTextures.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture);
        return;
    }
    m_TakenTextures.erase(taken);
    m_FreeList.push_back(FreeEntry{m_CurrentFrame, PPtr<RenderTexture>(texture)});
}

void RenderBufferManager::GarbageCollect(int maxAge)
{
    ++m_CurrentFrame;
    for (auto it = m_FreeList.begin(); it != m_FreeList.end();)
    {
        // Released in frame 10 with maxAge 2, an entry survives ages 1 and 2 and goes in frame 13.
        // A stamp ahead of the counter goes as well.
        const int age = m_CurrentFrame - it->frame;
        if (age > maxAge || age < 0)
        {
            RenderTexture* rt = it->texture;
            if (rt != nullptr)
                DestroySingleObject(rt);
            it = m_FreeList.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void RenderBufferManager::Cleanup()
{
    // Taken textures are destroyed too, so pointers that callers still hold are dead afterwards.
    for (const PPtr<RenderTexture>& taken : m_TakenTextures)
    {
        if (RenderTexture* rt = taken)
            DestroySingleObject(rt);
    }
    m_TakenTextures.clear();
    for (FreeEntry& entry : m_FreeList)
    {
        if (RenderTexture* rt = entry.texture)
            DestroySingleObject(rt);
    }
    m_FreeList.clear();
}
