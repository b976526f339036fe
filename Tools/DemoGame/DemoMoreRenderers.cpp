/*
 * Builds seven assets in memory and the game objects that draw with them, for two serialized
 * files: the assets go to the shared one, the objects to the scene. MoreAssets makes the assets on
 * first use and keeps them in a static table. A scene writer gets MapDemoMoreAssets first, so that
 * references by instance ID lead to the shared file; the scene functions then take consecutive
 * local IDs from nextID, so the order of their calls decides those IDs. The table has to stay
 * unreleased while either file still refers to it, since assets built again are new objects.
 */
#include "Tools/DemoGame/DemoMoreRenderers.h"

#include <cmath>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoSkinnedObjectName = "Demo Skinned Cylinder";
const char* const kDemoBendingBoneParentName = "Demo Bone 0";
const char* const kDemoBendingBoneName = "Demo Bone 1";
const char* const kDemoLODGroupObjectName = "Demo LOD Group";
const char* const kDemoLODDetailedObjectName = "Demo LOD Detailed";
const char* const kDemoLODCoarseObjectName = "Demo LOD Coarse";
const char* const kDemoLineObjectName = "Demo Line";
const char* const kDemoTrailObjectName = "Demo Spinner";
const char* const kDemoSpriteObjectPrefix = "Demo Sprite ";
const char* const kDemoQuadSpriteName = "DemoQuadSprite";
const char* const kDemoTightSpriteName = "DemoTightSprite";
const float kDemoLinePoints[kDemoLinePointCount][3] = {
    {-4.0f, 4.5f, 1.0f}, {-3.0f, 5.0f, 1.0f}, {-2.0f, 4.5f, 1.0f}, {-1.0f, 5.0f, 1.0f}, {0.0f, 4.5f, 1.0f}};

namespace
{
// The order is part of the file format: an asset's index is also its offset from
// kDemoMoreFirstLocalID, so the material (3) is local ID 703. Two more things rest on it:
// MoreAssets tests slot 0 to see whether the table is built, and the release, which runs
// backwards, needs the sprites after their texture.
enum MoreAssetIndex
{
    kCylinderMesh,
    kDetailedMesh,
    kCoarseMesh,
    kMaterial,
    kSpriteTexture,
    kQuadSprite,
    kTightSprite,
};

// Nine rings make eight bands 0.25 high, and 9 x 8 = 72 vertices in all.
const int kCylinderRings = 9;
const int kCylinderSides = 8;
const int kSpriteTextureSize = 64;

Mesh* NewMoreMesh(const char* name)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->SetName(name);
    return mesh;
}

