#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Bumped whenever a transform's references are read (also on the loading
// thread): a chain marked as ending at a root under an older value may have
// changed since.
std::atomic<UInt32> s_HierarchyReadEpoch{1};

void LogErrorWithObject(const char* message, const Object* object)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kError, object->GetInstanceID());
}

const float kScaleTolerance = 1e-4f;

// The pending bits a new transform sends with its first notification.
const UInt8 kConstructionPendingChanges = kChangedPosition | kChangedRotation | kChangedScale;

// Reading a transform through a pointer that came from data is only sound
// once its class is known.
bool IsTransformObject(const Object* object)
{
    return object != nullptr && object->IsDerivedFrom(CLASS_Transform);
}

// The next link of a father chain, stopping at anything that is not a transform.
Transform* NextTransformInChain(Transform* transform)
{
    Transform* father = transform->GetParent();
    return IsTransformObject(father) ? father : nullptr;
}
} // namespace

TransformType CalculateTransformTypeFromScale(const Vector3f& s)
{
    // Written so that a NaN difference counts as "greater".
    if (!(std::fabs(s.x - s.y) <= kScaleTolerance) || !(std::fabs(s.y - s.z) <= kScaleTolerance))
    {
        if (s.x * s.y * s.z < 0.0f)
            return static_cast<TransformType>(kTransformNonUniformScale | kTransformMirrored);
        return kTransformNonUniformScale;
    }
    if (std::fabs(s.x - 1.0f) <= kScaleTolerance)
        return kTransformNoScale;
    // A uniform negative scale is handled as a non-uniform mirrored one.
    if (s.x < 0.0f)
        return static_cast<TransformType>(kTransformNonUniformScale | kTransformMirrored);
    return kTransformUniformScale;
}

TransformType CombineTransformType(UInt8 local, UInt8 above)
{
    int type = (local | above) & ~kTransformMirrored;
    type |= (local ^ above) & kTransformMirrored;
    if (type & kTransformNonUniformScale)
        type &= ~kTransformUniformScale;
    return static_cast<TransformType>(type);
}

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Orvik::Component(label, mode), m_LocalRotation(Quaternionf::identity()), m_LocalPosition(Vector3f::zero),
      m_LocalScale(Vector3f::zero), m_CachedWorldType(0), m_HasCachedMatrix(false), m_HasChanged(true),
      m_PendingChanges(kConstructionPendingChanges), m_LocalTransformType(0), m_SupportsTransformChanged(false),
      m_FatherChainCheckedEpoch(0), m_Children(label), m_Father(nullptr)
{
    m_CachedLocalToWorld.SetIdentity();
}

// Touches neither the father nor the children: whoever destroys a transform
// unlinks it first. The child array frees its own storage.
Transform::~Transform() {}

void Transform::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_Transform, CLASS_Component, "Transform", sizeof(Transform), PRODUCE, false, false);
}

Object* Transform::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Transform, label)(label, mode);
}

void RegisterClass_Transform()
{
    RegisterInitializeClassCallback(CLASS_Transform, Transform::RegisterClass, nullptr, nullptr, nullptr);
}

void Transform::Reset()
{
    Orvik::Component::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    RecalculateTransformType();
    m_HasCachedMatrix = false;
    m_HasChanged = true;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kPositionRotationAndScale);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::Component::AwakeFromLoad(mode);
    // Data read from a file (or written in place) is checked before anything
    // walks the hierarchy through it.
    if (mode == kDefaultAwakeFromLoad || (mode & (kAwakeLoadedFromDisk | kAwakeLoadedThreaded)) != 0)
    {
        ValidateLoadedHierarchy();
        RepairChildLinks();
    }
    if (mode == kDefaultAwakeFromLoad)
    {
        SetCacheDirty();
        RecalculateTransformType();
        SendTransformChanged(kChangedRect | kPositionRotationAndScale);
    }
}

void Transform::RecalculateTransformType()
{
    m_LocalTransformType = CalculateTransformTypeFromScale(m_LocalScale);
}

int Transform::CalculateSupportedMessages()
{
    Orvik::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->WillHandleMessage(kTransformChanged) ? 8 : 0;
}

void Transform::SupportedMessagesDidChange(int mask)
{
    m_SupportsTransformChanged = (mask & 8) != 0;
}

// ---- Notification ----

