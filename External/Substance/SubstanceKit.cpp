// The context, the linker and the handles of the stand-in. A handle computes
// its pushed outputs on the calling thread inside substanceHandleStart and
// reports each one through the context's callbacks.
#include "External/Substance/SubstanceKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <unordered_set>

#include "External/Substance/SubstanceKitInternal.h"
#include "External/Substance/SubstanceKitTestHooks.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

using namespace substancekit;

struct SubstanceContext_
{
    void* userData = nullptr;
    SubstanceOutputCompletedCallback outputCompleted = nullptr;
    SubstanceOutOfMemoryCallback outOfMemory = nullptr;
    SubstanceMallocCallback allocate = nullptr;
    SubstanceFreeCallback release = nullptr;
    SubstanceInputImageLockCallback imageLock = nullptr;
    SubstanceInputImageUnlockCallback imageUnlock = nullptr;
};

struct SubstanceLinkerContext_
{
    SubstanceLinkerUIDCollisionCallback collision = nullptr;
};

struct SubstanceLinkerHandle_
{
    SubstanceLinkerContext_* context = nullptr;
    Linked graph; // every pushed input and source, and the created outputs
    std::vector<uint8_t> linked;
    uint32_t nextUID = 0x70000000u;
};

struct SubstanceHandle_
{
    SubstanceContext_* context = nullptr;
    Linked linked;
    std::vector<uint32_t> described;                   // indices into linked.inputs of the inputs the handle describes
    std::vector<const SubstanceTextureInput_*> images; // per described input
    std::vector<size_t> pending;                       // output indices, in push order
    std::vector<size_t> pendingUserData;
    std::vector<SubstanceTexture_> results;
    std::vector<char> available;
    uint64_t memoryBudget = 0;
    uint8_t processors[32] = {};
};

