// Styles drawn on the GL device: nine-slice backgrounds whose borders keep
// their pixels at two sizes, the four interaction states, a disabled GUI,
// pixel snapping, and a region with scroll and a rotated GUI matrix. Frames
// match PNG goldens; probes check the pixels the rules name.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/IMGUIGLTestSupport.h"
#include "Runtime/Math/Quaternion.h"

using namespace IMGUITests;

namespace
{
// Allowed difference per colour channel, used by the probes and the golden comparison. The second
// constant goes to the golden comparison alone.
const int kTolerance = 3;
const int kMaxOffPixels = 16;

// Any two of these differ by far more than the tolerance in at least one channel, so a probe that
// lands one pixel off, in the neighbouring slice, fails.
const ColorRGBA32 kLeft(0, 0, 255, 255), kRight(255, 255, 0, 255), kTop(255, 0, 255, 255), kBottom(0, 255, 255, 255),
    kCentre(0, 160, 0, 255);

// Compares red, green and blue and leaves alpha out, so p needs at least three readable bytes.
bool Near(const uint8_t* p, ColorRGBA32 c, int tolerance = kTolerance)
{
    return std::abs(p[0] - c.r) <= tolerance && std::abs(p[1] - c.g) <= tolerance && std::abs(p[2] - c.b) <= tolerance;
}

std::string Describe(const uint8_t* p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

class GUIStyleGLTest : public GUIDrawTest
{
protected:
    // One colour throughout, so the drawn size does not matter and a probe anywhere inside tells
    // which state's background was used.
    Texture2D* Solid(ColorRGBA32 color)
    {
        Texture2D* t = MakeSolidTexture(8, 8, color);
        t->SetFilterMode(kTexFilterNearest);
        t->Apply(false, false);
        m_Made.push_back(t);
        return t;
    }
    // 12 x 12: three-pixel borders of their own colours around a centre
    // (the vertical borders win the corners). Row 0 is the bottom.
    Texture2D* NineSlice()
    {
        Texture2D* t = MakeSolidTexture(12, 12, kCentre);
        // Starts as all centre; the loop then overwrites the outer three rows and columns, leaving
        // a 6 x 6 centre at 3 to 8 on both axes.
        std::vector<ColorRGBA32> pixels(144, kCentre);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
            {
                ColorRGBA32& p = pixels[y * 12 + x];
                if (y < 3)
                    p = kBottom;
                if (y >= 9)
                    p = kTop;
                // The columns are tested after the rows, so a corner ends in the vertical border's
                // colour: pixel (0, 0) is first kBottom, then kLeft.
                if (x < 3)
                    p = kLeft;
                if (x >= 9)
                    p = kRight;
            }
        t->SetPixels32(0, pixels.data(), 144);
        // Nearest filtering keeps the slices sharp. Bilinear filtering would blend border and
        // centre where they meet, and the probes on the third and fourth pixel would read mixed
        // colours.
        t->SetFilterMode(kTexFilterNearest);
        // Has to follow SetPixels32, which changes the pixels on the CPU side; Apply uploads them
        // for drawing.
        t->Apply(false, false);
        m_Made.push_back(t);
        return t;
    }
    void ExpectGolden(const char* name, const std::vector<uint8_t>& frame)
    {
        EXPECT_MATCHES_GOLDEN(std::string("Runtime/IMGUI/Tests/Data/") + name, frame.data(), m_Size, m_Size, kTolerance, kMaxOffPixels);
    }

    // No text and no image, so whatever appears in a frame comes from the style's background.
    GUIContent m_Empty;
};
} // namespace

TEST_F(GUIStyleGLTest, NineSliceBordersKeepTheirPixelsAtEverySize)
{
    GUIStyle style;
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), NineSlice());
    // Equal to the width of the coloured borders in the texture, so a slice boundary falls exactly
    // on a colour change.
    style.m_Border.left = style.m_Border.right = style.m_Border.top = style.m_Border.bottom = 3;
    const RectT<float> rects[] = {RectT<float>(10, 10, 30, 20), RectT<float>(10, 40, 100, 70)};
    BeginFrame();
    // This overload takes the interaction flags directly. All are false, so Normal is drawn
    // whatever the event or the focus says.
    for (const RectT<float>& r : rects)
        style.Draw(State(), r, m_Empty, false, false, false, false);
    const std::vector<uint8_t> frame = EndFrame();
    ExpectGolden("NineSlice.png", frame);
    for (const RectT<float>& r : rects)
    {
        // The last pixel inside is one less than the edge: the first rectangle starts at 10 and is
        // 30 wide, so x0 is 10 and x1 is 39.
        const int x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.width) - 1, y1 = int(r.y + r.height) - 1;
        const int cx = int(r.x + r.width / 2), cy = int(r.y + r.height / 2);
        struct Probe
        {
            int x, y;
            ColorRGBA32 color;
        };
        // For each side: the outermost border pixel, the innermost one, and the first pixel of the
        // centre. In the first rectangle x 10 and 12 are left, 13 is centre, 36 is centre, and 37
        // and 39 are right. y grows downwards here, so the texture's upper rows appear at y0.
        const Probe probes[] = {
            {x0, cy, kLeft}, {x0 + 2, cy, kLeft}, {x0 + 3, cy, kCentre}, {x1, cy, kRight},  {x1 - 2, cy, kRight},  {x1 - 3, cy, kCentre},
            {cx, y0, kTop},  {cx, y0 + 2, kTop},  {cx, y0 + 3, kCentre}, {cx, y1, kBottom}, {cx, y1 - 2, kBottom}, {cx, y1 - 3, kCentre},
        };
        for (const Probe& p : probes)
            EXPECT_TRUE(Near(PixelAt(frame, p.x, p.y), p.color))
                << r.width << " wide at " << p.x << ", " << p.y << ": " << Describe(PixelAt(frame, p.x, p.y));
        // One pixel outside on each side must not show the border colour, so the background does
        // not spill over its rectangle.
        EXPECT_FALSE(Near(PixelAt(frame, x0 - 1, cy), kLeft));
        EXPECT_FALSE(Near(PixelAt(frame, x1 + 1, cy), kRight));
    }
}

