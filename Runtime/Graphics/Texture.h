// The texture (class 27): the abstract base of every texture asset. It owns
// what all textures share: the sampling settings and their application to
// the device, the device texture ID, the usage mode and stored colour space,
// the texel size, and (through the shader texture-slot source) the UV scale,
// mip bias and the list of slots that show the texture. Beside it live the
// engine-wide quality knobs (master texture limit, anisotropy limits), the
// reload of every texture and the shared 2D mip-chain upload
// (Texture.cpp). Main thread only.
#pragma once

#include <map>
#include <mutex>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Shaders/ShaderState/TexEnv.h"

class GfxDevice;
class ImageReference;

// An error line about a texture that is known to exist.
#define TextureErrorRef(message, texture)                                                                                                  \
    DebugStringToFile(std::string(message).c_str(), 0, __FILE__, __LINE__, kError, (texture).GetInstanceID())

// The per-texture sampling state, stored as "GLTextureSettings".
struct TextureSettings
{
    int m_FilterMode = 1;
    int m_Aniso = 1;
    float m_MipBias = 0.0f;
    int m_WrapMode = 0;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }

    void Reset() { *this = TextureSettings(); }
    // Filter mode into 0-2, wrap mode into 0-1.
    void CheckConsistency();
    // The anisotropy the device gets: 1 for "never" (0) or point filtering,
    // else the requested level within the limits in force.
    int GetAniso() const;
    // SetTextureParams on the given device (the unchecked main device).
    void Apply(TextureID id, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace, bool unused = false) const;
    void Apply(GfxDevice& device, TextureID id, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace,
               bool unused = false) const;

    // The limits in force ("gUserMinAniso < 1" and "gUserMaxAniso > 16" are
    // reported, the values kept as given).
    static void GetAnisoLimits(int& minAniso, int& maxAniso);
    static void SetAnisoLimits(int minAniso, int maxAniso);
};

// The quality globals (main thread).
extern int gTextureBaseLevel;
extern int gAnisoSetting;
extern int gForceAnisoMinLevel;
extern int gAnisoMaxLevel;
extern int gUserMinAniso;
extern int gUserMaxAniso;

class Texture : public NamedObject, public Kromel::TextureSlotSource
{
public:
    Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    static int GetClassIDStatic() { return CLASS_Texture; }
    int GetClassIDVirtualInternal() const override { return CLASS_Texture; }
    static void RegisterClass();

    void MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // ---- the operations every texture provides
    virtual int GetDimension() const = 0;
    // Fills dst (its own size and format) from the texture's pixels.
    virtual bool ExtractImage(ImageReference* dst, int imageIndex = 0) const;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool IsNPOTAllowed() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const { return m_MipMap; }
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) { (void)forceUnloadAll; }
    virtual void UploadToGfxDevice() {}
    virtual size_t GetStorageMemorySize() const { return 0; }

    // ---- what a shader texture slot reads
    TextureID GetSlotTextureID() const override { return m_TexID; }
    TextureDimension GetSlotDimension() const override { return static_cast<TextureDimension>(GetDimension()); }
    Vector4f GetSlotTexelSize() const override;
    Vector4f GetSlotDecodeValues(bool linearColorSpace) const override;

    // ---- sampling settings: stored, applied only when changed
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetUsageMode(TextureUsageMode mode);
    void SetStoredColorSpace(TextureColorSpace space);
    void SetUsageModeNoDirtyNoApply(TextureUsageMode mode) { m_UsageMode = mode; }
    void SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace space) { m_ColorSpace = space; }
    TextureUsageMode GetUsageMode() const { return m_UsageMode; }
    TextureColorSpace GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space when rendering in linear space, else linear (0).
    TextureColorSpace GetActiveTextureColorSpace() const;
    TextureSettings& GetSettings() { return m_TextureSettings; }
    const TextureSettings& GetSettings() const { return m_TextureSettings; }

    void NotifyMipBiasChanged() { SetMipBias(m_TextureSettings.m_MipBias); }
    void NotifyUVScaleChanged() { SetUVScale(GetUVScaleX(), GetUVScaleY()); }
    void ClearTexEnvUsers() { ClearSlotUsers(); }

    TextureID GetTextureID() const { return m_TexID; }
    void* GetNativeTexturePtr();
    uint32_t GetNativeTextureID();

    // External references (the lightmaps keep their textures this way).
    void Retain() { ++m_RetainCount; }
    void Release();

    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }

    // ---- the quality knobs
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    static void SetAnisoLimit(int setting);
    static int GetAnisoLimit();
    static void SetGlobalAnisoLimits(int minAniso, int maxAniso);
    static void ReloadAll(bool unload, bool load, bool forceUnloadAll, bool keepTexEnvUsers);

    // ---- the texture behind a device ID (both IDs of a 2D texture)
    static void AddToTextureIDMap(TextureID id, Texture* texture);
    static void RemoveFromTextureIDMap(TextureID id);
    static Texture* FindTextureByID(TextureID id);

    // A fresh ID from the real device's generator.
    static TextureID CreateNewTextureID();

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { NamedObject::Transfer(transfer); }

protected:
    TextureSettings m_TextureSettings;
    TextureID m_TexID;
    TextureUsageMode m_UsageMode = kTexUsageNone;
    TextureColorSpace m_ColorSpace = kTexColorSpaceLinear;
    int m_RetainCount = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    bool m_MipMap = false;

private:
    // Guarded by s_TextureIDMapMutex: uploads run on the main thread, but the
    // lookups come from anywhere.
    static std::map<int, Texture*>& TextureIDMap();
    static std::mutex s_TextureIDMapMutex;
};

// Procedural materials and sprites rebuild after textures reload; their
// subsystems add a hook (unload, load), called in the order added.
typedef void (*TextureReloadHook)(bool unload, bool load);
void AddTextureReloadHook(TextureReloadHook hook);
void RemoveTextureReloadHook(TextureReloadHook hook);

// The upload of a 2D mip chain with the master limit and the device's size
// limit applied (a 1x1 placeholder when even the smallest level is too big).
void UploadTexture2DData(TextureID id, const uint8_t* data, int dataSize, int width, int height, int mipCount, TextureFormat format,
                         uint32_t uploadFlags, TextureUsageMode usageMode, TextureColorSpace colorSpace, int masterTextureLimit);
// Skips top levels: never below 8 pixels in either direction for the base
// level, then while the size exceeds the device's maximum. True when what is
// left fits.
bool SkipMipLevelsForTextureUpload(int baseLevel, TextureFormat format, int mipCount, const uint8_t** data, int* width, int* height,
                                   int* skippedLevels);
