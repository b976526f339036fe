#include <cxxabi.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The root domain's name and the runtime version: "v4.0.30319" is the only
// profile Debian's Mono installs (4.5).
const char* const kRootDomainName = "Orvik Root Domain";
const char* const kRuntimeVersion = "v4.0.30319";
const char* const kEmbeddingHostName = "Orvik";

typedef std::vector<std::string> PathList;
PathList* g_MonoPaths = nullptr;
// What the domain container holds: nothing this player reads.
struct DomainContainer
{
    int unused;
};
DomainContainer* s_DomainContainer = nullptr;
std::string* s_NativeLibraryFolder = nullptr;
bool s_MonoInitialized = false;
bool s_MonoShutDown = false;
bool s_RootDomainRefusedForTesting = false;

const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
enum
{
    kMaxCrashFrames = 256
};

std::string ConvertedSeparators(const std::string& path)
{
    std::string copy = path;
    ConvertSeparatorsToPlatform(copy.data());
    return copy;
}

// The frame lines pad the address with zeros, as the crash report's format has it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
void PrintStackTraceOSX(void* context)
{
    void* frames[kMaxCrashFrames];
    std::memset(frames, 0, sizeof(frames));
    const int count = mono::backtrace_from_context(context, frames, kMaxCrashFrames);
    printf_console("Obtained %zu stack frames.\n", static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const char* managed = mono::IsRuntimeLibraryLoaded() ? mono::pmip(frames[i]) : nullptr;
        if (managed != nullptr)
        {
            printf_console("#%-3d%016p in %s\n", i, frames[i], managed);
            continue;
        }
        Dl_info info;
        if (dladdr(frames[i], &info) == 0 || info.dli_sname == nullptr)
        {
            printf_console("#%-3d%016p in %s\n", i, frames[i], "(Unknown)");
            continue;
        }
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        printf_console("#%-3d%016p in %s\n", i, frames[i], status == 0 && demangled != nullptr ? demangled : info.dli_sname);
        std::free(demangled);
    }
}
#pragma GCC diagnostic pop

void HandleSignal(int, siginfo_t*, void* context)
{
    printf_console("Receiving unhandled NULL exception\n");
    PrintStackTraceOSX(context);
    abort();
}

void ResetSignalToDefault(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// The class library calls native helpers of the runtime (System.Native and
// the others) by names that the runtime's own configuration maps to files in
// its library folder ("$mono_libdir"); a game's configuration folder seldom
// holds such maps. The runtime's own configuration, the one the mono command
// reads, is read first, while the runtime's compiled-in folders are set (they
// give "$mono_libdir" its value); the game's folder is read after it, and its
// entries win.
void ParseRuntimeConfiguration()
{
    mono::set_dirs(nullptr, nullptr);
    const char* folder = mono::get_config_dir();
    if (folder == nullptr || folder[0] == '\0')
        return;
    const std::string file = AppendPathName(AppendPathName(folder, "mono"), "config");
    struct stat info;
    if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        mono::config_parse(file.c_str());
}

// The runtime leaves the thread that started it in its safe state, where only
// the entry points that switch state themselves may be called. The engine
// calls the others too (metadata lookups, allocations), which wait for
// contended runtime locks and start collections: the thread runs in the
// unsafe state from then on, as the threads the engine attaches do, and a
// collection started elsewhere suspends it wherever it is. Changing state,
// the runtime copies the stack below `stackdata`: this frame is left out of
// the address sanitizer's instrumentation, whose guard zones around the local
// would be read.
__attribute__((no_sanitize("address"), noinline)) void LeaveRuntimeSafeState()
{
    void* stackdata = nullptr;
    mono::threads_enter_gc_unsafe_region_unbalanced(&stackdata);
}
} // namespace

