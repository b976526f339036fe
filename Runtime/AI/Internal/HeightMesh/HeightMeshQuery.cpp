/*
 * Finds the highest surface under a point, within a small square, from registered height meshes
 * and terrains. AddHeightData stores pointers to the meshes that pass IsHeightMeshConsistent, and
 * the searches rely on that check to index them without further tests. SetPositionHeight raises
 * the point into a probe and picks between GetGeometryHeight and GetTerrainHeight.
 * GetGeometryHeight walks each mesh's boxes and hands triangles to TriangleHeight; the best height
 * so far rises as it goes and rules out what lies lower. Init must come first, since the radius
 * starts at 0.
 */
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kNegativeInfinity = -std::numeric_limits<float>::infinity();
// A triangle clipped by four half-planes has at most seven vertices.
const int kMaxClippedVertices = 12;

// Keeps the vertices on the inner side of the plane (sign * (v[axis] -
// limit) >= 0) or on it, adding the crossing points.
int ClipPolygon(const Vector3f* in, int count, Vector3f* out, int axis, float limit, float sign)
{
    // in and out must be different arrays, since out is written while in is still being read.
    int result = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = in[i];
        const Vector3f& b = in[(i + 1) % count];
        const float da = sign * (a[axis] - limit);
        const float db = sign * (b[axis] - limit);
        if (da >= 0.0f)
            out[result++] = a;
        // Only strictly opposite signs cross: a vertex on the plane is kept above and not added
        // twice, and da - db cannot be 0. With da 1 and db -3, t is 0.25, a quarter of the way to
        // b.
        if ((da > 0.0f && db < 0.0f) || (da < 0.0f && db > 0.0f))
        {
            const float t = da / (da - db);
            out[result++] = a + (b - a) * t;
        }
    }
    return result;
}
} // namespace

HeightMeshQuery::HeightMeshQuery() : m_VerticalOffset(0.0f), m_SearchRadius(0.0f) {}

HeightMeshQuery::~HeightMeshQuery() = default;

void HeightMeshQuery::Init(float verticalOffset, float searchRadius)
{
    m_VerticalOffset = verticalOffset;
    m_SearchRadius = std::max(searchRadius, 0.001f);
}

bool HeightMeshQuery::IsHeightMeshConsistent(const HeightMeshData& mesh)
{
    const size_t vertexCount = mesh.m_Vertices.size();
    const size_t indexCount = mesh.m_Indices.size();
    if (indexCount % 3 != 0)
        return false;
    for (int index : mesh.m_Indices)
    {
        if (index < 0 || static_cast<size_t>(index) >= vertexCount)
            return false;
    }
    for (const Vector3f& v : mesh.m_Vertices)
    {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return false;
    }
    // 64 bits, so that node.i + node.n below cannot overflow.
    const int64_t triangleCount = static_cast<int64_t>(indexCount / 3);
    const int64_t nodeCount = static_cast<int64_t>(mesh.m_Nodes.size());
    for (int64_t k = 0; k < nodeCount; ++k)
    {
        const HeightMeshBVNode& node = mesh.m_Nodes[static_cast<size_t>(k)];
        // A leaf holds triangles i to i + n - 1: with 10 triangles, i 8 and n 2 pass, n 3 fails. A
        // negative i marks an inner node, and its negation is the number of nodes the search moves
        // ahead when the box is missed.
        if (node.i >= 0)
        {
            if (node.n < 0 || static_cast<int64_t>(node.i) + node.n > triangleCount)
                return false;
        }
        else if (k - static_cast<int64_t>(node.i) >= nodeCount)
            return false;
    }
    return true;
}

void HeightMeshQuery::AddHeightData(int dataId, const NavMeshData::HeightMeshes& heightMeshes, const NavMeshData::Heightmaps& heightmaps,
                                    const char* assetName)
{
    if (heightMeshes.empty() && heightmaps.empty())
        return;
    // The entry keeps the address of the caller's heightmaps list and of each mesh, so neither may
    // move or go before RemoveHeightData.
    HeightDataEntry entry;
    entry.heightmaps = &heightmaps;
    int leftOut = 0;
    for (const HeightMeshData& mesh : heightMeshes)
    {
        if (IsHeightMeshConsistent(mesh))
            entry.heightMeshes.push_back(&mesh);
        else
            ++leftOut;
    }
    if (leftOut > 0)
        ErrorString(
            Format("NavMesh '%s': %i height mesh(es) with indices, nodes or vertices out of range were left out", assetName, leftOut));
    // Stored even when every mesh was left out: the terrains still count.
    m_HeightData[dataId] = std::move(entry);
}

void HeightMeshQuery::RemoveHeightData(int dataId)
{
    m_HeightData.erase(dataId);
}

int HeightMeshQuery::GetHeightMeshCount(int dataId) const
{
    const auto found = m_HeightData.find(dataId);
    return found != m_HeightData.end() ? static_cast<int>(found->second.heightMeshes.size()) : 0;
}

