// The interface through which core code reaches an optional module; published
// by the 2D physics module. Null while the module is absent: callers check first.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    // A 2D collision record sent with a contact message, as the managed object scripts receive.
    virtual MonoObject* ConvertCollision2DToMono(void* collision)
    {
        (void)collision;
        return nullptr;
    }
};

IPhysics2D* GetIPhysics2D();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIPhysics2D(IPhysics2D* value);
