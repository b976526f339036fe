#include "Runtime/Transform/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

using UI::RectTransform;

bool RectTransformApproximately(float a, float b)
{
    const float largest = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < std::max(1e-6f * largest, 8e-5f);
}

namespace
{
bool Approximately(const Vector2f& a, const Vector2f& b)
{
    return RectTransformApproximately(a.x, b.x) && RectTransformApproximately(a.y, b.y);
}

bool IsZero(const Rectf& r)
{
    return r.x == 0.0f && r.y == 0.0f && r.width == 0.0f && r.height == 0.0f;
}

void SendDimensionsChanged(Transform& transform)
{
    if (Orvik::GameObject* go = transform.GetGameObjectPtr())
    {
        MessageData data;
        go->SendMessageAny(kOnRectTransformDimensionsChange, data);
    }
}

void OnTransformChangedHandler(void* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(data.GetData<int>());
}
} // namespace

RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Transform(label, mode), m_CachedRect(0.0f, 0.0f, 0.0f, 0.0f), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f)
{
    m_SupportsTransformChanged = true;
}

RectTransform::~RectTransform() {}

void RectTransform::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Transform) == nullptr)
        Transform::RegisterClass();
    Object::RegisterClass(CLASS_RectTransform, CLASS_Transform, "RectTransform", sizeof(RectTransform), PRODUCE, false, true);
}

void RectTransform::InitializeClass()
{
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    Orvik::GameObject::RegisterMessageHandler(CLASS_RectTransform, kTransformChanged, OnTransformChangedHandler, kMessageParamInt);
}

Object* RectTransform::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(RectTransform, label)(label, mode);
}

void RegisterClass_RectTransform()
{
    RegisterInitializeClassCallback(CLASS_RectTransform, RectTransform::RegisterClass, RectTransform::InitializeClass, nullptr,
                                    RectTransform::CleanupClass);
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Transform::AwakeFromLoad(mode);
    DirtyRect();
    SendReapplyDrivenProperties();
}

namespace
{
RectTransformSpriteQuery s_SpriteQuery = nullptr;
}

void SetRectTransformSpriteQuery(RectTransformSpriteQuery query)
{
    s_SpriteQuery = query;
}

// Fits the rectangle to the sprite of a sprite renderer on the same game
// object; the renderers' code answers through the query it sets.
void RectTransform::SmartReset()
{
    Orvik::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || s_SpriteQuery == nullptr)
        return;
    RectTransformSpriteFit fit;
    if (!s_SpriteQuery(*go, fit))
        return;
    if (!fit.hasSprite)
    {
        if (!Approximately(m_SizeDelta, Vector2f(1.0f, 1.0f)))
        {
            m_SizeDelta = Vector2f(1.0f, 1.0f);
            DirtyRect();
        }
        return;
    }
    const Vector2f s = fit.size;
    if (!Approximately(s, m_SizeDelta))
    {
        m_SizeDelta = s;
        DirtyRect();
    }
    if (s.x == 0.0f || s.y == 0.0f)
        return;
    const Vector2f pivot((fit.boundsExtent.x - fit.boundsCenter.x) / s.x, (fit.boundsExtent.y - fit.boundsCenter.y) / s.y);
    if (!Approximately(pivot, m_Pivot))
    {
        m_Pivot = pivot;
        DirtyRect();
    }
}

void RectTransform::SupportedMessagesDidChange(int)
{
    m_SupportsTransformChanged = true;
}

