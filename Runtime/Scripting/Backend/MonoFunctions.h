// The managed runtime's embedding interface, loaded at run time: the player
// opens Mono's shared library with dlopen and resolves every function it calls
// with dlsym. Engine code calls them as mono::<name> (the runtime's function
// mono_<name>); the library itself is never linked, so a direct call of a
// runtime function fails to link.
#pragma once

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>
#include <mono/metadata/tokentype.h>
#include <mono/utils/mono-dl-fallback.h>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// Declared by hand because the function table below takes each pointer's type from a global
// declaration. The name is looked up as text at run time, so the compiler cannot compare this
// signature with the library's: the two have to be kept equal by hand. The same holds for the
// declarations in the next block.
extern "C" char* mono_pmip(void* ip);
// Exported by the runtime but missing from its public headers.
extern "C"
{
    // The calling thread's runtime thread, null when it is not attached.
    void* mono_thread_internal_current(void);
    // The result is used as a yes or no answer by orvik_method_is_generic, which compares it with
    // null, so an untyped pointer is enough and the container's layout stays unknown here.
    void* mono_method_get_generic_container(MonoMethod* method);
    // Turns an option text into a bit mask, in the same unsigned type that mono_set_defaults takes
    // as its second argument.
    uint32_t mono_parse_default_optimizations(const char* options);
    // Sets process-wide defaults for the JIT. Methods compiled before the call keep the code they
    // have, so it belongs ahead of the first managed call.
    void mono_set_defaults(int verboseLevel, uint32_t optimizations);
    // A region where the calling thread runs as managed code does: the
    // collector suspends it before it scans or moves objects.
    void* mono_threads_enter_gc_unsafe_region(void** stackdata);
    // Ends the region that the matching enter call began and puts back the thread's earlier state.
    // The cookie is that call's return value and stackdata the same stack address, so both calls
    // belong in one function, on one thread.
    void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackdata);
    // Enters that state for good (no matching exit).
    void* mono_threads_enter_gc_unsafe_region_unbalanced(void** stackdata);
    // A region where the calling thread touches no managed object and calls
    // no runtime function: the collector goes on without waiting for it.
    // Regions of this kind do not nest.
    void* mono_threads_enter_gc_safe_region(void** stackdata);
    // Takes the cookie and the stack address of the matching enter call, on the same thread. It
    // may wait here while a collection is running. That collection may have moved objects, so an
    // object address kept in native memory during the region may be stale afterwards; a GC handle
    // still finds its object.
    void mono_threads_exit_gc_safe_region(void* cookie, void** stackdata);
}

