// The start-up resolution dialog and the input rebinding, under an X server
// the tests start (Xvfb). Each test starts the windowed player in a forked
// child on a demo game whose "displayResolutionDialog" it chooses; the dialog
// is driven with SDL events pushed from its step hook, and once from outside
// with real X events (xdotool) against the player executable.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/InProcessPlayer.h"
#include "PlatformDependent/Linux/InputConfiguration.h"
#include "PlatformDependent/Linux/JoystickInput.h"
#include "PlatformDependent/Linux/QuitSignals.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"
#include "PlatformDependent/LinuxPlayer/ScreenSelector.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Testing/XvfbEnvironment.h"

namespace
{
namespace fs = std::filesystem;

// Registered during static initialisation, because gtest needs its environments before
// RUN_ALL_TESTS starts. Gtest takes ownership of the object, so nothing here may delete it; the
// variable exists just to make the call happen.
const ::testing::Environment* const s_Xvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// A file that does not exist gives an empty string, not an error. The polling loops depend on
// that, as they may look for a console log the player has not created yet.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The demo game with the given dialog setting, as <root>/Game/OrvikPlayer;
// built once per setting.
std::string DemoGameRoot(int displayResolutionDialog)
{
    // Each setting has its own folder, so setting 2 lands in "selector2" and cannot pick up a game
    // built for setting 1. The player executable serves as the mark of a finished build: while it
    // is there, the folder is used as it stands.
    const std::string root = GetTestHome() + "/selector" + std::to_string(displayResolutionDialog);
    if (!fs::exists(root + "/Game/OrvikPlayer") &&
        !BuildDemoGameFolder(root, {"--resolution-dialog", std::to_string(displayResolutionDialog)}))
        ADD_FAILURE() << "the demo game was not built";
    // The path is returned after a failed build too. The failure recorded above does not stop the
    // caller.
    return root;
}

// Child and parent both derive the home from the test's name, which is how the parent finds the
// console log and preferences the child left behind. Two starts with one name share their
// preferences; different names keep them apart.
std::string HomeOf(const std::string& name)
{
    return GetTestHome() + "/home-" + name;
}

// What the step hook runs: the dialog's loops call it once per pass.
std::function<void(const std::string& loop, int step)> s_Script;
// Installed as the hook in place of the script itself, so a test can swap s_Script between two
// captures without registering anything again. An empty script is passed over, which suits the
// starts whose setting shows no dialog.
void RunScript(const char* loop, int step)
{
    if (s_Script)
        s_Script(loop, step);
}

// Starts the windowed player in this (child) process as PlayerMain does, with
// the home of that name; returns once start-up is done (after the dialog).
void StartPlayer(const std::string& name, int displayResolutionDialog, std::vector<std::string> args = {})
{
    // The hook has to be in place before the start, since the dialog runs inside start-up. Set
    // afterwards, it would miss the dialog and nothing would press its buttons.
    SetScreenSelectorStepHook(RunScript);
    StartPlayerInThisProcess(DemoGameRoot(displayResolutionDialog), HomeOf(name), args);
}

// Queues a left press and release at the middle of a control. The events are handled after the
// hook returns and in the order pushed, so several clicks can be queued in one step as long as the
// one that ends the dialog comes last.
void PushClick(SDL_Window* window, ScreenSelectorControl control, int index = 0)
{
    SDL_Rect rect;
    // Without a window or a rectangle for the control nothing is pushed and nothing is reported;
    // the test notices through its later checks.
    if (window == nullptr || !GetScreenSelectorControlRect(control, index, &rect))
        return;
    SDL_Event event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    // The centre of the control in window coordinates: a rectangle with x 10 and w 80 is clicked
    // at x 50.
    event.button.x = rect.x + rect.w / 2;
    event.button.y = rect.y + rect.h / 2;
    SDL_PushEvent(&event);
    // The same event is pushed again as the release, so window, button and position stay
    // identical. SDL_PushEvent copies the event, which makes changing it here harmless to the
    // press already queued.
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

// Queues one key event, with the key symbol looked up from the scancode in SDL's current layout.
// The window id stays 0, so this suits receivers that do not look at the window; the test that
// feeds the player window fills in the id itself.
void PushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&event);
}

