/*
 * Checks the order in which AwakeFromLoadQueue checks and wakes objects, and how it registers,
 * extracts and skips them. Objects of one test class pose as any engine class and write each call
 * into a shared log, which the tests compare with an expected sequence. The queue finds objects by
 * instance ID when it wakes them, so several tests destroy or replace objects behind its back. The
 * fixture clears the log before each test and destroys the objects it has recorded afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// googletest runs this once before the first test, so the tests share one set of class tables.
// AddGlobalTestEnvironment takes ownership of the pointer, which is why nothing here deletes it.
class SerializeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterObjectModelClasses();
        Object::InitializeAllClasses();
    }
};
::testing::Environment* const s_SerializeEnvironment = ::testing::AddGlobalTestEnvironment(new SerializeEnvironment);

// Shared by all objects. An entry is either "check <name>" or "<name> <mode number>".
std::vector<std::string> s_Log;

// An object of any class ID that records being checked and woken.
class QueuedObject : public EditorExtension
{
public:
    QueuedObject(int classID, const char* name) : EditorExtension(kMemBaseObject, kCreateRegistered), m_ClassID(classID), m_Name(name) {}
    int GetClassIDVirtualInternal() const override { return m_ClassID; }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        // The mode is logged as its number: in the tests below kAwakeLoadedFromDisk shows as 1,
        // kAwakeCreatedFromCode as 4 and kAwakeActivated as 8, while 3 is what a persistent load
        // uses when no mode is passed.
        s_Log.push_back(m_Name + " " + std::to_string(mode));
        // Runs after the entry is logged and while the queue is still waking, so a hook can change
        // the object table between two items.
        if (onAwake)
            onAwake();
    }
    void CheckConsistency() override { s_Log.push_back("check " + m_Name); }
    std::function<void()> onAwake;

private:
    int m_ClassID;
    std::string m_Name;
};

// With a run-time ID (0), or with the given ID and registered.
QueuedObject* Make(int classID, const char* name, int instanceID = 0)
{
    QueuedObject* object = ORVIK_NEW(QueuedObject, kMemBaseObject)(classID, name);
    if (instanceID == 0)
        Object::AllocateAndAssignInstanceID(object);
    else
    {
        // The ID has to be set first, since registration is given only the object and maps it
        // under the ID it carries.
        object->SetInstanceID(instanceID);
        Object::RegisterInstanceID(object);
    }
    return object;
}

class AwakeQueue : public ::testing::Test
{
protected:
    void SetUp() override { s_Log.clear(); }
    void TearDown() override
    {
        // Destroys whatever is still listed, so a test that destroys an object itself must first
        // take it out of m_Objects, or it would be destroyed twice.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }
    QueuedObject* Add(int classID, const char* name, int instanceID = 0)
    {
        QueuedObject* object = Make(classID, name, instanceID);
        m_Objects.push_back(object);
        m_Queue.Add(*object);
        return object;
    }

    AwakeFromLoadQueue m_Queue{kMemTempAlloc};
    std::vector<Object*> m_Objects;
};
} // namespace

TEST(AwakeFromLoadQueueBuckets, ClassesGoToTheirBuckets)
{
    // Pairs of class ID and expected bucket; lower buckets wake first. The 2D colliders have
    // bucket 3 to themselves, while BoxCollider shares bucket 5 with game objects and transforms.
    // IDs that match no class, such as 999 and -1, fall into the asset bucket 1.
    const int cases[][2] = {{CLASS_Animator, 6},
                            {CLASS_ZeruVizorozud, 8},
                            {CLASS_TerrainData, 7},
                            {CLASS_Rigidbody2D, 2},
                            {CLASS_Rigidbody, 2},
                            {CLASS_BoxCollider2D, 3},
                            {CLASS_Collider2D, 3},
                            {CLASS_GameObject, 5},
                            {CLASS_Canvas, 4},
                            {CLASS_Transform, 5},
                            {CLASS_RectTransform, 5},
                            {CLASS_BoxCollider, 5},
                            {CLASS_TagManager, 0},
                            {CLASS_LevelGameManager, 0},
                            {CLASS_TextAsset, 1},
                            {CLASS_NamedObject, 1},
                            {CLASS_EditorExtension, 1},
                            {999, 1},
                            {-1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(c[0]), c[1]) << c[0];
}

TEST_F(AwakeQueue, PersistentLoadWakesBucketByBucketInInstanceIDOrder)
{
    // Added in reverse of the waking order.
    Add(CLASS_ZeruVizorozud, "script", 1020);
    Add(CLASS_TerrainData, "terrain", 1018);
    Add(CLASS_Animator, "animator", 1016);
    Add(CLASS_Transform, "transform", 1012);
    Add(CLASS_GameObject, "gameobject", 1014);
    Add(CLASS_Canvas, "canvas", 1010);
    Add(CLASS_BoxCollider2D, "collider2d", 1008);
    Add(CLASS_Rigidbody, "rigidbody", 1006);
    Add(CLASS_TextAsset, "texture", 1004);
    Add(CLASS_TimeManager, "manager", 1002);

    // Buckets 0 and 1 are checked together before either wakes, hence "check texture" ahead of
    // "manager 3". From bucket 2 on, each one is checked and woken before the next is touched.
    m_Queue.PersistentManagerAwakeFromLoad();
    // Loaded data is checked bucket by bucket before it is woken; in the
    // bucket of game objects the components are checked first.
    EXPECT_EQ(s_Log, (std::vector<std::string>{"check manager",   "check texture",    "manager 3",    "texture 3",    "check rigidbody",
                                               "rigidbody 3",     "check collider2d", "collider2d 3", "check canvas", "canvas 3",
                                               "check transform", "check gameobject", "transform 3",  "gameobject 3", "check animator",
                                               "animator 3",      "check terrain",    "terrain 3",    "check script", "script 3"}));
}

TEST_F(AwakeQueue, ComponentsAreCheckedBeforeTheirGameObjects)
{
    // A component puts itself back into a game object whose list failed to
    // read before the game object checks for its transform.
    Add(CLASS_Transform, "transform", 1702);
    // The game object has the lower ID, 1700 against 1702, so sorting by ID alone would check it
    // first. Only the check pass puts the component ahead; the wake pass still follows the IDs.
    Add(CLASS_GameObject, "gameobject", 1700);
    m_Queue.PersistentManagerAwakeFromLoad();
    EXPECT_EQ(s_Log, (std::vector<std::string>{"check transform", "check gameobject", "gameobject 3", "transform 3"}));
}

TEST_F(AwakeQueue, PersistentLoadSortsEachBucketByInstanceID)
{
    Add(CLASS_TextAsset, "c", 1030);
    Add(CLASS_Mesh, "a", 1010);
    Add(CLASS_Material, "b", 1020);
    // The 0 makes Make allocate a run-time ID, which is expected to sort below 1010 and so come
    // first although it was added last.
    Add(CLASS_TextAsset, "negative", 0);
    // This overload handles a single bucket and wakes it with the given mode. All three classes
    // used here belong to the asset bucket.
    m_Queue.PersistentManagerAwakeFromLoad(AwakeFromLoadQueue::kAssetQueue, kAwakeLoadedFromDisk);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"check negative", "check a", "check b", "check c", "negative 1", "a 1", "b 1", "c 1"}));
}

TEST_F(AwakeQueue, ActivationKeepsTheAddedOrderAndChecksEachBucketFirst)
{
    // t2 comes first but has the higher ID, so the ascending sort of a persistent load would swap
    // the two. The texture is added third and still wakes first, because its bucket 1 precedes
    // bucket 5.
    Add(CLASS_Transform, "t2", 1100);
    Add(CLASS_Transform, "t1", 1050);
    Add(CLASS_TextAsset, "tex", 1200);
    Add(CLASS_ZeruVizorozud, "s1", 1300);
    Add(CLASS_ZeruVizorozud, "s2", 1400);

    m_Queue.AwakeFromLoad(kAwakeActivated, true);
    // Scripts without a script order count as order 0: higher instance ID first.
    EXPECT_EQ(s_Log, (std::vector<std::string>{"check tex", "tex 8", "check t2", "check t1", "t2 8", "t1 8", "check s2", "check s1", "s2 8",
                                               "s1 8"}));

    s_Log.clear();
    // Waking does not empty the queue, so the same items can be woken again. With false as the
    // second argument the check entries disappear and the order stays the same.
    m_Queue.AwakeFromLoad(kAwakeCreatedFromCode, false);
    EXPECT_EQ(s_Log, (std::vector<std::string>{"tex 4", "t2 4", "t1 4", "s2 4", "s1 4"}));
}

TEST_F(AwakeQueue, MissingObjectsAreSkipped)
{
    Add(CLASS_TextAsset, "kept", 1500);
    QueuedObject* gone = Add(CLASS_TextAsset, "gone", 1502);
    // Never given an ID: its item holds 0.
    QueuedObject* unnamed = ORVIK_NEW(QueuedObject, kMemBaseObject)(CLASS_TextAsset, "unnamed");
    m_Queue.Add(*unnamed);

    // Drops "gone", the last object recorded, before it is destroyed, so that TearDown does not
    // destroy it again. Its item stays in the queue with an ID that no longer leads to an object.
    m_Objects.pop_back();
    DestroySingleObject(gone);
    m_Queue.AwakeFromLoad(kAwakeActivated, false);
    m_Queue.PersistentManagerAwakeFromLoad();
    EXPECT_EQ(s_Log, (std::vector<std::string>{"kept 8", "check kept", "kept 3"}));
    // Never recorded in m_Objects, so TearDown would not free it.
    delete_object_internal(unnamed);
}

TEST_F(AwakeQueue, RegistersLoadedObjectsAndExtractsThemInBucketOrder)
{
    // Objects from the loading thread carry their IDs but are not mapped yet.
    std::vector<QueuedObject*> loaded;
    const struct
    {
        int classID;
        int instanceID;
    } items[] = {{CLASS_Transform, 1604}, {CLASS_TimeManager, 1606}, {CLASS_TextAsset, 1602}, {CLASS_GameObject, 1600}};
    for (const auto& item : items)
    {
        QueuedObject* object = ORVIK_NEW(QueuedObject, kMemBaseObject)(item.classID, "loaded");
        // As Produce leaves it on the loading thread: ID and class, not mapped.
        object->SetInstanceID(item.instanceID);
        Object::CalculateCachedClassID(object);
        loaded.push_back(object);
        m_Objects.push_back(object);
    }
    m_Queue.Reserve(8);
    for (QueuedObject* object : loaded)
        m_Queue.Add(*object);
    EXPECT_EQ(Object::IDToPointer(1604), nullptr);

    // Maps every queued object under its ID; until then the lookup of 1604 gives null.
    m_Queue.RegisterObjectInstanceIDs();
    for (QueuedObject* object : loaded)
    {
        EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object);
        EXPECT_TRUE(m_Queue.IsInQueue(*object));
    }
    EXPECT_EQ(loaded[0]->GetClassID(), CLASS_Transform);

    dynamic_array<PPtr<Object>> extracted(kMemTempAlloc);
    m_Queue.ExtractAllObjects(extracted);
    std::vector<int> ids;
    for (const PPtr<Object>& ptr : extracted)
        ids.push_back(ptr.GetInstanceID());
    // Buckets 0, 1 and 5 in turn. Within bucket 5 the added order holds, so 1604 comes before
    // 1600: extraction does not sort by ID.
    EXPECT_EQ(ids, (std::vector<int>{1606, 1602, 1604, 1600}));

    // Clearing forgets the items only; the objects live on until TearDown destroys them through
    // m_Objects.
    m_Queue.Clear();
    EXPECT_FALSE(m_Queue.IsInQueue(*loaded[0]));
    EXPECT_TRUE(m_Queue.GetItems(AwakeFromLoadQueue::kGameObjectAndComponentQueue).empty());
}

TEST_F(AwakeQueue, LargeBucketsWakeInInstanceIDOrder)
{
    // IDs spread over few or many bits: sorted in one, two or three rounds.
    const struct
    {
        int count;
        int step;
        bool bothSigns;
    } cases[] = {{1024, 2, false}, {3000, 2, true}, {3000, 140000, true}};
    int caseIndex = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(caseIndex++);
        std::vector<int> ids;
        // With bothSigns, even i gives negative IDs and odd i positive ones: for step 2, i = 2
        // gives -20004 and i = 3 gives 20006. The three cases span about 2 thousand, 52 thousand
        // and 840 million, and the largest ID, 419880000, still fits an int.
        for (int i = 0; i < c.count; ++i)
            ids.push_back(c.bothSigns && i % 2 == 0 ? -20000 - c.step * i : 20000 + c.step * i);
        // The fixed seed repeats the same shuffle on each run, so a failure can be reproduced.
        std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
        // Each case has a queue of its own, because items stay queued after waking and would be
        // woken again in the next case.
        AwakeFromLoadQueue queue(kMemTempAlloc);
        for (int id : ids)
        {
            QueuedObject* object = Make(CLASS_TextAsset, std::to_string(id).c_str(), id);
            m_Objects.push_back(object);
            queue.Add(*object);
        }
        s_Log.clear();
        queue.PersistentManagerAwakeFromLoad(AwakeFromLoadQueue::kAssetQueue, kAwakeLoadedFromDisk);
        std::vector<int> woken;
        for (const std::string& line : s_Log)
        {
            // Each object's name is its ID as text, so cutting a wake entry such as "20006 1" at
            // the space gives back the ID.
            if (line.compare(0, 6, "check ") != 0)
                woken.push_back(std::stoi(line.substr(0, line.find(' '))));
        }
        // Sorted only now, after the queue received the shuffled order, to serve as the expected
        // sequence with the negative IDs first.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(woken, ids);
    }
}

TEST_F(AwakeQueue, RegisteredObjectsDestroyedOrReplacedWhileWakingAreNotWoken)
{
    // Registered by the queue, as the loading thread's objects are.
    auto addLoaded = [this](const char* name, int instanceID)
    {
        QueuedObject* object = ORVIK_NEW(QueuedObject, kMemBaseObject)(CLASS_TextAsset, name);
        object->SetInstanceID(instanceID);
        Object::CalculateCachedClassID(object);
        m_Objects.push_back(object);
        m_Queue.Add(*object);
        return object;
    };
    QueuedObject* first = addLoaded("first", 1700);
    QueuedObject* doomed = addLoaded("doomed", 1702);
    addLoaded("replaced", 1704);
    addLoaded("last", 1706);
    m_Queue.RegisterObjectInstanceIDs();

    // Carries the same ID as "replaced" but stays unmapped until the hook registers it.
    QueuedObject* replacement = ORVIK_NEW(QueuedObject, kMemBaseObject)(CLASS_TextAsset, "replacement");
    replacement->SetInstanceID(1704);
    m_Objects.push_back(replacement);
    // Runs when "first" wakes. The whole bucket has been checked by then, so "doomed" and
    // "replaced" still have check entries.
    first->onAwake = [this, doomed, replacement]
    {
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), doomed));
        DestroySingleObject(doomed);
        // Takes over ID 1704. The queue looks the ID up again before waking that item, so
        // "replacement" wakes in the place of "replaced", without having been checked itself.
        Object::RegisterInstanceID(replacement);
    };
    m_Queue.PersistentManagerAwakeFromLoad();
    EXPECT_EQ(s_Log, (std::vector<std::string>{"check first", "check doomed", "check replaced", "check last", "first 3", "replacement 3",
                                               "last 3"}));
}
