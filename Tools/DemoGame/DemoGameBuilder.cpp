// Builds the demo game's data folder:
//     DemoGameBuilder <data folder> [--omit-manager <slot>] [--corrupt-main-data] [--no-type-trees]
// The first two options break the data on purpose (start-up failure tests);
// the last leaves the type trees out of the files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Tools/DemoGame/DemoGameWriter.h"

int main(int argc, char** argv)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    MemoryManager::StaticInitialize();

    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <data folder> [--omit-manager <slot>] [--corrupt-main-data] [--no-type-trees]\n", argv[0]);
        return 2;
    }
    DemoGameOptions options;
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--omit-manager") == 0 && i + 1 < argc)
            options.omitManagerSlot = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--corrupt-main-data") == 0)
            options.corruptMainData = true;
        else if (std::strcmp(argv[i], "--no-type-trees") == 0)
            options.typeTrees = false;
        else
        {
            std::fprintf(stderr, "unknown option: %s\n", argv[i]);
            return 2;
        }
    }

    SetUpDemoGameWriter();
    std::string error;
    if (!WriteDemoGameData(argv[1], options, &error))
    {
        std::fprintf(stderr, "cannot write the demo game: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
