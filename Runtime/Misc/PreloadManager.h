// The loading queue and its thread. Not built yet: only the shutdown entry
// exists.
#pragma once

// Stops whole-file loads from reading further objects (the persistent
// manager's cancel flag) and then stops the loading thread.
void CancelAndStopPreloadManager();
