/*
 * Resolves which texture a slot shows and keeps slots and textures linked in both directions. A
 * slot enters its texture's user list through JoinOwner and leaves it through LeaveOwner; the
 * texture sends UV scale and mip bias changes along that list, and the slots mark their material
 * out of date through the hook. SetTextureInfo picks the effective id from the given texture or
 * the default property, and PrepareData fills in the dimension's default texture if that id is
 * still invalid when draw data is built.
 */
#include "Runtime/Shaders/ShaderState/TexEnv.h"

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Kromel
{
namespace
{
TextureID gDefaultTextures[kTexDimAny + 1];
MarkMaterialPropertiesDirtyFunc gMarkMaterialDirty = nullptr;

// Indexed by dimension, so the order must follow the TextureDimension values from 0 to kTexDimAny.
const char* const kTextureDimensionNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
} // namespace

const char* GetTextureDimensionName(int dim)
{
    return dim >= 0 && dim <= kTexDimAny ? kTextureDimensionNames[dim] : "unknown";
}

void SetDefaultTextureForDimension(TextureDimension dim, TextureID id)
{
    if (dim >= 0 && dim <= kTexDimAny)
        gDefaultTextures[dim] = id;
}

TextureID GetDefaultTextureForDimension(TextureDimension dim)
{
    return dim >= 0 && dim <= kTexDimAny ? gDefaultTextures[dim] : TextureID();
}

void SetMarkMaterialPropertiesDirtyHook(MarkMaterialPropertiesDirtyFunc hook)
{
    gMarkMaterialDirty = hook;
}

TextureSlotSource::~TextureSlotSource()
{
    ClearSlotUsers();
}

void TextureSlotSource::ClearSlotUsers()
{
    // LeaveOwner removes the slot from this list through RemoveTexEnvUser, which is what ends the
    // loop. Working from the back means no other slot has to move.
    while (!m_TexEnvUsers.empty())
        m_TexEnvUsers.back()->LeaveOwner();
    m_TexEnvUsers.clear_dealloc();
}

void TextureSlotSource::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    // The list is being walked here, so nothing a slot triggers, the dirty hook included, may add
    // or remove users of this texture.
    for (TexEnv* user : m_TexEnvUsers)
        user->TextureUVScaleChanged(x, y);
}

void TextureSlotSource::SetMipBias(float bias)
{
    m_MipBias = bias;
    for (TexEnv* user : m_TexEnvUsers)
        user->TextureMipBiasChanged(bias);
}

void TextureSlotSource::AddTexEnvUser(TexEnv* user)
{
    // The slot remembers its index so that removal needs no search.
    user->m_OwnerPosition = m_TexEnvUsers.size();
    m_TexEnvUsers.push_back(user);
}

void TextureSlotSource::RemoveTexEnvUser(TexEnv* user)
{
    const size_t position = user->m_OwnerPosition;
    // Ignores a slot that is not in this list at its remembered position.
    if (position >= m_TexEnvUsers.size() || m_TexEnvUsers[position] != user)
        return;
    // The last user moves into the freed place.
    TexEnv* last = m_TexEnvUsers.back();
    // With users A, B, C, removing A leaves C, B, and C's position becomes 0. If the slot is
    // itself the last one, these writes change nothing and the pop removes it.
    m_TexEnvUsers[position] = last;
    last->m_OwnerPosition = position;
    m_TexEnvUsers.pop_back();
}

TexEnv::TexEnv(const TexEnv& other)
    : m_TexDim(other.m_TexDim), m_DeclaredDim(other.m_DeclaredDim), m_AssignedID(other.m_AssignedID), m_EffectiveID(other.m_EffectiveID),
      m_UVScaleX(other.m_UVScaleX), m_UVScaleY(other.m_UVScaleY), m_MipBias(other.m_MipBias), m_Tiling(other.m_Tiling),
      m_DefaultName(other.m_DefaultName)
{
    // The copy registers as a user in its own right and gets its own position in the list.
    JoinOwner(other.m_Owner);
}

TexEnv& TexEnv::operator=(const TexEnv& other)
{
    if (this == &other)
        return *this;
    m_TexDim = other.m_TexDim;
    m_DeclaredDim = other.m_DeclaredDim;
    m_AssignedID = other.m_AssignedID;
    m_EffectiveID = other.m_EffectiveID;
    m_UVScaleX = other.m_UVScaleX;
    m_UVScaleY = other.m_UVScaleY;
    m_MipBias = other.m_MipBias;
    m_Tiling = other.m_Tiling;
    m_DefaultName = other.m_DefaultName;
    // The target keeps its own sheet and tiling target. With the same texture on both sides it
    // also keeps its place in the user list.
    if (m_Owner != other.m_Owner)
    {
        LeaveOwner();
        JoinOwner(other.m_Owner);
    }
    return *this;
}

