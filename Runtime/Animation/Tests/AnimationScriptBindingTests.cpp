// Curves bound to script components on the real managed runtime: number and
// object-reference fields found through the script's type tree, references
// stored through the collector's write barrier, the script tables' life across
// a domain reload, and the enabled state through its custom binding.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Tests/AnimationTestEnvironment.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptTestObjects.h"
#include "Testing/TransferTestSupport.h"

using namespace OrvikEngine::Animation;

namespace
{
// The tests bind animation curves to fields of a live managed script component, then read and
// write those fields through the resulting BoundCurve. The fixture builds a root with one child
// that carries the script. Binding() forms the hashed description of a curve, and a cache turns it
// and a target transform into a result code and a filled BoundCurve. Writes made through the
// BoundCurve are checked from the managed side with Call() and CallBool(), or by reading the curve
// back. Objects made by the helpers go into one tracker, which TearDown empties. Most tests use a
// cache of their own; the domain reload test uses the shared one and leaves its script tables
// empty.
class AnimationScriptBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test runs without its
        // managed class; TearDown still runs.
        ASSERT_NE(AnimationTestScriptClass("AnimatedFields"), nullptr);
        m_Root = &MakeGameObject("Root");
        m_Child = &MakeGameObject("Child");
        // The parent link lets the last test find the component from the root by the path "Child".
        m_Child->GetTransform().SetParent(&m_Root->GetTransform(), kKeepLocalValues);
        m_Script = &Script("AnimatedFields");
        m_Behaviour = &AddScript(*m_Child, *m_Script);
        ASSERT_NE(m_Behaviour->GetInstance(), nullptr);
    }
    void TearDown() override { m_Objects.DeleteAll(); }

    Object* Track(Object* object) { return m_Objects.Track(object); }
    MonoScript& Script(const char* className) { return MakeTestScript(m_Objects, className); }
    // The game object and its transform are produced and tracked separately. Nothing here
    // activates the object, which AddScript relies on.
    GameObject& MakeGameObject(const char* name)
    {
        GameObject& go = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
        go.Reset();
        go.SetName(name);
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        Transform& t = *static_cast<Transform*>(Track(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered)));
        t.Reset();
        go.AddComponentInternal(&t);
        return go;
    }
    // A script component on an inactive game object: its instance exists,
    // none of its callbacks run.
    ZeruVizorozud& AddScript(GameObject& go, MonoScript& script)
    {
        ZeruVizorozud& behaviour =
            *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
        behaviour.Reset();
        // The script and the game object are both in place before AwakeFromLoad, so the awake
        // already sees the class to instantiate and the owner. SetUp then asserts that an instance
        // exists.
        behaviour.SetScript(&script, nullptr);
        go.AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        return behaviour;
    }
    // The path is the hash of "Child" whatever object the test binds to, because the tests hand
    // the target transform to the cache directly. customType keeps its default, so the attribute
    // is looked up as a script field.
    GenericBinding Binding(const char* attribute, bool pptr, MonoScript* script = nullptr) const
    {
        GenericBinding binding;
        binding.path = ComputeBindingHash("Child");
        binding.attribute = ComputeBindingHash(attribute);
        binding.classID = CLASS_ZeruVizorozud;
        binding.script = (script != nullptr ? script : m_Script)->GetInstanceID();
        binding.isPPtrCurve = pptr ? 1 : 0;
        return binding;
    }
    // These ask the managed object itself, so a write through a bound pointer is checked by code
    // that does not use that pointer.
    int Call(const char* method) const { return MonoObjectToInt(ScriptingInvocation(m_Behaviour->GetInstance(), method).Invoke()); }
    bool CallBool(const char* method) const { return MonoObjectToBool(ScriptingInvocation(m_Behaviour->GetInstance(), method).Invoke()); }

    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    MonoScript* m_Script = nullptr;
    ZeruVizorozud* m_Behaviour = nullptr;
    TrackedTestObjects m_Objects;
};

