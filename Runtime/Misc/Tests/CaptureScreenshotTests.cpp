// Screenshots: the request, the single and super-sized captures with a
// device that returns a known pattern, the PNG written by the writer thread,
// and the failures.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Runtime/Misc/RegisterAllClasses.h"

namespace
{
// GoogleTest runs this SetUp before the first test of the program, so the engine classes are
// registered before any fixture creates a camera or texture. The framework also takes ownership of
// the object allocated below, which is why nothing deletes it.
class CaptureScreenshotEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterEngineClassesOnce(RegisterAllClasses); }
};
::testing::Environment* const s_CaptureScreenshotEnvironment = ::testing::AddGlobalTestEnvironment(new CaptureScreenshotEnvironment);

// Reads the rectangle as a pattern: red and green from the pixel's window
// position, blue the number of the read, so tiles can be told apart.
class PatternDevice : public GfxDeviceNull
{
public:
    // The call is numbered and recorded before it can fail, so reads and rects include the failing
    // one. The pixels are packed four bytes each with no row padding, and buffer row 0 is the
    // bottom row of the window rectangle.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* pixels) override
    {
        const int read = reads++;
        rects.push_back(Rectf(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)));
        // The hook runs while the capture is under way, so a test can look at camera and texture
        // state as it is for this tile.
        if (onRead)
            onRead();
        // Compared with the number before the increment: failingRead = 2 fails the third read, and
        // the default -1 matches none.
        if (read == failingRead)
            return false;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
            {
                unsigned char* p = pixels + (static_cast<size_t>(j) * width + i) * 4;
                // Positions wrap at 256, so window column 300 is stored as 44. ExpectPattern casts
                // its expected values in the same way.
                p[0] = static_cast<unsigned char>(x + i);
                p[1] = static_cast<unsigned char>(y + j);
                p[2] = static_cast<unsigned char>(read);
                // The fourth byte must not reach the file, since the tests expect an RGB image
                // without alpha.
                p[3] = 7;
            }
        return true;
    }

    int reads = 0;
    int failingRead = -1;
    std::vector<Rectf> rects;
    std::function<void()> onRead;
};

struct PNGFile
{
    int width = 0, height = 0, colorType = -1, bitDepth = 0;
    // Top row first, 3 bytes a pixel.
    std::vector<std::vector<unsigned char>> rows;

    // Rows are stored top first, so the index is flipped: in a 480 row image, rowFromBottom 0 is
    // rows[479]. The factor 3 assumes 8-bit RGB, and the caller has to keep both positions inside
    // the image.
    unsigned char At(int column, int rowFromBottom, int channel) const
    {
        return rows[static_cast<size_t>(height - 1 - rowFromBottom)][static_cast<size_t>(column) * 3 + channel];
    }
};

bool ReadPNG(const std::string& path, PNGFile& out)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callbacks given, libpng reports a fatal error by jumping back here, and setjmp
    // then returns non-zero. The calls that can fail this way must come after this point, so that
    // a damaged file ends in false with the reader and the file released.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.colorType = png_get_color_type(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    // Rows are sized by what libpng reports, so an unexpected pixel format cannot overrun them.
    // For 640 RGB pixels that is 1920 bytes.
    out.rows.assign(static_cast<size_t>(out.height), std::vector<unsigned char>(png_get_rowbytes(png, info)));
    for (auto& row : out.rows)
        png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

class CaptureScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One folder per test name keeps a file written by one test from satisfying or spoiling
        // the existence checks of another.
        m_Folder = GetTestHome() + "/screenshots-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(m_Folder);
        // The device is a member of the fixture, so TearDown has to unset it before the fixture is
        // destroyed. Tests that set no window rectangle rely on this setup giving a 640 by 480
        // window.
        SetGfxDevice(&m_Device);
        InitScreenManager();
        SwitchToBatchmode();
    }
    void TearDown() override
    {
        // Pending writes are finished first, while the device and the screen manager still exist.
        FinishAllCaptureScreenshot();
        SetGfxDevice(nullptr);
        ReleaseScreenManager();
    }
    std::string Path(const char* name) const { return m_Folder + "/" + name; }

    // Every pixel of a capture of the window rectangle at (x, y) with the
    // given super-size, the read of tile (c, r) being number r * s + c.
    void ExpectPattern(const PNGFile& png, int x, int y, int s)
    {
        // Y counts from the bottom, as the device does. With s = 2, image pixel (5, 2) is window
        // pixel (2, 1) in tile c = 1, r = 0, so the expected bytes are x + 2, y + 1 and 1. At s =
        // 16 the last tile is 15 * 16 + 15 = 255, which still fits the blue byte.
        for (int Y = 0; Y < png.height; ++Y)
            for (int X = 0; X < png.width; ++X)
            {
                const int i = X / s, c = X % s, j = Y / s, r = Y % s;
                ASSERT_EQ(static_cast<unsigned char>(x + i), png.At(X, Y, 0)) << X << "," << Y;
                ASSERT_EQ(static_cast<unsigned char>(y + j), png.At(X, Y, 1)) << X << "," << Y;
                ASSERT_EQ(static_cast<unsigned char>(r * s + c), png.At(X, Y, 2)) << X << "," << Y;
            }
    }

    PatternDevice m_Device;
    std::string m_Folder;
};

TEST_F(CaptureScreenshotTest, SingleCaptureWritesAnUprightRGBPNGOfTheScreen)
{
    // Zero, one and a negative super-size must all give the same plain capture.
    for (int superSize : {0, 1, -3})
    {
        const std::string path = Path(("single" + std::to_string(superSize) + ".png").c_str());
        QueueScreenshot(path, superSize);
        EXPECT_TRUE(IsScreenshotQueued());
        // The blue byte carries the read number, and a single capture is expected to hold 0 there,
        // so the count restarts for each pass.
        m_Device.reads = 0;
        UpdateCaptureScreenshot();
        EXPECT_FALSE(IsScreenshotQueued());
        // The update only takes the picture and clears the request; the file is complete once the
        // writer thread has been waited for.
        FinishAllCaptureScreenshot();

        PNGFile png;
        ASSERT_TRUE(ReadPNG(path, png)) << superSize;
        EXPECT_EQ(640, png.width);
        EXPECT_EQ(480, png.height);
        EXPECT_EQ(PNG_COLOR_TYPE_RGB, png.colorType);
        EXPECT_EQ(8, png.bitDepth);
        ExpectPattern(png, 0, 0, 1);
    }
    EXPECT_EQ(Rectf(0.0f, 0.0f, 640.0f, 480.0f), m_Device.rects.back());
}

TEST_F(CaptureScreenshotTest, SuperSizeInterleavesShiftedTiles)
{
    const std::string path = Path("super.png");
    QueueScreenshot(path, 2);
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    // One read for each of the 2 * 2 tiles.
    EXPECT_EQ(4, m_Device.reads);

    PNGFile png;
    ASSERT_TRUE(ReadPNG(path, png));
    EXPECT_EQ(1280, png.width);
    EXPECT_EQ(960, png.height);
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, png.colorType);
    ExpectPattern(png, 0, 0, 2);
}

TEST_F(CaptureScreenshotTest, SuperSizeIsClampedTo16)
{
    // A tiny window with an offset keeps the largest super-size cheap and shows that the offset is
    // honoured. The request for 40 is cut to 16, giving 16 * 16 = 256 reads and an image of 4 * 16
    // by 3 * 16 pixels.
    GetRenderManager().SetWindowRect(Rectf(3.0f, 5.0f, 4.0f, 3.0f));
    const std::string path = Path("clamped.png");
    QueueScreenshot(path, 40);
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    EXPECT_EQ(256, m_Device.reads);
    // Even the last tile reads the unmoved window rectangle; the sub-pixel shift comes from the
    // cameras, not from the area read.
    EXPECT_EQ(Rectf(3.0f, 5.0f, 4.0f, 3.0f), m_Device.rects.back());

    PNGFile png;
    ASSERT_TRUE(ReadPNG(path, png));
    EXPECT_EQ(64, png.width);
    EXPECT_EQ(48, png.height);
    ExpectPattern(png, 3, 5, 16);
}

