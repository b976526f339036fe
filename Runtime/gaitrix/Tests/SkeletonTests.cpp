// Skeletons and poses: the operations' edge cases, the loader's check, and
// one copied blob read by several worker threads at once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

using namespace gaitrix::skeleton;
using gaitrix::memory::GaitrixAllocator;
using math::float4;
using math::xform;

namespace
{
// Built on the first call and then shared by everything in this file, so memory goes back to the
// allocator it came from, whichever fixture or test releases it.
GaitrixAllocator& TestAllocator()
{
    static GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

// A skeleton of the given parents, node i with identifier 100 + i and, when
// `withAxes`, an axes record of its own; freed with its pose at the end.
struct TestRig
{
    // Both pointers are owned. A test may swap the arrays inside them for null, but has to put
    // them back before the destructor runs.
    Skeleton* skeleton;
    SkeletonPose* pose;

    // The parents are stored as given, without a check, so a test can build any hierarchy it
    // likes. An empty list gives a skeleton without nodes.
    explicit TestRig(const std::vector<SInt32>& parents, bool withAxes = false)
    {
        const UInt32 count = UInt32(parents.size());
        // Either one axes record per node or none at all; with axes, node i uses record i, so a
        // test can address both by the same index.
        skeleton = CreateSkeleton(count, withAxes ? count : 0, TestAllocator());
        for (UInt32 i = 0; i < count; ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            skeleton->m_Node[i].m_AxesId = withAxes ? SInt32(i) : -1;
            skeleton->m_ID[i] = 100 + i;
        }
        // Created after the skeleton because the pose takes its number of transforms from it.
        pose = CreateSkeletonPose(*skeleton, TestAllocator());
    }
    ~TestRig()
    {
        DestroySkeletonPose(pose, TestAllocator());
        DestroySkeleton(skeleton, TestAllocator());
    }
    // A copy would hold the same two pointers and its destructor would free them a second time.
    TestRig(const TestRig&) = delete;
    TestRig& operator=(const TestRig&) = delete;
};

// One more pose for a skeleton that a TestRig owns, used as a result buffer. Freeing it in the
// destructor matters because a failed ASSERT returns from the test at once.
struct Pose
{
    SkeletonPose* pose;
    explicit Pose(const Skeleton& skeleton) : pose(CreateSkeletonPose(skeleton, TestAllocator())) {}
    ~Pose() { DestroySkeletonPose(pose, TestAllocator()); }
    Pose(const Pose&) = delete;
    Pose& operator=(const Pose&) = delete;
};

// Four independent normal draws, normalized, spread evenly over all rotations, which four uniform
// draws would not. The order in which the arguments are evaluated is unspecified, so a seed need
// not give the same quaternion with every compiler; tests may depend on the properties of the
// values but not on the values themselves.
float4 RandomQuat(std::mt19937& random)
{
    std::normal_distribution<float> n;
    return math::Normalize(float4(n(random), n(random), n(random), n(random)));
}

// Random local transforms with positive uniform scales.
void FillPose(SkeletonPose& pose, std::mt19937& random)
{
    // Scales stay between 0.5 and 1.5 because turning a global pose back into a local one has to
    // undo the parent's scale, which fails at 0. They are uniform because a rotation under a
    // non-uniform scale can produce shear, which a translation, rotation and scale cannot express.
    std::uniform_real_distribution<float> u(-2, 2), s(0.5f, 1.5f);
    for (UInt32 i = 0; i < pose.m_Count; ++i)
    {
        const float scale = s(random);
        pose.m_X[i] = xform(float4(u(random), u(random), u(random), 0), RandomQuat(random), float4(scale, scale, scale, 1));
    }
}

// The angle between two rotations, whatever their quaternions' signs and
// small differences of length (from the chord between the unit quaternions,
// which stays accurate near 0).
double RotationGap(const float4& a, const float4& b)
{
    // Lengths are taken in double and divided out below, so a quaternion that has drifted slightly
    // from length 1 does not count as a different rotation.
    const double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w);
    const double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w);
    // q and -q are the same rotation. A negative dot product means that the two lie on opposite
    // sides, and flipping one gives the shorter chord.
    const double sign = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w < 0 ? -1 : 1;
    double chord = 0;
    for (int k = 0; k < 4; ++k)
    {
        const double d = a[k] / la - sign * b[k] / lb;
        chord += d * d;
    }
    // Rotations an angle A apart have unit quaternions A/2 apart, so the chord is 2 sin(A/4). For
    // 90 degrees the chord is about 0.765, half of it 0.383, its arcsine 22.5 degrees, times 4 is
    // 90 again. The order of the arguments to min matters: with a NaN chord, as from a zero
    // quaternion, it returns 1.0, and the result of 2 pi fails the tolerances used here instead of
    // slipping through.
    return 4 * std::asin(std::min(1.0, std::sqrt(chord) / 2));
}

