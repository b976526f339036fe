/*
 * Routes the contact events and filter questions of the 2D world to the effectors linked to the
 * colliders involved. Each contact is looked at twice, once from either fixture's side, because
 * both colliders may have an effector. A begin builds a record, stores it if the effector type
 * wants step updates, and calls the type's callback; the end takes the record out again by its
 * contact pointer. A change to the mask or an awake has the colliders' pairs judged anew.
 */
#include "Runtime/Physics2D/Effector2D.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
Effector2D* LinkedEffector(const Collider2D* collider)
{
    // Accepts null, which lets the end of a contact pass in a fixture's collider unchecked.
    return collider != nullptr ? collider->GetAttachedEffector() : nullptr;
}

// The record of one side of a contact: `sideIsB` names the side of the
// effector collider.
Effector2D::EffectorContact MakeRecord(bool sideIsB, Collider2D* collider, Collider2D* other, b2Contact* contact)
{
    // The record holds raw pointers into the physics world and owns none of them, so it must be
    // dropped before its contact, fixtures or bodies go away.
    Effector2D::EffectorContact record;
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    record.effectorCollider = collider;
    record.effectorBody = collider->GetBody();
    record.effectorFixture = sideIsB ? fixtureB : fixtureA;
    record.effectorChildIndex = sideIsB ? contact->GetChildIndexB() : contact->GetChildIndexA();
    record.otherCollider = other;
    record.otherBody = other->GetBody();
    record.otherFixture = sideIsB ? fixtureA : fixtureB;
    record.otherChildIndex = sideIsB ? contact->GetChildIndexA() : contact->GetChildIndexB();
    record.contact = contact;
    record.effectorIsFixtureA = !sideIsB;
    return record;
}
} // namespace

Effector2D::Effector2D(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Contacts(kMemPhysics2D), m_UpdateNode(this)
{
    // Every bit set means every layer is accepted until a mask is loaded or set.
    m_ColliderMask.m_Bits = 0xFFFFFFFFu;
}

Effector2D::~Effector2D()
{
    // The node is unlinked directly: the derived part is already gone here, so the pure virtual
    // UseContactUpdate that RemoveFromManager asks can't be called.
    m_UpdateNode.RemoveFromList();
    m_Contacts.clear_dealloc();
}

template <class TransferFunction> void Effector2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_ColliderMask, "m_ColliderMask");
}

IMPLEMENT_OBJECT_SERIALIZE(Effector2D)

void Effector2D::RegisterClass()
{
    if (Object::ClassIDToRTTI(8) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(248, 8, "Effector2D", sizeof(Effector2D), nullptr, true, false);
}

void RegisterClass_Effector2D()
{
    RegisterInitializeClassCallback(248, Effector2D::RegisterClass, nullptr, nullptr, nullptr);
}

void Effector2D::MainThreadCleanup()
{
    // Comes before the game object test, so that an effector without an object also leaves the
    // update list.
    m_UpdateNode.RemoveFromList();
    // Colliders of the object that still name this effector forget it.
    if (GetGameObjectPtr() == nullptr)
        return;
    Orvik::GameObject& go = GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvik::Component* component = go.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->IsDerivedFrom(CLASS_Collider2D))
        {
            Collider2D* collider = static_cast<Collider2D*>(component);
            // A collider may by now name another effector of the same object; that link has to
            // stay.
            if (collider->GetAttachedEffector() == this)
                collider->SetAttachedEffector(nullptr);
        }
    }
}

void Effector2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // The default mode is compared as a whole, while the other two are tested as bits because they
    // can come combined with more flags.
    if (mode == kDefaultAwakeFromLoad || (mode & kAwakeCreatedFromCode) != 0 || (mode & kAwakeAnimated) != 0)
        RecalculateContacts();
}

void Effector2D::Reset()
{
    Behaviour::Reset();
    m_ColliderMask.m_Bits = 0xFFFFFFFFu;
}

void Effector2D::AddToManager()
{
    // Types that don't ask for step updates never join the list, so neither joining nor leaving
    // has work to do for them.
    if (!UseContactUpdate())
        return;
    if (Physics2DManager* manager = GetPhysicsManager2D())
        manager->AddEffectorUpdates(m_UpdateNode);
}

void Effector2D::RemoveFromManager()
{
    if (!UseContactUpdate())
        return;
    if (Physics2DManager* manager = GetPhysicsManager2D())
        manager->RemoveEffectorUpdates(m_UpdateNode);
    else
        m_UpdateNode.RemoveFromList();
}

void Effector2D::SetColliderMask(int mask)
{
    // The signed mask keeps its bit pattern: -1 becomes 0xFFFFFFFF, which accepts all layers.
    m_ColliderMask.m_Bits = static_cast<UInt32>(mask);
    // A virtual call, so a derived type can add its own work before the pairs are judged again.
    RecalculateContacts();
}

