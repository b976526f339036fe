// "OrvikEngine.NavMesh" (the scene's queries, the project's area costs, the
// crowd's settings and the triangulation; 18 calls) and
// "OrvikEngine.NavMeshPath" (a script's handle on a native path; 6 calls).
// A managed path keeps the address of its native path in its first field;
// a path whose native object is gone (destroyed, or made without its
// constructor) raises the null-reference exception wherever it is used.
#include <cstring>

#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/NavMeshBindings.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
// Below this the corner scratch lives on the stack.
const size_t kMaxStackCornerBytes = 2000;

dtQueryFilter MaskFilter(int areaMask)
{
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<uint32_t>(areaMask));
    return filter;
}

MonoArray* NewVector3Array(const Vector3f* values, int count)
{
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().vector3, sizeof(Vector3f), static_cast<uintptr_t>(count));
    if (array != nullptr && count > 0)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Vector3f)), values, static_cast<size_t>(count) * sizeof(Vector3f));
    return array;
}

MonoArray* NewIntArray(const int* values, int count)
{
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().int32, sizeof(int), static_cast<uintptr_t>(count));
    if (array != nullptr && count > 0)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(int)), values, static_cast<size_t>(count) * sizeof(int));
    return array;
}

float AreaCost(int area)
{
    NavMeshAreas* areas = GetNavMeshAreasPtr();
    return areas != nullptr ? areas->GetAreaCost(static_cast<unsigned>(area)) : 0.0f;
}

void SetAreaCostOfProject(int area, float cost)
{
    if (NavMeshAreas* areas = GetNavMeshAreasPtr())
        areas->SetAreaCost(static_cast<unsigned>(area), cost);
}

int AreaFromName(MonoString* name)
{
    NavMeshAreas* areas = GetNavMeshAreasPtr();
    if (areas == nullptr)
        return -1;
    const std::string text = ICallString(name).AsUTF8();
    return areas->GetAreaFromName(OrvikStr(text.c_str()));
}

// Raycast, edge and sample queries fill the hit even when they fail.
template <class Query> unsigned char HitQuery(MonoNavMeshHit* out, Query query)
{
    NavMeshHit hit;
    InvalidateNavMeshHit(hit);
    bool found = false;
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        found = query(*manager, hit);
    if (out != nullptr)
        *out = ToMonoNavMeshHit(hit);
    return found ? 1 : 0;
}

unsigned char NavMesh_CUSTOM_INTERNAL_CALL_Raycast(const Vector3f* source, const Vector3f* target, MonoNavMeshHit* hit, int areaMask)
{
    const dtQueryFilter filter = MaskFilter(areaMask);
    return HitQuery(hit, [&](NavMeshManager& manager, NavMeshHit& result) { return manager.Raycast(result, *source, *target, filter); });
}

unsigned char NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal(const Vector3f* source, const Vector3f* target, int areaMask,
                                                                 MonoObject* path)
{
    NavMeshPath* native = RequireNavMeshPath(path);
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (native == nullptr || manager == nullptr)
        return 0;
    const dtQueryFilter filter = MaskFilter(areaMask);
    return manager->CalculatePolygonPath(*native, *source, *target, filter) > 0 ? 1 : 0;
}

unsigned char NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge(const Vector3f* position, MonoNavMeshHit* hit, int areaMask)
{
    const dtQueryFilter filter = MaskFilter(areaMask);
    return HitQuery(hit, [&](NavMeshManager& manager, NavMeshHit& result) { return manager.DistanceToEdge(result, *position, filter); });
}

unsigned char NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition(const Vector3f* position, MonoNavMeshHit* hit, float maxDistance, int areaMask)
{
    const dtQueryFilter filter = MaskFilter(areaMask);
    return HitQuery(hit, [&](NavMeshManager& manager, NavMeshHit& result)
                    { return manager.SamplePosition(result, *position, filter, maxDistance); });
}

void NavMesh_CUSTOM_SetAreaCost(int area, float cost)
{
    SetAreaCostOfProject(area, cost);
}

float NavMesh_CUSTOM_GetAreaCost(int area)
{
    return AreaCost(area);
}

int NavMesh_CUSTOM_GetAreaFromName(MonoString* name)
{
    return AreaFromName(name);
}

// An out argument may name a field of a managed object: stored through the
// write barrier.
void StoreOut(MonoArray** slot, MonoArray* array)
{
    scripting_gc_wbarrier_set_field(nullptr, slot, reinterpret_cast<MonoObject*>(array));
}

