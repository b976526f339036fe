// The interface through which core code reaches an optional module; published
// by the 3D physics module. Null while the module is absent: callers check first.
#pragma once

class CapsuleCollider;

class IPhysics
{
public:
    virtual ~IPhysics() {}

    // The module forwards to the collider.
    virtual void CapsuleColliderSetHeight(CapsuleCollider&, float) {}
};

IPhysics* GetIPhysics();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIPhysics(IPhysics* value);
