/*
 * Turns key, mouse and joystick state into named axes and buttons. SetKeyState and
 * SetJoystickPosition record device state, ProcessInput merges the joysticks and advances each
 * axis, queries by name then search the axis table, and InputEndFrame drops what belongs to one
 * frame. Axes refer to keys by code in memory but by name in stored data, so two lookup tables
 * shared by the process translate between them. Several axes may share a name, which is how
 * keyboard and joystick feed the same "Horizontal".
 */
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

typedef std::map<int, std::string, std::less<int>, stl_allocator<std::pair<const int, std::string>, kMemInputId>> KeyToNameMap;
typedef std::map<std::string, int, std::less<std::string>, stl_allocator<std::pair<const std::string, int>, kMemInputId>> NameToKeyMap;

// Both tables are created by SetupKeyNameMapping and deleted by CleanupClass. Between those points
// they are read without a lock, so nothing may change them once built.
KeyToNameMap* g_KeyToName = nullptr;
NameToKeyMap* g_NameToKey = nullptr;

bool (*InputManager::s_HasModalWindow)() = nullptr;

namespace
{
const TransferMetaFlags kDisplay = kMetaReferenceDisplay;

// Input managers are produced on the loading thread too, and their default
// axes look keys up: the tables are built once under a lock.
std::mutex s_KeyTableMutex;
// Raised after both tables are complete. A thread that sees true through the acquire load also
// sees the finished tables.
std::atomic<bool> s_KeyTablesBuilt(false);

void AddKeyName(int code, const char* name)
{
    (*g_KeyToName)[code] = name;
}

// Gives names[i] the code firstCode + i, so count must not exceed the length of the array.
void AddKeyRange(int firstCode, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        AddKeyName(firstCode + i, names[i]);
}

// These names are what stored axes contain: renaming a key makes data with the old name read as no
// key. Codes left out, such as 37 and the capitals 65 to 90, have no name and are stored as an
// empty string.
void FillKeyToName()
{
    static const char* const kControl[] = {"backspace", "tab", "clear", "return", "pause", "escape", "space"};
    static const int kControlCodes[] = {8, 9, 12, 13, 19, 27, 32};
    for (size_t i = 0; i < std::size(kControl); ++i)
        AddKeyName(kControlCodes[i], kControl[i]);

    static const char* const kPunctuation33[] = {"!", "\"", "#", "$"};
    AddKeyRange(33, kPunctuation33, 4);
    static const char* const kPunctuation38[] = {"&", "'", "(", ")", "*", "+", ",", "-", ".", "/"};
    AddKeyRange(38, kPunctuation38, 10);
    static const char* const kPunctuation58[] = {":", ";", "<", "=", ">", "?", "@"};
    AddKeyRange(58, kPunctuation58, 7);
    static const char* const kPunctuation91[] = {"[", "\\", "]", "^", "_", "`"};
    AddKeyRange(91, kPunctuation91, 6);

    char buffer[100];
    for (int c = '0'; c <= '9'; ++c)
    {
        const char name[2] = {static_cast<char>(c), 0};
        AddKeyName(c, name);
    }
    for (int c = 'a'; c <= 'z'; ++c)
    {
        const char name[2] = {static_cast<char>(c), 0};
        AddKeyName(c, name);
    }
    AddKeyName(127, "delete");
    for (int n = 0; n <= 95; ++n)
    {
        std::snprintf(buffer, sizeof(buffer), "world %d", n);
        AddKeyName(160 + n, buffer);
    }
    for (int n = 0; n <= 9; ++n)
    {
        std::snprintf(buffer, sizeof(buffer), "[%d]", n);
        AddKeyName(256 + n, buffer);
    }
    static const char* const kKeypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"};
    AddKeyRange(266, kKeypad, 7);
    static const char* const kNavigation[] = {"up", "down", "right", "left", "insert", "home", "end", "page up", "page down"};
    // Nine names fill 273 to 281, so the function keys below start at 282 with "f1" and end at 296
    // with "f15".
    AddKeyRange(273, kNavigation, 9);
    for (int n = 1; n <= 15; ++n)
    {
        std::snprintf(buffer, sizeof(buffer), "f%d", n);
        AddKeyName(281 + n, buffer);
    }
    static const char* const kModifiers[] = {"numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
                                             "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
                                             "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
                                             "break",       "menu",      "power",       "euro",        "undo"};
    AddKeyRange(300, kModifiers, 23);
    for (int b = 0; b <= 6; ++b)
    {
        std::snprintf(buffer, sizeof(buffer), "mouse %d", b);
        AddKeyName(kMouseButtonKeyCode + b, buffer);
    }

    // The code runs on through both loops. Button b of joystick n therefore has the code
    // kJoystickButtonKeyCode + n * kJoystickAxisCount + b, where block 0 stands for the
    // joystick-independent names. ConfigureButton depends on this layout.
    int code = kJoystickButtonKeyCode;
    for (int b = 0; b < kJoystickAxisCount; ++b, ++code)
    {
        std::snprintf(buffer, sizeof(buffer), "joystick button %d", b);
        AddKeyName(code, buffer);
    }
    for (int n = 1; n < kJoystickCount; ++n)
    {
        for (int b = 0; b < kJoystickAxisCount; ++b, ++code)
        {
            std::snprintf(buffer, sizeof(buffer), "joystick %d button %d", n, b);
            AddKeyName(code, buffer);
        }
    }
}

bool AnyBitSet(const dynamic_bitset& bits)
{
    const dynamic_bitset::block_type* blocks = bits.blocks();
    for (size_t i = 0; i < bits.num_blocks(); ++i)
    {
        if (blocks[i] != 0)
            return true;
    }
    return false;
}

// Shrinking to nothing discards the old bits, and growing again restores the size that indexing by
// key code requires.
void ClearBits(dynamic_bitset& bits)
{
    bits.resize(0);
    bits.resize(kKeyAndJoyButtonCount);
}

bool IsKeyCode(int code)
{
    return code >= 0 && code < kKeyAndJoyButtonCount;
}

// Keys are stored by name; a code without a name is stored empty, and an
// empty or unknown name reads as no key.
template <class TransferFunction> void TransferKey(TransferFunction& transfer, int& code, const char* name)
{
    std::string keyName;
    if constexpr (!TransferFunction::IsReading())
        keyName = KeyToString(code);
    transfer.Transfer(keyName, name, kDisplay);
    if constexpr (TransferFunction::IsReading())
    {
        // When the data lacks the property, the code keeps the value it had instead of becoming no
        // key.
        if (transfer.DidReadLastProperty())
            code = StringToKey(keyName);
    }
}
} // namespace