void Effector2D::RecalculateContacts()
{
    if (!GetEnabled() || GetGameObjectPtr() == nullptr)
        return;
    Orvik::GameObject& go = GetGameObject();
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Orvik::Component* component = go.GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(CLASS_Collider2D))
            continue;
        Collider2D* collider = static_cast<Collider2D*>(component);
        // Colliders that are disabled, not marked for effectors or without fixtures are passed
        // over, as this effector has no live pairs through them.
        if (collider->GetEnabled() && collider->GetUsedByEffector() && !collider->GetFixtures().empty())
            collider->RecalculateContacts();
    }
}

// ---- contact entries

void Effector2D::BeginContact(b2Contact* contact)
{
    Collider2D* a = GetFixtureCollider2D(contact->GetFixtureA());
    Collider2D* b = GetFixtureCollider2D(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    // The two calls swap the colliders and the side mark, so each effector sees its own collider
    // first. If both colliders link to the same effector, it gets two records of one contact.
    ProcessBeginContact(false, a, b, contact);
    ProcessBeginContact(true, b, a, contact);
}

void Effector2D::ProcessBeginContact(bool sideIsB, Collider2D* collider, Collider2D* other, b2Contact* contact)
{
    Effector2D* effector = LinkedEffector(collider);
    // The mark and the link are both needed: a collider may be marked with no effector attached,
    // or still be linked with the mark off.
    if (!collider->GetUsedByEffector() || effector == nullptr)
        return;
    EffectorContact record = MakeRecord(sideIsB, collider, other, contact);
    // Stored before the callback runs, so the callback already finds the contact in the list.
    if (effector->UseContactUpdate())
        effector->m_Contacts.push_back(record);
    effector->BeginContactCallback(record);
}

void Effector2D::PreSolveContact(b2Contact* contact)
{
    Collider2D* a = GetFixtureCollider2D(contact->GetFixtureA());
    Collider2D* b = GetFixtureCollider2D(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    ProcessPreSolveContact(false, a, b, contact);
    ProcessPreSolveContact(true, b, a, contact);
}

void Effector2D::ProcessPreSolveContact(bool sideIsB, Collider2D* collider, Collider2D* other, b2Contact* contact)
{
    Effector2D* effector = LinkedEffector(collider);
    if (!collider->GetUsedByEffector() || effector == nullptr)
        return;
    // The record is built afresh on the stack and isn't stored, so what the callback changes in
    // its fields is lost; changes made to the contact itself last.
    EffectorContact record = MakeRecord(sideIsB, collider, other, contact);
    effector->PreSolveContactCallback(record);
}

void Effector2D::EndContact(b2Contact* contact)
{
    ProcessEndContact(GetFixtureCollider2D(contact->GetFixtureA()), contact);
    ProcessEndContact(GetFixtureCollider2D(contact->GetFixtureB()), contact);
}

void Effector2D::ProcessEndContact(Collider2D* collider, b2Contact* contact)
{
    // The mark isn't tested here, unlike at begin: a collider whose mark was cleared during the
    // contact must still give up its record.
    if (Effector2D* effector = LinkedEffector(collider))
        effector->RemoveContact(contact);
}

void Effector2D::RemoveContact(b2Contact* contact)
{
    for (size_t i = 0; i < m_Contacts.size(); ++i)
    {
        if (m_Contacts[i].contact == contact)
        {
            m_Contacts.erase(m_Contacts.begin() + i);
            // Stops at the first match. When both sides belong to this effector, the end is
            // processed once per side, and the second call removes the second record.
            return;
        }
    }
}

void Effector2D::RemoveColliderContacts(const Collider2D* collider)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Contacts.size(); ++i)
    {
        // Compacts in place and keeps the order: if records 0 and 2 of four belong to the
        // collider, records 1 and 3 move to 0 and 1 and the size becomes 2. Since kept never
        // passes i, no unread record is overwritten.
        if (m_Contacts[i].effectorCollider != collider)
            m_Contacts[kept++] = m_Contacts[i];
    }
    m_Contacts.resize_uninitialized(kept);
}

bool Effector2D::CheckEffectorColliderMask(Collider2D* a, Collider2D* b)
{
    if (!a->GetEnabled() || !b->GetEnabled())
        return false;
    // Both sides must agree, so with two effector colliders each mask has to accept the other's
    // layer.
    return ProcessCheckEffectorColliderMask(a, b) && ProcessCheckEffectorColliderMask(b, a);
}

bool Effector2D::ProcessCheckEffectorColliderMask(const Collider2D* collider, const Collider2D* other)
{
    // A side without the mark has no objection and leaves the answer to the other side.
    if (!collider->GetUsedByEffector())
        return true;
    const Effector2D* effector = collider->GetAttachedEffector();
    // A marked collider with no effector, or with one that ignores contacts, touches nothing.
    if (effector == nullptr || effector->IgnoreContacts())
        return false;
    // The layer picks one bit: layer 8 tests bit value 256. Masking with 31 keeps the shift within
    // the 32 bits of the mask.
    if ((effector->m_ColliderMask.m_Bits & (1u << (other->GetGameObject().GetLayer() & 31))) == 0)
        return false;
    // An effector collider never acts on colliders without a rigidbody (those
    // on the ground body); a rigidbody's collider counts whatever its body's type.
    const b2Body* body = other->GetBody();
    return body != nullptr && const_cast<b2Body*>(body)->GetUserData().pointer != 0;
}
