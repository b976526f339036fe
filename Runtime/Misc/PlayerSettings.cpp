/*
 * Publishes one settings pointer across threads: the release store pairs with the acquire load, so
 * a reader that sees the pointer also sees fields filled in before installation.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include <atomic>
#include <cstdlib>

namespace
{
// Read by the logging on any thread.
std::atomic<PlayerSettings*> s_PlayerSettings{nullptr};
} // namespace

PlayerSettings* GetPlayerSettingsPtr()
{
    return s_PlayerSettings.load(std::memory_order_acquire);
}

PlayerSettings& GetPlayerSettings()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        std::abort();
    return *settings;
}

void SetPlayerSettingsPtr(PlayerSettings* settings)
{
    s_PlayerSettings.store(settings, std::memory_order_release);
}
