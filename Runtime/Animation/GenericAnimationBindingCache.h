// The binding cache: resolves a clip's generic bindings against a concrete
// hierarchy into bound curves (a pointer into a component, a game object's
// active flag, or a property a registered IAnimationBinding animates), and
// keeps the sorted property table of every component class it has met.
#pragma once

#include <cstdint>

#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Orvik
{
class GameObject;
}
using Orvik::GameObject;
class MonoScript;
class Object;
class Transform;

namespace OrvikEngine
{
namespace Animation
{
enum
{
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindMuscle = 8,
    kBindScriptObjectReference = 9,
    kBindCustomFirst = 20,
    kClassBindingSlotCount = 301,
    kCustomBindingSlotCount = 25,
};

// One bindable property of a component class.
struct CachedBinding
{
    uint32_t attribute;
    // Byte offset inside the native component or the managed object.
    int32_t offset;
    int32_t bindType;
    // The referenced class for object-reference fields, else -1.
    int32_t classID;
};

// The properties of one component or script class, header and sorted array in
// one block: freeing the block frees both.
struct CachedComponentBindings
{
    MonoClass* scriptClass;
    int32_t classID;
    size_t bindingCount;
    CachedBinding* bindings;
};

// A binding still in string form.
struct EditorCurveBinding
{
    OrvikStr path;
    OrvikStr attribute;
    int type = 0;
    MonoScript* script = nullptr;
    bool isPPtrCurve = false;
};

class GenericAnimationBindingCache
{
public:
    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    void CreateGenericBinding(const OrvikStr& path, int classID, int scriptInstanceID, const OrvikStr& attribute, bool isPPtrCurve,
                              GenericBinding& out) const;

    // Number curves; returns the value-type code (-1 when unbound).
    int BindGeneric(const GenericBinding& binding, Transform& target, BoundCurve& out);
    // Object-reference curves.
    int BindPPtrGeneric(const GenericBinding& binding, Transform& target, BoundCurve& out);
    int BindScript(const GenericBinding& binding, Transform& target, BoundCurve& out);
    int BindGenericComponent(const GenericBinding& binding, Transform& target, BoundCurve& out);
    int BindCustom(const GenericBinding& binding, Transform& target, BoundCurve& out) const;

    // False (with an error) when the custom type is outside the slots.
    bool RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding);

    OrvikStr SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const;
    OrvikStr CurveAttributeToSerializedPath(GameObject& root, const EditorCurveBinding& binding) const;

    // Script classes change with the scripting domain: their tables go.
    static void DidReloadDomain();
    static void Clear(dynamic_array<CachedComponentBindings*>& bindings);

    struct RegisteredBinding
    {
        int classID;
        int customType;
    };
    const dynamic_array<RegisteredBinding>& GetRegisteredBindings() const { return m_RegisteredBindings; }
    const CachedComponentBindings* GetClassBindings(int classID) const;
    size_t GetScriptBindingCount() const { return m_ScriptBindings.size(); }
    IAnimationBinding* GetCustomBinding(int customType) const;
    uint32_t GetIsActiveHash() const { return m_IsActiveHash; }

private:
    Object* FindCustomTarget(const GenericBinding& binding, Transform& target) const;

    dynamic_array<RegisteredBinding> m_RegisteredBindings;
    dynamic_array<IAnimationBinding*> m_CustomBindings;
    dynamic_array<CachedComponentBindings*> m_ClassBindings;
    dynamic_array<CachedComponentBindings*> m_ScriptBindings;
    uint32_t m_IsActiveHash;
};

void InitializeGenericAnimationBindingCache();
void CleanupGenericAnimationBindingCache();
GenericAnimationBindingCache& GetGenericAnimationBindingCache();

// CRC-32 of a text (0 for the empty text).
uint32_t ComputeBindingHash(const char* text);
void CreateTransformBinding(const OrvikStr& path, int kind, GenericBinding& out);
bool IsMuscleBinding(const GenericBinding& binding);
bool IsTransformType(int classID);
bool IsPPtrAnimation(const GenericBinding& binding);

float GetBoundCurveFloatValue(const BoundCurve& bound);
bool SetBoundCurveFloatValue(const BoundCurve& bound, float value);
// Object references: the referenced instance ID. A script field takes the
// object's wrapper (null for 0, an unknown ID or another class than the
// field's) and reports whether the held reference changed.
int GetBoundCurveIntValue(const BoundCurve& bound);
bool SetBoundCurveIntValue(const BoundCurve& bound, int instanceID);
void BoundCurveValueAwakeGeneric(Object& target);

// The sorted property table of a component (instance and scriptClass for
// script components, null for native ones); freed with FreeComponentBinding.
CachedComponentBindings* GenerateComponentBinding(int classID, MonoObject* instance, MonoClass* scriptClass, Object* component);
void FreeComponentBinding(CachedComponentBindings* bindings);
// The table entry for an attribute, or null.
const CachedBinding* FindCachedBinding(const CachedComponentBindings& table, uint32_t attribute);

Object* FindAnimatedObject(GameObject& root, const EditorCurveBinding& binding);
} // namespace Animation
} // namespace OrvikEngine
