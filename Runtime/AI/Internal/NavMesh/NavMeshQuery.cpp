/*
 * Finds paths over the polygons of a nav mesh with an A* search that can be spread over several
 * calls. The order is initSlicedFindPath, updateSlicedFindPath until it is no longer in progress
 * or the caller stops, one of the two finalize methods, then getPath. The search's state lives in
 * m_Query, its nodes in a hashed pool and its frontier in a heap, so one object runs one search at
 * a time. Finalizing turns the parent links round, and getPath reads them from the start and then
 * clears the state. Memory comes from the hooks, and failures are reported as status bits or null.
 */
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>

#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"

namespace
{
// Keeps the estimate just under the straight distance it is made from: 10 units count as 9.99.
const float kHeuristicScale = 0.999f;
// Squared, so portals up to 0.01 long are treated as a single point.
const float kPortalMinLengthSqr = 0.0001f;
// These bounds keep the crossing point 5% of the portal's length away from both its ends.
const float kPortalClampMin = 0.05f;
const float kPortalClampMax = 0.95f;
const size_t kCacheLineBytes = 64;

// Null means that the object itself got no memory. The pool and the heap allocate again in their
// constructors, so callers must also ask isValid().
template <class T, class... Args> T* NewThroughHooks(Args... args)
{
    void* memory = dtAlloc(sizeof(T));
    return memory != nullptr ? new (memory) T(args...) : nullptr;
}

template <class T> void DeleteThroughHooks(T* object)
{
    if (object == nullptr)
        return;
    // The destructor gives back the arrays the object owns, so it has to run before the object's
    // own memory goes.
    object->~T();
    dtFree(object);
}

// The distance from `position` to the point of a ground polygon's outline
// nearest to it in 2D (zero inside the outline): the crossing test and the
// nearest edge as the surface queries' closest boundary point, without
// copying the vertices.
float GroundBoundaryDistance(const dtMeshTile& tile, const dtPoly& poly, const float* position)
{
    const int count = poly.vertexCount;
    const float* vertices = tile.vertices;
    bool inside = false;
    float nearestDistance = FLT_MAX;
    float nearestParameter = 0.0f;
    int nearest = 0;
    // The closing edge, count - 1, comes first. Keeping the first of equal distances would favour
    // it, hence the comparison of j further down.
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vi = &vertices[3 * static_cast<size_t>(poly.vertices[i])];
        const float* vj = &vertices[3 * static_cast<size_t>(poly.vertices[j])];
        // The two z tests differ only when the edge spans the position's z, so the divisor is not
        // 0. Using > for both ends makes a vertex level with the position belong to just one side,
        // and it isn't counted twice.
        if ((vi[2] > position[2]) != (vj[2] > position[2]) &&
            position[0] < (vj[0] - vi[0]) * (position[2] - vi[2]) / (vj[2] - vi[2]) + vi[0])
            inside = !inside;
        float t;
        const float d = dtDistancePtSegSqr2D(position, vj, vi, t);
        // Edge j runs from vertex j to vertex j + 1; the lowest edge wins a tie.
        if (d < nearestDistance || (d == nearestDistance && j < nearest))
        {
            nearestDistance = d;
            nearestParameter = t;
            nearest = j;
        }
    }
    if (inside)
        return 0.0f;
    const float* p = &vertices[3 * static_cast<size_t>(poly.vertices[nearest])];
    const float* q = &vertices[3 * static_cast<size_t>(poly.vertices[nearest + 1 < count ? nearest + 1 : 0])];
    float closest[3];
    dtVlerp(closest, p, q, nearestParameter);
    // The nearest edge was chosen in x-z, but the distance includes the height difference.
    return dtVdist(position, closest);
}

// Gives 1 for 0 and 1, and 32 for 25. The shift must not run out of bits, so v may be at most
// 2^31; the one caller passes about a quarter of a clamped node count.
uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t result = 1;
    while (result < v)
        result <<= 1;
    return result;
}
} // namespace

// ---------------------------------------------------------------------------
// Filter, node pool, open list

dtQueryFilter::dtQueryFilter() : m_IncludeFlags(0xFFFFFFFFu)
{
    // With cost 1 everywhere, the cost of a path is its length.
    for (float& cost : m_AreaCosts)
        cost = 1.0f;
}

