// Fuzzes terrain data from data: the asset is read by the reader its input
// picks and woken (its base map built at 16 texels); then the height, normal
// and steepness queries run at fuzzed points, a delayed edit of a fuzzed
// rectangle is made and the invalid patches recomputed, the errors computed
// over the whole grid, and the base map built again. Last, two renderers over
// the data side by side choose their levels for a fuzzed camera point and
// factor, enforce the transitions across their seam and give every drawn
// patch its edge mask. Then a terrain component over the data, with fuzzed
// level settings, is culled by the terrain manager for a camera over it in
// two frames (the second a step further), its patches drawn on the recording
// device each time, with and without the white colour stream. Last, the
// data's trees, their prototypes given the harness's own prefabs (a mesh tree,
// and a level-of-detail tree of two levels with tree components), are drawn by
// a tree renderer in two frames at fuzzed distances, with a fuzzed tree
// injected between them, on the recording device. Then the data's detail
// prototypes take the harness's quad texture or rock prefab, every patch's
// mesh is built in each render mode at a fuzzed density, and a detail
// renderer selects and draws patches for a fuzzed camera in two frames.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Fuzz/FuzzTerrainRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
RecordingGfxDevice* s_Device = nullptr;
Camera* s_Camera = nullptr;
TimeManager* s_Time = nullptr;
ScriptMapper* s_Mapper = nullptr;
// The prefabs every fuzzed prototype is given: a mesh tree and a
// level-of-detail tree.
Orvik::GameObject* s_TreePrefab = nullptr;
Orvik::GameObject* s_LODTreePrefab = nullptr;
// What every fuzzed detail prototype is given: a quad texture or a rock.
Texture2D* s_DetailTexture = nullptr;
Orvik::GameObject* s_DetailPrefab = nullptr;

// The terrain's default splat shaders, one plain pass each.
const char* const kSplatShaders[][2] = {
    {"Hidden/TerrainEngine/Splatmap/Standard-AddPass", "\"SplatCount\" = \"4\" \"Queue\" = \"Geometry-99\""},
    {"Diffuse", "\"RenderType\" = \"Opaque\""},
    {"Nature/Terrain/Standard", "\"SplatCount\" = \"4\" \"Queue\" = \"Geometry-100\""},
};

void AddSplatShaders()
{
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    s_Mapper = mapper;
    std::string properties = "_MainTex (\"Base\", 2D) = \"white\" {} _Control (\"Control\", 2D) = \"red\" {} ";
    for (int i = 0; i < 4; ++i)
        properties += "_Splat" + std::to_string(i) + " (\"Layer\", 2D) = \"white\" {} ";
    for (const auto& shader : kSplatShaders)
    {
        Shader* made = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        made->SetScript(std::string("Shader \"") + shader[0] + "\" {\nProperties { " + properties + "}\nSubShader { Tags { " + shader[1] +
                        " } Pass { Color (1, 1, 1, 1) } }\n}");
        mapper->AddShader(*made);
    }
}

Shader& AddShader(const std::string& source)
{
    Shader* made = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    made->SetScript(source);
    s_Mapper->AddShader(*made);
    return *made;
}

// A persistent game object of the given components, its renderer (if any)
// drawing `mesh` in `material`.
Orvik::GameObject& MakePrefabObject(const char* name, bool withRenderer, Mesh& mesh, Material& material)
{
    Orvik::GameObject& go = withRenderer ? CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", "Tree", nullptr)
                                         : CreateGameObject(name, "Transform", "LODGroup", nullptr);
    go.SetIsPersistent(true);
    if (withRenderer)
    {
        go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(&material), 0);
    }
    return go;
}