TEST_F(GUIStyleGLTest, TheFourInteractionStatesDrawTheirBackgrounds)
{
    const ColorRGBA32 normal(90, 90, 90, 255), hover(0, 0, 255, 255), active(255, 0, 0, 255), focused(0, 255, 0, 255);
    GUIStyle style;
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), Solid(normal));
    style.SetStyleState(1, ColorRGBAf(0, 0, 0, 1), Solid(hover));
    style.SetStyleState(2, ColorRGBAf(0, 0, 0, 1), Solid(active));
    style.SetStyleState(3, ColorRGBAf(0, 0, 0, 1), Solid(focused));
    // None is 0, since 0 in m_HotControl or m_KeyboardControl means no control.
    const int ids[4] = {11, 12, 13, 14};
    BeginFrame();
    // Set once for all four draws; just the last control has this ID, so the others are drawn
    // unfocused.
    State().m_MultiFrameGUIState.m_KeyboardControl = ids[3];
    for (int i = 0; i < 4; ++i)
    {
        const RectT<float> r(8 + i * 30, 8, 24, 24);
        // The mouse over the hover and pressed ones; the pressed one is hot.
        Event().mousePosition = (i == 1 || i == 2) ? Vector2f(r.x + 5, r.y + 5) : Vector2f(-50, -50);
        GetEternalGUIState()->m_HotControl = i == 2 ? ids[2] : 0;
        // This overload gets a control ID and works out the flags itself from the mouse position,
        // the hot control and the keyboard control. All three therefore have to be set before the
        // draw.
        style.Draw(State(), r, m_Empty, ids[i], false);
    }
    const std::vector<uint8_t> frame = EndFrame();
    ExpectGolden("InteractionStates.png", frame);
    const ColorRGBA32 expected[4] = {normal, hover, active, focused};
    // Reads the middle of each 24-pixel square: x is 20, 50, 80 and 110 at y 20.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(PixelAt(frame, 8 + i * 30 + 12, 20), expected[i])) << i << ": " << Describe(PixelAt(frame, 8 + i * 30 + 12, 20));
    // Drawing a control that reacts to the mouse leaves this flag set, and the later draw with the
    // mouse elsewhere does not clear it.
    EXPECT_EQ(1, State().m_MouseUsed);
}

TEST_F(GUIStyleGLTest, ADisabledGUIHalvesTheBackgroundAlphaAndDrawsNormal)
{
    GUIStyle style;
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), Solid(ColorRGBA32(255, 255, 255, 255)));
    style.SetStyleState(1, ColorRGBAf(0, 0, 0, 1), Solid(ColorRGBA32(255, 0, 0, 255)));
    // The mouse at (20, 20) is inside the first square, which spans 10 to 50.
    BeginFrame(Vector2f(20, 20));
    // The two colours multiply to (1, 0.5, 0.5). On red this changes nothing, as green and blue
    // are 0 already; on white it gives (255, 128, 128).
    State().m_OnGUIState.m_Color = ColorRGBAf(1, 1, 0.5f, 1);
    State().m_OnGUIState.m_BackgroundColor = ColorRGBAf(1, 0.5f, 1, 1);
    style.Draw(State(), RectT<float>(10, 10, 40, 40), m_Empty, 1, false);
    // Affects the second draw alone. Half alpha over the clear colour gives (255 + 26) / 2 = 140,
    // (128 + 26) / 2 = 77 and (128 + 38) / 2 = 83.
    State().m_OnGUIState.m_Enabled = 0;
    style.Draw(State(), RectT<float>(60, 10, 40, 40), m_Empty, 1, false);
    const std::vector<uint8_t> frame = EndFrame();
    ExpectGolden("DisabledGUI.png", frame);
    // Enabled and hovered: red tinted by colour x background colour.
    EXPECT_TRUE(Near(PixelAt(frame, 30, 30), ColorRGBA32(255, 0, 0, 255))) << Describe(PixelAt(frame, 30, 30));
    // Disabled: Normal (white) tinted to (255, 128, 128) at half alpha over
    // the clear colour (26, 26, 38).
    EXPECT_TRUE(Near(PixelAt(frame, 80, 30), ColorRGBA32(140, 77, 83, 255), 4)) << Describe(PixelAt(frame, 80, 30));
}

