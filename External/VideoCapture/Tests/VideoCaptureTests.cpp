// The capture layer: YUYV and MJPEG frames against a conversion of the
// test's own, the refusal of frames that do not fit their sizes, the node
// scan, and synthetic devices delivering on their queues.
#include <gtest/gtest.h>
#include <pthread.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "External/VideoCapture/VideoCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"

namespace
{
using namespace VideoCapture;

uint8_t ClampRound(double value)
{
    return uint8_t(std::lround(std::min(255.0, std::max(0.0, value))));
}

// BT.601 from its weights: studio-range luma (16-235) and chroma (16-240)
// when studio is set, else full range (JPEG's).
void ReferenceYCbCr(int y, int cb, int cr, bool studio, uint8_t bgra[4])
{
    // The three weights sum to one, which leaves 0.587 for green.
    const double kr = 0.299, kb = 0.114, kg = 1.0 - kr - kb;
    // Studio luma 16 maps to 0 and 235 to 255. Values outside that range give results below 0 or
    // above 255, which stay unclamped until the channels are complete.
    const double luma = studio ? (y - 16) * 255.0 / 219.0 : double(y);
    const double chromaScale = studio ? 255.0 / 224.0 : 1.0;
    const double pb = (cb - 128) * chromaScale, pr = (cr - 128) * chromaScale;
    // The factor 2 x (1 - kr) comes to 1.402, and the one for blue to 1.772.
    const double r = luma + 2.0 * (1.0 - kr) * pr;
    const double b = luma + 2.0 * (1.0 - kb) * pb;
    // Green is what remains when luma = kr x r + kg x g + kb x b is solved for g, giving factors
    // of about 0.344 for pb and 0.714 for pr.
    const double g = luma - (2.0 * (1.0 - kb) * kb / kg) * pb - (2.0 * (1.0 - kr) * kr / kg) * pr;
    bgra[0] = ClampRound(b);
    bgra[1] = ClampRound(g);
    bgra[2] = ClampRound(r);
    bgra[3] = 255;
}

// One step of difference is allowed because the converters may round in fixed point where the
// reference uses doubles. Alpha is compared too, as the fourth channel.
void ExpectNear(const uint8_t* actual, const uint8_t* expected, const char* what)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_LE(std::abs(int(actual[c]) - int(expected[c])), 1) << what << " channel " << c;
}

TEST(VideoCaptureConversion, YUYVMatchesTheReferenceWithinOne)
{
    // Corners of the colour cube, studio extremes, values outside the studio
    // range and a sweep.
    std::vector<uint8_t> values = {0, 1, 15, 16, 17, 64, 127, 128, 129, 200, 235, 236, 240, 241, 254, 255};
    // 42 pixels: every vector width the processor has, and a scalar tail.
    const size_t width = values.size() * 2 + 10, height = values.size() * values.size();
    // Six spare bytes end each row (90 instead of 84), so a conversion that ignored the row length
    // would read shifted data from the second row on.
    const size_t rowBytes = width * 2 + 6;
    std::vector<uint8_t> yuyv(rowBytes * height, 0xEE);
    for (size_t row = 0; row < height; ++row)
        for (size_t pair = 0; pair < width / 2; ++pair)
        {
            // One pair takes four bytes: first luma, Cb, second luma, Cr.
            uint8_t* q = yuyv.data() + row * rowBytes + pair * 4;
            // The 21 pairs of a row run through all 16 values and then start over. The second luma
            // is the mirrored value, so the two pixels of a pair differ and swapping them would
            // show.
            q[0] = values[pair % values.size()];
            // Cb changes with every row and Cr with every 16th, so the 256 rows cover each
            // combination of the two. Row 35, for example, has Cb = values[3] = 16 and Cr =
            // values[2] = 15.
            q[1] = values[row % values.size()];
            q[2] = uint8_t(255 - values[pair % values.size()]);
            q[3] = values[row / values.size()];
        }
    const size_t dstRow = width * 4 + 8;
    std::vector<uint8_t> bgra(dstRow * height, 0);
    // With AVX2 and SSSE3 both present, the 42 pixels split into 32, then 8, then 2 for the scalar
    // code.
    ASSERT_TRUE(ConvertYUYVToBGRA(yuyv.data(), yuyv.size(), rowBytes, width, height, bgra.data(), dstRow));
    for (size_t row = 0; row < height; ++row)
        for (size_t x = 0; x < width; ++x)
        {
            const uint8_t* q = yuyv.data() + row * rowBytes + (x / 2) * 4;
            uint8_t expected[4];
            // Both pixels of a pair share its chroma, and only the luma byte depends on x: x = 5
            // reads pair 2, byte 2.
            ReferenceYCbCr(q[(x & 1) * 2], q[1], q[3], true, expected);
            ExpectNear(bgra.data() + row * dstRow + x * 4, expected, "yuyv");
        }
}

