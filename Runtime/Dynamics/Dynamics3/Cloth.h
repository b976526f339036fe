// The cloth (class 183): turns the mesh of the skinned mesh renderer on the
// same game object into a kit cloth whose particles are the mesh's welded
// vertices in the root bone's frame. Every frame the renderer skins the mesh
// and hands the skinned buffers over; they become motion and separation
// constraints, the clothing scene simulates every cloth, and the result is
// written back into the buffers of that frame. Main thread only.
#pragma once

#include <utility>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace physx
{
class PxCloth;
class PxScene;
} // namespace physx

class CapsuleCollider;
class SkinnedMeshRenderer;
class SphereCollider;

namespace Orvik
{
class Cloth : public Behaviour
{
public:
    struct ClothConstrainCoefficients
    {
        // How far the particle may stray from its skinned position, in the
        // root bone's scale; 0 or less pins it.
        float maxDistance;
        // How far behind the skinned surface the backstop sphere keeps it.
        float collisionSphereDistance;

        static const char* GetTypeString() { return "ClothConstrainCoefficients"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(maxDistance, "maxDistance");
            transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
        }
    };
    typedef std::pair<PPtr<SphereCollider>, PPtr<SphereCollider>> SphereColliderPair;

    Cloth(MemLabelId label, ObjectCreationMode mode);
    ~Cloth() override;

    int GetClassIDVirtualInternal() const override { return 183; }
    static int GetClassIDStatic() { return 183; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // No version: see the transfer for the order and alignment.
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void MainThreadCleanup() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The serialized settings to their defaults (the same as Reset).
    void ResetConfiguration();
    // Every setter on the stored values, in the order the kit takes them.
    void ApplyConfiguration();

    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetUseTethers(bool value);
    bool GetUseTethers() const { return m_UseTethers; }
    void SetUseGravity(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }
    void SetExternalAcceleration(const Vector3f& value);
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetRandomAcceleration(const Vector3f& value);
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetWorldVelocityScale(float value);
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldAccelerationScale(float value);
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    void SetCollisionMassScale(float value);
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    void SetUseContinuousCollision(bool value);
    bool GetUseContinuousCollision() const { return m_UseContinuousCollision; }
    void SetUseVirtualParticles(bool value);
    bool GetUseVirtualParticles() const { return m_UseVirtualParticles; }
    void SetSolverFrequency(unsigned int value);
    unsigned int GetSolverFrequency() const { return m_SolverFrequency; }
    void SetSleepThreshold(float value);
    float GetSleepThreshold() const { return m_SleepThreshold; }

    // Copies one entry per particle (the caller checks the count).
    void SetCoefficients(const ClothConstrainCoefficients* coefficients);
    const dynamic_array<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    // The stored coefficients themselves, for data written before the cloth is built.
    dynamic_array<ClothConstrainCoefficients>& GetWritableCoefficients() { return m_Coefficients; }
    dynamic_array<PPtr<CapsuleCollider>>& GetCapsuleColliders() { return m_CapsuleColliders; }
    dynamic_array<SphereColliderPair>& GetSphereColliders() { return m_SphereColliders; }

    void SetEnabledFading(bool enabled, float time);
    void SetSuspended(bool suspended);
    // The kit cloth's frame jumps to the root bone without inertia or drag.
    void ClearTransformMotion();

    // Builds the kit cloth from the renderer's mesh (nothing when it cannot).
    void Create();
    // This frame's skinned output of the renderer; the tangents are not used.
    void SetUpSkinnedBuffers(void* vertices, void* normals, void* tangents, size_t stride);
    // Writes the simulation into the buffers handed over this frame.
    void ReadBackSkinnedBuffers();
    // The buffers count only for the frame they were handed over in.
    void ForgetSkinnedBuffers();
    void SetupColliders();
    void UpdateColliders();
    void UpdateNormals();

    physx::PxCloth* GetKitCloth() const { return m_Cloth; }
    unsigned int GetNumParticles() const { return m_NumParticles; }
    unsigned int GetNumMeshVertices() const { return m_NumMeshVertices; }
    const dynamic_array<uint16_t>& GetIndices() const { return m_Indices; }
    const dynamic_array<Vector3f>& GetVertices() const { return m_Vertices; }
    const dynamic_array<Vector3f>& GetNormals() const { return m_Normals; }
    const AABB& GetWorldBounds() const { return m_WorldBounds; }
    float GetFadeWeight() const { return m_FadeWeight; }
    float GetFadeTarget() const { return m_FadeTarget; }
    bool HasFixedParticles() const { return m_HasFixedParticles; }
    bool IsResetPending() const { return m_ResetPending; }
    bool IsWakeRequested() const { return m_WakeRequested; }
    int GetSuspendCount() const { return m_SuspendCount; }

    // The generator every cloth's random acceleration draws from.
    static Rand gClothRand;

private:
    SkinnedMeshRenderer* GetRenderer() const;
    Vector3f GetRootPosition() const;
    void UpdateSleep();
    void ReleaseKitCloth();
    bool KitClothAlive() const;

    float m_BendingStiffness;
    float m_StretchingStiffness;
    bool m_UseTethers;
    bool m_UseGravity;
    float m_Damping;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;
    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    float m_Friction;
    float m_CollisionMassScale;
    bool m_UseContinuousCollision;
    bool m_UseVirtualParticles;
    AABB m_WorldBounds;
    unsigned int m_SolverFrequency;
    float m_SleepThreshold;
    dynamic_array<ClothConstrainCoefficients> m_Coefficients;
    dynamic_array<PPtr<CapsuleCollider>> m_CapsuleColliders;
    dynamic_array<SphereColliderPair> m_SphereColliders;

    // Run-time state.
    dynamic_array<PPtr<SphereCollider>> m_SphereColliderList;
    dynamic_array<Vector4f> m_CollisionSpheres;
    // The capsules as sphere positions, two each.
    dynamic_array<uint32_t> m_Capsules;
    // The number of live colliders the capsules were recorded for.
    size_t m_RecordedSphereColliders = 0;
    size_t m_RecordedCapsuleColliders = 0;
    physx::PxCloth* m_Cloth = nullptr;
    physx::PxScene* m_ClothScene = nullptr;
    int m_CachedMesh = 0;
    unsigned int m_NumParticles = 0;
    unsigned int m_NumMeshVertices = 0;
    dynamic_array<uint16_t> m_VertexRemap;
    dynamic_array<uint16_t> m_Indices;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<Vector3f> m_Normals;
    uint8_t* m_SkinnedVertices = nullptr;
    uint8_t* m_SkinnedNormals = nullptr;
    size_t m_SkinnedStride = 0;
    bool m_Creating = false;

    float m_FadeWeight = 0.0f;
    float m_FadeTarget = 1.0f;
    float m_FadeTime = 0.1f;
    int m_SuspendCount = 0;
    bool m_PutToSleep = false;
    bool m_WakeRequested = false;
    bool m_ResetPending = true;
    bool m_HasFixedParticles = false;
    Vector3f m_LastRootPosition;
    ListNode<Behaviour> m_LateNode;
};
} // namespace Orvik
