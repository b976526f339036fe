// The engine's update manager over the kit's command thread: the thread
// group is started and stopped on that thread, every update runs the three
// stages in order, the systems are atlased ones, and the update counters and
// the solve's marks behave as the stand-in documents.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// A thread group that records what the kit asks of it.
class RecordingStageGroup : public HLRTThreadGroup
{
public:
    // Each override records first and forwards second, so the list shows the order in which the
    // calls arrived, whatever the base then does.
    void Init() override
    {
        Record(L"Init");
        HLRTThreadGroup::Init();
    }
    void Shutdown() override
    {
        Record(L"Shutdown");
        HLRTThreadGroup::Shutdown();
    }
    void Run(Enlighten::TaskProcessor* processors, const wchar_t* label) override
    {
        Record(label);
        HLRTThreadGroup::Run(processors, label);
    }
    // The base is not called: the tests keep the group on their stack, so a release only sets a
    // flag that can still be read afterwards.
    void Release() override { released = true; }
    // Runs on whichever thread calls the group, so one lock covers both the list and the counter.
    // The label is copied into a `std::wstring`, and its pointer need not stay valid.
    void Record(const wchar_t* what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(what);
        onMainThread += Thread::CurrentThreadIsMainThread() ? 1 : 0;
    }
    // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
    std::vector<std::wstring> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

    std::mutex mutex;
    std::vector<std::wstring> calls;
    int onMainThread = 0;
    bool released = false;
};

// The smallest core the manager accepts: one mandatory block, whose data pointer leads into this
// same object. Keep the record in place and alive while the core is in use, since a copy would
// still point at the first object's payload.
struct ManagerCoreRecord
{
    Enlighten::RadSystemCore core = {};
    uint8_t payload[Enlighten::kRadSystemCoreInfoSize] = {};
    explicit ManagerCoreRecord(uint64_t id)
    {
        Geo::GeoGuid guid;
        guid.A = id;
        // Layout of the payload: the GUID in bytes 0 to 15, these five 32-bit values in bytes 16
        // to 35, and zeros up to the end.
        const int32_t values[5] = {4, 4, 8, 4, 4};
        std::memcpy(payload, &guid, 16);
        std::memcpy(payload + 16, values, sizeof(values));
        core.mandatory.length = Enlighten::kRadSystemCoreInfoSize;
        core.mandatory.data = payload;
    }
    // Reads the GUID back from the payload, so the tests look systems up by exactly the key that
    // the record carries.
    Geo::GeoGuid Guid() const
    {
        Geo::GeoGuid guid;
        std::memcpy(&guid, payload, 16);
        return guid;
    }
};

// Sets the thread group alone; the other properties keep what their default construction gives
// them.
Enlighten::UpdateManagerProperties ManagerPropertiesWith(Enlighten::IThreadGroup* group)
{
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = group;
    return properties;
}

TEST(HLRTManager, TheCommandThreadDrivesTheGroupAndEveryUpdateRunsThreeStages)
{
    RecordingStageGroup group;
    // Set before `Create`, because `Init` then comes from another thread and a later write could
    // race with it.
    group.m_NumThreads = 2;
    HLRTManager* manager = HLRTManager::Create(ManagerPropertiesWith(&group));
    ASSERT_NE(nullptr, manager);
    manager->Update();
    manager->Update();
    // Releasing before the checks makes the record complete: `Shutdown` has to be in the list by
    // the time this returns.
    manager->Release();
    // Two updates of three stages give six labels, between one `Init` and one `Shutdown`: eight
    // entries. The lists are compared whole, so an extra, missing or swapped call fails the test.
    const std::vector<std::wstring> expected = {L"Init",
                                                L"Enlighten Input Lighting",
                                                L"Enlighten Solvers",
                                                L"Enlighten Dynamic Object Interpolation",
                                                L"Enlighten Input Lighting",
                                                L"Enlighten Solvers",
                                                L"Enlighten Dynamic Object Interpolation",
                                                L"Shutdown"};
    EXPECT_EQ(expected, group.Calls());
    EXPECT_EQ(0, group.onMainThread);
    EXPECT_TRUE(group.released);
}

