/*
 * Resets hits to a recognisable no-result state and manages the storage of a path, which starts
 * empty and invalid.
 */
#include "Runtime/AI/Internal/NavMeshPath.h"

#include <limits>

void InvalidateNavMeshHit(NavMeshHit& hit)
{
    const float infinity = std::numeric_limits<float>::infinity();
    hit.position = Vector3f(infinity, infinity, infinity);
    hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
    hit.distance = infinity;
    hit.mask = 0;
    hit.hit = false;
}

NavMeshPath::NavMeshPath()
    : m_TimeStamp(0), m_Status(kPathInvalid), m_Polygons(kMemAI), m_SourcePosition(0.0f, 0.0f, 0.0f), m_TargetPosition(0.0f, 0.0f, 0.0f)
{
}

void NavMeshPath::ReservePolygons(int count)
{
    if (count <= 0)
        return;
    // Adding 31 before the integer division rounds up: 1 gives 32, 32 stays 32 and 33 gives 64.
    const size_t rounded = (static_cast<size_t>(count) + 31) / 32 * 32;
    if (rounded > m_Polygons.capacity())
        m_Polygons.reserve(rounded);
}
