// Builds the demo game's data folder:
//     DemoGameBuilder <data folder> [--omit-manager <slot>] [--corrupt-main-data]
//                     [--vsync-count <n>] [--time-scale <x>] [--child-component-count <n>] [--no-type-trees]
// The options but the last break the data on purpose (start-up failure and
// loading tests; a time scale of "nan" or "inf" is accepted); the last leaves
// the type trees out of the files.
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
        std::fprintf(stderr,
                     "usage: %s <data folder> [--omit-manager <slot>] [--corrupt-main-data] [--vsync-count <n>] [--time-scale <x>] "
                     "[--child-component-count <n>] [--no-type-trees]\n",
                     argv[0]);
        return 2;
    }
    DemoGameOptions options;
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--omit-manager") == 0 && i + 1 < argc)
            options.omitManagerSlot = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--corrupt-main-data") == 0)
            options.corruptMainData = true;
        else if (std::strcmp(argv[i], "--vsync-count") == 0 && i + 1 < argc)
            options.vSyncCount = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--time-scale") == 0 && i + 1 < argc)
            options.timeScale = std::strtof(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--child-component-count") == 0 && i + 1 < argc)
            options.firstChildComponentCount = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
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
