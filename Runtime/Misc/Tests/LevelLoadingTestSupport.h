// Shared fixture of the scene-loading tests: a data folder with build
// settings naming three scenes, scene files written by the fixture writer
// from game objects made in memory, a renderer class that stores its lightmap
// indices, and a capture of every console line.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/LoadLevelOperation.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TestAssets/TestAsset.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Misc/RegisterAllClasses.h"

// SetUpTestSuite takes a class already registered under this ID to be LevelTestRenderer, so no
// other class may use the number.
const int kLevelTestRendererClassID = 293;

// Virtual functions can't be templates, so a class needs one override per transfer type to reach
// its Transfer template. ProxyTransfer and SafeBinaryRead go through TransferObjectRoot, the
// others call Transfer directly. The class using the macro must have Transfer callable with these
// types.
#define LEVEL_TEST_REDIRECT_TRANSFERS()                                                                                                    \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override                                                            \
    {                                                                                                                                      \
        Transfer(transfer);                                                                                                                \
    }                                                                                                                                      \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override                                                             \
    {                                                                                                                                      \
        Transfer(transfer);                                                                                                                \
    }                                                                                                                                      \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override                                                                     \
    {                                                                                                                                      \
        Transfer(transfer);                                                                                                                \
    }                                                                                                                                      \
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override                                                                         \
    {                                                                                                                                      \
        TransferObjectRoot(*this, transfer);                                                                                               \
    }                                                                                                                                      \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override                                                              \
    {                                                                                                                                      \
        Transfer(transfer);                                                                                                                \
    }                                                                                                                                      \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override                                                                        \
    {                                                                                                                                      \
        TransferObjectRoot(*this, transfer);                                                                                               \
    }                                                                                                                                      \
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) override                                                             \
    {                                                                                                                                      \
        Transfer(transfer);                                                                                                                \
    }

// A renderer that stores only its component fields and its lightmap indices.
class LevelTestRenderer : public Renderer
{
public:
    LevelTestRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kLevelTestRendererClassID; }
    // The factory handed to RegisterClass; through it the engine can create this renderer from its
    // class ID alone, both for AddComponentUnchecked and when a scene file is read.
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(LevelTestRenderer, label)(label, mode); }
    static void RegisterClass()
    {
        Object::RegisterClass(kLevelTestRendererClassID, CLASS_Renderer, "LevelTestRenderer", sizeof(LevelTestRenderer), &PRODUCE, false,
                              false);
    }
    // Left empty because the tests read just the lightmap indices of this renderer, not anything
    // derived from its transform.
    void UpdateTransformInfo() override {}

    // Reading and writing share this function, so the order of the two steps is the order in the
    // file and stays the same on both sides.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Calls Component's version and passes over Renderer's, which keeps the other renderer
        // fields out of the test files.
        Orvik::Component::Transfer(transfer);
        // A RemapPPtrTransfer visits object references, and the indices are plain numbers. With if
        // constexpr the call isn't even instantiated for that type.
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
            TransferLightmapIndices(transfer);
    }
    LEVEL_TEST_REDIRECT_TRANSFERS()
};

// Game objects, managers and assets made in memory, written as one file and
// then destroyed again.
class FileBuilder
{
public:
    FileBuilder() : m_Writer(14, false, true) {}

    // A game object takes two consecutive IDs, its own and its transform's: the first one added
    // gets 2 and 3, the next 4 and 5. A parent must come from the same builder, so that both end
    // up in one file.
    Orvik::GameObject& AddGameObject(const char* name, Orvik::GameObject* parent = nullptr)
    {
        Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        // Just the parentless objects are remembered, because destroying a root takes its children
        // with it; listing a child as well would destroy it twice.
        if (parent != nullptr)
            go.GetTransform().SetParent(&parent->GetTransform(), kKeepWorldPose);
        else
            m_Roots.push_back(&go);
        m_Writer.AddObject(m_NextID++, go);
        m_Writer.AddObject(m_NextID++, go.GetTransform());
        return go;
    }

    // Indices as stored: -1 for none, 0xFFFE kept as it is.
    LevelTestRenderer& AddRenderer(Orvik::GameObject& go, int baked, int realtime)
    {
        LevelTestRenderer& renderer =
            *static_cast<LevelTestRenderer*>(AddComponentUnchecked(go, kLevelTestRendererClassID, nullptr, nullptr, nullptr));
        renderer.SetLightmapIndexIntNoDirty(baked, kStaticLightmap);
        renderer.SetLightmapIndexIntNoDirty(realtime, kDynamicLightmap);
        // The renderer belongs to its game object and is destroyed with it, so it isn't put in
        // m_Others.
        m_Writer.AddObject(m_NextID++, renderer);
        return renderer;
    }

