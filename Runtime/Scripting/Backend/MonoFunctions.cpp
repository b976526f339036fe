#include "Runtime/Scripting/Backend/MonoFunctions.h"

#include <dlfcn.h>

#include "Runtime/Utilities/LogAssert.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVIK_LEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVIK_LEAK_SANITIZER 1
#endif
#endif
#if ORVIK_LEAK_SANITIZER
// The runtime keeps its own allocations until the process ends (it cannot
// be unloaded): the leak checker leaves blocks it allocated alone, and still
// reports the engine's. So does D-Bus's library, which SDL's video opens and
// which keeps a block past its shutdown, and fontconfig, whose configuration
// caches (the fonts' fallback families are matched through it) live where the
// checker does not look. (One list for the whole program; it names
// libraries only, which match without a symbolizer too.) Mesa's software
// rasterizer counts references to a texture's storage across its own
// threads; on a loaded machine a realtime reflection probe's cube
// storage is now and then still counted after its texture was deleted (about
// one run in three of the camera tests on two busy cores, never on an idle
// machine). Nothing of the engine's hides behind this: GL objects the engine
// forgets stay reachable through their context, so the checker never
// reports them, and the engine's own blocks have engine frames.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\nleak:libdbus-1.so\nleak:libfontconfig.so\nleak:swrast_dri.so\n";
}
#endif

namespace mono
{
#define ORVIK_MONO_DEFINE(name) decltype(&::mono_##name) name = nullptr;
ORVIK_MONO_FUNCTIONS(ORVIK_MONO_DEFINE)
#undef ORVIK_MONO_DEFINE

namespace
{
// Debian's Mono 6.8 with the SGen collector.
const char* const kRuntimeLibraryName = "libmonosgen-2.0.so.1";

enum RuntimeLibraryState
{
    kRuntimeLibraryNotTried,
    kRuntimeLibraryLoaded,
    kRuntimeLibraryFailed
};
RuntimeLibraryState s_RuntimeLibraryState = kRuntimeLibraryNotTried;

bool ResolveRuntimeFunctions(void* library)
{
#define ORVIK_MONO_RESOLVE(name)                                                                                                           \
    name = reinterpret_cast<decltype(&::mono_##name)>(dlsym(library, "mono_" #name));                                                      \
    if (name == nullptr)                                                                                                                   \
    {                                                                                                                                      \
        printf_console("Mono function mono_%s is missing from %s\n", #name, kRuntimeLibraryName);                                          \
        return false;                                                                                                                      \
    }
    ORVIK_MONO_FUNCTIONS(ORVIK_MONO_RESOLVE)
#undef ORVIK_MONO_RESOLVE
    return true;
}
} // namespace

bool LoadRuntimeLibrary()
{
    if (s_RuntimeLibraryState != kRuntimeLibraryNotTried)
        return s_RuntimeLibraryState == kRuntimeLibraryLoaded;
    // The library stays loaded for the life of the process: the runtime
    // cannot be unloaded once it ran.
    void* library = dlopen(kRuntimeLibraryName, RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr)
    {
        const char* error = dlerror();
        printf_console("Could not load the Mono runtime %s: %s\n", kRuntimeLibraryName, error != nullptr ? error : "unknown error");
        s_RuntimeLibraryState = kRuntimeLibraryFailed;
        return false;
    }
    s_RuntimeLibraryState = ResolveRuntimeFunctions(library) ? kRuntimeLibraryLoaded : kRuntimeLibraryFailed;
    return s_RuntimeLibraryState == kRuntimeLibraryLoaded;
}

bool IsRuntimeLibraryLoaded()
{
    return s_RuntimeLibraryState == kRuntimeLibraryLoaded;
}
} // namespace mono
