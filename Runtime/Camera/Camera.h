// The camera (class 20): the component through which a scene is viewed and
// drawn. Its matrices are computed lazily from the transform and the
// parameters unless scripts override them; its culling set-up fills a cull
// request for the scene culling; its render draws the culled frame through
// the render loop of its rendering path. Main thread only.
#pragma once

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class IntermediateRenderers;
class Material;
class RenderLoop;
class RenderTexture;
class Shader;
class ShadowMapCache;
class Texture;
struct CullResults;
struct CullingParameters;
namespace Kromel
{
class ShaderPassContext;
}

// -1 follows the player settings.
enum RenderingPath
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertex = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
    kRenderPathDeferred = 3,
};

// The bits of the int handed to Render, DoRender and SetupRender.
enum CameraRenderFlag
{
    kRenderFlagStandalone = 1,
    kRenderFlagSetRenderTarget = 2,
    kRenderFlagPrepareImageFilters = 4,
    kRenderFlagDontRestoreRenderState = 8,
    kRenderFlagSetRenderTargetFinal = 16,
    kRenderFlagDontSendMessages = 32,
    kRenderFlagKeepIntermediateRenderers = 64,
};

// Culling flags of a cull request.
enum CullFlag
{
    kCullFlagForceEvenIfCameraIsNotActive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4,
};

// A cull request: the camera, the replacement shader and tag, the flags and
// the two values handed on to the scene culling unchanged.
struct CameraCullingParameters
{
    CameraCullingParameters(Camera& inCamera, int flags) : camera(&inCamera), cullingFlags(flags) {}
    Camera* camera;
    Shader* replacementShader = nullptr;
    int replacementTag = -1;
    int cullingFlags;
    // Filters the candidate nodes after each culling job (cubemap renders).
    CullingFunction cullFunction = nullptr;
    void* cullFunctionUserData = nullptr;
    uint32_t umbraQueryFlags = 0;
};

// The render state saved around an on-demand render.
struct CameraRenderOldState
{
    RectInt viewport;
    int cameraID = 0;
    int activeRenderTextureID = 0;
    bool sRGBWrite = false;
    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
};
void StoreRenderState(CameraRenderOldState& state);
void RestoreRenderState(CameraRenderOldState& state, Kromel::ShaderPassContext& context);

// A buffer a script hands over: its render texture's instance ID (0 for the
// screen) and the surface (null for the back buffer).
struct ScriptingRenderBuffer
{
    int renderTextureInstanceID = 0;
    RenderSurfaceBase* surface = nullptr;
};

class Camera : public Behaviour
{
public:
    typedef void PerformRenderFunction(Camera& camera, RenderLoop& loop, CullResults& results);

