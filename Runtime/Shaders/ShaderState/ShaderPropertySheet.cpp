/*
 * Stores shader property values by name and resolves a name to the value a draw should use. A
 * sheet owns its texture slots and keeps, for each one, pointers to three linked vectors (scale
 * and offset, texel size, decode values) that the texture setters refresh after changing the slot.
 * Those vectors live in the sheet's own storage or, for built-in names, in the graphics device's
 * parameters. The lookups in shaderprops take built-in names from the device and other names from
 * the sheet first, then from the global properties in the shared pass context, and report where
 * the value came from.
 */
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

#include <cstdio>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Kromel
{
namespace
{
// In the order SetRectTextureID uses (texel width, texel height, width, height), this describes a
// texture of 1 x 1.
const Vector4f kNoTextureTexelSize(1.0f, 1.0f, 1.0f, 1.0f);
// Scale in x and y, offset in z and w.
const Vector4f kDefaultScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
// The decode values of no texture (usage 0, gamma, intensity 1).
const Vector4f kNoTextureDecode(1.0f, 0.01f, 0.0f, 0.0f);
} // namespace

PropertySheet::PropertySheet()
    : m_Floats(kMemShader), m_Vectors(kMemShader), m_Matrices(kMemShader), m_Textures(kMemShader), m_ColorTags(kMemShader),
      m_Buffers(kMemShader)
{
}

PropertySheet::PropertySheet(const PropertySheet& source) : PropertySheet()
{
    CopyFrom(source);
}

PropertySheet::~PropertySheet()
{
    DeleteTextureSlots();
}

// The sheet owns the slots, so they are deleted here. The vectors linked to them are not, as they
// belong to the vector storage or the device.
void PropertySheet::DeleteTextureSlots()
{
    for (TextureProperty& property : m_Textures.values)
        ORVIK_DELETE(property.texEnv, kMemShader);
    m_Textures.Clear();
}

void PropertySheet::CopyFrom(const PropertySheet& source)
{
    // Vectors must be copied before textures: AddTextureProperty then finds the linked vectors by
    // name. In the other order, the texture records would point at vectors that the copied list no
    // longer refers to.
    m_Floats.CopyFrom(source.m_Floats);
    m_Vectors.CopyFrom(source.m_Vectors);
    // The copied list still holds pointers into the source's storage. Each is replaced by a
    // pointer to a copy owned here, so that neither sheet writes to the other's vectors.
    for (size_t i = 0; i < m_Vectors.values.size(); ++i)
    {
        m_VectorStorage.push_back(*source.m_Vectors.values[i]);
        m_Vectors.values[i] = &m_VectorStorage.back();
    }
    m_Matrices.CopyFrom(source.m_Matrices);
    m_ColorTags = source.m_ColorTags;
    m_Buffers.CopyFrom(source.m_Buffers);
    for (size_t i = 0; i < source.m_Textures.names.size(); ++i)
    {
        const TextureProperty& from = source.m_Textures.values[i];
        // The slot is duplicated because each sheet deletes its own; AddTextureProperty then makes
        // this sheet the owner.
        AddTextureProperty(source.m_Textures.names[i], ORVIK_NEW(TexEnv, kMemShader)(*from.texEnv), &from);
    }
}

void PropertySheet::Clear()
{
    // The texture records hold pointers into the vector storage, so they must not outlive the
    // clearing of it below.
    DeleteTextureSlots();
    m_Floats.Clear();
    m_Vectors.Clear();
    m_VectorStorage.clear();
    m_Matrices.Clear();
    m_ColorTags.clear();
    m_Buffers.Clear();
}

// The initial value counts only for a new name; a present vector keeps its content. The returned
// pointer is also kept in m_Vectors and in texture records, so the storage must not move its
// elements when it grows.
Vector4f* PropertySheet::GetOrCreateVector(int name, const Vector4f& initial)
{
    if (Vector4f** present = m_Vectors.Find(name))
        return *present;
    m_VectorStorage.push_back(initial);
    Vector4f* value = &m_VectorStorage.back();
    // Inserting at the lower bound keeps the names sorted, which the search by LowerBound relies
    // on.
    m_Vectors.Insert(LowerBound(m_Vectors.names, name), name, value);
    return value;
}

// A component outside 0 to 3 is ignored and creates nothing. On a new name the other components
// are 0: component 2 with value 5 gives (0, 0, 5, 0).
void PropertySheet::SetVectorIndexed(int name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    (*GetOrCreateVector(name, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)))[component] = value;
}

