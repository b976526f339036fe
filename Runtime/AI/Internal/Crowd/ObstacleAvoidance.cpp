/*
 * Scores candidate velocities for one agent against nearby obstacles and picks the cheapest. reset
 * stores the agent's position and size and empties the lists; the add methods then turn circles,
 * walls, capsules and boxes into flat x-z shapes using those values, so they must follow it.
 * sampleVelocityAdaptive calls prepare once, which derives the hull frames and scale factors, and
 * then runs processSample on the candidates, which reads that state without changing it. Shapes
 * past a list's capacity are dropped silently.
 */
#include "Runtime/AI/Internal/Crowd/ObstacleAvoidance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "Runtime/AI/Internal/Crowd/ObstacleShapes.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"

namespace
{
// Squared, so it stands for a distance of 0.05.
const float kTouchDistanceSqr = 0.0025f;
const float kWallWeight = 0.5f;
const float kSideBias = 0.04f;
const float kParallelEpsilon = 1e-6f;
const float kTwoPi = 6.28318530718f;

inline float AvoidCross(float ax, float az, float bx, float bz)
{
    return ax * bz - az * bx;
}

inline float SegmentDistanceSqr2D(float px, float pz, const float* a, const float* b)
{
    const float ex = b[0] - a[0];
    const float ez = b[1] - a[1];
    const float lengthSqr = ex * ex + ez * ez;
    float s = lengthSqr > 0.0f ? ((px - a[0]) * ex + (pz - a[1]) * ez) / lengthSqr : 0.0f;
    s = std::clamp(s, 0.0f, 1.0f);
    const float dx = a[0] + ex * s - px;
    const float dz = a[1] + ez * s - pz;
    return dx * dx + dz * dz;
}

// The overlap-aware time at which a point moving from the origin by v
// meets a circle at c: the first root; inside the circle a small time that
// grows with the depth.
bool SweepCircle(const float* c, float radius, float vx, float vz, float& t0)
{
    // Solves a t^2 - 2 b t + k = 0, so the roots are (b - root) / a and (b + root) / a. A point
    // that does not move has a = 0 and is turned away before the division.
    const float a = vx * vx + vz * vz;
    const float b = vx * c[0] + vz * c[1];
    const float k = c[0] * c[0] + c[1] * c[1] - radius * radius;
    const float disc = b * b - a * k;
    if (disc < 0.0f || a <= 0.0f)
        return false;
    const float root = std::sqrt(disc);
    t0 = (b - root) / a;
    const float t1 = (b + root) / a;
    // Roots of opposite sign mean the point starts inside. With radius 1 and the centre 0.5 away
    // at speed 1, heading for the centre gives roots -0.5 and 1.5 and a time of 0.67; heading away
    // gives -1.5 and 0.5 and a time of 6. Leaving an overlap thus scores better than going deeper.
    // With both roots negative t0 stays negative, and processSample ignores it.
    if (t0 < 0.0f && t1 > 0.0f)
        t0 = -2.0f * t0 / t1;
    return true;
}

// Clips [t0, t1] to |p + v t| <= half; a ray parallel to the slab keeps the
// interval when it runs inside it and empties it otherwise.
bool ClipSlab(float p, float v, float half, float& t0, float& t1, bool& bounded)
{
    if (std::fabs(v) <= kParallelEpsilon)
        return std::fabs(p) <= half;
    float a = (-half - p) / v;
    float b = (half - p) / v;
    if (a > b)
        std::swap(a, b);
    // The first slab that limits the ray replaces t0 and t1 outright. Taking the maximum with the
    // caller's initial 0 would hide a negative entry time, which is how processSample sees that
    // the agent starts inside.
    t0 = bounded ? std::max(t0, a) : a;
    t1 = bounded ? std::min(t1, b) : b;
    bounded = true;
    return t0 <= t1;
}
} // namespace

// The three shape arrays are left uninitialised; only entries below their counts hold data.
dtObstacleAvoidanceQuery::dtObstacleAvoidanceQuery()
    : m_Params(), m_Pos(), m_Radius(0.0f), m_Height(0.0f), m_CircleCount(0), m_SegmentCount(0), m_HullCount(0), m_Horizon(0.0f),
      m_InverseHorizon(0.0f), m_InverseVmax(0.0f)
{
}

