using System.Globalization;
using System.Reflection;
using OrvikEngine;

// A script that writes down every 2D message its object receives, with the
// other object's name, as its handler sees it. A handler can be told to
// disable one collider or to destroy one object the first time it runs.
public class Contact2DListener : ZeruVizorozud
{
    public static string heard = "";
    // Whole records, or only the other collider's object (the default).
    public static bool detailed;
    // The first enter heard disables the other collider or destroys its object.
    public static bool disableOtherOnEnter;
    public static bool destroyOtherOnEnter;

    void Heard(string what, Collision2D collision)
    {
        heard += gameObject.name + " " + what + " " + (detailed ? Physics2DProbes.Describe(collision) : collision.collider.gameObject.name) + "|";
        if (what == "enter" && disableOtherOnEnter)
        {
            disableOtherOnEnter = false;
            collision.collider.enabled = false;
        }
        if (what == "enter" && destroyOtherOnEnter)
        {
            destroyOtherOnEnter = false;
            Object.Destroy(collision.collider.gameObject, 0.0f);
        }
    }
    void HeardTrigger(string what, Collider2D other) { heard += gameObject.name + " " + what + " " + (other != null ? other.gameObject.name : "null") + "|"; }

    void OnCollisionEnter2D(Collision2D collision) { Heard("enter", collision); }
    void OnCollisionStay2D(Collision2D collision) { Heard("stay", collision); }
    void OnCollisionExit2D(Collision2D collision) { Heard("exit", collision); }
    void OnTriggerEnter2D(Collider2D other) { HeardTrigger("tenter", other); }
    void OnTriggerStay2D(Collider2D other) { HeardTrigger("tstay", other); }
    void OnTriggerExit2D(Collider2D other) { HeardTrigger("texit", other); }
}

public class Physics2DProbes
{
    static string F(float value) { return (value == 0.0f ? 0.0f : value).ToString("0.###", CultureInfo.InvariantCulture); }
    static string V(Vector2 v) { return "(" + F(v.x) + "," + F(v.y) + ")"; }
    static string Name(Component component) { return component != null ? component.gameObject.name : "null"; }

    // The other body and collider, the relative velocity, the enabled mark,
    // then each contact's point, normal and its two colliders.
    public static string Describe(Collision2D collision)
    {
        string text = Name(collision.rigidbody) + "/" + Name(collision.collider) + " v" + V(collision.relativeVelocity) +
                      (collision.enabled ? " on" : " off");
        foreach (ContactPoint2D contact in collision.contacts)
            text += " p" + V(contact.point) + " n" + V(contact.normal) + " " + Name(contact.collider) + "/" + Name(contact.otherCollider);
        return text;
    }

    // The camera's 2D pick along +z from (x, y, -10): the name of the object
    // it picks, or "none".
    public static string Pick2D(Camera camera, float x, float y)
    {
        MethodInfo pick = typeof(Camera).GetMethod("INTERNAL_CALL_RaycastTry2D", BindingFlags.NonPublic | BindingFlags.Static);
        Ray ray = new Ray(new Vector3 { x = x, y = y, z = -10.0f }, new Vector3 { x = 0.0f, y = 0.0f, z = 1.0f });
        GameObject picked = (GameObject)pick.Invoke(null, new object[] { camera, ray, 100.0f, 0 });
        return picked != null ? picked.name : "none";
    }

    public static string TakeHeard()
    {
        string heard = Contact2DListener.heard;
        Contact2DListener.heard = "";
        return heard;
    }

    // What the next messages do: 0 listen, 1 disable the other collider at
    // the first enter, 2 destroy the other object at the first enter; whole
    // records when detailed.
    public static void Arrange(int action, bool detailed)
    {
        Contact2DListener.disableOtherOnEnter = action == 1;
        Contact2DListener.destroyOtherOnEnter = action == 2;
        Contact2DListener.detailed = detailed;
    }
}
