/*
 * Moves the pixels of one procedural output texture to the graphics device and tracks what the
 * device holds. Pixels come from baked bytes, through AwakeFromLoad or UploadToGfxDevice, or from
 * a finished generation, through UploadSubstanceTexture. m_UploadFlags says whether a device
 * texture exists and m_UploadState says which kind of pixels was uploaded last; after an unload
 * the two differ on purpose. Uploading baked pixels frees their bytes, so a later upload has to
 * read them from disk again. The owner material is a raw pointer that GetOwner checks against its
 * instance ID.
 */
#include "Runtime/Graphics/Substance/ProceduralTexture.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Limit for either edge. It also keeps the largest four-byte top level, 16384 * 16384 * 4 = 2^30
// bytes, within a signed int.
constexpr int kMaxBakedEdge = 16384;

// Bytes of `mips` levels in 64 bits (each level at least one pixel, blocks whole).
uint64_t MipChainBytes(int width, int height, TextureFormat format, int mips)
{
    uint64_t total = 0;
    // A 4x4 RGBA32 image with 3 levels gives 64 + 16 + 4 = 84 bytes. A count of zero or less gives
    // 0, so the caller has to check the count itself.
    for (int level = 0; level < mips; ++level)
        total += CalculateImageMipLevelSize(width, height, format, level);
    return total;
}

// The formats baked pixels may hold: the uncompressed formats images hold and the DXT ones.
bool IsBakeableFormat(TextureFormat format)
{
    // Both numeric ranges are inclusive; values 9 to 12 pass only if they equal one of the two DXT
    // constants.
    return (format >= kTexFormatAlpha8 && format <= 8) || (format >= 13 && format <= 21) || format == kTexFormatDXT1 ||
           format == kTexFormatDXT5;
}
} // namespace

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode), m_BakedData(kMemSubstance) {}

// The device texture is not released here but in MainThreadCleanup, which has to run first.
ProceduralTexture::~ProceduralTexture() {}

Object* ProceduralTexture::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ProceduralTexture, label)(label, mode);
}

