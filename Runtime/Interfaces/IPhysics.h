// The interface through which core code reaches an optional module; published
// by the 3D physics module. Null while the module is absent: callers check first.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class CapsuleCollider;

class IPhysics
{
public:
    virtual ~IPhysics() {}

    // The module forwards to the collider.
    virtual void CapsuleColliderSetHeight(CapsuleCollider&, float) {}
    // A collision record sent with a contact message, as the managed object scripts receive.
    virtual MonoObject* ConvertContactToMono(void* collision)
    {
        (void)collision;
        return nullptr;
    }
};

IPhysics* GetIPhysics();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIPhysics(IPhysics* value);
