/*
 * Tomes are used in place as raw blocks: accessors add header offsets to the block's address, so
 * nothing past the header may be read until getStatus has accepted it. A portal query finds the
 * camera's cluster, walks from there through open gates in view, and collects objects of the
 * reached clusters that meet the view planes. The reached clusters then feed box tests through the
 * occlusion buffer and light filtering through a cluster list. For shadows, a culler is first
 * built from the visible objects and extra points, then asked about objects of the whole table.
 * Jobs split the output by index ranges, so their results can be joined without duplicates.
 */
#include "External/Umbra/UmbraKit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "External/Umbra/UmbraTomeFormat.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"

namespace Umbra
{
namespace
{
using namespace TomeFormat;

// Bytes kept before a loaded tome's block: who allocated it and how many bytes were loaded.
struct TomePrefix
{
    // Kept with the block so that freeTome can return the memory without being told who allocated
    // it; the allocator must therefore outlive the tome.
    Allocator* allocator;
    // The real byte count, held outside the loaded data so that the header's own size field can be
    // checked against it.
    uint64_t loadedSize;
};
static_assert(sizeof(TomePrefix) == 16, "the tome block stays 16-byte aligned");

class HeapAllocator : public Allocator
{
public:
    void* allocate(size_t size, const char*) override { return std::malloc(size); }
    void deallocate(void* ptr) override { std::free(ptr); }
};

// Tomes and queries keep a pointer to this object when no allocator is given, which is why it has
// static lifetime.
HeapAllocator s_HeapAllocator;

Allocator& AllocatorOr(Allocator* allocator)
{
    return allocator != nullptr ? *allocator : s_HeapAllocator;
}

const uint8_t* Bytes(const Tome* tome)
{
    return reinterpret_cast<const uint8_t*>(tome);
}

// Valid just for pointers that came from loadFromBuffer, since it reads the 16 bytes in front of
// the tome.
const TomePrefix& PrefixOf(const Tome* tome)
{
    return *reinterpret_cast<const TomePrefix*>(Bytes(tome) - sizeof(TomePrefix));
}

const TomeHeader& HeaderOf(const Tome* tome)
{
    return *reinterpret_cast<const TomeHeader*>(tome);
}

// Like the three accessors below, this does no checking: the offset comes straight from the loaded
// data and is trustworthy after getStatus has returned STATUS_OK.
const ObjectRecord* ObjectsOf(const Tome* tome)
{
    return reinterpret_cast<const ObjectRecord*>(Bytes(tome) + HeaderOf(tome).objectsOffset);
}

const ClusterRecord* ClustersOf(const Tome* tome)
{
    return reinterpret_cast<const ClusterRecord*>(Bytes(tome) + HeaderOf(tome).clustersOffset);
}

const uint32_t* ClusterObjectsOf(const Tome* tome)
{
    return reinterpret_cast<const uint32_t*>(Bytes(tome) + HeaderOf(tome).clusterObjectsOffset);
}

const GateRecord* GatesOf(const Tome* tome)
{
    return reinterpret_cast<const GateRecord*>(Bytes(tome) + HeaderOf(tome).gatesOffset);
}

// Rejects NaN and infinite bounds as well as inverted ones. A flat box with min equal to max on an
// axis is accepted.
bool IsBoxValid(const float* min, const float* max)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!std::isfinite(min[axis]) || !std::isfinite(max[axis]) || min[axis] > max[axis])
            return false;
    }
    return true;
}

// Goes through the min/max form because AABB stores a centre and a half size, which the shadow
// test relies on.
AABB BoxOf(const float* min, const float* max)
{
    MinMaxAABB box(Vector3f(min[0], min[1], min[2]), Vector3f(max[0], max[1], max[2]));
    return AABB(box);
}

AABB BoxOf(const Vector3& min, const Vector3& max)
{
    return BoxOf(min.v, max.v);
}

// A table of count records of recordSize bytes at offset lies inside size bytes, after the header.
bool IsTableInside(uint64_t offset, uint64_t count, uint64_t recordSize, uint64_t size)
{
    // An empty table is never read, so its offset may hold anything.
    if (count == 0)
        return true;
    // The offset is compared with size before the subtraction, which would otherwise wrap around
    // as unsigned. With size 100 and offset 80, 20 bytes remain, so two records of 12 bytes are
    // refused. Offsets must be multiples of 4 because the records are read in place.
    return offset >= sizeof(TomeHeader) && offset % 4 == 0 && offset <= size && count * recordSize <= size - offset;
}

