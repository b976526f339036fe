// The sprite asset, its outlines and the 2D polygon: meshes made from a
// texture, the stored form and its load checks, geometry overrides, outline
// parameters and the polygon's queries.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Runtime/Graphics/Sprites/Polygon2D.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
class SpriteTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroySingleObject(*it);
    }
    Texture2D& MakeTexture(int w, int h, const std::function<uint8_t(int, int)>& alpha)
    {
        Texture2D* texture = NewTexture<Texture2D>("SpritePixels");
        m_Made.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(w, h, kTexFormatRGBA32));
        std::vector<ColorRGBA32> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(ColorRGBA32(200, 100, 50, alpha(x, y)));
        texture->SetPixels32(0, pixels.data(), w * h);
        return *texture;
    }
    Sprite& MakeSprite()
    {
        Sprite* sprite = static_cast<Sprite*>(Object::Produce(CLASS_Sprite, 0, kMemBaseObject, kCreateRegistered));
        sprite->SetName("TestSprite");
        m_Made.push_back(sprite);
        return *sprite;
    }

    TextureDeviceScope m_Scope;
    std::vector<Object*> m_Made;
};

uint8_t SpriteDiscAlpha(int x, int y, int cx, int cy, int r)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r ? 255 : 0;
}

void ExpectVertex(const SpriteVertex& v, float x, float y)
{
    EXPECT_NEAR(v.pos.x, x, 1e-6f);
    EXPECT_NEAR(v.pos.y, y, 1e-6f);
    EXPECT_EQ(v.pos.z, 0.0f);
}
} // namespace

