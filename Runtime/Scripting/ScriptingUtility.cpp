#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
template <typename T> T ReadAt(const void* object, int offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof(value));
    return value;
}

enum
{
    kFastStringLength = 256,
    kFieldAccessMask = 0x7,
    kFieldPrivate = 1,
    kFieldFamily = 4,
    kFieldPublic = 6,
};
} // namespace

namespace Scripting
{
int GetInstanceIDFromScriptingWrapper(MonoObject* wrapper)
{
    return wrapper != nullptr ? ReadAt<int32_t>(wrapper, kWrapperInstanceIDOffset) : 0;
}

void SetInstanceIDOnScriptingWrapper(MonoObject* wrapper, int instanceID)
{
    std::memcpy(reinterpret_cast<char*>(wrapper) + kWrapperInstanceIDOffset, &instanceID, sizeof(instanceID));
}

void* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper)
{
    return wrapper != nullptr ? ReadAt<void*>(wrapper, kWrapperCachedPtrOffset) : nullptr;
}

void SetCachedPtrOnScriptingWrapper(MonoObject* wrapper, void* native)
{
    std::memcpy(reinterpret_cast<char*>(wrapper) + kWrapperCachedPtrOffset, &native, sizeof(native));
}

void SetReferenceDataOnScriptingWrapper(MonoObject* wrapper, const OrvikEngineObjectMemoryLayout& layout)
{
    SetInstanceIDOnScriptingWrapper(wrapper, layout.instanceID);
    SetCachedPtrOnScriptingWrapper(wrapper, layout.cachedPtr);
}

void RuntimeObjectInitLogException(MonoObject* object)
{
    mono_runtime_object_init_log_exception(object);
}

int GetArrayLength(MonoArray* array)
{
    return ReadAt<int32_t>(array, kArrayLengthOffset);
}

void SetScriptingArrayObjectElementImpl(MonoArray* array, int index, MonoObject* object)
{
    scripting_array_set_reference(array, index, object);
}

MonoObject** GetScriptingArrayObjectElementImpl(MonoArray* array, int index)
{
    return static_cast<MonoObject**>(scripting_array_element_ptr(array, index, sizeof(MonoObject*)));
}

MonoObject* GetScriptingArrayObjectElementNoRefImpl(MonoArray* array, int index)
{
    return *GetScriptingArrayObjectElementImpl(array, index);
}

bool IsSystemCollectionsGenericList(MonoClass* klass)
{
    return klass != nullptr && std::strcmp(mono::class_get_name(klass), "List`1") == 0 &&
           mono::class_get_image(klass) == mono::get_corlib();
}

MonoClassField* BackingArrayFieldForListOfT(MonoClass* klass)
{
    return IsSystemCollectionsGenericList(klass) ? mono::class_get_field_from_name(klass, "_items") : nullptr;
}

MonoClassField* SizeFieldForListOfT(MonoClass* klass)
{
    return IsSystemCollectionsGenericList(klass) ? mono::class_get_field_from_name(klass, "_size") : nullptr;
}

MonoClassField* VersionFieldForListOfT(MonoClass* klass)
{
    return IsSystemCollectionsGenericList(klass) ? mono::class_get_field_from_name(klass, "_version") : nullptr;
}

bool IsFieldFlagsPublic(uint32_t flags)
{
    return (flags & kFieldAccessMask) == kFieldPublic;
}

std::string ErrorMessageForUnsupportedEnumField(MonoClassField* field)
{
    char* typeName = mono::type_get_name(mono::field_get_type(field));
    const std::string message = Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName != nullptr ? typeName : "",
                                       mono::field_get_name(field), mono::class_get_name(mono::field_get_parent(field)));
    mono::free(typeName);
    return message;
}
} // namespace Scripting

namespace
{
int s_DomainUniqueId = 0;
}

bool IsMonoFieldPrivate(uint32_t flags)
{
    return (flags & kFieldAccessMask) == kFieldPrivate;
}

bool IsMonoFieldProtected(uint32_t flags)
{
    return (flags & kFieldAccessMask) == kFieldFamily;
}

bool IsMonoFieldPublic(uint32_t flags)
{
    return Scripting::IsFieldFlagsPublic(flags);
}

bool IsMonoFieldPrivate(MonoClassField* field)
{
    return IsMonoFieldPrivate(mono::field_get_flags(field));
}

bool IsMonoFieldProtected(MonoClassField* field)
{
    return IsMonoFieldProtected(mono::field_get_flags(field));
}

