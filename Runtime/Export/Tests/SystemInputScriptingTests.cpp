// System information, the profiler, input, the cursor, gizmos and displays
// as scripts see them, against the real managed runtime.
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// Native state is arranged first, then a C# method of SystemInputProbes is called and its text
// compared with what scripts should see. The helpers here build that call: an optional string
// argument, then an optional integer. The state is global: the fixture deals with the graphics
// capabilities, the render texture switch and the threading mode, while tests that touch the input
// manager reset it themselves. The fixture skips the tests when the managed display class was not
// found.
MonoObject* CallSystemProbe(const char* method, const char* text = nullptr, int value = 0, bool withValue = false)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "SystemInputProbes", method);
    if (text != nullptr)
        invocation.Arguments().AddString(text);
    // A separate flag is needed because 0 is a real argument: the query for format 0 must still
    // pass an integer, while probes without a number must not get one.
    if (withValue)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

std::string SystemProbeText(const char* method)
{
    return MonoStringToCppChecked(CallSystemProbe(method));
}

std::string SystemProbeText(const char* method, const char* text)
{
    return MonoStringToCppChecked(CallSystemProbe(method, text));
}

std::string SystemProbeText(const char* method, const char* text, int value)
{
    return MonoStringToCppChecked(CallSystemProbe(method, text, value, true));
}

class SystemInputScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().display == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
        m_Caps = gGraphicsCaps;
    }
    void TearDown() override
    {
        gGraphicsCaps = m_Caps;
        // The switch and the threading mode go to fixed values, not to what was found before the
        // test. Tests that follow start with render textures enabled and the direct mode.
        RenderTexture::SetEnabled(true);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }

    // Copy of the global capability record from before the test body, since the tests overwrite
    // single fields of gGraphicsCaps directly.
    GraphicsCaps m_Caps;
};
} // namespace

TEST_F(SystemInputScripting, FormatQueriesAnswerInsideTheirRangesAndRaiseOutside)
{
    // Without this flag every render texture format would answer False, as the next test shows,
    // and format 0 could not read True.
    gGraphicsCaps.hasRenderToTexture = true;
    // 59 is the last valid texture format. Turning it off shows the difference between a valid
    // format that is unsupported, which answers False, and 60, which raises.
    gGraphicsCaps.supportsTextureFormat[59] = false;
    const char* const kBadRenderTextureFormat =
        "System.ArgumentException:Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat";
    const char* const kBadTextureFormat = "System.ArgumentException:Failed SupportsTextureFormat; format is not a valid TextureFormat";
    struct Case
    {
        const char* kind;
        int format;
        const char* expected;
    };
    // Valid render texture formats run from 0 to 21 and valid texture formats from 1 to 59. The
    // rows take values at both ends and just outside them, so 0 is valid for one kind and raises
    // for the other.
    const Case cases[] = {
        {"RT", 0, "True"}, {"RT", 21, "False"}, {"RT", 22, kBadRenderTextureFormat}, {"RT", -1, kBadRenderTextureFormat},
        {"T", 1, "True"},  {"T", 59, "False"},  {"T", 0, kBadTextureFormat},         {"T", 60, kBadTextureFormat},
    };
    // The flags are read when a probe runs, so setting them before the loop is early enough. It
    // frees the two True rows from what the real device supports.
    gGraphicsCaps.supportsRenderTextureFormat[0] = true;
    gGraphicsCaps.supportsTextureFormat[1] = true;
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SystemProbeText("FormatQuery", c.kind, c.format)) << c.kind << " " << c.format;
}

TEST_F(SystemInputScripting, RenderTexturesSwitchedOffTurnEveryRenderTextureAnswerOff)
{
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.npotRenderTextures = 2;
    gGraphicsCaps.maxMRTs = 4;
    // Every flag is written, not just the three that are on, so the list of formats depends on
    // nothing the real device reported.
    for (int format = 0; format < GraphicsCaps::kRenderTextureFormatFlagCount; ++format)
        gGraphicsCaps.supportsRenderTextureFormat[format] = format == 0 || format == 1 || format == 7;
    EXPECT_EQ("textures=True shadows=True cube=True effects=True targets=4 formats=0,1,7", SystemProbeText("RenderTextureAnswers"));
    // Without depth render textures there are no shadows.
    gGraphicsCaps.supportsRenderTextureFormat[1] = false;
    EXPECT_EQ("textures=True shadows=False cube=True effects=True targets=4 formats=0,7", SystemProbeText("RenderTextureAnswers"));
    // The capability record still says yes to textures and cube maps here, so the switch alone
    // turns the answers off, down to zero targets and an empty format list.
    RenderTexture::SetEnabled(false);
    EXPECT_EQ("textures=False shadows=False cube=False effects=False targets=0 formats=", SystemProbeText("RenderTextureAnswers"));
    // A device that cannot render to textures is the same.
    RenderTexture::SetEnabled(true);
    // The switch is on again, so only this flag can account for the same set of refusals.
    gGraphicsCaps.hasRenderToTexture = false;
    EXPECT_EQ("textures=False shadows=False cube=False effects=False targets=0 formats=", SystemProbeText("RenderTextureAnswers"));
}

