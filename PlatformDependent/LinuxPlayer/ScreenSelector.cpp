/*
 * Shows the start-up configuration dialog and keeps its choices in the player preferences.
 * DisplayScreenSelectorIfNecessary registers the preference defaults, applies the stored input
 * bindings, decides whether the dialog is due and ends the process when the answer is to quit. The
 * dialog itself is the loop in ScreenSelector::Run: it draws into a window surface, waits for
 * events and changes the members until a button, Return or a close ends it. Drawing and hit tests
 * share one set of layout constants, partly through GetScreenSelectorControlRect. Rebound keys and
 * axes are written at once, while the other choices wait for Save.
 */
#include "PlatformDependent/LinuxPlayer/ScreenSelector.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/Linux/BitmapFont.h"
#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "PlatformDependent/Linux/InputConfiguration.h"
#include "PlatformDependent/Linux/JoystickInput.h"
#include "PlatformDependent/Linux/PlayerWindow.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// PlayerMain.cpp writes the first four of these preferences under the same literal names when the
// screen switches are given, so a rename must be made in both places. It does so after the dialog
// has closed, so a valid switch wins over the choice made here.
const char* const kWidthKey = "Screenmanager Resolution Width";
const char* const kHeightKey = "Screenmanager Resolution Height";
const char* const kFullscreenKey = "Screenmanager Is Fullscreen mode";
const char* const kQualityKey = "OrvikGraphicsQuality";
const char* const kOptionKey = "Screenmanager Press alt to display";
// The axis name is appended directly: the positive key of an axis "Jump" is stored under "__Input
// Key PosJump". The order (positive, negative, alternate positive, alternate negative) must match
// the key arrays in StoreKeyBindings and LoadUserConfiguredInput.
const char* const kKeyPrefixes[4] = {"__Input Key Pos", "__Input Key Neg", "__Input Key Alt Pos", "__Input Key Alt Neg"};
const char* const kJoystickNumberPrefix = "__Input Joystick Number ";
const char* const kJoystickAxisPrefix = "__Input Joystick Axis ";

// The layout, in window pixels.
const int kWindowWidth = 460;
const int kWindowHeight = 420;
const int kRowHeight = 18;
// The index of a tab is also the value of m_Page: 0 for graphics, 1 for input.
const SDL_Rect kTabs[2] = {{12, 8, 100, 22}, {116, 8, 100, 22}};
const SDL_Rect kResolutionList = {16, 62, 200, 180};
// Tied to the list's height: 180 / 18 gives 10 rows. Changing the row height or the list means
// changing this too; the input table's 252 / 18 gives its 14 in the same way.
const int kVisibleResolutionRows = 10;
const SDL_Rect kWindowedBox = {16, 254, 14, 14};
const SDL_Rect kQualityArea = {240, 62, 204, 200};
const SDL_Rect kInputTable = {16, 62, 428, 252};
const int kVisibleInputRows = 14;
// Left edges of the name, primary and alternate columns, counted from the table's left edge, not
// the window's.
const int kInputColumns[3] = {0, 180, 304};
const SDL_Rect kOptionBox = {16, 332, 14, 14};
// The order is shared by the titles below, the switch in Click and the button values of
// ScreenSelectorControl, which index this array by their distance from the Play button.
const SDL_Rect kButtons[4] = {{340, 380, 104, 28}, {112, 380, 80, 28}, {200, 380, 128, 28}, {16, 380, 88, 28}};
const char* const kButtonTitles[4] = {"Play!", "Save", "Save and Quit", "Quit"};

// Set only while the loop in Run is going and null otherwise; GetScreenSelectorWindow hands it out
// without giving up ownership.
SDL_Window* s_ShownWindow = nullptr;

// Gives 0 without quality settings, so loops bounded by this count never touch the null pointer.
int QualityLevelCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? static_cast<int>(quality->GetQualitySettings().size()) : 0;
}

// Shares the area's 200 pixels among the levels, within 8 to 20 pixels a cell: 6 levels give 33,
// cut to 20; 16 give 12; 40 give 5, raised to 8, and then the cells no longer all fit. The early
// return keeps a count of 0 out of the division.
int QualityCellHeight(int count)
{
    if (count <= 0)
        return 20;
    return std::clamp(kQualityArea.h / count, 8, 20);
}

