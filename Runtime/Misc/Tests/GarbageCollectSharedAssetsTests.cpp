// The unused-asset pass over small object graphs. Objects that other tests of
// this process left loaded are given hide flag 32 for the length of a test,
// so that each pass judges only the objects the test made.
#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Tests/GameObjectUtilityTestsSupport.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/KeepLoadedObjects.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using Orvik::GameObject;

namespace
{
enum
{
    // Both IDs lie in the 0 to 399 range that the leaf-class test walks, and neither is in its
    // list, so the pass follows the references of these classes.
    kGCAssetClassID = 298,
    kGCProbeClassID = 299,
};

// An asset that references other objects.
class GCAsset : public NamedObject
{
public:
    GCAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kGCAssetClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(GCAsset, label)(label, mode); }
    // The hook runs before the references are handed to the transfer, so a test can act in the
    // middle of marking, while this asset's own references are still unvisited.
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override
    {
        if (s_OnVisit)
            s_OnVisit(*this);
        NamedObject::VirtualRedirectTransfer(transfer);
        transfer.Transfer(m_Refs, "m_Refs");
    }

    // References are held as instance IDs, so an entry may name an object that does not exist, or
    // be 0 for none.
    std::vector<PPtr<Object>> m_Refs;
    // Runs whenever the pass visits an asset's references.
    static std::function<void(GCAsset&)> s_OnVisit;
};
std::function<void(GCAsset&)> GCAsset::s_OnVisit;

// A component that references other objects.
class GCProbe : public Orvik::Component
{
public:
    GCProbe(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kGCProbeClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(GCProbe, label)(label, mode); }
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override
    {
        Orvik::Component::VirtualRedirectTransfer(transfer);
        transfer.Transfer(m_Refs, "m_Refs");
    }

    std::vector<PPtr<Object>> m_Refs;
};

// Reads the size of the instance-ID map under the object-creation lock, so the count is not taken
// while another thread is adding an object.
int MapSize()
{
    LockObjectCreation();
    const int size = static_cast<int>(Object::ms_IDToPointer->size());
    UnlockObjectCreation();
    return size;
}

class GarbageCollectTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The suite set-up can run again in one process, for instance when the tests are repeated.
        // The classes stay registered, so a second round has nothing to do.
        if (Object::ClassIDToRTTI(kGCAssetClassID) != nullptr)
            return;
        Object::RegisterClass(kGCAssetClassID, CLASS_NamedObject, "GCTestAsset", sizeof(GCAsset), GCAsset::PRODUCE, false, false);
        Object::RegisterClass(kGCProbeClassID, CLASS_Component, "GCTestProbe", sizeof(GCProbe), GCProbe::PRODUCE, false, false);
        Object::InitializeAllClasses();
    }

    void SetUp() override { m_Others.Protect(); }

    // The hook goes first because it may capture locals of a test body that has already returned.
    // Objects are then looked up by ID, which skips those that the pass or an earlier unload
    // removed. The final wait keeps pending frees from running into the next test.
    void TearDown() override
    {
        GCAsset::s_OnVisit = nullptr;
        m_Others.Release();
        for (int id : m_Made)
        {
            if (Object* object = Object::IDToPointer(id))
            {
                object->SetIsPersistent(false);
                UnloadObject(object);
            }
        }
        WaitForBatchDelete();
    }

    // Makes a registered object and notes its ID, so that TearDown can remove whatever the test
    // leaves behind. Objects made from within a marking hook are covered too, as long as they come
    // through here.
    Object& Make(int classID, bool persistent, int hideFlags = 0)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
        object->SetIsPersistent(persistent);
        // The qualified call runs Object's own version, even for a class that overrides
        // SetHideFlags.
        object->Object::SetHideFlags(hideFlags);
        m_Made.push_back(object->GetInstanceID());
        return *object;
    }
    // The referenced objects must exist already, since their IDs are read here. A cycle therefore
    // needs its last link added by hand afterwards.
    GCAsset& Asset(bool persistent, std::initializer_list<Object*> refs = {}, int hideFlags = 0)
    {
        GCAsset& asset = static_cast<GCAsset&>(Make(kGCAssetClassID, persistent, hideFlags));
        for (Object* ref : refs)
            asset.m_Refs.push_back(PPtr<Object>(ref->GetInstanceID()));
        return asset;
    }
    GCProbe& Probe(bool persistent, std::initializer_list<Object*> refs = {})
    {
        GCProbe& probe = static_cast<GCProbe&>(Make(kGCProbeClassID, persistent));
        for (Object* ref : refs)
            probe.m_Refs.push_back(PPtr<Object>(ref->GetInstanceID()));
        return probe;
    }
    // A game object with a transform and the given components.
    GameObject& MakeGameObject(bool persistent, std::initializer_list<Orvik::Component*> components = {})
    {
        GameObject& go = static_cast<GameObject&>(Make(CLASS_GameObject, persistent));
        // The transform is added before the other components so that it lands at index 0, where
        // TransformOf expects it.
        GameObject::AddComponentInternal(go, static_cast<Orvik::Component&>(Make(CLASS_Transform, persistent)));
        for (Orvik::Component* component : components)
            GameObject::AddComponentInternal(go, *component);
        return go;
    }
    // Casts without a check, so it is meant for objects built by MakeGameObject, whose first
    // component is the transform.
    static Transform& TransformOf(GameObject& go) { return static_cast<Transform&>(go.GetComponentAtIndex(0)); }

    // Runs the pass and returns how many objects left the instance-ID map;
    // the lines it printed are kept in m_Console.
    int Collect(bool includeScripts)
    {
        const int before = MapSize();
        {
            LogCapture capture(LogCapture::kConsole);
            GarbageCollectSharedAssets(includeScripts);
            m_Console = capture.Lines();
            m_Errors = capture.Count("UnloadUnusedAssets incorrect caused some assets to load.");
        }
        // Deletion may still be going on in the batch-delete thread when the pass returns, so the
        // second count waits for it.
        WaitForBatchDelete();
        return before - MapSize();
    }

    KeepLoadedObjects m_Others;
    // IDs rather than pointers, because the pass may delete these objects before TearDown gets to
    // them.
    std::vector<int> m_Made;
    std::vector<std::string> m_Console;
    // How often the last pass complained that the set of objects changed while it was marking.
    int m_Errors = 0;
};

