// Creating, replacing and destroying the graphics device.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
int s_Destroyed = 0;

class CountingDevice : public GfxDevice
{
public:
    ~CountingDevice() override { ++s_Destroyed; }
};

GfxDevice* CreateCountingDevice()
{
    return ORVIK_NEW(CountingDevice, kMemGfxDevice)();
}

GfxDevice* CreateNothing()
{
    return nullptr;
}

TEST(GfxDevice, NullDeviceDoesNothingAndCannotReadPixels)
{
    ASSERT_FALSE(IsGfxDevice());
    ASSERT_TRUE(InitializeGfxDevice());
    ASSERT_TRUE(IsGfxDevice());
    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(&device, &GetRealGfxDevice());
    EXPECT_EQ(kGfxRendererNull, device.GetRenderer());
    EXPECT_TRUE(device.IsValidState());
    EXPECT_EQ(kPresentBeforeUpdate, device.GetPresentMode());
    device.BeginFrame();
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
    EXPECT_FALSE(device.IsInsideFrame());
    unsigned char pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(device.CaptureScreenshot(0, 0, 1, 1, pixel));
    EXPECT_EQ(1, pixel[0]);
    EXPECT_TRUE(gGraphicsCaps.CheckGPUSupported().empty());
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
}

TEST(GfxDevice, CreatorIsUsedAndItsDeviceFreed)
{
    SetGfxDeviceCreator(CreateCountingDevice);
    s_Destroyed = 0;
    ASSERT_TRUE(InitializeGfxDevice());
    GfxDevice* created = &GetGfxDevice();
    // A second initialisation keeps the current device.
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(created, &GetGfxDevice());
    DestroyGfxDevice();
    EXPECT_EQ(1, s_Destroyed);

    SetGfxDeviceCreator(CreateNothing);
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(IsGfxDevice());
    SetGfxDeviceCreator(nullptr);
}

TEST(GfxDevice, InstalledDeviceStaysTheCallersOwn)
{
    s_Destroyed = 0;
    CountingDevice device;
    SetGfxDevice(&device);
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(&device, &GetGfxDevice());
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(0, s_Destroyed);
}
} // namespace
