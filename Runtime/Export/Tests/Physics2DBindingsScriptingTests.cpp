// The 2D physics script calls seen from the C# probes of
// Physics2DBindingProbes.cs in the runtime the bindings tests start: the
// table, the query forms, the pair calls, settings, bodies, materials,
// joints, the edge and polygon calls and destroyed receivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
const char* const kPhysics2DInternalCalls[] = {
    "OrvikEngine.Physics2D::get_velocityIterations",
    "OrvikEngine.Physics2D::set_velocityIterations",
    "OrvikEngine.Physics2D::get_positionIterations",
    "OrvikEngine.Physics2D::set_positionIterations",
    "OrvikEngine.Physics2D::INTERNAL_get_gravity",
    "OrvikEngine.Physics2D::INTERNAL_set_gravity",
    "OrvikEngine.Physics2D::get_raycastsHitTriggers",
    "OrvikEngine.Physics2D::set_raycastsHitTriggers",
    "OrvikEngine.Physics2D::get_raycastsStartInColliders",
    "OrvikEngine.Physics2D::set_raycastsStartInColliders",
    "OrvikEngine.Physics2D::get_deleteStopsCallbacks",
    "OrvikEngine.Physics2D::set_deleteStopsCallbacks",
    "OrvikEngine.Physics2D::get_changeStopsCallbacks",
    "OrvikEngine.Physics2D::set_changeStopsCallbacks",
    "OrvikEngine.Physics2D::get_velocityThreshold",
    "OrvikEngine.Physics2D::set_velocityThreshold",
    "OrvikEngine.Physics2D::get_maxLinearCorrection",
    "OrvikEngine.Physics2D::set_maxLinearCorrection",
    "OrvikEngine.Physics2D::get_maxAngularCorrection",
    "OrvikEngine.Physics2D::set_maxAngularCorrection",
    "OrvikEngine.Physics2D::get_maxTranslationSpeed",
    "OrvikEngine.Physics2D::set_maxTranslationSpeed",
    "OrvikEngine.Physics2D::get_maxRotationSpeed",
    "OrvikEngine.Physics2D::set_maxRotationSpeed",
    "OrvikEngine.Physics2D::get_minPenetrationForPenalty",
    "OrvikEngine.Physics2D::set_minPenetrationForPenalty",
    "OrvikEngine.Physics2D::get_baumgarteScale",
    "OrvikEngine.Physics2D::set_baumgarteScale",
    "OrvikEngine.Physics2D::get_baumgarteTOIScale",
    "OrvikEngine.Physics2D::set_baumgarteTOIScale",
    "OrvikEngine.Physics2D::get_timeToSleep",
    "OrvikEngine.Physics2D::set_timeToSleep",
    "OrvikEngine.Physics2D::get_linearSleepTolerance",
    "OrvikEngine.Physics2D::set_linearSleepTolerance",
    "OrvikEngine.Physics2D::get_angularSleepTolerance",
    "OrvikEngine.Physics2D::set_angularSleepTolerance",
    "OrvikEngine.Physics2D::IgnoreCollision",
    "OrvikEngine.Physics2D::GetIgnoreCollision",
    "OrvikEngine.Physics2D::IgnoreLayerCollision",
    "OrvikEngine.Physics2D::GetIgnoreLayerCollision",
    "OrvikEngine.Physics2D::IsTouching",
    "OrvikEngine.Physics2D::IsTouchingLayers",
    "OrvikEngine.Physics2D::INTERNAL_CALL_Internal_Linecast",
    "OrvikEngine.Physics2D::INTERNAL_CALL_LinecastAll",
    "OrvikEngine.Physics2D::INTERNAL_CALL_LinecastNonAlloc",
    "OrvikEngine.Physics2D::INTERNAL_CALL_Internal_Raycast",
    "OrvikEngine.Physics2D::INTERNAL_CALL_RaycastAll",
    "OrvikEngine.Physics2D::INTERNAL_CALL_RaycastNonAlloc",
    "OrvikEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast",
    "OrvikEngine.Physics2D::INTERNAL_CALL_CircleCastAll",
    "OrvikEngine.Physics2D::INTERNAL_CALL_CircleCastNonAlloc",
    "OrvikEngine.Physics2D::INTERNAL_CALL_Internal_BoxCast",
    "OrvikEngine.Physics2D::INTERNAL_CALL_BoxCastAll",
    "OrvikEngine.Physics2D::INTERNAL_CALL_BoxCastNonAlloc",
    "OrvikEngine.Physics2D::INTERNAL_CALL_Internal_GetRayIntersection",
    "OrvikEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll",
    "OrvikEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc",
    "OrvikEngine.Physics2D::INTERNAL_CALL_OverlapPoint",
    "OrvikEngine.Physics2D::INTERNAL_CALL_OverlapPointAll",
    "OrvikEngine.Physics2D::INTERNAL_CALL_OverlapPointNonAlloc",
    "OrvikEngine.Physics2D::INTERNAL_CALL_OverlapCircle",
    "OrvikEngine.Physics2D::INTERNAL_CALL_OverlapCircleAll",
    "OrvikEngine.Physics2D::INTERNAL_CALL_OverlapCircleNonAlloc",
    "OrvikEngine.Physics2D::INTERNAL_CALL_OverlapArea",
    "OrvikEngine.Physics2D::INTERNAL_CALL_OverlapAreaAll",
    "OrvikEngine.Physics2D::INTERNAL_CALL_OverlapAreaNonAlloc",
    "OrvikEngine.Rigidbody2D::INTERNAL_get_position",
    "OrvikEngine.Rigidbody2D::INTERNAL_set_position",
    "OrvikEngine.Rigidbody2D::get_rotation",
    "OrvikEngine.Rigidbody2D::set_rotation",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_MovePosition",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_MoveRotation",
    "OrvikEngine.Rigidbody2D::INTERNAL_get_velocity",
    "OrvikEngine.Rigidbody2D::INTERNAL_set_velocity",
    "OrvikEngine.Rigidbody2D::get_angularVelocity",
    "OrvikEngine.Rigidbody2D::set_angularVelocity",
    "OrvikEngine.Rigidbody2D::get_mass",
    "OrvikEngine.Rigidbody2D::set_mass",
    "OrvikEngine.Rigidbody2D::INTERNAL_get_centerOfMass",
    "OrvikEngine.Rigidbody2D::INTERNAL_set_centerOfMass",
    "OrvikEngine.Rigidbody2D::INTERNAL_get_worldCenterOfMass",
    "OrvikEngine.Rigidbody2D::get_inertia",
    "OrvikEngine.Rigidbody2D::set_inertia",
    "OrvikEngine.Rigidbody2D::get_drag",
    "OrvikEngine.Rigidbody2D::set_drag",
    "OrvikEngine.Rigidbody2D::get_angularDrag",
    "OrvikEngine.Rigidbody2D::set_angularDrag",
    "OrvikEngine.Rigidbody2D::get_gravityScale",
    "OrvikEngine.Rigidbody2D::set_gravityScale",
    "OrvikEngine.Rigidbody2D::get_isKinematic",
    "OrvikEngine.Rigidbody2D::set_isKinematic",
    "OrvikEngine.Rigidbody2D::get_fixedAngle",
    "OrvikEngine.Rigidbody2D::set_fixedAngle",
    "OrvikEngine.Rigidbody2D::IsSleeping",
    "OrvikEngine.Rigidbody2D::IsAwake",
    "OrvikEngine.Rigidbody2D::Sleep",
    "OrvikEngine.Rigidbody2D::WakeUp",
    "OrvikEngine.Rigidbody2D::get_simulated",
    "OrvikEngine.Rigidbody2D::set_simulated",
    "OrvikEngine.Rigidbody2D::get_interpolation",
    "OrvikEngine.Rigidbody2D::set_interpolation",
    "OrvikEngine.Rigidbody2D::get_sleepMode",
    "OrvikEngine.Rigidbody2D::set_sleepMode",
    "OrvikEngine.Rigidbody2D::get_collisionDetectionMode",
    "OrvikEngine.Rigidbody2D::set_collisionDetectionMode",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_AddForce",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_AddRelativeForce",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_AddForceAtPosition",
    "OrvikEngine.Rigidbody2D::AddTorque",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity",
    "OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity",
    "OrvikEngine.Collider2D::get_isTrigger",
    "OrvikEngine.Collider2D::set_isTrigger",
    "OrvikEngine.Collider2D::get_usedByEffector",
    "OrvikEngine.Collider2D::set_usedByEffector",
    "OrvikEngine.Collider2D::INTERNAL_get_offset",
    "OrvikEngine.Collider2D::INTERNAL_set_offset",
    "OrvikEngine.Collider2D::get_attachedRigidbody",
    "OrvikEngine.Collider2D::get_shapeCount",
    "OrvikEngine.Collider2D::INTERNAL_get_bounds",
    "OrvikEngine.Collider2D::get_errorState",
    "OrvikEngine.Collider2D::INTERNAL_CALL_OverlapPoint",
    "OrvikEngine.Collider2D::get_sharedMaterial",
    "OrvikEngine.Collider2D::set_sharedMaterial",
    "OrvikEngine.Collider2D::IsTouching",
    "OrvikEngine.Collider2D::IsTouchingLayers",
    "OrvikEngine.CircleCollider2D::get_radius",
    "OrvikEngine.CircleCollider2D::set_radius",
    "OrvikEngine.BoxCollider2D::INTERNAL_get_size",
    "OrvikEngine.BoxCollider2D::INTERNAL_set_size",
    "OrvikEngine.EdgeCollider2D::Reset",
    "OrvikEngine.EdgeCollider2D::get_edgeCount",
    "OrvikEngine.EdgeCollider2D::get_pointCount",
    "OrvikEngine.EdgeCollider2D::get_points",
    "OrvikEngine.EdgeCollider2D::set_points",
    "OrvikEngine.PolygonCollider2D::get_points",
    "OrvikEngine.PolygonCollider2D::set_points",
    "OrvikEngine.PolygonCollider2D::GetPath",
    "OrvikEngine.PolygonCollider2D::SetPath",
    "OrvikEngine.PolygonCollider2D::get_pathCount",
    "OrvikEngine.PolygonCollider2D::set_pathCount",
    "OrvikEngine.PolygonCollider2D::GetTotalPointCount",
    "OrvikEngine.PolygonCollider2D::INTERNAL_CALL_CreatePrimitive",
    "OrvikEngine.Joint2D::get_connectedBody",
    "OrvikEngine.Joint2D::set_connectedBody",
    "OrvikEngine.Joint2D::get_collideConnected",
    "OrvikEngine.Joint2D::set_collideConnected",
    "OrvikEngine.AnchoredJoint2D::INTERNAL_get_anchor",
    "OrvikEngine.AnchoredJoint2D::INTERNAL_set_anchor",
    "OrvikEngine.AnchoredJoint2D::INTERNAL_get_connectedAnchor",
    "OrvikEngine.AnchoredJoint2D::INTERNAL_set_connectedAnchor",
    "OrvikEngine.SpringJoint2D::get_distance",
    "OrvikEngine.SpringJoint2D::set_distance",
    "OrvikEngine.SpringJoint2D::get_dampingRatio",
    "OrvikEngine.SpringJoint2D::set_dampingRatio",
    "OrvikEngine.SpringJoint2D::get_frequency",
    "OrvikEngine.SpringJoint2D::set_frequency",
    "OrvikEngine.SpringJoint2D::SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce",
    "OrvikEngine.SpringJoint2D::INTERNAL_CALL_GetReactionTorque",
    "OrvikEngine.DistanceJoint2D::get_distance",
    "OrvikEngine.DistanceJoint2D::set_distance",
    "OrvikEngine.DistanceJoint2D::get_maxDistanceOnly",
    "OrvikEngine.DistanceJoint2D::set_maxDistanceOnly",
    "OrvikEngine.DistanceJoint2D::DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce",
    "OrvikEngine.DistanceJoint2D::INTERNAL_CALL_GetReactionTorque",
    "OrvikEngine.HingeJoint2D::get_useMotor",
    "OrvikEngine.HingeJoint2D::set_useMotor",
    "OrvikEngine.HingeJoint2D::get_useLimits",
    "OrvikEngine.HingeJoint2D::set_useLimits",
    "OrvikEngine.HingeJoint2D::INTERNAL_get_motor",
    "OrvikEngine.HingeJoint2D::INTERNAL_set_motor",
    "OrvikEngine.HingeJoint2D::INTERNAL_get_limits",
    "OrvikEngine.HingeJoint2D::INTERNAL_set_limits",
    "OrvikEngine.HingeJoint2D::get_limitState",
    "OrvikEngine.HingeJoint2D::get_referenceAngle",
    "OrvikEngine.HingeJoint2D::get_jointAngle",
    "OrvikEngine.HingeJoint2D::get_jointSpeed",
    "OrvikEngine.HingeJoint2D::HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce",
    "OrvikEngine.HingeJoint2D::INTERNAL_CALL_GetReactionTorque",
    "OrvikEngine.HingeJoint2D::INTERNAL_CALL_GetMotorTorque",
    "OrvikEngine.SliderJoint2D::get_angle",
    "OrvikEngine.SliderJoint2D::set_angle",
    "OrvikEngine.SliderJoint2D::get_useMotor",
    "OrvikEngine.SliderJoint2D::set_useMotor",
    "OrvikEngine.SliderJoint2D::get_useLimits",
    "OrvikEngine.SliderJoint2D::set_useLimits",
    "OrvikEngine.SliderJoint2D::INTERNAL_get_motor",
    "OrvikEngine.SliderJoint2D::INTERNAL_set_motor",
    "OrvikEngine.SliderJoint2D::INTERNAL_get_limits",
    "OrvikEngine.SliderJoint2D::INTERNAL_set_limits",
    "OrvikEngine.SliderJoint2D::get_limitState",
    "OrvikEngine.SliderJoint2D::get_referenceAngle",
    "OrvikEngine.SliderJoint2D::get_jointTranslation",
    "OrvikEngine.SliderJoint2D::get_jointSpeed",
    "OrvikEngine.SliderJoint2D::INTERNAL_CALL_GetMotorForce",
    "OrvikEngine.WheelJoint2D::INTERNAL_get_suspension",
    "OrvikEngine.WheelJoint2D::INTERNAL_set_suspension",
    "OrvikEngine.WheelJoint2D::get_useMotor",
    "OrvikEngine.WheelJoint2D::set_useMotor",
    "OrvikEngine.WheelJoint2D::INTERNAL_get_motor",
    "OrvikEngine.WheelJoint2D::INTERNAL_set_motor",
    "OrvikEngine.WheelJoint2D::get_jointTranslation",
    "OrvikEngine.WheelJoint2D::get_jointSpeed",
    "OrvikEngine.WheelJoint2D::INTERNAL_CALL_GetMotorTorque",
    "OrvikEngine.PhysicsMaterial2D::Internal_Create",
    "OrvikEngine.PhysicsMaterial2D::get_bounciness",
    "OrvikEngine.PhysicsMaterial2D::set_bounciness",
    "OrvikEngine.PhysicsMaterial2D::get_friction",
    "OrvikEngine.PhysicsMaterial2D::set_friction",
    "OrvikEngine.ConstantForce2D::INTERNAL_get_force",
    "OrvikEngine.ConstantForce2D::INTERNAL_set_force",
    "OrvikEngine.ConstantForce2D::INTERNAL_get_relativeForce",
    "OrvikEngine.ConstantForce2D::INTERNAL_set_relativeForce",
    "OrvikEngine.ConstantForce2D::get_torque",
    "OrvikEngine.ConstantForce2D::set_torque",
    "OrvikEngine.Effector2D::get_colliderMask",
    "OrvikEngine.Effector2D::set_colliderMask",
    "OrvikEngine.Effector2D::get_requiresCollider",
    "OrvikEngine.Effector2D::get_designedForTrigger",
    "OrvikEngine.Effector2D::get_designedForNonTrigger",
    "OrvikEngine.AreaEffector2D::get_forceDirection",
    "OrvikEngine.AreaEffector2D::set_forceDirection",
    "OrvikEngine.AreaEffector2D::get_forceMagnitude",
    "OrvikEngine.AreaEffector2D::set_forceMagnitude",
    "OrvikEngine.AreaEffector2D::get_forceVariation",
    "OrvikEngine.AreaEffector2D::set_forceVariation",
    "OrvikEngine.AreaEffector2D::get_drag",
    "OrvikEngine.AreaEffector2D::set_drag",
    "OrvikEngine.AreaEffector2D::get_angularDrag",
    "OrvikEngine.AreaEffector2D::set_angularDrag",
    "OrvikEngine.AreaEffector2D::get_forceTarget",
    "OrvikEngine.AreaEffector2D::set_forceTarget",
    "OrvikEngine.PointEffector2D::get_forceMagnitude",
    "OrvikEngine.PointEffector2D::set_forceMagnitude",
    "OrvikEngine.PointEffector2D::get_forceVariation",
    "OrvikEngine.PointEffector2D::set_forceVariation",
    "OrvikEngine.PointEffector2D::get_distanceScale",
    "OrvikEngine.PointEffector2D::set_distanceScale",
    "OrvikEngine.PointEffector2D::get_drag",
    "OrvikEngine.PointEffector2D::set_drag",
    "OrvikEngine.PointEffector2D::get_angularDrag",
    "OrvikEngine.PointEffector2D::set_angularDrag",
    "OrvikEngine.PointEffector2D::get_forceSource",
    "OrvikEngine.PointEffector2D::set_forceSource",
    "OrvikEngine.PointEffector2D::get_forceTarget",
    "OrvikEngine.PointEffector2D::set_forceTarget",
    "OrvikEngine.PointEffector2D::get_forceMode",
    "OrvikEngine.PointEffector2D::set_forceMode",
    "OrvikEngine.PlatformEffector2D::get_oneWay",
    "OrvikEngine.PlatformEffector2D::set_oneWay",
    "OrvikEngine.PlatformEffector2D::get_sideFriction",
    "OrvikEngine.PlatformEffector2D::set_sideFriction",
    "OrvikEngine.PlatformEffector2D::get_sideBounce",
    "OrvikEngine.PlatformEffector2D::set_sideBounce",
    "OrvikEngine.PlatformEffector2D::get_sideAngleVariance",
    "OrvikEngine.PlatformEffector2D::set_sideAngleVariance",
    "OrvikEngine.SurfaceEffector2D::get_speed",
    "OrvikEngine.SurfaceEffector2D::set_speed",
    "OrvikEngine.SurfaceEffector2D::get_speedVariation",
    "OrvikEngine.SurfaceEffector2D::set_speedVariation",
};

