// Lens flares on the recording device: the atlas rectangles of each layout
// (a stored layout below 0 reads as 0), the element quads along the flare
// line, fading by fade speed in and out of play, visibility by viewport,
// far plane and ray casts with ignored layers, slots and per-camera fades,
// lights driving a slot, and one pass set-up per atlas texture.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Tests/FlareHaloTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// The tolerance is there because the expected edges are float sums such as 0.5f + hx; `what` names
// the failing table row, since the rows share these four checks.
void ExpectRect(const Flare::ImageRect& r, float u0, float t0, float u1, float t1, const std::string& what)
{
    EXPECT_NEAR(u0, r.u0, 1e-6f) << what;
    EXPECT_NEAR(t0, r.t0, 1e-6f) << what;
    EXPECT_NEAR(u1, r.u1, 1e-6f) << what;
    EXPECT_NEAR(t1, r.t1, 1e-6f) << what;
}

TEST(Flare, ImageRectanglesFollowTheLayoutTableAndANegativeLayoutReadsAsZero)
{
    // The two insets differ so that a rectangle with its axes swapped cannot pass. With these
    // values layout 0, image 0 runs from (0.01, 0.02) to (0.99, 0.48).
    const float hx = 0.01f, hy = 0.02f;
    const struct
    {
        // The edges are written as cell edge plus or minus the inset. Layout 5, image 7 is a 4 x 4
        // grid: 7 is row 1, column 3, so the cell spans 0.75 to 1 across and 0.25 to 0.5 down
        // before the inset. In layout 1, images 0 to 2 are inset at u1 and t1 only. Its small
        // images start at index 3, two to a row: image 10 is the eighth, in row 3, column 1, so t0
        // is 0.5 + 3 * 0.125 = 0.875 before the inset.
        int layout;
        UInt32 image;
        float u0, t0, u1, t1;
    } cases[] = {
        // Layout 0: one large image on top, four small ones in two rows below.
        {0, 0, hx, hy, 1 - hx, 0.5f - hy},
        {0, 1, hx, 0.5f + hy, 0.5f - hx, 0.75f - hy},
        {0, 2, 0.5f + hx, 0.5f + hy, 1 - hx, 0.75f - hy},
        {0, 4, 0.5f + hx, 0.75f + hy, 1 - hx, 1 - hy},
        // Layout 1: a large image, two medium ones on the left, eight small ones on the right.
        {1, 0, 0, 0, 1 - hx, 0.5f - hy},
        {1, 1, 0, 0.5f, 0.5f - hx, 0.75f - hy},
        {1, 2, 0, 0.75f, 0.5f - hx, 1 - hy},
        {1, 3, 0.5f + hx, 0.5f + hy, 0.75f - hx, 0.625f - hy},
        {1, 10, 0.75f + hx, 0.875f + hy, 1 - hx, 1 - hy},
        // Layout n >= 2: an (n - 1) x (n - 1) grid read row by row; layout 2 is one image.
        {2, 0, hx, hy, 1 - hx, 1 - hy},
        {3, 1, 0.5f + hx, hy, 1 - hx, 0.5f - hy},
        {3, 2, hx, 0.5f + hy, 0.5f - hx, 1 - hy},
        {5, 7, 0.75f + hx, 0.25f + hy, 1 - hx, 0.5f - hy},
        // Past the last image: outside the atlas, no check.
        {2, 1, hx, 1 + hy, 1 - hx, 2 - hy},
        // Stored layouts below 0 read as layout 0 (INT_MIN - 1 would overflow).
        {-1, 3, hx, 0.75f + hy, 0.5f - hx, 1 - hy},
        {INT_MIN, 0, hx, hy, 1 - hx, 0.5f - hy},
        {INT_MIN, 2, 0.5f + hx, 0.5f + hy, 1 - hx, 0.75f - hy},
    };
    for (const auto& c : cases)
        ExpectRect(Flare::GetImageRect(c.layout, c.image, hx, hy), c.u0, c.t0, c.u1, c.t1,
                   "layout " + std::to_string(c.layout) + " image " + std::to_string(c.image));
}