// A cylinder of radius 0.3 along y from 0 to 2: bone 0 at the origin, bone 1
// at y = 1 (bind poses the inverses of those places); vertices below 0.5
// follow bone 0, above 1.5 bone 1, blended between. One blend-shape channel
// "bulge" (one frame of full weight 100) widens the top ring by 0.2.
Mesh* MakeCylinder(const char* name)
{
    // These arrays run in parallel, one entry per vertex, ring by ring from the bottom: vertex r *
    // kCylinderSides + s. The blend-shape deltas and the bone weights rely on this same order.
    std::vector<Vector3f> positions, normals, bulge;
    std::vector<BoneInfluence> weights;
    for (int r = 0; r < kCylinderRings; ++r)
        for (int s = 0; s < kCylinderSides; ++s)
        {
            const float angle = 6.2831853f * float(s) / float(kCylinderSides);
            const Vector3f n(std::cos(angle), 0.0f, std::sin(angle));
            const float y = 2.0f * float(r) / float(kCylinderRings - 1);
            positions.push_back(Vector3f(0.3f * n.x, y, 0.3f * n.z));
            normals.push_back(n);
            // The normal is horizontal, so the delta is purely outwards: the top radius goes from
            // 0.3 to 0.5 at full weight.
            bulge.push_back(r == kCylinderRings - 1 ? n * 0.2f : Vector3f::zero);
            // The share of bone 1, clamped to 0..1 so that the two weights add up to 1. The ring
            // at y = 0.75 gets 0.25, that is 0.75 of bone 0 and 0.25 of bone 1; the ring at y = 1
            // gets half of each.
            const float a = std::fmin(1.0f, std::fmax(0.0f, y - 0.5f));
            weights.push_back(BoneInfluence{{1.0f - a, a, 0, 0}, {0, 1, 0, 0}});
        }
    std::vector<uint16_t> indices;
    for (int r = 0; r + 1 < kCylinderRings; ++r)
        for (int s = 0; s < kCylinderSides; ++s)
        {
            // The last side wraps to the first instead of using a doubled seam column: for r = 0
            // and s = 7, a = 7, b = 0, c = 15 and d = 8.
            const uint16_t a = uint16_t(r * kCylinderSides + s), b = uint16_t(r * kCylinderSides + (s + 1) % kCylinderSides);
            const uint16_t c = uint16_t(a + kCylinderSides), d = uint16_t(b + kCylinderSides);
            // In both triangles the cross product of the first two edges points outwards, like the
            // normals. There are no caps: the tube is open at both ends.
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    Mesh* mesh = NewMoreMesh(name);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    Matrix4x4f bind[2];
    bind[0].SetIdentity();
    bind[1].SetIdentity();
    // Takes a vertex at y = 1 to the origin of bone 1. The scene puts that bone at local (0, 1,
    // 0), which cancels this, so the unbent mesh keeps its shape; moving either place alone would
    // shift the upper half.
    bind[1].SetPosition(Vector3f(0, -1, 0));
    mesh->SetBindposes(bind, 2);
    mesh->SetBoneWeights(weights.data(), uint32_t(weights.size()));
    BlendShapeData data;
    dynamic_array<Vector3f> deltas(kMemTempAlloc), none(kMemTempAlloc);
    deltas.assign(bulge.begin(), bulge.end());
    BlendShape shape;
    // Only position deltas are supplied; the two other delta arrays stay empty. The shape filled
    // in here, its full weight and the channel naming it are pushed as one entry each, so index 0
    // means the same frame in both lists.
    SetBlendShapeVertices(deltas, none, none, data.vertices, shape);
    data.shapes.push_back(shape);
    data.fullWeights.push_back(100.0f);
    BlendShapeChannel channel;
    InitializeChannel("bulge", 0, 1, channel);
    data.channels.push_back(channel);
    mesh->SwapBlendShapeData(data);
    mesh->RecalculateBounds();
    return mesh;
}

// A sphere of radius 0.6 of `segments` around and segments / 2 rings.
Mesh* MakeSphere(const char* name, int segments)
{
    // Rows run from the +y pole down, and the seam column is stored twice (s = 0 and s =
    // segments), giving (rings + 1) * (segments + 1) vertices: 13 x 25 = 325 for 24 segments, 4 x
    // 7 = 28 for 6. That number must stay within 65536 for the 16-bit indices. Below 4 segments
    // there is no ring between the poles, so the shape has no volume.
    std::vector<Vector3f> positions, normals;
    const int rings = segments / 2;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            const float theta = 3.14159265f * float(r) / float(rings);
            const float phi = 6.2831853f * float(s) / float(segments);
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            positions.push_back(n * 0.6f);
            normals.push_back(n);
        }
    std::vector<uint16_t> indices;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + segments + 1), d = uint16_t(c + 1);
            // The rows go downwards here, unlike the cylinder's, so the corners are listed in
            // another order to face outwards as well. At the poles a whole row shares one
            // position, so one triangle of each pair there has no area.
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    Mesh* mesh = NewMoreMesh(name);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

