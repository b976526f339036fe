// The sprite mesh generator: alpha masks, tracing, decimation, clipping and
// triangulation. The triangulation is checked against an oracle of its own:
// the non-zero winding number of the traced paths at sample points.
#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <functional>
#include <vector>

#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"

namespace
{
typedef SpriteMeshGenerator::vertex Vtx;

std::vector<ColorRGBA32> SpriteTestImage(int w, int h, const std::function<bool(int, int)>& opaque, uint8_t alpha = 255)
{
    std::vector<ColorRGBA32> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (opaque(x, y))
                pixels[size_t(x + w * y)] = ColorRGBA32(255, 255, 255, alpha);
    return pixels;
}

int SpriteMaskPixels(const SpriteMeshGenerator::mask& m)
{
    // Pixels whose four corners are set.
    int count = 0;
    for (int y = 0; y + 1 < m.height; ++y)
        for (int x = 0; x + 1 < m.width; ++x)
            count += m.test(x, y) && m.test(x + 1, y) && m.test(x, y + 1) && m.test(x + 1, y + 1);
    return count;
}

float SpriteSignedArea(const std::vector<Vtx>& v)
{
    float a = 0.0f;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const Vector2f p = v[i].pos, q = v[(i + 1) % v.size()].pos;
        a += p.x * q.y - p.y * q.x;
    }
    return a * 0.5f;
}

std::vector<Vtx> SpriteTestPolygon(const std::vector<Vector2f>& points)
{
    std::vector<Vtx> v;
    for (const Vector2f& p : points)
        v.push_back(Vtx(p));
    return v;
}

// Winding number of the closed paths around a point.
int SpriteWinding(const std::vector<SpriteMeshGenerator::path>& paths, Vector2f pt)
{
    int wn = 0;
    for (const SpriteMeshGenerator::path& p : paths)
        for (size_t i = 0; i < p.vertices.size(); ++i)
        {
            Vector2f a = p.vertices[i].pos, b = p.vertices[(i + 1) % p.vertices.size()].pos;
            float side = (b.x - a.x) * (pt.y - a.y) - (pt.x - a.x) * (b.y - a.y);
            if (a.y <= pt.y && b.y > pt.y && side > 0)
                ++wn;
            else if (a.y > pt.y && b.y <= pt.y && side < 0)
                --wn;
        }
    return wn;
}

bool SpriteInTriangle(Vector2f p, Vector2f a, Vector2f b, Vector2f c)
{
    auto cr = [](Vector2f o, Vector2f u, Vector2f v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    float d1 = cr(a, b, p), d2 = cr(b, c, p), d3 = cr(c, a, p);
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}
} // namespace

TEST(SpriteMeshGenerator, AlphaEqualToToleranceIsTransparent)
{
    std::vector<ColorRGBA32> px = SpriteTestImage(
        4, 4, [](int x, int y) { return x < 2 && y < 2; }, 100);
    SpriteMeshGenerator::mask atTolerance(px.data(), 4, 4, 100, 0);
    SpriteMeshGenerator::mask below(px.data(), 4, 4, 99, 0);
    EXPECT_EQ(atTolerance.width, 5);
    EXPECT_EQ(SpriteMaskPixels(atTolerance), 0);
    EXPECT_EQ(SpriteMaskPixels(below), 4);
}

TEST(SpriteMeshGenerator, ExtrusionIsDiamondShaped)
{
    std::vector<ColorRGBA32> px = SpriteTestImage(5, 5, [](int x, int y) { return x == 2 && y == 2; });
    SpriteMeshGenerator::mask one(px.data(), 5, 5, 0, 1);
    // The corner grid of a plus: the centre and its 4 edge neighbours.
    EXPECT_EQ(SpriteMaskPixels(one), 5);
    SpriteMeshGenerator::mask two(px.data(), 5, 5, 0, 2);
    EXPECT_EQ(SpriteMaskPixels(two), 13);

    // An empty block stays empty however far the extrusion reaches.
    std::vector<ColorRGBA32> none = SpriteTestImage(5, 5, [](int, int) { return false; });
    SpriteMeshGenerator::mask empty(none.data(), 5, 5, 0, 32);
    EXPECT_EQ(SpriteMaskPixels(empty), 0);
}