void MakeTreePrefabs()
{
    AddShader(
        "Shader \"Hidden/TerrainEngine/BillboardTree\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { } } }");
    AddShader("Shader \"Fuzz/Tree Billboard\" { SubShader { Pass { } } }");
    Shader& leaves = AddShader("Shader \"Fuzz/Tree\" { SubShader { Pass { } } Dependency \"BillboardShader\" = \"Fuzz/Tree Billboard\" }");
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->Reset();
    material->SetShader(&leaves);
    material->AwakeFromLoad(kAwakeCreatedFromCode);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    const Vector3f corners[4] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 6, 1), Vector3f(0, 6, -1)};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(corners, 4);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    s_TreePrefab = &MakePrefabObject("Fuzz Tree", true, *mesh, *material);
    s_LODTreePrefab = &MakePrefabObject("Fuzz LOD Tree", false, *mesh, *material);
    LODGroup::LODArray lods(kMemTempAlloc);
    for (int level = 0; level < 2; ++level)
    {
        Orvik::GameObject& child = MakePrefabObject("Fuzz LOD Level", true, *mesh, *material);
        child.GetTransform().SetParent(&s_LODTreePrefab->GetTransform(), kKeepLocalValues);
        LODGroup::LOD lod;
        lod.screenRelativeHeight = level == 0 ? 0.3f : 0.05f;
        LODGroup::LODRenderer entry;
        entry.renderer = PPtr<Renderer>(child.QueryComponent<MeshRenderer>());
        lod.renderers.push_back(entry);
        lods.push_back(lod);
    }
    s_LODTreePrefab->QueryComponent<LODGroup>()->SetLODArray(lods);
}

void MakeDetailPrototypes()
{
    const char* const names[3] = {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
                                  "Hidden/TerrainEngine/Details/WavingDoublePass"};
    Shader* lit = nullptr;
    for (const char* name : names)
    {
        Shader& shader = AddShader(std::string("Shader \"") + name +
                                   "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} _Cutoff (\"Cutoff\", Float) = 0.5 } "
                                   "SubShader { Pass { } } }");
        if (lit == nullptr)
            lit = &shader;
    }
    s_DetailTexture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    s_DetailTexture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    s_DetailTexture->AwakeFromLoad(kDefaultAwakeFromLoad);
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->Reset();
    material->SetShader(lit);
    material->AwakeFromLoad(kAwakeCreatedFromCode);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    const Vector3f corners[4] = {Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 0, -0.5f), Vector3f(0, 0.5f, 0.5f), Vector3f(0, 0.2f, 0)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0.5f, 1), Vector2f(0.5f, 0.5f)};
    const uint16_t triangles[9] = {0, 1, 2, 0, 2, 3, 1, 3, 2};
    mesh->SetVertices(corners, 4);
    mesh->SetUv(0, uvs, 4);
    mesh->SetIndices(triangles, 9, 0, kPrimitiveTriangles);
    s_DetailPrefab = &CreateGameObject("Fuzz Rock", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    s_DetailPrefab->SetIsPersistent(true);
    s_DetailPrefab->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    MeshRenderer& renderer = *s_DetailPrefab->QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(material), 0);
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzRuntimeOnly))
        return;
    RegisterAllClasses();
    ClassRegistrationContext context;
    RegisterModuleClasses_Terrain(context);
    Object::InitializeAllClasses();
    InitializeStdConverters();
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    s_Device = new RecordingGfxDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    FuzzTypeTreeOf(CLASS_TerrainData);
    InitializeModule_Terrain();
    AddSplatShaders();
    MakeTreePrefabs();
    MakeDetailPrototypes();
    s_Time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kTimeManager, s_Time);
    Orvik::GameObject& camera = CreateGameObject("Fuzz Camera", "Transform", "Camera", nullptr);
    s_Camera = camera.QueryComponent<Camera>();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 256.0f, 256.0f));
    GetRenderManager().SetCurrentCamera(s_Camera);
}

// A terrain component over the data, culled and drawn in two frames.
void CullAndDraw(TerrainData& data, const float* points, const uint16_t* edit, bool color)
{
    // The device's call record would otherwise grow run after run.
    s_Device->ClearCalls();
    Orvik::GameObject& go = CreateGameObject("Fuzz Terrain", "Transform", nullptr);
    Terrain& terrain = *static_cast<Terrain*>(ProduceAndAddComponent(go, CLASS_Terrain, nullptr));
    terrain.m_HeightmapMaximumLOD = int(edit[2] % 8);
    terrain.m_HeightmapPixelError = points[6];
    terrain.m_SplatMapDistance = points[7];
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    const Vector3f size = data.GetHeightmap().GetSize();
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord);
    if (color)
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (int frame = 0; frame < 2; ++frame)
    {
        s_Time->SetFrameCount(s_Time->GetFrameCount() + 1);
        s_Camera->GetGameObject().GetTransform().SetPosition(
            Vector3f(points[0] * size.x + float(frame), points[1], points[2] * size.z + float(frame)));
        GetITerrainManager()->CullAllTerrains(int(s_Camera->GetCullingMask()));
        IntermediateRenderers& list = s_Camera->GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
            list.GetSceneNodes()[i].renderer->Render(0, channels);
        s_Camera->ClearIntermediateRenderers();
    }
    DestroyObjectHighLevel(&go, true);
}

