// The binding cache over a small hierarchy: active flags, property tables of
// native components, custom bindings and their registration, and bindings
// whose stored class or custom type is outside the tables.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Animation/GaitrixAnimation.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Testing/LogCapture.h"
#include "Testing/TestHierarchy.h"

using namespace OrvikEngine::Animation;

namespace
{
// Below 301 (classes above bind nothing); 297 is the data-folder fixture's
// test asset.
enum
{
    // These ids double as the class ids the tests store in bindings. The inheritance they stand
    // for is set up in SetUpTestSuite: 299 derives from 296, while 298 derives straight from
    // Component.
    kPoseProbeClassID = 296,
    kDerivedPoseProbeClassID = 299,
    kLampProbeClassID = 298,
};

// A component with one field of every kind the tables tell apart.
class PoseProbe : public Orvik::Component
{
public:
    PoseProbe(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kPoseProbeClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(PoseProbe, label)(label, mode); }
    // Only records the mode. BoundFieldsReadAndWriteTheComponent clears the list and then checks
    // that BoundCurveValueAwakeGeneric adds exactly one entry.
    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeModes.push_back(static_cast<int>(mode)); }

    DECLARE_OBJECT_SERIALIZE()

    float m_Weight = 0.5f;
    // Binds as a bool by its C++ type. It starts true, so the first write below the threshold
    // counts as a change.
    bool m_Visible = true;
    // Has the same C++ type as m_Count. Only the 0x100 flag given in Transfer makes this one bind,
    // as a bool, while m_Count binds to nothing.
    UInt8 m_Flagged = 0;
    UInt8 m_Count = 0;
    // A float like m_Weight, but its 0x800000 flag in Transfer keeps it out of the binding table.
    float m_Frozen = 0.0f;
    // Binds one float at a time through names such as "m_Offset.y", so this single field adds
    // three entries to the table.
    Vector3f m_Offset = Vector3f(0, 0, 0);
    std::vector<int> awakeModes;
};

// Adds no fields and no Transfer of its own. It exists so that a lookup by the base class id, or a
// registration made for the base class, can be tried on a derived component.
class DerivedPoseProbe : public PoseProbe
{
public:
    DerivedPoseProbe(MemLabelId label, ObjectCreationMode mode) : PoseProbe(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kDerivedPoseProbeClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(DerivedPoseProbe, label)(label, mode); }
};

// A sibling of PoseProbe, not a subclass. Tests use it where a binding names a class that is
// absent from the object, or one that a custom binding was not registered for.
class LampProbe : public Orvik::Component
{
public:
    LampProbe(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kLampProbeClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(LampProbe, label)(label, mode); }
};

// The names and flags passed here decide what can be bound. Of the six fields, m_Count and
// m_Frozen are left out and m_Offset counts three times: weight, visible, flagged and x, y, z give
// the 6 entries that the table test expects.
template <class TransferFunction> void PoseProbe::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Visible, "m_Visible");
    transfer.Transfer(m_Flagged, "m_Flagged", static_cast<TransferMetaFlags>(0x100));
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Frozen, "m_Frozen", static_cast<TransferMetaFlags>(0x800000));
    transfer.Transfer(m_Offset, "m_Offset");
}
} // namespace

IMPLEMENT_OBJECT_SERIALIZE(PoseProbe)

namespace
{
// A custom binding that keeps a value of its own per bound component.
class RecordingBinding : public IAnimationBinding
{
public:
    explicit RecordingBinding(const char* prefix) : m_Prefix(prefix) {}
    float GetFloatValue(const BoundCurve&) const override { return value; }
    // The setters are const, so the stored state has to be mutable. The curve argument is ignored:
    // there is one value for the whole object, whichever curve writes it.
    void SetFloatValue(const BoundCurve&, float v) const override { value = v; }
    void SetPPtrValue(const BoundCurve&, int id) const override { reference = id; }
    int GetPPtrValue(const BoundCurve&) const override { return reference; }
    // Claims number curves whose name starts with the prefix and stores the hash of what follows
    // it, so with "shape." the name "shape.Smile" becomes the hash of "Smile". Only the attribute
    // is written here, and a refusal leaves the binding untouched; the custom type that the test
    // sees afterwards is set by the cache.
    bool GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve, GenericBinding& binding) const override
    {
        if (isPPtrCurve || attribute.compare(0, m_Prefix.size(), m_Prefix) != 0)
            return false;
        binding.attribute = ComputeBindingHash(attribute.c_str() + m_Prefix.size());
        return true;
    }
    // Notes the target before it answers, so a refused attempt is recorded as well. An empty list
    // therefore proves that the cache turned a binding down without asking this object.
    int BindValue(Object& target, const GenericBinding&, BoundCurve&) const override
    {
        bound.push_back(&target);
        return refuse ? kAnimationBindingNotBound : kAnimationBindingFloat;
    }

