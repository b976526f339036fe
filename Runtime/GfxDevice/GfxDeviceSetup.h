// How the graphics device is to be created, from the command line. Only the
// null device exists yet, so the choice is recorded and changes nothing.
#pragma once

#include "Runtime/Utilities/Argv.h"

enum GfxThreadingMode
{
    kGfxThreadingModeDefault = 0,
    kGfxThreadingModeDirect = 1,
    kGfxThreadingModeNonThreaded = 2,
    kGfxThreadingModeThreaded = 3
};

struct GfxDeviceSetup
{
    GfxThreadingMode threadingMode = kGfxThreadingModeDefault;
    bool forceOpenGL = false;
};

inline GfxDeviceSetup& GetGfxDeviceSetup()
{
    static GfxDeviceSetup s_Setup;
    return s_Setup;
}

// "force-gfx-direct", then "force-gfx-st", then "force-gfx-mt" (the first
// present wins), and "force-opengl".
inline void ParseGfxDeviceArgs()
{
    GfxDeviceSetup& setup = GetGfxDeviceSetup();
    if (HasARGV("force-gfx-direct"))
        setup.threadingMode = kGfxThreadingModeDirect;
    else if (HasARGV("force-gfx-st"))
        setup.threadingMode = kGfxThreadingModeNonThreaded;
    else if (HasARGV("force-gfx-mt"))
        setup.threadingMode = kGfxThreadingModeThreaded;
    setup.forceOpenGL = HasARGV("force-opengl");
}
