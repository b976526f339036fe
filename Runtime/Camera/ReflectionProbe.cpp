/*
 * Holds a reflection probe's settings, chooses the texture it offers and carries its realtime
 * renders from request to result. ScheduleRender queues jobs with the probe manager; while they
 * run, the probe keeps one pooled renderer, obtained through GetCachedRenderer, so that separately
 * rendered faces meet in the same capture texture. UseRendererResult then copies the capture to
 * the caller's target or the probe's own texture and records the frame. Setters that affect the
 * result queue a full update, and ClearRenderTextures drops the realtime state and falls back to
 * what GetTexture offers.
 */
#include "Runtime/Camera/ReflectionProbe.h"

#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/ProbeRenderer.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

// The probe's copy of a render result; the pooled renderers' textures.
void CopyProbeCubemap(RenderTexture* source, RenderTexture* target);
// Render ids and completion frames both come from this counter, which is what lets
// IsFinishedRendering compare them.
int GetReflectionProbeFrameCount();

namespace
{
// Version-1 probes stored their intensity in linear space.
float ProbeIntensityLinearToGamma(float v)
{
    // Written as a negated test so that NaN lands here as well, along with zero and negative
    // values.
    if (!(v > 0.0f))
        return 0.0f;
    if (v <= 0.0031308f)
        return 12.92f * v;
    // The sRGB curve up to 1, then a plain power above it, because intensities may exceed 1. Both
    // give 1 at 1, so there is no jump. An intensity of 0.5 becomes about 0.735, and 2 becomes
    // about 1.37.
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.41666f) - 0.055f;
    return std::pow(v, 0.45454547f);
}
} // namespace

ReflectionProbe::ReflectionProbe(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // The serialised members have no initialisers in the header, so this call is what gives them
    // defined values.
    Reset();
}

ReflectionProbe::~ReflectionProbe() {}

// Tests the manager's global pointer and frees the renderer through its own flag, so this path
// does not depend on the manager being there, as RemoveFromManager does.
void ReflectionProbe::MainThreadCleanup()
{
    // Destroyed without being disabled first (unloading): no job or list
    // entry may keep the pointer. Here and not in the destructor, which may
    // run on the batch-deletion thread while the main thread uses the
    // probe list, the renderer pool and the textures.
    if (gReflectionProbes != nullptr)
        gReflectionProbes->RemoveProbe(this);
    // The pooled renderer outlives the probe; its own texture does not.
    if (m_CachedRenderer != nullptr)
        m_CachedRenderer->SetFree(true);
    m_CachedRenderer = nullptr;
    DestroyRealtimeTexture();
    Behaviour::MainThreadCleanup();
}

// Touches the serialised settings only. The manager index, pending render, cached renderer and
// realtime texture keep their state.
void ReflectionProbe::Reset()
{
    Behaviour::Reset();
    m_Type = kTypeCube;
    m_Mode = kModeBaked;
    m_RefreshMode = kRefreshOnAwake;
    m_TimeSlicingMode = kTimeSliceAllFacesAtOnce;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_CullingMask = 0xFFFFFFFFu;
    m_IntensityMultiplier = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_CustomBakedTexture = PPtr<Texture>();
    m_BakedTexture = PPtr<Texture>();
}

void ReflectionProbe::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // NaN compares false: such values take the lower bound.
    m_Resolution = m_Resolution >= 2 ? m_Resolution : 2;
    m_UpdateFrequency = m_UpdateFrequency >= 0 ? m_UpdateFrequency : 0;
    m_NearClip = m_NearClip >= 0.01f ? m_NearClip : 0.01f;
    m_ShadowDistance = m_ShadowDistance >= 0.0f ? m_ShadowDistance : 0.0f;
    // Comes after the near clamp because its bound is built on the result: near 0 and far 0 become
    // 0.01 and 0.01001.
    m_FarClip = m_FarClip >= m_NearClip + 0.00001f ? m_FarClip : m_NearClip + 0.00001f;
    m_IntensityMultiplier = m_IntensityMultiplier >= 0.0f ? m_IntensityMultiplier : 0.0f;
}