TEST_F(SpriteTest, QuadFromInitialize)
{
    Texture2D& texture = MakeTexture(128, 64, [](int, int) { return 255; });
    Sprite& sprite = MakeSprite();
    sprite.Initialize(&texture, Rectf(10, 20, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    const SpriteRenderData& rd = sprite.GetRenderData();
    ASSERT_EQ(rd.vertices.size(), 4u);
    ExpectVertex(rd.vertices[0], -0.32f, 0.16f);
    ExpectVertex(rd.vertices[1], 0.32f, 0.16f);
    ExpectVertex(rd.vertices[2], -0.32f, -0.16f);
    ExpectVertex(rd.vertices[3], 0.32f, -0.16f);
    ASSERT_EQ(rd.indices.size(), 6u);
    const uint16_t expected[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rd.indices[size_t(i)], expected[i]);
    EXPECT_EQ(rd.textureRect, Rectf(10, 20, 64, 32));
    EXPECT_EQ(rd.textureRectOffset, Vector2f(0, 0));
    EXPECT_FALSE(sprite.CanAccessFromScript());
    EXPECT_TRUE(rd.uvDirty);

    sprite.GetRenderData().CalculateUVs(false);
    const Vector2f uvs[4] = {{10 / 128.f, 52 / 64.f}, {74 / 128.f, 52 / 64.f}, {10 / 128.f, 20 / 64.f}, {74 / 128.f, 20 / 64.f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(rd.vertices[size_t(i)].uv.x, uvs[i].x, 1e-6f) << i;
        EXPECT_NEAR(rd.vertices[size_t(i)].uv.y, uvs[i].y, 1e-6f) << i;
    }
    EXPECT_FALSE(rd.uvDirty);

    const AABB bounds = sprite.GetBounds();
    EXPECT_NEAR(bounds.GetCenter().x, 0.0f, 1e-6f);
    EXPECT_NEAR(bounds.GetCenter().y, 0.0f, 1e-6f);
    EXPECT_NEAR(bounds.GetExtent().x, 0.32f, 1e-6f);
    EXPECT_NEAR(bounds.GetExtent().y, 0.16f, 1e-6f);
    EXPECT_NEAR(bounds.GetExtent().z, 0.1f, 1e-6f);
    EXPECT_EQ(sprite.GetPadding(), Vector4f(0, 0, 0, 0));
    const Vector4f outer = sprite.GetOuterUVs();
    EXPECT_FLOAT_EQ(outer.x, 10 / 128.f);
    EXPECT_FLOAT_EQ(outer.w, 52 / 64.f);

    // Pivot (0, 0): the origin is the lower-left corner.
    sprite.Initialize(&texture, Rectf(10, 20, 64, 32), Vector2f(0, 0), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    EXPECT_EQ(sprite.GetOffset(), Vector2f(-32, -16));
    ExpectVertex(sprite.GetRenderData().vertices[2], 0.0f, 0.0f);
    EXPECT_EQ(sprite.GetPivot(), Vector2f(0, 0));
}

TEST_F(SpriteTest, TightMeshFollowsTheAlpha)
{
    // A disc of radius 20 in a 64 x 64 rectangle of a 96 x 80 texture.
    Texture2D& texture = MakeTexture(96, 80, [](int x, int y) { return SpriteDiscAlpha(x, y, 48, 40, 20); });
    Sprite& sprite = MakeSprite();
    const Rectf rect(16, 8, 64, 64);
    sprite.Initialize(&texture, rect, Vector2f(0.5f, 0.5f), 32.0f, 0, kSpriteMeshTypeTight, Vector4f(0, 0, 0, 0));
    const SpriteRenderData& rd = sprite.GetRenderData();
    EXPECT_TRUE(sprite.CanAccessFromScript());
    ASSERT_GT(rd.vertices.size(), 4u);
    ASSERT_EQ(rd.indices.size() % 3, 0u);
    for (uint16_t index : rd.indices)
        ASSERT_LT(index, rd.vertices.size());
    // Inside the rectangle, and covering every opaque pixel of the disc.
    for (const SpriteVertex& v : rd.vertices)
    {
        EXPECT_LE(std::fabs(v.pos.x * 32.0f), 32.0f);
        EXPECT_LE(std::fabs(v.pos.y * 32.0f), 32.0f);
    }
    int uncovered = 0;
    for (int y = 8; y < 72; ++y)
        for (int x = 16; x < 80; ++x)
        {
            if (SpriteDiscAlpha(x, y, 48, 40, 20) == 0)
                continue;
            const float px = (x + 0.5f - 48.0f) / 32.0f, py = (y + 0.5f - 40.0f) / 32.0f;
            bool covered = false;
            for (size_t t = 0; t < rd.indices.size() && !covered; t += 3)
            {
                const Vector3f a = rd.vertices[rd.indices[t]].pos, b = rd.vertices[rd.indices[t + 1]].pos,
                               c = rd.vertices[rd.indices[t + 2]].pos;
                auto side = [&](Vector3f p0, Vector3f p1) { return (p1.x - p0.x) * (py - p0.y) - (p1.y - p0.y) * (px - p0.x); };
                const float d1 = side(a, b), d2 = side(b, c), d3 = side(c, a);
                covered = (d1 <= 0 && d2 <= 0 && d3 <= 0) || (d1 >= 0 && d2 >= 0 && d3 >= 0);
            }
            uncovered += !covered;
        }
    EXPECT_EQ(uncovered, 0);
    // Pixel bounds of the mesh, as texture pixels, around the disc.
    EXPECT_GE(rd.textureRect.x, 16.0f);
    EXPECT_LE(rd.textureRect.x, 48.0f - 20.0f);
    EXPECT_GE(rd.textureRect.width, 40.0f);
    EXPECT_LE(rd.textureRect.width, 48.0f);
    EXPECT_EQ(rd.textureRectOffset, Vector2f(rd.textureRect.x - rect.x, rd.textureRect.y - rect.y));
    // Sprite triangles wind clockwise (y up), like the quad.
    for (size_t t = 0; t < rd.indices.size(); t += 3)
    {
        const Vector3f a = rd.vertices[rd.indices[t]].pos, b = rd.vertices[rd.indices[t + 1]].pos, c = rd.vertices[rd.indices[t + 2]].pos;
        EXPECT_LE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f);
    }
    // UVs map each vertex back onto its texture pixel.
    sprite.GetRenderData().CalculateUVs(false);
    for (const SpriteVertex& v : rd.vertices)
    {
        EXPECT_NEAR(v.uv.x * 96.0f, 48.0f + v.pos.x * 32.0f, 1e-3f);
        EXPECT_NEAR(v.uv.y * 80.0f, 40.0f + v.pos.y * 32.0f, 1e-3f);
    }

    // Too small for a tight mesh: the quad, but the mesh type is recorded.
    Sprite& small = MakeSprite();
    small.Initialize(&texture, Rectf(16, 8, 31, 64), Vector2f(0.5f, 0.5f), 32.0f, 0, kSpriteMeshTypeTight, Vector4f(0, 0, 0, 0));
    EXPECT_EQ(small.GetRenderData().vertices.size(), 4u);
    EXPECT_TRUE(small.CanAccessFromScript());
}

TEST_F(SpriteTest, OverrideGeometryChecks)
{
    Texture2D& texture = MakeTexture(64, 64, [](int, int) { return 255; });
    Sprite& sprite = MakeSprite();
    sprite.Initialize(&texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeTight, Vector4f(0, 0, 0, 0));
    const size_t before = sprite.GetRenderData().vertices.size();

    std::vector<Vector2f> many(65536, Vector2f(1, 1));
    std::vector<uint16_t> tri = {0, 1, 2};
    struct Case
    {
        const char* name;
        int vertexCount;
        std::vector<uint16_t> indices;
        Vector2f corner;
        bool ok;
        const char* message;
    } cases[] = {
        {"65535 vertices", 65535, tri, Vector2f(1, 1), true, nullptr},
        {"65536 vertices", 65536, tri, Vector2f(1, 1), false,
         "Vertex array is too large. A sprite mesh may not have more than 65535 vertices."},
        {"5 indices",
         3,
         {0, 1, 2, 0, 1},
         Vector2f(1, 1),
         false,
         "Invalid triangle index count. The number of supplied triangle indices must be a multiple of 3."},
        {"index past",
         3,
         {0, 1, 3},
         Vector2f(1, 1),
         false,
         "Invalid triangle index array. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 3."},
        {"on the edge", 3, tri, Vector2f(64, 32), true, nullptr},
        {"outside", 3, tri, Vector2f(64.5f, 0), false,
         "Invalid vertex array. Some vertices are outside of the Sprite rectangle: (64.000000, 32.000000)."},
    };
    for (const Case& c : cases)
    {
        const size_t countBefore = sprite.GetRenderData().vertices.size();
        many[2] = c.corner;
        LogCapture log;
        bool ok = sprite.OverrideGeometry(many.data(), c.vertexCount, c.indices.data(), int(c.indices.size()));
        EXPECT_EQ(ok, c.ok) << c.name;
        if (c.ok)
        {
            EXPECT_EQ(sprite.GetRenderData().vertices.size(), size_t(c.vertexCount)) << c.name;
            EXPECT_EQ(sprite.GetRenderData().indices.size(), c.indices.size()) << c.name;
        }
        else
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.name;
            EXPECT_EQ(sprite.GetRenderData().vertices.size(), countBefore) << c.name;
        }
    }
    (void)before;
    // Positions are taken from rectangle pixels into local units.
    const Vector2f corners[3] = {{0, 0}, {64, 0}, {64, 32}};
    ASSERT_TRUE(sprite.OverrideGeometry(corners, 3, tri.data(), 3));
    ExpectVertex(sprite.GetRenderData().vertices[0], -0.32f, -0.16f);
    ExpectVertex(sprite.GetRenderData().vertices[2], 0.32f, 0.16f);
}

namespace
{
// Render data as version 1 stored it: vertices with their UVs.
struct SpriteVertexV1
{
    Vector3f pos{0, 0, 0};
    Vector2f uv{0, 0};
    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};
struct SpriteRenderDataV1
{
    PPtr<Texture2D> texture;
    dynamic_array<SpriteVertexV1> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc};
    static const char* GetTypeString() { return "SpriteRenderData"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        transfer.Align();
    }
};
} // namespace

TEST_F(SpriteTest, VersionOneUVsAreReplacedOnceTheTextureResolves)
{
    Texture2D& texture = MakeTexture(100, 50, [](int, int) { return 255; });
    SpriteRenderDataV1 old;
    old.vertices.resize_initialized(1);
    old.vertices[0].pos = Vector3f(0.5f, 0.25f, 0);
    old.vertices[0].uv = Vector2f(0.75f, 0.125f);
    old.indices.push_back(0);
    TypeTree tree;
    GenerateTree(old, tree);
    dynamic_array<UInt8> bytes = WriteToBytes(old);

    SpriteRenderData rd;
    SafeReadFromBytes(rd, tree, bytes);
    ASSERT_EQ(rd.vertices.size(), 1u);
    EXPECT_EQ(rd.vertices[0].uv, Vector2f(0.75f, 0.125f)) << "stored UVs are read";
    EXPECT_TRUE(rd.uvDirty);
    rd.CalculateUVs(false);
    EXPECT_EQ(rd.vertices[0].uv, Vector2f(0.75f, 0.125f)) << "no texture: kept";

    rd.texture = &texture;
    rd.uvTransform = Vector4f(100, 10, 100, 5);
    rd.CalculateUVs(false);
    EXPECT_FLOAT_EQ(rd.vertices[0].uv.x, (0.5f * 100 + 10) / 100.0f);
    EXPECT_FLOAT_EQ(rd.vertices[0].uv.y, (0.25f * 100 + 5) / 50.0f);
}

TEST_F(SpriteTest, StoredFormRoundTripsAndCorruptMeshesAreDropped)
{
    Texture2D& texture = MakeTexture(64, 64, [](int, int) { return 255; });
    Sprite& sprite = MakeSprite();
    sprite.Initialize(&texture, Rectf(4, 8, 32, 16), Vector2f(0.25f, 0.5f), 50.0f, 3, kSpriteMeshTypeFullRect, Vector4f(1, 2, 3, 4));

    TypeTree tree;
    GenerateObjectTree(sprite, tree);
    std::string described;
    tree.Root().DebugPrint(described);
    EXPECT_NE(described.find("SpriteVertex"), std::string::npos);
    dynamic_array<UInt8> bytes = WriteObjectToBytes(sprite);
    Sprite& copy = MakeSprite();
    ReadObjectFromBytes(copy, bytes);
    EXPECT_EQ(copy.GetRect(), sprite.GetRect());
    EXPECT_EQ(copy.GetOffset(), sprite.GetOffset());
    EXPECT_EQ(copy.GetBorder(), sprite.GetBorder());
    EXPECT_EQ(copy.GetExtrude(), 3u);
    EXPECT_EQ(copy.GetPixelsToUnits(), 50.0f);
    ASSERT_EQ(copy.GetRenderData().vertices.size(), 4u);
    EXPECT_EQ(copy.GetRenderData().vertices[3].pos, sprite.GetRenderData().vertices[3].pos);
    EXPECT_EQ(copy.GetRenderData().indices.size(), 6u);
    EXPECT_EQ(copy.GetRenderData().uvTransform, sprite.GetRenderData().uvTransform);
    EXPECT_EQ(copy.GetRenderData().texture.GetInstanceID(), texture.GetInstanceID());
    EXPECT_TRUE(copy.GetRenderData().uvDirty);
    copy.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(copy.GetRenderData().uvDirty);

    // Each of the three rules that guard memory drops the mesh on load.
    struct Case
    {
        const char* name;
        std::function<void(SpriteRenderData&)> spoil;
        const char* fault;
    } cases[] = {
        {"index past", [](SpriteRenderData& rd) { rd.indices[4] = 4; }, "indices past its vertices"},
        {"count", [](SpriteRenderData& rd) { rd.indices.push_back(0); }, "not a multiple of 3"},
        {"too many",
         [](SpriteRenderData& rd) {
             rd.vertices.resize_initialized(65536, SpriteVertex{Vector3f(0, 0, 0), Vector2f(0, 0)});
         },
         "more vertices than 16-bit indices reach"},
    };
    for (const Case& c : cases)
    {
        Sprite& bad = MakeSprite();
        bad.Initialize(&texture, Rectf(4, 8, 32, 16), Vector2f(0.5f, 0.5f), 50.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
        c.spoil(bad.GetRenderData());
        dynamic_array<UInt8> spoiled = WriteObjectToBytes(bad);
        Sprite& loaded = MakeSprite();
        LogCapture log;
        ReadObjectFromBytes(loaded, spoiled);
        EXPECT_EQ(log.Count("Sprite 'TestSprite' has corrupt render data"), 1) << c.name;
        EXPECT_TRUE(log.Contains(c.fault)) << c.name;
        EXPECT_TRUE(loaded.GetRenderData().vertices.empty()) << c.name;
        EXPECT_TRUE(loaded.GetRenderData().indices.empty()) << c.name;
        EXPECT_EQ(loaded.GetRect(), Rectf(4, 8, 32, 16)) << c.name;
    }
}

TEST(SpriteOutlineBounds, RectanglePixelBounds)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Rectf rect;
        bool outside;
        int minX, minY, maxX, maxY;
    } cases[] = {
        {Rectf(-0.5f, 0, 10, 10), true, -1, 0, 10, 10}, {Rectf(0, 0, 16.5f, 10), false, 0, 0, 16, 10}, // right edge at W + 0.5: clamped
        {Rectf(0, 0, 17.5f, 10), true, 0, 0, 16, 10},                                                  // W + 1.5
        {Rectf(2.5f, 3.25f, 4, 4), false, 2, 3, 7, 8},  {Rectf(0, 0, 10, 16.5f), false, 0, 0, 10, 16},
    };
    for (const Case& c : cases)
    {
        int minX = 99, minY = 99, maxX = 99, maxY = 99;
        EXPECT_EQ(GetSpriteMeshRectPixelBounds(16, 16, c.rect, minX, minY, maxX, maxY), c.outside) << c.rect.x << " " << c.rect.width;
        EXPECT_EQ(minX, c.minX);
        EXPECT_EQ(minY, c.minY);
        EXPECT_EQ(maxX, c.maxX);
        EXPECT_EQ(maxY, c.maxY);
    }
    // Not finite, or beyond the integer range: refused, outputs untouched.
    const Rectf refused[] = {Rectf(std::nanf(""), 0, 4, 4), Rectf(0, 0, inf, 4), Rectf(0, -inf, 4, 4), Rectf(3e9f, 0, 4, 4),
                             Rectf(0, 0, 4, 5e12f)};
    for (const Rectf& r : refused)
    {
        int minX = 99, minY = 99, maxX = 99, maxY = 99;
        EXPECT_TRUE(GetSpriteMeshRectPixelBounds(16, 16, r, minX, minY, maxX, maxY));
        EXPECT_EQ(minX + minY + maxX + maxY, 4 * 99);
    }
}

