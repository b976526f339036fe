/*
 * Converts a mesh to packed integer and float vectors and back. Compress reads the vertex
 * channels, indices and skin out of the Mesh; normals and tangents keep only x, y and sign bits,
 * from which RebuildZ restores z. Decompress runs FindFault, unpacks the indices and skin into
 * temporary arrays, and starts writing to the mesh only when those steps report no fault. Both
 * directions rely on the same conventions, which must change together: the nibbles of m_UVInfo,
 * the order of the texture sets, the sign layout and the skin weights in 31sts.
 */
#include "Runtime/Graphics/Mesh/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Indexed by compression level through GetQuality. From row 1 downwards no number rises, so a
// higher level never spends more bits.
const CompressedMeshQuality s_CompressedMeshQualities[4] = {
    {-1, -1, -1, -1},
    {20, 8, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

// Weights are stored in 31ths.
const uint32_t kWeightUnits = 31;

// x and y of a unit vector and the sign of its z: z back from them (a pair
// longer than 1 is scaled to length 1 with z 0).
inline void RebuildZ(float x, float y, bool positive, float* out)
{
    // Rounding in the packed pair can push its length past 1, which would put a negative number
    // under the root. For example (0.6, 0) gives z 0.8, while (0.8, 0.8) gives zz -0.28 and is
    // scaled to about (0.707, 0.707) with z 0. The division is by a length above 1 there, never by
    // zero.
    const float zz = 1.0f - x * x - y * y;
    float z;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
        z = 0.0f;
    }
    out[0] = x;
    out[1] = y;
    out[2] = positive ? z : -z;
}
} // namespace

const CompressedMeshQuality& CompressedMesh::GetQuality(int compression)
{
    // Levels outside 0 to 3 take the nearest row instead of reading past the table.
    return s_CompressedMeshQualities[std::clamp(compression, 0, 3)];
}

