// The 2D scene queries over real colliders in the world: rays, casts, the 3D
// ray through the depths, the overlaps, their filters and their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Sprites/Polygon2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

namespace
{
// Every bit is set, so each of the 32 layers passes the filter.
constexpr int kAll = ~0;

// Fixture for the queries. Its helpers put one collider on one object, so a result can be checked
// by collider address, and the z of the position acts as the collider's depth in the queries.
class Physics2DQueryTest : public Physics2DTest
{
protected:
    // A unit box (or a box of the size) on its own object at the position.
    BoxCollider2D& Box(const char* name, const Vector3f& position, const Vector2f& size = Vector2f(1.0f, 1.0f))
    {
        Orvik::GameObject& go = Make(name);
        go.GetTransform().SetPosition(position);
        // The class ID must match the type of the unchecked cast: 61 is the box here, 58 the
        // circle and 68 the edge in the helpers below, and 60 the polygon further down.
        BoxCollider2D& box = *static_cast<BoxCollider2D*>(AddComponent(go, 61, nullptr, nullptr));
        box.SetSize(size);
        return box;
    }
    CircleCollider2D& Circle(const char* name, const Vector3f& position, float radius)
    {
        Orvik::GameObject& go = Make(name);
        go.GetTransform().SetPosition(position);
        CircleCollider2D& circle = *static_cast<CircleCollider2D*>(AddComponent(go, 58, nullptr, nullptr));
        circle.SetRadius(radius);
        return circle;
    }
    // A vertical edge from (x, -1) to (x, 1).
    EdgeCollider2D& Wall(const char* name, float x)
    {
        Orvik::GameObject& go = Make(name);
        go.GetTransform().SetPosition(Vector3f(x, 0.0f, 0.0f));
        EdgeCollider2D& edge = *static_cast<EdgeCollider2D*>(AddComponent(go, 68, nullptr, nullptr));
        // The points are local to the object, which already stands at x, so their own x stays 0.
        const Vector2f points[] = {{0.0f, -1.0f}, {0.0f, 1.0f}};
        EXPECT_TRUE(edge.SetPoints(points, 2));
        return edge;
    }
    // Reduces hits to their colliders, so a test can compare the whole result, order included,
    // with one expected list. The overload below does the same for overlap results.
    static std::vector<Collider2D*> Colliders(const dynamic_array<RaycastHit2D>& hits)
    {
        std::vector<Collider2D*> out;
        for (const RaycastHit2D& hit : hits)
            out.push_back(hit.collider);
        return out;
    }
    static std::vector<Collider2D*> Colliders(const dynamic_array<Collider2D*>& found) { return {found.begin(), found.end()}; }
};
} // namespace

TEST_F(Physics2DQueryTest, RayStartingInsideAColliderReportsItFirstOnlyWhenRaysStartInColliders)
{
    BoxCollider2D& inside = Box("inside", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D& ahead = Box("ahead", Vector3f(5.0f, 0.0f, 0.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    ASSERT_EQ(Manager().RaycastAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, kAll, -kInf, kInf, &hits), 2);
    EXPECT_EQ(hits[0].collider, &inside);
    // A ray that starts inside has travelled nothing, so fraction and distance are 0. There is no
    // face to take a normal from, and the reported one points back against the ray.
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].normal.x, -1.0f);
    EXPECT_EQ(hits[0].normal.y, 0.0f);
    EXPECT_EQ(hits[1].collider, &ahead);
    // The near face of the box at 5 lies at 4.5, which is 0.45 of the ray's length of 10.
    EXPECT_NEAR(hits[1].fraction, 0.45f, 1e-5f);
    EXPECT_NEAR(hits[1].distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hits[1].point.x, 4.5f, 1e-4f);
    // A ray has no size, so the centroid is the hit point itself. For shape casts the two differ.
    EXPECT_EQ(hits[1].centroid.x, hits[1].point.x);
    EXPECT_NEAR(hits[1].normal.x, -1.0f, 1e-5f);

    settings->SetRaycastsStartInColliders(false);
    hits.clear();
    // Switching the setting off drops the box around the origin, and the box ahead moves up to be
    // the first and only hit.
    ASSERT_EQ(Manager().RaycastAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, kAll, -kInf, kInf, &hits), 1);
    EXPECT_EQ(hits[0].collider, &ahead);

    // The capacity form keeps the nearest.
    RaycastHit2D one[1];
    settings->SetRaycastsStartInColliders(true);
    // Both boxes are on the ray but there is room for one. The nearest has to be kept, whichever
    // the library reports first.
    ASSERT_EQ(Manager().Raycast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f, kAll, -kInf, kInf, one, 1), 1);
    EXPECT_EQ(one[0].collider, &inside);
}

