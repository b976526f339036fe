// The legacy binder over a small hierarchy: curve IDs and their lookup,
// transform roots and the changed-parts mask, the material attribute grammar,
// blend-shape channels, type-tree fields of a native test component and of
// scripts on the real runtime, and the writes of blended values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/Tests/AnimationTestEnvironment.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// This ID stands in three places that must agree: the class registration,
// GetClassIDVirtualInternal and the curve IDs the tests build. It must also differ from the ID of
// every other registered class.
enum
{
    kBinderProbeClassID = 299,
};

// A component with a field of each kind the binder tells apart.
class BinderProbe : public Orvik::Component
{
public:
    BinderProbe(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kBinderProbeClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(BinderProbe, label)(label, mode); }
    // Records the mode instead of forwarding to the base, so a test can read back which awakes a
    // bound curve caused and in what order.
    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeModes.push_back(static_cast<int>(mode)); }

    DECLARE_OBJECT_SERIALIZE()

    float m_Amount = 0.5f;
    bool m_Lit = false;
    // m_Flag and m_Count share one C++ type on purpose. The flag passed with m_Flag in Transfer is
    // what sets them apart, and the tests expect m_Flag to bind as a bool and m_Count to stay
    // unbound.
    UInt8 m_Flag = 0;
    UInt8 m_Count = 0;
    PPtr<Material> m_Skin;
    std::vector<int> awakeModes;
};

// The names given here are the attributes that curve IDs use to reach the fields, so renaming one
// breaks the matching CurveID in the tests. The member's C++ type and its flags decide the bind
// type that is expected.
template <class TransferFunction> void BinderProbe::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.Transfer(m_Amount, "m_Amount");
    transfer.Transfer(m_Lit, "m_Lit");
    transfer.Transfer(m_Flag, "m_Flag", static_cast<TransferMetaFlags>(0x100));
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Skin, "m_Skin");
}
} // namespace

IMPLEMENT_OBJECT_SERIALIZE(BinderProbe)

