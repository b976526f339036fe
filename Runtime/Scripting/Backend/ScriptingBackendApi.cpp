/*
 * Wraps the Mono runtime's functions for engine code, turning its integer booleans, iterators and
 * exception objects into plain C++ results. One running flag governs the handle, domain and thread
 * functions; switching it also installs or removes the runner for blocking waits and, at shutdown,
 * drops the two stack trace methods. Method lookups end in scripting_produce_method_from_backend,
 * which pairs a method with its instance flag, and calls made here to the stack trace methods go
 * through scripting_method_invoke. Exception reporting extracts the raw texts first, then
 * postprocesses the trace, then looks for a file and line in the result. Foreign threads share a
 * small table guarded by a mutex, which counts nested attachments for each thread.
 */
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

#include <pthread.h>

#include <cstring>

#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/BlockingWait.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool s_RuntimeRunning = false;
// Both methods stay null until scripting_set_stack_trace_methods installs them, and become null
// again when the runtime stops; the code that uses them tests for that.
ScriptingMethodMono s_ExtractStringFromException;
ScriptingMethodMono s_PostprocessStacktrace;

// The user data word of an engine class: bit 0 set, bit 1 for sealed, the
// class ID from bit 2.
enum
{
    // Keeps the word nonzero even for class ID 0 of an unsealed class, which is stored as 1. A
    // zero word can therefore mean that nothing was recorded for the class.
    kClassInformationSet = 1,
    kClassInformationSealed = 2,
    kClassInformationIDShift = 2,
};

// Takes ownership of the attribute list and frees it before returning, so callers can pass the
// result of a lookup straight in. The answer is read before the list is freed.
bool AttrsHave(MonoCustomAttrInfo* attributes, MonoClass* attributeClass)
{
    // The runtime returns null for an element that has no custom attributes, which is an ordinary
    // answer and leaves nothing to free.
    if (attributes == nullptr)
        return false;
    const bool has = mono::custom_attrs_has_attr(attributes, attributeClass) != 0;
    mono::custom_attrs_free(attributes);
    return has;
}

// Tests the name first, so the signature is fetched only for methods whose name fits. A
// parameterCount of -1 accepts any count; the filter is applied on top of it, so a count of 2
// together with kMethodsWithoutParametersOnly matches nothing.
bool MethodMatches(MonoMethod* method, const char* name, int parameterCount, int filter)
{
    if (std::strcmp(mono::method_get_name(method), name) != 0)
        return false;
    // An open generic method cannot be invoked without type arguments, so it is passed over; an
    // inflated one has its arguments and stays a candidate.
    if (mono::orvik_method_is_generic(method) && !mono::orvik_method_is_inflated(method))
        return false;
    MonoMethodSignature* signature = mono::method_signature(method);
    if (signature == nullptr)
        return false;
    const int count = static_cast<int>(mono::signature_get_param_count(signature));
    if (parameterCount != -1 && count != parameterCount)
        return false;
    if (ScriptingMethodFiltering::FilterOnSignature(filter) &&
        !ScriptingMethodFiltering::MethodDescriptionMatchesSearchFilter(filter, mono::signature_is_instance(signature) != 0, count))
        return false;
    return true;
}

