/*
 * Hands out a cooking object tied to the live foundation and forwards its mesh requests to the
 * kit's cooking functions. Creation checks version, foundation and parameters before allocating,
 * then counts the new object as a user of the foundation, and its release takes that count back.
 * Parameters pass the same validity check at creation and on every later change.
 */
#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxCooking.h"

namespace physx
{
namespace
{
class KitCooking final : public PxCooking
{
public:
    explicit KitCooking(const PxCookingParams& params) : m_Params(params) {}
    ~KitCooking() override {}

    void release() override
    {
        // Nothing after this may touch a member. The user count drops last, so the foundation
        // still refuses its own release while this object is being freed.
        KitDelete(this);
        KitRemoveFoundationUser();
    }
    const PxCookingParams& getParams() const override { return m_Params; }
    void setParams(const PxCookingParams& params) override
    {
        if (!params.isValid())
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setParams: the cooking parameters are not valid.");
            return;
        }
        m_Params = params;
    }
    bool cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream, PxConvexMeshCookingResult::Enum* result) const override
    {
        const bool cooked = KitCookConvexMesh(desc, stream);
        // The detailed result is optional and says no more than the return value.
        if (result != nullptr)
            *result = cooked ? PxConvexMeshCookingResult::eSUCCESS : PxConvexMeshCookingResult::eFAILURE;
        return cooked;
    }
    bool cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const override
    {
        return KitCookTriangleMesh(desc, stream);
    }

private:
    PxCookingParams m_Params;
};
} // namespace

bool PxCookingParams::isValid() const
{
    const float values[] = {skinWidth, areaTestEpsilon, weldTolerance};
    for (float value : values)
    {
        if (!IsFiniteValue(value) || value < 0.0f)
            return false;
    }
    // Both ends of the range pass: 0.0 and 1.0 are valid, 1.5 is not.
    return IsFiniteValue(sizePerformanceTradeOff) && sizePerformanceTradeOff >= 0.0f && sizePerformanceTradeOff <= 1.0f;
}

PxCooking* CreateKitCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params)
{
    if (version != kKitVersion || &foundation != KitFoundation())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "The cooking object was asked for another version or foundation.");
        return nullptr;
    }
    if (!params.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "The cooking parameters are not valid.");
        return nullptr;
    }
    KitCooking* cooking = KIT_NEW(KitCooking, params);
    // Counted only once the object exists; a failed allocation must not leave a user that nobody
    // removes.
    if (cooking != nullptr)
        KitAddFoundationUser();
    return cooking;
}
} // namespace physx