// The right and bottom edges are outside, so a click on the border between two adjoining rows hits
// just the lower one.
bool Inside(const SDL_Rect& rect, int x, int y)
{
    return x >= rect.x && y >= rect.y && x < rect.x + rect.w && y < rect.y + rect.h;
}

// A text cut to the cells that fit a width.
std::string Fit(const std::string& text, int width)
{
    // One byte counts as one cell, and a width below zero gives no cells instead of a huge
    // unsigned number.
    const size_t cells = static_cast<size_t>(std::max(0, width / kBitmapFontCellWidth));
    return text.size() <= cells ? text : text.substr(0, cells);
}

// Saves an axis's four keys by name, as the rebinding leaves them.
void StoreKeyBindings(const InputAxis& axis)
{
    // All four are written even though a rebinding changes one, so the stored set matches the axis
    // as a whole.
    const int keys[4] = {axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton};
    for (int i = 0; i < 4; ++i)
        PlayerPrefs::SetString(std::string(kKeyPrefixes[i]) + axis.m_Name, KeyToString(keys[i]));
}

// A stored joystick or axis number, when it is one and within range.
bool ReadStoredNumber(const std::string& key, int limit, const char* what, int* result)
{
    // On false the result is left untouched. Text that is not a number is passed over silently; a
    // number outside 0 to limit - 1 is reported, since it would otherwise end up as a joystick or
    // axis index.
    const std::string stored = PlayerPrefs::GetString(key, std::string());
    if (!IsStringNumber(stored))
        return false;
    const int value = StringToInt(stored);
    if (value < 0 || value >= limit)
    {
        WarningStringMsg("The preference \"%s\" holds %s %d, outside 0 to %d; the project's binding is kept.", key.c_str(), what, value,
                         limit - 1);
        return false;
    }
    *result = value;
    return true;
}

// One showing of the dialog. Neither m_Done nor m_Result is reset by AwakeFromNib, so an object
// serves for a single Run.
class ScreenSelector
{
public:
    ScreenSelectorResult Run(const std::string& title);

private:
    void AwakeFromNib();
    void Save();
    void Draw();
    void HandleEvent(const SDL_Event& event);
    void Click(int x, int y);
    void SelectResolution(int row);
    void Rebind(int row, bool alternate);
    std::string InputCellText(int row, int column) const;

    // Created and destroyed by Run; valid for the whole event loop.
    SDL_Window* m_Window = nullptr;
    ScreenManager::Resolutions m_ResolutionList;
    // Set together with the Play result, so that a close event handled afterwards cannot turn it
    // into a quit.
    bool m_PlayPressed = false;
    bool m_Done = false;
    ScreenSelectorResult m_Result = kScreenSelectorQuit;
    // Index into m_ResolutionList, not a visible row; -1 while nothing is selected.
    int m_SelectedResolution = -1;
    // List index of the top visible row. Visible row r shows entry m_ResolutionScroll + r;
    // m_InputScroll does the same for the input table.
    int m_ResolutionScroll = 0;
    bool m_Windowed = false;
    bool m_OptionKey = false;
    // -1 when the project has no quality levels; Save then leaves the stored level alone.
    int m_SelectedQuality = -1;
    int m_Page = 0;
    int m_InputScroll = 0;
};

// Loads the controls from the preferences. It relies on the defaults that
// DisplayScreenSelectorIfNecessary has registered; the zeros passed here are the last resort. With
// another kind of screen manager, or none, the resolution list stays empty.
void ScreenSelector::AwakeFromNib()
{
    // The platform's list (any refresh rate), not the base's per-display one.
    if (const ScreenManagerOSX* screen = dynamic_cast<const ScreenManagerOSX*>(GetScreenManagerPtr()))
        m_ResolutionList = screen->GetResolutions(0, false);
    m_PlayPressed = false;
    // An index outside the list is dropped by SelectResolution, which leaves the selection at -1.
    SelectResolution(
        ScreenManager::FindClosestResolution(m_ResolutionList, PlayerPrefs::GetInt(kWidthKey, 0), PlayerPrefs::GetInt(kHeightKey, 0)));
    // The preference holds full screen and the box shows the opposite, so the value is inverted
    // here and again in Save.
    m_Windowed = PlayerPrefs::GetInt(kFullscreenKey, 0) == 0;
    m_OptionKey = PlayerPrefs::GetInt(kOptionKey, 0) != 0;
    const int levels = QualityLevelCount();
    // The stored level may come from a project with more levels: a stored 7 with 6 levels selects
    // 5.
    m_SelectedQuality = levels > 0 ? std::clamp(PlayerPrefs::GetInt(kQualityKey, 0), 0, levels - 1) : -1;
}

