// The results of the navigation manager's scene queries: a hit on the mesh
// (NavMeshHit) and a polygon corridor between two snapped points
// (NavMeshPath), as scripts and agents keep them.
#pragma once

#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NavMeshHit
{
    Vector3f position;
    Vector3f normal;
    float distance;
    // The flags (one bit per area) of the polygon involved.
    int mask;
    bool hit;
};

// Position and distance +infinity, normal 0, mask 0, no hit.
void InvalidateNavMeshHit(NavMeshHit& hit);

enum NavMeshPathStatus
{
    kPathComplete = 0,
    kPathPartial = 1,
    kPathInvalid = 2,
};

class NavMeshPath
{
public:
    NavMeshPath();

    // Grows the capacity to count rounded up to a multiple of 32; never
    // shrinks.
    void ReservePolygons(int count);
    int GetPolygonCount() const { return static_cast<int>(m_Polygons.size()); }
    int GetPolygonCapacity() const { return static_cast<int>(m_Polygons.capacity()); }
    const PolyRef* GetPolygons() const { return m_Polygons.data(); }
    PolyRef* GetPolygonData() { return m_Polygons.data(); }
    void SetPolygonCount(int count) { m_Polygons.resize_uninitialized(static_cast<size_t>(count)); }

    uint32_t GetTimeStamp() const { return m_TimeStamp; }
    void SetTimeStamp(uint32_t stamp) { m_TimeStamp = stamp; }
    NavMeshPathStatus GetStatus() const { return m_Status; }
    void SetStatus(NavMeshPathStatus status) { m_Status = status; }
    const Vector3f& GetSourcePosition() const { return m_SourcePosition; }
    void SetSourcePosition(const Vector3f& position) { m_SourcePosition = position; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    void SetTargetPosition(const Vector3f& position) { m_TargetPosition = position; }

private:
    uint32_t m_TimeStamp;
    NavMeshPathStatus m_Status;
    dynamic_array<PolyRef> m_Polygons;
    Vector3f m_SourcePosition;
    Vector3f m_TargetPosition;
};
