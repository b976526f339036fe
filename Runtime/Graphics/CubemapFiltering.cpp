/*
 * Filters cube maps held as six float faces: the mip chain blurs each level from the one above it
 * with a Gaussian in the angle, and the harmonic filter rebuilds a cube from 25 coefficients per
 * channel. Both work on directions, so the face tables and the texel mapping tie everything
 * together. A mip level first obtains its weight table and source directions, from a mutex-guarded
 * cache or from jobs, then filters bands of rows, then has its seams blended. Levels run in order,
 * because each reads the finished level before it.
 */
#include "Runtime/Graphics/CubemapFiltering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// The values take part in arithmetic. Touching edges run in opposite directions when they are
// equal or add up to 3 (left with bottom, right with top), and both FixupCubeEdges and
// DetermineFilterExtents test exactly that, so renumbering them would mirror the wrong seams.
enum
{
    kEdgeLeft = 0,
    kEdgeRight = 1,
    kEdgeTop = 2,
    kEdgeBottom = 3
};

// Per face: u axis, v axis, normal.
const float sgFace2DMapping[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
};

// Per face and edge: the neighbouring face and its touching edge.
const int sg_CubeNgh[6][4][2] = {
    {{4, kEdgeRight}, {5, kEdgeLeft}, {2, kEdgeRight}, {3, kEdgeRight}},
    {{5, kEdgeRight}, {4, kEdgeLeft}, {2, kEdgeLeft}, {3, kEdgeLeft}},
    {{1, kEdgeTop}, {0, kEdgeTop}, {5, kEdgeTop}, {4, kEdgeTop}},
    {{1, kEdgeBottom}, {0, kEdgeBottom}, {4, kEdgeBottom}, {5, kEdgeBottom}},
    {{1, kEdgeRight}, {0, kEdgeLeft}, {2, kEdgeBottom}, {3, kEdgeTop}},
    {{0, kEdgeRight}, {1, kEdgeLeft}, {2, kEdgeTop}, {3, kEdgeBottom}},
};

// The twelve seams, each named from one side only: faces 0 and 1 bring four edges each, faces 4
// and 5 their top and bottom. Listing a seam from its other side as well would run its blend
// twice.
const int sg_CubeEdgeList[12][2] = {{0, kEdgeLeft}, {0, kEdgeRight},  {0, kEdgeTop}, {0, kEdgeBottom}, {1, kEdgeLeft}, {1, kEdgeRight},
                                    {1, kEdgeTop},  {1, kEdgeBottom}, {4, kEdgeTop}, {4, kEdgeBottom}, {5, kEdgeTop},  {5, kEdgeBottom}};

// Per face: the cube corner at its upper-left, upper-right, lower-left and
// lower-right texel.
const int sg_CubeCornerList[6][4] = {{7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0}};

// A path along one face edge. Texel i of the edge, k texels deep, is the first texel plus i steps
// plus k inward steps: on the right edge of an 8-texel face, i = 2 and k = 3 give (7 - 3, 2) = (4,
// 2).
struct EdgeWalk
{
    int x, y;         // first texel
    int stepX, stepY; // along the edge
    int inX, inY;     // inward
};

// Walks from the upper or left end of the edge. The default case stands for the bottom edge, so
// any value other than the first three lands there.
EdgeWalk FaceWalk(int edge, int size)
{
    switch (edge)
    {
    case kEdgeLeft:
        return {0, 0, 0, 1, 1, 0};
    case kEdgeRight:
        return {size - 1, 0, 0, 1, -1, 0};
    case kEdgeTop:
        return {0, 0, 1, 0, 0, 1};
    default:
        return {0, size - 1, 1, 0, 0, -1};
    }
}

// The same edges from the far end, for seams whose two faces count in opposite directions. The
// inward step stays as in FaceWalk, since only the order along the edge changes.
EdgeWalk ReversedWalk(int edge, int size)
{
    switch (edge)
    {
    case kEdgeLeft:
        return {0, size - 1, 0, -1, 1, 0};
    case kEdgeRight:
        return {size - 1, size - 1, 0, -1, -1, 0};
    case kEdgeTop:
        return {size - 1, 0, -1, 0, 0, 1};
    default:
        return {size - 1, size - 1, -1, 0, 0, -1};
    }
}
} // namespace

