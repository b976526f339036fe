/*
 * Builds the demo's two adjoining terrains, the trees that stand on them and the scene that shows
 * them, and hands everything to a file writer under chosen local IDs. Heights come from one
 * formula, and the layer weights are then computed from those heights. The objects are kept in
 * three static lists that tie the steps together: the scene step fills them and maps references by
 * list position, the shared-assets step writes the two tree lists by the same positions, and the
 * release step destroys what they hold. So the scene has to be added first, the shared assets
 * next, and the release comes last.
 */
#include "Tools/DemoGame/DemoTerrain.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoBillboards.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/DemoGame/DemoTerrainDetails.h"
#include "Tools/DemoGame/DemoWind.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoTerrainDataName = "DemoTerrainData";
const char* const kDemoTerrainDataEastName = "DemoTerrainDataEast";
const char* const kDemoTreePrefabName = "Demo Tree";
const char* const kDemoLODTreePrefabName = "Demo LOD Tree";
const char* const kDemoTerrainCameraName = "Demo Terrain Camera";
const char* const kDemoTerrainWestName = "Demo Terrain West";
const char* const kDemoTerrainEastName = "Demo Terrain East";

namespace
{
constexpr float kPi = 3.14159265f;
// Besides the terrain's width, this is the period of the hills in DemoHeight, so a terrain shifted
// by exactly this much meets its neighbour without a step.
constexpr float kTerrainSide = 200.0f;
// Heights are stored as fractions of this. DemoHeight runs from about 6 to about 30, so the
// fractions stay between roughly 0.15 and 0.75; a formula going below 0 or above 40 would leave
// the 0 to 1 range.
constexpr float kTerrainHeight = 40.0f;
// 129 samples make 128 intervals of 200 / 128 = 1.5625 units, with a sample on both edges.
constexpr int kSamples = 129;
constexpr int kLayerSide = 64;

// The layer textures, the terrain data and the alphamaps, in the order they were made.
// ReleaseDemoTerrainAssets walks the list backwards, so what was made later goes first.
std::vector<Object*> s_Assets;
// The prefab's objects in their shared-assets order, made on first use.
std::vector<Object*> s_Prefab;
// The level-of-detail tree's objects in their shared-assets order (the wind
// asset is the wind's, written here too), made on first use.
std::vector<Object*> s_LODPrefab;
// These two are positions in s_LODPrefab and hold only as long as LODTreePrefab fills the list in
// its present order: five assets, the wind asset, then the root.
constexpr int kLODPrefabWindAsset = 5;
constexpr int kLODPrefabRoot = 6;

// World height at world (x, z) of the first terrain; the east one continues it.
float DemoHeight(float x, float z)
{
    // One full sine wave each way over the terrain's side, so the hills add between -12 and 12 and
    // are zero along the edges and the centre lines. At (50, 50) both sines are 1 and the height
    // is 18 + 12 = 30; at (150, 50) it is 18 - 12 = 6.
    const float hills = 12.0f * std::sin(2.0f * kPi * x / kTerrainSide) * std::sin(2.0f * kPi * z / kTerrainSide);
    // A trough along x, 8 deep at z = 100 and falling off with a width of 12 (144 is 12 squared).
    // On its centre line the hills are zero, so the floor lies at 18 - 8 = 10; by z = 50 it has
    // practically vanished.
    const float valley = 8.0f * std::exp(-(z - 100.0f) * (z - 100.0f) / 144.0f);
    return 18.0f + hills - valley;
}

// The texture is registered in s_Assets, which owns it from then on; the caller only borrows the
// pointer and must not destroy it.
Texture2D* MakeLayerTexture(const char* name, const ColorRGBA32& base)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->SetName(name);
    texture->InitTexture(kLayerSide, kLayerSide, kTexFormatRGBA32, Texture2D::kMipmapMask);
    std::vector<ColorRGBA32> pixels(kLayerSide * kLayerSide);
    for (int y = 0; y < kLayerSide; ++y)
        for (int x = 0; x < kLayerSide; ++x)
        {
            // A little grain so that the repeats show.
            const int grain = ((x * 7 + y * 13) % 9) * 3 - 12;
            // The grain runs from -12 to 12 in steps of 3, so the clamp has to come before the
            // narrowing: snow's blue of 250 plus 12 is 262, which would wrap to 6 as a byte
            // instead of stopping at 255.
            auto shade = [grain](uint8_t c) { return static_cast<uint8_t>(std::clamp(c + grain, 0, 255)); };
            pixels[y * kLayerSide + x] = ColorRGBA32(shade(base.r), shade(base.g), shade(base.b), 255);
        }
    texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    texture->Apply(true, false);
    s_Assets.push_back(texture);
    return texture;
}