// A successful number binding returns its value kind, while a successful reference binding returns
// the class ID of the field's type. The expected column therefore holds either sort of value,
// depending on pptr.
TEST_F(AnimationScriptBinding, FieldsBindByTheirManagedTypeAndDepth)
{
    GenericAnimationBindingCache cache;
    Transform& target = m_Child->GetTransform();
    const struct
    {
        const char* attribute;
        bool pptr;
        int expected;
    } cases[] = {
        {"speed", false, kAnimationBindingFloat},
        {"lit", false, kAnimationBindingBool},
        {"point.y", false, kAnimationBindingFloat},
        {"missing", false, kAnimationBindingNotBound},
        // Fields of a nested class live in another managed object.
        {"nested.depth", false, kAnimationBindingNotBound},
        // A number field is no object reference, nor the reverse.
        {"speed", true, kAnimationBindingNotBound},
        {"target", false, kAnimationBindingNotBound},
        // Only top-level fields of engine classes other than Object and
        // script components hold animated references.
        {"target", true, CLASS_Transform},
        {"holder", true, CLASS_GameObject},
        {"nested.target", true, kAnimationBindingNotBound},
        {"helper", true, kAnimationBindingNotBound},
        {"anything", true, kAnimationBindingNotBound},
        {"nested", true, kAnimationBindingNotBound},
        {"label", true, kAnimationBindingNotBound},
        // The component's engine data is not a script field.
        {"m_Enabled", false, kAnimationBindingNotBound},
    };
    for (const auto& c : cases)
    {
        BoundCurve out;
        // A value that no result uses: a failed bind must set it back to 0, not merely leave the
        // output alone.
        out.bindType = 99;
        const GenericBinding binding = Binding(c.attribute, c.pptr);
        const int result = c.pptr ? cache.BindPPtrGeneric(binding, target, out) : cache.BindGeneric(binding, target, out);
        EXPECT_EQ(result, c.expected) << c.attribute << " pptr " << c.pptr;
        if (result == kAnimationBindingNotBound)
        {
            EXPECT_EQ(out.bindType, 0) << c.attribute;
            EXPECT_EQ(out.targetPtr, nullptr) << c.attribute;
        }
        else
        {
            EXPECT_EQ(out.targetObject, m_Behaviour) << c.attribute;
        }
    }
    // Fifteen lookups, number and reference, found and not found, share the one table built for
    // their script.
    EXPECT_EQ(cache.GetScriptBindingCount(), 1u);
}

// Number curves carry every value as a float: a bool reads as 1 or 0, and a member of a struct
// field such as point.y is written in place.
TEST_F(AnimationScriptBinding, NumberCurvesWriteTheManagedFields)
{
    GenericAnimationBindingCache cache;
    Transform& target = m_Child->GetTransform();
    BoundCurve speed, lit, pointY;
    ASSERT_EQ(cache.BindGeneric(Binding("speed", false), target, speed), kAnimationBindingFloat);
    ASSERT_EQ(cache.BindGeneric(Binding("lit", false), target, lit), kAnimationBindingBool);
    ASSERT_EQ(cache.BindGeneric(Binding("point.y", false), target, pointY), kAnimationBindingFloat);

    EXPECT_EQ(GetBoundCurveFloatValue(speed), 0.5f);
    EXPECT_TRUE(SetBoundCurveFloatValue(speed, 1.25f));
    // The managed side returns an int, so 1.25 is compared exactly as 1250.
    EXPECT_EQ(Call("SpeedInThousandths"), 1250);
    EXPECT_EQ(GetBoundCurveFloatValue(lit), 1.0f);
    EXPECT_TRUE(SetBoundCurveFloatValue(lit, 0.0f));
    EXPECT_FALSE(CallBool("IsLit"));
    EXPECT_EQ(GetBoundCurveFloatValue(lit), 0.0f);
    EXPECT_TRUE(SetBoundCurveFloatValue(pointY, -3.0f));
    EXPECT_EQ(GetBoundCurveFloatValue(pointY), -3.0f);

    // A component of a derived script class binds through its base's script;
    // one of another script does not.
    GameObject& other = MakeGameObject("Other");
    other.GetTransform().SetParent(&m_Root->GetTransform(), kKeepLocalValues);
    ZeruVizorozud& derived = AddScript(other, Script("AnimatedFieldsChild"));
    BoundCurve viaBase;
    // The binding names the base script, while the component on this object has the derived one.
    GenericBinding onOther = Binding("speed", false);
    EXPECT_EQ(cache.BindGeneric(onOther, other.GetTransform(), viaBase), kAnimationBindingFloat);
    // The derived component must be the target although the binding's path still hashes "Child":
    // the transform passed in decides where to look.
    EXPECT_EQ(viaBase.targetObject, &derived);
    BoundCurve foreign;
    EXPECT_EQ(cache.BindGeneric(Binding("speed", false, &Script("AnimatedOther")), target, foreign), kAnimationBindingNotBound);
}

