/*
 * Makes the grass and reed textures and the rock prefab, and fills a terrain's detail database
 * with three prototypes and a painted density layer for each. The scene step comes first: it
 * writes the two blade textures into the scene but only maps the rock's objects to IDs in the
 * shared assets. The shared-assets step then writes those same rock objects under the same IDs, or
 * nothing if no scene step made them. Both steps share the rock list, whose order fixes the IDs,
 * so the release step has to come after both.
 */
#include "Tools/DemoGame/DemoTerrainDetails.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// "Hidden/TerrainEngine/Details/Vertexlit" in the shared assets.
constexpr long long kDetailVertexLitShaderLocalID = 28;
constexpr int kBladeSide = 32;

// The blade textures of each scene step, kept so that the release step can destroy them.
std::vector<Object*> s_DetailAssets;
// The rock's objects in their shared-assets order, made on first use.
std::vector<Object*> s_Rock;

Texture2D* MakeTexture(const char* name, int side)
{
    // The texels are left for the caller to fill; mip levels are allocated here as the details are
    // seen from afar.
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->SetName(name);
    texture->InitTexture(side, side, kTexFormatRGBA32, Texture2D::kMipmapMask);
    return texture;
}

// Blades: tapering opaque stripes of the colour over clear texels, lighter
// at the tips.
Texture2D* MakeBladeTexture(const char* name, const ColorRGBA32& base, int stripe)
{
    Texture2D* texture = MakeTexture(name, kBladeSide);
    // Clear texels carry the blade's own colour with zero alpha, so that filtering at a blade's
    // edge blends towards the same colour and leaves no dark fringe.
    std::vector<ColorRGBA32> pixels(kBladeSide * kBladeSide, ColorRGBA32(base.r, base.g, base.b, 0));
    for (int x = 0; x < kBladeSide; ++x)
    {
        // Each stripe is one blade, its last column left clear as the gap, so a stripe must be at
        // least 2 wide to show anything. With a stripe of 3, columns 0 and 1 are blade 0 (32
        // texels high), 3 and 4 blade 1 (32 - 7 = 25), 6 and 7 blade 2 (32 - 14 % 11 = 29).
        const int blade = x / stripe;
        const int height = kBladeSide - (blade * 7) % 11;
        if (x % stripe == stripe - 1)
            continue;
        for (int y = 0; y < height; ++y)
        {
            // Rises from 0 in the bottom row to 31 * 40 / 32 = 38 in the top one. The clamp keeps
            // a bright base colour from wrapping round in eight bits.
            const int lift = y * 40 / kBladeSide;
            pixels[y * kBladeSide + x] = ColorRGBA32(static_cast<UInt8>(std::min(255, base.r + lift)),
                                                     static_cast<UInt8>(std::min(255, base.g + lift)), base.b, 255);
        }
    }
    texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    texture->Apply(true, false);
    return texture;
}