// Inverse in spirit to VectToTexelCoord, but based on texel centres. The source directions and the
// destination centres of a level must use the same fix-up type, or the dot products in FilterRows
// compare two different mappings.
void TexelCoordToVect(int face, float u, float v, int size, float direction[3], int fixupType)
{
    // The half texel moves the point to the texel's centre: with size 8, columns 0 and 7 map to
    // -0.875 and 0.875, not to the face border.
    float U = 2.0f * (u + 0.5f) / static_cast<float>(size) - 1.0f;
    float V = 2.0f * (v + 0.5f) / static_cast<float>(size) - 1.0f;
    if (fixupType == kCubeFixupWarp && size > 1)
    {
        // The cubic term pushes the outermost centres exactly onto the face border, so touching
        // faces get equal directions there. With size 4, a = 16 / 27 and U = -0.75 gives -0.25 -
        // 0.75 = -1. Size 1 is kept out because n - 1 would be a zero divisor.
        const float n = static_cast<float>(size);
        const float a = n * n / ((n - 1.0f) * (n - 1.0f) * (n - 1.0f));
        U = a * U * U * U + U;
        V = a * V * V * V + V;
    }
    const float(&m)[3][3] = sgFace2DMapping[face];
    float length = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        direction[i] = U * m[0][i] + V * m[1][i] + m[2][i];
        length += direction[i] * direction[i];
    }
    // The normal enters with weight one and is perpendicular to both axes, so the length is at
    // least 1 and the division needs no zero check.
    length = std::sqrt(length);
    for (int i = 0; i < 3; ++i)
        direction[i] /= length;
}

// Projects the direction on the face of its largest component. The length does not matter, as that
// component is divided out, but a zero vector has nothing to divide by and must not be passed.
void VectToTexelCoord(const float direction[3], int size, int& face, int& u, int& v)
{
    const float ax = std::fabs(direction[0]), ay = std::fabs(direction[1]), az = std::fabs(direction[2]);
    float largest = 0.0f;
    if (ax >= ay && ax >= az)
    {
        face = direction[0] < 0.0f ? 1 : 0;
        largest = ax;
    }
    else if (ay >= az)
    {
        face = direction[1] < 0.0f ? 3 : 2;
        largest = ay;
    }
    else
    {
        face = direction[2] < 0.0f ? 5 : 4;
        largest = az;
    }
    const float(&m)[3][3] = sgFace2DMapping[face];
    float du = 0.0f, dv = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        du += direction[i] / largest * m[0][i];
        dv += direction[i] / largest * m[1][i];
    }
    // After the division du and dv lie in -1 to 1, and scaling by size - 1 keeps the index within
    // the face without a clamp: with size 8, -1 gives 0, 0 gives floor(3.5) = 3 and 1 gives 7.
    u = static_cast<int>(std::floor((du + 1.0f) * static_cast<float>(size - 1) * 0.5f));
    v = static_cast<int>(std::floor((dv + 1.0f) * static_cast<float>(size - 1) * 0.5f));
}

// The face number is ignored because the six faces have the same shape as seen from the centre. U
// and V are the texel's centre and d is half its width on a face that spans 2 units.
float TexelCoordSolidAngle(int, float u, float v, int size)
{
    const double U = 2.0 * (u + 0.5) / size - 1.0, V = 2.0 * (v + 0.5) / size - 1.0, d = 1.0 / size;
    // The signed solid angle of the rectangle from the face centre to (x, y). Adding and
    // subtracting it at the four texel corners leaves the texel's own share. For size 1 that is 4
    // * pi / 6 = 2 * pi / 3, a sixth of the sphere.
    auto A = [](double x, double y) { return std::atan2(x * y, std::sqrt(x * x + y * y + 1.0)); };
    return static_cast<float>(A(U - d, V - d) - A(U - d, V + d) - A(U + d, V - d) + A(U + d, V + d));
}

