// "OrvikEngine.ProceduralMaterial" and "OrvikEngine.ProceduralTexture": a
// procedural material's inputs by name and their descriptions, its cache and
// generation controls, its preset text and its generated textures; a
// procedural texture's output kind, owner, format and generated pixels.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Bridges managed calls on procedural materials and textures to their native objects. Each member
// function resolves self through one of the argument wrappers below, converts names and object
// references, and forwards to one or more native methods. Results go back as plain values, as
// wrappers for native objects, or as newly allocated managed strings and arrays. The functions
// without a self reach static state of the material class. ExportSubstanceUtility binds every
// function here to its managed name, so it has to run before managed code can call them.
typedef ReadOnlyScriptingObjectOfType<ProceduralMaterial> ProceduralMaterialArg;
typedef ReadOnlyScriptingObjectOfType<ProceduralTexture> ProceduralTextureArg;
typedef ReadOnlyScriptingObjectOfType<Texture2D> ProceduralInputTextureArg;

// The instance fields of a managed "ProceduralPropertyDescription" after
// its object header.
struct MonoProceduralPropertyDescription
{
    // Field order and sizes must match the managed class, because the struct is laid straight over
    // the object's memory. With 8-byte pointers the three strings take offsets 0, 8 and 16, type
    // sits at 24, hasRange at 28, the floats at 32, 36 and 40, and enumOptions at 48 after four
    // bytes of padding. Moving or resizing one field here shifts every later one.
    MonoString* name;
    MonoString* label;
    MonoString* group;
    int32_t type;
    int32_t hasRange;
    float minimum;
    float maximum;
    float step;
    MonoArray* enumOptions;
    MonoArray* componentLabels;
};

// The length is passed along with the characters, so the managed string does not depend on a scan
// for the terminator.
MonoString* NewProceduralText(const OrvikStr& text)
{
    return scripting_string_new(text.c_str(), static_cast<int>(text.size()));
}

// Takes pointers so that callers can gather texts from different containers without copying them;
// the strings must stay alive until this returns. An empty list gives an array of length zero, not
// null.
MonoArray* NewProceduralTextArray(const std::vector<const OrvikStr*>& texts)
{
    // The elements are references, hence the pointer size as the element size.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().string, sizeof(void*), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i),
                                                      reinterpret_cast<MonoObject*>(NewProceduralText(*texts[i])));
    // Each text got a new managed string, in list order, so index i in the array is index i in the
    // list.
    return array;
}

// Writes a reference field of a managed object through the collector's write barrier. A plain
// assignment would hide the new reference from a collector that relies on the barrier; numeric
// fields need no such care and are assigned directly.
void StoreProceduralReference(MonoObject* owner, void* slot, void* value)
{
    scripting_gc_wbarrier_set_field(owner, slot, static_cast<MonoObject*>(value));
}

// A name argument converted to UTF-8 once per call: an ASCII name of up to
// kStackLength characters into a buffer of its own, any other through the
// runtime's conversion. Lives for the call it is made for.
class ProceduralInputName
{
public:
    // Leaves m_View on one of three things: nothing for a null name, m_Stack for a short ASCII
    // name, or m_Converted for the rest. An empty name also takes the conversion path, since the
    // fast path asks for a length above zero.
    explicit ProceduralInputName(MonoString* name)
    {
        // A null name becomes an empty view, so the material looks up an empty name and no
        // conversion runs.
        if (name == nullptr)
            return;
        // The length and characters are read in place at the runtime's string offsets, which
        // avoids a call into the runtime and a heap allocation for common names.
        const char* raw = reinterpret_cast<const char*>(name);
        int32_t length = 0;
        // Copied bytewise, so the read needs no int32_t object or alignment at that address.
        std::memcpy(&length, raw + Scripting::kStringLengthOffset, sizeof(length));
        // The upper bound keeps the loop inside m_Stack: a name of 64 characters still fits, one
        // of 65 goes to the conversion. No terminator is stored, because the view carries its
        // length.
        if (length > 0 && length <= kStackLength)
        {
            const uint16_t* chars = reinterpret_cast<const uint16_t*>(raw + Scripting::kStringCharsOffset);
            // Collects the bits of all characters, so one test after the loop replaces a test for
            // each character.
            unsigned bits = 0;
            for (int32_t i = 0; i < length; ++i)
            {
                bits |= chars[i];
                // Narrowing loses the high byte of a wide character, which does no harm: in that
                // case the buffer is abandoned below.
                m_Stack[i] = static_cast<char>(chars[i]);
            }
            // The combined value stays under 128 only if every character does. For "Az" it is 0x41
            // | 0x7A = 0x7B, or 123, and the buffer is used; one character 0xE9 makes it at least
            // 233 and sends the name to the conversion.
            if (bits < 128)
            {
                m_View = std::string_view(m_Stack, static_cast<size_t>(length));
                return;
            }
        }
        // The result is kept in a member because the view refers to its storage; a view of a
        // temporary string would dangle after this statement.
        m_Converted = ICallString(name).AsUTF8();
        m_View = m_Converted;
    }
    // Copying is ruled out because m_View can point into this object's own m_Stack or m_Converted;
    // a copied view would still refer to the source object.
    ProceduralInputName(const ProceduralInputName&) = delete;
    ProceduralInputName& operator=(const ProceduralInputName&) = delete;

