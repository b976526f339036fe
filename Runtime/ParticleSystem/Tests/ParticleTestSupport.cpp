/*
 * Builds the surroundings the particle tests run in. A gtest environment registers the engine
 * classes, the two test components and their message handler, then starts a job system with one
 * worker. Inside a test, ParticleTestWorld puts its own time manager, quality settings and physics
 * into the global slots and hands the old ones back at its end, while ParticleTestObjects
 * remembers instance IDs and destroys what is still alive. Collision messages arrive in
 * HearCollision, which appends to one process-wide list that ParticleTestObjects clears at both
 * ends of its life.
 */
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/ShaderTestClasses.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
void HearCollision(void* receiver, int, MessageData& data)
{
    // The void pointer is taken to be a Component and is cast down from there; going straight to
    // the listener type would skip any base-class pointer adjustment.
    ParticleTestListener& listener = *static_cast<ParticleTestListener*>(static_cast<Orvik::Component*>(receiver));
    const Orvik::GameObject* parameter = data.GetData<Orvik::GameObject*>();
    // A missing parameter is recorded as ID 0 instead of being dereferenced: a listener on object
    // 12 that hears a null game object gives {12, 0}.
    HeardCollisions().push_back({listener.GetGameObjectInstanceID(), parameter != nullptr ? parameter->GetInstanceID() : 0});
    // Calling an empty std::function throws, so a listener without a callback stops at the record.
    if (listener.onCollision)
        listener.onCollision(listener);
}

void RegisterSender()
{
    Object::RegisterClass(kParticleTestSenderClassID, CLASS_Component, "ParticleTestSender", sizeof(ParticleTestSender),
                          ParticleTestSender::PRODUCE, false, false);
}

void RegisterListener()
{
    Object::RegisterClass(kParticleTestListenerClassID, CLASS_Component, "ParticleTestListener", sizeof(ParticleTestListener),
                          ParticleTestListener::PRODUCE, false, false);
}

void InitializeListener()
{
    // Tying the handler to the listener's class ID is what lets HearCollision cast its receiver
    // without a check.
    Orvik::GameObject::RegisterMessageHandler(kParticleTestListenerClassID, kParticleCollisionEvent, HearCollision, CLASS_GameObject);
}

// An instance is handed to gtest during static initialization, and gtest owns and deletes it from
// then on.
class ParticleTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterObjectModelClasses();
        RegisterClass_ParticleSystem();
        RegisterClass_Mesh();
        RegisterClass_ParticleSystemRenderer();
        RegisterClass_TimeManager();
        RegisterClass_QualitySettings();
        RegisterClass_WindZone();
        RegisterClass_Camera();
        RegisterShaderClasses();
        // The test classes hand in their callbacks ahead of the Initialize calls, so that these
        // take them in with the engine classes. The listener also passes InitializeListener,
        // because it needs a message handler; the sender passes null there.
        RegisterInitializeClassCallback(kParticleTestSenderClassID, RegisterSender, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(kParticleTestListenerClassID, RegisterListener, InitializeListener, nullptr, nullptr);
        Object::InitializeAllClasses();
        Orvik::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
        CreateJobSystem(1);
    }
    void TearDown() override { DestroyJobSystem(); }
};

::testing::Environment* const s_ParticleTestEnvironment = ::testing::AddGlobalTestEnvironment(new ParticleTestEnvironment);
} // namespace

Object* ParticleTestSender::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ParticleTestSender, label)(label, mode);
}

Object* ParticleTestListener::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ParticleTestListener, label)(label, mode);
}

std::vector<HeardCollision>& HeardCollisions()
{
    // Built on first use, so it does not depend on the order of static initialization across
    // source files.
    static std::vector<HeardCollision> s_Heard;
    return s_Heard;
}

ParticleTestObjects::ParticleTestObjects()
{
    // The list outlives a test, so records of an earlier scope have to go first. Opening a second
    // scope inside this one clears the records made so far.
    HeardCollisions().clear();
}

