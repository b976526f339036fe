// The terrain renderer's level choice and transitions: the level factor, the
// finest and coarsest limits, the split distance of a patch's error, the
// base-map distance, forced splits across a neighbouring terrain, edge masks
// at borders and seams, and neighbours of another level count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
TerrainData& MakeHillyData(TerrainScope& scope, int resolution)
{
    TerrainData& data = scope.MakeData();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(resolution);
    heightmap.SetSize(Vector3f(float(resolution - 1), 50.0f, float(resolution - 1)));
    FillRawHeights(heightmap, [](int x, int y) { return int(16000.0 + 9000.0 * std::sin(x * 0.37) * std::cos(y * 0.23)); });
    return data;
}

int CountDrawn(const TerrainRenderer& renderer, int level = -1)
{
    int count = 0;
    for (const QuadTreeNode& node : renderer.GetNodes())
        if (node.visibility == QuadTreeNode::kDrawn && (level < 0 || node.level == level))
            ++count;
    return count;
}

// Every drawn patch has in each direction a same-level neighbour drawn or
// split, one drawn exactly one level coarser, or none.
::testing::AssertionResult TransitionsHold(TerrainRenderer& renderer)
{
    for (const QuadTreeNode& node : renderer.GetNodes())
    {
        if (node.visibility != QuadTreeNode::kDrawn)
            continue;
        for (int direction = 0; direction < 4; ++direction)
        {
            TerrainRenderer* owner = nullptr;
            QuadTreeNode* neighbor = renderer.FindNeighborAndRenderer(node, direction, owner);
            if (neighbor == nullptr || neighbor->visibility != QuadTreeNode::kHidden)
                continue;
            QuadTreeNode* parent = owner->FindParent(*neighbor);
            if (parent == nullptr || parent->visibility != QuadTreeNode::kDrawn)
                return ::testing::AssertionFailure() << "patch (" << node.x << ", " << node.y << ", " << node.level << ") direction "
                                                     << direction << " borders a region two or more levels coarser";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(TerrainRenderer, TheLevelFactorCoversTheScreensPixelError)
{
    // 1080 / (10 × tan 30°).
    EXPECT_NEAR(187.06f, TerrainRenderer::CalculateLevelFactor(60.0f, 0.3f, 1080.0f, 5.0f), 0.01f);
    EXPECT_NEAR(187.06f * 5.0f, TerrainRenderer::CalculateLevelFactor(60.0f, 10.0f, 1080.0f, 1.0f), 0.05f);
}

TEST(TerrainRenderer, LevelsStopAtTheLimitsAndSplitWithinTheErrorsReach)
{
    TerrainScope scope;
    TerrainData& data = MakeHillyData(scope, 129);
    TerrainRenderer renderer(0, &data, Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(3, renderer.GetLevelCount());
    const QuadTreeNode& root = renderer.GetNodes().back();
    ASSERT_GT(root.maxHeightError, 0.0f);

    // The coarsest limit draws only the root, however close.
    renderer.ChooseLevels(Vector3f(10.0f, 5.0f, 10.0f), 3, 1e6f, 1000.0f);
    EXPECT_EQ(1, CountDrawn(renderer));
    EXPECT_EQ(QuadTreeNode::kDrawn, root.visibility);
    // The finest: the level-0 patch around a camera inside its box.
    renderer.ChooseLevels(Vector3f(70.0f, 20.0f, 90.0f), 0, 1e6f, 1000.0f);
    const QuadTreeNode* around = renderer.GetNode(70 / 16, 90 / 16, 0);
    ASSERT_NE(nullptr, around);
    EXPECT_EQ(QuadTreeNode::kDrawn, around->visibility);

    // The root splits while the camera is within factor × error of its box.
    const float factor = 10.0f / root.maxHeightError;
    const float top = root.worldBounds.GetMax().y;
    struct Case
    {
        float above;
        bool split;
    } cases[] = {{9.9f, true}, {10.1f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.above);
        renderer.ChooseLevels(Vector3f(64.0f, top + c.above, 64.0f), 0, factor, 1000.0f);
        EXPECT_EQ(c.split ? QuadTreeNode::kSplit : QuadTreeNode::kDrawn, root.visibility);
    }
}

TEST(TerrainRenderer, APatchExactlyAtTheBaseMapDistanceIsFar)
{
    TerrainScope scope;
    TerrainData& data = MakeHillyData(scope, 33);
    TerrainRenderer renderer(0, &data, Vector3f(0.0f, 0.0f, 0.0f));
    const QuadTreeNode& root = renderer.GetNodes().back();
    const Vector3f camera(16.0f, root.worldBounds.GetMax().y + 40.0f, 16.0f);
    struct Case
    {
        float distance;
        bool nearPatch;
    } cases[] = {{40.0f, false}, {40.01f, true}, {39.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        renderer.ChooseLevels(camera, renderer.GetLevelCount(), 1.0f, c.distance);
        EXPECT_EQ(c.nearPatch, (root.flags & QuadTreeNode::kNear) != 0);
    }
}

TEST(TerrainRenderer, ANeighbourTwoLevelsCoarserIsSplitUntilOneLevelRemains)
{
    TerrainScope scope;
    TerrainData& data = MakeHillyData(scope, 129);
    TerrainRenderer west(0, &data, Vector3f(0.0f, 0.0f, 0.0f));
    TerrainRenderer east(0, &data, Vector3f(128.0f, 0.0f, 0.0f));
    west.SetNeighbors(nullptr, nullptr, &east, nullptr);
    east.SetNeighbors(&west, nullptr, nullptr, nullptr);
    // The west terrain at full detail beside the seam, the east one only its root.
    west.ChooseLevels(Vector3f(127.0f, 30.0f, 64.0f), 0, 1e6f, 1000.0f);
    east.ChooseLevels(Vector3f(127.0f, 30.0f, 64.0f), 3, 1e6f, 1000.0f);
    ASSERT_EQ(1, CountDrawn(east));
    west.RenderStep2();
    east.RenderStep2();
    EXPECT_NE(QuadTreeNode::kDrawn, east.GetNodes().back().visibility);
    EXPECT_GT(CountDrawn(east, 1), 0);
    EXPECT_TRUE(TransitionsHold(west));
    EXPECT_TRUE(TransitionsHold(east));
    // At the seam the west patches meet east patches of level 1 (full
    // detail beside level 0 would have been forced): their right edges are
    // stitched, and the west border without a neighbour keeps its full edge.
    QuadTreeNode* seam = west.GetNode(7, 3, 0);
    ASSERT_NE(nullptr, seam);
    ASSERT_EQ(QuadTreeNode::kDrawn, seam->visibility);
    const int mask = west.CalculateEdgeMask(*seam);
    TerrainRenderer* owner = nullptr;
    const QuadTreeNode* across = west.FindNeighborAndRenderer(*seam, TerrainRenderer::kRight, owner);
    ASSERT_NE(nullptr, across);
    EXPECT_EQ(&east, owner);
    EXPECT_EQ(across->visibility != QuadTreeNode::kHidden, (mask & 2) != 0);
    QuadTreeNode* border = west.GetNode(0, 3, 0);
    ASSERT_NE(nullptr, border);
    EXPECT_NE(0, west.CalculateEdgeMask(*border) & 1);
}

TEST(TerrainRenderer, ANeighbourOfAnotherLevelCountIsAbsent)
{
    TerrainScope scope;
    TerrainData& big = MakeHillyData(scope, 129);
    TerrainData& small = MakeHillyData(scope, 65);
    for (bool smallIsEast : {true, false})
    {
        SCOPED_TRACE(smallIsEast);
        TerrainRenderer west(0, smallIsEast ? &big : &small, Vector3f(0.0f, 0.0f, 0.0f));
        TerrainRenderer east(0, smallIsEast ? &small : &big, Vector3f(128.0f, 0.0f, 0.0f));
        west.SetNeighbors(nullptr, nullptr, &east, nullptr);
        east.SetNeighbors(&west, nullptr, nullptr, nullptr);
        west.ChooseLevels(Vector3f(127.0f, 30.0f, 32.0f), 0, 1e6f, 1000.0f);
        east.ChooseLevels(Vector3f(127.0f, 30.0f, 32.0f), east.GetLevelCount(), 1e6f, 1000.0f);
        west.RenderStep2();
        east.RenderStep2();
        // No forced split, and the seam edge stays at full resolution.
        EXPECT_EQ(1, CountDrawn(east));
        const int n = west.GetPatchCountX(0);
        QuadTreeNode* seam = west.GetNode(n - 1, 0, 0);
        ASSERT_NE(nullptr, seam);
        TerrainRenderer* owner = nullptr;
        EXPECT_EQ(nullptr, west.FindNeighborAndRenderer(*seam, TerrainRenderer::kRight, owner));
        EXPECT_NE(0, west.CalculateEdgeMask(*seam) & 2);
    }
}
} // namespace
