// A texture slot: the texture a shader texture property currently shows, its
// dimension, the texture's UV scale and mip bias, the material's tiling and
// offset, and the default texture used when nothing is assigned. Textures
// keep the list of slots that show them, so that a change of UV scale or mip
// bias reaches every slot.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Kromel
{
class PropertySheet;
class TexEnv;

// What a slot reads of a texture, with the list of slots that show it. The
// texture objects (built above the device) derive from it.
class TextureSlotSource
{
public:
    TextureSlotSource() : m_TexEnvUsers(kMemShader) {}
    virtual ~TextureSlotSource();
    TextureSlotSource(const TextureSlotSource&) = delete;
    TextureSlotSource& operator=(const TextureSlotSource&) = delete;

    virtual TextureID GetSlotTextureID() const = 0;
    virtual TextureDimension GetSlotDimension() const = 0;
    // (texel width, texel height, device width, device height).
    virtual Vector4f GetSlotTexelSize() const = 0;
    // The shader decode values for the active colour space.
    virtual Vector4f GetSlotDecodeValues(bool linearColorSpace) const = 0;

    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetMipBias() const { return m_MipBias; }
    // Store the value and tell every slot that shows the texture.
    void SetUVScale(float x, float y);
    void SetMipBias(float bias);

    void AddTexEnvUser(TexEnv* user);
    void RemoveTexEnvUser(TexEnv* user);
    size_t GetTexEnvUserCount() const { return m_TexEnvUsers.size(); }
    TexEnv* GetTexEnvUser(size_t index) const { return m_TexEnvUsers[index]; }
    // Every slot that shows the texture lets go of it.
    void ClearSlotUsers();

private:
    dynamic_array<TexEnv*> m_TexEnvUsers;
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_MipBias = 0.0f;
};

class TexEnv
{
public:
    TexEnv() = default;
    // A slot of a declared property: its default texture name (-1 none) and
    // declared dimension.
    TexEnv(int defaultName, TextureDimension declared) : m_TexDim(declared), m_DeclaredDim(declared), m_DefaultName(defaultName) {}
    // A copy follows the same texture; it has no owning sheet and no tiling target.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv& other);
    ~TexEnv();

    // Tiling and offset; values within 1e-6 of the identity store it exactly.
    void SetTextureScale(float x, float y);
    void SetTextureOffset(float x, float y);
    // 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleAndOffsetIndexed(int index, float value);

    void SetTextureInfo(TextureID id, TextureDimension dim, TextureSlotSource* texture, Vector4f* tilingTarget);
    // Assigns a texture and publishes its texel size and decode values (to
    // the given vectors and to the device's built-in vectors; -1: none).
    void InitFromTexture(TextureSlotSource* texture, Vector4f* texelSizeOut, int texelSizeBuiltin, Vector4f* decodeOut, int decodeBuiltin);
    void OverrideTextureInfo(TextureID id, float uvScaleX, float uvScaleY);
    void TextureMipBiasChanged(float bias);
    void TextureUVScaleChanged(float x, float y);
    void SetOwnerPropertiesDirty();
    // Leaves the texture's list of users.
    void MainThreadCleanup();

    // The draw data; an empty slot shows the default texture of its declared
    // dimension, which it keeps.
    void PrepareData(TexEnvData* data) const;

    TextureID GetAssignedTextureID() const { return m_AssignedID; }
    TextureID GetTextureID() const { return m_EffectiveID; }
    TextureDimension GetTexDim() const { return m_TexDim; }
    TextureDimension GetDeclaredDim() const { return m_DeclaredDim; }
    void SetDeclaredDim(TextureDimension dim) { m_DeclaredDim = dim; }
    int GetDefaultName() const { return m_DefaultName; }
    TextureSlotSource* GetOwnerTexture() const { return m_Owner; }
    Vector2f GetScale() const { return Vector2f(m_Tiling.x, m_Tiling.y); }
    Vector2f GetOffset() const { return Vector2f(m_Tiling.z, m_Tiling.w); }
    Vector2f GetUVScale() const { return Vector2f(m_UVScaleX, m_UVScaleY); }
    float GetMipBias() const { return m_MipBias; }
    // (scale x × UV scale x, scale y × UV scale y, offset x, offset y).
    Vector4f GetScaleOffsetVector() const;
    void SetOwnerSheet(PropertySheet* sheet) { m_OwnerSheet = sheet; }
    PropertySheet* GetOwnerSheet() const { return m_OwnerSheet; }

    // Kept for the device's built-in slots: tiling, UV scale and offset at once.
    void SetScaleOffset(const Vector2f& scale, const Vector2f& uvScale, const Vector2f& offset);

private:
    friend class TextureSlotSource;
    void JoinOwner(TextureSlotSource* texture);
    void LeaveOwner();

    TextureDimension m_TexDim = kTexDimAny;
    TextureDimension m_DeclaredDim = kTexDimAny;
    TextureID m_AssignedID;
    mutable TextureID m_EffectiveID;
    TextureSlotSource* m_Owner = nullptr;
    size_t m_OwnerPosition = 0;
    PropertySheet* m_OwnerSheet = nullptr;
    Vector4f* m_TilingTarget = nullptr;
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_MipBias = 0.0f;
    Vector4f m_Tiling = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    int m_DefaultName = -1;
};

// Names of texture dimensions in messages: "NONE", "1D", "2D", "3D", "cubemap", "any".
const char* GetTextureDimensionName(int dim);

// The default texture of a dimension that an empty slot shows; set by the
// built-in texture set-up (0 until then).
void SetDefaultTextureForDimension(TextureDimension dim, TextureID id);
TextureID GetDefaultTextureForDimension(TextureDimension dim);

// Whether the device can show a texture of that dimension in a slot.
bool IsTexEnvSupported(int name, TextureDimension dim);

namespace combiner
{
// Unpacks a fixed-function combiner word: operation, three sources and
// operands (the third 0 for two-argument combiners) and the scale.
void DecodeTextureCombinerDescriptor(uint32_t word, int& operation, int sources[3], int operands[3], int& scale);
} // namespace combiner

// Hook: marks a material's cached pass state out of date (set by the
// materials, above the device); the argument is the sheet's owner material.
typedef void (*MarkMaterialPropertiesDirtyFunc)(void* ownerMaterial);
void SetMarkMaterialPropertiesDirtyHook(MarkMaterialPropertiesDirtyFunc hook);
} // namespace Kromel
