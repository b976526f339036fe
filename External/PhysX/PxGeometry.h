// The shapes' geometries: boxes, spheres, capsules (along the local X
// axis), convex and triangle meshes and height fields, and a holder that
// keeps any one of them.
#pragma once

#include <cmath>
#include <cstdint>

#include "External/PhysX/PxMathTypes.h"
#include "External/PhysX/PxMeshes.h"

namespace physx
{
struct PxGeometryType
{
    enum Enum
    {
        eSPHERE,
        ePLANE,
        eCAPSULE,
        eBOX,
        eCONVEXMESH,
        eTRIANGLEMESH,
        eHEIGHTFIELD,
        eINVALID = -1
    };
};

class PxGeometry
{
public:
    PxGeometryType::Enum getType() const { return mType; }

protected:
    explicit PxGeometry(PxGeometryType::Enum type) : mType(type) {}
    PxGeometryType::Enum mType;
};

class PxBoxGeometry : public PxGeometry
{
public:
    PxBoxGeometry() : PxGeometry(PxGeometryType::eBOX) {}
    explicit PxBoxGeometry(const PxVec3& halfExtents_) : PxGeometry(PxGeometryType::eBOX), halfExtents(halfExtents_) {}
    // Every half extent finite and above zero.
    bool isValid() const { return halfExtents.isFinite() && halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f; }

    PxVec3 halfExtents;
};

class PxSphereGeometry : public PxGeometry
{
public:
    PxSphereGeometry() : PxGeometry(PxGeometryType::eSPHERE) {}
    explicit PxSphereGeometry(float radius_) : PxGeometry(PxGeometryType::eSPHERE), radius(radius_) {}
    bool isValid() const { return std::isfinite(radius) && radius > 0.0f; }

    float radius = 0.0f;
};

// A cylinder of length 2 × halfHeight along X with a half sphere at each end.
class PxCapsuleGeometry : public PxGeometry
{
public:
    PxCapsuleGeometry() : PxGeometry(PxGeometryType::eCAPSULE) {}
    PxCapsuleGeometry(float radius_, float halfHeight_) : PxGeometry(PxGeometryType::eCAPSULE), radius(radius_), halfHeight(halfHeight_) {}
    bool isValid() const { return std::isfinite(radius) && std::isfinite(halfHeight) && radius > 0.0f && halfHeight >= 0.0f; }

    float radius = 0.0f;
    float halfHeight = 0.0f;
};

class PxHeightField;

struct PxMeshGeometryFlag
{
    enum Enum
    {
        eDOUBLE_SIDED = 1 << 1
    };
};
typedef uint8_t PxMeshGeometryFlags;

// A height field placed with sample (0, 0) at the origin: rows run along X,
// columns along Z, and a sample's height times the height scale along Y.
class PxHeightFieldGeometry : public PxGeometry
{
public:
    PxHeightFieldGeometry() : PxGeometry(PxGeometryType::eHEIGHTFIELD) {}
    PxHeightFieldGeometry(PxHeightField* field, PxMeshGeometryFlags flags, float heightScale_, float rowScale_, float columnScale_)
        : PxGeometry(PxGeometryType::eHEIGHTFIELD), heightField(field), heightScale(heightScale_), rowScale(rowScale_),
          columnScale(columnScale_), heightFieldFlags(flags)
    {
    }
    // A field, a finite height scale of at least zero and row and column
    // scales above zero.
    bool isValid() const
    {
        return heightField != nullptr && std::isfinite(heightScale) && heightScale >= 0.0f && std::isfinite(rowScale) && rowScale > 0.0f &&
               std::isfinite(columnScale) && columnScale > 0.0f;
    }

    PxHeightField* heightField = nullptr;
    float heightScale = 1.0f;
    float rowScale = 1.0f;
    float columnScale = 1.0f;
    PxMeshGeometryFlags heightFieldFlags = 0;
};

// A scale whose parts are finite and not zero, about a unit rotation.
inline bool IsValidMeshScale(const PxMeshScale& scale)
{
    return scale.scale.isFinite() && scale.scale.x != 0.0f && scale.scale.y != 0.0f && scale.scale.z != 0.0f && scale.rotation.isUnit();
}

class PxConvexMeshGeometry : public PxGeometry
{
public:
    PxConvexMeshGeometry() : PxGeometry(PxGeometryType::eCONVEXMESH) {}
    explicit PxConvexMeshGeometry(PxConvexMesh* mesh, const PxMeshScale& scale_ = PxMeshScale())
        : PxGeometry(PxGeometryType::eCONVEXMESH), scale(scale_), convexMesh(mesh)
    {
    }
    bool isValid() const { return convexMesh != nullptr && IsValidMeshScale(scale); }

