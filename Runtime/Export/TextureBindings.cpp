// "OrvikEngine.Texture", "Texture2D", "Cubemap", "Texture3D", "SparseTexture"
// and "RenderTexture": textures made, filled, read, encoded and packed from
// scripts, render textures made, pooled and activated. Pixel accessors of 2D
// textures and cube maps honour the readable rule; sizes a script passes are
// checked before anything is allocated from them.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Misc/PlayerServices.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// These wrappers turn the managed object a script passes into its native texture. Calls that must
// cope with a missing object take GetPtr and test for null, as RenderBufferOf and PackTextures do;
// Readable takes GetReference, which raises instead. One alias for each texture class keeps the
// bindings below to a single line.
typedef ReadOnlyScriptingObjectOfType<Texture> TextureArg;
typedef ReadOnlyScriptingObjectOfType<Texture2D> Texture2DArg;
typedef ReadOnlyScriptingObjectOfType<Cubemap> CubemapArg;
typedef ReadOnlyScriptingObjectOfType<Texture3D> Texture3DArg;
typedef ReadOnlyScriptingObjectOfType<SparseTexture> SparseTextureArg;
typedef ReadOnlyScriptingObjectOfType<RenderTexture> RenderTextureArg;

// Has one %s, filled with the texture's name by Readable, so text and argument have to change
// together.
const char* const kNotReadable = "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the "
                                 "texture readable in the Texture Import Settings.";
// Shared by the creators of 2D textures, cube maps and 3D textures. It is passed as the argument
// of a "%s" format, so a percent sign in it would be printed and not interpreted.
const char* const kCreateFailed = "Failed to create texture because of invalid parameters.";

// The format reported for a texture without pixel data.
const int kNoPixelDataFormat = 5;

// RenderBufferOf writes through a pointer to a struct that the script side supplies. If the native
// struct had another size or layout, the write would hit the wrong fields or run past the managed
// value.
static_assert(sizeof(ScriptingRenderBuffer) == 16, "the managed RenderBuffer is 16 bytes");

// Indexed by the value of GetDepthFormat to report a depth as bits. It is the way back from
// DepthFormatFromBits, so a new depth format needs an entry here, a case there and a wider range
// test in RenderTexture_Get_Custom_PropDepth.
const int kDepthFormatBits[3] = {0, 16, 24};

// Rounds a requested bit count to a format the engine has. Used both for pooled render textures
// and for the depth property, so the two agree on every input.
DepthBufferFormat DepthFormatFromBits(int bits)
{
    // Zero and negative counts both mean no depth buffer.
    if (bits <= 0)
        return kDepthFormatNone;
    // 1 to 16 give the 16-bit format and everything above gives the 24-bit one: a script that asks
    // for 10 gets 16, and one that asks for 32 gets 24.
    return bits <= 16 ? kDepthFormat16 : kDepthFormat24;
}

// The runtime maps a large array's memory afresh for every array; backing
// its whole pages in one call before the pixels are copied in costs far
// less than one fault per page during the copy.
const size_t kPrefaultBytes = size_t(1) << 20;

// Purely a speed measure: it changes no element and reports nothing, so callers get a usable array
// whether or not it has any effect. Where the platform headers lack MADV_POPULATE_WRITE, the body
// shrinks to two casts that silence the unused parameters.
void PrefaultElements(MonoArray* array, size_t elementSize)
{
#if defined(MADV_POPULATE_WRITE)
    // A null array counts as empty and leaves at the size test below, before its element pointer
    // is asked for.
    const size_t length = array != nullptr ? size_t(scripting_array_length(array)) : 0;
    // At 16 bytes an element the threshold is reached with 65536 elements, a 256x256 block; at 4
    // bytes it takes 262144, a 512x512 one. Smaller arrays are left to fault in page by page.
    if (length * elementSize < kPrefaultBytes)
        return;
    // Asked for at run time because the page size differs between systems. The masks below need it
    // to be a power of two.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // The elements start behind the array's header, so this address is usually not on a page
    // boundary, which madvise demands of its start.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(scripting_array_element_ptr(array, 0, int(elementSize)));
    // The start is rounded up and the end down, so only pages that lie wholly inside the elements
    // are touched. With 4096-byte pages, 0x100000 bytes from 0x10010 give first = 0x11000 and last
    // = 0x110000, which is 255 pages; the partial pages at both ends fault in normally.
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t last = (begin + length * elementSize) & ~(page - 1);
    // No whole page fits between the two. Without this test the unsigned subtraction below could
    // wrap to a huge length.
    if (last <= first)
        return;
#if defined(MADV_HUGEPAGE)
    // Whole huge pages inside the fresh array are asked for as such.
    const uintptr_t huge = uintptr_t(2) << 20;
    // Same rounding with 2 MiB units. For the range 0x11000 to 0x110000, hugeFirst becomes
    // 0x200000 and hugeLast 0, so the test below skips the request. It has to come before the
    // populate call, since the advice matters when pages are first backed.
    const uintptr_t hugeFirst = (first + huge - 1) & ~(huge - 1), hugeLast = last & ~(huge - 1);
    if (hugeLast > hugeFirst)
        madvise(reinterpret_cast<void*>(hugeFirst), hugeLast - hugeFirst, MADV_HUGEPAGE);
#endif
    // The result is ignored on purpose: a kernel that refuses the advice leaves the pages to be
    // faulted in by the copy itself. Populating for write keeps what the pages already hold, so
    // the array's contents survive.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)array;
    (void)elementSize;
#endif
}

// Used for the float colour results of 2D textures, cube maps and 3D textures. The caller fills
// the elements after the pages have been backed; the length is a count of pixels, not of bytes.
MonoArray* NewColorArray(size_t length)
{
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().color, sizeof(ColorRGBAf), length);
    PrefaultElements(array, sizeof(ColorRGBAf));
    return array;
}

// The counterpart for colours of the 32-bit type, used by GetPixels32. The class and the element
// size handed to the runtime have to describe the same managed type.
MonoArray* NewColor32Array(size_t length)
{
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().color32, sizeof(ColorRGBA32), length);
    PrefaultElements(array, sizeof(ColorRGBA32));
    return array;
}

// Copies the encoder's output into a managed array, so the native buffer may be freed as soon as
// this returns. It is not prefaulted, unlike the colour arrays.
MonoArray* NewByteArray(const dynamic_array<uint8_t>& bytes)
{
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().byte, 1, bytes.size());
    // With no bytes there is no element 0 to point at, so an empty buffer gives an empty array
    // without a copy.
    if (array != nullptr && !bytes.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, 1), bytes.data(), bytes.size());
    return array;
}

// The texture behind the argument with the readable rule applied (raises
// for a null, destroyed or unreadable texture).
template <class T> T& Readable(MonoObject* self)
{
    // The reference comes first because the readable test needs a live object, and a null or
    // destroyed one has already raised here.
    T& texture = ReadOnlyScriptingObjectOfType<T>(self).GetReference();
    // Callers use the returned reference without another test, so this relies on the raise leaving
    // the function and not coming back.
    if (!texture.IsReadable())
        Scripting::RaiseMonoException(kNotReadable, texture.GetName());
    return texture;
}

// Takes cube maps too, since Cubemap is passed as a Texture2D. The data test comes first because
// GetTextureFormat is only meaningful here when there is pixel data to describe.
int PixelFormatOf(const Texture2D& texture)
{
    return texture.HasTextureData() ? int(texture.GetTextureFormat()) : kNoPixelDataFormat;
}

