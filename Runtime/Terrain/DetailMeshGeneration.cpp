// The mesh of one detail patch for one render mode: a counting pass sizes
// the arrays, the generation pass places every object in its cell (the
// generator re-seeded per cell, so a rebuild gives the same mesh), on the
// terrain, sized and coloured by noise, thinned by the ordered dither.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Math/FloatConversion.h"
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
    // The mask leaves 0 … 8388607, which a float holds exactly, and the factor is 2^-23, so the
    // product is exact too. The largest result is 8388607 / 8388608, just below 1, which keeps an
    // object inside its own cell.
    return static_cast<float>(random.Get() & 0x007FFFFFu) * (1.0f / 8388608.0f);
}

inline UInt8 DetailColorByte(float a, float b, float t)
{
    // The callers do not limit t, and a prototype's colours may themselves lie outside 0 … 1.
    // Without the clamp the conversion below could get a value no byte holds, which is undefined.
    const float v = std::clamp(Lerp(a, b, t), 0.0f, 1.0f);
    // Adding a half rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. At v = 1 the sum is
    // 255.5, which truncates to 255 and still fits.
    return static_cast<UInt8>(v * 255.0f + 0.5f);
}

// The counts of layer k, or null when the layer is of another mode, its
// prototype is gone (a list made shorter and not validated yet) or it has no
// geometry.
const DetailPrototype* DetailUsableLayer(const dynamic_array<DetailPrototype>& prototypes, const DetailPatch& patch, size_t k,
                                         DetailRenderMode mode)
{
    // The counting pass, the scratch sizing and the generation pass all choose their layers
    // through this function, so they agree on what is drawn. The result points into the prototype
    // array and must not be kept across a change of that array.
    const UInt8 index = patch.layerIndices[k];
    if (index >= prototypes.size())
        return nullptr;
    const DetailPrototype& prototype = prototypes[index];
    // Refusing an empty vertex list also protects both passes, which divide the remaining vertex
    // room by the prototype's vertex count.
    if (prototype.renderMode != mode || prototype.vertices.empty())
        return nullptr;
    return &prototype;
}

// What one build writes into and keeps across its layers: the channels'
// pointers and strides, the index scratch, the running counts and bounds.
struct DetailMeshTarget
{
    // Each pointer is at vertex 0 of its channel; vertex i lies i × stride bytes further on. The
    // tangent pointer stays null unless the mode is billboard grass.
    uint8_t* position = nullptr;
    uint8_t* normal = nullptr;
    uint8_t* color = nullptr;
    uint8_t* uv0 = nullptr;
    uint8_t* uv1 = nullptr;
    uint8_t* tangent = nullptr;
    size_t sPosition = 0, sNormal = 0, sColor = 0, sUV0 = 0, sUV1 = 0, sTangent = 0;
    UInt16* indices = nullptr;
    // The limits found by the counting pass: the writer must not pass them, because the vertex
    // data and the index scratch are sized by them.
    int vertexCount = 0, indexCount = 0;
    // The next free vertex and index. They carry over from layer to layer, so a later layer
    // continues where the one before it stopped.
    int written = 0, indexed = 0;
    // These two grow for billboards alone, whose stored positions do not show how large the quads
    // are.
    float maxHeight = 0.0f, maxHalfWidth = 0.0f;
    MinMaxAABB box;
};

// One layer's prototype with every per-vertex fallback settled once: the
// UVs padded with (0, 0), the colours with white and already in the device's
// byte order, the normals (vertex-lit only) with (0, 1, 0).
struct DetailLayerVertices
{
    // The three point at scratch that is refilled for the next layer, so they hold for one call of
    // the writer. The normals may be read in vertex-lit mode only: in the other modes their buffer
    // has no elements.
    const Vector2f* uvs;
    const ColorRGBA32* colors;
    const Vector3f* normals;
};