// Translation and scale are compared by component without their w, the rotation by angle because
// its sign may differ. One tolerance serves as distance, as scale difference and as radians. The
// checks are EXPECTs, so a caller's loop goes on and reports each node that is off.
void ExpectSameTransform(const xform& a, const xform& b, float tolerance, const char* what)
{
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(a.t[k], b.t[k], tolerance) << what;
        EXPECT_NEAR(a.s[k], b.s[k], tolerance) << what;
    }
    EXPECT_LT(RotationGap(a.q, b.q), tolerance) << what;
}

// Parents before children: every node's parent is a random earlier node.
std::vector<SInt32> RandomParents(UInt32 count, std::mt19937& random)
{
    // Node 0 keeps the -1 and is the single root. The loop starts at 1 because i - 1 is unsigned
    // and would wrap for node 0.
    std::vector<SInt32> parents(count, -1);
    for (UInt32 i = 1; i < count; ++i)
        parents[i] = SInt32(std::uniform_int_distribution<UInt32>(0, i - 1)(random));
    return parents;
}
} // namespace

// A count of 0 gives a null array but still a real skeleton or pose object. The cases cover
// nothing at all, nodes without axes and axes without nodes, so the two counts are shown to be
// independent.
TEST(GaitrixSkeleton, EmptyCountsGiveNullArrays)
{
    struct Case
    {
        UInt32 nodes;
        UInt32 axes;
    };
    for (const Case c : {Case{0, 0}, Case{3, 0}, Case{0, 2}})
    {
        Skeleton* skeleton = CreateSkeleton(c.nodes, c.axes, TestAllocator());
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->m_Node.IsNull(), c.nodes == 0);
        EXPECT_EQ(skeleton->m_ID.IsNull(), c.nodes == 0);
        EXPECT_EQ(skeleton->m_AxesArray.IsNull(), c.axes == 0);
        // New nodes start as roots without axes, so a builder has to fill in just the links it
        // wants.
        for (UInt32 i = 0; i < c.nodes; ++i)
            EXPECT_TRUE(skeleton->m_Node[i].m_ParentId == -1 && skeleton->m_Node[i].m_AxesId == -1);
        for (UInt32 i = 0; i < c.axes; ++i)
            EXPECT_EQ(skeleton->m_AxesArray[i].m_Type, 3u);
        SkeletonPose* pose = CreateSkeletonPose(*skeleton, TestAllocator());
        EXPECT_EQ(pose->m_Count, c.nodes);
        EXPECT_EQ(pose->m_X.IsNull(), c.nodes == 0);
        // A w of 1 rather than 0: a new pose holds usable rotations before anything is written to
        // it.
        for (UInt32 i = 0; i < c.nodes; ++i)
            EXPECT_EQ(pose->m_X[i].q.w, 1.0f);
        DestroySkeletonPose(pose, TestAllocator());
        DestroySkeleton(skeleton, TestAllocator());
    }
    // No result to compare here: the three destroy functions have to accept null, and the test
    // passes if it gets past them.
    DestroySkeleton(nullptr, TestAllocator());
    DestroySkeletonPose(nullptr, TestAllocator());
    DestroySkeletonMask(nullptr, TestAllocator());
}

// Identifiers need not be unique, and the functions settle duplicates differently: a search by
// identifier takes the first node, a search up the chain takes the nearest, and the reverse index
// keeps the last.
TEST(GaitrixSkeleton, LookUpsByIdentifier)
{
    TestRig source({-1, 0, 1, 1});
    TestRig destination({-1, 0, 0});
    source.skeleton->m_ID[3] = 101; // two nodes share an identifier
    // The source identifiers are now 100, 101, 102, 101 and the destination's 101, 101, 102, so
    // both sides have a duplicate and source node 0 has no partner.
    destination.skeleton->m_ID[0] = 101;
    destination.skeleton->m_ID[1] = 101;
    destination.skeleton->m_ID[2] = 102;
    EXPECT_EQ(SkeletonFindNode(*source.skeleton, 101), 1);
    EXPECT_EQ(SkeletonFindNode(*source.skeleton, 999), -1);

    // One entry per source node, holding a destination node. Source node 0 finds no 100 and gets
    // -1, nodes 1 and 3 both get the first 101, which is node 0, and node 2 gets node 2.
    SInt32 index[4];
    SkeletonBuildIndexArray(index, *source.skeleton, *destination.skeleton);
    EXPECT_EQ(std::vector<SInt32>(index, index + 4), (std::vector<SInt32>{-1, 0, 2, 0}));
    // Destination node 0 is claimed by source nodes 1 and 3: the later wins.
    SInt32 reverse[3] = {7, 7, 7};
    // The array starts as all 7s, so the -1 expected for destination node 1 proves that unclaimed
    // entries are written too and not left as they were.
    SkeletonBuildReverseIndexArray(reverse, index, *source.skeleton, *destination.skeleton);
    EXPECT_EQ(std::vector<SInt32>(reverse, reverse + 3), (std::vector<SInt32>{3, -1, 2}));

    // Up the chain from node 3: itself first, then its ancestors, then -1.
    EXPECT_EQ(SkeletonFindNodeUp(*source.skeleton, 3, 101), 3);
    // Node 2 carries 102, so the search moves to its parent, node 1, which carries 101.
    EXPECT_EQ(SkeletonFindNodeUp(*source.skeleton, 2, 101), 1);
    EXPECT_EQ(SkeletonFindNodeUp(*source.skeleton, 2, 100), 0);
    // Identifier 103 belonged to node 3 until it was replaced above, so the walk reaches the root
    // without a match.
    EXPECT_EQ(SkeletonFindNodeUp(*source.skeleton, 2, 103), -1);
}