// A new engine object of the class, with its instance ID and defaults.
template <class T> T* NewTextureObject()
{
    // The class's memory label is given twice: once for the allocation itself and once to the
    // constructor. The new object belongs to the caller, who must either tie it to a wrapper with
    // ConnectAndAwake or destroy it.
    T* texture = ORVIK_NEW(T, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    return texture;
}

// The last step of each creator, run only after initialisation has succeeded. The wrapper is
// connected before the awake call, so the object already has its script side when it wakes.
void ConnectAndAwake(MonoObject* self, Object* texture)
{
    Scripting::ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kAwakeCreatedFromCode);
}

// ---- Texture

int Texture_Get_Custom_PropMasterTextureLimit()
{
    // The limit is a static of Texture, shared by all textures, which is why neither this call nor
    // its setter takes an object. The anisotropic limits below work in the same way.
    return Texture::GetMasterTextureLimit();
}
void Texture_Set_Custom_PropMasterTextureLimit(int value)
{
    Texture::SetMasterTextureLimit(value, true);
}
int Texture_Get_Custom_PropAnisotropicFiltering()
{
    return Texture::GetAnisoLimit();
}
void Texture_Set_Custom_PropAnisotropicFiltering(int value)
{
    Texture::SetAnisoLimit(value);
}
void Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits(int minLevel, int maxLevel)
{
    Texture::SetGlobalAnisoLimits(minLevel, maxLevel);
}
int Texture_CUSTOM_Internal_GetWidth(MonoObject* texture)
{
    // Asks for the size of the data, whereas RenderTexture has its own width and height calls
    // further down that use GetWidth and GetHeight.
    return TextureArg(texture)->GetDataWidth();
}
int Texture_CUSTOM_Internal_GetHeight(MonoObject* texture)
{
    return TextureArg(texture)->GetDataHeight();
}
int Texture_Get_Custom_PropFilterMode(MonoObject* self)
{
    // Filter mode, anisotropy, wrap mode and mip bias are read straight from the settings struct
    // but written through setters, so that the texture can react to the change. Writing the struct
    // directly would bypass that.
    return TextureArg(self)->GetSettings().m_FilterMode;
}
void Texture_Set_Custom_PropFilterMode(MonoObject* self, int value)
{
    TextureArg(self)->SetFilterMode(value);
}
int Texture_Get_Custom_PropAnisoLevel(MonoObject* self)
{
    return TextureArg(self)->GetSettings().m_Aniso;
}
void Texture_Set_Custom_PropAnisoLevel(MonoObject* self, int value)
{
    TextureArg(self)->SetAnisoLevel(value);
}
int Texture_Get_Custom_PropWrapMode(MonoObject* self)
{
    return TextureArg(self)->GetSettings().m_WrapMode;
}
void Texture_Set_Custom_PropWrapMode(MonoObject* self, int value)
{
    TextureArg(self)->SetWrapMode(value);
}
float Texture_Get_Custom_PropMipMapBias(MonoObject* self)
{
    return TextureArg(self)->GetSettings().m_MipBias;
}
void Texture_Set_Custom_PropMipMapBias(MonoObject* self, float value)
{
    TextureArg(self)->SetMipMapBias(value);
}
// The vector is returned through a pointer to the caller's value instead of as a return value;
// Vector2fIcall is the form in which it crosses the script boundary.
void Texture_CUSTOM_INTERNAL_get_texelSize(MonoObject* self, Vector2fIcall* value)
{
    const Texture& texture = *TextureArg(self);
    value->Set(Vector2f(texture.GetTexelSizeX(), texture.GetTexelSizeY()));
}
void* Texture_CUSTOM_GetNativeTexturePtr(MonoObject* self)
{
    return TextureArg(self)->GetNativeTexturePtr();
}
int Texture_CUSTOM_GetNativeTextureID(MonoObject* self)
{
    // Narrowed to int because the script side receives a 32-bit number.
    return static_cast<int>(TextureArg(self)->GetNativeTextureID());
}

// ---- Texture2D

int Texture2D_Get_Custom_PropMipmapCount(MonoObject* self)
{
    // Counts the levels of the pixel data, the same number ValidPixels32Level tests a level
    // against.
    return Texture2DArg(self)->CountDataMipmaps();
}

// Builds the native texture for a managed object that already exists. The order is create,
// initialise, set the colour space, then connect and wake; a failure in the second step leaves the
// managed object unconnected.
void Texture2D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format, bool mipmap, bool linear, intptr_t nativeTex)
{
    Texture2D* texture = NewTextureObject<Texture2D>();
    // One image, against six for a cube map. A nonzero nativeTex hands an existing graphics API
    // texture to the initialisation.
    if (!texture->InitTexture(width, height, static_cast<TextureFormat>(format), mipmap ? Texture2D::kMipmapMask : 0, 1, nativeTex))
    {
        // Destroyed before the raise, because nothing else holds the half-made texture and no
        // cleanup code would run afterwards.
        DestroySingleObject(texture);
        Scripting::RaiseMonoException("%s", kCreateFailed);
        return;
    }
    // Stored between initialisation and the awake call, so the texture already knows its colour
    // space when it wakes.
    texture->SetStoredColorSpaceNoDirtyNoApply(linear ? kTexColorSpaceLinear : kTexColorSpaceSRGB);
    ConnectAndAwake(self, texture);
}

void Texture2D_CUSTOM_UpdateExternalTexture(MonoObject* self, intptr_t nativeTex)
{
    // The texture keeps its TextureID and only the native texture registered under it changes, so
    // whatever refers to the ID follows without being told.
    const TextureID id = Texture2DArg(self)->GetTextureID();
    GetGfxDevice().RegisterNativeTexture(id, nativeTex);
}

int Texture2D_Get_Custom_PropFormat(MonoObject* self)
{
    return PixelFormatOf(*Texture2DArg(self));
}

MonoObject* Texture2D_Get_Custom_PropWhiteTexture()
{
    // Gives the script a wrapper for the engine's built-in texture; nothing is created here for
    // the caller to own or destroy. The black texture works the same way.
    return Scripting::ScriptingWrapperFor(builtintex::GetWhiteTexture());
}

MonoObject* Texture2D_Get_Custom_PropBlackTexture()
{
    return Scripting::ScriptingWrapperFor(builtintex::GetBlackTexture());
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y, const ColorRGBAf& color)
{
    // The leading 0 is the image index. A 2D texture has the one image, while the cube map calls
    // pass the face in this place.
    Readable<Texture2D>(self).SetPixel(0, x, y, color);
}

ColorRGBAf Texture2D_CUSTOM_GetPixel(MonoObject* self, int x, int y)
{
    return Readable<Texture2D>(self).GetPixel(0, x, y);
}

ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(MonoObject* self, float u, float v)
{
    // u and v are floats, not pixel positions; the 0 is again the image index.
    return Readable<Texture2D>(self).GetPixelBilinear(0, u, v);
}

void Texture2D_CUSTOM_SetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors, int mipLevel)
{
    Texture2D& texture = Readable<Texture2D>(self);
    // The array's length goes along with its elements, so the texture can compare it with the
    // block. This path does no level or size test of its own, unlike the 32-bit calls below.
    texture.SetPixels(x, y, blockWidth, blockHeight, scripting_array_length_safe(colors), scripting_array_elements_safe<ColorRGBAf>(colors),
                      mipLevel, 0);
}

// Logs and does not raise, so the script carries on after the failed call. The instance ID ties
// the message to the texture concerned.
void LogTextureError(const std::string& message, const Texture& texture)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, texture.GetInstanceID());
}

// The mip-level test of the 32-bit pixel calls: true when the level is one
// of the data's, else logs the call's message with the mipmap count.
bool ValidPixels32Level(const Texture2D& texture, int mipLevel, const char* call)
{
    // Valid levels run from 0 to count - 1: with 9 mipmaps, level 8 passes and level 9 is logged.
    // A texture whose count is 0 fails for every level.
    const int count = texture.CountDataMipmaps();
    if (mipLevel >= 0 && mipLevel < count)
        return true;
    LogTextureError(Format("%s failed: invalid miplevel, must be between 0 and %d", call, count), texture);
    return false;
}