// Works in three steps: corners, then the remaining border texels, then a fading correction
// inward. Surfaces that differ in size or channel count are left untouched.
void FixupCubeEdges(CImageSurface cube[6], int fixupType, int fixupWidth)
{
    if (fixupType == kCubeFixupNone || fixupWidth == 0)
        return;
    const int size = cube[0].width;
    const int channels = cube[0].channels;
    for (int face = 1; face < 6; ++face)
        if (cube[face].width != size || cube[face].height != size || cube[face].channels != channels)
            return;
    // Warped directions already make the border texels of touching faces coincide, so there is
    // nothing to blend except at size 1, where TexelCoordToVect cannot warp.
    if (size < 1 || (fixupType == kCubeFixupWarp && size != 1))
        return;
    // A single texel belongs to every edge and corner of its face, so the six faces simply share
    // their average.
    if (size == 1)
    {
        for (int c = 0; c < channels; ++c)
        {
            float sum = 0.0f;
            for (int face = 0; face < 6; ++face)
                sum += cube[face].data[c];
            for (int face = 0; face < 6; ++face)
                cube[face].data[c] = sum / 6.0f;
        }
        return;
    }

    // Corners: the three texels that meet get their average.
    const int cornerX[4] = {0, size - 1, 0, size - 1};
    const int cornerY[4] = {0, 0, size - 1, size - 1};
    for (int corner = 0; corner < 8; ++corner)
    {
        float* texels[3] = {};
        int found = 0;
        // The corner table names each corner on three different faces, once per face, so the
        // search fills the three slots exactly and cannot run past them.
        for (int face = 0; face < 6 && found < 3; ++face)
            for (int k = 0; k < 4; ++k)
                if (sg_CubeCornerList[face][k] == corner)
                    texels[found++] = cube[face].GetSurfaceTexelPtr(cornerX[k], cornerY[k]);
        if (found != 3)
            continue;
        for (int c = 0; c < channels; ++c)
        {
            const float mean = (texels[0][c] + texels[1][c] + texels[2][c]) * (1.0f / 3.0f);
            for (float* texel : texels)
                texel[c] = mean;
        }
    }

    // Capping at half the face keeps the ramps from opposite edges apart: with size 8 and distance
    // 4 the left ramp reaches column 3 and the right one column 4.
    const int distance = std::min(fixupWidth, size / 2);
    for (const auto& entry : sg_CubeEdgeList)
    {
        const int face = entry[0], edge = entry[1];
        const int nface = sg_CubeNgh[face][edge][0], nedge = sg_CubeNgh[face][edge][1];
        const EdgeWalk a = FaceWalk(edge, size);
        // Texel i must name the same place on both faces, so the neighbour is walked backwards
        // where its edge runs the other way. Face 0 top (2) meets face 2 right (1): the sum is 3,
        // hence reversed.
        const EdgeWalk b = (nedge == edge || nedge + edge == 3) ? ReversedWalk(nedge, size) : FaceWalk(nedge, size);
        // The two end texels are skipped: they are shared by three faces and already hold the
        // three-way average, which a two-way average would undo.
        for (int i = 1; i < size - 1; ++i)
        {
            const int ax = a.x + a.stepX * i, ay = a.y + a.stepY * i;
            const int bx = b.x + b.stepX * i, by = b.y + b.stepY * i;
            float* ta = cube[face].GetSurfaceTexelPtr(ax, ay);
            float* tb = cube[nface].GetSurfaceTexelPtr(bx, by);
            for (int c = 0; c < channels; ++c)
            {
                const float mean = (ta[c] + tb[c]) * 0.5f;
                // The errors are taken before the border texels are overwritten, since the ramp
                // below needs them. They are equal and opposite, so each face moves towards the
                // other.
                const float ea = ta[c] - mean, eb = tb[c] - mean;
                ta[c] = tb[c] = mean;
                for (int k = 1; k < distance; ++k)
                {
                    // A smooth ramp that falls from 1 at the border to 0 at the full distance. For
                    // distance 4 the weights at k = 1, 2, 3 are 0.84375, 0.5 and 0.15625. The
                    // inward steps stay off every border texel, so seams already matched remain
                    // matched.
                    const double f = static_cast<double>(distance - k) / distance;
                    const double w = (3.0 - 2.0 * f) * f * f;
                    cube[face].GetSurfaceTexelPtr(ax + a.inX * k, ay + a.inY * k)[c] -= static_cast<float>(w * ea);
                    cube[nface].GetSurfaceTexelPtr(bx + b.inX * k, by + b.inY * k)[c] -= static_cast<float>(w * eb);
                }
            }
        }
    }
}

// ---------------------------------------------------------------- mip chain

