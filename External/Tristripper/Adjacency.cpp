#include "External/Tristripper/Adjacency.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace Orvik
{
namespace
{
// One edge of the open-addressing table: its references (the smaller first)
// and the first face seen on it; bit 30 of the face marks an edge that has
// its two faces already. The faces fit in 30 bits.
struct EdgeSlot
{
    uint32_t ref0;
    uint32_t ref1;
    uint32_t face;
};

const uint32_t kEmptySlot = 0xFFFFFFFFu;
const uint32_t kPairedEdge = 1u << 30;

inline uint32_t EdgeHash(uint32_t ref0, uint32_t ref1, int shift)
{
    const uint64_t key = (uint64_t(ref0) << 32) | ref1;
    return uint32_t((key * 0x9E3779B97F4A7C15ull) >> shift);
}
} // namespace

Adjacencies::Adjacencies() : m_NbFaces(0), m_Faces(nullptr) {}

Adjacencies::~Adjacencies()
{
    Free();
}

void Adjacencies::Free()
{
    if (m_Faces != nullptr)
        ORVIK_FREE(kMemGeometry, m_Faces);
    m_Faces = nullptr;
    m_NbFaces = 0;
}

bool Adjacencies::Init(const uint16_t* indices16, const uint32_t* indices32, uint32_t faces)
{
    Free();
    // The link keeps the neighbour face in 30 bits.
    if (faces >= kMaxAdjacencyFaces || (indices16 == nullptr && indices32 == nullptr))
        return false;
    m_NbFaces = faces;
    m_Faces = static_cast<AdjTriangle*>(ORVIK_MALLOC_NULL(kMemGeometry, size_t(faces) * sizeof(AdjTriangle) + 1));
    if (m_Faces == nullptr)
    {
        Free();
        return false;
    }
    for (uint32_t i = 0; i < faces; ++i)
    {
        AdjTriangle& t = m_Faces[i];
        if (indices16 != nullptr)
        {
            t.vref[0] = indices16[size_t(i) * 3];
            t.vref[1] = indices16[size_t(i) * 3 + 1];
            t.vref[2] = indices16[size_t(i) * 3 + 2];
        }
        else
        {
            t.vref[0] = indices32[size_t(i) * 3];
            t.vref[1] = indices32[size_t(i) * 3 + 1];
            t.vref[2] = indices32[size_t(i) * 3 + 2];
        }
        t.links[0] = t.links[1] = t.links[2] = kNoAdjacency;
    }
    const bool ok = CreateDatabase();
    if (!ok)
        Free();
    return ok;
}

bool Adjacencies::CreateDatabase()
{
    const uint64_t edges = uint64_t(m_NbFaces) * 3;
    if (edges == 0)
        return true;
    uint32_t lowest = 0xFFFFFFFFu, highest = 0;
    for (uint32_t f = 0; f < m_NbFaces; ++f)
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t r = m_Faces[f].vref[k];
            lowest = r < lowest ? r : lowest;
            highest = r > highest ? r : highest;
        }
    // The edges bucketed by their smaller reference when the references span
    // a range like the edge count (as a mesh's do); a hash table otherwise.
    const uint64_t span = uint64_t(highest) - lowest + 1;
    if (span <= edges * 2 + 64 && span < (uint64_t(1) << 32))
        return LinkByVertexBuckets(lowest, uint32_t(span));
    return LinkByEdgeTable();
}

