// The mesh of one detail patch for one render mode: a counting pass sizes
// the arrays, the generation pass places every object in its cell (the
// generator re-seeded per cell, so a rebuild gives the same mesh), on the
// terrain, sized and coloured by noise, thinned by the ordered dither.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/DetailTempBuffer.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{

// A float in [0, 1) from the low 23 bits of the next value.
inline float DetailDraw(Rand& random)
{
    return static_cast<float>(random.Get() & 0x007FFFFFu) * (1.0f / 8388608.0f);
}

inline UInt8 DetailColorByte(float a, float b, float t)
{
    const float v = std::clamp(Lerp(a, b, t), 0.0f, 1.0f);
    return static_cast<UInt8>(v * 255.0f + 0.5f);
}

// The counts of layer k, or null when the layer is of another mode, its
// prototype is gone (a list made shorter and not validated yet) or it has no
// geometry.
const DetailPrototype* DetailUsableLayer(const dynamic_array<DetailPrototype>& prototypes, const DetailPatch& patch, size_t k,
                                         DetailRenderMode mode)
{
    const UInt8 index = patch.layerIndices[k];
    if (index >= prototypes.size())
        return nullptr;
    const DetailPrototype& prototype = prototypes[index];
    if (prototype.renderMode != mode || prototype.vertices.empty())
        return nullptr;
    return &prototype;
}
} // namespace

void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, DetailRenderMode mode, float density, int* vertexCount,
                                                   int* indexCount) const
{
    const int S = m_PatchSamples;
    const size_t cells = static_cast<size_t>(S) * S;
    int vertices = 0, indices = 0;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        const DetailPrototype* prototype = DetailUsableLayer(m_DetailPrototypes, patch, k, mode);
        if (prototype == nullptr || patch.numberOfObjects.size() < (k + 1) * cells)
            continue;
        const int nv = static_cast<int>(prototype->vertices.size());
        const int ni = static_cast<int>(prototype->triangles.size());
        const UInt8* counts = patch.numberOfObjects.data() + k * cells;
        int sum = 0;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x)
            {
                const int n = counts[y * S + x];
                if (n != 0)
                    sum += static_cast<int>(n * density + (kDitherTable[x & 7][y & 7] - 0.5f) / 64.0f);
            }
        const int objects = std::min((kMaxVerticesPerMesh - vertices) / nv, sum);
        indices += ni * objects;
        vertices += nv * objects;
    }
    *vertexCount = vertices;
    *indexCount = indices;
}