TEST_F(Physics2DQueryTest, PolygonOfSeveralPiecesIsReportedOnceAtItsNearestCrossing)
{
    Orvik::GameObject& go = Make("ring");
    PolygonCollider2D& ring = *static_cast<PolygonCollider2D*>(AddComponent(go, 60, nullptr, nullptr));
    // The second path lies inside the first and cuts a hole, which leaves a square ring.
    ring.GetPoly().SetPathCount(2);
    Polygon2D::TPath outer(kMemPhysics2D), hole(kMemPhysics2D);
    outer.assign({{-2.0f, -2.0f}, {2.0f, -2.0f}, {2.0f, 2.0f}, {-2.0f, 2.0f}});
    hole.assign({{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}});
    ring.GetPoly().SetPath(0, outer);
    ring.GetPoly().SetPath(1, hole);
    // The paths were edited directly in the polygon, so the collider has to be told to rebuild its
    // fixtures from them.
    ring.RefreshPoly();
    // The test means something only if the ring is really split. With a single fixture, reporting
    // it once would prove nothing.
    ASSERT_GT(ring.GetFixtures().size(), 1u);

    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    ASSERT_EQ(Manager().LinecastAll(Vector2f(-10.0f, 0.1f), Vector2f(10.0f, 0.1f), kAll, -kInf, kInf, &hits), 1);
    EXPECT_EQ(hits[0].collider, &ring);
    // The line is 20 long and meets the outer face at x = -2 after 8, so the fraction is 8 / 20 =
    // 0.4. It enters the ring again beyond the hole, but that adds no second hit.
    EXPECT_NEAR(hits[0].fraction, 0.4f, 1e-5f);
    EXPECT_NEAR(hits[0].point.x, -2.0f, 1e-4f);
}

