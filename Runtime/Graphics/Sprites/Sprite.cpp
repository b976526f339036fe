/*
 * Builds, loads, checks and measures sprites: a mesh over part of a texture, kept in sprite units,
 * with a transform leading back to texture pixels. Initialize makes a tight or a quad mesh,
 * OverrideGeometry swaps in checked caller data, and Transfer reads a stored mesh, which
 * CheckLoadedGeometry drops when it is inconsistent. UVs are derived data: these steps recompute
 * them or raise uvDirty, and CalculateUVs divides by the texture's current size. A texture reload
 * raises the same flag. Cleanup waits on the render thread's fence before anything else goes.
 */
#include "Runtime/Graphics/Sprites/Sprite.h"

#include <algorithm>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// One stored vertex: version 2 holds the position only; version 1 also held
// the UV, which the type-tree reader still reads.
struct SpriteVertexRecord
{
    Vector3f pos{0.0f, 0.0f, 0.0f};
    // Version 2 can do without it: CalculateUVs rebuilds UVs from the positions and uvTransform.
    Vector2f uv{0.0f, 0.0f};

    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos", kTransferUsingFlowMappingStyle);
        if (transfer.IsOldVersion(1))
            transfer.Transfer(uv, "uv");
    }
};

// Yields null when the reference does not lead to a Texture2D; the callers test for that before
// they ask for a size.
Texture2D* ResolveSpriteTexture(const PPtr<Texture2D>& texture)
{
    return dynamic_pptr_cast<Texture2D*>(texture);
}
} // namespace

// ---------------------------------------------------------------------------
// Render data

template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    {
        // The stored layout differs from SpriteVertex, so vertices pass through temporary records:
        // writing fills them before the transfer, reading copies out of them after it.
        dynamic_array<SpriteVertexRecord> stored(kMemTempAlloc);
        if constexpr (!TransferFunction::IsReading())
        {
            stored.resize_uninitialized(vertices.size());
            for (size_t i = 0; i < vertices.size(); ++i)
            {
                stored[i].pos = vertices[i].pos;
                stored[i].uv = vertices[i].uv;
            }
        }
        transfer.Transfer(stored, "vertices");
        if constexpr (TransferFunction::IsReading())
        {
            vertices.clear_dealloc();
            vertices.reserve(stored.size());
            vertices.resize_uninitialized(stored.size());
            for (size_t i = 0; i < stored.size(); ++i)
            {
                vertices[i].pos = stored[i].pos;
                vertices[i].uv = stored[i].uv;
            }
        }
    }
    transfer.Transfer(indices, "indices");
    // Two-byte indices can end off the stream's alignment (3 indices take 6 bytes). Reading and
    // writing must align at the same place, or the fields that follow would shift.
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", kTransferUsingFlowMappingStyle);
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
    // Version 2 data brings no UVs, so a mesh just read stays dirty until CalculateUVs finds its
    // texture.
    if constexpr (TransferFunction::IsReading())
        uvDirty = true;
}

// Puts the pivot at the origin and sets uvTransform to undo that. With rect.x 10, width 64, offset
// 0 and ppu 100, left is -0.32, and -0.32 * 100 + (10 + 32) gives pixel 10 again. The UVs stay
// zero here until CalculateUVs fills them.
void SpriteRenderData::GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float ppu)
{
    const float hw = 0.5f * rect.width, hh = 0.5f * rect.height;
    uvTransform = Vector4f(ppu, rect.x + hw + offset.x, ppu, rect.y + hh + offset.y);
    vertices.clear_dealloc();
    vertices.reserve(4);
    vertices.resize_uninitialized(4);
    const float left = (-hw - offset.x) / ppu, right = (hw - offset.x) / ppu;
    const float top = (hh - offset.y) / ppu, bottom = (-hh - offset.y) / ppu;
    vertices[0] = SpriteVertex{Vector3f(left, top, 0.0f), Vector2f(0.0f, 0.0f)};
    vertices[1] = SpriteVertex{Vector3f(right, top, 0.0f), Vector2f(0.0f, 0.0f)};
    vertices[2] = SpriteVertex{Vector3f(left, bottom, 0.0f), Vector2f(0.0f, 0.0f)};
    vertices[3] = SpriteVertex{Vector3f(right, bottom, 0.0f), Vector2f(0.0f, 0.0f)};
    // The triangles share the edge 1-2 and, for a positive size and scale, both run clockwise with
    // y up.
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    SetIndices(kQuad, 6);
}