template <class TransferFunction> void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency");
    transfer.Transfer(m_Importance, "m_Importance");
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    // The mask is stored as a BitField, so it passes through a temporary; the copy back takes
    // effect when reading.
    BitField mask;
    mask.m_Bits = m_CullingMask;
    transfer.Transfer(mask, "m_CullingMask");
    m_CullingMask = mask.m_Bits;
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    // Closes the run of one-byte bools before the texture references. A bool added to the run
    // belongs above this call.
    transfer.Align();
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    // Compiled only for the reader that can meet data of an older version. It must follow the
    // transfer of the intensity, as it converts the value just read; version 2 data is already in
    // gamma space and stays untouched.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(1))
            m_IntensityMultiplier = ProbeIntensityLinearToGamma(m_IntensityMultiplier);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ReflectionProbe)

Object* ReflectionProbe::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ReflectionProbe, label)(label, mode);
}

void ReflectionProbe::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_ReflectionProbe, CLASS_Behaviour, "ReflectionProbe", sizeof(ReflectionProbe), PRODUCE, false, true);
}

void RegisterClass_ReflectionProbe()
{
    RegisterInitializeClassCallback(CLASS_ReflectionProbe, ReflectionProbe::RegisterClass, nullptr, nullptr, nullptr);
}

void ReflectionProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // With kRefreshViaScripting nothing is queued here; such a probe waits for an explicit
    // request.
    if (m_RefreshMode == kRefreshOnAwake || m_RefreshMode == kRefreshEveryFrame)
        QueueFullUpdate();
    if (m_Mode == kModeRealtime)
    {
        if (m_HDR)
        {
            const RenderTextureFormat hdrFormat = GetGfxDevice().GetDefaultHDRRTFormat();
            // The format serves as an index into the capability table, so its range is checked
            // first. A format outside the table counts as unsupported.
            const bool renderable = hdrFormat >= 0 && hdrFormat < GraphicsCaps::kRenderTextureFormatFlagCount &&
                                    gGraphicsCaps.supportsRenderTextureFormat[hdrFormat];
            if (!renderable)
            {
                DebugStringToFile("HDR Render Texture not supported, disabling HDR on reflection probe.", 0, __FILE__, __LINE__,
                                  kScriptingWarning, GetInstanceID());
                m_HDR = false;
            }
        }
        ClampResolutionToDevice();
    }
}

void ReflectionProbe::AddToManager()
{
    GetReflectionProbes().AddProbe(PPtr<ReflectionProbe>(this));
}

// Disabling also gives up the realtime result, so a realtime probe that is enabled again offers
// the black cubemap until a new render completes.
void ReflectionProbe::RemoveFromManager()
{
    GetReflectionProbes().RemoveProbe(PPtr<ReflectionProbe>(this));
    ClearRenderTextures();
}

void ReflectionProbe::SetMode(int mode)
{
    // Setting the same mode again must not cost a new update.
    if (mode == m_Mode)
        return;
    m_Mode = mode;
    QueueFullUpdate();
}

void ReflectionProbe::SetRefreshMode(int mode)
{
    if (mode == m_RefreshMode)
        return;
    m_RefreshMode = mode;
    QueueFullUpdate();
}

void ReflectionProbe::SetBakedTexture(PPtr<Texture> texture)
{
    // Comparing instance IDs avoids having to resolve either texture.
    if (texture.GetInstanceID() == m_BakedTexture.GetInstanceID())
        return;
    m_BakedTexture = texture;
    QueueFullUpdate();
    GetReflectionProbes().UpdateProbe(*this, m_ProbeIndex);
}

void ReflectionProbe::SetCustomBakedTexture(PPtr<Texture> texture)
{
    if (texture.GetInstanceID() == m_CustomBakedTexture.GetInstanceID())
        return;
    m_CustomBakedTexture = texture;
    QueueFullUpdate();
    GetReflectionProbes().UpdateProbe(*this, m_ProbeIndex);
}