namespace
{
class AnimationBinderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Google Test calls SetUpTestSuite again when the tests are repeated within one process,
        // so the flag keeps the class from being registered twice.
        static bool s_Registered = false;
        if (s_Registered)
            return;
        s_Registered = true;
        // Registered as a child of Component, with PRODUCE as the factory behind Object::Produce.
        // InitializeAllClasses follows, so the new class is already in the registry when it runs.
        Object::RegisterClass(kBinderProbeClassID, CLASS_Component, "BinderProbe", sizeof(BinderProbe), BinderProbe::PRODUCE, false, false);
        Object::InitializeAllClasses();
    }
    void SetUp() override
    {
        Material::InitializeClass();
        Kromel::InitKromel();
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        // The tree is Root, then A, then B, one below the other. Paths are relative to Root: the
        // empty path is Root itself, "A" its child and "A/B" the grandchild. A parent must be made
        // first, because its transform is needed to attach the child.
        m_Root = &MakeGameObject("Root", nullptr);
        m_A = &MakeGameObject("A", m_Root);
        m_B = &MakeGameObject("B", m_A);
    }
    void TearDown() override
    {
        // Goes from the newest object to the oldest, so components and children go before what
        // they were attached to. Each ID is looked up again, since deleting one object may already
        // have taken another with it; an ID that no longer resolves is skipped.
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
        {
            if (Object* object = Object::IDToPointer(*i))
                delete_object_internal(object);
        }
        Material::ResetAllMaterialsCachedPasses();
    }

    // Keeps the instance ID rather than the pointer, which lets TearDown notice objects that are
    // already gone. The object must not be null. It is handed back so that creation and tracking
    // fit in one expression.
    Object* Track(Object* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // The cast is unchecked: classID must be the ID of T or of a class derived from it. The object
    // is created registered, which the lookup by ID in TearDown relies on.
    template <class T> T& Produce(int classID)
    {
        return *static_cast<T*>(Track(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered)));
    }
    GameObject& MakeGameObject(const char* name, GameObject* parent)
    {
        GameObject& go = Produce<GameObject>(CLASS_GameObject);
        go.Reset();
        go.SetName(name);
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        // The transform is added before SetParent, and the parent's own transform is fetched
        // there, so a parent has to come from this method too or have a transform already. A null
        // parent leaves the object at the top.
        Transform& t = Produce<Transform>(CLASS_Transform);
        t.Reset();
        go.AddComponentInternal(&t);
        if (parent != nullptr)
            t.SetParent(&parent->GetTransform(), kKeepLocalValues);
        return go;
    }
    template <class T> T& Add(GameObject& go, int classID)
    {
        T& c = Produce<T>(classID);
        c.Reset();
        go.AddComponentInternal(&c);
        return c;
    }
    // The class name has to exist in the managed test assembly, otherwise the behaviours made from
    // this script get no instance and the assertions on GetInstance stop the test.
    MonoScript& Script(const char* className)
    {
        MonoScript& script = Produce<MonoScript>(CLASS_MonoScript);
        script.InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
        script.AwakeFromLoad(kAwakeCreatedFromCode);
        return script;
    }
    ZeruVizorozud& AddScript(GameObject& go, MonoScript& script)
    {
        ZeruVizorozud& behaviour = Produce<ZeruVizorozud>(CLASS_ZeruVizorozud);
        behaviour.Reset();
        // The script is set before the component is added and awakened, so that the behaviour
        // knows its managed class by the time it awakes. The tests count on an instance being
        // there when this returns.
        behaviour.SetScript(&script, nullptr);
        go.AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        return behaviour;
    }

    // Binds the IDs in order; entry i of the result is the i-th ID.
    BoundCurves BindAll(const std::vector<CurveID>& ids, std::vector<Transform*>& roots, int& mask)
    {
        // The lookup numbers the IDs as they are inserted, and that number is the index into the
        // result. A repeated ID gets no number of its own: three IDs with one duplicate would give
        // two entries, so pass distinct IDs if you index by position.
        CurveIDLookup lookup;
        AnimationBinder::InitCurveIDLookup(lookup);
        for (const CurveID& id : ids)
            AnimationBinder::InsertCurveIDIntoLookup(lookup, id);
        BoundCurves out(kMemTempAlloc);
        GetAnimationBinder().BindCurves(lookup, m_Root->GetTransform(), out, roots, mask);
        return out;
    }

    // Declared ahead of m_Device, so it is constructed before SetUp swaps the devices and
    // destroyed after m_Device, since members are destroyed in reverse order. Keep the two in this
    // order.
    KeepGfxDevices m_Keep;
    RecordingGfxDevice m_Device;
    GameObject* m_Root = nullptr;
    GameObject* m_A = nullptr;
    GameObject* m_B = nullptr;
    std::vector<int> m_Objects;
};

// The expected values fit a hash that shifts by four bits and folds the top nibble back. For the
// byte 0xFF, taken as -1, the sum is 0xFFFFFFFF; folding the top nibble in by xor with 0xF0 gives
// 0xFFFFFF0F, and clearing that nibble leaves 0x0FFFFF0F.
TEST(CurveIDTest, HashesPathAndAttributeOverSignedBytes)
{
    // The 4 in the expected values is a constant of the hash, not the class ID argument that
    // happens to be 4 as well: further down, class 21 gives the same hash as class 4.
    EXPECT_EQ(CurveID("", 4, "", nullptr).hash, 4u);
    EXPECT_EQ(CurveID("", 4, "a", nullptr).hash, 0x61u ^ 4u);
    // A byte above 127 counts as negative: 0xFF is -1.
    EXPECT_EQ(CurveID("\xff", 4, "", nullptr).hash, 0x0FFFFF0Fu ^ 4u);
    // Worked through: 0x61 shifted left by four is 0x610, plus 0x62 is 0x672, and xor 4 gives
    // 0x676.
    EXPECT_EQ(CurveID("ab", 4, "", nullptr).hash, ((0x61u << 4) + 0x62u) ^ 4u);
    // 0 and 1 belong to the lookup's empty and deleted keys.
    EXPECT_EQ(CurveID("", 4, "\x04", nullptr).hash, 2u);
    // The path byte 5 gives 5 ^ 4 = 1, while the attribute byte 4 above gives 4 ^ 4 = 0. Both
    // reserved results are replaced by 2.
    EXPECT_EQ(CurveID("\x05", 4, "", nullptr).hash, 2u);
    // Class and script do not enter the hash, but tell IDs apart.
    EXPECT_EQ(CurveID("A", 4, "x", nullptr).hash, CurveID("A", 21, "x", nullptr).hash);
    // With equal hashes, the comparison alone separates the two, so it has to look at the class
    // ID.
    EXPECT_FALSE(CurveID("A", 4, "x", nullptr) == CurveID("A", 21, "x", nullptr));
}