// Compares item counts only, taking the vertex count from the positions. Optional vectors may be
// empty, but if present they must match: 100 vertices need 200 normal items with 100 signs, 200
// tangent items with 200 signs, and 400 colour items. Without positions n is 0, so any normals,
// tangents or colours are refused.
bool CompressedMesh::Validate() const
{
    if (m_Vertices.Count() % 3 != 0)
        return false;
    const uint64_t n = m_Vertices.Count() / 3;
    if (!m_Normals.IsEmpty() && (m_Normals.Count() != 2 * n || m_NormalSigns.Count() != n))
        return false;
    if (!m_Tangents.IsEmpty() && (m_Tangents.Count() != 2 * n || m_TangentSigns.Count() != 2 * n))
        return false;
    if (!m_FloatColors.IsEmpty() && m_FloatColors.Count() != 4 * n)
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Compression

void CompressedMesh::Compress(const Mesh& mesh, const CompressedMeshQuality& quality)
{
    const VertexData& data = mesh.GetVertexData();
    const uint32_t n = data.GetVertexCount();
    // Without vertex bytes the channels are skipped, but the indices and the skin are still
    // packed.
    const bool hasBytes = data.GetDataPtr() != nullptr;

    dynamic_array<float> floats(kMemTempAlloc);
    if (hasBytes && data.HasChannel(kShaderChannelVertex))
    {
        floats.resize_uninitialized(size_t(n) * 3);
        mesh.ExtractVertexArray(reinterpret_cast<Vector3f*>(floats.data()));
        m_Vertices.PackFloats(floats.data(), 3, 12, static_cast<int>(n), quality.vertexBits, false);
    }

    const uint32_t indexCount = mesh.GetTotalIndexCount();
    m_Triangles.PackInts(mesh.GetSharedMeshData().GetIndices(), static_cast<int>(indexCount));

    // The buffer still holds the positions, and the texture sets are appended to whatever it
    // contains, so it has to be emptied first.
    floats.clear();
    for (int set = 0; set < 4 && hasBytes; ++set)
    {
        const ChannelInfo& info = data.GetChannel(kShaderChannelTexCoord0 + set);
        const int dimension = std::min<int>(info.dimension, 4);
        if (dimension == 0)
            continue;
        // Each set owns four bits of m_UVInfo: bit 2 says the set is present and the low two bits
        // hold its dimension less one. A three-component set 1 gives (3 - 1) | 4 = 6, stored as
        // 0x60. FindFault reads the same layout.
        m_UVInfo |= static_cast<uint32_t>((dimension - 1) | 4) << (4 * set);
        // Sets are stored whole, one after another, not interleaved by vertex. With 100 vertices,
        // a two-component set 0 fills floats 0 to 199 and a three-component set 1 fills 200 to
        // 499. A missing set takes no room.
        const size_t at = floats.size();
        floats.resize_uninitialized(at + size_t(n) * dimension);
        mesh.ExtractUvArray(set, floats.data() + at, dimension);
    }
    if (!floats.empty())
        m_UV.PackFloats(floats.data(), static_cast<int>(floats.size()), 4, 1, quality.uvBits, true);

    dynamic_array<uint32_t> signs(kMemTempAlloc);
    if (hasBytes && data.HasChannel(kShaderChannelNormal))
    {
        dynamic_array<Vector3f> normals(kMemTempAlloc);
        normals.resize_uninitialized(n);
        mesh.ExtractNormalArray(normals.data());
        floats.resize_uninitialized(size_t(n) * 2);
        signs.resize_uninitialized(n);
        for (uint32_t v = 0; v < n; ++v)
        {
            floats[2 * v] = normals[v].x;
            floats[2 * v + 1] = normals[v].y;
            // Only the side of z is kept, its size following from x and y of a unit vector. A z of
            // exactly 0 is stored as 0, the negative side.
            signs[v] = normals[v].z > 0.0f ? 1 : 0;
        }
        m_Normals.PackFloats(floats.data(), 2, 8, static_cast<int>(n), quality.normalBits, false);
        m_NormalSigns.PackInts(signs.data(), static_cast<int>(n));
    }
    if (hasBytes && data.HasChannel(kShaderChannelTangent))
    {
        dynamic_array<Vector4f> tangents(kMemTempAlloc);
        tangents.resize_uninitialized(n);
        mesh.ExtractTangentArray(tangents.data());
        floats.resize_uninitialized(size_t(n) * 2);
        signs.resize_uninitialized(size_t(n) * 2);
        for (uint32_t v = 0; v < n; ++v)
        {
            floats[2 * v] = tangents[v].x;
            floats[2 * v + 1] = tangents[v].y;
            // Two signs a vertex, z first and then w, which is why Validate expects 2 * n of them.
            // Of w only the sign survives, so it comes back as 1 or -1.
            signs[2 * v] = tangents[v].z > 0.0f ? 1 : 0;
            signs[2 * v + 1] = tangents[v].w > 0.0f ? 1 : 0;
        }
        m_Tangents.PackFloats(floats.data(), 2, 8, static_cast<int>(n), quality.normalBits, false);
        m_TangentSigns.PackInts(signs.data(), static_cast<int>(n) * 2);
    }
    if (hasBytes && data.HasChannel(kShaderChannelColor))
    {
        dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
        colors.resize_initialized(n, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
        mesh.ExtractColorArray(colors.data());
        m_FloatColors.PackFloats(&colors[0].r, 4, 16, static_cast<int>(n), quality.colorBits, false);
    }

    const dynamic_array<BoneInfluence, 16>& skin = mesh.GetSharedMeshData().m_Skinning.m_Skin;
    if (!skin.empty())
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc);
        dynamic_array<uint32_t> bones(kMemTempAlloc);
        for (const BoneInfluence& influence : skin)
        {
            // Finds the highest slot with a non-zero weight, or 0 if slots 1 to 3 are all zero.
            // Zero weights below it are still written, because the reader assigns slots purely by
            // order.
            int last = 0;
            for (int j = 3; j >= 1; --j)
            {
                if (influence.weight[j] != 0.0f)
                {
                    last = j;
                    break;
                }
            }
            uint32_t sum = 0;
            for (int j = 0; j < 3; ++j)
            {
                // The cast rounds down, so the codes usually add up to a little less than 31; the
                // code after the loop accounts for the shortfall.
                const uint32_t code = static_cast<uint32_t>(std::clamp(influence.weight[j], 0.0f, 1.0f) * kWeightUnits);
                weights.push_back(code);
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[j]));
                sum += code;
                // Reaching 31 ends the vertex for the reader too, so nothing more may be written
                // for it: a first weight of 1 stores the single code 31 and one bone index.
                if (j == last || sum >= kWeightUnits)
                    break;
            }
            // With four influences the last weight is implied and only its bone is stored: 0.4,
            // 0.3, 0.2, 0.1 become codes 12, 9, 6 and four bones, leaving 4 for the last. If the
            // codes reached 31 earlier, the reader expects no further bone and none is written.
            if (last == 3)
            {
                if (sum < kWeightUnits)
                    bones.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
            }
            else if (sum < kWeightUnits)
                weights.back() += kWeightUnits - sum;
        }
        m_Weights.PackInts(weights.data(), static_cast<int>(weights.size()));
        m_BoneIndices.PackInts(bones.data(), static_cast<int>(bones.size()));
    }
}

