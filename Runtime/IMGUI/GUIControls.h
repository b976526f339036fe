// The native controls of the immediate-mode GUI (label, button, toggle), the
// event filters every control sees the current event through, and the
// conversion of a script-side content.
#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class GUIState;
class GUIStyle;
struct GUIContent;
struct InputEvent;

namespace IMGUI
{
int GetEventType(const GUIState& state, const InputEvent& event);
int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID);

void GUILabel(GUIState& state, const RectT<float>& rect, GUIContent& content, GUIStyle& style);
bool GUIButton(GUIState& state, const RectT<float>& rect, GUIContent& content, GUIStyle& style);
bool GUIButton(GUIState& state, const RectT<float>& rect, GUIContent& content, GUIStyle& style, int controlID);
bool GUIToggle(GUIState& state, const RectT<float>& rect, bool value, GUIContent& content, GUIStyle& style);
bool GUIToggle(GUIState& state, const RectT<float>& rect, bool value, GUIContent& content, GUIStyle& style, int controlID);
} // namespace IMGUI

// Copies the script-side content's text and tooltip (a copy, so that a
// collection during the call cannot move them) and resolves its image.
void MonoGUIContentToNative(MonoObject* object, GUIContent& content);
// The scratch content filled from the object: valid until the next call.
GUIContent* MonoGUIContentToTempNative(MonoObject* object);
GUIContent& GetTempPrefixLabelGUIContent();
