// "OrvikEngine.Gyroscope", "OrvikEngine.LocationService",
// "OrvikEngine.Compass" and "OrvikEngine.Input" (the input manager's state;
// the sensors are inert on a desktop), and "OrvikEngine.Cursor" (the cursor's
// image, visibility and lock). The motion assets' members stay unregistered
// on this platform.
#include "Runtime/Export/BindingsRegistration.h"

#include <cstdio>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/JoystickInput.h"
#include "PlatformDependent/Linux/PlatformCursors.h"
#include "PlatformDependent/Linux/PlatformInput.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/MotionAndLocation.h"
#include "Runtime/Input/TouchPhaseEmulation.h"
#include "Runtime/Misc/TextureCursor.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Highest button index a script may pass. MouseButton accepts 0 to 6, so seven key codes in a row
// from kMouseButtonKeyCode on are reachable through it.
const int kLastMouseButton = 6;
// The status at which a location can be read without a warning; any other status makes the
// lastData getter log one.
const int kLocationRunning = 2;

// The managed touch record.
struct ScriptingTouch
{
    // The record goes back to managed code by value, so the order and types of these fields have
    // to stay in step with the managed struct. A field moved only here would make scripts read its
    // neighbour's bytes.
    int fingerId;
    Vector2f position;
    // Filled from the native touch's startPosition, not from its current position.
    Vector2f rawPosition;
    Vector2f positionDelta;
    float timeDelta;
    int tapCount;
    // The native phase as a plain int; GetTouch copies it without mapping it to other numbers.
    int phase;
};

// The managed acceleration event.
struct ScriptingAccelerationEvent
{
    // Returned by value as well, so the vector has to stay ahead of the time, as in the managed
    // struct.
    Vector3f acceleration;
    float deltaTime;
};

// Widens a screen position for script properties typed as a three-component vector: (320, 240)
// becomes (320, 240, 0).
Vector3f Vector3fFrom(const Vector2f& v)
{
    return Vector3f(v.x, v.y, 0.0f);
}

// Key codes run from 0 to 569; 0 is no key.
bool IsValidKeyCode(int key)
{
    // The upper bound is exclusive: 569 passes, while 570 and -1 fail. 0 passes too, so a caller
    // has to treat "no key" itself, as KeyByCode does.
    return key >= 0 && key < kKeyAndJoyButtonCount;
}

// The three key questions, for the templates below (inlined: scripts ask
// them many times a frame).
struct HeldQuery
{
    // A static member of a type, not a function pointer, so the template knows the callee at
    // compile time and the call can be inlined.
    static bool Ask(const InputManager& input, int key) { return input.GetKey(key); }
};
// Same shape as HeldQuery, because the templates rely on nothing but a static Ask with this
// signature.
struct DownQuery
{
    static bool Ask(const InputManager& input, int key) { return input.GetKeyDown(key); }
};
// The release counterpart; a further kind of key question would need just one more struct with an
// Ask like this.
struct UpQuery
{
    static bool Ask(const InputManager& input, int key) { return input.GetKeyUp(key); }
};

// Answers a key question for a numeric code. A code out of range is an error for the script, while
// 0 is a valid code that is simply not pressed.
template <class Query> bool KeyByCode(int key)
{
    // Has to come before the query, so that the input manager is asked only about codes within the
    // key range.
    if (!IsValidKeyCode(key))
        Scripting::RaiseArgumentException("Invalid KeyCode enum.");
    // The test for 0 short-circuits: for "no key" the answer is false and the input manager is not
    // consulted.
    return key != 0 && Query::Ask(GetInputManager(), key);
}
// Answers a key question for a key's name by turning the name into a code first. Here a code of 0
// means the name is unknown and raises an exception, unlike in KeyByCode, where 0 gives false.
template <class Query> bool KeyByName(MonoString* name)
{
    // Plain characters on the stack, which need no destructor. The message can therefore still use
    // the name after the string below is gone.
    char text[Scripting::kMessageBufferSize];
    int key = 0;
    {
        // The string lives in this inner block only, so its memory is already released when an
        // exception is raised further down. Moving the raise into the block would undo that.
        const std::string utf8 = ICallString(name);
        // The name is an argument and not the format, so a percent sign in it is copied as it is.
        // A name too long for the buffer is cut off and still ends with a zero.
        std::snprintf(text, sizeof(text), "%s", utf8.c_str());
        // Uses the full string, not the buffer, so cutting the text for the message cannot change
        // which key is found.
        key = StringToKey(utf8);
    }
    if (key == 0)
        Scripting::RaiseArgumentException("Input Key named: %s is unknown", text);
    return Query::Ask(GetInputManager(), key);
}
// Answers a key question for a mouse button. Buttons share the key table, so a valid index only
// has to be shifted to its key code.
template <class Query> bool MouseButton(int button)
{
    // The unsigned comparison covers both ends in one test: -1 turns into 4294967295, which is
    // above 6, and is refused just as 7 is.
    if (static_cast<unsigned>(button) > static_cast<unsigned>(kLastMouseButton))
        Scripting::RaiseArgumentException("Invalid mouse button index.");
    // Button 0 is kMouseButtonKeyCode itself and button 2 is that code plus 2, so the seven codes
    // have to stay consecutive.
    return Query::Ask(GetInputManager(), kMouseButtonKeyCode + button);
}