std::string Probe(const char* method, MonoObject* argument = nullptr)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "Physics2DBindingProbes", method);
    if (argument != nullptr)
        invocation.Arguments().AddObject(argument);
    return MonoStringToCppChecked(invocation.InvokeChecked());
}

// A game object at the position with a unit box, made natively (no wrapper).
BoxCollider2D& NativeBox(const char* name, const Vector3f& position)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.GetTransform().SetPosition(position);
    return *static_cast<BoxCollider2D*>(AddComponent(go, BoxCollider2D::GetClassIDStatic(), nullptr, nullptr));
}

class Physics2DBindingsScripting : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        if (GetIPhysics2D() == nullptr)
        {
            InitializeModule_Physics2D();
            s_Published = true;
        }
        InitializePhysicsManager2D();
    }
    static void TearDownTestSuite()
    {
        if (s_Published)
        {
            CleanupModule_Physics2D();
            InitializePhysicsManager2D();
        }
        s_Published = false;
    }

protected:
    static inline bool s_Published = false;

    void SetUp() override
    {
        if (GetCommonScriptingClasses().raycastHit2D == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
        m_PreviousSettings = GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings);
        m_Settings = static_cast<Physics2DSettings*>(Object::Produce(19, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_Settings);
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        if (m_Settings == nullptr)
            return;
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_PreviousSettings);
        DestroySingleObject(m_Settings);
    }

    Physics2DSettings* m_Settings = nullptr;
    Object* m_PreviousSettings = nullptr;
};
} // namespace

