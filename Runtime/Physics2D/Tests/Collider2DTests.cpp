// The 2D colliders: the body and matrix their shapes go on, re-creation on
// transform changes and setters, materials, bounds, the box, circle and edge
// geometry with their limits, stored data, the polygon rules, trigger mass,
// and the ignore pairs and touching questions of the manager.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Both the type tree and the bytes come from this one Transfer, so the order of its calls is the
// stored layout. The reader matches the fields by name and is told the version through the tree.
// It carries a size and a center besides the offset.
struct StoredBoxV1
{
    PPtr<Object> gameObject;
    UInt8 enabled = 1;
    PPtr<Object> material;
    bool isTrigger = false, usedByEffector = false;
    Vector2f offset{0.0f, 0.0f};
    Vector2f size{1.0f, 1.0f};
    // Half finite on purpose: with y NaN the load has to leave the offset at (0, 0) and not take
    // 0.5 for x alone. The second read of the test uses a finite center, which then becomes the
    // offset.
    Vector2f center{0.5f, kNaN};
    static const char* GetTypeString() { return "BoxCollider2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // One byte was written before this, so the padding brings the next field to its aligned
        // place. Without it the bytes would not match a layout that aligns here.
        transfer.Align();
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(usedByEffector, "m_UsedByEffector");
        transfer.Align();
        transfer.Transfer(offset, "m_Offset");
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(center, "m_Center");
    }
};

class Collider2DTest : public Physics2DTest
{
public:
    // The cast is not checked, so classID has to belong to T or to a class derived from it; the
    // table of shapes that are not finite uses T = Collider2D for three classes. EXPECT stands
    // here because gtest's ASSERT macros cannot be used in a function that returns a value.
    template <class T> T& Add(Orvik::GameObject& go, int classID)
    {
        Orvik::Component* component = AddComponent(go, classID, nullptr, nullptr);
        EXPECT_NE(component, nullptr);
        return *static_cast<T*>(component);
    }
    BoxCollider2D& AddBox(Orvik::GameObject& go) { return Add<BoxCollider2D>(go, 61); }
    // The world points of the first fixture's polygon.
    static std::vector<b2Vec2> WorldPolygon(const Collider2D& collider)
    {
        std::vector<b2Vec2> out;
        // Needs at least one fixture, and the cast below needs it to be a polygon. Callers assert
        // the shape count first and pass boxes.
        const b2Fixture* fixture = collider.GetFixtures()[0];
        const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(fixture->GetShape());
        for (int i = 0; i < polygon.m_count; ++i)
            out.push_back(b2Mul(fixture->GetBody()->GetTransform(), polygon.m_vertices[i]));
        return out;
    }
    // Marks the first fixture; a re-created one carries the material's
    // friction again (the library reuses the freed memory, so the pointer
    // does not tell).
    static void Mark(const Collider2D& collider) { collider.GetFixtures()[0]->SetFriction(0.125f); }
    // Also false when no fixture is left, so a collider that lost its shape does not count as
    // remade. The exact comparison holds because 0.125 has an exact float value, and it needs a
    // material whose friction is something else, such as the built-in 0.4.
    static bool Remade(const Collider2D& collider)
    {
        return collider.GetShapeCount() > 0 && collider.GetFixtures()[0]->GetFriction() != 0.125f;
    }
    // In the frame of the fixture's body, not of the world. For a collider on the ground body the
    // tests read the object's world position from it; for one on a rigidbody it is the place
    // relative to that body.
    static b2Vec2 Centroid(const Collider2D& collider)
    {
        const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(collider.GetFixtures()[0]->GetShape());
        return polygon.m_centroid;
    }
};
} // namespace

// With no rigidbody on the object or above it, the shape goes on the shared ground body and the
// object's world position is built into the vertices. That is why a move has to show up in the
// centroid.
TEST_F(Collider2DTest, ColliderWithoutBodySitsOnTheGroundAndFollowsItsObject)
{
    Orvik::GameObject& go = Make("ground box");
    go.GetTransform().SetPosition(Vector3f(2.0f, 3.0f, 0.0f));
    BoxCollider2D& box = AddBox(go);
    ASSERT_EQ(box.GetShapeCount(), 1);
    EXPECT_EQ(box.GetBody(), GetPhysicsGroundBody2D());
    EXPECT_EQ(box.GetRigidbody(), nullptr);
    EXPECT_NEAR(Centroid(box).x, 2.0f, 1e-5f);
    EXPECT_NEAR(Centroid(box).y, 3.0f, 1e-5f);

    go.GetTransform().SetPosition(Vector3f(3.0f, 3.0f, 0.0f));
    ASSERT_EQ(box.GetShapeCount(), 1);
    EXPECT_NEAR(Centroid(box).x, 3.0f, 1e-5f);
}

// The body stands at (10, 0) turned by 90 degrees, so the child at local (1, 0) is at (10, 1) in
// the world. A centroid of (1, 0) shows that the shape was built relative to the body, without its
// position or turn.
TEST_F(Collider2DTest, ChildColliderSitsInItsBodysFrame)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(10.0f, 0.0f, 0.0f));
    body.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.5f * kPi));
    Orvik::GameObject& child = Make("child", &body.GetTransform());
    child.GetTransform().SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    BoxCollider2D& box = AddBox(child);
    ASSERT_EQ(box.GetShapeCount(), 1);
    EXPECT_EQ(box.GetRigidbody(), &body);
    EXPECT_NEAR(Centroid(box).x, 1.0f, 1e-5f);
    EXPECT_NEAR(Centroid(box).y, 0.0f, 1e-5f);
}

