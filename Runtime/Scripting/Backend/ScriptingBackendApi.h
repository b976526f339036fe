// The engine's flat interface to the managed runtime: each function names what
// the engine needs and maps it onto one or a few runtime calls. Before the
// runtime runs (and after it was shut down) the handle and thread functions
// answer "nothing" (0 or null) so that engine code runs without scripts; the
// others must only be called while it runs.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

// A managed method and whether it takes a target; the null value (null
// method) means "no method".
struct ScriptingMethodMono
{
    MonoMethod* method = nullptr;
    bool isInstance = false;

    static ScriptingMethodMono Null() { return ScriptingMethodMono(); }
    bool IsNull() const { return method == nullptr; }
    bool operator==(const ScriptingMethodMono& other) const { return method == other.method; }
};

// A managed exception's texts, filled by scripting_stack_trace_info_for.
struct StackTraceInfo
{
    std::string condition;
    std::string strippedStacktrace;
    std::string stacktrace;
    int errorNum = 0;
    std::string file;
    int line = -1;
};

namespace ScriptingMethodFiltering
{
enum MethodSearchFilter
{
    kAnyMethod = 0,
    kInstanceMethodsOnly = 1,
    kStaticMethodsOnly = 2,
    kMethodsWithoutParametersOnly = 4,
    kDontSearchBaseTypes = 8,
};
bool FilterOnSignature(int filter);
bool MethodDescriptionMatchesSearchFilter(int filter, bool isInstance, int parameterCount);
} // namespace ScriptingMethodFiltering

// Whether the runtime runs (set by the scripting host's start-up and shutdown).
bool scripting_runtime_is_running();
void scripting_set_runtime_running(bool running);

// Methods.
ScriptingMethodMono scripting_produce_method_from_backend(MonoMethod* method);
bool scripting_method_is_instance(ScriptingMethodMono method);
const char* scripting_method_get_name(ScriptingMethodMono method);
int scripting_method_get_argument_count(ScriptingMethodMono method);
MonoType* scripting_method_get_returntype(ScriptingMethodMono method);
MonoType* scripting_method_get_nth_argumenttype(ScriptingMethodMono method, int index);
bool scripting_method_has_attribute(ScriptingMethodMono method, MonoClass* attributeClass);
MonoClass* scripting_method_get_class(ScriptingMethodMono method);
MonoObject* scripting_method_invoke(ScriptingMethodMono method, MonoObject* target, void** arguments, MonoException** exceptionOut);
ScriptingMethodMono scripting_object_get_virtual_method(MonoObject* object, ScriptingMethodMono method);

// Classes.
MonoClass* scripting_class_from_name(MonoImage* image, const char* nameSpace, const char* name);
MonoClass* scripting_class_from_type(MonoType* type);
MonoClass* scripting_class_from_systemtypeinstance(MonoObject* typeObject);
const char* scripting_class_get_name(MonoClass* klass);
const char* scripting_class_get_namespace(MonoClass* klass);
MonoClass* scripting_class_get_parent(MonoClass* klass);
MonoImage* scripting_class_get_image(MonoClass* klass);
MonoType* scripting_class_get_type(MonoClass* klass);
uint32_t scripting_class_get_flags(MonoClass* klass);
int scripting_class_instance_size(MonoClass* klass);
MonoClass* scripting_class_enum_basetype(MonoClass* klass);
const char* scripting_class_get_assemblyname(MonoClass* klass);
bool scripting_class_is_valuetype(MonoClass* klass);
bool scripting_class_is_enum(MonoClass* klass);
// The element class of an array class.
MonoClass* scripting_class_get_element_class(MonoClass* klass);
bool scripting_class_is_generic(MonoClass* klass);
bool scripting_class_is_abstract(MonoClass* klass);
bool scripting_class_is_interface(MonoClass* klass);
// Interfaces count; a class is a subclass of itself.
bool scripting_class_is_subclass_of(MonoClass* klass, MonoClass* base);
bool scripting_class_has_attribute(MonoClass* klass, MonoClass* attributeClass);
void scripting_class_get_methods(MonoClass* klass, dynamic_array<ScriptingMethodMono>& methods);
void scripting_class_get_fields(MonoClass* klass, dynamic_array<MonoClassField*>& fields);
MonoClassField* scripting_class_get_field_from_name(MonoClass* klass, const char* name);
// Any parameter count when parameterCount is -1.
ScriptingMethodMono scripting_class_get_method_from_name(MonoClass* klass, const char* name, int parameterCount);
ScriptingMethodMono scripting_class_get_method_from_name_filter(MonoClass* klass, const char* name, int parameterCount, int filter);
MonoObject* scripting_class_get_object(MonoClass* klass);
MonoImage* scripting_get_corlib();
void scripting_class_set_orvikclassinformation(MonoClass* klass, int classID, bool isSealed);
bool scripting_get_orvikclassinformation(MonoClass* klass, int* classID, bool* isSealed);
bool scripting_get_orvikclassinformation_from_systemtypeinstance(MonoObject* typeObject, int* classID, bool* isSealed);

