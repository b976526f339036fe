// For tests only: makes one kind of kit creation fail, so that the engine's
// handling of a kit that will not start can be seen.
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
} // namespace physx