TEST_F(Physics2DBindingsScripting, TheTableRegistersItsNamesInOrder)
{
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    auto first = std::find(names.begin(), names.end(), kPhysics2DInternalCalls[0]);
    ASSERT_NE(first, names.end());
    ASSERT_GE(names.end() - first, 264);
    const std::vector<std::string> registered(first, first + 264);
    const std::vector<std::string> documented(std::begin(kPhysics2DInternalCalls), std::end(kPhysics2DInternalCalls));
    EXPECT_EQ(264u, documented.size());
    EXPECT_EQ(documented, registered);
}

TEST_F(Physics2DBindingsScripting, RaycastHit2DHasTheNativeLayout)
{
    MonoClass* klass = GetCommonScriptingClasses().raycastHit2D;
    EXPECT_EQ(40, scripting_class_array_element_size(klass));
    dynamic_array<MonoClassField*> fields(kMemTempAlloc);
    scripting_class_get_fields(klass, fields);
    ASSERT_EQ(6u, fields.size());
    const int base = scripting_field_get_offset(fields[0]);
    const int expected[] = {0, 8, 16, 24, 28, 32};
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(expected[i], scripting_field_get_offset(fields[i]) - base) << scripting_field_get_name(fields[i]);
}

TEST_F(Physics2DBindingsScripting, QueriesFillTheirFormsAndNeverReturnNull)
{
    EXPECT_EQ("all-miss RaycastHit2D[] 0;overlap-miss Collider2D[] 0;all 5 b1 b5;nonalloc 2 b1 b2 3.5;"
              "overlap-nonalloc 2 True True;null-arrays 0 0 0;miss null 0;hit b1 1.5 1.5;kept 0 b1 1.5;line null b3;circle null 5;"
              "box b2 3;ray3d b4 1 1;overlaps b5 b3 2 null 5",
              Probe("Queries"));
}

