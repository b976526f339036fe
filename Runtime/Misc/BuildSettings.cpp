/*
 * Publishes one pointer, stored with release and loaded with acquire, so a reader sees the
 * settings filled in before it.
 */
#include "Runtime/Misc/BuildSettings.h"

#include <atomic>

namespace
{
std::atomic<BuildSettings*> s_BuildSettings{nullptr};
} // namespace

BuildSettings* GetBuildSettingsPtr()
{
    return s_BuildSettings.load(std::memory_order_acquire);
}

void SetBuildSettingsPtr(BuildSettings* settings)
{
    s_BuildSettings.store(settings, std::memory_order_release);
}
