#include "Runtime/Mono/ScriptingComponentQueries.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
enum CompareMode
{
    kDerivedEngineClass = 0,
    kSealedEngineClass = 1,
    kScriptClass = 2,
};

struct CompareParameters
{
    CompareMode mode;
    int classID;
    MonoClass* klass;
};

bool Matches(const Orvik::GameObject& go, int index, const CompareParameters& compare)
{
    const int classID = go.GetComponentClassIDAtIndex(index);
    switch (compare.mode)
    {
    case kDerivedEngineClass:
        return Object::IsDerivedFromClassID(classID, compare.classID);
    case kSealedEngineClass:
        return classID == compare.classID;
    default:
        break;
    }
    if (classID != CLASS_ZeruVizorozud)
        return false;
    MonoClass* scriptClass = static_cast<ZeruVizorozud*>(go.GetComponentPtrAtIndex(index))->GetClass();
    return scriptClass != nullptr && (scriptClass == compare.klass || scripting_class_is_subclass_of(scriptClass, compare.klass));
}

// The matches of one game object; false once a single search is done.
bool Collect(Orvik::GameObject& go, const ScriptingGetComponentsArgs& args, const CompareParameters& compare,
             std::vector<Orvik::Component*>& found)
{
    if (!args.includeInactive && !go.IsActive())
        return true;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (!Matches(go, i, compare))
            continue;
        found.push_back(go.GetComponentPtrAtIndex(i));
        if (args.single)
            return false;
    }
    return true;
}

// Depth first, pre-order: the game object, then each child's subtree.
bool CollectChildren(Orvik::GameObject& go, const ScriptingGetComponentsArgs& args, const CompareParameters& compare,
                     std::vector<Orvik::Component*>& found)
{
    if (!Collect(go, args, compare, found))
        return false;
    Transform* transform = go.QueryComponentTransform();
    if (transform == nullptr)
        return true;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Orvik::GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        if (child != nullptr && !CollectChildren(*child, args, compare, found))
            return false;
    }
    return true;
}

CompareParameters Classify(MonoObject* type)
{
    int classID = -1;
    bool isSealed = false;
    if (scripting_get_orvikclassinformation_from_systemtypeinstance(type, &classID, &isSealed) && classID != -1)
        return {isSealed ? kSealedEngineClass : kDerivedEngineClass, classID, nullptr};
    return {kScriptClass, -1, scripting_class_from_systemtypeinstance(type)};
}

MonoObject* WrapperOf(Orvik::Component* component)
{
    return component->GetClassID() == CLASS_ZeruVizorozud ? component->GetCachedScriptingObject()
                                                          : Scripting::ScriptingWrapperFor(component);
}

// A generic list's internals, found by name on its class.
struct ListFields
{
    MonoClassField* items;
    MonoClassField* size;
    MonoClassField* version;
};

bool FindListFields(MonoClass* listClass, ListFields& fields)
{
    fields.items = scripting_class_get_field_from_name(listClass, "_items");
    fields.size = scripting_class_get_field_from_name(listClass, "_size");
    fields.version = scripting_class_get_field_from_name(listClass, "_version");
    return fields.items != nullptr && fields.size != nullptr && fields.version != nullptr;
}

// Writes the matches into the caller's list: its backing array is replaced by
// one of exactly the right length when it is too short; the elements past the
// matches are cleared; the count is set and the version raised.
void FillList(MonoObject* list, const std::vector<Orvik::Component*>& found)
{
    ListFields fields;
    if (!FindListFields(scripting_object_get_class(list), fields))
    {
        ErrorString("The result list's internals could not be found.");
        return;
    }
    char* base = reinterpret_cast<char*>(list);
    MonoArray** itemsSlot = reinterpret_cast<MonoArray**>(base + scripting_field_get_offset(fields.items));
    int32_t* size = reinterpret_cast<int32_t*>(base + scripting_field_get_offset(fields.size));
    int32_t* version = reinterpret_cast<int32_t*>(base + scripting_field_get_offset(fields.version));
    const int count = static_cast<int>(found.size());
    MonoArray* items = *itemsSlot;
    if (items == nullptr || scripting_array_length_safe(items) < count)
    {
        MonoClass* element = scripting_type_get_class_or_element_class(scripting_field_get_type(fields.items));
        items = scripting_array_new(element, sizeof(void*), found.size());
        scripting_gc_wbarrier_set_field(list, itemsSlot, reinterpret_cast<MonoObject*>(items));
    }
    for (int i = 0; i < count; ++i)
        scripting_array_set_reference(items, i, WrapperOf(found[i]));
    const int length = scripting_array_length_safe(items);
    for (int i = count; i < length; ++i)
        scripting_array_set_reference(items, i, nullptr);
    *size = count;
    ++*version;
}

} // namespace

