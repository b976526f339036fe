/*
 * Turns the alpha of a pixel block into simplified polygons and triangles. MakeShape marks solid
 * corners in a mask and traces outlines from a working copy, erasing each one so the next can be
 * found, while the untouched mask tells solid shapes from holes. Each path is fitted to its
 * corners, pushed away from the solid, thinned vertex by vertex and rounded to whole pixels. Outer
 * paths run counter-clockwise and holes clockwise (y up), and normals, costs and triangulation
 * rely on that. GetOptimizedPath, FindBounds and Decompose read the finished paths, so MakeShape
 * has to run first.
 */
#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"

#include "Runtime/Graphics/Sprites/Tessellate2D.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>

namespace
{
// The 8 neighbours of a corner in tracing order.
const int kSpriteNeighbourX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Index 0 points left and the indices turn counter-clockwise with y up. Opposite directions are 4
// apart, and neighbouring ones differ by 1 modulo 8, which opt relies on.
const int kSpriteNeighbourY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// Looks at the signs alone, so a step of any length maps to one of eight codes: (3, -2) gives 3. A
// zero step gives -1.
int SpriteDirectionCode(const Vector2f& step)
{
    int dx = step.x > 0.0f ? 1 : (step.x < 0.0f ? -1 : 0);
    int dy = step.y > 0.0f ? 1 : (step.y < 0.0f ? -1 : 0);
    for (int i = 0; i < 8; ++i)
        if (kSpriteNeighbourX[i] == dx && kSpriteNeighbourY[i] == dy)
            return i;
    return -1;
}

float SpriteCross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

// Unit normal on the right of the direction of travel: from (0, 0) to (2, 0) it is (0, -1). Since
// the solid lies on the left of both outer paths and holes, it points away from the solid. A
// near-zero edge gives a zero normal instead of a division by almost nothing.
Vector2f SpriteEdgeNormal(const Vector2f& a, const Vector2f& b)
{
    Vector2f n(b.y - a.y, a.x - b.x);
    float len = Magnitude(b - a);
    if (len <= 0.00001f)
        return Vector2f(0.0f, 0.0f);
    return n / len;
}

// Distance from b, the first argument, to the segment a-c. For a (0, 0), c (4, 0) and b (2, 3) it
// is 12 / 4 = 3.
float SpriteSegmentDistance(const Vector2f& b, const Vector2f& a, const Vector2f& c)
{
    Vector2f ab = b - a;
    Vector2f ac = c - a;
    float d = Dot(ab, ac);
    // Also catches a == c, where d is 0, so the division further down never sees a zero length.
    if (d <= 0.0f)
        return Magnitude(ab);
    float len2 = SqrMagnitude(ac);
    if (d >= len2)
        return Magnitude(b - c);
    return std::fabs(SpriteCross(ab, ac)) / std::sqrt(len2);
}

const float kSpriteProcessDistance = 0.0001f;
// Up to this extrusion masks grow step by step; beyond, through a distance map.
const int kStepwiseDilationLimit = 8;
} // namespace

// Compares bit patterns: both zeros and the ten smallest positive denormals pass, while any other
// negative value fails.
bool SpriteMeshAlmostZero(float value)
{
    uint32_t bits = std::bit_cast<uint32_t>(value);
    return bits == 0x80000000u || bits <= 10u;
}

bool SpriteMeshAlmostOne(float value)
{
    // Wider integers keep the subtraction from wrapping when the value lies below one.
    int64_t bits = int64_t(std::bit_cast<uint32_t>(value));
    int64_t one = int64_t(std::bit_cast<uint32_t>(1.0f));
    return bits - one <= 10 && one - bits <= 10;
}

// ---------------------------------------------------------------------------
// Masks

