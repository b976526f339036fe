/*
 * Draws a renderer's sprite, either alone through the dynamic vertex buffer or merged with its
 * neighbours into dynamic batches. Loading or changing the sprite marks the bounds changed and
 * writes the sprite's texture into the property block, so the block has to be current before
 * either drawing path hands it to the device. RenderMultiple only measures the instance list and
 * cuts it into batches; RenderBatch resolves the sprites again and submits their geometry. Class
 * setup also hooks in the default material's load, the rect transform's sprite query and the
 * animation binding, which reaches the renderer through SetSprite.
 */
#include "Runtime/Filters/Misc/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Null until the graphics callback has run, and again after class cleanup; a reset in between
// assigns an empty material reference.
Material* s_SpriteDefaultMaterial = nullptr;
Kromel::FastPropertyName s_SLPropMainTex;
Kromel::FastPropertyName s_SLPropMainTexTexelSize;

// The class is checked before the static cast, so a missing resource or one of another class
// leaves the default null.
void LoadSpriteDefaultMaterial()
{
    Object* object = GetBuiltinResourceManager().GetResource(CLASS_Material, "Sprites-Default.mat");
    s_SpriteDefaultMaterial = object != nullptr && object->IsDerivedFrom(CLASS_Material) ? static_cast<Material*>(object) : nullptr;
}

// Fitting a rect transform to the sprite of the game object's renderer.
bool SpriteFitForRectTransform(Orvik::GameObject& gameObject, RectTransformSpriteFit& fit)
{
    SpriteRenderer* renderer = gameObject.QueryComponent<SpriteRenderer>();
    // False means there is no sprite renderer at all. A renderer without a sprite returns true
    // with hasSprite false, and then size and bounds are left as the caller passed them.
    if (renderer == nullptr)
        return false;
    Sprite* sprite = renderer->GetResolvedSprite();
    fit.hasSprite = sprite != nullptr;
    if (sprite == nullptr)
        return true;
    // Pixels to units: a rectangle 200 pixels wide at 100 pixels per unit gives a width of 2.
    fit.size = Vector2f(sprite->GetRect().width / sprite->GetPixelsToUnits(), sprite->GetRect().height / sprite->GetPixelsToUnits());
    const AABB bounds = sprite->GetBounds(Vector2f(0.0f, 0.0f));
    fit.boundsCenter = bounds.GetCenter();
    fit.boundsExtent = bounds.GetExtent();
    return true;
}

// The cast is unchecked, so every instance handed to RenderMultiple or RenderBatch must be a
// sprite renderer.
SpriteRenderer* RendererOf(const BatchInstanceData& instance)
{
    return static_cast<SpriteRenderer*>(instance.renderer);
}

// The declaration of the sprite vertex layout for every channel it holds.
VertexDeclaration* SpriteVertexDeclaration(uint32_t mask)
{
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(mask);
    return format != nullptr ? format->GetVertexDeclaration(mask, nullptr) : nullptr;
}

// The sRGB curve: a straight line near black, then a power curve, so 0.5 becomes about 0.214. From
// 1 upwards a plain power of 2.2 takes over; both give 1 at 1, so there is no jump. Negative input
// takes the straight line and stays negative.
float SpriteGammaToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    return std::pow(v, 2.2f);
}

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5, plus 0.5 is 128.
uint8_t SpriteColorByte(float v)
{
    // Written as a negated comparison so that NaN also becomes 0; converting NaN to an integer
    // would be undefined.
    if (!(v >= 0.0f))
        v = 0.0f;
    v = v > 1.0f ? 255.0f : 255.0f * v;
    return uint8_t(v + 0.5f);
}
} // namespace

ColorRGBA32 GetDeviceColor(const ColorRGBAf& colour, const GfxDevice&)
{
    ColorRGBAf c = colour;
    // Only the colour channels are converted, as alpha is coverage and has no gamma. A red of 0.5
    // ends as byte 55 in linear space and as 128 otherwise.
    if (Kromel::GetShaderColorSpace() == kLinearColorSpace)
    {
        c.r = SpriteGammaToLinear(c.r);
        c.g = SpriteGammaToLinear(c.g);
        c.b = SpriteGammaToLinear(c.b);
    }
    const uint8_t r = SpriteColorByte(c.r), g = SpriteColorByte(c.g), b = SpriteColorByte(c.b), a = SpriteColorByte(c.a);
    if (gGraphicsCaps.needsVertexColorSwizzle)
        return ColorRGBA32(b, g, r, a);
    return ColorRGBA32(r, g, b, a);
}

