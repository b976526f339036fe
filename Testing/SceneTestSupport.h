// What the render scene, culling and occlusion tests share: a renderer class
// that records what the scene tells it, a test environment that registers the
// rendering classes and starts the occlusion module, and a holder that makes
// renderers (with or without a game object) and destroys them at the end.
// Compiled into each test program that uses it (orvik_test_sources).
#pragma once

#include <functional>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"

enum
{
    kSceneTestRendererClassID = 296,
};

// A renderer whose geometry is one box around its position. It counts what
// the scene and culling call and runs the test's hooks from inside the calls.
class SceneTestRenderer : public Renderer
{
public:
    SceneTestRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kSceneTestRendererClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClass();
    static void InitializeClass();

    void UpdateTransformInfo() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    // Moves the renderer: its transform info is refreshed at the next bounds query.
    void SetPosition(const Vector3f& position)
    {
        this->position = position;
        SetTransformDirty();
    }

    Vector3f position = Vector3f::zero;
    Vector3f halfSize = Vector3f(0.5f, 0.5f, 0.5f);
    int transformUpdates = 0;
    int becameVisible = 0;
    int becameInvisible = 0;
    int willRenderObject = 0;
    std::function<void(SceneTestRenderer&)> onBecameVisible;
    std::function<void(SceneTestRenderer&)> onWillRenderObject;
    std::function<void(SceneTestRenderer&)> onBecameInvisible;
};

// Makes renderers and game objects for one test and destroys them (and so
// takes them out of the scene) at its end.
class SceneTestObjects
{
public:
    SceneTestObjects() = default;
    ~SceneTestObjects();
    SceneTestObjects(const SceneTestObjects&) = delete;
    SceneTestObjects& operator=(const SceneTestObjects&) = delete;

    // A renderer with an instance ID, in the scene unless told otherwise; with
    // a game object (active, on the layer) when asked.
    SceneTestRenderer& MakeRenderer(const Vector3f& position, bool addToScene = true, bool withGameObject = false, int layer = 0);
    // Any registered object, with an instance ID.
    template <class T> T& Make(int classID) { return *static_cast<T*>(MakeObject(classID)); }
    Orvik::GameObject& MakeGameObject(bool active = true);
    void Destroy(Object& object);

private:
    Object* MakeObject(int classID);
    std::vector<Object*> m_Objects;
};

// The global render scene emptied and made anew.
void ResetTestScene();

// Set before the tests start (from a static initialiser) by a test program
// that meets more classes than the scene's: registers them beside those.
extern void (*gSceneTestRegisterMoreClasses)();

// Told of every camera message ("OnPreCull", "OnPreRender", "OnPostRender")
// a camera's game object gets; nothing while empty.
extern std::function<void(Orvik::Component& camera, const char* message)> gSceneTestCameraMessageListener;
