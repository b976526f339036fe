// "OrvikEngine.GUIText", "OrvikEngine.TextMesh", "OrvikEngine.Font" and
// "OrvikEngine.TextGenerator": text components, fonts, their glyph cache and
// the UI text generator as scripts reach them. The text-rendering module's
// row of the module table (StaticModules.cpp) registers this table when the
// modules' internal calls are registered.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/UIVertex.h"
#include "Runtime/Utilities/LogAssert.h"

namespace TextRenderingPrivate
{
// The script record of one glyph (OrvikEngine.CharacterInfo): 56 bytes.
struct ScriptingCharacterInfo
{
    // The character code. It is signed here and unsigned in Font's own entry, so both directions
    // cast.
    int index;
    // Two rectangles of 16 bytes each follow the 4-byte index, which puts width at 36, size at 40
    // and style at 44.
    Rectf uv;
    Rectf vert;
    float width;
    int size;
    int style;
    // Scripts fill this byte themselves, so the setter of the table reads it as a raw byte and not
    // as a bool.
    bool flipped;
    // A value of the whole font, repeated in each record handed out; it is not read back when
    // scripts store a table.
    int ascent;
};
// Managed arrays of this record are walked with sizeof as the stride, so a changed size would
// shift every element after the first.
static_assert(sizeof(ScriptingCharacterInfo) == 56, "scripts read CharacterInfo byte for byte");
static_assert(offsetof(ScriptingCharacterInfo, flipped) == 48 && offsetof(ScriptingCharacterInfo, ascent) == 52,
              "CharacterInfo: flipped, 3 bytes of padding, then ascent");
} // namespace TextRenderingPrivate

namespace
{
using TextRenderingPrivate::Font;
using TextRenderingPrivate::GUIText;
using TextRenderingPrivate::ScriptingCharacterInfo;
using TextRenderingPrivate::ScriptingTextGenerator;
using TextRenderingPrivate::TextMesh;
using TextRenderingPrivate::UICharInfo;
using TextRenderingPrivate::UILineInfo;

// Native views of script arguments. Receivers are used through * or ->, while optional values go
// through GetPtr(), which can hand on a null.
typedef ReadOnlyScriptingObjectOfType<Font> FontArg;
typedef ReadOnlyScriptingObjectOfType<GUIText> GUITextArg;
typedef ReadOnlyScriptingObjectOfType<TextMesh> TextMeshArg;
// A text generator is reached through a pointer kept in a field of the script object. Init stores
// that pointer, Dispose clears it and the other calls fetch it with GetRef().
typedef ScriptingObjectWithIntPtrField<ScriptingTextGenerator> TextGeneratorArg;

// Gives an empty array, not null, when there are no strings.
MonoArray* NewStringArray(const std::vector<std::string>& strings)
{
    // The elements are references, so the element size is that of a pointer.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().string, sizeof(void*), strings.size());
    // References are stored through scripting_array_set_reference and not by plain assignment as
    // NewRecordArray does, because the collector has to learn of them.
    for (size_t i = 0; i < strings.size(); ++i)
        scripting_array_set_reference(array, static_cast<int>(i), reinterpret_cast<MonoObject*>(scripting_string_new(strings[i])));
    return array;
}

// The array's strings (a null array gives none, a null element "").
std::vector<std::string> StringsOfArray(MonoArray* array)
{
    std::vector<std::string> strings;
    // Counting a null array as 0 leaves the loop with nothing to do, so callers need no check of
    // their own.
    const int count = array != nullptr ? Scripting::GetArrayLength(array) : 0;
    strings.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        strings.push_back(MonoStringToCpp(reinterpret_cast<MonoString*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, i))));
    return strings;
}

// A new managed array of the record class holding the first count records.
template <class Record> MonoArray* NewRecordArray(MonoClass* recordClass, const Record* records, int count)
{
    // A negative count is raised to 0 before the cast; -1 as an unsigned length would ask for an
    // enormous array.
    MonoArray* array = scripting_array_new(recordClass, sizeof(Record), static_cast<uintptr_t>(std::max(count, 0)));
    // Records are assigned in place with no write barrier, so Record has to be plain data without
    // managed references, laid out exactly as the script's struct.
    for (int i = 0; i < count; ++i)
        *static_cast<Record*>(scripting_array_element_ptr(array, i, sizeof(Record))) = records[i];
    return array;
}