// Every extrusion grows the mask by exactly the pixels within that L1
// distance of a solid pixel, judged here pixel by pixel on scattered pixels
// (short and long reaches take different paths).
TEST(SpriteMeshGenerator, ExtrusionReachesThePixelsWithinItsL1Distance)
{
    const int w = 23, h = 17;
    uint32_t seed = 99;
    std::vector<bool> solid(size_t(w) * size_t(h));
    for (size_t i = 0; i < solid.size(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        solid[i] = (seed >> 24) < 6;
    }
    solid[0] = solid[size_t(w) * size_t(h) - 1] = true;
    std::vector<ColorRGBA32> px = SpriteTestImage(w, h, [&](int x, int y) { return bool(solid[size_t(x + w * y)]); });
    for (int extrusion : {1, 2, 3, 8, 9, 14})
    {
        SpriteMeshGenerator::mask grown(px.data(), w, h, 0, extrusion);
        ASSERT_EQ(w + 1, grown.width);
        // A corner is set when a pixel around it is within reach.
        int corners = 0;
        for (int cy = 0; cy <= h; ++cy)
            for (int cx = 0; cx <= w; ++cx)
            {
                bool any = false;
                for (int py = cy - 1; py <= cy && !any; ++py)
                    for (int pxl = cx - 1; pxl <= cx && !any; ++pxl)
                    {
                        if (pxl < 0 || py < 0 || pxl >= w || py >= h)
                            continue;
                        for (int sy = 0; sy < h && !any; ++sy)
                            for (int sx = 0; sx < w && !any; ++sx)
                                any = solid[size_t(sx + w * sy)] && std::abs(sx - pxl) + std::abs(sy - py) <= extrusion;
                    }
                corners += any;
                ASSERT_EQ(any, grown.test(cx, cy)) << "extrusion " << extrusion << " corner " << cx << "," << cy;
            }
        EXPECT_GT(corners, 0);
    }
}

TEST(SpriteMeshGenerator, OpaqueBlockGivesTheRectangle)
{
    for (int size : {2, 7, 40})
    {
        std::vector<ColorRGBA32> px = SpriteTestImage(size, size + 3, [](int, int) { return true; });
        SpriteMeshGenerator g;
        g.MakeShape(px.data(), size, size + 3, 0.0f, 0, true, 1);
        ASSERT_EQ(g.GetPathCount(), 1) << size;
        const std::vector<Vtx>& v = g.paths[0].vertices;
        ASSERT_EQ(v.size(), 4u) << size;
        const float w = float(size), h = float(size + 3);
        // Counter-clockwise from (0, 0).
        size_t start = 0;
        for (size_t i = 0; i < 4; ++i)
            if (v[i].pos == Vector2f(0, 0))
                start = i;
        const Vector2f expected[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(v[(start + i) % 4].pos, expected[i]) << size << " corner " << i;
        EXPECT_EQ(g.paths[0].sign, '+');
        EXPECT_FLOAT_EQ(g.paths[0].area, w * h + 0.0f) << size;
    }
}

TEST(SpriteMeshGenerator, RingHoles)
{
    // 40 x 40 block, a square ring whose hole is 24 x 24 (over a quarter).
    auto ring = [](int hole)
    {
        return SpriteTestImage(40, 40,
                               [hole](int x, int y)
                               {
                                   int lo = 20 - hole / 2, hi = 20 + hole / 2;
                                   bool inHole = x >= lo && x < hi && y >= lo && y < hi;
                                   return x >= 2 && x < 38 && y >= 2 && y < 38 && !inHole;
                               });
    };
    std::vector<ColorRGBA32> big = ring(24);
    struct Case
    {
        float tolerance;
        bool holes;
        int hole;
        int paths;
    } cases[] = {{0.0f, false, 24, 1}, {0.0f, true, 24, 2}, {-1.0f, true, 24, 2}, {-1.0f, true, 10, 1}, {0.0f, true, 10, 2}};
    for (const Case& c : cases)
    {
        std::vector<ColorRGBA32> px = ring(c.hole);
        SpriteMeshGenerator g;
        g.MakeShape(px.data(), 40, 40, c.tolerance, 0, c.holes, 1);
        ASSERT_EQ(g.GetPathCount(), c.paths) << c.tolerance << " " << c.holes << " " << c.hole;
        EXPECT_EQ(g.paths[0].sign, '+');
        EXPECT_GT(SpriteSignedArea(g.paths[0].vertices), 0.0f);
        if (c.paths == 2)
        {
            EXPECT_EQ(g.paths[1].sign, '-');
            EXPECT_LT(SpriteSignedArea(g.paths[1].vertices), 0.0f) << "holes run clockwise";
        }
    }
}

TEST(SpriteMeshGenerator, SmallContoursAreDropped)
{
    // One pixel has a corner contour of area 1; with no extrusion it is dropped.
    std::vector<ColorRGBA32> px = SpriteTestImage(8, 8, [](int x, int y) { return x == 3 && y == 3; });
    SpriteMeshGenerator g;
    g.MakeShape(px.data(), 8, 8, 0.0f, 0, true, 0);
    EXPECT_EQ(g.GetPathCount(), 0);
    Rectf r(9, 9, 9, 9);
    EXPECT_FALSE(g.FindBounds(r));
    EXPECT_EQ(r, Rectf(9, 9, 9, 9));
    std::vector<Vector2f> positions(1);
    std::vector<int> indices(2, 7);
    g.Decompose(positions, indices);
    EXPECT_EQ(positions.size(), 1u);
    EXPECT_EQ(indices.size(), 2u);

    // 2 x 2 pixels enclose exactly 4 and are kept.
    std::vector<ColorRGBA32> four = SpriteTestImage(8, 8, [](int x, int y) { return x >= 3 && x < 5 && y >= 3 && y < 5; });
    g.MakeShape(four.data(), 8, 8, 0.0f, 0, true, 0);
    EXPECT_EQ(g.GetPathCount(), 1);
}

TEST(SpriteMeshGenerator, SimplifyBudgets)
{
    // A square with removable points along its top and right edges (the
    // corners and the other edges are not removable): every step succeeds.
    auto square = [](int perSide)
    {
        std::vector<Vector2f> pts = {{0, 0}, {100, 0}};
        for (int i = 1; i <= perSide; ++i)
            pts.push_back(Vector2f(100, 100.0f * i / (perSide + 1)));
        pts.push_back(Vector2f(100, 100));
        for (int i = 1; i <= perSide; ++i)
            pts.push_back(Vector2f(100 - 100.0f * i / (perSide + 1), 100));
        pts.push_back(Vector2f(0, 100));
        return pts;
    };
    SpriteMeshGenerator::path p;
    p.width = p.height = 100;
    p.sign = '-'; // holes are not clipped
    p.reference = SpriteTestPolygon(square(18));
    ASSERT_EQ(p.reference.size(), 40u);
    p.simplify(1.0f);
    EXPECT_EQ(p.count(), 4) << "target 5, and the step that reaches it removes one more";

    p.reference = SpriteTestPolygon(square(4));
    ASSERT_EQ(p.reference.size(), 12u);
    p.simplify(0.0f);
    EXPECT_EQ(p.count(), 11) << "tolerance 0 still removes one";

    // Four or fewer: untouched by decimation, but an outer path is clipped.
    SpriteMeshGenerator::path small;
    small.width = small.height = 10;
    small.sign = '+';
    small.reference = SpriteTestPolygon({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    small.vertices = small.reference;
    small.bbox();
    small.simplify(1.0f);
    ASSERT_EQ(small.count(), 4);
    for (const Vtx& v : small.vertices)
    {
        EXPECT_TRUE(v.pos.x == 0 || v.pos.x == 10);
        EXPECT_TRUE(v.pos.y == 0 || v.pos.y == 10);
    }
}

TEST(SpriteMeshGenerator, RemovalThatWouldCrossIsRefused)
{
    // A comb: removing vertex 1 (cheapest, a shallow reflex) would let its
    // chord cross the tooth; the segment test refuses it.
    SpriteMeshGenerator::path p;
    p.vertices = SpriteTestPolygon({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 2}, {4, 2}, {4, 10}, {0, 10}});
    EXPECT_TRUE(p.self_intersect(Vector2f(5, 12), Vector2f(5, -2)));
    EXPECT_FALSE(p.self_intersect(Vector2f(1, 1), Vector2f(3, 3)));
    // Sharing an end point with an edge is not a crossing.
    EXPECT_FALSE(p.self_intersect(Vector2f(0, 0), Vector2f(10, 0)));

    // Every vertex but 2 refused by cost; vertex 2's removal crosses: select
    // refuses it and reports failure without changing the path.
    SpriteMeshGenerator::path q;
    q.vertices = SpriteTestPolygon({{0, 0}, {10, 0}, {10, 10}, {5, 1}, {0, 10}});
    for (Vtx& v : q.vertices)
    {
        v.cost = -1.0f;
        v.turn = 1;
    }
    q.vertices.push_back(Vtx(Vector2f(-1, 5)));
    q.vertices.back().cost = -1.0f;
    q.vertices[3].cost = 0.5f; // (5, 1): removing it joins (10,10)-(0,10), fine
    q.vertices[1].cost = 0.1f; // (10, 0): removing it joins (0,0)-(10,10), crossing (10,10)-(5,1)? no: shares (10,10)
    // Vertex 1's chord (0,0)-(10,10) crosses edge (5,1)-(0,10).
    EXPECT_TRUE(q.self_intersect(Vector2f(0, 0), Vector2f(10, 10)));
    ASSERT_TRUE(q.select());
    EXPECT_EQ(q.count(), 5);
    EXPECT_EQ(q.vertices[1].pos, Vector2f(10, 0)) << "the cheaper but crossing removal was refused";
    EXPECT_EQ(q.vertices[1].cost, -1.0f);
    EXPECT_EQ(q.vertices[3].pos, Vector2f(0, 10)) << "the next cheapest was removed";
}

TEST(SpriteMeshGenerator, ProcessVertices)
{
    std::vector<Vtx> v = SpriteTestPolygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}});
    ProcessVertices(v);
    EXPECT_EQ(v.size(), 3u);
    v = SpriteTestPolygon({{0, 0}, {5, 0.001f}, {10, 0}, {10, 10}});
    ProcessVertices(v);
    EXPECT_EQ(v.size(), 4u);
    // Wrap-around: vertex 0 between the last and vertex 1.
    v = SpriteTestPolygon({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ProcessVertices(v);
    EXPECT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].pos, Vector2f(10, 0));
}

