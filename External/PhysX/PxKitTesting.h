// For tests only: makes one kind of kit creation fail, so that the engine's
// handling of a kit that will not start can be seen; counts what it made.
#pragma once

namespace physx
{
enum class KitTestFailure
{
    eNONE,
    eFOUNDATION,
    ePHYSICS,
    eEXTENSIONS,
    eSCENE
};

// The failure holds for every later creation of that kind until it is set
// back to eNONE.
void SetKitTestFailure(KitTestFailure failure);
KitTestFailure GetKitTestFailure();

// How many shapes and actors the kit has made so far: a rebuilt shape can
// come back at the address of the one it replaces.
unsigned long long GetKitShapesCreated();
unsigned long long GetKitActorsCreated();

// The last addForce and the last addTorque the kit was given (any body);
// mode -1 when none since the last clear.
struct KitPushRecord
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int mode = -1;
};
KitPushRecord GetKitLastForce();
KitPushRecord GetKitLastTorque();
void ClearKitPushes();
} // namespace physx
