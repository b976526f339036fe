// The screen-space helpers: rounding to pixels (saturating what data can
// hold), the flip to the device's origin, projecting and unprojecting points,
// pixel matrices and the matrix scope guards.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Testing/CameraTestSupport.h"

namespace
{
// The non-finite values are inputs of the rounding test. The int limits are the results it expects
// on saturation, and the flip test also feeds them in as inputs.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const int kIntMax = std::numeric_limits<int>::max();
const int kIntMin = std::numeric_limits<int>::min();

TEST(CameraUtilTest, RectfToRectIntRoundsCornersAndSaturatesWhatDataHolds)
{
    struct Case
    {
        Rectf in;
        RectInt out;
    };
    // The corners are rounded and the size is their difference: x 0.5 and width 10.2 give edges 1
    // and 11 (from 10.7), so width 10. Saturation applies to the edges and again to the
    // difference. An infinite x with width 10 puts both edges at the int maximum, leaving width 0.
    // From -3e9 to 3e9 the edges land on the two int limits, whose difference exceeds an int and
    // is held at the maximum.
    const Case cases[] = {
        {Rectf(-0.6f, 0.4f, 2.0f, 2.0f), RectInt(-1, 0, 2, 2)},
        {Rectf(400.0f, 0.0f, 400.0f, 600.0f), RectInt(400, 0, 400, 600)},
        {Rectf(0.5f, 1.49f, 10.2f, 0.0f), RectInt(1, 1, 10, 0)},
        {Rectf(-2.5f, -0.5f, 1.0f, 1.0f), RectInt(-3, 0, 2, 1)},
        // Non-finite and huge values saturate; NaN gives 0.
        {Rectf(kNaN, kNaN, kNaN, kNaN), RectInt(0, 0, 0, 0)},
        {Rectf(kInf, 0.0f, 10.0f, kInf), RectInt(kIntMax, 0, 0, kIntMax)},
        {Rectf(-kInf, 0.0f, 0.0f, 1e30f), RectInt(kIntMin, 0, 0, kIntMax)},
        {Rectf(-3e9f, 0.0f, 6e9f, 1.0f), RectInt(kIntMin, 0, kIntMax, 1)},
    };
    for (const Case& c : cases)
    {
        const RectInt r = RectfToRectInt(c.in);
        EXPECT_EQ(c.out, r) << c.in.x << " " << c.in.y << " " << c.in.width << " " << c.in.height << " -> " << r.x << " " << r.y << " "
                            << r.width << " " << r.height;
    }
}

TEST(CameraUtilTest, FlipMovesToTheTopOriginUnlessATextureIsBoundOrTheDeviceIsBottomLeft)
{
    CameraTestScope scope;
    // The flip happens only for a top-left origin, so the table depends on this setting.
    scope.device.SetBottomLeftOrigin(false);
    // The window is 600 high.
    struct Case
    {
        RectInt in;
        RectInt out;
    };
    // The new y is 600 - (y + height), so y 100 with height 200 gives 300. For y 500 and height
    // 200 that is -100, and the 100 rows beyond the edge come off the height too. Height -50 at y
    // 100 spans 50 to 100, hence y 500. In the last row y + height is -1, which gives 601.
    const Case cases[] = {
        {RectInt(0, 0, 800, 600), RectInt(0, 0, 800, 600)},
        {RectInt(10, 100, 50, 200), RectInt(10, 300, 50, 200)},
        {RectInt(0, 50, 10, 0), RectInt(0, 550, 10, 0)},
        // Reaching above the top: y clamps to 0.
        {RectInt(0, 500, 10, 200), RectInt(0, 0, 10, 100)},
        // A negative height is normalised.
        {RectInt(0, 100, 10, -50), RectInt(0, 500, 10, 50)},
        // Extreme values from data do not overflow.
        {RectInt(0, kIntMin, 10, kIntMax), RectInt(0, 601, 10, kIntMax)},
    };
    for (const Case& c : cases)
    {
        // The flip edits its argument in place, so it works on a copy of the table entry.
        RectInt r = c.in;
        FlipScreenRectIfNeeded(scope.device, r);
        EXPECT_EQ(c.out, r) << c.in.y << " " << c.in.height << " -> " << r.y << " " << r.height;
    }
    // Any non-null address serves as the bound texture here. The origin is still top-left, so only
    // the binding can keep y at 100 rather than 300.
    int bound = 0;
    scope.device.SetActiveRenderTexture(&bound);
    RectInt r(10, 100, 50, 200);
    FlipScreenRectIfNeeded(scope.device, r);
    EXPECT_EQ(RectInt(10, 100, 50, 200), r);
    // Unbinding comes before the origin change, so that the second check rests on the origin
    // alone.
    scope.device.SetActiveRenderTexture(nullptr);
    scope.device.SetBottomLeftOrigin(true);
    FlipScreenRectIfNeeded(scope.device, r);
    EXPECT_EQ(RectInt(10, 100, 50, 200), r);
}

TEST(CameraUtilTest, ProjectAndUnprojectRoundTripAndRefuseTheCameraPlane)
{
    // A camera at (1, 2, 3) looking down -z, 60 degrees, aspect 4/3.
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4x4f worldToCamera;
    InvertMatrix4x4_Full(cameraToWorld.GetPtr(), worldToCamera.GetPtr());
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 4.0f / 3.0f, 0.3f, 1000.0f);
    const Matrix4x4f worldToClip = projection * worldToCamera;
    Matrix4x4f clipToWorld;
    InvertMatrix4x4_Full(worldToClip.GetPtr(), clipToWorld.GetPtr());
    // The offset corner shows that the viewport's position is added: the centre is 100 + 400 and
    // 50 + 300. Its 4/3 shape matches the projection's aspect.
    const RectInt viewport(100, 50, 800, 600);

