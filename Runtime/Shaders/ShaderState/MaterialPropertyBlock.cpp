/*
 * Packs material property values into two arrays: records with name, shape and offset, and one run
 * of floats that the offsets index. The Add methods append without looking for an existing name,
 * while the Replace methods go through FindForReplace, which reuses a record of the same shape or
 * adds a zeroed one. Textures travel as raw ID bytes in float slots, and colours are converted on
 * the way in and back in GetColor when the linear colour space is active. The stored hash does not
 * follow changes; ComputeHash and Clear set it.
 */
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash.h"

static_assert(sizeof(MaterialPropertyBlock::Property) == 16, "property records are 16 bytes");
// Find reads a record's name, rows and columns as the low six bytes of one word.
static_assert(offsetof(MaterialPropertyBlock::Property, rows) == 4 && offsetof(MaterialPropertyBlock::Property, cols) == 5,
              "name, rows and columns lead the record");
static_assert(std::endian::native == std::endian::little, "the record's leading bytes are read as a little-endian word");

namespace
{
const uint32_t kBlockHashSeed = 0x9747b28c;

uint32_t HashValues(const float* values, size_t count)
{
    // With no values there may be no array to point at, so the address of a static float is passed
    // with a length of zero bytes.
    static const float s_None = 0.0f;
    return MurmurHash2A(count != 0 ? values : &s_None, static_cast<int>(count * sizeof(float)), kBlockHashSeed);
}

bool IsLinearColorSpace()
{
    return Kromel::GetShaderColorSpace() == kLinearColorSpace;
}
} // namespace

const uint32_t MaterialPropertyBlock::s_ZeroHash = HashValues(nullptr, 0);

// Both counts are in elements, not bytes. Record offsets are used as indices into the values, so
// the two arrays must belong together.
MaterialPropertyBlock::MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values, size_t valueCount)
    : m_Properties(kMemShader), m_Values(kMemShader)
{
    m_Properties.assign_external(properties, properties + propertyCount);
    m_Values.assign_external(values, values + valueCount);
}

// The data must hold rows * cols * arraySize floats and lie outside this block, because the resize
// can move its values. A matrix added after a single vector gets offset 4 and count 16, leaving 20
// floats.
void MaterialPropertyBlock::AddProperty(const Kromel::FastPropertyName& name, const float* data, uint8_t rows, uint8_t cols, int arraySize)
{
    const size_t offset = m_Values.size();
    // A zero or negative array size gives a record that owns no floats.
    const size_t count = static_cast<size_t>(rows) * cols * static_cast<size_t>(arraySize > 0 ? arraySize : 0);
    // Zeroing leaves texDim at 0, which FindTexture takes to mean that the record is not a
    // texture.
    Property property = {};
    property.name = name.index;
    property.rows = rows;
    property.cols = cols;
    property.arraySize = arraySize;
    property.offset = static_cast<int>(offset);
    m_Properties.push_back(property);
    m_Values.resize_uninitialized(offset + count);
    if (count != 0)
        std::memcpy(m_Values.data() + offset, data, count * sizeof(float));
}

