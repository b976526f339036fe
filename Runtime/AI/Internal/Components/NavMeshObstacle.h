// The navigation obstacle component (class 208): a box or capsule that
// agents must not enter. A non-carving obstacle is always avoided by the
// crowd; a carving one is cut into the nav mesh tiles it overlaps while it
// rests (or always, when carving only at rest is off) and avoided by the
// crowd while it moves. The component tracks its transform between frames
// (UpdateState) and bumps its carve version whenever the carved hole must
// be rebuilt; the carving scheduler copies its world shape (NavMeshCarveData).
// Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct MessageData;

enum NavMeshObstacleShape
{
    kObstacleShapeCapsule = 0,
    kObstacleShapeBox = 1,
};

// The world shape of one carving obstacle, copied by value into the carve
// jobs.
struct NavMeshCarveData
{
    int32_t shape;
    // The transform applied to the local centre.
    Vector3f position;
    // World half size (a capsule: radius in x and z, half height in y).
    Vector3f extents;
    // Unit world directions of the local axes.
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    MinMaxAABB bounds;
};

class NavMeshObstacle : public Behaviour
{
public:
    enum StatusFlags
    {
        kObstaclePositionChanged = 1,
        kObstacleRotationChanged = 2,
        kObstacleScaleChanged = 4,
        kObstacleParamsChanged = 8,
    };

    static const Vector3f s_DefaultBoxExtents;
    static const Vector3f s_DefaultCylinderExtents;

    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    int CalculateSupportedMessages() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The obstacle's index in the manager's list; -1 when not registered.
    int GetManagerHandle() const { return m_ManagerHandle; }
    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }

    // Once a frame, before carving is prepared: the moving and stationary
    // state and the carve version.
    void UpdateState();
    // The transform moved beyond `threshold` since the last snapshot.
    bool HasMoved(float threshold) const;
    void SnapshotTransform();
    void OnNavMeshInitialize();
    void OnNavMeshCleanup();

    // Centre and extents from the object's renderer bounds, in millimetres.
    void FitExtents();

    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve);
    bool GetCarveOnlyStationary() const { return m_CarveOnlyStationary; }
    void SetCarveOnlyStationary(bool value);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float value);
    float GetTimeToStationary() const { return m_TimeToStationary; }
    void SetTimeToStationary(float value);
    bool IsMoving() const { return m_Moving != 0; }
    int GetShape() const { return m_Shape; }
    void SetShape(NavMeshObstacleShape shape);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetExtents() const { return m_Extents; }
    void SetExtents(const Vector3f& extents);
    void SetRadius(float radius);
    void SetHeight(float height);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity) { m_Velocity = velocity; }
    void OnVelocityChanged(const Vector3f* velocity) { m_Velocity = *velocity; }
    void OnTransformChanged(int mask);
    uint32_t GetStatus() const { return m_Status; }
    int GetCarveVersion() const { return m_CarveVersion; }

    Vector3f GetWorldCenter() const;
    Vector3f GetWorldExtents() const;
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const;
    void GetCarveData(NavMeshCarveData& data) const;

    int GetClassIDVirtualInternal() const override { return CLASS_NavMeshObstacle; }
    static int GetClassIDStatic() { return CLASS_NavMeshObstacle; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    static void OnTransformChangedMessage(void* receiver, int messageID, MessageData& data);
    static void OnVelocityChangedMessage(void* receiver, int messageID, MessageData& data);
    const Transform* GetTransformPtr() const;
    void ReadTransform(Vector3f& position, Quaternionf& rotation, Vector3f& scale) const;
    Vector3f WorldExtentsFor(const Vector3f& scale) const;

    int m_ManagerHandle;
    int m_Shape;
    Vector3f m_Center;
    Vector3f m_Extents;
    bool m_Carve;
    bool m_CarveOnlyStationary;
    float m_MoveThreshold;
    float m_TimeToStationary;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    Quaternionf m_LastRotation;
    Vector3f m_LastScale;
    float m_LastExtentsSqr;
    uint32_t m_Status;
    int m_Moving;
    float m_StationaryTime;
    int m_CarveVersion;
};