TEST(CurveIDTest, LookupNumbersNewIDsInOrderAndKeepsKnownOnes)
{
    CurveIDLookup lookup;
    AnimationBinder::InitCurveIDLookup(lookup);
    // The same characters at another address. Inserting it must find the existing "A/B" entry,
    // which shows that IDs are compared by text and not by pointer.
    const std::string pathCopy = "A/B";
    AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID("A/B", 4, "m_LocalPosition", nullptr));
    AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID("A", 4, "m_LocalPosition", nullptr));
    AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID(pathCopy.c_str(), 4, "m_LocalPosition", nullptr));
    AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID("A", 114, "m_LocalPosition", nullptr));
    // Four insertions give three entries, because the third repeats the first. The duplicate uses
    // up no number either: the ID with class 114 gets 2, not 3.
    ASSERT_EQ(lookup.size(), 3u);
    EXPECT_EQ(lookup.find(CurveID("A/B", 4, "m_LocalPosition", nullptr))->second, 0u);
    EXPECT_EQ(lookup.find(CurveID("A", 4, "m_LocalPosition", nullptr))->second, 1u);
    EXPECT_EQ(lookup.find(CurveID("A", 114, "m_LocalPosition", nullptr))->second, 2u);
}

TEST_F(AnimationBinderTest, TransformCurvesGiveTheTopmostRootsAndTheChangedParts)
{
    std::vector<Transform*> roots;
    // Starts with all bits set, so the expected 1 shows that BindCurves overwrites the mask
    // instead of adding bits to it.
    int mask = -1;
    BoundCurves root = BindAll({CurveID("", 4, "m_LocalPosition", nullptr)}, roots, mask);
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].GetType(), kBindTransformPosition);
    EXPECT_EQ(root[0].targetObject, &m_Root->GetTransform());
    EXPECT_EQ(root[0].targetInstanceID, m_Root->GetTransform().GetInstanceID());
    EXPECT_EQ(mask, 1);
    EXPECT_EQ(roots, (std::vector<Transform*>{&m_Root->GetTransform()}));

    // The roots and mask of the first call are passed in again. Root must be gone from the list
    // afterwards and the position bit from the mask, so both are results of this call alone.
    BoundCurves nested = BindAll({CurveID("A/B", 4, "m_LocalScale", nullptr), CurveID("A", 4, "m_LocalRotation", nullptr),
                                  CurveID("A/Missing", 4, "m_LocalPosition", nullptr), CurveID("A", 4, "m_Nothing", nullptr)},
                                 roots, mask);
    ASSERT_EQ(nested.size(), 4u);
    EXPECT_EQ(nested[0].GetType(), kBindTransformScale);
    EXPECT_EQ(nested[1].GetType(), kBindTransformRotation);
    // Unfound targets keep unbound entries, which add nothing.
    EXPECT_EQ(nested[2].GetType(), kUnbound);
    EXPECT_EQ(nested[2].targetObject, nullptr);
    EXPECT_EQ(nested[3].GetType(), kUnbound);
    // The rotation on A gives 2 and the scale on B gives 8. The position curve aimed at the
    // missing child would have given 1, but an unbound curve changes nothing.
    EXPECT_EQ(mask, 2 | 8);
    // Both A and B have bound curves, but B lies under A, so A alone covers them.
    EXPECT_EQ(roots, (std::vector<Transform*>{&m_A->GetTransform()}));

    // The bound address is the transform's own member.
    *static_cast<Vector3f*>(nested[0].targetPtr) = Vector3f(2, 3, 4);
    EXPECT_EQ(m_B->GetTransform().GetLocalScale(), Vector3f(2, 3, 4));
}

