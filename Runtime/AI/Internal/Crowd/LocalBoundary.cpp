/*
 * Collects the wall segments around an agent. update asks the navmesh query for the polygons near
 * a position, keeps their impassable edges within range and hands them to addSegment, which holds
 * the list sorted by squared distance. Each update rebuilds the list from empty, so no segment
 * carries over between calls. A zero reference or a null query leaves the object in its reset
 * state.
 */
#include "Runtime/AI/Internal/Crowd/LocalBoundary.h"

#include <cfloat>
#include <cstring>

#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"

dtLocalBoundary::dtLocalBoundary() : m_Center(), m_Segments(), m_SegmentCount(0)
{
    reset();
}

void dtLocalBoundary::reset()
{
    // FLT_MAX marks the centre as not set; update overwrites it.
    m_Center[0] = m_Center[1] = m_Center[2] = FLT_MAX;
    m_SegmentCount = 0;
}

void dtLocalBoundary::addSegment(float dist, const float* seg)
{
    // Ascending distance; with the list full only a nearer one gets in.
    if (m_SegmentCount >= kMaxSegments && dist >= m_Segments[m_SegmentCount - 1].dist)
        return;
    int i = 0;
    while (i < m_SegmentCount && dist >= m_Segments[i].dist)
        ++i;
    // With the list full, last is the final slot, so the shift overwrites the farthest segment.
    // With 3 stored it is 3, the first free slot.
    const int last = m_SegmentCount < kMaxSegments ? m_SegmentCount : kMaxSegments - 1;
    for (int k = last; k > i; --k)
        m_Segments[k] = m_Segments[k - 1];
    std::memcpy(m_Segments[i].ends, seg, sizeof(m_Segments[i].ends));
    m_Segments[i].dist = dist;
    if (m_SegmentCount < kMaxSegments)
        ++m_SegmentCount;
}

void dtLocalBoundary::update(PolyRef ref, const float* pos, float range, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (ref == 0 || query == nullptr)
    {
        reset();
        return;
    }
    dtVcopy(m_Center, pos);
    // Cleared before the search, so a search that finds nothing leaves an empty list around the
    // new centre.
    m_SegmentCount = 0;
    PolyRef polygons[kMaxNeighbourPolygons];
    int polygonCount = 0;
    query->findLocalNeighbourhood(ref, pos, range, filter, polygons, nullptr, &polygonCount, kMaxNeighbourPolygons);
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    const float rangeSqr = range * range;
    float segments[6 * kMaxSegmentsPerPolygon];
    PolyRef neighbours[kMaxSegmentsPerPolygon];
    for (int p = 0; p < polygonCount; ++p)
    {
        int segmentCount = 0;
        query->getPolyWallSegments(polygons[p], filter, segments, neighbours, &segmentCount, kMaxSegmentsPerPolygon);
        for (int k = 0; k < segmentCount; ++k)
        {
            // A neighbour the filter lets through is a passage, not a wall.
            if (neighbours[k] != 0 && mesh != nullptr && filter->passFilter(mesh->getPolyFlags(neighbours[k])))
                continue;
            const float* s = &segments[6 * k];
            float t = 0.0f;
            const float distSqr = dtDistancePtSegSqr2D(pos, s, s + 3, t);
            if (distSqr > rangeSqr)
                continue;
            addSegment(distSqr, s);
        }
    }
}