TEST_F(GUIStyleGLTest, EdgesAreRoundedToWholePixels)
{
    GUIStyle style;
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), Solid(ColorRGBA32(255, 0, 0, 255)));
    BeginFrame();
    // The edges are rounded, not the width: 10.4 becomes 10 and 10.4 + 20.3 = 30.7 becomes 31, so
    // pixels 10 to 30 are filled. Rounding the width by itself would give 20 and end at pixel 29,
    // which the probe at 30 tells apart.
    style.Draw(State(), RectT<float>(10.4f, 10.4f, 20.3f, 20.3f), m_Empty, false, false, false, false);
    const std::vector<uint8_t> frame = EndFrame();
    const ColorRGBA32 red(255, 0, 0, 255);
    EXPECT_FALSE(Near(PixelAt(frame, 9, 20), red));
    EXPECT_TRUE(Near(PixelAt(frame, 10, 20), red));
    EXPECT_TRUE(Near(PixelAt(frame, 30, 20), red)); // left 10, width 21
    EXPECT_FALSE(Near(PixelAt(frame, 31, 20), red));
}

class GUIStyleRegionGLTest : public GUIStyleGLTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp so that everything done there already sees the larger size.
        m_Size = 320;
        GUIStyleGLTest::SetUp();
    }
};

TEST_F(GUIStyleRegionGLTest, ARegionWithScrollAndARotatedMatrixDrawsWhereTheMappingSays)
{
    GUIStyle style;
    style.SetStyleState(0, ColorRGBAf(0, 0, 0, 1), NineSlice());
    style.m_Border.left = style.m_Border.right = style.m_Border.top = style.m_Border.bottom = 3;
    BeginFrame();
    // 15 degrees about (160, 160).
    Matrix4x4f toCentre, rotation, back, m, tmp;
    toCentre.SetTranslate(Vector3f(160, 160, 0));
    // The quaternion helper takes radians, hence the conversion from degrees.
    rotation.SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 15.0f * float(M_PI) / 180.0f));
    back.SetTranslate(Vector3f(-160, -160, 0));
    // The product is toCentre * rotation * back and acts on a point from right to left: move (160,
    // 160) to the origin, rotate, move back. In another order the rotation would turn about a
    // different point.
    MultiplyMatrices4x4(&toCentre, &rotation, &tmp);
    MultiplyMatrices4x4(&tmp, &back, &m);
    State().m_ClipState.SetMatrix(Event(), m);
    // With this scroll a local point lands at itself + (100 - 20, 50 - 10), that is + (80, 40),
    // before the matrix. The visible local range is x 20 to 220 and y 10 to 110.
    State().m_ClipState.Push(Event(), RectT<float>(100, 50, 200, 100), Vector2f(-20, -10), Vector2f(0, 0), false);
    // Local (20, 10) is the region's corner; the second background reaches
    // past its right and bottom edges and is cut there.
    style.Draw(State(), RectT<float>(30, 20, 60, 40), m_Empty, false, false, false, false);
    // Spans local (150, 70) to (270, 150), so it is cut at x 220 and y 110. The first background,
    // (30, 20) to (90, 60), lies wholly inside.
    style.Draw(State(), RectT<float>(150, 70, 120, 80), m_Empty, false, false, false, false);
    State().m_ClipState.Pop(Event());
    const std::vector<uint8_t> frame = EndFrame();
    ExpectGolden("RegionRotated.png", frame);
    // The first background's centre: local (60, 40) + scroll + (100, 50) =
    // (140, 80) before the matrix.
    const Vector3f centre = m.MultiplyPoint3(Vector3f(140, 80, 0));
    // The rotation takes (140, 80) to about (161.4, 77.5), and the probe reads the pixel
    // containing that point.
    EXPECT_TRUE(Near(PixelAt(frame, int(centre.x), int(centre.y)), kCentre)) << Describe(PixelAt(frame, int(centre.x), int(centre.y)));
    // Inside the second background but outside the region: cut away.
    const Vector3f cut = m.MultiplyPoint3(Vector3f(100 - 20 + 230, 50 - 10 + 140, 0));
    // Local (230, 140) is past both limits of the region but not in the background's 3-pixel
    // border, so without clipping it would show the centre colour.
    EXPECT_FALSE(Near(PixelAt(frame, int(cut.x), int(cut.y)), kCentre)) << Describe(PixelAt(frame, int(cut.x), int(cut.y)));
    // Local (190, 100) is inside the region and the background, which shows that the clipping does
    // not take too much.
    const Vector3f kept = m.MultiplyPoint3(Vector3f(100 - 20 + 190, 50 - 10 + 100, 0));
    EXPECT_TRUE(Near(PixelAt(frame, int(kept.x), int(kept.y)), kCentre)) << Describe(PixelAt(frame, int(kept.x), int(kept.y)));
}
