// "OrvikEngine.GUI", "OrvikEngine.GUIUtility", "OrvikEngine.GUIClip" and
// "OrvikEngine.GUILayoutUtility": the script side of the immediate-mode GUI
// reaches the global GUI state, its clip stack and its windows. A style
// pointer argument of 0 raises the null-reference "GetRef" instead of being
// used.
#include <string>
#include <vector>

#include "External/CoreFoundation/CoreFoundation.h"
#include "PlatformDependent/Linux/Clipboard.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// Gives scripts access to the immediate-mode GUI: drawing state, controls, windows, control IDs,
// the clip stack and window layout. Most bindings fetch the global GUIState and read a field or
// pass it to an IMGUI function, so they keep no state of their own. Managed strings and content
// are converted on the way in, and native results are wrapped on the way out. Clip operations that
// change the stack also need the event being processed. Three export functions register the
// tables, and the GUIClip names travel in the GUIUtility table.
GUIStyle& StyleArgument(intptr_t pointer)
{
    // Zero is the only value caught here; any other number is taken to be the address of a live
    // GUIStyle, which the caller must guarantee.
    if (pointer == 0)
        Scripting::RaiseNullException("GetRef");
    return *reinterpret_cast<GUIStyle*>(pointer);
}

// Needs an event to be in progress, since m_CurrentEvent is dereferenced untested. Push, Pop,
// Reapply and SetMatrix depend on it, so they belong inside event handling.
InputEvent& CurrentEvent()
{
    return *GetGUIState().m_CurrentEvent;
}

// Null for no tooltip or an empty one.
MonoString* TooltipString(const UTF16String* tooltip)
{
    if (tooltip == nullptr || tooltip->length() == 0)
        return nullptr;
    // MonoStringNewUTF16 gets a pointer and no length, so the text is copied and a terminator
    // added: two units become three, the last one 0. The buffer only has to last until the managed
    // string is made.
    std::vector<uint16_t> terminated(tooltip->text.begin(), tooltip->text.end());
    terminated.push_back(0);
    return MonoStringNewUTF16(terminated.data());
}

// Wraps materials as well as skins. A null native object becomes a null script reference, without
// asking for a wrapper.
MonoObject* SkinObject(Object* skin)
{
    return skin != nullptr ? Scripting::ScriptingWrapperFor(skin) : nullptr;
}

// ---- GUI

void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf* value)
{
    *value = GetGUIState().m_OnGUIState.m_Color;
}
// The three colours are separate fields: setting this one leaves the background and content
// colours as they are. Components are stored without clamping.
void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf& value)
{
    GetGUIState().m_OnGUIState.m_Color = value;
}
void GUI_CUSTOM_INTERNAL_get_backgroundColor(ColorRGBAf* value)
{
    *value = GetGUIState().m_OnGUIState.m_BackgroundColor;
}
void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf& value)
{
    GetGUIState().m_OnGUIState.m_BackgroundColor = value;
}
void GUI_CUSTOM_INTERNAL_get_contentColor(ColorRGBAf* value)
{
    *value = GetGUIState().m_OnGUIState.m_ContentColor;
}
void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf& value)
{
    GetGUIState().m_OnGUIState.m_ContentColor = value;
}
bool GUI_Get_Custom_PropChanged()
{
    // The flag is stored as a number; whatever is not 0 reads as true, while the setter writes
    // just 1 or 0.
    return GetGUIState().m_OnGUIState.m_Changed != 0;
}
void GUI_Set_Custom_PropChanged(bool value)
{
    GetGUIState().m_OnGUIState.m_Changed = value ? 1 : 0;
}
bool GUI_Get_Custom_PropEnabled()
{
    return GetGUIState().m_OnGUIState.m_Enabled != 0;
}
void GUI_Set_Custom_PropEnabled(bool value)
{
    // Kept as 1 or 0 like m_Changed. This is the GUI's own enabled flag; GUIClip's get_enabled
    // asks the clip stack instead.
    GetGUIState().m_OnGUIState.m_Enabled = value ? 1 : 0;
}
int GUI_Get_Custom_PropDepth()
{
    // The depth scripts assign, not the nesting count that Internal_GetGUIDepth returns from
    // m_OnGUIDepth.
    return GetGUIState().m_OnGUIState.m_Depth;
}
void GUI_Set_Custom_PropDepth(int value)
{
    GetGUIState().m_OnGUIState.m_Depth = value;
}