    enum ClearMode
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4,
    };
    enum
    {
        kMaxTargetBuffers = 8,
        kNumLayers = 32,
    };
    enum SortMode
    {
        kSortDefault = 0,
        kSortPerspective = 1,
        kSortOrthographic = 2,
    };
    // The temporary settings scripts save and restore around a render.
    struct TemporarySettings
    {
        int renderingPath;
        float fieldOfView;
        float aspect;
        bool implicitAspect;
    };

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    static int GetClassIDStatic() { return CLASS_Camera; }
    int GetClassIDVirtualInternal() const override { return CLASS_Camera; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Called by the render manager when the window changes size.
    void WindowSizeHasChanged();
    // Releases the per-frame textures and state of the last render.
    void CleanupAfterRendering();

    // Parameters.
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float fov);
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearPlane);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farPlane);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    bool IsImplicitAspect() const { return m_ImplicitAspect; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetScreenViewportRect(const Rectf& pixelRect);
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    int GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(int flags) { m_ClearFlags = flags; }
    UInt32 GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(UInt32 mask) { m_CullingMask = mask; }
    UInt32 GetEventMask() const { return m_EventMask; }
    void SetEventMask(UInt32 mask) { m_EventMask = mask; }
    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetUsingHDR() const { return m_UsingHDR; }
    // Set by each render from the camera's settings; tests of the path loops set it themselves.
    void SetUsingHDRForTesting(bool hdr) { m_UsingHDR = hdr; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    UInt32 GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(UInt32 display) { m_TargetDisplay = display; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kNumLayers]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    int GetSortMode() const { return m_SortMode; }
    void SetSortMode(int mode) { m_SortMode = mode; }
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoSeparation(float separation) { m_StereoSeparation = separation; }
    void SetStereoConvergence(float convergence) { m_StereoConvergence = convergence; }
    // Off for a camera with a target texture; else whether the screen is stereoscopic.
    bool GetStereoEnabled() const;
    struct StereoProjectionParams
    {
        Vector3f cameraPosition;
        Vector3f cameraRight;
        float separation;
        float convergence;
        float nearPlane;
        float farPlane;
        float fieldOfView;
        float aspect;
    };
    StereoProjectionParams GetStereoProjectionParams() const;
    // One eye's matrices from the centre ones: sign -1 the first eye, +1 the second.
    static void BuildMatricesForStereo(const StereoProjectionParams& params, float sign, Matrix4x4f& view, Matrix4x4f& projection);
    // Culls and renders both eyes (the frame loop's path for stereo cameras).
    void RenderStereo(int flags);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetReplacementShader(Shader* shader, const std::string& tag);
    const PPtr<Shader>& GetReplacementShader() const { return m_ReplacementShader; }
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    TemporarySettings GetTemporarySettings() const;
    void SetTemporarySettings(const TemporarySettings& settings);
    void ClearIntermediateRenderers(size_t keepCount = 0);
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    bool IsCurrentlyRendering() const { return m_IsRendering; }
    void SetCurrentlyRendering(bool rendering) { m_IsRendering = rendering; }
    bool GetRenderImmediateObjects() const { return false; }
    RenderLoop& GetRenderLoop() { return *m_RenderLoop; }
    void CopyFrom(const Camera& other);

    // Targets.
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* originatingRT);
    // The validated form scripts use; errors change nothing.
    void SetTargetBuffersScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth);
    // False (logged, nothing changed) for a count outside 1..8.
    bool SetTargetTextureBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                 RenderTexture* originatingRT);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int index) const { return m_TargetColorBuffers[index]; }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // Forward to the render loop's image-filter chain.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);

    // Matrices (lazy).
    const Matrix4x4f& GetWorldToCameraMatrix() const
    {
        return m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix ? UpdateWorldToCameraMatrix() : m_WorldToCameraMatrix;
    }
    const Matrix4x4f& GetCameraToWorldMatrix() const
    {
        return m_DirtyCameraToWorldMatrix || (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix) ? UpdateCameraToWorldMatrix()
                                                                                                           : m_CameraToWorldMatrix;
    }
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const { return m_DirtyWorldToClipMatrix ? UpdateWorldToClipMatrix() : m_WorldToClipMatrix; }
    void GetClipToWorldMatrix(Matrix4x4f& out) const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    // Projection and skybox projection follow the parameters again.
    void ResetProjectionMatrix();
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    void GetSkyboxProjectionMatrix(float nearPlane, Matrix4x4f& out) const;
    void GetImplicitProjectionMatrix(float nearPlane, Matrix4x4f& out) const;
    void GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Vector3f GetPosition() const;
    // Marks view and world-to-clip stale (the transform moved).
    void SetDirtyWorldToCameraMatrix()
    {
        m_DirtyWorldToCameraMatrix = true;
        m_DirtyCameraToWorldMatrix = true;
        m_DirtyWorldToClipMatrix = true;
    }

    // Rectangles.
    Rectf GetCameraRect(bool zeroOrigin) const;
    // The zero-origin pixel rectangle in whole pixels. A camera drawing to
    // the window keeps it with the window and viewport it came from; they
    // are compared bit for bit, so equal bits give the same rectangle.
    RectInt GetScreenViewportRectInt() const
    {
        if (m_CachedScreenRectValid && m_TargetTexture.GetInstanceID() == 0 && m_TargetDisplay == 0 &&
            std::memcmp(&m_NormalizedViewPortRect, &m_CachedScreenRectViewport, sizeof(Rectf)) == 0 &&
            std::memcmp(&GetRenderManager().GetWindowRect(), &m_CachedScreenRectWindow, sizeof(Rectf)) == 0)
            return m_CachedScreenRect;
        return UpdateScreenViewportRectInt();
    }
    bool IsValidToRender() const;

    // Conversions: screen points are pixels from the lower left of the
    // target, z the distance in front of the camera.
    // Inline: scripts and screen-space code convert many points.
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* canProject = nullptr) const
    {
        Vector3f out;
        const bool ok = CameraProject(p, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), GetScreenViewportRectInt(), out,
                                      m_TargetTexture.GetInstanceID() != 0);
        if (canProject != nullptr)
            *canProject = ok;
        return out;
    }
    Vector3f ScreenToWorldPoint(const Vector3f& p) const;
    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    Vector3f ScreenToViewportPoint(const Vector3f& p) const;
    Vector3f ViewportToWorldPoint(const Vector3f& p) const;
    Vector3f ViewportToScreenPoint(const Vector3f& p) const;
    Vector3f ViewportToCameraPoint(const Vector3f& p) const;
    Ray ScreenPointToRay(const Vector2f& p) const;
    Ray ViewportPointToRay(const Vector2f& p) const;
    float CalculateNearPlaneWorldSpaceLength() const;
    float CalculateFarPlaneWorldSpaceLength() const;

    // Culling set-up.
    void Cull(CullResults& results);
    void StandaloneCull(Shader* replacementShader, const std::string& replacementTag, CullResults& results);
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    void PrepareSceneCullingParameters(const CameraCullingParameters& parameters, int renderingPath, CullResults& results);
    void CalculateCullingParameters(CullingParameters& parameters) const;
    void CalculateCustomCullingParameters(CullingParameters& parameters, const Plane* planes, int planeCount) const;
    void CalculateFarCullDistances(float* out, float baseFarDistance) const;
    void PrepareLODCullingData(CullResults& results, bool skipTerrains);
    int CalculateRenderingPath() const;
    bool CalculateCanDoShadows() const;
    float CalculateShadowDistance() const;
    void CalculateFrustumPlanes(Plane* out, const Matrix4x4f& worldToClip, float farDistance, float& baseFarDistance,
                                bool fromCameraTransform) const;
    bool IsCulling() const { return m_IsCulling; }

    // On-demand renders: once now (the render state put back unless flag 8),
    // into the faces of a cube texture, or only set up for immediate drawing.
    void StandaloneRender(unsigned flags, Shader* replacementShader, const std::string& replacementTag);
    bool StandaloneRenderToCubemap(Texture* target, int faceMask, CullingFunction cullFunction = nullptr, void* userData = nullptr);
    void StandaloneSetup(Kromel::ShaderPassContext& context);

    // Rendering.
    void Render(CullResults& results, Kromel::ShaderPassContext& context, int flags);
    void DoRender(CullResults& results, PerformRenderFunction* renderFunction, int flags);
    void SetupRender(Kromel::ShaderPassContext& context, int flags);
    void SetCameraShaderProps(Kromel::ShaderPassContext& context);
    bool CalculateUsingHDR() const;
    bool CalculateNeedsToRenderIntoRT() const;
    int CalculateAntiAliasingForRT() const;
    bool GetUsesScreenForCompositing(bool forceIntoRT) const;
    Rectf GetRenderRectangle() const;
    void ClearNoSkybox(bool colorOnly);
    void Clear();
    void RenderSkybox();
    Material* GetSkyboxMaterial() const;
    void DisplayHDRWarnings() const;
    void DoRenderGUILayer();
    void DoRenderPostLayers();
    // The depth and depth-and-normals textures the depth-texture mode asks
    // for (bit 0 and bit 1), drawn before the frame and kept until the end of
    // the render; the deferred paths draw neither here.
    void UpdateDepthTextures(const CullResults& results, Kromel::ShaderPassContext& context);
    void RenderDepthTexture(const CullResults& results, Kromel::ShaderPassContext& context);
    void RenderDepthNormalsTexture(const CullResults& results, Kromel::ShaderPassContext& context);
    // Gives both textures back to the pool.
    void CleanupDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    // Type 2 is the current target; the others are the render loop's temporary buffers.
    RenderTexture* GetBuiltinRenderTexture(int type);
    RenderEventsContext& GetRenderEventsContext() { return m_RenderEvents; }
    // The device clear bits (1 colour, 2 depth, 4 stencil) of a clear-flags value.
    static UInt32 GetClearBitsForFlags(int clearFlags);