namespace
{
// A float from data as an int: NaN gives 0, the rest saturates.
int32_t SaturateToInt(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

void* Allocate(SubstanceContext_* context, size_t bytes)
{
    if (context->allocate != nullptr)
        return context->allocate(bytes, 16);
    return std::aligned_alloc(16, (bytes + 15) & ~size_t(15));
}

void Free(SubstanceContext_* context, void* p)
{
    if (p == nullptr)
        return;
    if (context->release != nullptr)
        context->release(p);
    else
        std::free(p);
}

bool UIDUsed(const Linked& g, uint32_t uid)
{
    for (const Input& in : g.inputs)
        if (in.uid == uid)
            return true;
    for (const Source& s : g.sources)
        if (s.uid == uid)
            return true;
    for (const Output& o : g.outputs)
        if (o.uid == uid)
            return true;
    return false;
}

uint32_t FreshUID(SubstanceLinkerHandle_* h)
{
    while (h->nextUID == 0 || UIDUsed(h->graph, h->nextUID))
        ++h->nextUID;
    return h->nextUID++;
}

const Source* FindSource(const Linked& l, uint32_t uid)
{
    for (const Source& s : l.sources)
        if (s.uid == uid)
            return &s;
    return nullptr;
}

const Input* FindInput(const Linked& l, uint32_t uid)
{
    for (const Input& in : l.inputs)
        if (in.uid == uid)
            return &in;
    return nullptr;
}

int ImageBytesPerPixel(uint32_t code)
{
    const int channels = (code & ~0x10u) == kSubstanceImageRGBA8 ? 4 : (code & ~0x10u) == kSubstanceImageRGB8 ? 3 : 1;
    return channels * ((code & 0x10u) ? 2 : 1);
}

bool IsImageFormat(uint32_t code)
{
    switch (code)
    {
    case kSubstanceImageRGBA8:
    case kSubstanceImageRGB8:
    case kSubstanceImageL8:
    case kSubstanceImageRGBA16:
    case kSubstanceImageRGB16:
    case kSubstanceImageL16:
        return true;
    default:
        return false;
    }
}

// Nearest samples of the host's image into width x height RGBA8 pixels;
// transparent black when there is none or it is not usable.
void SampleImage(const SubstanceTextureInput_* image, int width, int height, uint8_t* out)
{
    std::memset(out, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (image == nullptr || image->mTexture.buffer == nullptr || !IsImageFormat(image->pixelFormat))
        return;
    const uint32_t iw = image->level0Width, ih = image->level0Height;
    if (iw == 0 || ih == 0 || iw > kSubstanceMaxImageEdge || ih > kSubstanceMaxImageEdge)
        return;
    const uint32_t code = image->pixelFormat;
    const int bpp = ImageBytesPerPixel(code);
    const bool wide = (code & 0x10u) != 0;
    const uint32_t base = code & ~0x10u;
    const uint8_t* pixels = static_cast<const uint8_t*>(image->mTexture.buffer);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint64_t sx = static_cast<uint64_t>(x) * iw / static_cast<uint64_t>(width);
            const uint64_t sy = static_cast<uint64_t>(y) * ih / static_cast<uint64_t>(height);
            const uint8_t* p = pixels + (sy * iw + sx) * static_cast<uint64_t>(bpp);
            uint8_t c[4] = {0, 0, 0, 255};
            const int channels = base == kSubstanceImageRGBA8 ? 4 : base == kSubstanceImageRGB8 ? 3 : 1;
            for (int i = 0; i < channels; ++i)
            {
                if (wide)
                {
                    uint16_t v;
                    std::memcpy(&v, p + i * 2, 2);
                    c[i] = static_cast<uint8_t>(v >> 8);
                }
                else
                    c[i] = p[i];
            }
            if (channels == 1)
                c[1] = c[2] = c[0];
            std::memcpy(out + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4, c, 4);
        }
}

// The next level of an RGBA8 image by averaging (edges clamp to one pixel).
void Downsample(const uint8_t* src, int w, int h, uint8_t* dst)
{
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c)
            {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                    {
                        const int sx = std::min(x * 2 + dx, w - 1), sy = std::min(y * 2 + dy, h - 1);
                        sum += src[(static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4 + c];
                    }
                dst[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4 + c] =
                    static_cast<uint8_t>((sum + 2) / 4);
            }
}

// DXT blocks of an RGBA8 image; the bytes written.
size_t EncodeDXT(const uint8_t* rgba, int w, int h, bool alpha, uint8_t* out)
{
    uint8_t* start = out;
    for (int by = 0; by < h; by += 4)
        for (int bx = 0; bx < w; bx += 4)
        {
            uint8_t block[64];
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    const int sx = std::min(bx + x, w - 1), sy = std::min(by + y, h - 1);
                    std::memcpy(block + (y * 4 + x) * 4,
                                rgba + (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4, 4);
                }
            stb_compress_dxt_block(out, block, alpha ? 1 : 0, STB_DXT_HIGHQUAL);
            out += alpha ? 16 : 8;
        }
    return static_cast<size_t>(out - start);
}

size_t LevelBytes(int format, int w, int h)
{
    if (format == kSubstanceFormatRGBA8)
        return static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    return static_cast<size_t>((w + 3) / 4) * static_cast<size_t>((h + 3) / 4) * (format == kSubstanceFormatDXT5 ? 16 : 8);
}

// Draws one source at the output's size into pixels (RGBA8): an image input
// through the host's lock, or a pattern with its colour, seed and time.
void DrawSource(SubstanceHandle_* h, const Source& s, int width, int height, size_t userData, uint8_t* pixels)
{
    if (s.params.pattern == kSubstancePatternImage)
    {
        size_t described = h->described.size();
        for (size_t d = 0; d < h->described.size(); ++d)
            if (h->linked.inputs[h->described[d]].uid == s.colorInput)
                described = d;
        SubstanceTextureInput_* current = nullptr;
        if (described < h->described.size())
        {
            current = const_cast<SubstanceTextureInput_*>(h->images[described]);
            SubstanceTextureInput_ preferred{};
            preferred.level0Width = static_cast<uint32_t>(width);
            preferred.level0Height = static_cast<uint32_t>(height);
            preferred.pixelFormat = static_cast<uint8_t>(IsImageFormat(s.imageFormat) ? s.imageFormat : 0);
            preferred.mipmapCount = 1;
            if (h->context->imageLock != nullptr)
                h->context->imageLock(h, userData, static_cast<uint32_t>(described), &current, &preferred);
        }
        SampleImage(current, width, height, pixels);
        if (described < h->described.size() && h->context->imageUnlock != nullptr)
            h->context->imageUnlock(h, userData, static_cast<uint32_t>(described), current);
        return;
    }
    SubstancePatternParams params = s.params;
    if (const Input* color = FindInput(h->linked, s.colorInput); color != nullptr && color->kitType == kSubstanceInputFloat4)
        std::memcpy(params.colorA, color->value, sizeof(params.colorA));
    const Input* seed = FindInput(h->linked, s.seedInput);
    const Input* time = FindInput(h->linked, s.timeInput);
    const float t = time != nullptr && std::isfinite(time->value[0]) ? time->value[0] : 0.0f;
    SubstanceRenderPattern(params, width, height, t, seed != nullptr ? static_cast<uint32_t>(SaturateToInt(seed->value[0])) : 0u, pixels);
}

// The mip chain from level 0 in RGBA8: raw levels each from the one before
// inside the buffer, DXT levels encoded from RGBA8 levels made beside it.
void WriteMipChain(uint8_t* buffer, const uint8_t* level, const Output& output, int width, int height, int levels)
{
    const bool raw = output.format == kSubstanceFormatRGBA8;
    std::vector<uint8_t> scratch[2];
    uint8_t* out = buffer;
    int w = width, hgt = height;
    for (int l = 0; l < levels; ++l)
    {
        if (raw)
        {
            if (level != out)
                std::memcpy(out, level, LevelBytes(output.format, w, hgt));
            level = out;
            out += LevelBytes(output.format, w, hgt);
        }
        else
            out += EncodeDXT(level, w, hgt, output.format == kSubstanceFormatDXT5, out);
        if (l + 1 < levels)
        {
            const int nw = std::max(w / 2, 1), nh = std::max(hgt / 2, 1);
            uint8_t* next = out;
            if (!raw)
            {
                scratch[l % 2].resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
                next = scratch[l % 2].data();
            }
            Downsample(level, w, hgt, next);
            level = next;
            w = nw;
            hgt = nh;
        }
    }
}

int ComputeOutput(SubstanceHandle_* h, size_t index, size_t userData)
{
    const Output& output = h->linked.outputs[index];
    const Source* primary = FindSource(h->linked, output.create.channels[0].outputUID);
    if (primary == nullptr)
        return kSubstanceInvalidData;
    int log2w = kDefaultOutputSizeLog2, log2h = kDefaultOutputSizeLog2;
    if (const Input* size = FindInput(h->linked, primary->sizeInput))
    {
        log2w = SaturateToInt(size->value[0]);
        log2h = size->kitType == kSubstanceInputInteger ? log2w : SaturateToInt(size->value[1]);
    }
    if (log2w < 0 || log2h < 0 || log2w > kSubstanceMaxOutputSizeLog2 || log2h > kSubstanceMaxOutputSizeLog2)
        return kSubstanceOutOfRange;
    const int width = 1 << log2w, height = 1 << log2h;
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;

    // The distinct sources the channels read.
    std::vector<uint32_t> sourceUIDs;
    for (const SubstanceLinkerChannel& ch : output.create.channels)
    {
        if (ch.channel > 3 || FindSource(h->linked, ch.outputUID) == nullptr)
            return kSubstanceInvalidData;
        if (std::find(sourceUIDs.begin(), sourceUIDs.end(), ch.outputUID) == sourceUIDs.end())
            sourceUIDs.push_back(ch.outputUID);
    }
    const uint64_t working = static_cast<uint64_t>(pixelBytes) * (sourceUIDs.size() + 1);
    if (h->memoryBudget != 0 && working > h->memoryBudget && h->context->outOfMemory != nullptr)
        h->context->outOfMemory(h, 0);

    // The channels in the host's order; a source's own channels in order
    // without ranges are taken as they are.
    size_t channelSource[4];
    for (int c = 0; c < 4; ++c)
        channelSource[c] =
            static_cast<size_t>(std::find(sourceUIDs.begin(), sourceUIDs.end(), output.create.channels[c].outputUID) - sourceUIDs.begin());
    bool identity = !output.create.applyRanges;
    for (uint32_t c = 0; c < 4 && identity; ++c)
        identity = channelSource[c] == 0 && output.create.channels[c].channel == c;

    const int full = 1 + std::max(log2w, log2h);
    const int levels = output.mipmaps <= 0 ? full : std::min(output.mipmaps, full);
    size_t total = 0;
    for (int l = 0, w = width, hgt = height; l < levels; ++l, w = std::max(w / 2, 1), hgt = std::max(hgt / 2, 1))
        total += LevelBytes(output.format, w, hgt);
    uint8_t* buffer = static_cast<uint8_t*>(Allocate(h->context, total));
    if (buffer == nullptr)
        return kSubstanceOutOfMemory;
    const bool raw = output.format == kSubstanceFormatRGBA8;

    // Each source is drawn once; a raw output of one source in order is drawn
    // straight into the host's buffer.
    std::vector<std::unique_ptr<uint8_t[]>> owned(sourceUIDs.size());
    std::vector<uint8_t*> sourcePixels(sourceUIDs.size());
    for (size_t i = 0; i < sourceUIDs.size(); ++i)
    {
        if (i == 0 && identity && raw)
            sourcePixels[i] = buffer;
        else
        {
            owned[i].reset(new (std::nothrow) uint8_t[pixelBytes]);
            if (owned[i] == nullptr)
            {
                Free(h->context, buffer);
                return kSubstanceOutOfMemory;
            }
            sourcePixels[i] = owned[i].get();
        }
        DrawSource(h, *FindSource(h->linked, sourceUIDs[i]), width, height, userData, sourcePixels[i]);
    }

    // Level 0 in RGBA8: the first source itself, or the channels composed.
    std::unique_ptr<uint8_t[]> composed;
    const uint8_t* level = sourcePixels[0];
    if (!identity)
    {
        uint8_t* target = raw ? buffer : nullptr;
        if (!raw)
        {
            composed.reset(new (std::nothrow) uint8_t[pixelBytes]);
            target = composed.get();
        }
        if (target == nullptr)
        {
            Free(h->context, buffer);
            return kSubstanceOutOfMemory;
        }
        for (size_t p = 0; p < static_cast<size_t>(width) * static_cast<size_t>(height); ++p)
            for (int c = 0; c < 4; ++c)
            {
                const SubstanceLinkerChannel& ch = output.create.channels[c];
                uint8_t v = sourcePixels[channelSource[c]][p * 4 + ch.channel];
                if (output.create.applyRanges)
                    v = SubstanceUnitToByte(ch.rangeMin + (ch.rangeMax - ch.rangeMin) * (static_cast<float>(v) / 255.0f));
                target[p * 4 + static_cast<size_t>(c)] = v;
            }
        level = target;
    }
    else if (raw)
        level = buffer;

    WriteMipChain(buffer, level, output, width, height, levels);
    SubstanceTexture_& result = h->results[index];
    result = SubstanceTexture_{};
    result.buffer = buffer;
    result.level0Width = static_cast<uint16_t>(width);
    result.level0Height = static_cast<uint16_t>(height);
    result.pixelFormat = static_cast<uint8_t>(output.format);
    result.mipmapCount = static_cast<uint8_t>(output.mipmaps <= 0 ? 0 : levels);
    h->available[index] = 1;
    if (h->context->outputCompleted != nullptr)
        h->context->outputCompleted(h, static_cast<uint32_t>(index), userData);
    if (h->available[index])
    {
        Free(h->context, result.buffer);
        result.buffer = nullptr;
        h->available[index] = 0;
    }
    return kSubstanceOk;
}
} // namespace

extern "C"
{
    int substanceContextInitImpl(SubstanceContext_** context, void* userData, uint32_t version, uint32_t reserved)
    {
        if (substancekit::EnterCall("substanceContextInitImpl"))
            return kSubstanceInvalidData;
        (void)reserved;
        if (context == nullptr)
            return kSubstanceInvalidArgument;
        *context = nullptr;
        if (version != kSubstanceContextVersion)
            return kSubstanceVersionMismatch;
        SubstanceContext_* created = new (std::nothrow) SubstanceContext_;
        if (created == nullptr)
            return kSubstanceOutOfMemory;
        created->userData = userData;
        *context = created;
        return kSubstanceOk;
    }

    int substanceContextSetCallback(SubstanceContext_* context, int number, void* callback)
    {
        if (substancekit::EnterCall("substanceContextSetCallback"))
            return kSubstanceInvalidData;
        if (context == nullptr)
            return kSubstanceInvalidArgument;
        switch (number)
        {
        case kSubstanceCallbackOutputCompleted:
            context->outputCompleted = reinterpret_cast<SubstanceOutputCompletedCallback>(callback);
            return kSubstanceOk;
        case kSubstanceCallbackOutOfMemory:
            context->outOfMemory = reinterpret_cast<SubstanceOutOfMemoryCallback>(callback);
            return kSubstanceOk;
        case kSubstanceCallbackMalloc:
            context->allocate = reinterpret_cast<SubstanceMallocCallback>(callback);
            return kSubstanceOk;
        case kSubstanceCallbackFree:
            context->release = reinterpret_cast<SubstanceFreeCallback>(callback);
            return kSubstanceOk;
        case kSubstanceCallbackInputImageLock:
            context->imageLock = reinterpret_cast<SubstanceInputImageLockCallback>(callback);
            return kSubstanceOk;
        case kSubstanceCallbackInputImageUnlock:
            context->imageUnlock = reinterpret_cast<SubstanceInputImageUnlockCallback>(callback);
            return kSubstanceOk;
        default:
            return kSubstanceUnsupported;
        }
    }

    int substanceContextRelease(SubstanceContext_* context)
    {
        if (substancekit::EnterCall("substanceContextRelease"))
            return kSubstanceInvalidData;
        if (context == nullptr)
            return kSubstanceInvalidArgument;
        delete context;
        return kSubstanceOk;
    }

    void* substanceContextGetUserData(SubstanceContext_* context)
    {
        return context != nullptr ? context->userData : nullptr;
    }

    int substanceHandleInit(SubstanceHandle_** handle, SubstanceContext_* context, const void* data, size_t size, void* reserved)
    {
        if (substancekit::EnterCall("substanceHandleInit"))
            return kSubstanceInvalidData;
        (void)reserved;
        if (handle == nullptr || context == nullptr || data == nullptr)
            return kSubstanceInvalidArgument;
        *handle = nullptr;
        SubstanceHandle_* created = new (std::nothrow) SubstanceHandle_;
        if (created == nullptr)
            return kSubstanceOutOfMemory;
        if (!ParseLinked(static_cast<const uint8_t*>(data), size, created->linked))
        {
            delete created;
            return kSubstanceInvalidData;
        }
        created->context = context;
        for (size_t i = 0; i < created->linked.inputs.size(); ++i)
            if (!created->linked.inputs[i].frozen)
                created->described.push_back(static_cast<uint32_t>(i));
        created->images.assign(created->described.size(), nullptr);
        created->results.assign(created->linked.outputs.size(), SubstanceTexture_{});
        created->available.assign(created->linked.outputs.size(), 0);
        *handle = created;
        return kSubstanceOk;
    }

    int substanceHandleGetInputDesc(SubstanceHandle_* handle, uint32_t index, SubstanceInputDesc_* desc)
    {
        if (substancekit::EnterCall("substanceHandleGetInputDesc"))
            return kSubstanceInvalidData;
        if (handle == nullptr || desc == nullptr)
            return kSubstanceInvalidArgument;
        if (index >= handle->described.size())
            return kSubstanceOutOfRange;
        const Input& in = handle->linked.inputs[handle->described[index]];
        desc->inputId = in.uid;
        desc->inputType = in.kitType;
        desc->identifier = in.name.c_str();
        std::memcpy(desc->defaultValue, in.value, sizeof(desc->defaultValue));
        return kSubstanceOk;
    }

    int substanceHandleGetOutputDesc(SubstanceHandle_* handle, uint32_t index, SubstanceOutputDesc_* desc)
    {
        if (substancekit::EnterCall("substanceHandleGetOutputDesc"))
            return kSubstanceInvalidData;
        if (handle == nullptr || desc == nullptr)
            return kSubstanceInvalidArgument;
        if (index >= handle->linked.outputs.size())
            return kSubstanceOutOfRange;
        const Output& o = handle->linked.outputs[index];
        const Source* s = FindSource(handle->linked, o.create.channels[0].outputUID);
        desc->outputId = o.uid;
        desc->format = o.format;
        desc->mipmaps = o.mipmaps;
        desc->pattern = s != nullptr ? static_cast<int32_t>(s->params.pattern) : -1;
        return kSubstanceOk;
    }

    int substanceHandleGetOutputs(SubstanceHandle_* handle, uint32_t flags, uint32_t index, uint32_t count, SubstanceTexture_* out)
    {
        if (substancekit::EnterCall("substanceHandleGetOutputs"))
            return kSubstanceInvalidData;
        if (handle == nullptr || out == nullptr || flags != kSubstanceGetOutputsTake)
            return kSubstanceInvalidArgument;
        if (index >= handle->results.size() || count > handle->results.size() - index)
            return kSubstanceOutOfRange;
        for (uint32_t i = 0; i < count; ++i)
            if (!handle->available[index + i])
                return kSubstanceOutOfRange;
        for (uint32_t i = 0; i < count; ++i)
        {
            out[i] = handle->results[index + i];
            handle->available[index + i] = 0;
            handle->results[index + i].buffer = nullptr;
        }
        return kSubstanceOk;
    }

    int substanceHandleSwitchHard(SubstanceHandle_* handle, uint32_t flags, const SubstanceHardResources* resources, void*, void*)
    {
        if (substancekit::EnterCall("substanceHandleSwitchHard"))
            return kSubstanceInvalidData;
        if (handle == nullptr || resources == nullptr || flags != 0)
            return kSubstanceInvalidArgument;
        std::memcpy(handle->processors, resources->processorsCpu, sizeof(handle->processors));
        handle->memoryBudget = resources->systemMemoryBudget;
        return kSubstanceOk;
    }

    int substanceHandlePushSetInput(SubstanceHandle_* handle, uint32_t flags, uint32_t index, int type, const void* value, size_t)
    {
        if (substancekit::EnterCall("substanceHandlePushSetInput"))
            return kSubstanceInvalidData;
        if (handle == nullptr)
            return kSubstanceInvalidArgument;
        if (index >= handle->described.size())
            return kSubstanceOutOfRange;
        Input& in = handle->linked.inputs[handle->described[index]];
        if (type != in.kitType)
            return kSubstanceInvalidArgument;
        if (flags & kSubstancePushHint)
            return kSubstanceOk;
        if (value == nullptr)
            return kSubstanceInvalidArgument;
        switch (type)
        {
        case kSubstanceInputFloat:
        case kSubstanceInputFloat2:
        case kSubstanceInputFloat3:
        case kSubstanceInputFloat4:
            std::memcpy(in.value, value, sizeof(float) * static_cast<size_t>(type + 1));
            return kSubstanceOk;
        case kSubstanceInputInteger:
        case kSubstanceInputInteger2:
        case kSubstanceInputInteger3:
        case kSubstanceInputInteger4:
        {
            const int n = type == kSubstanceInputInteger ? 1 : type - kSubstanceInputInteger2 + 2;
            int32_t ints[4];
            std::memcpy(ints, value, sizeof(int32_t) * static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                in.value[i] = static_cast<float>(ints[i]);
            return kSubstanceOk;
        }
        case kSubstanceInputImage:
            handle->images[index] = static_cast<const SubstanceTextureInput_*>(value);
            return kSubstanceOk;
        default:
            return kSubstanceUnsupported;
        }
    }

    int substanceHandlePushOutputs(SubstanceHandle_* handle, uint32_t flags, const uint32_t* ids, uint32_t count, size_t userData)
    {
        if (substancekit::EnterCall("substanceHandlePushOutputs"))
            return kSubstanceInvalidData;
        if (handle == nullptr || (count != 0 && ids == nullptr))
            return kSubstanceInvalidArgument;
        std::vector<size_t> found;
        for (uint32_t i = 0; i < count; ++i)
        {
            size_t o = 0;
            while (o < handle->linked.outputs.size() && handle->linked.outputs[o].uid != ids[i])
                ++o;
            if (o == handle->linked.outputs.size())
                return kSubstanceUnknownIdentifier;
            found.push_back(o);
        }
        if (flags & kSubstancePushHint)
            return kSubstanceOk;
        for (size_t o : found)
            if (std::find(handle->pending.begin(), handle->pending.end(), o) == handle->pending.end())
            {
                handle->pending.push_back(o);
                handle->pendingUserData.push_back(userData);
            }
        return kSubstanceOk;
    }

    int substanceHandleStart(SubstanceHandle_* handle, uint32_t)
    {
        if (substancekit::EnterCall("substanceHandleStart"))
            return kSubstanceInvalidData;
        if (handle == nullptr)
            return kSubstanceInvalidArgument;
        std::vector<size_t> pending, userData;
        pending.swap(handle->pending);
        userData.swap(handle->pendingUserData);
        for (size_t i = 0; i < pending.size(); ++i)
            if (const int result = ComputeOutput(handle, pending[i], userData[i]); result != kSubstanceOk)
                return result;
        return kSubstanceOk;
    }

    int substanceHandleFlush(SubstanceHandle_* handle)
    {
        if (substancekit::EnterCall("substanceHandleFlush"))
            return kSubstanceInvalidData;
        if (handle == nullptr)
            return kSubstanceInvalidArgument;
        handle->pending.clear();
        handle->pendingUserData.clear();
        return kSubstanceOk;
    }

    int substanceHandleRelease(SubstanceHandle_* handle)
    {
        if (substancekit::EnterCall("substanceHandleRelease"))
            return kSubstanceInvalidData;
        if (handle == nullptr)
            return kSubstanceInvalidArgument;
        for (size_t i = 0; i < handle->results.size(); ++i)
            if (handle->available[i])
                Free(handle->context, handle->results[i].buffer);
        delete handle;
        return kSubstanceOk;
    }

    int substanceLinkerContextInit(SubstanceLinkerContext_** context, uint32_t version, uint32_t option)
    {
        if (substancekit::EnterCall("substanceLinkerContextInit"))
            return kSubstanceInvalidData;
        if (context == nullptr)
            return kSubstanceInvalidArgument;
        *context = nullptr;
        if (version != kSubstanceLinkerContextVersion || option != kSubstanceLinkerOptionDefault)
            return kSubstanceVersionMismatch;
        *context = new (std::nothrow) SubstanceLinkerContext_;
        return *context != nullptr ? kSubstanceOk : kSubstanceOutOfMemory;
    }

    int substanceLinkerContextSetCallback(SubstanceLinkerContext_* context, int number, void* callback)
    {
        if (substancekit::EnterCall("substanceLinkerContextSetCallback"))
            return kSubstanceInvalidData;
        if (context == nullptr)
            return kSubstanceInvalidArgument;
        if (number != kSubstanceCallbackLinkerUIDCollision)
            return kSubstanceUnsupported;
        context->collision = reinterpret_cast<SubstanceLinkerUIDCollisionCallback>(callback);
        return kSubstanceOk;
    }

    int substanceLinkerHandleInit(SubstanceLinkerHandle_** handle, SubstanceLinkerContext_* context)
    {
        if (substancekit::EnterCall("substanceLinkerHandleInit"))
            return kSubstanceInvalidData;
        if (handle == nullptr || context == nullptr)
            return kSubstanceInvalidArgument;
        *handle = new (std::nothrow) SubstanceLinkerHandle_;
        if (*handle == nullptr)
            return kSubstanceOutOfMemory;
        (*handle)->context = context;
        return kSubstanceOk;
    }

    int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle_* handle, const void* data, size_t size)
    {
        if (substancekit::EnterCall("substanceLinkerHandlePushAssemblyMemory"))
            return kSubstanceInvalidData;
        if (handle == nullptr)
            return kSubstanceInvalidArgument;
        std::vector<Graph> graphs;
        if (!ParsePackage(static_cast<const uint8_t*>(data), size, graphs))
            return kSubstanceInvalidData;
        for (Graph& g : graphs)
        {
            // Identifiers already used in this linker get new ones; the host hears of each.
            auto rename = [&](uint32_t& uid, uint32_t type, std::vector<std::pair<uint32_t, uint32_t>>& map)
            {
                if (!UIDUsed(handle->graph, uid))
                    return;
                const uint32_t fresh = FreshUID(handle);
                map.emplace_back(uid, fresh);
                if (handle->context->collision != nullptr)
                    handle->context->collision(handle, type, uid, fresh);
                uid = fresh;
            };
            std::vector<std::pair<uint32_t, uint32_t>> inputMap, sourceMap;
            for (Input& in : g.inputs)
            {
                rename(in.uid, 1, inputMap);
                handle->graph.inputs.push_back(in);
            }
            auto mapped = [&](uint32_t uid)
            {
                for (const auto& [from, to] : inputMap)
                    if (from == uid)
                        return to;
                return uid;
            };
            for (Source& s : g.sources)
            {
                rename(s.uid, 0, sourceMap);
                s.colorInput = mapped(s.colorInput);
                s.sizeInput = mapped(s.sizeInput);
                s.seedInput = mapped(s.seedInput);
                s.timeInput = mapped(s.timeInput);
                handle->graph.sources.push_back(s);
            }
        }
        return kSubstanceOk;
    }

    int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle_* handle, uint32_t* newUID, int format, int mipmaps, int,
                                          const SubstanceLinkerOutputCreate* create)
    {
        if (substancekit::EnterCall("substanceLinkerHandleCreateOutput"))
            return kSubstanceInvalidData;
        if (handle == nullptr || newUID == nullptr || create == nullptr)
            return kSubstanceInvalidArgument;
        if (format != kSubstanceFormatRGBA8 && format != kSubstanceFormatDXT1 && format != kSubstanceFormatDXT5)
            return kSubstanceUnsupported;
        for (const SubstanceLinkerChannel& ch : create->channels)
            if (ch.channel > 3 || FindSource(handle->graph, ch.outputUID) == nullptr)
                return kSubstanceUnknownIdentifier;
        Output o;
        o.uid = FreshUID(handle);
        o.format = format;
        o.mipmaps = std::max(mipmaps, 0);
        o.create = *create;
        handle->graph.outputs.push_back(o);
        *newUID = o.uid;
        return kSubstanceOk;
    }

