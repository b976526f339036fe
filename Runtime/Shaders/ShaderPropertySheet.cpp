/*
 * Resolves a shader property index to its current value and reports where it was found. A name
 * with built-in kind bits goes to the device's table alone; any other name is searched in the
 * given sheet, then in the context's global properties. A miss yields a shared constant or, for
 * textures, null, so the location is what tells a stored zero from a missing one. The returned
 * references and pointers lead into the sheet, the context, the device or those constants, and a
 * later store or clear can leave them stale.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace Kromel
{
PropertySheet::PropertySheet()
    : m_Floats(kMemShader), m_Vectors(kMemShader), m_Matrices(kMemShader), m_TexEnvs(kMemShader), m_Buffers(kMemShader)
{
}

// Names and values are emptied in pairs: the search finds a position in the sorted names and uses
// it to index the values, so clearing one array of a pair alone would break the lookup.
void PropertySheet::Clear()
{
    m_Floats.names.clear();
    m_Floats.values.clear();
    m_Vectors.names.clear();
    m_Vectors.values.clear();
    m_Matrices.names.clear();
    m_Matrices.values.clear();
    m_TexEnvs.names.clear();
    m_TexEnvs.values.clear();
    m_Buffers.names.clear();
    m_Buffers.values.clear();
}

ShaderPassContext& GetSharedPassContext()
{
    // Built on the first call rather than at load, so the keyword word count is read at that
    // moment. Later calls return the same object, and a change made through one is seen by the
    // others.
    static ShaderPassContext s_Context;
    return s_Context;
}

namespace
{
// The defaults live at namespace scope because the lookups return references; a local value would
// be gone before the caller read it.
const float kZeroFloat = 0.0f;
const Vector4f kZeroVector(0.0f, 0.0f, 0.0f, 0.0f);
const Matrix4x4f kIdentityMatrix = Matrix4x4f::CreateIdentity();
const ComputeBufferID kNoBuffer = 0;

bool IsBuiltinName(int name)
{
    // -1 has both kind bits set and passes this test, so the lookups rule it out first.
    return (static_cast<unsigned>(name) & kBuiltinPropertyKindMask) != 0;
}

// A built-in name of that kind whose index is inside its table; names read
// from data may carry any bits.
bool IsBuiltinOfKind(int name, unsigned kind, int count)
{
    return (static_cast<unsigned>(name) & kBuiltinPropertyKindMask) == kind && static_cast<int>(name & kBuiltinPropertyIndexMask) < count;
}

BuiltinShaderParamValues* GetBuiltinValues()
{
    // Null while there is no device; the lookups then report a built-in name as not found.
    GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? &device->GetBuiltinParamValues() : nullptr;
}

// The sheet first, then the global properties.
template <class T, class FindFunc>
const T* FindInSheets(const PropertySheet* sheet, const ShaderPassContext& context, int name, FindFunc find, PropertyLocation& location)
{
    if (sheet != nullptr)
    {
        if (const T* value = (sheet->*find)(name))
        {
            location = kLocalProperty;
            return value;
        }
    }
    if (const T* value = (context.properties.*find)(name))
    {
        location = kGlobalProperty;
        return value;
    }
    // The location is written on a hit only, so the caller has to set it after a null result.
    return nullptr;
}
} // namespace

namespace shaderprops
{
const float& GetFloat(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location)
{
    if (name == -1)
    {
        location = kNoNameProperty;
        return kZeroFloat;
    }
    if (IsBuiltinName(name))
    {
        BuiltinShaderParamValues* builtins = GetBuiltinValues();
        if (builtins != nullptr && IsBuiltinOfKind(name, kBuiltinPropertyVector, kShaderVecCount))
        {
            location = kBuiltinProperty;
            // Floats have no built-in kind of their own, so a built-in vector is read through its
            // first component: 0x40000003 gives x of built-in vector 3.
            return builtins->GetVectorParam(name & kBuiltinPropertyIndexMask).x;
        }
        location = kNotFoundProperty;
        return kZeroFloat;
    }
    if (const float* value = FindInSheets<float>(sheet, context, name, &PropertySheet::FindFloat, location))
        return *value;
    location = kNotFoundProperty;
    return kZeroFloat;
}

const Vector4f& GetVector(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location)
{
    if (name == -1)
    {
        location = kNoNameProperty;
        return kZeroVector;
    }
    if (IsBuiltinName(name))
    {
        BuiltinShaderParamValues* builtins = GetBuiltinValues();
        if (builtins != nullptr && IsBuiltinOfKind(name, kBuiltinPropertyVector, kShaderVecCount))
        {
            location = kBuiltinProperty;
            return builtins->GetVectorParam(name & kBuiltinPropertyIndexMask);
        }
        location = kNotFoundProperty;
        return kZeroVector;
    }
    if (const Vector4f* value = FindInSheets<Vector4f>(sheet, context, name, &PropertySheet::FindVector, location))
        return *value;
    location = kNotFoundProperty;
    return kZeroVector;
}

// Falls back to identity rather than zero, so transforming by a missing matrix changes nothing.
const Matrix4x4f& GetMatrix(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location)
{
    if (name == -1)
    {
        location = kNoNameProperty;
        return kIdentityMatrix;
    }
    if (IsBuiltinName(name))
    {
        BuiltinShaderParamValues* builtins = GetBuiltinValues();
        if (builtins != nullptr && IsBuiltinOfKind(name, kBuiltinPropertyMatrix, kShaderMatCount))
        {
            location = kBuiltinProperty;
            return builtins->GetMatrixParam(name & kBuiltinPropertyIndexMask);
        }
        location = kNotFoundProperty;
        return kIdentityMatrix;
    }
    if (const Matrix4x4f* value = FindInSheets<Matrix4x4f>(sheet, context, name, &PropertySheet::FindMatrix, location))
        return *value;
    location = kNotFoundProperty;
    return kIdentityMatrix;
}

// Null stands for both no name and not found, and the location tells them apart. The dimension has
// no effect on the search.
const TexEnv* GetTexEnv(const PropertySheet* sheet, const ShaderPassContext& context, int name, TextureDimension dim,
                        PropertyLocation& location)
{
    (void)dim;
    if (name == -1)
    {
        location = kNoNameProperty;
        return nullptr;
    }
    if (IsBuiltinName(name))
    {
        BuiltinShaderParamValues* builtins = GetBuiltinValues();
        if (builtins != nullptr && IsBuiltinOfKind(name, kBuiltinPropertyTexEnv, kShaderTexEnvCount))
        {
            location = kBuiltinProperty;
            return &builtins->GetTexEnvParam(name & kBuiltinPropertyIndexMask);
        }
        location = kNotFoundProperty;
        return nullptr;
    }
    if (const TexEnv* value = FindInSheets<TexEnv>(sheet, context, name, &PropertySheet::FindTexEnv, location))
        return value;
    location = kNotFoundProperty;
    return nullptr;
}

const ComputeBufferID& GetComputeBuffer(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location)
{
    if (name == -1)
    {
        location = kNoNameProperty;
        return kNoBuffer;
    }
    // Buffers have no built-in kind, so a built-in name skips the sheets and ends as not found.
    if (!IsBuiltinName(name))
    {
        if (const ComputeBufferID* value = FindInSheets<ComputeBufferID>(sheet, context, name, &PropertySheet::FindComputeBuffer, location))
            return *value;
    }
    location = kNotFoundProperty;
    return kNoBuffer;
}
} // namespace shaderprops
} // namespace Kromel