MonoObject* ScriptingGetComponentsOfTypeFromGameObject(const ScriptingGetComponentsArgs& args)
{
    const CompareParameters compare = Classify(args.type);
    std::vector<Orvik::Component*> found;
    found.reserve(10);
    Orvik::GameObject& go = *args.gameObject;
    if (!args.recursive)
        Collect(go, args, compare, found);
    else if (args.direction == 0)
        CollectChildren(go, args, compare, found);
    else if (args.direction == 1)
    {
        // The game object, then each parent up to the root.
        bool more = Collect(go, args, compare, found);
        Transform* transform = go.QueryComponentTransform();
        for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; more && parent != nullptr;
             parent = parent->GetParent())
        {
            if (Orvik::GameObject* owner = parent->GetGameObjectPtr())
                more = Collect(*owner, args, compare, found);
        }
    }
    if (args.single)
        return found.empty() ? nullptr : WrapperOf(found[0]);
    if (args.resultList != nullptr)
    {
        FillList(args.resultList, found);
        return nullptr;
    }
    MonoClass* element =
        args.useSearchTypeAsArrayReturnType ? scripting_class_from_systemtypeinstance(args.type) : GetCommonScriptingClasses().component;
    MonoArray* array = scripting_array_new(element, sizeof(void*), found.size());
    for (size_t i = 0; i < found.size(); ++i)
        scripting_array_set_reference(array, static_cast<int>(i), WrapperOf(found[i]));
    return reinterpret_cast<MonoObject*>(array);
}

MonoObject* Scripting::GetScriptingWrapperOfComponentOfGameObject(Orvik::GameObject& go, const std::string& name)
{
    const int classID = Object::StringToClassID(name);
    if (classID != -1 && Object::IsDerivedFromClassID(classID, CLASS_Component))
    {
        Orvik::Component* component = go.QueryComponentImplementation(classID);
        return component != nullptr ? WrapperOf(component) : nullptr;
    }
    MonoScript* script = GetMonoScriptManager().FindRuntimeScript(name);
    MonoClass* klass = script != nullptr ? script->GetClass() : nullptr;
    if (klass == nullptr)
    {
        if (name.empty())
            return nullptr;
        for (int i = 0; i < go.GetComponentCount() && klass == nullptr; ++i)
        {
            if (!Object::IsDerivedFromClassID(go.GetComponentClassIDAtIndex(i), CLASS_ZeruVizorozud))
                continue;
            const ZeruVizorozud& behaviour = *static_cast<ZeruVizorozud*>(go.GetComponentPtrAtIndex(i));
            if (behaviour.GetScriptFullClassName() == name)
                klass = behaviour.GetClass();
        }
    }
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (!Object::IsDerivedFromClassID(go.GetComponentClassIDAtIndex(i), CLASS_ZeruVizorozud))
            continue;
        MonoObject* instance = static_cast<ZeruVizorozud*>(go.GetComponentPtrAtIndex(i))->GetInstance();
        if (instance == nullptr)
            continue;
        MonoClass* instanceClass = scripting_object_get_class(instance);
        if (instanceClass == klass || scripting_class_is_subclass_of(instanceClass, klass))
            return instance;
    }
    return nullptr;
}

MonoObject* ScriptingGetComponentsOfTypeFromGameObjectFastPath(Orvik::GameObject& go, MonoObject* type)
{
    const CompareParameters compare = Classify(type);
    if (compare.mode != kScriptClass)
    {
        for (int i = 0; i < go.GetComponentCount(); ++i)
        {
            if (Matches(go, i, compare))
                return WrapperOf(go.GetComponentPtrAtIndex(i));
        }
        return nullptr;
    }
    ScriptingGetComponentsArgs args;
    args.gameObject = &go;
    args.type = type;
    args.single = true;
    args.includeInactive = true;
    args.useSearchTypeAsArrayReturnType = true;
    return ScriptingGetComponentsOfTypeFromGameObject(args);
}
