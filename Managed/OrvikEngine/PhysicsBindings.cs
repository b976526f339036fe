// 3D physics as scripts see it: the component classes (their script calls
// come with the scripting interface of 3D physics) and the records the
// collision messages and the queries hand over, laid out as the engine fills
// them.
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