// The table of attached foreign threads.
struct AttachedThreadSlot
{
    // Meaningful only while `used` is true: pthread_t has no portable value for "no thread", hence
    // the separate flag.
    pthread_t thread;
    bool used;
    // The result of the attach call, kept so that the last detach can hand it back to the runtime.
    MonoThread* scriptingThread;
    // Nesting depth of the thread's attachments, at least 1 while the slot is used.
    int count;
};
enum
{
    kAttachedThreadSlots = 4
};
// Guards every read and write of s_AttachedThreads. The table has static storage, so it starts
// zeroed with all slots free.
Mutex s_AttachMutex;
AttachedThreadSlot s_AttachedThreads[kAttachedThreadSlots];
// A blocking wait of a thread the runtime knows (attached engine threads, the
// main thread, the runtime's own threads calling engine code) runs in the
// runtime's safe state: the collector, which stops every thread it knows at a
// safe point, goes on without the waiting thread instead of waiting for a wait
// that may be for the collecting thread itself. Safe regions do not nest, and
// the thread may already be in the safe state, so it first makes sure it runs
// in the unsafe one (a no-op when it does) and returns to its former state
// afterwards; leaving the safe state suspends the thread while a collection
// runs. The runtime copies the stack below the marks when the state changes:
// the marks' frame is left out of the address sanitizer's instrumentation,
// whose guard zones around them would be read, and is never inlined into a
// caller that keeps managed references below them.
__attribute__((no_sanitize("address"), noinline)) void RunBlockingWaitInSafeState(BlockingWaitFunction* wait, void* userData)
{
    // A thread the runtime does not know has no state to switch, and the collector does not wait
    // for it, so it simply waits.
    if (mono::thread_internal_current() == nullptr)
    {
        wait(userData);
        return;
    }
    void* unsafeMark = nullptr;
    // The cookie records the state the thread came from; the matching exit needs this same cookie
    // and mark to restore it.
    void* unsafeCookie = mono::threads_enter_gc_unsafe_region(&unsafeMark);
    void* safeMark = nullptr;
    void* safeCookie = mono::threads_enter_gc_safe_region(&safeMark);
    wait(userData);
    // The regions are left in the reverse order of entry: first back to the unsafe state set up
    // above, then to whatever state the caller was in.
    mono::threads_exit_gc_safe_region(safeCookie, &safeMark);
    mono::threads_exit_gc_unsafe_region(unsafeCookie, &unsafeMark);
}
} // namespace

namespace ScriptingMethodFiltering
{
// Tells whether the filter has a bit that needs the method's signature. kDontSearchBaseTypes (8)
// is left out because it steers the walk over the base classes: a filter of 8 gives false, 9 gives
// true.
bool FilterOnSignature(int filter)
{
    return (filter & (kInstanceMethodsOnly | kStaticMethodsOnly | kMethodsWithoutParametersOnly)) != 0;
}

// Each set bit can only reject, so the conditions add up. With filter 5 (instance methods, no
// parameters) a static method fails, an instance method with one parameter fails, and an instance
// method with none passes. Filter 3 asks for instance and static at once and rejects everything.
bool MethodDescriptionMatchesSearchFilter(int filter, bool isInstance, int parameterCount)
{
    if ((filter & kStaticMethodsOnly) != 0 && isInstance)
        return false;
    if ((filter & kInstanceMethodsOnly) != 0 && !isInstance)
        return false;
    return !((filter & kMethodsWithoutParametersOnly) != 0 && parameterCount > 0);
}
} // namespace ScriptingMethodFiltering

bool scripting_runtime_is_running()
{
    return s_RuntimeRunning;
}

// Has to be called with true before the handle and thread functions give real answers. From then
// on blocking waits go through RunBlockingWaitInSafeState; with false the runner is removed, so
// that later waits make no runtime calls.
void scripting_set_runtime_running(bool running)
{
    s_RuntimeRunning = running;
    SetBlockingWaitRunner(running ? RunBlockingWaitInSafeState : nullptr);
    if (!running)
    {
        // The method pointers belong to the runtime that has stopped. After another start they
        // must be installed again through scripting_set_stack_trace_methods.
        s_ExtractStringFromException = ScriptingMethodMono::Null();
        s_PostprocessStacktrace = ScriptingMethodMono::Null();
    }
}

