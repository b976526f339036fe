// Chooses an agent's velocity: candidates sampled on rings around the
// desired velocity (refined around the best one, level by level) are
// scored by how soon they would hit the circles, hull segments and walls
// added for the agent and by how far they stray from the desired and the
// current velocity. Work is in the x-z plane. Each avoidance job builds its
// own query; nothing is shared.
#pragma once

#include <cstdint>

// One avoidance quality's sampling set.
struct dtObstacleAvoidanceParams
{
    float velocityBias;
    float desiredVelocityWeight;
    float currentVelocityWeight;
    float impactTimeWeight;
    uint8_t adaptiveDivisions;
    uint8_t adaptiveRings;
    uint8_t adaptiveDepth;
};

class dtObstacleAvoidanceQuery
{
public:
    enum
    {
        kMaxCircles = 104,
        kMaxSegments = 104,
        kMaxHullSegments = 104,
        kMaxPatternDivisions = 7,
        kMaxPatternRings = 3,
        kMaxPatternPoints = 1 + kMaxPatternDivisions * kMaxPatternRings,
    };

    dtObstacleAvoidanceQuery();

    void reset(const float* pos, float radius, float height);
    // The desired velocity is not used.
    void addCircle(const float* pos, float radius, const float* vel, const float* dvel, float weight);
    void addBoundarySegment(const float* p, const float* q);
    void addCapsule(const float* center, const float* extents, const float* axis, const float* vel);
    void addBox(const float* center, const float* extents, const float* xAxis, const float* yAxis, const float* zAxis, const float* vel);

    void prepare(const dtObstacleAvoidanceParams& params, float horizon, float vmax);
    // The candidate's penalty (lower is better); after prepare.
    float processSample(const float* vcand, const float* pos, const float* vel, const float* dvel) const;
    // The chosen velocity in nvel; the number of candidates scored.
    int sampleVelocityAdaptive(const float* vel, const float* dvel, float radius, float height, float vmax, float* nvel, float horizon,
                               const dtObstacleAvoidanceParams& params);

    int getCircleCount() const { return m_CircleCount; }
    int getSegmentCount() const { return m_SegmentCount; }
    int getHullSegmentCount() const { return m_HullCount; }
    bool isSegmentTouching(int i) const { return m_Segments[i].touch; }
    // x, z of the circle's centre and its radius (the obstacle's plus the agent's).
    const float* getCircle(int i) const { return m_Circles[i].center; }
    float getCircleRadius(int i) const { return m_Circles[i].radius; }

private:
    struct Circle
    {
        float center[2];
        float vel[2];
        float radius;
        float weight;
    };
    struct Segment
    {
        float p[2];
        float q[2];
        float weight;
        bool touch;
    };
    struct HullSegment
    {
        float p[2];
        float q[2];
        float vel[2];
        float center[2];
        float dir[2];
        float halfLength;
        float radius;
        float weight;
    };

    void addCircle2D(float x, float z, float radius, const float* vel, float weight);
    void addHullSegment2D(const float* p, const float* q, float radius, const float* vel, float weight);

    Circle m_Circles[kMaxCircles];
    Segment m_Segments[kMaxSegments];
    HullSegment m_Hulls[kMaxHullSegments];
    dtObstacleAvoidanceParams m_Params;
    float m_Pos[3];
    float m_Radius;
    float m_Height;
    int m_CircleCount;
    int m_SegmentCount;
    int m_HullCount;
    float m_Horizon;
    float m_InverseHorizon;
    float m_InverseVmax;
};

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery();
void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query);
