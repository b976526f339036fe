// The texture layer's global limits that the quality settings set: the
// anisotropic filtering mode and the master texture limit (top mip levels
// skipped on upload). Stored only until textures exist to apply them.
#pragma once

#include "Runtime/Graphics/Texture.h"
