// Turns a block of RGBA pixels into closed polygon paths around its opaque
// regions and triangulates them: an alpha mask grown by an extrusion, Moore
// tracing of every outer contour and hole on the grid of pixel corners, a
// short polygon pushed outwards per contour, decimation to a vertex budget
// that refuses self-crossing steps, clipping into the block and a
// non-zero-winding triangulation through GLU's tessellator. Everything here
// is in block pixels: origin at the block's lower-left pixel corner, y up.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Containers/dynamic_bitset.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class SpriteMeshGenerator
{
public:
    struct vertex
    {
        Vector2f pos;
        Vector2f normal;
        int turn;
        float error;
        float cost;
        float shift;

        vertex() : pos(0.0f, 0.0f), normal(0.0f, 0.0f), turn(0), error(0.0f), cost(0.0f), shift(0.0f) {}
        explicit vertex(const Vector2f& p) : pos(p), normal(0.0f, 0.0f), turn(0), error(0.0f), cost(0.0f), shift(0.0f) {}
    };

    class mask
    {
    public:
        mask() : width(0), height(0), bits(MemLabelId(kMemDefaultId)) {}
        mask(const ColorRGBA32* pixels, int w, int h, uint8_t alphaTolerance, int extrusion);

        // Pixel solidity is one byte per pixel while the mask is made.
        bool dilate(int extrusion, std::vector<uint8_t>& pixelBits) const;
        bool mdist(std::vector<uint32_t>* distances, const std::vector<uint8_t>& pixelBits) const;

        bool test(int x, int y) const
        {
            return x >= 0 && y >= 0 && x < width && y < height && bits.test(size_t(x) + size_t(width) * size_t(y));
        }

        int width;
        int height;
        dynamic_bitset bits;

    private:
        // Pixel-grid size while dilating (the corner grid is one larger).
        int m_PixelWidth = 0;
        int m_PixelHeight = 0;
    };

    struct path
    {
        std::vector<vertex> vertices;
        int width = 0;
        int height = 0;
        int sign = '+';
        float area = 0.0f;
        float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // minX, minY, maxX, maxY
        std::vector<vertex> reference;
        std::vector<int> dirty;

        bool opt(float push);
        void fit(std::vector<int>& kept, int start, int end) const;
        void dec(int index);
        void inf(int index);
        void bbox();

        void simplify(float tolerance);
        void cve_cost(int k);
        void cvx_cost(int k);
        int min_cost() const;
        bool select();
        bool self_intersect(const Vector2f& a, const Vector2f& b) const;
        void clip();
        void clip_edge(int side);
        bool clip_test(const Vector2f& point, int side) const;
        Vector2f clip_isec(const Vector2f& a, const Vector2f& b, int side) const;

        int count() const { return int(vertices.size()); }
        vertex& at(int i)
        {
            int n = count();
            return vertices[size_t(((i % n) + n) % n)];
        }
        const vertex& at(int i) const
        {
            int n = count();
            return vertices[size_t(((i % n) + n) % n)];
        }
    };

    enum
    {
        kClipLeft = 1,
        kClipRight = 2,
        kClipTop = 4,
        kClipBottom = 8
    };

    void MakeShape(const ColorRGBA32* pixels, int w, int h, float tolerance, uint8_t alphaTolerance, bool holeDetection, int extrusion);

    bool contour(std::vector<vertex>& vertices, int& sign, float& area);
    bool trace(const Vector2f& previous, const Vector2f& current, Vector2f& next) const;
    bool invmask(const std::vector<vertex>& vertices);

    path GetOptimizedPath(int index) const;
    void Decompose(std::vector<Vector2f>& positions, std::vector<int>& indices) const;
    bool FindBounds(Rectf& rect) const;

    static float evaluateLOD(float area, float factor, int budget);

    const std::vector<path>& GetPaths() const { return paths; }
    int GetPathCount() const { return int(paths.size()); }

    std::vector<path> paths;
    mask solid;
    mask work;
};

// Drops vertices that lie within 0.0001 pixels of the segment joining their
// neighbours.
void ProcessVertices(std::vector<SpriteMeshGenerator::vertex>& vertices);

// Float tolerances of the generator: within 10 units in the last place of
// zero (-0 included, other negatives not) or of one.
bool SpriteMeshAlmostZero(float value);
bool SpriteMeshAlmostOne(float value);