// Every runtime function the engine calls, without its "mono_" prefix.
#define ORVIK_MONO_FUNCTIONS(X)                                                                                                            \
    X(array_class_get)                                                                                                                     \
    X(array_addr_with_size)                                                                                                                \
    X(array_element_size)                                                                                                                  \
    X(array_length)                                                                                                                        \
    X(array_new)                                                                                                                           \
    X(array_new_specific)                                                                                                                  \
    X(array_new_full)                                                                                                                      \
    X(assembly_foreach)                                                                                                                    \
    X(assembly_get_image)                                                                                                                  \
    X(assembly_load_from_full)                                                                                                             \
    X(assembly_loaded)                                                                                                                     \
    X(assembly_name_free)                                                                                                                  \
    X(assembly_name_new)                                                                                                                   \
    X(class_array_element_size)                                                                                                            \
    X(class_enum_basetype)                                                                                                                 \
    X(class_from_mono_type)                                                                                                                \
    X(class_from_name)                                                                                                                     \
    X(class_from_name_case)                                                                                                                \
    X(class_get)                                                                                                                           \
    X(class_get_fields)                                                                                                                    \
    X(class_get_field_from_name)                                                                                                           \
    X(class_get_flags)                                                                                                                     \
    X(class_get_image)                                                                                                                     \
    X(class_get_method_from_name)                                                                                                          \
    X(class_get_methods)                                                                                                                   \
    X(class_get_element_class)                                                                                                             \
    X(class_get_name)                                                                                                                      \
    X(class_get_nesting_type)                                                                                                              \
    X(class_get_namespace)                                                                                                                 \
    X(class_get_parent)                                                                                                                    \
    X(class_get_type)                                                                                                                      \
    X(class_instance_size)                                                                                                                 \
    X(class_is_enum)                                                                                                                       \
    X(class_is_subclass_of)                                                                                                                \
    X(class_is_valuetype)                                                                                                                  \
    X(class_vtable)                                                                                                                        \
    X(config_parse)                                                                                                                        \
    X(custom_attrs_free)                                                                                                                   \
    X(custom_attrs_from_class)                                                                                                             \
    X(custom_attrs_from_field)                                                                                                             \
    X(custom_attrs_from_method)                                                                                                            \
    X(custom_attrs_has_attr)                                                                                                               \
    X(dangerous_add_raw_internal_call)                                                                                                     \
    X(debug_init)                                                                                                                          \
    X(dl_fallback_register)                                                                                                                \
    X(domain_assembly_open)                                                                                                                \
    X(domain_get)                                                                                                                          \
    X(exception_from_name_msg)                                                                                                             \
    X(field_get_flags)                                                                                                                     \
    X(field_get_value)                                                                                                                     \
    X(field_get_name)                                                                                                                      \
    X(field_get_offset)                                                                                                                    \
    X(field_get_parent)                                                                                                                    \
    X(field_get_type)                                                                                                                      \
    X(field_set_value)                                                                                                                     \
    X(field_static_get_value)                                                                                                              \
    X(free)                                                                                                                                \
    X(gc_collect)                                                                                                                          \
    X(gc_get_generation)                                                                                                                   \
    X(gc_max_generation)                                                                                                                   \
    X(gc_wbarrier_arrayref_copy)                                                                                                           \
    X(gc_wbarrier_generic_store)                                                                                                           \
    X(gc_wbarrier_set_field)                                                                                                               \
    X(gchandle_free)                                                                                                                       \
    X(gchandle_get_target)                                                                                                                 \
    X(gchandle_new)                                                                                                                        \
    X(gchandle_new_weakref)                                                                                                                \
    X(get_byte_class)                                                                                                                      \
    X(get_config_dir)                                                                                                                      \
    X(get_corlib)                                                                                                                          \
    X(get_enum_class)                                                                                                                      \
    X(get_root_domain)                                                                                                                     \
    X(image_close)                                                                                                                         \
    X(image_get_assembly)                                                                                                                  \
    X(image_get_name)                                                                                                                      \
    X(image_get_table_rows)                                                                                                                \
    X(image_open_from_data_with_name)                                                                                                      \
    X(is_debugger_attached)                                                                                                                \
    X(jit_cleanup)                                                                                                                         \
    X(jit_init_version)                                                                                                                    \
    X(method_get_class)                                                                                                                    \
    X(method_get_generic_container)                                                                                                        \
    X(method_get_name)                                                                                                                     \
    X(method_get_unmanaged_thunk)                                                                                                          \
    X(method_signature)                                                                                                                    \
    X(object_get_class)                                                                                                                    \
    X(object_get_size)                                                                                                                     \
    X(object_get_virtual_method)                                                                                                           \
    X(object_new)                                                                                                                          \
    X(object_new_alloc_specific)                                                                                                           \
    X(object_unbox)                                                                                                                        \
    X(parse_default_optimizations)                                                                                                         \
    X(pmip)                                                                                                                                \
    X(raise_exception)                                                                                                                     \
    X(runtime_invoke)                                                                                                                      \
    X(runtime_object_init)                                                                                                                 \
    X(runtime_set_main_args)                                                                                                               \
    X(runtime_set_shutting_down)                                                                                                           \
    X(security_set_core_clr_platform_callback)                                                                                             \
    X(set_assemblies_path)                                                                                                                 \
    X(set_defaults)                                                                                                                        \
    X(set_dirs)                                                                                                                            \
    X(set_signal_chaining)                                                                                                                 \
    X(signature_get_param_count)                                                                                                           \
    X(signature_get_params)                                                                                                                \
    X(signature_get_return_type)                                                                                                           \
    X(signature_is_instance)                                                                                                               \
    X(string_from_utf16)                                                                                                                   \
    X(string_chars)                                                                                                                        \
    X(string_length)                                                                                                                       \
    X(string_new_len)                                                                                                                      \
    X(string_new_wrapper)                                                                                                                  \
    X(string_to_utf8)                                                                                                                      \
    X(thread_attach)                                                                                                                       \
    X(thread_current)                                                                                                                      \
    X(thread_detach)                                                                                                                       \
    X(thread_internal_current)                                                                                                             \
    X(thread_set_main)                                                                                                                     \
    X(threads_enter_gc_safe_region)                                                                                                        \
    X(threads_enter_gc_unsafe_region)                                                                                                      \
    X(threads_enter_gc_unsafe_region_unbalanced)                                                                                           \
    X(threads_exit_gc_safe_region)                                                                                                         \
    X(threads_exit_gc_unsafe_region)                                                                                                       \
    X(type_get_class)                                                                                                                      \
    X(type_get_name)                                                                                                                       \
    X(type_get_object)                                                                                                                     \
    X(type_get_type)                                                                                                                       \
    X(value_box)

