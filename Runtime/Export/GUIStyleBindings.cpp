// "OrvikEngine.GUIStyleState", "OrvikEngine.RectOffset" and
// "OrvikEngine.GUIStyle": pointer-field objects over the native records. A
// managed state or offset built on a record inside a style borrows it; the
// managed side never cleans those up. Every pointer a call receives, whether
// a pointer field, a style pointer argument or an address to copy from, is
// tested: a null one raises the null-reference "GetRef"; a state or offset
// index outside the style's tables raises before anything is touched.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/RectOffset.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/Serialization/TransferPPtrToMonoObject.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// Bridges managed GUI style objects to native records: each wrapper reads or writes the pointer
// field of the managed object it is built on. GetRef raises on a null pointer, while GetPtr hands
// null back, so the accessors use the first and the Cleanup calls the second. Init fills the
// field, property calls work directly on the record behind it, and Cleanup frees and clears it.
// Drawing and measuring calls skip the wrapper, take the style's raw address, and go through
// StyleFromPointer before converting the content. The export functions at the end tie these
// functions to their managed names.
typedef ScriptingObjectWithIntPtrField<GUIStyleState> ScriptingStyleState;
typedef ScriptingObjectWithIntPtrField<RectOffset> ScriptingRectOffset;
typedef ScriptingObjectWithIntPtrField<GUIStyle> ScriptingStyle;

// An object not yet loaded is preallocated and wrapped.
const TransferInstructionFlags kWrapUnloaded = static_cast<TransferInstructionFlags>(0x800000);

// The two counts size the tables in StateAt and OffsetAt and set the limits in the index checks
// and their messages. Raising one without adding a table entry would leave a null pointer in the
// table that the check then lets through.
const int kStateCount = 8;
const int kOffsetCount = 4;

// A style pointer handed over as an argument.
GUIStyle& StyleFromPointer(intptr_t pointer)
{
    // Zero is the one bad address that can be told apart here. A nonzero one is used as it stands,
    // so the caller has to keep the style alive for the whole call.
    if (pointer == 0)
        Scripting::RaiseNullException("GetRef");
    return *reinterpret_cast<GUIStyle*>(pointer);
}

// Maps a state index to the record inside the style. The index is not checked here, so callers run
// CheckStateIndex first.
GUIStyleState& StateAt(GUIStyle& style, int index)
{
    // The order is the index contract with the managed side: 0 to 3 are normal, hover, active and
    // focused, and adding 4 gives the "on" counterpart. Index 1 is m_Hover and index 5 is
    // m_OnHover, so reordering the entries would silently swap states.
    GUIStyleState* const states[kStateCount] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                                                &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    return *states[index];
}

// The same scheme for the four offsets: 0 border, 1 margin, 2 padding, 3 overflow.
// CheckOffsetIndex has to come first.
RectOffset& OffsetAt(GUIStyle& style, int index)
{
    RectOffset* const offsets[kOffsetCount] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    return *offsets[index];
}

// Guards StateAt. Both ends are tested because the index is signed: -1 and 8 raise, 0 and 7 pass,
// and the message for 8 reads "8 is outside 0..7".
void CheckStateIndex(int index)
{
    if (index < 0 || index >= kStateCount)
        Scripting::RaiseOutOfRangeException("GUIStyle state index %d is outside 0..%d", index, kStateCount - 1);
}

// Guards OffsetAt in the same way, with 0 to 3 accepted and 4 the first index refused at the top.
void CheckOffsetIndex(int index)
{
    if (index < 0 || index >= kOffsetCount)
        Scripting::RaiseOutOfRangeException("GUIStyle offset index %d is outside 0..%d", index, kOffsetCount - 1);
}

// Turns a managed texture or font into the instance ID that the style records store. GetPtr is
// used instead of a dereference so that a wrapper with no native object gives ID 0 and does not
// raise.
int InstanceIDBehindWrapper(MonoObject* wrapper)
{
    Object* native = ReadOnlyScriptingObjectOfType<Object>(wrapper).GetPtr();
    return native != nullptr ? native->GetInstanceID() : 0;
}

// ---- GUIStyleState

void GUIStyleState_CUSTOM_Init(MonoObject* self)
{
    // The managed object owns this record, and it must come from kMemDefault because Cleanup frees
    // it with that label.
    ScriptingStyleState(self).SetPtr(ORVIK_NEW(GUIStyleState, kMemDefault)());
}

