// The crowd's budgeted path search: one request at a time, searched in
// slices over the frames; and the optional record of one search (its end
// points and search tree) for debugging displays. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"

class dtNavMesh;

struct dtPathQueryRecord
{
    int agentIndex;
    PolyRef startRef;
    PolyRef endRef;
    float startPos[3];
    float endPos[3];
    // Per node: the index of its parent in this record (-1 none) and its position.
    int* parents;
    float* positions;
    int nodeCount;
};

class dtPathQueryInfo
{
public:
    dtPathQueryInfo() : m_Record(nullptr) {}
    ~dtPathQueryInfo() { purge(); }
    dtPathQueryInfo(const dtPathQueryInfo&) = delete;
    dtPathQueryInfo& operator=(const dtPathQueryInfo&) = delete;

    void set(PolyRef startRef, PolyRef endRef, const float* startPos, const float* endPos, const dtNavMeshQuery* query);
    void copyFrom(const dtPathQueryInfo& other);
    void setAgentIdx(int agent);
    // -1 without a record.
    int getAgentIdx() const { return m_Record != nullptr ? m_Record->agentIndex : -1; }
    const dtPathQueryRecord* getRecord() const { return m_Record; }
    void purge();
    // Hands the record over to other (whose own is freed).
    void moveTo(dtPathQueryInfo& other);

private:
    dtPathQueryRecord* m_Record;
};

dtPathQueryInfo* dtAllocPathQueryInfo();
void dtFreePathQueryInfo(dtPathQueryInfo* info);

class dtPathQueue
{
public:
    dtPathQueue();
    ~dtPathQueue();
    dtPathQueue(const dtPathQueue&) = delete;
    dtPathQueue& operator=(const dtPathQueue&) = delete;

    bool init(int maxPathSize, int maxSearchNodes, const dtNavMesh* mesh);
    void purge();
    // The request's id, or 0 while the slot is taken.
    uint32_t request(PolyRef startRef, PolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                     bool record);
    void update(int maxIterations, int* doneIterations);
    NavStatus getRequestStatus(uint32_t id) const;
    int getRequestPathSize(uint32_t id) const;
    void setStaleInProgress(uint32_t id);
    NavStatus getPathResult(uint32_t id, PolyRef* path, int* pathSize, float* endPos, uint32_t* changeCounter, dtPathQueryInfo* info,
                            int maxPath);
    void clear();
    const dtNavMeshQuery* getNavQuery() const { return m_NavQuery; }
    // The id the next request takes (test tooling: the wrap past the last id).
    void setNextRequestId(uint32_t id) { m_NextId = id != 0 ? id : 1; }

private:
    struct Slot
    {
        uint32_t id;
        float startPos[3];
        float endPos[3];
        PolyRef startRef;
        PolyRef endRef;
        PolyRef* path;
        int pathCount;
        int capacity;
        NavStatus status;
        int keepAlive;
        uint32_t changeCounter;
        dtQueryFilter filter;
        bool record;
        dtPathQueryInfo info;
    };

    Slot m_Slot;
    uint32_t m_NextId;
    int m_Chunk;
    dtNavMeshQuery* m_NavQuery;
};
