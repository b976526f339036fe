// The avatar asset: a character rig for the animation system, held as one
// avatar constant blob in the avatar's own chained allocator, with the table
// of transform paths (CRC-32 of a path from the rig's root to that path).
// Animators link themselves into its user list and are told
// kDidModifyAvatar when it loads, changes or goes away. Main thread only.
#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/Memory.h"

class MessageIdentifier;

class Avatar : public NamedObject
{
public:
    typedef std::map<UInt32, OrvikStr> TOSVector;

    // The proportion settings SetParameter writes.
    enum Parameter
    {
        kArmTwist = 0,
        kForeArmTwist,
        kUpperLegTwist,
        kLegTwist,
        kArmStretch,
        kLegStretch,
        kFeetSpacing,
        kLastParameter
    };

    Avatar(MemLabelId label, ObjectCreationMode mode);
    ~Avatar() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ThreadedCleanup() {}

    // Replaces the blob by one contiguous copy of the constant (which must not
    // live in this avatar's allocator) and the path table by a copy of tos.
    void SetAsset(const gaitrix::animation::AvatarConstant* constant, const TOSVector& tos);
    gaitrix::animation::AvatarConstant* GetAsset() { return m_Avatar; }
    const gaitrix::animation::AvatarConstant* GetAsset() const { return m_Avatar; }
    const TOSVector& GetTOS() const { return m_TOS; }
    UInt32 GetAvatarSize() const { return m_AvatarSize; }

    bool IsValid() const { return m_Avatar != nullptr; }
    bool IsHuman() const;
    bool HasRootMotion() const;
    float GetHumanScale() const;
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;

    void NotifyObjectUsers(const MessageIdentifier& message);
    UserList& GetObjectUsers() { return m_ObjectUsers; }

    void SetParameter(int index, float value);
    // Degrees.
    void SetMuscleMinMax(int muscle, float min, float max);

    // By human bone (0 to 53); an unmapped bone answers 0, the identity or
    // (1, 1, 1).
    float GetAxisLength(int bone) const;
    Quaternionf GetPreRotation(int bone) const;
    Quaternionf GetPostRotation(int bone) const;
    Vector3f GetLimitSign(int bone) const;
    // The axes-space rotation of three muscle values, composed as a type-1
    // frame whatever the bone's type, without its pre- and post-rotation.
    Quaternionf GetZYRoll(int bone, const Vector3f& values) const;
    // The rotation with the roll about the bone's own axis removed.
    Quaternionf GetZYPostQ(int bone, const Quaternionf& parentRotation, const Quaternionf& rotation) const;

    int GetClassIDVirtualInternal() const override { return CLASS_Avatar; }
    static int GetClassIDStatic() { return CLASS_Avatar; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    const math::Axes* GetAxes(int bone) const;

    gaitrix::memory::ChainedAllocator m_Allocator;
    gaitrix::animation::AvatarConstant* m_Avatar;
    TOSVector m_TOS;
    UInt32 m_AvatarSize;
    UserList m_ObjectUsers;
};
