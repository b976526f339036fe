/*
 * Plugs a counting test renderer and a camera message listener into the engine's class and message
 * systems, and keeps the objects a test makes. A global environment, added by a static
 * initialiser, does the class and message setup once before the first test. Messages then arrive
 * at the free functions here, which count them or pass them to the test's callbacks. Objects go
 * into one list in order of making, and whatever a test has not destroyed itself is destroyed from
 * the back of that list.
 */
#include "Testing/SceneTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Umbra/UmbraModule.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
void RecordWillRenderObject(void* receiver, int, MessageData&)
{
    // The receiver comes as a void pointer, so it is read as a Component first; only then can
    // dynamic_cast check for the test renderer and skip other receivers.
    SceneTestRenderer* renderer = dynamic_cast<SceneTestRenderer*>(static_cast<Orvik::Component*>(receiver));
    if (renderer == nullptr)
        return;
    // Counted before the hook runs, so a hook in the first call already reads 1.
    ++renderer->willRenderObject;
    if (renderer->onWillRenderObject)
        renderer->onWillRenderObject(*renderer);
}

// The message is a template argument, so each instantiation is a separate plain function that
// knows its message name without captured state.
template <MessageIdentifier* message> void RecordCameraMessage(void* receiver, int, MessageData&)
{
    if (gSceneTestCameraMessageListener)
        gSceneTestCameraMessageListener(*static_cast<Orvik::Component*>(receiver), message->messageName);
}

class SceneTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterObjectModelClasses();
        // The rendering group's classes these test programs meet.
        RegisterClass_GraphicsSettings();
        RegisterClass_LightmapSettings();
        RegisterClass_SceneSettings();
        RegisterClass_OcclusionPortal();
        RegisterClass_OcclusionArea();
        RegisterClass_Renderer();
        RegisterClass_Camera();
        RegisterClass_RenderTexture();
        RegisterClass_Texture2D();
        RegisterClass_Cubemap();
        RegisterClass_Light();
        RegisterClass_Shader();
        RegisterClass_Material();
        RegisterClass_RenderSettings();
        RegisterClass_Skybox();
        RegisterClass_Flare();
        RegisterClass_LensFlare();
        RegisterClass_FlareLayer();
        RegisterClass_Halo();
        RegisterClass_HaloLayer();
        RegisterClass_HaloManager();
        RegisterClass_GUIElement();
        RegisterClass_GUILayer();
        RegisterClass_GUITexture();
        RegisterClass_Projector();
        RegisterInitializeClassCallback(kSceneTestRendererClassID, SceneTestRenderer::RegisterClass, SceneTestRenderer::InitializeClass,
                                        nullptr, nullptr);
        // Runs before InitializeAllClasses, so the extra classes go through the same
        // initialisation as those above.
        if (gSceneTestRegisterMoreClasses != nullptr)
            gSceneTestRegisterMoreClasses();
        Object::InitializeAllClasses();
        Orvik::GameObject::InitializeMessageIdentifiers();
        // The camera handlers are registered after the message identifiers are initialised and
        // before InitializeMessageHandlers; keep new handlers in this window.
        Orvik::GameObject::RegisterMessageHandler(CLASS_Camera, kPreCull, RecordCameraMessage<&kPreCull>, 0);
        Orvik::GameObject::RegisterMessageHandler(CLASS_Camera, kPreRender, RecordCameraMessage<&kPreRender>, 0);
        Orvik::GameObject::RegisterMessageHandler(CLASS_Camera, kPostRender, RecordCameraMessage<&kPostRender>, 0);
        Object::CallInitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
        InitializeUmbraModule();
    }
    void TearDown() override { CleanupUmbraModule(); }
};

::testing::Environment* const s_SceneTestEnvironment = ::testing::AddGlobalTestEnvironment(new SceneTestEnvironment);
} // namespace

// Assign this from a running test, not from a static initialiser: its constructor may run after
// another source file's initialiser and leave it empty.
std::function<void(Orvik::Component& camera, const char* message)> gSceneTestCameraMessageListener;
// Null by constant initialisation, which comes before every dynamic initialiser, so a value set by
// another file's static initialiser is kept.
void (*gSceneTestRegisterMoreClasses)() = nullptr;

Object* SceneTestRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SceneTestRenderer, label)(label, mode);
}

void SceneTestRenderer::RegisterClass()
{
    Object::RegisterClass(kSceneTestRendererClassID, CLASS_Renderer, "SceneTestRenderer", sizeof(SceneTestRenderer), PRODUCE, false, false);
}

void SceneTestRenderer::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(kSceneTestRendererClassID, kOnWillRenderObject, RecordWillRenderObject, 0);
}

// Placement comes from the position field alone, not from a Transform. With position (3, 0, 0) and
// half size 0.5, the local box spans -0.5 to 0.5 in x and the world box 2.5 to 3.5.
void SceneTestRenderer::UpdateTransformInfo()
{
    ++transformUpdates;
    TransformInfo& info = GetWritableTransformInfo();
    info.worldMatrix.SetTranslate(position);
    info.transformType = ComputeTransformType(info.worldMatrix);
    info.localAABB = AABB(Vector3f::zero, halfSize);
    info.worldAABB = AABB(position, halfSize);
}

void SceneTestRenderer::RendererBecameVisible()
{
    // The base class goes first, so the hook runs after its work and sees the raised count.
    Renderer::RendererBecameVisible();
    ++becameVisible;
    if (onBecameVisible)
        onBecameVisible(*this);
}

void SceneTestRenderer::RendererBecameInvisible()
{
    Renderer::RendererBecameInvisible();
    ++becameInvisible;
    if (onBecameInvisible)
        onBecameInvisible(*this);
}

SceneTestObjects::~SceneTestObjects()
{
    // Components first, their game objects after.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroySingleObject(*it);
}

Object* SceneTestObjects::MakeObject(int classID)
{
    // Produced registered: the object already has its instance ID (a second
    // one would leave the first in the map after the object is destroyed).
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    object->Reset();
    m_Objects.push_back(object);
    return object;
}

Orvik::GameObject& SceneTestObjects::MakeGameObject(bool active)
{
    // The game object is listed before its Transform, and a renderer after both, so destruction
    // from the back takes renderer, Transform, game object.
    Orvik::GameObject& go = Make<Orvik::GameObject>(CLASS_GameObject);
    go.AddComponentInternal(&Make<Transform>(CLASS_Transform));
    if (active)
        go.Activate();
    return go;
}

// Position, layer and game object are all set before AddToScene. Without a game object the layer
// argument is ignored.
SceneTestRenderer& SceneTestObjects::MakeRenderer(const Vector3f& position, bool addToScene, bool withGameObject, int layer)
{
    Orvik::GameObject* go = nullptr;
    if (withGameObject)
    {
        go = &MakeGameObject(true);
        go->SetLayer(layer);
    }
    SceneTestRenderer& renderer = Make<SceneTestRenderer>(kSceneTestRendererClassID);
    renderer.position = position;
    if (go != nullptr)
        go->AddComponentInternal(&renderer);
    if (addToScene)
        renderer.AddToScene();
    return renderer;
}

void SceneTestObjects::Destroy(Object& object)
{
    for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it)
    {
        if (*it == &object)
        {
            // Taken off the list before it is destroyed, or the destructor would destroy it again.
            // The break is needed because erase invalidates the iterator. An object not on the
            // list is still destroyed.
            m_Objects.erase(it);
            break;
        }
    }
    DestroySingleObject(&object);
}

void ResetTestScene()
{
    Orvik::Scene::CleanupClass();
    Orvik::Scene::InitializeClass();
}
