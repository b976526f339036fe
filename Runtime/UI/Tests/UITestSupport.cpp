/*
 * Brings up the engine classes, managers and recording device that UI tests run on, and supplies
 * the scene, screen and geometry helpers they build with. SetUpUITests has to run before a Scene
 * makes anything, because objects are produced by class ID from the registered classes. A Scene
 * lists what it produced and destroys it in reverse, while a Screen puts itself into the global
 * gScreenManager and restores the former one when it ends. The device and the tag manager are set
 * up once and serve the later tests of the process.
 */
#include "Runtime/UI/Tests/UITestSupport.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Testing/EngineClasses.h"
#include "Testing/RecordingGfxDevice.h"

extern ScreenManager* gScreenManager;

namespace
{
void RegisterUITestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_Texture2D();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_Mesh();
    RegisterClass_Camera();
    RegisterClass_CanvasRenderer();
    RegisterClass_CanvasGroup();
    RegisterClass_Canvas();
    RegisterClass_Font();
    // The recorder is a class of the tests; registered beside the engine's, it can be produced by
    // kClassID like any engine component.
    RegisterInitializeClassCallback(UITest::DimensionsRecorder::kClassID, &UITest::DimensionsRecorder::RegisterClass,
                                    &UITest::DimensionsRecorder::InitializeClass, nullptr, nullptr);
}

// The receiver arrives as void*; the cast holds because this handler is registered for the
// recorder's kClassID alone.
void OnDimensionsChange(void* receiver, int, MessageData&)
{
    ++static_cast<UITest::DimensionsRecorder*>(receiver)->count;
}
} // namespace

void SetUpUITests()
{
    // A registered GameObject class is the sign that set-up has run, so every test can call this
    // first and later calls return at once.
    if (Object::ClassIDToRTTI(CLASS_GameObject) != nullptr)
        return;
    RegisterEngineClassesOnce(RegisterUITestClasses);
    Orvik::GameObject::InitializeMessageIdentifiers();
    // The class initialisations of start-up that the UI needs: message
    // handlers and the canvas manager.
    UI::CanvasRenderer::InitializeClass();
    UI::CanvasGroup::InitializeClass();
    UI::Canvas::InitializeClass();
    UITest::DimensionsRecorder::InitializeClass();
    // Runs after the InitializeClass calls, so that handlers registered there, such as the
    // recorder's, are in place by then.
    Orvik::GameObject::InitializeMessageHandlers();
    // Materials, meshes and overlay drawing meet a device: a recording one
    // unless a test installs another.
    static RecordingGfxDevice s_Device;
    // The device is a function static, so the pointers set here stay good after this function
    // returns.
    SetGfxDevice(&s_Device);
    SetRealGfxDevice(&s_Device);
    // Canvases read sorting layers: one tag manager for the process.
    TagManager* tags = static_cast<TagManager*>(Object::Produce(CLASS_TagManager, 0, kMemBaseObject, kCreateRegistered));
    tags->AddDefaultLayerIfNeeded();
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);
}

namespace UITest
{
std::vector<UI::UIVertex> Quad(float x, float y, float w, float h)
{
    // The corners go along y first, then x, then back: Quad(10, 20, 30, 40) gives (10, 20), (10,
    // 60), (40, 60), (40, 20).
    std::vector<UI::UIVertex> quad(4);
    quad[0].position = Vector3f(x, y, 0.0f);
    quad[1].position = Vector3f(x, y + h, 0.0f);
    quad[2].position = Vector3f(x + w, y + h, 0.0f);
    quad[3].position = Vector3f(x + w, y, 0.0f);
    return quad;
}

UI::UIInstruction Element(int material, int texture, const RectT<float>& rect, const std::vector<UI::UIVertex>& vertices, int order)
{
    UI::UIInstruction instruction;
    instruction.materialID = material;
    instruction.textureID = texture;
    instruction.relativeDepth = order;
    instruction.transform.SetIdentity();
    instruction.canvasRect = rect;
    // The instruction borrows the caller's vertices: the vector must outlive it and must not
    // reallocate meanwhile. An empty vector gives a null pointer and a count of 0, which
    // IsUIInstructionValid rejects.
    instruction.vertices = vertices.empty() ? nullptr : vertices.data();
    instruction.vertexCount = static_cast<int>(vertices.size());
    return instruction;
}

Object* DimensionsRecorder::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(DimensionsRecorder, label)(label, mode);
}

void DimensionsRecorder::RegisterClass()
{
    Object::RegisterClass(kClassID, CLASS_Component, "UITestDimensionsRecorder", sizeof(DimensionsRecorder), PRODUCE, false, false);
}

void DimensionsRecorder::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(kClassID, kOnRectTransformDimensionsChange, OnDimensionsChange, kMessageParamNone);
}

Scene::~Scene()
{
    // As a destroy does: deactivated first (behaviours leave their lists).
    for (Object* object : m_Objects)
        if (Orvik::GameObject* go = dynamic_cast<Orvik::GameObject*>(object))
            if (go->IsActive())
                go->Deactivate(Orvik::kDeactivateNormal);
    // Components and children were made after their owners: go backwards.
    while (!m_Objects.empty())
    {
        Object* object = m_Objects.back();
        // The pointer leaves the list before the object dies, so m_Objects holds no dangling entry
        // during the destroy.
        m_Objects.pop_back();
        DestroySingleObject(object);
    }
}

void Scene::Forget(Object* object)
{
    // For an object the test destroys itself: once off the list, the destructor does not destroy
    // it again. An object that is not listed changes nothing.
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
}

Orvik::GameObject& Scene::Make(const char* name, Transform* parent, std::initializer_list<int> components, bool rect, bool active)
{
    // The game object is produced before its transform and components, which puts it ahead of them
    // on the list; the destructor's backward walk depends on that order.
    Orvik::GameObject& go = Produce<Orvik::GameObject>(CLASS_GameObject);
    go.SetName(name);
    Transform& transform = Produce<Transform>(rect ? CLASS_RectTransform : CLASS_Transform);
    go.AddComponentInternal(&transform);
    if (parent != nullptr)
        transform.SetParent(parent, kKeepLocalValues);
    for (int classID : components)
        go.AddComponentInternal(&Produce<Orvik::Component>(classID));
    // Activation comes last, so it meets an object whose transform, parent and components are in
    // place.
    if (active)
        go.Activate();
    return go;
}

// The former manager is read before it is overwritten below. Nested screens must end in reverse
// order of their making, as locals do, or the wrong manager comes back.
Screen::Screen(int width, int height) : m_Saved(gScreenManager)
{
    Resize(width, height);
    gScreenManager = this;
}

Screen::~Screen()
{
    gScreenManager = m_Saved;
}

void Screen::Resize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}
} // namespace UITest
