// Per-draw property overrides: an append-only list of property records over
// one array of floats, cheap to fill every frame and to carry through command
// streams. A block made over storage from outside uses that storage in place
// and copies it into memory of its own only when it must grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

class MaterialPropertyBlock
{
public:
    // 16 bytes, as command streams carry them.
    struct Property
    {
        int name;        // the property name's index
        uint8_t rows;    // 1, or 4 for a matrix
        uint8_t cols;    // 1 to 4
        uint8_t texDim;  // the texture dimension of a texture; 0 otherwise
        uint8_t padding; // 0
        int arraySize;   // rows x cols groups
        int offset;      // the first float in the values
    };

    MaterialPropertyBlock() : m_Properties(kMemShader), m_Values(kMemShader) {}
    // The content is exactly the given arrays, neither copied nor owned.
    MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values, size_t valueCount);

    // Appends a record and rows x cols x arraySize floats; an existing record
    // of the name is not looked for.
    void AddProperty(const Kromel::FastPropertyName& name, const float* data, uint8_t rows, uint8_t cols, int arraySize);
    void AddPropertyFloat(const Kromel::FastPropertyName& name, float value);
    void AddPropertyVector(const Kromel::FastPropertyName& name, const Vector4f& value);
    void AddPropertyMatrix(const Kromel::FastPropertyName& name, const Matrix4x4f& value);
    // In the active colour space: r, g and b go to linear space when it is
    // linear; alpha never changes.
    void AddPropertyColor(const Kromel::FastPropertyName& name, const ColorRGBAf& value);
    // The texture ID takes two float slots.
    void AddPropertyTexture(const Kromel::FastPropertyName& name, TextureDimension dim, TextureID texture);

    // The replacements overwrite the first record of the name in place when
    // it has the operation's shape, add a record when there is none, and log
    // an error and change nothing when its shape differs.
    void ReplacePropertyFloat(const Kromel::FastPropertyName& name, float value);
    // One component of a 1 x cols record; a new record has the other
    // components 0.
    void ReplacePartialFloatProperty(const Kromel::FastPropertyName& name, float value, uint8_t cols, int component);
    // The float goes to linear space when the colour space is linear,
    // whatever the component.
    void ReplacePartialFloatColorProperty(const Kromel::FastPropertyName& name, float value, uint8_t cols, int component);
    void ReplacePropertyVector(const Kromel::FastPropertyName& name, const Vector4f& value);
    void ReplacePropertyColor(const Kromel::FastPropertyName& name, const ColorRGBAf& value);
    void ReplacePropertyMatrix(const Kromel::FastPropertyName& name, const Matrix4x4f& value);
    void ReplacePropertyTexture(const Kromel::FastPropertyName& name, TextureDimension dim, TextureID texture);

    // The first record of the name; -1 when none.
    int GetPropertyIndex(const Kromel::FastPropertyName& name) const;
    // The values of the first record of the name with that shape (the array
    // size is not compared); null when none.
    const float* Find(const Kromel::FastPropertyName& name, uint8_t rows, uint8_t cols) const
    {
        // Inline, one compare per record (name, rows and columns are its
        // first six bytes): renderers look values up every draw.
        const uint64_t key = static_cast<uint32_t>(name.index) | (static_cast<uint64_t>(rows) << 32) | (static_cast<uint64_t>(cols) << 40);
        for (const Property *p = m_Properties.begin(), *end = m_Properties.end(); p != end; ++p)
        {
            uint64_t head;
            std::memcpy(&head, p, sizeof(head));
            if ((head & 0xFFFFFFFFFFFFull) == key)
                return m_Values.begin() + p->offset;
        }
        return nullptr;
    }
    const float* FindFloat(const Kromel::FastPropertyName& name) const { return Find(name, 1, 1); }
    const Vector4f* FindVector(const Kromel::FastPropertyName& name) const { return reinterpret_cast<const Vector4f*>(Find(name, 1, 4)); }
    const Matrix4x4f* FindMatrix(const Kromel::FastPropertyName& name) const
    {
        return reinterpret_cast<const Matrix4x4f*>(Find(name, 4, 4));
    }
    // The first texture record of the name; 0 when none.
    TextureID FindTexture(const Kromel::FastPropertyName& name) const;
    // The first 1 x 4 record of the name, back in gamma space when the colour
    // space is linear (alpha unchanged); false when none.
    bool GetColor(const Kromel::FastPropertyName& name, ColorRGBAf& out) const;

    // Appends the other block's records (offsets moved past this block's
    // values) and values.
    void Append(const MaterialPropertyBlock& other);
    // MurmurHash2A of the values' bytes, stored and returned. The setters
    // leave the hash as it was.
    uint32_t ComputeHash();
    uint32_t GetHash() const { return m_Hash; }
    // No records, no values, the hash of an empty block.
    void Clear();
    // The hash of no values, computed once at start-up.
    static const uint32_t s_ZeroHash;

    const Property* GetPropertiesBegin() const { return m_Properties.begin(); }
    const Property* GetPropertiesEnd() const { return m_Properties.end(); }
    size_t GetPropertyCount() const { return m_Properties.size(); }
    const float* GetValuesBegin() const { return m_Values.begin(); }
    // For owners that fill a block they laid out themselves by position.
    float* GetValuesBeginMutable() { return m_Values.begin(); }
    size_t GetValueCount() const { return m_Values.size(); }
    // The texture held in a texture property's two slots.
    static TextureID GetTexture(const float* slots);

private:
    // The first record of the name with the shape, after the shape check:
    // null (and the error logged) when the record has another shape; a new
    // record of zeros when there is none.
    float* FindForReplace(const Kromel::FastPropertyName& name, uint8_t rows, uint8_t cols, int arraySize);

    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Values;
    uint32_t m_Hash = 0;
};
