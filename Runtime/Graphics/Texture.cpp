/*
 * Holds the sampling state and device ID that textures share, and carries changes in the
 * engine-wide quality settings to the loaded textures. A changed setting is stored first and then
 * sent through ApplySettings, which passes filter, wrap and anisotropy to the device and the mip
 * bias to the shader slots. The global limits work the other way round: they are set first, then
 * every loaded texture is applied or uploaded again, because the textures read the limits at that
 * moment. A mutex guards the map from device IDs to textures; the other globals have no lock. The
 * 2D upload at the end drops top mip levels until the image suits both the master limit and the
 * device.
 */
#include "Runtime/Graphics/Texture.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageOperations.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

int gTextureBaseLevel = 0;
// 0 holds anisotropy at 1, 2 raises the minimum to gForceAnisoMinLevel, and other values leave
// each texture its own level up to gAnisoMaxLevel.
int gAnisoSetting = 1;
int gForceAnisoMinLevel = 9;
int gAnisoMaxLevel = 16;
int gUserMinAniso = 1;
int gUserMaxAniso = 16;

std::mutex Texture::s_TextureIDMapMutex;

namespace
{
constexpr int kMaxReloadHooks = 4;
TextureReloadHook s_ReloadHooks[kMaxReloadHooks] = {};

void CallReloadHooks(bool unload, bool load)
{
    for (TextureReloadHook hook : s_ReloadHooks)
        if (hook != nullptr)
            hook(unload, load);
}

// Every loaded texture object; objects of a texture class's stand-in row (the
// video textures in a program without the audio library) are not textures
// and are left out.
void CollectTextures(dynamic_array<Texture*>& out, bool sorted)
{
    dynamic_array<Object*> objects(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_Texture, &objects, sorted);
    for (Object* object : objects)
    {
        if (Texture* texture = dynamic_cast<Texture*>(object))
            out.push_back(texture);
    }
}
} // namespace

void AddTextureReloadHook(TextureReloadHook hook)
{
    // A hook that is already there is not added twice. The whole table is searched before a slot
    // is taken, because a removal can leave a gap ahead of the existing entry. A null hook matches
    // the first free slot and returns here.
    for (TextureReloadHook& slot : s_ReloadHooks)
        if (slot == hook)
            return;
    // The first gap is taken, and hooks run in slot order, so one added after a removal can run
    // ahead of older ones.
    for (TextureReloadHook& slot : s_ReloadHooks)
        if (slot == nullptr)
        {
            slot = hook;
            return;
        }
    // With four hooks in place a fifth is reported and dropped.
    ErrorString("AddTextureReloadHook: no free slot");
}

void RemoveTextureReloadHook(TextureReloadHook hook)
{
    for (TextureReloadHook& slot : s_ReloadHooks)
        if (slot == hook)
            slot = nullptr;
}

// ---------------------------------------------------------------------------
// TextureSettings

void TextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int TextureSettings::GetAniso() const
{
    // This test comes before the limits so that a forced minimum does not reach textures that
    // opted out. With limits of 9 and 16, a level of 1 becomes 9 and a level of 0 stays at 1; with
    // limits of 1 and 1, a level of 8 becomes 1.
    if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
        return 1;
    if (m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    return std::min(m_Aniso, gUserMaxAniso);
}

void TextureSettings::Apply(TextureID id, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace, bool unused) const
{
    // Without a device nothing is sent, but the settings stay stored and go out with a later
    // apply.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        Apply(*device, id, dimension, hasMipMap, colorSpace, unused);
}

void TextureSettings::Apply(GfxDevice& device, TextureID id, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace,
                            bool) const
{
    // The mip bias is not among these parameters; it reaches the shader slots through
    // NotifyMipBiasChanged.
    device.SetTextureParams(id, dimension, static_cast<TextureFilterMode>(m_FilterMode), static_cast<TextureWrapMode>(m_WrapMode),
                            GetAniso(), hasMipMap, colorSpace);
}

void TextureSettings::GetAnisoLimits(int& minAniso, int& maxAniso)
{
    minAniso = gUserMinAniso;
    maxAniso = gUserMaxAniso;
}

void TextureSettings::SetAnisoLimits(int minAniso, int maxAniso)
{
    gUserMinAniso = minAniso;
    gUserMaxAniso = maxAniso;
    if (gUserMinAniso <= 0)
        ErrorString("gUserMinAniso < 1");
    if (gUserMaxAniso > 16)
        ErrorString("gUserMaxAniso > 16");
}

// ---------------------------------------------------------------------------
// Texture

TextureID Texture::CreateNewTextureID()
{
    if (GfxDevice* real = GetUncheckedRealGfxDevice())
        return real->CreateTextureID();
    // fetch_add returns the value before the addition, so adding 1 gives the counter's new value.
    // Being atomic, it hands out distinct IDs even to constructors on different threads.
    return TextureID(GfxDevice::ms_TextureIDGenerator.fetch_add(1) + 1);
}

// The ID is taken at construction, before there are any pixels, and stays the same through unloads
// and uploads until MainThreadCleanup.
Texture::Texture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_TexID(CreateNewTextureID()) {}

Texture::~Texture() {}

void Texture::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    // There is no factory to pass: the class has pure virtual methods, so only derived classes can
    // be created.
    Object::RegisterClass(CLASS_Texture, CLASS_NamedObject, "Texture", sizeof(Texture), nullptr, true, false);
}

void Texture::MainThreadCleanup()
{
    // The map entry goes before the ID is freed. Otherwise a lookup could still find this object
    // under an ID that has been given back.
    RemoveFromTextureIDMap(m_TexID);
    if (m_TexID.IsValid())
    {
        if (GfxDevice* real = GetUncheckedRealGfxDevice())
            real->FreeTextureID(m_TexID);
    }
    // An invalid ID keeps a second cleanup from freeing the same one again.
    m_TexID = TextureID();
    ClearTexEnvUsers();
    NamedObject::MainThreadCleanup();
}

void Texture::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

// The sampling settings are left as they are; a derived class that wants them back at their
// defaults resets them itself, as Texture2D does.
void Texture::Reset()
{
    NamedObject::Reset();
    m_UsageMode = kTexUsageNone;
    m_ColorSpace = kTexColorSpaceLinear;
}

bool Texture::ExtractImage(ImageReference*, int) const
{
    return false;
}

Vector4f Texture::GetSlotTexelSize() const
{
    // For a 256 x 128 texture with its texel size set, this is (1/256, 1/128, 256, 128). The last
    // two are the device size, which can differ from the size of the stored image.
    return Vector4f(m_TexelSizeX, m_TexelSizeY, static_cast<float>(GetGLWidth()), static_cast<float>(GetGLHeight()));
}

Vector4f Texture::GetSlotDecodeValues(bool linearColorSpace) const
{
    return GetTextureDecodeValues(m_UsageMode, linearColorSpace ? m_ColorSpace : kTexColorSpaceLinear, 1.0f);
}

TextureColorSpace Texture::GetActiveTextureColorSpace() const
{
    return Kromel::GetShaderColorSpace() == kLinearColorSpace ? m_ColorSpace : kTexColorSpaceLinear;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, static_cast<TextureDimension>(GetDimension()), HasMipMap(), GetActiveTextureColorSpace());
    NotifyMipBiasChanged();
}

// The mode is stored without a clamp, so it must already be from 0 to 2. An unchanged value
// returns early and spares the device call.
void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetUsageMode(TextureUsageMode mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    // This sends the sampling parameters again but no pixels. The device gets the usage mode
    // itself with the next upload.
    ApplySettings();
}

void Texture::SetStoredColorSpace(TextureColorSpace space)
{
    if (m_ColorSpace == space)
        return;
    m_ColorSpace = space;
    ApplySettings();
}

