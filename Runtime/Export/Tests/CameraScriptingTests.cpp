// The camera seen from the C# probes of CameraProbes.cs in the runtime the
// bindings tests start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// A probe takes its objects first and its floats after them, whatever the two lists hold. {{live},
// {100, 0, 0, 1}} arrives as one object followed by four floats, so a probe's C# parameters have
// to be declared in that order.
struct ProbeArgs
{
    std::vector<MonoObject*> objects;
    std::vector<float> floats;
};

// Looks the method up by name in the CameraProbes class of the global namespace. The result is the
// raw managed object, null when the probe returned null, which the pick tests read as a miss.
MonoObject* CallCameraProbe(const char* method, const ProbeArgs& args = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "CameraProbes", method);
    for (MonoObject* object : args.objects)
        invocation.Arguments().AddObject(object);
    for (float value : args.floats)
        invocation.Arguments().AddFloat(value);
    return invocation.InvokeChecked();
}

// Only for probes that return a string, because the result goes straight into the string
// conversion. Probes report values and caught exceptions as one text, which the tests compare
// whole or search.
std::string CameraProbeText(const char* method, const ProbeArgs& args = {})
{
    return MonoStringToCppChecked(CallCameraProbe(method, args));
}

// A script's command buffer around a native one the test holds; the wrapper
// owns a reference of its own, which its finaliser or DisposeWrapper returns.
MonoObject* WrapCommandBuffer(RenderingCommandBuffer* buffer)
{
    MonoObject* wrapper = scripting_object_new(GetCommonScriptingClasses().commandBuffer);
    // Taken before the pointer is stored, so the wrapper never holds a buffer it has no reference
    // to. A new buffer goes from a count of 1 to 2 here.
    buffer->AddRef();
    ScriptingObjectWithIntPtrField<RenderingCommandBuffer>(wrapper).SetPtr(buffer);
    return wrapper;
}

// Gives the wrapper's reference back at a known moment instead of waiting for its finaliser, so a
// test can check the exact count on the next line.
void DisposeWrapper(MonoObject* wrapper)
{
    ScriptingInvocation dispose("Assembly-CSharp.dll", "", "CommandBufferProbes", "DisposeBuffer");
    dispose.Arguments().AddObject(wrapper);
    dispose.InvokeChecked();
}

void CollectGarbage()
{
    ScriptingInvocation("Assembly-CSharp.dll", "", "CommandBufferProbes", "CollectGarbage").InvokeChecked();
}

// Physics stand-in: hits whatever it is told to, and records the last pick.
class RecordingRaycast : public IRaycast
{
public:
    // The interface makes this const, hence the mutable fields. A miss is recorded like a hit, so
    // the call count tells whether physics was asked at all, not whether something was struck.
    bool Raycast(const Ray& ray, float distance, uint32_t mask, RaycastHit& hit) const override
    {
        ++calls;
        lastRay = ray;
        lastDistance = distance;
        lastMask = mask;
        // Half the range keeps the reported hit inside it: a pick over 50 units hits at 25.
        hit.distance = distance * 0.5f;
        return target != nullptr;
    }
    // Ignores the hit and answers with the target, so a test chooses the picked object simply by
    // setting that field.
    Orvik::GameObject* GetGameObjectForRaycastHit(const RaycastHit&) const override { return target; }

    Orvik::GameObject* target = nullptr;
    mutable int calls = 0;
    mutable Ray lastRay;
    mutable float lastDistance = 0.0f;
    mutable uint32_t lastMask = 0;
};

class CameraScripting : public ::testing::Test
{
protected:
    // Skipping in SetUp also keeps the test body from running, so the bodies can use the camera
    // and command buffer classes without checking them again.
    void SetUp() override
    {
        if (GetCommonScriptingClasses().camera == nullptr || GetCommonScriptingClasses().commandBuffer == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }
};
} // namespace

TEST_F(CameraScripting, StaticMembersAndTheFilterTouchNoCamera)
{
    EXPECT_EQ("31 True", CameraProbeText("StaticsAndFilter"));
}

TEST_F(CameraScripting, ColourBufferCountsOutsideOneToEightAreRefusedBeforeTheCamera)
{
    // Has to exist before the probe runs, since the errors are counted from it afterwards.
    LogCapture log;
    // Empty, null and nine buffers, on a destroyed camera: logged, never raised.
    EXPECT_EQ("ok;ok;ok;", CameraProbeText("TargetBufferCounts"));
    EXPECT_EQ(3, log.Count("Invalid color buffer count for SetTargetBuffers", LogType_Error));
}