TEST(SpriteMeshGenerator, DecomposeSquare)
{
    SpriteMeshGenerator g;
    SpriteMeshGenerator::path p;
    p.vertices = SpriteTestPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    g.paths.push_back(p);
    std::vector<Vector2f> positions;
    std::vector<int> indices;
    g.Decompose(positions, indices);
    EXPECT_EQ(positions.size(), 4u);
    EXPECT_EQ(indices.size(), 6u);
    // Two disjoint squares: positions of both.
    for (Vtx& v : p.vertices)
        v.pos += Vector2f(10, 0);
    g.paths.push_back(p);
    g.Decompose(positions, indices);
    EXPECT_EQ(positions.size(), 8u);
    EXPECT_EQ(indices.size(), 12u);
}

TEST(SpriteMeshGenerator, AlmostZeroAndOne)
{
    EXPECT_TRUE(SpriteMeshAlmostZero(0.0f));
    EXPECT_TRUE(SpriteMeshAlmostZero(-0.0f));
    EXPECT_TRUE(SpriteMeshAlmostZero(std::bit_cast<float>(10u)));
    EXPECT_FALSE(SpriteMeshAlmostZero(std::bit_cast<float>(11u)));
    EXPECT_FALSE(SpriteMeshAlmostZero(-std::bit_cast<float>(1u)));
    EXPECT_TRUE(SpriteMeshAlmostOne(std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f) - 10)));
    EXPECT_FALSE(SpriteMeshAlmostOne(std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f) + 11)));
}

