// Sweeps of spheres and capsules against boxes, spheres and capsules: worked
// cases of faces, rounded edges, sides, starts inside and misses, and random
// poses checked against the library's own convex cast of the same shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
// The library keeps this much of a box inside its faces, rounding its edges
// (for boxes of half extents of at least twice as much).
const float kBoxRounding = 0.04f;

// A quarter turn about z: sin and cos of 45 degrees are both sqrt(0.5). It carries the x axis onto
// y, and since a capsule's length runs along its own x axis, this stands it up.
PxQuat Upright()
{
    return PxQuat(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
}

// v must not be zero, since its length is the divisor.
PxVec3 Unit(const PxVec3& v)
{
    return v * (1.0f / v.magnitude());
}

// The quaternion takes half the angle, and the axis is brought to length 1 first so that the
// quaternion has length 1 too. An angle of 0.7 gives w = cos(0.35), about 0.94.
PxQuat Turn(float angle, const PxVec3& axis)
{
    const PxVec3 a = Unit(axis) * std::sin(0.5f * angle);
    return PxQuat(a.x, a.y, a.z, std::cos(0.5f * angle));
}

// Gives spheres, capsules and boxes one type, so that a table row or a conditional can carry any
// of them. The holder keeps its own copy, which matters because callers pass temporaries.
PxGeometryHolder Hold(const PxGeometry& geometry)
{
    return PxGeometryHolder(geometry);
}

class KitSweepTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests use scene without
    // checking it again.
    void SetUp() override
    {
        scene = kit.MakeScene(dispatcher);
        ASSERT_NE(scene, nullptr);
        material = kit.physics->createMaterial(0.5f, 0.5f, 0.0f);
    }

    // Puts one single-shape static actor into the scene. The caller gets it back to compare with a
    // hit or to remove it; the worked cases leave theirs in place.
    PxRigidStatic* Add(const PxGeometry& geometry, const PxTransform& pose)
    {
        PxRigidStatic* actor = kit.physics->createRigidStatic(pose);
        EXPECT_NE(actor->createShape(geometry, &material, 1), nullptr);
        scene->addActor(*actor);
        return actor;
    }

    // Members are destroyed in reverse order, so the allocator and the error callback have to
    // stand before the kit, which still uses them while it releases its objects.
    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
    TestDispatcher dispatcher{0};
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
};