// ---------------------------------------------------------------------------
// Class

SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode, kRendererSprite)
{
    m_CastShadows = 0;
    m_ReceiveShadows = false;
}

SpriteRenderer::~SpriteRenderer() {}

Object* SpriteRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SpriteRenderer, label)(label, mode);
}

// The base class has to be known before this class can name it as its parent; the check keeps it
// from being registered twice.
void SpriteRenderer::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Renderer) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClass(CLASS_SpriteRenderer, CLASS_Renderer, "SpriteRenderer", sizeof(SpriteRenderer), PRODUCE, false, true);
}

void SpriteRenderer::InitializeClass()
{
    s_SLPropMainTex.Init("_MainTex");
    s_SLPropMainTexTexelSize.Init("_MainTex_TexelSize");
    // The material is a builtin resource, so its load waits for the graphics callback and is not
    // done here.
    GlobalCallbacks::Get().initializedEngineGraphics.Register(LoadSpriteDefaultMaterial);
    SetRectTransformSpriteQuery(SpriteFitForRectTransform);
    InitializeSpriteRendererAnimationBindingInterface();
}

// The callback and the query are withdrawn, so neither can call into this class after cleanup.
void SpriteRenderer::CleanupClass()
{
    CleanupSpriteRendererAnimationBindingInterface();
    GlobalCallbacks::Get().initializedEngineGraphics.Unregister(LoadSpriteDefaultMaterial);
    SetRectTransformSpriteQuery(nullptr);
    s_SpriteDefaultMaterial = nullptr;
}

void RegisterClass_SpriteRenderer()
{
    RegisterInitializeClassCallback(CLASS_SpriteRenderer, SpriteRenderer::RegisterClass, SpriteRenderer::InitializeClass, nullptr,
                                    SpriteRenderer::CleanupClass);
}

Material* SpriteRenderer::GetDefaultSpriteMaterial()
{
    return s_SpriteDefaultMaterial;
}

// The order of the fields is the order of the stored data, with the base class first; the strings
// are the names that a name-matching reader looks for.
template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)

// ---------------------------------------------------------------------------
// Life and bounds

void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The base goes first; the two calls after it derive the bounds and the texture from the
    // sprite reference that has just been loaded.
    Renderer::AwakeFromLoad(mode);
    BoundsChanged();
    SetupMaterialProperties();
}

void SpriteRenderer::SmartReset()
{
    // The slot has to exist before a material can be put into it.
    SetMaterialCount(1);
    SetMaterial(PPtr<Material>(s_SpriteDefaultMaterial), 0);
}

Sprite* SpriteRenderer::GetResolvedSprite() const
{
    return dynamic_pptr_cast<Sprite*>(m_Sprite);
}

// The result points into the sprite itself and is valid only as long as that sprite lives.
const SpriteRenderData* SpriteRenderer::GetSpriteRenderDataInContext(const PPtr<Sprite>& sprite)
{
    Sprite* resolved = dynamic_pptr_cast<Sprite*>(sprite);
    return resolved != nullptr ? &resolved->GetRenderData() : nullptr;
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    // Compares references without resolving them, so an animation that writes the same sprite
    // every frame costs almost nothing.
    if (sprite.GetInstanceID() == m_Sprite.GetInstanceID())
        return;
    // Assigned first, because SetupMaterialProperties resolves m_Sprite to find the texture.
    m_Sprite = sprite;
    BoundsChanged();
    SetupMaterialProperties();
}

