// Test rigs for the human model: an adult of about 1.8 m in a T-pose (left
// side at +X, facing +Z), with the 24 body bones and both hands, the same rig
// with other proportions, and one with only the 15 required bones. Every
// human and finger bone has axes; the root node has none.
#pragma once

#include <vector>

#include "Runtime/gaitrix/human/Hand.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"

namespace humanrig
{
using gaitrix::hand::Hand;
using gaitrix::human::Human;
using gaitrix::skeleton::Skeleton;
using gaitrix::skeleton::SkeletonPose;
using math::float4;

// One allocator shared by all rigs and poses. Everything is destroyed through the same allocator
// that created it.
inline gaitrix::memory::GaitrixAllocator& RigAllocator()
{
    static gaitrix::memory::GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

// Factors on bone offsets, where 1 keeps the default adult. `legs` also scales the height of the
// hips, so longer legs raise the body instead of pushing the feet through the ground. `arms`
// covers the hands and fingers but not the shoulders, and the spine, chest and neck offsets are
// not scaled.
struct Proportions
{
    float legs = 1.0f;
    float arms = 1.0f;
    float head = 1.0f;
};

// Builds the whole rig in its constructor and owns all it points to. With `full` false it has 16
// nodes, the root and the 15 required bones; the full rig with hands has 55: the root, 24 body
// bones and 15 finger bones a hand. `left` and `right` are null unless both `full` and `hands` are
// set.
struct Rig
{
    Skeleton* skeleton = nullptr;
    SkeletonPose* reference = nullptr; // the human's local reference pose
    SkeletonPose* global = nullptr;    // the global reference pose
    SkeletonPose* local = nullptr;     // work poses
    SkeletonPose* work = nullptr;
    SkeletonPose* scratch = nullptr;
    Human* human = nullptr;
    Hand* left = nullptr;
    Hand* right = nullptr;

    Rig(bool full = true, Proportions p = Proportions(), bool hands = true)
    {
        using namespace gaitrix::human;
        struct Entry
        {
            int bone;   // body bone, 100 + finger bone of the left hand, 200 + of the right, -1 the root
            int parent; // entry index
            float4 offset;
        };
        // The position in this list becomes the node index in the skeleton. Parents are added
        // before their children, since `add` returns the index that the children name as their
        // parent.
        std::vector<Entry> e;
        const auto add = [&e](int bone, int parent, float x, float y, float z)
        {
            e.push_back({bone, parent, float4(x, y, z, 0)});
            return static_cast<int>(e.size()) - 1;
        };
        const float L = p.legs, A = p.arms, H = p.head;
        const int root = add(-1, -1, 0, 0, 0);
        const int hips = add(kHips, root, 0, 1.0f * L, 0);
        // Side 0 is the left, at +X, and s mirrors the x offsets for the right. Adding `side` to a
        // left bone relies on the right bone's enumerator following directly.
        for (int side = 0; side < 2; ++side)
        {
            const float s = side == 0 ? 1.0f : -1.0f;
            const int ul = add(kLeftUpperLeg + side, hips, 0.1f * s, -0.05f, 0);
            const int ll = add(kLeftLowerLeg + side, ul, 0, -0.43f * L, 0.01f * L);
            const int ft = add(kLeftFoot + side, ll, 0, -0.44f * L, -0.01f * L);
            if (full)
                add(kLeftToes + side, ft, 0, -0.06f, 0.14f);
        }
        const int spine = add(kSpine, hips, 0, 0.1f, 0);
        // The bone that carries the head and the arms: the chest in a full rig, otherwise the
        // spine.
        int upper = spine;
        if (full)
            upper = add(kChest, spine, 0, 0.2f, 0);
        int headParent = upper;
        if (full)
            headParent = add(kNeck, upper, 0, 0.25f, 0);
        // Both forms put the head at the same height for default proportions: 0.1 + 0.2 + 0.25 +
        // 0.1 = 0.65 above the hips through chest and neck, and 0.1 + 0.55 = 0.65 straight from
        // the spine.
        const int head = add(kHead, headParent, 0, full ? 0.1f * H : 0.55f, 0);
        if (full)
        {
            add(kLeftEye, head, 0.03f * H, 0.07f * H, 0.08f * H);
            add(kRightEye, head, -0.03f * H, 0.07f * H, 0.08f * H);
            add(kJaw, head, 0, -0.03f * H, 0.05f * H);
        }
        for (int side = 0; side < 2; ++side)
        {
            const float s = side == 0 ? 1.0f : -1.0f;
            int armParent = upper;
            if (full)
                armParent = add(kLeftShoulder + side, upper, 0.05f * s, 0.18f, 0);
            // The upper arm also starts at the same place in both forms: 0.05 + 0.13 = 0.18 to the
            // side with a shoulder, 0.18 without one, and 0.48 above the hips either way.
            const int ua = add(kLeftUpperArm + side, armParent, full ? 0.13f * s : 0.18f * s, full ? 0 : 0.38f, 0);
            const int la = add(kLeftLowerArm + side, ua, 0.28f * s * A, 0, -0.01f * A);
            const int hd = add(kLeftHand + side, la, 0.26f * s * A, 0, 0.01f * A);
            if (!hands || !full)
                continue;
            // Finger bones are numbered three to a finger from the base. The first finger takes 0
            // to 2 and finger f takes f * 3 to f * 3 + 2, so the last one of the right hand is 212
            // to 214.
            const int base = side == 0 ? 100 : 200;
            int t = add(base + 0, hd, 0.02f * s * A, -0.01f * A, 0.03f * A);
            t = add(base + 1, t, 0.03f * s * A, -0.01f * A, 0.02f * A);
            add(base + 2, t, 0.02f * s * A, -0.01f * A, 0.01f * A);
            const float z[4] = {0.03f, 0.01f, -0.01f, -0.03f};
            for (int f = 1; f < 5; ++f)
            {
                int n = add(base + f * 3, hd, 0.08f * s * A, 0, z[f - 1] * A);
                n = add(base + f * 3 + 1, n, 0.04f * s * A, 0, 0);
                add(base + f * 3 + 2, n, 0.03f * s * A, 0, 0);
            }
        }

        const UInt32 count = static_cast<UInt32>(e.size());
        // One set of axes fewer than nodes, because the root has none: 55 nodes give 54.
        skeleton = gaitrix::skeleton::CreateSkeleton(count, count - 1, RigAllocator());
        reference = gaitrix::skeleton::CreateSkeletonPose(*skeleton, RigAllocator());
        global = gaitrix::skeleton::CreateSkeletonPose(*skeleton, RigAllocator());
        local = gaitrix::skeleton::CreateSkeletonPose(*skeleton, RigAllocator());
        work = gaitrix::skeleton::CreateSkeletonPose(*skeleton, RigAllocator());
        scratch = gaitrix::skeleton::CreateSkeletonPose(*skeleton, RigAllocator());
        human = CreateHuman(skeleton, reference, 0, kLastBone, RigAllocator());
        // The same condition under which finger entries were added, so the loop below finds `left`
        // and `right` set whenever it meets a bone of 100 or more.
        if (hands && full)
        {
            left = gaitrix::hand::CreateHand(RigAllocator());
            right = gaitrix::hand::CreateHand(RigAllocator());
            human->m_LeftHand = left;
            human->m_RightHand = right;
            human->m_HasLeftHand = human->m_HasRightHand = true;
        }
        for (UInt32 i = 0; i < count; ++i)
        {
            skeleton->m_Node[i].m_ParentId = e[i].parent;
            // The root, node 0, gets -1 for no axes, node 1 gets axes 0, and so on up to count - 1
            // nodes with axes.
            skeleton->m_Node[i].m_AxesId = static_cast<SInt32>(i) - 1;
            skeleton->m_ID[i] = 1000u + i;
            // Only the translation is written; rotation and scale stay as CreateSkeletonPose left
            // them.
            local->m_X[i].t = e[i].offset;
            const int bone = e[i].bone;
            // The higher range is tested first, since a right-hand code is also above 100: 207
            // goes to index 7 of the right hand. The root's -1 matches no branch.
            if (bone >= 200)
                right->m_HandBoneIndex[bone - 200] = static_cast<SInt32>(i);
            else if (bone >= 100)
                left->m_HandBoneIndex[bone - 100] = static_cast<SInt32>(i);
            else if (bone >= 0)
                human->m_HumanBoneIndex[bone] = static_cast<SInt32>(i);
        }
        // Needs the parents and offsets from the loop, and must come before the axes and collider
        // setup, which take the global pose.
        gaitrix::skeleton::SkeletonPoseComputeGlobal(*skeleton, *local, *global);
        HumanAdjustMass(human);
        HumanSetupAxes(human, global);
        HumanSetupCollider(human, global);
        if (left != nullptr)
        {
            gaitrix::hand::HandSetupAxes(*left, *global, *skeleton, true);
            gaitrix::hand::HandSetupAxes(*right, *global, *skeleton, false);
        }
    }
    ~Rig()
    {
        // The human and the hands go first, then the poses, and the skeleton they were all made
        // for goes last.
        gaitrix::human::DestroyHuman(human, RigAllocator());
        gaitrix::hand::DestroyHand(left, RigAllocator());
        gaitrix::hand::DestroyHand(right, RigAllocator());
        for (SkeletonPose* pose : {reference, global, local, work, scratch})
            gaitrix::skeleton::DestroySkeletonPose(pose, RigAllocator());
        gaitrix::skeleton::DestroySkeleton(skeleton, RigAllocator());
    }
    // A copy would hold the same pointers and destroy them a second time.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // One more pose of the rig's skeleton, for passes that take several.
    struct Pose
    {
        SkeletonPose* pose;
        explicit Pose(const Rig& rig) : pose(gaitrix::skeleton::CreateSkeletonPose(*rig.skeleton, RigAllocator())) {}
        ~Pose() { gaitrix::skeleton::DestroySkeletonPose(pose, RigAllocator()); }
        Pose(const Pose&) = delete;
        Pose& operator=(const Pose&) = delete;
    };

    // Takes body bones only and does not check the range. For a bone the rig left out, it returns
    // whatever CreateHuman put there.
    SInt32 Node(int bone) const { return human->m_HumanBoneIndex[bone]; }
    // The reference pose into `local`, and its global form into `work`.
    void ResetPoses()
    {
        // `local` has to be restored first, as `work` is computed from it. `global` is left alone.
        gaitrix::skeleton::SkeletonPoseCopy(*reference, *local);
        gaitrix::skeleton::SkeletonPoseComputeGlobal(*skeleton, *local, *work);
    }
};
} // namespace humanrig