// The objects of one layer, for one render mode; the mode's choices are
// made at compile time so the per-vertex loop has no tests of its own.
template <DetailRenderMode Mode>
void WriteDetailLayer(DetailMeshTarget& target, const DetailPrototype& prototype, const DetailLayerVertices& table, const UInt8* counts,
                      size_t layer, int S, int P, int patchX, int patchY, const Vector3f& terrainSize, float density, bool swapRedBlue,
                      const Heightmap& heightmap, Heightmap::SobelCache& sobel, Rand& random)
{
    constexpr bool billboard = Mode == kDetailBillboardGrass;
    constexpr bool vertexLit = Mode == kDetailVertexLit;
    // Not zero, because the caller passes only prototypes that DetailUsableLayer accepted; the
    // divisions below rely on it.
    const int nv = static_cast<int>(prototype.vertices.size());
    const int ni = static_cast<int>(prototype.triangles.size());
    const Vector3f* vertices = prototype.vertices.data();
    const UInt16* triangles = prototype.triangles.data();
    // The side of a cell as a fraction of the whole terrain: 4 patches of 16 cells give 1 / 64.
    const float cell = 1.0f / (static_cast<float>(P) * static_cast<float>(S));
    // Different patches of one grid get different numbers here: with P = 4, patch (2, 3) gives
    // 1013 × (4 × 2 + 3) = 11143. The arithmetic is unsigned so that a large product wraps in a
    // defined way.
    const uint32_t patchSeed = 1013u * (static_cast<uint32_t>(P) * static_cast<uint32_t>(patchX) + static_cast<uint32_t>(patchY));
    const size_t cells = static_cast<size_t>(S) * S;
    // Everything the loops read is held locally: the vertex stores go through
    // byte pointers, which could otherwise alias the target, the prototype,
    // the tables and the generator, and have them read again at every store.
    const float noiseSpread = prototype.noiseSpread;
    const ColorRGBAf dry = prototype.dryColor, healthy = prototype.healthyColor;
    const float minWidth = prototype.minWidth, maxWidth = prototype.maxWidth;
    const float minHeight = prototype.minHeight, maxHeight = prototype.maxHeight;
    const float sizeX = terrainSize.x, sizeZ = terrainSize.z;
    const Vector2f* const uvs = table.uvs;
    const ColorRGBA32* const colors = table.colors;
    const Vector3f* const normals = table.normals;
    uint8_t* const positionBase = target.position;
    uint8_t* const normalBase = target.normal;
    uint8_t* const colorBase = target.color;
    uint8_t* const uv0Base = target.uv0;
    uint8_t* const uv1Base = target.uv1;
    uint8_t* const tangentBase = target.tangent;
    const size_t sPosition = target.sPosition, sNormal = target.sNormal, sColor = target.sColor, sUV0 = target.sUV0, sUV1 = target.sUV1,
                 sTangent = target.sTangent;
    UInt16* const indexBase = target.indices;
    const int vertexCount = target.vertexCount, indexCount = target.indexCount;
    int written = target.written, indexed = target.indexed;
    float tallest = target.maxHeight, widest = target.maxHalfWidth;
    MinMaxAABB box = target.box;
    // A local copy of the caller's generator, handed back at the end. Its incoming state has no
    // effect on the mesh, since it is seeded again before the first draw of a cell.
    Rand generator = random;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
        {
            const int n = counts[y * S + x];
            if (n == 0)
                continue;
            // The layer is part of the number, so two layers with objects in the same cell do not
            // share a seed. With S = 16, layer 1 and cell (3, 2) give 256 + 32 + 3 = 291.
            const uint32_t cellIndex = static_cast<uint32_t>(layer * cells + static_cast<size_t>(y) * S + x);
            // Limits the cell to the room left under the vertex maximum: with 49990 written and 4
            // vertices per object, 10 / 4 leaves 2 objects. The maximum of 50000 also keeps vertex
            // numbers within 16-bit indices.
            const int m = std::min(n, (DetailDatabase::kMaxVerticesPerMesh - written) / nv);
            // Seeding per cell makes its objects independent of what other cells drew. A lower
            // density drops the last objects of the cell and leaves the others where they were.
            generator.SetSeed(cellIndex + patchSeed);
            // The dither adds between 0.5 / 64 and 63.5 / 64 before truncation, which spreads
            // fractions over neighbouring cells. With m = 3 and density 0.5, threshold 32 gives
            // 1.99, so 1 object, and threshold 33 gives 2.01, so 2. At density 1 the added part
            // stays below 1 and the count is exactly m.
            int objects = static_cast<int>((kDitherTable[x & 7][y & 7] - 0.5f) / 64.0f + m * density);
            // The counting pass caps a layer after density, this one a cell
            // before it: never past the counted arrays.
            objects = std::min(objects, (vertexCount - written) / nv);
            // A prototype may have vertices and no triangles; the test avoids dividing by zero
            // then.
            if (ni > 0)
                objects = std::min(objects, (indexCount - indexed) / ni);
            // The cell's corner in the whole terrain, the same for all its objects.
            const float cellX = x / (static_cast<float>(S) * P) + static_cast<float>(patchX) / P;
            // A patch's y runs along the terrain's z. With S = 16 and P = 4, cell 8 of patch 1
            // starts at 8 / 64 + 1 / 4 = 0.375 of the terrain.
            const float cellZ = y / (static_cast<float>(S) * P) + static_cast<float>(patchY) / P;
            for (int o = 0; o < objects; ++o)
            {
                // The declarators are evaluated in order, so r1 is always the first draw. Written
                // as two arguments of one call, the order would be left to the compiler and the
                // placement could change. Adding or moving a draw moves the objects that follow in
                // the cell.
                const float r1 = DetailDraw(generator), r2 = DetailDraw(generator);
                const float nx = cellX + r1 * cell;
                const float nz = cellZ + r2 * cell;
                // From here on, px and pz are in terrain units, while nx and nz stay fractions,
                // the form the height queries and the second UV set take.
                const float px = nx * sizeX, pz = nz * sizeZ;
                // The noise does not depend on the height: taken first, its
                // division overlaps the surface queries.
                const float t = (PerlinNoise::Noise(px * noiseSpread, pz * noiseSpread) + 0.69f) / 1.483f;
                // The ground's normal, given to each vertex of a grass object. Vertex-lit objects
                // use the prototype's normals instead and leave this default unread.
                Vector3f terrainNormal(0.0f, 1.0f, 0.0f);
                float surface;
                // This test must agree with the one in GenerateMesh that prepares the Sobel cache:
                // it is not prepared for vertex-lit, which therefore asks for the height alone.
                if constexpr (!vertexLit)
                    heightmap.GetInterpolatedHeightAndNormal(nx, nz, sobel, surface, terrainNormal);
                else
                    surface = heightmap.GetInterpolatedHeight(nx, nz);
                const Vector3f p(px, surface, pz);
                // At t = 0 the tint is the dry colour and at t = 1 the healthy one. Noise of -0.69
                // gives 0, noise of 0 gives about 0.47 and noise of 0.793 gives 1.
                UInt8 tint[4] = {DetailColorByte(dry.r, healthy.r, t), DetailColorByte(dry.g, healthy.g, t),
                                 DetailColorByte(dry.b, healthy.b, t), DetailColorByte(dry.a, healthy.a, t)};
                // The layer's colour table was swapped in the same way, so the multiplication
                // below still pairs red with red and blue with blue.
                if (swapRedBlue)
                    std::swap(tint[0], tint[2]);
                // The same t drives colour, width and height, so with ordinary ranges the
                // healthier-looking objects are also the larger ones.
                const float width = Lerp(minWidth, maxWidth, t);
                const float height = Lerp(minHeight, maxHeight, t);
                // The placement turns about the up axis by the quaternion
                // (0, sin, 0, cos) and scales by (width, height, width): of its
                // matrix only these two terms are neither 0 nor the height,
                // each rounded as the full matrix would round it.
                Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
                float turnCos = 0.0f, turnSin = 0.0f;
                const float halfWidth = 0.5f * width;
                if constexpr (billboard)
                {
                    // Billboard vertices are stored at the object's root, so the box misses their
                    // size. GenerateMesh widens the bounds by these two maxima.
                    tallest = std::max(tallest, height);
                    widest = std::max(widest, halfWidth);
                }
                else
                {
                    // The third draw of an object, made in the non-billboard modes only.
                    const float r3 = DetailDraw(generator);
                    // A quaternion holds half the angle, so r3 × π here is a turn of r3 × 2π, a
                    // full circle over the range of r3.
                    rotation = Quaternionf(0.0f, std::sin(r3 * 3.14159265f), 0.0f, std::cos(r3 * 3.14159265f));
                    const float y2 = rotation.y * 2.0f;
                    // 1 - 2 sin² and 2 sin cos are the cosine and sine of the full turn, here
                    // scaled by the width. For r3 = 0.25, sine and cosine are both 0.7071, which
                    // gives 0 and the width: a quarter turn.
                    turnCos = (1.0f - rotation.y * y2) * width;
                    turnSin = (rotation.w * y2) * width;
                }
                // The corners of a standing quad relative to its root: bottom left, top left, top
                // right, bottom right. A billboard prototype's vertices must come in this order,
                // since the loop below picks the corner by vertex number.
                const Vector4f offsets[4] = {Vector4f(-halfWidth, 0.0f, 0.0f, 0.0f), Vector4f(-halfWidth, height, 0.0f, 0.0f),
                                             Vector4f(halfWidth, height, 0.0f, 0.0f), Vector4f(halfWidth, 0.0f, 0.0f, 0.0f)};
                // The object's place on the terrain as fractions, the same for all its vertices.
                const Vector2f spot(nx, nz);
                // With 1 added, the shift by 8 below replaces a division by 255 and keeps the ends
                // exact: 255 × 256 >> 8 is 255, and a tint of 0 gives 0.
                const int tint0 = tint[0] + 1, tint1 = tint[1] + 1, tint2 = tint[2] + 1, tint3 = tint[3] + 1;
                const size_t first = static_cast<size_t>(written);
                uint8_t* position = positionBase + first * sPosition;
                uint8_t* normal = normalBase + first * sNormal;
                uint8_t* color = colorBase + first * sColor;
                uint8_t* uv0 = uv0Base + first * sUV0;
                uint8_t* uv1 = uv1Base + first * sUV1;
                for (int i = 0; i < nv; ++i)
                {
                    Vector3f out;
                    // The four corners of a billboard all get the root position; what sets them
                    // apart is the tangent channel. Other modes turn, scale and move the
                    // prototype's own vertex.
                    if constexpr (billboard)
                        out = p;
                    else
                        out = Vector3f(turnCos * vertices[i].x + turnSin * vertices[i].z + p.x, height * vertices[i].y + p.y,
                                       -turnSin * vertices[i].x + turnCos * vertices[i].z + p.z);
                    // Grown from the values stored, so no second scan is needed.
                    box.Encapsulate(out);
                    // The channel pointers are plain bytes at any stride, so values are copied in
                    // and not stored through a typed pointer.
                    std::memcpy(position, &out, sizeof(Vector3f));
                    if constexpr (vertexLit)
                    {
                        // The normal gets the same turn as the positions, without the width and
                        // height.
                        const Vector3f n3 = RotateVectorByQuat(rotation, normals[i]);
                        std::memcpy(normal, &n3, sizeof(Vector3f));
                    }
                    else
                        std::memcpy(normal, &terrainNormal, sizeof(Vector3f));
                    std::memcpy(uv0, &uvs[i], sizeof(Vector2f));
                    std::memcpy(uv1, &spot, sizeof(Vector2f));
                    // Masking with 3 starts the corners again after each four vertices, so the
                    // index stays inside the array.
                    if constexpr (billboard)
                        std::memcpy(tangentBase + (first + static_cast<size_t>(i)) * sTangent, &offsets[i & 3], sizeof(Vector4f));
                    const ColorRGBA32 base = colors[i];
                    const UInt8 rgba[4] = {static_cast<UInt8>((base.r * tint0) >> 8), static_cast<UInt8>((base.g * tint1) >> 8),
                                           static_cast<UInt8>((base.b * tint2) >> 8), static_cast<UInt8>((base.a * tint3) >> 8)};
                    std::memcpy(color, rgba, 4);
                    position += sPosition;
                    normal += sNormal;
                    color += sColor;
                    uv0 += sUV0;
                    uv1 += sUV1;
                }
                UInt16* indices = indexBase + indexed;
                // The prototype's triangles count from its own first vertex. For a second quad
                // base is 4, so its index 2 becomes 6.
                const int base = written;
                for (int j = 0; j < ni; ++j)
                    indices[j] = static_cast<UInt16>(triangles[j] + base);
                written += nv;
                indexed += ni;
            }
        }
    // The running values go back together, or the next layer would overwrite this one and the
    // final sizes would be wrong.
    target.written = written;
    target.indexed = indexed;
    target.maxHeight = tallest;
    target.maxHalfWidth = widest;
    target.box = box;
    random = generator;
}
} // namespace