// Job jobIndex of jobCount takes count / jobCount items from jobIndex times
// that on; the last job also takes the rest.
void ShareOf(int count, int jobIndex, int jobCount, int& begin, int& end)
{
    // For 10 items and 3 jobs perJob is 3, giving the ranges 0 to 3, 3 to 6 and 6 to 10, ends
    // excluded. With fewer items than jobs perJob is 0 and the last job gets them all. jobCount
    // must be at least 1, which callers check first.
    const int perJob = count / jobCount;
    begin = perJob * jobIndex;
    end = jobIndex == jobCount - 1 ? count : begin + perJob;
}

// A scratch block from the query's allocator, freed with the query step.
class Scratch
{
public:
    Scratch(Allocator& allocator, size_t bytes)
        : m_Allocator(allocator), m_Data(bytes != 0 ? allocator.allocate(bytes, "UmbraQuery") : nullptr)
    {
        // The zero fill is part of the contract: the portal query uses the block as cleared bit
        // sets and as counters that start at 0.
        if (m_Data != nullptr)
            std::memset(m_Data, 0, bytes);
    }
    ~Scratch()
    {
        if (m_Data != nullptr)
            m_Allocator.deallocate(m_Data);
    }
    // A copy would free the same block twice.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    template <class T> T* As() const { return static_cast<T*>(m_Data); }
    // Tells a failed allocation from a request for no bytes, as both leave a null pointer.
    bool Failed(size_t bytes) const { return bytes != 0 && m_Data == nullptr; }

private:
    Allocator& m_Allocator;
    void* m_Data;
};

bool TestBit(const uint32_t* bits, int index)
{
    // The word is index / 32 and the bit is index % 32: index 37 is bit 5 of word 1. Neither bit
    // helper checks the range, so callers must.
    return (bits[index >> 5] >> (index & 31)) & 1u;
}

void SetBit(uint32_t* bits, int index)
{
    bits[index >> 5] |= 1u << (index & 31);
}

size_t BitWords(int count)
{
    // Rounds up, so 0 items take no word, 32 take one and 33 take two.
    return (static_cast<size_t>(count) + 31) / 32;
}
} // namespace

// ---------------------------------------------------------------------------
// Tome

Tome::Status Tome::getStatus() const
{
    // The checks run from the outside in: identity, size and counts, table positions, then the
    // records. Each stage makes the reads of the next one stay inside the block.
    const uint64_t size = PrefixOf(this).loadedSize;
    const TomeHeader& header = HeaderOf(this);
    if (header.magic != kMagic)
        return STATUS_UNKNOWN_FORMAT;
    if (header.version != kVersion)
        return STATUS_UNSUPPORTED_VERSION;
    if (header.size != size || header.objectCount > kMaxObjects || header.clusterCount > kMaxClusters || header.gateCount > kMaxGates ||
        header.clusterObjectCount > kMaxClusterObjects)
        return STATUS_CORRUPT;
    if (!IsTableInside(header.objectsOffset, header.objectCount, sizeof(ObjectRecord), size) ||
        !IsTableInside(header.clustersOffset, header.clusterCount, sizeof(ClusterRecord), size) ||
        !IsTableInside(header.clusterObjectsOffset, header.clusterObjectCount, sizeof(uint32_t), size) ||
        !IsTableInside(header.gatesOffset, header.gateCount, sizeof(GateRecord), size))
        return STATUS_CORRUPT;

    const ObjectRecord* objects = ObjectsOf(this);
    for (uint32_t i = 0; i < header.objectCount; ++i)
    {
        if (!IsBoxValid(objects[i].min, objects[i].max))
            return STATUS_CORRUPT;
    }
    const ClusterRecord* clusters = ClustersOf(this);
    for (uint32_t i = 0; i < header.clusterCount; ++i)
    {
        // Added in 64 bits because a sum such as 4294967295 + 2 would wrap to 1 in 32 bits and
        // pass the check.
        const uint64_t end = static_cast<uint64_t>(clusters[i].firstObject) + clusters[i].objectCount;
        if (!IsBoxValid(clusters[i].min, clusters[i].max) || end > header.clusterObjectCount)
            return STATUS_CORRUPT;
    }
    const uint32_t* clusterObjects = ClusterObjectsOf(this);
    for (uint32_t i = 0; i < header.clusterObjectCount; ++i)
    {
        // The queries use these entries as indices into the object table without another check.
        if (clusterObjects[i] >= header.objectCount)
            return STATUS_CORRUPT;
    }
    const GateRecord* gates = GatesOf(this);
    for (uint32_t i = 0; i < header.gateCount; ++i)
    {
        // Both ends must name an existing cluster, since the portal query indexes its per-cluster
        // arrays with them.
        if (gates[i].clusterA >= header.clusterCount || gates[i].clusterB >= header.clusterCount || !IsBoxValid(gates[i].min, gates[i].max))
            return STATUS_CORRUPT;
    }
    return STATUS_OK;
}