TEST(HLRTManager, SystemsAreAtlasedAndReplacedByGuid)
{
    RecordingStageGroup group;
    HLRTManager* manager = HLRTManager::Create(ManagerPropertiesWith(&group));
    ManagerCoreRecord core(7);
    Enlighten::CpuSystem* first = manager->AllocateSystem(&core.core, nullptr, 1u);
    ASSERT_NE(nullptr, first);
    EXPECT_NE(nullptr, dynamic_cast<AtlasedSystem*>(first));
    // Allocating does not register: the GUID is unknown until the system is enqueued.
    EXPECT_FALSE(manager->HasSystem(core.Guid()));
    manager->EnqueueAddSystem(first);
    // Asked with no flush or update in between, so the manager has to know the GUID as soon as the
    // enqueue returns.
    EXPECT_TRUE(manager->HasSystem(core.Guid()));
    // A second system of the same GUID replaces the first (the first is freed).
    manager->EnqueueAddSystem(manager->AllocateSystem(&core.core, nullptr, 1u));
    manager->EnqueueRemoveSystem(core.Guid());
    EXPECT_FALSE(manager->HasSystem(core.Guid()));
    // A replacement counts as a second add and not as a removal, hence 2 and 1.
    EXPECT_EQ(2, manager->GetCommandCount(Enlighten::kCommandAddSystem));
    EXPECT_EQ(1, manager->GetCommandCount(Enlighten::kCommandRemoveSystem));

    // A zeroed core has a null mandatory block of length 0; the allocation must answer null
    // instead of handing out a system without data.
    Enlighten::RadSystemCore unreadable = {};
    EXPECT_EQ(nullptr, manager->AllocateSystem(&unreadable, nullptr, 1u));
    manager->Release();
}

TEST(HLRTManager, UpdateCountersDecideWhichUpdatesSolve)
{
    // One row: the counter a system starts with, then its counter and its lighting buffer's static
    // mark after each of three updates.
    struct Case
    {
        int32_t counter;
        int32_t after[3];
        bool staticAfter[3];
    };
    // A solve sets the lighting buffer; the second solve repeats the first
    // (no light reaches the system) and makes it static.
    const Case cases[] = {
        {-1, {-1, -1, -1}, {false, true, true}},
        {2, {1, 0, 0}, {false, true, true}},
        {1, {0, 0, 0}, {false, false, false}},
        {0, {0, 0, 0}, {false, false, false}},
    };
    // Traced for a start of 2: the first update solves and leaves 1, the second solves, leaves 0
    // and finds the same result, so the buffer turns static; the third solves nothing and changes
    // nothing. A start of 1 gives a single solve with nothing to repeat, so the mark stays false.
    // A start of -1 is never counted down and solves every time; 0 never solves.
    for (const Case& c : cases)
    {
        RecordingStageGroup group;
        group.m_NumThreads = 2;
        HLRTManager* manager = HLRTManager::Create(ManagerPropertiesWith(&group));
        ManagerCoreRecord core(9);
        // The static cast relies on the manager making `AtlasedSystem` objects, which the dynamic
        // cast in the test above checks.
        AtlasedSystem* system = static_cast<AtlasedSystem*>(manager->AllocateSystem(&core.core, nullptr, 1u));
        ASSERT_NE(nullptr, system);
        // Set while the manager does not hold the system yet, so no command can touch the counter
        // at the same time.
        system->SetUpdateCounter(c.counter);
        manager->EnqueueAddSystem(system);
        for (int update = 0; update < 3; ++update)
        {
            manager->Update();
            // Read straight after `Update`, without a flush: the update's solve has to be finished
            // when the call returns.
            EXPECT_EQ(c.after[update], system->GetUpdateCounter()) << c.counter << " update " << update;
            EXPECT_EQ(c.staticAfter[update], system->GetInputLightingBuffer()->IsStatic()) << c.counter << " update " << update;
        }
        // Sets the counter whatever it was, -1 and 0 included. No update follows, so it is still 5
        // when read and not yet counted down.
        manager->EnqueueSetAllUpdateCounters(5);
        manager->FlushCommands();
        EXPECT_EQ(5, system->GetUpdateCounter());
        manager->Release();
    }
}

TEST(HLRTManager, WorkerPropertiesReachTheSolve)
{
    RecordingStageGroup group;
    HLRTManager* manager = HLRTManager::Create(ManagerPropertiesWith(&group));
    Enlighten::UpdateManagerWorkerProperties properties;
    properties.m_IndirectOutputScale = 2.5f;
    manager->EnqueueSetWorkerProperties(properties);
    // Without this wait the applied properties could be read before the command thread has taken
    // them over.
    manager->FlushCommands();
    EXPECT_EQ(2.5f, manager->GetAppliedWorkerProperties().m_IndirectOutputScale);
    EXPECT_EQ(1, manager->GetCommandCount(Enlighten::kCommandSetWorkerProperties));
    manager->StopWorking();
    // Commands after stopping are dropped, and waiting returns at once.
    manager->EnqueueSetAllUpdateCounters(3);
    manager->FlushCommands();
    // A dropped command is not counted either. The release below also has to cope with a manager
    // that has already stopped.
    EXPECT_EQ(0, manager->GetCommandCount(Enlighten::kCommandSetAllUpdateCounters));
    manager->Release();
}
} // namespace
