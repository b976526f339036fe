// "OrvikEngine.Shader", "OrvikEngine.Material" and
// "OrvikEngine.ShaderVariantCollection": finding shaders, global keywords and
// properties, material properties and keywords, blending two materials,
// activating a material's pass for immediate drawing, and lists of shader
// variants to warm up.
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerServices.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// These aliases turn a managed argument into its native object. The bindings use the arrow or star
// where they need a live object, and GetPtr() where a null is checked for or passed on to the
// callee.
typedef ReadOnlyScriptingObjectOfType<Shader> ShaderArg;
typedef ReadOnlyScriptingObjectOfType<Material> MaterialArg;
typedef ReadOnlyScriptingObjectOfType<Texture> TextureArg;
typedef ReadOnlyScriptingObjectOfType<ShaderVariantCollection> VariantCollectionArg;

// A property named by a script's string, interned on each call.
Kromel::FastPropertyName PropertyOf(MonoString* text)
{
    // The index comes from ScriptingStringToProperty, the same call PropertyToID uses, so a name
    // given here and an ID fetched earlier for the same text address the same property.
    ICallString name(text);
    return Kromel::FastPropertyName::FromIndex(ScriptingStringToProperty(name));
}

// Global values live in the shared pass context, the same context Material_CUSTOM_SetPass hands to
// the material. The reference is to the live sheet, so a write takes effect in place with no
// commit step.
Kromel::PropertySheet& GlobalProperties()
{
    return Kromel::GetSharedPassContext().properties;
}

// The device handle of a script's compute buffer; 0 for a null managed
// object or one whose native buffer is gone.
ComputeBufferID DeviceHandleOf(MonoObject* buffer)
{
    const ComputeBuffer* native = ScriptingObjectWithIntPtrField<ComputeBuffer>(buffer).GetPtr();
    // Only the device handle goes on to the property sheets. Setting a buffer therefore does not
    // pass along a reference to the managed object or to the ComputeBuffer.
    return native != nullptr ? native->GetBufferHandle() : 0;
}

// ---- Shader

MonoObject* Shader_CUSTOM_Find(MonoString* name)
{
    // The pointer is declared outside the block so that the UTF-8 copy of the name is destroyed
    // before the wrapper is requested. It stays null when there is no script mapper, and that null
    // is what ScriptingWrapperFor then receives.
    Shader* shader = nullptr;
    {
        const std::string text = ICallString(name).AsUTF8();
        if (ScriptMapper* mapper = GetScriptMapperPtr())
            shader = mapper->FindShader(text);
    }
    return Scripting::ScriptingWrapperFor(shader);
}

// Looks only in the built-in resources, unlike Find, which asks the script mapper. Script gets
// null when the resources are not ready, when nothing has that name, or when the object found is
// not a shader.
MonoObject* Shader_CUSTOM_FindBuiltin(MonoString* name)
{
    Object* resource = nullptr;
    // The pointer test must come first: the manager is used only once it is known to exist and its
    // resources are initialized. Otherwise the lookup is skipped and resource stays null.
    if (gBuiltinResourceManager != nullptr && BuiltinResourceManager::AreResourcesInitialized())
    {
        const std::string text = ICallString(name).AsUTF8();
        resource = GetBuiltinResourceManager().GetResource(CLASS_Shader, text);
    }
    // GetResource hands back a plain Object, so the class is checked again before it is wrapped as
    // a shader. The null test has to precede the call to IsDerivedFrom.
    return resource != nullptr && resource->IsDerivedFrom(CLASS_Shader) ? Scripting::ScriptingWrapperFor(resource) : nullptr;
}

bool Shader_Get_Custom_PropIsSupported(MonoObject* self)
{
    return ShaderArg(self)->IsSupported();
}

// Turns a keyword name into the number the keyword set works with. Enabling, disabling and
// querying all go through here, so the three agree on the number for a name.
int KeywordOf(MonoString* name)
{
    const std::string text = ICallString(name).AsUTF8();
    return keywords::Create(text.c_str());
}

