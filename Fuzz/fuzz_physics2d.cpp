// Fuzzes 2D physics from data: the 2D settings, a 2D body and a few colliders
// of the four classes (sizes, radii, edge points, polygon paths), read by the
// reader the input picks; the settings are put in force (gravity and the
// library's tunables), the body is added to an inactive game object under the
// fuzzed transform and woken (it makes its body in the world), the colliders
// wake on children of it (its body's fixtures) or on objects of their own
// (the ground body's), then a few fixed steps and frames run with their
// contact reports, the body is moved, pushed and asked for its pose, every
// scene query runs from fuzzed places, and everything is destroyed. Effector,
// constant-force and joint records join among the colliders: the effectors on
// the last collider's object (acting through it), the rest on the body's
// object, joints to a second body or the ground; they act during the steps,
// their setters take fuzzed values and their read-backs are asked.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Fuzz/FuzzPhysics2DRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Effectors2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Called at the start of each input. What follows the guard runs only when InitializeFuzzEngine
// returns true, so module, class and time set-up is not repeated on a false return.
void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    InitializeModule_Physics2D();
    Orvik::GameObject::InitializeMessageIdentifiers();
    // Makes the 2D world among the classes' set-up.
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    TimeManager* time = FuzzMake<TimeManager>(CLASS_TimeManager);
    time->Reset();
    // The same 0.02 step is handed to several of the joint read-backs, and the frame times set in
    // the step loop are chosen against it.
    time->SetFixedDeltaTime(0.02f);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    // The result is dropped here. Read asks for the tree again by class ID for each object, and
    // these calls together cover the settings, the body and both class tables it can meet.
    FuzzTypeTreeOf(19);
    FuzzTypeTreeOf(50);
    for (int classID : kFuzzPhysics2DColliderClasses)
        FuzzTypeTreeOf(classID);
    for (int classID : kFuzzPhysics2DComponentClasses)
        FuzzTypeTreeOf(classID);
}

// Setters with fuzzed values and every read-back of a joint.
void ExerciseJoint(Joint2D& joint, const float* pose)
{
    // Built ahead of the type tests because hinge, slider and wheel share it. The speed is scaled
    // by 360, so a pose[3] of 0.5 gives 180, while the force is passed as it came.
    JointMotor2D motor;
    motor.m_MotorSpeed = pose[3] * 360.0f;
    motor.m_MaximumMotorForce = pose[4];
    if (HingeJoint2D* hinge = dynamic_cast<HingeJoint2D*>(&joint))
    {
        hinge->SetMotor(motor);
        JointAngleLimits2D limits;
        // Lower and upper are not put in order, so pose[5] = 30 with pose[6] = -30 hands SetLimits
        // a reversed range. The slider's limits below are filled the same way.
        limits.m_LowerAngle = pose[5];
        limits.m_UpperAngle = pose[6];
        hinge->SetLimits(limits);
        (void)hinge->GetLimitState();
        (void)hinge->GetJointAngle();
        (void)hinge->GetJointSpeed();
        (void)hinge->GetReactionForce(pose[2]);
        (void)hinge->GetMotorTorque(0.02f);
    }
    else if (SliderJoint2D* slider = dynamic_cast<SliderJoint2D*>(&joint))
    {
        slider->SetMotor(motor);
        JointTranslationLimits2D limits;
        limits.m_LowerTranslation = pose[5];
        limits.m_UpperTranslation = pose[6];
        slider->SetLimits(limits);
        (void)slider->GetLimitState();
        (void)slider->GetJointTranslation();
        (void)slider->GetMotorForce(0.02f);
        slider->SetAngle(pose[0]);
    }
    else if (WheelJoint2D* wheel = dynamic_cast<WheelJoint2D*>(&joint))
    {
        wheel->SetMotor(motor);
        JointSuspension2D suspension;
        suspension.m_DampingRatio = pose[5];
        suspension.m_Frequency = pose[6];
        suspension.m_Angle = pose[0];
        wheel->SetSuspension(suspension);
        (void)wheel->GetJointSpeed();
        (void)wheel->GetMotorTorque(pose[2]);
    }
    else if (SpringJoint2D* spring = dynamic_cast<SpringJoint2D*>(&joint))
    {
        spring->SetFrequency(pose[6]);
        spring->SetDampingRatio(pose[5]);
        spring->SetDistance(pose[4]);
        (void)spring->GetReactionForce(0.02f);
    }
    else if (DistanceJoint2D* distance = dynamic_cast<DistanceJoint2D*>(&joint))
    {
        distance->SetDistance(pose[4]);
        // Inverts the current flag instead of writing a fixed value, so the setter is given a
        // change whatever the record held.
        distance->SetMaxDistanceOnly(!distance->GetMaxDistanceOnly());
        (void)distance->GetReactionTorque(0.02f);
    }
    // A separate test, not one more branch of the chain, so a joint already handled above also
    // gets its connected anchor set when it is an AnchoredJoint2D.
    if (AnchoredJoint2D* anchored = dynamic_cast<AnchoredJoint2D*>(&joint))
        anchored->SetConnectedAnchor(Vector2f(pose[1], pose[2]));
}