void MaterialPropertyBlock::AddPropertyFloat(const Kromel::FastPropertyName& name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void MaterialPropertyBlock::AddPropertyVector(const Kromel::FastPropertyName& name, const Vector4f& value)
{
    const float data[4] = {value.x, value.y, value.z, value.w};
    AddProperty(name, data, 1, 4, 1);
}

void MaterialPropertyBlock::AddPropertyMatrix(const Kromel::FastPropertyName& name, const Matrix4x4f& value)
{
    AddProperty(name, value.GetPtr(), 4, 4, 1);
}

void MaterialPropertyBlock::AddPropertyTexture(const Kromel::FastPropertyName& name, TextureDimension dim, TextureID texture)
{
    // Zeroed first so that slot bytes the ID does not fill are the same each time; they are hashed
    // with the rest.
    float slots[2] = {};
    static_assert(sizeof(texture.m_ID) <= sizeof(slots), "a texture ID fits two slots");
    std::memcpy(slots, &texture.m_ID, sizeof(texture.m_ID));
    AddProperty(name, slots, 1, 1, 2);
    m_Properties.back().texDim = static_cast<uint8_t>(dim);
}

TextureID MaterialPropertyBlock::GetTexture(const float* slots)
{
    TextureID texture;
    // Copied as bytes, since the slots hold an ID's bit pattern and not numbers.
    std::memcpy(&texture.m_ID, slots, sizeof(texture.m_ID));
    return texture;
}

void MaterialPropertyBlock::AddPropertyColor(const Kromel::FastPropertyName& name, const ColorRGBAf& value)
{
    // GetColor applies the reverse conversion, so a caller that sets and reads a colour under one
    // colour space works in gamma values throughout.
    const ColorRGBAf color = IsLinearColorSpace() ? GammaToLinearSpace(value) : value;
    const float data[4] = {color.r, color.g, color.b, color.a};
    AddProperty(name, data, 1, 4, 1);
}

int MaterialPropertyBlock::GetPropertyIndex(const Kromel::FastPropertyName& name) const
{
    // The first match wins, so when a name was added twice the later record is not reached here.
    for (size_t i = 0; i < m_Properties.size(); ++i)
        if (m_Properties[i].name == name.index)
            return static_cast<int>(i);
    return -1;
}

// Returns the place to write the value, or null after a shape mismatch, in which case the stored
// value stays as it was. The pointer holds until more values are added, since the array can move.
float* MaterialPropertyBlock::FindForReplace(const Kromel::FastPropertyName& name, uint8_t rows, uint8_t cols, int arraySize)
{
    const int index = GetPropertyIndex(name);
    if (index < 0)
    {
        // Sixteen floats cover the largest shape the callers here ask for, one 4 by 4 matrix; a
        // bigger shape would need a bigger buffer, as AddProperty copies the full count.
        const float zeros[16] = {};
        AddProperty(name, zeros, rows, cols, arraySize);
        return m_Values.data() + m_Properties.back().offset;
    }
    const Property& property = m_Properties[index];
    if (property.rows != rows || property.cols != cols || property.arraySize != arraySize)
    {
        ErrorString("The material property is different from already stored property.");
        return nullptr;
    }
    return m_Values.data() + property.offset;
}

void MaterialPropertyBlock::ReplacePropertyFloat(const Kromel::FastPropertyName& name, float value)
{
    ReplacePartialFloatProperty(name, value, 1, 0);
}

void MaterialPropertyBlock::ReplacePartialFloatProperty(const Kromel::FastPropertyName& name, float value, uint8_t cols, int component)
{
    if (cols < 1 || cols > 4 || component < 0 || component >= cols)
    {
        ErrorStringMsg("Component %d is outside a material property of %d components.", component, static_cast<int>(cols));
        return;
    }
    if (float* values = FindForReplace(name, 1, cols, 1))
        values[component] = value;
}

void MaterialPropertyBlock::ReplacePartialFloatColorProperty(const Kromel::FastPropertyName& name, float value, uint8_t cols, int component)
{
    ReplacePartialFloatProperty(name, IsLinearColorSpace() ? GammaToLinearSpace(value) : value, cols, component);
}

void MaterialPropertyBlock::ReplacePropertyVector(const Kromel::FastPropertyName& name, const Vector4f& value)
{
    if (float* values = FindForReplace(name, 1, 4, 1))
    {
        values[0] = value.x;
        values[1] = value.y;
        values[2] = value.z;
        values[3] = value.w;
    }
}

void MaterialPropertyBlock::ReplacePropertyColor(const Kromel::FastPropertyName& name, const ColorRGBAf& value)
{
    const ColorRGBAf color = IsLinearColorSpace() ? GammaToLinearSpace(value) : value;
    ReplacePropertyVector(name, Vector4f(color.r, color.g, color.b, color.a));
}

void MaterialPropertyBlock::ReplacePropertyMatrix(const Kromel::FastPropertyName& name, const Matrix4x4f& value)
{
    if (float* values = FindForReplace(name, 4, 4, 1))
        std::memcpy(values, value.GetPtr(), 16 * sizeof(float));
}

void MaterialPropertyBlock::ReplacePropertyTexture(const Kromel::FastPropertyName& name, TextureDimension dim, TextureID texture)
{
    if (float* values = FindForReplace(name, 1, 1, 2))
    {
        std::memcpy(values, &texture.m_ID, sizeof(texture.m_ID));
        // Looked up after FindForReplace, which may have just added the record with texDim 0; left
        // at that, FindTexture would pass it over.
        m_Properties[GetPropertyIndex(name)].texDim = static_cast<uint8_t>(dim);
    }
}

TextureID MaterialPropertyBlock::FindTexture(const Kromel::FastPropertyName& name) const
{
    // A record of this name with texDim 0 is skipped and the search goes on, so plain floats are
    // not read as an ID.
    for (const Property& property : m_Properties)
        if (property.name == name.index && property.texDim != 0)
            return GetTexture(m_Values.data() + property.offset);
    return TextureID();
}

bool MaterialPropertyBlock::GetColor(const Kromel::FastPropertyName& name, ColorRGBAf& out) const
{
    const float* values = Find(name, 1, 4);
    if (values == nullptr)
        return false;
    out = ColorRGBAf(values[0], values[1], values[2], values[3]);
    if (IsLinearColorSpace())
        out = LinearToGammaSpace(out);
    return true;
}

// Joins without merging: for a name in both blocks, GetPropertyIndex still finds this block's
// record.
void MaterialPropertyBlock::Append(const MaterialPropertyBlock& other)
{
    // Taken before the values grow: with 4 floats here, the other block's offsets 0 and 4 become 4
    // and 8.
    const int base = static_cast<int>(m_Values.size());
    for (const Property& property : other.m_Properties)
    {
        Property moved = property;
        moved.offset += base;
        m_Properties.push_back(moved);
    }
    const size_t count = other.m_Values.size();
    m_Values.resize_uninitialized(base + count);
    if (count != 0)
        std::memcpy(m_Values.data() + base, other.m_Values.data(), count * sizeof(float));
}

// Covers the floats alone, not names or shapes, so blocks with equal values under different names
// hash alike. Run it after the last change to bring m_Hash up to date.
uint32_t MaterialPropertyBlock::ComputeHash()
{
    m_Hash = HashValues(m_Values.data(), m_Values.size());
    return m_Hash;
}

void MaterialPropertyBlock::Clear()
{
    m_Properties.resize_uninitialized(0);
    m_Values.resize_uninitialized(0);
    // Equals what ComputeHash gives for no values, so a cleared block and an empty one just hashed
    // agree.
    m_Hash = s_ZeroHash;
}