// Copies the records into a List<Record> of the script: its item array is
// replaced by a new one of the record class when too short, the count set
// and the version raised. False when the object is no list of that record
// (nothing is written then).
template <class Record> bool FillRecordList(MonoObject* list, MonoClass* recordClass, const Record* records, int count)
{
    // The three fields are looked up on the object's actual class, since a script may pass any
    // object here.
    MonoClass* listClass = scripting_object_get_class(list);
    MonoClassField* itemsField = Scripting::BackingArrayFieldForListOfT(listClass);
    MonoClassField* sizeField = Scripting::SizeFieldForListOfT(listClass);
    MonoClassField* versionField = Scripting::VersionFieldForListOfT(listClass);
    // The element class must be recordClass itself: the copy below steps by sizeof(Record), which
    // would run wrong over elements of another size.
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr ||
        scripting_type_get_class_or_element_class(scripting_field_get_type(itemsField)) != recordClass)
        return false;
    // Field offsets count from the start of the object, so they are added to the list's own
    // address.
    char* base = reinterpret_cast<char*>(list);
    MonoArray** itemsSlot = reinterpret_cast<MonoArray**>(base + scripting_field_get_offset(itemsField));
    MonoArray* items = *itemsSlot;
    // An array that is long enough is kept. With room for 8 and a count of 5, the first five
    // records are overwritten and the last three stay as they were, outside the list's size.
    if (items == nullptr || scripting_array_length_safe(items) < count)
    {
        // Made to fit the count exactly; nothing is carried over from the old array, because every
        // element in use is about to be written.
        items = scripting_array_new(recordClass, sizeof(Record), static_cast<uintptr_t>(count));
        // The list may be older than the new array, so the collector has to be told of the
        // reference; a plain store could let the array be collected while the list still points to
        // it.
        scripting_gc_wbarrier_set_field(list, itemsSlot, reinterpret_cast<MonoObject*>(items));
    }
    for (int i = 0; i < count; ++i)
        *static_cast<Record*>(scripting_array_element_ptr(items, i, sizeof(Record))) = records[i];
    *reinterpret_cast<int32_t*>(base + scripting_field_get_offset(sizeField)) = count;
    // Enumerators of List<T> compare this number, so a foreach running over the list notices that
    // its contents were replaced.
    ++*reinterpret_cast<int32_t*>(base + scripting_field_get_offset(versionField));
    return true;
}

// The three calls whose names end in Internal: the receiver, then the list,
// are checked before anything is copied.
template <class Record>
int FillListFromGenerator(MonoObject* self, MonoObject* list, MonoClass* recordClass,
                          const dynamic_array<Record> ScriptingTextGenerator::*records)
{
    // GetRef() raises when the generator was disposed, and it comes first so that this outranks a
    // null list.
    const ScriptingTextGenerator& generator = TextGeneratorArg(self).GetRef();
    if (list == nullptr)
        Scripting::RaiseArgumentException("The results list cannot be null");
    // The member pointer picks the vertices, characters or lines, so one template serves all three
    // calls.
    const dynamic_array<Record>& source = generator.*records;
    const int count = static_cast<int>(source.size());
    if (!FillRecordList(list, recordClass, source.data(), count))
    {
        // The wrong kind of list is logged, not raised: the script gets 0 and its list is left
        // untouched.
        ErrorString("The results list is not a list of the generator's records.");
        return 0;
    }
    return count;
}