// A move carries the body along and leaves the box's matrix relative to it as it was, so the
// marked fixture may stay. Scale is part of the vertices and not of a Box2D body's transform, so a
// new scale needs new shapes.
TEST_F(Collider2DTest, MovingABodysObjectKeepsItsFixturesAndScalingRemakesThem)
{
    Rigidbody2D& body = MakeBody("body");
    BoxCollider2D& box = AddBox(body.GetGameObject());
    ASSERT_EQ(box.GetRigidbody(), &body);
    Mark(box);
    body.GetTransform().SetPosition(Vector3f(4.0f, 1.0f, 0.0f));
    EXPECT_FALSE(Remade(box));
    body.GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    ASSERT_EQ(box.GetShapeCount(), 1);
    EXPECT_TRUE(Remade(box));
}

TEST_F(Collider2DTest, MasksWithoutPositionRotationOrScaleNeverRemake)
{
    Orvik::GameObject& go = Make("box");
    BoxCollider2D& box = AddBox(go);
    Mark(box);
    // The matrix changes without a message, then messages of other kinds come.
    Manager().SetTransformMessageEnabled(false);
    // With messages off the box does not hear of this move, so its fixture is now out of date. A
    // remake in the loop below could then come only from the mask passed by hand.
    go.GetTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    Manager().SetTransformMessageEnabled(true);
    // The two single bits and both together; none of them stands for position, rotation or scale.
    for (int mask : {0x40, 0x80, 0xC0})
    {
        box.TransformChanged(mask);
        EXPECT_FALSE(Remade(box)) << mask;
    }
    // The same stale matrix with the position bit does remake the fixture, which proves that the
    // loop before had a change it could have acted on.
    box.TransformChanged(kChangedPosition);
    EXPECT_TRUE(Remade(box));
}

TEST_F(Collider2DTest, ReparentingUnderANewBodyMovesTheFixtures)
{
    Rigidbody2D& first = MakeBody("first");
    Rigidbody2D& second = MakeBody("second");
    Orvik::GameObject& child = Make("child", &first.GetTransform());
    BoxCollider2D& box = AddBox(child);
    ASSERT_EQ(box.GetRigidbody(), &first);
    // Keeping the local values leaves the child's matrix relative to its body the same under
    // either parent. The change of body itself has to move the fixtures, since a comparison of
    // matrices would find no difference.
    child.GetTransform().SetParent(&second.GetTransform(), kKeepLocalValues);
    ASSERT_EQ(box.GetShapeCount(), 1);
    EXPECT_EQ(box.GetRigidbody(), &second);
}

TEST_F(Collider2DTest, RemovingTheBodyMovesItsCollidersToTheGround)
{
    Rigidbody2D& body = MakeBody("body");
    BoxCollider2D& box = AddBox(body.GetGameObject());
    ASSERT_EQ(box.GetRigidbody(), &body);
    // Destroys the component and not its game object, so the box lives on and has to find its
    // place again. The reference `body` must not be used after this.
    DestroyObjectHighLevel(&body);
    ASSERT_EQ(box.GetShapeCount(), 1);
    EXPECT_EQ(box.GetBody(), GetPhysicsGroundBody2D());
}

TEST_F(Collider2DTest, MaterialAndItsFallbacks)
{
    PhysicsMaterial2D* material = static_cast<PhysicsMaterial2D*>(Object::Produce(62, 0, kMemBaseObject, kCreateRegistered));
    material->SetFriction(0.9f);
    material->SetBounciness(0.3f);
    Orvik::GameObject& go = Make("box");
    BoxCollider2D& box = AddBox(go);
    // No material is set yet, so these are the built-in values: friction 0.4, no bounce, density
    // 1.
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetDensity(), 1.0f);

    box.SetMaterial(material);
    // Turned into a trigger after the material was set, so the checks below also show that the
    // change of the trigger flag keeps the material's friction and bounciness.
    box.SetIsTrigger(true);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.9f);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.3f);
    EXPECT_TRUE(box.GetFixtures()[0]->IsSensor());

    // The material is deleted: with no default material in the settings the
    // built-in values count.
    DestroySingleObject(material);
    // This setter brings the fixture up to date with the deleted material. The test says nothing
    // of what the fixture carries between the deletion and this call.
    box.SetIsTrigger(false);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.0f);
}

TEST_F(Collider2DTest, OffsetWithinEpsilonDoesNotRemake)
{
    BoxCollider2D& box = AddBox(Make("box"));
    Mark(box);
    // A shift of 0.000005 counts as no change and the marked fixture stays, while 0.5 below is a
    // real one and appears in full in the centroid.
    box.SetOffset(Vector2f(0.000005f, 0.0f));
    EXPECT_FALSE(Remade(box));
    box.SetOffset(Vector2f(0.5f, 0.0f));
    EXPECT_TRUE(Remade(box));
    EXPECT_NEAR(Centroid(box).x, 0.5f, 1e-5f);
}

// Box2D widens a polygon's box by the polygon's radius, so the box taken straight from the fixture
// would reach a little past 0.5. The tolerance of 1e-6 is tight enough to notice if that skin were
// left in.
TEST_F(Collider2DTest, BoundsOfAUnitBoxLeaveOutTheSkin)
{
    BoxCollider2D& box = AddBox(Make("box"));
    const AABB bounds = box.GetBounds();
    EXPECT_NEAR(bounds.GetExtent().x, 0.5f, 1e-6f);
    EXPECT_NEAR(bounds.GetExtent().y, 0.5f, 1e-6f);
    EXPECT_EQ(bounds.GetExtent().z, 0.0f);
}