// The input-table row of an axis by name and type (its positive direction).
int RowOf(const std::string& axisName, int type)
{
    // The type has to match as well as the name, because one name can stand for several axes:
    // "Horizontal" exists both as a key axis and as a joystick axis. Rows for the negative
    // direction are skipped, and -1 means no such row.
    for (int row = 0; row < GetInputRowCount(); ++row)
    {
        bool negative = false;
        const InputAxis* axis = GetRowAxis(row, &negative);
        if (axis != nullptr && !negative && axis->m_Name == axisName && axis->type == type)
            return row;
    }
    return -1;
}

const InputAxis* FindAxis(const std::string& axisName, int type)
{
    // Gives a pointer to the manager's own entry, not a copy. Take it after whatever may change
    // the axes; the stored-bindings test looks its axes up after Reset and
    // LoadUserConfiguredInput.
    for (const InputAxis& axis : GetInputManager().GetAxes())
        if (axis.m_Name == axisName && axis.type == type)
            return &axis;
    return nullptr;
}

int QualityNamesCount()
{
    // Cast to int so that it compares with the plain int literals in the checks.
    return static_cast<int>(GetQualitySettings().GetQualitySettingsNames().size());
}

// The name must be the one the child passed to StartPlayer, or the console text shown on a failure
// comes from another home. A child passes when no signal ended it, its exit code is the expected
// one and its report is empty.
void ExpectChildPassed(const std::string& name, const ChildResult& result, int exitCode = 0)
{
    const std::string console = ReadText(HomeOf(name) + "/console.txt");
    EXPECT_EQ(0, result.signal) << console;
    EXPECT_EQ(exitCode, result.exitCode) << console;
    EXPECT_EQ("", result.report) << console;
}
} // namespace

TEST(ScreenSelector, ShowsAsTheSettingTheAltKeyTheStoredBoxAndTheSwitchSay)
{
    // No player is started here: the decision depends on its four arguments alone, so a table can
    // check it directly.
    struct Case
    {
        int setting;
        // The rows list setting, Alt held, box ticked, switch given, then the expected answer.
        // Compare {1, false, true, true, false} with {2, false, true, true, true}: the same flags,
        // yet the dialog stays hidden for setting 1 and appears for setting 2.
        bool altHeld, onlyWithAlt, switchGiven, shown;
    } cases[] = {
        {0, true, false, true, false}, // never, whatever else holds
        {1, false, false, false, true}, {1, false, true, false, false},
        {1, true, true, false, true},   {1, false, true, true, false}, // the switch only counts for setting 2
        {2, false, true, false, false}, {2, false, true, true, true},
        {2, true, true, false, true},   {2, false, false, false, true}, // the box cleared: shown at every start
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, ShouldShowScreenSelector(c.setting, c.altHeld, c.onlyWithAlt, c.switchGiven))
            << c.setting << " alt " << c.altHeld << " box " << c.onlyWithAlt << " switch " << c.switchGiven;
}

