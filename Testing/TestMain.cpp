// Shared main of every test executable: a temporary HOME, headless SDL
// drivers, and the calling thread recorded as the engine's main thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Testing/TestSupport.h"

namespace
{
std::string s_TestHome;
}

// Mesa's software rasterizer is not instrumented: its own threads synchronise
// through locks ThreadSanitizer cannot see, so calls made from inside it are
// not checked (our calls into it still are).
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:swrast_dri.so\n";
}

const std::string& GetTestHome()
{
    return s_TestHome;
}

int main(int argc, char** argv)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    // Route every label through its allocator, as the player does after start-up.
    MemoryManager::StaticInitialize();

    char tmpl[] = "/tmp/orvik-test-home-XXXXXX";
    if (const char* made = mkdtemp(tmpl))
    {
        s_TestHome = made;
        setenv("HOME", made, 1);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // A program whose tests all passed but some were skipped is not a pass:
    // CTest counts exit status 77 as skipped (SKIP_RETURN_CODE, cmake/Orvik.cmake).
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        result = kTestsSkippedExitCode;

    if (!s_TestHome.empty())
    {
        std::string cmd = "rm -rf '" + s_TestHome + "'";
        if (std::system(cmd.c_str()) != 0)
        {
        }
    }
    return result;
}
