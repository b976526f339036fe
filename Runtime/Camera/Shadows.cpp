#include "Runtime/Camera/Shadows.h"

#include "Runtime/Camera/ShadowCulling.h"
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

bool ShouldUseShadows(bool)
{
    return false;
}

void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, const void* replacementShader, int replacementTag,
                         SceneCullingParameters& parameters, ShadowCullData& out)
{
    out.camera = &camera;
    out.eyePos = cameraPosition;
    out.replacementShader = replacementShader;
    out.replacementTagID = replacementTag;
    out.sceneCullParameters = &parameters;
}
