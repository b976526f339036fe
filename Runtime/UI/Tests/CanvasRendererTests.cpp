/*
 * Changes canvas elements through their setters, lets the canvas absorb the changes, and checks
 * the instructions, dirty bits and derived materials that result. Elements hang under the
 * fixture's one canvas. A setter usually leaves a dirty bit on the element, and UpdateBatch on the
 * canvas carries the new state into the instruction list and clears the bit. An instruction is
 * found through the index in the element's canvas handle, so the handle must be attached before
 * the instruction is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/Tests/UITestSupport.h"

using UI::CanvasRenderer;

namespace
{
// The stencil test expects none of these defaults for the operation, the two masks or the unmask
// copy's colour mask, so a copy whose properties were never written fails.
const char* kStencilShader =
    "Shader \"Test/UIStencil\" { Properties { _Stencil (\"s\", Float) = 0 _StencilOp (\"o\", Float) = 0 "
    "_StencilReadMask (\"r\", Float) = 255 _StencilWriteMask (\"w\", Float) = 255 _ColorMask (\"c\", Float) = 15 } "
    "SubShader { Pass { } } }";

class UICanvasRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpUITests();
        canvasGO = &scene.Make("Canvas", nullptr, {CLASS_Canvas});
        canvas = &scene.Get<UI::Canvas>(*canvasGO, CLASS_Canvas);
    }
    // Without a parent the element goes directly under the canvas. Elements made later become
    // later siblings, and the indexes expected in the mask test depend on that order.
    CanvasRenderer& MakeElement(const char* name, Transform* parent = nullptr)
    {
        Orvik::GameObject& go = scene.Make(name, parent != nullptr ? parent : &canvasGO->GetTransform(), {CLASS_CanvasRenderer});
        return scene.Get<CanvasRenderer>(go, CLASS_CanvasRenderer);
    }
    Material& MakeMaterial(float stencil)
    {
        Material* material = Material::CreateMaterial(kStencilShader, 0);
        material->SetFloat(Kromel::FastPropertyName("_Stencil"), stencil);
        materials.push_back(material);
        return *material;
    }
    void TearDown() override
    {
        for (Material* m : materials)
            DestroySingleObject(m);
    }
    // The reference points into the canvas's list and may go stale when an update rebuilds it, so
    // call this again after UpdateBatch.
    const UI::UIInstruction& MainInstruction(const CanvasRenderer& r)
    {
        return canvas->GetCanvasData().instructions[r.GetCanvasHandle().instructionIndex];
    }

    UITest::Scene scene;
    Orvik::GameObject* canvasGO = nullptr;
    UI::Canvas* canvas = nullptr;
    std::vector<Material*> materials;
};

// Gives -999 when the ID resolves to no material. No expected value in the stencil table equals
// it, so a missing copy fails the comparison.
float Prop(int instanceID, const char* name)
{
    Material* m = dynamic_pptr_cast<Material*>(PPtr<Material>(instanceID));
    return m != nullptr ? m->GetFloat(Kromel::FastPropertyName(name)) : -999.0f;
}
} // namespace

// The cases share one renderer and run in order, each starting from the colour the previous one
// left; the first expects no change because a new renderer is white. NaN never equals itself, so
// setting the same NaN colour twice still counts as a change.
TEST_F(UICanvasRenderer, ColorChangesSetTheColourBitOnlyWhenTheyDiffer)
{
    CanvasRenderer& r = MakeElement("E");
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        ColorRGBAf set;
        bool dirty;
    };
    const Case cases[] = {{"same white", ColorRGBAf(1, 1, 1, 1), false},
                          {"another", ColorRGBAf(1, 0, 1, 1), true},
                          {"the same again", ColorRGBAf(1, 0, 1, 1), false},
                          {"NaN", ColorRGBAf(nan, 0, 1, 1), true},
                          {"NaN again", ColorRGBAf(nan, 0, 1, 1), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        canvas->UpdateBatch(); // syncs and clears the bits
        ASSERT_EQ(0, r.GetDirtyFlags());
        r.SetColor(c.set);
        EXPECT_EQ(c.dirty, (r.GetDirtyFlags() & CanvasRenderer::kDirtyColor) != 0);
    }
}

TEST_F(UICanvasRenderer, VerticesReachTheInstructionAndZeroFreesThem)
{
    CanvasRenderer& r = MakeElement("E");
    Material& m = MakeMaterial(0);
    r.SetMaterial(&m, nullptr);
    // Origin (10, 20) and size 30 by 40, hence the far corner (40, 60) below.
    const std::vector<UI::UIVertex> quad = UITest::Quad(10, 20, 30, 40);
    r.SetVertices(quad.data(), 4);
    canvas->UpdateBatch();
    const UI::UIInstruction& i = MainInstruction(r);
    EXPECT_EQ(4, i.vertexCount);
    // The instruction holds the renderer's own array and no copy, so freeing or replacing that
    // array has to reach the instruction too.
    EXPECT_EQ(r.GetVertices(), i.vertices);
    EXPECT_EQ(Vector3f(10, 20, 0), i.localBounds.m_Min);
    EXPECT_EQ(Vector3f(40, 60, 0), i.localBounds.m_Max);
    EXPECT_FLOAT_EQ(10.0f, i.canvasRect.x);
    EXPECT_FLOAT_EQ(40.0f, i.canvasRect.height);
    EXPECT_EQ(m.GetInstanceID(), i.materialID);
    EXPECT_TRUE(UI::IsUIInstructionValid(i));

    r.SetVertices(quad.data(), 0);
    EXPECT_EQ(nullptr, r.GetVertices());
    canvas->UpdateBatch();
    const UI::UIInstruction& j = MainInstruction(r);
    EXPECT_EQ(0, j.vertexCount);
    EXPECT_EQ(nullptr, j.vertices);
    EXPECT_TRUE(j.localBounds.IsEmpty());
    EXPECT_FALSE(UI::IsUIInstructionValid(j));
}

// For a stencil level n the mask copy writes the bit 1 << n, reads n and has n | 1 << n as its
// reference. The unmask copy shares reference and write mask but reads all of those bits. Level 2
// gives bit 4 and reference 6, so the mask reads 2 and the unmask reads 6.
TEST_F(UICanvasRenderer, StencilCopies)
{
    struct Case
    {
        float stencil;
        float maskRef, maskRead, maskWrite;
        float unmaskRef, unmaskRead, unmaskWrite;
    };
    // Level 40 is held to 31, while -5 and NaN become 0. The top bit is expected as a positive
    // unsigned value, so a result that went through a signed integer would come out negative and
    // fail.
    const Case cases[] = {
        {0, 1, 0, 1, 1, 1, 1},
        {2, 6, 2, 4, 6, 6, 4},
        {2.7f, 6, 2, 4, 6, 6, 4}, // truncated
        // Beyond the stencil's bits: clamped, computed without overflow.
        {-5, 1, 0, 1, 1, 1, 1},
        {40, float(0x80000000u | 31u), 31, float(0x80000000u), float(0x80000000u | 31u), float(0x80000000u | 31u), float(0x80000000u)},
        {std::nanf(""), 1, 0, 1, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stencil);
        CanvasRenderer& r = MakeElement("E");
        r.SetMaterial(&MakeMaterial(c.stencil), nullptr);
        const int mask = r.GetMaskMaterialID(), unmask = r.GetUnmaskMaterialID();
        ASSERT_NE(0, mask);
        ASSERT_NE(0, unmask);
        EXPECT_EQ(c.maskRef, Prop(mask, "_Stencil"));
        EXPECT_EQ(c.maskRead, Prop(mask, "_StencilReadMask"));
        EXPECT_EQ(c.maskWrite, Prop(mask, "_StencilWriteMask"));
        EXPECT_EQ(2.0f, Prop(mask, "_StencilOp"));
        EXPECT_EQ(c.unmaskRef, Prop(unmask, "_Stencil"));
        EXPECT_EQ(c.unmaskRead, Prop(unmask, "_StencilReadMask"));
        EXPECT_EQ(c.unmaskWrite, Prop(unmask, "_StencilWriteMask"));
        EXPECT_EQ(1.0f, Prop(unmask, "_StencilOp"));
        EXPECT_EQ(0.0f, Prop(unmask, "_ColorMask"));
        EXPECT_EQ(61, PPtr<Object>(mask)->GetHideFlags());
    }
}

// The copies follow the identity of the base material. A new texture with the same material keeps
// both IDs, while another material replaces them even though its stencil value is equal.
TEST_F(UICanvasRenderer, MaterialChangesRemakeCopiesTextureChangesKeepThem)
{
    CanvasRenderer& r = MakeElement("E");
    Material& a = MakeMaterial(0);
    r.SetMaterial(&a, nullptr);
    const int mask = r.GetMaskMaterialID(), unmask = r.GetUnmaskMaterialID();
    canvas->UpdateBatch();
    Texture* texture = &scene.Produce<Texture>(CLASS_Texture2D);
    r.SetMaterial(&a, texture);
    EXPECT_EQ(mask, r.GetMaskMaterialID());
    EXPECT_EQ(unmask, r.GetUnmaskMaterialID());
    EXPECT_NE(0, r.GetDirtyFlags() & CanvasRenderer::kDirtyMaterial);

    r.SetMaterial(&MakeMaterial(0), texture);
    EXPECT_NE(mask, r.GetMaskMaterialID());
    EXPECT_EQ(nullptr, Object::IDToPointer(mask)); // the old copies are gone
    EXPECT_EQ(nullptr, Object::IDToPointer(unmask));
    r.SetMaterial(nullptr, nullptr);
    EXPECT_EQ(0, r.GetMaskMaterialID());
}

// The expected list is mask 0, child 1, closing 2, after 3: the closing instruction follows the
// mask's whole subtree and precedes its next sibling, so only the children are drawn between the
// two.
TEST_F(UICanvasRenderer, MaskGetsAClosingInstructionAfterItsChildren)
{
    CanvasRenderer& mask = MakeElement("Mask");
    CanvasRenderer& child = MakeElement("Child", &mask.GetGameObject().GetTransform());
    CanvasRenderer& after = MakeElement("After");
    canvas->UpdateBatch();
    ASSERT_TRUE(mask.GetCanvasHandle().IsAttached());
    EXPECT_FALSE(mask.GetMaskEndHandle().IsAttached());

    // Becoming a mask adds an instruction, so the canvas has to reorder its list, but the
    // element's own hierarchy bit stays clear.
    mask.SetIsMask(true);
    EXPECT_TRUE(canvas->GetCanvasData().orderDirty);
    EXPECT_EQ(0, mask.GetDirtyFlags() & CanvasRenderer::kDirtyHierarchy);
    canvas->UpdateBatch();
    ASSERT_TRUE(mask.GetMaskEndHandle().IsAttached());
    EXPECT_EQ(0, mask.GetCanvasHandle().instructionIndex);
    EXPECT_EQ(1, child.GetCanvasHandle().instructionIndex);
    EXPECT_EQ(2, mask.GetMaskEndHandle().instructionIndex);
    EXPECT_EQ(3, after.GetCanvasHandle().instructionIndex);
    const UI::UIInstruction& closing = canvas->GetCanvasData().instructions[2];
    EXPECT_EQ(UI::kMaskModeClose, closing.maskMode);
    EXPECT_EQ(0, closing.relativeDepth);
    EXPECT_EQ(UI::kMaskModeMask, MainInstruction(mask).maskMode);
    // Event indexes number every attached instruction in drawing order.
    EXPECT_EQ(2, mask.GetMaskEndHandle().absoluteDepth);
    EXPECT_EQ(3, after.GetCanvasHandle().absoluteDepth);
}

// Only some change bits lead to a message. The last case, 0x60, joins 0x20 and 0x40 to show that
// bits which send nothing alone send nothing together.
TEST_F(UICanvasRenderer, PixelPerfectMessageOnlyForMoves)
{
    UITest::Screen screen(100, 100);
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    canvas->SetPixelPerfect(true);
    Orvik::GameObject& go = scene.Make("E", &canvasGO->GetTransform(), {CLASS_CanvasRenderer, UITest::DimensionsRecorder::kClassID});
    CanvasRenderer& r = scene.Get<CanvasRenderer>(go, CLASS_CanvasRenderer);
    UITest::DimensionsRecorder& recorder = scene.Get<UITest::DimensionsRecorder>(go, UITest::DimensionsRecorder::kClassID);
    r.AttachToCanvas(canvas, 0); // finds its canvas
    const struct
    {
        int mask;
        int messages;
    } cases[] = {{0x01, 1}, {0x02, 1}, {0x08, 1}, {0x20, 0}, {0x40, 0}, {0x80, 0}, {0x60, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mask);
        recorder.count = 0;
        r.OnTransformChanged(c.mask);
        EXPECT_EQ(c.messages, recorder.count);
    }
    canvas->SetPixelPerfect(false);
    recorder.count = 0;
    r.OnTransformChanged(0x01);
    EXPECT_EQ(0, recorder.count);
}

// Three colours tell the stages apart: red is what was synced, green is the change that waits, and
// white is what Clear restores.
TEST_F(UICanvasRenderer, ClearOnAnInactiveObjectStillEmptiesItsInstruction)
{
    CanvasRenderer& r = MakeElement("E");
    r.SetMaterial(&MakeMaterial(0), nullptr);
    const std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 1, 1);
    r.SetVertices(quad.data(), 4);
    r.SetColor(ColorRGBAf(1, 0, 0, 1));
    canvas->UpdateBatch();
    ASSERT_TRUE(UI::IsUIInstructionValid(MainInstruction(r)));

    r.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    // An ordinary change waits while the object is inactive...
    r.SetColor(ColorRGBAf(0, 1, 0, 1));
    canvas->UpdateBatch();
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), MainInstruction(r).color);
    // ...a clear does not.
    r.Clear();
    canvas->UpdateBatch();
    EXPECT_EQ(0, MainInstruction(r).vertexCount);
    EXPECT_EQ(0, MainInstruction(r).materialID);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), MainInstruction(r).color);
    EXPECT_EQ(0, r.GetDirtyFlags());
}

// Since the list shares the renderer's vertex array, replacing that array while the sync is held
// back could leave a dangling pointer behind. SetVertices and Clear are therefore expected to
// update the attached instruction at once, with no UpdateBatch in between.
TEST_F(UICanvasRenderer, NewVerticesOnAnInactiveElementNeverLeaveAFreedArrayInTheList)
{
    Material& m = MakeMaterial(0);
    CanvasRenderer& sleeper = MakeElement("Sleeper");
    CanvasRenderer& other = MakeElement("Other");
    const std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 1, 1);
    const std::vector<UI::UIVertex> two = UITest::Quad(0, 0, 2, 2);
    std::vector<UI::UIVertex> eight(two);
    eight.insert(eight.end(), quad.begin(), quad.end());
    for (CanvasRenderer* r : {&sleeper, &other})
    {
        r->SetMaterial(&m, nullptr);
        r->SetVertices(quad.data(), 4);
    }
    canvas->UpdateBatch();
    sleeper.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    // A new array while the sync waits, then a regeneration for another
    // element: the list holds the live array (AddressSanitizer would see
    // a read of the freed one).
    sleeper.SetVertices(eight.data(), 8);
    EXPECT_EQ(sleeper.GetVertices(), MainInstruction(sleeper).vertices);
    EXPECT_EQ(8, MainInstruction(sleeper).vertexCount);
    // Changing the other element forces the regeneration that goes through the whole canvas, the
    // sleeper's vertices included.
    other.SetColor(ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(canvas->UpdateBatch());
    sleeper.Clear();
    EXPECT_EQ(nullptr, MainInstruction(sleeper).vertices);
    EXPECT_EQ(0, MainInstruction(sleeper).vertexCount);
}

// Pixel perfection in overlay mode is switched on so that a move has something to ask the canvas;
// without it the calls at the end could pass without using the canvas pointer.
TEST_F(UICanvasRenderer, ARemovedCanvasIsForgottenByItsRenderers)
{
    UITest::Screen screen(64, 64);
    canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    canvas->SetPixelPerfect(true);
    CanvasRenderer& r = MakeElement("E");
    canvas->UpdateBatch();
    ASSERT_EQ(canvas, r.GetCanvas());
    // The canvas component goes; the element stays.
    canvasGO->Deactivate(Orvik::kDeactivateNormal);
    scene.Forget(canvas);
    Orvik::GameObject::RemoveComponentFromGameObjectInternal(*canvas);
    DestroySingleObject(canvas);
    canvas = nullptr;
    // Neither a move (which asks the canvas for pixel perfection) nor a
    // change (which files the element under its canvas) reaches the freed one.
    r.OnTransformChanged(0x01);
    r.SetColor(ColorRGBAf(0, 0, 1, 1));
    EXPECT_EQ(nullptr, r.GetCanvas());
}

// Destruction detaches the renderer and marks the order dirty but leaves its instruction in the
// list, so the length stays the same until the next rebuild drops the entry.
TEST_F(UICanvasRenderer, DestroyedRendererDetachesAtOnce)
{
    CanvasRenderer& r = MakeElement("E");
    canvas->UpdateBatch();
    ASSERT_TRUE(r.GetCanvasHandle().IsAttached());
    const size_t before = canvas->GetCanvasData().instructions.size();
    r.SetColor(ColorRGBAf(0, 0, 0, 1)); // in the dirty set
    scene.Forget(&r);
    Orvik::GameObject::RemoveComponentFromGameObjectInternal(r);
    DestroySingleObject(&r);
    EXPECT_EQ(before, canvas->GetCanvasData().instructions.size());
    EXPECT_TRUE(canvas->GetCanvasData().orderDirty);
    const std::set<CanvasRenderer*>* dirty = UI::GetCanvasManager()->GetDirtyRenderers(canvas);
    // A missing set and an empty one both mean that no pointer to the destroyed renderer is left.
    EXPECT_TRUE(dirty == nullptr || dirty->empty());
    canvas->UpdateBatch(); // the rebuild drops the instruction
    EXPECT_EQ(0u, canvas->GetCanvasData().instructions.size());
}