    std::string m_Prefix;
    mutable float value = 0.0f;
    mutable int reference = 0;
    mutable std::vector<Object*> bound;
    // Set by a test to make BindValue answer "not bound" for a target that the cache has already
    // accepted.
    bool refuse = false;
};

// Gives each test the chain Root, A, B with a PoseProbe on B, so the path "A/B" names the probe's
// object. The cache is made by the tests themselves, either a local one or the global one, because
// registrations and tables must not leak between tests that count them.
class GenericBindingCacheTest : public ::testing::Test
{
protected:
    // Class registration is global to the process, while the suite set-up can run again, for
    // example when tests are repeated. The static flag keeps the ids from being registered twice.
    static void SetUpTestSuite()
    {
        static bool s_Registered = false;
        if (s_Registered)
            return;
        s_Registered = true;
        Object::RegisterClass(kPoseProbeClassID, CLASS_Component, "PoseProbe", sizeof(PoseProbe), PoseProbe::PRODUCE, false, false);
        // Names kPoseProbeClassID as its parent, so it comes after the registration of that class.
        // The parent link is what the derived-class tests rely on.
        Object::RegisterClass(kDerivedPoseProbeClassID, kPoseProbeClassID, "DerivedPoseProbe", sizeof(DerivedPoseProbe),
                              DerivedPoseProbe::PRODUCE, false, false);
        Object::RegisterClass(kLampProbeClassID, CLASS_Component, "LampProbe", sizeof(LampProbe), LampProbe::PRODUCE, false, false);
        // Runs once all three classes are known, since it works on the whole set of registered
        // classes.
        Object::InitializeAllClasses();
    }

    void SetUp() override
    {
        // Parents come first, because each later object is created under the one before it.
        m_Root = &MakeGameObject("Root");
        m_A = &MakeGameObject("A", m_Root);
        m_B = &MakeGameObject("B", m_A);
        m_Probe = &Add<PoseProbe>(*m_B, kPoseProbeClassID);
    }

    void TearDown() override { m_Scene.DestroyAll(); }

    GameObject& MakeGameObject(const char* name, GameObject* parent = nullptr) { return m_Scene.AddGameObject(name, parent); }
    // The class id picks the class to create; T is only the type the caller sees. Tests ask for a
    // PoseProbe with the derived id and get a reference to the base part.
    template <class T> T& Add(GameObject& go, int classID) { return m_Scene.AddComponent<T>(go, classID); }

    // Builds a binding as if read from stored data: plain hashes and the numbers given, with no
    // lookup of custom bindings as CreateGenericBinding would do. That lets tests pair classes and
    // custom types that the cache itself would never produce.
    static GenericBinding Binding(const char* path, int classID, const char* attribute, int customType = 0, bool pptr = false)
    {
        GenericBinding binding;
        binding.path = ComputeBindingHash(path);
        binding.attribute = ComputeBindingHash(attribute);
        // The class is kept in 16 bits and the custom type in 8, so 65535 and 255 are the largest
        // values a test can pass without wrapping.
        binding.classID = static_cast<uint16_t>(classID);
        binding.customType = static_cast<uint8_t>(customType);
        binding.isPPtrCurve = pptr ? 1 : 0;
        return binding;
    }

