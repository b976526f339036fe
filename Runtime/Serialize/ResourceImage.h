// Resource images: files kept next to a serialized file ("resG", "res",
// "resS") whose bytes large arrays point into instead of carrying them inline.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class ResourceImage
{
public:
    // Streamed images keep only the path; others read the whole file into
    // memory (16-byte aligned, kMemResource).
    ResourceImage(const std::string& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    UInt8* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

private:
    UInt8* m_Data;
    size_t m_Size;
    std::string m_Path;
};

enum ResourceImageGroupIndex
{
    kResourceImageGPU = 0,         // "resG"
    kResourceImageNotStreamed = 1, // "res"
    kResourceImageStreamed = 2,    // "resS"
    kResourceImageCount = 3,
};

struct ResourceImageGroup
{
    ResourceImage* resourceImages[kResourceImageCount] = {nullptr, nullptr, nullptr};
};

// Data that stays in a streamed resource file.
struct StreamingInfo
{
    UInt64 offset = 0;
    UInt64 size = 0;
    std::string path;
};
