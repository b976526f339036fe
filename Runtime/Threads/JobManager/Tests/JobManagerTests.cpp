/*
 * Tests the job type tables, the job file format and the job manager's life cycle of a job:
 * admission, execution, abort, integration and release. A scripted job counts what happens to it
 * in a record owned by the test, and the record's gate holds jobs inside Execute so that the test
 * can look at them in flight. A typical test closes the gate, adds jobs, checks the manager, opens
 * the gate, waits for the type and then integrates. The record is declared before the manager so
 * that it outlives every job.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/File.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Threads/JobManager/JobManager.h"
#include "Runtime/Threads/JobManager/QueueJobTypes.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// What the test jobs did, shared with the test.
struct JobRecord
{
    std::atomic<int> executed{0};
    std::atomic<int> integrated{0};
    std::atomic<int> failuresHandled{0};
    // Counted by the destructor, so it also covers jobs that were refused, failed or aborted.
    std::atomic<int> destroyed{0};
    std::atomic<int> sawAbort{0};
    // Execute waits until this opens.
    std::atomic<bool> gate{true};
};

// A job whose course is set through its public fields. They are plain members that Execute reads
// without a lock, so a test sets them before AddJob hands the job over.
class TestJob : public IQueueJob
{
public:
    // Two jobs of one type are duplicates only if key and hash byte both agree, so tests vary
    // either one to get distinct jobs.
    TestJob(QueueJobType type, JobRecord& record, int key = 0, uint8_t hashByte = 1)
        : IQueueJob(Hash128(&hashByte, 1), key), m_Type(type), m_Record(record)
    {
    }
    ~TestJob() override { m_Record.destroyed.fetch_add(1); }

    QueueJobType GetType() const override { return m_Type; }
    int Execute(JobInfo& info) override
    {
        // A negative value means that no progress is reported. The store comes before the gate, so
        // the value can be seen while the job is held.
        if (m_Progress >= 0.0f && info.progress != nullptr)
            info.progress->store(m_Progress);
        while (!m_Record.gate.load())
            std::this_thread::yield();
        // This wait has no time limit: a job with the flag set ends only once it is aborted.
        if (m_WaitForAbort)
        {
            while (!DidCurrentJobOnThisThreadGetAborted())
                std::this_thread::yield();
            m_Record.sawAbort.fetch_add(1);
        }
        m_Record.executed.fetch_add(1);
        return m_Result;
    }
    bool Integrate() override
    {
        if (m_IntegrateMilliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_IntegrateMilliseconds));
        // Counted before the result is returned, so a refused integration is included.
        m_Record.integrated.fetch_add(1);
        return m_IntegrateResult;
    }
    void HandleFailure() const override { m_Record.failuresHandled.fetch_add(1); }

    QueueJobType m_Type;
    JobRecord& m_Record;
    // Anything but 0 makes the job a failed one, which gets HandleFailure instead of Integrate.
    int m_Result = 0;
    bool m_IntegrateResult = true;
    int m_IntegrateMilliseconds = 0;
    bool m_WaitForAbort = false;
    float m_Progress = -1.0f;
};

// The manager owns the job once it is passed to AddJob, even when it is refused, so tests never
// delete it. They keep the pointer only to set fields beforehand.
TestJob* NewJob(QueueJobType type, JobRecord& record, int key = 0, uint8_t hashByte = 1)
{
    return ORVIK_NEW(TestJob, kMemDefault)(type, record, key, hashByte);
}

// Integrates until `count` jobs were freed, for at most ten seconds.
int IntegrateAll(JobManager& manager, JobRecord& record, int count)
{
    // The sum of what the manager reported, which leaves out failed and aborted jobs. On a timeout
    // the sum so far is returned, so a stuck job shows up as a wrong count in the caller instead
    // of a hang.
    int integrated = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (record.destroyed.load() < count && std::chrono::steady_clock::now() < deadline)
        integrated += manager.IntegrateCompletedJobs();
    return integrated;
}

// The working directory is static in JobManager, so setting it once before the first test serves
// them all. A test that changes it has to put it back.
class JobManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { JobManager::SetWorkingDirectory(GetTestHome() + "/jobmanager-temp"); }
};
} // namespace

TEST(QueueJobTypes, LookupsScanFromTheFirstType)
{
    struct Case
    {
        const char* text;
        bool fourCC;
        // The cases cover case-insensitive matches, codes and names that are only a prefix of an
        // entry, and texts that two entries share.
        int expected;
    } const cases[] = {
        {"bkao", true, kJobBakeAO},
        {"INVL", true, kJobReflectionProbesUnused},
        {"ENGM", true, kJobCreateGeometry},
        {"BKA", true, kJobInvalid},
        {"", true, kJobInvalid},
        {"reflection probes", false, kJobReflectionProbes},
        {"Invalid Job", false, kJobInvalid},
        {"OPENRL RENDER", false, kJobRender},
        {"Bake", false, kJobInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.fourCC ? FourCCToJobType(c.text) : FriendlyNameToJobType(c.text)) << c.text;

    // Every type but the one sharing the invalid type's texts maps back from its code.
    for (int type = 0; type < kJobInvalid; ++type)
    {
        if (type == kJobReflectionProbesUnused)
            continue;
        // The loop ends before kJobInvalid because its code does not map back: "INVL" finds type
        // 25 first.
        EXPECT_EQ(type, FourCCToJobType(JobTypeToFourCC(static_cast<QueueJobType>(type)))) << type;
    }
}

TEST(QueueJobTypes, TextsOfTheSharedAndOutOfRangeTypes)
{
    // Type 25 has an entry of its own and keeps its own name, while 40 and -3 take all three texts
    // from entry 28.
    struct Case
    {
        int type;
        const char* extension;
        const char* name;
        const char* fourCC;
    } const cases[] = {
        {25, "invalid", "Reflection Probes", "INVL"}, {28, "invalid", "Invalid Job", "INVL"}, {40, "invalid", "Invalid Job", "INVL"},
        {-3, "invalid", "Invalid Job", "INVL"},       {14, "bakeao", "Bake AO", "BKAO"},
    };
    for (const Case& c : cases)
    {
        const QueueJobType type = static_cast<QueueJobType>(c.type);
        EXPECT_EQ(c.extension, JobTypeToExtension(type)) << c.type;
        EXPECT_EQ(c.name, JobTypeToFriendlyName(type)) << c.type;
        EXPECT_EQ(c.fourCC, JobTypeToFourCC(type)) << c.type;
    }
}

TEST(QueueJobTypes, ConcurrencyLimits)
{
    struct Case
    {
        // Plain ints, so that the table can hold type values the enum does not name.
        int profile;
        int type;
        uint32_t limit;
    } const cases[] = {
        {kConcurrentJobsMin, kJobCreateGeometry, 1},
        {kConcurrentJobsLow, kJobCreateGeometry, kUnlimitedConcurrentJobs},
        {kConcurrentJobsLow, kJobClustering, 2},
        {kConcurrentJobsLow, kJobReflectionProbes, 1},
        {kConcurrentJobsHigh, kJobTrimCache, 1},
        {kConcurrentJobsHigh, kJobClustering, kUnlimitedConcurrentJobs},
        {kConcurrentJobsHigh, kJobInvalid, kUnlimitedConcurrentJobs},
        // Past the tables' types, and outside the tables altogether.
        {kConcurrentJobsLow, 29, 0},
        {kConcurrentJobsHigh, 31, 0},
        {kConcurrentJobsHigh, 40, 0},
        {kConcurrentJobsMin, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.limit, GetNumConcurrentJobsPerType(static_cast<ConcurrentJobsType>(c.profile), static_cast<QueueJobType>(c.type)))
            << c.profile << " " << c.type;

    LogCapture log;
    // 3 is one past the last profile. The type itself is valid, so the 0 can only come from the
    // unknown profile.
    EXPECT_EQ(0u, GetNumConcurrentJobsPerType(static_cast<ConcurrentJobsType>(3), kJobCreateGeometry));
    EXPECT_EQ(1, log.Count("Unknown concurrent jobs type.", LogType_Error));
}

TEST(IQueueJob, NamesAndLogTexts)
{
    JobRecord record;
    TestJob job(kJobBakeAO, record);
    // Multiples of 17 have two equal hex digits: 1 gives 11, 10 gives aa and 15 gives ff. A
    // swapped or dropped byte would show in the text.
    for (uint8_t i = 0; i < 16; ++i)
        job.m_InputHash.hashData.bytes[i] = static_cast<uint8_t>(i * 17);
    const std::string digits = "00112233445566778899aabbccddeeff";
    EXPECT_EQ(digits + ".bakeao", job.GetFileName());
    EXPECT_EQ("Started  Bake AO job, hash: 0x" + digits, job.GetStartLogString());
    // The durations start as nanoseconds: 1500000000 is 1.50 s and 250000000 is 0.25 s.
    EXPECT_EQ("Finished Bake AO job, hash: 0x" + digits + " (1.50s execute, 0.25s integrate)",
              job.GetFinishLogString(ProfileTimeToAbsoluteTime(1500000000), ProfileTimeToAbsoluteTime(250000000)));
    EXPECT_EQ("Unspecified error.", job.GetErrorString(7));
    // The test's own thread is running no job, which has to read as not aborted.
    EXPECT_FALSE(IQueueJob::DidCurrentJobOnThisThreadGetAborted());
}

// Pins the file byte for byte: 4 of magic, 4 of code, 16 of hash, 4 of key, 4 of error code and 8
// extra, 40 in all. A change to the order or width of a field breaks this test and the reading of
// existing files.
TEST(IQueueJob, JobFileLayout)
{
    JobRecord record;
    TestJob job(kJobBakeAO, record, -2);
    for (uint8_t i = 0; i < 16; ++i)
        job.m_InputHash.hashData.bytes[i] = static_cast<uint8_t>(0xA0 + i);
    job.m_ErrorCode = 0x01020304;
    for (uint8_t i = 0; i < 8; ++i)
        job.m_Extra[i] = static_cast<uint8_t>(0x50 + i);

    // The literal is split after \x0C because B is a hex digit and would otherwise be read as part
    // of the escape.
    std::string expected("\x6D\xAD\x02\x0C"
                         "BKAO",
                         8);
    for (uint8_t i = 0; i < 16; ++i)
        expected += static_cast<char>(0xA0 + i);
    // Both numbers are stored with the low byte first: -2 is FE FF FF FF, and 0x01020304 is 04 03
    // 02 01.
    expected += std::string("\xFE\xFF\xFF\xFF\x04\x03\x02\x01", 8);
    // The extra bytes 0x50 to 0x57 are the letters P to W.
    expected += "PQRSTUVW";

    const std::string folder = ScratchFolder("jobfiles");
    const std::string path = folder + "/layout.bakeao";
    ASSERT_TRUE(job.Serialise(path));
    EXPECT_EQ(expected, ReadFileContent(path));

    TestJob read(kJobBakeAO, record);
    ASSERT_TRUE(read.Deserialise(path));
    EXPECT_EQ(job.m_InputHash, read.m_InputHash);
    EXPECT_EQ(-2, read.m_Key);
    EXPECT_EQ(0x01020304, read.m_ErrorCode);
    EXPECT_EQ(0, std::memcmp(job.m_Extra, read.m_Extra, 8));

    // Files that are not this job's are not read.
    struct Case
    {
        const char* name;
        std::string content;
        // The type of the job that does the reading. In the "code" case the file is intact but
        // belongs to another type.
        QueueJobType type;
    } const cases[] = {
        {"magic", std::string("\x6D\xAD\x02\x0D", 4) + expected.substr(4), kJobBakeAO},
        {"code", expected, kJobBakeDirect},
        {"short", expected.substr(0, 39), kJobBakeAO},
        {"header", expected.substr(0, 6), kJobBakeAO},
    };
    for (const Case& c : cases)
    {
        const std::string casePath = folder + "/" + c.name;
        ASSERT_TRUE(WriteFileContent(casePath, c.content));
        TestJob other(c.type, record);
        EXPECT_FALSE(other.Deserialise(casePath)) << c.name;
    }
    TestJob missing(kJobBakeAO, record);
    EXPECT_FALSE(missing.Deserialise(folder + "/missing"));
    // Serialise does not create the folder, so the file cannot be opened.
    EXPECT_FALSE(job.Serialise(folder + "/no-folder/x.bakeao"));
}

TEST_F(JobManagerTest, AdmissionByProfileAndLimit)
{
    struct Case
    {
        ConcurrentJobsType profile;
        QueueJobType type;
        // The limit of the profile, capped at 32: an unlimited type still runs out of slots there,
        // so 8 of the 40 jobs are refused.
        int admitted;
    } const cases[] = {
        {kConcurrentJobsMin, kJobTrimCache, 1},        {kConcurrentJobsLow, kJobTrimCache, 1},
        {kConcurrentJobsHigh, kJobTrimCache, 1},       {kConcurrentJobsLow, kJobClustering, 2},
        {kConcurrentJobsHigh, kJobClustering, 32},     {kConcurrentJobsMin, kJobCreateGeometry, 1},
        {kConcurrentJobsHigh, kJobCreateGeometry, 32},
    };
    for (const Case& c : cases)
    {
        JobRecord record;
        // The gate is closed before any job is added. Otherwise early jobs could finish and blur
        // what is in flight.
        record.gate = false;
        JobManager manager;
        EXPECT_EQ(kConcurrentJobsLow, manager.GetConcurrentJobsType());
        manager.SetConcurrentJobsType(c.profile);
        LogCapture log;
        int admitted = 0;
        for (int key = 0; key < 40; ++key)
            admitted += manager.AddJob(NewJob(c.type, record, key)) ? 1 : 0;
        EXPECT_EQ(c.admitted, admitted) << c.profile << " " << c.type;
        EXPECT_EQ(40 - c.admitted, log.Count("Warning: Job could not be added - no free slot.")) << c.type;
        // Refused jobs are freed within AddJob, while the admitted ones are still held at the
        // gate.
        EXPECT_EQ(40 - c.admitted, record.destroyed.load());
        EXPECT_FALSE(manager.HasAvailableJobSlot(c.type));
        // Key 0 is added first and always gets in. Key 39 comes last, when the limit has been
        // reached.
        EXPECT_TRUE(manager.IsJobInFlight(c.type, 0));
        EXPECT_FALSE(manager.IsJobInFlight(c.type, 39));
        // The gate must open before the wait, or the jobs would never finish and the wait would
        // never return.
        record.gate = true;
        manager.WaitForJobType(c.type);
        EXPECT_EQ(c.admitted, manager.IntegrateCompletedJobs());
        EXPECT_TRUE(manager.HasAvailableJobSlot(c.type));
    }
}

TEST_F(JobManagerTest, DuplicatesAreRefused)
{
    JobRecord record;
    record.gate = false;
    JobManager manager;
    // The job in flight that the others are compared with: type, key 1 and hash byte 7. Changing
    // just one of the three is enough for the next jobs to be admitted.
    ASSERT_TRUE(manager.AddJob(NewJob(kJobCreateGeometry, record, 1, 7)));
    LogCapture log;
    EXPECT_FALSE(manager.AddJob(NewJob(kJobCreateGeometry, record, 1, 7)));
    EXPECT_EQ(1, log.Count("Warning: Job (Create Geometry) could not be added - job already in flight.", LogType_Warning));
    EXPECT_EQ(1, record.destroyed.load());
    EXPECT_TRUE(manager.AddJob(NewJob(kJobCreateGeometry, record, 2, 7)));
    EXPECT_TRUE(manager.AddJob(NewJob(kJobCreateGeometry, record, 1, 8)));
    EXPECT_TRUE(manager.AddJob(NewJob(kJobCreateSystem, record, 1, 7)));
    EXPECT_FALSE(manager.AddJob(nullptr));

    // Equals the hash that a test job makes from the single byte 7: that byte first, the rest
    // zero.
    Hash128 seven;
    seven.hashData.bytes[0] = 7;
    EXPECT_TRUE(manager.IsJobInFlight(kJobCreateGeometry, seven, 2));
    EXPECT_FALSE(manager.IsJobInFlight(kJobCreateGeometry, seven, 3));
    EXPECT_TRUE(manager.IsJobInFlight(kJobCreateSystem, seven));
    EXPECT_FALSE(manager.IsJobInFlight(kJobCreateSystem, Hash128()));
    EXPECT_FALSE(manager.IsJobInFlight(kJobBakeAO));
    record.gate = true;
    // Five jobs are freed in total, but the refused duplicate was never integrated, which leaves
    // four.
    EXPECT_EQ(4, IntegrateAll(manager, record, 5));
    EXPECT_EQ(4, record.integrated.load());
}

TEST_F(JobManagerTest, AnIntegratedJobLeavesNothingInItsSlot)
{
    // The first slot is freed at integration and taken by the next job, of
    // another type: the first job's type, hash, key and progress are gone.
    JobRecord record;
    JobManager manager;
    TestJob* first = NewJob(kJobBakeAO, record, 3, 9);
    // A value that would be noticed if the next job in the slot inherited it.
    first->m_Progress = 0.5f;
    ASSERT_TRUE(manager.AddJob(first));
    manager.WaitForJobType(kJobBakeAO);
    EXPECT_EQ(1, manager.IntegrateCompletedJobs());

    record.gate = false;
    ASSERT_TRUE(manager.AddJob(NewJob(kJobBakeDirect, record, 3, 9)));
    int count = 0;
    // This job reports no progress of its own, so anything above 0 would be left over from the
    // first one.
    EXPECT_EQ(0.0f, manager.GetProgress(kJobBakeDirect, count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(0.0f, manager.GetProgress(kJobBakeAO, count));
    EXPECT_EQ(0, count);
    EXPECT_FALSE(manager.IsJobInFlight(kJobBakeAO));
    EXPECT_TRUE(manager.HasAvailableJobSlot(kJobBakeAO));
    // The same job again is no duplicate, and counts against its type alone.
    ASSERT_TRUE(manager.AddJob(NewJob(kJobBakeAO, record, 3, 9)));
    EXPECT_TRUE(manager.IsJobInFlight(kJobBakeAO, 3));
    record.gate = true;
    // The wait is for three freed jobs, but the first was integrated above, so only two are
    // counted here.
    EXPECT_EQ(2, IntegrateAll(manager, record, 3));
}

// One job for each outcome: a failed result, a refused integration, an abort and a plain success.
// The aborted job has a type of its own so that AbortJobs can pick it out.
TEST_F(JobManagerTest, OutcomesAtIntegration)
{
    JobRecord record;
    record.gate = false;
    JobManager manager;
    manager.SetConcurrentJobsType(kConcurrentJobsHigh);
    TestJob* failing = NewJob(kJobBakeAO, record, 1);
    failing->m_Result = 5;
    TestJob* refusing = NewJob(kJobBakeAO, record, 2);
    refusing->m_IntegrateResult = false;
    TestJob* aborted = NewJob(kJobBakeDirect, record, 3);
    TestJob* fine = NewJob(kJobBakeAO, record, 4);
    for (TestJob* job : {failing, refusing, aborted, fine})
        ASSERT_TRUE(manager.AddJob(job));
    // Called while the gate is closed, so the job cannot have finished before the abort. It does
    // not look at the abort and still runs to the end with result 0, yet it must not be
    // integrated.
    manager.AbortJobs(kJobBakeDirect);
    record.gate = true;
    manager.WaitForJobType(kJobBakeAO);
    manager.WaitForJobType(kJobBakeDirect);
    EXPECT_EQ(4, record.executed.load());

    LogCapture log;
    // The refused integration still counts: two integrated, one failed, one discarded.
    EXPECT_EQ(2, manager.IntegrateCompletedJobs());
    EXPECT_EQ(1, log.Count("Integrate failed on Bake AO job.", LogType_Error));
    EXPECT_EQ(1, record.failuresHandled.load());
    EXPECT_EQ(2, record.integrated.load());
    // All four are freed, whatever their outcome.
    EXPECT_EQ(4, record.destroyed.load());
    EXPECT_FALSE(manager.IsJobInFlight(kJobBakeAO));
    EXPECT_FALSE(manager.IsJobInFlight(kJobBakeDirect));
}

// Low and Min limit the time spent in one integration call, while High integrates everything that
// is ready.
TEST_F(JobManagerTest, IntegrationBudget)
{
    // Four jobs whose integration takes 4 ms each, of four types so that Min admits them all.
    const QueueJobType types[4] = {kJobCreateGeometry, kJobCreateSystem, kJobLayoutSystems, kJobAtlassing};
    struct Case
    {
        ConcurrentJobsType profile;
        bool budgeted;
    } const cases[] = {{kConcurrentJobsLow, true}, {kConcurrentJobsMin, true}, {kConcurrentJobsHigh, false}};
    for (const Case& c : cases)
    {
        JobRecord record;
        JobManager manager;
        manager.SetConcurrentJobsType(c.profile);
        for (int i = 0; i < 4; ++i)
        {
            TestJob* job = NewJob(types[i], record, i);
            job->m_IntegrateMilliseconds = 4;
            ASSERT_TRUE(manager.AddJob(job));
        }
        // All jobs have to be finished first, so that only the budget can keep the call from
        // taking all four.
        for (QueueJobType type : types)
            manager.WaitForJobType(type);
        const int first = manager.IntegrateCompletedJobs();
        if (c.budgeted)
        {
            // Stops once more than 6 ms have passed: after the second job, or
            // the first on a slow machine.
            EXPECT_GE(first, 1) << c.profile;
            EXPECT_LE(first, 2) << c.profile;
            EXPECT_TRUE(manager.IsJobInFlight(kJobAtlassing));
            EXPECT_EQ(4 - first, IntegrateAll(manager, record, 4)) << c.profile;
        }
        else
        {
            EXPECT_EQ(4, first);
        }
        EXPECT_EQ(4, record.integrated.load());
    }
}

TEST_F(JobManagerTest, AbortAndProgressWhileExecuting)
{
    JobRecord record;
    JobManager manager;
    // Both jobs stay in Execute until the abort, which keeps their progress readable for as long
    // as the test needs.
    TestJob* waiting = NewJob(kJobClustering, record, 1);
    waiting->m_WaitForAbort = true;
    waiting->m_Progress = 0.25f;
    TestJob* other = NewJob(kJobClustering, record, 2);
    other->m_WaitForAbort = true;
    other->m_Progress = 0.5f;
    ASSERT_TRUE(manager.AddJob(waiting));
    ASSERT_TRUE(manager.AddJob(other));

    int count = 0;
    float progress = 0.0f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The jobs start on other threads, so the test polls until both have reported. The result is
    // the sum over the type, 0.25 + 0.5 = 0.75, not an average.
    while ((progress = manager.GetProgress(kJobClustering, count)) < 0.75f && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_FLOAT_EQ(0.75f, progress);
    EXPECT_EQ(2, count);
    EXPECT_EQ(0.0f, manager.GetProgress(kJobBakeAO, count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(0, record.sawAbort.load());

    manager.AbortJobs();
    manager.WaitForJobType(kJobClustering);
    EXPECT_EQ(2, record.sawAbort.load());
    // Aborted jobs add nothing to the returned count, but this call still frees them.
    EXPECT_EQ(0, manager.IntegrateCompletedJobs());
    EXPECT_EQ(0, record.integrated.load());
    EXPECT_EQ(2, record.destroyed.load());
}

TEST_F(JobManagerTest, WorkingDirectory)
{
    const std::string folder = ScratchFolder("jobmanager-dirs");
    // A plain file where a folder is needed makes creating anything below it fail.
    ASSERT_TRUE(WriteFileContent(folder + "/file", "in the way"));
    {
        LogCapture log;
        JobManager::SetWorkingDirectory(folder + "/file/temp");
        EXPECT_EQ(1, log.Count("Failed to create " + folder + "/file/temp directory.", LogType_Error));
        EXPECT_FALSE(JobManager::CreateWorkingDirectory());
    }
    // Setting the directory also creates it, including the missing parent folder.
    JobManager::SetWorkingDirectory(folder + "/a/b");
    EXPECT_TRUE(PathExists(folder + "/a/b"));
    // Succeeds although the directory already exists.
    EXPECT_TRUE(JobManager::CreateWorkingDirectory());
    JobManager::SetWorkingDirectory(GetTestHome() + "/jobmanager-temp");
}

TEST_F(JobManagerTest, DestroyingTheManagerStopsAndFreesJobsInFlight)
{
    // Declared outside the inner block, because the jobs still write to it while the manager is
    // being destroyed.
    JobRecord record;
    {
        JobManager manager;
        for (int key = 0; key < 3; ++key)
        {
            TestJob* job = NewJob(kJobCreateGeometry, record, key);
            // Such a job never ends by itself, so the destructor has to abort it before waiting,
            // or this test would hang.
            job->m_WaitForAbort = true;
            ASSERT_TRUE(manager.AddJob(job));
        }
    }
    // Each running job saw the abort; none was integrated, all were freed.
    EXPECT_EQ(3, record.sawAbort.load());
    EXPECT_EQ(0, record.integrated.load());
    EXPECT_EQ(3, record.destroyed.load());
}
