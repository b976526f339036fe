/*
 * Turns a box size, a circle radius or a list of edge points into Box2D fixtures. Loading and
 * resets set the stored geometry, and the setters also call RecreateCollider to have the fixtures
 * rebuilt through CreateInternal. There each collider leaves early on an inactive game object,
 * asks the base for the body and the matrix, maps its points and hands its shapes to
 * FinalizeCreate. The shapes can be locals because Box2D clones a shape when it makes a fixture. A
 * box or edge without a usable shape sets kNoShapes and makes no fixture.
 */
#include "Runtime/Physics2D/Colliders2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Graphics/GameObjectBounds.h"
#include "Runtime/Transform/Transform.h"

namespace
{
b2Vec2 MapColliderPoint2D(const Matrix4x4f& matrix, float x, float y)
{
    // The point enters at z 0 and any depth the matrix gives it is dropped: shapes are flat in the
    // body's frame.
    const Vector3f p = matrix.MultiplyPoint3(Vector3f(x, y, 0.0f));
    return b2Vec2(p.x, p.y);
}

bool IsFinite2(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Version 1 kept the offset as "m_Center"; one that is not finite is none.
template <class TransferFunction> void TransferOldCenter(TransferFunction& transfer, Vector2f& offset)
{
    // Callers run this after the base's Transfer and after SetVersion(2), so the old centre
    // replaces the offset the base has just handled; newer data leaves the offset alone.
    if (!transfer.IsOldVersion(1))
        return;
    Vector2f center(0.0f, 0.0f);
    transfer.Transfer(center, "m_Center", kTransferUsingFlowMappingStyle);
    offset = IsFinite2(center) ? center : Vector2f(0.0f, 0.0f);
}

float ClampRadius(float radius)
{
    // The negated test also catches NaN, which fails the comparison and so becomes the minimum.
    // Infinity goes on to the maximum, -2 gives 0.0001 and 5 stays 5.
    if (!(radius >= CircleCollider2D::kMinRadius))
        return CircleCollider2D::kMinRadius;
    return std::min(radius, CircleCollider2D::kMaxRadius);
}
} // namespace

// ---- box

BoxCollider2D::BoxCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode), m_Size(0.0f, 0.0f) {}

template <class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size", kTransferUsingFlowMappingStyle);
    TransferOldCenter(transfer, m_Offset);
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)

Object* BoxCollider2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(BoxCollider2D, label)(label, mode);
}

void BoxCollider2D::RegisterClass()
{
    // 61 must agree with GetClassIDVirtualInternal; 53 is the base class, Collider2D.
    Object::RegisterClass(61, 53, "BoxCollider2D", sizeof(BoxCollider2D), PRODUCE, false, true);
}

void RegisterClass_BoxCollider2D()
{
    RegisterInitializeClassCallback(61, BoxCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}

void BoxCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    // One bad component replaces both: (NaN, 3) becomes (1, 1), while (-2, 3) becomes (0.0001, 3).
    // The finite test comes first because std::max with NaN as its first argument returns NaN.
    if (!IsFinite2(m_Size))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = Vector2f(std::max(m_Size.x, kMinSize), std::max(m_Size.y, kMinSize));
}

void BoxCollider2D::Reset()
{
    Collider2D::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
}

void BoxCollider2D::SmartReset()
{
    AABB bounds;
    // Without a game object or without bounds, the current size and offset stay.
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(GetGameObject(), bounds))
        return;
    // Extents are half sizes, so they are doubled: an extent of (0.5, 1) gives a size of (1, 2).
    m_Size = Vector2f(2.0f * bounds.GetExtent().x, 2.0f * bounds.GetExtent().y);
    m_Offset = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    const Vector2f d = size - m_Size;
    // Comparing squares saves the root. A change this small keeps the existing fixtures, and with
    // them their contacts.
    if (d.x * d.x + d.y * d.y <= Vector2f::epsilon * Vector2f::epsilon)
        return;
    m_Size = Vector2f(std::max(size.x, kMinSize), std::max(size.y, kMinSize));
    RecreateCollider(true, nullptr);
}