SpriteMeshGenerator::mask::mask(const ColorRGBA32* pixels, int w, int h, uint8_t alphaTolerance, int extrusion)
    : width(0), height(0), bits(MemLabelId(kMemDefaultId))
{
    if (w <= 0 || h <= 0 || pixels == nullptr)
        return;
    // dilate reads these sizes, so they have to be set before it runs.
    m_PixelWidth = w;
    m_PixelHeight = h;
    std::vector<uint8_t> pixelBits(size_t(w) * size_t(h));
    // Strictly greater: with tolerance 0, a pixel of alpha 1 is already solid.
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
        pixelBits[i] = pixels[i].a > alphaTolerance ? 1 : 0;
    if (extrusion > 0)
        dilate(extrusion, pixelBits);

    // Corner (x, y) is set when any of the up to four pixels around it is
    // solid: rows of pixels below and above the corner row, then columns.
    width = w + 1;
    height = h + 1;
    bits.resize(size_t(width) * size_t(height));
    std::vector<uint8_t> rows(static_cast<size_t>(w));
    std::vector<uint8_t> corners(static_cast<size_t>(w) + 1);
    for (int cy = 0; cy <= h; ++cy)
    {
        const uint8_t* below = cy > 0 ? &pixelBits[size_t(cy - 1) * size_t(w)] : nullptr;
        const uint8_t* above = cy < h ? &pixelBits[size_t(cy) * size_t(w)] : nullptr;
        for (int x = 0; x < w; ++x)
            rows[size_t(x)] = uint8_t((below != nullptr ? below[x] : 0) | (above != nullptr ? above[x] : 0));
        // Corner cx takes pixels cx - 1 and cx (w > 0 here); the row's
        // corners are packed into the set's words a word at a time.
        corners[0] = rows[0];
        for (int c = 1; c < w; ++c)
            corners[size_t(c)] = uint8_t(rows[size_t(c - 1)] | rows[size_t(c)]);
        corners[size_t(w)] = rows[size_t(w - 1)];
        dynamic_bitset::block_type* blocks = bits.blocks();
        size_t at = size_t(width) * size_t(cy);
        for (int cx = 0; cx <= w;)
        {
            const int shift = int(at % dynamic_bitset::kBitsPerBlock);
            const int n = std::min(int(dynamic_bitset::kBitsPerBlock) - shift, w + 1 - cx);
            dynamic_bitset::block_type word = 0;
            const uint8_t* run = corners.data() + cx;
            for (int k = 0; k < n; ++k)
                word |= dynamic_bitset::block_type(run[k] != 0) << (shift + k);
            // Rows are not padded to whole words, so one word can hold the end of a row and the
            // start of the next. The OR keeps the bits already there.
            blocks[at / dynamic_bitset::kBitsPerBlock] |= word;
            at += size_t(n);
            cx += n;
        }
    }
}