    // A localID of 0 means "take the next number". An explicit ID does not move the counter, so
    // the caller must pick one that the counter won't also hand out; 1 is free because counting
    // starts at 2.
    Object& AddObject(int classID, SInt64 localID = 0)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
        EXPECT_NE(object, nullptr) << classID;
        m_Others.push_back(object);
        m_Writer.AddObject(localID != 0 ? localID : m_NextID++, *object);
        return *object;
    }

    // The lightmaps are empty LightmapData entries: merging scenes depends on how many there are,
    // not on their content. Callers may go on changing the returned settings until Write.
    LightmapSettings& AddLightmapSettings(int lightmapCount)
    {
        LightmapSettings& settings = static_cast<LightmapSettings&>(AddObject(CLASS_LightmapSettings));
        // Reset puts the freshly produced object into its default state first, so the lightmap
        // count set next is the one that reaches the file.
        settings.Reset();
        settings.SetLightmaps(LightmapSettings::Lightmaps(static_cast<size_t>(lightmapCount), LightmapData()));
        return settings;
    }

    // The caller names the ID so that a test can refer to the asset by it later; as in AddObject,
    // it must not clash with a counted one.
    TestAsset& AddAsset(SInt64 localID, int value)
    {
        TestAsset* asset = ORVIK_NEW(TestAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        // Created directly instead of through Object::Produce, so the instance ID has to be
        // assigned by hand.
        Object::AllocateAndAssignInstanceID(asset);
        asset->m_Value = value;
        m_Others.push_back(asset);
        m_Writer.AddObject(localID, *asset);
        return *asset;
    }

    // Object 1 of a shared-assets file, listing objects added to this file.
    PreloadData& AddPreloadData(const std::vector<Object*>& assets)
    {
        // The list is filled after the object was handed to the writer. That works because the
        // writer reads the objects in WriteToFile, which is also why they must stay alive until
        // then.
        PreloadData& preload = static_cast<PreloadData&>(AddObject(CLASS_PreloadData, 1));
        for (Object* asset : assets)
            preload.m_Assets.push_back(PPtr<Object>(asset));
        return preload;
    }

    // Ends the life of what was added: references returned by the Add functions are dangling
    // afterwards. With the originals gone, a search by name after loading finds the loaded copies
    // alone, which the tests count.
    void Write(const std::string& path)
    {
        std::string error;
        // EXPECT lets the function go on after a failed write, so the objects are destroyed in
        // that case too.
        EXPECT_TRUE(m_Writer.WriteToFile(path, &error)) << error;
        // Each root goes with its children and components, which covers the added renderers.
        for (Orvik::GameObject* go : m_Roots)
            DestroyObjectHighLevel(go, true);
        for (Object* object : m_Others)
            DestroySingleObject(object);
        // Emptied so that the destroyed pointers aren't used again.
        m_Roots.clear();
        m_Others.clear();
    }

    SerializedFileWriter& Writer() { return m_Writer; }

private:
    SerializedFileWriter m_Writer;
    // Starts at 2 because ID 1 is kept for the PreloadData of a shared-assets file.
    SInt64 m_NextID = 2;
    // The parentless game objects, which stand for their whole hierarchy when it is destroyed.
    std::vector<Orvik::GameObject*> m_Roots;
    // Managers and assets, which have no game object to take them along.
    std::vector<Object*> m_Others;
};

// Gives a test three build-settings scenes, a fresh load state and its own data folder. SetUp
// notes which managers were in place and TearDown returns the context to that, so a test may
// replace or load managers freely.
class LevelLoadingTest : public DataFolderTest
{
protected:
    LevelLoadingTest() : DataFolderTest("levels") {}

    static void SetUpTestSuite()
    {
        RegisterEngineClassesOnce(RegisterAllClasses);
        // GoogleTest calls this once per suite, and several suites may share the fixture in one
        // run. The RTTI check makes the later ones skip the registration.
        if (Object::ClassIDToRTTI(kLevelTestRendererClassID) == nullptr)
        {
            // The callback just announces the class; InitializeAllClasses then runs it, so the
            // order matters.
            RegisterInitializeClassCallback(kLevelTestRendererClassID, &LevelTestRenderer::RegisterClass, nullptr, nullptr, nullptr);
            Object::InitializeAllClasses();
        }
        RegisterTestAssetClass();
        ManagerContextInitializeClasses();
    }

