/*
 * Runs one path request at a time, spread over as many update calls as the search needs. request
 * fills the single slot and returns its id, update starts, advances and finishes the sliced search
 * on the queue's own query, and getPathResult hands over the path and empties the slot. Id 0 marks
 * an empty slot, and the readers compare ids, so a caller with an outdated id gets failure or
 * nothing. On demand the slot also records the search's nodes, in a dtPathQueryInfo that owns
 * them.
 */
#include "Runtime/AI/Internal/Crowd/PathQueue.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"

namespace
{
// A finished result that nobody collects survives two more updates and is cleared on the third.
const int kPathQueueKeepAlive = 3;

void FreePathQueryRecord(dtPathQueryRecord* record)
{
    if (record == nullptr)
        return;
    dtFree(record->parents);
    dtFree(record->positions);
    dtFree(record);
}

dtPathQueryRecord* AllocPathQueryRecord(int nodeCount)
{
    dtPathQueryRecord* record = static_cast<dtPathQueryRecord*>(dtAlloc(sizeof(dtPathQueryRecord)));
    if (record == nullptr)
        return nullptr;
    // Null pointers from the start let FreePathQueryRecord clean up when only one of the two
    // arrays could be allocated.
    std::memset(record, 0, sizeof(*record));
    if (nodeCount > 0)
    {
        record->parents = static_cast<int*>(dtAlloc(sizeof(int) * static_cast<size_t>(nodeCount)));
        record->positions = static_cast<float*>(dtAlloc(sizeof(float) * 3 * static_cast<size_t>(nodeCount)));
        if (record->parents == nullptr || record->positions == nullptr)
        {
            FreePathQueryRecord(record);
            return nullptr;
        }
    }
    record->nodeCount = nodeCount;
    return record;
}
} // namespace

void dtPathQueryInfo::purge()
{
    FreePathQueryRecord(m_Record);
    m_Record = nullptr;
}

void dtPathQueryInfo::setAgentIdx(int agent)
{
    if (m_Record != nullptr)
        m_Record->agentIndex = agent;
}

// Hands the record over without copying: the old record of other is freed and this object ends up
// empty.
void dtPathQueryInfo::moveTo(dtPathQueryInfo& other)
{
    if (&other == this)
        return;
    other.purge();
    other.m_Record = m_Record;
    m_Record = nullptr;
}

void dtPathQueryInfo::copyFrom(const dtPathQueryInfo& other)
{
    // Copying onto itself would free the source in the purge below.
    if (&other == this)
        return;
    purge();
    if (other.m_Record == nullptr)
        return;
    const dtPathQueryRecord& source = *other.m_Record;
    m_Record = AllocPathQueryRecord(source.nodeCount);
    if (m_Record == nullptr)
        return;
    m_Record->agentIndex = source.agentIndex;
    m_Record->startRef = source.startRef;
    m_Record->endRef = source.endRef;
    dtVcopy(m_Record->startPos, source.startPos);
    dtVcopy(m_Record->endPos, source.endPos);
    if (source.nodeCount > 0)
    {
        std::memcpy(m_Record->parents, source.parents, sizeof(int) * static_cast<size_t>(source.nodeCount));
        std::memcpy(m_Record->positions, source.positions, sizeof(float) * 3 * static_cast<size_t>(source.nodeCount));
    }
}

