// What the 3D physics tests share: the classes of the physics module
// registered once, the kit started for a test suite, a physics manager in its
// context slot for one test, the kit hidden for one test, and a record of
// every log entry with its file, line and context object.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxPhysics.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"

// The object model's classes, the mesh and the physics module's, once per program; the
// classes' own set-up (their field renames) each time it is asked.
inline void RegisterDynamicsClassesOnce()
{
    RegisterEngineClassesOnce(
        []
        {
            RegisterObjectModelClasses();
            ClassRegistrationContext context;
            RegisterModuleClasses_Physics(context);
            // Meshes, for the mesh colliders; skinned renderers, for cloth.
            RegisterClass_Mesh();
            RegisterClass_Renderer();
            RegisterClass_SkinnedMeshRenderer();
            // Particle systems and the legacy particle components, which
            // collide with the world through the module.
            RegisterClass_ParticleSystem();
            RegisterClass_ParticleAnimator();
            RegisterClass_EllipsoidParticleEmitter();
            RegisterClass_WorldParticleCollider();
            RegisterClass_ParticleEmitter();
        });
    InitializeStdConverters();
    PhysicMaterial::InitializeClass();
}

// Every log entry while it lives (any thread), kept off the console.
class LogRecorder
{
public:
    struct Entry
    {
        std::string message;
        std::string file;
        int line;
        int mode;
        int context;
    };

    LogRecorder()
    {
        s_Current = this;
        RegisterLogToConsole(&LogRecorder::OnEntry);
    }
    ~LogRecorder()
    {
        UnregisterLogToConsole(&LogRecorder::OnEntry);
        s_Current = nullptr;
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<Entry> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries;
    }
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const Entry& entry : Entries())
        {
            if (entry.mode & kError)
                errors.push_back(entry.message);
        }
        return errors;
    }
    int Count(const std::string& message) const
    {
        int count = 0;
        for (const Entry& entry : Entries())
            count += entry.message == message;
        return count;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.clear();
    }

private:
    static void OnEntry(const std::string& message, int, const char* file, int line, int mode, int context, int, LogEntryReportCallback)
    {
        if (LogRecorder* recorder = s_Current)
        {
            // The console hook gets the message with its (empty) stack trace after a line break.
            std::string text = message;
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            std::lock_guard<std::mutex> lock(recorder->m_Mutex);
            recorder->m_Entries.push_back(Entry{text, file != nullptr ? file : "", line, mode, context});
        }
    }

    static inline LogRecorder* s_Current = nullptr;
    LogCapture m_Quiet{LogCapture::kConsole};
    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
};

// A physics manager in manager-context slot 9 while it lives.
class ScopedPhysicsManager
{
public:
    ScopedPhysicsManager()
        : manager(static_cast<PhysicsManager*>(Object::Produce(CLASS_PhysicsManager, 0, kMemBaseObject, kCreateRegistered)))
    {
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    }
    ~ScopedPhysicsManager() { DestroySingleObject(manager); }
    ScopedPhysicsManager(const ScopedPhysicsManager&) = delete;
    ScopedPhysicsManager& operator=(const ScopedPhysicsManager&) = delete;
    PhysicsManager* operator->() const { return manager; }

    PhysicsManager* manager;
};

// The kit looks absent while it lives.
class ScopedNoKit
{
public:
    ScopedNoKit() : m_Physics(gPhysicsSDK), m_Scene(gPhysicsScene)
    {
        gPhysicsSDK = nullptr;
        gPhysicsScene = nullptr;
    }
    ~ScopedNoKit()
    {
        gPhysicsSDK = m_Physics;
        gPhysicsScene = m_Scene;
    }
    ScopedNoKit(const ScopedNoKit&) = delete;
    ScopedNoKit& operator=(const ScopedNoKit&) = delete;

private:
    physx::PxPhysics* m_Physics;
    physx::PxScene* m_Scene;
};

// A suite whose tests run with the kit started (and the module's interface
// published), as the player's start-up leaves it.
class PhysicsStartedTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        RegisterDynamicsClassesOnce();
        InitializeModule_Physics();
        PhysicsManager::InitializeClass();
    }
    static void TearDownTestSuite()
    {
        PhysicsManager::CleanupClass();
        CleanupModule_Physics();
    }
};

// The kit's first material's values, in the order wake-up writes them.
struct KitMaterialValues
{
    float dynamicFriction, staticFriction, restitution;
    physx::PxCombineMode::Enum frictionCombine, restitutionCombine;

    static KitMaterialValues Of(const physx::PxMaterial& material)
    {
        return KitMaterialValues{material.getDynamicFriction(), material.getStaticFriction(), material.getRestitution(),
                                 material.getFrictionCombineMode(), material.getRestitutionCombineMode()};
    }
    bool operator==(const KitMaterialValues& other) const
    {
        return dynamicFriction == other.dynamicFriction && staticFriction == other.staticFriction && restitution == other.restitution &&
               frictionCombine == other.frictionCombine && restitutionCombine == other.restitutionCombine;
    }
};

inline std::ostream& operator<<(std::ostream& out, const KitMaterialValues& values)
{
    return out << "(" << values.dynamicFriction << ", " << values.staticFriction << ", " << values.restitution << ", "
               << values.frictionCombine << ", " << values.restitutionCombine << ")";
}