    void SetUp() override
    {
        // An ASSERT in the base SetUp returns from that function alone, so the failure has to be
        // asked for here before going on.
        DataFolderTest::SetUp();
        if (HasFatalFailure())
            return;

        // Taken before the fixture installs anything. TearDown destroys whatever differs from this
        // list, so a manager set earlier than the loop would be taken for one that was there
        // before.
        for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
            m_PreviousManagers[slot] = GetManagerPtrFromContext(slot);
        // A scene load creates the missing project managers from code; with
        // these settings the console stays on standard output.
        if (GetPlayerSettingsPtr() == nullptr)
        {
            PlayerSettings* settings = ORVIK_NEW(PlayerSettings, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
            Object::AllocateAndAssignInstanceID(settings);
            settings->usePlayerLog = false;
            SetPlayerSettingsPtr(settings);
        }

        m_BuildSettings = ORVIK_NEW(BuildSettings, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        Object::AllocateAndAssignInstanceID(m_BuildSettings);
        // The position in this list is the level index: Start is 0 and loads from mainData, First
        // is 1 from level0, Second is 2 from level1.
        m_BuildSettings->levels = {"Assets/Start.scene", "Assets/First.scene", "Assets/Second.scene"};
        // Called once the list is filled, as it would be after reading the settings from disk.
        m_BuildSettings->AwakeFromLoad(kAwakeLoadedFromDisk);
        SetBuildSettingsPtr(m_BuildSettings);
        // With -1 no level counts as loaded, so nothing of an earlier test's load shows through.
        gLoadLevel.ResetLoadLevel(-1);
    }

    void TearDown() override
    {
        // The preload manager goes first, ahead of the objects its operations load.
        ReleasePreloadManager();
        gLoadLevel.ResetLoadLevel(-1);

        // Whatever the test loaded or made: game objects, managers and assets.
        std::vector<Object*> objects;
        // Tests leave flags such as 4 | 1 on objects. Zeroing them first keeps hide flags from
        // having a say in what UnloadGameScene destroys.
        Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
        for (Object* object : objects)
            object->SetHideFlags(0);
        UnloadGameScene();
        // The casts give the braced list a single element type, which a range-for over it needs.
        for (int classID : {static_cast<int>(CLASS_LevelGameManager), static_cast<int>(CLASS_PreloadData), kTestAssetClassID})
        {
            // The list still holds pointers from the pass before, and those objects are gone.
            objects.clear();
            Object::FindObjectsOfType(classID, &objects, false);
            for (Object* object : objects)
                UnloadObject(object);
        }
        // Project managers made here (by the fixture or by a load, from code)
        // go; the context is as before.
        for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        {
            Object* manager = GetManagerPtrFromContext(slot);
            // A slot that still holds its earlier manager is left alone; a different one was put
            // there during the test and is destroyed before the old pointer returns to the slot.
            if (manager != m_PreviousManagers[slot])
                DestroySingleObject(manager);
            SetManagerPtrInContext(slot, m_PreviousManagers[slot]);
        }
        // Last, in the reverse order of SetUp.
        DataFolderTest::TearDown();
    }

    // The main thread's frames until the operation is done (or ~10 s pass).
    static bool RunFramesUntilDone(AsyncOperation& operation)
    {
        // The steady clock doesn't jump when the system time is changed, so the limit holds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!operation.IsDone() && std::chrono::steady_clock::now() < deadline)
        {
            // Finishing a load needs work on the main thread, which this call does; the short
            // sleep gives other threads time to run in between.
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
        // Asks once more, so an operation that finished in the last round before the deadline
        // still counts as done.
        return operation.IsDone();
    }

    // Loads a scene through the queue and waits until every queued operation is done.
    static void LoadAndWait(const std::string& levelPath, const std::string& assetPath, int index, LoadLevelOperation::LoadingMode mode)
    {
        // The returned operation carries a reference that the caller has to give back, hence the
        // Release at the end, after the last look at it.
        LoadLevelOperation* operation = LoadLevelOperation::LoadLevel(levelPath, assetPath, index, mode, false);
        ASSERT_NE(operation, nullptr);
        // Waits for the whole queue, so operations that a test queued earlier are finished as
        // well.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
        operation->Release();
    }

    // Searches the objects in memory whether they were loaded or made by the test, so a second
    // copy of a scene shows up as a second entry. Don't rely on the order of the result.
    static std::vector<Orvik::GameObject*> FindGameObjects(const std::string& name)
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
        std::vector<Orvik::GameObject*> found;
        for (Object* object : objects)
        {
            if (name == object->GetName())
                found.push_back(static_cast<Orvik::GameObject*>(object));
        }
        return found;
    }

    // No global manager besides the one the manager context made from code
    // (a scene load fills empty global slots that way).
    static bool OnlyContextMadeAudioManager()
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(CLASS_AudioManager, &objects, false);
        // A manager that came from a scene file would either be a second object or not be the one
        // in the slot; both make this false.
        return objects.empty() || (objects.size() == 1 && objects[0] == GetManagerPtrFromContext(ManagerContext::kAudioManager));
    }

    static int CountObjects(int classID)
    {
        std::vector<Object*> objects;
        // The count is the return value; the list is needed just as an argument.
        return Object::FindObjectsOfType(classID, &objects, false);
    }

    BuildSettings* m_BuildSettings = nullptr;
    // Indexed by context slot; null where the slot was empty before the test.
    Object* m_PreviousManagers[ManagerContext::kGlobalManagerCount] = {};
};
