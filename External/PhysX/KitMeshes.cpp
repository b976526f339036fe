// Collision meshes: cooking into the layer's own format, reading it back
// (every count and index checked against the bytes before use), the meshes'
// library shapes and their ray tests.
//
// The cooked format, in the host's byte order: a header (the tag, the
// format's version, the kind, the counts), then the welded vertices (three
// floats each), the 16-bit triangles, the remap (one source triangle index
// per triangle) and the hull's vertices.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitLibrary.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxCooking.h"

namespace physx
{
namespace
{
const uint8_t kCookedTag[4] = {'O', 'V', 'C', 'M'};
const uint32_t kCookedVersion = 1;
const uint32_t kConvexKind = 1;
const uint32_t kTriangleKind = 2;
// Cooking and reading both hold to this limit, so a hull cooked here passes the count check when
// it is read back.
const uint32_t kMostHullVertices = 256;
// 16-bit indices name at most this many vertices.
const uint32_t kMostVertices = 65536;
// At three indices each this is 50331648 entries, which still fits the int sizes of the library's
// arrays.
const uint32_t kMostTriangles = 1u << 24;
// A hull's margin outside its faces in the library.
const float kHullMargin = 0.01f;
// Cooked bytes are read in pieces of this size, so that a stream shorter
// than its counts claim fails before much is taken.
const uint32_t kReadPiece = 1u << 16;

// Written and read as raw bytes, so the order and width of the fields are part of the format.
// Changing them calls for a new kCookedVersion.
struct CookedHeader
{
    uint8_t tag[4];
    uint32_t version;
    uint32_t kind;
    uint32_t vertexCount;
    uint32_t triangleCount;
    uint32_t sourceTriangleCount;
    uint32_t hullVertexCount;
};

bool WriteAll(PxOutputStream& stream, const void* data, uint64_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        // The stream takes a 32-bit size, so a larger block is split. A short write ends the
        // attempt and leaves what was already written in the stream.
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(size, 1u << 30));
        if (stream.write(bytes, piece) != piece)
            return false;
        bytes += piece;
        size -= piece;
    }
    return true;
}

// The description's points, each finite; false when there are none or the
// array cannot be read.
bool ReadPoints(const PxBoundedData& points, btAlignedObjectArray<btVector3>& out, const char* operation)
{
    // The count is limited before anything is allocated, and the limit is what lets indices be
    // stored in 16 bits.
    if (points.count == 0 || points.data == nullptr || points.stride < 3 * sizeof(float) || points.count > kMostVertices)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: the points are missing, too many or not three floats apart.", operation);
        return false;
    }
    out.resize(static_cast<int>(points.count));
    const uint8_t* base = static_cast<const uint8_t*>(points.data);
    for (uint32_t i = 0; i < points.count; ++i)
    {
        float xyz[3];
        // Copied byte by byte because the caller's stride need not keep the floats aligned.
        std::memcpy(xyz, base + static_cast<size_t>(i) * points.stride, sizeof(xyz));
        if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: point %u is not finite.", operation, i);
            return false;
        }
        out[static_cast<int>(i)] = btVector3(xyz[0], xyz[1], xyz[2]);
    }
    return true;
}

// At most `limit` of the hull's vertices, the extreme ones along directions
// spread over the sphere.
void ReduceHull(const btAlignedObjectArray<btVector3>& vertices, uint32_t limit, btAlignedObjectArray<btVector3>& out)
{
    out.clear();
    btAlignedObjectArray<int> chosen;
    const float golden = 2.39996323f;
    for (uint32_t k = 0; k < limit; ++k)
    {
        // Directions lie on evenly spaced heights and turn by a fixed angle from one to the next,
        // which spreads them over the sphere. With a limit of 4 the heights are 0.75, 0.25, -0.25
        // and -0.75.
        const float y = 1.0f - 2.0f * (static_cast<float>(k) + 0.5f) / static_cast<float>(limit);
        const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        const btVector3 direction(r * std::cos(golden * k), y, r * std::sin(golden * k));
        // Starting from index 0 needs at least one vertex. The caller reduces only hulls that hold
        // more vertices than the limit.
        int best = 0;
        for (int i = 1; i < vertices.size(); ++i)
            if (vertices[i].dot(direction) > vertices[best].dot(direction))
                best = i;
        // The search returns the size when nothing is found. One vertex can be the farthest along
        // several directions, so the result may hold fewer than the limit.
        if (chosen.findLinearSearch(best) == chosen.size())
        {
            chosen.push_back(best);
            out.push_back(vertices[best]);
        }
    }
}