// A hash table with chains in three arrays: the nodes, one next index per node and one first index
// per bucket. Indices are 16-bit and 0xFFFF, written by filling with 0xFF bytes, marks the end. A
// constructor cannot return failure, so a missing array shows through isValid() alone.
dtNodePool::dtNodePool(int maxNodes, int bucketCount)
    : m_Nodes(nullptr), m_First(nullptr), m_Next(nullptr), m_MaxNodes(maxNodes), m_BucketCount(bucketCount), m_NodeCount(0)
{
    m_Nodes = static_cast<dtNode*>(dtAlloc(sizeof(dtNode) * static_cast<size_t>(maxNodes)));
    m_Next = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * static_cast<size_t>(maxNodes)));
    m_First = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * static_cast<size_t>(bucketCount)));
    // The fills below would write through null if one of the arrays is missing.
    if (!isValid())
        return;
    std::memset(m_Nodes, 0, sizeof(dtNode) * static_cast<size_t>(maxNodes));
    std::memset(m_Next, 0xFF, sizeof(uint16_t) * static_cast<size_t>(maxNodes));
    clear();
}

dtNodePool::~dtNodePool()
{
    // dtFree ignores null, so a pool that got only some of its arrays is released the same way.
    dtFree(m_Nodes);
    dtFree(m_Next);
    dtFree(m_First);
}

// Resets just the bucket heads and the count, leaving the node records as they are. Node pointers
// from an earlier search must not be used afterwards, because the next search fills the same
// records.
void dtNodePool::clear()
{
    std::memset(m_First, 0xFF, sizeof(uint16_t) * static_cast<size_t>(m_BucketCount));
    m_NodeCount = 0;
}

// A binary heap with the smallest total at index 0. A slot holds a copy of the node's total beside
// the pointer, so comparing does not read the nodes; the copy goes stale when a node's total
// changes, until modify() renews it.
dtNodeQueue::dtNodeQueue(int capacity) : m_Heap(nullptr), m_Capacity(capacity), m_Size(0)
{
    m_Heap = static_cast<Slot*>(dtAlloc(sizeof(Slot) * (static_cast<size_t>(capacity) + 1)));
}

dtNodeQueue::~dtNodeQueue()
{
    dtFree(m_Heap);
}

// Moves a hole rather than swapping: larger parents drop into it and the slot is written once at
// the end. The parent of index 5 is (5 - 1) / 2 = 2. Equal totals stop the climb.
void dtNodeQueue::bubbleUp(int i, Slot slot)
{
    int parent = (i - 1) / 2;
    while (i > 0 && m_Heap[parent].total > slot.total)
    {
        place(i, m_Heap[parent]);
        i = parent;
        parent = (i - 1) / 2;
    }
    place(i, slot);
}

// Pulls the smaller child up into the hole down to the bottom without comparing with the slot,
// then lets bubbleUp find its place. The slot comes from the heap's end and mostly belongs low, so
// this saves a comparison per level.
void dtNodeQueue::trickleDown(int i, Slot slot)
{
    int child = i * 2 + 1;
    while (child < m_Size)
    {
        // The size test comes first because the last parent may have just one child.
        if (child + 1 < m_Size && m_Heap[child].total > m_Heap[child + 1].total)
            ++child;
        place(i, m_Heap[child]);
        i = child;
        child = i * 2 + 1;
    }
    bubbleUp(i, slot);
}

// The heap must not be empty. The size drops first, so the last slot is outside the heap while it
// is being put back in from the top.
dtNode* dtNodeQueue::pop()
{
    dtNode* result = m_Heap[0].node;
    --m_Size;
    trickleDown(0, m_Heap[m_Size]);
    return result;
}

void dtNodeQueue::push(dtNode* node)
{
    // The pool and the list have the same capacity and a node is in the
    // list at most once.
    if (m_Size >= m_Capacity)
        return;
    ++m_Size;
    bubbleUp(m_Size - 1, Slot{node->total, node});
}

// Works upwards only, so the node's total may have been lowered but never raised. The search keeps
// to this by calling it after finding a smaller total.
void dtNodeQueue::modify(dtNode* node)
{
    // Only a node in the list has a slot that names it.
    const uint32_t i = node->queueSlot;
    if (i < static_cast<uint32_t>(m_Size) && m_Heap[i].node == node)
        bubbleUp(static_cast<int>(i), Slot{node->total, node});
}

// ---------------------------------------------------------------------------
// The query object

dtNavMeshQuery::dtNavMeshQuery() : m_NavMesh(nullptr), m_SmallNodePool(nullptr), m_NodePool(nullptr), m_OpenList(nullptr)
{
    // No pools exist yet; initPools must succeed before a search can start.
    clearSearch();
    for (uint32_t& block : m_WarmBlocks)
        block = kNoWarmBlock;
    m_WarmSum = 0;
}

// The mesh is borrowed and is not released here.
dtNavMeshQuery::~dtNavMeshQuery()
{
    DeleteThroughHooks(m_SmallNodePool);
    DeleteThroughHooks(m_NodePool);
    DeleteThroughHooks(m_OpenList);
}

