// The common base of the 2D effectors (class 248, abstract). An effector acts
// through the colliders of its own game object that are marked as used by an
// effector: its collider mask decides which other colliders those may touch
// (the world's contact filter asks it in place of the layer matrix), it hears
// every begin, pre-solve and end of their contacts from the world's listener,
// keeps the current contacts when its type asks for that and is then called
// once per fixed step, before the world steps, to act on them. Main thread
// only; the contact entries run inside the world's step.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Physics2D/Box2D.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class Collider2D;

class Effector2D : public Behaviour
{
public:
    // One library contact of an effector collider, seen from the effector's side.
    struct EffectorContact
    {
        b2Body* effectorBody = nullptr;
        Collider2D* effectorCollider = nullptr;
        b2Fixture* effectorFixture = nullptr;
        int32 effectorChildIndex = 0;
        b2Body* otherBody = nullptr;
        Collider2D* otherCollider = nullptr;
        b2Fixture* otherFixture = nullptr;
        int32 otherChildIndex = 0;
        b2Contact* contact = nullptr;
        // The library's manifold normal points from fixture A to fixture B.
        bool effectorIsFixtureA = false;
    };

    Effector2D(MemLabelId label, ObjectCreationMode mode);
    ~Effector2D() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 248; }
    void AddToManager() override;
    void RemoveFromManager() override;
    static int GetClassIDStatic() { return 248; }
    static void RegisterClass();

    // "m_ColliderMask" (a "BitField").
    DECLARE_OBJECT_SERIALIZE()

    // ---- what each effector type does
    virtual void BeginContactCallback(EffectorContact& contact) = 0;
    virtual void PreSolveContactCallback(EffectorContact& contact) = 0;
    virtual void ContactUpdateCallback(float fixedDeltaTime) = 0;
    // Keeps the contact list and joins the manager's update list.
    virtual bool UseContactUpdate() const = 0;
    virtual bool IgnoreContacts() const { return false; }
    virtual bool RequiresCollider() const { return true; }
    virtual bool DesignedForTrigger() const = 0;
    virtual bool DesignedForNonTrigger() const = 0;
    // Has the world's filter asked again about the effector colliders' pairs.
    virtual void RecalculateContacts();

    int GetColliderMask() const { return static_cast<int>(m_ColliderMask.m_Bits); }
    void SetColliderMask(int mask);
    const dynamic_array<EffectorContact>& GetContacts() const { return m_Contacts; }
    ListNode<Effector2D>& GetUpdateNode() { return m_UpdateNode; }

    // ---- the entries of the world's listener and filter
    static void BeginContact(b2Contact* contact);
    static void PreSolveContact(b2Contact* contact);
    static void EndContact(b2Contact* contact);
    static bool CheckEffectorColliderMask(Collider2D* a, Collider2D* b);
    static void ProcessBeginContact(bool sideIsB, Collider2D* collider, Collider2D* other, b2Contact* contact);
    static void ProcessPreSolveContact(bool sideIsB, Collider2D* collider, Collider2D* other, b2Contact* contact);
    static void ProcessEndContact(Collider2D* collider, b2Contact* contact);
    static bool ProcessCheckEffectorColliderMask(const Collider2D* collider, const Collider2D* other);

    // Drops the record of one contact, keeping the order of the rest.
    void RemoveContact(b2Contact* contact);
    // Drops every record of the collider (its link to this effector ends, so
    // the ends of its contacts would no longer find them here).
    void RemoveColliderContacts(const Collider2D* collider);

protected:
    dynamic_array<EffectorContact> m_Contacts;
    BitField m_ColliderMask;
    ListNode<Effector2D> m_UpdateNode;
};