// Windowed and a quality level chosen, then Play: start-up goes on with them
// and they are stored for the next start.
TEST(ScreenSelector, PlayContinuesStartUpWithTheChosenModeAndQuality)
{
    ExpectChildPassed("play", RunInChild(
                                  []
                                  {
                                      ChildReport report;
                                      std::string title;
                                      // The script refers to locals of this lambda. That holds
                                      // because the dialog runs inside StartPlayer, while they are
                                      // still alive.
                                      s_Script = [&](const std::string& loop, int step)
                                      {
                                          if (loop != "ScreenSelector" || step != 0)
                                              return;
                                          SDL_Window* window = GetScreenSelectorWindow();
                                          // Copied into a string while the dialog is open, since
                                          // the window no longer exists when the title is checked.
                                          title = window != nullptr ? SDL_GetWindowTitle(window) : "";
                                          // Overwritten by Save with the selected row.
                                          PlayerPrefs::SetInt("Screenmanager Resolution Width", 640);
                                          PlayerPrefs::SetInt("Screenmanager Resolution Height", 480);
                                          PushClick(window, kScreenSelectorWindowedBox);
                                          PushClick(window, kScreenSelectorQualityCell, 1);
                                          // Play goes last: it ends the dialog, and the box and
                                          // the quality level have to be set by then.
                                          PushClick(window, kScreenSelectorPlayButton);
                                      };
                                      StartPlayer("play", 1);
                                      // " Configuration" is 14 characters with its leading space.
                                      // The size is tested first because substr throws when its
                                      // start lies past the end, which an empty title would cause.
                                      report.Check(title.size() >= 14 && title.substr(title.size() - 14) == " Configuration",
                                                   "title " + title);
                                      // The default of -1 differs from the expected 0, so a
                                      // preference that was not stored fails the check instead of
                                      // passing as windowed.
                                      report.Equal(PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1), 0, "stored windowed");
                                      report.Equal(PlayerPrefs::GetInt("OrvikGraphicsQuality", -1), 1, "stored quality");
                                      // 1280 by 1024 is the selected row. Had Play not saved the
                                      // resolution, the 640 by 480 written by the script would
                                      // still be here.
                                      report.Equal(PlayerPrefs::GetInt("Screenmanager Resolution Width", -1), 1280, "stored width");
                                      report.Equal(PlayerPrefs::GetInt("Screenmanager Resolution Height", -1), 1024, "stored height");
                                      report.Equal(PlayerPrefs::GetInt("Screenmanager Press alt to display", -1), 0, "stored box");
                                      report.Equal(GetQualitySettings().GetCurrentIndex(), 1, "quality in use");
                                      ScreenManager& screen = GetScreenManager();
                                      report.Check(!screen.IsFullScreen(), "windowed");
                                      report.Equal(screen.GetWidth(), 1280, "width");
                                      report.Check(GetScreenSelectorWindow() == nullptr, "the dialog is gone");
                                      return report.Text();
                                  }));
}

// Quit, closing the window and Save and Quit end the player with status 1;
// only Save and Quit stores the choices.
TEST(ScreenSelector, QuitClosingAndSaveAndQuitEndThePlayerWithStatusOne)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*act)(SDL_Window*);
        // Whether the preferences on disk should hold the dialog's choices once the player has
        // ended.
        bool saves;
    } cases[] = {
        {"quit", [](SDL_Window* w) { PushClick(w, kScreenSelectorQuitButton); }, false},
        {"close",
         [](SDL_Window* w)
         {
             // Imitates the event SDL sends when a window is asked to close, so no window manager
             // is needed to do it.
             SDL_Event event = {};
             event.type = SDL_WINDOWEVENT;
             event.window.event = SDL_WINDOWEVENT_CLOSE;
             event.window.windowID = SDL_GetWindowID(w);
             SDL_PushEvent(&event);
         },
         false},
        {"savequit", [](SDL_Window* w) { PushClick(w, kScreenSelectorSaveAndQuitButton); }, true},
        {"save-then-quit",
         [](SDL_Window* w)
         {
             // Both clicks are queued in one step and handled in turn. What Save has written must
             // survive the Quit that follows, while the exit status is still 1.
             PushClick(w, kScreenSelectorSaveButton);
             PushClick(w, kScreenSelectorQuitButton);
         },
         true},
    };
    for (const Case& c : cases)
    {
        // A home per case, such as "end-quit", so the preferences found afterwards can only come
        // from that case.
        const std::string name = std::string("end-") + c.name;
        const ChildResult result = RunInChild(
            [&]
            {
                s_Script = [&](const std::string& loop, int step)
                {
                    if (loop == "ScreenSelector" && step == 0)
                        c.act(GetScreenSelectorWindow());
                };
                StartPlayer(name, 1);
                // Reached only if the dialog failed to end the process. The text then makes the
                // report non-empty, and ExpectChildPassed fails on it as well as on the exit code.
                return std::string("start-up went on");
            });
        ExpectChildPassed(name, result, 1);
        // Read by the parent from the child's home after it has ended, so this sees what really
        // reached the disk. The files are joined whatever their names. A missing folder counts as
        // nothing stored; the check for it is needed because directory_iterator throws on one.
        std::string stored;
        if (fs::exists(HomeOf(name) + "/.config/orvik3d"))
            for (const auto& entry : fs::directory_iterator(HomeOf(name) + "/.config/orvik3d"))
                stored += ReadText(entry.path().string());
        EXPECT_EQ(c.saves, stored.find("Screenmanager Is Fullscreen mode") != std::string::npos) << c.name << ": " << stored;
    }
}