void Texture2D_CUSTOM_SetAllPixels32(MonoObject* self, MonoArray* colors, int mipLevel)
{
    Texture2D& texture = Readable<Texture2D>(self);
    // On a bad level the call does nothing beyond the log entry, and the texture keeps its pixels.
    if (!ValidPixels32Level(texture, mipLevel, "SetPixels32"))
        return;
    texture.SetPixels32(mipLevel, scripting_array_elements_safe<ColorRGBA32>(colors), scripting_array_length_safe(colors));
}

void Texture2D_CUSTOM_SetBlockOfPixels32(MonoObject* self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors, int mipLevel)
{
    Texture2D& texture = Readable<Texture2D>(self);
    if (!ValidPixels32Level(texture, mipLevel, "SetPixels32"))
        return;
    const int length = scripting_array_length_safe(colors);
    // Multiplied in 64 bits: 65536x65536 is 4294967296, which would not fit an int and could pass
    // as a small area. Each side is tested for its sign as well, because -2 x -2 gives a
    // harmless-looking 4.
    const int64_t area = int64_t(blockWidth) * int64_t(blockHeight);
    if (blockWidth < 0 || blockHeight < 0 || length < area || area > INT_MAX)
    {
        LogTextureError(Format("SetPixels32 failed: array of size %d cannot contain %dx%d area", length, blockWidth, blockHeight), texture);
        return;
    }
    // This overload is given no array length, so the area test above is what keeps it from reading
    // past the script's colours.
    texture.SetPixels32(x, y, blockWidth, blockHeight, mipLevel, scripting_array_elements_safe<ColorRGBA32>(colors));
}

// Decodes an image file held in memory into the texture. The readable rule is not applied here, as
// the old pixels are replaced and not read back.
bool Texture2D_CUSTOM_LoadImage(MonoObject* self, MonoArray* data)
{
    Texture2D& texture = *Texture2DArg(self);
    // The texture's present format picks the target: a DXT texture gets the decoded image
    // compressed again, with dithering, and any other gets it uncompressed. The data test guards
    // the format query for a texture without pixels.
    const bool dxt = texture.HasTextureData() && IsCompressedDXTTextureFormat(texture.GetTextureFormat());
    return LoadMemoryBufferIntoTexture(texture, scripting_array_elements_safe<uint8_t>(data), size_t(scripting_array_length_safe(data)),
                                       dxt ? kLoadImageDXTCompressDithered : kLoadImageUncompressed, false);
}

// Overwrites the whole pixel store with the script's bytes and does no conversion, so the data
// must already have the texture's format, size and mip layout. The change is to the data in
// memory; no upload is made here.
void Texture2D_CUSTOM_LoadRawTextureData(MonoObject* self, MonoArray* data)
{
    Texture2D& texture = Readable<Texture2D>(self);
    const SharedTextureData* pixels = texture.GetTextureData();
    const size_t size = pixels != nullptr ? pixels->GetDataSize() : 0;
    // Only a shortfall is refused. For a store of 1000 bytes, 999 raise, while 1200 are accepted
    // and the last 200 ignored.
    if (size_t(scripting_array_length_safe(data)) < size)
    {
        Scripting::RaiseMonoException("LoadRawTextureData: not enough data provided (will result in overread).");
        return;
    }
    // A texture without data, or with an empty store, has nothing to overwrite. This also keeps
    // the line below from being reached with no data object.
    if (size == 0)
        return;
    // The store may be shared with others, who must not see the new bytes. Since this can put
    // another store in place, the pointer is fetched again for the copy; the one taken above
    // served only for the size.
    texture.UnshareTextureData();
    std::memcpy(texture.GetTextureData()->GetData(), scripting_array_elements_safe<uint8_t>(data), size);
}

MonoArray* Texture2D_CUSTOM_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, int mipLevel)
{
    Texture2D& texture = Readable<Texture2D>(self);
    // The result is sized from the script's numbers: a negative size or one
    // no managed array can hold is refused before anything is allocated.
    const int64_t area = int64_t(blockWidth) * int64_t(blockHeight);
    // Each side is tested because two negative ones multiply to a positive area. A block of
    // 50000x50000 is 2500000000 pixels, above INT_MAX, and is refused too.
    if (blockWidth < 0 || blockHeight < 0 || area > INT_MAX)
    {
        Scripting::RaiseArgumentException("GetPixels: a block of %dx%d pixels is not a valid size", blockWidth, blockHeight);
        return nullptr;
    }
    MonoArray* colors = NewColorArray(size_t(area));
    // A block with no pixels gives an empty array, not null, and the texture is not asked.
    if (area != 0)
        texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel, scripting_array_elements_safe<ColorRGBAf>(colors), 0);
    return colors;
}

// Returns one mip level as 32-bit colours, or null after a logged message if the level is invalid.
// Scripts therefore have to expect null here, whereas GetPixels raises on a bad size.
MonoArray* Texture2D_CUSTOM_GetPixels32(MonoObject* self, int mipLevel)
{
    Texture2D& texture = Readable<Texture2D>(self);
    if (!ValidPixels32Level(texture, mipLevel, "GetPixels32"))
        return nullptr;
    // Formats stored in blocks have a smallest mip size. With a minimum of 4, a 16-pixel side at
    // level 3 shifts down to 2 and is raised to 4, so the array has room for the whole block.
    const int minimum = GetMinimumTextureMipSizeForFormat(static_cast<TextureFormat>(PixelFormatOf(texture)));
    // The shift is in range because the level has been tested against the mipmap count above.
    const int width = std::max(minimum, texture.GetDataWidth() >> mipLevel);
    const int height = std::max(minimum, texture.GetDataHeight() >> mipLevel);
    const int length = width * height;
    MonoArray* colors = NewColor32Array(size_t(length));
    texture.GetPixels32(mipLevel, scripting_array_elements_safe<ColorRGBA32>(colors), length);
    return colors;
}

void Texture2D_CUSTOM_Apply(MonoObject* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    // The readable test comes first, so once a call has made the texture unreadable, a later Apply
    // raises.
    Readable<Texture2D>(self).Apply(updateMipmaps, makeNoLongerReadable);
}

bool Texture2D_CUSTOM_Resize(MonoObject* self, int width, int height, int format, bool hasMipMap)
{
    // The caller names the new format and mipmap choice; Internal_ResizeWH below keeps the present
    // ones. This call also works without the readable rule, which that one applies.
    return Texture2DArg(self)->ResizeWithFormat(width, height, static_cast<TextureFormat>(format), hasMipMap ? Texture2D::kMipmapMask : 0);
}

bool Texture2D_CUSTOM_Internal_ResizeWH(MonoObject* self, int width, int height)
{
    Texture2D& texture = Readable<Texture2D>(self);
    // Format and mipmap choice are read from the texture before the resize replaces its data.
    return texture.ResizeWithFormat(width, height, static_cast<TextureFormat>(PixelFormatOf(texture)),
                                    texture.HasMipMap() ? Texture2D::kMipmapMask : 0);
}

void Texture2D_CUSTOM_INTERNAL_CALL_Compress(MonoObject* self, bool highQuality)
{
    Texture2DArg(self)->Compress(highQuality);
}

