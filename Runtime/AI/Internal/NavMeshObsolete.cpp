/*
 * Registers a placeholder class that transfers only what NamedObject does, so that objects of its
 * class id can still be created and read.
 */
#include "Runtime/AI/Internal/NavMeshObsolete.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NavMeshObsolete::~NavMeshObsolete() = default;

template <class TransferFunction> void NavMeshObsolete::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshObsolete)

Object* NavMeshObsolete::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(NavMeshObsolete, label)(label, mode);
}

void NavMeshObsolete::RegisterClass()
{
    // The base must be registered before it is named as the parent; the test avoids registering it
    // again when another class has already done so.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_NavMeshObsolete, CLASS_NamedObject, "NavMeshObsolete", sizeof(NavMeshObsolete), PRODUCE, false, false);
}

void RegisterClass_NavMeshObsolete()
{
    RegisterInitializeClassCallback(CLASS_NavMeshObsolete, NavMeshObsolete::RegisterClass, nullptr, nullptr, nullptr);
}
