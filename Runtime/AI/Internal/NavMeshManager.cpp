/*
 * Owns the nav mesh with its queries, the crowd and the carving, and drives them from two
 * player-loop callbacks. The first asset loaded creates these systems, and each asset's tiles,
 * heights and links form one numbered layer. Unloading the last layer frees the mesh and its
 * queries, while the crowd and carving objects stay until the manager is destroyed. Components
 * register for a handle, which is their index in an array that is compacted on removal. Update
 * applies carving results, refreshes links and steps the crowd; UpdatePostScript feeds obstacles
 * to the carving or the crowd and starts the next carve. The mesh reads tile bytes inside the
 * assets, so an asset must be purged before its memory goes.
 */
#include "Runtime/AI/Internal/NavMeshManager.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <utility>

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Null before InitializeNavMeshManager and after CleanupNavMeshManager, which is why the loop
// callbacks test it.
NavMeshManager* s_NavMeshManager = nullptr;

// Filled by UpdateCrowdSystem. The transforms and masks pointers lead into that method's temporary
// arrays, so they may be followed only until it returns.
UpdateTransformGetMessagesInfo s_infos[NavMeshManager::kMaxTransformJobs];
int s_InfoCount = 0;

const char* const kActiveTogetherWarning =
    "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";

void UpdateTransformsGetMessagesMultiThreaded(void* userData, unsigned index)
{
    // Each index covers its own range of agents, transforms and masks. The jobs therefore write to
    // separate elements and need no lock.
    const UpdateTransformGetMessagesInfo& info = static_cast<const UpdateTransformGetMessagesInfo*>(userData)[index];
    for (int i = 0; i < info.count; ++i)
        info.masks[i] = info.agents[i]->UpdateTransformGetMessageMask(info.deltaTime, &info.transforms[i]);
}

void NavMeshManagerUpdate()
{
    if (s_NavMeshManager != nullptr)
        s_NavMeshManager->Update();
}

void NavMeshManagerUpdatePostScript()
{
    if (s_NavMeshManager != nullptr)
        s_NavMeshManager->UpdatePostScript();
}

uint64_t PackTileCell(int x, int y)
{
    // Going through uint32_t keeps the bits of a negative coordinate and stops the sign of x from
    // spreading into the half of y. For example, x = -1 and y = 2 pack to 0x00000002FFFFFFFF and
    // unpack to -1 and 2 again.
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) | (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32);
}

void UnpackTileCell(uint64_t packed, int& x, int& y)
{
    x = static_cast<int>(static_cast<uint32_t>(packed));
    y = static_cast<int>(static_cast<uint32_t>(packed >> 32));
}

// The header of a non-empty source tile, copied (the bytes need not be
// aligned for this).
bool ReadSourceTileHeader(const NavMeshTileData& tile, dtTileHeader& header)
{
    // This also turns away the empty blob of a missing tile, so callers need no test of their own.
    if (tile.m_MeshData.size() < sizeof(dtTileHeader))
        return false;
    std::memcpy(&header, tile.m_MeshData.data(), sizeof(header));
    return true;
}

// Removes entry `handle` by moving the last entry into its place.
template <class T, class SetHandle> void RemoveByMovingLast(dynamic_array<T>& entries, int& handle, SetHandle setHandle)
{
    const int index = handle;
    // The handle is cleared even when it was out of range, so removing the same entry twice does
    // nothing the second time.
    handle = -1;
    if (index < 0 || static_cast<size_t>(index) >= entries.size())
        return;
    // With entries A, B, C and handle 0, C moves to slot 0, its component is told the new index 0,
    // and the array becomes C, B. The order of entries is not kept, so an index must not be
    // remembered across a removal. The last entry needs no move and is just dropped.
    if (static_cast<size_t>(index) + 1 != entries.size())
    {
        entries[index] = entries.back();
        setHandle(entries[index], index);
    }
    entries.pop_back();
}
} // namespace

// ---------------------------------------------------------------------------
// Allocation hooks

void* OrvikDetourAlloc(size_t size)
{
    // Lasting blocks carry the label kMemAI and temporary ones kMemTempAlloc, so a block has to go
    // back through the free function of its own pair. The realloc hook works on lasting blocks.
    return ORVIK_MALLOC_ALIGNED(kMemAI, size, 16);
}

void OrvikDetourFree(void* pointer)
{
    ORVIK_FREE(kMemAI, pointer);
}

void* OrvikDetourAllocTemp(size_t size)
{
    return ORVIK_MALLOC_ALIGNED(kMemTempAlloc, size, 16);
}

void OrvikDetourFreeTemp(void* pointer)
{
    ORVIK_FREE(kMemTempAlloc, pointer);
}

void* OrvikDetourRealloc(void* pointer, size_t size)
{
    return ORVIK_REALLOC_ALIGNED(kMemAI, pointer, size, 16);
}

// ---------------------------------------------------------------------------
// Lifetime

