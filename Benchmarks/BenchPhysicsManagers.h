// What the 3D physics benchmarks' engine sides run in, as the player has it:
// the engine core, the job system, the kit (through the physics manager's
// class set-up), the bodies', colliders', controllers' and wheels' message handlers,
// and a physics manager and a time manager of their own in the context, which
// go again (the previous time manager put back) when this goes.
#pragma once

#include <cstdlib>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/CharacterController.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"

class BenchPhysicsManagers
{
public:
    BenchPhysicsManagers()
    {
        StartEngineCoreForBenchmarks();
        if (!HasJobSystem())
        {
            CreateJobSystem();
            std::atexit(DestroyJobSystem);
        }
        if (gPhysicsSDK == nullptr)
            PhysicsManager::InitializeClass();
        static bool s_Messages = false;
        if (!s_Messages)
        {
            Rigidbody::InitializeClass();
            Collider::InitializeClass();
            CharacterController::InitializeClass();
            WheelCollider::InitializeClass();
            Orvik::GameObject::InitializeMessageHandlers();
            s_Messages = true;
        }
        m_Manager = static_cast<PhysicsManager*>(Object::Produce(CLASS_PhysicsManager, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Manager);
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_Time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }
    ~BenchPhysicsManagers()
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
        DestroySingleObject(m_Time);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Manager);
    }
    BenchPhysicsManagers(const BenchPhysicsManagers&) = delete;
    BenchPhysicsManagers& operator=(const BenchPhysicsManagers&) = delete;

    PhysicsManager& Manager() { return *m_Manager; }
    TimeManager& Time() { return *m_Time; }

private:
    PhysicsManager* m_Manager = nullptr;
    TimeManager* m_Time = nullptr;
    Object* m_PreviousTime = nullptr;
};