// Selects a list entry and scrolls just far enough to show it. With the scroll at 0, entry 12
// moves it to 12 - 10 + 1 = 3, so entries 3 to 12 are visible. Indices outside the list are
// ignored, which lets the arrow keys and clicks on blank rows call this unchecked.
void ScreenSelector::SelectResolution(int row)
{
    if (row < 0 || row >= static_cast<int>(m_ResolutionList.size()))
        return;
    m_SelectedResolution = row;
    if (row < m_ResolutionScroll)
        m_ResolutionScroll = row;
    else if (row >= m_ResolutionScroll + kVisibleResolutionRows)
        m_ResolutionScroll = row - kVisibleResolutionRows + 1;
}

// Writes the choices of the graphics page and the Alt box. The bindings are missing here because
// Rebind has already stored them.
void ScreenSelector::Save()
{
    // Without a selected row (no modes known) the stored size stays.
    if (m_SelectedResolution >= 0 && m_SelectedResolution < static_cast<int>(m_ResolutionList.size()))
    {
        PlayerPrefs::SetInt(kWidthKey, m_ResolutionList[m_SelectedResolution].width);
        PlayerPrefs::SetInt(kHeightKey, m_ResolutionList[m_SelectedResolution].height);
    }
    PlayerPrefs::SetInt(kFullscreenKey, m_Windowed ? 0 : 1);
    if (m_SelectedQuality >= 0)
        PlayerPrefs::SetInt(kQualityKey, m_SelectedQuality);
    PlayerPrefs::SetInt(kOptionKey, m_OptionKey ? 1 : 0);
    // The game starts on the display the dialog is on.
    const int display = m_Window != nullptr ? SDL_GetWindowDisplayIndex(m_Window) : -1;
    // SDL reports a failed lookup as a negative index, which must not reach the unsigned display
    // number.
    if (display >= 0)
        SetDisplayID(static_cast<uint32_t>(display));
    // Comes after the last change, so one write covers them all.
    PlayerPrefs::Sync();
}

// The text of one table cell: column 0 is the input's name, 1 the primary binding, 2 the
// alternate. The row counts from the top of the whole table, with the scroll already added.
std::string ScreenSelector::InputCellText(int row, int column) const
{
    bool negative = false;
    const InputAxis* axis = GetRowAxis(row, &negative);
    if (axis == nullptr)
        return "null";
    if (column == 0)
        return axis->GetDescriptiveName(negative);
    const bool alternate = column == 2;
    if (axis->type == InputAxis::kKeyOrButton)
    {
        if (alternate)
            return GetNiceKeyname(negative ? axis->altNegativeButton : axis->altPositiveButton);
        return GetNiceKeyname(negative ? axis->negativeButton : axis->positiveButton);
    }
    // A joystick axis has a single binding, so its alternate cell is blank.
    if (axis->type == InputAxis::kJoystickAxis)
        return alternate ? std::string() : GetJoystickAxisName(axis->joyNum, axis->axis);
    return "null";
}

// Captures a new key or joystick axis for one table row, changes the input manager's axis in place
// and stores the result under the names that LoadUserConfiguredInput reads at the next start.
void ScreenSelector::Rebind(int row, bool alternate)
{
    bool negative = false;
    InputAxis* axis = GetRowAxis(row, &negative);
    if (axis == nullptr)
        return;
    if (axis->type == InputAxis::kJoystickAxis)
    {
        int joystick = 0, joystickAxis = 0;
        // Without a captured axis both the live binding and the preferences stay as they were. The
        // alternate flag plays no part for joystick axes.
        if (!GetConfigureJoyAxis(axis->m_Name, &joystick, &joystickAxis))
            return;
        axis->joyNum = joystick;
        axis->axis = joystickAxis;
        PlayerPrefs::SetString(kJoystickNumberPrefix + axis->m_Name, std::to_string(joystick));
        PlayerPrefs::SetString(kJoystickAxisPrefix + axis->m_Name, std::to_string(joystickAxis));
    }
    else if (axis->type == InputAxis::kKeyOrButton)
    {
        const std::string name = axis->GetDescriptiveName(negative);
        const int code = GetConfigureButton(name);
        // A reference to the one field the cell stands for, so the assignment below changes the
        // axis itself and StoreKeyBindings then saves the new key with the other three.
        int& key = alternate ? (negative ? axis->altNegativeButton : axis->altPositiveButton)
                             : (negative ? axis->negativeButton : axis->positiveButton);
        key = code;
        StoreKeyBindings(*axis);
    }
    else
        return;
    // Stored as they are made: a quit that follows keeps them.
    PlayerPrefs::Sync();
}