void PropertySheet::SetColorTag(int name)
{
    // The tags are a sorted list without duplicates. The test for the end comes first, since the
    // lower bound of a name greater than all others is not a readable element.
    const size_t at = LowerBound(m_ColorTags, name);
    if (at == m_ColorTags.size() || m_ColorTags[at] != name)
        m_ColorTags.insert(m_ColorTags.begin() + at, name);
}

bool PropertySheet::GetColorTag(int name) const
{
    const size_t at = LowerBound(m_ColorTags, name);
    return at < m_ColorTags.size() && m_ColorTags[at] == name;
}

// Looks at this sheet alone, not at global or built-in values. A colour tag by itself does not
// count as a property.
bool PropertySheet::HasProperty(int name) const
{
    return FindFloat(name) != nullptr || FindVector(name) != nullptr || FindMatrix(name) != nullptr || FindTexEnv(name) != nullptr ||
           FindComputeBuffer(name) != nullptr;
}

// Finds the vector that accompanies a texture, for example _MainTex with suffix _ST gives
// _MainTex_ST. When that is a built-in vector and a device exists, the result points into the
// device's parameters, so later writes go straight there and the initial value is not applied.
// Otherwise the vector is the sheet's own.
Vector4f* PropertySheet::LinkedVector(int name, const char* suffix, const Vector4f& initial)
{
    FastPropertyName base;
    base.index = name;
    char linked[512];
    // A joined name longer than 511 characters is cut off, not written past the buffer.
    std::snprintf(linked, sizeof(linked), "%s%s", base.GetName(), suffix);
    int builtin = -1;
    if (IsVectorBuiltinParam(linked, &builtin))
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            return &device->GetBuiltinParamValues().GetWritableVectorParam(builtin);
    }
    return GetOrCreateVector(FastPropertyName(linked).index, initial);
}

// Fills only links that are still null, so the setters can call it on every use without the name
// lookups being repeated.
void PropertySheet::SetupTextureProperties(int name, TextureProperty& property)
{
    if (property.scaleOffsetValue == nullptr)
        property.scaleOffsetValue = LinkedVector(name, "_ST", kDefaultScaleOffset);
    if (property.texelSizeValue == nullptr)
        property.texelSizeValue = LinkedVector(name, "_TexelSize", kNoTextureTexelSize);
    if (property.hdrDecodeValue == nullptr)
        property.hdrDecodeValue = LinkedVector(name, "_HDR", kNoTextureDecode);
}

void PropertySheet::InitTextureProperty(int name, TextureProperty& property, const TextureProperty* source)
{
    SetupTextureProperties(name, property);
    if (source == nullptr)
        return;
    // Values are copied, never the pointers, because those may lead into the storage of the
    // source's sheet.
    if (source->scaleOffsetValue != nullptr)
        *property.scaleOffsetValue = *source->scaleOffsetValue;
    if (source->texelSizeValue != nullptr)
        *property.texelSizeValue = *source->texelSizeValue;
    if (source->hdrDecodeValue != nullptr)
        *property.hdrDecodeValue = *source->hdrDecodeValue;
}

// Takes ownership of texEnv, which must come from the kMemShader allocator because the sheet
// deletes it with that label. When the name is already present, its old slot is deleted and the
// record replaced.
void PropertySheet::AddTextureProperty(int name, TexEnv* texEnv, const TextureProperty* source)
{
    texEnv->SetOwnerSheet(this);
    TextureProperty property;
    property.texEnv = texEnv;
    InitTextureProperty(name, property, source);
    if (TextureProperty* present = m_Textures.Find(name))
    {
        ORVIK_DELETE(present->texEnv, kMemShader);
        *present = property;
        return;
    }
    m_Textures.Insert(LowerBound(m_Textures.names, name), name, property);
}