// GetAxis and GetAxisRaw share this signature, so one helper serves both and the caller picks the
// method through a member pointer.
typedef float (InputManager::*AxisQuery)(const std::string&) const;
// Converts the managed name, then calls the chosen axis method on the input manager. No test for
// an unknown axis is made here; the name goes on as it is.
float Axis(MonoString* name, AxisQuery query)
{
    const std::string text = ICallString(name);
    // The inner parentheses are needed, because a call binds tighter than the member-pointer
    // operator.
    return (GetInputManager().*query)(text);
}
// The bool counterpart of AxisQuery, for the held, pressed and released forms of a named button.
typedef bool (InputManager::*ButtonQuery)(const std::string&) const;
// Works like Axis for named buttons. These names go to the input manager's own button methods and
// never through StringToKey, so they are not key names.
bool Button(MonoString* name, ButtonQuery query)
{
    const std::string text = ICallString(name);
    return (GetInputManager().*query)(text);
}

// ---------------------------------------------------------------------------
// Gyroscope

Vector3f Gyroscope_CUSTOM_rotationRate_Internal(int gyro)
{
    // The index is passed on untested, here and in the other gyroscope calls. Scripts can get an
    // index from mainGyroIndex_Internal.
    return GetGyroRotationRate(gyro);
}
Vector3f Gyroscope_CUSTOM_rotationRateUnbiased_Internal(int gyro)
{
    return GetGyroRotationRateUnbiased(gyro);
}
Vector3f Gyroscope_CUSTOM_gravity_Internal(int gyro)
{
    return GetGravity(gyro);
}
Vector3f Gyroscope_CUSTOM_userAcceleration_Internal(int gyro)
{
    return GetUserAcceleration(gyro);
}
Quaternionf Gyroscope_CUSTOM_attitude_Internal(int gyro)
{
    return GetAttitude(gyro);
}
bool Gyroscope_CUSTOM_getEnabled_Internal(int gyro)
{
    return IsGyroEnabled(gyro);
}
void Gyroscope_CUSTOM_setEnabled_Internal(int gyro, bool enabled)
{
    SetGyroEnabled(gyro, enabled);
}
float Gyroscope_CUSTOM_getUpdateInterval_Internal(int gyro)
{
    return GetGyroUpdateInterval(gyro);
}
void Gyroscope_CUSTOM_setUpdateInterval_Internal(int gyro, float interval)
{
    SetGyroUpdateInterval(gyro, interval);
}

// ---------------------------------------------------------------------------
// LocationService and Compass (instance members; `this` is not used)

bool LocationService_Get_Custom_PropIsEnabledByUser(MonoObject*)
{
    return LocationService::IsServiceEnabledByUser();
}
int LocationService_Get_Custom_PropStatus(MonoObject*)
{
    // The same number that the lastData getter compares with kLocationRunning.
    return LocationService::GetLocationStatus();
}
// Returns the last location whatever the status is. When the service is not running, the script
// gets a console message in addition to the value, not an exception.
LocationService::LocationInfo LocationService_Get_Custom_PropLastData(MonoObject*)
{
    if (LocationService::GetLocationStatus() != kLocationRunning)
        printf_console("Location service updates are not enabled. Check LocationService.status before querying last location.\n");
    return LocationService::GetLastLocation();
}
// Applies both settings before starting, so that the updates begin with the accuracy and distance
// of this call and not with those of an earlier one.
void LocationService_CUSTOM_Start(MonoObject*, float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    LocationService::SetDesiredAccuracy(desiredAccuracyInMeters);
    LocationService::SetDistanceFilter(updateDistanceInMeters);
    LocationService::StartUpdatingLocation();
}
void LocationService_CUSTOM_Stop(MonoObject*)
{
    LocationService::StopUpdatingLocation();
}

