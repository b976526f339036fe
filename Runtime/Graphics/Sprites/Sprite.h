// The sprite asset (class 213): a rectangle of a 2D texture with a pivot, a
// pixels-to-units scale, a 9-slice border and a small triangle mesh over its
// visible pixels. Its render data keeps the mesh in sprite-local units and the
// mapping of mesh positions back to texture pixels; the sprite renderer and
// dynamic sprite batches read it, and outline generation traces the texture's
// alpha into outline paths or a tight mesh (SpriteOutline.cpp).
#pragma once

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Texture2D;

enum SpriteMeshType
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1
};

enum
{
    kSpriteSettingsPacked = 1 << 0,
    kSpriteSettingsPackingMode = 1 << 1,
    kSpriteSettingsPackingRotationShift = 2,
    kSpriteSettingsMeshTypeShift = 6,
    kSpriteSettingsMeshTight = 1 << 6,
    // The 16-bit indices reach this many vertices.
    kSpriteMaxVertices = 65535
};

class Sprite;

struct SpriteRenderData
{
    // Stored as "SpriteRenderData" (vertices as "SpriteVertex" version 2,
    // positions only; version 1 also held "uv").
    static const char* GetTypeString() { return "SpriteRenderData"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    PPtr<Texture2D> texture;
    dynamic_array<SpriteVertex> vertices{MemLabelId(kMemSpritesId)};
    dynamic_array<uint16_t> indices{MemLabelId(kMemSpritesId)};
    Rectf textureRect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f textureRectOffset{0.0f, 0.0f};
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    bool uvDirty = true;

    void GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits);
    void GenerateFullMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits, unsigned extrude, Rectf* outRect);
    void SetVertices(const Vector2f* points, int count, const Sprite& sprite);
    void SetIndices(const uint16_t* source, int count);
    void SetDirty() { uvDirty = true; }
    void CalculateUVs(bool force);
};

class Sprite : public NamedObject
{
public:
    DECLARE_OBJECT_SERIALIZE()

    Sprite(MemLabelId label, ObjectCreationMode mode);
    ~Sprite() override;

    static int GetClassIDStatic() { return CLASS_Sprite; }
    int GetClassIDVirtualInternal() const override { return CLASS_Sprite; }
    static void RegisterClass();
    // Ties sprites to texture reloads (and unties them).
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    void Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, unsigned extrude,
                    SpriteMeshType meshType, const Vector4f& border);
    static Vector2f PivotToOffset(const Rectf& rect, const Vector2f& pivot);

    const SpriteRenderData& GetRenderData(bool = false) const { return m_RD; }
    SpriteRenderData& GetRenderData(bool = false) { return m_RD; }
    const SpriteRenderData& GetRenderDataForPlayMode() const { return m_RD; }

    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    unsigned GetExtrude() const { return m_Extrude; }
    Vector2f GetPivot() const;
    Vector4f GetPadding(bool = false) const;
    Vector4f GetOuterUVs(bool = false) const;
    Vector4f GetInnerUVs(bool = false) const;
    AABB GetBounds(const Vector2f& offset = Vector2f(0.0f, 0.0f)) const;
    bool CanAccessFromScript() const { return (m_RD.settingsRaw & kSpriteSettingsMeshTight) != 0; }

    bool OverrideGeometry(const Vector2f* vertices, int vertexCount, const uint16_t* indices, int indexCount);

    // Outline paths of the sprite's rectangle (SpriteOutline.cpp); a negative
    // extrusion uses the sprite's own.
    void GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection, std::vector<dynamic_array<Vector2f>>& outlines,
                         int extrude);

    // Dynamic batches read the vertices on the render thread after the draw
    // call returned: the batch stamps the fence the sprite waits for before
    // its data goes.
    void SetRenderThreadFence(uint32_t fence)
    {
        m_Fence = fence;
        m_FenceValid = true;
    }
    void WaitOnRenderThreadUse();
    bool HasRenderThreadFence() const { return m_FenceValid; }

    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }

    static void ReloadAll();

private:
    // A loaded mesh whose indices reach past its vertices, whose index count
    // is not a multiple of 3 or that has more vertices than 16-bit indices
    // reach is dropped (one error naming the sprite): nothing reads past it.
    void CheckLoadedGeometry();

    Rectf m_Rect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    Vector4f m_Border{0.0f, 0.0f, 0.0f, 0.0f};
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    uint32_t m_Fence = 0;
    bool m_FenceValid = false;
    IntermediateUsers m_IntermediateUsers;
};

// ---- Outline generation (SpriteOutline.cpp)

// Pixel bounds of a rectangle on a texture; true when the rectangle lies
// outside it (one pixel of overhang on the right or top is tolerated), also
// for a rectangle that is not finite or beyond the integer range (outputs
// then untouched).
bool GetSpriteMeshRectPixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& minX, int& minY, int& maxX, int& maxY);

void GenerateSpriteOutline(PPtr<Texture2D> texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail,
                           uint8_t alphaTolerance, bool holeDetection, unsigned extrude, std::vector<dynamic_array<Vector2f>>* outlines,
                           dynamic_array<SpriteVertex>* vertices, dynamic_array<uint16_t>* indices, Rectf* meshRect, Vector4f* uvTransform);

void GetAABBVerticesForSprite(const AABB& aabb, Vector3f* corners);

// Position (bit 0), colour (bit 2) and first UV (bit 3) always; normal and
// tangent when the shader asks for them.
uint32_t CalculateSpriteChannelMask(uint32_t assignedChannelMask);