// May be called again, which replaces the pools and drops any running search. After a failure some
// members may be null or invalid, so the object is fit only to be destroyed or initialised anew.
NavStatus dtNavMeshQuery::initPools(const dtNavMesh* mesh, int maxNodes)
{
    if (mesh == nullptr || maxNodes < 0)
        return kNavFailure | kNavInvalidParam;
    m_NavMesh = mesh;
    clearSearch();
    DeleteThroughHooks(m_SmallNodePool);
    DeleteThroughHooks(m_NodePool);
    DeleteThroughHooks(m_OpenList);
    // Cleared before the new allocations, so an early return leaves no pointer to freed memory for
    // the destructor.
    m_SmallNodePool = nullptr;
    m_NodePool = nullptr;
    m_OpenList = nullptr;

    m_SmallNodePool = NewThroughHooks<dtNodePool>(kSmallNodePoolNodes, kSmallNodePoolBuckets);
    if (m_SmallNodePool == nullptr || !m_SmallNodePool->isValid())
        return kNavFailure | kNavOutOfMemory;
    // A query made with 0 nodes has no main pool or open list; initSlicedFindPath then refuses to
    // start and isInClosedList answers false.
    if (maxNodes == 0)
        return kNavSuccess;
    // 16-bit node indices; at least one bucket.
    if (maxNodes > kMaxNavNodes)
        maxNodes = kMaxNavNodes;
    // A quarter of the nodes, rounded up and raised to a power of two: 130 nodes give 33, then 64
    // buckets. A full pool thus averages no more than 4 nodes per bucket.
    const int buckets = static_cast<int>(NextPowerOfTwo(static_cast<uint32_t>(maxNodes / 4 + (maxNodes % 4 != 0 ? 1 : 0))));
    m_NodePool = NewThroughHooks<dtNodePool>(maxNodes, buckets);
    if (m_NodePool == nullptr || !m_NodePool->isValid())
        return kNavFailure | kNavOutOfMemory;
    m_OpenList = NewThroughHooks<dtNodeQueue>(maxNodes);
    if (m_OpenList == nullptr || !m_OpenList->isValid())
        return kNavFailure | kNavOutOfMemory;
    return kNavSuccess;
}

// Filling with zero bytes requires m_Query to stay plain data. The node pool is left alone, so
// isInClosedList can still be asked after getPath.
void dtNavMeshQuery::clearSearch()
{
    std::memset(&m_Query, 0, sizeof(m_Query));
}

// A connection's own modifier replaces its area's cost, and -1 stands for no modifier: modifier 2
// in an area of cost 5 gives 2.
float dtNavMeshQuery::getCostFactor(PolyRef ref, const dtQueryFilter& filter) const
{
    if (IsConnectionRef(ref))
    {
        const dtOffMeshConnection* connection = m_NavMesh->getOffMeshConnection(ref);
        if (connection == nullptr)
            return filter.getAreaCost(0);
        return connection->costModifier != -1.0f ? connection->costModifier : filter.getAreaCost(connection->area);
    }
    return filter.getAreaCost(m_NavMesh->getPolyArea(ref));
}

inline void dtNavMeshQuery::warmBlock(const dtMeshTile& tile, PolyRef ref)
{
    // A search that meets a polygon for the first time mostly goes on to
    // read its neighbours, which lie near it in its tile's arrays: the
    // records of its block of polygons (and, in a small tile, all its
    // vertices) are read from memory together rather than one by one as
    // each is met.
    const uint32_t index = GetPolyRefIndex(ref);
    const uint32_t block = (GetPolyRefTile(ref) << 8) ^ (index / kWarmBlockPolygons);
    // A small table remembers which blocks were read, one per slot, and a newer block pushes out
    // the older. A collision costs at most a repeated or skipped read and cannot change the path.
    uint32_t& slot = m_WarmBlocks[(block * 2654435761u) >> (32 - kWarmBlockSlotBits)];
    if (slot == block)
        return;
    slot = block;
    warmRecords(tile, index - index % kWarmBlockPolygons);
}

namespace
{
// One byte of every cache line of the range, summed. Plain reads, not
// prefetch hints (which a busy machine may drop): none depends on another,
// so their misses overlap.
uint32_t TouchLines(const void* start, size_t bytes)
{
    const unsigned char* p = static_cast<const unsigned char*>(start);
    uint32_t sum = 0;
    // The index stays below bytes, so nothing past the range is read, and an empty range reads
    // nothing.
    for (size_t at = 0; at < bytes; at += kCacheLineBytes)
        sum += p[at];
    return sum;
}
} // namespace