// Each compass value getter fetches the last heading anew and picks one field. Nothing here ties
// the values of two separate calls to the same heading.
float Compass_Get_Custom_PropMagneticHeading(MonoObject*)
{
    return LocationService::GetLastHeading().magneticHeading;
}
float Compass_Get_Custom_PropTrueHeading(MonoObject*)
{
    return LocationService::GetLastHeading().trueHeading;
}
float Compass_Get_Custom_PropHeadingAccuracy(MonoObject*)
{
    return LocationService::GetLastHeading().headingAccuracy;
}
Vector3f Compass_Get_Custom_PropRawVector(MonoObject*)
{
    return LocationService::GetLastHeading().rawVector;
}
// A double, unlike the float headings; narrowing it would cost the time stamp precision.
double Compass_Get_Custom_PropTimestamp(MonoObject*)
{
    return LocationService::GetLastHeading().timestamp;
}
bool Compass_Get_Custom_PropEnabled(MonoObject*)
{
    return LocationService::IsHeadingUpdatesEnabled();
}
void Compass_Set_Custom_PropEnabled(MonoObject*, bool enabled)
{
    LocationService::SetHeadingUpdatesEnabled(enabled);
}

// ---------------------------------------------------------------------------
// Input

int Input_CUSTOM_mainGyroIndex_Internal()
{
    // Gives the index that the gyroscope calls above take as their argument.
    return GetGyro();
}
bool Input_CUSTOM_GetKeyInt(int key)
{
    return KeyByCode<HeldQuery>(key);
}
bool Input_CUSTOM_GetKeyString(MonoString* name)
{
    return KeyByName<HeldQuery>(name);
}
bool Input_CUSTOM_GetKeyUpInt(int key)
{
    return KeyByCode<UpQuery>(key);
}
bool Input_CUSTOM_GetKeyUpString(MonoString* name)
{
    return KeyByName<UpQuery>(name);
}
bool Input_CUSTOM_GetKeyDownInt(int key)
{
    return KeyByCode<DownQuery>(key);
}
bool Input_CUSTOM_GetKeyDownString(MonoString* name)
{
    return KeyByName<DownQuery>(name);
}
float Input_CUSTOM_GetAxis(MonoString* axisName)
{
    return Axis(axisName, &InputManager::GetAxis);
}
float Input_CUSTOM_GetAxisRaw(MonoString* axisName)
{
    return Axis(axisName, &InputManager::GetAxisRaw);
}
bool Input_CUSTOM_GetButton(MonoString* buttonName)
{
    return Button(buttonName, &InputManager::GetButton);
}
bool Input_CUSTOM_GetButtonDown(MonoString* buttonName)
{
    return Button(buttonName, &InputManager::GetButtonDown);
}
bool Input_CUSTOM_GetButtonUp(MonoString* buttonName)
{
    return Button(buttonName, &InputManager::GetButtonUp);
}
bool Input_Get_Custom_PropCompensateSensors()
{
    return IsCompensatingSensors();
}
void Input_Set_Custom_PropCompensateSensors(bool compensate)
{
    SetCompensatingSensors(compensate);
}
bool Input_Get_Custom_PropIsGyroAvailable()
{
    return IsGyroAvailable();
}
// Builds a managed string array in the order of the native list. With no joysticks the array has
// length 0 and is not null.
MonoArray* Input_CUSTOM_GetJoystickNames()
{
    // Declared outside the block so that it outlives the native names, which are destroyed before
    // the function returns.
    MonoArray* array = nullptr;
    {
        std::vector<std::string> names;
        GetJoystickNames(names);
        // The elements are references to strings, hence the element size of one pointer. The array
        // gets its final length here, so the loop fills it exactly.
        array = scripting_array_new(GetCommonScriptingClasses().string, sizeof(void*), names.size());
        for (size_t i = 0; i < names.size(); ++i)
            Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i),
                                                          reinterpret_cast<MonoObject*>(scripting_string_new(names[i])));
    }
    return array;
}
bool Input_CUSTOM_GetMouseButton(int button)
{
    return MouseButton<HeldQuery>(button);
}
bool Input_CUSTOM_GetMouseButtonDown(int button)
{
    return MouseButton<DownQuery>(button);
}
bool Input_CUSTOM_GetMouseButtonUp(int button)
{
    return MouseButton<UpQuery>(button);
}
void Input_CUSTOM_ResetInputAxes()
{
    ResetInput();
}
Vector3f Input_Get_Custom_PropMousePosition()
{
    // The manager keeps two coordinates, while the script property has three; z is always 0.
    return Vector3fFrom(GetInputManager().m_MousePosition);
}
Vector2f Input_Get_Custom_PropMouseScrollDelta()
{
    return GetInputManager().m_ScrollDelta;
}
bool Input_Get_Custom_PropSimulateMouseWithTouches()
{
    return GetInputManager().m_SimulateMouseWithTouches;
}
void Input_Set_Custom_PropSimulateMouseWithTouches(bool simulate)
{
    // Written straight into the manager's field; the getter above reads the same field.
    GetInputManager().m_SimulateMouseWithTouches = simulate;
}
bool Input_Get_Custom_PropAnyKey()
{
    return GetInputManager().GetAnyKey();
}
bool Input_Get_Custom_PropAnyKeyDown()
{
    return GetInputManager().GetAnyKeyThisFrame();
}
MonoString* Input_Get_Custom_PropInputString()
{
    // A new managed string is made on each read, so a script that needs the text several times
    // does better to keep it.
    return scripting_string_new(GetInputManager().m_InputString);
}
Vector3f Input_Get_Custom_PropAcceleration()
{
    return GetAcceleration();
}
// Copies one acceleration sample into the managed layout. With two samples, the indices 0 and 1
// are valid, while 2 and -1 raise an argument exception.
ScriptingAccelerationEvent Input_CUSTOM_GetAccelerationEvent(int index)
{
    if (index < 0 || index >= GetAccelerationCount())
        Scripting::RaiseArgumentException("Index out of bounds.");
    Acceleration sample;
    // The overload with an index fills the sample; the one without arguments, used by the
    // acceleration property, returns a vector.
    GetAcceleration(index, sample);
    return ScriptingAccelerationEvent{sample.acc, sample.deltaTime};
}
int Input_Get_Custom_PropAccelerationEventCount()
{
    return GetAccelerationCount();
}
// Copies one touch into the managed record. A wrong index is reported as the script's mistake,
// whereas a failed fetch for a valid index is reported as an internal error.
ScriptingTouch Input_CUSTOM_GetTouch(int index)
{
    // Zeroed at the start, so no field is left undefined.
    ScriptingTouch result = {};
    // The sign is tested first, so the cast to an unsigned type never sees a negative index.
    if (index < 0 || static_cast<size_t>(index) >= GetTouchCount())
        Scripting::RaiseArgumentException("Index out of bounds.");
    Touch touch;
    // The native fetch can fail on its own even after the range test, so its result is checked
    // before any field of the touch is read.
    if (!GetTouch(static_cast<unsigned>(index), touch))
        Scripting::RaiseManagedException("System", "Exception", "Internal error.");
    result.fingerId = touch.fingerId;
    result.position = touch.position;
    result.rawPosition = touch.startPosition;
    result.positionDelta = touch.deltaPosition;
    result.timeDelta = touch.deltaTime;
    result.tapCount = touch.tapCount;
    result.phase = touch.phase;
    return result;
}
int Input_Get_Custom_PropTouchCount()
{
    return static_cast<int>(GetTouchCount());
}
bool Input_Get_Custom_PropEatKeyPressOnTextFieldFocus()
{
    // Reads through the manager's method, while the setter below writes the field directly.
    return GetInputManager().GetEatKeyPressOnTextFieldFocus();
}
void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(bool eat)
{
    GetInputManager().m_EatKeyPressOnTextFieldFocus = eat;
}
bool Input_Get_Custom_PropMultiTouchEnabled()
{
    return IsMultiTouchEnabled();
}
void Input_Set_Custom_PropMultiTouchEnabled(bool enabled)
{
    SetMultiTouchEnabled(enabled);
}
int Input_Get_Custom_PropDeviceOrientation()
{
    return GetOrientation();
}
int Input_Get_Custom_PropImeCompositionMode()
{
    return GetInputManager().m_ImeCompositionMode;
}
void Input_Set_Custom_PropImeCompositionMode(int mode)
{
    GetInputManager().m_ImeCompositionMode = mode;
}
MonoString* Input_Get_Custom_PropCompositionString()
{
    return scripting_string_new(GetInputManager().m_CompositionString);
}
bool Input_Get_Custom_PropImeIsSelected()
{
    return GetInputManager().m_ImeIsSelected;
}
// The vector travels through a reference in both directions: the getter fills the caller's storage
// and the setter converts it to the engine's Vector2f.
void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2fIcall& value)
{
    value.Set(GetInputManager().m_CompositionCursorPos);
}
void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2fIcall& value)
{
    GetInputManager().m_CompositionCursorPos = value.ToVector2f();
}