TEST_F(Physics2DQueryTest, InfiniteDistanceGivesFractionsEqualToDistances)
{
    Box("ahead", Vector3f(5.0f, 0.0f, 0.0f));
    Box("further", Vector3f(300.0f, 0.0f, 0.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The direction has length 2, yet the distances below are in world units, so only its heading
    // counts. An infinite length leaves nothing to take a fraction of, and the fraction then reads
    // as the distance.
    ASSERT_EQ(Manager().RaycastAll(Vector2f(0.0f, 0.0f), Vector2f(2.0f, 0.0f), kInf, kAll, -kInf, kInf, &hits), 2);
    EXPECT_NEAR(hits[0].fraction, 4.5f, 1e-2f);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hits[1].fraction, 299.5f, 1e-2f);
    EXPECT_NEAR(hits[1].distance, 299.5f, 1e-3f);
}

TEST_F(Physics2DQueryTest, ShapeCastsMeetEachShapeKindFaceOnAndSkipWhatTheyStartIn)
{
    struct Target
    {
        const char* name;
        std::function<Collider2D&()> make;
    };
    // The targets are functions, so each collider is made only when its turn comes. All three
    // share the face at x = 4.5, and two at once would spoil the count of one hit.
    const Target targets[] = {
        {"box", [&]() -> Collider2D& { return Box("box", Vector3f(5.0f, 0.0f, 0.0f)); }},
        {"circle", [&]() -> Collider2D& { return Circle("circle", Vector3f(5.0f, 0.0f, 0.0f), 0.5f); }},
        {"edge", [&]() -> Collider2D& { return Wall("edge", 4.5f); }},
    };
    // The casts begin inside this box. Rays report such a collider under the fixture's settings,
    // as the first test shows, but shape casts leave it out.
    BoxCollider2D& start = Box("start", Vector3f(0.0f, 0.0f, 0.0f));
    for (const Target& target : targets)
    {
        Collider2D& collider = target.make();
        for (bool circle : {true, false})
        {
            SCOPED_TRACE(std::string(target.name) + (circle ? " circle cast" : " box cast"));
            dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
            // The circle's radius of 0.25 and the box's size of 0.5 reach equally far ahead, so
            // both casts share the expected numbers below.
            const int count =
                circle ? Manager().CircleCastAll(Vector2f(0.0f, 0.0f), 0.25f, Vector2f(1.0f, 0.0f), 10.0f, kAll, -kInf, kInf, &hits)
                       : Manager().BoxCastAll(Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.5f), 0.0f, Vector2f(1.0f, 0.0f), 10.0f, kAll, -kInf,
                                              kInf, &hits);
            // The box the cast starts in is not reported.
            ASSERT_EQ(count, 1);
            EXPECT_EQ(hits[0].collider, &collider);
            // The normal points back at the caster; the centre stops a half
            // size short of the face (within the skins).
            EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3f);
            EXPECT_NEAR(hits[0].normal.y, 0.0f, 1e-3f);
            // The face is at 4.5 and the shape reaches 0.25 ahead of its centre, so the centre
            // stops at 4.25. The tolerance takes in the thin skins the library keeps around
            // shapes.
            EXPECT_NEAR(hits[0].centroid.x, 4.25f, 0.03f);
            EXPECT_NEAR(hits[0].point.x, 4.5f, 0.03f);
            EXPECT_NEAR(hits[0].fraction, hits[0].centroid.x / 10.0f, 1e-4f);
            // The fraction follows the centre, 4.25 / 10, but the distance is greater than the
            // centre's 4.25, since it runs to the contact point near 4.5.
            EXPECT_GT(hits[0].distance, 4.4f);
        }
        // Takes the target out of the world before the next one is made in the same place.
        collider.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    }
    (void)start;
}

TEST_F(Physics2DQueryTest, TurnedBoxCastReachesFurtherByItsCorner)
{
    // The wall is 10 high, so the leading corner meets its flat face and not one of its ends.
    Box("wall", Vector3f(5.0f, 0.0f, 0.0f), Vector2f(1.0f, 10.0f));
    RaycastHit2D hit[1];
    ASSERT_EQ(Manager().BoxCast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f), 45.0f, Vector2f(1.0f, 0.0f), 10.0f, kAll, -kInf, kInf, hit, 1),
              1);
    // The corner leads: the centre stops half a diagonal short of the face.
    EXPECT_NEAR(hit[0].centroid.x, 4.5f - std::sqrt(0.5f), 0.03f);
}