void InitializeNavMeshManager()
{
    // A second call keeps the existing manager and everything registered with it.
    if (s_NavMeshManager != nullptr)
        return;
    s_NavMeshManager = ORVIK_NEW(NavMeshManager, kMemAI)();
    gPlayerLoopCallbacks.AIUpdate = &NavMeshManagerUpdate;
    gPlayerLoopCallbacks.AIUpdatePostScript = &NavMeshManagerUpdatePostScript;
}

void CleanupNavMeshManager()
{
    if (s_NavMeshManager == nullptr)
        return;
    // The callbacks go first, so the player loop has no way into a manager that is being
    // destroyed.
    gPlayerLoopCallbacks.AIUpdate = nullptr;
    gPlayerLoopCallbacks.AIUpdatePostScript = nullptr;
    // The global pointer is still set while the destructor runs, so components notified by its
    // Cleanup can still reach the manager.
    ORVIK_DELETE(s_NavMeshManager, kMemAI);
    s_NavMeshManager = nullptr;
}

NavMeshManager& GetNavMeshManager()
{
    // The manager must exist. Code that may run before its creation or after its end uses
    // GetNavMeshManagerPtr and tests the result.
    return *s_NavMeshManager;
}

NavMeshManager* GetNavMeshManagerPtr()
{
    return s_NavMeshManager;
}

NavMeshManager::NavMeshManager()
    : m_QueryExtents(0.0f, 0.0f, 0.0f), m_AvoidancePredictionTime(2.0f), m_PathfindingIterationsPerFrame(100), m_Agents(kMemAI),
      m_Obstacles(kMemAI), m_OffMeshLinks(kMemAI), m_Crowd(nullptr), m_Carving(nullptr), m_NavMesh(nullptr), m_NavMeshQuery(nullptr),
      m_HeightMeshQuery(nullptr), m_NextLayer(0)
{
    // The hooks are in place before InitializeNavMeshSystems makes the first mesh, so the mesh and
    // its query are allocated and freed through the same functions.
    dtAllocSetCustom(&OrvikDetourAlloc, &OrvikDetourFree, &OrvikDetourAllocTemp, &OrvikDetourFreeTemp, &OrvikDetourRealloc);
}

NavMeshManager::~NavMeshManager()
{
    // Cleanup needs the crowd, the carving and the hooks: agents leave the crowd, pending carve
    // results are applied and the mesh is freed. These three can go only after it.
    Cleanup();
    if (m_Crowd != nullptr)
        ORVIK_DELETE(m_Crowd, kMemAI);
    if (m_Carving != nullptr)
        ORVIK_DELETE(m_Carving, kMemAI);
    dtAllocSetCustom(nullptr, nullptr, nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Components

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& handle)
{
    // The handle is the agent's index in m_Agents, and -1 means not registered.
    handle = static_cast<int>(m_Agents.size());
    m_Agents.push_back(&agent);
    Orvik::GameObject* go = agent.GetGameObjectPtr();
    if (go == nullptr)
        return;
    // An obstacle that is present but not registered has the handle -1 and gives no warning.
    // RegisterObstacle makes the same test from the other side, so the order in which the two
    // components are enabled does not matter.
    const NavMeshObstacle* obstacle = dynamic_cast<const NavMeshObstacle*>(go->QueryComponentImplementation(CLASS_NavMeshObstacle));
    if (obstacle != nullptr && obstacle->GetManagerHandle() != -1)
        DebugStringToFile(kActiveTogetherWarning, 0, __FILE__, __LINE__, kScriptingWarning, go->GetInstanceID());
}

void NavMeshManager::UnregisterAgent(int& handle)
{
    RemoveByMovingLast(m_Agents, handle, [](NavMeshAgent* agent, int index) { agent->SetManagerHandle(index); });
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& handle)
{
    handle = static_cast<int>(m_Obstacles.size());
    // Both handles start at -1. The obstacle enters the carving or the crowd in
    // UpdateNavMeshObstacles, not here.
    m_Obstacles.push_back(ObstacleEntry{&obstacle, -1, -1});
    Orvik::GameObject* go = obstacle.GetGameObjectPtr();
    if (go == nullptr)
        return;
    const NavMeshAgent* agent = dynamic_cast<const NavMeshAgent*>(go->QueryComponentImplementation(CLASS_NavMeshAgent));
    if (agent != nullptr && agent->GetManagerHandle() != -1)
        DebugStringToFile(kActiveTogetherWarning, 0, __FILE__, __LINE__, kScriptingWarning, go->GetInstanceID());
}

void NavMeshManager::UnregisterObstacle(int& handle)
{
    if (handle >= 0 && static_cast<size_t>(handle) < m_Obstacles.size())
    {
        // The entry holds the only handles kept here to the obstacle's carving and crowd records.
        // Those records have to go before the slot is overwritten or dropped below.
        ObstacleEntry& entry = m_Obstacles[handle];
        if (entry.carvingHandle != -1 && m_Carving != nullptr)
            m_Carving->RemoveObstacle(entry.carvingHandle);
        if (entry.crowdHandle != -1 && m_Crowd != nullptr)
            m_Crowd->RemoveObstacle(entry.crowdHandle);
    }
    RemoveByMovingLast(m_Obstacles, handle, [](const ObstacleEntry& entry, int index) { entry.obstacle->SetManagerHandle(index); });
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& handle)
{
    handle = static_cast<int>(m_OffMeshLinks.size());
    m_OffMeshLinks.push_back(&link);
}

void NavMeshManager::UnregisterOffMeshLink(int& handle)
{
    RemoveByMovingLast(m_OffMeshLinks, handle, [](OffMeshLink* link, int index) { link->SetManagerHandle(index); });
}

// ---------------------------------------------------------------------------
// Off-mesh connections

PolyRef NavMeshManager::AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int userId, bool bidirectional, UInt8 area)
{
    // The area indexes the filters' 32 costs and names the flag bit.
    if (m_NavMesh == nullptr || area >= 32)
        return 0;
    dtOffMeshConnectionParams params;
    std::memcpy(params.start, &start.x, sizeof(params.start));
    std::memcpy(params.end, &end.x, sizeof(params.end));
    // A connection added here gets the baked walkable radius of the mesh, unlike the links in an
    // asset, which bring their own.
    params.radius = m_NavMesh->getParams().walkableRadius;
    params.costModifier = -1.0f;
    params.direction = bidirectional ? kOffMeshConnectionBidirectional : 0;
    params.flags = 1u << area;
    params.area = area;
    params.linkType = 0;
    // Update casts this value back to an instance ID to find the OffMeshLink. A negative ID
    // survives the trip through uint32_t, and 0 means that no component owns the connection.
    params.userId = static_cast<uint32_t>(userId);
    return m_NavMesh->addOffMeshConnection(params);
}

