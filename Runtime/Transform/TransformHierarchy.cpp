// Parenting and sibling order.
#include <algorithm>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void SendChildrenChanged(Transform* parent)
{
    if (parent == nullptr)
        return;
    if (Orvik::GameObject* go = parent->GetGameObjectPtr())
    {
        MessageData data;
        go->SendMessageAny(kTransformChildrenChanged, data);
    }
}

// Needs a non-null transform, which is why SetParent tests its parent before asking. A transform
// without a game object counts as not being destroyed.
bool IsDestroying(const Transform* transform)
{
    const Orvik::GameObject* go = transform->GetGameObjectPtr();
    return go != nullptr && go->IsDestroying();
}

// Accepts null, so SetParent can pass the father of a root or a null parent without a test of its
// own.
bool IsActivating(const Transform* transform)
{
    const Orvik::GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr && go->IsActivating();
}
} // namespace

Transform::iterator Transform::Find(const Transform* child)
{
    return std::find(m_Children.begin(), m_Children.end(), child);
}

void Transform::ClearChild(Transform* child)
{
    iterator it = Find(child);
    if (it != m_Children.end())
        m_Children.erase(it);
}

// Null for a root, for a first child and for a transform that its father does not list.
Transform* Transform::FindPreviousSibling()
{
    if (m_Father == nullptr)
        return nullptr;
    iterator it = m_Father->Find(this);
    if (it == m_Father->m_Children.end() || it == m_Father->m_Children.begin())
        return nullptr;
    return *(it - 1);
}

// A child that already names another father keeps it, and the child list itself stays filled.
void Transform::ClearChildrenParentPointer()
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] != nullptr && m_Children[i]->m_Father.GetPtr() == this)
            m_Children[i]->m_Father = nullptr;
    }
}

// Makes none of the checks of SetParent and leaves the cached matrices alone, so a caller has to
// rule out loops and invalidate the caches where that matters.
void Transform::SetParentInternal(Transform* parent)
{
    if (m_Father != nullptr)
        m_Father->ClearChild(this);
    if (parent != nullptr)
        parent->m_Children.push_back(this);
    m_Father = parent;
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return *root;
}

int GetTransformDepth(Transform& transform)
{
    int depth = 0;
    for (Transform* t = transform.GetParent(); t != nullptr; t = t->GetParent())
        ++depth;
    return depth;
}

bool IsChildOrSameTransform(Transform& transform, Transform& ancestor)
{
    for (Transform* t = &transform; t != nullptr; t = t->GetParent())
    {
        if (t == &ancestor)
            return true;
    }
    return false;
}

bool Transform::SetParent(Transform* parent, SetParentOption options)
{
    if (parent == m_Father.GetPtr())
        return true;
    if (IsDestroying(this) || (parent != nullptr && IsDestroying(parent)))
        return false;
    if (IsActivating(m_Father) || IsActivating(parent))
    {
        DebugStringToFile("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0, __FILE__, __LINE__, kError,
                          GetInstanceID());
        return false;
    }
    // Linking a transform below itself or below one of its descendants would close a loop, and
    // walks such as GetRoot would then not end.
    if (parent != nullptr && IsChildOrSameTransform(*parent, *this))
        return false;

    const bool messages = (options & kNoParentingMessages) == 0;
    const bool keepWorldPose = (options & kKeepWorldPose) != 0;
    if (messages)
        SendBeforeParentingChanged();

    // The world pose has to be read while the old father is still linked, because the getters walk
    // up through m_Father.
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    if (keepWorldPose)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
    }
    UI::RectTransform* rect = GetClassID() == CLASS_RectTransform ? static_cast<UI::RectTransform*>(this) : nullptr;
    Vector3f rectWorldPosition;
    Rectf rectWorldRect;
    if (rect != nullptr)
        rect->GetWorldSpace(rectWorldPosition, rectWorldRect);

    Transform* oldFather = m_Father;
    if (oldFather != nullptr)
        oldFather->ClearChild(this);
    if (parent != nullptr)
        parent->m_Children.push_back(this);
    m_Father = parent;

    if (messages)
    {
        // With the local values kept, the new father moves the transform, so the mask is 32 + 1 +
        // 2 + 8 = 43. With the world pose kept only 32 is sent, since the placement is meant to
        // stay the same.
        int mask = kChangedParent | kPositionRotationAndScale;
        if (keepWorldPose)
        {
            // The pose comes before the scale: the next call derives the local scale from the new
            // father chain and from the local rotation stored here.
            SetPositionAndRotationSafeWithoutNotification(worldPosition, worldRotation);
            SetWorldRotationAndScaleWithoutNotification(worldRotationAndScale);
            if (rect != nullptr)
                rect->SetWorldSpace(rectWorldPosition, rectWorldRect);
            mask = kChangedParent;
        }
        SendTransformChanged(mask);
        SendChildrenChanged(oldFather);
        SendChildrenChanged(parent);
    }
    SetCacheDirty();
    return true;
}

