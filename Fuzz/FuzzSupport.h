// Start-up shared by the fuzz targets: the engine's initialisers run once, and
// log lines are swallowed (corrupt input logs on nearly every run).
#pragma once

#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Fuzz/FuzzCheck.h"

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

// The type tree of a class as a fresh object of it writes it, made once per
// class: the layout the safe reader's inputs are matched against. The trees
// live as long as the process (nothing destroys them at exit, so the leak
// check sees them reachable).
inline const TypeTree& FuzzTypeTreeOf(int classID)
{
    static std::map<int, TypeTree*>* s_Trees = new std::map<int, TypeTree*>();
    TypeTree*& tree = (*s_Trees)[classID];
    if (tree == nullptr)
    {
        tree = new TypeTree();
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
        ProxyTransfer proxy(*tree, kNoTransferInstructionFlags, object, 0);
        object->VirtualRedirectTransfer(proxy);
        DestroySingleObject(object);
    }
    return *tree;
}

// A registered object of the class, as a loaded file makes one.
template <class T> T* FuzzMake(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
}