// Sums the dithered counts of the usable layers without placing anything. It must keep the layer
// tests and the rounding of WriteDetailLayer, because its results size the arrays that function
// fills.
void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, DetailRenderMode mode, float density, int* vertexCount,
                                                   int* indexCount) const
{
    const int S = m_PatchSamples;
    const size_t cells = static_cast<size_t>(S) * S;
    int vertices = 0, indices = 0;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        const DetailPrototype* prototype = DetailUsableLayer(m_DetailPrototypes, patch, k, mode);
        // A layer takes part only if its whole block of S × S counts is present; otherwise the
        // loop below would read past the end of the array.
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
                // The same dither as in the generation pass, cell by cell. Rounding the layer's
                // total instead would give another number: 64 cells of 1 at density 0.5 come to 32
                // objects, by way of the cells that round up.
                if (n != 0)
                    sum += static_cast<int>(n * density + (kDitherTable[x & 7][y & 7] - 0.5f) / 64.0f);
            }
        // Room is shared in layer order, so earlier layers win. With 49000 vertices used and 4 per
        // object, a layer of 400 objects is cut to 250.
        const int objects = std::min((kMaxVerticesPerMesh - vertices) / nv, sum);
        indices += ni * objects;
        vertices += nv * objects;
    }
    *vertexCount = vertices;
    *indexCount = indices;
}

