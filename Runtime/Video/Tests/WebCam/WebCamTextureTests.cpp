// Camera textures over synthetic devices and the recording device: the
// registry, device names, the set-up's preset and frame-rate choice, frames
// copied flipped into the buffer, the update, the lifecycle, pixel read-out,
// a change of frame size while playing, and the hand-off under load.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/Video/WebCamTexture.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
using VideoCapture::DeviceDescription;
using VideoCapture::FrameSize;

// SetUp passes this to RegisterEngineClassesOnce. It has to run before Object::Produce can make a
// texture from its class ID.
void RegisterWebCamTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_Texture();
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

// Sets the device's non-power-of-two capability for the scope.
struct ScopedNPOTSupport
{
    // m_Old is initialised before the body overwrites the global, so the destructor restores the
    // earlier value even when a failed ASSERT leaves the test early.
    explicit ScopedNPOTSupport(int npot) : m_Old(gGraphicsCaps.npotTextures) { gGraphicsCaps.npotTextures = npot; }
    ~ScopedNPOTSupport() { gGraphicsCaps.npotTextures = m_Old; }
    int m_Old;
};

// Sizes outside this table are not presets to the set-up: a device that offers just 800x600 falls
// back to its own size, as the preset test expects.
const std::vector<FrameSize> kAllPresets = {{192, 144}, {320, 240}, {480, 360}, {640, 480}, {960, 540}, {1280, 720}};

// Cameras add up in the order of the calls, and that order is their index in the device list. They
// stay until RemoveSyntheticDevices, so a loop that uses one name again has to remove them between
// passes.
void AddCamera(const std::string& name, std::vector<FrameSize> sizes = {{320, 240}},
               std::vector<VideoCapture::FrameRateRange> rates = {{1, 30}}, int position = VideoCapture::kPositionBack)
{
    DeviceDescription device;
    device.name = name;
    device.position = position;
    device.sizes = std::move(sizes);
    device.frameRates = std::move(rates);
    VideoCapture::AddSyntheticDevice(device);
}