template <class T> T* AllocateArray(uint64_t count, const char* what)
{
    // An empty request and a failed allocation both give null, so callers that treat null as
    // failure must ask for at least one element. The memory is raw: no constructors run.
    if (count == 0)
        return nullptr;
    return static_cast<T*>(KitAllocate(static_cast<size_t>(count * sizeof(T)), what, __FILE_NAME__, __LINE__));
}

// The whole cooked record of the stream: its header checked, then exactly
// the bytes its counts need; false (nothing kept) when the stream ends first
// or a count is out of range.
struct CookedRecord
{
    CookedHeader header;
    uint8_t* body = nullptr;
    uint64_t bodySize = 0;
    // The record owns the body, so the readers can return early without freeing it. Pass it by
    // reference, because a copy would free the same bytes a second time.
    ~CookedRecord() { KitFree(body); }
};

bool ReadRecord(PxInputStream& stream, uint32_t kind, CookedRecord& record, const char* operation)
{
    CookedHeader& h = record.header;
    if (stream.read(&h, sizeof(h)) != sizeof(h) || std::memcmp(h.tag, kCookedTag, sizeof(kCookedTag)) != 0)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: the data is not a cooked mesh.", operation);
        return false;
    }
    // The kind is matched against what the caller wants, so a cooked triangle mesh is refused by
    // the convex reader and the other way round.
    if (h.version != kCookedVersion || h.kind != kind)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: the cooked mesh is of version %u, kind %u.", operation, h.version, h.kind);
        return false;
    }
    const bool convex = kind == kConvexKind;
    // Counts that belong to the other kind must be zero. The limits also bound the body's size
    // before any of it is allocated.
    const bool countsFit =
        convex ? (h.vertexCount == 0 && h.triangleCount == 0 && h.hullVertexCount >= 1 && h.hullVertexCount <= kMostHullVertices)
               : (h.vertexCount >= 3 && h.vertexCount <= kMostVertices && h.triangleCount >= 1 && h.triangleCount <= kMostTriangles &&
                  h.sourceTriangleCount >= 1 && h.sourceTriangleCount <= kMostTriangles && h.hullVertexCount == 0);
    if (!countsFit)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: the cooked mesh's counts are out of range.", operation);
        return false;
    }
    // Per vertex three floats, per triangle three 16-bit indices and one 32-bit remap entry. The
    // sum is taken in 64 bits, so the limits above keep it far from overflowing.
    const uint64_t size =
        uint64_t(h.vertexCount) * 12u + uint64_t(h.triangleCount) * 6u + uint64_t(h.triangleCount) * 4u + uint64_t(h.hullVertexCount) * 12u;
    record.bodySize = size;
    uint64_t capacity = 0, read = 0;
    while (read < size)
    {
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(size - read, kReadPiece));
        if (read + piece > capacity)
        {
            // Capacity doubles but stops at the full size. For 200000 bytes it goes 65536, 131072,
            // 200000, and the last piece of 3392 bytes fits without growing.
            const uint64_t grown = std::min<uint64_t>(size, std::max<uint64_t>(capacity * 2, read + piece));
            uint8_t* bigger = AllocateArray<uint8_t>(grown, "cooked mesh");
            if (bigger == nullptr)
                return false;
            // The bytes read so far move over before the old block is freed. If the larger block
            // cannot be had, the record still owns the old one and frees it.
            if (read > 0)
                std::memcpy(bigger, record.body, static_cast<size_t>(read));
            KitFree(record.body);
            record.body = bigger;
            capacity = grown;
        }
        if (stream.read(record.body + read, piece) != piece)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: the cooked mesh ends before its counts do.", operation);
            return false;
        }
        read += piece;
    }
    return true;
}

// Finite floats only; the bounds of the points.
bool CopyPoints(const uint8_t* bytes, uint32_t count, PxVec3* out, PxVec3& lo, PxVec3& hi)
{
    // The bounds start inside out so that the first point sets both ends. With a count of 0 they
    // would stay that way; ReadRecord guarantees at least one point.
    lo = PxVec3(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    hi = -lo;
    for (uint32_t i = 0; i < count; ++i)
    {
        float xyz[3];
        std::memcpy(xyz, bytes + static_cast<size_t>(i) * 12u, sizeof(xyz));
        if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
            return false;
        out[i] = PxVec3(xyz[0], xyz[1], xyz[2]);
        for (int a = 0; a < 3; ++a)
        {
            lo[a] = std::min(lo[a], out[i][a]);
            hi[a] = std::max(hi[a], out[i][a]);
        }
    }
    return true;
}

PxVec3 ScaleOf(const PxMeshScale& scale)
{
    return scale.scale;
}

// Takes a point or direction from the scaled frame back to the mesh's own. No component of b may
// be zero.
PxVec3 Divide(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.x / b.x, a.y / b.y, a.z / b.z);
}