// What a test expects of one object. The address and ID are taken before the pass, because the
// object may be gone afterwards; the address then serves for comparison and is not followed.
struct Watched
{
    const Object* object;
    int id;
    bool survives;
    const char* what;
};

void ExpectSurvivors(const std::vector<Watched>& watched)
{
    // The ID must still lead to the same address for a survivor. A deleted object gives null,
    // which differs from the stored address, so the comparison is false as expected.
    for (const Watched& w : watched)
        EXPECT_EQ(Object::IDToPointer(w.id) == w.object, w.survives) << w.what;
}

Watched Watch(const Object& object, bool survives, const char* what)
{
    return Watched{&object, object.GetInstanceID(), survives, what};
}
} // namespace

// Sixteen objects are made and seven must go: the orphan texture, the unreachable asset and its
// texture, the two cycle members, the bundle's asset and the self-referencing asset. The other
// nine are roots or can be reached from one.
TEST_F(GarbageCollectTest, DeletesExactlyTheUnreachableObjectsAndReportsThem)
{
    Object& texture = Make(CLASS_Texture2D, true);
    Object& orphanTexture = Make(CLASS_Texture2D, true);
    GCAsset& referenced = Asset(true, {&texture});
    GCAsset& runtimeAsset = Asset(false);
    // A non-persistent component counts as a scene object and is a root by itself; the texture is
    // thus kept through two steps, component to asset to texture.
    GCProbe& sceneComponent = Probe(false, {&referenced, &runtimeAsset});
    // A material-like chain that nothing reaches: both go.
    Object& onlyByUnreachable = Make(CLASS_Texture2D, true);
    GCAsset& unreachable = Asset(true, {&onlyByUnreachable});
    GCAsset& cycleA = Asset(false);
    GCAsset& cycleB = Asset(false, {&cycleA});
    // Closes the cycle, which could not be done while making cycleA because cycleB did not exist
    // yet. Members that refer to each other must still go when no root leads to them.
    cycleA.m_Refs.push_back(PPtr<Object>(cycleB.GetInstanceID()));
    // Kept by its flag, and what it refers to with it.
    GCAsset& keptChild = Asset(true);
    GCAsset& kept = Asset(true, {&keptChild}, kHideFlagDontUnloadUnusedAsset);
    // Bundles stay; what is loaded from them goes unless referenced.
    Object& bundle = Make(CLASS_AssetBundle, true);
    GCAsset& bundleAsset = Asset(true);
    // A manager's references are followed.
    GCAsset& managerChild = Asset(true);
    GCAsset& manager = Asset(false, {&managerChild});
    // The slot is borrowed and later set back to null, which restores it correctly only if it was
    // empty before.
    ASSERT_EQ(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings), nullptr);
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &manager);
    // A self-reference and a reference to nothing change nothing.
    GCAsset& selfish = Asset(false);
    // In order: its own ID, an ID that belongs to no object, and the null reference. None of them
    // may keep the asset alive or disturb the marking.
    selfish.m_Refs = {PPtr<Object>(selfish.GetInstanceID()), PPtr<Object>(123456789), PPtr<Object>(0)};

    const std::vector<Watched> watched = {
        Watch(texture, true, "texture of a referenced asset"),
        Watch(orphanTexture, false, "unreferenced texture"),
        Watch(referenced, true, "asset referenced by a scene component"),
        Watch(runtimeAsset, true, "run-time asset referenced by a scene component"),
        Watch(sceneComponent, true, "scene component"),
        Watch(onlyByUnreachable, false, "texture referenced only by an unreachable asset"),
        Watch(unreachable, false, "unreachable asset"),
        Watch(cycleA, false, "unreachable cycle"),
        Watch(cycleB, false, "unreachable cycle"),
        Watch(kept, true, "hide flag 32"),
        Watch(keptChild, true, "referenced by a hide-flag-32 object"),
        Watch(bundle, true, "asset bundle"),
        Watch(bundleAsset, false, "unreferenced asset of a bundle"),
        Watch(manager, true, "manager"),
        Watch(managerChild, true, "referenced by a manager"),
        Watch(selfish, false, "self-referencing asset"),
    };
    const int unloaded = Collect(true);
    // Done before the checks, because a failing ASSERT leaves the test at once and TearDown would
    // then delete an object the manager slot still points to.
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);

    ExpectSurvivors(watched);
    EXPECT_EQ(unloaded, 7);
    EXPECT_EQ(m_Errors, 0);
    ASSERT_EQ(m_Console.size(), 2u);
    // The object count in the message is the one after deletion, so it has to equal the map size
    // read now.
    EXPECT_EQ(m_Console[0], Format("\nUnloading 7 unused Assets to reduce memory usage. Loaded Objects now: %d.\n", MapSize()));
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // starts-with test. The times differ from run to run, so just the fixed text around them is
    // compared.
    EXPECT_EQ(m_Console[1].rfind("Total: ", 0), 0u) << m_Console[1];
    EXPECT_NE(m_Console[1].find(" ms (FindLiveObjects: "), std::string::npos);
    EXPECT_NE(m_Console[1].find(" ms  DeleteObjects: "), std::string::npos);
    // The expected ending is six characters long: a space, two letters, a bracket and two
    // newlines.
    EXPECT_EQ(m_Console[1].substr(m_Console[1].size() - 6), " ms)\n\n");
}

