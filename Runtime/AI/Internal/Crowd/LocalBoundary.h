// Up to 8 wall segments near an agent, nearest first, refreshed from the
// polygons around it. Belongs to one agent; written by the job owning it.
#pragma once

#include <cstdint>

#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"

class dtNavMeshQuery;
class dtQueryFilter;

class dtLocalBoundary
{
public:
    enum
    {
        kMaxSegments = 8,
        kMaxNeighbourPolygons = 16,
        kMaxSegmentsPerPolygon = 18,
    };

    dtLocalBoundary();

    void reset();
    // seg: x, y, z of both ends; dist: the squared horizontal distance.
    void addSegment(float dist, const float* seg);
    void update(PolyRef ref, const float* pos, float range, dtNavMeshQuery* query, const dtQueryFilter* filter);

    const float* getCenter() const { return m_Center; }
    int getSegmentCount() const { return m_SegmentCount; }
    const float* getSegment(int i) const { return m_Segments[i].ends; }
    float getSegmentDistance(int i) const { return m_Segments[i].dist; }

private:
    struct Segment
    {
        float ends[6];
        float dist;
    };

    float m_Center[3];
    Segment m_Segments[kMaxSegments];
    int m_SegmentCount;
};
