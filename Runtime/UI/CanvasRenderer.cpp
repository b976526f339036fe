/*
 * Collects changes to one UI element as dirty bits and later writes them into the instructions the
 * element holds in its canvas's list. A setter stores the value, sets bits and registers the
 * element with the manager, which then calls SyncDirtyElements to run the matching steps in a
 * fixed order. An element has up to two instructions, reached through the main handle and the
 * mask-end handle, and the sync steps write to whichever are attached. Changes that can affect the
 * list's order or length set orderDirty on the canvas data.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
namespace
{
void OnRendererTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(data.GetData<int>());
}

void OnCanvasGroupChangedHandler(void* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void DestroyMaterialByID(int instanceID)
{
    // ID 0 means no copy was made. An ID whose material is already gone resolves to null and is
    // skipped as well.
    if (instanceID == 0)
        return;
    if (Material* material = dynamic_pptr_cast<Material*>(PPtr<Material>(instanceID)))
        DestroySingleObject(material);
}

// The caller works out the condition, mostly from the source material's properties, so a copy is
// not given a value for something its source lacks.
void SetIfHas(Material& source, Material& target, const Kromel::FastPropertyName& name, bool condition, float value)
{
    (void)source;
    if (condition)
        target.SetFloat(name, value);
}
} // namespace

// Examples: 3 gives 8, 2.9 is cut to 2 and gives 4, -5 gives 1, and 100 is held at 31. The range
// check comes before the cast because converting an out-of-range float to int is undefined, and so
// is a shift by 32 or more.
uint32_t StencilBit(float stencil, int* clampedStencil)
{
    // Truncated toward zero, clamped into the stencil's 32 bits; NaN is 0.
    int s = 0;
    if (!std::isnan(stencil))
        s = stencil <= 0.0f ? 0 : (stencil >= 31.0f ? 31 : static_cast<int>(stencil));
    if (clampedStencil != nullptr)
        *clampedStencil = s;
    return 1u << static_cast<unsigned>(s);
}

CanvasRenderer::CanvasRenderer(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}

CanvasRenderer::~CanvasRenderer()
{
    FreeVertices();
}

template <class TransferFunction> void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    // Only the base component's data is transferred. Vertices, tint and material IDs are not, so a
    // loaded element starts with the defaults until the setters are called.
    Orvik::Component::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)

Object* CanvasRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(CanvasRenderer, label)(label, mode);
}

void CanvasRenderer::RegisterClass()
{
    // The base class has to be registered before a class that names it as its parent.
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_CanvasRenderer, CLASS_Component, "CanvasRenderer", sizeof(CanvasRenderer), PRODUCE, false, true);
}

void CanvasRenderer::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_CanvasRenderer, kTransformChanged, OnRendererTransformChanged, kMessageParamInt);
    Orvik::GameObject::RegisterMessageHandler(CLASS_CanvasRenderer, kCanvasGroupChanged, OnCanvasGroupChangedHandler, kMessageParamNone);
}

// Pointer and ID change together here; LiveCanvas relies on the pair to notice a canvas that is
// gone.
void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    m_Canvas = canvas;
    m_CanvasInstanceID = canvas != nullptr ? canvas->GetInstanceID() : 0;
}

// The canvas is not owned and may be destroyed while the element stays
// (a removed Canvas component): the pointer counts only while the instance
// ID still names it.
Canvas* CanvasRenderer::LiveCanvas()
{
    if (m_Canvas != nullptr && Object::IDToPointer(m_CanvasInstanceID) != m_Canvas)
        SetCanvas(nullptr);
    return m_Canvas;
}

// Without a manager or a canvas nothing is registered, but the bits in m_DirtyFlags stay and wait
// for a later registration.
void CanvasRenderer::RegisterDirty()
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddDirtyRenderer(LiveCanvas(), this);
}

void CanvasRenderer::DirtySyncTypeFlag(uint16_t bits)
{
    m_DirtyFlags |= bits;
    RegisterDirty();
}

// Derived from the handles on each call, so it cannot disagree with what is attached: main alone
// gives 1, both give 3.
CanvasRenderer::SyncFlag CanvasRenderer::GetSyncFlag() const
{
    int flag = 0;
    if (m_CanvasHandle.IsAttached())
        flag |= kSyncMain;
    if (m_MaskEndHandle.IsAttached())
        flag |= kSyncMaskEnd;
    return static_cast<SyncFlag>(flag);
}

void CanvasRenderer::FreeVertices()
{
    if (m_Vertices != nullptr)
        ORVIK_FREE(GetMemoryLabel(), m_Vertices);
    m_Vertices = nullptr;
    m_VertexCount = 0;
    // Must follow the two resets, since it copies the null pointer and the zero count into the
    // attached instructions.
    KeepVertexPointersValid();
}

// The instructions point at the owned array. Whenever it is freed or made
// anew, the attached instructions take the new pointer and count at once:
// the sync steps wait while the object is inactive, and a batch generated
// meanwhile (another element changed) must not read a freed array.
void CanvasRenderer::KeepVertexPointersValid()
{
    if (m_CanvasHandle.IsAttached())
    {
        UIInstruction& i = m_CanvasHandle.data->instructions[m_CanvasHandle.instructionIndex];
        i.vertices = m_Vertices;
        i.vertexCount = m_VertexCount;
    }
    if (m_MaskEndHandle.IsAttached())
    {
        UIInstruction& i = m_MaskEndHandle.data->instructions[m_MaskEndHandle.instructionIndex];
        i.vertices = m_Vertices;
        i.vertexCount = m_VertexCount;
    }
}

// The array is reused when the count is unchanged. Null vertices with a new count leave zeroed
// vertices; null with the same count keeps the old contents. A negative count is treated as 0 and
// frees the array.
void CanvasRenderer::SetVertices(const UIVertex* vertices, int count)
{
    if (count < 0)
        count = 0;
    if (count != m_VertexCount)
    {
        FreeVertices();
        if (count != 0)
            m_Vertices = static_cast<UIVertex*>(ORVIK_MALLOC_ALIGNED(GetMemoryLabel(), static_cast<size_t>(count) * sizeof(UIVertex), 16));
        // FreeVertices has just reset the count to 0, so the new one is stored after it and before
        // the instructions are updated.
        m_VertexCount = count;
        if (m_Vertices != nullptr)
            std::memset(static_cast<void*>(m_Vertices), 0, static_cast<size_t>(count) * sizeof(UIVertex));
        KeepVertexPointersValid();
    }
    if (m_Vertices != nullptr && vertices != nullptr)
        std::memcpy(static_cast<void*>(m_Vertices), vertices, static_cast<size_t>(count) * sizeof(UIVertex));
    // Set even when the count is unchanged, because new positions alter the bounds and the rect
    // derived from them.
    DirtySyncTypeFlag(kDirtyWorldRect | kDirtyBounds | kDirtyVertexPtr);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    // A NaN component never compares equal, so it always counts as a change.
    if (color.r == m_Color.r && color.g == m_Color.g && color.b == m_Color.b && color.a == m_Color.a)
        return;
    m_Color = color;
    DirtySyncTypeFlag(kDirtyColor);
}

// The copies belong to this element and are known by ID only, so the IDs are zeroed at once;
// otherwise a second call would look them up again.
void CanvasRenderer::DestroyStencilCopies()
{
    DestroyMaterialByID(m_MaskMaterialID);
    DestroyMaterialByID(m_UnmaskMaterialID);
    m_MaskMaterialID = 0;
    m_UnmaskMaterialID = 0;
}

// Besides storing the IDs, this makes two altered copies of the material, one for the opening
// instruction of a mask and one for the closing one. They are made only when the material's ID
// changes, so a later edit to the same material does not reach them.
void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    const int previousMaterial = m_MaterialID;
    const int previousTexture = m_TextureID;
    const int materialID = material != nullptr ? material->GetInstanceID() : 0;
    m_MaterialID = materialID;
    if (materialID != previousMaterial)
    {
        // The old copies go first, because their IDs are overwritten below and the materials could
        // then no longer be found. A null material leaves both IDs at 0.
        DestroyStencilCopies();
        if (material != nullptr)
        {
            static const Kromel::FastPropertyName kStencil("_Stencil");
            static const Kromel::FastPropertyName kStencilOp("_StencilOp");
            static const Kromel::FastPropertyName kReadMask("_StencilReadMask");
            static const Kromel::FastPropertyName kWriteMask("_StencilWriteMask");
            static const Kromel::FastPropertyName kColorMask("_ColorMask");
            Material* mask = Material::CreateMaterial(*material, 61, false);
            Material* unmask = Material::CreateMaterial(*material, 61, false);
            const bool hasStencil = material->HasProperty(kStencil);
            int s = 0;
            // Worked example for a stencil value of 2: s is 2, bit is 4 and reference is 4 | 2 =
            // 6. The mask copy then gets read mask 2 and write mask 4, the unmask copy read mask 6
            // and write mask 4, and both get reference 6. Without the property, s is 0 and bit is
            // 1.
            const uint32_t bit = StencilBit(hasStencil ? material->GetFloat(kStencil) : 0.0f, &s);
            const float reference = static_cast<float>(bit | static_cast<uint32_t>(s));
            // The masks are computed from the stencil value, so they are written only if the
            // material has that property too.
            const bool hasRead = hasStencil && material->HasProperty(kReadMask);
            const bool hasWrite = hasStencil && material->HasProperty(kWriteMask);

            SetIfHas(*material, *mask, kStencilOp, material->HasProperty(kStencilOp), 2.0f);
            SetIfHas(*material, *mask, kReadMask, hasRead, static_cast<float>(s));
            SetIfHas(*material, *mask, kWriteMask, hasWrite, static_cast<float>(bit));
            SetIfHas(*material, *mask, kStencil, hasStencil, reference);

            unmask->SetFloat(kStencilOp, 1.0f);
            unmask->SetFloat(kColorMask, 0.0f);
            SetIfHas(*material, *unmask, kReadMask, hasRead, reference);
            SetIfHas(*material, *unmask, kWriteMask, hasWrite, static_cast<float>(bit));
            SetIfHas(*material, *unmask, kStencil, hasStencil, reference);
            m_MaskMaterialID = mask->GetInstanceID();
            m_UnmaskMaterialID = unmask->GetInstanceID();
        }
    }
    m_TextureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // Compares with the IDs saved at the top, so setting the same pair again causes no sync.
    if (m_MaterialID != previousMaterial || m_TextureID != previousTexture)
        DirtySyncTypeFlag(kDirtyMaterial);
}

// Resolved from the ID on each call instead of holding a pointer, so callers must be ready for
// null.
Material* CanvasRenderer::GetMaterial() const
{
    if (m_MaterialID == 0)
        return nullptr;
    return dynamic_pptr_cast<Material*>(PPtr<Material>(m_MaterialID));
}

void CanvasRenderer::SetIsMask(bool value)
{
    if (value == m_IsMask)
        return;
    m_IsMask = value;
    // An attached element asks for its canvas's list to be put in order again, since a mask can
    // need a second, closing instruction. An unattached one has no list to flag and keeps the bits
    // for later.
    if (m_CanvasHandle.IsAttached())
        m_CanvasHandle.data->orderDirty = true;
    else
        DirtySyncTypeFlag(kDirtyHierarchy);
}

// Puts geometry, tint and material back to their defaults; the mask setting and the attachment
// stay. The attached instructions lose their vertex pointer at once, the other values follow with
// the next sync.
void CanvasRenderer::Clear()
{
    if (m_VertexCount != 0)
        FreeVertices();
    DirtySyncTypeFlag(kDirtyWorldRect | kDirtyBounds | kDirtyVertexPtr);
    if (m_Color.r != 1.0f || m_Color.g != 1.0f || m_Color.b != 1.0f || m_Color.a != 1.0f)
    {
        m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        DirtySyncTypeFlag(kDirtyColor);
    }
    SetMaterial(nullptr, nullptr);
    // This bit lets SyncDirtyElements write the cleared values even while the object is inactive.
    DirtySyncTypeFlag(kDirtyCleared);
}

// Looks up the nearest canvas above the element again and attaches only if it is the one passed
// in. The canvas found is returned either way, so a caller can compare it with its own. The mode
// picks the handle: with the close bit set the mask-end handle, otherwise the main one.
Canvas* CanvasRenderer::AttachToCanvas(Canvas* canvas, int mode)
{
    SetCanvas(GetGameObjectPtr() != nullptr ? FindAncestorCanvas(GetGameObject()) : nullptr);
    if (m_Canvas == canvas && canvas != nullptr)
    {
        AddCanvasRendererToCanvas((mode & kMaskModeClose) != 0 ? &m_MaskEndHandle : &m_CanvasHandle, canvas->GetCanvasData());
        // A newly attached instruction needs all of the element's values, not just those changed
        // lately.
        DirtySyncTypeFlag(kDirtyAll);
    }
    return m_Canvas;
}

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::Component::AwakeFromLoad(mode);
    // Nothing to do for an element that is inactive or already attached; the canvas is looked up
    // only when the element still has to get into a list.
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || m_CanvasHandle.IsAttached() || (mode & 1) != 0)
        return;
    SetCanvas(FindAncestorCanvas(GetGameObject()));
    if (m_Canvas != nullptr)
    {
        // The element does not attach itself here; it marks the list and leaves its place in it to
        // the reordering.
        m_Canvas->GetCanvasData().orderDirty = true;
        MarkParentCanvasDirtyAsNeeded(m_Canvas);
    }
}

// Starts at the parent, so callers mark the given canvas themselves. The canvas that ends the walk
// is marked too: if B is empty and its parent A has instructions, both are marked and nothing
// above A is.
void MarkParentCanvasDirtyAsNeeded(Canvas* canvas)
{
    for (Canvas* c = canvas != nullptr ? canvas->GetParentCanvas() : nullptr; c != nullptr; c = c->GetParentCanvas())
    {
        c->GetCanvasData().orderDirty = true;
        if (!c->GetCanvasData().instructions.empty())
            break;
    }
}

void CanvasRenderer::OnTransformChanged(int changeMask)
{
    CanvasManager* manager = GetCanvasManager();
    if ((changeMask & 0x20) != 0)
    {
        // Must come before SetCanvas: the set is found by the old canvas, and after the switch
        // this element would stay registered there.
        if (manager != nullptr)
            manager->RemoveDirtyRenderer(LiveCanvas(), this);
        SetCanvas(GetGameObjectPtr() != nullptr ? FindAncestorCanvas(GetGameObject()) : nullptr);
        if (m_Canvas != nullptr)
        {
            m_Canvas->GetCanvasData().orderDirty = true;
            // The handle still points into the old canvas's data, so after a move both lists need
            // a new order: the new one to gain the element, the old one to lose it.
            if (m_CanvasHandle.IsAttached() && m_CanvasHandle.data != &m_Canvas->GetCanvasData())
                m_CanvasHandle.data->orderDirty = true;
            MarkParentCanvasDirtyAsNeeded(m_Canvas);
        }
        else if (m_CanvasHandle.IsAttached())
            m_CanvasHandle.data->orderDirty = true;
    }
    if ((changeMask & 0x80) != 0 && m_CanvasHandle.IsAttached())
        m_CanvasHandle.data->orderDirty = true;
    Canvas* canvas = LiveCanvas();
    // Pixel-perfect elements on a screen-space canvas depend on where they sit, so such a change
    // is announced to the object as a change of dimensions.
    if ((changeMask & 0x0B) != 0 && canvas != nullptr && canvas->GetRenderMode() != Canvas::kWorldSpace && canvas->GetPixelPerfect())
    {
        MessageData data;
        SendMessageAny(kOnRectTransformDimensionsChange, data);
    }
    // If the list is already waiting for a new order, the hierarchy bits are not set here;
    // otherwise, or when unattached, they are.
    if (!(m_CanvasHandle.IsAttached() && m_CanvasHandle.data->orderDirty))
        DirtySyncTypeFlag(kDirtyHierarchy);
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    DirtySyncTypeFlag(kDirtyInheritedAlpha);
}

// The order matters. The instructions are detached first, before the vertices they point at are
// freed. Clear registers the element as dirty again, so the removal from the manager comes last;
// done earlier, it would leave a pointer to this object in the set.
void CanvasRenderer::MainThreadCleanup()
{
    if (m_CanvasHandle.IsAttached())
        RemoveCanvasRendererFromCanvas(&m_CanvasHandle, *m_CanvasHandle.data);
    if (m_MaskEndHandle.IsAttached())
        RemoveCanvasRendererFromCanvas(&m_MaskEndHandle, *m_MaskEndHandle.data);
    Clear();
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRenderer(LiveCanvas(), this);
}

void CanvasRenderer::CheckConsistency()
{
    Orvik::Component::CheckConsistency();
    // The list is marked instead of single fields, so no bit has to be chosen for whatever
    // changed.
    if (m_CanvasHandle.IsAttached())
        m_CanvasHandle.data->orderDirty = true;
}

// ---- sync

template <class F> void CanvasRenderer::ForEachTarget(SyncFlag flag, F&& write)
{
    if ((flag & kSyncMain) != 0 && m_CanvasHandle.IsAttached())
    {
        m_CanvasHandle.data->dirty = true;
        write(m_CanvasHandle.data->instructions[m_CanvasHandle.instructionIndex], false);
    }
    if ((flag & kSyncMaskEnd) != 0 && m_MaskEndHandle.IsAttached())
    {
        m_MaskEndHandle.data->dirty = true;
        write(m_MaskEndHandle.data->instructions[m_MaskEndHandle.instructionIndex], true);
    }
}

void CanvasRenderer::SyncDirtyElements()
{
    const SyncFlag targets = GetSyncFlag();
    // Returning here keeps the bits, so changes made before the element is attached are not lost.
    if (m_DirtyFlags == 0 || targets == kSyncNone)
        return;
    // An inactive element also keeps its bits and syncs later, except after Clear.
    if ((m_DirtyFlags & kDirtyCleared) == 0 && (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive()))
        return;
    // The steps build on each other. Bounds read the vertices through the instruction, so the
    // pointer goes first; the rect needs both bounds and transform; the material depends on the
    // mask mode. Reordering them would use the previous sync's values.
    const uint16_t bits = m_DirtyFlags;
    if (bits & kDirtyDepth)
        SyncDepth(targets);
    if (bits & kDirtyTransform)
        SyncTransform(targets);
    if (bits & kDirtyVertexPtr)
        SyncVertexPtr(targets);
    if (bits & kDirtyBounds)
        SyncBounds(targets);
    if (bits & kDirtyWorldRect)
        SyncWorldRect(targets);
    if (bits & kDirtyMaskMode)
        SyncMaskMode(targets);
    if (bits & kDirtyColor)
        SyncColor(targets);
    if (bits & kDirtyInheritedAlpha)
        SyncInheritedAlpha(targets);
    if (bits & kDirtyMaterial)
        SyncMaterial(targets);
    m_DirtyFlags = 0;
}

void CanvasRenderer::SyncDepth(SyncFlag flag)
{
    // Both instructions get the main one's index, which ties a closing instruction to its opening
    // one: with main at 5 and the end at 9, both store 5. Without a main instruction the value is
    // -1.
    const int32_t main = m_CanvasHandle.IsAttached() ? m_CanvasHandle.instructionIndex : -1;
    ForEachTarget(flag, [&](UIInstruction& i, bool) { i.relativeDepth = main; });
}

// Does not use ForEachTarget because each write needs the canvas matrix from its own handle's
// data. The product takes element space to canvas space; without a game object the local matrix is
// the identity.
void CanvasRenderer::SyncTransform(SyncFlag flag)
{
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    if (GetGameObjectPtr() != nullptr)
        GetGameObject().GetTransform().CalculateTransformMatrix(localToWorld);
    auto write = [&](CanvasHandle& handle)
    {
        handle.data->dirty = true;
        MultiplyMatrices3x4(handle.data->canvasMatrix, localToWorld, handle.data->instructions[handle.instructionIndex].transform);
    };
    if ((flag & kSyncMain) != 0 && m_CanvasHandle.IsAttached())
        write(m_CanvasHandle);
    if ((flag & kSyncMaskEnd) != 0 && m_MaskEndHandle.IsAttached())
        write(m_MaskEndHandle);
}

void CanvasRenderer::SyncVertexPtr(SyncFlag flag)
{
    ForEachTarget(flag,
                  [&](UIInstruction& i, bool)
                  {
                      i.vertices = m_Vertices;
                      i.vertexCount = m_VertexCount;
                  });
}

void CanvasRenderer::SyncBounds(SyncFlag flag)
{
    ForEachTarget(flag,
                  [&](UIInstruction& i, bool)
                  {
                      MinMaxAABB box;
                      // With no vertices the loop does not run and the box keeps its default
                      // state.
                      for (int v = 0; v < i.vertexCount && i.vertices != nullptr; ++v)
                          box.Encapsulate(i.vertices[v].position);
                      i.localBounds = box;
                  });
}

// Transforms the local box and keeps its x and y range as a rect; depth is dropped. A center of
// (10, 4) with an extent of (3, 2) gives x 7, y 2, width 6 and height 4.
void CanvasRenderer::SyncWorldRect(SyncFlag flag)
{
    ForEachTarget(flag,
                  [&](UIInstruction& i, bool)
                  {
                      AABB result;
                      TransformAABBSlow(AABB(i.localBounds), i.transform, result);
                      const Vector3f& c = result.GetCenter();
                      const Vector3f& e = result.GetExtent();
                      i.canvasRect.x = c.x - e.x;
                      i.canvasRect.y = c.y - e.y;
                      i.canvasRect.width = (c.x + e.x) - i.canvasRect.x;
                      i.canvasRect.height = (c.y + e.y) - i.canvasRect.y;
                  });
}

void CanvasRenderer::SyncMaskMode(SyncFlag flag)
{
    ForEachTarget(flag, [&](UIInstruction& i, bool closing)
                  { i.maskMode = closing ? kMaskModeClose : (m_IsMask ? kMaskModeMask : kMaskModeNone); });
}

void CanvasRenderer::SyncColor(SyncFlag flag)
{
    ForEachTarget(flag, [&](UIInstruction& i, bool) { i.color = m_Color; });
}

void CanvasRenderer::SyncInheritedAlpha(SyncFlag flag)
{
    Transform* element = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponentTransform() : nullptr;
    // LiveCanvas is called first because it may clear m_Canvas, which is read right after it.
    Transform* stop = (LiveCanvas() != nullptr && m_Canvas->GetGameObjectPtr() != nullptr)
                          ? m_Canvas->GetGameObject().QueryComponentTransform()
                          : nullptr;
    // The walk stops below the canvas's own transform, so a group on the canvas object is not
    // counted. Groups of 0.5 on the element and 0.8 on its parent give 0.4.
    const float alpha = element != nullptr ? CalculateNestedAlpha(element, stop, 1.0f) : 1.0f;
    ForEachTarget(flag, [&](UIInstruction& i, bool) { i.inheritedAlpha = alpha; });
}

void CanvasRenderer::SyncMaterial(SyncFlag flag)
{
    ForEachTarget(flag,
                  [&](UIInstruction& i, bool)
                  {
                      // Chosen per instruction by its stored mask mode, so one element can use the
                      // mask copy for opening and the unmask copy for closing.
                      i.materialID = i.maskMode == kMaskModeClose ? m_UnmaskMaterialID
                                                                  : (i.maskMode == kMaskModeMask ? m_MaskMaterialID : m_MaterialID);
                      i.textureID = m_TextureID;
                  });
}
} // namespace UI
