// The common base of the 2D colliders (class 53, abstract): the library
// fixtures that give a game object its 2D shape, the body they live on (the
// nearest 2D body on the object or above it, else the world's ground body),
// the collider-to-body matrix of the shapes, and the tear-down and re-creation
// whenever something that shapes them changes. Each concrete collider only
// turns its geometry into library shapes (CreateInternal). Every fixture's
// user data is its collider. Main thread only, outside the world's step.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Box2D.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Utilities/dynamic_array.h"

class AABB;
class Effector2D;
class Rigidbody2D;

// The outcome of a collider's last creation.
enum ColliderErrorState2D
{
    kNone = 0,
    // The geometry gave no usable shape: no fixture exists.
    kNoShapes = 1,
    // Some convex pieces of a polygon were dropped.
    kRemovedShapes = 2,
};

class Collider2D : public Behaviour
{
public:
    Collider2D(MemLabelId label, ObjectCreationMode mode);
    ~Collider2D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 53; }
    void Deactivate(Orvik::DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    static int GetClassIDStatic() { return 53; }
    static void RegisterClass();
    static void InitializeClass();

    // "m_Material", "m_IsTrigger", "m_UsedByEffector", alignment, "m_Offset".
    DECLARE_OBJECT_SERIALIZE()

    // ---- creation
    // Builds this collider's fixtures on the body that `excluded` is not.
    virtual void CreateInternal(Rigidbody2D* excluded) = 0;
    // The body the shapes go on and the collider-to-body matrix.
    void CalculateColliderTransformation(b2Body** outBody, Matrix4x4f& outMatrix, Rigidbody2D* excluded) const;
    // Completes the definition (material, density, sensor, user data) and
    // creates one fixture per shape of the list, or one from the definition's
    // own shape without a list.
    void FinalizeCreate(const Matrix4x4f& matrix, b2FixtureDef& def, b2Body* body, const dynamic_array<b2Shape*>* shapes);
    // Destroys the fixtures; `recreating` carries the contacts over to the
    // fixtures made next.
    void Cleanup(bool recreating);
    void RecreateCollider(bool recreating, Rigidbody2D* excluded);

    // ---- properties
    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicsMaterial2D> material) { m_Material = material; }
    Vector2f GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset);
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    void SetUsedByEffector(bool used) { m_UsedByEffector = used; }
    int GetErrorState() const { return m_ErrorState; }
    // The fixture count, or 1 for a collider whose one shape made several.
    int GetShapeCount() const;
    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    const Matrix4x4f& GetColliderMatrix() const { return m_ColliderMatrix; }
    Effector2D* GetAttachedEffector() const { return m_AttachedEffector; }
    // Links the collider to an effector; the effector it leaves drops the
    // records of this collider's contacts.
    void SetAttachedEffector(Effector2D* effector);

    b2Body* GetBody() const;
    Rigidbody2D* GetRigidbody() const;
    bool OverlapPoint(const Vector2f& point) const;
    AABB GetBounds() const;
    // A shape's box at its body's pose, edges and polygons without their skin.
    static b2AABB GetAdjustedShapeAABB(const b2Shape& shape, const b2Transform& transform, int child);
    bool IsTouching(Collider2D* other);
    bool IsTouchingLayers(int layerMask);
    // Has the world's filter asked again about every pair of the collider.
    void RecalculateContacts();
    void LayerChanged() { RecalculateContacts(); }

    // The mark a query leaves on a collider it has a hit for, and where
    // that hit lies in its list (so a list holds one hit per collider).
    unsigned GetQueryMark() const { return m_QueryMark; }
    int GetQueryIndex() const { return m_QueryIndex; }
    void SetQueryMark(unsigned mark, int index)
    {
        m_QueryMark = mark;
        m_QueryIndex = index;
    }

    // ---- messages
    void TransformChanged(int mask);
    void OnAddComponent(Orvik::Component* component);
    void OnRemoveComponent(Orvik::Component* component);

protected:
    // The shape count of a collider that made several fixtures for one shape
    // the scripts see (the edge collider's single chain).
    void SetShapeCountOverride(int count) { m_ShapeCountOverride = count; }
    void SetErrorState(int state) { m_ErrorState = state; }
    bool HasGameObjectActive() const;

    PPtr<PhysicsMaterial2D> m_Material;
    Vector2f m_Offset;
    bool m_IsTrigger;
    bool m_UsedByEffector;
    int m_ErrorState;
    dynamic_array<b2Fixture*> m_Fixtures;
    Matrix4x4f m_ColliderMatrix;
    Vector3f m_BodyScale;
    // The effector component on the same game object, if any.
    Effector2D* m_AttachedEffector;
    int m_ShapeCountOverride;
    unsigned m_QueryMark = 0;
    int m_QueryIndex = 0;

private:
    void Recreate();
};

// The pair key of two colliders: the lower instance ID first.
using ColliderPairKey2D = std::pair<const Collider2D*, const Collider2D*>;
ColliderPairKey2D MakeColliderPairKey2D(const Collider2D* a, const Collider2D* b);
struct ColliderPairHashFunctor
{
    size_t operator()(const ColliderPairKey2D& key) const
    {
        return std::hash<const void*>()(key.first) * 31u ^ std::hash<const void*>()(key.second);
    }
};

// Whether a shape in its body's frame is finite and within a million units
// of the body's origin: a collider makes fixtures only of such shapes.
bool IsUsableShape2D(const b2Shape& shape);

// The collider a fixture belongs to.
inline Collider2D* GetFixtureCollider2D(const b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}
