#include "Runtime/Mono/ScriptingObjectServices.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"

namespace Scripting
{
MonoObject* ConnectScriptingWrapperToObject(MonoObject* wrapper, Object* object)
{
    LockObjectCreation();
    MonoObject* inUse = object->GetCachedScriptingObject();
    if (inUse == nullptr)
    {
        SetInstanceIDOnScriptingWrapper(wrapper, object->GetInstanceID());
        SetCachedPtrOnScriptingWrapper(wrapper, object);
        object->SetCachedScriptingObject(wrapper);
        inUse = wrapper;
    }
    UnlockObjectCreation();
    return inUse;
}

MonoObject* TrackedReferenceBaseToScriptingObjectImpl(void* native, uint32_t& handle, MonoClass* klass)
{
    if (native == nullptr)
        return nullptr;
    if (handle != 0)
    {
        if (MonoObject* existing = scripting_gchandle_get_target(handle))
            return existing;
        scripting_gchandle_free(handle);
        handle = 0;
    }
    if (klass == nullptr)
        return nullptr;
    MonoObject* object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    // A pointer field holds no managed reference: no write barrier.
    std::memcpy(reinterpret_cast<char*>(object) + kObjectHeaderSize, &native, sizeof(native));
    handle = scripting_gchandle_new(object);
    return object;
}

void ReleaseTrackedReference(uint32_t& handle)
{
    if (handle == 0)
        return;
    // After the runtime stopped its handles and objects are gone with it.
    if (!scripting_runtime_is_running())
    {
        handle = 0;
        return;
    }
    if (MonoObject* object = scripting_gchandle_get_target(handle))
    {
        void* const cleared = nullptr;
        std::memcpy(reinterpret_cast<char*>(object) + kObjectHeaderSize, &cleared, sizeof(cleared));
    }
    scripting_gchandle_free(handle);
    handle = 0;
}

MonoObject* ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* cached = object->GetCachedScriptingObject())
        return cached;
    if (object->GetClassID() == CLASS_ZeruVizorozud)
        return nullptr;
    MonoObject* wrapper = InstantiateScriptingWrapperForClassID(object->GetClassID());
    return wrapper != nullptr ? ConnectScriptingWrapperToObject(wrapper, object) : nullptr;
}

bool SendScriptingMessage(Orvik::GameObject& go, const char* name, MonoObject* argument)
{
    if (!go.IsActive() || go.GetComponentCount() == 0)
        return false;
    const int id = go.GetInstanceID();
    bool received = false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != CLASS_ZeruVizorozud)
            continue;
        ZeruVizorozud& behaviour = static_cast<ZeruVizorozud&>(*go.GetComponentPtrAtIndex(i));
        if (behaviour.GetInstance() == nullptr)
            continue;
        const ScriptingMethodMono method = behaviour.FindMethod(name);
        if (method.IsNull())
            continue;
        behaviour.InvokeMethodOrCoroutineChecked(method, argument);
        // The receiver may have destroyed the game object.
        if (id == 0 || Object::IDToPointer(id) == nullptr)
            return true;
        received = true;
    }
    return received;
}

bool SendScriptingMessageUpwards(Orvik::GameObject& go, const char* name, MonoObject* argument)
{
    bool received = SendScriptingMessage(go, name, argument);
    Transform* transform = go.QueryComponentTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
    {
        if (Orvik::GameObject* owner = parent->GetGameObjectPtr())
            received |= SendScriptingMessage(*owner, name, argument);
    }
    return received;
}

bool BroadcastScriptingMessage(Orvik::GameObject& go, const char* name, MonoObject* argument)
{
    bool received = SendScriptingMessage(go, name, argument);
    Transform* transform = go.QueryComponentTransform();
    if (transform == nullptr)
        return received;
    // The children are taken first: receivers may change the hierarchy.
    std::vector<int> children;
    children.reserve(transform->GetChildrenCount());
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (Orvik::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    }
    for (int childID : children)
    {
        if (Orvik::GameObject* child = dynamic_cast<Orvik::GameObject*>(Object::IDToPointer(childID)))
            received |= BroadcastScriptingMessage(*child, name, argument);
    }
    return received;
}
} // namespace Scripting

namespace
{

// A new script object, numbered, with the class (and the instance when one
// is given) set, reset and woken.
ZeruVizorozud* MakeScriptObject(MonoScript* script, MonoClass* klass, MonoObject* instance)
{
    ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered));
    if (script != nullptr)
        behaviour->SetScript(script, nullptr);
    else
        behaviour->SetClass(klass, instance);
    behaviour->Reset();
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    return behaviour;
}

bool DerivesFrom(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && (klass == base || scripting_class_is_subclass_of(klass, base));
}
} // namespace

