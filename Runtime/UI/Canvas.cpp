/*
 * Keeps the tree of canvases and turns the renderers below each one into drawn meshes.
 * SyncTransformParent files a canvas either with the canvas manager (a root, or one that overrides
 * sorting) or in its parent's nested list. UpdateBatch is the common step before drawing:
 * UpdateBatchOrder gathers the instructions again when orderDirty is set, then CreateBatchOutput
 * remakes the meshes when dirty is set. RenderOverlays draws the result straight to the device,
 * while EmitWorldGeometry hands it to a camera; both step into a nested canvas where a placeholder
 * stands. Render mode, camera and scale factor are read from the root, so their setters pass the
 * value upwards.
 */
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace UI
{
namespace
{
void OnCanvasTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(data.GetData<int>());
}

void OnCanvasHierarchyChangedHandler(void* receiver, int, MessageData&)
{
    // A disabled canvas ignores the message, so it takes no place in a parent's list or the
    // manager's while it is off.
    Canvas* canvas = static_cast<Canvas*>(receiver);
    if (canvas->IsActiveAndEnabled())
        canvas->SyncTransformParent();
}

// The nearest active and enabled canvas at or above the transform.
Canvas* FindActiveCanvasFrom(Transform* transform)
{
    while (transform != nullptr)
    {
        // FindAncestorCanvas looks at the object itself first and also returns disabled canvases.
        // A disabled one is stepped over by starting again from its transform's parent, so its
        // children attach to the next active canvas further up.
        Canvas* found = FindAncestorCanvas(transform->GetGameObject());
        if (found == nullptr)
            return nullptr;
        if (found->IsActiveAndEnabled())
            return found;
        transform = found->GetGameObject().GetTransform().GetParent();
    }
    return nullptr;
}

// Floats differ unless within an absolute or relative tolerance.
bool Differ(float a, float b)
{
    // The tolerance is 0.00008 for small values and one millionth of the larger one beyond 80. So
    // 1000 and 1000.0005 count as equal (tolerance 0.001), while 1 and 1.0001 differ. The negated
    // test makes a NaN differ from everything, itself included.
    return !(std::fabs(a - b) < std::max(0.00008f, 0.000001f * std::max(std::fabs(a), std::fabs(b))));
}
bool Differ(const Vector2f& a, const Vector2f& b)
{
    return Differ(a.x, b.x) || Differ(a.y, b.y);
}

// Depth first, a parent's renderers before its children's and siblings in their order.
// UpdateBatchOrder relies on this: it is the hierarchy order of the instructions, and it keeps
// everything below a mask in one unbroken run. Renderers that belong to nested canvases are
// gathered as well.
void CollectRenderers(Transform& transform, dynamic_array<CanvasRenderer*>& out)
{
    Orvik::GameObject& go = transform.GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (go.GetComponentClassIDAtIndex(i) == CLASS_CanvasRenderer)
            out.push_back(static_cast<CanvasRenderer*>(go.GetComponentPtrAtIndex(i)));
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), out);
}

// Whether `ancestor` is found going up from `transform`'s parent.
bool IsStrictAncestor(const Transform& ancestor, const Transform& transform)
{
    for (const Transform* t = transform.GetParent(); t != nullptr; t = t->GetParent())
        if (t == &ancestor)
            return true;
    return false;
}

// The result is the upright box around the transformed bounds, so a rotated element gets a
// rectangle larger than itself. With a centre x of 10 and an extent of 4, rect.x is 6 and
// rect.width is 14 - 6 = 8.
AABB RectToCanvasRect(const Matrix4x4f& transform, const MinMaxAABB& bounds, RectT<float>& rect)
{
    AABB result;
    TransformAABBSlow(AABB(bounds), transform, result);
    const Vector3f& c = result.GetCenter();
    const Vector3f& e = result.GetExtent();
    rect.x = c.x - e.x;
    rect.y = c.y - e.y;
    rect.width = (c.x + e.x) - rect.x;
    rect.height = (c.y + e.y) - rect.y;
    return result;
}

// The tag manager when the game has one (tools and tests may run without):
// without it only the default layer (ID 0, value 0) exists.
TagManager* Tags()
{
    return static_cast<TagManager*>(GetManagerPtrFromContext(ManagerContext::kTagManager));
}
int SortingLayerValue(UInt32 id)
{
    TagManager* tags = Tags();
    return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<int>(id)) : 0;
}
bool SortingLayerValid(int id)
{
    TagManager* tags = Tags();
    return tags != nullptr ? tags->IsSortingLayerUniqueIDValid(id) : id == 0;
}
int SortingLayerID(const std::string& name)
{
    TagManager* tags = Tags();
    // Without a tag manager any name but "Default" gives -1, which SortingLayerValid refuses; the
    // callers then fall back to layer 0.
    return tags != nullptr ? tags->GetSortingLayerUniqueIDFromName(name) : (name == "Default" ? 0 : -1);
}

Material* s_DefaultUIMaterial = nullptr;
Material* s_DefaultUITextMaterial = nullptr;

// The material is made at the first request and kept in slot for later ones. When the shader is
// not found slot stays null, so the next call looks again, and callers must cope with a null
// material.
Material* MakeDefaultMaterial(Material*& slot, const char* shaderName, const char* materialName)
{
    if (slot != nullptr)
        return slot;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
    {
        static bool s_Reported[2] = {false, false};
        // The address of slot tells which of the two default materials was asked for, so each
        // reports its missing shader once rather than at every request.
        bool& reported = s_Reported[&slot == &s_DefaultUITextMaterial ? 1 : 0];
        if (!reported)
            ErrorString(Format("The UI shader \"%s\" is missing: elements that use its default material are not drawn", shaderName));
        reported = true;
        return nullptr;
    }
    slot = Material::CreateMaterial(*shader, 61);
    slot->SetName(materialName);
    return slot;
}
} // namespace