void SpriteRenderer::SetupMaterialPropertyBlock(MaterialPropertyBlock& block, const Texture2D* texture)
{
    if (texture == nullptr)
    {
        // Both properties are overwritten even without a texture; otherwise the block would go on
        // naming the texture of an earlier sprite.
        block.ReplacePropertyTexture(s_SLPropMainTex, kTexDim2D, TextureID());
        block.ReplacePropertyVector(s_SLPropMainTexTexelSize, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    block.ReplacePropertyTexture(s_SLPropMainTex, kTexDim2D, texture->GetUnscaledTextureID());
    // The texel size goes into x and y, the data width and height in pixels into z and w.
    block.ReplacePropertyVector(s_SLPropMainTexTexelSize, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                                                   float(texture->GetDataWidth()), float(texture->GetDataHeight())));
}

void SpriteRenderer::SetupMaterialProperties()
{
    Sprite* sprite = GetResolvedSprite();
    if (sprite == nullptr)
        return;
    // This accessor leaves the block's hash to the caller, hence the ComputeHash call after the
    // last write.
    MaterialPropertyBlock& block = GetPropertyBlockRememberToUpdateHash();
    // A texture reference to another class resolves to null here and takes the no-texture branch.
    SetupMaterialPropertyBlock(block, dynamic_pptr_cast<Texture2D*>(sprite->GetRenderData().texture));
    block.ComputeHash();
}

void SpriteRenderer::UpdateLocalAABB()
{
    Sprite* sprite = GetResolvedSprite();
    // Without a sprite the box is a point at the local origin, so the world box still follows the
    // transform.
    GetWritableTransformInfo().localAABB = sprite != nullptr ? sprite->GetBounds() : AABB(Vector3f::zero, Vector3f::zero);
}

void SpriteRenderer::UpdateTransformInfo()
{
    TransformInfo& info = GetWritableTransformInfo();
    if (m_TransformDirty && QueryTransform() != nullptr)
    {
        const int type = int(GetTransform().CalculateTransformMatrix(info.worldMatrix));
        // The low three bits of the type are replaced by 2 and the higher bits kept: 9 becomes 10.
        info.transformType = TransformType((type & ~7) | 2);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Last, since it combines the local box with the matrix, and either may have been refreshed
    // above.
    TransformAABBSlow(info.localAABB, info.worldMatrix, info.worldAABB);
}

// True guarantees that both counts are above zero, and RenderMultiple divides by them on that
// promise. If either array is empty, both counts are 0.
bool SpriteRenderer::GetGeometrySize(size_t& indexCount, size_t& vertexCount) const
{
    Sprite* sprite = GetResolvedSprite();
    if (sprite != nullptr && !sprite->GetRenderData().vertices.empty() && !sprite->GetRenderData().indices.empty())
    {
        indexCount = sprite->GetRenderData().indices.size();
        vertexCount = sprite->GetRenderData().vertices.size();
        return true;
    }
    indexCount = 0;
    vertexCount = 0;
    return false;
}

// The pointers are borrowed from the sprite's own arrays and are either both set or both null.
void SpriteRenderer::GetGeometry(const SpriteVertex*& vertices, const uint16_t*& indices) const
{
    Sprite* sprite = GetResolvedSprite();
    vertices = nullptr;
    indices = nullptr;
    if (sprite == nullptr || sprite->GetRenderData().vertices.empty() || sprite->GetRenderData().indices.empty())
        return;
    vertices = sprite->GetRenderData().vertices.data();
    indices = sprite->GetRenderData().indices.data();
}

// ---------------------------------------------------------------------------
// Drawing

void SpriteRenderer::Render(int, const ChannelAssigns& channels)
{
    Sprite* sprite = GetResolvedSprite();
    size_t indexCount = 0, vertexCount = 0;
    if (sprite == nullptr || !GetGeometrySize(indexCount, vertexCount))
        return;
    SpriteRenderData& rd = sprite->GetRenderData();
    // Has to come before the vertices are copied out, because the copy takes the UVs along.
    rd.CalculateUVs(false);
    // Only the channels the shader asks for are written; mask and stride must match the
    // declaration used for the draw below.
    const uint32_t mask = CalculateSpriteChannelMask(channels.GetTargetMap());
    const uint32_t stride = CalculateVertexSize(mask, VertexLayouts::kVertexChannelsDefault);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    // On failure no chunk is held, so there is nothing to release.
    if (!vbo.GetChunk(stride, uint32_t(vertexCount), uint32_t(indexCount), kPrimitiveTriangles, &vertexOut, &indexOut))
        return;
    // No matrix is passed here, whereas the batched path hands over each instance's own transform.
    TransformSprite(static_cast<uint8_t*>(vertexOut), static_cast<uint16_t*>(indexOut), mask, nullptr, rd.vertices.data(),
                    uint32_t(vertexCount), rd.indices.data(), uint32_t(indexCount), GetDeviceColor(m_Color, device), 0);
    // The chunk is released with the counts actually written before it can be drawn.
    vbo.ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));
    if (HasPropertyBlock())
        device.SetMaterialProperties(*GetCustomProperties());
    vbo.DrawChunk(channels, SpriteVertexDeclaration(mask));
}

