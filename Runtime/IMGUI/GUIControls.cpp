/*
 * Runs label, button and toggle for one event at a time, and converts managed GUIContent objects
 * into native ones. A button or toggle first filters the event type for its control ID, then
 * either draws on repaint or passes the event to a shared click handler. A press spans several
 * events, so the handler remembers it in the eternal state's hot control, while the change flag
 * and tooltip go to the per-OnGUI state. The converted contents live in static objects that are
 * reused between calls.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIUtility.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kButtonHint = 2001146706;
const int kToggleHint = static_cast<int>(0x95A3A774u);

GUIContent s_TempGUIContent;
GUIContent s_TempPrefixLabelGUIContent;

// The types GetEventType drops while the pointer is outside the clip region; kMouseMove and
// kMouseDrag are not among them.
bool IsMouseClass(int64_t t)
{
    return t == InputEvent::kMouseDown || t == InputEvent::kMouseUp || t == InputEvent::kDragUpdated || t == InputEvent::kDragPerform ||
           t == InputEvent::kUnnamedMouseType;
}

// The shared event handling of button and toggle: 1 clicked, 0 not.
bool HandleClickable(GUIState& state, const RectT<float>& rect, int id)
{
    InputEvent& e = *state.m_CurrentEvent;
    EternalGUIState& eternal = *state.m_EternalGUIState;
    switch (IMGUI::GetEventTypeForControl(state, e, id))
    {
    case InputEvent::kMouseDown:
        if (IMGUI::RectContains(rect, e.mousePosition))
        {
            // Becoming hot ties the later drag and release to this control, even when the pointer
            // has left its rectangle by then.
            eternal.m_HotControl = id;
            e.type = InputEvent::kUsed;
        }
        return false;
    case InputEvent::kMouseUp:
        if (eternal.m_HotControl != id)
            return false;
        // Released before the rectangle is tested, so letting go outside ends the press without a
        // click.
        eternal.m_HotControl = 0;
        e.type = InputEvent::kUsed;
        if (!IMGUI::RectContains(rect, e.mousePosition))
            return false;
        state.m_OnGUIState.m_Changed = 1;
        return true;
    case InputEvent::kMouseDrag:
        if (eternal.m_HotControl == id)
            e.type = InputEvent::kUsed;
        return false;
    case InputEvent::kKeyDown:
        // Needs keyboard focus only: the click happens on the key press itself and leaves the hot
        // control alone.
        if (e.keycode == 32 && state.m_MultiFrameGUIState.m_KeyboardControl == id)
        {
            e.type = InputEvent::kUsed;
            state.m_OnGUIState.m_Changed = 1;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// A managed string as UTF-16 code units, copied.
void CopyManagedString(MonoObject* string, UTF16String& out)
{
    // Cleared first, so a null or empty managed string leaves no text from an earlier use.
    out.text.clear();
    if (string == nullptr)
        return;
    const char* base = reinterpret_cast<const char*>(string);
    int32_t length = 0;
    std::memcpy(&length, base + Scripting::kStringLengthOffset, sizeof(length));
    if (length <= 0)
        return;
    const UInt16* chars = reinterpret_cast<const UInt16*>(base + Scripting::kStringCharsOffset);
    out.text.assign(chars, chars + length);
}

// Reads the index-th pointer-sized slot after the object header; with 8-byte pointers, index 2
// lies 16 bytes past it. The object must not be null, and the indices used must match the managed
// class's field layout.
MonoObject* ReferenceField(MonoObject* object, int index)
{
    MonoObject* value = nullptr;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + Scripting::kObjectHeaderSize + index * sizeof(void*), sizeof(value));
    return value;
}
} // namespace

namespace IMGUI
{
int GetEventType(const GUIState& state, const InputEvent& event)
{
    const int t = static_cast<int>(event.type);
    // A disabled GUI still lays out and repaints, but other events not already used become
    // kIgnore.
    if (state.m_OnGUIState.m_Enabled == 0)
        return t == InputEvent::kRepaint || t == InputEvent::kLayout || t == InputEvent::kUsed ? t : InputEvent::kIgnore;
    if (!state.m_ClipState.GetEnabled() && IsMouseClass(t))
        return InputEvent::kIgnore;
    return t;
}

int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID)
{
    const int hot = state.m_EternalGUIState->m_HotControl;
    // While no control is hot, all controls are filtered alike and the ID plays no part.
    if (hot == 0)
        return GetEventType(state, event);
    const int t = static_cast<int>(event.type);
    const bool disabled = state.m_OnGUIState.m_Enabled == 0;
    const bool outside = !state.m_ClipState.GetEnabled();
    switch (t)
    {
    case InputEvent::kKeyDown:
    case InputEvent::kKeyUp:
    case InputEvent::kScrollWheel:
        // Outside the clip region, keys and the wheel still reach the hot control and the one with
        // keyboard focus.
        if (disabled || (outside && controlID != hot && controlID != state.m_MultiFrameGUIState.m_KeyboardControl))
            return InputEvent::kIgnore;
        return t;
    case InputEvent::kMouseDown:
    case InputEvent::kMouseUp:
    case InputEvent::kMouseMove:
    case InputEvent::kMouseDrag:
        if (disabled)
            return InputEvent::kIgnore;
        // Lets a press finish outside the region: with control 7 hot, a release there stays
        // kMouseUp for 7 and is kIgnore for 8.
        if (outside)
            return controlID == hot ? t : InputEvent::kIgnore;
        return t;
    default:
        return t;
    }
}

void GUILabel(GUIState& state, const RectT<float>& rect, GUIContent& content, GUIStyle& style)
{
    const InputEvent& e = *state.m_CurrentEvent;
    if (e.type != InputEvent::kRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    // The pointer must be over the label and also in the visible part of the region, since a label
    // may be partly scrolled out of view. Both rectangles are local, like the event's mouse
    // position.
    if (content.m_Tooltip.length() != 0 && IMGUI::RectContains(rect, e.mousePosition) &&
        IMGUI::RectContains(state.m_ClipState.GetVisibleRect(), e.mousePosition))
        state.m_OnGUIState.SetMouseTooltip(content.m_Tooltip);
}

bool GUIButton(GUIState& state, const RectT<float>& rect, GUIContent& content, GUIStyle& style)
{
    // The ID is requested for every event, whatever its type, before any filtering.
    return GUIButton(state, rect, content, style, state.GetControlID(kButtonHint, kPassive, rect));
}

bool GUIButton(GUIState& state, const RectT<float>& rect, GUIContent& content, GUIStyle& style, int controlID)
{
    // Repaint passes the filter even for a disabled GUI, so the button is still drawn.
    if (GetEventTypeForControl(state, *state.m_CurrentEvent, controlID) == InputEvent::kRepaint)
    {
        style.Draw(state, rect, content, controlID, false);
        return false;
    }
    return HandleClickable(state, rect, controlID);
}

bool GUIToggle(GUIState& state, const RectT<float>& rect, bool value, GUIContent& content, GUIStyle& style)
{
    return GUIToggle(state, rect, value, content, style, state.GetControlID(kToggleHint, kPassive, rect));
}

bool GUIToggle(GUIState& state, const RectT<float>& rect, bool value, GUIContent& content, GUIStyle& style, int controlID)
{
    if (GetEventTypeForControl(state, *state.m_CurrentEvent, controlID) == InputEvent::kRepaint)
    {
        style.Draw(state, rect, content, controlID, value);
        return value;
    }
    // The toggle stores nothing: the caller must keep the returned value and pass it in next time.
    // A click returns the opposite of value, anything else value itself.
    return HandleClickable(state, rect, controlID) ? !value : value;
}
} // namespace IMGUI

void MonoGUIContentToNative(MonoObject* object, GUIContent& content)
{
    if (object == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        // The content may be the shared temporary, so it is emptied to keep an earlier control's
        // text or image from showing.
        content.m_Text.text.clear();
        content.m_Tooltip.text.clear();
        content.m_Image = 0;
        return;
    }
    // Copied, not borrowed: the managed strings may move if a collection
    // runs while the call uses them.
    CopyManagedString(ReferenceField(object, 0), content.m_Text);
    // In the managed object the image is slot 1 and the tooltip slot 2, unlike the member order of
    // the native struct.
    CopyManagedString(ReferenceField(object, 2), content.m_Tooltip);
    MonoObject* image = ReferenceField(object, 1);
    // A wrapper may have no native object behind it; the image is then 0, the same as no image.
    Object* native = image != nullptr ? static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(image)) : nullptr;
    content.m_Image = native != nullptr ? native->GetInstanceID() : 0;
}

// The result points to one static object that the next call overwrites, so use it before
// converting another content and do not free it.
GUIContent* MonoGUIContentToTempNative(MonoObject* object)
{
    MonoGUIContentToNative(object, s_TempGUIContent);
    return &s_TempGUIContent;
}

// Separate from the other temporary, so converting a control's content does not overwrite the
// prefix label.
GUIContent& GetTempPrefixLabelGUIContent()
{
    return s_TempPrefixLabelGUIContent;
}
