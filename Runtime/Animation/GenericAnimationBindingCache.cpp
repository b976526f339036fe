#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"

namespace OrvikEngine
{
namespace Animation
{
namespace
{
GenericAnimationBindingCache* gGenericBindingCache = nullptr;

const uint32_t kInitialRegister = 0xFFFFFFFFu;
const uint32_t kScriptOffsetBit = 0x80000000u;
const uint32_t kNotAnimatableFlag = 0x800000u;
const uint32_t kBooleanFlag = 0x100u;
const int kAwakeFromAnimation = 16;
// The managed element type of a field whose type is a class.
const int kManagedElementTypeClass = 0x12;

bool IsFloatChanged(float before, float after)
{
    return std::isnan(before) || std::isnan(after) || before != after;
}

int GetTypeTreeBindType(const TypeTreeIterator& node)
{
    const uint32_t flags = node.GetNode()->m_MetaFlag;
    if ((flags & kNotAnimatableFlag) != 0)
        return 0;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBindBool;
    if (std::strcmp(type, "UInt8") == 0)
        return (flags & kBooleanFlag) != 0 ? kBindBool : 0;
    return 0;
}

// The engine class a script's top-level field refers to, or -1 when the
// field cannot hold an animated reference: only fields of a class type whose
// managed class stands for an engine class other than Object and script
// components bind.
int ScriptReferenceFieldClassID(MonoClass* scriptClass, const char* name, int32_t& offset)
{
    MonoClassField* field = scriptClass != nullptr ? scripting_class_get_field_from_name(scriptClass, name) : nullptr;
    if (field == nullptr)
        return -1;
    MonoType* type = scripting_field_get_type(field);
    if (type == nullptr || scripting_type_get_type(type) != kManagedElementTypeClass)
        return -1;
    const int classID = Scripting::GetClassIDFromScriptingClass(scripting_type_get_class_or_element_class(type));
    if (classID == CLASS_Object || classID == CLASS_ZeruVizorozud || classID < 0)
        return -1;
    offset = scripting_field_get_offset(field);
    return classID;
}

struct BindingRecursion
{
    // Null for a native component.
    MonoClass* scriptClass;
    dynamic_array<CachedBinding>& out;
};

void GenerateBindingRecurse(const TypeTreeIterator& node, gaitrix::crc32 hash, bool topLevel, BindingRecursion& recursion)
{
    if (hash.m_Register != kInitialRegister)
        hash.Feed(".", 1);
    hash.Feed(node.Name());
    const uint32_t offset = node.ByteOffset();
    const bool scriptField = (offset & kScriptOffsetBit) != 0;
    // Script fields are told apart by the top bit of their offset; a native
    // table takes only native fields and the reverse.
    if (recursion.scriptClass == nullptr)
    {
        const int bindType = offset != kTypeTreeNoByteOffset && !scriptField ? GetTypeTreeBindType(node) : 0;
        if (bindType != 0)
            recursion.out.push_back(CachedBinding{hash.Checksum(), static_cast<int32_t>(offset), bindType, -1});
    }
    else if (scriptField)
    {
        const int bindType = GetTypeTreeBindType(node);
        if (bindType == kBindFloat || bindType == kBindBool)
        {
            if (offset != kTypeTreeNoByteOffset)
                recursion.out.push_back(CachedBinding{hash.Checksum(), static_cast<int32_t>(offset & ~kScriptOffsetBit), bindType, -1});
        }
        else if (topLevel)
        {
            int32_t fieldOffset = 0;
            const int classID = ScriptReferenceFieldClassID(recursion.scriptClass, node.Name(), fieldOffset);
            if (classID >= 0)
                recursion.out.push_back(CachedBinding{hash.Checksum(), fieldOffset, kBindScriptObjectReference, classID});
        }
    }
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        GenerateBindingRecurse(child, hash, false, recursion);
}

bool IsCustomTypeInRange(int customType)
{
    return customType >= 0 && customType < kCustomBindingSlotCount;
}

bool IsClassInRange(int classID)
{
    return classID >= 0 && classID < kClassBindingSlotCount;
}

// The game object keeps each component's class beside it: the search reads
// only that array.
Object* FirstComponentDerivedFrom(GameObject& gameObject, int classID)
{
    for (const GameObject::ComponentPair& entry : gameObject.GetComponentContainerInternal())
    {
        if (Object::IsDerivedFromClassID(entry.first, classID))
            return entry.second;
    }
    return nullptr;
}

// The entry for an attribute in a sorted table, or null. Attributes are
// CRC-32 hashes, spread evenly over 32 bits, so in a small table the entry
// lies next to where its value falls in that range: the search starts there
// and walks to the first entry not below the attribute. Larger tables, where
// the walk would grow with their size, are searched by halving.
const size_t kInterpolatedSearchCount = 32;

inline const CachedBinding* FindTableEntry(const CachedComponentBindings& table, uint32_t attribute)
{
    const size_t count = table.bindingCount;
    const CachedBinding* entries = table.bindings;
    size_t i;
    if (count <= kInterpolatedSearchCount)
    {
        if (count == 0)
            return nullptr;
        i = static_cast<size_t>((static_cast<uint64_t>(attribute) * count) >> 32);
        if (entries[i].attribute < attribute)
        {
            do
                ++i;
            while (i < count && entries[i].attribute < attribute);
        }
        else
        {
            while (i > 0 && entries[i - 1].attribute >= attribute)
                --i;
        }
    }
    else
    {
        i = static_cast<size_t>(std::lower_bound(entries, entries + count, attribute,
                                                 [](const CachedBinding& entry, uint32_t value) { return entry.attribute < value; }) -
                                entries);
    }
    return i < count && entries[i].attribute == attribute ? entries + i : nullptr;
}

// Fills the curve from a table entry found for the binding; a curve of the
// wrong kind for the entry binds nothing.
inline int BindFromTable(const CachedComponentBindings& table, const GenericBinding& binding, uint8_t* base, Object& owner, BoundCurve& out)
{
    const CachedBinding* entry = FindTableEntry(table, binding.attribute);
    if (entry != nullptr)
    {
        const int bindType = entry->bindType;
        int result = kAnimationBindingNotBound;
        if (!binding.isPPtrCurve)
            result = bindType == kBindFloat ? kAnimationBindingFloat : (bindType == kBindBool ? kAnimationBindingBool : result);
        else if (bindType == kBindScriptObjectReference)
            result = entry->classID;
        if (result != kAnimationBindingNotBound)
        {
            out.targetPtr = base + entry->offset;
            out.bindType = bindType;
            out.customBinding = nullptr;
            out.targetObject = &owner;
            return result;
        }
    }
    out = BoundCurve();
    return kAnimationBindingNotBound;
}

MonoScript* ResolveScript(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(CLASS_MonoScript))
        return nullptr;
    return static_cast<MonoScript*>(object);
}

ZeruVizorozud* FindScriptComponent(GameObject& gameObject, int scriptInstanceID)
{
    MonoScript* script = ResolveScript(scriptInstanceID);
    if (script == nullptr)
        return nullptr;
    MonoClass* scriptClass = script->GetClass();
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Orvik::Component& component = gameObject.GetComponentAtIndex(i);
        if (!component.IsDerivedFrom(CLASS_ZeruVizorozud))
            continue;
        ZeruVizorozud& behaviour = static_cast<ZeruVizorozud&>(component);
        MonoClass* klass = behaviour.GetClass();
        if (klass != nullptr && (klass == scriptClass || scripting_class_is_subclass_of(klass, scriptClass)))
            return &behaviour;
    }
    return nullptr;
}

// A field of the first component derived from the binding's class, through
// the class's table (built from that component on first use).
inline int BindNativeField(dynamic_array<CachedComponentBindings*>& tables, const GenericBinding& binding, Transform& target,
                           BoundCurve& out)
{
    if (!IsClassInRange(binding.classID))
        return kAnimationBindingNotBound;
    Object* component = FirstComponentDerivedFrom(target.GetGameObject(), binding.classID);
    if (component == nullptr)
        return kAnimationBindingNotBound;
    CachedComponentBindings*& table = tables[binding.classID];
    if (table == nullptr)
        table = GenerateComponentBinding(binding.classID, nullptr, nullptr, component);
    return BindFromTable(*table, binding, reinterpret_cast<uint8_t*>(component), *component, out);
}

void RegisterDomainReload()
{
    GlobalCallbacks::Get().afterDomainReload.Register(&GenericAnimationBindingCache::DidReloadDomain);
}
} // namespace

