// The render texture (class 84): a texture whose pixels live only on the
// device, in up to three render surfaces (colour, the resolved colour of an
// anti-aliased texture, depth) made lazily by Create and destroyed by
// Release. Its settings change only while no surface exists. The class also
// keeps the list of live render textures, the switch that turns them off,
// and the process-wide active render target (SetActive / GetActive). Main
// thread only, except construction and destruction of the object.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace Kromel
{
class FastPropertyName;
}

enum RenderTextureReadWrite : int
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2
};

// The flags of the activation calls.
enum RenderTextureActivateFlags : unsigned
{
    kRTFlagKeepViewport = 1,
    kRTFlagDeviceOption = 2,
    kRTFlagColorLoadAction2 = 4,
    kRTFlagDepthLoadAction2 = 8
};

// The creation flags handed to the device's surface creation.
enum RenderSurfaceCreateFlags : uint32_t
{
    kRTSurfaceMipmap = 0x02,
    kRTSurfaceSRGB = 0x04,
    kRTSurfaceShadowMap = 0x08,
    kRTSurfaceRandomWrite = 0x10,
    kRTSurfaceDepthResolve = 0x20,
    kRTSurfacePlaceholder = 0x40,
    kRTSurfaceGenerateMips = 0x80
};

class RenderTexture : public Texture
{
public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~RenderTexture() override;

    static int GetClassIDStatic() { return CLASS_RenderTexture; }
    int GetClassIDVirtualInternal() const override { return CLASS_RenderTexture; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    size_t GetRuntimeMemorySize() const override;

    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // ---- creation and state
    // True when the surfaces exist (now or already); false when render
    // textures are unavailable or creation failed.
    bool Create();
    // Destroys the surfaces; releasing the active texture is reported and
    // clears the device's active texture.
    void Release();
    void DestroySurfaces();
    bool IsCreated() const { return m_ColorHandle.IsValid() || m_DepthHandle.IsValid(); }

    // Render textures are available when the device can render to textures
    // and they are not switched off.
    static bool IsEnabled() { return gGraphicsCaps.hasRenderToTexture && s_IsRenderTexEnabled; }
    // Switching off makes the back buffer active and releases every texture.
    static void SetEnabled(bool enabled);
    // Makes the back buffer active and releases every live texture.
    static void ReleaseAll();
    static int GetLiveRenderTextureCount();
    // The bytes the created textures hold on the device.
    static int64_t GetCreatedRenderTextureBytes() { return s_CreatedBytes; }

    // ---- texel size and sampling
    void UpdateTexelSize();
    void CorrectVerticalTexelSize(bool positive);
    bool GetSupportedMipMapFlag(bool mipMap) const;

    // ---- settings (refused while created)
    void SetWidth(int width);
    void SetHeight(int height);
    void SetAntiAliasing(int samples);
    void SetVolumeDepth(int depth);
    void SetColorFormat(RenderTextureFormat format);
    void SetDepthFormat(DepthBufferFormat format);
    void SetDimension(TextureDimension dimension);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool srgb);
    void SetEnableRandomWrite(bool enable);
    void SetUserManaged(bool userManaged) { m_UserManaged = userManaged; }
    void SetDepthResolveTarget(bool resolve) { m_DepthResolveTarget = resolve; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    RenderTextureFormat GetColorFormat() const { return m_ColorFormat; }
    DepthBufferFormat GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    bool GetUserManaged() const { return m_UserManaged; }
    bool GetDepthResolveTarget() const { return m_DepthResolveTarget; }
    TextureID GetDepthTextureID() const { return m_DepthTexID; }
    bool GetDepthTexIDInUse() const { return m_DepthTexIDInUse; }

    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }

    // ---- activation
    static bool SetActive(RenderTexture* rt, int mipLevel = 0, CubemapFace face = kCubeFaceUnknown, unsigned flags = 0);
    static bool SetActive(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* rt, int mipLevel = 0,
                          CubemapFace face = kCubeFaceUnknown, unsigned flags = 0);
    static bool SetActive(RenderTexture* rt, const GfxRenderTargetSetup& setup, unsigned flags);
    static RenderTexture* GetActive();
    static void FindAndSetSRGBWrite(RenderTexture* rt);

    // ---- surface contents
    void ResolveAntiAliasedSurface();
    void DiscardContents();
    void DiscardContents(bool color, bool depth);
    void MarkRestoreExpected();
    // Copies a rectangle of the bound target into this texture.
    void GrabPixels(int left, int top, int width, int height);
    // Binds this texture to the named global texture property.
    void SetGlobalProperty(const Kromel::FastPropertyName& name);

private:
    void Unlink();
    bool IsNativeDepthTexture() const;

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    int m_VolumeDepth = 1;
    RenderTextureFormat m_ColorFormat = kRTFormatARGB32;
    DepthBufferFormat m_DepthFormat = kDepthFormat24;
    TextureDimension m_Dimension = kTexDim2D;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_EnableRandomWrite = false;
    bool m_UserManaged = false;
    bool m_DepthResolveTarget = false;
    TextureID m_DepthTexID;
    bool m_DepthTexIDInUse = false;
    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolvedColorHandle;
    RenderSurfaceHandle m_DepthHandle;
    int64_t m_RegisteredSize = 0;

    // The live list (front insertion).
    RenderTexture* m_Prev = nullptr;
    RenderTexture* m_Next = nullptr;
    bool m_Linked = false;

    static inline bool s_IsRenderTexEnabled = true;
    static inline RenderTexture* s_LiveHead = nullptr;
    static inline int64_t s_CreatedBytes = 0;
};

// Null when render textures are unavailable or rt is null; else rt once it
// is created (null when creation fails).
RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* rt);

// Bytes a render texture of these settings takes on the device, in 64 bits
// (a 16384 x 16384 float texture is above 4 GiB).
int64_t EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat format, DepthBufferFormat depthFormat,
                                  TextureDimension dimension, bool mipMaps);

// The device carries stencil and the depth format (of rt, or of the back
// buffer for null) is the 24-bit one.
bool RenderTextureSupportsStencil(RenderTexture* rt);

void RenderTextureDiscardContents(RenderTexture* rt, bool color, bool depth);