// Clamps each channel to 0..1 and rounds to the nearest byte: 0.5 * 255 + 0.5 = 128, 2.0 gives 255
// and -1.0 gives 0.
ColorRGBA32 ColorFromScript(const ColorRGBAf& color)
{
    // The argument order matters for NaN: std::max(0.0f, value) returns its first argument when
    // the comparison is false, so NaN becomes 0. The other way round it would reach the cast to
    // int, which is undefined.
    const auto channel = [](float value)
    { return static_cast<UInt8>(static_cast<int>(std::min(1.0f, std::max(0.0f, value)) * 255.0f + 0.5f)); };
    return ColorRGBA32(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

// The way back is not exact for every input: 0.5 is stored as 128 and reads as about 0.502. A
// colour that came from bytes returns to the same bytes.
ColorRGBAf ColorToScript(const ColorRGBA32& color)
{
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

// ---- OrvikEngine.GUIText: the fields, read and stored with no other effect

MonoString* GUIText_Get_Custom_PropText(MonoObject* self)
{
    return scripting_string_new(GUITextArg(self)->GetText());
}

void GUIText_Set_Custom_PropText(MonoObject* self, MonoString* value)
{
    // The receiver is resolved on a line of its own, before the std::string exists, so a raise
    // leaves no owning temporary behind.
    GUIText& text = *GUITextArg(self);
    text.SetText(MonoStringToCpp(value));
}

// The material in use, made this GUI text's own copy on first read. The
// built-in "Font.mat" stands in when there is none; without that either the
// answer is null (nothing is copied).
MonoObject* GUIText_Get_Custom_PropMaterial(MonoObject* self)
{
    // Reading this property can change the component: a shared material is replaced by a copy that
    // is stored back.
    GUIText& text = *GUITextArg(self);
    Material* material = text.GetMaterial();
    if (material == nullptr)
    {
        // An ID of 0 means that the built-in resource was not found, and the null that follows
        // ends in the null answer below.
        const int builtinID = GetBuiltinResourceManager().GetResourceInstanceID(CLASS_Material, "Font.mat");
        material = builtinID != 0 ? dynamic_pptr_cast<Material*>(PPtr<Object>(builtinID)) : nullptr;
    }
    if (material == nullptr)
        return nullptr;
    // Returns the same pointer when no new copy had to be made.
    Material* instance = Material::GetInstantiatedMaterial(material, text, false);
    // Storing the copy makes the next read start from it; without this the component would go on
    // using the shared material while the script edits the copy.
    if (instance != material)
        text.SetMaterial(instance);
    return Scripting::ScriptingWrapperFor(instance);
}

void GUIText_Set_Custom_PropMaterial(MonoObject* self, MonoObject* value)
{
    // A null from the script is passed on as null; with no material set, the getter falls back on
    // the built-in one.
    GUITextArg(self)->SetMaterial(ReadOnlyScriptingObjectOfType<Material>(value).GetPtr());
}

// Structs travel through pointers: the script side supplies the storage, and the answer is written
// there, not returned.
void GUIText_CUSTOM_Internal_GetPixelOffset(MonoObject* self, Vector2fIcall* output)
{
    output->Set(GUITextArg(self)->GetPixelOffset());
}

void GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset(MonoObject* self, const Vector2fIcall* offset)
{
    // Converts from the call's own vector type to the engine's; the script's struct is only read.
    GUITextArg(self)->SetPixelOffset(offset->ToVector2f());
}

MonoObject* GUIText_Get_Custom_PropFont(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(GUITextArg(self)->GetFont());
}

void GUIText_Set_Custom_PropFont(MonoObject* self, MonoObject* value)
{
    // GetPtr() passes a missing font on as null, leaving what that means to SetFont.
    GUITextArg(self)->SetFont(FontArg(value).GetPtr());
}

int GUIText_Get_Custom_PropAlignment(MonoObject* self)
{
    return GUITextArg(self)->GetAlignment();
}

void GUIText_Set_Custom_PropAlignment(MonoObject* self, int value)
{
    // The script's enum arrives as a plain int and is handed on without a range check here.
    // Anchor, font size and font style are treated the same way.
    GUITextArg(self)->SetAlignment(value);
}

int GUIText_Get_Custom_PropAnchor(MonoObject* self)
{
    return GUITextArg(self)->GetAnchor();
}

void GUIText_Set_Custom_PropAnchor(MonoObject* self, int value)
{
    GUITextArg(self)->SetAnchor(value);
}

float GUIText_Get_Custom_PropLineSpacing(MonoObject* self)
{
    return GUITextArg(self)->GetLineSpacing();
}

void GUIText_Set_Custom_PropLineSpacing(MonoObject* self, float value)
{
    GUITextArg(self)->SetLineSpacing(value);
}

float GUIText_Get_Custom_PropTabSize(MonoObject* self)
{
    return GUITextArg(self)->GetTabSize();
}

void GUIText_Set_Custom_PropTabSize(MonoObject* self, float value)
{
    GUITextArg(self)->SetTabSize(value);
}

int GUIText_Get_Custom_PropFontSize(MonoObject* self)
{
    return GUITextArg(self)->GetFontSize();
}

void GUIText_Set_Custom_PropFontSize(MonoObject* self, int value)
{
    GUITextArg(self)->SetFontSize(value);
}

int GUIText_Get_Custom_PropFontStyle(MonoObject* self)
{
    return GUITextArg(self)->GetFontStyle();
}

void GUIText_Set_Custom_PropFontStyle(MonoObject* self, int value)
{
    GUITextArg(self)->SetFontStyle(value);
}

bool GUIText_Get_Custom_PropRichText(MonoObject* self)
{
    return GUITextArg(self)->GetRichText();
}

void GUIText_Set_Custom_PropRichText(MonoObject* self, UInt8 value)
{
    // The managed bool arrives as a byte, and comparing with 0 makes any other value true.
    GUITextArg(self)->SetRichText(value != 0);
}

// Writes the stored byte colour to the script's struct as floats; see ColorToScript for what
// rounding does to it.
void GUIText_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = ColorToScript(GUITextArg(self)->GetColor());
}

void GUIText_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    // Values outside 0..1 are clamped on the way in, so a brighter-than-white colour is not kept.
    GUITextArg(self)->SetColor(ColorFromScript(*value));
}

// ---- OrvikEngine.TextMesh: the setters rebuild the mesh when the value changed

MonoString* TextMesh_Get_Custom_PropText(MonoObject* self)
{
    return scripting_string_new(TextMeshArg(self)->GetText());
}

void TextMesh_Set_Custom_PropText(MonoObject* self, MonoString* value)
{
    // As for GUIText, the receiver is resolved before the converted string is alive.
    TextMesh& mesh = *TextMeshArg(self);
    mesh.SetText(MonoStringToCpp(value));
}

MonoObject* TextMesh_Get_Custom_PropFont(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(TextMeshArg(self)->GetFont());
}

void TextMesh_Set_Custom_PropFont(MonoObject* self, MonoObject* value)
{
    // A null font is allowed through as null, as in the GUIText setter.
    TextMeshArg(self)->SetFont(FontArg(value).GetPtr());
}

int TextMesh_Get_Custom_PropFontSize(MonoObject* self)
{
    return TextMeshArg(self)->GetFontSize();
}

void TextMesh_Set_Custom_PropFontSize(MonoObject* self, int value)
{
    TextMeshArg(self)->SetFontSize(value);
}

int TextMesh_Get_Custom_PropFontStyle(MonoObject* self)
{
    return TextMeshArg(self)->GetFontStyle();
}

void TextMesh_Set_Custom_PropFontStyle(MonoObject* self, int value)
{
    TextMeshArg(self)->SetFontStyle(value);
}

float TextMesh_Get_Custom_PropOffsetZ(MonoObject* self)
{
    return TextMeshArg(self)->GetOffsetZ();
}

void TextMesh_Set_Custom_PropOffsetZ(MonoObject* self, float value)
{
    TextMeshArg(self)->SetOffsetZ(value);
}

int TextMesh_Get_Custom_PropAlignment(MonoObject* self)
{
    return TextMeshArg(self)->GetAlignment();
}

void TextMesh_Set_Custom_PropAlignment(MonoObject* self, int value)
{
    // The enum's int goes on unchecked, as in the GUIText setters.
    TextMeshArg(self)->SetAlignment(value);
}

int TextMesh_Get_Custom_PropAnchor(MonoObject* self)
{
    return TextMeshArg(self)->GetAnchor();
}

void TextMesh_Set_Custom_PropAnchor(MonoObject* self, int value)
{
    TextMeshArg(self)->SetAnchor(value);
}

float TextMesh_Get_Custom_PropCharacterSize(MonoObject* self)
{
    return TextMeshArg(self)->GetCharacterSize();
}

void TextMesh_Set_Custom_PropCharacterSize(MonoObject* self, float value)
{
    TextMeshArg(self)->SetCharacterSize(value);
}

float TextMesh_Get_Custom_PropLineSpacing(MonoObject* self)
{
    return TextMeshArg(self)->GetLineSpacing();
}

void TextMesh_Set_Custom_PropLineSpacing(MonoObject* self, float value)
{
    TextMeshArg(self)->SetLineSpacing(value);
}

float TextMesh_Get_Custom_PropTabSize(MonoObject* self)
{
    return TextMeshArg(self)->GetTabSize();
}

void TextMesh_Set_Custom_PropTabSize(MonoObject* self, float value)
{
    TextMeshArg(self)->SetTabSize(value);
}

bool TextMesh_Get_Custom_PropRichText(MonoObject* self)
{
    return TextMeshArg(self)->GetRichText();
}

void TextMesh_Set_Custom_PropRichText(MonoObject* self, UInt8 value)
{
    // Normalises the byte to a real bool, so 1 and 255 do not look like different values.
    TextMeshArg(self)->SetRichText(value != 0);
}

void TextMesh_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = ColorToScript(TextMeshArg(self)->GetColor());
}

