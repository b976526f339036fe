/*
 * Builds a sloping piece of ground with trees on it and spheres dropped onto it, and hands
 * everything to the scene's writer. One height function feeds the collider's heightmap, the drawn
 * mesh, the tree instances and the visible marks, so that what is drawn lies where the collisions
 * happen. The tree prefab belongs to the shared assets, and the scene reaches it through mapped
 * references. AddDemoPhysicsTerrainToScene has to run first, as it fills the two static lists that
 * the shared-assets step writes from and the release step empties.
 */
#include "Tools/DemoGame/DemoPhysicsTerrain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/Dynamics3/TerrainCollider.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoPhysicsTerrainName = "Demo Physics Terrain";
const char* const kDemoPhysicsTerrainDataName = "DemoPhysicsTerrainData";
const char* const kDemoPhysicsTreeName = "Demo Physics Tree";
// The corner where u and v are both 0, not the centre: with the size below, the ground covers x
// from -8 to 8 and z from 21 to 37.
const Vector3f kDemoPhysicsTerrainPosition(-8.0f, 0.0f, 21.0f);
// The y is the height scale: a normalised height of 1 stands for 4 units, and the slope tops out
// at 0.6, or 2.4 units.
const Vector3f kDemoPhysicsTerrainSize(16.0f, 4.0f, 16.0f);

namespace
{
// The trees' normalised positions on the ground (their heights follow it).
const float kPhysicsTreeSpots[kDemoPhysicsTreeCount][2] = {{0.3f, 0.55f}, {0.55f, 0.62f}, {0.78f, 0.5f}};
// The prefab: a trunk box standing on the ground and a capsule crown above
// it, turned so that the capsule's axis stands up.
const Vector3f kTrunkCentre(0.0f, 1.0f, 0.0f);
const Vector3f kTrunkSize(0.4f, 2.0f, 0.4f);
// The crown reaches from 1.6 to 3.6, so it overlaps the top 0.4 of the trunk, which ends at 2.0,
// and leaves no gap for a sphere to catch in.
const Vector3f kCrownCentre(0.0f, 2.6f, 0.0f);
const float kCrownRadius = 0.6f;
const float kCrownHeight = 2.0f;
// The marks' mesh grid.
const int kGroundMeshSide = 33;

// The position in this list is part of the file layout: entry i is written under the local ID
// kDemoPhysicsTreeFirstLocalID + i. Code below also relies on the root being entry 0 and the
// material entry 4.
std::vector<Object*> s_TreePrefab;
// The terrain data and the ground mesh, which no game object owns; they are kept here until the
// release.
std::vector<Object*> s_TerrainAssets;

// Gives a point in the terrain's own frame; callers add kDemoPhysicsTerrainPosition for the world
// position.
Vector3f PhysicsTerrainPoint(float u, float v)
{
    return Vector3f(u * kDemoPhysicsTerrainSize.x, DemoPhysicsTerrainHeight(u, v), v * kDemoPhysicsTerrainSize.z);
}

// The prefab's objects in their shared-assets order, made on first use.
const std::vector<Object*>& PhysicsTreePrefab(int layer)
{
    // The layer counts only on the call that builds the prefab; later calls return the same
    // objects whatever layer they pass.
    if (!s_TreePrefab.empty())
        return s_TreePrefab;
    // The tree database takes a tree only with a mesh and a tree-shader material.
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->ResetWithShader(GetDemoTreeShader());
    material->SetName("DemoPhysicsTreeMaterial");
    material->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = ColorRGBAf(0.25f, 0.55f, 0.2f, 1.0f);
    Orvik::GameObject& root =
        CreateGameObjectWithHideFlags(kDemoPhysicsTreeName, true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    root.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(GetDemoCubeMesh()));
    Renderer& renderer = *root.QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(material), 0);
    Orvik::GameObject& trunk = CreateGameObjectWithHideFlags("Trunk", true, 0, "Transform", "BoxCollider", nullptr);
    Orvik::GameObject& crown = CreateGameObjectWithHideFlags("Crown", true, 0, "Transform", "CapsuleCollider", nullptr);
    for (Orvik::GameObject* part : {&trunk, &crown})
    {
        part->SetLayer(layer);
        // Local values are kept, so the positions and the turn set below are relative to the root,
        // whose origin is the foot of the tree.
        part->GetTransform().SetParent(&root.GetTransform(), kKeepLocalValues);
    }
    trunk.GetTransform().SetLocalPosition(kTrunkCentre);
    trunk.QueryComponent<BoxCollider>()->SetSize(kTrunkSize);
    crown.GetTransform().SetLocalPosition(kCrownCentre);
    // The tree shapes take the collider's pose and lay a capsule along its x.
    crown.GetTransform().SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.5707964f));
    CapsuleCollider* capsule = crown.QueryComponent<CapsuleCollider>();
    capsule->SetRadius(kCrownRadius);
    capsule->SetHeight(kCrownHeight);
    // Direction 0 is the x axis, which the quarter turn about z above brings upright. Changing one
    // without the other would lay the crown on its side.
    capsule->SetDirection(0);
    // Only append here, and keep kDemoPhysicsTreeSharedAssetCount in step, since the scene maps
    // that many entries by index. The material stands among the components although the root does
    // not own it.
    s_TreePrefab = {&root,  &root.GetTransform(),  root.QueryComponent<MeshFilter>(),   &renderer, material,
                    &trunk, &trunk.GetTransform(), trunk.QueryComponent<BoxCollider>(), &crown,    &crown.GetTransform(),
                    capsule};
    return s_TreePrefab;
}