    GameObject* m_Root = nullptr;
    GameObject* m_A = nullptr;
    GameObject* m_B = nullptr;
    PoseProbe* m_Probe = nullptr;
    TestHierarchy m_Scene;
};

TEST_F(GenericBindingCacheTest, HashesFollowTheSeparatorRules)
{
    // An empty path hashes to 0, so a binding on the animator's own object has path 0.
    EXPECT_EQ(ComputeBindingHash(""), 0u);
    // The zlib check value.
    EXPECT_EQ(ComputeBindingHash("123456789"), 0xCBF43926u);
    GenericBinding transform;
    CreateTransformBinding("A/B", kBindTransformRotation, transform);
    EXPECT_EQ(transform.path, ComputeBindingHash("A/B"));
    // Transform bindings store the small kind number itself as the attribute, not a hash of a
    // name.
    EXPECT_EQ(transform.attribute, 2u);
    EXPECT_EQ(transform.classID, CLASS_Transform);
    EXPECT_TRUE(IsTransformType(CLASS_Transform));
    EXPECT_TRUE(IsTransformType(CLASS_RectTransform));
    EXPECT_FALSE(IsTransformType(CLASS_GameObject));
}

TEST_F(GenericBindingCacheTest, TheRootsActiveFlagIsRefusedAndAChildsTogglesAtTheThreshold)
{
    GenericAnimationBindingCache cache;
    BoundCurve out;
    // The root is named by the empty path. The same attribute on "A/B" is accepted below, so it is
    // the path that causes the refusal.
    EXPECT_EQ(cache.BindGeneric(Binding("", CLASS_GameObject, "m_IsActive"), m_Root->GetTransform(), out), kAnimationBindingNotBound);
    EXPECT_EQ(out.bindType, 0);
    // On a game object the active flag is bindable, but this other name is not, even for a child.
    EXPECT_EQ(cache.BindGeneric(Binding("A/B", CLASS_GameObject, "m_Enabled"), m_B->GetTransform(), out), kAnimationBindingNotBound);

    ASSERT_EQ(cache.BindGeneric(Binding("A/B", CLASS_GameObject, "m_IsActive"), m_B->GetTransform(), out), kAnimationBindingBool);
    EXPECT_EQ(out.targetObject, m_B);
    const struct
    {
        // The size of the value decides, not its sign: 0.001 still counts as off, 0.0011 and
        // -0.0011 count as on.
        float value;
        bool active;
    } writes[] = {{0.001f, false}, {0.0011f, true}, {0.0f, false}, {-0.0011f, true}};
    for (const auto& write : writes)
    {
        // Writing an active flag returns false even when the flag flips, unlike the native fields
        // below, whose writes return true on a change.
        EXPECT_FALSE(SetBoundCurveFloatValue(out, write.value));
        EXPECT_EQ(m_B->IsSelfActive(), write.active) << write.value;
        EXPECT_EQ(GetBoundCurveFloatValue(out), write.active ? 1.0f : 0.0f);
    }
}

// Each attribute is bound on its own and only the outcome is checked. The cases work in pairs:
// m_Flagged against m_Count and m_Weight against m_Frozen differ by flags alone, and m_Visible and
// m_Weight are tried again as object references.
TEST_F(GenericBindingCacheTest, NativeFieldsBindByTypeAndFlags)
{
    GenericAnimationBindingCache cache;
    Transform& target = m_B->GetTransform();
    const struct
    {
        const char* attribute;
        bool pptr;
        int expected;
    } cases[] = {
        {"m_Weight", false, kAnimationBindingFloat},    {"m_Visible", false, kAnimationBindingBool},
        {"m_Flagged", false, kAnimationBindingBool},    {"m_Count", false, kAnimationBindingNotBound},
        {"m_Frozen", false, kAnimationBindingNotBound}, {"m_Missing", false, kAnimationBindingNotBound},
        {"m_Offset.y", false, kAnimationBindingFloat},  {"m_Visible", true, kAnimationBindingNotBound},
        {"m_Weight", true, kAnimationBindingNotBound},
    };
    for (const auto& c : cases)
    {
        BoundCurve out;
        // A marker that no bind type here uses, so a cleared curve can be told from one that was
        // never touched.
        out.bindType = 99;
        const GenericBinding binding = Binding("A/B", kPoseProbeClassID, c.attribute, 0, c.pptr);
        const int result = c.pptr ? cache.BindPPtrGeneric(binding, target, out) : cache.BindGeneric(binding, target, out);
        EXPECT_EQ(result, c.expected) << c.attribute << " pptr " << c.pptr;
        // An object-reference curve on a number field goes nowhere near the
        // table; a number curve that misses leaves the curve cleared.
        if (result == kAnimationBindingNotBound && !c.pptr)
        {
            EXPECT_EQ(out.bindType, 0) << c.attribute;
        }
        if (result != kAnimationBindingNotBound)
        {
            EXPECT_EQ(out.targetObject, m_Probe);
        }
    }
}

