/*
 * Builds the two meshes a sky is drawn on, a textured cube and a sphere whose vertices carry their
 * own direction, and keeps one vertex buffer for each. The cube comes from a constant table filled
 * at start-up, while the sphere is computed when its buffer is first requested, by subdividing an
 * octahedron and refining it near the horizon. Buffers are created on demand and shared through
 * file-level pointers until ReleaseSkyboxVertexBuffers drops them, after which the next request
 * builds them again. Vertex declarations are looked up per request, because they depend on the
 * channels a shader pass reads.
 */
#include "Runtime/Camera/SkyboxGenerator.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"

// Three perpendicular axes per cube face. The third is the reverse of the face's direction and
// equals the cross product of the first two; for +X, (0,0,-1) x (0,-1,0) = (-1,0,0). Keep this
// relation when changing an entry, or that face is mirrored.
const Vector3f kCubemapOrthoBases[6][3] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)}, // +X
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},   // -X
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},   // +Y
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},   // -Y
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},  // +Z
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},  // -Z
};

namespace
{
const uint32_t kWhite = 0xFFFFFFFFu;

// Corners c0..c3 of each face.
const float kFaceCorners[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     // front, z = +1
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}, // back, z = -1
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     // x = +1
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}, // x = -1
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     // up, y = +1
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, // down, y = -1
};

// Expands four corners per face into two triangles, (0,1,2) and (0,2,3), because the cube is drawn
// without an index buffer. The order of the faces is also the order of a six-sided material's
// passes.
struct SixFaceTable
{
    SkyboxGenerator::SixFaceVertex vertices[SkyboxGenerator::kSixFaceVertexCount];
    SixFaceTable()
    {
        static const float kUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (int face = 0; face < 6; ++face)
        {
            for (int i = 0; i < 6; ++i)
            {
                const int corner = kOrder[i];
                const float* p = kFaceCorners[face][corner];
                // For example, face 1 with i = 4 uses corner 2, so vertex 10 gets position
                // (-1,-1,-1) and texture coordinate (1,0).
                vertices[face * 6 + i] = {p[0], p[1], p[2], kWhite, kUV[corner][0], kUV[corner][1]};
            }
        }
    }
};

// Filled by the start-up initialiser, before any scene loads.
const SixFaceTable kSkyboxVB;

// Null means not built yet. The vertex count belongs to the sphere buffer and must be set and
// cleared together with it.
VertexBuffer* gSkyboxVBO = nullptr;
VertexBuffer* gSkyboxVBOUVW = nullptr;
int gCubemapSkyboxVertexCount = 0;

typedef SkyboxGenerator::CubemapSkyboxVertex SphereVertex;

// Puts the point on the unit sphere and stores the same vector as the texture coordinate, so a
// cube map can be sampled by direction. The point must not be the origin, which has no direction.
SphereVertex MakeVertex(const Vector3f& p)
{
    const Vector3f n = Normalize(p);
    return {n, kWhite, n};
}

SphereVertex Midpoint(const SphereVertex& p, const SphereVertex& q)
{
    // The average of two points on the sphere lies inside it and is pushed back out: (1,0,0) and
    // (0,1,0) average to (0.5,0.5,0) and become about (0.707,0.707,0).
    return MakeVertex(p.position * 0.5f + q.position * 0.5f);
}

void Push(std::vector<SphereVertex>& out, const SphereVertex& a, const SphereVertex& b, const SphereVertex& c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// Replaces each triangle by four, cut at the edge midpoints, all keeping the winding of the
// original. The result goes into a second vector because a, b and c refer into the first one,
// which must not change during the loop.
void Subdivide(std::vector<SphereVertex>& vertices)
{
    std::vector<SphereVertex> out;
    out.reserve(vertices.size() * 4);
    for (size_t i = 0; i + 2 < vertices.size(); i += 3)
    {
        const SphereVertex &a = vertices[i], &b = vertices[i + 1], &c = vertices[i + 2];
        const SphereVertex ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
        Push(out, a, ab, ca);
        Push(out, ab, b, bc);
        Push(out, bc, ca, ab);
        Push(out, c, ca, bc);
    }
    vertices.swap(out);
}

// Splits a triangle into three if all its corners lie within threshold of height 0, and copies it
// unchanged otherwise. The two edges cut are those meeting at r, so the new vertices add detail in
// height rather than around the horizon.
void RefineHorizon(std::vector<SphereVertex>& vertices, float threshold)
{
    std::vector<SphereVertex> out;
    out.reserve(vertices.size() * 2);
    for (size_t i = 0; i + 2 < vertices.size(); i += 3)
    {
        const SphereVertex &a = vertices[i], &b = vertices[i + 1], &c = vertices[i + 2];
        if (std::fabs(a.position.y) > threshold || std::fabs(b.position.y) > threshold || std::fabs(c.position.y) > threshold)
        {
            Push(out, a, b, c);
            continue;
        }
        // Split across the edge with the smallest change in height.
        const float dab = std::fabs(a.position.y - b.position.y);
        const float dbc = std::fabs(b.position.y - c.position.y);
        const float dca = std::fabs(c.position.y - a.position.y);
        const SphereVertex *p, *q, *r;
        // Each choice is a rotation of a, b, c, never a swap, so the winding survives. The edge
        // p-q stays whole and r is the corner opposite it.
        if (dab < dbc && dab < dca)
            p = &a, q = &b, r = &c;
        else if (dbc < dab && dbc < dca)
            p = &b, q = &c, r = &a;
        else
            p = &c, q = &a, r = &b;
        const SphereVertex m1 = Midpoint(*p, *r);
        const SphereVertex m2 = Midpoint(*q, *r);
        Push(out, *r, m1, m2);
        // Cutting off the tip at r leaves the four-sided piece p, q, m2, m1. It is divided along
        // the shorter of its diagonals, which avoids thin triangles.
        if (SqrMagnitude(m2.position - p->position) > SqrMagnitude(m1.position - q->position))
        {
            Push(out, m1, *p, *q);
            Push(out, m2, m1, *q);
        }
        else
        {
            Push(out, m2, m1, *p);
            Push(out, m2, *p, *q);
        }
    }
    vertices.swap(out);
}

VertexDeclaration* DeclarationFor(const VertexChannelsInfo& layout, uint32_t channels)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return nullptr;
    // Without a format manager the device is asked directly, and the channel mask then plays no
    // part.
    if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
        return formats->GetMeshVertexFormat(layout)->GetVertexDeclaration(channels, nullptr);
    return device->GetVertexDeclaration(layout);
}