uint32_t Tome::getSize() const
{
    return HeaderOf(this).size;
}

int Tome::getObjectCount() const
{
    return static_cast<int>(HeaderOf(this).objectCount);
}

int Tome::getObjectUserID(int index) const
{
    if (index < 0 || index >= getObjectCount())
        return -1;
    return ObjectsOf(this)[index].userID;
}

int Tome::getClusterCount() const
{
    return static_cast<int>(HeaderOf(this).clusterCount);
}

int Tome::getGateCount() const
{
    return static_cast<int>(HeaderOf(this).gateCount);
}

int Tome::getGateUserID(int index) const
{
    if (index < 0 || index >= getGateCount())
        return -1;
    return GatesOf(this)[index].userID;
}

int Tome::getGateStateSize() const
{
    // Whole 32-bit words, because GateStateVector works on words: 33 gates need 8 bytes.
    return static_cast<int>(BitWords(getGateCount()) * sizeof(uint32_t));
}

Tome* TomeLoader::loadFromBuffer(const uint8_t* data, size_t size, Allocator* allocator)
{
    // The minimum lets getStatus read the header of whatever was loaded. The maximum exists
    // because sizes are reported in 32 bits.
    if (data == nullptr || size < sizeof(TomeHeader) || size > std::numeric_limits<uint32_t>::max())
        return nullptr;
    Allocator& from = AllocatorOr(allocator);
    // One allocation holds the prefix followed by the tome, and the returned pointer is to the
    // second part. It must be released through freeTome, as the allocator knows the block by the
    // prefix's address.
    uint8_t* block = static_cast<uint8_t*>(from.allocate(sizeof(TomePrefix) + size, "UmbraTome"));
    if (block == nullptr)
        return nullptr;
    TomePrefix* prefix = reinterpret_cast<TomePrefix*>(block);
    prefix->allocator = &from;
    prefix->loadedSize = size;
    std::memcpy(block + sizeof(TomePrefix), data, size);
    return reinterpret_cast<Tome*>(block + sizeof(TomePrefix));
}

void TomeLoader::freeTome(const Tome* tome)
{
    if (tome == nullptr)
        return;
    const TomePrefix& prefix = PrefixOf(tome);
    // The prefix lies at the start of the allocation, so its address is the one the allocator
    // handed out.
    prefix.allocator->deallocate(const_cast<TomePrefix*>(&prefix));
}

// ---------------------------------------------------------------------------
// Gate states and the occlusion buffer

GateStateVector::GateStateVector(void* memory, size_t bytes, bool clear) : m_Words(static_cast<uint32_t*>(memory)), m_Bytes(bytes)
{
    if (clear && memory != nullptr)
        std::memset(memory, 0, bytes);
}

void GateStateVector::setState(int index, bool open)
{
    // Counts whole words, so with 6 bytes just indices 0 to 31 are accepted. Setting a gate
    // outside the memory does nothing.
    if (index < 0 || static_cast<size_t>(index / 32) >= m_Bytes / 4 || m_Words == nullptr)
        return;
    if (open)
        m_Words[index >> 5] |= 1u << (index & 31);
    else
        m_Words[index >> 5] &= ~(1u << (index & 31));
}

