/*
 * Keeps a line's points and look, and draws them as a camera-facing strip. The setters, Reset and
 * loading change the stored points and keep visibility in step with having at least two of them.
 * UpdateTransformInfo derives local and world bounds from the points, while Render brings them to
 * world space, has Build3DLine write the strip in camera space and draws it. m_UseWorldSpace
 * decides in both places which space the stored points are in.
 */
#include "Runtime/Filters/Misc/LineRenderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The stored form of the line's parameters.
struct StoredLineParameters
{
    // A reference, so a reading transfer fills the renderer's own parameters in place. The output
    // pointers, colour table and matrix are left out because they are not stored settings.
    LineParameters& p;
    static const char* GetTypeString() { return "LineParameters"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(p.startWidth, "startWidth");
        transfer.Transfer(p.endWidth, "endWidth");
        transfer.Transfer(p.m_StartColor, "m_StartColor");
        transfer.Transfer(p.m_EndColor, "m_EndColor");
    }
};
} // namespace

LineRenderer::LineRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererLine), m_UseWorldSpace(false), m_Positions(label)
{
    // A new line has no points; Reset, AwakeFromLoad or SetVertexCount makes it visible once there
    // are two.
    SetVisible(false);
}

LineRenderer::~LineRenderer() {}

void LineRenderer::RegisterClass()
{
    // The base class must be known before a class that names it as parent is registered.
    if (Object::ClassIDToRTTI(CLASS_Renderer) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClass(CLASS_LineRenderer, CLASS_Renderer, "LineRenderer", sizeof(LineRenderer), PRODUCE, false, false);
}

void LineRenderer::InitializeClass()
{
    // Data stored under m_WorldSpace is read into m_UseWorldSpace.
    RegisterAllowNameConversion("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}

Object* LineRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(LineRenderer, label)(label, mode);
}

void RegisterClass_LineRenderer()
{
    RegisterInitializeClassCallback(CLASS_LineRenderer, LineRenderer::RegisterClass, LineRenderer::InitializeClass, nullptr, nullptr);
}

template <class TransferFunction> void LineRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions");
    StoredLineParameters parameters{m_Parameters};
    transfer.Transfer(parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
}

IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)

// ---------------------------------------------------------------------------
// Life and editing

void LineRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // Loading fills m_Positions without going through SetVertexCount, so visibility is worked out
    // again here.
    SetVisible(m_Positions.size() >= 2);
    if ((mode & kAwakeLoadedFromDisk) == 0)
        BoundsChanged();
}

void LineRenderer::Reset()
{
    Renderer::Reset();
    m_UseWorldSpace = true;
    m_Positions.clear();
    // Two points make the shortest line that Render accepts, one unit along z.
    m_Positions.push_back(Vector3f(0, 0, 0));
    m_Positions.push_back(Vector3f(0, 0, 1));
    m_Parameters.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
}

void LineRenderer::SetVertexCount(int count)
{
    // A negative count becomes zero, which empties and hides the line; cast to size_t unchanged,
    // it would ask for a huge array.
    if (count < 0)
    {
        ErrorString("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!");
        count = 0;
    }
    UpdateManagerState(true);
    // Growing keeps the existing points and adds new ones at the origin; shrinking drops points
    // from the end.
    m_Positions.resize_initialized(static_cast<size_t>(count), Vector3f::zero);
    SetVisible(count >= 2);
    BoundsChanged();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    UpdateManagerState(true);
    // A bad index is reported and leaves every position as it was.
    if (index < 0 || index >= static_cast<int>(m_Positions.size()))
        ErrorString("LineRenderer.SetPosition index out of bounds!");
    else
        m_Positions[index] = position;
    BoundsChanged();
}

void LineRenderer::SetUseWorldSpace(bool worldSpace)
{
    // The stored numbers are not converted, only read differently: with an unrotated, unscaled
    // object at (5, 0, 0), point (0, 0, 1) is drawn at (5, 0, 1) in local mode and at (0, 0, 1) in
    // world mode.
    m_UseWorldSpace = worldSpace;
    UpdateManagerState(true);
    BoundsChanged();
}

void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
    BoundsChanged();
}

void LineRenderer::SetColors(const ColorRGBAf& start, const ColorRGBAf& end)
{
    // Colours do not affect the line's extent, so the bounds stay valid.
    m_Parameters.m_StartColor = ToColorRGBA32(start);
    m_Parameters.m_EndColor = ToColorRGBA32(end);
}

// ---------------------------------------------------------------------------
// Bounds and drawing

void LineRenderer::UpdateTransformInfo()
{
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    TransformInfo& info = GetWritableTransformInfo();
    // The matrix is refreshed before the bounds because the local-space branch below multiplies by
    // info.worldMatrix.
    if (m_TransformDirty)
        info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
    if (!m_BoundsDirty)
        return;
    MinMaxAABB box;
    for (const Vector3f& p : m_Positions)
        box.Encapsulate(p);
    // Without points the box has taken in nothing, so a zero-sized box at the origin is used
    // instead.
    const AABB positions = m_Positions.empty() ? AABB(Vector3f::zero, Vector3f::zero) : AABB(box);
    if (m_UseWorldSpace)
    {
        info.worldAABB = positions;
        TransformAABB(positions, transform->GetWorldToLocalMatrix(), info.localAABB);
    }
    else
    {
        info.localAABB = positions;
        TransformAABB(positions, info.worldMatrix, info.worldAABB);
    }
}

void LineRenderer::UpdateRenderer()
{
    Renderer::UpdateRenderer();
    if (m_BoundsDirty)
        BoundsChanged();
}

void LineRenderer::Render(int, const ChannelAssigns& channels)
{
    const size_t count = m_Positions.size();
    // Build3DLine divides by count - 1, so a single point must not reach it.
    if (count < 2)
        return;
    IRenderManager* manager = GetIRenderManager();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    // A strip too large for the buffer is refused before any copy is made.
    if (static_cast<uint64_t>(count) * 2 * sizeof(LineVertex) > kMaxLineChunkBytes)
        return;
    LinePointScratch scratch(count);
    Vector3f* points = scratch.Get();
    if (points == nullptr)
        return;
    if (m_UseWorldSpace)
        std::copy(m_Positions.begin(), m_Positions.end(), points);
    else
    {
        // Local points are moved to world space here, so one world-to-camera matrix serves both
        // modes.
        const Transform& transform = GetTransform();
        for (size_t i = 0; i < count; ++i)
            points[i] = transform.TransformPoint(m_Positions[i]);
    }
    // Taken only after the scratch and camera checks, so no early return leaves a chunk
    // unreleased.
    LineVertex* vertices = GetLineChunk(vbo, count);
    if (vertices == nullptr)
        return;
    // Build3DLine writes to outBounds without a null check; this box only satisfies it and is then
    // dropped.
    MinMaxAABB scratchBounds;
    m_Parameters.outVertices = vertices;
    m_Parameters.outBounds = &scratchBounds;
    m_Parameters.worldToCamera = manager->GetWorldToCameraMatrix(*camera);
    Build3DLine(m_Parameters, points, static_cast<int>(count));
    // Both pointers would outlive their targets: the chunk is released by DrawLineChunk and
    // scratchBounds ends with this call.
    m_Parameters.outVertices = nullptr;
    m_Parameters.outBounds = nullptr;
    // The vertices are already in camera space, so the camera-to-world matrix serves as the world
    // matrix and brings them back to their place in the world.
    device.SetWorldMatrix(manager->GetCameraToWorldMatrix(*camera));
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    DrawLineChunk(vbo, count, channels);
}
