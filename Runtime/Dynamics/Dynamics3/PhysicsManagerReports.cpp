// Which colliders touch and what scripts hear of it: the scene's filter
// shader over the layer matrix, the ignore lists, disabled collisions,
// triggers and continuous detection; the operations that change the matrix
// and the lists; the kit's reports, recorded during the step and turned into
// the trigger, collision and joint-break messages after it.
#include <algorithm>
#include <cstdio>

#include "External/PhysX/PxJoint.h"
#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/Joint.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
const int kLastLayer = 31;
const UInt32 kFilterCollisionsDisabled = 16;
// The kit's pair statuses.
const int kTouchFound = physx::PxPairFlag::eTOUCH_FOUND;
const int kTouchPersists = physx::PxPairFlag::eTOUCH_PERSISTS;
const int kTouchLost = physx::PxPairFlag::eTOUCH_LOST;
const physx::PxPairFlags kTriggerDefault = physx::PxPairFlag::eTOUCH_FOUND | physx::PxPairFlag::eTOUCH_LOST;
const physx::PxPairFlags kContactDefault = physx::PxPairFlag::eRESOLVE_CONTACTS | physx::PxPairFlag::eDISCRETE_CONTACT;
const physx::PxPairFlags kContinuous = physx::PxPairFlag::eRESOLVE_CONTACTS | physx::PxPairFlag::eLINEAR_CCD;
// Size of the stack buffer in onContact, and so the most contact points recorded for a shape pair
// in one report.
const int kMaxContactPoints = 16;

void LogLayerRange()
{
    char message[64];
    std::snprintf(message, sizeof(message), "layer numbers must be between 0 and %d", kLastLayer);
    PhysicsErrorString(message);
}

bool IsLayer(int layer)
{
    return layer >= 0 && layer <= kLastLayer;
}

Collider* ColliderOf(const physx::PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// Null for a static actor, which SendContact takes as the sign to address the collider instead of
// a body.
Rigidbody* BodyOf(const physx::PxRigidActor* actor)
{
    if (actor == nullptr || actor->getType() != physx::PxActorTypeFlag::eDYNAMIC_ACTOR)
        return nullptr;
    return static_cast<Rigidbody*>(actor->userData);
}

physx::PxVec3 LinearVelocityOf(const physx::PxRigidActor* actor)
{
    if (actor == nullptr || actor->getType() != physx::PxActorTypeFlag::eDYNAMIC_ACTOR)
        return physx::PxVec3(0.0f, 0.0f, 0.0f);
    return static_cast<const physx::PxRigidDynamic*>(actor)->getLinearVelocity();
}

void SendToComponent(Orvik::Component& target, const MessageIdentifier& message, MessageData& data)
{
    target.SendMessageAny(message, data);
}

void SendCollider(Orvik::Component& target, const MessageIdentifier& message, Collider& carried)
{
    MessageData data;
    data.SetData(static_cast<Object*>(&carried), CLASS_Collider);
    SendToComponent(target, message, data);
}

bool SameGameObject(const Orvik::Component& a, const Orvik::Component& b)
{
    return a.GetGameObjectPtr() == b.GetGameObjectPtr();
}

// A contact message to the body of a side, or to its collider without one.
void SendContact(Collision& collision, int side, const MessageIdentifier& message)
{
    // The same record is sent to both sides, so flipped marks which of the paired entries belongs
    // to the receiver; it has to be set before the message goes out.
    collision.flipped = side != 0;
    Orvik::Component* target = collision.rigidbodies[side] != nullptr ? static_cast<Orvik::Component*>(collision.rigidbodies[side])
                                                                      : static_cast<Orvik::Component*>(collision.colliders[side]);
    if (target == nullptr)
        return;
    MessageData data;
    data.SetData(static_cast<void*>(&collision), kMessageParamCollision);
    SendToComponent(*target, message, data);
}
} // namespace

// ---- filtering