// A normal of the unscaled mesh as it points in the scaled frame.
PxVec3 ScaledNormal(const PxVec3& normal, const PxVec3& scale)
{
    // Normals scale by the inverse of what points do. With scale (2, 1, 1) the normal of a 45
    // degree slope, (0.707, 0.707, 0), becomes (0.447, 0.894, 0), still at right angles to the
    // stretched face.
    PxVec3 n = Divide(normal, scale);
    const float length = n.magnitude();
    return length > 0.0f ? n * (1.0f / length) : PxVec3(0.0f, 1.0f, 0.0f);
}

// The nearest front-face hit among the triangles the tree walks past.
struct NearestFrontFace final : public btTriangleCallback
{
    NearestFrontFace(const btVector3& origin_, const btVector3& dir_, float maxT_, bool mirrored_)
        : origin(origin_), dir(dir_), maxT(maxT_), mirrored(mirrored_)
    {
    }
    void processTriangle(btVector3* triangle, int, int triangleIndex) override
    {
        const btVector3 e1 = triangle[1] - triangle[0];
        const btVector3 e2 = triangle[2] - triangle[0];
        btVector3 n = e1.cross(e2);
        // A mirroring scale reverses the winding, so the normal of the scaled edges points
        // opposite to the one computed here. Turning it keeps the front-face test in step with the
        // scaled mesh.
        if (mirrored)
            n = -n;
        // Back faces are not hit.
        if (n.dot(dir) >= 0.0f)
            return;
        const btVector3 p = dir.cross(e2);
        // Equals minus the product of dir and the unturned normal, so it is positive for a plain
        // front face and negative for a mirrored one. Hence the magnitude is tested and the sign
        // kept for the division.
        const float det = e1.dot(p);
        if (std::fabs(det) < 1e-20f)
            return;
        const float inverse = 1.0f / det;
        const btVector3 s = origin - triangle[0];
        const float u = s.dot(p) * inverse;
        if (u < 0.0f || u > 1.0f)
            return;
        const btVector3 q = s.cross(e1);
        const float v = dir.dot(q) * inverse;
        if (v < 0.0f || u + v > 1.0f)
            return;
        // For the triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25, 0.25, 1) along -z, det
        // is 1, u and v are 0.25 and t is 1.
        const float t = e2.dot(q) * inverse;
        // Of two hits at the same t the first one reported stays.
        if (t < 0.0f || t > maxT || (found && t >= bestT))
            return;
        found = true;
        bestT = t;
        bestU = u;
        bestV = v;
        bestFace = static_cast<uint32_t>(triangleIndex);
        // Kept at full length; KitRaycastTriangleMesh normalises the winner once.
        bestNormal = n;
    }

    btVector3 origin, dir;
    float maxT;
    bool mirrored;
    bool found = false;
    // bestU and bestV are the weights of the triangle's second and third vertex; the first has 1 -
    // u - v.
    float bestT = 0.0f, bestU = 0.0f, bestV = 0.0f;
    uint32_t bestFace = 0;
    btVector3 bestNormal{0.0f, 1.0f, 0.0f};
};

// The raycast callback the tree takes, handing each triangle on.
struct RayOverTree final : public btTriangleCallback
{
    explicit RayOverTree(NearestFrontFace& nearest_) : nearest(nearest_) {}
    void processTriangle(btVector3* triangle, int part, int index) override { nearest.processTriangle(triangle, part, index); }
    // Held by reference, so the result object must outlive the walk.
    NearestFrontFace& nearest;
};
} // namespace

// ---- the meshes

KitMeshUsers::KitMeshUsers(KitPhysics& physics) : m_PhysicsLink(this), m_Physics(physics)
{
    // The mesh joins the physics object's list as it is built, so a mesh that is dropped halfway
    // through reading is also on the list.
    m_Physics.AddMesh(*this);
}

// Does no unlinking. RemoveUser and ReleaseAllMeshes take the mesh off the list before they call
// Free.
KitMeshUsers::~KitMeshUsers() {}

void KitMeshUsers::RemoveUser()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last user and
    // exactly one thread sees it. Free destroys the object, so nothing may touch it afterwards.
    if (m_Users.fetch_sub(1) == 1)
    {
        m_Physics.ForgetMesh(*this);
        Free();
    }
}

KitConvexMesh::~KitConvexMesh()
{
    KitFree(m_Vertices);
    KitFree(m_Planes);
}