namespace Scripting
{
MonoObject* CreateScriptableObject(const std::string& className)
{
    MonoScript* script = GetMonoScriptManager().FindRuntimeScript(className);
    if (script == nullptr)
    {
        ErrorString("Instance of " + className + " couldn't be created because there is no script with that name.");
        return nullptr;
    }
    if (script->GetScriptType() != 1)
    {
        ErrorString("Instance of " + className + " couldn't be created. The the script class needs to derive from ScriptableObject.");
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString("Instance of " + className + " couldn't be created. All script needs to successfully compile first!");
        return nullptr;
    }
    return MakeScriptObject(script, nullptr, nullptr)->GetInstance();
}

MonoObject* CreateScriptableObjectWithType(MonoObject* type)
{
    MonoClass* klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
    if (klass == nullptr)
        return nullptr;
    return MakeScriptObject(nullptr, klass, nullptr)->GetInstance();
}

int CreateEngineScriptableObject(MonoObject* object)
{
    const int existing = GetInstanceIDFromScriptingWrapper(object);
    if (existing != 0)
        return existing;
    MonoClass* klass = scripting_object_get_class(object);
    const std::string nameSpace = scripting_class_get_namespace(klass);
    const std::string name = scripting_class_get_name(klass);
    WarningString(nameSpace + (nameSpace.empty() ? "" : ".") + name +
                  " must be instantiated using the ScriptableObject.CreateInstance method instead of new " + name + ".");
    return MakeScriptObject(nullptr, klass, object)->GetInstanceID();
}

int GetClassIDFromScriptingClass(MonoClass* klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (!DerivesFrom(klass, common.object))
        return -1;
    const bool isScript = DerivesFrom(klass, common.zeruVizorozud) || DerivesFrom(klass, common.scriptableObject);
    for (MonoClass* current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        std::string name = scripting_class_get_name(current);
        if (name == "ScriptableObject" && std::string(scripting_class_get_namespace(current)) == "OrvikEngine")
            name = "ZeruVizorozud";
        const int classID = Object::StringToClassID(name);
        if (classID < 0)
            continue;
        if (isScript == Object::IsDerivedFromClassID(classID, CLASS_ZeruVizorozud))
            return classID;
    }
    return -1;
}

MonoArray* CreateScriptingArrayFromOrvikObjects(const std::vector<Object*>& objects, int classID)
{
    MonoArray* array = scripting_array_new(GetMonoManager().ClassIDToScriptingClass(classID), sizeof(void*), objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        SetScriptingArrayObjectElementImpl(array, static_cast<int>(i), ScriptingWrapperFor(objects[i]));
    return array;
}

void FillScriptingArrayFromOrvikObjects(MonoArray* array, const std::vector<int>& instanceIDs)
{
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        SetScriptingArrayObjectElementImpl(array, static_cast<int>(i), ScriptingWrapperFor(InstanceIDToObject(instanceIDs[i])));
}

MonoArray* FindObjectsOfType(MonoObject* type, FindMode mode)
{
    MonoClass* klass = type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = GetClassIDFromScriptingClass(klass);
    if (classID < 0 || Object::ClassIDToRTTI(classID) == nullptr)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from OrvikEngine.Object. Type is ") +
                    scripting_class_get_name(klass) + ".");
        return nullptr;
    }
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids, true);
    std::vector<MonoObject*> selected;
    for (int id : ids)
    {
        Object* object = InstanceIDToObject(id);
        if (object == nullptr)
            continue;
        if ((object->GetHideFlags() & 4) != 0 && mode != kFindAnything)
            continue;
        if (mode == kFindActiveSceneObjects)
        {
            if (object->IsPersistent())
                continue;
            if (Orvik::GameObject* go = dynamic_cast<Orvik::GameObject*>(object))
            {
                if (!go->IsActive())
                    continue;
            }
            else if (Orvik::Component* component = dynamic_cast<Orvik::Component*>(object))
            {
                const bool asset = object->GetClassID() == CLASS_ZeruVizorozud && static_cast<ZeruVizorozud*>(object)->GetScriptType() == 1;
                if (!asset && (component->GetGameObjectPtr() == nullptr || !component->GetGameObjectPtr()->IsActive()))
                    continue;
            }
        }
        MonoObject* wrapper = ScriptingWrapperFor(object);
        if (wrapper == nullptr && object->GetClassID() == CLASS_ZeruVizorozud)
            wrapper = static_cast<ZeruVizorozud*>(object)->GetInstance();
        if (wrapper != nullptr && DerivesFrom(scripting_object_get_class(wrapper), klass))
            selected.push_back(wrapper);
    }
    MonoArray* array = scripting_array_new(klass, sizeof(void*), selected.size());
    for (size_t i = 0; i < selected.size(); ++i)
        scripting_array_set_reference(array, static_cast<int>(i), selected[i]);
    return array;
}
} // namespace Scripting
