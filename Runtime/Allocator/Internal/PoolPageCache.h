// System pages for the heaps' pools. A pool the heap gives back is kept
// mapped here for a while instead of being returned to the system at once, so
// that a heap which empties and refills a pool over and over takes its pages
// from here, already mapped, and the first write to them costs no page fault.
// Kept pages are given back to the system once they have been kept longer
// than the decay time, and as soon as more than the retain limit is kept
// (oldest first). The heaps' own counters are not touched: a pool kept here
// is no longer reserved by any heap.
#pragma once

#include <cstddef>

namespace PoolPageCache
{
// Kept pages older than this go back to the system.
const double kDecaySeconds = 2.0;
// Never more than this is kept.
const size_t kRetainLimit = 64 * 1024 * 1024;
// Pools of this size or more (in whole multiples of it) are asked to be
// backed by huge pages.
const size_t kHugePageSize = 2 * 1024 * 1024;

// Page-aligned memory of at least size bytes: kept pages of the same size
// when there are any, else new pages from the system. Null when the system
// refuses even after every kept page has been given back.
void* Allocate(size_t size);
// Takes back memory from Allocate (the same size).
void Release(void* memory, size_t size);
// Gives back the kept pages older than the decay time. Cheap when there is
// nothing to give back; the memory manager calls it every frame.
void Decay();
// Gives back every kept page.
void ReleaseAll();

size_t GetRetainedBytes();
size_t GetRetainedCount();
// Mappings asked of the system since the start.
size_t GetSystemMapCount();

// Seconds of a steady clock; the tests pass their own.
typedef double ClockFunction();
void SetClockForTesting(ClockFunction* clock);
} // namespace PoolPageCache