// Packs the textures into this one and returns a rectangle for each input, in input order, or null
// if the packing fails. An unusable input does not stop the others.
MonoArray* Texture2D_CUSTOM_PackTextures(MonoObject* self, MonoArray* textures, int padding, int maximumAtlasSize,
                                         bool makeNoLongerReadable)
{
    const int count = scripting_array_length_safe(textures);
    std::vector<Texture2D*> inputs(size_t(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        // GetPtr lets a null or destroyed element through as null. It stays in the list, because
        // the rectangles are matched to the inputs by index.
        Texture2D* texture = Texture2DArg(Scripting::GetScriptingArrayObjectElementNoRefImpl(textures, i)).GetPtr();
        if (texture != nullptr && !texture->IsReadable())
        {
            // The unreadable texture is logged and then treated like a missing one, so its slot
            // stays but its pixels are not read.
            LogTextureError("Texture atlas needs textures to have Readable flag set!", *texture);
            texture = nullptr;
        }
        inputs[size_t(i)] = texture;
    }
    // Holds count rectangles, which the packer writes straight into the managed memory; there is
    // no copy afterwards.
    MonoArray* rects = scripting_array_new(GetCommonScriptingClasses().rect, sizeof(Rectf), size_t(count));
    Texture2D* atlas = Texture2DArg(self).GetPtr();
    if (atlas == nullptr)
    {
        // The vector's memory is freed by hand, since the raise may leave this function without
        // running destructors. Swapping with an empty temporary releases the storage, which clear
        // would keep.
        std::vector<Texture2D*>().swap(inputs);
        Scripting::RaiseNullExceptionObject(self);
        return nullptr;
    }
    const bool packed = PackTextureAtlasSimple(atlas, maximumAtlasSize, count, inputs.data(), scripting_array_elements_safe<Rectf>(rects),
                                               padding, true, makeNoLongerReadable);
    return packed ? rects : nullptr;
}

void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(MonoObject* self, const RectT<float>& source, int destX, int destY, bool recalculateMipMaps)
{
    Texture2D& texture = Readable<Texture2D>(self);
    // A static switch for all textures, tested before the device is asked for anything. The
    // readable rule comes even earlier, so an unreadable texture raises that error first.
    if (!Texture2D::s_ScreenReadAllowed)
    {
        Scripting::RaiseSecurityException("Reading from the screen is not allowed when you have used a downloaded texture without proper "
                                          "crossdomain.xml authorization");
        return;
    }
    // Tells ReadPixels whether the current target is stored upside down, so that it can turn the
    // rows while copying.
    const bool flipped = GetGfxDevice().GetInvertProjectionMatrix();
    // The source rectangle arrives in floats and is cut toward zero: an x of 10.9 reads from
    // column 10.
    texture.ReadPixels(0, int(source.x), int(source.y), int(source.width), int(source.height), destX, destY, flipped, recalculateMipMaps);
}

MonoArray* Texture2D_CUSTOM_EncodeToPNG(MonoObject* self)
{
    Texture2D& texture = Readable<Texture2D>(self);
    // A temporary native buffer that is freed on return, which is why NewByteArray has to copy it.
    // A failed encoding gives the script null.
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    return texture.EncodeToPNG(buffer) ? NewByteArray(buffer) : nullptr;
}

MonoArray* Texture2D_CUSTOM_EncodeToJPG(MonoObject* self, int quality)
{
    Texture2D& texture = Readable<Texture2D>(self);
    // Brings any number into 0 to 100 without an error: 150 becomes 100 and -5 becomes 0.
    quality = std::min(100, std::max(0, quality));
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    return texture.EncodeToJPG(buffer, quality) ? NewByteArray(buffer) : nullptr;
}

// ---- Cubemap

void Cubemap_CUSTOM_INTERNAL_CALL_SetPixel(MonoObject* self, int face, int x, int y, const ColorRGBAf& color)
{
    // The face takes the place of the image index that the 2D calls set to 0.
    Readable<Cubemap>(self).SetPixel(face, x, y, color);
}

ColorRGBAf Cubemap_CUSTOM_GetPixel(MonoObject* self, int face, int x, int y)
{
    return Readable<Cubemap>(self).GetPixel(face, x, y);
}

// Gives the side of a face at a mip level, shared by GetPixels and SetPixels so that both work on
// the same area. One side is enough because faces are square: Internal_Create passes one size for
// width and height.
int CubeFaceSide(const Cubemap& cubemap, int mipLevel)
{
    // Shifting a 32-bit int by 32 or more is undefined, hence the cap at 31. A side of 256 at
    // level 3 gives 32; at level 40 the shift is 31, the result 0, and the line below makes it 1.
    // Negative levels use the full size.
    const int shift = mipLevel < 0 ? 0 : std::min(mipLevel, 31);
    return std::max(1, cubemap.GetDataWidth() >> shift);
}

MonoArray* Cubemap_CUSTOM_GetPixels(MonoObject* self, int face, int mipLevel)
{
    Cubemap& cubemap = Readable<Cubemap>(self);
    const int side = CubeFaceSide(cubemap, mipLevel);
    // Both sides are widened before the multiplication, so the count is not computed in int.
    MonoArray* colors = NewColorArray(size_t(side) * size_t(side));
    cubemap.GetPixels(0, 0, side, side, mipLevel, scripting_array_elements_safe<ColorRGBAf>(colors), face);
    return colors;
}

void Cubemap_CUSTOM_SetPixels(MonoObject* self, MonoArray* colors, int face, int mipLevel)
{
    Cubemap& cubemap = Readable<Cubemap>(self);
    const int side = CubeFaceSide(cubemap, mipLevel);
    // Writes a whole face at the given level; there is no block form as for 2D textures. The
    // array's length is passed along for the texture to check against the area.
    cubemap.SetPixels(0, 0, side, side, scripting_array_length_safe(colors), scripting_array_elements_safe<ColorRGBAf>(colors), mipLevel,
                      face);
}

void Cubemap_CUSTOM_Apply(MonoObject* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    Cubemap& cubemap = Readable<Cubemap>(self);
    // A 2D texture gets this flag as an argument of its Apply; for a cube map the two marks are
    // set here, before the upload. From then on Readable raises for this cube map, so the pixel
    // calls and a further Apply are closed to scripts.
    if (makeNoLongerReadable)
    {
        cubemap.SetIsReadable(false);
        cubemap.SetIsUnreloadable(true);
    }
    // One way rebuilds the smaller levels from the first one, the other uploads them as they are.
    // A script that filled the levels by hand passes false to keep them.
    if (updateMipmaps)
        cubemap.UpdateImageData();
    else
        cubemap.UpdateImageDataDontTouchMipmap();
}

int Cubemap_Get_Custom_PropFormat(MonoObject* self)
{
    // Shares the 2D rule, including the fixed number reported when there is no pixel data.
    return PixelFormatOf(*CubemapArg(self));
}

// A failed initialisation destroys the half-made cube map, as a failed 2D
// texture does.
void Cubemap_CUSTOM_Internal_Create(MonoObject* self, int size, int format, bool mipmap)
{
    Cubemap* cubemap = NewTextureObject<Cubemap>();
    // Six images, one for each face, and no native texture to adopt, hence the closing 0.
    if (!cubemap->InitTexture(size, size, static_cast<TextureFormat>(format), mipmap ? Texture2D::kMipmapMask : 0, 6, 0))
    {
        DestroySingleObject(cubemap);
        Scripting::RaiseMonoException("%s", kCreateFailed);
        return;
    }
    ConnectAndAwake(self, cubemap);
}

void Cubemap_CUSTOM_SmoothEdges(MonoObject* self, int smoothRegionWidthInPixels)
{
    CubemapArg(self)->FixupEdges(smoothRegionWidthInPixels);
}

// ---- Texture3D

int Texture3D_Get_Custom_PropDepth(MonoObject* self)
{
    return Texture3DArg(self)->GetDepth();
}

// Returns all slices of one mip level in a single array. Unlike the 2D and cube map versions it
// does not go through Readable.
MonoArray* Texture3D_CUSTOM_GetPixels(MonoObject* self, int mipLevel)
{
    const Texture3D& texture = *Texture3DArg(self);
    const int shift = mipLevel < 0 ? 0 : std::min(mipLevel, 31);
    // Each axis is halved on its own and stops at 1: a 64x32x4 texture at level 3 gives 8x4x1, so
    // 32 colours. The product is formed in size_t, and the shift is capped as in CubeFaceSide.
    const size_t length = size_t(std::max(1, texture.GetDataWidth() >> shift)) * size_t(std::max(1, texture.GetDataHeight() >> shift)) *
                          size_t(std::max(1, texture.GetDepth() >> shift));
    MonoArray* colors = NewColorArray(length);
    texture.GetPixels(scripting_array_elements_safe<ColorRGBAf>(colors), mipLevel);
    return colors;
}

void Texture3D_CUSTOM_SetPixels(MonoObject* self, MonoArray* colors, int mipLevel)
{
    const int length = scripting_array_length_safe(colors);
    const ColorRGBAf* pixels = scripting_array_elements_safe<ColorRGBAf>(colors);
    // The length goes first here, unlike the 2D and cube map calls, and the level is passed on as
    // the script gave it.
    Texture3DArg(self)->SetPixels(length, pixels, mipLevel);
}

void Texture3D_CUSTOM_Apply(MonoObject* self, bool updateMipmaps)
{
    Texture3DArg(self)->UpdateImageData(updateMipmaps);
}

int Texture3D_Get_Custom_PropFormat(MonoObject* self)
{
    return int(Texture3DArg(self)->GetTextureFormat());
}

void Texture3D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int depth, int format, bool mipmap)
{
    Texture3D* texture = NewTextureObject<Texture3D>();
    // Takes a depth and a plain mipmap flag in place of the image count and mipmap mask of the 2D
    // form. Failure is handled as for the other creators: destroy first, then raise.
    if (!texture->InitTexture(width, height, depth, static_cast<TextureFormat>(format), mipmap))
    {
        DestroySingleObject(texture);
        Scripting::RaiseMonoException("%s", kCreateFailed);
        return;
    }
    ConnectAndAwake(self, texture);
}

