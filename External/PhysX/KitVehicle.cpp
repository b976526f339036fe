/*
 * Holds the checked parameters and state of wheeled vehicles: a table of tire frictions, per-wheel
 * simulation data, per-wheel running state, and a vehicle that joins the two with drive, brake and
 * steer inputs. A separate function splits a vehicle's mass among its suspension points. The wheel
 * count is fixed on allocation, and each access to a wheel is checked against it. A setter given a
 * bad index or a value that is not finite reports it and keeps the old value, while a getter with
 * a bad index reports it and returns a default. A vehicle takes its wheel data as a copy in setup,
 * so later changes to the source do not reach it.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/PxVehicle.h"

namespace physx
{
namespace
{
// Bounds each dimension, so the product stays at 65536 entries or fewer, which fits the 32-bit
// loop counter; the frictions then take at most 262144 bytes.
const uint32_t kMaxFrictionTypes = 256;

// The table and its three arrays in one block after it.
class KitTireFrictions final : public PxVehicleSurfaceToTireFrictions
{
public:
    // The arrays are raw memory behind the object when this runs, so each entry gets its first
    // value here.
    KitTireFrictions(uint32_t tireTypes, uint32_t surfaceTypes, const PxMaterial** materials, uint32_t* typeIds, float* frictions)
        : m_TireTypes(tireTypes), m_SurfaceTypes(surfaceTypes), m_Materials(materials), m_TypeIds(typeIds), m_Frictions(frictions)
    {
        for (uint32_t i = 0; i < surfaceTypes; ++i)
        {
            m_Materials[i] = nullptr;
            m_TypeIds[i] = 0;
        }
        // Friction is 1 for each pair of surface and tire until another value is written.
        for (uint32_t i = 0; i < surfaceTypes * tireTypes; ++i)
            m_Frictions[i] = 1.0f;
    }
    // Nothing to free: the arrays are part of the object's own block.
    ~KitTireFrictions() override {}

    // Takes over the materials and type ids and leaves the frictions as they are. The counts must
    // equal those given to allocate, since the arrays cannot grow. The material pointers are
    // stored without taking a reference, so the caller keeps the materials alive.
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
    // One deletion gives back the arrays as well, as they share the object's block.
    void release() override { KitDelete(this); }
    uint32_t getTireTypeCount() const override { return m_TireTypes; }
    uint32_t getSurfaceTypeCount() const override { return m_SurfaceTypes; }
    // Unlike the wheel getters below, the getters of this table answer an index out of range with
    // null or 0 and report no error.
    const PxMaterial* getSurfaceMaterial(uint32_t surface) const override
    {
        return surface < m_SurfaceTypes ? m_Materials[surface] : nullptr;
    }
    uint32_t getSurfaceTypeId(uint32_t surface) const override { return surface < m_SurfaceTypes ? m_TypeIds[surface] : 0; }
    float getFriction(uint32_t surface, uint32_t tire) const override
    {
        // One row per surface, one column per tire. With 4 tire types, surface 2 and tire 1 are at
        // 2 * 4 + 1 = 9. Both indices are tested, because a tire index too large would otherwise
        // read from the next surface's row.
        return surface < m_SurfaceTypes && tire < m_TireTypes ? m_Frictions[surface * m_TireTypes + tire] : 0.0f;
    }

private:
    uint32_t m_TireTypes;
    uint32_t m_SurfaceTypes;
    // This pointer and the two after it lead into the block that holds the object; they must not
    // be freed on their own.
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
    // Rounds the object's size up to a multiple of 16, so that the arrays start aligned: 40 would
    // become 48, and 48 stays 48.
    const size_t head = (sizeof(KitTireFrictions) + 15) & ~static_cast<size_t>(15);
    // The pointers come first because they have the strictest alignment of the three; the ids and
    // the floats, of 4 bytes each, can follow without padding.
    const size_t materials = sizeof(const PxMaterial*) * surfaceTypes;
    const size_t ids = sizeof(uint32_t) * surfaceTypes;
    const size_t frictions = sizeof(float) * surfaceTypes * tireTypes;
    char* block = static_cast<char*>(KitAllocate(head + materials + ids + frictions, "tire frictions", __FILE_NAME__, __LINE__));
    if (block == nullptr)
        return nullptr;
    const PxMaterial** materialArray = reinterpret_cast<const PxMaterial**>(block + head);
    uint32_t* idArray = reinterpret_cast<uint32_t*>(block + head + materials);
    float* frictionArray = reinterpret_cast<float*>(block + head + materials + ids);
    // The object sits at the very start of the block, so its address is also the one to free.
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
    // The largest entry by magnitude serves as the measure of the matrix's size in the singularity
    // test.
    double scale = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            scale = std::max(scale, std::fabs(m[i][j]));
    const double det = Determinant3(m);
    // A determinant is a sum of products of three entries, so it grows with the cube of their
    // size. Comparing it with the cube of scale makes the test independent of the units: entries
    // 10 times larger make both sides 1000 times larger. On false, x is left unwritten.
    if (scale == 0.0 || std::fabs(det) <= 1e-12 * scale * scale * scale)
        return false;
    for (int column = 0; column < 3; ++column)
    {
        // A copy of the matrix in which this column is replaced by the right-hand side; its
        // determinant over det is the unknown of that column.
        double replaced[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                replaced[i][j] = j == column ? r[i] : m[i][j];
        x[column] = Determinant3(replaced) / det;
    }
    return true;
}
} // namespace

// Finds masses that add up to totalMass and balance about the centre of mass, seen along the
// gravity axis. Refused input leaves sprungMasses untouched, so a caller has to fill the array
// beforehand if it reads it regardless.
void PxVehicleComputeSprungMasses(uint32_t count, const PxVec3* coordinates, const PxVec3& centreOfMass, float totalMass,
                                  uint32_t gravityDirection, float* sprungMasses)
{
    // The upper limit on count also keeps the two local arrays below within their bounds.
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
    // Gravity along x (0) gives y and z, along y (1) gives x and z, and along z (2) gives x and y.
    const uint32_t axisB = gravityDirection == 2 ? 1 : 2;
    double a[PX_MAX_NB_WHEELS];
    double b[PX_MAX_NB_WHEELS];
    for (uint32_t i = 0; i < count; ++i)
    {
        // The cast makes the subtraction run in double, so small offsets are not rounded away when
        // the points lie far from the origin.
        a[i] = static_cast<double>(Component(coordinates[i], axisA)) - Component(centreOfMass, axisA);
        b[i] = static_cast<double>(Component(coordinates[i], axisB)) - Component(centreOfMass, axisB);
    }
    const double mass = totalMass;
    // A single point carries the whole mass wherever it lies; balance cannot be reached by
    // sharing.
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
        // t is where the projection falls, 0 at point 0 and 1 at point 1. With a = -1 and 3 and b
        // = 0 for both, da is 4 and t = 4 / 16 = 0.25, so point 0, the nearer one, carries 0.75 of
        // the mass. Outside the segment t leaves 0 to 1 and one share turns negative, though the
        // sum still holds. Points that coincide share equally.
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
    // This is A·Aᵀ, where the rows of A are all ones, the a values and the b values. It is
    // symmetric, and singular when the points lie on one line.
    const double normal[3][3] = {{static_cast<double>(count), sumA, sumB}, {sumA, sumAA, sumAB}, {sumB, sumAB, sumBB}};
    // The first entry is 0 because equal shares already add up to the mass; the other two cancel
    // the moments that equal shares leave.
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
    // For a mass of 1200 and points (2, 1), (2, -1), (-1, 1), (-1, -1), equal shares are 300 and x
    // is about (33.3, -66.7, 0). The first two points get 300 + 33.3 - 133.3 = 200 and the others
    // 300 + 33.3 + 66.7 = 400: the sum is 1200 and the moments 2 * 400 and -1 * 800 cancel. Points
    // placed far to one side can get a negative share.
    for (uint32_t i = 0; i < count; ++i)
        sprungMasses[i] = static_cast<float>(equal + x[0] + x[1] * a[i] + x[2] * b[i]);
}

namespace
{
// The Finite overloads turn away NaN and infinity and do not look at ranges.
bool Finite(const PxVehicleSuspensionData& d)
{
    return std::isfinite(d.mSpringStrength) && std::isfinite(d.mSpringDamperRate) && std::isfinite(d.mMaxCompression) &&
           std::isfinite(d.mMaxDroop) && std::isfinite(d.mSprungMass) && std::isfinite(d.mCamberAtRest) &&
           std::isfinite(d.mCamberAtMaxCompression) && std::isfinite(d.mCamberAtMaxDroop);
}

// Stricter than Finite: radius, mass and moment of inertia must also be above 0. The other values
// need only be finite, so a width of 0 passes.
bool Usable(const PxVehicleWheelData& d)
{
    const bool finite = std::isfinite(d.mRadius) && std::isfinite(d.mWidth) && std::isfinite(d.mMass) && std::isfinite(d.mMOI) &&
                        std::isfinite(d.mDampingRate) && std::isfinite(d.mMaxBrakeTorque) && std::isfinite(d.mMaxHandBrakeTorque) &&
                        std::isfinite(d.mMaxSteer) && std::isfinite(d.mToeAngle);
    return finite && d.mRadius > 0.0f && d.mMass > 0.0f && d.mMOI > 0.0f;
}

bool Finite(const PxVehicleTireData& d)
{
    bool finite = std::isfinite(d.mLatStiffX) && std::isfinite(d.mLatStiffY) && std::isfinite(d.mLongitudinalStiffnessPerUnitGravity) &&
                  std::isfinite(d.mCamberStiffnessPerUnitGravity);
    // Each point of the graph is a pair, and both of its numbers are tested.
    for (const auto& point : d.mFrictionVsSlipGraph)
        finite = finite && std::isfinite(point[0]) && std::isfinite(point[1]);
    return finite;
}

bool Finite(const PxVehicleTireLoadFilterData& d)
{
    return std::isfinite(d.mMinNormalisedLoad) && std::isfinite(d.mMinFilteredNormalisedLoad) && std::isfinite(d.mMaxNormalisedLoad) &&
           std::isfinite(d.mMaxFilteredNormalisedLoad);
}
} // namespace

// Returns null for a bad count or when memory runs out. The object is to be given back with free.
PxVehicleWheelsSimData* PxVehicleWheelsSimData::allocate(uint32_t wheelCount)
{
    if (wheelCount == 0 || wheelCount > PX_MAX_NB_WHEELS)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleWheelsSimData::allocate: %u wheels; 1 to %u.", wheelCount, PX_MAX_NB_WHEELS);
        return nullptr;
    }
    PxVehicleWheelsSimData* data = KitNew<PxVehicleWheelsSimData>(__FILE_NAME__, __LINE__);
    if (data != nullptr)
        data->m_WheelCount = wheelCount;
    return data;
}

// Deletes the object itself, so it must come from allocate and must not be a member of a vehicle,
// such as mWheelsSimData.
void PxVehicleWheelsSimData::free()
{
    KitDelete(this);
}

// The gate for each access by wheel index. It reports a bad index under the name of the calling
// method; the caller then has to skip the access.
bool PxVehicleWheelsSimData::Check(uint32_t wheel, const char* call) const
{
    if (wheel < m_WheelCount)
        return true;
    KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleWheelsSimData::%s: wheel %u of %u.", call, wheel, m_WheelCount);
    return false;
}

// Reports and does not return, so each use is followed by a return of its own. Being a macro with
// the class name in its text, it also works in SetVector, which is no member.
#define KIT_REFUSE(call, what) KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleWheelsSimData::%s: %s.", call, what)

void PxVehicleWheelsSimData::enableWheel(uint32_t wheel)
{
    if (Check(wheel, "enableWheel"))
        m_Wheels[wheel].disabled = false;
}

void PxVehicleWheelsSimData::disableWheel(uint32_t wheel)
{
    if (Check(wheel, "disableWheel"))
        m_Wheels[wheel].disabled = true;
}

bool PxVehicleWheelsSimData::getIsWheelDisabled(uint32_t wheel) const
{
    // A wheel out of range counts as disabled, so a caller that skips disabled wheels passes over
    // it.
    return Check(wheel, "getIsWheelDisabled") ? m_Wheels[wheel].disabled : true;
}

void PxVehicleWheelsSimData::copy(const PxVehicleWheelsSimData& other, uint32_t from, uint32_t to)
{
    // Each index is checked against the object it belongs to, as the two may differ in wheel
    // count. The whole wheel is copied, including its disabled flag, and a bad source index leaves
    // the target as it was.
    if (other.Check(from, "copy") && Check(to, "copy"))
        m_Wheels[to] = other.m_Wheels[from];
}

void PxVehicleWheelsSimData::setSubStepCount(float thresholdSpeed, uint32_t stepsBelow, uint32_t stepsAbove)
{
    // The three values are accepted or refused together, so one bad value does not leave a mixed
    // setting behind.
    if (!std::isfinite(thresholdSpeed) || stepsBelow < 1 || stepsBelow > 255 || stepsAbove < 1 || stepsAbove > 255)
    {
        KIT_REFUSE("setSubStepCount", "a threshold that is not finite or a count outside 1 to 255");
        return;
    }
    m_SubStepThreshold = thresholdSpeed;
    m_SubStepsBelow = stepsBelow;
    m_SubStepsAbove = stepsAbove;
}

void PxVehicleWheelsSimData::setMinLongSlipDenominator(float denominator)
{
    // The finite test is needed besides the comparison: NaN <= 0 is false, so NaN would be stored
    // otherwise.
    if (!std::isfinite(denominator) || denominator <= 0.0f)
    {
        KIT_REFUSE("setMinLongSlipDenominator", "not above 0");
        return;
    }
    m_MinLongSlipDenominator = denominator;
}

void PxVehicleWheelsSimData::setTireLoadFilterData(const PxVehicleTireLoadFilterData& data)
{
    if (!Finite(data))
    {
        KIT_REFUSE("setTireLoadFilterData", "a value is not finite");
        return;
    }
    m_TireLoadFilter = data;
}

void PxVehicleWheelsSimData::setSuspensionData(uint32_t wheel, const PxVehicleSuspensionData& data)
{
    if (!Check(wheel, "setSuspensionData"))
        return;
    if (!Finite(data))
    {
        KIT_REFUSE("setSuspensionData", "a value is not finite");
        return;
    }
    m_Wheels[wheel].suspension = data;
}

void PxVehicleWheelsSimData::setWheelData(uint32_t wheel, const PxVehicleWheelData& data)
{
    if (!Check(wheel, "setWheelData"))
        return;
    if (!Usable(data))
    {
        KIT_REFUSE("setWheelData", "a value is not finite, or the radius, mass or moment of inertia is not above 0");
        return;
    }
    m_Wheels[wheel].wheel = data;
}

void PxVehicleWheelsSimData::setTireData(uint32_t wheel, const PxVehicleTireData& data)
{
    if (!Check(wheel, "setTireData"))
        return;
    if (!Finite(data))
    {
        KIT_REFUSE("setTireData", "a value is not finite");
        return;
    }
    m_Wheels[wheel].tire = data;
}

namespace
{
// Shared by the four vector setters below. The vector is stored as given and is not normalised,
// which matters for the travel direction.
void SetVector(PxVec3& target, const PxVec3& value, const char* call)
{
    if (!value.isFinite())
    {
        KIT_REFUSE(call, "a value is not finite");
        return;
    }
    target = value;
}
} // namespace

void PxVehicleWheelsSimData::setSuspTravelDirection(uint32_t wheel, const PxVec3& direction)
{
    if (Check(wheel, "setSuspTravelDirection"))
        SetVector(m_Wheels[wheel].travelDirection, direction, "setSuspTravelDirection");
}

void PxVehicleWheelsSimData::setWheelCentreOffset(uint32_t wheel, const PxVec3& offset)
{
    if (Check(wheel, "setWheelCentreOffset"))
        SetVector(m_Wheels[wheel].centreOffset, offset, "setWheelCentreOffset");
}

void PxVehicleWheelsSimData::setSuspForceAppPointOffset(uint32_t wheel, const PxVec3& offset)
{
    if (Check(wheel, "setSuspForceAppPointOffset"))
        SetVector(m_Wheels[wheel].suspensionForceOffset, offset, "setSuspForceAppPointOffset");
}

void PxVehicleWheelsSimData::setTireForceAppPointOffset(uint32_t wheel, const PxVec3& offset)
{
    if (Check(wheel, "setTireForceAppPointOffset"))
        SetVector(m_Wheels[wheel].tireForceOffset, offset, "setTireForceAppPointOffset");
}

void PxVehicleWheelsSimData::setWheelShapeMapping(uint32_t wheel, int32_t shapeIndex)
{
    // Any negative index is stored as -1, giving a single value for a wheel without a shape: -7
    // becomes -1, while 3 stays 3. The upper end is not checked here, as the number of shapes is
    // not known to this class.
    if (Check(wheel, "setWheelShapeMapping"))
        m_Wheels[wheel].shapeMapping = shapeIndex < 0 ? -1 : shapeIndex;
}

void PxVehicleWheelsSimData::setSceneQueryFilterData(uint32_t wheel, const PxFilterData& data)
{
    if (Check(wheel, "setSceneQueryFilterData"))
        m_Wheels[wheel].filterData = data;
}

// Getters of a wheel out of range report it and read the defaults.
namespace
{
const PxVehicleWheelsSimData::Wheel& DefaultWheel()
{
    // Static because the getters return references to its fields, which have to stay valid after
    // the call.
    static const PxVehicleWheelsSimData::Wheel wheel;
    return wheel;
}
} // namespace

// Most of the getters made from this return a reference into the stored wheel. It shows later
// changes to that wheel and is valid as long as the object is, so a caller that needs a fixed
// value has to copy it.
#define KIT_WHEEL_GETTER(type, name, field)                                                                                                \
    type PxVehicleWheelsSimData::name(uint32_t wheel) const                                                                                \
    {                                                                                                                                      \
        return Check(wheel, #name) ? m_Wheels[wheel].field : DefaultWheel().field;                                                         \
    }

KIT_WHEEL_GETTER(const PxVehicleSuspensionData&, getSuspensionData, suspension)
KIT_WHEEL_GETTER(const PxVehicleWheelData&, getWheelData, wheel)
KIT_WHEEL_GETTER(const PxVehicleTireData&, getTireData, tire)
KIT_WHEEL_GETTER(const PxVec3&, getSuspTravelDirection, travelDirection)
KIT_WHEEL_GETTER(const PxVec3&, getWheelCentreOffset, centreOffset)
KIT_WHEEL_GETTER(const PxVec3&, getSuspForceAppPointOffset, suspensionForceOffset)
KIT_WHEEL_GETTER(const PxVec3&, getTireForceAppPointOffset, tireForceOffset)
KIT_WHEEL_GETTER(int32_t, getWheelShapeMapping, shapeMapping)
KIT_WHEEL_GETTER(const PxFilterData&, getSceneQueryFilterData, filterData)

#undef KIT_WHEEL_GETTER
#undef KIT_REFUSE

bool PxVehicleWheelsDynData::Check(uint32_t wheel, const char* call) const
{
    if (wheel < m_WheelCount)
        return true;
    KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleWheelsDynData::%s: wheel %u of %u.", call, wheel, m_WheelCount);
    return false;
}

// The pointer is kept as given and neither read nor freed here; what it points to remains the
// caller's.
void PxVehicleWheelsDynData::setUserData(uint32_t wheel, void* data)
{
    if (Check(wheel, "setUserData"))
        m_Wheels[wheel].userData = data;
}

void* PxVehicleWheelsDynData::getUserData(uint32_t wheel) const
{
    return Check(wheel, "getUserData") ? m_Wheels[wheel].userData : nullptr;
}

// As with the user data, just the pointer is stored, so the data behind it has to live as long as
// it is in use.
void PxVehicleWheelsDynData::setTireForceShaderData(uint32_t wheel, const void* data)
{
    if (Check(wheel, "setTireForceShaderData"))
        m_Wheels[wheel].shaderData = data;
}

const void* PxVehicleWheelsDynData::getTireForceShaderData(uint32_t wheel) const
{
    return Check(wheel, "getTireForceShaderData") ? m_Wheels[wheel].shaderData : nullptr;
}

void PxVehicleWheelsDynData::setWheelRotationSpeed(uint32_t wheel, float speed)
{
    if (!Check(wheel, "setWheelRotationSpeed"))
        return;
    // Tested after the index, so a call with both a bad wheel and a bad speed reports just the
    // wheel.
    if (!std::isfinite(speed))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleWheelsDynData::setWheelRotationSpeed: not finite.");
        return;
    }
    m_Wheels[wheel].rotationSpeed = speed;
}

float PxVehicleWheelsDynData::getWheelRotationSpeed(uint32_t wheel) const
{
    return Check(wheel, "getWheelRotationSpeed") ? m_Wheels[wheel].rotationSpeed : 0.0f;
}

void PxVehicleWheelsDynData::setWheelRotationAngle(uint32_t wheel, float angle)
{
    if (!Check(wheel, "setWheelRotationAngle"))
        return;
    if (!std::isfinite(angle))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleWheelsDynData::setWheelRotationAngle: not finite.");
        return;
    }
    // Stored as given and not wrapped to one turn.
    m_Wheels[wheel].rotationAngle = angle;
}

float PxVehicleWheelsDynData::getWheelRotationAngle(uint32_t wheel) const
{
    return Check(wheel, "getWheelRotationAngle") ? m_Wheels[wheel].rotationAngle : 0.0f;
}

// Clears the motion of the wheels; the user data and shader data pointers stay in place.
void PxVehicleWheelsDynData::setToRestState()
{
    for (uint32_t i = 0; i < m_WheelCount; ++i)
    {
        m_Wheels[i].rotationSpeed = 0.0f;
        m_Wheels[i].rotationAngle = 0.0f;
    }
}

PxVehicleNoDrive* PxVehicleNoDrive::allocate(uint32_t wheelCount)
{
    if (wheelCount == 0 || wheelCount > PX_MAX_NB_WHEELS)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleNoDrive::allocate: %u wheels; 1 to %u.", wheelCount, PX_MAX_NB_WHEELS);
        return nullptr;
    }
    PxVehicleNoDrive* vehicle = KitNew<PxVehicleNoDrive>(__FILE_NAME__, __LINE__);
    if (vehicle == nullptr)
        return nullptr;
    // The vehicle and its two data members each check indices against a count of their own, so the
    // three have to be set alike.
    vehicle->m_WheelCount = wheelCount;
    vehicle->mWheelsSimData.m_WheelCount = wheelCount;
    vehicle->mWheelsDynData.m_WheelCount = wheelCount;
    return vehicle;
}

void PxVehicleNoDrive::free()
{
    KitDelete(this);
}

// Checks before it changes anything, so a refused call leaves the vehicle's data and actor as they
// were. The physics argument is ignored, and the actor is kept as a plain pointer without taking a
// reference.
bool PxVehicleNoDrive::setup(PxPhysics*, PxRigidDynamic* actor, const PxVehicleWheelsSimData& wheelsData)
{
    if (actor == nullptr || wheelsData.getNbWheels() != m_WheelCount)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleNoDrive::setup: no actor, or %u wheels' data for %u wheels.",
                  wheelsData.getNbWheels(), m_WheelCount);
        return false;
    }
    // The assignment replaces the whole data object, which is why the wheel counts have to agree
    // first. A caller may have edited the vehicle's own data in place and pass that; the copy is
    // then skipped.
    if (&wheelsData != &mWheelsSimData)
        mWheelsSimData = wheelsData;
    m_Actor = actor;
    return true;
}

// Also clears the inputs, so an old torque or steer angle does not act again. The actor's own
// velocity is not touched.
void PxVehicleNoDrive::setToRestState()
{
    mWheelsDynData.setToRestState();
    for (uint32_t i = 0; i < m_WheelCount; ++i)
    {
        m_DriveTorque[i] = 0.0f;
        m_BrakeTorque[i] = 0.0f;
        m_SteerAngle[i] = 0.0f;
    }
}

bool PxVehicleNoDrive::Check(uint32_t wheel, const char* call) const
{
    if (wheel < m_WheelCount)
        return true;
    KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleNoDrive::%s: wheel %u of %u.", call, wheel, m_WheelCount);
    return false;
}

namespace
{
// Shared by the drive, brake and steer setters. The sign is not restricted, and the reference to
// the target must come from an index that Check has already passed.
void SetWheelValue(float& target, float value, const char* call)
{
    if (!std::isfinite(value))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleNoDrive::%s: not finite.", call);
        return;
    }
    target = value;
}
} // namespace

void PxVehicleNoDrive::setDriveTorque(uint32_t wheel, float torque)
{
    if (Check(wheel, "setDriveTorque"))
        SetWheelValue(m_DriveTorque[wheel], torque, "setDriveTorque");
}

float PxVehicleNoDrive::getDriveTorque(uint32_t wheel) const
{
    // The 0 returned for a wheel out of range looks the same as a stored 0; the reported error is
    // what tells them apart.
    return Check(wheel, "getDriveTorque") ? m_DriveTorque[wheel] : 0.0f;
}

void PxVehicleNoDrive::setBrakeTorque(uint32_t wheel, float torque)
{
    if (Check(wheel, "setBrakeTorque"))
        SetWheelValue(m_BrakeTorque[wheel], torque, "setBrakeTorque");
}

float PxVehicleNoDrive::getBrakeTorque(uint32_t wheel) const
{
    return Check(wheel, "getBrakeTorque") ? m_BrakeTorque[wheel] : 0.0f;
}

void PxVehicleNoDrive::setSteerAngle(uint32_t wheel, float angle)
{
    if (Check(wheel, "setSteerAngle"))
        SetWheelValue(m_SteerAngle[wheel], angle, "setSteerAngle");
}

float PxVehicleNoDrive::getSteerAngle(uint32_t wheel) const
{
    return Check(wheel, "getSteerAngle") ? m_SteerAngle[wheel] : 0.0f;
}
} // namespace physx
