#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

int main(int, char**)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    printf_console("Failed to locate data folder\n");
    return 1;
}