MonoString* GUI_CUSTOM_Internal_GetTooltip()
{
    const OnGUIState& state = GetGUIState().m_OnGUIState;
    // The test is on the pointer, not on the text. A mouse tooltip that exists but is empty still
    // wins: TooltipString turns it into null and the key tooltip is not looked at. Only a null
    // mouse tooltip lets the key tooltip answer.
    if (state.m_MouseTooltip != nullptr)
        return TooltipString(state.m_MouseTooltip);
    return TooltipString(state.m_KeyTooltip);
}

void GUI_CUSTOM_Internal_SetTooltip(MonoString* value)
{
    // The std::string behind c_str() is a temporary that lives until the end of this declaration,
    // so the pointer must not be kept beyond it. A null script string becomes a literal.
    const UTF16String tooltip(value != nullptr ? MonoStringToCpp(value).c_str() : "");
    OnGUIState& state = GetGUIState().m_OnGUIState;
    // Both tooltips get the same text, so Internal_GetTooltip gives the same answer whichever of
    // the two it picks.
    state.SetMouseTooltip(tooltip);
    state.SetKeyTooltip(tooltip);
}

MonoString* GUI_CUSTOM_Internal_GetMouseTooltip()
{
    // Does not fall back to the key tooltip, unlike Internal_GetTooltip.
    return TooltipString(GetGUIState().m_OnGUIState.m_MouseTooltip);
}

void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const RectT<float>& position, MonoObject* content, intptr_t style)
{
    // The style is resolved in a statement of its own because C++ does not fix the order in which
    // call arguments are evaluated. A zero style therefore raises before the content is converted
    // or anything is drawn. DoButton and DoToggle do the same.
    GUIStyle& target = StyleArgument(style);
    IMGUI::GUILabel(GetGUIState(), position, *MonoGUIContentToTempNative(content), target);
}

bool GUI_CUSTOM_INTERNAL_CALL_DoButton(const RectT<float>& position, MonoObject* content, intptr_t style)
{
    GUIStyle& target = StyleArgument(style);
    return IMGUI::GUIButton(GetGUIState(), position, *MonoGUIContentToTempNative(content), target);
}

bool GUI_CUSTOM_INTERNAL_CALL_DoToggle(const RectT<float>& position, int id, bool value, MonoObject* content, intptr_t style)
{
    GUIStyle& target = StyleArgument(style);
    // The script passes the id before the value, but GUIToggle takes it last. The result is the
    // toggle's state as GUIToggle returns it; nothing is stored here.
    return IMGUI::GUIToggle(GetGUIState(), position, value, *MonoGUIContentToTempNative(content), target, id);
}

void GUI_CUSTOM_InitializeGUIClipTexture()
{
    InitializeGUIClipTexture();
}

MonoObject* GUI_Get_Custom_PropBlendMaterial()
{
    // Null reaches the script if there is no blend material, since SkinObject tests before
    // wrapping.
    return SkinObject(GetGUIBlendMaterial());
}

MonoObject* GUI_Get_Custom_PropBlitMaterial()
{
    return SkinObject(GetGUIBlitMaterial());
}

void GUI_CUSTOM_SetNextControlName(MonoString* name)
{
    // Names the next keyboard control, so the script has to call this before it makes that
    // control. A null name is passed on as an empty one.
    GetGUIState().m_OnGUIState.SetNameOfNextKeyboardControl(name != nullptr ? MonoStringToCpp(name) : std::string());
}

MonoString* GUI_CUSTOM_GetNameOfFocusedControl()
{
    return MonoStringNew(GetGUIState().GetNameOfFocusedControl());
}

void GUI_CUSTOM_FocusControl(MonoString* name)
{
    // Null and empty names take the same path; FocusKeyboardControl decides what an empty name
    // means.
    GetGUIState().FocusKeyboardControl(name != nullptr ? MonoStringToCpp(name) : std::string());
}

// Answers from a user preference and inverts it: a stored true gives false. CoreFoundation reports
// false for a missing key, so without the preference the answer is true.
bool GUI_Get_Custom_PropUsePageScrollbars()
{
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, "AppleScrollerPagingBehavior", kCFStringEncodingASCII);
    Boolean exists = false;
    const bool paging = CFPreferencesGetAppBooleanValue(key, kCFPreferencesAnyApplication, &exists);
    // The key came from a Create function, so this code owns a reference and has to release it.
    // The lookup is finished by now.
    CFRelease(key);
    return !paging;
}