void dtObstacleAvoidanceQuery::reset(const float* pos, float radius, float height)
{
    dtVcopy(m_Pos, pos);
    m_Radius = radius;
    m_Height = height;
    m_CircleCount = 0;
    m_SegmentCount = 0;
    m_HullCount = 0;
}

void dtObstacleAvoidanceQuery::addCircle2D(float x, float z, float radius, const float* vel, float weight)
{
    if (m_CircleCount >= kMaxCircles)
        return;
    Circle& circle = m_Circles[m_CircleCount++];
    circle.center[0] = x;
    circle.center[1] = z;
    circle.vel[0] = vel[0];
    // vel is x, y, z while the stored pair is x, z, hence index 2.
    circle.vel[1] = vel[2];
    circle.radius = radius;
    circle.weight = weight;
}

void dtObstacleAvoidanceQuery::addHullSegment2D(const float* p, const float* q, float radius, const float* vel, float weight)
{
    if (m_HullCount >= kMaxHullSegments)
        return;
    HullSegment& hull = m_Hulls[m_HullCount++];
    hull.p[0] = p[0];
    hull.p[1] = p[1];
    hull.q[0] = q[0];
    hull.q[1] = q[1];
    hull.vel[0] = vel[0];
    hull.vel[1] = vel[2];
    hull.radius = radius;
    hull.weight = weight;
    // The frame is unknown until prepare fills it in; prepare has to run after the last hull is
    // added.
    hull.center[0] = hull.center[1] = hull.dir[0] = hull.dir[1] = hull.halfLength = 0.0f;
}

void dtObstacleAvoidanceQuery::addCircle(const float* pos, float radius, const float* vel, const float*, float weight)
{
    // Adding the agent's radius to the obstacle's lets processSample treat the agent as a point.
    addCircle2D(pos[0], pos[2], radius + m_Radius, vel, weight);
}

void dtObstacleAvoidanceQuery::addBoundarySegment(const float* p, const float* q)
{
    if (m_SegmentCount >= kMaxSegments)
        return;
    const float a[2] = {p[0], p[2]};
    const float b[2] = {q[0], q[2]};
    const bool touch = SegmentDistanceSqr2D(m_Pos[0], m_Pos[2], a, b) < kTouchDistanceSqr;
    // Walls are one-sided: for p = (0, 0) and q = (1, 0) in x, z an agent at z = -1 keeps the wall
    // and one at z = 1 drops it. A touched wall is kept from either side, since so close to the
    // line the sign is unreliable.
    if (!touch && (m_Pos[0] - p[0]) * (q[2] - p[2]) - (m_Pos[2] - p[2]) * (q[0] - p[0]) < 0.0f)
        return;
    Segment& segment = m_Segments[m_SegmentCount++];
    segment.p[0] = a[0];
    segment.p[1] = a[1];
    segment.q[0] = b[0];
    segment.q[1] = b[1];
    segment.weight = kWallWeight;
    segment.touch = touch;
}

void dtObstacleAvoidanceQuery::addCapsule(const float* center, const float* extents, const float* axis, const float* vel)
{
    float points[4];
    float radius = 0.0f;
    const int count = CalculateClippedCapsule(points, &radius, center, extents, axis, m_Pos[1], m_Pos[1] + m_Height);
    // The end circles round off the hull segment, which by itself covers only the strip between
    // its two ends. A single point has no strip and stays a circle.
    for (int i = 0; i < count; ++i)
        addCircle2D(points[2 * i], points[2 * i + 1], radius + m_Radius, vel, 1.0f);
    if (count == 2)
        addHullSegment2D(points, points + 2, radius + m_Radius, vel, 1.0f);
}