// A stored quality level past either end of the list selects the nearest
// level, which Play then stores and applies.
TEST(ScreenSelector, StoredQualityOutsideTheLevelsSelectsTheNearestOne)
{
    const struct Case
    {
        // With six levels the valid indices are 0 to 5, so 7 is brought down to 5 and -2 up to 0.
        int stored, selected;
    } cases[] = {{7, 5}, {-2, 0}};
    for (const Case& c : cases)
    {
        const std::string name = "quality" + std::to_string(c.stored);
        static int s_Stored;
        // Set in the parent before the fork, so the child inherits the value. Being static, it can
        // be read by the script below without a capture.
        s_Stored = c.stored;
        // The first run stores the value and quits; the next one opens with it.
        ExpectChildPassed(name,
                          RunInChild(
                              [&]
                              {
                                  s_Script = [](const std::string& loop, int step)
                                  {
                                      if (loop != "ScreenSelector" || step != 0)
                                          return;
                                      PlayerPrefs::SetInt("OrvikGraphicsQuality", s_Stored);
                                      // Written out explicitly, because the Quit click that
                                      // follows does not store anything. The second run, which
                                      // shares this home by using the same name, needs the value
                                      // on disk.
                                      PlayerPrefs::Sync();
                                      PushClick(GetScreenSelectorWindow(), kScreenSelectorQuitButton);
                                  };
                                  StartPlayer(name, 1);
                                  return std::string("start-up went on");
                              }),
                          1);
        ExpectChildPassed(name, RunInChild(
                                    [&]
                                    {
                                        ChildReport report;
                                        s_Script = [](const std::string& loop, int step)
                                        {
                                            if (loop == "ScreenSelector" && step == 0)
                                                PushClick(GetScreenSelectorWindow(), kScreenSelectorPlayButton);
                                        };
                                        StartPlayer(name, 1);
                                        // Guards the table above: 5 is the last index only while
                                        // the demo game has six levels.
                                        report.Equal(QualityNamesCount(), 6, "levels");
                                        // The default of -100 matches neither stored nor selected
                                        // values, so a missing preference cannot pass for a
                                        // corrected one.
                                        report.Equal(PlayerPrefs::GetInt("OrvikGraphicsQuality", -100), c.selected, "stored");
                                        report.Equal(GetQualitySettings().GetCurrentIndex(), c.selected, "in use");
                                        return report.Text();
                                    }));
    }
}

