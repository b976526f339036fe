// The procedural texture (class 186): one output texture of a procedural
// material. It takes its pixels from the material's generation (uploaded by
// the procedural texture system's main-thread step) or from pixels baked into
// the data, and shows a one-pixel blue placeholder until then. A readable
// material's textures keep a copy of the generated pixels for GetPixels32.
#pragma once

#include <cstdint>

#include "External/Substance/SubstanceKit.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

class ProceduralMaterial;

// Size, mip count and format of baked pixels.
struct TextureParameters
{
    TextureParameters() = default;
    TextureParameters(int w, int h, int mips, TextureFormat format) : width(w), height(h), mipLevels(mips), textureFormat(format) {}

    // Width 0 marks the absence of baked pixels; HasValidBakedData, AwakeFromLoad and
    // UploadToGfxDevice all test it first.
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    TextureFormat textureFormat = kTexFormatTotalCount;

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        int format = textureFormat;
        transfer.Transfer(format, "textureFormat");
        // The cast accepts whatever integer the data holds; HasValidBakedData tests the format
        // before baked pixels are uploaded.
        textureFormat = static_cast<TextureFormat>(format);
    }
};

// m_UploadFlags bits and m_UploadState values.
enum
{
    // Set while m_TexID names a texture on the device. DeleteDeviceTexture does nothing without
    // it.
    kProceduralTextureOnDevice = 2,
    // Set by Clone: the owner's properties still name the source texture and have to be moved to
    // the clone. The first generated upload or AwakeClone clears it.
    kProceduralTextureReplaceClonedSource = 4,
};
// The order matters: AwakeFromLoad takes everything up to the placeholder as "no real pixels yet",
// so a new value must fit that comparison.
enum ProceduralTextureUploadState
{
    kProceduralTextureNothingUploaded = 0,
    kProceduralTexturePlaceholder = 1,
    kProceduralTextureBaked = 3,
    kProceduralTextureGenerated = 4,
};

