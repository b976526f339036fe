#include "Runtime/Math/Random/Random.h"

#include <ctime>

// Seeded from the calendar time during static initialisation.
Rand gScriptingRand((uint32_t)std::time(nullptr));

Rand* GetScriptingRand()
{
    return &gScriptingRand;
}