// The search includes the object itself and does not ask whether the canvas is enabled;
// FindActiveCanvasFrom adds that condition. An object without a transform gives null.
Canvas* FindAncestorCanvas(Orvik::GameObject& gameObject)
{
    for (Transform* t = gameObject.QueryComponentTransform(); t != nullptr; t = t->GetParent())
        if (Orvik::Component* c = t->GetGameObject().QueryComponentExactTypeImplementation(CLASS_Canvas))
            return static_cast<Canvas*>(c);
    return nullptr;
}

Canvas::Canvas(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_ProjectionMatrix.SetIdentity();
}

Canvas::~Canvas()
{
    // The meshes and blocks went in MainThreadCleanup (objects are destroyed
    // on the main thread); only the storage is left.
    DestroyCanvasData(m_CanvasData);
}

// The order of these calls is the order of the saved data, so fields cannot be moved freely. The
// scale factor and the reference pixels per unit are not among them and are not stored with the
// canvas.
template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", kMetaReferenceDisplay);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    // Pads after the one-byte flags so that the sorting layer ID starts on an aligned position in
    // the stream.
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
}

IMPLEMENT_OBJECT_SERIALIZE(Canvas)

Object* Canvas::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Canvas, label)(label, mode);
}

void Canvas::RegisterClass()
{
    // The base class must be known before a class that names it as its parent is registered.
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_Canvas, CLASS_Behaviour, "Canvas", sizeof(Canvas), PRODUCE, false, true);
}

void Canvas::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_Canvas, kTransformChanged, OnCanvasTransformChanged, kMessageParamInt);
    Orvik::GameObject::RegisterMessageHandler(CLASS_Canvas, kCanvasHierarchyChanged, OnCanvasHierarchyChangedHandler, kMessageParamNone);
    InitializeCanvasManager();
}

void Canvas::CleanupClass()
{
    CleanupCanvasManager();
}

// ---- render mode and hierarchy

Canvas* Canvas::GetRootCanvas()
{
    // The climb follows the canvas links, not the transforms, and also passes through canvases
    // that override sorting, since those keep their parent link. A canvas without a parent is its
    // own root.
    Canvas* c = this;
    while (c->m_ParentCanvas != nullptr)
        c = c->m_ParentCanvas;
    return c;
}

const Canvas* Canvas::GetRootCanvas() const
{
    return const_cast<Canvas*>(this)->GetRootCanvas();
}

Camera* Canvas::GetRootCamera() const
{
    const Canvas* root = GetRootCanvas();
    return dynamic_pptr_cast<Camera*>(root->m_Camera);
}

Canvas::RenderMode Canvas::GetRenderMode() const
{
    const Canvas* root = GetRootCanvas();
    const int mode = root->m_RenderMode;
    // The effective mode is the root's, whatever a nested canvas has stored. A root set to camera
    // mode whose camera is missing or destroyed behaves as an overlay, so the answer can change
    // without any call to SetRenderMode.
    if (mode == kScreenSpaceOverlay)
        return kScreenSpaceOverlay;
    if (mode == kScreenSpaceCamera)
        return GetRootCamera() != nullptr ? kScreenSpaceCamera : kScreenSpaceOverlay;
    // Any other stored value behaves as world space.
    return kWorldSpace;
}

void Canvas::SetRenderMode(RenderMode mode)
{
    // Nested canvases pass the value up until the root stores it, because GetRenderMode reads
    // nothing but the root's.
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetRenderMode(mode);
        return;
    }
    if (mode == m_RenderMode)
        return;
    m_RenderMode = mode;
    // An overlay goes back to the default sorting layer. SetSortingLayerID refuses changes in
    // overlay mode, so the layer stays there until the mode changes.
    if (mode == kScreenSpaceOverlay)
    {
        int id = SortingLayerID("Default");
        if (!SortingLayerValid(id))
            id = 0;
        m_SortingLayerID = static_cast<UInt32>(id);
        UpdateCachedSortingLayerValue();
    }
    UpdateCanvasRectTransform(true);
}

// Moves the canvas from the list it is in to the one its present place in the hierarchy calls for.
// It sits in one list at a time: the manager's for a root or a canvas that overrides sorting,
// otherwise its parent's nested list. Nothing happens when the nearest active canvas above is
// still the same.
void Canvas::SyncTransformParent()
{
    Transform* parentTransform = GetGameObject().GetTransform().GetParent();
    Canvas* newParent = FindActiveCanvasFrom(parentTransform);
    if (newParent == m_ParentCanvas)
        return;
    // This must come before m_ParentCanvas changes: the call walks up the old parents, whose
    // cached bounds still include this canvas. The new parent's chain is marked separately.
    SetCachedMeshBoundsDirty();
    if (newParent != nullptr)
        newParent->SetCachedMeshBoundsDirty();

    CanvasManager* manager = GetCanvasManager();
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(this);
    }
    else
        m_ParentCanvas->RemoveNestedCanvas(this);

    if (newParent == nullptr || m_OverrideSorting)
    {
        // The list position depends on the effective mode, which follows the
        // new root.
        m_ParentCanvas = newParent;
        if (manager != nullptr)
            manager->AddCanvas(this);
    }
    else
    {
        newParent->AddNestedCanvas(this);
        m_ParentCanvas = newParent;
    }
}

void Canvas::AddNestedCanvas(Canvas* canvas)
{
    if (!NestedCanvasListContains(canvas))
        m_NestedCanvases.push_back(canvas);
    // Set even when the canvas was already listed. The parent has to gather its instructions
    // again, because each nested canvas takes a placeholder among them.
    m_CanvasData.orderDirty = true;
}