void KitConvexMesh::Free()
{
    // Deletes through the concrete type, which the base class does not know.
    KitDelete(this);
}

KitTriangleMesh::~KitTriangleMesh()
{
    // The order matters: the tree refers to the array, and the array points into the vertex and
    // triangle buffers without a copy. Users go before what they use.
    LibraryDelete(m_Tree);
    LibraryDelete(m_Array);
    KitFree(m_Vertices);
    KitFree(m_Triangles);
    KitFree(m_Remap);
}

void KitTriangleMesh::Free()
{
    KitDelete(this);
}

void KitPhysics::AddMesh(KitMeshUsers& mesh)
{
    std::lock_guard<std::mutex> lock(m_MeshMutex);
    // The list is a ring with m_Meshes as its head, so inserting before the head appends at the
    // end.
    mesh.m_PhysicsLink.InsertBefore(m_Meshes);
}

void KitPhysics::ForgetMesh(KitMeshUsers& mesh)
{
    std::lock_guard<std::mutex> lock(m_MeshMutex);
    mesh.m_PhysicsLink.Unlink();
}

uint32_t KitPhysics::CountMeshes(bool convex) const
{
    std::lock_guard<std::mutex> lock(m_MeshMutex);
    uint32_t count = 0;
    // The ring ends where it began, at the head, which is not a mesh and must not be asked for its
    // owner.
    for (const KitLink* link = m_Meshes.next; link != &m_Meshes; link = link->next)
        count += link->Owner<KitMeshUsers>()->IsConvex() == convex;
    return count;
}

void KitPhysics::ReleaseAllMeshes()
{
    // Frees the meshes whatever their user counts are, so no shape may use one after this.
    while (true)
    {
        KitMeshUsers* mesh = nullptr;
        {
            // The lock covers only the unlinking and is released before Free. The list is read
            // afresh on every turn, so no link is kept across the unlocked part.
            std::lock_guard<std::mutex> lock(m_MeshMutex);
            if (!m_Meshes.IsLinked())
                return;
            mesh = m_Meshes.next->Owner<KitMeshUsers>();
            mesh->m_PhysicsLink.Unlink();
        }
        mesh->Free();
    }
}

PxConvexMesh* KitPhysics::createConvexMesh(PxInputStream& stream)
{
    return KitReadConvexMesh(*this, stream);
}

PxTriangleMesh* KitPhysics::createTriangleMesh(PxInputStream& stream)
{
    return KitReadTriangleMesh(*this, stream);
}

// ---- cooking

bool KitCookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream)
{
    const char* operation = "cookConvexMesh";
    if (!(desc.flags & PxConvexFlag::eCOMPUTE_CONVEX) || desc.vertexLimit < 4 || desc.vertexLimit > kMostHullVertices)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: the hull is computed only, with a vertex limit of 4 to 256.", operation);
        return false;
    }
    btAlignedObjectArray<btVector3> points;
    if (!ReadPoints(desc.points, points, operation))
        return false;
    btConvexHullComputer hull;
    hull.compute(&points[0].x(), sizeof(btVector3), points.size(), 0.0f, 0.0f);
    // These are the hull's corners; points inside it are already gone, so the limit below applies
    // to corners alone.
    btAlignedObjectArray<btVector3> kept = hull.vertices;
    if (static_cast<uint32_t>(kept.size()) > desc.vertexLimit)
    {
        btAlignedObjectArray<btVector3> reduced;
        ReduceHull(hull.vertices, desc.vertexLimit, reduced);
        btConvexHullComputer again;
        // The hull is computed again because the reduced set is a new body with faces of its own.
        again.compute(&reduced[0].x(), sizeof(btVector3), reduced.size(), 0.0f, 0.0f);
        kept = again.vertices;
    }
    if (kept.size() == 0)
    {
        KIT_ERROR(PxErrorCode::eINTERNAL_ERROR, "%s: the points make no hull.", operation);
        return false;
    }
    CookedHeader header;
    std::memcpy(header.tag, kCookedTag, sizeof(kCookedTag));
    header.version = kCookedVersion;
    header.kind = kConvexKind;
    header.vertexCount = 0;
    header.triangleCount = 0;
    header.sourceTriangleCount = 0;
    // Must agree with the number of vertices written below, since the reader sizes the body from
    // it.
    header.hullVertexCount = static_cast<uint32_t>(std::min<int>(kept.size(), static_cast<int>(desc.vertexLimit)));
    if (!WriteAll(stream, &header, sizeof(header)))
        return false;
    for (uint32_t i = 0; i < header.hullVertexCount; ++i)
    {
        // The library's vectors carry a fourth float that the format does not store.
        const float xyz[3] = {kept[static_cast<int>(i)].x(), kept[static_cast<int>(i)].y(), kept[static_cast<int>(i)].z()};
        if (!WriteAll(stream, xyz, sizeof(xyz)))
            return false;
    }
    return true;
}

