// The text mesh and GUI text components on the recording device: where the
// text lands for each anchor and alignment, when the mesh is rebuilt, the
// mesh renderer hand-over, the font and material fallbacks, screen
// rectangles and the stored forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using namespace FontTests;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::GUIText;
using TextRenderingPrivate::TextMesh;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
// The loader is a plain function pointer and can't reach the fixture, so the font it hands out is
// kept here. Tests that change it install the loader again afterwards.
Font* s_TestDefaultFont = nullptr;
Font* TestDefaultFont()
{
    return s_TestDefaultFont;
}

// Owns what the tests make: game objects with their components in one list, loose objects in
// another, and the font. A test that destroys one of these itself must also take it off its list.
class TextComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpFontTests();
        font = NewDynamicFont({"DejaVu Sans"}, 16);
        s_TestDefaultFont = font;
        TextMeshGenerator::SetDefaultFontLoader(&TestDefaultFont);
    }
    // Users go before what they use: the components first, then materials and other loose objects,
    // then the generated texts in the cache, and last the font they were laid out with.
    void TearDown() override
    {
        for (Orvik::GameObject* go : objects)
            DestroyGameObject(*go);
        for (Object* object : others)
            DestroySingleObject(object);
        TextMeshGenerator::Flush();
        TextMeshGenerator::SetDefaultFontLoader(nullptr);
        s_TestDefaultFont = nullptr;
        DestroyFont(font);
    }
    // Makes a registered object that belongs to no game object and leaves it to TearDown. The cast
    // is unchecked, so T has to be the class that classID stands for.
    template <class T> T& Make(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
        object->Reset();
        others.push_back(object);
        return *static_cast<T*>(object);
    }
    // An active game object with a transform at the position.
    Orvik::GameObject& MakeGameObject(const Vector3f& position = Vector3f(0, 0, 0))
    {
        Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        go.Reset();
        Transform& transform = *static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        transform.Reset();
        transform.SetLocalPosition(position);
        // The transform is in place before the object is activated, so components added later find
        // an active object with a position.
        go.AddComponentInternal(&transform);
        go.Activate();
        objects.push_back(&go);
        return go;
    }
    // The component belongs to its game object and is destroyed with it. It must not go into the
    // list of loose objects as well, or TearDown would destroy it twice.
    template <class T> T& Add(Orvik::GameObject& go, int classID)
    {
        Orvik::Component* component = static_cast<Orvik::Component*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        component->Reset();
        go.AddComponentInternal(component);
        return *static_cast<T*>(component);
    }
    static void DestroyGameObject(Orvik::GameObject& go)
    {
        // Deactivation comes while all components are still attached, so they can sign off before
        // the first is destroyed.
        go.Deactivate(Orvik::kDeactivateDestroyHierarchy);
        // Counting down keeps the indexes still to come valid, even when the list gets shorter
        // with each component destroyed.
        for (int i = go.GetComponentCount() - 1; i >= 0; --i)
            DestroySingleObject(go.GetComponentPtrAtIndex(i));
        DestroySingleObject(&go);
    }
    // The renderer is there before the text mesh, the opposite order to the test with a renderer
    // added later. The text is set last, after the layout settings.
    TextMesh& MakeTextMesh(const char* text, int anchor, int alignment, float characterSize = 1.0f)
    {
        Orvik::GameObject& go = MakeGameObject();
        MeshRenderer& renderer = Add<MeshRenderer>(go, CLASS_MeshRenderer);
        (void)renderer;
        TextMesh& textMesh = Add<TextMesh>(go, CLASS_TextMesh);
        textMesh.SetFont(font);
        textMesh.SetAnchor(anchor);
        textMesh.SetAlignment(alignment);
        textMesh.SetCharacterSize(characterSize);
        textMesh.SetText(text);
        return textMesh;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it covers both
    // the making and the destroying of the objects.
    FontDeviceScope scope;
    Font* font = nullptr;
    std::vector<Orvik::GameObject*> objects;
    std::vector<Object*> others;
};