// Builds the engine's method value, reading the instance flag from the signature once so that
// scripting_method_is_instance needs no runtime call. A null method gives the null value silently;
// a method whose signature cannot be loaded logs an error and also gives the null value.
ScriptingMethodMono scripting_produce_method_from_backend(MonoMethod* method)
{
    ScriptingMethodMono result;
    if (method == nullptr)
        return result;
    MonoMethodSignature* signature = mono::method_signature(method);
    if (signature == nullptr)
    {
        // This runtime does not export its loader error; the method is
        // named instead.
        ErrorString(Format("Error looking up signature for method %s.%s", mono::class_get_name(mono::method_get_class(method)),
                           mono::method_get_name(method)));
        return result;
    }
    result.method = method;
    result.isInstance = mono::signature_is_instance(signature) != 0;
    return result;
}

bool scripting_method_is_instance(ScriptingMethodMono method)
{
    return method.isInstance;
}

const char* scripting_method_get_name(ScriptingMethodMono method)
{
    return mono::method_get_name(method.method);
}

int scripting_method_get_argument_count(ScriptingMethodMono method)
{
    return static_cast<int>(mono::signature_get_param_count(mono::method_signature(method.method)));
}

MonoType* scripting_method_get_returntype(ScriptingMethodMono method)
{
    return mono::signature_get_return_type(mono::method_signature(method.method));
}

// The runtime offers parameters only through an iterator, so the walk starts at the first one each
// time: index 2 takes three steps. An index past the last parameter gives null, as does a negative
// one, for which the loop does not run.
MonoType* scripting_method_get_nth_argumenttype(ScriptingMethodMono method, int index)
{
    void* iterator = nullptr;
    MonoType* type = nullptr;
    MonoMethodSignature* signature = mono::method_signature(method.method);
    for (int i = 0; i <= index; ++i)
        type = mono::signature_get_params(signature, &iterator);
    return type;
}

bool scripting_method_has_attribute(ScriptingMethodMono method, MonoClass* attributeClass)
{
    return AttrsHave(mono::custom_attrs_from_method(method.method), attributeClass);
}

MonoClass* scripting_method_get_class(ScriptingMethodMono method)
{
    return mono::method_get_class(method.method);
}

// Passing an exception slot makes the runtime hand a managed exception back instead of letting it
// propagate through engine code. With a null exceptionOut the exception is dropped, and the null
// result then looks the same as that of a void method or one that returned null.
MonoObject* scripting_method_invoke(ScriptingMethodMono method, MonoObject* target, void** arguments, MonoException** exceptionOut)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono::runtime_invoke(method.method, target, arguments, &exception);
    // Written on success too, so the caller's variable becomes null when nothing was thrown.
    if (exceptionOut != nullptr)
        *exceptionOut = reinterpret_cast<MonoException*>(exception);
    return exception != nullptr ? nullptr : result;
}

// Finds the override that the object's own class supplies for the method; the result is produced
// afresh, with its own instance flag.
ScriptingMethodMono scripting_object_get_virtual_method(MonoObject* object, ScriptingMethodMono method)
{
    return scripting_produce_method_from_backend(mono::object_get_virtual_method(object, method.method));
}

MonoClass* scripting_class_from_name(MonoImage* image, const char* nameSpace, const char* name)
{
    return mono::class_from_name(image, nameSpace, name);
}

MonoClass* scripting_class_from_type(MonoType* type)
{
    return mono::class_from_mono_type(type);
}

MonoClass* scripting_class_from_systemtypeinstance(MonoObject* typeObject)
{
    if (typeObject == nullptr)
        return nullptr;
    // A System.RuntimeType holds its type handle right after the header.
    MonoType* type;
    // Copies the handle out of the managed object's memory, which relies on kObjectHeaderSize
    // matching the runtime's object layout.
    std::memcpy(&type, reinterpret_cast<char*>(typeObject) + Scripting::kObjectHeaderSize, sizeof(type));
    return mono::class_from_mono_type(type);
}

const char* scripting_class_get_name(MonoClass* klass)
{
    return mono::class_get_name(klass);
}

const char* scripting_class_get_namespace(MonoClass* klass)
{
    return mono::class_get_namespace(klass);
}