// ---------------------------------------------------------------------------
// Decompression

const char* CompressedMesh::FindFault(uint32_t& uvChannels, uint8_t* uvDimensions) const
{
    // Returns the first fault as text, or null when there is none; the texture outputs are
    // complete only in the latter case. These checks must precede unpacking, since the helpers
    // size and fill their arrays by the counts tested here.
    if (!Validate())
        return "its item counts disagree";
    const PackedFloatVector* floatVectors[] = {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors};
    for (const PackedFloatVector* vector : floatVectors)
        if (!vector->IsConsistent())
            return "a packed vector's bytes do not hold its items";
    const PackedIntVector* intVectors[] = {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles};
    for (const PackedIntVector* vector : intVectors)
        if (!vector->IsConsistent())
            return "a packed vector's bytes do not hold its items";
    // The vertex limit also lets Decompress narrow indices to 16 bits, as each one is checked to
    // be below n.
    const uint64_t n = m_Vertices.Count() / 3;
    if (n > kMaxVertexCount)
        return "it has more than 65535 vertices";
    if (m_Triangles.Count() > kMaxIndexCount)
        return "it has too many indices";

    uvChannels = 0;
    uint64_t uvItems = 0;
    for (int set = 0; set < 4; ++set)
    {
        uvDimensions[set] = 0;
        // With m_UVInfo at 0 the sets are inferred from the item count, two components each. For
        // 10 vertices, 20 items mean set 0 alone and 40 items mean sets 0 and 1.
        if (m_UVInfo != 0)
        {
            const uint32_t nibble = (m_UVInfo >> (4 * set)) & 0xF;
            if ((nibble & 4) != 0)
                uvDimensions[set] = static_cast<uint8_t>((nibble & 3) + 1);
        }
        else if ((set == 0 && !m_UV.IsEmpty()) || (set == 1 && m_UV.Count() == 4 * n))
            uvDimensions[set] = 2;
        if (uvDimensions[set] != 0)
        {
            uvChannels |= 1u << (kShaderChannelTexCoord0 + set);
            uvItems += uvDimensions[set] * n;
        }
    }
    // Summed over all sets, because UnpackVertexChannels reads them at running offsets. Items left
    // over are accepted.
    if (uvItems > m_UV.Count())
        return "its texture coordinates do not fit their packed vector";
    // The walk stores at most three weights and four bone indices a vertex.
    if (m_Weights.Count() > 3 * n || m_BoneIndices.Count() > 4 * n)
        return "its skin has more weights than vertices";
    return nullptr;
}

