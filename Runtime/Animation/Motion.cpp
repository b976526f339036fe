/*
 * Implements what all motions share: one user list that carries change messages to whoever linked
 * to it, and the registration of the class as abstract. A user joins through AddObjectUser or
 * AddSelfToDependencies and stays until it is unlinked or MainThreadCleanup runs.
 */
#include "Runtime/Animation/Motion.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

Motion::Motion(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_ObjectUsers(this, kMemDynamicArray) {}

Motion::~Motion() {}

void Motion::NotifyObjectUsers(const MessageIdentifier& message)
{
    m_ObjectUsers.SendMessage(message);
}

void Motion::AddObjectUser(UserList& user)
{
    m_ObjectUsers.AddUser(user);
}

void Motion::AddSelfToDependencies(UserList& dependencies)
{
    dependencies.AddUser(m_ObjectUsers);
}

void Motion::MainThreadCleanup()
{
    // Links go before the base class cleans up, so no user stays tied to a motion being torn down.
    m_ObjectUsers.Clear();
    NamedObject::MainThreadCleanup();
}

template <class TransferFunction> void Motion::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Motion)

Object* Motion::PRODUCE(MemLabelId, ObjectCreationMode)
{
    return nullptr;
}

void Motion::RegisterClass()
{
    // The base must be registered first; the test avoids registering it twice.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_Motion, CLASS_NamedObject, "Motion", sizeof(Motion), PRODUCE, true, false);
}

void RegisterClass_Motion()
{
    RegisterInitializeClassCallback(CLASS_Motion, Motion::RegisterClass, nullptr, nullptr, nullptr);
}
