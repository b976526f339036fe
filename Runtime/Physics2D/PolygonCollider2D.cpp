/*
 * Turns the paths of a polygon collider into convex Box2D shapes and supplies default outlines for
 * a new or reset collider. CreateInternal drives the build: ExtractConvexShapes maps the paths
 * through the collider's matrix, tessellates them together, joins the triangles into larger convex
 * pieces and checks each piece before the library sees it. The shapes live in one temporary block
 * that must last until FinalizeCreate returns and is then released. Pieces are kept
 * counter-clockwise throughout, which the joining and convexity tests depend on. Failures are
 * recorded as error states on the collider.
 */
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Sprites/Tessellate2D.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Graphics/GameObjectBounds.h"

namespace
{
// A squared distance, so points may lie up to 1000000 units from the origin.
constexpr float kMaxPointDistanceSq = 1e12f;

// Presents the mapped paths to the tessellator through its contour interface. Indexes are not
// checked, so they must stay below the reported counts.
class MappedContours2D : public TessellationContours2D
{
public:
    std::vector<std::vector<Vector2f>> contours;
    int GetContourCount() const override { return int(contours.size()); }
    int GetPointCount(int contour) const override { return int(contours[size_t(contour)].size()); }
    Vector2f GetPoint(int contour, int index) const override { return contours[size_t(contour)][size_t(index)]; }
};

// Twice the signed area of the triangle o, a, b: positive when it runs counter-clockwise, zero
// when the points are in line. For (0,0), (1,0), (0,1) it gives 1.
float Cross2D(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool IsConvexPiece(const std::vector<int>& piece, const std::vector<Vector2f>& points)
{
    const size_t n = piece.size();
    for (size_t i = 0; i < n; ++i)
    {
        // Each corner is tested with its two successors, wrapping at the end. The piece must be
        // counter-clockwise; the small negative tolerance lets straight corners and rounding
        // errors pass as convex.
        if (Cross2D(points[size_t(piece[i])], points[size_t(piece[(i + 1) % n])], points[size_t(piece[(i + 2) % n])]) < -1e-6f)
            return false;
    }
    return true;
}

// Joins two pieces across the edge they share (a → b in `first`, b → a in
// `second`) when the result is convex and has at most 8 points.
bool TryMerge(const std::vector<int>& first, const std::vector<int>& second, const std::vector<Vector2f>& points, std::vector<int>& merged)
{
    // The two shared corners count once in the join, hence the minus 2: pieces of 7 and 3 points
    // give 8 and may join, 8 and 3 give 9 and may not.
    if (first.size() + second.size() - 2 > static_cast<size_t>(b2_maxPolygonVertices))
        return false;
    const size_t n = first.size(), m = second.size();
    for (size_t i = 0; i < n; ++i)
    {
        const int a = first[i], b = first[(i + 1) % n];
        for (size_t j = 0; j < m; ++j)
        {
            // Both pieces run counter-clockwise, so a shared edge appears in opposite directions
            // in them.
            if (second[j] != b || second[(j + 1) % m] != a)
                continue;
            // For {0,1,2} and {0,2,3} the shared edge is 2 to 0 in the first piece. The first loop
            // then yields 0, 1, 2 and the second adds 3, giving {0,1,2,3}.
            merged.clear();
            for (size_t k = 0; k < n; ++k)
                merged.push_back(first[(i + 1 + k) % n]); // b … a
            for (size_t k = 2; k < m; ++k)
                merged.push_back(second[(j + k) % m]); // after a, up to before b
            // The first shared edge found decides the answer. When this is false, `merged` holds
            // the rejected join and must not be used.
            return IsConvexPiece(merged, points);
        }
    }
    return false;
}

// Triangles to convex pieces: neighbours are joined while the join stays
// convex and within the library's point limit.
std::vector<std::vector<int>> MergeTriangles(const std::vector<Vector2f>& corners, std::vector<Vector2f>& points)
{
    std::vector<std::vector<int>> pieces;
    // Gives equal corners the same index, so that TryMerge can recognise a shared edge by
    // comparing indexes. The comparison is exact: corners that differ at all stay separate and
    // their triangles do not join there.
    auto indexOf = [&points](const Vector2f& p)
    {
        for (size_t i = 0; i < points.size(); ++i)
        {
            if (points[i].x == p.x && points[i].y == p.y)
                return int(i);
        }
        points.push_back(p);
        return int(points.size() - 1);
    };
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
    {
        std::vector<int> triangle = {indexOf(corners[t]), indexOf(corners[t + 1]), indexOf(corners[t + 2])};
        const float area = Cross2D(points[size_t(triangle[0])], points[size_t(triangle[1])], points[size_t(triangle[2])]);
        // A triangle without area has no winding and would add nothing to the shape.
        if (area == 0.0f)
            continue;
        // Swapping two corners turns a clockwise triangle counter-clockwise, as TryMerge and
        // IsConvexPiece require.
        if (area < 0.0f)
            std::swap(triangle[1], triangle[2]);
        pieces.push_back(std::move(triangle));
    }
    std::vector<int> merged;
    bool changed = true;
    // The scan restarts after every join, because the grown piece may now fit neighbours that were
    // refused before. Each join removes one piece, so the loop ends.
    while (changed)
    {
        changed = false;
        for (size_t i = 0; i < pieces.size() && !changed; ++i)
        {
            for (size_t j = i + 1; j < pieces.size(); ++j)
            {
                if (TryMerge(pieces[i], pieces[j], points, merged))
                {
                    pieces[i] = merged;
                    // Since j is greater than i, erasing it does not move the piece just stored at
                    // i.
                    pieces.erase(pieces.begin() + std::ptrdiff_t(j));
                    changed = true;
                    break;
                }
            }
        }
    }
    return pieces;
}
} // namespace

PolygonCollider2D::PolygonCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

// The library's polygon rules, checked before it is asked to build one.
bool PolygonCollider2D::ValidatePolygonShape(const b2Vec2* points, int count)
{
    // The upper bound also protects the fixed arrays below, which hold b2_maxPolygonVertices
    // entries.
    if (count < 3 || count > b2_maxPolygonVertices)
        return false;

    // Weld points closer than 0.05 to one already kept.
    b2Vec2 kept[b2_maxPolygonVertices];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < n; ++j)
        {
            if (b2DistanceSquared(points[i], kept[j]) < 0.0025f)
            {
                unique = false;
                break;
            }
        }
        if (unique)
            kept[n++] = points[i];
    }
    // Welding may have left fewer points than came in, so the minimum is tested again.
    if (n < 3)
        return false;

    // The rightmost point (the lower one among equals) starts the hull.
    int start = 0;
    // An extreme point is certain to lie on the hull, so the wrapping can start there and finish
    // on returning to it.
    for (int i = 1; i < n; ++i)
    {
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    }

    // Gift wrapping.
    int hull[b2_maxPolygonVertices];
    int m = 0;
    int h = start;
    for (;;)
    {
        // Rounding could keep the walk from meeting its start again; this stops it before the hull
        // array overflows.
        if (m == b2_maxPolygonVertices)
            return false;
        hull[m++] = h;
        int e = 0;
        for (int j = 1; j < n; ++j)
        {
            // The current point cannot be its own successor, and its zero-length edge would make
            // every cross product 0.
            if (e == h)
            {
                e = j;
                continue;
            }
            const b2Vec2 r = kept[e] - kept[h];
            const b2Vec2 v = kept[j] - kept[h];
            const float c = b2Cross(r, v);
            // A point to the right of the line from h to e replaces e, so the hull comes out
            // counter-clockwise. With h at (1,0) and e at (0,0), the point (1,1) gives -1 and
            // takes over. Among points in line the farthest wins, which drops those in between.
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
                e = j;
        }
        if (e == start)
            break;
        h = e;
    }
    // Points that all lie on one line give a hull of two and are refused here.
    if (m < 3)
        return false;

    // The area as the library computes it, from the first hull point (the
    // same operations in the same order, so both make the same decision; an
    // area taken from the origin loses its precision far from it).
    const b2Vec2 reference = kept[hull[0]];
    float area = 0.0f;
    for (int i = 0; i < m; ++i)
    {
        const b2Vec2& a = kept[hull[i]];
        const b2Vec2& b = kept[hull[(i + 1) % m]];
        if (b2DistanceSquared(a, b) <= 1.4210855e-14f)
            return false;
        const b2Vec2 e1 = (a - reference) - (reference - reference);
        const b2Vec2 e2 = (b - reference) - (reference - reference);
        area += 0.5f * b2Cross(e1, e2);
    }
    // Overflowed coordinates and slivers with almost no area both fail. The points (0,0), (1,0),
    // (0,1) give 0.5 and pass.
    return std::isfinite(area) && area > 1.1920929e-7f;
}

