#include "Tools/DemoGame/DemoRenderers.h"

#include <cmath>
#include <string>
#include <utility>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoCubeObjectName = "Demo Cube";
const char* const kDemoGroundObjectName = "Demo Ground";
const char* const kDemoSphereObjectName = "Demo Sphere";
const char* const kDemoGlassObjectName = "Demo Glass";
const char* const kDemoSmallMeshObjectPrefix = "Demo Small Mesh ";
const char* const kDemoStaticBatchObjectPrefix = "Demo Static ";
const char* const kDemoCombinedMeshName = "DemoCombinedMesh";

namespace
{
enum AssetIndex
{
    kCubeMesh,
    kSmallMesh,
    kCombinedMesh,
    kCubeMaterial,
    kSmallMaterial,
    kStaticMaterial,
    kGroundMesh,
    kSphereMesh,
    kQuadMesh,
    kGroundMaterial,
    kSphereMaterial,
    kGlassMaterial,
};

// The statically batched boxes: centres in world space and half size.
const Vector3f kStaticCentres[kDemoStaticBatchCount] = {Vector3f(1.1f, 3.6f, 0.0f), Vector3f(2.3f, 2.4f, 0.5f)};
const float kStaticHalf = 0.45f;

} // namespace

void AppendBox(std::vector<Vector3f>& positions, std::vector<Vector3f>& normals, std::vector<uint16_t>& indices, const Vector3f& centre,
               float half, const Quaternionf& rotation, std::vector<Vector2f>* uvs)
{
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {1.0f, -1.0f})
        {
            const Vector3f n = axes[axis] * sign;
            const Vector3f u = axes[(axis + 1) % 3] * sign;
            const Vector3f v = axes[(axis + 2) % 3];
            const uint16_t base = uint16_t(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                const float su = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
                const float sv = (corner >= 2) ? 1.0f : -1.0f;
                positions.push_back(centre + RotateVectorByQuat(rotation, (n + u * su + v * sv) * half));
                normals.push_back(RotateVectorByQuat(rotation, n));
                if (uvs != nullptr)
                    uvs->push_back(Vector2f(su > 0.0f ? 1.0f : 0.0f, sv > 0.0f ? 1.0f : 0.0f));
            }
            indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
        }
    }
}

