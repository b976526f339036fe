// The animation module's IAnimation: the object other subsystems reach the
// module through. It holds no data; custom curve bindings go to the binding
// cache, and until the animator exists its other operations are the
// interface's defaults (no node indices, no pose fence).
#pragma once

#include "Runtime/Interfaces/IAnimation.h"

class GaitrixAnimation final : public IAnimation
{
public:
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding) override;
};