// Compresses tightly packed RGB rows at quality 95. TurboJPEG allocates the output because jpeg
// starts as null, so the bytes are copied out before tjFree releases them. A failure is reported
// with EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int subsampling)
{
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(0, tjCompress2(encoder, rgb.data(), width, width * 3, height, TJPF_RGB, &jpeg, &size, subsampling, 95, 0));
    std::vector<uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

TEST(VideoCaptureConversion, MJPEGMatchesTheReferenceWithinOne)
{
    const int width = 48, height = 32;
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = rgb.data() + (size_t(y) * width + x) * 3;
            // Red and green ramp without wrapping (at most 235 and 217), while blue wraps at 256
            // and so brings in sharp edges.
            p[0] = uint8_t(x * 5);
            p[1] = uint8_t(y * 7);
            p[2] = uint8_t((x * y) & 255);
        }
    // 4:4:4, so the reference needs no upsampling: the decoded planes
    // through full-range BT.601.
    const std::vector<uint8_t> jpeg = EncodeJpeg(rgb, width, height, TJSAMP_444);
    std::vector<uint8_t> planes(size_t(width) * height * 3);
    tjhandle decoder = tjInitDecompress();
    // The planes come from the same JPEG, so compression loss is in both sides of the comparison.
    // A padding of 1 keeps the plane rows at exactly 48 bytes, as the indexing below expects.
    ASSERT_EQ(0, tjDecompressToYUV2(decoder, jpeg.data(), jpeg.size(), planes.data(), width, 1, height, 0));
    tjDestroy(decoder);
    const size_t dstRow = size_t(width) * 4;
    std::vector<uint8_t> bgra(dstRow * height, 0);
    ASSERT_TRUE(DecodeMJPEGToBGRA(jpeg.data(), jpeg.size(), width, height, bgra.data(), dstRow));
    const size_t plane = size_t(width) * height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = size_t(y) * width + x;
            uint8_t expected[4];
            // The planes follow each other as Y, Cb, Cr, 1536 bytes each: the pixel at x = 1, y =
            // 2 has i = 97 and its Cb at 1633.
            ReferenceYCbCr(planes[i], planes[plane + i], planes[2 * plane + i], false, expected);
            ExpectNear(bgra.data() + y * dstRow + x * 4, expected, "mjpeg");
        }
}