Mesh* DetailDatabase::BuildMesh(int x, int y, const Vector3f& terrainSize, DetailRenderMode mode, float density)
{
    // Also turns away any request on a grid without patches, before the patch array is indexed.
    if (x < 0 || y < 0 || x >= m_PatchCount || y >= m_PatchCount)
        return nullptr;
    // Density ends up in 0 … 1. A NaN fails the comparison and becomes 0, and at 0 the dither
    // alone never reaches a whole object, so the result is null.
    density = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    int vertexCount = 0, indexCount = 0;
    ComputeVertexAndTriangleCount(m_Patches[x + y * m_PatchCount], mode, density, &vertexCount, &indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    // Made only once there is something to draw, so the early returns above have no mesh to
    // destroy.
    Mesh* mesh = ORVIK_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    mesh->SetHideFlags(DetailDatabase::kHideFlags);
    GenerateMesh(*mesh, x, y, terrainSize, mode, density, vertexCount, indexCount);
    return mesh;
}

// The counts must come from ComputeVertexAndTriangleCount for the same patch, mode and density.
// The patch position and density are not checked again here; BuildMesh has done that.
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
    // The tangent channel carries the corner offsets of billboards; the other modes do without it.
    if (billboard)
        channels |= 1u << kShaderChannelTangent;
    mesh.Clear(true);
    mesh.ResizeVertices(static_cast<uint32_t>(vertexCount), channels, 0, VertexLayouts::kVertexChannelsDefault,
                        VertexLayouts::kVertexStreamsDefault);
    // Resizing and unsharing come before any channel pointer is taken, as a pointer into a
    // replaced buffer would be left dangling.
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
    DetailMeshTarget target;
    target.position = position;
    target.normal = normal;
    target.color = color;
    target.uv0 = uv0;
    target.uv1 = uv1;
    target.tangent = tangent;
    target.sPosition = sPosition;
    target.sNormal = sNormal;
    target.sColor = sColor;
    target.sUV0 = sUV0;
    target.sUV1 = sUV1;
    target.sTangent = sTangent;
    target.indices = indices.data();
    target.vertexCount = vertexCount;
    target.indexCount = indexCount;
    // The patch's samples' normals are computed once for all its objects. The
    // bounds grow as the vertices are written.
    Heightmap::SobelCache sobel;
    // The cached area is the patch in terrain fractions: patch 1 of 4 covers 0.25 to 0.5. Objects
    // start at a cell's corner and move by less than a cell, so their queries fall in this area.
    if (mode != kDetailVertexLit)
        heightmap.PrepareSobelCache(sobel, static_cast<float>(patchX) / P, static_cast<float>(patchY) / P,
                                    static_cast<float>(patchX + 1) / P, static_cast<float>(patchY + 1) / P);
    // Each layer's settled per-vertex values, in scratch made once for the
    // build's largest prototype (on the stack for small ones).
    size_t largest = 0;
    // The largest usable layer sets the size of the scratch, so the fill loop below can use it for
    // any layer without growing it.
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
        if (const DetailPrototype* prototype = DetailUsableLayer(m_DetailPrototypes, patch, k, mode))
            largest = std::max(largest, prototype->vertices.size());
    DetailTempBuffer<Vector2f> uvs(largest);
    DetailTempBuffer<ColorRGBA32> colors(largest);
    DetailTempBuffer<Vector3f> normals(mode == kDetailVertexLit ? largest : 0);

    for (size_t k = 0; k < patch.layerIndices.size() && S > 0; ++k)
    {
        const DetailPrototype* prototype = DetailUsableLayer(m_DetailPrototypes, patch, k, mode);
        // The same test as in the counting pass; a layer skipped there has no room reserved here.
        if (prototype == nullptr || patch.numberOfObjects.size() < (k + 1) * cells)
            continue;
        const size_t nv = prototype->vertices.size();
        // Normals are taken all or none: if their number differs from the vertices', the whole
        // prototype gets the up vector. UVs and colours are padded vertex by vertex instead.
        const bool hasNormals = prototype->normals.size() == nv;
        for (size_t i = 0; i < nv; ++i)
        {
            uvs[i] = i < prototype->uvs.size() ? prototype->uvs[i] : Vector2f(0.0f, 0.0f);
            ColorRGBA32 base = i < prototype->colors.size() ? prototype->colors[i] : ColorRGBA32(255, 255, 255, 255);
            // Done once per prototype vertex here, not once per object in the writer.
            if (swapRedBlue)
                std::swap(base.r, base.b);
            colors[i] = base;
            if (mode == kDetailVertexLit)
                normals[i] = hasNormals ? prototype->normals[i] : Vector3f(0.0f, 1.0f, 0.0f);
        }
        const DetailLayerVertices table{uvs.data(), colors.data(), normals.data()};
        const UInt8* counts = patch.numberOfObjects.data() + k * cells;
        // The mode is chosen once per layer, and each branch calls a writer compiled for that
        // mode.
        if (mode == kDetailBillboardGrass)
            WriteDetailLayer<kDetailBillboardGrass>(target, *prototype, table, counts, k, S, P, patchX, patchY, terrainSize, density,
                                                    swapRedBlue, heightmap, sobel, m_Random);
        else if (mode == kDetailVertexLit)
            WriteDetailLayer<kDetailVertexLit>(target, *prototype, table, counts, k, S, P, patchX, patchY, terrainSize, density,
                                               swapRedBlue, heightmap, sobel, m_Random);
        else
            WriteDetailLayer<kDetailGrassMesh>(target, *prototype, table, counts, k, S, P, patchX, patchY, terrainSize, density,
                                               swapRedBlue, heightmap, sobel, m_Random);
    }
    const int written = target.written, indexed = target.indexed;
    const float maxHeight = target.maxHeight, maxHalfWidth = target.maxHalfWidth;
    const MinMaxAABB& box = target.box;

    // The generation pass can end short, because it limits a cell before applying density. With
    // room for 10 objects, a cell of 16 at density 0.5 counts as 8 but yields about 5. Shrinking
    // drops the unwritten vertices; the channel pointers taken above must not be used after it.
    if (written != vertexCount)
        mesh.ResizeVertices(static_cast<uint32_t>(written), channels, 0, VertexLayouts::kVertexChannelsDefault,
                            VertexLayouts::kVertexStreamsDefault);
    // The bytes were swapped while being written, so the mesh has to know which order its colours
    // are in.
    mesh.SetColorsInDeviceOrder(swapRedBlue);
    // The bounds of the vertices written, then the indices over the whole
    // mesh (which takes those bounds without another scan).
    AABB bounds = written > 0 ? AABB(box) : AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // The box spans only the roots, so half the greatest height goes to both centre and extent,
    // which raises the top and keeps the bottom. Roots from 10 to 12 with height 2 go from centre
    // 11, extent 1 to centre 12, extent 2: 10 to 14.
    if (billboard)
    {
        Vector3f center = bounds.GetCenter(), extent = bounds.GetExtent();
        center.y += maxHeight * 0.5f;
        extent.y += maxHeight * 0.5f;
        // Sideways the room is the larger of the two sizes: height 2 and half width 0.5 add 2 on
        // each side in x and z.
        const float side = std::max(maxHeight, maxHalfWidth);
        extent.x += side;
        extent.z += side;
        bounds = AABB(center, extent);
    }
    mesh.SetBounds(bounds);
    // Passes the number of indices written, not the number counted, since the end of the scratch
    // may be unfilled.
    mesh.SetIndicesComplex(indices.data(), static_cast<uint32_t>(indexed), 0, kPrimitiveTriangles,
                           Mesh::kSetIndicesSource16Bit | Mesh::kSetIndicesWholeMesh);
    // The vertices were written through raw pointers, which the mesh cannot notice, so the
    // channels are marked as changed once everything is in place.
    mesh.SetChannelsDirty(channels, true);
}
