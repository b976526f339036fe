/*
 * Generates sphere meshes that differ in compression, skinning, stream layout and readability, and
 * writes them to a file along with entries in its preload table. The constructor makes, fills and
 * registers each mesh in turn, Build picks the variant by index, and BuildSphere writes the
 * geometry. The instance owns the meshes and destroys them when it goes.
 */
#include "Tools/DemoGame/DemoMeshes.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/PreloadData.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

// The order ties in with the cases in Build and with the local IDs, which are kFirstLocalID plus
// the index.
const char* const DemoMeshes::kNames[kCount] = {"DemoSphere",        "DemoSphereCompressed1", "DemoSphereCompressed3",
                                                "DemoSkinnedSphere", "DemoTwoStreamSphere",   "DemoNonReadableSphere"};

namespace
{
const uint32_t kPosition = 1u << kShaderChannelVertex;
const uint32_t kNormal = 1u << kShaderChannelNormal;
const uint32_t kColor = 1u << kShaderChannelColor;
const uint32_t kUV0 = 1u << kShaderChannelTexCoord0;

// A UV sphere in clip space: colours from the normals, texture coordinates
// from the angles; one triangle submesh.
void BuildSphere(Mesh& mesh, const Vector3f& centre, float radius, const VertexStreamsLayout& streams, bool skinned)
{
    const int rings = 10, segments = 16;
    // 11 × 17 = 187 vertices, well within 16-bit indices. The last column repeats the first one's
    // positions so that the u coordinate can end at 1 instead of wrapping back to 0.
    const uint32_t count = (rings + 1) * (segments + 1);
    if (skinned)
    {
        mesh.ResizeVertices(count, kPosition);
        std::vector<BoneInfluence> skin(count);
        for (uint32_t v = 0; v < count; ++v)
        {
            // Runs from 0 at the first column to 1 at the last. Bone 1's weight rises with it from
            // 0 to 0.5 and bone 0 takes the rest, so the sum stays 1: column 8 gets 0.75 and 0.25.
            const float w = float(v % (segments + 1)) / segments;
            skin[v] = BoneInfluence{{1.0f - w * 0.5f, w * 0.5f, 0, 0}, {0, 1, 0, 0}};
        }
        mesh.SetBoneWeights(skin.data(), count);
        mesh.ResizeVertices(count, kPosition | kNormal | kColor | kUV0);
        SharedMeshData& shared = mesh.GetWritableSharedMeshData();
        // The resize leaves the matrices without values, so both are set below. Two are needed
        // because the weights name bones 0 and 1.
        shared.m_Skinning.m_BindPose.resize_uninitialized(2);
        shared.m_Skinning.m_BindPose[0].SetIdentity();
        shared.m_Skinning.m_BindPose[1].SetIdentity();
    }
    else
        mesh.ResizeVertices(count, kPosition | kNormal | kColor | kUV0, 0, VertexLayouts::kVertexChannelsDefault, streams);

    VertexData& data = mesh.GetWritableVertexData();
    std::vector<Vector3f> normals;
    for (int r = 0; r <= rings; ++r)
    {
        // Ring 0 is the pole at +y and ring 10 the one at -y; all the vertices of a pole ring
        // share one position.
        const float theta = 3.14159265f * r / rings;
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * 3.14159265f * s / segments;
            const uint32_t v = r * (segments + 1) + s;
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            normals.push_back(n);
            const Vector3f p = centre + n * radius;
            const float uv[2] = {float(s) / segments, float(r) / rings};
            // A normal's -1 to 1 maps to 0.5 to 254.5, and blue runs from 55 to 255, so no value
            // leaves a byte's range.
            const uint8_t color[4] = {uint8_t(127.5f + 127 * n.x), uint8_t(127.5f + 127 * n.y), uint8_t(200 * uv[0] + 55), 255};
            // Going through each channel's own pointer and stride lets the same code fill one
            // stream or two.
            std::memcpy(data.GetChannelDataPtr(kShaderChannelVertex) + v * data.GetChannelStride(kShaderChannelVertex), &p, 12);
            std::memcpy(data.GetChannelDataPtr(kShaderChannelNormal) + v * data.GetChannelStride(kShaderChannelNormal), &n, 12);
            std::memcpy(data.GetChannelDataPtr(kShaderChannelColor) + v * data.GetChannelStride(kShaderChannelColor), color, 4);
            std::memcpy(data.GetChannelDataPtr(kShaderChannelTexCoord0) + v * data.GetChannelStride(kShaderChannelTexCoord0), uv, 8);
        }
    }
    dynamic_array<uint8_t, 16>& indexBuffer = mesh.GetWritableSharedMeshData().m_IndexBuffer;
    std::vector<uint16_t> indices;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // The corners of one quad, two on this ring and two on the next: the first quad has a
            // = 0, b = 1, c = 18, d = 17 and gives triangles 0, 1, 18 and 0, 18, 17.
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + 1), c = uint16_t(a + segments + 2),
                           d = uint16_t(a + segments + 1);
            indices.insert(indices.end(), {a, b, c, a, c, d});
        }
    // The buffer counts bytes: 10 × 16 quads make 960 indices, or 1920 bytes.
    indexBuffer.resize_uninitialized(indices.size() * 2);
    std::memcpy(indexBuffer.data(), indices.data(), indices.size() * 2);
    SubMeshContainer& submeshes = mesh.GetWritableSubMeshes();
    submeshes.resize_initialized(1);
    submeshes[0] = SubMesh();
    submeshes[0].indexCount = uint32_t(indices.size());
    mesh.SetChannelsDirty(kShaderChannelsAll, true);
    mesh.UpdateSubMeshVertexRange(0);
    mesh.RecalculateBounds();

    if (skinned)
    {
        // At full weight, 100, the shape moves each vertex 0.05 along its normal, taking the
        // radius from 0.42 to 0.47. `normals` was filled in vertex order, so each delta meets its
        // own vertex.
        BlendShapeData shapes;
        BlendShape swell;
        dynamic_array<Vector3f> deltas(kMemTempAlloc);
        for (const Vector3f& n : normals)
            deltas.push_back(n * 0.05f);
        SetBlendShapeVertices(deltas, dynamic_array<Vector3f>(kMemTempAlloc), dynamic_array<Vector3f>(kMemTempAlloc), shapes.vertices,
                              swell);
        shapes.shapes.push_back(swell);
        shapes.fullWeights.push_back(100.0f);
        BlendShapeChannel channel;
        InitializeChannel("Swell", 0, 1, channel);
        shapes.channels.push_back(channel);
        mesh.SwapBlendShapeData(shapes);
    }
}
} // namespace