void NavMeshManager::RemoveOffMeshConnection(PolyRef ref)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->removeOffMeshConnection(ref);
}

void NavMeshManager::SetOffMeshConnectionCostOverride(PolyRef ref, float cost)
{
    if (m_NavMesh != nullptr)
        m_NavMesh->setOffMeshConnectionCostModifier(ref, cost);
}

void NavMeshManager::SetOffMeshConnectionActive(PolyRef ref, bool active)
{
    if (m_NavMesh == nullptr)
        return;
    uint32_t flags = 0;
    uint8_t area = 0;
    if (NavStatusFailed(m_NavMesh->getPolyFlagsAndArea(ref, &flags, &area)))
        return;
    // An inactive connection keeps its area but has no flags, so switching it on can rebuild the
    // bit that AddOffMeshConnection gave it: area 3 gives flags 8. A connection already in the
    // wanted state is not touched.
    if (active && flags == 0 && area < 32)
        m_NavMesh->setOffMeshConnectionFlags(ref, 1u << area);
    else if (!active && flags != 0)
        m_NavMesh->setOffMeshConnectionFlags(ref, 0);
}

bool NavMeshManager::GetOffMeshConnection(PolyRef ref, Vector3f& start, Vector3f& end, float& radius) const
{
    // Without a mesh or a matching connection the result is false and the outputs keep their old
    // values.
    const dtOffMeshConnection* connection = m_NavMesh != nullptr ? m_NavMesh->getOffMeshConnection(ref) : nullptr;
    if (connection == nullptr)
        return false;
    const float* from = connection->endpoints[0].requested;
    const float* to = connection->endpoints[1].requested;
    start = Vector3f(from[0], from[1], from[2]);
    end = Vector3f(to[0], to[1], to[2]);
    radius = connection->radius;
    return true;
}

bool NavMeshManager::IsOffMeshConnectionOccupied(PolyRef ref) const
{
    return m_Crowd != nullptr && m_Crowd->IsRefOccupied(ref);
}

// ---------------------------------------------------------------------------
// Settings

void NavMeshManager::SetAvoidancePredictionTime(float seconds)
{
    // A time that is not finite is refused.
    if (!std::isfinite(seconds))
        return;
    // Zero and negative times both become 0, and an existing crowd gets the new value at once.
    m_AvoidancePredictionTime = seconds > 0.0f ? seconds : 0.0f;
    if (m_Crowd != nullptr)
        m_Crowd->SetAvoidanceTimeHorizon(m_AvoidancePredictionTime);
}

void NavMeshManager::SetPathfindingIterationsPerFrame(int iterations)
{
    m_PathfindingIterationsPerFrame = std::max(iterations, 0);
    if (m_Crowd != nullptr)
        m_Crowd->SetPathIterationsPerUpdate(m_PathfindingIterationsPerFrame);
}