// Walks the list in runs of equal sprites. The instances from start to i are pending, and the two
// totals hold their geometry; they are submitted when the next sprite no longer fits, and once
// more at the end. For quads of 4 vertices and 6 indices, 341 fit (2046 indices) and the next one
// opens a new batch.
void SpriteRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    const BatchInstanceData* instances = data.instances;
    const int count = data.count;
    size_t indexTotal = 0, vertexTotal = 0;
    int start = 0;
    int i = 0;
    while (i < count)
    {
        // Neighbouring renderers mostly show the same sprite: its sizes are
        // looked up once for the run of renderers that show it.
        const int spriteID = RendererOf(instances[i])->m_Sprite.GetInstanceID();
        size_t indexCount = 0, vertexCount = 0;
        const bool hasGeometry = RendererOf(instances[i])->GetGeometrySize(indexCount, vertexCount);
        if (!hasGeometry)
        {
            // The whole run is stepped over without adding to the totals. These instances may
            // still lie inside the pending range, where RenderBatch skips them too.
            ++i;
            while (i < count && RendererOf(instances[i])->m_Sprite.GetInstanceID() == spriteID)
                ++i;
            continue;
        }
        do
        {
            // Indices are 16-bit and offset by the vertices already in the
            // batch: a batch closes before either limit would be passed.
            const size_t room = std::min((kSpriteBatchMaxIndices - std::min<size_t>(indexTotal, kSpriteBatchMaxIndices)) / indexCount,
                                         (kSpriteBatchMaxVertices - std::min<size_t>(vertexTotal, kSpriteBatchMaxVertices)) / vertexCount);
            // Room is how many more copies of this sprite fit: with 2040 indices pending and 6 per
            // sprite, (2048 - 2040) / 6 leaves 1.
            if (room == 0)
            {
                if (indexTotal > 0)
                {
                    RenderBatch(instances + start, i - start, indexTotal, vertexTotal, channels);
                    indexTotal = vertexTotal = 0;
                    start = i;
                    // Jumps to the loop condition, which still holds for i, so the same renderer
                    // is measured again against an empty batch.
                    continue;
                }
                // Too large for any batch: drawn as a batch of its own.
                RenderBatch(instances + i, 1, indexCount, vertexCount, channels);
                ++i;
                start = i;
                continue;
            }
            // With i at 10, 50 instances and room for 5, the limit is 15, so the run takes at most
            // instances 10 to 14.
            const int limit = int(std::min<size_t>(size_t(count - i), room)) + i;
            int end = i + 1;
            while (end < limit && RendererOf(instances[end])->m_Sprite.GetInstanceID() == spriteID)
                ++end;
            indexTotal += size_t(end - i) * indexCount;
            vertexTotal += size_t(end - i) * vertexCount;
            i = end;
        } while (i < count && RendererOf(instances[i])->m_Sprite.GetInstanceID() == spriteID);
    }
    // The last batch reaches to the end of the list, including trailing renderers without
    // geometry.
    if (indexTotal > 0)
        RenderBatch(instances + start, count - start, indexTotal, vertexTotal, channels);
}

