/*
 * Makes the demo scene's flare and halo objects and the two assets behind them. The atlas texture
 * and the flare drawn from it are created together on first use and kept in one static array,
 * which the mapping, scene and shared-asset functions all read. The scene refers to the flare by
 * its instance ID, so the scene's writer needs the mapping that ties that ID to a row of the
 * shared file. The same local IDs are used when the assets themselves are written there. Releasing
 * empties the array, and a later call then builds a new pair.
 */
#include "Tools/DemoGame/DemoFlares.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoLensFlareObjectName = "Demo Lens Flare";
const char* const kDemoFlareLightName = "Demo Flare Light";
const char* const kDemoHaloObjectName = "Demo Halo";

namespace
{
const int kFlareAtlasSize = 64;

// Layout 0: a large glow over the top half, four small shapes below (a
// ring, a disc, a soft spot and a hexagon-ish star).
Texture2D* MakeFlareAtlas()
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->SetName("DemoFlareAtlas");
    texture->InitTexture(kFlareAtlasSize, kFlareAtlasSize, kTexFormatRGBA32);
    std::vector<ColorRGBA32> pixels(kFlareAtlasSize * kFlareAtlasSize, ColorRGBA32(0, 0, 0, 255));
    // Writes one opaque grey texel. The value is clamped to 0..1 and rounded to the nearest byte,
    // so 0.8 becomes 204.
    const auto put = [&](int x, int y, float value)
    {
        const uint8_t v = uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        pixels[size_t(y) * kFlareAtlasSize + x] = ColorRGBA32(v, v, v, 255);
    };
    // Rows are stored bottom up: t from the atlas's top edge is 1 - v.
    for (int y = 0; y < kFlareAtlasSize; ++y)
        for (int x = 0; x < kFlareAtlasSize; ++x)
        {
            // The half texel takes the sample at the texel's centre: y = 63, the last stored row,
            // gives t of about 0.008, just under the top edge.
            const float t = 1.0f - (y + 0.5f) / kFlareAtlasSize;
            const float u = (x + 0.5f) / kFlareAtlasSize;
            if (t < 0.5f)
            {
                // The glow fills the whole width but half the height, so both axes are scaled to
                // run from -1 to 1 and the glow is twice as wide as high in texels. It reaches
                // black at r = 1, inside its own half; squaring makes r = 0.5 give 0.25.
                const float dx = (u - 0.5f) * 2.0f, dy = (t - 0.25f) * 4.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                put(x, y, std::pow(std::max(0.0f, 1.0f - r), 2.0f));
                continue;
            }
            // The lower half is split into four cells of 32 by 16 texels, numbered left to right
            // and then down. For example u = 0.6 and t = 0.8 give column 1, row 1 and so image 3.
            const int col = u < 0.5f ? 0 : 1, row = t < 0.75f ? 0 : 1;
            const int image = row * 2 + col;
            // Distances are taken from the cell's centre and scaled to -1..1 on both axes. For
            // column 1, row 0 the centre is u = 0.75, t = 0.625.
            const float dx = (u - (col * 0.5f + 0.25f)) * 4.0f, dy = (t - (0.5f + row * 0.25f + 0.125f)) * 8.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            float value = 0.0f;
            switch (image)
            {
            case 0: // a ring
                // Brightest at r = 0.7 and black a sixth further in or out, so the ring lies
                // between about 0.53 and 0.87 and stays inside its cell.
                value = std::max(0.0f, 1.0f - std::fabs(r - 0.7f) * 6.0f);
                break;
            case 1: // a disc
                value = r < 0.6f ? 0.8f : 0.0f;
                break;
            case 2: // a soft spot
                value = std::max(0.0f, 1.0f - r);
                break;
            default: // a star
                // The cosine of six times the angle gives six points. Between them the factor is
                // 2.5 and the light ends at r = 0.4; along them it is 0.5, which still leaves half
                // the brightness at r = 1.
                value = std::max(0.0f, 1.0f - r * (1.5f + std::cos(std::atan2(dy, dx) * 6.0f)));
                break;
            }
            put(x, y, value);
        }
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
}

// The atlas has to exist before the flare that draws from it. The table gives one element for each
// image index from 0 to 4, and only the last one rotates.
Flare* MakeDemoFlare(Texture2D& atlas)
{
    Flare* flare = static_cast<Flare*>(Object::Produce(CLASS_Flare, 0, kMemBaseObject, kCreateRegistered));
    flare->Reset();
    flare->SetName("DemoFlare");
    flare->SetTexture(&atlas);
    flare->m_TextureLayout = 0;
    flare->m_UseFog = false;
    flare->m_Elements.clear();
    const struct
    {
        UInt32 image;
        float position, size;
        ColorRGBAf color;
        bool rotate;
    } elements[] = {
        {0, 0.0f, 30.0f, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), false}, {1, 0.4f, 6.0f, ColorRGBAf(0.6f, 0.8f, 1.0f, 1.0f), false},
        {2, 0.8f, 4.0f, ColorRGBAf(1.0f, 0.6f, 0.3f, 1.0f), false},  {3, 1.3f, 8.0f, ColorRGBAf(0.5f, 1.0f, 0.6f, 1.0f), false},
        {4, 1.8f, 10.0f, ColorRGBAf(0.9f, 0.5f, 1.0f, 1.0f), true},
    };
    for (const auto& e : elements)
    {
        Flare::FlareElement element;
        element.m_ImageIndex = e.image;
        element.m_Position = e.position;
        element.m_Size = e.size;
        element.m_Color = e.color;
        element.m_Rotate = e.rotate;
        element.m_Zoom = false;
        flare->m_Elements.push_back(element);
    }
    return flare;
}

