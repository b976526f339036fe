/* A native plug-in for the tests. It reports every call it receives through a
   callback the test installs; built once with the three entry points and once
   with none. */
#include <stddef.h>

#define EXPORT __attribute__((visibility("default")))

typedef void (*TestPluginReportFunc)(const char* label, const char* event, int a, int b, void* pointer);

static TestPluginReportFunc s_Report;
static const char* s_Label;

/* The label names this copy of the library in the reports. */
EXPORT void TestPluginSetReport(TestPluginReportFunc report, const char* label)
{
    s_Report = report;
    s_Label = label;
}

#ifdef TEST_PLUGIN_ENTRY_POINTS
static void Report(const char* event, int a, int b, void* pointer)
{
    if (s_Report != NULL)
        s_Report(s_Label, event, a, b, pointer);
}

EXPORT void OrvikSetGraphicsDevice(void* device, int deviceType, int eventType)
{
    Report("device", deviceType, eventType, device);
}

EXPORT void OrvikRenderEvent(int eventID)
{
    Report("render", eventID, 0, NULL);
}

static int s_Definitions[2];
static void* s_DefinitionTable[2] = {&s_Definitions[0], &s_Definitions[1]};

EXPORT int OrvikGetAudioEffectDefinitions(void*** definitions)
{
    *definitions = s_DefinitionTable;
    return 2;
}
#endif