private:
    // The matrices brought up to date (the getters' slow paths).
    const Matrix4x4f& UpdateWorldToCameraMatrix() const;
    const Matrix4x4f& UpdateCameraToWorldMatrix() const;
    const Matrix4x4f& UpdateWorldToClipMatrix() const;
    RectInt UpdateScreenViewportRectInt() const;
    void RecalculateAspectIfImplicit();
    void SetDirtyProjection()
    {
        m_DirtyProjectionMatrix = true;
        m_DirtyWorldToClipMatrix = true;
        m_DirtySkyboxProjectionMatrix = true;
    }
    bool IsInRenderManager() const;
    void ReAddToManager();

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable Matrix4x4f m_SkyboxProjectionMatrix;
    // The inverse of the view, kept beside it for the conversions.
    mutable Matrix4x4f m_CameraToWorldMatrix;
    mutable bool m_DirtyCameraToWorldMatrix = true;
    // The integer pixel rectangle of a camera drawing to the window, with the
    // window and viewport it was made from (the conversions ask for it per point).
    mutable Rectf m_CachedScreenRectWindow = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    mutable Rectf m_CachedScreenRectViewport = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    mutable RectInt m_CachedScreenRect = RectInt(0, 0, 0, 0);
    // Set only while the first colour target is the back buffer (or none).
    mutable bool m_CachedScreenRectValid = false;
    RenderLoop* m_RenderLoop;
    ShadowMapCache* m_ShadowCache;
    PPtr<RenderTexture> m_TargetTexture;
    RenderSurfaceHandle m_TargetColorBuffers[kMaxTargetBuffers];
    int m_TargetColorBufferCount;
    RenderSurfaceHandle m_TargetDepthBuffer;
    RenderTexture* m_TargetBuffersOriginatingRT;
    RenderTexture* m_DepthTexture;
    RenderTexture* m_DepthNormalsTexture;
    RenderTexture* m_CurrentTargetTexture;
    UInt32 m_TargetDisplay;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    IntermediateRenderers* m_IntermediateRenderers;
    int m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    UInt32 m_CullingMask;
    UInt32 m_EventMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize;
    float m_FieldOfView;
    float m_NearClip;
    float m_FarClip;
    int m_RenderingPath;
    float m_LayerCullDistances[kNumLayers];
    float m_Aspect;
    int m_SortMode;
    int m_DepthTextureMode;
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    mutable bool m_DirtySkyboxProjectionMatrix;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitSkyboxProjectionMatrix;
    bool m_ImplicitAspect;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    bool m_LayerCullSpherical;
    bool m_HDR;
    bool m_UsingHDR;
    bool m_IsRendering;
    bool m_IsCulling;
    bool m_ClearStencilAfterLightingPass;
    float m_StereoSeparation;
    float m_StereoConvergence;
    RenderEventsContext m_RenderEvents;
};

// Immediate drawing's skybox clear for scripts: nothing without a camera or a skybox material.
void ClearWithSkybox(bool clearDepth, const Camera* camera);
// The camera's zero-origin pixel rectangle, or the window's without a camera.
Rectf GetCameraOrWindowRect(const Camera* camera);
// "Hidden/Camera-DepthNormalTexture" when it is there and supported, else null.
Shader* GetCameraDepthNormalsTextureShader();