// Tabs, buttons and the Alt box are tested first because they are present on both pages. What
// remains belongs to the page that is open.
void ScreenSelector::Click(int x, int y)
{
    for (int tab = 0; tab < 2; ++tab)
        if (Inside(kTabs[tab], x, y))
        {
            m_Page = tab;
            return;
        }
    for (int button = 0; button < 4; ++button)
    {
        if (!Inside(kButtons[button], x, y))
            continue;
        switch (button)
        {
        case 0: // Play
            // Play saves as well, so the start-up that follows reads the new values from the
            // preferences.
            m_PlayPressed = true;
            Save();
            m_Result = kScreenSelectorPlay;
            m_Done = true;
            break;
        case 1:
            Save();
            break;
        case 2: // Save and Quit
            Save();
            m_Result = kScreenSelectorQuit;
            m_Done = true;
            break;
        // Quit leaves without Save: changes to resolution, quality and the two boxes are lost, but
        // rebound inputs are kept.
        default:
            m_Result = kScreenSelectorQuit;
            m_Done = true;
            break;
        }
        return;
    }
    if (Inside(kOptionBox, x, y))
    {
        m_OptionKey = !m_OptionKey;
        return;
    }
    SDL_Rect rect;
    if (m_Page == 0)
    {
        if (Inside(kWindowedBox, x, y))
            m_Windowed = !m_Windowed;
        // The loop may go on after a hit: a visible row is already in view, so selecting it does
        // not move the scroll, and the rows do not overlap.
        for (int row = 0; row < kVisibleResolutionRows; ++row)
            if (GetScreenSelectorControlRect(kScreenSelectorResolutionRow, row, &rect) && Inside(rect, x, y))
                SelectResolution(m_ResolutionScroll + row);
        for (int level = 0; level < QualityLevelCount(); ++level)
            if (GetScreenSelectorControlRect(kScreenSelectorQualityCell, level, &rect) && Inside(rect, x, y))
                m_SelectedQuality = level;
        return;
    }
    // Cells are numbered across, two to a row: cell 5 is visible row 5 / 2 = 2 and, being odd, the
    // alternate column. The name column has no cell and does not react to clicks.
    for (int cell = 0; cell < kVisibleInputRows * 2; ++cell)
        if (GetScreenSelectorControlRect(kScreenSelectorInputCell, cell, &rect) && Inside(rect, x, y))
        {
            Rebind(m_InputScroll + cell / 2, cell % 2 == 1);
            return;
        }
}

