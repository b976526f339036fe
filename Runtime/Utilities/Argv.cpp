/*
 * Keeps the caller's argument array by pointer and answers each switch query by scanning it again;
 * just three mode flags are worked out ahead, in SetupArgv. SetupArgv must run first, since until
 * then the count is zero, lookups find nothing and the flags read false. The switch lookups share
 * FindSwitch, and the value getters continue from the index it returns. The state is plain globals
 * without locking.
 */
#include "Runtime/Utilities/Argv.h"

#include <cstdlib>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The strings belong to the caller and live as long as the process.
int argc = 0;
const char** argv = nullptr;

struct KnownArguments
{
    bool batchMode = false;
    bool automated = false;
    bool runUnitTests = false;
};
KnownArguments knownArgs;
// Starts as "batchmode" was given; the player may override it.
bool isBatchmode = false;

std::vector<std::string> relaunchArguments;

inline char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Does the argument equal "-" + name, ignoring ASCII case?
bool IsSwitch(const char* arg, const std::string& name)
{
    if (arg == nullptr || arg[0] != '-')
        return false;
    const char* a = arg + 1;
    size_t i = 0;
    for (; i < name.size(); ++i)
    {
        // The terminator is tested first, so a short argument ends the comparison before reading
        // past its end: "-batch" against "batchmode" stops at i = 5.
        if (a[i] == '\0' || ToLowerAscii(a[i]) != ToLowerAscii(name[i]))
            return false;
    }
    return a[i] == '\0';
}

int FindSwitch(const std::string& name)
{
    // The first match wins, so the values of a repeated switch are taken from its first
    // occurrence.
    for (int i = 0; i < argc; ++i)
    {
        if (IsSwitch(argv[i], name))
            return i;
    }
    return -1;
}
} // namespace

void SetupArgv(int count, const char** values)
{
    argc = count;
    argv = values;
    // HasARGV reads argc and argv, so both must be stored before these lookups.
    knownArgs.batchMode = HasARGV("batchmode");
    knownArgs.automated = HasARGV("automated");
    knownArgs.runUnitTests = HasARGV("runUnitTests");
    isBatchmode = knownArgs.batchMode;
}

int GetArgc()
{
    return argc;
}

const char** GetArgv()
{
    return argv;
}

bool HasARGV(const std::string& name)
{
    return FindSwitch(name) >= 0;
}

std::vector<std::string> GetValuesForARGV(const std::string& name)
{
    std::vector<std::string> values;
    int index = FindSwitch(name);
    if (index < 0)
        return values;
    for (int i = index + 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        // A value cannot begin with a dash: for "-a 1 -5 2" the values of "a" are just "1".
        if (arg == nullptr || arg[0] == '-')
            break;
        values.push_back(arg);
    }
    return values;
}

std::string GetFirstValueForARGV(const std::string& name)
{
    std::vector<std::string> values = GetValuesForARGV(name);
    return values.empty() ? std::string() : values[0];
}

std::vector<std::string> GetAllArguments()
{
    std::vector<std::string> all;
    for (int i = 1; i < argc; ++i)
        all.push_back(argv[i] ? argv[i] : "");
    return all;
}

void PrintARGV()
{
    for (int i = 0; i < argc; ++i)
        printf_console("%s\n", argv[i] ? argv[i] : "");
}

bool IsBatchmode()
{
    return isBatchmode;
}

void SetIsBatchmode(bool value)
{
    isBatchmode = value;
}

bool IsHumanControllingUs()
{
    // Reads the parsed flags, so SetIsBatchmode does not change this answer.
    return !(knownArgs.batchMode || knownArgs.automated);
}

bool IsRunningUnitTests()
{
    return knownArgs.runUnitTests;
}

void SetRelaunchApplicationArguments(const std::vector<std::string>& args)
{
    relaunchArguments = args;
}

std::vector<std::string> GetRelaunchApplicationArguments()
{
    return relaunchArguments;
}

void CheckBatchModeErrorString(const std::string& error)
{
    if (error.empty())
        return;
    ErrorString(error);
    if (IsBatchmode())
    {
        ResetStdout();
        printf_console("\nAborting batchmode due to failure:\n%s\n\n", error.c_str());
        std::exit(1);
    }
}
