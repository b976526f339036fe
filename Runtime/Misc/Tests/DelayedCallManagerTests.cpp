/*
 * Drives a DelayedCallManager by hand: tests schedule calls, move a TimeManager's clocks, run
 * passes with Update and compare a journal of what ran with the expected order. Each scheduled
 * call carries an Entry as user data, through which the call functions append names to the journal
 * and the cleanup function counts finished records. The clocks move only when a test sets them, so
 * what runs depends on mode, due time, frame count and place in the queue. The last test applies
 * the same steps to a trail that destroys its game object.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Testing/EngineClasses.h"

namespace
{
// The runtime and the class registry, once per process (another test file
// of this folder may have set them up already).
class DelayedCallEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterEngineClassesOnce(RegisterAllClasses); }
};
::testing::Environment* const s_DelayedCallEnvironment = ::testing::AddGlobalTestEnvironment(new DelayedCallEnvironment);

typedef DelayedCallManager DCM;

// What the calls did, in order.
struct CallJournal
{
    std::vector<std::string> entries;
    int cleanups = 0;
};

// The user data of one scheduled call.
struct Entry
{
    CallJournal* journal;
    std::string name;
    DCM* manager = nullptr;
    // Scheduled by the call itself, with this mode and delay 0.
    std::string scheduleName;
    int scheduleMode = 0;
    // Cancelled by the call itself.
    Object* cancelObject = nullptr;
    DCM::DelayedCall* cancelCall = nullptr;
};

void Record(Object*, void* userData)
{
    Entry& entry = *static_cast<Entry*>(userData);
    entry.journal->entries.push_back(entry.name);
}

void CountCleanup(void* userData)
{
    ++static_cast<Entry*>(userData)->journal->cleanups;
}

// The name is logged before the entry acts, so a call that cancels itself still shows up in the
// journal for that run. Cancelling comes last, after the final use of the scheduling fields.
void RecordAndAct(Object* object, void* userData)
{
    Entry& entry = *static_cast<Entry*>(userData);
    Record(object, userData);
    if (!entry.scheduleName.empty())
    {
        // This entry belongs to the scheduled record alone and is not in the fixture's m_Entries.
        // Its cleanup deletes it and leaves the journal's cleanup count as it was.
        Entry* scheduled = new Entry{entry.journal, entry.scheduleName, nullptr, "", 0, nullptr, nullptr};
        entry.manager->CallDelayed(
            Record, object, 0.0f, scheduled, 0.0f, [](void* data) { delete static_cast<Entry*>(data); }, entry.scheduleMode);
    }
    // With no matching function given, the cancel takes all records of this object and call
    // function, not just one.
    if (entry.cancelCall != nullptr)
        entry.manager->CancelCallDelayed(entry.cancelObject, entry.cancelCall, nullptr, nullptr);
}

// Other call functions with the same effect, so that cancelling can pick one.
void RecordB(Object* object, void* userData)
{
    Record(object, userData);
}

// Gives each test its own manager, clock and target object. The journal and the entries are
// members, so they are still valid when TearDown destroys the manager and the remaining cleanups
// run.
class DelayedCallManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetManagerContext().InitializeClasses();
        m_Time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        m_Calls = static_cast<DCM*>(Object::Produce(CLASS_DelayedCallManager, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Calls);
        m_Target = Object::Produce(CLASS_EditorExtension, 0, kMemBaseObject, kCreateRegistered);
        SetTime(0.0, 0);
    }
    void TearDown() override
    {
        // The manager goes first: its destruction runs the run-on-clear calls that are left, and
        // those need their target alive.
        DestroySingleObject(m_Calls);
        DestroySingleObject(m_Time);
        DestroySingleObject(m_Target);
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTimeManager));
    }

    // One clock for all three times, as outside fixed steps.
    void SetTime(double time, int frame)
    {
        m_Time->SetCurTime(time);
        m_Time->SetFixedTime(time);
        m_Time->SetFrameTime(time);
        m_Time->SetFrameCount(frame);
    }

    // The passes of one frame, in the frame loop's order, with one fixed step.
    void RunFrame(double time, int frame)
    {
        SetTime(time, frame);
        // The after-update pass comes twice, once for the script Update and once for LateUpdate,
        // so a repeating call of that mode gets two chances in a frame.
        for (int mask : {DCM::kDelayedBeforeFixedSteps, DCM::kDelayedFixedStep, DCM::kDelayedAfterUpdate, DCM::kDelayedAfterUpdate,
                         DCM::kDelayedEndOfFrame})
        {
            m_Journal.entries.push_back("pass " + std::to_string(mask));
            m_Calls->Update(mask);
        }
    }

    // Callers hand the returned raw pointer to the manager. Holding each entry by unique_ptr keeps
    // its address fixed while m_Entries grows, and lets a test change an entry whose call is
    // already scheduled.
    Entry* Make(const std::string& name)
    {
        m_Entries.push_back(std::make_unique<Entry>(Entry{&m_Journal, name, m_Calls, "", 0, nullptr, nullptr}));
        return m_Entries.back().get();
    }

    // Always uses m_Target and CountCleanup, so a record that ends, by running or by being
    // dropped, adds one to the journal's cleanups. Tests that need another object or must set the
    // entry's fields call CallDelayed themselves.
    void Schedule(const std::string& name, int mode, float delay, float repeatRate = 0.0f, DCM::DelayedCall* call = Record)
    {
        m_Calls->CallDelayed(call, m_Target, delay, Make(name), repeatRate, CountCleanup, mode);
    }

    TimeManager* m_Time = nullptr;
    DCM* m_Calls = nullptr;
    Object* m_Target = nullptr;
    CallJournal m_Journal;
    std::vector<std::unique_ptr<Entry>> m_Entries;
};

TEST_F(DelayedCallManagerTest, EachModeRunsInItsPassOfTheFrame)
{
    Schedule("end of frame", DCM::kDelayedEndOfFrame, 0.0f);
    Schedule("after update", DCM::kDelayedAfterUpdate, 0.0f);
    Schedule("fixed", DCM::kDelayedFixedStep, 0.0f);
    Schedule("before fixed", DCM::kDelayedBeforeFixedSteps, 0.0f);
    Schedule("level load", DCM::kDelayedAfterLevelLoad, 0.0f);
    // Deferred Start: the first of the passes 4, 1 and 2.
    Schedule("start", 7, -10.0f);

    RunFrame(1.0, 1);
    // Mode 7 is 4, 1 and 2 together, yet "start" runs just once, as a record without a repeat rate
    // is removed after its run. Its due time of -10 also puts it ahead of "before fixed", due at
    // 0, although it was scheduled last.
    const std::vector<std::string> expected = {"pass 4", "start",        "before fixed", "pass 1",  "fixed",
                                               "pass 2", "after update", "pass 2",       "pass 32", "end of frame"};
    EXPECT_EQ(expected, m_Journal.entries);
    EXPECT_EQ(5, m_Journal.cleanups);

    // The level-load call waited, due, for its own pass.
    m_Journal.entries.clear();
    m_Calls->Update(DCM::kDelayedAfterLevelLoad);
    EXPECT_EQ(std::vector<std::string>{"level load"}, m_Journal.entries);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallManagerTest, DueTimeCountsFromTheClockTheModeNames)
{
    m_Time->SetFixedTime(10.0);
    m_Time->SetFrameTime(20.0);
    m_Time->SetCurTime(15.0);
    // The three clocks differ so that a due time shows its origin. The fixed-step bit picks the
    // fixed time, even next to the after-update bit; without it the after-update bit picks the
    // frame time; an end-of-frame call alone counts from the current time.
    Schedule("fixed", DCM::kDelayedFixedStep, 1.0f);                             // due 11
    Schedule("frame", DCM::kDelayedAfterUpdate | DCM::kDelayedEndOfFrame, 1.0f); // due 21
    Schedule("both", DCM::kDelayedFixedStep | DCM::kDelayedAfterUpdate, 1.0f);   // due 11
    Schedule("current", DCM::kDelayedEndOfFrame, 1.0f);                          // due 16
    const int all = DCM::kDelayedFixedStep | DCM::kDelayedAfterUpdate | DCM::kDelayedEndOfFrame;

    struct Step
    {
        double now;
        std::vector<std::string> ran;
    };
    const Step steps[] = {{10.5, {}}, {11.0, {"fixed", "both"}}, {20.0, {"current"}}, {21.0, {"frame"}}};
    for (const Step& step : steps)
    {
        m_Journal.entries.clear();
        // Only the current time moves from here on: a due time is compared with it, whichever
        // clock the delay was added to. A call runs when the two are equal, as the steps at 11 and
        // 21 show.
        m_Time->SetCurTime(step.now);
        m_Calls->Update(all);
        EXPECT_EQ(step.ran, m_Journal.entries) << "at " << step.now;
    }
}

TEST_F(DelayedCallManagerTest, CallScheduledDuringAPassWaitsForTheNextMatchingPass)
{
    Entry* first = Make("first");
    first->scheduleName = "scheduled";
    first->scheduleMode = DCM::kDelayedAfterUpdate;
    m_Calls->CallDelayed(RecordAndAct, m_Target, 0.0f, first, 0.0f, nullptr, DCM::kDelayedAfterUpdate);
    // Due at 1, like the call "first" schedules; the pass reaches the new
    // record after this one.
    Schedule("other", DCM::kDelayedAfterUpdate, 1.0f);

    SetTime(1.0, 1);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    // By mode, due time and place in the queue "scheduled" could run in this pass. It has to wait,
    // or a call that schedules itself again with no delay would keep the pass from ending.
    EXPECT_EQ((std::vector<std::string>{"first", "other"}), m_Journal.entries);
    m_Calls->Update(DCM::kDelayedEndOfFrame);
    EXPECT_EQ(2u, m_Journal.entries.size());
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    EXPECT_EQ((std::vector<std::string>{"first", "other", "scheduled"}), m_Journal.entries);
}

TEST_F(DelayedCallManagerTest, NextFrameCallSkipsTheRestOfItsFrame)
{
    // Scheduled during the script Update of frame 5: not after LateUpdate of
    // frame 5, but after the script Update of frame 6.
    SetTime(1.0, 5);
    Schedule("coroutine", DCM::kDelayedNextFrame | DCM::kDelayedAfterUpdate, 0.0f);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    m_Calls->Update(DCM::kDelayedEndOfFrame);
    // The clock still reads 1.0, the call's due time, so it is the unchanged frame count that
    // holds it back.
    EXPECT_TRUE(m_Journal.entries.empty());

    RunFrame(1.02, 6);
    const std::vector<std::string> expected = {"pass 4", "pass 1", "pass 2", "coroutine", "pass 2", "pass 32"};
    EXPECT_EQ(expected, m_Journal.entries);
}

TEST_F(DelayedCallManagerTest, EqualDueTimesRunInSchedulingOrder)
{
    for (const char* name : {"a", "b", "c", "d"})
        Schedule(name, DCM::kDelayedAfterUpdate, 0.5f);
    Schedule("earlier", DCM::kDelayedAfterUpdate, 0.25f);
    SetTime(1.0, 1);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    EXPECT_EQ((std::vector<std::string>{"earlier", "a", "b", "c", "d"}), m_Journal.entries);
}

TEST_F(DelayedCallManagerTest, NaNDelayOrRateDoesNotHoldBackOtherCalls)
{
    // Comparisons with NaN are false, so a NaN due time could upset a queue sorted by time or
    // never count as due. The expected result is that a NaN delay runs at once and a NaN rate
    // means no repeat, which is why no record is left.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Schedule("nan delay", DCM::kDelayedAfterUpdate, nan);
    Schedule("nan rate", DCM::kDelayedAfterUpdate, 0.25f, nan);
    Schedule("later", DCM::kDelayedAfterUpdate, 0.5f);
    SetTime(1.0, 1);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    EXPECT_EQ((std::vector<std::string>{"nan delay", "nan rate", "later"}), m_Journal.entries);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallManagerTest, OverdueRepeatingCallRunsOncePerPassUntilCaughtUp)
{
    // Due at 0.25, every 0.25 s; the clock is at 1.0: due again at 0.5, 0.75, 1.0.
    Schedule("repeat", DCM::kDelayedFixedStep | DCM::kDelayedAfterUpdate, 0.25f, 0.25f);
    SetTime(1.0, 1);
    std::vector<size_t> runsAfterPass;
    for (int pass = 0; pass < 6; ++pass)
    {
        m_Calls->Update(DCM::kDelayedAfterUpdate);
        runsAfterPass.push_back(m_Journal.entries.size());
    }
    // The clock stays at 1.0. Runs one to four use the due times 0.25, 0.5, 0.75 and 1.0; the next
    // is 1.25, so passes five and six add nothing.
    EXPECT_EQ((std::vector<size_t>{1, 2, 3, 4, 4, 4}), runsAfterPass);
    EXPECT_EQ(0, m_Journal.cleanups);
    EXPECT_EQ(1u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallManagerTest, PollingCallRunsOncePerFrameUntilItCancelsItself)
{
    // A negative rate keeps it due; the next-frame bit keeps it to one run a frame.
    Entry* poll = Make("poll");
    m_Calls->CallDelayed(RecordAndAct, m_Target, 0.0f, poll, -1.0f, CountCleanup, DCM::kDelayedNextFrame | DCM::kDelayedAfterUpdate);
    for (int frame = 1; frame <= 3; ++frame)
    {
        if (frame == 3)
        {
            // The record holds a pointer to this entry, so the change takes effect on the run in
            // frame 3, which is logged before it cancels.
            poll->cancelObject = m_Target;
            poll->cancelCall = RecordAndAct;
        }
        RunFrame(frame * 0.02, frame);
    }
    const std::vector<std::string> frame = {"pass 4", "pass 1", "pass 2", "poll", "pass 2", "pass 32"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(expected, m_Journal.entries);
    EXPECT_EQ(1, m_Journal.cleanups);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallManagerTest, RepeatingCallRunsAgainInThePassWhenItLandsBehindTheNextRecord)
{
    // The repeat lands behind "late" and is still due: it runs twice in one pass.
    Schedule("repeat", DCM::kDelayedAfterUpdate, 0.0f, 0.25f);
    Schedule("late", DCM::kDelayedAfterUpdate, 0.125f);
    SetTime(0.5, 1);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    // The first run moves "repeat" from 0 to 0.25, behind "late" at 0.125, where the pass meets it
    // again. After the second run it is due at 0.5, equal to the clock, but no record follows to
    // lead the pass on to it, so a third run waits for a later pass.
    EXPECT_EQ((std::vector<std::string>{"repeat", "late", "repeat"}), m_Journal.entries);
}

TEST_F(DelayedCallManagerTest, CallMayCancelTheNextRecordAndItselfDuringAPass)
{
    // "canceller" repeats and cancels every call of RecordB, the first of
    // which is the record the pass visits next; each cleanup runs once.
    Entry* canceller = Make("canceller");
    canceller->cancelObject = m_Target;
    canceller->cancelCall = RecordB;
    m_Calls->CallDelayed(RecordAndAct, m_Target, 0.0f, canceller, 2.0f, CountCleanup, DCM::kDelayedAfterUpdate);
    Schedule("next", DCM::kDelayedAfterUpdate, 0.0f, 0.0f, RecordB);
    Schedule("after", DCM::kDelayedAfterUpdate, 0.125f, 0.0f, RecordB);
    Schedule("other", DCM::kDelayedAfterUpdate, 0.125f);
    EXPECT_TRUE(m_Calls->HasDelayedCall(m_Target, RecordB, nullptr, nullptr));

    SetTime(1.0, 1);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    EXPECT_EQ((std::vector<std::string>{"canceller", "other"}), m_Journal.entries);
    // Two cleanups come from the cancelled RecordB calls and one from "other", which ran; the
    // repeating canceller has had none yet.
    EXPECT_EQ(3, m_Journal.cleanups);
    EXPECT_FALSE(m_Calls->HasDelayedCall(m_Target, RecordB, nullptr, nullptr));

    // Due again at 2: this time it cancels its own, already re-inserted, call.
    canceller->cancelCall = RecordAndAct;
    SetTime(2.0, 2);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    EXPECT_EQ(3u, m_Journal.entries.size());
    // The cancel supplies the canceller's single cleanup; the end of its run must not add a
    // second.
    EXPECT_EQ(4, m_Journal.cleanups);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

// The record's user data comes first and the caller's second. The two differ in type: an Entry and
// a std::string.
bool SameNumber(void* recordUserData, void* userData)
{
    return static_cast<Entry*>(recordUserData)->name == *static_cast<std::string*>(userData);
}

TEST_F(DelayedCallManagerTest, CancelFormsRemoveOnlyTheirRecordsAndRunCleanups)
{
    Object* other = Object::Produce(CLASS_EditorExtension, 0, kMemBaseObject, kCreateRegistered);
    Schedule("1", DCM::kDelayedAfterUpdate, 1.0f);
    Schedule("2", DCM::kDelayedAfterUpdate, 1.0f);
    Schedule("3", DCM::kDelayedAfterUpdate, 1.0f, 0.0f, RecordB);
    Schedule("4", DCM::kDelayedAfterUpdate, 1.0f, 0.0f, RecordAndAct);
    m_Calls->CallDelayed(Record, other, 1.0f, Make("other"), 0.0f, CountCleanup, DCM::kDelayedAfterUpdate);

    std::string two = "2";
    EXPECT_TRUE(m_Calls->HasDelayedCall(m_Target, Record, SameNumber, &two));
    m_Calls->CancelCallDelayed(m_Target, Record, SameNumber, &two);
    EXPECT_FALSE(m_Calls->HasDelayedCall(m_Target, Record, SameNumber, &two));
    EXPECT_TRUE(m_Calls->HasDelayedCall(m_Target, Record, nullptr, nullptr));
    // Five records less "2" leaves four. "1" has the same object and call function but fails the
    // match, so it stays.
    EXPECT_EQ(4u, m_Calls->GetCallCount());
    EXPECT_EQ(1, m_Journal.cleanups);

    m_Calls->CancelCallDelayed2(m_Target, Record, RecordB);
    EXPECT_EQ(2u, m_Calls->GetCallCount());
    EXPECT_EQ(3, m_Journal.cleanups);

    m_Calls->CancelAllCallDelayed(other);
    EXPECT_EQ(1u, m_Calls->GetCallCount());
    EXPECT_TRUE(m_Calls->HasDelayedCall(m_Target, RecordAndAct, nullptr, nullptr));
    EXPECT_EQ(4, m_Journal.cleanups);
    DestroySingleObject(other);
}

TEST_F(DelayedCallManagerTest, CallOfADestroyedObjectIsDroppedWithItsCleanup)
{
    Object* doomed = Object::Produce(CLASS_EditorExtension, 0, kMemBaseObject, kCreateRegistered);
    // The repeat rate would keep this record alive after a run, so an empty queue shows that it
    // was dropped because its object is gone.
    m_Calls->CallDelayed(Record, doomed, 0.0f, Make("doomed"), 1.0f, CountCleanup, DCM::kDelayedAfterUpdate);
    DestroySingleObject(doomed);
    SetTime(1.0, 1);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    EXPECT_TRUE(m_Journal.entries.empty());
    EXPECT_EQ(1, m_Journal.cleanups);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallManagerTest, ClearAllRunsOnlyRunOnClearCallsOfLiveObjects)
{
    Object* doomed = Object::Produce(CLASS_EditorExtension, 0, kMemBaseObject, kCreateRegistered);
    // With the clock at 0 and delays of 5, nothing here is due; only the clear can make these
    // calls run.
    Schedule("plain", DCM::kDelayedAfterUpdate, 5.0f);
    Schedule("on clear", DCM::kDelayedAfterUpdate | DCM::kDelayedRunOnClear, 5.0f);
    m_Calls->CallDelayed(Record, doomed, 5.0f, Make("gone"), 0.0f, CountCleanup, DCM::kDelayedRunOnClear);
    DestroySingleObject(doomed);

    // A call run by the clear schedules another: it is dropped with its cleanup.
    Entry* rescheduling = Make("rescheduling");
    rescheduling->scheduleName = "from clear";
    rescheduling->scheduleMode = DCM::kDelayedRunOnClear;
    m_Calls->CallDelayed(RecordAndAct, m_Target, 5.0f, rescheduling, 0.0f, CountCleanup, DCM::kDelayedRunOnClear);

    m_Calls->ClearAll();
    EXPECT_EQ((std::vector<std::string>{"on clear", "rescheduling"}), m_Journal.entries);
    // The four are "plain", "on clear", "gone" and "rescheduling". The cleanup of "from clear"
    // deletes its entry without counting.
    EXPECT_EQ(4, m_Journal.cleanups);
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(DelayedCallManagerTest, DestroyingTheManagerClearsItsCallsAndItsSlot)
{
    Schedule("on clear", DCM::kDelayedRunOnClear, 5.0f);
    Schedule("plain", DCM::kDelayedAfterUpdate, 5.0f);
    DestroySingleObject(m_Calls);
    m_Calls = nullptr;
    EXPECT_EQ(std::vector<std::string>{"on clear"}, m_Journal.entries);
    EXPECT_EQ(2, m_Journal.cleanups);
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

TEST_F(DelayedCallManagerTest, DestroyObjectDelayedDestroysAfterTheDelayOrOnClear)
{
    Object* later = Object::Produce(CLASS_EditorExtension, 0, kMemBaseObject, kCreateRegistered);
    Object* cleared = Object::Produce(CLASS_EditorExtension, 0, kMemBaseObject, kCreateRegistered);
    // The IDs are taken while the objects live. Afterwards the pointers can't be used, and a
    // lookup by ID tells whether the object still exists.
    const int laterID = later->GetInstanceID();
    const int clearedID = cleared->GetInstanceID();
    DestroyObjectDelayed(later, 0.5f);
    DestroyObjectDelayed(cleared, 10.0f);

    SetTime(0.25, 1);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    EXPECT_NE(nullptr, Object::IDToPointer(laterID));
    SetTime(0.5, 2);
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    EXPECT_EQ(nullptr, Object::IDToPointer(laterID));

    m_Calls->ClearAll();
    EXPECT_EQ(nullptr, Object::IDToPointer(clearedID));
}
} // namespace

TEST_F(DelayedCallManagerTest, AnArmedTrailThatDiesOutDestroysItsGameObjectAtTheNextRun)
{
    const bool playing = IsWorldPlaying();
    SetIsWorldPlaying(true);
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    TrailRenderer* trail = static_cast<TrailRenderer*>(Object::Produce(CLASS_TrailRenderer, 0, kMemBaseObject, kCreateRegistered));
    go->Reset();
    transform->Reset();
    trail->Reset();
    go->AddComponentInternal(transform);
    go->AddComponentInternal(trail);
    go->Activate();
    trail->SetAutodestruct(true);
    // Points live for one second: the one laid at 1.0 is gone by 2.2, while the one laid at 1.5
    // lasts until 2.5.
    trail->SetTime(1.0f);
    const int goID = go->GetInstanceID();
    SetTime(1.0, 1);
    Renderer::UpdateAllRenderersInternal();
    transform->SetLocalPosition(Vector3f(2, 0, 0));
    // This program builds no message handler tables: the move is told directly.
    trail->OnTransformChanged(kChangedPosition);
    SetTime(1.5, 2);
    Renderer::UpdateAllRenderersInternal();
    ASSERT_EQ(2u, trail->GetTrailPoints().size());
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    ASSERT_NE(nullptr, Object::IDToPointer(goID));
    SetTime(2.2, 3); // the first point expires: the trail is down to one
    Renderer::UpdateAllRenderersInternal();
    EXPECT_NE(nullptr, Object::IDToPointer(goID)) << "destroyed by the delayed calls, not at once";
    m_Calls->Update(DCM::kDelayedAfterUpdate);
    EXPECT_EQ(nullptr, Object::IDToPointer(goID));
    SetIsWorldPlaying(playing);
}
