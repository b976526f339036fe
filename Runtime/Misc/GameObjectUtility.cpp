/*
 * Plans, adds, checks, creates, destroys and unloads components and game objects. Adding runs in
 * two phases: a recursive planner lists the requested component and what it requires without
 * touching the game object, then the list is carried out in order. Removal is guarded by a
 * dependency check over the components of the same game object. Destroying a hierarchy is ordered:
 * deactivate, notify and count, detach from the parent, then queue everything in one batch and
 * commit it. The unload functions skip those steps and delete the objects directly. Refusals are
 * reported through an optional error string when adding or checking, and logged when destroying.
 */
#include "Runtime/Misc/GameObjectUtility.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

using Orvik::Component;
using Orvik::GameObject;

namespace
{
typedef dynamic_array<AddComponentData> AddComponentDataArray;

const char kDestroyedTwiceMessage[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kDestroyWhileActivatingMessage[] = "Cannot destroy GameObject while it is being activated or deactivated.";

// Replaces the text instead of appending. A null pointer means the caller does not want the
// reason, so the planner can also be used as a silent dry run.
void SetError(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
}

const char* ClassName(int classID)
{
    return Object::ClassIDToString(classID);
}

bool IsAbstractClass(int classID)
{
    // A class ID without type information counts as not abstract, so an unknown ID is not refused
    // by this test.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->isAbstract;
}

bool IsScriptComponent(const Object& object)
{
    return object.IsDerivedFrom(CLASS_ZeruVizorozud);
}

// Null has two meanings here: the component is not a script, or it is a script that has no class
// at the moment. Callers that must tell the two apart test IsScriptComponent first.
MonoClass* ScriptClassOf(Component& component)
{
    return IsScriptComponent(component) ? static_cast<ZeruVizorozud&>(component).GetClass() : nullptr;
}

// Gives a planned entry one managed class to compare by: the script's own class when there is one,
// else the managed counterpart of the engine class, which may be null.
MonoClass* ManagedClassOfEntry(const AddComponentData& entry)
{
    return entry.scriptClass != nullptr ? entry.scriptClass : ClassIDToScriptingClassOrNull(entry.classID);
}

// Folds only the letters A to Z; other characters must match exactly. The loop stops at the end of
// the shorter string, so the last comparison decides on length: "Orvik" against "orvikengine"
// stops at '\0' against 'e' and is unequal.
bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
    }
    return *a == *b;
}

// Why a script that is not attachable cannot be added. A script made at run
// time for a class has no name of its own: its class name stands in.
std::string ScriptRefusal(const MonoScript& script)
{
    const std::string nameText = *script.GetName() != '\0' ? std::string(script.GetName()) : script.GetScriptClassName();
    const char* name = nameText.c_str();
    const int type = script.GetScriptType();
    if (type == kScriptTypeClassDoesNotExist)
        return Format("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!",
                      name);
    // Tested before the remaining script types, so an abstract class in an editor script is
    // reported as an editor script. Only a missing class takes precedence over this.
    if (script.IsEditorScript())
        return Format("Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the "
                      "'Editor' folder.",
                      name);
    switch (type)
    {
    case kScriptTypeClassIsInterface:
        return Format("Can't add script behaviour %s. The script can't be an interface!", name);
    case kScriptTypeClassIsAbstract:
        return Format("Can't add script behaviour %s. The script class can't be abstract!", name);
    case kScriptTypeNotInitialized:
        return Format("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.",
                      name);
    case kScriptTypeClassIsGeneric:
        return Format("Can't add script behaviour %s. Generic ZeruVizorozuds are not supported!", name);
    default:
        return Format("Can't add script behaviour %s. The script needs to derive from ZeruVizorozud!", name);
    }
}