TEST_F(SystemInputScripting, DeviceAnswersComeFromThePlatformAndTheCapabilityRecord)
{
    gGraphicsCaps.rendererString = "Probe Renderer";
    gGraphicsCaps.vendorString = "Probe Vendor";
    gGraphicsCaps.fixedVersionString = "OpenGL 4.5 [probe]";
    // Scripts get the identifiers as decimal numbers: 0x1234 is 4660 and 0x10de is 4318. The
    // memory size below loses its fraction and is not rounded, so 511.9 reads as 511, and 2 for
    // npotTextures reads as Full.
    gGraphicsCaps.rendererID = 0x1234;
    gGraphicsCaps.vendorID = 0x10de;
    gGraphicsCaps.videoMemoryMB = 511.9f;
    gGraphicsCaps.shaderCapsLevel = 30;
    gGraphicsCaps.maxTextureSize = 8192;
    gGraphicsCaps.npotTextures = 2;
    gGraphicsCaps.has3DTextures = true;
    gGraphicsCaps.hasComputeShaders = false;
    gGraphicsCaps.hasInstancing = true;
    gGraphicsCaps.hasSparseTextures = 1;
    gGraphicsCaps.hasStencil = true;
    // The platform part is built from the same systeminfo functions that scripts should reach, so
    // the test holds on any machine. The graphics part is literal text because its values are set
    // above.
    const std::string expected = systeminfo::GetOperatingSystem() + "|" + systeminfo::GetProcessorType() + "|" +
                                 std::to_string(systeminfo::GetProcessorCount()) + "|" + std::to_string(systeminfo::GetPhysicalMemoryMB()) +
                                 "|" + systeminfo::GetDeviceUniqueIdentifier() + "|" + systeminfo::GetDeviceName() + "|" +
                                 systeminfo::GetDeviceModel() +
                                 "|Probe Renderer|Probe Vendor|OpenGL 4.5 [probe]|4660|4318|511|30|8192|Full|True False True True 1|"
                                 "False False False False|3";
    EXPECT_EQ(expected, SystemProbeText("Device"));
    // Multithreaded exactly behind a render thread.
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeThreaded, kGfxThreadingModeNonThreaded})
    {
        SetGfxThreadingMode(mode);
        // Only one of the three modes expects True; the mode named non-threaded must read False
        // just like the direct one. The last mode stays in force until TearDown.
        EXPECT_EQ(mode == kGfxThreadingModeThreaded, MonoObjectToBool(CallSystemProbe("MultiThreaded"))) << mode;
    }
}

TEST_F(SystemInputScripting, TheProfilerRefusesItsSwitchesAndTheReproductionScreenshotRaises)
{
    LogCapture log;
    EXPECT_EQ("False False True False 0 0 0 0 True", SystemProbeText("ProfilerState"));
    EXPECT_EQ(3, log.Count("Profiler is not supported in this build", LogType_Error));
    EXPECT_EQ("OrvikEngine.OrvikException:This method only works with internal development builds.",
              SystemProbeText("ReproductionScreenshot"));
}