void NavMeshManager::UpdateAllNavMeshAgentCosts(int area, float cost)
{
    if (m_Crowd != nullptr)
        m_Crowd->UpdateFilterCost(area, cost);
}

// ---------------------------------------------------------------------------
// The frame

void NavMeshManager::Update()
{
    // The query is created after the mesh and cleared together with it, so a query implies a mesh.
    // That is why m_NavMesh is used below without a test.
    if (m_NavMeshQuery == nullptr)
        return;
    // Carved tiles go in before links and agents are updated, so that both work on the current
    // surface.
    UpdateCarvingResults();

    // Agents halfway across a link follow the link's connection when the
    // link rebuilds it below.
    dynamic_array<std::pair<int, uint32_t>> traversals(kMemTempAlloc);
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        const PolyRef ref = m_Agents[i]->GetInternalAnimationPolyRef();
        uint32_t userId = 0;
        // The user ID has to be read now, because the old reference may no longer name a
        // connection after UpdateOffMeshLinks. Connections that came with an asset have the user
        // ID 0 and are left out.
        if (ref != 0 && NavStatusSucceeded(m_NavMesh->getOffMeshConnectionUserId(ref, &userId)) && userId != 0)
            traversals.push_back(std::make_pair(static_cast<int>(i), userId));
    }
    UpdateOffMeshLinks();
    for (const std::pair<int, uint32_t>& traversal : traversals)
    {
        OffMeshLink* link = dynamic_cast<OffMeshLink*>(InstanceIDToObject(static_cast<int>(traversal.second)));
        // The link may be gone or have no connection any more, in which case the agent keeps its
        // old reference. The index is tested again in case the agent array shrank while the links
        // were updated.
        if (link != nullptr && link->GetConnectionRef() != 0 && static_cast<size_t>(traversal.first) < m_Agents.size())
            m_Agents[traversal.first]->SetInternalAnimationPolyRef(link->GetConnectionRef());
    }
    UpdateCrowdSystem();
}

const UpdateTransformGetMessagesInfo* NavMeshManager::GetTransformJobInfos(int* count)
{
    *count = s_InfoCount;
    return s_infos;
}

void NavMeshManager::UpdateCrowdSystem()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step counts as zero, and a zero step skips the crowd update as
    // well as the transforms.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (deltaTime == 0.0f || m_Agents.empty())
        return;
    if (m_Crowd != nullptr)
        m_Crowd->update(deltaTime, nullptr, 0);

    const int agentCount = static_cast<int>(m_Agents.size());
    dynamic_array<Transform*> transforms(kMemTempAlloc);
    // Every agent gets a slot that starts as null and 0, so one for which the job reports no
    // change sends no message.
    transforms.resize_initialized(agentCount, nullptr);
    dynamic_array<int> masks(kMemTempAlloc);
    masks.resize_initialized(agentCount, 0);

    // Later jobs take the remainder: 25 agents run as 8, 8 and 9.
    const int jobCount = std::min(agentCount / 10 + 1, static_cast<int>(kMaxTransformJobs));
    int given = 0;
    for (int k = 0; k < jobCount; ++k)
    {
        // Dividing the agents left by the jobs left makes the counts add up exactly: for 25 agents
        // and 3 jobs, 25 / 3 = 8, then 17 / 2 = 8, then 9 / 1 = 9.
        const int count = (agentCount - given) / (jobCount - k);
        s_infos[k] =
            UpdateTransformGetMessagesInfo{m_Agents.data() + given, transforms.data() + given, masks.data() + given, count, deltaTime};
        given += count;
    }
    s_InfoCount = jobCount;
    if (HasJobSystem())
    {
        JobFence fence;
        ScheduleJobForEachInternal(fence, &UpdateTransformsGetMessagesMultiThreaded, s_infos, static_cast<uint32_t>(jobCount), nullptr);
        // The wait is needed because the jobs write into the temporary arrays above, and the
        // messages below read them.
        CompleteFenceInternal(fence);
    }
    else
    {
        for (int k = 0; k < jobCount; ++k)
            UpdateTransformsGetMessagesMultiThreaded(s_infos, static_cast<unsigned>(k));
    }

    // The other components of a moved object are told of the move; the
    // agents themselves are not.
    MessageHandler* handler = Orvik::GameObject::GetMessageHandlerPtr();
    const int messageID = kTransformChanged.messageID;
    // Support is switched off only if it was on, and it is restored under the same condition, so
    // the handler ends up as it was found. Anything that leaves this method between the two calls
    // would leave agents deaf to transform changes.
    const bool agentsReceive = handler != nullptr && handler->HasMessageCallback(CLASS_NavMeshAgent, messageID);
    if (agentsReceive)
        handler->SetMessageSupported(CLASS_NavMeshAgent, messageID, false);
    for (int i = 0; i < agentCount; ++i)
    {
        // Messages go out here on the calling thread, after all transforms have been updated, and
        // not from within the jobs.
        if (masks[i] != 0 && transforms[i] != nullptr)
            transforms[i]->SendTransformChanged(masks[i]);
    }
    if (agentsReceive)
        handler->SetMessageSupported(CLASS_NavMeshAgent, messageID, true);
}