// Sets the placement fields and a white colour; the other fields keep the values a new element
// has. The colour test relies on m_Fade and m_UseLightColor being on at the start, as it only
// turns them off.
Flare::FlareElement Element(float position, float size, bool rotate = false, bool zoom = false)
{
    Flare::FlareElement e;
    e.m_Position = position;
    e.m_Size = size;
    e.m_Rotate = rotate;
    e.m_Zoom = zoom;
    e.m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    return e;
}

// The mean of the four corners, which is the same for rotated and unrotated quads. `quad` must
// point at four vertices; callers step by 4 to reach the next element.
Vector3f Centre(const Flare::FlareVertex* quad)
{
    return (quad[0].position + quad[1].position + quad[2].position + quad[3].position) * 0.25f;
}

// An element's centre is the flare's x and y scaled by (1 - position), at the flare's own depth.
// For a flare at (2, 1), position 0.5 gives (1, 0.5) and position 2 gives (-2, -1).
TEST(Flare, ElementQuadsLieAlongTheLineThroughTheViewAxis)
{
    CameraTestScope scope;
    Flare& flare = scope.objects.Make<Flare>(CLASS_Flare);
    flare.m_UseFog = false;
    // Layout 2 is a single image over the whole atlas. With a zero half texel its rectangle is
    // exactly 0 to 1, so the texture coordinates below can be compared without a tolerance.
    flare.m_TextureLayout = 2;
    flare.m_HalfTexelSize = Vector2f(0.0f, 0.0f);
    // The last element has twice the size and zooms. At brightness 0.5 its half-extent is again
    // 0.1, so corner 0 lies 0.1 to the right of its centre at x = 1.
    flare.m_Elements = {Element(0.0f, 1.0f), Element(1.0f, 1.0f), Element(2.0f, 1.0f), Element(0.5f, 2.0f, false, true)};
    const Vector3f p(2.0f, 1.0f, -10.0f);
    Flare::FlareVertex v[16];
    // The return value counts vertices, four for each of the four elements, and the buffer has to
    // hold them all.
    ASSERT_EQ(16, flare.BuildVertices(p, 0.5f, ColorRGBAf(1, 1, 1, 1), v));
    EXPECT_EQ(Vector3f(2.0f, 1.0f, -10.0f), Centre(v)) << "position 0 at the flare";
    EXPECT_EQ(Vector3f(0.0f, 0.0f, -10.0f), Centre(v + 4)) << "position 1 on the view axis";
    EXPECT_EQ(Vector3f(-2.0f, -1.0f, -10.0f), Centre(v + 8)) << "position 2 mirrors the flare";
    // Half-extent s = size * p.z * 0.01 (negative in front): corner 0 is c - (s, s).
    EXPECT_FLOAT_EQ(2.0f + 0.1f, v[0].position.x);
    EXPECT_FLOAT_EQ(1.0f + 0.1f, v[0].position.y);
    // Corner 2 is opposite corner 0, at c + (s, s), and s is -0.1 here, so it lies to the left of
    // the centre.
    EXPECT_FLOAT_EQ(2.0f - 0.1f, v[2].position.x);
    // Zoomed elements scale by the brightness too: 2 * -0.1 * 0.5.
    EXPECT_FLOAT_EQ(1.0f + 0.1f, v[12].position.x);
    // The corners' texture coordinates: (u1, 1 - t0), (u0, 1 - t0), (u0, 1 - t1), (u1, 1 - t1).
    EXPECT_EQ(Vector2f(1.0f, 1.0f), v[0].uv);
    // The layout's t runs down from the top of the atlas while the texture's v runs up, hence the
    // 1 - t in the vertices.
    EXPECT_EQ(Vector2f(0.0f, 1.0f), v[1].uv);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), v[2].uv);
    EXPECT_EQ(Vector2f(1.0f, 0.0f), v[3].uv);
    for (const auto& vertex : v)
        EXPECT_EQ(-10.0f, vertex.position.z);
}