TEST_F(Collider2DTest, OverlapPointOfADisabledOrInactiveColliderIsFalse)
{
    Orvik::GameObject& go = Make("box");
    BoxCollider2D& box = AddBox(go);
    // The unit box reaches 0.5 to each side, so x = 0.2 is inside and x = 0.7 is outside.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(0.2f, 0.2f)));
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.7f, 0.2f)));
    box.SetEnabled(false);
    EXPECT_EQ(box.GetShapeCount(), 0);
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.2f, 0.2f)));
    // Enabled again first, so that the next answer comes from the inactive object and not from the
    // disabled component.
    box.SetEnabled(true);
    go.SetSelfActive(false);
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0.2f, 0.2f)));
}

TEST_F(Collider2DTest, BoxSizeLimitsAndScaledTurnedBox)
{
    BoxCollider2D& box = AddBox(Make("box"));
    // The setter raises each side to 0.0001, but a box that small is still too small for a
    // polygon. The size is kept, no fixture is made, and the error state reports it.
    box.SetSize(Vector2f(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(box.GetSize().x, 0.0001f);
    EXPECT_FLOAT_EQ(box.GetSize().y, 0.0001f);
    EXPECT_EQ(box.GetShapeCount(), 0);
    EXPECT_EQ(box.GetErrorState(), kNoShapes);

    Orvik::GameObject& go = Make("turned");
    go.GetTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    go.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), kPi / 6.0f));
    BoxCollider2D& turned = AddBox(go);
    ASSERT_EQ(turned.GetShapeCount(), 1);
    const std::vector<b2Vec2> points = WorldPolygon(turned);
    ASSERT_EQ(points.size(), 4u);
    // Opposite sides of a 2 x 1 box turned by 30 degrees.
    const float c = std::cos(kPi / 6.0f), s = std::sin(kPi / 6.0f);
    // Starting values on the far side of the expected 2 and 1, so the first edge replaces both.
    float longest = 0.0f, shortest = 10.0f;
    for (size_t i = 0; i < 4; ++i)
    {
        const b2Vec2 edge = points[(i + 1) % 4] - points[i];
        longest = std::max(longest, edge.Length());
        shortest = std::min(shortest, edge.Length());
        // The sides are 2 and 1 long, so 1.5 picks out the long pair. Only those run along the
        // turned x axis.
        if (edge.Length() > 1.5f)
        {
            // The cross product with the unit vector (c, s) is how far the edge strays from the 30
            // degree direction. Opposite sides run in opposite directions, and both give zero.
            EXPECT_NEAR(std::fabs(b2Cross(edge, b2Vec2(c, s))), 0.0f, 1e-4f);
        }
    }
    EXPECT_NEAR(longest, 2.0f, 1e-4f);
    EXPECT_NEAR(shortest, 1.0f, 1e-4f);
}

TEST_F(Collider2DTest, CircleRadiusLimitsAndLossyScale)
{
    Orvik::GameObject& go = Make("circle");
    // The larger absolute scale of x and y counts: 0.5 * max(3, 2) = 1.5. The negative y scale
    // must not give a negative radius.
    go.GetTransform().SetLocalScale(Vector3f(3.0f, -2.0f, 1.0f));
    CircleCollider2D& circle = Add<CircleCollider2D>(go, 58);
    ASSERT_EQ(circle.GetShapeCount(), 1);
    EXPECT_NEAR(circle.GetFixtures()[0]->GetShape()->m_radius, 1.5f, 1e-5f);
    Mark(circle);
    circle.SetRadius(0.5000005f);
    // Compared exactly: a radius within the tolerance is not stored at all, so the old 0.5 stays
    // and no fixture is remade.
    EXPECT_EQ(circle.GetRadius(), 0.5f);
    EXPECT_FALSE(Remade(circle));
    // Raised to 0.0001, which the scale makes 0.0003 in the world. Unlike the box of the same
    // least size, a circle this small still gets a fixture, as Remade needs one to be true.
    circle.SetRadius(-1.0f);
    EXPECT_FLOAT_EQ(circle.GetRadius(), 0.0001f);
    EXPECT_TRUE(Remade(circle));
}