// Changes the keyword set of the shared pass context, which sits beside the global properties and
// reaches a material through SetPass. Keywords of a single material are separate and go through
// Material_CUSTOM_EnableKeyword.
void Shader_CUSTOM_EnableKeyword(MonoString* name)
{
    Kromel::GetSharedPassContext().keywords.Enable(KeywordOf(name));
}
void Shader_CUSTOM_DisableKeyword(MonoString* name)
{
    Kromel::GetSharedPassContext().keywords.Disable(KeywordOf(name));
}
// Reads the shared set only. A keyword enabled on a material alone is not looked up here;
// Material_CUSTOM_IsKeywordEnabled answers for that.
bool Shader_CUSTOM_IsKeywordEnabled(MonoString* name)
{
    return Kromel::GetSharedPassContext().keywords.IsEnabled(KeywordOf(name));
}

// This limit belongs to one shader object. The global limit below is reached through static
// functions of Shader and takes no object, so the two are read and written independently here.
int Shader_Get_Custom_PropMaximumLOD(MonoObject* self)
{
    return ShaderArg(self)->GetMaximumShaderLOD();
}
void Shader_Set_Custom_PropMaximumLOD(MonoObject* self, int lod)
{
    ShaderArg(self)->SetMaximumShaderLOD(lod);
}
int Shader_Get_Custom_PropGlobalMaximumLOD()
{
    return Shader::GetGlobalMaximumShaderLOD();
}
void Shader_Set_Custom_PropGlobalMaximumLOD(int lod)
{
    Shader::SetGlobalMaximumShaderLOD(lod);
}
// The queue is kept by the runtime shader behind the Shader object, which can be absent. In that
// case script reads 0 instead of the call failing.
int Shader_Get_Custom_PropRenderQueue(MonoObject* self)
{
    Kromel::IntShader* runtime = ShaderArg(self)->GetShader();
    return runtime != nullptr ? runtime->GetRenderQueue() : 0;
}
// Follows the same rule as the render queue: without a runtime shader the answer is 0, so a 0 does
// not prove that the shader itself holds that value.
int Shader_Get_Custom_PropDisableBatching(MonoObject* self)
{
    Kromel::IntShader* runtime = ShaderArg(self)->GetShader();
    return runtime != nullptr ? runtime->GetDisableBatching() : 0;
}

// The sheet stores a color as a four-component vector in r, g, b, a order, so (1, 0.5, 0, 1) is
// stored as x=1, y=0.5, z=0, w=1. No color conversion is done here. The nameID is the raw index
// returned by PropertyToID; the sheet takes it unwrapped.
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor(int nameID, const ColorRGBAf* color)
{
    GlobalProperties().SetVector(nameID, Vector4f(color->r, color->g, color->b, color->a));
}
void Shader_CUSTOM_SetGlobalFloat(int nameID, float value)
{
    GlobalProperties().SetFloat(nameID, value);
}
// GetPtr() lets a null texture through, so the sheet's SetTexture receives a null pointer in that
// case.
void Shader_CUSTOM_SetGlobalTexture(int nameID, MonoObject* texture)
{
    GlobalProperties().SetTexture(nameID, TextureArg(texture).GetPtr());
}
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(int nameID, const Matrix4x4f* matrix)
{
    GlobalProperties().SetMatrix(nameID, *matrix);
}
// This setter takes a name where the other global setters take an ID, so the string is looked up
// on each call. The sheet wants the bare index, hence name.index; Material::SetComputeBuffer takes
// the FastPropertyName itself.
void Shader_CUSTOM_SetGlobalBuffer(MonoString* propertyName, MonoObject* buffer)
{
    const Kromel::FastPropertyName name = PropertyOf(propertyName);
    GlobalProperties().SetComputeBuffer(name.index, DeviceHandleOf(buffer));
}
// Kept for old scripts: texture generation modes and texture matrices by name
// no longer exist.
void Shader_CUSTOM_SetGlobalTexGenMode(MonoString*, int) {}
// Both empty functions must stay in the table below as well, because Mono cannot bind an internal
// call that has no registered function.
void Shader_CUSTOM_SetGlobalTextureMatrixName(MonoString*, MonoString*) {}
// The number returned is what the nameID parameters in this file expect. Script can fetch it once
// and reuse it, which saves the string conversion on later calls.
int Shader_CUSTOM_PropertyToID(MonoString* name)
{
    ICallString text(name);
    return ScriptingStringToProperty(text);
}
void Shader_CUSTOM_WarmupAllShaders()
{
    WarmupAllShaders();
}