// A flattened box, its faces taking the whole stone texture.
const std::vector<Object*>& RockPrefab()
{
    // Made once and shared: the instance IDs mapped for the scene must belong to the very objects
    // written to the shared assets later.
    if (!s_Rock.empty())
        return s_Rock;
    Texture2D* stone = MakeTexture("DemoDetailStone", 8);
    std::vector<ColorRGBA32> pixels(64);
    for (int i = 0; i < 64; ++i)
    {
        // Five greys from 130 to 162 in a fixed pattern: texels 0, 1 and 2 get 130, 146 and 162.
        // Blue is 10 lower for a warmer stone.
        const UInt8 grey = static_cast<UInt8>(130 + ((i * 37) % 5) * 8);
        pixels[i] = ColorRGBA32(grey, grey, static_cast<UInt8>(grey - 10), 255);
    }
    stone->SetPixels32(0, pixels.data(), 64);
    stone->Apply(true, false);
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->ResetWithShader(GetDemoShader(kDetailVertexLitShaderLocalID));
    material->SetName("DemoDetailRock");
    material->SetTexture(Kromel::FastPropertyName("_MainTex"), stone);

    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    std::vector<Vector2f> uvs;
    AppendBox(positions, normals, indices, Vector3f(0.0f, 0.5f, 0.0f), 0.5f, Quaternionf::identity(), &uvs);
    // Squashes towards y = 0, so a vertex at height 0 stays on the ground. The box isn't rotated,
    // so its normals lie along the axes and remain right without being recomputed.
    for (Vector3f& p : positions)
        p.y *= 0.55f;
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->SetName("DemoDetailRock");
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetUv(0, uvs.data(), uvs.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();

    Orvik::GameObject& prefab =
        CreateGameObjectWithHideFlags("Demo Detail Rock", false, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    prefab.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    // Looked up by the base class, which finds the mesh renderer.
    Renderer& renderer = *static_cast<Renderer*>(prefab.QueryComponentImplementation(CLASS_Renderer));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(material), 0);
    // The place in this list is the offset from kDemoDetailRockFirstLocalID: texture 2790,
    // material 2791, mesh 2792, game object 2793, then its components. Other code here indexes the
    // list by number (0 the texture, 3 the game object), so a change of order must be carried
    // through to all of them.
    s_Rock = {stone, material, mesh, &prefab, &prefab.GetTransform(), prefab.QueryComponent<MeshFilter>(), &renderer};
    return s_Rock;
}
} // namespace

