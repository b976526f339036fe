// A bake job: a type, the content hash of its input and a key. It executes on
// a worker of the job manager's queue and is integrated afterwards on the
// thread that polls the manager. A job writes itself to and reads itself from
// a job file: the common header, its identity, then its own data.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Threads/JobManager/QueueJobTypes.h"
#include "Runtime/Utilities/Hash128.h"

class File;

class IQueueJob
{
public:
    // What a running job sees of its slot: the abort flag it polls and the
    // progress it reports.
    struct JobInfo
    {
        const std::atomic<bool>* abort = nullptr;
        std::atomic<float>* progress = nullptr;
        void* reserved = nullptr;
    };

    IQueueJob() = default;
    IQueueJob(const Hash128& inputHash, int32_t key) : m_InputHash(inputHash), m_Key(key) {}
    virtual ~IQueueJob() = default;

    virtual QueueJobType GetType() const = 0;
    // The error code; 0 means success.
    virtual int Execute(JobInfo& info);
    // On the polling thread after a successful Execute; false logs an error.
    virtual bool Integrate() = 0;
    virtual void HandleFailure() const {}
    virtual bool ExecutesInExternalProcess() const { return false; }
    virtual std::string GetErrorString(unsigned errorCode) const;
    virtual bool DoLogTimings() const { return false; }
    virtual std::string GetStartLogString() const;
    virtual std::string GetFinishLogString(const uint64_t& executeTicks, const uint64_t& integrateTicks) const;
    virtual bool SerialiseData(File& file) const;
    virtual bool DeserialiseData(File& file);

    // "<hash digits>.<extension>".
    std::string GetFileName() const;
    bool Serialise(const std::string& path) const;
    // Fails unless the file is a job file of this job's type.
    bool Deserialise(const std::string& path);

    // Runs Execute with `info` as the calling thread's current job and keeps
    // the result in m_ErrorCode.
    static int InvokeExecuteJob(IQueueJob& job, JobInfo* info);
    // Whether the job running on this thread was asked to abort.
    static bool DidCurrentJobOnThisThreadGetAborted();

    Hash128 m_InputHash;
    int32_t m_Key = 0;
    int32_t m_ErrorCode = 0;
    uint8_t m_Extra[8] = {};
};

// The JobInfo of the job the thread runs, null between jobs.
extern thread_local IQueueJob::JobInfo* gCurrentJobTLS;
