// Identifiers: the CRC-32 register and table against zlib's crc32 over the
// same bytes, and the keyword table, built by its first callers on several
// worker threads at once. No other test of this program touches the keyword
// table, so the workers' calls are the first.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include <zlib.h>

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Utilities/CRC.h"
#include "Runtime/gaitrix/generic/Keywords.h"

namespace keywordtests
{
namespace
{
UInt32 ZlibCRC(const std::string& text)
{
    return UInt32(::crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// Lets the jobs through together: each waits until all have arrived (or,
// should the queue run fewer at once, until the deadline).
struct Gate
{
    std::mutex mutex;
    std::condition_variable arrived;
    int waiting = 0;
    int expected = 0;

    void Pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        arrived.notify_all();
        arrived.wait_for(lock, std::chrono::seconds(5), [this] { return waiting >= expected; });
    }
};

struct KeywordJob
{
    Gate gate;
    std::vector<std::vector<UInt32>> ids;
};

void ReadKeywords(void* userData, unsigned index)
{
    KeywordJob& job = *static_cast<KeywordJob*>(userData);
    job.gate.Pass();
    std::vector<UInt32>& ids = job.ids[index];
    for (int k = 0; k < gaitrix::eStringCount; ++k)
        ids[k] = gaitrix::CRCKey(gaitrix::eString(k));
}
} // namespace

TEST(GaitrixIdentifiers, TheRegisterGivesZlibsCRC)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(char(255 - i));
    const std::string texts[] = {"a", "Hips/Spine/Chest", "LeftFoot.WeightT", std::string(1000, 'x'), bytes.substr(0, 255)};
    for (const std::string& text : texts)
        EXPECT_EQ(gaitrix::processCRC32(text.c_str()), ZlibCRC(text)) << text.size() << " bytes";
    EXPECT_EQ(gaitrix::processCRC32(""), 0u);
    EXPECT_EQ(gaitrix::processCRC32(nullptr), 0u);

    // Fed in pieces, every byte value included (a zero byte among them).
    gaitrix::crc32 crc;
    EXPECT_EQ(crc.m_Register, 0xFFFFFFFFu);
    EXPECT_EQ(crc.Checksum(), 0u);
    crc.Feed(bytes.data(), 100);
    crc.Feed(bytes.data() + 100, bytes.size() - 100);
    EXPECT_EQ(crc.Checksum(), ZlibCRC(bytes));
    EXPECT_EQ(crc.Checksum(), ~crc.m_Register);

    gaitrix::crc32 path;
    path.Feed("Hips");
    path.Feed("/");
    path.Feed("Spine/Chest");
    EXPECT_EQ(path.Checksum(), ZlibCRC("Hips/Spine/Chest"));

    // The same table as the engine's other CRC-32.
    gaitrix::crc32_standard_table::init_table();
    EXPECT_TRUE(gaitrix::crc32_standard_table::isInitialized);
    EXPECT_EQ(std::memcmp(gaitrix::crc32_standard_table::table, CRCInit(), 256 * sizeof(UInt32)), 0);
}

TEST(GaitrixIdentifiers, WorkersBuildTheKeywordTableOnFirstUse)
{
    const int kJobs = 4;
    CreateJobSystem(kJobs);
    KeywordJob job;
    job.gate.expected = kJobs;
    job.ids.assign(kJobs, std::vector<UInt32>(gaitrix::eStringCount));
    JobFence fence;
    ScheduleJobForEachInternal(fence, ReadKeywords, &job, kJobs, nullptr);
    CompleteFenceInternal(fence);
    DestroyJobSystem();

    const gaitrix::Keyword* table = gaitrix::ReserveKeywordTable();
    for (int k = 0; k < gaitrix::eStringCount; ++k)
    {
        const UInt32 expected = ZlibCRC(table[k].m_Text);
        EXPECT_EQ(table[k].m_ID, expected) << table[k].m_Text;
        for (int j = 0; j < kJobs; ++j)
            EXPECT_EQ(job.ids[j][k], expected) << "job " << j << " " << table[k].m_Text;
    }

    // The texts in index order: the first, the last and those the engine asks for.
    const struct
    {
        gaitrix::eString keyword;
        const char* text;
    } named[] = {
        {gaitrix::eT, "T"},
        {gaitrix::eStabilizeFeet, "StabilizeFeet"},
        {gaitrix::eLeftFootWeightT, "LeftFoot.WeightT"},
        {gaitrix::eGravityWeight, "GravityWeight"},
        {gaitrix::ePositionX, "PositionX"},
        {gaitrix::eQuaternionW, "QuaternionW"},
        {gaitrix::eScaleZ, "ScaleZ"},
        {gaitrix::eDynamicCurve, "DynamicCurve"},
    };
    EXPECT_EQ(gaitrix::eGravityWeight, 43);
    EXPECT_EQ(gaitrix::ePositionX, 92);
    EXPECT_EQ(gaitrix::eStringCount, 103);
    for (const auto& n : named)
    {
        EXPECT_STREQ(table[n.keyword].m_Text, n.text);
        EXPECT_EQ(gaitrix::CRCKey(n.keyword), ZlibCRC(n.text));
    }
}
} // namespace keywordtests