TexEnv::~TexEnv()
{
    LeaveOwner();
}

// Does not leave a previous texture, so a slot that already has one must call LeaveOwner first.
void TexEnv::JoinOwner(TextureSlotSource* texture)
{
    m_Owner = texture;
    if (texture != nullptr)
        texture->AddTexEnvUser(this);
}

void TexEnv::LeaveOwner()
{
    if (m_Owner != nullptr)
        m_Owner->RemoveTexEnvUser(this);
    m_Owner = nullptr;
}

void TexEnv::MainThreadCleanup()
{
    LeaveOwner();
}

void TexEnv::SetTextureScale(float x, float y)
{
    // Both values must be near 1 to be snapped; (1.0000005, 2) is stored as given.
    if (std::fabs(x - 1.0f) <= 1e-6f && std::fabs(y - 1.0f) <= 1e-6f)
        x = y = 1.0f;
    m_Tiling.x = x;
    m_Tiling.y = y;
}

void TexEnv::SetTextureOffset(float x, float y)
{
    if (std::fabs(x) <= 1e-6f && std::fabs(y) <= 1e-6f)
        x = y = 0.0f;
    m_Tiling.z = x;
    m_Tiling.w = y;
}

void TexEnv::SetTextureScaleAndOffsetIndexed(int index, float value)
{
    if (index >= 0 && index < 4)
        m_Tiling[index] = value;
}

void TexEnv::SetScaleOffset(const Vector2f& scale, const Vector2f& uvScale, const Vector2f& offset)
{
    m_Tiling.Set(scale.x, scale.y, offset.x, offset.y);
    m_UVScaleX = uvScale.x;
    m_UVScaleY = uvScale.y;
}

Vector4f TexEnv::GetScaleOffsetVector() const
{
    // Only the tiling is multiplied: scale 2 with UV scale 0.5 gives 1, while the offset passes
    // through unchanged.
    return Vector4f(m_Tiling.x * m_UVScaleX, m_Tiling.y * m_UVScaleY, m_Tiling.z, m_Tiling.w);
}

void TexEnv::SetTextureInfo(TextureID id, TextureDimension dim, TextureSlotSource* texture, Vector4f* tilingTarget)
{
    m_TilingTarget = tilingTarget;
    m_AssignedID = id;
    m_EffectiveID = id;
    // An invalid id falls back on the default property, whose number holds a kind and an index.
    // The -1 is ruled out first because masking it would yield a meaningless kind and index. The
    // found id is copied, so later changes of that property do not reach this slot until the next
    // assignment.
    if (!id.IsValid() && m_DefaultName != -1)
    {
        const unsigned kind = static_cast<unsigned>(m_DefaultName) & kBuiltinPropertyKindMask;
        const int number = m_DefaultName & kBuiltinPropertyIndexMask;
        if (kind == 0)
        {
            if (const TexEnv* global = GetSharedPassContext().properties.FindTexEnv(m_DefaultName))
                m_EffectiveID = global->m_EffectiveID;
        }
        else if (kind == kBuiltinPropertyTexEnv && number < kShaderTexEnvCount)
        {
            if (GfxDevice* device = GetUncheckedGfxDevice())
                m_EffectiveID = device->GetBuiltinParamValues().GetTexEnvParam(number).m_EffectiveID;
        }
    }
    m_TexDim = dim;
    // Resets to neutral values, so that a slot set by id alone does not keep the scale and bias of
    // its former texture.
    m_UVScaleX = m_UVScaleY = 1.0f;
    m_MipBias = 0.0f;
    if (texture == nullptr)
        return;
    m_UVScaleX = texture->GetUVScaleX();
    m_UVScaleY = texture->GetUVScaleY();
    m_MipBias = texture->GetMipBias();
    if (texture != m_Owner)
    {
        LeaveOwner();
        JoinOwner(texture);
    }
    const TextureDimension textureDim = texture->GetSlotDimension();
    // A mismatch is only reported; the assignment above stands.
    if (m_DeclaredDim != kTexDimAny && m_DeclaredDim != textureDim)
        ErrorString(Format("Error assigning %s texture to %s texture property: Dimensions must match", GetTextureDimensionName(textureDim),
                           GetTextureDimensionName(m_DeclaredDim)));
}

