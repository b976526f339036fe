// The procedural-texture kit's C interface, as the engine calls it: a
// context with its callbacks, handles made from linked data that compute
// outputs on the calling thread, and the linker that turns package bytes
// into linked data. Every call returns 0 on success and a non-zero code on
// failure. The records below are laid out as the engine reads and fills
// them; see README.md for the package and linked-data formats and the
// patterns this stand-in evaluates.
#pragma once

#include <cstddef>
#include <cstdint>

// Return codes.
enum SubstanceKitResult
{
    kSubstanceOk = 0,
    kSubstanceInvalidArgument = 1,
    kSubstanceVersionMismatch = 2,
    kSubstanceInvalidData = 3,
    kSubstanceOutOfRange = 4,
    kSubstanceUnsupported = 5,
    kSubstanceOutOfMemory = 6,
    kSubstanceUnknownIdentifier = 7,
};

// Interface versions and options the calls accept.
enum
{
    kSubstanceContextVersion = 0x10004,
    kSubstanceLinkerContextVersion = 0x10001,
    kSubstanceLinkerOptionDefault = 19,
};

// Context callback numbers (substanceContextSetCallback) and the linker's.
enum SubstanceCallbackNumber
{
    kSubstanceCallbackOutputCompleted = 2,
    kSubstanceCallbackOutOfMemory = 3,
    kSubstanceCallbackLinkerUIDCollision = 4,
    kSubstanceCallbackMalloc = 5,
    kSubstanceCallbackFree = 6,
    kSubstanceCallbackInputImageLock = 9,
    kSubstanceCallbackInputImageUnlock = 10,
};

// Kit types of inputs.
enum SubstanceInputType
{
    kSubstanceInputFloat = 0,
    kSubstanceInputFloat2 = 1,
    kSubstanceInputFloat3 = 2,
    kSubstanceInputFloat4 = 3,
    kSubstanceInputInteger = 4,
    kSubstanceInputImage = 5,
    kSubstanceInputString = 6,
    kSubstanceInputFont = 7,
    kSubstanceInputInteger2 = 8,
    kSubstanceInputInteger3 = 9,
    kSubstanceInputInteger4 = 10,
};

// Output pixel formats (linker output creation): raw RGBA bytes, DXT1, DXT5.
enum SubstanceOutputFormatCode
{
    kSubstanceFormatRGBA8 = 0,
    kSubstanceFormatDXT1 = 1,
    kSubstanceFormatDXT5 = 17,
};

// Image-input pixel formats a request may carry; bit 0x10 means 16-bit channels.
enum SubstanceImageFormatCode
{
    kSubstanceImageRGBA8 = 0,
    kSubstanceImageRGB8 = 8,
    kSubstanceImageL8 = 12,
    kSubstanceImageRGBA16 = 16,
    kSubstanceImageRGB16 = 24,
    kSubstanceImageL16 = 28,
};

// Push flags.
enum
{
    kSubstancePushHint = 0x800,
    kSubstancePushOutputsValue = 2,
    kSubstanceGetOutputsTake = 2,
};

// Linker output selection modes.
enum
{
    kSubstanceSelectOne = 1,
    kSubstanceSelectClear = 2,
};

// Largest "$outputsize" (log2 of the edge) and image-request edge.
enum
{
    kSubstanceMaxOutputSizeLog2 = 13,
    kSubstanceMaxImageEdge = 8192,
};

struct SubstanceContext_;
struct SubstanceHandle_;
struct SubstanceLinkerContext_;
struct SubstanceLinkerHandle_;

// One texture: pixels of all mip levels (top level first), the level-0 size,
// the pixel format code, the channel order and the mip count (0: the full chain).
struct SubstanceTexture_
{
    void* buffer;
    uint16_t level0Width;
    uint16_t level0Height;
    uint8_t pixelFormat;
    uint8_t channelsOrder;
    uint8_t mipmapCount;
    uint8_t padding;
};
static_assert(sizeof(SubstanceTexture_) == 16, "the texture record is 16 bytes");

// An image input as the kit asks for it (the preferred form) and as the host
// hands it over (mTexture.buffer points at the pixels).
struct SubstanceTextureInput_
{
    SubstanceTexture_ mTexture;
    uint32_t level0Width;
    uint32_t level0Height;
    uint8_t pixelFormat;
    uint8_t mipmapCount;
    uint8_t reserved[6];
};
static_assert(sizeof(SubstanceTextureInput_) == 32, "the image-input record is 32 bytes");

struct SubstanceInputDesc_
{
    uint32_t inputId;
    int32_t inputType;
    const char* identifier;
    float defaultValue[4];
};

struct SubstanceOutputDesc_
{
    uint32_t outputId;
    int32_t format;
    int32_t mipmaps;
    int32_t pattern;
};