bool KitCookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream)
{
    const char* operation = "cookTriangleMesh";
    btAlignedObjectArray<btVector3> points;
    if (!ReadPoints(desc.points, points, operation))
        return false;
    const bool sixteen = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    const uint32_t indexSize = sixteen ? 2u : 4u;
    // The stride must hold three whole indices: 6 bytes for 16-bit indices, 12 for 32-bit ones.
    if (desc.triangles.count == 0 || desc.triangles.count > kMostTriangles || desc.triangles.data == nullptr ||
        desc.triangles.stride < 3 * indexSize)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: the triangles are missing, too many or not three indices apart.", operation);
        return false;
    }
    // Triangles that repeat an index are dropped; the remap names each kept
    // triangle's source.
    btAlignedObjectArray<uint16_t> triangles;
    btAlignedObjectArray<uint32_t> remap;
    const uint8_t* base = static_cast<const uint8_t*>(desc.triangles.data);
    const bool flip = (desc.flags & PxMeshFlag::eFLIPNORMALS) != 0;
    for (uint32_t i = 0; i < desc.triangles.count; ++i)
    {
        uint32_t index[3];
        const uint8_t* at = base + static_cast<size_t>(i) * desc.triangles.stride;
        for (int k = 0; k < 3; ++k)
        {
            if (sixteen)
            {
                uint16_t value;
                std::memcpy(&value, at + k * 2, 2);
                index[k] = value;
            }
            else
                std::memcpy(&index[k], at + k * 4, 4);
            // Checked against the point count, which is at most 65536, so the narrowing to 16 bits
            // further down loses nothing.
            if (index[k] >= desc.points.count)
            {
                KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: triangle %u names vertex %u of %u.", operation, i, index[k],
                          desc.points.count);
                return false;
            }
        }
        // The test goes by index, not by position, so triangles whose different vertices coincide
        // are kept. A kept triangle also proves at least three points, the minimum the reader
        // accepts.
        if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2])
            continue;
        if (flip)
            std::swap(index[1], index[2]);
        for (uint32_t k : index)
            triangles.push_back(static_cast<uint16_t>(k));
        // One entry per kept triangle, against three indices. If source triangle 1 of three is
        // dropped, the remap is 0, 2.
        remap.push_back(i);
    }
    if (remap.size() == 0)
    {
        KIT_ERROR(PxErrorCode::eINTERNAL_ERROR, "%s: no triangle has three different vertices.", operation);
        return false;
    }
    CookedHeader header;
    std::memcpy(header.tag, kCookedTag, sizeof(kCookedTag));
    header.version = kCookedVersion;
    header.kind = kTriangleKind;
    header.vertexCount = desc.points.count;
    header.triangleCount = static_cast<uint32_t>(remap.size());
    header.sourceTriangleCount = desc.triangles.count;
    header.hullVertexCount = 0;
    if (!WriteAll(stream, &header, sizeof(header)))
        return false;
    // The points go out in the source order, dropped triangles or not, so the indices need no
    // renumbering.
    for (int i = 0; i < points.size(); ++i)
    {
        const float xyz[3] = {points[i].x(), points[i].y(), points[i].z()};
        if (!WriteAll(stream, xyz, sizeof(xyz)))
            return false;
    }
    // The reader steps through the body by position, so the triangles must come before the remap.
    return WriteAll(stream, &triangles[0], uint64_t(triangles.size()) * 2u) && WriteAll(stream, &remap[0], uint64_t(remap.size()) * 4u);
}

// ---- reading