physx::PxFilterFlags _SimulationFilterShader(physx::PxFilterObjectAttributes attributes0, physx::PxFilterData filterData0,
                                             physx::PxFilterObjectAttributes attributes1, physx::PxFilterData filterData1,
                                             physx::PxPairFlags& pairFlags, const void*, uint32_t)
{
    // The low byte of word0 is the layer and the 16 bits above it are pair flags: 0x0405 is layer
    // 5 with flags 4.
    const UInt32 layer0 = filterData0.word0 & 0xFF;
    const UInt32 layer1 = filterData1.word0 & 0xFF;
    bool layersIgnored = false;
    // A layer over 31 is logged and skips the matrix, which keeps the shift below in range; the
    // pair is then not ignored on account of its layers. The same result follows without a
    // manager.
    if (layer0 > kLastLayer || layer1 > kLastLayer)
        LogLayerRange();
    else if (const PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        const dynamic_array<UInt32>& matrix = manager->GetLayerCollisionMatrix();
        // Reading the row of layer0 alone relies on the matrix being symmetric, which
        // IgnoreCollision keeps up by writing both rows.
        layersIgnored = layer0 < matrix.size() && (matrix[layer0] & (1u << layer1)) == 0;
    }

    const Collider* collider0 = Collider::WordsToPointer(filterData0.word1, filterData0.word3);
    const Collider* collider1 = Collider::WordsToPointer(filterData1.word1, filterData1.word3);
    // Just one direction is asked, and the kit decides which shape comes first. That is why
    // IgnoreCollision for two colliders writes to both of their lists.
    const bool pairIgnored = collider0 != nullptr && collider1 != nullptr && collider0->ShouldIgnoreCollision(*collider1);

    if (((filterData0.word2 | filterData1.word2) & kFilterCollisionsDisabled) || layersIgnored || pairIgnored)
    {
        // The verdict stays with the pair until it is filtered again, so a change to the matrix or
        // the lists has to call resetFiltering to reach pairs that already overlap.
        pairFlags = 0;
        return physx::PxFilterFlag::eSUPPRESS;
    }

    // The flags asked for by either side are joined: flags 4 and 1 give 5. This assignment has to
    // come before the |= lines, which add to it.
    pairFlags = ((filterData0.word0 | filterData1.word0) >> 8) & 0xFFFF;
    const bool trigger = ((attributes0 | attributes1) & physx::PxFilterObjectAttribute::eTRIGGER_SHAPE) != 0;
    pairFlags |= trigger ? kTriggerDefault : kContactDefault;
    // Continuous detection needs a set bit in one word2 two places above a set bit in the other.
    // With 4 and 1, 4 >> 2 is 1 and meets the 1, so it is on; with 1 and 1, or 4 and 4, nothing
    // meets. Testing both ways round keeps the answer independent of the order of the pair.
    if ((((filterData0.word2 >> 2) & filterData1.word2) | ((filterData1.word2 >> 2) & filterData0.word2)) & 0x3FF3)
        pairFlags |= kContinuous;
    return physx::PxFilterFlag::eDEFAULT;
}

bool PhysicsManager::GetIgnoreCollision(int layer1, int layer2) const
{
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        LogLayerRange();
        return false;
    }
    return (m_LayerCollisionMatrix[layer1] & (1u << layer2)) == 0;
}

// The same ignore-list test as in the filter shader, on colliders unpacked from the filter words;
// false unless both are present.
bool PhysicsManager::GetIgnoreCollision(const physx::PxFilterData& first, const physx::PxFilterData& second) const
{
    const Collider* a = Collider::WordsToPointer(first.word1, first.word3);
    const Collider* b = Collider::WordsToPointer(second.word1, second.word3);
    return a != nullptr && b != nullptr && a->ShouldIgnoreCollision(*b);
}