TEST_F(AnimationBinderTest, MaterialAttributesFollowTheirGrammar)
{
    // For materials, the attribute text alone decides the result here, so a game object with no
    // renderer serves as the target.
    Object& target = *m_Root;
    // For a texture, components 0 and 1 are the scale's x and y, and 2 and 3 the offset's. For
    // colours, r, g, b, a and x, y, z count up from 0. The refused rows lack the dot after the
    // index, have a suffix of several letters, use an unknown letter, or name no property.
    const struct
    {
        const char* attribute;
        bool bound;
        int type;
        int component;
        int material;
        const char* property;
    } cases[] = {
        {"_Color.a", true, kBindMaterialColor, 3, 0, "_Color"},
        {"[1]._MainTex.offset.y", true, kBindMaterialScaleOffset, 3, 1, "_MainTex"},
        {"[1]._MainTex.offset.x", true, kBindMaterialScaleOffset, 2, 1, "_MainTex"},
        {"_MainTex.scale.x", true, kBindMaterialScaleOffset, 0, 0, "_MainTex"},
        {"_MainTex.scale.y", true, kBindMaterialScaleOffset, 1, 0, "_MainTex"},
        {"_Color.r", true, kBindMaterialColor, 0, 0, "_Color"},
        {"_Tint.y", true, kBindMaterialColor, 1, 0, "_Tint"},
        {"_Tint.z", true, kBindMaterialColor, 2, 0, "_Tint"},
        {"_Glossiness", true, kBindMaterialFloat, 0, 0, "_Glossiness"},
        {"[3]_Bump", false, 0, 0, 0, nullptr},
        {"_Color.rgb", false, 0, 0, 0, nullptr},
        {"_Color.q", false, 0, 0, 0, nullptr},
        {"[2]", false, 0, 0, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        // Both outputs start with values that a refusal must replace: the pointer has to become
        // null and the bind type 0, not merely stay as they were.
        void* ptr = reinterpret_cast<void*>(1);
        int bindType = -1;
        EXPECT_EQ(GetAnimationBinder().CalculateTargetPtr(CLASS_Material, &target, c.attribute, &ptr, &bindType), c.bound) << c.attribute;
        BoundCurveDeprecated bound;
        // The bind type packs the kind, the component and the property index into one integer.
        // Putting it into a bound curve lets the accessors take it apart.
        bound.bindType = static_cast<uint32_t>(bindType);
        if (!c.bound)
        {
            EXPECT_EQ(ptr, nullptr) << c.attribute;
            EXPECT_EQ(bindType, 0) << c.attribute;
            continue;
        }
        EXPECT_EQ(bound.GetType(), c.type) << c.attribute;
        EXPECT_EQ(bound.GetComponent(), c.component) << c.attribute;
        // For a material curve the pointer is no address: it carries the material index as an
        // integer, so "[1]._MainTex.offset.y" yields 1. It must not be dereferenced.
        EXPECT_EQ(reinterpret_cast<intptr_t>(ptr), c.material) << c.attribute;
        EXPECT_EQ(bound.GetPropertyOrChannel(), Kromel::FastPropertyName(c.property).index) << c.attribute;
    }
}

TEST_F(AnimationBinderTest, BlendShapeChannelsBindAndUnknownOnesFallBackToTheTypeTree)
{
    Mesh& mesh = Produce<Mesh>(CLASS_Mesh);
    BlendShapeData data;
    // The position in this list is the channel index, so Smile is 0 and Blink is 1. The test binds
    // Blink because an index of 0 could also come from an untouched field.
    for (const char* name : {"Smile", "Blink"})
    {
        BlendShapeChannel channel;
        InitializeChannel(name, 0, 1, channel);
        data.channels.push_back(channel);
    }
    mesh.SwapBlendShapeData(data);
    SkinnedMeshRenderer& skinned = Add<SkinnedMeshRenderer>(*m_A, CLASS_SkinnedMeshRenderer);
    skinned.SetMesh(&mesh);

    std::vector<Transform*> roots;
    int mask = 0;
    BoundCurves out = BindAll({CurveID("A", CLASS_SkinnedMeshRenderer, "blendShape.Blink", nullptr),
                               CurveID("A", CLASS_SkinnedMeshRenderer, "blendShape.Frown", nullptr)},
                              roots, mask);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].GetType(), kBindBlendShape);
    EXPECT_EQ(out[0].GetPropertyOrChannel(), 1);
    // Frown matches no channel, and the renderer's type tree has no field of that name either, so
    // nothing is bound and the write below returns false.
    EXPECT_EQ(out[1].GetType(), kUnbound);
    EXPECT_TRUE(roots.empty());
    EXPECT_EQ(mask, 0);

    EXPECT_TRUE(AnimationBinder::SetFloatValue(out[0], 40.0f));
    EXPECT_FLOAT_EQ(skinned.GetBlendShapeWeight(1), 40.0f);
    EXPECT_FALSE(AnimationBinder::SetFloatValue(out[1], 40.0f));
}