void DemoMeshes::Build(int index, Mesh& mesh)
{
    mesh.SetName(kNames[index]);
    const VertexStreamsLayout single = VertexLayouts::kVertexStreamsDefault;
    // Positions and normals go into the first stream, colours and texture coordinates into the
    // second.
    const VertexStreamsLayout two = {{kPosition | kNormal, kColor | kUV0, 0, 0}};
    switch (index)
    {
    case 0:
    case 1:
    case 2:
        // The first three share a place and differ only in compression. Centres half a unit from
        // each axis with radius 0.42 keep the spheres of different quadrants apart.
        BuildSphere(mesh, Vector3f(-0.5f, 0.5f, 0.0f), 0.42f, single, false);
        mesh.SetMeshCompression(static_cast<uint8_t>(index == 0 ? 0 : index == 1 ? 1 : 3));
        break;
    case 3:
        BuildSphere(mesh, Vector3f(0.5f, 0.5f, 0.0f), 0.42f, single, true);
        break;
    case 4:
        BuildSphere(mesh, Vector3f(-0.5f, -0.5f, 0.0f), 0.42f, two, false);
        break;
    default:
        BuildSphere(mesh, Vector3f(0.5f, -0.5f, 0.0f), 0.42f, single, false);
        // Set last, once the vertices and indices have been written.
        mesh.SetIsReadable(false);
        break;
    }
}

DemoMeshes::DemoMeshes(SerializedFileWriter& writer, Object& preload)
{
    // The cast is unchecked, so the caller must pass a PreloadData.
    PreloadData& table = static_cast<PreloadData&>(preload);
    for (int i = 0; i < kCount; ++i)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        mesh->Reset();
        Build(i, *mesh);
        m_Meshes.push_back(mesh);
        writer.AddObject(kFirstLocalID + i, *mesh);
        table.m_Assets.push_back(PPtr<Object>(mesh->GetInstanceID()));
    }
}

DemoMeshes::~DemoMeshes()
{
    for (Object* mesh : m_Meshes)
        DestroySingleObject(mesh);
}