TEST_F(Physics2DBindingsScripting, PairCallsTakeNullAndDestroyedCollidersAsNull)
{
    EXPECT_EQ("False False False;ok;False False False False;ok;ok;False False;pair True True;cleared False;layers True False",
              Probe("Pairs"));
}

TEST_F(Physics2DBindingsScripting, SettingsRoundTripAndTheCallbackNamesAreOneSetting)
{
    EXPECT_EQ("delete True;change False;12 1,-3 0.5 False", Probe("Settings"));
    EXPECT_EQ(12, m_Settings->GetVelocityIterations());
    EXPECT_FALSE(m_Settings->GetChangeStopsCallbacks());
}

TEST_F(Physics2DBindingsScripting, BodiesSleepWakeAndMove)
{
    EXPECT_EQ("True/False;False/True;True/False;v 10 awake True;mass 2 Extrapolate 1,2;point 0 2", Probe("Body"));
}

TEST_F(Physics2DBindingsScripting, MaterialsAndConnectedBodies)
{
    EXPECT_EQ("Ice 0.4 0;material True;cleared True;connected True;connected null;motor 90 50", Probe("MaterialAndJoint"));
}

TEST_F(Physics2DBindingsScripting, EdgeAndPolygonCallsRefuseBadInputWithTheirMessages)
{
    LogCapture log;
    const std::string seen = Probe("Shapes");
    EXPECT_EQ("edge 5 4 1 2;refused 5;empty 0 0;paths 2 7 4 3;negative 2 7;ArgumentException[Path 2 does not exist.];"
              "ArgumentException[Path -1 does not exist; negative path index is invalid.];primitive-refused 2 7;primitive 1 6;"
              "ArgumentException[Path -1 does not exist; negative path index is invalid.];NullReferenceException[]",
              seen);
    EXPECT_TRUE(log.Contains("Invalid points assigned to 2D edge collider."));
    EXPECT_TRUE(log.Contains("Cannot create a 2D polygon primitive collider with less than two sides."));
    EXPECT_TRUE(log.Contains("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero."));
    EXPECT_TRUE(log.Contains("A 2D polygon collider cannot have a negative path count."));
}