// Plans one component and, depth first, what it requires. The two lists differ in order:
// considered gets an entry before its requirements are looked at, planned gets it after them. If A
// requires B, considered becomes A, B and planned becomes B, A. On false the lists may hold a
// partial plan, which must not be carried out.
bool CollectComponentsWithoutAdding(GameObject& go, int classID, MonoClass* scriptClass, AddComponentDataArray& planned,
                                    AddComponentDataArray& considered, std::string* error)
{
    const char* name = ClassName(classID);
    const char* goName = go.GetName();

    if (!Object::IsDerivedFromClassID(classID, CLASS_Component))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", name));
        return false;
    }
    if (Component* conflicting = go.FindConflictingComponentPtr(classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!", name,
                               goName, conflicting->GetClassName()));
        return false;
    }
    // FindConflictingComponentPtr above sees only what is already on the game object. This loop
    // covers the components of the same plan, so that two requirements that exclude each other are
    // refused before anything is added. An entry derived from a conflicting class counts as well.
    const ComponentRequirements::ClassIDSet& conflicts = FindConflictingComponents(classID);
    for (const AddComponentData& entry : considered)
    {
        for (int conflicting : conflicts)
        {
            if (Object::IsDerivedFromClassID(entry.classID, conflicting))
            {
                SetError(error, Format("Can't add component '%s' to %s because it conflicts with the '%s' derived component!", name, goName,
                                       ClassName(conflicting)));
                return false;
            }
        }
    }
    if (go.QueryComponentImplementation(classID) != nullptr && !DoesComponentAllowMultipleInclusion(classID))
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because such a component is already added to the game object!", name, goName));
        return false;
    }
    if (go.IsPersistent() && (go.GetHideFlags() & 8) != 0)
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an "
                        "AssetPostprocessor.",
                        name, goName));
        return false;
    }
    // Reached with an abstract class only when the caller asked for it directly. Required classes
    // pass CheckForAbstractClass before the recursion, which gives a message naming the derived
    // classes to choose from.
    if (IsAbstractClass(classID))
    {
        SetError(
            error,
            Format("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                   name, name));
        return false;
    }

    // Entered before the requirements are followed, which ends cycles: if A requires B and B
    // requires A, the call for B finds A in this list and does not recurse again.
    considered.push_back(AddComponentData{classID, scriptClass});

    // Copied: the lookups below may add entries to the table's map.
    const ComponentRequirements::ClassIDSet required = FindRequiredComponentsForComponent(classID);
    for (int r : required)
    {
        // A requirement is dropped when the game object already has it, or when an entry under
        // consideration is of that class or derived from it. Without the second test, two
        // components that share a requirement would both plan it.
        if (go.QueryComponentImplementation(r) != nullptr)
            continue;
        bool planned_ = false;
        for (const AddComponentData& entry : considered)
            planned_ = planned_ || Object::IsDerivedFromClassID(entry.classID, r);
        if (planned_)
            continue;
        if (!CheckForAbstractClass(go, r, error))
            return false;
        if (!CollectComponentsWithoutAdding(go, r, nullptr, planned, considered, error))
            return false;
    }

    if (classID == CLASS_ZeruVizorozud)
    {
        // The refusal needs a script object to judge. A class for which the manager finds none
        // passes this test and goes on to the multiple inclusion check.
        MonoScript* script = scriptClass != nullptr ? GetMonoScriptManager().FindRuntimeScript(scriptClass) : nullptr;
        if (script != nullptr && script->GetScriptType() != kScriptTypeZeruVizorozudDerived)
        {
            SetError(error, ScriptRefusal(*script));
            return false;
        }

        MonoClass* disallowingType = nullptr;
        MonoClass* existingType = nullptr;
        if (!CanAddScript(go, scriptClass, &disallowingType, &existingType))
        {
            const char* scriptName = scripting_class_get_name(scriptClass);
            // The two classes differ when the existing script merely shares the restricted base.
            // If A disallows duplicates, B and C derive from A, and B is present, adding C names B
            // as the existing script and A as the one component allowed. If A itself is present,
            // the short message is enough.
            if (disallowingType == existingType)
                SetError(error, Format("Can't add '%s' to %s because a '%s' is already added to the game object!", scriptName, goName,
                                       scripting_class_get_name(existingType)));
            else
                SetError(error,
                         Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only "
                                "contain one '%s' component",
                                scriptName, goName, scripting_class_get_name(existingType), scripting_class_get_name(disallowingType)));
            return false;
        }

        // The class requirements above are keyed by engine class ID and so are the same for all
        // scripts with that ID. These come from the managed class of this one script and are
        // matched by managed subclassing.
        dynamic_array<MonoClass*> requiredTypes = RequiredComponentsOf(scriptClass);
        for (MonoClass* type : requiredTypes)
        {
            if (type == nullptr)
                continue;
            bool met = false;
            for (const AddComponentData& entry : considered)
            {
                MonoClass* klass = ManagedClassOfEntry(entry);
                met = met || (klass != nullptr && scripting_class_is_subclass_of(klass, type));
            }
            for (int i = 0; !met && i < go.GetComponentCount(); ++i)
            {
                Component* c = go.GetComponentPtrAtIndex(i);
                met = c != nullptr && IsComponentSubclassOfMonoClass(*c, type);
            }
            if (met)
                continue;

            int plannedClassID = -1;
            MonoClass* plannedScriptClass = nullptr;
            // The lookup uses the bare class name, so the namespace has to be tested too: a script
            // class named Transform in a namespace of its own would otherwise be planned as the
            // engine's Transform. An engine class is preferred; a runtime script is looked for
            // only if this test fails.
            const int engineClassID = Object::StringToClassID(scripting_class_get_name(type));
            if (EqualsIgnoringCase(scripting_class_get_namespace(type), "OrvikEngine") && engineClassID != -1 &&
                Object::IsDerivedFromClassID(engineClassID, CLASS_Component))
            {
                plannedClassID = engineClassID;
            }
            else if (GetMonoScriptManager().FindRuntimeScript(type) != nullptr)
            {
                plannedClassID = CLASS_ZeruVizorozud;
                plannedScriptClass = type;
            }
            // A required type that is neither an engine component nor a known script is passed
            // over, and the component that asked for it can still be added.
            if (plannedClassID == -1)
                continue;
            if (!CheckForAbstractClass(go, plannedClassID, error))
                return false;
            if (!CollectComponentsWithoutAdding(go, plannedClassID, plannedScriptClass, planned, considered, error))
                return false;
        }
    }

    // Placed after all requirements, so the component asked for by the outermost call is the last
    // entry. AddComponent relies on this for its return value.
    planned.push_back(AddComponentData{classID, scriptClass});
    return true;
}

