#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

#include <new>

#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"

dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* mesh, int maxNodes)
{
    if (mesh == nullptr || maxNodes <= 0)
        return nullptr;
    void* memory = dtAlloc(sizeof(dtNavMeshQuery));
    return memory != nullptr ? new (memory) dtNavMeshQuery(*mesh, maxNodes) : nullptr;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtNavMeshQuery();
    dtFree(query);
}
