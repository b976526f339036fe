// The query object over one nav mesh: the manager's shared one and each
// job's own. For now it holds the mesh and its search-node budget; path
// search and surface queries come with the queries' own work.
#pragma once

class dtNavMesh;

class dtNavMeshQuery
{
public:
    dtNavMeshQuery(const dtNavMesh& mesh, int maxNodes) : m_NavMesh(&mesh), m_MaxNodes(maxNodes) {}

    const dtNavMesh* getAttachedNavMesh() const { return m_NavMesh; }
    int getMaxNodes() const { return m_MaxNodes; }

private:
    const dtNavMesh* m_NavMesh;
    int m_MaxNodes;
};

// Through the navigation core's hooks; null when allocation fails or the
// node count is not positive.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* mesh, int maxNodes);
// Null is allowed.
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