// Follows three bound curves down to the component's memory and checks what the write function
// returns, which is whether the stored value changed.
TEST_F(GenericBindingCacheTest, BoundFieldsReadAndWriteTheComponent)
{
    GenericAnimationBindingCache cache;
    Transform& target = m_B->GetTransform();
    BoundCurve weight, visible, offsetY;
    ASSERT_EQ(cache.BindGeneric(Binding("A/B", kPoseProbeClassID, "m_Weight"), target, weight), kAnimationBindingFloat);
    ASSERT_EQ(cache.BindGeneric(Binding("A/B", kPoseProbeClassID, "m_Visible"), target, visible), kAnimationBindingBool);
    ASSERT_EQ(cache.BindGeneric(Binding("A/B", kPoseProbeClassID, "m_Offset.y"), target, offsetY), kAnimationBindingFloat);

    EXPECT_EQ(GetBoundCurveFloatValue(weight), 0.5f);
    // The first write changes 0.5 to 0.75 and returns true; the same write again finds 0.75
    // already there and returns false.
    EXPECT_TRUE(SetBoundCurveFloatValue(weight, 0.75f));
    EXPECT_FALSE(SetBoundCurveFloatValue(weight, 0.75f));
    EXPECT_EQ(m_Probe->m_Weight, 0.75f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to itself, so writing it counts as a change each time, even over another NaN.
    EXPECT_TRUE(SetBoundCurveFloatValue(weight, nan));
    EXPECT_TRUE(SetBoundCurveFloatValue(weight, nan));
    EXPECT_TRUE(SetBoundCurveFloatValue(weight, 1.0f));

    EXPECT_EQ(GetBoundCurveFloatValue(visible), 1.0f);
    // 0.0005 lies within the 0.001 threshold and turns the field off, which is a change from its
    // initial true. The next write, -0.0009, also means off and so changes nothing, while -0.5
    // turns it on again.
    EXPECT_TRUE(SetBoundCurveFloatValue(visible, 0.0005f));
    EXPECT_FALSE(m_Probe->m_Visible);
    EXPECT_EQ(GetBoundCurveFloatValue(visible), 0.0f);
    EXPECT_FALSE(SetBoundCurveFloatValue(visible, -0.0009f));
    EXPECT_TRUE(SetBoundCurveFloatValue(visible, -0.5f));
    EXPECT_TRUE(m_Probe->m_Visible);

    // Only the y part moves. The check on x shows that the curve points at one float inside the
    // vector and not at its start.
    EXPECT_TRUE(SetBoundCurveFloatValue(offsetY, 3.0f));
    EXPECT_EQ(m_Probe->m_Offset.y, 3.0f);
    EXPECT_EQ(m_Probe->m_Offset.x, 0.0f);

    // Creating the component may already have recorded an awake, so the list is emptied before the
    // call under test.
    m_Probe->awakeModes.clear();
    BoundCurveValueAwakeGeneric(*m_Probe);
    ASSERT_EQ(m_Probe->awakeModes.size(), 1u);
    EXPECT_EQ(m_Probe->awakeModes[0], 16);
}

TEST_F(GenericBindingCacheTest, ComponentsOfOneClassShareOneTableAndDerivedClassesFindIt)
{
    GenericAnimationBindingCache cache;
    GameObject& other = MakeGameObject("Other");
    // Seen as a PoseProbe but created with the derived id. The binding below still asks for the
    // base class id and must find it.
    PoseProbe& second = Add<PoseProbe>(other, kDerivedPoseProbeClassID);
    BoundCurve first, next;
    ASSERT_EQ(cache.BindGeneric(Binding("A/B", kPoseProbeClassID, "m_Weight"), m_B->GetTransform(), first), kAnimationBindingFloat);
    const CachedComponentBindings* table = cache.GetClassBindings(kPoseProbeClassID);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table) % 16, 0u);
    // Entries are in ascending order of attribute hash, with equal hashes allowed. The lookup
    // depends on this order.
    for (size_t i = 1; i < table->bindingCount; ++i)
        EXPECT_LE(table->bindings[i - 1].attribute, table->bindings[i].attribute);

    // The path in the binding plays no part in finding the object here; the transform passed in
    // decides which component is bound.
    ASSERT_EQ(cache.BindGeneric(Binding("", kPoseProbeClassID, "m_Weight"), other.GetTransform(), next), kAnimationBindingFloat);
    EXPECT_EQ(cache.GetClassBindings(kPoseProbeClassID), table);
    EXPECT_EQ(next.targetObject, &second);
    // The table is shared, but each curve points into its own component's memory.
    EXPECT_NE(next.targetPtr, first.targetPtr);
    // A class with no such component on the object binds nothing.
    BoundCurve none;
    EXPECT_EQ(cache.BindGeneric(Binding("", kLampProbeClassID, "m_Weight"), other.GetTransform(), none), kAnimationBindingNotBound);
}

