// A texture written and re-applied right after an upload, through a client
// with a render thread over the recording device: the render thread uploads
// the pixels of the first upload (the storage they came from is held until
// it has run), then those of the second. The AddressSanitizer build sees any
// read of freed storage.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Testing/FactoryClientScope.h"
#include "Testing/LogCapture.h"

namespace
{
TextureRecordingDevice* s_ThreadedRealDevice = nullptr;

GfxDevice* MakeTextureRecordingRealDevice()
{
    s_ThreadedRealDevice = ORVIK_NEW(TextureRecordingDevice, kMemGfxDevice)();
    return s_ThreadedRealDevice;
}

TEST(TextureThreading, AWriteAfterAnUploadLeavesTheQueuedUploadItsPixels)
{
    for (bool threaded : {true, false})
    {
        SCOPED_TRACE(threaded ? "render thread" : "no render thread");
        KeepGfxDevices keep;
        FactoryClientScope scope(MakeTextureRecordingRealDevice);
        GfxDevice* client = scope.Create(threaded);
        ASSERT_NE(nullptr, client);
        SetGfxDevice(client);

        Texture2D* texture = NewTexture<Texture2D>("Threaded");
        ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32));
        std::vector<ColorRGBA32> first(256 * 256, ColorRGBA32(10, 20, 30, 40));
        std::vector<ColorRGBA32> second(256 * 256, ColorRGBA32(50, 60, 70, 80));
        texture->SetPixels32(0, first.data(), static_cast<int>(first.size()));
        texture->Apply(false, false);
        // At once: the render thread may not have run the first upload yet.
        texture->SetPixels32(0, second.data(), static_cast<int>(second.size()));
        texture->Apply(false, false);
        DestroySingleObject(texture);
        client->FinishRendering();

        ASSERT_EQ(2u, s_ThreadedRealDevice->uploads.size());
        EXPECT_EQ(10, s_ThreadedRealDevice->uploads[0].bytes[0]);
        EXPECT_EQ(40, s_ThreadedRealDevice->uploads[0].bytes.back());
        EXPECT_EQ(50, s_ThreadedRealDevice->uploads[1].bytes[0]);
        scope.Delete();
        s_ThreadedRealDevice = nullptr;
    }
}
} // namespace