bool IsMonoFieldPublic(MonoClassField* field)
{
    return IsMonoFieldPublic(mono::field_get_flags(field));
}

MonoClass* FieldTypeOf(MonoClassField* field)
{
    return mono::class_from_mono_type(mono::field_get_type(field));
}

MonoClass* mono_type_get_class_or_element_class(MonoType* type)
{
    return mono::type_get_class(type);
}

MonoMethod* mono_reflection_method_get_method(MonoObject* methodObject)
{
    return methodObject != nullptr ? ReadAt<MonoMethod*>(methodObject, Scripting::kObjectHeaderSize) : nullptr;
}

MonoArray* mono_array_new_2d(int a, int b, MonoClass* elementClass)
{
    uintptr_t lengths[2] = {static_cast<uintptr_t>(a), static_cast<uintptr_t>(b)};
    return mono::array_new_full(mono::domain_get(), mono::array_class_get(elementClass, 2), lengths, nullptr);
}

MonoArray* mono_array_new_3d(int a, int b, int c, MonoClass* elementClass)
{
    uintptr_t lengths[3] = {static_cast<uintptr_t>(a), static_cast<uintptr_t>(b), static_cast<uintptr_t>(c)};
    return mono::array_new_full(mono::domain_get(), mono::array_class_get(elementClass, 3), lengths, nullptr);
}

int mono_array_length_safe_wrapper(MonoArray* array)
{
    return array != nullptr ? Scripting::GetArrayLength(array) : 0;
}

int MonoDomainGetUniqueId()
{
    return s_DomainUniqueId;
}

void MonoDomainIncrementUniqueId()
{
    ++s_DomainUniqueId;
}

MonoString* MonoStringNew(const char* text)
{
    MonoString* string = mono::string_new_wrapper(text != nullptr ? text : "");
    return string != nullptr ? string : mono::string_new_wrapper("");
}

MonoString* MonoStringNew(const std::string& text)
{
    return MonoStringNewLength(text.data(), static_cast<int>(text.size()));
}

MonoString* MonoStringNewUTF16(const uint16_t* text)
{
    MonoString* string = mono::string_from_utf16(const_cast<mono_unichar2*>(reinterpret_cast<const mono_unichar2*>(text)));
    return string != nullptr ? string : mono::string_new_wrapper("");
}

MonoString* MonoStringNewLength(const char* text, int length)
{
    MonoString* string = mono::string_new_len(mono::domain_get(), text, static_cast<unsigned>(length));
    return string != nullptr ? string : mono::string_new_wrapper("");
}

MonoString* MonoStringFormat(const char* format, ...)
{
    char buffer[Scripting::kMessageBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return mono::string_new_wrapper(buffer);
}

bool IsUtf16InAsciiRange(const uint16_t* text, int length)
{
    for (int i = 0; i < length; ++i)
    {
        if (text[i] >= 128)
            return false;
    }
    return true;
}

bool FastTestAndConvertUtf16ToAscii(char* destination, const uint16_t* text, int length)
{
    // Converts first and tests once (a loop without an early exit): the
    // destination holds garbage when the text is not ASCII.
    unsigned bits = 0;
    for (int i = 0; i < length; ++i)
    {
        bits |= text[i];
        destination[i] = static_cast<char>(text[i]);
    }
    return bits < 128;
}

void fastUtf16ToAscii(char* destination, const uint16_t* text, int length)
{
    for (int i = 0; i < length; ++i)
        destination[i] = static_cast<char>(text[i] & 0xFF);
}

std::string MonoStringToCpp(MonoString* string)
{
    if (string == nullptr)
        return std::string();
    const int length = ReadAt<int32_t>(string, Scripting::kStringLengthOffset);
    if (length == 0)
        return std::string();
    if (length > 0 && length <= kFastStringLength)
    {
        // Straight into the result: a short name needs no heap at all.
        std::string result(static_cast<size_t>(length), '\0');
        const uint16_t* chars = reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(string) + Scripting::kStringCharsOffset);
        if (FastTestAndConvertUtf16ToAscii(result.data(), chars, length))
            return result;
    }
    char* utf8 = mono::string_to_utf8(string);
    std::string result = utf8 != nullptr ? utf8 : "";
    mono::free(utf8);
    return result;
}

std::string MonoStringToCppChecked(MonoObject* object)
{
    if (object == nullptr || mono::type_get_type(mono::class_get_type(mono::object_get_class(object))) != MONO_TYPE_STRING)
        return std::string();
    return MonoStringToCpp(reinterpret_cast<MonoString*>(object));
}