// The heights as a mesh of kGroundMeshSide² vertices, in the terrain's own frame.
Mesh& MakePhysicsGroundMesh()
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    // 33 vertices make 32 cells of half a unit each. The foot of the slope at v = 0.25 falls
    // exactly on row 8, so the mesh has its bend where the height function has it.
    const float step = 1.0f / static_cast<float>(kGroundMeshSide - 1);
    for (int r = 0; r < kGroundMeshSide; ++r)
        for (int c = 0; c < kGroundMeshSide; ++c)
        {
            const float u = c * step, v = r * step;
            positions.push_back(PhysicsTerrainPoint(u, v));
            // Central differences, clamped at the borders to one-sided ones, so neither vector is
            // ever zero there. At the foot of the slope they average the flat and the rise: 0.1 up
            // over 1 unit, against 0.2 on the slope itself.
            const Vector3f du = PhysicsTerrainPoint(std::min(u + step, 1.0f), v) - PhysicsTerrainPoint(std::max(u - step, 0.0f), v);
            const Vector3f dv = PhysicsTerrainPoint(u, std::min(v + step, 1.0f)) - PhysicsTerrainPoint(u, std::max(v - step, 0.0f));
            // The order of the operands matters: dv cross du points up, du cross dv would point
            // into the ground.
            normals.push_back(Normalize(Cross(dv, du)));
        }
    for (int r = 0; r + 1 < kGroundMeshSide; ++r)
        for (int c = 0; c + 1 < kGroundMeshSide; ++c)
        {
            // The corners of the cell: a, b next to it along x, d and e the same two one row
            // further along z. The 33 x 33 = 1089 vertices fit in 16-bit indices.
            const uint16_t a = static_cast<uint16_t>(r * kGroundMeshSide + c), b = static_cast<uint16_t>(a + 1);
            const uint16_t d = static_cast<uint16_t>(a + kGroundMeshSide), e = static_cast<uint16_t>(d + 1);
            // Both triangles wind the same way, facing up like the normals.
            indices.insert(indices.end(), {a, d, e, a, e, b});
        }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->SetName("DemoPhysicsTerrainMesh");
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    s_TerrainAssets.push_back(mesh);
    return *mesh;
}