// ---- Material

MonoObject* Material_Get_Custom_PropShader(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(MaterialArg(self)->GetShader());
}
// A null shader is not stopped here; it goes to SetShader as a null pointer. The material itself
// is used through the arrow and has to be live.
void Material_Set_Custom_PropShader(MonoObject* self, MonoObject* shader)
{
    MaterialArg(self)->SetShader(ShaderArg(shader).GetPtr());
}

// The color arrives by pointer, as structures do in the INTERNAL_CALL_ entries, and is handed over
// as a color. The global setter repacks it into a vector instead.
void Material_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, int nameID, const ColorRGBAf* color)
{
    MaterialArg(self)->SetColor(Kromel::FastPropertyName::FromIndex(nameID), *color);
}
// The structure is returned by value, while GetMatrix writes through a pointer from the caller.
// The managed declarations have to match each form exactly.
ColorRGBAf Material_CUSTOM_GetColor(MonoObject* self, int nameID)
{
    return MaterialArg(self)->GetColor(Kromel::FastPropertyName::FromIndex(nameID));
}
void Material_CUSTOM_SetFloat(MonoObject* self, int nameID, float value)
{
    MaterialArg(self)->SetFloat(Kromel::FastPropertyName::FromIndex(nameID), value);
}
float Material_CUSTOM_GetFloat(MonoObject* self, int nameID)
{
    return MaterialArg(self)->GetFloat(Kromel::FastPropertyName::FromIndex(nameID));
}
void Material_CUSTOM_INTERNAL_CALL_SetMatrix(MonoObject* self, int nameID, const Matrix4x4f* matrix)
{
    MaterialArg(self)->SetMatrix(Kromel::FastPropertyName::FromIndex(nameID), *matrix);
}
// The matrix is copied into storage the caller provides, so result must point to a whole
// Matrix4x4f. It is written without a null check.
void Material_CUSTOM_GetMatrix(MonoObject* self, int nameID, Matrix4x4f* result)
{
    *result = MaterialArg(self)->GetMatrix(Kromel::FastPropertyName::FromIndex(nameID));
}
bool Material_CUSTOM_HasProperty(MonoObject* self, int nameID)
{
    return MaterialArg(self)->HasProperty(Kromel::FastPropertyName::FromIndex(nameID));
}
// As with the global texture, null is passed on to the material as a null pointer.
void Material_CUSTOM_SetTexture(MonoObject* self, int nameID, MonoObject* texture)
{
    MaterialArg(self)->SetTexture(Kromel::FastPropertyName::FromIndex(nameID), TextureArg(texture).GetPtr());
}
MonoObject* Material_CUSTOM_GetTexture(MonoObject* self, int nameID)
{
    return Scripting::ScriptingWrapperFor(MaterialArg(self)->GetTexture(Kromel::FastPropertyName::FromIndex(nameID)));
}

// Offsets and scales are addressed by property name, so PropertyOf runs on each call.
// Vector2fIcall is the form a two-float vector takes at the call boundary: Set fills it on the way
// out, and ToVector2f unpacks it in the setters below.
void Material_CUSTOM_Internal_GetTextureOffset(MonoObject* self, MonoString* propertyName, Vector2fIcall* output)
{
    // Resolving the material in its own statement fixes the order: the object is looked up before
    // the managed string is converted.
    Material& material = *MaterialArg(self);
    output->Set(material.GetTextureOffset(PropertyOf(propertyName)));
}
void Material_CUSTOM_Internal_GetTextureScale(MonoObject* self, MonoString* propertyName, Vector2fIcall* output)
{
    Material& material = *MaterialArg(self);
    output->Set(material.GetTextureScale(PropertyOf(propertyName)));
}
void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(MonoObject* self, MonoString* propertyName, const Vector2fIcall* offset)
{
    Material& material = *MaterialArg(self);
    material.SetTextureOffset(PropertyOf(propertyName), offset->ToVector2f());
}
void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(MonoObject* self, MonoString* propertyName, const Vector2fIcall* scale)
{
    Material& material = *MaterialArg(self);
    material.SetTextureScale(PropertyOf(propertyName), scale->ToVector2f());
}