TEST(GaitrixSkeleton, DirtyMarksStopAtTheStopNode)
{
    // Nodes 0, 1, 2, 3 form one chain, and node 4 is a second child of node 1, off the chain that
    // leads up from node 3.
    TestRig rig({-1, 0, 1, 2, 1});
    struct Case
    {
        SInt32 index;
        SInt32 stop;
        std::vector<UInt32> marked;
    };
    const Case cases[] = {
        {3, 3, {0, 0, 0, 1, 0}},  // the stop is the node
        {3, 1, {0, 1, 1, 1, 0}},  // up to an ancestor
        {3, 4, {1, 1, 1, 1, 0}},  // not an ancestor: up to the root
        {3, -1, {1, 1, 1, 1, 0}}, // no stop
    };
    for (const Case& c : cases)
    {
        std::vector<UInt32> mask(5, 0);
        // Node 4 starts with a mark of its own, which shows that nodes off the chain are neither
        // marked nor cleared, even when node 4 is the stop.
        mask[4] = 8;
        SkeletonPoseSetDirty(*rig.skeleton, mask.data(), c.index, c.stop, 1);
        for (UInt32 i = 0; i < 4; ++i)
            EXPECT_EQ(mask[i], c.marked[i]) << "stop " << c.stop << " node " << i;
        EXPECT_EQ(mask[4], 8u);
    }
}

// Checks the global pose against an independent calculation: a point carried up the chain of local
// transforms must land where the single global transform puts it.
TEST(GaitrixSkeleton, GlobalPoseComposesDownTheHierarchy)
{
    std::mt19937 random(5);
    TestRig rig(RandomParents(40, random));
    FillPose(*rig.pose, random);
    Pose global(*rig.skeleton);
    SkeletonPoseComputeGlobal(*rig.skeleton, *rig.pose, *global.pose);
    // A point in node i's space lands where the chain of local transforms
    // takes it.
    const float4 p(0.3f, -0.7f, 1.1f, 0);
    // Starting at node i and ending at the root matters: a node's transform maps into its parent's
    // space, so the parent's transform has to be applied after it.
    for (UInt32 i = 0; i < 40; ++i)
    {
        float4 expected = p;
        for (SInt32 a = SInt32(i); a != -1; a = rig.skeleton->m_Node[a].m_ParentId)
            expected = math::XformMulPoint(rig.pose->m_X[a], expected);
        const float4 actual = math::XformMulPoint(global.pose->m_X[i], p);
        // The tolerance grows with the result, from 0.001 near the origin to 0.01 at a distance of
        // 9, because rounding errors grow with the magnitudes. The first failure stops the test,
        // since the descendants of a wrong node would be wrong as well.
        ASSERT_LT(math::Length(actual - expected), 1e-3f * (1 + math::Length(expected))) << i;
    }
}