KitConvexMesh* KitReadConvexMesh(KitPhysics& physics, PxInputStream& stream)
{
    const char* operation = "createConvexMesh";
    CookedRecord record;
    if (!ReadRecord(stream, kConvexKind, record, operation))
        return nullptr;
    const uint32_t count = record.header.hullVertexCount;
    PxVec3* vertices = AllocateArray<PxVec3>(count, "convex mesh");
    PxVec3 lo, hi;
    if (vertices == nullptr || !CopyPoints(record.body, count, vertices, lo, hi))
    {
        KitFree(vertices);
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: a hull vertex is not finite.", operation);
        return nullptr;
    }
    // The face planes, from the hull of the vertices.
    btConvexHullComputer hull;
    // The planes are not stored in the file; they are derived here from the vertices, so the two
    // cannot disagree.
    hull.compute(&vertices[0].x, sizeof(PxVec3), static_cast<int>(count), 0.0f, 0.0f);
    // Room for one plane is asked for even without faces, because an empty request returns null
    // and would pass for a failed allocation.
    float* planes = AllocateArray<float>(uint64_t(std::max(hull.faces.size(), 1)) * 4u, "convex mesh planes");
    if (planes == nullptr)
    {
        KitFree(vertices);
        return nullptr;
    }
    uint32_t planeCount = 0;
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // Newell's normal over the face's loop.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = first;
        btVector3 normal(0.0f, 0.0f, 0.0f);
        // Face and edge indices refer to the hull's own vertex array, whose order can differ from
        // the stored vertices.
        const btVector3 anchor = hull.vertices[first->getSourceVertex()];
        int guard = 0;
        do
        {
            const btVector3& a = hull.vertices[edge->getSourceVertex()];
            const btVector3& b = hull.vertices[edge->getTargetVertex()];
            // The sum is a vector along the normal with twice the face's area as its length: a
            // unit square gives 2. Using the whole loop keeps it steady when neighbouring edges
            // are nearly in line.
            normal += (a - anchor).cross(b - anchor);
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && ++guard < hull.edges.size());
        const float length = normal.length();
        // Faces without area give no direction and are left out, so planeCount can be below the
        // number of faces.
        if (!(length > 0.0f))
            continue;
        normal /= length;
        planes[planeCount * 4 + 0] = normal.x();
        planes[planeCount * 4 + 1] = normal.y();
        planes[planeCount * 4 + 2] = normal.z();
        // A plane is stored as normal and offset, and KitRaycastConvexMesh reads a positive n.p -
        // offset as outside.
        planes[planeCount * 4 + 3] = normal.dot(anchor);
        ++planeCount;
    }
    // Created last, so that the failures above have just plain arrays to free. From here on the
    // mesh owns them.
    KitConvexMesh* mesh = KIT_NEW(KitConvexMesh, physics);
    if (mesh == nullptr)
    {
        KitFree(vertices);
        KitFree(planes);
        return nullptr;
    }
    mesh->m_Vertices = vertices;
    mesh->m_VertexCount = count;
    mesh->m_Planes = planes;
    mesh->m_PlaneCount = planeCount;
    mesh->m_BoundsMin = lo;
    mesh->m_BoundsMax = hi;
    return mesh;
}

KitTriangleMesh* KitReadTriangleMesh(KitPhysics& physics, PxInputStream& stream)
{
    const char* operation = "createTriangleMesh";
    CookedRecord record;
    if (!ReadRecord(stream, kTriangleKind, record, operation))
        return nullptr;
    const CookedHeader& h = record.header;
    KitTriangleMesh* mesh = KIT_NEW(KitTriangleMesh, physics);
    if (mesh == nullptr)
        return nullptr;
    // The mesh owns its arrays as soon as they are assigned, so later failures hand back the mesh
    // instead of freeing them one by one.
    mesh->m_VertexCount = h.vertexCount;
    mesh->m_TriangleCount = h.triangleCount;
    mesh->m_Vertices = AllocateArray<PxVec3>(h.vertexCount, "triangle mesh vertices");
    mesh->m_Triangles = AllocateArray<uint16_t>(uint64_t(h.triangleCount) * 3u, "triangle mesh triangles");
    mesh->m_Remap = AllocateArray<uint32_t>(h.triangleCount, "triangle mesh remap");
    if (mesh->m_Vertices == nullptr || mesh->m_Triangles == nullptr || mesh->m_Remap == nullptr)
    {
        mesh->release();
        return nullptr;
    }
    const uint8_t* at = record.body;
    if (!CopyPoints(at, h.vertexCount, mesh->m_Vertices, mesh->m_BoundsMin, mesh->m_BoundsMax))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: a vertex is not finite.", operation);
        mesh->release();
        return nullptr;
    }
    at += uint64_t(h.vertexCount) * 12u;
    std::memcpy(mesh->m_Triangles, at, size_t(h.triangleCount) * 6u);
    at += uint64_t(h.triangleCount) * 6u;
    std::memcpy(mesh->m_Remap, at, size_t(h.triangleCount) * 4u);
    // Must come before the tree is built, because the library reads vertices through these indices
    // without checking them.
    for (uint32_t i = 0; i < h.triangleCount; ++i)
    {
        const uint16_t* t = mesh->m_Triangles + size_t(i) * 3u;
        if (t[0] >= h.vertexCount || t[1] >= h.vertexCount || t[2] >= h.vertexCount || mesh->m_Remap[i] >= h.sourceTriangleCount)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: triangle %u names a vertex or source past its count.", operation, i);
            mesh->release();
            return nullptr;
        }
    }
    // The library's tree, built once for every shape of the mesh.
    btIndexedMesh part;
    // The library keeps these pointers and copies nothing, so the mesh's vertices and triangles
    // must neither move nor change while the tree exists.
    part.m_numTriangles = static_cast<int>(h.triangleCount);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->m_Triangles);
    part.m_triangleIndexStride = 3 * sizeof(uint16_t);
    part.m_numVertices = static_cast<int>(h.vertexCount);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->m_Vertices);
    part.m_vertexStride = sizeof(PxVec3);
    part.m_indexType = PHY_SHORT;
    part.m_vertexType = PHY_FLOAT;
    mesh->m_Array = LibraryNew<btTriangleIndexVertexArray>();
    if (mesh->m_Array == nullptr)
    {
        mesh->release();
        return nullptr;
    }
    mesh->m_Array->addIndexedMesh(part, PHY_SHORT);
    // The two flags ask for compressed tree boxes and for the tree to be built at once.
    mesh->m_Tree = LibraryNew<btBvhTriangleMeshShape>(mesh->m_Array, true, true);
    if (mesh->m_Tree == nullptr)
    {
        mesh->release();
        return nullptr;
    }
    return mesh;
}