MonoClass* scripting_class_get_parent(MonoClass* klass)
{
    return mono::class_get_parent(klass);
}

MonoImage* scripting_class_get_image(MonoClass* klass)
{
    return mono::class_get_image(klass);
}

MonoType* scripting_class_get_type(MonoClass* klass)
{
    return mono::class_get_type(klass);
}

uint32_t scripting_class_get_flags(MonoClass* klass)
{
    return mono::class_get_flags(klass);
}

int scripting_class_instance_size(MonoClass* klass)
{
    return mono::class_instance_size(klass);
}

// The runtime answers with a type, which is null for a class without an underlying enum type; that
// null is passed on instead of being converted.
MonoClass* scripting_class_enum_basetype(MonoClass* klass)
{
    MonoType* type = mono::class_enum_basetype(klass);
    return type != nullptr ? mono::class_from_mono_type(type) : nullptr;
}

const char* scripting_class_get_assemblyname(MonoClass* klass)
{
    return mono::image_get_name(mono::class_get_image(klass));
}

bool scripting_class_is_valuetype(MonoClass* klass)
{
    return mono::class_is_valuetype(klass) != 0;
}

bool scripting_class_is_enum(MonoClass* klass)
{
    return mono::class_is_enum(klass) != 0;
}

MonoClass* scripting_class_get_element_class(MonoClass* klass)
{
    return mono::class_get_element_class(klass);
}

bool scripting_class_is_generic(MonoClass* klass)
{
    return mono::orvik_class_is_generic(klass);
}

bool scripting_class_is_abstract(MonoClass* klass)
{
    return mono::orvik_class_is_abstract(klass);
}

bool scripting_class_is_interface(MonoClass* klass)
{
    return mono::orvik_class_is_interface(klass);
}

bool scripting_class_is_subclass_of(MonoClass* klass, MonoClass* base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    // The last argument makes the runtime count implemented interfaces as bases as well.
    return mono::class_is_subclass_of(klass, base, 1) != 0;
}

bool scripting_class_has_attribute(MonoClass* klass, MonoClass* attributeClass)
{
    return AttrsHave(mono::custom_attrs_from_class(klass), attributeClass);
}

// Appends to the list without clearing it. The iterator starts at null and covers the methods the
// class itself declares; inherited ones need a walk over the parents. Methods without a loadable
// signature are left out.
void scripting_class_get_methods(MonoClass* klass, dynamic_array<ScriptingMethodMono>& methods)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono::class_get_methods(klass, &iterator))
    {
        const ScriptingMethodMono produced = scripting_produce_method_from_backend(method);
        if (!produced.IsNull())
            methods.push_back(produced);
    }
}

// Appends the fields the class itself declares, leaving earlier entries in the list.
void scripting_class_get_fields(MonoClass* klass, dynamic_array<MonoClassField*>& fields)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono::class_get_fields(klass, &iterator))
        fields.push_back(field);
}

MonoClassField* scripting_class_get_field_from_name(MonoClass* klass, const char* name)
{
    return mono::class_get_field_from_name(klass, name);
}

ScriptingMethodMono scripting_class_get_method_from_name(MonoClass* klass, const char* name, int parameterCount)
{
    return scripting_class_get_method_from_name_filter(klass, name, parameterCount, ScriptingMethodFiltering::kAnyMethod);
}

// Searches the class first and then its parents, so a derived class's method is found before a
// base method of the same name and count. Among overloads in one class the first in the runtime's
// order wins, which matters when parameterCount is -1. A null class or a search without a match
// gives the null method.
ScriptingMethodMono scripting_class_get_method_from_name_filter(MonoClass* klass, const char* name, int parameterCount, int filter)
{
    for (MonoClass* current = klass; current != nullptr; current = mono::class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono::class_get_methods(current, &iterator))
        {
            if (MethodMatches(method, name, parameterCount, filter))
                return scripting_produce_method_from_backend(method);
        }
        // Tested after the class's own methods were searched, so the flag limits the search to the
        // given class.
        if ((filter & ScriptingMethodFiltering::kDontSearchBaseTypes) != 0)
            break;
    }
    return ScriptingMethodMono::Null();
}

