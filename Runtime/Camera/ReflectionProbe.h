// The reflection probe component (class 215): captures its surroundings into
// a cubemap (or, for a quad probe, a flat texture) that nearby renderers
// sample as their reflection. Its texture is baked, a custom cubemap or a
// render texture rendered at run time by the probe manager (ReflectionProbes)
// through a pooled ProbeRenderer. Main thread only.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class ProbeRenderer;
class RenderTexture;
class Texture;

class ReflectionProbe : public Behaviour
{
public:
    enum
    {
        kTypeCube = 0,
        kTypeQuad = 1
    };
    enum
    {
        kModeBaked = 0,
        kModeRealtime = 1,
        kModeCustom = 2
    };
    enum
    {
        kRefreshOnAwake = 0,
        kRefreshEveryFrame = 1,
        kRefreshViaScripting = 2
    };
    enum
    {
        kTimeSliceAllFacesAtOnce = 0,
        kTimeSliceIndividualFaces = 1,
        kTimeSliceNone = 2
    };

    ReflectionProbe(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~ReflectionProbe() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void MainThreadCleanup() override;

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetMode() const { return m_Mode; }
    void SetMode(int mode);
    int GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int mode);
    int GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int mode) { m_TimeSlicingMode = mode; }
    int GetResolution() const { return m_Resolution; }
    void SetResolution(int resolution)
    {
        if (resolution != m_Resolution)
            m_Resolution = resolution;
    }
    int GetImportance() const { return m_Importance; }
    void SetImportance(int importance) { m_Importance = importance; }
    const Vector3f& GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }
    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float value) { m_NearClip = value; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float value) { m_FarClip = value; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    void SetShadowDistance(float value) { m_ShadowDistance = value; }
    unsigned GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(unsigned flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    UInt32 GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(UInt32 mask) { m_CullingMask = mask; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    void SetIntensityMultiplier(float value) { m_IntensityMultiplier = value; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool value) { m_BoxProjection = value; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    void SetUseOcclusionCulling(bool value) { m_UseOcclusionCulling = value; }
    PPtr<Texture> GetBakedTexture() const { return m_BakedTexture; }
    void SetBakedTexture(PPtr<Texture> texture);
    PPtr<Texture> GetCustomBakedTexture() const { return m_CustomBakedTexture; }
    void SetCustomBakedTexture(PPtr<Texture> texture);

    // The texture offered now: baked, custom, or the valid realtime texture
    // (else the black cubemap); null for an unknown mode (logged).
    PPtr<Texture> GetTexture() const;
    Texture* ResolveTexture() const;

    // Position plus box offset (the offset is neither rotated nor scaled).
    Vector3f GetGlobalCenter() const;
    Vector3f GetGlobalExtents() const;
    AABB GetGlobalAABB() const { return AABB(GetGlobalCenter(), GetGlobalExtents()); }
    Vector3f GetPosition() const;

    // Destroys the realtime texture, gives back the renderer and makes the
    // sample data use GetTexture() again.
    void ClearRenderTextures();

    // Realtime renders: requests one, returning its id (the frame it was
    // scheduled in); a pending render is not requeued unless forced.
    int ScheduleRender(int timeSlicingMode, PPtr<RenderTexture> target, bool force);
    bool IsFinishedRendering(int renderId) const { return m_LastCompletedFrame >= renderId; }
    static int GetTimeSlicedJobCountPerProbe() { return 8; }
    void SetProbeDirty();
    ProbeRenderer* GetCachedRenderer();
    void ReleaseCachedRenderer();
    void UseRendererResult(ProbeRenderer& renderer);
    // A stored resolution above what the device can render is brought down
    // to its limit (cube-map size for cube probes, render-texture size for
    // quad probes), with a warning naming the probe.
    void ClampResolutionToDevice();

    bool IsRenderPending() const { return m_RenderPending; }
    int GetLastCompletedFrame() const { return m_LastCompletedFrame; }
    int GetRenderId() const { return m_RenderId; }
    SInt64 GetProbeIndex() const { return m_ProbeIndex; }
    void SetProbeIndex(SInt64 index) { m_ProbeIndex = index; }
    RenderTexture* GetRealtimeTexture() const { return m_RealtimeTexture; }
    bool IsRealtimeTextureValid() const { return m_RealtimeTextureValid; }
    ProbeRenderer* PeekCachedRenderer() const { return m_CachedRenderer; }

    int GetClassIDVirtualInternal() const override { return CLASS_ReflectionProbe; }
    static int GetClassIDStatic() { return CLASS_ReflectionProbe; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    friend class ReflectionProbes;
    void QueueFullUpdate();
    void DestroyRealtimeTexture();

    int m_Type;
    int m_Mode;
    int m_RefreshMode;
    int m_TimeSlicingMode;
    int m_Resolution;
    int m_UpdateFrequency;
    int m_Importance;
    Vector3f m_BoxSize;
    Vector3f m_BoxOffset;
    float m_NearClip;
    float m_FarClip;
    float m_ShadowDistance;
    unsigned int m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    UInt32 m_CullingMask;
    float m_IntensityMultiplier;
    bool m_HDR;
    bool m_BoxProjection;
    bool m_RenderDynamicObjects;
    bool m_UseOcclusionCulling;
    PPtr<Texture> m_CustomBakedTexture;
    PPtr<Texture> m_BakedTexture;

    bool m_RenderPending = false;
    int m_LastCompletedFrame = -9999;
    int m_RenderId = -1;
    SInt64 m_ProbeIndex = -1;
    RenderTexture* m_RealtimeTexture = nullptr;
    ProbeRenderer* m_CachedRenderer = nullptr;
    PPtr<RenderTexture> m_TargetTexture;
    bool m_RealtimeTextureValid = false;
};