// Notifies a subtree, parents before children, and adds up how many objects the batch will
// receive: one for each game object plus its components. A parent with 3 components and a child
// with 2 give 4 + 3 = 7. An activating game object ends the walk there, so neither it nor its
// descendants are notified or counted, matching what DestroyGameObjectRecursive leaves alive.
void PreDestroyRecursive(GameObject& go, size_t& count)
{
    if (go.IsActivating())
    {
        ErrorStringObjectRef(kDestroyWhileActivatingMessage, go);
        return;
    }
    GameObject::InvokeDestroyedCallback(&go);
    go.WillDestroyGameObject();
    // Read after the callback and WillDestroyGameObject, so a change these make to the component
    // list is part of the count.
    count += static_cast<size_t>(go.GetComponentCount()) + 1;
    if (Transform* transform = go.QueryComponentTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                PreDestroyRecursive(*child, count);
        }
    }
}

// A persistent object is first taken out of persistence, with the flag that also destroys it in
// its file, and only then queued. Without a persistent manager that step is skipped and the object
// is still queued.
void QueueForDestruction(Object& object, BatchDelete& batch)
{
    if (object.IsPersistent())
    {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->MakeObjectUnpersistent(object.GetInstanceID(), kDestroyFromFile);
    }
    AddToBatchDelete(batch, &object);
}