void dtNavMeshQuery::warmRecords(const dtMeshTile& tile, uint32_t first)
{
    // The last block of a tile may be part filled, so its end is cut at the polygon count. first
    // must lie below that count, or the unsigned subtraction wraps.
    const uint32_t count = std::min<uint32_t>(first + kWarmBlockPolygons, static_cast<uint32_t>(tile.polygonCount)) - first;
    uint32_t sum = TouchLines(&tile.polygons[first], sizeof(dtPoly) * count);
    sum += TouchLines(&tile.borderLinks[first], sizeof(uint16_t) * count);
    sum += TouchLines(&tile.firstLink[first], sizeof(int) * count);
    // Vertices are read only when the whole tile fits in one block, and never more than
    // kWarmVertexBytes of them.
    if (tile.polygonCount <= static_cast<int>(kWarmBlockPolygons))
        sum += TouchLines(tile.vertices,
                          std::min<size_t>(3 * sizeof(float) * static_cast<size_t>(tile.header->vertexCount), kWarmVertexBytes));
    // Kept, so that the reads are made.
    m_WarmSum += sum;
}

// Stores the request and puts the start polygon in the open list. The filter is kept as a pointer,
// so it must stay alive and unchanged until the last update.
NavStatus dtNavMeshQuery::initSlicedFindPath(PolyRef startRef, PolyRef endRef, const float* startPos, const float* endPos,
                                             const dtQueryFilter* filter)
{
    clearSearch();
    // Stands as failed until the checks have passed, so after an early return the finalize methods
    // and getPath report failure.
    m_Query.status = kNavFailure;
    m_Query.startRef = startRef;
    m_Query.endRef = endRef;
    if (startPos != nullptr)
        dtVcopy(m_Query.startPos, startPos);
    if (endPos != nullptr)
        dtVcopy(m_Query.endPos, endPos);
    m_Query.filter = filter;

    if (m_NavMesh == nullptr || m_NodePool == nullptr || filter == nullptr || startPos == nullptr || endPos == nullptr ||
        !m_NavMesh->isValidPolyRef(startRef) || !m_NavMesh->isValidPolyRef(endRef))
    {
        m_Query.status = kNavFailure | kNavInvalidParam;
        return m_Query.status;
    }
    // The end polygon is not tested here. If the filter excludes it, the search never enters it
    // and finalizing gives a partial path.
    if (!filter->passFilter(m_NavMesh->getPolyFlags(startRef)))
        return m_Query.status;
    // No nodes are made for this case, which is why the finalize methods and getPath treat equal
    // references separately.
    if (startRef == endRef)
    {
        m_Query.status = kNavSuccess;
        return kNavSuccess;
    }

    m_NodePool->clear();
    m_OpenList->clear();
    dtNode* start = m_NodePool->getNode(startRef);
    dtVcopy(start->position, startPos);
    start->cost = 0.0f;
    float closest[3];
    // The estimate starts from the start polygon's point nearest the end. If that cannot be found,
    // the start position serves instead.
    if (NavStatusFailed(closestPointOnPoly(startRef, endPos, closest)))
        dtVcopy(closest, startPos);
    start->total = dtVdist(endPos, closest) * kHeuristicScale;
    start->word = kNodeOpen;
    m_OpenList->push(start);
    // Forgotten for each new search, as the earlier one's records may have left the cache by now.
    for (uint32_t& block : m_WarmBlocks)
        block = kNoWarmBlock;
    // With the start as the best node so far, even a search that gets nowhere closer can hand back
    // a path.
    m_Query.lastBestNode = start;
    m_Query.lastBestHeuristic = start->total;
    m_Query.status = kNavInProgress;
    return m_Query.status;
}

