/*
 * Records the positions an object passes through and draws them as a line whose oldest points drop
 * off with time. A transform message only sets a flag; the next UpdateRenderer removes expired
 * points from the back of two parallel lists and may add the current position at the front, so
 * index 0 is the newest. Render works on a copy of the points, builds the vertices in camera space
 * and draws them with the camera-to-world matrix. Updates can only enlarge m_TrailBounds, while
 * Render replaces it with the box of what was drawn.
 */
#include "Runtime/Filters/Misc/TrailRenderer.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Null until a function is installed, and while it is null UpdateRenderer makes no destroy
// requests.
TrailRenderer::DestroyObjectDelayedFunction* s_DestroyObjectDelayed = nullptr;

void TrailOnTransformChanged(void* receiver, int, MessageData& data)
{
    // The cast goes through Component first because a void pointer has to be turned back into the
    // type it was made from before it can be cast down to the renderer.
    static_cast<TrailRenderer*>(static_cast<Orvik::Component*>(receiver))->OnTransformChanged(data.GetData<int>());
}

// The five colours stored as "m_Color[0]" to "m_Color[4]".
struct StoredTrailGradient
{
    // Borrowed from the renderer, so reading writes straight into its colour table. It must point
    // to kColorCount entries.
    ColorRGBA32* colors;
    static const char* GetTypeString() { return "Gradient"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // These names are part of the stored form, so changing one affects data already written. A
        // larger kColorCount needs more names here, or the added entries would be null.
        static const char* const kNames[TrailRenderer::kColorCount] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]",
                                                                       "m_Color[4]"};
        for (int i = 0; i < TrailRenderer::kColorCount; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};

bool TrailBoundsSameBits(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Comparing bits makes a box with NaN in it equal to itself, where == would report a change on
    // every draw. In return 0 and -0 count as different, which costs one extra notification.
    return std::memcmp(&a.GetMin(), &b.GetMin(), sizeof(Vector3f)) == 0 && std::memcmp(&a.GetMax(), &b.GetMax(), sizeof(Vector3f)) == 0;
}
} // namespace

TrailRenderer::TrailRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererTrail), m_TransformMoved(false), m_HadTrail(false), m_TrailBounds(Vector3f::zero, Vector3f::zero),
      m_Time(0.0f), m_MinVertexDistance(0.0f), m_Autodestruct(false)
{
}

TrailRenderer::~TrailRenderer() {}

void TrailRenderer::RegisterClass()
{
    // The base class is registered first if nobody has done so yet, since the registration below
    // names it as the parent.
    if (Object::ClassIDToRTTI(CLASS_Renderer) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClass(CLASS_TrailRenderer, CLASS_Renderer, "TrailRenderer", sizeof(TrailRenderer), PRODUCE, false, false);
}

void TrailRenderer::InitializeClass()
{
    // The parameter kind has to agree with the GetData<int> in TrailOnTransformChanged.
    Orvik::GameObject::RegisterMessageHandler(CLASS_TrailRenderer, kTransformChanged, TrailOnTransformChanged, kMessageParamInt);
}

Object* TrailRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TrailRenderer, label)(label, mode);
}

void RegisterClass_TrailRenderer()
{
    RegisterInitializeClassCallback(CLASS_TrailRenderer, TrailRenderer::RegisterClass, TrailRenderer::InitializeClass, nullptr, nullptr);
}

void TrailRenderer::SetDestroyObjectDelayedFunction(DestroyObjectDelayedFunction* function)
{
    s_DestroyObjectDelayed = function;
}

// The recorded points and their times are not stored, only the settings.
template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(m_LineParameters.startWidth, "m_StartWidth");
    transfer.Transfer(m_LineParameters.endWidth, "m_EndWidth");
    StoredTrailGradient colors{m_Colors};
    transfer.Transfer(colors, "m_Colors");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    // A trail loaded without autodestruction is never armed.
    if (transfer.IsReading() && !m_Autodestruct)
        m_HadTrail = false;
}

IMPLEMENT_OBJECT_SERIALIZE(TrailRenderer)