namespace
{
const double kPi = 3.14159265358979323846;
// Entries are spread evenly over the cosine, from 0 (90 degrees) to 1 (no angle). The filling job
// and the look-up in FilterRows both scale by this length minus one and must agree.
const int kAngleTableLength = 4096;

// A box with inclusive bounds. Clear stores an inverted box, which Augment replaces with the first
// point and Clamp leaves empty, so a face that was never reached is recognised by Empty.
struct CBBoxInt32
{
    int minX, minY, maxX, maxY;
    void Clear()
    {
        minX = minY = 2147483647;
        maxX = maxY = -2147483647 - 1;
    }
    bool Empty() const { return maxX < minX || maxY < minY; }
    void Augment(int x, int y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    void Clamp(int lo, int hi)
    {
        minX = std::max(minX, lo);
        minY = std::max(minY, lo);
        maxX = std::min(maxX, hi);
        maxY = std::min(maxY, hi);
    }
};

// What the jobs of one level share. While preparing, a null normalizer or table tells the jobs to
// fill the own copy; before filtering both are set and only read. They may point into this very
// object, so it must stay in place until the level is done.
struct LevelFilter
{
    CImageSurface* source;
    CImageSurface* destination;
    // The level's look-ups: its own below, or the cache's.
    CImageSurface ownNormalizer[6];
    std::vector<float> ownTable;
    const CImageSurface* normalizer;
    const float* table;
    // Half the width of the search box in source texels; the box spans 2 * box + 1 texels before
    // clipping.
    int box;
    // Cosine of the cone's half-angle: a texel with a smaller dot product lies outside the cone.
    float threshold;
    bool solidAngle;
    int fixupType;
    int size;
    double tableSigmaFactor;
    // Each face's rows are cut into this many bands; a job filters one band
    // of one face.
    int bands;
};

// Preparing a level: the weight table in kTableChunks pieces, then each
// face's normaliser rows in the level's bands.
const int kTableChunks = 8;

// Collects candidate texels per face for one centre; FilterRows then tests each against the cone.
// The boxes must be cleared beforehand, because they are merely widened here.
void DetermineFilterExtents(const float centre[3], int size, int box, CBBoxInt32 extents[6])
{
    int face = 0, u = 0, v = 0;
    VectToTexelCoord(centre, size, face, u, v);
    extents[face].Augment(u - box, v - box);
    extents[face].Augment(u + box, v + box);
    extents[face].Clamp(0, size - 1);
    const int minU = extents[face].minX, minV = extents[face].minY, maxU = extents[face].maxX, maxV = extents[face].maxY;
    // How far the box sticks out past the left, right, top and bottom edge; zero or less means it
    // stays inside. With box 5 and u = 2, the left overhang is 3.
    const int overflow[4] = {box - u, (u + box) - (size - 1), box - v, (v + box) - (size - 1)};
    const int lo[4] = {minV, minV, minU, minU};
    const int hi[4] = {maxV, maxV, maxU, maxU};
    for (int edge = 0; edge < 4; ++edge)
    {
        const int a = overflow[edge];
        if (a <= 0)
            continue;
        const int nface = sg_CubeNgh[face][edge][0], nedge = sg_CubeNgh[face][edge][1];
        int l = lo[edge], h = hi[edge];
        // The span along the edge is mirrored when the neighbour counts the other way. Then l may
        // exceed h, which is harmless, as Augment takes the two corners in either order.
        if (nedge == edge || nedge + edge == 3)
        {
            l = (size - 1) - l;
            h = (size - 1) - h;
        }
        CBBoxInt32& b = extents[nface];
        switch (nedge)
        {
        case kEdgeLeft:
            b.Augment(0, l);
            b.Augment(a, h);
            break;
        case kEdgeRight:
            b.Augment(size - 1, l);
            b.Augment(size - 1 - a, h);
            break;
        case kEdgeTop:
            b.Augment(l, 0);
            b.Augment(h, a);
            break;
        default:
            b.Augment(l, size - 1);
            b.Augment(h, size - 1 - a);
            break;
        }
        b.Clamp(0, size - 1);
        // An overhang deeper than a whole face reaches the far side, so that face is taken in
        // full. Opposite faces are paired 0-1, 2-3 and 4-5, which the exclusive or swaps.
        if (a > size)
        {
            const int opposite = face ^ 1;
            extents[opposite].Augment(0, 0);
            extents[opposite].Augment(size - 1, size - 1);
        }
    }
}

// Writes only the given rows of one destination face and reads the level above, so bands can run
// at the same time. Needs at most four channels, the size of the accumulators, and the same
// channel count in source and destination.
void FilterRows(LevelFilter& filter, int face, int firstRow, int endRow)
{
    CImageSurface& dst = filter.destination[face];
    const int size = filter.source[0].width;
    const int channels = filter.source[0].channels;
    for (int row = firstRow; row < endRow; ++row)
        for (int x = 0; x < dst.width; ++x)
        {
            float centre[3];
            TexelCoordToVect(face, static_cast<float>(x), static_cast<float>(row), dst.width, centre, filter.fixupType);
            CBBoxInt32 extents[6];
            for (CBBoxInt32& box : extents)
                box.Clear();
            // The box is measured in source texels, hence the source size here, while the centre
            // direction was made with the destination's width.
            DetermineFilterExtents(centre, size, filter.box, extents);
            double accumulator[4] = {};
            double sum = 0.0;
            const float* table = filter.table;
            const float threshold = filter.threshold;
            for (int f = 0; f < 6; ++f)
            {
                if (extents[f].Empty())
                    continue;
                for (int y = extents[f].minY; y <= extents[f].maxY; ++y)
                {
                    // One row of the box in float sums (at most a few
                    // hundred texels), added to the double totals after.
                    const float* n = filter.normalizer[f].GetSurfaceTexelPtr(extents[f].minX, y);
                    const float* s = filter.source[f].GetSurfaceTexelPtr(extents[f].minX, y);
                    float row[4] = {}, rowSum = 0.0f;
                    for (int u = extents[f].minX; u <= extents[f].maxX; ++u, n += 4, s += channels)
                    {
                        // Both vectors have unit length, so this is the cosine of the angle
                        // between them.
                        const float d = n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2];
                        if (d < threshold)
                            continue;
                        // The half-angle is at most 90 degrees, so the threshold keeps d from
                        // being negative and the index in the table. A rounding excess over 1 is
                        // cut off by the conversion: 1.0000001 still gives entry 4095.
                        const float w = (filter.solidAngle ? n[3] : 1.0f) * table[static_cast<int>(d * (kAngleTableLength - 1))];
                        if (channels == 4)
                        {
                            row[0] += s[0] * w;
                            row[1] += s[1] * w;
                            row[2] += s[2] * w;
                            row[3] += s[3] * w;
                        }
                        else
                            for (int c = 0; c < channels; ++c)
                                row[c] += s[c] * w;
                        rowSum += w;
                    }
                    for (int c = 0; c < channels; ++c)
                        accumulator[c] += row[c];
                    sum += rowSum;
                }
            }
            float* out = dst.GetSurfaceTexelPtr(x, row);
            // Dividing by the summed weights keeps a constant image constant, however many texels
            // the cone caught. When it caught none, the source texel the centre falls on is
            // copied, which avoids dividing by zero.
            if (sum != 0.0)
            {
                for (int c = 0; c < channels; ++c)
                    out[c] = static_cast<float>(accumulator[c] / sum);
            }
            else
            {
                int sf = 0, su = 0, sv = 0;
                VectToTexelCoord(centre, size, sf, su, sv);
                const float* s = filter.source[sf].GetSurfaceTexelPtr(su, sv);
                for (int c = 0; c < channels; ++c)
                    out[c] = s[c];
            }
        }
}

// The look-ups depend only on the source size and fix-up type (normaliser
// cube) or the half-angle (weight table), so filtering keeps them: normaliser
// cubes up to 64 texels a side (at most a few MiB for every size and type)
// and up to 64 tables. Entries stay until the process ends, so a pointer
// taken under the lock stays valid.
const int kCachedNormalizerSize = 64;
// Below this many samples a level is filtered on the calling thread.
const int64_t kInlineSamples = 65536;
const size_t kCachedTables = 64;
// Guards both maps during look-up and insertion. The jobs read the entries without it, which works
// because stored entries are not modified and a map does not move its nodes when it grows.
std::mutex s_LookupCacheMutex;
std::map<std::pair<int, int>, std::unique_ptr<CImageSurface[]>> s_NormalizerCache;
std::map<double, std::vector<float>> s_TableCache;

// Rows [first, end) of band `band` of `bands` over `height` rows.
void BandRows(int band, int bands, int height, int& first, int& end)
{
    // Each band ends where the next begins, so no row is lost or done twice even if the division
    // is uneven: 10 rows in 4 bands give 0-2, 2-5, 5-7 and 7-10, ends excluded. The 64-bit product
    // avoids overflow.
    first = static_cast<int>(static_cast<int64_t>(height) * band / bands);
    end = static_cast<int>(static_cast<int64_t>(height) * (band + 1) / bands);
}

// Indices 0-7 fill 512 table entries each; later ones fill normaliser rows. The numbering is the
// same when one of the two came from the cache; its jobs just return. The own storage must be
// sized before the jobs start, as they write to separate parts of it without locking.
void PrepareLevelJob(void* userData, unsigned index)
{
    LevelFilter& filter = *static_cast<LevelFilter*>(userData);
    if (index < static_cast<unsigned>(kTableChunks))
    {
        if (filter.table != nullptr)
            return;
        const int first = kAngleTableLength * static_cast<int>(index) / kTableChunks;
        const int end = kAngleTableLength * (static_cast<int>(index) + 1) / kTableChunks;
        for (int i = first; i < end; ++i)
        {
            const double angle = std::acos(static_cast<double>(i) / (kAngleTableLength - 1));
            filter.ownTable[i] = static_cast<float>(std::exp(-angle * angle * filter.tableSigmaFactor));
        }
        return;
    }
    if (filter.normalizer != nullptr)
        return;
    const int job = static_cast<int>(index) - kTableChunks;
    const int face = job / filter.bands, size = filter.size;
    int first, end;
    BandRows(job % filter.bands, filter.bands, size, first, end);
    for (int y = first; y < end; ++y)
        for (int x = 0; x < size; ++x)
        {
            float* n = filter.ownNormalizer[face].GetSurfaceTexelPtr(x, y);
            // Fills the first three floats with the direction; the fourth holds the solid angle,
            // so that FilterRows gets both from one pointer.
            TexelCoordToVect(face, static_cast<float>(x), static_cast<float>(y), size, n, filter.fixupType);
            n[3] = TexelCoordSolidAngle(face, static_cast<float>(x), static_cast<float>(y), size);
        }
}

// The index counts bands face by face: with 4 bands per face, index 9 is band 1 of face 2.
void CubemapConvolutionJob(void* userData, unsigned index)
{
    LevelFilter& filter = *static_cast<LevelFilter*>(userData);
    const int face = static_cast<int>(index) / filter.bands;
    int first, end;
    BandRows(static_cast<int>(index) % filter.bands, filter.bands, filter.destination[face].height, first, end);
    FilterRows(filter, face, first, end);
}

// Runs count jobs on the job queue, or here without one (tools, early
// start-up), and waits for them.
void RunJobs(void (*job)(void*, unsigned), LevelFilter& filter, int count)
{
    if (HasJobSystem())
    {
        // The jobs hold a pointer to the caller's filter, a local variable there, so returning
        // before the fence completes would leave them reading a dead object.
        JobFence fence;
        ScheduleJobForEachInternal(fence, job, &filter, static_cast<uint32_t>(count), nullptr);
        CompleteFenceInternal(fence);
        return;
    }
    for (int i = 0; i < count; ++i)
        job(&filter, static_cast<unsigned>(i));
}
} // namespace

