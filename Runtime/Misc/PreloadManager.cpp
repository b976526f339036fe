#include "Runtime/Misc/PreloadManager.h"

#include "Runtime/Serialize/PersistentManager.h"

void CancelAndStopPreloadManager()
{
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->CancelLoading();
    // There is no loading thread to stop yet.
}
