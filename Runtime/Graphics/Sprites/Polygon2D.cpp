/*
 * Edits a list of 2D point paths and searches it for the point or edge closest to a position. The
 * setters replace whole paths, while GenerateFrom lets a sprite trace its outline into the list
 * and then shifts the points. Both searches scan all paths and report indices into them, which
 * hold only until the paths are changed again.
 */
#include "Runtime/Graphics/Sprites/Polygon2D.h"

#include <cmath>

#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kPolygonLargestDistance = 3.4028235e38f;
}

Polygon2D::Polygon2D()
{
    Reset();
}

// Leaves one path, a square from -1 to 1 on both axes, which is also the state of a new polygon.
void Polygon2D::Reset()
{
    m_Paths.resize(1, TPath(kMemSprites));
    TPath& path = m_Paths[0];
    path.clear_dealloc();
    path.reserve(4);
    path.push_back(Vector2f(-1.0f, -1.0f));
    path.push_back(Vector2f(-1.0f, 1.0f));
    path.push_back(Vector2f(1.0f, 1.0f));
    path.push_back(Vector2f(1.0f, -1.0f));
}

void Polygon2D::SetPoints(const Vector2f* points, int count)
{
    // Any further paths are dropped; with a count of 0 or less, one empty path remains.
    m_Paths.resize(1, TPath(kMemSprites));
    TPath& path = m_Paths[0];
    path.clear();
    if (count > 0)
        path.assign(points, points + count);
}

void Polygon2D::SetPathCount(int count)
{
    m_Paths.resize(count > 0 ? size_t(count) : 0, TPath(kMemSprites));
}

void Polygon2D::SetPath(int index, const TPath& points)
{
    // Index 0 works on an empty polygon by making the first path; higher indices need SetPathCount
    // first.
    if (index == 0 && m_Paths.empty())
        m_Paths.resize(1, TPath(kMemSprites));
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[size_t(index)] = points;
}

void Polygon2D::CopyFrom(const Polygon2D& other)
{
    if (other.m_Paths.empty())
    {
        m_Paths.clear();
        return;
    }
    m_Paths.resize(other.m_Paths.size(), TPath(kMemSprites));
    for (size_t i = 0; i < other.m_Paths.size(); ++i)
        m_Paths[i] = other.m_Paths[i];
}

void Polygon2D::GenerateFrom(Sprite* sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection)
{
    // Cleared before the null test, so a missing sprite leaves no paths rather than the old shape.
    m_Paths.clear();
    if (sprite == nullptr)
        return;
    sprite->GenerateOutline(detail, alphaTolerance, holeDetection, m_Paths, 0);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (TPath& path : m_Paths)
        for (Vector2f& p : path)
            p += offset;
}

bool Polygon2D::GetNearestPoint(const Vector2f& point, int& pathIndex, int& pointIndex, float& distance) const
{
    float best = kPolygonLargestDistance;
    bool found = false;
    for (size_t i = 0; i < m_Paths.size(); ++i)
        for (size_t j = 0; j < m_Paths[i].size(); ++j)
        {
            // Squared distances order points the same way, so the root is taken only for a new
            // best. Without any points the result is false and the outputs stay untouched.
            float d2 = SqrMagnitude(m_Paths[i][j] - point);
            if (d2 < best)
            {
                best = d2;
                pathIndex = int(i);
                pointIndex = int(j);
                distance = std::sqrt(d2);
                found = true;
            }
        }
    return found;
}

bool Polygon2D::GetNearestEdge(const Vector2f& point, int& pathIndex, int& edgeStart, int& edgeEnd, float& distance, bool closed) const
{
    float best = kPolygonLargestDistance;
    bool found = false;
    for (size_t i = 0; i < m_Paths.size(); ++i)
    {
        const TPath& path = m_Paths[i];
        const size_t n = path.size();
        if (n == 0)
            continue;
        // Closing adds the edge from the last point to the first: 4 points give 4 edges, or 3 when
        // open. A single point forms one zero-length edge when closed and none when open.
        const size_t edges = closed ? n : n - 1;
        for (size_t j = 0; j < edges; ++j)
        {
            const Vector2f a = path[j], b = path[(j + 1) % n];
            const float u = Magnitude(b - a);
            // Too short an edge is not normalised, which avoids dividing by zero when both ends
            // coincide.
            const Vector2f v = u > Vector2f::epsilon ? (b - a) / u : b - a;
            float t = Dot(point - a, v);
            // Keeps the projection on the edge. From (0,0) to (4,0) with the point (6,3), t = 6 is
            // cut to u = 4, and the distance is measured from (4,0): the root of 13, about 3.61.
            t = t < 0.0f ? 0.0f : (t > u ? u : t);
            const float d = Magnitude(a + v * t - point);
            if (d < best)
            {
                best = d;
                pathIndex = int(i);
                edgeStart = int(j);
                edgeEnd = int((j + 1) % n);
                distance = d;
                found = true;
            }
        }
    }
    return found;
}
