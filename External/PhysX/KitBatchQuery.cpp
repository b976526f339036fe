#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxBatchQuery.h"

namespace physx
{
namespace
{
// A batch over the caller's buffers; the vehicles' suspension casts run it.
class KitBatchQuery final : public PxBatchQuery
{
public:
    explicit KitBatchQuery(const PxBatchQueryDesc& desc) : m_Desc(desc) {}
    ~KitBatchQuery() override {}

    void release() override { KitDelete(this); }
    const PxBatchQueryDesc& getDesc() const override { return m_Desc; }

private:
    PxBatchQueryDesc m_Desc;
};

bool IsValidBatchDesc(const PxBatchQueryDesc& desc)
{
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
    return KIT_NEW(KitBatchQuery, desc);
}
} // namespace physx