// ---- shapes and rays

btCollisionShape* KitBuildConvexMeshShape(const PxConvexMeshGeometry& geometry)
{
    const KitConvexMesh& mesh = *static_cast<const KitConvexMesh*>(geometry.convexMesh);
    // The library copies the points, unscaled. The scale is set on the shape, so one mesh can
    // serve shapes of different sizes.
    btConvexHullShape* hull = LibraryNew<btConvexHullShape>(&mesh.m_Vertices[0].x, static_cast<int>(mesh.m_VertexCount), sizeof(PxVec3));
    if (hull == nullptr)
        return nullptr;
    hull->setMargin(kHullMargin);
    hull->setLocalScaling(ToLibrary(ScaleOf(geometry.scale)));
    return hull;
}

btCollisionShape* KitBuildTriangleMeshShape(const PxTriangleMeshGeometry& geometry)
{
    KitTriangleMesh& mesh = *static_cast<KitTriangleMesh*>(geometry.triangleMesh);
    // A thin wrapper that puts a scale on the mesh's shared tree. The mesh must outlive it.
    return LibraryNew<btScaledBvhTriangleMeshShape>(mesh.m_Tree, ToLibrary(ScaleOf(geometry.scale)));
}

// The type must be a convex or a triangle mesh: whatever is not convex is read as a triangle mesh.
void KitMeshGeometryBounds(const PxGeometryHolder& geometry, PxVec3& lo, PxVec3& hi)
{
    PxVec3 a, b, scale;
    if (geometry.getType() == PxGeometryType::eCONVEXMESH)
    {
        const KitConvexMesh& mesh = *static_cast<const KitConvexMesh*>(geometry.convexMesh().convexMesh);
        a = mesh.m_BoundsMin;
        b = mesh.m_BoundsMax;
        scale = ScaleOf(geometry.convexMesh().scale);
    }
    else
    {
        const KitTriangleMesh& mesh = *static_cast<const KitTriangleMesh*>(geometry.triangleMesh().triangleMesh);
        a = mesh.m_BoundsMin;
        b = mesh.m_BoundsMax;
        scale = ScaleOf(geometry.triangleMesh().scale);
    }
    for (int i = 0; i < 3; ++i)
    {
        // A negative scale swaps the ends: bounds 1 and 3 at scale -2 give -2 and -6, so lo is -6
        // and hi is -2.
        lo[i] = std::min(a[i] * scale[i], b[i] * scale[i]);
        hi[i] = std::max(a[i] * scale[i], b[i] * scale[i]);
    }
}