// Objects, strings, arrays, fields and types.
MonoObject* scripting_object_new(MonoClass* klass);
void scripting_object_init(MonoObject* object);
// The parameterless constructor of the object's own class; its exception goes
// to the output.
void scripting_object_invoke_default_constructor(MonoObject* object, MonoException** exception);
MonoClass* scripting_object_get_class(MonoObject* object);
unsigned scripting_object_get_size(MonoObject* object);
void* scripting_object_unbox(MonoObject* object);
MonoObject* scripting_value_box(MonoClass* klass, void* data);
uint32_t scripting_gchandle_new(MonoObject* object);
uint32_t scripting_gchandle_weak_new(MonoObject* object);
void scripting_gchandle_free(uint32_t handle);
MonoObject* scripting_gchandle_get_target(uint32_t handle);
int scripting_gc_maxgeneration();
void scripting_gc_collect(int generation);
MonoString* scripting_string_new(const char* text);
MonoString* scripting_string_new(const char* text, int length);
MonoString* scripting_string_new(const std::string& text);
MonoString* scripting_string_new_utf16(const uint16_t* text);
std::string scripting_cpp_string_for(MonoString* string);
MonoArray* scripting_array_new(MonoClass* elementClass, int elementSize, uintptr_t length);
// Zero-filled arrays of two and three dimensions, the slowest dimension first.
MonoArray* scripting_array_new_2d(MonoClass* elementClass, int elementSize, uintptr_t length0, uintptr_t length1);
MonoArray* scripting_array_new_3d(MonoClass* elementClass, int elementSize, uintptr_t length0, uintptr_t length1, uintptr_t length2);
MonoClass* scripting_array_class_get(MonoClass* elementClass, int rank);
int scripting_array_element_size(MonoClass* arrayClass);
int scripting_class_array_element_size(MonoClass* klass);
int scripting_array_length(MonoArray* array);
int scripting_array_length_safe(MonoArray* array);
void* scripting_array_element_ptr(MonoArray* array, int index, int elementSize);
// The first element of an array of T; null for a null or empty array.
template <class T> T* scripting_array_elements_safe(MonoArray* array)
{
    return scripting_array_length_safe(array) == 0 ? nullptr : static_cast<T*>(scripting_array_element_ptr(array, 0, sizeof(T)));
}
int scripting_field_get_offset(MonoClassField* field);
const char* scripting_field_get_name(MonoClassField* field);
MonoType* scripting_field_get_type(MonoClassField* field);
uint32_t scripting_field_get_flags(MonoClassField* field);
MonoClass* scripting_field_get_parent(MonoClassField* field);
bool scripting_field_has_attribute(MonoClass* klass, MonoClassField* field, MonoClass* attributeClass);
int scripting_type_get_type(MonoType* type);
std::string scripting_type_get_name(MonoType* type);
MonoClass* scripting_type_get_class_or_element_class(MonoType* type);

// The one way a reference to a managed object is stored into managed memory
// (a field of a managed object, an element of a managed array): the runtime's
// collector moves objects and tracks old-to-young references, so a plain
// store corrupts its heap. `slot` lies inside `owner`.
void scripting_gc_wbarrier_set_field(MonoObject* owner, void* slot, MonoObject* value);
// Stores a reference into a slot whose owner the caller does not know (a
// reference argument, which may lie in a managed object or on the stack).
void scripting_gc_wbarrier_generic_store(void* slot, MonoObject* value);
// Stores a reference into element `index` of an array of references.
void scripting_array_set_reference(MonoArray* array, int index, MonoObject* value);

// The runtime, threads.
MonoDomain* scripting_domain_get();
MonoThread* scripting_thread_current();
// Whether the calling thread may call managed code.
bool scripting_thread_is_attached();
bool scripting_is_debugger_attached();
MonoThread* scripting_thread_attach(MonoDomain* domain);
void scripting_thread_detach(MonoThread* thread);

// The managed methods that turn an exception into text
// (StackTraceUtility.ExtractStringFromExceptionInternal and
// StackTraceUtility.PostprocessStacktrace), installed by the scripting host
// once the engine assembly is loaded; both null before.
void scripting_set_stack_trace_methods(ScriptingMethodMono extractStringFromException, ScriptingMethodMono postprocessStacktrace);
// The exception's message and stack trace, with the file and line of its
// first relevant frame.
void scripting_stack_trace_info_for(MonoException* exception, StackTraceInfo& info);
// The processed form of a raw stack trace; left unchanged without the method.
void PostprocessStacktrace(const char* rawTrace, std::string& processed);

// Threads the engine did not start attach around their managed calls; the
// calls nest. Null when the calling thread could not be attached (the table
// of four threads is full): it must not call managed code then.
void* AttachScriptingThread(MonoDomain* domain);
// True when the calling thread had a slot; the last detach detaches it.
bool DetachScriptingThread(void* handle);