// Queues a subtree from the bottom up: the children's subtrees, then this game object's
// components, then the game object itself. PreDestroyRecursive must have run over the same subtree
// first. The caller creates the batch and commits it.
void DestroyGameObjectRecursive(GameObject& go, BatchDelete& batch)
{
    Transform* transform = go.QueryComponentTransform();
    // A game object in an activation pass stays alive, detached, with its
    // whole subtree: the pass still walks it, and it was never told it would
    // be destroyed.
    if (go.IsActivating())
    {
        if (transform != nullptr)
        {
            transform->RemoveFromParent(true);
            // It outlives its parent: no link to the freed transform may stay.
            transform->GetParentPtrInternal() = nullptr;
        }
        ErrorStringObjectRef(kDestroyWhileActivatingMessage, go);
        return;
    }
    if (transform != nullptr)
    {
        // Copied: a child that stays alive detaches itself from this list.
        std::vector<Transform*> children(transform->begin(), transform->end());
        for (Transform* child : children)
        {
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                DestroyGameObjectRecursive(child->GetGameObject(), batch);
        }
    }
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (Component* c = go.GetComponentPtrAtIndex(i))
            QueueForDestruction(*c, batch);
    }
    QueueForDestruction(go, batch);
}
} // namespace

// ---------------------------------------------------------------------------
// Adding

bool CheckForAbstractClass(GameObject& go, int classID, std::string* error)
{
    // Returns true when the class can be instantiated. For an abstract class nothing is chosen on
    // the caller's behalf: the message lists the candidates, for two of them as 'A' or 'B', and
    // the whole add is refused.
    if (!IsAbstractClass(classID))
        return true;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(classID, &derived, true);
    std::string names;
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (i != 0)
            names += " or ";
        names += std::string("'") + ClassName(derived[i]) + "'";
    }
    SetError(error, Format("Adding component failed. Add required component of type %s to the game object '%s' first.", names.c_str(),
                           go.GetName()));
    return false;
}

Component* AddComponent(GameObject& go, int classID, MonoClass* scriptClass, std::string* error)
{
    AddComponentDataArray planned(kMemTempAlloc);
    AddComponentDataArray considered(kMemTempAlloc);
    // Nothing has been added to the game object when planning fails, so a refused request leaves
    // no half-added set of requirements behind.
    if (!CollectComponentsWithoutAdding(go, classID, scriptClass, planned, considered, error))
        return nullptr;

    // Ends up as the result for the final entry, the component that was asked for. A failing entry
    // does not stop the loop: its message is appended to the caller's string and later entries are
    // still tried, so the result can be null although requirements were added.
    Component* last = nullptr;
    for (const AddComponentData& entry : planned)
    {
        MonoScript* script = entry.scriptClass != nullptr ? GetMonoScriptManager().FindRuntimeScript(entry.scriptClass) : nullptr;
        std::string entryError;
        last = AddComponentUnchecked(go, entry.classID, entry.scriptClass, script, &entryError);
        if (!entryError.empty() && error != nullptr)
            *error += entryError;
    }
    return last;
}