void BoxCollider2D::CreateInternal(Rigidbody2D* excluded)
{
    if (!HasGameObjectActive())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(&body, matrix, excluded);
    const float hx = 0.5f * m_Size.x;
    const float hy = 0.5f * m_Size.y;
    // The corners run counter-clockwise from the lower left, before mapping: size (2, 1) and
    // offset (0.5, 0) give (-0.5, -0.5), (1.5, -0.5), (1.5, 0.5), (-0.5, 0.5). Each is mapped by
    // itself, since rotation and uneven scale can turn the box into a slanted quad that a
    // half-width and half-height could not describe.
    const b2Vec2 corners[4] = {
        MapColliderPoint2D(matrix, m_Offset.x - hx, m_Offset.y - hy), MapColliderPoint2D(matrix, m_Offset.x + hx, m_Offset.y - hy),
        MapColliderPoint2D(matrix, m_Offset.x + hx, m_Offset.y + hy), MapColliderPoint2D(matrix, m_Offset.x - hx, m_Offset.y + hy)};
    // This must come before Set, which needs corners that span a real hull; a box flattened by a
    // zero scale has none.
    if (!PolygonCollider2D::ValidatePolygonShape(corners, 4))
    {
        SetErrorState(kNoShapes);
        return;
    }
    b2PolygonShape polygon;
    polygon.Set(corners, 4);
    b2FixtureDef def;
    def.shape = &polygon;
    FinalizeCreate(matrix, def, body, nullptr);
}

// ---- circle

CircleCollider2D::CircleCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode), m_Radius(0.5f) {}

template <class TransferFunction> void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    TransferOldCenter(transfer, m_Offset);
}

IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)

Object* CircleCollider2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(CircleCollider2D, label)(label, mode);
}

void CircleCollider2D::RegisterClass()
{
    Object::RegisterClass(58, 53, "CircleCollider2D", sizeof(CircleCollider2D), PRODUCE, false, true);
}

void RegisterClass_CircleCollider2D()
{
    RegisterInitializeClassCallback(58, CircleCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}

void CircleCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    m_Radius = ClampRadius(m_Radius);
}

void CircleCollider2D::Reset()
{
    Collider2D::Reset();
    m_Radius = 0.5f;
}

void CircleCollider2D::SmartReset()
{
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(GetGameObject(), bounds))
        return;
    // The larger half extent decides, so the circle reaches across the longer side: extents (1,
    // 0.25) give radius 1.
    m_Radius = ClampRadius(std::max(bounds.GetExtent().x, bounds.GetExtent().y));
    m_Offset = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
}

void CircleCollider2D::SetRadius(float radius)
{
    // NaN fails this test too and goes on to ClampRadius, which makes it the minimum.
    if (std::fabs(radius - m_Radius) <= 0.000001f)
        return;
    m_Radius = ClampRadius(radius);
    // Without fixtures there is nothing to replace; the next creation reads the new radius.
    if (!m_Fixtures.empty())
        RecreateCollider(true, nullptr);
}

void CircleCollider2D::CreateInternal(Rigidbody2D* excluded)
{
    if (!HasGameObjectActive())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(&body, matrix, excluded);
    const Vector3f scale = GetTransform().GetWorldScaleLossy();
    b2CircleShape circle;
    circle.m_p = MapColliderPoint2D(matrix, m_Offset.x, m_Offset.y);
    // A circle cannot become an ellipse, so the larger absolute scale wins: radius 0.5 under scale
    // (-3, 2) becomes 1.5. Clamping again after scaling keeps a zero scale from giving a zero
    // radius.
    circle.m_radius = ClampRadius(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
    b2FixtureDef def;
    def.shape = &circle;
    FinalizeCreate(matrix, def, body, nullptr);
}

// ---- edge

EdgeCollider2D::EdgeCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode), m_Points(kMemPhysics2D) {}

template <class TransferFunction> void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}

IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)

Object* EdgeCollider2D::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(EdgeCollider2D, label)(label, mode);
}

void EdgeCollider2D::RegisterClass()
{
    Object::RegisterClass(68, 53, "EdgeCollider2D", sizeof(EdgeCollider2D), PRODUCE, false, true);
}