// Frees a record that this object owns. It must not run on a state borrowed through
// GetStyleStatePtr, since that address lies inside a GUIStyle and was never allocated by itself.
void GUIStyleState_CUSTOM_Cleanup(MonoObject* self)
{
    ScriptingStyleState state(self);
    if (GUIStyleState* record = state.GetPtr())
    {
        ORVIK_DELETE(record, kMemDefault);
        // Clearing the field makes a second Cleanup find null and do nothing, and makes later
        // property calls raise in GetRef instead of reaching freed memory.
        state.SetPtr(nullptr);
    }
}

// The background is kept as an instance ID, not as a pointer. Passing null stores 0, which clears
// the reference, whereas a null record behind self raises.
void GUIStyleState_CUSTOM_SetBackgroundInternal(MonoObject* self, MonoObject* texture)
{
    const int instanceID = InstanceIDBehindWrapper(texture);
    ScriptingStyleState(self).GetRef().m_Background.SetInstanceID(instanceID);
}

// Works from the stored ID without first resolving it to a native texture, so the flag can have a
// wrapper made for a texture that is not loaded yet.
MonoObject* GUIStyleState_CUSTOM_GetBackgroundInternal(MonoObject* self)
{
    return TransferPPtrToMonoObjectUnChecked(ScriptingStyleState(self).GetRef().m_Background.GetInstanceID(), kWrapUnloaded);
}