// Key names.

void SetupKeyNameMapping()
{
    if (s_KeyTablesBuilt.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(s_KeyTableMutex);
    // Another thread may have built the tables while this one waited for the lock. The mutex
    // already orders the memory, so a relaxed load is enough.
    if (s_KeyTablesBuilt.load(std::memory_order_relaxed))
        return;
    if (g_KeyToName == nullptr)
        g_KeyToName = ORVIK_NEW(KeyToNameMap, kMemInput)();
    if (g_NameToKey == nullptr)
        g_NameToKey = ORVIK_NEW(NameToKeyMap, kMemInput)();
    FillKeyToName();
    // Ascending code order: were a name given twice, the higher code would win.
    g_NameToKey->clear();
    for (const auto& entry : *g_KeyToName)
        (*g_NameToKey)[entry.second] = entry.first;
    // Must stay last: raised earlier, it would let other threads read half-filled maps.
    s_KeyTablesBuilt.store(true, std::memory_order_release);
}

std::string KeyToString(int code)
{
    SetupKeyNameMapping();
    // Uses find, since operator[] would insert an entry for an unknown code into a table that
    // other threads read without a lock.
    auto found = g_KeyToName->find(code);
    return found != g_KeyToName->end() ? found->second : std::string();
}

// The match is exact, including case: "space" gives 32, "Space" gives 0.
int StringToKey(const std::string& name)
{
    if (name.empty())
        return 0;
    SetupKeyNameMapping();
    auto found = g_NameToKey->find(name);
    return found != g_NameToKey->end() ? found->second : 0;
}

// Folds 3 and 13 into line feed (10) and 127 into backspace (8), so that readers of typed text
// meet one code for each. Other characters pass unchanged.
unsigned short NormalizeInputCharacter(unsigned short c)
{
    if (c == 3 || c == 13)
        return 10;
    if (c == 127)
        return 8;
    return c;
}

// Axes.

InputAxis::InputAxis(const std::string& name) : m_Name(name) {}

// With a sensitivity of 3 the axis needs a third of a second from 0 to 1, and the equal gravity
// brings it back at the same rate. The dead zone and the invert flag are not touched.
void InputAxis::MakeAnalogKey(int pos, int neg, int altPos, int altNeg)
{
    positiveButton = pos;
    negativeButton = neg;
    altPositiveButton = altPos;
    altNegativeButton = altNeg;
    type = kKeyOrButton;
    sensitivity = 3.0f;
    gravity = 3.0f;
    snap = true;
}

// The sensitivity of 1000 makes the value reach 1 in a single frame: a frame of 0.016 s adds 16,
// which Update clamps. The same gravity returns it to 0 as quickly.
void InputAxis::MakeButton(int pos, int altPos)
{
    positiveButton = pos;
    negativeButton = 0;
    altPositiveButton = altPos;
    altNegativeButton = 0;
    type = kKeyOrButton;
    sensitivity = 1000.0f;
    gravity = 1000.0f;
    snap = false;
}

void InputAxis::MakeMouse(int mouseAxis)
{
    type = kMouseMovement;
    axis = mouseAxis;
    dead = 0.0f;
    sensitivity = 0.1f;
}

// Leaves joyNum as it was. A joyNum of 0 reads the row that ProcessInput merges from the
// joysticks.
void InputAxis::MakeJoystick(int joystickAxis)
{
    type = kJoystickAxis;
    axis = joystickAxis;
    sensitivity = 1.0f;
    dead = 0.19f;
    gravity = 0.0f;
    snap = false;
    invert = false;
}

// Fetches the manager and the frame time itself. Without a time manager the step is 0, so a key
// axis keeps its value unless snap or clamping changes it.
void InputAxis::Update()
{
    const TimeManager* time = static_cast<const TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    Update(GetInputManager(), time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value of an inverted axis is the reported one: undo last
    // frame's negation first.
    if (invert)
        value = -value;

    switch (type)
    {
    case kJoystickAxis:
    {
        // The raw value is the position before sensitivity and dead zone. With a sensitivity of 1
        // and a dead zone of 0.19, a position of 0.1 gives 0, 0.595 gives 0.405 / 0.81 = 0.5, and
        // 1 gives 1. The division needs a dead zone other than 1, which MakeSettingsConsistent
        // ensures for loaded data.
        rawValue = input.GetJoystickPosition(joyNum, axis);
        const float v = rawValue * sensitivity;
        // The dead zone maps linearly onto the whole range; scaled values
        // beyond the range are clamped without that mapping.
        if (v > 1.0f)
            value = 1.0f;
        else if (v < -1.0f)
            value = -1.0f;
        else if (-dead < v && v < dead)
            value = 0.0f;
        else if (v > 0.0f)
            value = (v - dead) / (1.0f - dead);
        else
            value = -((-v - dead) / (1.0f - dead));
        break;
    }
    case kMouseMovement:
    {
        float delta;
        // Axis 0 and 1 are pointer movement, 3 is horizontal scroll, and other numbers, 2 among
        // them, read vertical scroll. The deltas already cover one frame, so no frame time is
        // applied, and the result is not clamped.
        if (axis == 0)
            delta = input.m_MouseDelta.x;
        else if (axis == 1)
            delta = input.m_MouseDelta.y;
        else if (axis == 3)
            delta = input.m_ScrollDelta.x;
        else
            delta = input.m_ScrollDelta.y;
        rawValue = delta;
        value = delta * sensitivity;
        break;
    }
    case kKeyOrButton:
    {
        const bool pos = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool neg = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        rawValue = 0.0f;
        // With both directions held the value stays where it was, without gravity, while the raw
        // value reads 0.
        if (pos && neg)
            break;
        if (pos)
        {
            // Snap spends this frame on the jump to 0, and the rise begins with the next one.
            // Without snap, gravity helps while the value is still on the wrong side: from -0.9,
            // with sensitivity and gravity 3 and a step of 0.1 s, it moves to -0.6 and then to
            // -0.3.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                value += sensitivity * deltaTime;
                if (value < 0.0f)
                    value += gravity * deltaTime;
            }
            if (value > 1.0f)
                value = 1.0f;
            rawValue = 1.0f;
        }
        else if (neg)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= sensitivity * deltaTime;
                if (value > 0.0f)
                    value -= gravity * deltaTime;
            }
            if (value < -1.0f)
                value = -1.0f;
            rawValue = -1.0f;
        }
        else
            DoGravity(deltaTime);
        break;
    }
    default:
        break;
    }

    // The undo at the top matters to keys and buttons, which build on the previous value; joystick
    // and mouse values are computed afresh. The raw value is set anew in all three cases and so
    // needs no undo.
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

