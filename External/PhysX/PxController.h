// Kinematic capsule characters: a manager bound to one scene makes capsule
// controllers, each a kinematic actor with one capsule shape standing along
// the up axis, moved by a sweep-and-slide of the capsule that climbs steps,
// refuses steep slopes and reports what it touched.
#pragma once

#include <cstdint>

#include "External/PhysX/PxFiltering.h"
#include "External/PhysX/PxMathTypes.h"
#include "External/PhysX/PxQueryFiltering.h"

namespace physx
{
class PxController;
class PxMaterial;
class PxRigidDynamic;
class PxScene;
class PxShape;
class PxRigidActor;
class PxObstacleContext;

// A position in double precision, for worlds larger than floats resolve.
struct PxExtendedVec3
{
    PxExtendedVec3() : x(0.0), y(0.0), z(0.0) {}
    PxExtendedVec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    double x, y, z;
};

// What a move touched, as bits.
struct PxControllerCollisionFlag
{
    enum Enum
    {
        eCOLLISION_SIDES = 1 << 0,
        eCOLLISION_UP = 1 << 1,
        eCOLLISION_DOWN = 1 << 2
    };
};
typedef uint32_t PxControllerCollisionFlags;

// What a controller does on a slope steeper than its limit.
struct PxControllerNonWalkableMode
{
    enum Enum
    {
        ePREVENT_CLIMBING = 0,
        ePREVENT_CLIMBING_AND_FORCE_SLIDING = 1
    };
};

// Whether the capsule's rounded foot may lift it above the step offset.
struct PxCapsuleClimbingMode
{
    enum Enum
    {
        eEASY = 0,
        eCONSTRAINED = 1
    };
};

struct PxControllerHit
{
    PxController* controller = nullptr;
    PxExtendedVec3 worldPos;
    PxVec3 worldNormal;
    // The direction and the length of the motion asked for.
    PxVec3 dir;
    float length = 0.0f;
};

struct PxControllerShapeHit : PxControllerHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    uint32_t triangleIndex = 0xFFFFFFFFu;
};

struct PxControllersHit : PxControllerHit
{
    PxController* other = nullptr;
};

struct PxControllerObstacleHit : PxControllerHit
{
    const void* userData = nullptr;
};

// Told, during a move, of every surface the capsule meets.
class PxUserControllerHitReport
{
public:
    virtual void onShapeHit(const PxControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const PxControllersHit& hit) = 0;
    virtual void onObstacleHit(const PxControllerObstacleHit& hit) = 0;

protected:
    virtual ~PxUserControllerHitReport() {}
};

// Whether two controllers block each other.
class PxControllerFilterCallback
{
public:
    virtual bool filter(const PxController& a, const PxController& b) = 0;

protected:
    virtual ~PxControllerFilterCallback() {}
};

struct PxControllerFilters
{
    PxControllerFilters() {}
    PxControllerFilters(const PxFilterData* data, PxQueryFilterCallback* callback, PxControllerFilterCallback* controllerCallback)
        : mFilterData(data), mFilterCallback(callback), mCCTFilterCallback(controllerCallback)
    {
    }
    // Handed to the query filter with every candidate shape.
    const PxFilterData* mFilterData = nullptr;
    PxQueryFilterCallback* mFilterCallback = nullptr;
    PxQueryFlags mFilterFlags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
    PxControllerFilterCallback* mCCTFilterCallback = nullptr;
};

class PxCapsuleControllerDesc
{
public:
    // Every rule the manager holds a description to before making a controller.
    bool isValid() const;

    PxExtendedVec3 position;
    PxVec3 upDirection = PxVec3(0.0f, 1.0f, 0.0f);
    // The cosine of the steepest walkable slope.
    float slopeLimit = 0.707f;
    float invisibleWallHeight = 0.0f;
    float maxJumpHeight = 0.0f;
    // The skin kept between the capsule and what it touches.
    float contactOffset = 0.1f;
    float stepOffset = 0.5f;
    float density = 10.0f;
    float scaleCoeff = 0.8f;
    float volumeGrowth = 1.5f;
    PxUserControllerHitReport* reportCallback = nullptr;
    void* behaviorCallback = nullptr;
    PxControllerNonWalkableMode::Enum nonWalkableMode = PxControllerNonWalkableMode::ePREVENT_CLIMBING;
    PxMaterial* material = nullptr;
    void* userData = nullptr;
    float radius = 0.0f;
    // The cylinder between the two caps.
    float height = 0.0f;
    PxCapsuleClimbingMode::Enum climbingMode = PxCapsuleClimbingMode::eEASY;
};

class PxController
{
public:
    // Sweeps the capsule along disp and slides it along what it meets;
    // a motion shorter than minDist ends the slide. A motion that is not
    // finite is refused (invalid parameter) and nothing moves.
    virtual PxControllerCollisionFlags move(const PxVec3& disp, float minDist, float elapsedTime, const PxControllerFilters& filters,
                                            const PxObstacleContext* obstacles = nullptr) = 0;
    // The capsule's centre; setting it teleports without a sweep.
    virtual bool setPosition(const PxExtendedVec3& position) = 0;
    virtual const PxExtendedVec3& getPosition() const = 0;
    virtual void setStepOffset(float offset) = 0;
    virtual float getStepOffset() const = 0;
    virtual float getContactOffset() const = 0;
    virtual float getSlopeLimit() const = 0;
    // Forgets what the controller knew of its surroundings.
    virtual void invalidateCache() = 0;
    virtual PxRigidDynamic* getActor() const = 0;
    // The elapsed time handed to the last move.
    virtual float getLastElapsedTime() const = 0;
    // Leaves the manager, with the actor and its shape.
    virtual void release() = 0;

    void* userData = nullptr;

protected:
    virtual ~PxController() {}
};

class PxCapsuleController : public PxController
{
public:
    virtual bool setRadius(float radius) = 0;
    virtual float getRadius() const = 0;
    virtual bool setHeight(float height) = 0;
    virtual float getHeight() const = 0;
};

class PxControllerManager
{
public:
    // Null, with an invalid-parameter error, for an invalid description.
    virtual PxController* createController(const PxCapsuleControllerDesc& desc) = 0;
    virtual uint32_t getNbControllers() const = 0;
    virtual PxController* getController(uint32_t index) = 0;
    virtual PxScene& getScene() const = 0;
    // Releases every controller still held, then the manager.
    virtual void release() = 0;

protected:
    virtual ~PxControllerManager() {}
};

PxControllerManager* PxCreateControllerManager(PxScene& scene);
} // namespace physx
