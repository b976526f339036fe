// The physics settings: their stored form and reading rules, the setters,
// Reset, the adaptive-force flag through scene creation, the default kit
// material and the scene made again after an unload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The manager's fields as a file stores them, with the older name of the
// bounce threshold and a matrix of any size.
struct StoredPhysicsManager
{
    // These are the manager's own defaults, so a test changes one field and can expect the usual
    // values for the rest.
    Vector3f gravity = Vector3f(0.0f, -9.81f, 0.0f);
    PPtr<PhysicMaterial> defaultMaterial;
    // Chooses the name under which the bounce threshold is written and is not itself part of the
    // data. Set it before calling Load.
    bool olderBounceName = false;
    float bounceThreshold = 2.0f;
    float sleepThreshold = 0.005f;
    float contactOffset = 0.01f;
    int solverIterations = 6;
    bool raycastsHitTriggers = true;
    bool adaptiveForce = false;
    // A vector and not a fixed array, so that tests can store fewer or more than the 32 words the
    // manager keeps.
    std::vector<UInt32> matrix = std::vector<UInt32>(32, 0xFFFFFFFFu);

    static const char* GetTypeString() { return "PhysicsManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(defaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(bounceThreshold, olderBounceName ? "m_BounceTreshold" : "m_BounceThreshold");
        transfer.Transfer(sleepThreshold, "m_SleepThreshold");
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        transfer.Transfer(solverIterations, "m_SolverIterationCount");
        transfer.Transfer(raycastsHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(adaptiveForce, "m_EnableAdaptiveForce");
        // The two bools before this take a byte each, so the position is aligned before the words
        // of the matrix follow.
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

// Reads the record into the manager without waking it. Corrections seen straight after this call
// therefore belong to the read, while passing gravity and the bounce threshold on to the scene
// needs AwakeFromLoad as well.
void Load(PhysicsManager& manager, StoredPhysicsManager& stored)
{
    TypeTree tree;
    GenerateTree(stored, tree);
    SafeReadObjectFromBytes(manager, tree, WriteToBytes(stored));
}

class PhysicsManagerTest : public PhysicsStartedTest
{
protected:
    void TearDown() override
    {
        // Every test leaves the scene empty.
        ASSERT_NE(gPhysicsScene, nullptr);
    }
};
} // namespace

TEST_F(PhysicsManagerTest, TheStoredFormNamesTheSettingsInOrder)
{
    ScopedPhysicsManager manager;
    TypeTree tree;
    GenerateObjectTree(*manager.manager, tree);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(field.Name());
    const std::vector<std::string> expected = {"m_Gravity",
                                               "m_DefaultMaterial",
                                               "m_BounceThreshold",
                                               "m_SleepThreshold",
                                               "m_DefaultContactOffset",
                                               "m_SolverIterationCount",
                                               "m_RaycastsHitTriggers",
                                               "m_EnableAdaptiveForce",
                                               "m_LayerCollisionMatrix"};
    // Compares names and order together, so moving a field fails as surely as renaming it.
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(tree.Root().Type(), "PhysicsManager");

    // The defaults.
    EXPECT_EQ(manager->GetGravity().y, -9.81f);
    EXPECT_EQ(manager->GetSleepThreshold(), 0.005f);
    EXPECT_EQ(manager->GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(manager->GetBounceThreshold(), 2.0f);
    EXPECT_TRUE(manager->GetRaycastsHitTriggers());
    EXPECT_FALSE(manager->GetEnableAdaptiveForce());
    EXPECT_TRUE(manager->GetTransformMessageEnabled());
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    EXPECT_EQ(manager->GetLayerCollisionMatrix().size(), 32u);
    // The hit buffer has its full size from the start, while the results list just has the room
    // reserved, so one is checked by size and the other by capacity.
    EXPECT_EQ(manager->m_RaycastHits.size(), 128u);
    EXPECT_GE(manager->m_RaycastHitResults.capacity(), 128u);
    EXPECT_TRUE(manager->IsRigidbodyClassRegistered());
    // The non-abstract collider classes, the collider base excluded.
    EXPECT_EQ(std::count(manager->GetColliderClasses().begin(), manager->GetColliderClasses().end(), CLASS_BoxCollider), 1);
    EXPECT_EQ(std::count(manager->GetColliderClasses().begin(), manager->GetColliderClasses().end(), CLASS_Collider), 0);
}

TEST_F(PhysicsManagerTest, StoredValuesAreReadByTheirRules)
{
    struct Case
    {
        const char* name;
        void (*store)(StoredPhysicsManager&);
        float bounce, offset;
        int iterations;
        // The one error expected, or nullptr when the read must log none.
        const char* error;
    };
    const Case cases[] = {
        {"older bounce name", [](StoredPhysicsManager& s) { s.olderBounceName = true, s.bounceThreshold = 3.0f; }, 3.0f, 0.01f, 6, nullptr},
        {"no iterations", [](StoredPhysicsManager& s) { s.solverIterations = 0; }, 2.0f, 0.01f, 1, nullptr},
        {"too many iterations", [](StoredPhysicsManager& s) { s.solverIterations = 500; }, 2.0f, 0.01f, 100, nullptr},
        {"offset 0", [](StoredPhysicsManager& s) { s.contactOffset = 0.0f; }, 2.0f, 0.01f, 6,
         "The default contact offset must be greater than zero"},
        {"offset -1", [](StoredPhysicsManager& s) { s.contactOffset = -1.0f; }, 2.0f, 0.01f, 6,
         "The default contact offset must be greater than zero"},
        {"offset 0.5", [](StoredPhysicsManager& s) { s.contactOffset = 0.5f; }, 2.0f, 0.5f, 6, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedPhysicsManager manager;
        StoredPhysicsManager stored;
        c.store(stored);
        LogRecorder log;
        Load(*manager.manager, stored);
        EXPECT_EQ(manager->GetBounceThreshold(), c.bounce);
        EXPECT_EQ(manager->GetDefaultContactOffset(), c.offset);
        EXPECT_EQ(manager->GetSolverIterationCount(), c.iterations);
        // Compares the complete list, so an extra error fails the case just like a missing one.
        EXPECT_EQ(log.Errors(), c.error != nullptr ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }
}

TEST_F(PhysicsManagerTest, TheContactOffsetSetterKeepsTheOldValueForZeroOrLess)
{
    ScopedPhysicsManager manager;
    // NaN is in the list because it is neither above nor below zero: a check written as "zero or
    // less" would let it pass, whereas "not greater than zero" refuses it.
    for (float bad : {0.0f, -1.0f, std::nanf("")})
    {
        LogRecorder log;
        manager->SetDefaultContactOffset(bad);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"The default contact offset must be greater than zero"}) << bad;
        EXPECT_EQ(manager->GetDefaultContactOffset(), 0.01f);
    }
    manager->SetDefaultContactOffset(0.2f);
    EXPECT_EQ(manager->GetDefaultContactOffset(), 0.2f);
    // The setter has the same limits as the read, 1 and 100.
    manager->SetSolverIterationCount(0);
    EXPECT_EQ(manager->GetSolverIterationCount(), 1);
    manager->SetSolverIterationCount(1000);
    EXPECT_EQ(manager->GetSolverIterationCount(), 100);
    // Kept for old scripts only.
    manager->SetSleepVelocity(3.0f);
    EXPECT_EQ(manager->GetSleepVelocity(), 0.0f);
}

// Sleep threshold, contact offset and iterations are tried by both routes, 0.5, 0.5 and 50 from
// the file and then 0.7, 0.7 and 70 by setter. The defaults checked afterwards show that neither
// route had an effect.
TEST_F(PhysicsManagerTest, WithoutTheKitTheGuardedFieldsAreNotReadNorSet)
{
    ScopedPhysicsManager manager;
    StoredPhysicsManager stored;
    stored.sleepThreshold = 0.5f;
    stored.contactOffset = 0.5f;
    stored.solverIterations = 50;
    stored.gravity = Vector3f(1.0f, 2.0f, 3.0f);
    {
        // Confined to this block, so the kit is back before the values are checked and the manager
        // is destroyed.
        ScopedNoKit noKit;
        Load(*manager.manager, stored);
        manager->SetSleepThreshold(0.7f);
        manager->SetDefaultContactOffset(0.7f);
        manager->SetSolverIterationCount(70);
        manager->SetBounceThreshold(7.0f);
    }
    EXPECT_EQ(manager->GetSleepThreshold(), 0.005f);
    EXPECT_EQ(manager->GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    EXPECT_EQ(manager->GetBounceThreshold(), 2.0f);
    // The other fields are stored as read.
    EXPECT_EQ(manager->GetGravity().z, 3.0f);
}

TEST_F(PhysicsManagerTest, AStoredMatrixOfAnotherSizeBecomes32Words)
{
    // Too short, exact and too long. With 3 words the matrix becomes 1, 2, 3 followed by 29 words
    // with every bit set; with 40 the last 8 are dropped.
    for (size_t words : {3u, 32u, 40u})
    {
        SCOPED_TRACE(words);
        ScopedPhysicsManager manager;
        StoredPhysicsManager stored;
        stored.matrix.clear();
        // Word i holds i + 1, so a shifted or misplaced word is visible, and no stored word can be
        // mistaken for the filling.
        for (size_t i = 0; i < words; ++i)
            stored.matrix.push_back(static_cast<UInt32>(i + 1));
        Load(*manager.manager, stored);
        const dynamic_array<UInt32>& matrix = manager->GetLayerCollisionMatrix();
        ASSERT_EQ(matrix.size(), 32u);
        for (size_t i = 0; i < 32; ++i)
            EXPECT_EQ(matrix[i], i < words ? static_cast<UInt32>(i + 1) : 0xFFFFFFFFu) << i;

        // Reset keeps the 32 words as they are and puts gravity, bounce and
        // iterations back.
        manager->SetGravity(Vector3f(1.0f, 1.0f, 1.0f));
        manager->SetBounceThreshold(5.0f);
        manager->SetSolverIterationCount(9);
        manager->SetSleepThreshold(0.2f);
        manager->Reset();
        EXPECT_EQ(std::vector<UInt32>(matrix.begin(), matrix.end()),
                  std::vector<UInt32>(manager->GetLayerCollisionMatrix().begin(), manager->GetLayerCollisionMatrix().end()));
        // Word 2 was stored as 3 in each of the three sizes. Finding it here shows that Reset did
        // not go back to the default matrix.
        EXPECT_EQ(manager->GetLayerCollisionMatrix()[2], 3u);
        EXPECT_EQ(manager->GetGravity().y, -9.81f);
        EXPECT_EQ(manager->GetBounceThreshold(), 2.0f);
        EXPECT_EQ(manager->GetSolverIterationCount(), 6);
        // The sleep threshold is not among the fields Reset restores, so the 0.2 set above
        // remains.
        EXPECT_EQ(manager->GetSleepThreshold(), 0.2f);
    }
}

TEST_F(PhysicsManagerTest, LoadedGravityAndBounceThresholdReachTheSceneAndTheModule)
{
    ScopedPhysicsManager manager;
    StoredPhysicsManager stored;
    stored.gravity = Vector3f(1.0f, 2.0f, 3.0f);
    stored.bounceThreshold = 4.0f;
    Load(*manager.manager, stored);
    // Reading alone just fills the fields. Waking is what hands gravity and the bounce threshold
    // to the scene, and gravity to the physics module.
    manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(gPhysicsScene->getGravity(), physx::PxVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(gPhysicsScene->getBounceThresholdVelocity(), 4.0f);
    ASSERT_NE(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIPhysics()->GetGravity().z, 3.0f);
    // After loading, the setters pass their values on at once, with no further waking.
    manager->SetGravity(Vector3f(0.0f, -3.0f, 0.0f));
    EXPECT_EQ(GetIPhysics()->GetGravity().y, -3.0f);
    EXPECT_EQ(gPhysicsScene->getGravity().y, -3.0f);
    manager->SetBounceThreshold(1.0f);
    EXPECT_EQ(gPhysicsScene->getBounceThresholdVelocity(), 1.0f);
    // A stored gravity that is not finite never reaches the kit.
    stored.gravity = Vector3f(std::nanf(""), 0.0f, 0.0f);
    // The read accepts the NaN. It is the waking that refuses it, with one error, so the scene
    // keeps the -3 set before.
    Load(*manager.manager, stored);
    LogRecorder log;
    manager->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(gPhysicsScene->getGravity().y, -3.0f);
    EXPECT_EQ(log.Errors().size(), 1u);
    // Replaces the NaN still held by the manager and leaves the scene with the usual gravity and
    // threshold.
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    manager->SetBounceThreshold(2.0f);
}

TEST_F(PhysicsManagerTest, AdaptiveForceReachesTheKitOnlyThroughSceneCreation)
{
    ScopedPhysicsManager manager;
    // Compares the full set of flags: a scene starts with continuous collision and nothing else.
    EXPECT_EQ(gPhysicsScene->getFlags(), static_cast<physx::PxSceneFlags>(physx::PxSceneFlag::eCONTINUOUS_COLLISION));
    // The setter records the wish and leaves the running scene alone, in both directions.
    // Switching it off further down likewise leaves the flag on until the scene is made again.
    manager->SetEnableAdaptiveForce(true);
    EXPECT_EQ(gPhysicsScene->getFlags() & physx::PxSceneFlag::eADAPTIVE_FORCE, 0u);
    // This replaces the scene behind gPhysicsScene, so the global is read afresh in each check. A
    // pointer kept from before would refer to the old scene.
    manager->RecreateScene();
    EXPECT_NE(gPhysicsScene->getFlags() & physx::PxSceneFlag::eADAPTIVE_FORCE, 0u);
    EXPECT_NE(gPhysicsScene->getFlags() & physx::PxSceneFlag::eCONTINUOUS_COLLISION, 0u);
    manager->SetEnableAdaptiveForce(false);
    EXPECT_NE(gPhysicsScene->getFlags() & physx::PxSceneFlag::eADAPTIVE_FORCE, 0u);
    manager->RecreateScene();
    EXPECT_EQ(gPhysicsScene->getFlags() & physx::PxSceneFlag::eADAPTIVE_FORCE, 0u);
    // A new scene starts without a callback, so the manager has to register itself every time.
    // Otherwise no simulation events would arrive after a recreation.
    EXPECT_EQ(gPhysicsScene->getSimulationEventCallback(), manager.manager);
}

TEST_F(PhysicsManagerTest, TheDefaultKitMaterialFollowsTheDefaultMaterial)
{
    physx::PxMaterial* first = PhysicsManager::GetDefaultPxMaterial();
    ASSERT_NE(first, nullptr);
    // Values unlike the defaults, to tell apart what the setup writes and what it leaves: the
    // restitution must fall from 0.9 to 0, while the maximum rule must survive.
    first->setFrictionCombineMode(physx::PxCombineMode::eMAX);
    first->setRestitution(0.9f);
    {
        // Without a default material: 0.6, 0.6, 0; the combine modes stay.
        ScopedPhysicsManager manager;
        manager->SetupDefaultMaterial();
        EXPECT_EQ(KitMaterialValues::Of(*first),
                  (KitMaterialValues{0.6f, 0.6f, 0.0f, physx::PxCombineMode::eMAX, physx::PxCombineMode::eAVERAGE}));

        PhysicMaterial* material =
            static_cast<PhysicMaterial*>(Object::Produce(CLASS_PhysicMaterial, 0, kMemBaseObject, kCreateRegistered));
        material->Reset();
        material->SetDynamicFriction(0.2f);
        material->SetStaticFriction(0.3f);
        material->SetBounciness(0.4f);
        // Rule 2 is the minimum in the callers' numbering, which the kit shows as eMIN. It also
        // replaces the maximum rule set by hand above, so a default material does write the
        // combine modes.
        material->SetFrictionCombine(2);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->SetDefaultMaterial(material);
        // Setting the default material is followed by waking the manager, after which the kit's
        // first material holds its values.
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(material->IsDefaultMaterial());
        EXPECT_EQ(KitMaterialValues::Of(*first),
                  (KitMaterialValues{0.2f, 0.3f, 0.4f, physx::PxCombineMode::eMIN, physx::PxCombineMode::eAVERAGE}));
        // Its later changes follow.
        material->SetDynamicFriction(0.7f);
        material->SetBounceCombine(3);
        EXPECT_EQ(first->getDynamicFriction(), 0.7f);
        EXPECT_EQ(first->getRestitutionCombineMode(), physx::PxCombineMode::eMAX);
        // The second-direction values never reach it.
        material->SetStaticFriction2(0.9f);
        EXPECT_EQ(first->getStaticFriction(), 0.3f);
        DestroySingleObject(material);
    }
    // The setup without a default material does not touch the combine modes, so they are put back
    // by hand. Other tests expect average here.
    first->setFrictionCombineMode(physx::PxCombineMode::eAVERAGE);
    first->setRestitutionCombineMode(physx::PxCombineMode::eAVERAGE);
}

TEST_F(PhysicsManagerTest, TheSceneIsMadeAgainOnlyWhenNoRigidActorIsLeft)
{
    ScopedPhysicsManager manager;
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(CLASS_PhysicMaterial, 0, kMemBaseObject, kCreateRegistered));
    material->Reset();
    // Values unlike the defaults, so that the kit material made after the unload can be shown to
    // carry them and not fresh ones.
    material->SetDynamicFriction(0.25f);
    material->SetBounciness(0.75f);
    material->SetFrictionCombine(3);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(material->GetPxMaterial(), nullptr);

    // A static actor that survives the unload keeps the scene: the scene's
    // own gravity, set here only, stays.
    physx::PxRigidStatic* actor = gPhysicsSDK->createRigidStatic(physx::PxTransform());
    gPhysicsScene->addActor(*actor);
    // Used as a mark: the settings still hold -9.81, so a 7 seen after the call means the scene
    // was not replaced.
    gPhysicsScene->setGravity(physx::PxVec3(7.0f, 7.0f, 7.0f));
    manager->RecreateScene();
    EXPECT_EQ(actor->getScene(), gPhysicsScene);
    EXPECT_EQ(gPhysicsScene->getGravity().x, 7.0f);
    // Releasing the actor also takes it out of the scene, which removes the one thing that blocked
    // the recreation.
    actor->release();

    // Otherwise a new scene, with the settings' gravity, and the material
    // with a new kit material of its old values.
    LogRecorder log;
    // The same recreation, this time reached through the unload callback and not by a direct call.
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    EXPECT_EQ(gPhysicsScene->getGravity(), physx::PxVec3(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(gPhysicsScene->getNbActors(physx::PxActorTypeFlag::eSTATIC_ACTOR), 0u);
    // The material was not woken again by this test, so its kit material has to be provided by the
    // recreation itself.
    ASSERT_NE(material->GetPxMaterial(), nullptr);
    // Static friction was never set and is therefore the 0.6 from Reset. The other three numbers
    // and rules are those given at the start.
    EXPECT_EQ(KitMaterialValues::Of(*material->GetPxMaterial()),
              (KitMaterialValues{0.25f, 0.6f, 0.75f, physx::PxCombineMode::eMAX, physx::PxCombineMode::eAVERAGE}));
    EXPECT_EQ(PhysicsManager::GetDefaultPxMaterial(), PhysicsManager::s_HoleMaterial);
    EXPECT_EQ(gPhysicsScene->getSimulationEventCallback(), manager.manager);
    EXPECT_TRUE(log.Errors().empty());
    DestroySingleObject(material);
}