// All targets share one scene, 20 apart along x, while a sweep along x covers 8 at most. Each case
// therefore meets only the target it was written for, and the expected numbers follow from that
// target alone.
TEST_F(KitSweepTest, SpheresAndCapsulesMeetFacesRoundedEdgesAndSidesWhereTheyTouch)
{
    Add(PxBoxGeometry(PxVec3(2.0f, 1.0f, 2.0f)), PxTransform(PxVec3(0.0f, 0.0f, 0.0f)));
    Add(PxBoxGeometry(PxVec3(1.0f, 1.0f, 1.0f)), PxTransform(PxVec3(20.0f, 0.0f, 0.0f)));
    // Standing at height 1.5, this capsule reaches 0.5 + 0.3 either way, from y = 0.7 to 2.3. Its
    // top at 2.3 is the contact height of the case that comes down onto it.
    Add(PxCapsuleGeometry(0.3f, 0.5f), PxTransform(PxVec3(40.0f, 1.5f, 0.0f), Upright()));
    Add(PxSphereGeometry(1.0f), PxTransform(PxVec3(60.0f, 0.0f, 0.0f)));
    // A box turned about a tilted axis: no closed form, the convex cast.
    Add(PxBoxGeometry(PxVec3(1.0f, 1.0f, 1.0f)), PxTransform(PxVec3(80.0f, 0.0f, 0.0f), Turn(0.7f, PxVec3(1.0f, 0.0f, 1.0f))));

    // The rounded edge of the second box: the sphere's centre line passes
    // 0.34 above the inner edge at (19.04, 0.96), reached 0.54 away.
    const float edgeX = std::sqrt(0.54f * 0.54f - 0.34f * 0.34f);
    // The spheres show how the numbers arise: radii 0.5 and 1 touch at 1.5 between centres, and
    // with a height offset of 0.9 that leaves sqrt(2.25 - 0.81) = 1.2 along x. From x = 56 to 60
    // the sweep covers 4 - 1.2 = 2.8, with the normal (-0.8, 0.6, 0).
    const struct
    {
        const char* what;
        PxGeometryHolder geometry;
        PxTransform pose;
        PxVec3 dir;
        bool hit;
        // Counted in lengths of dir, so a dir of length 2 halves it from 2.5 to 1.25. A negative
        // value marks a case without a worked answer, for which just the hit and the normal's
        // length are checked.
        float distance;
        // Points from the target back towards the swept shape. A start inside has no surface to
        // take it from, so there it is the reversed direction.
        PxVec3 normal;
        // The touching point on the target's surface, or the starting centre when the sweep begins
        // inside.
        PxVec3 position;
        float tolerance;
    } cases[] = {
        {"an upright capsule down onto a face", Hold(PxCapsuleGeometry(0.5f, 1.0f)), PxTransform(PxVec3(0.5f, 5.0f, -0.5f), Upright()),
         PxVec3(0, -1, 0), true, 2.5f, PxVec3(0, 1, 0), PxVec3(0.5f, 1.0f, -0.5f), 1e-4f},
        {"a direction of length 2, as the cast takes it: twice as far per unit", Hold(PxCapsuleGeometry(0.5f, 1.0f)),
         PxTransform(PxVec3(0.5f, 5.0f, -0.5f), Upright()), PxVec3(0, -2, 0), true, 1.25f, PxVec3(0, 1, 0), PxVec3(0.5f, 1.0f, -0.5f),
         1e-4f},
        {"a lying capsule sideways onto a face", Hold(PxCapsuleGeometry(0.25f, 0.5f)), PxTransform(PxVec3(0.0f, 0.0f, 6.0f)),
         PxVec3(0, 0, -1), true, 3.75f, PxVec3(0, 0, 1), PxVec3(0.0f, 0.0f, 2.0f), 1e-4f},
        {"a sphere onto a rounded edge", Hold(PxSphereGeometry(0.5f)), PxTransform(PxVec3(17.0f, 1.3f, 0.0f)), PxVec3(1, 0, 0), true,
         3.0f - 0.96f - edgeX, PxVec3(-edgeX, 0.34f, 0.0f) * (1.0f / 0.54f),
         PxVec3(19.04f, 0.96f, 0.0f) + PxVec3(-edgeX, 0.34f, 0.0f) * (kBoxRounding / 0.54f), 1e-4f},
        {"a sphere past the rounded edge", Hold(PxSphereGeometry(0.5f)), PxTransform(PxVec3(17.0f, 1.6f, 0.0f)), PxVec3(1, 0, 0), false,
         0.0f, PxVec3(), PxVec3(), 0.0f},
        {"an upright capsule onto an upright capsule's side", Hold(PxCapsuleGeometry(0.3f, 0.7f)),
         PxTransform(PxVec3(37.0f, 1.0f, 0.0f), Upright()), PxVec3(1, 0, 0), true, 2.4f, PxVec3(-1, 0, 0), PxVec3(39.7f, 1.0f, 0.0f),
         1e-4f},
        {"an upright capsule down onto its top", Hold(PxCapsuleGeometry(0.3f, 0.7f)), PxTransform(PxVec3(40.0f, 5.0f, 0.0f), Upright()),
         PxVec3(0, -1, 0), true, 5.0f - 1.5f - 0.5f - 0.3f - 0.7f - 0.3f, PxVec3(0, 1, 0), PxVec3(40.0f, 2.3f, 0.0f), 1e-4f},
        {"a sphere onto a sphere, off its centre line", Hold(PxSphereGeometry(0.5f)), PxTransform(PxVec3(56.0f, 0.9f, 0.0f)),
         PxVec3(1, 0, 0), true, 4.0f - std::sqrt(1.5f * 1.5f - 0.81f), PxVec3(-std::sqrt(1.5f * 1.5f - 0.81f), 0.9f, 0.0f) * (1.0f / 1.5f),
         PxVec3(60.0f, 0.0f, 0.0f) + PxVec3(-std::sqrt(1.5f * 1.5f - 0.81f), 0.9f, 0.0f) * (1.0f / 1.5f), 1e-4f},
        {"a capsule starting inside a box", Hold(PxCapsuleGeometry(0.5f, 1.0f)), PxTransform(PxVec3(1.0f, 2.0f, 0.0f), Upright()),
         PxVec3(0, 1, 0), true, 0.0f, PxVec3(0, -1, 0), PxVec3(1.0f, 2.0f, 0.0f), 0.0f},
        {"a sphere moving away from a sphere", Hold(PxSphereGeometry(0.5f)), PxTransform(PxVec3(58.0f, 0.0f, 0.0f)), PxVec3(-1, 0, 0),
         false, 0.0f, PxVec3(), PxVec3(), 0.0f},
        {"an upright capsule down onto the turned box", Hold(PxCapsuleGeometry(0.3f, 0.5f)),
         PxTransform(PxVec3(80.0f, 6.0f, 0.0f), Upright()), PxVec3(0, -1, 0), true, -1.0f, PxVec3(0, 1, 0), PxVec3(), 0.02f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PxSweepBuffer swept;
        // Both parts are needed: the call has to report a hit, and the buffer has to hold a
        // blocking one before block is read.
        const bool met = scene->sweep(c.geometry.any(), c.pose, c.dir, 8.0f, swept, 0, PxQueryFilterData(), nullptr) && swept.hasBlock;
        // Fatal, because the checks below would otherwise read a block that was not filled.
        ASSERT_EQ(met, c.hit);
        if (!c.hit)
            continue;
        EXPECT_NEAR(swept.block.normal.magnitude(), 1.0f, 1e-5f);
        if (c.distance < 0.0f)
            continue;
        EXPECT_NEAR(swept.block.distance, c.distance, c.tolerance);
        // The length of the difference bounds all three coordinates at once. The extra 1e-5 leaves
        // room for float rounding where the tolerance is 0.
        EXPECT_NEAR((swept.block.position - c.position).magnitude(), 0.0f, c.tolerance + 1e-5f);
        // For unit vectors the dot product is the cosine of the angle between them. A tolerance of
        // 1e-4 lets the normals differ by a little under one degree.
        EXPECT_GT(swept.block.normal.dot(c.normal), 1.0f - (c.tolerance + 1e-5f));
    }
}

// The library's convex cast of the same shapes; its hits lie within its
// tolerance of the touching pose.
bool LibraryCast(const btConvexShape& query, const PxTransform& from, const PxVec3& dir, float distance, const btConvexShape& target,
                 const PxTransform& targetPose, float& hitDistance, PxVec3& normal)
{
    // Both libraries order a quaternion x, y, z, w, so the parts carry over one by one.
    auto transform = [](const PxTransform& t)
    { return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), btVector3(t.p.x, t.p.y, t.p.z)); };
    const btTransform a = transform(from);
    // The end pose copies the start's rotation and changes only the origin, which makes the motion
    // a pure translation like the sweep.
    btTransform b = a;
    const PxVec3 end = from.p + dir * distance;
    b.setOrigin(btVector3(end.x, end.y, end.z));
    const btTransform t = transform(targetPose);
    btVoronoiSimplexSolver simplex;
    btGjkConvexCast cast(&query, &target, &simplex);
    btConvexCast::CastResult result;
    // The target gets the same pose for start and end, so it stands still. The fraction is the
    // share of the path covered; above 1 the touch lies beyond the end.
    if (!cast.calcTimeOfImpact(a, b, t, t, result) || result.m_fraction > 1.0f)
        return false;
    hitDistance = result.m_fraction * distance;
    btVector3 n = result.m_normal;
    // A zero normal is left as it is, since normalizing would divide by its length.
    if (n.length2() > 0.0f)
        n.normalize();
    normal = PxVec3(n.x(), n.y(), n.z());
    // Turned against the motion, as the sweep reports it, so that the caller can compare the two
    // by their dot product.
    if (normal.dot(dir) > 0.0f)
        normal = -normal;
    return true;
}