TEST_F(CaptureScreenshotTest, ALaterRequestReplacesTheEarlierOne)
{
    // Only one request is held at a time, so the second call overwrites the first and a single
    // read follows.
    QueueScreenshot(Path("first.png"), 0);
    QueueScreenshot(Path("second.png"), 0);
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    EXPECT_EQ(1, m_Device.reads);
    EXPECT_FALSE(std::filesystem::exists(Path("first.png")));
    EXPECT_TRUE(std::filesystem::exists(Path("second.png")));
}

TEST_F(CaptureScreenshotTest, RelativePathIsResolvedWhenRequested)
{
    // The current directory belongs to the whole process. It is restored before the expectations,
    // so later tests start from the same place.
    const std::string saved = File::GetCurrentDirectory();
    std::filesystem::create_directories(Path("a"));
    std::filesystem::create_directories(Path("b"));
    File::SetCurrentDirectory(Path("a"));
    QueueScreenshot("relative.png", 0);
    File::SetCurrentDirectory(Path("b"));
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    File::SetCurrentDirectory(saved);
    EXPECT_TRUE(std::filesystem::exists(Path("a/relative.png")));
    EXPECT_FALSE(std::filesystem::exists(Path("b/relative.png")));
}

TEST_F(CaptureScreenshotTest, DeviceThatCannotReadLogsAndClearsTheRequest)
{
    SetGfxDevice(nullptr);
    ASSERT_TRUE(InitializeGfxDevice()); // the null device
    LogCapture log;
    QueueScreenshot(Path("none.png"), 0);
    UpdateCaptureScreenshot();
    EXPECT_EQ(1, log.Count("Failed to capture screen shot"));
    EXPECT_FALSE(IsScreenshotQueued());
    // The failed request must be gone, so a second update adds no line to the log.
    const size_t logged = log.Lines().size();
    UpdateCaptureScreenshot();
    EXPECT_EQ(logged, log.Lines().size());
    FinishAllCaptureScreenshot();
    EXPECT_FALSE(std::filesystem::exists(Path("none.png")));
    // TearDown only unsets the device, so the one created here is destroyed by the test itself.
    DestroyGfxDevice();
}

TEST_F(CaptureScreenshotTest, FailedTileReadWritesNoImage)
{
    // The third of four tiles fails. Two tiles are already read by then, yet no partial image may
    // be written.
    m_Device.failingRead = 2;
    LogCapture log;
    QueueScreenshot(Path("broken.png"), 2);
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    EXPECT_EQ(1, log.Count("Failed to capture screen shot"));
    EXPECT_FALSE(std::filesystem::exists(Path("broken.png")));
    EXPECT_FALSE(IsScreenshotQueued());
}

TEST_F(CaptureScreenshotTest, ImageSizesBeyond32BitsAreRefused)
{
    // Sizes whose pixel or byte count wraps in 32 bits: nothing is read or
    // allocated, the failure is reported.
    struct Case
    {
        float width, height;
        int superSize;
    } cases[] = {{200000000.0f, 2.0f, 16}, {1000000000.0f, 1000000000.0f, 0}};
    // The first window alone would need 200000000 * 2 * 4 = 1.6 billion bytes, which fits in 32
    // bits; only the super-size of 16 takes it past the limit. The second is too large without any
    // super-size.
    for (const Case& c : cases)
    {
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, c.width, c.height));
        LogCapture log;
        QueueScreenshot(Path("huge.png"), c.superSize);
        UpdateCaptureScreenshot();
        EXPECT_EQ(1, log.Count("Failed to capture screen shot")) << c.superSize;
        EXPECT_EQ(0, m_Device.reads) << c.superSize;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("huge.png")));
}

