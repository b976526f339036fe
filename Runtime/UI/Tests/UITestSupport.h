// What the UI tests share: the classes they meet registered once, a scene
// that builds UI hierarchies and destroys them, a screen of a given size,
// and small builders of instructions and quads.
#pragma once

#include <initializer_list>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/UIInstruction.h"

// Registers and initialises the classes the UI tests use (once per process),
// the canvas manager included.
void SetUpUITests();

namespace UITest
{
inline RectT<float> R(float x, float y, float w, float h)
{
    return RectT<float>(x, y, w, h);
}
// A quad of four vertices spanning [x, x + w] x [y, y + h] at z 0, white.
std::vector<UI::UIVertex> Quad(float x, float y, float w, float h);
// A drawable instruction over `vertices` with the identity transform and
// the given canvas rectangle.
UI::UIInstruction Element(int material, int texture, const RectT<float>& rect, const std::vector<UI::UIVertex>& vertices, int order);

// Game objects with a RectTransform (or a plain Transform) and components,
// activated as they are made; all destroyed, children first, at the end.
class Scene
{
public:
    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Orvik::GameObject& Make(const char* name, Transform* parent, std::initializer_list<int> components, bool rect = true,
                            bool active = true);
    template <class T> T& Get(Orvik::GameObject& go, int classID)
    {
        return *static_cast<T*>(go.QueryComponentExactTypeImplementation(classID));
    }
    // Any object the scene destroys with the others.
    template <class T> T& Produce(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
        object->Reset();
        m_Objects.push_back(object);
        return *static_cast<T*>(object);
    }
    void Forget(Object* object);

private:
    std::vector<Object*> m_Objects;
};

// Counts the OnRectTransformDimensionsChange messages its game object gets.
class DimensionsRecorder : public Orvik::Component
{
public:
    enum
    {
        kClassID = 298
    };
    DimensionsRecorder(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static void InitializeClass();
    int count = 0;
};

// A screen of the given size while it lives.
class Screen : public ScreenManager
{
public:
    Screen(int width, int height);
    ~Screen() override;
    void Resize(int width, int height);

private:
    ScreenManager* m_Saved;
};
} // namespace UITest