// Every vertex of the mesh lies in its bounds.
void ExpectVerticesInBounds(Mesh& mesh)
{
    const AABB& box = mesh.GetLocalAABB();
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.ExtractVertexArray(positions.data());
    // Without this check a mesh with no vertices would pass, as the loop would have nothing to
    // compare.
    ASSERT_FALSE(positions.empty());
    for (const Vector3f& p : positions)
    {
        // The extent is half the box's size, so a vertex is inside when its distance from the
        // centre is no greater. The small margin allows for rounding.
        EXPECT_LE(std::fabs(p.x - box.GetCenter().x), box.GetExtent().x + 1e-4f);
        EXPECT_LE(std::fabs(p.y - box.GetCenter().y), box.GetExtent().y + 1e-4f);
    }
}

// Compares the bounds of the mesh with the layout's own size and with the origin. The anchor alone
// decides where the block lies; the alignment only moves lines within it, which is why anchor 4
// expects the same edges for two alignments.
TEST_F(TextComponentTest, TextLandsAroundTheOriginByAnchorWhateverTheAlignment)
{
    struct Case
    {
        // Anchors count row by row from the upper left: 0 to 2 upper, 3 to 5 middle, 6 to 8 lower.
        // Anchor 8 is therefore the lower right and 4 the centre.
        int anchor, alignment;
        // Where the block's left, right, bottom and top edges are, as
        // fractions of its width and height from the origin.
        float left, right, bottom, top;
    };
    const Case cases[] = {
        {0, 0, 0.0f, 1.0f, -1.0f, 0.0f},  // upper left
        {8, 0, -1.0f, 0.0f, 0.0f, 1.0f},  // lower right, left aligned
        {4, 1, -0.5f, 0.5f, -0.5f, 0.5f}, // middle centre, centred
        {4, 2, -0.5f, 0.5f, -0.5f, 0.5f}, // middle centre, right aligned
        {2, 1, -1.0f, 0.0f, -1.0f, 0.0f}, // upper right, centred
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << " alignment " << c.alignment);
        TextMesh& textMesh = MakeTextMesh("Hello\nwide world", c.anchor, c.alignment, 0.1f);
        Mesh& mesh = *textMesh.GetMesh();
        const AABB& box = mesh.GetLocalAABB();
        const float w = box.GetExtent().x * 2.0f, h = box.GetExtent().y * 2.0f;
        // 0.1 character size times the font's 0.1 pixel scale: a layout pixel is 0.01 units.
        TextMeshGenerator* entry = TextMeshGenerator::Get(UTF16String("Hello\nwide world"), font, c.anchor, c.alignment, 0, 4, 1, true,
                                                          false, ColorRGBA32(255, 255, 255, 255), 0, 0);
        // The arguments repeat what the text mesh was set up with, so the bounds, in layout
        // pixels, are those of the same text, font and anchor.
        ASSERT_NE(nullptr, entry);
        EXPECT_NEAR(entry->bounds.width * 0.01f, w, 1e-4f);
        EXPECT_NEAR(entry->bounds.height * 0.01f, h, 1e-4f);
        // Y points up. For anchor 0 the block runs from x = 0 to w and from y = -h to 0, so it
        // hangs below the origin; for anchor 8 it runs from -w to 0 and from 0 to h.
        EXPECT_NEAR(c.left * w, box.GetMin().x, 1e-4f);
        EXPECT_NEAR(c.right * w, box.GetMax().x, 1e-4f);
        EXPECT_NEAR(c.bottom * h, box.GetMin().y, 1e-4f);
        EXPECT_NEAR(c.top * h, box.GetMax().y, 1e-4f);
        ExpectVerticesInBounds(mesh);
        // Upright: the first line lies above the second.
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.ExtractVertexArray(positions.data());
        // Vertices follow the text, so the first belongs to "Hello" and the last to the second
        // line. A mesh flipped upside down would still fit the bounds and fail only here.
        EXPECT_GT(positions.front().y, positions.back().y);
    }
}