// Applies one event to the dialog's state and draws nothing; Run redraws once the queue is empty.
// Mouse, wheel and close events count only when they carry this window's id.
void ScreenSelector::HandleEvent(const SDL_Event& event)
{
    const Uint32 window = SDL_GetWindowID(m_Window);
    switch (event.type)
    {
    case SDL_QUIT:
        // Closing the dialog quits unless Play was pressed.
        if (!m_PlayPressed)
        {
            m_Result = kScreenSelectorQuit;
            m_Done = true;
        }
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == window && event.window.event == SDL_WINDOWEVENT_CLOSE && !m_PlayPressed)
        {
            m_Result = kScreenSelectorQuit;
            m_Done = true;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.windowID == window && event.button.button == SDL_BUTTON_LEFT)
            Click(event.button.x, event.button.y);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.windowID != window)
            break;
        // A positive wheel step means up, hence the subtraction. With 25 resolutions the scroll
        // ends at 15; with fewer than 10 the inner max keeps the upper bound at 0, as std::clamp
        // needs bounds in order.
        if (m_Page == 0)
            m_ResolutionScroll = std::clamp(m_ResolutionScroll - event.wheel.y, 0,
                                            std::max(0, static_cast<int>(m_ResolutionList.size()) - kVisibleResolutionRows));
        else
            m_InputScroll = std::clamp(m_InputScroll - event.wheel.y, 0, std::max(0, GetInputRowCount() - kVisibleInputRows));
        break;
    case SDL_KEYDOWN:
        // SDL gives id 0 to keys that arrive while no window has the keyboard focus; those are
        // accepted too.
        if (event.key.windowID != window && event.key.windowID != 0)
            break;
        switch (event.key.keysym.sym)
        {
        // Return does the same as the Play button, on either page.
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            m_PlayPressed = true;
            Save();
            m_Result = kScreenSelectorPlay;
            m_Done = true;
            break;
        case SDLK_UP:
            // From no selection, Up asks for -2 and is ignored, while Down asks for 0 and picks
            // the first entry.
            if (m_Page == 0)
                SelectResolution(m_SelectedResolution - 1);
            break;
        case SDLK_DOWN:
            if (m_Page == 0)
                SelectResolution(m_SelectedResolution + 1);
            break;
        default:
            break;
        }
        break;
    default:
        // Keeps the joystick list current for a later capture.
        InputProcessJoystickEvent(event);
        break;
    }
}

