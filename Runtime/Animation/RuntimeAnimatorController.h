// The controller an animator plays, whatever its kind (a controller asset or
// an override of one): its users (the animators and overrides that play it),
// its links to the clips it plays, and the operations an animator asks of
// it. Also the controller parameter as scripts see it, and what scripts see
// of the states and clips an animator plays: the state record, the playing
// clip with its weight, and the clip record's managed form. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/Animation/Motion.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
class AnimatorController;
class MessageIdentifier;
class ZeruVizorozud;
struct StateMachineBehaviourVectorDescription;
namespace gaitrix
{
namespace memory
{
class Allocator;
}
namespace animation
{
struct ControllerConstant;
}
} // namespace gaitrix
namespace OrvikEngine
{
namespace Animation
{
struct AnimationSetBindings;
}
} // namespace OrvikEngine

typedef dynamic_array<PPtr<ZeruVizorozud>> StateMachineBehaviourVector;

class RuntimeAnimatorController : public NamedObject
{
public:
    typedef Motion::AnimationClipVector AnimationClipVector;

    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    virtual gaitrix::animation::ControllerConstant* GetAsset() = 0;
    virtual OrvikEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() = 0;
    virtual AnimationClipVector GetAnimationClips() const = 0;
    // The name whose CRC-32 is the identifier; "" when unknown.
    virtual OrvikStr StringFromID(unsigned int id) const = 0;
    virtual const StateMachineBehaviourVector& GetBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const = 0;
    virtual bool HasMultiThreadedStateMachine() const = 0;
    // A controller playing only the clip; null when this kind builds none.
    virtual gaitrix::animation::ControllerConstant* BuildCustomController(const AnimationClip& clip,
                                                                          gaitrix::memory::Allocator& allocator) const;
    // Links the clip list of GetAnimationClipsToRegister to this controller,
    // each loadable clip once per listing.
    virtual void RegisterAnimationClips();
    virtual AnimationClipVector GetAnimationClipsToRegister() const = 0;

    // Tells the users kDidModifyAnimatorController, then drops the clip
    // links and the users.
    void MainThreadCleanup() override;
    void ThreadedCleanup() {}
    void NotifyObjectUsers(const MessageIdentifier& message);
    UserList& GetObjectUsers() { return m_ObjectUsers; }
    UserList& GetAnimationClipLinks() { return m_AnimationClipLinks; }

    int GetClassIDVirtualInternal() const override { return CLASS_RuntimeAnimatorController; }
    static int GetClassIDStatic() { return CLASS_RuntimeAnimatorController; }
    static void RegisterClass();
    static void CleanupClass() {}
    // Null: the class is abstract.
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

protected:
    UserList m_ObjectUsers;
    UserList m_AnimationClipLinks;
};

enum AnimatorControllerParameterType
{
    AnimatorControllerParameterTypeFloat = 1,
    AnimatorControllerParameterTypeInt = 3,
    AnimatorControllerParameterTypeBool = 4,
    AnimatorControllerParameterTypeTrigger = 9,
};

// The managed form, laid out as the managed class's fields after the object
// header.
struct MonoAnimatorControllerParameter
{
    MonoString* name = nullptr;
    int32_t type = AnimatorControllerParameterTypeFloat;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

// A controller parameter as scripts see it. The setters of a default refuse
// a value of another type with an error; a changed value tells the owning
// controller's users.
class AnimatorControllerParameter
{
public:
    const OrvikStr& GetName() const { return m_Name; }
    AnimatorControllerParameterType GetType() const { return static_cast<AnimatorControllerParameterType>(m_Type); }
    // Null when unset or not loadable as a controller asset.
    AnimatorController* GetController() const;
    void SetController(AnimatorController* controller);

    void SetName(const char* name);
    void SetType(AnimatorControllerParameterType type);
    float GetDefaultFloat() const;
    void SetDefaultFloat(float value);
    int GetDefaultInt() const;
    void SetDefaultInt(int value);
    bool GetDefaultBool() const;
    void SetDefaultBool(bool value);

    static const char* GetTypeString() { return "AnimatorControllerParameter"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    OrvikStr m_Name;
    int32_t m_Type = AnimatorControllerParameterTypeFloat;
    float m_DefaultFloat = 0.0f;
    int32_t m_DefaultInt = 0;
    bool m_DefaultBool = false;
    PPtr<AnimatorController> m_Controller;

private:
    void Invalidate();
};

void AnimatorControllerParameterToMono(const AnimatorControllerParameter& parameter, MonoAnimatorControllerParameter& mono);
// Leaves the controller as it is and tells no one.
void AnimatorControllerParameterToCpp(const MonoAnimatorControllerParameter& mono, AnimatorControllerParameter& parameter);

struct AnimatorStateInfo
{
    int32_t nameHash = 0;
    int32_t pathHash = 0;
    int32_t fullPathHash = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    int32_t tagHash = 0;
    bool loop = false;
};
static_assert(sizeof(AnimatorStateInfo) == 28, "the managed AnimatorStateInfo holds 28 bytes");

// The transition a layer is running.
struct AnimatorTransitionInfo
{
    int32_t fullPathHash = 0;
    int32_t userNameHash = 0;
    int32_t nameHash = 0;
    float normalizedTime = 0.0f;
    bool anyState = false;
    int32_t transitionType = 0;
};
static_assert(sizeof(AnimatorTransitionInfo) == 24, "the managed AnimatorTransitionInfo holds 24 bytes");

struct AnimatorClipInfo
{
    // 0 when the clip is missing.
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};

struct MonoAnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};

// The weight always; the clip only when it is set and still exists or
// loads, else 0.
void AnimatorClipInfoToMono(const AnimatorClipInfo& info, MonoAnimatorClipInfo& mono);

template <class TransferFunction> void AnimatorControllerParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_DefaultFloat, "m_DefaultFloat");
    transfer.Transfer(m_DefaultInt, "m_DefaultInt");
    transfer.Transfer(m_DefaultBool, "m_DefaultBool");
    transfer.Align();
    transfer.Transfer(m_Controller, "m_Controller");
}