// The tree: a trunk box and a crown box above it, one mesh.
const std::vector<Object*>& TreePrefab()
{
    // Later calls return the same objects, so the instance IDs mapped for the scene are those of
    // the objects written to the shared assets afterwards.
    if (!s_Prefab.empty())
        return s_Prefab;
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    AppendBox(positions, normals, indices, Vector3f(0.0f, 1.5f, 0.0f), 0.3f, Quaternionf::identity());
    AppendBox(positions, normals, indices, Vector3f(0.0f, 4.0f, 0.0f), 1.6f, Quaternionf::identity());
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->SetName("DemoTreeMesh");
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->ResetWithShader(GetDemoTreeShader());
    material->SetName("DemoTreeMaterial");
    material->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = ColorRGBAf(0.2f, 0.5f, 0.15f, 1.0f);

    Orvik::GameObject& prefab =
        CreateGameObjectWithHideFlags(kDemoTreePrefabName, false, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    prefab.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    Renderer& renderer = *static_cast<Renderer*>(prefab.QueryComponentImplementation(CLASS_Renderer));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(material), 0);
    // The position in this list is the offset from kDemoTerrainFirstLocalID, both where references
    // are mapped and where the objects are written. Other code also picks the mesh at 0, the
    // material at 1 and the game object at 2, so a reordering must be carried through to all of
    // them.
    s_Prefab = {mesh, material, &prefab, &prefab.GetTransform(), prefab.QueryComponent<MeshFilter>(), &renderer};
    return s_Prefab;
}

// Each pair is a box's centre and its size argument for AppendBox. All boxes share one vertex list
// with 16-bit indices, so a mesh can address at most 65536 vertices.
Mesh* MakeTreeMesh(const char* name, const std::vector<std::pair<Vector3f, float>>& boxes)
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    for (const auto& box : boxes)
        AppendBox(positions, normals, indices, box.first, box.second, Quaternionf::identity());
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->SetName(name);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

Material* MakeWindTreeMaterial(const char* name, const ColorRGBAf& colour)
{
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->ResetWithShader(GetDemoWindTreeShader());
    material->SetName(name);
    material->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = colour;
    material->GetSavedProperties().m_Floats[Kromel::FastPropertyName("_WindQuality")] = 1.0f;
    return material;
}

// A child of the level-of-detail tree's root, with a tree of the demo's wind.
Orvik::GameObject& MakeLODChild(const char* name, Orvik::GameObject& root, const char* rendererClass, std::vector<Object*>& objects)
{
    // The first letter of the class name decides: "MeshRenderer" gets a MeshFilter beside it,
    // "BillboardRenderer" does not. Another renderer class beginning with M would also be given a
    // filter. The closing nullptr ends the variable list of component names.
    Orvik::GameObject& go = rendererClass[0] == 'M'
                                ? CreateGameObjectWithHideFlags(name, false, 0, "Transform", "MeshFilter", rendererClass, "Tree", nullptr)
                                : CreateGameObjectWithHideFlags(name, false, 0, "Transform", rendererClass, "Tree", nullptr);
    go.GetTransform().SetParent(&root.GetTransform(), kKeepLocalValues);
    go.QueryComponent<Tree>()->SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(GetDemoTreeWind()));
    // The order of these additions fixes the local IDs in the shared assets. A mesh level adds
    // five objects and the card four, as it has no filter, so the children take positions 9 to 13,
    // 14 to 18 and 19 to 22 of the list.
    objects.push_back(&go);
    objects.push_back(&go.GetTransform());
    if (MeshFilter* filter = go.QueryComponent<MeshFilter>())
        objects.push_back(filter);
    // Looked up by the base class, so the same line finds a mesh renderer or a billboard renderer.
    objects.push_back(go.QueryComponentImplementation(CLASS_Renderer));
    objects.push_back(go.QueryComponent<Tree>());
    return go;
}

