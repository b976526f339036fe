#include <algorithm>
#include <cmath>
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

namespace
{
float Component(const PxVec3& v, uint32_t axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

double Determinant3(const double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Solves m · x = r by Cramer's rule; false when m is (nearly) singular for
// its size.
bool Solve3(const double m[3][3], const double r[3], double x[3])
{
    double scale = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            scale = std::max(scale, std::fabs(m[i][j]));
    const double det = Determinant3(m);
    if (scale == 0.0 || std::fabs(det) <= 1e-12 * scale * scale * scale)
        return false;
    for (int column = 0; column < 3; ++column)
    {
        double replaced[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                replaced[i][j] = j == column ? r[i] : m[i][j];
        x[column] = Determinant3(replaced) / det;
    }
    return true;
}
} // namespace

void PxVehicleComputeSprungMasses(uint32_t count, const PxVec3* coordinates, const PxVec3& centreOfMass, float totalMass,
                                  uint32_t gravityDirection, float* sprungMasses)
{
    if (count == 0 || count > PX_MAX_NB_WHEELS || coordinates == nullptr || sprungMasses == nullptr || gravityDirection > 2)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER,
                  "PxVehicleComputeSprungMasses: %u points, gravity axis %u; 1 to %u points and axis 0 to 2.", count, gravityDirection,
                  PX_MAX_NB_WHEELS);
        return;
    }
    bool finite = centreOfMass.isFinite() && std::isfinite(totalMass);
    for (uint32_t i = 0; i < count; ++i)
        finite = finite && coordinates[i].isFinite();
    if (!finite)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleComputeSprungMasses: a point, the centre of mass or the mass is not finite.");
        return;
    }
    // The two axes across gravity, relative to the centre of mass.
    const uint32_t axisA = gravityDirection == 0 ? 1 : 0;
    const uint32_t axisB = gravityDirection == 2 ? 1 : 2;
    double a[PX_MAX_NB_WHEELS];
    double b[PX_MAX_NB_WHEELS];
    for (uint32_t i = 0; i < count; ++i)
    {
        a[i] = static_cast<double>(Component(coordinates[i], axisA)) - Component(centreOfMass, axisA);
        b[i] = static_cast<double>(Component(coordinates[i], axisB)) - Component(centreOfMass, axisB);
    }
    const double mass = totalMass;
    if (count == 1)
    {
        sprungMasses[0] = totalMass;
        return;
    }
    if (count == 2)
    {
        // The centre of mass projected onto the line from point 0 to point 1.
        const double da = a[1] - a[0];
        const double db = b[1] - b[0];
        const double length2 = da * da + db * db;
        const double t = length2 > 0.0 ? -(a[0] * da + b[0] * db) / length2 : 0.5;
        sprungMasses[0] = static_cast<float>(mass * (1.0 - t));
        sprungMasses[1] = static_cast<float>(mass * t);
        return;
    }
    // The masses m with sum M and zero moments (sum m·a = sum m·b = 0) closest
    // to equal shares e: m = e + Aᵀ·x with (A·Aᵀ)·x = (0, −e·sum a, −e·sum b).
    // For three points this is the one exact solution.
    const double equal = mass / count;
    double sumA = 0.0, sumB = 0.0, sumAA = 0.0, sumBB = 0.0, sumAB = 0.0;
    for (uint32_t i = 0; i < count; ++i)
    {
        sumA += a[i];
        sumB += b[i];
        sumAA += a[i] * a[i];
        sumBB += b[i] * b[i];
        sumAB += a[i] * b[i];
    }
    const double normal[3][3] = {{static_cast<double>(count), sumA, sumB}, {sumA, sumAA, sumAB}, {sumB, sumAB, sumBB}};
    const double rhs[3] = {0.0, -equal * sumA, -equal * sumB};
    double x[3];
    if (!Solve3(normal, rhs, x))
    {
        // The points lie on one line or one spot: no unique balance; share
        // equally.
        for (uint32_t i = 0; i < count; ++i)
            sprungMasses[i] = static_cast<float>(equal);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        sprungMasses[i] = static_cast<float>(equal + x[0] + x[1] * a[i] + x[2] * b[i]);
}
} // namespace physx
