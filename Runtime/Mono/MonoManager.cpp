#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
CommonScriptingClasses s_CommonClasses;
bool s_MonoInitialized = false;
} // namespace

bool InitializeMonoFromMain(const std::vector<std::string>& assemblyFolders, const std::string& configFolder, int, const char**, bool)
{
    for (size_t i = 0; i < assemblyFolders.size(); ++i)
        printf_console("Mono path[%d] = '%s'\n", static_cast<int>(i), assemblyFolders[i].c_str());
    printf_console("Mono config path = '%s'\n", configFolder.c_str());
    // No runtime is embedded yet, so none starts.
    s_MonoInitialized = false;
    return false;
}

void CleanupMono()
{
    s_MonoInitialized = false;
    s_CommonClasses = CommonScriptingClasses();
}

bool IsMonoInitialized()
{
    return s_MonoInitialized;
}

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    return s_CommonClasses;
}