void ProceduralTexture::RegisterClass()
{
    // The base class must be known before it is named as the parent below; the test avoids
    // registering it twice.
    if (Object::ClassIDToRTTI(CLASS_Texture) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClass(CLASS_ProceduralTexture, CLASS_Texture, "ProceduralTexture", sizeof(ProceduralTexture), PRODUCE, false, false);
}

void RegisterClass_ProceduralTexture()
{
    RegisterClass_Texture();
    RegisterInitializeClassCallback(CLASS_ProceduralTexture, ProceduralTexture::RegisterClass, nullptr, nullptr, nullptr);
}

void ProceduralTexture::SetOwner(ProceduralMaterial* owner)
{
    // The first owner stays: null or a second material changes nothing. MainThreadCleanup
    // therefore clears m_Owner before it installs another one.
    if (m_Owner == nullptr && owner != nullptr)
    {
        m_Owner = owner;
        m_OwnerInstanceID = owner->GetInstanceID();
    }
}

ProceduralMaterial* ProceduralTexture::GetOwner() const
{
    // The material may be destroyed before its textures: the pointer counts
    // only while its instance ID still names it.
    if (m_Owner == nullptr || Object::IDToPointer(m_OwnerInstanceID) != m_Owner)
        return nullptr;
    return m_Owner;
}

TextureColorSpace ProceduralTexture::UploadColorSpace() const
{
    // The baked and generated uploads pass this value both with the pixels and with the sampler
    // settings, so that the two agree. The placeholder does not use it and is uploaded as linear.
    return GetActiveColorSpace() == 1 ? m_ColorSpace : kTexColorSpaceLinear;
}

void ProceduralTexture::FixNormalUsageAndFormatAtRuntime()
{
    TextureFormat format = GetSubstanceTextureFormat(m_Format, false);
    // DXT1 has no full alpha channel while DXT5 does, so these two usage modes get the wider
    // format. UploadSubstanceTexture compares the result with m_UploadedFormat, so a change here
    // makes the next generated upload create a new device texture.
    if ((m_UsageMode == 3 || m_UsageMode == 4) && format == kTexFormatDXT1)
        format = kTexFormatDXT5;
    m_RuntimeFormat = format;
}

bool ProceduralTexture::HasValidBakedData(bool report) const
{
    // Missing pixels are a normal case and return false without an error, even with report set.
    // Only bytes that are present but inconsistent get reported.
    if (m_BakedParameters.width == 0 || m_BakedData.empty())
        return false;
    const TextureParameters& p = m_BakedParameters;
    // Edges and format are tested first because the mip count and byte length below are computed
    // from them.
    bool valid =
        p.width >= 1 && p.width <= kMaxBakedEdge && p.height >= 1 && p.height <= kMaxBakedEdge && IsBakeableFormat(p.textureFormat);
    // Too few bytes would let the upload read past the array; surplus bytes are accepted. A
    // 256x256 texture may claim at most 9 levels, and in DXT1 its level 0 alone needs 32768 bytes.
    if (valid)
        valid = p.mipLevels >= 1 && p.mipLevels <= CalculateMipMapCount3D(p.width, p.height, 1) &&
                MipChainBytes(p.width, p.height, p.textureFormat, p.mipLevels) <= m_BakedData.size();
    if (!valid && report)
        TextureErrorRef(Format("ProceduralTexture %s: baked pixels do not match their size, format and mip count", GetName()), *this);
    return valid;
}

bool ProceduralTexture::IsBaked() const
{
    // Turns false once UploadBakedTexture has freed the bytes, although the baked pixels are then
    // on the device; m_UploadState tells that case.
    return HasValidBakedData(false);
}

void ProceduralTexture::DeleteDeviceTexture()
{
    // Without the on-device bit nothing happens, not even to m_UploadState, so the call can be
    // repeated.
    if (m_UploadFlags & kProceduralTextureOnDevice)
    {
        // The device may be absent; the ID map entry and the flags are cleared all the same.
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DeleteTexture(m_TexID);
        RemoveFromTextureIDMap(m_TexID);
        m_UploadFlags &= ~static_cast<uint32_t>(kProceduralTextureOnDevice);
        m_UploadState = kProceduralTextureNothingUploaded;
    }
}

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    if (!(static_cast<int>(mode) & kAwakeLoadedThreaded) && m_SubstanceMaterial.GetInstanceID() != 0)
    {
        // Make sure the material is in memory (dereferencing loads it).
        (void)static_cast<ProceduralMaterial*>(m_SubstanceMaterial);
    }
    const bool hasBytes = m_BakedParameters.width != 0 && !m_BakedData.empty();
    // Bytes that fail the checks are reported and then treated like missing ones. The placeholder
    // goes up only if nothing was uploaded before, so waking a texture again does not replace
    // generated pixels.
    if (hasBytes && HasValidBakedData(true))
    {
        // Also after an unload, which keeps the upload state.
        if (m_UploadState <= kProceduralTexturePlaceholder || !(m_UploadFlags & kProceduralTextureOnDevice))
            UploadBakedTexture();
    }
    else if (m_UploadState == kProceduralTextureNothingUploaded)
        UploadWaitingTexture();
    // The format and usage mode may just have been read from data, so the runtime format is
    // derived again. The baked upload above does not depend on it, since it uses the format in
    // m_BakedParameters.
    FixNormalUsageAndFormatAtRuntime();
}

void ProceduralTexture::UploadWaitingTexture()
{
    DeleteDeviceTexture();
    // ARGB32 stores alpha, red, green, blue in byte order, so FF 00 00 FF is opaque blue.
    static const uint8_t kBlue[4] = {0xFF, 0x00, 0x00, 0xFF};
    GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, kBlue, 4, 1, 1, kTexFormatARGB32, 1, 1, m_UsageMode, kTexColorSpaceLinear);
    AddToTextureIDMap(m_TexID, this);
    // An assignment, not an OR: every other flag is dropped, including a pending request to
    // replace the cloned source.
    m_UploadFlags = kProceduralTextureOnDevice;
    m_UploadState = kProceduralTexturePlaceholder;
    m_TextureSettings.Apply(m_TexID, kTexDim2D, false, kTexColorSpaceLinear);
}