PropertySheet::TextureProperty& PropertySheet::GetOrCreateTextureProperty(int name)
{
    if (TextureProperty* present = m_Textures.Find(name))
        return *present;
    TexEnv* texEnv = ORVIK_NEW(TexEnv, kMemShader)(-1, kTexDimAny);
    AddTextureProperty(name, texEnv);
    // Searched again because the insertion stored a copy of a local record; the caller needs the
    // stored one.
    return *m_Textures.Find(name);
}

// The three links must be set before this call. The decode values are computed for the colour
// space active now and stay as they are until the texture is set again.
void PropertySheet::WriteTextureVectors(TextureProperty& property, TextureSlotSource* texture)
{
    if (texture != nullptr)
    {
        *property.texelSizeValue = texture->GetSlotTexelSize();
        *property.hdrDecodeValue = texture->GetSlotDecodeValues(GetShaderColorSpace() == kLinearColorSpace);
    }
    else
    {
        *property.texelSizeValue = kNoTextureTexelSize;
        *property.hdrDecodeValue = kNoTextureDecode;
    }
}

namespace
{
// Only logs: both callers have already put the texture in the slot, and it stays there. Nothing is
// reported for a null texture or for a slot declared for any dimension.
void ReportDimensionMismatch(const TexEnv& slot, TextureSlotSource* texture, int name)
{
    if (texture == nullptr || slot.GetDeclaredDim() == kTexDimAny || slot.GetDeclaredDim() == texture->GetSlotDimension())
        return;
    FastPropertyName property;
    property.index = name;
    ErrorString(Format("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                       GetTextureDimensionName(texture->GetSlotDimension()), GetTextureDimensionName(slot.GetDeclaredDim()),
                       property.GetName()));
}
} // namespace

// The slot is changed first and its scale and offset vector is read back last, so the linked
// vector reflects the slot after the new texture is in. A null texture empties the slot but keeps
// the property.
void PropertySheet::SetTexture(int name, TextureSlotSource* texture)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    TexEnv& slot = *property.texEnv;
    if (texture != nullptr)
        slot.SetTextureInfo(texture->GetSlotTextureID(), texture->GetSlotDimension(), texture, property.scaleOffsetValue);
    else
        slot.SetTextureInfo(TextureID(), kTexDimNone, nullptr, property.scaleOffsetValue);
    WriteTextureVectors(property, texture);
    ReportDimensionMismatch(slot, texture, name);
    *property.scaleOffsetValue = slot.GetScaleOffsetVector();
}

void PropertySheet::SetTextureWithPlacement(int name, TextureSlotSource* texture, const Vector2f& scale, const Vector2f& offset)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    TexEnv& slot = *property.texEnv;
    if (texture != nullptr)
        slot.SetTextureInfo(texture->GetSlotTextureID(), texture->GetSlotDimension(), texture, property.scaleOffsetValue);
    else
        slot.SetTextureInfo(TextureID(), kTexDimNone, nullptr, property.scaleOffsetValue);
    // Both setters run before the vector is read back below, so the linked value gets the new
    // scale and offset together.
    slot.SetTextureOffset(offset.x, offset.y);
    slot.SetTextureScale(scale.x, scale.y);
    *property.scaleOffsetValue = slot.GetScaleOffsetVector();
    WriteTextureVectors(property, texture);
    ReportDimensionMismatch(slot, texture, name);
}

// For a texture known only by its ID, so size and texel size come from the caller. A 256 x 128
// texture with texels of 1/256 and 1/128 gives (0.00390625, 0.0078125, 256, 128). With no texture
// object to ask, the decode values are those of no texture, and no dimension mismatch is reported.
// An invalid ID empties the slot, and the size and UV scale arguments are then ignored.
void PropertySheet::SetRectTextureID(int name, TextureID id, int width, int height, float texelWidth, float texelHeight, float uvScaleX,
                                     float uvScaleY)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    SetupTextureProperties(name, property);
    TexEnv& slot = *property.texEnv;
    if (id.IsValid())
    {
        slot.SetTextureInfo(id, kTexDim2D, nullptr, property.scaleOffsetValue);
        slot.TextureUVScaleChanged(uvScaleX, uvScaleY);
        *property.texelSizeValue = Vector4f(texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height));
    }
    else
    {
        slot.SetTextureInfo(TextureID(), kTexDimNone, nullptr, property.scaleOffsetValue);
        *property.texelSizeValue = kNoTextureTexelSize;
    }
    *property.scaleOffsetValue = slot.GetScaleOffsetVector();
    *property.hdrDecodeValue = kNoTextureDecode;
}

