/*
 * Finds vertices that can merge, by two separate routes. The channel route projects positions onto
 * an axis, sorts by that key and sweeps a window, so only pairs with near keys reach the full
 * comparison; the overload for vertex data builds the channel list and calls it. The array route
 * checks its input before the first write, then looks positions up in a chained hash table while
 * compacting in place, and rewrites the indices last.
 */
#include "Runtime/Graphics/Mesh/MeshWelding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct KeyedVertex
{
    float key;
    uint32_t index;
};

bool ChannelsMatch(const WeldVerticesInput& input, uint32_t a, uint32_t b)
{
    for (const WeldChannel& channel : input.m_Channels)
    {
        const uint8_t* pa = static_cast<const uint8_t*>(channel.m_Data) + size_t(a) * channel.m_Stride;
        const uint8_t* pb = static_cast<const uint8_t*>(channel.m_Data) + size_t(b) * channel.m_Stride;
        if (channel.m_Type == WeldChannel::kFloat)
        {
            float sum = 0.0f;
            for (size_t c = 0; c < channel.m_Size; ++c)
            {
                float fa, fb;
                std::memcpy(&fa, pa + c * sizeof(float), sizeof(float));
                std::memcpy(&fb, pb + c * sizeof(float), sizeof(float));
                sum += (fb - fa) * (fb - fa);
            }
            // Comparing squares saves the root: with tolerance 0.5, differences (0.3, 0.3, 0) give
            // 0.18 against 0.25 and match. The negated test makes a NaN sum a mismatch.
            if (!(sum <= channel.m_Tolerance * channel.m_Tolerance))
                return false;
        }
        else if (channel.m_Type == WeldChannel::kColor || channel.m_Type == WeldChannel::kByte)
        {
            if (std::memcmp(pa, pb, channel.m_Size) != 0)
                return false;
        }
        else
            ErrorString("Unsupported channel type in WeldVertices");
    }
    return true;
}
} // namespace

// Grouping is greedy: members are compared with the vertex that opened the group, not with each
// other. With x at 0, 0.8 and 1.6 and tolerance 1, the first two merge and the third stays alone.
// Refused input leaves the output untouched.
void WeldVertices(const WeldVerticesInput& input, WeldVerticesOutput& output)
{
    if (input.m_Channels.empty() || input.m_Channels[0].m_Type != WeldChannel::kFloat || input.m_Channels[0].m_Size != 3)
    {
        ErrorString("WeldVertices expects float3 positions as first channel");
        return;
    }
    const size_t n = input.m_VertexCount;
    const WeldChannel& positions = input.m_Channels[0];
    dynamic_array<KeyedVertex> sorted(n, kMemTempAlloc);
    for (size_t i = 0; i < n; ++i)
    {
        float p[3];
        std::memcpy(p, static_cast<const uint8_t*>(positions.m_Data) + i * positions.m_Stride, sizeof(p));
        // The three factors form a vector of length one, so, rounding aside, two keys never differ
        // by more than the distance between their positions. That lets the tolerance serve as the
        // sweep window.
        sorted[i].key = (p[0] * 0.5546361f + p[1] * 0.5866002f) + p[2] * 0.5901517f;
        sorted[i].index = uint32_t(i);
    }
    // std::sort is not stable; the index as second key fixes the order of equal keys.
    std::sort(sorted.begin(), sorted.end(),
              [](const KeyedVertex& a, const KeyedVertex& b) { return a.key < b.key || (a.key == b.key && a.index < b.index); });

    // Indexed by place in the sorted order, while groupOf is indexed by input vertex.
    dynamic_array<uint8_t> placed(n, uint8_t(0), kMemTempAlloc);
    dynamic_array<uint32_t> groupOf(n, 0u, kMemTempAlloc);
    struct Group
    {
        uint32_t representative;
        uint32_t number;
    };
    dynamic_array<Group> groups;
    const float window = positions.m_Tolerance;
    for (size_t s = 0; s < n; ++s)
    {
        if (placed[s])
            continue;
        const uint32_t group = uint32_t(groups.size());
        const uint32_t v = sorted[s].index;
        groupOf[v] = group;
        placed[s] = 1;
        uint32_t representative = v;
        // Keys ascend, so the first one past the window ends the scan. A vertex taken by an
        // earlier group is compared again and goes to the last group that matches it, so two
        // groups can share a representative.
        for (size_t t = s + 1; t < n && sorted[t].key - sorted[s].key <= window; ++t)
        {
            const uint32_t other = sorted[t].index;
            if (!ChannelsMatch(input, v, other))
                continue;
            groupOf[other] = group;
            placed[t] = 1;
            representative = std::min(representative, other);
        }
        groups.push_back({representative, group});
    }
    // Ordering by representative makes output numbers follow the input order; the group number
    // settles shared representatives.
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b)
              { return a.representative < b.representative || (a.representative == b.representative && a.number < b.number); });
    dynamic_array<uint32_t> outputIndex(groups.size(), 0u, kMemTempAlloc);
    output.m_KeptVertices.resize_uninitialized(groups.size());
    for (size_t rank = 0; rank < groups.size(); ++rank)
    {
        output.m_KeptVertices[rank] = groups[rank].representative;
        // Turns the sweep number into the sorted rank: groups 0 and 1 with representatives 4 and 1
        // get ranks 1 and 0.
        outputIndex[groups[rank].number] = uint32_t(rank);
    }
    output.m_Remap.resize_uninitialized(n);
    for (size_t i = 0; i < n; ++i)
        output.m_Remap[i] = outputIndex[groupOf[i]];
}