// Moves the value towards 0 and stops there: 0.2 with gravity 3 and a step of 0.1 s would become
// -0.1 and is set to 0. A gravity of 0 holds the last value after release.
void InputAxis::DoGravity(float deltaTime)
{
    if (gravity == 0.0f)
        return;
    if (value > 0.0f)
    {
        value -= gravity * deltaTime;
        if (value < 0.0f)
            value = 0.0f;
    }
    else if (value < 0.0f)
    {
        value += gravity * deltaTime;
        if (value > 0.0f)
            value = 0.0f;
    }
}

// An axis "Horizontal" with a negative key and no descriptions reads "Horizontal (+)" and
// "Horizontal (-)". The positive suffix is dropped when there is no negative key or when the
// negative side has a description of its own.
std::string InputAxis::GetDescriptiveName(bool negative) const
{
    const std::string& positiveName = descriptiveName.empty() ? m_Name : descriptiveName;
    if (negative)
        return descriptiveNegativeName.empty() ? positiveName + " (-)" : descriptiveNegativeName;
    if (negativeButton == 0 || !descriptiveNegativeName.empty())
        return positiveName;
    return positiveName + " (+)";
}

// Takes replacements from a newly constructed axis and returns whether something was replaced. A
// dead zone of 1 or more would make the divisor 1 - dead in Update zero or negative. The finite
// test is needed besides the comparison, because a NaN compares false with everything.
bool InputAxis::MakeSettingsConsistent()
{
    const InputAxis fresh;
    bool changed = false;
    if (!std::isfinite(gravity))
    {
        gravity = fresh.gravity;
        changed = true;
    }
    if (!std::isfinite(dead) || dead >= 1.0f)
    {
        dead = fresh.dead;
        changed = true;
    }
    if (!std::isfinite(sensitivity))
    {
        sensitivity = fresh.sensitivity;
        changed = true;
    }
    return changed;
}

