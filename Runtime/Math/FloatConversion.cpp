#include "Runtime/Math/FloatConversion.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

FloatToHalfConverter g_FloatToHalf;
bool g_FloatToHalfUseF16C;

void FloatToHalfConverter::InitializePrecomputeTables()
{
    for (int e = 0; e < 256; ++e)
    {
        int d = e - 127;
        uint16_t base;
        uint8_t shift;
        if (e == 255)
        {
            base = 0x7C00; // infinity and NaN keep the top ten mantissa bits
            shift = 13;
        }
        else if (d <= -25)
        {
            base = 0x0000;
            shift = 24;
        }
        else if (d <= -15)
        {
            base = (uint16_t)(0x0400 >> (-d - 14));
            shift = (uint8_t)(-d - 1);
        }
        else if (d <= 15)
        {
            base = (uint16_t)((d + 15) << 10);
            shift = 13;
        }
        else
        {
            base = 0x7C00;
            shift = 24;
        }
        m_ExponentBase[e] = base;
        m_ExponentShift[e] = shift;
    }
    // Every thread that gets here writes the same values; the flag goes last.
    __atomic_store_n(&m_IsInitialized, true, __ATOMIC_RELEASE);
}

namespace
{
#if defined(__x86_64__)
// F16C works on the AVX registers: the system must save their state too.
bool ProcessorHasF16C()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const unsigned needed = bit_F16C | bit_AVX | bit_OSXSAVE;
    if ((ecx & needed) != needed)
        return false;
    unsigned xcr0, xcr0High;
    asm("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    return (xcr0 & 0x6) == 0x6; // SSE and AVX state
}
#endif

// Filled before main so that threads never race on the first conversion.
struct HalfTablesAtStartup
{
    HalfTablesAtStartup()
    {
        if (!__atomic_load_n(&g_FloatToHalf.m_IsInitialized, __ATOMIC_ACQUIRE))
            g_FloatToHalf.InitializePrecomputeTables();
#if defined(__x86_64__)
        g_FloatToHalfUseF16C = ProcessorHasF16C();
#endif
    }
} s_HalfTablesAtStartup;
} // namespace

void InitFloatExceptions() {}