// A script ID may be zero, belong to an object that is no script, or belong to nothing. Each case
// must end as not bound with the output cleared, and so must a script without a class.
TEST_F(AnimationScriptBinding, ScriptReferencesThatDoNotResolveBindNothing)
{
    GenericAnimationBindingCache cache;
    Transform& target = m_Child->GetTransform();
    const struct
    {
        const char* name;
        int script;
    } cases[] = {{"none", 0}, {"not a script", m_Child->GetInstanceID()}, {"stale", 0x7ffffff0}};
    for (const auto& c : cases)
    {
        GenericBinding binding = Binding("speed", false);
        binding.script = c.script;
        BoundCurve out;
        EXPECT_EQ(cache.BindGeneric(binding, target, out), kAnimationBindingNotBound) << c.name;
        EXPECT_EQ(out.bindType, 0) << c.name;
    }
    // A component whose script names no class has no instance.
    GameObject& broken = MakeGameObject("Broken");
    LogCapture log;
    MonoScript& missing = Script("NoSuchAnimatedScript");
    ZeruVizorozud& empty = AddScript(broken, missing);
    ASSERT_EQ(empty.GetInstance(), nullptr);
    BoundCurve out;
    EXPECT_EQ(cache.BindGeneric(Binding("speed", false, &missing), broken.GetTransform(), out), kAnimationBindingNotBound);
    // No table is kept for a script that could not be used. An unknown field of a usable script is
    // different: its script's table stays.
    EXPECT_EQ(cache.GetScriptBindingCount(), 0u);
}

// The full collection before the writes lets the script instance reach the old generation. Storing
// a newer wrapper into it may then create an old-to-young reference, which a young collection
// honours only if the write barrier recorded it.
TEST_F(AnimationScriptBinding, ReferenceCurvesStoreWrappersThroughTheWriteBarrier)
{
    GenericAnimationBindingCache cache;
    BoundCurve target;
    ASSERT_EQ(cache.BindPPtrGeneric(Binding("target", true), m_Child->GetTransform(), target), CLASS_Transform);
    // An empty reference field reads as instance ID 0.
    EXPECT_EQ(GetBoundCurveIntValue(target), 0);

    GameObject& referenced = MakeGameObject("Referenced");
    Transform& transform = referenced.GetTransform();
    GameObject& doomed = MakeGameObject("Doomed");
    // The ID has to be taken before the deletion; afterwards it is a well-formed ID that resolves
    // to no object.
    const int staleID = doomed.GetTransform().GetInstanceID();
    delete_object_internal(&doomed.GetTransform());
    ASSERT_EQ(Object::IDToPointer(staleID), nullptr);

    // Every write is followed by a young collection (and, in the run with the
    // checking collector, by its remembered-set check): the stored wrapper
    // must still be the transform's own.
    scripting_gc_collect(scripting_gc_maxgeneration());
    // The rows run in order and each starts from the field as the row before left it. The changed
    // column is about the stored reference, not the ID: a stale ID over an empty field stores null
    // over null and returns false, while the same ID over a live reference clears it and returns
    // true.
    const struct
    {
        const char* name;
        int instanceID;
        bool changed;
        bool held;
    } writes[] = {
        {"live", transform.GetInstanceID(), true, true},
        {"live again", transform.GetInstanceID(), false, true},
        {"none", 0, true, false},
        {"stale over none", staleID, false, false},
        {"live after none", transform.GetInstanceID(), true, true},
        {"stale over live", staleID, true, false},
        // An object of another class than the field's is stored as null.
        {"live", transform.GetInstanceID(), true, true},
        {"a game object into a Transform field", referenced.GetInstanceID(), true, false},
    };
    for (const auto& write : writes)
    {
        EXPECT_EQ(SetBoundCurveIntValue(target, write.instanceID), write.changed) << write.name;
        scripting_gc_collect(0);
        EXPECT_EQ(CallBool("HasTarget"), write.held) << write.name;
        // A stale or mismatched ID is not remembered: the field reads back as 0, not as the ID
        // written.
        EXPECT_EQ(GetBoundCurveIntValue(target), write.held ? transform.GetInstanceID() : 0) << write.name;
        if (write.held)
        {
            // targetPtr is the address of the managed field, read here after the collection.
            // Comparing the wrapper itself catches a reference left pointing at moved or freed
            // memory.
            EXPECT_EQ(*static_cast<MonoObject**>(target.targetPtr), Scripting::ScriptingWrapperFor(&transform)) << write.name;
        }
    }

    BoundCurve holder;
    ASSERT_EQ(cache.BindPPtrGeneric(Binding("holder", true), m_Child->GetTransform(), holder), CLASS_GameObject);
    EXPECT_TRUE(SetBoundCurveIntValue(holder, referenced.GetInstanceID()));
    scripting_gc_collect(scripting_gc_maxgeneration());
    EXPECT_EQ(GetBoundCurveIntValue(holder), referenced.GetInstanceID());
}