// A readable RGBA texture: transparent, with an opaque disc in the left
// half (what the tight sprite traces) and an opaque block in the right.
Texture2D* MakeSpriteTexture()
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->SetName("DemoSpriteTexture");
    texture->InitTexture(kSpriteTextureSize, kSpriteTextureSize, kTexFormatRGBA32);
    std::vector<ColorRGBA32> pixels(kSpriteTextureSize * kSpriteTextureSize, ColorRGBA32(0, 0, 0, 0));
    for (int y = 0; y < kSpriteTextureSize; ++y)
        for (int x = 0; x < kSpriteTextureSize; ++x)
        {
            // Distance from the pixel's centre to the disc's centre (16, 32). With radius 14 the
            // disc fills x 2 to 29 and y 18 to 45, which leaves a transparent margin of two pixels
            // inside the tight sprite's rect (0, 16, 32, 32). The block matches the quad sprite's
            // rect (36, 20, 24, 24) exactly. Change the shapes and the rects in MoreAssets
            // together.
            const float dx = float(x) + 0.5f - 16.0f, dy = float(y) + 0.5f - 32.0f;
            if (x < 32 && dx * dx + dy * dy < 14.0f * 14.0f)
                pixels[y * kSpriteTextureSize + x] = ColorRGBA32(250, 200, 40, 255);
            else if (x >= 36 && x < 60 && y >= 20 && y < 44)
                pixels[y * kSpriteTextureSize + x] = ColorRGBA32(60, 120, 230, 255);
        }
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
}

Sprite* MakeSprite(const char* name, Texture2D& texture, const Rectf& rect, SpriteMeshType type)
{
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(CLASS_Sprite, 0, kMemBaseObject, kCreateRegistered));
    sprite->Reset();
    sprite->SetName(name);
    // Pivot in the middle, 100 pixels to a unit and no border: the 24-pixel block becomes 0.24
    // units wide, the 32-pixel rect 0.32.
    sprite->Initialize(&texture, rect, Vector2f(0.5f, 0.5f), 100.0f, 1, type, Vector4f(0, 0, 0, 0));
    return sprite;
}

// Null until MoreAssets fills it and again after ReleaseDemoMoreAssets; the functions here share
// these objects and do not copy them.
Object* s_MoreAssets[kDemoMoreAssetCount] = {};

Object** MoreAssets()
{
    // Slot 0 stands for the whole table: either all slots are filled or none, so nothing may fill
    // or clear a single slot on its own. Later calls return the same objects, which keeps the
    // instance IDs given to MapReference valid.
    if (s_MoreAssets[0] == nullptr)
    {
        s_MoreAssets[kCylinderMesh] = MakeCylinder("DemoSkinnedCylinder");
        s_MoreAssets[kDetailedMesh] = MakeSphere("DemoLODDetailedSphere", 24);
        s_MoreAssets[kCoarseMesh] = MakeSphere("DemoLODCoarseSphere", 6);
        Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
        material->ResetWithShader(GetDemoUnlitColourShader());
        material->SetName("DemoMoreMaterial");
        // Set straight in the saved properties; this one colour tints whatever uses the shared
        // material, from the spheres to the sprites.
        material->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = ColorRGBAf(0.85f, 0.3f, 0.6f, 1.0f);
        s_MoreAssets[kMaterial] = material;
        Texture2D* texture = MakeSpriteTexture();
        s_MoreAssets[kSpriteTexture] = texture;
        // The block as a quad, the disc traced tight (its rect is 32 x 32 so
        // the outline is generated).
        s_MoreAssets[kQuadSprite] = MakeSprite(kDemoQuadSpriteName, *texture, Rectf(36, 20, 24, 24), kSpriteMeshTypeFullRect);
        s_MoreAssets[kTightSprite] = MakeSprite(kDemoTightSpriteName, *texture, Rectf(0, 16, 32, 32), kSpriteMeshTypeTight);
    }
    return s_MoreAssets;
}

// The cast is unchecked: T has to be the type stored at that index, as Mesh is for kCylinderMesh.
template <class T> T& Asset(MoreAssetIndex index)
{
    return *static_cast<T*>(MoreAssets()[index]);
}

PPtr<Material> TheMaterial()
{
    return PPtr<Material>(MoreAssets()[kMaterial]->GetInstanceID());
}

void UseMaterial(Renderer& renderer)
{
    // The slot has to exist before slot 0 can be set.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(TheMaterial(), 0);
}

