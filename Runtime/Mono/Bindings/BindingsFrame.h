// What every native function behind an internal call shares: how its managed
// arguments reach native objects and values, how names are registered, and
// the registration functions' order.
//
// A binding raises its managed exception last: raising unwinds the native
// frames without destructors, so nothing that owns memory or a lock may be
// alive at that point (strings are converted into locals that are released
// before the raise, or into stack buffers).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"

// A managed reference to an engine-object wrapper, resolved through the
// wrapper's cached pointer (one null test and one field read; no lookup).
template <class T> class ReadOnlyScriptingObjectOfType
{
public:
    ReadOnlyScriptingObjectOfType() : m_Object(nullptr) {}
    explicit ReadOnlyScriptingObjectOfType(MonoObject* object) : m_Object(object) {}

    // The native object, or null for a managed null or a destroyed object.
    T* GetPtr() const
    {
        if (m_Object == nullptr)
            return nullptr;
        return static_cast<T*>(
            *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(m_Object) + Scripting::kWrapperCachedPtrOffset));
    }
    bool IsNull() const { return GetPtr() == nullptr; }
    // Raises the null-object exception for a null or destroyed object.
    T& GetReference() const
    {
        T* native = GetPtr();
        if (native == nullptr)
            Scripting::RaiseNullExceptionObject(m_Object);
        return *native;
    }
    T& operator*() const { return GetReference(); }
    T* operator->() const { return &GetReference(); }
    int GetInstanceID() const { return Scripting::GetInstanceIDFromScriptingWrapper(m_Object); }
    MonoObject* GetScriptingObject() const { return m_Object; }

private:
    MonoObject* m_Object;
};

// A wrapper that is not resolved: the object under construction, or one read
// only for its instance ID.
template <class T> class ScriptingObjectOfType
{
public:
    explicit ScriptingObjectOfType(MonoObject* object) : m_Object(object) {}
    int GetInstanceID() const { return Scripting::GetInstanceIDFromScriptingWrapper(m_Object); }
    MonoObject* GetScriptingObject() const { return m_Object; }

private:
    MonoObject* m_Object;
};

// A managed object whose first field is a native pointer.
template <class T> class ScriptingObjectWithIntPtrField
{
public:
    explicit ScriptingObjectWithIntPtrField(MonoObject* object) : m_Object(object) {}
    T* GetPtr() const
    {
        if (m_Object == nullptr)
            return nullptr;
        return *reinterpret_cast<T* const*>(reinterpret_cast<const char*>(m_Object) + Scripting::kObjectHeaderSize);
    }
    void SetPtr(T* native)
    {
        if (m_Object != nullptr)
            std::memcpy(reinterpret_cast<char*>(m_Object) + Scripting::kObjectHeaderSize, &native, sizeof(native));
    }
    // Raises System.NullReferenceException "GetRef" for a null object or pointer.
    T& GetRef() const
    {
        T* native = GetPtr();
        if (native == nullptr)
            Scripting::RaiseNullException("GetRef");
        return *native;
    }
    MonoObject* GetScriptingObject() const { return m_Object; }

private:
    MonoObject* m_Object;
};

// Two floats passed by reference.
struct Vector2fIcall
{
    float x, y;
    Vector2f ToVector2f() const { return Vector2f(x, y); }
    void Set(const Vector2f& v)
    {
        x = v.x;
        y = v.y;
    }
};

namespace Orvik
{
class GameObject;
class Component;
} // namespace Orvik

typedef void (*BindingsRegistrationFunction)();

namespace Scripting
{
// Registers one name with the runtime and records it (the record lets tests
// compare what is registered with the engine assembly's declarations).
void RegisterInternalCall(const char* name, const void* function);
const std::vector<std::string>& GetRegisteredInternalCallNames();

// One row of a bindings file's table: the registered name and its function.
// Every bindings file lists its calls as one table of these rows, one row a
// call, and registers it in the table's order.
struct InternalCall
{
    const char* name;
    const void* function;
};
template <size_t kCount> void RegisterInternalCalls(const InternalCall (&calls)[kCount])
{
    for (const InternalCall& call : calls)
        RegisterInternalCall(call.name, call.function);
}

// The managed class of a System.Type (null for null).
MonoClass* ClassFromSystemType(MonoObject* type);
} // namespace Scripting

// The registration functions RegisterAllInternalCalls runs, in order, before
// the modules': the library on top hands its list of every bindings file once,
// before the runtime starts. Without one the scripting host registers only its
// own bindings (GetScriptingHostRegistrations), as its own tests do.
void SetInternalCallRegistrations(const BindingsRegistrationFunction* functions, size_t count);
struct BindingsRegistrationList
{
    const BindingsRegistrationFunction* functions;
    size_t count;
};
BindingsRegistrationList GetScriptingHostRegistrations();

// The scripting host's own registration functions (bindings that need nothing
// above it).
void ExportCrashReporter();
void ExportMath();
void ExportGradientBindings();
void ExportOrvikEngineObject();
void ExportOrvikEngineComponent();
void ExportOrvikEngineGameObject();
void ExportOrvikEngineZeruVizorozud();
void ExportOrvikEngineTransform();
void ExportOrvikEngineBehaviour();
void ExportOrvikEngineDebug();
void ExportOrvikEngineRandom();
void ExportRectTransformBindings();
void ExportSphericalHarmonicsL2Bindings();

// The tag named by a script's string: kScriptingTagOk with the tag, or why
// not (the name is copied into the text for the exception's message).
enum ScriptingTagResult
{
    kScriptingTagOk,
    kScriptingTagNameNull,
    kScriptingTagNotDefined,
};
ScriptingTagResult ScriptingTagFromName(MonoString* name, UInt32& tag, char (&text)[Scripting::kMessageBufferSize]);
// Declares tagVariable with the tag of the name, or raises the exception of a
// null or undefined name (before anything that owns memory exists).
#define ORVIK_EXTRACT_SCRIPTING_TAG(nameArgument, tagVariable)                                                                             \
    char tagText[Scripting::kMessageBufferSize];                                                                                           \
    UInt32 tagVariable = 0;                                                                                                                \
    const ScriptingTagResult tagResult = ScriptingTagFromName(nameArgument, tagVariable, tagText);                                         \
    if (tagResult == kScriptingTagNameNull)                                                                                                \
        Scripting::RaiseNullException("Tag: tag name is null.");                                                                           \
    if (tagResult == kScriptingTagNotDefined)                                                                                              \
        Scripting::RaiseMonoException("Tag: %s is not defined.", tagText);

// Shared by bindings files: the wrapper of a component the caller holds
// directly (its recorded wrapper first).
MonoObject* WrapperOfHeldObject(Object* object);
