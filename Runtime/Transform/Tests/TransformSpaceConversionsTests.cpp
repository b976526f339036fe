/*
 * Checks that a transform's conversions, cached world matrices and change messages agree with
 * independent answers, either worked out by hand or recomputed in glm. The glm side reads local
 * position, rotation and scale, multiplies up the parent chain and uses no cached matrix, so a
 * stale or wrongly combined cache shows up as a mismatch. Random values come from generators with
 * fixed seeds. Message checks read a log shared by the transforms under test, so setup has to
 * clear it before the call being measured.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <unordered_map>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Testing/TransformTestSupport.h"
#include "Testing/NearEquality.h"

namespace
{
// The world matrix the slow, obvious way: parent world times TRS, in glm.
glm::mat4 GlmLocal(const Transform& t)
{
    const Vector3f& p = t.GetLocalPosition();
    const Quaternionf& q = t.GetLocalRotation();
    const Vector3f& s = t.GetLocalScale();
    // Scale acts on a point first, then rotation, then translation. The glm quaternion constructor
    // takes w first, while Quaternionf is built as x, y, z, w; passing the components in the same
    // order would give a different rotation.
    return glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z)) * glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)) *
           glm::scale(glm::mat4(1.0f), glm::vec3(s.x, s.y, s.z));
}

glm::mat4 GlmWorld(const Transform& t)
{
    // The recursion ends at the transform without a parent, so the cost grows with depth on every
    // call. That is fine for single nodes and short chains; the large tree test computes its
    // expected matrices another way.
    return t.GetParent() != nullptr ? GlmWorld(*t.GetParent()) * GlmLocal(t) : GlmLocal(t);
}

::testing::AssertionResult MatchesGlm(const Matrix4x4f& m, const glm::mat4& g, float tolerance = 2e-4f)
{
    Matrix4x4f expected;
    for (int c = 0; c < 4; ++c)
    {
        // glm indexes by column first and Get takes the row first, hence the swapped indices.
        // Keeping the same order would compare against the transpose.
        for (int r = 0; r < 4; ++r)
            expected.Get(r, c) = g[c][r];
    }
    return MatricesNear(m, expected, tolerance);
}

Quaternionf RandomRotation(std::mt19937& rng)
{
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
    // C++ leaves the evaluation order of these three draws open, so one seed may give different
    // rotations on another compiler. The tests read the stored values back instead of expecting
    // fixed numbers.
    return EulerToQuaternion(Vector3f(angle(rng), angle(rng), angle(rng)));
}

void Randomize(Transform& t, std::mt19937& rng)
{
    std::uniform_real_distribution<float> position(-10.0f, 10.0f);
    std::uniform_real_distribution<float> scale(0.5f, 1.5f);
    // Both ends are included. 0, 4 and 5 reach the default, so about half of the transforms keep
    // unit scale; the rest split evenly between uniform, non-uniform and mirrored.
    std::uniform_int_distribution<int> kind(0, 5);
    Vector3f s(1, 1, 1);
    switch (kind(rng))
    {
    case 1:
        s = Vector3f(1.25f, 1.25f, 1.25f);
        break;
    case 2:
        s = Vector3f(scale(rng), scale(rng), scale(rng));
        break;
    case 3:
        // One negative axis makes the product of the scales negative, and x and y differ by at
        // least 1, so this is always classified as non-uniform and mirrored.
        s = Vector3f(-scale(rng), scale(rng), scale(rng));
        break;
    default:
        break;
    }
    t.SetLocalTRS(Vector3f(position(rng), position(rng), position(rng)), RandomRotation(rng), s);
}

// A root with one listening child, messages cleared.
struct RootWithChild
{
    // Members are initialized in declaration order: the scene must exist before root, and root
    // before child. The constructor body runs last, so it also clears messages logged while the
    // two were made.
    TestScene scene;
    Transform& root = scene.Make("root");
    Transform& child = scene.Make("child", &root);
    RootWithChild() { MessageLog().clear(); }
};
} // namespace

TEST(TransformSpace, PointConversionsThroughARotatedScaledParent)
{
    TestScene scene;
    Transform& root = scene.Make("root");
    Transform& child = scene.Make("child", &root);
    // A quarter turn about y, which takes +x to -z. The point (1, 0, 0) is scaled to (2, 0, 0),
    // turned to (0, 0, -2) and moved to (10, 0, -2).
    root.SetLocalTRS(Vector3f(10, 0, 0), Quaternionf(0, 0.7071068f, 0, 0.7071068f), Vector3f(2, 2, 2));
    EXPECT_VECTOR3_NEAR(child.TransformPoint(Vector3f(1, 0, 0)), Vector3f(10, 0, -2), 1e-4f);
    EXPECT_VECTOR3_NEAR(child.InverseTransformPoint(Vector3f(10, 0, -2)), Vector3f(1, 0, 0), 1e-4f);
    // Vectors skip the translation but keep the scale, giving length 2. The directions below skip
    // the scale too and keep length 1.
    EXPECT_VECTOR3_NEAR(child.TransformVector(Vector3f(1, 0, 0)), Vector3f(0, 0, -2), 1e-4f);
    EXPECT_VECTOR3_NEAR(child.InverseTransformVector(Vector3f(0, 0, -2)), Vector3f(1, 0, 0), 1e-4f);
    EXPECT_VECTOR3_NEAR(child.TransformDirection(Vector3f(1, 0, 0)), Vector3f(0, 0, -1), 1e-4f);
    EXPECT_VECTOR3_NEAR(child.InverseTransformDirection(Vector3f(0, 0, -1)), Vector3f(1, 0, 0), 1e-4f);
    // Gives the position the transform would need for its local offset to land on the given point.
    // The offset becomes (0, 0, -2) in world space, and (0, 0, 0) minus that is (0, 0, 2); the
    // current position of 10 on x plays no part.
    EXPECT_VECTOR3_NEAR(child.TransformPointWithLocalOffset(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), Vector3f(0, 0, 2), 1e-4f);
}

TEST(TransformSpace, InverseConversionsTreatTypeZeroAsUnscaledAndZeroScaleSafely)
{
    TestScene scene;
    Transform& nearlyOne = scene.Make("nearlyOne");
    // The difference of 0.00005 is inside the 1e-4 tolerance, so the type says no scale. The
    // inverse goes by the type and returns exactly 2, while the forward conversion still
    // multiplies by the stored scale and returns 2.0001.
    nearlyOne.SetLocalScale(Vector3f(1, 1.00005f, 1));
    EXPECT_EQ(nearlyOne.GetLocalTransformType(), kTransformNoScale);
    EXPECT_EQ(nearlyOne.InverseTransformPoint(Vector3f(0, 2, 0)).y, 2.0f);
    EXPECT_EQ(nearlyOne.TransformPoint(Vector3f(0, 2, 0)).y, 2.0001f);

    Transform& flat = scene.Make("flat");
    // Dividing by the scale gives 4 / 2 = 2 and 6 / 1 = 6. The axis with zero scale has no inverse
    // and must yield 0, not infinity or NaN.
    flat.SetLocalScale(Vector3f(2, 0, 1));
    const Vector3f p = flat.InverseTransformPoint(Vector3f(4, 5, 6));
    EXPECT_EQ(p, Vector3f(2, 0, 6));
    const Vector3f v = flat.InverseTransformVector(Vector3f(4, 5, 6));
    EXPECT_EQ(v, Vector3f(2, 0, 6));
}

TEST(TransformSpace, WorldScaleAndMirroring)
{
    TestScene scene;
    Transform& parent = scene.Make("parent");
    Transform& child = scene.Make("child", &parent);
    parent.SetLocalScale(Vector3f(3, 1, 1));
    child.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_VECTOR3_NEAR(child.GetWorldScaleLossy(), Vector3f(6, 2, 2), 1e-4f);

    // Although all three axes are equal, a negative uniform scale is classified as non-uniform and
    // mirrored.
    parent.SetLocalScale(Vector3f(-1, -1, -1));
    EXPECT_EQ(parent.GetLocalTransformType(), kTransformNonUniformScale | kTransformMirrored);
    child.SetLocalScale(Vector3f(-1, 1, 1));
    Matrix4x4f m;
    // Types combine down the chain by XOR for the mirrored bit and OR for the scale bits. Parent
    // and child are both mirrored, so that bit drops out and the non-uniform bit stays.
    const TransformType type = child.CalculateTransformMatrix(m);
    // Two mirrorings cancel.
    EXPECT_EQ(type & kTransformMirrored, 0);
    EXPECT_EQ(type, kTransformNonUniformScale);
    EXPECT_TRUE(MatchesGlm(m, GlmWorld(child)));
    Vector3f position;
    Quaternionf rotation;
    EXPECT_EQ(child.GetPositionAndRotationWithTransformType(position, rotation), type);
}

TEST(TransformSpace, LongUncachedChainsMatchTheShortMethod)
{
    for (int depth : {40, 100})
    {
        TestScene scene;
        std::mt19937 rng(depth);
        std::vector<Transform*> chain;
        for (int i = 0; i < depth; ++i)
        {
            Transform& t = scene.Make("node", i > 0 ? chain.back() : nullptr, false);
            // Unit scale keeps the product of many matrices from growing or shrinking, so rounding
            // is the main source of error. The looser 1e-3 tolerance leaves room for it over up to
            // 100 rotations.
            t.SetLocalTRS(Vector3f(0.1f, 0.2f, 0), RandomRotation(rng), Vector3f(1, 1, 1));
            chain.push_back(&t);
        }
        Matrix4x4f m;
        chain.back()->CalculateTransformMatrix(m);
        EXPECT_TRUE(chain.back()->HasCachedMatrix());
        EXPECT_TRUE(MatchesGlm(m, GlmWorld(*chain.back()), 1e-3f)) << depth;
        // Walks from the deepest node to the root, so each ancestor is also checked after the
        // deepest matrix has been computed through it.
        for (int i = depth - 1; i >= 0; --i)
            EXPECT_TRUE(MatchesGlm(chain[i]->GetLocalToWorldMatrix(), GlmWorld(*chain[i]), 1e-3f)) << depth << " " << i;
    }
}

TEST(TransformSpace, WorldMatricesOfALargeTreeMatchANaiveRecomputation)
{
    const int kCount = 100000;
    const int kBranching = 4;
    TestScene scene;
    std::mt19937 rng(1234);
    std::vector<Transform*> nodes;
    nodes.reserve(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        Transform& t = scene.Produce<Transform>(CLASS_Transform);
        // The constructor leaves the local scale at zero; Reset sets it to one.
        t.Reset();
        // Nodes 1 to 4 hang under node 0, nodes 5 to 8 under node 1, and so on. A parent's index
        // is always lower than its child's, and 100000 nodes reach a depth of 9.
        if (i > 0)
            t.SetParent(nodes[(i - 1) / kBranching], kKeepLocalValues);
        Randomize(t, rng);
        nodes.push_back(&t);
    }

    // Lets the check follow the parent each transform really reports instead of repeating the
    // index formula used to build the tree.
    std::unordered_map<const Transform*, int> indexOf;
    for (int i = 0; i < kCount; ++i)
        indexOf[nodes[i]] = i;
    // The same products as GlmWorld, each parent's world matrix computed once
    // per check instead of once per descendant: every node was made after its
    // parent, so a parent's matrix is ready when its children need it.
    auto naiveWorlds = [&]()
    {
        std::vector<glm::mat4> worlds(kCount);
        for (int i = 0; i < kCount; ++i)
        {
            const Transform* parent = nodes[i]->GetParent();
            worlds[i] = parent != nullptr ? worlds[indexOf.at(parent)] * GlmLocal(*nodes[i]) : GlmLocal(*nodes[i]);
        }
        return worlds;
    };
    auto verify = [&](const std::vector<int>& order)
    {
        // Recomputed on every call, because the transforms are changed between the two checks.
        const std::vector<glm::mat4> expected = naiveWorlds();
        int mismatches = 0;
        for (int i : order)
        {
            Matrix4x4f m;
            nodes[i]->CalculateTransformMatrix(m);
            const ::testing::AssertionResult match = MatchesGlm(m, expected[i], 1e-3f);
            // The counter goes up only on a mismatch, so the first four are described and the rest
            // are only counted.
            if (!match && ++mismatches < 5)
                ADD_FAILURE() << "transform " << i << ": " << match.message();
        }
        return mismatches;
    };
    // Leaves first, then a shuffled order after some changes high in the tree.
    std::vector<int> order(kCount);
    for (int i = 0; i < kCount; ++i)
        order[i] = kCount - 1 - i;
    EXPECT_EQ(verify(order), 0);
    // The first 200 nodes lie at depth 4 or less, so one change can affect many descendants. A
    // cached matrix that survived the first check without being invalidated would fail the second.
    // The same node may be picked more than once.
    for (int i = 0; i < 50; ++i)
        Randomize(*nodes[rng() % 200], rng);
    std::shuffle(order.begin(), order.end(), rng);
    EXPECT_EQ(verify(order), 0);
}

TEST(TransformSpace, SettersCompareAndNotifyWithTheirMasks)
{
    const Quaternionf turn = EulerToQuaternion(Vector3f(0, 1, 0));
    struct Case
    {
        const char* name;
        std::function<void(Transform&)> apply;
        int mask; // 0: nothing is sent
    };
    // Masks are sums of bits: 1 for position, 2 for rotation, and 11 = 8 + 2 + 1 whenever scale is
    // involved. The "same" cases write the values the child already has and expect silence, but
    // SetLocalPositionAndRotation, SetPositionAndRotation and SetWorldRotationAndScale expect a
    // message even for unchanged values.
    const Case cases[] = {
        {"SetLocalPosition same", [](Transform& t) { t.SetLocalPosition(Vector3f(1, 2, 3)); }, 0},
        {"SetLocalPosition", [](Transform& t) { t.SetLocalPosition(Vector3f(1, 2, 4)); }, 1},
        {"SetLocalPosition NaN",
         [](Transform& t)
         {
             // NaN never compares equal to itself, so writing it again still counts as a change.
             // The log is cleared in between so that only the second write is measured.
             t.SetLocalPosition(Vector3f(std::numeric_limits<float>::quiet_NaN(), 2, 3));
             MessageLog().clear();
             t.SetLocalPosition(Vector3f(std::numeric_limits<float>::quiet_NaN(), 2, 3));
         },
         1},
        {"SetLocalRotation same", [&](Transform& t) { t.SetLocalRotation(turn); }, 0},
        {"SetLocalRotation", [](Transform& t) { t.SetLocalRotation(Quaternionf::identity()); }, 2},
        {"SetLocalScale same", [](Transform& t) { t.SetLocalScale(Vector3f(1, 1, 1)); }, 0},
        {"SetLocalScale", [](Transform& t) { t.SetLocalScale(Vector3f(1, 2, 1)); }, 11},
        {"SetLocalPositionAndRotation", [&](Transform& t) { t.SetLocalPositionAndRotation(Vector3f(1, 2, 3), turn); }, 3},
        {"SetLocalTRS same", [&](Transform& t) { t.SetLocalTRS(Vector3f(1, 2, 3), turn, Vector3f(1, 1, 1)); }, 0},
        {"SetLocalTRS no scale", [&](Transform& t) { t.SetLocalTRS(Vector3f(0, 2, 3), turn, Vector3f(1, 1, 1)); }, 3},
        {"SetLocalTRS scale", [&](Transform& t) { t.SetLocalTRS(Vector3f(1, 2, 3), turn, Vector3f(2, 2, 2)); }, 11},
        {"SetPosition", [](Transform& t) { t.SetPosition(Vector3f(0, 0, 0)); }, 1},
        {"SetRotation", [](Transform& t) { t.SetRotation(Quaternionf::identity()); }, 2},
        {"SetPositionAndRotation", [](Transform& t) { t.SetPositionAndRotation(t.GetPosition(), t.GetRotation()); }, 3},
        {"SetWorldRotationAndScale", [](Transform& t) { t.SetWorldRotationAndScale(t.GetWorldRotationAndScale()); }, 11},
        {"RotateAroundLocal", [](Transform& t) { t.RotateAroundLocal(Vector3f(0, 0, 1), 0.5f); }, 2},
        {"RotateAroundLocalSafe tiny axis", [](Transform& t) { t.RotateAroundLocalSafe(Vector3f(0.001f, 0, 0), 0.5f); }, 0},
        {"RotateAroundSafe tiny axis", [](Transform& t) { t.RotateAroundSafe(Vector3f(0, 0.001f, 0), 0.5f); }, 0},
        {"silent", [](Transform& t) { t.SetPositionAndRotationWithoutNotification(Vector3f(5, 5, 5), Quaternionf::identity()); }, 0},
    };
    for (const Case& c : cases)
    {
        RootWithChild p;
        p.root.SetLocalPosition(Vector3f(-1, 0, 0));
        p.child.SetLocalTRS(Vector3f(1, 2, 3), turn, Vector3f(1, 1, 1));
        // A new transform starts with position, rotation and scale bits pending, and its first
        // notification adds them to the mask. The setup has to use them up and its messages be
        // cleared, or the masks below would carry extra bits.
        MessageLog().clear();
        c.apply(p.child);
        if (c.mask == 0)
        {
            EXPECT_TRUE(MessageLog().empty()) << c.name;
            continue;
        }
        // Compares the whole log, so a second message, or one from the root, fails the case as
        // well.
        const std::vector<ReceivedMessage> expected = {{"child", "OnTransformChanged", c.mask}};
        EXPECT_EQ(MessageLog(), expected) << c.name;
    }
}

TEST(TransformSpace, WorldSettersLandWhereAsked)
{
    RootWithChild p;
    p.root.SetLocalTRS(Vector3f(3, -2, 1), EulerToQuaternion(Vector3f(0.4f, 1.2f, -0.3f)), Vector3f(2, 2, 2));
    const Quaternionf target = EulerToQuaternion(Vector3f(-0.5f, 0.25f, 2.0f));
    p.child.SetPositionAndRotation(Vector3f(7, 8, 9), target);
    EXPECT_VECTOR3_NEAR(p.child.GetPosition(), Vector3f(7, 8, 9), 1e-4f);
    // q and -q are the same rotation, so the dot product of two matching unit quaternions may be 1
    // or -1.
    EXPECT_NEAR(std::fabs(Dot(p.child.GetRotation(), target)), 1.0f, 1e-5f);
    p.child.SetPositionWithLocalOffset(Vector3f(1, 1, 1), Vector3f(0, 1, 0));
    EXPECT_VECTOR3_NEAR(p.child.TransformPoint(Vector3f(0, 1, 0)), Vector3f(1, 1, 1), 1e-4f);

    // RotateAround turns about the world axis.
    const Quaternionf before = p.child.GetRotation();
    p.child.RotateAround(Vector3f(0, 0, 1), 0.7f);
    // Multiplying the turn on the left applies it in world space; on the right it would turn about
    // the child's own axis.
    const Quaternionf expected = AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7f) * before;
    EXPECT_NEAR(std::fabs(Dot(p.child.GetRotation(), expected)), 1.0f, 1e-5f);
    // The axis has length 2, yet the expected result uses the unit axis: only its direction may
    // count.
    p.child.RotateAroundSafe(Vector3f(0, 0, 2), 0.7f);
    EXPECT_NEAR(std::fabs(Dot(p.child.GetRotation(), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7f) * expected)), 1.0f, 1e-5f);

    // The safe rotation setter turns a zero quaternion into the identity.
    p.root.SetRotationSafe(Quaternionf(0, 0, 0, 0));
    // This transform has no parent, so its local rotation is also its world rotation.
    EXPECT_EQ(p.root.GetLocalRotation(), Quaternionf::identity());
}

TEST(TransformSpace, EulerAnglesRoundTripInDegrees)
{
    TestScene scene;
    Transform& t = scene.Make("t");
    t.SetLocalEulerAngles(Vector3f(30, 45, 60));
    EXPECT_VECTOR3_NEAR(t.GetLocalEulerAngles(), Vector3f(30, 45, 60), 1e-3f);
    // Fixes the axis order: z is applied first, then x, then y. The round trip above would also
    // pass with another order, as long as both directions used it.
    const glm::quat expected = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)) *
                               glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)) *
                               glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 0, 1));
    const Quaternionf& q = t.GetLocalRotation();
    EXPECT_NEAR(std::fabs(q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w), 1.0f, 1e-5f);
}

TEST(TransformSpace, CacheIsStaleAfterSilentWritesUntilInvalidated)
{
    RootWithChild p;
    Matrix4x4f before;
    // Fills the child's cache, which the silent write below must leave untouched.
    p.child.CalculateTransformMatrix(before);
    p.child.SetPositionWithoutNotification(Vector3f(50, 0, 0));
    EXPECT_TRUE(MessageLog().empty());
    EXPECT_EQ(p.child.GetLocalToWorldMatrix().GetPosition(), before.GetPosition());
    // Called on the root because it clears the cached flag on every descendant too. The child's
    // next read then recomputes its matrix and sees x = 50.
    p.root.SetCacheDirty();
    EXPECT_VECTOR3_NEAR(p.child.GetLocalToWorldMatrix().GetPosition(), Vector3f(50, 0, 0), 1e-4f);

    // q and -q are the same rotation: nothing is recorded.
    const Quaternionf q = p.child.GetLocalRotation();
    p.child.SetLocalRotationOnCompareWithoutNotification(Quaternionf(-q.x, -q.y, -q.z, -q.w));
    EXPECT_EQ(p.child.GetPendingChanges(), 0);
    // The silent setter sends nothing but records the scale bit for a later notification. The
    // transform type has to change at once, since conversions depend on it.
    p.child.SetLocalScaleOnCompareWithoutNotification(Vector3f(2, 1, 1));
    EXPECT_EQ(p.child.GetPendingChanges(), kChangedScale);
    EXPECT_EQ(p.child.GetLocalTransformType(), kTransformNonUniformScale);
}

TEST(TransformSpace, OtherMatricesAgreeWithTheWorldMatrix)
{
    RootWithChild p;
    // A uniform root over a non-uniform child: when the types combine, the non-uniform bit
    // replaces the uniform one.
    p.root.SetLocalTRS(Vector3f(3, -2, 1), EulerToQuaternion(Vector3f(0.4f, 1.2f, -0.3f)), Vector3f(2, 2, 2));
    p.child.SetLocalTRS(Vector3f(1, 0, 4), EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f)), Vector3f(1, 3, 0.5f));
    const glm::mat4 world = GlmWorld(p.child);
    EXPECT_TRUE(MatchesGlm(p.child.GetLocalToWorldMatrix(), world));
    EXPECT_TRUE(MatchesGlm(p.child.GetWorldToLocalMatrix(), glm::inverse(world), 1e-3f));

    // TR without scale, and the scale delta that restores the full matrix.
    Matrix4x4f tr;
    // The returned type still describes the full chain's scale, although the matrix itself leaves
    // the scale out.
    const TransformType type = p.child.CalculateTransformMatrixDisableScale(tr);
    EXPECT_EQ(type, kTransformNonUniformScale);
    Matrix4x4f delta;
    p.child.CalculateTransformMatrixScaleDelta(delta);
    Matrix4x4f rebuilt = tr * delta;
    EXPECT_TRUE(MatchesGlm(rebuilt, world, 1e-3f));
    // a goes in holding the full world matrix. After the call, a times b must give that matrix
    // back.
    Matrix4x4f a = p.child.GetLocalToWorldMatrix();
    Matrix4x4f b;
    p.child.CalculateScaleOnlyMatrix(a, b);
    EXPECT_TRUE(MatchesGlm(a * b, world, 1e-3f));
    EXPECT_TRUE(MatchesGlm(p.child.GetLocalToWorldMatrixNoScale() * p.child.GetWorldToLocalMatrixNoScale(), glm::mat4(1.0f), 1e-4f));
}
