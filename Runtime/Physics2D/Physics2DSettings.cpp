/*
 * Holds the project's 2D physics tunables as plain fields and copies them into Box2D's run-time
 * globals and its world. Values arrive by two routes: data goes through Transfer, which clamps
 * what it read, and reaches the library in AwakeFromLoad, while a tunable's setter clamps its
 * value and pushes it at once. Angular tunables stay in degrees in the fields and turn into
 * radians when written to the library. The layer matrix holds one 32-bit mask per layer, where a
 * set bit means that the pair collides, and a change writes both rows of the pair. The class
 * callbacks at the end tie the 2D world's life to this class.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const Vector2f kDefaultGravity(0.0f, -9.81f);
constexpr float kMinTunable = 0.0001f;
constexpr float kMaxTunable = 1000000.0f;
constexpr float kDegToRad = 0.017453292f;

// These serve twice: SetDefaults stores them, and ClampValues falls back on them when a field
// holds NaN. The three angular ones are in degrees.
constexpr float kDefaultVelocityThreshold = 1.0f;
constexpr float kDefaultMaxLinearCorrection = 0.2f;
constexpr float kDefaultMaxAngularCorrection = 8.0f;
constexpr float kDefaultMaxTranslationSpeed = 100.0f;
constexpr float kDefaultMaxRotationSpeed = 360.0f;
constexpr float kDefaultMinPenetrationForPenalty = 0.01f;
constexpr float kDefaultBaumgarteScale = 0.2f;
constexpr float kDefaultBaumgarteTimeOfImpactScale = 0.75f;
constexpr float kDefaultTimeToSleep = 0.5f;
constexpr float kDefaultLinearSleepTolerance = 0.01f;
constexpr float kDefaultAngularSleepTolerance = 2.0f;

// A NaN compares false with every bound, so it is caught first: a value from
// data takes the default, a setter's keeps what is stored.
float ClampTunable(float value, float fallback, float maximum = kMaxTunable)
{
    if (std::isnan(value))
        return fallback;
    // Zero and negative values become 0.0001 and infinity becomes 1000000, so a clamped tunable is
    // positive and finite.
    return std::min(std::max(value, kMinTunable), maximum);
}
} // namespace

Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(kMemPhysics2D)
{
    // Constructing an instance already overwrites the library's tunables, because SetDefaults ends
    // by pushing them.
    SetDefaults();
}

Physics2DSettings::~Physics2DSettings() {}

void Physics2DSettings::SetDefaults()
{
    m_Gravity = kDefaultGravity;
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = kDefaultVelocityThreshold;
    m_MaxLinearCorrection = kDefaultMaxLinearCorrection;
    m_MaxAngularCorrection = kDefaultMaxAngularCorrection;
    m_MaxTranslationSpeed = kDefaultMaxTranslationSpeed;
    m_MaxRotationSpeed = kDefaultMaxRotationSpeed;
    m_MinPenetrationForPenalty = kDefaultMinPenetrationForPenalty;
    m_BaumgarteScale = kDefaultBaumgarteScale;
    m_BaumgarteTimeOfImpactScale = kDefaultBaumgarteTimeOfImpactScale;
    m_TimeToSleep = kDefaultTimeToSleep;
    m_LinearSleepTolerance = kDefaultLinearSleepTolerance;
    m_AngularSleepTolerance = kDefaultAngularSleepTolerance;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // Emptied first so that no earlier mask survives a Reset; with every bit set, all layer pairs
    // collide.
    m_LayerCollisionMatrix.clear();
    m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    // This pushes the tunables but not the gravity, which UpdateBox2DGravity hands to the world
    // separately.
    UpdateBox2DProperties();
}

// The quoted names are the keys of the saved data, so renaming one needs a conversion like the one
// registered in InitializeClass.
template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    // The three flags before this are single bytes, so the stream is padded before the array that
    // follows.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    // Clamping happens on reading alone, so writing leaves the fields as they are. It changes no
    // library global; AwakeFromLoad does that afterwards.
    if constexpr (TransferFunction::IsReading())
        ClampValues(true);
}

IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)

void Physics2DSettings::ClampValues(bool fromData)
{
    if (fromData)
    {
        // Read data is made consistent before anything uses it: gravity that
        // is not finite is the default, counts stay within a bound of ours
        // and the matrix is indexed by layer.
        if (!std::isfinite(m_Gravity.x) || !std::isfinite(m_Gravity.y))
            m_Gravity = kDefaultGravity;
        // The upper bound here combines with the lower bound further down: a loaded 50000 becomes
        // 10000, while a loaded -5 passes this line and is then raised to 1.
        m_VelocityIterations = std::min(m_VelocityIterations, kMaxLoadedIterations);
        m_PositionIterations = std::min(m_PositionIterations, kMaxLoadedIterations);
        // The other methods index the matrix by layer without looking at its size, so it must hold
        // exactly 32 rows from here on.
        if (m_LayerCollisionMatrix.size() != static_cast<size_t>(kLayerCount))
            m_LayerCollisionMatrix.resize_initialized(kLayerCount, 0xFFFFFFFFu);
    }
    // From here on the checks apply to both callers. At least one iteration is kept, so the solver
    // never runs with a zero or negative count.
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    m_VelocityThreshold = ClampTunable(m_VelocityThreshold, kDefaultVelocityThreshold);
    m_MaxLinearCorrection = ClampTunable(m_MaxLinearCorrection, kDefaultMaxLinearCorrection);
    m_MaxAngularCorrection = ClampTunable(m_MaxAngularCorrection, kDefaultMaxAngularCorrection);
    m_MaxTranslationSpeed = ClampTunable(m_MaxTranslationSpeed, kDefaultMaxTranslationSpeed);
    m_MaxRotationSpeed = ClampTunable(m_MaxRotationSpeed, kDefaultMaxRotationSpeed);
    // This tunable has its own ceiling of 1, the same as in its setter; the two must stay in step.
    m_MinPenetrationForPenalty = ClampTunable(m_MinPenetrationForPenalty, kDefaultMinPenetrationForPenalty, 1.0f);
    m_BaumgarteScale = ClampTunable(m_BaumgarteScale, kDefaultBaumgarteScale);
    m_BaumgarteTimeOfImpactScale = ClampTunable(m_BaumgarteTimeOfImpactScale, kDefaultBaumgarteTimeOfImpactScale);
    m_TimeToSleep = ClampTunable(m_TimeToSleep, kDefaultTimeToSleep);
    m_LinearSleepTolerance = ClampTunable(m_LinearSleepTolerance, kDefaultLinearSleepTolerance);
    m_AngularSleepTolerance = ClampTunable(m_AngularSleepTolerance, kDefaultAngularSleepTolerance);
}

void Physics2DSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    ClampValues(false);
}

// Since SetDefaults pushes the tunables, a reset takes effect in the library at once, but the
// world keeps its gravity until UpdateBox2DGravity runs.
void Physics2DSettings::Reset()
{
    GlobalGameManager::Reset();
    SetDefaults();
}

void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    UpdateBox2DGravity();
    UpdateBox2DProperties();
}

void Physics2DSettings::UpdateBox2DGravity()
{
    // Without a world the gravity simply stays in the field, and a later call can still apply it.
    b2World* world = GetPhysicsWorld2D();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // Zero gravity starts no motion, so sleeping bodies are left asleep.
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // Box2D does not integrate a sleeping body, so one at rest would ignore the new gravity
        // until something woke it. Static and kinematic bodies, and those with a gravity scale of
        // 0, are not moved by gravity and are left alone.
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            body->SetAwake(true);
    }
}

// Copies every tunable at once, so a caller need not know which one changed. The library state is
// global: the last write wins, whichever instance made it.
void Physics2DSettings::UpdateBox2DProperties()
{
    b2_polygonRadius = m_MinPenetrationForPenalty;
    b2_velocityThreshold = m_VelocityThreshold;
    b2_maxLinearCorrection = m_MaxLinearCorrection;
    // Degrees to radians: the default of 8 is written as about 0.14.
    b2_maxAngularCorrection = m_MaxAngularCorrection * kDegToRad;
    b2_maxTranslation = m_MaxTranslationSpeed;
    // The solver compares squared lengths, so the squares must change together with the plain
    // limits: a speed of 100 gives 10000 here.
    b2_maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    b2_maxRotation = m_MaxRotationSpeed * kDegToRad;
    // Squared after the conversion, from the radians just stored: 360 degrees give about 6.283 and
    // a square of about 39.48.
    b2_maxRotationSquared = b2_maxRotation * b2_maxRotation;
    b2_baumgarte = m_BaumgarteScale;
    b2_toiBaugarte = m_BaumgarteTimeOfImpactScale;
    b2_timeToSleep = m_TimeToSleep;
    b2_linearSleepTolerance = m_LinearSleepTolerance;
    b2_angularSleepTolerance = m_AngularSleepTolerance * kDegToRad;
}

void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    // A NaN in either component rejects the whole vector, so gravity never ends up half updated.
    if (std::isnan(gravity.x) || std::isnan(gravity.y))
        return;
    m_Gravity = gravity;
    UpdateBox2DGravity();
}

// The count is only stored here, with nothing pushed to the library; zero and negative counts
// become 1.
void Physics2DSettings::SetVelocityIterations(int count)
{
    m_VelocityIterations = std::max(count, 1);
}

void Physics2DSettings::SetPositionIterations(int count)
{
    m_PositionIterations = std::max(count, 1);
}

// Shared body of the tunable setters. It writes through a reference to the caller's field, then
// pushes all tunables to the library. A NaN returns early and leaves both the field and the
// library as they were.
void Physics2DSettings::SetTunable(float& field, float value, float minimum, float maximum)
{
    if (std::isnan(value))
        return;
    field = std::min(std::max(value, minimum), maximum);
    UpdateBox2DProperties();
}

void Physics2DSettings::SetVelocityThreshold(float value)
{
    SetTunable(m_VelocityThreshold, value, kMinTunable, kMaxTunable);
}

void Physics2DSettings::SetMaxLinearCorrection(float value)
{
    SetTunable(m_MaxLinearCorrection, value, kMinTunable, kMaxTunable);
}

void Physics2DSettings::SetMaxAngularCorrection(float degrees)
{
    SetTunable(m_MaxAngularCorrection, degrees, kMinTunable, kMaxTunable);
}

void Physics2DSettings::SetMaxTranslationSpeed(float value)
{
    SetTunable(m_MaxTranslationSpeed, value, kMinTunable, kMaxTunable);
}

void Physics2DSettings::SetMaxRotationSpeed(float degrees)
{
    SetTunable(m_MaxRotationSpeed, degrees, kMinTunable, kMaxTunable);
}

void Physics2DSettings::SetMinPenetrationForPenalty(float value)
{
    // The ceiling is 1 rather than the general maximum, so a value of 5 is stored as 1.
    SetTunable(m_MinPenetrationForPenalty, value, kMinTunable, 1.0f);
}

void Physics2DSettings::SetBaumgarteScale(float value)
{
    SetTunable(m_BaumgarteScale, value, kMinTunable, kMaxTunable);
}

void Physics2DSettings::SetBaumgarteTOIScale(float value)
{
    SetTunable(m_BaumgarteTimeOfImpactScale, value, kMinTunable, kMaxTunable);
}

void Physics2DSettings::SetTimeToSleep(float value)
{
    SetTunable(m_TimeToSleep, value, kMinTunable, kMaxTunable);
}

void Physics2DSettings::SetLinearSleepTolerance(float value)
{
    SetTunable(m_LinearSleepTolerance, value, kMinTunable, kMaxTunable);
}

void Physics2DSettings::SetAngularSleepTolerance(float degrees)
{
    SetTunable(m_AngularSleepTolerance, degrees, kMinTunable, kMaxTunable);
}

void Physics2DSettings::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    // Checked before any use, because the layers serve both as row indexes and as shift counts,
    // and shifting a 32-bit value by 32 or more is undefined.
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(Format("Failed IgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1));
        return;
    }
    if (ignore)
    {
        // Both rows are written to keep the matrix symmetric. Ignoring layers 3 and 5 clears bit 5
        // of row 3 and bit 3 of row 5; for two equal layers both lines touch the same bit.
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString(Format("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d", kLayerCount - 1));
        return false;
    }
    // Reads the row of layer1 alone, relying on the two rows agreeing as IgnoreLayerCollision
    // leaves them.
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

Object* Physics2DSettings::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Physics2DSettings, label)(label, mode);
}

void Physics2DSettings::RegisterClass()
{
    // The parent class must be known before this class is registered under it, and the check
    // avoids registering it twice.
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    // The number 19 must match GetClassIDVirtualInternal, GetClassIDStatic and the callback
    // registration below.
    Object::RegisterClass(19, CLASS_GlobalGameManager, "Physics2DSettings", sizeof(Physics2DSettings), PRODUCE, false, false);
}

void Physics2DSettings::InitializeClass()
{
    // Data saved under the old key still loads into the flag that Transfer now reads by its new
    // name.
    RegisterAllowNameConversion("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    InitializePhysicsManager2D();
}

void Physics2DSettings::CleanupClass()
{
    CleanupPhysicsManager2D();
}

void RegisterClass_Physics2DSettings()
{
    RegisterInitializeClassCallback(19, Physics2DSettings::RegisterClass, Physics2DSettings::InitializeClass, nullptr,
                                    Physics2DSettings::CleanupClass);
}

// The cast is unchecked, so the context slot must hold a Physics2DSettings. This form returns a
// reference and suits callers that know the manager exists; the pointer form below lets a caller
// test for null.
Physics2DSettings& GetPhysics2DSettings()
{
    return static_cast<Physics2DSettings&>(GetManagerFromContext(ManagerContext::kPhysics2DSettings));
}

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    return static_cast<Physics2DSettings*>(GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings));
}