// The property names and their order form the stored layout, so a change here affects existing
// data. Align follows the two bools to bring the next integer back to an aligned offset.
template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, negativeButton, "negativeButton");
    TransferKey(transfer, positiveButton, "positiveButton");
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kDisplay);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", kDisplay);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

// The manager.

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_MouseDelta(0.0f, 0.0f), m_ScrollDelta(0.0f, 0.0f), m_MousePosition(0.0f, 0.0f),
      m_CompositionCursorPos(0.0f, 0.0f), m_TextFieldInput(false), m_EatKeyPressOnTextFieldFocus(true), m_ImeCompositionMode(0),
      m_ImeIsSelected(false), m_QuitRequested(false), m_SimulateMouseWithTouches(true), m_KeysHeld(kMemInput),
      m_KeysDownThisFrame(kMemInput), m_KeysUpThisFrame(kMemInput)
{
    // Looks keys up by name, and StringToKey builds the tables on demand, so this also works
    // before InitializeClass has run.
    MakeDefault(m_Axes);
    m_KeysHeld.resize(kKeyAndJoyButtonCount);
    m_KeysDownThisFrame.resize(kKeyAndJoyButtonCount);
    m_KeysUpThisFrame.resize(kKeyAndJoyButtonCount);
    std::memset(m_JoystickAxes, 0, sizeof(m_JoystickAxes));
}