void Canvas::RemoveNestedCanvas(Canvas* canvas)
{
    auto it = std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), canvas);
    if (it != m_NestedCanvases.end())
        m_NestedCanvases.erase(it);
    m_CanvasData.orderDirty = true;
}

bool Canvas::NestedCanvasListContains(const Canvas* canvas) const
{
    return std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), canvas) != m_NestedCanvases.end();
}

Canvas* Canvas::GetOrderOverrideCanvas()
{
    // Stops at the first canvas that overrides sorting, or at the root. Unlike GetRootCanvas it
    // can end part of the way up; DrawIntermediateRenderer takes the sorting layer and order from
    // the canvas found.
    Canvas* c = this;
    while (!c->m_OverrideSorting && c->m_ParentCanvas != nullptr)
        c = c->m_ParentCanvas;
    return c;
}

void Canvas::SetOverrideSorting(bool value)
{
    // A root ignores the call, as it is in the manager's list already. A nested canvas changes
    // lists but keeps m_ParentCanvas, so it goes on taking its render mode, camera and scale from
    // the root.
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    CanvasManager* manager = GetCanvasManager();
    if (value)
    {
        m_ParentCanvas->RemoveNestedCanvas(this);
        if (manager != nullptr)
            manager->AddCanvas(this);
    }
    else
    {
        m_ParentCanvas->AddNestedCanvas(this);
        if (manager != nullptr)
            manager->RemoveCanvas(this);
    }
}

// ---- life cycle

void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    SetCanvasDataDirty(this);
    if (IsActiveAndEnabled() && mode == 0)
    {
        UpdateCanvasRectTransform(true);
        BroadcastToHierarchy(kOnRectTransformDimensionsChange);
    }
    if ((mode & (1 | 4 | 8)) != 0)
        UpdateCachedSortingLayerValue();
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // NaN as well as tiny values become the floor.
    if (!(m_ScaleFactor >= 0.001f))
        m_ScaleFactor = 0.001f;
    // Infinity passes the test above and is caught here.
    if (!std::isfinite(m_ScaleFactor))
        m_ScaleFactor = 0.001f;
    CanvasManager* manager = GetCanvasManager();
    if (m_ParentCanvas != nullptr)
    {
        // Loaded or edited data can change m_OverrideSorting without going through
        // SetOverrideSorting. The flag is compared with the list the canvas is really in, and the
        // canvas is moved when the two disagree.
        const bool listed = m_ParentCanvas->NestedCanvasListContains(this);
        if (!listed && !m_OverrideSorting)
        {
            m_ParentCanvas->AddNestedCanvas(this);
            if (manager != nullptr)
                manager->RemoveCanvas(this);
        }
        else if (listed && m_OverrideSorting)
        {
            m_ParentCanvas->RemoveNestedCanvas(this);
            if (manager != nullptr)
                manager->AddCanvas(this);
        }
    }
    if (GetRenderMode() == kScreenSpaceOverlay && manager != nullptr)
        manager->SortList();
}

void Canvas::AddToManager()
{
    // The canvas enters the manager's list as a root first. The broadcast that follows makes the
    // active canvases it reaches run SyncTransformParent, which moves one with an active canvas
    // above it into that parent's list. m_ParentCanvas is therefore read only after the broadcast.
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddCanvas(this);
    BroadcastToHierarchy(kCanvasHierarchyChanged);
    UpdateCanvasRectTransform(true);
    // The matrix depends on the root, so it is taken once the parent link is settled.
    m_CanvasData.canvasMatrix = GetRootCanvasWorldToLocalMatrix();
    SetCanvasDataDirty(this);
    if (m_ParentCanvas != nullptr)
        SetCanvasDataDirty(m_ParentCanvas);
}

void Canvas::RemoveFromManager()
{
    CanvasManager* manager = GetCanvasManager();
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (manager != nullptr)
            manager->RemoveCanvas(this);
    }
    else
        m_ParentCanvas->RemoveNestedCanvas(this);
    // Canvases below look for their parent again and step over this one if it is no longer active.
    // The parent link is cleared afterwards, and the meshes are destroyed last.
    BroadcastToHierarchy(kCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    DestroyBatchOutput(m_BatchOutputs);
    DestroyCanvasData(m_CanvasData);
}

void Canvas::MainThreadCleanup()
{
    // A canvas destroyed without being deactivated first must not stay in
    // any list.
    CanvasManager* manager = GetCanvasManager();
    if (manager != nullptr)
        manager->RemoveCanvas(this);
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->RemoveNestedCanvas(this);
    for (Canvas* nested : m_NestedCanvases)
        if (nested->m_ParentCanvas == this)
            nested->m_ParentCanvas = nullptr;
    m_NestedCanvases.clear();
    m_ParentCanvas = nullptr;
    DestroyBatchOutput(m_BatchOutputs);
    DestroyCanvasData(m_CanvasData);
    Behaviour::MainThreadCleanup();
}

