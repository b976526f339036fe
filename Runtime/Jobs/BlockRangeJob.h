// Splitting an index range over jobs.
#pragma once

#include <cstdint>

struct BlockRange
{
    uint64_t startIndex;
    uint64_t rangeSize;
    uint64_t rangesTotal;
};

enum
{
    kMaximumBlockRangeCount = 16,
};

// 1 without workers; else min(total / minimum + 1, 2 * workers + 2, 16).
int CalculateJobCountWithMinIndicesPerJob(uint64_t totalIndices, uint64_t minimumIndicesPerJob);
// ranges must hold kMaximumBlockRangeCount entries. Returns the job count.
int ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* ranges, uint64_t totalIndices, uint64_t minimumIndicesPerJob);
// ranges must hold jobCount entries (a count below 1 counts as 1).
int ConfigureBlockRanges(BlockRange* ranges, uint64_t totalIndices, int jobCount);