void NavMeshManager::UpdatePostScript()
{
    // Obstacles come first so that those added or removed in this call already count in the carve
    // that follows.
    UpdateNavMeshObstacles();
    UpdateCarving();
}

void NavMeshManager::UpdateCarving()
{
    if (m_Carving == nullptr)
        return;
    // The results of this carve reach the mesh later, through UpdateCarvingResults.
    m_Carving->PrepareCarving();
    m_Carving->Carve();
}

void NavMeshManager::UpdateCarvingResults()
{
    if (m_Carving != nullptr)
        m_Carving->ApplyCarveResults();
}

void NavMeshManager::UpdateNavMeshObstacles()
{
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
    {
        ObstacleEntry& entry = m_Obstacles[i];
        NavMeshObstacle& obstacle = *entry.obstacle;
        // The state is refreshed before it is queried. Carving and moving are then read once, so
        // the carving part and the crowd part below decide on the same values.
        obstacle.UpdateState();
        const bool carve = obstacle.GetCarving();
        const bool moving = obstacle.IsMoving();
        if (m_Carving != nullptr)
        {
            if (carve && !moving)
            {
                // The handle shows whether the obstacle is already in, so a resting one is added
                // once and not in every frame. Nothing here writes the handle afterwards: the add
                // and remove calls are relied on to keep it up to date.
                if (entry.carvingHandle == -1)
                    m_Carving->AddObstacle(obstacle, entry.carvingHandle);
            }
            else if (entry.carvingHandle != -1)
                m_Carving->RemoveObstacle(entry.carvingHandle);
        }
        if (m_Crowd == nullptr)
            continue;
        // Carved while at rest, avoided while moving: never both.
        if (carve && !moving)
        {
            if (entry.crowdHandle != -1)
                m_Crowd->RemoveObstacle(entry.crowdHandle);
            continue;
        }
        // An obstacle that the crowd cannot take is skipped for now, and the add is tried again on
        // the next call while its handle is still -1.
        if (entry.crowdHandle == -1 && !m_Crowd->AddObstacle(entry.crowdHandle))
            continue;
        const Vector3f extents = obstacle.GetWorldExtents();
        Vector3f center, xAxis, yAxis, zAxis;
        obstacle.GetWorldCenterAndAxes(center, xAxis, yAxis, zAxis);
        // A shape that is not finite (a NaN transform) would break the
        // crowd's sampling: it is left where it last was.
        if (!IsFinite(center) || !IsFinite(extents) || !IsFinite(xAxis) || !IsFinite(yAxis) || !IsFinite(zAxis))
            continue;
        m_Crowd->SetObstaclePositionAndVelocity(entry.crowdHandle, center, obstacle.GetVelocity());
        if (obstacle.GetShape() == kObstacleShapeCapsule)
            m_Crowd->SetObstacleCylinder(entry.crowdHandle, extents, xAxis, yAxis, zAxis);
        else
            m_Crowd->SetObstacleBox(entry.crowdHandle, extents, xAxis, yAxis, zAxis);
    }
}

void NavMeshManager::UpdateOffMeshLinks()
{
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->UpdateMovedPositions();
}

void NavMeshManager::NotifyNavMeshCleanup()
{
    // Cleanup calls this before it frees the mesh, so the components can still give up what they
    // hold in it.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveFromCrowdSystem();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i].obstacle->OnNavMeshCleanup();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshCleanup();
}

// ---------------------------------------------------------------------------
// Loading

bool NavMeshManager::TileDataConforms(const NavMeshData& asset) const
{
    // m_BakeParams come from the asset that created the present mesh, and later assets are
    // measured against them.
    return CompareNavMeshParams(m_BakeParams, asset.GetNavMeshParams());
}

int NavMeshManager::LoadData(const NavMeshData& asset)
{
    // The result is a layer number from 1 upwards, or 0 for failure. The first asset sets up the
    // systems, and further ones join the same mesh.
    if (m_NavMesh == nullptr)
    {
        InitializeNavMeshSystems(asset);
        // The mesh is still null if the asset has no tiles, which gives no message, or if one of
        // the systems could not be set up.
        if (m_NavMesh == nullptr)
            return 0;
    }
    else if (!TileDataConforms(asset))
    {
        ErrorString("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.");
        return 0;
    }
    const int layer = LoadDataInternal(asset);
    if (layer == 0)
    {
        // Systems that were set up just for this failed load are taken down again. With other
        // layers loaded, the mesh stays as it was before the call.
        if (m_Layers.empty())
            Cleanup();
        return 0;
    }
    // Agents hear of the new layer only once its tiles, heights and links are all in place.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshAdded();
    return layer;
}

