// The camera's depth and depth-and-normals textures: drawn from the frame's
// visible objects before the frame itself, set as global textures for the
// shaders that read them, and given back to the pool after the render.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"

namespace
{
// Decides per camera which depth textures the frame needs, draws them from the culled nodes and
// publishes them as global shader properties. UpdateDepthTextures combines the camera's requested
// mode with the rendering path and shadow needs, then calls the two render methods. Each takes a
// pooled buffer that the camera holds until CleanupDepthTextures returns it, so culling has to
// come before and cleanup after the shaders have read the textures.
const UInt32 kClearAll = kGfxClearColor | kGfxClearDepth | kGfxClearStencil;

// The name is built on the first call and then reused, so no property lookup happens during static
// initialisation or again on each frame.
const Kromel::FastPropertyName& DepthTextureName()
{
    static const Kromel::FastPropertyName name("_CameraDepthTexture");
    return name;
}

const Kromel::FastPropertyName& DepthNormalsTextureName()
{
    static const Kromel::FastPropertyName name("_CameraDepthNormalsTexture");
    return name;
}

int SoftParticlesKeyword()
{
    static const int keyword = keywords::Create("SOFTPARTICLES_ON");
    return keyword;
}

bool QualitySoftParticles()
{
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    return level != nullptr && level->softParticles;
}

// The sense is inverted from the build setting. Without build settings this returns false, so
// batching stays allowed.
bool DisableDynamicBatching()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr && !build->enableDynamicBatching;
}
} // namespace

// Returns null when the script mapper is missing, the shader is not found or the hardware does not
// support it. Callers must test for that.
Shader* GetCameraDepthNormalsTextureShader()
{
    if (GetScriptMapperPtr() == nullptr)
        return nullptr;
    Shader* shader = GetScriptMapper().FindShader("Hidden/Camera-DepthNormalTexture");
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}

void Camera::UpdateDepthTextures(const CullResults& results, Kromel::ShaderPassContext& context)
{
    const int keyword = SoftParticlesKeyword();
    // Switched off first so that a state left by an earlier camera cannot leak into this one. The
    // early returns below then leave it off unless the deferred case has turned it on.
    if (keyword >= 0)
        context.keywords.Disable(keyword);
    const bool softParticles = QualitySoftParticles() && !GetOrthographic();
    const int path = CalculateRenderingPath();
    const bool deferred = path == kRenderPathPrePass || path == kRenderPathDeferred;
    if (softParticles && deferred && keyword >= 0)
        context.keywords.Enable(keyword);

    int mode = m_DepthTextureMode;
    // The forward loop gathers a shadowed directional light's map into screen
    // space from the depth texture (when the collector is there to read it).
    if (path == kRenderPathForward && results.activeLights.hasShadowedDirectionalLight && gGraphicsCaps.hasScreenSpaceShadows &&
        ShouldUseShadows(true) && GetScriptMapperPtr() != nullptr &&
        GetScriptMapper().FindShader("Hidden/Internal-PrePassCollectShadows") != nullptr)
        mode |= 1;
    // Deferred paths drop both texture bits, so a mode of 3 becomes 0 and the method returns
    // before drawing anything here.
    if (deferred)
        mode &= ~3;
    if (mode == 0 || !gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] || !IsValidToRender())
        return;
    if (!RenderTexture::IsEnabled())
        return;
    // Outside the deferred paths, soft particles are enabled only when the depth texture is
    // requested, since they need scene depth to fade against.
    if (softParticles && (mode & 1) != 0 && keyword >= 0)
        context.keywords.Enable(keyword);
    if ((mode & 1) != 0)
        RenderDepthTexture(results, context);
    if ((mode & 2) != 0)
        RenderDepthNormalsTexture(results, context);
}

