/*
 * Registers the classes the legacy particle tests need and builds the small world they run in. A
 * static initialiser puts the registration function into the transform test environment's hook, so
 * it is in place before a test body starts. The world swaps in its own time manager, playing flag
 * and destroy callback, and its destructor puts back the manager and the flag and clears the
 * callback. Objects made through it are remembered by instance ID, so that teardown can pass over
 * those a test has already destroyed.
 */
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Testing/ShaderTestClasses.h"

namespace
{
// The receiver arrives as a void pointer to a component, so it is cast to Component first and then
// down. The count rises before the callback, which therefore sees its own message included.
void HearCollision(void* receiver, int, MessageData& data)
{
    LegacyCollisionReceiver& r = *static_cast<LegacyCollisionReceiver*>(static_cast<Orvik::Component*>(receiver));
    ++r.heard;
    if (r.onCollision)
        r.onCollision(r, data.GetData<Orvik::GameObject*>());
}

void RegisterReceiver()
{
    Object::RegisterClass(LegacyCollisionReceiver::kClassID, CLASS_Component, "LegacyCollisionReceiver", sizeof(LegacyCollisionReceiver),
                          LegacyCollisionReceiver::PRODUCE, false, false);
}

void InitializeReceiver()
{
    Orvik::GameObject::RegisterMessageHandler(LegacyCollisionReceiver::kClassID, kParticleCollisionEvent, HearCollision, CLASS_GameObject);
}

void RegisterLegacyParticleTestClasses()
{
    RegisterInitializeClassCallback(LegacyCollisionReceiver::kClassID, RegisterReceiver, InitializeReceiver, nullptr, nullptr);
    RegisterClass_TimeManager();
    RegisterClass_ParticleAnimator();
    RegisterClass_EllipsoidParticleEmitter();
    RegisterClass_WorldParticleCollider();
    RegisterClass_ParticleEmitter();
    RegisterClass_MeshParticleEmitter();
    RegisterClass_Mesh();
    RegisterClass_ParticleRenderer();
    RegisterClass_Camera();
    RegisterShaderClasses();
}
// The comma expression stores the function and yields true; the variable exists to make that
// assignment run during static initialisation.
const bool s_Hooked = (ExtraTransformTestClasses() = RegisterLegacyParticleTestClasses, true);

// Notes the request and leaves the object alive, so a test can count requests and the world still
// does the destroying.
void RecordDestroy(Object* object, float delay)
{
    LegacyDestroyRequests().push_back(LegacyDestroyRequest{object, delay});
}
} // namespace

Object* LegacyCollisionReceiver::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(LegacyCollisionReceiver, label)(label, mode);
}

// One list serves the whole process; each new world clears it, so requests do not leak from test
// to test.
std::vector<LegacyDestroyRequest>& LegacyDestroyRequests()
{
    static std::vector<LegacyDestroyRequest> s_Requests;
    return s_Requests;
}

LegacyParticleWorld::LegacyParticleWorld()
{
    (void)s_Hooked;
    m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    time = &Produce<TimeManager>(CLASS_TimeManager);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetDeltaTimeHack(0.02f);
    m_WasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    LegacyDestroyRequests().clear();
    ParticleAnimator::SetDestroyObjectDelayedFunction(RecordDestroy);
    // Every generator at its seed, as after a level load.
    GlobalCallbacks::Get().afterSceneLoaded.Invoke();
}

// The previous time manager goes back first, because the loop below destroys the world's own.
LegacyParticleWorld::~LegacyParticleWorld()
{
    ParticleAnimator::SetDestroyObjectDelayedFunction(nullptr);
    SetIsWorldPlaying(m_WasPlaying);
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
    // Game objects with their components first, then what is left.
    for (int pass = 0; pass < 2; ++pass)
        for (int id : m_Objects)
        {
            // A component destroyed along with its game object in the first pass gives null here
            // and is skipped, as is whatever a test destroyed itself. The second pass takes
            // meshes, materials, the time manager and components that never joined a game object.
            Object* object = Object::IDToPointer(id);
            if (object == nullptr)
                continue;
            if (pass == 0 && object->IsDerivedFrom(CLASS_GameObject))
                DestroyGameObject(*static_cast<Orvik::GameObject*>(object));
            else if (pass == 1)
                DestroySingleObject(object);
        }
}

void LegacyParticleWorld::DestroyGameObject(Orvik::GameObject& go)
{
    go.Deactivate(Orvik::kDeactivateDestroyHierarchy);
    // Takes the first component until none is left. Each is detached before it is destroyed, so
    // the game object never lists a dead component.
    while (go.GetComponentCount() > 0)
    {
        Orvik::Component& component = go.GetComponentAtIndex(0);
        Orvik::GameObject::RemoveComponentFromGameObjectInternal(component);
        DestroySingleObject(&component);
    }
    DestroySingleObject(&go);
}

Orvik::GameObject& LegacyParticleWorld::MakeGameObject(const char* name, const Vector3f& position)
{
    Orvik::GameObject& go = Produce<Orvik::GameObject>(CLASS_GameObject);
    go.Reset();
    go.SetName(name);
    Transform& transform = Produce<Transform>(CLASS_Transform);
    transform.Reset();
    Orvik::GameObject::AddComponentInternal(go, transform);
    transform.SetLocalPosition(position);
    go.Activate();
    return go;
}

// The emitter is woken after it has joined its game object, so it can already reach the transform.
EllipsoidParticleEmitter& LegacyParticleWorld::MakeEmitter(const Vector3f& position, const char* name)
{
    Orvik::GameObject& go = MakeGameObject(name, position);
    EllipsoidParticleEmitter& emitter = Produce<EllipsoidParticleEmitter>(15);
    go.AddComponentInternal(&emitter);
    emitter.AwakeFromLoad(kAwakeCreatedFromCode);
    return emitter;
}