// Does nothing here, yet stays in the table so that the script's call finds a function to run.
void GUI_CUSTOM_InternalRepaintEditorWindow() {}

// The style and skin stay managed objects and go straight to IMGUI::DoWindow, so the zero test in
// StyleArgument plays no part. The returned rectangle is the one DoWindow reports, which the
// script should use in place of the one it sent.
RectT<float> GUI_CUSTOM_INTERNAL_CALL_DoWindow(int id, const RectT<float>& clientRect, MonoObject* func, MonoObject* title,
                                               MonoObject* style, MonoObject* skin, bool forceRectOnLayout)
{
    return IMGUI::DoWindow(GetGUIState(), id, clientRect, func, *MonoGUIContentToTempNative(title), style, skin, forceRectOnLayout, false);
}

RectT<float> GUI_CUSTOM_INTERNAL_CALL_DoModalWindow(int id, const RectT<float>& clientRect, MonoObject* func, MonoObject* content,
                                                    MonoObject* style, MonoObject* skin)
{
    // Shares IMGUI::DoWindow with the ordinary window. The two trailing flags make the difference:
    // the rectangle is forced on layout whatever the caller wants, and the last flag, false for
    // ordinary windows, is true for modal ones.
    return IMGUI::DoWindow(GetGUIState(), id, clientRect, func, *MonoGUIContentToTempNative(content), style, skin, true, true);
}

void GUI_CUSTOM_INTERNAL_CALL_DragWindow(const RectT<float>& position)
{
    IMGUI::DragWindow(GetGUIState(), position);
}

void GUI_CUSTOM_BringWindowToFront(int windowID)
{
    IMGUI::BringWindowToFront(GetGUIState(), windowID);
}

void GUI_CUSTOM_BringWindowToBack(int windowID)
{
    IMGUI::BringWindowToBack(GetGUIState(), windowID);
}

void GUI_CUSTOM_FocusWindow(int windowID)
{
    IMGUI::FocusWindow(GetGUIState(), windowID);
}

void GUI_CUSTOM_UnfocusWindow()
{
    // Unfocusing is a focus request for -1, the id that stands for no window. A window should
    // therefore not use -1 as its own id.
    IMGUI::FocusWindow(GetGUIState(), -1);
}

void GUI_CUSTOM_Internal_BeginWindows()
{
    // The flags are fixed here and scripts cannot choose them. Internal_EndWindows is the matching
    // call that closes what this opens.
    IMGUI::BeginWindows(GetGUIState(), false, true);
}

void GUI_CUSTOM_Internal_EndWindows()
{
    IMGUI::EndWindows(GetGUIState(), true);
}

// ---- GUIUtility

int GUIUtility_CUSTOM_GetControlID(int hint, int focus)
{
    // The focus number is cast without a range check, so the script side must send a valid
    // FocusType value.
    return GetGUIState().GetControlID(hint, static_cast<FocusType>(focus));
}

int GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focus, const RectT<float>& rect)
{
    // Uses the GetControlID overload that also takes the control's rectangle; the hint and focus
    // are handled as in GetControlID.
    return GetGUIState().GetControlID(hint, static_cast<FocusType>(focus), rect);
}

int GUIUtility_CUSTOM_GetPermanentControlID()
{
    // Draws from the unique-ID counter in the eternal state, so it needs neither hint nor focus
    // type and is separate from the GetControlID route.
    return GetGUIState().m_EternalGUIState->GetNextUniqueID();
}

int GUIUtility_CUSTOM_Internal_GetHotControl()
{
    // The hot control sits in the eternal state, reached by pointer, while the keyboard control
    // sits in m_MultiFrameGUIState. Setting one does not touch the other.
    return GetGUIState().m_EternalGUIState->m_HotControl;
}

void GUIUtility_CUSTOM_Internal_SetHotControl(int value)
{
    GetGUIState().m_EternalGUIState->m_HotControl = value;
}

int GUIUtility_Get_Custom_PropKeyboardControl()
{
    return GetGUIState().m_MultiFrameGUIState.m_KeyboardControl;
}

void GUIUtility_Set_Custom_PropKeyboardControl(int value)
{
    // Stores the id directly, without checking that such a control exists. FocusControl is the
    // route that goes by name.
    GetGUIState().m_MultiFrameGUIState.m_KeyboardControl = value;
}