// Gives the managed System.Type object for the class.
MonoObject* scripting_class_get_object(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    MonoType* type = mono::class_get_type(klass);
    return type != nullptr ? reinterpret_cast<MonoObject*>(mono::type_get_object(mono::domain_get(), type)) : nullptr;
}

MonoImage* scripting_get_corlib()
{
    return mono::get_corlib();
}

// Packs the ID and flags into the class's single user data word, replacing what was there. A
// sealed class with ID 50 is stored as 50 * 4 + 3 = 203; reading it back gives 203 >> 2 = 50, with
// bit 1 set for sealed.
void scripting_class_set_orvikclassinformation(MonoClass* klass, int classID, bool isSealed)
{
    const uintptr_t value = (static_cast<uintptr_t>(classID) << kClassInformationIDShift) |
                            (isSealed ? kClassInformationSet | kClassInformationSealed : kClassInformationSet);
    mono::class_set_userdata(klass, reinterpret_cast<void*>(value));
}

// Returns false for a null class and for one without recorded information, leaving both outputs
// untouched, so callers must check the result before reading them.
bool scripting_get_orvikclassinformation(MonoClass* klass, int* classID, bool* isSealed)
{
    const uintptr_t value = klass != nullptr ? reinterpret_cast<uintptr_t>(mono::class_get_userdata(klass)) : 0;
    if (value == 0)
        return false;
    *classID = static_cast<int>(value >> kClassInformationIDShift);
    *isSealed = (value & kClassInformationSealed) != 0;
    return true;
}

bool scripting_get_orvikclassinformation_from_systemtypeinstance(MonoObject* typeObject, int* classID, bool* isSealed)
{
    return scripting_get_orvikclassinformation(scripting_class_from_systemtypeinstance(typeObject), classID, isSealed);
}

// Only allocates: no constructor has run on the returned object. scripting_object_init or
// scripting_object_invoke_default_constructor does that as a separate step.
MonoObject* scripting_object_new(MonoClass* klass)
{
    return mono::object_new(mono::domain_get(), klass);
}

void scripting_object_init(MonoObject* object)
{
    mono::runtime_object_init(object);
}

MonoClass* scripting_object_get_class(MonoObject* object)
{
    return mono::object_get_class(object);
}

unsigned scripting_object_get_size(MonoObject* object)
{
    return mono::object_get_size(object);
}

// The result points into the boxed object itself, not to a copy, so it is of use only as long as
// that object stays alive and in place.
void* scripting_object_unbox(MonoObject* object)
{
    return mono::object_unbox(object);
}

MonoObject* scripting_value_box(MonoClass* klass, void* data)
{
    return mono::value_box(mono::domain_get(), klass, data);
}

// The handle keeps the object alive until it is freed, and the 1 asks for a pinned handle, so the
// collector does not move the object either. 0 stands for "no handle"; scripting_gchandle_free and
// scripting_gchandle_get_target both accept it.
uint32_t scripting_gchandle_new(MonoObject* object)
{
    return s_RuntimeRunning && object != nullptr ? mono::gchandle_new(object, 1) : 0;
}

// A weak handle does not keep its object alive, so its target can become null later. The 1 asks
// the runtime to track the object through resurrection by a finalizer.
uint32_t scripting_gchandle_weak_new(MonoObject* object)
{
    return s_RuntimeRunning && object != nullptr ? mono::gchandle_new_weakref(object, 1) : 0;
}

// Does nothing once the runtime has stopped, so engine objects destroyed after shutdown can still
// release their handles.
void scripting_gchandle_free(uint32_t handle)
{
    if (s_RuntimeRunning && handle != 0)
        mono::gchandle_free(handle);
}

