// The script calls of 3D physics driven from the C# probes of
// PhysicsCallProbes.cs in the real runtime, with the kit started and a physics
// manager in its slot: the registration table, the receiver and direction
// rules, the queries' records, materials, cloth arrays, wheels, joint records
// and the records' layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/Misc/GOCreation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/Cloth.h"
#include "Runtime/Dynamics/Dynamics3/HingeJoint.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"
#include "Runtime/Export/PhysicsBindings.h"
#include "Runtime/Export/Tests/RegisteredCallChecks.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// Pushes the objects first, then the floats, then the ints, whatever the order of the values in
// the caller's mind, so a probe has to declare its parameters in that order. RaycastAlong, for
// one, takes the target and then x, y and z.
MonoObject* Call(const char* method, std::vector<MonoObject*> objects = {}, std::vector<float> floats = {}, std::vector<int> ints = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "PhysicsCallProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (float value : floats)
        invocation.Arguments().AddFloat(value);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

// For probes that return a string. A test compares the whole answer at once, so a failure prints
// everything the probe saw and not just the first difference.
std::string Text(const char* method, std::vector<MonoObject*> objects = {}, std::vector<float> floats = {}, std::vector<int> ints = {})
{
    return MonoStringToCppChecked(Call(method, std::move(objects), std::move(floats), std::move(ints)));
}

// Gives the engine object behind a wrapper so that a test can set up or read native state past the
// bindings. The result can be null, so the cloth tests assert on it before they use it.
template <class T> T* Native(MonoObject* wrapper)
{
    return ReadOnlyScriptingObjectOfType<T>(wrapper).GetPtr();
}

// On the shared GL device: a cloth needs its skinned renderer, and that a device.
class PhysicsCalls : public ScriptingGLTest
{
public:
    // The kit and the module as the player's start leaves them, when the
    // runtime's own start did not.
    static void SetUpTestSuite()
    {
        // Three steps, each taken when its part is not there yet and each noted in a static, so
        // that the teardown undoes what this suite started and leaves alone what the runtime's own
        // start made. The interface comes first, then the kit, then the manager.
        if (GetIPhysics() == nullptr)
        {
            InitializeModule_Physics();
            s_Module = true;
        }
        if (GetDynamicsScene() == nullptr)
        {
            PhysicsManager::InitializeClass();
            s_Kit = true;
        }
        if (GetPhysicsManagerPtr() == nullptr)
        {
            // The manager is reset and woken before it goes into the context's slot, so nobody can
            // fetch it from there while it is half set up.
            s_Manager = static_cast<PhysicsManager*>(Object::Produce(CLASS_PhysicsManager, 0, kMemBaseObject, kCreateRegistered));
            s_Manager->Reset();
            s_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(ManagerContext::kPhysicsManager, s_Manager);
        }
    }
    static void TearDownTestSuite()
    {
        // Goes backwards through the setup. The slot is emptied before the manager is destroyed,
        // as otherwise the context would still point at freed memory, and the manager goes before
        // the kit is cleaned up.
        if (s_Manager != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
            DestroySingleObject(s_Manager);
        }
        if (s_Kit)
            PhysicsManager::CleanupClass();
        if (s_Module)
            CleanupModule_Physics();
        // Statics outlive the suite. When the tests are repeated in one process, a stale pointer
        // or flag would make the next teardown destroy or clean up something twice.
        s_Manager = nullptr;
        s_Kit = s_Module = false;
    }

protected:
    void TearDown() override
    {
        // Google Test runs TearDown for a skipped test too, and then there may be no runtime to
        // call into. After a failed test the probes' scene is still cleared, so the next one does
        // not meet its colliders.
        if (!IsSkipped())
            Call("Clear");
    }

    static inline bool s_Module = false;
    static inline bool s_Kit = false;
    static inline PhysicsManager* s_Manager = nullptr;
};
} // namespace