void dtObstacleAvoidanceQuery::addBox(const float* center, const float* extents, const float* xAxis, const float* yAxis, const float* zAxis,
                                      const float* vel)
{
    float corners[3 * kBoxCornerCount];
    CalculateOrientedBoxCorners(corners, center, extents, xAxis, yAxis, zAxis);
    float segments[4 * kMaxFootprintPoints];
    float vertices[2 * kMaxFootprintPoints];
    const int count = CalculateExpandedClippedBoxConvexHull(segments, vertices, corners, m_Pos[1], m_Pos[1] + m_Height, m_Radius);
    bool corner[kMaxFootprintPoints] = {};
    for (int k = 0; k < count; ++k)
    {
        const float* v = &vertices[2 * k];
        const float* w = &vertices[2 * ((k + 1) % count)];
        // The hull runs clockwise in x, z, so a product of zero or less puts the agent on or
        // beyond this edge. Edges facing away are left out unless the agent is within touching
        // distance of their expanded line.
        const bool outside = (m_Pos[0] - v[0]) * (w[1] - v[1]) - (m_Pos[2] - v[1]) * (w[0] - v[0]) <= 0.0f;
        if (!outside && SegmentDistanceSqr2D(m_Pos[0], m_Pos[2], &segments[4 * k], &segments[4 * k + 2]) >= kTouchDistanceSqr)
            continue;
        addHullSegment2D(v, w, m_Radius, vel, 1.0f);
        // Corners are marked first and added afterwards, so one shared by two kept edges yields
        // one circle, not two.
        corner[k] = true;
        corner[(k + 1) % count] = true;
    }
    for (int k = 0; k < count; ++k)
        if (corner[k])
            addCircle2D(vertices[2 * k], vertices[2 * k + 1], m_Radius, vel, 1.0f);
}

void dtObstacleAvoidanceQuery::prepare(const dtObstacleAvoidanceParams& params, float horizon, float vmax)
{
    for (int i = 0; i < m_HullCount; ++i)
    {
        HullSegment& hull = m_Hulls[i];
        const float dx = hull.q[0] - hull.p[0];
        const float dz = hull.q[1] - hull.p[1];
        const float length = std::sqrt(dx * dx + dz * dz);
        hull.center[0] = (hull.p[0] + hull.q[0]) * 0.5f;
        hull.center[1] = (hull.p[1] + hull.q[1]) * 0.5f;
        // Too short to have a direction. A halfLength of 0 tells processSample to sweep a circle
        // at the centre instead, and the division by length is avoided.
        if (length < 1e-6f)
        {
            hull.dir[0] = hull.dir[1] = hull.halfLength = 0.0f;
            continue;
        }
        hull.dir[0] = dx / length;
        hull.dir[1] = dz / length;
        hull.halfLength = length * 0.5f;
    }
    m_Params = params;
    m_Horizon = horizon;
    m_InverseHorizon = horizon > 0.0f ? 1.0f / horizon : 0.0f;
    m_InverseVmax = vmax > 0.0f ? 1.0f / vmax : FLT_MAX;
}