// Copies the four bytes because the sizes sit at odd offsets, such as 1 and 5 in the header, where
// reading through a uint32_t pointer could be misaligned. The value is in the host's byte order,
// and the caller must have checked that four bytes are there.
uint32_t ReadSize(const uint8_t* data)
{
    uint32_t size;
    std::memcpy(&size, data, 4);
    return size;
}

// A game object with a transform at the position, inactive, under the parent.
Orvik::GameObject* MakeObject(const Vector3f& position, Transform* parent, Transform** outTransform)
{
    Orvik::GameObject* go = FuzzMake<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = FuzzMake<Transform>(CLASS_Transform);
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    // The object stays inactive while it is put together. The caller adds its body or collider and
    // then activates it, so the component wakes with its transform already placed.
    go->SetSelfActive(false);
    if (parent != nullptr)
        transform->SetParent(parent, kKeepLocalValues);
    // Set after the parent, as a local position: under a parent it is an offset from it, without
    // one it is the place in the world.
    transform->SetLocalPosition(position);
    *outTransform = transform;
    return go;
}

// Every query of the manager from the fuzzed place and direction.
void RunQueries(Physics2DManager& manager, const float* pose)
{
    const Vector2f at(pose[0], pose[1]), direction(pose[3], pose[4]);
    // All three are raw input and may be negative, infinite or NaN. They are passed on unclamped
    // so the queries meet such values.
    const float distance = pose[5], size = pose[6], depth = pose[2];
    RaycastHit2D hits[4];
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    // The mask ~0 has every layer bit set. The depth range follows the sign of pose[2]: 3 gives -3
    // to 3, and -3 gives 3 to -3. The last argument must not exceed the four entries of hits.
    manager.Raycast(at, direction, distance, ~0, -depth, depth, hits, 4);
    manager.RaycastAll(at - direction, direction, std::numeric_limits<float>::infinity(), ~0, -1e30f, 1e30f, &all);
    // The depth bounds are swapped compared with the other calls, so for any nonzero depth both
    // orders of the range get tried.
    manager.Linecast(at, at + direction * distance, ~0, depth, -depth, hits, 2);
    manager.CircleCastAll(at, size, direction, distance, ~0, -depth, depth, &all);
    manager.BoxCast(at, Vector2f(size, distance), pose[3] * 360.0f, direction, distance, ~0, -depth, depth, hits, 4);
    // Starts at z = -10 with a z direction of 1, so for finite input the ray heads towards the z =
    // 0 plane; the general ray below may point anywhere.
    manager.GetRayIntersectionAll(Vector3f(pose[0], pose[1], -10.0f), Vector3f(pose[3], pose[4], 1.0f), distance, ~0, &all);
    manager.GetRayIntersection(Vector3f(pose[0], pose[1], pose[2]), Vector3f(pose[3], pose[4], pose[5]), size, ~0, hits, 1);
    manager.OverlapPointAll(at, ~0, -depth, depth, &found);
    manager.OverlapCircleAll(at, size, ~0, -depth, depth, &found);
    manager.OverlapAreaAll(at, at + direction * size, ~0, -depth, depth, &found);
    (void)manager.OverlapPoint(at + direction, ~0, -1e30f, 1e30f);
}

// The reader number chooses the type of read, and the generic lambda passes it to the object's own
// transfer method. The type tree comes from the object's class ID, so one helper serves settings,
// bodies, colliders and components.
void Read(Object& object, uint8_t reader, const uint8_t* data, size_t size)
{
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(reader), FuzzTypeTreeOf(object.GetClassID()), data, size,
                     [&](auto& read) { object.VirtualRedirectTransfer(read); });
}
} // namespace