TEST(VideoCaptureConversion, FramesThatDoNotFitTheirSizeAreDropped)
{
    // Exactly eight packed rows of 640 pixels, 10240 bytes, so taking a single byte away already
    // makes the frame too short.
    std::vector<uint8_t> source(640 * 2 * 8, 128);
    std::vector<uint8_t> destination(640 * 4 * 8 + 4, 0x5A);
    struct Case
    {
        const char* what;
        size_t size, rowBytes, width, height, dstRow;
    } cases[] = {
        {"one byte short", 640 * 2 * 8 - 1, 640 * 2, 640, 8, 640 * 4},
        {"row length below the width", source.size(), 640 * 2 - 2, 640, 8, 640 * 4},
        {"odd width", source.size(), 640 * 2, 639, 8, 640 * 4},
        {"no rows", source.size(), 640 * 2, 640, 0, 640 * 4},
        {"huge height", source.size(), 640 * 2, 640, size_t(1) << 40, 640 * 4},
        {"destination row too short", source.size(), 640 * 2, 640, 8, 640 * 4 - 4},
    };
    // Each case spoils one argument of a conversion that would otherwise fit.
    for (const Case& c : cases)
    {
        EXPECT_FALSE(ConvertYUYVToBGRA(source.data(), c.size, c.rowBytes, c.width, c.height, destination.data(), c.dstRow)) << c.what;
        // The fill pattern must survive every case: a refused frame may not be written even in
        // part.
        EXPECT_TRUE(std::all_of(destination.begin(), destination.end(), [](uint8_t b) { return b == 0x5A; })) << c.what;
    }
    // The last row needs only the width's bytes, not a whole row length.
    EXPECT_TRUE(ConvertYUYVToBGRA(source.data(), 640 * 2 * 7 + 64 * 2, 640 * 2, 64, 8, destination.data(), 640 * 4));

    std::vector<uint8_t> rgb(32 * 16 * 3, 90);
    const std::vector<uint8_t> jpeg = EncodeJpeg(rgb, 32, 16, TJSAMP_420);
    std::vector<uint8_t> out(64 * 32 * 4, 0x5A);
    EXPECT_TRUE(DecodeMJPEGToBGRA(jpeg.data(), jpeg.size(), 32, 16, out.data(), 32 * 4));
    // The successful decode overwrote the buffer, so the pattern is restored for the check after
    // the refusals.
    std::fill(out.begin(), out.end(), 0x5A);
    EXPECT_FALSE(DecodeMJPEGToBGRA(jpeg.data(), jpeg.size(), 64, 32, out.data(), 64 * 4)) << "announced larger";
    EXPECT_FALSE(DecodeMJPEGToBGRA(jpeg.data(), jpeg.size(), 16, 16, out.data(), 64 * 4)) << "announced smaller";
    // Twenty bytes end before the part of the JPEG that states its size.
    EXPECT_FALSE(DecodeMJPEGToBGRA(jpeg.data(), 20, 32, 16, out.data(), 32 * 4)) << "header cut";
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0x5A; }));
}

TEST(VideoCaptureNodes, AFolderWithoutCaptureNodesListsNothingAndLogsNothing)
{
    const std::string folder = ScratchFolder("videocapture_nodes");
    // The names fit the node pattern, so these entries have to be turned down for not answering
    // the capture query.
    ASSERT_TRUE(WriteFileContent(folder + "/video0", "not a device"));
    ASSERT_TRUE(WriteFileContent(folder + "/video12", ""));
    LogCapture log;
    EXPECT_TRUE(ScanCaptureNodes(folder).empty());
    EXPECT_TRUE(ScanCaptureNodes(folder + "/missing").empty());
    EXPECT_TRUE(log.Lines().empty());
    // This machine has no camera: only synthetic devices list.
    EXPECT_TRUE(IsAvailable());
    EXPECT_TRUE(ListDevices().empty());
}

// Keeps copies, since a frame's pixels are valid only during the call. The thread and size lists
// grow by one entry per frame, while the two pixels hold just the latest frame. There is no lock:
// the tests read the fields after DeliverSyntheticFrame or RunMainQueue has returned.
class RecordingReceiver : public FrameReceiver
{
public:
    void OnFrame(const Frame& frame) override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        threadNames.push_back(name);
        onMainThread.push_back(Thread::CurrentThreadIsMainThread());
        sizes.push_back({int(frame.width), int(frame.height)});
        firstPixel.assign(frame.pixels, frame.pixels + 4);
        // The last pixel is found through rowBytes, so it also shows whether the announced size
        // and row length agree with the data.
        lastPixel.assign(frame.pixels + (frame.height - 1) * frame.rowBytes + (frame.width - 1) * 4,
                         frame.pixels + (frame.height - 1) * frame.rowBytes + frame.width * 4);
    }
    std::vector<std::string> threadNames;
    std::vector<bool> onMainThread;
    std::vector<FrameSize> sizes;
    std::vector<uint8_t> firstPixel, lastPixel;
};

// Synthetic devices outlive a single test, so each test adds its own and removes them afterwards.
// Otherwise device counts and indices would depend on the order of the tests.
class VideoCaptureSynthetic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeviceDescription device;
        device.name = "Bench Camera";
        device.position = kPositionFront;
        // The order matters: a session without a preset takes the first size.
        device.sizes = {{320, 240}, {640, 480}};
        device.frameRates = {{1, 30}};
        AddSyntheticDevice(device);
    }
    void TearDown() override { RemoveSyntheticDevices(); }
};