void AddDemoTerrainDetails(SerializedFileWriter& writer, SInt64& nextID, TerrainData& data)
{
    const std::vector<Object*>& rock = RockPrefab();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    for (int i = 0; i < kDemoDetailRockSharedAssetCount; ++i)
        writer.MapReference(rock[i]->GetInstanceID(), shared, kDemoDetailRockFirstLocalID + i);
    Texture2D* grass = MakeBladeTexture("DemoDetailGrass", ColorRGBA32(80, 150, 50, 255), 3);
    Texture2D* reeds = MakeBladeTexture("DemoDetailReeds", ColorRGBA32(170, 160, 80, 255), 4);
    for (Texture2D* texture : {grass, reeds})
    {
        writer.AddObject(nextID++, *texture);
        s_DetailAssets.push_back(texture);
    }

    DetailDatabase& details = data.GetDetailDatabase();
    // The layers below are painted on this grid: 128 cells in patches of 16 make 8 x 8 patches.
    details.SetDetailResolution(kDemoDetailResolution, kDemoDetailResolutionPerPatch);
    details.SetWavingGrassStrength(0.8f);
    details.SetWavingGrassAmount(0.6f);
    details.SetWavingGrassSpeed(0.6f);
    details.SetWavingGrassTint(ColorRGBAf(0.75f, 0.7f, 0.45f, 0.0f));
    DetailPrototype billboard;
    billboard.prototypeTexture = PPtr<Texture2D>(grass);
    billboard.renderMode = kDetailBillboardGrass;
    billboard.minWidth = 1.5f, billboard.maxWidth = 2.5f, billboard.minHeight = 1.2f, billboard.maxHeight = 2.2f;
    billboard.noiseSpread = 0.1f;
    DetailPrototype mesh;
    mesh.prototypeTexture = PPtr<Texture2D>(reeds);
    mesh.renderMode = kDetailGrassMesh;
    mesh.minWidth = 1.5f, mesh.maxWidth = 2.0f, mesh.minHeight = 2.0f, mesh.maxHeight = 3.0f;
    // Takes its shape from the prefab, where the two prototypes above take a texture.
    DetailPrototype rocks;
    rocks.prototype = PPtr<Orvik::GameObject>(static_cast<Orvik::GameObject*>(rock[3]));
    rocks.usePrototypeMesh = 1;
    rocks.renderMode = kDetailVertexLit;
    rocks.minWidth = 1.0f, rocks.maxWidth = 2.0f, rocks.minHeight = 0.8f, rocks.maxHeight = 1.4f;
    // Both ends of the tint range are white, so the stone keeps its own colour.
    rocks.healthyColor = rocks.dryColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The order gives the layer numbers painted below: 0 grass, 1 reeds, 2 rocks.
    dynamic_array<DetailPrototype> prototypes(kMemTempAlloc);
    prototypes.push_back(billboard);
    prototypes.push_back(mesh);
    prototypes.push_back(rocks);
    // Set without refreshing: the builder has no device to pack the atlas on;
    // the player builds it when the data wakes (the loading thread from the
    // preloaded list).
    details.m_DetailPrototypes = prototypes;
    // Lists the texture of every prototype, the rock's stone included, in prototype order.
    details.m_PreloadTextureAtlasData.clear();
    details.m_PreloadTextureAtlasData.push_back(PPtr<Texture2D>(grass));
    details.m_PreloadTextureAtlasData.push_back(PPtr<Texture2D>(reeds));
    details.m_PreloadTextureAtlasData.push_back(PPtr<Texture2D>(static_cast<Texture2D*>(rock[0])));

    // The valley runs along z = 100 of the 200 wide terrain: grass on its
    // floor, reeds in two bands beside it, rocks scattered between.
    const int n = kDemoDetailResolution;
    std::vector<int> counts(static_cast<size_t>(n) * n);
    // Fills the whole grid row by row from count(x, y), the number of instances in a cell, and
    // hands it over as one layer. The buffer is reused, which works because each call overwrites
    // every cell.
    auto paint = [&](int layer, auto count)
    {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                counts[static_cast<size_t>(y) * n + x] = count(x, y);
        details.SetLayer(0, 0, n, n, layer, counts.data());
    };
    // A cell is 200 / 128 = 1.5625 units, so row 64 lies at z = 100. Rows 58 to 70 get three a
    // cell, the three rows on either side one.
    paint(0, [](int, int y) { return std::abs(y - 64) < 7 ? 3 : (std::abs(y - 64) < 10 ? 1 : 0); });
    // Rows 53 to 57 and 71 to 75, with one cell in four left out: in row 71, x = 0 gives 213 % 4 =
    // 1 and is planted, x = 3 gives 228 % 4 = 0 and stays bare.
    paint(1, [](int x, int y) { return std::abs(y - 64) >= 7 && std::abs(y - 64) < 12 && (x * 5 + y * 3) % 4 != 0 ? 2 : 0; });
    // One cell in 37 along each row from 53 to 75: in row 74, 74 * 11 is a multiple of 37, so
    // rocks stand at x = 0, 37, 74 and 111.
    paint(2, [](int x, int y) { return std::abs(y - 64) < 12 && (x * 7 + y * 11) % 37 == 0 ? 1 : 0; });
}

void AddDemoTerrainDetailAssetsToSharedAssets(SerializedFileWriter& writer)
{
    // The rock is made only by the scene step, so an empty list means that no scene refers to it.
    if (s_Rock.empty())
        return;
    for (int i = 0; i < kDemoDetailRockSharedAssetCount; ++i)
        writer.AddObject(kDemoDetailRockFirstLocalID + i, *s_Rock[i]);
}

void ReleaseDemoTerrainDetailAssets()
{
    if (!s_Rock.empty())
    {
        // The game object takes its components with it.
        DestroyObjectHighLevel(s_Rock[3], true);
        // The mesh, then the material, then the texture it uses: users go before what they use.
        // Entries 4 to 6 are the components, already gone with the game object, and must not be
        // destroyed again.
        for (int i = 2; i >= 0; --i)
            DestroySingleObject(s_Rock[i]);
    }
    // Without this the next RockPrefab call would hand out destroyed objects.
    s_Rock.clear();
    for (auto it = s_DetailAssets.rbegin(); it != s_DetailAssets.rend(); ++it)
        DestroySingleObject(*it);
    s_DetailAssets.clear();
}