// A flare on the view axis has no direction to normalise, so x stands in for it. The factor 1.4 is
// close to the square root of 2, which keeps a rotated quad about as large as an unrotated one
// with the same s.
TEST(Flare, RotatedElementsPointAlongTheFlareOrAlongXOnTheAxis)
{
    CameraTestScope scope;
    Flare& flare = scope.objects.Make<Flare>(CLASS_Flare);
    flare.m_UseFog = false;
    flare.m_HalfTexelSize = Vector2f(0.0f, 0.0f);
    flare.m_Elements = {Element(0.0f, 1.0f, true)};
    Flare::FlareVertex v[4];
    // On the axis: e = 1.4 * s * (1, 0) with s = -0.1.
    flare.BuildVertices(Vector3f(0.0f, 0.0f, -10.0f), 1.0f, ColorRGBAf(1, 1, 1, 1), v);
    // Corner 0 is the centre minus e, and e is (-0.14, 0), so it lands at +0.14. Corner 1 is a
    // quarter turn further on, at (0, 0.14).
    EXPECT_NEAR(0.14f, v[0].position.x, 1e-6f);
    EXPECT_NEAR(0.0f, v[0].position.y, 1e-6f);
    EXPECT_NEAR(0.0f, v[1].position.x, 1e-6f);
    EXPECT_NEAR(0.14f, v[1].position.y, 1e-6f);
    // Off the axis along (0, 1): corner 0 lies on the line through the flare.
    flare.BuildVertices(Vector3f(0.0f, 3.0f, -10.0f), 1.0f, ColorRGBAf(1, 1, 1, 1), v);
    EXPECT_NEAR(0.0f, v[0].position.x, 1e-6f);
    // The direction is now (0, 1) and e is (0, -0.14), so corner 0 is at 3 + 0.14, on the far side
    // of the flare from the axis.
    EXPECT_NEAR(3.14f, v[0].position.y, 1e-5f);
}

// The three elements differ in one switch each from the first, so a wrong colour points to the
// factor that was applied or left out.
TEST(Flare, ElementColoursTakeTheLightColourAndTheGammaBrightness)
{
    CameraTestScope scope;
    Flare& flare = scope.objects.Make<Flare>(CLASS_Flare);
    flare.m_UseFog = false;
    flare.m_HalfTexelSize = Vector2f(0.0f, 0.0f);
    Flare::FlareElement lit = Element(0.0f, 1.0f);
    lit.m_Color = ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f);
    Flare::FlareElement unfaded = lit;
    unfaded.m_Fade = false;
    Flare::FlareElement own = lit;
    own.m_UseLightColor = false;
    flare.m_Elements = {lit, unfaded, own};
    Flare::FlareVertex v[12];
    // Brightness 0.25 is 0.537 in gamma space.
    flare.BuildVertices(Vector3f(0, 0, -5), 0.25f, ColorRGBAf(0.5f, 1.0f, 2.0f, 1.0f), v);
    // Some devices take vertex colours with red and blue exchanged. The expected values go through
    // the same exchange, so the test holds on both kinds.
    const bool swizzle = gGraphicsCaps.needsVertexColorSwizzle;
    const auto rgba = [&](const ColorRGBA32& c) { return swizzle ? ColorRGBA32(c.b, c.g, c.r, c.a) : c; };
    // Red is 1 * 0.5 * 0.537 * 255 = 68. Blue is 1 * 2 * 0.537 = 1.07, which is clamped to 255.
    // The clamp has to come after the brightness, as clamping the light first would give 137.
    // Alpha fades along with the colour.
    EXPECT_EQ(rgba(ColorRGBA32(68, 68, 255, 137)), v[0].color) << "element x light x gamma brightness";
    EXPECT_EQ(rgba(ColorRGBA32(128, 128, 255, 255)), v[4].color) << "not faded: element x light, clamped";
    EXPECT_EQ(rgba(ColorRGBA32(137, 68, 137, 137)), v[8].color) << "own colour x gamma brightness";
}