// The offset is taken in units as it is: at character size 1 and the font's pixel scale of 0.1 the
// vertices still lie at 2.5, not at 0.25.
TEST_F(TextComponentTest, OffsetZMovesTheTextAlongItsDepth)
{
    TextMesh& textMesh = MakeTextMesh("Z", 0, 0);
    textMesh.SetOffsetZ(2.5f);
    std::vector<Vector3f> positions(textMesh.GetMesh()->GetVertexCount());
    textMesh.GetMesh()->ExtractVertexArray(positions.data());
    ASSERT_FALSE(positions.empty());
    for (const Vector3f& p : positions)
        EXPECT_FLOAT_EQ(2.5f, p.z);
}

TEST_F(TextComponentTest, SettersRebuildOnlyOnChangeAndNaNAlwaysChanges)
{
    TextMesh& textMesh = MakeTextMesh("abc", 0, 0);
    // Each rebuild asks the cache, which makes an entry after a flush.
    auto rebuilds = [&](auto change)
    {
        // Starting from an empty cache turns the count into an answer: 0 means the setter left the
        // mesh alone, 1 that it generated the text anew.
        TextMeshGenerator::Flush();
        change();
        return TextMeshGenerator::GetCacheSize();
    };
    EXPECT_EQ(0, rebuilds([&] { textMesh.SetText("abc"); }));
    EXPECT_EQ(1, rebuilds([&] { textMesh.SetText("abd"); }));
    // White is what a new text mesh already has, so setting it is no change; a difference of one
    // in alpha below is.
    EXPECT_EQ(0, rebuilds([&] { textMesh.SetColor(ColorRGBA32(255, 255, 255, 255)); }));
    EXPECT_EQ(1, rebuilds([&] { textMesh.SetColor(ColorRGBA32(255, 255, 255, 254)); }));
    EXPECT_EQ(0, rebuilds([&] { textMesh.SetFont(font); }));
    EXPECT_EQ(0, rebuilds([&] { textMesh.SetAnchor(0); }));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(1, rebuilds([&] { textMesh.SetCharacterSize(nan); }));
    // NaN is unequal to everything, itself included, so setting it a second time still counts as a
    // change and rebuilds.
    EXPECT_EQ(1, rebuilds([&] { textMesh.SetCharacterSize(nan); }));
    EXPECT_EQ(0, rebuilds([&] { textMesh.SetLineSpacing(1.0f); }));
    EXPECT_EQ(1, rebuilds([&] { textMesh.SetLineSpacing(2.0f); }));
}

// Here the text mesh exists first, with its font and text set, and has to hand its mesh to the
// renderer when that is added.
TEST_F(TextComponentTest, ARendererAddedLaterGetsTheMeshAndAFontMaterialOnlyForAnEmptySlot)
{
    Material& fontMaterial = Make<Material>(CLASS_Material);
    Material& own = Make<Material>(CLASS_Material);
    font->m_DefaultMaterial = PPtr<Material>(&fontMaterial);
    struct Case
    {
        int slots;
        Material* first;
        Material* expected;
    };
    // In order: a renderer without slots gets no slot added, an empty slot takes the font's
    // material, and a filled slot keeps its own.
    const Case cases[] = {{0, nullptr, nullptr}, {1, nullptr, &fontMaterial}, {1, &own, &own}};
    for (const Case& c : cases)
    {
        Orvik::GameObject& go = MakeGameObject();
        TextMesh& textMesh = Add<TextMesh>(go, CLASS_TextMesh);
        textMesh.SetFont(font);
        textMesh.SetText("later");
        // A renderer that arrives with its slots already set up, as a
        // loaded or copied one does: the add message reaches the text mesh.
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(Object::Produce(CLASS_MeshRenderer, 0, kMemBaseObject, kCreateRegistered));
        // The slots are filled before the renderer joins the game object, which the fixture's Add
        // can't do because it attaches the component at once.
        renderer.Reset();
        renderer.SetMaterialCount(c.slots);
        if (c.slots > 0)
            renderer.SetMaterial(PPtr<Material>(c.first), 0);
        go.AddComponentInternal(&renderer);
        EXPECT_EQ(PPtr<Mesh>(textMesh.GetMesh()), renderer.GetSharedMesh());
        EXPECT_EQ(c.slots, renderer.GetMaterialCount());
        if (c.slots > 0)
        {
            EXPECT_EQ(PPtr<Material>(c.expected), renderer.GetMaterial(0));
        }
    }
    // The font outlives the materials in TearDown, so it gives up its reference to one of them
    // here.
    font->m_DefaultMaterial = PPtr<Material>();
}

