#include "Runtime/Threads/Thread.h"

ThreadId Thread::mainThreadId = 0;
