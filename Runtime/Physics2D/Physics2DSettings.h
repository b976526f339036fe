// The project's 2D physics settings (class 19, a global game manager in
// manager-context slot 16): gravity, the solver's iteration counts and
// tunables (written into the physics library's run-time globals), how queries
// treat triggers, whether a collider change stops its queued collision
// messages, and the 2D layer collision matrix. Its class initialisation makes
// the 2D world, its class clean-up deletes it. Main thread only.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

class PhysicsMaterial2D;

class Physics2DSettings : public GlobalGameManager
{
public:
    static constexpr int kLayerCount = 32;
    // Iteration counts read from data are lowered to this, so that a settings
    // file cannot stall every step; script setters only raise to 1.
    static constexpr int kMaxLoadedIterations = 10000;

    Physics2DSettings(MemLabelId label, ObjectCreationMode mode);
    ~Physics2DSettings() override;

    // The world's gravity, then the library's tunables.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clamps the stored values; writes nothing into the library.
    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 19; }
    static int GetClassIDStatic() { return 19; }
    static void RegisterClass();
    // Registers the old name "m_DeleteStopsCallbacks" and makes the world.
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // "m_Gravity", "m_DefaultMaterial", "m_VelocityIterations",
    // "m_PositionIterations", the eleven tunables, the three flags, alignment,
    // "m_LayerCollisionMatrix".
    DECLARE_OBJECT_SERIALIZE()

    // The world's gravity; wakes the dynamic bodies that gravity moves unless
    // it is (0, 0).
    void UpdateBox2DGravity();
    // Writes the 13 tunables of the library from the fields.
    void UpdateBox2DProperties();

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity);
    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    int GetVelocityIterations() const { return m_VelocityIterations; }
    void SetVelocityIterations(int count);
    int GetPositionIterations() const { return m_PositionIterations; }
    void SetPositionIterations(int count);
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    void SetVelocityThreshold(float value);
    float GetMaxLinearCorrection() const { return m_MaxLinearCorrection; }
    void SetMaxLinearCorrection(float value);
    float GetMaxAngularCorrection() const { return m_MaxAngularCorrection; }
    void SetMaxAngularCorrection(float degrees);
    float GetMaxTranslationSpeed() const { return m_MaxTranslationSpeed; }
    void SetMaxTranslationSpeed(float value);
    float GetMaxRotationSpeed() const { return m_MaxRotationSpeed; }
    void SetMaxRotationSpeed(float degrees);
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    void SetMinPenetrationForPenalty(float value);
    float GetBaumgarteScale() const { return m_BaumgarteScale; }
    void SetBaumgarteScale(float value);
    float GetBaumgarteTOIScale() const { return m_BaumgarteTimeOfImpactScale; }
    void SetBaumgarteTOIScale(float value);
    float GetTimeToSleep() const { return m_TimeToSleep; }
    void SetTimeToSleep(float value);
    float GetLinearSleepTolerance() const { return m_LinearSleepTolerance; }
    void SetLinearSleepTolerance(float value);
    float GetAngularSleepTolerance() const { return m_AngularSleepTolerance; }
    void SetAngularSleepTolerance(float degrees);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    void SetRaycastsStartInColliders(bool value) { m_RaycastsStartInColliders = value; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }

    // Layers outside 0 to 31 log an error and change nothing (the getter
    // answers false).
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    const dynamic_array<UInt32>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

private:
    void SetDefaults();
    void ClampValues(bool fromData);
    void SetTunable(float& field, float value, float minimum, float maximum);

    Vector2f m_Gravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int m_VelocityIterations;
    int m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
    dynamic_array<UInt32> m_LayerCollisionMatrix;
};

Physics2DSettings& GetPhysics2DSettings();
Physics2DSettings* GetPhysics2DSettingsPtr();
