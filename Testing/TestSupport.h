#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
