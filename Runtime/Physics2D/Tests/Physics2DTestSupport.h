// What the 2D physics tests share: the object model's classes, the 2D
// module's and the time manager's registered once with the module's manager
// installed and the world made (as the player's start-up leaves them), and a
// fixture with the settings and a time manager in their context slots and the
// game objects a test makes, destroyed after it.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// Brings the object model and the 2D module up a single time, then gives each test its own time
// manager, settings and job system on top of the shared manager and world. SetUp remembers what
// the context slots held and TearDown puts it back. Objects and raw bodies are recorded as the
// helpers make them, because the world lives on and would carry leftovers into the next test.
inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
inline const float kInf = std::numeric_limits<float>::infinity();
inline constexpr float kPi = 3.14159265f;

inline void StartPhysics2DOnce()
{
    // A static inside an inline function is one object for the whole program, so test files that
    // include this header share a single start-up.
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterObjectModelClasses();
    ClassRegistrationContext context;
    // The object model's, the module's and the time manager's classes are all registered before
    // InitializeAllClasses runs over them.
    RegisterModuleClasses_Physics2D(context);
    RegisterClass_TimeManager();
    Object::InitializeAllClasses();
    InitializeModule_Physics2D();
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
}

class Physics2DTest : public ::testing::Test
{
protected:
    // The fixed step SetUp gives the time manager; the tests' expected distances are worked out
    // from it.
    static constexpr float kStep = 0.02f;

    void SetUp() override
    {
        StartPhysics2DOnce();
        CreateJobSystem(0);
        ASSERT_NE(GetPhysicsWorld2D(), nullptr);
        ASSERT_NE(GetPhysicsManager2D(), nullptr);
        // Kept so that TearDown can restore the slots, which are about to point at objects that
        // live only as long as the test.
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_PreviousSettings = GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings);
        time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        time->Reset();
        time->SetFixedDeltaTime(kStep);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        settings = static_cast<Physics2DSettings*>(Object::Produce(19, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        // Runs backwards so that children, made after their parents, go first. Ids are stored
        // instead of pointers, so an object that is already gone looks up as null and is skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            if (Object::IDToPointer(*it) != nullptr)
                DestroyObjectHighLevel(Object::IDToPointer(*it));
        }
        // Library bodies a test made directly.
        b2World* world = GetPhysicsWorld2D();
        for (b2Body* body : m_RawBodies)
            world->DestroyBody(body);
        // The slots are restored before the two objects are destroyed, so they never hold a
        // pointer to a dead manager.
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_PreviousSettings);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
        DestroySingleObject(settings);
        DestroySingleObject(time);
        DestroyJobSystem();
    }

    Orvik::GameObject& Make(const char* name, Transform* parent = nullptr)
    {
        Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        // Keeping local values means the child's world pose changes with the new parent; MakeBody
        // sets the world position afterwards.
        if (parent != nullptr)
            go.GetTransform().SetParent(parent, kKeepLocalValues);
        return go;
    }
    Rigidbody2D& AddBody(Orvik::GameObject& go)
    {
        Orvik::Component* component = AddComponent(go, 50, nullptr, nullptr);
        // A fatal assertion needs a function returning void, so this one only records the failure.
        EXPECT_NE(component, nullptr);
        return *static_cast<Rigidbody2D*>(component);
    }
    // A game object at the position with a body.
    Rigidbody2D& MakeBody(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f), Transform* parent = nullptr)
    {
        Orvik::GameObject& go = Make(name, parent);
        // Comes before the body is added, so that the body is created at this pose instead of
        // being moved there.
        go.GetTransform().SetPosition(position);
        return AddBody(go);
    }
    b2Body* MakeRawBody(b2BodyType type, const b2Vec2& position)
    {
        b2BodyDef def;
        def.type = type;
        def.position = position;
        b2Body* body = GetPhysicsWorld2D()->CreateBody(&def);
        // TearDown destroys each recorded body, so a test must not destroy one itself.
        m_RawBodies.push_back(body);
        return body;
    }
    // The frame's time this far past the last fixed step.
    void SetElapsed(float seconds)
    {
        // Only the difference between the two times matters: half a step gives 1.01 - 1.0 = 0.01,
        // a blend of 0.5.
        time->SetFixedTime(1.0);
        time->SetCurTime(1.0 + seconds);
    }
    static Physics2DManager& Manager() { return *GetPhysicsManager2D(); }

    TimeManager* time = nullptr;
    Physics2DSettings* settings = nullptr;

private:
    std::vector<int> m_Objects;
    std::vector<b2Body*> m_RawBodies;
    Object* m_PreviousTime = nullptr;
    Object* m_PreviousSettings = nullptr;
};
