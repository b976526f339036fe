/*
 * Draws reflection probes into a capture texture through the one camera shared by all probes,
 * either as cube faces or as a single orthographic view, and then filters the capture's mip
 * levels. Since the camera is shared, each path sets the rotation and projection it needs instead
 * of relying on what the last render left. Shadow distance and the sun are changed by scope
 * objects, which must outlive the render call. Convolve works on what Render has drawn, so it
 * comes second.
 */
#include "Runtime/Camera/ProbeRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapGPUUtility.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The capture's shadow distance for the duration of one render, in the
// current quality level (nothing changes without one).
struct TemporaryShadowDistance
{
    explicit TemporaryShadowDistance(float value)
    {
        const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
        if (level == nullptr)
            return;
        // Saved before the override, so the destructor can put it back.
        saved = level->shadowDistance;
        GetQualitySettings().SetShadowDistanceTemporarily(value);
        active = true;
    }
    ~TemporaryShadowDistance()
    {
        // Restores only what was really changed, and only while there is still a current level.
        if (active && GetCurrentQualitySettingPtr() != nullptr)
            GetQualitySettings().SetShadowDistanceTemporarily(saved);
    }
    bool active = false;
    float saved = 0.0f;
};

// Clamped to 0..1 and rounded to 8 bits, opaque.
ColorRGBAf CaptureBackground(const ColorRGBAf& c)
{
    auto channel = [](float v)
    {
        // The comparison is false for NaN as well, so NaN becomes 0 and never reaches the integer
        // cast. For 0.5 the next line gives int(128.0) / 255, about 0.502.
        const float clamped = v >= 0.0f ? std::min(v, 1.0f) : 0.0f;
        return float(int(255.0f * clamped + 0.5f)) / 255.0f;
    };
    return ColorRGBAf(channel(c.r), channel(c.g), channel(c.b), 1.0f);
}

void ApplyProbeCameraSettings(Camera& camera, const ReflectionProbe& probe)
{
    camera.SetNear(probe.GetNearClip());
    camera.SetFar(probe.GetFarClip());
    camera.SetClearFlags(int(probe.GetClearFlags()));
    camera.SetCullingMask(probe.GetCullingMask());
    camera.SetBackgroundColor(CaptureBackground(probe.GetBackgroundColor()));
}

struct SunDisabled
{
    // A count and not a flag, so nested scopes keep the sun off until the last one ends.
    SunDisabled() { ++Skybox::m_DisableSun; }
    ~SunDisabled() { --Skybox::m_DisableSun; }
};
} // namespace

ProbeRenderer::ProbeRenderer(RenderTexture* capture, RenderTexture* scratch)
    : m_Free(false), m_Capture(PPtr<RenderTexture>(capture)), m_Scratch(PPtr<RenderTexture>(scratch))
{
}

RenderTexture* ProbeRenderer::GetCaptureTexture() const
{
    return m_Capture;
}

RenderTexture* ProbeRenderer::GetScratchTexture() const
{
    return m_Scratch;
}

void ProbeRenderer::Render(ReflectionProbe* probe, int faceMask, bool useOcclusionCulling)
{
    // No probe means a cube render of the sky alone. Any type other than quad or cube draws
    // nothing. The quad path takes no face mask.
    const int type = probe != nullptr ? probe->GetType() : ReflectionProbe::kTypeCube;
    if (type == ReflectionProbe::kTypeQuad)
        RenderQuad(probe, GetCaptureTexture(), 0, useOcclusionCulling);
    else if (type == ReflectionProbe::kTypeCube)
        RenderCube(probe, GetCaptureTexture(), faceMask, useOcclusionCulling);
}