bool GateStateVector::getState(int index) const
{
    // A gate the vector does not cover reads as closed, so a vector that is too small blocks
    // gates. That differs from a query with no vector, where all gates are open.
    if (index < 0 || static_cast<size_t>(index / 32) >= m_Bytes / 4 || m_Words == nullptr)
        return false;
    return TestBit(m_Words, index);
}

OcclusionBuffer::OcclusionBuffer()
{
    clear();
}

void OcclusionBuffer::clear()
{
    m_Tome = nullptr;
    std::memset(m_Clusters, 0, sizeof(m_Clusters));
}

OcclusionBuffer::VisibilityTestResult OcclusionBuffer::testAABBVisibility(const Vector3& min, const Vector3& max, uint32_t) const
{
    // No tome means no query has stored a cluster, so there is nothing a box could be seen in.
    if (m_Tome == nullptr)
        return OCCLUDED;
    const AABB box = BoxOf(min, max);
    const ClusterRecord* clusters = ClustersOf(m_Tome);
    const int count = m_Tome->getClusterCount();
    for (int word = 0; word < kWords && word * 32 < count; ++word)
    {
        // bits &= bits - 1 drops the lowest set bit, so the loop runs once per stored cluster. For
        // binary 1010 it visits bit 1, then bit 3.
        for (uint32_t bits = m_Clusters[word]; bits != 0; bits &= bits - 1)
        {
            const int cluster = word * 32 + __builtin_ctz(bits);
            // setCluster checks against the format's limit and not the tome's count, so the index
            // is compared with the count before the record is read. Touching boxes count as
            // visible.
            if (cluster < count && IntersectAABBAABBInclusive(box, BoxOf(clusters[cluster].min, clusters[cluster].max)))
                return VISIBLE;
        }
    }
    return OCCLUDED;
}

void OcclusionBuffer::combine(const OcclusionBuffer& other)
{
    if (other.m_Tome == nullptr)
        return;
    // An empty buffer takes over the other's tome, so the buffers of several jobs can be gathered
    // into a cleared one.
    if (m_Tome == nullptr)
        m_Tome = other.m_Tome;
    for (int word = 0; word < kWords; ++word)
        m_Clusters[word] |= other.m_Clusters[word];
}

void OcclusionBuffer::setCluster(const Tome* tome, int cluster)
{
    if (cluster < 0 || cluster >= static_cast<int>(kMaxClusters))
        return;
    // The buffer keeps a pointer to the tome and reads its cluster boxes later, so the tome must
    // stay loaded while the buffer is tested.
    m_Tome = tome;
    SetBit(m_Clusters, cluster);
}

bool OcclusionBuffer::hasCluster(int cluster) const
{
    return cluster >= 0 && cluster < static_cast<int>(kMaxClusters) && TestBit(m_Clusters, cluster);
}

// ---------------------------------------------------------------------------
// Camera