void mono_runtime_object_init_exception(MonoObject* object, MonoException** exceptionOut)
{
    MonoClass* klass = mono::object_get_class(object);
    void* iterator = nullptr;
    while (MonoMethod* method = mono::class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono::method_signature(method);
        if (signature == nullptr)
        {
            ErrorString(Format("Error looking up signature for method %s.%s", mono::class_get_name(klass), mono::method_get_name(method)));
            continue;
        }
        if (std::strcmp(mono::method_get_name(method), ".ctor") != 0 || mono::signature_get_param_count(signature) != 0)
            continue;
        if (!scripting_thread_is_attached())
        {
            ErrorString("Thread is not attached to scripting runtime");
            return;
        }
        MonoObject* exception = nullptr;
        mono::runtime_invoke(method, object, nullptr, &exception);
        if (exceptionOut != nullptr)
            *exceptionOut = reinterpret_cast<MonoException*>(exception);
        return;
    }
    if (exceptionOut != nullptr)
        *exceptionOut = nullptr;
}

void mono_runtime_object_init_log_exception(MonoObject* object)
{
    if (object == nullptr)
        return;
    MonoException* exception = nullptr;
    mono_runtime_object_init_exception(object, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
}

std::string SimpleGetExceptionString(MonoException* exception)
{
    if (exception == nullptr)
        return std::string();
    MonoClass* klass = mono::object_get_class(reinterpret_cast<MonoObject*>(exception));
    if (klass == nullptr)
        return std::string();
    MonoClass* exceptionClass = mono::class_from_name(mono::get_corlib(), "System", "Exception");
    MonoMethod* toString = exceptionClass != nullptr ? mono::class_get_method_from_name(exceptionClass, "ToString", 0) : nullptr;
    if (toString == nullptr)
        return std::string();
    if (!scripting_thread_is_attached())
    {
        ErrorString("Thread is not attached to scripting runtime");
        return std::string();
    }
    MonoObject* thrown = nullptr;
    MonoMethod* virtualToString = mono::object_get_virtual_method(reinterpret_cast<MonoObject*>(exception), toString);
    MonoObject* text = mono::runtime_invoke(virtualToString != nullptr ? virtualToString : toString, exception, nullptr, &thrown);
    return thrown == nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(text)) : std::string();
}

bool MonoSetObjectField(MonoObject* object, const char* fieldName, void* value)
{
    MonoClassField* field = mono::class_get_field_from_name(mono::object_get_class(object), fieldName);
    if (field == nullptr)
        return false;
    mono::field_set_value(object, field, value);
    return true;
}

bool MonoObjectToBool(MonoObject* object)
{
    if (object == nullptr || mono::type_get_type(mono::class_get_type(mono::object_get_class(object))) != MONO_TYPE_BOOLEAN)
        return false;
    return ReadAt<uint8_t>(object, Scripting::kBoxedValueOffset) != 0;
}

int MonoObjectToInt(MonoObject* object)
{
    if (object == nullptr || mono::type_get_type(mono::class_get_type(mono::object_get_class(object))) != MONO_TYPE_I4)
        return -1;
    return ReadAt<int32_t>(object, Scripting::kBoxedValueOffset);
}

MonoObject* mono_class_get_object(MonoClass* klass)
{
    return scripting_class_get_object(klass);
}

bool IsAbsoluteFilePathSafe(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':';
}

bool ExtractLineAndPath(const std::string& text, size_t& position, int& line, std::string& path)
{
    const size_t at = text.find("(at ", position);
    if (at == std::string::npos)
        return false;
    const size_t pathStart = at + 4;
    const size_t colon = text.find(':', pathStart);
    if (colon == std::string::npos)
        return false;
    path = text.substr(pathStart, colon - pathStart);
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
    line = std::atoi(text.c_str() + colon + 1);
    position = colon;
    return true;
}

bool ExceptionToLineAndPath(const std::string& text, int& line, std::string& path)
{
    if (!FileSystemIsMounted())
        return false;
    size_t position = 0;
    if (!ExtractLineAndPath(text, position, line, path))
        return false;
    const std::string current = FileSystem::CurrentDirectory();
    if (path.compare(0, current.size(), current) != 0 && IsAbsoluteFilePathSafe(path))
    {
        int nextLine;
        std::string nextPath;
        ++position;
        while (ExtractLineAndPath(text, position, nextLine, nextPath))
        {
            ++position;
            if (!IsAbsoluteFilePathSafe(nextPath))
            {
                line = nextLine;
                path = nextPath;
                break;
            }
        }
        return true;
    }
    return false;
}