// This test uses the cache shared by the whole program, so it drops the script tables before it
// starts, for exact counts, and again at the end, so that later tests inherit none.
TEST_F(AnimationScriptBinding, ScriptTablesAreSharedAndRebuiltAfterADomainReload)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    GenericAnimationBindingCache::DidReloadDomain();
    GameObject& other = MakeGameObject("Other");
    other.GetTransform().SetParent(&m_Root->GetTransform(), kKeepLocalValues);
    AddScript(other, *m_Script);

    BoundCurve first, second;
    ASSERT_EQ(cache.BindGeneric(Binding("speed", false), m_Child->GetTransform(), first), kAnimationBindingFloat);
    ASSERT_EQ(cache.BindGeneric(Binding("speed", false), other.GetTransform(), second), kAnimationBindingFloat);
    EXPECT_EQ(cache.GetScriptBindingCount(), 1u);
    // The table is shared per script, but each component has its own instance and so its own field
    // address.
    EXPECT_NE(first.targetPtr, second.targetPtr);

    GenericAnimationBindingCache::DidReloadDomain();
    EXPECT_EQ(cache.GetScriptBindingCount(), 0u);
    BoundCurve again;
    ASSERT_EQ(cache.BindGeneric(Binding("speed", false), m_Child->GetTransform(), again), kAnimationBindingFloat);
    EXPECT_EQ(cache.GetScriptBindingCount(), 1u);
    // Only the cache's tables were dropped; the component kept its instance, so the rebuilt table
    // leads to the same address.
    EXPECT_EQ(again.targetPtr, first.targetPtr);
    GenericAnimationBindingCache::DidReloadDomain();
}

// m_Enabled is engine data, so the field lookup cannot reach it. Registering a custom binding for
// the class makes CreateGenericBinding mark that attribute with a custom type, and reads and
// writes then go through the registered object.
TEST_F(AnimationScriptBinding, TheEnabledStateGoesThroughItsCustomBinding)
{
    GenericAnimationBindingCache cache;
    // The cache hands out this very pointer as customBinding, so the object must live as long as
    // curves bound through it are used.
    ZeruVizorozudPropertyBinding enabled;
    ASSERT_TRUE(cache.RegisterIAnimationBinding(CLASS_ZeruVizorozud, kZeruVizorozudAnimationBindingType, &enabled));
    GenericBinding binding;
    cache.CreateGenericBinding("Child", CLASS_ZeruVizorozud, m_Script->GetInstanceID(), "m_Enabled", false, binding);
    EXPECT_EQ(binding.customType, kZeruVizorozudAnimationBindingType);
    EXPECT_EQ(binding.script, m_Script->GetInstanceID());
    // Any other attribute is a script field.
    GenericBinding field;
    cache.CreateGenericBinding("Child", CLASS_ZeruVizorozud, m_Script->GetInstanceID(), "speed", false, field);
    EXPECT_EQ(field.customType, 0);

    BoundCurve out;
    ASSERT_EQ(cache.BindGeneric(binding, m_Child->GetTransform(), out), kAnimationBindingBool);
    EXPECT_EQ(out.targetObject, m_Behaviour);
    EXPECT_EQ(out.customBinding, &enabled);
    SetBoundCurveFloatValue(out, 0.0f);
    EXPECT_FALSE(m_Behaviour->GetEnabled());
    EXPECT_EQ(GetBoundCurveFloatValue(out), 0.0f);
    // A negative value also enables the component, so the test is not for a value above zero or
    // above one half.
    SetBoundCurveFloatValue(out, -0.5f);
    EXPECT_TRUE(m_Behaviour->GetEnabled());

    EditorCurveBinding named;
    named.path = "Child";
    named.attribute = "m_Enabled";
    named.type = CLASS_ZeruVizorozud;
    named.script = m_Script;
    EXPECT_EQ(FindAnimatedObject(*m_Root, named), m_Behaviour);
    // The path, attribute and class still match, but without a script the binding does not
    // identify a script component.
    named.script = nullptr;
    EXPECT_EQ(FindAnimatedObject(*m_Root, named), nullptr);
}
} // namespace
