// The box, circle and edge 2D colliders (classes 61, 58 and 68): each keeps
// its geometry within its limits and maps it into its body's frame with the
// matrix its base chooses; everything else is the base's. The box's corners
// pass the polygon collider's rules.
#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Utilities/dynamic_array.h"

class BoxCollider2D : public Collider2D
{
public:
    static constexpr float kMinSize = 0.0001f;

    BoxCollider2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    int GetClassIDVirtualInternal() const override { return 61; }
    static int GetClassIDStatic() { return 61; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    void CreateInternal(Rigidbody2D* excluded) override;

    // Version 2: the base's fields, then "m_Size"; version 1 also had
    // "m_Center", read into the offset.
    DECLARE_OBJECT_SERIALIZE()

    Vector2f GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);

private:
    Vector2f m_Size;
};

class CircleCollider2D : public Collider2D
{
public:
    static constexpr float kMinRadius = 0.0001f;
    static constexpr float kMaxRadius = 1000000.0f;

    CircleCollider2D(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    int GetClassIDVirtualInternal() const override { return 58; }
    static int GetClassIDStatic() { return 58; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    void CreateInternal(Rigidbody2D* excluded) override;

    // Version 2: the base's fields, then "m_Radius"; version 1 "m_Center".
    DECLARE_OBJECT_SERIALIZE()

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);

private:
    float m_Radius;
};

class EdgeCollider2D : public Collider2D
{
public:
    // Points this close (squared) to the last kept one are dropped.
    static constexpr float kMinPointDistanceSq = 0.00005025f;

    EdgeCollider2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void SmartReset() override;
    int GetClassIDVirtualInternal() const override { return 68; }
    static int GetClassIDStatic() { return 68; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    void CreateInternal(Rigidbody2D* excluded) override;

    // The base's fields, then "m_Points".
    DECLARE_OBJECT_SERIALIZE()

    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }
    int GetPointCount() const { return static_cast<int>(m_Points.size()); }
    int GetEdgeCount() const { return GetPointCount() - 1; }
    // Refuses fewer than 2 points.
    bool SetPoints(const Vector2f* points, int count);
    // Maps the points into the body's frame, dropping near repeats; returns
    // the number written to `out` (room for every point).
    int TransformPoints(const Matrix4x4f& matrix, b2Vec2* out) const;

private:
    dynamic_array<Vector2f> m_Points;
};