// The data's trees drawn by a tree renderer in two frames; every prototype
// takes one of the harness's prefabs first.
void DrawTrees(TerrainData& data, const float* points, const uint16_t* edit, const ChannelAssigns& channels)
{
    s_Device->ClearCalls();
    TreeDatabase& trees = data.GetTreeDatabase();
    dynamic_array<TreePrototype>& prototypes = trees.GetTreePrototypes();
    for (size_t i = 0; i < prototypes.size(); ++i)
        prototypes[i].prefab = PPtr<Orvik::GameObject>(i % 2 == 0 ? s_TreePrefab : s_LODTreePrefab);
    trees.RefreshPrototypes();
    const Vector3f size = data.GetHeightmap().GetSize();
    TreeRenderer renderer(trees, Vector3f(0.0f, 0.0f, 0.0f));
    for (int frame = 0; frame < 2; ++frame)
    {
        s_Camera->GetGameObject().GetTransform().SetPosition(
            Vector3f(points[0] * size.x - float(frame), points[1], points[2] * size.z - float(frame)));
        renderer.Render(*s_Camera, {}, float(edit[0] % 1200), float(edit[1] % 600), points[4], 50, int(edit[3] % 32));
        ITerrainManager::SceneNodeArray nodes(kMemTempAlloc);
        dynamic_array<AABB> bounds(kMemTempAlloc);
        renderer.CollectTreeRenderers(nodes, bounds);
        for (const SceneNode& node : nodes)
            if (!node.disable)
                node.renderer->Render(0, channels);
        IntermediateRenderers& list = s_Camera->GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
            list.GetSceneNodes()[i].renderer->Render(0, channels);
        s_Camera->ClearIntermediateRenderers();
        if (frame == 0)
        {
            TreeInstance tree;
            tree.position = Vector3f(points[5], points[3], points[6]);
            tree.widthScale = points[7];
            tree.heightScale = points[3];
            tree.index = int(edit[2] % 4);
            // The renderer takes the database's last tree.
            if (trees.AddTree(tree))
                renderer.InjectTree(tree);
        }
    }
}

volatile float g_Sink;