void PhysicsManager::IgnoreCollision(int layer1, int layer2, bool ignore)
{
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        LogLayerRange();
        return;
    }
    if (GetIgnoreCollision(layer1, layer2) == ignore)
        return;
    if (ignore)
    {
        // Both rows change together to keep the matrix symmetric: ignoring layers 8 and 10 clears
        // bit 10 of row 8 and bit 8 of row 10. For equal layers both lines touch the same bit.
        m_LayerCollisionMatrix[layer1] &= ~(1u << layer2);
        m_LayerCollisionMatrix[layer2] &= ~(1u << layer1);
    }
    else
    {
        m_LayerCollisionMatrix[layer1] |= 1u << layer2;
        m_LayerCollisionMatrix[layer2] |= 1u << layer1;
    }
    if (gPhysicsScene == nullptr)
        return;
    // Only bodies with a shape on one of the two layers have pairs to filter again.
    for (List<Rigidbody>& list : m_DepthLists)
    {
        for (ListNode<Rigidbody>& node : list)
        {
            physx::PxRigidDynamic* actor = node.GetData()->GetActor();
            if (actor == nullptr || actor->getScene() != gPhysicsScene)
                continue;
            physx::PxShape* shapes[8];
            bool onLayer = false;
            // Shapes are read eight at a time, and a batch under eight is the last. A body with 20
            // shapes gives 8, 8 and 4; one with exactly 8 needs a second, empty batch to end the
            // loop.
            for (uint32_t start = 0; !onLayer; start += 8)
            {
                const uint32_t count = actor->getShapes(shapes, 8, start);
                for (uint32_t i = 0; i < count && !onLayer; ++i)
                {
                    const int layer = static_cast<int>(shapes[i]->getSimulationFilterData().word0 & 0xFF);
                    onLayer = layer == layer1 || layer == layer2;
                }
                if (count < 8)
                    break;
            }
            // One reset refilters the actor's pairs as a whole, so the search above stops at the
            // first matching shape.
            if (onLayer)
                gPhysicsScene->resetFiltering(*actor);
        }
    }
}

void PhysicsManager::IgnoreCollision(Collider& first, Collider& second, bool ignore)
{
    if (first.GetShape() == nullptr || second.GetShape() == nullptr)
    {
        PhysicsErrorString("Ignore collision failed. Both colliders need to be activated when calling IgnoreCollision");
        return;
    }
    if (first.ShouldIgnoreCollision(second) == ignore)
        return;
    if (gPhysicsScene != nullptr)
    {
        // Pairs already filtered keep their old verdict, so both actors are filtered again; an
        // actor that is not in the physics scene is passed over.
        for (Collider* collider : {&first, &second})
        {
            physx::PxRigidActor* actor = collider->GetShape()->getActor();
            if (actor != nullptr && actor->getScene() == gPhysicsScene)
                gPhysicsScene->resetFiltering(*actor);
        }
    }
    first.IgnoreCollision(second, ignore);
    second.IgnoreCollision(first, ignore);
}

// ---- recording, inside the kit's fetch of the results

void PhysicsManager::onTrigger(physx::PxTriggerPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const physx::PxTriggerPair& pair = pairs[i];
        if (pair.flags & (physx::PxTriggerPairFlag::eTRIGGER_SHAPE_REMOVED | physx::PxTriggerPairFlag::eOTHER_SHAPE_REMOVED))
        {
            // No exit follows a removed shape; the shapes are not looked at.
            m_TriggerStayStates.erase(ShapePair(pair.triggerShape, pair.otherShape));
            continue;
        }
        RecordedTrigger record;
        record.status = static_cast<int>(pair.status);
        record.trigger = ColliderOf(pair.triggerShape);
        record.other = ColliderOf(pair.otherShape);
        m_RecordedTriggers.push_back(record);
    }
}