void NavMesh_CUSTOM_TriangulateInternal(MonoArray** vertices, MonoArray** indices, MonoArray** areas)
{
    NavMeshManager::Triangulation triangulation;
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->Triangulate(triangulation);
    if (vertices != nullptr)
        StoreOut(vertices, NewVector3Array(triangulation.vertices.data(), static_cast<int>(triangulation.vertices.size())));
    if (indices != nullptr)
        StoreOut(indices, NewIntArray(triangulation.indices.data(), static_cast<int>(triangulation.indices.size())));
    if (areas != nullptr)
        StoreOut(areas, NewIntArray(triangulation.areas.data(), static_cast<int>(triangulation.areas.size())));
}

void NavMesh_CUSTOM_AddOffMeshLinks() {}

void NavMesh_CUSTOM_RestoreNavMesh() {}

void NavMesh_CUSTOM_SetAvoidancePredictionTime(float seconds)
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->SetAvoidancePredictionTime(seconds);
}

float NavMesh_CUSTOM_GetAvoidancePredictionTime()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetAvoidancePredictionTime() : 0.0f;
}

void NavMesh_CUSTOM_SetPathfindingIterationsPerFrame(int iterations)
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->SetPathfindingIterationsPerFrame(iterations);
}

int NavMesh_CUSTOM_GetPathfindingIterationsPerFrame()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetPathfindingIterationsPerFrame() : 0;
}

void NavMeshPath_CUSTOM_ctor(MonoObject* self)
{
    NavMeshPathArg(self).SetPtr(ORVIK_NEW(NavMeshPath, kMemAI)());
    // The cached corners follow the pointer field.
    std::memset(reinterpret_cast<char*>(self) + Scripting::kObjectHeaderSize + sizeof(void*), 0, sizeof(void*));
}

// The field is cleared before the path goes, so a second call (the
// finaliser after an explicit destroy) finds nothing. May run on the
// finaliser thread: it only frees.
void NavMeshPath_CUSTOM_DestroyNavMeshPath(MonoObject* self)
{
    NavMeshPathArg handle(self);
    NavMeshPath* path = handle.GetPtr();
    if (path == nullptr)
        return;
    handle.SetPtr(nullptr);
    ORVIK_DELETE(path, kMemAI);
}

int NavMeshPath_CUSTOM_GetCornersNonAlloc(MonoObject* self, MonoArray* results)
{
    const NavMeshPath* path = RequireNavMeshPath(self);
    if (path == nullptr)
        return 0;
    if (results == nullptr)
    {
        Scripting::RaiseNullException("results");
        return 0;
    }
    const int capacity = scripting_array_length_safe(results);
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || capacity <= 0)
        return 0;
    return manager->CalculatePathCorners(static_cast<Vector3f*>(scripting_array_element_ptr(results, 0, sizeof(Vector3f))), capacity,
                                         *path);
}

MonoArray* NavMeshPath_CUSTOM_CalculateCornersInternal(MonoObject* self)
{
    const NavMeshPath* path = RequireNavMeshPath(self);
    return path != nullptr ? CalculatePathCornersArray(*path) : nullptr;
}

void NavMeshPath_CUSTOM_ClearCornersInternal(MonoObject* self)
{
    if (NavMeshPath* path = RequireNavMeshPath(self))
        path->SetPolygonCount(0);
}

int NavMeshPath_Get_Custom_PropStatus(MonoObject* self)
{
    const NavMeshPath* path = RequireNavMeshPath(self);
    return path != nullptr ? path->GetStatus() : kPathInvalid;
}
} // namespace

NavMeshPath* RequireNavMeshPath(MonoObject* path)
{
    NavMeshPath* native = NavMeshPathArg(path).GetPtr();
    if (native == nullptr)
        Scripting::RaiseNullException("The path is null or was destroyed");
    return native;
}

MonoNavMeshHit ToMonoNavMeshHit(const NavMeshHit& hit)
{
    MonoNavMeshHit out;
    out.position = hit.position;
    out.normal = hit.normal;
    out.distance = hit.distance;
    out.mask = hit.mask;
    out.hit = hit.hit ? 1 : 0;
    return out;
}

