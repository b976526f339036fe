// The vertices of a particle draw: the billboard corners, uvs and normals of
// each render mode, the depth clamp of the quad size, sheet frames, and the
// mesh particles' copies, colours and channels. The stretched, horizontal
// and vertical modes are held to a double-precision oracle of their corners
// and normals for random particles under a turned and moved view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Testing/LogCapture.h"

namespace
{
// Particles and their per-draw colours and sizes.
struct GeometryFixture
{
    // Appends one entry to the particle arrays and one each to colors, sizes and sheet. The four
    // must stay equally long, because the drawing code reads them with the same index.
    void Add(const Vector3f& position, float size, float rotation = 0.0f, const Vector3f& velocity = Vector3f::zero)
    {
        ParticleSystemParticle record = {};
        record.position = position;
        record.velocity = velocity;
        record.axisOfRotation = Vector3f(0, 1, 0);
        record.rotation = rotation;
        record.size = size;
        record.color = ColorRGBA32(10, 20, 30, 40);
        record.lifetime = 1.0f;
        record.startLifetime = 1.0f;
        particles.AddParticle(&record);
        colors.push_back(record.color);
        sizes.push_back(size);
        // Written even when no sheet is in use, so a test can overwrite sheet[i] after adding the
        // particles.
        sheet.push_back(0.0f);
    }
    ParticleSystemParticlesTempData& Temp()
    {
        // These are bare pointers into the vectors, and a later Add may move the storage. Draw
        // therefore calls this afresh, and a result must not be kept across an Add.
        temp.color = colors.data();
        temp.size = sizes.data();
        // With no sheet in use the pointer is null and not an array of zeros.
        temp.sheetIndex = useSheet ? sheet.data() : nullptr;
        temp.particleCount = sizes.size();
        return temp;
    }
    std::vector<ParticleSystemVertex> Draw(int mode)
    {
        ParticleSystemGeomConstInputData constants;
        SetupParticleGeomConstants(constants, camera, data, nullptr, mode, tilesX, tilesY, useSheet);
        // Four vertices per particle: particle i owns 4 × i to 4 × i + 3, and the tests index the
        // result that way.
        std::vector<ParticleSystemVertex> out(4 * particles.array_size());
        Matrix4x4f viewToWorld;
        // Derived from viewMatrix at each draw. camera.viewToWorld is a separate copy, so a test
        // that turns the view has to update that one itself.
        InvertMatrix4x4_Full(camera.viewMatrix.GetPtr(), viewToWorld.GetPtr());
        DrawParticlesInternal(constants, data, camera.viewMatrix, viewToWorld, particles, Temp(), out.data(), 0, particles.array_size(),
                              mode);
        return out;
    }

    // Defaults that keep the effects apart: identity view, no size clamp, no influence of speed on
    // streak length, flat normals and no meshes. A test changes just the values it is about.
    GeometryFixture()
    {
        camera.viewMatrix.SetIdentity();
        camera.viewToWorld.SetIdentity();
        camera.orthographic = false;
        camera.farClip = 1000.0f;
        camera.farPlaneLength = 100.0f;
        camera.velocity = Vector3f::zero;
        data.renderMode = 0;
        data.sortMode = 0;
        // The perspective limit is this × farPlaneLength / farClip × depth. At depth 5 that is
        // 1000 × 100 / 1000 × 5 = 500, far above the sizes used here.
        data.maxParticleSize = 1000.0f; // no clamp unless a test sets one
        data.cameraVelocityScale = 0.0f;
        data.velocityScale = 0.0f;
        // With velocityScale at 0 a streak is 2 × size long at whatever speed, which the stretched
        // test relies on.
        data.lengthScale = 2.0f;
        data.sortingFudge = 0.0f;
        data.normalDirection = 1.0f;
        for (Mesh*& mesh : data.cachedMesh)
            mesh = nullptr;
    }