InputManager::~InputManager() {}

void InputManager::InitializeClass()
{
    SetupKeyNameMapping();
}

void InputManager::CleanupClass()
{
    // Nulling the pointers and lowering the flag lets a later SetupKeyNameMapping build the tables
    // again.
    std::lock_guard<std::mutex> lock(s_KeyTableMutex);
    ORVIK_DELETE(g_KeyToName, kMemInput);
    ORVIK_DELETE(g_NameToKey, kMemInput);
    g_KeyToName = nullptr;
    g_NameToKey = nullptr;
    s_KeyTablesBuilt.store(false, std::memory_order_release);
}

void InputManager::Reset()
{
    GlobalGameManager::Reset();
    // MakeDefault appends, so without clearing first the table would hold the old entries as well.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefault(m_Axes);
}

void InputManager::QuitApplication()
{
    // Set before the wake, so that a loop leaving its frame wait can already find the request.
    m_QuitRequested = true;
    TimeManager::WakeFromFrameWait();
}

void InputManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    // One line for the whole table, however many entries the data spoiled.
    std::string repaired;
    for (size_t i = 0; i < m_Axes.size(); ++i)
    {
        if (!m_Axes[i].MakeSettingsConsistent())
            continue;
        repaired += repaired.empty() ? "" : ", ";
        repaired += Format("%d \"%s\"", static_cast<int>(i), m_Axes[i].m_Name.c_str());
    }
    if (!repaired.empty())
        WarningStringMsg("Input axes with a gravity, dead zone or sensitivity that is not a finite number, or a dead zone of 1 or more, "
                         "use the values of a new axis instead: %s",
                         repaired.c_str());
    // Comes after the repair so that no value computed with the old settings survives. A NaN in a
    // key axis, for instance, would remain NaN through each later addition.
    ResetInputAxes();
}

// Appends 18 entries: two key axes, four buttons, three mouse axes, two joystick axes, four
// joystick buttons and the three GUI entries. Names recur on purpose, as the queries combine
// entries of equal name.
void InputManager::MakeDefault(Axes& axes)
{
    InputAxis axis;

    axis = InputAxis("Horizontal");
    axis.MakeAnalogKey(StringToKey("right"), StringToKey("left"), StringToKey("d"), StringToKey("a"));
    axes.push_back(axis);
    axis = InputAxis("Vertical");
    axis.MakeAnalogKey(StringToKey("up"), StringToKey("down"), StringToKey("w"), StringToKey("s"));
    axes.push_back(axis);

    static const char* const kButtons[][3] = {
        {"Fire1", "left ctrl", "mouse 0"}, {"Fire2", "left alt", "mouse 1"}, {"Fire3", "left cmd", "mouse 2"}, {"Jump", "space", ""}};
    for (const auto& button : kButtons)
    {
        axis = InputAxis(button[0]);
        // The empty second name of "Jump" becomes 0, meaning no alternative key.
        axis.MakeButton(StringToKey(button[1]), StringToKey(button[2]));
        axes.push_back(axis);
    }

    static const char* const kMouseAxes[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};
    for (int i = 0; i < 3; ++i)
    {
        axis = InputAxis(kMouseAxes[i]);
        // Index 2, the scroll wheel, ends in the vertical scroll branch of InputAxis::Update.
        axis.MakeMouse(i);
        axes.push_back(axis);
    }

    axis = InputAxis("Horizontal");
    axis.MakeJoystick(0);
    axes.push_back(axis);
    axis = InputAxis("Vertical");
    axis.MakeJoystick(1);
    axis.invert = true;
    axes.push_back(axis);

    static const char* const kJoystickButtons[] = {"Fire1", "Fire2", "Fire3", "Jump"};
    for (int i = 0; i < 4; ++i)
    {
        axis = InputAxis(kJoystickButtons[i]);
        axis.MakeButton(kJoystickButtonKeyCode + i, 0);
        axes.push_back(axis);
    }

    AddGUIAxes(axes);
}