// A key and a joystick axis rebound in the dialog of one run are the
// bindings of the next run: pressing the new key works the button.
TEST(ScreenSelector, ReboundKeysAndAxesAreUsedAfterARestart)
{
    ExpectChildPassed(
        "rebind", RunInChild(
                      []
                      {
                          ChildReport report;
                          SDL_Joystick* pad = nullptr;
                          // Counts how far the script has got: 1 the key was pressed, 2 the
                          // joystick cell clicked, 3 the stick moved, 4 Play clicked. Each branch
                          // advances it at once, so later passes of the same loop do not repeat
                          // the action.
                          int capture = 0;
                          s_Script = [&](const std::string& loop, int step)
                          {
                              SDL_Window* window = GetScreenSelectorWindow();
                              if (loop == "ScreenSelector" && step == 0)
                              {
                                  SDL_InitSubSystem(SDL_INIT_JOYSTICK);
                                  // A virtual pad with 4 axes, 4 buttons and no hats. The joystick
                                  // subsystem has to be initialised first, and the returned device
                                  // index has to be opened to get the handle the script moves
                                  // later.
                                  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 4, 4, 0);
                                  pad = SDL_JoystickOpen(device);
                                  PushClick(window, kScreenSelectorInputTab);
                              }
                              else if (loop == "ScreenSelector" && step == 1)
                                  PushClick(window, kScreenSelectorInputCell, RowOf("Fire1", InputAxis::kKeyOrButton) * 2);
                              else if (loop == "KeyConfig" && step == 2 && capture == 0)
                              {
                                  capture = 1;
                                  // Sent at step 2, when the capture loop is already running, so
                                  // the key reaches the capture and not the dialog.
                                  PushKey(SDL_SCANCODE_K, true);
                                  PushKey(SDL_SCANCODE_K, false);
                              }
                              else if (loop == "ScreenSelector" && capture == 1)
                              {
                                  capture = 2;
                                  // Keyed on the capture count and not on a step number: this is
                                  // the first dialog pass after the key capture has returned.
                                  PushClick(window, kScreenSelectorInputCell, RowOf("Horizontal", InputAxis::kJoystickAxis) * 2);
                              }
                              else if (loop == "KeyConfig" && step == 3 && capture == 2)
                              {
                                  capture = 3;
                                  // Full travel on axis 2, far beyond the drift a capture ignores.
                                  // This is the "2" expected in the stored axis below.
                                  SDL_JoystickSetVirtualAxis(pad, 2, 32767);
                              }
                              else if (loop == "ScreenSelector" && capture == 3)
                              {
                                  capture = 4;
                                  PushClick(window, kScreenSelectorPlayButton);
                              }
                          };
                          StartPlayer("rebind", 1);
                          // Without this check, a script stuck halfway would show up only as
                          // confusing preference values.
                          report.Equal(capture, 4, "both captures ran");
                          report.Equal(PlayerPrefs::GetString("__Input Key PosFire1"), std::string("k"), "stored key");
                          report.Equal(PlayerPrefs::GetString("__Input Key Alt PosFire1"), std::string("mouse 0"),
                                       "the other keys stored as they are");
                          // Joysticks are numbered from 1 in the bindings, so the single pad is
                          // stored as "1", whereas axes count from 0.
                          report.Equal(PlayerPrefs::GetString("__Input Joystick Number Horizontal"), std::string("1"), "stored joystick");
                          report.Equal(PlayerPrefs::GetString("__Input Joystick Axis Horizontal"), std::string("2"), "stored axis");
                          return report.Text();
                      }));
    // The next start reads them back; its dialog is passed with Return.
    ExpectChildPassed("rebind", RunInChild(
                                    []
                                    {
                                        ChildReport report;
                                        s_Script = [&](const std::string& loop, int step)
                                        {
                                            if (loop == "ScreenSelector" && step == 0)
                                                PushKey(SDL_SCANCODE_RETURN, true);
                                        };
                                        // The same name as the first run, hence the same home and
                                        // the bindings stored there.
                                        StartPlayer("rebind", 1);
                                        const InputAxis* fire = FindAxis("Fire1", InputAxis::kKeyOrButton);
                                        const InputAxis* stick = FindAxis("Horizontal", InputAxis::kJoystickAxis);
                                        report.Check(fire != nullptr && stick != nullptr, "axes");
                                        // The pointers are used below, so the child gives up here
                                        // with a report instead of crashing.
                                        if (fire == nullptr || stick == nullptr)
                                            return report.Text();
                                        report.Equal(fire->positiveButton, StringToKey("k"), "rebound key");
                                        report.Equal(stick->joyNum, 1, "rebound joystick");
                                        report.Equal(stick->axis, 2, "rebound axis");
                                        SDL_Event key = {};
                                        key.type = SDL_KEYDOWN;
                                        key.key.state = SDL_PRESSED;
                                        key.key.keysym.scancode = SDL_SCANCODE_K;
                                        key.key.keysym.sym = SDLK_k;
                                        // Addressed to the player's main window. The cast to a
                                        // reference throws if the screen manager is of another
                                        // type, so a mismatch cannot go unnoticed.
                                        key.key.windowID =
                                            SDL_GetWindowID(dynamic_cast<ScreenManagerOSXStandalone&>(GetScreenManager()).GetWindow());
                                        // Handed straight to the delegate and not queued, so the
                                        // button state can be read on the next line without
                                        // running a frame.
                                        GetPlayerAppDelegate().HandleEvent(key);
                                        report.Check(GetInputManager().GetButton("Fire1"), "the new key works the button");
                                        return report.Text();
                                    }));
}