void PhysicsManager::onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs, uint32_t count)
{
    // With a deleted actor the pointers in the header may no longer be valid, so the whole report
    // is dropped, lost touches included.
    if (count == 0 ||
        (header.flags & (physx::PxContactPairHeaderFlag::eACTOR_0_DELETED | physx::PxContactPairHeaderFlag::eACTOR_1_DELETED)))
        return;
    physx::PxContactPairPoint points[kMaxContactPoints];
    for (uint32_t i = 0; i < count; ++i)
    {
        const physx::PxContactPair& pair = pairs[i];
        if (pair.flags & (physx::PxContactPairFlag::eSHAPE_0_REMOVED | physx::PxContactPairFlag::eSHAPE_1_REMOVED))
            continue;
        m_RecordedCollisions.emplace_back();
        Collision& collision = m_RecordedCollisions.back();
        collision.status = static_cast<int>(pair.events);
        collision.flipped = false;
        collision.rigidbodies[0] = BodyOf(header.actors[0]);
        collision.rigidbodies[1] = BodyOf(header.actors[1]);
        collision.colliders[0] = ColliderOf(pair.shapes[0]);
        collision.colliders[1] = ColliderOf(pair.shapes[1]);
        if (pair.contactCount > 0)
        {
            const uint32_t extracted = pair.extractContacts(points, kMaxContactPoints);
            collision.contacts.reserve(extracted);
            for (uint32_t p = 0; p < extracted; ++p)
            {
                ContactPoint contact;
                contact.colliders[0] = collision.colliders[0];
                contact.colliders[1] = collision.colliders[1];
                contact.point = Vector3f(points[p].position.x, points[p].position.y, points[p].position.z);
                contact.normal = Vector3f(points[p].normal.x, points[p].normal.y, points[p].normal.z);
                collision.contacts.push_back(contact);
            }
        }
        const physx::PxVec3 v0 = LinearVelocityOf(header.actors[0]);
        const physx::PxVec3 v1 = LinearVelocityOf(header.actors[1]);
        // Velocity of actor 0 minus that of actor 1, whichever side later gets the message: (3, 0,
        // 0) against a static actor stays (3, 0, 0), because LinearVelocityOf counts a static
        // actor as standing still.
        collision.relativeVelocity = Vector3f(v0.x - v1.x, v0.y - v1.y, v0.z - v1.z);
    }
}

void PhysicsManager::onConstraintBreak(physx::PxConstraintInfo* constraints, uint32_t count)
{
    // The joint component is the kit joint's user data; the limits recorded
    // are those the kit held.
    for (uint32_t i = 0; i < count; ++i)
    {
        physx::PxJoint* kitJoint = static_cast<physx::PxJoint*>(constraints[i].externalReference);
        if (kitJoint == nullptr || kitJoint->userData == nullptr || constraints[i].constraint == nullptr)
            continue;
        RecordedJointBreak record;
        constraints[i].constraint->getBreakForce(record.linearForce, record.angularForce);
        // ProcessJointBreaks resolves the joint by its instance ID, so one destroyed in the
        // meantime is found missing and skipped.
        record.joint = static_cast<Orvik::Joint*>(kitJoint->userData);
        m_RecordedJointBreaks.push_back(record);
    }
}

// The kit's event interface demands onWake and onSleep; nothing is recorded for either.
void PhysicsManager::onWake(physx::PxActor**, uint32_t) {}

void PhysicsManager::onSleep(physx::PxActor**, uint32_t) {}

// ---- the messages, after the step

void SendTriggerEvent(Collider& trigger, Collider& other, const MessageIdentifier& message)
{
    // The trigger hears of the other collider first; then the other side hears of the trigger, at
    // its body if it has one.
    SendCollider(trigger, message, other);
    Rigidbody* otherBody = other.GetRigidbody();
    if (otherBody != nullptr)
        SendCollider(*otherBody, message, trigger);
    else
        SendCollider(other, message, trigger);
    // A collider whose body sits on a different game object is told as well, but just if it is
    // itself a trigger. A trigger without a body and a plain collider thus yield two messages; two
    // triggers, each with its body on another game object, yield four.
    if (otherBody != nullptr && !SameGameObject(*otherBody, other) && other.GetIsTrigger())
        SendCollider(other, message, trigger);
    Rigidbody* triggerBody = trigger.GetRigidbody();
    if (triggerBody != nullptr && !SameGameObject(*triggerBody, trigger))
        SendCollider(*triggerBody, message, other);
}

void PhysicsManager::ProcessTriggerEnterExits()
{
    // Messages may record nothing new (the kit is not stepping), but a script
    // may destroy colliders: each record is checked as it comes.
    for (size_t i = 0; i < m_RecordedTriggers.size(); ++i)
    {
        // A copy, so that the record stays usable whatever the messages do to the list.
        const RecordedTrigger record = m_RecordedTriggers[i];
        if (record.trigger == nullptr || record.other == nullptr || record.trigger->GetShape() == nullptr ||
            record.other->GetShape() == nullptr)
            continue;
        const ShapePair key(record.trigger->GetShape(), record.other->GetShape());
        if (record.status == kTouchLost)
        {
            // Erased before the message goes out, so that ProcessTriggerStays finds no entry for a
            // pair that has parted.
            m_TriggerStayStates.erase(key);
            SendTriggerEvent(*record.trigger, *record.other, kExitTrigger);
        }
        else if (record.status == kTouchFound)
        {
            // The key has the trigger's shape first, the same order onTrigger uses when erasing. A
            // repeated enter finds the existing entry and overwrites it, so a pair never gets two
            // stay messages in one pass.
            TriggerStayState& state = m_TriggerStayStates[key];
            state.trigger = record.trigger;
            state.other = record.other;
            SendTriggerEvent(*record.trigger, *record.other, kEnterTrigger);
        }
    }
    m_RecordedTriggers.clear();
}