TEST_F(AnimationBinderTest, NativeFieldsBindByTypeAndWriteThroughTheirThresholds)
{
    BinderProbe& probe = Add<BinderProbe>(*m_B, kBinderProbeClassID);
    std::vector<Transform*> roots;
    int mask = 0;
    BoundCurves out =
        BindAll({CurveID("A/B", kBinderProbeClassID, "m_Amount", nullptr), CurveID("A/B", kBinderProbeClassID, "m_Lit", nullptr),
                 CurveID("A/B", kBinderProbeClassID, "m_Flag", nullptr), CurveID("A/B", kBinderProbeClassID, "m_Count", nullptr),
                 CurveID("A/B", kBinderProbeClassID, "m_Skin", nullptr), CurveID("A", kBinderProbeClassID, "m_Amount", nullptr),
                 CurveID("A/B", CLASS_GameObject, "m_IsActive", nullptr)},
                roots, mask);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0].GetType(), kBindFloat);
    // The curve holds the address of the component's own member, so it is valid only while the
    // probe lives.
    EXPECT_EQ(out[0].targetPtr, &probe.m_Amount);
    EXPECT_EQ(out[1].GetType(), kBindBool);
    EXPECT_EQ(out[2].GetType(), kBindBool);
    EXPECT_EQ(out[3].GetType(), kUnbound);
    EXPECT_EQ(out[4].GetType(), kBindMaterialPPtr);
    // No such component on A.
    EXPECT_EQ(out[5].GetType(), kUnbound);
    EXPECT_EQ(out[6].GetType(), kBindGameObjectActive);
    EXPECT_EQ(out[6].targetObject, m_B);

    EXPECT_TRUE(AnimationBinder::SetFloatValue(out[0], 0.25f));
    EXPECT_FLOAT_EQ(probe.m_Amount, 0.25f);
    // A value counts as true by its magnitude, so -0.002 is true while 0.0005 and -0.0005 are both
    // false. The samples place the threshold between 0.0005 and 0.002.
    const struct
    {
        float value;
        bool expected;
    } bools[] = {{0.0005f, false}, {-0.002f, true}, {0.002f, true}, {-0.0005f, false}};
    for (const auto& b : bools)
    {
        // Both fields are first set to the opposite of what is expected, so a write that did
        // nothing would fail the check.
        probe.m_Lit = !b.expected;
        probe.m_Flag = b.expected ? 0 : 1;
        EXPECT_TRUE(AnimationBinder::SetFloatValue(out[1], b.value));
        EXPECT_TRUE(AnimationBinder::SetFloatValue(out[2], b.value));
        EXPECT_EQ(probe.m_Lit, b.expected) << b.value;
        EXPECT_EQ(probe.m_Flag != 0, b.expected) << b.value;
    }
    // A material reference is never written by a float curve.
    const PPtr<Material> before = probe.m_Skin;
    EXPECT_FALSE(AnimationBinder::SetFloatValue(out[4], 12345.0f));
    EXPECT_EQ(probe.m_Skin, before);

    // The active state follows the same magnitude rule: 0.0005 switches the object off, and -1
    // switches it on again.
    EXPECT_TRUE(AnimationBinder::SetFloatValue(out[6], 0.0005f));
    EXPECT_FALSE(m_B->IsSelfActive());
    EXPECT_TRUE(AnimationBinder::SetFloatValue(out[6], -1.0f));
    EXPECT_TRUE(m_B->IsSelfActive());

    // Forgets awakes from the set-up. The two calls that follow target the same probe yet leave a
    // single entry, so one of the two bind types triggers no awake.
    probe.awakeModes.clear();
    AnimationBinder::SetValueAwakeGeneric(out[0]);
    AnimationBinder::SetValueAwakeGeneric(out[4]);
    EXPECT_EQ(probe.awakeModes, (std::vector<int>{kAwakeAnimated}));
    // The class's tree is made once and kept.
    const size_t trees = GetAnimationBinder().GetCachedTypeTreeCount();
    // Binds through a fresh lookup, so the unchanged count comes from the binder's own cache and
    // not from a reused curve ID.
    BindAll({CurveID("A/B", kBinderProbeClassID, "m_Amount", nullptr)}, roots, mask);
    EXPECT_EQ(GetAnimationBinder().GetCachedTypeTreeCount(), trees);
}