bool Adjacencies::LinkByVertexBuckets(uint32_t lowest, uint32_t span)
{
    const size_t edges = size_t(m_NbFaces) * 3;
    uint32_t* starts = static_cast<uint32_t*>(ORVIK_MALLOC_NULL(kMemTempAlloc, (size_t(span) + 1) * sizeof(uint32_t)));
    uint64_t* bucketed = static_cast<uint64_t*>(ORVIK_MALLOC_NULL(kMemTempAlloc, edges * sizeof(uint64_t)));
    bool ok = starts != nullptr && bucketed != nullptr;
    if (ok)
    {
        std::memset(starts, 0, (size_t(span) + 1) * sizeof(uint32_t));
        for (uint32_t f = 0; f < m_NbFaces; ++f)
        {
            const uint32_t* v = m_Faces[f].vref;
            starts[(v[0] < v[1] ? v[0] : v[1]) - lowest]++;
            starts[(v[0] < v[2] ? v[0] : v[2]) - lowest]++;
            starts[(v[1] < v[2] ? v[1] : v[2]) - lowest]++;
        }
        // Each bucket's end, filled backwards below down to its start.
        uint32_t sum = 0;
        for (uint32_t r = 0; r < span; ++r)
        {
            sum += starts[r];
            starts[r] = sum;
        }
        starts[span] = sum;
        // A bucket's entry: the larger reference above the face.
        for (uint32_t f = m_NbFaces; f-- > 0;)
        {
            const uint32_t* v = m_Faces[f].vref;
            const uint32_t pairs[3][2] = {{v[0], v[1]}, {v[0], v[2]}, {v[1], v[2]}};
            for (int e = 2; e >= 0; --e)
            {
                const uint32_t ref0 = pairs[e][0] < pairs[e][1] ? pairs[e][0] : pairs[e][1];
                const uint32_t ref1 = pairs[e][0] < pairs[e][1] ? pairs[e][1] : pairs[e][0];
                bucketed[--starts[ref0 - lowest]] = (uint64_t(ref1) << 32) | f;
            }
        }
        for (uint32_t r = 0; ok && r < span; ++r)
        {
            uint64_t* begin = bucketed + starts[r];
            uint64_t* end = bucketed + starts[r + 1];
            if (end - begin < 2)
                continue;
            if (end - begin > 2)
                std::sort(begin, end);
            for (uint64_t* run = begin; ok && run != end;)
            {
                uint64_t* next = run + 1;
                while (next != end && (*next >> 32) == (*run >> 32))
                    ++next;
                // A third face on one edge: not manifold.
                if (next - run > 2)
                    ok = false;
                else if (next - run == 2)
                    ok = UpdateLink(uint32_t(run[0]), uint32_t(run[1]), lowest + r, uint32_t(run[0] >> 32));
                run = next;
            }
        }
    }
    if (starts != nullptr)
        ORVIK_FREE(kMemTempAlloc, starts);
    if (bucketed != nullptr)
        ORVIK_FREE(kMemTempAlloc, bucketed);
    return ok;
}

bool Adjacencies::LinkByEdgeTable()
{
    const uint64_t edges = uint64_t(m_NbFaces) * 3;
    // A power of two above the edge count, so the table never fills and
    // holds the shared edges of a closed mesh at under half its size.
    int bits = 1;
    while ((uint64_t(1) << bits) <= edges)
        ++bits;
    const size_t capacity = size_t(1) << bits;
    const uint32_t mask = uint32_t(capacity - 1);
    const int shift = 64 - bits;
    EdgeSlot* table = static_cast<EdgeSlot*>(ORVIK_MALLOC_NULL(kMemTempAlloc, capacity * sizeof(EdgeSlot)));
    if (table == nullptr)
        return false;
    for (size_t i = 0; i < capacity; ++i)
        table[i].face = kEmptySlot;

    bool ok = true;
    for (uint32_t f = 0; ok && f < m_NbFaces; ++f)
    {
        const uint32_t* v = m_Faces[f].vref;
        const uint32_t pairs[3][2] = {{v[0], v[1]}, {v[0], v[2]}, {v[1], v[2]}};
        for (int e = 0; e < 3; ++e)
        {
            const uint32_t ref0 = pairs[e][0] < pairs[e][1] ? pairs[e][0] : pairs[e][1];
            const uint32_t ref1 = pairs[e][0] < pairs[e][1] ? pairs[e][1] : pairs[e][0];
            uint32_t at = EdgeHash(ref0, ref1, shift);
            for (;;)
            {
                EdgeSlot& slot = table[at];
                if (slot.face == kEmptySlot)
                {
                    slot.ref0 = ref0;
                    slot.ref1 = ref1;
                    slot.face = f;
                    break;
                }
                if (slot.ref0 == ref0 && slot.ref1 == ref1)
                {
                    // A third face on one edge: not manifold.
                    if ((slot.face & kPairedEdge) != 0 || !UpdateLink(slot.face, f, ref0, ref1))
                        ok = false;
                    slot.face |= kPairedEdge;
                    break;
                }
                at = (at + 1) & mask;
            }
            if (!ok)
                break;
        }
    }
    ORVIK_FREE(kMemTempAlloc, table);
    return ok;
}

bool Adjacencies::UpdateLink(uint32_t firstFace, uint32_t secondFace, uint32_t r0, uint32_t r1)
{
    AdjTriangle& a = m_Faces[firstFace];
    AdjTriangle& b = m_Faces[secondFace];
    const uint8_t edgeA = a.FindEdge(r0, r1);
    const uint8_t edgeB = b.FindEdge(r0, r1);
    if (edgeA == 255 || edgeB == 255)
        return false;
    a.links[edgeA] = MakeAdjacentLink(secondFace, edgeB);
    b.links[edgeB] = MakeAdjacentLink(firstFace, edgeA);
    return true;
}
} // namespace Orvik