bool HeightMeshQuery::SetPositionHeight(Vector3f& position) const
{
    if (m_HeightData.empty())
        return false;
    // Raised so that a surface a little above the position is still below the probe: at y 2.0 with
    // an offset of 0.5, one at 2.3 is found.
    const Vector3f probe(position.x, position.y + m_VerticalOffset, position.z);
    float geometry = 0.0f;
    float terrain = 0.0f;
    const bool geometryFound = GetGeometryHeight(probe, geometry);
    const bool terrainFound = GetTerrainHeight(probe, terrain);
    float height;
    // Both lie below the probe, so the nearer one is the higher.
    if (geometryFound && terrainFound)
        height = std::fabs(probe.y - geometry) < std::fabs(probe.y - terrain) ? geometry : terrain;
    else if (geometryFound)
        height = geometry;
    else if (terrainFound)
        height = terrain;
    else
        return false;
    position.y = height;
    return true;
}

bool HeightMeshQuery::TriangleHeight(const HeightMeshData& mesh, int triangle, const Vector3f& probe, float best, float& height) const
{
    const int* indices = &mesh.m_Indices[3 * static_cast<size_t>(triangle)];
    Vector3f a[kMaxClippedVertices];
    Vector3f b[kMaxClippedVertices];
    for (int k = 0; k < 3; ++k)
        a[k] = mesh.m_Vertices[static_cast<size_t>(indices[k])];
    const float r = m_SearchRadius;
    // Cuts to the square one side at a time, alternating between the two buffers: sign 1 keeps x
    // from probe.x - r up, -1 keeps x up to probe.x + r, then the same in z. Fewer than three
    // vertices leave no area inside.
    int count = ClipPolygon(a, 3, b, 0, probe.x - r, 1.0f);
    if (count < 3)
        return false;
    count = ClipPolygon(b, count, a, 0, probe.x + r, -1.0f);
    if (count < 3)
        return false;
    count = ClipPolygon(a, count, b, 2, probe.z - r, 1.0f);
    if (count < 3)
        return false;
    count = ClipPolygon(b, count, a, 2, probe.z + r, -1.0f);
    if (count < 3)
        return false;
    // A flat polygon is highest at one of its vertices, so the clipped corners are enough.
    float top = a[0].y;
    for (int k = 1; k < count; ++k)
        top = std::max(top, a[k].y);
    // Strict on both sides, and negated so that NaN is rejected. With the probe at 2.5 and best at
    // 1.0, a top of 2.0 counts, 2.5 and 1.0 do not.
    if (!(top > best && top < probe.y))
        return false;
    height = top;
    return true;
}

bool HeightMeshQuery::GetGeometryHeight(const Vector3f& probe, float& height) const
{
    const float r = m_SearchRadius;
    float best = kNegativeInfinity;
    for (const auto& entry : m_HeightData)
    {
        for (const HeightMeshData* mesh : entry.second.heightMeshes)
        {
            const Vector3f& center = mesh->m_Bounds.GetCenter();
            const Vector3f& extent = mesh->m_Bounds.GetExtent();
            // The y tests skip a mesh that starts above the probe or ends below the best so far.
            if (!(center.x - extent.x <= probe.x + r && center.x + extent.x >= probe.x - r && center.z - extent.z <= probe.z + r &&
                  center.z + extent.z >= probe.z - r && center.y - extent.y <= probe.y && center.y + extent.y >= best))
                continue;
            const int triangleCount = static_cast<int>(mesh->m_Indices.size() / 3);
            const int nodeCount = static_cast<int>(mesh->m_Nodes.size());
            if (nodeCount == 0)
            {
                for (int t = 0; t < triangleCount; ++t)
                {
                    float h;
                    if (TriangleHeight(*mesh, t, probe, best, h))
                        best = h;
                }
                continue;
            }
            // One forward pass without a stack: ++i enters an overlapped node's subtree or passes
            // a leaf, while a missed inner node at 3 with i -4 jumps to 7. Each step is at least
            // 1, so the loop ends.
            int i = 0;
            while (i < nodeCount)
            {
                const HeightMeshBVNode& node = mesh->m_Nodes[static_cast<size_t>(i)];
                const bool overlap = node.min.x <= probe.x + r && node.max.x >= probe.x - r && node.min.z <= probe.z + r &&
                                     node.max.z >= probe.z - r && node.min.y <= probe.y && node.max.y >= best;
                const bool leaf = node.i >= 0;
                if (leaf && overlap)
                {
                    for (int t = node.i; t < node.i + node.n; ++t)
                    {
                        float h;
                        if (TriangleHeight(*mesh, t, probe, best, h))
                            best = h;
                    }
                }
                // Checked when registered: the escape lands inside the
                // node array.
                if (!leaf && !overlap)
                    i += -node.i;
                else
                    ++i;
            }
        }
    }
    if (best > kNegativeInfinity)
    {
        height = best;
        return true;
    }
    height = probe.y;
    return false;
}

bool HeightMeshQuery::GetTerrainHeight(const Vector3f& probe, float& height) const
{
    height = probe.y;
    ITerrainManager* terrains = GetITerrainManager();
    if (terrains == nullptr)
        return false;
    float best = kNegativeInfinity;
    for (const auto& entry : m_HeightData)
    {
        for (const HeightmapData& heightmap : *entry.second.heightmaps)
        {
            // The object map alone: a terrain not in memory gives no height.
            const Object* data = Object::IDToPointer(heightmap.terrainData.GetInstanceID());
            if (data == nullptr)
                continue;
            float h;
            // Same rule as for triangles: strictly below the probe and above the best so far.
            if (terrains->GetInterpolatedHeight(data, heightmap.position, probe, h) && h < probe.y && h > best)
                best = h;
        }
    }
    if (best > kNegativeInfinity)
    {
        height = best;
        return true;
    }
    return false;
}