void Canvas::OnTransformChanged(int changeMask)
{
    if (!IsActiveAndEnabled())
        return;
    // The parent is settled first, so that the two steps below mark the new parent and use the
    // matrix of the new root.
    if ((changeMask & 0x20) != 0)
        SyncTransformParent();
    if ((changeMask & 0x80) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->m_CanvasData.orderDirty = true;
    UpdateCanvasInvMatrix();
}

void Canvas::BroadcastToHierarchy(const MessageIdentifier& message)
{
    if (GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    GetGameObject().GetTransform().BroadcastMessageAny(message, data);
}

// ---- layout

RectTransform* Canvas::QueryRectTransform() const
{
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    return static_cast<RectTransform*>(GetGameObject().QueryComponentExactTypeImplementation(CLASS_RectTransform));
}

// A screen-space root has its rectangle driven from the screen or the camera; a world-space or
// nested canvas is left to its own values. Scale, rotation and alignment are written without
// notification and gathered in mask, so listeners get one message for them at the end.
void Canvas::UpdateCanvasRectTransform(bool alignWithCamera)
{
    RectTransform* rt = QueryRectTransform();
    if (rt == nullptr)
        return;
    // Tests the stored mode, not the effective one: a camera-mode root without a camera is still
    // driven, with the overlay's numbers.
    if (m_RenderMode > kScreenSpaceCamera || m_RenderMode < 0 || m_ParentCanvas != nullptr)
    {
        // Control is released only if this canvas holds it, so that a rectangle driven by some
        // other object keeps its driver.
        if (rt->GetDrivenByObject().GetInstanceID() == GetInstanceID())
            rt->SetDrivenByObject(PPtr<Object>());
    }
    else
    {
        rt->SetDrivenByObject(PPtr<Object>(this));
        rt->SetDrivenProperties(static_cast<int>(0xFFFFFFFF));
        rt->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rt->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rt->SetPivot(Vector2f(0.5f, 0.5f));

        const RenderMode mode = GetRenderMode();
        float w = 0.0f, h = 0.0f, s = m_ScaleFactor;
        Camera* camera = mode == kScreenSpaceCamera ? GetRootCamera() : nullptr;
        if (camera != nullptr)
        {
            const Rectf rect = camera->GetCameraRect(true);
            w = rect.width;
            h = rect.height;
            float visible;
            if (camera->GetOrthographic())
                visible = 2.0f * camera->GetOrthographicSize();
            else
            {
                // Half the field of view, from degrees to radians: 60 gives 30 degrees, or about
                // 0.5236. At a plane distance of 100 the visible height is then 2 * 100 * tan(30
                // degrees), about 115.5 world units.
                const float angle = camera->GetFov() * 0.5f / 360.0f * 2.0f * static_cast<float>(M_PI);
                visible = static_cast<float>((2.0 * static_cast<double>(m_PlaneDistance)) * std::tan(static_cast<double>(angle)));
            }
            // The scale makes the canvas height fill the visible height. With an orthographic size
            // of 5, a view 1000 pixels high and a scale factor of 2, visible is 10 and s is 10 /
            // 1000 * 2 = 0.02; the canvas is 1000 / 2 = 500 units high and 500 * 0.02 = 10 world
            // units.
            s = visible / h * m_ScaleFactor;
        }
        else if (ScreenManager* screen = GetScreenManagerPtr())
        {
            w = static_cast<float>(screen->GetWidth());
            h = static_cast<float>(screen->GetHeight());
        }
        // An overlay on a 1920 by 1080 screen with a scale factor of 2 becomes 960 by 540 units at
        // scale 2, centred at (960, 540). One canvas unit then covers two pixels.
        const Vector2f size(w / m_ScaleFactor, h / m_ScaleFactor);
        if (Differ(rt->GetSizeDelta(), size))
            rt->SetSizeDelta(size);
        int mask = 0;
        const Vector3f scale(s, s, s);
        // A view of zero height makes s infinite or NaN; the transform then keeps its last scale
        // instead of taking a value that would spoil every matrix below it.
        if (!(rt->GetLocalScale() == scale) && std::isfinite(s))
        {
            rt->SetLocalScaleOnCompareWithoutNotification(scale);
            mask |= 0x08;
        }
        if (camera != nullptr)
        {
            if (alignWithCamera)
                AlignCanvasRectTransformWithCamera(mask);
        }
        else
        {
            const Vector2f centre(w * 0.5f, h * 0.5f);
            if (Differ(rt->GetAnchoredPosition(), centre))
                rt->SetAnchoredPosition(centre);
            const Quaternionf& r = rt->GetLocalRotation();
            if (!(r.x == 0.0f && r.y == 0.0f && r.z == 0.0f && r.w == 1.0f))
            {
                rt->SetRotationWithoutNotification(Quaternionf::identity());
                mask |= 0x02;
            }
        }
        if (mask != 0)
            rt->SendTransformChanged(mask);
    }
    // Nested canvases have a parent, so they take the first branch above and merely give up
    // control of their rectangles.
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->UpdateCanvasRectTransform(true);
}

void Canvas::AlignCanvasRectTransformWithCamera(int& changeMask)
{
    if (m_ParentCanvas != nullptr || GetRenderMode() != kScreenSpaceCamera)
        return;
    RectTransform* rt = QueryRectTransform();
    Camera* camera = GetRootCamera();
    if (rt == nullptr || camera == nullptr || camera->GetGameObjectPtr() == nullptr)
        return;
    Transform& c = camera->GetGameObject().GetTransform();
    // If the camera hangs below the canvas, moving the canvas would move the camera too and each
    // alignment would push both further. Such a canvas is left where it is.
    if (IsStrictAncestor(*rt, c))
        return;
    const Quaternionf rotation = c.GetRotation();
    // Puts the canvas at the plane distance along the camera's forward axis, facing the way the
    // camera does.
    const Vector3f position = c.GetPosition() + RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    // The exact comparison keeps a canvas that already lies in place from sending a transform
    // message at each alignment.
    if (!(rt->GetPosition() == position))
    {
        rt->SetPositionWithoutNotification(position);
        changeMask |= 0x01;
    }
    const Quaternionf current = rt->GetRotation();
    if (!(current.x == rotation.x && current.y == rotation.y && current.z == rotation.z && current.w == rotation.w))
    {
        rt->SetRotationWithoutNotification(rotation);
        changeMask |= 0x02;
    }
}

void Canvas::AlignCanvasRectTransformWithCamera()
{
    int mask = 0;
    AlignCanvasRectTransformWithCamera(mask);
    if (mask != 0)
        if (RectTransform* rt = QueryRectTransform())
            rt->SendTransformChanged(mask);
}

RectT<float> Canvas::GetPixelRect() const
{
    // Overlay and world-space canvases both report the whole screen; without a screen manager the
    // size is zero.
    if (GetRenderMode() == kScreenSpaceCamera)
        if (Camera* camera = GetRootCamera())
            return camera->GetCameraRect(true);
    ScreenManager* screen = GetScreenManagerPtr();
    return RectT<float>(0.0f, 0.0f, screen != nullptr ? float(screen->GetWidth()) : 0.0f,
                        screen != nullptr ? float(screen->GetHeight()) : 0.0f);
}

// ---- projection and matrices

const Matrix4x4f& Canvas::GetProjectionMatrix()
{
    // Made afresh at each call, since the screen and the root can change. The vertices are in the
    // root canvas's space, so the root's matrix is multiplied in: on a 1920 by 1080 overlay at
    // scale 2, the corner (-480, -270) goes to 960 - 960 and 540 - 540, the pixel origin.
    if (m_DefaultProjection)
    {
        ScreenManager* screen = GetScreenManagerPtr();
        const float w = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
        const float h = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
        m_ProjectionMatrix.SetOrtho(0.0f, w, 0.0f, h, -1000.0f, 1000.0f);
        m_ProjectionMatrix *= GetRootCanvasLocalToWorldMatrix();
    }
    return m_ProjectionMatrix;
}

void Canvas::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // From here on the given matrix is used as it stands, without the root's transform, and no
    // longer follows the screen size.
    m_ProjectionMatrix = matrix;
    m_DefaultProjection = false;
}

void Canvas::SetupOverlayMatrices()
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
}

