// 3D physics as scripts see it: the component classes (their script calls
// come with the scripting interface of 3D physics) and the records the
// collision messages and the queries hand over, laid out as the engine fills
// them.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    public partial class Collider : Component {}
    public partial class BoxCollider : Collider {}
    public partial class SphereCollider : Collider {}
    public partial class CapsuleCollider : Collider {}
    public partial class MeshCollider : Collider {}
    public sealed partial class WheelCollider : Collider {}
    public sealed partial class CharacterController : Collider {}
    public sealed partial class Rigidbody : Component {}
    public partial class Joint : Component {}
    public sealed partial class HingeJoint : Joint {}
    public sealed partial class FixedJoint : Joint {}
    public sealed partial class SpringJoint : Joint {}
    public sealed partial class CharacterJoint : Joint {}
    public sealed partial class ConfigurableJoint : Joint {}
    public sealed partial class ConstantForce : Behaviour {}
    public sealed partial class Cloth : Behaviour {}
    public sealed partial class PhysicMaterial : Object {}

    // One contact of a collision, as the receiving object sees it: the
    // normal points towards it. 32 bytes.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct ContactPoint
    {
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal int m_ThisColliderInstanceID;
        internal int m_OtherColliderInstanceID;

        public Vector3 point { get { return m_Point; } }
        public Vector3 normal { get { return m_Normal; } }
    }

    // What a collision message carries, filled by the engine in this field
    // order: the velocity relative to the receiver, the other body (null for
    // a static collider), the other collider, the contacts.
    [StructLayout(LayoutKind.Sequential)]
    public partial class Collision
    {
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;

        public Vector3 relativeVelocity { get { return m_RelativeVelocity; } }
        public Rigidbody rigidbody { get { return m_Rigidbody; } }
        public Collider collider { get { return m_Collider; } }
        public Transform transform { get { return m_Rigidbody != null ? m_Rigidbody.transform : (m_Collider != null ? m_Collider.transform : null); } }
        public GameObject gameObject { get { return m_Rigidbody != null ? m_Rigidbody.gameObject : (m_Collider != null ? m_Collider.gameObject : null); } }
        public ContactPoint[] contacts { get { return m_Contacts; } }
    }

    // What "OnControllerColliderHit" carries, filled by the engine in this
    // field order: the moving controller, the collider it met, the contact
    // point and normal, the direction and length of the motion, and a word
    // the engine leaves 0.
    [StructLayout(LayoutKind.Sequential)]
    public partial class ControllerColliderHit
    {
        internal CharacterController m_Controller;
        internal Collider m_Collider;
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Vector3 m_MoveDirection;
        internal float m_MoveLength;
        internal int m_Push;

        public CharacterController controller { get { return m_Controller; } }
        public Collider collider { get { return m_Collider; } }
        public GameObject gameObject { get { return m_Collider != null ? m_Collider.gameObject : null; } }
        public Transform transform { get { return m_Collider != null ? m_Collider.transform : null; } }
        public Vector3 point { get { return m_Point; } }
        public Vector3 normal { get { return m_Normal; } }
        public Vector3 moveDirection { get { return m_MoveDirection; } }
        public float moveLength { get { return m_MoveLength; } }
    }

    // One query hit. 48 bytes: the collider is stored by the engine through
    // the write barrier, never as a native pointer.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct RaycastHit
    {
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal uint m_FaceID;
        internal float m_Distance;
        internal Vector2 m_UV;
        internal Collider m_Collider;

        public Vector3 point { get { return m_Point; } set { m_Point = value; } }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        public int triangleIndex { get { return (int)m_FaceID; } }
        public Vector3 barycentricCoordinate
        {
            get { return new Vector3 { x = 1.0f - (m_UV.x + m_UV.y), y = m_UV.x, z = m_UV.y }; }
        }
        public Collider collider { get { return m_Collider; } }
    }
}