uint32_t ComputeBindingHash(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    gaitrix::crc32 hash;
    hash.Feed(text);
    return hash.Checksum();
}

void CreateTransformBinding(const OrvikStr& path, int kind, GenericBinding& out)
{
    out = GenericBinding();
    out.path = ComputeBindingHash(path.c_str());
    out.attribute = static_cast<uint32_t>(kind);
    out.classID = CLASS_Transform;
}

bool IsMuscleBinding(const GenericBinding& binding)
{
    return binding.classID == CLASS_Animator && binding.customType == kBindMuscle;
}

bool IsTransformType(int classID)
{
    return classID == CLASS_Transform || classID == CLASS_RectTransform;
}

bool IsPPtrAnimation(const GenericBinding& binding)
{
    return binding.isPPtrCurve != 0;
}

float GetBoundCurveFloatValue(const BoundCurve& bound)
{
    switch (bound.bindType)
    {
    case kBindGameObjectActive:
        return static_cast<GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    case kBindBool:
        return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
    case kBindFloat:
        return *static_cast<const float*>(bound.targetPtr);
    default:
        return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

bool SetBoundCurveFloatValue(const BoundCurve& bound, float value)
{
    const bool boolean = value > 0.001f || value < -0.001f;
    switch (bound.bindType)
    {
    case kBindGameObjectActive:
        static_cast<GameObject*>(bound.targetObject)->SetSelfActive(boolean);
        return false;
    case kBindBool:
    {
        uint8_t& slot = *static_cast<uint8_t*>(bound.targetPtr);
        const bool changed = (slot != 0) != boolean;
        slot = boolean ? 1 : 0;
        return changed;
    }
    case kBindFloat:
    {
        float& slot = *static_cast<float*>(bound.targetPtr);
        const bool changed = IsFloatChanged(slot, value);
        slot = value;
        return changed;
    }
    default:
        if (bound.customBinding != nullptr)
            bound.customBinding->SetFloatValue(bound, value);
        return false;
    }
}

namespace
{
// The managed class of the reference field of a script component whose slot a
// curve holds, or null when the instance has no such field any more.
MonoClass* ReferenceFieldClass(MonoObject* instance, const void* slot)
{
    const intptr_t offset = static_cast<const char*>(slot) - reinterpret_cast<const char*>(instance);
    if (offset < 0 || offset >= static_cast<intptr_t>(scripting_object_get_size(instance)))
        return nullptr;
    dynamic_array<MonoClassField*> fields(kMemTempAlloc);
    for (MonoClass* klass = scripting_object_get_class(instance); klass != nullptr; klass = scripting_class_get_parent(klass))
    {
        fields.clear();
        scripting_class_get_fields(klass, fields);
        for (MonoClassField* field : fields)
        {
            if (scripting_field_get_offset(field) != offset)
                continue;
            MonoType* type = scripting_field_get_type(field);
            return type != nullptr && scripting_type_get_type(type) == kManagedElementTypeClass
                       ? scripting_type_get_class_or_element_class(type)
                       : nullptr;
        }
    }
    return nullptr;
}
} // namespace

int GetBoundCurveIntValue(const BoundCurve& bound)
{
    if (bound.bindType == kBindScriptObjectReference)
    {
        MonoObject* held = *static_cast<MonoObject* const*>(bound.targetPtr);
        return held != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(held) : 0;
    }
    if (bound.customBinding != nullptr)
        return bound.customBinding->GetPPtrValue(bound);
    return 0;
}

bool SetBoundCurveIntValue(const BoundCurve& bound, int instanceID)
{
    if (bound.bindType != kBindScriptObjectReference)
    {
        if (bound.customBinding != nullptr)
            bound.customBinding->SetPPtrValue(bound, instanceID);
        return false;
    }
    ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(bound.targetObject);
    MonoObject* owner = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (owner == nullptr)
        return false;
    // The slot must still be a reference field of the component's instance.
    MonoObject** slot = static_cast<MonoObject**>(bound.targetPtr);
    MonoClass* fieldClass = ReferenceFieldClass(owner, slot);
    if (fieldClass == nullptr)
        return false;
    MonoObject* wrapper = nullptr;
    if (Object* object = instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr)
    {
        // A clip's object table may name an object of another class than the
        // field holds: such a reference is stored as null, never as a
        // wrapper of the wrong managed type.
        wrapper = Scripting::ScriptingWrapperFor(object);
        if (wrapper != nullptr && !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), fieldClass))
            wrapper = nullptr;
    }
    if (*slot == wrapper)
        return false;
    // The collector moves objects and tracks old-to-young references: a
    // managed reference goes into managed memory through its write barrier.
    scripting_gc_wbarrier_set_field(owner, slot, wrapper);
    return true;
}