void FilterCubeMapMipChain(CImageSurface source[6], CImageSurface* destination, int mipCount, const CubemapgenOptions& options)
{
    for (int level = 0; level < mipCount; ++level)
    {
        const float start = static_cast<float>(level) / static_cast<float>(mipCount);
        const float end = static_cast<float>(level + 1) / static_cast<float>(mipCount);
        CImageSurface* dst = destination + level * 6;
        // Levels before the first fix-up mip use plain directions as well as unblended seams,
        // since this type is passed to both the mapping and FixupCubeEdges.
        const int fixupType = level < options.firstFixupMip ? kCubeFixupNone : options.fixupType;
        if (level == 0)
        {
            // The copy gets no seam fix-up and reports no progress; level 1 filters from it
            // exactly as given.
            for (int f = 0; f < 6; ++f)
                dst[f] = source[f];
            continue;
        }
        LevelFilter filter;
        filter.source = destination + (level - 1) * 6;
        filter.destination = dst;
        const int size = filter.source[0].width;
        const double texelAngle = std::atan2(1.0, static_cast<double>(filter.source[0].height)) * 180.0 / kPi;
        // The option array holds 16 angles, so deeper levels count as 0 and fall back to the texel
        // angle below.
        const double coneAngle = level < 16 ? options.coneAngles[level] : 0.0;
        // The cone never gets narrower than the texel angle or wider than a hemisphere. For a
        // 64-texel source the texel angle is about 0.895 degrees, so a cone of 20 degrees gives a
        // half-angle of 10.
        const double half = std::min(90.0, std::max(texelAngle, coneAngle / 2.0));
        // The Gaussian in the angle, indexed by its cosine, and the source's
        // directions and solid angles, made on the job queue.
        const double sigma = (half * kPi / 180.0) / 3.0;
        filter.tableSigmaFactor = 1.0 / (2.0 * sigma * sigma);
        filter.size = size;
        filter.fixupType = fixupType;
        const std::pair<int, int> normalizerKey(size, fixupType);
        {
            std::lock_guard<std::mutex> lock(s_LookupCacheMutex);
            auto cachedNormalizer = s_NormalizerCache.find(normalizerKey);
            filter.normalizer = cachedNormalizer != s_NormalizerCache.end() ? cachedNormalizer->second.get() : nullptr;
            auto cachedTable = s_TableCache.find(half);
            filter.table = cachedTable != s_TableCache.end() ? cachedTable->second.data() : nullptr;
        }
        // A few bands per face, so that the workers share a level without
        // waking for every row.
        const int workers = HasJobSystem() ? std::max(1, GetJobQueueThreadCount()) : 1;
        // Rounds up to about two jobs per worker over the six faces: 8 workers give 21 / 6 = 3
        // bands, or 18 jobs.
        const int bandsWanted = (workers * 2 + 5) / 6;
        if (filter.normalizer == nullptr || filter.table == nullptr)
        {
            if (filter.table == nullptr)
                filter.ownTable.resize(kAngleTableLength);
            if (filter.normalizer == nullptr)
                for (int f = 0; f < 6; ++f)
                    filter.ownNormalizer[f].Init(size, size, 4);
            // Capped by the source rows here, so that no band is empty; the count is set again
            // below from the destination's rows for the filtering itself.
            filter.bands = std::max(1, std::min(size, bandsWanted));
            RunJobs(PrepareLevelJob, filter, kTableChunks + 6 * filter.bands);
            // The look-ups were computed without the lock, so another thread may have stored the
            // same key meanwhile. Then emplace keeps the existing entry, and the pointer taken
            // from its result is valid either way.
            std::lock_guard<std::mutex> lock(s_LookupCacheMutex);
            if (filter.table == nullptr)
            {
                // The own table serves when the cache is full; it lives as long as the level's
                // filter, which is long enough for the jobs.
                filter.table = filter.ownTable.data();
                if (s_TableCache.size() < kCachedTables)
                    filter.table = s_TableCache.emplace(half, filter.ownTable).first->second.data();
            }
            if (filter.normalizer == nullptr)
            {
                filter.normalizer = filter.ownNormalizer;
                if (size <= kCachedNormalizerSize)
                {
                    // A copy goes into the cache because the own surfaces disappear with this
                    // level's filter.
                    std::unique_ptr<CImageSurface[]> kept(new CImageSurface[6]);
                    for (int f = 0; f < 6; ++f)
                        kept[f] = filter.ownNormalizer[f];
                    filter.normalizer = s_NormalizerCache.emplace(normalizerKey, std::move(kept)).first->second.get();
                }
            }
        }
        const float scale = options.filterSizeScale;
        // Turns the half-angle into texels: 10 / 0.895 is about 11.2, so 12 at scale 1. The scale
        // divides, so a larger one shrinks the box, and it must be above zero. A maximum of zero
        // or less means no cap.
        int box = static_cast<int>(std::ceil(half / (scale * texelAngle)));
        if (options.maxFilterBox > 0)
            box = std::min(box, options.maxFilterBox);
        filter.box = std::max(box, 1);
        filter.threshold = static_cast<float>(std::cos(half * kPi / 180.0));
        filter.solidAngle = options.useSolidAngle;
        // Every face's bands in one batch: the faces only read the level
        // above. A small level (the samples of all its texels, bounded by the
        // box or the whole cube) runs here: waking the workers costs more.
        const int64_t texels = 6 * static_cast<int64_t>(dst[0].width) * dst[0].height;
        const int64_t window = std::min<int64_t>(static_cast<int64_t>(2 * filter.box + 1) * (2 * filter.box + 1), 6LL * size * size);
        // An 8 x 8 destination with box 1 takes 384 * 9 = 3456 samples and runs here; a 32 x 32
        // one with box 12 takes 6144 * 625 = 3840000 and goes to the queue.
        const bool small = texels * window < kInlineSamples;
        filter.bands = small ? 1 : std::max(1, std::min(dst[0].height, bandsWanted));
        // With one band per face, the job index equals the face number.
        if (small)
            for (int job = 0; job < 6; ++job)
                CubemapConvolutionJob(&filter, static_cast<unsigned>(job));
        else
            RunJobs(CubemapConvolutionJob, filter, 6 * filter.bands);
        // Called on the calling thread, six times in a row once the level's rows are done. With 5
        // mips, level 1 reports from about 0.233 up to 0.4.
        if (options.progress != nullptr)
            for (int f = 0; f < 6; ++f)
                options.progress(start + (end - start) * (static_cast<float>(f + 1) / 6.0f), options.userData);
        // Changes texels of neighbouring faces together, so it has to wait until every band has
        // finished, and must come before the next level reads this one.
        FixupCubeEdges(dst, fixupType, options.fixupWidth);
    }
}