// Preferences are outside data: numbers outside the joystick and axis ranges
// are refused with a warning; what is not a number or a key name is passed
// over; the rest is applied.
TEST(ScreenSelector, StoredBindingsAreCheckedBeforeUse)
{
    ExpectChildPassed("stored",
                      RunInChild(
                          []
                          {
                              ChildReport report;
                              // Setting 0 shows no dialog, so no script is needed and the
                              // preferences can be written by hand afterwards.
                              StartPlayer("stored", 0);
                              struct Case
                              {
                                  const char* key;
                                  const char* value;
                              } cases[] = {
                                  {"__Input Key PosJump", "k"},
                                  {"__Input Key NegHorizontal", "no such key"},
                                  {"__Input Key Alt PosJump", ""},
                                  {"__Input Joystick Number Horizontal", "99"},
                                  {"__Input Joystick Axis Horizontal", "-3"},
                                  {"__Input Joystick Number Vertical", "2147483648999"},
                                  {"__Input Joystick Axis Vertical", "abc"},
                                  {"__Input Joystick Number Fire1", "3"}, // a key axis has no joystick binding
                                  {"__Input Key PosVertical", "j"},       // nor a joystick axis a key
                              };
                              for (const Case& c : cases)
                                  PlayerPrefs::SetString(c.key, c.value);
                              // A number in an otherwise usable form, aimed at an axis moved by
                              // the mouse. It must be ignored because of the axis type, not
                              // because of its value.
                              PlayerPrefs::SetString("__Input Joystick Axis Mouse X", "4");
                              InputManager& input = GetInputManager();
                              input.Reset();
                              // Created just before the load, so the warnings counted below are
                              // those of this load and not of start-up.
                              LogCapture log;
                              // Reads the preferences set above, so it must come after all of
                              // them.
                              LoadUserConfiguredInput();
                              const InputAxis* jump = FindAxis("Jump", InputAxis::kKeyOrButton);
                              const InputAxis* keys = FindAxis("Horizontal", InputAxis::kKeyOrButton);
                              const InputAxis* horizontal = FindAxis("Horizontal", InputAxis::kJoystickAxis);
                              const InputAxis* vertical = FindAxis("Vertical", InputAxis::kJoystickAxis);
                              const InputAxis* fire = FindAxis("Fire1", InputAxis::kKeyOrButton);
                              if (jump == nullptr || keys == nullptr || horizontal == nullptr || vertical == nullptr || fire == nullptr)
                                  return std::string("axes missing");
                              report.Equal(jump->positiveButton, StringToKey("k"), "key name applied");
                              report.Equal(jump->altPositiveButton, 0, "empty name passed over");
                              report.Equal(keys->negativeButton, StringToKey("left"), "unknown name passed over");
                              report.Equal(horizontal->joyNum, 0, "joystick 99 refused");
                              report.Equal(horizontal->axis, 0, "axis -3 refused");
                              // 2147483648999 does not fit in a 32-bit int. It must be refused as
                              // out of range and not wrapped round to some number that looks
                              // valid.
                              report.Equal(vertical->joyNum, 0, "huge joystick refused");
                              // The expected 1 is what tells the two outcomes apart: had "abc"
                              // been read as the number 0, the axis would be 0 here.
                              report.Equal(vertical->axis, 1, "not a number passed over");
                              report.Equal(vertical->positiveButton, 0, "no key on a joystick axis");
                              report.Equal(fire->joyNum, 0, "no joystick on a key axis");
                              const InputAxis* mouse = FindAxis("Mouse X", InputAxis::kMouseMovement);
                              report.Check(mouse != nullptr && mouse->axis == 0, "mouse axes are not rebound");
                              int warnings = 0;
                              for (const std::string& line : log.Lines())
                                  warnings += line.find("outside 0 to") != std::string::npos ? 1 : 0;
                              // The three are joystick 99, axis -3 and the huge joystick number.
                              // "abc" and the unusable key names are passed over without this
                              // warning.
                              report.Equal(warnings, 3, "one warning per refused number");
                              return report.Text();
                          }));
}