// Vertices, indices and uvTransform come out of one call, so the mapping belongs to the mesh it
// was made with. The null argument asks for no outline paths.
void SpriteRenderData::GenerateFullMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits, unsigned extrude, Rectf* outRect)
{
    GenerateSpriteOutline(texture, pixelsToUnits, rect, offset, -1.0f, 0, true, extrude, nullptr, &vertices, &indices, outRect,
                          &uvTransform);
}

// Takes points in pixels from the rectangle's corner and moves them to pivot-centred units: for
// width 64, offset 0 and ppu 100, x = 0 becomes -0.32. A negative count acts as zero. uvTransform
// is kept, so it must already fit the sprite's rectangle.
void SpriteRenderData::SetVertices(const Vector2f* points, int count, const Sprite& sprite)
{
    const size_t n = count > 0 ? size_t(count) : 0;
    vertices.clear_dealloc();
    vertices.reserve(n);
    vertices.resize_initialized(n, SpriteVertex{Vector3f(0.0f, 0.0f, 0.0f), Vector2f(0.0f, 0.0f)});
    const Rectf& rect = sprite.GetRect();
    const Vector2f& offset = sprite.GetOffset();
    const float ppu = sprite.GetPixelsToUnits();
    for (size_t i = 0; i < n; ++i)
        vertices[i].pos =
            Vector3f((points[i].x - (0.5f * rect.width + offset.x)) / ppu, (points[i].y - (0.5f * rect.height + offset.y)) / ppu, 0.0f);
    // Forced, because uvDirty may be false from the previous mesh while these vertices still have
    // zero UVs.
    CalculateUVs(true);
}

// Copies without a range check; OverrideGeometry tests its indices before it calls this. The
// source must hold count entries.
void SpriteRenderData::SetIndices(const uint16_t* source, int count)
{
    const size_t n = count > 0 ? size_t(count) : 0;
    indices.clear_dealloc();
    indices.reserve(n);
    indices.resize_uninitialized(n);
    std::copy(source, source + n, indices.begin());
}

void SpriteRenderData::CalculateUVs(bool force)
{
    if (!uvDirty && !force)
        return;
    Texture2D* tex = ResolveSpriteTexture(texture);
    // Leaves uvDirty set, so a later call tries again once the texture resolves.
    if (tex == nullptr)
        return;
    const float W = float(tex->GetGLWidth()), H = float(tex->GetGLHeight());
    // Position to pixel, then pixel to UV: x = -0.32 with scale 100 and shift 42 is pixel 10, or
    // 10 / 128 on a texture 128 wide.
    for (SpriteVertex& v : vertices)
        v.uv = Vector2f((v.pos.x * uvTransform.x + uvTransform.y) / W, (v.pos.y * uvTransform.z + uvTransform.w) / H);
    uvDirty = false;
}

// ---------------------------------------------------------------------------
// Sprite

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

Sprite::~Sprite()
{
    m_RD.vertices.clear_dealloc();
    m_RD.indices.clear_dealloc();
    m_IntermediateUsers.UnlinkAll();
}

Object* Sprite::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Sprite, label)(label, mode);
}

void Sprite::RegisterClass()
{
    // The base class must be known before Sprite names it as its parent; the test keeps it from
    // being registered twice.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_Sprite, CLASS_NamedObject, "Sprite", sizeof(Sprite), PRODUCE, false, false);
}