VertexChannelsInfo SkyboxLayout(int texCoordDimension)
{
    VertexChannelsInfo layout;
    // Offsets follow the vertex structs: position at 0, colour at 12, texture coordinate at 16.
    // Two floats there end at byte 24 and three at 28, the strides Skybox.cpp draws with.
    layout[kShaderChannelVertex] = {0, 0, kFormatFloat32, 3};
    layout[kShaderChannelColor] = {0, 12, kFormatColor8, 4};
    layout[kShaderChannelTexCoord0] = {0, 16, kFormatFloat32, static_cast<uint8_t>(texCoordDimension)};
    return layout;
}
} // namespace

const SkyboxGenerator::SixFaceVertex* SkyboxGenerator::GetSixFaceVertices()
{
    return kSkyboxVB.vertices;
}

void SkyboxGenerator::BuildCubemapSkyboxVertices(std::vector<CubemapSkyboxVertex>& out)
{
    const Vector3f px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    // Eight triangles of an octahedron, three vertices each, with corners repeated since there is
    // no index buffer.
    const Vector3f octaVerts[24] = {py, nz, px, py, px, pz, py, pz, nx, py, nx, nz, ny, px, nz, ny, pz, px, ny, nx, pz, ny, nz, nx};
    out.clear();
    for (const Vector3f& v : octaVerts)
        out.push_back(MakeVertex(v));
    // Each round multiplies the triangles by four: 8, 32, 128, 512, which is 1536 vertices before
    // the horizon passes.
    for (int round = 0; round < 3; ++round)
        Subdivide(out);
    // On the unit sphere a height of 0.5 is 30 degrees above the horizon and 0.25 about 14.5, so
    // the second pass refines a narrower band inside the first.
    for (int pass = 0; pass < 2; ++pass)
        RefineHorizon(out, pass == 0 ? 0.5f : 0.25f);
}

VertexBuffer* SkyboxGenerator::GetSixFaceSkyboxVBO()
{
    if (gSkyboxVBO == nullptr)
    {
        GfxDevice* device = GetUncheckedGfxDevice();
        if (device == nullptr)
            return nullptr;
        // If creation fails the pointer stays null, so the next call tries again.
        gSkyboxVBO = device->CreateVertexBuffer();
        if (gSkyboxVBO != nullptr)
            device->UpdateVertexBuffer(gSkyboxVBO, kGfxBufferModeImmutable, kGfxBufferLabelInternal, sizeof(kSkyboxVB.vertices),
                                       kSkyboxVB.vertices, 0);
    }
    return gSkyboxVBO;
}

VertexDeclaration* SkyboxGenerator::GetSixFaceSkyboxVertexDeclaration(uint32_t channels)
{
    static const VertexChannelsInfo s_Layout = SkyboxLayout(2);
    return DeclarationFor(s_Layout, channels);
}

VertexBuffer* SkyboxGenerator::GetCubemapSkyboxVBO()
{
    if (gSkyboxVBOUVW == nullptr)
    {
        GfxDevice* device = GetUncheckedGfxDevice();
        if (device == nullptr)
            return nullptr;
        std::vector<CubemapSkyboxVertex> vertices;
        BuildCubemapSkyboxVertices(vertices);
        gSkyboxVBOUVW = device->CreateVertexBuffer();
        if (gSkyboxVBOUVW == nullptr)
            return nullptr;
        device->UpdateVertexBuffer(gSkyboxVBOUVW, kGfxBufferModeImmutable, kGfxBufferLabelInternal,
                                   vertices.size() * sizeof(CubemapSkyboxVertex), vertices.data(), 0);
        // Set only once the buffer exists, so a failed build leaves the count at 0.
        gCubemapSkyboxVertexCount = static_cast<int>(vertices.size());
    }
    return gSkyboxVBOUVW;
}

// Returns 0 until GetCubemapSkyboxVBO has built the sphere, so call that first.
int SkyboxGenerator::GetCubemapSkyboxVertexCount()
{
    return gCubemapSkyboxVertexCount;
}

VertexDeclaration* SkyboxGenerator::GetCubemapSkyboxVertexDeclaration(uint32_t channels)
{
    static const VertexChannelsInfo s_Layout = SkyboxLayout(3);
    return DeclarationFor(s_Layout, channels);
}

void SkyboxGenerator::ReleaseSkyboxVertexBuffers()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    if (gSkyboxVBO != nullptr)
        device->DeleteVertexBuffer(gSkyboxVBO);
    if (gSkyboxVBOUVW != nullptr)
        device->DeleteVertexBuffer(gSkyboxVBOUVW);
    // The getters take a non-null pointer as a live buffer, so clearing both is what makes them
    // rebuild instead of returning a deleted one.
    gSkyboxVBO = gSkyboxVBOUVW = nullptr;
    gCubemapSkyboxVertexCount = 0;
}
