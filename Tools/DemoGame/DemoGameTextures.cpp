/*
 * Makes a set of small test textures of several kinds and formats and adds them to a file writer.
 * Most are filled from generated patterns through the texture classes' own calls; the sparse
 * texture is instead loaded from a record serialized in memory. Each object is also entered in a
 * DemoTextures, which owns it and destroys it at its end. A separate function points the player
 * settings at the cursor by mapping an instance ID to the cursor's row in the shared file.
 */
#include "Tools/DemoGame/DemoGameTextures.h"

#include <cstring>
#include <vector>

#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The returned reference is good only as long as `made` lives, since its destructor destroys the
// object.
template <class T> T& Make(DemoTextures& made, const char* name)
{
    T* texture = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
    texture->SetName(name);
    made.objects.push_back(texture);
    return *texture;
}

// A colourful pattern: a gradient with a checker, alpha falling to the right.
std::vector<ColorRGBA32> Pattern(int width, int height, int seed)
{
    std::vector<ColorRGBA32> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The checker's squares are four texels wide and high.
            const bool checker = ((x / 4) + (y / 4)) % 2 == 0;
            // Red grows to the right and green with y, while blue switches between 40 and 215 for
            // seed 1. Seeds up to 6 keep blue within a byte; 7 would give 280 and wrap. Alpha runs
            // from 255 down to 127. The maximum with 1 avoids a division by zero for a side of one
            // texel.
            pixels.push_back(ColorRGBA32(
                static_cast<uint8_t>(x * 255 / std::max(width - 1, 1)), static_cast<uint8_t>(y * 255 / std::max(height - 1, 1)),
                static_cast<uint8_t>(checker ? 40 * seed : 255 - 40 * seed), static_cast<uint8_t>(255 - x * 128 / std::max(width - 1, 1))));
        }
    return pixels;
}

// The mip levels are rebuilt after the pixels are set, because the smaller levels are computed
// from level 0.
Texture2D& MakeUncompressed(DemoTextures& made, const char* name, int width, int height, TextureFormat format, bool mipMaps, int seed)
{
    Texture2D& texture = Make<Texture2D>(made, name);
    texture.InitTexture(width, height, format, mipMaps ? Texture2D::kMipmapMask : 0);
    std::vector<ColorRGBA32> pixels = Pattern(width, height, seed);
    texture.SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    texture.RebuildMipMap();
    return texture;
}

// The compressor writes straight into the texture's own memory, so InitTexture has to size it
// first. At 32 by 32 there are 64 blocks of 4 by 4 texels: 512 bytes for DXT1 and 1024 for DXT5,
// the only format here for which the alpha flag is set.
Texture2D& MakeCompressed(DemoTextures& made, const char* name, TextureFormat format, int seed)
{
    Texture2D& texture = Make<Texture2D>(made, name);
    texture.InitTexture(32, 32, format);
    std::vector<ColorRGBA32> pixels = Pattern(32, 32, seed);
    FastCompressImage(32, 32, reinterpret_cast<const uint8_t*>(pixels.data()), texture.GetRawImageData(), format == kTexFormatDXT5, false);
    return texture;
}

// The record of a sparse texture: loading sets only these fields.
struct SparseRecord
{
    std::string name = "DemoSparse";
    // Ten levels are the full chain for a width of 1000: 1000, 500, 250, 125, 62, 31, 15, 7, 3, 1.
    int width = 1000, height = 600, mipCount = 10, format = kTexFormatRGBA32, colorSpace = 0;
    TextureSettings settings;
    static const char* GetTypeString() { return "SparseTexture"; }
    // The values go into the binary stream in this order, so the order and the types must agree
    // with what SparseTexture reads back.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(mipCount, "m_MipCount");
        transfer.Transfer(format, "m_Format");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        transfer.Transfer(settings, "m_TextureSettings");
    }
};
} // namespace

// Indexed by cubemap face. Each pair of neighbours (0 and 1, 2 and 3, 4 and 5) has complementary
// colours, so swapped faces are easy to tell.
const unsigned char kDemoCubemapFaceColors[6][3] = {{255, 0, 0}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {0, 0, 255}, {255, 255, 0}};

DemoTextures::~DemoTextures()
{
    for (Object* object : objects)
        DestroySingleObject(object);
}

