// Sprites and sprite renderers from scripts in the real runtime: the probes
// of SpriteProbes.cs.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
namespace spriteprobes
{
// These tests make sprites and renderers through the C# methods of SpriteProbes, then look at them
// from both sides: as text returned by a probe, and as the native object behind the managed
// wrapper. Some tests change the native render data between two probe calls, which works because
// wrapper and native reference lead to the same sprite. Only the managed runtime is required here;
// the fixture skips the tests without it and does not ask for a GL device.
class SpriteScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
    }
    static MonoObject* NewSprite(const char* name)
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "SpriteProbes", "NewSprite");
        probe.Arguments().AddString(name);
        return probe.InvokeChecked();
    }
    // Dereferences without a null check, so the wrapper must still have its native object. The
    // result is a reference to the live sprite, and later probe calls see what is written through
    // it.
    static Sprite& Native(MonoObject* sprite) { return *ReadOnlyScriptingObjectOfType<Sprite>(sprite).GetPtr(); }
    // A null object is left out of the argument list, not passed as a null argument, so the
    // objects given must match the parameter count of the probe. Giving only the second would pass
    // it as the first.
    static std::string Call(const char* method, MonoObject* first = nullptr, MonoObject* second = nullptr)
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "SpriteProbes", method);
        if (first != nullptr)
            probe.Arguments().AddObject(first);
        if (second != nullptr)
            probe.Arguments().AddObject(second);
        return MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked()));
    }
};

TEST_F(SpriteScripting, ASpriteMadeFromATextureCoversItsRectangleInUnits)
{
    MonoObject* sprite = NewSprite("probe sprite");
    // The rectangle is 32 pixels wide at 32 pixels per unit, so the quad runs from 0 to 1 and its
    // bounds have centre and extents of 0.5. On the texture the corners fall at 0.25 and 0.75,
    // which is 16 / 64 and 48 / 64.
    ASSERT_NE(nullptr, ReadOnlyScriptingObjectOfType<Sprite>(sprite).GetPtr());
    // Rectangle, scale, border, pivot, bounds, texture; the quad's corners,
    // its two triangles and where the corners fall on the texture.
    EXPECT_EQ("16,16,32,32 32 1,2,3,4 0,0 0.5,0.5,0 0.5,0.5,0.1 True | 0,1 1,1 0,0 1,0 | 0 1 2 2 1 3 | 0.25,0.75 0.75,0.75 0.25,0.25 "
              "0.75,0.25",
              Call("Describe", sprite));
    EXPECT_EQ("True True", Call("CreateWithoutTexture"));
}

TEST_F(SpriteScripting, PackingQueriesRaiseWhereThePackingMakesThemMeaningless)
{
    const std::string notPacked = "OrvikEngine.OrvikException:Sprite is not packed.";
    const struct
    {
        // With no bits set, packing mode and rotation raise while the rectangle can be read. The
        // packed bit alone means tight packing, where the rectangle queries raise instead. Adding
        // the packing mode bit gives rectangle packing, and 15 sets all four low bits of the
        // rotation field, which reads as Any.
        uint32_t settings;
        std::string seen;
    } cases[] = {
        {0u, "False;" + notPacked + ";" + notPacked + ";16,16,32,32;0,0"},
        {kSpriteSettingsPacked, "True;Tight;None;OrvikEngine.OrvikException:Sprite is not rectangle-packed. TextureRect is invalid.;"
                                "OrvikEngine.OrvikException:Sprite is not rectangle-packed. TextureRectOffset is invalid."},
        {kSpriteSettingsPacked | kSpriteSettingsPackingMode | (15u << kSpriteSettingsPackingRotationShift),
         "True;Rectangle;Any;16,16,32,32;0,0"},
    };
    MonoObject* sprite = NewSprite("packed sprite");
    for (const auto& c : cases)
    {
        // The whole word is replaced, so no bit of the previous case carries over to the next one.
        Native(sprite).GetRenderData().settingsRaw = c.settings;
        EXPECT_EQ(c.seen, Call("Packing", sprite)) << c.settings;
    }
}

TEST_F(SpriteScripting, OverrideGeometryNeedsScriptAccess)
{
    MonoObject* sprite = NewSprite("locked sprite");
    Sprite& native = Native(sprite);
    {
        // The inner block ends this capture before the second one starts, which keeps the expected
        // error out of the check for no errors below.
        LogCapture log;
        EXPECT_EQ("ok", Call("Override", sprite));
        EXPECT_EQ(1, log.Count("Not allowed to override geometry on sprite 'locked sprite'", LogType_Error));
        // Still the four corners of the original quad, so the refused override left the geometry
        // alone.
        EXPECT_EQ(4u, native.GetRenderData().vertices.size());
    }
    // This bit is all that changes between the two calls, so it decides whether scripts may
    // replace the geometry. The accepted override leaves a single triangle: three vertices and
    // three indices.
    native.GetRenderData().settingsRaw |= kSpriteSettingsMeshTight;
    LogCapture log;
    EXPECT_EQ("ok", Call("Override", sprite));
    EXPECT_TRUE(log.Errors().empty());
    ASSERT_EQ(3u, native.GetRenderData().vertices.size());
    EXPECT_EQ(3u, native.GetRenderData().indices.size());
}

// One pixel is 1 / 64 of the texture and the border is 1, 2, 3, 4. The inner rectangle is
// therefore 0.25 + 1/64 = 0.265625, 0.25 + 2/64 = 0.28125, 0.75 - 3/64 = 0.703125 and 0.75 - 4/64
// = 0.6875. The smallest size is 1 + 3 = 4 by 2 + 4 = 6.
TEST_F(SpriteScripting, DataUtilityReadsTheAtlasRectanglesAndTheBorder)
{
    // Outer: the rectangle on the texture; no padding; the border's widths
    // and heights added; inner: the outer rectangle less the border.
    EXPECT_EQ("0.25,0.25,0.75,0.75 0,0,0,0 4,6 0.265625,0.28125,0.703125,0.6875", Call("UserInterfaceRectangles", NewSprite("ui sprite")));
}

TEST_F(SpriteScripting, ARenderersSpriteIsNamedByInstanceIDAndTheTintStoredAsItIs)
{
    ScriptingInvocation make("Assembly-CSharp.dll", "", "SpriteProbes", "NewRenderer");
    MonoObject* renderer = make.InvokeChecked();
    MonoObject* sprite = NewSprite("rendered sprite");
    EXPECT_EQ("True True True 0.25,0.5,2,-1", Call("RendererSprite", renderer, sprite));
    const SpriteRenderer& native = *ReadOnlyScriptingObjectOfType<SpriteRenderer>(renderer).GetPtr();
    EXPECT_EQ(Native(sprite).GetInstanceID(), native.GetSprite().GetInstanceID());
    // Alpha -1 and blue 2 lie outside 0 to 1, so clamping on the way in would show up as 0 and 1.
    EXPECT_EQ(-1.0f, native.GetColor().a);
}

TEST_F(SpriteScripting, DestroyedSpritesAndRenderersRaiseTheEmptyNullReference)
{
    // The type name is followed directly by the separator, with no colon and message as in the
    // packing errors, so an exception that carries a text fails the comparison.
    const std::string nullRef = "System.NullReferenceException;";
    std::string expected;
    for (int i = 0; i < 9; ++i)
        expected += nullRef;
    EXPECT_EQ(expected, Call("DestroyedMembers"));
}
} // namespace spriteprobes
} // namespace