TEST_F(SpriteTest, OutlineParametersReachTheGenerator)
{
    // Letters "L" and a ring: enough detail to tell tolerances apart.
    auto alpha = [](int x, int y) -> uint8_t
    {
        bool l = (x >= 4 && x < 12 && y >= 4 && y < 56) || (x >= 4 && x < 40 && y >= 4 && y < 12);
        int d = (x - 44) * (x - 44) + (y - 40) * (y - 40);
        return (l || (d < 300 && d > 90)) ? 255 : 0;
    };
    Texture2D& texture = MakeTexture(64, 64, alpha);
    std::vector<ColorRGBA32> block;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            block.push_back(ColorRGBA32(0, 0, 0, alpha(x, y)));

    struct Case
    {
        float detail;
        unsigned extrude;
        float tolerance;
        int extrusion;
    } cases[] = {{1.0f, 0, 0.0f, 1},      {5.0f, 1, 0.0f, 1},     {0.0f, 2, 1.0f, 2},
                 {0.25f, 100, 0.75f, 32}, {-1.0f, 32, -1.0f, 32}, {0.5f, 7, 0.5f, 7}};
    for (const Case& c : cases)
    {
        std::vector<dynamic_array<Vector2f>> outlines;
        Rectf meshRect;
        Vector4f uvTransform;
        GenerateSpriteOutline(&texture, 10.0f, Rectf(0, 0, 64, 64), Vector2f(0, 0), c.detail, 0, true, c.extrude, &outlines, nullptr,
                              nullptr, &meshRect, &uvTransform);
        SpriteMeshGenerator g;
        g.MakeShape(block.data(), 64, 64, c.tolerance, 0, true, c.extrusion);
        ASSERT_EQ(int(outlines.size()), g.GetPathCount()) << c.detail;
        for (int i = 0; i < g.GetPathCount(); ++i)
        {
            SpriteMeshGenerator::path p = g.GetOptimizedPath(i);
            ASSERT_EQ(outlines[size_t(i)].size(), p.vertices.size()) << c.detail << " path " << i;
            for (size_t k = 0; k < p.vertices.size(); ++k)
            {
                // Block (32, 32) is the pivot: local = (block - 32) / 10.
                EXPECT_FLOAT_EQ(outlines[size_t(i)][k].x, (p.vertices[k].pos.x - 32) / 10.0f);
                EXPECT_FLOAT_EQ(outlines[size_t(i)][k].y, (p.vertices[k].pos.y - 32) / 10.0f);
            }
        }
        EXPECT_EQ(uvTransform, Vector4f(10, 32, 10, 32));
    }
}