void dtPathQueryInfo::set(PolyRef startRef, PolyRef endRef, const float* startPos, const float* endPos, const dtNavMeshQuery* query)
{
    // Saved because purge frees the record that holds it.
    const int agent = m_Record != nullptr ? m_Record->agentIndex : 0;
    purge();
    const dtNodePool* pool = query != nullptr ? query->getNodePool() : nullptr;
    const int nodeCount = pool != nullptr ? pool->getNodeCount() : 0;
    m_Record = AllocPathQueryRecord(nodeCount);
    if (m_Record == nullptr)
        return;
    m_Record->agentIndex = agent;
    m_Record->startRef = startRef;
    m_Record->endRef = endRef;
    dtVcopy(m_Record->startPos, startPos);
    dtVcopy(m_Record->endPos, endPos);
    if (nodeCount == 0)
        return;
    // Record order: the pool's chains in bucket order; a node's parent is
    // named by its position in that order.
    int* order = static_cast<int*>(dtAllocTemp(sizeof(int) * static_cast<size_t>(pool->getMaxNodes())));
    if (order == nullptr)
    {
        // The arrays stay allocated for purge; a count of 0 keeps readers out of their unfilled
        // contents.
        m_Record->nodeCount = 0;
        return;
    }
    std::fill(order, order + pool->getMaxNodes(), -1);
    // The first pass numbers the nodes before the second writes them, because a parent can sit in
    // a later bucket than its child. order is indexed by pool index, and an entry without a number
    // stays -1.
    int count = 0;
    for (int bucket = 0; bucket < pool->getBucketCount(); ++bucket)
        for (uint16_t i = pool->getFirst(bucket); i != dtNodePool::kNullNodeIndex && count < nodeCount; i = pool->getNext(i))
            order[i] = count++;
    count = 0;
    for (int bucket = 0; bucket < pool->getBucketCount(); ++bucket)
    {
        for (uint16_t i = pool->getFirst(bucket); i != dtNodePool::kNullNodeIndex && count < nodeCount; i = pool->getNext(i))
        {
            const dtNode* node = pool->getNodeAtIdx(static_cast<uint32_t>(i) + 1);
            const uint32_t parent = node->parentIndex();
            // Parent indices count from 1, with 0 for none: parent 5 is looked up in order[4], and
            // a node without a parent gets -1.
            m_Record->parents[count] = parent != 0 && parent <= static_cast<uint32_t>(pool->getMaxNodes()) ? order[parent - 1] : -1;
            dtVcopy(&m_Record->positions[3 * count], node->position);
            ++count;
        }
    }
    m_Record->nodeCount = count;
    dtFreeTemp(order);
}

dtPathQueryInfo* dtAllocPathQueryInfo()
{
    void* memory = dtAlloc(sizeof(dtPathQueryInfo));
    // Built in dtAlloc memory, so it must be released by dtFreePathQueryInfo, which runs the
    // destructor by hand, and not by delete.
    return memory != nullptr ? new (memory) dtPathQueryInfo() : nullptr;
}

void dtFreePathQueryInfo(dtPathQueryInfo* info)
{
    if (info == nullptr)
        return;
    info->~dtPathQueryInfo();
    dtFree(info);
}

dtPathQueue::dtPathQueue() : m_Slot(), m_NextId(1), m_Chunk(0), m_NavQuery(nullptr)
{
    m_Slot.path = nullptr;
}

dtPathQueue::~dtPathQueue()
{
    purge();
}

void dtPathQueue::purge()
{
    dtFreeNavMeshQuery(m_NavQuery);
    m_NavQuery = nullptr;
    dtFree(m_Slot.path);
    m_Slot.path = nullptr;
    m_Slot.capacity = 0;
    m_Slot.pathCount = 0;
    m_Slot.id = 0;
    m_Slot.status = 0;
    m_Slot.info.purge();
}

bool dtPathQueue::init(int maxPathSize, int maxSearchNodes, const dtNavMesh* mesh)
{
    purge();
    if (maxPathSize < 1)
        return false;
    m_NavQuery = dtAllocNavMeshQuery(mesh, maxSearchNodes);
    if (m_NavQuery == nullptr)
        return false;
    m_Slot.path = static_cast<PolyRef*>(dtAlloc(sizeof(PolyRef) * static_cast<size_t>(maxPathSize)));
    if (m_Slot.path == nullptr)
        return false;
    m_Slot.capacity = maxPathSize;
    m_Chunk = maxPathSize;
    return true;
}

// Refuses with 0 while the slot holds a request, even a finished one that has not been collected.
uint32_t dtPathQueue::request(PolyRef startRef, PolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                              bool record)
{
    if (m_Slot.id != 0)
        return 0;
    const uint32_t id = m_NextId++;
    // After the largest id the counter wraps to 0, which means an empty slot, so it skips to 1.
    if (m_NextId == 0)
        m_NextId = 1;
    m_Slot.id = id;
    m_Slot.startRef = startRef;
    m_Slot.endRef = endRef;
    dtVcopy(m_Slot.startPos, startPos);
    dtVcopy(m_Slot.endPos, endPos);
    m_Slot.status = 0;
    m_Slot.pathCount = 0;
    m_Slot.keepAlive = 0;
    m_Slot.changeCounter = 0;
    // A copy, so the caller's filter need not outlive the search.
    m_Slot.filter = filter != nullptr ? *filter : dtQueryFilter();
    m_Slot.record = record;
    m_Slot.info.purge();
    return id;
}

void dtPathQueue::clear()
{
    m_Slot.id = 0;
    m_Slot.status = 0;
    m_Slot.pathCount = 0;
}

