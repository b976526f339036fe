// The animation module's IAnimation: the object other subsystems reach the
// module through. It holds no data; until the animator exists its operations
// are the interface's defaults (nothing registered, no node indices, no
// pose fence).
#pragma once

#include "Runtime/Interfaces/IAnimation.h"

class GaitrixAnimation final : public IAnimation
{
};