void Transform::SendTransformChanged(int mask)
{
    mask |= m_PendingChanges;
    m_PendingChanges = 0;
    m_HasCachedMatrix = false;
    m_HasChanged = true;

    // The game object is read only when a message may go to it, so a silent
    // transform's change touches only its own flags.
    bool sentChanged = false;
    if (m_SupportsTransformChanged)
    {
        if (Orvik::GameObject* go = GetGameObjectPtr())
        {
            MessageData data;
            data.SetData(mask, kMessageParamInt);
            go->SendMessageAny(kTransformChanged, data);
            sentChanged = true;
        }
    }
    if ((mask & kChangedParent) != 0 || ((mask & kChangedSiblingOrder) != 0 && sentChanged))
    {
        if (Orvik::GameObject* go = GetGameObjectPtr())
        {
            go->TransformParentHasChanged();
            MessageData data;
            go->SendMessageAny(kTransformParentChanged, data);
        }
    }
    // Handlers may change the list; it is read again at every step.
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendTransformChanged(mask | kChangedPosition);
}

void Transform::SendTransformChangedToModifiedTransforms()
{
    if (m_PendingChanges != 0)
    {
        SendTransformChanged(m_PendingChanges);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform& child = *m_Children[i];
        const UInt8 pending = child.m_PendingChanges;
        // A modified leaf that takes no message and whose change is neither a
        // reparenting nor a reordering: SendTransformChanged would only set
        // its flags, so they are set here without the calls.
        if (pending != 0 && child.m_Children.size() == 0 && !child.m_SupportsTransformChanged &&
            (pending & (kChangedParent | kChangedSiblingOrder)) == 0)
        {
            child.m_PendingChanges = 0;
            child.m_HasCachedMatrix = false;
            child.m_HasChanged = true;
        }
        else if (pending != 0 || child.m_Children.size() != 0)
            child.SendTransformChangedToModifiedTransforms();
    }
}

void Transform::SendBeforeParentingChanged()
{
    if (Orvik::GameObject* go = GetGameObjectPtr())
    {
        MessageData data;
        go->SendMessageAny(kBeforeTransformParentChanged, data);
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SendBeforeParentingChanged();
}

void Transform::SetCacheDirty()
{
    m_HasCachedMatrix = false;
    m_HasChanged = true;
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->SetCacheDirty();
}

void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (Orvik::GameObject* go = GetGameObjectPtr())
        go->SendMessageAny(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->BroadcastMessageAny(message, data);
}

// ---- Consistency ----

void Transform::DropReferencesThatAreNotTransforms()
{
    if (m_Father != nullptr && !IsTransformObject(m_Father.GetPtr()))
    {
        LogErrorWithObject("Transform parent is not a Transform; detaching from it", this);
        m_Father = nullptr;
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        // Every walk down the hierarchy follows each child, and a game object
        // woken before this transform's consistency check may walk it: a
        // reference that named nothing loaded leaves no entry behind.
        if (m_Children[i] == nullptr)
        {
            LogErrorWithObject("CheckConsistency: Transform child can't be loaded", this);
            continue;
        }
        if (!IsTransformObject(m_Children[i].GetPtr()))
        {
            LogErrorWithObject("Transform child is not a Transform; removing it", this);
            continue;
        }
        m_Children[kept++] = m_Children[i];
    }
    m_Children.resize_uninitialized(kept);
}

void Transform::ValidateLoadedHierarchy()
{
    DropReferencesThatAreNotTransforms();

    // A father chain that loops would hang every walk to the root. Floyd's
    // two-speed walk finds a loop in bounded steps; it stops early at a
    // transform whose chain is already known to end at a root, which keeps
    // waking a deep loaded chain linear.
    const UInt32 epoch = s_HierarchyReadEpoch.load(std::memory_order_relaxed);
    auto next = [epoch](Transform* t) -> Transform*
    {
        Transform* father = NextTransformInChain(t);
        return father != nullptr && father->m_FatherChainCheckedEpoch != epoch ? father : nullptr;
    };
    Transform* slow = this;
    Transform* fast = this;
    Transform* meeting = nullptr;
    while (fast != nullptr)
    {
        fast = next(fast);
        if (fast == nullptr)
            break;
        fast = next(fast);
        slow = next(slow);
        if (fast != nullptr && fast == slow)
        {
            meeting = fast;
            break;
        }
    }
    if (meeting == nullptr)
    {
        for (Transform* t = this; t != nullptr; t = next(t))
            t->m_FatherChainCheckedEpoch = epoch;
        return;
    }

    // Cut the loop at this transform when it is part of it, else where the
    // walk met, so that this transform's chain ends at a root either way.
    Transform* cut = meeting;
    Transform* step = meeting;
    do
    {
        if (step == this)
        {
            cut = this;
            break;
        }
        step = NextTransformInChain(step);
    } while (step != meeting);

    LogErrorWithObject("Transform hierarchy contains a parent cycle; detaching from the parent to break it", cut);
    Transform* father = cut->m_Father;
    father->ClearChild(cut);
    cut->m_Father = nullptr;
    cut->SetCacheDirty();
    for (Transform* t = this; t != nullptr; t = next(t))
        t->m_FatherChainCheckedEpoch = epoch;
}

void Transform::CheckConsistency()
{
    Orvik::Component::CheckConsistency();

    for (int i = 0; i < 4; ++i)
    {
        if (!std::isfinite(m_LocalRotation[i]))
            m_LocalRotation[i] = 0.0f;
    }
    for (int i = 0; i < 3; ++i)
    {
        if (!std::isfinite(m_LocalPosition[i]))
            m_LocalPosition[i] = 0.0f;
        if (!std::isfinite(m_LocalScale[i]))
            m_LocalScale[i] = 0.0f;
    }
    m_LocalRotation = NormalizeSafe(m_LocalRotation);

    ValidateLoadedHierarchy();
    RepairChildLinks();
}

void Transform::RepairChildLinks()
{
    if (m_Father != nullptr && m_Father->Find(this) == m_Father->end())
        m_Father->m_Children.push_back(this);

    // One pass that keeps the first entry of each own child; the sorted copy
    // finds repeats without a quadratic scan of a long list read from a file.
    dynamic_array<Transform*> sorted(kMemTempAlloc);
    sorted.reserve(m_Children.size());
    for (size_t i = 0; i < m_Children.size(); ++i)
        sorted.push_back(m_Children[i]);
    std::sort(sorted.begin(), sorted.end());

    dynamic_array<UInt8> taken(sorted.size(), 0, kMemTempAlloc);
    size_t kept = 0;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            LogErrorWithObject("CheckConsistency: Transform child can't be loaded", this);
            continue;
        }
        if (child->m_Father.GetPtr() != this)
        {
            LogErrorWithObject("CheckConsistency: Transform child has another parent", child);
            continue;
        }
        const auto range = std::equal_range(sorted.begin(), sorted.end(), child);
        const size_t first = static_cast<size_t>(range.first - sorted.begin());
        if (taken[first])
            continue; // a later entry of a child already kept
        taken[first] = 1;
        if (range.second - range.first > 1)
            LogErrorWithObject("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                               child);
        m_Children[kept++] = child;
    }
    m_Children.resize_uninitialized(kept);
}

