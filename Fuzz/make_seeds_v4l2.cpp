// Writes the seed corpus of fuzz_v4l2: the answers of drivers as the scan
// and a session ask them (FuzzV4L2Record.h): a camera of YUYV and MJPEG
// sizes with discrete rates, one of a stepwise size range with a stepwise
// rate range, a node that is not a capture device, one whose sizes are all
// unusable, three nodes answering in turn (the scans alone); and a small
// YUYV camera streaming two buffers and two frames, one frame flagged bad,
// and one whose driver answers another size than asked.
//   make_seeds_v4l2 <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzV4L2Record.h"

namespace
{
v4l2_capability Capability(const char* card, uint32_t caps)
{
    v4l2_capability capability{};
    std::snprintf(reinterpret_cast<char*>(capability.card), sizeof(capability.card), "%s", card);
    capability.capabilities = caps | V4L2_CAP_DEVICE_CAPS;
    capability.device_caps = caps;
    return capability;
}

v4l2_fmtdesc Format(uint32_t index, uint32_t pixelformat)
{
    v4l2_fmtdesc format{};
    format.index = index;
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.pixelformat = pixelformat;
    return format;
}

v4l2_frmsizeenum DiscreteSize(uint32_t index, uint32_t pixelformat, uint32_t width, uint32_t height)
{
    v4l2_frmsizeenum size{};
    size.index = index;
    size.pixel_format = pixelformat;
    size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size.discrete.width = width;
    size.discrete.height = height;
    return size;
}

v4l2_format Current(uint32_t width, uint32_t height, uint32_t pixelformat)
{
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.pixelformat = pixelformat;
    format.fmt.pix.bytesperline = width * 2;
    return format;
}

v4l2_frmivalenum DiscreteRate(uint32_t index, uint32_t numerator, uint32_t denominator)
{
    v4l2_frmivalenum interval{};
    interval.index = index;
    interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
    interval.discrete.numerator = numerator;
    interval.discrete.denominator = denominator;
    return interval;
}

// A webcam: YUYV at three sizes, MJPEG at two, 640 x 480 current, 30 and 15 fps.
void Webcam(FuzzV4L2Answers& answers)
{
    answers.Answer(Capability("Fuzz Webcam", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING));
    answers.Answer(Format(0, V4L2_PIX_FMT_YUYV));
    answers.Answer(DiscreteSize(0, V4L2_PIX_FMT_YUYV, 320, 240));
    answers.Answer(DiscreteSize(1, V4L2_PIX_FMT_YUYV, 640, 480));
    answers.Answer(DiscreteSize(2, V4L2_PIX_FMT_YUYV, 1280, 720));
    answers.Refuse();
    answers.Answer(Format(1, V4L2_PIX_FMT_MJPEG));
    answers.Answer(DiscreteSize(0, V4L2_PIX_FMT_MJPEG, 1280, 720));
    answers.Answer(DiscreteSize(1, V4L2_PIX_FMT_MJPEG, 1920, 1080));
    answers.Refuse();
    answers.Refuse();
    answers.Answer(Current(640, 480, V4L2_PIX_FMT_YUYV));
    answers.Answer(DiscreteRate(0, 1, 30));
    answers.Answer(DiscreteRate(1, 1, 15));
    answers.Refuse();
}

// A stepwise range of sizes and of intervals.
void Stepwise(FuzzV4L2Answers& answers)
{
    answers.Answer(Capability("Fuzz Range Camera", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING));
    answers.Answer(Format(0, V4L2_PIX_FMT_YUYV));
    v4l2_frmsizeenum size{};
    size.pixel_format = V4L2_PIX_FMT_YUYV;
    size.type = V4L2_FRMSIZE_TYPE_STEPWISE;
    size.stepwise = {160, 1280, 32, 120, 720, 24};
    answers.Answer(size);
    answers.Refuse();
    answers.Answer(Current(1280, 720, V4L2_PIX_FMT_YUYV));
    v4l2_frmivalenum interval{};
    interval.type = V4L2_FRMIVAL_TYPE_STEPWISE;
    interval.stepwise.min = {1, 60};
    interval.stepwise.max = {1, 5};
    interval.stepwise.step = {1, 1};
    answers.Answer(interval);
}
// A 64 x 48 YUYV camera at 30 fps.
void SmallCamera(FuzzV4L2Answers& answers)
{
    answers.Answer(Capability("Fuzz Small Camera", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING));
    answers.Answer(Format(0, V4L2_PIX_FMT_YUYV));
    answers.Answer(DiscreteSize(0, V4L2_PIX_FMT_YUYV, 64, 48));
    answers.Refuse();
    answers.Refuse();
    answers.Answer(Current(64, 48, V4L2_PIX_FMT_YUYV));
    answers.Answer(DiscreteRate(0, 1, 30));
    answers.Refuse();
    // The two other entries are not capture nodes.
    answers.Refuse();
    answers.Refuse();
}

v4l2_buffer Buffer(uint32_t index, uint32_t length, uint32_t used, uint32_t flags)
{
    v4l2_buffer buffer{};
    buffer.index = index;
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.length = length;
    buffer.bytesused = used;
    buffer.flags = flags;
    buffer.m.offset = index * 4096;
    return buffer;
}

// The session's set-up at width x height (the driver's answer to the format
// request), two buffers, then frames of the given flags, each buffer queued
// again.
void Streaming(FuzzV4L2Answers& answers, uint32_t width, uint32_t height, const std::vector<uint32_t>& frameFlags)
{
    const uint32_t length = width * height * 2;
    answers.Answer(Current(width, height, V4L2_PIX_FMT_YUYV));
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe = {1, 30};
    answers.Answer(parm);
    v4l2_requestbuffers request{};
    request.count = 2;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    answers.Answer(request);
    for (uint32_t i = 0; i < 2; ++i)
    {
        answers.Answer(Buffer(i, length, 0, 0));
        answers.Answer(Buffer(i, length, 0, 0));
    }
    const int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    answers.Answer(type);
    for (size_t i = 0; i < frameFlags.size(); ++i)
    {
        answers.Answer(Buffer(uint32_t(i % 2), length, length, frameFlags[i]));
        answers.Answer(Buffer(uint32_t(i % 2), length, 0, 0));
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_v4l2 <corpus folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    {
        FuzzV4L2Answers answers;
        Webcam(answers);
        ok &= WriteSeedFile(folder + "/webcam", answers.bytes);
    }
    {
        FuzzV4L2Answers answers;
        Stepwise(answers);
        ok &= WriteSeedFile(folder + "/stepwise", answers.bytes);
    }
    {
        // An output device, then a camera.
        FuzzV4L2Answers answers;
        answers.Answer(Capability("Fuzz Output", V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING));
        Webcam(answers);
        ok &= WriteSeedFile(folder + "/output_then_webcam", answers.bytes);
    }
    {
        // Odd widths, a side past the limit and a zero side only.
        FuzzV4L2Answers answers;
        answers.Answer(Capability("Fuzz Odd Camera", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING));
        answers.Answer(Format(0, V4L2_PIX_FMT_YUYV));
        answers.Answer(DiscreteSize(0, V4L2_PIX_FMT_YUYV, 321, 240));
        answers.Answer(DiscreteSize(1, V4L2_PIX_FMT_YUYV, 9000, 480));
        answers.Answer(DiscreteSize(2, V4L2_PIX_FMT_YUYV, 640, 0));
        answers.Refuse();
        answers.Refuse();
        ok &= WriteSeedFile(folder + "/unusable_sizes", answers.bytes);
    }
    {
        // Three cameras in turn.
        FuzzV4L2Answers answers;
        Webcam(answers);
        Stepwise(answers);
        answers.Refuse();
        Webcam(answers);
        ok &= WriteSeedFile(folder + "/three_nodes", answers.bytes);
    }
    {
        FuzzV4L2Answers answers;
        SmallCamera(answers);
        Streaming(answers, 64, 48, {0, 0});
        ok &= WriteSeedFile(folder + "/streaming", answers.bytes);
    }
    {
        FuzzV4L2Answers answers;
        SmallCamera(answers);
        Streaming(answers, 64, 48, {V4L2_BUF_FLAG_ERROR, 0});
        ok &= WriteSeedFile(folder + "/streaming_bad_frame", answers.bytes);
    }
    {
        FuzzV4L2Answers answers;
        SmallCamera(answers);
        Streaming(answers, 96, 64, {0});
        ok &= WriteSeedFile(folder + "/streaming_other_size", answers.bytes);
    }
    return ok ? 0 : 1;
}