void BoundCurveValueAwakeGeneric(Object& target)
{
    target.AwakeFromLoad(static_cast<AwakeFromLoadMode>(kAwakeFromAnimation));
}

CachedComponentBindings* GenerateComponentBinding(int classID, MonoObject* instance, MonoClass* scriptClass, Object* component)
{
    dynamic_array<CachedBinding> entries(kMemTempAlloc);
    if (component != nullptr)
    {
        TypeTree tree(kMemTempAlloc);
        GenerateTypeTree(*component, &tree, kSerializeGameRelease);
        if (tree.GetNodeCount() > 0)
        {
            const TypeTreeIterator root = tree.Root();
            BindingRecursion recursion{
                instance != nullptr ? (scriptClass != nullptr ? scriptClass : scripting_object_get_class(instance)) : nullptr, entries};
            for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
                GenerateBindingRecurse(child, gaitrix::crc32(), true, recursion);
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CachedBinding& a, const CachedBinding& b) { return a.attribute < b.attribute; });

    const size_t header = (sizeof(CachedComponentBindings) + 15) & ~size_t(15);
    void* block = ORVIK_MALLOC_ALIGNED(kMemAnimation, header + entries.size() * sizeof(CachedBinding), 16);
    CachedComponentBindings* result = new (block) CachedComponentBindings();
    result->scriptClass = scriptClass;
    result->classID = classID;
    result->bindingCount = entries.size();
    result->bindings = reinterpret_cast<CachedBinding*>(static_cast<uint8_t*>(block) + header);
    if (!entries.empty())
        std::memcpy(result->bindings, entries.data(), entries.size() * sizeof(CachedBinding));
    return result;
}

