// The game-service integration. No service is connected, so no completion
// queues a notification for the main thread.
#pragma once

namespace GameCenter
{
// Once per frame: runs the notifications queued by service completions.
inline void ExecuteGameCenterCallbacks() {}
} // namespace GameCenter