TEST_F(GenericBindingCacheTest, ClearFreesEveryTableAndADomainReloadKeepsTheNativeOnes)
{
    dynamic_array<CachedComponentBindings*> tables(kMemDynamicArray);
    // Builds the table from a live component, which supplies the fields. The same call without a
    // component, next, gives a valid table with no entries instead of a null pointer.
    tables.push_back(GenerateComponentBinding(kPoseProbeClassID, nullptr, nullptr, m_Probe));
    tables.push_back(GenerateComponentBinding(kPoseProbeClassID, nullptr, nullptr, nullptr));
    EXPECT_EQ(tables[0]->bindingCount, 6u);
    EXPECT_EQ(tables[1]->bindingCount, 0u);
    // Looking into an empty table is allowed and answers null.
    EXPECT_EQ(FindCachedBinding(*tables[1], ComputeBindingHash("m_Weight")), nullptr);
    GenericAnimationBindingCache::Clear(tables);
    EXPECT_TRUE(tables.empty());

    // The reload callback is static and takes no cache, so its effect is checked on the global
    // one.
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    BoundCurve out;
    ASSERT_EQ(cache.BindGeneric(Binding("A/B", kPoseProbeClassID, "m_Weight"), m_B->GetTransform(), out), kAnimationBindingFloat);
    const CachedComponentBindings* table = cache.GetClassBindings(kPoseProbeClassID);
    GenericAnimationBindingCache::DidReloadDomain();
    // The pointer itself must survive: curves bound before the reload keep using tables of native
    // classes.
    EXPECT_EQ(cache.GetClassBindings(kPoseProbeClassID), table);
    EXPECT_EQ(cache.GetScriptBindingCount(), 0u);
}