void GUIUtility_CUSTOM_UpdateUndoName() {}

void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(bool value)
{
    // The manager may be absent; the value is then dropped and not kept for later.
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->SetDidGUIWindowsEatLastEvent(value);
}

MonoString* GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    return MonoStringNew(GetCopyBuffer());
}

void GUIUtility_Set_Custom_PropSystemCopyBuffer(MonoString* value)
{
    // Null is written as empty text, so assigning null replaces what the clipboard held.
    SetCopyBuffer(value != nullptr ? MonoStringToCpp(value) : std::string());
}

MonoObject* GUIUtility_CUSTOM_Internal_GetDefaultSkin(int skinMode)
{
    // The mode is passed on unchecked, and a missing skin comes back as null.
    return SkinObject(GetDefaultSkin(skinMode));
}

MonoObject* GUIUtility_CUSTOM_Internal_GetBuiltinSkin(int skin)
{
    return SkinObject(GetBuiltinSkin(skin));
}

// Registered but empty: the native side has no work to do when a script leaves the GUI this way.
void GUIUtility_CUSTOM_Internal_ExitGUI() {}

int GUIUtility_CUSTOM_Internal_GetGUIDepth()
{
    return GetGUIState().m_OnGUIDepth;
}

bool GUIUtility_Get_Custom_PropMouseUsed()
{
    // Lives on GUIState itself, not in the m_OnGUIState part that holds the changed and enabled
    // flags. Like them, it is a number read as a bool.
    return GetGUIState().m_MouseUsed != 0;
}

void GUIUtility_Set_Custom_PropMouseUsed(bool value)
{
    GetGUIState().m_MouseUsed = value ? 1 : 0;
}

bool GUIUtility_Get_Custom_PropHasModalWindow()
{
    const IMGUI::GUIWindowState* windows = GetGUIState().m_MultiFrameGUIState.m_Windows;
    // The window state can be null, and && makes sure it is tested before m_ModalWindow is read.
    // No window state counts as no modal window.
    return windows != nullptr && windows->m_ModalWindow != nullptr;
}

bool GUIUtility_Get_Custom_PropTextFieldInput()
{
    // This flag belongs to the input manager, so it is separate from the keyboard control kept in
    // the GUI state.
    return GetInputManager().GetTextFieldInput();
}

void GUIUtility_Set_Custom_PropTextFieldInput(bool value)
{
    GetInputManager().SetTextFieldInput(value);
}

// ---- GUIClip

GUIClipState& Clips()
{
    // The clip stack is part of the GUI state, so the reference is fetched anew for each call and
    // follows whichever state is current.
    return GetGUIState().m_ClipState;
}

// The scroll offset arrives by value and the render offset by reference. The script declaration
// has to match this exactly, because the registration cast hides a mismatch.
void GUIClip_CUSTOM_INTERNAL_CALL_Push(const RectT<float>& screenRect, Vector2fIcall scrollOffset, const Vector2fIcall& renderOffset,
                                       bool resetOffset)
{
    // The event goes along because changing the clip involves it, as it does for Pop, Reapply and
    // SetMatrix; the plain queries take none. Each Push needs a later Pop, or the clip stays in
    // force for what follows.
    Clips().Push(CurrentEvent(), screenRect, scrollOffset.ToVector2f(), renderOffset.ToVector2f(), resetOffset);
}

void GUIClip_CUSTOM_Pop()
{
    Clips().Pop(CurrentEvent());
}

RectT<float> GUIClip_CUSTOM_GetTopRect()
{
    return Clips().GetTopRect();
}

bool GUIClip_Get_Custom_PropEnabled()
{
    return Clips().GetEnabled();
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2fIcall& pos)
{
    // The argument is both input and output: it is read and converted first, then overwritten with
    // the result. The rectangle version and both Clip bindings work the same way, so a caller that
    // needs the original must keep a copy.
    pos.Set(Clips().Unclip(pos.ToVector2f()));
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect(RectT<float>& rect)
{
    rect = Clips().Unclip(rect);
}

void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2fIcall& absolutePos)
{
    // The inverse direction of Unclip: an absolute position goes in, and the caller's variable
    // then holds the clipped one.
    absolutePos.Set(Clips().Clip(absolutePos.ToVector2f()));
}

