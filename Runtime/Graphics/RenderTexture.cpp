/*
 * Manages the device surfaces behind a render texture: creation, binding, resolving, discarding
 * and release. The size and format setters work only while no surfaces exist; Create then checks
 * the settings against the device, may shrink the size, and builds a colour surface, a depth
 * surface and, for multisampling, a resolved one. The SetActive overloads each narrow the request
 * and pass it on to the last, which resolves the outgoing multisampled target before it switches.
 * Awakened textures sit on a linked list starting at s_LiveHead, which ReleaseAll walks, and
 * s_CreatedBytes sums the estimated size of those with surfaces.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A single set bit disappears when combined with the number below it: 8 & 7 is 0, but 12 & 11 is
// 8. Zero would pass that test too, hence the check for a positive value.
bool IsPow2Side(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsLinearRendering()
{
    return Kromel::GetShaderColorSpace() == kLinearColorSpace;
}

// A macro rather than a function, so that __FILE__ and __LINE__ name the place that warns.
#define RTWarningRef(message, texture)                                                                                                     \
    DebugStringToFile(std::string(message).c_str(), 0, __FILE__, __LINE__, kScriptingWarning, (texture).GetInstanceID())

RenderSurfaceBase* Surface(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceBase*>(handle.object);
}

// Surfaces a device gives back for the back buffer.
RenderSurfaceHandle BackColor(GfxDevice& device)
{
    return RenderSurfaceHandle(device.GetBackBufferColorSurface());
}
RenderSurfaceHandle BackDepth(GfxDevice& device)
{
    return RenderSurfaceHandle(device.GetBackBufferDepthSurface());
}

// The device needs no vertical flip for render targets when it uses OpenGL
// texture coordinates (bottom row first everywhere).
bool RenderTargetsNeedNoFlip(GfxDevice& device)
{
    return device.UsesOpenGLTextureCoords();
}
} // namespace

// ---------------------------------------------------------------- creation

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    // The real device, not the recording client: objects may be made on the
    // loading thread.
    m_DepthTexID = Texture::CreateNewTextureID();
}

// Gives back only the list link and the depth texture ID; surfaces are released earlier, in
// MainThreadCleanup. Unlink does nothing if that cleanup has already run.
RenderTexture::~RenderTexture()
{
    Unlink();
    if (m_DepthTexID.IsValid())
    {
        // At shutdown the device may already be gone; the ID is then just forgotten.
        if (GfxDevice* real = GetUncheckedRealGfxDevice())
            real->FreeTextureID(m_DepthTexID);
        m_DepthTexID = TextureID();
    }
}

Object* RenderTexture::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(RenderTexture, label)(label, mode);
}

void RenderTexture::RegisterClass()
{
    // The base class must be known before a class that names it as parent, and it may already have
    // been registered by another route.
    if (Object::ClassIDToRTTI(CLASS_Texture) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClass(CLASS_RenderTexture, CLASS_Texture, "RenderTexture", sizeof(RenderTexture), PRODUCE, false, false);
}

void RegisterClass_RenderTexture()
{
    RegisterClass_Texture();
    RegisterInitializeClassCallback(CLASS_RenderTexture, RenderTexture::RegisterClass, nullptr, nullptr, nullptr);
}

void RenderTexture::MainThreadCleanup()
{
    // Release comes first, while the texture can still be unbound if it is the active one. The
    // depth ID belongs to this class, so it leaves the ID map here and not in the base cleanup.
    Release();
    Unlink();
    RemoveFromTextureIDMap(m_DepthTexID);
    Texture::MainThreadCleanup();
}

void RenderTexture::Unlink()
{
    // The flag makes repeated calls harmless. Without it, a texture not on the list has a null
    // m_Prev, would be taken for the head and would set s_LiveHead to null, losing the other
    // textures.
    if (!m_Linked)
        return;
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        s_LiveHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    m_Prev = m_Next = nullptr;
    m_Linked = false;
}

// Counts awakened textures whether or not they have surfaces, by walking the whole list.
int RenderTexture::GetLiveRenderTextureCount()
{
    int count = 0;
    for (RenderTexture* rt = s_LiveHead; rt != nullptr; rt = rt->m_Next)
        ++count;
    return count;
}

// Brings loaded or freshly set values into the range the other methods expect, then puts the
// texture on the live list. No surfaces are made here; they wait for Create.
void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    // Stored sides are not checked when read, so zero or negative ones become 1 here.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square and the width decides: 256 x 128 becomes 256 x 256.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    // Wrap mode 0 is kept only when both sides are powers of two; other modes are left as they
    // are.
    if ((!IsPow2Side(m_Width) || !IsPow2Side(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    // Awaking can happen more than once. Inserting a texture that is already the head would make
    // m_Next point to itself, and every walk of the list would then run forever. Unlink also
    // clears m_Prev, which must be null for a new head.
    Unlink();
    m_Next = s_LiveHead;
    if (s_LiveHead != nullptr)
        s_LiveHead->m_Prev = this;
    s_LiveHead = this;
    m_Linked = true;
    // Runs after the clamps and the cube adjustment, so that it divides by the final sides.
    UpdateTexelSize();
}

// True when the depth surface itself is what shaders sample. Without the matching capability, the
// same formats are rendered into an ordinary colour surface instead.
bool RenderTexture::IsNativeDepthTexture() const
{
    return (m_ColorFormat == kRTFormatShadowMap && gGraphicsCaps.hasNativeShadowMap) ||
           (m_ColorFormat == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture);
}

// Returns true at once if the surfaces exist, so callers may use it freely before drawing. It can
// change the texture: the sides may be halved and a missing depth format filled in, and both
// changes stay after the call.
bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    if (IsCreated())
        return true;
    if (m_Width < 1 || m_Height < 1)
    {
        TextureErrorRef("RenderTexture.Create failed: width & height must be larger than 0", *this);
        return false;
    }
    // AwakeFromLoad squares cube maps, but a setter may have changed a side or the dimension since
    // then.
    if (m_Dimension == kTexDimCUBE && (!IsPow2Side(m_Width) || !IsPow2Side(m_Height) || m_Width != m_Height))
    {
        TextureErrorRef("RenderTexture.Create failed: cube maps must be power of two and width must match height", *this);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    // Halves both sides until the device accepts them, with 4 as the floor: 8192 x 2048 tries 4096
    // x 1024 next, and 16 x 4 becomes 8 x 4.
    while (!device.IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        // Only powers of two are shrunk, as they halve without a remainder and keep their
        // proportions down to the floor.
        if (!IsPow2Side(m_Width) || !IsPow2Side(m_Height))
        {
            TextureErrorRef("RenderTexture.Create failed: requested size is too large.", *this);
            return false;
        }
        // The halving never goes below 4, so a device with a smaller limit could not be satisfied.
        if (gGraphicsCaps.maxRenderTextureSize < 4)
        {
            TextureErrorRef("RenderTexture.Create failed: maxRenderTextureSize is too small", *this);
            return false;
        }
        // A device that refuses even 4 x 4 must not keep us here.
        if (m_Width <= 4 && m_Height <= 4)
        {
            TextureErrorRef("RenderTexture.Create failed: requested size is too large.", *this);
            return false;
        }
        m_Width = std::max(m_Width / 2, 4);
        m_Height = std::max(m_Height / 2, 4);
    }
    // The two default formats pass here because they are replaced by device formats further down.
    // For the others the range test must come before the table is indexed.
    const bool formatSupported = m_ColorFormat == kRTFormatDefault || m_ColorFormat == kRTFormatDefaultHDR ||
                                 (m_ColorFormat >= 0 && m_ColorFormat < GraphicsCaps::kRenderTextureFormatFlagCount &&
                                  gGraphicsCaps.supportsRenderTextureFormat[m_ColorFormat]);
    if (!formatSupported)
    {
        TextureErrorRef("RenderTexture.Create failed: format unsupported.", *this);
        return false;
    }
    const bool pow2 = IsPow2Side(m_Width) && IsPow2Side(m_Height);
    if (!pow2 && gGraphicsCaps.npotRenderTextures == 0)
    {
        TextureErrorRef("RenderTexture.Create failed: non-power-of-two sizes not supported.", *this);
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!gGraphicsCaps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    {
        TextureErrorRef("RenderTexture.Create failed: cubemap not supported.", *this);
        return false;
    }
    if (m_Dimension == kTexDim3D && !gGraphicsCaps.has3DTextures)
    {
        TextureErrorRef("RenderTexture.Create failed: volume texture not supported.", *this);
        return false;
    }
    const bool nativeDepth = IsNativeDepthTexture();
    // With native depth the depth surface carries the texture, so it cannot be left out.
    if (nativeDepth && m_DepthFormat == kDepthFormatNone)
    {
        RTWarningRef(
            "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer.",
            *this);
        m_DepthFormat = kDepthFormat16;
    }
    // m_MipMap may come straight from stored data, so the device's support is tested again here
    // and not only in SetMipMap.
    const bool mipMaps = pow2 && GetSupportedMipMapFlag(m_MipMap);
    // Only 2D textures are multisampled; cube and volume textures get one sample whatever
    // m_AntiAliasing says.
    const int samples = (m_Dimension == kTexDim2D && gGraphicsCaps.hasMultiSample && m_AntiAliasing > 0) ? std::min(m_AntiAliasing, 8) : 1;

    // Exactly one surface receives m_TexID, the ID that materials sample: the depth surface for
    // native depth, the resolved surface when multisampled, and otherwise the colour surface.
    TextureID colorID, depthID;
    bool resolved = false;
    if (nativeDepth)
    {
        depthID = m_TexID;
        m_DepthTexIDInUse = false;
    }
    else
    {
        // Multisampled surfaces are not sampled directly: a resolved surface
        // carries the texture.
        if (samples > 1)
            resolved = true;
        else
            colorID = m_TexID;
        // Sampling the depth buffer of a colour texture is not offered by
        // the devices built so far.
        m_DepthTexIDInUse = false;
    }

    uint32_t colorFlags = 0;
    // The resolved surface is created with these same flags, so a multisampled texture has no
    // mipmaps on either colour surface.
    if (mipMaps && samples == 1)
        colorFlags |= kRTSurfaceMipmap;
    if (m_GenerateMips)
        colorFlags |= kRTSurfaceGenerateMips;
    if (m_SRGB)
        colorFlags |= kRTSurfaceSRGB;
    if (m_EnableRandomWrite)
        colorFlags |= kRTSurfaceRandomWrite;
    // Happens with native depth, where the depth surface took the ID. The colour surface is still
    // requested, because the check after creation demands a valid colour handle.
    if (!colorID.IsValid() && samples == 1)
        colorFlags |= kRTSurfacePlaceholder;

    // Resolved in a local, so m_ColorFormat keeps saying that a default was asked for.
    RenderTextureFormat deviceFormat = m_ColorFormat;
    if (deviceFormat == kRTFormatDefault)
        deviceFormat = device.GetDefaultRTFormat();
    else if (deviceFormat == kRTFormatDefaultHDR)
        deviceFormat = device.GetDefaultHDRRTFormat();

    m_ColorHandle =
        device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension, deviceFormat, colorFlags);
    if (resolved)
        m_ResolvedColorHandle =
            device.CreateRenderColorSurface(m_TexID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension, deviceFormat, colorFlags);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kRTSurfaceShadowMap;
    if (m_DepthResolveTarget)
        depthFlags |= kRTSurfaceDepthResolve;
    // Without a depth format a depth surface is still created, marked as a placeholder, since the
    // check below requires its handle as well.
    if (!depthID.IsValid() && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kRTSurfacePlaceholder;
    m_DepthHandle = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);

    // One failed surface fails the whole creation. Those that did succeed are destroyed, so the
    // texture is not left half built and a later Create starts afresh.
    if (!m_ColorHandle.IsValid() || !m_DepthHandle.IsValid() || (resolved && !m_ResolvedColorHandle.IsValid()))
    {
        TextureErrorRef("RenderTexture.Create failed", *this);
        DestroySurfaces();
        return false;
    }

    // The amount is remembered because fields such as the sides can be reloaded while surfaces
    // exist; DestroySurfaces must subtract exactly what was added.
    m_RegisteredSize = static_cast<int64_t>(GetRuntimeMemorySize());
    s_CreatedBytes += m_RegisteredSize;
    if (m_UserManaged)
    {
        device.SetSurfaceFlags(m_ColorHandle, 2, 0xFFFFFFFCu);
        device.SetSurfaceFlags(m_DepthHandle, 2, 0xFFFFFFFCu);
    }
    // Must precede ApplySettings, which reads the stored colour space back.
    SetStoredColorSpaceNoDirtyNoApply(m_SRGB ? kTexColorSpaceSRGB : kTexColorSpaceLinear);
    AddToTextureIDMap(m_TexID, this);
    ApplySettings();
    // The sides may have been halved above: a texel width of 1/4096 has to become 1/2048.
    UpdateTexelSize();
    return true;
}

// Null in, rendering to textures disabled and failed creation all give null, so a caller needs a
// single test.
RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* rt)
{
    if (rt == nullptr || !RenderTexture::IsEnabled())
        return nullptr;
    rt->Create();
    return rt->IsCreated() ? rt : nullptr;
}

// Frees the surfaces but keeps the object and its settings, so Create can build them again. This
// is also the step needed before most setters accept a new value.
void RenderTexture::Release()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // The device would otherwise still name as active a texture whose surfaces are gone. The
    // mistake is reported, but the release goes ahead.
    if (device != nullptr && device->GetActiveRenderTexture() == this)
    {
        TextureErrorRef("Releasing render texture that is set to be RenderTexture.active!", *this);
        device->SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::DestroySurfaces()
{
    // The resolved handle is tested separately so that a creation which failed partway is cleaned
    // up too.
    const bool created = IsCreated() || m_ResolvedColorHandle.IsValid();
    if (!created)
        return;
    s_CreatedBytes -= m_RegisteredSize;
    m_RegisteredSize = 0;
    GfxDevice* device = GetUncheckedGfxDevice();
    // With no device left there is nothing to destroy through; the handles are only cleared, so
    // the texture no longer counts as created.
    if (device == nullptr)
    {
        m_ColorHandle.Reset();
        m_ResolvedColorHandle.Reset();
        m_DepthHandle.Reset();
        return;
    }
    if (m_ColorHandle.IsValid())
        device->DestroyRenderSurface(m_ColorHandle);
    if (m_ResolvedColorHandle.IsValid())
        device->DestroyRenderSurface(m_ResolvedColorHandle);
    if (m_DepthHandle.IsValid())
        device->DestroyRenderSurface(m_DepthHandle);
}

// Disabling releases the surfaces of all listed textures and makes Create fail from then on.
// Enabling again builds nothing by itself; each texture comes back with its next Create.
void RenderTexture::SetEnabled(bool enabled)
{
    if (!enabled)
        ReleaseAll();
    s_IsRenderTexEnabled = enabled;
}

void RenderTexture::ReleaseAll()
{
    // Binding the back buffer first keeps Release from finding one of the textures active and
    // reporting an error.
    if (GetUncheckedGfxDevice() != nullptr)
        SetActive(nullptr, 0, kCubeFaceUnknown, 0);
    // Release leaves the list links alone, so stepping to m_Next afterwards is valid.
    for (RenderTexture* rt = s_LiveHead; rt != nullptr; rt = rt->m_Next)
        rt->Release();
}

// ---------------------------------------------------------------- sampling

void RenderTexture::UpdateTexelSize()
{
    // A render texture fills its whole surface, so the UV scale is 1 in both directions.
    SetUVScale(1.0f, 1.0f);
    NotifyUVScaleChanged();
    // A 256 wide texture gets a texel width of 1/256, or 0.00390625. The setters accept a zero
    // side; the previous texel size then stays and no division by zero takes place.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height));
}

// Stores the vertical direction in the sign of the texel height: with 512 rows, 1/512 when
// positive and -1/512 when not. Where no flip is needed the value is left untouched.
void RenderTexture::CorrectVerticalTexelSize(bool positive)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr && RenderTargetsNeedNoFlip(*device))
        return;
    // Starting from the magnitude makes repeated calls give the same result, where plain negation
    // would toggle.
    const float magnitude = std::fabs(m_TexelSizeY);
    m_TexelSizeY = positive ? magnitude : -magnitude;
}

void RenderTexture::ApplySettings()
{
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthTexIDInUse)
        m_TextureSettings.m_Aniso = 0;
    // The sRGB conversion on sampling applies only in linear rendering; otherwise the texture is
    // read as stored.
    const TextureColorSpace space = IsLinearRendering() ? GetStoredColorSpace() : kTexColorSpaceLinear;
    m_TextureSettings.Apply(m_TexID, static_cast<TextureDimension>(GetDimension()), HasMipMap(), space, false);
    if (m_DepthTexIDInUse)
        m_TextureSettings.Apply(m_DepthTexID, static_cast<TextureDimension>(GetDimension()), HasMipMap(), space, false);
    NotifyMipBiasChanged();
}

// Reduces a wish for mipmaps to what the device can do. Cube maps have a condition of their own,
// as some devices support mipmapped targets but not for cubes.
bool RenderTexture::GetSupportedMipMapFlag(bool mipMap) const
{
    if (!mipMap || !gGraphicsCaps.hasRenderTargetMipMaps)
        return false;
    if (m_Dimension == kTexDimCUBE && gGraphicsCaps.buggyMipmappedRenderTextures)
        return false;
    return true;
}

int RenderTexture::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1;
}

// ---------------------------------------------------------------- memory

namespace
{
// Sizes saturate instead of wrapping: loaded sides reach 2^31.
int64_t SaturatingMul(int64_t a, int64_t b)
{
    // All operands passed in this file are zero or positive, so the upper limit is the right value
    // to saturate to.
    int64_t result = 0;
    return __builtin_mul_overflow(a, b, &result) ? INT64_MAX : result;
}
int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t result = 0;
    return __builtin_add_overflow(a, b, &result) ? INT64_MAX : result;
}
} // namespace

// Estimates bytes from the format tables and not from the device. With 4 bytes for colour and 4
// for depth, 1024 x 1024 takes 4194304 each, 8388608 together; mipmaps add 1398101 to the colour
// part.
int64_t EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat format, DepthBufferFormat depthFormat,
                                  TextureDimension dimension, bool mipMaps)
{
    int64_t bpp = 0;
    // For native depth formats the pixels live in the depth buffer, which is added at the end;
    // counting them as colour would count them twice.
    if ((format == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture) ||
        (format == kRTFormatShadowMap && gGraphicsCaps.hasNativeShadowMap))
        bpp = 0;
    else if (format >= 0 && format < kRTFormatCount)
        bpp = kRenderTextureFormatBPP[format];
    const int64_t pixels = SaturatingMul(std::max(width, 0), std::max(height, 0));
    int64_t size = SaturatingMul(bpp, pixels);
    if (dimension == kTexDimCUBE)
        size = SaturatingMul(size, 6);
    else if (dimension == kTexDim3D)
        size = SaturatingMul(size, std::max(depth, 0));
    // Each mip level has a quarter of the pixels of the one before, and 1/4 + 1/16 + ...
    // approaches 1/3.
    if (gGraphicsCaps.hasRenderTargetMipMaps && mipMaps)
        size = SaturatingAdd(size, size / 3);
    const int depthBPP = (depthFormat >= 0 && depthFormat <= kDepthFormat24) ? kDepthFormatBPP[depthFormat] : 0;
    // Depth is counted once, without mipmaps and without multiplying by cube faces or volume
    // slices.
    return SaturatingAdd(size, SaturatingMul(pixels, depthBPP));
}

size_t RenderTexture::GetRuntimeMemorySize() const
{
    const int64_t size = EstimateRenderTextureSize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap);
    // Every sample stores its own colour and depth, so the whole estimate is multiplied; a count
    // below 1 is treated as 1.
    return static_cast<size_t>(SaturatingMul(size, std::max(m_AntiAliasing, 1)));
}

// Null stands for the framebuffer. With neither a texture nor a device the format stays
// kDepthFormatNone and the answer is no.
bool RenderTextureSupportsStencil(RenderTexture* rt)
{
    if (!gGraphicsCaps.hasStencil)
        return false;
    DepthBufferFormat format = kDepthFormatNone;
    if (rt != nullptr)
        format = rt->GetDepthFormat();
    else if (GfxDevice* device = GetUncheckedGfxDevice())
        format = device->GetFramebufferDepthFormat();
    return format == kDepthFormat24;
}

// ---------------------------------------------------------------- settings

void RenderTexture::SetWidth(int width)
{
    // Surfaces have a fixed size, so Release must come before a resize. The value itself is not
    // checked here; Create rejects sides below 1 and AwakeFromLoad raises them.
    if (IsCreated())
    {
        TextureErrorRef("Can't resize already created RenderTexture", *this);
        return;
    }
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        TextureErrorRef("Can't resize already created RenderTexture", *this);
        return;
    }
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetAntiAliasing(int samples)
{
    // An unchanged value returns before the other checks, so setting it again on a created texture
    // is not an error.
    if (samples == m_AntiAliasing)
        return;
    // The range test stops 16 and the power-of-two test stops 3, 5, 6 and 7, which leaves 1, 2, 4
    // and 8.
    if (samples < 1 || samples > 8 || !IsPow2Side(samples))
    {
        TextureErrorRef("Invalid antiAliasing value (must be 1, 2, 4 or 8)", *this);
        return;
    }
    if (IsCreated())
    {
        TextureErrorRef("Setting anti-aliasing of already created render texture is not supported!", *this);
        return;
    }
    m_AntiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (depth == m_VolumeDepth)
        return;
    if (IsCreated())
    {
        TextureErrorRef("Setting volume depth of already created render texture is not supported!", *this);
        return;
    }
    m_VolumeDepth = depth;
}

void RenderTexture::SetDimension(TextureDimension dimension)
{
    if (dimension == m_Dimension)
        return;
    if (IsCreated())
    {
        TextureErrorRef("Setting dimension of already created render texture is not supported!", *this);
        return;
    }
    // Choosing a cube map does not square the sides; AwakeFromLoad does that, and without it
    // Create refuses unequal ones.
    m_Dimension = dimension;
}

void RenderTexture::SetColorFormat(RenderTextureFormat format)
{
    if (IsCreated())
    {
        TextureErrorRef("Can't change color format of already created RenderTexture", *this);
        return;
    }
    if (format < 0 || format >= kRTFormatCount)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    // Replaced at once, so later comparisons, such as the search for a matching temporary buffer,
    // see the real format. The HDR default is kept as it is until Create.
    if (format == kRTFormatDefault)
        format = GetGfxDevice().GetDefaultRTFormat();
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(DepthBufferFormat format)
{
    if (IsCreated())
    {
        TextureErrorRef("Can't change depth format of already created RenderTexture", *this);
        return;
    }
    if (format < 0 || format > kDepthFormat24)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // Filtered before the comparison: asking for mipmaps on a device without them equals the
    // stored false and returns quietly.
    const bool supported = GetSupportedMipMapFlag(mipMap);
    if (supported == m_MipMap)
        return;
    if (IsCreated())
    {
        TextureErrorRef("Setting mipmap mode of already render texture is not supported!", *this);
        return;
    }
    m_MipMap = supported;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == m_GenerateMips)
        return;
    if (IsCreated())
    {
        TextureErrorRef("Can't change mipmap generation of already created RenderTexture", *this);
        return;
    }
    // Manual mip generation is refused for a mipmapped texture with a depth buffer, and generation
    // stays on. The test uses the current mipmap flag and depth format, so those should be set
    // before this call.
    if (m_MipMap && m_DepthFormat != kDepthFormatNone && !generate)
    {
        RTWarningRef("Mipmapped RenderTextures with manual mip generation can't have depth buffer", *this);
        generate = true;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    if (IsCreated())
    {
        TextureErrorRef("Can't change sRGB mode of already created RenderTexture", *this);
        return;
    }
    // The flag is kept only in linear rendering and never for the device's HDR format. It is
    // worked out from the format at the time of the call and is not revised when the format
    // changes later.
    m_SRGB = srgb && IsLinearRendering() && m_ColorFormat != GetGfxDevice().GetDefaultHDRRTFormat();
}

void RenderTexture::SetEnableRandomWrite(bool enable)
{
    if (enable == m_EnableRandomWrite)
        return;
    if (IsCreated())
    {
        TextureErrorRef("Can't change random write mode of already created render texture", *this);
        return;
    }
    m_EnableRandomWrite = enable;
}

// ---------------------------------------------------------------- activation

RenderTexture* RenderTexture::GetActive()
{
    // Null means either that the back buffer is active or that there is no device.
    GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? static_cast<RenderTexture*>(device->GetActiveRenderTexture()) : nullptr;
}

bool RenderTexture::SetActive(RenderTexture* rt, int mipLevel, CubemapFace face, unsigned flags)
{
    GfxDevice& device = GetGfxDevice();
    // A texture that cannot be created is replaced by the back buffer, so the calls that follow
    // still have a target.
    if (rt != nullptr && (!IsEnabled() || !rt->Create()))
        rt = nullptr;
    RenderSurfaceHandle color, depth;
    if (rt != nullptr)
    {
        color = rt->m_ColorHandle;
        depth = rt->m_DepthHandle;
        if (!rt->HasMipMap())
            mipLevel = 0;
    }
    else
    {
        color = BackColor(device);
        depth = BackDepth(device);
        mipLevel = 0;
    }
    return SetActive(1, &color, depth, rt, mipLevel, face, flags);
}

bool RenderTexture::SetActive(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* rt, int mipLevel,
                              CubemapFace face, unsigned flags)
{
    GfxDevice& device = GetGfxDevice();
    // Checked before the copy below, which writes into a fixed array of kMaxColorSurfaces entries.
    if (count < 1 || count > GfxRenderTargetSetup::kMaxColorSurfaces || colors == nullptr)
    {
        ErrorString(Format("RenderTexture.SetActive: %d colour surfaces given; 1 to %d can be bound", count,
                           static_cast<int>(GfxRenderTargetSetup::kMaxColorSurfaces)));
        return false;
    }
    RenderSurfaceHandle surfaces[GfxRenderTargetSetup::kMaxColorSurfaces];
    if (IsEnabled())
    {
        // Empty slots are filled with the back buffer's colour surface, so every bound slot has a
        // handle.
        for (int i = 0; i < count; ++i)
            surfaces[i] = colors[i].IsValid() ? colors[i] : BackColor(device);
    }
    else
    {
        // While render textures are disabled, every request ends as a single back buffer target
        // with no texture behind it.
        count = 1;
        surfaces[0] = BackColor(device);
        rt = nullptr;
    }
    const RenderSurfaceHandle depthSurface = (IsEnabled() && depth.IsValid()) ? depth : BackDepth(device);

    int highest = 0;
    // The first surface's size sets the mip limit. If that size has nine levels, the highest is 8
    // and a request for 12 becomes 8; the back buffer has only level 0.
    const RenderSurfaceBase* first = Surface(surfaces[0]);
    if (first != nullptr && !first->backBuffer)
        highest = CalculateMipMapCount3D(first->width, first->height, 1) - 1;
    mipLevel = std::clamp(mipLevel, 0, highest);

    // Translates the caller's flags into the bits of the device setup. The final overload tests
    // bit 2 of the setup's flags to decide whether the previous target must be resolved.
    uint32_t setupFlags = 0;
    if (flags & kRTFlagColorLoadAction2)
        setupFlags |= 1;
    if (flags & kRTFlagDepthLoadAction2)
        setupFlags |= 2;
    if (flags & kRTFlagDeviceOption)
        setupFlags |= 8;
    GfxRenderTargetSetup setup;
    GraphicsHelper::FillRenderTargetSetup(setup, count, surfaces, depthSurface, mipLevel, face, setupFlags,
                                          (flags & kRTFlagColorLoadAction2) != 0, (flags & kRTFlagDepthLoadAction2) != 0);
    return SetActive(rt, setup, flags);
}

bool RenderTexture::SetActive(RenderTexture* rt, const GfxRenderTargetSetup& setup, unsigned flags)
{
    GfxDevice& device = GetGfxDevice();
    // The outgoing texture has to be resolved before the switch, because it is found through the
    // device's record of the active one. Binding the same colour surface again skips this, as
    // rendering into it simply continues, unless bit 2 asks for it.
    if (device.GetActiveRenderColorSurface(0).object != setup.color[0] || (setup.flags & 2) != 0)
    {
        RenderTexture* previous = static_cast<RenderTexture*>(device.GetActiveRenderTexture());
        if (previous != nullptr && previous->m_AntiAliasing >= 2 && previous->m_ResolvedColorHandle.IsValid())
            device.ResolveColorSurface(previous->m_ColorHandle, previous->m_ResolvedColorHandle);
    }
    device.SetRenderTargets(setup);
    device.SetActiveRenderTexture(rt);

    const RenderSurfaceBase* first = setup.color[0];
    // A setup without a colour surface is treated like the back buffer for the viewport and the
    // projection.
    const bool backBuffer = first == nullptr || first->backBuffer;
    if ((flags & kRTFlagKeepViewport) == 0)
    {
        if (!backBuffer)
        {
            // The viewport follows the mip level: 1024 x 512 at level 2 gives 256 x 128.
            device.SetViewport(RectT<int>(0, 0, first->width >> setup.mipLevel, first->height >> setup.mipLevel));
        }
        else
        {
            // The current camera's viewport while it renders, else the window.
            IRenderManager* manager = GetIRenderManager();
            Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
            if (camera != nullptr && manager->IsCameraRendering(*camera))
            {
                device.SetViewport(manager->GetCameraScreenViewport(*camera));
            }
            else
            {
                // The window rectangle is in floats and is rounded, since a cast alone would turn
                // 799.6 into 799.
                const Rectf window = GetRenderManagerWindowRect();
                device.SetViewport(RectT<int>(static_cast<int>(std::lround(window.x)), static_cast<int>(std::lround(window.y)),
                                              static_cast<int>(std::lround(window.width)), static_cast<int>(std::lround(window.height))));
            }
        }
    }
    // Textures are rendered upside down where the device's texture rows start at the top, so that
    // sampling them later gives an upright image. The back buffer is never flipped.
    device.SetInvertProjectionMatrix(!backBuffer && !RenderTargetsNeedNoFlip(device));
    return true;
}

void RenderTexture::FindAndSetSRGBWrite(RenderTexture* rt)
{
    // Null means the back buffer, which does get sRGB writes in linear rendering. Outside linear
    // rendering the conversion is off for every target.
    GetGfxDevice().SetSRGBWrite(IsLinearRendering() && (rt == nullptr || rt->m_SRGB));
}

// ---------------------------------------------------------------- contents

void RenderTexture::ResolveAntiAliasedSurface()
{
    // SetActive resolves only when the target changes; this allows sampling up-to-date contents
    // while the texture is still bound. Without a resolved surface nothing needs copying.
    if (m_ResolvedColorHandle.IsValid())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

void RenderTexture::DiscardContents()
{
    if (IsCreated())
        RenderTextureDiscardContents(this, true, true);
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (IsCreated())
        RenderTextureDiscardContents(this, color, depth);
}

// Null means the back buffer, which has no resolved surface in this scheme. For a multisampled
// texture both colour surfaces are discarded together, so neither keeps contents the other has
// lost.
void RenderTextureDiscardContents(RenderTexture* rt, bool color, bool depth)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle colorHandle = rt != nullptr ? rt->GetColorSurfaceHandle() : BackColor(device);
    RenderSurfaceHandle resolvedHandle = rt != nullptr ? rt->GetResolvedColorSurfaceHandle() : RenderSurfaceHandle();
    RenderSurfaceHandle depthHandle = rt != nullptr ? rt->GetDepthSurfaceHandle() : BackDepth(device);
    if (color)
    {
        if (colorHandle.IsValid())
            device.DiscardContents(colorHandle);
        if (resolvedHandle.IsValid())
            device.DiscardContents(resolvedHandle);
    }
    if (depth && depthHandle.IsValid())
        device.DiscardContents(depthHandle);
}

void RenderTexture::MarkRestoreExpected()
{
    GfxDevice& device = GetGfxDevice();
    device.IgnoreNextUnresolveOnRS(m_ColorHandle);
    device.IgnoreNextUnresolveOnRS(m_DepthHandle);
    device.IgnoreNextUnresolveOnRS(m_ResolvedColorHandle);
}

void RenderTexture::GrabPixels(int left, int top, int width, int height)
{
    if (!Create())
        return;
    // For a multisampled texture the pixels go to the resolved surface, because that is the one
    // sampled.
    RenderSurfaceHandle destination = m_AntiAliasing > 1 ? m_ResolvedColorHandle : m_ColorHandle;
    if (!destination.IsValid())
        return;
    // An area starting left of or above the source is cut, not moved: left -10 with width 100
    // reads from 0 with width 90. The size is also limited to this texture's own.
    const int x = std::max(left, 0);
    const int y = std::max(top, 0);
    const int w = std::min(width + std::min(left, 0), m_Width);
    const int h = std::min(height + std::min(top, 0), m_Height);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(destination, m_DepthHandle, x, y, w, h);
    device.GetFrameStats().AddRenderTargetChange();
}

void RenderTexture::SetGlobalProperty(const Kromel::FastPropertyName& name)
{
    Kromel::PropertySheet& sheet = Kromel::GetSharedPassContext().properties;
    // Goes into the shared property sheet, so it applies beyond a single material. Scale and
    // offset are reset as well, or values set for an earlier texture under this name would distort
    // this one.
    sheet.SetTexture(name.index, this);
    sheet.SetTextureScale(name.index, 1.0f, 1.0f);
    sheet.SetTextureOffset(name.index, 0.0f, 0.0f);
}

// ---------------------------------------------------------------- stored form

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    // The formats pass through plain integers so that a bad stored number can be examined before
    // it reaches the members.
    int depthFormat = m_DepthFormat;
    int colorFormat = m_ColorFormat;
    // Reading and writing run through this same list, so its order is also the order of the stored
    // fields.
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(depthFormat, "m_DepthFormat");
    transfer.Transfer(colorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    // The three flags before this point can end off the alignment boundary; padding is needed
    // before the settings block.
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    // What follows repairs and completes loaded values; a writer must leave the object unchanged.
    if (!transfer.IsReading())
        return;
    // The formats index the size tables: values out of range are reset.
    if (colorFormat < 0 || colorFormat >= kRTFormatCount)
    {
        TextureErrorRef(Format("RenderTexture '%s' has colour format %d; using the default", GetName(), colorFormat), *this);
        colorFormat = kRTFormatARGB32;
    }
    if (depthFormat < 0 || depthFormat > kDepthFormat24)
    {
        TextureErrorRef(Format("RenderTexture '%s' has depth format %d; using the default", GetName(), depthFormat), *this);
        depthFormat = kDepthFormat24;
    }
    m_ColorFormat = colorFormat;
    m_DepthFormat = static_cast<DepthBufferFormat>(depthFormat);
    // These three are not stored. Setting them here keeps an object that is read again from
    // holding on to an earlier cube or volume setup.
    m_Dimension = kTexDim2D;
    m_VolumeDepth = 1;
    m_EnableRandomWrite = false;
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