// ---------------------------------------------------------------------------
// Cursor

void Cursor_CUSTOM_INTERNAL_CALL_SetCursor(MonoObject* texture, const Vector2fIcall& hotspot, int cursorMode)
{
    // A null or destroyed texture sets the default cursor. The cursor table
    // takes the textures that can give it their pixels.
    Texture2D* native = ReadOnlyScriptingObjectOfType<Texture2D>(texture).GetPtr();
    // The hotspot and the mode are passed on in this case too; the null image alone asks for the
    // default cursor.
    if (native == nullptr)
    {
        Cursors::SetCursor(nullptr, hotspot.ToVector2f(), static_cast<Cursors::CursorMode>(cursorMode));
        return;
    }
    // A local wrapper around the texture that is gone when this function returns, so the cursor
    // code must not keep the pointer it is given.
    const Texture2DCursorTexture image(*native);
    Cursors::SetCursor(&image, hotspot.ToVector2f(), static_cast<Cursors::CursorMode>(cursorMode));
}
// Before the screen manager exists the cursor is shown and free.
bool Cursor_Get_Custom_PropVisible()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // The null test comes first and yields true, so the manager is asked only when it exists.
    return screen == nullptr || screen->GetShowCursor();
}
// Without a screen manager the request is dropped and not remembered: hiding the cursor that early
// leaves the getter answering true.
void Cursor_Set_Custom_PropVisible(bool visible)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetShowCursor(visible);
}
int Cursor_Get_Custom_PropLockState()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // kCursorLockNone stands in while there is no manager, which matches the free cursor described
    // above.
    return screen != nullptr ? screen->GetLockCursor() : kCursorLockNone;
}
void Cursor_Set_Custom_PropLockState(int mode)
{
    // As with visibility, a mode set before the manager exists is lost. The script's int is cast
    // to the enum without being changed.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetLockCursor(static_cast<CursorLockMode>(mode));
}
} // namespace