// The prefab is referred to, not copied into the data, so it has to outlive it.
TerrainData& MakePhysicsTerrainData(Orvik::GameObject& prefab)
{
    TerrainData& data = *static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    data.SetName(kDemoPhysicsTerrainDataName);
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(kDemoPhysicsTerrainSamples);
    heightmap.SetSize(kDemoPhysicsTerrainSize);
    const int side = kDemoPhysicsTerrainSamples;
    // Row by row, with x running along u and y along v. Dividing by side - 1 puts the last sample
    // exactly on the far edge, and dividing by the terrain's height gives values from 0 to 0.6.
    std::vector<float> values(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            values[static_cast<size_t>(y) * side + x] =
                DemoPhysicsTerrainHeight(x / static_cast<float>(side - 1), y / static_cast<float>(side - 1)) / kDemoPhysicsTerrainSize.y;
    heightmap.SetHeights(0, 0, side, side, values.data(), false);

    TreeDatabase& trees = data.GetTreeDatabase();
    TreePrototype prototype;
    prototype.prefab = PPtr<Orvik::GameObject>(&prefab);
    prototype.bendFactor = 0.3f;
    // The first prototype gets index 0, which the instances below use.
    trees.GetTreePrototypes().push_back(prototype);
    for (const auto& spot : kPhysicsTreeSpots)
    {
        TreeInstance tree;
        // Instance positions are normalised on all three axes: the first tree, at v = 0.55, stands
        // 0.96 units high, stored as 0.24.
        tree.position = Vector3f(spot[0], DemoPhysicsTerrainHeight(spot[0], spot[1]) / kDemoPhysicsTerrainSize.y, spot[1]);
        tree.widthScale = 1.0f;
        tree.heightScale = 1.0f;
        tree.color = ColorRGBA32(255, 255, 255, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = 0;
        trees.AddTree(tree);
    }
    s_TerrainAssets.push_back(&data);
    return data;
}

// A game object drawing one of the demo's meshes on the layer, at `position`
// scaled by `scale`, in the shared flat material.
Orvik::GameObject& MakeDrawnMark(const std::string& name, Mesh& mesh, const Vector3f& position, const Vector3f& scale, int layer)
{
    // Marks have no collider; they only show shapes that the terrain collider provides.
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    go.SetLayer(layer);
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
    UseDemoMoreMaterial(*go.QueryComponent<MeshRenderer>());
    go.GetTransform().SetPosition(position);
    go.GetTransform().SetLocalScale(scale);
    return go;
}

// Writes the object and then its components under consecutive IDs, so every component has to be
// added before the call. Children are not visited.
void AddTerrainObject(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& go, std::vector<Orvik::GameObject*>& roots)
{
    roots.push_back(&go);
    writer.AddObject(nextID++, go);
    for (int i = 0; i < go.GetComponentCount(); ++i)
        writer.AddObject(nextID++, go.GetComponentAtIndex(i));
}
} // namespace

float DemoPhysicsTerrainHeight(float u, float v)
{
    // Flat for the first quarter, then rising to 60 % of the height.
    (void)u;
    // The rise is 2.4 units over the last 12 units of z. For example v = 0.625 is halfway up, at
    // 1.2.
    return 0.6f * kDemoPhysicsTerrainSize.y * std::clamp((v - 0.25f) / 0.75f, 0.0f, 1.0f);
}

void AddDemoPhysicsTerrainToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, int layer)
{
    const std::vector<Object*>& prefab = PhysicsTreePrefab(layer);
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    // The terrain data points at the prefab and the ground renderer at its material. Mapping them
    // to the shared file first lets those references resolve there instead of to objects in the
    // scene.
    for (int i = 0; i < kDemoPhysicsTreeSharedAssetCount; ++i)
        writer.MapReference(prefab[i]->GetInstanceID(), shared, kDemoPhysicsTreeFirstLocalID + i);
    TerrainData& data = MakePhysicsTerrainData(*static_cast<Orvik::GameObject*>(prefab[0]));
    writer.AddObject(nextID++, data);

    // The terrain: its collider over the data, and the mesh of its heights.
    Mesh& ground = MakePhysicsGroundMesh();
    writer.AddObject(nextID++, ground);
    Orvik::GameObject& terrain = MakeDrawnMark(kDemoPhysicsTerrainName, ground, kDemoPhysicsTerrainPosition, Vector3f(1, 1, 1), layer);
    // Green, in the tree's material, so that the pink spheres stand out.
    MeshRenderer& groundRenderer = *terrain.QueryComponent<MeshRenderer>();
    groundRenderer.SetMaterialCount(1);
    // Entry 4 of the prefab list is the material.
    groundRenderer.SetMaterial(PPtr<Material>(static_cast<Material*>(prefab[4])), 0);
    TerrainCollider* collider = static_cast<TerrainCollider*>(AddComponent(terrain, "TerrainCollider", nullptr));
    if (collider != nullptr)
    {
        collider->SetEnableTreeColliders(true);
        collider->SetTerrainData(PPtr<TerrainData>(&data));
    }
    AddTerrainObject(writer, nextID, terrain, roots);

    // Each tree's trunk and crown as the demo's cube and sphere.
    Mesh& cube = *GetDemoCubeMesh();
    Mesh& sphere = *GetDemoLitSphereMesh();
    for (int i = 0; i < kDemoPhysicsTreeCount; ++i)
    {
        const Vector3f base = kDemoPhysicsTerrainPosition + PhysicsTerrainPoint(kPhysicsTreeSpots[i][0], kPhysicsTreeSpots[i][1]);
        const std::string number = std::to_string(i);
        AddTerrainObject(writer, nextID, MakeDrawnMark("Demo Physics Trunk " + number, cube, base + kTrunkCentre, kTrunkSize, layer),
                         roots);
        // A capsule's height includes its round ends, so it is never shorter than its diameter.
        // Here that gives 2.0, and the sphere is stretched to 1.2 x 2.0 x 1.2 to stand for the
        // crown.
        const float crownLength = std::max(kCrownHeight, 2.0f * kCrownRadius);
        AddTerrainObject(writer, nextID,
                         MakeDrawnMark("Demo Physics Crown " + number, sphere, base + kCrownCentre,
                                       Vector3f(2.0f * kCrownRadius, crownLength, 2.0f * kCrownRadius), layer),
                         roots);
    }

    // Two spheres onto the flat, two onto the slope just uphill of the
    // first two trees, half a metre clear of their trunks.
    const float radius = 0.5f;
    // Offsets from the terrain's corner. Their z of 1.5 and 2.5 lies well before the slope, which
    // starts at 4.
    std::vector<Vector3f> drops = {kDemoPhysicsTerrainPosition + Vector3f(3.0f, 2.0f, 1.5f),
                                   kDemoPhysicsTerrainPosition + Vector3f(12.0f, 1.2f, 2.5f)};
    for (int i = 0; i < 2; ++i)
    {
        const float u = kPhysicsTreeSpots[i][0];
        // Half the trunk, the sphere's radius and the gap: 0.2 + 0.5 + 0.5 = 1.2 units, or 0.075
        // of the depth. The first tree's sphere therefore lands at v = 0.625 and rolls down
        // towards the trunk.
        const float v = kPhysicsTreeSpots[i][1] + (0.5f * kTrunkSize.z + radius + 0.5f) / kDemoPhysicsTerrainSize.z;
        // Starts the sphere's underside about 0.3 above the ground below its centre, so that it
        // falls a little before rolling.
        drops.push_back(kDemoPhysicsTerrainPosition + PhysicsTerrainPoint(u, v) + Vector3f(0.0f, radius + 0.3f, 0.0f));
    }
    // The list holds four positions, so kDemoPhysicsDropCount must not exceed four.
    for (int i = 0; i < kDemoPhysicsDropCount; ++i)
    {
        Orvik::GameObject* drop = CreatePrimitive("Demo Physics Drop " + std::to_string(i), kPrimitiveSphere);
        if (drop == nullptr)
            continue;
        drop->SetLayer(layer);
        if (MeshFilter* filter = drop->QueryComponent<MeshFilter>())
            filter->SetSharedMesh(PPtr<Mesh>(&sphere));
        if (MeshRenderer* renderer = drop->QueryComponent<MeshRenderer>())
            UseDemoMoreMaterial(*renderer);
        drop->GetTransform().SetPosition(drops[i]);
        AddComponent(*drop, "Rigidbody", nullptr);
        AddTerrainObject(writer, nextID, *drop, roots);
    }
}

// Uses the same numbering as the mapping in AddDemoPhysicsTerrainToScene; the two must change
// together. Writes nothing if the prefab was never built.
void AddDemoPhysicsTerrainAssetsToSharedAssets(SerializedFileWriter& writer)
{
    // Only a scene with the terrain refers to them.
    for (size_t i = 0; i < s_TreePrefab.size(); ++i)
        writer.AddObject(kDemoPhysicsTreeFirstLocalID + static_cast<SInt64>(i), *s_TreePrefab[i]);
}

void ReleaseDemoPhysicsTerrainAssets()
{
    // The game object takes its children and components with it.
    if (!s_TreePrefab.empty())
    {
        DestroyObjectHighLevel(s_TreePrefab[0], true);
        // The renderer only refers to the material, so destroying the root leaves it behind.
        DestroySingleObject(s_TreePrefab[4]);
    }
    // Clearing drops the dangling pointers and makes the next PhysicsTreePrefab call build a new
    // prefab.
    s_TreePrefab.clear();
    // Newest first, so the ground mesh goes before the terrain data.
    for (auto it = s_TerrainAssets.rbegin(); it != s_TerrainAssets.rend(); ++it)
        DestroySingleObject(*it);
    s_TerrainAssets.clear();
}