namespace
{
// The triangles' indices, each checked to name a vertex; the fault, or null.
const char* UnpackCheckedIndices(const CompressedMesh& packed, uint32_t n, dynamic_array<uint32_t>& indices)
{
    indices.resize_uninitialized(packed.m_Triangles.Count());
    packed.m_Triangles.UnpackInts(indices.data());
    for (uint32_t index : indices)
    {
        if (index >= n)
            return "an index is not below the vertex count";
    }
    return nullptr;
}

// The skin walked from the packed weights and bone indices: up to three
// weights a vertex, the fourth the rest of the whole. The fault, or null.
const char* UnpackSkin(const CompressedMesh& packed, uint32_t n, dynamic_array<BoneInfluence, 16>& skin)
{
    dynamic_array<uint32_t> weights(kMemTempAlloc);
    dynamic_array<uint32_t> bones(kMemTempAlloc);
    weights.resize_uninitialized(packed.m_Weights.Count());
    bones.resize_uninitialized(packed.m_BoneIndices.Count());
    packed.m_Weights.UnpackInts(weights.data());
    packed.m_BoneIndices.UnpackInts(bones.data());
    BoneInfluence none;
    std::memset(&none, 0, sizeof(none));
    // Starting from zeros matters: vertices that the packed weights do not reach keep zero weights
    // and bone 0.
    skin.resize_initialized(n, none);
    uint32_t v = 0;
    // The slot within the current vertex. It never passes 2 when a weight is read, as both
    // outcomes at slot 2 finish the vertex.
    int k = 0;
    size_t cursor = 0;
    // Wide enough that three arbitrary 32-bit codes cannot wrap round to a sum below 31.
    uint64_t sum = 0;
    for (uint32_t w : weights)
    {
        // Tested for each weight, because the count limits in FindFault do not show how the
        // weights divide among vertices: a run of codes of 31 uses up one vertex each.
        if (v >= n || cursor >= bones.size())
            return "its skin weights run past the vertices or bone indices";
        BoneInfluence& influence = skin[v];
        influence.weight[k] = static_cast<float>(w / double(kWeightUnits));
        influence.boneIndex[k] = static_cast<int32_t>(bones[cursor++]);
        sum += w;
        // Three codes short of 31 imply a fourth influence, which takes a bone index but no code.
        // Codes 12, 9, 6 sum to 27, so slot 3 gets 4/31, about 0.129. Codes 15, 16 reach 31 at
        // slot 1 and end the vertex with two bones.
        if (sum < kWeightUnits && k == 2)
        {
            if (cursor >= bones.size())
                return "its skin weights run past the vertices or bone indices";
            influence.weight[3] = static_cast<float>((kWeightUnits - sum) / double(kWeightUnits));
            influence.boneIndex[3] = static_cast<int32_t>(bones[cursor++]);
            ++v, k = 0, sum = 0;
        }
        else if (sum < kWeightUnits)
            ++k;
        else
        {
            for (int slot = k + 1; slot < 4; ++slot)
            {
                influence.weight[slot] = 0.0f;
                influence.boneIndex[slot] = 0;
            }
            ++v, k = 0, sum = 0;
        }
    }
    return nullptr;
}

// The vertex channels of n vertices: positions, texture sets, normals and
// tangents (their z rebuilt from the signs), and colours as floats or bytes.
void UnpackVertexChannels(const CompressedMesh& packed, VertexData& data, uint32_t n, const uint8_t uvDimensions[4], bool floatColors)
{
    if (!packed.m_Vertices.IsEmpty())
        packed.m_Vertices.UnpackFloats(reinterpret_cast<float*>(data.GetChannelDataPtr(kShaderChannelVertex)), 3,
                                       static_cast<int>(data.GetChannelStride(kShaderChannelVertex)), 0, static_cast<int>(n));
    // Counted in floats, not vertices. It has to advance in the order in which Compress appended
    // the sets, by dimension times n for each one present.
    int offset = 0;
    for (int set = 0; set < 4; ++set)
    {
        if (uvDimensions[set] == 0)
            continue;
        const ShaderChannel channel = static_cast<ShaderChannel>(kShaderChannelTexCoord0 + set);
        packed.m_UV.UnpackFloats(reinterpret_cast<float*>(data.GetChannelDataPtr(channel)), uvDimensions[set],
                                 static_cast<int>(data.GetChannelStride(channel)), offset, static_cast<int>(n));
        offset += uvDimensions[set] * static_cast<int>(n);
    }

    dynamic_array<float> pairs(kMemTempAlloc);
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    if (!packed.m_Normals.IsEmpty())
    {
        pairs.resize_uninitialized(size_t(n) * 2);
        signs.resize_uninitialized(n);
        // The pairs are unpacked tightly, 8 bytes apart, into a temporary array because z has to
        // be rebuilt before the three floats go to the channel.
        packed.m_Normals.UnpackFloats(pairs.data(), 2, 8, 0, static_cast<int>(n));
        packed.m_NormalSigns.UnpackInts(signs.data());
        uint8_t* out = data.GetChannelDataPtr(kShaderChannelNormal);
        const uint32_t stride = data.GetChannelStride(kShaderChannelNormal);
        // Advances by the channel's stride, as other channels may be interleaved in the same
        // stream.
        for (uint32_t v = 0; v < n; ++v, out += stride)
        {
            float normal[3];
            RebuildZ(pairs[2 * v], pairs[2 * v + 1], signs[v] != 0, normal);
            std::memcpy(out, normal, sizeof(normal));
        }
    }
    if (!packed.m_Tangents.IsEmpty())
    {
        pairs.resize_uninitialized(size_t(n) * 2);
        signs.resize_uninitialized(size_t(n) * 2);
        packed.m_Tangents.UnpackFloats(pairs.data(), 2, 8, 0, static_cast<int>(n));
        packed.m_TangentSigns.UnpackInts(signs.data());
        uint8_t* out = data.GetChannelDataPtr(kShaderChannelTangent);
        const uint32_t stride = data.GetChannelStride(kShaderChannelTangent);
        for (uint32_t v = 0; v < n; ++v, out += stride)
        {
            float tangent[4];
            // Fills only the first three components; w comes from the second sign of the vertex.
            RebuildZ(pairs[2 * v], pairs[2 * v + 1], signs[2 * v] != 0, tangent);
            tangent[3] = signs[2 * v + 1] != 0 ? 1.0f : -1.0f;
            std::memcpy(out, tangent, sizeof(tangent));
        }
    }
    if (!packed.m_FloatColors.IsEmpty())
    {
        uint8_t* out = data.GetChannelDataPtr(kShaderChannelColor);
        const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
        if (floatColors)
            packed.m_FloatColors.UnpackFloats(reinterpret_cast<float*>(out), 4, static_cast<int>(stride), 0, static_cast<int>(n));
        else
        {
            // Byte colours need a detour through floats, since the packed vector unpacks to floats
            // and each component is then converted by itself.
            pairs.resize_uninitialized(size_t(n) * 4);
            packed.m_FloatColors.UnpackFloats(pairs.data(), 4, 16, 0, static_cast<int>(n));
            for (uint32_t v = 0; v < n; ++v, out += stride)
                for (int c = 0; c < 4; ++c)
                    out[c] = NormalizedToByte(pairs[4 * v + c]);
        }
    }
}
} // namespace

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    uint32_t uvChannels = 0;
    uint8_t uvDimensions[4];
    const char* fault = FindFault(uvChannels, uvDimensions);
    // Used only if no fault was found, by which time Validate has confirmed that the count divides
    // by 3.
    const uint32_t n = m_Vertices.Count() / 3;

    dynamic_array<uint32_t> indices(kMemTempAlloc);
    if (fault == nullptr)
        fault = UnpackCheckedIndices(*this, n, indices);

    // The skin is walked into a copy first, so a bad walk changes nothing.
    dynamic_array<BoneInfluence, 16> skin(kMemTempAlloc);
    if (fault == nullptr && !m_Weights.IsEmpty())
        fault = UnpackSkin(*this, n, skin);

    if (fault != nullptr)
    {
        DebugStringToFile("Corrupt compressed mesh", 0, __FILE__, __LINE__, kError, mesh.GetInstanceID());
        return false;
    }

    // The checks on the packed data are done by this point. From here on the mesh's old contents
    // are being replaced.
    mesh.UnshareMeshData();
    SharedMeshData& shared = mesh.GetWritableSharedMeshData();
    shared.m_IndexBuffer.clear_dealloc();
    // Two bytes an index, matching the 16-bit writes below.
    shared.m_IndexBuffer.resize_uninitialized(indices.size() * 2);
    uint16_t* indexOut = shared.GetIndices();
    for (size_t i = 0; i < indices.size(); ++i)
        indexOut[i] = static_cast<uint16_t>(indices[i]);

    uint32_t channels = uvChannels;
    if (!m_Vertices.IsEmpty())
        channels |= 1u << kShaderChannelVertex;
    if (!m_Normals.IsEmpty())
        channels |= 1u << kShaderChannelNormal;
    if (!m_Tangents.IsEmpty())
        channels |= 1u << kShaderChannelTangent;
    if (!m_FloatColors.IsEmpty())
        channels |= 1u << kShaderChannelColor;
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    // The default layout is kept except for the dimension of each set present, so that a
    // three-component set is not laid out with the default size.
    for (int set = 0; set < 4; ++set)
        if (uvDimensions[set] != 0)
            layout.channels[kShaderChannelTexCoord0 + set].dimension = uvDimensions[set];
    // Colours whose packed range leaves 0 to 1 cannot be held in normalized bytes and get four
    // floats: a start of 0 with a range of 2 does, a start of 0.2 with a range of 0.5 does not.
    const bool floatColors = m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f;
    if (floatColors)
        layout.channels[kShaderChannelColor] = {kFormatFloat32, 4};

    // Skinned meshes keep what skinning rewrites in a stream of its own.
    shared.m_Skinning.m_Skin.clear_dealloc();
    // The decision uses the unpacked skin, since the mesh's own skin has just been cleared and is
    // filled again only at the end.
    const VertexStreamsLayout streams = (!skin.empty() || mesh.GetBlendShapeChannelCount() != 0)
                                            ? VertexLayouts::kVertexStreamsSkinnedHotColdSplit
                                            : VertexLayouts::kVertexStreamsDefault;
    mesh.ResizeVertices(n, channels, channels, layout, streams);
    mesh.UnswizzleVertexColors(true);
    // Fetched after the resize, so that the channel pointers taken from it refer to the new
    // layout.
    VertexData& data = mesh.GetWritableVertexData();
    if (data.GetVertexCount() != n || (n != 0 && data.GetDataPtr() == nullptr))
    {
        DebugStringToFile("Corrupt compressed mesh", 0, __FILE__, __LINE__, kError, mesh.GetInstanceID());
        return false;
    }

    if (n != 0)
        UnpackVertexChannels(*this, data, n, uvDimensions, floatColors);
    // Runs after the byte colours are written, since it converts what the channel holds. Float
    // colours skip this step.
    if (!floatColors && !m_FloatColors.IsEmpty())
        mesh.SwizzleVertexColorsIfNeeded(true);

    shared.m_Skinning.m_Skin.assign(skin.begin(), skin.end());
    shared.m_Skinning.ClearReducedInfluences();
    // Comes last, once the vertices and the skin are in place.
    mesh.SetChannelsDirty(kShaderChannelsAll, true);
    return true;
}
