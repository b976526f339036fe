// Fuzzes the camera frames' path: fuzzed frame bytes with fuzzed sizes and
// row lengths go through the capture layer's YUYV or MJPEG conversion (or
// stand for an already converted BGRA frame), then through the capture
// controller's frame callback into the pixel buffer of a camera texture set
// up for a fuzzed size, with or without non-power-of-two support, and the
// update's upload copy. FuzzWebCamFrameRecord.h holds the input's layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "External/VideoCapture/VideoCapture.h"
#include "Fuzz/FuzzAudioSupport.h"
#include "Fuzz/FuzzSupport.h"
#include "Fuzz/FuzzWebCamFrameRecord.h"
#include "PlatformDependent/Linux/Video/WebCamTexture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Sides above the largest preset's are cut, to keep each run short.
constexpr size_t kMaxSide = 1536;
constexpr size_t kMaxSourceBytes = size_t(8) << 20;

bool Initialize()
{
    static bool s_Ready = false;
    if (InitializeFuzzAudioClasses())
    {
        Object::CallInitializeClass();
        s_Ready = true;
    }
    return s_Ready;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Initialize())
        return 0;
    FuzzWebCamFrameHeader header;
    if (!ReadFuzzWebCamFrameHeader(data, size, header))
        return 0;
    const uint8_t* payload = data + sizeof(header);
    const size_t payloadSize = size - sizeof(header);
    const size_t width = std::min<size_t>(header.width, kMaxSide), height = std::min<size_t>(header.height, kMaxSide);
    const size_t bytesPerPixel = header.kind == kFuzzFrameYUYV ? 2 : 4;

    // The frame's bytes: the payload, or the payload repeated to the size
    // the announced rows need.
    std::vector<uint8_t> source(payload, payload + payloadSize);
    if ((header.flags & kFuzzFrameTile) != 0 && payloadSize > 0 && header.kind != kFuzzFrameMJPEG && height > 0)
    {
        const size_t needed = std::min(kMaxSourceBytes, (height - 1) * size_t(header.rowBytes) + width * bytesPerPixel);
        // Doubling what is there: a few copies however small the payload.
        if (source.size() < needed)
        {
            size_t have = source.size();
            source.resize(needed);
            while (have < needed)
            {
                const size_t step = std::min(have, needed - have);
                std::memcpy(source.data() + have, source.data(), step);
                have += step;
            }
        }
    }

    std::vector<uint8_t> converted;
    VideoCapture::Frame frame;
    frame.width = width;
    frame.height = height;
    if (header.kind == kFuzzFrameBGRA)
    {
        frame.pixels = source.data();
        frame.rowBytes = header.rowBytes;
        frame.byteCount = source.size();
    }
    else
    {
        converted.assign(width * height * 4, 0);
        const bool ok =
            header.kind == kFuzzFrameYUYV
                ? VideoCapture::ConvertYUYVToBGRA(source.data(), source.size(), header.rowBytes, width, height, converted.data(), width * 4)
                : VideoCapture::DecodeMJPEGToBGRA(source.data(), source.size(), width, height, converted.data(), width * 4);
        if (!ok)
            return 0;
        frame.pixels = converted.data();
        frame.rowBytes = width * 4;
        frame.byteCount = converted.size();
    }

    const int oldNPOT = gGraphicsCaps.npotTextures;
    gGraphicsCaps.npotTextures = (header.flags & kFuzzFrameNoNPOT) != 0 ? 0 : 2;
    WebCamTexture* texture = static_cast<WebCamTexture*>(Object::Produce(WebCamTexture::kClassID, 0, kMemBaseObject, kCreateRegistered));
    const int setUpWidth = std::max(1, int(std::min<size_t>(header.setUpWidth, kMaxSide)));
    const int setUpHeight = std::max(1, int(std::min<size_t>(header.setUpHeight, kMaxSide)));
    texture->InitVideoMemory(setUpWidth, setUpHeight);
    {
        Mutex lock;
        MyAVController controller(lock);
        controller.InitTexture(texture->GetImageBuffer(), size_t(setUpWidth), size_t(setUpHeight));
        // Twice: a frame of another size marks the buffer for re-sizing and
        // the second is skipped the same way.
        controller.OnFrame(frame);
        controller.OnFrame(frame);
        if (controller.IsUpdated() && !controller.NeedInitTexture())
            texture->UploadTextureData();
    }
    DestroySingleObject(texture);
    gGraphicsCaps.npotTextures = oldNPOT;
    return 0;
}