TEST_F(CameraScripting, LayerCullDistancesNeedExactly32FloatsAndAreCopied)
{
    // Expected twice below, once for 31 floats and once for 33. The exception's type name is part
    // of the text, so a different type with the same message would fail.
    const std::string wrongLength = "OrvikEngine.OrvikException: Array needs to contain exactly 32 floats for layerCullDistances.";
    // 31 and 33 floats, a null array; 32 are copied both ways; 32 on a
    // destroyed camera.
    EXPECT_EQ(wrongLength + ";" + wrongLength + ";System.NullReferenceException:layerCullDistances is null.;32 10 62;" +
                  "System.NullReferenceException",
              CameraProbeText("LayerCullDistances"));
}

TEST_F(CameraScripting, GetAllCamerasRefusesAShortArrayAndNullsTheRestOfALongOne)
{
    const std::string seen = CameraProbeText("AllCameras");
    std::istringstream parts(seen);
    int listed = 0, length = 0;
    parts >> listed >> length;
    // The runtime may hold cameras other than the probe's, so the count has only a lower bound,
    // and the rest of the text is searched for fixed pieces rather than compared whole.
    EXPECT_GE(listed, 1);
    EXPECT_EQ(listed, length);
    EXPECT_NE(std::string::npos, seen.find(" True;System.ArgumentException:Passed in array to fill with cameras is to small to hold the "
                                           "number of cameras. Use Camera.allCamerasCount to get the needed size.;"))
        << seen;
    EXPECT_NE(std::string::npos, seen.find(";System.NullReferenceException;True True True True")) << seen;
}

TEST_F(CameraScripting, PicksCheckDistanceAndDirectionBeforeTheCameraAndUseItsMasks)
{
    MonoObject* gone = CallCameraProbe("DestroyedCamera");
    MonoObject* live = CallCameraProbe("LiveCamera");
    // The native camera behind the same wrapper, so masks set here are the ones the script's pick
    // sees.
    Camera* camera = ReadOnlyScriptingObjectOfType<Camera>(live).GetPtr();
    ASSERT_NE(nullptr, camera);
    // Without physics every pick misses.
    EXPECT_EQ(nullptr, CallCameraProbe("Pick", {{live}, {100.0f, 0.0f, 0.0f, 1.0f}}));

    RecordingRaycast physics;
    IRaycast* previous = GetRaycastInterface();
    SetRaycastInterface(&physics);
    struct Case
    {
        float distance, dx, dy, dz;
    };
    // Below single-precision epsilon, or a direction no longer than 1e-5.
    for (const Case& c : {Case{0.0f, 0, 0, 1}, Case{1e-8f, 0, 0, 1}, Case{100.0f, 0, 0, 0}, Case{100.0f, 0, 5e-6f, 0}})
        EXPECT_EQ(nullptr, CallCameraProbe("Pick", {{gone}, {c.distance, c.dx, c.dy, c.dz}})) << c.distance << " " << c.dy;
    // These picks ran on the destroyed camera yet returned null without raising, so the distance
    // and direction were judged before the camera was resolved.
    EXPECT_EQ(0, physics.calls);
    // A pick that could hit resolves the camera.
    EXPECT_EQ("System.NullReferenceException", MonoStringToCppChecked(CallCameraProbe("Pick", {{gone}, {100.0f, 0.0f, 0.0f, 2.0f}})));
    EXPECT_EQ(0, physics.calls);

    // The layers both masks share, less layer 2; the script's mask (0) is not
    // used; the direction is made unit length.
    camera->SetCullingMask(0x1Fu);
    // 0x1F and 0x36 share 0x16, which is layers 1, 2 and 4; taking out layer 2 (0x4) leaves the
    // 0x12 expected below.
    camera->SetEventMask(0x36u);
    physics.target = camera->GetGameObjectPtr();
    // The direction (0, 3, 4) has length 5, so it reaches physics as (0, 0.6, 0.8). The distance
    // stays 50 and is not scaled along with it.
    MonoObject* hit = CallCameraProbe("Pick", {{live}, {50.0f, 0.0f, 3.0f, 4.0f}});
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(hit), camera->GetGameObjectPtr()->GetInstanceID());
    EXPECT_EQ(1, physics.calls);
    EXPECT_EQ(0x12u, physics.lastMask);
    EXPECT_FLOAT_EQ(50.0f, physics.lastDistance);
    EXPECT_NEAR(0.6f, physics.lastRay.GetDirection().y, 1e-6f);
    EXPECT_NEAR(0.8f, physics.lastRay.GetDirection().z, 1e-6f);
    EXPECT_FLOAT_EQ(2.0f, physics.lastRay.GetOrigin().y);
    // The same pick with nothing to hit: the null now comes from the raycast's answer, not from an
    // argument check.
    physics.target = nullptr;
    EXPECT_EQ(nullptr, CallCameraProbe("Pick", {{live}, {50.0f, 0.0f, 3.0f, 4.0f}}));
    SetRaycastInterface(previous);
    // Comes after the last use of the native pointer, which is not valid once the camera is
    // destroyed.
    ScriptingInvocation destroy("Assembly-CSharp.dll", "", "CameraProbes", "DestroyWithObject");
    destroy.Arguments().AddObject(live);
    destroy.InvokeChecked();
}