void PropertySheet::SetTextureScale(int name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureScale(x, y);
    // The slot keeps the scale as set, while the shader's vector holds it multiplied by the UV
    // scale: a scale of (2, 3) with a UV scale of (0.5, 1) is written as (1, 3). The offset in z
    // and w is left alone.
    const Vector2f uvScale = property.texEnv->GetUVScale();
    const Vector2f scale = property.texEnv->GetScale();
    property.scaleOffsetValue->x = scale.x * uvScale.x;
    property.scaleOffsetValue->y = scale.y * uvScale.y;
}

void PropertySheet::SetTextureOffset(int name, float x, float y)
{
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureOffset(x, y);
    // Unlike the scale, the offset is written without the UV scale.
    const Vector2f offset = property.texEnv->GetOffset();
    property.scaleOffsetValue->z = offset.x;
    property.scaleOffsetValue->w = offset.y;
}

void PropertySheet::SetTextureScaleAndOffsetIndexed(int name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    TextureProperty& property = GetOrCreateTextureProperty(name);
    property.texEnv->SetTextureScaleAndOffsetIndexed(index, value);
    const Vector2f uvScale = property.texEnv->GetUVScale();
    // Indices 0 and 1 are the scale and take the UV scale; 2 and 3 are the offset and do not.
    // Value 2 at index 0 with a UV scale of 0.5 is written as 1.
    const float factor = index == 0 ? uvScale.x : index == 1 ? uvScale.y : 1.0f;
    (*property.scaleOffsetValue)[index] = value * factor;
}

// Blends floats and vectors into this sheet, driven by the names in a. A name missing from b
// counts as 0 there: 4 in a and nothing in b at t = 0.25 gives 3. Names found only in b are
// skipped, matrices, textures and buffers are not touched, and t is not clamped.
void PropertySheet::LerpProperties(const PropertySheet& a, const PropertySheet& b, float t)
{
    for (size_t i = 0; i < a.m_Floats.names.size(); ++i)
    {
        const int name = a.m_Floats.names[i];
        const float* other = b.FindFloat(name);
        SetFloat(name, a.m_Floats.values[i] * (1.0f - t) + (other != nullptr ? *other : 0.0f) * t);
    }
    for (size_t i = 0; i < a.m_Vectors.names.size(); ++i)
    {
        const int name = a.m_Vectors.names[i];
        const Vector4f* other = b.FindVector(name);
        const Vector4f to = other != nullptr ? *other : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        const Vector4f& from = *a.m_Vectors.values[i];
        SetVector(name, Vector4f(from.x * (1.0f - t) + to.x * t, from.y * (1.0f - t) + to.y * t, from.z * (1.0f - t) + to.z * t,
                                 from.w * (1.0f - t) + to.w * t));
    }
}

// An estimate from the entry counts: 10 floats and 2 vectors add 80 + 40 = 120 bytes to the size
// of the object. Spare capacity in the arrays is not included.
size_t PropertySheet::GetMemoryUsage() const
{
    return sizeof(*this) + m_Floats.names.size() * 8 + m_Vectors.names.size() * 20 + m_Matrices.names.size() * 68 +
           m_Textures.names.size() * 36 + m_Buffers.names.size() * 12 + m_ColorTags.size() * 8;
}

void PropertySheet::MainThreadCleanup()
{
    for (TextureProperty& property : m_Textures.values)
        property.texEnv->MainThreadCleanup();
}

// Created on the first call, so code that runs early, such as the keyword registry publishing its
// word count, finds it ready.
ShaderPassContext& GetSharedPassContext()
{
    static ShaderPassContext s_Context;
    return s_Context;
}

namespace
{
// The lookups return references, so the fallback values must be objects that outlive the call.
const float kZeroFloat = 0.0f;
const Vector4f kDefaultVector(0.0f, 0.0f, 0.0f, 0.0f);
const Matrix4x4f kIdentityMatrix = Matrix4x4f::CreateIdentity();
const ComputeBufferID kDefaultComputeBufferID = 0;

bool IsBuiltinName(int name)
{
    return IsBuiltinPropertyName(name);
}

// The built-in number of a tagged name when it is inside a table of `count`
// entries; names read from data may carry any bits.
bool BuiltinNumber(int name, int count, int& number)
{
    number = name & kBuiltinPropertyIndexMask;
    return number < count;
}

// Null while there is no device; the lookups then treat built-in names as not found.
BuiltinShaderParamValues* GetBuiltinValues()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? &device->GetBuiltinParamValues() : nullptr;
}