TEST_F(Physics2DQueryTest, OverlapsListEachColliderOnceLowestDepthFirst)
{
    BoxCollider2D& deep = Box("deep", Vector3f(0.0f, 0.0f, 5.0f));
    BoxCollider2D& shallow = Box("shallow", Vector3f(0.0f, 0.0f, -2.0f));
    Box("aside", Vector3f(10.0f, 0.0f, 0.0f));
    // The boxes cover each other in x and y and differ only in z. The single form returns the
    // lower depth, -2, even though that box was made second.
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0.1f, 0.1f), kAll, -kInf, kInf), &shallow);
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    ASSERT_EQ(Manager().OverlapPointAll(Vector2f(0.1f, 0.1f), kAll, -kInf, kInf, &found), 2);
    EXPECT_EQ(Colliders(found), (std::vector<Collider2D*>{&shallow, &deep}));

    found.clear();
    // The circle reaches left to 1.2 - 0.75 = 0.45, just inside the boxes' edge at 0.5.
    ASSERT_EQ(Manager().OverlapCircleAll(Vector2f(1.2f, 0.0f), 0.75f, kAll, -kInf, kInf, &found), 2);
    EXPECT_EQ(found[0], &shallow);
    // From 1.6 the reach ends at 0.85, short of the edge, so an empty result is a null pointer.
    EXPECT_EQ(Manager().OverlapCircle(Vector2f(1.6f, 0.0f), 0.75f, kAll, -kInf, kInf), nullptr);
    // A tiny radius is a point.
    EXPECT_EQ(Manager().OverlapCircle(Vector2f(0.1f, 0.0f), 0.0f, kAll, -kInf, kInf), &shallow);

    // Corners in either order find the same; a rectangle of no width is a
    // segment, not the library's fallback box about the origin.
    dynamic_array<Collider2D*> swapped(kMemTempAlloc);
    found.clear();
    EXPECT_EQ(Manager().OverlapAreaAll(Vector2f(0.0f, 0.0f), Vector2f(2.0f, 2.0f), kAll, -kInf, kInf, &found), 2);
    EXPECT_EQ(Manager().OverlapAreaAll(Vector2f(2.0f, 2.0f), Vector2f(0.0f, 0.0f), kAll, -kInf, kInf, &swapped), 2);
    // The lists are compared in order, so swapping the corners must not change the sorting by
    // depth either.
    EXPECT_EQ(Colliders(found), Colliders(swapped));
    EXPECT_EQ(Manager().OverlapArea(Vector2f(0.2f, -3.0f), Vector2f(0.2f, 3.0f), kAll, -kInf, kInf), &shallow);
    // This sliver stands far from every box. Anything it found would show that it had been
    // replaced by a box near the origin, where both colliders are.
    EXPECT_EQ(Manager().OverlapArea(Vector2f(50.0f, 0.0f), Vector2f(50.0f, 0.1f), kAll, -kInf, kInf), nullptr);
}

TEST_F(Physics2DQueryTest, RayThroughTheDepthsMeetsTheNearestDepthFirst)
{
    BoxCollider2D& deep = Box("deep", Vector3f(0.0f, 0.0f, 5.0f));
    BoxCollider2D& shallow = Box("shallow", Vector3f(0.0f, 0.0f, -2.0f));
    Box("aside", Vector3f(10.0f, 0.0f, 3.0f));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // For this query each collider counts as flat at its own z. From z = -10 the ray meets -2
    // after 8 and 5 after 15, and with an infinite length those are the fractions as well.
    ASSERT_EQ(Manager().GetRayIntersectionAll(Vector3f(0.1f, 0.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f), kInf, kAll, &hits), 2);
    EXPECT_EQ(Colliders(hits), (std::vector<Collider2D*>{&shallow, &deep}));
    EXPECT_NEAR(hits[0].fraction, 8.0f, 1e-4f);
    EXPECT_NEAR(hits[1].distance, 15.0f, 1e-4f);
    EXPECT_NEAR(hits[0].point.x, 0.1f, 1e-5f);

    // Towards decreasing z, a slanted ray of finite length: fraction along it.
    ASSERT_EQ(Manager().GetRayIntersectionAll(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(0.01f, 0.0f, -1.0f), 20.0f, kAll, &hits), 2);
    EXPECT_EQ(Colliders(hits), (std::vector<Collider2D*>{&deep, &shallow}));
    // Coming down from z = 10, the plane at 5 is a quarter of the way along a length of 20. The
    // slant has moved the ray by only 0.05 in x by then, well inside the box.
    EXPECT_NEAR(hits[0].fraction, 0.25f, 1e-3f);

    // The engine's pick: the first of them.
    RaycastHit2D hit{};
    // This overload takes the engine's own ray type and an unsigned mask, and answers true or
    // false with a single hit.
    ASSERT_TRUE(Manager().Raycast(Ray(Vector3f(0.0f, 0.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)), kInf, ~0u, hit));
    EXPECT_EQ(hit.collider, &shallow);
    // At x = 5 the ray passes between the pair at 0 and the box at 10, so the answer is false.
    EXPECT_FALSE(Manager().Raycast(Ray(Vector3f(5.0f, 0.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)), kInf, ~0u, hit));
}