TEST(GaitrixSkeleton, ConversionsInPlaceReproduceThePose)
{
    std::mt19937 random(9);
    TestRig rig(RandomParents(30, random));
    FillPose(*rig.pose, random);
    Pose local(*rig.skeleton);
    // The rig's pose stays untouched as the reference, while this copy is overwritten by the
    // conversions.
    SkeletonPoseCopy(*rig.pose, *local.pose);

    // Whole pose, in place both ways.
    SkeletonPoseComputeGlobal(*rig.skeleton, *local.pose, *local.pose);
    // In place, a child has to be converted while its parent still holds its global transform, so
    // the order of nodes counts here: the reverse of the one that composes the pose.
    SkeletonPoseComputeLocal(*rig.skeleton, *local.pose, *local.pose);
    for (UInt32 i = 0; i < 30; ++i)
        ExpectSameTransform(local.pose->m_X[i], rig.pose->m_X[i], 1e-4f, "whole pose");

    // Rotations only.
    SkeletonPoseCopy(*rig.pose, *local.pose);
    SkeletonPoseComputeGlobalQ(*rig.skeleton, *local.pose, *local.pose);
    SkeletonPoseComputeLocalQ(*rig.skeleton, *local.pose, *local.pose);
    // Translations and scales are compared as well, which shows that the rotation-only versions
    // leave them as they were copied.
    for (UInt32 i = 0; i < 30; ++i)
        ExpectSameTransform(local.pose->m_X[i], rig.pose->m_X[i], 1e-4f, "rotations");

    // One chain: the whole pose's global, recomputed from a node up to the
    // root or to a stop whose parent is valid, matches it.
    Pose global(*rig.skeleton);
    SkeletonPoseComputeGlobal(*rig.skeleton, *rig.pose, *global.pose);
    const SInt32 leaf = 29;
    // With -1 the chain runs from the leaf to the root; with the leaf's parent as the stop it is
    // as short as a chain with a stop above the leaf can be.
    const SInt32 stop = rig.skeleton->m_Node[leaf].m_ParentId;
    for (const SInt32 chainStop : {-1, stop})
    {
        Pose chain(*rig.skeleton);
        // The chain pose starts out right everywhere, then the nodes below the stop are reset, so
        // they match again only if the call really recomputes them. The stop keeps its value, from
        // which the leaf is composed.
        SkeletonPoseCopy(*global.pose, *chain.pose);
        for (SInt32 a = leaf; a != chainStop && a != -1; a = rig.skeleton->m_Node[a].m_ParentId)
            chain.pose->m_X[a] = xform();
        if (chainStop == -1)
            chain.pose->m_X[0] = xform();
        SkeletonPoseComputeGlobal(*rig.skeleton, *rig.pose, *chain.pose, leaf, chainStop);
        // All 30 nodes are compared, not just the chain, so a call that wrote to other nodes would
        // be caught.
        for (UInt32 i = 0; i < 30; ++i)
            ExpectSameTransform(chain.pose->m_X[i], global.pose->m_X[i], 1e-4f, "chain");
        Pose back(*rig.skeleton);
        SkeletonPoseComputeLocal(*rig.skeleton, *chain.pose, *back.pose, leaf, chainStop);
        // Just the chain is compared, because the rest of this pose was never converted. The break
        // comes after the check, so the stop itself is included.
        for (SInt32 a = leaf; a != -1; a = rig.skeleton->m_Node[a].m_ParentId)
        {
            ExpectSameTransform(back.pose->m_X[a], rig.pose->m_X[a], 1e-4f, "chain back");
            if (a == chainStop)
                break;
        }
        SkeletonPoseComputeGlobalQ(*rig.skeleton, *rig.pose, *chain.pose, leaf, chainStop);
        SkeletonPoseComputeLocalQ(*rig.skeleton, *chain.pose, *back.pose, leaf, chainStop);
        EXPECT_LT(RotationGap(back.pose->m_X[leaf].q, rig.pose->m_X[leaf].q), 1e-4);
    }
}

TEST(GaitrixSkeleton, LongChainNeedsNoRecursion)
{
    // A chain of 5000 nodes, each the child of the one before.
    std::vector<SInt32> parents(5000);
    // Node 0 gets -1 and becomes the root. A recursive walk would need a stack frame for each of
    // the 5000 levels.
    for (SInt32 i = 0; i < 5000; ++i)
        parents[i] = i - 1;
    TestRig rig(parents);
    for (UInt32 i = 0; i < 5000; ++i)
        rig.pose->m_X[i].t = float4(0.001f, 0, 0, 0);
    Pose global(*rig.skeleton);
    SkeletonPoseComputeGlobal(*rig.skeleton, *rig.pose, *global.pose, 4999, -1);
    // Each node adds 0.001, the root included, so node i ends at 0.001 * (i + 1): 5.0 for node
    // 4999 and 2.501 for node 2500. The tolerance leaves room for the rounding of thousands of
    // float additions.
    EXPECT_NEAR(global.pose->m_X[4999].t.x, 5.0f, 1e-3f);
    EXPECT_NEAR(global.pose->m_X[2500].t.x, 2.501f, 1e-3f);
}