void ProceduralTexture::UploadBakedTexture()
{
    // AwakeFromLoad has checked the bytes already, but UploadToGfxDevice comes here after testing
    // only that some exist.
    if (!HasValidBakedData(true))
    {
        UploadWaitingTexture();
        return;
    }
    DeleteDeviceTexture();
    const TextureParameters& p = m_BakedParameters;
    UploadTexture2DData(m_TexID, m_BakedData.data(), static_cast<int>(m_BakedData.size()), p.width, p.height, p.mipLevels, p.textureFormat,
                        kUploadTextureDontUseSubImage, m_UsageMode, UploadColorSpace(), GetMasterTextureLimit());
    AddToTextureIDMap(m_TexID, this);
    m_UploadFlags = kProceduralTextureOnDevice;
    m_UploadState = kProceduralTextureBaked;
    m_TextureSettings.Apply(m_TexID, kTexDim2D, p.mipLevels != 1, UploadColorSpace());
    m_DataWidth = p.width;
    m_DataHeight = p.height;
    m_MipCount = p.mipLevels;
    m_UploadedFormat = p.textureFormat;
    // Freed last, since the upload reads from it. m_BakedParameters keeps its width, and by that
    // UploadToGfxDevice knows there are pixels to fetch from disk.
    m_BakedData.clear_dealloc();
}

void ProceduralTexture::UploadToGfxDevice()
{
    // Width 0 means that no baked pixels belong to this texture; its pixels have to come from a
    // generation.
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
        UploadBakedTexture();
    else if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
}

// Reads result.buffer but does not take it over: SubstanceSystem::Update frees it together with
// the task after this call.
void ProceduralTexture::UploadSubstanceTexture(SubstanceTexture_& result)
{
    if (result.buffer == nullptr)
        return;
    const int width = result.level0Width, height = result.level0Height;
    // Zero stands for a full chain, so 512x256 becomes 10 levels. The count is written back into
    // the result.
    if (result.mipmapCount == 0)
        result.mipmapCount = static_cast<uint8_t>(CalculateMipMapCount3D(width, height, 1));
    const int mips = result.mipmapCount;
    uint32_t flags = 0;
    // When size, mip count and format all match the last upload, the existing device texture is
    // updated in place with flags 0. Any difference needs a new one.
    if (width != m_DataWidth || height != m_DataHeight || mips != m_MipCount || m_RuntimeFormat != m_UploadedFormat)
    {
        DeleteDeviceTexture();
        flags = kUploadTextureDontUseSubImage;
    }
    // The length follows from m_RuntimeFormat, so the buffer has to hold the whole chain in that
    // format. An 8x8 DXT5 texture with 4 levels takes 64 + 16 + 16 + 16 = 112 bytes, because a
    // block is never split.
    const uint32_t bytes = CalculateMipMapOffset(width, height, m_RuntimeFormat, mips);
    UploadTexture2DData(m_TexID, static_cast<const uint8_t*>(result.buffer), static_cast<int>(bytes), width, height, mips, m_RuntimeFormat,
                        flags, m_UsageMode, UploadColorSpace(), GetMasterTextureLimit());
    AddToTextureIDMap(m_TexID, this);
    // The OR keeps the replace-cloned-source bit, which is tested further down.
    m_UploadFlags |= kProceduralTextureOnDevice;
    m_DataWidth = width;
    m_DataHeight = height;
    m_MipCount = mips;
    m_UploadedFormat = m_RuntimeFormat;
    ProceduralMaterial* owner = GetOwner();
    if (owner != nullptr && owner->HasFlag(kProceduralReadable) &&
        (m_RuntimeFormat == kTexFormatRGBA32 || m_RuntimeFormat == kTexFormatARGB32))
    {
        // Only the top level is kept, which is all that GetPixels32 reads: 256 x 256 takes 262144
        // bytes.
        const size_t top = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        m_BakedData.resize_uninitialized(top);
        std::memcpy(m_BakedData.data(), result.buffer, top);
        m_BakedParameters = TextureParameters(width, height, mips, m_RuntimeFormat);
    }
    // Waits until the clone's own pixels are on the device, so the owner's properties move from
    // the source texture to real pixels and not to the placeholder.
    if (m_UploadFlags & kProceduralTextureReplaceClonedSource)
        ReplaceClonedSourceInOwner();
    m_TextureSettings.Apply(m_TexID, kTexDim2D, mips != 1, UploadColorSpace());
    m_UploadState = kProceduralTextureGenerated;
}