TEST_F(CameraScripting, NullCubemapsAndCopySourcesLogAndChangeNothing)
{
    LogCapture log;
    EXPECT_EQ("False False;33", CameraProbeText("NullTargetsAndSources"));
    EXPECT_EQ(2, log.Count("Cubemap must not be null", LogType_Error));
    EXPECT_EQ(2, log.Count("Camera to copy from must not be null", LogType_Error));
}

TEST_F(CameraScripting, ScreenAndViewportRaysIgnoreDepthAndPointsRoundTrip)
{
    // The window rectangle belongs to the shared render manager. It is fixed at 200 by 100 so the
    // expected pixel values do not depend on the real window, then put back for later tests.
    const Rectf window = GetRenderManager().GetWindowRect();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 200, 100));
    EXPECT_EQ("True True;200x100 100 50 10;0 0 10", CameraProbeText("PointsAndRays"));
    GetRenderManager().SetWindowRect(window);
}

TEST_F(CameraScripting, TheObliqueMatrixReplacesTheThirdRowAndLeavesTheCamera)
{
    MonoObject* camera = CallCameraProbe("ObliqueCamera");
    Camera* native = ReadOnlyScriptingObjectOfType<Camera>(camera).GetPtr();
    ASSERT_NE(nullptr, native);
    // A copy taken before the probe runs, so the comparisons below use the projection as it was
    // beforehand.
    const Matrix4x4f p = native->GetProjectionMatrix();
    // With a = b = 0 the corner is P^-1 (0, 0, 1, 1) = (0, 0, -1, 1/far) for a
    // perspective projection, so s = 2 / (-c + d / far).
    const float c = -1.0f, d = -2.0f, far = 100.0f;
    // With c = -1, d = -2 and far = 100 this is 2 / (1 - 0.02), about 2.0408. The far value has to
    // match the far plane of the probe's camera.
    const float s = 2.0f / (-c + d / far);
    const std::string seen = CameraProbeText("Oblique", {{camera}, {0.0f, 0.0f, c, d}});
    float m[4][4];
    char same[8] = {};
    // Sixteen matrix entries, row by row, and one closing word make 17 conversions. This is an
    // ASSERT because a shorter parse would leave entries of m unset, and %7s leaves room for the
    // terminator in same.
    ASSERT_EQ(17, std::sscanf(seen.c_str(), "%f %f %f %f|%f %f %f %f|%f %f %f %f|%f %f %f %f|%7s", &m[0][0], &m[0][1], &m[0][2], &m[0][3],
                              &m[1][0], &m[1][1], &m[1][2], &m[1][3], &m[2][0], &m[2][1], &m[2][2], &m[2][3], &m[3][0], &m[3][1], &m[3][2],
                              &m[3][3], same))
        << seen;
    // The scaled plane minus the projection's fourth row. For a perspective projection that row is
    // (0, 0, -1, 0), giving about (0, 0, -1.0408, -4.0816).
    const float row2[4] = {0.0f, 0.0f, c * s - p.Get(3, 2), d * s - p.Get(3, 3)};
    for (int column = 0; column < 4; ++column)
    {
        for (int row : {0, 1, 3})
            EXPECT_NEAR(p.Get(row, column), m[row][column], 1e-4f) << row << " " << column;
        EXPECT_NEAR(row2[column], m[2][column], 1e-4f) << column;
    }
    // A point of the plane lands on the near plane: clip z = -w.
    const float point[4] = {0.3f, -0.2f, -2.0f, 1.0f};
    // The point satisfies c * z + d = 2 - 2 = 0; its x and y are arbitrary because a and b are
    // zero. The sums come to z = 2.0816 - 4.0816 = -2 and w = 2.
    float z = 0, w = 0;
    for (int k = 0; k < 4; ++k)
    {
        z += m[2][k] * point[k];
        w += m[3][k] * point[k];
    }
    EXPECT_NEAR(-w, z, 1e-4f);
    EXPECT_STREQ("True", same);
    ScriptingInvocation destroy("Assembly-CSharp.dll", "", "CameraProbes", "DestroyWithObject");
    destroy.Arguments().AddObject(camera);
    destroy.InvokeChecked();
}