    // Lets a temporary be passed directly as a name argument. The temporary lives to the end of
    // the full expression, so the view holds for the whole native call but must not be kept beyond
    // it.
    operator std::string_view() const { return m_View; }

private:
    // Counts UTF-16 units, which equal bytes for the ASCII names that use the buffer.
    static const int kStackLength = 64;
    // Left uninitialised; only the first length characters are written, and m_View covers no more
    // than those.
    char m_Stack[kStackLength];
    std::string m_Converted;
    std::string_view m_View;
};

// One input's description, filled field by field into a new managed object.
void ProceduralPropertyDescriptionToMono(const SubstanceInput& input, MonoObject* description)
{
    // The fields start right after the object header, so the header size is added before the
    // struct is laid over the object.
    MonoProceduralPropertyDescription& mono =
        *reinterpret_cast<MonoProceduralPropertyDescription*>(reinterpret_cast<char*>(description) + Scripting::kObjectHeaderSize);
    // Each string is created first and then stored through the barrier with the description as
    // owner, since the description is the object that holds the reference.
    StoreProceduralReference(description, &mono.name, NewProceduralText(input.name));
    StoreProceduralReference(description, &mono.label, NewProceduralText(input.label));
    StoreProceduralReference(description, &mono.group, NewProceduralText(input.group));
    // The type code is passed on as its number, so the managed enumeration has to use the same
    // numbering as the native one.
    mono.type = input.type;
    // Reduces the flag test to exactly 0 or 1, whatever bit the flag occupies. The limits below
    // are copied either way, so a reader has to consult hasRange to know whether they bind.
    mono.hasRange = (input.flags & kSubstanceInputClamped) != 0 ? 1 : 0;
    mono.minimum = input.minimum;
    mono.maximum = input.maximum;
    mono.step = input.step;
    // Holds borrowed pointers into input, which outlives this function's use of them. Only the
    // text of each enum item is taken, so the position in enumOptions is all the managed side
    // learns about an item here.
    std::vector<const OrvikStr*> texts;
    texts.reserve(input.enumValues.size());
    for (const SubstanceEnumItem& item : input.enumValues)
        texts.push_back(&item.text);
    StoreProceduralReference(description, &mono.enumOptions, NewProceduralTextArray(texts));
    // The vector is reused for the second list; without the clear, the enum texts would appear
    // again in front of the component labels.
    texts.clear();
    for (const OrvikStr& label : input.componentLabels)
        texts.push_back(&label);
    StoreProceduralReference(description, &mono.componentLabels, NewProceduralTextArray(texts));
}

// ---- ProceduralMaterial