void ProbeRenderer::RenderCube(ReflectionProbe* probe, RenderTexture* target, int faceMask, bool useOcclusionCulling)
{
    if (target == nullptr)
        return;
    // 63 has all six face bits set. With fewer, such as mask 1, the other five faces must survive,
    // so the first flag is then false.
    target->DiscardContents(faceMask == 63, true);
    Camera* camera = GetReflectionProbes().GetCamera();
    if (camera == nullptr)
        return;
    Transform& transform = camera->GetComponent<Transform>();
    // Undoes the turn and the orthographic projection that RenderQuad leaves on the shared camera.
    transform.SetRotation(Quaternionf::identity());
    camera->SetOrthographic(false);
    // Declared outside the branches, so it covers both renders.
    SunDisabled sun;
    if (probe != nullptr)
    {
        // The box offset moves the influence box, never the capture point.
        transform.SetPosition(probe->GetPosition());
        // Lives to the end of this branch, past the render call.
        TemporaryShadowDistance shadows(probe->GetShadowDistance());
        ApplyProbeCameraSettings(*camera, *probe);
        camera->SetAspect(1.0f);
        camera->SetUseOcclusionCulling(useOcclusionCulling);
        camera->StandaloneRenderToCubemap(target, faceMask);
    }
    else
    {
        transform.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        camera->SetClearFlags(1);
        camera->SetAspect(1.0f);
        // The callback empties the visible list, so no scene renderer is drawn into the sky
        // capture.
        camera->StandaloneRenderToCubemap(target, faceMask, PostProcessCullResultsForSkyboxProbes, nullptr);
    }
}

void ProbeRenderer::RenderQuad(ReflectionProbe* probe, RenderTexture* target, int faceMask, bool useOcclusionCulling)
{
    (void)faceMask;
    if (probe == nullptr)
        return;
    Camera* camera = GetReflectionProbes().GetCamera();
    const Transform* probeTransform = probe->QueryTransform();
    if (camera == nullptr || probeTransform == nullptr)
        return;
    // Without scale the axes have unit length, so the near clip offset below stays in world units.
    const Matrix4x4f frame = probeTransform->GetLocalToWorldMatrixNoScale();
    const Vector3f scale = probeTransform->GetWorldScaleLossy();
    // The floor keeps zero and negative scales from giving an empty view or a division by zero in
    // the aspect.
    const float sx = scale.x >= 0.01f ? scale.x : 0.01f;
    const float sy = scale.y >= 0.01f ? scale.y : 0.01f;
    Transform& transform = camera->GetComponent<Transform>();
    // The camera stands one near distance along the probe's Z axis and looks back along it, so its
    // near plane passes through the probe. With near clip 0.3 it stands 0.3 away and clips at 0.3.
    transform.SetPosition(frame.GetPosition() + frame.GetAxisZ() * probe->GetNearClip());
    Quaternionf rotation = Quaternionf::identity();
    LookRotationToQuaternion(-frame.GetAxisZ(), -frame.GetAxisY(), &rotation);
    transform.SetRotation(rotation);

    TemporaryShadowDistance shadows(probe->GetShadowDistance());
    ApplyProbeCameraSettings(*camera, *probe);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(sy);
    // A probe scaled (4, 2) gets orthographic size 2 and aspect 2.
    camera->SetAspect(sx / sy);
    camera->SetUseOcclusionCulling(useOcclusionCulling);
    camera->SetTargetTexture(target);
    camera->StandaloneRender(2, nullptr, "");
    // The hidden camera keeps no reference to a texture it does not own.
    camera->SetTargetTexture(nullptr);
}

void ProbeRenderer::Convolve(bool skipCopy, int faceMask, int firstMip, int lastMip, bool finalStep)
{
    RenderTexture* capture = GetCaptureTexture();
    // The filtered results go into the mip levels, so a capture without them is left untouched.
    if (capture == nullptr || !capture->GetMipMap())
        return;
    // A negative first mip counts as 0. A negative last mip becomes the largest unsigned value,
    // which sets no upper limit.
    CubemapGPUConvolution(capture, GetScratchTexture(), skipCopy, faceMask, unsigned(std::max(firstMip, 0)),
                          lastMip < 0 ? ~0u : unsigned(lastMip), finalStep);
}

void ProbeRenderer::PostProcessCullResultsForSkyboxProbes(const SceneNode* nodes, const AABB* boxes, IndexList& visible, void* userData)
{
    (void)nodes, (void)boxes, (void)userData;
    // Setting the size to 0 is enough to drop every entry; the index storage itself is not
    // touched.
    visible.size = 0;
}