TEST_F(SystemInputScripting, KeyCodesButtonsAndIndexesAreChecked)
{
    InputManager& input = GetInputManager();
    // The input manager is shared by the whole process, and a key left down by another test would
    // change the answers below.
    input.ResetInputAxes();
    input.SetKeyState(329, true);
    const char* const kBadKey = "System.ArgumentException:Invalid KeyCode enum.";
    const char* const kBadButton = "System.ArgumentException:Invalid mouse button index.";
    const char* const kOutOfBounds = "System.ArgumentException:Index out of bounds.";
    struct Case
    {
        const char* call;
        int value;
        // A std::string and not a pointer, because some rows join three messages, one for each of
        // the three calls the probe makes with the same value.
        std::string expected;
    };
    // Key codes are valid from 0 to 569 and mouse buttons from 0 to 6. A valid row answers held,
    // pressed in this frame and released in this frame, so key 329, just set, gives True True
    // False. There are no touches or acceleration events, so index 0 is already out of bounds for
    // both and their counts read 0.
    const Case cases[] = {
        {"GetKey", 0, "False False False"},
        {"GetKey", 569, "False False False"},
        {"GetKey", 570, std::string(kBadKey) + " " + kBadKey + " " + kBadKey},
        {"GetKey", -1, std::string(kBadKey) + " " + kBadKey + " " + kBadKey},
        {"GetKey", 329, "True True False"},
        // Button 6 is key 329; the test is unsigned, so -1 is out of range.
        {"GetMouseButton", 6, "True True False"},
        {"GetMouseButton", 7, std::string(kBadButton) + " " + kBadButton + " " + kBadButton},
        {"GetMouseButton", -1, std::string(kBadButton) + " " + kBadButton + " " + kBadButton},
        {"GetTouch", 0, std::string(kOutOfBounds) + " 0 0"},
        {"GetAccelerationEvent", 0, std::string(kOutOfBounds) + " 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, SystemProbeText("InputCall", c.call, c.value)) << c.call << " " << c.value;
    // Names are exact; an empty or unknown name raises with the name.
    EXPECT_EQ("True True False", SystemProbeText("KeyByName", "mouse 6"));
    // The name stands between two spaces in the message, so an empty name leaves two spaces before
    // "is".
    const std::string unknownEmpty = "System.ArgumentException:Input Key named:  is unknown";
    EXPECT_EQ(unknownEmpty + " " + unknownEmpty + " " + unknownEmpty, SystemProbeText("KeyByName", ""));
    const std::string unknownSpace = "System.ArgumentException:Input Key named: Space is unknown";
    EXPECT_EQ(unknownSpace + " " + unknownSpace + " " + unknownSpace, SystemProbeText("KeyByName", "Space"));
    // Lets go of key 329, which would otherwise still be held in the next test.
    input.ResetInputAxes();
}

TEST_F(SystemInputScripting, ScriptsSeeTheFramesKeysPointerAndText)
{
    InputManager& input = GetInputManager();
    input.ResetInputAxes();
    EXPECT_EQ("FalseFalseFalse FalseFalseFalse FalseFalse", SystemProbeText("Keys"));
    // 97 feeds the first group of the answer and 323 the mouse button group. Both groups read
    // held, pressed and released; the last pair covers any key and has no released answer.
    input.SetKeyState(97, true);
    input.SetKeyState(323, true);
    EXPECT_EQ("TrueTrueFalse TrueTrueFalse TrueTrue", SystemProbeText("Keys"));
    // Ending the frame drops the pressed answers but keeps the keys held, so True True False
    // becomes True False False. The release further down then gives False False True until the
    // next frame end.
    input.InputEndFrame();
    EXPECT_EQ("TrueFalseFalse TrueFalseFalse TrueFalse", SystemProbeText("Keys"));
    input.SetKeyState(97, false);
    input.SetKeyState(323, false);
    EXPECT_EQ("FalseFalseTrue FalseFalseTrue FalseFalse", SystemProbeText("Keys"));
    input.InputEndFrame();

    // The fields are written directly, with no events in between. The position has two components,
    // and scripts receive a third that is 0.
    input.m_MousePosition = Vector2f(12.5f, 40.0f);
    input.m_ScrollDelta = Vector2f(0.0f, -2.0f);
    // The two escaped bytes are one accented letter in UTF-8. Getting them back unchanged shows
    // that the text survives the way into a managed string and out again.
    input.m_InputString = "h\xc3\xa9";
    EXPECT_EQ("12.5,40,0 0,-2 [h\xc3\xa9]", SystemProbeText("Pointer"));
    EXPECT_EQ("0 0 False", SystemProbeText("Axes"));
    // The composition mode is stored as given; the sensors are inert.
    EXPECT_EQ("7 3,4 True False False False Unknown [] False", SystemProbeText("InputMethod"));
    EXPECT_EQ("False 0 000 0001 True Stopped False 0 0 0 0", SystemProbeText("Sensors"));
    // The InputMethod probe has left its 7 in the shared manager, so the mode is put back by hand,
    // as is the mouse simulation setting.
    input.m_ImeCompositionMode = 0;
    input.m_SimulateMouseWithTouches = false;
    input.ResetInputAxes();
}

TEST_F(SystemInputScripting, TheLastLocationWritesItsConsoleLineOnEveryCall)
{
    LogCapture console(LogCapture::kConsole);
    EXPECT_EQ("0 0", SystemProbeText("LastLocation"));
    // One probe call produces two lines, one for each value it reads, so the warning is repeated
    // and not held back after the first time.
    EXPECT_EQ(2, console.Count("Location service updates are not enabled. Check LocationService.status before querying last location."));
}

TEST_F(SystemInputScripting, GizmosDisplaysAndTheCursorAnswerForThisPlayer)
{
    // The colour reads white and the matrix the identity after any set.
    EXPECT_EQ("1,1,1,1 1,0,1", SystemProbeText("Gizmo"));
    // Display 0 at (0, 0); the caller's width and height stay; parameters are refused.
    EXPECT_EQ("0,0,0 7,9 False", SystemProbeText("Displays"));
    // Without a screen manager the cursor is shown and free.
    EXPECT_EQ("True None", SystemProbeText("CursorState"));
}
