using System.Globalization;
using System.Reflection;
using OrvikEngine;

// A script that writes down every collision message it receives as its
// handler sees it.
public class CollisionListener : ZeruVizorozud
{
    public static string heard = "";

    void OnCollisionEnter(Collision collision) { heard += "enter " + PhysicsProbes.Describe(collision) + "|"; }
    void OnCollisionExit(Collision collision) { heard += "exit " + PhysicsProbes.Describe(collision) + "|"; }
}

public class PhysicsProbes
{
    static string F(float value) { return value.ToString("0.###", CultureInfo.InvariantCulture); }
    static string V(Vector3 v) { return "(" + F(v.x) + "," + F(v.y) + "," + F(v.z) + ")"; }
    // The instance IDs are the engine's; scripts reach them through the colliders.
    static string Id(ContactPoint contact, string field)
    {
        return typeof(ContactPoint).GetField(field, BindingFlags.NonPublic | BindingFlags.Instance).GetValue(contact).ToString();
    }
    static string Name(Component component) { return component != null ? component.gameObject.name : "null"; }

    // The velocity, the other body and collider, the object, then each
    // contact's point, normal and the two collider instance IDs.
    public static string Describe(Collision collision)
    {
        string text = "v" + V(collision.relativeVelocity) + " body " + Name(collision.rigidbody) + " collider " + Name(collision.collider) +
                      " object " + (collision.gameObject != null ? collision.gameObject.name : "null");
        foreach (ContactPoint contact in collision.contacts)
            text += " p" + V(contact.point) + " n" + V(contact.normal) +  " " + Id(contact, "m_ThisColliderInstanceID") + "/" + Id(contact, "m_OtherColliderInstanceID");
        return text;
    }

    // The number of hits, how many name the collider their distance says
    // (the name is the distance's index), and the first hit in full.
    public static string DescribeHits(RaycastHit[] hits)
    {
        int matching = 0;
        foreach (RaycastHit hit in hits)
        {
            string expected = hit.collider == null ? "none" : hit.collider.gameObject.name;
            if (expected == ((int)hit.distance % 3).ToString(CultureInfo.InvariantCulture) || (hit.collider == null && (int)hit.distance % 3 == 2))
                ++matching;
        }
        string first = hits.Length == 0 ? "" : " p" + V(hits[0].point) + " n" + V(hits[0].normal) + " t" + hits[0].triangleIndex + " b" +
                                                  V(hits[0].barycentricCoordinate);
        return hits.Length + " " + matching + first;
    }

    public static string TakeHeard()
    {
        string heard = CollisionListener.heard;
        CollisionListener.heard = "";
        return heard;
    }
}
