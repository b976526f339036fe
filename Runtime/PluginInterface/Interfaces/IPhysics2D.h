// The interface through which core code reaches an optional module; published
// by the 2D physics module. Null while the module is absent: callers check first.
#pragma once

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
};

IPhysics2D* GetIPhysics2D();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIPhysics2D(IPhysics2D* value);