void GUIStyleState_CUSTOM_INTERNAL_get_textColor(MonoObject* self, ColorRGBAf* value)
{
    *value = ScriptingStyleState(self).GetRef().m_TextColor;
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(MonoObject* self, const ColorRGBAf& value)
{
    // Writes into the native record itself, so on a state borrowed from a style the colour of that
    // style changes at once.
    ScriptingStyleState(self).GetRef().m_TextColor = value;
}

// ---- RectOffset

void RectOffset_CUSTOM_Init(MonoObject* self)
{
    // Gives the managed offset its own record, separate from the offsets embedded in a style.
    ScriptingRectOffset(self).SetPtr(ORVIK_NEW(RectOffset, kMemDefault)());
}

// Also the release path for the border copies made by the GUI texture's border getter, which
// allocates them with the same kMemDefault label. An offset borrowed through GetRectOffsetPtr must
// not come here, because its memory belongs to the style.
void RectOffset_CUSTOM_Cleanup(MonoObject* self)
{
    ScriptingRectOffset offset(self);
    if (RectOffset* record = offset.GetPtr())
    {
        ORVIK_DELETE(record, kMemDefault);
        // As with the state, the null field is what makes repeated cleanup harmless.
        offset.SetPtr(nullptr);
    }
}

// Generates a getter and a setter for one edge. The argument serves both as the native field name
// and as the end of the function names, which the PROP macro later pastes together again, so the
// two spellings have to agree.
#define RECT_OFFSET_FIELD(field)                                                                                                           \
    int RectOffset_Get_Custom_Prop_##field(MonoObject* self)                                                                               \
    {                                                                                                                                      \
        return ScriptingRectOffset(self).GetRef().field;                                                                                   \
    }                                                                                                                                      \
    void RectOffset_Set_Custom_Prop_##field(MonoObject* self, int value)                                                                   \
    {                                                                                                                                      \
        ScriptingRectOffset(self).GetRef().field = value;                                                                                  \
    }
// A set through a borrowed offset edits the owning style directly. Values are stored as given,
// negative ones included.
RECT_OFFSET_FIELD(left)
RECT_OFFSET_FIELD(right)
RECT_OFFSET_FIELD(top)
RECT_OFFSET_FIELD(bottom)
#undef RECT_OFFSET_FIELD

int RectOffset_Get_Custom_PropHorizontal(MonoObject* self)
{
    // The sum is worked out on each call and not stored, so it follows any edge change: left 4 and
    // right 6 give 10.
    const RectOffset& offset = ScriptingRectOffset(self).GetRef();
    return offset.left + offset.right;
}

int RectOffset_Get_Custom_PropVertical(MonoObject* self)
{
    // The vertical counterpart: top 3 and bottom 5 give 8.
    const RectOffset& offset = ScriptingRectOffset(self).GetRef();
    return offset.top + offset.bottom;
}

// Grows a rectangle outwards by the four edges. The position moves by left and top, and the size
// must take both edges of its axis so that the far sides move too.
RectT<float> RectOffset_CUSTOM_INTERNAL_CALL_Add(MonoObject* self, const RectT<float>& rect)
{
    const RectOffset& o = ScriptingRectOffset(self).GetRef();
    // With left 4, right 6, top 3 and bottom 5, the rectangle (10, 20, 100, 50) becomes (6, 17,
    // 110, 58).
    return RectT<float>(rect.x - o.left, rect.y - o.top, rect.width + o.left + o.right, rect.height + o.top + o.bottom);
}

// The inverse of Add: it shrinks the rectangle inwards, and for the same offset it turns (6, 17,
// 110, 58) back into (10, 20, 100, 50).
RectT<float> RectOffset_CUSTOM_INTERNAL_CALL_Remove(MonoObject* self, const RectT<float>& rect)
{
    const RectOffset& o = ScriptingRectOffset(self).GetRef();
    // The size is not clamped at zero: a width of 8 with left 4 and right 6 comes out as -2.
    return RectT<float>(rect.x + o.left, rect.y + o.top, rect.width - o.left - o.right, rect.height - o.top - o.bottom);
}

// ---- GUIStyle

void GUIStyle_CUSTOM_Init(MonoObject* self)
{
    // Value-initialises a new style that the managed object owns until its Cleanup. The eight
    // states and four offsets are members of this one allocation.
    ScriptingStyle(self).SetPtr(ORVIK_NEW(GUIStyle, kMemDefault)());
}

// Builds the new style with the copy constructor. States and offsets are embedded members, so the
// copy has its own set, and pointers borrowed from the source do not refer to it.
void GUIStyle_CUSTOM_InitCopy(MonoObject* self, MonoObject* other)
{
    // Read before anything is allocated, so a missing source raises without leaving a new record
    // behind or touching self.
    const GUIStyle& source = ScriptingStyle(other).GetRef();
    ScriptingStyle(self).SetPtr(ORVIK_NEW(GUIStyle, kMemDefault)(source));
}

// Frees the style together with its embedded states and offsets. Every address given out by
// GetStyleStatePtr or GetRectOffsetPtr for this style ends its life here, so managed objects that
// borrow one must not outlive the style's use.
void GUIStyle_CUSTOM_Cleanup(MonoObject* self)
{
    ScriptingStyle style(self);
    if (GUIStyle* record = style.GetPtr())
    {
        ORVIK_DELETE(record, kMemDefault);
        // Cleared after the delete so that another call does nothing.
        style.SetPtr(nullptr);
    }
}

MonoString* GUIStyle_Get_Custom_PropName(MonoObject* self)
{
    // Creates the managed string from the native name on each read, so callers that read it often
    // pay for a conversion every time.
    return MonoStringNew(ScriptingStyle(self).GetRef().m_Name);
}

void GUIStyle_Set_Custom_PropName(MonoObject* self, MonoString* value)
{
    GUIStyle& style = ScriptingStyle(self).GetRef();
    // A null string is accepted and stored as an empty name. The test is needed because the
    // conversion is made only for a real string.
    style.m_Name = value != nullptr ? MonoStringToCpp(value) : std::string();
}

// Lends out the address of one embedded state. Nothing is copied, so writes through the result
// change this style, and the address holds only as long as the style's record does.
intptr_t GUIStyle_CUSTOM_GetStyleStatePtr(MonoObject* self, int index)
{
    GUIStyle& style = ScriptingStyle(self).GetRef();
    CheckStateIndex(index);
    return reinterpret_cast<intptr_t>(&StateAt(style, index));
}

// Copies a state by value into the style, and the source keeps its owner. Because the slot is
// overwritten in place, addresses handed out earlier by GetStyleStatePtr stay valid and show the
// new values.
void GUIStyle_CUSTOM_AssignStyleState(MonoObject* self, int index, intptr_t source)
{
    GUIStyle& style = ScriptingStyle(self).GetRef();
    CheckStateIndex(index);
    // All three checks, on self, index and source, come before the assignment, so a call that
    // raises leaves the style unchanged.
    if (source == 0)
        Scripting::RaiseNullException("GetRef");
    StateAt(style, index) = *reinterpret_cast<const GUIStyleState*>(source);
}

// Lends out an embedded offset on the same terms: index 2, for example, gives the address of
// m_Padding, which the style continues to own.
intptr_t GUIStyle_CUSTOM_GetRectOffsetPtr(MonoObject* self, int index)
{
    GUIStyle& style = ScriptingStyle(self).GetRef();
    CheckOffsetIndex(index);
    return reinterpret_cast<intptr_t>(&OffsetAt(style, index));
}

void GUIStyle_CUSTOM_AssignRectOffset(MonoObject* self, int index, intptr_t source)
{
    GUIStyle& style = ScriptingStyle(self).GetRef();
    CheckOffsetIndex(index);
    if (source == 0)
        Scripting::RaiseNullException("GetRef");
    // A value copy of the four edges. Later changes to the source do not reach the style, while
    // objects that already borrow this slot see the new numbers.
    OffsetAt(style, index) = *reinterpret_cast<const RectOffset*>(source);
}

// Takes the managed property name and the native field separately because they differ. The integer
// is stored with no range check, including for properties such as alignment that select a mode.
#define STYLE_INT_FIELD(prop, field)                                                                                                       \
    int GUIStyle_Get_Custom_Prop_##prop(MonoObject* self)                                                                                  \
    {                                                                                                                                      \
        return ScriptingStyle(self).GetRef().field;                                                                                        \
    }                                                                                                                                      \
    void GUIStyle_Set_Custom_Prop_##prop(MonoObject* self, int value)                                                                      \
    {                                                                                                                                      \
        ScriptingStyle(self).GetRef().field = value;                                                                                       \
    }
// The setter writes exactly 1 or 0, and the getter converts the stored field back to bool.
#define STYLE_BOOL_FIELD(prop, field)                                                                                                      \
    bool GUIStyle_Get_Custom_Prop_##prop(MonoObject* self)                                                                                 \
    {                                                                                                                                      \
        return ScriptingStyle(self).GetRef().field;                                                                                        \
    }                                                                                                                                      \
    void GUIStyle_Set_Custom_Prop_##prop(MonoObject* self, bool value)                                                                     \
    {                                                                                                                                      \
        ScriptingStyle(self).GetRef().field = value ? 1 : 0;                                                                               \
    }
// The same pair for floats, stored without limits.
#define STYLE_FLOAT_FIELD(prop, field)                                                                                                     \
    float GUIStyle_Get_Custom_Prop_##prop(MonoObject* self)                                                                                \
    {                                                                                                                                      \
        return ScriptingStyle(self).GetRef().field;                                                                                        \
    }                                                                                                                                      \
    void GUIStyle_Set_Custom_Prop_##prop(MonoObject* self, float value)                                                                    \
    {                                                                                                                                      \
        ScriptingStyle(self).GetRef().field = value;                                                                                       \
    }
// Vectors cross the boundary as Vector2fIcall, through a pointer on the way out and a reference on
// the way in, and are converted at each step. The generated names carry an INTERNAL_ prefix, so
// PROP cannot list them and the table spells them out.
#define STYLE_VECTOR_FIELD(prop, field)                                                                                                    \
    void GUIStyle_CUSTOM_INTERNAL_get_##prop(MonoObject* self, Vector2fIcall* value)                                                       \
    {                                                                                                                                      \
        value->Set(ScriptingStyle(self).GetRef().field);                                                                                   \
    }                                                                                                                                      \
    void GUIStyle_CUSTOM_INTERNAL_set_##prop(MonoObject* self, const Vector2fIcall& value)                                                 \
    {                                                                                                                                      \
        ScriptingStyle(self).GetRef().field = value.ToVector2f();                                                                          \
    }
// The first argument becomes part of the managed name and the second is the native member, as in
// clipping over m_TextClipping. Renaming a first argument means changing its table row as well.
STYLE_INT_FIELD(imagePosition, m_ImagePosition)
STYLE_INT_FIELD(alignment, m_Alignment)
STYLE_BOOL_FIELD(wordWrap, m_WordWrap)
STYLE_INT_FIELD(clipping, m_TextClipping)
STYLE_VECTOR_FIELD(contentOffset, m_ContentOffset)
STYLE_VECTOR_FIELD(Internal_clipOffset, m_ClipOffset)
STYLE_FLOAT_FIELD(fixedWidth, m_FixedWidth)
STYLE_FLOAT_FIELD(fixedHeight, m_FixedHeight)
STYLE_BOOL_FIELD(stretchWidth, m_StretchWidth)
STYLE_BOOL_FIELD(stretchHeight, m_StretchHeight)
STYLE_INT_FIELD(fontSize, m_FontSize)
STYLE_INT_FIELD(fontStyle, m_FontStyle)
STYLE_BOOL_FIELD(richText, m_RichText)
#undef STYLE_INT_FIELD
#undef STYLE_BOOL_FIELD
#undef STYLE_FLOAT_FIELD
#undef STYLE_VECTOR_FIELD

float GUIStyle_CUSTOM_Internal_GetLineHeight(intptr_t style)
{
    // Takes the style's address, not the managed object, so the null check comes from
    // StyleFromPointer instead of GetRef.
    return StyleFromPointer(style).GetLineHeight();
}

// Follows the background setter: the font is stored as an instance ID, and a null font stores 0.
void GUIStyle_CUSTOM_SetFontInternal(MonoObject* self, MonoObject* font)
{
    const int instanceID = InstanceIDBehindWrapper(font);
    ScriptingStyle(self).GetRef().m_Font.SetInstanceID(instanceID);
}

MonoObject* GUIStyle_CUSTOM_GetFontInternal(MonoObject* self)
{
    // The ID goes straight to the wrapper lookup, so a font that is not loaded yet can still be
    // returned as an object.
    return TransferPPtrToMonoObjectUnChecked(ScriptingStyle(self).GetRef().m_Font.GetInstanceID(), kWrapUnloaded);
}

// The argument records shared with the managed assembly.
struct MonoInternal_DrawArguments
{
    // Address of the style to draw with, checked by StyleFromPointer before use.
    intptr_t target;
    RectT<float> position;
    // This and the next three are flags held as 4-byte ints to match the managed record. The draw
    // call treats any nonzero value as true.
    int isHover;
    int isActive;
    int on;
    int hasKeyboardFocus;
};
// The sum is 8 for the pointer, 16 for the rectangle and 4 x 4 for the flags. It relies on 8-byte
// pointers, and any added, removed or resized field has to be matched in the managed record.
static_assert(sizeof(MonoInternal_DrawArguments) == 40, "the managed record's layout");

// A longer record for text with a selection. Its fields are read by offset, so their order is as
// binding as their sizes.
struct MonoInternal_DrawWithTextSelectionArguments
{
    intptr_t target;
    RectT<float> position;
    // Both ends of the selection go to the native call unchanged, with no sorting or range check
    // here.
    int firstPos;
    int lastPos;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    int isHover;
    int isActive;
    int on;
    int hasKeyboardFocus;
    int drawSelectionAsComposition;
};
// The offset of the last field is tested because it covers all those before it: 24 for pointer and
// rectangle, 8 for the positions, 32 for the colours and 16 for four flags make 80. The
// structure's size would also count the padding after that field.
static_assert(offsetof(MonoInternal_DrawWithTextSelectionArguments, drawSelectionAsComposition) == 80, "the managed record's layout");

void GUIStyle_CUSTOM_Internal_Draw(MonoObject* content, const MonoInternal_DrawArguments& arguments)
{
    // The style is checked before the content is converted, so a null target raises before any
    // conversion work. The other drawing and measuring calls keep this order.
    const GUIStyle& style = StyleFromPointer(arguments.target);
    // The converted content is used at once and is neither kept nor freed here.
    GUIContent* native = MonoGUIContentToTempNative(content);
    style.Draw(GetGUIState(), arguments.position, *native, arguments.isHover != 0, arguments.isActive != 0, arguments.on != 0,
               arguments.hasKeyboardFocus != 0);
}

// Draws from a control ID in place of explicit hover, active and focus flags; the native overload
// receives the GUI state along with the ID.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(intptr_t style, const RectT<float>& position, MonoObject* content, int controlID, bool on)
{
    const GUIStyle& target = StyleFromPointer(style);
    target.Draw(GetGUIState(), position, *MonoGUIContentToTempNative(content), controlID, on);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawPrefixLabel(intptr_t style, const RectT<float>& position, MonoObject* content,
                                                            int controlID, bool on)
{
    const GUIStyle& target = StyleFromPointer(style);
    // The label is written into a record of its own, obtained separately, instead of the one that
    // MonoGUIContentToTempNative returns for ordinary content.
    GUIContent& label = GetTempPrefixLabelGUIContent();
    MonoGUIContentToNative(content, label);
    target.Draw(GetGUIState(), position, label, controlID, on);
}

float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    GUIManager* manager = GetGUIManagerPtr();
    // Without a GUI manager the result is 0, so the call can be made before one exists.
    return manager != nullptr ? manager->GetCursorFlashTime() : 0.0f;
}

// Draws just the text cursor at character position pos, which is passed on without being checked
// against the text length.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(intptr_t style, const RectT<float>& position, MonoObject* content, int pos,
                                                       const ColorRGBAf& cursorColor)
{
    const GUIStyle& target = StyleFromPointer(style);
    target.DrawCursor(GetGUIState(), position, *MonoGUIContentToTempNative(content), pos, cursorColor);
}

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(MonoObject* content, const MonoInternal_DrawWithTextSelectionArguments& arguments)
{
    const GUIStyle& style = StyleFromPointer(arguments.target);
    // The native parameter order differs from the record's: the composition flag comes before the
    // positions and colours, although it is stored last. Match arguments by name when changing
    // either side.
    style.DrawWithTextSelection(GetGUIState(), arguments.position, *MonoGUIContentToTempNative(content), arguments.isHover != 0,
                                arguments.isActive != 0, arguments.on != 0, arguments.hasKeyboardFocus != 0,
                                arguments.drawSelectionAsComposition != 0, arguments.firstPos, arguments.lastPos, arguments.cursorColor,
                                arguments.selectionColor);
}

