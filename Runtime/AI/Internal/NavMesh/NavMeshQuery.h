// The query object over one nav mesh: the sliced A* path search and the
// surface queries (nearest polygons, heights, string pulling, raycasts,
// moves along the surface, neighbourhoods, walls). It holds mutable search
// state and node pools, so each caller (the manager, each crowd worker) has
// its own, used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"

class dtNavMesh;
struct dtLink;
struct dtMeshTile;
struct dtPoly;

enum
{
    kNavMeshAreaCount = 32,
    // Node indices are 16 bits wide.
    kMaxNavNodes = 65535,
    kSmallNodePoolNodes = 64,
    kSmallNodePoolBuckets = 32,
    // The first-in first-out list of the bounded surface searches.
    kMaxSurfaceSearchList = 48,
};

// Corner flags of findStraightPath.
enum dtStraightPathFlags
{
    kStraightPathStart = 1,
    kStraightPathEnd = 2,
    kStraightPathOffMeshConnection = 4,
};

// Which polygons and connections a query may use (include flags AND the
// polygon's flags non-zero) and what each area costs per unit travelled.
class dtQueryFilter
{
public:
    dtQueryFilter();

    bool passFilter(uint32_t flags) const { return (m_IncludeFlags & flags) != 0; }
    float getAreaCost(int area) const { return m_AreaCosts[area & (kNavMeshAreaCount - 1)]; }
    void setAreaCost(int area, float cost) { m_AreaCosts[area & (kNavMeshAreaCount - 1)] = cost; }
    uint32_t getIncludeFlags() const { return m_IncludeFlags; }
    void setIncludeFlags(uint32_t flags) { m_IncludeFlags = flags; }

private:
    float m_AreaCosts[kNavMeshAreaCount];
    uint32_t m_IncludeFlags;
};

enum : uint32_t
{
    kNodeParentMask = 0x3FFFFFFFu,
    kNodeOpen = 0x40000000u,
    kNodeClosed = 0x80000000u,
};

struct dtNode
{
    float position[3];
    float cost;
    // Cost plus heuristic.
    float total;
    // The path search's heuristic of the node's polygon, worked out the first
    // time a link reaches the node (it depends on the polygon and the end
    // alone); negative until then.
    float heuristic;
    // Bits 0-29: parent node index + 1 (0: none); bit 30 open; bit 31 closed.
    uint32_t word;
    // The node's slot in the open list while it is in it.
    uint32_t queueSlot;
    PolyRef id;

    uint32_t parentIndex() const { return word & kNodeParentMask; }
    void setParentIndex(uint32_t index) { word = (word & ~kNodeParentMask) | (index & kNodeParentMask); }
    bool isOpen() const { return (word & kNodeOpen) != 0; }
    bool isClosed() const { return (word & kNodeClosed) != 0; }
};

// Nodes by polygon reference through a power-of-two hash of 16-bit chains.
class dtNodePool
{
public:
    // At most kMaxNavNodes nodes; the bucket count is a power of two.
    dtNodePool(int maxNodes, int bucketCount);
    ~dtNodePool();
    dtNodePool(const dtNodePool&) = delete;
    dtNodePool& operator=(const dtNodePool&) = delete;

    bool isValid() const { return m_Nodes != nullptr && m_First != nullptr && m_Next != nullptr; }
    void clear();
    dtNode* findNode(PolyRef id) const;
    // The existing node, or a fresh one while nodes remain; null when full.
    dtNode* getNode(PolyRef id);
    // getNode in two steps, hashing once: the existing node (null when there
    // is none, `bucket` then names the reference's chain), then, for a
    // reference findNode did not find, a fresh node in that chain.
    dtNode* findNode(PolyRef id, uint32_t& bucket) const;
    dtNode* addNode(PolyRef id, uint32_t bucket);
    // Index + 1; 0 for null.
    uint32_t getNodeIdx(const dtNode* node) const { return node != nullptr ? static_cast<uint32_t>(node - m_Nodes) + 1 : 0; }
    dtNode* getNodeAtIdx(uint32_t index) const { return index != 0 ? &m_Nodes[index - 1] : nullptr; }
    int getMaxNodes() const { return m_MaxNodes; }
    int getBucketCount() const { return m_BucketCount; }
    int getNodeCount() const { return m_NodeCount; }
    // The chains in bucket order (kNullNodeIndex ends a chain).
    uint16_t getFirst(int bucket) const { return m_First[bucket]; }
    uint16_t getNext(int index) const { return m_Next[index]; }

    static uint32_t hashRef(PolyRef ref);

    // The end of a bucket chain.
    static constexpr uint16_t kNullNodeIndex = 0xFFFF;
    // A fresh node's heuristic: the path search works it out when it first
    // reaches the node.
    static constexpr float kUnknownHeuristic = -1.0f;

private:
    dtNode* m_Nodes;
    uint16_t* m_First;
    uint16_t* m_Next;
    int m_MaxNodes;
    int m_BucketCount;
    int m_NodeCount;
};