ParticleTestObjects::~ParticleTestObjects()
{
    // Components first (each leaves its game object), game objects after.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int id : m_Objects)
        {
            // Looking up the ID, not keeping a pointer, lets a test destroy an object early: the
            // lookup then gives null and the entry is skipped.
            Object* object = Object::IDToPointer(id);
            // Each pass skips the other kind: for a game object in pass 0 this is true != false,
            // so it waits for pass 1.
            if (object == nullptr || (pass == 0) != object->IsDerivedFrom(CLASS_Component))
                continue;
            if (pass == 0)
                DestroyComponent(*static_cast<Orvik::Component*>(object));
            else
                DestroySingleObject(object);
        }
    }
    HeardCollisions().clear();
}

Orvik::GameObject& ParticleTestObjects::MakeGameObject(const char* name)
{
    Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    go.Reset();
    go.SetName(name);
    m_Objects.push_back(go.GetInstanceID());
    return go;
}

// The class ID must name a component class, and the T of AddComponent must fit it, since both
// casts are unchecked.
Orvik::Component& ParticleTestObjects::Add(Orvik::GameObject& go, int classID)
{
    Orvik::Component& component = *static_cast<Orvik::Component*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
    Orvik::GameObject::AddComponentInternal(go, component);
    m_Objects.push_back(component.GetInstanceID());
    return component;
}

void ParticleTestObjects::DestroyComponent(Orvik::Component& component)
{
    // Detached first, so that the game object does not keep a reference to a destroyed component.
    Orvik::GameObject::RemoveComponentFromGameObjectInternal(component);
    DestroySingleObject(&component);
}

std::string ParticleTestDataPath(const std::string& name)
{
    return GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/ParticleSystem/Tests/Data/" + name;
}

std::string ReadParticleTestData(const std::string& name)
{
    return ReadFileContent(ParticleTestDataPath(name));
}

ParticleTestWorld::ParticleTestWorld()
{
    // Saved before anything is replaced, since the destructor needs these pointers to undo the
    // swap.
    m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    m_PreviousQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    m_PreviousPhysics = GetIPhysics();
    time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    quality = static_cast<QualitySettings*>(Object::Produce(CLASS_QualitySettings, 0, kMemBaseObject, kCreateRegistered));
    time->Reset();
    quality->Reset();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    SetIPhysics(&physics);
    SetIsWorldPlaying(true);
    SetDeltaTime(0.02f);
}

// The member objects is destroyed after this body, so the systems still exist while they are taken
// off the active list here.
ParticleTestWorld::~ParticleTestWorld()
{
    // Pending jobs finish before the emitters and managers they may be using are taken away.
    ParticleSystem::SyncJobs();
    while (!ParticleSystem::GetActiveEmitters().empty())
        ParticleSystem::GetActiveEmitters().back()->RemoveFromManager();
    SetIsWorldPlaying(false);
    SetIPhysics(m_PreviousPhysics);
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, m_PreviousQuality);
    // Destroyed once the context slots point elsewhere, so that no slot is left with a dead
    // manager.
    DestroySingleObject(time);
    DestroySingleObject(quality);
}

void ParticleTestWorld::SetDeltaTime(float dt)
{
    time->SetDeltaTimeHack(dt);
}

void ParticleTestWorld::Frame()
{
    ParticleSystem::BeginUpdateAll();
    ParticleSystem::EndUpdateAll();
}

ParticleSystem& ParticleTestWorld::MakeSystem(const char* name)
{
    Orvik::GameObject& go = objects.MakeGameObject(name);
    // Unit scale, as a transform added by the engine starts.
    objects.AddComponent<Transform>(go, CLASS_Transform).Reset();
    // Active before the system joins, so that it is not woken.
    go.Activate();
    return objects.AddComponent<ParticleSystem>(go, CLASS_ParticleSystem);
}

ParticleSystem& ParticleTestWorld::MakePlayingSystem(const char* name)
{
    ParticleSystem& system = MakeSystem(name);
    system.Play();
    return system;
}

ParticleWorkerScope::ParticleWorkerScope(int workers)
{
    DestroyJobSystem();
    CreateJobSystem(workers);
}

ParticleWorkerScope::~ParticleWorkerScope()
{
    // The count goes back to one, not to what it was before: a scope of 0 workers inside a scope
    // of 4 leaves one worker when it ends.
    DestroyJobSystem();
    CreateJobSystem(1);
}