namespace MonoPathContainer
{
void StaticInitialize()
{
    if (g_MonoPaths == nullptr)
        g_MonoPaths = ORVIK_NEW(PathList, kMemMono)();
}

void StaticDestroy()
{
    ORVIK_DELETE(g_MonoPaths, kMemMono);
    g_MonoPaths = nullptr;
}

const std::vector<std::string>& GetMonoPaths()
{
    static const PathList s_Empty;
    return g_MonoPaths != nullptr ? *g_MonoPaths : s_Empty;
}

void SetMonoPaths(const std::vector<std::string>& paths)
{
    StaticInitialize();
    *g_MonoPaths = paths;
}

void AppendMonoPath(const std::string& folder)
{
    StaticInitialize();
    g_MonoPaths->push_back(folder);
}
} // namespace MonoPathContainer

MonoAssembly* mono_load_assembly_from_any_monopath(const char* name)
{
    if (!IsMonoInitialized())
        return nullptr;
    for (const std::string& folder : MonoPathContainer::GetMonoPaths())
    {
        if (MonoAssembly* assembly = mono::domain_assembly_open(mono::domain_get(), AppendPathName(folder, name).c_str()))
            return assembly;
    }
    return nullptr;
}

MonoMethod* mono_orvik_find_method(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName)
{
    MonoAssembly* assembly = mono_load_assembly_from_any_monopath(assemblyName);
    MonoManager* manager = GetMonoManagerPtr();
    if (assembly == nullptr || manager == nullptr)
        return nullptr;
    return manager->FindStaticMonoMethod(mono::assembly_get_image(assembly), className, nameSpace, methodName);
}

void SetMonoNativeLibraryFolder(const std::string& folder)
{
    if (s_NativeLibraryFolder == nullptr)
        s_NativeLibraryFolder = ORVIK_NEW(std::string, kMemMono)();
    *s_NativeLibraryFolder = folder;
}

void* mono_fallback_dlopen(const char* name, int, char** error, void*)
{
    if (name == nullptr || name[0] == '/')
        return nullptr;
    const std::string path = AppendPathName(s_NativeLibraryFolder != nullptr ? *s_NativeLibraryFolder : std::string(), name);
    void* library = dlopen(path.c_str(), RTLD_NOW);
    if (library == nullptr && error != nullptr)
        printf_console("Fallback handler could not load library %s\n", path.c_str());
    return library;
}

void* mono_fallback_lookup_symbol(void* library, const char* name, char** error, void*)
{
    void* symbol = dlsym(library, name);
    if (symbol == nullptr && error != nullptr)
        printf_console("Fallback handler could not load symbol %s\n", name);
    return symbol;
}

void* mono_fallback_close(void* library, void*)
{
    dlclose(library);
    return nullptr;
}