// Kept apart from the other defaults because Transfer also appends these entries to older stored
// tables.
void InputManager::AddGUIAxes(Axes& axes)
{
    static const char* const kGUIAxes[][3] = {
        {"Submit", "return", "joystick button 0"}, {"Submit", "enter", "space"}, {"Cancel", "escape", "joystick button 1"}};
    for (const auto& entry : kGUIAxes)
    {
        InputAxis axis(entry[0]);
        axis.MakeButton(StringToKey(entry[1]), StringToKey(entry[2]));
        axes.push_back(axis);
    }
}

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    // The class holds no object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsReading())
    {
        // Stored elements start from a new entry, not from the default table;
        // without stored axes the defaults stay.
        Axes axes;
        transfer.Transfer(axes, "m_Axes", kDisplay);
        // Leaves before the swap, so data without the property does not replace the defaults with
        // an empty table.
        if (!transfer.DidReadLastProperty())
            return;
        m_Axes.swap(axes);
        if constexpr (TransferFunction::IsSafeBinaryRead())
        {
            // Tables of version 1 or lower get the "Submit" and "Cancel" entries on this reading
            // path.
            if (transfer.IsVersionSmallerOrEqual(1))
                AddGUIAxes(m_Axes);
        }
    }
    else
        transfer.Transfer(m_Axes, "m_Axes", kDisplay);
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

void InputManager::ProcessInput()
{
    // Row 0 holds, per axis, the value of largest magnitude over all
    // joysticks; the lower-numbered joystick wins a tie.
    for (int a = 0; a < kJoystickAxisCount; ++a)
    {
        float merged = 0.0f;
        for (int j = 1; j < kJoystickCount; ++j)
        {
            if (std::fabs(m_JoystickAxes[j][a]) > std::fabs(merged))
                merged = m_JoystickAxes[j][a];
        }
        // Has to be written before the axes update below, since those with joyNum 0 read it.
        // Positions of 0.3 on joystick 1 and -0.8 on joystick 2 merge to -0.8, sign included.
        m_JoystickAxes[0][a] = merged;
    }

    const TimeManager* time = static_cast<const TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Mode 0 follows whether a text field has the input, 1 turns composition on, and other values turn
// it off.
bool InputManager::GetEnableIMEComposition() const
{
    if (m_ImeCompositionMode == 0)
        return m_TextFieldInput;
    return m_ImeCompositionMode == 1;
}

// The largest magnitude over the entries of the name; the earliest wins a tie.
float InputManager::GetAxis(const std::string& name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name == name && std::fabs(axis.GetValue()) > std::fabs(result))
            result = axis.GetValue();
    }
    return result;
}

// Same choice as GetAxis, but over raw values, which for keys are -1, 0 or 1 without smoothing.
float InputManager::GetAxisRaw(const std::string& name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name == name && std::fabs(axis.GetValueRaw()) > std::fabs(result))
            result = axis.GetValueRaw();
    }
    return result;
}

// True while one of the four keys of a matching entry is held, the negative ones included. Unlike
// the Down and Up queries it does not look at the axis type.
bool InputManager::GetButton(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name == name && (GetKey(axis.positiveButton) || GetKey(axis.negativeButton) || GetKey(axis.altPositiveButton) ||
                                    GetKey(axis.altNegativeButton)))
            return true;
    }
    return false;
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type == InputAxis::kKeyOrButton && axis.m_Name == name &&
            (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) || GetKeyDown(axis.altPositiveButton) ||
             GetKeyDown(axis.altNegativeButton)))
            return true;
    }
    return false;
}

bool InputManager::GetButtonUp(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type == InputAxis::kKeyOrButton && axis.m_Name == name &&
            (GetKeyUp(axis.positiveButton) || GetKeyUp(axis.negativeButton) || GetKeyUp(axis.altPositiveButton) ||
             GetKeyUp(axis.altNegativeButton)))
            return true;
    }
    return false;
}