TEST_F(Collider2DTest, ShapesThatAreNotFiniteMakeNoFixture)
{
    // Offsets and scales from data or scripts that would put a shape at NaN
    // or out of the world's range: no fixture, and the collider says so.
    struct Case
    {
        const char* name;
        int classID;
        Vector2f offset;
        Vector3f scale;
    };
    const Case cases[] = {
        {"circle at a NaN offset", 58, Vector2f(kNaN, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)},
        {"circle at an infinite offset", 58, Vector2f(0.0f, kInf), Vector3f(1.0f, 1.0f, 1.0f)},
        {"circle under a NaN scale", 58, Vector2f(0.0f, 0.0f), Vector3f(kNaN, 1.0f, 1.0f)},
        {"box far beyond the range", 61, Vector2f(1e30f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)},
        {"edge at a NaN offset", 68, Vector2f(0.0f, kNaN), Vector3f(1.0f, 1.0f, 1.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Orvik::GameObject& go = Make(c.name);
        // The scale is set before the collider is added, so the NaN scale meets the first creation
        // of the shape. The bad offsets arrive through the setter, on a collider that already had
        // a shape.
        go.GetTransform().SetLocalScale(c.scale);
        Collider2D& collider = Add<Collider2D>(go, c.classID);
        collider.SetOffset(c.offset);
        EXPECT_TRUE(collider.GetFixtures().empty());
        EXPECT_EQ(collider.GetErrorState(), kNoShapes);
        // Back to a sound offset, the shape returns.
        go.GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
        // For the cases with a NaN offset the difference between old and new is NaN as well, so
        // the shortcut for nearly equal offsets must not take this call for no change. For the NaN
        // scale the offset was zero all along, and the restored scale has to bring the shape back.
        collider.SetOffset(Vector2f(0.0f, 0.0f));
        EXPECT_EQ(collider.GetShapeCount(), 1);
    }
}

TEST_F(Collider2DTest, WakingBesideAnEmptyComponentSlotStillMakesTheShape)
{
    // A component of the object that did not load leaves its slot empty.
    Orvik::GameObject& go = Make("slots");
    CircleCollider2D& circle = Add<CircleCollider2D>(go, 58);
    BoxCollider2D& box = AddBox(go);
    const int index = go.GetComponentIndex(&box);
    // Only the slot is emptied; the box itself stays alive, as in an object where one component is
    // missing. The circle then wakes a second time beside the null entry, which must neither stop
    // the search for an effector nor the creation of the shape.
    go.SetComponentAtIndexInternal(PPtr<Orvik::Component>(), index);
    circle.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(circle.GetAttachedEffector(), nullptr);
    EXPECT_EQ(circle.GetShapeCount(), 1);
    // The box goes back into its slot, so the object holds all its components again when the test
    // ends.
    go.SetComponentAtIndexInternal(PPtr<Orvik::Component>(&box), index);
}

TEST_F(Collider2DTest, EdgePointsAndShapeCount)
{
    EdgeCollider2D& edge = Add<EdgeCollider2D>(Make("edge"), 68);
    const Vector2f repeated[] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    ASSERT_TRUE(edge.SetPoints(repeated, 3));
    EXPECT_EQ(edge.GetPointCount(), 3);
    b2Vec2 mapped[3];
    Matrix4x4f identity;
    identity.SetIdentity();
    // All three points are stored, but the repeated one is dropped in the mapping, which leaves
    // two points and one segment. The buffer has room for every stored point, as nothing is
    // dropped when no two coincide.
    EXPECT_EQ(edge.TransformPoints(identity, mapped), 2);
    EXPECT_EQ(edge.GetShapeCount(), 1);

    const Vector2f close[] = {{0.0f, 0.0f}, {0.001f, 0.0f}};
    // Two points are enough for the setter, which returns true even though 0.001 is too short for
    // a segment. Success here means that the points were stored, not that there is a shape.
    ASSERT_TRUE(edge.SetPoints(close, 2));
    EXPECT_EQ(edge.GetShapeCount(), 0);
    EXPECT_EQ(edge.GetErrorState(), kNoShapes);

    // One point is refused and the two stored before stay untouched.
    EXPECT_FALSE(edge.SetPoints(close, 1));
    EXPECT_EQ(edge.GetPointCount(), 2);

    const Vector2f five[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 1.0f}, {3.0f, 1.0f}, {4.0f, 0.0f}};
    ASSERT_TRUE(edge.SetPoints(five, 5));
    // An edge collider counts as one shape however many segments it has, so here the shape count
    // is 1 and the fixture count 4.
    EXPECT_EQ(edge.GetShapeCount(), 1);
    EXPECT_EQ(edge.GetFixtures().size(), 4u);
    EXPECT_EQ(edge.GetEdgeCount(), 4);
    // The edges' boxes stay whole: the bounds reach the skin.
    EXPECT_GT(edge.GetBounds().GetExtent().x, 2.0f);
}

// A segment Box2D cannot take (a non-finite point's, or one whose squared
// length overflows) is left out and the others stay; a collider left with no
// segment has no shape.
TEST_F(Collider2DTest, EdgeSegmentsWithoutAFiniteLengthAreLeftOut)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        std::vector<Vector2f> points;
        size_t fixtures;
    };
    // In the first case both segments at the NaN point go and 1-2 and 2-3 stay; 0 and 1 are not
    // joined over the gap. In the third the first length is 6e19, whose square of 3.6e39 is past
    // the float limit of about 3.4e38. The second segment overflows as well with 9e38, so the last
    // one alone remains.
    const Case cases[] = {
        {{{0.0f, 0.0f}, {kNaN, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.0f}}, 2},
        {{{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, inf}}, 1},
        {{{-3e19f, 0.0f}, {3e19f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}, 1},
        {{{0.0f, 0.0f}, {inf, 0.0f}, {1.0f, 0.0f}}, 0},
        {{{kNaN, kNaN}, {kNaN, kNaN}}, 0},
    };
    // One collider serves all the cases, so each SetPoints also has to clear away the fixtures of
    // the case before.
    EdgeCollider2D& edge = Add<EdgeCollider2D>(Make("edge"), 68);
    for (const Case& c : cases)
    {
        // The index comes from the address, which works because c is a reference into the array
        // and not a copy.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ASSERT_TRUE(edge.SetPoints(c.points.data(), static_cast<int>(c.points.size())));
        EXPECT_EQ(edge.GetFixtures().size(), c.fixtures);
        EXPECT_EQ(edge.GetShapeCount(), c.fixtures == 0 ? 0 : 1);
        EXPECT_EQ(edge.GetErrorState(), c.fixtures == 0 ? kNoShapes : kNone);
        for (b2Fixture* fixture : edge.GetFixtures())
        {
            const b2EdgeShape& shape = *static_cast<const b2EdgeShape*>(fixture->GetShape());
            const float lengthSq = b2DistanceSquared(shape.m_vertex1, shape.m_vertex2);
            // Both halves are needed: an infinite length would pass the comparison with the slop
            // alone.
            EXPECT_TRUE(std::isfinite(lengthSq) && lengthSq > b2_linearSlop * b2_linearSlop);
        }
    }
}