Matrix4x4f Canvas::GetRootCanvasWorldToLocalMatrix() const
{
    const Canvas* root = GetRootCanvas();
    if (root->GetGameObjectPtr() == nullptr)
        return Matrix4x4f::identity;
    return root->GetGameObject().GetTransform().GetWorldToLocalMatrix();
}

Matrix4x4f Canvas::GetRootCanvasLocalToWorldMatrix() const
{
    const Canvas* root = GetRootCanvas();
    if (root->GetGameObjectPtr() == nullptr)
        return Matrix4x4f::identity;
    return root->GetGameObject().GetTransform().GetLocalToWorldMatrix();
}

void Canvas::UpdateCanvasInvMatrix()
{
    m_CanvasData.canvasMatrix = GetRootCanvasWorldToLocalMatrix();
    // Only dirty is set on the parent: its meshes are remade, but this flag alone does not make it
    // gather its instructions again.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->m_CanvasData.dirty = true;
}

// ---- settings

float Canvas::GetScaleFactor() const
{
    return GetRootCanvas()->m_ScaleFactor;
}

void Canvas::SetScaleFactor(float factor)
{
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetScaleFactor(factor);
        return;
    }
    // std::max would return a NaN given as its first argument, and the equality test below would
    // let it through, so it is refused here. Zero and negative factors become 0.0001, because
    // sizes are divided by the factor.
    if (std::isnan(factor))
        return;
    factor = std::max(factor, 0.0001f);
    if (factor == m_ScaleFactor)
        return;
    m_ScaleFactor = factor;
    UpdateCanvasRectTransform(true);
    BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

float Canvas::GetReferencePixelsPerUnit() const
{
    return GetRootCanvas()->m_ReferencePixelsPerUnit;
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->SetReferencePixelsPerUnit(value);
        return;
    }
    value = std::max(value, 0.0001f);
    if (value == m_ReferencePixelsPerUnit)
        return;
    m_ReferencePixelsPerUnit = value;
    BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

bool Canvas::GetPixelPerfect() const
{
    const Canvas* c = this;
    while (c->m_ParentCanvas != nullptr && c->m_OverridePixelPerfect)
        c = c->m_ParentCanvas;
    return c->m_PixelPerfect;
}

void Canvas::SetPixelPerfect(bool value)
{
    if (value == m_PixelPerfect)
        return;
    m_PixelPerfect = value;
    BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

void Canvas::SetPlaneDistance(float distance)
{
    // A nested canvas stores the value but is not placed by it. For a root, the canvas is not
    // moved here: the next alignment with the camera uses the new distance.
    m_PlaneDistance = distance;
    if (m_ParentCanvas == nullptr)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortList();
        SetCanvasDataDirty(this);
    }
}

PPtr<Camera> Canvas::GetCamera() const
{
    return GetRootCanvas()->m_Camera;
}

void Canvas::SetCamera(PPtr<Camera> camera)
{
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetCamera(camera);
    else
        m_Camera = camera;
}

void Canvas::SetSortingLayerID(int id)
{
    // Overlays sort by order alone (see CompareCanvasDepth), so a layer is not accepted for them.
    if (GetRenderMode() == kScreenSpaceOverlay)
        return;
    if (!SortingLayerValid(id))
        id = 0;
    if (static_cast<UInt32>(id) == m_SortingLayerID)
        return;
    m_SortingLayerID = static_cast<UInt32>(id);
    UpdateCachedSortingLayerValue();
}

std::string Canvas::GetSortingLayerName() const
{
    TagManager* tags = Tags();
    return tags != nullptr ? tags->GetSortingLayerNameFromUniqueID(static_cast<int>(m_SortingLayerID)) : std::string();
}

void Canvas::SetSortingLayerName(const std::string& name)
{
    SetSortingLayerID(SortingLayerID(name));
}

void Canvas::SetSortingOrder(short order)
{
    m_SortingOrder = order;
    if (GetRenderMode() == kScreenSpaceOverlay)
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortList();
}

void Canvas::UpdateCachedSortingLayerValue()
{
    // An unknown stored ID reads as the default layer's value.
    m_CachedSortingLayerValue = static_cast<SInt16>(SortingLayerValue(m_SortingLayerID));
}