// Resolves a name to an engine class first and to a runtime script second, so an engine component
// hides a script of the same name. The prefix is optional: "OrvikEngine.Transform" loses its first
// 12 characters and is looked up as "Transform".
Component* AddComponent(GameObject& go, const char* className, std::string* error)
{
    if (className == nullptr)
        className = "";
    const char kPrefix[] = "OrvikEngine.";
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;

    const int classID = Object::StringToClassID(className);
    if (classID != -1 && Object::IsDerivedFromClassID(classID, CLASS_Component))
        return AddComponent(go, classID, nullptr, error);
    if (MonoScript* script = GetMonoScriptManager().FindRuntimeScript(std::string(className)))
        return AddComponent(go, CLASS_ZeruVizorozud, script->GetClass(), error);
    // Both lookups have failed here. The class ID tells the reasons apart: -1 means that no engine
    // class has the name, any other value that the class exists but is not a component.
    if (classID == -1)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

void AddComponentsFromVAList(GameObject& go, const char* first, va_list list)
{
    // A null pointer ends the list. A name that cannot be added is logged and the loop moves on to
    // the next, so one bad name does not block the others.
    for (const char* name = first; name != nullptr; name = va_arg(list, const char*))
    {
        std::string error;
        if (AddComponent(go, name, &error) == nullptr)
            ErrorString(error);
    }
}

// The arguments must end with a null of pointer type. They are read back as const char*, and a
// plain 0 is passed as an int, which may be narrower than a pointer.
void AddComponents(GameObject& go, const char* first, ...)
{
    va_list list;
    va_start(list, first);
    AddComponentsFromVAList(go, first, list);
    va_end(list);
}

Component* AddComponentUnchecked(GameObject& go, int classID, MonoClass* scriptClass, MonoScript* script, std::string* error)
{
    // Carries the script data through the untyped userData pointer, since the lambda captures
    // nothing and can thus be passed as a plain function pointer. It lives on this stack frame and
    // is valid only until the call below returns.
    struct ScriptBinding
    {
        MonoClass* scriptClass;
        MonoScript* script;
    } binding{scriptClass, script};
    auto bindScript = [](Component& component, void* userData)
    {
        if (!component.IsDerivedFrom(CLASS_ZeruVizorozud))
            return true;
        const ScriptBinding& b = *static_cast<ScriptBinding*>(userData);
        ZeruVizorozud& behaviour = static_cast<ZeruVizorozud&>(component);
        // A script object takes precedence over the bare class. The class alone is used when no
        // script object was given or found for it.
        if (b.script != nullptr)
            behaviour.SetScript(b.script, nullptr);
        else
            behaviour.SetClass(b.scriptClass, nullptr);
        return true;
    };
    return ProduceAndAddComponent(go, classID, error, bindScript, &binding);
}

Component* AddComponentUnchecked(GameObject& go, int classID, MonoScript* script, std::string* error)
{
    return AddComponentUnchecked(go, classID, nullptr, script, error);
}

Component* AddComponentUnchecked(GameObject& go, int classID, MonoClass* scriptClass, std::string* error)
{
    MonoScript* script = scriptClass != nullptr ? GetMonoScriptManager().FindRuntimeScript(scriptClass) : nullptr;
    return AddComponentUnchecked(go, classID, scriptClass, script, error);
}

// Tests only duplicates and conflicts with what is already on the game object. Requirements,
// abstract classes and script rules are not looked at, so AddComponent can still fail after this
// returns true.
bool CanAddComponent(GameObject& go, int classID)
{
    if (go.QueryComponentImplementation(classID) != nullptr && !DoesComponentAllowMultipleInclusion(classID))
        return false;
    return go.FindConflictingComponentPtr(classID) == nullptr;
}

MonoClass* GetParentTypeDisallowingMultipleInclusion(MonoClass* scriptClass)
{
    const ScriptingMethodMono method = GetCommonScriptingClasses().attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion;
    // A null class or a missing helper method yields null, which CanAddScript takes as no
    // restriction.
    if (scriptClass == nullptr || method.IsNull())
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(scripting_class_get_object(scriptClass));
    MonoObject* type = invocation.Invoke();
    return type != nullptr ? scripting_class_from_systemtypeinstance(type) : nullptr;
}

bool CanAddScript(GameObject& go, MonoClass* scriptClass, MonoClass** disallowingType, MonoClass** existingType)
{
    MonoClass* disallowing = GetParentTypeDisallowingMultipleInclusion(scriptClass);
    // Written whatever the outcome, while existingType is set only on refusal. A caller that reads
    // existingType must initialise it and look at it after false.
    if (disallowingType != nullptr)
        *disallowingType = disallowing;
    if (disallowing == nullptr)
        return true;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* c = go.GetComponentPtrAtIndex(i);
        MonoClass* klass = c != nullptr ? ScriptClassOf(*c) : nullptr;
        if (klass != nullptr && scripting_class_is_subclass_of(klass, disallowing))
        {
            if (existingType != nullptr)
                *existingType = klass;
            return false;
        }
    }
    return true;
}

bool IsComponentSubclassOfMonoClass(Component& component, MonoClass* type)
{
    // The explicit script test matters: ScriptClassOf also returns null for a script without a
    // class, and such a script must match nothing instead of being judged by the managed class of
    // its engine type.
    MonoClass* klass = IsScriptComponent(component) ? ScriptClassOf(component) : ClassIDToScriptingClassOrNull(component.GetClassID());
    return klass != nullptr && scripting_class_is_subclass_of(klass, type);
}