TEST_F(TextComponentTest, WithoutAFontTheDefaultFontIsUsedAndWithoutThatTheMeshIsEmpty)
{
    Orvik::GameObject& go = MakeGameObject();
    TextMesh& textMesh = Add<TextMesh>(go, CLASS_TextMesh);
    EXPECT_EQ(font, textMesh.GetFont());
    // Seven letters and the end make 8 quads of 4 vertices, 32 in all.
    textMesh.SetText("default");
    // A quad per character and the end's.
    EXPECT_EQ(4u * 8, textMesh.GetMesh()->GetVertexCount());

    s_TestDefaultFont = nullptr;
    TextMeshGenerator::SetDefaultFontLoader(&TestDefaultFont);
    EXPECT_EQ(nullptr, textMesh.GetFont());
    // The text changes once more so that the mesh is rebuilt without a font. It must come out
    // empty and not keep the 32 vertices of the text before.
    textMesh.SetText("none");
    EXPECT_EQ(0u, textMesh.GetMesh()->GetVertexCount());
}

TEST_F(TextComponentTest, TheOwnMeshGoesWithTheComponent)
{
    Orvik::GameObject& go = MakeGameObject();
    TextMesh& textMesh = Add<TextMesh>(go, CLASS_TextMesh);
    // Only the ID is kept, because the component and its mesh are gone by the time of the last
    // check.
    const int meshID = textMesh.GetMesh()->GetInstanceID();
    ASSERT_NE(nullptr, Object::IDToPointer(meshID));
    DestroyGameObject(go);
    // The game object is already destroyed; left in the list, TearDown would destroy it again.
    objects.clear();
    EXPECT_EQ(nullptr, Object::IDToPointer(meshID));
}

// ---- GUI text

TEST_F(TextComponentTest, GUITextFallsBackToTheFontMaterialThenTheDefaultFont)
{
    Material& fontMaterial = Make<Material>(CLASS_Material);
    Material& own = Make<Material>(CLASS_Material);
    // This second font is not known to the fixture, so the test destroys it itself at the end.
    Font* other = NewDynamicFont({"DejaVu Serif"}, 16);
    Orvik::GameObject& go = MakeGameObject();
    GUIText& text = Add<GUIText>(go, CLASS_GUIText);

    // Neither: the default font and its material.
    font->m_DefaultMaterial = PPtr<Material>(&fontMaterial);
    EXPECT_EQ(std::make_pair(font, &fontMaterial), text.GetFontAndMaterial());
    // A font without a material of its own: the default font's material.
    text.SetFont(other);
    EXPECT_EQ(std::make_pair(other, &fontMaterial), text.GetFontAndMaterial());
    // A font with a material: that material; an own material wins.
    Material& otherMaterial = Make<Material>(CLASS_Material);
    other->m_DefaultMaterial = PPtr<Material>(&otherMaterial);
    EXPECT_EQ(std::make_pair(other, &otherMaterial), text.GetFontAndMaterial());
    text.SetMaterial(&own);
    EXPECT_EQ(std::make_pair(other, &own), text.GetFontAndMaterial());
    EXPECT_EQ(&own, text.GetMaterial());
    text.SetFont(nullptr);
    // Font and material fall back separately: with its font taken away the text uses the default
    // font but keeps its own material.
    EXPECT_EQ(std::make_pair(font, &own), text.GetFontAndMaterial());
    // Both references to materials are dropped before the second font goes and TearDown destroys
    // the materials.
    text.SetMaterial(nullptr);
    font->m_DefaultMaterial = PPtr<Material>();
    DestroyFont(other);
}

