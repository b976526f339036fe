#include "Runtime/Misc/UnloadUnusedAssetsOperation.h"

#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/PersistentManager.h"

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(bool includeScriptReferences) : m_IncludeScriptReferences(includeScriptReferences)
{
}

UnloadUnusedAssetsOperation::~UnloadUnusedAssetsOperation() {}

void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->UnloadNonDirtyStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    // The loading thread waits meanwhile, so nothing is loaded during the pass.
    GarbageCollectSharedAssets(m_IncludeScriptReferences);
    SetProgress(1.0f);
}

AsyncOperation* CreateUnloadUnusedAssetsOperation(bool includeScriptReferences)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(includeScriptReferences);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsImmediate(bool includeScriptReferences)
{
    AsyncOperation* operation = CreateUnloadUnusedAssetsOperation(includeScriptReferences);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
}
