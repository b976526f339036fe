/*
 * Runs bake jobs on a worker queue of its own and brings their results back to the owning thread.
 * AddJob claims a free slot, copies the job's identity into the key table and schedules
 * UpdateFunction, which executes the job on a worker, records the outcome and sets the slot's bit
 * in m_Finished. IntegrateCompletedJobs polls those bits, deals with the jobs whose groups have
 * completed and frees their slots. The masks m_Occupied and m_SlotsByType drive the scans and must
 * change together; they need no lock because they belong to the owner. A job that has run or was
 * aborted still holds its slot until that poll.
 */
#include "Runtime/Threads/JobManager/JobManager.h"

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const uint64_t kIntegrateBudgetNanoseconds = 6000000; // 0.006 s
const uint32_t kAllSlots = ~0u;

void DestroyJob(IQueueJob*& job)
{
    ORVIK_DELETE(job, kMemDefault);
}
} // namespace

// The owner's line and the worker's line of a slot.
static_assert(sizeof(JobManager::JobAndStatus) == 128, "a slot is two cache lines");
static_assert(JobManager::kMaxJobsInFlight == 32, "one bit per slot in a 32-bit mask");

std::string JobManager::m_WorkingDirectory = "Temp";

JobManager::JobManager()
{
    for (int i = 0; i < kMaxJobsInFlight; ++i)
    {
        m_Slots[i].finished = &m_Finished;
        m_Slots[i].bit = 1u << i;
    }
    CreateWorkingDirectory();
    // The pools are shared statics: the manager that finds none makes them and must also destroy
    // them.
    if (JobQueue::g_GroupPool == nullptr)
    {
        JobQueue::g_GroupPool = CreateAtomicStack();
        JobQueue::g_JobPool = CreateAtomicStack();
        m_OwnsJobPools = true;
    }
    m_JobQueue = ORVIK_NEW(JobQueue, kMemEditorGi)(systeminfo::GetNumberOfCores(), -1, "BakingJobs");
    m_JobQueue->SetThreadPriority(kBelowNormalPriority);
    // Bake jobs are long: a worker sleeps as soon as it finds no more.
    m_JobQueue->SetLookAfterWork(false);
}

JobManager::~JobManager()
{
    // Jobs still in flight are asked to stop and finish before the workers do.
    AbortJobs();
    // Each step clears the lowest set bit: a mask of 0b1010 visits slot 1, then slot 3.
    for (uint32_t occupied = m_Occupied; occupied != 0; occupied &= occupied - 1)
        m_JobQueue->WaitForJobGroup(m_Slots[__builtin_ctz(occupied)].group);
    // The queue goes before the jobs, since its workers read the slots. Jobs that were never
    // integrated are destroyed without Integrate or HandleFailure.
    ORVIK_DELETE(m_JobQueue, kMemEditorGi);
    for (JobAndStatus& slot : m_Slots)
        DestroyJob(slot.job);
    // Destroyed after the queue that uses them.
    if (m_OwnsJobPools)
    {
        DestroyAtomicStack(JobQueue::g_GroupPool);
        DestroyAtomicStack(JobQueue::g_JobPool);
        JobQueue::g_GroupPool = nullptr;
        JobQueue::g_JobPool = nullptr;
    }
}

// A type outside the table gives an empty mask, so the public queries accept any type value.
uint32_t JobManager::SlotsOfType(QueueJobType type) const
{
    const int index = static_cast<int>(type);
    return index >= 0 && index < kConcurrentJobsTableSize ? m_SlotsByType[index] : 0;
}

// A null hash or key matches everything. The result has one bit per matching slot, 0 for none.
uint32_t JobManager::MatchingSlots(QueueJobType type, const Hash128* hash, const int* key) const
{
    uint32_t found = 0;
    for (uint32_t ofType = SlotsOfType(type); ofType != 0; ofType &= ofType - 1)
    {
        const int index = __builtin_ctz(ofType);
        if ((key == nullptr || m_Keys[index].key == *key) && (hash == nullptr || m_Keys[index].hash == *hash))
            found |= 1u << index;
    }
    return found;
}

// Call it only once the slot's group has completed, as the worker uses the job until then. The old
// key may stay behind, because the scans start from the masks and skip free slots.
void JobManager::FreeSlot(int index)
{
    JobAndStatus& slot = m_Slots[index];
    DestroyJob(slot.job);
    slot.group = JobGroupID();
    m_Occupied &= ~slot.bit;
    m_SlotsByType[m_Keys[index].type] &= ~slot.bit;
}

