/*
 * Each typed add lays its value out as floats and hands them to AddProperty, which appends one
 * record and its run of floats. A record refers to its data by index rather than by pointer, so
 * the value array may move when it grows without breaking earlier records.
 */
#include "Runtime/Shaders/MaterialPropertyBlock.h"

#include <cstring>

#include "Runtime/Shaders/FastPropertyName.h"

static_assert(sizeof(MaterialPropertyBlock::Property) == 16, "property records are 16 bytes");

MaterialPropertyBlock::MaterialPropertyBlock(Property* properties, size_t propertyCount, float* values, size_t valueCount)
    : m_Properties(kMemShader), m_Values(kMemShader)
{
    m_Properties.assign_external(properties, properties + propertyCount);
    m_Values.assign_external(values, values + valueCount);
}

void MaterialPropertyBlock::AddProperty(const Kromel::FastPropertyName& name, const float* data, uint8_t rows, uint8_t cols, int arraySize)
{
    // The new run starts at the current end: after one float and one vector, a matrix gets offset
    // 5 and the array grows to 21 floats.
    const size_t offset = m_Values.size();
    // A zero or negative arraySize gives a count of 0; the record is still appended, but data is
    // not read.
    const size_t count = static_cast<size_t>(rows) * cols * static_cast<size_t>(arraySize > 0 ? arraySize : 0);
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
    // Zeroed first, so slot bytes the ID does not cover hold 0 rather than stack contents.
    float slots[2] = {};
    static_assert(sizeof(texture.m_ID) <= sizeof(slots), "a texture ID fits two slots");
    std::memcpy(slots, &texture.m_ID, sizeof(texture.m_ID));
    AddProperty(name, slots, 1, 1, 2);
    // AddProperty leaves texDim at 0, so it is set afterwards on the record just appended.
    m_Properties.back().texDim = static_cast<uint8_t>(dim);
}

TextureID MaterialPropertyBlock::GetTexture(const float* slots)
{
    TextureID texture;
    std::memcpy(&texture.m_ID, slots, sizeof(texture.m_ID));
    return texture;
}