template <class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points", static_cast<TransferMetaFlags>(0x10));
}

IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)

Object* PolygonCollider2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(PolygonCollider2D, label)(label, mode);
}

void PolygonCollider2D::RegisterClass()
{
    // The class number 60 must match the one in RegisterClass_PolygonCollider2D below.
    Object::RegisterClass(60, 53, "PolygonCollider2D", sizeof(PolygonCollider2D), PRODUCE, false, true);
}

void PolygonCollider2D::InitializeClass()
{
    // Lets data saved with the key "m_Poly" load into m_Points.
    RegisterAllowNameConversion("PolygonCollider2D", "m_Poly", "m_Points");
}

void RegisterClass_PolygonCollider2D()
{
    RegisterInitializeClassCallback(60, PolygonCollider2D::RegisterClass, PolygonCollider2D::InitializeClass, nullptr, nullptr);
}

void PolygonCollider2D::Reset()
{
    Collider2D::Reset();
    // A pentagon of radius 1 around the origin. The last argument is false, so no fixtures are
    // rebuilt here.
    CreatePrimitive(5, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), false);
}

void PolygonCollider2D::SmartReset()
{
    // The outline is fitted to the other components of the game object, so without one the points
    // stay unchanged.
    if (GetGameObjectPtr() == nullptr)
        return;
    if (const SpriteRenderer* renderer = GetGameObject().QueryComponent<SpriteRenderer>())
    {
        if (Sprite* sprite = renderer->GetSprite())
        {
            m_Points.GenerateFrom(sprite, Vector2f(0.0f, 0.0f), 0.25f, 200, true);
            // A sprite that yields no path falls through to the pentagon below.
            if (m_Points.GetPathCount() > 0)
                return;
        }
    }
    float s = 1.0f;
    Vector2f o(0.0f, 0.0f);
    AABB bounds;
    if (CalculateLocalAABB(GetGameObject(), bounds))
    {
        // The larger half-size becomes the radius: extents of 2 and 0.5 give a pentagon of radius
        // 2 about the bounds' centre.
        s = std::max(bounds.GetExtent().x, bounds.GetExtent().y);
        // Written as a negated test so that NaN is replaced by 1 as well as zero.
        if (!(s > 0.0f))
            s = 1.0f;
        o = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
    }
    CreatePrimitive(5, Vector2f(s, s), o, false);
}