void Transform::RemoveFromParent(bool sendMessages)
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    const bool messages = sendMessages && GetGameObjectPtr() != nullptr;
    if (messages)
        SendBeforeParentingChanged();

    TransformComList& siblings = father->m_Children;
    // A last child is popped without a search, which keeps emptying a list from the back cheap.
    if (!siblings.empty() && siblings.back().GetPtr() == this)
        siblings.pop_back();
    else
        father->ClearChild(this);

    if (messages)
    {
        SendTransformChanged(kChangedParent);
        SendChildrenChanged(father);
    }
}

// The index is the final position. For A B C D, moving A to 2 first leaves B C D and then inserts
// at 2, giving B C A D. An index past the end means the last place, and a transform already at its
// index returns without a message.
void Transform::SetSiblingIndexInternal(int index, bool notify)
{
    if (m_Father == nullptr)
        return;
    TransformComList& siblings = m_Father->m_Children;
    const size_t count = siblings.size();
    if (index >= 0 && static_cast<size_t>(index) < count && siblings[index].GetPtr() == this)
        return;

    // Compared unsigned: a negative index counts as past the end.
    size_t target = static_cast<size_t>(static_cast<unsigned>(index));
    if (count == 0)
        target = 0;
    else if (target > count - 1)
        target = count - 1;

    m_Father->ClearChild(this);
    target = std::min(target, siblings.size());
    siblings.insert(siblings.begin() + target, ImmediatePtr<Transform>(this));

    if (notify)
        SendTransformChanged(kChangedSiblingOrder);
}

// A transform missing from its father's list gets the size of that list, one past the last valid
// index.
int Transform::GetOrder() const
{
    if (m_Father == nullptr)
        return 0;
    const TransformComList& siblings = m_Father->m_Children;
    const_iterator it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

void Transform::MoveAfter(const Transform* sibling)
{
    if (sibling == nullptr)
    {
        SetSiblingIndexInternal(0, true);
        return;
    }
    // A transform cannot be placed after itself or after something below it, so both cases leave
    // the order as it is.
    if (IsChildOrSameTransform(const_cast<Transform&>(*sibling), *this))
        return;
    if (m_Father == nullptr || m_Father->m_Children.size() < 2)
        return;

    TransformComList& siblings = m_Father->m_Children;
    m_Father->ClearChild(this);
    // Searched after the removal, because erasing shifts the later entries and invalidates
    // iterators taken before. A sibling with a different father is not found here, and this
    // transform then goes last.
    iterator it = std::find(siblings.begin(), siblings.end(), sibling);
    if (it == siblings.end())
        siblings.push_back(this);
    else
        siblings.insert(it + 1, ImmediatePtr<Transform>(this));
    SendTransformChanged(kChangedSiblingOrder);
}

void MergeTransformComponents(Transform& src, Transform& dst, bool copyValues)
{
    dst.m_SupportsTransformChanged = src.m_SupportsTransformChanged;
    // Loaded links are taken over unchecked.
    dst.m_FatherChainCheckedEpoch = 0;

    // dst takes over the very slot of src, which keeps the sibling order. If dst already has a
    // father, that link wins and src just leaves the list. If the father does not list src, dst
    // gets no father from it.
    if (Transform* father = src.m_Father)
    {
        src.m_Father = nullptr;
        Transform::iterator it = father->Find(&src);
        if (it != father->end())
        {
            if (dst.m_Father != nullptr)
                father->ClearChild(&src);
            else
            {
                *it = &dst;
                dst.m_Father = father;
            }
        }
    }

    for (size_t i = 0; i < src.m_Children.size(); ++i)
    {
        Transform* child = src.m_Children[i];
        // Null entries and children that dst already lists are skipped, so the move adds no child
        // twice.
        if (child == nullptr || dst.Find(child) != dst.end())
            continue;
        child->m_Father = &dst;
        dst.m_Children.push_back(child);
    }
    src.m_Children.clear_dealloc();

    if (!copyValues)
        return;
    dst.m_LocalPosition = src.m_LocalPosition;
    dst.m_PendingChanges |= kChangedPosition;
    if (dst.GetClassID() == CLASS_RectTransform)
        static_cast<UI::RectTransform&>(dst).MergeLocalPositionIntoAnchoredPosition();
    dst.m_LocalRotation = src.m_LocalRotation;
    dst.m_LocalScale = src.m_LocalScale;
    dst.m_PendingChanges |= kChangedRotation | kChangedScale;
    // The scale was written directly, so the type that the matrix code relies on has to be derived
    // again.
    dst.RecalculateTransformType();
}
