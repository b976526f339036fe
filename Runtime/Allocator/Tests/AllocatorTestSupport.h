// Helpers shared by the allocator tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/LogAssert.h"

#if defined(ORVIK_ALLOCATOR_PASSTHROUGH)
#define ORVIK_TEST_ROUTING 0
#else
#define ORVIK_TEST_ROUTING 1
#endif

// Tests of the label routing only mean something when the manager routes.
#define SKIP_WITHOUT_ROUTING()                                                        \
    do                                                                                \
    {                                                                                 \
        if (!ORVIK_TEST_ROUTING)                                                      \
            GTEST_SKIP() << "the pass-through build serves every label from malloc"; \
    } while (0)

// Collects the messages logged while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Messages().clear();
        RegisterLogCallback(&Collect, true);
    }
    ~LogCapture() { RegisterLogCallback(nullptr, false); }

    bool Contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        for (const std::string& message : Messages())
        {
            if (message.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    std::vector<std::string> All() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Messages();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Collect(const std::string& message, const std::string&, int)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Messages().push_back(message);
    }
};

// Fills a block with a pattern derived from a seed, and checks it.
inline void FillPattern(void* p, size_t size, uint32_t seed)
{
    unsigned char* bytes = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed * 31 + i * 7);
}

inline bool HasPattern(const void* p, size_t size, uint32_t seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != static_cast<unsigned char>(seed * 31 + i * 7))
            return false;
    }
    return true;
}

inline bool IsAligned(const void* p, size_t align)
{
    return (reinterpret_cast<uintptr_t>(p) & (align - 1)) == 0;
}
