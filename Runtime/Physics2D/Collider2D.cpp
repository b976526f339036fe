/*
 * Keeps a 2D collider's Box2D fixtures in step with its component: it picks the body that carries
 * them, works out the shapes' frame on that body, and builds or destroys the fixtures as state
 * changes. A change of offset, trigger flag or relevant transform does not edit fixtures but goes
 * through Cleanup followed by CreateInternal. FinalizeCreate records the matrix and body scale the
 * fixtures were built with, and TransformChanged compares against these to skip needless rebuilds.
 * Messages from the game object drive the transform handling and also the link to an attached
 * effector, whose contact records are dropped when the link moves.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
Collider2D* AsCollider(void* receiver)
{
    // The receiver goes back through Component first, so that the second cast can apply any
    // base-class offset; a direct cast from void* could not.
    return static_cast<Collider2D*>(static_cast<Orvik::Component*>(receiver));
}

void ColliderOnTransformChangedHandler(void* receiver, int, MessageData& data)
{
    AsCollider(receiver)->TransformChanged(data.GetData<int>());
}

void ColliderOnLayerChangedHandler(void* receiver, int, MessageData&)
{
    AsCollider(receiver)->LayerChanged();
}

void ColliderOnAddComponentHandler(void* receiver, int, MessageData& data)
{
    AsCollider(receiver)->OnAddComponent(data.GetData<Orvik::Component*>());
}

void ColliderOnRemoveComponentHandler(void* receiver, int, MessageData& data)
{
    AsCollider(receiver)->OnRemoveComponent(data.GetData<Orvik::Component*>());
}

// The rotation by -theta about z, as a quaternion.
Quaternionf InverseRotationAboutZ(float theta)
{
    // Quaternions hold half the angle: for theta of 90 degrees, z is about -0.707 and w about
    // 0.707.
    return Quaternionf(-0.0f, -0.0f, -std::sin(theta * 0.5f), std::cos(theta * 0.5f));
}

// The 2D body that may carry the collider's shapes: on the game object,
// not excluded, active and with a library body.
Rigidbody2D* QualifyingBody(Orvik::GameObject& go, const Rigidbody2D* excluded)
{
    // An excluded body counts as absent, which lets a caller place the shapes as if that body were
    // already gone while it is still attached.
    Rigidbody2D* body = go.QueryComponent<Rigidbody2D>();
    if (body == nullptr || body == excluded || !go.IsActive() || body->GetBody() == nullptr)
        return nullptr;
    return body;
}

Vector3f BodyOwnerScale(const b2Body* body)
{
    // The body's user data holds its Rigidbody2D. A body without an owner counts as unscaled.
    const Rigidbody2D* owner =
        body != nullptr ? reinterpret_cast<const Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
    return owner != nullptr ? owner->GetTransform().GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
}
} // namespace

ColliderPairKey2D MakeColliderPairKey2D(const Collider2D* a, const Collider2D* b)
{
    // The lower instance ID goes first, so both argument orders give one key: IDs 12 and 7 make
    // (7, 12) either way.
    if (b->GetInstanceID() < a->GetInstanceID())
        return ColliderPairKey2D(b, a);
    return ColliderPairKey2D(a, b);
}

// A shape count override of -1 means that none is set, and GetShapeCount then counts the fixtures.
Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Offset(0.0f, 0.0f), m_IsTrigger(false), m_UsedByEffector(false), m_ErrorState(kNone),
      m_Fixtures(kMemPhysics2D), m_BodyScale(0.0f, 0.0f, 0.0f), m_AttachedEffector(nullptr), m_ShapeCountOverride(-1)
{
    m_ColliderMatrix.SetIdentity();
}

Collider2D::~Collider2D()
{
    // The fixtures went with the deactivation; only the storage is left.
    m_Fixtures.clear_dealloc();
}

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    // Two one-byte flags come before this, so the stream is aligned again before the offset's
    // floats.
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset", kTransferUsingFlowMappingStyle);
}

IMPLEMENT_OBJECT_SERIALIZE(Collider2D)

void Collider2D::RegisterClass()
{
    // Class 53 is registered as a child of class 8, so the parent has to be known first, whichever
    // registration callback runs earlier.
    if (Object::ClassIDToRTTI(8) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(53, 8, "Collider2D", sizeof(Collider2D), nullptr, true, false);
}

void Collider2D::InitializeClass()
{
    // The parameter type given with each message has to match what its handler reads through
    // GetData.
    Orvik::GameObject::RegisterMessageHandler(53, kTransformChanged, ColliderOnTransformChangedHandler, kMessageParamInt);
    Orvik::GameObject::RegisterMessageHandler(53, kLayerChanged, ColliderOnLayerChangedHandler, kMessageParamNone);
    Orvik::GameObject::RegisterMessageHandler(53, kDidAddComponent, ColliderOnAddComponentHandler, CLASS_Component);
    Orvik::GameObject::RegisterMessageHandler(53, kDidRemoveComponent, ColliderOnRemoveComponentHandler, CLASS_Component);
}

void RegisterClass_Collider2D()
{
    RegisterInitializeClassCallback(53, Collider2D::RegisterClass, Collider2D::InitializeClass, nullptr, nullptr);
}

bool Collider2D::HasGameObjectActive() const
{
    // A game object loaded without a Transform (damaged data) gets no shapes.
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && QueryTransform() != nullptr;
}

int Collider2D::GetShapeCount() const
{
    if (m_Fixtures.empty())
        return 0;
    // The override lets several fixtures count as fewer shapes: five edges with an override of 1
    // report 1, and without it 5. With no fixtures the result is 0 even if an override is set.
    return m_ShapeCountOverride >= 0 ? m_ShapeCountOverride : static_cast<int>(m_Fixtures.size());
}

// ---- creation

void Collider2D::CalculateColliderTransformation(b2Body** outBody, Matrix4x4f& outMatrix, Rigidbody2D* excluded) const
{
    const Transform& transform = GetTransform();
    const Matrix4x4f localToWorld = transform.GetLocalToWorldMatrix();

    // 1. The body on the collider's own object: the matrix keeps the scale
    // and any tilt, but not the body's own turn about z nor its position.
    if (Rigidbody2D* own = QualifyingBody(GetGameObject(), excluded))
    {
        Matrix4x4f local = localToWorld;
        local.Get(0, 3) = 0.0f;
        local.Get(1, 3) = 0.0f;
        local.Get(2, 3) = 0.0f;
        const Quaternionf q = transform.GetRotation();
        const float theta = AngleAboutZ2D(q);
        Matrix4x4f unturn;
        unturn.SetTR(Vector3f(0.0f, 0.0f, 0.0f), InverseRotationAboutZ(theta));
        // Undoing the turn on the left leaves scale and tilt. For an object scaled by 2 and turned
        // 90 degrees, local (1,0) goes to (0,2) and comes back to (2,0), so the body's own
        // rotation is not applied twice.
        outMatrix = unturn * local;
        *outBody = own->GetBody();
        return;
    }

    // 2. The nearest ancestor with a body: the shapes in that body's frame.
    for (Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        // Ancestors whose body is excluded, inactive or without a library body are passed over,
        // and the search goes on upwards.
        Rigidbody2D* body = QualifyingBody(parent->GetGameObject(), excluded);
        if (body == nullptr)
            continue;
        const Vector3f p = parent->GetPosition();
        const float theta = AngleAboutZ2D(parent->GetRotation());
        const Quaternionf inverse = InverseRotationAboutZ(theta);
        Matrix4x4f turn;
        turn.SetTR(Vector3f(0.0f, 0.0f, 0.0f), inverse);
        // The inverse of "turn, then move by p" is the reverse turn with -p turned the same way as
        // its translation. For a parent at (3,0) turned 90 degrees, a child at world (3,2) ends up
        // at (2,0). The parent's scale is not removed, so it stays in the shapes.
        const Vector3f translation = -turn.MultiplyPoint3(p);
        Matrix4x4f bodyInverse;
        bodyInverse.SetTR(translation, inverse);
        outMatrix = bodyInverse * localToWorld;
        *outBody = body->GetBody();
        return;
    }

    // 3. The ground body at the origin.
    outMatrix = localToWorld;
    *outBody = GetPhysicsGroundBody2D();
}

bool IsUsableShape2D(const b2Shape& shape)
{
    // Within a million units of the body, as polygon paths are.
    const float kLimit = 1000000.0f;
    // Written as a negated "within the limit" so that NaN, which fails every ordered comparison,
    // is rejected together with infinity and oversized values.
    if (!(std::fabs(shape.m_radius) <= kLimit))
        return false;
    // With an identity transform the boxes are measured in the body's own frame, so the body's
    // place in the world does not count against the limit.
    b2Transform identity;
    identity.SetIdentity();
    for (int child = 0; child < shape.GetChildCount(); ++child)
    {
        b2AABB box;
        shape.ComputeAABB(&box, identity, child);
        if (!(std::fabs(box.lowerBound.x) <= kLimit && std::fabs(box.lowerBound.y) <= kLimit && std::fabs(box.upperBound.x) <= kLimit &&
              std::fabs(box.upperBound.y) <= kLimit))
            return false;
    }
    return true;
}

// Turns either the listed shapes or, when the list is null, the single shape in def into fixtures
// on one body. Friction and bounciness come from the collider's material, then the settings'
// default, then 0.4 and 0. Box2D clones a shape when it creates the fixture, so the caller keeps
// ownership of the shapes it passes.
void Collider2D::FinalizeCreate(const Matrix4x4f& matrix, b2FixtureDef& def, b2Body* body, const dynamic_array<b2Shape*>* shapes)
{
    if (!HasGameObjectActive() || !GetEnabled() || body == nullptr)
        return;

    // A material that is set but gone falls through to the default one.
    float friction = 0.4f;
    float restitution = 0.0f;
    const PhysicsMaterial2D* material = m_Material;
    if (material == nullptr)
    {
        if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr())
            material = settings->GetDefaultMaterial();
    }
    if (material != nullptr)
    {
        friction = material->GetFriction();
        restitution = material->GetBounciness();
    }
    def.friction = friction;
    def.restitution = restitution;
    def.density = 1.0f;
    def.isSensor = m_IsTrigger;
    // Lets code that holds only a fixture find its collider.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);

    // A shape that is not finite (an offset, a radius or a transform that
    // is not) would break the world's tree: it is left out.
    if (shapes != nullptr)
    {
        m_Fixtures.reserve(shapes->size());
        for (b2Shape* shape : *shapes)
        {
            if (!IsUsableShape2D(*shape))
                continue;
            // Each fixture gets its own copy of the definition, so the caller's def keeps its
            // shape pointer.
            b2FixtureDef copy = def;
            copy.shape = shape;
            m_Fixtures.push_back(body->CreateFixture(&copy));
        }
    }
    else if (IsUsableShape2D(*def.shape))
        m_Fixtures.push_back(body->CreateFixture(&def));
    // Reached when every shape was rejected or the list was empty; the next Cleanup clears the
    // state again.
    if (m_Fixtures.empty())
        m_ErrorState = kNoShapes;

    // Stored even if no shape was accepted, so a later transform message is compared with the pose
    // that was last tried.
    m_ColliderMatrix = matrix;
    m_BodyScale = BodyOwnerScale(body);
}

void Collider2D::Cleanup(bool recreating)
{
    if (!m_Fixtures.empty())
    {
        // The contacts are marked before any fixture goes, because destroying a fixture ends its
        // Box2D contacts and reports that to the world's listener. The mark tells a rebuild from a
        // real removal.
        if (Physics2DManager* manager = GetPhysicsManager2D())
            manager->SetColliderCollisions(this, recreating ? kContactRecreating2D : kContactNone2D);
        b2Body* body = m_Fixtures[0]->GetBody();
        if (body->GetType() == b2_staticBody && GetPhysicsGroundBody2D() != nullptr)
            body = GetPhysicsGroundBody2D();
        for (b2Fixture* fixture : m_Fixtures)
            body->DestroyFixture(fixture);
        m_Fixtures.clear_dealloc();
    }
    // Reset outside the fixture branch, since a failed creation leaves an error state with no
    // fixtures to destroy.
    m_ErrorState = kNone;
    m_ShapeCountOverride = -1;
    m_ColliderMatrix.SetIdentity();
}

void Collider2D::RecreateCollider(bool recreating, Rigidbody2D* excluded)
{
    if (!HasGameObjectActive())
    {
        Cleanup(false);
        return;
    }
    // A disabled collider gets no new fixtures, so its contacts must not be marked as being
    // recreated.
    Cleanup(recreating && GetEnabled());
    if (GetEnabled())
        CreateInternal(excluded);
}

// Does the same as RecreateCollider with recreating set and no body excluded.
void Collider2D::Recreate()
{
    if (HasGameObjectActive())
    {
        Cleanup(GetEnabled());
        if (GetEnabled())
            CreateInternal(nullptr);
    }
    else
        Cleanup(false);
}

// ---- properties

void Collider2D::SetOffset(const Vector2f& offset)
{
    const Vector2f d = offset - m_Offset;
    // Compares squared lengths, which saves a square root. A step too small to count leaves the
    // stored offset alone, so repeated tiny steps add up against the old value until they pass the
    // threshold.
    if (d.x * d.x + d.y * d.y <= Vector2f::epsilon * Vector2f::epsilon)
        return;
    m_Offset = offset;
    RecreateCollider(true, nullptr);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    // The sensor flag is put on the fixtures in FinalizeCreate, so the new value takes effect
    // through a rebuild.
    RecreateCollider(true, nullptr);
}

b2Body* Collider2D::GetBody() const
{
    return m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
}

Rigidbody2D* Collider2D::GetRigidbody() const
{
    const b2Body* body = GetBody();
    // Shapes with no Rigidbody2D to carry them sit on the ground body, so a static body is
    // reported as no rigidbody.
    if (body == nullptr || body->GetType() == b2_staticBody)
        return nullptr;
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!HasGameObjectActive())
        return false;
    const b2Vec2 p(point.x, point.y);
    for (const b2Fixture* fixture : m_Fixtures)
    {
        // Uses the body's current transform. Box2D edge shapes have no interior and never contain
        // a point, so a collider made of edges alone gives false.
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), p))
            return true;
    }
    return false;
}

b2AABB Collider2D::GetAdjustedShapeAABB(const b2Shape& shape, const b2Transform& transform, int child)
{
    b2AABB box;
    shape.ComputeAABB(&box, transform, child);
    const b2Shape::Type type = shape.GetType();
    // Box2D widens the boxes of edges and polygons by the shape's skin radius, which is taken off
    // again here: a half-width of 0.5 with a radius of 0.01 arrives as 0.51 and leaves as 0.5. A
    // circle's radius is its real size and stays.
    if (type == b2Shape::e_edge || type == b2Shape::e_polygon)
    {
        const b2Vec2 skin(shape.m_radius, shape.m_radius);
        box.lowerBound += skin;
        box.upperBound -= skin;
    }
    return box;
}

AABB Collider2D::GetBounds() const
{
    const Vector3f position = GetTransform().GetPosition();
    // Without fixtures the bounds shrink to a point at the transform's position.
    if (m_Fixtures.empty())
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    b2AABB merged;
    merged.lowerBound.Set(0.0f, 0.0f);
    merged.upperBound.Set(0.0f, 0.0f);
    bool first = true;
    for (const b2Fixture* fixture : m_Fixtures)
    {
        const b2Shape& shape = *fixture->GetShape();
        // Edge fixtures that stand for one chain keep their boxes whole.
        const bool chainEdge = m_ShapeCountOverride >= 0 && shape.GetType() == b2Shape::e_edge;
        for (int child = 0; child < shape.GetChildCount(); ++child)
        {
            b2AABB box;
            if (chainEdge)
                shape.ComputeAABB(&box, fixture->GetBody()->GetTransform(), child);
            else
                box = GetAdjustedShapeAABB(shape, fixture->GetBody()->GetTransform(), child);
            // The first box replaces the zero one instead of joining it; otherwise a shape from
            // (5,5) to (6,6) would give bounds stretching back to the origin.
            if (first)
                merged = box;
            else
                merged.Combine(box);
            first = false;
        }
    }
    const b2Vec2 center = merged.GetCenter();
    const b2Vec2 extents = merged.GetExtents();
    // The shapes are flat, so depth is zero and z comes from the transform.
    return AABB(Vector3f(center.x, center.y, position.z), Vector3f(extents.x, extents.y, 0.0f));
}

bool Collider2D::IsTouching(Collider2D* other)
{
    Physics2DManager* manager = GetPhysicsManager2D();
    return manager != nullptr && manager->IsTouching(this, other);
}

bool Collider2D::IsTouchingLayers(int layerMask)
{
    Physics2DManager* manager = GetPhysicsManager2D();
    return manager != nullptr && manager->IsTouchingLayers(this, layerMask);
}

void Collider2D::RecalculateContacts()
{
    // Refilter flags the existing contacts and touches the broad-phase proxies, so the new
    // filtering shows at the next world step, not at once.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

// ---- life

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    if (!HasGameObjectActive())
        return;
    // The default mode is compared as a whole value, the others as bits. In any other mode the
    // existing fixtures stay and only the effector link below is refreshed.
    if (mode == kDefaultAwakeFromLoad || (mode & kAwakeCreatedFromCode) != 0 || (mode & kAwakeAnimated) != 0)
    {
        // Only an animated change counts as a rebuild for the contacts; the other modes clean up
        // as a plain removal.
        Cleanup(GetEnabled() && (mode & kAwakeAnimated) != 0);
        if (GetEnabled())
            CreateInternal(nullptr);
    }
    Effector2D* effector = nullptr;
    // A slot whose component did not load is empty.
    for (int i = 0; i < GetGameObject().GetComponentCount(); ++i)
    {
        Orvik::Component* component = GetGameObject().GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(CLASS_Effector2D))
        {
            effector = static_cast<Effector2D*>(component);
            break;
        }
    }
    // The first effector in component order is linked, and null clears the link if there is none.
    SetAttachedEffector(effector);
}

void Collider2D::SetAttachedEffector(Effector2D* effector)
{
    if (effector == m_AttachedEffector)
        return;
    // The ends of this collider's contacts look only at the effector linked
    // then, so the one left behind must not keep records of them.
    if (m_AttachedEffector != nullptr)
        m_AttachedEffector->RemoveColliderContacts(this);
    m_AttachedEffector = effector;
}

void Collider2D::AddToManager()
{
    // AwakeFromLoad may already have built the fixtures; creating again would add a second set.
    if (m_Fixtures.empty())
        CreateInternal(nullptr);
}

void Collider2D::RemoveFromManager()
{
    Cleanup(false);
}

void Collider2D::Deactivate(Orvik::DeactivateOperation operation)
{
    Behaviour::Deactivate(operation);
    // Cleanup runs before the manager drops its records, because it still sets the state of this
    // collider's contacts there. RemoveFromManager stops after Cleanup, so ignored pairs are not
    // dropped by it.
    Cleanup(false);
    if (Physics2DManager* manager = GetPhysicsManager2D())
    {
        manager->DestroyColliderCollisions(this);
        manager->DestroyColliderIgnoreCollisions(this);
    }
}

// Restores field values only; no fixtures are rebuilt here.
void Collider2D::Reset()
{
    Behaviour::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_Offset = Vector2f(0.0f, 0.0f);
    m_IsTrigger = false;
    m_UsedByEffector = false;
}

// ---- messages

void Collider2D::TransformChanged(int mask)
{
    const Physics2DManager* manager = GetPhysicsManager2D();
    if (!IsAddedToManager() || manager == nullptr || !manager->GetTransformMessageEnabled())
        return;
    // After a change of parent the nearest body may be a different one, and the fixtures then have
    // to move to it even if the matrix happens to match.
    if ((mask & kChangedParent) != 0 && GetRigidbody() != Rigidbody2D::FindRigidbody(GetGameObjectPtr(), nullptr))
    {
        Recreate();
        return;
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    CalculateColliderTransformation(&body, matrix, nullptr);
    const Vector3f scale = BodyOwnerScale(body);
    const Vector3f d = scale - m_BodyScale;
    // A collider on its body's own object has no position or z turn in its matrix, so moving that
    // body from (0,0) to (5,0) changes nothing and keeps the fixtures. Scaling it from 1 to 2
    // changes the matrix and leads to a rebuild.
    if (d.x * d.x + d.y * d.y + d.z * d.z <= Vector3f::epsilon * Vector3f::epsilon &&
        CompareApproximately(matrix, m_ColliderMatrix, Vector3f::epsilon))
        return;
    if ((mask & (kChangedScale | kChangedPosition | kChangedRotation)) != 0)
        Recreate();
}

void Collider2D::OnAddComponent(Orvik::Component* component)
{
    // An added effector takes over the link at once, and SetAttachedEffector clears the former
    // one's records.
    if (component != nullptr && component->IsDerivedFrom(CLASS_Effector2D))
        SetAttachedEffector(static_cast<Effector2D*>(component));
}

void Collider2D::OnRemoveComponent(Orvik::Component* component)
{
    // Another effector going leaves the link as it is.
    if (component != nullptr && component == m_AttachedEffector)
        SetAttachedEffector(nullptr);
}
