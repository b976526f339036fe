/*
 * Turns a triangle list into one long triangle strip. Init builds the face adjacency and must come
 * before each Compute, because Init is what frees the earlier arrays and zeroes the strip count.
 * Compute visits faces from the fewest neighbours up and has ComputeBestStrip lay a strip through
 * each face not yet covered, with TrackStrip walking across the shared edges. The strips gather in
 * two growing arrays, lengths and indices, which ConnectAllStrips joins at the end.
 */
#include "External/Tristripper/Striper.h"

#include <algorithm>
#include <cstring>

#include "External/Tristripper/CustomArray.h"
#include "External/Tristripper/RadixSorter.h"
#include "Runtime/Allocator/MemoryManager.h"

BestStripCache::BestStripCache() : tags(kMemTempAlloc)
{
    for (int i = 0; i < 3; ++i)
    {
        strips[i].set_memory_label(kMemTempAlloc);
        faces[i].set_memory_label(kMemTempAlloc);
    }
}

Striper::Striper()
    : m_Adj(nullptr), m_Tags(nullptr), m_NbStrips(0), m_StripLengths(nullptr), m_StripRuns(nullptr), m_TotalLength(0),
      m_SingleStrip(nullptr)
{
}

Striper::~Striper()
{
    FreeUsedRam();
}

void Striper::FreeUsedRam()
{
    ORVIK_DELETE(m_SingleStrip, kMemGeometry);
    ORVIK_DELETE(m_StripRuns, kMemGeometry);
    ORVIK_DELETE(m_StripLengths, kMemGeometry);
    if (m_Tags != nullptr)
        ORVIK_FREE(kMemGeometry, m_Tags);
    ORVIK_DELETE(m_Adj, kMemGeometry);
    m_SingleStrip = m_StripRuns = m_StripLengths = nullptr;
    m_Tags = nullptr;
    m_Adj = nullptr;
    m_NbStrips = 0;
    m_TotalLength = 0;
}

bool Striper::Init(const STRIPERCREATE& create)
{
    FreeUsedRam();
    m_Adj = ORVIK_NEW(Orvik::Adjacencies, kMemGeometry)();
    if (!m_Adj->Init(create.WFaces, create.WFaces != nullptr ? nullptr : create.DFaces, create.NbFaces))
    {
        ORVIK_DELETE(m_Adj, kMemGeometry);
        // A null m_Adj is how Compute knows that there is nothing to work on.
        m_Adj = nullptr;
        return false;
    }
    return true;
}

bool Striper::Compute(STRIPERRESULT& result)
{
    if (m_Adj == nullptr)
        return false;
    const uint32_t faceCount = m_Adj->GetFaceCount();
    const Orvik::AdjTriangle* faces = m_Adj->GetFaces();
    m_StripLengths = ORVIK_NEW(CustomArray, kMemGeometry)(4096);
    m_StripRuns = ORVIK_NEW(CustomArray, kMemGeometry)(4096);
    m_Tags = static_cast<uint8_t*>(ORVIK_CALLOC(kMemGeometry, size_t(faceCount) + 1, 1));

    // Fewest neighbours first, ties by face index.
    dynamic_array<uint32_t> connectivity(faceCount, kMemTempAlloc);
    for (uint32_t i = 0; i < faceCount; ++i)
    {
        uint32_t n = 0;
        for (int e = 0; e < 3; ++e)
            n += faces[i].links[e] != Orvik::kNoAdjacency ? 1 : 0;
        connectivity[i] = n;
    }
    RadixSorter sorter;
    // With no faces the order stays null, and the loop below never reads it.
    const uint32_t* order = faceCount != 0 ? sorter.Sort(connectivity.data(), faceCount, true).GetRanks() : nullptr;

    BestStripCache cache;
    cache.tags.resize_initialized(faceCount, 0);
    uint32_t covered = 0;
    for (uint32_t i = 0; i < faceCount && covered < faceCount; ++i)
    {
        const uint32_t face = order[i];
        if (m_Tags[face])
            continue;
        covered += ComputeBestStrip(face, cache);
        m_NbStrips++;
    }
    return ConnectAllStrips(result);
}

// Walks from face across the edge of the two newest indices until no neighbour is left, the
// neighbour is tagged or its edge runs the wrong way. Each face adds one index to the two leading
// ones, so the length is the face count plus 2. The start face's own tag is not looked at, which
// the second walk in ComputeBestStrip relies on.
uint32_t Striper::TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faceList, uint8_t* tags,
                             int parity)
{
    const Orvik::AdjTriangle* faces = m_Adj->GetFaces();
    uint32_t length = 2;
    strip[0] = oldest;
    strip[1] = middle;
    uint32_t faceCount = 0;
    for (;;)
    {
        const uint32_t newest = faces[face].OppositeVertex(oldest, middle);
        strip[length++] = newest;
        faceList[faceCount++] = face;
        tags[face] = 1;
        // Triangles of a strip alternate in winding, so the direction asked of the shared edge
        // flips with each face.
        parity ^= 1;
        const uint8_t edge = faces[face].FindEdge(middle, newest);
        const uint32_t link = edge < 3 ? faces[face].links[edge] : Orvik::kNoAdjacency;
        if (link == Orvik::kNoAdjacency)
            break;
        const uint32_t next = Orvik::AdjacentFace(link);
        // The tags include this walk's own faces, so a strip cannot run back into itself.
        if (tags[next] || faces[next].FindEdgeDirectional(middle, newest, parity != 0) == 255)
            break;
        oldest = middle;
        middle = newest;
        face = next;
    }
    return length;
}