// A 16-bit index can reach 65536 vertices and a quad takes four, so the number of elements built
// has an upper limit and the surplus is dropped.
TEST(Flare, ElementsPastThoseSixteenBitQuadIndicesReachAreNotBuilt)
{
    CameraTestScope scope;
    Flare& flare = scope.objects.Make<Flare>(CLASS_Flare);
    flare.m_UseFog = false;
    flare.m_HalfTexelSize = Vector2f(0.0f, 0.0f);
    flare.m_Elements.assign(Flare::kMaxDrawnElements + 5, Element(0.0f, 1.0f));
    // Sized for the surplus elements as well, so that building too many would show as a wrong
    // count and not as a write past the end.
    std::vector<Flare::FlareVertex> v(size_t(Flare::kMaxDrawnElements + 5) * 4);
    EXPECT_EQ(4 * Flare::kMaxDrawnElements, flare.BuildVertices(Vector3f(0, 0, -5), 1.0f, ColorRGBAf(1, 1, 1, 1), v.data()));
}

// The members are built in the order declared and destroyed in reverse. The context needs the
// scope's objects, so it comes after the scope, and the device comes first so that it outlives
// both.
struct FlareScene
{
    FlareScene() : context(scope.objects)
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        gGraphicsCaps.hasNativeQuad = false;
        // Outside play unless a test says otherwise.
        wasPlaying = IsWorldPlaying();
        // Outside play one Update moves a fade by the full fade speed, so a flare of speed 1 goes
        // from 0 to 1 in a single call. Most tests below count on that.
        SetIsWorldPlaying(false);
        texture = &scope.objects.Make<Texture2D>(CLASS_Texture2D);
        texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1);
        flare = &scope.objects.Make<Flare>(CLASS_Flare);
        flare->Reset();
        flare->SetTexture(texture);
    }
    ~FlareScene()
    {
        // This body runs before the members are destroyed, so the render manager lets go of the
        // camera while the camera still exists.
        GetRenderManager().SetCurrentCamera(nullptr);
        SetIsWorldPlaying(wasPlaying);
    }
    // A camera at the origin looking along +z, with a flare layer when asked.
    Camera& MakeCamera(bool flareLayer = true)
    {
        // The object starts inactive so that the camera and its flare layer are both attached
        // before Activate enables them.
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        Camera& camera = scope.objects.Make<Camera>(CLASS_Camera);
        go.AddComponentInternal(&camera);
        if (flareLayer)
        {
            FlareLayer& layer = scope.objects.Make<FlareLayer>(CLASS_FlareLayer);
            go.AddComponentInternal(&layer);
        }
        go.Activate();
        // The newest camera becomes the current one. The rendering test relies on this when it
        // makes a second camera without a flare layer.
        GetRenderManager().SetCurrentCamera(&camera);
        return camera;
    }
    // The lens is filled in while its object is inactive, because activation is what gives it a
    // slot. Plain field writes after that would not be seen by the manager. Reset comes before the
    // writes, as it puts defaults in place, among them the ignored layers 1 and 2.
    LensFlare& MakeLensFlare(const Vector3f& position, float fadeSpeed = 1.0f, bool directional = false, int layer = 0)
    {
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        go.GetComponent<Transform>().SetPosition(position);
        go.SetLayer(layer);
        LensFlare& lens = scope.objects.Make<LensFlare>(CLASS_LensFlare);
        lens.Reset();
        lens.m_Flare = PPtr<Object>(flare->GetInstanceID());
        lens.m_FadeSpeed = fadeSpeed;
        lens.m_Directional = directional;
        go.AddComponentInternal(&lens);
        go.Activate();
        return lens;
    }
    // Returns -1 for a camera that has no fades, which no real fade can equal; 0 means faded out.
    // The lens must hold a slot, as its handle is used as the index and is -1 when it has none.
    float Fade(const Camera& camera, const LensFlare& lens) const
    {
        const std::vector<float>* fades = FlareManager::Get().GetFades(camera);
        return fades != nullptr ? (*fades)[lens.GetHandle()] : -1.0f;
    }

    FlareHaloTestDevice device;
    CameraTestScope scope;
    FlareHaloContext context;
    Texture2D* texture = nullptr;
    Flare* flare = nullptr;
    bool wasPlaying = false;
};

