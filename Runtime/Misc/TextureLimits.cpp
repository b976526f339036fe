#include "Runtime/Misc/TextureLimits.h"

namespace
{
// Per-texture filtering until the quality settings choose.
int s_AnisoLimit = 1;
int s_MasterTextureLimit = 0;
} // namespace

void Texture::SetAnisoLimit(int mode)
{
    if (mode == s_AnisoLimit)
        return;
    s_AnisoLimit = mode;
}

int Texture::GetAnisoLimit()
{
    return s_AnisoLimit;
}

void Texture::SetMasterTextureLimit(int limit, bool)
{
    if (limit == s_MasterTextureLimit)
        return;
    s_MasterTextureLimit = limit;
}

int Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}
