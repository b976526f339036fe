// The shapes' geometries: boxes, spheres and capsules (along the local X
// axis), and a holder that keeps any one of them.
#pragma once

#include "External/PhysX/PxMathTypes.h"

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
    // False (and nothing kept) for a kind the kit does not build here.
    bool storeAny(const PxGeometry& geometry);
    // Whether the kept geometry is one the kit takes.
    bool isValid() const;

private:
    PxGeometryType::Enum mType = PxGeometryType::eINVALID;
    PxBoxGeometry mBox;
    PxSphereGeometry mSphere;
    PxCapsuleGeometry mCapsule;
};

inline const PxGeometry& PxGeometryHolder::any() const
{
    if (mType == PxGeometryType::eSPHERE)
        return mSphere;
    if (mType == PxGeometryType::eCAPSULE)
        return mCapsule;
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
    default:
        return false;
    }
}
} // namespace physx