inline uint32_t dtNodePool::hashRef(PolyRef ref)
{
    uint64_t a = ref;
    a = ~a + (a << 18);
    a = a ^ (a >> 31);
    a = a * 21;
    a = a ^ (a >> 11);
    a = a + (a << 6);
    a = a ^ (a >> 22);
    return static_cast<uint32_t>(a);
}

inline dtNode* dtNodePool::findNode(PolyRef id) const
{
    const uint32_t bucket = hashRef(id) & static_cast<uint32_t>(m_BucketCount - 1);
    for (uint16_t i = m_First[bucket]; i != kNullNodeIndex; i = m_Next[i])
    {
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    }
    return nullptr;
}

inline dtNode* dtNodePool::findNode(PolyRef id, uint32_t& bucket) const
{
    bucket = hashRef(id) & static_cast<uint32_t>(m_BucketCount - 1);
    for (uint16_t i = m_First[bucket]; i != kNullNodeIndex; i = m_Next[i])
    {
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    }
    return nullptr;
}

inline dtNode* dtNodePool::getNode(PolyRef id)
{
    uint32_t bucket;
    dtNode* found = findNode(id, bucket);
    return found != nullptr ? found : addNode(id, bucket);
}

inline dtNode* dtNodePool::addNode(PolyRef id, uint32_t bucket)
{
    if (m_NodeCount >= m_MaxNodes)
        return nullptr;
    const uint16_t index = static_cast<uint16_t>(m_NodeCount++);
    dtNode& node = m_Nodes[index];
    node.cost = 0.0f;
    node.total = 0.0f;
    node.heuristic = kUnknownHeuristic;
    node.id = id;
    node.word = 0;
    m_Next[index] = m_First[bucket];
    m_First[bucket] = index;
    return &node;
}

// The open list: a binary min-heap of nodes on their total. Each slot keeps
// a copy of its node's total, so ordering the heap reads the heap alone; a
// node keeps its slot (queueSlot), so a decrease finds it at once.
class dtNodeQueue
{
public:
    explicit dtNodeQueue(int capacity);
    ~dtNodeQueue();
    dtNodeQueue(const dtNodeQueue&) = delete;
    dtNodeQueue& operator=(const dtNodeQueue&) = delete;

    bool isValid() const { return m_Heap != nullptr; }
    void clear() { m_Size = 0; }
    bool empty() const { return m_Size == 0; }
    dtNode* top() const { return m_Heap[0].node; }
    dtNode* pop();
    void push(dtNode* node);
    // After the node's total fell: bubbled up from its slot.
    void modify(dtNode* node);
    int getCapacity() const { return m_Capacity; }
    int size() const { return m_Size; }

private:
    struct Slot
    {
        float total;
        dtNode* node;
    };
    void place(int i, const Slot& slot)
    {
        m_Heap[i] = slot;
        slot.node->queueSlot = static_cast<uint32_t>(i);
    }
    void bubbleUp(int i, Slot slot);
    void trickleDown(int i, Slot slot);

    Slot* m_Heap;
    int m_Capacity;
    int m_Size;
};

struct dtRaycastResult
{
    // The fraction of the segment reached; 1 when the end was reached.
    float t;
    // The horizontal normal of the hit edge; 0 when nothing was hit.
    float hitNormal[2];
    float pathCost;
    PolyRef lastPolygon;
    // The neighbour the filter refused, 0 at a wall, the last polygon when
    // the end was reached.
    PolyRef blockingPolygon;
};

class dtNavMeshQuery
{
public:
    dtNavMeshQuery();
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    // The small pool; with maxNodes above 0 the main pool (at most
    // kMaxNavNodes nodes, a power of two of at least a quarter as many
    // buckets, at least one) and the open list. Out of memory when an
    // allocation fails; invalid parameter for a null mesh or a negative count.
    NavStatus initPools(const dtNavMesh* mesh, int maxNodes);

    const dtNavMesh* getAttachedNavMesh() const { return m_NavMesh; }
    int getMaxNodes() const { return m_NodePool != nullptr ? m_NodePool->getMaxNodes() : 0; }
    const dtNodePool* getNodePool() const { return m_NodePool; }
    const dtNodePool* getSmallNodePool() const { return m_SmallNodePool; }