TEST_F(TextComponentTest, GUITextReportsAMissingDefaultFontEachTimeAndItsMissingMaterialOnce)
{
    Orvik::GameObject& go = MakeGameObject();
    GUIText& text = Add<GUIText>(go, CLASS_GUIText);
    text.SetText("x");
    {
        LogCapture log;
        // The default font has no material: nothing the first time, then
        // the font alone, which is all a screen rectangle needs.
        EXPECT_EQ(nullptr, text.GetFontAndMaterial().first);
        // The same call gives a different answer the second time. Code that needs a material must
        // therefore check the second of the pair even when the font is there.
        EXPECT_EQ(font, text.GetFontAndMaterial().first);
        EXPECT_GT(text.GetScreenRect(RectT<float>(0, 0, 10, 10)).width, 0.0f);
        // Still one message after three uses: two direct calls and the one for the screen
        // rectangle.
        EXPECT_EQ(1, log.Count("Couldn't load default font material!"));
        EXPECT_EQ(0, log.Count("Couldn't load default font!"));
    }
    s_TestDefaultFont = nullptr;
    // Installing the loader again after clearing the pointer makes the default font missing from
    // here on.
    TextMeshGenerator::SetDefaultFontLoader(&TestDefaultFont);
    {
        LogCapture log;
        EXPECT_EQ(nullptr, text.GetFontAndMaterial().first);
        text.RenderGUIElement(RectT<float>(0, 0, 64, 64));
        // One message from the direct call and one from drawing: unlike the missing material, a
        // missing font is reported at each use.
        EXPECT_EQ(2, log.Count("Couldn't load default font!"));
    }
}

// Takes a different default font, also without a material, and compares whole pairs, so both the
// font and the material of each answer are checked.
TEST_F(TextComponentTest, GUITextMissingDefaultMaterialIsLoggedOnce)
{
    Font* another = NewDynamicFont({"DejaVu Sans"}, 12);
    s_TestDefaultFont = another;
    TextMeshGenerator::SetDefaultFontLoader(&TestDefaultFont);
    Orvik::GameObject& go = MakeGameObject();
    GUIText& text = Add<GUIText>(go, CLASS_GUIText);
    LogCapture log;
    // The casts give the pair its pointer types; a bare nullptr would make a pair of another type
    // that doesn't match the returned one.
    EXPECT_EQ(std::make_pair(static_cast<Font*>(nullptr), static_cast<Material*>(nullptr)), text.GetFontAndMaterial());
    // Known now: the default font without a material.
    EXPECT_EQ(std::make_pair(another, static_cast<Material*>(nullptr)), text.GetFontAndMaterial());
    EXPECT_EQ(1, log.Count("Couldn't load default font material!"));
    // The loader is taken out before its font is destroyed, so the font can't be handed out any
    // more. TearDown destroys only the fixture's own font.
    TextMeshGenerator::SetDefaultFontLoader(nullptr);
    DestroyFont(another);
}

