// The texture quality knobs the quality settings set (the master texture
// limit and the anisotropy limits) live with the texture base.
#pragma once

#include "Runtime/Graphics/Texture.h"
