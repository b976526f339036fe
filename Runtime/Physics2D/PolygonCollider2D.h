// The 2D polygon collider (class 60): one or more closed paths, possibly with
// holes, in the collider's local space. Each creation maps the paths into the
// body's frame, triangulates the region they enclose by the odd rule, joins
// neighbouring triangles into convex pieces of at most 8 points, and makes
// one fixture per piece that the library's polygon rules accept.
#pragma once

#include "Runtime/Graphics/Sprites/Polygon2D.h"
#include "Runtime/Physics2D/Collider2D.h"

class PolygonCollider2D : public Collider2D
{
public:
    // Mapped points this close (squared) to the last written one are skipped.
    static constexpr float kMinPointDistanceSq = 0.000025f;

    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void SmartReset() override;
    int GetClassIDVirtualInternal() const override { return 60; }
    static int GetClassIDStatic() { return 60; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    void CreateInternal(Rigidbody2D* excluded) override;

    // The base's fields, then "m_Points" (older data: "m_Poly").
    DECLARE_OBJECT_SERIALIZE()

    Polygon2D& GetPoly() { return m_Points; }
    void RefreshPoly() { RecreateCollider(true, nullptr); }
    // One regular polygon of `sides` points, the first straight above the
    // offset, running clockwise.
    void CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset, bool recreate);

    // Maps one path; 0 when a mapped point is not finite or too far away.
    static int TransformPoints(const Polygon2D::TPath& path, const Matrix4x4f& matrix, const Vector2f& offset, b2Vec2* out);
    // The convex pieces, built in one block the caller releases with
    // ReleaseConvexShapes; null when no piece survives.
    void* ExtractConvexShapes(dynamic_array<b2Shape*>& shapes, const Matrix4x4f& matrix);
    static void ReleaseConvexShapes(void* block);
    // True when the library builds a valid convex polygon from the points
    // (the box collider's corners are checked the same way).
    static bool ValidatePolygonShape(const b2Vec2* points, int count);

private:
    Polygon2D m_Points;
};