// Finds the L1 distance to the nearest solid pixel in two sweeps: the first carries it from the
// left and the row before, the second from the right and the row after. For a single row 0 0 1 0,
// far is 5, the first sweep gives 5 5 0 1 and the second 2 1 0 1.
bool SpriteMeshGenerator::mask::mdist(std::vector<uint32_t>* distances, const std::vector<uint8_t>& pixelBits) const
{
    const int w = m_PixelWidth, h = m_PixelHeight;
    if (w <= 0 || h <= 0 || distances == nullptr)
        return false;
    std::vector<uint32_t>& d = *distances;
    d.assign(size_t(w) * size_t(h), 0);
    // The longest L1 distance inside the block is w + h - 2, so this value cannot be a real
    // distance.
    const uint32_t far = uint32_t(w) + uint32_t(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            size_t i = size_t(x) + size_t(w) * size_t(y);
            if (pixelBits[i] != 0)
            {
                d[i] = 0;
                continue;
            }
            uint32_t v = far;
            if (y > 0)
                v = std::min(v, d[i - size_t(w)] + 1);
            if (x > 0)
                v = std::min(v, d[i - 1] + 1);
            d[i] = v;
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
        {
            size_t i = size_t(x) + size_t(w) * size_t(y);
            uint32_t v = d[i];
            if (y + 1 < h)
                v = std::min(v, d[i + size_t(w)] + 1);
            if (x + 1 < w)
                v = std::min(v, d[i + 1] + 1);
            d[i] = v;
        }
    return true;
}

bool SpriteMeshGenerator::mask::dilate(int extrusion, std::vector<uint8_t>& pixelBits) const
{
    const int w = m_PixelWidth, h = m_PixelHeight;
    if (w <= 0 || h <= 0 || pixelBits.size() != size_t(w) * size_t(h))
        return false;
    // A short reach grows the solid pixels by one step to their four
    // neighbours at a time: a pixel within L1 distance e of a solid pixel is
    // e such steps from it inside the block (the same pixels the distance
    // map below selects, at a fraction of its cost).
    if (extrusion >= 0 && extrusion <= kStepwiseDilationLimit)
    {
        // Each step reads pixelBits and writes here, so a pixel set in this step cannot spread
        // again in the same one. Every element is overwritten before the swap, so old contents do
        // no harm.
        std::vector<uint8_t> grown(pixelBits.size());
        for (int step = 0; step < extrusion; ++step)
        {
            for (int y = 0; y < h; ++y)
            {
                const uint8_t* row = &pixelBits[size_t(y) * size_t(w)];
                // At the block's edge the row stands in for its missing neighbour, and OR-ing it
                // with itself changes nothing.
                const uint8_t* below = y > 0 ? row - w : row;
                const uint8_t* above = y + 1 < h ? row + w : row;
                uint8_t* out = &grown[size_t(y) * size_t(w)];
                for (int x = 0; x < w; ++x)
                    out[x] = uint8_t(row[x] | below[x] | above[x]);
                for (int x = 1; x < w; ++x)
                    out[x] = uint8_t(out[x] | row[x - 1]);
                for (int x = 0; x + 1 < w; ++x)
                    out[x] = uint8_t(out[x] | row[x + 1]);
            }
            pixelBits.swap(grown);
        }
        return true;
    }
    std::vector<uint32_t> distances;
    if (!mdist(&distances, pixelBits))
        return false;
    // w + h marks a pixel that no solid pixel reaches (every real L1 distance
    // inside the block is below it): an empty block stays empty, however far
    // the extrusion reaches.
    const uint32_t far = uint32_t(m_PixelWidth) + uint32_t(m_PixelHeight);
    for (size_t i = 0; i < distances.size(); ++i)
        if (distances[i] < far && distances[i] <= uint32_t(extrusion))
            pixelBits[i] = 1;
    return true;
}

// ---------------------------------------------------------------------------
// Tracing

bool SpriteMeshGenerator::trace(const Vector2f& previous, const Vector2f& current, Vector2f& next) const
{
    next = Vector2f(-1.0f, -1.0f);
    if (previous == current)
        return false;
    int code = SpriteDirectionCode(previous - current);
    if (code < 0)
        return false;
    const int cx = int(current.x), cy = int(current.y);
    // Starts one place past the corner it came from and turns counter-clockwise, which keeps the
    // search along the outside of the set. The corner it came from is tried last (k = 8), so a
    // line one corner wide can be walked back.
    for (int k = 1; k <= 8; ++k)
    {
        int i = (code + k) % 8;
        int x = cx + kSpriteNeighbourX[i], y = cy + kSpriteNeighbourY[i];
        if (work.test(x, y))
        {
            next = Vector2f(float(x), float(y));
            return true;
        }
    }
    return false;
}

// Inverts the area inside a contour, then clears the contour. Solid corners inside become 0, while
// holes become 1 and are found by a later scan. Each crossing flips its row from the first
// vertex's x up to the crossing, so flips outside the shape cancel. In a 4 by 4 corner block at
// the origin, (3, 1) flips x 0 to 2 of row 1, and (0, 1) flips an empty range.
bool SpriteMeshGenerator::invmask(const std::vector<vertex>& vertices)
{
    const size_t n = vertices.size();
    if (n == 0)
        return false;
    auto invertRow = [this](int row, int from, int to)
    {
        if (row < 0 || row >= work.height)
            return;
        const int first = std::max(from, 0), last = std::min(to, work.width);
        if (first < last)
            work.bits.flip_range(size_t(first) + size_t(work.width) * size_t(row), size_t(last) + size_t(work.width) * size_t(row));
    };
    const int x0 = int(vertices[0].pos.x);
    Vector2f previous = vertices[n - 1].pos;
    size_t j = 0;
    while (j < n)
    {
        Vector2f e = vertices[j].pos;
        ++j;
        bool rowChange = false;
        while (j < n)
        {
            const Vector2f& d = vertices[j].pos;
            if (d.y != e.y)
            {
                rowChange = true;
                break;
            }
            // A horizontal run counts as one crossing: the largest x when the contour came upwards
            // into the row, the smallest when it came downwards.
            if ((d.x > e.x && e.y > previous.y) || (d.x < e.x && previous.y > e.y))
                e = d;
            ++j;
        }
        const int ex = int(e.x), ey = int(e.y);
        invertRow(ey, std::min(x0, ex), std::max(x0, ex));
        // The contour turns back to the row it came from, so this row is a local top or bottom and
        // not a crossing. A second flip undoes the first. rowChange also guarantees that j is a
        // valid index here.
        if (rowChange && previous.y != e.y && vertices[j].pos.y == previous.y)
            invertRow(ey, std::min(x0, ex), std::max(x0, ex));
        previous = e;
    }
    // The flipped ranges leave out their right end, so outline corners may still be set. Clearing
    // them keeps contour from starting on them again.
    for (const vertex& v : vertices)
    {
        int x = int(v.pos.x), y = int(v.pos.y);
        if (x >= 0 && y >= 0 && x < work.width && y < work.height)
            work.bits.reset(size_t(x) + size_t(work.width) * size_t(y));
    }
    return true;
}

// Delivers one outline per call and returns false when no bit is left in work. The vertices come
// out oriented by sign, and area is made positive.
bool SpriteMeshGenerator::contour(std::vector<vertex>& vertices, int& sign, float& area)
{
    for (;;)
    {
        vertices.clear();
        // First set bit in storage order: lowest row, then leftmost column.
        size_t first = size_t(-1);
        const size_t blocks = work.bits.num_blocks();
        const dynamic_bitset::block_type* words = work.bits.blocks();
        for (size_t b = 0; b < blocks; ++b)
            if (words[b] != 0)
            {
                first = b * dynamic_bitset::kBitsPerBlock + size_t(std::countr_zero(words[b]));
                break;
            }
        if (first == size_t(-1) || first >= work.bits.size())
            return false;
        const int sx = int(first % size_t(work.width)), sy = int(first / size_t(work.width));
        const Vector2f start{float(sx), float(sy)};
        // work has been inverted by earlier outlines, so the untouched mask decides: a start
        // corner that is solid means an outer path, otherwise a hole.
        sign = solid.test(sx, sy) ? '+' : '-';
        area = 0.0f;

        // The scan order leaves no set corner to the left of the start, so pretending to come from
        // there gives trace a valid first direction.
        Vector2f previous(start.x - 1.0f, start.y);
        Vector2f current = start;
        Vector2f next;
        for (;;)
        {
            vertices.push_back(vertex(current));
            if (!trace(previous, current, next))
                break;
            area += (current.x * next.y - current.y * next.x) / 2.0f;
            if (next == start)
                break;
            previous = current;
            current = next;
        }
        // Done before the area test, so that dropped outlines are erased too and the next scan
        // moves on.
        invmask(vertices);
        // A single pixel has 2 by 2 corners and area 1, so it is dropped; a block of 2 by 2 pixels
        // has area 4 and stays.
        if (std::fabs(area) < 4.0f)
        {
            area = 0.0f;
            continue;
        }
        if ((sign == '+' && area < 0.0f) || (sign == '-' && area > 0.0f))
            std::reverse(vertices.begin(), vertices.end());
        area = std::fabs(area);
        return true;
    }
}

// ---------------------------------------------------------------------------
// Contour optimisation

void SpriteMeshGenerator::path::fit(std::vector<int>& kept, int start, int end) const
{
    // The recursive split done with an explicit stack (contours can be long);
    // the order of kept indices is that of the recursion.
    const int n = count();
    // Picks the indices from start to end that keep the contour close to straight chords. The end
    // is stored but not the start, which the range before has stored already, so joined ranges
    // give no duplicates.
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(start, end);
    while (!stack.empty())
    {
        auto [s, e] = stack.back();
        stack.pop_back();
        if (e == s || e == (s + 1) % n)
        {
            kept.push_back(e);
            continue;
        }
        const Vector2f vs = vertices[size_t(s)].pos, ve = vertices[size_t(e)].pos;
        const Vector2f chord = ve - vs;
        float best = -1.0f;
        int bestIndex = s;
        for (int i = s;; i = (i + 1) % n)
        {
            float hh = std::fabs(SpriteCross(vertices[size_t(i)].pos - vs, chord));
            if (hh > best)
            {
                best = hh;
                bestIndex = i;
            }
            if (i == e)
                break;
        }
        // The cross product is distance times chord length, so this asks whether a point is more
        // than half a pixel off along the shorter axis. With chord (10, 0) the limit is 5: a point
        // 1 pixel off scores 10 and splits the range. The ends score 0, so the split point lies
        // strictly between them.
        if (best > std::max(std::fabs(chord.x), std::fabs(chord.y)) * 0.5f)
        {
            // The later half is pushed first so that the earlier half is popped first and the
            // indices come out in contour order.
            stack.emplace_back(bestIndex, e);
            stack.emplace_back(s, bestIndex);
        }
        else
            kept.push_back(e);
    }
}

// Cuts the contour into nearly straight runs, fits each run, then moves the vertices out by push
// along their normals. Fewer than 3 vertices are left as they are.
bool SpriteMeshGenerator::path::opt(float push)
{
    const int n = count();
    if (n < 3)
        return false;
    std::vector<int> corners;
    corners.push_back(0);
    unsigned flags = 0;
    int base = -1;
    for (int i = 0; i < n; ++i)
    {
        int code = SpriteDirectionCode(vertices[size_t((i + 1) % n)].pos - vertices[size_t(i)].pos);
        if (code < 0)
            continue;
        flags |= 1u << code;
        if (base < 0)
        {
            base = code;
            continue;
        }
        // A run may use its first direction and the two beside it, but no more than two different
        // codes. After 4, 4, 5 a 6 is a bend; 4, 5, 3 has no bend but three codes. Either one ends
        // the run at i.
        bool bend = code != (base + 7) % 8 && code != base && code != (base + 1) % 8;
        if (bend || std::popcount(flags) > 2)
        {
            flags = 0;
            corners.push_back(i);
            base = -1;
        }
    }
    std::vector<int> kept;
    const size_t m = corners.size();
    for (size_t k = 1; k <= m; ++k)
        fit(kept, corners[k - 1], corners[k % m]);

    std::vector<vertex> rebuilt;
    rebuilt.reserve(kept.size());
    for (int index : kept)
        rebuilt.push_back(vertex(vertices[size_t(index)].pos));
    vertices.swap(rebuilt);
    // All normals are computed before any vertex moves, because dec reads the neighbours'
    // positions.
    for (int i = 0; i < count(); ++i)
        dec(i);
    for (vertex& v : vertices)
        v.pos += v.normal * push;
    return true;
}

// Sums the unit normals of the two edges at the vertex and scales the result to length 1. When
// they cancel, as at a spike that doubles back, the normal is zero and a push leaves the vertex in
// place.
void SpriteMeshGenerator::path::dec(int index)
{
    if (count() < 3)
        return;
    const Vector2f p = at(index - 1).pos, c = at(index).pos, q = at(index + 1).pos;
    Vector2f sum = SpriteEdgeNormal(p, c) + SpriteEdgeNormal(c, q);
    float len = Magnitude(sum);
    at(index).normal = len <= 0.00001f ? Vector2f(0.0f, 0.0f) : sum / len;
}

// Stores on which side of the line between its neighbours a vertex lies. A turn of -1 means it
// sticks out from the solid: p (0, 0), c (1, 0), q (1, 1) gives h = -1. A turn of 1 means it is a
// dent.
void SpriteMeshGenerator::path::inf(int index)
{
    if (count() < 3)
        return;
    const Vector2f p = at(index - 1).pos, c = at(index).pos, q = at(index + 1).pos;
    float h = (c.x - p.x) * (p.y - q.y) + (c.y - p.y) * (q.x - p.x);
    // A vertex on the line itself has no side, so the direction from p to q decides, which makes
    // the result repeatable.
    bool clockwise = h > 0.0f || (h == 0.0f && ((p.y - q.y) < 0.0f || ((p.y - q.y) == 0.0f && (q.x - p.x) < 0.0f)));
    at(index).turn = clockwise ? 1 : -1;
}

// Taken after the push and clamped to the pixel block, because clip later cuts outer paths back to
// these bounds. An empty path gets all zeros.
void SpriteMeshGenerator::path::bbox()
{
    if (vertices.empty())
    {
        bounds[0] = bounds[1] = bounds[2] = bounds[3] = 0.0f;
        return;
    }
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (const vertex& v : vertices)
    {
        minX = std::min(minX, v.pos.x);
        minY = std::min(minY, v.pos.y);
        maxX = std::max(maxX, v.pos.x);
        maxY = std::max(maxY, v.pos.y);
    }
    auto clampTo = [](float value, float limit) { return value < 0.0f ? 0.0f : (value > limit ? limit : value); };
    bounds[0] = clampTo(minX, float(width));
    bounds[1] = clampTo(minY, float(height));
    bounds[2] = clampTo(maxX, float(width));
    bounds[3] = clampTo(maxY, float(height));
}

// ---------------------------------------------------------------------------
// Decimation

void SpriteMeshGenerator::path::cve_cost(int k)
{
    if (count() < 3)
        return;
    const Vector2f P = at(k - 1).pos, C = at(k).pos, N = at(k + 1).pos;
    // Twice the area of the triangle that filling this dent would add. A negative value would cut
    // into the solid, so the vertex gets -1, which min_cost skips.
    float x = SpriteCross(N - P, C - P);
    vertex& v = at(k);
    if (x > 0.0f || SpriteMeshAlmostZero(x))
        v.cost = x;
    else
        v.cost = -1.0f;
    v.shift = 0.0f;
}

// Prices the removal of a vertex that sticks out. Dropping it alone would cut off solid, so both
// neighbours slide along their normals by the same s until the line between them passes through C.
// For P (0, 0), C (2, -1), N (4, 0) and normals (-0.6, -0.8) and (0.6, -0.8), s is 1.25: the
// neighbours land on (-0.75, -1) and (4.75, -1), level with C.
void SpriteMeshGenerator::path::cvx_cost(int k)
{
    if (count() <= 4)
        return;
    const vertex& vp = at(k - 1);
    const vertex& vn = at(k + 1);
    const Vector2f P = vp.pos, C = at(k).pos, N = vn.pos, J = at(k - 2).pos, K = at(k + 2).pos;
    const Vector2f p = vp.normal, q = vn.normal;
    vertex& v = at(k);
    auto refuse = [&v]()
    {
        v.cost = -1.0f;
        v.shift = 0.0f;
    };
    float d = Dot(p, q);
    // Refuses neighbours whose normals are 90 degrees or more apart, and those with nearly equal
    // normals.
    if (d < 0.0f || SpriteMeshAlmostZero(d) || SpriteMeshAlmostOne(d))
        return refuse();
    // Coefficients of A s^2 - E s + F = 0, which says that C lies on the moved line. In the
    // example above A is -0.96, E is 2 and F is 4.
    float A = p.y * q.x - q.y * p.x;
    float E = (P.x - N.x) * p.y - (P.y - N.y) * p.x + (q.x - p.x) * (C.y - P.y) - (q.y - p.y) * (C.x - P.x);
    float F = (C.y - P.y) * (P.x - N.x) - (C.x - P.x) * (P.y - N.y);
    float s;
    // Without a square term the equation is linear, and dividing by A would blow up.
    if (std::fabs(A) < 0.00001f)
    {
        if (std::fabs(E) <= 0.00001f)
            return refuse();
        s = F / E;
        if (!(s > -1.0f))
            s = -1.0f;
    }
    else
    {
        float disc = E * E - 4.0f * A * F;
        if (disc < 0.0f)
            return refuse();
        float root = std::sqrt(disc);
        float r1 = (E + root) * (0.5f / A);
        float r2 = (E - root) * (0.5f / A);
        // Takes the smaller shift when both are positive, otherwise the larger. The example has
        // roots of about -3.33 and 1.25, so 1.25 wins.
        s = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!(s > 0.0f) && !SpriteMeshAlmostZero(s))
        return refuse();
    const Vector2f P2 = P + p * s, N2 = N + q * s;
    v.shift = s;
    // Twice the area of the four triangles added beside the moved neighbours, on the same scale as
    // cve_cost, so that min_cost can compare both kinds.
    v.cost = SpriteCross(K - N2, N - N2) + SpriteCross(N2 - C, N - C) + SpriteCross(P2 - J, P - J) + SpriteCross(C - P2, P - P2);
}

// Negative costs are barred from removal. Ties go to the lowest index, and -1 means that nothing
// can be removed.
int SpriteMeshGenerator::path::min_cost() const
{
    int best = -1;
    float bestValue = 0.0f;
    for (int i = 0; i < count(); ++i)
    {
        const vertex& v = vertices[size_t(i)];
        if (v.cost < 0.0f)
            continue;
        float value = v.cost + v.error;
        if (best < 0 || value < bestValue)
        {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

// Tests the segment a-b against the path as it stands now, before the removal. Touching counts as
// crossing.
bool SpriteMeshGenerator::path::self_intersect(const Vector2f& a, const Vector2f& b) const
{
    const int n = count();
    for (int i = 1; i <= n; ++i)
    {
        const Vector2f s = vertices[size_t(i - 1)].pos;
        const Vector2f e = vertices[size_t(i % n)].pos;
        // Edges that share an end with the segment would always seem to touch it.
        if (a == s || b == e || b == s || a == e)
            continue;
        float u = (a.y - s.y) * (e.x - s.x) - (a.x - s.x) * (e.y - s.y);
        float h = (e.y - s.y) * (b.x - a.x) - (e.x - s.x) * (b.y - a.y);
        float t = (b.x - a.x) * (a.y - s.y) - (b.y - a.y) * (a.x - s.x);
        if (std::fabs(h) < 0.00001f)
            continue;
        float ua = u / h, tb = t / h;
        if (ua >= 0.0f && ua <= 1.0f && tb >= 0.0f && tb <= 1.0f)
            return true;
    }
    return false;
}

// Removes the cheapest vertex that causes no crossing and queues the neighbours whose costs have
// changed. Above 4 vertices, the five indices from d - 2 to d + 2 are all different.
bool SpriteMeshGenerator::path::select()
{
    const int n = count();
    if (n <= 4)
        return false;
    // Each refused attempt bars one vertex, so n refusals use up the candidates and min_cost then
    // ends the loop.
    for (int attempt = 0; attempt <= n; ++attempt)
    {
        const int d = min_cost();
        if (d < 0)
            return false;
        const int ip = (d - 1 + n) % n, in = (d + 1) % n, ij = (d - 2 + n) % n, ik = (d + 2) % n;
        vertex& vd = vertices[size_t(d)];
        vertex& vp = vertices[size_t(ip)];
        vertex& vn = vertices[size_t(in)];
        if (vd.turn == -1)
        {
            const float s = vd.shift;
            const Vector2f P2 = vp.pos + vp.normal * s, N2 = vn.pos + vn.normal * s;
            if (self_intersect(vertices[size_t(ij)].pos, P2) || self_intersect(P2, N2) || self_intersect(N2, vertices[size_t(ik)].pos))
            {
                // Stays barred until a removal close by puts the vertex into dirty and its cost is
                // computed again.
                vd.cost = -1.0f;
                continue;
            }
            vp.pos = P2;
            vn.pos = N2;
            // The neighbours inherit the cost, so further removals at the same place grow dearer
            // and the loss spreads along the path.
            vp.error += vd.cost;
            vn.error += vd.cost;
            dirty.push_back(ij);
            dirty.push_back(ip);
            dirty.push_back(in);
            dirty.push_back(ik);
        }
        else
        {
            if (self_intersect(vp.pos, vn.pos))
            {
                vd.cost = -1.0f;
                continue;
            }
            vp.error += vd.cost;
            vn.error += vd.cost;
            dirty.push_back(ip);
            dirty.push_back(in);
        }
        vertices.erase(vertices.begin() + d);
        // The erase moved later vertices down by one, so queued indices past d must follow. d
        // itself is not in the list.
        for (int& index : dirty)
            if (index > d)
                --index;
        return true;
    }
    return false;
}

// Starts again from reference, so it can run repeatedly with different tolerances. A higher
// tolerance keeps fewer vertices, and paths of 4 or fewer are not thinned.
void SpriteMeshGenerator::path::simplify(float tolerance)
{
    vertices = reference;
    const int n = count();
    if (n > 4)
    {
        float t = std::clamp(tolerance, 0.0f, 1.0f);
        // NaN passes through the clamp, and it is the one value that differs from itself; it is
        // treated as 0.
        if (!(t == t))
            t = 0.0f;
        // With 20 vertices and t = 0.5 the target is 10; the floor of 5 holds even for t = 1.
        const int target = std::max(int((1.0f - t) * float(n)), 5);
        dirty.clear();
        for (int i = 0; i < n; ++i)
            dirty.push_back(i);
        for (;;)
        {
            // The count before this round's removal. The loop ends after the removal that began at
            // the target, so a target of 10 can leave 9 and the floor of 5 can leave 4.
            const int c = count();
            // Normals and turns of the whole list come first, because cvx_cost reads the normals
            // of neighbours that may be in the list too.
            for (int index : dirty)
            {
                dec(index);
                inf(index);
            }
            for (int index : dirty)
            {
                if (vertices[size_t(index)].turn == -1)
                    cvx_cost(index);
                else
                    cve_cost(index);
            }
            dirty.clear();
            if (!select())
                break;
            if (c <= target)
                break;
        }
        dirty.clear();
    }
    // Sliding vertices outwards can carry an outer path beyond its bounds. Holes are left
    // unclipped.
    if (sign == '+')
        clip();
}

// ---------------------------------------------------------------------------
// Clipping

bool SpriteMeshGenerator::path::clip_test(const Vector2f& point, int side) const
{
    // Points exactly on a bound count as inside.
    switch (side)
    {
    case kClipLeft:
        return point.x >= bounds[0];
    case kClipRight:
        return point.x <= bounds[2];
    case kClipTop:
        return point.y <= bounds[3];
    case kClipBottom:
        return point.y >= bounds[1];
    default:
        return true;
    }
}

// Needs one end inside and the other outside. From (1, 1) to (5, 3) with the right bound at 3, k
// is 0.5 and t is 0.5, which gives (3, 2).
Vector2f SpriteMeshGenerator::path::clip_isec(const Vector2f& a, const Vector2f& b, int side) const
{
    const Vector2f& inside = clip_test(a, side) ? a : b;
    double k = (double(b.y) - double(a.y)) / (double(b.x) - double(a.x));
    double t = double(inside.y) - double(inside.x) * k;
    if (side == kClipLeft || side == kClipRight)
    {
        double X = side == kClipLeft ? bounds[0] : bounds[2];
        return Vector2f(float(X), float(t + k * X));
    }
    double Y = side == kClipBottom ? bounds[1] : bounds[3];
    // A vertical edge has an infinite slope, so its x is kept. The left and right sides do not
    // meet this case, since their two ends differ in x.
    if (!std::isfinite(k))
        return Vector2f(inside.x, float(Y));
    return Vector2f(float((Y - t) / k), float(Y));
}

// Cuts the polygon at one side: each edge adds its end when that is inside, plus the crossing
// point when the edge passes the bound. A path wholly outside becomes empty, which later calls
// accept.
void SpriteMeshGenerator::path::clip_edge(int side)
{
    const int n = count();
    if (n == 0)
        return;
    std::vector<vertex> out;
    out.reserve(size_t(n) + 4);
    for (int i = 0; i < n; ++i)
    {
        const Vector2f e = vertices[size_t(i)].pos;
        const Vector2f f = vertices[size_t((i + 1) % n)].pos;
        const bool fIn = clip_test(f, side), eIn = clip_test(e, side);
        if (fIn)
        {
            if (!eIn)
                out.push_back(vertex(clip_isec(e, f, side)));
            out.push_back(vertex(f));
        }
        else if (eIn)
            out.push_back(vertex(clip_isec(e, f, side)));
    }
    vertices.swap(out);
}

void SpriteMeshGenerator::path::clip()
{
    clip_edge(kClipLeft);
    clip_edge(kClipRight);
    clip_edge(kClipBottom);
    clip_edge(kClipTop);
}

// ---------------------------------------------------------------------------
// The generator

float SpriteMeshGenerator::evaluateLOD(float area, float factor, int budget)
{
    // Larger shapes get a lower tolerance and keep more detail. Area 10000 with a budget of 10
    // gives 1 - 4.069 / 10, about 0.59. Without a budget the result is 1, which also avoids
    // dividing by zero.
    if (budget <= 0)
        return 1.0f;
    return std::clamp(1.0f - area * factor / float(budget), 0.0f, 1.0f);
}

// Replaces the earlier paths. A negative tolerance asks for one derived from the traced shapes,
// which is why the paths are all collected before the first is simplified.
void SpriteMeshGenerator::MakeShape(const ColorRGBA32* pixels, int w, int h, float tolerance, uint8_t alphaTolerance, bool holeDetection,
                                    int extrusion)
{
    paths.clear();
    solid = mask(pixels, w, h, alphaTolerance, extrusion);
    // contour uses up this copy; solid must stay whole to tell outer paths from holes.
    work = solid;
    if (solid.width == 0)
        return;

    std::vector<vertex> traced;
    int sign = 0;
    float a = 0.0f;
    float total = 0.0f;
    const float blockArea = float(w) * float(h);
    while (contour(traced, sign, a))
    {
        // The skipped hole has already been inverted in work, so solid islands inside it are still
        // found.
        if (sign == '-' && !holeDetection)
            continue;
        // With automatic tolerance, holes under a quarter of the block are filled: below 1024 for
        // a 64 by 64 block.
        if (sign == '-' && a < blockArea * 0.25f && tolerance < 0.0f)
            continue;
        total += sign == '+' ? a : -a;
        path p;
        p.width = w;
        p.height = h;
        p.sign = sign;
        p.area = a;
        p.vertices = traced;
        p.opt(1.0f);
        p.bbox();
        // Saved after fitting and pushing, as the starting point that simplify restores.
        p.reference = p.vertices;
        paths.push_back(std::move(p));
    }
    if (tolerance < 0.0f)
    {
        int budget = 0;
        // A simple polygon of n vertices makes n - 2 triangles; a hole counts as 2 whatever its
        // size.
        for (const path& p : paths)
            budget += p.sign == '-' ? 2 : p.count() - 2;
        tolerance = evaluateLOD(total, 0.00040690103f, budget);
    }
    for (path& p : paths)
        p.simplify(tolerance);
    // Rounds to the nearest whole pixel, with halves going up: 2.5 becomes 3 and -0.5 becomes 0.
    for (path& p : paths)
        for (vertex& v : p.vertices)
            v.pos = Vector2f(std::floor(v.pos.x + 0.5f), std::floor(v.pos.y + 0.5f));
}

// Cleans a copy and leaves the stored path alone. The index must be in range, as it is not
// checked.
SpriteMeshGenerator::path SpriteMeshGenerator::GetOptimizedPath(int index) const
{
    path p = paths[size_t(index)];
    ProcessVertices(p.vertices);
    return p;
}

// Joins the bounds taken before simplification, so the result does not depend on the tolerance.
// Without paths rect is left untouched.
bool SpriteMeshGenerator::FindBounds(Rectf& rect) const
{
    if (paths.empty())
        return false;
    float x0 = paths[0].bounds[0], y0 = paths[0].bounds[1], x1 = paths[0].bounds[2], y1 = paths[0].bounds[3];
    for (const path& p : paths)
    {
        x0 = std::min(x0, p.bounds[0]);
        y0 = std::min(y0, p.bounds[1]);
        x1 = std::max(x1, p.bounds[2]);
        y1 = std::max(y1, p.bounds[3]);
    }
    rect = Rectf(x0, y0, x1 - x0, y1 - y0);
    return true;
}

// Drops vertices that lie on the line between their neighbours. After a removal a stays put, so
// the next vertex is tested against the same start.
void ProcessVertices(std::vector<SpriteMeshGenerator::vertex>& v)
{
    size_t a = 0;
    while (a + 2 < v.size())
    {
        if (SpriteSegmentDistance(v[a + 1].pos, v[a].pos, v[a + 2].pos) <= kSpriteProcessDistance)
            v.erase(v.begin() + std::ptrdiff_t(a + 1));
        else
            ++a;
    }
    // The loop does not test the first and last vertices as middle points, so the seam of the
    // closed path is handled here.
    if (v.size() >= 3 && SpriteSegmentDistance(v[0].pos, v.back().pos, v[1].pos) <= kSpriteProcessDistance)
        v.erase(v.begin());
    if (v.size() >= 3 && SpriteSegmentDistance(v.back().pos, v[v.size() - 2].pos, v[0].pos) <= kSpriteProcessDistance)
        v.pop_back();
}

// ---------------------------------------------------------------------------
// Triangulation: the shared GLU driver, non-zero winding.

namespace
{
// Holds a reference and no copy, so the contours must outlive it.
class SpriteTessContours : public TessellationContours2D
{
public:
    explicit SpriteTessContours(std::vector<std::vector<Vector2f>>& contours) : m_Contours(contours) {}
    int GetContourCount() const override { return int(m_Contours.size()); }
    int GetPointCount(int contour) const override { return int(m_Contours[size_t(contour)].size()); }
    Vector2f GetPoint(int contour, int index) const override { return m_Contours[size_t(contour)][size_t(index)]; }

private:
    std::vector<std::vector<Vector2f>>& m_Contours;
};
} // namespace

// Cleans copies of the paths, triangulates them together, and turns the loose triangle corners
// into shared positions and indices. Two triangles forming a square go from 6 corners to 4
// positions and 6 indices.
void SpriteMeshGenerator::Decompose(std::vector<Vector2f>& positions, std::vector<int>& indices) const
{
    if (paths.empty())
        return;
    positions.clear();
    indices.clear();

    std::vector<std::vector<Vector2f>> contours;
    for (const path& p : paths)
    {
        std::vector<vertex> copy = p.vertices;
        ProcessVertices(copy);
        if (copy.empty())
            continue;
        contours.emplace_back();
        for (const vertex& v : copy)
            contours.back().push_back(v.pos);
    }
    std::vector<Vector2f> corners;
    // With non-zero winding an outer path counts +1 and a hole inside it -1, so the hole sums to 0
    // and stays open. On failure both outputs stay empty.
    if (!Tessellate2D(SpriteTessContours(contours), kTessellateNonZero2D, corners))
        return;

    const size_t triangleCorners = corners.size() - corners.size() % 3;
    for (size_t i = 0; i < triangleCorners; ++i)
    {
        const float x = corners[i].x, y = corners[i].y;
        int found = -1;
        // Searches all the positions so far, so the time grows with corners times positions.
        for (size_t k = 0; k < positions.size(); ++k)
            if (std::fabs(positions[k].x - x) <= 0.00001f && std::fabs(positions[k].y - y) <= 0.00001f)
            {
                found = int(k);
                break;
            }
        if (found < 0)
        {
            found = int(positions.size());
            positions.push_back(Vector2f(x, y));
        }
        indices.push_back(found);
    }
    // Rounded after merging, so corners were matched on the coordinates the triangulation
    // returned; the indices remain valid because no position is removed.
    for (Vector2f& p : positions)
        p = Vector2f(std::floor(p.x + 0.5f), std::floor(p.y + 0.5f));
}
