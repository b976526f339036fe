/*
 * Divides an index range into contiguous blocks, one per job: a job count is chosen from the index
 * total and the number of workers, then the blocks are filled so that together they cover the
 * range exactly once.
 */
#include "Runtime/Jobs/BlockRangeJob.h"

#include <algorithm>

#include "Runtime/Jobs/JobSystem.h"

int CalculateJobCountWithMinIndicesPerJob(uint64_t totalIndices, uint64_t minimumIndicesPerJob)
{
    int workers = GetJobQueueThreadCount();
    if (workers == 0)
        return 1;
    uint64_t byIndices = totalIndices / std::max<uint64_t>(minimumIndicesPerJob, 1) + 1;
    uint64_t count = std::min<uint64_t>({byIndices, static_cast<uint64_t>(2 * workers + 2), kMaximumBlockRangeCount});
    return static_cast<int>(count);
}

int ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* ranges, uint64_t totalIndices, uint64_t minimumIndicesPerJob)
{
    return ConfigureBlockRanges(ranges, totalIndices, CalculateJobCountWithMinIndicesPerJob(totalIndices, minimumIndicesPerJob));
}

int ConfigureBlockRanges(BlockRange* ranges, uint64_t totalIndices, int jobCount)
{
    jobCount = std::max(jobCount, 1);
    uint64_t perJob = totalIndices / static_cast<uint64_t>(jobCount);
    for (int i = 0; i < jobCount; ++i)
    {
        ranges[i].startIndex = perJob * static_cast<uint64_t>(i);
        // The last block takes the remainder: 10 indices over 3 jobs give 3, 3 and 4. With 2
        // indices the first two blocks are empty.
        ranges[i].rangeSize = i == jobCount - 1 ? totalIndices - ranges[i].startIndex : perJob;
        ranges[i].rangesTotal = static_cast<uint64_t>(jobCount);
    }
    return jobCount;
}
