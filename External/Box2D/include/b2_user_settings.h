// The library's user settings: the stock lengths, eight polygon vertices and
// the stock user-data records, with allocation routed through two hooks that
// the 2D module points at its own memory label. Defines ORVIK_BOX2D_PATCHED,
// which tells the engine's headers that they see this build's headers and not
// the system's stock ones.
#ifndef ORVIK_B2_USER_SETTINGS_H
#define ORVIK_B2_USER_SETTINGS_H

#include <box2d/b2_api.h>
#include <box2d/b2_types.h>

#include <stdarg.h>
#include <stdint.h>

#define ORVIK_BOX2D_PATCHED 1

#define b2_lengthUnitsPerMeter 1.0f
#define b2_maxPolygonVertices 8

struct B2_API b2BodyUserData
{
    b2BodyUserData() { pointer = 0; }
    uintptr_t pointer;
};

struct B2_API b2FixtureUserData
{
    b2FixtureUserData() { pointer = 0; }
    uintptr_t pointer;
};

struct B2_API b2JointUserData
{
    b2JointUserData() { pointer = 0; }
    uintptr_t pointer;
};

B2_API void* b2Alloc_Default(int32 size);
B2_API void b2Free_Default(void* mem);
B2_API void b2Log_Default(const char* string, va_list args);

typedef void* (*b2AllocHook)(int32 size);
typedef void (*b2FreeHook)(void* mem);

// The allocation hooks (b2Alloc_Default and b2Free_Default until set). Both
// are changed together, and only while no library object is alive.
extern B2_API b2AllocHook b2_allocHook;
extern B2_API b2FreeHook b2_freeHook;
B2_API void b2SetAllocHooks(b2AllocHook alloc, b2FreeHook release);

inline void* b2Alloc(int32 size)
{
    return b2_allocHook(size);
}

inline void b2Free(void* mem)
{
    b2_freeHook(mem);
}

inline void b2Log(const char* string, ...)
{
    va_list args;
    va_start(args, string);
    b2Log_Default(string, args);
    va_end(args);
}

#endif
