// The box (class 65), sphere (135) and capsule (136) colliders: each builds
// its kit geometry from its own fields and the world scale of its transform,
// and places its shape so that its centre (and the capsule's axis) is
// honoured. Sizes below the kit's smallest are raised to it; negative sizes
// and scales count by their absolute value.
#pragma once

#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"

class BoxCollider : public Collider
{
public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode);
    ~BoxCollider() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    int GetClassIDVirtualInternal() const override { return 65; }
    static int GetClassIDStatic() { return 65; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // Version 2: "m_Size", "m_Center"; version 1's "m_Extents" is half the size.
    DECLARE_OBJECT_SERIALIZE()

    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix) const override;
    void TransformChanged(int mask) override;
    void FetchPoseFromTransform() override;

    // Half extents under the world scale times v.
    Vector3f GetGlobalExtents(const Vector3f& v) const;
    Vector3f GetGlobalCenter() const;
    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& centre);
    const Vector3f& GetCenter() const { return m_Center; }

private:
    Vector3f m_Center;
    Vector3f m_Size;
};

class SphereCollider : public Collider
{
public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode);
    ~SphereCollider() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    int GetClassIDVirtualInternal() const override { return 135; }
    static int GetClassIDStatic() { return 135; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // Version 2: "m_Radius", "m_Center".
    DECLARE_OBJECT_SERIALIZE()

    AABB GetBounds() override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix) const override;
    void TransformChanged(int mask) override;
    void FetchPoseFromTransform() override;

    float GetScaledRadius(const Vector3f& v) const;
    Vector3f GetGlobalCenter() const;
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& centre);
    const Vector3f& GetCenter() const { return m_Center; }

private:
    float m_Radius;
    Vector3f m_Center;
};

class CapsuleCollider : public Collider
{
public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);
    ~CapsuleCollider() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    int GetClassIDVirtualInternal() const override { return 136; }
    static int GetClassIDStatic() { return 136; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // "m_Radius", "m_Height", "m_Direction", "m_Center".
    DECLARE_OBJECT_SERIALIZE()

    AABB GetBounds() override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix) const override;
    void TransformChanged(int mask) override;
    void FetchPoseFromTransform() override;

    // (radius, cylinder length) under the world scale times v.
    Vector2f GetGlobalExtents(const Vector3f& v) const;
    Vector3f GetGlobalCenter() const;
    // The rotation that turns the kit's X-axis capsule onto the direction.
    Quaternionf GetLocalRotation() const;
    Matrix4x4f CalculateTransform() const;
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetDirection(int direction);
    int GetDirection() const { return m_Direction; }
    void SetCenter(const Vector3f& centre);
    const Vector3f& GetCenter() const { return m_Center; }

private:
    // The stored direction brought to 0 … 2.
    int Axis() const { return m_Direction < 0 || m_Direction > 2 ? 1 : m_Direction; }

    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};

void RegisterClass_BoxCollider();
void RegisterClass_SphereCollider();
void RegisterClass_CapsuleCollider();