// Every patch mesh of the details in each mode, then a detail renderer's
// selection and draws for a fuzzed camera in two frames.
void DrawDetails(TerrainData& data, const float* points, const uint16_t* edit, const ChannelAssigns& channels)
{
    s_Device->ClearCalls();
    DetailDatabase& details = data.GetDetailDatabase();
    dynamic_array<DetailPrototype> prototypes(details.GetDetailPrototypes());
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        prototypes[i].usePrototypeMesh = int(i % 2);
        prototypes[i].prototypeTexture = PPtr<Texture2D>(s_DetailTexture);
        prototypes[i].prototype = PPtr<Orvik::GameObject>(s_DetailPrefab);
    }
    details.SetDetailPrototypes(prototypes);
    const Vector3f size = data.GetHeightmap().GetSize();
    const int patches = details.GetPatchCount();
    for (int y = 0; y < patches; ++y)
        for (int x = 0; x < patches; ++x)
            for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
                if (Mesh* mesh = details.BuildMesh(x, y, size, DetailRenderMode(mode), points[3]))
                {
                    g_Sink = float(mesh->GetVertexCount());
                    DestroySingleObject(mesh);
                }
    DetailRenderer renderer(PPtr<TerrainData>(&data), Vector3f(0.0f, 0.0f, 0.0f));
    renderer.SetLightmapIndex(int(edit[0]) - 2, 0);
    for (int frame = 0; frame < 2; ++frame)
    {
        s_Camera->GetGameObject().GetTransform().SetPosition(
            Vector3f(points[0] * size.x + 7.0f * float(frame), points[1], points[2] * size.z - 5.0f * float(frame)));
        renderer.Render(*s_Camera, points[4], 0, points[5], (edit[3] & 1) != 0);
        IntermediateRenderers& list = s_Camera->GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
            list.GetSceneNodes()[i].renderer->Render(0, channels);
        s_Camera->ClearIntermediateRenderers();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < kFuzzTerrainHeaderSize)
        return 0;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] % 4);
    float points[8];
    std::memcpy(points, data + 4, sizeof(points));
    uint16_t edit[4];
    std::memcpy(edit, data + 4 + sizeof(points), sizeof(edit));

    TerrainData* terrain = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_TerrainData), data + kFuzzTerrainHeaderSize, size - kFuzzTerrainHeaderSize,
                     [&](auto& read) { terrain->VirtualRedirectTransfer(read); });
    SplatDatabase& splats = terrain->GetSplatDatabase();
    // The alphamaps the wake-up makes are the target's to destroy; the stored
    // references name nothing of its own.
    const dynamic_array<PPtr<Texture2D>> stored(splats.GetAlphaTextureReferences());
    // The alphamaps and the base map at 16 texels, so that a run stays short.
    splats.Init(16, 16);
    terrain->CheckConsistency();
    terrain->AwakeFromLoadThreaded();
    terrain->AwakeFromLoad(kDefaultAwakeFromLoad);

    Heightmap& heightmap = terrain->GetHeightmap();
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        sum += heightmap.GetInterpolatedHeight(points[2 * i], points[2 * i + 1]);
        sum += heightmap.GetInterpolatedNormal(points[2 * i], points[2 * i + 1]).y;
        sum += heightmap.GetSteepness(points[2 * i], points[2 * i + 1]);
    }
    const AABB bounds = heightmap.GetBounds();
    sum += bounds.GetExtent().y;
    // A delayed edit of at most 64 × 64 samples anywhere near the grid.
    const int x = static_cast<int>(edit[0] % 1024) - 512;
    const int y = static_cast<int>(edit[1] % 1024) - 512;
    const int width = edit[2] % 65;
    const int height = edit[3] % 65;
    std::vector<float> values(static_cast<size_t>(width) * height, 0.5f);
    heightmap.GetHeights(x, y, width, height, values.data());
    heightmap.SetHeights(x, y, width, height, values.data(), true);
    dynamic_array<int> invalid(kMemTempAlloc);
    heightmap.RecomputeInvalidPatches(invalid);
    heightmap.PrecomputeError(0, 0, heightmap.GetWidth(), heightmap.GetHeight(), false);
    std::vector<SInt16> raw(static_cast<size_t>(width) * height);
    heightmap.ExtractRawHeightData(raw.data(), x, y, width, height);
    splats.RecalculateBasemap(false);
    {
        const Vector3f size = heightmap.GetSize();
        TerrainRenderer west(0, terrain, Vector3f(0.0f, 0.0f, 0.0f));
        TerrainRenderer east(0, terrain, Vector3f(size.x, 0.0f, 0.0f));
        west.SetNeighbors(nullptr, nullptr, &east, nullptr);
        east.SetNeighbors(&west, nullptr, nullptr, nullptr);
        const Vector3f camera(points[0] * size.x, points[1], points[2] * size.z);
        west.ChooseLevels(camera, int(edit[0] % 8), points[3], points[4]);
        east.ChooseLevels(camera, int(edit[1] % 8), points[3], points[5]);
        west.RenderStep2();
        east.RenderStep2();
        for (TerrainRenderer* renderer : {&west, &east})
            for (const QuadTreeNode& node : renderer->GetNodes())
                if (node.visibility == QuadTreeNode::kDrawn)
                    sum += float(renderer->CalculateEdgeMask(const_cast<QuadTreeNode&>(node)));
    }
    g_Sink = sum;
    CullAndDraw(*terrain, points, edit, (data[0] & 4) != 0);
    {
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        channels.Bind(kShaderChannelTexCoord1, kVertexCompTexCoord1);
        DrawTrees(*terrain, points, edit, channels);
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        channels.Bind(kShaderChannelTangent, kVertexCompAttrib14);
        DrawDetails(*terrain, points, edit, channels);
    }

    std::vector<Object*> made;
    const dynamic_array<PPtr<Texture2D>>& now = splats.GetAlphaTextureReferences();
    for (size_t i = 0; i < now.size(); ++i)
        if (i >= stored.size() || now[i].GetInstanceID() != stored[i].GetInstanceID())
            if (Object* alphamap = Object::IDToPointer(now[i].GetInstanceID()))
                made.push_back(alphamap);
    DestroySingleObject(terrain);
    for (Object* alphamap : made)
        DestroySingleObject(alphamap);
    return 0;
}