void TextMesh_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    // Colours are reduced to bytes first: 0.5 and 0.501 both become 128 and reach SetColor as the
    // same colour.
    TextMeshArg(self)->SetColor(ColorFromScript(*value));
}

// ---- OrvikEngine.Font

MonoArray* Font_CUSTOM_GetOSInstalledFontNames()
{
    // The call is static, so there is no receiver to check; GetOSFontNames fills the vector and
    // the script gets a new array each time.
    std::vector<std::string> names;
    Font::GetOSFontNames(names);
    return NewStringArray(names);
}

void Font_CUSTOM_Internal_CreateFont(MonoObject* self, MonoString* name)
{
    // The script object exists already and the native font is made for it here, in its
    // constructor's call.
    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    // The resets bring the new font to its defaults before it gets its name.
    font->Reset();
    font->SmartReset();
    font->SetName(MonoStringToCpp(name).c_str());
    // The wrapper is tied to the font last, so a script never sees a font that is only half set
    // up.
    Scripting::ConnectScriptingWrapperToObject(self, font);
}

void Font_CUSTOM_Internal_CreateDynamicFont(MonoObject* self, MonoArray* names, int size)
{
    // The names keep the order of the script's array; a null array arrives as an empty list.
    Font* font = Font::CreateDynamicFont(StringsOfArray(names), size);
    Scripting::ConnectScriptingWrapperToObject(self, font);
}

MonoObject* Font_Get_Custom_PropMaterial(MonoObject* self)
{
    // The font's own default material is handed out as it is. No copy is made, unlike the GUIText
    // getter, so a script's changes reach whatever else uses this material.
    Material* material = FontArg(self)->m_DefaultMaterial;
    return Scripting::ScriptingWrapperFor(material);
}

void Font_Set_Custom_PropMaterial(MonoObject* self, MonoObject* value)
{
    // Only the instance ID is stored, so the material object itself is not needed here.
    FontArg(self)->m_DefaultMaterial.SetInstanceID(ScriptingObjectOfType<Material>(value).GetInstanceID());
}

bool Font_CUSTOM_HasCharacter(MonoObject* self, UInt16 c)
{
    // Size and style are both passed as 0, as the script's call has neither.
    // RequestCharactersInTexture and GetCharacterInfo take them from the script.
    return FontArg(self)->HasCharacter(c, 0, 0);
}

MonoArray* Font_Get_Custom_PropFontNames(MonoObject* self)
{
    return NewStringArray(FontArg(self)->m_FontNames);
}

void Font_Set_Custom_PropFontNames(MonoObject* self, MonoArray* value)
{
    // The receiver comes first here too, before the vector of names is built.
    Font& font = *FontArg(self);
    font.SetFontNames(StringsOfArray(value));
}

MonoArray* Font_Get_Custom_PropCharacterInfo(MonoObject* self)
{
    const Font& font = *FontArg(self);
    // The fraction is cut off, and the same number goes into each record.
    const int ascent = static_cast<int>(font.m_Ascent);
    std::vector<ScriptingCharacterInfo> records;
    records.reserve(font.m_CharacterRects.size());
    // The native entry is copied member by member, since it need not share the layout that scripts
    // read.
    for (const Font::CharacterInfo& entry : font.m_CharacterRects)
        records.push_back(ScriptingCharacterInfo{static_cast<int>(entry.index), entry.uv, entry.vert, entry.width, entry.size,
                                                 static_cast<int>(entry.style), entry.flipped, ascent});
    // A font without entries gives an empty array, not null.
    return NewRecordArray(GetCommonScriptingClasses().characterInfo, records.data(), static_cast<int>(records.size()));
}