// The level-of-detail tree: a root with the group over a tiered mesh (level
// 0), a plainer mesh (level 1) and a billboard over the demo's billboard
// atlas (level 2), each level's object carrying a tree of "DemoTreeWind".
const std::vector<Object*>& LODTreePrefab()
{
    if (!s_LODPrefab.empty())
        return s_LODPrefab;
    Mesh* detailed = MakeTreeMesh("DemoLODTreeMeshA", {{Vector3f(0.0f, 1.5f, 0.0f), 0.3f},
                                                       {Vector3f(0.0f, 3.6f, 0.0f), 1.8f},
                                                       {Vector3f(0.0f, 5.8f, 0.0f), 1.2f},
                                                       {Vector3f(0.0f, 7.4f, 0.0f), 0.6f}});
    Mesh* plain = MakeTreeMesh("DemoLODTreeMeshB", {{Vector3f(0.0f, 1.5f, 0.0f), 0.3f}, {Vector3f(0.0f, 4.8f, 0.0f), 2.0f}});
    Material* near = MakeWindTreeMaterial("DemoLODTreeMaterialA", ColorRGBAf(0.15f, 0.4f, 0.25f, 1.0f));
    Material* far = MakeWindTreeMaterial("DemoLODTreeMaterialB", ColorRGBAf(0.45f, 0.5f, 0.15f, 1.0f));
    BillboardAsset* card = static_cast<BillboardAsset*>(Object::Produce(CLASS_BillboardAsset, 0, kMemBaseObject, kCreateRegistered));
    card->Reset();
    card->SetName("DemoLODTreeBillboard");
    Billboard& b = card->GetDataForEditing();
    b.width = 4.0f;
    b.height = 8.0f;
    b.bottom = 0.0f;
    // Four images, each a quarter of the atlas, given as an offset followed by a size of 0.5 by
    // 0.5. The rotated list below needs one entry for each image.
    b.imageTexCoords = {Vector4f(0, 0, 0.5f, 0.5f), Vector4f(0.5f, 0, 0.5f, 0.5f), Vector4f(0, 0.5f, 0.5f, 0.5f),
                        Vector4f(0.5f, 0.5f, 0.5f, 0.5f)};
    b.rotated = {0, 0, 0, 0};
    // The card's outline is the unit square, cut along its diagonal into the two triangles 0-1-2
    // and 0-2-3.
    b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    b.indices = {0, 1, 2, 0, 2, 3};
    b.material = GetDemoBillboardMaterial();
    // Positions 0 to 5, with the wind asset at kLODPrefabWindAsset. This assignment replaces the
    // whole list, so it has to come before the root and the children are appended.
    s_LODPrefab = {detailed, plain, near, far, card, GetDemoTreeWind()};

    Orvik::GameObject& root = CreateGameObjectWithHideFlags(kDemoLODTreePrefabName, false, 0, "Transform", "LODGroup", nullptr);
    LODGroup& group = *root.QueryComponent<LODGroup>();
    s_LODPrefab.insert(s_LODPrefab.end(), {&root, &root.GetTransform(), &group});
    Orvik::GameObject& a = MakeLODChild("Demo LOD Tree A", root, "MeshRenderer", s_LODPrefab);
    Orvik::GameObject& bLevel = MakeLODChild("Demo LOD Tree B", root, "MeshRenderer", s_LODPrefab);
    Orvik::GameObject& c = MakeLODChild("Demo LOD Tree Card", root, "BillboardRenderer", s_LODPrefab);
    const std::pair<Orvik::GameObject*, Mesh*> meshes[2] = {{&a, detailed}, {&bLevel, plain}};
    for (int i = 0; i < 2; ++i)
    {
        meshes[i].first->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(meshes[i].second));
        Renderer& renderer = *static_cast<Renderer*>(meshes[i].first->QueryComponentImplementation(CLASS_Renderer));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(i == 0 ? near : far), 0);
    }
    c.QueryComponent<BillboardRenderer>()->SetBillboard(PPtr<BillboardAsset>(card));

    // Screen heights for the terrain scene's screenshot: the nearest trees in
    // their tiered mesh, the middle ones plain, the farthest as cards.
    const float heights[3] = {0.12f, 0.095f, 0.003f};
    Orvik::GameObject* const levels[3] = {&a, &bLevel, &c};
    LODGroup::LODArray lods(kMemTempAlloc);
    for (int i = 0; i < 3; ++i)
    {
        LODGroup::LOD lod;
        lod.screenRelativeHeight = heights[i];
        LODGroup::LODRenderer entry;
        entry.renderer = PPtr<Renderer>(static_cast<Renderer*>(levels[i]->QueryComponentImplementation(CLASS_Renderer)));
        lod.renderers.push_back(entry);
        lods.push_back(lod);
    }
    // Half the size of 8 set next, so the group is measured around the middle of a tree standing
    // on the ground, in line with the card's height of 8 from a bottom of 0.
    group.SetLocalReferencePoint(Vector3f(0.0f, 4.0f, 0.0f));
    group.SetSize(8.0f);
    group.SetLODArray(lods);
    return s_LODPrefab;
}