// Damaged data can give a game object a body and a collider but no
// Transform: both wake without a body or a shape.
TEST_F(Collider2DTest, ABodyAndAColliderOnAnObjectWithoutATransformStayWithoutABodyOrShapes)
{
    Orvik::GameObject& go = CreateGameObject("no transform", nullptr);
    Rigidbody2D* body = static_cast<Rigidbody2D*>(Object::Produce(50, 0, kMemBaseObject, kCreateRegistered));
    BoxCollider2D* box = static_cast<BoxCollider2D*>(Object::Produce(61, 0, kMemBaseObject, kCreateRegistered));
    go.AddComponentInternal(body);
    go.AddComponentInternal(box);
    // Guards the premise of the test: adding the components must not have brought a Transform
    // along.
    ASSERT_EQ(go.QueryComponent<Transform>(), nullptr);
    // The body wakes first, so the box then wakes on an object whose rigidbody component has no
    // b2Body behind it.
    body->AwakeFromLoad(kDefaultAwakeFromLoad);
    box->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(body->GetBody(), nullptr);
    EXPECT_EQ(box->GetShapeCount(), 0);
    DestroyObjectHighLevel(&go);
}

TEST_F(Collider2DTest, StoredBoxOfTheFirstVersionAndItsConsistency)
{
    BoxCollider2D* loaded = static_cast<BoxCollider2D*>(Object::Produce(61, 0, kMemBaseObject, kCreateRegistered));
    StoredBoxV1 stored;
    // One NaN side resets the whole size to (1, 1) in CheckConsistency; the sound 2 is not kept.
    stored.size = Vector2f(kNaN, 2.0f);
    TypeTree tree;
    GenerateTree(stored, tree);
    SafeReadObjectFromBytes(*loaded, tree, WriteToBytes(stored));
    EXPECT_EQ(loaded->GetOffset().x, 0.0f);
    EXPECT_EQ(loaded->GetOffset().y, 0.0f);
    // Called by hand, since the test reads the bytes straight into the object and looks at the
    // offset before the size is put right.
    loaded->CheckConsistency();
    EXPECT_EQ(loaded->GetSize().x, 1.0f);
    EXPECT_EQ(loaded->GetSize().y, 1.0f);

    stored.center = Vector2f(0.25f, 0.5f);
    // A finite side below the limit is raised by itself: x becomes 0.0001 and y keeps its 3. The
    // tree made for the first read still fits, as only values changed and not the layout.
    stored.size = Vector2f(0.0f, 3.0f);
    SafeReadObjectFromBytes(*loaded, tree, WriteToBytes(stored));
    EXPECT_EQ(loaded->GetOffset().x, 0.25f);
    loaded->CheckConsistency();
    EXPECT_FLOAT_EQ(loaded->GetSize().x, 0.0001f);
    EXPECT_EQ(loaded->GetSize().y, 3.0f);
    DestroySingleObject(loaded);
}

// Triggers add nothing to the body's mass. With no solid shape to work from, the mass is the
// component's own 3 and the inertia falls back to 1.
TEST_F(Collider2DTest, ABodyOfTriggersOnlyHasItsOwnMassAndInertiaOne)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetMass(3.0f);
    BoxCollider2D& box = AddBox(body.GetGameObject());
    box.SetIsTrigger(true);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 3.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetInertia(), 1.0f);
    box.SetIsTrigger(false);
    // A solid unit square of mass 3 has 3 * (1 + 1) / 12 = 0.5 about its centre. The test asks
    // just that the fallback value is gone.
    EXPECT_NE(body.GetBody()->GetInertia(), 1.0f);
}