    ParticleSystemParticles particles;
    // These three run parallel to the particle arrays, one entry per particle. They stand for the
    // colours, sizes and sheet positions a draw works with, apart from those stored in the
    // particle.
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    std::vector<float> sheet;
    ParticleSystemParticlesTempData temp;
    ParticleGeomCameraInput camera;
    ParticleSystemRendererData data;
    int tilesX = 1, tilesY = 1;
    bool useSheet = false;
};

void ExpectNear(const Vector3f& want, const Vector3f& got, float tolerance, const char* what)
{
    EXPECT_NEAR(want.x, got.x, tolerance) << what;
    EXPECT_NEAR(want.y, got.y, tolerance) << what;
    EXPECT_NEAR(want.z, got.z, tolerance) << what;
}

// A view that turns and moves the world, for the modes that use its axes.
Matrix4x4f TurnedView()
{
    // Turned about a slanted axis, so no view axis lines up with a world axis and a mix-up of the
    // two spaces shows. The view has no scale, so lengths are the same in both spaces.
    Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(0.3f, 1.0f, -0.2f)), 0.9f);
    Matrix4x4f view;
    view.SetTR(Vector3f(1.5f, -2.0f, 0.5f), q);
    return view;
}
} // namespace

TEST(ParticleGeometry, BillboardCornersUvsAndTheFlatNormal)
{
    GeometryFixture f;
    f.Add(Vector3f(0, 0, -5), 2.0f);
    const std::vector<ParticleSystemVertex> v = f.Draw(kParticleRenderBillboard);
    // Corner order is top left, top right, bottom right, bottom left. Size 2 gives half a side of
    // 1 around the centre.
    const Vector3f corners[4] = {Vector3f(-1, 1, -5), Vector3f(1, 1, -5), Vector3f(1, -1, -5), Vector3f(-1, -1, -5)};
    const Vector2f uvs[4] = {Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(0, 0)};
    for (int c = 0; c < 4; ++c)
    {
        ExpectNear(corners[c], v[c].position, 1e-5f, "corner");
        EXPECT_EQ(uvs[c].x, v[c].uv.x);
        EXPECT_EQ(uvs[c].y, v[c].uv.y);
        EXPECT_EQ(uvs[c].x, v[c].nextFrame.x) << "without a sheet the next frame is the same corner";
        // z holds the blend towards the next frame, and 0 shows the current frame alone.
        EXPECT_EQ(0.0f, v[c].nextFrame.z);
        // Normal direction 1: every corner faces the camera.
        ExpectNear(Vector3f(0, 0, 1), v[c].normal, 1e-5f, "flat normal");
        EXPECT_EQ(40, v[c].color.a);
    }
    // A positive rotation turns the quad clockwise on screen: corner 0 moves
    // from the top left towards the top.
    GeometryFixture turned;
    // Corner 0 starts at 135 degrees and goes back by 0.3 radians, about 17 degrees, to 118. At a
    // radius of 1.414 that is about (-0.66, 1.25), hence the two comparisons.
    turned.Add(Vector3f(0, 0, -5), 2.0f, 0.3f);
    const std::vector<ParticleSystemVertex> t = turned.Draw(kParticleRenderBillboard);
    EXPECT_GT(t[0].position.x, -1.0f);
    EXPECT_GT(t[0].position.y, 1.0f);
}

TEST(ParticleGeometry, TheQuadSizeIsClampedByDepth)
{
    struct Case
    {
        bool orthographic;
        float farPlaneLength, depth, size, wantWidth;
    };
    // The limit is 0.5 × farPlaneLength / 1000 × depth in perspective and 0.5 × farPlaneLength in
    // orthographic views. Points in front of the camera have a negative z.
    const Case cases[] = {
        {false, 100.0f, -20.0f, 3.0f, 1.0f}, // perspective: 0.5 × 100 / 1000 × 20
        {false, 100.0f, -20.0f, 0.5f, 0.5f}, // smaller than the clamp: as it is
        {false, 100.0f, 5.0f, 3.0f, 3.0f},   // behind the camera the clamp is negative
        {true, 10.0f, -1.0f, 20.0f, 5.0f},   // orthographic: F × m at every depth
        {true, 10.0f, -500.0f, 20.0f, 5.0f},
    };
    for (const Case& c : cases)
    {
        GeometryFixture f;
        f.camera.orthographic = c.orthographic;
        f.camera.farPlaneLength = c.farPlaneLength;
        f.data.maxParticleSize = 0.5f;
        f.Add(Vector3f(0, 0, c.depth), c.size);
        const std::vector<ParticleSystemVertex> v = f.Draw(kParticleRenderBillboard);
        // Without rotation the top edge runs along x, so the difference of corners 0 and 1 is the
        // whole width.
        EXPECT_NEAR(c.wantWidth, v[1].position.x - v[0].position.x, 1e-5f) << c.depth << " " << c.size;
    }
}