// Draws scene depth into a fresh pooled buffer. The buffer from an earlier call is released first,
// so repeated calls do not pile up buffers. With no pool or no buffer it returns without setting
// the global texture.
void Camera::RenderDepthTexture(const CullResults& results, Kromel::ShaderPassContext& context)
{
    RenderBufferManager* poolPtr = GetRenderBufferManagerPtr();
    if (poolPtr == nullptr)
        return;
    RenderBufferManager& pool = *poolPtr;
    pool.ReleaseTempBuffer(m_DepthTexture);
    m_DepthTexture = pool.GetTempBuffer(-1, -1, kDepthFormat24, kRTFormatDepth, 0, kRTReadWriteLinear, 1);
    if (m_DepthTexture == nullptr)
        return;
    m_DepthTexture->SetName("Camera DepthTexture");
    m_DepthTexture->SetFilterMode(kTexFilterNearest);
    // The target has to be active before the clear, the command buffers and the depth pass, as
    // they all draw into whatever is active.
    RenderTexture::SetActive(m_DepthTexture);
    GraphicsHelper::Clear(kClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0, context);
    SetupRender(context, 0);
    m_RenderEvents.ExecuteCommandBuffers(kRenderEventBeforeDepthTexture, context);
    ShaderReplaceData data;
    // The results are const but the replace data takes a plain pointer, hence the cast. Passing
    // the shader and tag on lets the depth pass follow the same replacement as the cull.
    data.replacementShader = const_cast<Shader*>(static_cast<const Shader*>(results.replacementShader));
    data.replacementTagID = results.replacementTag;
    RenderSceneDepthPass(results.nodes, data, DisableDynamicBatching(), context);
    m_RenderEvents.ExecuteCommandBuffers(kRenderEventAfterDepthTexture, context);
    GetGfxDevice().SetBackfaceMode(false);
    // Published only after the pass and the after-event command buffers have drawn, so the global
    // name is not switched to a half-filled texture.
    context.properties.SetTexture(DepthTextureName().index, m_DepthTexture);
}

void Camera::RenderDepthNormalsTexture(const CullResults& results, Kromel::ShaderPassContext& context)
{
    // Checked before the pool is touched, so a missing shader costs no buffer and leaves the
    // current one alone.
    Shader* shader = GetCameraDepthNormalsTextureShader();
    if (shader == nullptr)
        return;
    RenderBufferManager* poolPtr = GetRenderBufferManagerPtr();
    if (poolPtr == nullptr)
        return;
    RenderBufferManager& pool = *poolPtr;
    pool.ReleaseTempBuffer(m_DepthNormalsTexture);
    m_DepthNormalsTexture = pool.GetTempBuffer(-1, -1, kDepthFormat16, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    if (m_DepthNormalsTexture == nullptr)
        return;
    m_DepthNormalsTexture->SetName("Camera DepthNormalsTexture");
    m_DepthNormalsTexture->SetFilterMode(kTexFilterNearest);
    RenderTexture::SetActive(m_DepthNormalsTexture);
    GraphicsHelper::Clear(kClearAll, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0, context);
    SetupRender(context, 0);
    m_RenderEvents.ExecuteCommandBuffers(kRenderEventBeforeDepthNormalsTexture, context);
    // Objects are drawn with the depth-normals shader, matched through their RenderType tag.
    // Unlike the depth pass, this ignores any replacement shader in the results.
    RenderSceneShaderReplacement(results.nodes, shader, "RenderType", context);
    m_RenderEvents.ExecuteCommandBuffers(kRenderEventAfterDepthNormalsTexture, context);
    GetGfxDevice().SetBackfaceMode(false);
    context.properties.SetTexture(DepthNormalsTextureName().index, m_DepthNormalsTexture);
}

void Camera::CleanupDepthTextures()
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        pool->ReleaseTempBuffer(m_DepthTexture);
        pool->ReleaseTempBuffer(m_DepthNormalsTexture);
    }
    // Cleared even when the pool is gone. Keeping the old pointers would make the next render
    // release buffers that were already given back.
    m_DepthTexture = nullptr;
    m_DepthNormalsTexture = nullptr;
}

// Type 2 is answered from the camera's current target. Every other value goes unchanged to the
// render loop, so m_RenderLoop has to be usable for those.
RenderTexture* Camera::GetBuiltinRenderTexture(int type)
{
    if (type == 2)
        return m_CurrentTargetTexture;
    return GetRenderLoopTempBuffer(m_RenderLoop, type);
}
