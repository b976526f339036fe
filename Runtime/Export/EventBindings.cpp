// "OrvikEngine.Event": the managed event is a pointer-field object over an
// InputEvent. Records made by Init and InitCopy belong to their managed
// object; a record wrapped by InitPtr (the GUI's own event) never does.
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// Backs script event objects with native InputEvent records and registers the functions that
// scripts call on them. A managed object holds one record pointer; the bindings reach the record
// through ScriptingEvent and read or write its fields in place. Init and InitCopy enter a new
// record in a locked set, while InitPtr only stores the pointer. Cleanup looks in that set to
// decide whether to delete, so both ways of wrapping share one teardown. ExportEventBindings ties
// the script names to the functions and has to run before scripts can call them.
typedef ScriptingObjectWithIntPtrField<InputEvent> ScriptingEvent;

// The records managed events own. Finalisers run Cleanup on the collector's
// thread, so the set has a lock.
std::mutex s_OwnedLock;
// Returns the one shared set, built on the first call. Hold s_OwnedLock for as long as the
// reference is in use: the static's construction is thread-safe, but insert and erase are not.
std::unordered_set<InputEvent*>& OwnedEvents()
{
    static std::unordered_set<InputEvent*> s_Owned;
    return s_Owned;
}

// Builds a record and enters it in the owned set before the caller stores the pointer in a managed
// object. By the time Cleanup can see the pointer, the set already knows it.
InputEvent* NewOwnedEvent(const InputEvent* source)
{
    // A null source gives a default-constructed record, anything else a copy. This runs before the
    // lock is taken, so the lock covers only the insert.
    InputEvent* event = source != nullptr ? ORVIK_NEW(InputEvent, kMemInput)(*source) : ORVIK_NEW(InputEvent, kMemInput)();
    std::lock_guard<std::mutex> lock(s_OwnedLock);
    OwnedEvents().insert(event);
    return event;
}

void Event_CUSTOM_Init(MonoObject* self)
{
    ScriptingEvent(self).SetPtr(NewOwnedEvent(nullptr));
}

// Safe to repeat on one object: the first call ends by clearing the pointer, and a later one
// returns at the null test.
void Event_CUSTOM_Cleanup(MonoObject* self)
{
    ScriptingEvent event(self);
    InputEvent* record = event.GetPtr();
    if (record == nullptr)
        return;
    bool owned = false;
    {
        std::lock_guard<std::mutex> lock(s_OwnedLock);
        // erase returns how many entries it removed, 1 for a record from NewOwnedEvent and 0 for
        // one the set does not hold. Testing and removing in one step under the lock means only
        // one caller can get the 1, and so only one deletes.
        owned = OwnedEvents().erase(record) != 0;
    }
    // The delete runs after the lock is released and uses the same memory label as the allocation
    // in NewOwnedEvent.
    if (owned)
        ORVIK_DELETE(record, kMemInput);
    // An unowned record is merely detached here; its memory stays with whoever made it.
    event.SetPtr(nullptr);
}

void Event_CUSTOM_InitCopy(MonoObject* self, MonoObject* other)
{
    // The source is resolved first, so nothing is allocated or added to the set until there is a
    // record to copy.
    const InputEvent& source = ScriptingEvent(other).GetRef();
    ScriptingEvent(self).SetPtr(NewOwnedEvent(&source));
}

void Event_CUSTOM_InitPtr(MonoObject* self, intptr_t ptr)
{
    // The pointer is not entered in the owned set, which is what makes Cleanup leave the record
    // alone. The caller must keep the record alive while this object can still reach it.
    ScriptingEvent(self).SetPtr(reinterpret_cast<InputEvent*>(ptr));
}

// Reads the stored type as it is, whereas get_type asks the GUI state and may answer differently
// for the same record.
int Event_Get_Custom_PropRawType(MonoObject* self)
{
    return static_cast<int>(ScriptingEvent(self).GetRef().type);
}

int Event_Get_Custom_PropType(MonoObject* self)
{
    return IMGUI::GetEventType(GetGUIState(), ScriptingEvent(self).GetRef());
}

void Event_Set_Custom_PropType(MonoObject* self, int value)
{
    // Writes the stored type, the one get_rawType reads. Widening keeps the sign, so -1 stays -1
    // and the getter's cast back to int loses nothing.
    ScriptingEvent(self).GetRef().type = static_cast<int64_t>(value);
}