    int substanceLinkerConstifyInput(SubstanceLinkerHandle_* handle, uint32_t uid, const SubstanceLinkerInputValue* value)
    {
        if (substancekit::EnterCall("substanceLinkerConstifyInput"))
            return kSubstanceInvalidData;
        if (handle == nullptr || value == nullptr)
            return kSubstanceInvalidArgument;
        for (Input& in : handle->graph.inputs)
            if (in.uid == uid && !in.frozen)
            {
                in.frozen = true;
                for (int i = 0; i < 4; ++i)
                    in.value[i] = static_cast<float>(value->values[i]);
                return kSubstanceOk;
            }
        return kSubstanceUnknownIdentifier;
    }

    int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle_* handle, int mode, uint32_t uid)
    {
        if (substancekit::EnterCall("substanceLinkerHandleSelectOutputs"))
            return kSubstanceInvalidData;
        if (handle == nullptr)
            return kSubstanceInvalidArgument;
        if (mode == kSubstanceSelectClear)
        {
            for (Output& o : handle->graph.outputs)
                o.selected = false;
            return kSubstanceOk;
        }
        if (mode != kSubstanceSelectOne)
            return kSubstanceUnsupported;
        for (Output& o : handle->graph.outputs)
            if (o.uid == uid)
            {
                o.selected = true;
                return kSubstanceOk;
            }
        return kSubstanceUnknownIdentifier;
    }

    int substanceLinkerHandleLink(SubstanceLinkerHandle_* handle, const uint8_t** data, size_t* size)
    {
        if (substancekit::EnterCall("substanceLinkerHandleLink"))
            return kSubstanceInvalidData;
        if (handle == nullptr || data == nullptr || size == nullptr)
            return kSubstanceInvalidArgument;
        Linked out;
        std::set<uint32_t> needed;
        for (const Output& o : handle->graph.outputs)
            if (o.selected)
            {
                out.outputs.push_back(o);
                for (const SubstanceLinkerChannel& ch : o.create.channels)
                    needed.insert(ch.outputUID);
            }
        for (const Source& s : handle->graph.sources)
            if (needed.count(s.uid))
                out.sources.push_back(s);
        out.inputs = handle->graph.inputs;
        handle->linked = WriteLinked(out);
        *data = handle->linked.data();
        *size = handle->linked.size();
        return kSubstanceOk;
    }

    int substanceLinkerHandleRelease(SubstanceLinkerHandle_* handle)
    {
        if (substancekit::EnterCall("substanceLinkerHandleRelease"))
            return kSubstanceInvalidData;
        if (handle == nullptr)
            return kSubstanceInvalidArgument;
        delete handle;
        return kSubstanceOk;
    }

    int substanceLinkerContextRelease(SubstanceLinkerContext_* context)
    {
        if (substancekit::EnterCall("substanceLinkerContextRelease"))
            return kSubstanceInvalidData;
        if (context == nullptr)
            return kSubstanceInvalidArgument;
        delete context;
        return kSubstanceOk;
    }

    int substanceKitTestGetHardResources(SubstanceHandle_* handle, SubstanceHardResources* out)
    {
        if (handle == nullptr || out == nullptr)
            return kSubstanceInvalidArgument;
        std::memset(out, 0, sizeof(*out));
        std::memcpy(out->processorsCpu, handle->processors, sizeof(handle->processors));
        out->systemMemoryBudget = handle->memoryBudget;
        return kSubstanceOk;
    }
}