TEST_F(Collider2DTest, PolygonRules)
{
    struct Case
    {
        std::vector<b2Vec2> points;
        bool valid;
    };
    // The small triangle is refused though its area of 0.0008 is far above float epsilon, because
    // its corners lie too close together. The quad with one side of 0.04 still has three corners
    // well apart and passes. The first case and the straight line fail for want of area.
    const Case cases[] = {
        {{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0000001f}}, false},
        {{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}, true},
        {{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.04f}, {0.0f, 1.0f}}, true},
        {{{0.0f, 0.0f}, {0.04f, 0.0f}, {0.0f, 0.04f}}, false},
        {{{0.0f, 0.0f}, {1.0f, 0.0f}}, false},
        {{{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}}, false},
        {{{0.0f, 0.0f}, {kNaN, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolygonCollider2D::ValidatePolygonShape(c.points.data(), static_cast<int>(c.points.size())), c.valid) << c.points.size();
    // More than eight points is refused.
    b2Vec2 many[9];
    // Steps of 0.6 radians span 4.8, less than a full turn, so the nine points form a sound convex
    // outline and the count is the one reason to refuse it.
    for (int i = 0; i < 9; ++i)
        many[i].Set(std::cos(i * 0.6f), std::sin(i * 0.6f));
    EXPECT_FALSE(PolygonCollider2D::ValidatePolygonShape(many, 9));

    // Far from the origin, thin slivers are judged as the library judges
    // them: whatever passes gives the library a polygon of an area above
    // its epsilon.
    int accepted = 0;
    for (float offset : {1000.0f, 30000.0f, 250000.0f, 1000000.0f})
    {
        for (int k = 1; k <= 200; ++k)
        {
            // The height grows with the offset so that it stays near the spacing of floats there.
            // At 1,000,000 floats are 0.0625 apart and the heights run from 0.001 to 0.2, so many
            // corners are rounded onto the base line and others jump off it.
            const float height = static_cast<float>(k) * offset * 1e-9f;
            const b2Vec2 sliver[3] = {{offset, offset}, {offset + 0.75f, offset + height}, {offset + 0.3f, offset + 2.0f * height}};
            // Refusing a sliver is fine at any height; the rule tested is that an accepted one
            // gives a real polygon.
            if (!PolygonCollider2D::ValidatePolygonShape(sliver, 3))
                continue;
            ++accepted;
            b2PolygonShape polygon;
            polygon.Set(sliver, 3);
            b2MassData mass;
            polygon.ComputeMass(&mass, 1.0f);
            // With a density of 1 the mass is the area. The limit is the float epsilon.
            EXPECT_GT(mass.mass, 1.1920929e-7f) << offset << " " << height;
        }
    }
    // Without this the loop would also pass if every sliver were refused and nothing had been
    // checked.
    EXPECT_GT(accepted, 0);
}

TEST_F(Collider2DTest, IgnorePairsAndTouchingQuestions)
{
    BoxCollider2D& a = AddBox(Make("a"));
    BoxCollider2D& b = AddBox(Make("b"));
    EXPECT_FALSE(Manager().GetIgnoreCollision(&a, &b));
    Manager().IgnoreCollision(&a, &b, true);
    // Asked in the other order than it was set: a pair has no direction.
    EXPECT_TRUE(Manager().GetIgnoreCollision(&b, &a));
    EXPECT_FALSE(Manager().GetIgnoreCollision(&a, &a));
    EXPECT_FALSE(Manager().GetIgnoreCollision(&a, nullptr));
    Manager().IgnoreCollision(&a, &b, false);
    EXPECT_FALSE(Manager().GetIgnoreCollision(&a, &b));
    Manager().IgnoreCollision(&a, &b, true);
    // Drops the pairs of b even though b was the second of the two when the pair was made.
    Manager().DestroyColliderIgnoreCollisions(&b);
    EXPECT_FALSE(Manager().GetIgnoreCollision(&a, &b));

    // A null collider touches nothing.
    EXPECT_FALSE(a.IsTouching(nullptr));
    EXPECT_FALSE(Manager().IsTouching(nullptr, &a));
    // The mask holds every layer, so the null collider alone makes the answer false.
    EXPECT_FALSE(Manager().IsTouchingLayers(nullptr, ~0));
}

namespace
{
class PolygonCollider2DTest : public Collider2DTest
{
public:
    // The collider is made first and given its paths afterwards, so each test also replaces the
    // outline it started with.
    PolygonCollider2D& AddPolygon(const std::vector<std::vector<Vector2f>>& paths)
    {
        PolygonCollider2D& polygon = Add<PolygonCollider2D>(Make("polygon"), 60);
        SetPaths(polygon, paths);
        return polygon;
    }
    static void SetPaths(PolygonCollider2D& polygon, const std::vector<std::vector<Vector2f>>& paths)
    {
        // The count comes first because SetPath writes to a path that must already exist. It also
        // drops the paths left over from an earlier, longer outline.
        polygon.GetPoly().SetPathCount(static_cast<int>(paths.size()));
        for (size_t i = 0; i < paths.size(); ++i)
        {
            Polygon2D::TPath path(kMemPhysics2D);
            path.assign(paths[i].begin(), paths[i].end());
            polygon.GetPoly().SetPath(static_cast<int>(i), path);
        }
        // GetPoly gives plain access to the data, so the shapes are rebuilt here, once, after the
        // last path is in place.
        polygon.RefreshPoly();
    }
    // Counter-clockwise from the lower left corner, with sides of 2 * half. Squares made here all
    // wind the same way, so a hole comes from the overlap of paths and not from their direction.
    static std::vector<Vector2f> Square(float half, float cx = 0.0f, float cy = 0.0f)
    {
        return {{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half}, {cx - half, cy + half}};
    }
    // With a density of 1 the mass that Box2D computes is the area.
    static float PieceArea(const b2Fixture* fixture)
    {
        b2MassData mass;
        fixture->GetShape()->ComputeMass(&mass, 1.0f);
        return mass.mass;
    }
};
} // namespace

TEST_F(PolygonCollider2DTest, SquareWithAHoleCoversExactlyTheRing)
{
    PolygonCollider2D& polygon = AddPolygon({Square(2.0f), Square(1.0f)});
    // A ring is not convex, so it cannot be one piece.
    ASSERT_GT(polygon.GetShapeCount(), 1);
    EXPECT_EQ(polygon.GetErrorState(), kNone);
    float area = 0.0f;
    for (const b2Fixture* fixture : polygon.GetFixtures())
    {
        const b2PolygonShape& piece = *static_cast<const b2PolygonShape*>(fixture->GetShape());
        EXPECT_LE(piece.m_count, 8);
        // Convex: every turn the same way.
        for (int i = 0; i < piece.m_count; ++i)
        {
            // Three corners in a row, wrapping at the end so that the turns at the last and first
            // corners are tested too.
            const b2Vec2 a = piece.m_vertices[i], b = piece.m_vertices[(i + 1) % piece.m_count],
                         c = piece.m_vertices[(i + 2) % piece.m_count];
            // The small negative allowance is for rounding at corners that lie almost on a line.
            EXPECT_GE(b2Cross(b - a, c - b), -1e-5f);
        }
        // Nothing of the hole.
        EXPECT_FALSE(fixture->TestPoint(b2Vec2(0.0f, 0.0f)));
        EXPECT_FALSE(fixture->TestPoint(b2Vec2(0.9f, 0.9f)));
        area += PieceArea(fixture);
    }
    // The outer square has 4 * 4 = 16 and the hole 2 * 2 = 4. A gap between the pieces would bring
    // the sum below 12 and an overlap above it.
    EXPECT_NEAR(area, 12.0f, 1e-3f);
}

TEST_F(PolygonCollider2DTest, OutlinesThatGiveNoPiece)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<Vector2f>> paths;
    };
    // A first path of two points leaves the collider empty even though the second is a sound
    // triangle. A first path with a NaN is merely skipped, as the dodecagon test shows. The square
    // shrunk below the weld has sides of 0.02.
    const Case cases[] = {
        {"two identical squares cancel", {Square(1.0f), Square(1.0f)}},
        {"shrunk below the weld", {Square(0.01f)}},
        {"first path of two points", {{{0.0f, 0.0f}, {1.0f, 0.0f}}, {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}}},
        {"no path", {}},
        {"far away", {Square(1.0f, 2000000.0f, 0.0f)}},
    };
    for (const Case& c : cases)
    {
        PolygonCollider2D& polygon = AddPolygon(c.paths);
        EXPECT_EQ(polygon.GetShapeCount(), 0) << c.name;
        EXPECT_EQ(polygon.GetErrorState(), kNoShapes) << c.name;
    }
}