void ProceduralTexture::ReplaceClonedSourceInOwner()
{
    if (ProceduralMaterial* owner = GetOwner())
    {
        // Collect first: setting a texture may rebuild the sheet being walked.
        std::vector<Kromel::FastPropertyName> names;
        for (const auto& [name, env] : owner->GetSavedProperties().m_TexEnvs)
        {
            Texture* texture = env.m_Texture;
            // The owner's sheet may still name the texture this one was cloned from, and the
            // device texture ID recorded by Clone identifies it.
            if (texture != nullptr && texture->GetTextureID() == m_ClonedFromTextureID)
                names.push_back(name);
        }
        for (const Kromel::FastPropertyName& name : names)
            owner->SetTexture(name, this);
    }
    // Cleared even when no live owner was found, so the request is tried once.
    m_UploadFlags &= ~static_cast<uint32_t>(kProceduralTextureReplaceClonedSource);
}

void ProceduralTexture::AwakeClone()
{
    // Switches the owner's properties at once instead of at the first generated upload, which then
    // finds the flag cleared and does not repeat it.
    ReplaceClonedSourceInOwner();
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    // The upload state stays: the procedural reload that follows a texture
    // reload tells by it which textures held pixels and must come back.
    const int state = m_UploadState;
    DeleteDeviceTexture();
    // DeleteDeviceTexture resets the state, so the old value is put back. AwakeFromLoad still
    // uploads baked pixels again, because the on-device bit is gone.
    m_UploadState = state;
}

void ProceduralTexture::RemoveTexture()
{
    // Unlike UnloadFromGfxDevice, this lets the state fall back to nothing uploaded, so a later
    // AwakeFromLoad starts afresh.
    DeleteDeviceTexture();
}

void ProceduralTexture::Invalidate()
{
    // No real size or format equals these values, so the next generated upload cannot match and
    // must create a new device texture. The current device texture and the upload state are left
    // alone.
    m_DataWidth = 0;
    m_DataHeight = 0;
    m_MipCount = 0;
    m_UploadedFormat = kTexFormatTotalCount;
}

ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* newOwner)
{
    ProceduralTexture* clone =
        static_cast<ProceduralTexture*>(Object::Produce(CLASS_ProceduralTexture, 0, kMemBaseObject, kCreateRegistered));
    clone->Reset();
    // Runs before the fields are copied: the clone has neither material nor baked bytes yet, so
    // waking it just puts up the placeholder.
    clone->AwakeFromLoad(kAwakeCreatedFromCode);
    clone->m_SubstanceMaterial = newOwner;
    clone->SetOwner(newOwner);
    clone->m_SubstanceTextureUID = m_SubstanceTextureUID;
    clone->m_Type = m_Type;
    clone->m_AlphaSource = m_AlphaSource;
    clone->m_AlphaSourceUID = m_AlphaSourceUID;
    clone->m_AlphaSourceIsGrayscale = m_AlphaSourceIsGrayscale;
    clone->m_AlphaSourceIsInverted = m_AlphaSourceIsInverted;
    clone->m_Mipmaps = m_Mipmaps;
    clone->m_Format = m_Format;
    // Copied directly, because waking the clone derived this value from default settings and not
    // from the source's.
    clone->m_RuntimeFormat = m_RuntimeFormat;
    clone->m_ClonedFromTextureID = m_TexID;
    clone->SetName(GetName());
    // Must follow AwakeFromLoad, since the placeholder upload overwrites all flags.
    clone->m_UploadFlags |= kProceduralTextureReplaceClonedSource;
    clone->m_UsageMode = m_UsageMode;
    clone->m_ColorSpace = m_ColorSpace;
    return clone;
}

