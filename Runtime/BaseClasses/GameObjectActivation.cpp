// Activation: the cached active state, the pass that deactivates components
// deepest first and collects the components to wake, and the active lists.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Orvik
{
// The answer is worked out once and kept in m_IsActiveCached until something sets it back to -1.
// The own flag must be set, the object must not be persistent, and the father, if there is one,
// must be active too.
bool GameObject::IsActive() const
{
    if (m_IsActiveCached != -1)
        return m_IsActiveCached != 0;

    bool value = m_IsActive && !IsPersistent();
    m_IsActiveCached = value ? 1 : 0;
    Transform* transform = QueryComponentTransform();
    if (transform != nullptr && value)
    {
        Transform* father = transform->GetParent();
        GameObject* fatherGO = father != nullptr ? father->GetGameObjectPtr() : nullptr;
        if (fatherGO != nullptr)
        {
            // The recursion fills the cache of the ancestors it asks and stops at one already
            // known. A child with its flag set under an inactive father caches 0.
            value = fatherGO->IsActive();
            m_IsActiveCached = value ? 1 : 0;
        }
    }
    return value;
}

// Reads own flags up the hierarchy and neither caches nor persistence, so a persistent object
// whose whole chain is flagged active gives true here and false from IsActive.
bool GameObject::IsActiveIgnoreImplicitPrefab() const
{
    const GameObject* go = this;
    while (go != nullptr)
    {
        if (!go->m_IsActive)
            return false;
        Transform* transform = go->QueryComponentTransform();
        Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
        go = father != nullptr ? father->GetGameObjectPtr() : nullptr;
    }
    return true;
}

void GameObject::RunActivationPass(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    // Waking starts after the walk has cleared m_IsActivating again, so a component that wakes up
    // may switch this game object without being refused.
    queue.AwakeFromLoad(kAwakeActivated, false);
}

// A switch requested from inside this game object's own pass is refused
// before the own flag changes, so flag and cache stay consistent.
bool GameObject::RefuseNestedPass()
{
    if (!m_IsActivating)
        return false;
    ErrorStringObjectRef("GameObject is already being activated or deactivated.", *this);
    return true;
}

void GameObject::Activate()
{
    if (RefuseNestedPass())
        return;
    // Besides the early exit, this call fills the cache, so the pass compares with the state
    // before the flag changes. Under an inactive father the cache goes from 0 to 0 and no
    // component wakes.
    if (IsActive())
        return;
    m_IsActive = true;
    RunActivationPass(kDeactivateNormal);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (RefuseNestedPass())
        return;
    if (!IsActive())
    {
        // Already inactive through an ancestor or its own flag: nothing needs to be told, but the
        // flag must still be cleared so that it stays off when the ancestor comes back.
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    RunActivationPass(operation);
}

void GameObject::SetSelfActive(bool value)
{
    if (RefuseNestedPass())
        return;
    if (value)
    {
        if (IsActive())
            return;
        m_IsActive = true;
        RunActivationPass(kDeactivateNormal);
    }
    else
    {
        Deactivate(kDeactivateNormal);
    }
}

void GameObject::MarkActiveRecursively(bool value)
{
    if (Transform* transform = QueryComponentTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->MarkActiveRecursively(value);
        }
    }
    // Changes own flags and leaves the caches alone, so IsActive may give the old answer until a
    // pass has run.
    m_IsActive = value;
}

void GameObject::SetActiveRecursivelyDeprecated(bool value)
{
    if (RefuseNestedPass())
        return;
    MarkActiveRecursively(value);
    RunActivationPass(kDeactivateNormal);
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    RunActivationPass(operation);
}

void GameObject::TransformParentHasChanged()
{
    // With an unknown state the pass would count as a change and run the component calls; the next
    // IsActive simply asks the new ancestors.
    if (m_IsActiveCached == -1)
        return;
    RunActivationPass(kDeactivateNormal);
}

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    // ActivateAwakeRecursively and TransformParentHasChanged do not ask RefuseNestedPass, so their
    // nested calls end here, before the cache is touched.
    if (m_IsActivating)
    {
        ErrorStringObjectRef("GameObject is already being activated or deactivated.", *this);
        return;
    }
    m_IsActivating = true;

    bool changed;
    bool now;
    if (m_IsActiveCached == -1)
    {
        now = IsActive();
        changed = true;
    }
    else
    {
        const bool before = m_IsActiveCached != 0;
        // Forgetting the old value forces a fresh answer. This happens before the children are
        // visited, so they read their father's new state: father 1 to 0 turns a flagged child from
        // 1 to 0 as well.
        m_IsActiveCached = -1;
        now = IsActive();
        changed = now != before;
    }

    // The whole subtree is visited, children before their parent.
    if (Transform* transform = QueryComponentTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->ActivateAwakeRecursivelyInternal(operation, queue);
        }
    }

    if (changed)
    {
        if (now)
        {
            for (size_t i = 0; i < m_Component.size(); ++i)
            {
                Component* c = m_Component[i].second;
                if (c == nullptr)
                    continue;
                c->m_GameObject = this;
                queue.Add(*c, nullptr, false, kAwakeDefault);
            }
            UpdateActiveGONode();
        }
        else
        {
            // A component's Deactivate may change the list; read the size every time.
            for (size_t i = 0; i < m_Component.size(); ++i)
            {
                if (Component* c = m_Component[i].second)
                    c->Deactivate(operation);
            }
            // Unlinked last, so the game object is still in its active list while its components
            // are deactivated.
            m_ActiveGONode.RemoveFromList();
        }
    }

    m_IsActivating = false;
}

void GameObject::UpdateActiveGONode()
{
    // Leaving first keeps the node out of two lists at once, and puts a relisted game object at
    // the end.
    m_ActiveGONode.RemoveFromList();
    GameObjectManager* manager = GetGameObjectManagerPtr();
    if (manager == nullptr || !IsActive())
        return;
    if (m_Tag != 0)
        manager->m_TaggedActiveNodes.push_back(m_ActiveGONode);
    else
        manager->m_UntaggedActiveNodes.push_back(m_ActiveGONode);
}
} // namespace Orvik