uint32_t Striper::ComputeBestStrip(uint32_t face, BestStripCache& cache)
{
    const Orvik::AdjTriangle& start = m_Adj->GetFaces()[face];
    // The pairs are the start face's edges in its own winding, (0,1), (2,0) and (1,2), so each
    // trial leaves through a different side.
    const uint32_t oldest[3] = {start.vref[0], start.vref[2], start.vref[1]};
    const uint32_t middle[3] = {start.vref[1], start.vref[0], start.vref[2]};
    uint32_t lengths[3], firstLengths[3];
    const size_t faceCount = m_Adj->GetFaceCount();
    for (int j = 0; j < 3; ++j)
    {
        // A strip can hold every face once, plus its two leading indices and
        // room for the winding fix below.
        if (cache.strips[j].size() < faceCount + 5)
            cache.strips[j].resize_uninitialized(faceCount + 5);
        if (cache.faces[j].size() < faceCount + 2)
            cache.faces[j].resize_uninitialized(faceCount + 2);
        uint32_t* strip = cache.strips[j].data();
        uint32_t* faces = cache.faces[j].data();
        uint8_t* tags = cache.tags.data();
        const uint32_t length = TrackStrip(face, oldest[j], middle[j], strip, faces, tags, 0);
        firstLengths[j] = length;
        // Reversing puts the start face's three indices last, and the second walk grows the other
        // end by writing over them. A first walk of 3 faces has length 5; a second of length 4
        // repeats the start face and adds one, so the total is 5 + 4 - 3 = 6 indices for 4 faces.
        std::reverse(strip, strip + length);
        std::reverse(faces, faces + (length - 2));
        const uint32_t extra = TrackStrip(face, strip[length - 3], strip[length - 2], strip + length - 3, faces + length - 3, tags, 1);
        lengths[j] = length + extra - 3;
        // Only the faces this trial tagged go back: the copy equals the
        // global tags again for the next trial.
        for (uint32_t k = 0; k < lengths[j] - 2; ++k)
            tags[faces[k]] = 0;
    }
    int best = 0;
    for (int j = 1; j < 3; ++j)
        if (lengths[j] > lengths[best])
            best = j;
    uint32_t longest = lengths[best];
    const uint32_t covered = longest - 2;
    const uint32_t* bestFaces = cache.faces[best].data();
    for (uint32_t k = 0; k < covered; ++k)
    {
        m_Tags[bestFaces[k]] = 1;
        cache.tags[bestFaces[k]] = 1;
    }

    uint32_t* strip = cache.strips[best].data();
    // The start face now sits at position firstLengths - 3 with its indices reversed, which gives
    // the right winding only at an odd position. An odd first length puts it at an even one.
    if (firstLengths[best] & 1)
    {
        // One or two triangles can be turned over without an extra index: a b c d becomes a c b d.
        if (longest == 3 || longest == 4)
            std::swap(strip[1], strip[2]);
        else
        {
            std::reverse(strip, strip + longest);
            // After the reversal the start face is at longest - firstLengths, which has to be
            // even. With 6 and 5 it is at 1, so the first index is doubled and 7 indices are
            // stored for the same 4 faces.
            if ((longest - firstLengths[best]) & 1)
            {
                std::memmove(strip + 1, strip, longest * sizeof(uint32_t));
                longest++;
            }
        }
    }
    for (uint32_t k = 0; k < longest; ++k)
        m_StripRuns->StoreU32(strip[k]);
    m_StripLengths->StoreU32(longest);
    return covered;
}

bool Striper::ConnectAllStrips(STRIPERRESULT& result)
{
    result.NbStrips = m_NbStrips;
    result.StripLengths = static_cast<uint32_t*>(m_StripLengths->Collapse());
    result.StripRuns = static_cast<uint32_t*>(m_StripRuns->Collapse());
    m_SingleStrip = ORVIK_NEW(CustomArray, kMemGeometry)(4096);
    m_TotalLength = 0;
    const uint32_t* runs = result.StripRuns;
    uint32_t previousLast = 0;
    for (uint32_t k = 0; k < result.NbStrips; ++k)
    {
        uint32_t length = result.StripLengths[k];
        const uint32_t* strip = runs;
        runs += length;
        if (k > 0)
        {
            m_SingleStrip->StoreU32(previousLast).StoreU32(strip[0]);
            m_TotalLength += 2;
            // A strip must begin at an even position to keep its winding. After a strip of 3, the
            // two joining indices make 5, so one more is needed; a strip that already opens with a
            // doubled index drops one instead.
            if (m_TotalLength & 1)
            {
                if (length > 1 && strip[0] == strip[1])
                {
                    strip++;
                    length--;
                }
                else
                {
                    m_SingleStrip->StoreU32(strip[0]);
                    m_TotalLength++;
                }
            }
        }
        for (uint32_t i = 0; i < length; ++i)
            m_SingleStrip->StoreU32(strip[i]);
        m_TotalLength += length;
        if (length > 0)
            previousLast = strip[length - 1];
    }
    result.NbStrips = 1;
    // The length is a member because the result points at it after this call returns.
    result.StripLengths = &m_TotalLength;
    result.StripRuns = static_cast<uint32_t*>(m_SingleStrip->Collapse());
    return true;
}
