#include <new>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/PxVehicle.h"

namespace physx
{
namespace
{
const uint32_t kMaxFrictionTypes = 256;

// The table and its three arrays in one block after it.
class KitTireFrictions final : public PxVehicleSurfaceToTireFrictions
{
public:
    KitTireFrictions(uint32_t tireTypes, uint32_t surfaceTypes, const PxMaterial** materials, uint32_t* typeIds, float* frictions)
        : m_TireTypes(tireTypes), m_SurfaceTypes(surfaceTypes), m_Materials(materials), m_TypeIds(typeIds), m_Frictions(frictions)
    {
        for (uint32_t i = 0; i < surfaceTypes; ++i)
        {
            m_Materials[i] = nullptr;
            m_TypeIds[i] = 0;
        }
        for (uint32_t i = 0; i < surfaceTypes * tireTypes; ++i)
            m_Frictions[i] = 1.0f;
    }
    ~KitTireFrictions() override {}

    void setup(uint32_t tireTypes, uint32_t surfaceTypes, const PxMaterial* const* surfaceMaterials,
               const uint32_t* surfaceTypeIds) override
    {
        if (tireTypes != m_TireTypes || surfaceTypes != m_SurfaceTypes || surfaceMaterials == nullptr || surfaceTypeIds == nullptr)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setup: the counts differ from the allocated table, or an array is missing.");
            return;
        }
        for (uint32_t i = 0; i < surfaceTypes; ++i)
        {
            m_Materials[i] = surfaceMaterials[i];
            m_TypeIds[i] = surfaceTypeIds[i];
        }
    }
    void release() override { KitDelete(this); }
    uint32_t getTireTypeCount() const override { return m_TireTypes; }
    uint32_t getSurfaceTypeCount() const override { return m_SurfaceTypes; }
    const PxMaterial* getSurfaceMaterial(uint32_t surface) const override
    {
        return surface < m_SurfaceTypes ? m_Materials[surface] : nullptr;
    }
    uint32_t getSurfaceTypeId(uint32_t surface) const override { return surface < m_SurfaceTypes ? m_TypeIds[surface] : 0; }
    float getFriction(uint32_t surface, uint32_t tire) const override
    {
        return surface < m_SurfaceTypes && tire < m_TireTypes ? m_Frictions[surface * m_TireTypes + tire] : 0.0f;
    }

private:
    uint32_t m_TireTypes;
    uint32_t m_SurfaceTypes;
    const PxMaterial** m_Materials;
    uint32_t* m_TypeIds;
    float* m_Frictions;
};
} // namespace

PxVehicleSurfaceToTireFrictions* PxVehicleSurfaceToTireFrictions::allocate(uint32_t tireTypes, uint32_t surfaceTypes)
{
    if (tireTypes == 0 || surfaceTypes == 0 || tireTypes > kMaxFrictionTypes || surfaceTypes > kMaxFrictionTypes)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "allocate: %u tire types and %u surface types; each must be 1 to %u.", tireTypes,
                  surfaceTypes, kMaxFrictionTypes);
        return nullptr;
    }
    const size_t head = (sizeof(KitTireFrictions) + 15) & ~static_cast<size_t>(15);
    const size_t materials = sizeof(const PxMaterial*) * surfaceTypes;
    const size_t ids = sizeof(uint32_t) * surfaceTypes;
    const size_t frictions = sizeof(float) * surfaceTypes * tireTypes;
    char* block = static_cast<char*>(KitAllocate(head + materials + ids + frictions, "tire frictions", __FILE_NAME__, __LINE__));
    if (block == nullptr)
        return nullptr;
    const PxMaterial** materialArray = reinterpret_cast<const PxMaterial**>(block + head);
    uint32_t* idArray = reinterpret_cast<uint32_t*>(block + head + materials);
    float* frictionArray = reinterpret_cast<float*>(block + head + materials + ids);
    return new (block) KitTireFrictions(tireTypes, surfaceTypes, materialArray, idArray, frictionArray);
}
} // namespace physx
