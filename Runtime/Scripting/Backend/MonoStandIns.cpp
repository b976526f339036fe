// Stand-ins for the embedding calls the engine makes that Debian's Mono 6.8
// does not export, each built on exported functions or on a native table.
#include <execinfo.h>

#include <unordered_map>

#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Threads/Mutex.h"

namespace mono
{
namespace
{
Mutex s_ClassUserDataMutex;
typedef std::unordered_map<MonoClass*, void*> ClassUserDataMap;
ClassUserDataMap* s_ClassUserData = nullptr;
} // namespace

// The command line for System.Environment: mono_runtime_set_main_args.
void set_commandline_arguments(int argc, const char** argv, const char*)
{
    runtime_set_main_args(argc, const_cast<char**>(argv));
}

// The thread pool's clean-up: mono_jit_cleanup ends the pool itself.
void thread_pool_cleanup() {}

// Marking the threads as shutting down: mono_runtime_set_shutting_down
// covers it on this runtime.
void threads_set_shutting_down() {}

// Suspending the other managed threads: mono_jit_cleanup does it.
void thread_suspend_all_other_threads() {}

// The legacy unhandled-exception policy: this runtime has no switch for it;
// the engine catches every exception of the calls it makes.
void runtime_unhandled_exception_policy_set(int) {}

// Code-access security and the verifier: this runtime has neither, so both
// are always off.
void security_set_mode(int) {}
void verifier_set_mode(int) {}

// The embedding host's name and socket security: no such settings here.
void orvik_set_embeddinghostname(const char*) {}
void orvik_socket_security_enabled_set(int) {}

// Abstract and interface classes: the class's type attribute bits.
bool orvik_class_is_abstract(MonoClass* klass)
{
    return (class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}

bool orvik_class_is_interface(MonoClass* klass)
{
    return (class_get_flags(klass) & MONO_TYPE_ATTR_INTERFACE) != 0;
}

// A generic type definition: its type is not a generic instance but its
// metadata name carries the arity mark "`".
bool orvik_class_is_generic(MonoClass* klass)
{
    const char* name = class_get_name(klass);
    for (const char* c = name; c != nullptr && *c != '\0'; ++c)
    {
        if (*c == '`')
            return type_get_type(class_get_type(klass)) != MONO_TYPE_GENERICINST;
    }
    return false;
}

// An uninstantiated generic method has a generic container; inflated
// methods have none, so they count as not generic and "is inflated" is
// never needed to accept them.
bool orvik_method_is_generic(MonoMethod* method)
{
    return method_get_generic_container(method) != nullptr;
}

bool orvik_method_is_inflated(MonoMethod*)
{
    return false;
}

// The per-class user data word: a native table keyed by the class handle
// (classes are never unloaded, as the root domain is never unloaded).
void class_set_userdata(MonoClass* klass, void* userData)
{
    Mutex::AutoLock lock(s_ClassUserDataMutex);
    if (s_ClassUserData == nullptr)
        s_ClassUserData = ORVIK_NEW(ClassUserDataMap, kMemMono)();
    (*s_ClassUserData)[klass] = userData;
}

void* class_get_userdata(MonoClass* klass)
{
    Mutex::AutoLock lock(s_ClassUserDataMutex);
    if (s_ClassUserData == nullptr)
        return nullptr;
    const auto found = s_ClassUserData->find(klass);
    return found != s_ClassUserData->end() ? found->second : nullptr;
}

// No offset inside the class: the user data lives in the table above.
int class_get_userdata_offset()
{
    return -1;
}

// Native plug-ins named by managed code are found through the library
// fallback instead; the runtime has no plug-in callback.
void set_find_plugin_callback(FindPluginCallback) {}

// The crashed thread's return addresses: the signal handler runs on that
// thread, so its own backtrace holds them (the handler's frames first).
int backtrace_from_context(void*, void** buffer, int size)
{
    return ::backtrace(buffer, size);
}
} // namespace mono