void PolygonCollider2D::CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset, bool recreate)
{
    Polygon2D::TPath path(kMemPhysics2D);
    if (sides > 0)
    {
        const float step = 2.0f * 3.14159265f / static_cast<float>(sides);
        float angle = 0.0f;
        for (int i = 0; i < sides; ++i)
        {
            // Sine for x and cosine for y put the first point at the top and go clockwise: 4 sides
            // at scale 1 give about (0,1), (1,0), (0,-1), (-1,0). The direction does not matter,
            // since MergeTriangles orients the triangles itself.
            path.push_back(Vector2f(std::sin(angle) * scale.x + offset.x, std::cos(angle) * scale.y + offset.y));
            angle += step;
        }
    }
    // All earlier paths are replaced by this one; with sides of 0 or less it is an empty path.
    m_Points.SetPathCount(1);
    m_Points.SetPath(0, path);
    if (recreate)
        RecreateCollider(true, nullptr);
}

// Writes the mapped path to `out`, which needs room for as many points as the path has, and
// returns how many were kept. One point that is not finite or lies too far out rejects the whole
// path with 0.
int PolygonCollider2D::TransformPoints(const Polygon2D::TPath& path, const Matrix4x4f& matrix, const Vector2f& offset, b2Vec2* out)
{
    int written = 0;
    for (const Vector2f& p : path)
    {
        // The offset is added before the matrix applies, so it is scaled and rotated along with
        // the points.
        const Vector3f mapped = matrix.MultiplyPoint3(Vector3f(p.x + offset.x, p.y + offset.y, 0.0f));
        if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y) || !std::isfinite(mapped.z) ||
            mapped.x * mapped.x + mapped.y * mapped.y + mapped.z * mapped.z > kMaxPointDistanceSq)
            return 0;
        const b2Vec2 point(mapped.x, mapped.y);
        // Each point is compared with the last one kept, so a run of near-duplicates collapses to
        // its first point.
        if (written > 0 && b2DistanceSquared(point, out[written - 1]) <= kMinPointDistanceSq)
            continue;
        out[written++] = point;
    }
    return written;
}

