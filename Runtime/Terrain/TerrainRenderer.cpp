#include "Runtime/Terrain/TerrainRenderer.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Terrain/TerrainData.h"

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData)
    : m_TopNeighbor(nullptr), m_RightNeighbor(nullptr), m_BottomNeighbor(nullptr), m_LeftNeighbor(nullptr), m_Scale(1.0f, 1.0f, 1.0f),
      m_TerrainData(terrainData), m_Quadtree(kMemTerrain)
{
    if (TerrainData* data = GetTerrainData())
    {
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
    }
    RebuildNodes();
}

TerrainRenderer::TerrainRenderer(int, PPtr<TerrainData> terrainData, const Vector3f& position) : TerrainRenderer(terrainData)
{
    m_Position = position;
    ReloadBounds();
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

TerrainData* TerrainRenderer::GetTerrainData() const
{
    return m_TerrainData;
}

int TerrainRenderer::GetIndex(int x, int y, int level) const
{
    int index = 0;
    for (int l = 0; l < level; ++l)
        index += 1 << (2 * (m_Levels - l));
    return index + y * GetPatchCountX(level) + x;
}

void TerrainRenderer::RebuildNodes()
{
    TerrainData* data = GetTerrainData();
    int count = 0;
    for (int l = 0; l <= m_Levels; ++l)
        count += 1 << (2 * (m_Levels - l));
    // Nodes keep their drawing state; the patch fields are set again.
    m_Quadtree.resize_initialized(size_t(count), QuadTreeNode());
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = GetPatchCountX(level);
        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                QuadTreeNode& node = m_Quadtree[size_t(GetIndex(x, y, level))];
                node.x = x;
                node.y = y;
                node.level = level;
                if (data != nullptr)
                {
                    const Heightmap& heightmap = data->GetHeightmap();
                    node.maxHeightError = heightmap.GetMaximumHeightError(x, y, level);
                    const AABB box = heightmap.GetBounds(x, y, level);
                    node.worldBounds = AABB(box.GetCenter() + m_Position, box.GetExtent());
                }
            }
        }
    }
}

void TerrainRenderer::ReloadPrecomputedError()
{
    TerrainData* data = GetTerrainData();
    for (QuadTreeNode& node : m_Quadtree)
    {
        if (data != nullptr)
            node.maxHeightError = data->GetHeightmap().GetMaximumHeightError(node.x, node.y, node.level);
        node.flags |= QuadTreeNode::kRebuildVertices;
    }
}

void TerrainRenderer::ReloadBounds()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    for (QuadTreeNode& node : m_Quadtree)
    {
        const AABB box = data->GetHeightmap().GetBounds(node.x, node.y, node.level);
        node.worldBounds = AABB(box.GetCenter() + m_Position, box.GetExtent());
    }
}

void TerrainRenderer::ReloadAll()
{
    for (QuadTreeNode& node : m_Quadtree)
        node.visibility = node.lastVisibility = QuadTreeNode::kHidden;
    if (TerrainData* data = GetTerrainData())
    {
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
    }
    RebuildNodes();
}

float TerrainRenderer::CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float excess = std::fabs(point[axis] - box.GetCenter()[axis]) - box.GetExtent()[axis];
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum;
}

float TerrainRenderer::CalculateLevelFactor(float fieldOfView, float nearClip, float screenHeight, float pixelError)
{
    const float theta = fieldOfView * 0.5f / 360.0f * 2.0f * float(M_PI);
    return (nearClip / std::fabs(nearClip * std::tan(theta))) / (2.0f * pixelError / screenHeight);
}

void TerrainRenderer::RenderStep1(const Camera& camera, int maximumLOD, float pixelError, float basemapDistance)
{
    const float factor = CalculateLevelFactor(camera.GetFov(), camera.GetNear(), camera.GetCameraRect(true).height, pixelError);
    ChooseLevels(camera.GetPosition(), maximumLOD, factor, basemapDistance);
}

void TerrainRenderer::ChooseLevels(const Vector3f& cameraPosition, int maximumLOD, float levelFactor, float basemapDistance)
{
    m_MaximumLOD = maximumLOD < 0 ? 0 : (maximumLOD > m_Levels ? m_Levels : maximumLOD);
    m_LevelFactor = levelFactor;
    m_CameraPosition = cameraPosition;
    m_SqrBasemapDistance = basemapDistance * basemapDistance;
    if (!m_Quadtree.empty())
        RecursiveCalculateLod(GetRoot());
}

bool TerrainRenderer::IsNear(const QuadTreeNode& node) const
{
    return m_SqrBasemapDistance > CalculateSqrDistance(m_CameraPosition, node.worldBounds);
}

void TerrainRenderer::RecursiveCalculateLod(QuadTreeNode& node)
{
    const float sqrDistance = CalculateSqrDistance(m_CameraPosition, node.worldBounds);
    const float reach = m_LevelFactor * node.maxHeightError;
    if (sqrDistance > reach * reach || node.level == m_MaximumLOD)
    {
        node.visibility = QuadTreeNode::kDrawn;
        if (m_SqrBasemapDistance > sqrDistance)
            node.flags |= QuadTreeNode::kNear;
        else
            node.flags &= ~QuadTreeNode::kNear;
        MarkChildVisibilityRecurse(node, QuadTreeNode::kHidden);
        return;
    }
    node.visibility = QuadTreeNode::kSplit;
    for (int child = 0; child < 4; ++child)
        RecursiveCalculateLod(*FindChild(node, child));
}