// Runs up to maxIterations steps, each taking one node off the open list and looking at its
// neighbours. A search that is not in progress returns its status untouched, so further calls do
// no harm.
NavStatus dtNavMeshQuery::updateSlicedFindPath(int maxIterations, int* doneIterations)
{
    if (doneIterations != nullptr)
        *doneIterations = 0;
    if ((m_Query.status & kNavInProgress) == 0)
        return m_Query.status;
    // The mesh may have changed since the last slice, so the stored references are checked again
    // before use.
    if (!m_NavMesh->isValidPolyRef(m_Query.startRef) || !m_NavMesh->isValidPolyRef(m_Query.endRef))
    {
        m_Query.status = kNavFailure;
        return kNavFailure;
    }

    const dtQueryFilter& filter = *m_Query.filter;
    int iterations = 0;
    while (iterations < maxIterations && !m_OpenList->empty())
    {
        dtNode* best = m_OpenList->pop();
        best->word = (best->word & ~kNodeOpen) | kNodeClosed;
        ++iterations;

        const PolyRef bestRef = best->id;
        // Tested when the end is taken off the list, not when it is first seen, because a cheaper
        // way to it may turn up in between. Detail bits such as kNavOutOfNodes are carried into
        // the result.
        if (bestRef == m_Query.endRef)
        {
            m_Query.lastBestNode = best;
            m_Query.status = kNavSuccess | (m_Query.status & kNavDetailMask);
            if (doneIterations != nullptr)
                *doneIterations = iterations;
            return m_Query.status;
        }
        if (!m_NavMesh->isValidPolyRef(bestRef))
        {
            m_Query.status = kNavFailure;
            if (doneIterations != nullptr)
                *doneIterations = iterations;
            return kNavFailure;
        }
        // The parent is remembered so that the step straight back to it can be skipped; the start
        // node has none.
        const dtNode* parent = m_NodePool->getNodeAtIdx(best->parentIndex());
        const PolyRef parentRef = parent != nullptr ? parent->id : 0;
        // A ground polygon is read straight from its tile (checked above).
        const dtMeshTile* bestTile = nullptr;
        const dtPoly* bestPoly = nullptr;
        const dtLink* nextLink;
        float bestFactor;
        // The links in list order: those to other tiles and connections
        // walked, then (when counted) one per inside edge in edge order, read
        // from the polygon's neighbour words instead of the pool.
        int walked = -1;
        int edge = 0;
        PolyRef base = 0;
        // One scratch link is refilled for each inside edge, so a pointer to it holds only for the
        // current pass.
        dtLink inside = {};
        inside.side = kNavMeshInternalSide;
        if (IsConnectionRef(bestRef))
        {
            nextLink = m_NavMesh->getFirstLink(bestRef);
            bestFactor = getCostFactor(bestRef, filter);
        }
        else
        {
            m_NavMesh->getTileAndPolyByRefUnsafe(bestRef, &bestTile, &bestPoly);
            const uint32_t index = GetPolyRefIndex(bestRef);
            const uint16_t border = bestTile->borderLinks[index];
            // Below 0, walked means an uncounted list that is followed to its end. Otherwise it
            // counts the stored links left, and 0 switches to the neighbour words: with 2 border
            // links and 3 inside edges, two links are read and three are made up.
            if (border != kUncountedLinks)
                walked = border;
            nextLink = walked != 0 ? m_NavMesh->getLink(bestTile->firstLink[index]) : nullptr;
            // Inside neighbours differ from this polygon in the index bits only, so the rest of
            // the reference is reused.
            base = bestRef & ~kPolyRefIndexMask;
            bestFactor = filter.getAreaCost(bestPoly->area);
            warmBlock(*bestTile, bestRef);
        }

        for (;;)
        {
            const dtLink* link;
            if (walked != 0 && nextLink != nullptr)
            {
                link = nextLink;
                // Advanced before the link is used, because many paths below go on to the next
                // pass early.
                nextLink = m_NavMesh->getLink(nextLink->next);
                if (walked > 0)
                    --walked;
            }
            else if (walked == 0)
            {
                // Skips edges without a neighbour and those that lead to another tile, whose links
                // came from the stored list.
                while (edge < bestPoly->vertexCount &&
                       (bestPoly->neighbours[edge] == 0 || (bestPoly->neighbours[edge] & kNavMeshExternalEdge) != 0))
                    ++edge;
                if (edge >= bestPoly->vertexCount)
                    break;
                // Neighbour words hold the index plus 1, since 0 means none: a word of 8 leads to
                // polygon 7.
                inside.target = base | static_cast<PolyRef>(bestPoly->neighbours[edge] - 1);
                inside.edge = static_cast<uint8_t>(edge);
                ++edge;
                link = &inside;
            }
            else
                break;
            const PolyRef neighbourRef = link->target;
            if (neighbourRef == 0 || neighbourRef == parentRef)
                continue;
            // Link targets are live: a ground neighbour is read without checks,
            // and only when needed. A ground polygon's flags stay as they are
            // while its reference lives and the search's filter is fixed, so
            // one that has a node passed the filter when the node was made;
            // a connection's flags may change between slices.
            const bool neighbourIsConnection = IsConnectionRef(neighbourRef);
            const dtMeshTile* neighbourTile = nullptr;
            const dtPoly* neighbourPoly = nullptr;
            // A ground neighbour's record, read when it has no node yet, is
            // asked for while the pool's chain is walked.
            if (!neighbourIsConnection)
            {
                m_NavMesh->getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
                __builtin_prefetch(neighbourPoly);
            }
            uint32_t bucket;
            // The lookup also gives the bucket, which addNode takes below so that it need not be
            // worked out again.
            dtNode* neighbour = m_NodePool->findNode(neighbourRef, bucket);
            if (neighbour == nullptr || neighbourIsConnection)
            {
                if (!neighbourIsConnection)
                    warmBlock(*neighbourTile, neighbourRef);
                if (!filter.passFilter(neighbourIsConnection ? m_NavMesh->getPolyFlags(neighbourRef) : neighbourPoly->flags))
                    continue;
                if (neighbour == nullptr)
                {
                    neighbour = m_NodePool->addNode(neighbourRef, bucket);
                    // A node met for the first time is likely to be expanded:
                    // the first of the links it walks then is asked for now.
                    if (neighbourTile != nullptr && neighbour != nullptr)
                    {
                        const uint32_t index = GetPolyRefIndex(neighbourRef);
                        if (neighbourTile->borderLinks[index] != 0)
                        {
                            if (const dtLink* first = m_NavMesh->getLink(neighbourTile->firstLink[index]))
                                __builtin_prefetch(first);
                        }
                    }
                }
                if (neighbour == nullptr)
                {
                    // A full pool does not end the search. It goes on with the nodes it has, and
                    // the bit tells the caller that the result may not be the best.
                    m_Query.status |= kNavOutOfNodes;
                    continue;
                }
            }
            // The crossing position is set on the first visit and kept. A cheaper way found later
            // changes the cost and parent, but is measured to this same point.
            const bool fresh = (neighbour->word & (kNodeOpen | kNodeClosed)) == 0;
            if (fresh)
            {
                float left[3], right[3];
                // The first link to a target is the one that meets it unseen,
                // so it is the link the portal is read from.
                if (bestPoly != nullptr && !neighbourIsConnection)
                    groundPortalPoints(*bestTile, *bestPoly, *link, left, right);
                else if (NavStatusFailed(getPortalPoints(bestRef, neighbourRef, left, right)))
                    continue;
                const float lengthSqr = dtVdistSqr(left, right);
                if (lengthSqr > kPortalMinLengthSqr)
                {
                    float t;
                    // The portal is crossed at the point nearest the previous position, pulled in
                    // from its ends: t = 0 on a portal 10 long becomes 0.05, half a unit from
                    // left. Portals too short for this use their left point.
                    dtDistancePtSegSqr(best->position, left, right, t);
                    t = t < kPortalClampMin ? kPortalClampMin : (t > kPortalClampMax ? kPortalClampMax : t);
                    dtVlerp(neighbour->position, left, right, t);
                }
                else
                    dtVcopy(neighbour->position, left);
            }

            // The step lies inside the polygon being left, so that polygon's factor applies: 4
            // units at factor 2 cost 8.
            const float stepCost = dtVdist(best->position, neighbour->position) * bestFactor;
            float cost;
            float heuristic;
            if (neighbourRef == m_Query.endRef)
            {
                if (!neighbourIsConnection && neighbourPoly == nullptr)
                    m_NavMesh->getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
                const float endFactor =
                    neighbourIsConnection ? getCostFactor(neighbourRef, filter) : filter.getAreaCost(neighbourPoly->area);
                // The last leg, from the portal to the end position, is added at the end polygon's
                // own factor. With nothing left to estimate the heuristic is 0, so total is the
                // full cost.
                cost = best->cost + stepCost + dtVdist(neighbour->position, m_Query.endPos) * endFactor;
                heuristic = 0.0f;
            }
            else
            {
                // A negative value means not worked out yet. The estimate depends on the polygon
                // and the end position alone, so it is computed once per node and kept.
                if (neighbour->heuristic < 0.0f)
                {
                    float distance;
                    if (neighbourIsConnection)
                    {
                        float closest[3];
                        if (NavStatusFailed(closestPointOnPolyBoundary(neighbourRef, m_Query.endPos, closest)))
                            continue;
                        distance = dtVdist(m_Query.endPos, closest);
                    }
                    else
                    {
                        if (neighbourPoly == nullptr)
                            m_NavMesh->getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
                        distance = GroundBoundaryDistance(*neighbourTile, *neighbourPoly, m_Query.endPos);
                    }
                    neighbour->heuristic = distance * kHeuristicScale;
                }
                cost = best->cost + stepCost;
                heuristic = neighbour->heuristic;
            }
            // Remembers the node that seems nearest the end, from which a partial path is built
            // when the end is not reached.
            if (heuristic < m_Query.lastBestHeuristic)
            {
                m_Query.lastBestHeuristic = heuristic;
                m_Query.lastBestNode = neighbour;
            }
            const float total = cost + heuristic;
            // A node already seen is changed only for a strictly smaller total. A fresh node has
            // no total to compare with and passes.
            if ((neighbour->word & (kNodeOpen | kNodeClosed)) != 0 && neighbour->total <= total)
                continue;

            neighbour->id = neighbourRef;
            neighbour->setParentIndex(m_NodePool->getNodeIdx(best));
            neighbour->cost = cost;
            // Must be set before modify or push, because both copy the total into the heap's slot.
            neighbour->total = total;
            // A closed node reached more cheaply is opened again, so its neighbours get the better
            // cost too.
            neighbour->word &= ~kNodeClosed;
            if (neighbour->isOpen())
                m_OpenList->modify(neighbour);
            else
            {
                neighbour->word |= kNodeOpen;
                m_OpenList->push(neighbour);
            }
        }
    }
    // An empty list ends the search as a success even if the end was not found;
    // finalizeSlicedFindPath is what marks that result as partial. When the iterations run out
    // first, the status stays in progress.
    if (m_OpenList->empty())
        m_Query.status = kNavSuccess | (m_Query.status & kNavDetailMask);
    if (doneIterations != nullptr)
        *doneIterations = iterations;
    return m_Query.status;
}