TEST_F(CameraScripting, EachCommandBufferListHandsOutNewWrappersThatOwnAReference)
{
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    MonoObject* wrapper = WrapCommandBuffer(buffer);
    // Two events hold it, two lists of one event hand it out twice; the
    // probe's camera is destroyed at the end, letting go of its two.
    EXPECT_EQ("1 1 2 False False 0", CameraProbeText("CommandBuffers", {{wrapper}, {}}));
    // The test's, its wrapper's and one per handed-out wrapper, until those
    // are collected.
    EXPECT_EQ(2 + 2, buffer->GetRefCount());
    // Finalisers may need more than one collection, so this repeats until only the test's and its
    // wrapper's references remain. The limit of 20 turns a leaked reference into a failed check
    // instead of an endless loop.
    for (int i = 0; i < 20 && buffer->GetRefCount() > 2; ++i)
        CollectGarbage();
    EXPECT_EQ(2, buffer->GetRefCount());
    DisposeWrapper(wrapper);
    EXPECT_EQ(1, buffer->GetRefCount());
    buffer->Release();
}

TEST_F(CameraScripting, RemovingABufferReleasesEveryEntryOfIt)
{
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    MonoObject* wrapper = WrapCommandBuffer(buffer);
    MonoObject* camera = CallCameraProbe("LiveCamera");
    Camera* native = ReadOnlyScriptingObjectOfType<Camera>(camera).GetPtr();
    ASSERT_NE(nullptr, native);
    // The same buffer is added twice to one event, and each entry takes its own reference: 2 from
    // the test and its wrapper plus 2 entries make 4. One Detach call must then drop both.
    native->GetRenderEventsContext().AddCommandBuffer(kRenderEventBeforeSkybox, buffer);
    native->GetRenderEventsContext().AddCommandBuffer(kRenderEventBeforeSkybox, buffer);
    EXPECT_EQ(4, buffer->GetRefCount());
    CallCameraProbe("Detach", {{camera, wrapper}, {}});
    EXPECT_EQ(2, buffer->GetRefCount());
    EXPECT_EQ(0u, native->GetRenderEventsContext().GetCommandBufferCount());
    ScriptingInvocation destroy("Assembly-CSharp.dll", "", "CameraProbes", "DestroyWithObject");
    destroy.Arguments().AddObject(camera);
    destroy.InvokeChecked();
    DisposeWrapper(wrapper);
    EXPECT_EQ(1, buffer->GetRefCount());
    buffer->Release();
}

TEST_F(CameraScripting, NullBuffersAndUnknownEventsRaiseBeforeTheCameraIsTouched)
{
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    MonoObject* wrapper = WrapCommandBuffer(buffer);
    LogCapture log;
    // One camera's share of the text, ending in a bar. It is expected twice in a row, so a
    // destroyed camera that was resolved first would change the second half.
    const std::string perCamera = "System.NullReferenceException:GetRef;System.NullReferenceException:GetRef;System.ArgumentException;"
                                  "System.ArgumentException;System.ArgumentException;System.ArgumentException;System.ArgumentException|";
    // The same on a live and on a destroyed camera: the arguments are looked
    // at first.
    EXPECT_EQ(perCamera + perCamera + "0", CameraProbeText("CommandBufferArguments", {{wrapper}, {}}));
    // Still the test's reference and the wrapper's: no refused call kept one.
    EXPECT_EQ(2, buffer->GetRefCount());
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());
    DisposeWrapper(wrapper);
    buffer->Release();
}