TEST_F(Physics2DBindingsScripting, DestroyedReceiversRaiseWithAnEmptyMessage)
{
    const std::string raised = "NullReferenceException[]";
    EXPECT_EQ(raised + ";" + raised + ";" + raised + ";" + raised + ";" + raised + ";" + raised + ";" + raised, Probe("Destroyed"));
}

TEST_F(Physics2DBindingsScripting, QueriesStoreFreshWrappersThatSurviveCollections)
{
    std::vector<Orvik::GameObject*> made;
    for (int i = 1; i <= 5; ++i)
        made.push_back(&NativeBox(("w" + std::to_string(i)).c_str(), Vector3f(2.0f * float(i), 50.0f, 0.0f)).GetGameObject());
    const std::string round = "5/5/5 w1,w1 w2,w2 w3,w3 w4,w4 w5,w5 w1,w2,w3,w4,w5";
    EXPECT_EQ(round + ";" + round + ";" + round, Probe("FreshWrappers"));
    for (Orvik::GameObject* go : made)
        DestroyObjectHighLevel(go, true);
}

TEST_F(Physics2DBindingsScripting, SharedMaterialOfALoadedFileIsLoadedOnRead)
{
    const std::string folder = MakeTempFolder(GetTestHome(), "material2d");
    const std::string path = AppendPathName(folder, "material2d.assets");
    const std::string previousDirectory = FileSystem::SetCurrentDirectory(folder);
    InitPathNamePersistentManager();
    {
        SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
        PhysicsMaterial2D* written = static_cast<PhysicsMaterial2D*>(Object::Produce(62, 0, kMemBaseObject, kCreateRegistered));
        written->Reset();
        written->SetName("Rubber");
        written->SetFriction(0.75f);
        writer.AddObject(1, *written);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(path, &error)) << error;
        DestroySingleObject(written);
    }
    const int materialID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1);
    ASSERT_NE(0, materialID);
    ASSERT_EQ(nullptr, Object::IDToPointer(materialID));
    BoxCollider2D& box = NativeBox("loaded material", Vector3f(0.0f, 80.0f, 0.0f));
    box.SetMaterial(PPtr<PhysicsMaterial2D>(materialID));
    EXPECT_EQ("Rubber 0.75", Probe("SharedMaterialName", Scripting::ScriptingWrapperFor(&box)));
    EXPECT_NE(nullptr, Object::IDToPointer(materialID));
    DestroyObjectHighLevel(&box.GetGameObject(), true);
    if (Object* loaded = Object::IDToPointer(materialID))
        DestroySingleObject(loaded);
    CleanupPersistentManager();
    FileSystem::SetCurrentDirectory(previousDirectory);
}

TEST_F(Physics2DBindingsScripting, EverySettablePropertyReadsBackWhatWasWritten)
{
    // Per class: the properties written and read back (struct and object
    // properties have their own tests), with no mismatch after the count.
    EXPECT_EQ("Physics2D:18;CircleCollider2D:4;BoxCollider2D:4;SpringJoint2D:6;DistanceJoint2D:5;HingeJoint2D:5;SliderJoint2D:6;"
              "WheelJoint2D:4;ConstantForce2D:3;AreaEffector2D:7;PointEffector2D:9;PlatformEffector2D:5;SurfaceEffector2D:3;"
              "Rigidbody2D:16;PhysicsMaterial2D:2",
              Probe("RoundTrips"));
}