// The rectangle arguments are ignored: the whole top level is written, so colors needs room for
// the full width times height.
bool ProceduralTexture::GetPixels32(int, int, int, int, ColorRGBA32* colors) const
{
    const ProceduralMaterial* owner = GetOwner();
    if (m_Format != 1)
    {
        WarningString(Format("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.",
                             owner != nullptr ? owner->GetName() : ""));
        return false;
    }
    // A texture without a live owner passes this test, so a copy kept earlier can still be read.
    if (owner != nullptr && !owner->HasFlag(kProceduralReadable))
    {
        WarningString(
            Format("The isReadable property of Substance %s should be set to true in order to use GetPixels32 on its texture outputs.",
                   owner->GetName()));
        return false;
    }
    const TextureFormat format = m_BakedParameters.textureFormat;
    if (m_BakedData.empty() || (format != kTexFormatRGBA32 && format != kTexFormatARGB32) || colors == nullptr)
        return false;
    const int w = m_BakedParameters.width, h = m_BakedParameters.height;
    // The kept copy must hold the whole top level its parameters claim.
    if (w <= 0 || h <= 0 || w > kMaxBakedEdge || h > kMaxBakedEdge || m_BakedParameters.mipLevels < 1 ||
        m_BakedParameters.mipLevels > CalculateMipMapCount3D(w, h, 1) ||
        static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u > m_BakedData.size())
        return false;
    ImageReference source(w, h, w * 4, format, const_cast<uint8_t*>(m_BakedData.data()));
    ImageReference destination(w, h, w * 4, kTexFormatRGBA32, colors);
    // Reorders the channels when the kept copy is ARGB32; RGBA32 is copied as it is.
    destination.BlitImage(source, ImageReference::BLIT_COPY);
    return true;
}

bool ProceduralTexture::ExtractImage(ImageReference* dst, int) const
{
    if (dst == nullptr || dst->IsEmpty())
        return false;
    if (dst->GetFormat() == kTexFormatRGBA32)
    {
        if (!GetPixels32(0, 0, 0, 0, reinterpret_cast<ColorRGBA32*>(dst->GetImageData())))
        {
            TextureErrorRef("Texture data not accessible.", *this);
            return false;
        }
        return true;
    }
    // Other formats take a detour through RGBA32 at the kept size, and the blit below then
    // converts and scales to the size of dst.
    Image temporary(m_BakedParameters.width, m_BakedParameters.height, kTexFormatRGBA32);
    if (temporary.IsEmpty())
        return false;
    if (!GetPixels32(0, 0, 0, 0, reinterpret_cast<ColorRGBA32*>(temporary.GetImageData())))
    {
        TextureErrorRef("Texture data not accessible.", *this);
        return false;
    }
    dst->BlitImage(temporary, ImageReference::BLIT_BILINEAR_SCALE);
    return true;
}

void ProceduralTexture::MainThreadCleanup()
{
    if (GetOwner() == nullptr && m_SubstanceMaterial.GetInstanceID() != 0)
    {
        // Looks only among objects in memory. Dereferencing the PPtr would load the material just
        // to destroy its texture.
        Object* found = Object::IDToPointer(m_SubstanceMaterial.GetInstanceID());
        if (found != nullptr && found->IsDerivedFrom(CLASS_ProceduralMaterial))
        {
            // SetOwner ignores calls while m_Owner is set, and a pointer to a destroyed material
            // may still be there.
            m_Owner = nullptr;
            SetOwner(static_cast<ProceduralMaterial*>(found));
        }
    }
    // Called without the object-creation lock (see ProceduralMaterial::MainThreadCleanup).
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifyTextureDestruction(this);
    // Comes after the notification, which removes queued results and waits for the worker, so no
    // task of the owner can upload to this texture afterwards.
    DeleteDeviceTexture();
    Texture::MainThreadCleanup();
}

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    // The order, the names and the Align calls together form the stored layout; changing one
    // changes how existing data is read.
    Texture::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Align();
    transfer.Transfer(m_AlphaSourceIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    // Enums travel as int. The assignment back stores the value on reading and changes nothing on
    // writing.
    int usage = m_UsageMode;
    transfer.Transfer(usage, "m_LightmapFormat");
    m_UsageMode = static_cast<TextureUsageMode>(usage);
    int colorSpace = m_ColorSpace;
    transfer.Transfer(colorSpace, "m_ColorSpace");
    m_ColorSpace = static_cast<TextureColorSpace>(colorSpace);
    // The unsigned cast catches negative values too: -1 becomes 4294967295 and is replaced by 0,
    // while 0 to 3 stay.
    if (static_cast<unsigned>(m_Format) > 3u)
        m_Format = 0;
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)