// The header holds the reader choice in byte 0, the settings size in bytes 1 to 4, the body size
// in bytes 5 to 8 and seven floats in bytes 9 to 36. kFuzzPhysics2DHeaderSize must therefore be at
// least 37. The settings record, the body record and then the tagged component records follow it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    Physics2DManager* manager = GetPhysicsManager2D();
    if (size < kFuzzPhysics2DHeaderSize || manager == nullptr || GetPhysicsWorld2D() == nullptr)
        return 0;
    const uint8_t reader = data[0] % 4;
    uint32_t settingsSize = ReadSize(data + 1);
    uint32_t bodySize = ReadSize(data + 5);
    float pose[7];
    // The floats are copied bit for bit, so NaN, infinities and denormals all reach the code
    // below.
    std::memcpy(pose, data + 9, sizeof(pose));
    const uint8_t* records = data + kFuzzPhysics2DHeaderSize;
    size_t rest = size - kFuzzPhysics2DHeaderSize;
    // Each claimed size is cut to what is left before being subtracted, so rest cannot wrap. With
    // 10 bytes left and sizes 4 and 100, the settings take 4, the body takes 6 and none remain for
    // colliders.
    if (settingsSize > rest)
        settingsSize = static_cast<uint32_t>(rest);
    rest -= settingsSize;
    if (bodySize > rest)
        bodySize = static_cast<uint32_t>(rest);
    rest -= bodySize;

    Physics2DSettings* settings = FuzzMake<Physics2DSettings>(19);
    Read(*settings, reader, records, settingsSize);
    settings->CheckConsistency();
    // Put in place before any body or collider of this input exists, so they are created under the
    // fuzzed settings. The pointer is cleared again during teardown.
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
    settings->AwakeFromLoad(kAwakeLoadedFromDisk);

    Rigidbody2D* body = FuzzMake<Rigidbody2D>(50);
    body->Reset();
    Read(*body, reader, records + settingsSize, bodySize);
    body->CheckConsistency();
    Transform* transform = nullptr;
    Orvik::GameObject* go = MakeObject(Vector3f(pose[0], pose[1], pose[2]), nullptr, &transform);
    // Four raw floats, not normalised here, so the quaternion can have any length, zero included.
    transform->SetLocalRotation(Quaternionf(pose[3], pose[4], pose[5], pose[6]));
    Orvik::GameObject::AddComponentInternal(*go, *body);
    go->SetSelfActive(true);

    // The colliders, each woken on its object.
    struct Placed
    {
        Orvik::GameObject* go;
        Collider2D* collider;
    };
    std::vector<Placed> placed;
    // Kept as instance IDs, not pointers, so later passes look each component up again and skip
    // one that no longer exists.
    std::vector<int> components;
    // Made when the first joint asks for a second body, then shared by the later ones; it stays
    // null if none does.
    Orvik::GameObject* partner = nullptr;
    Transform* partnerTransform = nullptr;
    const uint8_t* next = records + settingsSize + bodySize;
    // Five bytes are the smallest record: one kind byte and a four-byte size. A shorter tail is
    // ignored, and reaching either limit ends the loop for both sorts of record.
    while (rest >= 5 && static_cast<int>(placed.size()) < kFuzzPhysics2DMaxColliders &&
           static_cast<int>(components.size()) < kFuzzPhysics2DMaxComponents)
    {
        const uint8_t kind = next[0];
        uint32_t colliderSize = ReadSize(next + 1);
        next += 5;
        rest -= 5;
        if (colliderSize > rest)
            colliderSize = static_cast<uint32_t>(rest);
        if ((kind & kFuzzPhysics2DComponent) != 0)
        {
            // The high four bits choose the class, wrapped at ten: a value of 12 picks entry 2.
            // The table must hold at least ten entries.
            const int classID = kFuzzPhysics2DComponentClasses[(kind >> 4) % 10];
            Behaviour* component = FuzzMake<Behaviour>(classID);
            component->Reset();
            Read(*component, reader, next, colliderSize);
            component->CheckConsistency();
            next += colliderSize;
            rest -= colliderSize;
            Orvik::GameObject* owner = go;
            // An effector read before any collider has no collider object to join and goes on the
            // body's object instead.
            if (component->IsDerivedFrom(CLASS_Effector2D) && !placed.empty())
            {
                owner = placed.back().go;
                placed.back().collider->SetUsedByEffector(true);
            }
            if (Joint2D* joint = dynamic_cast<Joint2D*>(component))
            {
                Rigidbody2D* other = nullptr;
                // For a joint this bit means the reverse of its name: set, the joint connects to
                // the partner body; clear, other stays null and the joint is tied to the ground.
                if ((kind & kFuzzPhysics2DOnGround) != 0)
                {
                    if (partner == nullptr)
                    {
                        partner = MakeObject(Vector3f(pose[0] + 1.0f, pose[1], 0.0f), nullptr, &partnerTransform);
                        Rigidbody2D* partnerBody = FuzzMake<Rigidbody2D>(50);
                        partnerBody->Reset();
                        Orvik::GameObject::AddComponentInternal(*partner, *partnerBody);
                        partner->SetSelfActive(true);
                    }
                    other = partner->QueryComponent<Rigidbody2D>();
                }
                // Set before the joint is added to its owner, which is already active, so the
                // joint has its final connected body when it joins.
                joint->SetConnectedBody(other);
            }
            owner->AddComponentInternal(component);
            if (Effector2D* effector = dynamic_cast<Effector2D*>(component))
                effector->RecalculateContacts();
            components.push_back(component->GetInstanceID());
            continue;
        }
        const bool onGround = (kind & kFuzzPhysics2DOnGround) != 0;
        Collider2D* collider = FuzzMake<Collider2D>(kFuzzPhysics2DColliderClasses[kind & 3]);
        collider->Reset();
        Read(*collider, reader, next, colliderSize);
        collider->CheckConsistency();
        next += colliderSize;
        rest -= colliderSize;
        Transform* colliderTransform = nullptr;
        // Spreads the colliders out by their index. The third one has offset 2, so it sits at (2,
        // 0, 0) relative to the body, or at (2, -2, 0) in the world when it is on the ground.
        const float offset = static_cast<float>(placed.size());
        Orvik::GameObject* colliderObject =
            MakeObject(Vector3f(offset, onGround ? -offset : 0.0f, 0.0f), onGround ? nullptr : transform, &colliderTransform);
        Orvik::GameObject::AddComponentInternal(*colliderObject, *collider);
        colliderObject->SetSelfActive(true);
        placed.push_back({colliderObject, collider});
    }

    TimeManager& time = GetTimeManager();
    for (int step = 0; step < 3; ++step)
    {
        body->MovePosition(Vector2f(pose[0] + 1.0f, pose[1]));
        // The last argument alternates 0, 1, 0 over the three steps, so both force modes are used.
        body->AddForce(Vector2f(pose[4], pose[5]), step % 2);
        GetFixedBehaviourManager().Update();
        manager->FixedUpdate();
        // Both clocks are set to the same values in each pass. The current time lies 0.01 past the
        // fixed time, half of the 0.02 step, so DynamicUpdate runs between two fixed steps.
        time.SetFixedTime(1.0);
        time.SetCurTime(1.0 + 0.01);
        manager->DynamicUpdate();
    }
    (void)body->GetPosition();
    (void)body->GetRotation();
    (void)body->GetInertia();
    RunQueries(*manager, pose);
    // The touching test pairs each collider with the next and wraps at the end, so a lone collider
    // is tested against itself. Only the first has its offset changed, after its own read-backs.
    for (size_t i = 0; i < placed.size(); ++i)
    {
        Collider2D& collider = *placed[i].collider;
        (void)collider.GetBounds();
        (void)collider.OverlapPoint(Vector2f(pose[0], pose[1]));
        (void)collider.IsTouching(placed[(i + 1) % placed.size()].collider);
        (void)collider.IsTouchingLayers(~0);
        if (i == 0)
            collider.SetOffset(Vector2f(pose[5], pose[6]));
    }
    for (int id : components)
    {
        Object* object = Object::IDToPointer(id);
        if (Joint2D* joint = dynamic_cast<Joint2D*>(object))
            ExerciseJoint(*joint, pose);
        else if (PlatformEffector2D* platform = dynamic_cast<PlatformEffector2D*>(object))
            platform->SetSideAngleVariance(pose[6]);
        else if (Effector2D* effector = dynamic_cast<Effector2D*>(object))
        {
            int mask;
            // Takes the bits of the float as the mask, since converting an out-of-range float to
            // int is undefined. A pose[3] of 1.0 gives 0x3F800000.
            std::memcpy(&mask, &pose[3], sizeof(mask));
            effector->SetColliderMask(mask);
        }
    }
    // The body moved from outside re-creates its joints.
    transform->SetLocalPosition(Vector3f(pose[1], pose[0], 0.0f));
    // One more step, so the setter changes and the moved transform are acted on while everything
    // still exists.
    manager->FixedUpdate();

    // Cleared before the settings object is destroyed at the end, so the context keeps no pointer
    // to it between inputs.
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
    // The components on the body's object go before its body, an effector's
    // records with its collider.
    for (auto it = components.rbegin(); it != components.rend(); ++it)
    {
        if (Object* object = Object::IDToPointer(*it))
            DestroyObjectHighLevel(object);
    }
    // Goes after the component loop, when the joints that could be connected to its body have been
    // destroyed.
    if (partner != nullptr)
        DestroyObjectHighLevel(partner);
    // The colliders before the body they sit on, children before parents.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        DestroyObjectHighLevel(it->go);
    // The body, transform and object are destroyed one by one, once the collider objects parented
    // to this transform are gone.
    DestroySingleObject(body);
    DestroySingleObject(transform);
    DestroySingleObject(go);
    DestroySingleObject(settings);
    return 0;
}