TEST_F(GarbageCollectTest, PrefabSurvivesWholeWhenAnyComponentIsReferenced)
{
    // Prefab: root with a probe, and a child game object in its hierarchy.
    GCAsset& probeAsset = Asset(true);
    GCProbe& rootProbe = Probe(true, {&probeAsset});
    GameObject& root = MakeGameObject(true, {&rootProbe});
    GameObject& child = MakeGameObject(true);
    // Links the two game objects into one hierarchy, so that a reference into the child has to
    // keep the root as well.
    TransformOf(child).SetParentInternal(&TransformOf(root));
    // Referenced through the child's transform only.
    GCProbe& user = Probe(false, {&TransformOf(child)});

    GCProbe& unusedProbe = Probe(true);
    GameObject& unused = MakeGameObject(true, {&unusedProbe});
    // Scene objects stay whatever refers to them.
    GameObject& scene = MakeGameObject(false);

    const std::vector<Watched> watched = {
        Watch(root, true, "prefab root"),
        Watch(TransformOf(root), true, "prefab root transform"),
        Watch(rootProbe, true, "prefab root component"),
        Watch(probeAsset, true, "asset of a prefab component"),
        Watch(child, true, "prefab child"),
        Watch(TransformOf(child), true, "prefab child transform"),
        Watch(user, true, "scene component"),
        Watch(unused, false, "unreferenced prefab"),
        Watch(TransformOf(unused), false, "unreferenced prefab transform"),
        Watch(unusedProbe, false, "unreferenced prefab component"),
        Watch(scene, true, "scene game object"),
        Watch(TransformOf(scene), true, "scene transform"),
    };
    // The three are the unused prefab's game object, transform and probe. The scene game object is
    // just as unreferenced but stays, because it is not persistent.
    EXPECT_EQ(Collect(false), 3);
    ExpectSurvivors(watched);
}

