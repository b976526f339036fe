// The input manager (class 13, manager-context slot 1): the state of every
// input device between the platform layer that writes it and the code that
// asks about it, the table of virtual axes stored in the project's data, the
// key-name tables, and the application's quit request. Main thread only.
#pragma once

#include <cstdlib>

#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Containers/dynamic_bitset.h"
#include "Runtime/Math/Vector2.h"

enum
{
    // Key codes run from 0 (no key) to 569; mouse button b is 323 + b, button
    // b of any joystick 330 + b, button b of joystick n 330 + 20 n + b.
    kKeyAndJoyButtonCount = 570,
    kMouseButtonKeyCode = 323,
    kJoystickButtonKeyCode = 330,
    kJoystickCount = 12,
    kJoystickAxisCount = 20,
};

class InputManager;

// One virtual axis or button: a name bound to up to four keys, a mouse
// movement or a joystick axis, turned into a smoothed value once per frame.
class InputAxis
{
public:
    enum Type
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    explicit InputAxis(const std::string& name = std::string());
    virtual ~InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    // Advances the value by one frame of the time manager's delta time, from
    // the input manager's device state.
    virtual void Update();
    void Update(const InputManager& input, float deltaTime);
    // A key axis with neither direction pressed returns towards 0.
    void DoGravity(float deltaTime);
    // The label of the configuration page.
    std::string GetDescriptiveName(bool negative) const;
    // Settings that are not finite, and a dead zone of 1 or more (which would
    // divide by zero), take a new entry's values; returns whether any did.
    bool MakeSettingsConsistent();

    void MakeAnalogKey(int pos, int neg, int altPos, int altNeg);
    void MakeButton(int pos, int altPos);
    void MakeMouse(int axis);
    void MakeJoystick(int axis);

    void SetValue(float v) { value = v; }
    float GetValue() const { return value; }
    void SetRawValue(float v) { rawValue = v; }
    float GetValueRaw() const { return type == kKeyOrButton ? rawValue : value; }

    static const char* GetTypeString() { return "InputAxis"; }
    // Keys are stored by name, not by code.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int positiveButton = 0;
    int negativeButton = 0;
    int altPositiveButton = 0;
    int altNegativeButton = 0;
    int joyNum = 0;
    int type = kKeyOrButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    int axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;
};

class InputManager : public GlobalGameManager
{
public:
    typedef std::vector<InputAxis, stl_allocator<InputAxis, kMemInputId>> Axes;

    InputManager(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~InputManager() override;

    // Builds the key-name tables before any input manager exists.
    static void InitializeClass();
    static void CleanupClass();

    // Destroys all axes, clears the composition string and builds the default axes.
    void Reset() override;
    // Repairs stored axis settings that cannot be used (one warning), then
    // forgets all input (ResetInputAxes).
    void CheckConsistency() override;

    // The default table of eighteen axes, the last three from AddGUIAxes.
    static void MakeDefault(Axes& axes);
    // Appends the two "Submit" axes and the "Cancel" axis.
    static void AddGUIAxes(Axes& axes);

    // Once per frame while the game plays: merges the joysticks into row 0,
    // then updates every axis in table order.
    void ProcessInput();
    // End of frame: forgets what only lives for one frame.
    void InputEndFrame();
    // Forgets all input: axis values, every key bit, joystick positions,
    // mouse and scroll movement. The mouse position, strings and flags stay.
    void ResetInputAxes();

    // Records a key transition; codes outside 0 to 569 are ignored.
    void SetKeyState(int code, bool down);
    // Inline: scripts ask these many times a frame.
    bool GetKey(int code) const { return IsKeyCodeInRange(code) && (m_KeysHeld.test(code) || m_KeysDownThisFrame.test(code)); }
    bool GetKeyDown(int code) const { return IsKeyCodeInRange(code) && m_KeysDownThisFrame.test(code); }
    bool GetKeyUp(int code) const { return IsKeyCodeInRange(code) && m_KeysUpThisFrame.test(code); }
    static bool IsKeyCodeInRange(int code) { return static_cast<unsigned>(code) < static_cast<unsigned>(kKeyAndJoyButtonCount); }
    bool GetAnyKey() const;
    bool GetAnyKeyThisFrame() const;
    // The first code that went down this frame, skipping the any-joystick
    // button codes; false when none did.
    bool ConfigureButton(int* code) const;
    // Out-of-range joystick or axis numbers are ignored / read as 0.
    void SetJoystickPosition(int joystick, int axis, float value);
    float GetJoystickPosition(int joystick, int axis) const;

    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    // Mode 0 follows the text field, 1 is on, any other value off.
    bool GetEnableIMEComposition() const;
    // Whether a key press that gives a text field the focus is swallowed:
    // the stored answer, or while a modal GUI window is open.
    bool GetEatKeyPressOnTextFieldFocus() const
    {
        return m_EatKeyPressOnTextFieldFocus || (s_HasModalWindow != nullptr && s_HasModalWindow());
    }
    // Set by the GUI, which lies above the input library.
    static bool (*s_HasModalWindow)();

    // Queries by axis name (exact, case-sensitive). An unknown name gives 0
    // or false without a message.
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;
    bool HasAxisOrButton(const std::string& name) const;

    // The application's quit request: set by a script's quit and by the
    // player's quit notification, cleared by a script's cancel; the main loop
    // ends the player when it finds it set after a frame.
    bool ShouldQuit() const { return m_QuitRequested; }
    // Also ends the frame's pacing wait, so the request is looked at promptly.
    void QuitApplication();
    void CancelQuitApplication() { m_QuitRequested = false; }

    const Axes& GetAxes() const { return m_Axes; }
    Axes& GetAxesMutable() { return m_Axes; }

    int GetClassIDVirtualInternal() const override { return CLASS_InputManager; }
    static int GetClassIDStatic() { return CLASS_InputManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // Written and read directly by the platform layer and the GUI.
    Vector2f m_MouseDelta;
    Vector2f m_ScrollDelta;
    Vector2f m_MousePosition;
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    bool m_EatKeyPressOnTextFieldFocus;
    int m_ImeCompositionMode;
    bool m_ImeIsSelected;
    bool m_QuitRequested;
    bool m_SimulateMouseWithTouches;

private:
    Axes m_Axes;
    dynamic_bitset m_KeysHeld;
    dynamic_bitset m_KeysDownThisFrame;
    dynamic_bitset m_KeysUpThisFrame;
    // Row 0 merges rows 1 to 11.
    float m_JoystickAxes[kJoystickCount][kJoystickAxisCount];
};

// Fills the key-name tables once per process.
void SetupKeyNameMapping();
// The name of a key code, empty when it has none.
std::string KeyToString(int code);
// The code of a name (exact, case-sensitive); 0 for an empty or unknown name.
int StringToKey(const std::string& name);
// Maps 3 and 13 to a line feed and 8 and 127 to a backspace.
unsigned short NormalizeInputCharacter(unsigned short c);

// The manager in context slot 1, or null while it does not exist (inline:
// scripts ask for the input on every call).
inline InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}
// The manager in context slot 1; it must exist.
inline InputManager& GetInputManager()
{
    InputManager* manager = GetInputManagerPtr();
    if (manager == nullptr)
        std::abort();
    return *manager;
}

// The platform's input resets: when the focus is lost, after the first data
// and each scene have loaded, and when a script asks (ResetInput); when the
// player resumes from a pause (ResetInputAfterPause). Both forget all input
// of the input manager, when it exists.
void ResetInput();
void ResetInputAfterPause();