TEST(FlareManager, FlaresFadeInAtTheirSpeedAndOutAtHalfOfItByFullStepsOutsidePlay)
{
    FlareScene scene;
    Camera& camera = scene.MakeCamera();
    LensFlare& lens = scene.MakeLensFlare(Vector3f(0, 0, 10), 0.25f);
    ASSERT_NE(-1, lens.GetHandle());
    EXPECT_EQ(0.0f, scene.Fade(camera, lens)) << "a new camera starts faded out";
    // The fifth step repeats 1 to show that the fade stops there.
    const float in[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float expected : in)
    {
        FlareManager::Get().Update();
        EXPECT_FLOAT_EQ(expected, scene.Fade(camera, lens));
    }
    // Behind the camera's far plane: out by half the step.
    camera.SetFar(5.0f);
    // The flare is 10 units away and the far plane at 5. Half of the 0.25 step is 0.125, so the
    // fade drops from 1 to 0.875.
    FlareManager::Get().Update();
    EXPECT_FLOAT_EQ(0.875f, scene.Fade(camera, lens));

    // In play the step is the fade speed times the frame's delta time.
    TimeManager& time = scene.scope.objects.Make<TimeManager>(CLASS_TimeManager);
    // The frame time is read from the time manager in play, so one must be in the context before
    // playing is switched on.
    SetManagerPtrInContext(ManagerContext::kTimeManager, &time);
    time.SetDeltaTimeHack(0.5f);
    SetIsWorldPlaying(true);
    FlareManager::Get().Update();
    // The step is 0.25 * 0.5 = 0.125 and half of it goes out: 0.875 - 0.0625. The fade in below
    // adds the whole 0.125.
    EXPECT_FLOAT_EQ(0.8125f, scene.Fade(camera, lens));
    camera.SetFar(1000.0f);
    FlareManager::Get().Update();
    EXPECT_FLOAT_EQ(0.9375f, scene.Fade(camera, lens));
    // The context must not keep a pointer to the time manager once the scope destroys it.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
}

// The orthographic view covers x and y from -1 to 1 at any depth, so a flare at x = -1 lies
// exactly on the border. The border itself counts as outside, while -0.99 is just inside.
TEST(FlareManager, VisibilityByViewportBorderFarPlaneAndDirection)
{
    FlareScene scene;
    Camera& camera = scene.MakeCamera();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);
    camera.SetAspect(1.0f);
    // Half a turn about y points the flare's forward axis along -z. Minus that axis is +z, which
    // puts the flare in front of the camera.
    const Quaternionf backwards = AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI);
    const struct
    {
        Vector3f position;
        bool directional;
        float farPlane;
        bool visible;
        const char* what;
    } cases[] = {
        {Vector3f(0.0f, 0.0f, 50.0f), false, 100.0f, true, "centre"},
        {Vector3f(-1.0f, 0.0f, 50.0f), false, 100.0f, false, "left border"},
        {Vector3f(1.0f, 0.0f, 50.0f), false, 100.0f, false, "right border"},
        {Vector3f(0.0f, -1.0f, 50.0f), false, 100.0f, false, "bottom border"},
        {Vector3f(-0.99f, 0.99f, 50.0f), false, 100.0f, true, "inside the corner"},
        {Vector3f(0.0f, 0.0f, 150.0f), false, 100.0f, false, "beyond the far plane"},
        {Vector3f(0.0f, 0.0f, 1.0f), false, 0.5f, false, "one unit away, far plane at 0.5"},
        // A directional flare, seen one unit along minus its forward axis: no far test.
        {Vector3f(0.0f, 0.0f, 0.0f), true, 0.5f, true, "directional with the far plane at 0.5"},
    };
    for (const auto& c : cases)
    {
        camera.SetFar(c.farPlane);
        // A new flare starts at 0, so one Update leaves it at exactly 1 if visible and 0 if not.
        // Reusing a lit flare would give 0.5 for the hidden cases.
        LensFlare& lens = scene.MakeLensFlare(c.position, 1.0f, c.directional);
        if (c.directional)
            lens.GetGameObject().GetComponent<Transform>().SetRotation(backwards);
        FlareManager::Get().Update();
        EXPECT_EQ(c.visible ? 1.0f : 0.0f, scene.Fade(camera, lens)) << c.what;
        // Gives the slot back, so that the next case starts alone with a fade of 0.
        lens.SetEnabled(false);
    }
}