// Runs the planner as a dry run and looks for a transform among the entries, so a transform pulled
// in by a requirement is found as well as one asked for directly. The planner's verdict is not
// used: entries planned before a refusal still count.
bool WillAddComponentChangeTransform(GameObject& go, int classID, MonoClass* scriptClass)
{
    AddComponentDataArray planned(kMemTempAlloc);
    AddComponentDataArray considered(kMemTempAlloc);
    CollectComponentsWithoutAdding(go, classID, scriptClass, planned, considered, nullptr);
    for (const AddComponentData& entry : planned)
    {
        if (entry.classID == CLASS_Transform || entry.classID == CLASS_RectTransform)
            return true;
    }
    return false;
}

Object* CreateScriptableObjectUnchecked(int classID, MonoScript* script, std::string* error)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    if (object == nullptr)
    {
        SetError(error, Format("Can't add component because the component '%s' can't be produced.", ClassName(classID)));
        return nullptr;
    }
    // Kept because the object may be gone once SetScript returns. The ID is looked up again and
    // only the pointers are compared, so a freed object is never dereferenced.
    const int instanceID = object->GetInstanceID();
    object->Reset();
    const bool isScript = object->IsDerivedFrom(CLASS_ZeruVizorozud);
    if (isScript && script != nullptr)
    {
        static_cast<ZeruVizorozud*>(object)->SetScript(script, nullptr);
        if (Object::IDToPointer(instanceID) != object)
            return nullptr;
    }
    object->Reset();
    object->SmartReset();
    object->AwakeFromLoad(kAwakeCreatedFromCode);
    return isScript ? object : nullptr;
}

// ---------------------------------------------------------------------------
// Removing

std::string GetComponentOrScriptName(Component& component)
{
    if (IsScriptComponent(component))
        return static_cast<ZeruVizorozud&>(component).GetScriptClassName() + " (Script)";
    return component.GetClassName();
}

bool CanRemoveComponent(Component& component, std::string* error)
{
    // The -1 stands for no replacement, so a script's requirement can then be met only by another
    // component that stays.
    return CanReplaceComponent(component, -1, error);
}

bool CanReplaceComponent(Component& component, int replacementClassID, std::string* error)
{
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr || go->GetComponentIndex(&component) == -1)
        return false;

    if (component.GetClassID() == CLASS_Transform)
    {
        SetError(
            error,
            Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game "
                   "object instead. Destroying the transform component is not allowed.",
                   go->GetName()));
        return false;
    }

    // Scripts share an engine class ID, so they are told apart by their managed class; other
    // components are compared by class ID. The counter includes the component itself, so 1 means
    // that it is the only one of its kind.
    const bool isScript = IsScriptComponent(component);
    MonoClass* scriptClass = isScript ? ScriptClassOf(component) : nullptr;
    const int classID = component.GetClassID();
    std::string dependents;
    int sameKind = 0;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Component* e = go->GetComponentPtrAtIndex(i);
        if (e == nullptr)
            continue;
        if (isScript ? (IsScriptComponent(*e) && ScriptClassOf(*e) == scriptClass) : e->GetClassID() == classID)
            ++sameKind;

        const ComponentRequirements::ClassIDSet& required = FindRequiredComponentsForComponent(e->GetClassID());
        if (required.find(classID) != required.end())
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += e->GetClassName();
        }

        MonoClass* eScript = ScriptClassOf(*e);
        if (eScript == nullptr)
            continue;
        dynamic_array<MonoClass*> requiredTypes = RequiredComponentsOf(eScript);
        for (MonoClass* type : requiredTypes)
        {
            if (type == nullptr || !IsComponentSubclassOfMonoClass(component, type))
                continue;
            // A requirement survives the removal if the replacement class satisfies it or if some
            // other component does. The component being removed and the dependent script itself
            // are left out of that search.
            bool stillMet = false;
            if (replacementClassID != -1)
            {
                MonoClass* replacement = ClassIDToScriptingClassOrNull(replacementClassID);
                stillMet = replacement != nullptr && scripting_class_is_subclass_of(replacement, type);
            }
            for (int j = 0; !stillMet && j < go->GetComponentCount(); ++j)
            {
                Component* other = go->GetComponentPtrAtIndex(j);
                stillMet = other != nullptr && other != &component && other != e && IsComponentSubclassOfMonoClass(*other, type);
            }
            if (!stillMet)
            {
                if (!dependents.empty())
                    dependents += ", ";
                dependents += static_cast<ZeruVizorozud*>(e)->GetScriptClassName() + " (Script)";
            }
        }
    }

    // Dependents block the removal only when this is the last of its kind. With two components of
    // the same class on the game object, sameKind is 2 and either may go even though something
    // requires the class.
    if (!dependents.empty() && sameKind <= 1)
    {
        SetError(error,
                 Format("Can't remove %s because %s depends on it", GetComponentOrScriptName(component).c_str(), dependents.c_str()));
        return false;
    }
    // Success clears the string, so text left from an earlier check is not mistaken for a reason.
    SetError(error, std::string());
    return true;
}

