// The allocator tests run with the memory manager started on the main thread,
// as the player does.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
class MemoryManagerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { MemoryManager::StaticInitialize(); }
};

::testing::Environment* const s_MemoryManagerEnvironment = ::testing::AddGlobalTestEnvironment(new MemoryManagerEnvironment);
} // namespace

// Forced out-of-memory tests ask the system for absurd sizes; the sanitizers
// must then answer null rather than stop the program.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
