// Fuzzes the bake job file reader: the input is a job file, read as a job
// whose own data is a byte string after its 32-bit length. A file that reads
// holds exactly that string, and the job written again gives the file's bytes
// (its type code in the canonical case).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/File/File.h"
#include "Runtime/Threads/JobManager/IQueueJob.h"

namespace
{
class FuzzJob : public IQueueJob
{
public:
    QueueJobType GetType() const override { return kJobBakeAO; }
    bool Integrate() override { return true; }
    bool SerialiseData(File& file) const override
    {
        const uint32_t length = static_cast<uint32_t>(m_Data.size());
        return file.Write(&length, sizeof(length)) && file.Write(m_Data.data(), length);
    }
    bool DeserialiseData(File& file) override
    {
        uint32_t length = 0;
        if (file.Read(&length, sizeof(length)) != sizeof(length))
            return false;
        // Never more than the file holds.
        const int64_t left = file.GetFileLength() - file.GetPosition();
        if (left < 0 || length > static_cast<uint64_t>(left))
            return false;
        m_Data.resize(length);
        return file.Read(&m_Data[0], length) == static_cast<int64_t>(length);
    }

    std::string m_Data;
};

bool WriteRaw(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

std::string ReadRaw(const std::string& path)
{
    std::string content;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return content;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        content.append(buffer, count);
    std::fclose(file);
    return content;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeFuzzEngine(kFuzzRuntimeOnly);
    if (size > (1 << 16))
        return 0;
    static const std::string s_Input = "/tmp/fuzz_bakejob_in_" + std::to_string(getpid());
    static const std::string s_Output = "/tmp/fuzz_bakejob_out_" + std::to_string(getpid());
    if (!WriteRaw(s_Input, data, size))
        return 0;
    FuzzJob job;
    if (job.Deserialise(s_Input))
    {
        const size_t used = 44 + job.m_Data.size();
        FuzzCheck(used <= size);
        FuzzCheck(job.m_Data == std::string(reinterpret_cast<const char*>(data) + 44, job.m_Data.size()));
        FuzzCheck(job.Serialise(s_Output));
        const std::string written = ReadRaw(s_Output);
        const std::string input(reinterpret_cast<const char*>(data), used);
        FuzzCheck(written.size() == used);
        FuzzCheck(written.compare(0, 4, input, 0, 4) == 0 && written.compare(4, 4, "BKAO") == 0);
        FuzzCheck(written.compare(8, std::string::npos, input, 8, std::string::npos) == 0);
    }
    std::remove(s_Input.c_str());
    std::remove(s_Output.c_str());
    return 0;
}
