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

// Table form: parallel arrays of names and functions, each followed by a
// null entry; the loop runs over the fixed count.
template <size_t kCount> void RegisterInternalCallTable(const char* const (&names)[kCount], const void* const (&functions)[kCount])
{
    for (size_t i = 0; i + 1 < kCount; ++i)
        RegisterInternalCall(names[i], functions[i]);
}

// The managed class of a System.Type (null for null).
MonoClass* ClassFromSystemType(MonoObject* type);
} // namespace Scripting

// The core registration functions, in the order RegisterAllInternalCalls runs
// them. Those of the libraries above the scripting host are installed into
// their slot before the runtime starts; an empty slot registers nothing.
enum MonoBindingsSlot
{
    kExportBaseClass,
    kExportCrashReporter,
    kExportAssetBundleBindings,
    kExportAssetBundleManifestBindings,
    kExportGradientBindings,
    kExportGraphicsBindings,
    kExportReflectionProbeBindings,
    kExportTextureBindings,
    kExportGUI,
    kExportGUIElementBindings,
    kExportGUIUtility,
    kExportGUILayoutUtility,
    kExportGUISkinBindings,
    kExportGUIStyleBindings,
    kExportEventBindings,
    kExportGizmoBindings,
    kExportFlareLayerBindings,
    kExportMath,
    kExportOrvikEngineAsyncOperation,
    kExportOrvikEngineObject,
    kExportOrvikEngineCamera,
    kExportOrvikEngineComponent,
    kExportOrvikEngineComputeShader,
    kExportOrvikEngineGameObject,
    kExportOrvikEngineZeruVizorozud,
    kExportOrvikEngineTransform,
    kExportLODBindings,
    kExportShaderBindings,
    kExportOrvikEngineTime,
    kExportOrvikEngineBehaviour,
    kExportOrvikEngineDebug,
    kExportOrvikEngineDisplay,
    kExportOrvikEngineLight,
    kExportDynamicGIBindings,
    kExportGIDebugVisualisationBindings,
    kExportOrvikEngineRandom,
    kExportOrvikEngineInput,
    kExportOrvikEngineApplication,
    kExportSpritesBindings,
    kExportLightProbeBindings,
    kExportCursorBindings,
    kExportPlayerPrefsBindings,
    kExportBillboardRendererBindings,
    kExportRenderingCommandBufferBindings,
    kExportRectTransformBindings,
    kExportSphericalHarmonicsL2Bindings,
    kExportRuntimeUndoBindings,
    kExportResourcesBindings,
    kExportNetworking,
    kExportScriptAssets,
    kExportUtils,
    kExportSubstanceUtility,
    kExportGameCenterServices,
    kExportWindZoneBindings,
    kMonoBindingsSlotCount
};
void SetMonoBindingsRegistration(MonoBindingsSlot slot, BindingsRegistrationFunction function);

// The scripting host's own registration functions.
void ExportBaseClass();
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

// What the debug bindings read from the player core above.
struct BindingsHooks
{
    bool (*isDebugBuild)();
    void (*openConsoleFile)();
    Object* (*cloneObject)(Object& source);
    Object* (*instantiateObject)(Object& source, const Vector3f& position, const Quaternionf& rotation);
    void (*dontDestroyOnLoad)(Object& object);
};
void SetBindingsHooks(const BindingsHooks& hooks);
const BindingsHooks& GetBindingsHooks();

// What the game-object bindings need from the player core above.
struct GameObjectHooks
{
    Object* (*createGameObject)(const char* name);
    Object* (*createPrimitive)(int type);
    Orvik::Component* (*addComponentByName)(Orvik::GameObject& go, const char* className, std::string* error);
    Orvik::Component* (*addComponent)(Orvik::GameObject& go, int classID, MonoClass* scriptClass, std::string* error);
    Orvik::GameObject* (*findWithTag)(UInt32 tag);
    void (*findAllWithTag)(UInt32 tag, std::vector<Orvik::GameObject*>& out);
};
void SetGameObjectHooks(const GameObjectHooks& hooks);
const GameObjectHooks& GetGameObjectHooks();

// Shared by bindings files: the wrapper of a component the caller holds
// directly (its recorded wrapper first).
MonoObject* WrapperOfHeldObject(Object* object);