// Sweeps one target at a time and asks the library's cast about the same shapes and poses. The two
// must agree on hit or miss except at a graze, and on distance and normal where both hit.
TEST_F(KitSweepTest, SweepsAtRandomPosesAgreeWithTheLibrarysConvexCast)
{
    // The fixed seed gives the same cases on every run of one build, so a case number in a failure
    // can be looked up again.
    std::mt19937 random(20261229u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto between = [&](float lo, float hi) { return lo + (hi - lo) * unit(random); };
    // Turns that keep an upright capsule along one of a box's axes: about y,
    // and a quarter turn about x or z on top.
    const PxQuat quarterTurns[] = {PxQuat(0, 0, 0, 1), PxQuat(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)),
                                   PxQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))};
    // Counts the cases where both sides hit. Without the lower bound at the end, the test could
    // pass on agreeing misses alone.
    int hits = 0;
    for (int i = 0; i < 300; ++i)
    {
        SCOPED_TRACE(testing::Message() << "case " << i);
        // Near the origin, where the library's floats keep the cast within its
        // tolerance (each target goes before the next).
        const PxVec3 at(1.0f, 0.5f, -1.0f);
        const int kind = i % 3;
        // The quarter turn acts first, then the turn about y. i % 5 % 3 runs 0, 1, 2, 0, 1, and as
        // 5 and 3 share no factor, each kind of target meets each quarter turn within 15 cases.
        PxQuat turn = Turn(between(-3.1f, 3.1f), PxVec3(0, 1, 0)) * quarterTurns[i % 5 % 3];
        const PxVec3 half(between(0.1f, 2.0f), between(0.1f, 2.0f), between(0.1f, 2.0f));
        const float radius = between(0.1f, 1.5f);
        const float length = between(0.1f, 1.5f);
        // The swept capsule is upright too, so two capsules always meet with parallel axes.
        if (kind == 2)
            turn = Upright();
        const PxGeometryHolder target = kind == 0   ? Hold(PxBoxGeometry(half))
                                        : kind == 1 ? Hold(PxSphereGeometry(radius))
                                                    : Hold(PxCapsuleGeometry(radius * 0.6f, length));
        const PxTransform targetPose(at, turn);
        PxRigidStatic* actor = Add(target.any(), targetPose);

        const bool sphere = i % 4 == 0;
        const float queryRadius = between(0.1f, 0.6f);
        const float queryHalf = between(0.1f, 1.0f);
        // grow changes the radius alone. The smallest radius is 0.1, so shrinking by 0.01 still
        // leaves a valid shape.
        auto queryOf = [&](float grow)
        { return sphere ? Hold(PxSphereGeometry(queryRadius + grow)) : Hold(PxCapsuleGeometry(queryRadius + grow, queryHalf)); };
        const PxVec3 away = Unit(PxVec3(between(-1, 1), between(-1, 1), between(-1, 1)));
        // The farthest corner of a box is about 3.5 from its centre and a swept shape reaches at
        // most 1.6, so a start 6 or more away never overlaps the target.
        const PxVec3 from = at + away * between(6.0f, 8.0f);
        // Aimed near the target's centre: a few rays graze or miss.
        const PxVec3 aim = at + PxVec3(between(-1, 1), between(-1, 1), between(-1, 1)) * 1.2f;
        const PxVec3 dir = Unit(aim - from);
        const PxTransform pose(from, Upright());

        // dir has length 1 here, so 12 is a plain length. The aim point is at most about 10.1
        // away, so the path runs past it.
        auto sweep = [&](float grow, PxSweepBuffer& out)
        { return scene->sweep(queryOf(grow).any(), pose, dir, 12.0f, out, 0, PxQueryFilterData(), nullptr) && out.hasBlock; };
        PxSweepBuffer swept;
        const bool met = sweep(0.0f, swept);

        btBoxShape box(btVector3(half.x, half.y, half.z));
        // The margin has to match the sweep's rounding, or hits on edges would differ. The cap
        // serves thin boxes; with half extents from 0.1 up, it is at least 0.05 and the margin
        // stays 0.04.
        box.setMargin(std::min(kBoxRounding, 0.5f * std::min(half.x, std::min(half.y, half.z))));
        btSphereShape ball(radius);
        // This constructor takes the full length between the cap centres, where the capsule
        // geometry takes half of it. The X variant lies along x, as the geometry does.
        btCapsuleShapeX capsule(radius * 0.6f, 2.0f * length);
        const btConvexShape& library = kind == 0   ? static_cast<const btConvexShape&>(box)
                                       : kind == 1 ? static_cast<const btConvexShape&>(ball)
                                                   : static_cast<const btConvexShape&>(capsule);
        btSphereShape querySphere(queryRadius);
        btCapsuleShapeX queryCapsule(queryRadius, 2.0f * queryHalf);
        float expected = 0.0f;
        PxVec3 normal;
        const bool libraryMet = LibraryCast(sphere ? static_cast<const btConvexShape&>(querySphere) : queryCapsule, pose, dir, 12.0f,
                                            library, targetPose, expected, normal);
        if (met != libraryMet)
        {
            // Only a graze may differ: a shape a little larger hits, one a
            // little smaller misses.
            PxSweepBuffer other;
            EXPECT_TRUE(sweep(0.01f, other) && !sweep(-0.01f, other)) << "not a graze: the sweep " << (met ? "hit" : "missed");
        }
        else if (met)
        {
            ++hits;
            // The cast stops up to its tolerance short of touching, more so
            // the more the motion slides along the normal.
            const float slack = 2e-3f / std::max(std::fabs(dir.dot(normal)), 0.05f);
            // Tighter on this side: the cast stops short of touching, so the sweep should hardly
            // ever come out nearer than it.
            EXPECT_GE(swept.block.distance, expected - 1e-4f);
            EXPECT_NEAR(swept.block.distance, expected, slack);
            // 0.99 allows about 8 degrees between the normals.
            EXPECT_GT(swept.block.normal.dot(normal), 0.99f);
            EXPECT_EQ(swept.block.actor, actor);
        }
        // Removed before the next case, which places its target at the same point.
        scene->removeActor(*actor);
        actor->release();
    }
    // Most rays are aimed to hit.
    EXPECT_GT(hits, 150);
}
} // namespace
