// The script-side camera lists with the real managed runtime: unique names
// and flags as managed strings, the registry's devices appended, and the
// names still readable after collections that move young objects.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "PlatformDependent/Linux/Video/WebCamTexture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Video/Tests/VideoTestSupport.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// Kept for the whole process: the managed runtime stays up after the suite ends, and it must not
// be started a second time.
bool s_RuntimeStarted = false;

// Starts the managed runtime once for the suite and gives each test its own cameras, which
// TearDown removes. Registered devices are not cleared here, so a test that registers some has to
// unregister them.
class WebCamDeviceListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (s_RuntimeStarted)
            return;
        // Strings need no more than the core library.
        const std::string data = MakeTempFolder(GetTestHome(), "webcam-lists");
        const std::string managed = GetTestPath("ORVIK_VIDEO_TEST_MANAGED");
        // The temporary data folder gets a link to the managed assemblies, so the runtime finds
        // them at data/Managed without a copy.
        ASSERT_EQ(0, symlink(managed.c_str(), (data + "/Managed").c_str()));
        ASSERT_TRUE(InitializeMonoFromMain({data + "/Managed"}, data + "/Managed/etc", 0, nullptr, false));
        // Set after both steps have passed, because a failed ASSERT returns from this function
        // before it.
        s_RuntimeStarted = true;
    }
    void SetUp() override { RegisterVideoTestClassesOnce(); }
    void TearDown() override { VideoCapture::RemoveSyntheticDevices(); }
    static void AddCamera(const std::string& name, int position)
    {
        VideoCapture::DeviceDescription device;
        device.name = name;
        device.position = position;
        device.sizes = {{320, 240}};
        VideoCapture::AddSyntheticDevice(device);
    }
    // Reads the managed string anew at each call, so a check after a collection tests the
    // reference as it is then.
    static std::string Name(const MonoWebCamDevice& device) { return scripting_cpp_string_for(device.name); }
};

TEST_F(WebCamDeviceListTest, CamerasListWithUniqueManagedNamesAndTheirFlags)
{
    AddCamera("X", VideoCapture::kPositionBack);
    AddCamera("X", VideoCapture::kPositionFront);
    AddCamera("Camera", VideoCapture::kPositionUnspecified);
    MonoWebCamDevices devices;
    WebCamTexture::GetDeviceNames(devices, true);
    ASSERT_EQ(3u, devices.size());
    EXPECT_EQ("X", Name(devices[0]));
    EXPECT_EQ(0, devices[0].flags);
    EXPECT_EQ("X 1", Name(devices[1]));
    EXPECT_EQ(kWebCamFrontFacing, devices[1].flags);
    EXPECT_EQ("Camera", Name(devices[2]));

    // Collections with many young objects between: the names stay where
    // the list points.
    for (int round = 0; round < 3; ++round)
    {
        // The strings are dropped at once. Their number makes allocation reuse the memory for
        // young objects, where a name that was not kept alive would be overwritten or moved.
        for (int i = 0; i < 20000; ++i)
            scripting_string_new("churn churn churn");
        // The first two rounds pass 0 and the last passes 1, so the names have to outlast both
        // kinds of collection.
        scripting_gc_collect(round == 2 ? 1 : 0);
    }
    EXPECT_EQ("X", Name(devices[0]));
    EXPECT_EQ("X 1", Name(devices[1]));
    EXPECT_EQ("Camera", Name(devices[2]));

    // A fresh call empties the list first.
    VideoCapture::RemoveSyntheticDevices();
    // The list still holds three entries from before, so an empty result shows that the call
    // clears it even when there is no camera to add.
    WebCamTexture::GetDeviceNames(devices, false);
    EXPECT_TRUE(devices.empty());
}

TEST_F(WebCamDeviceListTest, RegisteredDevicesAppendOnlyNamesNotYetListed)
{
    AddCamera("X", VideoCapture::kPositionBack);
    // Registered as front facing while the camera "X" faces back, so the flag below shows which
    // entry the list kept. The factories are null because this test makes no textures from them.
    RegisterWebCamDevice("X", true, nullptr);
    RegisterWebCamDevice("Y", true, nullptr);
    RegisterWebCamDevice("Z", false, nullptr);
    MonoWebCamDevices devices;
    WebCamTexture::GetDeviceNames(devices, true);
    // Adds to the list where GetDeviceNames replaces it, so the cameras have to be listed first.
    GetRegisteredWebCamDevices(devices);
    ASSERT_EQ(3u, devices.size());
    EXPECT_EQ("X", Name(devices[0]));
    EXPECT_EQ(0, devices[0].flags) << "the camera's own entry stays";
    EXPECT_EQ("Y", Name(devices[1]));
    EXPECT_EQ(kWebCamFrontFacing, devices[1].flags);
    EXPECT_EQ("Z", Name(devices[2]));
    EXPECT_EQ(0, devices[2].flags);
    // All three names are already listed, so a second call adds nothing.
    GetRegisteredWebCamDevices(devices);
    EXPECT_EQ(3u, devices.size());
    // The registry outlives the test, and leftover names would appear in later lists.
    for (const char* name : {"X", "Y", "Z"})
        UnregisterWebCamDevice(name);
}
} // namespace