TEST_F(PhysicsCalls, RegisterWhatTheAssemblyDeclaresInTheirTablesOrder)
{
    // Seven tables by class group: physics, bodies, joints, constant forces,
    // colliders, controllers, cloth.
    const RegisteredRun run = ExpectRegisteredAsDeclared(
        {"OrvikEngine.Physics", "OrvikEngine.Rigidbody", "OrvikEngine.Joint", "OrvikEngine.HingeJoint", "OrvikEngine.SpringJoint",
         "OrvikEngine.CharacterJoint", "OrvikEngine.ConfigurableJoint", "OrvikEngine.ConstantForce", "OrvikEngine.Collider",
         "OrvikEngine.BoxCollider", "OrvikEngine.SphereCollider", "OrvikEngine.MeshCollider", "OrvikEngine.CapsuleCollider",
         "OrvikEngine.WheelCollider", "OrvikEngine.RaycastHit", "OrvikEngine.PhysicMaterial", "OrvikEngine.ContactPoint",
         "OrvikEngine.CharacterController", "OrvikEngine.Cloth"});
    // Pins the length of the run as a number, on top of the comparison with the declarations:
    // adding or removing a call in these tables has to change it here as well.
    EXPECT_EQ(369, run.end - run.first);
}

TEST_F(PhysicsCalls, EverySetterOfADestroyedComponentRaisesWithAnEmptyMessage)
{
    // The brackets hold the exception's message, so an empty pair means that the exception came
    // without a text. The cloth tests below show the same form with one.
    EXPECT_EQ("29 NullReferenceException[]", Text("SettersOnDestroyed"));
}

TEST_F(PhysicsCalls, RaysShorterThanTheEpsilonHitNothingAndClearTheHitsCollider)
{
    MonoObject* target = Call("Target");
    struct Case
    {
        float x, y, z;
        const char* seen;
    };
    // The limit lies between the lengths 0.00001, which still hits nothing, and 0.00002, which
    // hits. The third case has two components and a length of about 0.000007, so it is the length
    // that counts and not one axis. Directions of length 2 and 0.00002 both report 4.5, as the
    // distance does not scale with the vector. The last case is long enough but points past the
    // target, and it leaves the same cleared hit as a refused ray.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, "False null 0 False"},
        {0.0f, 0.0f, 0.00001f, "False null 0 False"},
        {0.000005f, 0.000005f, 0.0f, "False null 0 False"},
        // Cast along the unit direction: the distance is in world units.
        {0.0f, 0.0f, 2.0f, "True target 4.5 True"},
        {0.0f, 0.0f, 0.00002f, "True target 4.5 True"},
        {0.0f, 1.0f, 0.0f, "False null 0 False"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seen, Text("RaycastAlong", {target}, {c.x, c.y, c.z})) << c.x << " " << c.y << " " << c.z;
}

TEST_F(PhysicsCalls, AllHitCastsAndSweepsAlongAZeroDirectionAreEmptyEvenOnADestroyedBody)
{
    // Something has to be there to hit, or the zero counts could come from an empty scene instead
    // of from the zero direction.
    Call("Target");
    EXPECT_EQ("0;0;0;1;dead 0;ok;dead False;ok;NullReferenceException[]", Text("ZeroDirectionLists"));
}

TEST_F(PhysicsCalls, QueriesNameTheScriptObjectsOfTheColliderTheyHit)
{
    MonoObject* target = Call("Target");
    // The distance 4.5 is the one that the RaycastAlong cases measure to the same kind of target.
    EXPECT_EQ("True True 4.5 miss False True all 1 True near 1 True True False", Text("ColliderRaycast", {target}));
}

TEST_F(PhysicsCalls, KeptHitsNameTheirColliderThroughCollections)
{
    // Under the collector's checks (the gc-check run) a hit's collider
    // written past the barrier, or a native pointer left in its slot, fails.
    MonoObject* target = Call("Target");
    // The 300 handed in comes back on both sides of the slash when every kept hit still names its
    // collider, so a single lost reference shows as a smaller number.
    EXPECT_EQ("300/300", Text("HitsSurviveCollections", {target}, {}, {300}));
}

TEST_F(PhysicsCalls, ReadingMaterialSwitchesTheColliderToItsOwnCopyOnce)
{
    EXPECT_EQ("True True ice (Instance) 0.05 True True True | True Default (Instance) True", Text("Materials"));
}

TEST_F(PhysicsCalls, TheInertSettingsReadZeroAndTheOthersReachTheManager)
{
    EXPECT_EQ("0 0 0 -3 True False", Text("Settings"));
}

TEST_F(PhysicsCalls, IgnoringAPairWithAMissingColliderRaises)
{
    // The first pair is complete and answers ok. The three others raise, each with an empty
    // message.
    EXPECT_EQ("ok;NullReferenceException[];NullReferenceException[];NullReferenceException[]", Text("IgnorePairs"));
}

