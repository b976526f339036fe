// Movie decoding into a video texture's buffer: 2 s of a 640 x 480, 30 fps
// Theora movie of a moving pattern through the movie playback's decode step
// and its table converter, against libtheora's own th_decode_* interface with
// a plain floating-point YUV to BGRA loop, and against libavformat and
// libavcodec decoding with libswscale converting to BGRA, on the same file;
// and one frame's conversion against libyuv's I420ToARGB.
#include <benchmark/benchmark.h>

#include <libyuv.h>
#include <theora/theoradec.h>
// The FFmpeg headers declare C functions without C++ linkage guards; without this block the names
// would be mangled and fail to link.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Video/MovieTexture.h"
#include "Tools/MediaWriter/MovieWriter.h"

namespace
{
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 60;

// Encodes the movie on the first call and keeps it, so the three decoders read identical bytes and
// encoding is done once. Callers fetch it before their timed loops.
const std::vector<unsigned char>& MovieFile()
{
    static const std::vector<unsigned char> movie = []
    {
        MediaWriter::MovieOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.frames = kFrames;
        options.audioChannels = 0;
        options.pattern = true;
        return MediaWriter::WriteMovie(options);
    }();
    return movie;
}

// The clock is a file-level variable because the time manager takes plain function pointers, which
// cannot carry state. BenchSleep moves it forward instead of waiting, so a sleep costs no real
// time.
double s_Clock = 0.0;
double BenchClock()
{
    return s_Clock;
}
void BenchSleep(double seconds)
{
    s_Clock += seconds;
}

// The engine's side: a movie texture with its buffer, on a clock of our own.
struct EngineMovie
{
    // The test clock is set before the time manager is produced, so the manager does not begin on
    // the real one. The current manager is remembered, and the new one is put in the context
    // before the texture is created.
    EngineMovie()
    {
        StartEngineCoreForBenchmarks();
        TimeManager::SetClockForTesting(&BenchClock, &BenchSleep);
        previous = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        texture = static_cast<MovieTexture*>(Object::Produce(MovieTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
        texture->InitVideoMemory(kWidth, kHeight);
    }
    // Undoes the constructor in reverse: the texture goes while its time manager is still
    // installed, the previous manager returns to the context before this one is destroyed, and the
    // real clock is restored last.
    ~EngineMovie()
    {
        DestroySingleObject(texture);
        SetManagerPtrInContext(ManagerContext::kTimeManager, previous);
        DestroySingleObject(time);
        TimeManager::SetClockForTesting(nullptr, nullptr);
    }
    TimeManager* time = nullptr;
    Object* previous = nullptr;
    MovieTexture* texture = nullptr;
};

void TheoraEngine(benchmark::State& state)
{
    const std::vector<unsigned char>& movie = MovieFile();
    // The time manager's real time starts at the clock's zero (a run after
    // another would otherwise start its movies with a clock behind them).
    s_Clock = 0.0;
    EngineMovie engine;
    MoviePlayback& playback = engine.texture->GetMoviePlayback();
    int converted = 0;
    for (auto _ : state)
    {
        // Loading is inside the timed loop, as the other two decoders also open the file anew in
        // each iteration.
        playback.LoadMovieData(movie.data(), long(movie.size()));
        // Two decode steps per movie frame (the game at 60 frames a second):
        // every frame is converted, none is late. Each step's clock is set
        // from its number, half a step past a frame's time, so that no sum
        // of steps rounded below a frame's time makes the next frame late.
        s_Clock = 0.0;
        engine.time->Update();
        // The step limit of 124 is two steps for each of the 60 frames plus four spare, so the
        // loop ends even if the end of the data is not reported.
        for (int step = 0; step < kFrames * 2 + 4 && !playback.IsEndOfData(); ++step)
        {
            // Step 1 sets 2.5 / 60 = 0.0417 s, half a step past frame 1 at 1 / 30 = 0.0333 s; step
            // 3 sets 0.075 s, past frame 2 at 0.0667 s.
            s_Clock = (step + 1.5) / 60.0;
            converted += playback.MovieStreamImage() ? 1 : 0;
        }
        benchmark::DoNotOptimize(engine.texture->GetImageBuffer()[kWidth * 100 + 100]);
    }
    state.counters["frames"] = double(converted) / double(state.iterations());
    // A dropped or repeated frame would make the time incomparable with the other decoders, so the
    // total must be exactly 60 per iteration.
    if (converted != kFrames * int(state.iterations()))
        state.SkipWithError("the engine did not convert every frame of the movie");
}

// Rounds to the nearest integer and limits to the byte range: 127.5 gives 128, -3 gives 0. The
// limits are tested first because converting an out-of-range float to uint8_t is undefined.
uint8_t ClampByte(float value)
{
    return value <= 0.0f ? 0 : value >= 255.0f ? 255 : uint8_t(value + 0.5f);
}

// The plain converter of the peer: BT.601 studio range in floating point.
void ConvertFloat(const th_ycbcr_buffer buffer, const th_info& info, std::vector<uint8_t>& bgra)
{
    for (uint32_t y = 0; y < info.pic_height; ++y)
    {
        const uint8_t* luma = buffer[0].data + ptrdiff_t(info.pic_y + y) * buffer[0].stride + info.pic_x;
        const uint8_t* cb = buffer[1].data + ptrdiff_t((info.pic_y + y) / 2) * buffer[1].stride + info.pic_x / 2;
        const uint8_t* cr = buffer[2].data + ptrdiff_t((info.pic_y + y) / 2) * buffer[2].stride + info.pic_x / 2;
        uint8_t* out = bgra.data() + size_t(y) * info.pic_width * 4;
        for (uint32_t x = 0; x < info.pic_width; ++x)
        {
            // Luma 16 is black and 235 is white: with both chroma samples at 128, 16 gives 0 in
            // each colour and 235 gives 1.164 * 219 = 254.9, which rounds to 255.
            const float yy = 1.164f * (float(luma[x]) - 16.0f);
            const float u = float(cb[x / 2]) - 128.0f, v = float(cr[x / 2]) - 128.0f;
            // Bytes are written in the order blue, green, red, alpha; blue depends on cb alone and
            // red on cr alone, besides luma.
            out[x * 4 + 0] = ClampByte(yy + 2.018f * u);
            out[x * 4 + 1] = ClampByte(yy - 0.813f * v - 0.391f * u);
            out[x * 4 + 2] = ClampByte(yy + 1.596f * v);
            out[x * 4 + 3] = 255;
        }
    }
}

void TheoraLibtheora(benchmark::State& state)
{
    const std::vector<unsigned char>& movie = MovieFile();
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4);
    int converted = 0;
    for (auto _ : state)
    {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        // The whole file is handed over at once, so the page loop needs no refill and ends when no
        // further page comes out. ogg_sync_wrote must follow the copy, as the library does not see
        // the bytes before it.
        char* buffer = ogg_sync_buffer(&sync, long(movie.size()));
        std::memcpy(buffer, movie.data(), movie.size());
        ogg_sync_wrote(&sync, long(movie.size()));
        th_info info;
        th_comment comment;
        th_info_init(&info);
        th_comment_init(&comment);
        th_setup_info* setup = nullptr;
        th_dec_ctx* decoder = nullptr;
        ogg_stream_state stream;
        bool haveStream = false;
        int headers = 0;
        ogg_page page;
        ogg_packet packet;
        while (ogg_sync_pageout(&sync, &page) > 0)
        {
            // The stream state needs the serial number, which is known only once the first page
            // has been read. All pages go to this one stream.
            if (!haveStream)
            {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                haveStream = true;
            }
            ogg_stream_pagein(&stream, &page);
            while (ogg_stream_packetout(&stream, &packet) > 0)
            {
                // A Theora stream opens with three header packets. The decoder can be allocated
                // only after the third, when info and setup are complete; packets after that are
                // frames.
                if (headers < 3)
                {
                    th_decode_headerin(&info, &comment, &setup, &packet);
                    if (++headers == 3)
                        decoder = th_decode_alloc(&info, setup);
                    continue;
                }
                // Zero means a new frame was decoded. Other results, including the positive code
                // for a repeated frame, are neither converted nor counted.
                if (th_decode_packetin(decoder, &packet, nullptr) != 0)
                    continue;
                th_ycbcr_buffer out;
                // Fills in pointers to planes that belong to the decoder, so they are converted
                // before the next packet goes in and are not freed here.
                th_decode_ycbcr_out(decoder, out);
                ConvertFloat(out, info, bgra);
                ++converted;
            }
        }
        th_decode_free(decoder);
        th_setup_free(setup);
        ogg_stream_clear(&stream);
        th_comment_clear(&comment);
        th_info_clear(&info);
        ogg_sync_clear(&sync);
        benchmark::DoNotOptimize(bgra[size_t(kWidth) * 100 * 4]);
    }
    state.counters["frames"] = double(converted) / double(state.iterations());
}

// The read position in the movie's bytes for the two callbacks below. It borrows the vector, which
// must outlive the format context that reads through it.
struct MemoryReader
{
    const std::vector<unsigned char>* bytes;
    size_t position;
};

// Copies as much as is left, up to the requested size, so the last read may be short. The end is
// reported as AVERROR_EOF, since libavformat does not take a return of 0 for the end.
int ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    MemoryReader* reader = static_cast<MemoryReader*>(opaque);
    const size_t left = reader->bytes->size() - reader->position;
    const size_t n = std::min(left, size_t(size));
    if (n == 0)
        return AVERROR_EOF;
    std::memcpy(buffer, reader->bytes->data() + reader->position, n);
    reader->position += n;
    return int(n);
}

int64_t SeekPacket(void* opaque, int64_t offset, int whence)
{
    MemoryReader* reader = static_cast<MemoryReader*>(opaque);
    // This value asks for the total size and must leave the position unchanged.
    if (whence == AVSEEK_SIZE)
        return int64_t(reader->bytes->size());
    // The force flag may be combined with the origin and has to be removed before the comparisons.
    // An origin that is neither current nor end counts from the start of the data.
    whence &= ~AVSEEK_FORCE;
    const int64_t base = whence == SEEK_CUR ? int64_t(reader->position) : whence == SEEK_END ? int64_t(reader->bytes->size()) : 0;
    const int64_t target = base + offset;
    // A target equal to the size is accepted; the next read then reports the end.
    if (target < 0 || target > int64_t(reader->bytes->size()))
        return -1;
    reader->position = size_t(target);
    return target;
}

void TheoraFfmpeg(benchmark::State& state)
{
    const std::vector<unsigned char>& movie = MovieFile();
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4);
    int converted = 0;
    for (auto _ : state)
    {
        MemoryReader reader{&movie, 0};
        // The buffer has to come from av_malloc, because libavformat may free it and put another
        // in its place.
        uint8_t* ioBuffer = static_cast<uint8_t*>(av_malloc(4096));
        AVIOContext* io = avio_alloc_context(ioBuffer, 4096, 0, &reader, &ReadPacket, nullptr, &SeekPacket);
        AVFormatContext* format = avformat_alloc_context();
        // Set before opening, so the input is read through the callbacks; that is why the open
        // call gets no file name.
        format->pb = io;
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0 || avformat_find_stream_info(format, nullptr) < 0)
        {
            state.SkipWithError("libavformat could not open the movie");
            break;
        }
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[index]->codecpar);
        avcodec_open2(context, codec, nullptr);
        SwsContext* scale = nullptr;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // Takes every frame the decoder has ready, since one packet need not yield exactly one
        // frame. Captures by reference, so the scaler context created for the first frame is kept
        // for the following ones.
        auto drain = [&]
        {
            while (avcodec_receive_frame(context, frame) == 0)
            {
                // Returns the existing context while the sizes and formats stay the same, and
                // replaces it only when they change.
                scale = sws_getCachedContext(scale, frame->width, frame->height, AVPixelFormat(frame->format), kWidth, kHeight,
                                             AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
                uint8_t* planes[1] = {bgra.data()};
                const int strides[1] = {kWidth * 4};
                sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
                ++converted;
            }
        };
        while (av_read_frame(format, packet) >= 0)
        {
            if (packet->stream_index == index && avcodec_send_packet(context, packet) == 0)
                drain();
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input has ended, so the drain after it collects
        // frames still held back.
        avcodec_send_packet(context, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scale);
        avcodec_free_context(&context);
        avformat_close_input(&format);
        // The buffer is freed through the context and not through ioBuffer, which may no longer be
        // the current one. Closing the input leaves a caller's own I/O context alone, so both are
        // released here, after the close.
        av_freep(&io->buffer);
        avio_context_free(&io);
        benchmark::DoNotOptimize(bgra[size_t(kWidth) * 100 * 4]);
    }
    state.counters["frames"] = double(converted) / double(state.iterations());
}