void EvalSHBasis(const float direction[3], double coefficients[kSHCoefficientCount])
{
    const double x = direction[0], y = direction[1], z = direction[2];
    const double length = std::sqrt(x * x + y * y + z * z);
    // A zero vector is treated as pointing along positive z. The clamp keeps rounding from making
    // the square root's argument negative.
    const double cosTheta = length > 0.0 ? std::clamp(z / length, -1.0, 1.0) : 1.0;
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    const double phi = std::atan2(y, x);
    // Associated Legendre polynomials P_l^m(cos theta) with the
    // Condon-Shortley phase, by the usual recurrences.
    double legendre[kSHBandCount][kSHBandCount] = {};
    legendre[0][0] = 1.0;
    // The diagonal comes first, then the entries just below it, then the higher bands, since each
    // recurrence reads the results of the one before. Entries with m above l stay zero and are not
    // used.
    for (int m = 1; m < kSHBandCount; ++m)
        legendre[m][m] = -(2 * m - 1) * sinTheta * legendre[m - 1][m - 1];
    for (int m = 0; m + 1 < kSHBandCount; ++m)
        legendre[m + 1][m] = (2 * m + 1) * cosTheta * legendre[m][m];
    for (int m = 0; m < kSHBandCount; ++m)
        for (int l = m + 2; l < kSHBandCount; ++l)
            legendre[l][m] = ((2 * l - 1) * cosTheta * legendre[l - 1][m] - (l + m - 1) * legendre[l - 2][m]) / (l - m);
    auto factorial = [](int n)
    {
        double f = 1.0;
        for (int i = 2; i <= n; ++i)
            f *= i;
        return f;
    };
    for (int l = 0; l < kSHBandCount; ++l)
        for (int m = -l; m <= l; ++m)
        {
            const int am = std::abs(m);
            // Scales each function so that its square integrates to 1 over the sphere: band 0
            // becomes sqrt(1 / (4 * pi)), about 0.2821.
            const double k = std::sqrt((2 * l + 1) / (4.0 * kPi) * factorial(l - am) / factorial(l + am));
            double value = k * legendre[l][am];
            // A positive m takes the cosine and a negative m the sine of the same Legendre term.
            // For l = 1, m = 1 the result is about -0.4886 * x, stored at index 1 + 1 + 1 = 3.
            if (m > 0)
                value *= std::sqrt(2.0) * std::cos(m * phi);
            else if (m < 0)
                value *= std::sqrt(2.0) * std::sin(am * phi);
            coefficients[l * l + l + m] = value;
        }
}