// Parent links lead from the last node back to the start. They are turned round in place, so that
// C to B to A becomes A to B to C and parentIndex() then means the next node. This destroys the
// search tree, so it must run once, after the last update.
int dtNavMeshQuery::reverseChain(dtNode* last)
{
    dtNode* previous = nullptr;
    dtNode* node = last;
    int length = 0;
    while (node != nullptr)
    {
        dtNode* next = m_NodePool->getNodeAtIdx(node->parentIndex());
        node->setParentIndex(m_NodePool->getNodeIdx(previous));
        previous = node;
        node = next;
        ++length;
        // A chain never holds more nodes than the pool.
        if (length > m_NodePool->getMaxNodes())
            break;
    }
    m_Query.pathStart = previous;
    return length;
}

// May also be called on a search still in progress, which then ends with the best node found so
// far. Call it before getPath, which needs the pathStart set here.
NavStatus dtNavMeshQuery::finalizeSlicedFindPath(int* pathCount)
{
    *pathCount = 0;
    if (NavStatusFailed(m_Query.status))
    {
        clearSearch();
        return kNavFailure;
    }
    if (m_Query.startRef == m_Query.endRef)
    {
        *pathCount = 1;
        return kNavSuccess | (m_Query.status & kNavDetailMask);
    }
    if (m_Query.lastBestNode == nullptr)
    {
        clearSearch();
        return kNavFailure;
    }
    if (m_Query.lastBestNode->id != m_Query.endRef)
        m_Query.status |= kNavPartialResult;
    *pathCount = reverseChain(m_Query.lastBestNode);
    // Replaces the in-progress state, so a later update cannot run over the reversed links.
    m_Query.status = kNavSuccess | (m_Query.status & kNavDetailMask);
    return m_Query.status;
}