void dtPathQueue::update(int maxIterations, int* doneIterations)
{
    int used = 0;
    if (doneIterations != nullptr)
        *doneIterations = 0;
    if (m_Slot.id == 0 || m_NavQuery == nullptr)
        return;
    if (NavStatusSucceeded(m_Slot.status) || NavStatusFailed(m_Slot.status))
    {
        if (++m_Slot.keepAlive >= kPathQueueKeepAlive)
            clear();
        return;
    }
    // The tests from here on are not exclusive: a short search can be started, run and finished in
    // one call.
    if (m_Slot.status == 0)
    {
        m_Slot.status = m_NavQuery->initSlicedFindPath(m_Slot.startRef, m_Slot.endRef, m_Slot.startPos, m_Slot.endPos, &m_Slot.filter);
        const dtNavMesh* mesh = m_NavQuery->getAttachedNavMesh();
        // Read at the start, so a change of the connections during the search makes a corridor
        // stamped with this value compare as stale.
        m_Slot.changeCounter = mesh != nullptr ? mesh->getOffMeshConnectionChangeCounter() : 0;
    }
    if (NavStatusInProgress(m_Slot.status))
    {
        int iterations = 0;
        m_Slot.status = m_NavQuery->updateSlicedFindPath(maxIterations, &iterations);
        used += iterations;
    }
    if (NavStatusSucceeded(m_Slot.status))
    {
        int found = 0;
        m_Slot.status = m_NavQuery->finalizeSlicedFindPath(&found);
        if (NavStatusSucceeded(m_Slot.status))
        {
            if (found > m_Slot.capacity)
            {
                // Rounds up to whole chunks: a chunk of 128 and 200 polygons found give 256. If
                // growing fails, the old buffer stays and getPath below is held to its capacity.
                const int chunk = std::max(m_Chunk, 1);
                const int rounded = (found + chunk - 1) / chunk * chunk;
                PolyRef* grown = static_cast<PolyRef*>(dtRealloc(m_Slot.path, sizeof(PolyRef) * static_cast<size_t>(rounded)));
                if (grown != nullptr)
                {
                    m_Slot.path = grown;
                    m_Slot.capacity = rounded;
                }
            }
            if (m_Slot.record)
                m_Slot.info.set(m_Slot.startRef, m_Slot.endRef, m_Slot.startPos, m_Slot.endPos, m_NavQuery);
            m_Slot.status = m_NavQuery->getPath(m_Slot.path, &m_Slot.pathCount, m_Slot.capacity);
        }
    }
    if (doneIterations != nullptr)
        *doneIterations = used;
}

NavStatus dtPathQueue::getRequestStatus(uint32_t id) const
{
    // Without the first test an id of 0 would match an empty slot.
    return id != 0 && m_Slot.id == id ? m_Slot.status : kNavFailure;
}

int dtPathQueue::getRequestPathSize(uint32_t id) const
{
    return id != 0 && m_Slot.id == id ? m_Slot.pathCount : 0;
}

// dtPathCorridor takes stamp 0 as stale. A request not yet started needs no mark, as update reads
// the counter when it starts the search.
void dtPathQueue::setStaleInProgress(uint32_t id)
{
    if (id != 0 && m_Slot.id == id && NavStatusInProgress(m_Slot.status))
        m_Slot.changeCounter = 0;
}

// Ends the request whatever its status, so getRequestStatus should be asked first; a second call
// with the same id fails. A path longer than maxPath loses its far end. info, if given, loses its
// old record and takes the slot's, or becomes empty when none was recorded.
NavStatus dtPathQueue::getPathResult(uint32_t id, PolyRef* path, int* pathSize, float* endPos, uint32_t* changeCounter,
                                     dtPathQueryInfo* info, int maxPath)
{
    if (id == 0 || m_Slot.id != id)
        return kNavFailure;
    const int count = std::max(std::min(maxPath, m_Slot.pathCount), 0);
    if (count > 0)
        std::memcpy(path, m_Slot.path, sizeof(PolyRef) * static_cast<size_t>(count));
    if (pathSize != nullptr)
        *pathSize = count;
    if (endPos != nullptr)
        dtVcopy(endPos, m_Slot.endPos);
    if (changeCounter != nullptr)
        *changeCounter = m_Slot.changeCounter;
    if (info != nullptr)
        m_Slot.info.moveTo(*info);
    clear();
    return kNavSuccess;
}
