// Outline paths and tight meshes traced from the pixels of a sprite's
// rectangle: the pixels are cut out of the texture, traced by the sprite mesh
// generator and brought from block pixels into sprite-local units.
#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// floor / ceil into an int; false when the value is not finite or the result
// would not fit (the conversion would be undefined).
bool SpriteRoundToInt(double value, int& out)
{
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0)
        return false;
    // The value has already been through floor or ceil at the call, so this cast drops no
    // fraction.
    out = int(value);
    return true;
}
} // namespace

// Rounds the rectangle outwards to whole pixels: x 2.5 with width 3 gives minX 2 and maxX 6. A
// true result means the rectangle can't be used; if an edge doesn't fit an int, the outputs are
// not written at all.
bool GetSpriteMeshRectPixelBounds(int textureWidth, int textureHeight, const Rectf& rect, int& minX, int& minY, int& maxX, int& maxY)
{
    int x0, y0, x1, y1;
    if (!SpriteRoundToInt(std::floor(double(rect.x)), x0) || !SpriteRoundToInt(std::floor(double(rect.y)), y0) ||
        !SpriteRoundToInt(std::ceil(double(rect.x + rect.width)), x1) || !SpriteRoundToInt(std::ceil(double(rect.y + rect.height)), y1))
        return true;
    minX = x0;
    minY = y0;
    maxX = x1;
    maxY = y1;
    // The far edges may overshoot by up to one pixel: with a texture 64 wide, an edge at 64.3
    // rounds to 65 and is clamped to 64, but 65.2 rounds to 66 and is refused. The near edges have
    // no such slack. The 64-bit sums keep the + 1 from overflowing.
    const bool outside = x0 < 0 || y0 < 0 || int64_t(x1) > int64_t(textureWidth) + 1 || int64_t(y1) > int64_t(textureHeight) + 1;
    maxX = std::min(maxX, textureWidth);
    maxY = std::min(maxY, textureHeight);
    return outside;
}

