/*
 * Owns a character rig as one blob in its own allocator and answers questions about it for the
 * animation system. SetAsset or Transfer puts the blob in place, and users in m_ObjectUsers are
 * notified after a load, after a replacement and at cleanup. Per-bone queries go through GetAxes,
 * which turns a human bone into the axes stored in the blob. Without a blob or a mapped bone the
 * queries answer neutral values, so callers need no check of their own.
 */
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/AvatarConstantTransfer.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/human/Human.h"

namespace
{
const size_t kAvatarBlockSize = 4096;
const float kDegreesToRadians = 0.017453292f;

math::float4 ToFloat4(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}

Quaternionf ToQuaternion(const math::float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// Axis 0 is x, 1 is y and any other value is z; the w lane cannot be reached.
float& Lane(math::float4& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
} // namespace

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(kAvatarBlockSize), m_Avatar(nullptr), m_AvatarSize(0), m_ObjectUsers(this, kMemDynamicArray)
{
}

// The blob lies inside m_Allocator, so the pointer is dropped before the memory goes.
Avatar::~Avatar()
{
    m_ObjectUsers.Clear();
    m_TOS.clear();
    m_Avatar = nullptr;
    m_Allocator.Release();
}

// Users are told while the avatar is still whole, before the base class begins its own cleanup.
void Avatar::MainThreadCleanup()
{
    NotifyObjectUsers(kDidModifyAvatar);
    NamedObject::MainThreadCleanup();
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode)
{
    NotifyObjectUsers(kDidModifyAvatar);
}

// Rebuilds the table from human nodes to avatar nodes with memory from the avatar's own allocator,
// so the table shares the blob's lifetime. TPoseMatch in the builder reads it. Avatars without a
// human are left alone.
void Avatar::CheckConsistency()
{
    if (m_Avatar != nullptr && gaitrix::animation::AvatarHasHuman(*m_Avatar))
        gaitrix::animation::RebuildHumanSkeletonIndexArray(*m_Avatar, m_Allocator);
}

// The old blob is released before the new one is copied, so pointers taken from GetAsset or
// GetAxes die here. A null constant leaves the avatar empty but still replaces the paths. Users
// are told last, when blob, size and paths agree.
void Avatar::SetAsset(const gaitrix::animation::AvatarConstant* constant, const TOSVector& tos)
{
    m_Allocator.Release();
    m_Avatar = nullptr;
    m_AvatarSize = 0;
    if (constant != nullptr)
    {
        size_t size = 0;
        m_Avatar = gaitrix::CopyBlob(*const_cast<gaitrix::animation::AvatarConstant*>(constant), m_Allocator, size);
        // A failed copy leaves a null blob with size 0, which callers detect through IsValid.
        m_AvatarSize = m_Avatar != nullptr ? static_cast<UInt32>(size) : 0;
    }
    // GetTOS hands out m_TOS itself, so a caller may pass it back; the table then stays as it is.
    if (&tos != &m_TOS)
        m_TOS = tos;
    NotifyObjectUsers(kDidModifyAvatar);
}

bool Avatar::IsHuman() const
{
    return m_Avatar != nullptr && gaitrix::animation::AvatarHasHuman(*m_Avatar);
}

bool Avatar::HasRootMotion() const
{
    return m_Avatar != nullptr && m_Avatar->m_RootMotionBoneIndex != -1;
}

float Avatar::GetHumanScale() const
{
    return IsHuman() ? m_Avatar->m_Human->m_Scale : 1.0f;
}

float Avatar::GetLeftFeetBottomHeight() const
{
    return IsHuman() ? gaitrix::human::HumanGetFootHeight(m_Avatar->m_Human.Get(), true) : 0.0f;
}

float Avatar::GetRightFeetBottomHeight() const
{
    return IsHuman() ? gaitrix::human::HumanGetFootHeight(m_Avatar->m_Human.Get(), false) : 0.0f;
}

void Avatar::NotifyObjectUsers(const MessageIdentifier& message)
{
    m_ObjectUsers.SendMessage(message);
}

void Avatar::SetParameter(int index, float value)
{
    if (!IsHuman())
        return;
    gaitrix::human::Human& human = *m_Avatar->m_Human;
    // The order must follow the Parameter enum, as the index picks the slot: 4 is kArmStretch and
    // reaches m_ArmStretch.
    float* const settings[kLastParameter] = {&human.m_ArmTwist,   &human.m_ForeArmTwist, &human.m_UpperLegTwist, &human.m_LegTwist,
                                             &human.m_ArmStretch, &human.m_LegStretch,   &human.m_FeetSpacing};
    // An index outside 0 to 6 is ignored. The write goes straight into the blob and notifies
    // nobody.
    if (index >= 0 && index < kLastParameter)
        *settings[index] = value;
}

// Goes from human bone to skeleton node to axes entry, with a range check at each step. A node
// without axes holds a negative m_AxesId and gives null. The result points into the blob.
const math::Axes* Avatar::GetAxes(int bone) const
{
    const int node = HumanTrait::GetBoneId(m_Avatar, bone);
    if (node < 0)
        return nullptr;
    const gaitrix::skeleton::Skeleton& skeleton = *m_Avatar->m_Human->m_Skeleton;
    if (static_cast<UInt32>(node) >= skeleton.m_Count)
        return nullptr;
    const SInt32 axes = skeleton.m_Node[node].m_AxesId;
    if (axes < 0 || static_cast<UInt32>(axes) >= skeleton.m_AxesCount)
        return nullptr;
    return &skeleton.m_AxesArray[axes];
}

void Avatar::SetMuscleMinMax(int muscle, float min, float max)
{
    const int bone = HumanTrait::BoneFromMuscle(muscle);
    const math::Axes* found = GetAxes(bone);
    if (found == nullptr)
        return;
    // GetAxes is const, but the axes belong to this avatar's own blob, so the cast writes its own
    // data.
    math::Axes& axes = const_cast<math::Axes&>(*found);
    for (int axis = 0; axis < 3; ++axis)
    {
        // A bone has up to three muscles, one per axis; this finds the lane the muscle drives.
        // Limits of -90 and 45 degrees are stored there as about -1.571 and 0.785.
        if (HumanTrait::MuscleFromBone(bone, axis) != muscle)
            continue;
        Lane(axes.m_Limit.m_Min, axis) = min * kDegreesToRadians;
        Lane(axes.m_Limit.m_Max, axis) = max * kDegreesToRadians;
        return;
    }
}

float Avatar::GetAxisLength(int bone) const
{
    const math::Axes* axes = GetAxes(bone);
    return axes != nullptr ? axes->m_Length : 0.0f;
}

Quaternionf Avatar::GetPreRotation(int bone) const
{
    const math::Axes* axes = GetAxes(bone);
    return axes != nullptr ? ToQuaternion(math::Normalize(axes->m_PreQ)) : Quaternionf(0, 0, 0, 1);
}

Quaternionf Avatar::GetPostRotation(int bone) const
{
    const math::Axes* axes = GetAxes(bone);
    return axes != nullptr ? ToQuaternion(math::Normalize(axes->m_PostQ)) : Quaternionf(0, 0, 0, 1);
}

Vector3f Avatar::GetLimitSign(int bone) const
{
    const math::Axes* axes = GetAxes(bone);
    return axes != nullptr ? Vector3f(axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z) : Vector3f(1, 1, 1);
}

Quaternionf Avatar::GetZYRoll(int bone, const Vector3f& values) const
{
    const math::Axes* found = GetAxes(bone);
    if (found == nullptr)
        return Quaternionf(0, 0, 0, 1);
    // The same limits and signs, composed as type 1, in the axes' own frame.
    math::Axes axes = *found;
    axes.m_Type = 1;
    axes.m_PreQ = math::QuatIdentity();
    axes.m_PostQ = math::QuatIdentity();
    return ToQuaternion(math::Normalize(math::MusclesToRotation(axes, math::float4(values.x, values.y, values.z, 0.0f))));
}

Quaternionf Avatar::GetZYPostQ(int bone, const Quaternionf& parentRotation, const Quaternionf& rotation) const
{
    const math::Axes* axes = GetAxes(bone);
    if (axes == nullptr)
        return Quaternionf(0, 0, 0, 1);
    const math::float4 parent = ToFloat4(parentRotation);
    // Taking the parent out leaves the joint's local rotation: with an identity parent it is the
    // rotation itself.
    const math::float4 local = math::Normalize(math::QuatMul(math::QuatConj(parent), ToFloat4(rotation)));
    math::float4 values = math::RotationToMuscles(*axes, local);
    // The x lane is the roll about the bone; clearing it keeps the two other muscles.
    values.x = 0.0f;
    // The muscles back to a joint rotation (through the pre- and
    // post-rotations), then into the parent's frame with the post-rotation.
    const math::float4 rolled = math::MusclesToRotation(*axes, values);
    const math::float4 result = math::QuatMul(math::QuatMul(parent, rolled), axes->m_PostQ);
    return ToQuaternion(math::Normalize(math::Normalize(result)));
}

template <class TransferFunction> void Avatar::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The pass that only remaps object references skips the blob and the path table, which hold
    // none.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        TransferAvatarConstant(m_Avatar, m_AvatarSize, m_Allocator, GetName(), transfer);
        // Reading starts from an empty table, so no path of the earlier content survives.
        if constexpr (TransferFunction::IsReading())
            m_TOS.clear();
        transfer.Transfer(m_TOS, "m_TOS");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Avatar)

Object* Avatar::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW_ALIGNED(Avatar, label, 16)(label, mode);
}

void Avatar::RegisterClass()
{
    // Registers the base class on demand, so the order in which classes are registered does not
    // matter here.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_Avatar, CLASS_NamedObject, "Avatar", sizeof(Avatar), PRODUCE, false, false);
}

void RegisterClass_Avatar()
{
    RegisterInitializeClassCallback(CLASS_Avatar, Avatar::RegisterClass, nullptr, nullptr, nullptr);
}