// The name is looked up before the material is resolved. A null buffer, or one whose native side
// is gone, reaches the material as handle 0.
void Material_CUSTOM_SetBuffer(MonoObject* self, MonoString* propertyName, MonoObject* buffer)
{
    const Kromel::FastPropertyName name = PropertyOf(propertyName);
    MaterialArg(self)->SetComputeBuffer(name, DeviceHandleOf(buffer));
}

// Script asks whether fallbacks should be searched, and the material asks the opposite, so the
// flag is inverted. A searchFallbacks of 1 passes false and the fallbacks are included; 0 passes
// true and only the current sub-shader is searched.
MonoString* Material_CUSTOM_GetTag(MonoObject* self, MonoString* tag, unsigned char searchFallbacks, MonoString* defaultValue)
{
    // The material is resolved before any std::string exists, the same order the keyword setter
    // further down keeps.
    Material& material = *MaterialArg(self);
    std::string value;
    {
        const std::string tagText = ICallString(tag).AsUTF8();
        const std::string defaultText = ICallString(defaultValue).AsUTF8();
        // The material's option is "the current sub-shader only".
        value = material.GetTag(tagText, searchFallbacks == 0, defaultText);
    }
    // Only the result string is still alive here; the block has already released the converted tag
    // and default text.
    return MonoStringNew(value);
}

// Writes a blend of the start and end materials' properties into self. The sheets are blended and
// nothing else: shader, keywords and render queue are not touched here.
void Material_CUSTOM_Lerp(MonoObject* self, MonoObject* start, MonoObject* end, float t)
{
    Material& from = *MaterialArg(start);
    Material& to = *MaterialArg(end);
    Material& material = *MaterialArg(self);
    // All three sheets are fetched before anything is written. A material may have no sheet, which
    // is why they are kept as pointers and tested below.
    const Kromel::PropertySheet* fromSheet = from.GetProperties();
    const Kromel::PropertySheet* toSheet = to.GetProperties();
    // The sheet is the material's own; it is handed out read-only to the
    // renderers, the blend writes it in place.
    Kromel::PropertySheet* sheet = const_cast<Kromel::PropertySheet*>(material.GetProperties());
    // The blend writes straight into the sheet and bypasses the material's setters, so the
    // material has to be told that its properties changed. This happens even if a missing sheet
    // then ends the call without a blend.
    material.SetPropertiesDirty();
    if (fromSheet == nullptr || toSheet == nullptr || sheet == nullptr)
        return;
    // The factor is limited to 0..1 before the blend: 1.5 acts as 1 and gives the end values, -0.5
    // acts as 0 and gives the start values, and 0.25 passes through unchanged.
    sheet->LerpProperties(*fromSheet, *toSheet, std::min(std::max(t, 0.0f), 1.0f));
}

// This count is the exclusive upper bound for the index that SetPass accepts.
int Material_Get_Custom_PropPassCount(MonoObject* self)
{
    return MaterialArg(self)->GetPassCount();
}

// Returns true only if the material supplied channels for the pass. The index is checked first,
// then whether the pass should be rendered, and only then is the pass applied and recorded for
// immediate drawing.
bool Material_CUSTOM_SetPass(MonoObject* self, int pass)
{
    Material& material = *MaterialArg(self);
    const int passCount = material.GetPassCount();
    // With 3 passes the valid indices are 0, 1 and 2; 3 and -1 are both rejected. A rejected index
    // logs an error tied to the material, and the previously recorded shader and channels stay as
    // they were.
    if (pass < 0 || pass >= passCount)
    {
        ErrorStringObject(Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                                 material.GetName(), passCount),
                          &material);
        return false;
    }
    // A pass that should not be rendered is no error: nothing is logged, and the recorded shader
    // and channels keep their earlier values.
    if (!CheckShouldRenderPass(pass, material))
        return false;
    // These two statics record the pass that immediate drawing works with, and they belong
    // together. Code that changes one must keep the other in step.
    ScriptingImmediate::s_ScriptingCurrentShader = material.GetShaderInstanceID();
    // The shared pass context carries the global properties and keywords set through the Shader
    // bindings, which is how they reach this material.
    ScriptingImmediate::s_ScriptingCurrentChannels = material.SetPass(pass, Kromel::GetSharedPassContext(), 0, true);
    // A null from SetPass has already replaced the earlier channels, so after this kind of failure
    // there is no current channel set, unlike after the early returns above.
    return ScriptingImmediate::s_ScriptingCurrentChannels != nullptr;
}