MonoObject* scripting_gchandle_get_target(uint32_t handle)
{
    return s_RuntimeRunning && handle != 0 ? mono::gchandle_get_target(handle) : nullptr;
}

int scripting_gc_maxgeneration()
{
    return mono::gc_max_generation();
}

// Passing the result of scripting_gc_maxgeneration covers all generations.
void scripting_gc_collect(int generation)
{
    mono::gc_collect(generation);
}

MonoString* scripting_string_new(const char* text)
{
    return MonoStringNew(text);
}

MonoString* scripting_string_new(const char* text, int length)
{
    return MonoStringNewLength(text, length);
}

MonoString* scripting_string_new(const std::string& text)
{
    // The length goes along, so the end of the text does not depend on a terminating zero.
    return MonoStringNewLength(text.data(), static_cast<int>(text.size()));
}

MonoString* scripting_string_new_utf16(const uint16_t* text)
{
    return MonoStringNewUTF16(text);
}

std::string scripting_cpp_string_for(MonoString* string)
{
    return MonoStringToCpp(string);
}

// The element size goes unused here, since the runtime derives it from the element class.
MonoArray* scripting_array_new(MonoClass* elementClass, int, uintptr_t length)
{
    return mono::array_new(mono::domain_get(), elementClass, length);
}

MonoArray* scripting_array_new_2d(MonoClass* elementClass, int, uintptr_t length0, uintptr_t length1)
{
    uintptr_t lengths[] = {length0, length1};
    // Null lower bounds make each dimension start at 0. With lengths 2 and 3, element [1, 2] is
    // the one at flat position 1 * 3 + 2 = 5.
    return mono::array_new_full(mono::domain_get(), mono::array_class_get(elementClass, 2), lengths, nullptr);
}

MonoArray* scripting_array_new_3d(MonoClass* elementClass, int, uintptr_t length0, uintptr_t length1, uintptr_t length2)
{
    uintptr_t lengths[] = {length0, length1, length2};
    return mono::array_new_full(mono::domain_get(), mono::array_class_get(elementClass, 3), lengths, nullptr);
}

MonoClass* scripting_array_class_get(MonoClass* elementClass, int rank)
{
    return mono::array_class_get(elementClass, static_cast<uint32_t>(rank));
}

// Takes the array's class, while scripting_class_array_element_size takes the class of the
// elements.
int scripting_array_element_size(MonoClass* arrayClass)
{
    return mono::array_element_size(arrayClass);
}

int scripting_class_array_element_size(MonoClass* klass)
{
    return mono::class_array_element_size(klass);
}

int scripting_array_length(MonoArray* array)
{
    return Scripting::GetArrayLength(array);
}

// Counts a null array as empty; scripting_array_elements_safe relies on this for its null answer.
int scripting_array_length_safe(MonoArray* array)
{
    return array != nullptr ? Scripting::GetArrayLength(array) : 0;
}

// Does no bounds check, so the index must lie within the array, and elementSize must be the real
// stride. Index 3 with 8-byte elements lies 24 bytes past the start of the elements. The index is
// widened before the multiplication: 300000000 * 8 would not fit in an int. Storing a reference
// through this pointer needs a write barrier, as in scripting_array_set_reference.
void* scripting_array_element_ptr(MonoArray* array, int index, int elementSize)
{
    return reinterpret_cast<char*>(array) + Scripting::kArrayElementsOffset + static_cast<intptr_t>(index) * elementSize;
}

int scripting_field_get_offset(MonoClassField* field)
{
    return static_cast<int>(mono::field_get_offset(field));
}

const char* scripting_field_get_name(MonoClassField* field)
{
    return mono::field_get_name(field);
}

MonoType* scripting_field_get_type(MonoClassField* field)
{
    return mono::field_get_type(field);
}

uint32_t scripting_field_get_flags(MonoClassField* field)
{
    return mono::field_get_flags(field);
}