void* Texture::GetNativeTexturePtr()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? device->GetNativeTexturePointer(m_TexID) : nullptr;
}

uint32_t Texture::GetNativeTextureID()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? device->GetNativeTextureID(m_TexID) : 0;
}

void Texture::Release()
{
    // The count starts at 0, so the first Retain and its Release bring it back to 0 and destroy
    // the object. A caller must not touch the texture after its last Release.
    if (--m_RetainCount == 0)
        DestroySingleObject(this);
}

// ---------------------------------------------------------------------------
// The ID map

std::map<int, Texture*>& Texture::TextureIDMap()
{
    // Built on first use, so the map does not depend on the order in which globals are
    // initialised. Callers hold s_TextureIDMapMutex while they use the reference.
    static std::map<int, Texture*> s_TextureIDMap;
    return s_TextureIDMap;
}

void Texture::AddToTextureIDMap(TextureID id, Texture* texture)
{
    std::lock_guard<std::mutex> lock(s_TextureIDMapMutex);
    // emplace keeps an existing entry. Repeated uploads of one texture can call this freely, but
    // an ID must be removed before another texture registers it.
    TextureIDMap().emplace(id.m_ID, texture);
}

void Texture::RemoveFromTextureIDMap(TextureID id)
{
    std::lock_guard<std::mutex> lock(s_TextureIDMapMutex);
    TextureIDMap().erase(id.m_ID);
}

Texture* Texture::FindTextureByID(TextureID id)
{
    std::lock_guard<std::mutex> lock(s_TextureIDMapMutex);
    auto found = TextureIDMap().find(id.m_ID);
    // The lock covers the lookup alone; the pointer is good only while the texture lives.
    return found != TextureIDMap().end() ? found->second : nullptr;
}

// ---------------------------------------------------------------------------
// Quality knobs

int Texture::GetMasterTextureLimit()
{
    return gTextureBaseLevel;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == gTextureBaseLevel)
        return;
    gTextureBaseLevel = limit;
    if (!reloadTextures)
        return;
    dynamic_array<Texture*> textures(kMemDynamicArray);
    CollectTextures(textures, false);
    for (Texture* texture : textures)
    {
        // Passing false spares textures that could not be loaded again; they keep the levels they
        // were uploaded with.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    CallReloadHooks(true, true);
}

int Texture::GetAnisoLimit()
{
    return gAnisoSetting;
}

namespace
{
void ApplyAnisoSetting(int setting, bool forced)
{
    // forced is for a change in the limits behind an unchanged setting, which this test would
    // otherwise skip.
    if (!forced && setting == gAnisoSetting)
        return;
    gAnisoSetting = setting;
    int minAniso = 1, maxAniso = gAnisoMaxLevel;
    if (setting == 2)
        minAniso = gForceAnisoMinLevel;
    else if (setting == 0)
        maxAniso = 1;
    // The limits must be in place before the loop, since each ApplySettings reads them through
    // GetAniso. With the default levels, setting 2 gives 9 and 16, setting 0 gives 1 and 1, and
    // setting 1 gives 1 and 16.
    TextureSettings::SetAnisoLimits(minAniso, maxAniso);
    dynamic_array<Object*> objects(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_Texture, &objects, false);
    for (Object* object : objects)
    {
        if (Texture* texture = dynamic_cast<Texture*>(object))
            texture->ApplySettings();
    }
}
} // namespace

void Texture::SetAnisoLimit(int setting)
{
    ApplyAnisoSetting(setting, false);
}