namespace
{

// Appends a triangle facing away from `inside` (a point behind it).
void AppendOutward(const std::vector<Vector3f>& positions, std::vector<uint16_t>& indices, uint16_t a, uint16_t b, uint16_t c,
                   const Vector3f& inside)
{
    const Vector3f facing = Cross(positions[b] - positions[a], positions[c] - positions[a]);
    if (Dot(facing, (positions[a] + positions[b] + positions[c]) * (1.0f / 3.0f) - inside) < 0.0f)
        std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

Mesh* NewMesh(const char* name)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->SetName(name);
    return mesh;
}

// One box around the origin, one submesh.
Mesh* MakeBoxMesh(const char* name, float half)
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    AppendBox(positions, normals, indices, Vector3f::zero, half, Quaternionf::identity());
    Mesh* mesh = NewMesh(name);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

// A flat rectangle around the origin facing `normal`, spanned by `u` and `v`
// (half sizes).
Mesh* MakeQuadMesh(const char* name, const Vector3f& normal, const Vector3f& u, const Vector3f& v)
{
    const std::vector<Vector3f> positions = {-u - v, u - v, u + v, -u + v};
    const std::vector<Vector3f> normals(4, normal);
    std::vector<uint16_t> indices;
    AppendOutward(positions, indices, 0, 1, 2, -normal);
    AppendOutward(positions, indices, 0, 2, 3, -normal);
    Mesh* mesh = NewMesh(name);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

// A latitude-longitude sphere of the given radius around the origin.
Mesh* MakeSphereMesh(const char* name, float radius)
{
    const int rings = 16, segments = 24;
    std::vector<Vector3f> positions, normals;
    for (int ring = 0; ring <= rings; ++ring)
    {
        const float theta = 3.1415927f * float(ring) / float(rings);
        for (int segment = 0; segment <= segments; ++segment)
        {
            const float phi = 2.0f * 3.1415927f * float(segment) / float(segments);
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            positions.push_back(n * radius);
            normals.push_back(n);
        }
    }
    std::vector<uint16_t> indices;
    for (int ring = 0; ring < rings; ++ring)
    {
        for (int segment = 0; segment < segments; ++segment)
        {
            const uint16_t a = uint16_t(ring * (segments + 1) + segment), b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + segments + 1), d = uint16_t(c + 1);
            if (ring != 0)
                AppendOutward(positions, indices, a, b, d, Vector3f::zero);
            if (ring != rings - 1)
                AppendOutward(positions, indices, a, d, c, Vector3f::zero);
        }
    }
    Mesh* mesh = NewMesh(name);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

// The static batch's combined mesh: each box in world space as a submesh of its own.
Mesh* MakeCombinedMesh()
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> boxIndices[kDemoStaticBatchCount];
    for (int i = 0; i < kDemoStaticBatchCount; ++i)
        AppendBox(positions, normals, boxIndices[i], kStaticCentres[i], kStaticHalf,
                  AxisAngleToQuaternion(Normalize(Vector3f(0.3f, 1.0f, 0.2f)), 0.4f + 0.5f * float(i)));
    Mesh* mesh = NewMesh(kDemoCombinedMeshName);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetSubMeshCount(kDemoStaticBatchCount);
    for (int i = 0; i < kDemoStaticBatchCount; ++i)
        mesh->SetIndices(boxIndices[i].data(), uint32_t(boxIndices[i].size()), uint32_t(i), kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

Material* MakeMaterial(const char* name, const ColorRGBAf& color, Shader* shader = GetDemoUnlitColourShader())
{
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->ResetWithShader(shader);
    material->SetName(name);
    material->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = color;
    return material;
}

// The assets, made on first use (the scene is written first and refers to them).
Object* s_RendererAssets[kDemoRendererAssetCount] = {};

Object** Assets()
{
    if (s_RendererAssets[0] == nullptr)
    {
        s_RendererAssets[kCubeMesh] = MakeBoxMesh("DemoCube", 0.5f);
        s_RendererAssets[kSmallMesh] = MakeBoxMesh("DemoSmallCube", 0.2f);
        s_RendererAssets[kCombinedMesh] = MakeCombinedMesh();
        s_RendererAssets[kCubeMaterial] = MakeMaterial("DemoCubeMaterial", ColorRGBAf(0.95f, 0.55f, 0.15f, 1.0f), GetDemoLitShader());
        s_RendererAssets[kSmallMaterial] = MakeMaterial("DemoSmallMeshMaterial", ColorRGBAf(0.25f, 0.8f, 0.35f, 1.0f));
        s_RendererAssets[kStaticMaterial] = MakeMaterial("DemoStaticMaterial", ColorRGBAf(0.3f, 0.45f, 0.95f, 1.0f));
        s_RendererAssets[kGroundMesh] = MakeQuadMesh("DemoGround", Vector3f(0, 1, 0), Vector3f(8, 0, 0), Vector3f(0, 0, 8));
        // The ground is lightmapped: its second UV set spans the lightmap.
        const Vector2f lightmapUV[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        static_cast<Mesh*>(s_RendererAssets[kGroundMesh])->SetUv(1, lightmapUV, 4);
        s_RendererAssets[kSphereMesh] = MakeSphereMesh("DemoLitSphere", 0.5f);
        s_RendererAssets[kQuadMesh] = MakeQuadMesh("DemoGlassQuad", Vector3f(0, 0, -1), Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0));
        // Dark: the lightmapped ground takes the sun, the spot and the point
        // light all in additive passes over its lightmap.
        s_RendererAssets[kGroundMaterial] = MakeMaterial("DemoGroundMaterial", ColorRGBAf(0.3f, 0.3f, 0.27f, 1.0f), GetDemoLitShader());
        s_RendererAssets[kSphereMaterial] = MakeMaterial("DemoSphereMaterial", ColorRGBAf(0.85f, 0.2f, 0.25f, 1.0f), GetDemoLitShader());
        s_RendererAssets[kGlassMaterial] =
            MakeMaterial("DemoGlassMaterial", ColorRGBAf(0.2f, 0.85f, 0.9f, 0.45f), GetDemoLitTransparentShader());
    }
    return s_RendererAssets;
}

Mesh& AssetMesh(AssetIndex index)
{
    return *static_cast<Mesh*>(Assets()[index]);
}

PPtr<Material> AssetMaterial(AssetIndex index)
{
    return PPtr<Material>(Assets()[index]->GetInstanceID());
}

// A root game object with a filter over the mesh and a renderer over the
// material (drawing the given submesh of a static batch when `subset` is
// not negative); its four objects join the writer.
Orvik::GameObject& AddRendererObject(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& go, Mesh& mesh,
                                     PPtr<Material> material, const Vector3f& position, const Quaternionf& rotation, float scale,
                                     int subset = -1)
{
    go.GetTransform().SetLocalTRS(position, rotation, Vector3f(scale, scale, scale));
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material, 0);
    // Only the sphere is lit by the scene's light probes.
    renderer.SetLightProbeUsage(0);
    if (subset >= 0)
    {
        Renderer::IndexArray subsets;
        subsets.push_back(static_cast<UInt32>(subset));
        renderer.SetMaterialArray(renderer.GetMaterialArray(), subsets);
    }
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, *go.QueryComponent<MeshFilter>());
    writer.AddObject(nextID++, renderer);
    return go;
}

Orvik::GameObject& AddRendererObject(SerializedFileWriter& writer, SInt64& nextID, const std::string& name, Mesh& mesh,
                                     PPtr<Material> material, const Vector3f& position, const Quaternionf& rotation, float scale,
                                     int subset = -1)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    return AddRendererObject(writer, nextID, go, mesh, material, position, rotation, scale, subset);
}
} // namespace