float Canvas::CalculateCanvasAlpha() const
{
    if (GetGameObjectPtr() == nullptr)
        return 1.0f;
    Transform* stop = nullptr;
    float parentAlpha = 1.0f;
    if (m_ParentCanvas != nullptr)
    {
        // The parent's alpha is worked out first, through all the canvases above, and given to the
        // walk together with the parent's transform as its stopping point. The walk from this
        // canvas then covers the stretch between the two. A root has no stop and starts from 1.
        parentAlpha = m_ParentCanvas->CalculateCanvasAlpha();
        if (m_ParentCanvas->GetGameObjectPtr() != nullptr)
            stop = m_ParentCanvas->GetGameObject().QueryComponentTransform();
    }
    return CalculateNestedAlpha(GetGameObject().QueryComponentTransform(), stop, parentAlpha);
}

void SetCanvasDataDirty(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    // The two flags drive different steps: orderDirty makes UpdateBatchOrder gather the renderers
    // again, dirty makes UpdateBatch remake the meshes. Both wait for the next UpdateBatch, so
    // marking a canvas several times costs one rebuild.
    canvas->GetCanvasData().dirty = true;
    canvas->GetCanvasData().orderDirty = true;
}

Material* GetDefaultUIMaterial()
{
    return MakeDefaultMaterial(s_DefaultUIMaterial, "UI/Default", "Default UI Material");
}

Material* GetDefaultUITextMaterial()
{
    return MakeDefaultMaterial(s_DefaultUITextMaterial, "UI/Default Font", "Default Text Material");
}

// ---- instruction list

void SyncInstuction(Canvas* nested, UIInstruction& instruction)
{
    Transform& transform = nested->GetGameObject().GetTransform();
    Matrix4x4f localToWorld;
    transform.CalculateTransformMatrix(localToWorld);
    // Takes the nested canvas's local space to the world and from there into the root canvas's
    // space, the space the overlap test compares rectangles in. It relies on the nested canvas's
    // canvasMatrix being up to date; UpdateCanvasInvMatrix refreshes it.
    MultiplyMatrices3x4(nested->GetCanvasData().canvasMatrix, localToWorld, instruction.transform);
    RectT<float> r(0.0f, 0.0f, 0.0f, 0.0f);
    if (RectTransform* rt = static_cast<RectTransform*>(nested->GetGameObject().QueryComponentExactTypeImplementation(CLASS_RectTransform)))
        r = rt->GetRect();
    // A rectangle may have a negative width or height; the smaller and larger edges are sorted out
    // so that the bounds are not inverted.
    instruction.localBounds = MinMaxAABB(Vector3f(std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), 0.0f),
                                         Vector3f(std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height), 0.0f));
    RectToCanvasRect(instruction.transform, instruction.localBounds, instruction.canvasRect);
    // This flag keeps the placeholder in the list: PrepareDepthEntries drops an instruction that
    // is not valid unless it stands for a nested canvas.
    instruction.isNestedCanvas = true;
    instruction.vertexCount = 0;
}

bool CompareCanvasDepth(const Canvas* a, const Canvas* b)
{
    // The sorting layer counts before the order, except for overlays, where the order alone
    // decides. The depth is the last tie-breaker.
    if (a->GetRenderMode() != Canvas::kScreenSpaceOverlay)
    {
        if (a->GetCachedSortingLayerValue() != b->GetCachedSortingLayerValue())
            return a->GetCachedSortingLayerValue() < b->GetCachedSortingLayerValue();
        if (a->GetSortingOrder() != b->GetSortingOrder())
            return a->GetSortingOrder() < b->GetSortingOrder();
    }
    else if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    const float da = a->GetDepth(), db = b->GetDepth();
    // A depth of -1 goes last, so depths 1, -1, 0 sort as 0, 1, -1. Two canvases at -1 compare as
    // equal, which std::sort needs for a consistent order.
    if (da == -1.0f)
        return false;
    if (db == -1.0f)
        return true;
    return da < db;
}

void Canvas::UpdateBatchOrder()
{
    if (!m_CanvasData.orderDirty)
        return;
    dynamic_array<CanvasRenderer*> renderers(kMemTempAlloc);
    if (GetGameObjectPtr() != nullptr)
        CollectRenderers(GetGameObject().GetTransform(), renderers);
    // The list must start empty, because a placeholder's relativeDepth is the list's size at the
    // moment it is added.
    ClearCanvasData(m_CanvasData);
    // Here -1 means that no placeholder exists yet. A nested canvas which no renderer leads to
    // keeps it and sorts behind others of the same layer and order.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_Depth = -1.0f;
    int placeholders = 0;
    // The masks still open at this point of the walk, innermost last. Each is attached twice, once
    // to open and once to close. For a mask M with children A and B followed by a sibling C, the
    // order is M, A, B, M closing, C.
    dynamic_array<CanvasRenderer*> masks(kMemTempAlloc);
    for (CanvasRenderer* r : renderers)
    {
        while (!masks.empty() && masks.back() != r)
        {
            CanvasRenderer* top = masks.back();
            // The innermost mask stays open while the renderer lies below it. Otherwise it is
            // closed before the renderer is attached, and the next mask out is tested in turn.
            if (IsStrictAncestor(top->GetGameObject().GetTransform(), r->GetGameObject().GetTransform()))
                break;
            top->AttachToCanvas(this, kMaskModeClose);
            masks.pop_back();
        }
        int mode = kMaskModeNone;
        if (r->GetIsMask())
        {
            masks.push_back(r);
            mode = kMaskModeMask;
        }
        Canvas* c = r->AttachToCanvas(this, mode);
        if (c == nullptr || c == this)
            continue;
        // The renderer may belong to a canvas several levels down. The climb ends at the one
        // directly below this canvas: if this holds N and N holds P, a renderer of P leads to N.
        Canvas* n = c;
        while (n->m_ParentCanvas != nullptr && n->m_ParentCanvas != this)
            n = n->m_ParentCanvas;
        // A renderer under a canvas that is not one of ours (disabled, or
        // with no parent link) has no place here.
        if (n->m_ParentCanvas != this || !NestedCanvasListContains(n))
            continue;
        // One placeholder for each nested canvas, at the place of the first of its renderers met
        // in hierarchy order. Its later renderers find a depth other than -1 and add nothing.
        if (n->m_Depth == -1.0f)
        {
            UIInstruction placeholder;
            placeholder.relativeDepth = static_cast<int32_t>(m_CanvasData.instructions.size());
            SyncInstuction(n, placeholder);
            m_CanvasData.instructions.push_back(placeholder);
            n->m_Depth = static_cast<float>(placeholders++);
        }
    }
    // Masks whose children run to the end of the list are closed here, innermost first.
    while (!masks.empty())
    {
        masks.back()->AttachToCanvas(this, kMaskModeClose);
        masks.pop_back();
    }
    std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), CompareCanvasDepth);
    // Comes after the sort, since the numbering steps into the nested canvases in list order.
    UpdateEventIndexes();
    m_CanvasData.dirty = true;
    m_CanvasData.orderDirty = false;
}