// Erases the function's type, so the compiler cannot compare a function with its managed
// declaration. Whoever changes a signature above has to keep the managed side in step by hand.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOrvikEngineInput()
{
    // Static, so the names and addresses stay valid after this function returns. The text before
    // the double colon is the managed class, the rest its method.
    static const Scripting::InternalCall s_OrvikEngineInput_InternalCalls[] = {
        {"OrvikEngine.Gyroscope::rotationRate_Internal", ICALL(Gyroscope_CUSTOM_rotationRate_Internal)},
        {"OrvikEngine.Gyroscope::rotationRateUnbiased_Internal", ICALL(Gyroscope_CUSTOM_rotationRateUnbiased_Internal)},
        {"OrvikEngine.Gyroscope::gravity_Internal", ICALL(Gyroscope_CUSTOM_gravity_Internal)},
        {"OrvikEngine.Gyroscope::userAcceleration_Internal", ICALL(Gyroscope_CUSTOM_userAcceleration_Internal)},
        {"OrvikEngine.Gyroscope::attitude_Internal", ICALL(Gyroscope_CUSTOM_attitude_Internal)},
        {"OrvikEngine.Gyroscope::getEnabled_Internal", ICALL(Gyroscope_CUSTOM_getEnabled_Internal)},
        {"OrvikEngine.Gyroscope::setEnabled_Internal", ICALL(Gyroscope_CUSTOM_setEnabled_Internal)},
        {"OrvikEngine.Gyroscope::getUpdateInterval_Internal", ICALL(Gyroscope_CUSTOM_getUpdateInterval_Internal)},
        {"OrvikEngine.Gyroscope::setUpdateInterval_Internal", ICALL(Gyroscope_CUSTOM_setUpdateInterval_Internal)},
        {"OrvikEngine.LocationService::get_isEnabledByUser", ICALL(LocationService_Get_Custom_PropIsEnabledByUser)},
        {"OrvikEngine.LocationService::get_status", ICALL(LocationService_Get_Custom_PropStatus)},
        {"OrvikEngine.LocationService::get_lastData", ICALL(LocationService_Get_Custom_PropLastData)},
        {"OrvikEngine.LocationService::Start", ICALL(LocationService_CUSTOM_Start)},
        {"OrvikEngine.LocationService::Stop", ICALL(LocationService_CUSTOM_Stop)},
        {"OrvikEngine.Compass::get_magneticHeading", ICALL(Compass_Get_Custom_PropMagneticHeading)},
        {"OrvikEngine.Compass::get_trueHeading", ICALL(Compass_Get_Custom_PropTrueHeading)},
        {"OrvikEngine.Compass::get_headingAccuracy", ICALL(Compass_Get_Custom_PropHeadingAccuracy)},
        {"OrvikEngine.Compass::get_rawVector", ICALL(Compass_Get_Custom_PropRawVector)},
        {"OrvikEngine.Compass::get_timestamp", ICALL(Compass_Get_Custom_PropTimestamp)},
        {"OrvikEngine.Compass::get_enabled", ICALL(Compass_Get_Custom_PropEnabled)},
        {"OrvikEngine.Compass::set_enabled", ICALL(Compass_Set_Custom_PropEnabled)},
        {"OrvikEngine.Input::mainGyroIndex_Internal", ICALL(Input_CUSTOM_mainGyroIndex_Internal)},
        {"OrvikEngine.Input::GetKeyInt", ICALL(Input_CUSTOM_GetKeyInt)},
        {"OrvikEngine.Input::GetKeyString", ICALL(Input_CUSTOM_GetKeyString)},
        {"OrvikEngine.Input::GetKeyUpInt", ICALL(Input_CUSTOM_GetKeyUpInt)},
        {"OrvikEngine.Input::GetKeyUpString", ICALL(Input_CUSTOM_GetKeyUpString)},
        {"OrvikEngine.Input::GetKeyDownInt", ICALL(Input_CUSTOM_GetKeyDownInt)},
        {"OrvikEngine.Input::GetKeyDownString", ICALL(Input_CUSTOM_GetKeyDownString)},
        {"OrvikEngine.Input::GetAxis", ICALL(Input_CUSTOM_GetAxis)},
        {"OrvikEngine.Input::GetAxisRaw", ICALL(Input_CUSTOM_GetAxisRaw)},
        {"OrvikEngine.Input::GetButton", ICALL(Input_CUSTOM_GetButton)},
        {"OrvikEngine.Input::GetButtonDown", ICALL(Input_CUSTOM_GetButtonDown)},
        {"OrvikEngine.Input::GetButtonUp", ICALL(Input_CUSTOM_GetButtonUp)},
        {"OrvikEngine.Input::get_compensateSensors", ICALL(Input_Get_Custom_PropCompensateSensors)},
        {"OrvikEngine.Input::set_compensateSensors", ICALL(Input_Set_Custom_PropCompensateSensors)},
        {"OrvikEngine.Input::get_isGyroAvailable", ICALL(Input_Get_Custom_PropIsGyroAvailable)},
        {"OrvikEngine.Input::GetJoystickNames", ICALL(Input_CUSTOM_GetJoystickNames)},
        {"OrvikEngine.Input::GetMouseButton", ICALL(Input_CUSTOM_GetMouseButton)},
        {"OrvikEngine.Input::GetMouseButtonDown", ICALL(Input_CUSTOM_GetMouseButtonDown)},
        {"OrvikEngine.Input::GetMouseButtonUp", ICALL(Input_CUSTOM_GetMouseButtonUp)},
        {"OrvikEngine.Input::ResetInputAxes", ICALL(Input_CUSTOM_ResetInputAxes)},
        {"OrvikEngine.Input::get_mousePosition", ICALL(Input_Get_Custom_PropMousePosition)},
        {"OrvikEngine.Input::get_mouseScrollDelta", ICALL(Input_Get_Custom_PropMouseScrollDelta)},
        {"OrvikEngine.Input::get_simulateMouseWithTouches", ICALL(Input_Get_Custom_PropSimulateMouseWithTouches)},
        {"OrvikEngine.Input::set_simulateMouseWithTouches", ICALL(Input_Set_Custom_PropSimulateMouseWithTouches)},
        {"OrvikEngine.Input::get_anyKey", ICALL(Input_Get_Custom_PropAnyKey)},
        {"OrvikEngine.Input::get_anyKeyDown", ICALL(Input_Get_Custom_PropAnyKeyDown)},
        {"OrvikEngine.Input::get_inputString", ICALL(Input_Get_Custom_PropInputString)},
        {"OrvikEngine.Input::get_acceleration", ICALL(Input_Get_Custom_PropAcceleration)},
        {"OrvikEngine.Input::GetAccelerationEvent", ICALL(Input_CUSTOM_GetAccelerationEvent)},
        {"OrvikEngine.Input::get_accelerationEventCount", ICALL(Input_Get_Custom_PropAccelerationEventCount)},
        {"OrvikEngine.Input::GetTouch", ICALL(Input_CUSTOM_GetTouch)},
        {"OrvikEngine.Input::get_touchCount", ICALL(Input_Get_Custom_PropTouchCount)},
        {"OrvikEngine.Input::get_eatKeyPressOnTextFieldFocus", ICALL(Input_Get_Custom_PropEatKeyPressOnTextFieldFocus)},
        {"OrvikEngine.Input::set_eatKeyPressOnTextFieldFocus", ICALL(Input_Set_Custom_PropEatKeyPressOnTextFieldFocus)},
        {"OrvikEngine.Input::get_multiTouchEnabled", ICALL(Input_Get_Custom_PropMultiTouchEnabled)},
        {"OrvikEngine.Input::set_multiTouchEnabled", ICALL(Input_Set_Custom_PropMultiTouchEnabled)},
        {"OrvikEngine.Input::get_deviceOrientation", ICALL(Input_Get_Custom_PropDeviceOrientation)},
        {"OrvikEngine.Input::get_imeCompositionMode", ICALL(Input_Get_Custom_PropImeCompositionMode)},
        {"OrvikEngine.Input::set_imeCompositionMode", ICALL(Input_Set_Custom_PropImeCompositionMode)},
        {"OrvikEngine.Input::get_compositionString", ICALL(Input_Get_Custom_PropCompositionString)},
        {"OrvikEngine.Input::get_imeIsSelected", ICALL(Input_Get_Custom_PropImeIsSelected)},
        {"OrvikEngine.Input::INTERNAL_get_compositionCursorPos", ICALL(Input_CUSTOM_INTERNAL_get_compositionCursorPos)},
        {"OrvikEngine.Input::INTERNAL_set_compositionCursorPos", ICALL(Input_CUSTOM_INTERNAL_set_compositionCursorPos)},
    };
    // Stops the build when a row is added or lost without this number being changed: 9 gyroscope,
    // 5 location, 7 compass and 43 input rows make 64.
    static_assert(std::size(s_OrvikEngineInput_InternalCalls) == 64, "the file's 64 names");
    Scripting::RegisterInternalCalls(s_OrvikEngineInput_InternalCalls);
}

// Registers the cursor's five calls on their own, so they are available only once this function
// has run as well as the one above.
void ExportCursorBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Cursor::INTERNAL_CALL_SetCursor", ICALL(Cursor_CUSTOM_INTERNAL_CALL_SetCursor)},
        {"OrvikEngine.Cursor::get_visible", ICALL(Cursor_Get_Custom_PropVisible)},
        {"OrvikEngine.Cursor::set_visible", ICALL(Cursor_Set_Custom_PropVisible)},
        {"OrvikEngine.Cursor::get_lockState", ICALL(Cursor_Get_Custom_PropLockState)},
        {"OrvikEngine.Cursor::set_lockState", ICALL(Cursor_Set_Custom_PropLockState)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