void MapDemoRendererAssets(SerializedFileWriter& writer)
{
    Object** assets = Assets();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    for (int i = 0; i < kDemoRendererAssetCount; ++i)
        writer.MapReference(assets[i]->GetInstanceID(), shared, kDemoRendererFirstLocalID + i);
}

void AddDemoRenderersToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    MapDemoRendererAssets(writer);

    roots.push_back(&AddRendererObject(writer, nextID, kDemoCubeObjectName, AssetMesh(kCubeMesh), AssetMaterial(kCubeMaterial),
                                       Vector3f(-2.5f, 1.85f, 0.0f), AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 0.6f), 1.6f));

    // The lit scene: the ground under everything, the cube at the left, the
    // sphere at the top and a glass pane below the cube, over the horizon
    // (the sky and the ground seen through it).
    // The ground reads the middle of the demo's second lightmap (the cool one).
    // A static box collider under its surface, 0.2 deep, for the world-mode
    // particles to bounce off.
    Orvik::GameObject& ground = CreateGameObject(kDemoGroundObjectName, "Transform", "MeshFilter", "MeshRenderer", "BoxCollider", nullptr);
    ground.QueryComponent<MeshRenderer>()->SetLightmapIndexIntNoDirty(kDemoGroundLightmapIndex, kStaticLightmap);
    ground.QueryComponent<MeshRenderer>()->SetLightmapSTNoDirty(kDemoGroundLightmapST, kStaticLightmap);
    roots.push_back(&AddRendererObject(writer, nextID, ground, AssetMesh(kGroundMesh), AssetMaterial(kGroundMaterial),
                                       Vector3f(0.0f, -3.3f, 2.0f), Quaternionf::identity(), 1.0f));
    BoxCollider& groundCollider = *ground.QueryComponent<BoxCollider>();
    groundCollider.SetSize(Vector3f(16.0f, 0.2f, 16.0f));
    groundCollider.SetCenter(Vector3f(0.0f, -0.1f, 0.0f));
    writer.AddObject(nextID++, groundCollider);
    roots.push_back(&AddRendererObject(writer, nextID, kDemoSphereObjectName, AssetMesh(kSphereMesh), AssetMaterial(kSphereMaterial),
                                       Vector3f(0.3f, 5.0f, 0.0f), Quaternionf::identity(), 1.4f));
    // The sphere blends the demo's light probes (red on the left, blue on the right).
    roots.back()->QueryComponent<MeshRenderer>()->SetLightProbeUsage(1);
    roots.push_back(&AddRendererObject(writer, nextID, kDemoGlassObjectName, AssetMesh(kQuadMesh), AssetMaterial(kGlassMaterial),
                                       Vector3f(-2.15f, -0.45f, -1.5f), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.3f), 1.8f));

    // Ten by five small cubes at half their size in a block at the upper
    // left, behind the reflective sphere, each turned its own way.
    for (int i = 0; i < kDemoSmallMeshCount; ++i)
    {
        const Vector3f position(-4.2f + 0.36f * float(i % 10), 5.5f + 0.36f * float(i / 10), 3.0f);
        const Quaternionf turn = AxisAngleToQuaternion(Normalize(Vector3f(1.0f, float(i % 3), 0.5f)), 0.3f + 0.07f * float(i));
        roots.push_back(&AddRendererObject(writer, nextID, kDemoSmallMeshObjectPrefix + std::to_string(i), AssetMesh(kSmallMesh),
                                           AssetMaterial(kSmallMaterial), position, turn, 0.5f));
    }

    // The static batch: slot 0 of each renderer draws its own submesh of the
    // combined mesh, whose vertices are already in world space.
    for (int i = 0; i < kDemoStaticBatchCount; ++i)
        roots.push_back(&AddRendererObject(writer, nextID, kDemoStaticBatchObjectPrefix + std::to_string(i), AssetMesh(kCombinedMesh),
                                           AssetMaterial(kStaticMaterial), kStaticCentres[i], Quaternionf::identity(), 1.0f, i));
}

void AddDemoRendererAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    Object** assets = Assets();
    for (int i = 0; i < kDemoRendererAssetCount; ++i)
    {
        writer.AddObject(kDemoRendererFirstLocalID + i, *assets[i]);
        preload.m_Assets.push_back(PPtr<Object>(assets[i]->GetInstanceID()));
    }
}

Mesh* GetDemoLitSphereMesh()
{
    return &AssetMesh(kSphereMesh);
}

Mesh* GetDemoCubeMesh()
{
    return &AssetMesh(kCubeMesh);
}

void ReleaseDemoRendererAssets()
{
    for (Object*& asset : s_RendererAssets)
    {
        if (asset != nullptr)
            DestroySingleObject(asset);
        asset = nullptr;
    }
}
