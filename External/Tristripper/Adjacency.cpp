#include "External/Tristripper/Adjacency.h"

#include "External/Tristripper/RadixSorter.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace Orvik
{
Adjacencies::Adjacencies() : m_NbEdges(0), m_CurrentNbFaces(0), m_Edges(nullptr), m_NbFaces(0), m_Faces(nullptr) {}

Adjacencies::~Adjacencies()
{
    Free();
}

void Adjacencies::Free()
{
    if (m_Edges != nullptr)
        ORVIK_FREE(kMemGeometry, m_Edges);
    if (m_Faces != nullptr)
        ORVIK_FREE(kMemGeometry, m_Faces);
    m_Edges = nullptr;
    m_Faces = nullptr;
    m_NbEdges = m_CurrentNbFaces = m_NbFaces = 0;
}

void Adjacencies::AddEdge(uint32_t r0, uint32_t r1, uint32_t face)
{
    AdjEdge& edge = m_Edges[m_NbEdges++];
    edge.ref0 = r0 < r1 ? r0 : r1;
    edge.ref1 = r0 < r1 ? r1 : r0;
    edge.faceNumber = face;
}

void Adjacencies::AddTriangle(uint32_t r0, uint32_t r1, uint32_t r2)
{
    AdjTriangle& t = m_Faces[m_CurrentNbFaces];
    t.vref[0] = r0;
    t.vref[1] = r1;
    t.vref[2] = r2;
    t.links[0] = t.links[1] = t.links[2] = kNoAdjacency;
    AddEdge(r0, r1, m_CurrentNbFaces);
    AddEdge(r0, r2, m_CurrentNbFaces);
    AddEdge(r1, r2, m_CurrentNbFaces);
    m_CurrentNbFaces++;
}

bool Adjacencies::Init(const uint16_t* indices16, const uint32_t* indices32, uint32_t faces)
{
    Free();
    // The link keeps the neighbour face in 30 bits.
    if (faces >= kMaxAdjacencyFaces || (indices16 == nullptr && indices32 == nullptr))
        return false;
    m_NbFaces = faces;
    m_Faces = static_cast<AdjTriangle*>(ORVIK_MALLOC_NULL(kMemGeometry, size_t(faces) * sizeof(AdjTriangle) + 1));
    m_Edges = static_cast<AdjEdge*>(ORVIK_MALLOC_NULL(kMemGeometry, size_t(faces) * 3 * sizeof(AdjEdge) + 1));
    if (m_Faces == nullptr || m_Edges == nullptr)
    {
        Free();
        return false;
    }
    for (uint32_t i = 0; i < faces; ++i)
    {
        if (indices16 != nullptr)
            AddTriangle(indices16[i * 3], indices16[i * 3 + 1], indices16[i * 3 + 2]);
        else
            AddTriangle(indices32[size_t(i) * 3], indices32[size_t(i) * 3 + 1], indices32[size_t(i) * 3 + 2]);
    }
    const bool ok = CreateDatabase();
    ORVIK_FREE(kMemGeometry, m_Edges);
    m_Edges = nullptr;
    if (!ok)
        Free();
    return ok;
}

bool Adjacencies::CreateDatabase()
{
    const uint32_t count = m_NbEdges;
    if (count == 0)
        return true;
    // One key array serves the three sorts in turn.
    uint32_t* keys = static_cast<uint32_t*>(ORVIK_MALLOC_NULL(kMemTempAlloc, size_t(count) * sizeof(uint32_t)));
    if (keys == nullptr)
        return false;
    RadixSorter sorter;
    for (uint32_t i = 0; i < count; ++i)
        keys[i] = m_Edges[i].faceNumber;
    sorter.Sort(keys, count, true);
    for (uint32_t i = 0; i < count; ++i)
        keys[i] = m_Edges[i].ref0;
    sorter.Sort(keys, count, true);
    for (uint32_t i = 0; i < count; ++i)
        keys[i] = m_Edges[i].ref1;
    const uint32_t* sorted = sorter.Sort(keys, count, true).GetRanks();
    bool ok = sorted != nullptr;

    uint32_t runFaces[3];
    uint32_t runSize = 0;
    uint32_t lastRef0 = 0, lastRef1 = 0;
    for (uint32_t i = 0; ok && i < count; ++i)
    {
        const AdjEdge& edge = m_Edges[sorted[i]];
        if (runSize > 0 && (edge.ref0 != lastRef0 || edge.ref1 != lastRef1))
        {
            if (runSize == 2 && !UpdateLink(runFaces[0], runFaces[1], lastRef0, lastRef1))
                ok = false;
            runSize = 0;
        }
        if (!ok)
            break;
        // A third face on one edge: not manifold.
        if (runSize == 2)
        {
            ok = false;
            break;
        }
        runFaces[runSize++] = edge.faceNumber;
        lastRef0 = edge.ref0;
        lastRef1 = edge.ref1;
    }
    if (ok && runSize == 2 && !UpdateLink(runFaces[0], runFaces[1], lastRef0, lastRef1))
        ok = false;
    ORVIK_FREE(kMemTempAlloc, keys);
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