TEST(CachedBindingTable, EveryAttributeIsFoundAndNoOtherWhateverTheTableSize)
{
    // Small tables are searched from where a hash falls in the 32-bit range,
    // larger ones by halving; skewed and repeated hashes and the range's ends
    // must be found in both, and the first of equal hashes is the one found.
    std::mt19937 random(7);
    // The seed is fixed, so a failing size and skew can be repeated. Sizes 0 and 1 matter because
    // a search has no neighbours there to narrow between.
    for (size_t size : {size_t(0), size_t(1), size_t(2), size_t(10), size_t(32), size_t(33), size_t(300)})
    {
        for (int skew = 0; skew < 3; ++skew)
        {
            std::vector<CachedBinding> entries;
            for (size_t i = 0; i < size; ++i)
            {
                uint32_t attribute = static_cast<uint32_t>(random());
                if (skew == 1)
                    attribute >>= 24; // every hash at the bottom of the range
                // Copies the hash of the entry before it at positions 3, 6, 9 and so on, which
                // gives equal pairs such as entries 2 and 3.
                if (skew == 2 && i % 3 == 0 && i > 0)
                    attribute = entries.back().attribute; // repeats
                entries.push_back(CachedBinding{attribute, static_cast<int32_t>(i), kBindFloat, -1});
            }
            if (size >= 2)
            {
                // Both ends of the 32-bit range are forced in, whatever the skew, since rounding
                // or overflow in a position estimate would show there first.
                entries[0].attribute = 0;
                entries[1].attribute = 0xFFFFFFFFu;
            }
            std::stable_sort(entries.begin(), entries.end(),
                             [](const CachedBinding& a, const CachedBinding& b) { return a.attribute < b.attribute; });
            // The table only borrows the vector's storage, so it lives on the stack and must not
            // be handed to Clear.
            CachedComponentBindings table{nullptr, kPoseProbeClassID, entries.size(), entries.data()};
            for (size_t i = 0; i < entries.size(); ++i)
            {
                const CachedBinding* found = FindCachedBinding(table, entries[i].attribute);
                ASSERT_NE(found, nullptr) << size << "/" << skew << " entry " << i;
                const size_t first = static_cast<size_t>(found - entries.data());
                EXPECT_EQ(found->attribute, entries[i].attribute);
                // Either the found entry is the very first, or the one before it has a different
                // hash. That holds only for the first of a run of equal hashes.
                EXPECT_TRUE(first == 0 || entries[first - 1].attribute != found->attribute) << size << "/" << skew;
                // The values between two neighbours are in no entry.
                const uint32_t next = i + 1 < entries.size() ? entries[i + 1].attribute : 0xFFFFFFFFu;
                // A gap wider than one means that the hash plus one is in no entry. For a last
                // entry of 0xFFFFFFFF the difference is 0, so the addition never wraps round to 0.
                if (next - entries[i].attribute > 1)
                {
                    EXPECT_EQ(FindCachedBinding(table, entries[i].attribute + 1), nullptr) << size << "/" << skew;
                }
            }
            if (size == 0 || entries[0].attribute != 0)
            {
                EXPECT_EQ(FindCachedBinding(table, 0), nullptr);
            }
            if (size < 2)
            {
                EXPECT_EQ(FindCachedBinding(table, 0xFFFFFFFFu), nullptr);
                // For size 0 the check on size stops the expression before entries[0] is read.
                EXPECT_EQ(FindCachedBinding(table, 0x80000000u), size == 1 && entries[0].attribute == 0x80000000u ? &entries[0] : nullptr);
            }
        }
    }
}

// An animator parameter is accepted as a float although nothing on the object is bound: the curve
// keeps type 0 and no target.
TEST_F(GenericBindingCacheTest, AnimatorParametersBindAsFloatsWithoutATarget)
{
    GenericAnimationBindingCache cache;
    BoundCurve out;
    EXPECT_EQ(cache.BindGeneric(Binding("", CLASS_Animator, "Speed"), m_Root->GetTransform(), out), kAnimationBindingFloat);
    EXPECT_EQ(out.bindType, 0);
    EXPECT_EQ(out.targetObject, nullptr);
}