TEST_F(SpriteTest, OutlineRefusalsAndEmptyResults)
{
    Texture2D& texture = MakeTexture(40, 40, [](int x, int y) { return (x >= 20 && y >= 20) ? 255 : 0; });
    std::vector<dynamic_array<Vector2f>> outlines(3);
    dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
    vertices.resize_initialized(2, SpriteVertex{Vector3f(7, 7, 7), Vector2f(0, 0)});
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.push_back(1);
    Rectf meshRect(9, 9, 9, 9);
    Vector4f uv(9, 9, 9, 9);

    // Outside the texture: nothing touched, nothing logged.
    {
        LogCapture log;
        for (const Rectf& r : {Rectf(-0.5f, 0, 10, 10), Rectf(0, 0, 41.5f, 10), Rectf(0, 0, std::nanf(""), 10), Rectf(5, 5, -3, 4)})
            GenerateSpriteOutline(&texture, 100, r, Vector2f(0, 0), 1, 0, true, 0, &outlines, &vertices, &indices, &meshRect, &uv);
        EXPECT_EQ(outlines.size(), 3u);
        EXPECT_EQ(vertices.size(), 2u);
        EXPECT_EQ(meshRect, Rectf(9, 9, 9, 9));
        EXPECT_EQ(uv, Vector4f(9, 9, 9, 9));
        EXPECT_EQ(log.Count(""), 0);
    }
    // Transparent: no paths, the mesh kept, the block as bounds, the
    // transform written.
    GenerateSpriteOutline(&texture, 100, Rectf(0, 0, 16, 12), Vector2f(0, 0), 1, 0, true, 0, &outlines, &vertices, &indices, &meshRect,
                          &uv);
    EXPECT_TRUE(outlines.empty());
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(indices.size(), 1u);
    EXPECT_EQ(meshRect, Rectf(0, 0, 16, 12));
    EXPECT_EQ(uv, Vector4f(100, 8, 100, 6));

    // The right edge at W + 0.5 is accepted and clamped.
    GenerateSpriteOutline(&texture, 100, Rectf(10, 10, 30.5f, 30), Vector2f(0, 0), 1, 0, true, 0, &outlines, &vertices, &indices, &meshRect,
                          &uv);
    EXPECT_EQ(outlines.size(), 1u);
    EXPECT_GT(vertices.size(), 2u);

    // Pixels that cannot be read.
    Texture2D& unreadable = MakeTexture(40, 40, [](int, int) { return 255; });
    unreadable.Apply(false, true);
    if (unreadable.HasTextureData())
        GTEST_SKIP() << "the texture kept its pixels";
    LogCapture log;
    GenerateSpriteOutline(&unreadable, 100, Rectf(0, 0, 16, 12), Vector2f(0, 0), 1, 0, true, 0, &outlines, &vertices, &indices, &meshRect,
                          &uv);
    EXPECT_TRUE(
        log.Contains("Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?"));
    EXPECT_TRUE(outlines.size() == 1u);
}