// Puts a recording graphics device in place of the real one for each test, so uploads can be
// counted by name without a GPU. Textures from MakeTexture belong to the fixture, and a test must
// not destroy them itself.
class WebCamTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineClassesOnce(RegisterWebCamTestClasses);
        // Both pointers are saved before either is replaced, since TearDown has nothing else to
        // restore them from.
        m_Main = GetUncheckedGfxDevice();
        m_Real = GetUncheckedRealGfxDevice();
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The textures go first, while the recording device they were made on is still installed
        // and their cameras still exist. m_Device is a member and so outlives TearDown.
        for (WebCamTexture* texture : m_Textures)
            DestroySingleObject(texture);
        VideoCapture::RemoveSyntheticDevices();
        SetGfxDevice(m_Main);
        SetRealGfxDevice(m_Real);
    }
    // The defaults (no name, width 0, rate 0) leave the choice of camera, preset and frame rate to
    // the set-up. The requests are stored before the test calls Play, which is when they are used.
    WebCamTexture* MakeTexture(const std::string& device = "", int width = 0, float fps = 0)
    {
        WebCamTexture* texture =
            static_cast<WebCamTexture*>(Object::Produce(WebCamTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
        texture->SetDevice(device);
        texture->SetRequestedWidth(width);
        texture->SetRequestedFPS(fps);
        m_Textures.push_back(texture);
        return texture;
    }
    // The four bytes are in the buffer's own order, blue first, so they compare directly with
    // BufferPixel; a comparison with RGBA output has to trade bytes 0 and 2.
    static std::vector<uint8_t> Color(uint32_t number)
    {
        uint8_t bgra[4];
        VideoCapture::SyntheticFrameColor(number, bgra);
        return std::vector<uint8_t>(bgra, bgra + 4);
    }
    // Steps by the buffer's row length, not the picture's width, because a row may hold a spare
    // pixel. With a 320 wide picture in rows of 321, pixel (0, 1) is element 321. The pointer
    // counts whole pixels, so the cast to bytes comes after the addition.
    static std::vector<uint8_t> BufferPixel(const WebCamTexture* texture, int x, int y)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(texture->GetImageBuffer() + size_t(y) * texture->GetBufferWidth() + x);
        return std::vector<uint8_t>(p, p + 4);
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Main = nullptr;
    GfxDevice* m_Real = nullptr;
    std::vector<WebCamTexture*> m_Textures;
};

// A factory for the registry test. Its texture does not enter m_Textures, so whoever asks for it
// has to destroy it.
BaseWebCamTexture* MakeRegistryTexture()
{
    return static_cast<BaseWebCamTexture*>(Object::Produce(WebCamTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
}
// Tells a factory that ran and returned null from a name that was not found, since
// CreateWebCamTexture returns null for both.
int s_SecondFactoryCalls = 0;
BaseWebCamTexture* SecondFactory()
{
    ++s_SecondFactoryCalls;
    return nullptr;
}

TEST_F(WebCamTextureTest, TheRegistryKeepsOneRecordPerNameInOrder)
{
    RegisterWebCamDevice("A", false, &MakeRegistryTexture);
    RegisterWebCamDevice("B", true, &SecondFactory);
    // The second record for "A" differs in flag and factory, so the checks below can tell which of
    // the two was kept.
    RegisterWebCamDevice("A", true, &SecondFactory);
    RegisterWebCamDevice("C", false, &SecondFactory);
    EXPECT_TRUE(IsWebCamDeviceRegistered("A"));
    // Names are compared with their case.
    EXPECT_FALSE(IsWebCamDeviceRegistered("a"));
    // The first record's factory makes A's texture.
    BaseWebCamTexture* made = CreateWebCamTexture("A");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(WebCamTexture::kClassID, made->GetClassID());
    // Made by the factory and not by MakeTexture, so TearDown would not destroy it.
    DestroySingleObject(made);
    EXPECT_EQ(0, s_SecondFactoryCalls);
    EXPECT_EQ(nullptr, CreateWebCamTexture("Unknown"));
    EXPECT_EQ(nullptr, CreateWebCamTexture("B"));
    EXPECT_EQ(1, s_SecondFactoryCalls);
    // Takes out the first record while later ones remain, to show that "B" and "C" are still found
    // afterwards.
    UnregisterWebCamDevice("A");
    EXPECT_FALSE(IsWebCamDeviceRegistered("A"));
    EXPECT_TRUE(IsWebCamDeviceRegistered("B"));
    EXPECT_TRUE(IsWebCamDeviceRegistered("C"));
    // The registry is not part of the fixture and TearDown does not empty it, so the test removes
    // its own names.
    UnregisterWebCamDevice("B");
    UnregisterWebCamDevice("C");
    EXPECT_FALSE(IsWebCamDeviceRegistered("C"));
}

// A name already taken gets a number, and the number is added to the name tried last, not to the
// camera's own. The third "Camera" first becomes "Camera 1", finds that taken as well, and ends as
// "Camera 1 2".
TEST_F(WebCamTextureTest, CamerasOfTheSameNameListUnderUniqueNames)
{
    AddCamera("X");
    AddCamera("Camera", {{320, 240}}, {{1, 30}}, VideoCapture::kPositionFront);
    AddCamera("X");
    AddCamera("Camera");
    AddCamera("Camera");
    std::vector<WebCamDeviceRecord> devices;
    WebCamTexture::GetDeviceNames(devices);
    ASSERT_EQ(5u, devices.size());
    const char* expected[] = {"X", "Camera", "X 1", "Camera 1", "Camera 1 2"};
    for (size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(expected[i], devices[i].name);
    // The flag follows the camera's position: device 1 was added as front facing, device 0 with
    // the default back position.
    EXPECT_EQ(kWebCamFrontFacing, devices[1].flags);
    EXPECT_EQ(0, devices[0].flags);
    // The lookup goes by the unique name, so the second "X" is found at index 2. An empty name
    // gives index 0, which is why a texture without a name reports the first camera.
    EXPECT_EQ(2, WebCamTexture::GetDeviceIdFromDeviceList("X 1"));
    EXPECT_EQ(0, WebCamTexture::GetDeviceIdFromDeviceList(""));
    EXPECT_EQ("X", MakeTexture()->GetDevice());
    EXPECT_EQ("Camera 1", MakeTexture("Camera 1")->GetDevice());
}

TEST_F(WebCamTextureTest, WithoutCamerasPlayLogsTheErrorAndTheUpdateDoesNothing)
{
    WebCamTexture* texture = MakeTexture();
    EXPECT_EQ("no camera available.", texture->GetDevice());
    LogCapture log;
    // Play still marks the texture as playing. IsRunning and the controller tell whether a capture
    // was really set up, so the two states differ here.
    texture->Play();
    EXPECT_EQ(std::vector<std::string>{"No available webcams are found. Either there is no webcam connected, or they are all in use by "
                                       "other applications (like Skype)."},
              log.Errors());
    EXPECT_TRUE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsRunning());
    EXPECT_EQ(nullptr, texture->GetController());
    // Drops the calls recorded so far, so the count below belongs to the update alone.
    m_Device.ClearCalls();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(0, m_Device.CountCalls("UploadTextureSubData2D"));

    // With a camera present, a wrong name takes the other error path: the message names the device
    // asked for, and the set-up does not fall back to "Bench".
    AddCamera("Bench");
    log.Clear();
    WebCamTexture* named = MakeTexture("Nope");
    named->Play();
    EXPECT_EQ(std::vector<std::string>{"Cannot find webcam device Nope."}, log.Errors());
    EXPECT_FALSE(named->IsRunning());
}

// The nearest width wins, and a tie goes to the smaller preset. For 700 the distances are 60 to
// 640 and 260 to 960; for 800 both are 160, so 640 is kept. Width 0 gives the smallest preset and
// 5000 the largest.
TEST_F(WebCamTextureTest, TheSetUpTakesThePresetNearestTheRequestedWidth)
{
    struct Case
    {
        std::vector<FrameSize> offered;
        int requestedWidth;
        FrameSize expected;
    } cases[] = {
        {kAllPresets, 700, {640, 480}},
        {kAllPresets, 800, {640, 480}},
        {kAllPresets, 0, {192, 144}},
        {kAllPresets, 5000, {1280, 720}},
        {{{320, 240}}, 1280, {320, 240}},
        {{{320, 240}}, 0, {320, 240}},
        // No preset offered: the device's own size.
        {{{800, 600}}, 640, {800, 600}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requestedWidth);
        AddCamera("Presets", c.offered);
        WebCamTexture* texture = MakeTexture("Presets", c.requestedWidth);
        texture->Play();
        ASSERT_TRUE(texture->IsRunning());
        EXPECT_EQ(c.expected.width, texture->GetDataWidth());
        EXPECT_EQ(c.expected.height, texture->GetDataHeight());
        // Each case adds a camera under the same name, so the texture is stopped and the old
        // camera removed before the next pass.
        texture->Stop();
        VideoCapture::RemoveSyntheticDevices();
    }
}

// The distance is from the requested rate to the range, and is zero inside it; the result is the
// chosen range's maximum, not the requested rate. A request for 10 lies in both {1, 30} and {1,
// 15}, so the first is kept and gives 30. A request for 20 is 5 away from 15 and 10 away from 30,
// so it gives 15.
TEST_F(WebCamTextureTest, TheFrameRateIsTheMaximumOfTheClosestRange)
{
    struct Case
    {
        std::vector<VideoCapture::FrameRateRange> ranges;
        float requested;
        double expected;
    } cases[] = {
        {{{1, 15}}, 30, 15},
        {{{1, 15}, {1, 30}}, 30, 30},
        {{{1, 30}, {1, 15}}, 10, 30},
        {{{15, 15}, {30, 30}}, 20, 15},
        {{{15, 15}, {30, 30}}, 29.9f, 30},
        {{{5, 60}}, 24.7f, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        AddCamera("Rates", {{320, 240}}, c.ranges);
        WebCamTexture* texture = MakeTexture("Rates", 320, c.requested);
        texture->Play();
        // Read while the texture still plays and the camera exists, as this is the rate the set-up
        // gave to the device.
        EXPECT_DOUBLE_EQ(c.expected, VideoCapture::GetSyntheticFrameRate("Rates"));
        texture->Stop();
        VideoCapture::RemoveSyntheticDevices();
    }
}

// A frame whose row r holds bytes (r, r, r, 255), rows padded with 0xEE.
std::vector<uint8_t> RowNumberedFrame(size_t width, size_t height, size_t rowBytes, VideoCapture::Frame& frame)
{
    // The row number is cut to a byte, so row 256 holds 0 again; checks on tall frames must cut
    // their expected value in the same way.
    std::vector<uint8_t> bytes(rowBytes * height, 0xEE);
    for (size_t r = 0; r < height; ++r)
        for (size_t x = 0; x < width; ++x)
        {
            uint8_t* p = bytes.data() + r * rowBytes + x * 4;
            p[0] = p[1] = p[2] = uint8_t(r);
            p[3] = 255;
        }
    // Points into the vector's heap block, which stays where it is when the vector is returned.
    // The caller has to keep the returned vector for as long as it uses the frame.
    frame.pixels = bytes.data();
    frame.width = width;
    frame.height = height;
    frame.rowBytes = rowBytes;
    frame.byteCount = bytes.size();
    return bytes;
}

// Without non-power-of-two support a row gets one spare pixel, unless both sides are powers of
// two: 1280 gives 1281 * 4 = 5124 bytes and 6 gives 28, while 256x4 stays at 1024. With support 2
// the 1280 row is 5120 bytes.
TEST_F(WebCamTextureTest, FramesAreWrittenFlippedWithTheBuffersRowLength)
{
    struct Case
    {
        int npot;
        size_t width, height, destinationRow;
    } cases[] = {{0, 1280, 720, 5124}, {2, 1280, 720, 5120}, {0, 256, 4, 1024}, {0, 6, 3, 28}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destinationRow);
        // Set before the decode, which takes the destination's row length from this global and not
        // from an argument.
        ScopedNPOTSupport npot(c.npot);
        VideoCapture::Frame frame;
        // Source rows carry 12 bytes of padding, which matches no destination row here, so a copy
        // that mixed up the two row lengths would put rows in the wrong place.
        const std::vector<uint8_t> source = RowNumberedFrame(c.width, c.height, c.width * 4 + 12, frame);
        // The 64 extra bytes show a write past the last row.
        std::vector<uint8_t> destination(c.destinationRow * c.height + 64, 0x11);
        size_t width = 0, height = 0;
        ASSERT_TRUE(DecodeCVImageBufferFrame(frame, width, height, destination.data()));
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
        for (size_t r = 0; r < c.height; ++r)
        {
            const uint8_t* row = destination.data() + r * c.destinationRow;
            // Destination row 0 is the last source row.
            EXPECT_EQ(uint8_t(c.height - 1 - r), row[0]);
            // Byte 2 of the row's last pixel shows that the full width was copied. For 720 rows,
            // destination row 0 expects 719 cut to a byte, which is 207.
            EXPECT_EQ(uint8_t(c.height - 1 - r), row[(c.width - 1) * 4 + 2]);
            // The spare column is not written.
            if (c.destinationRow > c.width * 4)
            {
                EXPECT_EQ(0x11, row[c.width * 4]);
            }
        }
        EXPECT_EQ(0x11, destination[c.destinationRow * c.height]);
        // A null destination only reports the size.
        width = height = 0;
        EXPECT_TRUE(DecodeCVImageBufferFrame(frame, width, height, nullptr));
        EXPECT_EQ(c.width, width);
    }
}

// The last row needs no padding, so the least length for 8x4 pixels in rows of 40 bytes is 3 * 40
// + 32 = 152.
TEST_F(WebCamTextureTest, AFrameShorterThanItsRowsIsNotCopied)
{
    VideoCapture::Frame frame;
    const std::vector<uint8_t> source = RowNumberedFrame(8, 4, 40, frame);
    std::vector<uint8_t> destination(64 * 4, 0x11);
    size_t width = 0, height = 0;
    // One byte below that least length, 151, so the frame has to be refused.
    frame.byteCount = 3 * 40 + 8 * 4 - 1;
    EXPECT_FALSE(DecodeCVImageBufferFrame(frame, width, height, destination.data()));
    frame.byteCount = source.size();
    // The length is enough again, but a row of 28 bytes cannot hold 8 pixels of 4 bytes.
    frame.rowBytes = 28;
    EXPECT_FALSE(DecodeCVImageBufferFrame(frame, width, height, destination.data()));
    // A refused frame leaves the destination as it was, with no rows copied before the check
    // failed.
    for (uint8_t b : destination)
        ASSERT_EQ(0x11, b);
}

// A controller whose frame callback records the thread it runs on.
class ThreadRecordingController : public MyAVController
{
public:
    using MyAVController::MyAVController;
    // Notes the thread's name first and then passes the frame on, so the controller under test
    // still does its normal work. threadName has no lock: the test reads it after
    // DeliverSyntheticFrame has returned.
    void OnFrame(const VideoCapture::Frame& frame) override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        threadName = name;
        MyAVController::OnFrame(frame);
    }
    std::string threadName;
};

TEST_F(WebCamTextureTest, AReadableControllersFramesArriveOnTheCameraQueue)
{
    AddCamera("Queue");
    // Declared before the controller that is given it, so it is destroyed after it.
    Mutex lock;
    ThreadRecordingController controller(lock);
    ASSERT_TRUE(controller.InitCapture(0, 320, 240, 30, true));
    // A new controller has no buffer yet. It asks for one until InitTexture hands over the memory
    // and its size.
    EXPECT_TRUE(controller.NeedInitTexture());
    // Holds 242 rows of 321 pixels: 240 for the picture and one spare row on each side. The
    // controller gets the start of the second row and does not own the memory, so the vector must
    // outlive the capture.
    std::vector<uint32_t> buffer(321 * 242, 0);
    controller.InitTexture(buffer.data() + 321, 320, 240);
    EXPECT_FALSE(controller.NeedInitTexture());
    controller.Start();
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Queue", 5));
    EXPECT_EQ("cameraQueue", controller.threadName);
    // The frame is already in the buffer with no video update having run, which sets a readable
    // controller apart from a non-readable one.
    EXPECT_TRUE(controller.IsUpdated());
    EXPECT_EQ(0, std::memcmp(buffer.data() + 321, Color(5).data(), 4));
    controller.Stop();
    // Delivery reports false once the controller is stopped, so a test can tell a frame that was
    // refused from one that arrived.
    EXPECT_FALSE(VideoCapture::DeliverSyntheticFrame("Queue", 6));
}

TEST_F(WebCamTextureTest, TheUpdateUploadsEachNewFrameOnce)
{
    AddCamera("Bench");
    WebCamTexture* texture = MakeTexture("Bench", 320);
    texture->Play();
    ASSERT_TRUE(texture->IsRunning());
    // Playing may use the device as well, so earlier calls are dropped before uploads are counted.
    m_Device.ClearCalls();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(0, m_Device.CountCalls("UploadTextureSubData2D")) << "no frame yet";
    EXPECT_FALSE(texture->DidUpdateThisFrame());
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Bench", 41));
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(1, m_Device.CountCalls("UploadTextureSubData2D"));
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    EXPECT_EQ(Color(41), BufferPixel(texture, 0, 0));
    // The corner opposite to (0, 0), to show that the copy reached the last pixel of the last row.
    EXPECT_EQ(Color(41), BufferPixel(texture, 319, 239));
    // No frame came in between, so this update uploads nothing and takes back the "updated this
    // frame" state.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(1, m_Device.CountCalls("UploadTextureSubData2D"));
    EXPECT_FALSE(texture->DidUpdateThisFrame());
}

// Pause stops the session but keeps the controller and the buffer; Stop gives up both. Comparing
// the controller's address shows whether Play resumed the old capture or set up another.
TEST_F(WebCamTextureTest, PauseKeepsTheCaptureAndStopReleasesIt)
{
    AddCamera("Bench");
    WebCamTexture* texture = MakeTexture("Bench", 320);
    texture->Play();
    MyAVController* controller = texture->GetController();
    ASSERT_NE(nullptr, controller);
    texture->Pause();
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(texture->IsRunning());
    EXPECT_EQ(controller, texture->GetController());
    EXPECT_NE(nullptr, texture->GetImageBuffer());
    EXPECT_FALSE(VideoCapture::DeliverSyntheticFrame("Bench", 1)) << "the session is stopped";
    // Resumes with the same controller, and frames are accepted again.
    texture->Play();
    EXPECT_EQ(controller, texture->GetController());
    EXPECT_TRUE(VideoCapture::DeliverSyntheticFrame("Bench", 2));

    texture->Stop();
    EXPECT_FALSE(texture->IsRunning());
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_EQ(nullptr, texture->GetController());
    EXPECT_EQ(nullptr, texture->GetImageBuffer());
    EXPECT_FALSE(VideoCapture::DeliverSyntheticFrame("Bench", 3));
    // Playing again sets up anew from the device name.
    texture->Play();
    EXPECT_TRUE(texture->IsRunning());
    EXPECT_NE(nullptr, texture->GetController());
    EXPECT_NE(nullptr, texture->GetImageBuffer());
    EXPECT_TRUE(VideoCapture::DeliverSyntheticFrame("Bench", 4));
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(Color(4), BufferPixel(texture, 10, 10));
}

// GetPixels checks that the capture runs, that the texture is readable and that the caller's
// buffer is large enough, each with its own error.
TEST_F(WebCamTextureTest, GetPixelsChecksItsStateAndTheBuffersSize)
{
    AddCamera("Bench", {{192, 144}});
    WebCamTexture* texture = MakeTexture("Bench");
    LogCapture log;
    // Exactly the picture's size, 192 * 144 * 4 = 110592 bytes, filled with a value that shows any
    // write by a refused call.
    std::vector<uint8_t> pixels(192 * 144 * 4, 0x33);
    EXPECT_FALSE(texture->GetPixels(kTexFormatRGBA32, pixels.data(), pixels.size()));
    EXPECT_EQ(std::vector<std::string>{"Cannot get pixels when webcam is not running"}, log.Errors());

    texture->Play();
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Bench", 0x1234));
    BaseVideoTexture::UpdateVideoTextures();
    log.Clear();
    // One byte too few refuses the whole read; the buffer is not filled in part.
    EXPECT_FALSE(texture->GetPixels(kTexFormatRGBA32, pixels.data(), pixels.size() - 1));
    EXPECT_EQ(std::vector<std::string>{"Buffer is too small to get image data"}, log.Errors());
    for (uint8_t b : pixels)
        ASSERT_EQ(0x33, b);

    log.Clear();
    ASSERT_TRUE(texture->GetPixels(kTexFormatRGBA32, pixels.data(), pixels.size()));
    EXPECT_TRUE(log.Errors().empty());
    const std::vector<uint8_t> bgra = Color(0x1234);
    // The camera's bytes run blue, green, red, alpha, and the output is RGBA, so bytes 0 and 2
    // change places.
    const uint8_t rgba[4] = {bgra[2], bgra[1], bgra[0], bgra[3]};
    for (size_t i : {size_t(0), pixels.size() - 4})
        EXPECT_EQ(0, std::memcmp(pixels.data() + i, rgba, 4)) << i;

    // The readable setting is changed between Stop and Play, so the second set-up starts with it.
    texture->Stop();
    texture->SetReadable(false);
    texture->Play();
    ASSERT_TRUE(texture->IsRunning());
    log.Clear();
    EXPECT_FALSE(texture->GetPixels(kTexFormatRGBA32, pixels.data(), pixels.size()));
    EXPECT_EQ(std::vector<std::string>{"Cannot get pixels when webcam is non-readable"}, log.Errors());
}

TEST_F(WebCamTextureTest, GetPixelsCopiesEachRowOfTheBufferWithRedAndBlueTraded)
{
    // A padded buffer (one pixel more a row without non-power-of-two
    // support) and one without padding.
    for (int npotSupport : {0, 2})
    {
        SCOPED_TRACE(npotSupport);
        ScopedNPOTSupport npot(npotSupport);
        // Neither 37 nor 5 is a power of two, so the spare pixel appears when support is 0 and the
        // rows are 38 long.
        AddCamera("Rows", {{37, 5}});
        WebCamTexture* texture = MakeTexture("Rows");
        texture->Play();
        ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Rows", 1));
        BaseVideoTexture::UpdateVideoTextures();
        const int width = texture->GetDataWidth(), height = texture->GetDataHeight(), stride = texture->GetBufferWidth();
        ASSERT_EQ(37, width);
        EXPECT_EQ(npotSupport == 0 ? 38 : 37, stride);
        // Overwrites the frame with a pattern that differs at each pixel, since a frame of one
        // colour would hide rows read from the wrong place. No frame is delivered afterwards, so
        // the pattern stays. Pixel (3, 1) is 0x020703C8, in memory C8 03 07 02, and has to come
        // out as 07 03 C8 02.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                texture->GetImageBuffer()[y * stride + x] = 0x01000000u * uint32_t(y + 1) + 0x10000u * 7u + 0x100u * uint32_t(x) + 200u;
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        ASSERT_TRUE(texture->GetPixels(kTexFormatRGBA32, pixels.data(), pixels.size()));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // The output rows are packed by the picture's width, without the buffer's spare
                // pixel.
                const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
                const uint8_t rgba[4] = {7, uint8_t(x), 200, uint8_t(y + 1)};
                ASSERT_EQ(0, std::memcmp(p, rgba, 4)) << x << "," << y;
            }
        texture->Stop();
        VideoCapture::RemoveSyntheticDevices();
    }
}

// For a non-readable texture the delivery succeeds but the controller does not report the frame
// until the main thread runs the update. The flag is false again after it, so nothing is left over
// for the next one.
TEST_F(WebCamTextureTest, ANonReadableTexturesFramesArriveInTheUpdate)
{
    AddCamera("Bench");
    WebCamTexture* texture = MakeTexture("Bench", 320);
    texture->SetReadable(false);
    texture->Play();
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Bench", 3));
    EXPECT_FALSE(texture->GetController()->IsUpdated()) << "waits for the main thread";
    m_Device.ClearCalls();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(320, texture->GetDataWidth());
    EXPECT_FALSE(texture->GetController()->IsUpdated());
}

TEST_F(WebCamTextureTest, AFrameOfAnotherSizeMakesTheBufferAgainBeforeItIsCopied)
{
    // Set to 0 so that the spare pixel shows in the buffer's width: 321 for the first size and 641
    // for the second.
    ScopedNPOTSupport npot(0);
    AddCamera("Switch", {{320, 240}, {640, 480}});
    WebCamTexture* texture = MakeTexture("Switch", 320);
    texture->Play();
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Switch", 1));
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(321, texture->GetBufferWidth());

    VideoCapture::SetSyntheticFrameSize("Switch", 640, 480);
    // Frame 2 does not fit the buffer made for 320x240. It is counted as skipped and the old
    // picture stays until the main thread has made a buffer of the new size.
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Switch", 2));
    EXPECT_EQ(1, texture->GetController()->GetSkippedFrames());
    EXPECT_EQ(Color(1), BufferPixel(texture, 0, 0)) << "the larger frame was not copied";
    // This update makes the buffer again. The pixels of frame 2 are gone, so frame 3 is the first
    // whose colour can be checked at the new size.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(640, texture->GetDataWidth());
    EXPECT_EQ(480, texture->GetDataHeight());
    EXPECT_EQ(641, texture->GetBufferWidth());
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Switch", 3));
    BaseVideoTexture::UpdateVideoTextures();
    // Still one: frame 3 fitted the new buffer.
    EXPECT_EQ(1, texture->GetController()->GetSkippedFrames());
    EXPECT_EQ(Color(3), BufferPixel(texture, 639, 479));
    EXPECT_EQ(Color(3), BufferPixel(texture, 0, 0));
    // And back to the smaller size.
    VideoCapture::SetSyntheticFrameSize("Switch", 320, 240);
    // Two frames again, as with 2 and 3: the first brings the new size to the update, the second
    // is checked in the new buffer.
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Switch", 4));
    BaseVideoTexture::UpdateVideoTextures();
    ASSERT_TRUE(VideoCapture::DeliverSyntheticFrame("Switch", 5));
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(320, texture->GetDataWidth());
    EXPECT_EQ(Color(5), BufferPixel(texture, 319, 239));
}

// One thread delivers frames without pause while the main thread updates, reads, stops and
// restarts, so the buffer is replaced and released while frames arrive.
TEST_F(WebCamTextureTest, FramesArrivingWhileTheMainThreadUpdatesReadsStopsAndRestarts)
{
    AddCamera("Loop", {{320, 240}, {640, 480}});
    WebCamTexture* texture = MakeTexture("Loop", 320);
    texture->Play();
    std::atomic<bool> done{false};
    std::atomic<int> delivered{0};
    std::thread camera(
        [&]
        {
            // The frame number steps the size: n = 32 switches to 640x480, n = 96 back to 320x240,
            // and so on every 64 frames. Delivery fails while the capture is stopped; the thread
            // then yields instead of spinning.
            for (uint32_t n = 0; !done.load(); ++n)
            {
                // Sizes change now and then, so buffers are made again too.
                if (n % 64 == 32)
                    VideoCapture::SetSyntheticFrameSize("Loop", (n / 64) % 2 == 0 ? 640 : 320, (n / 64) % 2 == 0 ? 480 : 240);
                if (VideoCapture::DeliverSyntheticFrame("Loop", n))
                    delivered.fetch_add(1);
                else
                    std::this_thread::yield();
            }
        });
    // Large enough for the bigger of the two sizes, so a change of size cannot cause the "too
    // small" error.
    std::vector<uint8_t> pixels(640 * 480 * 4);
    LogCapture log;
    // Runs at least 120 passes and goes on until 30 frames have arrived. The upper limit ends the
    // loop even if the camera delivers nothing.
    for (int i = 0; (i < 120 || delivered.load() < 30) && i < 100000; ++i)
    {
        BaseVideoTexture::UpdateVideoTextures();
        if (texture->IsRunning())
            texture->GetPixels(kTexFormatRGBA32, pixels.data(), pixels.size());
        // Stops in pass 15 and plays again in pass 20 of each 40, so passes 16 to 20 update a
        // stopped texture while the camera thread keeps trying.
        if (i % 40 == 15)
            texture->Stop();
        if (i % 40 == 20)
            texture->Play();
    }
    // The thread uses locals of this test by reference and has to be joined before they go. For
    // that reason no ASSERT, which would return early, stands between its start and the join.
    done.store(true);
    camera.join();
    EXPECT_GE(delivered.load(), 30);
    // "Not running" is the one error accepted here; any other message fails the test.
    for (const std::string& error : log.Errors())
        EXPECT_TRUE(error.find("not running") != std::string::npos) << error;
}
} // namespace