namespace mono
{
// Makes one function pointer per list entry. For the entry object_new it gives "extern
// decltype(&::mono_object_new) object_new;", so the pointer has the exact type of the runtime's
// function. The operand of decltype is never evaluated, so naming the function creates no link
// dependency. A new entry needs a global declaration of mono_<name>, from a Mono header or from
// the block above, and one line in the list; MonoFunctions.cpp then defines and resolves it from
// the same list.
#define ORVIK_MONO_DECLARE(name) extern decltype(&::mono_##name) name;
// The pointers start as null and are filled in list order by LoadRuntimeLibrary, which stops at
// the first name it cannot find and leaves the later ones null. One absent function therefore
// fails the whole load, even if nothing calls it. Inside namespace mono these names hide the
// global ones: an unqualified free(p) there calls the runtime's mono_free, so memory from malloc
// needs ::free.
ORVIK_MONO_FUNCTIONS(ORVIK_MONO_DECLARE)
#undef ORVIK_MONO_DECLARE

// Opens the runtime's library and resolves every function above; false with
// a console line naming the library or the first missing function. Only the
// first call does the work.
bool LoadRuntimeLibrary();
// Only reads the state and never starts a load, so it is false before the first attempt as well as
// after a failed one. Ask this instead of testing a single pointer: after a failure part way
// through the list, the earlier pointers are already set. The state has no lock, so the load has
// to finish before other threads ask or call through the table.
bool IsRuntimeLibraryLoaded();

// Stand-ins for calls the engine makes that this runtime does not export
// (MonoStandIns.cpp: each says there what it stands for).
void set_commandline_arguments(int argc, const char** argv, const char* baseDirectory);
// Does nothing, so the pool's threads may still be running when it returns. Whatever their work
// uses has to stay alive until jit_cleanup is done.
void thread_pool_cleanup();
// Leaves no mark on the threads. A shutdown that needs the mark has to call
// runtime_set_shutting_down from the table as well.
void threads_set_shutting_down();
// Returns with the other managed threads still running, so the code after it cannot count on
// having managed data to itself. It calls nothing in the runtime and thus needs no loaded library.
void thread_suspend_all_other_threads();
// The argument is dropped, so every value gives the same behaviour. A caller of runtime_invoke has
// to pass the exception out-parameter and look at it, since no policy set here will deal with the
// exception.
void runtime_unhandled_exception_policy_set(int policy);
// The mode is not stored and cannot be read back. The table's
// security_set_core_clr_platform_callback is separate: it is a real runtime function and does
// reach the library.
void security_set_mode(int mode);
// Any mode is accepted and ignored, so an assembly is treated the same way whichever value is
// passed and whether the call comes before or after it is loaded.
void verifier_set_mode(int mode);
// The text is neither read nor kept: the caller keeps ownership, may release it right after the
// call, and may pass null.
void orvik_set_embeddinghostname(const char* name);
// Zero and non-zero have the same effect, which is none, so a caller cannot turn socket checks on
// through this call.
void orvik_socket_security_enabled_set(int enabled);
// Tests one bit of the class's flags, so it is wider than the C# keyword. A static class is stored
// as abstract and sealed, 0x80 + 0x100 = 0x180, and 0x180 & 0x80 is not zero, so it counts as
// abstract. Interfaces carry the bit too. Calls through the table, so the library has to be
// loaded.
bool orvik_class_is_abstract(MonoClass* klass);
// Tests the interface bit, 0x20. A public interface has the flags 0x01 + 0x20 + 0x80 = 0xA1 and so
// answers true both here and in orvik_class_is_abstract; code that treats the two kinds
// differently has to ask this one first.
bool orvik_class_is_interface(MonoClass* klass);
// Needs both the name and the type, because a definition and its instances share a name. List<T>
// is named "List`1" and its type is a plain class: true. List<int> is also named "List`1", but its
// type is a generic instance: false. String has no mark in its name, so the loop runs to the end
// and gives false without asking for the type. A null name gives false as well.
bool orvik_class_is_generic(MonoClass* klass);
// Looks at the method's own type parameters, not at those of its class. T Find<T>() gives true,
// while Add(T item) of List<T> gives false, because its T belongs to the class. To rule out both
// kinds, ask orvik_class_is_generic about the class too.
bool orvik_method_is_generic(MonoMethod* method);
// Answers false for every method, Find<int>() included, without looking at the argument. False
// therefore does not mean that a method was declared without type parameters.
bool orvik_method_is_inflated(MonoMethod* method);
// The first call creates the table; later calls for the same class replace the stored pointer
// without releasing what the old one pointed to, so ownership stays with the caller. List<int> and
// List<string> are different class handles and have separate entries. Storing null keeps an entry,
// but reads back like a class that was never set.
void class_set_userdata(MonoClass* klass, void* userData);
// Null when nothing was ever stored, when this class has no entry, or when null was stored. Only
// the exact class is looked up: a derived class does not find its parent's data. The lock covers
// the lookup alone, so threads that share the data behind the pointer need their own locking.
void* class_get_userdata(MonoClass* klass);
// A negative value means that there is no such field. Code that reads the word directly has to
// check for it and use class_get_userdata instead: added to the class address, -1 would point one
// byte before the class.
int class_get_userdata_offset();
// Takes a C string and returns an untyped pointer. It exists to type the parameter below.
typedef const void* (*FindPluginCallback)(const char*);
// The callback is neither stored nor called, so nothing may depend on its side effects. Library
// lookups are steered by registering load, symbol and close functions through dl_fallback_register
// from the table.
void set_find_plugin_callback(FindPluginCallback callback);
// Returns how many addresses it wrote, at most size, innermost frame first. The context is ignored
// and the calling thread's own stack is walked, so a call from another thread would describe the
// wrong one. The buffer also has to hold the frames above the crash: with size 4 and three such
// frames, only one entry is left for the crashed code. A result equal to size may mean that outer
// frames were cut off.
int backtrace_from_context(void* context, void** buffer, int size);
} // namespace mono