TEST(GaitrixSkeleton, NodesWithoutParentAfterTheFirstAreRoots)
{
    // Node 2 is a second root (a filtered-out parent).
    TestRig rig({-1, 0, -1, 2});
    std::mt19937 random(2);
    FillPose(*rig.pose, random);
    // A parent of -1 is allowed at any index, not just at node 0, so the loader's check has to
    // accept this skeleton.
    ASSERT_TRUE(IsSkeletonValid(*rig.skeleton));
    Pose global(*rig.skeleton);
    SkeletonPoseComputeGlobal(*rig.skeleton, *rig.pose, *global.pose);
    // A root has nothing above it, so its global transform is its local one; composing it with
    // node 0 would show up here.
    ExpectSameTransform(global.pose->m_X[2], rig.pose->m_X[2], 1e-6f, "second root");
    ExpectSameTransform(global.pose->m_X[3], math::XformMul(rig.pose->m_X[2], rig.pose->m_X[3]), 1e-5f, "its child");
    Pose local(*rig.skeleton);
    SkeletonPoseComputeLocal(*rig.skeleton, *global.pose, *local.pose);
    for (UInt32 i = 0; i < 4; ++i)
        ExpectSameTransform(local.pose->m_X[i], rig.pose->m_X[i], 1e-4f, "back");
    SkeletonPoseComputeGlobalQ(*rig.skeleton, *rig.pose, *global.pose);
    SkeletonPoseComputeLocalQ(*rig.skeleton, *global.pose, *local.pose);
    EXPECT_LT(RotationGap(local.pose->m_X[2].q, rig.pose->m_X[2].q), 1e-6);
}

TEST(GaitrixSkeleton, CopiesBetweenPosesAndSkeletons)
{
    TestRig source({-1, 0, 1});
    TestRig destination({-1, 0, 1, 2});
    std::mt19937 random(4);
    FillPose(*source.pose, random);
    // The destination's identifiers become 102, 777, 102, 100. Node 2 keeps the 102 it was built
    // with and is not compared below; source node 1, with 101, has no partner.
    destination.skeleton->m_ID[0] = 102; // source node 2
    destination.skeleton->m_ID[1] = 777; // matched by nothing
    destination.skeleton->m_ID[3] = 100; // source node 0
    // Taken by value before the copy, as the reference for a node that must stay as it is.
    const xform untouched = destination.pose->m_X[1];
    SkeletonPoseCopy(*source.skeleton, *source.pose, *destination.skeleton, *destination.pose);
    ExpectSameTransform(destination.pose->m_X[0], source.pose->m_X[2], 1e-6f, "by identifier");
    ExpectSameTransform(destination.pose->m_X[3], source.pose->m_X[0], 1e-6f, "by identifier");
    ExpectSameTransform(destination.pose->m_X[1], untouched, 1e-6f, "unmatched");

    // Position is the source node and value the destination node: 0 goes to 3, 1 to 1 and 2 to 0.
    const SInt32 index[3] = {3, 1, 0};
    SkeletonPoseCopy(*source.pose, *destination.pose, 3, index);
    ExpectSameTransform(destination.pose->m_X[3], source.pose->m_X[0], 1e-6f, "by index");
    ExpectSameTransform(destination.pose->m_X[0], source.pose->m_X[2], 1e-6f, "by index");

    // The target is built larger, with four nodes and four axes, and without links. After the copy
    // it has to report three nodes and the source's parents.
    TestRig copy({-1, -1, -1, -1}, true);
    TestRig withAxes({-1, 0, 0}, true);
    withAxes.skeleton->m_AxesArray[2].m_Length = 4;
    SkeletonCopy(*withAxes.skeleton, *copy.skeleton);
    EXPECT_EQ(copy.skeleton->m_Count, 3u);
    EXPECT_EQ(copy.skeleton->m_Node[2].m_ParentId, 0);
    EXPECT_EQ(copy.skeleton->m_AxesArray[2].m_Length, 4.0f);
    EXPECT_EQ(copy.skeleton->m_ID[1], 101u);
}