TEST_F(TextComponentTest, GUITextScreenRectFollowsPositionAnchorScaleAndOffset)
{
    // With a window of 1024 x 768 the position (0.5, 0.5) falls on pixel (512, 384), the numbers
    // used below.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 1024, 768));
    Orvik::GameObject& go = MakeGameObject(Vector3f(0.5f, 0.5f, 0.0f));
    GUIText& text = Add<GUIText>(go, CLASS_GUIText);
    text.SetFont(font);
    text.SetText("Centre");
    text.SetAnchor(4);
    text.SetPixelCorrect(true);
    Material& material = Make<Material>(CLASS_Material);
    font->m_DefaultMaterial = PPtr<Material>(&material);
    TextMeshGenerator* entry =
        TextMeshGenerator::Get(UTF16String("Centre"), font, 4, 0, 0, 4, 1, true, true, ColorRGBA32(255, 255, 255, 255), 0, 0);
    ASSERT_NE(nullptr, entry);
    // Suppose w = 41 and h = 18. The x offset is floor(-20.5 + 0.5) = -20, so the rectangle starts
    // at 492. The y offset is floor(9 + 0.5) = 9, which puts the top at 393 and the bottom at 393
    // - 18 = 375.
    const float w = entry->bounds.width, h = entry->bounds.height;
    const RectT<float> centred = text.GetScreenRect(RectT<float>());
    EXPECT_EQ(w, centred.width);
    EXPECT_EQ(h, centred.height);
    // The middle-centre anchor's offset (-w/2, h/2), rounded, from the
    // rounded pixel of the position; y is the rectangle's bottom.
    EXPECT_EQ(512.0f + std::floor(-w * 0.5f + 0.5f), centred.x);
    EXPECT_EQ(384.0f + std::floor(h * 0.5f + 0.5f) - h, centred.y);

    // The pixel offset moves it by whole pixels; the alignment does not.
    text.SetPixelOffset(Vector2f(10.4f, -3.0f));
    // The offset is rounded too: 10.4 moves the text by 10 pixels.
    const RectT<float> moved = text.GetScreenRect(RectT<float>());
    EXPECT_EQ(centred.x + 10.0f, moved.x);
    EXPECT_EQ(centred.y - 3.0f, moved.y);
    text.SetAlignment(2);
    // With a single line there is nothing to align within the block, and the anchor alone places
    // it.
    EXPECT_EQ(moved.x, text.GetScreenRect(RectT<float>()).x);

    // Without pixel correction the transform's scale sizes it.
    text.SetPixelCorrect(false);
    const RectT<float> unscaled = text.GetScreenRect(RectT<float>());
    go.GetComponent<Transform>().SetLocalScale(Vector3f(2, 2, 1));
    const RectT<float> scaled = text.GetScreenRect(RectT<float>());
    EXPECT_NEAR(unscaled.width * 2.0f, scaled.width, 1e-3f);
    EXPECT_NEAR(unscaled.height * 2.0f, scaled.height, 1e-3f);
    // The comparison of heights above would also hold for two negative ones; this makes sure that
    // the rectangle isn't upside down.
    EXPECT_GT(scaled.height, 0.0f);
    // Centred on the transform's position in the window.
    EXPECT_NEAR(512.0f, scaled.x + scaled.width * 0.5f, 1e-2f);
    EXPECT_NEAR(384.0f, scaled.y + scaled.height * 0.5f, 1e-2f);
    font->m_DefaultMaterial = PPtr<Material>();
}

TEST_F(TextComponentTest, EmptyGUITextHasAnEmptyScreenRect)
{
    Orvik::GameObject& go = MakeGameObject(Vector3f(0.5f, 0.5f, 0.0f));
    GUIText& text = Add<GUIText>(go, CLASS_GUIText);
    // The position is not used when there is no text: x and y are 0 as well, not the 50 that half
    // of the given rectangle would be.
    EXPECT_EQ(RectT<float>(0, 0, 0, 0), text.GetScreenRect(RectT<float>(0, 0, 100, 100)));
}

// ---- stored forms

std::vector<std::string> FieldNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    // Walks the direct children of the root only, so a field with parts of its own, such as a
    // vector or a colour, gives a single entry.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.Type()) + " " + child.Name());
    return names;
}