// Fills `shapes` with pointers into one block and returns that block, which the caller must hand
// to ReleaseConvexShapes. Null means that nothing was built and nothing needs releasing.
void* PolygonCollider2D::ExtractConvexShapes(dynamic_array<b2Shape*>& shapes, const Matrix4x4f& matrix)
{
    shapes.clear();
    MappedContours2D contours;
    std::vector<b2Vec2> scratch;
    bool added = false;
    for (const Polygon2D::TPath& path : m_Points.GetPaths())
    {
        if (path.size() < 3)
            continue;
        scratch.resize(path.size());
        const int count = TransformPoints(path, matrix, m_Offset, scratch.data());
        // A path that TransformPoints rejects goes in as an empty contour, and the other paths are
        // still used.
        contours.contours.emplace_back();
        for (int i = 0; i < count; ++i)
            contours.contours.back().push_back(Vector2f(scratch[size_t(i)].x, scratch[size_t(i)].y));
        added = true;
    }
    if (!added)
        return nullptr;

    std::vector<Vector2f> corners;
    // All paths are tessellated in one call, so that under the odd rule a path nested inside
    // another cuts a hole instead of adding a second solid.
    if (!Tessellate2D(contours, kTessellateOdd2D, corners) || corners.empty())
        return nullptr;
    std::vector<Vector2f> points;
    const std::vector<std::vector<int>> pieces = MergeTriangles(corners, points);
    if (pieces.empty())
        return nullptr;

    // Room for every piece is reserved up front, so the block never moves and the pointers stored
    // in `shapes` stay valid.
    b2PolygonShape* block = static_cast<b2PolygonShape*>(ORVIK_MALLOC(kMemTempAlloc, sizeof(b2PolygonShape) * pieces.size()));
    int built = 0;
    for (const std::vector<int>& piece : pieces)
    {
        b2Vec2 taken[b2_maxPolygonVertices];
        int n = 0;
        for (int index : piece)
        {
            const b2Vec2 p(points[size_t(index)].x, points[size_t(index)].y);
            // Runs of nearly equal points are thinned before the check. The array cannot overflow,
            // because TryMerge keeps a piece within the library's point limit.
            if (n > 0 && b2DistanceSquared(p, taken[n - 1]) <= kMinPointDistanceSq)
                continue;
            taken[n++] = p;
        }
        if (n < 3 || !ValidatePolygonShape(taken, n))
        {
            // A refused piece is dropped and flagged, while the rest of the collider is still
            // built.
            SetErrorState(kRemovedShapes);
            continue;
        }
        // The slot index advances for accepted pieces alone, so the shapes sit side by side at the
        // start of the block.
        b2PolygonShape* shape = new (&block[built++]) b2PolygonShape();
        shape->Set(taken, n);
        shapes.push_back(shape);
    }
    if (built == 0)
    {
        // Released here because the caller gets null and would have no block to free.
        ReleaseConvexShapes(block);
        return nullptr;
    }
    return block;
}

// Frees the memory without running destructors. The pointers collected in `shapes` are invalid
// afterwards.
void PolygonCollider2D::ReleaseConvexShapes(void* block)
{
    // The pieces hold no resources of their own.
    ORVIK_FREE(kMemTempAlloc, block);
}

void PolygonCollider2D::CreateInternal(Rigidbody2D* excluded)
{
    if (!HasGameObjectActive())
        return;
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() < 3)
    {
        SetErrorState(kNoShapes);
        return;
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    // Supplies the body to attach to and the matrix that takes path points into its space.
    CalculateColliderTransformation(&body, matrix, excluded);
    dynamic_array<b2Shape*> shapes(kMemTempAlloc);
    void* block = ExtractConvexShapes(shapes, matrix);
    if (block == nullptr)
    {
        SetErrorState(kNoShapes);
        return;
    }
    b2FixtureDef def;
    FinalizeCreate(matrix, def, body, &shapes);
    // Box2D clones a shape when it creates a fixture, so the temporary block can go once
    // FinalizeCreate has returned, but not before.
    ReleaseConvexShapes(block);
}
