#include "Runtime/Camera/Shadows.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The render-texture format of depth textures.
const int kDepthRenderTextureFormat = 1;
} // namespace

bool CheckPlatformSupportsShadows()
{
    return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.supportsRenderTextureFormat[kDepthRenderTextureFormat] &&
           gGraphicsCaps.hasRenderToCubemap && gGraphicsCaps.npotRenderTextures != 0;
}
