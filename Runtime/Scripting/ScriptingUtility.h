// The managed runtime's object layout as native code relies on it, and the
// small toolbox around it: the two native fields of an engine-object wrapper,
// array elements, string conversions both ways, parameterless constructors,
// boxed values and the file and line of a stack trace.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Scripting
{
enum
{
    // Every managed object starts with the runtime's header.
    kObjectHeaderSize = 16,
    // An engine-object wrapper: the instance ID (int32), then the cached
    // native pointer.
    kWrapperInstanceIDOffset = 16,
    kWrapperCachedPtrOffset = 24,
    // Arrays: the element count (int32 here), then the elements.
    kArrayLengthOffset = 24,
    kArrayElementsOffset = 32,
    // Strings: the length in UTF-16 code units, then the code units.
    kStringLengthOffset = 16,
    kStringCharsOffset = 20,
    // Boxed values: the payload right after the header.
    kBoxedValueOffset = 16,
    // Formatted exception messages and managed strings are cut here.
    kMessageBufferSize = 5120,
};

// The two native fields of a wrapper, as one record.
struct OrvikEngineObjectMemoryLayout
{
    int32_t instanceID;
    void* cachedPtr;
};

int GetInstanceIDFromScriptingWrapper(MonoObject* wrapper);
void SetInstanceIDOnScriptingWrapper(MonoObject* wrapper, int instanceID);
void* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper);
void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* native);
void SetReferenceDataOnScriptingWrapper(MonoObject* wrapper, const OrvikEngineObjectMemoryLayout& layout);
inline void SetErrorOnScriptingWrapper(MonoObject*, const char*) {}
inline MonoObject* ScriptingObjectNULL(MonoClass*)
{
    return nullptr;
}
inline MonoObject* ScriptingObjectNULL(MonoClass*, const char*)
{
    return nullptr;
}
// Runs the object's parameterless constructor and logs what it throws.
void RuntimeObjectInitLogException(MonoObject* object);

int GetArrayLength(MonoArray* array);
// Arrays of references (objects, strings, types).
void SetScriptingArrayObjectElementImpl(MonoArray* array, int index, MonoObject* object);
MonoObject** GetScriptingArrayObjectElementImpl(MonoArray* array, int index);
MonoObject* GetScriptingArrayObjectElementNoRefImpl(MonoArray* array, int index);

// List<T> of the core library; its fields are found by name, as this
// runtime's layout differs between versions.
bool IsSystemCollectionsGenericList(MonoClass* klass);
MonoClassField* BackingArrayFieldForListOfT(MonoClass* klass);
MonoClassField* SizeFieldForListOfT(MonoClass* klass);
MonoClassField* VersionFieldForListOfT(MonoClass* klass);

bool IsFieldFlagsPublic(uint32_t flags);
// "Unsupported enum type '<type>' used for field '<field>' in class '<class>'".
std::string ErrorMessageForUnsupportedEnumField(MonoClassField* field);
} // namespace Scripting

// Field access: the low bits of the field's flags.
bool IsMonoFieldPrivate(uint32_t flags);
bool IsMonoFieldProtected(uint32_t flags);
bool IsMonoFieldPublic(uint32_t flags);
bool IsMonoFieldPrivate(MonoClassField* field);
bool IsMonoFieldProtected(MonoClassField* field);
bool IsMonoFieldPublic(MonoClassField* field);
// The class of the field's type.
MonoClass* FieldTypeOf(MonoClassField* field);
MonoClass* mono_type_get_class_or_element_class(MonoType* type);
// The method handle of a managed reflection method object.
MonoMethod* mono_reflection_method_get_method(MonoObject* methodObject);
// Rectangular arrays of the element class.
MonoArray* mono_array_new_2d(int a, int b, MonoClass* elementClass);
MonoArray* mono_array_new_3d(int a, int b, int c, MonoClass* elementClass);
int mono_array_length_safe_wrapper(MonoArray* array);
// A process-wide counter of domains.
int MonoDomainGetUniqueId();
void MonoDomainIncrementUniqueId();
inline void* ResolveMonoMethodPointer(MonoDomain*, MonoMethod*)
{
    return nullptr;
}

// Managed strings. The constructors give an empty managed string (never
// null) when the runtime refuses the text.
MonoString* MonoStringNew(const char* text);
MonoString* MonoStringNew(const std::string& text);
MonoString* MonoStringNewUTF16(const uint16_t* text);
MonoString* MonoStringNewLength(const char* text, int length);
MonoString* MonoStringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// UTF-8 text of a managed string; empty for null.
std::string MonoStringToCpp(MonoString* string);
std::string MonoStringToCppChecked(MonoObject* object);
bool IsUtf16InAsciiRange(const uint16_t* text, int length);
bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* text, int length);
void fastUtf16ToAscii(char* destination, const uint16_t* text, int length);

// The parameterless constructor of the object's own class (base classes are
// not searched); the exception it throws goes to exceptionOut.
void mono_runtime_object_init_exception(MonoObject* object, MonoException** exceptionOut);
void mono_runtime_object_init_log_exception(MonoObject* object);
// The exception's ToString() text; empty when it cannot be had.
std::string SimpleGetExceptionString(MonoException* exception);
bool MonoSetObjectField(MonoObject* object, const char* fieldName, void* value);
bool MonoObjectToBool(MonoObject* object);
int MonoObjectToInt(MonoObject* object);
MonoObject* mono_class_get_object(MonoClass* klass);

bool IsAbsoluteFilePathSafe(const std::string& path);
// "(at <path>:<line>)" from position on; moves position to the ":".
bool ExtractLineAndPath(const std::string& text, size_t& position, int& line, std::string& path);
// The file and line of a stack trace's first frame in a game script.
bool ExceptionToLineAndPath(const std::string& text, int& line, std::string& path);
