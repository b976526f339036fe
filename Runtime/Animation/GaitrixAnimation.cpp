#include "Runtime/Animation/GaitrixAnimation.h"

#include "Runtime/Animation/GenericAnimationBindingCache.h"

void GaitrixAnimation::RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    OrvikEngine::Animation::GetGenericAnimationBindingCache().RegisterIAnimationBinding(classID, customType, binding);
}