// Reads a joint's rotation as muscle values, wipes it, writes the values back and expects the same
// rotation, for three types of axes under random frames and for a joint without axes.
TEST(GaitrixSkeleton, MuscleValuesAndBackLeaveTheRotation)
{
    TestRig rig({-1, 0, 1, 2}, true);
    rig.skeleton->m_Node[3].m_AxesId = -1; // a joint without axes
    std::mt19937 random(6);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int round = 0; round < 200; ++round)
    {
        for (UInt32 a = 0; a < 3; ++a)
        {
            math::Axes& axes = rig.skeleton->m_AxesArray[a];
            axes.m_Type = a;
            axes.m_PreQ = RandomQuat(random);
            axes.m_PostQ = RandomQuat(random);
            axes.m_Limit.m_Min = float4(-1.5f, -1.0f, -2.0f, 0);
            axes.m_Limit.m_Max = float4(1.0f, 2.5f, 0.5f, 0);
        }
        for (SInt32 n = 1; n < 4; ++n)
        {
            // A rotation within 2 radians of the frame's zero.
            const math::Axes& axes = rig.skeleton->m_AxesArray[n < 3 ? n : 0];
            // The vector part is at most sqrt(3) long against a w of 1.6, so the angle stays below
            // 2 * atan(1.083), about 1.65 radians.
            const float4 qa = math::Normalize(float4(u(random), u(random), u(random), 1.6f));
            const float4 q = n < 3 ? math::FromAxes(axes, qa) : qa;
            rig.pose->m_X[n].q = q;
            rig.pose->m_X[n].t = float4(1, 2, 3, 0);
            const float4 values = SkeletonGetDoF(*rig.skeleton, *rig.pose, n);
            EXPECT_EQ(values.w, 0.0f);
            // Without this reset a SkeletonSetDoF that did nothing would pass.
            rig.pose->m_X[n].q = math::QuatIdentity();
            SkeletonSetDoF(*rig.skeleton, *rig.pose, values, n);
            ASSERT_LT(RotationGap(rig.pose->m_X[n].q, q), 0.005) << "node " << n << " round " << round;
            EXPECT_EQ(rig.pose->m_X[n].t.y, 2.0f);
        }
    }
    // Without axes the values are the tangent form.
    rig.pose->m_X[3].q = math::Normalize(float4(0.2f, -0.4f, 0.1f, 0.9f));
    // The tangent form divides the vector part by w, so the normalization cancels out: y is -0.4 /
    // 0.9, about -0.444.
    const float4 tangent = SkeletonGetDoF(*rig.skeleton, *rig.pose, 3);
    EXPECT_NEAR(tangent.y, rig.pose->m_X[3].q.y / rig.pose->m_X[3].q.w, 1e-6f);
}

TEST(GaitrixSkeleton, SetupAxesFromAReferencePose)
{
    // Node 1 at (1, 2, 3) under node 0, its child 2 at (1, 2, 7).
    TestRig rig({-1, 0, 1}, true);
    Pose global(*rig.skeleton);
    global.pose->m_X[0] = xform(float4(0, 0, 0, 0), math::Normalize(float4(0.1f, 0.2f, 0.3f, 1)), float4(1, 1, 1, 1));
    global.pose->m_X[1] = xform(float4(1, 2, 3, 0), math::Normalize(float4(-0.3f, 0.5f, 0.1f, 1)), float4(1, 1, 1, 1));
    global.pose->m_X[2] = xform(float4(1, 2, 7, 0), math::QuatIdentity(), float4(1, 1, 1, 1));
    // The limits are given in degrees and expected back in radians, and the signs are expected
    // back in the axes record.
    SetupAxesInfo info = {float4(0, 0, 0, 1), {0, 1, 0}, {-40, -60, -80}, {40, 60, 80}, float4(1, -1, 1, 1), 1, 0};

    struct Case
    {
        float factor;
        bool side;
        float4 axis;  // the frame's X axis in the reference pose
        float length; // the bone's length
    };
    // The factor scales the distance of 4 between the nodes, and its sign turns the axis: 0.5
    // gives a length of 2, while -1 gives a positive 4 with X reversed.
    const Case cases[] = {
        {1.0f, true, float4(0, 0, 1, 0), 4.0f},
        {-1.0f, true, float4(0, 0, -1, 0), 4.0f}, // from the child to the node
        {0.5f, false, float4(0, 0, 1, 0), 2.0f},
    };
    for (const Case& c : cases)
    {
        SetupAxes(*rig.skeleton, *global.pose, info, 1, 2, c.side, c.factor);
        const math::Axes& axes = rig.skeleton->m_AxesArray[1];
        EXPECT_FLOAT_EQ(axes.m_Length, c.length);
        // The post-rotation is relative to the node, so it is applied after the node's global
        // rotation to get the frame's X axis in the space of the reference pose.
        const float4 x = math::QuatXAxis(math::QuatMul(global.pose->m_X[1].q, axes.m_PostQ));
        EXPECT_LT(math::Length(x - c.axis), 1e-5f) << c.factor;
        EXPECT_NEAR(axes.m_Limit.m_Max.y, 60 * 0.017453292f, 1e-6f);
        EXPECT_EQ(axes.m_Limit.m_Max.w, 0.0f);
        // The side flips the sign for x alone; y keeps the -1 from the row for both sides.
        EXPECT_EQ(axes.m_Sgn.x, c.side ? 1.0f : -1.0f);
        EXPECT_EQ(axes.m_Sgn.y, -1.0f);
        EXPECT_EQ(axes.m_Type, 1u);
        // With no pre-rotation the reference pose is every muscle's zero.
        Pose local(*rig.skeleton);
        // SkeletonGetDoF works on local rotations, while the reference pose is global, so it is
        // converted first.
        SkeletonPoseComputeLocal(*rig.skeleton, *global.pose, *local.pose);
        const float4 values = SkeletonGetDoF(*rig.skeleton, *local.pose, 1);
        EXPECT_LT(math::Length(values), 1e-4f) << c.factor;
        // The tip of the bone: along X by the length, from the node.
        const float4 tip = SkeletonNodeEndPoint(*rig.skeleton, 1, *global.pose);
        // From (1, 2, 3) the three cases end at (1, 2, 7), which is the child, at (1, 2, -1) and
        // at (1, 2, 5).
        EXPECT_LT(math::Length(tip - (global.pose->m_X[1].t + c.axis * c.length)), 1e-4f);
    }

    // An axis chosen by the row keeps the length towards the child.
    info.m_AxisSelector = -1;
    SetupAxes(*rig.skeleton, *global.pose, info, 1, 2, true, 1.0f);
    const math::Axes& axes = rig.skeleton->m_AxesArray[1];
    // The length is still the distance to the child, although X now points along (-1, 0, 0) and no
    // longer at it.
    EXPECT_FLOAT_EQ(axes.m_Length, 4.0f);
    EXPECT_LT(math::Length(math::QuatXAxis(math::QuatMul(global.pose->m_X[1].q, axes.m_PostQ)) - float4(-1, 0, 0, 0)), 1e-5f);

    // No axes: nothing changes.
    rig.skeleton->m_Node[2].m_AxesId = -1;
    const math::Axes before = rig.skeleton->m_AxesArray[2];
    SetupAxes(*rig.skeleton, *global.pose, info, 2, -1, true, 1.0f);
    EXPECT_EQ(rig.skeleton->m_AxesArray[2].m_Length, before.m_Length);
}