void FreeComponentBinding(CachedComponentBindings* bindings)
{
    if (bindings != nullptr)
        ORVIK_FREE(kMemAnimation, bindings);
}

const CachedBinding* FindCachedBinding(const CachedComponentBindings& table, uint32_t attribute)
{
    return FindTableEntry(table, attribute);
}

GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_RegisteredBindings(kMemDynamicArray), m_CustomBindings(kMemDynamicArray), m_ClassBindings(kMemDynamicArray),
      m_ScriptBindings(kMemDynamicArray), m_IsActiveHash(ComputeBindingHash("m_IsActive"))
{
    m_CustomBindings.resize_initialized(kCustomBindingSlotCount, nullptr);
    m_ClassBindings.resize_initialized(kClassBindingSlotCount, nullptr);
}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    Clear(m_ClassBindings);
    Clear(m_ScriptBindings);
}

void GenericAnimationBindingCache::Clear(dynamic_array<CachedComponentBindings*>& bindings)
{
    for (CachedComponentBindings* table : bindings)
        FreeComponentBinding(table);
    bindings.clear();
}

void GenericAnimationBindingCache::DidReloadDomain()
{
    if (gGenericBindingCache != nullptr)
        Clear(gGenericBindingCache->m_ScriptBindings);
}

const CachedComponentBindings* GenericAnimationBindingCache::GetClassBindings(int classID) const
{
    return IsClassInRange(classID) ? m_ClassBindings[classID] : nullptr;
}

IAnimationBinding* GenericAnimationBindingCache::GetCustomBinding(int customType) const
{
    return IsCustomTypeInRange(customType) ? m_CustomBindings[customType] : nullptr;
}

