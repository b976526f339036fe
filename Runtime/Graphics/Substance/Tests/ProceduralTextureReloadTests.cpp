// A baked procedural texture loaded from a file: its pixels are uploaded once
// and dropped, and after a device loss it reads itself back from the file to
// upload them again.
#include <gtest/gtest.h>

#include "Testing/SubstanceTestSupport.h"
#include "Testing/TestAssets/TestAsset.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
class TextureReloadTest : public DataFolderTest
{
protected:
    TextureReloadTest() : DataFolderTest("substance") {}
    // The engine's classes before the test asset's.
    static void SetUpTestSuite()
    {
        RegisterSubstanceTestClassesOnce();
        DataFolderTest::SetUpTestSuite();
    }
};

TEST_F(TextureReloadTest, AfterADeviceLossABakedTextureReadsItselfBackFromItsFile)
{
    UploadDeviceScope devices;
    ScopedSubstanceSystem scope(false);
    {
        ProceduralTexture* stored =
            static_cast<ProceduralTexture*>(Object::Produce(CLASS_ProceduralTexture, 0, kMemBaseObject, kCreateRegistered));
        stored->SetName("baked");
        stored->SetFormat(1);
        stored->GetBakedData().assign(4 * 4 * 4, 0x5A);
        stored->GetBakedParameters() = TextureParameters(4, 4, 1, kTexFormatRGBA32);
        SerializedFileWriter writer;
        writer.AddObject(1, *stored);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(DataPath("sharedassets0.assets"), &error)) << error;
        DestroySingleObject(stored);
    }
    ProceduralTexture* texture = static_cast<ProceduralTexture*>(InstanceIDToObject(IDOf("sharedassets0.assets", 1)));
    ASSERT_NE(nullptr, texture);
    ASSERT_EQ(1u, devices.device.uploads.size());
    EXPECT_EQ(4, devices.device.uploads[0].width);
    EXPECT_EQ(0x5A, devices.device.uploads[0].bytes[0]);
    EXPECT_TRUE(texture->GetBakedData().empty());

    // The device lost its textures: unloaded, then uploaded again.
    texture->UnloadFromGfxDevice(false);
    texture->UploadToGfxDevice();
    ASSERT_EQ(2u, devices.device.uploads.size());
    EXPECT_EQ(2u, devices.device.uploads[1].flags);
    EXPECT_EQ(0x5A, devices.device.uploads[1].bytes[0]);
    EXPECT_EQ(kProceduralTextureBaked, texture->GetUploadState());
    EXPECT_TRUE(texture->GetBakedData().empty());
    UnloadObject(texture);
}
} // namespace