    PxMeshScale scale;
    PxConvexMesh* convexMesh = nullptr;
};

class PxTriangleMeshGeometry : public PxGeometry
{
public:
    PxTriangleMeshGeometry() : PxGeometry(PxGeometryType::eTRIANGLEMESH) {}
    explicit PxTriangleMeshGeometry(PxTriangleMesh* mesh, const PxMeshScale& scale_ = PxMeshScale(), PxMeshGeometryFlags flags = 0)
        : PxGeometry(PxGeometryType::eTRIANGLEMESH), scale(scale_), meshFlags(flags), triangleMesh(mesh)
    {
    }
    bool isValid() const { return triangleMesh != nullptr && IsValidMeshScale(scale); }

    PxMeshScale scale;
    PxMeshGeometryFlags meshFlags = 0;
    PxTriangleMesh* triangleMesh = nullptr;
};

class PxGeometryHolder
{
public:
    PxGeometryHolder() {}
    explicit PxGeometryHolder(const PxGeometry& geometry) { storeAny(geometry); }

    PxGeometryType::Enum getType() const { return mType; }
    const PxGeometry& any() const;
    const PxBoxGeometry& box() const { return mBox; }
    const PxSphereGeometry& sphere() const { return mSphere; }
    const PxCapsuleGeometry& capsule() const { return mCapsule; }
    const PxHeightFieldGeometry& heightField() const { return mHeightField; }
    const PxConvexMeshGeometry& convexMesh() const { return mConvexMesh; }
    const PxTriangleMeshGeometry& triangleMesh() const { return mTriangleMesh; }
    // False (and nothing kept) for a kind the kit does not build here.
    bool storeAny(const PxGeometry& geometry);
    // Whether the kept geometry is one the kit takes.
    bool isValid() const;

private:
    PxGeometryType::Enum mType = PxGeometryType::eINVALID;
    PxBoxGeometry mBox;
    PxSphereGeometry mSphere;
    PxCapsuleGeometry mCapsule;
    PxHeightFieldGeometry mHeightField;
    PxConvexMeshGeometry mConvexMesh;
    PxTriangleMeshGeometry mTriangleMesh;
};

inline const PxGeometry& PxGeometryHolder::any() const
{
    if (mType == PxGeometryType::eSPHERE)
        return mSphere;
    if (mType == PxGeometryType::eCAPSULE)
        return mCapsule;
    if (mType == PxGeometryType::eHEIGHTFIELD)
        return mHeightField;
    if (mType == PxGeometryType::eCONVEXMESH)
        return mConvexMesh;
    if (mType == PxGeometryType::eTRIANGLEMESH)
        return mTriangleMesh;
    return mBox;
}

inline bool PxGeometryHolder::storeAny(const PxGeometry& geometry)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
        mBox = static_cast<const PxBoxGeometry&>(geometry);
        break;
    case PxGeometryType::eSPHERE:
        mSphere = static_cast<const PxSphereGeometry&>(geometry);
        break;
    case PxGeometryType::eCAPSULE:
        mCapsule = static_cast<const PxCapsuleGeometry&>(geometry);
        break;
    case PxGeometryType::eHEIGHTFIELD:
        mHeightField = static_cast<const PxHeightFieldGeometry&>(geometry);
        break;
    case PxGeometryType::eCONVEXMESH:
        mConvexMesh = static_cast<const PxConvexMeshGeometry&>(geometry);
        break;
    case PxGeometryType::eTRIANGLEMESH:
        mTriangleMesh = static_cast<const PxTriangleMeshGeometry&>(geometry);
        break;
    default:
        mType = PxGeometryType::eINVALID;
        return false;
    }
    mType = geometry.getType();
    return true;
}

inline bool PxGeometryHolder::isValid() const
{
    switch (mType)
    {
    case PxGeometryType::eBOX:
        return mBox.isValid();
    case PxGeometryType::eSPHERE:
        return mSphere.isValid();
    case PxGeometryType::eCAPSULE:
        return mCapsule.isValid();
    case PxGeometryType::eHEIGHTFIELD:
        return mHeightField.isValid();
    case PxGeometryType::eCONVEXMESH:
        return mConvexMesh.isValid();
    case PxGeometryType::eTRIANGLEMESH:
        return mTriangleMesh.isValid();
    default:
        return false;
    }
}
} // namespace physx