// Sets a default shared by all styles, not a field of one. A null font reaches the native setter
// as a null pointer and does not raise here.
void GUIStyle_CUSTOM_SetDefaultFont(MonoObject* font)
{
    GUIStyle::SetDefaultFont(ReadOnlyScriptingObjectOfType<TextRenderingPrivate::Font>(font).GetPtr());
}

// Goes from a character index to a pixel position, the opposite direction to GetCursorStringIndex
// below. The answer is written through the result pointer.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(intptr_t style, const RectT<float>& position, MonoObject* content,
                                                                   int cursorStringIndex, Vector2fIcall* result)
{
    const GUIStyle& target = StyleFromPointer(style);
    result->Set(target.GetCursorPixelPosition(position, *MonoGUIContentToTempNative(content), cursorStringIndex));
}

// Goes from a pixel position back to a character index, using the same rectangle and content that
// placed the text.
int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(intptr_t style, const RectT<float>& position, MonoObject* content,
                                                                const Vector2fIcall& cursorPixelPosition)
{
    const GUIStyle& target = StyleFromPointer(style);
    return target.GetCursorStringIndex(position, *MonoGUIContentToTempNative(content), cursorPixelPosition.ToVector2f());
}

int GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth(intptr_t style, MonoString* text, float width)
{
    const GUIStyle& target = StyleFromPointer(style);
    // Null text is measured as an empty string. The temporary C++ string ends with this statement,
    // so the UTF-16 text has to hold its own characters for the call below.
    const UTF16String utf16(text != nullptr ? MonoStringToCpp(text).c_str() : "");
    return target.GetNumCharactersThatFitWithinWidth(utf16, width);
}