// The totals must cover all the geometry the loop submits. The property block of the first
// instance serves the whole batch, so the instances must agree on what it sets, such as the
// texture.
void SpriteRenderer::RenderBatch(const BatchInstanceData* instances, int count, size_t indexTotal, size_t vertexTotal,
                                 const ChannelAssigns& channels)
{
    if (vertexTotal == 0 || indexTotal == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    if (count > 0 && RendererOf(instances[0])->HasPropertyBlock())
        device.SetMaterialProperties(*RendererOf(instances[0])->GetCustomProperties());
    const uint32_t mask = CalculateSpriteChannelMask(channels.GetTargetMap());
    const uint32_t stride = CalculateVertexSize(mask, VertexLayouts::kVertexChannelsDefault);
    VertexDeclaration* declaration = SpriteVertexDeclaration(mask);
    // Taken before the loop because each drawn sprite is marked with it; the fence itself is
    // inserted after the batch has ended.
    const uint32_t fence = device.GetNextCPUFence();
    device.BeginDynamicBatching(channels, mask, stride, declaration, vertexTotal, indexTotal, kPrimitiveTriangles);
    // Neighbouring sprites mostly share their tint: the conversion is made
    // again only when its bits change (equal bits convert to equal bytes).
    bool haveColor = false;
    ColorRGBAf lastColor;
    ColorRGBA32 deviceColor;
    // The sprite is resolved, its UVs brought up to date and fenced once per
    // run of renderers that show it; its geometry is kept in locals for the run.
    int lastSpriteID = 0;
    const SpriteVertex* vertices = nullptr;
    const uint16_t* indices = nullptr;
    uint32_t vertexCount = 0, indexCount = 0;
    for (int i = 0; i < count; ++i)
    {
        const SpriteRenderer* renderer = RendererOf(instances[i]);
        const int spriteID = renderer->m_Sprite.GetInstanceID();
        // The first pass always looks its sprite up, as the start value 0 could equal a real first
        // ID.
        if (i == 0 || spriteID != lastSpriteID)
        {
            lastSpriteID = spriteID;
            Sprite* sprite = renderer->GetResolvedSprite();
            // Cleared first; otherwise a sprite without geometry would be drawn with the vertices
            // of the run before it.
            vertices = nullptr;
            // A sprite without geometry draws nothing and is not fenced.
            if (sprite != nullptr && !sprite->GetRenderData().vertices.empty() && !sprite->GetRenderData().indices.empty())
            {
                SpriteRenderData& rd = sprite->GetRenderData();
                rd.CalculateUVs(false);
                sprite->SetRenderThreadFence(fence);
                vertices = rd.vertices.data();
                vertexCount = uint32_t(rd.vertices.size());
                indices = rd.indices.data();
                indexCount = uint32_t(rd.indices.size());
            }
        }
        if (vertices == nullptr)
            continue;
        const ColorRGBAf& color = renderer->m_Color;
        // Comparing bits also matches equal NaN values, which == never would. It treats 0.0 and
        // -0.0 as different, which costs only one more conversion.
        if (!haveColor || std::memcmp(&color, &lastColor, sizeof(ColorRGBAf)) != 0)
        {
            deviceColor = GetDeviceColor(color, device);
            lastColor = color;
            haveColor = true;
        }
        device.DynamicBatchSprite(instances[i].xform, vertices, vertexCount, indices, indexCount, deviceColor);
    }
    device.EndDynamicBatching(TransformType(0));
    device.InsertCPUFence();
}

// ---------------------------------------------------------------------------
// Animation binding

namespace
{
SpriteRendererAnimationBinding* s_SpriteRendererBinding = nullptr;

// The casts are unchecked: the curve must have been bound to a sprite renderer that is still
// alive.
SpriteRenderer& BoundSpriteRenderer(const OrvikEngine::Animation::BoundCurve& bound)
{
    return *static_cast<SpriteRenderer*>(static_cast<Orvik::Component*>(bound.targetObject));
}
} // namespace

// Accepts only object-reference curves on this one property. There is nothing to tell apart within
// the binding type, so the attribute is always 0.
bool SpriteRendererAnimationBinding::GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve,
                                                     OrvikEngine::Animation::GenericBinding& binding) const
{
    if (!isPPtrCurve || attribute != "m_Sprite")
        return false;
    binding.attribute = 0;
    return true;
}

int SpriteRendererAnimationBinding::BindValue(Object&, const OrvikEngine::Animation::GenericBinding&,
                                              OrvikEngine::Animation::BoundCurve&) const
{
    return CLASS_Sprite;
}

void SpriteRendererAnimationBinding::SetPPtrValue(const OrvikEngine::Animation::BoundCurve& bound, int instanceID) const
{
    // Goes through SetSprite so that bounds and texture follow the animated value.
    BoundSpriteRenderer(bound).SetSprite(PPtr<Sprite>(instanceID));
}

int SpriteRendererAnimationBinding::GetPPtrValue(const OrvikEngine::Animation::BoundCurve& bound) const
{
    return BoundSpriteRenderer(bound).GetSprite().GetInstanceID();
}

// Does nothing without an animation interface or when the binding already exists, so a repeated
// call neither leaks nor registers twice.
void InitializeSpriteRendererAnimationBindingInterface()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_SpriteRendererBinding != nullptr)
        return;
    s_SpriteRendererBinding = ORVIK_NEW(SpriteRendererAnimationBinding, kMemAnimation)();
    animation->RegisterIAnimationBinding(CLASS_SpriteRenderer, kSpriteRendererSpriteBindingType, s_SpriteRendererBinding);
}

void CleanupSpriteRendererAnimationBindingInterface()
{
    if (s_SpriteRendererBinding != nullptr)
        ORVIK_DELETE(s_SpriteRendererBinding, kMemAnimation);
    // Cleared so that a second cleanup does not delete the binding again.
    s_SpriteRendererBinding = nullptr;
}