TEST(ParticleGeometry, StretchedParticlesAtRestAndAtSpeed)
{
    GeometryFixture rest;
    // Without speed there is no direction to stretch in. The quad collapses to a line of one size
    // along view x, from 0.5 to -0.5, and covers no area.
    rest.Add(Vector3f(0, 0, -5), 1.0f);
    const std::vector<ParticleSystemVertex> r = rest.Draw(kParticleRenderStretchedBillboard);
    ExpectNear(r[0].position, r[1].position, 1e-6f, "head and tail coincide");
    ExpectNear(Vector3f(0.5f, 0, -5), r[0].position, 1e-6f, "along the view x axis");
    ExpectNear(Vector3f(-0.5f, 0, -5), r[3].position, 1e-6f, "along the view x axis");

    GeometryFixture fast;
    // The tail lies at position - velocity × (size × lengthScale / speed). Here that factor is 1 ×
    // 2 / 10 = 0.2, which moves the tail by (0, -2, 0).
    fast.Add(Vector3f(1, 0, -5), 1.0f, 0.0f, Vector3f(0, 10, 0));
    const std::vector<ParticleSystemVertex> s = fast.Draw(kParticleRenderStretchedBillboard);
    // Corners 0 and 3 form the head and 1 and 2 the tail, so their midpoints give the two ends of
    // the streak.
    const Vector3f head = 0.5f * (s[0].position + s[3].position);
    const Vector3f tail = 0.5f * (s[1].position + s[2].position);
    ExpectNear(Vector3f(1, 0, -5), head, 1e-5f, "head at the particle");
    ExpectNear(Vector3f(1, -2, -5), tail, 1e-5f, "tail two units against the velocity");
    EXPECT_NEAR(1.0f, Magnitude(s[0].position - s[3].position), 1e-5f) << "the streak is one size wide";
    EXPECT_EQ(0.0f, s[0].uv.x) << "u runs from the head";
    EXPECT_EQ(1.0f, s[1].uv.x) << "to the tail";

    // The camera's velocity is taken off: a camera moving with the particle
    // leaves it at rest.
    GeometryFixture following;
    // The relative velocity is 10 - 1 × 10 = 0, so the quad collapses as it does for a resting
    // particle.
    following.data.cameraVelocityScale = 1.0f;
    following.camera.velocity = Vector3f(0, 10, 0);
    following.Add(Vector3f(1, 0, -5), 1.0f, 0.0f, Vector3f(0, 10, 0));
    const std::vector<ParticleSystemVertex> c = following.Draw(kParticleRenderStretchedBillboard);
    ExpectNear(c[0].position, c[1].position, 1e-5f, "at rest relative to the camera");
}

TEST(ParticleGeometry, HorizontalBillboardLiesInTheWorldsXZPlaneWithSideSizeOverRootTwo)
{
    GeometryFixture f;
    f.camera.viewMatrix = TurnedView();
    // Has to follow each change of viewMatrix. This test also uses it to bring the corners back to
    // world space.
    InvertMatrix4x4_Full(f.camera.viewMatrix.GetPtr(), f.camera.viewToWorld.GetPtr());
    f.Add(Vector3f(2, 3, -4), 2.0f);
    const std::vector<ParticleSystemVertex> v = f.Draw(kParticleRenderHorizontalBillboard);
    Vector3f world[4];
    // The vertices come out in view space, so they are turned back before being compared with
    // world axes.
    for (int c = 0; c < 4; ++c)
        world[c] = f.camera.viewToWorld.MultiplyPoint3(v[c].position);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_NEAR(3.0f, world[c].y, 1e-4f) << "corner " << c << " in the x-z plane";
        // Half the size is measured along the diagonal in this mode. Size 2 puts the corners at
        // radius 1, so neighbours are √2 apart and not 2.
        EXPECT_NEAR(std::sqrt(2.0f), Magnitude(world[(c + 1) % 4] - world[c]), 1e-4f) << "side " << c;
    }
}