TEST_F(PhysicsCalls, ClothFlagsAreFloatsAndSelfCollisionIsInert)
{
    // The flags come back as 1 and 0 where a bool would print True or False.
    EXPECT_EQ("1 0 1 False 0 0", Text("ClothFlags", {Call("NewCloth")}));
}

TEST_F(PhysicsCalls, ClothCoefficientsOfTheWrongCountAreRefusedWithAnError)
{
    MonoObject* managed = Call("NewCloth");
    Orvik::Cloth* cloth = Native<Orvik::Cloth>(managed);
    ASSERT_NE(nullptr, cloth);
    // Written straight into the engine's cloth, so that the probe has a known count and known
    // contents to read: 3 entries of 2.5 and 0.25. The "3 2.5" at the end of its text shows the
    // list unchanged after the refused write.
    cloth->GetWritableCoefficients().resize_initialized(3, Orvik::Cloth::ClothConstrainCoefficients{2.5f, 0.25f});
    // Opened before the probe runs, or the error would be missed. The list compared below must
    // hold exactly one line, so a second error fails the test as well.
    LogCapture log;
    EXPECT_EQ("3 2.5 0.25 3 2.5", Text("ClothCoefficients", {managed}));
    EXPECT_EQ(std::vector<std::string>{"Number of coefficients must match number of vertices!"}, log.Lines(LogType_Error));
}

TEST_F(PhysicsCalls, ClothColliderListsStoreZeroForNullAndDestroyedElements)
{
    MonoObject* managed = Call("NewCloth");
    Orvik::Cloth* cloth = Native<Orvik::Cloth>(managed);
    ASSERT_NE(nullptr, cloth);
    EXPECT_EQ("3 True True True 1 True True NullReferenceException[capsuleColliders array is null] "
              "NullReferenceException[sphereColliders array is null]",
              Text("ClothColliders", {managed}));
    // A null element keeps its place as an instance ID of 0 instead of being dropped, so the list
    // stays 3 long and the later entries do not move up. A null array is another matter: it
    // raises, as the text above shows.
    ASSERT_EQ(3u, cloth->GetCapsuleColliders().size());
    EXPECT_NE(0, cloth->GetCapsuleColliders()[0].GetInstanceID());
    EXPECT_EQ(0, cloth->GetCapsuleColliders()[1].GetInstanceID());
    EXPECT_EQ(0, cloth->GetCapsuleColliders()[2].GetInstanceID());
    ASSERT_EQ(1u, cloth->GetSphereColliders().size());
    // The pair is kept although one half is missing, with 0 in that half alone.
    EXPECT_EQ(0, cloth->GetSphereColliders()[0].second.GetInstanceID());
}

TEST_F(PhysicsCalls, ADestroyedClothRaisesTheNullArrayMessagesFirstAndAnswersSelfCollision)
{
    // The order of the checks is visible here. A null array is reported by its own message even
    // though the cloth is gone too, and with that check passed the dead cloth raises the exception
    // with the empty message. Self collision does not look at the cloth, so reading and writing it
    // both go through.
    EXPECT_EQ("NullReferenceException[capsuleColliders array is null];NullReferenceException[sphereColliders array is null];"
              "NullReferenceException[];ok False;ok",
              Text("DestroyedCloth"));
}

// The last number follows from the body's height of 500: 500 - 0.3 * 0.5 = 499.85.
TEST_F(PhysicsCalls, AWheelInTheAirHasNoGroundHitAndLeavesTheRecord)
{
    // Its pose hangs half its suspension travel (0.3 at a target of 0.5) below the body.
    EXPECT_EQ("False 7 3 True False 499.85", Text("WheelInTheAir"));
}

TEST_F(PhysicsCalls, AGroundedWheelsHitNamesTheGroundThroughCollections)
{
    MonoObject* wheel = Call("GroundedCar");
    // No player loop runs here, so the physics steps are taken by hand. They let the car settle on
    // the ground before the probe asks for the hit.
    for (int step = 0; step < 60; ++step)
        GetPhysicsManager().FixedUpdate();
    EXPECT_EQ("200 200 1 True True", Text("GroundHits", {wheel}, {}, {200}));
}

