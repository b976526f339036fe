// The obstacle shapes the crowd avoids: extents of boxes and capsules,
// footprints and hulls of boxes cut to an agent's height span, capsules
// cut to it, and the overlap of an agent's cylinder with either.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/AI/Internal/Crowd/ObstacleShapes.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshGeometry.h"

namespace
{
const float kShapeX[3] = {1.0f, 0.0f, 0.0f};
const float kShapeY[3] = {0.0f, 1.0f, 0.0f};
const float kShapeZ[3] = {0.0f, 0.0f, 1.0f};

std::vector<float> BoxCorners(const float* center, const float* extents)
{
    std::vector<float> corners(24);
    CalculateOrientedBoxCorners(corners.data(), center, extents, kShapeX, kShapeY, kShapeZ);
    return corners;
}
} // namespace

TEST(ObstacleShapes, WorldExtentsOfBoxesAndCapsules)
{
    // A box turned 90 degrees about y swaps its x and z extents.
    const float extents[3] = {1.0f, 2.0f, 3.0f};
    const float turnedX[3] = {0.0f, 0.0f, -1.0f};
    const float turnedZ[3] = {1.0f, 0.0f, 0.0f};
    float out[3];
    CalcBoxWorldExtents(out, extents, turnedX, kShapeY, turnedZ);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);

    // Radius 3, straight half length 0; a capsule on its side reaches r + h along x.
    float r;
    float h;
    FitCapsuleToExtents(&r, &h, extents);
    EXPECT_FLOAT_EQ(r, 3.0f);
    EXPECT_FLOAT_EQ(h, 0.0f);
    const float tall[3] = {0.5f, 2.0f, 0.25f};
    CalcCapsuleWorldExtents(out, tall, kShapeY, kShapeX, kShapeZ);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
}