// Each output is optional, but vertices and indices are filled only as a pair. An early return
// leaves all of them as they were.
void GenerateSpriteOutline(PPtr<Texture2D> texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset, float detail,
                           uint8_t alphaTolerance, bool holeDetection, unsigned extrude, std::vector<dynamic_array<Vector2f>>* outlines,
                           dynamic_array<SpriteVertex>* vertices, dynamic_array<uint16_t>* indices, Rectf* meshRect, Vector4f* uvTransform)
{
    Texture2D* tex = dynamic_pptr_cast<Texture2D*>(texture);
    if (tex == nullptr)
        return;
    const int W = tex->GetDataWidth(), H = tex->GetDataHeight();
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (GetSpriteMeshRectPixelBounds(W, H, rect, minX, minY, maxX, maxY))
        return;
    const int w = maxX - minX, h = maxY - minY;
    // A rectangle of negative size has no pixels to cut.
    if (w < 0 || h < 0 || W <= 0 || H <= 0)
        return;

    dynamic_array<ColorRGBA32> image(kMemTempAlloc);
    image.resize_uninitialized(size_t(W) * size_t(H));
    if (image.size() != size_t(W) * size_t(H) || !tex->GetPixels32(0, image.data(), W * H))
    {
        ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?");
        return;
    }
    // A rectangle over the whole texture traces the pixels as they were read.
    dynamic_array<ColorRGBA32> block(kMemTempAlloc);
    if (minX == 0 && minY == 0 && w == W && h == H)
        block.swap(image);
    else
    {
        block.resize_uninitialized(size_t(w) * size_t(h));
        // Row y of the block comes from texture row minY + y, so both keep the same vertical
        // direction.
        for (int y = 0; y < h; ++y)
            std::copy(image.data() + size_t(minY + y) * size_t(W) + size_t(minX),
                      image.data() + size_t(minY + y) * size_t(W) + size_t(minX) + size_t(w), block.data() + size_t(y) * size_t(w));
    }
    // Frees the full-size copy before tracing starts; after the swap above it is already empty.
    image.clear_dealloc();

    // Detail is inverted into a tolerance: 0.75 gives 0.25, and anything above 1 gives 0. A
    // negative detail is passed on unclamped.
    const float tolerance = detail >= 0.0f ? 1.0f - std::clamp(detail, 0.0f, 1.0f) : detail;
    // An extrusion of 0 becomes 1. The cap of 32 is applied while the value is still unsigned, so
    // a huge one can't turn negative in the cast.
    const int extrusion = extrude == 0 ? 1 : int(std::min(extrude, 32u));

    SpriteMeshGenerator generator;
    generator.MakeShape(block.data(), w, h, tolerance, alphaTolerance, holeDetection, extrusion);

    const float fx = rect.x - float(minX), fy = rect.y - float(minY);
    // (E, F) is the block point that lands on the local origin. For a whole-pixel rectangle 64
    // wide with offset.x 0, E is 32, so block x 48 at 100 pixels per unit becomes 0.16.
    const float E = 0.5f * float(w) + offset.x - fx, F = 0.5f * float(h) + offset.y - fy;
    auto toLocal = [&](const Vector2f& p) { return Vector2f((p.x - E) / pixelsToUnits, (p.y - F) / pixelsToUnits); };
    // Scale and offset per axis from local units back to texture pixels. Continuing that example
    // with rect.x 10: 0.16 * 100 + 42 = 58, which is block x 48 plus 10.
    if (uvTransform != nullptr)
        *uvTransform = Vector4f(pixelsToUnits, rect.x + E, pixelsToUnits, rect.y + F);

    if (outlines != nullptr)
    {
        // The prototype gives newly added arrays the sprite memory label. Arrays already in the
        // vector keep their old points through the resize, hence the clear in the loop.
        outlines->resize(size_t(generator.GetPathCount()), dynamic_array<Vector2f>(kMemSprites));
        for (int i = 0; i < generator.GetPathCount(); ++i)
        {
            SpriteMeshGenerator::path p = generator.GetOptimizedPath(i);
            dynamic_array<Vector2f>& out = (*outlines)[size_t(i)];
            out.clear();
            out.reserve(p.vertices.size());
            for (const SpriteMeshGenerator::vertex& v : p.vertices)
                out.push_back(toLocal(v.pos));
        }
    }

    if (vertices != nullptr && indices != nullptr)
    {
        std::vector<Vector2f> positions;
        std::vector<int> triangles;
        generator.Decompose(positions, triangles);
        // Checked before either array is touched, since the indices are narrowed to 16 bits below.
        // With no triangles the old mesh stays as well.
        if (positions.size() > size_t(kSpriteMaxVertices))
            ErrorString(
                Format("Sprite mesh generation produced %d vertices, more than the %d a sprite mesh may have; the mesh is left unchanged.",
                       int(positions.size()), int(kSpriteMaxVertices)));
        else if (!triangles.empty())
        {
            indices->clear_dealloc();
            indices->reserve(triangles.size());
            // Walking backwards turns 0 1 2 into 2 1 0, which flips the winding of each triangle
            // as well as their order.
            for (size_t i = triangles.size(); i-- > 0;)
                indices->push_back(uint16_t(triangles[i]));
            vertices->clear_dealloc();
            vertices->reserve(positions.size());
            for (const Vector2f& p : positions)
            {
                const Vector2f local = toLocal(p);
                vertices->push_back(SpriteVertex{Vector3f(local.x, local.y, 0.0f), Vector2f(0.0f, 0.0f)});
            }
        }
    }

    // Stays in block pixels, unlike the outlines and vertices. Without bounds from the generator,
    // the whole block is used.
    if (meshRect != nullptr && !generator.FindBounds(*meshRect))
        *meshRect = Rectf(0.0f, 0.0f, float(w), float(h));
}

// A negative extrude selects the sprite's own m_Extrude; 0 is passed on as given.
void Sprite::GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection, std::vector<dynamic_array<Vector2f>>& outlines,
                             int extrude)
{
    const unsigned extrusion = extrude < 0 ? m_Extrude : unsigned(extrude);
    GenerateSpriteOutline(m_RD.texture, m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance, holeDetection, extrusion, &outlines,
                          nullptr, nullptr, nullptr, nullptr);
}
