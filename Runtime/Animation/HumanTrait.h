// The vocabulary of humanoid rigs: the 54 human bones (24 body bones, then 15
// per hand, finger x 3 + phalanx) and 92 muscles (52 body muscles, then 20
// per hand, finger x 4 + finger muscle) in one numbering, their names,
// parents and required flags, and the mappings between bones, muscles and
// the nodes of an avatar's human skeleton. Indices outside these ranges give
// -1, false or 0; nothing is reported.
#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

class Avatar;
namespace gaitrix
{
namespace animation
{
struct AvatarConstant;
}
} // namespace gaitrix

class HumanTrait
{
public:
    enum
    {
        kBoneCount = 54,
        kMuscleCount = 92,
        kBodyBoneCount = 24,
        kBodyMuscleCount = 52,
        kFingerBoneCount = 15,
        kFingerMuscleCount = 20,
        kLeftHandBoneStart = 24,
        kRightHandBoneStart = 39,
        kLeftHandMuscleStart = 52,
        kRightHandMuscleStart = 72,
    };

    // Builds the muscle names, then the bone names; CleanupClass frees both.
    static void InitializeClass();
    static void CleanupClass();

    static int BoneFromMuscle(int muscle);
    static int MuscleFromBone(int bone, int axis);
    // The bone's node in the avatar's human skeleton, or -1.
    static int GetBoneId(const Avatar& avatar, int bone);
    static int GetBoneId(const gaitrix::animation::AvatarConstant* avatar, int bone);
    static bool HasCollider(const Avatar& avatar, int bone);
    static int GetColliderId(const Avatar& avatar, int bone);
    static int GetParent(int bone);
    static bool RequiredBone(int bone);
    static int RequiredBoneCount();
    static std::vector<OrvikStr> GetBoneName();
    static std::vector<OrvikStr> GetMuscleName();
    // Degrees, from the axes set-up tables of the muscle's bone.
    static float GetMuscleDefaultMin(int muscle);
    static float GetMuscleDefaultMax(int muscle);

    class Body
    {
    public:
        static int GetBoneCount() { return kBodyBoneCount; }
        static int GetMuscleCount() { return kBodyMuscleCount; }
        static OrvikStr GetBoneName(int bone);
        static OrvikStr GetMuscleName(int muscle);
    };

    template <bool kLeft> class Finger
    {
    public:
        static bool IsLeftHand() { return kLeft; }
        static int GetBoneCount() { return kFingerBoneCount; }
        static int GetMuscleCount() { return kFingerMuscleCount; }
        // The side prefix alone past the hand's last bone or muscle.
        static OrvikStr GetBoneName(int bone);
        static OrvikStr GetMuscleName(int muscle);
    };
    typedef Finger<true> LeftFinger;
    typedef Finger<false> RightFinger;

private:
    static std::vector<OrvikStr>* s_BoneNames;
    static std::vector<OrvikStr>* s_MuscleNames;
};

// Human bone to parent human bone, -1 for the hips.
extern const int humanParent[HumanTrait::kBoneCount];