void Font_Set_Custom_PropCharacterInfo(MonoObject* self, MonoArray* value)
{
    Font& font = *FontArg(self);
    // A null array counts as 0 entries and so empties the table.
    const int count = value != nullptr ? Scripting::GetArrayLength(value) : 0;
    // The old table is replaced whole: entries beyond the new count do not survive, and the rest
    // start from defaults.
    font.m_CharacterRects.assign(static_cast<size_t>(count), Font::CharacterInfo());
    for (int i = 0; i < count; ++i)
    {
        // Reads the managed element in place, with the stride that the size assertion above
        // guarantees.
        const ScriptingCharacterInfo& record =
            *static_cast<const ScriptingCharacterInfo*>(scripting_array_element_ptr(value, i, sizeof(ScriptingCharacterInfo)));
        Font::CharacterInfo& entry = font.m_CharacterRects[static_cast<size_t>(i)];
        entry.index = static_cast<UInt32>(record.index);
        entry.uv = record.uv;
        entry.vert = record.vert;
        entry.width = record.width;
        entry.size = record.size;
        entry.style = static_cast<UInt32>(record.style);
        // Any non-zero byte is true.
        UInt8 flipped = 0;
        // Copied as a byte because reading a bool that holds something other than 0 or 1 is
        // undefined behaviour in C++.
        std::memcpy(&flipped, reinterpret_cast<const char*>(&record) + offsetof(ScriptingCharacterInfo, flipped), 1);
        entry.flipped = flipped != 0;
    }
    // Runs once, after the loop, when the table is complete; calling it earlier would work from
    // entries still at their defaults.
    font.CacheRects();
}

void Font_CUSTOM_RequestCharactersInTexture(MonoObject* self, MonoString* characters, int size, int style)
{
    // The text is read before the receiver is checked; nothing owning memory
    // is alive when the check raises.
    Font* font = FontArg(self).GetPtr();
    // The receiver is tested by hand so that the raise can stand at the very end, outside the
    // block with the text.
    if (font != nullptr)
    {
        // A null string keeps these values, so the font is asked for zero characters and nothing
        // is dereferenced.
        int32_t length = 0;
        const UInt16* units = nullptr;
        if (characters != nullptr)
        {
            const char* base = reinterpret_cast<const char*>(characters);
            // Length and characters are taken straight from the managed string object, without a
            // converted copy. The units are UTF-16, so length counts units and not characters: one
            // outside the basic plane counts as 2.
            std::memcpy(&length, base + Scripting::kStringLengthOffset, sizeof(length));
            units = reinterpret_cast<const UInt16*>(base + Scripting::kStringCharsOffset);
        }
        font->CacheFontForText(units, length, size, static_cast<unsigned>(style));
        return;
    }
    // Reached only when no native font stands behind the receiver.
    Scripting::RaiseNullExceptionObject(self);
}

// Answers from the glyphs already in the texture, so scripts call RequestCharactersInTexture for
// the same size and style first.
bool Font_CUSTOM_GetCharacterInfo(MonoObject* self, UInt16 c, ScriptingCharacterInfo* info, int size, int style)
{
    Font& font = *FontArg(self);
    // On a miss the script's record is left exactly as it was, not cleared.
    if (!font.HasCharacterInTexture(c, size, static_cast<unsigned>(style)))
        return false;
    // Built in a zeroed local and copied out in one piece at the end, so info is written only on
    // success.
    ScriptingCharacterInfo record{};
    record.index = c;
    record.size = size;
    record.style = style;
    // The outputs go in as vert, uv, flipped, the reverse of the order in which the two rectangles
    // stand in the record; both are Rectf, so a swap would compile.
    font.GetCharacterRenderInfo(c, size, static_cast<unsigned>(style), record.vert, record.uv, record.flipped);
    record.width = font.GetCharacterWidth(c, size, static_cast<unsigned>(style));
    record.ascent = static_cast<int>(font.m_Ascent);
    *info = record;
    return true;
}

bool Font_Get_Custom_PropDynamic(MonoObject* self)
{
    // There is no separate flag: a font is dynamic when its case conversion holds this special
    // value.
    return FontArg(self)->m_ConvertCase == Font::kDynamicFont;
}

int Font_Get_Custom_PropAscent(MonoObject* self)
{
    // Truncated and not rounded, so 12.9 reads as 12, the same as the ascent in the character
    // records.
    return static_cast<int>(FontArg(self)->m_Ascent);
}

int Font_Get_Custom_PropLineHeight(MonoObject* self)
{
    // What scripts call the line height is the font's m_LineSpacing, also truncated.
    return static_cast<int>(FontArg(self)->m_LineSpacing);
}

int Font_Get_Custom_PropFontSize(MonoObject* self)
{
    return FontArg(self)->m_FontSize;
}

// ---- OrvikEngine.TextGenerator

void TextGenerator_CUSTOM_Init(MonoObject* self)
{
    // The script object owns the generator from here on, until Dispose frees it under the same
    // memory label, kMemFont.
    TextGeneratorArg(self).SetPtr(ORVIK_NEW(ScriptingTextGenerator, kMemFont)());
}

// Frees the native generator and clears the pointer: a second call does
// nothing, and later calls raise "GetRef".
void TextGenerator_CUSTOM_Dispose_cpp(MonoObject* self)
{
    TextGeneratorArg generator(self);
    // GetPtr() and not GetRef(): a generator already disposed must pass quietly here, whereas
    // GetRef() would raise.
    if (ScriptingTextGenerator* native = generator.GetPtr())
    {
        // Cleared before the delete, so the script object at no time points to freed memory.
        generator.SetPtr(nullptr);
        ORVIK_DELETE(native, kMemFont);
    }
}