TEST_F(CaptureScreenshotTest, UnwritablePathIsReportedByTheWriter)
{
    // The capture itself succeeds and the error arises while storing, so the message is counted
    // only after the writer has finished.
    LogCapture log;
    QueueScreenshot(Path("missing-folder/shot.png"), 0);
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    EXPECT_EQ(1, log.Count("Failed to store screen shot"));
}

TEST_F(CaptureScreenshotTest, ImmediateCaptureIsRelativeToTheWindowAndWritesAtOnce)
{
    // The rectangle passed in is relative to the window, so (1, 2) becomes (11, 22) on the device.
    // No wait is needed before reading the file back.
    GetRenderManager().SetWindowRect(Rectf(10.0f, 20.0f, 640.0f, 480.0f));
    const std::string path = Path("immediate.png");
    CaptureScreenshotImmediate(path, 1, 2, 5, 4);
    EXPECT_EQ(Rectf(11.0f, 22.0f, 5.0f, 4.0f), m_Device.rects.back());
    PNGFile png;
    ASSERT_TRUE(ReadPNG(path, png));
    EXPECT_EQ(5, png.width);
    EXPECT_EQ(4, png.height);
    ExpectPattern(png, 11, 22, 1);

    // Reads are numbered from zero, so the current count is the number of the next read, which
    // makes exactly that one fail.
    m_Device.failingRead = m_Device.reads;
    LogCapture log;
    CaptureScreenshotImmediate(Path("immediate-failed.png"), 0, 0, 5, 4);
    EXPECT_EQ(1, log.Count("Failed to capture screen shot"));
    EXPECT_FALSE(std::filesystem::exists(Path("immediate-failed.png")));
}

// Records sampler re-applications; the bias lives in the base's settings.
class TestTexture : public Texture
{
public:
    TestTexture(bool mipMaps, int dimension) : Texture(kMemBaseObject, kCreateRegistered), m_MipMaps(mipMaps), m_Dimension(dimension) {}
    int GetDimension() const override { return m_Dimension; }
    bool HasMipMap() const override { return m_MipMaps; }
    int CountMipmaps() const override { return m_MipMaps ? 4 : 1; }
    int GetDataWidth() const override { return 4; }
    int GetDataHeight() const override { return 4; }
    // Counting replaces the real work, so the test can tell how often the capture pushed settings
    // to each texture.
    void ApplySettings() override { ++applied; }

    int applied = 0;

private:
    bool m_MipMaps;
    int m_Dimension;
};