    // Sliced path search: init, update until no longer in progress,
    // finalize, getPath. The filter must outlive the search.
    NavStatus initSlicedFindPath(PolyRef startRef, PolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter* filter);
    NavStatus updateSlicedFindPath(int maxIterations, int* doneIterations);
    NavStatus finalizeSlicedFindPath(int* pathCount);
    NavStatus finalizeSlicedFindPathPartial(int* pathCount, const PolyRef* existing, int existingCount);
    NavStatus getPath(PolyRef* path, int* pathCount, int maxPath);
    bool isInClosedList(PolyRef ref) const;
    // The portal between two linked polygons or a polygon and a connection.
    NavStatus getPortalPoints(PolyRef from, PolyRef to, float* left, float* right) const;

    NavStatus closestPointOnPoly(PolyRef ref, const float* position, float* closest) const;
    NavStatus closestPointOnPolyBoundary(PolyRef ref, const float* position, float* closest) const;
    NavStatus getPolyHeight(PolyRef ref, const float* position, float* height) const;
    NavStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, PolyRef* nearestRef,
                              float* nearestPoint) const;
    NavStatus queryPolygons(const float* center, const float* extents, const dtQueryFilter* filter, PolyRef* polys, int* polyCount,
                            int maxPolys) const;
    // Corner flags and references are optional.
    NavStatus findStraightPath(const float* startPos, const float* endPos, const PolyRef* path, int pathSize, float* straightPath,
                               unsigned char* straightPathFlags, PolyRef* straightPathRefs, int* straightPathCount,
                               int maxStraightPath) const;
    // The visited list is optional (maximum 0).
    NavStatus raycast(PolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, dtRaycastResult* result,
                      PolyRef* visited, int* visitedCount, int maxVisited) const;
    NavStatus moveAlongSurface(PolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* resultPos,
                               PolyRef* visited, int* visitedCount, int maxVisited);
    NavStatus findLocalNeighbourhood(PolyRef startRef, const float* center, float radius, const dtQueryFilter* filter, PolyRef* result,
                                     PolyRef* resultParent, int* resultCount, int maxResult);
    // Six floats per segment; references (0 for a wall) when asked for.
    NavStatus getPolyWallSegments(PolyRef ref, const dtQueryFilter* filter, float* segments, PolyRef* segmentRefs, int* segmentCount,
                                  int maxSegments) const;
    NavStatus findDistanceToWall(PolyRef startRef, const float* center, const dtQueryFilter* filter, float* hitDistance, float* hitPos,
                                 float* hitNormal, uint32_t* hitFlags);

    // For a ground polygon known to be valid (no checks): its projection of
    // the position (with the surface height when asked), and the height.
    void closestPointOnGroundPoly(const dtMeshTile& tile, const dtPoly& poly, uint32_t index, const float* position, float* closest,
                                  bool withHeight) const;
    float groundPolyHeight(const dtMeshTile& tile, const dtPoly& poly, uint32_t index, const float* position) const;

private:
    struct SlicedSearch
    {
        NavStatus status;
        dtNode* lastBestNode;
        dtNode* pathStart;
        float lastBestHeuristic;
        PolyRef startRef;
        PolyRef endRef;
        float startPos[3];
        float endPos[3];
        const dtQueryFilter* filter;
    };

    void clearSearch();
    float getCostFactor(PolyRef ref, const dtQueryFilter& filter) const;
    // Reads the records near a polygon the search meets, once per block
    // of kWarmBlockPolygons polygons while the block keeps its slot.
    void warmBlock(const dtMeshTile& tile, PolyRef ref);
    void warmRecords(const dtMeshTile& tile, uint32_t firstPolygon);
    // Reverses the parent chain ending at `last`; the chain length.
    int reverseChain(dtNode* last);
    void projectOnPolygon(const float* vertices, int count, const float* position, float* out) const;
    // The portals along a path, read from the links followed
    // (NavMeshSurfaceQueries.cpp).
    struct PathPortalWalk;
    // The portal of a link of a ground polygon (valid) to a ground polygon.
    void groundPortalPoints(const dtMeshTile& tile, const dtPoly& poly, const dtLink& link, float* left, float* right) const;

    const dtNavMesh* m_NavMesh;
    SlicedSearch m_Query;
    dtNodePool* m_SmallNodePool;
    dtNodePool* m_NodePool;
    dtNodeQueue* m_OpenList;
    static constexpr uint32_t kWarmBlockPolygons = 64;
    static constexpr uint32_t kWarmBlockSlotBits = 6;
    static constexpr uint32_t kWarmBlockSlots = 1u << kWarmBlockSlotBits;
    static constexpr uint32_t kNoWarmBlock = 0xFFFFFFFFu;
    static constexpr size_t kWarmVertexBytes = 2048;
    // The blocks warmBlock read in this search, by slot.
    uint32_t m_WarmBlocks[kWarmBlockSlots];
    // What the reads of warmBlock gave; never used.
    uint32_t m_WarmSum;
};

// Through the navigation core's hooks; null when the pools cannot be made
// (the half-built query is freed).
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* mesh, int maxNodes);
// Null is allowed.
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