// One frame of planes with a pattern, for the converters alone.
struct Planes
{
    std::vector<uint8_t> y, u, v;
    // v takes its size from u, which works because members are initialised in the order of their
    // declaration.
    Planes() : y(size_t(kWidth) * kHeight), u(size_t(kWidth / 2) * (kHeight / 2)), v(u.size())
    {
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = uint8_t((i * 7) ^ (i >> 9));
        for (size_t i = 0; i < u.size(); ++i)
        {
            // Chroma stays between 64 and 191. Sample 50 has u = 64 + 150 % 128 = 86 and v = 64 +
            // 250 % 128 = 186.
            u[i] = uint8_t(64 + (i * 3) % 128);
            v[i] = uint8_t(64 + (i * 5) % 128);
        }
    }
};

void YuvToRgbEngine(benchmark::State& state)
{
    // The converter writes to the texture's own image buffer, so a complete movie texture is set
    // up although no movie is loaded.
    EngineMovie engine;
    Planes planes;
    YuvFrame frame;
    frame.y = planes.y.data();
    frame.u = planes.u.data();
    frame.v = planes.v.data();
    frame.width = kWidth;
    frame.height = kHeight;
    // Strides are in bytes. The planes have no padding, so they equal the widths: 640 for luma and
    // 320 for each chroma plane.
    frame.y_stride = kWidth;
    frame.uv_stride = kWidth / 2;
    for (auto _ : state)
    {
        engine.texture->YuvToRgb(&frame);
        benchmark::DoNotOptimize(engine.texture->GetImageBuffer()[kWidth * 100 + 100]);
    }
}

void YuvToRgbLibyuv(benchmark::State& state)
{
    Planes planes;
    std::vector<uint8_t> argb(size_t(kWidth) * kHeight * 4);
    for (auto _ : state)
    {
        // libyuv names the format by its little-endian 32-bit word, so ARGB lies in memory as
        // blue, green, red, alpha.
        libyuv::I420ToARGB(planes.y.data(), kWidth, planes.u.data(), kWidth / 2, planes.v.data(), kWidth / 2, argb.data(), kWidth * 4,
                           kWidth, kHeight);
        benchmark::DoNotOptimize(argb[size_t(kWidth) * 100 * 4]);
    }
}
} // namespace

BENCHMARK(TheoraEngine)->Name("video/theora_640x480/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(TheoraLibtheora)->Name("video/theora_640x480/libtheora")->Unit(benchmark::kMillisecond);
BENCHMARK(TheoraFfmpeg)->Name("video/theora_640x480/ffmpeg")->Unit(benchmark::kMillisecond);
BENCHMARK(YuvToRgbEngine)->Name("video/yuv_to_rgb_640x480/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(YuvToRgbLibyuv)->Name("video/yuv_to_rgb_640x480/libyuv")->Unit(benchmark::kMicrosecond);
