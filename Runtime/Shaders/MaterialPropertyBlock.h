// Per-draw property overrides: an append-only list of property records over
// one array of floats, cheap to fill every frame and to carry through command
// streams. A block made over storage from outside uses that storage in place
// and copies it into memory of its own only when it must grow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Kromel
{
class FastPropertyName;
}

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
    // The texture ID takes two float slots.
    void AddPropertyTexture(const Kromel::FastPropertyName& name, TextureDimension dim, TextureID texture);

    const Property* GetPropertiesBegin() const { return m_Properties.begin(); }
    const Property* GetPropertiesEnd() const { return m_Properties.end(); }
    const float* GetValuesBegin() const { return m_Values.begin(); }
    size_t GetValueCount() const { return m_Values.size(); }
    // The texture held in a texture property's two slots.
    static TextureID GetTexture(const float* slots);

private:
    dynamic_array<Property> m_Properties;
    dynamic_array<float> m_Values;
};