// Weights by height and slope: sand low, snow high, rock on steep ground,
// grass elsewhere; each texel's weights total 1.
void PaintAlphamap(SplatDatabase& splats, const Heightmap& heightmap)
{
    // Needs the heights, the alphamap resolution and the four layer prototypes to be in place
    // already, as MakeTerrainData arranges. The resolution must be at least 2, since the texel
    // coordinates divide by side - 1.
    const int side = splats.GetAlphamapResolution();
    std::vector<float> weights(static_cast<size_t>(side) * side * 4);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
        {
            // Dividing by side - 1 puts the first texel on one edge of the terrain (0) and the
            // last on the other (1). Columns run along x and rows along z, as in the height
            // samples.
            const float u = static_cast<float>(c) / static_cast<float>(side - 1);
            const float v = static_cast<float>(r) / static_cast<float>(side - 1);
            const float height = heightmap.GetInterpolatedHeight(u, v);
            const float steepness = heightmap.GetSteepness(u, v);
            // Rock takes its share first, from none at a steepness of 18 to all at 30, and sand
            // and snow divide only what it leaves. At height 12 and steepness 21, rock is 0.25,
            // sand 0.75 * 0.5 = 0.375, snow 0 and grass the remaining 0.375.
            const float rock = std::clamp((steepness - 18.0f) / 12.0f, 0.0f, 1.0f);
            const float sand = (1.0f - rock) * std::clamp((14.0f - height) / 4.0f, 0.0f, 1.0f);
            const float snow = (1.0f - rock) * std::clamp((height - 25.0f) / 4.0f, 0.0f, 1.0f);
            // Sand ends at height 14 and snow begins at 25, so the two do not overlap and the rest
            // is not negative except by rounding, which the max removes.
            const float grass = std::max(0.0f, 1.0f - rock - sand - snow);
            float* w = &weights[(static_cast<size_t>(r) * side + c) * 4];
            // The order of the weights must match the order of the layers in
            // AddDemoTerrainToScene: grass, rock, sand, snow.
            w[0] = grass;
            w[1] = rock;
            w[2] = sand;
            w[3] = snow;
        }
    splats.SetAlphamaps(0, 0, side, side, weights.data());
    splats.RecalculateBasemapIfDirty();
}

// The order inside matters: the heights are filled before the painting that samples them, and the
// splat database is initialised and given its prototypes before weights are set for them. The
// result belongs to s_Assets.
TerrainData& MakeTerrainData(const char* name, bool east, const std::vector<Texture2D*>& layers)
{
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    data->SetName(name);
    FillDemoTerrainHeights(*data, east);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.Init(128, 256);
    dynamic_array<SplatPrototype> prototypes(kMemTempAlloc);
    // One tile size for each layer, indexed by the layer's position, so at most four layers may be
    // passed in.
    const float tiles[4] = {12.0f, 20.0f, 16.0f, 25.0f};
    for (size_t i = 0; i < layers.size(); ++i)
    {
        SplatPrototype layer;
        layer.texture = PPtr<Texture2D>(layers[i]);
        layer.tileSize = Vector2f(tiles[i], tiles[i]);
        layer.specularMetallic = Vector4f(0.1f * i, 0.1f * i, 0.1f * i, i == 1 ? 0.3f : 0.0f);
        prototypes.push_back(layer);
    }
    splats.SetSplatPrototypes(prototypes);
    PaintAlphamap(splats, data->GetHeightmap());
    s_Assets.push_back(data);
    return *data;
}
} // namespace