MonoArray* ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions(MonoObject* self)
{
    // Self is resolved before the lock is taken, so a failure to resolve it happens with the mutex
    // free.
    ProceduralMaterial& material = *ProceduralMaterialArg(self);
    // A copy taken under the input lock: the worker may be pushing values.
    std::vector<SubstanceInput> inputs;
    {
        // The mutex is a static member and so is shared by all materials. The inner scope releases
        // it before any managed allocation, which keeps the worker from waiting while the
        // descriptions are built.
        Mutex::AutoLock lock(ProceduralMaterial::m_InputMutex);
        inputs = material.GetSubstanceInputs();
    }
    MonoClass* klass = GetCommonScriptingClasses().proceduralPropertyDescription;
    // Without the managed class there is nothing to instantiate, and the caller gets null. A
    // material with no inputs is a different case and gets an empty array.
    if (klass == nullptr)
        return nullptr;
    // Sized from the copy, not from the live list, so the count agrees with the loop even if the
    // material's inputs change meanwhile.
    MonoArray* array = scripting_array_new(klass, sizeof(void*), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        MonoObject* description = scripting_object_new(klass);
        // The description is complete before it enters the array.
        ProceduralPropertyDescriptionToMono(inputs[i], description);
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i), description);
    }
    return array;
}
bool ProceduralMaterial_CUSTOM_HasProceduralProperty(MonoObject* self, MonoString* name)
{
    // The pattern of the name-based calls that follow: self is resolved, the name is converted
    // into a temporary, and the material does the lookup. No check of the name happens on this
    // side, so the answer for an unknown input is the material's own.
    return ProceduralMaterialArg(self)->HasSubstanceProperty(ProceduralInputName(name));
}
bool ProceduralMaterial_CUSTOM_GetProceduralBoolean(MonoObject* self, MonoString* name)
{
    return ProceduralMaterialArg(self)->GetSubstanceBoolean(ProceduralInputName(name));
}
void ProceduralMaterial_CUSTOM_SetProceduralBoolean(MonoObject* self, MonoString* name, bool value)
{
    ProceduralMaterialArg(self)->SetSubstanceBoolean(ProceduralInputName(name), value);
}
float ProceduralMaterial_CUSTOM_GetProceduralFloat(MonoObject* self, MonoString* name)
{
    return ProceduralMaterialArg(self)->GetSubstanceFloat(ProceduralInputName(name));
}
void ProceduralMaterial_CUSTOM_SetProceduralFloat(MonoObject* self, MonoString* name, float value)
{
    ProceduralMaterialArg(self)->SetSubstanceFloat(ProceduralInputName(name), value);
}
Vector4f ProceduralMaterial_CUSTOM_GetProceduralVector(MonoObject* self, MonoString* name)
{
    // The vector is returned by value, whereas its setter receives it by reference and is
    // registered under an INTERNAL_CALL name. The colour pair below is split in the same way.
    return ProceduralMaterialArg(self)->GetSubstanceVector(ProceduralInputName(name));
}
void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector(MonoObject* self, MonoString* name, const Vector4f& value)
{
    ProceduralMaterialArg(self)->SetSubstanceVector(ProceduralInputName(name), value);
}
ColorRGBAf ProceduralMaterial_CUSTOM_GetProceduralColor(MonoObject* self, MonoString* name)
{
    return ProceduralMaterialArg(self)->GetSubstanceColor(ProceduralInputName(name));
}
void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor(MonoObject* self, MonoString* name, const ColorRGBAf& value)
{
    ProceduralMaterialArg(self)->SetSubstanceColor(ProceduralInputName(name), value);
}
int ProceduralMaterial_CUSTOM_GetProceduralEnum(MonoObject* self, MonoString* name)
{
    return ProceduralMaterialArg(self)->GetSubstanceEnum(ProceduralInputName(name));
}
void ProceduralMaterial_CUSTOM_SetProceduralEnum(MonoObject* self, MonoString* name, int index)
{
    // The index is forwarded without a range check here; it is the counterpart of a position in
    // the description's enumOptions.
    ProceduralMaterialArg(self)->SetSubstanceEnum(ProceduralInputName(name), index);
}
MonoObject* ProceduralMaterial_CUSTOM_GetProceduralTexture(MonoObject* self, MonoString* name)
{
    // The native texture is turned into its managed wrapper, as for every object this group
    // returns.
    return Scripting::ScriptingWrapperFor(ProceduralMaterialArg(self)->GetSubstanceTexture(ProceduralInputName(name)));
}
void ProceduralMaterial_CUSTOM_SetProceduralTexture(MonoObject* self, MonoString* name, MonoObject* texture)
{
    // Resolved in a statement of its own, so self is dealt with before the name and the texture
    // argument are converted.
    ProceduralMaterial& material = *ProceduralMaterialArg(self);
    material.SetSubstanceTexture(ProceduralInputName(name), ProceduralInputTextureArg(texture).GetPtr());
}
bool ProceduralMaterial_CUSTOM_IsProceduralPropertyCached(MonoObject* self, MonoString* name)
{
    return ProceduralMaterialArg(self)->IsSubstancePropertyCached(ProceduralInputName(name));
}
void ProceduralMaterial_CUSTOM_CacheProceduralProperty(MonoObject* self, MonoString* name, bool value)
{
    ProceduralMaterialArg(self)->CacheSubstanceProperty(ProceduralInputName(name), value);
}
void ProceduralMaterial_CUSTOM_ClearCache(MonoObject* self)
{
    ProceduralMaterialArg(self)->ClearCache();
}
int ProceduralMaterial_Get_Custom_PropCacheSize(MonoObject* self)
{
    // The managed cacheSize is the material's memory budget; the integer passes through unchanged
    // in both directions.
    return ProceduralMaterialArg(self)->GetProceduralMemoryBudget();
}
void ProceduralMaterial_Set_Custom_PropCacheSize(MonoObject* self, int value)
{
    ProceduralMaterialArg(self)->SetProceduralMemoryBudget(value);
}
int ProceduralMaterial_Get_Custom_PropAnimationUpdateRate(MonoObject* self)
{
    return ProceduralMaterialArg(self)->GetAnimationUpdateRate();
}
void ProceduralMaterial_Set_Custom_PropAnimationUpdateRate(MonoObject* self, int value)
{
    ProceduralMaterialArg(self)->SetAnimationUpdateRate(value);
}
void ProceduralMaterial_CUSTOM_RebuildTextures(MonoObject* self)
{
    // Calls a different native method from the immediate variant below; the two must not be
    // swapped in the table, as both have the same signature and the compiler would not notice.
    ProceduralMaterialArg(self)->RebuildTextures();
}
void ProceduralMaterial_CUSTOM_RebuildTexturesImmediately(MonoObject* self)
{
    ProceduralMaterialArg(self)->RebuildTexturesImmediately();
}
bool ProceduralMaterial_Get_Custom_PropIsProcessing(MonoObject* self)
{
    return ProceduralMaterialArg(self)->IsProcessing();
}
void ProceduralMaterial_CUSTOM_StopRebuilds()
{
    // Takes no self because the native call is static: it addresses the processing as a whole and
    // not one material's.
    ProceduralMaterial::StopProcessing(false);
}
bool ProceduralMaterial_Get_Custom_PropIsCachedDataAvailable(MonoObject* self)
{
    return ProceduralMaterialArg(self)->IsCachedDataAvailable();
}
// Generated at load: flag bit 4, or a loading behaviour other than "not
// queued" (0) and "cached data only" (5).
bool ProceduralMaterial_Get_Custom_PropIsLoadTimeGenerated(MonoObject* self)
{
    // The animated flag decides first. With it set the answer is true even for "not queued";
    // without it, kProceduralLoadQueued gives true and kProceduralLoadNotQueuedCached gives false.
    const ProceduralMaterial& material = *ProceduralMaterialArg(self);
    const int behavior = material.GetLoadingBehavior();
    return material.HasFlag(kProceduralAnimated) || (behavior != kProceduralLoadNotQueued && behavior != kProceduralLoadNotQueuedCached);
}
void ProceduralMaterial_Set_Custom_PropIsLoadTimeGenerated(MonoObject* self, bool value)
{
    // Chooses between two behaviours only, so whatever finer behaviour the material had, such as
    // kept or baked only, is replaced. The animated flag is not passed here, yet the getter also
    // reads it, so the getter need not return what was just set.
    ProceduralMaterialArg(self)->SetLoadingBehavior(value ? kProceduralLoadQueued : kProceduralLoadNotQueued);
}
int ProceduralMaterial_Get_Custom_PropLoadingBehavior(MonoObject* self)
{
    // Registered without a setter; within these bindings the behaviour changes only through
    // set_isLoadTimeGenerated.
    return ProceduralMaterialArg(self)->GetLoadingBehavior();
}
bool ProceduralMaterial_Get_Custom_PropIsSupported()
{
    return ProceduralMaterial::IsSubstanceSupported();
}
int ProceduralMaterial_Get_Custom_PropSubstanceProcessorUsage()
{
    // Processor usage is static, so a value set through any managed code holds for the class and
    // not for a single material.
    return ProceduralMaterial::GetProceduralProcessorUsage();
}
void ProceduralMaterial_Set_Custom_PropSubstanceProcessorUsage(int value)
{
    ProceduralMaterial::SetProceduralProcessorUsage(value);
}
MonoString* ProceduralMaterial_Get_Custom_PropPreset(MonoObject* self)
{
    return scripting_string_new(ProceduralMaterialArg(self)->GetPreset());
}
void ProceduralMaterial_Set_Custom_PropPreset(MonoObject* self, MonoString* value)
{
    ProceduralMaterial& material = *ProceduralMaterialArg(self);
    // Preset text goes straight to the general conversion instead of ProceduralInputName, whose
    // short buffer is meant for names.
    material.SetPreset(ICallString(value).AsUTF8());
}
// One element per texture reference, in list order; null where the texture is gone.
MonoArray* ProceduralMaterial_CUSTOM_GetGeneratedTextures(MonoObject* self)
{
    ProceduralMaterial& material = *ProceduralMaterialArg(self);
    std::vector<Object*> textures;
    // Reserving the full count avoids regrowth, since each reference adds exactly one element.
    textures.reserve(material.GetTextures().size());
    // The cast resolves the reference to a pointer. A null result is pushed too, so that positions
    // still match the material's texture list.
    for (const PPtr<ProceduralTexture>& texture : material.GetTextures())
        textures.push_back(static_cast<ProceduralTexture*>(texture));
    // The managed array is typed by the base texture class, although the elements collected are
    // procedural textures.
    return Scripting::CreateScriptingArrayFromOrvikObjects(textures, CLASS_Texture);
}
MonoObject* ProceduralMaterial_CUSTOM_GetGeneratedTexture(MonoObject* self, MonoString* name)
{
    // This lookup gets an owned string; the explicit construction is needed because a string_view
    // does not convert to std::string implicitly.
    return Scripting::ScriptingWrapperFor(ProceduralMaterialArg(self)->GetGeneratedTexture(std::string(ProceduralInputName(name))));
}
bool ProceduralMaterial_Get_Custom_PropIsReadable(MonoObject* self)
{
    return ProceduralMaterialArg(self)->IsReadable();
}
void ProceduralMaterial_Set_Custom_PropIsReadable(MonoObject* self, bool value)
{
    ProceduralMaterialArg(self)->SetReadable(value);
}

