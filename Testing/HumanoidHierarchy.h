// A T-posed humanoid of about 1.8 m for tests that build avatars from game
// objects: its transforms by name, parent and local position, and the human
// bone each one stands for; and its human description's bones.
#pragma once

#include "Runtime/Animation/AvatarBuilder.h"

namespace humanoidhierarchy
{
struct RigEntry
{
    const char* name;
    const char* human; // human bone name, or null
    int parent;        // entry index, -1 the root
    float x, y, z;
};

// A T-posed humanoid under "Rig": the 24 body bones and the left hand's
// thumb and index finger, named as a modelling tool would.
inline constexpr RigEntry kRig[] = {
    {"Rig", nullptr, -1, 0, 0, 0},
    {"pelvis", "Hips", 0, 0, 1.0f, 0},
    {"thigh_L", "LeftUpperLeg", 1, 0.1f, -0.05f, 0},
    {"calf_L", "LeftLowerLeg", 2, 0, -0.43f, 0.01f},
    {"foot_L", "LeftFoot", 3, 0, -0.44f, -0.01f},
    {"toe_L", "LeftToes", 4, 0, -0.06f, 0.14f},
    {"thigh_R", "RightUpperLeg", 1, -0.1f, -0.05f, 0},
    {"calf_R", "RightLowerLeg", 6, 0, -0.43f, 0.01f},
    {"foot_R", "RightFoot", 7, 0, -0.44f, -0.01f},
    {"toe_R", "RightToes", 8, 0, -0.06f, 0.14f},
    {"spine_01", "Spine", 1, 0, 0.1f, 0},
    {"spine_02", "Chest", 10, 0, 0.2f, 0},
    {"neck", "Neck", 11, 0, 0.25f, 0},
    {"head", "Head", 12, 0, 0.1f, 0},
    {"eye_L", "LeftEye", 13, 0.03f, 0.07f, 0.08f},
    {"eye_R", "RightEye", 13, -0.03f, 0.07f, 0.08f},
    {"jaw", "Jaw", 13, 0, -0.03f, 0.05f},
    {"clavicle_L", "LeftShoulder", 11, 0.05f, 0.18f, 0},
    {"upperarm_L", "LeftUpperArm", 17, 0.13f, 0, 0},
    {"lowerarm_L", "LeftLowerArm", 18, 0.28f, 0, -0.01f},
    {"hand_L", "LeftHand", 19, 0.26f, 0, 0.01f},
    {"clavicle_R", "RightShoulder", 11, -0.05f, 0.18f, 0},
    {"upperarm_R", "RightUpperArm", 21, -0.13f, 0, 0},
    {"lowerarm_R", "RightLowerArm", 22, -0.28f, 0, -0.01f},
    {"hand_R", "RightHand", 23, -0.26f, 0, 0.01f},
    {"thumb_01_L", "Left Thumb Proximal", 20, 0.02f, -0.01f, 0.03f},
    {"thumb_02_L", "Left Thumb Intermediate", 25, 0.03f, -0.01f, 0.02f},
    {"thumb_03_L", "Left Thumb Distal", 26, 0.02f, -0.01f, 0.01f},
    {"index_01_L", "Left Index Proximal", 20, 0.08f, 0, 0.03f},
    {"index_02_L", "Left Index Intermediate", 28, 0.04f, 0, 0},
    {"index_03_L", "Left Index Distal", 29, 0.03f, 0, 0},
};
inline constexpr int kRigCount = static_cast<int>(sizeof(kRig) / sizeof(kRig[0]));

// Adds the rig's human bones (each named after its transform) and its
// skeleton bones at their local positions to the description.
inline void DescribeRig(HumanDescription& description)
{
    for (const RigEntry& entry : kRig)
    {
        if (entry.human != nullptr)
        {
            HumanBone bone(entry.human);
            bone.m_BoneName = entry.name;
            description.m_Human.push_back(bone);
        }
        SkeletonBone skeletonBone;
        skeletonBone.m_Name = entry.name;
        skeletonBone.m_Position = Vector3f(entry.x, entry.y, entry.z);
        description.m_Skeleton.push_back(skeletonBone);
    }
}
} // namespace humanoidhierarchy