namespace
{
// UVs follow the textures' device sizes: once textures are loaded again
// (a reload or a new master texture limit) every sprite recomputes them.
void OnTexturesReloaded(bool, bool load)
{
    if (load)
        Sprite::ReloadAll();
}
} // namespace

void Sprite::InitializeClass()
{
    AddTextureReloadHook(OnTexturesReloaded);
}

void Sprite::CleanupClass()
{
    // Must name the same function that InitializeClass added, or the hook would stay in place.
    RemoveTextureReloadHook(OnTexturesReloaded);
}

void RegisterClass_Sprite()
{
    RegisterInitializeClassCallback(CLASS_Sprite, Sprite::RegisterClass, Sprite::InitializeClass, nullptr, Sprite::CleanupClass);
}

template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        CheckLoadedGeometry();
}

IMPLEMENT_OBJECT_SERIALIZE(Sprite)

void Sprite::CheckLoadedGeometry()
{
    // Called at the end of a read. An empty mesh passes, and so do vertices without indices. With
    // 4 vertices the highest index allowed is 3. The indexCount test comes before max_element
    // because dereferencing the result for an empty range would read past the array.
    const size_t vertexCount = m_RD.vertices.size(), indexCount = m_RD.indices.size();
    const char* fault = nullptr;
    if (vertexCount > kSpriteMaxVertices)
        fault = "more vertices than 16-bit indices reach";
    else if (indexCount % 3 != 0)
        fault = "an index count that is not a multiple of 3";
    else if (indexCount > 0 && size_t(*std::max_element(m_RD.indices.begin(), m_RD.indices.end())) >= vertexCount)
        fault = "indices past its vertices";
    if (fault == nullptr)
        return;
    DebugStringToFile(Format("Sprite '%s' has corrupt render data (%s); it keeps no geometry and draws nothing.", GetName(), fault).c_str(),
                      0, __FILE__, __LINE__, kError, GetInstanceID());
    m_RD.vertices.clear_dealloc();
    m_RD.indices.clear_dealloc();
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    // Not forced: a read has set uvDirty, so loaded sprites compute here, while a clean one skips
    // the work.
    m_RD.CalculateUVs(false);
}

// Blocks until the fence is passed, then forgets it, so a second call returns at once until a new
// fence is set.
void Sprite::WaitOnRenderThreadUse()
{
    if (!m_FenceValid)
        return;
    GetGfxDevice().WaitOnCPUFence(m_Fence);
    m_FenceValid = false;
}

void Sprite::MainThreadCleanup()
{
    // Comes first: the mesh must not go while the render thread may still read it. Users are
    // notified before they are unlinked, since the list is empty afterwards.
    WaitOnRenderThreadUse();
    m_IntermediateUsers.Notify(kIntermediateAssetDeleted);
    m_IntermediateUsers.UnlinkAll();
    NamedObject::MainThreadCleanup();
}

// Marks the sprites without computing anything; new UVs appear at the next CalculateUVs call on
// each one.
void Sprite::ReloadAll()
{
    std::vector<Object*> sprites;
    Object::FindObjectsOfType(CLASS_Sprite, &sprites, false);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RD.SetDirty();
}

