// The display list handed to scripts, seen from a C# probe in the runtime
// the bindings tests start.
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "PlatformDependent/Linux/DisplayManagerScripting.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// Returns the probe's own summary of the list, for example "3: 0 1 2, main first", so one string
// comparison covers the count, the order and the handles.
std::string DescribeScriptDisplays()
{
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "DisplayProbes", "DescribeDisplays");
    return MonoStringToCppChecked(probe.InvokeChecked());
}

TEST(DisplayScripting, EveryListedDisplayReachesScriptsWithItsIndexAsHandle)
{
    if (GetCommonScriptingClasses().display_RecreateDisplayList.IsNull())
        GTEST_SKIP() << "the managed runtime did not load";
    struct Case
    {
        int count;
        const char* seen;
    };
    // More than 8 screens list the first 8.
    const Case cases[] = {{3, "3: 0 1 2, main first"}, {1, "1: 0, main first"}, {10, "8: 0 1 2 3 4 5 6 7, main first"}};
    for (const Case& c : cases)
    {
        DisplayScreenInfo screens[10] = {};
        // The first field is 100 + i, well away from the indices 0 to 9, so a handle taken from it
        // would show up in the text. Screens stand side by side, 640 apart, and screen 0 is
        // flagged.
        for (int i = 0; i < c.count; ++i)
            screens[i] = DisplayScreenInfo{static_cast<uint32_t>(100 + i), 640 * i, 0, 640, 480, i == 0};
        InitializeDisplayDevices(screens, c.count);
        // Runs after the devices are set, since the scripts' list is made from them.
        _OrvikDisplayManager_InitScripting();
        EXPECT_EQ(c.seen, DescribeScriptDisplays()) << c.count;
    }
    _OrvikDisplayManager_Initialize();
}
} // namespace