// ---- Serialization ----

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kMetaReferenceDisplay);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kMetaReferenceDisplay);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kMetaReferenceDisplay);
    if constexpr (TransferFunction::IsReading())
        RecalculateTransformType();
    if ((transfer.GetFlags() & kCopySerializedMode) == 0)
    {
        transfer.Transfer(m_Children, "m_Children", kMetaReferenceAsset | kMetaStrongReference | kHideInEditorMask);
        transfer.Transfer(m_Father, "m_Father", kMetaReferenceAsset | kHideInEditorMask);
        // References read from data may name objects of any class; they are
        // dropped before anything (a game object woken first) follows them.
        if constexpr (TransferFunction::IsReading())
        {
            // Any chain checked so far may pass through this transform.
            s_HierarchyReadEpoch.fetch_add(1, std::memory_order_relaxed);
            DropReferencesThatAreNotTransforms();
        }
        else if constexpr (TransferFunction::IsRemapPPtrTransfer())
        {
            if (transfer.IsReadingPPtr())
                DropReferencesThatAreNotTransforms();
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)

// ---- Small value helpers ----

void Transform::CopyTRSNoNotification(const Transform& other)
{
    m_LocalRotation = other.m_LocalRotation;
    m_LocalPosition = other.m_LocalPosition;
    m_LocalScale = other.m_LocalScale;
    m_LocalTransformType = other.m_LocalTransformType;
}

Vector3f MakeNice(const Vector3f& value)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
    {
        const float x = value[i];
        const float a = std::fabs(x);
        float r = x;
        if (!std::isfinite(x) || a >= 16777216.0f)
            r = x;
        else if (a < 1.1920929e-7f) // 2^-23
            r = 0.0f;
        else
        {
            const float whole = std::trunc(a);
            const float fraction = a - whole;
            if (fraction < 1e-5f)
                r = std::copysign(whole, x);
            else if (fraction > 0.99999f)
                r = std::copysign(whole + 1.0f, x);
        }
        result[i] = r;
    }
    return result;
}

void Transform::MakeEditorValuesLookNice()
{
    m_LocalScale = MakeNice(m_LocalScale);
    m_LocalPosition = MakeNice(m_LocalPosition);
}