bool InputManager::HasAxisOrButton(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.m_Name == name)
            return true;
    }
    return false;
}

// Belongs after the frame's last query: left out, a press would go on counting as new and the
// deltas would carry over. Held keys, joystick positions and the mouse position persist.
void InputManager::InputEndFrame()
{
    ClearBits(m_KeysDownThisFrame);
    ClearBits(m_KeysUpThisFrame);
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
    m_InputString.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.SetValue(0.0f);
        axis.SetRawValue(0.0f);
    }
    // A key still physically down is forgotten too. Its next down report counts as a new press,
    // while a release arriving first is not reported as up.
    ClearBits(m_KeysHeld);
    ClearBits(m_KeysDownThisFrame);
    ClearBits(m_KeysUpThisFrame);
    std::memset(m_JoystickAxes, 0, sizeof(m_JoystickAxes));
    m_MouseDelta = Vector2f(0.0f, 0.0f);
    m_ScrollDelta = Vector2f(0.0f, 0.0f);
}

// Only a change of state marks the frame sets, so repeated down reports give one press. A key
// pressed and released within one frame is in both the down and the up set although it is no
// longer held. Codes out of range are ignored.
void InputManager::SetKeyState(int code, bool down)
{
    if (!IsKeyCode(code))
        return;
    if (down)
    {
        if (!m_KeysHeld.test(code))
            m_KeysDownThisFrame.set(code);
        m_KeysHeld.set(code);
    }
    else
    {
        if (m_KeysHeld.test(code))
            m_KeysUpThisFrame.set(code);
        m_KeysHeld.reset(code);
    }
}

bool InputManager::GetAnyKey() const
{
    // The second test catches a key that was pressed and released within this frame.
    return AnyBitSet(m_KeysHeld) || AnyBitSet(m_KeysDownThisFrame);
}

bool InputManager::GetAnyKeyThisFrame() const
{
    return AnyBitSet(m_KeysDownThisFrame);
}

bool InputManager::ConfigureButton(int* code) const
{
    // The any-joystick codes are skipped: a binding names one joystick.
    for (int c = 0; c < kKeyAndJoyButtonCount; ++c)
    {
        // Jumps to the first button of joystick 1, which the test below checks in this same pass.
        // The lowest pressed code wins, and the output is left alone when nothing was pressed.
        if (c == kJoystickButtonKeyCode)
            c += kJoystickAxisCount;
        if (m_KeysDownThisFrame.test(c))
        {
            *code = c;
            return true;
        }
    }
    return false;
}

void InputManager::SetJoystickPosition(int joystick, int joystickAxis, float position)
{
    if (joystick < 0 || joystick >= kJoystickCount || joystickAxis < 0 || joystickAxis >= kJoystickAxisCount)
        return;
    // A value written to row 0 lasts until the next ProcessInput, which replaces it with the
    // merged one.
    m_JoystickAxes[joystick][joystickAxis] = position;
}

// Indices outside the table read as centred, so an axis loaded with an odd joyNum or axis number
// yields 0.
float InputManager::GetJoystickPosition(int joystick, int joystickAxis) const
{
    if (joystick < 0 || joystick >= kJoystickCount || joystickAxis < 0 || joystickAxis >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickAxes[joystick][joystickAxis];
}

Object* InputManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(InputManager, label)(label, mode);
}

void InputManager::RegisterClass()
{
    // The base class must be known before a class that names it as parent, so it is registered
    // here if that has not happened yet.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_InputManager, CLASS_GlobalGameManager, "InputManager", sizeof(InputManager), PRODUCE, false, false);
}

void ResetInput()
{
    if (InputManager* manager = GetInputManagerPtr())
        manager->ResetInputAxes();
}

void ResetInputAfterPause()
{
    if (InputManager* manager = GetInputManagerPtr())
        manager->ResetInputAxes();
}

void RegisterClass_InputManager()
{
    // Ties the key tables to the class: InitializeClass builds them and CleanupClass frees them.
    RegisterInitializeClassCallback(CLASS_InputManager, InputManager::RegisterClass, InputManager::InitializeClass, nullptr,
                                    InputManager::CleanupClass);
}