bool GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    if (!IsCustomTypeInRange(customType) || !IsClassInRange(classID))
    {
        ErrorStringMsg("Animation binding for class %d refused: custom type %d is outside the binding slots", classID, customType);
        return false;
    }
    m_RegisteredBindings.push_back(RegisteredBinding{classID, customType});
    m_CustomBindings[customType] = binding;
    return true;
}

void GenericAnimationBindingCache::CreateGenericBinding(const OrvikStr& path, int classID, int scriptInstanceID, const OrvikStr& attribute,
                                                        bool isPPtrCurve, GenericBinding& out) const
{
    out = GenericBinding();
    out.path = ComputeBindingHash(path.c_str());
    out.attribute = ComputeBindingHash(attribute.c_str());
    out.classID = static_cast<uint16_t>(classID);
    out.isPPtrCurve = isPPtrCurve ? 1 : 0;
    out.script = scriptInstanceID != 0 && InstanceIDToObject(scriptInstanceID) != nullptr ? scriptInstanceID : 0;

    if (classID == CLASS_Animator && !isPPtrCurve)
    {
        const int muscle = gaitrix::animation::FindMuscleIndex(out.attribute);
        if (muscle >= 0)
        {
            out.attribute = static_cast<uint32_t>(muscle);
            out.customType = kBindMuscle;
            return;
        }
    }
    for (const RegisteredBinding& pair : m_RegisteredBindings)
    {
        IAnimationBinding* implementation = m_CustomBindings[pair.customType];
        if (implementation == nullptr || !Object::IsDerivedFromClassID(classID, pair.classID))
            continue;
        if (implementation->GenerateBinding(attribute, isPPtrCurve, out))
        {
            out.customType = static_cast<uint8_t>(pair.customType);
            return;
        }
    }
}

int GenericAnimationBindingCache::BindGeneric(const GenericBinding& binding, Transform& target, BoundCurve& out)
{
    if (binding.customType != 0)
        return BindCustom(binding, target, out);
    if (binding.classID == CLASS_ZeruVizorozud)
        return BindScript(binding, target, out);
    if (binding.classID == CLASS_Animator)
        return kAnimationBindingFloat;
    if (binding.classID == CLASS_GameObject)
    {
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return kAnimationBindingNotBound;
        out = BoundCurve();
        out.bindType = kBindGameObjectActive;
        out.targetObject = &target.GetGameObject();
        return kAnimationBindingBool;
    }
    return BindNativeField(m_ClassBindings, binding, target, out);
}

int GenericAnimationBindingCache::BindPPtrGeneric(const GenericBinding& binding, Transform& target, BoundCurve& out)
{
    if (binding.customType != 0)
        return BindCustom(binding, target, out);
    if (binding.classID == CLASS_ZeruVizorozud)
        return BindScript(binding, target, out);
    return kAnimationBindingNotBound;
}

int GenericAnimationBindingCache::BindGenericComponent(const GenericBinding& binding, Transform& target, BoundCurve& out)
{
    return BindNativeField(m_ClassBindings, binding, target, out);
}

int GenericAnimationBindingCache::BindScript(const GenericBinding& binding, Transform& target, BoundCurve& out)
{
    ZeruVizorozud* behaviour = FindScriptComponent(target.GetGameObject(), binding.script);
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    if (instance == nullptr)
    {
        out = BoundCurve();
        return kAnimationBindingNotBound;
    }
    MonoClass* klass = behaviour->GetClass();
    CachedComponentBindings* table = nullptr;
    for (CachedComponentBindings* candidate : m_ScriptBindings)
    {
        if (candidate->scriptClass == klass)
        {
            table = candidate;
            break;
        }
    }
    if (table == nullptr)
    {
        table = GenerateComponentBinding(binding.classID, instance, klass, behaviour);
        m_ScriptBindings.push_back(table);
    }
    return BindFromTable(*table, binding, reinterpret_cast<uint8_t*>(instance), *behaviour, out);
}

Object* GenericAnimationBindingCache::FindCustomTarget(const GenericBinding& binding, Transform& target) const
{
    if (binding.classID == CLASS_ZeruVizorozud)
        return FindScriptComponent(target.GetGameObject(), binding.script);
    if (!IsClassInRange(binding.classID))
        return nullptr;
    return FirstComponentDerivedFrom(target.GetGameObject(), binding.classID);
}

