// 2D physics as scripts see it: the component classes (their script calls
// come with the scripting interface of 2D physics) and the records the 2D
// collision messages and the 2D queries hand over, laid out as the engine
// fills them.
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    public partial class Collider2D : Behaviour {}
    public sealed partial class BoxCollider2D : Collider2D {}
    public sealed partial class CircleCollider2D : Collider2D {}
    public sealed partial class EdgeCollider2D : Collider2D {}
    public sealed partial class PolygonCollider2D : Collider2D {}
    public sealed partial class Rigidbody2D : Component {}

    // One contact of a 2D collision, as the receiving object sees it: the
    // normal points towards its own collider. 32 bytes.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct ContactPoint2D
    {
        internal Vector2 m_Point;
        internal Vector2 m_Normal;
        internal Collider2D m_Collider;
        internal Collider2D m_OtherCollider;

        public Vector2 point { get { return m_Point; } }
        public Vector2 normal { get { return m_Normal; } }
        public Collider2D collider { get { return m_Collider; } }
        public Collider2D otherCollider { get { return m_OtherCollider; } }
    }

    // What a 2D collision message carries, filled by the engine in this field
    // order: the other body (null for a collider without one), the other
    // collider, the contacts, the velocity relative to the other side, and
    // whether the contact is enabled.
    [StructLayout(LayoutKind.Sequential)]
    public partial class Collision2D
    {
        internal Rigidbody2D m_Rigidbody;
        internal Collider2D m_Collider;
        internal ContactPoint2D[] m_Contacts;
        internal Vector2 m_RelativeVelocity;
        internal bool m_Enabled;

        public bool enabled { get { return m_Enabled; } }
        public Rigidbody2D rigidbody { get { return m_Rigidbody; } }
        public Collider2D collider { get { return m_Collider; } }
        public Transform transform { get { return m_Rigidbody != null ? m_Rigidbody.transform : (m_Collider != null ? m_Collider.transform : null); } }
        public GameObject gameObject { get { return m_Rigidbody != null ? m_Rigidbody.gameObject : (m_Collider != null ? m_Collider.gameObject : null); } }
        public ContactPoint2D[] contacts { get { return m_Contacts; } }
        public Vector2 relativeVelocity { get { return m_RelativeVelocity; } }
    }

    // One 2D query hit. 40 bytes: the collider is stored by the engine
    // through the write barrier, never as a native pointer.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct RaycastHit2D
    {
        internal Vector2 m_Centroid;
        internal Vector2 m_Point;
        internal Vector2 m_Normal;
        internal float m_Distance;
        internal float m_Fraction;
        internal Collider2D m_Collider;

        public Vector2 centroid { get { return m_Centroid; } }
        public Vector2 point { get { return m_Point; } }
        public Vector2 normal { get { return m_Normal; } }
        public float distance { get { return m_Distance; } }
        public float fraction { get { return m_Fraction; } }
        public Collider2D collider { get { return m_Collider; } }
    }
}