// A mesh-filter-and-renderer child of `parent`.
Orvik::GameObject& AddMeshChild(SerializedFileWriter& writer, SInt64& nextID, const char* name, Mesh& mesh, Transform& parent)
{
    // Uses four IDs: object, transform, filter, renderer. The child is not added to any root list,
    // because it belongs to its parent. The nullptr ends the list of component names.
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    go.GetTransform().SetParent(&parent, kKeepWorldPose);
    // Parenting keeps the world pose, so a child made at the origin would otherwise sit at the
    // parent's negated offset: (-2.6, -0.9, 0) under the LOD root.
    go.GetTransform().SetLocalPosition(Vector3f::zero);
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
    UseMaterial(*go.QueryComponent<MeshRenderer>());
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, *go.QueryComponent<MeshFilter>());
    writer.AddObject(nextID++, *go.QueryComponent<MeshRenderer>());
    return go;
}
} // namespace

Mesh* MakeDemoCylinderMesh(const char* name)
{
    // This mesh does not enter the asset table, so ReleaseDemoMoreAssets leaves it alone.
    return MakeCylinder(name);
}

void MapDemoMoreAssets(SerializedFileWriter& writer)
{
    Object** assets = MoreAssets();
    const int shared = writer.AddExternal(FileIdentifier("sharedassets0.assets", OrvikGUID(), 0));
    // The quad sprite (index 5) is mapped to local ID 705. AddDemoMoreAssetsToSharedAssets writes
    // by the same formula; if the two differed, scene references would lead to the wrong asset.
    for (int i = 0; i < kDemoMoreAssetCount; ++i)
        writer.MapReference(assets[i]->GetInstanceID(), shared, kDemoMoreFirstLocalID + i);
}

void AddDemoSkinnedToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // Standing on the ground at the lower left, beside the billboard trees.
    Orvik::GameObject& body = CreateGameObject(kDemoSkinnedObjectName, "Transform", "SkinnedMeshRenderer", nullptr);
    body.GetTransform().SetLocalPosition(Vector3f(-0.7f, -3.3f, 3.0f));
    Orvik::GameObject& bone0 = CreateGameObject(kDemoBendingBoneParentName, "Transform", nullptr);
    Orvik::GameObject& bone1 = CreateGameObject(kDemoBendingBoneName, "Transform", nullptr);
    // As in AddMeshChild, the local position is set after parenting. The chain is body, bone 0,
    // bone 1, so turning bone 1 moves only what is weighted to it.
    bone0.GetTransform().SetParent(&body.GetTransform(), kKeepWorldPose);
    bone0.GetTransform().SetLocalPosition(Vector3f::zero);
    bone1.GetTransform().SetParent(&bone0.GetTransform(), kKeepWorldPose);
    bone1.GetTransform().SetLocalPosition(Vector3f(0, 1, 0));
    SkinnedMeshRenderer& renderer = *body.QueryComponent<SkinnedMeshRenderer>();
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    // The order must match the bone indices in the weights and the bind poses: bone 0 first, then
    // bone 1.
    bones.push_back(PPtr<Transform>(&bone0.GetTransform()));
    bones.push_back(PPtr<Transform>(&bone1.GetTransform()));
    renderer.Setup(&Asset<Mesh>(kCylinderMesh), bones);
    renderer.SetRootBone(PPtr<Transform>(&bone0.GetTransform()));
    // Two bones per vertex, the most that MakeCylinder assigns.
    renderer.SetQuality(2);
    // Half of the full weight 100: the top ring is widened by 0.1, to a radius of 0.4.
    renderer.SetBlendShapeWeight(0, 50.0f);
    // Room for the bend either way.
    renderer.SetLocalAABB(AABB(Vector3f(0, 1, 0), Vector3f(2.2f, 2.2f, 0.6f)));
    UseMaterial(renderer);
    // Seven IDs in all: three for the body, then two for each bone. Only the body becomes a root,
    // as the bones hang below it.
    writer.AddObject(nextID++, body);
    writer.AddObject(nextID++, body.GetTransform());
    writer.AddObject(nextID++, renderer);
    for (Orvik::GameObject* bone : {&bone0, &bone1})
    {
        writer.AddObject(nextID++, *bone);
        writer.AddObject(nextID++, bone->GetTransform());
    }
    roots.push_back(&body);
}

void AddDemoLODAndLinesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // The LOD group: the detailed sphere while it covers more than 7.5% of
    // the screen's height, the coarse one down to 2%, then nothing. The
    // cameras start about 10.3 units away (10%: detailed); the left one backs
    // away to about 18.2 (5.7%: coarse) for the driver's far screenshot. It
    // stands at the right, below the static batch.
    Orvik::GameObject& root = CreateGameObject(kDemoLODGroupObjectName, "Transform", "LODGroup", nullptr);
    root.GetTransform().SetLocalPosition(Vector3f(2.6f, 0.9f, 0.0f));
    // The children are written before their root, so they take the first eight of the seventeen
    // IDs used by this function.
    Orvik::GameObject& detailed = AddMeshChild(writer, nextID, kDemoLODDetailedObjectName, Asset<Mesh>(kDetailedMesh), root.GetTransform());
    Orvik::GameObject& coarse = AddMeshChild(writer, nextID, kDemoLODCoarseObjectName, Asset<Mesh>(kCoarseMesh), root.GetTransform());
    LODGroup& group = *root.QueryComponent<LODGroup>();
    LODGroup::LODArray lods(kMemTempAlloc);
    lods.resize_initialized(2);
    // The heights have to fall from one level to the next. A sphere covering 5% of the screen
    // fails 0.075 but passes 0.02, so it is drawn coarse.
    lods[0].screenRelativeHeight = 0.075f;
    lods[0].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(detailed.QueryComponent<MeshRenderer>())});
    lods[1].screenRelativeHeight = 0.02f;
    lods[1].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(coarse.QueryComponent<MeshRenderer>())});
    group.SetLODArray(lods);
    group.SetLocalReferencePoint(Vector3f::zero);
    // The diameter of both spheres, 2 x 0.6; it has to follow the radius in MakeSphere, or the
    // switches come at other distances.
    group.SetSize(1.2f);
    writer.AddObject(nextID++, root);
    writer.AddObject(nextID++, root.GetTransform());
    writer.AddObject(nextID++, group);
    roots.push_back(&root);

    // The line: five points in world space, 0.3 wide narrowing to 0.05,
    // red fading to transparent blue.
    Orvik::GameObject& lineObject = CreateGameObject(kDemoLineObjectName, "Transform", "LineRenderer", nullptr);
    LineRenderer& line = *lineObject.QueryComponent<LineRenderer>();
    // The points are taken as they are, so the object's own transform, left where it was created,
    // does not move them.
    line.SetUseWorldSpace(true);
    // The count comes first, as SetPosition fills points that already exist.
    line.SetVertexCount(kDemoLinePointCount);
    for (int i = 0; i < kDemoLinePointCount; ++i)
        line.SetPosition(i, Vector3f(kDemoLinePoints[i][0], kDemoLinePoints[i][1], kDemoLinePoints[i][2]));
    line.SetWidth(0.3f, 0.05f);
    line.SetColors(ColorRGBAf(1.0f, 0.1f, 0.1f, 1.0f), ColorRGBAf(0.1f, 0.2f, 1.0f, 0.2f));
    UseMaterial(line);
    writer.AddObject(nextID++, lineObject);
    writer.AddObject(nextID++, lineObject.GetTransform());
    writer.AddObject(nextID++, line);
    roots.push_back(&lineObject);

    // The spinner the demo driver circles about this point, leaving a trail
    // of one second, among the particle systems at the lower right (one of
    // them simulates on it).
    Orvik::GameObject& spinner = CreateGameObject(kDemoTrailObjectName, "Transform", "TrailRenderer", nullptr);
    spinner.GetTransform().SetLocalPosition(Vector3f(1.6f, -1.4f, -1.0f));
    TrailRenderer& trail = *spinner.QueryComponent<TrailRenderer>();
    trail.SetTime(1.0f);
    trail.SetStartWidth(0.25f);
    trail.SetEndWidth(0.0f);
    trail.SetMinVertexDistance(0.05f);
    // With autodestruct the spinner would be destroyed once it stood still and its trail had
    // faded.
    trail.SetAutodestruct(false);
    for (int i = 0; i < 5; ++i)
        trail.SetColor(i, ColorRGBA32(255, uint8_t(60 * i), 40, uint8_t(255 - 60 * i)));
    UseMaterial(trail);
    writer.AddObject(nextID++, spinner);
    writer.AddObject(nextID++, spinner.GetTransform());
    writer.AddObject(nextID++, trail);
    roots.push_back(&spinner);
}

void AddDemoSpritesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // Twenty by fifteen sprites at half their size in a block at the back,
    // upper right, the quad and the tight one alternating, every one sharing
    // the material.
    for (int i = 0; i < kDemoSpriteRendererCount; ++i)
    {
        Orvik::GameObject& go = CreateGameObject(kDemoSpriteObjectPrefix + std::to_string(i), "Transform", "SpriteRenderer", nullptr);
        // Twenty to a row: i = 21 is column 1 of row 1, at (1.01, 4.61), and the last, 299, is
        // column 19 of row 14, at (4.79, 7.34).
        go.GetTransform().SetLocalPosition(Vector3f(0.8f + 0.21f * float(i % 20), 4.4f + 0.21f * float(i / 20), 3.0f));
        go.GetTransform().SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
        SpriteRenderer& renderer = *go.QueryComponent<SpriteRenderer>();
        // Twenty is even, so i % 2 follows the column: a column shows the same sprite in all its
        // rows.
        renderer.SetSprite(PPtr<Sprite>(MoreAssets()[i % 2 == 0 ? kQuadSprite : kTightSprite]->GetInstanceID()));
        UseMaterial(renderer);
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        writer.AddObject(nextID++, renderer);
        roots.push_back(&go);
    }
}

void UseDemoMoreMaterial(Renderer& renderer)
{
    UseMaterial(renderer);
}

void UseDemoQuadSprite(SpriteRenderer& renderer)
{
    renderer.SetSprite(PPtr<Sprite>(MoreAssets()[kQuadSprite]->GetInstanceID()));
    UseMaterial(renderer);
}

void AddDemoMoreAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    // Checked before the cast below; for another type nothing is written, neither the assets nor
    // the table entries.
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    Object** assets = MoreAssets();
    for (int i = 0; i < kDemoMoreAssetCount; ++i)
    {
        writer.AddObject(kDemoMoreFirstLocalID + i, *assets[i]);
        preload.m_Assets.push_back(PPtr<Object>(assets[i]->GetInstanceID()));
    }
}

void ReleaseDemoMoreAssets()
{
    // Sprites before their texture.
    for (int i = kDemoMoreAssetCount - 1; i >= 0; --i)
    {
        // Empty slots are skipped, so a call before anything was built, or a second call, does
        // nothing. Clearing slot 0 lets MoreAssets build a new set.
        if (s_MoreAssets[i] != nullptr)
            DestroySingleObject(s_MoreAssets[i]);
        s_MoreAssets[i] = nullptr;
    }
}

void AddDemoNetworkViewToScene(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& spinner)
{
    std::string error;
    NetworkView* view = static_cast<NetworkView*>(AddComponent(spinner, "NetworkView", &error));
    // On failure the message is logged and nextID stays as it was, so no gap is left in the IDs.
    if (view == nullptr)
    {
        ErrorString("The demo's network view could not be added: " + error);
        return;
    }
    view->SetObserved(&spinner.GetTransform());
    NetworkViewID id;
    // A fixed scene ID rather than one allocated at run time, so the view has the same ID whenever
    // this scene is loaded.
    id.SetSceneID(kDemoSpinnerSceneViewID);
    view->SetViewID(id);
    writer.AddObject(nextID++, *view);
}