// The first seven textures take consecutive IDs from kDemoTextureFirstLocalID, so adding one in
// their midst moves the IDs after it. The cursor, the render texture and the cubemap have fixed
// IDs of their own.
void AddDemoTextures(SerializedFileWriter& writer, DemoTextures& made)
{
    SInt64 id = kDemoTextureFirstLocalID;
    writer.AddObject(id++, MakeUncompressed(made, "DemoRGBA32", 64, 64, kTexFormatRGBA32, true, 1));
    Texture2D& unreadable = MakeUncompressed(made, "DemoRGB24", 100, 60, kTexFormatRGB24, false, 2);
    // Marked unreadable only once its pixels are in.
    unreadable.SetIsReadable(false);
    writer.AddObject(id++, unreadable);
    writer.AddObject(id++, MakeUncompressed(made, "DemoARGB4444", 32, 32, kTexFormatARGB4444, false, 3));
    writer.AddObject(id++, MakeCompressed(made, "DemoDXT1", kTexFormatDXT1, 4));
    writer.AddObject(id++, MakeCompressed(made, "DemoDXT5", kTexFormatDXT5, 5));

    Texture3D& volume = Make<Texture3D>(made, "DemoVolume");
    volume.InitTexture(8, 8, 8, kTexFormatRGBA32, false);
    // x runs fastest, then y, then z, and the colour is the position: index 7 is the texel (7, 0,
    // 0) and pure red.
    std::vector<ColorRGBAf> texels;
    for (int z = 0; z < 8; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                texels.push_back(ColorRGBAf(x / 7.0f, y / 7.0f, z / 7.0f, 1.0f));
    volume.SetPixels(static_cast<int>(texels.size()), texels.data(), 0);
    writer.AddObject(id++, volume);

    SparseTexture& sparse = Make<SparseTexture>(made, "DemoSparse");
    SparseRecord record;
    // The record is written to this buffer and read back through the texture's own transfer, which
    // sets its fields as loading from a file would.
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter memory(bytes);
        StreamedBinaryWrite<false> write;
        write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
        write.GetCachedWriter().InitWrite(memory);
        write.Transfer(record, "Base");
        // Ends the cached writing, so that the buffer is complete before its size is used for
        // reading.
        write.GetCachedWriter().CompleteWriting();
    }
    {
        MemoryCacheReader memory(bytes);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, bytes.size());
        sparse.VirtualRedirectTransfer(read);
        reader.End();
    }
    writer.AddObject(id++, sparse);

    Texture2D& cursor = Make<Texture2D>(made, "DemoCursor");
    cursor.InitTexture(32, 32, kTexFormatRGBA32);
    std::vector<ColorRGBA32> arrow(32 * 32, ColorRGBA32(0, 0, 0, 0));
    // A white arrow with a black edge, its point at the top left (row 31).
    for (int row = 0; row < 20; ++row)
        for (int x = 0; x <= row / 2 + 1; ++x)
            arrow[(31 - row) * 32 + x] = x == row / 2 + 1 || x == 0 ? ColorRGBA32(0, 0, 0, 255) : ColorRGBA32(255, 255, 255, 255);
    cursor.SetPixels32(0, arrow.data(), static_cast<int>(arrow.size()));
    writer.AddObject(kDemoCursorLocalID, cursor);

    RenderTexture& target = Make<RenderTexture>(made, "DemoRenderTexture");
    target.SetWidth(64);
    target.SetHeight(32);
    target.SetDepthFormat(kDepthFormat16);
    target.SetAntiAliasing(2);
    writer.AddObject(kDemoRenderTextureLocalID, target);

    Cubemap& cube = Make<Cubemap>(made, "DemoCubemap");
    cube.InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask);
    for (int face = 0; face < 6; ++face)
    {
        const unsigned char* c = kDemoCubemapFaceColors[face];
        // One face's 8 by 8 texels, all in the face's colour.
        const std::vector<ColorRGBA32> texels(64, ColorRGBA32(c[0], c[1], c[2], 255));
        ImageReference image;
        cube.GetWriteImageReference(&image, face, 0);
        // Copied row by row, since the step between the image's rows is its own GetRowBytes and
        // need not be the 32 bytes of eight texels.
        for (int y = 0; y < 8; ++y)
            std::memcpy(image.GetImageData() + y * image.GetRowBytes(), texels.data() + y * 8, 8 * sizeof(ColorRGBA32));
    }
    // Done once after the loop, when level 0 of all six faces is filled.
    cube.RebuildMipMap();
    cube.GetSettings().m_FilterMode = 0;
    writer.AddObject(kDemoCubemapLocalID, cube);
}

// The settings need an object whose instance ID can be mapped, so an extra texture is made for
// that alone. It gets no pixels and is not added to the writer; its ID leads to the cursor's row
// in the shared file. The settings have to be written with this same writer, which holds the
// mapping.
void LinkDemoCursor(SerializedFileWriter& writer, PlayerSettings& settings, DemoTextures& made)
{
    Texture2D& reference = Make<Texture2D>(made, "DemoCursorReference");
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    writer.MapReference(reference.GetInstanceID(), shared, kDemoCursorLocalID);
    settings.defaultCursor.SetInstanceID(reference.GetInstanceID());
    settings.cursorHotspot = Vector2f(1.0f, 1.0f);
}