TEST(ParticleGeometry, SheetFramesCountRowsFromTheTop)
{
    GeometryFixture f;
    f.useSheet = true;
    f.tilesX = 4;
    f.tilesY = 2;
    f.Add(Vector3f(0, 0, -5), 1.0f);
    f.Add(Vector3f(0, 0, -5), 1.0f);
    // The position in the sheet runs from 0 to 1 and is multiplied by the 4 × 2 = 8 frames.
    f.sheet[0] = 0.3f;
    f.sheet[1] = 0.9f; // the last frame: the next one lies below the sheet
    const std::vector<ParticleSystemVertex> v = f.Draw(kParticleRenderBillboard);
    // H = 2.4: frame 2 (left 0.5, bottom 0.5), next frame 3, blend 0.4.
    const float wantUV[4][2] = {{0.5f, 1.0f}, {0.75f, 1.0f}, {0.75f, 0.5f}, {0.5f, 0.5f}};
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_FLOAT_EQ(wantUV[c][0], v[c].uv.x) << c;
        EXPECT_FLOAT_EQ(wantUV[c][1], v[c].uv.y) << c;
        // The next frame is one column to the right, which is 1/4 of the width. The row stays the
        // same, as frames 2 and 3 are both in the top row.
        EXPECT_FLOAT_EQ(wantUV[c][0] + 0.25f, v[c].nextFrame.x) << c;
        EXPECT_FLOAT_EQ(wantUV[c][1], v[c].nextFrame.y) << c;
        EXPECT_NEAR(0.4f, v[c].nextFrame.z, 1e-5f);
        EXPECT_EQ(0.0f, v[c].nextFrame.w);
    }
    // Frame 7 is the bottom right; frame 8 is not wrapped.
    EXPECT_FLOAT_EQ(0.75f, v[4 + 3].uv.x);
    EXPECT_FLOAT_EQ(0.0f, v[4 + 3].uv.y);
    EXPECT_FLOAT_EQ(0.0f, v[4 + 3].nextFrame.x);
    EXPECT_FLOAT_EQ(-0.5f, v[4 + 3].nextFrame.y);
}

TEST(ParticleGeometry, NormalsBendTowardsTheCorners)
{
    GeometryFixture f;
    f.camera.viewMatrix = TurnedView();
    InvertMatrix4x4_Full(f.camera.viewMatrix.GetPtr(), f.camera.viewToWorld.GetPtr());
    // At 0 nothing of the direction towards the camera is left. The normal is the corner's own
    // diagonal, turned from view to world space.
    f.data.normalDirection = 0.0f;
    f.Add(Vector3f(0, 0, -5), 1.0f);
    const std::vector<ParticleSystemVertex> v = f.Draw(kParticleRenderBillboard);
    ExpectNear(f.camera.viewToWorld.MultiplyVector3(Vector3f(-0.70710677f, 0.70710677f, 0)), v[0].normal, 1e-5f, "corner 0 bent");

    GeometryFixture half;
    // A value of 0.5 stands for 45 degrees between the corner's diagonal and the direction to the
    // camera. The expected normal is then about (-0.5, 0.5, 0.707).
    half.data.normalDirection = 0.5f;
    half.Add(Vector3f(0, 0, -5), 1.0f);
    const std::vector<ParticleSystemVertex> h = half.Draw(kParticleRenderBillboard);
    const float s = std::sin(0.7853982f), c = std::cos(0.7853982f);
    ExpectNear(Vector3f(-0.70710677f * c, 0.70710677f * c, s), h[0].normal, 1e-5f, "halfway, not normalised");
}

