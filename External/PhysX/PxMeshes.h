// Collision meshes: the streams cooked data is written to and read from, the
// descriptions the cooking object takes, and the kit's convex and triangle
// meshes made from cooked bytes. Cooking and mesh creation touch no scene:
// they may run on any thread.
#pragma once

#include <cstdint>

#include "External/PhysX/PxMathTypes.h"

namespace physx
{
class PxOutputStream
{
public:
    // Returns the count written.
    virtual uint32_t write(const void* source, uint32_t count) = 0;

protected:
    virtual ~PxOutputStream() {}
};

class PxInputStream
{
public:
    // Returns the count read; less than asked at the end of the data.
    virtual uint32_t read(void* destination, uint32_t count) = 0;

protected:
    virtual ~PxInputStream() {}
};

// An array of count elements, stride bytes apart.
struct PxBoundedData
{
    uint32_t count = 0;
    uint32_t stride = 0;
    const void* data = nullptr;
};

struct PxConvexFlag
{
    enum Enum
    {
        // The cook computes the hull of the points.
        eCOMPUTE_CONVEX = 1 << 2
    };
};
typedef uint16_t PxConvexFlags;

struct PxConvexMeshDesc
{
    // Points (three floats each); polygons and indices are not taken: the
    // hull is always computed.
    PxBoundedData points;
    PxBoundedData polygons;
    PxBoundedData indices;
    PxConvexFlags flags = 0;
    // The most vertices the hull keeps; at most 256.
    uint16_t vertexLimit = 256;
};

struct PxMeshFlag
{
    enum Enum
    {
        // The triangles' winding is reversed.
        eFLIPNORMALS = 1 << 0,
        // The triangles are 16-bit indices.
        e16_BIT_INDICES = 1 << 1
    };
};
typedef uint16_t PxMeshFlags;

struct PxTriangleMeshDesc
{
    PxBoundedData points;
    PxBoundedData triangles;
    PxMeshFlags flags = 0;
    // Kept for the description's sake; the cook ignores it.
    float convexEdgeThreshold = 0.001f;
};

struct PxConvexMeshCookingResult
{
    enum Enum
    {
        eSUCCESS,
        eFAILURE
    };
};

// A mesh is held by its creator and by every shape made from it; release
// gives up the creator's hold.
class PxConvexMesh
{
public:
    virtual void release() = 0;
    virtual uint32_t getNbVertices() const = 0;
    virtual const PxVec3* getVertices() const = 0;

protected:
    virtual ~PxConvexMesh() {}
};

struct PxTriangleMeshFlag
{
    enum Enum
    {
        eHAS_16BIT_TRIANGLE_INDICES = 1 << 1
    };
};
typedef uint8_t PxTriangleMeshFlags;

class PxTriangleMesh
{
public:
    virtual void release() = 0;
    virtual uint32_t getNbVertices() const = 0;
    virtual const PxVec3* getVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    // Three 16-bit indices a triangle.
    virtual const void* getTriangles() const = 0;
    virtual PxTriangleMeshFlags getTriangleMeshFlags() const = 0;
    // For each triangle the index of the triangle it was cooked from.
    virtual const uint32_t* getTrianglesRemap() const = 0;

protected:
    virtual ~PxTriangleMesh() {}
};

// A mesh's scale along the axes of its rotation.
struct PxMeshScale
{
    PxMeshScale() {}
    PxMeshScale(const PxVec3& scale_, const PxQuat& rotation_) : scale(scale_), rotation(rotation_) {}
    PxVec3 scale{1.0f, 1.0f, 1.0f};
    PxQuat rotation;
};
} // namespace physx
