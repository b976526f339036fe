// The texture quality knobs a quality level sets through the player core's
// apply callback (the master texture limit and the anisotropy limits) live
// with the texture base.
#pragma once

#include "Runtime/Graphics/Texture.h"