// The sheet first, then the global properties (find: a functor, so that the
// search is inlined here).
template <class T, class FindFunc>
inline const T* FindInSheets(const PropertySheet* sheet, const ShaderPassContext& context, int name, FindFunc find,
                             PropertyLocation& location)
{
    // A draw may have no sheet of its own. The location is written only on a hit, so the caller
    // must set it when null comes back.
    if (sheet != nullptr)
    {
        if (const T* value = find(*sheet, name))
        {
            location = kLocalProperty;
            return value;
        }
    }
    if (const T* value = find(context.properties, name))
    {
        location = kGlobalProperty;
        return value;
    }
    return nullptr;
}

// A value by name: none for name -1, a built-in value for a built-in name,
// else the sheet's or the global one; the fallback when there is none.
template <class T, class BuiltinFunc, class FindFunc>
inline const T& LookUpProperty(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location,
                               const T& fallback, int builtinCount, BuiltinFunc builtin, FindFunc find)
{
    // Tested before the built-in tag, because -1 has all its bits set and must not be read as a
    // tagged name.
    if (name == -1)
    {
        location = kNoNameProperty;
        return fallback;
    }
    // A built-in name never falls through to the sheets: without a device, or with a number
    // outside the table, the fallback is returned.
    if (IsBuiltinName(name))
    {
        int number;
        BuiltinShaderParamValues* builtins = GetBuiltinValues();
        if (builtins != nullptr && BuiltinNumber(name, builtinCount, number))
        {
            location = kBuiltinProperty;
            return builtin(*builtins, number);
        }
        location = kNotFoundProperty;
        return fallback;
    }
    if (const T* value = FindInSheets<T>(sheet, context, name, find, location))
        return *value;
    location = kNotFoundProperty;
    return fallback;
}

// A slot fits when it shows a texture of the wanted dimension (any: every one).
const TexEnv* Fitting(const TexEnv* slot, TextureDimension wanted)
{
    // A slot without a valid texture counts as missing, which lets GetTexEnv go on to its next
    // candidate.
    if (slot == nullptr || !slot->GetAssignedTextureID().IsValid())
        return nullptr;
    return wanted == kTexDimAny || slot->GetTexDim() == wanted ? slot : nullptr;
}

const TexEnv* BuiltinTexEnv(int name)
{
    int number;
    BuiltinShaderParamValues* builtins = GetBuiltinValues();
    // The kind is checked as well as the range, so the tagged name of another kind of built-in is
    // not taken for a texture with the same number.
    if (builtins == nullptr || (static_cast<unsigned>(name) & kBuiltinPropertyKindMask) != kBuiltinPropertyTexEnv ||
        !BuiltinNumber(name, kShaderTexEnvCount, number))
        return nullptr;
    return &builtins->GetTexEnvParam(number);
}
} // namespace