TEST_F(AnimationBinderTest, MaterialValuesGoToTheRenderersOwnMaterialWithinItsCount)
{
    SkinnedMeshRenderer& renderer = Add<SkinnedMeshRenderer>(*m_A, CLASS_SkinnedMeshRenderer);
    Material* material = Material::CreateMaterial(
        "Shader \"T/BinderTint\" { Properties { _Color (\"c\", Color) = (1,1,1,1) _Gloss (\"g\", Float) = 0 } SubShader { Pass { } } }", 0);
    // The shader is tracked before the material, so the reverse order of TearDown deletes the
    // material while its shader still exists.
    Track(material->GetShader());
    Track(material);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(material), 0);

    std::vector<Transform*> roots;
    int mask = 0;
    // The index in "[1]" is not checked against the renderer while binding. With one material set,
    // index 1 is out of range, and it is the write that reports this by returning false.
    BoundCurves out = BindAll({CurveID("A", CLASS_Material, "_Color.g", nullptr), CurveID("A", CLASS_Material, "[1]._Color.g", nullptr),
                               CurveID("A", CLASS_Material, "_Gloss", nullptr)},
                              roots, mask);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].targetObject, &renderer);
    ASSERT_TRUE(AnimationBinder::SetFloatValue(out[0], 0.25f));
    EXPECT_FALSE(AnimationBinder::SetFloatValue(out[1], 0.25f));
    ASSERT_TRUE(AnimationBinder::SetFloatValue(out[2], 3.0f));
    Material* own = renderer.GetMaterial(0);
    ASSERT_NE(own, nullptr);
    // The writes made the renderer create its own copy, which the fixture has not seen yet.
    // Tracking it here gets it deleted with the rest.
    Track(own);
    // The shared material is untouched; the renderer's copy took the values.
    EXPECT_NE(own, material);
    EXPECT_FLOAT_EQ(material->GetColor(Kromel::FastPropertyName("_Color")).g, 1.0f);
    EXPECT_FLOAT_EQ(own->GetColor(Kromel::FastPropertyName("_Color")).g, 0.25f);
    // Writing g leaves the other components alone: r keeps the 1 from the shader's default colour.
    EXPECT_FLOAT_EQ(own->GetColor(Kromel::FastPropertyName("_Color")).r, 1.0f);
    EXPECT_FLOAT_EQ(own->GetFloat(Kromel::FastPropertyName("_Gloss")), 3.0f);
}

