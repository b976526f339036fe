// The occlusion-culling kit (stand-in, see README.md): loads tomes, answers
// portal visibility queries for a camera, tests boxes against the occlusion
// buffer a query leaves, filters local lights and culls shadow casters of a
// directional light. Objects of the kit may be constructed in memory the caller
// owns; none of them holds memory of its own except a loaded tome.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Umbra
{
struct Vector3
{
    float v[3];
};

// A plane (a, b, c, d): the inside is where a x + b y + c z + d >= 0.
struct Vector4
{
    float v[4];
};

// 16 floats; the element of row r, column c at index 4 c + r (column-major).
struct Matrix4x4
{
    float m[16];
};

// Where the kit takes its memory. Without one the kit uses the C heap.
class Allocator
{
public:
    virtual void* allocate(size_t size, const char* info = nullptr) = 0;
    virtual void deallocate(void* ptr) = 0;

protected:
    ~Allocator() {}
};

// Loaded occlusion data. The object is the tome's own block of getSize() bytes
// (the stored form, TomeFormat), so it can be written out as it is.
class Tome
{
public:
    enum Status
    {
        STATUS_OK = 0,
        // Not a tome of this kit.
        STATUS_UNKNOWN_FORMAT = 1,
        // A tome of this kit in another version.
        STATUS_UNSUPPORTED_VERSION = 2,
        // A table, count, index or box that does not hold together.
        STATUS_CORRUPT = 3,
    };

    // Checks the whole block; the other getters may only be used on a tome
    // whose status is STATUS_OK.
    Status getStatus() const;
    uint32_t getSize() const;
    int getObjectCount() const;
    int getObjectUserID(int index) const;
    int getClusterCount() const;
    int getGateCount() const;
    int getGateUserID(int index) const;
    // The bytes of a GateStateVector for this tome's gates.
    int getGateStateSize() const;

    Tome() = delete;
    Tome(const Tome&) = delete;
    Tome& operator=(const Tome&) = delete;
};

class TomeLoader
{
public:
    // Copies the bytes into a new tome; null when they cannot hold a tome's
    // header or memory runs out. A tome of another format or version, or a
    // damaged one, is returned with a status that is not STATUS_OK.
    static Tome* loadFromBuffer(const uint8_t* data, size_t size, Allocator* allocator = nullptr);
    static void freeTome(const Tome* tome);
};

// A list of indices over memory the caller owns.
class IndexList
{
public:
    IndexList() : m_Data(nullptr), m_Capacity(0), m_Size(0) {}
    IndexList(int* data, int capacity, int size = 0) : m_Data(data), m_Capacity(capacity), m_Size(size) {}

    int* getPtr() const { return m_Data; }
    int getCapacity() const { return m_Capacity; }
    int getSize() const { return m_Size; }
    void setSize(int size) { m_Size = size < 0 ? 0 : (size > m_Capacity ? m_Capacity : size); }
    // False (nothing stored) when the list is full.
    bool pushBack(int value)
    {
        if (m_Size >= m_Capacity)
            return false;
        m_Data[m_Size++] = value;
        return true;
    }

private:
    int* m_Data;
    int m_Capacity;
    int m_Size;
};

// Open/closed state of a tome's gates, one bit per gate (set: open) over
// memory the caller owns (Tome::getGateStateSize bytes).
class GateStateVector
{
public:
    GateStateVector(void* memory, size_t bytes, bool clear = false);
    void setState(int index, bool open);
    bool getState(int index) const;

private:
    uint32_t* m_Words;
    size_t m_Bytes;
};

// What a portal query leaves behind for box tests: the clusters it reached.
// Boxes that meet the box of one of them are visible.
class OcclusionBuffer
{
public:
    enum VisibilityTestResult
    {
        OCCLUDED = 0,
        VISIBLE = 1,
    };

    OcclusionBuffer();
    void clear();
    VisibilityTestResult testAABBVisibility(const Vector3& min, const Vector3& max, uint32_t flags = 0) const;
    // Afterwards the buffer holds the clusters of both (buffers of one tome).
    void combine(const OcclusionBuffer& other);

    // Used by the queries.
    void setCluster(const Tome* tome, int cluster);
    bool hasCluster(int cluster) const;

private:
    static const int kWords = 4096 / 32;
    const Tome* m_Tome;
    uint32_t m_Clusters[kWords];
};

// The results of one portal query: visible objects, reached clusters and the
// occlusion buffer, all in memory the caller owns.
class Visibility
{
public:
    Visibility(IndexList* outputObjects, OcclusionBuffer* outputBuffer)
        : m_Objects(outputObjects), m_Clusters(nullptr), m_Buffer(outputBuffer)
    {
    }

    void setOutputObjects(IndexList* objects) { m_Objects = objects; }
    void setOutputClusters(IndexList* clusters) { m_Clusters = clusters; }
    void setOutputBuffer(OcclusionBuffer* buffer) { m_Buffer = buffer; }
    IndexList* getOutputObjects() const { return m_Objects; }
    IndexList* getOutputClusters() const { return m_Clusters; }
    OcclusionBuffer* getOutputBuffer() const { return m_Buffer; }

private:
    IndexList* m_Objects;
    IndexList* m_Clusters;
    OcclusionBuffer* m_Buffer;
};

// The camera of a query: its world-to-clip matrix, its position and up to
// four further clip planes.
class CameraTransform
{
public:
    enum DepthRange
    {
        DEPTHRANGE_ZERO_TO_ONE = 0,
        DEPTHRANGE_MINUS_ONE_TO_ONE = 1,
    };
    enum MatrixFormat
    {
        MF_COLUMN_MAJOR = 0,
        MF_ROW_MAJOR = 1,
    };
    static const int kMaxUserClipPlanes = 4;

    CameraTransform();
    void set(const Matrix4x4& worldToClip, const Vector3& position, DepthRange depthRange = DEPTHRANGE_MINUS_ONE_TO_ONE,
             MatrixFormat format = MF_COLUMN_MAJOR);
    // Planes past the fourth are dropped.
    void setUserClipPlanes(const Vector4* planes, int count);

    // The view planes: the six of the matrix, then the user clip planes.
    int getPlanes(Vector4* out) const;
    const Vector3& getPosition() const { return m_Position; }

private:
    Matrix4x4 m_WorldToClip;
    Vector3 m_Position;
    DepthRange m_DepthRange;
    Vector4 m_UserPlanes[kMaxUserClipPlanes];
    int m_UserPlaneCount;
};

// A light's sphere for queryLocalLights.
struct SphereLight
{
    Vector3 center;
    float radius;
};

// Distance limits of a query's objects; this kit takes none into account.
struct ObjectDistanceParams
{
    Vector3 reference;
    float maxDistance;
};

// Finds the shadow casters of a directional light: a box is active when,
// swept along the light's direction, it meets the receivers' bounds.
class ShadowCullerExt
{
public:
    ShadowCullerExt();
    bool isAABBActive(const Vector3& min, const Vector3& max) const;

private:
    friend class QueryExt;
    Vector3 m_Direction;
    Vector3 m_ReceiverMin;
    Vector3 m_ReceiverMax;
    const Tome* m_Tome;
    bool m_Built;
};

class Query
{
public:
    enum ErrorCode
    {
        ERROR_OK = 0,
        ERROR_GENERIC_ERROR = 1,
        ERROR_OUT_OF_MEMORY = 2,
        ERROR_INVALID_ARGUMENT = 3,
        ERROR_OUT_OF_BOUNDS = 4,
        // The camera lies in no cluster of the tome.
        ERROR_OUTSIDE_SCENE = 5,
    };
    enum Flags
    {
        // Fill the visibility's output clusters.
        QUERYFLAG_OUTPUT_CLUSTERS = 2,
    };

    explicit Query(const Tome* tome, Allocator* allocator = nullptr);
    // The gates' states for the queries that follow; without them every gate is open.
    void setGateStates(const GateStateVector* states) { m_GateStates = states; }

    // Job jobIndex of jobCount: the visible objects of its share of the object
    // table, the reached clusters of its share of the cluster table and their
    // occlusion buffer. Shares are consecutive, count / jobCount each, the last
    // job taking the rest; the shares of all jobs together give the one-job result.
    ErrorCode queryPortalVisibility(uint32_t flags, Visibility& output, const CameraTransform& camera, float objectThreshold = 0.0f,
                                    float farDistance = -1.0f, const ObjectDistanceParams* distances = nullptr, int jobIndex = 0,
                                    int jobCount = 1);

protected:
    const Tome* m_Tome;
    Allocator* m_Allocator;
    const GateStateVector* m_GateStates;
};

class QueryExt : public Query
{
public:
    explicit QueryExt(const Tome* tome, Allocator* allocator = nullptr) : Query(tome, allocator) {}

    // Keeps, in order, the lights of input (all lights when null) whose sphere
    // meets a box of the given clusters. output may be input.
    ErrorCode queryLocalLights(IndexList& output, uint32_t flags, const SphereLight* lights, int lightCount, const IndexList& clusters,
                               const IndexList* input = nullptr);
    // The objects of this job's share of the object table that the culler keeps.
    ErrorCode queryStaticShadowCasters(const ShadowCullerExt& culler, IndexList& output, const ObjectDistanceParams* distances,
                                       int jobIndex, int jobCount);
    // Receivers: the points (pointCount of them) and the visible objects of the visibility.
    ErrorCode buildMaskShadowCuller(ShadowCullerExt& culler, const Visibility& visibility, const Vector3& lightDirection,
                                    const Vector3* points, int pointCount, IndexList* output = nullptr);
};
} // namespace Umbra