// ---- SparseTexture

int SparseTexture_Get_Custom_PropTileWidth(MonoObject* self)
{
    return SparseTextureArg(self)->GetTileWidth();
}

int SparseTexture_Get_Custom_PropTileHeight(MonoObject* self)
{
    return SparseTextureArg(self)->GetTileHeight();
}

bool SparseTexture_Get_Custom_PropIsCreated(MonoObject* self)
{
    return SparseTextureArg(self)->IsCreated();
}

// Follows the other creators but passes a mip count instead of a flag, and hands the colour space
// choice to the initialisation itself.
void SparseTexture_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format, int mipCount, bool linear)
{
    SparseTexture* texture = NewTextureObject<SparseTexture>();
    if (!texture->InitTexture(width, height, static_cast<TextureFormat>(format), mipCount, linear))
    {
        // Only the sparse texture is woken before it is destroyed on failure; the other creators
        // destroy theirs without it. It is not connected to the managed object at this point.
        texture->AwakeFromLoad(kAwakeCreatedFromCode);
        DestroySingleObject(texture);
        Scripting::RaiseMonoException("Failed to create sparse texture because of invalid parameters.");
        return;
    }
    ConnectAndAwake(self, texture);
}

void SparseTexture_CUSTOM_UpdateTile(MonoObject* self, int tileX, int tileY, int mipLevel, MonoArray* data)
{
    // tileX and tileY pick the tile and mipLevel its level. The length here counts colours, while
    // in the raw form below it counts bytes.
    SparseTextureArg(self)->UploadTileColor32(tileX, tileY, mipLevel, scripting_array_elements_safe<ColorRGBA32>(data),
                                              scripting_array_length_safe(data));
}

void SparseTexture_CUSTOM_UpdateTileRaw(MonoObject* self, int tileX, int tileY, int mipLevel, MonoArray* data)
{
    SparseTextureArg(self)->UploadTile(tileX, tileY, mipLevel, scripting_array_elements_safe<uint8_t>(data),
                                       scripting_array_length_safe(data));
}

void SparseTexture_CUSTOM_UnloadTile(MonoObject* self, int tileX, int tileY, int mipLevel)
{
    // Uploading no data is how a tile is unloaded: the null pointer with length 0 marks the
    // request, so UploadTile must keep that meaning.
    SparseTextureArg(self)->UploadTile(tileX, tileY, mipLevel, nullptr, 0);
}

// ---- RenderTexture

void RenderTexture_CUSTOM_Internal_CreateRenderTexture(MonoObject* self)
{
    // There is no initialisation that could fail here: size, format and the rest are set
    // afterwards through the property calls, and the surfaces come with Create. Hence no error
    // branch as in the other creators.
    RenderTexture* texture = NewTextureObject<RenderTexture>();
    ConnectAndAwake(self, texture);
}

// Takes a render texture from the shared pool and does not build one for the script. It should go
// back through ReleaseTemporary; null is returned when the manager has none to give.
MonoObject* RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBuffer, int format, int readWrite, int antiAliasing)
{
    RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(width, height, DepthFormatFromBits(depthBuffer), format,
                                                                    RenderBufferManager::kTempBufferUser,
                                                                    static_cast<RenderTextureReadWrite>(readWrite), antiAliasing);
    return texture != nullptr ? Scripting::ScriptingWrapperFor(texture) : nullptr;
}

void RenderTexture_CUSTOM_ReleaseTemporary(MonoObject* temp)
{
    // GetPtr does not raise, so a null or already destroyed texture reaches the manager as null.
    GetRenderBufferManager().ReleaseTempBuffer(RenderTextureArg(temp).GetPtr());
}

int RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* self)
{
    return RenderTextureArg(self)->GetWidth();
}
void RenderTexture_CUSTOM_Internal_SetWidth(MonoObject* self, int width)
{
    RenderTextureArg(self)->SetWidth(width);
}
int RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* self)
{
    return RenderTextureArg(self)->GetHeight();
}
void RenderTexture_CUSTOM_Internal_SetHeight(MonoObject* self, int height)
{
    RenderTextureArg(self)->SetHeight(height);
}
void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(MonoObject* self, bool sRGB)
{
    RenderTextureArg(self)->SetSRGBReadWrite(sRGB);
}
int RenderTexture_Get_Custom_PropDepth(MonoObject* self)
{
    const int format = RenderTextureArg(self)->GetDepthFormat();
    // The value is tested against the table's three entries before it is used as an index; an
    // unknown format reports 0 bits.
    return format >= 0 && format < 3 ? kDepthFormatBits[format] : 0;
}
void RenderTexture_Set_Custom_PropDepth(MonoObject* self, int bits)
{
    // Reading the property back gives the rounded count and not the number that was set: 10 reads
    // as 16 and 32 as 24.
    RenderTextureArg(self)->SetDepthFormat(DepthFormatFromBits(bits));
}
bool RenderTexture_Get_Custom_PropIsPowerOfTwo(MonoObject* self)
{
    const RenderTexture& texture = *RenderTextureArg(self);
    const unsigned width = unsigned(texture.GetWidth()), height = unsigned(texture.GetHeight());
    // A power of two shares no bit with the number below it: 256 & 255 is 0, but 300 & 299 is 296.
    // Both sides have to pass. The values are unsigned so that the subtraction is defined for 0,
    // which also passes.
    return (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
}
// Does nothing, because the getter works the answer out from the size. It is kept so that the
// script property's setter has a function to bind to.
void RenderTexture_Set_Custom_PropIsPowerOfTwo(MonoObject*, bool) {}
bool RenderTexture_Get_Custom_PropSRGB(MonoObject* self)
{
    return RenderTextureArg(self)->GetSRGBReadWrite();
}
int RenderTexture_Get_Custom_PropFormat(MonoObject* self)
{
    return RenderTextureArg(self)->GetColorFormat();
}
void RenderTexture_Set_Custom_PropFormat(MonoObject* self, int format)
{
    RenderTextureArg(self)->SetColorFormat(format);
}
bool RenderTexture_Get_Custom_PropUseMipMap(MonoObject* self)
{
    return RenderTextureArg(self)->GetMipMap();
}
void RenderTexture_Set_Custom_PropUseMipMap(MonoObject* self, bool value)
{
    RenderTextureArg(self)->SetMipMap(value);
}
bool RenderTexture_Get_Custom_PropGenerateMips(MonoObject* self)
{
    return RenderTextureArg(self)->GetGenerateMips();
}
void RenderTexture_Set_Custom_PropGenerateMips(MonoObject* self, bool value)
{
    RenderTextureArg(self)->SetGenerateMips(value);
}
bool RenderTexture_Get_Custom_PropIsCubemap(MonoObject* self)
{
    // Cube map and volume are two views of one dimension value, so at most one of them can be
    // true.
    return RenderTextureArg(self)->GetDimension() == kTexDimCUBE;
}
void RenderTexture_Set_Custom_PropIsCubemap(MonoObject* self, bool value)
{
    // False selects plain 2D whatever the dimension was before. The volume setter does the same,
    // so clearing one property also undoes the other, and the last write wins.
    RenderTextureArg(self)->SetDimension(value ? kTexDimCUBE : kTexDim2D);
}
bool RenderTexture_Get_Custom_PropIsVolume(MonoObject* self)
{
    return RenderTextureArg(self)->GetDimension() == kTexDim3D;
}
void RenderTexture_Set_Custom_PropIsVolume(MonoObject* self, bool value)
{
    RenderTextureArg(self)->SetDimension(value ? kTexDim3D : kTexDim2D);
}
int RenderTexture_Get_Custom_PropVolumeDepth(MonoObject* self)
{
    return RenderTextureArg(self)->GetVolumeDepth();
}
void RenderTexture_Set_Custom_PropVolumeDepth(MonoObject* self, int value)
{
    RenderTextureArg(self)->SetVolumeDepth(value);
}
int RenderTexture_Get_Custom_PropAntiAliasing(MonoObject* self)
{
    return RenderTextureArg(self)->GetAntiAliasing();
}
void RenderTexture_Set_Custom_PropAntiAliasing(MonoObject* self, int value)
{
    RenderTextureArg(self)->SetAntiAliasing(value);
}
bool RenderTexture_Get_Custom_PropEnableRandomWrite(MonoObject* self)
{
    return RenderTextureArg(self)->GetEnableRandomWrite();
}
void RenderTexture_Set_Custom_PropEnableRandomWrite(MonoObject* self, bool value)
{
    RenderTextureArg(self)->SetEnableRandomWrite(value);
}
bool RenderTexture_CUSTOM_INTERNAL_CALL_Create(MonoObject* self)
{
    return RenderTextureArg(self)->Create();
}
void RenderTexture_CUSTOM_INTERNAL_CALL_Release(MonoObject* self)
{
    RenderTextureArg(self)->Release();
}
bool RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated(MonoObject* self)
{
    return RenderTextureArg(self)->IsCreated();
}
// The form without arguments. It is registered under another name than the two-flag form below,
// since the table tells calls apart by name alone.
void RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents(MonoObject* self)
{
    RenderTextureArg(self)->DiscardContents();
}
void RenderTexture_CUSTOM_DiscardContents(MonoObject* self, bool discardColor, bool discardDepth)
{
    RenderTextureArg(self)->DiscardContents(discardColor, discardDepth);
}
void RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected(MonoObject* self)
{
    RenderTextureArg(self)->MarkRestoreExpected();
}

// A null or destroyed texture gives instance 0 and no surface; an
// uncreated one is created first.
void RenderBufferOf(MonoObject* self, ScriptingRenderBuffer* buffer, bool color)
{
    // Both fields are cleared before anything can return, as the caller's struct may hold old
    // values.
    buffer->renderTextureInstanceID = 0;
    buffer->surface = nullptr;
    RenderTexture* texture = RenderTextureArg(self).GetPtr();
    if (texture == nullptr)
        return;
    // Set before the surface is fetched, so the script can still tell which texture the buffer
    // belongs to.
    buffer->renderTextureInstanceID = texture->GetInstanceID();
    // The surface handles are only of use once the texture exists on the device, so reading a
    // buffer from a script can trigger the creation.
    if (!texture->IsCreated())
        texture->Create();
    // The flag picks one of the two handles, and the generic object in it is cast to the surface
    // base type the managed struct stores. The pointer is borrowed: the texture still owns the
    // surface.
    buffer->surface = static_cast<RenderSurfaceBase*>((color ? texture->GetColorSurfaceHandle() : texture->GetDepthSurfaceHandle()).object);
}
void RenderTexture_CUSTOM_GetColorBuffer(MonoObject* self, ScriptingRenderBuffer* buffer)
{
    RenderBufferOf(self, buffer, true);
}
void RenderTexture_CUSTOM_GetDepthBuffer(MonoObject* self, ScriptingRenderBuffer* buffer)
{
    RenderBufferOf(self, buffer, false);
}

void RenderTexture_CUSTOM_SetGlobalShaderProperty(MonoObject* self, MonoString* propertyName)
{
    // The texture is resolved before the string is converted, so a bad object is dealt with while
    // no native string is alive.
    RenderTexture& texture = *RenderTextureArg(self);
    Kromel::FastPropertyName name;
    {
        // The inner block ends the converted string's life as soon as the property index is known.
        // Only the index goes on to SetGlobalProperty.
        ICallString text(propertyName);
        name.index = ScriptingStringToProperty(text);
    }
    texture.SetGlobalProperty(name);
}

MonoObject* RenderTexture_Get_Custom_PropActive()
{
    return Scripting::ScriptingWrapperFor(RenderTexture::GetActive());
}

void RenderTexture_Set_Custom_PropActive(MonoObject* value)
{
    // Null is a valid value here and is passed on to both calls, so a script can clear the active
    // texture.
    RenderTexture* texture = RenderTextureArg(value).GetPtr();
    RenderTexture::SetActive(texture, 0, kCubeFaceUnknown, 0);
    // Comes after the switch and gets the same texture, so that the sRGB write state matches the
    // new target and not the previous one.
    RenderTexture::FindAndSetSRGBWrite(texture);
}

bool RenderTexture_Get_Custom_PropEnabled()
{
    return RenderTexture::IsEnabled();
}

void RenderTexture_Set_Custom_PropEnabled(bool value)
{
    RenderTexture::SetEnabled(value);
}

void RenderTexture_CUSTOM_Internal_GetTexelOffset(MonoObject* self, Vector2fIcall* output)
{
    // Without a half-texel offset the answer is zero for any texture, so the object is not even
    // looked at and a null one causes no error on such devices.
    if (!GetGfxDevice().UsesHalfTexelOffset())
    {
        output->Set(Vector2f(0.0f, 0.0f));
        return;
    }
    const RenderTexture& texture = *RenderTextureArg(self);
    // Half a texel on each axis: a texel size of 0.25 gives an offset of 0.125.
    output->Set(Vector2f(texture.GetTexelSizeX() * 0.5f, texture.GetTexelSizeY() * 0.5f));
}

bool RenderTexture_CUSTOM_SupportsStencil(MonoObject* self)
{
    // Passes the plain pointer, so the decision about a missing texture lies with
    // RenderTextureSupportsStencil.
    return RenderTextureSupportsStencil(RenderTextureArg(self).GetPtr());
}
} // namespace