void TrailRenderer::Reset()
{
    Renderer::Reset();
    for (int i = 0; i < 4; ++i)
        m_Colors[i] = ColorRGBA32(255, 255, 255, 255);
    m_Colors[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    // Makes the next update record a point without waiting for the object to move.
    m_TransformMoved = true;
    m_TrailPoints.clear();
    m_TrailPointTimes.clear();
}

void TrailRenderer::OnTransformChanged(int changeMask)
{
    TransformChanged(changeMask);
    // Only the flag is set here and the position is read in UpdateRenderer, so several moves
    // between two updates add at most one point.
    m_TransformMoved = true;
}

// ---------------------------------------------------------------------------
// Recording

void TrailRenderer::UpdateRenderer()
{
    Renderer::UpdateRenderer();
    const float now = static_cast<float>(GetTimeManager().GetCurTime());
    // Times run from newest to oldest, so the loop can stop at the first live point. The expiry is
    // worked out afresh each time, so a changed m_Time also applies to points already recorded.
    while (!m_TrailPointTimes.empty() && now > m_TrailPointTimes.back() + m_Time)
    {
        m_TrailPointTimes.pop_back();
        m_TrailPoints.pop_back();
    }
    if (m_TransformMoved && QueryTransform() != nullptr)
    {
        const Vector3f p = GetTransform().GetPosition();
        // The empty test has to come first, because front() needs an element. Both sides are
        // squared, which saves a square root.
        if (m_TrailPoints.empty() || SqrMagnitude(p - m_TrailPoints.front()) > m_MinVertexDistance * m_MinVertexDistance)
        {
            m_TrailPoints.push_front(p);
            m_TrailPointTimes.push_front(now);
        }
        const float h = GetHalfMaxLineWidth();
        // The list cannot be empty here: either it had a point already or one was just added. Half
        // the greatest width is added on all axes, since the line can turn any way with the
        // camera.
        const Vector3f& newest = m_TrailPoints.front();
        m_TrailBounds.Encapsulate(newest - Vector3f(h, h, h));
        m_TrailBounds.Encapsulate(newest + Vector3f(h, h, h));
        BoundsChanged();
    }
    // Two points arm the trail. Once armed, it repeats its request on every update with fewer than
    // two points, for as long as the other conditions hold.
    if (m_TrailPoints.size() > 1)
        m_HadTrail = true;
    else if (m_Autodestruct && m_HadTrail && IsWorldPlaying() && s_DestroyObjectDelayed != nullptr && GetGameObjectPtr() != nullptr)
        s_DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
    UpdateManagerState(true);
    m_TransformMoved = false;
}

// ---------------------------------------------------------------------------
// Bounds and drawing

void TrailRenderer::UpdateTransformInfo()
{
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    TransformInfo& info = GetWritableTransformInfo();
    info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
    // The points are already in world space, so the box is used as it is and the local one is
    // derived from it, the reverse of deriving a world box from a local one.
    info.worldAABB = AABB(m_TrailBounds);
    InverseTransformAABB(info.worldAABB, transform->GetPosition(), transform->GetRotation(), info.localAABB);
}

void TrailRenderer::Render(int, const ChannelAssigns& channels)
{
    const size_t count = m_TrailPoints.size();
    if (count < 2 || QueryTransform() == nullptr)
        return;
    IRenderManager* manager = GetIRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    // The size is computed in 64 bits so that a very long trail cannot wrap round and pass the
    // limit. Such a trail is not drawn at all.
    if (static_cast<uint64_t>(count) * 2 * sizeof(LineVertex) > kMaxLineChunkBytes)
        return;
    LinePointScratch scratch(count);
    Vector3f* points = scratch.Get();
    if (points == nullptr)
        return;
    std::copy(m_TrailPoints.begin(), m_TrailPoints.end(), points);
    // The head sits on the object, wherever it is between recorded points.
    points[0] = GetTransform().GetPosition();
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    LineVertex* vertices = GetLineChunk(vbo, count);
    if (vertices == nullptr)
        return;
    MinMaxAABB bounds;
    m_LineParameters.outVertices = vertices;
    m_LineParameters.outBounds = &bounds;
    m_LineParameters.colorTable = m_Colors;
    m_LineParameters.worldToCamera = manager->GetWorldToCameraMatrix(*camera);
    Build3DLine(m_LineParameters, points, static_cast<int>(count));
    // Both pointers are good only for this call: one leads into the chunk released below, the
    // other to a local variable. They are cleared so that the member does not keep them.
    m_LineParameters.outVertices = nullptr;
    m_LineParameters.outBounds = nullptr;
    vbo.ReleaseChunk(static_cast<uint32_t>(count * 2), 0);
    const float h = GetHalfMaxLineWidth();
    // Padded by the same amount as in UpdateRenderer, so a trail whose points have not changed
    // keeps matching bounds.
    bounds = MinMaxAABB(bounds.GetMin() - Vector3f(h, h, h), bounds.GetMax() + Vector3f(h, h, h));
    if (!TrailBoundsSameBits(bounds, m_TrailBounds))
    {
        m_TrailBounds = bounds;
        BoundsChanged();
    }
    // The vertices are in camera space, so this matrix takes the place of the object's own, which
    // would move them a second time.
    device.SetWorldMatrix(manager->GetCameraToWorldMatrix(*camera));
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    DrawLineChunk(vbo, count, channels, false);
}