// Walks a custom binding from name to value, then reuses the finished binding with other class ids
// and with an implementation that refuses.
TEST_F(GenericBindingCacheTest, CustomBindingsResolveOnlyOnTheirRegisteredClasses)
{
    GenericAnimationBindingCache cache;
    RecordingBinding shapes("shape.");
    ASSERT_TRUE(cache.RegisterIAnimationBinding(kPoseProbeClassID, 20, &shapes));
    GameObject& derived = MakeGameObject("Derived");
    PoseProbe& derivedProbe = Add<PoseProbe>(derived, kDerivedPoseProbeClassID);
    // Holds both a lamp and a pose probe. When the binding is changed to the lamp's class, a
    // component of that class does exist, so the refusal is due to the registration and not to a
    // missing component.
    GameObject& lamp = MakeGameObject("Lamp");
    Add<LampProbe>(lamp, kLampProbeClassID);
    Add<PoseProbe>(lamp, kPoseProbeClassID);

    GenericBinding binding;
    // Registered for the base class but asked for with the derived one: the lookup has to go up
    // the parent chain to find type 20.
    cache.CreateGenericBinding("", kDerivedPoseProbeClassID, 0, "shape.Smile", false, binding);
    EXPECT_EQ(binding.customType, 20);
    EXPECT_EQ(binding.attribute, ComputeBindingHash("Smile"));
    BoundCurve out;
    ASSERT_EQ(cache.BindGeneric(binding, derived.GetTransform(), out), kAnimationBindingFloat);
    // The curve takes over the custom type as its bind type, and that sends later reads and writes
    // to the implementation.
    EXPECT_EQ(out.bindType, 20);
    EXPECT_EQ(out.customBinding, &shapes);
    EXPECT_EQ(out.targetObject, &derivedProbe);
    SetBoundCurveFloatValue(out, 0.25f);
    EXPECT_EQ(shapes.value, 0.25f);
    EXPECT_EQ(GetBoundCurveFloatValue(out), 0.25f);
    SetBoundCurveIntValue(out, 42);
    EXPECT_EQ(GetBoundCurveIntValue(out), 42);

    // Stored bindings can pair any class with any type: a lamp handed to the
    // pose binding, or a transform, is refused before the binding sees it.
    shapes.bound.clear();
    const int refusedClasses[] = {kLampProbeClassID, CLASS_Transform};
    for (int classID : refusedClasses)
    {
        BoundCurve refused;
        refused.bindType = 77;
        GenericBinding wrong = binding;
        wrong.classID = static_cast<uint16_t>(classID);
        EXPECT_EQ(cache.BindGeneric(wrong, lamp.GetTransform(), refused), kAnimationBindingNotBound) << classID;
        EXPECT_EQ(refused.bindType, 77);
    }
    EXPECT_TRUE(shapes.bound.empty());

    // The implementation's refusal leaves the curve as it was.
    shapes.refuse = true;
    BoundCurve untouched;
    untouched.bindType = 77;
    EXPECT_EQ(cache.BindGeneric(binding, derived.GetTransform(), untouched), kAnimationBindingNotBound);
    EXPECT_EQ(untouched.bindType, 77);
}

// The slot for a type number holds the last implementation registered, while the list of class and
// type pairs keeps both entries. Replacing the implementation therefore affects classes registered
// earlier under the same number.
TEST_F(GenericBindingCacheTest, ASecondRegistrationReplacesTheSlotAndAddsAPair)
{
    GenericAnimationBindingCache cache;
    RecordingBinding first("a."), second("b.");
    ASSERT_TRUE(cache.RegisterIAnimationBinding(kPoseProbeClassID, 21, &first));
    ASSERT_TRUE(cache.RegisterIAnimationBinding(kLampProbeClassID, 21, &second));
    EXPECT_EQ(cache.GetCustomBinding(21), &second);
    ASSERT_EQ(cache.GetRegisteredBindings().size(), 2u);
    EXPECT_EQ(cache.GetRegisteredBindings()[0].classID, kPoseProbeClassID);
    EXPECT_EQ(cache.GetRegisteredBindings()[1].classID, kLampProbeClassID);
    // Either registered class now reaches the second implementation.
    GenericBinding binding = Binding("A/B", kPoseProbeClassID, "x", 21);
    BoundCurve out;
    EXPECT_EQ(cache.BindGeneric(binding, m_B->GetTransform(), out), kAnimationBindingFloat);
    EXPECT_EQ(out.customBinding, &second);
}