TEST_F(GarbageCollectTest, ScriptObjectsOnGameObjectsAreRootsAndKeepTheirScript)
{
    Object& script = Make(CLASS_MonoScript, true);
    ZeruVizorozud& attached = static_cast<ZeruVizorozud&>(Make(CLASS_ZeruVizorozud, false));
    // The script is linked by instance ID alone; no entry in a reference list leads to it, so its
    // survival shows that the pass follows this link.
    attached.SetScriptInstanceID(script.GetInstanceID());
    GameObject& go = MakeGameObject(false, {&attached});
    // A script object without a game object is an asset like any other.
    ZeruVizorozud& loose = static_cast<ZeruVizorozud&>(Make(CLASS_ZeruVizorozud, false));
    Object& otherScript = Make(CLASS_MonoScript, true);
    loose.SetScriptInstanceID(otherScript.GetInstanceID());

    const std::vector<Watched> watched = {
        Watch(attached, true, "attached script component"),
        Watch(script, true, "its script"),
        Watch(go, true, "its game object"),
        Watch(loose, false, "script object without a game object"),
        Watch(otherScript, false, "script of an unused script object"),
    };
    // The two are the loose script object and its script. Nothing else refers to that script, so
    // it goes together with its user.
    EXPECT_EQ(Collect(true), 2);
    ExpectSurvivors(watched);
}

TEST_F(GarbageCollectTest, ObjectsMadeOrDestroyedWhileMarkingAreReportedAndSkipped)
{
    // Only the ID is kept, since the hook destroys this object during the pass.
    const int doomedID = Asset(false).GetInstanceID();
    // The flag makes this asset a root, so its references are visited and the hook is certain to
    // fire although nothing refers to it.
    GCAsset& visited = Asset(false, {}, kHideFlagDontUnloadUnusedAsset);
    GCAsset& other = Asset(false);
    const int otherID = other.GetInstanceID();
    std::vector<int> madeDuringMarking;
    GCAsset::s_OnVisit = [&](GCAsset& asset)
    {
        // Other assets may be visited in the same pass; without this check the changes would be
        // repeated for them.
        if (&asset != &visited)
            return;
        // Marking must neither load nor destroy objects; when it does, the
        // pass says so and works on with what it has.
        if (Object* object = Object::IDToPointer(doomedID))
            UnloadObject(object);
        // Two are made against one destroyed, so the number of objects differs during marking and
        // does not cancel out.
        for (int i = 0; i < 2; ++i)
            madeDuringMarking.push_back(Make(kGCAssetClassID, false).GetInstanceID());
    };

    // The return value is ignored because the objects made by the hook distort it.
    Collect(true);
    EXPECT_EQ(m_Errors, 1);
    ASSERT_GE(m_Console.size(), 2u);
    // Counted from the end, since the complaint is printed as well and the summary makes up the
    // last two lines. The count is 1: the doomed object had already gone, which leaves the other
    // asset.
    EXPECT_EQ(m_Console.end()[-2].find("\nUnloading 1 unused Assets"), 0u) << m_Console.end()[-2];
    EXPECT_EQ(Object::IDToPointer(doomedID), nullptr);
    EXPECT_EQ(Object::IDToPointer(otherID), nullptr);
    EXPECT_EQ(Object::IDToPointer(visited.GetInstanceID()), &visited);
    // Not in the table of this pass: the next one judges them.
    ASSERT_EQ(madeDuringMarking.size(), 2u);
    // Nothing refers to these two and they carry no flag, yet they survive because the pass judges
    // just the objects it listed at its start.
    for (int id : madeDuringMarking)
        EXPECT_NE(Object::IDToPointer(id), nullptr);
}

