#include "Runtime/Camera/Shadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"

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
    // What light culling reads of the view: its direction, clip matrix, clip
    // distances and planes. No shadows yet: the shadow distance stays 0.
    const Transform* transform = camera.QueryTransform();
    out.viewDir = transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    for (int i = 0; i < kPlaneFrustumNum && i < parameters.cullingPlaneCount; ++i)
        out.cameraCullPlanes[i] = out.shadowCullPlanes[i] = parameters.cullingPlanes[i];
}
