/*
 * Both queries ask the system on each call, keep nothing, and turn failure into a fallback value.
 */
#include "PlatformDependent/Linux/SystemInfo.h"

#include <sched.h>
#include <unistd.h>

namespace systeminfo
{
int GetNumberOfCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

int GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // 2097152 pages of 4096 bytes make 8589934592 bytes, which is 8192 MB.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}
} // namespace systeminfo