TEST(ParticleGeometry, StretchedHorizontalAndVerticalMatchTheirFormulas)
{
    // The reference values are worked out in double, so rounding in the oracle stays far below the
    // tolerance of 2e-4.
    struct V3
    {
        double x, y, z;
    };
    // With translate false the fourth column is left out, which is right for directions such as
    // velocities and axes. Positions need it.
    auto mulPoint = [](const Matrix4x4f& m, const V3& p, bool translate)
    {
        V3 r;
        double* out[3] = {&r.x, &r.y, &r.z};
        for (int row = 0; row < 3; ++row)
            *out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + (translate ? m.Get(row, 3) : 0.0);
        return r;
    };
    auto sub = [](V3 a, V3 b) { return V3{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto add = [](V3 a, V3 b) { return V3{a.x + b.x, a.y + b.y, a.z + b.z}; };
    auto scale = [](V3 a, double s) { return V3{a.x * s, a.y * s, a.z * s}; };
    auto length = [](V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); };
    auto cross = [](V3 a, V3 b) { return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };

    // A fixed seed, so a failure comes back with the same particle number.
    Rand random(77);
    for (int mode = 1; mode <= 3; ++mode)
    {
        GeometryFixture f;
        f.camera.viewMatrix = TurnedView();
        InvertMatrix4x4_Full(f.camera.viewMatrix.GetPtr(), f.camera.viewToWorld.GetPtr());
        // The camera's velocity and all the scales are nonzero here, so a term dropped from the
        // formulas would show up in the corners or normals.
        f.camera.velocity = Vector3f(0.5f, -1.0f, 2.0f);
        f.data.cameraVelocityScale = 0.5f;
        f.data.velocityScale = 0.1f;
        f.data.lengthScale = 1.5f;
        f.data.normalDirection = 0.3f;
        for (int i = 0; i < 50; ++i)
        {
            // World positions within 5 units in x and y and at z from -10 to -15. The sizes below
            // lie between 0.2 and 1.2 and the rotations within 3 radians either way.
            const Vector3f p((2.0f * random.GetFloat() - 1.0f) * 5, (2.0f * random.GetFloat() - 1.0f) * 5,
                             -10.0f - 5.0f * random.GetFloat());
            const Vector3f vel((2.0f * random.GetFloat() - 1.0f) * 4, (2.0f * random.GetFloat() - 1.0f) * 4,
                               (2.0f * random.GetFloat() - 1.0f) * 4);
            f.Add(p, 0.2f + random.GetFloat(), (2.0f * random.GetFloat() - 1.0f) * 3.0f, vel);
        }
        const std::vector<ParticleSystemVertex> got = f.Draw(mode);
        const Matrix4x4f& view = f.camera.viewMatrix;
        for (size_t i = 0; i < f.particles.array_size(); ++i)
        {
            const Vector3f& fp = f.particles.position[i];
            const V3 P = mulPoint(view, V3{fp.x, fp.y, fp.z}, true);
            const double w = 0.5 * f.sizes[i];
            V3 want[4];
            V3 offsets[4];
            V3 towards;
            if (mode == 1)
            {
                const Vector3f& fv = f.particles.velocity[i];
                // The same numbers as f.camera.velocity above, and the 0.5 in the next line is
                // cameraVelocityScale. Both places have to change together.
                const V3 cam = mulPoint(view, V3{0.5, -1.0, 2.0}, false);
                const V3 v = sub(mulPoint(view, V3{fv.x, fv.y, fv.z}, false), scale(cam, 0.5));
                // L multiplies the velocity, so dividing by the speed makes the first part a fixed
                // length and the second one grow with speed. Size 1 at speed 3 gives 0.5 + 0.1 =
                // 0.6, a streak of 1.8 units.
                const double L = f.sizes[i] * 1.5 / length(v) + 0.1;
                const V3 T = sub(P, scale(v, L));
                // Points across the streak as seen from the eye: it is the x and y part of the
                // normal of the plane through eye, head and tail. With z at 0 the width stays
                // parallel to the screen.
                V3 K{P.z * T.y - P.y * T.z, P.x * T.z - P.z * T.x, 0.0};
                K = scale(K, 1.0 / length(K));
                want[0] = add(P, scale(K, w));
                want[1] = add(T, scale(K, w));
                want[2] = sub(T, scale(K, w));
                want[3] = sub(P, scale(K, w));
                // Normals bend sideways only: head and tail on the same side share an offset.
                offsets[0] = offsets[1] = K;
                offsets[2] = offsets[3] = scale(K, -1.0);
                towards = mulPoint(f.camera.viewToWorld, V3{0, 0, 1}, false);
            }
            else
            {
                V3 X, Y;
                if (mode == 2)
                {
                    // World -x and z, both turned into view space, span the horizontal quad. Their
                    // cross product points along world y.
                    X = mulPoint(view, V3{-1, 0, 0}, false);
                    Y = mulPoint(view, V3{0, 0, 1}, false);
                }
                else
                {
                    const V3 g = mulPoint(view, V3{0, 0, 1}, false);
                    V3 h = cross(V3{0, 1, 0}, g);
                    // The cross product with y leaves h level but not of length 1. Without the
                    // division the quad would come out too narrow.
                    h = scale(h, 1.0 / length(h));
                    X = mulPoint(view, h, false);
                    Y = mulPoint(view, V3{0, 1, 0}, false);
                }
                // The extra 45 degrees put the corners on the diagonals of X and Y. At rotation 0
                // corner 0 lies along (X + Y) / √2, and the side is size / √2.
                const double phi = f.particles.rotation[i] + 0.7853982;
                const V3 e0 = add(scale(X, std::cos(phi)), scale(Y, std::sin(phi)));
                const V3 e1 = sub(scale(Y, std::cos(phi)), scale(X, std::sin(phi)));
                // Corners 0 and 2 lie opposite each other along e0, and corners 1 and 3 along e1,
                // a quarter turn further.
                want[0] = add(P, scale(e0, w));
                want[1] = add(P, scale(e1, w));
                want[2] = sub(P, scale(e0, w));
                want[3] = sub(P, scale(e1, w));
                offsets[0] = e0;
                offsets[1] = e1;
                offsets[2] = scale(e0, -1.0);
                offsets[3] = scale(e1, -1.0);
                const V3 n = cross(X, Y);
                towards = scale(n, 1.0 / length(n));
            }
            // Normals: the base towards the camera or off the quad's plane,
            // bent towards each corner (bend 1 in these modes).
            const double theta = 0.3 * 90.0 * 0.017453292;
            for (int c = 0; c < 4; ++c)
            {
                // The offsets are in view space and go through viewToWorld, as the drawn normals
                // are in world space.
                const V3 n =
                    add(scale(towards, std::sin(theta)), scale(mulPoint(f.camera.viewToWorld, offsets[c], false), std::cos(theta)));
                const Vector3f& gn = got[4 * i + c].normal;
                EXPECT_NEAR(n.x, gn.x, 2e-4) << "mode " << mode << " particle " << i << " normal " << c;
                EXPECT_NEAR(n.y, gn.y, 2e-4) << "mode " << mode << " particle " << i << " normal " << c;
                EXPECT_NEAR(n.z, gn.z, 2e-4) << "mode " << mode << " particle " << i << " normal " << c;
                const Vector3f& g = got[4 * i + c].position;
                EXPECT_NEAR(want[c].x, g.x, 2e-4) << "mode " << mode << " particle " << i << " corner " << c;
                EXPECT_NEAR(want[c].y, g.y, 2e-4) << "mode " << mode << " particle " << i << " corner " << c;
                EXPECT_NEAR(want[c].z, g.z, 2e-4) << "mode " << mode << " particle " << i << " corner " << c;
            }
        }
    }
}

TEST(ParticleGeometry, AModeOutsideTheBillboardsWritesNothing)
{
    GeometryFixture f;
    f.Add(Vector3f(0, 0, -5), 1.0f);
    for (int mode : {-1, 4, 5})
    {
        std::vector<ParticleSystemVertex> out(4);
        // A known pattern in every byte, so that a single write by the draw call can be seen.
        std::memset(static_cast<void*>(out.data()), 0x5A, sizeof(ParticleSystemVertex) * 4);
        ParticleSystemGeomConstInputData constants;
        // The constants are set up for mode 0, a valid one. Only the mode given to the draw call
        // is out of range, and that call alone is under test.
        SetupParticleGeomConstants(constants, f.camera, f.data, nullptr, 0, 1, 1, false);
        DrawParticlesInternal(constants, f.data, f.camera.viewMatrix, f.camera.viewToWorld, f.particles, f.Temp(), out.data(), 0, 1, mode);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(out.data());
        for (size_t b = 0; b < sizeof(ParticleSystemVertex) * 4; ++b)
            ASSERT_EQ(0x5A, bytes[b]) << "mode " << mode;
    }
}

namespace
{
// A three-vertex mesh view with a colour per vertex.
struct MeshViewFixture
{
    // The pointers of the view lead into this object's own arrays, which are initialised before
    // the constructor body runs. A copied fixture would still point at the one it was copied from.
    MeshViewFixture()
    {
        // Fields that are not set below stay null or zero.
        std::memset(&view, 0, sizeof(view));
        view.positions = reinterpret_cast<const uint8_t*>(positions);
        view.positionStride = sizeof(Vector3f);
        view.normals = reinterpret_cast<const uint8_t*>(normals);
        view.normalStride = sizeof(Vector3f);
        view.tangents = reinterpret_cast<const uint8_t*>(tangents);
        view.tangentStride = 4 * sizeof(float);
        view.colors = colors;
        view.colorStride = 4;
        view.texCoords[0] = reinterpret_cast<const uint8_t*>(uvs);
        view.texCoordStride[0] = 2 * sizeof(float);
        view.texCoordDimension[0] = 2;
        // The other uv slots get a valid pointer, but their stride and dimension stay 0.
        for (int j = 1; j < 4; ++j)
            view.texCoords[j] = reinterpret_cast<const uint8_t*>(uvs);
        view.vertexCount = 3;
        layout = VertexLayouts::kVertexChannelsDefault;
    }
    Vector3f positions[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    float tangents[12] = {1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1};
    // Opaque white, zero in every channel, and 127 in every channel: the two ends and the middle
    // of the modulation by the particle's colour.
    uint8_t colors[12] = {255, 255, 255, 255, 0, 0, 0, 0, 127, 127, 127, 127};
    float uvs[6] = {0.25f, 0.75f, 1, 1, 0, 0};
    ParticleMeshData view;
    VertexChannelsLayout layout;
};
} // namespace

TEST(ParticleGeometry, MeshCopiesCarryTheirChannelsAndModulatedColours)
{
    MeshViewFixture m;
    Matrix4x4f tr;
    // A quarter turn about z and a shift of 5 along x. The scaled copy below doubles the turned
    // axes and leaves the shift alone, so positions and normals can be told apart by their
    // lengths.
    tr.SetTR(Vector3f(5, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
    Matrix4x4f scaled = tr;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            scaled.Get(r, c) *= 2.0f;
    // Position, normal, colour, uv0 widened to three, tangent: 56 bytes.
    m.layout.channels[kShaderChannelTexCoord0].dimension = 3;
    // Filled with 0xEE so that the zero expected in the widened uv must have been written and was
    // not there before.
    std::vector<uint8_t> out(3 * 56, 0xEE);
    uint8_t* cursor = out.data();
    // The cursor is moved past what was written, so one call can follow another in the same
    // buffer. Three vertices of 56 bytes have to bring it exactly to the end.
    TransformParticleMeshForMask(3, m.view, ColorRGBA32(10, 20, 30, 40), m.layout, 1, scaled, tr, cursor);
    EXPECT_EQ(out.data() + out.size(), cursor);
    float f[15];
    // One copy is laid out as position at 0, normal at 12, colour at 24, uv at 28 and tangent at
    // 40. Vertex (1, 0, 0) doubled and turned becomes (0, 2, 0), and the shift makes it (5, 2, 0).
    std::memcpy(f, out.data(), 12);
    EXPECT_NEAR(5.0f, f[0], 1e-5f);
    EXPECT_NEAR(2.0f, f[1], 1e-5f) << "the size scales, the quarter turn maps x to y";
    std::memcpy(f, out.data() + 12, 12);
    EXPECT_NEAR(1.0f, f[2], 1e-5f) << "the normal is turned, not scaled";
    const uint8_t* colour = out.data() + 24;
    EXPECT_EQ(10, colour[0]) << "a white vertex gives the particle colour";
    EXPECT_EQ(40, colour[3]);
    std::memcpy(f, out.data() + 28, 12);
    EXPECT_EQ(0.25f, f[0]);
    EXPECT_EQ(0.75f, f[1]);
    EXPECT_EQ(0.0f, f[2]) << "padded with zeros up to the layout";
    std::memcpy(f, out.data() + 40, 16);
    EXPECT_NEAR(1.0f, f[1], 1e-5f) << "the tangent is turned";
    EXPECT_EQ(-1.0f, f[3]) << "its w kept";
    EXPECT_EQ(0, out[56 + 24]) << "a black vertex gives 0";
    EXPECT_EQ(0, out[56 + 27]);
    // The vertex channel plus 1 multiplies the particle's, then 8 bits are dropped: (127 + 1) × 30
    // >> 8 = 15. The added 1 lets white keep the colour, as 256 × 10 >> 8 = 10. Offset 112 + 26 is
    // the blue of the third vertex.
    EXPECT_EQ((128 * 30) >> 8, out[112 + 26]);

    // Neither normals nor tangents: position, colour, uv0 only.
    m.layout.channels[kShaderChannelTexCoord0].dimension = 2;
    // Position 12, colour 4 and uv 8 make 24 bytes, so the colour now follows the position at
    // offset 12.
    std::vector<uint8_t> small(3 * 24);
    cursor = small.data();
    TransformParticleMeshForMask(0, m.view, ColorRGBA32(10, 20, 30, 40), m.layout, 1, scaled, tr, cursor);
    EXPECT_EQ(small.data() + small.size(), cursor);
    EXPECT_EQ(10, small[12]);

    LogCapture log;
    uint8_t* unchanged = small.data();
    // Mask 2 is refused: one message is logged and the cursor stays put, so a caller can see that
    // nothing was added.
    TransformParticleMeshForMask(2, m.view, ColorRGBA32(), m.layout, 1, scaled, tr, unchanged);
    EXPECT_EQ(small.data(), unchanged);
    EXPECT_EQ(1, log.Count("Invalid normalTangentMask"));
}

TEST(ParticleGeometry, MeshParticlesTurnAboutTheirAxisWithAFallBack)
{
    GeometryFixture f;
    f.Add(Vector3f(1, 2, 3), 2.0f, 3.1415927f);
    // The axis array has to be switched on before an element of it is written.
    f.particles.SetUsesAxisOfRotation();
    f.particles.axisOfRotation[0] = Vector3f::zero; // falls back to y
    Matrix4x4f m, tr;
    ParticleMeshMatrices(f.particles, f.Temp(), 0, m, tr);
    // The half turn takes (1, 0, 0) to (-1, 0, 0), and the position (1, 2, 3) makes it (0, 2, 3).
    // With size 2 it is (-2, 0, 0) first, so the other matrix gives (-1, 2, 3).
    ExpectNear(Vector3f(0, 2, 3), tr.MultiplyPoint3(Vector3f(1, 0, 0)), 1e-5f, "a half turn about y");
    ExpectNear(Vector3f(-1, 2, 3), m.MultiplyPoint3(Vector3f(1, 0, 0)), 1e-5f, "scaled by the size");
    f.particles.axisOfRotation[0] = Vector3f(0, 0, 5);
    ParticleMeshMatrices(f.particles, f.Temp(), 0, m, tr);
    ExpectNear(Vector3f(0, 2, 3), tr.MultiplyPoint3(Vector3f(1, 0, 0)), 1e-5f, "about the normalised z axis");
    // The point (1, 0, 0) lands in the same place for a half turn about y or z. This second point
    // tells them apart: about y it would stay at (1, 3, 3).
    ExpectNear(Vector3f(1, 1, 3), tr.MultiplyPoint3(Vector3f(0, 1, 0)), 1e-5f, "about the normalised z axis");
}

TEST(ParticleGeometry, AMeshChoiceOnABoundaryTakesTheLowerMesh)
{
    struct Case
    {
        float value;
        int count, want;
    };
    // Mesh i covers the values above i / count up to and including (i + 1) / count, and 0 belongs
    // to mesh 0. nextafter gives the closest float above a boundary, where the choice must already
    // change.
    const float third = 1.0f / 3.0f;
    const Case cases[] = {
        {third, 3, 0}, {std::nextafter(third, 1.0f), 3, 1}, {2.0f * third, 3, 1}, {1.0f, 3, 2}, {0.0f, 4, 0},
        {0.5f, 2, 0},  {std::nextafter(1.0f, 2.0f), 3, 0}, // matches none: mesh 0
        {0.9f, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, ChooseParticleMeshByValue(c.value, c.count)) << c.value << " of " << c.count;
}

TEST(ParticleGeometry, MeshChoiceSpreadsParticlesOverTheMeshes)
{
    // Every seed picks one of the meshes; with three meshes each gets about
    // a third, and one mesh is always mesh 0.
    int counts[3] = {0, 0, 0};
    // Neighbouring seeds are used on purpose: the choice must spread even seeds that differ by 1.
    for (uint32_t seed = 0; seed < 3000; ++seed)
    {
        EXPECT_EQ(0, ChooseParticleMesh(seed, 1));
        const int chosen = ChooseParticleMesh(seed, 3);
        // ASSERT and not EXPECT, as a value out of range would be used as an index into counts
        // just below.
        ASSERT_GE(chosen, 0);
        ASSERT_LT(chosen, 3);
        ++counts[chosen];
    }
    // An even random choice would vary by about 26 around 1000, since √(3000 × 1/3 × 2/3) is 25.8.
    // The margin of 120 is more than four times that.
    for (int count : counts)
        EXPECT_NEAR(1000, count, 120);
}