bool SameFileSystemEntry(const std::string& a, const std::string& b)
{
    struct stat first;
    struct stat second;
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsPlatformPath(const std::string& path)
{
    for (const std::string& folder : MonoPathContainer::GetMonoPaths())
    {
        if (SameFileSystemEntry(path, folder))
            return true;
    }
    return false;
}

int isPlatformCodeCallback(const char* assemblyPath)
{
    std::string path = assemblyPath != nullptr ? assemblyPath : "";
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
    const std::string folder = DeleteLastPathNameComponent(path);
    struct stat info;
    const bool platform = stat(folder.c_str(), &info) == 0 && IsPlatformPath(folder);
    printf_console(platform ? "Platform assembly: %s (this message is harmless)\n"
                            : "Non platform assembly: %s (this message is harmless)\n",
                   assemblyPath != nullptr ? assemblyPath : "");
    return platform ? 1 : 0;
}

void SetupSignalHandler(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = HandleSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (sigaction(signal, &action, nullptr) != 0)
        printf_console("Error setting signal handler for signal %d\n", signal);
}

void SetupSignalHandlers()
{
    for (int signal : kCrashSignals)
        SetupSignalHandler(signal);
    // A fault outside managed code goes on to these handlers before the
    // runtime's own crash report.
    mono::set_signal_chaining(1);
}

void SetMonoRootDomainRefusedForTesting(bool refused)
{
    s_RootDomainRefusedForTesting = refused;
}

bool InitializeMonoFromMain(const std::vector<std::string>& assemblyFolders, const std::string& configFolder, int argc, const char** argv,
                            bool)
{
    if (s_DomainContainer == nullptr)
        s_DomainContainer = ORVIK_NEW(DomainContainer, kMemMono)();
    MonoPathContainer::StaticInitialize();

    for (size_t i = 0; i < assemblyFolders.size(); ++i)
        printf_console("Mono path[%d] = '%s'\n", static_cast<int>(i), assemblyFolders[i].c_str());
    printf_console("Mono config path = '%s'\n", configFolder.c_str());

    if (assemblyFolders.empty() || s_MonoInitialized || s_MonoShutDown)
        return false;
    // The runtime ends the process when it finds no core library: a data
    // folder without one runs without scripts instead.
    const std::string corlib = AppendPathName(assemblyFolders[0], "mscorlib.dll");
    struct stat info;
    if (stat(corlib.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        printf_console("No managed core library at '%s': scripts do not run\n", corlib.c_str());
        return false;
    }
    if (!mono::LoadRuntimeLibrary())
        return false;

    ParseRuntimeConfiguration();
    const std::string assemblyFolder = ConvertedSeparators(assemblyFolders[0]);
    const std::string config = ConvertedSeparators(configFolder);
    mono::set_dirs(assemblyFolder.c_str(), config.c_str());
    std::string joined;
    for (size_t i = 0; i < assemblyFolders.size(); ++i)
        joined += (i == 0 ? "" : ":") + assemblyFolders[i];
    joined = ConvertedSeparators(joined);
    mono::set_assemblies_path(joined.c_str());
    MonoPathContainer::SetMonoPaths(assemblyFolders);
    mono::config_parse(nullptr);
    SetupSignalHandlers();
    mono::set_defaults(0, mono::parse_default_optimizations(nullptr));
    static const char* s_EmptyArgument[] = {""};
    if (argv == nullptr)
        mono::set_commandline_arguments(1, s_EmptyArgument, nullptr);
    else
        mono::set_commandline_arguments(argc, argv, nullptr);

    // Script files and lines in exception traces come from the assemblies'
    // debug symbols.
    mono::debug_init(MONO_DEBUG_FORMAT_MONO);
    MonoDomain* domain = s_RootDomainRefusedForTesting ? nullptr : mono::jit_init_version(kRootDomainName, kRuntimeVersion);
    if (domain == nullptr)
        return false;
    LeaveRuntimeSafeState();
    // The runtime's own SIGABRT handler writes a crash report that, for an
    // abort on a thread it does not know, ends the process with status 0:
    // aborts end the process as aborts.
    ResetSignalToDefault(SIGABRT);
    mono::thread_set_main(mono::thread_current());
    mono::orvik_set_embeddinghostname(kEmbeddingHostName);
    mono::runtime_unhandled_exception_policy_set(0);
    s_MonoInitialized = true;
    scripting_set_runtime_running(true);
    RegisterAllInternalCalls();
    return true;
}

void CleanupMono()
{
    RegisterLogPreprocessor(nullptr);
    if (s_MonoInitialized)
    {
        mono::threads_set_shutting_down();
        mono::runtime_set_shutting_down();
        mono::thread_pool_cleanup();
        mono::thread_suspend_all_other_threads();
        mono::jit_cleanup(mono::get_root_domain());
        scripting_set_runtime_running(false);
        s_MonoInitialized = false;
        s_MonoShutDown = true;
        ResetSignalToDefault(SIGSEGV);
        ResetSignalToDefault(SIGABRT);
    }
    MonoPathContainer::StaticDestroy();
    ORVIK_DELETE(s_DomainContainer, kMemMono);
    s_DomainContainer = nullptr;
}

bool IsMonoInitialized()
{
    return s_MonoInitialized;
}