float dtObstacleAvoidanceQuery::processSample(const float* vcand, const float* pos, const float* vel, const float* dvel) const
{
    // Starting at the horizon makes later hits count as no hit at all.
    float tmin = m_Horizon;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& circle = m_Circles[i];
        // The weight says how much of the obstacle's own motion counts: at 1 the candidate is
        // measured against the obstacle's velocity alone, at 0.5 against the average of the
        // agent's current velocity and the obstacle's.
        const float vx = vcand[0] - ((1.0f - circle.weight) * vel[0] + circle.weight * circle.vel[0]);
        const float vz = vcand[2] - ((1.0f - circle.weight) * vel[2] + circle.weight * circle.vel[1]);
        // With hardly any relative motion there is no meaningful hit time, so the shape is skipped
        // even when it overlaps the agent.
        if (vx * vx + vz * vz < 1e-4f)
            continue;
        const float c[2] = {circle.center[0] - pos[0], circle.center[1] - pos[2]};
        float t0 = 0.0f;
        if (SweepCircle(c, circle.radius, vx, vz, t0) && t0 >= 0.0f && t0 < tmin)
            tmin = t0;
    }
    for (int i = 0; i < m_HullCount; ++i)
    {
        const HullSegment& hull = m_Hulls[i];
        const float vx = vcand[0] - ((1.0f - hull.weight) * vel[0] + hull.weight * hull.vel[0]);
        const float vz = vcand[2] - ((1.0f - hull.weight) * vel[2] + hull.weight * hull.vel[1]);
        if (vx * vx + vz * vz < 1e-4f)
            continue;
        float t0 = 0.0f;
        if (hull.halfLength == 0.0f)
        {
            const float c[2] = {hull.center[0] - pos[0], hull.center[1] - pos[2]};
            if (!SweepCircle(c, hull.radius, vx, vz, t0))
                continue;
        }
        else
        {
            const float rx = pos[0] - hull.center[0];
            const float rz = pos[2] - hull.center[1];
            const float perp[2] = {-hull.dir[1], hull.dir[0]};
            float t1 = 0.0f;
            bool bounded = false;
            // In the segment's own frame the obstacle is a rectangle, halfLength along dir and
            // radius across it. The ray hits it only while it is inside both slabs at once, so the
            // second call narrows the interval left by the first.
            if (!ClipSlab(rx * hull.dir[0] + rz * hull.dir[1], vx * hull.dir[0] + vz * hull.dir[1], hull.halfLength, t0, t1, bounded))
                continue;
            if (!ClipSlab(rx * perp[0] + rz * perp[1], vx * perp[0] + vz * perp[1], hull.radius, t0, t1, bounded))
                continue;
            if (!bounded)
                continue;
            if (t0 < 0.0f && t1 > 0.0f)
                t0 = -2.0f * t0 / t1;
            // Hits near the middle of the segment count as up to twice as close.
            const float ex = hull.q[0] - hull.p[0];
            const float ez = hull.q[1] - hull.p[1];
            const float lengthSqr = ex * ex + ez * ez;
            const float hx = pos[0] + vx * t0 - hull.p[0];
            const float hz = pos[2] + vz * t0 - hull.p[1];
            const float u = lengthSqr > 0.0f ? (hx * ex + hz * ez) / lengthSqr : 0.0f;
            const float f = u < 0.0f ? 0.0f : (u > 1.0f ? 2.0f : 2.0f * u);
            // The factor is 1 at both ends, 0.625 a quarter of the way along and 0.5 in the
            // middle.
            t0 *= (1.0f - f) * (1.0f - f) * 0.5f + 0.5f;
        }
        if (t0 >= 0.0f && t0 < tmin)
            tmin = t0;
    }
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const Segment& segment = m_Segments[i];
        const float sx = segment.q[0] - segment.p[0];
        const float sz = segment.q[1] - segment.p[1];
        if (segment.touch)
        {
            // Moving away from a wall the agent touches is free.
            if (sz * vcand[0] - sx * vcand[2] > 0.0f)
                continue;
            // A candidate exactly along the wall gives a product of 0 and ends up here too. No hit
            // can come sooner than 0, so the remaining walls need no test.
            tmin = 0.0f;
            break;
        }
        // pos + vcand t = p + (q - p) s.
        const float denominator = AvoidCross(vcand[0], vcand[2], sx, sz);
        if (std::fabs(denominator) < kParallelEpsilon)
            continue;
        const float wx = segment.p[0] - pos[0];
        const float wz = segment.p[1] - pos[2];
        const float t = AvoidCross(wx, wz, sx, sz) / denominator;
        const float s = AvoidCross(wx, wz, vcand[0], vcand[2]) / denominator;
        if (t < 0.0f || s < 0.0f || s > 1.0f)
            continue;
        // Dividing by 0.5 doubles the time: a wall 1 second away weighs like another obstacle 2
        // seconds away.
        const float hit = t / segment.weight;
        if (hit < tmin)
            tmin = hit;
    }
    const float dvx = vcand[0] - dvel[0];
    const float dvz = vcand[2] - dvel[2];
    const float cvx = vcand[0] - vel[0];
    const float cvz = vcand[2] - vel[2];
    const float desiredPenalty = m_Params.desiredVelocityWeight * std::sqrt(dvx * dvx + dvz * dvz) * m_InverseVmax;
    const float currentPenalty = m_Params.currentVelocityWeight * std::sqrt(cvx * cvx + cvz * cvz) * m_InverseVmax;
    // The 0.1 keeps the divisor above zero. A hit at once costs 10 times the weight, while a path
    // free up to the horizon costs the weight divided by 1.1.
    const float impactPenalty = m_Params.impactTimeWeight / (0.1f + tmin * m_InverseHorizon);
    return desiredPenalty + currentPenalty + impactPenalty;
}

