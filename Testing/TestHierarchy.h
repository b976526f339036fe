// Game objects made in a test with their transforms and components; every
// root made, and every object handed to Track, is destroyed when the
// hierarchy ends (or at DestroyAll), in the order they were made.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

class TestHierarchy
{
public:
    TestHierarchy() = default;
    TestHierarchy(const TestHierarchy&) = delete;
    TestHierarchy& operator=(const TestHierarchy&) = delete;
    ~TestHierarchy() { DestroyAll(); }

    // An active game object named `name` with a transform of
    // `transformClass`, parented under `parent` keeping its local values.
    Transform& Add(const char* name, Transform* parent = nullptr, int transformClass = CLASS_Transform)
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
        else
            Track(go);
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