TEST_F(PhysicsCalls, TheMotorsFreeSpinTravelsAs16BitsAndTheLimitsKeepTheirReservedFloats)
{
    Orvik::GameObject& go = CreateGameObject("hinge", "Transform", "Rigidbody", "HingeJoint", nullptr);
    HingeJoint& hinge = *go.QueryComponent<HingeJoint>();
    JointMotor motor;
    motor.targetVelocity = 3.0f;
    motor.force = 4.0f;
    // As an int this is 98305. Its low half 0x8001 read as a signed 16 bit number is 32769 - 65536
    // = -32767, and that is what must come back after the round trip. A record that carried all 32
    // bits would return 98305.
    motor.freeSpin = 0x18001; // the low 16 bits are negative
    hinge.SetMotor(motor);
    JointLimits limits;
    limits.min = -10.0f;
    limits.max = 20.0f;
    // Scripts do not set these two, so they are given values other than zero: a round trip that
    // dropped them would put zeros here and be noticed.
    limits.reservedMin = 1.5f;
    limits.reservedMax = 2.5f;
    hinge.SetLimits(limits);
    // Read back after SetLimits and not taken from the local record, so that the comparison below
    // is between two answers of the same getter, before and after the script's round trip.
    const JointLimits before = hinge.GetLimits();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&hinge);
    // The script sees the free spin as a bool, and any value but zero reads as True.
    EXPECT_EQ("3 4 True", Text("Motor", {wrapper}));
    Call("RoundTripHinge", {wrapper});
    EXPECT_EQ(static_cast<int16_t>(0x8001), hinge.GetMotor().freeSpin);
    EXPECT_EQ(before.reservedMin, hinge.GetLimits().reservedMin);
    EXPECT_EQ(before.reservedMax, hinge.GetLimits().reservedMax);
    EXPECT_EQ(before.min, hinge.GetLimits().min);
    EXPECT_EQ(before.max, hinge.GetLimits().max);
    DestroyObjectHighLevel(&go, true);
}

TEST_F(PhysicsCalls, AContactsInstanceIDGivesAColliderAndNothingElse)
{
    Orvik::GameObject& go = CreateGameObject("contact", "Transform", "BoxCollider", nullptr);
    Collider* collider = go.QueryComponent<Collider>();
    // Registered, so that its instance ID leads to a living object. The lookup then has to turn it
    // down for its class and not because the ID is unknown.
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(CLASS_PhysicMaterial, 0, kMemBaseObject, kCreateRegistered));
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "PhysicsCallProbes", "ColliderFromInstanceId");
    struct Case
    {
        int instanceID;
        MonoObject* expected;
    };
    // The wrappers are compared as pointers, so the collider's ID must give the very script object
    // the engine already keeps for it and not a second one. The material, the game object and the
    // transform exist but are no colliders, and the last two IDs are 0 and a number that no object
    // is expected to have.
    const Case cases[] = {
        {collider->GetInstanceID(), Scripting::ScriptingWrapperFor(collider)},
        {material->GetInstanceID(), nullptr},
        {go.GetInstanceID(), nullptr},
        {go.GetComponentAtIndex(0).GetInstanceID(), nullptr}, // the transform
        {0, nullptr},
        {987654321, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Call("ColliderFromInstanceId", {}, {}, {c.instanceID})) << c.instanceID;
    // The material belongs to no game object, so destroying the object below would not take it
    // along.
    DestroySingleObject(material);
    DestroyObjectHighLevel(&go, true);
}