TEST_F(AnimationBinderTest, ScriptFieldsBindIntoTheManagedInstanceWithTheirScriptsOwnTree)
{
    MonoScript& fields = Script("AnimatedFields");
    MonoScript& other = Script("AnimatedOther");
    // Both behaviours sit on the same object and have the same class ID, so the script in the
    // curve ID is what picks the component. The "speed" of each script must reach its own
    // behaviour.
    ZeruVizorozud& first = AddScript(*m_B, fields);
    ZeruVizorozud& second = AddScript(*m_B, other);
    ASSERT_NE(first.GetInstance(), nullptr);
    ASSERT_NE(second.GetInstance(), nullptr);

    std::vector<Transform*> roots;
    int mask = 0;
    BoundCurves out = BindAll({CurveID("A/B", CLASS_ZeruVizorozud, "speed", &fields), CurveID("A/B", CLASS_ZeruVizorozud, "lit", &fields),
                               CurveID("A/B", CLASS_ZeruVizorozud, "speed", &other), CurveID("A/B", CLASS_ZeruVizorozud, "lit", &other)},
                              roots, mask);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].GetType(), kBindFloat);
    EXPECT_EQ(out[0].targetObject, &first);
    EXPECT_EQ(out[1].GetType(), kBindBool);
    EXPECT_EQ(out[2].GetType(), kBindFloat);
    EXPECT_EQ(out[2].targetObject, &second);
    // AnimatedOther has no "lit".
    EXPECT_EQ(out[3].GetType(), kUnbound);

    EXPECT_TRUE(AnimationBinder::SetFloatValue(out[0], 0.75f));
    EXPECT_TRUE(AnimationBinder::SetFloatValue(out[1], 0.0005f));
    EXPECT_TRUE(AnimationBinder::SetFloatValue(out[2], 9.0f));
    // Asks the managed code for the value, so this passes only if the write reached the very field
    // the script reads: 0.75 comes back as 750.
    EXPECT_EQ(MonoObjectToInt(ScriptingInvocation(first.GetInstance(), "SpeedInThousandths").Invoke()), 750);
    EXPECT_FALSE(MonoObjectToBool(ScriptingInvocation(first.GetInstance(), "IsLit").Invoke()));
    float otherSpeed = 0.0f;
    // The address is fetched at the moment of reading, as it may be out of date once the collector
    // has moved the instance.
    std::memcpy(&otherSpeed, static_cast<uint8_t*>(out[2].GetFieldAddress()), sizeof(float));
    EXPECT_FLOAT_EQ(otherSpeed, 9.0f);
}

// A field written after collections lands in the instance the script
// component holds then (the address is never kept between writes).
TEST_F(AnimationBinderTest, ScriptFieldWritesFollowTheInstanceAcrossCollections)
{
    MonoScript& fields = Script("AnimatedFields");
    ZeruVizorozud& behaviour = AddScript(*m_B, fields);
    BoundCurveDeprecated bound;
    ASSERT_TRUE(GetAnimationBinder().BindCurve(CurveID("A/B", CLASS_ZeruVizorozud, "speed", &fields), bound, m_Root->GetTransform()));
    // A script field is bound by its offset within the managed object, and a valid offset is zero
    // or more.
    ASSERT_GE(bound.scriptFieldOffset, 0);
    for (int i = 1; i <= 4; ++i)
    {
        // Garbage in between, so a moving collector has something to compact.
        for (int j = 0; j < 2000; ++j)
            scripting_string_new("garbage between samples");
        scripting_gc_collect(scripting_gc_maxgeneration());
        // Multiples of 0.125 are exact in binary floating point, so the four rounds give exactly
        // 125, 250, 375 and 500 thousandths, and an integer comparison will do. Each round has a
        // new value, so a write that went to a stale copy would show.
        ASSERT_TRUE(AnimationBinder::SetFloatValue(bound, 0.125f * i));
        EXPECT_EQ(MonoObjectToInt(ScriptingInvocation(behaviour.GetInstance(), "SpeedInThousandths").Invoke()), 125 * i);
    }
}
} // namespace