void PhysicsManager::ProcessTriggerStays()
{
    for (TriggerStayMap::iterator it = m_TriggerStayStates.begin(); it != m_TriggerStayStates.end();)
    {
        // A script may destroy either collider during the message: the next
        // entry is taken first, and the colliders are checked again after.
        Collider* trigger = it->second.trigger;
        Collider* other = it->second.other;
        // An entry holds just while both colliders still have the shapes it was keyed with. A
        // collider that was given a new shape fails the test, and the entry is dropped without an
        // exit message.
        const bool valid =
            trigger != nullptr && other != nullptr && trigger->GetShape() == it->first.first && other->GetShape() == it->first.second;
        if (!valid)
        {
            it = m_TriggerStayStates.erase(it);
            continue;
        }
        const ShapePair key = it->first;
        SendTriggerEvent(*trigger, *other, kStayTrigger);
        // The message may have led to entries being erased, this one among them, so the old
        // iterator is not used again. The key was copied, and upper_bound finds the next greater
        // one whether or not this one is still there: with keys 1, 2 and 3, losing 2 while
        // handling 1 goes on to 3.
        it = m_TriggerStayStates.upper_bound(key);
    }
}

void PhysicsManager::ProcessContacts()
{
    for (size_t i = 0; i < m_RecordedCollisions.size(); ++i)
    {
        Collision& collision = m_RecordedCollisions[i];
        // status is a set of bits, so one record can send several messages. The slots fix their
        // order as enter, exit, stay: found and lost together give an enter and then an exit.
        const MessageIdentifier* messages[3] = {nullptr, nullptr, nullptr};
        if (collision.status & kTouchFound)
            messages[0] = &kEnterContact;
        if (collision.status & kTouchLost)
            messages[1] = &kExitContact;
        if (collision.status & kTouchPersists)
            messages[2] = &kStayContact;
        for (const MessageIdentifier* message : messages)
        {
            if (message == nullptr)
                continue;
            SendContact(collision, 0, *message);
            SendContact(collision, 1, *message);
        }
    }
    m_RecordedCollisions.clear();
}

void PhysicsManager::ProcessJointBreaks()
{
    for (size_t i = 0; i < m_RecordedJointBreaks.size(); ++i)
    {
        const RecordedJointBreak& record = m_RecordedJointBreaks[i];
        Orvik::Component* joint = dynamic_cast<Orvik::Component*>(Object::IDToPointer(record.joint.GetInstanceID()));
        if (joint == nullptr)
            continue;
        Orvik::GameObject* go = joint->GetGameObjectPtr();
        // An inactive or missing game object gets no message, but the code below still looks at
        // the joint for removal.
        if (go != nullptr && go->IsActive())
        {
            MessageData data;
            data.SetData(record.linearForce, kMessageParamFloat);
            go->SendMessageAny(kJointBreak, data);
        }
        // A broken joint goes at once, whatever the scripts' deferral.
        joint = dynamic_cast<Orvik::Component*>(Object::IDToPointer(record.joint.GetInstanceID()));
        // The joint was looked up again because a script may have destroyed it during the message;
        // null means there is nothing left to remove.
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // The former setting is put back after the destruction, so the override reaches no
            // further than this one joint.
            const bool deferred = GetDisableImmediateDestruction();
            SetDisableImmediateDestruction(false);
            DestroyObjectHighLevel(joint);
            SetDisableImmediateDestruction(deferred);
        }
    }
    m_RecordedJointBreaks.clear();
}