TEST_F(PhysicsCalls, RecordsHaveTheEnginesLayouts)
{
    // The blittable records, as the runtime marshals them, against the engine's.
    EXPECT_EQ("JointMotor 12 0,4,8;JointSpring 12 0,4,8;JointLimits 28 0,4,8,12,16,20,24;SoftJointLimit 12 0,4,8;"
              "SoftJointLimitSpring 8 0,4;JointDrive 16 0,4,8,12;WheelFrictionCurve 20 0,4,8,12,16;ClothSkinningCoefficient 8 0,4",
              Text("Layouts"));
    // The engine's side of the same numbers. JointLimits, for one, is seven fields of 4 bytes, 28
    // in all, with reservedMin third at 8 and contactDistance last at 24. A field added to either
    // side shifts these, so the text above, the C# struct and the engine's struct have to change
    // together.
    EXPECT_EQ(offsetof(MonoJointMotor, freeSpin), 8u);
    EXPECT_EQ(sizeof(JointLimits), 28u);
    EXPECT_EQ(offsetof(JointLimits, reservedMin), 8u);
    EXPECT_EQ(offsetof(JointLimits, contactDistance), 24u);
    EXPECT_EQ(sizeof(JointDrive), 16u);
    EXPECT_EQ(sizeof(WheelFrictionCurve), 20u);
    EXPECT_EQ(sizeof(Orvik::Cloth::ClothConstrainCoefficients), 8u);
    EXPECT_EQ(sizeof(SoftJointLimit), 12u);
    EXPECT_EQ(sizeof(SoftJointLimitSpring), 8u);
    EXPECT_EQ(sizeof(JointSpring), 12u);

    // The records with references, from the runtime's own layout.
    struct Field
    {
        const char* klass;
        const char* field;
        size_t offset;
    };
    // These structs hold object references, so marshalling cannot tell their layout and the
    // runtime's class data is asked instead. A wrong offset would make the engine write a
    // reference where the collector does not look for one.
    const Field fields[] = {
        {"WheelHit", "m_Point", offsetof(MonoWheelHit, point)},
        {"WheelHit", "m_SidewaysDir", offsetof(MonoWheelHit, sidewaysDir)},
        {"WheelHit", "m_SidewaysSlip", offsetof(MonoWheelHit, sidewaysSlip)},
        {"WheelHit", "m_Collider", offsetof(MonoWheelHit, collider)},
        {"ClothSphereColliderPair", "m_First", offsetof(MonoClothSphereColliderPair, first)},
        {"ClothSphereColliderPair", "m_Second", offsetof(MonoClothSphereColliderPair, second)},
        {"RaycastHit", "m_Collider", offsetof(RaycastHit, collider)},
    };
    for (const Field& f : fields)
    {
        MonoClass* klass = scripting_class_from_fullname("OrvikEngine.dll", "OrvikEngine", f.klass);
        // Ends the test instead of going on, because the next call takes this class.
        ASSERT_NE(nullptr, klass) << f.klass;
        MonoClassField* field = scripting_class_get_field_from_name(klass, f.field);
        ASSERT_NE(nullptr, field) << f.field;
        // The runtime counts a struct's field offsets as if the struct were boxed, with the object
        // header in front. With a header of 16 bytes, a field at 0 is reported as 16.
        EXPECT_EQ(f.offset, static_cast<size_t>(scripting_field_get_offset(field)) - Scripting::kObjectHeaderSize)
            << f.klass << "." << f.field;
    }
    struct Size
    {
        const char* klass;
        size_t size;
    };
    // The instance size includes the header in the same way. The size matters beyond the offsets:
    // in an array of these records a wrong size would displace every element after the first.
    for (const Size& s : {Size{"WheelHit", sizeof(MonoWheelHit)}, Size{"ClothSphereColliderPair", sizeof(MonoClothSphereColliderPair)},
                          Size{"RaycastHit", sizeof(RaycastHit)}})
        EXPECT_EQ(s.size, static_cast<size_t>(
                              scripting_class_instance_size(scripting_class_from_fullname("OrvikEngine.dll", "OrvikEngine", s.klass))) -
                              Scripting::kObjectHeaderSize)
            << s.klass;
}

TEST_F(PhysicsCalls, ABodyIsDrivenFromAScript)
{
    EXPECT_EQ("2 False 4 1 Interpolate FreezeRotationX False", Text("Body"));
}

// Each component's values follow its name in the order in which the probe reads them, so a
// property added to the probe has to be added at the same place in this text.
TEST_F(PhysicsCalls, EachClassesPropertiesReadBackWhatTheirSettersWrote)
{
    // The kinematic switch set and cleared; the hinge's spring setter switches
    // its spring on; the inert body members read 0 and false; the
    // configurable joint's untouched motions stay free.
    EXPECT_EQ("body 0.25 0.5 3 False Continuous 9 0.125 11 False 0.5 0 False | box 3 1 True 0.05 True True | "
              "hinge True 1 1 100 True True 5 True | force 1 3 0 | sphere 0.75 2 spring 40 2 0.5 1.5 | "
              "capsule 0.3 3 2 character -20 1 0.2 configurable Limited Free Free 2 Slerp 1 True 7 9 | "
              "controller 0.4 2.5 30 0.2 1 False None | material live 0.3 0.4 0.5 Maximum Multiply 1",
              Text("LiveRoundTrips"));
}