// Slot 0 is the atlas and slot 1 the flare. The slot number is added to kDemoFlareFirstLocalID, so
// the order here also fixes their rows, 2400 and 2401.
Object* s_FlareAssets[kDemoFlareAssetCount] = {};

// Slot 0 alone tells whether the pair exists, as both slots are filled together and emptied
// together.
Object** FlareAssets()
{
    if (s_FlareAssets[0] == nullptr)
    {
        Texture2D* atlas = MakeFlareAtlas();
        s_FlareAssets[0] = atlas;
        s_FlareAssets[1] = MakeDemoFlare(*atlas);
    }
    return s_FlareAssets;
}
} // namespace

// Points the assets' instance IDs at their rows in the external file. The IDs must stay in step
// with those AddDemoFlareAssetsToSharedAssets writes under, or the scene's references would lead
// to other rows.
void MapDemoFlareAssets(SerializedFileWriter& writer)
{
    Object** assets = FlareAssets();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    for (int i = 0; i < kDemoFlareAssetCount; ++i)
        writer.MapReference(assets[i]->GetInstanceID(), shared, kDemoFlareFirstLocalID + i);
}

// Uses up consecutive local IDs: one for the flare layer, if it could be produced, then three for
// each object (game object, transform, component), so `nextID` moves on by ten, or by nine without
// the layer. The camera itself is not written here, only its new component.
void AddDemoFlaresToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, Orvik::GameObject& camera)
{
    Flare* flare = static_cast<Flare*>(FlareAssets()[1]);
    if (Object* layer = ProduceBuilderObject(CLASS_FlareLayer))
    {
        camera.AddComponentInternal(static_cast<Orvik::Component*>(layer));
        writer.AddObject(nextID++, *layer);
    }

    // The flares' images run from their light through the middle of the
    // screen, so the lens flare, the flare light and the halo stand near the
    // middle of the view, which nothing else takes.
    Orvik::GameObject& lensObject = CreateGameObject(kDemoLensFlareObjectName, "Transform", "LensFlare", nullptr);
    lensObject.GetTransform().SetPosition(Vector3f(0.0f, 2.6f, 6.0f));
    LensFlare& lens = *lensObject.QueryComponent<LensFlare>();
    lens.Reset();
    // Stored as an instance ID, which the writer turns into a reference to the shared file through
    // the mapping made earlier.
    lens.m_Flare = PPtr<Object>(flare->GetInstanceID());
    lens.m_Color = ColorRGBAf(1.0f, 0.9f, 0.7f, 1.0f);
    lens.m_Brightness = 0.8f;
    roots.push_back(&lensObject);
    writer.AddObject(nextID++, lensObject);
    writer.AddObject(nextID++, lensObject.GetTransform());
    writer.AddObject(nextID++, lens);

    // A point light with a flare and a halo, below and left of the lens flare.
    Orvik::GameObject& lightObject = CreateGameObject(kDemoFlareLightName, "Transform", "Light", nullptr);
    lightObject.GetTransform().SetPosition(Vector3f(-0.3f, 1.6f, 3.0f));
    Light& light = *lightObject.QueryComponent<Light>();
    light.SetType(kLightPoint);
    light.SetColor(ColorRGBAf(0.4f, 0.7f, 1.0f, 1.0f));
    light.SetIntensity(1.0f);
    light.SetRange(3.0f);
    light.SetDrawHalo(true);
    light.SetFlare(flare);
    roots.push_back(&lightObject);
    writer.AddObject(nextID++, lightObject);
    writer.AddObject(nextID++, lightObject.GetTransform());
    writer.AddObject(nextID++, light);

    // A halo component, below them.
    Orvik::GameObject& haloObject = CreateGameObject(kDemoHaloObjectName, "Transform", "Halo", nullptr);
    haloObject.GetTransform().SetPosition(Vector3f(0.1f, 0.9f, 1.0f));
    Halo& halo = *haloObject.QueryComponent<Halo>();
    halo.Reset();
    halo.SetColor(ColorRGBA32(255, 140, 60, 255));
    halo.SetSize(0.8f);
    roots.push_back(&haloObject);
    writer.AddObject(nextID++, haloObject);
    writer.AddObject(nextID++, haloObject.GetTransform());
    writer.AddObject(nextID++, halo);
}

// An object of another class ends the call before anything is written. Otherwise each asset gets
// both a row in the file and an entry in the preload table.
void AddDemoFlareAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    Object** assets = FlareAssets();
    for (int i = 0; i < kDemoFlareAssetCount; ++i)
    {
        writer.AddObject(kDemoFlareFirstLocalID + i, *assets[i]);
        preload.m_Assets.push_back(PPtr<Object>(assets[i]->GetInstanceID()));
    }
}

// Empty slots are skipped, so calling this twice, or without the assets ever having been made,
// does nothing.
void ReleaseDemoFlareAssets()
{
    // The flare before its atlas.
    for (int i = kDemoFlareAssetCount - 1; i >= 0; --i)
    {
        if (s_FlareAssets[i] != nullptr)
            DestroySingleObject(s_FlareAssets[i]);
        s_FlareAssets[i] = nullptr;
    }
}