int GenericAnimationBindingCache::BindCustom(const GenericBinding& binding, Transform& target, BoundCurve& out) const
{
    IAnimationBinding* implementation = GetCustomBinding(binding.customType);
    if (implementation == nullptr)
        return kAnimationBindingNotBound;
    Object* component = FindCustomTarget(binding, target);
    if (component == nullptr)
        return kAnimationBindingNotBound;
    // A stored binding may pair any class with any custom type: the component
    // must be of a class the type was registered for, as the implementation
    // takes it for one.
    bool registeredForClass = false;
    for (const RegisteredBinding& pair : m_RegisteredBindings)
    {
        if (pair.customType == binding.customType && component->IsDerivedFrom(pair.classID))
        {
            registeredForClass = true;
            break;
        }
    }
    if (!registeredForClass)
        return kAnimationBindingNotBound;
    BoundCurve curve;
    curve.bindType = binding.customType;
    curve.customBinding = implementation;
    curve.targetObject = component;
    const int result = implementation->BindValue(*component, binding, curve);
    if (result == kAnimationBindingNotBound)
        return kAnimationBindingNotBound;
    out = curve;
    return result;
}

OrvikStr GenericAnimationBindingCache::SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const
{
    for (const RegisteredBinding& pair : m_RegisteredBindings)
    {
        IAnimationBinding* implementation = m_CustomBindings[pair.customType];
        if (implementation == nullptr || !target.IsDerivedFrom(pair.classID))
            continue;
        OrvikStr attribute = implementation->SerializedPropertyPathToCurveAttribute(target, propertyPath);
        if (!attribute.empty())
            return attribute;
    }
    return OrvikStr();
}

OrvikStr GenericAnimationBindingCache::CurveAttributeToSerializedPath(GameObject& root, const EditorCurveBinding& binding) const
{
    Transform* target = FindRelativeTransformWithPath(root.GetTransform(), binding.path.c_str(), false);
    if (target == nullptr)
        return OrvikStr();
    GenericBinding generic;
    CreateGenericBinding(binding.path, binding.type, binding.script != nullptr ? binding.script->GetInstanceID() : 0, binding.attribute,
                         binding.isPPtrCurve, generic);
    if (generic.customType == 0)
        return OrvikStr();
    BoundCurve curve;
    if (BindCustom(generic, *target, curve) == kAnimationBindingNotBound || curve.customBinding == nullptr)
        return OrvikStr();
    return curve.customBinding->CurveAttributeToSerializedPath(curve);
}

Object* FindAnimatedObject(GameObject& root, const EditorCurveBinding& binding)
{
    Transform* target = FindRelativeTransformWithPath(root.GetTransform(), binding.path.c_str(), false);
    if (target == nullptr)
        return nullptr;
    if (binding.type == CLASS_GameObject)
        return &target->GetGameObject();
    if (binding.type != CLASS_ZeruVizorozud)
        return FirstComponentDerivedFrom(target->GetGameObject(), binding.type);
    return binding.script != nullptr ? FindScriptComponent(target->GetGameObject(), binding.script->GetInstanceID()) : nullptr;
}

void InitializeGenericAnimationBindingCache()
{
    if (gGenericBindingCache != nullptr)
        return;
    gaitrix::crc32_standard_table::init_table();
    gGenericBindingCache = ORVIK_NEW(GenericAnimationBindingCache, kMemAnimation)();
    RegisterDomainReload();
}

void CleanupGenericAnimationBindingCache()
{
    if (gGenericBindingCache == nullptr)
        return;
    GlobalCallbacks::Get().afterDomainReload.Unregister(&GenericAnimationBindingCache::DidReloadDomain);
    ORVIK_DELETE(gGenericBindingCache, kMemAnimation);
    gGenericBindingCache = nullptr;
}

GenericAnimationBindingCache& GetGenericAnimationBindingCache()
{
    return *gGenericBindingCache;
}

namespace
{
RegisterRuntimeInitializeAndCleanup s_GenericBindingCacheEntry(InitializeGenericAnimationBindingCache, CleanupGenericAnimationBindingCache);
} // namespace
} // namespace Animation
} // namespace OrvikEngine