void RegisterClass_EdgeCollider2D()
{
    RegisterInitializeClassCallback(68, EdgeCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}

void EdgeCollider2D::Reset()
{
    Collider2D::Reset();
    m_Points.clear();
    m_Points.push_back(Vector2f(-0.5f, 0.0f));
    m_Points.push_back(Vector2f(0.5f, 0.0f));
}

void EdgeCollider2D::SmartReset()
{
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(GetGameObject(), bounds))
        return;
    const Vector3f& c = bounds.GetCenter();
    const float ex = bounds.GetExtent().x;
    m_Points.clear();
    // Bounds with hardly any width would give two points that TransformPoints merges into one, so
    // a unit segment takes their place.
    if (ex < kMinPointDistanceSq)
    {
        m_Points.push_back(Vector2f(-0.5f, 0.0f));
        m_Points.push_back(Vector2f(0.5f, 0.0f));
        return;
    }
    // A level line through the centre, as wide as the bounds: centre (1, 2) and half width 3 give
    // (-2, 2) to (4, 2).
    m_Points.push_back(Vector2f(c.x - ex, c.y));
    m_Points.push_back(Vector2f(c.x + ex, c.y));
    RecreateCollider(true, nullptr);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, int count)
{
    // A refused call leaves the old points and fixtures as they were.
    if (points == nullptr || count < 2)
        return false;
    m_Points.assign(points, points + count);
    RecreateCollider(true, nullptr);
    // True says the points were stored, not that a fixture came of them; the error state tells
    // that.
    return true;
}

int EdgeCollider2D::TransformPoints(const Matrix4x4f& matrix, b2Vec2* out) const
{
    int written = 0;
    for (const Vector2f& p : m_Points)
    {
        const b2Vec2 mapped = MapColliderPoint2D(matrix, p.x + m_Offset.x, p.y + m_Offset.y);
        // Distances are measured after mapping, so scale counts, and against the last kept point,
        // so a run of tiny steps still adds up. With x at 0, 0.005 and 0.01, the second is dropped
        // (0.000025) and the third kept (0.0001 from the first). A NaN distance fails the test, so
        // that point is kept here.
        if (written > 0 && b2DistanceSquared(mapped, out[written - 1]) <= kMinPointDistanceSq)
            continue;
        out[written++] = mapped;
    }
    return written;
}

void EdgeCollider2D::CreateInternal(Rigidbody2D* excluded)
{
    if (!HasGameObjectActive())
        return;
    // The constructor leaves the list empty, so a collider not yet loaded or reset ends here.
    if (m_Points.size() < 2)
    {
        SetErrorState(kNoShapes);
        return;
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(&body, matrix, excluded);
    dynamic_array<b2Vec2> mapped(kMemTempAlloc);
    // Room for every point, because TransformPoints does not check the bounds of its output.
    mapped.resize_uninitialized(m_Points.size());
    const int count = TransformPoints(matrix, mapped.data());
    if (count < 2)
    {
        SetErrorState(kNoShapes);
        return;
    }
    // One two-sided edge per kept segment; the scripts see one shape. A
    // segment whose squared length is not finite or not above the distance
    // Box2D keeps between chain vertices (a non-finite point's) is left out,
    // the others stay.
    const int edgeCount = count - 1;
    // Sized once and never grown: the list below keeps pointers into this vector, and a
    // reallocation would leave them dangling.
    std::vector<b2EdgeShape> edges(static_cast<size_t>(edgeCount));
    dynamic_array<b2Shape*> shapes(kMemTempAlloc);
    shapes.reserve(static_cast<size_t>(edgeCount));
    for (int i = 0; i < edgeCount; ++i)
    {
        // Of the points p0, p1, NaN, p3 only the segment p0 to p1 survives, as both others touch
        // the bad point.
        const float lengthSq = b2DistanceSquared(mapped[i], mapped[i + 1]);
        if (!std::isfinite(lengthSq) || !(lengthSq > b2_linearSlop * b2_linearSlop))
            continue;
        edges[i].SetTwoSided(mapped[i], mapped[i + 1]);
        shapes.push_back(&edges[i]);
    }
    if (shapes.empty())
    {
        SetErrorState(kNoShapes);
        return;
    }
    // The definition's own shape stays unset, since the list supplies the shapes.
    b2FixtureDef def;
    FinalizeCreate(matrix, def, body, &shapes);
    // Checked after FinalizeCreate, so a collider that got no fixture does not claim a shape.
    if (!m_Fixtures.empty())
        SetShapeCountOverride(1);
}