TEST(GaitrixSkeleton, LoaderCheckFindsEveryBrokenField)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each one breaks
        // a single thing.
        void (*breakIt)(Skeleton&);
    };
    // The rules behind the table: a parent is -1 or an earlier node, an axes index is -1 or below
    // the count of 3, and an array with a count above 0 is not null. The extreme values are there
    // to catch a check whose arithmetic would overflow.
    const Case cases[] = {
        {"node 0 has a parent", [](Skeleton& s) { s.m_Node[0].m_ParentId = 0; }},
        {"parent after its node", [](Skeleton& s) { s.m_Node[1].m_ParentId = 2; }},
        {"node its own parent", [](Skeleton& s) { s.m_Node[2].m_ParentId = 2; }},
        {"parent below -1", [](Skeleton& s) { s.m_Node[2].m_ParentId = -2; }},
        {"axes past the count", [](Skeleton& s) { s.m_Node[1].m_AxesId = 3; }},
        {"axes below -1", [](Skeleton& s) { s.m_Node[1].m_AxesId = -5; }},
        {"parent the largest index", [](Skeleton& s) { s.m_Node[2].m_ParentId = INT32_MAX; }},
        {"axes the smallest index", [](Skeleton& s) { s.m_Node[2].m_AxesId = INT32_MIN; }},
        {"nodes missing", [](Skeleton& s) { s.m_Node = nullptr; }},
        {"identifiers missing", [](Skeleton& s) { s.m_ID = nullptr; }},
        {"axes missing", [](Skeleton& s) { s.m_AxesArray = nullptr; }},
    };
    for (const Case& c : cases)
    {
        TestRig rig({-1, 0, 1}, true);
        // Checked before the damage, so the refusal below can come from nothing but the broken
        // field.
        EXPECT_TRUE(IsSkeletonValid(*rig.skeleton));
        // Kept to free them after the check.
        Node* nodes = rig.skeleton->m_Node.Get();
        UInt32* ids = rig.skeleton->m_ID.Get();
        math::Axes* axes = rig.skeleton->m_AxesArray.Get();
        c.breakIt(*rig.skeleton);
        EXPECT_FALSE(IsSkeletonValid(*rig.skeleton)) << c.what;
        // All three pointers are restored, whichever was cleared, so that the rig's destructor
        // finds the arrays it has to free.
        rig.skeleton->m_Node = nodes;
        rig.skeleton->m_ID = ids;
        rig.skeleton->m_AxesArray = axes;
    }
    TestRig rig({-1, 0, 1});
    TestRig other({-1, 0});
    EXPECT_TRUE(IsSkeletonPoseValid(*rig.skeleton, *rig.pose));
    // The other pose has two transforms for a skeleton of three nodes; the counts have to agree.
    EXPECT_FALSE(IsSkeletonPoseValid(*rig.skeleton, *other.pose));
    xform* transforms = rig.pose->m_X.Get();
    rig.pose->m_X = nullptr;
    EXPECT_FALSE(IsSkeletonPoseValid(*rig.skeleton, *rig.pose));
    rig.pose->m_X = transforms;
    // Default-constructed objects on the stack: without nodes, missing arrays are valid. They own
    // nothing, so they are not handed to the destroy functions.
    Skeleton empty;
    SkeletonPose none;
    EXPECT_TRUE(IsSkeletonValid(empty));
    EXPECT_TRUE(IsSkeletonPoseValid(empty, none));
}