// Paints the whole dialog anew from the members; nothing is kept between passes.
void ScreenSelector::Draw()
{
    // Fetched again on every pass, because SDL invalidates a window's surface when the window is
    // resized. Without a surface this pass is skipped and the loop carries on.
    SDL_Surface* surface = SDL_GetWindowSurface(m_Window);
    if (surface == nullptr)
        return;
    const SDL_PixelFormat* format = surface->format;
    const Uint32 background = SDL_MapRGB(format, 236, 236, 236);
    const Uint32 white = SDL_MapRGB(format, 255, 255, 255);
    const Uint32 black = SDL_MapRGB(format, 0, 0, 0);
    const Uint32 frame = SDL_MapRGB(format, 140, 140, 140);
    const Uint32 selected = SDL_MapRGB(format, 60, 110, 200);
    auto frameRect = [&](const SDL_Rect& r, Uint32 fill)
    {
        // The full rectangle in the frame colour, then the fill one pixel further in, leaves a
        // border one pixel wide.
        SDL_FillRect(surface, &r, frame);
        SDL_Rect inner = {r.x + 1, r.y + 1, r.w - 2, r.h - 2};
        SDL_FillRect(surface, &inner, fill);
    };
    auto centred = [&](const SDL_Rect& r, const std::string& text, Uint32 colour)
    {
        // The 4 pixels held back leave a margin of at least 2 on both sides. The text is cut
        // first, so that the centring uses the width really drawn.
        const std::string fitted = Fit(text, r.w - 4);
        DrawBitmapText(surface, r.x + (r.w - BitmapTextWidth(fitted)) / 2, r.y + (r.h - kBitmapFontCellHeight) / 2, fitted, colour);
    };
    auto checkBox = [&](const SDL_Rect& r, bool on, const std::string& label)
    {
        frameRect(r, white);
        if (on)
        {
            SDL_Rect mark = {r.x + 3, r.y + 3, r.w - 6, r.h - 6};
            SDL_FillRect(surface, &mark, selected);
        }
        DrawBitmapText(surface, r.x + r.w + 6, r.y + 3, label, black);
    };

    SDL_FillRect(surface, nullptr, background);
    SDL_SetClipRect(surface, nullptr);
    const char* const tabTitles[2] = {"Graphics", "Input"};
    for (int tab = 0; tab < 2; ++tab)
    {
        frameRect(kTabs[tab], tab == m_Page ? selected : white);
        centred(kTabs[tab], tabTitles[tab], tab == m_Page ? white : black);
    }

    SDL_Rect rect;
    if (m_Page == 0)
    {
        DrawBitmapText(surface, kResolutionList.x, 46, "Screen resolution", black);
        frameRect(kResolutionList, white);
        for (int row = 0; row < kVisibleResolutionRows; ++row)
        {
            // Turns the visible row into a list index; the first index past the end stops the loop
            // and leaves the rest of the box white.
            const int index = m_ResolutionScroll + row;
            if (index >= static_cast<int>(m_ResolutionList.size()) ||
                !GetScreenSelectorControlRect(kScreenSelectorResolutionRow, row, &rect))
                break;
            const bool isSelected = index == m_SelectedResolution;
            if (isSelected)
                SDL_FillRect(surface, &rect, selected);
            char text[64];
            std::snprintf(text, sizeof(text), "%d x %d", m_ResolutionList[index].width, m_ResolutionList[index].height);
            DrawBitmapText(surface, rect.x + 4, rect.y + 4, text, isSelected ? white : black);
        }
        checkBox(kWindowedBox, m_Windowed, "Windowed");

        DrawBitmapText(surface, kQualityArea.x, 46, "Graphics quality", black);
        const QualitySettings* quality = GetQualitySettingsPtr();
        const int levels = QualityLevelCount();
        // In the smallest cells of 8 pixels the 10-pixel radio box starts (8 - 10) / 2 = -1, one
        // pixel above its cell. The clip keeps the first and last of them inside the area and must
        // be lifted again before the controls below are drawn.
        SDL_SetClipRect(surface, &kQualityArea);
        // Without quality settings the count is 0, so the pointer is not used in the body.
        for (int level = 0; level < levels && GetScreenSelectorControlRect(kScreenSelectorQualityCell, level, &rect); ++level)
        {
            // With cells at their minimum of 8 pixels, 25 fill the 200 available; the 26th would
            // start at the lower edge, and drawing stops there.
            if (rect.y >= kQualityArea.y + kQualityArea.h)
                break;
            SDL_Rect radio = {rect.x, rect.y + (rect.h - 10) / 2, 10, 10};
            frameRect(radio, level == m_SelectedQuality ? selected : white);
            DrawBitmapText(surface, rect.x + 16, rect.y + (rect.h - kBitmapFontCellHeight) / 2,
                           Fit(quality->GetQualitySettings()[level].name, rect.w - 16), black);
        }
        SDL_SetClipRect(surface, nullptr);
    }
    else
    {
        const char* const headers[3] = {"Input", "Primary", "Alternate"};
        for (int column = 0; column < 3; ++column)
            DrawBitmapText(surface, kInputTable.x + kInputColumns[column] + 4, 46, headers[column], black);
        frameRect(kInputTable, white);
        const int rows = GetInputRowCount();
        for (int row = 0; row < kVisibleInputRows && m_InputScroll + row < rows; ++row)
        {
            const int y = kInputTable.y + 1 + row * kRowHeight;
            for (int column = 0; column < 3; ++column)
            {
                const int left = kInputTable.x + kInputColumns[column];
                // A column ends where the next begins, and the last one at the table's edge: the
                // primary column runs from 196 to 320. The 8 pixels taken off below are the
                // margins, 4 a side.
                const int right = column < 2 ? kInputTable.x + kInputColumns[column + 1] : kInputTable.x + kInputTable.w;
                DrawBitmapText(surface, left + 4, y + 4, Fit(InputCellText(m_InputScroll + row, column), right - left - 8), black);
            }
            SDL_Rect line = {kInputTable.x + 1, y + kRowHeight - 1, kInputTable.w - 2, 1};
            SDL_FillRect(surface, &line, background);
        }
    }

    checkBox(kOptionBox, m_OptionKey, "Show this dialog only when Alt is held at start");
    for (int button = 0; button < 4; ++button)
    {
        frameRect(kButtons[button], button == 0 ? selected : white);
        centred(kButtons[button], kButtonTitles[button], button == 0 ? white : black);
    }
    // SDL shows nothing of what was painted on the surface until this call.
    SDL_UpdateWindowSurface(m_Window);
}