void WeldVertices(const VertexDataInfo& vertexData, const dynamic_array<uint32_t>& extra, float tolerance, WeldVerticesOutput& output)
{
    WeldVerticesInput input;
    input.m_Channels.set_memory_label(kMemTempAlloc);
    const uint8_t* block = vertexData.GetDataPtr();
    // Without bytes in memory there is nothing to compare: no channels, so
    // the call is refused like any input without positions.
    for (int c = 0; c < kShaderChannelCount && block != nullptr; ++c)
    {
        const ChannelInfo& info = vertexData.GetChannel(c);
        if (info.dimension == 0)
            continue;
        const StreamInfo& stream = vertexData.GetStream(info.stream);
        WeldChannel channel;
        channel.m_Type = info.format;
        channel.m_Size = info.dimension;
        channel.m_Data = block + stream.start + info.offset;
        channel.m_Stride = stream.bytesPerVertex;
        channel.m_Tolerance = tolerance;
        input.m_Channels.push_back(channel);
    }
    // With no block this can be the sole channel; as kByte it still fails the check for positions.
    if (extra.size() == vertexData.GetVertexCount())
    {
        WeldChannel channel;
        channel.m_Type = WeldChannel::kByte;
        channel.m_Size = 4;
        channel.m_Data = extra.data();
        channel.m_Stride = 4;
        channel.m_Tolerance = 0.0f;
        input.m_Channels.push_back(channel);
    }
    input.m_VertexCount = vertexData.GetVertexCount();
    WeldVertices(input, output);
}

namespace
{
inline uint32_t PositionBucket(const Vector3f& p, uint32_t mask)
{
    uint32_t x, y, z;
    std::memcpy(&x, &p.x, 4);
    std::memcpy(&y, &p.y, 4);
    std::memcpy(&z, &p.z, 4);
    // Unsigned arithmetic wraps, and the odd factors keep a flipped sign confined to bit 31, which
    // the mask drops. So 0.0 and -0.0, equal under ==, share a bucket.
    const uint32_t h = (x + 11u * y - 17u * z) & 0x7FFFFFFFu;
    // Small whole numbers such as 1.0f have zero low bits; folding the high bits down spreads
    // them. (1, 0, 0) gives h = 0x3F800000 and, with mask 7, bucket 6.
    return (h ^ (h >> 12) ^ (h >> 22)) & mask;
}

// Compared slot by slot: the same bones in another order differ, as does another bone index under
// zero weight.
inline bool SameInfluence(const BoneInfluence& a, const BoneInfluence& b)
{
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(a.weight[k] - b.weight[k]) <= 0.000001f) || a.boneIndex[k] != b.boneIndex[k])
            return false;
    return true;
}
} // namespace

bool WeldVertexArray(dynamic_array<Vector3f>& positions, dynamic_array<BoneInfluence>& influences, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap)
{
    const size_t n = positions.size();
    // The remap and the indices are 16-bit.
    if (n > 65536)
    {
        ErrorString(Format("WeldVertexArray: %zu vertices do not fit 16-bit indices", n));
        return false;
    }
    const bool withInfluences = !influences.empty();
    if (withInfluences && influences.size() != n)
    {
        ErrorString(Format("WeldVertexArray: %zu bone influences for %zu vertices", influences.size(), n));
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i)
    {
        if (indices[i] >= n)
        {
            ErrorString(Format("WeldVertexArray: index %u is not below the vertex count %zu", unsigned(indices[i]), n));
            return false;
        }
    }
    // A power of two makes buckets - 1 a bit mask: 5 vertices take 8 buckets, an empty array takes
    // 1.
    uint32_t buckets = 1;
    while (buckets < n)
        buckets <<= 1;
    // One block holds both tables: the bucket heads, then a link per kept vertex. Links need no
    // initial value, since a slot is reached only after its vertex is kept.
    dynamic_array<int32_t> links(size_t(buckets) + n, kMemTempAlloc);
    int32_t* heads = links.data();
    int32_t* next = heads + buckets;
    std::fill(heads, heads + buckets, -1);
    remap.resize_uninitialized(n);
    const uint32_t mask = buckets - 1;
    Vector3f* p = positions.data();
    BoneInfluence* w = influences.data();
    uint32_t kept = 0;
    for (size_t j = 0; j < n; ++j)
    {
        const Vector3f position = p[j];
        const uint32_t bucket = PositionBucket(position, mask);
        int32_t match = -1;
        for (int32_t e = heads[bucket]; e >= 0; e = next[e])
        {
            if (p[e].x == position.x && p[e].y == position.y && p[e].z == position.z && (!withInfluences || SameInfluence(w[e], w[j])))
            {
                match = e;
                break;
            }
        }
        if (match >= 0)
        {
            remap[j] = uint16_t(match);
            continue;
        }
        remap[j] = uint16_t(kept);
        // kept never exceeds j, so this cannot overwrite unread input. Positions A, B, A, C give
        // remap 0, 1, 0, 2, and C moves from slot 3 to 2.
        p[kept] = position;
        if (withInfluences)
            w[kept] = w[j];
        next[kept] = heads[bucket];
        heads[bucket] = int32_t(kept);
        ++kept;
    }
    if (kept == n)
        return false;
    positions.resize_uninitialized(kept);
    if (withInfluences)
        influences.resize_uninitialized(kept);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = remap[indices[i]];
    return true;
}

bool WeldVertexArray(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    // An empty influence array switches the influence comparison off.
    dynamic_array<BoneInfluence> none(kMemTempAlloc);
    return WeldVertexArray(positions, none, indices, remap);
}