// Builds the path to the farthest polygon of an existing path that this search has a node for.
// With existing A, B, C, D and nodes for A and B only, the scan from the back stops at B. No
// partial bit is added here.
NavStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(int* pathCount, const PolyRef* existing, int existingCount)
{
    *pathCount = 0;
    if (existing == nullptr || existingCount <= 0)
        return kNavFailure;
    if (NavStatusFailed(m_Query.status))
    {
        clearSearch();
        return kNavFailure;
    }
    if (m_Query.startRef == m_Query.endRef)
    {
        *pathCount = 1;
        return kNavSuccess | (m_Query.status & kNavDetailMask);
    }
    dtNode* node = nullptr;
    for (int i = existingCount - 1; i >= 0 && node == nullptr; --i)
        node = m_NodePool->findNode(existing[i]);
    // Nothing was reversed, so the search state is left as it is.
    if (node == nullptr)
        return kNavFailure;
    *pathCount = reverseChain(node);
    m_Query.status = kNavSuccess | (m_Query.status & kNavDetailMask);
    return m_Query.status;
}

// Copies the finalized path, start first, and then clears the search, so the result can be fetched
// once. A path longer than the buffer is cut at its far end and still counts as a success, with
// kNavBufferTooSmall added.
NavStatus dtNavMeshQuery::getPath(PolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (NavStatusFailed(m_Query.status))
    {
        clearSearch();
        return kNavFailure;
    }
    // Taken now because clearSearch wipes the status before the return.
    NavStatus details = m_Query.status & kNavDetailMask;
    int count = 0;
    if (m_Query.startRef == m_Query.endRef)
    {
        if (maxPath >= 1)
            path[count++] = m_Query.startRef;
        else
            details |= kNavBufferTooSmall;
    }
    else
    {
        const dtNode* node = m_Query.pathStart;
        // Without a finalize call there is no first node to walk from.
        if (node == nullptr)
        {
            clearSearch();
            return kNavFailure;
        }
        if (maxPath < 1)
            details |= kNavBufferTooSmall;
        else
        {
            for (; node != nullptr; node = m_NodePool->getNodeAtIdx(node->parentIndex()))
            {
                path[count++] = node->id;
                // Tested after storing, so a path that fills the buffer exactly gets the bit too:
                // 3 polygons with maxPath 3.
                if (count >= maxPath)
                {
                    details |= kNavBufferTooSmall;
                    break;
                }
            }
        }
    }
    clearSearch();
    *pathCount = count;
    return kNavSuccess | details;
}

// Reads the pool as the last search left it, until another search clears it.
bool dtNavMeshQuery::isInClosedList(PolyRef ref) const
{
    if (m_NodePool == nullptr)
        return false;
    const dtNode* node = m_NodePool->findNode(ref);
    return node != nullptr && node->isClosed();
}