// The getter asks for the queue actually in effect, while the setter stores a custom queue. They
// are different material functions, so the pair should not be treated as a plain field.
int Material_Get_Custom_PropRenderQueue(MonoObject* self)
{
    return MaterialArg(self)->GetActualRenderQueue();
}
void Material_Set_Custom_PropRenderQueue(MonoObject* self, int queue)
{
    MaterialArg(self)->SetCustomRenderQueue(queue);
}

// Last step shared by the three constructors: ties the managed object under construction to its
// new native material, then applies the property drawers. The material is dereferenced, so it must
// not be null.
void ConnectNewMaterial(MonoObject* self, Material* material)
{
    Scripting::ConnectScriptingWrapperToObject(self, material);
    material->ApplyMaterialPropertyDrawers();
}

void Material_CUSTOM_Internal_CreateWithString(MonoObject* self, MonoString* contents)
{
    // Declared outside the block so that the converted source text is released before the wrapper
    // is connected.
    Material* material = nullptr;
    {
        const std::string source = ICallString(contents).AsUTF8();
        material = Material::CreateMaterial(source.c_str(), 0);
    }
    ConnectNewMaterial(self, material);
}
// The shader is dereferenced to form a reference, so unlike set_shader this path has no way to
// pass a null on.
void Material_CUSTOM_Internal_CreateWithShader(MonoObject* self, MonoObject* shader)
{
    ConnectNewMaterial(self, Material::CreateMaterial(*ShaderArg(shader), 0));
}
// Creates a separate material from the source; self is connected to the new object, not to the
// source.
void Material_CUSTOM_Internal_CreateWithMaterial(MonoObject* self, MonoObject* source)
{
    ConnectNewMaterial(self, Material::CreateMaterial(*MaterialArg(source), 0));
}