Mesh* DetailDatabase::BuildMesh(int x, int y, const Vector3f& terrainSize, DetailRenderMode mode, float density)
{
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return nullptr;
    density = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    int vertexCount = 0, indexCount = 0;
    ComputeVertexAndTriangleCount(m_Patches[x + y * m_PatchCount], mode, density, &vertexCount, &indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = ORVIK_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    mesh->SetHideFlags(DetailDatabase::kHideFlags);
    GenerateMesh(*mesh, x, y, terrainSize, mode, density, vertexCount, indexCount);
    return mesh;
}

void DetailDatabase::GenerateMesh(Mesh& mesh, int patchX, int patchY, const Vector3f& terrainSize, DetailRenderMode mode, float density,
                                  int vertexCount, int indexCount)
{
    const int P = m_PatchCount, S = m_PatchSamples;
    const size_t cells = static_cast<size_t>(S) * S;
    const DetailPatch& patch = m_Patches[patchX + patchY * P];
    const Heightmap& heightmap = m_Owner->GetHeightmap();
    const bool billboard = mode == kDetailBillboardGrass;

    uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                        (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    if (billboard)
        channels |= 1u << kShaderChannelTangent;
    mesh.Clear(true);
    mesh.ResizeVertices(static_cast<uint32_t>(vertexCount), channels, 0, VertexLayouts::kVertexChannelsDefault,
                        VertexLayouts::kVertexStreamsDefault);
    mesh.UnshareMeshData();
    const VertexData& data = mesh.GetWritableVertexData();
    uint8_t* const position = data.GetChannelDataPtr(kShaderChannelVertex);
    uint8_t* const normal = data.GetChannelDataPtr(kShaderChannelNormal);
    uint8_t* const color = data.GetChannelDataPtr(kShaderChannelColor);
    uint8_t* const uv0 = data.GetChannelDataPtr(kShaderChannelTexCoord0);
    uint8_t* const uv1 = data.GetChannelDataPtr(kShaderChannelTexCoord1);
    uint8_t* const tangent = billboard ? data.GetChannelDataPtr(kShaderChannelTangent) : nullptr;
    const size_t sPosition = data.GetChannelStride(kShaderChannelVertex), sNormal = data.GetChannelStride(kShaderChannelNormal),
                 sColor = data.GetChannelStride(kShaderChannelColor), sUV0 = data.GetChannelStride(kShaderChannelTexCoord0),
                 sUV1 = data.GetChannelStride(kShaderChannelTexCoord1),
                 sTangent = billboard ? data.GetChannelStride(kShaderChannelTangent) : 0;
    DetailTempBuffer<UInt16> indices(static_cast<size_t>(indexCount));

    const bool swapRedBlue = gGraphicsCaps.needsVertexColorSwizzle;
    const float cell = 1.0f / (static_cast<float>(P) * static_cast<float>(S));
    int written = 0, indexed = 0;
    float maxHeight = 0.0f, maxHalfWidth = 0.0f;
    // The patch's samples' normals are computed once for all its objects. The
    // bounds grow as the vertices are written.
    Heightmap::SobelCache sobel;
    if (mode != kDetailVertexLit)
        heightmap.PrepareSobelCache(sobel, static_cast<float>(patchX) / P, static_cast<float>(patchY) / P,
                                    static_cast<float>(patchX + 1) / P, static_cast<float>(patchY + 1) / P);
    MinMaxAABB box;

    for (size_t k = 0; k < patch.layerIndices.size() && S > 0; ++k)
    {
        const DetailPrototype* prototype = DetailUsableLayer(m_DetailPrototypes, patch, k, mode);
        if (prototype == nullptr || patch.numberOfObjects.size() < (k + 1) * cells)
            continue;
        const int nv = static_cast<int>(prototype->vertices.size());
        const int ni = static_cast<int>(prototype->triangles.size());
        const bool hasNormals = prototype->normals.size() == static_cast<size_t>(nv);
        const UInt8* counts = patch.numberOfObjects.data() + k * cells;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x)
            {
                const int n = counts[y * S + x];
                if (n == 0)
                    continue;
                const uint32_t cellIndex = static_cast<uint32_t>(k * cells + static_cast<size_t>(y) * S + x);
                const int m = std::min(n, (kMaxVerticesPerMesh - written) / nv);
                m_Random.SetSeed(cellIndex +
                                 1013u * (static_cast<uint32_t>(P) * static_cast<uint32_t>(patchX) + static_cast<uint32_t>(patchY)));
                const int objects = static_cast<int>((kDitherTable[x & 7][y & 7] - 0.5f) / 64.0f + m * density);
                // The cell's corner in the whole terrain, the same for all its objects.
                const float cellX = x / (static_cast<float>(S) * P) + static_cast<float>(patchX) / P;
                const float cellZ = y / (static_cast<float>(S) * P) + static_cast<float>(patchY) / P;
                for (int o = 0; o < objects; ++o)
                {
                    // The counting pass caps a layer after density, this one
                    // a cell before it: never past the counted arrays.
                    if (written + nv > vertexCount || indexed + ni > indexCount)
                        break;
                    const float r1 = DetailDraw(m_Random), r2 = DetailDraw(m_Random);
                    const float nx = cellX + r1 * cell;
                    const float nz = cellZ + r2 * cell;
                    const Vector3f p(nx * terrainSize.x, heightmap.GetInterpolatedHeight(nx, nz), nz * terrainSize.z);
                    const float t = (PerlinNoise::Noise(p.x * prototype->noiseSpread, p.z * prototype->noiseSpread) + 0.69f) / 1.483f;
                    UInt8 tint[4] = {DetailColorByte(prototype->dryColor.r, prototype->healthyColor.r, t),
                                     DetailColorByte(prototype->dryColor.g, prototype->healthyColor.g, t),
                                     DetailColorByte(prototype->dryColor.b, prototype->healthyColor.b, t),
                                     DetailColorByte(prototype->dryColor.a, prototype->healthyColor.a, t)};
                    const float width = Lerp(prototype->minWidth, prototype->maxWidth, t);
                    const float height = Lerp(prototype->minHeight, prototype->maxHeight, t);
                    Vector3f terrainNormal(0.0f, 1.0f, 0.0f);
                    if (mode != kDetailVertexLit)
                        terrainNormal = heightmap.GetInterpolatedNormal(nx, nz, sobel);
                    Matrix4x4f placement;
                    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
                    const float halfWidth = 0.5f * width;
                    if (billboard)
                    {
                        maxHeight = std::max(maxHeight, height);
                        maxHalfWidth = std::max(maxHalfWidth, halfWidth);
                    }
                    else
                    {
                        const float r3 = DetailDraw(m_Random);
                        rotation = Quaternionf(0.0f, std::sin(r3 * 3.14159265f), 0.0f, std::cos(r3 * 3.14159265f));
                        placement.SetTRS(p, rotation, Vector3f(width, height, width));
                    }
                    const Vector4f offsets[4] = {Vector4f(-halfWidth, 0.0f, 0.0f, 0.0f), Vector4f(-halfWidth, height, 0.0f, 0.0f),
                                                 Vector4f(halfWidth, height, 0.0f, 0.0f), Vector4f(halfWidth, 0.0f, 0.0f, 0.0f)};
                    for (int i = 0; i < nv; ++i)
                    {
                        const size_t v = static_cast<size_t>(written + i);
                        Vector3f out = billboard ? p : placement.MultiplyPoint3(prototype->vertices[i]);
                        box.Encapsulate(out);
                        std::memcpy(position + v * sPosition, &out, sizeof(Vector3f));
                        Vector3f n3 = terrainNormal;
                        if (mode == kDetailVertexLit)
                            n3 = RotateVectorByQuat(rotation, hasNormals ? prototype->normals[i] : Vector3f(0.0f, 1.0f, 0.0f));
                        std::memcpy(normal + v * sNormal, &n3, sizeof(Vector3f));
                        const Vector2f uv = static_cast<size_t>(i) < prototype->uvs.size() ? prototype->uvs[i] : Vector2f(0.0f, 0.0f);
                        std::memcpy(uv0 + v * sUV0, &uv, sizeof(Vector2f));
                        const Vector2f spot(nx, nz);
                        std::memcpy(uv1 + v * sUV1, &spot, sizeof(Vector2f));
                        if (billboard)
                            std::memcpy(tangent + v * sTangent, &offsets[i & 3], sizeof(Vector4f));
                        const ColorRGBA32 base =
                            static_cast<size_t>(i) < prototype->colors.size() ? prototype->colors[i] : ColorRGBA32(255, 255, 255, 255);
                        UInt8 rgba[4] = {
                            static_cast<UInt8>((base.r * (tint[0] + 1)) >> 8), static_cast<UInt8>((base.g * (tint[1] + 1)) >> 8),
                            static_cast<UInt8>((base.b * (tint[2] + 1)) >> 8), static_cast<UInt8>((base.a * (tint[3] + 1)) >> 8)};
                        if (swapRedBlue)
                            std::swap(rgba[0], rgba[2]);
                        std::memcpy(color + v * sColor, rgba, 4);
                    }
                    for (int j = 0; j < ni; ++j)
                        indices[static_cast<size_t>(indexed + j)] = static_cast<UInt16>(prototype->triangles[j] + written);
                    written += nv;
                    indexed += ni;
                }
            }
    }

    if (written != vertexCount)
        mesh.ResizeVertices(static_cast<uint32_t>(written), channels, 0, VertexLayouts::kVertexChannelsDefault,
                            VertexLayouts::kVertexStreamsDefault);
    mesh.SetColorsInDeviceOrder(swapRedBlue);
    // The bounds of the vertices written, then the indices over the whole
    // mesh (which takes those bounds without another scan).
    AABB bounds = written > 0 ? AABB(box) : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    if (billboard)
    {
        Vector3f center = bounds.GetCenter(), extent = bounds.GetExtent();
        center.y += maxHeight * 0.5f;
        extent.y += maxHeight * 0.5f;
        const float side = std::max(maxHeight, maxHalfWidth);
        extent.x += side;
        extent.z += side;
        bounds = AABB(center, extent);
    }
    mesh.SetBounds(bounds);
    mesh.SetIndicesComplex(indices.data(), static_cast<uint32_t>(indexed), 0, kPrimitiveTriangles,
                           Mesh::kSetIndicesSource16Bit | Mesh::kSetIndicesWholeMesh);
    mesh.SetChannelsDirty(channels, true);
}