namespace shaderprops
{
// Built-in floats are the x component of a built-in vector, hence the vector table's count as the
// limit.
const float& GetFloat(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location)
{
    return LookUpProperty<float>(
        sheet, context, name, location, kZeroFloat, kShaderVecCount,
        [](BuiltinShaderParamValues& builtins, int number) -> const float& { return builtins.GetVectorParam(number).x; },
        [](const PropertySheet& p, int n) { return p.FindFloat(n); });
}

const Vector4f& GetVector(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location)
{
    return LookUpProperty<Vector4f>(
        sheet, context, name, location, kDefaultVector, kShaderVecCount,
        [](BuiltinShaderParamValues& builtins, int number) -> const Vector4f& { return builtins.GetVectorParam(number); },
        [](const PropertySheet& p, int n) { return p.FindVector(n); });
}

const Matrix4x4f& GetMatrix(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location)
{
    return LookUpProperty<Matrix4x4f>(
        sheet, context, name, location, kIdentityMatrix, kShaderMatCount,
        [](BuiltinShaderParamValues& builtins, int number) -> const Matrix4x4f& { return builtins.GetMatrixParam(number); },
        [](const PropertySheet& p, int n) { return p.FindMatrix(n); });
}

// Candidates are tried in turn, and each must hold a valid texture of the wanted dimension: the
// sheet's slot, the global or built-in texture its default name refers to, the global slot of the
// name itself, and finally the default for the dimension. If a 2D texture is wanted and the
// sheet's slot holds a cube, that slot is passed over. Name -1 also ends at the default and is
// reported as kNotFoundProperty.
const TexEnv* GetTexEnv(const PropertySheet* sheet, const ShaderPassContext& context, int name, TextureDimension dim,
                        PropertyLocation& location)
{
    if (name != -1 && IsBuiltinName(name))
    {
        if (const TexEnv* slot = Fitting(BuiltinTexEnv(name), dim))
        {
            location = kBuiltinProperty;
            return slot;
        }
    }
    else if (name != -1)
    {
        const TexEnv* own = sheet != nullptr ? sheet->FindTexEnv(name) : nullptr;
        if (own != nullptr)
        {
            if (Fitting(own, dim) != nullptr)
            {
                location = kLocalProperty;
                return own;
            }
            // The default name is read only when the sheet has a slot that did not fit; the global
            // slot of the original name comes after it.
            const int defaultName = own->GetDefaultName();
            if (defaultName != -1 && !IsBuiltinName(defaultName))
            {
                if (const TexEnv* slot = Fitting(context.properties.FindTexEnv(defaultName), dim))
                {
                    location = kGlobalProperty;
                    return slot;
                }
            }
            else if (defaultName != -1)
            {
                if (const TexEnv* slot = Fitting(BuiltinTexEnv(defaultName), dim))
                {
                    location = kBuiltinProperty;
                    return slot;
                }
            }
        }
        if (const TexEnv* slot = Fitting(context.properties.FindTexEnv(name), dim))
        {
            location = kGlobalProperty;
            return slot;
        }
    }
    location = kNotFoundProperty;
    return GetDefaultTexEnv(dim);
}

// Reports the dimension both through dim and as the result. Unlike GetTexEnv, it does not ask
// whether the slot holds a texture, so a slot in the sheet hides the global one even when empty.
// The result is kTexDimUnknown when no slot is found.
int GetTexEnvInfo(const PropertySheet* sheet, const ShaderPassContext& context, int name, TextureDimension& dim)
{
    dim = kTexDimUnknown;
    if (name == -1)
        return dim;
    if (IsBuiltinName(name))
    {
        if (const TexEnv* slot = BuiltinTexEnv(name))
            dim = slot->GetTexDim();
        return dim;
    }
    const TexEnv* slot = sheet != nullptr ? sheet->FindTexEnv(name) : nullptr;
    if (slot == nullptr)
        slot = context.properties.FindTexEnv(name);
    if (slot != nullptr)
        dim = slot->GetTexDim();
    return dim;
}

const ComputeBufferID& GetComputeBuffer(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location)
{
    if (name == -1)
    {
        location = kNoNameProperty;
        return kDefaultComputeBufferID;
    }
    if (!IsBuiltinName(name))
    {
        const ComputeBufferID* own = sheet != nullptr ? sheet->FindComputeBuffer(name) : nullptr;
        // ID 0 stands for no buffer, so an entry of 0 in the sheet does not hide a global buffer
        // of the same name.
        if (own != nullptr && *own != 0)
        {
            location = kLocalProperty;
            return *own;
        }
        const ComputeBufferID* global = context.properties.FindComputeBuffer(name);
        if (global != nullptr && *global != 0)
        {
            location = kGlobalProperty;
            return *global;
        }
    }
    // Built-in names arrive here directly, as no built-in table is consulted for buffers.
    location = kNotFoundProperty;
    return kDefaultComputeBufferID;
}
} // namespace shaderprops

// Resolves against the shared pass context; a null sheet leaves just the global and built-in
// slots.
int GetTexEnvInfoFromName(int name, TextureDimension& dim, const PropertySheet* sheet)
{
    return shaderprops::GetTexEnvInfo(sheet, GetSharedPassContext(), name, dim);
}
} // namespace Kromel