MonoArray* CalculatePathCornersArray(const NavMeshPath& path)
{
    const int maxCorners = path.GetPolygonCount() + 2;
    const size_t bytes = static_cast<size_t>(maxCorners) * sizeof(Vector3f);
    Vector3f stackCorners[kMaxStackCornerBytes / sizeof(Vector3f)];
    Vector3f* corners = bytes < kMaxStackCornerBytes ? stackCorners : static_cast<Vector3f*>(ORVIK_MALLOC(kMemTempAlloc, bytes));
    NavMeshManager* manager = GetNavMeshManagerPtr();
    const int count = manager != nullptr && path.GetPolygonCount() > 0 ? manager->CalculatePathCorners(corners, maxCorners, path) : 0;
    MonoArray* array = NewVector3Array(corners, count);
    if (corners != stackCorners)
        ORVIK_FREE(kMemTempAlloc, corners);
    return array;
}

void NavMesh_CUSTOM_Triangulate(MonoArray** vertices, MonoArray** indices)
{
    NavMesh_CUSTOM_TriangulateInternal(vertices, indices, nullptr);
}

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportNavMeshBindings()
{
    static const Scripting::InternalCall kCalls[] = {
        {"OrvikEngine.NavMesh::INTERNAL_CALL_Raycast", ICALL(NavMesh_CUSTOM_INTERNAL_CALL_Raycast)},
        {"OrvikEngine.NavMesh::INTERNAL_CALL_CalculatePathInternal", ICALL(NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal)},
        {"OrvikEngine.NavMesh::INTERNAL_CALL_FindClosestEdge", ICALL(NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge)},
        {"OrvikEngine.NavMesh::INTERNAL_CALL_SamplePosition", ICALL(NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition)},
        {"OrvikEngine.NavMesh::SetLayerCost", ICALL(NavMesh_CUSTOM_SetAreaCost)},
        {"OrvikEngine.NavMesh::GetLayerCost", ICALL(NavMesh_CUSTOM_GetAreaCost)},
        {"OrvikEngine.NavMesh::GetNavMeshLayerFromName", ICALL(NavMesh_CUSTOM_GetAreaFromName)},
        {"OrvikEngine.NavMesh::SetAreaCost", ICALL(NavMesh_CUSTOM_SetAreaCost)},
        {"OrvikEngine.NavMesh::GetAreaCost", ICALL(NavMesh_CUSTOM_GetAreaCost)},
        {"OrvikEngine.NavMesh::GetAreaFromName", ICALL(NavMesh_CUSTOM_GetAreaFromName)},
        {"OrvikEngine.NavMesh::TriangulateInternal", ICALL(NavMesh_CUSTOM_TriangulateInternal)},
        {"OrvikEngine.NavMesh::Triangulate", ICALL(NavMesh_CUSTOM_Triangulate)},
        {"OrvikEngine.NavMesh::AddOffMeshLinks", ICALL(NavMesh_CUSTOM_AddOffMeshLinks)},
        {"OrvikEngine.NavMesh::RestoreNavMesh", ICALL(NavMesh_CUSTOM_RestoreNavMesh)},
        {"OrvikEngine.NavMesh::SetAvoidancePredictionTime", ICALL(NavMesh_CUSTOM_SetAvoidancePredictionTime)},
        {"OrvikEngine.NavMesh::GetAvoidancePredictionTime", ICALL(NavMesh_CUSTOM_GetAvoidancePredictionTime)},
        {"OrvikEngine.NavMesh::SetPathfindingIterationsPerFrame", ICALL(NavMesh_CUSTOM_SetPathfindingIterationsPerFrame)},
        {"OrvikEngine.NavMesh::GetPathfindingIterationsPerFrame", ICALL(NavMesh_CUSTOM_GetPathfindingIterationsPerFrame)},
    };
    Scripting::RegisterInternalCalls(kCalls);
}

void ExportNavMeshPathBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.NavMeshPath::.ctor", ICALL(NavMeshPath_CUSTOM_ctor)},
        {"OrvikEngine.NavMeshPath::DestroyNavMeshPath", ICALL(NavMeshPath_CUSTOM_DestroyNavMeshPath)},
        {"OrvikEngine.NavMeshPath::GetCornersNonAlloc", ICALL(NavMeshPath_CUSTOM_GetCornersNonAlloc)},
        {"OrvikEngine.NavMeshPath::CalculateCornersInternal", ICALL(NavMeshPath_CUSTOM_CalculateCornersInternal)},
        {"OrvikEngine.NavMeshPath::ClearCornersInternal", ICALL(NavMeshPath_CUSTOM_ClearCornersInternal)},
        {"OrvikEngine.NavMeshPath::get_status", ICALL(NavMeshPath_Get_Custom_PropStatus)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

#undef ICALL