MonoClass* scripting_field_get_parent(MonoClassField* field)
{
    return mono::field_get_parent(field);
}

bool scripting_field_has_attribute(MonoClass* klass, MonoClassField* field, MonoClass* attributeClass)
{
    return AttrsHave(mono::custom_attrs_from_field(klass, field), attributeClass);
}

int scripting_type_get_type(MonoType* type)
{
    return mono::type_get_type(type);
}

// The runtime allocates the name for the caller, so it is copied into the string before it is
// freed. A null name gives an empty string.
std::string scripting_type_get_name(MonoType* type)
{
    char* name = mono::type_get_name(type);
    std::string result = name != nullptr ? name : "";
    mono::free(name);
    return result;
}

MonoClass* scripting_type_get_class_or_element_class(MonoType* type)
{
    return mono::type_get_class(type);
}

void scripting_gc_wbarrier_set_field(MonoObject* owner, void* slot, MonoObject* value)
{
    mono::gc_wbarrier_set_field(owner, slot, value);
}

void scripting_gc_wbarrier_generic_store(void* slot, MonoObject* value)
{
    mono::gc_wbarrier_generic_store(slot, value);
}

void scripting_array_set_reference(MonoArray* array, int index, MonoObject* value)
{
    // The array is itself the managed object that owns the slot, and an element of a reference
    // array is one pointer wide.
    scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(array), scripting_array_element_ptr(array, index, sizeof(void*)), value);
}

MonoDomain* scripting_domain_get()
{
    return s_RuntimeRunning ? mono::domain_get() : nullptr;
}

// The attachment test includes the running flag, so the runtime is asked for its thread object
// only when it runs and knows the caller.
MonoThread* scripting_thread_current()
{
    return scripting_thread_is_attached() ? mono::thread_current() : nullptr;
}

bool scripting_thread_is_attached()
{
    // The flag comes first, so that the runtime is not called at all while it is stopped.
    return s_RuntimeRunning && mono::thread_internal_current() != nullptr;
}

bool scripting_is_debugger_attached()
{
    return s_RuntimeRunning && mono::is_debugger_attached() != 0;
}

void scripting_object_invoke_default_constructor(MonoObject* object, MonoException** exception)
{
    mono_runtime_object_init_exception(object, exception);
}

MonoThread* scripting_thread_attach(MonoDomain* domain)
{
    return s_RuntimeRunning && domain != nullptr ? mono::thread_attach(domain) : nullptr;
}

void scripting_thread_detach(MonoThread* thread)
{
    if (s_RuntimeRunning && thread != nullptr)
        mono::thread_detach(thread);
}

void scripting_set_stack_trace_methods(ScriptingMethodMono extractStringFromException, ScriptingMethodMono postprocessStacktrace)
{
    s_ExtractStringFromException = extractStringFromException;
    s_PostprocessStacktrace = postprocessStacktrace;
}

// Has three outcomes besides success: without the method, or when the method throws, `processed`
// keeps its former content; on an unattached thread it is cleared and an error is logged.
void PostprocessStacktrace(const char* rawTrace, std::string& processed)
{
    if (s_PostprocessStacktrace.IsNull())
        return;
    // Creating the managed string and invoking the method both need an attached thread, so this is
    // tested before either.
    if (!scripting_thread_is_attached())
    {
        ErrorString("Thread is not attached to scripting runtime");
        processed.clear();
        return;
    }
    mono_bool keepAll = 1;
    // The runtime's calling convention takes a reference argument as the object pointer itself,
    // but a value argument as the address of the value.
    void* arguments[2] = {MonoStringNew(rawTrace), &keepAll};
    MonoException* exception = nullptr;
    MonoObject* result = scripting_method_invoke(s_PostprocessStacktrace, nullptr, arguments, &exception);
    if (exception != nullptr)
    {
        printf_console("Failed to postprocess stacktrace\n");
        return;
    }
    processed = MonoStringToCpp(reinterpret_cast<MonoString*>(result));
}

