/*
 * Gives bake jobs their default behaviour, log text, file format and the entry point that runs
 * them. Serialise and Deserialise handle the same fields in the same order and leave a job's own
 * data to the SerialiseData and DeserialiseData hooks. InvokeExecuteJob publishes the running
 * job's info in a thread-local pointer, through which code called from Execute can ask whether the
 * job was aborted.
 */
#include "Runtime/Threads/JobManager/IQueueJob.h"

#include "Runtime/File/File.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

thread_local IQueueJob::JobInfo* gCurrentJobTLS = nullptr;

int IQueueJob::Execute(JobInfo& info)
{
    (void)info;
    // 0 counts as success, so a job without its own Execute goes straight on to Integrate.
    return 0;
}

std::string IQueueJob::GetErrorString(unsigned errorCode) const
{
    (void)errorCode;
    return "Unspecified error.";
}

std::string IQueueJob::GetStartLogString() const
{
    return Format("Started  %s job, hash: 0x%s", JobTypeToFriendlyName(GetType()).c_str(), Hash128ToString(m_InputHash).c_str());
}

std::string IQueueJob::GetFinishLogString(const uint64_t& executeTicks, const uint64_t& integrateTicks) const
{
    // Nanoseconds to seconds: 2500000000 prints as 2.50s.
    const double executeSeconds = static_cast<double>(GetProfileTime(executeTicks)) * 1e-9;
    const double integrateSeconds = static_cast<double>(GetProfileTime(integrateTicks)) * 1e-9;
    return Format("Finished %s job, hash: 0x%s (%.2fs execute, %.2fs integrate)", JobTypeToFriendlyName(GetType()).c_str(),
                  Hash128ToString(m_InputHash).c_str(), executeSeconds, integrateSeconds);
}

bool IQueueJob::SerialiseData(File& file) const
{
    (void)file;
    return true;
}

bool IQueueJob::DeserialiseData(File& file)
{
    (void)file;
    return true;
}

std::string IQueueJob::GetFileName() const
{
    return AppendPathNameExtension(Hash128ToString(m_InputHash), JobTypeToExtension(GetType()));
}

bool IQueueJob::Serialise(const std::string& path) const
{
    File file;
    if (!file.Open(path, File::kWritePermission))
        return false;
    // The chain stops at the first failed write. A change of field or order here must be matched
    // in Deserialise.
    bool written = WriteJobHeader(file, GetType()) && file.Write(m_InputHash.hashData.bytes, 16) && file.Write(&m_Key, sizeof(m_Key)) &&
                   file.Write(&m_ErrorCode, sizeof(m_ErrorCode)) && file.Write(m_Extra, sizeof(m_Extra)) && SerialiseData(file);
    // Closed even after a failed write, and a failed close also fails the call.
    bool closed = file.Close();
    return written && closed;
}

bool IQueueJob::Deserialise(const std::string& path)
{
    File file;
    if (!file.Open(path, File::kReadPermission))
        return false;
    QueueJobType type = kJobInvalid;
    int magic = 0;
    // A wrong type or magic stops the chain before any member changes; a later short read leaves
    // the members read so far overwritten.
    bool read = ReadJobHeader(file, type, magic) && type == GetType() && static_cast<uint32_t>(magic) == kJobFileMagic &&
                file.Read(m_InputHash.hashData.bytes, 16) == 16 && file.Read(&m_Key, sizeof(m_Key)) == sizeof(m_Key) &&
                file.Read(&m_ErrorCode, sizeof(m_ErrorCode)) == sizeof(m_ErrorCode) &&
                file.Read(m_Extra, sizeof(m_Extra)) == sizeof(m_Extra) && DeserialiseData(file);
    bool closed = file.Close();
    return read && closed;
}

int IQueueJob::InvokeExecuteJob(IQueueJob& job, JobInfo* info)
{
    gCurrentJobTLS = info;
    // Stands in for a null info, so that Execute can still take a reference; its abort and
    // progress pointers are null.
    JobInfo none;
    int result = job.Execute(info != nullptr ? *info : none);
    job.m_ErrorCode = result;
    gCurrentJobTLS = nullptr;
    return result;
}

bool IQueueJob::DidCurrentJobOnThisThreadGetAborted()
{
    const JobInfo* info = gCurrentJobTLS;
    return info != nullptr && info->abort != nullptr && info->abort->load(std::memory_order_acquire);
}