void TerrainRenderer::MarkChildVisibilityRecurse(QuadTreeNode& node, int state)
{
    if (node.level == 0)
        return;
    for (int i = 0; i < 4; ++i)
    {
        QuadTreeNode& child = *FindChild(node, i);
        if (child.visibility != state)
        {
            child.visibility = state;
            MarkChildVisibilityRecurse(child, state);
        }
    }
}

QuadTreeNode* TerrainRenderer::GetNode(int x, int y, int level)
{
    TerrainRenderer* owner = nullptr;
    return GetNodeAndRenderer(x, y, level, owner);
}

QuadTreeNode* TerrainRenderer::GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& owner)
{
    owner = nullptr;
    if (level < 0 || level > m_Levels || m_Quadtree.empty())
        return nullptr;
    const int n = GetPatchCountX(level);
    if (x >= 0 && x < n && y >= 0 && y < n)
    {
        owner = this;
        return &m_Quadtree[size_t(GetIndex(x, y, level))];
    }
    TerrainRenderer* next = nullptr;
    if (x == -1 && y >= 0 && y < n)
        next = m_LeftNeighbor, x = n - 1;
    else if (x == n && y >= 0 && y < n)
        next = m_RightNeighbor, x = 0;
    else if (y == n && x >= 0 && x < n)
        next = m_TopNeighbor, y = 0;
    else if (y == -1 && x >= 0 && x < n)
        next = m_BottomNeighbor, y = n - 1;
    // A neighbour of another level count would be indexed with this
    // terrain's patch counts: it counts as absent.
    if (next == nullptr || next->m_Levels != m_Levels || next->m_Quadtree.empty())
        return nullptr;
    owner = next;
    return &next->m_Quadtree[size_t(next->GetIndex(x, y, level))];
}

QuadTreeNode* TerrainRenderer::FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& owner)
{
    static const int kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    return GetNodeAndRenderer(node.x + kOffsets[direction][0], node.y + kOffsets[direction][1], node.level, owner);
}

QuadTreeNode* TerrainRenderer::FindChild(const QuadTreeNode& node, int child)
{
    return GetNode(2 * node.x + (child & 1), 2 * node.y + (child >> 1), node.level - 1);
}

QuadTreeNode* TerrainRenderer::FindParent(const QuadTreeNode& node)
{
    return GetNode(node.x / 2, node.y / 2, node.level + 1);
}

void TerrainRenderer::RenderStep2()
{
    if (!m_Quadtree.empty())
        EnforceLodTransitions(GetRoot());
}

void TerrainRenderer::EnforceLodTransitions(QuadTreeNode& node)
{
    if (node.visibility == QuadTreeNode::kSplit)
    {
        for (int child = 0; child < 4; ++child)
            EnforceLodTransitions(*FindChild(node, child));
        return;
    }
    if (node.visibility != QuadTreeNode::kDrawn)
        return;
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* owner = nullptr;
        QuadTreeNode* neighbor = FindNeighborAndRenderer(node, direction, owner);
        if (neighbor == nullptr || neighbor->visibility != QuadTreeNode::kHidden || neighbor->level == owner->m_Levels)
            continue;
        QuadTreeNode* parent = owner->FindParent(*neighbor);
        if (parent != nullptr && parent->visibility == QuadTreeNode::kHidden)
            owner->ForceSplitParent(*parent);
    }
}

void TerrainRenderer::ForceSplitParent(QuadTreeNode& node)
{
    QuadTreeNode* parent = FindParent(node);
    if (parent == nullptr)
        return;
    if (parent->visibility == QuadTreeNode::kHidden)
        ForceSplitParent(*parent);
    if (parent->visibility != QuadTreeNode::kDrawn)
        return;
    for (int i = 0; i < 4; ++i)
    {
        QuadTreeNode& child = *FindChild(*parent, i);
        child.visibility = QuadTreeNode::kDrawn;
        if (IsNear(child))
            child.flags |= QuadTreeNode::kNear;
        else
            child.flags &= ~QuadTreeNode::kNear;
        MarkChildVisibilityRecurse(child, QuadTreeNode::kHidden);
    }
    for (int i = 0; i < 4; ++i)
        EnforceLodTransitions(*FindChild(*parent, i));
    parent->visibility = QuadTreeNode::kSplit;
}

int TerrainRenderer::CalculateEdgeMask(QuadTreeNode& node)
{
    int mask = 0;
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* owner = nullptr;
        const QuadTreeNode* neighbor = FindNeighborAndRenderer(node, direction, owner);
        if (neighbor == nullptr || neighbor->visibility != QuadTreeNode::kHidden)
            mask |= 1 << direction;
    }
    return mask;
}