TEST(FlareManager, RayCastsHideFlaresBehindCollidersOnLayersThatAreNotIgnored)
{
    FlareScene scene;
    Camera& camera = scene.MakeCamera();
    BoxRaycast raycast;
    // The bounds are a centre and half-extents: the box spans z 4.9 to 5.1, between the camera at
    // the origin and the flare at z = 10.
    raycast.boxes.push_back({AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 0.1f)), 1});
    SetRaycastInterface(&raycast);
    LensFlare& lens = scene.MakeLensFlare(Vector3f(0, 0, 10));
    // Reset ignores layers 1 and 2: the box on layer 1 does not hide the flare.
    FlareManager::Get().Update();
    EXPECT_EQ(1.0f, scene.Fade(camera, lens));
    // 6 is bits 1 and 2, the ignored layers; the mask passed to the ray cast is its complement.
    EXPECT_EQ(~6u, raycast.lastMask);
    // Ignoring layer 4 alone puts layer 1 back in the mask, so the box now counts.
    lens.SetIgnoreLayers(1u << 4);
    lens.UpdateFlare();
    FlareManager::Get().Update();
    EXPECT_EQ(0.5f, scene.Fade(camera, lens)) << "hidden: fades out by half the step";
    // A box beyond the flare does not hide it.
    raycast.boxes[0].bounds = AABB(Vector3f(0, 0, 12), Vector3f(1, 1, 0.1f));
    // The ray only reaches as far as the flare. The box is first hit at about 11.9, beyond the
    // distance of 10, so BoxRaycast reports no hit.
    FlareManager::Get().Update();
    EXPECT_EQ(1.0f, scene.Fade(camera, lens));
    // Without a ray-cast interface every flare on screen counts as visible.
    raycast.boxes[0].bounds = AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 0.1f));
    // The interface is a plain pointer to a local that is destroyed before the scene, so it has to
    // be cleared within the test.
    SetRaycastInterface(nullptr);
    const int casts = raycast.casts;
    FlareManager::Get().Update();
    // The fade was already 1 and the box is back in front. Had the flare counted as hidden, it
    // would have dropped to 0.5.
    EXPECT_EQ(1.0f, scene.Fade(camera, lens));
    EXPECT_EQ(casts, raycast.casts);
}

TEST(FlareManager, SlotsAreReusedAndReEnablingAFlareLayerResetsItsCameraFades)
{
    FlareScene scene;
    Camera& camera = scene.MakeCamera();
    LensFlare& a = scene.MakeLensFlare(Vector3f(0, 0, 10));
    LensFlare& b = scene.MakeLensFlare(Vector3f(0, 0, 10));
    FlareManager::Get().Update();
    EXPECT_EQ(1.0f, scene.Fade(camera, b));
    // Kept because disabling the flare sets its handle to -1, and the freed slot is looked up by
    // the old number.
    const int handleA = a.GetHandle();
    a.SetEnabled(false);
    EXPECT_EQ(-1, a.GetHandle());
    // The slot is marked unused and stays in place, so the handle of `b` remains valid.
    EXPECT_FALSE(FlareManager::Get().GetSlots()[handleA].used);
    LensFlare& c = scene.MakeLensFlare(Vector3f(0, 0, 10));
    EXPECT_EQ(handleA, c.GetHandle()) << "the first unused slot is reused";
    // The slot's fade was 1 when `a` left it, so it must be cleared on reuse or the new flare
    // would appear at once.
    EXPECT_EQ(0.0f, scene.Fade(camera, c)) << "a reused slot starts faded out";

    FlareLayer& layer = *camera.GetGameObject().QueryComponent<FlareLayer>();
    layer.SetEnabled(false);
    EXPECT_EQ(nullptr, FlareManager::Get().GetFades(camera));
    // An Update while the layer is off must cope with a camera that has no fades.
    FlareManager::Get().Update();
    layer.SetEnabled(true);
    EXPECT_EQ(0.0f, scene.Fade(camera, b)) << "re-enabling resets the camera's fades";
}