// Gives the pivot's distance from the rectangle's centre in pixels. For x 10, width 64 and pivot
// 0.25, px is 26 and cx is 42, so the offset is -16.
Vector2f Sprite::PivotToOffset(const Rectf& rect, const Vector2f& pivot)
{
    // volatile makes each term be stored as a float before the subtraction. Cancelling rect.x by
    // algebra could change the last bits of the result.
    volatile float px = rect.width * pivot.x + rect.x;
    volatile float cx = 0.5f * rect.width + rect.x;
    volatile float py = rect.height * pivot.y + rect.y;
    volatile float cy = 0.5f * rect.height + rect.y;
    return Vector2f(px - cx, py - cy);
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits, unsigned extrude,
                        SpriteMeshType meshType, const Vector4f& border)
{
    m_Rect = rect;
    m_Offset = PivotToOffset(rect, pivot);
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_RD.texture = texture;

    // A tight mesh needs readable texture data and at least 32 pixels each way; otherwise even a
    // tight request gets the quad.
    const bool tight =
        meshType == kSpriteMeshTypeTight && rect.width >= 32.0f && rect.height >= 32.0f && texture != nullptr && texture->HasTextureData();
    if (tight)
    {
        Rectf t(0.0f, 0.0f, 0.0f, 0.0f);
        GenerateSpriteOutline(m_RD.texture, pixelsToUnits, m_Rect, m_Offset, -1.0f, 0, true, m_Extrude, nullptr, &m_RD.vertices,
                              &m_RD.indices, &t, &m_RD.uvTransform);
        // The traced bounds are relative to the sprite's rectangle, so its corner is added to get
        // texture pixels.
        m_RD.textureRect = Rectf(t.x + rect.x, t.y + rect.y, t.width, t.height);
        m_RD.settingsRaw |= kSpriteSettingsMeshTight;
    }
    else
    {
        m_RD.GenerateQuadMesh(m_Rect, m_Offset, pixelsToUnits);
        m_RD.textureRect = m_Rect;
        // Clears the mesh bit, then puts the requested type in the same place (bit 6). A tight
        // request that fell back to the quad therefore still has the bit set.
        m_RD.settingsRaw =
            (m_RD.settingsRaw & ~uint32_t(kSpriteSettingsMeshTight)) | ((uint32_t(meshType) & 1u) << kSpriteSettingsMeshTypeShift);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    // Both branches replaced the mesh or its mapping, so any earlier UVs no longer count.
    m_RD.uvDirty = true;
}

// Undoes PivotToOffset, in pixels from the rectangle's corner: width 64 and offset -16 give 16,
// which is pivot 0.25.
Vector2f Sprite::GetPivot() const
{
    return Vector2f(0.5f * m_Rect.width + m_Offset.x, 0.5f * m_Rect.height + m_Offset.y);
}

// Pixels between the full rectangle and the used part, as left, bottom, right, top. For width 64
// with 56 used from offset 4, left is 4 and right is 64 - (56 + 4) = 4.
Vector4f Sprite::GetPadding(bool) const
{
    const Vector2f& o = m_RD.textureRectOffset;
    const Rectf& r = m_RD.textureRect;
    return Vector4f(o.x, o.y, m_Rect.width - (r.width + o.x), m_Rect.height - (r.height + o.y));
}

// Covers textureRect, the used part, and not the full rectangle. Without a texture it falls back
// to the whole 0 to 1 range.
Vector4f Sprite::GetOuterUVs(bool) const
{
    Texture2D* tex = ResolveSpriteTexture(m_RD.texture);
    if (tex == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float W = float(tex->GetGLWidth()), H = float(tex->GetGLHeight());
    const Rectf& r = m_RD.textureRect;
    return Vector4f(r.x / W, r.y / H, (r.x + r.width) / W, (r.y + r.height) / H);
}

// Borders are measured from the full rectangle but applied to the used part, so the padding is
// taken off first. With rect.x 0, width 64, used part 4 to 60 and borders of 10, the edges are 4 +
// 10 - 4 = 10 and 60 - (10 - 4) = 54.
Vector4f Sprite::GetInnerUVs(bool) const
{
    Texture2D* tex = ResolveSpriteTexture(m_RD.texture);
    if (tex == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const float W = float(tex->GetGLWidth()), H = float(tex->GetGLHeight());
    const Vector4f pad = GetPadding();
    const Rectf& r = m_RD.textureRect;
    return Vector4f((r.x + m_Border.x - pad.x) / W, (r.y + m_Border.y - pad.y) / H, (r.x + r.width - (m_Border.z - pad.z)) / W,
                    (r.y + r.height - (m_Border.w - pad.w)) / H);
}

// Uses the full rectangle and not the mesh, so a tight mesh does not shrink the box. A 64 pixel
// width at ppu 100 with no offset spans -0.32 to 0.32.
AABB Sprite::GetBounds(const Vector2f& offset) const
{
    const float ppu = m_PixelsToUnits, w = m_Rect.width, h = m_Rect.height;
    const float x0 = -0.5f * (w / ppu) - m_Offset.x / ppu + offset.x, x1 = 0.5f * (w / ppu) - m_Offset.x / ppu + offset.x;
    const float y0 = -0.5f * (h / ppu) - m_Offset.y / ppu + offset.y, y1 = 0.5f * (h / ppu) - m_Offset.y / ppu + offset.y;
    // Sorting the ends keeps the extent from going negative when the scale or size is; the box is
    // 0.2 deep in z.
    const Vector3f mn(std::min(x0, x1), std::min(y0, y1), -0.1f), mx(std::max(x0, x1), std::max(y0, y1), 0.1f);
    return AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f);
}

// Tests everything before it writes anything, so a false return leaves the old mesh whole.
// Vertices are in pixels from the rectangle's corner, and points on its edge are accepted.
bool Sprite::OverrideGeometry(const Vector2f* vertices, int vertexCount, const uint16_t* indices, int indexCount)
{
    const int id = GetInstanceID();
    if (vertexCount >= 65536)
    {
        DebugStringToFile(Format("Vertex array is too large. A sprite mesh may not have more than %d vertices.", 65535).c_str(), 0,
                          __FILE__, __LINE__, kError, id);
        return false;
    }
    if (vertexCount < 0 || indexCount < 0 || indexCount % 3 != 0)
    {
        DebugStringToFile("Invalid triangle index count. The number of supplied triangle indices must be a multiple of 3.", 0, __FILE__,
                          __LINE__, kError, id);
        return false;
    }
    for (int i = 0; i < indexCount; ++i)
        if (int(indices[i]) >= vertexCount)
        {
            DebugStringToFile(Format("Invalid triangle index array. Some indices are referencing out of bounds vertices. IndexCount: %d, "
                                     "VertexCount: %d.",
                                     indexCount, vertexCount)
                                  .c_str(),
                              0, __FILE__, __LINE__, kError, id);
            return false;
        }
    for (int i = 0; i < vertexCount; ++i)
    {
        const Vector2f& v = vertices[i];
        if (v.x < 0.0f || v.y < 0.0f || v.x > m_Rect.width || v.y > m_Rect.height)
        {
            DebugStringToFile(
                Format("Invalid vertex array. Some vertices are outside of the Sprite rectangle: (%f, %f).", m_Rect.width, m_Rect.height)
                    .c_str(),
                0, __FILE__, __LINE__, kError, id);
            return false;
        }
    }
    // Only now is the mesh replaced; both parts change together, because the indices were checked
    // against this vertex count.
    m_RD.SetVertices(vertices, vertexCount, *this);
    m_RD.SetIndices(indices, indexCount);
    return true;
}

// An input of 0 gives 0x0D and 0xFF gives 0x8F; bits outside the two masks are dropped.
uint32_t CalculateSpriteChannelMask(uint32_t assignedChannelMask)
{
    return (assignedChannelMask & 0x82u) | 0x0Du;
}

// Fills four corners at the centre's z: the low y pair first, and low x before high x in each
// pair. The caller provides the room.
void GetAABBVerticesForSprite(const AABB& aabb, Vector3f* corners)
{
    const Vector3f& c = aabb.GetCenter();
    const Vector3f& e = aabb.GetExtent();
    corners[0] = Vector3f(c.x - e.x, c.y - e.y, c.z);
    corners[1] = Vector3f(c.x + e.x, c.y - e.y, c.z);
    corners[2] = Vector3f(c.x - e.x, c.y + e.y, c.z);
    corners[3] = Vector3f(c.x + e.x, c.y + e.y, c.z);
}
