using System;
using System.Collections.Generic;
using OrvikEngine;

// The 2D physics script calls as a script uses them; each probe builds its
// own small scene, reports what it saw as text and destroys what it made.
public static class Physics2DBindingProbes
{
    static readonly List<GameObject> made = new List<GameObject>();

    static Vector2 V(float x, float y) { return new Vector2 { x = x, y = y }; }

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (NullReferenceException e) { return "NullReferenceException[" + e.Message + "]"; }
        catch (ArgumentException e) { return "ArgumentException[" + e.Message + "]"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    static GameObject Make(string name, float x, float y)
    {
        var go = new GameObject(name);
        go.transform.position = new Vector3 { x = x, y = y, z = 0f };
        made.Add(go);
        return go;
    }

    static void Clear()
    {
        foreach (GameObject go in made)
            if (go != null)
                OrvikEngine.Object.DestroyImmediate(go);
        made.Clear();
    }

    // Five unit boxes on the x axis at 2, 4, 6, 8 and 10, named b1 to b5.
    static void Row()
    {
        for (int i = 1; i <= 5; ++i)
            Make("b" + i, 2f * i, 0f).AddComponent<BoxCollider2D>();
    }

    static string Name(Collider2D collider) { return collider == null ? "null" : collider.name; }

    // Empty results, the capacity of a caller's array, single hits and misses.
    public static string Queries()
    {
        var seen = new List<string>();
        Row();
        RaycastHit2D[] none = Physics2D.RaycastAll(V(0f, 0f), V(-1f, 0f));
        seen.Add("all-miss " + (none == null ? "null" : none.GetType().Name + " " + none.Length));
        Collider2D[] noColliders = Physics2D.OverlapPointAll(V(0f, 5f));
        seen.Add("overlap-miss " + (noColliders == null ? "null" : noColliders.GetType().Name + " " + noColliders.Length));
        RaycastHit2D[] all = Physics2D.RaycastAll(V(0f, 0f), V(1f, 0f));
        seen.Add("all " + all.Length + " " + Name(all[0].collider) + " " + Name(all[4].collider));

        var two = new RaycastHit2D[2];
        int count = Physics2D.RaycastNonAlloc(V(0f, 0f), V(1f, 0f), two);
        seen.Add("nonalloc " + count + " " + Name(two[0].collider) + " " + Name(two[1].collider) + " " + two[1].point.x);
        var twoColliders = new Collider2D[2];
        count = Physics2D.OverlapAreaNonAlloc(V(0f, -1f), V(11f, 1f), twoColliders);
        seen.Add("overlap-nonalloc " + count + " " + (twoColliders[0] != null) + " " + (twoColliders[1] != null));
        seen.Add("null-arrays " + Physics2D.RaycastNonAlloc(V(0f, 0f), V(1f, 0f), null) + " " +
                 Physics2D.OverlapCircleNonAlloc(V(2f, 0f), 3f, null) + " " + Physics2D.LinecastNonAlloc(V(0f, 0f), V(11f, 0f), null));

        RaycastHit2D miss = Physics2D.Raycast(V(0f, 0f), V(0f, 1f));
        seen.Add("miss " + Name(miss.collider) + " " + miss.distance);
        RaycastHit2D hit = Physics2D.Raycast(V(0f, 0f), V(1f, 0f));
        seen.Add("hit " + Name(hit.collider) + " " + hit.point.x + " " + hit.distance);
        // The single-hit call itself: a miss leaves the caller's struct as it was.
        var single = typeof(Physics2D).GetMethod("INTERNAL_CALL_Internal_Raycast", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
        object[] missArguments = { V(0f, 0f), V(0f, 1f), float.PositiveInfinity, Physics2D.DefaultRaycastLayers, float.NegativeInfinity, float.PositiveInfinity, hit };
        object missCount = single.Invoke(null, missArguments);
        seen.Add("kept " + missCount + " " + Name(((RaycastHit2D)missArguments[6]).collider) + " " + ((RaycastHit2D)missArguments[6]).point.x);
        seen.Add("line " + Name(Physics2D.Linecast(V(5f, 3f), V(5f, -3f)).collider) + " " +
                 Name(Physics2D.Linecast(V(6f, 3f), V(6f, -3f)).collider));
        seen.Add("circle " + Name(Physics2D.CircleCast(V(0f, 3f), 0.5f, V(0f, -1f)).collider) + " " +
                 Physics2D.CircleCastAll(V(0f, 0f), 0.25f, V(1f, 0f)).Length);
        seen.Add("box " + Name(Physics2D.BoxCast(V(4f, 3f), V(0.5f, 0.5f), 0f, V(0f, -1f)).collider) + " " +
                 Physics2D.BoxCastNonAlloc(V(0f, 0f), V(0.5f, 0.5f), 0f, V(1f, 0f), new RaycastHit2D[3]));
        var ray = new Ray(new Vector3 { x = 8f, y = 0f, z = -10f }, new Vector3 { x = 0f, y = 0f, z = 1f });
        seen.Add("ray3d " + Name(Physics2D.GetRayIntersection(ray).collider) + " " + Physics2D.GetRayIntersectionAll(ray).Length + " " +
                 Physics2D.GetRayIntersectionNonAlloc(ray, new RaycastHit2D[1]));
        seen.Add("overlaps " + Name(Physics2D.OverlapPoint(V(10f, 0.25f))) + " " + Name(Physics2D.OverlapCircle(V(6f, 2f), 1.6f)) + " " +
                 Physics2D.OverlapCircleAll(V(5f, 0f), 1.6f).Length + " " + Name(Physics2D.OverlapArea(V(9f, -1f), V(9.4f, 1f))) + " " +
                 Physics2D.OverlapAreaAll(V(0f, -1f), V(11f, 1f)).Length);
        Clear();
        return string.Join(";", seen.ToArray());
    }

    // Null and destroyed colliders in the pair calls: false, nothing raised.
    public static string Pairs()
    {
        var seen = new List<string>();
        BoxCollider2D a = Make("a", 0f, 0f).AddComponent<BoxCollider2D>();
        BoxCollider2D b = Make("b", 0.5f, 0f).AddComponent<BoxCollider2D>();
        BoxCollider2D gone = Make("gone", 0.25f, 0f).AddComponent<BoxCollider2D>();
        OrvikEngine.Object.DestroyImmediate(gone.gameObject);
        seen.Add(Try(() => seen.Add(Physics2D.IsTouching(a, null) + " " + Physics2D.IsTouching(null, b) + " " + Physics2D.IsTouching(gone, a))));
        seen.Add(Try(() => seen.Add(a.IsTouching(null) + " " + a.IsTouching(gone) + " " + Physics2D.IsTouchingLayers(null, -1) +
                                    " " + Physics2D.IsTouchingLayers(gone, -1))));
        seen.Add(Try(() => Physics2D.IgnoreCollision(a, gone)));
        seen.Add(Physics2D.GetIgnoreCollision(a, gone) + " " + Physics2D.GetIgnoreCollision(null, b));
        Physics2D.IgnoreCollision(a, b);
        seen.Add("pair " + Physics2D.GetIgnoreCollision(a, b) + " " + Physics2D.GetIgnoreCollision(b, a));
        Physics2D.IgnoreCollision(a, b, false);
        seen.Add("cleared " + Physics2D.GetIgnoreCollision(a, b));
        Physics2D.IgnoreLayerCollision(3, 5, true);
        seen.Add("layers " + Physics2D.GetIgnoreLayerCollision(5, 3) + " " + Physics2D.GetIgnoreLayerCollision(3, 4));
        Physics2D.IgnoreLayerCollision(3, 5, false);
        Clear();
        return string.Join(";", seen.ToArray());
    }

    // Settings: values round-trip through the settings object; the two
    // callback names are one setting.
    public static string Settings()
    {
        var seen = new List<string>();
        Physics2D.changeStopsCallbacks = true;
        seen.Add("delete " + Physics2D.deleteStopsCallbacks);
        Physics2D.deleteStopsCallbacks = false;
        seen.Add("change " + Physics2D.changeStopsCallbacks);
        Physics2D.velocityIterations = 12;
        Physics2D.gravity = V(1f, -3f);
        Physics2D.baumgarteTOIScale = 0.5f;
        Physics2D.raycastsHitTriggers = false;
        seen.Add(Physics2D.velocityIterations + " " + Physics2D.gravity.x + "," + Physics2D.gravity.y + " " + Physics2D.baumgarteTOIScale + " " +
                 Physics2D.raycastsHitTriggers);
        return string.Join(";", seen.ToArray());
    }

    // A body's sleep, its forces, moves and conversions.
    public static string Body()
    {
        var seen = new List<string>();
        GameObject go = Make("body", 1f, 2f);
        Rigidbody2D body = go.AddComponent<Rigidbody2D>();
        go.AddComponent<CircleCollider2D>().radius = 0.5f;
        body.gravityScale = 0f;
        foreach (bool sleep in new[] { true, false, true })
        {
            if (sleep) body.Sleep(); else body.WakeUp();
            seen.Add(body.IsSleeping() + "/" + body.IsAwake());
        }
        body.AddForce(V(0f, 10f), ForceMode2D.Impulse);
        seen.Add("v " + body.velocity.y + " awake " + body.IsAwake());
        body.mass = 2f;
        body.interpolation = RigidbodyInterpolation2D.Extrapolate;
        seen.Add("mass " + body.mass + " " + body.interpolation + " " + body.position.x + "," + body.position.y);
        seen.Add("point " + body.GetPoint(V(1f, 2f)).x + " " + body.GetRelativePoint(V(1f, 0f)).x);
        Clear();
        return string.Join(";", seen.ToArray());
    }

    // Materials made by scripts, and a joint's connected body.
    public static string MaterialAndJoint()
    {
        var seen = new List<string>();
        var ice = new PhysicsMaterial2D("Ice");
        seen.Add(ice.name + " " + ice.friction + " " + ice.bounciness);
        BoxCollider2D box = Make("box", 0f, 0f).AddComponent<BoxCollider2D>();
        box.sharedMaterial = ice;
        seen.Add("material " + (box.sharedMaterial == ice));
        box.sharedMaterial = null;
        seen.Add("cleared " + (box.sharedMaterial == null));
        Rigidbody2D other = Make("other", 3f, 0f).AddComponent<Rigidbody2D>();
        GameObject jointObject = Make("joint", 0f, 0f);
        jointObject.AddComponent<Rigidbody2D>();
        HingeJoint2D hinge = jointObject.AddComponent<HingeJoint2D>();
        hinge.connectedBody = other;
        seen.Add("connected " + (hinge.connectedBody == other));
        hinge.connectedBody = null;
        seen.Add("connected " + (hinge.connectedBody == null ? "null" : "body"));
        var motor = new JointMotor2D { motorSpeed = 90f, maxMotorTorque = 50f };
        hinge.motor = motor;
        seen.Add("motor " + hinge.motor.motorSpeed + " " + hinge.motor.maxMotorTorque);
        OrvikEngine.Object.DestroyImmediate(ice);
        Clear();
        return string.Join(";", seen.ToArray());
    }

    // The edge and polygon calls, their refusals and their messages.
    public static string Shapes()
    {
        var seen = new List<string>();
        EdgeCollider2D edge = Make("edge", 0f, 0f).AddComponent<EdgeCollider2D>();
        edge.points = new[] { V(0f, 0f), V(1f, 0f), V(2f, 1f), V(3f, 1f), V(4f, 0f) };
        seen.Add("edge " + edge.pointCount + " " + edge.edgeCount + " " + edge.shapeCount + " " + edge.points[2].x);
        edge.points = new[] { V(0f, 0f) };
        seen.Add("refused " + edge.pointCount);

        PolygonCollider2D polygon = Make("polygon", 0f, 0f).AddComponent<PolygonCollider2D>();
        polygon.pathCount = 0;
        seen.Add("empty " + polygon.GetTotalPointCount() + " " + polygon.points.Length);
        polygon.SetPath(0, new[] { V(0f, 0f), V(1f, 0f), V(0f, 1f) });
        polygon.pathCount = 2;
        polygon.SetPath(1, new[] { V(2f, 0f), V(3f, 0f), V(3f, 1f), V(2f, 1f) });
        seen.Add("paths " + polygon.pathCount + " " + polygon.GetTotalPointCount() + " " + polygon.GetPath(1).Length + " " + polygon.points.Length);
        polygon.pathCount = -1;
        seen.Add("negative " + polygon.pathCount + " " + polygon.GetTotalPointCount());
        seen.Add(Try(() => polygon.GetPath(polygon.pathCount)));
        seen.Add(Try(() => polygon.GetPath(-1)));
        polygon.CreatePrimitive(2);
        polygon.CreatePrimitive(3, V(1f, 0f), V(0f, 0f));
        seen.Add("primitive-refused " + polygon.pathCount + " " + polygon.GetTotalPointCount());
        polygon.CreatePrimitive(6);
        seen.Add("primitive " + polygon.pathCount + " " + polygon.GetTotalPointCount());
        OrvikEngine.Object.DestroyImmediate(polygon.gameObject);
        seen.Add(Try(() => polygon.SetPath(-1, new Vector2[0])));
        seen.Add(Try(() => polygon.SetPath(0, new Vector2[0])));
        Clear();
        return string.Join(";", seen.ToArray());
    }

    // Destroyed receivers of each family raise with an empty message.
    public static string Destroyed()
    {
        var seen = new List<string>();
        GameObject go = Make("gone", 0f, 0f);
        Rigidbody2D body = go.AddComponent<Rigidbody2D>();
        CircleCollider2D circle = go.AddComponent<CircleCollider2D>();
        DistanceJoint2D joint = go.AddComponent<DistanceJoint2D>();
        ConstantForce2D force = go.AddComponent<ConstantForce2D>();
        AreaEffector2D effector = go.AddComponent<AreaEffector2D>();
        OrvikEngine.Object.DestroyImmediate(go);
        seen.Add(Try(() => body.mass = 1f));
        seen.Add(Try(() => body.AddForce(V(1f, 0f))));
        seen.Add(Try(() => circle.radius = 1f));
        seen.Add(Try(() => circle.IsTouchingLayers()));
        seen.Add(Try(() => joint.GetReactionForce(0.02f)));
        seen.Add(Try(() => force.torque = 1f));
        seen.Add(Try(() => effector.colliderMask = 1));
        Clear();
        return string.Join(";", seen.ToArray());
    }

    // Casts and overlaps over colliders made natively, whose wrappers the
    // calls make (and so allocate) while they fill the arrays; collections
    // between the rounds move what was stored.
    public static string FreshWrappers()
    {
        var seen = new List<string>();
        for (int round = 0; round < 3; ++round)
        {
            var hits = new RaycastHit2D[5];
            int count = Physics2D.RaycastNonAlloc(V(0f, 50f), V(1f, 0f), hits);
            var colliders = new Collider2D[5];
            int overlaps = Physics2D.OverlapAreaNonAlloc(V(0f, 49f), V(11f, 51f), colliders);
            RaycastHit2D[] all = Physics2D.RaycastAll(V(0f, 50f), V(1f, 0f));
            GC.Collect();
            string names = count + "/" + overlaps + "/" + all.Length;
            for (int i = 0; i < count; ++i)
                names += " " + Name(hits[i].collider) + "," + Name(all[i].collider);
            var sorted = new List<string>();
            for (int i = 0; i < overlaps; ++i)
                sorted.Add(Name(colliders[i]));
            sorted.Sort();
            seen.Add(names + " " + string.Join(",", sorted.ToArray()));
        }
        return string.Join(";", seen.ToArray());
    }

    public static string SharedMaterialName(Collider2D collider)
    {
        PhysicsMaterial2D material = collider.sharedMaterial;
        return material == null ? "null" : material.name + " " + material.friction;
    }

    // Every settable scalar, bool, enum and Vector2 property of the class and
    // its 2D bases, each written with a small value of its own (inside every
    // setter's limits) and read back: how many, and the ones that did not
    // read back what was written.
    static string RoundTrip(object target, System.Type type, bool isStatic)
    {
        var wrong = new List<string>();
        var flags = System.Reflection.BindingFlags.Public | (isStatic ? System.Reflection.BindingFlags.Static : System.Reflection.BindingFlags.Instance);
        int n = 0;
        int checkedCount = 0;
        for (System.Type t = type; t != null && (t.Name.EndsWith("2D") || t == typeof(Physics2D)); t = t.BaseType)
        {
            foreach (System.Reflection.PropertyInfo property in t.GetProperties(flags | System.Reflection.BindingFlags.DeclaredOnly))
            {
                if (!property.CanRead || !property.CanWrite)
                    continue;
                ++n;
                System.Type pt = property.PropertyType;
                object value;
                if (pt == typeof(float))
                    value = 0.01f + 0.01f * n;
                else if (pt == typeof(int))
                    value = 1 + n % 7;
                else if (pt == typeof(bool))
                    value = !(bool)property.GetValue(target, null);
                else if (pt.IsEnum)
                    value = System.Enum.ToObject(pt, 1);
                else if (pt == typeof(Vector2))
                    value = V(0.01f * n, 0.02f * n);
                else
                    continue;
                ++checkedCount;
                property.SetValue(target, value, null);
                object read = property.GetValue(target, null);
                if (!read.Equals(value))
                    wrong.Add(t.Name + "." + property.Name + " wrote " + Text(value) + " read " + Text(read));
            }
        }
        return checkedCount + (wrong.Count == 0 ? "" : " " + string.Join("|", wrong.ToArray()));
    }

    static string Text(object value)
    {
        if (value is Vector2)
            return ((Vector2)value).x + "," + ((Vector2)value).y;
        return value.ToString();
    }

    public static string RoundTrips()
    {
        var seen = new List<string>();
        seen.Add("Physics2D:" + RoundTrip(null, typeof(Physics2D), true));
        GameObject host = Make("host", 0f, 30f);
        GameObject body = Make("round body", 0f, 30f);
        body.AddComponent<Rigidbody2D>().gravityScale = 0f;
        body.AddComponent<CircleCollider2D>();
        host.AddComponent<Rigidbody2D>();
        var types = new System.Type[] {
            typeof(CircleCollider2D), typeof(BoxCollider2D), typeof(SpringJoint2D), typeof(DistanceJoint2D), typeof(HingeJoint2D),
            typeof(SliderJoint2D), typeof(WheelJoint2D), typeof(ConstantForce2D), typeof(AreaEffector2D), typeof(PointEffector2D),
            typeof(PlatformEffector2D), typeof(SurfaceEffector2D) };
        foreach (System.Type type in types)
        {
            Component component = Make("round " + type.Name, 0f, 30f).AddComponent(type);
            seen.Add(type.Name + ":" + (component == null ? "missing" : RoundTrip(component, type, false)));
        }
        seen.Add("Rigidbody2D:" + RoundTrip(body.GetComponent<Rigidbody2D>(), typeof(Rigidbody2D), false));
        var material = new PhysicsMaterial2D();
        seen.Add("PhysicsMaterial2D:" + RoundTrip(material, typeof(PhysicsMaterial2D), false));
        OrvikEngine.Object.DestroyImmediate(material);
        Clear();
        return string.Join(";", seen.ToArray());
    }

    // The demo's use: a jump impulse on a timer, a kinematic lift moved with
    // MovePosition, a ray down into one array.
    static readonly RaycastHit2D[] downHits = new RaycastHit2D[1];
    public static int RaycastDownInto(float x, float y)
    {
        return Physics2D.RaycastNonAlloc(V(x, y), V(0f, -1f), downHits, 100f);
    }
    public static string DownHitName()
    {
        return Name(downHits[0].collider);
    }
    // The benchmark's loop: count casts into one array.
    public static int CastMany(int count)
    {
        int hits = 0;
        var origin = V(0f, 0f);
        var direction = V(1f, 0f);
        for (int i = 0; i < count; ++i)
            hits += Physics2D.RaycastNonAlloc(origin, direction, downHits, 100f);
        return hits;
    }
}