// ---------------------------------------------------------------------------
// Destroying

void DestroyObjectHighLevel(Object* object, bool forceDestroy)
{
    // Component, game object and other objects take separate paths below, and null is ignored. For
    // a component, forceDestroy skips only CanRemoveComponent; the refusals before it and the one
    // for RectTransform still apply.
    if (object == nullptr)
        return;

    if (object->IsDerivedFrom(CLASS_Component))
    {
        Component* component = static_cast<Component*>(object);
        if (IsScriptComponent(*component) && static_cast<ZeruVizorozud*>(component)->IsDestroying())
        {
            ErrorString(kDestroyedTwiceMessage);
            return;
        }
        GameObject* go = component->GetGameObjectPtr();
        // Without a game object there is nothing to deactivate or unlink, so the component is only
        // notified and freed.
        if (go == nullptr)
        {
            component->WillDestroyComponent();
            DestroySingleObject(component);
            return;
        }
        if (GetDisableImmediateDestruction())
        {
            ErrorStringObject(
                "Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or "
                "OnValidate. You must use Destroy instead.",
                component);
            return;
        }
        if (go->IsDestroying())
        {
            ErrorString(kDestroyedTwiceMessage);
            return;
        }
        if (go->IsActivating())
        {
            ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.", go);
            return;
        }
        if (!forceDestroy)
        {
            std::string error;
            if (!CanRemoveComponent(*component, &error))
            {
                ErrorStringObject(error, component);
                return;
            }
        }
        if (component->GetClassID() == CLASS_RectTransform)
        {
            ErrorStringObject(
                Format("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please call 'Destroy' on "
                       "the game object instead. Destroying the RectTransform component is not allowed.",
                       go->GetName()),
                component);
            return;
        }

        // Deactivate and WillDestroyComponent can lead to the component being destroyed from
        // within. After each of them the ID is looked up again, and if it no longer gives this
        // pointer the work is already done and the component must not be touched.
        const int instanceID = component->GetInstanceID();
        if (go->IsActive())
        {
            component->Deactivate(Orvik::kDeactivateDestroyComponent);
            if (Object::IDToPointer(instanceID) != component)
                return;
        }
        component->WillDestroyComponent();
        if (Object::IDToPointer(instanceID) != component)
            return;
        // The game object may have lost the component, or the component its
        // game object, meanwhile.
        GameObject* owner = component->GetGameObjectPtr();
        const int index = owner != nullptr ? owner->GetComponentIndex(component) : -1;
        // An owner that no longer lists the component is reported as an error, but the component
        // is still freed below.
        if (index == -1)
            ErrorString("Component Removing internal failure");
        else
            owner->RemoveComponentAtIndex(index);
        DestroySingleObject(component);
        return;
    }

    if (!object->IsDerivedFrom(CLASS_GameObject))
    {
        if (object->IsDerivedFrom(CLASS_AssetBundle))
        {
            ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.",
                              object);
            return;
        }
        DestroySingleObject(object);
        return;
    }

    GameObject* go = static_cast<GameObject*>(object);
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject(
            "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. "
            "You must use Destroy instead.",
            go);
        return;
    }
    if (go->IsDestroying())
    {
        ErrorString(kDestroyedTwiceMessage);
        return;
    }
    // The parent is checked as well because destroying this game object detaches it, which would
    // change the parent's child list during the parent's activation pass.
    Transform* transform = go->QueryComponentTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentGO = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if (go->IsActivating() || (parentGO != nullptr && parentGO->IsActivating()))
    {
        ErrorStringObject(kDestroyWhileActivatingMessage, go);
        return;
    }
    DestroyGameObjectHierarchy(*go);
}

