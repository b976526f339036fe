// A started kit scene that steps through the physics manager: the module's
// classes and handlers, a time manager with a fixed step of 0.02 s and the
// job system on the main thread alone; game objects made by a test are
// destroyed after it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

inline constexpr float kTestFixedStep = 0.02f;
// One degree in radians.
inline constexpr float kTestDegree = 3.14159265358979323846f / 180.0f;

// A started kit, a physics manager, a time manager with a fixed step of
// 0.02 s and the job system on the main thread alone.
class SceneStepTest : public PhysicsStartedTest
{
public:
    static void SetUpTestSuite()
    {
        PhysicsStartedTest::SetUpTestSuite();
        static bool s_Handlers = false;
        if (!s_Handlers)
        {
            if (GameObject::GetMessageHandlerPtr() == nullptr)
                GameObject::InitializeMessageIdentifiers();
            Rigidbody::InitializeClass();
            Collider::InitializeClass();
            MeshCollider::InitializeClass();
            GameObject::InitializeMessageHandlers();
            s_Handlers = true;
        }
        if (Object::ClassIDToRTTI(CLASS_TimeManager) == nullptr)
            TimeManager::RegisterClass();
    }

protected:
    void SetUp() override
    {
        CreateJobSystem(0);
        ASSERT_NE(gPhysicsScene, nullptr);
        m_Time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->SetFixedDeltaTime(kTestFixedStep);
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            if (Object::IDToPointer(*it) != nullptr)
                DestroyObjectHighLevel(Object::IDToPointer(*it));
        }
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        DestroyJobSystem();
    }

    GameObject& Make(const char* name, Transform* parent = nullptr)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        if (parent != nullptr)
            go.GetTransform().SetParent(parent, kKeepLocalValues);
        return go;
    }
    template <class T> T& Add(GameObject& go)
    {
        Component* component = AddComponent(go, T::GetClassIDStatic(), nullptr, nullptr);
        EXPECT_NE(component, nullptr);
        return *static_cast<T*>(component);
    }
    // The frame clock at the given time after the last fixed step.
    void FrameAfterStep(double seconds)
    {
        m_Time->SetFixedTime(10.0);
        m_Time->SetCurTime(10.0 + seconds);
    }

    ScopedPhysicsManager manager;
    LogRecorder log;
    TimeManager* m_Time = nullptr;
    std::vector<int> m_Objects;
};

inline void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Rotations equal up to the sign of the quaternion.
inline void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
{
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
}
