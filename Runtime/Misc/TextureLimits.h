// The texture layer's global limits that the quality settings set: the
// anisotropic filtering mode and the master texture limit (top mip levels
// skipped on upload). Stored only until textures exist to apply them.
#pragma once

namespace Texture
{
// Nothing when the mode equals the stored one.
void SetAnisoLimit(int mode);
int GetAnisoLimit();
// Nothing when the limit equals the stored one; `reload` would upload every
// texture again with the new limit.
void SetMasterTextureLimit(int limit, bool reload);
int GetMasterTextureLimit();
} // namespace Texture