// A null exception, or a failure inside the extraction method, returns before anything is written,
// so `info` then keeps what the caller had in it.
void scripting_stack_trace_info_for(MonoException* exception, StackTraceInfo& info)
{
    if (exception == nullptr)
        return;
    MonoString* message = nullptr;
    MonoString* trace = nullptr;
    if (!s_ExtractStringFromException.IsNull())
    {
        // The two strings are passed by reference: the managed method stores its results through
        // these addresses.
        void* arguments[3] = {exception, &message, &trace};
        MonoException* thrown = nullptr;
        scripting_method_invoke(s_ExtractStringFromException, nullptr, arguments, &thrown);
        if (thrown != nullptr)
        {
            ErrorString(std::string("Couldn't extract exception string from exception (another exception of class '") +
                        mono::class_get_name(mono::object_get_class(reinterpret_cast<MonoObject*>(thrown))) +
                        "' was thrown while processing the stack trace)");
            return;
        }
    }
    else
    {
        // Without the engine assembly's helper, the exception's own text.
        message = reinterpret_cast<MonoString*>(mono::string_new_wrapper(SimpleGetExceptionString(exception).c_str()));
    }
    info.condition = MonoStringToCpp(message);
    info.stacktrace = MonoStringToCpp(trace);
    // PostprocessStacktrace can leave its output alone, so clearing it here keeps the text of an
    // earlier exception from staying in a reused `info`.
    info.strippedStacktrace.clear();
    info.file.clear();
    info.line = -1;
    if (!info.stacktrace.empty())
    {
        PostprocessStacktrace(info.stacktrace.c_str(), info.strippedStacktrace);
        // Separate variables, so that `info` keeps line -1 and an empty file unless a line was
        // really found.
        int line = -1;
        std::string file;
        ExceptionToLineAndPath(info.strippedStacktrace, line, file);
        if (line != -1)
        {
            info.line = line;
            info.file = file;
        }
    }
    info.errorNum = 0;
}

// Attaches the calling thread or deepens its attachment: a second call from the same thread only
// raises the count to 2. The returned value is the thread's own identifier and serves as a mark of
// success.
void* AttachScriptingThread(MonoDomain* domain)
{
    const pthread_t self = pthread_self();
    Mutex::AutoLock lock(s_AttachMutex);
    // The whole table is searched for the thread before a free slot is taken. If thread A holds
    // slot 0 and B slot 1, and A detaches, a single pass would give B slot 0 as well on its next
    // attach, splitting its count over two slots.
    for (AttachedThreadSlot& slot : s_AttachedThreads)
    {
        if (slot.used && pthread_equal(slot.thread, self))
        {
            ++slot.count;
            return reinterpret_cast<void*>(self);
        }
    }
    for (AttachedThreadSlot& slot : s_AttachedThreads)
    {
        if (!slot.used)
        {
            slot.used = true;
            slot.thread = self;
            slot.scriptingThread = scripting_thread_attach(domain);
            slot.count = 1;
            return reinterpret_cast<void*>(self);
        }
    }
    return nullptr;
}

// Ignores the handle and finds the slot by the calling thread, so each detach must come from the
// thread that attached. Returns false when that thread holds no slot.
bool DetachScriptingThread(void*)
{
    const pthread_t self = pthread_self();
    Mutex::AutoLock lock(s_AttachMutex);
    for (AttachedThreadSlot& slot : s_AttachedThreads)
    {
        if (slot.used && pthread_equal(slot.thread, self))
        {
            // With a count of 2 the first detach leaves 1 and the thread stays attached; the
            // second reaches 0 and gives it up.
            if (--slot.count == 0)
            {
                scripting_thread_detach(slot.scriptingThread);
                // Resets the slot even if the runtime has stopped and scripting_thread_detach did
                // nothing, so the slot is free for another thread.
                slot = AttachedThreadSlot();
            }
            return true;
        }
    }
    return false;
}