// ---- ProceduralTexture

int ProceduralTexture_CUSTOM_GetProceduralOutputType(MonoObject* self)
{
    return ProceduralTextureArg(self)->GetOutputType();
}
MonoObject* ProceduralTexture_CUSTOM_GetProceduralMaterial(MonoObject* self)
{
    // A texture can be without an owner, as the null test in the format getter below shows.
    return Scripting::ScriptingWrapperFor(ProceduralTextureArg(self)->GetOwner());
}
bool ProceduralTexture_Get_Custom_PropHasAlpha(MonoObject* self)
{
    // Tests the texture's own format code, not the value get_format reports, which may come from
    // the baked or runtime parameters. Only codes 0 and 1 answer true.
    const int format = ProceduralTextureArg(self)->GetFormat();
    return format == 0 || format == 1;
}
bool ProceduralTexture_CUSTOM_HasBeenGenerated(MonoObject* self)
{
    // True in just this one upload state; any other state counts as not generated.
    return ProceduralTextureArg(self)->GetUploadState() == kProceduralTextureGenerated;
}
// Materials whose textures keep their generated or baked image answer the
// format of that image; the others the format generated pixels get.
int ProceduralTexture_Get_Custom_PropFormat(MonoObject* self)
{
    ProceduralTexture& texture = *ProceduralTextureArg(self);
    // May be null; the test below then falls through to the runtime format.
    const ProceduralMaterial* owner = texture.GetOwner();
    // Only these two loading behaviours select the baked format. The null test has to come first,
    // because both comparisons read through owner.
    if (owner != nullptr &&
        (owner->GetLoadingBehavior() == kProceduralLoadQueuedAndKept || owner->GetLoadingBehavior() == kProceduralLoadBakedOnly))
        return texture.GetBakedParameters().textureFormat;
    return texture.GetRuntimeFormat();
}
// The block arguments are not used: the whole image, of the texture's data
// size. The kept image is copied only when it has that size too; otherwise
// the array stays zero (after the engine's refusals, which still run).
MonoArray* ProceduralTexture_CUSTOM_GetPixels32(MonoObject* self, int, int, int, int)
{
    ProceduralTexture& texture = *ProceduralTextureArg(self);
    // Each side is raised to at least 1, so a texture with no data size yet, 0 by 0, yields an
    // array of one element instead of an empty one.
    const int width = std::max(1, texture.GetDataWidth());
    const int height = std::max(1, texture.GetDataHeight());
    // Both factors are widened before multiplying: 65536 by 65536 would overflow a 32-bit int, but
    // fits a 64-bit size_t.
    MonoArray* colors = scripting_array_new(GetCommonScriptingClasses().color32, sizeof(ColorRGBA32),
                                            static_cast<size_t>(width) * static_cast<size_t>(height));
    const TextureParameters& kept = texture.GetBakedParameters();
    // For a data size of 256 by 256 and a kept image of 128 by 128, target is null and the caller
    // gets 65536 zero colours. With equal sizes, target points at the array's first element and
    // the pixels are written directly into managed memory.
    ColorRGBA32* target = kept.width == width && kept.height == height ? scripting_array_elements_safe<ColorRGBA32>(colors) : nullptr;
    // Called even with a null target, because the engine's own checks happen inside it.
    texture.GetPixels32(0, 0, width, height, target);
    return colors;
}
} // namespace