int Event_CUSTOM_GetTypeForControl(MonoObject* self, int controlID)
{
    // The answer depends on the control as well as on the event, so one record can give different
    // types for two control IDs.
    return IMGUI::GetEventTypeForControl(GetGUIState(), ScriptingEvent(self).GetRef(), controlID);
}

void Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition(MonoObject* self, const Vector2fIcall& value)
{
    ScriptingEvent(self).GetRef().mousePosition = value.ToVector2f();
}

void Event_CUSTOM_Internal_GetMousePosition(MonoObject* self, Vector2fIcall* value)
{
    // The result goes out through the pointer argument, as in Internal_GetMouseDelta, because the
    // script side passes vectors as Vector2fIcall.
    value->Set(ScriptingEvent(self).GetRef().mousePosition);
}

void Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta(MonoObject* self, const Vector2fIcall& value)
{
    ScriptingEvent(self).GetRef().delta = value.ToVector2f();
}

void Event_CUSTOM_Internal_GetMouseDelta(MonoObject* self, Vector2fIcall* value)
{
    value->Set(ScriptingEvent(self).GetRef().delta);
}

int Event_Get_Custom_PropButton(MonoObject* self)
{
    return ScriptingEvent(self).GetRef().button;
}
void Event_Set_Custom_PropButton(MonoObject* self, int value)
{
    ScriptingEvent(self).GetRef().button = value;
}
int Event_Get_Custom_PropModifiers(MonoObject* self)
{
    return ScriptingEvent(self).GetRef().modifiers;
}
void Event_Set_Custom_PropModifiers(MonoObject* self, int value)
{
    ScriptingEvent(self).GetRef().modifiers = value;
}
float Event_Get_Custom_PropPressure(MonoObject* self)
{
    return ScriptingEvent(self).GetRef().pressure;
}
void Event_Set_Custom_PropPressure(MonoObject* self, float value)
{
    ScriptingEvent(self).GetRef().pressure = value;
}
int Event_Get_Custom_PropClickCount(MonoObject* self)
{
    return ScriptingEvent(self).GetRef().clickCount;
}
void Event_Set_Custom_PropClickCount(MonoObject* self, int value)
{
    ScriptingEvent(self).GetRef().clickCount = value;
}
uint16_t Event_Get_Custom_PropCharacter(MonoObject* self)
{
    return ScriptingEvent(self).GetRef().character;
}
void Event_Set_Custom_PropCharacter(MonoObject* self, uint16_t value)
{
    ScriptingEvent(self).GetRef().character = value;
}

MonoString* Event_Get_Custom_PropCommandName(MonoObject* self)
{
    const InputEvent& event = ScriptingEvent(self).GetRef();
    // An event without a command has a null name, so a literal stands in and MonoStringNew is not
    // handed a null pointer.
    return MonoStringNew(event.commandString != nullptr ? event.commandString : "");
}

void Event_Set_Custom_PropCommandName(MonoObject* self, MonoString* value)
{
    InputEvent& event = ScriptingEvent(self).GetRef();
    // A null script string is handled as an empty name.
    const std::string text = value != nullptr ? MonoStringToCpp(value) : std::string();
    // A fresh copy through an event of its own, which owns and frees its name.
    InputEvent named;
    named.CommandStringEvent(text, false);
    // Only the name pointers change places, so the event's other fields stay untouched. The old
    // name leaves with the local, whose destructor runs at the end of the function.
    std::swap(event.commandString, named.commandString);
}

int Event_Get_Custom_PropKeyCode(MonoObject* self)
{
    return ScriptingEvent(self).GetRef().keycode;
}
void Event_Set_Custom_PropKeyCode(MonoObject* self, int value)
{
    // Only the low 16 bits are kept: 65549 (65536 + 13) is stored as 13.
    ScriptingEvent(self).GetRef().keycode = static_cast<uint16_t>(value);
}

void Event_CUSTOM_Internal_SetNativeEvent(intptr_t ptr)
{
    // Without a GUI state the call is dropped, unlike the bindings that use GetGUIState() and need
    // one to exist.
    if (GUIState* state = GetGUIStatePtr())
        state->Internal_SetManagedEvent(reinterpret_cast<void*>(ptr));
}

void Event_CUSTOM_Use(MonoObject* self)
{
    // Overwrites the stored type, so the previous type is lost and get_rawType reports kUsed from
    // then on.
    ScriptingEvent(self).GetRef().type = InputEvent::kUsed;
}