TEST(ObstacleShapes, FootprintsAndHullsOfClippedBoxes)
{
    const float center[3] = {0.5f, 1.0f, 0.5f};
    const float half[3] = {0.5f, 1.0f, 0.5f};
    const std::vector<float> corners = BoxCorners(center, half);

    // The unit square, clockwise from the smallest x.
    float hull[3 * kMaxFootprintPoints];
    ASSERT_EQ(CalculateClippedBoxConvexHull(hull, corners.data(), 0.5f, 1.5f), 4);
    const float expected[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(hull[3 * i], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(hull[3 * i + 1], 0.5f) << i;
        EXPECT_FLOAT_EQ(hull[3 * i + 2], expected[i][1]) << i;
    }
    float segments[4 * kMaxFootprintPoints];
    float vertices[2 * kMaxFootprintPoints];
    ASSERT_EQ(CalculateExpandedClippedBoxConvexHull(segments, vertices, corners.data(), 0.5f, 1.5f, 0.25f), 4);
    // The edge (0, 0) -> (0, 1) moves out to x = -0.25.
    EXPECT_FLOAT_EQ(segments[0], -0.25f);
    EXPECT_FLOAT_EQ(segments[2], -0.25f);
    EXPECT_FLOAT_EQ(segments[3], 1.0f);

    struct Span
    {
        const char* name;
        float yMin;
        float yMax;
        int points;
    };
    // Corners strictly inside first, then two crossings per vertical edge.
    const Span spans[] = {{"above", 2.5f, 3.0f, 0},   {"below", -1.0f, -0.5f, 0},      {"inside", -1.0f, 3.0f, 8},
                          {"cutting", 0.5f, 1.5f, 8}, {"top crossing", 1.5f, 3.0f, 8}, {"wrong corner count", -1.0f, 3.0f, -1}};
    for (const Span& span : spans)
    {
        dtFootprint points;
        CalculatePointsFromClippedBox(points, corners.data(), span.points < 0 ? 7 : 8, span.yMin, span.yMax);
        EXPECT_EQ(points.count, span.points < 0 ? 0 : span.points) << span.name;
        float depth = 1.0f;
        const float inside[3] = {0.5f, 0.0f, 0.5f};
        if (span.points == 0)
        {
            EXPECT_FALSE(AlignedCylinderOverlapsOrientedBox(&depth, corners.data(), inside, 0.5f, span.yMin, span.yMax)) << span.name;
            EXPECT_EQ(depth, 0.0f) << span.name;
        }
    }
}

TEST(ObstacleShapes, DiscsAgainstHulls)
{
    const Vector2f square[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    struct Case
    {
        const char* name;
        Vector2f point;
        float radius;
        bool overlaps;
        float depth;
    };
    const Case cases[] = {
        // At the centroid: the distance to the chosen edge plus the radius.
        {"centroid", {0.5f, 0.5f}, 0.25f, true, 0.75f},           {"inside near the left edge", {0.1f, 0.5f}, 0.25f, true, 0.35f},
        {"outside, touching", {-0.1f, 0.5f}, 0.25f, true, 0.15f}, {"outside, apart", {-0.5f, 0.5f}, 0.25f, false, 0.0f},
        {"beyond a corner", {1.1f, 1.1f}, 0.1f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        float depth = -1.0f;
        EXPECT_EQ(CircleHullOverlap(&depth, square, 4, c.point, c.radius), c.overlaps) << c.name;
        EXPECT_NEAR(depth, c.depth, 1e-5f) << c.name;
    }

    // A box of no thickness along z has a two-point footprint: never an
    // overlap and no expanded hull.
    const float center[3] = {0.0f, 1.0f, 0.0f};
    const float flat[3] = {1.0f, 1.0f, 0.0f};
    const std::vector<float> corners = BoxCorners(center, flat);
    float hull[3 * kMaxFootprintPoints];
    EXPECT_EQ(CalculateClippedBoxConvexHull(hull, corners.data(), -1.0f, 3.0f), 2);
    float segments[4 * kMaxFootprintPoints];
    float vertices[2 * kMaxFootprintPoints];
    EXPECT_EQ(CalculateExpandedClippedBoxConvexHull(segments, vertices, corners.data(), -1.0f, 3.0f, 0.5f), 0);
    float depth = 1.0f;
    const float on[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_FALSE(AlignedCylinderOverlapsOrientedBox(&depth, corners.data(), on, 0.5f, -1.0f, 3.0f));
}

TEST(ObstacleShapes, CapsulesCutToTheSpan)
{
    // Upright: radius 0.5, straight part from y = 0.5 to 1.5.
    const float center[3] = {0.0f, 1.0f, 0.0f};
    const float extents[3] = {0.5f, 1.0f, 0.5f};
    const float tilted[3] = {std::sqrt(0.5f), -std::sqrt(0.5f), 0.0f};
    struct Case
    {
        const char* name;
        const float* axis;
        float yMin;
        float yMax;
        int count;
        float radius;
    };
    const Case cases[] = {
        // Above the straight part: one point, the cap's radius at that height.
        {"upright, cap above", kShapeY, 1.8f, 3.0f, 1, 0.4f},
        {"upright, cap below", kShapeY, -2.0f, 0.2f, 1, 0.4f},
        {"upright, beyond the cap", kShapeY, 2.1f, 3.0f, 0, 0.0f},
        {"upright, through", kShapeY, 0.0f, 3.0f, 2, 0.5f},
        {"tilted (axis flipped up), through", tilted, 0.0f, 3.0f, 2, 0.5f},
    };
    for (const Case& c : cases)
    {
        float points[4];
        float radius = -1.0f;
        EXPECT_EQ(CalculateClippedCapsule(points, &radius, center, extents, c.axis, c.yMin, c.yMax), c.count) << c.name;
        EXPECT_NEAR(radius, c.radius, 1e-5f) << c.name;
    }
    float points[4];
    float radius;
    ASSERT_EQ(CalculateClippedCapsule(points, &radius, center, extents, tilted, 0.0f, 3.0f), 2);
    // The flipped axis points up and along -x: the lower end is at +x.
    EXPECT_GT(points[0], points[2]);

    float depth = 0.0f;
    const float near[3] = {0.8f, 0.0f, 0.0f};
    EXPECT_TRUE(AlignedCylinderOverlapsOrientedCapsule(&depth, center, extents, kShapeY, near, 0.5f, 0.0f, 2.0f));
    EXPECT_NEAR(depth, 0.2f, 1e-5f);
    const float far[3] = {1.2f, 0.0f, 0.0f};
    EXPECT_FALSE(AlignedCylinderOverlapsOrientedCapsule(&depth, center, extents, kShapeY, far, 0.5f, 0.0f, 2.0f));
    EXPECT_EQ(depth, 0.0f);
    EXPECT_FALSE(AlignedCylinderOverlapsOrientedCapsule(&depth, center, extents, kShapeY, near, 0.5f, 2.6f, 3.0f));
}
