// The abstract base of every asset a controller state plays: it keeps the
// users told when the motion changes and declares what a controller asks of
// a motion.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
class MessageIdentifier;

class Motion : public NamedObject
{
public:
    typedef dynamic_array<PPtr<AnimationClip>> AnimationClipVector;

    Motion(MemLabelId label, ObjectCreationMode mode);
    ~Motion() override;

    virtual float GetAverageDuration() = 0;
    virtual float GetAverageAngularSpeed() = 0;
    virtual Vector3f GetAverageSpeed() = 0;
    virtual float GetApparentSpeed() = 0;
    virtual bool IsLooping() = 0;
    virtual bool IsHumanMotion() = 0;
    virtual bool IsLegacy() = 0;
    // Links the given list and this motion's users both ways.
    virtual void AddSelfToDependencies(UserList& dependencies);
    virtual AnimationClipVector GetAnimationClips() const = 0;

    // Sends the message to every linked user.
    void NotifyObjectUsers(const MessageIdentifier& message);
    void AddObjectUser(UserList& user);
    UserList& GetObjectUsers() { return m_ObjectUsers; }

    // Unlinks every user.
    void MainThreadCleanup() override;

    int GetClassIDVirtualInternal() const override { return CLASS_Motion; }
    static int GetClassIDStatic() { return CLASS_Motion; }
    static void RegisterClass();
    // Null: the motion is abstract.
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

protected:
    UserList m_ObjectUsers;
};