class ProceduralTexture : public Texture
{
public:
    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralTexture() override;
    static int GetClassIDStatic() { return CLASS_ProceduralTexture; }
    int GetClassIDVirtualInternal() const override { return CLASS_ProceduralTexture; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // May run on the loading thread because it only computes a field; the device uploads wait for
    // AwakeFromLoad.
    void AwakeFromLoadThreaded() override { FixNormalUsageAndFormatAtRuntime(); }
    bool ShouldIgnoreInGarbageDependencyTracking() override { return false; }

    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference* dst, int imageIndex = 0) const override;
    // Size and mip count describe the last baked or generated upload. The placeholder does not set
    // them.
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool HasMipMap() const override { return m_MipCount != 1; }
    int CountMipmaps() const override { return m_MipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // ---- uploads (main thread)
    void UploadSubstanceTexture(SubstanceTexture_& result);
    void UploadBakedTexture();
    void UploadWaitingTexture();
    void RemoveTexture();
    void Invalidate();

    // True when the texture holds baked pixels that pass the size, format,
    // mip and length checks; otherwise, with `report`, one error names it.
    bool IsBaked() const;
    bool HasValidBakedData(bool report) const;

    // Replaces the low half and keeps the package UID in the high half: 0x0000000A00000001 with
    // uid 7 becomes 0x0000000A00000007.
    void SetSubstanceShuffledUID(uint32_t uid) { m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | uid; }
    uint32_t GetSubstancePackageUID() const { return static_cast<uint32_t>(m_SubstanceTextureUID >> 32); }
    uint32_t GetSubstanceShuffledUID() const { return static_cast<uint32_t>(m_SubstanceTextureUID); }
    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }
    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }
    // Uses the same split as the texture UID, so the high half is kept here too.
    void SetAlphaSourceShuffledUID(uint32_t uid) { m_AlphaSourceUID = (m_AlphaSourceUID & 0xFFFFFFFF00000000ull) | uid; }
    uint32_t GetLinkerOutputUID() const { return m_LinkerOutputUID; }
    void SetLinkerOutputUID(uint32_t uid) { m_LinkerOutputUID = uid; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    bool GetAlphaSourceIsGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceIsGrayscale(bool grey) { m_AlphaSourceIsGrayscale = grey; }
    bool GetAlphaSourceIsInverted() const { return m_AlphaSourceIsInverted; }
    void SetAlphaSourceIsInverted(bool inverted) { m_AlphaSourceIsInverted = inverted; }
    int GetMipmaps() const { return m_Mipmaps; }
    void SetMipmaps(int mips) { m_Mipmaps = mips; }
    int GetFormat() const { return m_Format; }
    // Reaches the uploads only after FixNormalUsageAndFormatAtRuntime has derived m_RuntimeFormat
    // again.
    void SetFormat(int format) { m_Format = format; }
    int GetOutputType() const { return m_Type; }
    void SetOutputType(int type) { m_Type = type; }
    TextureFormat GetRuntimeFormat() const { return m_RuntimeFormat; }
    TextureFormat GetUploadedFormat() const { return m_UploadedFormat; }
    int GetUploadState() const { return m_UploadState; }
    uint32_t GetUploadFlags() const { return m_UploadFlags; }
    // Gives access to the live array. Change the bytes and GetBakedParameters together, or
    // HasValidBakedData rejects them.
    dynamic_array<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }

    void SetOwner(ProceduralMaterial* owner);
    // The owner material while it is alive (a destroyed one gives null).
    ProceduralMaterial* GetOwner() const;
    PPtr<ProceduralMaterial> GetSubstanceMaterial() const { return m_SubstanceMaterial; }
    void SetSubstanceMaterial(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }

    ProceduralTexture* Clone(ProceduralMaterial* newOwner);
    void AwakeClone();

    bool GetPixels32(int x, int y, int width, int height, ColorRGBA32* colors) const;
    void FixNormalUsageAndFormatAtRuntime();

private:
    void DeleteDeviceTexture();
    void ReplaceClonedSourceInOwner();
    TextureColorSpace UploadColorSpace() const;

    // The stored reference to the material; dereferencing it can load the material. GetOwner does
    // not use it.
    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    // The runtime link to the material, valid only together with the instance ID below. Go through
    // GetOwner, since the material can die first.
    ProceduralMaterial* m_Owner = nullptr;
    int m_OwnerInstanceID = 0;
    uint64_t m_SubstanceTextureUID = 0;
    // Runtime only: Transfer does not store it and Clone does not copy it.
    uint32_t m_LinkerOutputUID = 0;
    int m_Type = 0;
    int m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    bool m_AlphaSourceIsInverted = false;
    int m_Mipmaps = 0;
    uint32_t m_UploadFlags = 0;
    // Can say baked or generated while the on-device bit is clear, namely after
    // UnloadFromGfxDevice.
    int m_UploadState = kProceduralTextureNothingUploaded;
    // Lies in 0 to 3 after loading, as Transfer resets other values to 0. GetPixels32 works only
    // with 1.
    int m_Format = 0;
    // Derived from m_Format and the usage mode and not stored. It decides how the bytes of a
    // generated result are read.
    TextureFormat m_RuntimeFormat = kTexFormatDXT5;
    int m_DataWidth = 0;
    int m_DataHeight = 0;
    int m_MipCount = 0;
    // The start value equals no real format, so the first generated upload creates a device
    // texture of its own.
    TextureFormat m_UploadedFormat = kTexFormatTotalCount;
    // Holds either a baked mip chain waiting for upload, or the top level of generated pixels kept
    // for a readable material.
    dynamic_array<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    // The source's device texture ID at the time of cloning, by which ReplaceClonedSourceInOwner
    // finds the properties to change.
    TextureID m_ClonedFromTextureID;
};