void GUIClip_CUSTOM_INTERNAL_CALL_Internal_Clip_Rect(RectT<float>& absoluteRect)
{
    absoluteRect = Clips().Clip(absoluteRect);
}

RectT<float> GUIClip_Get_Custom_PropTopmostRect()
{
    // A different query from GetTopRect despite the similar name, as is get_visibleRect; the three
    // are not interchangeable.
    return Clips().GetTopMostPhysicalRect();
}

void GUIClip_CUSTOM_Reapply()
{
    Clips().Reapply(CurrentEvent());
}

// A 64-byte struct goes back through the hidden result pointer.
Matrix4x4f GUIClip_CUSTOM_GetMatrix()
{
    return Clips().GetMatrix();
}

void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f& m)
{
    // Setting the matrix takes the current event, while GetMatrix only reads and can do without
    // one.
    Clips().SetMatrix(CurrentEvent(), m);
}

RectT<float> GUIClip_Get_Custom_PropVisibleRect()
{
    return Clips().GetVisibleRect();
}

void GUIClip_CUSTOM_Internal_GetAbsoluteMousePosition(Vector2fIcall* output)
{
    output->Set(Clips().GetAbsoluteMousePosition());
}

// ---- GUILayoutUtility

RectT<float> GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int windowID)
{
    return IMGUI::GetWindowRect(GetGUIState(), windowID);
}

void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int windowID, const RectT<float>& r)
{
    // Uses the layout variant of the move, which is handed the id and the new rectangle;
    // Internal_GetWindowRect reads a window's rectangle by the same id.
    IMGUI::MoveWindowFromLayout(GetGUIState(), windowID, r);
}

RectT<float> GUILayoutUtility_CUSTOM_GetWindowsBounds()
{
    return IMGUI::GetWindowsBounds(GetGUIState());
}
} // namespace

