#include "Runtime/Math/FloatConversion.h"

FloatToHalfConverter g_FloatToHalf;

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
// Filled before main so that threads never race on the first conversion.
struct HalfTablesAtStartup
{
    HalfTablesAtStartup()
    {
        if (!__atomic_load_n(&g_FloatToHalf.m_IsInitialized, __ATOMIC_ACQUIRE))
            g_FloatToHalf.InitializePrecomputeTables();
    }
} s_HalfTablesAtStartup;
} // namespace

void InitFloatExceptions() {}