void GUIStyle_CUSTOM_Internal_CalcSize(intptr_t style, MonoObject* content, Vector2fIcall* result)
{
    const GUIStyle& target = StyleFromPointer(style);
    // The vector is converted into the caller's structure, whereas the height call can return its
    // single float directly.
    result->Set(target.CalcSize(*MonoGUIContentToTempNative(content)));
}

// Height depends on the width the caller offers, so that width is an input here and not something
// taken from the style.
float GUIStyle_CUSTOM_Internal_CalcHeight(intptr_t style, MonoObject* content, float width)
{
    const GUIStyle& target = StyleFromPointer(style);
    return target.CalcHeight(*MonoGUIContentToTempNative(content), width);
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(intptr_t style, MonoObject* content, float* minWidth, float* maxWidth)
{
    const GUIStyle& target = StyleFromPointer(style);
    // Both output pointers go straight to the native call, which fills them in; nothing is written
    // to them here.
    target.CalcMinMaxWidth(*MonoGUIContentToTempNative(content), minWidth, maxWidth);
}
} // namespace

// The cast drops the function's type, so the compiler cannot compare a signature with its managed
// declaration. Parameter and return types have to be kept in step by hand.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Expands to two table rows, a getter and a setter. PROP(RectOffset, left) gives
// "OrvikEngine.RectOffset::get_left" with RectOffset_Get_Custom_Prop_left, then the matching set
// pair.
#define PROP(klass, prop)                                                                                                                  \
    {"OrvikEngine." #klass "::get_" #prop, ICALL(klass##_Get_Custom_Prop_##prop)},                                                         \
    {                                                                                                                                      \
        "OrvikEngine." #klass "::set_" #prop, ICALL(klass##_Set_Custom_Prop_##prop)                                                        \
    }
void ExportGUIStyleBindings()
{
    // Each row pairs a full managed name with a function address. The names are plain strings, so
    // a misspelt one still compiles and changes only what gets registered.
    static const Scripting::InternalCall s_GUIStyleBindings_InternalCalls[] = {
        {"OrvikEngine.GUIStyleState::Init", ICALL(GUIStyleState_CUSTOM_Init)},
        {"OrvikEngine.GUIStyleState::Cleanup", ICALL(GUIStyleState_CUSTOM_Cleanup)},
        {"OrvikEngine.GUIStyleState::SetBackgroundInternal", ICALL(GUIStyleState_CUSTOM_SetBackgroundInternal)},
        {"OrvikEngine.GUIStyleState::GetBackgroundInternal", ICALL(GUIStyleState_CUSTOM_GetBackgroundInternal)},
        {"OrvikEngine.GUIStyleState::INTERNAL_get_textColor", ICALL(GUIStyleState_CUSTOM_INTERNAL_get_textColor)},
        {"OrvikEngine.GUIStyleState::INTERNAL_set_textColor", ICALL(GUIStyleState_CUSTOM_INTERNAL_set_textColor)},
        {"OrvikEngine.RectOffset::Init", ICALL(RectOffset_CUSTOM_Init)},
        {"OrvikEngine.RectOffset::Cleanup", ICALL(RectOffset_CUSTOM_Cleanup)},
        PROP(RectOffset, left),
        PROP(RectOffset, right),
        PROP(RectOffset, top),
        PROP(RectOffset, bottom),
        {"OrvikEngine.RectOffset::get_horizontal", ICALL(RectOffset_Get_Custom_PropHorizontal)},
        {"OrvikEngine.RectOffset::get_vertical", ICALL(RectOffset_Get_Custom_PropVertical)},
        {"OrvikEngine.RectOffset::INTERNAL_CALL_Add", ICALL(RectOffset_CUSTOM_INTERNAL_CALL_Add)},
        {"OrvikEngine.RectOffset::INTERNAL_CALL_Remove", ICALL(RectOffset_CUSTOM_INTERNAL_CALL_Remove)},
        {"OrvikEngine.GUIStyle::Init", ICALL(GUIStyle_CUSTOM_Init)},
        {"OrvikEngine.GUIStyle::InitCopy", ICALL(GUIStyle_CUSTOM_InitCopy)},
        {"OrvikEngine.GUIStyle::Cleanup", ICALL(GUIStyle_CUSTOM_Cleanup)},
        {"OrvikEngine.GUIStyle::get_name", ICALL(GUIStyle_Get_Custom_PropName)},
        {"OrvikEngine.GUIStyle::set_name", ICALL(GUIStyle_Set_Custom_PropName)},
        {"OrvikEngine.GUIStyle::GetStyleStatePtr", ICALL(GUIStyle_CUSTOM_GetStyleStatePtr)},
        {"OrvikEngine.GUIStyle::AssignStyleState", ICALL(GUIStyle_CUSTOM_AssignStyleState)},
        {"OrvikEngine.GUIStyle::GetRectOffsetPtr", ICALL(GUIStyle_CUSTOM_GetRectOffsetPtr)},
        {"OrvikEngine.GUIStyle::AssignRectOffset", ICALL(GUIStyle_CUSTOM_AssignRectOffset)},
        PROP(GUIStyle, imagePosition),
        PROP(GUIStyle, alignment),
        PROP(GUIStyle, wordWrap),
        PROP(GUIStyle, clipping),
        {"OrvikEngine.GUIStyle::INTERNAL_get_contentOffset", ICALL(GUIStyle_CUSTOM_INTERNAL_get_contentOffset)},
        {"OrvikEngine.GUIStyle::INTERNAL_set_contentOffset", ICALL(GUIStyle_CUSTOM_INTERNAL_set_contentOffset)},
        {"OrvikEngine.GUIStyle::INTERNAL_get_Internal_clipOffset", ICALL(GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset)},
        {"OrvikEngine.GUIStyle::INTERNAL_set_Internal_clipOffset", ICALL(GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset)},
        PROP(GUIStyle, fixedWidth),
        PROP(GUIStyle, fixedHeight),
        PROP(GUIStyle, stretchWidth),
        PROP(GUIStyle, stretchHeight),
        {"OrvikEngine.GUIStyle::Internal_GetLineHeight", ICALL(GUIStyle_CUSTOM_Internal_GetLineHeight)},
        {"OrvikEngine.GUIStyle::SetFontInternal", ICALL(GUIStyle_CUSTOM_SetFontInternal)},
        {"OrvikEngine.GUIStyle::GetFontInternal", ICALL(GUIStyle_CUSTOM_GetFontInternal)},
        PROP(GUIStyle, fontSize),
        PROP(GUIStyle, fontStyle),
        PROP(GUIStyle, richText),
        {"OrvikEngine.GUIStyle::Internal_Draw", ICALL(GUIStyle_CUSTOM_Internal_Draw)},
        {"OrvikEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", ICALL(GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2)},
        {"OrvikEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel", ICALL(GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawPrefixLabel)},
        {"OrvikEngine.GUIStyle::Internal_GetCursorFlashOffset", ICALL(GUIStyle_CUSTOM_Internal_GetCursorFlashOffset)},
        {"OrvikEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor", ICALL(GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor)},
        {"OrvikEngine.GUIStyle::Internal_DrawWithTextSelection", ICALL(GUIStyle_CUSTOM_Internal_DrawWithTextSelection)},
        {"OrvikEngine.GUIStyle::SetDefaultFont", ICALL(GUIStyle_CUSTOM_SetDefaultFont)},
        {"OrvikEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
         ICALL(GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition)},
        {"OrvikEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex",
         ICALL(GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex)},
        {"OrvikEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth",
         ICALL(GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth)},
        {"OrvikEngine.GUIStyle::Internal_CalcSize", ICALL(GUIStyle_CUSTOM_Internal_CalcSize)},
        {"OrvikEngine.GUIStyle::Internal_CalcHeight", ICALL(GUIStyle_CUSTOM_Internal_CalcHeight)},
        {"OrvikEngine.GUIStyle::Internal_CalcMinMaxWidth", ICALL(GUIStyle_CUSTOM_Internal_CalcMinMaxWidth)},
    };
    // Each PROP counts twice: 15 uses make 30 rows, and 41 written out make 71. Adding or dropping
    // a binding means updating this number.
    static_assert(std::size(s_GUIStyleBindings_InternalCalls) == 71, "the file's 71 names");
    Scripting::RegisterInternalCalls(s_GUIStyleBindings_InternalCalls);
}
#undef PROP
#undef ICALL

// "OrvikEngine.GUISettings": the text cursor's blink speed.
namespace
{
// A constant that depends on no GUI manager or skin, unlike the cursor flash offset, which is read
// from the manager.
float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    return 2.0f;
}
} // namespace

// Does two jobs: it installs the transfer that lets styles be read as script fields, then
// registers the single settings call.
void ExportGUISkinBindings()
{
    // Skins load their styles from data through the script-field serializer.
    InstallGUIStyleScriptFieldTransfer();
    // The cast is written out because the ICALL helper has already been undefined at this point.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.GUISettings::Internal_GetCursorFlashSpeed",
         reinterpret_cast<const void*>(&GUISettings_CUSTOM_Internal_GetCursorFlashSpeed)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
