// Shader property values: a property sheet (a material's or the global one),
// the pass context that carries the global properties, and the lookups that
// find a property's current value and tell where it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/TexEnv.h"
#include "Runtime/Threads/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Kromel
{
class PropertySheet;
class ShaderPassContext;

// A literal float, or the float property name (-1: the literal only).
struct FloatVal
{
    float val = 0.0f;
    int name = -1;

    // The named float property's value, else the literal (defined with the
    // graphics helper).
    float Get(const PropertySheet* sheet, const ShaderPassContext& context) const;
};

// Four components, or the vector property name for the whole (-1: use the
// components).
struct VectorVal
{
    FloatVal val[4];
    int name = -1;

    // The named vector property's value, else each component's float
    // property or literal (defined with the graphics helper).
    Vector4f Get(const PropertySheet* sheet, const ShaderPassContext& context) const;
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

// The live values a draw is rendered with, keyed by interned property name
// and ordered by the name's index as a signed integer. Each texture property
// owns its slot and points at its three linked vectors ("_ST", "_TexelSize",
// "_HDR" after the name) inside this sheet, or at the device's built-in
// vector when the linked name is built in; vector values never move, so the
// pointers stay valid. Holders release the sheet through its reference count
// (label kMemShader).
class PropertySheet : public ThreadSharedObject
{
public:
    struct TextureProperty
    {
        TexEnv* texEnv = nullptr;
        Vector4f* scaleOffsetValue = nullptr;
        Vector4f* texelSizeValue = nullptr;
        Vector4f* hdrDecodeValue = nullptr;
    };

    PropertySheet();
    // A deep copy without owner material; every texture slot is copied.
    PropertySheet(const PropertySheet& source);
    PropertySheet& operator=(const PropertySheet&) = delete;
    ~PropertySheet() override;

    void SetFloat(int name, float value) { Store(m_Floats, name, value); }
    void SetVector(int name, const Vector4f& value) { *GetOrCreateVector(name, Vector4f(0.0f, 0.0f, 0.0f, 0.0f)) = value; }
    // One component; a missing vector starts as zero.
    void SetVectorIndexed(int name, int component, float value);
    void SetMatrix(int name, const Matrix4x4f& value) { Store(m_Matrices, name, value); }
    void SetComputeBuffer(int name, ComputeBufferID value) { Store(m_Buffers, name, value); }
    void SetColorTag(int name);
    bool GetColorTag(int name) const;
    bool HasProperty(int name) const;

    // The name's texture property, made on first use (slot of dimension any).
    TextureProperty& GetOrCreateTextureProperty(int name);
    // Fills whichever linked vector pointer is still null.
    void SetupTextureProperties(int name, TextureProperty& property);
    // SetupTextureProperties, then the source's linked vector values.
    void InitTextureProperty(int name, TextureProperty& property, const TextureProperty* source = nullptr);
    // Inserts a texture property whose slot the caller made (the sheet owns it).
    void AddTextureProperty(int name, TexEnv* texEnv, const TextureProperty* source = nullptr);

    void SetTexture(int name, TextureSlotSource* texture);
    void SetTextureWithPlacement(int name, TextureSlotSource* texture, const Vector2f& scale, const Vector2f& offset);
    void SetRectTextureID(int name, TextureID id, int width, int height, float texelWidth, float texelHeight, float uvScaleX,
                          float uvScaleY);
    void SetTextureScale(int name, float x, float y);
    void SetTextureOffset(int name, float x, float y);
    void SetTextureScaleAndOffsetIndexed(int name, int index, float value);

    // Floats and vectors of a blended towards b by t (missing values of b count as zero).
    void LerpProperties(const PropertySheet& a, const PropertySheet& b, float t);
    size_t GetMemoryUsage() const;
    // Every slot leaves its texture's list of users.
    void MainThreadCleanup();

    // The stored value, or null.
    const float* FindFloat(int name) const { return Find(m_Floats, name); }
    const Vector4f* FindVector(int name) const
    {
        Vector4f* const* value = Find(m_Vectors, name);
        return value != nullptr ? *value : nullptr;
    }
    const Matrix4x4f* FindMatrix(int name) const { return Find(m_Matrices, name); }
    const TexEnv* FindTexEnv(int name) const
    {
        const TextureProperty* property = Find(m_Textures, name);
        return property != nullptr ? property->texEnv : nullptr;
    }
    const TextureProperty* FindTextureProperty(int name) const { return Find(m_Textures, name); }
    const ComputeBufferID* FindComputeBuffer(int name) const { return Find(m_Buffers, name); }

    // One kind of value as stored: count names in ascending order and the
    // values beside them (valid until the sheet gains or loses a name).
    template <class T> class SortedValues;
    SortedValues<float> GetSortedFloats() const;
    // The vectors' storage pointers.
    SortedValues<Vector4f*> GetSortedVectors() const;
    SortedValues<Matrix4x4f> GetSortedMatrices() const;

    size_t GetFloatCount() const { return m_Floats.names.size(); }
    // The values by position, in name order (0 to the count above).
    int GetFloatName(size_t i) const { return m_Floats.names[i]; }
    float GetFloatValue(size_t i) const { return m_Floats.values[i]; }
    int GetVectorName(size_t i) const { return m_Vectors.names[i]; }
    // The vector's storage: a texture property's linked pointers point at it.
    const Vector4f* GetVectorStorage(size_t i) const { return m_Vectors.values[i]; }
    int GetTexturePropertyName(size_t i) const { return m_Textures.names[i]; }
    const TextureProperty& GetTexturePropertyAt(size_t i) const { return m_Textures.values[i]; }
    size_t GetVectorCount() const { return m_Vectors.names.size(); }
    size_t GetTexturePropertyCount() const { return m_Textures.names.size(); }

    // The material whose live sheet this is (null: none).
    void* GetOwnerMaterial() const { return m_OwnerMaterial; }
    void SetOwnerMaterial(void* material) { m_OwnerMaterial = material; }

    // Empties the sheet (the global sheet between tests and at clean-up).
    void Clear();

private:
    // Names sorted, values beside them, and an open-addressing index from
    // name to position (rebuilt when a name is added; names are added far
    // less often than looked up).
    template <class T> struct Values
    {
        explicit Values(MemLabelId label) : names(label), values(label), slots(label) {}
        dynamic_array<int> names;
        dynamic_array<T> values;
        dynamic_array<int> slots; // position + 1, 0 empty
        int shift = 32;

        const T* Find(int name) const
        {
            if (slots.empty())
                return nullptr;
            const uint32_t mask = static_cast<uint32_t>(slots.size()) - 1;
            for (uint32_t h = Hash(name) >> shift;; h = (h + 1) & mask)
            {
                const int position = slots[h];
                if (position == 0)
                    return nullptr;
                if (names[position - 1] == name)
                    return &values[position - 1];
            }
        }
        T* Find(int name) { return const_cast<T*>(static_cast<const Values&>(*this).Find(name)); }
        void Insert(size_t at, int name, const T& value)
        {
            names.insert(names.begin() + at, name);
            values.insert(values.begin() + at, value);
            Reindex();
        }
        void Reindex()
        {
            int bits = 3;
            while ((size_t(1) << bits) < names.size() * 2)
                ++bits;
            shift = 32 - bits;
            slots.clear();
            slots.resize_initialized(size_t(1) << bits, 0);
            const uint32_t mask = static_cast<uint32_t>(slots.size()) - 1;
            for (size_t i = 0; i < names.size(); ++i)
            {
                uint32_t h = Hash(names[i]) >> shift;
                while (slots[h] != 0)
                    h = (h + 1) & mask;
                slots[h] = static_cast<int>(i) + 1;
            }
        }
        void CopyFrom(const Values& other)
        {
            names = other.names;
            values = other.values;
            slots = other.slots;
            shift = other.shift;
        }
        void Clear()
        {
            names.clear();
            values.clear();
            slots.clear();
        }
    };

public:
    template <class T> class SortedValues
    {
    public:
        explicit SortedValues(const Values<T>& source)
            : names(source.names.data()), values(source.values.data()), count(source.names.size()), m_Source(&source)
        {
        }
        // The name's position through the keyed lookup; count when absent.
        size_t Find(int name) const
        {
            const T* found = m_Source->Find(name);
            return found != nullptr ? static_cast<size_t>(found - values) : count;
        }

        const int* names;
        const T* values;
        size_t count;

    private:
        const Values<T>* m_Source;
    };

private:
    static uint32_t Hash(int name) { return static_cast<uint32_t>(name) * 2654435769u; }
    static size_t LowerBound(const dynamic_array<int>& names, int name)
    {
        size_t low = 0, high = names.size();
        while (low < high)
        {
            const size_t middle = (low + high) / 2;
            if (names[middle] < name)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }
    template <class T> static const T* Find(const Values<T>& v, int name) { return v.Find(name); }
    template <class T> static T* Store(Values<T>& v, int name, const T& value);
    // The vector's storage, inserted with `initial` when missing.
    Vector4f* GetOrCreateVector(int name, const Vector4f& initial);
    Vector4f* LinkedVector(int name, const char* suffix, const Vector4f& initial);
    void WriteTextureVectors(TextureProperty& property, TextureSlotSource* texture);
    void CopyFrom(const PropertySheet& source);
    void DeleteTextureSlots();

    Values<float> m_Floats;
    // Pointers into m_VectorStorage, which never moves its elements.
    Values<Vector4f*> m_Vectors;
    std::deque<Vector4f, stl_allocator<Vector4f, kMemShaderId>> m_VectorStorage;
    Values<Matrix4x4f> m_Matrices;
    Values<TextureProperty> m_Textures;
    dynamic_array<int> m_ColorTags;
    Values<ComputeBufferID> m_Buffers;
    void* m_OwnerMaterial = nullptr;
};

inline PropertySheet::SortedValues<float> PropertySheet::GetSortedFloats() const
{
    return SortedValues<float>(m_Floats);
}
inline PropertySheet::SortedValues<Vector4f*> PropertySheet::GetSortedVectors() const
{
    return SortedValues<Vector4f*>(m_Vectors);
}
inline PropertySheet::SortedValues<Matrix4x4f> PropertySheet::GetSortedMatrices() const
{
    return SortedValues<Matrix4x4f>(m_Matrices);
}

template <class T> T* PropertySheet::Store(Values<T>& v, int name, const T& value)
{
    if (T* present = v.Find(name))
    {
        *present = value;
        return present;
    }
    const size_t at = LowerBound(v.names, name);
    v.Insert(at, name, value);
    return &v.values[at];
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

// The dimension of the slot a name resolves to with the shared context.
int GetTexEnvInfoFromName(int name, TextureDimension& dim, const PropertySheet* sheet);

// A name tagged as one of the device's built-in values (the lookups below
// take those from the device, never from a sheet).
inline bool IsBuiltinPropertyName(int name)
{
    return (static_cast<unsigned>(name) & kBuiltinPropertyKindMask) != 0;
}

namespace shaderprops
{
// The property's current value: a tagged built-in name from the device's
// values, else the sheet (may be null), then the global properties; a
// default (zero, identity matrix, no buffer) when not found. location tells
// where. GetTexEnv returns the slot to draw with: a fitting one of the name
// or of its slot's default name, else the default slot of the dimension
// (null only before the shader system's start-up).
const float& GetFloat(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location);
const Vector4f& GetVector(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location);
const Matrix4x4f& GetMatrix(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location);
const TexEnv* GetTexEnv(const PropertySheet* sheet, const ShaderPassContext& context, int name, TextureDimension dim,
                        PropertyLocation& location);
const ComputeBufferID& GetComputeBuffer(const PropertySheet* sheet, const ShaderPassContext& context, int name, PropertyLocation& location);
// The dimension of the slot a name resolves to, kTexDimUnknown (-1) when none.
int GetTexEnvInfo(const PropertySheet* sheet, const ShaderPassContext& context, int name, TextureDimension& dim);
} // namespace shaderprops
} // namespace Kromel