void NavMeshManager::CleanupWithError(const char* reason)
{
    if (reason != nullptr)
        ErrorString(Format("Creating NavMesh failed: '%s'", reason));
    else
        ErrorString("Creating NavMesh failed");
    Cleanup();
}

void NavMeshManager::InitializeNavMeshSystems(const NavMeshData& asset)
{
    // Starts from an empty state. Every later failure runs Cleanup again and so leaves m_NavMesh
    // null, which is how LoadData recognises it.
    Cleanup();
    if (asset.GetNavMeshTiles().empty())
        return;
    m_BakeParams = asset.GetNavMeshParams();
    m_QueryExtents = Vector3f(m_BakeParams.walkableRadius, m_BakeParams.walkableHeight, m_BakeParams.walkableRadius);

    m_NavMesh = dtAllocNavMesh();
    if (m_NavMesh == nullptr)
        return CleanupWithError("Out of memory");
    const dtNavMeshParams params = {m_BakeParams.tileSize, m_BakeParams.walkableHeight, m_BakeParams.walkableRadius,
                                    m_BakeParams.walkableClimb, m_BakeParams.cellSize};
    if (NavStatusFailed(m_NavMesh->init(params)))
        return CleanupWithError("Initialization");
    m_NavMeshQuery = dtAllocNavMeshQuery(m_NavMesh, kQueryNodes);
    if (m_NavMeshQuery == nullptr)
        return CleanupWithError("Query allocation");
    m_HeightMeshQuery = ORVIK_NEW(HeightMeshQuery, kMemAI)();
    if (m_HeightMeshQuery == nullptr)
        return CleanupWithError("Height query allocation");
    // The first value is five per cent above the baked climb: a climb of 0.4 gives 0.42.
    m_HeightMeshQuery->Init(m_BakeParams.walkableClimb * 1.05f, m_BakeParams.cellSize);
    // The crowd is set up for agents of up to ten times the baked radius: a radius of 0.5 gives 5.
    if (!InitializeCrowdSystem(m_BakeParams.walkableRadius * 10.0f))
        return CleanupWithError("Crowd initialization");
    if (m_Carving == nullptr)
        m_Carving = ORVIK_NEW(NavMeshCarving, kMemAI)();
    // Obstacles may have registered before there was a mesh, so they are told once all systems
    // exist.
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i].obstacle->OnNavMeshInitialize();
}

