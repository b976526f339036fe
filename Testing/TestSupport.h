#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// The temporary folder the test process uses as HOME.
const std::string& GetTestHome();

// A path CTest hands the test in an environment variable (see the test's
// ENVIRONMENT property): build paths are not compiled in, so that the compiler
// cache serves clones in other folders. Fails the test when it is missing.
inline std::string GetTestPathFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
    {
        ADD_FAILURE() << name << " is not set: run the test through ctest, or set it";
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
