// The start-up resolution dialog: a small window of its own, opened through
// SDL before the graphics start and drawn into its SDL surface with the
// platform's bitmap font (the engine's text rendering draws through the
// graphics device, which has not started yet). It
// picks the resolution, windowed or full screen, the quality level and
// whether it shows only while Alt is held, and rebinds the keys and joystick
// axes of the input axes. The choices are player preferences that the
// following start-up steps read.
#pragma once

#include <string>

struct SDL_Rect;
struct SDL_Window;

// Registers the preference defaults, loads the input rebindings (with the
// dialog enabled) and shows the dialog when asked; a Quit (or Save and Quit,
// or closing it) ends the process with status 1.
void DisplayScreenSelectorIfNecessary();
// Applies the stored rebindings to the input manager's axes. Values that are
// not key names or numbers keep the project's binding; numbers outside the
// joystick and axis ranges are refused with a warning.
void LoadUserConfiguredInput();

// Whether the dialog shows for the "displayResolutionDialog" setting (0
// never, 1 shown by default, 2 hidden by default), an Alt key held, the
// stored Alt-only box and the "show-screen-selector" switch.
bool ShouldShowScreenSelector(int displayResolutionDialog, bool optionKeyHeld, bool showOnlyWithOption, bool switchGiven);

enum ScreenSelectorResult
{
    kScreenSelectorPlay,
    kScreenSelectorQuit,
    // The window could not be shown: start-up goes on without it.
    kScreenSelectorNotShown,
};
// Shows the dialog with the title and runs it until Play (the choices are
// saved) or a quit.
ScreenSelectorResult RunScreenSelector(const std::string& title);

// The controls of the dialog, for tests that click them.
enum ScreenSelectorControl
{
    kScreenSelectorGraphicsTab,
    kScreenSelectorInputTab,
    // index: the row of the resolution list, from the first shown.
    kScreenSelectorResolutionRow,
    kScreenSelectorWindowedBox,
    // index: the quality level.
    kScreenSelectorQualityCell,
    kScreenSelectorOptionBox,
    // index: row x 2 + column (0 primary, 1 alternate) of the input table,
    // from the first row shown.
    kScreenSelectorInputCell,
    kScreenSelectorPlayButton,
    kScreenSelectorSaveButton,
    kScreenSelectorSaveAndQuitButton,
    kScreenSelectorQuitButton,
};
// The control's place in the window; false when it has no such index.
bool GetScreenSelectorControlRect(ScreenSelectorControl control, int index, SDL_Rect* rect);
// The dialog's window while it shows; null otherwise.
SDL_Window* GetScreenSelectorWindow();
