// Start-up shared by the fuzz targets: the engine's initialisers run once, and
// log lines are swallowed (corrupt input logs on nearly every run).
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RegisterAllClasses.h"

enum FuzzEngineParts
{
    kFuzzRuntimeOnly,
    kFuzzWithClasses, // also the class registry and the type converters
};

inline bool FuzzQuietLog(LogType, const char*, va_list)
{
    return false;
}

// True on the first call only, so a target can add its own one-time set-up.
inline bool InitializeFuzzEngine(FuzzEngineParts parts)
{
    static bool s_Done = false;
    if (s_Done)
        return false;
    s_Done = true;
    SetLogEntryHandler(FuzzQuietLog);
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (parts == kFuzzWithClasses)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
        InitializeStdConverters();
    }
    return true;
}