// Opens the window, runs the loop and returns how it ended. A window that cannot be made gives
// kScreenSelectorNotShown, which the caller does not treat as a quit, so the start-up goes on with
// the stored settings.
ScreenSelectorResult ScreenSelector::Run(const std::string& title)
{
    m_Window = CreateSurfaceWindow(title.c_str(), kWindowWidth, kWindowHeight);
    if (m_Window == nullptr)
    {
        printf_console("Couldn't load Screen selector nib!\n");
        return kScreenSelectorNotShown;
    }
    s_ShownWindow = m_Window;
    AwakeFromNib();
    int step = 0;
    while (!m_Done)
    {
        Draw();
        // Called after the drawing, so a hook finds the current state on the surface; the step
        // number starts at 0 and grows by one a pass.
        CallScreenSelectorStepHook("ScreenSelector", step++);
        SDL_Event event;
        // The timeout makes the loop redraw and call the hook about ten times a second even
        // without input.
        if (!SDL_WaitEventTimeout(&event, 100))
            continue;
        HandleEvent(event);
        // Empties the queue before the next redraw, so a burst of events costs one drawing. It
        // stops as soon as the dialog is done.
        while (!m_Done && SDL_PollEvent(&event))
            HandleEvent(event);
    }
    SDL_DestroyWindow(m_Window);
    m_Window = nullptr;
    s_ShownWindow = nullptr;
    // What the dialog's window was sent stays with it.
    SDL_FlushEvent(SDL_WINDOWEVENT);
    // The range takes in key, text, mouse motion, button and wheel events. Otherwise the release
    // of the key or button that pressed Play could reach the game. Joystick and quit events lie
    // outside the range and stay queued.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    return m_Result;
}
} // namespace

// Gives a control's rectangle in window pixels, or false for an index that has no control, leaving
// the rectangle unset. Rows and input cells are counted by their visible position, without the
// scroll. The index is ignored for tabs, boxes and buttons.
bool GetScreenSelectorControlRect(ScreenSelectorControl control, int index, SDL_Rect* rect)
{
    switch (control)
    {
    case kScreenSelectorGraphicsTab:
    case kScreenSelectorInputTab:
        *rect = kTabs[control == kScreenSelectorGraphicsTab ? 0 : 1];
        return true;
    case kScreenSelectorResolutionRow:
        // Visible row 3, for example, is at x 17 and y 62 + 1 + 3 x 18 = 117, 198 wide and 18
        // high.
        if (index < 0 || index >= kVisibleResolutionRows)
            return false;
        *rect = {kResolutionList.x + 1, kResolutionList.y + 1 + index * kRowHeight, kResolutionList.w - 2, kRowHeight};
        return true;
    case kScreenSelectorWindowedBox:
        *rect = kWindowedBox;
        return true;
    case kScreenSelectorQualityCell:
    {
        const int levels = QualityLevelCount();
        if (index < 0 || index >= levels)
            return false;
        // With 6 levels the cells are 20 high, so level 2 starts at y 62 + 40 = 102.
        const int height = QualityCellHeight(levels);
        *rect = {kQualityArea.x, kQualityArea.y + index * height, kQualityArea.w, height};
        return true;
    }
    case kScreenSelectorOptionBox:
        *rect = kOptionBox;
        return true;
    case kScreenSelectorInputCell:
    {
        if (index < 0 || index >= kVisibleInputRows * 2)
            return false;
        // Even cells are the primary column and odd ones the alternate. Cell 5 gives column 2 and
        // row 2: x 16 + 304 = 320, y 63 + 36 = 99, width 428 - 304 = 124.
        const int column = 1 + index % 2;
        const int right = column == 1 ? kInputColumns[2] : kInputTable.w;
        *rect = {kInputTable.x + kInputColumns[column], kInputTable.y + 1 + (index / 2) * kRowHeight, right - kInputColumns[column],
                 kRowHeight};
        return true;
    }
    case kScreenSelectorPlayButton:
    case kScreenSelectorSaveButton:
    case kScreenSelectorSaveAndQuitButton:
    case kScreenSelectorQuitButton:
        *rect = kButtons[control - kScreenSelectorPlayButton];
        return true;
    }
    return false;
}

// Setting 0 rules the dialog out, even with Alt held or the switch given. Otherwise Alt shows it,
// and so does a cleared "only with Alt" choice. If neither applies, the command-line switch counts
// under setting 2 alone.
bool ShouldShowScreenSelector(int displayResolutionDialog, bool optionKeyHeld, bool showOnlyWithOption, bool switchGiven)
{
    if (displayResolutionDialog == 0)
        return false;
    if (optionKeyHeld || !showOnlyWithOption)
        return true;
    return displayResolutionDialog == 2 && switchGiven;
}

SDL_Window* GetScreenSelectorWindow()
{
    return s_ShownWindow;
}

ScreenSelectorResult RunScreenSelector(const std::string& title)
{
    ScreenSelector selector;
    return selector.Run(title);
}

