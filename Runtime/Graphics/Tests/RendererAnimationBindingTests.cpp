// The renderer's animation bindings called directly, without the animation
// module that calls them in the player: attribute parsing, slot swaps and
// property-block writes with reads that fall back to the materials.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/TransformTestSupport.h"

using OrvikEngine::Animation::BoundCurve;
using OrvikEngine::Animation::GenericBinding;

namespace
{
// Runs both bindings' string parsers over tables of attributes, with no renderer or device
// involved. The property binding packs its result into one 32-bit attribute, while the slot
// binding stores the bare index.
TEST(RendererAnimationBinding, AttributesBindOrAreRefused)
{
    const RendererMaterialAnimationBinding property;
    const RendererAnimationBinding slot;
    struct Case
    {
        const char* attribute;
        bool reference;
        bool binds;
        const char* name;
        // Index of the component letter, 0 to 3: both .r and .x would be 0, .a is 3, .z is 2. A
        // plain float has no letter and expects 0.
        uint32_t component;
        // Expected top two bits: 1 for a colour letter, 0 for a vector letter, 2 for a float
        // without a suffix. "material._Color.a" therefore has kind 1 and component 3, so its top
        // four bits are 0111.
        uint32_t kind;
    };
    // The refused rows cover a suffix of several letters, an unknown letter, an empty suffix, a
    // missing dot after the prefix, and a valid name offered as an object reference.
    const Case cases[] = {
        {"material._Color.a", false, true, "_Color", 3, 1},
        {"material._MainTex_ST.z", false, true, "_MainTex_ST", 2, 0},
        {"material._Glossiness", false, true, "_Glossiness", 0, 2},
        {"material..x", false, true, "", 0, 0},
        {"material._Color.rgb", false, false, "", 0, 0},
        {"material._Color.q", false, false, "", 0, 0},
        {"material._Color.", false, false, "", 0, 0},
        {"material_Color", false, false, "", 0, 0},
        {"material._Color.a", true, false, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        // Stops the test at the first wrong verdict, so the fields below are read only from a
        // binding that was accepted.
        ASSERT_EQ(property.GenerateBinding(c.attribute, c.reference, binding), c.binds) << c.attribute;
        if (!c.binds)
            continue;
        // The low 28 bits hold the name hash, taken without the "material." prefix and the
        // component suffix.
        EXPECT_EQ(binding.attribute & 0x0FFFFFFFu, Kromel::GenerateFastPropertyName28BitHash(c.name)) << c.attribute;
        EXPECT_EQ((binding.attribute >> 28) & 3u, c.component) << c.attribute;
        EXPECT_EQ(binding.attribute >> 30, c.kind) << c.attribute;
    }

    struct SlotCase
    {
        const char* attribute;
        bool reference;
        bool binds;
        uint32_t slot;
    };
    // Slot curves carry object references, so the same text binds with the flag set and is refused
    // without it. A negative index, one too large for 32 bits and an unclosed bracket are refused
    // too.
    const SlotCase slots[] = {
        {"m_Materials.Array.data[2]", true, true, 2},
        {"m_Materials.Array.data[0]", true, true, 0},
        {"m_Materials.Array.data[2]", false, false, 0},
        {"m_Materials.Array.data[-1]", true, false, 0},
        {"m_Materials.Array.data[99999999999]", true, false, 0},
        {"m_Materials.Array.data[2", true, false, 0},
        {"m_Materials.data[2]", true, false, 0},
        {"", true, false, 0},
    };
    for (const SlotCase& c : slots)
    {
        GenericBinding binding;
        ASSERT_EQ(slot.GenerateBinding(c.attribute, c.reference, binding), c.binds) << c.attribute;
        if (c.binds)
        {
            EXPECT_EQ(binding.attribute, c.slot) << c.attribute;
        }
    }
}

class RendererBindingTest : public ::testing::Test
{
protected:
    // The recording device has to be installed before a test body creates materials and renderers.
    void SetUp() override
    {
        Material::InitializeClass();
        Kromel::InitKromel();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override { Material::ResetAllMaterialsCachedPasses(); }

    MeshRenderer& MakeRenderer()
    {
        Transform& t = scene.Make("r", nullptr, false);
        MeshRenderer& r = scene.Produce<MeshRenderer>(CLASS_MeshRenderer);
        t.GetGameObject().AddComponentInternal(&r);
        return r;
    }
    // A material whose shader declares a float "_Glossiness" of 0.75.
    Material& MakeMaterial()
    {
        Material* material =
            Material::CreateMaterial("Shader \"T/Gloss\" { Properties { _Glossiness (\"g\", Float) = 0.75 } SubShader { Pass { } } }", 0);
        // CreateMaterial hands back a raw pointer, so the scene adopts it before the reference is
        // given out.
        scene.Adopt(material);
        return *material;
    }
    // Generates and binds the attribute for the renderer.
    template <class Binding> BoundCurve Bind(const Binding& binding, const char* attribute, bool reference, MeshRenderer& renderer)
    {
        GenericBinding generic;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(binding.GenerateBinding(attribute, reference, generic)) << attribute;
        BoundCurve bound;
        // The getters and setters receive only the curve, so this is how they reach the renderer.
        bound.targetObject = &renderer;
        binding.BindValue(renderer, generic, bound);
        return bound;
    }
    // Members are destroyed in reverse order: the scene goes first, while the device still exists,
    // and this one goes last.
    KeepGfxDevices keep;
    RecordingGfxDevice device;
    TestScene scene;
};

TEST_F(RendererBindingTest, PropertyWritesGoToTheBlockAndReadsFallBackToTheMaterials)
{
    const RendererMaterialAnimationBinding binding;
    MeshRenderer& r = MakeRenderer();
    Material& gloss = MakeMaterial();
    const Kromel::FastPropertyName glossiness("_Glossiness");
    const Kromel::FastPropertyName color("_Color");
    r.SetMaterialCount(2);
    r.SetMaterial(PPtr<Material>(&gloss), 1);

    // Slot 0 is empty: slot 1's value.
    const BoundCurve g = Bind(binding, "material._Glossiness", false, r);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(g), 0.75f);
    // No block yet and no material has it.
    const BoundCurve green = Bind(binding, "material._Color.g", false, r);
    // Binding two curves and reading one must not create a block; only the write below does.
    EXPECT_FALSE(r.HasPropertyBlock());

    binding.SetFloatValue(green, 0.5f);
    // Fatal on failure, since the next lines go through the block pointer.
    ASSERT_TRUE(r.HasPropertyBlock());
    ColorRGBAf written;
    ASSERT_TRUE(r.GetCustomProperties()->GetColor(color, written));
    EXPECT_FLOAT_EQ(written.g, 0.5f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(green), 0.5f);
    // The materials are untouched; the hash follows the block.
    EXPECT_FALSE(gloss.HasProperty(color) && gloss.GetColor(color).g == 0.5f);
    MaterialPropertyBlock copy;
    r.GetPropertyBlock(copy);
    // Compares the stored hash with one computed afresh, so a write that changed the block but
    // left its hash stale would fail here.
    EXPECT_EQ(copy.GetHash(), copy.ComputeHash());

    // A vector component and a float into the block.
    const BoundCurve st = Bind(binding, "material._MainTex_ST.z", false, r);
    binding.SetFloatValue(st, 3.0f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(st), 3.0f);
    // This curve was bound before the block existed and read 0.75 from the material; after the
    // write the block's 0.25 wins.
    binding.SetFloatValue(g, 0.25f);
    EXPECT_FLOAT_EQ(binding.GetFloatValue(g), 0.25f);
    EXPECT_FLOAT_EQ(gloss.GetFloat(glossiness), 0.75f);
}

TEST_F(RendererBindingTest, SlotCurvesSwapMaterialsWithinTheSlotsOnly)
{
    const RendererAnimationBinding binding;
    MeshRenderer& r = MakeRenderer();
    Material& a = MakeMaterial();
    Material& b = MakeMaterial();
    r.SetMaterialCount(2);
    r.SetMaterial(PPtr<Material>(&a), 1);

    const BoundCurve one = Bind(binding, "m_Materials.Array.data[1]", true, r);
    EXPECT_EQ(binding.GetPPtrValue(one), a.GetInstanceID());
    // Object curves pass instance IDs, and the binding turns the ID into the slot's material
    // reference.
    binding.SetPPtrValue(one, b.GetInstanceID());
    EXPECT_EQ(r.GetMaterial(1), PPtr<Material>(&b));
    // A key naming something other than a material empties the slot.
    binding.SetPPtrValue(one, r.GetInstanceID());
    EXPECT_EQ(r.GetMaterial(1), PPtr<Material>());
    // Refills slot 1 so the out-of-range check below starts from a known material.
    binding.SetPPtrValue(one, b.GetInstanceID());

    // Slot 3 of two: reads 0, writes nothing, the list keeps its size.
    const BoundCurve three = Bind(binding, "m_Materials.Array.data[3]", true, r);
    EXPECT_EQ(binding.GetPPtrValue(three), 0);
    // Writes a while slot 1 holds b, so a write that strayed into the last slot would show in the
    // final check.
    binding.SetPPtrValue(three, a.GetInstanceID());
    EXPECT_EQ(r.GetMaterialCount(), 2);
    EXPECT_EQ(r.GetMaterial(1), PPtr<Material>(&b));
}
} // namespace