// Oracle: for each test image the triangles cover exactly the non-zero
// winding area of the paths.
TEST(SpriteMeshGenerator, DecomposeCoversTheWindingArea)
{
    struct SpritePicture
    {
        const char* name;
        int w, h;
        std::function<bool(int, int)> opaque;
        float tolerance;
    };
    SpritePicture pictures[] = {
        {"disc", 48, 48, [](int x, int y) { return (x - 24) * (x - 24) + (y - 24) * (y - 24) < 400; }, -1.0f},
        {"ring", 64, 64,
         [](int x, int y)
         {
             int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
             return d < 900 && d > 300;
         },
         0.0f},
        {"letterL", 40, 50, [](int x, int y) { return (x >= 4 && x < 12 && y >= 4 && y < 46) || (x >= 4 && x < 36 && y >= 4 && y < 12); },
         0.3f},
        {"twoBlobs", 64, 32,
         [](int x, int y)
         { return ((x - 14) * (x - 14) + (y - 16) * (y - 16) < 100) || (x >= 36 && x < 60 && y >= 6 && y < 26 && (x + y) % 17 != 0); },
         0.5f},
    };
    for (const SpritePicture& pic : pictures)
    {
        std::vector<ColorRGBA32> px = SpriteTestImage(pic.w, pic.h, pic.opaque);
        SpriteMeshGenerator g;
        g.MakeShape(px.data(), pic.w, pic.h, pic.tolerance, 0, true, 1);
        ASSERT_GT(g.GetPathCount(), 0) << pic.name;
        std::vector<Vector2f> pos;
        std::vector<int> idx;
        g.Decompose(pos, idx);
        ASSERT_EQ(idx.size() % 3, 0u) << pic.name;
        ASSERT_FALSE(idx.empty()) << pic.name;

        // Positions are snapped like the paths; the paths' own integer
        // vertices make the winding area exact.
        float triangleArea = 0.0f;
        for (size_t t = 0; t < idx.size(); t += 3)
        {
            Vector2f a = pos[size_t(idx[t])], b = pos[size_t(idx[t + 1])], c = pos[size_t(idx[t + 2])];
            float area = ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
            EXPECT_GE(area, 0.0f) << pic.name << " triangles run counter-clockwise";
            triangleArea += std::fabs(area);
            if (area > 0.0f)
            {
                Vector2f centroid = (a + b + c) / 3.0f;
                EXPECT_NE(SpriteWinding(g.paths, centroid), 0) << pic.name << " centroid " << centroid.x << "," << centroid.y;
            }
        }
        // Area with non-zero winding, sampled finely on a grid, against the
        // triangles' summed area and coverage.
        const int step = 4; // 1/4 pixel
        int inside = 0, mismatches = 0;
        for (int y = 0; y < pic.h * step; ++y)
            for (int x = 0; x < pic.w * step; ++x)
            {
                Vector2f pt((x + 0.37f) / step, (y + 0.61f) / step);
                bool wound = SpriteWinding(g.paths, pt) != 0;
                bool covered = false;
                for (size_t t = 0; t < idx.size() && !covered; t += 3)
                    covered = SpriteInTriangle(pt, pos[size_t(idx[t])], pos[size_t(idx[t + 1])], pos[size_t(idx[t + 2])]);
                inside += wound;
                mismatches += wound != covered;
            }
        EXPECT_EQ(mismatches, 0) << pic.name;
        EXPECT_NEAR(triangleArea, float(inside) / (step * step), 0.05f * triangleArea + 2.0f) << pic.name;
    }
}
