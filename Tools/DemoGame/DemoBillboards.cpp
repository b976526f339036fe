/*
 * Builds a small set of billboard assets (a shader, an atlas, a material and two tree shapes) and
 * fills a scene with a grid of trees that use them. BillboardAssets makes the set on first use and
 * keeps it in one array, whose index also gives each asset's local ID in the shared assets. The
 * scene's writer must have the assets mapped by MapDemoBillboardAssets, while
 * AddDemoBillboardAssetsToSharedAssets writes the assets themselves under the same IDs.
 * ReleaseDemoBillboardAssets destroys the set, after which a new use rebuilds it.
 */
#include "Tools/DemoGame/DemoBillboards.h"

#include <cstdlib>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// kDemoBillboardShaderSource: the billboard tests' shader, embedded at build time.
#include "DemoBillboardShader.inc"

const char* const kDemoBillboardObjectPrefix = "Demo Billboard ";
const char* const kDemoBillboardShaderName = "Orvik/Billboard";

namespace
{
// The order carries meaning: each asset refers only to earlier ones, the local IDs count up in it,
// and the release runs through it backwards. A new entry must keep to this and needs
// kDemoBillboardAssetCount to match.
enum BillboardAssetIndex
{
    kBillboardShader,
    kBillboardAtlas,
    kBillboardMaterial,
    kBillboardTallTree,
    kBillboardShortTree,
};

const int kBillboardAtlasSize = 64;

// Four 32 x 32 images: a trunk and a crown, the crown's colour telling the
// side it is seen from; transparent around.
Texture2D* MakeAtlas()
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->SetName("DemoBillboardAtlas");
    texture->InitTexture(kBillboardAtlasSize, kBillboardAtlasSize, kTexFormatRGBA32);
    const ColorRGBA32 crowns[4] = {ColorRGBA32(60, 170, 60, 255), ColorRGBA32(200, 160, 40, 255), ColorRGBA32(50, 120, 200, 255),
                                   ColorRGBA32(190, 70, 160, 255)};
    std::vector<ColorRGBA32> pixels(kBillboardAtlasSize * kBillboardAtlasSize, ColorRGBA32(0, 0, 0, 0));
    for (int image = 0; image < 4; ++image)
    {
        // Images 0 to 3 start at (0, 0), (32, 0), (0, 32) and (32, 32), the same quarters that
        // MakeTree names in imageTexCoords.
        const int ox = (image % 2) * 32, oy = (image / 2) * 32;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                const int dx = x - 16;
                ColorRGBA32 c(0, 0, 0, 0);
                // The trunk is 4 texels wide (dx from -2 to 1) and 8 high, starting at row 0.
                if (y < 8 && dx >= -2 && dx < 2)
                    c = ColorRGBA32(110, 70, 30, 255);
                else if (y >= 8 && std::abs(dx) * 24 <= (31 - y) * 15)
                    c = crowns[image];
                pixels[size_t(oy + y) * kBillboardAtlasSize + ox + x] = c;
            }
    }
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
}

// Both trees share the atlas and the material and differ in size and outline. The asset refers to
// the material, which has to exist first.
BillboardAsset* MakeTree(const char* name, bool tall, Material& material)
{
    BillboardAsset* asset = static_cast<BillboardAsset*>(Object::Produce(CLASS_BillboardAsset, 0, kMemBaseObject, kCreateRegistered));
    asset->Reset();
    asset->SetName(name);
    Billboard& b = asset->GetDataForEditing();
    b.width = tall ? 0.45f : 0.55f;
    b.height = tall ? 0.8f : 0.5f;
    b.bottom = tall ? 0.0f : 0.05f;
    // One entry per atlas image, as x, y, width and height in fractions of the texture: 32 of 64
    // texels is 0.5. The rotated list needs the same number of entries.
    b.imageTexCoords = {Vector4f(0, 0, 0.5f, 0.5f), Vector4f(0.5f, 0, 0.5f, 0.5f), Vector4f(0, 0.5f, 0.5f, 0.5f),
                        Vector4f(0.5f, 0.5f, 0.5f, 0.5f)};
    b.rotated = {0, 0, 0, 0};
    if (tall)
    {
        // The plain outline: the whole image as two triangles.
        b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        b.indices = {0, 1, 2, 0, 2, 3};
    }
    else
    {
        // A five-sided outline that cuts off the two empty upper corners. The crown fits inside:
        // at height 0.8 the outline still reaches 8 texels from the middle, the crown less than 4.
        // The third triangle, 4-2-3, is the peak above 0.6.
        b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 0.6f), Vector2f(0.5f, 1), Vector2f(0, 0.6f)};
        b.indices = {0, 1, 2, 0, 2, 4, 4, 2, 3};
    }
    b.material = &material;
    return asset;
}

