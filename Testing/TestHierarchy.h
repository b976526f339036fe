// Game objects made with their transforms for tests and benchmarks:
// MakeTestGameObject makes one its caller keeps; a TestHierarchy also adds
// components and destroys every root it made, and every object handed to
// Track, when it ends (or at DestroyAll), in the order they were made.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

// An active game object named `name` with a transform of `transformClass`,
// parented under `parent` keeping its local values; the caller owns it.
inline Transform& MakeTestGameObject(const char* name, Transform* parent = nullptr, int transformClass = CLASS_Transform)
{
    GameObject& go = *static_cast<GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    go.Reset();
    go.SetName(name);
    go.AwakeFromLoad(kAwakeCreatedFromCode);
    Transform& t = *static_cast<Transform*>(Object::Produce(transformClass, 0, kMemBaseObject, kCreateRegistered));
    t.Reset();
    go.AddComponentInternal(&t);
    go.Activate();
    if (parent != nullptr)
        t.SetParent(parent, kKeepLocalValues);
    return t;
}

class TestHierarchy
{
public:
    TestHierarchy() = default;
    TestHierarchy(const TestHierarchy&) = delete;
    TestHierarchy& operator=(const TestHierarchy&) = delete;
    ~TestHierarchy() { DestroyAll(); }

    // MakeTestGameObject's object; a root is destroyed with the hierarchy.
    Transform& Add(const char* name, Transform* parent = nullptr, int transformClass = CLASS_Transform)
    {
        Transform& t = MakeTestGameObject(name, parent, transformClass);
        if (parent == nullptr)
            Track(t.GetGameObject());
        return t;
    }
    GameObject& AddGameObject(const char* name, GameObject* parent = nullptr)
    {
        return Add(name, parent != nullptr ? &parent->GetTransform() : nullptr).GetGameObject();
    }
    template <class T> T& AddComponent(GameObject& owner, int classID)
    {
        T& c = *static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        c.Reset();
        owner.AddComponentInternal(&c);
        return c;
    }
    template <class T> T& AddComponent(Transform& owner, int classID) { return AddComponent<T>(owner.GetGameObject(), classID); }

    Object& Track(Object& object)
    {
        m_Roots.push_back(object.GetInstanceID());
        return object;
    }
    void DestroyAll()
    {
        for (int id : m_Roots)
            if (Object* root = Object::IDToPointer(id))
                DestroyObjectHighLevel(root, true);
        m_Roots.clear();
    }

private:
    std::vector<int> m_Roots;
};
