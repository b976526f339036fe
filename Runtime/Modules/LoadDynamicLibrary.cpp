#include "Runtime/Modules/LoadDynamicLibrary.h"

#include <cstdarg>
#include <dlfcn.h>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
typedef std::map<std::string, void*, std::less<std::string>, stl_allocator<std::pair<const std::string, void*>, kMemManagerId>>
    LoadedLibraries;

LoadedLibraries* gLoaded = nullptr;

void StaticInitializeDynamicLibraries()
{
    if (gLoaded == nullptr)
        gLoaded = ORVIK_NEW(LoadedLibraries, kMemManager)();
}

void StaticDestroyDynamicLibraries()
{
    ORVIK_DELETE(gLoaded, kMemManager);
}

RegisterRuntimeInitializeAndCleanup s_DynamicLibraryCallbacks(StaticInitializeDynamicLibraries, StaticDestroyDynamicLibraries, 0);

LoadedLibraries& GetLoaded()
{
    StaticInitializeDynamicLibraries();
    return *gLoaded;
}
} // namespace

std::string GetPathWithPlatformSpecificDllExtension(const std::string& path)
{
    return path + ".so";
}

void* LoadDynamicLibrary(const std::string& path)
{
    LoadedLibraries& loaded = GetLoaded();
    LoadedLibraries::iterator found = loaded.find(path);
    if (found != loaded.end())
        return found->second;

    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr)
        return nullptr;
    loaded[path] = handle;
    return handle;
}

void* LookupSymbol(void* library, const std::string& name)
{
    dlerror();
    void* symbol = dlsym(library, name.c_str());
    if (symbol == nullptr)
    {
        const char* error = dlerror();
        ErrorStringMsg("Could not load symbol %s : %s\n", name.c_str(), error != nullptr ? error : "");
        return nullptr;
    }
    return symbol;
}

void* LoadAndLookupSymbol(const std::string& path, const std::string& name)
{
    void* library = LoadDynamicLibrary(path);
    return library != nullptr ? LookupSymbol(library, name) : nullptr;
}

bool LoadAndLookupSymbols(const char* path, ...)
{
    if (path == nullptr)
        return false;
    va_list args;
    va_start(args, path);
    bool allFound = true;
    while (const char* name = va_arg(args, const char*))
    {
        void** target = va_arg(args, void**);
        void* symbol = LoadAndLookupSymbol(path, name);
        if (target != nullptr)
            *target = symbol;
        if (symbol == nullptr)
        {
            allFound = false;
            break;
        }
    }
    va_end(args);
    return allFound;
}

void UnloadDynamicLibrary(void* handle)
{
    LoadedLibraries& loaded = GetLoaded();
    for (LoadedLibraries::iterator i = loaded.begin(); i != loaded.end(); ++i)
    {
        if (i->second == handle)
        {
            if (handle != nullptr)
                dlclose(handle);
            loaded.erase(i);
            return;
        }
    }
}

void UnloadDynamicLibrary(const std::string& path)
{
    LoadedLibraries& loaded = GetLoaded();
    LoadedLibraries::iterator found = loaded.find(path);
    if (found == loaded.end())
        return;
    if (found->second != nullptr)
        dlclose(found->second);
    loaded.erase(found);
}
