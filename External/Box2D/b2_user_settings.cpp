// The allocation hooks of the library's user settings.
#include <box2d/b2_settings.h>

b2AllocHook b2_allocHook = b2Alloc_Default;
b2FreeHook b2_freeHook = b2Free_Default;

void b2SetAllocHooks(b2AllocHook alloc, b2FreeHook release)
{
    b2_allocHook = alloc != nullptr ? alloc : b2Alloc_Default;
    b2_freeHook = release != nullptr ? release : b2Free_Default;
}
