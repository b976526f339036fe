// Shader property values: a property sheet (a material's or the global one),
// the pass context that carries the global properties, and the lookups that
// find a property's current value and tell where it came from. The shader
// subsystem is not built yet: only what the device reads is here.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Kromel
{
// A literal float, or the float property name (-1: the literal only).
struct FloatVal
{
    float val = 0.0f;
    int name = -1;
};

// Four components, or the vector property name for the whole (-1: use the
// components).
struct VectorVal
{
    FloatVal val[4];
    int name = -1;
};

// Where a property lookup found its value.
enum PropertyLocation
{
    kLocalProperty = 0,
    kGlobalProperty = 1,
    kBuiltinProperty = 2,
    kNoNameProperty = 3,
    kNotFoundProperty = 4
};

class PropertySheet
{
public:
    PropertySheet();

    void SetFloat(int name, float value) { Store(m_Floats, name, value); }
    void SetVector(int name, const Vector4f& value) { Store(m_Vectors, name, value); }
    void SetMatrix(int name, const Matrix4x4f& value) { Store(m_Matrices, name, value); }
    void SetTexEnv(int name, const TexEnv& value) { Store(m_TexEnvs, name, value); }
    void SetComputeBuffer(int name, ComputeBufferID value) { Store(m_Buffers, name, value); }

    // The stored value, or null.
    const float* FindFloat(int name) const { return Find(m_Floats, name); }
    const Vector4f* FindVector(int name) const { return Find(m_Vectors, name); }
    const Matrix4x4f* FindMatrix(int name) const { return Find(m_Matrices, name); }
    const TexEnv* FindTexEnv(int name) const { return Find(m_TexEnvs, name); }
    const ComputeBufferID* FindComputeBuffer(int name) const { return Find(m_Buffers, name); }

    void Clear();

private:
    // Names sorted, values beside them.
    template <class T> struct Values
    {
        explicit Values(MemLabelId label) : names(label), values(label) {}
        dynamic_array<int> names;
        dynamic_array<T> values;
    };

    template <class T> static const T* Find(const Values<T>& v, int name)
    {
        size_t low = 0, high = v.names.size();
        while (low < high)
        {
            const size_t middle = (low + high) / 2;
            if (v.names[middle] < name)
                low = middle + 1;
            else
                high = middle;
        }
        return low < v.names.size() && v.names[low] == name ? &v.values[low] : nullptr;
    }
    template <class T> static void Store(Values<T>& v, int name, const T& value);

    Values<float> m_Floats;
    Values<Vector4f> m_Vectors;
    Values<Matrix4x4f> m_Matrices;
    Values<TexEnv> m_TexEnvs;
    Values<ComputeBufferID> m_Buffers;
};

template <class T> void PropertySheet::Store(Values<T>& v, int name, const T& value)
{
    size_t low = 0, high = v.names.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (v.names[middle] < name)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < v.names.size() && v.names[low] == name)
    {
        v.values[low] = value;
        return;
    }
    v.names.insert(v.names.begin() + low, name);
    v.values.insert(v.values.begin() + low, value);
}

// What a pass is applied with: the keywords enabled globally and the global
// properties. The word count always equals the keyword registry's.
class ShaderPassContext
{
public:
    ShaderPassContext() : keywordWordCount(keywords::GetKeywordWordCount()) {}

    int keywordWordCount;
    ShaderKeywordSet keywords;
    PropertySheet properties;
};

// The pass context used when the caller supplies none.
ShaderPassContext& GetSharedPassContext();

namespace shaderprops
{
// The property's current value from the sheet (may be null), then the global
// properties, then the device's built-in values; a default (zero, identity
// matrix, empty texture, no buffer) when not found. location tells where.
const float& GetFloat(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location);
const Vector4f& GetVector(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location);
const Matrix4x4f& GetMatrix(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location);
const TexEnv* GetTexEnv(const PropertySheet* sheet, const ShaderPassContext& context, int name, TextureDimension dim,
                        PropertyLocation& location);
const ComputeBufferID& GetComputeBuffer(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location);
} // namespace shaderprops
} // namespace Kromel