// Lays the text out and keeps the result in the native generator, where the count, list and array
// calls below find it. The vectors arrive as separate floats and the bools as bytes; they are put
// together again here.
bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(MonoObject* self, MonoString* text, MonoObject* font, ColorRGBAf* color,
                                                              int fontSize, float lineSpacing, int fontStyle, UInt8 richText, UInt8 bestFit,
                                                              int minSize, int maxSize, int verticalWrapMode, int horizontalWrapMode,
                                                              UInt8 fitExtentsToText, int anchor, float extentsX, float extentsY,
                                                              float pivotX, float pivotY, UInt8 continuePastHeight)
{
    // Resolved first, so a disposed generator raises before the text is converted.
    ScriptingTextGenerator& generator = TextGeneratorArg(self).GetRef();
    ScriptingTextGenerator::GetStringRenderInfo(
        generator, MonoStringToCpp(text), FontArg(font).GetPtr(), ColorFromScript(*color), fontSize, lineSpacing, fontStyle, richText != 0,
        bestFit != 0, minSize, maxSize, static_cast<ScriptingTextGenerator::VerticalWrapMode>(verticalWrapMode),
        static_cast<ScriptingTextGenerator::HorizontalWrapMode>(horizontalWrapMode), fitExtentsToText != 0, anchor,
        Vector2f(extentsX, extentsY), Vector2f(pivotX, pivotY), false, continuePastHeight != 0);
    // The flag stays in the generator too, and the counts below read as 0 while it is false.
    return generator.valid;
}

Rectf TextGenerator_Get_Custom_PropRectExtents(MonoObject* self)
{
    const ScriptingTextGenerator& generator = TextGeneratorArg(self).GetRef();
    // Only a size is known, so the rectangle starts at the origin.
    return Rectf(0.0f, 0.0f, generator.rectExtents.x, generator.rectExtents.y);
}

// The smaller of the stated count and the stored vertices, so copying that many never reads past
// the array: a count of 8 over 4 stored vertices gives 4. An invalid generator counts as 0,
// whatever it still holds.
int VertexCountOf(const ScriptingTextGenerator& generator)
{
    return generator.valid ? std::min(generator.vertexCount, static_cast<int>(generator.vertices.size())) : 0;
}
// Characters and lines have no separate count to reconcile, so the size of the array is the
// answer, again 0 when invalid.
int CharacterCountOf(const ScriptingTextGenerator& generator)
{
    return generator.valid ? static_cast<int>(generator.characters.size()) : 0;
}
int LineCountOf(const ScriptingTextGenerator& generator)
{
    return generator.valid ? static_cast<int>(generator.lines.size()) : 0;
}

int TextGenerator_Get_Custom_PropVertexCount(MonoObject* self)
{
    return VertexCountOf(TextGeneratorArg(self).GetRef());
}

int TextGenerator_CUSTOM_GetVerticesInternal(MonoObject* self, MonoObject* list)
{
    // The class passed here must be the managed twin of the record the member pointer selects,
    // since FillRecordList compares the list's element class with it.
    return FillListFromGenerator(self, list, GetCommonScriptingClasses().uiVertex, &ScriptingTextGenerator::vertices);
}

MonoArray* TextGenerator_CUSTOM_GetVerticesArray(MonoObject* self)
{
    const ScriptingTextGenerator& generator = TextGeneratorArg(self).GetRef();
    // The same count as the property gives, so the array's length and vertexCount agree; an
    // invalid generator yields an empty array.
    return NewRecordArray(GetCommonScriptingClasses().uiVertex, generator.vertices.data(), VertexCountOf(generator));
}

int TextGenerator_Get_Custom_PropCharacterCount(MonoObject* self)
{
    return CharacterCountOf(TextGeneratorArg(self).GetRef());
}

int TextGenerator_CUSTOM_GetCharactersInternal(MonoObject* self, MonoObject* list)
{
    return FillListFromGenerator(self, list, GetCommonScriptingClasses().uiCharInfo, &ScriptingTextGenerator::characters);
}

MonoArray* TextGenerator_CUSTOM_GetCharactersArray(MonoObject* self)
{
    const ScriptingTextGenerator& generator = TextGeneratorArg(self).GetRef();
    // Takes its length from CharacterCountOf, as the property does.
    return NewRecordArray(GetCommonScriptingClasses().uiCharInfo, generator.characters.data(), CharacterCountOf(generator));
}

int TextGenerator_Get_Custom_PropLineCount(MonoObject* self)
{
    return LineCountOf(TextGeneratorArg(self).GetRef());
}

int TextGenerator_CUSTOM_GetLinesInternal(MonoObject* self, MonoObject* list)
{
    return FillListFromGenerator(self, list, GetCommonScriptingClasses().uiLineInfo, &ScriptingTextGenerator::lines);
}

MonoArray* TextGenerator_CUSTOM_GetLinesArray(MonoObject* self)
{
    const ScriptingTextGenerator& generator = TextGeneratorArg(self).GetRef();
    // Takes its length from LineCountOf, as the property does.
    return NewRecordArray(GetCommonScriptingClasses().uiLineInfo, generator.lines.data(), LineCountOf(generator));
}