// Overwrites the whole heightmap, including its resolution and size. The eastern terrain samples
// the same formula 200 units further along x, so its first column falls on the same world
// positions as the western terrain's last and the edges agree.
void FillDemoTerrainHeights(TerrainData& data, bool east)
{
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(kSamples);
    heightmap.SetSize(Vector3f(kTerrainSide, kTerrainHeight, kTerrainSide));
    const float step = kTerrainSide / static_cast<float>(kSamples - 1);
    const float offset = east ? kTerrainSide : 0.0f;
    // Rows of x for each z.
    std::vector<float> values(static_cast<size_t>(kSamples) * kSamples);
    for (int y = 0; y < kSamples; ++y)
        for (int x = 0; x < kSamples; ++x)
            values[static_cast<size_t>(y) * kSamples + x] = DemoHeight(offset + x * step, y * step) / kTerrainHeight;
    // The values are fractions of the terrain's height, so a world height of 18 is stored as 18 /
    // 40 = 0.45.
    heightmap.SetHeights(0, 0, kSamples, kSamples, values.data(), false);
}

// Each object added takes the ID in nextID and moves it on, so the caller's counter stays valid
// for whatever is added next. The terrain data handed out remains owned by s_Assets and lives
// until ReleaseDemoTerrainAssets.
void AddDemoTerrainToScene(SerializedFileWriter& writer, SInt64& nextID, TerrainData** westOut, TerrainData** eastOut)
{
    const std::vector<Object*>& prefabObjects = TreePrefab();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    // The prefab is not written into the scene; its objects are only mapped to the IDs that
    // AddDemoTerrainAssetsToSharedAssets gives them. Both loops must use the same first ID, count
    // and order, or the scene's references would land on the wrong objects.
    for (int i = 0; i < kDemoTerrainSharedAssetCount; ++i)
        writer.MapReference(prefabObjects[i]->GetInstanceID(), shared, kDemoTerrainFirstLocalID + i);
    Orvik::GameObject& prefab = *static_cast<Orvik::GameObject*>(prefabObjects[2]);
    // The wind asset is the scene's own where the scene has the wind.
    const std::vector<Object*>& lodObjects = LODTreePrefab();
    for (int i = 0; i < kDemoLODTreeSharedAssetCount; ++i)
        if (i != kLODPrefabWindAsset)
            writer.MapReference(lodObjects[i]->GetInstanceID(), shared, kDemoLODTreeFirstLocalID + i);
    const std::vector<Texture2D*> layers = {
        MakeLayerTexture("DemoGrass", ColorRGBA32(70, 130, 50, 255)), MakeLayerTexture("DemoRock", ColorRGBA32(120, 115, 110, 255)),
        MakeLayerTexture("DemoSand", ColorRGBA32(200, 180, 130, 255)), MakeLayerTexture("DemoSnow", ColorRGBA32(240, 240, 250, 255))};
    for (Texture2D* layer : layers)
        writer.AddObject(nextID++, *layer);

    TerrainData& west = MakeTerrainData(kDemoTerrainDataName, false, layers);
    TerrainData& east = MakeTerrainData(kDemoTerrainDataEastName, true, layers);
    // The tree prototype and its instances, scattered by a fixed sequence.
    TreeDatabase& trees = west.GetTreeDatabase();
    TreePrototype prototype;
    prototype.prefab = PPtr<Orvik::GameObject>(&prefab);
    prototype.bendFactor = 0.6f;
    trees.GetTreePrototypes().push_back(prototype);
    // A fixed seed makes every build scatter the trees alike. The generator relies on unsigned
    // wrap-around, and its upper 24 bits fit a float exactly, so a draw is at least 0 and below 1.
    // The first is 342300 / 16777216, about 0.0204, which gives the first tree an x of 0.05 + 0.9
    // * 0.0204 = 0.068.
    UInt32 seed = 12345u;
    auto next = [&seed]()
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < kDemoTerrainTreeCount; ++i)
    {
        TreeInstance tree;
        // One draw a statement: the order of a call's arguments is the
        // compiler's choice, and the data must not depend on it.
        const float x = 0.05f + 0.9f * next();
        const float z = 0.05f + 0.9f * next();
        // Positions are fractions of the terrain's side: 0.05 to 0.95 keeps the trees at least 10
        // units from the edges.
        tree.position = Vector3f(x, 0.0f, z);
        tree.widthScale = 0.8f + 0.4f * next();
        tree.heightScale = 0.8f + 0.6f * next();
        tree.rotation = 2.0f * kPi * next();
        tree.color = ColorRGBA32(230, 240, 220, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        // The index is the prototype's position in the database, 0 for the box tree added first
        // and 1 for the level-of-detail tree, so the order of the two additions matters.
        tree.index = 0;
        trees.AddTree(tree);
    }
    // The level-of-detail trees: a second prototype, a band of trees across
    // the terrain scene's view.
    TreePrototype lodPrototype;
    lodPrototype.prefab = PPtr<Orvik::GameObject>(static_cast<Orvik::GameObject*>(lodObjects[kLODPrefabRoot]));
    lodPrototype.bendFactor = 0.0f;
    trees.GetTreePrototypes().push_back(lodPrototype);
    // These trees go on drawing from the same sequence, so a change to kDemoTerrainTreeCount, or
    // to the number of draws per tree above, moves them too.
    for (int i = 0; i < kDemoTerrainLODTreeCount; ++i)
    {
        TreeInstance tree;
        // Runs from 0 at the first tree to 1 at the last and needs a count of at least 2. Halfway
        // along, with no sideways shift, a tree stands at (0.6, 0.35), which is (120, 70) in the
        // world; the shift moves z by up to 0.06 either way.
        const float t = static_cast<float>(i) / static_cast<float>(kDemoTerrainLODTreeCount - 1);
        const float side = next() - 0.5f;
        tree.position = Vector3f(0.25f + 0.7f * t, 0.0f, 0.2f + 0.3f * t + 0.12f * side);
        tree.widthScale = 0.9f + 0.2f * next();
        tree.heightScale = 0.9f + 0.3f * next();
        tree.rotation = 2.0f * kPi * next();
        tree.color = ColorRGBA32(255, 255, 255, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = 1;
        trees.AddTree(tree);
    }
    AddDemoTerrainDetails(writer, nextID, west);
    for (TerrainData* data : {&west, &east})
    {
        SplatDatabase& splats = data->GetSplatDatabase();
        // The alphamaps are objects of their own that the terrain data refers to, so each one
        // needs an ID in the file. An empty slot is passed over and uses up none.
        for (int i = 0; i < splats.GetAlphaTextureCount(); ++i)
            if (Texture2D* alphamap = splats.GetAlphaTexture(i))
            {
                writer.AddObject(nextID++, *alphamap);
                s_Assets.push_back(alphamap);
            }
        writer.AddObject(nextID++, *data);
    }
    if (westOut != nullptr)
        *westOut = &west;
    if (eastOut != nullptr)
        *eastOut = &east;
}

// The game objects made here are appended to roots for the caller, and no list in this code keeps
// or destroys them; only the assets behind the terrains are tracked for release.
void AddDemoTerrainSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    Orvik::GameObject& cameraObject = CreateGameObject(kDemoTerrainCameraName, "Transform", "Camera", nullptr);
    Camera* camera = cameraObject.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.45f, 0.6f, 0.85f, 1.0f));
    camera->SetFar(1000.0f);
    // Above the highest ground, which reaches about 30, and near the western terrain's corner at
    // the origin.
    cameraObject.GetTransform().SetPosition(Vector3f(10.0f, 35.0f, 20.0f));
    roots.push_back(&cameraObject);
    writer.AddObject(nextID++, cameraObject);
    writer.AddObject(nextID++, cameraObject.GetTransform());
    writer.AddObject(nextID++, *camera);

    Orvik::GameObject& sunObject = CreateGameObject("Demo Terrain Sun", "Transform", "Light", nullptr);
    // The angles are written in degrees and converted to radians, so the 50 becomes about 0.873.
    sunObject.GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(50.0f, -30.0f, 0.0f) * (kPi / 180.0f)));
    Light* sun = sunObject.QueryComponent<Light>();
    sun->SetType(kLightDirectional);
    sun->SetColor(ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f));
    sun->SetIntensity(1.0f);
    roots.push_back(&sunObject);
    writer.AddObject(nextID++, sunObject);
    writer.AddObject(nextID++, sunObject.GetTransform());
    writer.AddObject(nextID++, *sun);

    // The demo's wind zones and tree wind, so that the trees sway.
    AddDemoWindToScene(writer, nextID, roots);
    TerrainData* data[2] = {nullptr, nullptr};
    AddDemoTerrainToScene(writer, nextID, &data[0], &data[1]);
    const char* const names[2] = {kDemoTerrainWestName, kDemoTerrainEastName};
    for (int i = 0; i < 2; ++i)
    {
        // Made inactive and only marked active for the file: an awake terrain
        // would look for its shaders, which the builder has not loaded.
        Orvik::GameObject& go = CreateGameObjectWithHideFlags(names[i], false, 0, "Transform", "Terrain", nullptr);
        // The eastern terrain starts exactly one side further along x, matching the offset used
        // when its heights were sampled.
        go.GetTransform().SetPosition(Vector3f(i == 0 ? 0.0f : kTerrainSide, 0.0f, 0.0f));
        Terrain& terrain = *go.QueryComponent<Terrain>();
        terrain.SetTerrainData(PPtr<TerrainData>(data[i]));
        terrain.m_SplatMapDistance = kDemoTerrainBasemapDistance;
        terrain.m_TreeBillboardDistance = 120.0f;
        terrain.m_DetailObjectDistance = 250.0f;
        go.MarkActiveRecursively(true);
        roots.push_back(&go);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        writer.AddObject(nextID++, terrain);
    }
}