TEST_F(GenericBindingCacheTest, ClassesAndCustomTypesOutsideTheTablesBindNothing)
{
    GenericAnimationBindingCache cache;
    RecordingBinding binding("a.");
    {
        LogCapture log;
        // 25 and 255 are both past the last slot. Each attempt returns false, logs one message and
        // adds nothing to the registered list.
        EXPECT_FALSE(cache.RegisterIAnimationBinding(kPoseProbeClassID, 25, &binding));
        EXPECT_FALSE(cache.RegisterIAnimationBinding(kPoseProbeClassID, 255, &binding));
        EXPECT_EQ(log.Count("outside the binding slots"), 2);
    }
    EXPECT_TRUE(cache.GetRegisteredBindings().empty());

    const struct
    {
        // Cases cover a class just past the limit of 300, the largest class that fits, custom
        // types past the slots for number and reference curves, and a type with no implementation
        // on the animator.
        int classID;
        int customType;
        bool pptr;
    } cases[] = {{301, 0, false},
                 {65535, 0, false},
                 {kPoseProbeClassID, 25, false},
                 {kPoseProbeClassID, 255, false},
                 {kPoseProbeClassID, 255, true},
                 {301, 20, false},
                 {CLASS_Animator, 8, false}};
    for (const auto& c : cases)
    {
        BoundCurve out;
        GenericBinding bad = Binding("A/B", c.classID, "m_Weight", c.customType, c.pptr);
        const int result = c.pptr ? cache.BindPPtrGeneric(bad, m_B->GetTransform(), out) : cache.BindGeneric(bad, m_B->GetTransform(), out);
        EXPECT_EQ(result, kAnimationBindingNotBound) << c.classID << "/" << c.customType;
        EXPECT_EQ(out.bindType, 0);
    }
}

TEST_F(GenericBindingCacheTest, MuscleNamesOnTheAnimatorBecomeMuscleBindings)
{
    // The animator's class start-up builds the muscle table.
    gaitrix::animation::InitializeMuscleClipTables();
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    GenericBinding muscle;
    // "RootQ.w" is a known muscle name, so the attribute becomes its index, 13, in place of a
    // hash.
    cache.CreateGenericBinding("", CLASS_Animator, 0, "RootQ.w", false, muscle);
    EXPECT_EQ(muscle.customType, kBindMuscle);
    EXPECT_EQ(muscle.attribute, 13u);
    EXPECT_TRUE(IsMuscleBinding(muscle));

    GenericBinding parameter;
    cache.CreateGenericBinding("", CLASS_Animator, 0, "Speed", false, parameter);
    EXPECT_EQ(parameter.customType, 0);
    EXPECT_EQ(parameter.attribute, ComputeBindingHash("Speed"));
    EXPECT_FALSE(IsMuscleBinding(parameter));

    GenericBinding reference;
    // Muscles are numbers, so a reference curve with the same name is not turned into a muscle
    // binding. It keeps custom type 0 and the usual path hash.
    cache.CreateGenericBinding("A", CLASS_Animator, 0, "RootQ.w", true, reference);
    EXPECT_EQ(reference.customType, 0);
    EXPECT_TRUE(IsPPtrAnimation(reference));
    EXPECT_EQ(reference.path, ComputeBindingHash("A"));
}

TEST_F(GenericBindingCacheTest, TheModuleInterfaceForwardsRegistrationsToTheGlobalCache)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    // The global cache outlives each test, so the check counts from the present size and not from
    // zero.
    const size_t before = cache.GetRegisteredBindings().size();
    RecordingBinding binding("g.");
    // Kept so that the slot can be restored at the end. Restoring is a registration too, so the
    // list of pairs stays longer.
    IAnimationBinding* previous = cache.GetCustomBinding(23);
    GaitrixAnimation animation;
    animation.RegisterIAnimationBinding(kLampProbeClassID, 23, &binding);
    ASSERT_EQ(cache.GetRegisteredBindings().size(), before + 1);
    EXPECT_EQ(cache.GetRegisteredBindings().back().customType, 23);
    EXPECT_EQ(cache.GetCustomBinding(23), &binding);
    // Leave the slot as the other tests found it.
    cache.RegisterIAnimationBinding(kLampProbeClassID, 23, previous);
    // The start-up registration listens for domain reloads.
    EXPECT_TRUE(GlobalCallbacks::Get().afterDomainReload.Contains(&GenericAnimationBindingCache::DidReloadDomain));
}
} // namespace
