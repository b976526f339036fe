// The frame conversions into BGRA 32: packed YUYV 4:2:2 (studio range,
// BT.601) in 16.16 fixed point, MJPEG through TurboJPEG.
#include <turbojpeg.h>

#include <cstring>

#include "External/VideoCapture/VideoCapture.h"
#include "External/VideoCapture/VideoCaptureInternal.h"

namespace VideoCapture
{
namespace
{
struct YUYVTables
{
    int32_t luma[256];
    int32_t redFromV[256];
    int32_t greenFromV[256];
    int32_t greenFromU[256];
    int32_t blueFromU[256];
    YUYVTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            // 255/219 for luma; 1.402, 0.714136, 0.344136 and 1.772 scaled by 255/224 for chroma.
            luma[i] = 76309 * (i - 16) + 32768;
            redFromV[i] = 104597 * (i - 128);
            greenFromV[i] = -53279 * (i - 128);
            greenFromU[i] = -25675 * (i - 128);
            blueFromU[i] = 132201 * (i - 128);
        }
    }
};

const YUYVTables& Tables()
{
    static const YUYVTables s_Tables;
    return s_Tables;
}

inline uint8_t ClampShift(int32_t value)
{
    value >>= 16;
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// A JPEG decompressor per thread, kept for the thread's life.
struct Decompressor
{
    tjhandle handle = tjInitDecompress();
    ~Decompressor()
    {
        if (handle != nullptr)
            tjDestroy(handle);
    }
};
} // namespace

bool FrameFits(size_t sourceSize, size_t sourceRowBytes, size_t width, size_t height, size_t bytesPerPixel)
{
    if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide)
        return false;
    const size_t rowBytes = width * bytesPerPixel;
    if (sourceRowBytes < rowBytes || sourceRowBytes > kMaxFrameSide * 8)
        return false;
    return sourceSize >= (height - 1) * sourceRowBytes + rowBytes;
}

bool ConvertYUYVToBGRA(const uint8_t* source, size_t sourceSize, size_t sourceRowBytes, size_t width, size_t height, uint8_t* destination,
                       size_t destinationRowBytes)
{
    if (source == nullptr || destination == nullptr || (width & 1u) != 0 || !FrameFits(sourceSize, sourceRowBytes, width, height, 2) ||
        destinationRowBytes < width * 4)
        return false;
    const YUYVTables& t = Tables();
    for (size_t row = 0; row < height; ++row)
    {
        const uint8_t* in = source + row * sourceRowBytes;
        uint8_t* out = destination + row * destinationRowBytes;
        for (size_t x = 0; x < width; x += 2, in += 4, out += 8)
        {
            const int32_t r = t.redFromV[in[3]];
            const int32_t g = t.greenFromU[in[1]] + t.greenFromV[in[3]];
            const int32_t b = t.blueFromU[in[1]];
            const int32_t y0 = t.luma[in[0]];
            const int32_t y1 = t.luma[in[2]];
            out[0] = ClampShift(y0 + b);
            out[1] = ClampShift(y0 + g);
            out[2] = ClampShift(y0 + r);
            out[3] = 255;
            out[4] = ClampShift(y1 + b);
            out[5] = ClampShift(y1 + g);
            out[6] = ClampShift(y1 + r);
            out[7] = 255;
        }
    }
    return true;
}

bool DecodeMJPEGToBGRA(const uint8_t* source, size_t sourceSize, size_t width, size_t height, uint8_t* destination,
                       size_t destinationRowBytes)
{
    if (source == nullptr || destination == nullptr || sourceSize == 0 || sourceSize > kMaxCompressedFrame || width == 0 || height == 0 ||
        width > kMaxFrameSide || height > kMaxFrameSide || destinationRowBytes < width * 4 || destinationRowBytes > kMaxFrameSide * 8)
        return false;
    thread_local Decompressor t_Decompressor;
    if (t_Decompressor.handle == nullptr)
        return false;
    int jpegWidth = 0, jpegHeight = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(t_Decompressor.handle, source, static_cast<unsigned long>(sourceSize), &jpegWidth, &jpegHeight, &subsampling,
                            &colorspace) != 0)
        return false;
    if (size_t(jpegWidth) != width || size_t(jpegHeight) != height)
        return false;
    // A corrupt stream still fills the picture (its damaged part grey), as a
    // camera's dropped bytes do; only a failure to decode at all drops it.
    if (tjDecompress2(t_Decompressor.handle, source, static_cast<unsigned long>(sourceSize), destination, jpegWidth,
                      static_cast<int>(destinationRowBytes), jpegHeight, TJPF_BGRA, TJFLAG_NOREALLOC) != 0 &&
        tjGetErrorCode(t_Decompressor.handle) == TJERR_FATAL)
        return false;
    return true;
}
} // namespace VideoCapture