TEST_F(Physics2DQueryTest, TriggersLayersAndDepthsFilterEveryQuery)
{
    BoxCollider2D& box = Box("target", Vector3f(3.0f, 0.0f, 3.0f));
    RaycastHit2D hit[1];
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    struct Query
    {
        const char* name;
        std::function<bool(int mask, float minDepth, float maxDepth)> finds;
    };
    // Each query is placed so that the box at (3, 0) is its one possible find. A false answer can
    // then come only from the filter under test.
    const Query queries[] = {
        {"raycast", [&](int m, float a, float b) { return Manager().Raycast(Vector2f(0, 0), Vector2f(1, 0), 10, m, a, b, hit, 1) == 1; }},
        {"linecast", [&](int m, float a, float b) { return Manager().Linecast(Vector2f(0, 0), Vector2f(10, 0), m, a, b, hit, 1) == 1; }},
        {"circle cast",
         [&](int m, float a, float b) { return Manager().CircleCast(Vector2f(0, 0), 0.5f, Vector2f(1, 0), 10, m, a, b, hit, 1) == 1; }},
        {"box cast", [&](int m, float a, float b)
         { return Manager().BoxCast(Vector2f(0, 0), Vector2f(1, 1), 0, Vector2f(1, 0), 10, m, a, b, hit, 1) == 1; }},
        {"point", [&](int m, float a, float b) { return Manager().OverlapPoint(Vector2f(3, 0), m, a, b) != nullptr; }},
        {"circle", [&](int m, float a, float b) { return Manager().OverlapCircle(Vector2f(2, 0), 1, m, a, b) != nullptr; }},
        {"area", [&](int m, float a, float b) { return Manager().OverlapArea(Vector2f(2, -1), Vector2f(4, 1), m, a, b) != nullptr; }},
        {"ray through depths",
         [&](int m, float, float) { return Manager().GetRayIntersectionAll(Vector3f(3, 0, -10), Vector3f(0, 0, 1), kInf, m, &hits) == 1; }},
    };
    box.GetGameObject().SetLayer(4);
    for (const Query& query : queries)
    {
        SCOPED_TRACE(query.name);
        // Both settings are put back for each query, because the round before ended with the box a
        // trigger and triggers switched off.
        settings->SetRaycastsHitTriggers(true);
        box.SetIsTrigger(false);
        EXPECT_TRUE(query.finds(kAll, -kInf, kInf));
        // The mask holds every layer but 4, the one the box is on.
        EXPECT_FALSE(query.finds(~(1 << 4), -kInf, kInf));
        // This query takes no depth range, and its lambda ignores the two values, so the range
        // checks would have nothing to test.
        if (std::string(query.name) != "ray through depths")
        {
            // A reversed range is the same range; z 3 lies outside (4, 5).
            EXPECT_TRUE(query.finds(kAll, 5.0f, -5.0f));
            // The range reads as 4 to 5 once put in order, which leaves out the box at 3.
            EXPECT_FALSE(query.finds(kAll, 5.0f, 4.0f));
        }
        box.SetIsTrigger(true);
        // Being a trigger does not hide the collider by itself. Only together with the setting,
        // switched off next, does it drop out.
        EXPECT_TRUE(query.finds(kAll, -kInf, kInf));
        settings->SetRaycastsHitTriggers(false);
        EXPECT_FALSE(query.finds(kAll, -kInf, kInf));
    }
}

