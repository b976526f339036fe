// Triangle adjacency: every face with its three vertex references and, per
// edge, a link to the face across it (edge 0 joins r0-r1, edge 1 r0-r2,
// edge 2 r1-r2). A link holds the neighbour face in bits 0-29 and the shared
// edge's number inside the neighbour in bits 30-31; 0xFFFFFFFF is a border.
#pragma once

#include <cstdint>

namespace Orvik
{
enum : uint32_t
{
    kNoAdjacency = 0xFFFFFFFFu,
    // Faces the 30-bit link can name.
    kMaxAdjacencyFaces = 1u << 30
};

inline uint32_t MakeAdjacentLink(uint32_t face, uint32_t edge)
{
    return face | (edge << 30);
}
inline uint32_t AdjacentFace(uint32_t link)
{
    return link & 0x3FFFFFFFu;
}
inline uint32_t AdjacentEdge(uint32_t link)
{
    return link >> 30;
}

struct AdjTriangle
{
    uint32_t vref[3];
    uint32_t links[3];

    // 0 for {r0, r1}, 1 for {r0, r2}, 2 for {r1, r2}, else 255.
    uint8_t FindEdge(uint32_t a, uint32_t b) const
    {
        if ((vref[0] == a && vref[1] == b) || (vref[0] == b && vref[1] == a))
            return 0;
        if ((vref[0] == a && vref[2] == b) || (vref[0] == b && vref[2] == a))
            return 1;
        if ((vref[1] == a && vref[2] == b) || (vref[1] == b && vref[2] == a))
            return 2;
        return 255;
    }
    // The edge running along the face's own winding from a to b (from b to a
    // when reversed): 0 r0->r1, 1 r2->r0, 2 r1->r2; else 255.
    uint8_t FindEdgeDirectional(uint32_t a, uint32_t b, bool reversed) const
    {
        const uint32_t p = reversed ? b : a, q = reversed ? a : b;
        if (p == vref[0] && q == vref[1])
            return 0;
        if (p == vref[2] && q == vref[0])
            return 1;
        if (p == vref[1] && q == vref[2])
            return 2;
        return 255;
    }
    // The reference not on the edge {a, b}; 0xFFFFFFFF when it is no edge.
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const
    {
        switch (FindEdge(a, b))
        {
        case 0:
            return vref[2];
        case 1:
            return vref[1];
        case 2:
            return vref[0];
        default:
            return 0xFFFFFFFFu;
        }
    }
};

class Adjacencies
{
public:
    Adjacencies();
    ~Adjacencies();
    Adjacencies(const Adjacencies&) = delete;
    Adjacencies& operator=(const Adjacencies&) = delete;

    // Builds the database from 16-bit (wins when both are given) or 32-bit
    // indices, three per face. False for 2^30 faces or more, for no indices,
    // on allocation failure and when an edge has three or more faces.
    bool Init(const uint16_t* indices16, const uint32_t* indices32, uint32_t faces);
    uint32_t GetFaceCount() const { return m_NbFaces; }
    const AdjTriangle* GetFaces() const { return m_Faces; }

private:
    bool CreateDatabase();
    bool LinkByVertexBuckets(uint32_t lowest, uint32_t span);
    bool LinkByEdgeTable();
    bool UpdateLink(uint32_t firstFace, uint32_t secondFace, uint32_t r0, uint32_t r1);
    void Free();

    uint32_t m_NbFaces;
    AdjTriangle* m_Faces;
};
} // namespace Orvik