void Texture::SetGlobalAnisoLimits(int minAniso, int maxAniso)
{
    // -1 asks for the built-in value, 9 for the minimum and 16 for the maximum.
    if (minAniso == -1)
        minAniso = 9;
    if (maxAniso == -1)
        maxAniso = 16;
    if (minAniso == gForceAnisoMinLevel && maxAniso == gAnisoMaxLevel)
        return;
    gForceAnisoMinLevel = minAniso;
    gAnisoMaxLevel = maxAniso;
    ApplyAnisoSetting(gAnisoSetting, true);
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll, bool keepTexEnvUsers)
{
    dynamic_array<Texture*> textures(kMemDynamicArray);
    CollectTextures(textures, true);
    // Each texture is unloaded and loaded before the next one is touched, so a full reload does
    // not empty the device first. The hooks run once, after the last texture.
    for (Texture* texture : textures)
    {
        if (unload)
        {
            texture->UnloadFromGfxDevice(forceUnloadAll);
            if (!keepTexEnvUsers)
                texture->ClearTexEnvUsers();
        }
        if (load)
            texture->UploadToGfxDevice();
    }
    CallReloadHooks(unload, load);
}

// ---------------------------------------------------------------------------
// 2D uploads

bool SkipMipLevelsForTextureUpload(int baseLevel, TextureFormat format, int mipCount, const uint8_t** data, int* width, int* height,
                                   int* skippedLevels)
{
    // Lowers the request until both sides keep at least 8 pixels. For 64 x 16 and a request of 2,
    // the height would be 16 >> 2 = 4, so it drops to 1, which gives 32 x 8.
    while (baseLevel > 0 && ((*width >> baseLevel) < 8 || (*height >> baseLevel) < 8))
        --baseLevel;
    // The last level is kept whatever the request, and a negative request skips nothing.
    int skipped = std::max(0, std::min(baseLevel, mipCount - 1));
    for (int i = 0; i < skipped; ++i)
    {
        *data += CalculateImageSize(*width, *height, format);
        *width = std::max(*width / 2, 1);
        *height = std::max(*height / 2, 1);
    }
    const int maxSize = gGraphicsCaps.maxTextureSize;
    // Each skipped level moves the data pointer past its bytes and halves the size. A 8192 x 8192
    // image on a device with a maximum of 2048 loses two levels here.
    while (skipped < mipCount - 1 && (*width > maxSize || *height > maxSize))
    {
        *data += CalculateImageSize(*width, *height, format);
        *width = std::max(*width / 2, 1);
        *height = std::max(*height / 2, 1);
        ++skipped;
    }
    *skippedLevels = skipped;
    return *width <= maxSize && *height <= maxSize;
}

void UploadTexture2DData(TextureID id, const uint8_t* data, int dataSize, int width, int height, int mipCount, TextureFormat format,
                         uint32_t uploadFlags, TextureUsageMode usageMode, TextureColorSpace colorSpace, int masterTextureLimit)
{
    GfxDevice& device = GetGfxDevice();
    const int baseLevel = std::min(masterTextureLimit, mipCount - 1);
    const uint8_t* start = data;
    int w = width, h = height, skipped = 0;
    if (SkipMipLevelsForTextureUpload(baseLevel, format, mipCount, &start, &w, &h, &skipped))
    {
        // The size passed on must shrink by the bytes skipped, or the device would be told of data
        // beyond the end of the buffer.
        const int skippedBytes = static_cast<int>(start - data);
        device.UploadTexture2D(id, kTexDim2D, start, dataSize - skippedBytes, w, h, format, mipCount - skipped, uploadFlags, usageMode,
                               colorSpace);
        return;
    }
    // Alpha 255, red 128, green 128, blue 255.
    static const uint8_t kPlaceholder[4] = {0xFF, 0x80, 0x80, 0xFF};
    // The placeholder replaces size, format and mip count together, so they agree with its four
    // bytes. Its static storage outlives the call, which matters to callers that pass
    // kUploadFlagNoCopy.
    device.UploadTexture2D(id, kTexDim2D, kPlaceholder, 4, 1, 1, kTexFormatARGB32, 1, uploadFlags, usageMode, colorSpace);
}
