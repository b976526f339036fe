// What the tests of downloads from the download test server share: a wait
// for a download's condition, and the bytes a download has received so far.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

#include "Runtime/Misc/WWW.h"

// True once the condition holds; false when it still does not after `seconds`.
inline bool WaitForDownload(const std::function<bool()>& condition, double seconds = 20.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

inline size_t ReceivedBytes(WWW* download)
{
    download->LockPartialData();
    const size_t size = download->GetPartialSize();
    download->UnlockPartialData();
    return size;
}
