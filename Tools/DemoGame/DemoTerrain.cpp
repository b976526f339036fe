#include "Tools/DemoGame/DemoTerrain.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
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
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoTerrainDataName = "DemoTerrainData";
const char* const kDemoTerrainDataEastName = "DemoTerrainDataEast";
const char* const kDemoTreePrefabName = "Demo Tree";
const char* const kDemoTerrainCameraName = "Demo Terrain Camera";
const char* const kDemoTerrainWestName = "Demo Terrain West";
const char* const kDemoTerrainEastName = "Demo Terrain East";

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kTerrainSide = 200.0f;
constexpr float kTerrainHeight = 40.0f;
constexpr int kSamples = 129;
constexpr int kLayerSide = 64;

std::vector<Object*> s_Assets;
// The prefab's objects in their shared-assets order, made on first use.
std::vector<Object*> s_Prefab;

// World height at world (x, z) of the first terrain; the east one continues it.
float DemoHeight(float x, float z)
{
    const float hills = 12.0f * std::sin(2.0f * kPi * x / kTerrainSide) * std::sin(2.0f * kPi * z / kTerrainSide);
    const float valley = 8.0f * std::exp(-(z - 100.0f) * (z - 100.0f) / 144.0f);
    return 18.0f + hills - valley;
}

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
    s_Prefab = {mesh, material, &prefab, &prefab.GetTransform(), prefab.QueryComponent<MeshFilter>(), &renderer};
    return s_Prefab;
}

// Weights by height and slope: sand low, snow high, rock on steep ground,
// grass elsewhere; each texel's weights total 1.
void PaintAlphamap(SplatDatabase& splats, const Heightmap& heightmap)
{
    const int side = splats.GetAlphamapResolution();
    std::vector<float> weights(static_cast<size_t>(side) * side * 4);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
        {
            const float u = static_cast<float>(c) / static_cast<float>(side - 1);
            const float v = static_cast<float>(r) / static_cast<float>(side - 1);
            const float height = heightmap.GetInterpolatedHeight(u, v);
            const float steepness = heightmap.GetSteepness(u, v);
            const float rock = std::clamp((steepness - 18.0f) / 12.0f, 0.0f, 1.0f);
            const float sand = (1.0f - rock) * std::clamp((14.0f - height) / 4.0f, 0.0f, 1.0f);
            const float snow = (1.0f - rock) * std::clamp((height - 25.0f) / 4.0f, 0.0f, 1.0f);
            const float grass = std::max(0.0f, 1.0f - rock - sand - snow);
            float* w = &weights[(static_cast<size_t>(r) * side + c) * 4];
            w[0] = grass;
            w[1] = rock;
            w[2] = sand;
            w[3] = snow;
        }
    splats.SetAlphamaps(0, 0, side, side, weights.data());
    splats.RecalculateBasemapIfDirty();
}

TerrainData& MakeTerrainData(const char* name, bool east, const std::vector<Texture2D*>& layers)
{
    TerrainData* data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    data->SetName(name);
    FillDemoTerrainHeights(*data, east);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.Init(128, 256);
    dynamic_array<SplatPrototype> prototypes(kMemTempAlloc);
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
    heightmap.SetHeights(0, 0, kSamples, kSamples, values.data(), false);
}

void AddDemoTerrainToScene(SerializedFileWriter& writer, SInt64& nextID, TerrainData** westOut, TerrainData** eastOut)
{
    const std::vector<Object*>& prefabObjects = TreePrefab();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    for (int i = 0; i < kDemoTerrainSharedAssetCount; ++i)
        writer.MapReference(prefabObjects[i]->GetInstanceID(), shared, kDemoTerrainFirstLocalID + i);
    Orvik::GameObject& prefab = *static_cast<Orvik::GameObject*>(prefabObjects[2]);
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
        tree.position = Vector3f(x, 0.0f, z);
        tree.widthScale = 0.8f + 0.4f * next();
        tree.heightScale = 0.8f + 0.6f * next();
        tree.rotation = 2.0f * kPi * next();
        tree.color = ColorRGBA32(230, 240, 220, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = 0;
        trees.AddTree(tree);
    }
    for (TerrainData* data : {&west, &east})
    {
        SplatDatabase& splats = data->GetSplatDatabase();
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

void AddDemoTerrainSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    Orvik::GameObject& cameraObject = CreateGameObject(kDemoTerrainCameraName, "Transform", "Camera", nullptr);
    Camera* camera = cameraObject.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.45f, 0.6f, 0.85f, 1.0f));
    camera->SetFar(1000.0f);
    cameraObject.GetTransform().SetPosition(Vector3f(10.0f, 35.0f, 20.0f));
    roots.push_back(&cameraObject);
    writer.AddObject(nextID++, cameraObject);
    writer.AddObject(nextID++, cameraObject.GetTransform());
    writer.AddObject(nextID++, *camera);

    Orvik::GameObject& sunObject = CreateGameObject("Demo Terrain Sun", "Transform", "Light", nullptr);
    sunObject.GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(50.0f, -30.0f, 0.0f) * (kPi / 180.0f)));
    Light* sun = sunObject.QueryComponent<Light>();
    sun->SetType(kLightDirectional);
    sun->SetColor(ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f));
    sun->SetIntensity(1.0f);
    roots.push_back(&sunObject);
    writer.AddObject(nextID++, sunObject);
    writer.AddObject(nextID++, sunObject.GetTransform());
    writer.AddObject(nextID++, *sun);

    TerrainData* data[2] = {nullptr, nullptr};
    AddDemoTerrainToScene(writer, nextID, &data[0], &data[1]);
    const char* const names[2] = {kDemoTerrainWestName, kDemoTerrainEastName};
    for (int i = 0; i < 2; ++i)
    {
        // Made inactive and only marked active for the file: an awake terrain
        // would look for its shaders, which the builder has not loaded.
        Orvik::GameObject& go = CreateGameObjectWithHideFlags(names[i], false, 0, "Transform", "Terrain", nullptr);
        go.GetTransform().SetPosition(Vector3f(i == 0 ? 0.0f : kTerrainSide, 0.0f, 0.0f));
        Terrain& terrain = *go.QueryComponent<Terrain>();
        terrain.SetTerrainData(PPtr<TerrainData>(data[i]));
        terrain.m_SplatMapDistance = kDemoTerrainBasemapDistance;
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
    const std::vector<Object*>& prefabObjects = s_Prefab;
    for (int i = 0; i < kDemoTerrainSharedAssetCount; ++i)
        writer.AddObject(kDemoTerrainFirstLocalID + i, *prefabObjects[i]);
}

void ReleaseDemoTerrainAssets()
{
    // The game object takes its components with it.
    if (!s_Prefab.empty())
    {
        DestroyObjectHighLevel(s_Prefab[2], true);
        DestroySingleObject(s_Prefab[1]);
        DestroySingleObject(s_Prefab[0]);
    }
    s_Prefab.clear();
    for (auto it = s_Assets.rbegin(); it != s_Assets.rend(); ++it)
        DestroySingleObject(*it);
    s_Assets.clear();
}