TEST_F(VideoCaptureSynthetic, FramesArriveOnTheCameraQueueInTheirNumbersColour)
{
    std::vector<DeviceDescription> devices = ListDevices();
    ASSERT_EQ(1u, devices.size());
    EXPECT_EQ("Bench Camera", devices[0].name);
    EXPECT_EQ(kPositionFront, devices[0].position);

    Session* session = Session::Open(0);
    ASSERT_NE(nullptr, session);
    // The list has one device, so index 1 is just past its end.
    EXPECT_EQ(nullptr, Session::Open(1));
    RecordingReceiver receiver;
    session->SetReceiver(&receiver, kDeliverOnCameraQueue);
    EXPECT_FALSE(session->CanSetPreset(1280, 720));
    EXPECT_TRUE(session->CanSetPreset(640, 480));
    session->SetPreset(640, 480);
    session->SetFrameRate(30);
    EXPECT_FALSE(DeliverSyntheticFrame("Bench Camera", 1)) << "not started";
    session->Start();
    EXPECT_DOUBLE_EQ(30.0, GetSyntheticFrameRate("Bench Camera"));
    EXPECT_FALSE(DeliverSyntheticFrame("Other Camera", 1));
    // The call returns once the receiver has had the frame, so its records can be read right away.
    ASSERT_TRUE(DeliverSyntheticFrame("Bench Camera", 300));
    ASSERT_EQ(1u, receiver.threadNames.size());
    EXPECT_EQ("cameraQueue", receiver.threadNames[0]);
    EXPECT_EQ(640, receiver.sizes[0].width);
    uint8_t color[4];
    SyntheticFrameColor(300, color);
    EXPECT_EQ(std::vector<uint8_t>(color, color + 4), receiver.firstPixel);
    // Equal first and last pixels show that the colour reaches the far corner of the frame.
    EXPECT_EQ(std::vector<uint8_t>(color, color + 4), receiver.lastPixel);
    SyntheticFrameColor(301, color + 0);
    EXPECT_NE(std::vector<uint8_t>(color, color + 4), receiver.firstPixel) << "frames differ by their number";

    // The device now departs from the 640 x 480 preset, and the receiver must be told the size of
    // the actual frame.
    SetSyntheticFrameSize("Bench Camera", 320, 240);
    ASSERT_TRUE(DeliverSyntheticFrame("Bench Camera", 2));
    EXPECT_EQ(320, receiver.sizes[1].width);

    session->Pause();
    EXPECT_FALSE(DeliverSyntheticFrame("Bench Camera", 3));
    // Starting again after a pause needs no new set-up; the receiver is still attached.
    session->Start();
    EXPECT_TRUE(DeliverSyntheticFrame("Bench Camera", 4));
    session->Stop();
    EXPECT_FALSE(DeliverSyntheticFrame("Bench Camera", 5));
    // Frames 300, 2 and 4 arrived; those sent before Start, during the pause and after Stop did
    // not.
    EXPECT_EQ(3u, receiver.sizes.size());
    delete session;
}

TEST_F(VideoCaptureSynthetic, MainQueueFramesArriveInRunMainQueueOnTheMainThread)
{
    Session* session = Session::Open(0);
    ASSERT_NE(nullptr, session);
    RecordingReceiver receiver;
    session->SetReceiver(&receiver, kDeliverOnMainQueue);
    session->Start();
    EXPECT_EQ(320, session->GetDimensions().width) << "the default is the first size";
    // For a main-queue receiver, true means only that the frame is waiting, which is why nothing
    // has been recorded before RunMainQueue.
    ASSERT_TRUE(DeliverSyntheticFrame("Bench Camera", 7));
    ASSERT_TRUE(DeliverSyntheticFrame("Bench Camera", 8));
    EXPECT_TRUE(receiver.sizes.empty());
    RunMainQueue();
    // The newer frame replaced the one not yet delivered.
    ASSERT_EQ(1u, receiver.sizes.size());
    EXPECT_TRUE(receiver.onMainThread[0]);
    uint8_t color[4];
    SyntheticFrameColor(8, color);
    EXPECT_EQ(std::vector<uint8_t>(color, color + 4), receiver.firstPixel);
    // A stopped session's waiting frame is never delivered.
    ASSERT_TRUE(DeliverSyntheticFrame("Bench Camera", 9));
    session->Stop();
    RunMainQueue();
    EXPECT_EQ(1u, receiver.sizes.size());
    delete session;
}
} // namespace
