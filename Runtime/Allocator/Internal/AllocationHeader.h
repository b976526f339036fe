// Header of blocks taken straight from the system (large heap allocations and
// every block of OrvikDefaultAllocator). The system block is size + align - 1
// + 8 bytes; the user pointer is the first multiple of align at or after its
// start + 8. The word before the user pointer holds (size << 1) | padded; when
// padded, the padding bytes hold 0xAA and the 4 bytes before the header word
// hold the padding length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class AllocationSizeHeader
{
public:
    static const size_t kHeaderSize = sizeof(uint64_t);

    static size_t CalculateNeededAllocationSize(size_t size, size_t align) { return size + align - 1 + kHeaderSize; }

    // Writes the header into a system block and returns the user pointer.
    static void* Init(void* systemBlock, size_t size, size_t align)
    {
        uintptr_t start = reinterpret_cast<uintptr_t>(systemBlock);
        uintptr_t user = (start + kHeaderSize + align - 1) & ~(uintptr_t(align) - 1);
        size_t padding = user - kHeaderSize - start;
        uint64_t word = (static_cast<uint64_t>(size) << 1) | (padding != 0 ? 1u : 0u);
        std::memcpy(reinterpret_cast<void*>(user - kHeaderSize), &word, sizeof(word));
        if (padding != 0)
        {
            std::memset(systemBlock, 0xAA, padding);
            uint32_t length = static_cast<uint32_t>(padding);
            std::memcpy(reinterpret_cast<void*>(user - kHeaderSize - sizeof(uint32_t)), &length, sizeof(length));
        }
        return reinterpret_cast<void*>(user);
    }

    static uint64_t GetWord(const void* user)
    {
        uint64_t word;
        std::memcpy(&word, static_cast<const char*>(user) - kHeaderSize, sizeof(word));
        return word;
    }
    static size_t GetRequestedSize(const void* user) { return static_cast<size_t>(GetWord(user) >> 1); }
    static size_t GetPaddingLength(const void* user)
    {
        if ((GetWord(user) & 1) == 0)
            return 0;
        uint32_t length;
        std::memcpy(&length, static_cast<const char*>(user) - kHeaderSize - sizeof(uint32_t), sizeof(length));
        return length;
    }
    static void* GetSystemBlock(const void* user)
    {
        return const_cast<char*>(static_cast<const char*>(user)) - kHeaderSize - GetPaddingLength(user);
    }
};
