/*
 * Follows objects from production to destruction: how an instance ID is assigned, when the ID map
 * finds the object, how references and type queries resolve it, and what destruction clears. Make
 * wraps Object::Produce and is the usual way in, while RecordingObject and the event callbacks
 * write to logs whose order is compared. Run-time IDs are negative and even and count down by 2;
 * the IDs the tests choose are positive, apart from the reserved -1 and -2. Tests destroy what
 * they make, because others count the live objects or rebuild the containers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// An instanceID of 0 asks for the next run-time ID. The result is null for a class that cannot be
// produced; otherwise the caller has to destroy the object.
Object* Make(int classID, int instanceID = 0, ObjectCreationMode mode = kCreateRegistered, MemLabelId label = kMemBaseObject)
{
    return Object::Produce(classID, instanceID, label, mode);
}

// Records the steps of its own destruction.
class RecordingObject : public EditorExtension
{
public:
    RecordingObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    // Runs in the first destruction step. Looking itself up shows whether the map still holds the
    // object; its own ID is still readable at this point.
    void MainThreadCleanup() override
    {
        log->push_back("cleanup id=" + std::to_string(GetInstanceID()) +
                       " mapped=" + std::to_string(Object::IDToPointer(GetInstanceID()) == this));
    }
    // Not owned, and written to without a check, so it must be set before the object is destroyed
    // and must outlive it.
    std::vector<std::string>* log = nullptr;
};

// The class is local to these tests and unknown to Object::Produce, so the object is built with
// ORVIK_NEW and gets its ID in a separate step.
RecordingObject* NewRecordingObject(std::vector<std::string>* log)
{
    RecordingObject* object = ORVIK_NEW(RecordingObject, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    object->log = log;
    Object::AllocateAndAssignInstanceID(object);
    return object;
}

// A static, because RecordDestroyedID receives an ID and no user data through which a log could be
// passed.
std::vector<std::string>* s_DestroyLog = nullptr;
// Expects the object itself as userData, so that it can be compared with what the map gives for
// the sender's ID. "mapped=1" means that listeners can still look the object up.
void RecordDestroyingEvent(void* userData, Object* sender, int eventCode)
{
    Object* object = static_cast<Object*>(userData);
    s_DestroyLog->push_back("event " + std::to_string(eventCode) +
                            " mapped=" + std::to_string(Object::IDToPointer(sender->GetInstanceID()) == object) +
                            " id=" + std::to_string(sender->GetInstanceID() == object->GetInstanceID()));
}
// By the time this runs the map entry should be gone, so the ID serves as a key for the listener's
// own records, not for reaching the object.
void RecordDestroyedID(int instanceID)
{
    s_DestroyLog->push_back("destroyed mapped=" + std::to_string(Object::IDToPointer(instanceID) != nullptr));
}
} // namespace

TEST(Object, RunTimeInstanceIDsFollowTheSequence)
{
    ScopedLowestInstanceID counter(-10);
    Object* first = Make(CLASS_GameObject);
    Object* second = Make(CLASS_Transform);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The counter is lowered by 2 first and then used: -10 gives -12, then -14.
    EXPECT_EQ(first->GetInstanceID(), -12);
    EXPECT_EQ(second->GetInstanceID(), -14);

    // Classes that cannot be produced consume no ID.
    EXPECT_EQ(Make(999), nullptr);
    // These three are known base classes that cannot be produced, while 999 and -3 match no class.
    // Both kinds give null.
    EXPECT_EQ(Make(CLASS_Object), nullptr);
    EXPECT_EQ(Make(CLASS_Behaviour), nullptr);
    EXPECT_EQ(Make(CLASS_NamedObject), nullptr);
    EXPECT_EQ(Make(-3), nullptr);
    Object* third = Make(CLASS_AudioReverbFilter);
    // Five refused calls lie in between, yet the ID is just 2 below -14.
    EXPECT_EQ(third->GetInstanceID(), -16);

    for (Object* object : {first, second, third})
        DestroySingleObject(object);
}

// DoneLoadingManagers lowers the counter to -10000 unless it is lower already, and the next ID is
// 2 below that. From -9998 it goes to -10000 and yields -10002, while -12000 stays and yields
// -12002. IDs from start-up and from later thus never overlap.
TEST(Object, DoneLoadingManagersSeparatesStartUpIDs)
{
    const struct
    {
        int counter;
        int nextID;
    } cases[] = {{-10, -10002}, {-40, -10002}, {-9998, -10002}, {-10000, -10002}, {-12000, -12002}};
    for (const auto& c : cases)
    {
        // Built inside the loop, so each case starts from its own counter value.
        ScopedLowestInstanceID counter(c.counter);
        Object::DoneLoadingManagers();
        Object* object = Make(CLASS_GameObject);
        EXPECT_EQ(object->GetInstanceID(), c.nextID) << "counter " << c.counter;
        DestroySingleObject(object);
    }
}

TEST(Object, ProduceRegistersByCreationMode)
{
    // Loading thread with a given ID: not mapped until registered.
    Object* loaded = Make(CLASS_Transform, 1234, kCreateOnLoadingThread);
    ASSERT_NE(loaded, nullptr);
    // The object knows its ID before the map does. Until RegisterInstanceID runs, a lookup gives
    // null and the pointer is the one way to reach the object.
    EXPECT_EQ(loaded->GetInstanceID(), 1234);
    EXPECT_EQ(loaded->GetClassID(), CLASS_Transform);
    EXPECT_EQ(Object::IDToPointer(1234), nullptr);
    Object::RegisterInstanceID(loaded);
    EXPECT_EQ(Object::IDToPointer(1234), loaded);

    // Loading thread without an ID: a run-time ID, mapped at once.
    Object* runTime = Make(CLASS_Transform, 0, kCreateOnLoadingThread);
    EXPECT_LT(runTime->GetInstanceID(), 0);
    EXPECT_EQ(runTime->GetInstanceID() % 2, 0);
    EXPECT_EQ(Object::IDToPointer(runTime->GetInstanceID()), runTime);

    Object* registered = Make(CLASS_Transform, 1236, kCreateRegistered);
    Object* noLock = Make(CLASS_Transform, 1238, kCreateRegisteredNoLock);
    EXPECT_EQ(Object::IDToPointer(1236), registered);
    EXPECT_EQ(Object::IDToPointer(1238), noLock);

    for (Object* object : {loaded, runTime, registered, noLock})
        DestroySingleObject(object);
    // An object registered by hand leaves the map on destruction like the others.
    EXPECT_EQ(Object::IDToPointer(1234), nullptr);
}

// Produce still returns an object for -1 and -2; it is the registration that fails, with one error
// and no map entry.
TEST(Object, ReservedInstanceIDsAreRefused)
{
    for (int id : {-1, -2})
    {
        // A capture per ID, so that each of the two must log its own error.
        LogCapture errors;
        Object* object = Make(CLASS_Transform, id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(errors.Count("cannot be registered", LogType_Error), 1);
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
        EXPECT_EQ(InstanceIDToObject(id), nullptr);
        // The map does not know this object, so it is deleted through the pointer.
        delete_object_internal(object);
    }
}

TEST(Object, EveryConcreteClassIsProducedUnderItsOwnID)
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(CLASS_Object, &classIDs, true);
    // The object model's classes and placeholders: much of the class table
    // (a placeholder leaves as its module is built above the object model).
    ASSERT_GT(classIDs.size(), 50u);
    for (int classID : classIDs)
    {
        Object* object = Make(classID, 0, kCreateRegistered, kMemTexture);
        ASSERT_NE(object, nullptr) << classID;
        // The virtual answer and the cached class ID must agree, also for a placeholder whose C++
        // class is a more general one.
        EXPECT_EQ(object->GetClassIDVirtualInternal(), classID);
        EXPECT_EQ(object->GetClassID(), classID);
        EXPECT_STREQ(object->GetClassName(), Object::ClassIDToString(classID));
        // kMemTexture is not the default label of Make, so a label lost on the way to the object
        // would be noticed.
        EXPECT_EQ(object->GetMemoryLabel(), kMemTexture);
        // Built as the nearest class that exists.
        if (Object::IsDerivedFromClassID(classID, CLASS_NamedObject))
            EXPECT_NE(dynamic_cast<NamedObject*>(object), nullptr) << classID;
        else if (Object::IsDerivedFromClassID(classID, CLASS_EditorExtension))
            EXPECT_NE(dynamic_cast<EditorExtension*>(object), nullptr) << classID;
        else
            EXPECT_EQ(dynamic_cast<EditorExtension*>(object), nullptr) << classID;
        DestroySingleObject(object);
    }
}

TEST(Object, ClassTestsUseTheCachedClassID)
{
    Object* rect = Make(CLASS_RectTransform);
    Object* transform = Make(CLASS_Transform);
    // RectTransform itself is in the list because a class counts as derived from itself.
    for (int base : {CLASS_Transform, CLASS_Component, CLASS_EditorExtension, CLASS_Object, CLASS_RectTransform})
        EXPECT_TRUE(rect->IsDerivedFrom(base)) << base;
    EXPECT_FALSE(transform->IsDerivedFrom(CLASS_RectTransform));
    EXPECT_FALSE(transform->IsDerivedFrom(CLASS_Behaviour));
    // An ID that belongs to no class gives false, not an error.
    EXPECT_FALSE(transform->IsDerivedFrom(5000));
    EXPECT_TRUE(rect->IsDerivedFrom<EditorExtension>());
    EXPECT_FALSE(rect->IsDerivedFrom<NamedObject>());
    DestroySingleObject(rect);
    DestroySingleObject(transform);
}

// Sets the small fields to high values and then to low ones, and each time reads back the label
// and class ID as well. A setter with a wrong mask or shift would spill into a neighbouring field
// in one of the two passes.
TEST(Object, PackedWordFieldsStayApart)
{
    Object* object = Make(CLASS_TextAsset, 0, kCreateRegistered, kMemTexture);
    object->SetHideFlags(0xFFFF);
    object->SetTemporaryFlags(3);
    object->SetIsPersistent(true);
    // The field keeps six bits: 0xFFFF & 0x3F = 63. The surplus bits must be dropped, not carried
    // into the next field.
    EXPECT_EQ(object->GetHideFlags(), 63);
    EXPECT_EQ(object->GetTemporaryFlags(), 3);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetMemoryLabel(), kMemTexture);
    EXPECT_EQ(object->GetClassID(), CLASS_TextAsset);

    object->SetHideFlags(kHideAndDontSaveEngineFlags);
    object->SetTemporaryFlags(0);
    object->SetIsPersistent(false);
    // 61 is 63 without the bit worth 2. That bit was set above, so the setter has to replace the
    // old flags and not add to them.
    EXPECT_EQ(object->GetHideFlags(), 61);
    EXPECT_EQ(object->GetTemporaryFlags(), 0);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->GetMemoryLabel(), kMemTexture);
    EXPECT_EQ(object->GetClassID(), CLASS_TextAsset);
    DestroySingleObject(object);
}

TEST(Object, PPtrResolution)
{
    // A default reference names no object and resolves to null.
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>()), nullptr);

    Object* texture = Make(CLASS_TextAsset);
    Object* transform = Make(CLASS_Transform);
    PPtr<Object> toTexture(texture);
    EXPECT_EQ(static_cast<Object*>(toTexture), texture);
    // The cast resolves the reference first and then tests the class: a TextAsset is a
    // NamedObject, a Transform is not.
    EXPECT_EQ(dynamic_pptr_cast<NamedObject*>(toTexture), texture);
    EXPECT_EQ(dynamic_pptr_cast<NamedObject*>(PPtr<Object>(transform)), nullptr);
    EXPECT_EQ(dynamic_pptr_cast<EditorExtension*>(PPtr<Object>(transform)), transform);

    // A destroyed run-time object stays gone.
    int destroyedID = transform->GetInstanceID();
    DestroySingleObject(transform);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(destroyedID)), nullptr);
    EXPECT_FALSE(IsObjectAvailable(destroyedID));

    // A positive ID is found in memory; without a file it is not available.
    Object* persistent = Make(CLASS_TextAsset, 4000);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(4000)), persistent);
    EXPECT_TRUE(IsObjectAvailable(4000));
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(4002)), nullptr);
    EXPECT_FALSE(IsObjectAvailable(4002));
    EXPECT_EQ(InstanceIDToObjectPartiallyLoadedThreadSafe(4000, true), persistent);
    EXPECT_EQ(InstanceIDToObjectPartiallyLoadedThreadSafe(4002, true), nullptr);

    int ids[] = {4000, 4002, 0, texture->GetInstanceID(), destroyedID};
    // Works in place: the ID of a loaded object becomes 0 and the others stay. 4000 and the
    // texture's ID are cleared, while 4002 and destroyedID remain as the ones not loaded.
    Object::CheckInstanceIDsLoaded(ids, 5);
    EXPECT_EQ(std::vector<int>(ids, ids + 5), (std::vector<int>{0, 4002, 0, 0, destroyedID}));

    DestroySingleObject(texture);
    DestroySingleObject(persistent);
}

TEST(Object, ATypedReferenceResolvesOnlyToItsClassOrADerivedOne)
{
    Object* text = Make(CLASS_TextAsset);
    Object* transform = Make(CLASS_Transform);
    static_cast<NamedObject*>(text)->SetName("Notes");
    // Opened before the first resolution, so the empty log checked below covers the three valid
    // ones.
    LogCapture log;
    // The class itself, a base of it, and Object take the object.
    EXPECT_EQ(static_cast<NamedObject*>(PPtr<NamedObject>(text->GetInstanceID())), text);
    EXPECT_EQ(static_cast<EditorExtension*>(PPtr<EditorExtension>(transform->GetInstanceID())), transform);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(transform)), transform);
    EXPECT_TRUE(log.Lines().empty());
    // A reference of another class (as read from data) is none, each way it
    // is resolved, and reported once.
    const PPtr<NamedObject> toTransform(transform->GetInstanceID());
    // Three rounds with two operators make six failed resolutions of the same reference, which
    // still have to end in a single error.
    for (int use = 0; use < 3; ++use)
    {
        EXPECT_EQ(static_cast<NamedObject*>(toTransform), nullptr);
        EXPECT_EQ(toTransform.operator->(), nullptr);
    }
    const PPtr<EditorExtension> toText(text->GetInstanceID());
    EXPECT_EQ(static_cast<NamedObject*>(PPtr<NamedObject>(text->GetInstanceID())), text);
    EXPECT_EQ(toText.operator->(), text) << "TextAsset derives from EditorExtension";
    // Another reference to the same object is not reported again.
    EXPECT_EQ(static_cast<NamedObject*>(PPtr<NamedObject>(transform->GetInstanceID())), nullptr);
    // The six uses in the loop and the extra reference after it name the same object, so they
    // share one report.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Count("A reference to class NamedObject names 'Transform' (instance ID " + std::to_string(transform->GetInstanceID()) +
                        ") of class Transform: it is taken as none"),
              1);
    DestroySingleObject(transform);
    DestroySingleObject(text);
}

// Expects queries to include derived classes, to append to the given list and to leave the whole
// list sorted by instance ID.
TEST(Object, FindObjectsOfTypeSortsByInstanceID)
{
    // Creation order differs from ID order: 6000 comes first and 5998 last, with negative run-time
    // IDs between. The TextAsset is no component, so four of the five match.
    std::vector<Object*> made = {Make(CLASS_RectTransform, 6000), Make(CLASS_Transform), Make(CLASS_TextAsset),
                                 Make(CLASS_AudioReverbFilter), Make(CLASS_Transform, 5998)};
    std::vector<Object*> found;
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Component, &found, true), 4);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), CompareInstanceID));
    EXPECT_LT(found[0]->GetInstanceID(), 0);
    EXPECT_LT(found[1]->GetInstanceID(), 0);
    EXPECT_EQ(found[2]->GetInstanceID(), 5998);
    EXPECT_EQ(found[3]->GetInstanceID(), 6000);

    // Appended, never cleared.
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Component, &found, true), 4);
    // The return value counts the four objects found by this call, while the list holds eight. The
    // check below covers all eight, so the old entries are sorted in with the new ones.
    EXPECT_EQ(found.size(), 8u);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), CompareInstanceID));

    dynamic_array<Object*> transforms;
    // The RectTransform counts as a Transform, hence 3 with the two plain ones.
    EXPECT_EQ(Object::FindObjectsOfType(CLASS_Transform, &transforms, false), 3);
    std::vector<int> ids;
    EXPECT_EQ(Object::FindAllDerivedObjects(CLASS_NamedObject, &ids, true), 1);
    // With a null list the call just counts.
    EXPECT_EQ(Object::FindAllDerivedObjects(CLASS_Transform, nullptr, false), 3);

    for (Object* object : made)
        DestroySingleObject(object);
    // Holds just as long as no earlier test has left a component alive.
    EXPECT_EQ(Object::FindAllDerivedObjects(CLASS_Component, nullptr, false), 0);
}

namespace
{
std::vector<std::string>* s_EventLog = nullptr;
// Logs letter, user data and event code, as in "A2:0". The user data is a small number in a
// pointer and must not be followed.
void EventA(void* userData, Object*, int code)
{
    s_EventLog->push_back("A" + std::to_string(reinterpret_cast<intptr_t>(userData)) + ":" + std::to_string(code));
}
// The walk over the events must have fetched the next node before calling, since this one is gone
// when the callback returns.
void EventB(void* userData, Object* sender, int code)
{
    s_EventLog->push_back("B" + std::to_string(reinterpret_cast<intptr_t>(userData)) + ":" + std::to_string(code));
    sender->RemoveEvent(EventB, userData); // removes its own node mid-walk
}
} // namespace

TEST(Object, EventsCallNewestFirstAndMayRemoveThemselves)
{
    std::vector<std::string> log;
    s_EventLog = &log;
    Object* object = Make(CLASS_Transform);
    void* one = reinterpret_cast<void*>(1);
    void* two = reinterpret_cast<void*>(2);
    object->AddEvent(EventA, one);
    object->AddEvent(EventB, one);
    object->AddEvent(EventA, two);
    object->AddEvent(EventB, two);

    // Nodes were added as A1, B1, A2, B2, so newest first gives B2, A2, B1, A1. A1 and A2 are
    // still reached although a B node vanishes before each.
    object->InvokeEvent(kBecameVisibleEvent);
    EXPECT_EQ(log, (std::vector<std::string>{"B2:0", "A2:0", "B1:0", "A1:0"}));
    // Each EventB call removed the node with its own user data, so both are gone after one walk.
    EXPECT_FALSE(object->HasEvent(EventB, one));
    EXPECT_FALSE(object->HasEvent(EventB, two));

    log.clear();
    object->InvokeEvent(kBecameInvisibleEvent);
    EXPECT_EQ(log, (std::vector<std::string>{"A2:1", "A1:1"}));

    // Two equal nodes leave one per removal; a removal that matches nothing does nothing.
    object->AddEvent(EventA, one);
    // Callback and user data must both match. A1 is present twice at this point and A2 once, so
    // one A1 and A2 remain.
    object->RemoveEvent(EventA, one);
    EXPECT_TRUE(object->HasEvent(EventA, one));
    object->RemoveEvent(EventA, one);
    EXPECT_FALSE(object->HasEvent(EventA, one));
    object->RemoveEvent(EventA, reinterpret_cast<void*>(3));
    EXPECT_TRUE(object->HasEvent(EventA, two));

    // A2 is still attached and destruction invokes an event, so the log pointer is cleared after
    // this call, not before.
    DestroySingleObject(object);
    s_EventLog = nullptr;
}

// Splits destruction into its two steps and looks at the object in between, while its memory is
// still there.
TEST(Object, DestructionRunsItsStepsInOrder)
{
    std::vector<std::string> log;
    s_DestroyLog = &log;
    RecordingObject* object = NewRecordingObject(&log);
    int id = object->GetInstanceID();
    // The object is its own user data, as RecordDestroyingEvent requires.
    object->AddEvent(RecordDestroyingEvent, object);
    Object::RegisterDestroyedCallback(RecordDestroyedID);

    // A managed wrapper: 16-byte header, instance ID, native pointer.
    alignas(16) unsigned char wrapperMemory[32] = {};
    MonoObject* wrapper = reinterpret_cast<MonoObject*>(wrapperMemory);
    Scripting::SetInstanceIDOnScriptingWrapper(wrapper, id);
    Scripting::SetCachedPtrOnScriptingWrapper(wrapper, object);
    // The link goes both ways: the wrapper holds ID and pointer, and the object holds the wrapper.
    // Destruction has to clear both sides, or the wrapper would go on pointing at freed memory.
    object->SetCachedScriptingObject(wrapper);
    EXPECT_EQ(object->GetCachedScriptingObject(), wrapper);

    delete_object_internal_step1(object);
    // The event comes while the object is still mapped, then the entry goes, then the destroyed
    // callback and the cleanup run. Listeners that need the object must therefore use the event.
    EXPECT_EQ(log,
              (std::vector<std::string>{"event 2 mapped=1 id=1", "destroyed mapped=0", "cleanup id=" + std::to_string(id) + " mapped=0"}));
    // The ID was still readable in the cleanup and is 0 after the step.
    EXPECT_EQ(object->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_FALSE(object->HasEvent(RecordDestroyingEvent, object));
    EXPECT_EQ(object->GetCachedScriptingObject(), nullptr);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), 0);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(wrapper), nullptr);
    // Until here the object could still be read; after this call the pointer must not be used.
    delete_object_internal_step2(object);

    // The callback is global. Left in place, it would write through s_DestroyLog, which is null
    // from the next line on, as soon as another test destroys an object.
    Object::RegisterDestroyedCallback(nullptr);
    s_DestroyLog = nullptr;
}

TEST(Object, DestroyEntryPoints)
{
    // Null is ignored everywhere.
    delete_object_internal(nullptr);
    delete_object_internal_step1(nullptr);
    delete_object_internal_step2(nullptr);
    DestroySingleObject(nullptr);
    UnloadObject(nullptr);
    // 0 is the ID of no object, the counterpart of a null pointer.
    DestroyWithoutLoadingButDontDestroyFromFile(0);

    Object* a = Make(CLASS_Transform);
    Object* b = Make(CLASS_TextAsset, 7000);
    Object* c = Make(CLASS_AudioReverbFilter);
    int aID = a->GetInstanceID();
    int cID = c->GetInstanceID();
    UnloadObject(a);
    EXPECT_EQ(Object::IDToPointer(aID), nullptr);
    // Destroys by ID, after which b is a dangling pointer.
    DestroyWithoutLoadingButDontDestroyFromFile(7000);
    EXPECT_EQ(Object::IDToPointer(7000), nullptr);
    // An object that is not loaded is not loaded for this.
    DestroyWithoutLoadingButDontDestroyFromFile(7002);
    delete_object_internal(c);
    EXPECT_EQ(Object::IDToPointer(cID), nullptr);
    (void)b;

    // An object whose ID was taken over in the map leaves the newer entry alone.
    Object* first = Make(CLASS_Transform, 7100);
    Object* second = Make(CLASS_Transform, 7100);
    EXPECT_EQ(Object::IDToPointer(7100), second);
    // The map entry for 7100 belongs to second. Removal has to compare the pointer as well as the
    // ID, or destroying first would make second unreachable.
    DestroySingleObject(first);
    EXPECT_EQ(Object::IDToPointer(7100), second);
    DestroySingleObject(second);
    EXPECT_EQ(Object::IDToPointer(7100), nullptr);
}

TEST(Object, RunTimeIDsThatRunOutSkipLiveObjects)
{
    ScopedLowestInstanceID counter(-10);
    Object* a = Make(CLASS_Transform);
    Object* b = Make(CLASS_Transform);
    ASSERT_EQ(a->GetInstanceID(), -12);
    ASSERT_EQ(b->GetInstanceID(), -14);

    // Loading threads draw from the same counter, so it is written under the creation lock.
    LockObjectCreation();
    // Leaves room for exactly one more ID: 2 lower is INT_MIN, and a further step would overflow
    // the int.
    gLowestInstanceID = INT_MIN + 2;
    UnlockObjectCreation();

    Object* last = Make(CLASS_Transform);
    EXPECT_EQ(last->GetInstanceID(), INT_MIN);

    LogCapture errors;
    Object* wrapped = Make(CLASS_Transform);
    Object* next = Make(CLASS_Transform);
    // Two objects are made after the wrap and just one error is logged: starting over is reported,
    // the IDs that follow are not.
    EXPECT_EQ(errors.Count("Run-time instance IDs are exhausted", LogType_Error), 1);
    EXPECT_EQ(errors.Errors().size(), 1u);
    // -12 and -14 are still alive, so the new IDs pass them by.
    EXPECT_EQ(wrapped->GetInstanceID(), -16);
    EXPECT_EQ(next->GetInstanceID(), -18);
    EXPECT_EQ(Object::IDToPointer(-12), a);
    EXPECT_EQ(Object::IDToPointer(-14), b);
    EXPECT_EQ(Object::IDToPointer(INT_MIN), last);

    for (Object* object : {a, b, last, wrapped, next})
        DestroySingleObject(object);
}

// Both threads draw run-time IDs and change the map at the same time, while the main thread also
// looks objects up and walks them. The results are compared after the loader has ended.
TEST(Object, LoadingThreadProducesWhileTheMainThreadLooksUp)
{
    const int kCount = 1500;
    // Sized in advance, so the loader writes to existing elements and no reallocation takes place.
    // The main thread reads them after the join.
    std::vector<Object*> loadedMapped(kCount);
    std::vector<Object*> loadedUnmapped(kCount);
    std::atomic<bool> go{false};

    std::thread loader(
        [&]
        {
            // Waits for the main thread to be ready, so that the two loops overlap.
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kCount; ++i)
            {
                loadedMapped[i] = Make(CLASS_Transform, 0, kCreateOnLoadingThread);
                // These IDs run from 200000 to 202998 and are positive, so they cannot meet a
                // run-time ID.
                loadedUnmapped[i] = Make(CLASS_TextAsset, 200000 + 2 * i, kCreateOnLoadingThread);
                (void)InstanceIDToObjectPartiallyLoadedThreadSafe(loadedMapped[i]->GetInstanceID(), true);
            }
        });

    std::vector<Object*> mainMade;
    go.store(true);
    for (int i = 0; i < kCount; ++i)
    {
        Object* object = Make(CLASS_GameObject);
        mainMade.push_back(object);
        EXPECT_EQ(InstanceIDToObject(object->GetInstanceID()), object);
        (void)Object::IDToPointer(object->GetInstanceID() + 2 * (i % 7));
        // Walks the live objects 15 times in 1500 rounds, while the loader is adding to them.
        if (i % 100 == 0)
            (void)Object::FindAllDerivedObjects(CLASS_Transform, nullptr, false);
    }
    loader.join();

    std::set<int> ids;
    for (Object* object : mainMade)
        ids.insert(object->GetInstanceID());
    for (int i = 0; i < kCount; ++i)
    {
        ids.insert(loadedMapped[i]->GetInstanceID());
        EXPECT_EQ(Object::IDToPointer(loadedMapped[i]->GetInstanceID()), loadedMapped[i]);
        EXPECT_EQ(Object::IDToPointer(loadedUnmapped[i]->GetInstanceID()), nullptr);
        Object::RegisterInstanceID(loadedUnmapped[i]);
    }
    // An ID given out twice would collapse in the set, so 1500 from each thread must leave 3000.
    EXPECT_EQ(ids.size(), static_cast<size_t>(2 * kCount));
    // Counts the loader's TextAssets, which can be found since the loop above registered them.
    EXPECT_EQ(Object::FindAllDerivedObjects(CLASS_TextAsset, nullptr, false), kCount);

    for (Object* object : mainMade)
        DestroySingleObject(object);
    for (int i = 0; i < kCount; ++i)
    {
        DestroySingleObject(loadedMapped[i]);
        DestroySingleObject(loadedUnmapped[i]);
    }
}

// Takes the containers down and builds them again to see the map in its first state. Classes are
// cleaned up before the containers go; afterwards the containers come first, then registration and
// initialisation, as the tests that follow need them.
TEST(Object, InstanceIDMapStartsWithItsFullSize)
{
    // No object is alive between tests, so the containers can be made anew.
    Object::CleanupAllClasses();
    BaseObjectManager::StaticDestroy();
    BaseObjectManager::StaticInitialize();
    ASSERT_NE(Object::ms_IDToPointer, nullptr);
    EXPECT_EQ(Object::ms_IDToPointer->bucket_count(), static_cast<size_t>(kInstanceIDMapInitialBuckets));
    RegisterObjectModelClasses();
    Object::InitializeAllClasses();
}

TEST(Object, InstanceIDMapShrinksWhenAGrownTableIsMostlyEmptied)
{
    const int kCount = 300000;
    const int kKept = 1000;
    InstanceIdToObjectPtrHashMap map(0);
    // The map never follows its pointers: any distinct values will do.
    auto objectFor = [](int id) { return reinterpret_cast<Object*>(static_cast<uintptr_t>(id) * 16u); };
    // Inserts the even IDs 2 to 600000, which makes 300000 entries.
    for (int id = 2; id < 2 + 2 * kCount; id += 2)
        map.Insert(id, objectFor(id));
    const size_t grown = map.bucket_count();
    // Without growth, the size check after the erasing would prove nothing.
    ASSERT_GT(grown, static_cast<size_t>(kInstanceIDMapInitialBuckets));

    // Starts at 2002, so IDs 2 to 2000 remain, which are the 1000 kept. Erase succeeds when ID and
    // pointer both match.
    for (int id = 2 + 2 * kKept; id < 2 + 2 * kCount; id += 2)
        ASSERT_TRUE(map.Erase(id, objectFor(id)));
    EXPECT_EQ(map.size(), static_cast<size_t>(kKept));
    // The table returns to its initial size through the erasing alone, with no separate call to
    // shrink it.
    EXPECT_EQ(map.bucket_count(), static_cast<size_t>(kInstanceIDMapInitialBuckets));
    // Shrinking moves the remaining entries to new buckets, so each of them is looked up again.
    for (int id = 2; id < 2 + 2 * kKept; id += 2)
        EXPECT_EQ(map.Lookup(id), objectFor(id)) << id;
    EXPECT_EQ(map.Lookup(2 + 2 * kKept), nullptr);
}
