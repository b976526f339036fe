#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/BaseClasses/BaseObject.h"

void AnimatorClipInfoToMono(const AnimatorClipInfo& info, MonoAnimatorClipInfo& mono)
{
    mono.weight = info.weight;
    mono.clipInstanceID = 0;
    if (info.clipInstanceID != 0 && InstanceIDToObject(info.clipInstanceID) != nullptr)
        mono.clipInstanceID = info.clipInstanceID;
}
