// The engine's real-time clock.
#pragma once

// Seconds since the first call, from the monotonic clock: it never steps back
// when the system clock is set.
double GetTimeSinceStartup();