Object* s_BillboardAssets[kDemoBillboardAssetCount] = {};

Object** BillboardAssets()
{
    // The first slot stands for the whole set, which is filled in one go and emptied in one go.
    if (s_BillboardAssets[0] == nullptr)
    {
        // Written, never parsed here: the builder needs no graphics device.
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScriptDontDirty(kDemoBillboardShaderSource);
        // Set through the base class because the name would otherwise have to come from parsing
        // the source.
        shader->NamedObject::SetName(kDemoBillboardShaderName);
        s_BillboardAssets[kBillboardShader] = shader;
        Texture2D* atlas = MakeAtlas();
        s_BillboardAssets[kBillboardAtlas] = atlas;
        Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
        material->ResetWithShader(shader);
        material->SetName("DemoBillboardMaterial");
        material->GetSavedProperties().m_TexEnvs[Kromel::FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(atlas->GetInstanceID());
        material->GetSavedProperties().m_Floats[Kromel::FastPropertyName("_Cutoff")] = 0.5f;
        s_BillboardAssets[kBillboardMaterial] = material;
        s_BillboardAssets[kBillboardTallTree] = MakeTree("DemoTallTree", true, *material);
        s_BillboardAssets[kBillboardShortTree] = MakeTree("DemoShortTree", false, *material);
    }
    return s_BillboardAssets;
}
} // namespace

// Builds the whole set if need be. The material still belongs to this array, so the caller must
// not destroy it or use it after the release.
Material* GetDemoBillboardMaterial()
{
    return static_cast<Material*>(BillboardAssets()[kBillboardMaterial]);
}

void MapDemoBillboardAssets(SerializedFileWriter& writer)
{
    Object** assets = BillboardAssets();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    // The renderers hold their billboard by instance ID; this turns those IDs into places in the
    // shared assets file.
    for (int i = 0; i < kDemoBillboardAssetCount; ++i)
        writer.MapReference(assets[i]->GetInstanceID(), shared, kDemoBillboardFirstLocalID + i);
}

void AddDemoBillboardsToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // Twenty by ten close together on the ground at the lower left, the two
    // trees in a checkerboard, each turned by its own angle about y.
    Object** assets = BillboardAssets();
    for (int i = 0; i < kDemoBillboardCount; ++i)
    {
        const int row = i / kDemoBillboardColumns, column = i % kDemoBillboardColumns;
        Orvik::GameObject& go = CreateGameObject(kDemoBillboardObjectPrefix + std::to_string(i), "Transform", "BillboardRenderer", nullptr);
        Transform& t = go.GetTransform();
        t.SetLocalPosition(Vector3f(-3.7f + 0.14f * float(column), -3.9f, -0.5f + 0.25f * float(row)));
        // Since 37 and 360 share no factor, the angle repeats only after 360 trees. Tree 10 gets
        // 370 % 360 = 10 degrees.
        t.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(i * 37 % 360) * 3.14159265f / 180.0f));
        const float s = 0.8f + 0.1f * float(i % 5);
        // The height varies by row on top of the overall scale. With twenty columns, tree 45 is in
        // row 2, column 5: its scale is 0.8, its height 0.8 x 1.2 = 0.96.
        t.SetLocalScale(Vector3f(s, s * (1.0f + 0.1f * float(row % 3)), s));
        BillboardRenderer& renderer = *go.QueryComponent<BillboardRenderer>();
        renderer.SetBillboard(
            PPtr<BillboardAsset>(assets[(row + column) % 2 == 0 ? kBillboardTallTree : kBillboardShortTree]->GetInstanceID()));
        // Each tree takes three IDs in a row, so nextID ends 3 x kDemoBillboardCount further on.
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, t);
        writer.AddObject(nextID++, renderer);
        roots.push_back(&go);
    }
}

void AddDemoBillboardAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    // An object of another type is left alone, and then no asset is written either.
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    Object** assets = BillboardAssets();
    for (int i = 0; i < kDemoBillboardAssetCount; ++i)
    {
        writer.AddObject(kDemoBillboardFirstLocalID + i, *assets[i]);
        preload.m_Assets.push_back(PPtr<Object>(assets[i]->GetInstanceID()));
    }
}

void ReleaseDemoBillboardAssets()
{
    // The assets before their material, the material before its texture and shader.
    for (int i = kDemoBillboardAssetCount - 1; i >= 0; --i)
    {
        if (s_BillboardAssets[i] != nullptr)
            DestroySingleObject(s_BillboardAssets[i]);
        // Emptying the slots lets BillboardAssets build a fresh set, and makes a second release
        // harmless.
        s_BillboardAssets[i] = nullptr;
    }
}