// The script calls of the classes above (their bodies are the engine's) and
// the records they pass by reference, laid out as the engine reads them.
namespace OrvikEngine
{
    public enum ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 }
    public enum RigidbodyConstraints { None = 0, FreezePositionX = 2, FreezePositionY = 4, FreezePositionZ = 8, FreezeRotationX = 16, FreezeRotationY = 32, FreezeRotationZ = 64, FreezePosition = 14, FreezeRotation = 112, FreezeAll = 126 }
    public enum CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2 }
    public enum RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 }
    public enum JointMotion { Locked = 0, Limited = 1, Free = 2 }
    public enum RotationDriveMode { XYAndZ = 0, Slerp = 1 }
    public enum JointProjectionMode { None = 0, PositionAndRotation = 1 }
    public enum PhysicMaterialCombine { Average = 0, Multiply = 1, Minimum = 2, Maximum = 3 }
    [System.Flags] public enum CollisionFlags { None = 0, Sides = 1, Above = 2, Below = 4 }

    // 12 bytes: the free-spin flag is 16 bits here, 32 in the engine.
    [StructLayout(LayoutKind.Sequential)]
    public struct JointMotor
    {
        float m_TargetVelocity;
        float m_Force;
        short m_FreeSpin;
        public float targetVelocity { get { return m_TargetVelocity; } set { m_TargetVelocity = value; } }
        public float force { get { return m_Force; } set { m_Force = value; } }
        public bool freeSpin { get { return m_FreeSpin != 0; } set { m_FreeSpin = (short)(value ? 1 : 0); } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct JointSpring
    {
        public float spring;
        public float damper;
        public float targetPosition;
    }

    // 28 bytes; the two reserved floats travel with the record untouched.
    [StructLayout(LayoutKind.Sequential)]
    public struct JointLimits
    {
        float m_Min;
        float m_MinBounce;
        float m_ReservedMin;
        float m_Max;
        float m_MaxBounce;
        float m_ReservedMax;
        float m_ContactDistance;
        public float min { get { return m_Min; } set { m_Min = value; } }
        public float minBounce { get { return m_MinBounce; } set { m_MinBounce = value; } }
        public float max { get { return m_Max; } set { m_Max = value; } }
        public float maxBounce { get { return m_MaxBounce; } set { m_MaxBounce = value; } }
        public float contactDistance { get { return m_ContactDistance; } set { m_ContactDistance = value; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct SoftJointLimit
    {
        float m_Limit;
        float m_Bounciness;
        float m_ContactDistance;
        public float limit { get { return m_Limit; } set { m_Limit = value; } }
        public float bounciness { get { return m_Bounciness; } set { m_Bounciness = value; } }
        public float contactDistance { get { return m_ContactDistance; } set { m_ContactDistance = value; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct SoftJointLimitSpring
    {
        float m_Spring;
        float m_Damper;
        public float spring { get { return m_Spring; } set { m_Spring = value; } }
        public float damper { get { return m_Damper; } set { m_Damper = value; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct JointDrive
    {
        int m_Mode;
        float m_PositionSpring;
        float m_PositionDamper;
        float m_MaximumForce;
        public int mode { get { return m_Mode; } set { m_Mode = value; } }
        public float positionSpring { get { return m_PositionSpring; } set { m_PositionSpring = value; } }
        public float positionDamper { get { return m_PositionDamper; } set { m_PositionDamper = value; } }
        public float maximumForce { get { return m_MaximumForce; } set { m_MaximumForce = value; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct WheelFrictionCurve
    {
        float m_ExtremumSlip;
        float m_ExtremumValue;
        float m_AsymptoteSlip;
        float m_AsymptoteValue;
        float m_Stiffness;
        public float extremumSlip { get { return m_ExtremumSlip; } set { m_ExtremumSlip = value; } }
        public float extremumValue { get { return m_ExtremumValue; } set { m_ExtremumValue = value; } }
        public float asymptoteSlip { get { return m_AsymptoteSlip; } set { m_AsymptoteSlip = value; } }
        public float asymptoteValue { get { return m_AsymptoteValue; } set { m_AsymptoteValue = value; } }
        public float stiffness { get { return m_Stiffness; } set { m_Stiffness = value; } }
    }

    // 72 bytes; the engine stores the collider through the write barrier.
    [StructLayout(LayoutKind.Sequential)]
    public struct WheelHit
    {
        Vector3 m_Point;
        Vector3 m_Normal;
        Vector3 m_ForwardDir;
        Vector3 m_SidewaysDir;
        float m_Force;
        float m_ForwardSlip;
        float m_SidewaysSlip;
        Collider m_Collider;
        public Collider collider { get { return m_Collider; } set { m_Collider = value; } }
        public Vector3 point { get { return m_Point; } set { m_Point = value; } }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public Vector3 forwardDir { get { return m_ForwardDir; } set { m_ForwardDir = value; } }
        public Vector3 sidewaysDir { get { return m_SidewaysDir; } set { m_SidewaysDir = value; } }
        public float force { get { return m_Force; } set { m_Force = value; } }
        public float forwardSlip { get { return m_ForwardSlip; } set { m_ForwardSlip = value; } }
        public float sidewaysSlip { get { return m_SidewaysSlip; } set { m_SidewaysSlip = value; } }
    }

    // One per cloth particle, as the cloth stores them.
    [StructLayout(LayoutKind.Sequential)]
    public struct ClothSkinningCoefficient
    {
        public float maxDistance;
        public float collisionSphereDistance;
    }

    // Two sphere colliders the cloth treats as one tapered capsule.
    [StructLayout(LayoutKind.Sequential)]
    public struct ClothSphereColliderPair
    {
        SphereCollider m_First;
        SphereCollider m_Second;
        public ClothSphereColliderPair(SphereCollider a, SphereCollider b) { m_First = a; m_Second = b; }
        public SphereCollider first { get { return m_First; } set { m_First = value; } }
        public SphereCollider second { get { return m_Second; } set { m_Second = value; } }
    }


    public partial class Physics
    {
        public const float kInfinity = float.PositiveInfinity;
        public const int kIgnoreRaycastLayer = 1 << 2;
        public const int kDefaultRaycastLayers = ~kIgnoreRaycastLayer;
        public const int kAllLayers = ~0;
        public static Vector3 gravity { get { Vector3 tmp; INTERNAL_get_gravity(out tmp); return tmp; } set { INTERNAL_set_gravity(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_gravity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_gravity(ref Vector3 value);
        public static extern float minPenetrationForPenalty { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float defaultContactOffset { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float bounceThreshold { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float sleepVelocity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float sleepAngularVelocity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float maxAngularVelocity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int solverIterationCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float sleepThreshold { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_Internal_Raycast(ref Vector3 origin, ref Vector3 direction, out RaycastHit hitInfo, float distance, int layermask);
        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers) { RaycastHit hit; bool result = INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, out hit, maxDistance, layerMask); hitInfo = hit; return result; }
        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers) { return Raycast(ray.origin, ray.direction, out hitInfo, maxDistance, layerMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_Internal_CapsuleCast(ref Vector3 point1, ref Vector3 point2, float radius, ref Vector3 direction, out RaycastHit hitInfo, float distance, int layermask);
        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, out RaycastHit hitInfo, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers) { RaycastHit hit; bool result = INTERNAL_CALL_Internal_CapsuleCast(ref point1, ref point2, radius, ref direction, out hit, maxDistance, layerMask); hitInfo = hit; return result; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_Internal_RaycastTest(ref Vector3 origin, ref Vector3 direction, float distance, int layermask);
        public static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers) { return INTERNAL_CALL_Internal_RaycastTest(ref origin, ref direction, maxDistance, layerMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern RaycastHit[] INTERNAL_CALL_RaycastAll(ref Vector3 origin, ref Vector3 direction, float distance, int layermask);
        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers) { return INTERNAL_CALL_RaycastAll(ref origin, ref direction, maxDistance, layerMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Collider[] INTERNAL_CALL_OverlapSphere(ref Vector3 position, float radius, int layerMask);
        public static Collider[] OverlapSphere(Vector3 position, float radius, int layerMask = kAllLayers) { return INTERNAL_CALL_OverlapSphere(ref position, radius, layerMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern RaycastHit[] INTERNAL_CALL_CapsuleCastAll(ref Vector3 point1, ref Vector3 point2, float radius, ref Vector3 direction, float distance, int layermask);
        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers) { return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, maxDistance, layerMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_CheckSphere(ref Vector3 position, float radius, int layerMask);
        public static bool CheckSphere(Vector3 position, float radius, int layerMask = kDefaultRaycastLayers) { return INTERNAL_CALL_CheckSphere(ref position, radius, layerMask); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_CheckCapsule(ref Vector3 start, ref Vector3 end, float radius, int layermask);
        public static bool CheckCapsule(Vector3 start, Vector3 end, float radius, int layermask = kDefaultRaycastLayers) { return INTERNAL_CALL_CheckCapsule(ref start, ref end, radius, layermask); }
        public static extern float penetrationPenaltyForce { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void IgnoreCollision(Collider collider1, Collider collider2, bool ignore = true);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool GetIgnoreLayerCollision(int layer1, int layer2);
    }

    public partial class Rigidbody
    {
        public Vector3 velocity { get { Vector3 tmp; INTERNAL_get_velocity(out tmp); return tmp; } set { INTERNAL_set_velocity(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_velocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_velocity(ref Vector3 value);
        public Vector3 angularVelocity { get { Vector3 tmp; INTERNAL_get_angularVelocity(out tmp); return tmp; } set { INTERNAL_set_angularVelocity(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_angularVelocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_angularVelocity(ref Vector3 value);
        public extern float drag { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float angularDrag { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float mass { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetDensity(Rigidbody self, float density);
        public void SetDensity(float density) { INTERNAL_CALL_SetDensity(this, density); }
        public extern bool useGravity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float maxDepenetrationVelocity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isKinematic { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool freezeRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern RigidbodyConstraints constraints { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern CollisionDetectionMode collisionDetectionMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddForce(Rigidbody self, ref Vector3 value, ForceMode mode);
        [MethodImpl(MethodImplOptions.AggressiveInlining)] public void AddForce(Vector3 value, ForceMode mode = ForceMode.Force) { INTERNAL_CALL_AddForce(this, ref value, mode); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddRelativeForce(Rigidbody self, ref Vector3 value, ForceMode mode);
        public void AddRelativeForce(Vector3 value, ForceMode mode = ForceMode.Force) { INTERNAL_CALL_AddRelativeForce(this, ref value, mode); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddTorque(Rigidbody self, ref Vector3 value, ForceMode mode);
        public void AddTorque(Vector3 value, ForceMode mode = ForceMode.Force) { INTERNAL_CALL_AddTorque(this, ref value, mode); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddRelativeTorque(Rigidbody self, ref Vector3 value, ForceMode mode);
        public void AddRelativeTorque(Vector3 value, ForceMode mode = ForceMode.Force) { INTERNAL_CALL_AddRelativeTorque(this, ref value, mode); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddForceAtPosition(Rigidbody self, ref Vector3 force, ref Vector3 position, ForceMode mode);
        public void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode.Force) { INTERNAL_CALL_AddForceAtPosition(this, ref force, ref position, mode); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_AddExplosionForce(Rigidbody self, float explosionForce, ref Vector3 explosionPosition, float explosionRadius, float upwardsModifier, ForceMode mode);
        public void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius, float upwardsModifier = 0.0f, ForceMode mode = ForceMode.Force) { INTERNAL_CALL_AddExplosionForce(this, explosionForce, ref explosionPosition, explosionRadius, upwardsModifier, mode); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ClosestPointOnBounds(Rigidbody self, ref Vector3 position);
        public Vector3 ClosestPointOnBounds(Vector3 position) { return INTERNAL_CALL_ClosestPointOnBounds(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_GetRelativePointVelocity(Rigidbody self, ref Vector3 relativePoint);
        public Vector3 GetRelativePointVelocity(Vector3 relativePoint) { return INTERNAL_CALL_GetRelativePointVelocity(this, ref relativePoint); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_GetPointVelocity(Rigidbody self, ref Vector3 worldPoint);
        public Vector3 GetPointVelocity(Vector3 worldPoint) { return INTERNAL_CALL_GetPointVelocity(this, ref worldPoint); }
        public Vector3 centerOfMass { get { Vector3 tmp; INTERNAL_get_centerOfMass(out tmp); return tmp; } set { INTERNAL_set_centerOfMass(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_centerOfMass(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_centerOfMass(ref Vector3 value);
        public Vector3 worldCenterOfMass { get { Vector3 tmp; INTERNAL_get_worldCenterOfMass(out tmp); return tmp; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_worldCenterOfMass(out Vector3 value);
        public Quaternion inertiaTensorRotation { get { Quaternion tmp; INTERNAL_get_inertiaTensorRotation(out tmp); return tmp; } set { INTERNAL_set_inertiaTensorRotation(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_inertiaTensorRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_inertiaTensorRotation(ref Quaternion value);
        public Vector3 inertiaTensor { get { Vector3 tmp; INTERNAL_get_inertiaTensor(out tmp); return tmp; } set { INTERNAL_set_inertiaTensor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_inertiaTensor(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_inertiaTensor(ref Vector3 value);
        public extern bool detectCollisions { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool useConeFriction { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 position { get { Vector3 tmp; INTERNAL_get_position(out tmp); return tmp; } set { INTERNAL_set_position(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_position(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_position(ref Vector3 value);
        public Quaternion rotation { get { Quaternion tmp; INTERNAL_get_rotation(out tmp); return tmp; } set { INTERNAL_set_rotation(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rotation(ref Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_MovePosition(Rigidbody self, ref Vector3 position);
        public void MovePosition(Vector3 position) { INTERNAL_CALL_MovePosition(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_MoveRotation(Rigidbody self, ref Quaternion rot);
        public void MoveRotation(Quaternion rot) { INTERNAL_CALL_MoveRotation(this, ref rot); }
        public extern RigidbodyInterpolation interpolation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Sleep(Rigidbody self);
        public void Sleep() { INTERNAL_CALL_Sleep(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_IsSleeping(Rigidbody self);
        public bool IsSleeping() { return INTERNAL_CALL_IsSleeping(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_WakeUp(Rigidbody self);
        public void WakeUp() { INTERNAL_CALL_WakeUp(this); }
        public extern int solverIterationCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float sleepVelocity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float sleepAngularVelocity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float sleepThreshold { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float maxAngularVelocity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_SweepTest(Rigidbody self, ref Vector3 direction, out RaycastHit hitInfo, float distance);
        public bool SweepTest(Vector3 direction, out RaycastHit hitInfo, float maxDistance = Physics.kInfinity) { RaycastHit hit; bool result = INTERNAL_CALL_SweepTest(this, ref direction, out hit, maxDistance); hitInfo = hit; return result; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern RaycastHit[] INTERNAL_CALL_SweepTestAll(Rigidbody self, ref Vector3 direction, float distance);
        public RaycastHit[] SweepTestAll(Vector3 direction, float maxDistance = Physics.kInfinity) { return INTERNAL_CALL_SweepTestAll(this, ref direction, maxDistance); }
    }

    public partial class Joint
    {
        public extern Rigidbody connectedBody { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 axis { get { Vector3 tmp; INTERNAL_get_axis(out tmp); return tmp; } set { INTERNAL_set_axis(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_axis(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_axis(ref Vector3 value);
        public Vector3 anchor { get { Vector3 tmp; INTERNAL_get_anchor(out tmp); return tmp; } set { INTERNAL_set_anchor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchor(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchor(ref Vector3 value);
        public Vector3 connectedAnchor { get { Vector3 tmp; INTERNAL_get_connectedAnchor(out tmp); return tmp; } set { INTERNAL_set_connectedAnchor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_connectedAnchor(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_connectedAnchor(ref Vector3 value);
        public extern bool autoConfigureConnectedAnchor { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float breakForce { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float breakTorque { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool enableCollision { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool enablePreprocessing { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public partial class HingeJoint
    {
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_motor(out JointMotor value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_motor(ref JointMotor value);
        public JointMotor motor { get { JointMotor tmp; INTERNAL_get_motor(out tmp); return tmp; } set { INTERNAL_set_motor(ref value); } }
        public JointLimits limits { get { JointLimits tmp; INTERNAL_get_limits(out tmp); return tmp; } set { INTERNAL_set_limits(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_limits(out JointLimits value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_limits(ref JointLimits value);
        public JointSpring spring { get { JointSpring tmp; INTERNAL_get_spring(out tmp); return tmp; } set { INTERNAL_set_spring(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_spring(out JointSpring value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_spring(ref JointSpring value);
        public extern bool useMotor { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool useLimits { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool useSpring { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float velocity { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float angle { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public partial class SpringJoint
    {
        public extern float spring { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float damper { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float minDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float maxDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public partial class CharacterJoint
    {
        public Vector3 swingAxis { get { Vector3 tmp; INTERNAL_get_swingAxis(out tmp); return tmp; } set { INTERNAL_set_swingAxis(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_swingAxis(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_swingAxis(ref Vector3 value);
        public SoftJointLimitSpring twistLimitSpring { get { SoftJointLimitSpring tmp; INTERNAL_get_twistLimitSpring(out tmp); return tmp; } set { INTERNAL_set_twistLimitSpring(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_twistLimitSpring(out SoftJointLimitSpring value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_twistLimitSpring(ref SoftJointLimitSpring value);
        public SoftJointLimitSpring swingLimitSpring { get { SoftJointLimitSpring tmp; INTERNAL_get_swingLimitSpring(out tmp); return tmp; } set { INTERNAL_set_swingLimitSpring(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_swingLimitSpring(out SoftJointLimitSpring value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_swingLimitSpring(ref SoftJointLimitSpring value);
        public SoftJointLimit lowTwistLimit { get { SoftJointLimit tmp; INTERNAL_get_lowTwistLimit(out tmp); return tmp; } set { INTERNAL_set_lowTwistLimit(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_lowTwistLimit(out SoftJointLimit value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_lowTwistLimit(ref SoftJointLimit value);
        public SoftJointLimit highTwistLimit { get { SoftJointLimit tmp; INTERNAL_get_highTwistLimit(out tmp); return tmp; } set { INTERNAL_set_highTwistLimit(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_highTwistLimit(out SoftJointLimit value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_highTwistLimit(ref SoftJointLimit value);
        public SoftJointLimit swing1Limit { get { SoftJointLimit tmp; INTERNAL_get_swing1Limit(out tmp); return tmp; } set { INTERNAL_set_swing1Limit(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_swing1Limit(out SoftJointLimit value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_swing1Limit(ref SoftJointLimit value);
        public SoftJointLimit swing2Limit { get { SoftJointLimit tmp; INTERNAL_get_swing2Limit(out tmp); return tmp; } set { INTERNAL_set_swing2Limit(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_swing2Limit(out SoftJointLimit value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_swing2Limit(ref SoftJointLimit value);
        public extern bool enableProjection { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float projectionDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float projectionAngle { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public partial class ConfigurableJoint
    {
        public Vector3 secondaryAxis { get { Vector3 tmp; INTERNAL_get_secondaryAxis(out tmp); return tmp; } set { INTERNAL_set_secondaryAxis(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_secondaryAxis(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_secondaryAxis(ref Vector3 value);
        public extern JointMotion xMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern JointMotion yMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern JointMotion zMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern JointMotion angularXMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern JointMotion angularYMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern JointMotion angularZMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public SoftJointLimitSpring linearLimitSpring { get { SoftJointLimitSpring tmp; INTERNAL_get_linearLimitSpring(out tmp); return tmp; } set { INTERNAL_set_linearLimitSpring(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_linearLimitSpring(out SoftJointLimitSpring value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_linearLimitSpring(ref SoftJointLimitSpring value);
        public SoftJointLimitSpring angularXLimitSpring { get { SoftJointLimitSpring tmp; INTERNAL_get_angularXLimitSpring(out tmp); return tmp; } set { INTERNAL_set_angularXLimitSpring(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_angularXLimitSpring(out SoftJointLimitSpring value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_angularXLimitSpring(ref SoftJointLimitSpring value);
        public SoftJointLimitSpring angularYZLimitSpring { get { SoftJointLimitSpring tmp; INTERNAL_get_angularYZLimitSpring(out tmp); return tmp; } set { INTERNAL_set_angularYZLimitSpring(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_angularYZLimitSpring(out SoftJointLimitSpring value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_angularYZLimitSpring(ref SoftJointLimitSpring value);
        public SoftJointLimit linearLimit { get { SoftJointLimit tmp; INTERNAL_get_linearLimit(out tmp); return tmp; } set { INTERNAL_set_linearLimit(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_linearLimit(out SoftJointLimit value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_linearLimit(ref SoftJointLimit value);
        public SoftJointLimit lowAngularXLimit { get { SoftJointLimit tmp; INTERNAL_get_lowAngularXLimit(out tmp); return tmp; } set { INTERNAL_set_lowAngularXLimit(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_lowAngularXLimit(out SoftJointLimit value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_lowAngularXLimit(ref SoftJointLimit value);
        public SoftJointLimit highAngularXLimit { get { SoftJointLimit tmp; INTERNAL_get_highAngularXLimit(out tmp); return tmp; } set { INTERNAL_set_highAngularXLimit(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_highAngularXLimit(out SoftJointLimit value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_highAngularXLimit(ref SoftJointLimit value);
        public SoftJointLimit angularYLimit { get { SoftJointLimit tmp; INTERNAL_get_angularYLimit(out tmp); return tmp; } set { INTERNAL_set_angularYLimit(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_angularYLimit(out SoftJointLimit value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_angularYLimit(ref SoftJointLimit value);
        public SoftJointLimit angularZLimit { get { SoftJointLimit tmp; INTERNAL_get_angularZLimit(out tmp); return tmp; } set { INTERNAL_set_angularZLimit(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_angularZLimit(out SoftJointLimit value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_angularZLimit(ref SoftJointLimit value);
        public Vector3 targetPosition { get { Vector3 tmp; INTERNAL_get_targetPosition(out tmp); return tmp; } set { INTERNAL_set_targetPosition(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_targetPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_targetPosition(ref Vector3 value);
        public Vector3 targetVelocity { get { Vector3 tmp; INTERNAL_get_targetVelocity(out tmp); return tmp; } set { INTERNAL_set_targetVelocity(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_targetVelocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_targetVelocity(ref Vector3 value);
        public JointDrive xDrive { get { JointDrive tmp; INTERNAL_get_xDrive(out tmp); return tmp; } set { INTERNAL_set_xDrive(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_xDrive(out JointDrive value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_xDrive(ref JointDrive value);
        public JointDrive yDrive { get { JointDrive tmp; INTERNAL_get_yDrive(out tmp); return tmp; } set { INTERNAL_set_yDrive(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_yDrive(out JointDrive value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_yDrive(ref JointDrive value);
        public JointDrive zDrive { get { JointDrive tmp; INTERNAL_get_zDrive(out tmp); return tmp; } set { INTERNAL_set_zDrive(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_zDrive(out JointDrive value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_zDrive(ref JointDrive value);
        public Quaternion targetRotation { get { Quaternion tmp; INTERNAL_get_targetRotation(out tmp); return tmp; } set { INTERNAL_set_targetRotation(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_targetRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_targetRotation(ref Quaternion value);
        public Vector3 targetAngularVelocity { get { Vector3 tmp; INTERNAL_get_targetAngularVelocity(out tmp); return tmp; } set { INTERNAL_set_targetAngularVelocity(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_targetAngularVelocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_targetAngularVelocity(ref Vector3 value);
        public extern RotationDriveMode rotationDriveMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public JointDrive angularXDrive { get { JointDrive tmp; INTERNAL_get_angularXDrive(out tmp); return tmp; } set { INTERNAL_set_angularXDrive(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_angularXDrive(out JointDrive value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_angularXDrive(ref JointDrive value);
        public JointDrive angularYZDrive { get { JointDrive tmp; INTERNAL_get_angularYZDrive(out tmp); return tmp; } set { INTERNAL_set_angularYZDrive(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_angularYZDrive(out JointDrive value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_angularYZDrive(ref JointDrive value);
        public JointDrive slerpDrive { get { JointDrive tmp; INTERNAL_get_slerpDrive(out tmp); return tmp; } set { INTERNAL_set_slerpDrive(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_slerpDrive(out JointDrive value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_slerpDrive(ref JointDrive value);
        public extern JointProjectionMode projectionMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float projectionDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float projectionAngle { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool configuredInWorldSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool swapBodies { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public partial class ConstantForce
    {
        public Vector3 force { get { Vector3 tmp; INTERNAL_get_force(out tmp); return tmp; } set { INTERNAL_set_force(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_force(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_force(ref Vector3 value);
        public Vector3 relativeForce { get { Vector3 tmp; INTERNAL_get_relativeForce(out tmp); return tmp; } set { INTERNAL_set_relativeForce(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_relativeForce(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_relativeForce(ref Vector3 value);
        public Vector3 torque { get { Vector3 tmp; INTERNAL_get_torque(out tmp); return tmp; } set { INTERNAL_set_torque(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_torque(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_torque(ref Vector3 value);
        public Vector3 relativeTorque { get { Vector3 tmp; INTERNAL_get_relativeTorque(out tmp); return tmp; } set { INTERNAL_set_relativeTorque(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_relativeTorque(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_relativeTorque(ref Vector3 value);
    }

    public partial class Collider
    {
        public extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Rigidbody attachedRigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isTrigger { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float contactOffset { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern PhysicMaterial material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ClosestPointOnBounds(Collider self, ref Vector3 position);
        public Vector3 ClosestPointOnBounds(Vector3 position) { return INTERNAL_CALL_ClosestPointOnBounds(this, ref position); }
        public extern PhysicMaterial sharedMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Bounds bounds { get { Bounds tmp; INTERNAL_get_bounds(out tmp); return tmp; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_bounds(out Bounds value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_Internal_Raycast(Collider col, ref Ray ray, out RaycastHit hitInfo, float distance);
        public bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance) { RaycastHit hit; bool result = INTERNAL_CALL_Internal_Raycast(this, ref ray, out hit, maxDistance); hitInfo = hit; return result; }
    }

    public partial class BoxCollider
    {
        public Vector3 center { get { Vector3 tmp; INTERNAL_get_center(out tmp); return tmp; } set { INTERNAL_set_center(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_center(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_center(ref Vector3 value);
        public Vector3 size { get { Vector3 tmp; INTERNAL_get_size(out tmp); return tmp; } set { INTERNAL_set_size(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_size(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_size(ref Vector3 value);
    }

    public partial class SphereCollider
    {
        public Vector3 center { get { Vector3 tmp; INTERNAL_get_center(out tmp); return tmp; } set { INTERNAL_set_center(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_center(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_center(ref Vector3 value);
        public extern float radius { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public partial class MeshCollider
    {
        public extern Mesh sharedMesh { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool convex { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public partial class CapsuleCollider
    {
        public Vector3 center { get { Vector3 tmp; INTERNAL_get_center(out tmp); return tmp; } set { INTERNAL_set_center(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_center(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_center(ref Vector3 value);
        public extern float radius { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float height { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int direction { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public partial class WheelCollider
    {
        public Vector3 center { get { Vector3 tmp; INTERNAL_get_center(out tmp); return tmp; } set { INTERNAL_set_center(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_center(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_center(ref Vector3 value);
        public extern float radius { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float suspensionDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public JointSpring suspensionSpring { get { JointSpring tmp; INTERNAL_get_suspensionSpring(out tmp); return tmp; } set { INTERNAL_set_suspensionSpring(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_suspensionSpring(out JointSpring value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_suspensionSpring(ref JointSpring value);
        public extern float forceAppPointDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float mass { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float wheelDampingRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public WheelFrictionCurve forwardFriction { get { WheelFrictionCurve tmp; INTERNAL_get_forwardFriction(out tmp); return tmp; } set { INTERNAL_set_forwardFriction(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_forwardFriction(out WheelFrictionCurve value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_forwardFriction(ref WheelFrictionCurve value);
        public WheelFrictionCurve sidewaysFriction { get { WheelFrictionCurve tmp; INTERNAL_get_sidewaysFriction(out tmp); return tmp; } set { INTERNAL_set_sidewaysFriction(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_sidewaysFriction(out WheelFrictionCurve value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_sidewaysFriction(ref WheelFrictionCurve value);
        public extern float motorTorque { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float brakeTorque { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float steerAngle { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isGrounded { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
        public extern float sprungMass { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool GetGroundHit(out WheelHit hit);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void GetWorldPose(out Vector3 pos, out Quaternion quat);
        public extern float rpm { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public partial struct RaycastHit
    {
        public Vector2 textureCoord { get { return TexCoordOf(0); } }
        public Vector2 textureCoord2 { get { return TexCoordOf(1); } }
        Vector2 TexCoordOf(int channel) { Vector2 result; Vector2 uv = m_UV; Vector3 point = m_Point; INTERNAL_CALL_CalculateRaycastTexCoord(out result, m_Collider, ref uv, ref point, (int)m_FaceID, channel); return result; }
        public Rigidbody rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }
        public Transform transform { get { Rigidbody body = rigidbody; return body != null ? body.transform : (m_Collider != null ? m_Collider.transform : null); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_CalculateRaycastTexCoord(out Vector2 output, Collider col, ref Vector2 uv, ref Vector3 point, int face, int textcoord);
    }

    public partial class PhysicMaterial
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateDynamicsMaterial(PhysicMaterial mat, string name);
        public PhysicMaterial() { Internal_CreateDynamicsMaterial(this, null); }
        public PhysicMaterial(string name) { Internal_CreateDynamicsMaterial(this, name); }
        public extern float dynamicFriction { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float staticFriction { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float bounciness { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 frictionDirection2 { get { Vector3 tmp; INTERNAL_get_frictionDirection2(out tmp); return tmp; } set { INTERNAL_set_frictionDirection2(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_frictionDirection2(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_frictionDirection2(ref Vector3 value);
        public extern float dynamicFriction2 { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float staticFriction2 { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern PhysicMaterialCombine frictionCombine { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern PhysicMaterialCombine bounceCombine { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public partial struct ContactPoint
    {
        public Collider thisCollider { get { return ColliderFromInstanceId(m_ThisColliderInstanceID); } }
        public Collider otherCollider { get { return ColliderFromInstanceId(m_OtherColliderInstanceID); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Collider ColliderFromInstanceId(int instanceID);
    }

    public partial class CharacterController
    {
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_SimpleMove(CharacterController self, ref Vector3 speed);
        public bool SimpleMove(Vector3 speed) { return INTERNAL_CALL_SimpleMove(this, ref speed); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern CollisionFlags INTERNAL_CALL_Move(CharacterController self, ref Vector3 motion);
        public CollisionFlags Move(Vector3 motion) { return INTERNAL_CALL_Move(this, ref motion); }
        public extern bool isGrounded { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public Vector3 velocity { get { Vector3 tmp; INTERNAL_get_velocity(out tmp); return tmp; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_velocity(out Vector3 value);
        public extern CollisionFlags collisionFlags { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float radius { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float height { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 center { get { Vector3 tmp; INTERNAL_get_center(out tmp); return tmp; } set { INTERNAL_set_center(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_center(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_center(ref Vector3 value);
        public extern float slopeLimit { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float stepOffset { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool detectCollisions { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    public partial class Cloth
    {
        public extern float sleepThreshold { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float bendingStiffness { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float stretchingStiffness { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float damping { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 externalAcceleration { get { Vector3 tmp; INTERNAL_get_externalAcceleration(out tmp); return tmp; } set { INTERNAL_set_externalAcceleration(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_externalAcceleration(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_externalAcceleration(ref Vector3 value);
        public Vector3 randomAcceleration { get { Vector3 tmp; INTERNAL_get_randomAcceleration(out tmp); return tmp; } set { INTERNAL_set_randomAcceleration(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_randomAcceleration(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_randomAcceleration(ref Vector3 value);
        public extern bool useGravity { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool selfCollision { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public new extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Vector3[] vertices { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector3[] normals { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float friction { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float collisionMassScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float useContinuousCollision { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float useVirtualParticles { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ClearTransformMotion(Cloth self);
        public void ClearTransformMotion() { INTERNAL_CALL_ClearTransformMotion(this); }
        public extern ClothSkinningCoefficient[] coefficients { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float worldVelocityScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float worldAccelerationScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetEnabledFading(bool enabled, float interpolationTime = 0.5f);
        public extern byte solverFrequency { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern CapsuleCollider[] capsuleColliders { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ClothSphereColliderPair[] sphereColliders { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
