// The cooking object: turns meshes into the kit's collision forms.
#pragma once

#include <cstdint>

#include "External/PhysX/PxMeshes.h"
#include "External/PhysX/PxTolerancesScale.h"

namespace physx
{
class PxFoundation;

struct PxCookingHint
{
    enum Enum
    {
        // Cook for fast simulation rather than fast cooking.
        eSIMULATION_PERFORMANCE = 0,
        eCOOKING_PERFORMANCE = 1
    };
};

// The kit's defaults for the scale.
struct PxCookingParams
{
    explicit PxCookingParams(const PxTolerancesScale& scale)
        : skinWidth(0.025f * scale.length), areaTestEpsilon(0.06f * scale.length * scale.length)
    {
    }

    bool isValid() const;

    float skinWidth;
    float areaTestEpsilon;
    bool suppressTriangleRemap = false;
    bool buildAdjacency = false;
    // Bits asking the cook to prepare meshes (welding, cleaning); none by default.
    uint32_t meshPreprocessFlags = 0;
    PxCookingHint::Enum cookingHint = PxCookingHint::eSIMULATION_PERFORMANCE;
    float weldTolerance = 0.0f;
    // 0 favours small cooked data, 1 fast simulation.
    float sizePerformanceTradeOff = 0.55f;
    // 0 the desktop platforms.
    uint32_t targetPlatform = 0;
};

class PxCooking
{
public:
    virtual void release() = 0;
    virtual const PxCookingParams& getParams() const = 0;
    // Refused (an invalid-parameter error) when the parameters are not valid.
    virtual void setParams(const PxCookingParams& params) = 0;
    // Cook into the stream; false (with the reason reported) for a
    // description that cannot make a mesh. Safe on any thread.
    virtual bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream,
                                PxConvexMeshCookingResult::Enum* result = nullptr) const = 0;
    virtual bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const = 0;

protected:
    virtual ~PxCooking() {}
};

// The cooking object of the foundation; null with an error for another
// version or parameters that are not valid.
PxCooking* CreateKitCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params);
} // namespace physx