// The hardware-resources record of substanceHandleSwitchHard (112 bytes):
// one byte per processor (9: the kit may use it, 1: it may not) at 0-31, and
// the memory budget in bytes (0: no limit) at 104-111.
struct SubstanceHardResources
{
    uint8_t processorsCpu[32];
    uint8_t reserved[72];
    uint64_t systemMemoryBudget;
};
static_assert(sizeof(SubstanceHardResources) == 112, "the hardware record is 112 bytes");

// One channel of a created output: the source output's UID and channel
// (0 red, 1 green, 2 blue, 3 alpha) and the value range (0, 1 keeps it).
struct SubstanceLinkerChannel
{
    uint32_t outputUID;
    uint32_t channel;
    float rangeMin;
    float rangeMax;
};

// A created output's channels, in the host's memory order, and whether the
// ranges are applied.
struct SubstanceLinkerOutputCreate
{
    SubstanceLinkerChannel channels[4];
    uint32_t applyRanges;
};
static_assert(sizeof(SubstanceLinkerOutputCreate) == 68, "the output-creation record is 68 bytes");

// A frozen input's value (integers).
struct SubstanceLinkerInputValue
{
    int32_t values[4];
};

// Callback signatures by number.
typedef void (*SubstanceOutputCompletedCallback)(SubstanceHandle_* handle, uint32_t outputIndex, size_t jobUserData);
typedef void (*SubstanceOutOfMemoryCallback)(SubstanceHandle_* handle, int type);
typedef void* (*SubstanceMallocCallback)(size_t bytesCount, size_t alignment);
typedef void (*SubstanceFreeCallback)(void* buffer);
typedef void (*SubstanceInputImageLockCallback)(SubstanceHandle_* handle, size_t jobUserData, uint32_t inputIndex,
                                                SubstanceTextureInput_** currentInput, const SubstanceTextureInput_* preferredInput);
typedef void (*SubstanceInputImageUnlockCallback)(SubstanceHandle_* handle, size_t jobUserData, uint32_t inputIndex,
                                                  SubstanceTextureInput_* currentInput);
typedef void (*SubstanceLinkerUIDCollisionCallback)(SubstanceLinkerHandle_* handle, uint32_t collisionType, uint32_t previousId,
                                                    uint32_t newId);

extern "C"
{
    // ---- context
    int substanceContextInitImpl(SubstanceContext_** context, void* userData, uint32_t version, uint32_t reserved);
    int substanceContextSetCallback(SubstanceContext_* context, int callbackNumber, void* callback);
    int substanceContextRelease(SubstanceContext_* context);
    void* substanceContextGetUserData(SubstanceContext_* context);

    // ---- handles (size 0: the linked data's own length header gives it)
    int substanceHandleInit(SubstanceHandle_** handle, SubstanceContext_* context, const void* linkedData, size_t size, void* reserved);
    int substanceHandleGetInputDesc(SubstanceHandle_* handle, uint32_t index, SubstanceInputDesc_* desc);
    int substanceHandleGetOutputDesc(SubstanceHandle_* handle, uint32_t index, SubstanceOutputDesc_* desc);
    int substanceHandleGetOutputs(SubstanceHandle_* handle, uint32_t flags, uint32_t outputIndex, uint32_t count, SubstanceTexture_* out);
    int substanceHandleSwitchHard(SubstanceHandle_* handle, uint32_t flags, const SubstanceHardResources* resources, void* reserved0,
                                  void* reserved1);
    int substanceHandlePushSetInput(SubstanceHandle_* handle, uint32_t flags, uint32_t inputIndex, int inputType, const void* value,
                                    size_t userData);
    int substanceHandlePushOutputs(SubstanceHandle_* handle, uint32_t flags, const uint32_t* outputIds, uint32_t count, size_t userData);
    int substanceHandleStart(SubstanceHandle_* handle, uint32_t flags);
    int substanceHandleFlush(SubstanceHandle_* handle);
    int substanceHandleRelease(SubstanceHandle_* handle);

    // ---- linker
    int substanceLinkerContextInit(SubstanceLinkerContext_** context, uint32_t version, uint32_t option);
    int substanceLinkerContextSetCallback(SubstanceLinkerContext_* context, int callbackNumber, void* callback);
    int substanceLinkerHandleInit(SubstanceLinkerHandle_** handle, SubstanceLinkerContext_* context);
    int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle_* handle, const void* data, size_t size);
    int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle_* handle, uint32_t* newUID, int format, int mipmaps, int reserved,
                                          const SubstanceLinkerOutputCreate* create);
    int substanceLinkerConstifyInput(SubstanceLinkerHandle_* handle, uint32_t inputUID, const SubstanceLinkerInputValue* value);
    int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle_* handle, int mode, uint32_t outputUID);
    int substanceLinkerHandleLink(SubstanceLinkerHandle_* handle, const uint8_t** data, size_t* size);
    int substanceLinkerHandleRelease(SubstanceLinkerHandle_* handle);
    int substanceLinkerContextRelease(SubstanceLinkerContext_* context);
}