// The capture panels: a key or mouse button is reported by code; a joystick
// drift of 0.3 or less is not a move; escape ends the joystick capture.
TEST(ScreenSelector, CapturesReportKeysAndAxesAndEscapeGivesUp)
{
    ExpectChildPassed("capture", RunInChild(
                                     []
                                     {
                                         ChildReport report;
                                         // No dialog is shown with setting 0; the captures are
                                         // called directly below, and each runs its own loop with
                                         // the step hook.
                                         StartPlayer("capture", 0);
                                         SDL_InitSubSystem(SDL_INIT_JOYSTICK);
                                         const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 4, 4, 0);
                                         SDL_Joystick* pad = SDL_JoystickOpen(device);
                                         report.Check(pad != nullptr, "virtual joystick");
                                         InputReadJoysticks();

                                         // The loop's name can be ignored, since one capture at a
                                         // time is running. The script must be set before the
                                         // call, which does not return until the capture is over.
                                         s_Script = [](const std::string&, int step)
                                         {
                                             if (step == 2)
                                             {
                                                 SDL_Event event = {};
                                                 event.type = SDL_MOUSEBUTTONDOWN;
                                                 event.button.button = SDL_BUTTON_RIGHT;
                                                 event.button.state = SDL_PRESSED;
                                                 SDL_PushEvent(&event);
                                             }
                                         };
                                         const int button = GetConfigureButton("Fire2");
                                         // The player's mouse buttons count left as 0 and right as
                                         // 1, whereas SDL's right button is number 3, so the code
                                         // is not simply SDL's number shifted.
                                         report.Equal(button, kMouseButtonKeyCode + 1, "right mouse button");
                                         report.Equal(GetNiceKeyname(button), std::string("Right Mouse"), "its label");

                                         // Set to -1 so that a capture that reports nothing can be
                                         // told from one that reports index 0.
                                         int joystick = -1, axis = -1;
                                         s_Script = [&](const std::string&, int step)
                                         {
                                             if (step == 2)
                                                 SDL_JoystickSetVirtualAxis(pad, 1, 9000); // about 0.27 of full travel
                                             else if (step == 6)
                                                 SDL_JoystickSetVirtualAxis(pad, 3, -32768);
                                         };
                                         report.Check(GetConfigureJoyAxis("Horizontal", &joystick, &axis), "an axis moved");
                                         report.Equal(joystick, 1, "joystick");
                                         report.Equal(axis, 3, "axis (the small drift of axis 1 passed over)");

                                         s_Script = [](const std::string&, int step)
                                         {
                                             if (step == 2)
                                                 PushKey(SDL_SCANCODE_ESCAPE, true);
                                         };
                                         // Put back to -1, because the capture before left 1 and 3
                                         // here and the check below has to see that escape writes
                                         // no joystick.
                                         joystick = axis = -1;
                                         report.Check(!GetConfigureJoyAxis("Horizontal", &joystick, &axis), "escape gives up");
                                         report.Equal(joystick, -1, "nothing reported");
                                         s_Script = nullptr;
                                         return report.Text();
                                     }));
}