namespace
{
// Gives null when the object no longer exists or is not a texture, so the cast is never made on
// another class.
Texture* ResolveTextureReference(const PPtr<Texture>& reference)
{
    Object* object = InstanceIDToObject(reference.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(CLASS_Texture) ? static_cast<Texture*>(object) : nullptr;
}
} // namespace

PPtr<Texture> ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
    case kModeBaked:
        return m_BakedTexture;
    case kModeCustom:
        return m_CustomBakedTexture;
    case kModeRealtime:
        // Both tests are needed. The flag is set only once a capture has been copied in, and a
        // render into a caller's target destroys the texture without clearing the flag.
        if (m_RealtimeTexture != nullptr && m_RealtimeTextureValid)
            return PPtr<Texture>(m_RealtimeTexture);
        return PPtr<Texture>(builtintex::GetBlackCube());
    default:
        DebugStringToFile(Format("Unknown probe mode: %d", m_Mode).c_str(), 0, __FILE__, __LINE__, kError, GetInstanceID());
        return PPtr<Texture>();
    }
}

Texture* ReflectionProbe::ResolveTexture() const
{
    return ResolveTextureReference(GetTexture());
}

Vector3f ReflectionProbe::GetPosition() const
{
    const Transform* transform = QueryTransform();
    // A probe without a transform is treated as standing at the origin.
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f ReflectionProbe::GetGlobalCenter() const
{
    return GetPosition() + m_BoxOffset;
}

Vector3f ReflectionProbe::GetGlobalExtents() const
{
    // Bounds need extents that are not negative, whatever sign the size was given: a size of (-10,
    // 4, 6) yields (5, 2, 3).
    return Vector3f(std::fabs(m_BoxSize.x), std::fabs(m_BoxSize.y), std::fabs(m_BoxSize.z)) * 0.5f;
}

void ReflectionProbe::DestroyRealtimeTexture()
{
    if (m_RealtimeTexture != nullptr)
    {
        RenderTexture* texture = m_RealtimeTexture;
        // Cleared before the destroy call, so anything that runs during destruction finds no
        // texture here instead of a dying one.
        m_RealtimeTexture = nullptr;
        DestroySingleObject(texture);
    }
}

void ReflectionProbe::ClearRenderTextures()
{
    DestroyRealtimeTexture();
    m_RealtimeTextureValid = false;
    // Forgetting the renderer without freeing it would strand it (and its two
    // textures) in the pool for good.
    ReleaseCachedRenderer();
    // Has to come last: ResolveTexture must already see the realtime texture as gone, or the
    // sample data would be pointed back at it. An index of -1 means the probe has no entry to
    // update.
    if (m_ProbeIndex != -1)
        GetReflectionProbes().ForceProbeToUseTexture(*this, ResolveTexture());
}

void ReflectionProbe::QueueFullUpdate()
{
    GetReflectionProbes().QueueFullUpdate(*this);
}

void ReflectionProbe::SetProbeDirty()
{
    QueueFullUpdate();
}

int ReflectionProbe::ScheduleRender(int timeSlicingMode, PPtr<RenderTexture> target, bool force)
{
    // The earlier request stands and its id is returned; the new target and slicing mode are
    // ignored.
    if (m_RenderPending && !force)
        return m_RenderId;
    m_RenderPending = false;
    // A forced request may interrupt a capture in progress. Giving the renderer back makes the new
    // jobs acquire one again instead of carrying on with the old one.
    ReleaseCachedRenderer();
    m_TargetTexture = target;
    ReflectionProbes& manager = GetReflectionProbes();
    // This mode goes through the manager's full update and queues no jobs, so the probe is not
    // marked pending.
    if (timeSlicingMode == kTimeSliceNone)
        QueueFullUpdate();
    else if (manager.IsActiveProbe(this))
    {
        // A probe that is not registered gets no jobs and so must not be
        // left pending: nothing would ever complete it.
        if (timeSlicingMode == kTimeSliceIndividualFaces)
        {
            // Each job gets a mask with one bit, 1, 2, 4, 8, 16 and 32, together the 63 used for
            // all faces. With the blur and present jobs that makes the 8 reported by
            // GetTimeSlicedJobCountPerProbe; rendering all faces at once takes 3.
            for (int face = 0; face < 6; ++face)
                manager.Schedule(ReflectionProbeJob::kRenderFaces, this, 1 << face);
        }
        else
            manager.Schedule(ReflectionProbeJob::kRenderFaces, this, 63);
        // The blur reads the finished faces and the present step copies the blurred mips, so they
        // are scheduled in that order, after the faces.
        manager.Schedule(ReflectionProbeJob::kBlur, this, 63);
        manager.Schedule(ReflectionProbeJob::kPresent, this, 63);
        m_RenderPending = true;
    }
    // The id is a frame number, not a unique handle. A render scheduled in frame 100 and presented
    // in frame 107 counts as finished because 107 >= 100.
    m_RenderId = GetReflectionProbeFrameCount();
    return m_RenderId;
}

ProbeRenderer* ReflectionProbe::GetCachedRenderer()
{
    if (m_CachedRenderer == nullptr)
    {
        // Clamped before acquiring, since the manager is handed the probe itself to find a fitting
        // renderer and must not see a size the device can't create.
        ClampResolutionToDevice();
        m_CachedRenderer = GetReflectionProbes().AcquireRenderer(*this);
    }
    return m_CachedRenderer;
}

// Can be called repeatedly: once the pointer is null, nothing goes back to the pool a second time.
void ReflectionProbe::ReleaseCachedRenderer()
{
    if (m_CachedRenderer != nullptr)
        GetReflectionProbes().ReleaseRenderer(m_CachedRenderer);
    m_CachedRenderer = nullptr;
}

void ReflectionProbe::UseRendererResult(ProbeRenderer& renderer)
{
    // The target is looked up again here because it may have been destroyed since the request. In
    // that case the result goes to the probe's own texture.
    Object* targetObject = InstanceIDToObject(m_TargetTexture.GetInstanceID());
    RenderTexture* target =
        targetObject != nullptr && targetObject->IsDerivedFrom(CLASS_RenderTexture) ? static_cast<RenderTexture*>(targetObject) : nullptr;
    if (target != nullptr)
    {
        CopyProbeCubemap(renderer.GetCaptureTexture(), target);
        // The result now lives in the caller's texture, so the probe's own copy would only hold
        // memory.
        DestroyRealtimeTexture();
    }
    else
    {
        // Allocated on first need and kept for later renders. It becomes visible through
        // GetTexture only after the copy, when the flag below is set.
        if (m_RealtimeTexture == nullptr)
            m_RealtimeTexture = GetReflectionProbes().AllocateRenderTexture(*this);
        CopyProbeCubemap(renderer.GetCaptureTexture(), m_RealtimeTexture);
        m_RealtimeTextureValid = true;
    }
    // Lets the next unforced ScheduleRender through, and the frame recorded after it completes the
    // id that was handed out.
    m_RenderPending = false;
    m_LastCompletedFrame = GetReflectionProbeFrameCount();
}

void ReflectionProbe::ClampResolutionToDevice()
{
    const int limit = m_Type == kTypeQuad ? gGraphicsCaps.maxRenderTextureSize : gGraphicsCaps.maxCubeMapSize;
    // A limit below 2 is not applied, as it would push the resolution under the minimum that
    // CheckConsistency keeps. With a limit of 4096, a stored 8192 becomes 4096; later calls then
    // find nothing to reduce and log no further warning.
    if (limit >= 2 && m_Resolution > limit)
    {
        DebugStringToFile(
            Format("Reflection probe '%s' resolution %d is above the device's limit; using %d.", GetName(), m_Resolution, limit).c_str(), 0,
            __FILE__, __LINE__, kScriptingWarning, GetInstanceID());
        m_Resolution = limit;
    }
}