// Only the source is checked explicitly. A null source logs an error and leaves the target as it
// is, before self has even been resolved.
void Material_CUSTOM_CopyPropertiesFromMaterial(MonoObject* self, MonoObject* source)
{
    Material* from = MaterialArg(source).GetPtr();
    if (from == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    MaterialArg(self)->CopyPropertiesFromMaterial(*from);
}

// Works on this material's own keywords and passes the name as text, where the global version
// first turns it into a number.
void Material_CUSTOM_EnableKeyword(MonoObject* self, MonoString* keyword)
{
    Material& material = *MaterialArg(self);
    material.EnableKeyword(ICallString(keyword).AsUTF8());
}
void Material_CUSTOM_DisableKeyword(MonoObject* self, MonoString* keyword)
{
    Material& material = *MaterialArg(self);
    material.DisableKeyword(ICallString(keyword).AsUTF8());
}
bool Material_CUSTOM_IsKeywordEnabled(MonoObject* self, MonoString* keyword)
{
    Material& material = *MaterialArg(self);
    const std::string name = ICallString(keyword).AsUTF8();
    return material.IsKeywordEnabled(name.c_str());
}

// Builds a new managed string array on each call, so changes script makes to the returned array do
// not reach the material until it is assigned back.
MonoArray* Material_Get_Custom_PropShaderKeywords(MonoObject* self)
{
    Material& material = *MaterialArg(self);
    std::vector<std::string> names;
    material.GetShaderKeywordNames(names);
    // The elements are object references, so the array is sized in pointers and filled through the
    // element setter. The vertex and index arrays of the sprite bindings hold plain values and are
    // written by address instead.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().string, sizeof(void*), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i), reinterpret_cast<MonoObject*>(MonoStringNew(names[i])));
    return array;
}

void Material_Set_Custom_PropShaderKeywords(MonoObject* self, MonoArray* value)
{
    // A destroyed material raises before the list (which owns memory) exists.
    Material* material = MaterialArg(self).GetPtr();
    if (material == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    // A null array counts as zero names, so assigning null hands the material an empty list, just
    // as an empty array does.
    std::vector<std::string> names;
    const int count = value != nullptr ? Scripting::GetArrayLength(value) : 0;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.push_back(ICallString(reinterpret_cast<MonoString*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(value, i))).AsUTF8());
    // The whole list is passed at once, as the replacement for the names get_shaderKeywords
    // reports, not as additions one by one.
    material->SetShaderKeywordNames(names);
}

// The flags cross the boundary as a plain integer and are cast back in the setter, so the managed
// enumeration must use the same numbers as MaterialGlobalIlluminationFlags.
int Material_Get_Custom_PropGlobalIlluminationFlags(MonoObject* self)
{
    return static_cast<int>(MaterialArg(self)->GetGlobalIlluminationFlags());
}
void Material_Set_Custom_PropGlobalIlluminationFlags(MonoObject* self, int flags)
{
    MaterialArg(self)->SetGlobalIlluminationFlags(static_cast<MaterialGlobalIlluminationFlags>(flags));
}

// ---- ShaderVariantCollection

// Variants are checked when they are used, not when they are made.
void ShaderVariant_CUSTOM_Internal_CheckVariant(MonoObject*, int, MonoArray*) {}

// Backs the managed constructor: self already exists and receives a native collection made here.
void ShaderVariantCollection_CUSTOM_Internal_Create(MonoObject* self)
{
    ShaderVariantCollection* collection =
        static_cast<ShaderVariantCollection*>(Object::Produce(CLASS_ShaderVariantCollection, 0, kMemBaseObject, kCreateRegistered));
    // The order matters to anyone adding a step: the collection gets its defaults first, then its
    // managed object, and is awakened last, so AwakeFromLoad runs on an object that is already
    // reset and connected.
    collection->Reset();
    Scripting::ConnectScriptingWrapperToObject(self, collection);
    collection->AwakeFromLoad(kAwakeCreatedFromCode);
}
// Counts the entries of the shader container, while get_variantCount asks the collection for its
// variants. The two numbers need not match.
int ShaderVariantCollection_Get_Custom_PropShaderCount(MonoObject* self)
{
    return static_cast<int>(VariantCollectionArg(self)->GetShaders().size());
}
int ShaderVariantCollection_Get_Custom_PropVariantCount(MonoObject* self)
{
    return VariantCollectionArg(self)->GetVariantCount();
}
// The keyword names are converted (registering new ones) before the shader
// and the pass type are looked at.
bool ShaderVariantCollection_CUSTOM_AddInternal(MonoObject* self, MonoObject* shader, int passType, MonoArray* keywords)
{
    // A null shader is passed on as a null pointer, and the collection's own answer is returned to
    // script. Remove and Contains below take the same arguments in the same way, so the three
    // describe a variant identically.
    return VariantCollectionArg(self)->AddVariant(ShaderArg(shader).GetPtr(), passType, keywords);
}
bool ShaderVariantCollection_CUSTOM_RemoveInternal(MonoObject* self, MonoObject* shader, int passType, MonoArray* keywords)
{
    return VariantCollectionArg(self)->RemoveVariant(ShaderArg(shader).GetPtr(), passType, keywords);
}
bool ShaderVariantCollection_CUSTOM_ContainsInternal(MonoObject* self, MonoObject* shader, int passType, MonoArray* keywords)
{
    return VariantCollectionArg(self)->ContainsVariant(ShaderArg(shader).GetPtr(), passType, keywords);
}
void ShaderVariantCollection_CUSTOM_Clear(MonoObject* self)
{
    VariantCollectionArg(self)->ClearVariants();
}
bool ShaderVariantCollection_Get_Custom_PropIsWarmedUp(MonoObject* self)
{
    return VariantCollectionArg(self)->IsWarmedUp();
}
// Warms up the variants of this collection only; Shader.WarmupAllShaders is the call that takes no
// collection.
void ShaderVariantCollection_CUSTOM_WarmUp(MonoObject* self)
{
    VariantCollectionArg(self)->WarmupShaders();
}
} // namespace