// Turns a binding into the untyped pointer the tables hold. The bindings have internal linkage, so
// a function left out of its table cannot be reached from scripts.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportGUI()
{
    static const Scripting::InternalCall s_GUI_InternalCalls[] = {
        {"OrvikEngine.GUI::INTERNAL_get_color", ICALL(GUI_CUSTOM_INTERNAL_get_color)},
        {"OrvikEngine.GUI::INTERNAL_set_color", ICALL(GUI_CUSTOM_INTERNAL_set_color)},
        {"OrvikEngine.GUI::INTERNAL_get_backgroundColor", ICALL(GUI_CUSTOM_INTERNAL_get_backgroundColor)},
        {"OrvikEngine.GUI::INTERNAL_set_backgroundColor", ICALL(GUI_CUSTOM_INTERNAL_set_backgroundColor)},
        {"OrvikEngine.GUI::INTERNAL_get_contentColor", ICALL(GUI_CUSTOM_INTERNAL_get_contentColor)},
        {"OrvikEngine.GUI::INTERNAL_set_contentColor", ICALL(GUI_CUSTOM_INTERNAL_set_contentColor)},
        {"OrvikEngine.GUI::get_changed", ICALL(GUI_Get_Custom_PropChanged)},
        {"OrvikEngine.GUI::set_changed", ICALL(GUI_Set_Custom_PropChanged)},
        {"OrvikEngine.GUI::get_enabled", ICALL(GUI_Get_Custom_PropEnabled)},
        {"OrvikEngine.GUI::set_enabled", ICALL(GUI_Set_Custom_PropEnabled)},
        {"OrvikEngine.GUI::get_depth", ICALL(GUI_Get_Custom_PropDepth)},
        {"OrvikEngine.GUI::set_depth", ICALL(GUI_Set_Custom_PropDepth)},
        {"OrvikEngine.GUI::Internal_GetTooltip", ICALL(GUI_CUSTOM_Internal_GetTooltip)},
        {"OrvikEngine.GUI::Internal_SetTooltip", ICALL(GUI_CUSTOM_Internal_SetTooltip)},
        {"OrvikEngine.GUI::Internal_GetMouseTooltip", ICALL(GUI_CUSTOM_Internal_GetMouseTooltip)},
        {"OrvikEngine.GUI::INTERNAL_CALL_DoLabel", ICALL(GUI_CUSTOM_INTERNAL_CALL_DoLabel)},
        {"OrvikEngine.GUI::INTERNAL_CALL_DoButton", ICALL(GUI_CUSTOM_INTERNAL_CALL_DoButton)},
        {"OrvikEngine.GUI::INTERNAL_CALL_DoToggle", ICALL(GUI_CUSTOM_INTERNAL_CALL_DoToggle)},
        {"OrvikEngine.GUI::InitializeGUIClipTexture", ICALL(GUI_CUSTOM_InitializeGUIClipTexture)},
        {"OrvikEngine.GUI::get_blendMaterial", ICALL(GUI_Get_Custom_PropBlendMaterial)},
        {"OrvikEngine.GUI::get_blitMaterial", ICALL(GUI_Get_Custom_PropBlitMaterial)},
        {"OrvikEngine.GUI::SetNextControlName", ICALL(GUI_CUSTOM_SetNextControlName)},
        {"OrvikEngine.GUI::GetNameOfFocusedControl", ICALL(GUI_CUSTOM_GetNameOfFocusedControl)},
        {"OrvikEngine.GUI::FocusControl", ICALL(GUI_CUSTOM_FocusControl)},
        {"OrvikEngine.GUI::get_usePageScrollbars", ICALL(GUI_Get_Custom_PropUsePageScrollbars)},
        {"OrvikEngine.GUI::InternalRepaintEditorWindow", ICALL(GUI_CUSTOM_InternalRepaintEditorWindow)},
        {"OrvikEngine.GUI::INTERNAL_CALL_DoWindow", ICALL(GUI_CUSTOM_INTERNAL_CALL_DoWindow)},
        {"OrvikEngine.GUI::INTERNAL_CALL_DoModalWindow", ICALL(GUI_CUSTOM_INTERNAL_CALL_DoModalWindow)},
        {"OrvikEngine.GUI::INTERNAL_CALL_DragWindow", ICALL(GUI_CUSTOM_INTERNAL_CALL_DragWindow)},
        {"OrvikEngine.GUI::BringWindowToFront", ICALL(GUI_CUSTOM_BringWindowToFront)},
        {"OrvikEngine.GUI::BringWindowToBack", ICALL(GUI_CUSTOM_BringWindowToBack)},
        {"OrvikEngine.GUI::FocusWindow", ICALL(GUI_CUSTOM_FocusWindow)},
        {"OrvikEngine.GUI::UnfocusWindow", ICALL(GUI_CUSTOM_UnfocusWindow)},
        {"OrvikEngine.GUI::Internal_BeginWindows", ICALL(GUI_CUSTOM_Internal_BeginWindows)},
        {"OrvikEngine.GUI::Internal_EndWindows", ICALL(GUI_CUSTOM_Internal_EndWindows)},
    };
    // Counts the entries at compile time, so a line lost or added by accident fails the build. It
    // does not check that a name is paired with the right function.
    static_assert(std::size(s_GUI_InternalCalls) == 35, "the file's 35 names");
    Scripting::RegisterInternalCalls(s_GUI_InternalCalls);
}

