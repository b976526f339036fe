// The navigation agent component (class 195): puts its game object on the
// nav mesh as a crowd agent. It holds the agent's settings, registers with
// the navigation manager while enabled, owns one crowd slot while it is on
// a nav mesh, forwards destination, path and movement requests to the
// crowd, writes the crowd's result into its transform each frame (position
// and yaw, from the manager's transform jobs) and answers queries about the
// current path. Main thread only, except UpdateTransformGetMessageMask.
#pragma once

#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct NavMeshHit;
class NavMeshPath;
class Transform;
struct MessageData;

// What scripts get of an off-mesh link.
struct OffMeshLinkData
{
    int valid;
    int activated;
    int instanceID;
    int linkType;
    Vector3f startPos;
    Vector3f endPos;
};

class NavMeshAgent : public Behaviour
{
public:
    enum UpdateFlags
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
    };

    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The agent's index in the manager's list; -1 when not registered.
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    bool InCrowdSystem() const { return m_AgentHandle != -1; }
    dtCrowdHandle GetCrowdHandle() const { return m_AgentHandle; }

    // The off-mesh connection the agent is traversing, or 0.
    PolyRef GetInternalAnimationPolyRef() const;
    void SetInternalAnimationPolyRef(PolyRef ref);

    // In a job of the manager's transform step: writes the crowd's result
    // into the agent's transform without notification and returns the
    // transform-changed bits the move needs sent.
    int UpdateTransformGetMessageMask(float deltaTime, Transform** transform);
    void UpdateRotation(Transform& transform, float deltaTime);
    bool AddToCrowdSystem();
    void RemoveFromCrowdSystem();
    void OnNavMeshAdded();
    void OnTransformChanged(int mask);
    static void OnTransformChangedMessage(void* receiver, int messageID, MessageData& data);

    // Crowd parameters from the settings and the transform's lossy scale.
    void FillAgentParams(dtCrowdAgentParams& params) const;
    float CalculateScaledRadius() const;
    float CalculateScaledHeight() const;
    Vector2f CalculateDimensionScales() const;
    void UpdateActiveAgentParameters();

    float GetRadius() const { return m_Radius; }
    void SetRadius(float value);
    float GetHeight() const { return m_Height; }
    void SetHeight(float value);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float value);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float value);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float value);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float value);
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int value);
    uint32_t GetAreaMask() const { return m_WalkableMask; }
    void SetAreaMask(uint32_t value);
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int value);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool value);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool value);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool value);
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float value);
    bool GetUpdatePosition() const { return (m_UpdateFlags & kUpdatePosition) != 0; }
    void SetUpdatePosition(bool value);
    bool GetUpdateRotation() const { return (m_UpdateFlags & kUpdateRotation) != 0; }
    void SetUpdateRotation(bool value);
    float GetYaw() const { return m_Yaw; }

    // Queries and commands.
    bool SetDestination(const Vector3f& target);
    Vector3f GetDestination() const;
    Vector3f GetEndPositionOfCurrentPath() const;
    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Vector3f GetGroundPosition() const;
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetDesiredVelocity() const;
    Vector3f GetSteeringTarget() const;
    float GetRemainingDistance();
    bool IsOnOffMeshLink() const;
    bool GetCurrentOffMeshLinkData(OffMeshLinkData& data) const;
    bool GetNextOffMeshLinkData(OffMeshLinkData& data) const;
    void ActivateCurrentOffMeshLink(bool activated);
    void CompleteOffMeshLink();
    bool Warp(const Vector3f& position);
    void Move(const Vector3f& offset);
    void Stop();
    void Resume();
    void ResetPath();
    bool SetPath(const NavMeshPath* path);
    void CopyPath(NavMeshPath* path) const;
    int CalculatePolygonPath(const Vector3f& target, NavMeshPath* path);
    int GetPathStatus() const;
    bool PathPending() const;
    bool HasPath() const;
    bool IsPathValid() const;
    bool IsPathPartial() const;
    bool IsPathStale() const;
    bool DistanceToEdge(NavMeshHit* hit);
    bool Raycast(const Vector3f& target, NavMeshHit* hit);
    bool SamplePathPosition(int areaMask, float maxDistance, NavMeshHit* hit);
    void SetAreaCost(unsigned area, float cost);
    float GetAreaCost(unsigned area);
    uint32_t GetCurrentPolygonMask() const;
    const dtCrowdAgent* GetInternalAgent() const;
    const dtNavMesh* GetInternalNavMesh() const;
    const dtQueryFilter* GetFilter() const;
    dtCrowd* GetCrowdSystem() const;

    int GetClassIDVirtualInternal() const override { return CLASS_NavMeshAgent; }
    static int GetClassIDStatic() { return CLASS_NavMeshAgent; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    // The feet point: the world position of (0, -base offset, 0).
    Vector3f GetFeetPosition() const;
    Vector3f TransformPositionForFeet(const Vector3f& feet) const;
    void MoveTransformToCrowdPosition();
    Transform* GetTransformPtr() const;
    // Logs the error of an operation that needs a crowd slot; false without one.
    bool RequireSlot(const char* operation) const { return RequireCrowd(operation) != nullptr; }
    // The crowd of a placed agent; else null, with RequireSlot's message.
    dtCrowd* RequireCrowd(const char* operation) const;
    void ForwardParameters();

    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Yaw;
    float m_Acceleration;
    float m_StoppingDistance;
    dtCrowdHandle m_AgentHandle;
    int m_DeactivatedLinkOwner;
    PolyRef m_DeactivatedLinkPolygon;
    int m_ManagerHandle;
    int m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    uint8_t m_UpdateFlags;
    // The connection the manager hands a traversing agent before it has a slot.
    PolyRef m_InternalAnimationPolyRef;
};