void TexEnv::InitFromTexture(TextureSlotSource* texture, Vector4f* texelSizeOut, int texelSizeBuiltin, Vector4f* decodeOut,
                             int decodeBuiltin)
{
    // A null texture empties the slot but leaves the output vectors and the device's built-in
    // values as they were.
    if (texture == nullptr)
    {
        SetTextureInfo(TextureID(), kTexDimNone, nullptr, nullptr);
        return;
    }
    SetTextureInfo(texture->GetSlotTextureID(), texture->GetSlotDimension(), texture, nullptr);
    GfxDevice* device = GetUncheckedGfxDevice();
    const Vector4f texelSize = texture->GetSlotTexelSize();
    if (texelSizeOut != nullptr)
        *texelSizeOut = texelSize;
    if (device != nullptr && texelSizeBuiltin >= 0 && texelSizeBuiltin < kShaderVecCount)
        device->GetBuiltinParamValues().SetVectorParam(texelSizeBuiltin, texelSize);
    const Vector4f decode = texture->GetSlotDecodeValues(GetShaderColorSpace() == kLinearColorSpace);
    if (decodeOut != nullptr)
        *decodeOut = decode;
    if (device != nullptr && decodeBuiltin >= 0 && decodeBuiltin < kShaderVecCount)
        device->GetBuiltinParamValues().SetVectorParam(decodeBuiltin, decode);
}

bool IsTexEnvSupported(int name, TextureDimension dim)
{
    (void)name;
    return dim != kTexDim3D || gGraphicsCaps.has3DTextures;
}

namespace combiner
{
// For 0x01060504, source 0 is 2 with operand 1, source 1 is 0 with operand 1, the operation is 5
// and the scale 1.
void DecodeTextureCombinerDescriptor(uint32_t word, int& operation, int sources[3], int operands[3], int& scale)
{
    sources[0] = (word >> 16) & 3;
    operands[0] = (word >> 18) & 0x3F;
    sources[1] = word & 3;
    operands[1] = (word >> 2) & 0x3F;
    scale = (word >> 24) & 0xFF;
    const int operationByte = (word >> 8) & 0xFF;
    if ((operationByte & 0x80) == 0)
    {
        operation = operationByte;
        sources[2] = 0;
        operands[2] = 0;
        return;
    }
    // The set top bit turns the operation byte into a third argument: 0x8A gives source 2, operand
    // 3 and operation 5, while 0xAA differs only in giving operation 8.
    sources[2] = (word >> 8) & 3;
    operands[2] = (((word >> 11) & 3) << 1) | 1;
    operation = (operationByte & 0x60) != 0 ? 8 : 5;
}
} // namespace combiner

// Replaces only what is shown: the assigned id and the dimension stay. Leaving the texture and
// dropping the tiling target keep its later changes from overwriting these values.
void TexEnv::OverrideTextureInfo(TextureID id, float uvScaleX, float uvScaleY)
{
    m_EffectiveID = id;
    m_MipBias = 0.0f;
    LeaveOwner();
    m_UVScaleX = uvScaleX;
    m_UVScaleY = uvScaleY;
    m_TilingTarget = nullptr;
}

void TexEnv::TextureUVScaleChanged(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    // The target is not owned and is written whenever the texture's scale changes, so it must
    // outlive its use by this slot.
    if (m_TilingTarget != nullptr)
        *m_TilingTarget = GetScaleOffsetVector();
    SetOwnerPropertiesDirty();
}

void TexEnv::TextureMipBiasChanged(float bias)
{
    m_MipBias = bias;
    SetOwnerPropertiesDirty();
}

void TexEnv::SetOwnerPropertiesDirty()
{
    if (m_OwnerSheet != nullptr && m_OwnerSheet->GetOwnerMaterial() != nullptr && gMarkMaterialDirty != nullptr)
        gMarkMaterialDirty(m_OwnerSheet->GetOwnerMaterial());
}

void TexEnv::PrepareData(TexEnvData* data) const
{
    TextureDimension dim = m_TexDim;
    if (!m_EffectiveID.IsValid())
        m_EffectiveID = GetDefaultTextureForDimension(m_DeclaredDim);
    // The slot keeps the substituted default, so later calls find an id
    // already there: a dimension of none or any still reads 2D then, never
    // reaching the device as a dimension it cannot bind.
    if (dim == kTexDimNone || dim == kTexDimAny)
        dim = kTexDim2D;
    data->textureID = m_EffectiveID;
    data->mipBias = m_MipBias;
    // Replaces only the low four bits, so the caller must have set texDim beforehand: 0x35 with
    // dimension 2 becomes 0x32.
    data->texDim = (data->texDim & ~0xF) | (dim & 0xF);
    data->flags = 0;
}
} // namespace Kromel