bool JobManager::AddJob(IQueueJob* job)
{
    if (job == nullptr)
        return false;
    const QueueJobType type = job->GetType();
    // Looked up before the new job has a slot, so a match is always another job.
    if (MatchingSlots(type, &job->m_InputHash, &job->m_Key) != 0)
    {
        WarningString(Format("Warning: Job (%s) could not be added - job already in flight.", JobTypeToFriendlyName(type).c_str()));
        DestroyJob(job);
        return false;
    }

    // A type with as many jobs in flight as its limit is refused, as is any
    // job once every slot is taken.
    const uint32_t limit = GetNumConcurrentJobsPerType(m_ConcurrentJobsType, type);
    // A limit of 0 refuses even the first job, as 0 >= 0. The unchecked m_SlotsByType[type] below
    // relies on this for types outside the table.
    if (m_Occupied == kAllSlots || static_cast<uint32_t>(__builtin_popcount(SlotsOfType(type))) >= limit)
    {
        WarningString("Warning: Job could not be added - no free slot.");
        DestroyJob(job);
        return false;
    }

    // The lowest free slot: with 0b1011 occupied, the lowest zero is bit 2. The full mask was
    // refused above, which matters because __builtin_ctz is undefined for 0.
    const int index = __builtin_ctz(~m_Occupied);
    JobAndStatus& slot = m_Slots[index];
    SlotKey& key = m_Keys[index];
    slot.job = job;
    key.type = type;
    key.hash = job->m_InputHash;
    key.key = job->m_Key;
    m_Occupied |= slot.bit;
    m_SlotsByType[type] |= slot.bit;
    // Resets what the slot's previous job left behind. Relaxed stores are enough, since no worker
    // knows of the slot until it is scheduled.
    slot.status.store(kJobQueued, std::memory_order_relaxed);
    slot.abort.store(false, std::memory_order_relaxed);
    slot.progress.store(0.0f, std::memory_order_relaxed);
    slot.executeTime.store(0, std::memory_order_relaxed);
    // Scheduling publishes the slot to the worker.
    slot.group = m_JobQueue->ScheduleJob(&JobManager::UpdateFunction, &slot, JobGroupID(), kJobPriorityNormal);
    return true;
}

void JobManager::UpdateFunction(void* data)
{
    JobAndStatus* slot = static_cast<JobAndStatus*>(data);
    if (slot == nullptr || slot->job == nullptr)
        return;
    const ABSOLUTE_TIME start = GetAbsoluteTime();
    slot->status.store(kJobExecuting, std::memory_order_release);
    IQueueJob::JobInfo info;
    info.abort = &slot->abort;
    info.progress = &slot->progress;
    // The abort flag is not tested first: a job aborted while queued still enters Execute and has
    // to poll the flag itself.
    IQueueJob::InvokeExecuteJob(*slot->job, &info);
    slot->executeTime.store(SubtractAbsoluteTimeClamp(GetAbsoluteTime(), start), std::memory_order_relaxed);
    // Released after the error code and execute time are written, so an owner that acquires this
    // status sees both.
    slot->status.store(slot->job->m_ErrorCode == 0 ? kJobSucceeded : kJobFailed, std::memory_order_release);
    // Set last, but still inside the job's function, so the bit can be visible shortly before the
    // group counts as completed. The poll therefore checks the group as well.
    if (slot->finished != nullptr)
        slot->finished->fetch_or(slot->bit, std::memory_order_release);
}

int JobManager::IntegrateCompletedJobs()
{
    const bool budgeted = m_ConcurrentJobsType == kConcurrentJobsMin || m_ConcurrentJobsType == kConcurrentJobsLow;
    const ABSOLUTE_TIME start = budgeted ? GetAbsoluteTime() : 0;
    // Only the slots whose jobs have run can have completed groups. Those
    // whose groups have are taken off the finished bits at once (the slots
    // stay occupied, so no new job can set their bits meanwhile), then
    // integrated in slot order.
    uint32_t ready = 0;
    for (uint32_t finished = m_Finished.load(std::memory_order_acquire); finished != 0; finished &= finished - 1)
    {
        const JobAndStatus& slot = m_Slots[__builtin_ctz(finished)];
        // A finished bit whose group has not completed yet is left set and looked at again on the
        // next call.
        if ((m_Occupied & slot.bit) != 0 && JobQueue::HasJobGroupCompleted(slot.group))
            ready |= slot.bit;
    }
    if (ready == 0)
        return 0;
    // Clears just the bits taken; workers may be setting others at the same moment, hence the
    // atomic AND rather than a store.
    m_Finished.fetch_and(~ready, std::memory_order_relaxed);

    int integrated = 0;
    for (; ready != 0; ready &= ready - 1)
    {
        const int index = __builtin_ctz(ready);
        JobAndStatus& slot = m_Slots[index];
        // Tested before each job, never during one, so a long Integrate can overrun the budget.
        // With jobs of 4 ms each, the tests see about 0, 4 and 8 ms: two are integrated and the
        // third waits. Its bit is still in ready at this point, so putting ready back covers it
        // and all later ones.
        if (budgeted && GetProfileTime(SubtractAbsoluteTimeClamp(GetAbsoluteTime(), start)) > kIntegrateBudgetNanoseconds)
        {
            // The rest wait for the next call.
            m_Finished.fetch_or(ready, std::memory_order_relaxed);
            return integrated;
        }

        const int status = slot.status.load(std::memory_order_acquire);
        const bool aborted = slot.abort.load(std::memory_order_acquire);
        // An aborted job gets neither call, whatever its status; it is just freed below.
        if (status == kJobFailed && !aborted)
            slot.job->HandleFailure();
        else if (status == kJobSucceeded && !aborted)
        {
            // Timed only for a job that logs its timings.
            const bool logTimings = slot.job->DoLogTimings();
            const ABSOLUTE_TIME integrateStart = logTimings ? GetAbsoluteTime() : 0;
            if (!slot.job->Integrate())
                ErrorString(Format("Integrate failed on %s job.", JobTypeToFriendlyName(m_Keys[index].type).c_str()));
            if (logTimings)
            {
                const uint64_t integrateTicks = SubtractAbsoluteTimeClamp(GetAbsoluteTime(), integrateStart);
                const uint64_t executeTicks = slot.executeTime.load(std::memory_order_relaxed);
                LogString(slot.job->GetFinishLogString(executeTicks, integrateTicks));
            }
            // Counts the job even when Integrate returned false; failed and aborted jobs are not
            // counted.
            ++integrated;
        }
        // Frees the slot on every outcome, making room for AddJob.
        FreeSlot(index);
    }
    return integrated;
}