void Canvas::UpdateEventIndexes()
{
    // The numbers run through a whole tree of nested canvases, so a change in one shifts those
    // after it. The count is therefore restarted from the canvas that stands by itself: the root,
    // or one that overrides sorting.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
    {
        m_ParentCanvas->UpdateEventIndexes();
        return;
    }
    int counter = 0;
    UpdateEventIndexesRecursive(counter);
}

void Canvas::UpdateEventIndexesRecursive(int& counter)
{
    int i = 0;
    size_t j = 0;
    for (CanvasHandle* handle : m_CanvasData.handles)
    {
        // A handle that now points at another canvas's data gets no number here, yet its slot is
        // still counted in i.
        if (handle != nullptr && handle->data == &m_CanvasData)
        {
            // A gap between i and the handle's instruction index is where placeholders stand. With
            // handles at instructions 0 and 2 and a nested canvas at 1, the first gets 0, the
            // nested canvas's handles get the next numbers, and the second continues after them.
            while (i < handle->instructionIndex && j < m_NestedCanvases.size())
            {
                m_NestedCanvases[j]->UpdateEventIndexesRecursive(counter);
                ++i;
                ++j;
            }
            handle->absoluteDepth = counter++;
        }
        ++i;
    }
    // Nested canvases that come after the last handle, or all of them when there are no handles.
    for (; j < m_NestedCanvases.size(); ++j)
        m_NestedCanvases[j]->UpdateEventIndexesRecursive(counter);
}

bool Canvas::UpdateBatch()
{
    // The alpha is worked out at each call but reaches the meshes only when dirty is set. The flag
    // is read after the two calls below, so a change made by UpdateBatchOrder takes effect in the
    // same pass.
    const float alpha = CalculateCanvasAlpha();
    UpdateBatchOrder();
    if (CanvasManager* manager = GetCanvasManager())
        manager->UpdateDirtyRenderers(this);
    if (m_CanvasData.dirty)
    {
        // A canvas with an alpha of zero, below zero or NaN is rebuilt with no instructions.
        // CreateBatchOutput still runs, because it also destroys the previous meshes.
        const unsigned n = alpha > 0.0f ? static_cast<unsigned>(m_CanvasData.instructions.size()) : 0u;
        CreateBatchOutput(m_CanvasData.instructions.data(), n, alpha, m_BatchOutputs);
        m_CanvasData.dirty = false;
        SetCachedMeshBoundsDirty();
    }
    for (const auto& entry : m_BatchOutputs)
        if (!entry.second.materials.empty())
            return true;
    return false;
}

// ---- bounds

AABB Canvas::GetCanvasMeshBounds() const
{
    MinMaxAABB box;
    for (const auto& entry : m_BatchOutputs)
        box.Encapsulate(MinMaxAABB(entry.second.GetMeshBounds()));
    return AABB(box);
}

AABB Canvas::EncapsulateChildrenMeshBounds()
{
    if (m_CachedMeshBoundsDirty)
    {
        MinMaxAABB box(GetCanvasMeshBounds());
        // Centre and extent cannot express an empty box, so with no outputs the converted result
        // is thrown away and the box starts empty again before the nested canvases are added.
        if (m_BatchOutputs.empty())
            box.Init();
        for (Canvas* nested : m_NestedCanvases)
            box.Encapsulate(MinMaxAABB(nested->EncapsulateChildrenMeshBounds()));
        m_CachedMeshBounds = box;
        m_CachedMeshBoundsDirty = false;
    }
    // With nothing to enclose, callers get a box of zero size at the origin rather than inverted
    // bounds.
    if (!m_CachedMeshBounds.IsValid())
        return AABB(Vector3f::zero, Vector3f::zero);
    return AABB(m_CachedMeshBounds);
}

AABB Canvas::GetRootCanvasMeshBounds()
{
    return GetRootCanvas()->EncapsulateChildrenMeshBounds();
}

void Canvas::SetCachedMeshBoundsDirty()
{
    // Each ancestor's cached box contains this canvas's, so the whole chain up to the root is
    // marked.
    for (Canvas* c = this; c != nullptr; c = c->m_ParentCanvas)
        c->m_CachedMeshBoundsDirty = true;
}

// ---- drawing