// Runs in two passes, first summing the whole source into the projection and then evaluating it
// for each destination texel, so the two cubes may differ in size.
void SHFilterCubeMap(CImageSurface source[6], CImageSurface destination[6], bool solidAngleWeights, int fixupType)
{
    // The factors of a clamped cosine lobe divided by pi. Band 0 keeps its full weight, which
    // preserves the average, and band 3 drops out entirely.
    static const double kSHBandFactor[kSHBandCount] = {1.0, 2.0 / 3.0, 1.0 / 4.0, 0.0, -1.0 / 24.0};
    double projection[kSHCoefficientCount][4] = {};
    double total = 0.0;
    double basis[kSHCoefficientCount];
    const int size = source[0].width;
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                float direction[3];
                TexelCoordToVect(f, static_cast<float>(x), static_cast<float>(y), size, direction, fixupType);
                const double weight = solidAngleWeights ? TexelCoordSolidAngle(f, static_cast<float>(x), static_cast<float>(y), size) : 1.0;
                EvalSHBasis(direction, basis);
                const float* texel = source[f].GetSurfaceTexelPtr(x, y);
                // Channels the source lacks keep a projection of zero, so they come out as zero in
                // a destination that has them.
                const int channels = std::min(source[f].channels, 4);
                for (int i = 0; i < kSHCoefficientCount; ++i)
                    for (int c = 0; c < channels; ++c)
                        projection[i][c] += texel[c] * basis[i] * weight;
                total += weight;
            }
    // Without any weight, as for an empty source, the destination keeps its contents and the
    // division below is avoided.
    if (total <= 0.0)
        return;
    // Makes the weights add up to the full sphere, whether they were solid angles or plain ones:
    // six unweighted 2 x 2 faces sum to 24, giving 4 * pi / 24.
    const double normalise = 4.0 * kPi / total;
    for (int f = 0; f < 6; ++f)
    {
        const int width = destination[f].width;
        const int channels = std::min(destination[f].channels, 4);
        for (int y = 0; y < destination[f].height; ++y)
            for (int x = 0; x < width; ++x)
            {
                float direction[3];
                TexelCoordToVect(f, static_cast<float>(x), static_cast<float>(y), width, direction, fixupType);
                EvalSHBasis(direction, basis);
                float* texel = destination[f].GetSurfaceTexelPtr(x, y);
                for (int c = 0; c < channels; ++c)
                {
                    double sum = 0.0;
                    for (int l = 0; l < kSHBandCount; ++l)
                        for (int i = l * l; i < (l + 1) * (l + 1); ++i)
                            sum += projection[i][c] * normalise * basis[i] * kSHBandFactor[l];
                    texel[c] = static_cast<float>(sum);
                }
            }
    }
}
