// The sprite renderer (class 212, renderer type 4): draws one sprite on its
// game object with a tint, alone through the device's dynamic vertex buffer
// or many at a time through the device's dynamic batching. Its sprite's
// texture reaches the material through the renderer's property block, its
// local bounds are the sprite's rectangle, and animation binds object-
// reference curves on "m_Sprite" to it. Main thread only.
#pragma once

#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Math/Color.h"

class GfxDevice;
class Material;
class MaterialPropertyBlock;
class Texture2D;

class SpriteRenderer final : public Renderer
{
public:
    SpriteRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    static int GetClassIDStatic() { return CLASS_SpriteRenderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_SpriteRenderer; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;

    bool AllowsBatching() const override { return true; }
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    static void RenderBatch(const BatchInstanceData* instances, int count, size_t indexTotal, size_t vertexTotal,
                            const ChannelAssigns& channels);

    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    void SetSprite(PPtr<Sprite> sprite);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }

    // The resolved sprite, or null (a reference naming another class counts
    // as none).
    Sprite* GetResolvedSprite() const;
    bool GetGeometrySize(size_t& indexCount, size_t& vertexCount) const;
    void GetGeometry(const SpriteVertex*& vertices, const uint16_t*& indices) const;
    static const SpriteRenderData* GetSpriteRenderDataInContext(const PPtr<Sprite>& sprite);

    void SetupMaterialProperties();
    static void SetupMaterialPropertyBlock(MaterialPropertyBlock& block, const Texture2D* texture);

    static Material* GetDefaultSpriteMaterial();

    // Most indices one dynamic batch holds; a batch also closes before its
    // vertices would pass what 16-bit indices reach.
    enum
    {
        kSpriteBatchMaxIndices = 2048,
        kSpriteBatchMaxVertices = 65535
    };

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

// Object-reference curves on "m_Sprite" (custom binding type 23): the value
// is the renderer's sprite.
class SpriteRendererAnimationBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const OrvikEngine::Animation::BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const OrvikEngine::Animation::BoundCurve&, float) const override {}
    void SetPPtrValue(const OrvikEngine::Animation::BoundCurve& bound, int instanceID) const override;
    int GetPPtrValue(const OrvikEngine::Animation::BoundCurve& bound) const override;
    bool GenerateBinding(const OrvikStr& attribute, bool isPPtrCurve, OrvikEngine::Animation::GenericBinding& binding) const override;
    int BindValue(Object& target, const OrvikEngine::Animation::GenericBinding& binding,
                  OrvikEngine::Animation::BoundCurve& bound) const override;
};
enum
{
    kSpriteRendererSpriteBindingType = 23
};
void InitializeSpriteRendererAnimationBindingInterface();
void CleanupSpriteRendererAnimationBindingInterface();

// The tint as the device's vertex colour: linear when the colour space is,
// bytes in B, G, R, A order when the device asks for swizzled colours.
ColorRGBA32 GetDeviceColor(const ColorRGBAf& colour, const GfxDevice& device);