bool Event_CUSTOM_PopEvent(MonoObject* outEvent)
{
    // The target record is resolved before the queue is touched. PopEvent then fills that existing
    // record, so the object keeps the same pointer and its ownership does not change.
    InputEvent& event = ScriptingEvent(outEvent).GetRef();
    return GetGUIEventManager().PopEvent(event);
}

int Event_CUSTOM_GetEventCount()
{
    return GetGUIEventManager().GetEventCount();
}
} // namespace

// The cast drops the function's type, so the compiler cannot compare a binding's parameters with
// the script declaration. Change both together.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportEventBindings()
{
    static const Scripting::InternalCall s_EventBindings_InternalCalls[] = {
        {"OrvikEngine.Event::Init", ICALL(Event_CUSTOM_Init)},
        {"OrvikEngine.Event::Cleanup", ICALL(Event_CUSTOM_Cleanup)},
        {"OrvikEngine.Event::InitCopy", ICALL(Event_CUSTOM_InitCopy)},
        {"OrvikEngine.Event::InitPtr", ICALL(Event_CUSTOM_InitPtr)},
        {"OrvikEngine.Event::get_rawType", ICALL(Event_Get_Custom_PropRawType)},
        {"OrvikEngine.Event::get_type", ICALL(Event_Get_Custom_PropType)},
        {"OrvikEngine.Event::set_type", ICALL(Event_Set_Custom_PropType)},
        {"OrvikEngine.Event::GetTypeForControl", ICALL(Event_CUSTOM_GetTypeForControl)},
        {"OrvikEngine.Event::INTERNAL_CALL_Internal_SetMousePosition", ICALL(Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition)},
        {"OrvikEngine.Event::Internal_GetMousePosition", ICALL(Event_CUSTOM_Internal_GetMousePosition)},
        {"OrvikEngine.Event::INTERNAL_CALL_Internal_SetMouseDelta", ICALL(Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta)},
        {"OrvikEngine.Event::Internal_GetMouseDelta", ICALL(Event_CUSTOM_Internal_GetMouseDelta)},
        {"OrvikEngine.Event::get_button", ICALL(Event_Get_Custom_PropButton)},
        {"OrvikEngine.Event::set_button", ICALL(Event_Set_Custom_PropButton)},
        {"OrvikEngine.Event::get_modifiers", ICALL(Event_Get_Custom_PropModifiers)},
        {"OrvikEngine.Event::set_modifiers", ICALL(Event_Set_Custom_PropModifiers)},
        {"OrvikEngine.Event::get_pressure", ICALL(Event_Get_Custom_PropPressure)},
        {"OrvikEngine.Event::set_pressure", ICALL(Event_Set_Custom_PropPressure)},
        {"OrvikEngine.Event::get_clickCount", ICALL(Event_Get_Custom_PropClickCount)},
        {"OrvikEngine.Event::set_clickCount", ICALL(Event_Set_Custom_PropClickCount)},
        {"OrvikEngine.Event::get_character", ICALL(Event_Get_Custom_PropCharacter)},
        {"OrvikEngine.Event::set_character", ICALL(Event_Set_Custom_PropCharacter)},
        {"OrvikEngine.Event::get_commandName", ICALL(Event_Get_Custom_PropCommandName)},
        {"OrvikEngine.Event::set_commandName", ICALL(Event_Set_Custom_PropCommandName)},
        {"OrvikEngine.Event::get_keyCode", ICALL(Event_Get_Custom_PropKeyCode)},
        {"OrvikEngine.Event::set_keyCode", ICALL(Event_Set_Custom_PropKeyCode)},
        {"OrvikEngine.Event::Internal_SetNativeEvent", ICALL(Event_CUSTOM_Internal_SetNativeEvent)},
        {"OrvikEngine.Event::Use", ICALL(Event_CUSTOM_Use)},
        {"OrvikEngine.Event::PopEvent", ICALL(Event_CUSTOM_PopEvent)},
        {"OrvikEngine.Event::GetEventCount", ICALL(Event_CUSTOM_GetEventCount)},
    };
    // Adding or removing an entry stops the build until this number is changed too.
    static_assert(std::size(s_EventBindings_InternalCalls) == 30, "the file's 30 names");
    Scripting::RegisterInternalCalls(s_EventBindings_InternalCalls);
}
#undef ICALL