TEST_F(Physics2DQueryTest, DegenerateInputAnswersNoHit)
{
    Box("target", Vector3f(3.0f, 0.0f, 0.0f));
    Box("origin", Vector3f(0.0f, 0.0f, 0.0f));
    RaycastHit2D hit[4];
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    // The bad values sit in a single component while the other stays sound, so checking x alone or
    // y alone would not be enough across all the cases.
    const Vector2f o(0.0f, 0.0f), x(1.0f, 0.0f), nan2(kNaN, 0.0f), inf2(kInf, 0.0f);
    struct Case
    {
        const char* name;
        // Each case boils down to a count of hits; the overlap queries that return a pointer are
        // turned into 1 or 0.
        std::function<int()> run;
    };
    const Case cases[] = {
        {"capacity 0", [&] { return Manager().Raycast(o, x, 10, kAll, -kInf, kInf, hit, 0); }},
        {"negative capacity", [&] { return Manager().Raycast(o, x, 10, kAll, -kInf, kInf, hit, -1); }},
        {"negative capacity of a cast", [&] { return Manager().CircleCast(o, 1, x, 10, kAll, -kInf, kInf, hit, -3); }},
        {"tiny circle cast", [&] { return Manager().CircleCastAll(Vector2f(0, 2), 0.0001f, x, 10, kAll, -kInf, kInf, &hits); }},
        {"thin box cast", [&] { return Manager().BoxCastAll(Vector2f(0, 2), Vector2f(1, 0.0001f), 0, x, 10, kAll, -kInf, kInf, &hits); }},
        {"flat ray through depths",
         [&] { return Manager().GetRayIntersectionAll(Vector3f(0, 0, 0), Vector3f(1, 0, 0.00000005f), 10, kAll, &hits); }},
        {"NaN origin", [&] { return Manager().RaycastAll(nan2, x, 10, kAll, -kInf, kInf, &hits); }},
        {"infinite origin", [&] { return Manager().RaycastAll(inf2, x, 10, kAll, -kInf, kInf, &hits); }},
        {"NaN direction", [&] { return Manager().RaycastAll(Vector2f(-5, 0), nan2, 10, kAll, -kInf, kInf, &hits); }},
        {"NaN distance", [&] { return Manager().RaycastAll(Vector2f(-5, 0), x, kNaN, kAll, -kInf, kInf, &hits); }},
        {"NaN line end", [&] { return Manager().LinecastAll(Vector2f(-5, 0), nan2, kAll, -kInf, kInf, &hits); }},
        {"infinite line start", [&] { return Manager().LinecastAll(inf2, x, kAll, -kInf, kInf, &hits); }},
        {"NaN radius", [&] { return Manager().CircleCastAll(Vector2f(-5, 0), kNaN, x, 10, kAll, -kInf, kInf, &hits); }},
        {"infinite radius", [&] { return Manager().CircleCastAll(Vector2f(-5, 0), kInf, x, 10, kAll, -kInf, kInf, &hits); }},
        {"NaN cast origin", [&] { return Manager().CircleCastAll(nan2, 0.5f, x, 10, kAll, -kInf, kInf, &hits); }},
        {"NaN cast distance", [&] { return Manager().BoxCastAll(Vector2f(-5, 0), Vector2f(1, 1), 0, x, kNaN, kAll, -kInf, kInf, &hits); }},
        {"NaN size", [&] { return Manager().BoxCastAll(Vector2f(-5, 0), Vector2f(kNaN, 1), 0, x, 10, kAll, -kInf, kInf, &hits); }},
        {"infinite size", [&] { return Manager().BoxCastAll(Vector2f(-5, 0), Vector2f(1, kInf), 0, x, 10, kAll, -kInf, kInf, &hits); }},
        {"NaN angle", [&] { return Manager().BoxCastAll(Vector2f(-5, 0), Vector2f(1, 1), kNaN, x, 10, kAll, -kInf, kInf, &hits); }},
        {"infinite angle", [&] { return Manager().BoxCastAll(Vector2f(-5, 0), Vector2f(1, 1), kInf, x, 10, kAll, -kInf, kInf, &hits); }},
        {"infinite cast direction",
         [&] { return Manager().BoxCastAll(Vector2f(-5, 0), Vector2f(1, 1), 0, inf2, 10, kAll, -kInf, kInf, &hits); }},
        {"NaN 3D origin", [&] { return Manager().GetRayIntersectionAll(Vector3f(0, 0, kNaN), Vector3f(0, 0, 1), 10, kAll, &hits); }},
        {"infinite 3D direction",
         [&] { return Manager().GetRayIntersectionAll(Vector3f(0, 0, -5), Vector3f(0, kInf, 1), 10, kAll, &hits); }},
        {"NaN 3D distance", [&] { return Manager().GetRayIntersectionAll(Vector3f(0, 0, -5), Vector3f(0, 0, 1), kNaN, kAll, &hits); }},
        {"NaN point", [&] { return Manager().OverlapPoint(nan2, kAll, -kInf, kInf) != nullptr ? 1 : 0; }},
        {"NaN circle centre", [&] { return Manager().OverlapCircle(nan2, 1, kAll, -kInf, kInf) != nullptr ? 1 : 0; }},
        {"NaN circle radius", [&] { return Manager().OverlapCircle(o, kNaN, kAll, -kInf, kInf) != nullptr ? 1 : 0; }},
        {"infinite circle radius", [&] { return Manager().OverlapCircle(o, kInf, kAll, -kInf, kInf) != nullptr ? 1 : 0; }},
        {"infinite area corner", [&] { return Manager().OverlapArea(o, inf2, kAll, -kInf, kInf) != nullptr ? 1 : 0; }},
        {"NaN area corner", [&] { return Manager().OverlapArea(nan2, Vector2f(1, 1), kAll, -kInf, kInf) != nullptr ? 1 : 0; }},
        // Far beyond where any collider can be: nothing, without asking the library.
        {"far origin", [&] { return Manager().RaycastAll(Vector2f(-1e30f, 0), x, kInf, kAll, -kInf, kInf, &hits); }},
        {"far line end", [&] { return Manager().LinecastAll(Vector2f(-5, 0), Vector2f(1e30f, 0), kAll, -kInf, kInf, &hits); }},
        {"huge cast radius", [&] { return Manager().CircleCastAll(Vector2f(-5, 0), 1e30f, x, 10, kAll, -kInf, kInf, &hits); }},
        {"huge cast size", [&] { return Manager().BoxCastAll(Vector2f(-5, 0), Vector2f(1, 1e30f), 0, x, 10, kAll, -kInf, kInf, &hits); }},
        {"far point", [&] { return Manager().OverlapPoint(Vector2f(0, 1e30f), kAll, -kInf, kInf) != nullptr ? 1 : 0; }},
        {"far 3D origin", [&] { return Manager().GetRayIntersectionAll(Vector3f(1e30f, 0, -5), Vector3f(0, 0, 1), 10, kAll, &hits); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared before each case, so the check for emptiness below is about this query and not
        // about leftovers.
        hits.clear();
        EXPECT_EQ(c.run(), 0);
        EXPECT_TRUE(hits.empty());
    }
    // The same queries with sound input do find the boxes.
    EXPECT_EQ(Manager().CircleCastAll(Vector2f(-5, 0), 0.5f, x, 10, kAll, -kInf, kInf, &hits), 2);
    EXPECT_EQ(Manager().GetRayIntersectionAll(Vector3f(3, 0, -5), Vector3f(0, 0, 1), kInf, kAll, &hits), 1);
    // Huge but finite lengths and directions are cut to the world's range;
    // fractions still read along the given distance, and a huge direction
    // is still a direction.
    hits.clear();
    // Squaring 1e30 overflows a float, so a plain normalisation would lose the direction. It has
    // to be scaled down first to give a usable heading.
    ASSERT_EQ(Manager().RaycastAll(Vector2f(-5, 0), Vector2f(1e30f, 0), 1e7f, kAll, -kInf, kInf, &hits), 2);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    // The near face at -0.5 is 4.5 away, and 4.5 / 1e7 = 4.5e-7. Measuring against the shortened
    // ray would give a far larger fraction.
    EXPECT_NEAR(hits[0].fraction, 4.5e-7f, 1e-9f);
    hits.clear();
    // A direction close to the largest float and a length far outside the world must both be tamed
    // here, and the two boxes are still found.
    EXPECT_EQ(Manager().CircleCastAll(Vector2f(-5, 0), 0.25f, Vector2f(3e38f, 0), 1e30f, kAll, -kInf, kInf, &hits), 2);
    // Huge finite corners are cut to the world's range and still cover everything, unlike the
    // infinite corner above, which answers nothing.
    EXPECT_EQ(Manager().OverlapAreaAll(Vector2f(-1e30f, -1e30f), Vector2f(1e30f, 1e30f), kAll, -kInf, kInf, &found), 2);
}

TEST_F(Physics2DQueryTest, HitsComeNearestFirstWhateverOrderTheTreeGivesThem)
{
    // Boxes made in a scattered order or one after another along the line,
    // cast from either end: the tree hands the hits over in orders of its
    // own (in order, reversed or mixed; two boxes come reversed from one of
    // the two ends).
    const std::vector<int> layouts[] = {{7, 2, 11, 0, 5, 9, 3, 12, 1, 8, 6, 10, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0, 1}};
    for (const std::vector<int>& layout : layouts)
    {
        std::vector<Orvik::GameObject*> made;
        // The number sets the place, x = 2 * i, and the order in the layout sets the order of
        // creation. The same row of boxes can thus be built into different trees.
        for (int i : layout)
            made.push_back(&Box("box", Vector3f(static_cast<float>(i) * 2.0f, 0.0f, 0.0f)).GetGameObject());
        for (float direction : {1.0f, -1.0f})
        {
            SCOPED_TRACE(std::to_string(layout[0]) + (direction > 0.0f ? " from the left" : " from the right"));
            dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
            // The row runs from 0 to at most 24, so rays from -5 and from 30 both start outside it
            // and cross it whole within their length of 40.
            const Vector2f origin(direction > 0.0f ? -5.0f : 30.0f, 0.1f);
            // The count has to be right before the order is looked at, since a missing box would
            // otherwise show up only as a gap.
            ASSERT_EQ(Manager().RaycastAll(origin, Vector2f(direction, 0.0f), 40.0f, kAll, -kInf, kInf, &hits),
                      static_cast<int>(layout.size()));
            for (size_t i = 1; i < hits.size(); ++i)
            {
                // The boxes stand apart, so no two hits share a fraction and the order has to be
                // strictly rising.
                EXPECT_LT(hits[i - 1].fraction, hits[i].fraction);
                // Facing sides of neighbours are 2 apart from either end. A skipped box would give
                // 4, and a hit carrying another's point would break the spacing too.
                EXPECT_NEAR(std::fabs(hits[i].point.x - hits[i - 1].point.x), 2.0f, 1e-3f);
            }
        }
        // The layouts use the same places, so the old boxes must leave the world or they would add
        // hits to the next round.
        for (Orvik::GameObject* go : made)
            go->Deactivate(Orvik::kDeactivateNormal);
    }
}