void Canvas::DrawRawMesh(BatchOutput& output, int drawIndex)
{
    const int materialID = output.materials[drawIndex];
    Material* material = materialID != 0 ? dynamic_pptr_cast<Material*>(PPtr<Material>(materialID)) : nullptr;
    // The batch number is also the sub-mesh number, so a batch beyond the mesh's sub-meshes has
    // nothing to draw. A material ID of 0, or a material that no longer exists, is skipped as
    // well.
    if (material == nullptr || output.mesh == nullptr || static_cast<uint32_t>(drawIndex) >= output.mesh->GetSubMeshCount())
        return;
    Shader* shader = material->GetShader();
    if (shader == nullptr || shader->GetShader() == nullptr)
        return;
    Kromel::SubShader& sub = shader->GetShader()->GetActiveSubShader();
    GfxDevice& device = GetGfxDevice();
    for (int p = 0; p < sub.GetPassCount(); ++p)
    {
        // Only passes that need no lighting set-up are drawn, as an overlay is drawn outside any
        // camera's lighting.
        if (sub.GetPass(p)->GetLightMode() != Kromel::kPassAlways)
            continue;
        const ChannelAssigns* channels = material->SetPass(p, Kromel::GetSharedPassContext(), 0, true);
        if (channels == nullptr)
            continue;
        if (MaterialPropertyBlock* block = output.propertyBlocks[drawIndex])
            device.SetMaterialProperties(*block);
        DrawUtil::DrawMeshRaw(*channels, *output.mesh, drawIndex, 0);
    }
}

void Canvas::RenderOverlays()
{
    // A canvas without batches, for instance one faded to zero, still visits its nested canvases;
    // the early return is for one that has neither.
    const bool has = UpdateBatch();
    if (!has && m_NestedCanvases.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    const bool linear = Kromel::GetShaderColorSpace() == kLinearColorSpace;
    device.SetSRGBWrite(linear);
    if (!has)
    {
        for (Canvas* nested : m_NestedCanvases)
            nested->RenderOverlays();
    }
    else
    {
        // The projection does not change during the walk: made once.
        const Matrix4x4f projection = GetProjectionMatrix();
        size_t cursor = 0;
        for (auto& entry : m_BatchOutputs)
        {
            BatchOutput& output = entry.second;
            for (size_t i = 0; i < output.materials.size(); ++i)
            {
                if (i < output.nestedCanvas.size() && output.nestedCanvas[i])
                {
                    // A placeholder does not say which canvas it stands for: the first one met
                    // takes the first entry of m_NestedCanvases, the second the next. The order
                    // that UpdateBatchOrder leaves in that list therefore decides what is drawn at
                    // each place.
                    if (cursor < m_NestedCanvases.size())
                    {
                        m_NestedCanvases[cursor++]->RenderOverlays();
                        // The nested call ends by switching sRGB writing off, so it is set again
                        // for this canvas's remaining batches.
                        device.SetSRGBWrite(linear);
                    }
                    continue;
                }
                // Set for each batch, since a nested canvas drawn in between leaves its own
                // matrices on the device.
                device.SetProjectionMatrix(projection);
                device.SetWorldMatrix(Matrix4x4f::identity);
                device.SetViewMatrix(Matrix4x4f::identity);
                DrawRawMesh(output, static_cast<int>(i));
            }
        }
    }
    device.SetSRGBWrite(false);
}

void Canvas::EmitWorldGeometry(Camera* camera, unsigned short& depth, bool updateRect)
{
    // The rectangle is settled before the batches, so that the meshes are made with the canvas
    // already in its new place.
    if (updateRect)
        UpdateCanvasRectTransform(true);
    const bool has = UpdateBatch();
    if (!has && m_NestedCanvases.empty())
        return;
    if (!has)
    {
        for (Canvas* nested : m_NestedCanvases)
            nested->EmitWorldGeometry(camera, depth, updateRect);
        return;
    }
    const int layer = GetGameObjectPtr() != nullptr ? GetGameObject().GetLayer() : 0;
    const Matrix4x4f rootToWorld = GetRootCanvasLocalToWorldMatrix();
    size_t cursor = 0;
    for (auto& entry : m_BatchOutputs)
    {
        BatchOutput& output = entry.second;
        for (size_t i = 0; i < output.materials.size(); ++i)
        {
            if (i < output.nestedCanvas.size() && output.nestedCanvas[i])
            {
                if (cursor < m_NestedCanvases.size())
                    m_NestedCanvases[cursor++]->EmitWorldGeometry(camera, depth, updateRect);
                continue;
            }
            if (output.mesh == nullptr || i >= output.mesh->GetSubMeshCount())
                continue;
            // The counter is shared with the nested canvases by reference. Two batches, a nested
            // canvas with one batch and a last batch get 1, 2, 3 and 4 when it starts at 0, so the
            // camera keeps the order of the walk.
            ++depth;
            DrawIntermediateRenderer(output, rootToWorld, static_cast<int>(i), layer, camera, depth);
        }
    }
}

void Canvas::DrawIntermediateRenderer(BatchOutput& output, const Matrix4x4f& rootToWorld, int drawIndex, int layer, Camera* camera,
                                      unsigned short depth)
{
    // Each batch carries the bounds of the whole root canvas rather than its own, so all of them
    // are culled and measured for distance alike and depth can decide between them.
    const AABB bounds = GetRootCanvasMeshBounds();
    MeshIntermediateRendererWithDistanceSortingOrder* renderer = new MeshIntermediateRendererWithDistanceSortingOrder();
    renderer->Initialize(rootToWorld, output.mesh, depth, bounds, PPtr<Material>(output.materials[drawIndex]), layer, 0, false, drawIndex);
    if (MaterialPropertyBlock* block = output.propertyBlocks[drawIndex])
        renderer->SetPropertyBlock(*block);
    // The layer and order come from the nearest canvas that overrides sorting, or from the root,
    // so the batches of ordinary nested canvases stay with those of their parent.
    Canvas* s = GetOrderOverrideCanvas();
    const int v = SortingLayerValue(s->m_SortingLayerID);
    renderer->SetSortingLayerAndOrder(static_cast<SInt16>(v), s->m_SortingOrder);
    AddIntermediateRenderer(renderer, camera);
}
} // namespace UI