void RectTransform::Deactivate(Orvik::DeactivateOperation operation)
{
    if (operation == Orvik::kDeactivateDestroyComponent)
    {
        MessageData data;
        BroadcastMessageAny(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

// The managed side re-applies layout-driven values; there is no scripting
// manager to call yet.
void RectTransform::SendReapplyDrivenProperties() {}

template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Transform::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

IMPLEMENT_OBJECT_SERIALIZE(RectTransform)

// ---- Rectangle ----

const Rectf& RectTransform::GetRect()
{
    if (IsZero(m_CachedRect))
        UpdateCachedRect();
    return m_CachedRect;
}

Rectf RectTransform::CalculateRectInParentSpace()
{
    Rectf parent(0.0f, 0.0f, 0.0f, 0.0f);
    Transform* father = GetParent();
    if (father != nullptr && father->IsDerivedFrom(CLASS_RectTransform))
        parent = static_cast<RectTransform*>(father)->GetRect();

    Rectf r;
    r.x = parent.x + parent.width * m_AnchorMin.x + m_AnchoredPosition.x - m_Pivot.x * m_SizeDelta.x;
    r.y = parent.y + parent.height * m_AnchorMin.y + m_AnchoredPosition.y - m_Pivot.y * m_SizeDelta.y;
    r.width = parent.width * (m_AnchorMax.x - m_AnchorMin.x) + m_SizeDelta.x;
    r.height = parent.height * (m_AnchorMax.y - m_AnchorMin.y) + m_SizeDelta.y;
    return r;
}

Vector2f RectTransform::CalculateLocalPosition()
{
    const Rectf r = CalculateRectInParentSpace();
    return Vector2f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y);
}

int RectTransform::UpdateCachedRect()
{
    const Rectf r = CalculateRectInParentSpace();
    const float lx = r.x + r.width * m_Pivot.x;
    const float ly = r.y + r.height * m_Pivot.y;
    int result = 0;
    if (lx != m_LocalPosition.x || ly != m_LocalPosition.y)
    {
        m_LocalPosition.x = lx;
        m_LocalPosition.y = ly;
        m_PendingChanges |= kChangedPosition;
        SendTransformChanged(kChangedRect | kChangedPosition);
        result |= kLocalPositionChanged;
    }
    const Rectf rect(r.x - lx, r.y - ly, r.width, r.height);
    if (rect != m_CachedRect)
    {
        m_CachedRect = rect;
        result |= kRectChanged;
    }
    return result;
}

void RectTransform::DirtyRect()
{
    if (UpdateCachedRect() & kRectChanged)
    {
        DirtyRectRecurse(*this);
        SendDimensionsChanged(*this);
    }
}

void RectTransform::DirtyRectRecurse(Transform& transform)
{
    const int count = transform.GetChildrenCount();
    for (int i = 0; i < count; ++i)
    {
        // A message handler below may have shortened the list.
        if (i >= transform.GetChildrenCount())
            break;
        Transform& child = transform.GetChild(i);
        if (!child.IsDerivedFrom(CLASS_RectTransform))
            continue;
        RectTransform& rect = static_cast<RectTransform&>(child);
        if (rect.UpdateCachedRect() & kRectChanged)
        {
            DirtyRectRecurse(rect);
            SendDimensionsChanged(rect);
        }
    }
}

void RectTransform::OnTransformChanged(int mask)
{
    if ((mask & kChangedParent) == 0)
    {
        // Only a local position moved from outside is taken into the anchors.
        if ((mask & (kChangedPosition | kChangedRect | kChangedSiblingOrder)) != kChangedPosition)
            return;
        const Rectf r = CalculateRectInParentSpace();
        const Vector2f anchored(m_LocalPosition.x - (r.x + r.width * m_Pivot.x) + m_AnchoredPosition.x,
                                m_LocalPosition.y - (r.y + r.height * m_Pivot.y) + m_AnchoredPosition.y);
        if (Approximately(anchored, m_AnchoredPosition))
            return;
        m_AnchoredPosition = anchored;
    }
    DirtyRect();
}

void RectTransform::GetWorldSpace(Vector3f& position, Rectf& rect)
{
    rect = GetRect();
    position = GetPosition();
}

void RectTransform::SetWorldSpace(Vector3f& position, Rectf& rect)
{
    UpdateCachedRect();
    m_SizeDelta.x += rect.width - m_CachedRect.width;
    m_SizeDelta.y += rect.height - m_CachedRect.height;
    UpdateCachedRect();

    const Vector3f d = position - GetPosition();
    const Transform* space = GetParent() != nullptr ? GetParent() : this;
    const Matrix4x4f m = space->GetWorldToLocalMatrix();
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    DirtyRect();
}

void RectTransform::GetLocalCorners(Vector3f corners[4])
{
    const Rectf r = GetRect();
    corners[0] = Vector3f(r.x, r.y, 0.0f);
    corners[1] = Vector3f(r.x, r.y + r.height, 0.0f);
    corners[2] = Vector3f(r.x + r.width, r.y + r.height, 0.0f);
    corners[3] = Vector3f(r.x + r.width, r.y, 0.0f);
}

void RectTransform::GetWorldCorners(Vector3f corners[4])
{
    GetLocalCorners(corners);
    for (int i = 0; i < 4; ++i)
        corners[i] = TransformPoint(corners[i]);
}

// ---- Properties ----

void RectTransform::SetVector(Vector2f& field, const Vector2f& value)
{
    if (Approximately(field, value))
        return;
    field = value;
    DirtyRect();
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetVector(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetVector(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetVector(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetVector(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetVector(m_Pivot, value);
}

void RectTransform::MergeLocalPositionIntoAnchoredPosition()
{
    const Vector2f position(m_LocalPosition.x, m_LocalPosition.y);
    if (Approximately(position, m_AnchoredPosition))
        return;
    m_AnchoredPosition = position;
    DirtyRect();
}