bool JobManager::IsJobInFlight(QueueJobType type, const Hash128& hash, int key) const
{
    return MatchingSlots(type, &hash, &key) != 0;
}

bool JobManager::IsJobInFlight(QueueJobType type, const Hash128& hash) const
{
    return MatchingSlots(type, &hash, nullptr) != 0;
}

bool JobManager::IsJobInFlight(QueueJobType type, int key) const
{
    return MatchingSlots(type, nullptr, &key) != 0;
}

bool JobManager::IsJobInFlight(QueueJobType type) const
{
    return SlotsOfType(type) != 0;
}

bool JobManager::HasAvailableJobSlot(QueueJobType type) const
{
    const uint32_t limit = GetNumConcurrentJobsPerType(m_ConcurrentJobsType, type);
    // The same two conditions as in AddJob; keep them in step.
    return m_Occupied != kAllSlots && static_cast<uint32_t>(__builtin_popcount(SlotsOfType(type))) < limit;
}

void JobManager::WaitForJobType(QueueJobType type)
{
    // Jobs are only waited for here. Their slots stay occupied and their finished bits stay set
    // until the next poll.
    for (uint32_t ofType = SlotsOfType(type); ofType != 0; ofType &= ofType - 1)
    {
        JobAndStatus& slot = m_Slots[__builtin_ctz(ofType)];
        m_JobQueue->WaitForJobGroup(slot.group);
        slot.group = JobGroupID();
    }
}

// Gives the sum, not the average: jobs at 0.5 and 0.25 return 0.75 with count 2, and the caller
// divides. A job that has run but is not yet integrated is still included; with no jobs both are
// 0.
float JobManager::GetProgress(QueueJobType type, int& count) const
{
    const uint32_t ofType = SlotsOfType(type);
    float sum = 0.0f;
    for (uint32_t bits = ofType; bits != 0; bits &= bits - 1)
        sum += m_Slots[__builtin_ctz(bits)].progress.load(std::memory_order_relaxed);
    count = __builtin_popcount(ofType);
    return sum;
}

// Raises the flags and returns without waiting. The slots stay occupied, so an aborted job still
// counts against its type's limit and as a duplicate until it is polled.
void JobManager::AbortJobs()
{
    for (uint32_t occupied = m_Occupied; occupied != 0; occupied &= occupied - 1)
        m_Slots[__builtin_ctz(occupied)].Abort();
}

void JobManager::AbortJobs(QueueJobType type)
{
    for (uint32_t ofType = SlotsOfType(type); ofType != 0; ofType &= ofType - 1)
        m_Slots[__builtin_ctz(ofType)].Abort();
}

bool JobManager::CreateDirectory(const std::string& path)
{
    if (CreateDirectoryRecursive(path))
        return true;
    ErrorString(Format("Failed to create %s directory.", path.c_str()));
    return false;
}

void JobManager::SetWorkingDirectory(const std::string& path)
{
    // The path is kept even if the directory cannot be created; the failure is only logged.
    m_WorkingDirectory = path;
    CreateDirectory(m_WorkingDirectory);
}

bool JobManager::CreateWorkingDirectory()
{
    return CreateDirectory(m_WorkingDirectory);
}