bool NavMeshManager::InitializeCrowdSystem(float maxAgentRadius)
{
    // A crowd left from an earlier mesh is used again. The settings and the mesh at the end of
    // this method are passed to it in either case.
    if (m_Crowd == nullptr)
    {
        m_Crowd = ORVIK_NEW(dtCrowd, kMemAI)();
        if (!m_Crowd->init(4))
        {
            // A crowd that failed to initialise must not stay, or the next attempt would take it
            // for a usable one.
            ORVIK_DELETE(m_Crowd, kMemAI);
            m_Crowd = nullptr;
            return false;
        }
        // Avoidance qualities 1 to 4 sample less than quality 0 does.
        struct Sampling
        {
            uint8_t divisions, rings, depth;
        };
        const Sampling samplings[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        const dtObstacleAvoidanceParams base = *m_Crowd->getObstacleAvoidanceParams(0);
        for (int i = 0; i < 4; ++i)
        {
            dtObstacleAvoidanceParams params = base;
            params.adaptiveDivisions = samplings[i].divisions;
            params.adaptiveRings = samplings[i].rings;
            params.adaptiveDepth = samplings[i].depth;
            // Row 0 of the table becomes quality 1 and row 3 quality 4. Quality 0 keeps what init
            // gave it, and all other parameters are copied from there.
            m_Crowd->setObstacleAvoidanceParams(i + 1, &params);
        }
    }
    m_Crowd->SetAvoidanceTimeHorizon(m_AvoidancePredictionTime);
    m_Crowd->SetPathIterationsPerUpdate(m_PathfindingIterationsPerFrame);
    return m_Crowd->setNavMesh(m_NavMesh, m_HeightMeshQuery, maxAgentRadius, kQueryNodes);
}

void NavMeshManager::RemoveLayerTiles(int layer, const dynamic_array<uint64_t>& tiles)
{
    for (uint64_t packed : tiles)
    {
        int x, y;
        UnpackTileCell(packed, x, y);
        // Tiles are looked up by cell because carving may have replaced them since loading. A cell
        // that is empty by now gives 0 and is passed over.
        if (const TileRef ref = m_NavMesh->getTileRefAt(x, y, layer))
            m_NavMesh->removeTile(ref, nullptr, nullptr);
    }
}

int NavMeshManager::LoadDataInternal(const NavMeshData& asset)
{
    // The number is used up even when the load fails.
    const int layer = m_NextLayer == 0 ? 1 : m_NextLayer;
    // Numbers run from 1 to INT_MAX and then start again at 1. They skip 0, which LoadData returns
    // for failure.
    m_NextLayer = layer == INT_MAX ? 1 : layer + 1;

    LayerData data;
    data.asset = &asset;
    const NavMeshData::NavMeshTiles& tiles = asset.GetNavMeshTiles();
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const dynamic_array<UInt8, 16>& bytes = tiles[i].m_MeshData;
        // A missing tile is normal and does not make the load fail.
        if (bytes.empty())
            continue;
        TileRef ref = 0;
        // The mesh refers to the asset's bytes and never writes or frees them.
        const NavStatus status = bytes.size() <= static_cast<size_t>(INT_MAX)
                                     ? m_NavMesh->addTile(const_cast<UInt8*>(bytes.data()), static_cast<int>(bytes.size()), 0, layer, &ref)
                                     : kNavFailure | kNavInvalidParam;
        if (NavStatusFailed(status))
        {
            if (NavStatusHasDetail(status, kNavWrongMagic | kNavWrongVersion))
                ErrorString("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
            else if (NavStatusHasDetail(status, kNavOutOfMemory))
                ErrorString("Loading NavMesh failed - out of memory.");
            else
                ErrorString(Format("Loading NavMesh tile #%i failed. Error code: %x", static_cast<int>(i), status));
            // The tiles added so far belong to no layer and refer to the
            // asset's bytes: none may outlive the asset.
            RemoveLayerTiles(layer, data.tiles);
            // m_Layers has not been touched yet, so a failed load leaves no entry that UnloadData
            // or PurgeData could find.
            return 0;
        }
        // The cell is remembered instead of the reference, because the tile there may be exchanged
        // by carving while its cell stays the same.
        const dtTileHeader* header = m_NavMesh->getTileByRef(ref)->header;
        data.tiles.push_back(PackTileCell(header->cellX, header->cellY));
    }

    // Heights are added after the last tile has succeeded, so the failure path above has none to
    // take back.
    m_HeightMeshQuery->AddHeightData(layer, asset.GetHeightMeshes(), asset.GetHeightmaps(), asset.GetName());

    for (const AutoOffMeshLinkData& link : asset.GetOffMeshLinks())
    {
        dtOffMeshConnectionParams params;
        std::memcpy(params.start, &link.m_Start.x, sizeof(params.start));
        std::memcpy(params.end, &link.m_End.x, sizeof(params.end));
        params.radius = link.m_Radius;
        params.costModifier = -1.0f;
        params.direction = link.m_LinkDirection;
        // The remainder keeps the shift defined, since the stored area can be as high as 255. An
        // area of 35 gives 35 % 32 = 3 and flags 8, but params.area stays 35 and the connection is
        // refused.
        params.flags = 1u << (link.m_Area % 32);
        params.area = link.m_Area;
        params.linkType = link.m_LinkType;
        params.userId = 0;
        // A link that cannot be added (no polygon near, an area of 32 or
        // more) is skipped without a message.
        if (const PolyRef ref = m_NavMesh->addOffMeshConnection(params))
            data.offMeshConnections.push_back(ref);
    }

    m_Layers[layer] = std::move(data);
    // Obstacles may already be standing where the new tiles lie, so the carving has to look at
    // this layer.
    if (m_Carving != nullptr)
        m_Carving->SetDirtyLayer(layer);
    return layer;
}

void NavMeshManager::UnloadData(int layer)
{
    // Pending results go in while the layer still exists. Applied later, they could put a carved
    // tile back into a layer that has been removed.
    UpdateCarvingResults();
    std::map<int, LayerData>::iterator found = m_Layers.find(layer);
    if (found == m_Layers.end())
        return;
    m_HeightMeshQuery->RemoveHeightData(layer);
    // Whatever tile is at each cell now: the source one or the carved one
    // that replaced it.
    RemoveLayerTiles(layer, found->second.tiles);
    for (PolyRef ref : found->second.offMeshConnections)
        m_NavMesh->removeOffMeshConnection(ref);
    // The entry is erased last, because the tile and connection lists used above live in it.
    m_Layers.erase(found);
    if (m_Layers.empty())
        Cleanup();
}

void NavMeshManager::PurgeData(const NavMeshData& asset)
{
    // UnloadData erases entries of m_Layers, and the last one clears the whole map, so the numbers
    // are collected before anything is unloaded. An asset loaded twice has two layers, and both
    // go.
    dynamic_array<int> layers(kMemTempAlloc);
    for (const std::pair<const int, LayerData>& layer : m_Layers)
    {
        if (layer.second.asset == &asset)
            layers.push_back(layer.first);
    }
    for (int layer : layers)
        UnloadData(layer);
}

void NavMeshManager::Cleanup()
{
    // Pending carve jobs read the source tiles and write into the mesh:
    // they finish first, as before an unload.
    if (m_NavMesh != nullptr)
        UpdateCarvingResults();
    // Components are notified while the mesh, the query and the height data still exist. The crowd
    // and carving objects are not freed here, since the next mesh uses them again.
    NotifyNavMeshCleanup();
    dtFreeNavMesh(m_NavMesh);
    m_NavMesh = nullptr;
    dtFreeNavMeshQuery(m_NavMeshQuery);
    m_NavMeshQuery = nullptr;
    if (m_HeightMeshQuery != nullptr)
        ORVIK_DELETE(m_HeightMeshQuery, kMemAI);
    m_HeightMeshQuery = nullptr;
    // Numbering starts again at 1, so a layer number kept from before a cleanup may later name a
    // different layer.
    m_NextLayer = 0;
    m_Layers.clear();
    // These are the same defaults as in the constructor, and the two places have to be kept in
    // step.
    m_AvoidancePredictionTime = 2.0f;
    m_PathfindingIterationsPerFrame = 100;
}

void NavMeshManager::GetReferencedInstanceIDs(std::set<int>& instanceIDs) const
{
    // Collecting into a set means that an asset loaded as several layers is reported once.
    for (const std::pair<const int, LayerData>& layer : m_Layers)
        instanceIDs.insert(layer.second.asset->GetInstanceID());
}

// ---------------------------------------------------------------------------
// Carving services

void NavMeshManager::GetSourceTileDataBounds(dynamic_array<TileLocation>& locations) const
{
    // Entries already in the array are kept and new ones go after them. The total is an upper
    // limit, since tiles without a full header are counted here but skipped below.
    size_t total = locations.size();
    for (const std::pair<const int, LayerData>& layer : m_Layers)
        total += layer.second.asset->GetNavMeshTiles().size();
    locations.reserve(total);
    for (const std::pair<const int, LayerData>& layer : m_Layers)
    {
        for (const NavMeshTileData& tile : layer.second.asset->GetNavMeshTiles())
        {
            dtTileHeader header;
            if (!ReadSourceTileHeader(tile, header))
                continue;
            TileLocation location;
            location.bounds = MinMaxAABB(Vector3f(header.boundsMin[0], header.boundsMin[1], header.boundsMin[2]),
                                         Vector3f(header.boundsMax[0], header.boundsMax[1], header.boundsMax[2]));
            location.x = header.cellX;
            location.y = header.cellY;
            location.layer = layer.first;
            locations.push_back(location);
        }
    }
}

const NavMeshTileData* NavMeshManager::GetSourceTileDataAt(int layer, int x, int y) const
{
    std::map<int, LayerData>::const_iterator found = m_Layers.find(layer);
    if (found == m_Layers.end())
        return nullptr;
    // Searches the asset's tiles one by one and reads each header until the cell matches. The
    // pointer returned leads into the asset, so it must not be kept beyond the unloading of the
    // layer.
    for (const NavMeshTileData& tile : found->second.asset->GetNavMeshTiles())
    {
        dtTileHeader header;
        if (ReadSourceTileHeader(tile, header) && header.cellX == x && header.cellY == y)
            return &tile;
    }
    return nullptr;
}

void NavMeshManager::RemoveTileAt(int layer, int x, int y)
{
    if (m_NavMesh == nullptr)
        return;
    if (const TileRef ref = m_NavMesh->getTileRefAt(x, y, layer))
        m_NavMesh->removeTile(ref, nullptr, nullptr);
}

void NavMeshManager::RestoreTileAt(int layer, int x, int y)
{
    const NavMeshTileData* source = GetSourceTileDataAt(layer, x, y);
    if (m_NavMesh == nullptr || source == nullptr || source->m_MeshData.empty())
        return;
    UInt8* bytes = const_cast<UInt8*>(source->m_MeshData.data());
    const TileRef ref = m_NavMesh->getTileRefAt(x, y, layer);
    // The same data address means that the source tile itself is in the mesh and nothing has to
    // change. A carved tile has a buffer of its own.
    if (const dtMeshTile* tile = m_NavMesh->getTileByRef(ref); tile != nullptr && tile->data == bytes)
        return;
    // The carved tile has to leave the cell before the source tile can take it.
    if (ref != 0)
        m_NavMesh->removeTile(ref, nullptr, nullptr);
    // The flags are 0 because the bytes belong to the asset, and the mesh must not free them when
    // the tile goes.
    m_NavMesh->addTile(bytes, static_cast<int>(source->m_MeshData.size()), 0, layer, nullptr);
}

void NavMeshManager::AddTile(unsigned char* data, int dataSize, int layer)
{
    // Takes over the buffer in every case. On success kTileFreeData makes the mesh free it with
    // the tile, and without a mesh or on failure it is freed here. The caller must have allocated
    // it so that dtFree can release it, and must not free it again.
    if (m_NavMesh == nullptr || NavStatusFailed(m_NavMesh->addTile(data, dataSize, kTileFreeData, layer, nullptr)))
        dtFree(data);
}
