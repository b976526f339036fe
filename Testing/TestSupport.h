#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// The temporary folder the test process uses as HOME.
const std::string& GetTestHome();

// The exit status of a test program whose tests passed but some were skipped
// (CTest's SKIP_RETURN_CODE of every test, cmake/Orvik.cmake).
constexpr int kTestsSkippedExitCode = 77;

// The paths the build fixed for the tests (the source folder, the managed
// folders, the programs and plug-ins a test runs): a table generated when the
// build is configured (cmake: orvik_test_paths) and linked into every test
// program, so that a program run by hand finds what its CTest entry finds. The
// table is one small file of its own: build paths compiled into the test
// sources would differ between clones and defeat the compiler cache. Null for
// a name the build does not know.
extern "C" const char* OrvikBuiltTestPath(const char* name);

// The path named by one of those names: the environment variable of that name
// when it is set (an override), otherwise the build's. Fails the test, naming
// it, when there is neither.
inline std::string GetTestPath(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        value = OrvikBuiltTestPath(name);
    if (value == nullptr || *value == '\0')
    {
        ADD_FAILURE() << name << " is not a path this build knows (cmake: orvik_test_paths), and it is not set";
        return std::string();
    }
    return value;
}

// The Python interpreter the set-up script installs, which the test servers
// and writers run on: the system's own, so that a per-user version switcher
// earlier on PATH (a shell script that forks a dozen times per start) neither
// slows every server start nor picks another version. "python3" from PATH
// where the system has none.
inline const char* GetTestPython()
{
    static const char* const s_Python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    return s_Python;
}