// Puts the stored bindings over the project's own, axis by axis. A value that cannot be used
// leaves that one binding as it was and does not stop the others.
void LoadUserConfiguredInput()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    for (InputAxis& axis : input->GetAxesMutable())
    {
        if (axis.type == InputAxis::kJoystickAxis)
        {
            int value = 0;
            // Joystick and axis number are checked separately, so one may be taken over while the
            // other keeps the project's value.
            if (ReadStoredNumber(kJoystickNumberPrefix + axis.m_Name, kJoystickCount, "joystick", &value))
                axis.joyNum = value;
            if (ReadStoredNumber(kJoystickAxisPrefix + axis.m_Name, kJoystickAxisCount, "axis", &value))
                axis.axis = value;
        }
        else if (axis.type == InputAxis::kKeyOrButton)
        {
            int* const keys[4] = {&axis.positiveButton, &axis.negativeButton, &axis.altPositiveButton, &axis.altNegativeButton};
            for (int i = 0; i < 4; ++i)
            {
                const std::string key = std::string(kKeyPrefixes[i]) + axis.m_Name;
                const int code = StringToKey(PlayerPrefs::GetString(key, std::string()));
                // Code 0 stands for no usable key, so the current binding stays and no warning is
                // given.
                if (code == 0)
                    continue;
                if (code < 0 || code >= kKeyAndJoyButtonCount)
                {
                    WarningStringMsg("The preference \"%s\" names key code %d, outside the key table; the project's binding is kept.",
                                     key.c_str(), code);
                    continue;
                }
                *keys[i] = code;
            }
        }
    }
}

// The defaults are registered before any return, so the preferences have them whether or not the
// dialog is shown.
void DisplayScreenSelectorIfNecessary()
{
    const PlayerSettings* stored = GetPlayerSettingsPtr();
    const PlayerSettings defaults;
    const PlayerSettings& settings = stored != nullptr ? *stored : defaults;
    const std::string title = settings.productName + " Configuration";

    // Must come before the size is chosen, because the test for a native full-screen start reads
    // this preference back.
    PlayerPrefs::RegisterDefaultInt(kFullscreenKey, settings.defaultIsFullScreen ? 1 : 0);
    int width = settings.defaultScreenWidth;
    int height = settings.defaultScreenHeight;
    // A registered size counts as stored, which would end the native
    // resolution of a full-screen start: register the desktop's instead.
    ScreenManager* screen = GetScreenManagerPtr();
    if (settings.defaultIsNativeResolution && PlayerPrefs::GetInt(kFullscreenKey, 0) != 0 && screen != nullptr)
    {
        const ScreenManager::Resolution desktop = screen->GetCurrentResolution();
        // A desktop size that is not known keeps the project's size. Otherwise a project set to
        // 1024 x 768 on a 1920 x 1080 desktop registers 1920 x 1080, provided it starts in full
        // screen.
        if (desktop.width > 0 && desktop.height > 0)
        {
            width = desktop.width;
            height = desktop.height;
        }
    }
    PlayerPrefs::RegisterDefaultInt(kWidthKey, width);
    PlayerPrefs::RegisterDefaultInt(kHeightKey, height);
    const QualitySettings* quality = GetQualitySettingsPtr();
    PlayerPrefs::RegisterDefaultInt(kQualityKey, quality != nullptr ? quality->GetCurrentIndex() : 0);
    // Under setting 1 the dialog appears until the user ticks the box; under the others the box
    // starts out ticked.
    PlayerPrefs::RegisterDefaultInt(kOptionKey, settings.displayResolutionDialog != 1 ? 1 : 0);

    if (settings.displayResolutionDialog == 0)
        return;
    // Done before the decision below, so the user's bindings apply even when the dialog stays
    // hidden. With setting 0 they are not loaded at all.
    LoadUserConfiguredInput();
    if (!ShouldShowScreenSelector(settings.displayResolutionDialog, IsOptionKeyHeld(), PlayerPrefs::GetInt(kOptionKey, 0) != 0,
                                  HasARGV("show-screen-selector")))
        return;
    if (RunScreenSelector(title) == kScreenSelectorQuit)
    {
        // _exit does not flush the C streams, so buffered log output would be lost without this
        // call. "Save and Quit" ends here too, with its choices already written by Save.
        std::fflush(nullptr);
        _exit(1);
    }
}