int dtObstacleAvoidanceQuery::sampleVelocityAdaptive(const float* vel, const float* dvel, float radius, float height, float vmax,
                                                     float* nvel, float horizon, const dtObstacleAvoidanceParams& params)
{
    // Shapes already added keep the radius and height they were built with; these values matter
    // only to add calls made later.
    m_Radius = radius;
    m_Height = height;
    // Hull segments need no test of their own, because addCapsule and addBox add circles along
    // with them.
    if (horizon < 1e-5f || (m_CircleCount == 0 && m_SegmentCount == 0))
    {
        dtVcopy(nvel, dvel);
        return 0;
    }
    // The output is cleared before vel and dvel are read for sampling, so nvel must not share
    // storage with either of them.
    nvel[0] = nvel[1] = nvel[2] = 0.0f;
    if (vmax < 1e-5f)
        return 0;
    prepare(params, horizon, vmax);

    const int divisions = params.adaptiveDivisions == 0 ? 1 : std::min<int>(params.adaptiveDivisions, kMaxPatternDivisions);
    const int rings = params.adaptiveRings == 0 ? 1 : std::min<int>(params.adaptiveRings, kMaxPatternRings);
    float pattern[2 * kMaxPatternPoints];
    int points = 0;
    pattern[points * 2] = 0.0f;
    pattern[points * 2 + 1] = 0.0f;
    ++points;
    const float da = kTwoPi / static_cast<float>(divisions);
    // The first spoke points along the desired velocity, so the outer ring has a sample straight
    // ahead whatever the heading.
    const float a0 = std::atan2(dvel[2], dvel[0]);
    for (int j = 0; j < rings; ++j)
    {
        // Rings run from the rim inwards: with 3 rings the radii are 1, 2/3 and 1/3. Odd rings are
        // turned by half a step so that their points fall between the neighbouring spokes.
        const float r = static_cast<float>(rings - j) / static_cast<float>(rings);
        const float offset = (j & 1) != 0 ? da * 0.5f : 0.0f;
        for (int i = 0; i < divisions; ++i)
        {
            const float a = a0 + offset + static_cast<float>(i) * da;
            pattern[points * 2] = std::cos(a) * r;
            pattern[points * 2 + 1] = std::sin(a) * r;
            ++points;
        }
    }

    // The search starts at a scaled desired velocity with a small sideways part: for (1, 0, 0) and
    // a bias of 0.4 it is (0.4, 0, -0.04). The sideways part breaks the tie between passing an
    // obstacle dead ahead on the left or on the right.
    float res[3] = {params.velocityBias * dvel[0] + kSideBias * dvel[2], 0.0f, params.velocityBias * dvel[2] - kSideBias * dvel[0]};
    // With vmax 2 and a bias of 0.4 the levels search radii of 1.2, 0.6, 0.3 and so on.
    float cr = vmax * (1.0f - params.velocityBias);
    const float limitSqr = (vmax + 0.001f) * (vmax + 0.001f);
    int samples = 0;
    for (int level = 0; level < params.adaptiveDepth; ++level)
    {
        float best = FLT_MAX;
        float bestVelocity[3] = {res[0], 0.0f, res[2]};
        for (int i = 0; i < points; ++i)
        {
            float candidate[3];
            // The desired velocity itself takes the place of the first centre point, so it gets
            // scored although the search starts elsewhere. It skips the speed limit that the other
            // candidates must meet.
            if (level == 0 && i == 0)
            {
                candidate[0] = dvel[0];
                candidate[1] = 0.0f;
                candidate[2] = dvel[2];
            }
            else
            {
                candidate[0] = res[0] + pattern[i * 2] * cr;
                candidate[1] = 0.0f;
                candidate[2] = res[2] + pattern[i * 2 + 1] * cr;
                if (candidate[0] * candidate[0] + candidate[2] * candidate[2] > limitSqr)
                    continue;
            }
            const float penalty = processSample(candidate, m_Pos, vel, dvel);
            ++samples;
            // Strictly less, so on equal penalties the earlier sample wins.
            if (penalty < best)
            {
                best = penalty;
                dtVcopy(bestVelocity, candidate);
            }
        }
        // The next level is centred here. Its first pattern point is this same velocity, so if
        // that is within the speed limit the refinement cannot end on a worse one.
        res[0] = bestVelocity[0];
        res[2] = bestVelocity[2];
        cr *= 0.5f;
    }
    nvel[0] = res[0];
    nvel[1] = 0.0f;
    nvel[2] = res[2];
    return samples;
}

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery()
{
    // The object is built in place in dtAlloc memory, so it must be released through
    // dtFreeObstacleAvoidanceQuery and not with delete.
    void* memory = dtAlloc(sizeof(dtObstacleAvoidanceQuery));
    return memory != nullptr ? new (memory) dtObstacleAvoidanceQuery() : nullptr;
}

void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtObstacleAvoidanceQuery();
    dtFree(query);
}