// Pins the stored layout: a field that is added, renamed, moved or given another type fails here,
// as does another version number. Stored data depends on these lists.
TEST_F(TextComponentTest, StoredFormsHoldTheFieldsInOrderAndRoundTrip)
{
    // Made without a game object, which is enough for storing, and therefore destroyed from the
    // list of loose objects.
    TextMesh& textMesh = Make<TextMesh>(CLASS_TextMesh);
    TypeTree tree;
    GenerateObjectTree(textMesh, tree);
    EXPECT_EQ(3, tree.Root().GetNode()->m_Version);
    EXPECT_EQ((std::vector<std::string>{"PPtr<GameObject> m_GameObject", "string m_Text", "float m_OffsetZ", "float m_CharacterSize",
                                        "float m_LineSpacing", "SInt16 m_Anchor", "SInt16 m_Alignment", "float m_TabSize", "int m_FontSize",
                                        "int m_FontStyle", "bool m_RichText", "PPtr<Font> m_Font", "ColorRGBA m_Color"}),
              FieldNames(tree));

    GUIText& text = Make<GUIText>(CLASS_GUIText);
    TypeTree guiTree;
    GenerateObjectTree(text, guiTree);
    EXPECT_EQ(3, guiTree.Root().GetNode()->m_Version);
    EXPECT_EQ((std::vector<std::string>{"PPtr<GameObject> m_GameObject", "UInt8 m_Enabled", "string m_Text", "SInt16 m_Anchor",
                                        "SInt16 m_Alignment", "Vector2f m_PixelOffset", "float m_LineSpacing", "float m_TabSize",
                                        "PPtr<Font> m_Font", "PPtr<Material> m_Material", "int m_FontSize", "int m_FontStyle",
                                        "ColorRGBA m_Color", "bool m_PixelCorrect", "bool m_RichText"}),
              FieldNames(guiTree));

    text.SetText("stored");
    text.SetAnchor(7);
    text.SetPixelOffset(Vector2f(1.5f, -2.0f));
    text.SetColor(ColorRGBA32(1, 2, 3, 4));
    text.SetPixelCorrect(false);
    text.SetFontSize(22);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(text);
    // A fresh object, so the values checked below can only have come from the bytes.
    GUIText& read = Make<GUIText>(CLASS_GUIText);
    // Reading must use up exactly what was written. A field that only one of the two sides handles
    // would show as a difference in size.
    EXPECT_EQ(bytes.size(), ReadObjectFromBytes(read, bytes));
    EXPECT_EQ("stored", read.GetText());
    EXPECT_EQ(7, read.GetAnchor());
    EXPECT_EQ(Vector2f(1.5f, -2.0f), read.GetPixelOffset());
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), read.GetColor());
    EXPECT_FALSE(read.GetPixelCorrect());
    EXPECT_EQ(22, read.GetFontSize());
}
} // namespace

namespace
{
TEST_F(TextComponentTest, GUITextsJoinAndLeaveTheGUILayerInOrderWhenItNextDraws)
{
    // Starts from an empty layer, so the counts below are those of this one text.
    GUILayer::ClearElements();
    Orvik::GameObject& go = MakeGameObject(Vector3f(0.5f, 0.5f, 0.0f));
    GUIText& text = Add<GUIText>(go, CLASS_GUIText);
    // Adding the component to an active game object is enough to join; nothing has to enable it
    // first.
    EXPECT_EQ(1, GUILayer::CountElements());
    // Disabled and enabled again and disabled before a draw: absent.
    text.SetEnabled(false);
    text.SetEnabled(true);
    text.SetEnabled(false);
    // The last state counts, whatever came between: the text is neither left in the layer nor
    // entered twice.
    EXPECT_EQ(0, GUILayer::CountElements());
    text.SetEnabled(true);
    // The component stays enabled here. Being in the layer takes both an enabled component and an
    // active game object, and activating the object again brings the text back without another
    // SetEnabled.
    go.Deactivate(Orvik::kDeactivateNormal);
    EXPECT_EQ(0, GUILayer::CountElements());
    go.Activate();
    EXPECT_EQ(1, GUILayer::CountElements());
    // Leaves the layer empty for the tests that follow.
    GUILayer::ClearElements();
}
} // namespace