// Finds the passage from one polygon to another through the first link that joins them. Ground
// portals run along the from polygon's edge, in its vertex order.
NavStatus dtNavMeshQuery::getPortalPoints(PolyRef from, PolyRef to, float* left, float* right) const
{
    if (IsConnectionRef(from) || IsConnectionRef(to))
    {
        const dtLink* found = nullptr;
        for (const dtLink* link = m_NavMesh->getFirstLink(from); link != nullptr && found == nullptr; link = m_NavMesh->getLink(link->next))
        {
            if (link->target == to)
                found = link;
        }
        // With a connection on either side the link's edge is used as the number of an endpoint,
        // so only 0 and 1 are valid.
        if (found == nullptr || found->edge > 1)
            return kNavFailure;
        const dtOffMeshConnection* connection = m_NavMesh->getOffMeshConnection(IsConnectionRef(from) ? from : to);
        if (connection == nullptr)
            return kNavFailure;
        // Both sides get the same point, so the search sees a portal of length 0 and crosses
        // exactly there.
        dtVcopy(left, connection->endpoints[found->edge].snapped);
        dtVcopy(right, connection->endpoints[found->edge].snapped);
        return kNavSuccess;
    }

    const dtMeshTile* fromTile;
    const dtPoly* fromPoly;
    const dtMeshTile* toTile;
    const dtPoly* toPoly;
    if (NavStatusFailed(m_NavMesh->getTileAndPolyByRef(from, &fromTile, &fromPoly)) ||
        NavStatusFailed(m_NavMesh->getTileAndPolyByRef(to, &toTile, &toPoly)))
        return kNavFailure | kNavInvalidParam;
    const dtLink* found = nullptr;
    for (const dtLink* link = m_NavMesh->getFirstLink(from); link != nullptr && found == nullptr; link = m_NavMesh->getLink(link->next))
    {
        if (link->target == to)
            found = link;
    }
    if (found == nullptr || found->edge >= fromPoly->vertexCount)
        return kNavFailure | kNavInvalidParam;
    const float* p = &fromTile->vertices[3 * static_cast<size_t>(fromPoly->vertices[found->edge])];
    const float* q = &fromTile->vertices[3 * static_cast<size_t>(fromPoly->vertices[(found->edge + 1) % fromPoly->vertexCount])];
    dtVcopy(left, p);
    dtVcopy(right, q);
    // A link to another tile may cover just part of the edge, given in 255ths: 51 to 204 on an
    // edge 10 long is 0.2 to 0.8, a portal from 2 to 8. The full range skips the interpolation and
    // keeps the exact vertices.
    if (found->side != kNavMeshInternalSide && (found->rangeMin != 0 || found->rangeMax != 255))
    {
        const float lo = static_cast<float>(found->rangeMin) / 255.0f;
        const float hi = static_cast<float>(found->rangeMax) / 255.0f;
        dtVlerp(left, p, q, lo > 0.0f ? lo : 0.0f);
        dtVlerp(right, p, q, hi < 1.0f ? hi : 1.0f);
    }
    return kNavSuccess;
}

// Gives the ground portal of getPortalPoints without looking up polygons or links. The link must
// belong to poly and its edge must be below vertexCount, as neither is checked. A change to the
// range handling has to be made in both methods.
void dtNavMeshQuery::groundPortalPoints(const dtMeshTile& tile, const dtPoly& poly, const dtLink& link, float* left, float* right) const
{
    const dtLink* found = &link;
    const int next = found->edge + 1 < poly.vertexCount ? found->edge + 1 : 0;
    const float* p = &tile.vertices[3 * static_cast<size_t>(poly.vertices[found->edge])];
    const float* q = &tile.vertices[3 * static_cast<size_t>(poly.vertices[next])];
    dtVcopy(left, p);
    dtVcopy(right, q);
    if (found->side != kNavMeshInternalSide && (found->rangeMin != 0 || found->rangeMax != 255))
    {
        const float lo = static_cast<float>(found->rangeMin) / 255.0f;
        const float hi = static_cast<float>(found->rangeMax) / 255.0f;
        dtVlerp(left, p, q, lo > 0.0f ? lo : 0.0f);
        dtVlerp(right, p, q, hi < 1.0f ? hi : 1.0f);
    }
}

// Returns a query ready for use or null, never a half-built one. The mesh is referenced, not
// copied, so it must outlive the query.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* mesh, int maxNodes)
{
    void* memory = dtAlloc(sizeof(dtNavMeshQuery));
    if (memory == nullptr)
        return nullptr;
    dtNavMeshQuery* query = new (memory) dtNavMeshQuery();
    if (NavStatusFailed(query->initPools(mesh, maxNodes)))
    {
        // Also releases whichever pools were made before the failure.
        dtFreeNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

// Matches dtAllocNavMeshQuery, so it must not be used on a query made another way. The free hook
// has to be installed still, or the memory is not returned.
void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtNavMeshQuery();
    dtFree(query);
}