TEST(FlareManager, AMovedFlareUpdatesItsSlotAndALightDrivesASlotOfItsOwn)
{
    FlareScene scene;
    scene.MakeCamera();
    LensFlare& lens = scene.MakeLensFlare(Vector3f(0, 0, 10));
    lens.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(1, 2, 3));
    // No Update comes in between: the move and the brightness setter below reach the slot by
    // themselves.
    EXPECT_EQ(Vector3f(1, 2, 3), FlareManager::Get().GetSlots()[lens.GetHandle()].position);
    lens.SetBrightness(0.75f);
    EXPECT_EQ(0.75f, FlareManager::Get().GetSlots()[lens.GetHandle()].brightness);

    Orvik::GameObject& go = scene.scope.objects.MakeGameObject(false);
    go.SetLayer(3);
    Light& light = scene.scope.objects.Make<Light>(CLASS_Light);
    light.Reset();
    light.SetType(kLightDirectional);
    go.AddComponentInternal(&light);
    go.Activate();
    // Set after activation, so an active light takes a slot as soon as it is given a flare.
    light.SetFlare(scene.flare);
    ASSERT_NE(-1, light.GetFlareHandle());
    const FlareManager::FlareEntry& slot = FlareManager::Get().GetSlots()[light.GetFlareHandle()];
    EXPECT_TRUE(slot.directional);
    // For a directional slot `position` holds a direction. The light is not rotated, so its
    // forward axis is +z.
    EXPECT_EQ(Vector3f(0, 0, 1), slot.position) << "the light's forward direction";
    // The slot stores the layer as a bit: layer 3 is 1 << 3 = 8. The ignored layers 1 and 2 are 2
    // + 4 = 6.
    EXPECT_EQ(8u, slot.layers);
    EXPECT_EQ(6u, slot.ignoreLayers);
    EXPECT_EQ(scene.flare->GetInstanceID(), slot.flare.GetInstanceID());
}

TEST(FlareManager, RenderFlaresSetsThePassOncePerAtlasAndDrawsEachFlareAsQuadsInCameraSpace)
{
    FlareScene scene;
    Camera& camera = scene.MakeCamera();
    scene.MakeLensFlare(Vector3f(0, 0, 10));
    scene.MakeLensFlare(Vector3f(1, 0, 10));
    Matrix4x4f view;
    // A view matrix other than the identity makes a missing restore visible. It also shows that
    // the device's matrix does not shift the vertices, as the second flare is expected at x = 1
    // and not at 2.
    view.SetTranslate(Vector3f(1, 2, 3));
    scene.device.SetViewMatrix(view);
    // No Update is called first, although both flares start faded out, so the draws expected below
    // come from this one call.
    FlareManager::Get().RenderFlares();
    EXPECT_TRUE(CompareApproximately(view, scene.device.GetViewMatrix(), 0.0f)) << "the view matrix is back after the call";
    ASSERT_EQ(2u, scene.device.chunkDraws.size());
    for (const auto& draw : scene.device.chunkDraws)
    {
        EXPECT_EQ(kPrimitiveQuads, draw.topology);
        // 24 bytes are three floats of position, a 32-bit colour and two floats of texture
        // coordinates. Four vertices are one quad, so the flare has a single element here.
        EXPECT_EQ(24u, draw.stride);
        EXPECT_EQ(4u, draw.vertexCount);
    }
    Flare::FlareVertex second[4];
    // The recorder keeps raw bytes, so they are copied into typed vertices; four of 24 bytes are
    // the 96 recorded for the chunk.
    std::memcpy(second, scene.device.chunkDraws[1].bytes.data(), sizeof(second));
    EXPECT_NEAR(-10.0f, second[0].position.z, 1e-4f) << "camera space: in front is negative z";
    EXPECT_NEAR(1.0f, Centre(second).x, 1e-4f);
    // A camera without a flare layer neither fades nor draws.
    scene.device.chunkDraws.clear();
    // This camera is now the current one. The first camera and both flares still exist, so an
    // empty recording is due to the absent flare layer alone.
    Camera& other = scene.MakeCamera(false);
    FlareManager::Get().RenderFlares();
    EXPECT_TRUE(scene.device.chunkDraws.empty());
    EXPECT_EQ(nullptr, FlareManager::Get().GetFades(other));
    (void)camera;
}
} // namespace