void ExportGUIUtility()
{
    // Holds two classes: 20 GUIUtility names followed by 14 GUIClip names, 34 in all. GUIClip has
    // no export function of its own, so skipping this one would leave its calls unregistered too.
    static const Scripting::InternalCall s_GUIUtility_InternalCalls[] = {
        {"OrvikEngine.GUIUtility::GetControlID", ICALL(GUIUtility_CUSTOM_GetControlID)},
        {"OrvikEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2",
         ICALL(GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2)},
        {"OrvikEngine.GUIUtility::GetPermanentControlID", ICALL(GUIUtility_CUSTOM_GetPermanentControlID)},
        {"OrvikEngine.GUIUtility::Internal_GetHotControl", ICALL(GUIUtility_CUSTOM_Internal_GetHotControl)},
        {"OrvikEngine.GUIUtility::Internal_SetHotControl", ICALL(GUIUtility_CUSTOM_Internal_SetHotControl)},
        {"OrvikEngine.GUIUtility::get_keyboardControl", ICALL(GUIUtility_Get_Custom_PropKeyboardControl)},
        {"OrvikEngine.GUIUtility::set_keyboardControl", ICALL(GUIUtility_Set_Custom_PropKeyboardControl)},
        {"OrvikEngine.GUIUtility::UpdateUndoName", ICALL(GUIUtility_CUSTOM_UpdateUndoName)},
        {"OrvikEngine.GUIUtility::SetDidGUIWindowsEatLastEvent", ICALL(GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent)},
        {"OrvikEngine.GUIUtility::get_systemCopyBuffer", ICALL(GUIUtility_Get_Custom_PropSystemCopyBuffer)},
        {"OrvikEngine.GUIUtility::set_systemCopyBuffer", ICALL(GUIUtility_Set_Custom_PropSystemCopyBuffer)},
        {"OrvikEngine.GUIUtility::Internal_GetDefaultSkin", ICALL(GUIUtility_CUSTOM_Internal_GetDefaultSkin)},
        {"OrvikEngine.GUIUtility::Internal_GetBuiltinSkin", ICALL(GUIUtility_CUSTOM_Internal_GetBuiltinSkin)},
        {"OrvikEngine.GUIUtility::Internal_ExitGUI", ICALL(GUIUtility_CUSTOM_Internal_ExitGUI)},
        {"OrvikEngine.GUIUtility::Internal_GetGUIDepth", ICALL(GUIUtility_CUSTOM_Internal_GetGUIDepth)},
        {"OrvikEngine.GUIUtility::get_mouseUsed", ICALL(GUIUtility_Get_Custom_PropMouseUsed)},
        {"OrvikEngine.GUIUtility::set_mouseUsed", ICALL(GUIUtility_Set_Custom_PropMouseUsed)},
        {"OrvikEngine.GUIUtility::get_hasModalWindow", ICALL(GUIUtility_Get_Custom_PropHasModalWindow)},
        {"OrvikEngine.GUIUtility::get_textFieldInput", ICALL(GUIUtility_Get_Custom_PropTextFieldInput)},
        {"OrvikEngine.GUIUtility::set_textFieldInput", ICALL(GUIUtility_Set_Custom_PropTextFieldInput)},
        {"OrvikEngine.GUIClip::INTERNAL_CALL_Push", ICALL(GUIClip_CUSTOM_INTERNAL_CALL_Push)},
        {"OrvikEngine.GUIClip::Pop", ICALL(GUIClip_CUSTOM_Pop)},
        {"OrvikEngine.GUIClip::GetTopRect", ICALL(GUIClip_CUSTOM_GetTopRect)},
        {"OrvikEngine.GUIClip::get_enabled", ICALL(GUIClip_Get_Custom_PropEnabled)},
        {"OrvikEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2", ICALL(GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2)},
        {"OrvikEngine.GUIClip::INTERNAL_CALL_Unclip_Rect", ICALL(GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect)},
        {"OrvikEngine.GUIClip::INTERNAL_CALL_Clip_Vector2", ICALL(GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2)},
        {"OrvikEngine.GUIClip::INTERNAL_CALL_Internal_Clip_Rect", ICALL(GUIClip_CUSTOM_INTERNAL_CALL_Internal_Clip_Rect)},
        {"OrvikEngine.GUIClip::get_topmostRect", ICALL(GUIClip_Get_Custom_PropTopmostRect)},
        {"OrvikEngine.GUIClip::Reapply", ICALL(GUIClip_CUSTOM_Reapply)},
        {"OrvikEngine.GUIClip::GetMatrix", ICALL(GUIClip_CUSTOM_GetMatrix)},
        {"OrvikEngine.GUIClip::INTERNAL_CALL_SetMatrix", ICALL(GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix)},
        {"OrvikEngine.GUIClip::get_visibleRect", ICALL(GUIClip_Get_Custom_PropVisibleRect)},
        {"OrvikEngine.GUIClip::Internal_GetAbsoluteMousePosition", ICALL(GUIClip_CUSTOM_Internal_GetAbsoluteMousePosition)},
    };
    static_assert(std::size(s_GUIUtility_InternalCalls) == 34, "the file's 34 names");
    Scripting::RegisterInternalCalls(s_GUIUtility_InternalCalls);
}

void ExportGUILayoutUtility()
{
    // The names must match the script class and method exactly, including the INTERNAL_CALL_
    // prefix on the variant that takes its rectangle by reference. This short table has no count
    // check.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.GUILayoutUtility::Internal_GetWindowRect", ICALL(GUILayoutUtility_CUSTOM_Internal_GetWindowRect)},
        {"OrvikEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
         ICALL(GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow)},
        {"OrvikEngine.GUILayoutUtility::GetWindowsBounds", ICALL(GUILayoutUtility_CUSTOM_GetWindowsBounds)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