TEST_F(GarbageCollectTest, LeafClassesAreMarkedButNeverFollowed)
{
    // The whole set is checked in both directions: a class missing from the function fails, and so
    // does one it adds. A change to the leaf classes has to be made here too.
    const int leaves[] = {27, 28, 43, 78, 84, 89, 115, 117, 142, 147, 149, 150, 158, 171};
    for (int classID = 0; classID < 400; ++classID)
    {
        bool leaf = false;
        for (int id : leaves)
            leaf = leaf || id == classID;
        EXPECT_EQ(IsGarbageCollectorLeafClass(classID), leaf) << classID;
    }

    // The state is filled by hand with null object pointers, so marking has to work from the table
    // alone and must not touch the objects.
    GarbageCollectorState state(false);
    state.objects.push_back(GarbageCollectorState::Entry{nullptr, static_cast<UInt32>(CLASS_Texture2D), 10});
    state.objects.push_back(GarbageCollectorState::Entry{nullptr, static_cast<UInt32>(kGCAssetClassID), 12});
    // Maps an instance ID to its index in the object table: 10 is entry 0, the texture, and 12 is
    // entry 1, the asset.
    state.indexMap.insert(std::make_pair(10, 0));
    state.indexMap.insert(std::make_pair(12, 1));
    // ID 10 is marked but not stacked, being a leaf. The first 12 is marked and stacked, the
    // second finds the mark and adds nothing. 0 and 99 are not in the map and are ignored.
    for (int id : {10, 12, 12, 0, 99})
        MarkInstanceIDAsRoot(id, state);
    // Both marked once; only the asset waits to be followed.
    EXPECT_NE(state.objects[0].bits & GarbageCollectorState::kMarkedBit, 0u);
    EXPECT_NE(state.objects[1].bits & GarbageCollectorState::kMarkedBit, 0u);
    // The stack holds table indices, not instance IDs, hence 1 and not 12.
    EXPECT_EQ(std::vector<int>(state.rootStack.begin(), state.rootStack.end()), std::vector<int>{1});
}

// Objects of the built-in resource file carry every hide flag, so the pass
// keeps them; without flag 32 one is unloaded like any asset and read again
// under the same instance ID when asked for once more.
TEST_F(GarbageCollectTest, BuiltinResourcesStayUnlessTheirFlagIsClearedAndAreThenReadAgain)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const std::string folder = AppendPathName(GetTestHome(), "gc-builtin");
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    const std::string path = AppendPathName(folder, "orvik default resources");
    {
        SerializedFileWriter writer;
        Object* texture = Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered);
        texture->SetName("Soft.psd");
        writer.AddObject(10001, *texture);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(path, &error)) << error;
        // The texture now exists in the file alone, so the lookup further down has to read it from
        // there.
        DestroySingleObject(texture);
    }
    InitPathNamePersistentManager();
    // The resource path must lead to the test's file before the built-in resources are initialized
    // and looked up.
    GetPersistentManager().SetPathRemap(kResourcePath, path);
    BuiltinResourceManager::InitializeAllResources();

    Object* first = GetBuiltinResourceManager().GetResource(CLASS_Texture2D, "Soft.psd");
    ASSERT_NE(first, nullptr);
    const int id = first->GetInstanceID();
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(first->GetHideFlags(), kHideFlagsMask);
    // The texture was loaded after SetUp, so m_Others does not protect it; its own flags are what
    // keeps it.
    EXPECT_EQ(Collect(false), 0);
    EXPECT_EQ(Object::IDToPointer(id), first);

    // Clears the one flag and leaves the others, which shows that this flag alone decides. After
    // the next pass the pointer is stale, so the test goes on with the ID.
    first->SetHideFlags(kHideFlagsMask & ~kHideFlagDontUnloadUnusedAsset);
    EXPECT_EQ(Collect(false), 1);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    Object* again = GetBuiltinResourceManager().GetResource(CLASS_Texture2D, "Soft.psd");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), id);
    EXPECT_STREQ(again->GetName(), "Soft.psd");
    // The flag cleared above is set again, so the flags are given on loading and do not carry over
    // from the unloaded object.
    EXPECT_EQ(again->GetHideFlags(), kHideFlagsMask);

    // These objects did not come through Make, so TearDown does not know them. They are destroyed
    // while the persistent manager still exists.
    GetBuiltinResourceManager().DestroyAllResources();
    CleanupPersistentManager();
}
