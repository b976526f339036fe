/*
 * Queues raycasts and runs them together against one scene, writing each answer into the caller's
 * result buffer. raycast checks a ray and stores it. execute casts the stored rays in order, with
 * the batch's own pre-filter put between the scene and the shapes, and then empties the queue for
 * the next round. The scene makes a batch only from a description whose buffers fit its counts,
 * and neither makes nor runs one while it steps.
 */
#include <cmath>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxBatchQuery.h"
#include "External/PhysX/PxShape.h"

namespace physx
{
namespace
{
// Hands the batch's pre-filter the ray's words and the shape's.
class BatchPreFilter final : public PxQueryFilterCallback
{
public:
    explicit BatchPreFilter(const PxBatchQueryDesc& desc) : m_Desc(desc) {}
    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor*,
                                   PxHitFlags& queryFlags) override
    {
        return m_Desc.preFilter(filterData, shape->getQueryFilterData(), m_Desc.filterData, m_Desc.filterDataSize, queryFlags);
    }
    // execute clears the post-filter flag on each ray, so this answer only completes the
    // interface.
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

private:
    // A reference is enough: the filter lives on the stack of execute, inside the lifetime of the
    // batch that owns the description.
    const PxBatchQueryDesc& m_Desc;
};

// A batch over the caller's buffers; the vehicles' suspension casts run it.
class KitBatchQuery final : public PxBatchQuery
{
public:
    KitBatchQuery(const PxBatchQueryDesc& desc, KitScene& scene) : m_Desc(desc), m_Scene(scene) {}
    ~KitBatchQuery() override
    {
        if (m_Rays != nullptr)
            KitFree(m_Rays);
    }

    void release() override { KitDelete(this); }
    const PxBatchQueryDesc& getDesc() const override { return m_Desc; }
    uint32_t getNbQueuedRaycasts() const override { return m_Queued; }

    void raycast(const PxVec3& origin, const PxVec3& unitDir, float distance, const PxQueryFilterData& filterData, void* userData) override
    {
        if (m_Queued >= m_Desc.maxRaycasts)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxBatchQuery::raycast: more than the %u rays the batch has room for.",
                      m_Desc.maxRaycasts);
            return;
        }
        // The test is on the squared length, so a direction of length 1.001 gives 1.002 and is
        // refused, while 1.0004 gives about 1.0008 and passes.
        if (!origin.isFinite() || !unitDir.isFinite() || !std::isfinite(distance) || distance < 0.0f ||
            std::fabs(unitDir.dot(unitDir) - 1.0f) > 1e-3f)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxBatchQuery::raycast: the ray is not finite or its direction not of unit length.");
            return;
        }
        // Room for the full batch is taken at the first accepted ray, so the array never has to
        // grow. If that fails the ray is dropped and the queue stays empty.
        if (m_Rays == nullptr)
        {
            m_Rays = static_cast<Ray*>(KitAllocate(sizeof(Ray) * m_Desc.maxRaycasts, "batch rays", __FILE_NAME__, __LINE__));
            if (m_Rays == nullptr)
                return;
        }
        m_Rays[m_Queued++] = Ray{origin, unitDir, distance, filterData, userData};
    }

    void execute() override
    {
        if (!m_Scene.CheckNotSimulating("execute"))
        {
            // The rays are dropped and not kept for later; the result buffer stays as it was.
            m_Queued = 0;
            return;
        }
        BatchPreFilter filter(m_Desc);
        for (uint32_t i = 0; i < m_Queued; ++i)
        {
            const Ray& ray = m_Rays[i];
            PxQueryFilterData data = ray.filterData;
            // Whether the pre-filter runs depends on the batch alone, so the flag the caller put
            // on the ray is overwritten either way.
            if (m_Desc.preFilter != nullptr)
                data.flags |= PxQueryFlag::ePREFILTER;
            else
                data.flags &= ~PxQueryFlag::ePREFILTER;
            data.flags &= ~(PxQueryFlag::ePOSTFILTER | PxQueryFlag::eNO_BLOCK);
            PxRaycastBuffer hit;
            m_Scene.raycast(ray.origin, ray.direction, ray.distance, hit, 0, data, m_Desc.preFilter != nullptr ? &filter : nullptr);
            PxRaycastResult& result = m_Desc.raycastResults[i];
            // Slot i belongs to the i-th queued ray. It is reset first, so that a miss leaves no
            // hit from an earlier execute behind.
            result = PxRaycastResult();
            result.userData = ray.userData;
            result.hasBlock = hit.hasBlock;
            if (hit.hasBlock)
                result.block = hit.block;
        }
        m_Queued = 0;
    }

private:
    struct Ray
    {
        PxVec3 origin;
        PxVec3 direction;
        float distance;
        PxQueryFilterData filterData;
        void* userData;
    };
    // The description is copied but the buffers it points to are not: they must outlive the last
    // execute.
    PxBatchQueryDesc m_Desc;
    KitScene& m_Scene;
    Ray* m_Rays = nullptr;
    uint32_t m_Queued = 0;
};

bool IsValidBatchDesc(const PxBatchQueryDesc& desc)
{
    // A null buffer is accepted as long as its count is zero.
    if (desc.maxRaycasts > 0 && desc.raycastResults == nullptr)
        return false;
    if (desc.raycastHitCapacity > 0 && desc.raycastHits == nullptr)
        return false;
    return desc.filterData != nullptr || desc.filterDataSize == 0;
}
} // namespace

PxBatchQuery* KitScene::createBatchQuery(const PxBatchQueryDesc& desc)
{
    if (!IsValidBatchDesc(desc))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createBatchQuery: the description names no buffer for its results.");
        return nullptr;
    }
    if (!CheckNotSimulating("createBatchQuery"))
        return nullptr;
    return KIT_NEW(KitBatchQuery, desc, *this);
}
} // namespace physx