bool KitRaycastConvexMesh(const PxConvexMeshGeometry& geometry, const PxVec3& origin, const PxVec3& dir, float maxDist, float& t,
                          PxVec3& normal)
{
    const KitConvexMesh& mesh = *static_cast<const KitConvexMesh*>(geometry.convexMesh);
    const PxVec3 scale = ScaleOf(geometry.scale);
    // The ray moves into the unscaled frame instead of the planes moving out. The direction is not
    // normalised again, so t means the same distance in both frames.
    const PxVec3 o = Divide(origin, scale);
    const PxVec3 d = Divide(dir, scale);
    // The ray is inside the hull between the last plane it enters and the first it leaves. From
    // (-3, 0, 0) along x, a cube of half extent 1 gives enter = 2 and leave = 4.
    float enter = -std::numeric_limits<float>::max(), leave = std::numeric_limits<float>::max();
    int enterPlane = -1;
    for (uint32_t i = 0; i < mesh.m_PlaneCount; ++i)
    {
        const float* plane = mesh.m_Planes + i * 4;
        const PxVec3 n(plane[0], plane[1], plane[2]);
        const float denominator = n.dot(d);
        const float distance = n.dot(o) - plane[3];
        // A ray parallel to a plane either lies outside it all the way, which is a miss, or is not
        // limited by it.
        if (std::fabs(denominator) < 1e-20f)
        {
            if (distance > 0.0f)
                return false;
            continue;
        }
        const float at = -distance / denominator;
        if (denominator < 0.0f)
        {
            if (at > enter)
            {
                enter = at;
                enterPlane = static_cast<int>(i);
            }
        }
        else
            leave = std::min(leave, at);
        if (enter > leave)
            return false;
    }
    // A negative leave puts the whole hull behind the origin.
    if (mesh.m_PlaneCount == 0 || leave < 0.0f)
        return false;
    // The origin is inside or on the surface. That counts as a hit at distance 0, with a normal
    // facing back along the ray as no face was crossed.
    if (enter <= 0.0f || enterPlane < 0)
    {
        t = 0.0f;
        normal = -dir;
        return true;
    }
    if (enter > maxDist)
        return false;
    t = enter;
    const float* plane = mesh.m_Planes + enterPlane * 4;
    normal = ScaledNormal(PxVec3(plane[0], plane[1], plane[2]), scale);
    return true;
}

bool KitRaycastTriangleMesh(const PxTriangleMeshGeometry& geometry, const PxVec3& origin, const PxVec3& dir, float maxDist, float& t,
                            PxVec3& normal, uint32_t& face, float& u, float& v)
{
    const KitTriangleMesh& mesh = *static_cast<const KitTriangleMesh*>(geometry.triangleMesh);
    const PxVec3 scale = ScaleOf(geometry.scale);
    // True for an odd number of negative factors: (-1, 1, 1) mirrors, while (-1, -1, 1) is a half
    // turn and keeps the winding.
    const bool mirrored = scale.x * scale.y * scale.z < 0.0f;
    const PxVec3 o = Divide(origin, scale);
    const PxVec3 d = Divide(dir, scale);
    NearestFrontFace nearest(ToLibrary(o), ToLibrary(d), maxDist, mirrored);
    RayOverTree walk(nearest);
    // The tree takes a segment, so maxDist must be finite. The same limit goes to the exact test,
    // because a triangle's box can be met where the triangle itself is not.
    mesh.m_Tree->performRaycast(&walk, ToLibrary(o), ToLibrary(o + d * maxDist));
    if (!nearest.found)
        return false;
    t = nearest.bestT;
    u = nearest.bestU;
    v = nearest.bestV;
    // An index among the cooked triangles; the mesh's m_Remap leads from it to the source
    // triangle.
    face = nearest.bestFace;
    // The normal has length here, since a front-face hit needs a product with dir below zero.
    normal = ScaledNormal(FromLibrary(nearest.bestNormal.normalized()), scale);
    return true;
}

// Takes a share in the height field or mesh the geometry points at. It must be matched by one
// KitRemoveGeometryUser with the same geometry.
void KitAddGeometryUser(const PxGeometryHolder& geometry)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eHEIGHTFIELD:
        static_cast<KitHeightField*>(geometry.heightField().heightField)->AddUser();
        break;
    case PxGeometryType::eCONVEXMESH:
        static_cast<KitConvexMesh*>(geometry.convexMesh().convexMesh)->AddUser();
        break;
    case PxGeometryType::eTRIANGLEMESH:
        static_cast<KitTriangleMesh*>(geometry.triangleMesh().triangleMesh)->AddUser();
        break;
    default:
        break;
    }
}

// The last removal frees a mesh at once, after which the geometry's pointer must not be followed.
// Types without a shared object fall through to the default, as they do when adding.
void KitRemoveGeometryUser(const PxGeometryHolder& geometry)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eHEIGHTFIELD:
        static_cast<KitHeightField*>(geometry.heightField().heightField)->RemoveUser();
        break;
    case PxGeometryType::eCONVEXMESH:
        static_cast<KitConvexMesh*>(geometry.convexMesh().convexMesh)->RemoveUser();
        break;
    case PxGeometryType::eTRIANGLEMESH:
        static_cast<KitTriangleMesh*>(geometry.triangleMesh().triangleMesh)->RemoveUser();
        break;
    default:
        break;
    }
}
} // namespace physx