    Vector3f screen;
    ASSERT_TRUE(CameraProject(Vector3f(1.0f, 2.0f, -7.0f), cameraToWorld, worldToClip, viewport, screen, false));
    // Straight ahead: the viewport's centre, 10 units in front.
    EXPECT_NEAR(500.0f, screen.x, 1e-3f);
    EXPECT_NEAR(350.0f, screen.y, 1e-3f);
    EXPECT_NEAR(10.0f, screen.z, 1e-4f);

    // An off-centre point, 23 units ahead, exercises x, y and depth. The screen z written by the
    // projection is what lets the way back recover the distance.
    const Vector3f world(4.0f, -1.0f, -20.0f);
    ASSERT_TRUE(CameraProject(world, cameraToWorld, worldToClip, viewport, screen, false));
    Vector3f back;
    ASSERT_TRUE(CameraUnProject(screen, cameraToWorld, clipToWorld, viewport, back, false));
    EXPECT_NEAR(world.x, back.x, 1e-3f);
    EXPECT_NEAR(world.y, back.y, 1e-3f);
    EXPECT_NEAR(world.z, back.z, 1e-3f);

    // A point on the camera plane cannot be projected.
    Vector3f out(9.0f, 9.0f, 9.0f);
    // The point shares the camera's z of 3, so its clip w is 0 and there is nothing to divide by.
    // The output starts at 9 to prove that a refusal still writes zeros.
    EXPECT_FALSE(CameraProject(Vector3f(5.0f, 2.0f, 3.0f), cameraToWorld, worldToClip, viewport, out, false));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), out);
}

TEST(CameraUtilTest, PixelMatrixIsThePlainOrthographicOneWithoutHalfTexelOffsets)
{
    CameraTestScope scope;
    LoadPixelMatrix(Rectf(10.0f, 20.0f, 200.0f, 100.0f), scope.device, true, false);
    Matrix4x4f expected;
    // The rect is a position and a size while the matrix takes edges, so right is 10 + 200 and top
    // is 20 + 100.
    expected.SetOrtho(10.0f, 210.0f, 20.0f, 120.0f, -1.0f, 100.0f);
    EXPECT_TRUE(CompareApproximately(expected, scope.device.GetProjectionMatrix(), 1e-6f));
    EXPECT_TRUE(scope.device.GetViewMatrix().IsIdentity());
}

TEST(CameraUtilTest, NestedScopeGuardsRestoreInnermostFirstAndTheClipPlanesFollow)
{
    CameraTestScope scope;
    GfxDevice& device = scope.device;
    int clipPlanes = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("orvik_CameraWorldClipPlanes0", &clipPlanes));
    Matrix4x4f outer, middle, inner;
    outer.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    middle.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.5f, 50.0f);
    inner.SetPerspective(90.0f, 2.0f, 2.0f, 10.0f);
    device.SetProjectionMatrix(outer);
    device.SetViewMatrix(Matrix4x4f::CreateIdentity());
    SetClippingPlaneShaderProps(device);
    // This is a copy, taken while the outer matrices are set, so later updates of the parameter
    // cannot change it.
    const Vector4f outerLeft = device.GetBuiltinParamValues().GetVectorParam(clipPlanes);
    {
        DeviceMVPMatricesState first(device);
        device.SetProjectionMatrix(middle);
        {
            // This guard saves the middle projection, set after the first guard saved the outer
            // one. Each must end in reverse order to hand back the right matrix.
            DeviceViewProjMatricesState second(device);
            device.SetProjectionMatrix(inner);
        }
        EXPECT_TRUE(CompareApproximately(middle, device.GetProjectionMatrix(), 0.0f));
        // The planes now belong to the middle projection, whose left plane has x 1, z 0 and w 1.
        // Without this call the outer values would simply still be there, and the checks below
        // would prove nothing about the first guard.
        SetClippingPlaneShaderProps(device);
    }
    EXPECT_TRUE(CompareApproximately(outer, device.GetProjectionMatrix(), 0.0f));
    // The planes are not recomputed by the test before this read, so the end of the first guard
    // must have brought them back.
    const Vector4f restored = device.GetBuiltinParamValues().GetVectorParam(clipPlanes);
    EXPECT_EQ(outerLeft.x, restored.x);
    EXPECT_EQ(outerLeft.z, restored.z);
    EXPECT_EQ(outerLeft.w, restored.w);
    // The outer left plane: (cot 30°, 0, -1) normalised, through the eye.
    EXPECT_NEAR(0.8660254f, restored.x, 1e-5f);
    // Cot 30° is 1.732 and the vector (1.732, 0, -1) has length 2, giving 0.866 and -0.5. The
    // identity view keeps the eye at the origin, so w is 0.
    EXPECT_NEAR(-0.5f, restored.z, 1e-5f);
    EXPECT_NEAR(0.0f, restored.w, 1e-5f);
}
} // namespace
