// The queued unload of unused assets: the loading thread drops the streams of
// files without unsaved changes, then waits while the main thread runs the
// mark-and-sweep pass, so nothing is loaded during the pass.
#pragma once

#include "Runtime/Misc/PreloadManager.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeScriptReferences);
    ~UnloadUnusedAssetsOperation() override;

    void Perform() override;
    void IntegrateMainThread() override;
    bool GetAllowParallelExecution() const override { return false; }

private:
    bool m_IncludeScriptReferences;
};

// Queued; one reference for the caller.
AsyncOperation* CreateUnloadUnusedAssetsOperation(bool includeScriptReferences);
// Queued, then every queued operation is run to completion.
void UnloadUnusedAssetsImmediate(bool includeScriptReferences);