TEST_F(CaptureScreenshotTest, SuperSizeJittersAndRestoresCamerasTexturesAndAnisotropy)
{
    // Only the first texture should get a changed bias: the second has no mipmaps and the third
    // has another dimension.
    TestTexture* mipmapped = ORVIK_NEW(TestTexture, kMemBaseObject)(true, 2);
    TestTexture* flat = ORVIK_NEW(TestTexture, kMemBaseObject)(false, 2);
    TestTexture* cube = ORVIK_NEW(TestTexture, kMemBaseObject)(true, 4);
    for (TestTexture* texture : {mipmapped, flat, cube})
    {
        Object::AllocateAndAssignInstanceID(texture);
        texture->GetSettings().m_MipBias = 0.5f;
    }
    Camera* perspective = ORVIK_NEW(Camera, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Camera* orthographic = ORVIK_NEW(Camera, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(perspective);
    Object::AllocateAndAssignInstanceID(orthographic);
    orthographic->SetOrthographic(true);
    // An implicit aspect follows the window (the restored viewport recomputes it).
    orthographic->ResetAspect();
    const Rectf viewport(0.0f, 0.0f, 0.5f, 1.0f); // 320 x 480 pixels
    perspective->SetNormalizedViewportRect(viewport);
    // Both projections are saved before anything overrides them, as the baseline for the shifts
    // and for the final comparison.
    const Matrix4x4f perspectiveImplicit = perspective->GetProjectionMatrix();
    const Matrix4x4f orthographicImplicit = orthographic->GetProjectionMatrix();
    // A script-set projection is not kept.
    Matrix4x4f custom;
    custom.SetIdentity();
    orthographic->SetProjectionMatrix(custom);
    RenderManager::CameraContainer& cameras = GetRenderManager().GetOnscreenCameras();
    cameras.push_back(PPtr<Camera>(perspective));
    cameras.push_back(PPtr<Camera>(orthographic));
    cameras.push_back(PPtr<Camera>()); // resolves to nothing

    int anisoMin = 0, anisoMax = 0;
    TextureSettings::SetAnisoLimits(2, 9);
    std::vector<float> biases;
    std::vector<float> perspectiveShift, orthographicShift;
    // The biases and limits are overwritten on each read and end with the last tile's values,
    // while the shifts keep one entry per tile. A perspective shift sits in entry (0, 2), which is
    // scaled by depth, and an orthographic one in the constant entry (0, 3). The subtractions run
    // in opposite order so that the same shift of the image gives the same sign.
    m_Device.onRead = [&]
    {
        TextureSettings::GetAnisoLimits(anisoMin, anisoMax);
        biases = {mipmapped->GetSettings().m_MipBias, flat->GetSettings().m_MipBias, cube->GetSettings().m_MipBias};
        perspectiveShift.push_back(perspective->GetProjectionMatrix().Get(0, 2) - perspectiveImplicit.Get(0, 2));
        orthographicShift.push_back(orthographicImplicit.Get(0, 3) - orthographic->GetProjectionMatrix().Get(0, 3));
    };
    QueueScreenshot(Path("jitter.png"), 2);
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();

    EXPECT_EQ(16, anisoMin);
    EXPECT_EQ(16, anisoMax);
    EXPECT_EQ((std::vector<float>{0.5f - 2.0f, 0.5f, 0.5f}), biases);
    // Columns c = 0, 1 of 2: dx = -0.5, 0 pixels, over half the camera's width.
    ASSERT_EQ(4u, perspectiveShift.size());
    // The camera is 320 pixels wide and clip space spans 2 units, so half a pixel is 0.5 / 160 =
    // 0.003125.
    EXPECT_FLOAT_EQ(-0.5f / 160.0f, perspectiveShift[0]);
    EXPECT_NEAR(0.0f, perspectiveShift[1], 1e-7f);
    // Read 2 is row 1, column 0, so it has the same horizontal shift of -0.5 pixels as read 0.
    // This camera covers all 640 pixels, hence the division by 320.
    EXPECT_FLOAT_EQ(-0.5f / 320.0f, orthographicShift[2]);

    // The limits 2 and 9 differ from the 1 and 16 set at the end of the test, so putting back
    // fixed values instead of the saved ones would show.
    TextureSettings::GetAnisoLimits(anisoMin, anisoMax);
    EXPECT_EQ(2, anisoMin);
    EXPECT_EQ(9, anisoMax);
    for (TestTexture* texture : {mipmapped, flat, cube})
    {
        EXPECT_EQ(0.5f, texture->GetSettings().m_MipBias);
        // Settings are applied twice in all, not once per tile, although four tiles were read.
        EXPECT_EQ(2, texture->applied);
    }
    EXPECT_TRUE(perspective->IsImplicitProjectionMatrix());
    EXPECT_TRUE(orthographic->IsImplicitProjectionMatrix());
    EXPECT_EQ(viewport, perspective->GetNormalizedViewportRect());
    // Exact equality is intended: the projections must return to their implicit values with no
    // trace of the jitter left.
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ(perspectiveImplicit.m_Data[k], perspective->GetProjectionMatrix().m_Data[k]) << k;
        EXPECT_EQ(orthographicImplicit.m_Data[k], orthographic->GetProjectionMatrix().m_Data[k]) << k;
    }

    // The camera list and the limits are shared by the process, so they are reset before the
    // objects are deleted and later tests run.
    cameras.clear();
    TextureSettings::SetAnisoLimits(1, 16);
    for (Object* object : std::initializer_list<Object*>{mipmapped, flat, cube, perspective, orthographic})
        delete_object_internal(object);
}
} // namespace