// The player executable with real X events: Alt held at start shows the
// dialog of a game that hides it by default; Return plays; a click on Quit
// ends the player with status 1.
TEST(ScreenSelector, RealXEventsDriveTheDialogOfThePlayer)
{
    // Built in the test process before any fork, so both cases start the same executable.
    const std::string root = DemoGameRoot(2);
    struct Case
    {
        const char* name;
        const char* action;
        // Return lets the player run until SIGTERM ends it with 0; the click on Quit ends it from
        // the dialog with 1.
        int exitCode;
    } cases[] = {
        {"x-play", "key Return", 0},
        {"x-quit", "click", 1},
    };
    for (const Case& c : cases)
    {
        const std::string home = HomeOf(c.name);
        // The home must exist beforehand: the shell redirects the window search into it, and the
        // player's log goes there too.
        fs::create_directories(home);
        // Pressed before the player starts, so the key is already down when start-up decides about
        // the dialog. With setting 2 the dialog would otherwise stay hidden and the search would
        // wait in vain, hence the ASSERT.
        ASSERT_EQ(0, std::system("xdotool keydown Alt_L"));
        const pid_t pid = fork();
        if (pid == 0)
        {
            // Changed in the child alone, so the test process keeps its own HOME.
            setenv("HOME", home.c_str(), 1);
            const std::string player = root + "/Game/OrvikPlayer";
            const std::string log = home + "/console.txt";
            // "-demo-stay": the demo would quit after its frames, perhaps before the signal.
            execl(player.c_str(), player.c_str(), "-logfile", log.c_str(), "-demo-stay", nullptr);
            // Reached only when execl fails. _exit skips the exit handlers and buffered output
            // inherited from the test process, and 127 then shows up as a wrong exit code.
            _exit(127);
        }
        // The dialog's window, then the keys and clicks at it.
        const std::string search = "xdotool search --sync --onlyvisible --name ' Configuration$' > '" + home + "/window.txt'";
        // --sync makes xdotool wait until a visible window with a matching title turns up. The
        // timeout bounds that wait to 60 seconds and gives a non-zero status when it runs out.
        const bool found = std::system(("timeout 60 " + search).c_str()) == 0;
        // Released whether or not the window was found, since the X server keeps the key down for
        // later cases. It also comes before the action, so Return does not arrive as Alt+Return.
        EXPECT_EQ(0, std::system("xdotool keyup Alt_L"));
        EXPECT_TRUE(found) << c.name;
        // The search may print several window ids, one per line; the first is used.
        const std::string window = ReadText(home + "/window.txt").substr(0, ReadText(home + "/window.txt").find('\n'));
        SDL_Rect quit;
        // The test process has no dialog open. The rectangle comes from the layout alone and
        // serves as a position relative to the player's window.
        GetScreenSelectorControlRect(kScreenSelectorQuitButton, 0, &quit);
        // xdotool runs chained commands in order. For window 42 and "key Return" this gives
        // "xdotool mousemove --window 42 5 5 key Return", which puts the pointer inside the dialog
        // before the key is sent.
        const std::string command = std::string(c.action) == "click"
                                        ? "xdotool mousemove --window " + window + " " + std::to_string(quit.x + quit.w / 2) + " " +
                                              std::to_string(quit.y + quit.h / 2) + " click 1"
                                        : "xdotool mousemove --window " + window + " 5 5 " + c.action;
        if (found)
        {
            EXPECT_EQ(0, std::system(command.c_str())) << command;
        }

        // Playing reaches the first scene; then SIGTERM asks for the quit.
        if (c.exitCode == 0)
        {
            bool loaded = false;
            // Up to 6000 tries 10 ms apart, so about a minute at least before giving up.
            for (int i = 0; i < 6000 && !loaded; ++i)
            {
                loaded = ReadText(home + "/console.txt").find("First scene loaded") != std::string::npos;
                if (!loaded)
                    usleep(10000);
            }
            EXPECT_TRUE(loaded) << c.name << ReadText(home + "/console.txt");
            // Sent after the wait for the scene. The exit status checked below must be a normal 0,
            // so the player has to turn the signal into an orderly quit and not die from it.
            kill(pid, SIGTERM);
        }
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the player is still running and its pid once it
        // has ended, which stops the loop with the status filled in.
        for (int i = 0; i < 6000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            usleep(10000);
        // If the loop has already collected the player, this call returns -1 and leaves the status
        // alone. Only a player that is still running gives 0.
        if (waitpid(pid, &status, WNOHANG) == 0)
        {
            kill(pid, SIGKILL);
            // Waits without WNOHANG, so the killed player is collected before the next case
            // starts.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << c.name << ": the player did not end";
        }
        // Checked first because the exit code on the next line means something only after a normal
        // exit, not after a signal.
        EXPECT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(c.exitCode, WEXITSTATUS(status)) << c.name << ReadText(home + "/console.txt");
    }
}