CameraTransform::CameraTransform()
    : m_WorldToClip(), m_Position(), m_DepthRange(DEPTHRANGE_MINUS_ONE_TO_ONE), m_UserPlanes(), m_UserPlaneCount(0)
{
    // Indices 0, 5, 10 and 15 are the diagonal, so a new camera starts with the identity matrix.
    for (int i = 0; i < 16; ++i)
        m_WorldToClip.m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

void CameraTransform::set(const Matrix4x4& worldToClip, const Vector3& position, DepthRange depthRange, MatrixFormat format)
{
    for (int row = 0; row < 4; ++row)
    {
        // Storage is column-major whatever the input. The element of row 0, column 3 goes to index
        // 12, read from index 12 of a column-major source or index 3 of a row-major one.
        for (int column = 0; column < 4; ++column)
            m_WorldToClip.m[column * 4 + row] =
                format == MF_COLUMN_MAJOR ? worldToClip.m[column * 4 + row] : worldToClip.m[row * 4 + column];
    }
    m_Position = position;
    m_DepthRange = depthRange;
}

void CameraTransform::setUserClipPlanes(const Vector4* planes, int count)
{
    // Each call replaces the earlier planes; a null pointer or a count of 0 removes them.
    m_UserPlaneCount = 0;
    for (int i = 0; i < count && i < kMaxUserClipPlanes && planes != nullptr; ++i)
        m_UserPlanes[m_UserPlaneCount++] = planes[i];
}

// out must have room for the frustum planes plus kMaxUserClipPlanes. The return value is the
// number written.
int CameraTransform::getPlanes(Vector4* out) const
{
    Matrix4x4f matrix;
    std::memcpy(matrix.GetPtr(), m_WorldToClip.m, sizeof(m_WorldToClip.m));
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(matrix, planes);
    if (m_DepthRange == DEPTHRANGE_ZERO_TO_ONE)
    {
        // The near plane of a clip space whose depth starts at 0 is row 2 alone.
        planes[kPlaneFrustumNear].SetABCD(matrix.Get(2, 0), matrix.Get(2, 1), matrix.Get(2, 2), matrix.Get(2, 3));
        // Scaling by the normal's length keeps the plane where it is and makes its distance a true
        // length.
        planes[kPlaneFrustumNear].NormalizeUnsafe();
    }
    for (int i = 0; i < kPlaneFrustumNum; ++i)
        out[i] = Vector4{{planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance}};
    for (int i = 0; i < m_UserPlaneCount; ++i)
        out[kPlaneFrustumNum + i] = m_UserPlanes[i];
    // User planes follow the frustum planes directly, so the caller can treat the result as one
    // array.
    return kPlaneFrustumNum + m_UserPlaneCount;
}

// ---------------------------------------------------------------------------
// Shadow culler

ShadowCullerExt::ShadowCullerExt() : m_Direction(), m_ReceiverMin(), m_ReceiverMax(), m_Tome(nullptr), m_Built(false) {}

bool ShadowCullerExt::isAABBActive(const Vector3& min, const Vector3& max) const
{
    if (!m_Built)
        return false;
    // Inverted bounds enclose no receiver, so nothing can cast a shadow onto one.
    if (m_ReceiverMin.v[0] > m_ReceiverMax.v[0])
        return false;
    // The box swept along the light meets the receivers when a ray from its
    // centre along the light meets the receivers grown by its half size.
    const AABB caster = BoxOf(min, max);
    AABB receivers = BoxOf(m_ReceiverMin, m_ReceiverMax);
    // Growing the receivers lets a single ray stand for the whole swept box. If the receivers'
    // half size is 5 and the caster's is 1, the grown half size is 6, so a ray passing 5.5 from
    // the centre still counts.
    receivers.m_Extent += caster.m_Extent;
    // The ray starts at the caster and runs with the light, so receivers on the side the light
    // comes from do not make it active.
    const Ray ray(caster.m_Center, Vector3f(m_Direction.v[0], m_Direction.v[1], m_Direction.v[2]));
    return IntersectRayAABB(ray, receivers);
}

// ---------------------------------------------------------------------------
// Queries

Query::Query(const Tome* tome, Allocator* allocator) : m_Tome(tome), m_Allocator(&AllocatorOr(allocator)), m_GateStates(nullptr) {}

// The unnamed parameters have no effect on the result.
Query::ErrorCode Query::queryPortalVisibility(uint32_t flags, Visibility& output, const CameraTransform& camera, float, float,
                                              const ObjectDistanceParams*, int jobIndex, int jobCount)
{
    IndexList* objectsOut = output.getOutputObjects();
    // Without the flag the cluster list is left as it was, not emptied.
    IndexList* clustersOut = (flags & QUERYFLAG_OUTPUT_CLUSTERS) != 0 ? output.getOutputClusters() : nullptr;
    OcclusionBuffer* bufferOut = output.getOutputBuffer();
    // Outputs are emptied before the arguments are checked, so an early error does not leave
    // results of a former query in them.
    if (objectsOut != nullptr)
        objectsOut->setSize(0);
    if (clustersOut != nullptr)
        clustersOut->setSize(0);
    if (bufferOut != nullptr)
        bufferOut->clear();
    if (m_Tome == nullptr || jobCount < 1 || jobIndex < 0 || jobIndex >= jobCount)
        return ERROR_INVALID_ARGUMENT;

    const int clusterCount = m_Tome->getClusterCount();
    const int objectCount = m_Tome->getObjectCount();
    const int gateCount = m_Tome->getGateCount();
    const ClusterRecord* clusters = ClustersOf(m_Tome);
    const ObjectRecord* objects = ObjectsOf(m_Tome);
    const uint32_t* clusterObjects = ClusterObjectsOf(m_Tome);
    const GateRecord* gates = GatesOf(m_Tome);

    const Vector3f position(camera.getPosition().v[0], camera.getPosition().v[1], camera.getPosition().v[2]);
    int start = -1;
    for (int c = 0; c < clusterCount && start < 0; ++c)
    {
        const AABB box = BoxOf(clusters[c].min, clusters[c].max);
        // The camera is a box of zero size, and a position exactly on a cluster's face counts as
        // inside. Where clusters overlap, the first in table order wins.
        if (IntersectAABBAABBInclusive(box, AABB(position, Vector3f::zero)))
            start = c;
    }
    if (start < 0)
        return ERROR_OUTSIDE_SCENE;

    Vector4 packed[kPlaneFrustumNum + CameraTransform::kMaxUserClipPlanes];
    const int planeCount = camera.getPlanes(packed);
    Plane planes[kPlaneFrustumNum + CameraTransform::kMaxUserClipPlanes];
    for (int i = 0; i < planeCount; ++i)
        planes[i].SetABCD(packed[i].v[0], packed[i].v[1], packed[i].v[2], packed[i].v[3]);

    // Scratch: the reached clusters (bits), the cluster queue, the gates of
    // every cluster (counts, then a table of gate indices) and this job's
    // visible objects (bits over its share).
    int objectBegin, objectEnd, clusterBegin, clusterEnd;
    // The shares limit what a job outputs, not the walk: each job repeats the whole walk, because
    // a cluster of its share may be reached through clusters of others.
    ShareOf(objectCount, jobIndex, jobCount, objectBegin, objectEnd);
    ShareOf(clusterCount, jobIndex, jobCount, clusterBegin, clusterEnd);
    const size_t reachedWords = BitWords(clusterCount);
    const size_t objectWords = BitWords(objectEnd - objectBegin);
    // Sized for two bit sets, the queue, one start per cluster plus a closing one, and two list
    // entries per gate. With 3 clusters, 2 gates and 40 objects in the share that is 3 words and
    // 11 ints, or 56 bytes. The pointers below must follow the same layout.
    const size_t bytes = (reachedWords + objectWords) * sizeof(uint32_t) +
                         (static_cast<size_t>(clusterCount) * 2 + 1 + static_cast<size_t>(gateCount) * 2) * sizeof(int);
    Scratch scratch(*m_Allocator, bytes);
    if (scratch.Failed(bytes))
        return ERROR_OUT_OF_MEMORY;
    uint32_t* reached = scratch.As<uint32_t>();
    uint32_t* visibleObjects = reached + reachedWords;
    int* queue = reinterpret_cast<int*>(visibleObjects + objectWords);
    int* gateStart = queue + clusterCount;
    int* clusterGates = gateStart + clusterCount + 1;

    for (int g = 0; g < gateCount; ++g)
    {
        // Counts go one slot ahead so that the running sum turns them into start positions. Gates
        // 0-1 and 1-2 give 0, 1, 2, 1 and then 0, 1, 3, 4, so cluster 1 owns entries 1 and 2 of
        // clusterGates.
        ++gateStart[gates[g].clusterA + 1];
        ++gateStart[gates[g].clusterB + 1];
    }
    for (int c = 0; c < clusterCount; ++c)
        gateStart[c + 1] += gateStart[c];
    // queue doubles as the fill position of each cluster's gate list until the walk starts.
    for (int c = 0; c < clusterCount; ++c)
        queue[c] = gateStart[c];
    for (int g = 0; g < gateCount; ++g)
    {
        // A gate is listed under both its clusters, so the walk can pass it in either direction.
        clusterGates[queue[gates[g].clusterA]++] = g;
        clusterGates[queue[gates[g].clusterB]++] = g;
    }

    // Walk from the camera's cluster through the open gates the view sees.
    int head = 0, tail = 0;
    // From here the queue array holds clusters; the fill positions are no longer needed. A cluster
    // is marked reached as it is queued, so it enters at most once and clusterCount slots are
    // enough.
    queue[tail++] = start;
    SetBit(reached, start);
    while (head < tail)
    {
        const int c = queue[head++];
        for (int k = gateStart[c]; k < gateStart[c + 1]; ++k)
        {
            const GateRecord& gate = gates[clusterGates[k]];
            // Gives the far side of the gate. For a gate joining a cluster to itself this is c,
            // which is already reached and skipped below.
            const int other = static_cast<int>(gate.clusterA) == c ? static_cast<int>(gate.clusterB) : static_cast<int>(gate.clusterA);
            if (TestBit(reached, other))
                continue;
            // States are looked up by the gate's index in the tome's table, not by its position in
            // the cluster's list.
            if (m_GateStates != nullptr && !m_GateStates->getState(clusterGates[k]))
                continue;
            // The test uses the camera's full view and is not narrowed by gates passed before. The
            // outcome does not depend on the path, so visiting a cluster once is enough.
            if (!IntersectAABBPlaneBounds(BoxOf(gate.min, gate.max), planes, planeCount))
                continue;
            // Marked after the gate passes its tests, so a cluster refused at one gate can still
            // be reached through another.
            SetBit(reached, other);
            queue[tail++] = other;
        }
    }

    // This job's share of the visible objects, in object order.
    for (int c = 0; c < clusterCount; ++c)
    {
        if (!TestBit(reached, c))
            continue;
        const ClusterRecord& cluster = clusters[c];
        for (uint32_t k = 0; k < cluster.objectCount; ++k)
        {
            const int object = static_cast<int>(clusterObjects[cluster.firstObject + k]);
            // An object may be listed in several clusters; its bit keeps it from being tested
            // again once visible. Bits count from objectBegin, so for a share starting at 100,
            // object 103 is bit 3.
            if (object < objectBegin || object >= objectEnd || TestBit(visibleObjects, object - objectBegin))
                continue;
            if (IntersectAABBPlaneBounds(BoxOf(objects[object].min, objects[object].max), planes, planeCount))
                SetBit(visibleObjects, object - objectBegin);
        }
    }
    ErrorCode result = ERROR_OK;
    if (objectsOut != nullptr)
    {
        for (int object = objectBegin; object < objectEnd; ++object)
        {
            // Reading the bits in ascending order gives object order whatever clusters the objects
            // came from. A full list sets the error but does not stop the query, so clusters and
            // buffer are still filled.
            if (TestBit(visibleObjects, object - objectBegin) && !objectsOut->pushBack(object))
                result = ERROR_OUT_OF_BOUNDS;
        }
    }
    for (int c = clusterBegin; c < clusterEnd; ++c)
    {
        if (!TestBit(reached, c))
            continue;
        if (clustersOut != nullptr && !clustersOut->pushBack(c))
            result = ERROR_OUT_OF_BOUNDS;
        // Holds this job's clusters alone; OcclusionBuffer::combine joins the buffers of all jobs
        // into the full set.
        if (bufferOut != nullptr)
            bufferOut->setCluster(m_Tome, c);
    }
    return result;
}

Query::ErrorCode QueryExt::queryLocalLights(IndexList& output, uint32_t, const SphereLight* lights, int lightCount,
                                            const IndexList& clusters, const IndexList* input)
{
    if (m_Tome == nullptr || (lights == nullptr && lightCount > 0))
        return ERROR_INVALID_ARGUMENT;
    const ClusterRecord* records = ClustersOf(m_Tome);
    const int clusterCount = m_Tome->getClusterCount();
    const int inputCount = input != nullptr ? input->getSize() : lightCount;
    int kept = 0;
    for (int i = 0; i < inputCount; ++i)
    {
        // The input list carries light indices, so what is kept refers to the lights array and not
        // to positions in the list.
        const int light = input != nullptr ? input->getPtr()[i] : i;
        if (light < 0 || light >= lightCount)
            continue;
        const Sphere sphere(Vector3f(lights[light].center.v[0], lights[light].center.v[1], lights[light].center.v[2]),
                            lights[light].radius);
        bool meets = false;
        for (int k = 0; k < clusters.getSize() && !meets; ++k)
        {
            const int c = clusters.getPtr()[k];
            // The range check comes first because the cluster list is the caller's and may hold
            // indices this tome does not have.
            meets = c >= 0 && c < clusterCount && IntersectAABBSphereInclusive(BoxOf(records[c].min, records[c].max), sphere);
        }
        if (!meets)
            continue;
        // Writing never overtakes reading, so output may be input.
        if (kept >= output.getCapacity())
            return ERROR_OUT_OF_BOUNDS;
        // kept is at most i here, and entry i has already been read. From 4, 7, 9 with 7 dropped,
        // 9 moves to slot 1 after slot 2 was read.
        output.getPtr()[kept++] = light;
    }
    // The size is set after the loop, since the same list may still be serving as input until
    // then.
    output.setSize(kept);
    return ERROR_OK;
}

Query::ErrorCode QueryExt::queryStaticShadowCasters(const ShadowCullerExt& culler, IndexList& output, const ObjectDistanceParams*,
                                                    int jobIndex, int jobCount)
{
    // Emptied before the checks, so an invalid call returns an empty list.
    output.setSize(0);
    if (m_Tome == nullptr || jobCount < 1 || jobIndex < 0 || jobIndex >= jobCount)
        return ERROR_INVALID_ARGUMENT;
    const ObjectRecord* objects = ObjectsOf(m_Tome);
    int begin, end;
    ShareOf(m_Tome->getObjectCount(), jobIndex, jobCount, begin, end);
    // Goes through the object table itself rather than a visibility result, since an object out of
    // the camera's view can still throw a shadow into it.
    for (int object = begin; object < end; ++object)
    {
        const Vector3 min{{objects[object].min[0], objects[object].min[1], objects[object].min[2]}};
        const Vector3 max{{objects[object].max[0], objects[object].max[1], objects[object].max[2]}};
        // A culler that was not built keeps no object, so the result is then ERROR_OK with an
        // empty list. The scan ends at the first object that no longer fits.
        if (culler.isAABBActive(min, max) && !output.pushBack(object))
            return ERROR_OUT_OF_BOUNDS;
    }
    return ERROR_OK;
}

Query::ErrorCode QueryExt::buildMaskShadowCuller(ShadowCullerExt& culler, const Visibility& visibility, const Vector3& lightDirection,
                                                 const Vector3* points, int pointCount, IndexList*)
{
    // Reset first, so that after an error the culler is unbuilt and reports every box as inactive.
    culler = ShadowCullerExt();
    if (m_Tome == nullptr || (points == nullptr && pointCount > 0))
        return ERROR_INVALID_ARGUMENT;
    const Vector3f direction(lightDirection.v[0], lightDirection.v[1], lightDirection.v[2]);
    const float length = Magnitude(direction);
    // Written as a negated comparison so that a NaN length, for which any comparison is false, is
    // refused too. Very short directions are refused before the division below.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return ERROR_INVALID_ARGUMENT;

    MinMaxAABB receivers;
    for (int i = 0; i < pointCount; ++i)
        receivers.Encapsulate(Vector3f(points[i].v[0], points[i].v[1], points[i].v[2]));
    // The list holds what the portal query wrote, so that query has to run first for visible
    // objects to count as receivers.
    if (const IndexList* visible = visibility.getOutputObjects())
    {
        const ObjectRecord* objects = ObjectsOf(m_Tome);
        const int objectCount = m_Tome->getObjectCount();
        for (int k = 0; k < visible->getSize(); ++k)
        {
            const int object = visible->getPtr()[k];
            if (object < 0 || object >= objectCount)
                continue;
            // Two opposite corners are enough to make the bounds cover the whole object box.
            receivers.Encapsulate(Vector3f(objects[object].min[0], objects[object].min[1], objects[object].min[2]));
            receivers.Encapsulate(Vector3f(objects[object].max[0], objects[object].max[1], objects[object].max[2]));
        }
    }
    const Vector3f unit = direction / length;
    culler.m_Direction = Vector3{{unit.x, unit.y, unit.z}};
    culler.m_ReceiverMin = Vector3{{receivers.m_Min.x, receivers.m_Min.y, receivers.m_Min.z}};
    culler.m_ReceiverMax = Vector3{{receivers.m_Max.x, receivers.m_Max.y, receivers.m_Max.z}};
    culler.m_Tome = m_Tome;
    // Set last, once direction and bounds are in place; isAABBActive refuses all boxes until then.
    culler.m_Built = true;
    return ERROR_OK;
}
} // namespace Umbra