// Erases the function's type so that all bindings fit one table. The compiler therefore cannot
// compare a function with its managed declaration: parameter order, types and return type have to
// be kept equal by hand. It is undefined again after the table.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// The one function here visible outside the file. It must run before a script makes its first call
// to one of these methods, as the names are unknown to the runtime until then.
void ExportTextureBindings()
{
    // Each row pairs a managed name, written as namespace, class and method, with its native
    // function. The names hold no parameter list, so overloads need names of their own, as
    // SetAllPixels32 and SetBlockOfPixels32 have. Being static, the table outlives the
    // registration.
    static const Scripting::InternalCall s_TextureBindings_InternalCalls[] = {
        {"OrvikEngine.Texture::get_masterTextureLimit", ICALL(Texture_Get_Custom_PropMasterTextureLimit)},
        {"OrvikEngine.Texture::set_masterTextureLimit", ICALL(Texture_Set_Custom_PropMasterTextureLimit)},
        {"OrvikEngine.Texture::get_anisotropicFiltering", ICALL(Texture_Get_Custom_PropAnisotropicFiltering)},
        {"OrvikEngine.Texture::set_anisotropicFiltering", ICALL(Texture_Set_Custom_PropAnisotropicFiltering)},
        {"OrvikEngine.Texture::SetGlobalAnisotropicFilteringLimits", ICALL(Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits)},
        {"OrvikEngine.Texture::Internal_GetWidth", ICALL(Texture_CUSTOM_Internal_GetWidth)},
        {"OrvikEngine.Texture::Internal_GetHeight", ICALL(Texture_CUSTOM_Internal_GetHeight)},
        {"OrvikEngine.Texture::get_filterMode", ICALL(Texture_Get_Custom_PropFilterMode)},
        {"OrvikEngine.Texture::set_filterMode", ICALL(Texture_Set_Custom_PropFilterMode)},
        {"OrvikEngine.Texture::get_anisoLevel", ICALL(Texture_Get_Custom_PropAnisoLevel)},
        {"OrvikEngine.Texture::set_anisoLevel", ICALL(Texture_Set_Custom_PropAnisoLevel)},
        {"OrvikEngine.Texture::get_wrapMode", ICALL(Texture_Get_Custom_PropWrapMode)},
        {"OrvikEngine.Texture::set_wrapMode", ICALL(Texture_Set_Custom_PropWrapMode)},
        {"OrvikEngine.Texture::get_mipMapBias", ICALL(Texture_Get_Custom_PropMipMapBias)},
        {"OrvikEngine.Texture::set_mipMapBias", ICALL(Texture_Set_Custom_PropMipMapBias)},
        {"OrvikEngine.Texture::INTERNAL_get_texelSize", ICALL(Texture_CUSTOM_INTERNAL_get_texelSize)},
        {"OrvikEngine.Texture::GetNativeTexturePtr", ICALL(Texture_CUSTOM_GetNativeTexturePtr)},
        {"OrvikEngine.Texture::GetNativeTextureID", ICALL(Texture_CUSTOM_GetNativeTextureID)},
        {"OrvikEngine.Texture2D::get_mipmapCount", ICALL(Texture2D_Get_Custom_PropMipmapCount)},
        {"OrvikEngine.Texture2D::Internal_Create", ICALL(Texture2D_CUSTOM_Internal_Create)},
        {"OrvikEngine.Texture2D::UpdateExternalTexture", ICALL(Texture2D_CUSTOM_UpdateExternalTexture)},
        {"OrvikEngine.Texture2D::get_format", ICALL(Texture2D_Get_Custom_PropFormat)},
        {"OrvikEngine.Texture2D::get_whiteTexture", ICALL(Texture2D_Get_Custom_PropWhiteTexture)},
        {"OrvikEngine.Texture2D::get_blackTexture", ICALL(Texture2D_Get_Custom_PropBlackTexture)},
        {"OrvikEngine.Texture2D::INTERNAL_CALL_SetPixel", ICALL(Texture2D_CUSTOM_INTERNAL_CALL_SetPixel)},
        {"OrvikEngine.Texture2D::GetPixel", ICALL(Texture2D_CUSTOM_GetPixel)},
        {"OrvikEngine.Texture2D::GetPixelBilinear", ICALL(Texture2D_CUSTOM_GetPixelBilinear)},
        {"OrvikEngine.Texture2D::SetPixels", ICALL(Texture2D_CUSTOM_SetPixels)},
        {"OrvikEngine.Texture2D::SetAllPixels32", ICALL(Texture2D_CUSTOM_SetAllPixels32)},
        {"OrvikEngine.Texture2D::SetBlockOfPixels32", ICALL(Texture2D_CUSTOM_SetBlockOfPixels32)},
        {"OrvikEngine.Texture2D::LoadImage", ICALL(Texture2D_CUSTOM_LoadImage)},
        {"OrvikEngine.Texture2D::LoadRawTextureData", ICALL(Texture2D_CUSTOM_LoadRawTextureData)},
        {"OrvikEngine.Texture2D::GetPixels", ICALL(Texture2D_CUSTOM_GetPixels)},
        {"OrvikEngine.Texture2D::GetPixels32", ICALL(Texture2D_CUSTOM_GetPixels32)},
        {"OrvikEngine.Texture2D::Apply", ICALL(Texture2D_CUSTOM_Apply)},
        {"OrvikEngine.Texture2D::Resize", ICALL(Texture2D_CUSTOM_Resize)},
        {"OrvikEngine.Texture2D::Internal_ResizeWH", ICALL(Texture2D_CUSTOM_Internal_ResizeWH)},
        {"OrvikEngine.Texture2D::INTERNAL_CALL_Compress", ICALL(Texture2D_CUSTOM_INTERNAL_CALL_Compress)},
        {"OrvikEngine.Texture2D::PackTextures", ICALL(Texture2D_CUSTOM_PackTextures)},
        {"OrvikEngine.Texture2D::INTERNAL_CALL_ReadPixels", ICALL(Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels)},
        {"OrvikEngine.Texture2D::EncodeToPNG", ICALL(Texture2D_CUSTOM_EncodeToPNG)},
        {"OrvikEngine.Texture2D::EncodeToJPG", ICALL(Texture2D_CUSTOM_EncodeToJPG)},
        {"OrvikEngine.Cubemap::INTERNAL_CALL_SetPixel", ICALL(Cubemap_CUSTOM_INTERNAL_CALL_SetPixel)},
        {"OrvikEngine.Cubemap::GetPixel", ICALL(Cubemap_CUSTOM_GetPixel)},
        {"OrvikEngine.Cubemap::GetPixels", ICALL(Cubemap_CUSTOM_GetPixels)},
        {"OrvikEngine.Cubemap::SetPixels", ICALL(Cubemap_CUSTOM_SetPixels)},
        {"OrvikEngine.Cubemap::Apply", ICALL(Cubemap_CUSTOM_Apply)},
        {"OrvikEngine.Cubemap::get_format", ICALL(Cubemap_Get_Custom_PropFormat)},
        {"OrvikEngine.Cubemap::Internal_Create", ICALL(Cubemap_CUSTOM_Internal_Create)},
        {"OrvikEngine.Cubemap::SmoothEdges", ICALL(Cubemap_CUSTOM_SmoothEdges)},
        {"OrvikEngine.Texture3D::get_depth", ICALL(Texture3D_Get_Custom_PropDepth)},
        {"OrvikEngine.Texture3D::GetPixels", ICALL(Texture3D_CUSTOM_GetPixels)},
        {"OrvikEngine.Texture3D::SetPixels", ICALL(Texture3D_CUSTOM_SetPixels)},
        {"OrvikEngine.Texture3D::Apply", ICALL(Texture3D_CUSTOM_Apply)},
        {"OrvikEngine.Texture3D::get_format", ICALL(Texture3D_Get_Custom_PropFormat)},
        {"OrvikEngine.Texture3D::Internal_Create", ICALL(Texture3D_CUSTOM_Internal_Create)},
        {"OrvikEngine.SparseTexture::get_tileWidth", ICALL(SparseTexture_Get_Custom_PropTileWidth)},
        {"OrvikEngine.SparseTexture::get_tileHeight", ICALL(SparseTexture_Get_Custom_PropTileHeight)},
        {"OrvikEngine.SparseTexture::get_isCreated", ICALL(SparseTexture_Get_Custom_PropIsCreated)},
        {"OrvikEngine.SparseTexture::Internal_Create", ICALL(SparseTexture_CUSTOM_Internal_Create)},
        {"OrvikEngine.SparseTexture::UpdateTile", ICALL(SparseTexture_CUSTOM_UpdateTile)},
        {"OrvikEngine.SparseTexture::UpdateTileRaw", ICALL(SparseTexture_CUSTOM_UpdateTileRaw)},
        {"OrvikEngine.SparseTexture::UnloadTile", ICALL(SparseTexture_CUSTOM_UnloadTile)},
        {"OrvikEngine.RenderTexture::Internal_CreateRenderTexture", ICALL(RenderTexture_CUSTOM_Internal_CreateRenderTexture)},
        {"OrvikEngine.RenderTexture::GetTemporary", ICALL(RenderTexture_CUSTOM_GetTemporary)},
        {"OrvikEngine.RenderTexture::ReleaseTemporary", ICALL(RenderTexture_CUSTOM_ReleaseTemporary)},
        {"OrvikEngine.RenderTexture::Internal_GetWidth", ICALL(RenderTexture_CUSTOM_Internal_GetWidth)},
        {"OrvikEngine.RenderTexture::Internal_SetWidth", ICALL(RenderTexture_CUSTOM_Internal_SetWidth)},
        {"OrvikEngine.RenderTexture::Internal_GetHeight", ICALL(RenderTexture_CUSTOM_Internal_GetHeight)},
        {"OrvikEngine.RenderTexture::Internal_SetHeight", ICALL(RenderTexture_CUSTOM_Internal_SetHeight)},
        {"OrvikEngine.RenderTexture::Internal_SetSRGBReadWrite", ICALL(RenderTexture_CUSTOM_Internal_SetSRGBReadWrite)},
        {"OrvikEngine.RenderTexture::get_depth", ICALL(RenderTexture_Get_Custom_PropDepth)},
        {"OrvikEngine.RenderTexture::set_depth", ICALL(RenderTexture_Set_Custom_PropDepth)},
        {"OrvikEngine.RenderTexture::get_isPowerOfTwo", ICALL(RenderTexture_Get_Custom_PropIsPowerOfTwo)},
        {"OrvikEngine.RenderTexture::set_isPowerOfTwo", ICALL(RenderTexture_Set_Custom_PropIsPowerOfTwo)},
        {"OrvikEngine.RenderTexture::get_sRGB", ICALL(RenderTexture_Get_Custom_PropSRGB)},
        {"OrvikEngine.RenderTexture::get_format", ICALL(RenderTexture_Get_Custom_PropFormat)},
        {"OrvikEngine.RenderTexture::set_format", ICALL(RenderTexture_Set_Custom_PropFormat)},
        {"OrvikEngine.RenderTexture::get_useMipMap", ICALL(RenderTexture_Get_Custom_PropUseMipMap)},
        {"OrvikEngine.RenderTexture::set_useMipMap", ICALL(RenderTexture_Set_Custom_PropUseMipMap)},
        {"OrvikEngine.RenderTexture::get_generateMips", ICALL(RenderTexture_Get_Custom_PropGenerateMips)},
        {"OrvikEngine.RenderTexture::set_generateMips", ICALL(RenderTexture_Set_Custom_PropGenerateMips)},
        {"OrvikEngine.RenderTexture::get_isCubemap", ICALL(RenderTexture_Get_Custom_PropIsCubemap)},
        {"OrvikEngine.RenderTexture::set_isCubemap", ICALL(RenderTexture_Set_Custom_PropIsCubemap)},
        {"OrvikEngine.RenderTexture::get_isVolume", ICALL(RenderTexture_Get_Custom_PropIsVolume)},
        {"OrvikEngine.RenderTexture::set_isVolume", ICALL(RenderTexture_Set_Custom_PropIsVolume)},
        {"OrvikEngine.RenderTexture::get_volumeDepth", ICALL(RenderTexture_Get_Custom_PropVolumeDepth)},
        {"OrvikEngine.RenderTexture::set_volumeDepth", ICALL(RenderTexture_Set_Custom_PropVolumeDepth)},
        {"OrvikEngine.RenderTexture::get_antiAliasing", ICALL(RenderTexture_Get_Custom_PropAntiAliasing)},
        {"OrvikEngine.RenderTexture::set_antiAliasing", ICALL(RenderTexture_Set_Custom_PropAntiAliasing)},
        {"OrvikEngine.RenderTexture::get_enableRandomWrite", ICALL(RenderTexture_Get_Custom_PropEnableRandomWrite)},
        {"OrvikEngine.RenderTexture::set_enableRandomWrite", ICALL(RenderTexture_Set_Custom_PropEnableRandomWrite)},
        {"OrvikEngine.RenderTexture::INTERNAL_CALL_Create", ICALL(RenderTexture_CUSTOM_INTERNAL_CALL_Create)},
        {"OrvikEngine.RenderTexture::INTERNAL_CALL_Release", ICALL(RenderTexture_CUSTOM_INTERNAL_CALL_Release)},
        {"OrvikEngine.RenderTexture::INTERNAL_CALL_IsCreated", ICALL(RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated)},
        {"OrvikEngine.RenderTexture::INTERNAL_CALL_DiscardContents", ICALL(RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents)},
        {"OrvikEngine.RenderTexture::DiscardContents", ICALL(RenderTexture_CUSTOM_DiscardContents)},
        {"OrvikEngine.RenderTexture::INTERNAL_CALL_MarkRestoreExpected", ICALL(RenderTexture_CUSTOM_INTERNAL_CALL_MarkRestoreExpected)},
        {"OrvikEngine.RenderTexture::GetColorBuffer", ICALL(RenderTexture_CUSTOM_GetColorBuffer)},
        {"OrvikEngine.RenderTexture::GetDepthBuffer", ICALL(RenderTexture_CUSTOM_GetDepthBuffer)},
        {"OrvikEngine.RenderTexture::SetGlobalShaderProperty", ICALL(RenderTexture_CUSTOM_SetGlobalShaderProperty)},
        {"OrvikEngine.RenderTexture::get_active", ICALL(RenderTexture_Get_Custom_PropActive)},
        {"OrvikEngine.RenderTexture::set_active", ICALL(RenderTexture_Set_Custom_PropActive)},
        {"OrvikEngine.RenderTexture::get_enabled", ICALL(RenderTexture_Get_Custom_PropEnabled)},
        {"OrvikEngine.RenderTexture::set_enabled", ICALL(RenderTexture_Set_Custom_PropEnabled)},
        {"OrvikEngine.RenderTexture::Internal_GetTexelOffset", ICALL(RenderTexture_CUSTOM_Internal_GetTexelOffset)},
        {"OrvikEngine.RenderTexture::SupportsStencil", ICALL(RenderTexture_CUSTOM_SupportsStencil)},
    };
    // Stops the build if a row is added or lost without the number being changed along with it. It
    // counts rows only and does not notice a wrong name or function.
    static_assert(std::size(s_TextureBindings_InternalCalls) == 107, "107 members");
    // Takes the array itself and not a pointer and a count, so the number of rows comes from its
    // type.
    Scripting::RegisterInternalCalls(s_TextureBindings_InternalCalls);
}
#undef ICALL