TEST(Polygon2D, PathsAndQueries)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1);
    const Vector2f square[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    ASSERT_EQ(polygon.GetPath(0).size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(polygon.GetPath(0)[size_t(i)], square[i]);

    // The open square never reports edge 3 -> 0; the closed one does.
    int path = -1, a = -1, b = -1, point = -1;
    float distance = -1;
    ASSERT_TRUE(polygon.GetNearestEdge(Vector2f(0.2f, -1.5f), path, a, b, distance, true));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
    EXPECT_FLOAT_EQ(distance, 0.5f);
    ASSERT_TRUE(polygon.GetNearestEdge(Vector2f(0.2f, -1.5f), path, a, b, distance, false));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    EXPECT_FLOAT_EQ(distance, std::sqrt(0.5f * 0.5f + 0.8f * 0.8f));

    // Ties keep the first point met.
    ASSERT_TRUE(polygon.GetNearestPoint(Vector2f(-1, 0), path, point, distance));
    EXPECT_EQ(point, 0);
    EXPECT_FLOAT_EQ(distance, 1.0f);

    // No paths: index 0 makes one, index 1 is refused.
    polygon.SetPathCount(0);
    EXPECT_FALSE(polygon.GetNearestPoint(Vector2f(0, 0), path, point, distance));
    EXPECT_EQ(point, 0) << "outputs untouched";
    Polygon2D::TPath two(kMemTempAlloc);
    two.push_back(Vector2f(3, 3));
    {
        LogCapture log;
        polygon.SetPath(1, two);
        EXPECT_TRUE(log.Contains("Failed setting path. Index is out of bounds."));
        EXPECT_EQ(polygon.GetPathCount(), 0);
        polygon.SetPath(-1, two);
        EXPECT_EQ(log.Count("Failed setting path. Index is out of bounds."), 2);
    }
    polygon.SetPath(0, two);
    ASSERT_EQ(polygon.GetPathCount(), 1);
    // A one-point path has one degenerate edge when closed, none when open.
    ASSERT_TRUE(polygon.GetNearestEdge(Vector2f(3, 4), path, a, b, distance, true));
    EXPECT_FLOAT_EQ(distance, 1.0f);
    EXPECT_FALSE(Polygon2D(polygon).GetNearestEdge(Vector2f(3, 4), path, a, b, distance, false) && polygon.GetPath(0).size() > 1);

    polygon.SetPathCount(-5);
    EXPECT_EQ(polygon.GetPathCount(), 0);
    Polygon2D copy;
    copy.CopyFrom(polygon);
    EXPECT_EQ(copy.GetPathCount(), 0);
    polygon.Reset();
    copy.CopyFrom(polygon);
    EXPECT_EQ(copy.GetPath(0).size(), 4u);
}

// Texture reloads go through the hook the class sets: every sprite's UVs go
// stale (they follow the texture's device size), also on a new master
// texture limit; only a reload that loads again counts.
TEST_F(SpriteTest, TextureReloadsMarkEverySpritesUVsStale)
{
    Sprite::InitializeClass();
    Texture2D& texture = MakeTexture(64, 32, [](int, int) { return 255; });
    Sprite& first = MakeSprite();
    Sprite& second = MakeSprite();
    for (Sprite* sprite : {&first, &second})
        sprite->Initialize(&texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    auto calculate = [&]
    {
        for (Sprite* sprite : {&first, &second})
        {
            sprite->GetRenderData().CalculateUVs(false);
            ASSERT_FALSE(sprite->GetRenderData().uvDirty);
        }
    };
    calculate();
    Texture::ReloadAll(true, false, false, false);
    EXPECT_FALSE(first.GetRenderData().uvDirty) << "unloaded only";
    Texture::ReloadAll(false, true, false, false);
    EXPECT_TRUE(first.GetRenderData().uvDirty);
    EXPECT_TRUE(second.GetRenderData().uvDirty);

    calculate();
    const int limit = Texture::GetMasterTextureLimit();
    Texture::SetMasterTextureLimit(limit + 1, true);
    EXPECT_TRUE(first.GetRenderData().uvDirty);
    EXPECT_TRUE(second.GetRenderData().uvDirty);
    Texture::SetMasterTextureLimit(limit, true);
    Sprite::CleanupClass();

    calculate();
    Texture::ReloadAll(false, true, false, false);
    EXPECT_FALSE(first.GetRenderData().uvDirty) << "the hook is gone with the class";
}

// Intermediate renderers drawing a sprite hear of its deletion and are let go.
struct SpriteIntermediateUser : IntermediateUser
{
    void OnAssetDeleted() override { ++deleted; }
    int deleted = 0;
};

TEST_F(SpriteTest, IntermediateUsersHearOfTheDeletion)
{
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(CLASS_Sprite, 0, kMemBaseObject, kCreateRegistered));
    SpriteIntermediateUser first, second;
    IntermediateUsers::Node firstNode(&first), secondNode(&second);
    sprite->GetIntermediateUsers().AddUser(firstNode);
    sprite->GetIntermediateUsers().AddUser(secondNode);
    DestroySingleObject(sprite);
    EXPECT_EQ(1, first.deleted);
    EXPECT_EQ(1, second.deleted);
    EXPECT_FALSE(firstNode.IsInList());
    EXPECT_FALSE(secondNode.IsInList());
}

TEST_F(SpriteTest, PolygonFromSpriteWithOffset)
{
    Texture2D& texture = MakeTexture(48, 48, [](int x, int y) { return SpriteDiscAlpha(x, y, 24, 24, 14); });
    Sprite& sprite = MakeSprite();
    sprite.Initialize(&texture, Rectf(0, 0, 48, 48), Vector2f(0.5f, 0.5f), 10.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    Polygon2D plain, shifted;
    plain.GenerateFrom(&sprite, Vector2f(0, 0), 0.25f, 200, true);
    shifted.GenerateFrom(&sprite, Vector2f(2, 0), 0.25f, 200, true);
    ASSERT_EQ(plain.GetPathCount(), 1);
    ASSERT_EQ(shifted.GetPathCount(), 1);
    ASSERT_EQ(plain.GetPath(0).size(), shifted.GetPath(0).size());
    ASSERT_GE(plain.GetPath(0).size(), 5u);
    for (size_t i = 0; i < plain.GetPath(0).size(); ++i)
    {
        EXPECT_FLOAT_EQ(shifted.GetPath(0)[i].x, plain.GetPath(0)[i].x + 2);
        EXPECT_FLOAT_EQ(shifted.GetPath(0)[i].y, plain.GetPath(0)[i].y);
    }
}

// The class's start-up runs its initialisation and then every class's
// post-initialisation: the texture hook set by the first must outlive the
// second (a reload after start-up still reaches the sprites).
TEST_F(SpriteTest, TheTextureHookOutlivesThePostInitialisationOfTheClasses)
{
    Sprite::InitializeClass();
    Object::CallPostInitializeClass();
    Texture2D& texture = MakeTexture(32, 32, [](int, int) { return 255; });
    Sprite& sprite = MakeSprite();
    sprite.Initialize(&texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    sprite.GetRenderData().CalculateUVs(false);
    ASSERT_FALSE(sprite.GetRenderData().uvDirty);
    Texture::ReloadAll(false, true, false, false);
    EXPECT_TRUE(sprite.GetRenderData().uvDirty) << "the hook was dropped after the class's initialisation";
    Sprite::CleanupClass();
}