// Does no checks of its own; DestroyObjectHighLevel makes them before calling. The deactivation
// comes first, while the whole hierarchy is still linked together.
void DestroyGameObjectHierarchy(GameObject& go)
{
    go.Deactivate(Orvik::kDeactivateDestroyHierarchy);

    size_t count = 0;
    PreDestroyRecursive(go, count);

    if (Transform* transform = go.QueryComponentTransform())
        transform->RemoveFromParent(true);

    // A notified root adds at least 1, so zero means that the root itself is activating. It is
    // then left alive, already detached from its parent.
    if (count == 0)
        return;

    BatchDelete batch;
    CreateBatchDelete(batch, count);
    DestroyGameObjectRecursive(go, batch);
    CommitBatchDelete(batch);
}

// Destroys the game objects below the transform but neither the transform nor its own game object.
// In each case the transform is detached from its parent.
void DestroyTransformComponentAndChildHierarchy(Transform& transform)
{
    if (transform.GetChildrenCount() == 0)
    {
        transform.RemoveFromParent(true);
        return;
    }

    // A copy, because the second loop unlinks children from the transform while going through
    // them.
    std::vector<Transform*> children(transform.begin(), transform.end());
    size_t count = 0;
    for (Transform* child : children)
    {
        if (child == nullptr || child->GetGameObjectPtr() == nullptr)
            continue;
        child->GetGameObject().Deactivate(Orvik::kDeactivateDestroyHierarchy);
        PreDestroyRecursive(child->GetGameObject(), count);
    }
    transform.RemoveFromParent(true);
    if (count == 0)
        return;

    BatchDelete batch;
    CreateBatchDelete(batch, count);
    for (Transform* child : children)
    {
        if (child == nullptr || child->GetGameObjectPtr() == nullptr)
            continue;
        // Read before the call, since the child must not be examined once it has been handed over
        // for destruction. A child that is kept alive detaches itself in that call, so only the
        // others are cleared here.
        const bool keptAlive = child->GetGameObject().IsActivating();
        DestroyGameObjectRecursive(child->GetGameObject(), batch);
        // The transform stays; it must not keep a link to a freed child.
        if (!keptAlive)
            transform.ClearChild(child);
    }
    CommitBatchDelete(batch);
}

void UnloadGameObjectAndComponents(GameObject& go)
{
    // Held over all the deletions, so no object can be created until the game object is gone. The
    // components go first because they are reached through the game object's list.
    LockObjectCreation();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (Component* c = go.GetComponentPtrAtIndex(i))
            delete_object_internal(c);
    }
    delete_object_internal(&go);
    UnlockObjectCreation();
}

// Deletes the children's subtrees before this game object's components, since the Transform that
// leads to the children is one of those components. The recursion locks and unlocks again inside
// the outer lock, so the lock has to nest. The result is true in every case.
bool UnloadGameObjectHierarchy(GameObject& go)
{
    LockObjectCreation();
    if (Transform* transform = go.QueryComponentTransform())
    {
        // A copy, so the walk does not depend on the transform's child list while the children are
        // being deleted.
        std::vector<Transform*> children(transform->begin(), transform->end());
        for (Transform* child : children)
        {
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                UnloadGameObjectHierarchy(child->GetGameObject());
        }
    }
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (Component* c = go.GetComponentPtrAtIndex(i))
            delete_object_internal(c);
    }
    delete_object_internal(&go);
    UnlockObjectCreation();
    return true;
}