TEST(GaitrixSkeleton, MaskCopiesItsElements)
{
    const SkeletonMaskElement elements[2] = {{101, 0.5f}, {102, 1.0f}};
    SkeletonMask* mask = CreateSkeletonMask(2, elements, TestAllocator());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->m_Count, 2u);
    // The mask has to hold its own storage, since the caller's array may be gone while the mask is
    // still in use.
    EXPECT_NE(mask->m_Data.Get(), elements);
    EXPECT_EQ(mask->m_Data[1].m_PathHash, 102u);
    EXPECT_EQ(mask->m_Data[0].m_Weight, 0.5f);
    DestroySkeletonMask(mask, TestAllocator());
}

namespace
{
struct SharedRig
{
    // Neither pointer owns its target: in the test they first point into the source rig, and in
    // the copy into the copied block.
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_Pose;

    static const char* GetTypeString() { return "SharedRig"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_Pose, "m_Pose");
    }
};

struct WorkerJob
{
    // Shared by all jobs and read through a const pointer; the two vectors below have one slot per
    // job index, so no two jobs write to the same element.
    const SharedRig* rig;
    std::vector<SkeletonPose*> poses;
    std::vector<math::float4> muscles;
};

void ConvertOwnPose(void* userData, unsigned index)
{
    WorkerJob& job = *static_cast<WorkerJob*>(userData);
    const Skeleton& skeleton = *job.rig->m_Skeleton;
    SkeletonPose& pose = *job.poses[index];
    // Long enough that the workers overlap.
    for (int round = 0; round < 100; ++round)
    {
        // Each round starts again from the shared pose, so errors do not build up over the 100
        // rounds and the result differs from the input by one conversion there and back.
        SkeletonPoseComputeGlobal(skeleton, *job.rig->m_Pose, pose);
        SkeletonPoseComputeLocal(skeleton, pose, pose);
    }
    job.muscles[index] = SkeletonGetDoF(skeleton, *job.rig->m_Pose, 5);
}
} // namespace

TEST(GaitrixSkeleton, WorkerThreadsReadOneCopiedBlob)
{
    std::mt19937 random(8);
    TestRig source(RandomParents(64, random), true);
    FillPose(*source.pose, random);
    SharedRig rig;
    rig.m_Skeleton = source.skeleton;
    rig.m_Pose = source.pose;
    size_t size = 0;
    SharedRig* copy = gaitrix::CopyBlob(rig, TestAllocator(), size);
    ASSERT_NE(copy, nullptr);
    // The rig lets go of the source, which stays alive as the reference; from here on the jobs
    // read the copied block alone.
    rig.m_Skeleton = nullptr;
    rig.m_Pose = nullptr;

    const int kJobs = 16;
    CreateJobSystem(4);
    // The muscle slots exist before any job starts, and the poses are added before scheduling, so
    // neither vector reallocates while workers use it.
    WorkerJob job{copy, {}, std::vector<math::float4>(kJobs)};
    for (int i = 0; i < kJobs; ++i)
        job.poses.push_back(CreateSkeletonPose(*copy->m_Skeleton, TestAllocator()));
    JobFence fence;
    ScheduleJobForEachInternal(fence, ConvertOwnPose, &job, kJobs, nullptr);
    // The wait has to come before the results are read, and before the local job record, whose
    // address the workers hold, goes out of scope.
    CompleteFenceInternal(fence);
    DestroyJobSystem();

    const math::float4 expected = SkeletonGetDoF(*source.skeleton, *source.pose, 5);
    for (int i = 0; i < kJobs; ++i)
    {
        for (UInt32 n = 0; n < 64; ++n)
            ExpectSameTransform(job.poses[i]->m_X[n], source.pose->m_X[n], 1e-3f, "worker pose");
        // Compared bit by bit: the same calculation on the same numbers has to give the same
        // floats on every worker, without a tolerance.
        EXPECT_EQ(std::memcmp(&job.muscles[i], &expected, sizeof(expected)), 0);
        DestroySkeletonPose(job.poses[i], TestAllocator());
    }
    // The skeleton and pose inside the copy share its block, so one deallocation releases them all
    // and the destroy functions are not used on them.
    TestAllocator().Deallocate(copy);
}