// The cast drops the function's signature, so the compiler cannot notice a binding whose
// parameters or return type differ from the managed declaration. Whoever changes a signature must
// change both sides.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportShaderBindings()
{
    // Pairs each managed method name with its native function. A nested type is written with a
    // slash, as in ShaderVariantCollection/ShaderVariant. The table is static, so it outlives this
    // call.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Shader::Find", ICALL(Shader_CUSTOM_Find)},
        {"OrvikEngine.Shader::FindBuiltin", ICALL(Shader_CUSTOM_FindBuiltin)},
        {"OrvikEngine.Shader::get_isSupported", ICALL(Shader_Get_Custom_PropIsSupported)},
        {"OrvikEngine.Shader::EnableKeyword", ICALL(Shader_CUSTOM_EnableKeyword)},
        {"OrvikEngine.Shader::DisableKeyword", ICALL(Shader_CUSTOM_DisableKeyword)},
        {"OrvikEngine.Shader::IsKeywordEnabled", ICALL(Shader_CUSTOM_IsKeywordEnabled)},
        {"OrvikEngine.Shader::get_maximumLOD", ICALL(Shader_Get_Custom_PropMaximumLOD)},
        {"OrvikEngine.Shader::set_maximumLOD", ICALL(Shader_Set_Custom_PropMaximumLOD)},
        {"OrvikEngine.Shader::get_globalMaximumLOD", ICALL(Shader_Get_Custom_PropGlobalMaximumLOD)},
        {"OrvikEngine.Shader::set_globalMaximumLOD", ICALL(Shader_Set_Custom_PropGlobalMaximumLOD)},
        {"OrvikEngine.Shader::get_renderQueue", ICALL(Shader_Get_Custom_PropRenderQueue)},
        {"OrvikEngine.Shader::get_disableBatching", ICALL(Shader_Get_Custom_PropDisableBatching)},
        {"OrvikEngine.Shader::INTERNAL_CALL_SetGlobalColor", ICALL(Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor)},
        {"OrvikEngine.Shader::SetGlobalFloat", ICALL(Shader_CUSTOM_SetGlobalFloat)},
        {"OrvikEngine.Shader::SetGlobalTexture", ICALL(Shader_CUSTOM_SetGlobalTexture)},
        {"OrvikEngine.Shader::INTERNAL_CALL_SetGlobalMatrix", ICALL(Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix)},
        {"OrvikEngine.Shader::SetGlobalBuffer", ICALL(Shader_CUSTOM_SetGlobalBuffer)},
        {"OrvikEngine.Shader::SetGlobalTexGenMode", ICALL(Shader_CUSTOM_SetGlobalTexGenMode)},
        {"OrvikEngine.Shader::SetGlobalTextureMatrixName", ICALL(Shader_CUSTOM_SetGlobalTextureMatrixName)},
        {"OrvikEngine.Shader::PropertyToID", ICALL(Shader_CUSTOM_PropertyToID)},
        {"OrvikEngine.Shader::WarmupAllShaders", ICALL(Shader_CUSTOM_WarmupAllShaders)},
        {"OrvikEngine.Material::get_shader", ICALL(Material_Get_Custom_PropShader)},
        {"OrvikEngine.Material::set_shader", ICALL(Material_Set_Custom_PropShader)},
        {"OrvikEngine.Material::INTERNAL_CALL_SetColor", ICALL(Material_CUSTOM_INTERNAL_CALL_SetColor)},
        {"OrvikEngine.Material::GetColor", ICALL(Material_CUSTOM_GetColor)},
        {"OrvikEngine.Material::SetFloat", ICALL(Material_CUSTOM_SetFloat)},
        {"OrvikEngine.Material::GetFloat", ICALL(Material_CUSTOM_GetFloat)},
        {"OrvikEngine.Material::INTERNAL_CALL_SetMatrix", ICALL(Material_CUSTOM_INTERNAL_CALL_SetMatrix)},
        {"OrvikEngine.Material::GetMatrix", ICALL(Material_CUSTOM_GetMatrix)},
        {"OrvikEngine.Material::HasProperty", ICALL(Material_CUSTOM_HasProperty)},
        {"OrvikEngine.Material::SetTexture", ICALL(Material_CUSTOM_SetTexture)},
        {"OrvikEngine.Material::GetTexture", ICALL(Material_CUSTOM_GetTexture)},
        {"OrvikEngine.Material::Internal_GetTextureOffset", ICALL(Material_CUSTOM_Internal_GetTextureOffset)},
        {"OrvikEngine.Material::Internal_GetTextureScale", ICALL(Material_CUSTOM_Internal_GetTextureScale)},
        {"OrvikEngine.Material::INTERNAL_CALL_SetTextureOffset", ICALL(Material_CUSTOM_INTERNAL_CALL_SetTextureOffset)},
        {"OrvikEngine.Material::INTERNAL_CALL_SetTextureScale", ICALL(Material_CUSTOM_INTERNAL_CALL_SetTextureScale)},
        {"OrvikEngine.Material::SetBuffer", ICALL(Material_CUSTOM_SetBuffer)},
        {"OrvikEngine.Material::GetTag", ICALL(Material_CUSTOM_GetTag)},
        {"OrvikEngine.Material::Lerp", ICALL(Material_CUSTOM_Lerp)},
        {"OrvikEngine.Material::get_passCount", ICALL(Material_Get_Custom_PropPassCount)},
        {"OrvikEngine.Material::SetPass", ICALL(Material_CUSTOM_SetPass)},
        {"OrvikEngine.Material::get_renderQueue", ICALL(Material_Get_Custom_PropRenderQueue)},
        {"OrvikEngine.Material::set_renderQueue", ICALL(Material_Set_Custom_PropRenderQueue)},
        {"OrvikEngine.Material::Internal_CreateWithString", ICALL(Material_CUSTOM_Internal_CreateWithString)},
        {"OrvikEngine.Material::Internal_CreateWithShader", ICALL(Material_CUSTOM_Internal_CreateWithShader)},
        {"OrvikEngine.Material::Internal_CreateWithMaterial", ICALL(Material_CUSTOM_Internal_CreateWithMaterial)},
        {"OrvikEngine.Material::CopyPropertiesFromMaterial", ICALL(Material_CUSTOM_CopyPropertiesFromMaterial)},
        {"OrvikEngine.Material::EnableKeyword", ICALL(Material_CUSTOM_EnableKeyword)},
        {"OrvikEngine.Material::DisableKeyword", ICALL(Material_CUSTOM_DisableKeyword)},
        {"OrvikEngine.Material::IsKeywordEnabled", ICALL(Material_CUSTOM_IsKeywordEnabled)},
        {"OrvikEngine.Material::get_shaderKeywords", ICALL(Material_Get_Custom_PropShaderKeywords)},
        {"OrvikEngine.Material::set_shaderKeywords", ICALL(Material_Set_Custom_PropShaderKeywords)},
        {"OrvikEngine.Material::get_globalIlluminationFlags", ICALL(Material_Get_Custom_PropGlobalIlluminationFlags)},
        {"OrvikEngine.Material::set_globalIlluminationFlags", ICALL(Material_Set_Custom_PropGlobalIlluminationFlags)},
        {"OrvikEngine.ShaderVariantCollection/ShaderVariant::Internal_CheckVariant", ICALL(ShaderVariant_CUSTOM_Internal_CheckVariant)},
        {"OrvikEngine.ShaderVariantCollection::Internal_Create", ICALL(ShaderVariantCollection_CUSTOM_Internal_Create)},
        {"OrvikEngine.ShaderVariantCollection::get_shaderCount", ICALL(ShaderVariantCollection_Get_Custom_PropShaderCount)},
        {"OrvikEngine.ShaderVariantCollection::get_variantCount", ICALL(ShaderVariantCollection_Get_Custom_PropVariantCount)},
        {"OrvikEngine.ShaderVariantCollection::AddInternal", ICALL(ShaderVariantCollection_CUSTOM_AddInternal)},
        {"OrvikEngine.ShaderVariantCollection::RemoveInternal", ICALL(ShaderVariantCollection_CUSTOM_RemoveInternal)},
        {"OrvikEngine.ShaderVariantCollection::ContainsInternal", ICALL(ShaderVariantCollection_CUSTOM_ContainsInternal)},
        {"OrvikEngine.ShaderVariantCollection::Clear", ICALL(ShaderVariantCollection_CUSTOM_Clear)},
        {"OrvikEngine.ShaderVariantCollection::get_isWarmedUp", ICALL(ShaderVariantCollection_Get_Custom_PropIsWarmedUp)},
        {"OrvikEngine.ShaderVariantCollection::WarmUp", ICALL(ShaderVariantCollection_CUSTOM_WarmUp)},
    };
    // The sum is 21 + 33 + 10 = 64. The check catches an entry added or dropped without updating
    // the number, but not a name paired with the wrong function.
    static_assert(std::size(s_InternalCalls) == 64, "21 shader, 33 material and 10 variant-collection members");
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