// The cast drops the function's type, so the compiler cannot compare a signature with its managed
// declaration. A changed parameter list has to be changed on both sides.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportSubstanceUtility()
{
    // Names are matched as text: "get_" and "set_" rows serve managed properties, the rest
    // methods. A misspelt name still compiles.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.ProceduralMaterial::GetProceduralPropertyDescriptions",
         ICALL(ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions)},
        {"OrvikEngine.ProceduralMaterial::HasProceduralProperty", ICALL(ProceduralMaterial_CUSTOM_HasProceduralProperty)},
        {"OrvikEngine.ProceduralMaterial::GetProceduralBoolean", ICALL(ProceduralMaterial_CUSTOM_GetProceduralBoolean)},
        {"OrvikEngine.ProceduralMaterial::SetProceduralBoolean", ICALL(ProceduralMaterial_CUSTOM_SetProceduralBoolean)},
        {"OrvikEngine.ProceduralMaterial::GetProceduralFloat", ICALL(ProceduralMaterial_CUSTOM_GetProceduralFloat)},
        {"OrvikEngine.ProceduralMaterial::SetProceduralFloat", ICALL(ProceduralMaterial_CUSTOM_SetProceduralFloat)},
        {"OrvikEngine.ProceduralMaterial::GetProceduralVector", ICALL(ProceduralMaterial_CUSTOM_GetProceduralVector)},
        {"OrvikEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralVector",
         ICALL(ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector)},
        {"OrvikEngine.ProceduralMaterial::GetProceduralColor", ICALL(ProceduralMaterial_CUSTOM_GetProceduralColor)},
        {"OrvikEngine.ProceduralMaterial::INTERNAL_CALL_SetProceduralColor",
         ICALL(ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor)},
        {"OrvikEngine.ProceduralMaterial::GetProceduralEnum", ICALL(ProceduralMaterial_CUSTOM_GetProceduralEnum)},
        {"OrvikEngine.ProceduralMaterial::SetProceduralEnum", ICALL(ProceduralMaterial_CUSTOM_SetProceduralEnum)},
        {"OrvikEngine.ProceduralMaterial::GetProceduralTexture", ICALL(ProceduralMaterial_CUSTOM_GetProceduralTexture)},
        {"OrvikEngine.ProceduralMaterial::SetProceduralTexture", ICALL(ProceduralMaterial_CUSTOM_SetProceduralTexture)},
        {"OrvikEngine.ProceduralMaterial::IsProceduralPropertyCached", ICALL(ProceduralMaterial_CUSTOM_IsProceduralPropertyCached)},
        {"OrvikEngine.ProceduralMaterial::CacheProceduralProperty", ICALL(ProceduralMaterial_CUSTOM_CacheProceduralProperty)},
        {"OrvikEngine.ProceduralMaterial::ClearCache", ICALL(ProceduralMaterial_CUSTOM_ClearCache)},
        {"OrvikEngine.ProceduralMaterial::get_cacheSize", ICALL(ProceduralMaterial_Get_Custom_PropCacheSize)},
        {"OrvikEngine.ProceduralMaterial::set_cacheSize", ICALL(ProceduralMaterial_Set_Custom_PropCacheSize)},
        {"OrvikEngine.ProceduralMaterial::get_animationUpdateRate", ICALL(ProceduralMaterial_Get_Custom_PropAnimationUpdateRate)},
        {"OrvikEngine.ProceduralMaterial::set_animationUpdateRate", ICALL(ProceduralMaterial_Set_Custom_PropAnimationUpdateRate)},
        {"OrvikEngine.ProceduralMaterial::RebuildTextures", ICALL(ProceduralMaterial_CUSTOM_RebuildTextures)},
        {"OrvikEngine.ProceduralMaterial::RebuildTexturesImmediately", ICALL(ProceduralMaterial_CUSTOM_RebuildTexturesImmediately)},
        {"OrvikEngine.ProceduralMaterial::get_isProcessing", ICALL(ProceduralMaterial_Get_Custom_PropIsProcessing)},
        {"OrvikEngine.ProceduralMaterial::StopRebuilds", ICALL(ProceduralMaterial_CUSTOM_StopRebuilds)},
        {"OrvikEngine.ProceduralMaterial::get_isCachedDataAvailable", ICALL(ProceduralMaterial_Get_Custom_PropIsCachedDataAvailable)},
        {"OrvikEngine.ProceduralMaterial::get_isLoadTimeGenerated", ICALL(ProceduralMaterial_Get_Custom_PropIsLoadTimeGenerated)},
        {"OrvikEngine.ProceduralMaterial::set_isLoadTimeGenerated", ICALL(ProceduralMaterial_Set_Custom_PropIsLoadTimeGenerated)},
        {"OrvikEngine.ProceduralMaterial::get_loadingBehavior", ICALL(ProceduralMaterial_Get_Custom_PropLoadingBehavior)},
        {"OrvikEngine.ProceduralMaterial::get_isSupported", ICALL(ProceduralMaterial_Get_Custom_PropIsSupported)},
        {"OrvikEngine.ProceduralMaterial::get_substanceProcessorUsage", ICALL(ProceduralMaterial_Get_Custom_PropSubstanceProcessorUsage)},
        {"OrvikEngine.ProceduralMaterial::set_substanceProcessorUsage", ICALL(ProceduralMaterial_Set_Custom_PropSubstanceProcessorUsage)},
        {"OrvikEngine.ProceduralMaterial::get_preset", ICALL(ProceduralMaterial_Get_Custom_PropPreset)},
        {"OrvikEngine.ProceduralMaterial::set_preset", ICALL(ProceduralMaterial_Set_Custom_PropPreset)},
        {"OrvikEngine.ProceduralMaterial::GetGeneratedTextures", ICALL(ProceduralMaterial_CUSTOM_GetGeneratedTextures)},
        {"OrvikEngine.ProceduralMaterial::GetGeneratedTexture", ICALL(ProceduralMaterial_CUSTOM_GetGeneratedTexture)},
        {"OrvikEngine.ProceduralMaterial::get_isReadable", ICALL(ProceduralMaterial_Get_Custom_PropIsReadable)},
        {"OrvikEngine.ProceduralMaterial::set_isReadable", ICALL(ProceduralMaterial_Set_Custom_PropIsReadable)},
        {"OrvikEngine.ProceduralTexture::GetProceduralOutputType", ICALL(ProceduralTexture_CUSTOM_GetProceduralOutputType)},
        {"OrvikEngine.ProceduralTexture::GetProceduralMaterial", ICALL(ProceduralTexture_CUSTOM_GetProceduralMaterial)},
        {"OrvikEngine.ProceduralTexture::get_hasAlpha", ICALL(ProceduralTexture_Get_Custom_PropHasAlpha)},
        {"OrvikEngine.ProceduralTexture::HasBeenGenerated", ICALL(ProceduralTexture_CUSTOM_HasBeenGenerated)},
        {"OrvikEngine.ProceduralTexture::get_format", ICALL(ProceduralTexture_Get_Custom_PropFormat)},
        {"OrvikEngine.ProceduralTexture::GetPixels32", ICALL(ProceduralTexture_CUSTOM_GetPixels32)},
    };
    // Stops the build when a row is added or dropped without updating the count: 38 + 6 = 44.
    static_assert(std::size(s_InternalCalls) == 44, "38 material and 6 texture members");
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