TEST_F(PolygonCollider2DTest, DodecagonSplitsAndANaNPathIsIgnored)
{
    std::vector<Vector2f> dodecagon;
    for (int i = 0; i < 12; ++i)
        dodecagon.push_back(Vector2f(std::cos(i * kPi / 6.0f), std::sin(i * kPi / 6.0f)));
    PolygonCollider2D& polygon = AddPolygon({dodecagon});
    // Twelve corners are more than the eight a Box2D polygon may have, so at least two pieces are
    // needed.
    EXPECT_GE(polygon.GetShapeCount(), 2);
    EXPECT_EQ(polygon.GetErrorState(), kNone);

    std::vector<Vector2f> broken = Square(1.0f, 5.0f, 0.0f);
    // One bad coordinate drops the whole path and not just its corner.
    broken[1].x = kNaN;
    SetPaths(polygon, {broken, Square(1.0f)});
    ASSERT_GT(polygon.GetShapeCount(), 0);
    EXPECT_TRUE(polygon.OverlapPoint(Vector2f(0.0f, 0.0f)));
    // The middle of the broken square, which would be covered if its other three corners had been
    // used.
    EXPECT_FALSE(polygon.OverlapPoint(Vector2f(5.0f, 0.0f)));
}

TEST_F(PolygonCollider2DTest, DroppedAndKeptPiecesGiveRemovedShapes)
{
    // A big square and, apart from it, a sliver too thin to weld.
    PolygonCollider2D& polygon = AddPolygon({Square(1.0f), {{5.0f, 0.0f}, {5.03f, 0.0f}, {5.03f, 0.03f}, {5.0f, 0.03f}}});
    EXPECT_GT(polygon.GetShapeCount(), 0);
    // Tells a partly lost outline from an empty one: kNoShapes is for a collider left with
    // nothing, as in the outlines that give no piece.
    EXPECT_EQ(polygon.GetErrorState(), kRemovedShapes);
}