void AddDemoTerrainAssetsToSharedAssets(SerializedFileWriter& writer)
{
    // Only a scene with the terrain refers to them.
    if (s_Prefab.empty())
        return;
    // Reads the lists directly instead of calling TreePrefab and LODTreePrefab, which would make
    // the trees for a build that has none. AddDemoTerrainToScene fills both lists, so a filled
    // first list means the second can be indexed as well.
    const std::vector<Object*>& prefabObjects = s_Prefab;
    for (int i = 0; i < kDemoTerrainSharedAssetCount; ++i)
        writer.AddObject(kDemoTerrainFirstLocalID + i, *prefabObjects[i]);
    // Unlike the mapping for the scene, this loop does not skip the wind asset, so the trees
    // written here find it in their own file.
    for (int i = 0; i < kDemoLODTreeSharedAssetCount; ++i)
        writer.AddObject(kDemoLODTreeFirstLocalID + i, *s_LODPrefab[i]);
    AddDemoTerrainDetailAssetsToSharedAssets(writer);
}

void ReleaseDemoTerrainAssets()
{
    // The game object takes its components with it.
    if (!s_Prefab.empty())
    {
        // Positions 3 to 5 are this object's components and must not be destroyed again on their
        // own. The material and the mesh are separate assets and follow once nothing in the prefab
        // uses them.
        DestroyObjectHighLevel(s_Prefab[2], true);
        DestroySingleObject(s_Prefab[1]);
        DestroySingleObject(s_Prefab[0]);
    }
    s_Prefab.clear();
    // The wind asset is the wind's to destroy.
    if (!s_LODPrefab.empty())
    {
        // Destroying the root takes the three child levels with it, so only the assets at
        // positions 4 down to 0 remain to be destroyed one by one.
        DestroyObjectHighLevel(s_LODPrefab[kLODPrefabRoot], true);
        for (int i = kLODPrefabWindAsset - 1; i >= 0; --i)
            DestroySingleObject(s_LODPrefab[i]);
    }
    s_LODPrefab.clear();
    ReleaseDemoTerrainDetailAssets();
    // Backwards, the alphamaps go first, then the terrain data, and last the layer textures that
    // the terrain data refers to.
    for (auto it = s_Assets.rbegin(); it != s_Assets.rend(); ++it)
        DestroySingleObject(*it);
    // With the lists empty, a second call finds nothing of theirs to destroy, and a later scene
    // makes its objects afresh instead of picking up dangling pointers.
    s_Assets.clear();
}