int TextGenerator_Get_Custom_PropFontSizeUsedForBestFit(MonoObject* self)
{
    return TextGeneratorArg(self).GetRef().fontSizeUsedForBestFit;
}
} // namespace

// Turns a function into the untyped address the table holds. The compiler cannot compare
// signatures after that, so parameters and return type have to be kept in step with the C#
// declaration by hand.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Pairs the full managed name of each internal call, "Namespace.Class::Method", with its function
// above. The names are matched as text, so one that differs from the C# declaration leaves that
// method without a native body.
void ExportTextRenderingBindings()
{
    // Static, so the table remains in memory after this function returns.
    static const Scripting::InternalCall s_TextRenderingBindings_InternalCalls[] = {
        {"OrvikEngine.GUIText::get_text", ICALL(GUIText_Get_Custom_PropText)},
        {"OrvikEngine.GUIText::set_text", ICALL(GUIText_Set_Custom_PropText)},
        {"OrvikEngine.GUIText::get_material", ICALL(GUIText_Get_Custom_PropMaterial)},
        {"OrvikEngine.GUIText::set_material", ICALL(GUIText_Set_Custom_PropMaterial)},
        {"OrvikEngine.GUIText::Internal_GetPixelOffset", ICALL(GUIText_CUSTOM_Internal_GetPixelOffset)},
        {"OrvikEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset", ICALL(GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset)},
        {"OrvikEngine.GUIText::get_font", ICALL(GUIText_Get_Custom_PropFont)},
        {"OrvikEngine.GUIText::set_font", ICALL(GUIText_Set_Custom_PropFont)},
        {"OrvikEngine.GUIText::get_alignment", ICALL(GUIText_Get_Custom_PropAlignment)},
        {"OrvikEngine.GUIText::set_alignment", ICALL(GUIText_Set_Custom_PropAlignment)},
        {"OrvikEngine.GUIText::get_anchor", ICALL(GUIText_Get_Custom_PropAnchor)},
        {"OrvikEngine.GUIText::set_anchor", ICALL(GUIText_Set_Custom_PropAnchor)},
        {"OrvikEngine.GUIText::get_lineSpacing", ICALL(GUIText_Get_Custom_PropLineSpacing)},
        {"OrvikEngine.GUIText::set_lineSpacing", ICALL(GUIText_Set_Custom_PropLineSpacing)},
        {"OrvikEngine.GUIText::get_tabSize", ICALL(GUIText_Get_Custom_PropTabSize)},
        {"OrvikEngine.GUIText::set_tabSize", ICALL(GUIText_Set_Custom_PropTabSize)},
        {"OrvikEngine.GUIText::get_fontSize", ICALL(GUIText_Get_Custom_PropFontSize)},
        {"OrvikEngine.GUIText::set_fontSize", ICALL(GUIText_Set_Custom_PropFontSize)},
        {"OrvikEngine.GUIText::get_fontStyle", ICALL(GUIText_Get_Custom_PropFontStyle)},
        {"OrvikEngine.GUIText::set_fontStyle", ICALL(GUIText_Set_Custom_PropFontStyle)},
        {"OrvikEngine.GUIText::get_richText", ICALL(GUIText_Get_Custom_PropRichText)},
        {"OrvikEngine.GUIText::set_richText", ICALL(GUIText_Set_Custom_PropRichText)},
        {"OrvikEngine.GUIText::INTERNAL_get_color", ICALL(GUIText_CUSTOM_INTERNAL_get_color)},
        {"OrvikEngine.GUIText::INTERNAL_set_color", ICALL(GUIText_CUSTOM_INTERNAL_set_color)},
        {"OrvikEngine.TextMesh::get_text", ICALL(TextMesh_Get_Custom_PropText)},
        {"OrvikEngine.TextMesh::set_text", ICALL(TextMesh_Set_Custom_PropText)},
        {"OrvikEngine.TextMesh::get_font", ICALL(TextMesh_Get_Custom_PropFont)},
        {"OrvikEngine.TextMesh::set_font", ICALL(TextMesh_Set_Custom_PropFont)},
        {"OrvikEngine.TextMesh::get_fontSize", ICALL(TextMesh_Get_Custom_PropFontSize)},
        {"OrvikEngine.TextMesh::set_fontSize", ICALL(TextMesh_Set_Custom_PropFontSize)},
        {"OrvikEngine.TextMesh::get_fontStyle", ICALL(TextMesh_Get_Custom_PropFontStyle)},
        {"OrvikEngine.TextMesh::set_fontStyle", ICALL(TextMesh_Set_Custom_PropFontStyle)},
        {"OrvikEngine.TextMesh::get_offsetZ", ICALL(TextMesh_Get_Custom_PropOffsetZ)},
        {"OrvikEngine.TextMesh::set_offsetZ", ICALL(TextMesh_Set_Custom_PropOffsetZ)},
        {"OrvikEngine.TextMesh::get_alignment", ICALL(TextMesh_Get_Custom_PropAlignment)},
        {"OrvikEngine.TextMesh::set_alignment", ICALL(TextMesh_Set_Custom_PropAlignment)},
        {"OrvikEngine.TextMesh::get_anchor", ICALL(TextMesh_Get_Custom_PropAnchor)},
        {"OrvikEngine.TextMesh::set_anchor", ICALL(TextMesh_Set_Custom_PropAnchor)},
        {"OrvikEngine.TextMesh::get_characterSize", ICALL(TextMesh_Get_Custom_PropCharacterSize)},
        {"OrvikEngine.TextMesh::set_characterSize", ICALL(TextMesh_Set_Custom_PropCharacterSize)},
        {"OrvikEngine.TextMesh::get_lineSpacing", ICALL(TextMesh_Get_Custom_PropLineSpacing)},
        {"OrvikEngine.TextMesh::set_lineSpacing", ICALL(TextMesh_Set_Custom_PropLineSpacing)},
        {"OrvikEngine.TextMesh::get_tabSize", ICALL(TextMesh_Get_Custom_PropTabSize)},
        {"OrvikEngine.TextMesh::set_tabSize", ICALL(TextMesh_Set_Custom_PropTabSize)},
        {"OrvikEngine.TextMesh::get_richText", ICALL(TextMesh_Get_Custom_PropRichText)},
        {"OrvikEngine.TextMesh::set_richText", ICALL(TextMesh_Set_Custom_PropRichText)},
        {"OrvikEngine.TextMesh::INTERNAL_get_color", ICALL(TextMesh_CUSTOM_INTERNAL_get_color)},
        {"OrvikEngine.TextMesh::INTERNAL_set_color", ICALL(TextMesh_CUSTOM_INTERNAL_set_color)},
        {"OrvikEngine.Font::GetOSInstalledFontNames", ICALL(Font_CUSTOM_GetOSInstalledFontNames)},
        {"OrvikEngine.Font::Internal_CreateFont", ICALL(Font_CUSTOM_Internal_CreateFont)},
        {"OrvikEngine.Font::Internal_CreateDynamicFont", ICALL(Font_CUSTOM_Internal_CreateDynamicFont)},
        {"OrvikEngine.Font::get_material", ICALL(Font_Get_Custom_PropMaterial)},
        {"OrvikEngine.Font::set_material", ICALL(Font_Set_Custom_PropMaterial)},
        {"OrvikEngine.Font::HasCharacter", ICALL(Font_CUSTOM_HasCharacter)},
        {"OrvikEngine.Font::get_fontNames", ICALL(Font_Get_Custom_PropFontNames)},
        {"OrvikEngine.Font::set_fontNames", ICALL(Font_Set_Custom_PropFontNames)},
        {"OrvikEngine.Font::get_characterInfo", ICALL(Font_Get_Custom_PropCharacterInfo)},
        {"OrvikEngine.Font::set_characterInfo", ICALL(Font_Set_Custom_PropCharacterInfo)},
        {"OrvikEngine.Font::RequestCharactersInTexture", ICALL(Font_CUSTOM_RequestCharactersInTexture)},
        {"OrvikEngine.Font::GetCharacterInfo", ICALL(Font_CUSTOM_GetCharacterInfo)},
        {"OrvikEngine.Font::get_dynamic", ICALL(Font_Get_Custom_PropDynamic)},
        {"OrvikEngine.Font::get_ascent", ICALL(Font_Get_Custom_PropAscent)},
        {"OrvikEngine.Font::get_lineHeight", ICALL(Font_Get_Custom_PropLineHeight)},
        {"OrvikEngine.Font::get_fontSize", ICALL(Font_Get_Custom_PropFontSize)},
        {"OrvikEngine.TextGenerator::Init", ICALL(TextGenerator_CUSTOM_Init)},
        {"OrvikEngine.TextGenerator::Dispose_cpp", ICALL(TextGenerator_CUSTOM_Dispose_cpp)},
        {"OrvikEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", ICALL(TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp)},
        {"OrvikEngine.TextGenerator::get_rectExtents", ICALL(TextGenerator_Get_Custom_PropRectExtents)},
        {"OrvikEngine.TextGenerator::get_vertexCount", ICALL(TextGenerator_Get_Custom_PropVertexCount)},
        {"OrvikEngine.TextGenerator::GetVerticesInternal", ICALL(TextGenerator_CUSTOM_GetVerticesInternal)},
        {"OrvikEngine.TextGenerator::GetVerticesArray", ICALL(TextGenerator_CUSTOM_GetVerticesArray)},
        {"OrvikEngine.TextGenerator::get_characterCount", ICALL(TextGenerator_Get_Custom_PropCharacterCount)},
        {"OrvikEngine.TextGenerator::GetCharactersInternal", ICALL(TextGenerator_CUSTOM_GetCharactersInternal)},
        {"OrvikEngine.TextGenerator::GetCharactersArray", ICALL(TextGenerator_CUSTOM_GetCharactersArray)},
        {"OrvikEngine.TextGenerator::get_lineCount", ICALL(TextGenerator_Get_Custom_PropLineCount)},
        {"OrvikEngine.TextGenerator::GetLinesInternal", ICALL(TextGenerator_CUSTOM_GetLinesInternal)},
        {"OrvikEngine.TextGenerator::GetLinesArray", ICALL(TextGenerator_CUSTOM_GetLinesArray)},
        {"OrvikEngine.TextGenerator::get_fontSizeUsedForBestFit", ICALL(TextGenerator_Get_Custom_PropFontSizeUsedForBestFit)},
    };
    Scripting::RegisterInternalCalls(s_TextRenderingBindings_InternalCalls);
}
#undef ICALL

// The entry point for the module table; it adds nothing of its own to the export above.
void RegisterModuleICalls_TextRendering()
{
    ExportTextRenderingBindings();
}