TEST_F(PolygonCollider2DTest, PrimitivesAndStoredNames)
{
    PolygonCollider2D& polygon = AddPolygon({Square(1.0f)});
    polygon.CreatePrimitive(4, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), true);
    const Polygon2D::TPath& diamond = polygon.GetPoly().GetPath(0);
    ASSERT_EQ(diamond.size(), 4u);
    // The corners start at the top and go clockwise, a quarter turn each. The exact order matters,
    // as the loop compares by index.
    const Vector2f expected[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(diamond[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(diamond[i].y, expected[i].y, 1e-5f) << i;
    }
    EXPECT_EQ(polygon.GetShapeCount(), 1);
    polygon.Reset();
    // The path is fetched again because Reset replaces the outline, and `diamond` referred to the
    // old one. The default outline has five corners.
    EXPECT_EQ(polygon.GetPoly().GetPath(0).size(), 5u);

    TypeTree tree;
    GenerateObjectTree(polygon, tree);
    std::vector<std::string> names;
    // Walks the top-level fields alone, in the order they are stored, so the last name is that of
    // the outline.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(field.Name());
    EXPECT_EQ(names.back(), "m_Points");
}

namespace
{
class Contacts2DTest : public Collider2DTest
{
public:
    // A body with a unit box at the position.
    BoxCollider2D& BodyBox(const char* name, const Vector3f& position, bool kinematic = false)
    {
        Rigidbody2D& body = MakeBody(name, position);
        body.SetIsKinematic(kinematic);
        // Without gravity the bodies do not fall, so contacts begin and end through what each test
        // does and through the solver pushing overlapping boxes apart.
        body.SetGravityScale(0.0f);
        return AddBox(body.GetGameObject());
    }
    // Null when the listener has no record of the pair, which is how the tests see that a contact
    // is over.
    const Collision2D* Record(BoxCollider2D& a, BoxCollider2D& b) { return g_Physics2DState.listener.FindCollision(&a, &b); }
};
} // namespace

TEST_F(Contacts2DTest, TouchingPairIsReportedAndIgnoringItEndsTheContact)
{
    BoxCollider2D& a = BodyBox("a", Vector3f(0.0f, 0.0f, 0.0f));
    // Unit boxes with centres 0.5 apart overlap by half a unit, so they touch from the first step.
    BoxCollider2D& b = BodyBox("b", Vector3f(0.5f, 0.0f, 0.0f));
    Manager().FixedUpdate();
    ASSERT_NE(Record(a, b), nullptr);
    EXPECT_TRUE(Record(a, b)->reported);
    // One fixed update both finds the contact and reports it, so the record has already moved on
    // to the stay state.
    EXPECT_EQ(Record(a, b)->state, Collision2D::kStay);
    EXPECT_TRUE(a.IsTouching(&b));
    EXPECT_TRUE(b.IsTouchingLayers(1 << a.GetGameObject().GetLayer()));
    // An empty mask matches no layer, even while a contact is there.
    EXPECT_FALSE(b.IsTouchingLayers(0));

    // The contact is filtered again at the next step, ends there, and the
    // exit goes out in that step's report.
    Manager().IgnoreCollision(&a, &b, true);
    Manager().FixedUpdate();
    EXPECT_EQ(Record(a, b), nullptr);
    EXPECT_FALSE(a.IsTouching(&b));
}

TEST_F(Contacts2DTest, KinematicPairsTouchOnlyThroughATrigger)
{
    BoxCollider2D& a = BodyBox("a", Vector3f(0.0f, 0.0f, 0.0f), true);
    BoxCollider2D& b = BodyBox("b", Vector3f(0.5f, 0.0f, 0.0f), true);
    Manager().FixedUpdate();
    // Box2D makes no contact between two bodies when neither is dynamic. The second half shows
    // that a trigger on either side is the exception here.
    EXPECT_FALSE(a.IsTouching(&b));
    b.SetIsTrigger(true);
    Manager().FixedUpdate();
    ASSERT_NE(Record(a, b), nullptr);
    EXPECT_TRUE(Record(a, b)->trigger);
}

TEST_F(Contacts2DTest, DisablingATouchingColliderDropsItsRecordsSilently)
{
    BoxCollider2D& a = BodyBox("a", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D& b = BodyBox("b", Vector3f(0.5f, 0.0f, 0.0f));
    Manager().FixedUpdate();
    ASSERT_NE(Record(a, b), nullptr);
    // Takes b's fixtures away between two steps, so their contact ends outside the simulation.
    b.SetEnabled(false);
    // No exit: the record is marked none and goes at the report.
    ASSERT_NE(Record(a, b), nullptr);
    EXPECT_EQ(Record(a, b)->state, Collision2D::kNone);
    Manager().FixedUpdate();
    EXPECT_EQ(Record(a, b), nullptr);
}

TEST_F(Contacts2DTest, ReCreatedColliderThatTouchesAgainKeepsItsStay)
{
    BoxCollider2D& a = BodyBox("a", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D& b = BodyBox("b", Vector3f(0.5f, 0.0f, 0.0f));
    Manager().FixedUpdate();
    // Large enough to remake the fixture and small enough to leave the boxes overlapping. The
    // record waits in the recreating state, so the next step can go on with the stay and need not
    // send an exit and a new enter.
    b.SetOffset(Vector2f(0.1f, 0.0f));
    ASSERT_NE(Record(a, b), nullptr);
    EXPECT_EQ(Record(a, b)->state, Collision2D::kRecreating);
    Manager().FixedUpdate();
    ASSERT_NE(Record(a, b), nullptr);
    EXPECT_EQ(Record(a, b)->state, Collision2D::kStay);
    EXPECT_TRUE(Record(a, b)->reported);

    // Moved apart by the re-creation: exit at the next report.
    b.SetOffset(Vector2f(10.0f, 0.0f));
    Manager().FixedUpdate();
    EXPECT_EQ(Record(a, b), nullptr);
}

TEST_F(Contacts2DTest, IgnoredLayersAndDisabledCollidersNeverTouch)
{
    BoxCollider2D& a = BodyBox("a", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider2D& b = BodyBox("b", Vector3f(20.0f, 0.0f, 0.0f));
    // The layers and their rule are set while the boxes are 20 apart, so no contact exists before
    // the filter does. The move that follows then brings them together under the rule.
    a.GetGameObject().SetLayer(3);
    b.GetGameObject().SetLayer(5);
    settings->IgnoreLayerCollision(3, 5, true);
    b.GetGameObject().GetTransform().SetPosition(Vector3f(0.5f, 0.0f, 0.0f));
    Manager().FixedUpdate();
    EXPECT_EQ(Record(a, b), nullptr);
    // The layers may touch again before a is disabled, so the second check rests on the disabled
    // collider alone.
    settings->IgnoreLayerCollision(3, 5, false);
    a.SetEnabled(false);
    Manager().FixedUpdate();
    EXPECT_EQ(Record(a, b), nullptr);
}

namespace
{
// The layout of a polygon collider whose outline is stored under "m_Poly", where the current one
// writes "m_Points". The fields before it follow the order of the calls in Transfer.
struct StoredOldPolygon
{
    PPtr<Object> gameObject;
    UInt8 enabled = 1;
    PPtr<Object> material;
    bool isTrigger = false, usedByEffector = false;
    Vector2f offset{0.0f, 0.0f};
    Polygon2D poly;
    static const char* GetTypeString() { return "PolygonCollider2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(usedByEffector, "m_UsedByEffector");
        transfer.Align();
        transfer.Transfer(offset, "m_Offset");
        transfer.Transfer(poly, "m_Poly");
    }
};
} // namespace

TEST_F(PolygonCollider2DTest, DataWithTheOldFieldNameLoads)
{
    StoredOldPolygon stored;
    const Vector2f triangle[] = {{0.0f, 0.0f}, {3.0f, 0.0f}, {0.0f, 3.0f}};
    // Gives one path of three points. Both the count and the x of 3 differ from the collider's
    // default outline of five corners, so a load that skipped the old name would fail the checks.
    stored.poly.SetPoints(triangle, 3);
    PolygonCollider2D* loaded = static_cast<PolygonCollider2D*>(Object::Produce(60, 0, kMemBaseObject, kCreateRegistered));
    TypeTree tree;
    GenerateTree(stored, tree);
    SafeReadObjectFromBytes(*loaded, tree, WriteToBytes(stored));
    ASSERT_EQ(loaded->GetPoly().GetPathCount(), 1);
    ASSERT_EQ(loaded->GetPoly().GetPath(0).size(), 3u);
    EXPECT_EQ(loaded->GetPoly().GetPath(0)[1].x, 3.0f);
    DestroySingleObject(loaded);
}
