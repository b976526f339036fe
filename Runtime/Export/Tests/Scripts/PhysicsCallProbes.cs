using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using OrvikEngine;

// 3D physics as a script drives it: each probe builds what it needs, reports
// what it saw as text, and leaves nothing behind.
public static class PhysicsCallProbes
{
    static readonly List<OrvikEngine.Object> s_Made = new List<OrvikEngine.Object>();

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (NullReferenceException e) { return "NullReferenceException[" + e.Message + "]"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    static GameObject Make(string name, Vector3 position)
    {
        var go = new GameObject(name);
        go.transform.position = position;
        s_Made.Add(go);
        return go;
    }

    static Vector3 V(float x, float y, float z) { return new Vector3 { x = x, y = y, z = z }; }

    static string F(float value) { return value.ToString("0.###", System.Globalization.CultureInfo.InvariantCulture); }

    public static void Clear()
    {
        foreach (OrvikEngine.Object made in s_Made)
            if (made != null)
                OrvikEngine.Object.DestroyImmediate(made);
        s_Made.Clear();
    }

    // A unit box five units along z, for the casts.
    public static BoxCollider Target()
    {
        GameObject go = Make("target", V(0, 0, 5));
        return go.AddComponent<BoxCollider>();
    }

    // Every setter of a destroyed component raises with an empty message.
    public static string SettersOnDestroyed()
    {
        GameObject go = Make("doomed", V(0, 0, 0));
        var body = go.AddComponent<Rigidbody>();
        var box = go.AddComponent<BoxCollider>();
        var hinge = go.AddComponent<HingeJoint>();
        var force = go.AddComponent<ConstantForce>();
        GameObject other = Make("doomed too", V(0, 0, 0));
        var sphere = other.AddComponent<SphereCollider>();
        var capsule = other.AddComponent<CapsuleCollider>();
        var spring = other.AddComponent<SpringJoint>();
        var character = Make("doomed joints", V(0, 0, 0)).AddComponent<CharacterJoint>();
        var configurable = character.gameObject.AddComponent<ConfigurableJoint>();
        var controller = Make("doomed controller", V(0, 0, 0)).AddComponent<CharacterController>();
        GameObject car = Make("doomed car", V(0, 0, 0));
        car.AddComponent<Rigidbody>();
        var wheel = car.AddComponent<WheelCollider>();
        var mesh = Make("doomed mesh", V(0, 0, 0)).AddComponent<MeshCollider>();
        var cloth = Make("doomed cloth", V(0, 0, 0)).AddComponent<Cloth>();
        var material = new PhysicMaterial("doomed");
        var setters = new List<Action>
        {
            () => body.drag = 1, () => body.velocity = V(1, 0, 0), () => body.isKinematic = true,
            () => body.constraints = RigidbodyConstraints.FreezeAll, () => body.AddForce(V(0, 1, 0)),
            () => body.rotation = new Quaternion { w = 1 }, () => box.size = V(2, 2, 2), () => box.isTrigger = true,
            () => box.sharedMaterial = null, () => hinge.motor = new JointMotor(), () => hinge.useSpring = true,
            () => hinge.connectedBody = null, () => force.torque = V(1, 1, 1), () => sphere.radius = 2,
            () => capsule.direction = 2, () => spring.spring = 3, () => character.lowTwistLimit = new SoftJointLimit(),
            () => configurable.xMotion = JointMotion.Free, () => configurable.slerpDrive = new JointDrive(),
            () => controller.slopeLimit = 10, () => controller.center = V(0, 1, 0), () => wheel.motorTorque = 5,
            () => wheel.forwardFriction = new WheelFrictionCurve(), () => mesh.convex = true, () => cloth.damping = 0.5f,
            () => cloth.useContinuousCollision = 1, () => cloth.capsuleColliders = new CapsuleCollider[0],
            () => material.bounciness = 0.5f, () => material.frictionDirection2 = V(1, 0, 0),
        };
        foreach (var made in new OrvikEngine.Object[] { go, other, character.gameObject, controller.gameObject, car,
                                                         mesh.gameObject, cloth.gameObject, material })
            OrvikEngine.Object.DestroyImmediate(made);
        var seen = new List<string>();
        foreach (Action setter in setters)
            seen.Add(Try(setter));
        return seen.Count + " " + string.Join(";", seen.Distinct());
    }

    static IEnumerable<string> Distinct(this List<string> list)
    {
        var seen = new HashSet<string>();
        foreach (string item in list)
            if (seen.Add(item))
                yield return item;
    }

    // Casts along each direction at the target: hit or not, the distance,
    // and whether the collider slot names the target (null after a miss,
    // even when the record held a hit before).
    public static string RaycastAlong(BoxCollider target, float x, float y, float z)
    {
        RaycastHit hit;
        Physics.Raycast(V(0, 0, 0), V(0, 0, 1), out hit);
        bool hitBefore = hit.collider == target;
        bool result = Physics.Raycast(V(0, 0, 0), V(x, y, z), out hit, 100.0f);
        string collider = hit.collider == null ? "null" : (ReferenceEquals(hit.collider, target) ? "target" : hit.collider.name);
        return (hitBefore ? "" : "no hit before ") + result + " " + collider + " " + F(hit.distance) + " " +
               Physics.Raycast(V(0, 0, 0), V(x, y, z), 100.0f);
    }

    // The all-hit casts and sweeps along a zero direction: empty arrays,
    // also for the sweeps of a destroyed body.
    public static string ZeroDirectionLists()
    {
        Vector3 zero = V(0, 0, 0);
        var body = Make("sweeper", V(0, 0, 0)).AddComponent<Rigidbody>();
        body.gameObject.AddComponent<SphereCollider>();
        var seen = new List<string>();
        seen.Add(Physics.RaycastAll(zero, zero).Length.ToString());
        seen.Add(Physics.CapsuleCastAll(zero, V(0, 1, 0), 0.5f, V(0, 0, 0.000005f)).Length.ToString());
        seen.Add(body.SweepTestAll(zero).Length.ToString());
        seen.Add(body.SweepTestAll(V(0, 0, 1)).Length.ToString());
        OrvikEngine.Object.DestroyImmediate(body.gameObject);
        seen.Add(Try(() => seen.Add("dead " + body.SweepTestAll(zero).Length)));
        RaycastHit hit;
        seen.Add(Try(() => seen.Add("dead " + body.SweepTest(zero, out hit))));
        seen.Add(Try(() => body.SweepTestAll(V(0, 0, 1))));
        return string.Join(";", seen.ToArray());
    }

    // The collider's own cast reports the very object queried; the all-hit
    // casts and the overlap name it too.
    public static string ColliderRaycast(BoxCollider target)
    {
        RaycastHit hit;
        bool result = target.Raycast(new Ray(V(0, 0, 0), V(0, 0, 1)), out hit, 100.0f);
        bool miss = target.Raycast(new Ray(V(0, 0, 0), V(0, 1, 0)), out hit, 100.0f);
        RaycastHit again;
        target.Raycast(new Ray(V(0, 0, 0), V(0, 0, 1)), out again, 100.0f);
        RaycastHit[] all = Physics.RaycastAll(V(0, 0, 0), V(0, 0, 3), 100.0f);
        Collider[] near = Physics.OverlapSphere(V(0, 0, 5), 1.0f);
        return result + " " + ReferenceEquals(again.collider, target) + " " + F(again.distance) + " miss " + miss + " " + (hit.collider == null) +
               " all " + all.Length + " " + (all.Length == 1 && ReferenceEquals(all[0].collider, target)) + " near " + near.Length + " " +
               (near.Length == 1 && ReferenceEquals(near[0], target)) + " " + Physics.CheckSphere(V(0, 0, 5), 1.0f) + " " +
               Physics.CheckSphere(V(0, 10, 0), 1.0f);
    }

    // Many hits kept in managed memory while the collector runs: each keeps
    // naming the live target.
    public static string HitsSurviveCollections(BoxCollider target, int rounds)
    {
        var kept = new RaycastHit[rounds];
        var lists = new List<RaycastHit[]>();
        var garbage = new List<byte[]>();
        for (int i = 0; i < rounds; ++i)
        {
            Physics.Raycast(V(0, 0, 0), V(0, 0, 1), out kept[i], 100.0f);
            lists.Add(Physics.RaycastAll(V(0, 0, 0), V(0, 0, 1), 100.0f));
            garbage.Add(new byte[256]);
            if (i % 16 == 0)
                GC.Collect();
        }
        GC.Collect();
        int good = 0;
        for (int i = 0; i < rounds; ++i)
            if (ReferenceEquals(kept[i].collider, target) && lists[i].Length == 1 && ReferenceEquals(lists[i][0].collider, target))
                ++good;
        return good + "/" + rounds;
    }

    // The shared material stays shared; `material` switches the collider to
    // its own copy once.
    public static string Materials()
    {
        var shared = new PhysicMaterial("ice");
        shared.dynamicFriction = 0.05f;
        s_Made.Add(shared);
        var first = Make("first", V(0, 50, 0)).AddComponent<BoxCollider>();
        var second = Make("second", V(0, 60, 0)).AddComponent<BoxCollider>();
        first.sharedMaterial = shared;
        second.sharedMaterial = shared;
        bool sharedStays = ReferenceEquals(second.sharedMaterial, shared);
        PhysicMaterial own = first.material;
        PhysicMaterial ownAgain = first.material;
        var bare = Make("bare", V(0, 70, 0)).AddComponent<SphereCollider>();
        bool bareNone = bare.sharedMaterial == null;
        PhysicMaterial fresh = bare.material;
        return sharedStays + " " + (own != shared) + " " + own.name + " " + F(own.dynamicFriction) + " " + ReferenceEquals(own, ownAgain) + " " +
               ReferenceEquals(first.sharedMaterial, own) + " " + ReferenceEquals(second.sharedMaterial, shared) + " | " + bareNone + " " +
               (fresh != null ? fresh.name : "null") + " " + ReferenceEquals(bare.sharedMaterial, fresh);
    }

    // Physics settings, the three inert members included.
    public static string Settings()
    {
        Physics.minPenetrationForPenalty = 3;
        Physics.maxAngularVelocity = 4;
        Physics.penetrationPenaltyForce = 5;
        Vector3 gravity = Physics.gravity;
        Physics.gravity = V(0, -3, 0);
        string seen = F(Physics.minPenetrationForPenalty) + " " + F(Physics.maxAngularVelocity) + " " + F(Physics.penetrationPenaltyForce) + " " +
                      F(Physics.gravity.y);
        Physics.gravity = gravity;
        Physics.IgnoreLayerCollision(8, 9, true);
        seen += " " + Physics.GetIgnoreLayerCollision(9, 8);
        Physics.IgnoreLayerCollision(8, 9, false);
        return seen + " " + Physics.GetIgnoreLayerCollision(9, 8);
    }

    // Ignoring a pair with a missing collider raises; a live pair does not.
    public static string IgnorePairs()
    {
        var a = Make("a", V(0, 80, 0)).AddComponent<BoxCollider>();
        var b = Make("b", V(0, 80, 0)).AddComponent<SphereCollider>();
        var c = Make("c", V(0, 80, 0)).AddComponent<SphereCollider>();
        OrvikEngine.Object.DestroyImmediate(c.gameObject);
        return Try(() => Physics.IgnoreCollision(a, b)) + ";" + Try(() => Physics.IgnoreCollision(a, c)) + ";" +
               Try(() => Physics.IgnoreCollision(c, a)) + ";" + Try(() => Physics.IgnoreCollision(a, null));
    }

    public static Cloth NewCloth()
    {
        return Make("cloth", V(0, 0, 0)).AddComponent<Cloth>();
    }

    // The cloth's float flags, its inert self collision, and its arrays.
    public static string ClothFlags(Cloth cloth)
    {
        cloth.useContinuousCollision = 0.5f;
        float on = cloth.useContinuousCollision;
        cloth.useContinuousCollision = 0.0f;
        float off = cloth.useContinuousCollision;
        cloth.useVirtualParticles = -2.0f;
        cloth.selfCollision = true;
        return F(on) + " " + F(off) + " " + F(cloth.useVirtualParticles) + " " + cloth.selfCollision + " " + cloth.vertices.Length + " " +
               cloth.normals.Length;
    }

    // Coefficients of the wrong count are refused; the stored ones read back.
    public static string ClothCoefficients(Cloth cloth)
    {
        ClothSkinningCoefficient[] stored = cloth.coefficients;
        var shorter = new ClothSkinningCoefficient[stored.Length - 1];
        for (int i = 0; i < shorter.Length; ++i)
            shorter[i].maxDistance = 100 + i;
        cloth.coefficients = shorter;
        ClothSkinningCoefficient[] after = cloth.coefficients;
        return stored.Length + " " + F(stored[1].maxDistance) + " " + F(stored[1].collisionSphereDistance) + " " + after.Length + " " +
               F(after[0].maxDistance);
    }

    // Capsule and sphere lists with null and destroyed elements.
    public static string ClothColliders(Cloth cloth)
    {
        var capsule = Make("capsule", V(0, 0, 0)).AddComponent<CapsuleCollider>();
        var dead = Make("dead capsule", V(0, 0, 0)).AddComponent<CapsuleCollider>();
        var sphere = Make("sphere", V(0, 0, 0)).AddComponent<SphereCollider>();
        OrvikEngine.Object.DestroyImmediate(dead.gameObject);
        cloth.capsuleColliders = new CapsuleCollider[] { capsule, null, dead };
        cloth.sphereColliders = new ClothSphereColliderPair[] { new ClothSphereColliderPair(sphere, null) };
        CapsuleCollider[] capsules = cloth.capsuleColliders;
        ClothSphereColliderPair[] pairs = cloth.sphereColliders;
        return capsules.Length + " " + ReferenceEquals(capsules[0], capsule) + " " + (capsules[1] == null) + " " + (capsules[2] == null) + " " +
               pairs.Length + " " + ReferenceEquals(pairs[0].first, sphere) + " " + (pairs[0].second == null) + " " +
               Try(() => cloth.capsuleColliders = null) + " " + Try(() => cloth.sphereColliders = null);
    }

    // A destroyed cloth: the null-array messages come first, self collision
    // answers without looking.
    public static string DestroyedCloth()
    {
        Cloth cloth = NewCloth();
        OrvikEngine.Object.DestroyImmediate(cloth.gameObject);
        bool self = true;
        return Try(() => cloth.capsuleColliders = null) + ";" + Try(() => cloth.sphereColliders = null) + ";" +
               Try(() => cloth.capsuleColliders = new CapsuleCollider[0]) + ";" + Try(() => self = cloth.selfCollision) + " " + self + ";" +
               Try(() => cloth.selfCollision = true);
    }

    // A wheel with nothing below: no ground hit, the record left as it was.
    public static string WheelInTheAir()
    {
        GameObject car = Make("car", V(0, 500, 0));
        car.AddComponent<Rigidbody>();
        var wheel = car.AddComponent<WheelCollider>();
        var hit = new WheelHit { force = 7.0f, point = V(1, 2, 3) };
        bool grounded = wheel.GetGroundHit(out hit);
        Vector3 position;
        Quaternion rotation;
        wheel.GetWorldPose(out position, out rotation);
        return grounded + " " + F(hit.force) + " " + F(hit.point.z) + " " + (hit.collider == null) + " " + wheel.isGrounded + " " + F(position.y);
    }

    // A car on a ground box, its first wheel handed back.
    public static WheelCollider GroundedCar()
    {
        GameObject ground = Make("wheel ground", V(0, 99.5f, 0));
        ground.AddComponent<BoxCollider>().size = V(50, 1, 50);
        GameObject car = Make("wheel car", V(0, 100.6f, 0));
        car.AddComponent<BoxCollider>().size = V(2, 0.5f, 4);
        car.AddComponent<Rigidbody>().mass = 400;
        WheelCollider first = null;
        for (int i = 0; i < 4; ++i)
        {
            GameObject wheel = Make("wheel " + i, V(0, 0, 0));
            wheel.transform.parent = car.transform;
            wheel.transform.localPosition = V(i % 2 == 0 ? -0.9f : 0.9f, -0.3f, i < 2 ? 1.5f : -1.5f);
            var collider = wheel.AddComponent<WheelCollider>();
            collider.radius = 0.35f;
            if (first == null)
                first = collider;
        }
        return first;
    }

    // Ground hits kept in managed memory while the collector runs: each
    // keeps naming the ground's live collider.
    public static string GroundHits(WheelCollider wheel, int rounds)
    {
        var kept = new WheelHit[rounds];
        var garbage = new List<byte[]>();
        int grounded = 0;
        for (int i = 0; i < rounds; ++i)
        {
            if (wheel.GetGroundHit(out kept[i]))
                ++grounded;
            garbage.Add(new byte[256]);
            if (i % 16 == 0)
                GC.Collect();
        }
        GC.Collect();
        int named = 0;
        foreach (WheelHit hit in kept)
            if (hit.collider != null && hit.collider.gameObject.name == "wheel ground")
                ++named;
        return grounded + " " + named + " " + F(kept[0].normal.y) + " " + (kept[0].force > 0) + " " + wheel.isGrounded;
    }

    // A motor and limits read and written back unchanged.
    public static void RoundTripHinge(HingeJoint hinge)
    {
        JointMotor motor = hinge.motor;
        hinge.motor = motor;
        JointLimits limits = hinge.limits;
        hinge.limits = limits;
    }

    public static string Motor(HingeJoint hinge)
    {
        JointMotor motor = hinge.motor;
        return F(motor.targetVelocity) + " " + F(motor.force) + " " + motor.freeSpin;
    }

    // The collider an instance ID names, through the contact record's lookup.
    public static Collider ColliderFromInstanceId(int instanceID)
    {
        MethodInfo lookup = typeof(ContactPoint).GetMethod("ColliderFromInstanceId", BindingFlags.NonPublic | BindingFlags.Static);
        return (Collider)lookup.Invoke(null, new object[] { instanceID });
    }

    // The blittable records' sizes and field offsets as the runtime lays them out.
    public static string Layouts()
    {
        var seen = new List<string>();
        foreach (Type type in new Type[] { typeof(JointMotor), typeof(JointSpring), typeof(JointLimits), typeof(SoftJointLimit),
                                           typeof(SoftJointLimitSpring), typeof(JointDrive), typeof(WheelFrictionCurve),
                                           typeof(ClothSkinningCoefficient) })
        {
            var fields = new List<string>();
            foreach (FieldInfo field in type.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
                fields.Add(Marshal.OffsetOf(type, field.Name).ToString());
            seen.Add(type.Name + " " + Marshal.SizeOf(type) + " " + string.Join(",", fields.ToArray()));
        }
        return string.Join(";", seen.ToArray());
    }

    // One property of each kind per class written and read back on live
    // components: each getter reads what its setter wrote (after the
    // component's own rules), so no call reaches another class's field.
    public static string LiveRoundTrips()
    {
        GameObject go = Make("live", V(0, 300, 0));
        var body = go.AddComponent<Rigidbody>();
        var box = go.AddComponent<BoxCollider>();
        var hinge = go.AddComponent<HingeJoint>();
        var force = go.AddComponent<ConstantForce>();
        GameObject other = Make("live other", V(5, 300, 0));
        var otherBody = other.AddComponent<Rigidbody>();
        var sphere = other.AddComponent<SphereCollider>();
        var spring = other.AddComponent<SpringJoint>();
        GameObject third = Make("live third", V(10, 300, 0));
        third.AddComponent<Rigidbody>();
        var capsule = third.AddComponent<CapsuleCollider>();
        var character = third.AddComponent<CharacterJoint>();
        var configurable = third.AddComponent<ConfigurableJoint>();
        var controller = Make("live controller", V(20, 300, 0)).AddComponent<CharacterController>();
        var material = new PhysicMaterial("live");
        s_Made.Add(material);
        var seen = new List<string>();
        body.drag = 0.25f; body.angularDrag = 0.5f; body.mass = 3; body.isKinematic = true; body.isKinematic = false;
        body.collisionDetectionMode = CollisionDetectionMode.Continuous; body.solverIterationCount = 9; body.sleepThreshold = 0.125f;
        body.maxAngularVelocity = 11; body.detectCollisions = false; body.centerOfMass = V(0, 0.5f, 0);
        seen.Add("body " + F(body.drag) + " " + F(body.angularDrag) + " " + F(body.mass) + " " + body.isKinematic + " " +
                 body.collisionDetectionMode + " " + body.solverIterationCount + " " + F(body.sleepThreshold) + " " + F(body.maxAngularVelocity) +
                 " " + body.detectCollisions + " " + F(body.centerOfMass.y) + " " + F(body.sleepVelocity) + " " + body.useConeFriction);
        box.size = V(2, 3, 4); box.center = V(0, 1, 0); box.isTrigger = true; box.contactOffset = 0.05f;
        seen.Add("box " + F(box.size.y) + " " + F(box.center.y) + " " + box.isTrigger + " " + F(box.contactOffset) + " " +
                 ReferenceEquals(box.attachedRigidbody, body) + " " + box.enabled);
        hinge.connectedBody = otherBody; hinge.axis = V(0, 0, 1); hinge.anchor = V(0, 1, 0); hinge.breakForce = 100; hinge.enableCollision = true;
        hinge.useLimits = true; hinge.spring = new JointSpring { spring = 5, damper = 1, targetPosition = 10 };
        seen.Add("hinge " + ReferenceEquals(hinge.connectedBody, otherBody) + " " + F(hinge.axis.z) + " " + F(hinge.anchor.y) + " " +
                 F(hinge.breakForce) + " " + hinge.enableCollision + " " + hinge.useLimits + " " + F(hinge.spring.spring) + " " + hinge.useSpring);
        force.force = V(1, 0, 0); force.relativeTorque = V(0, 0, 3);
        seen.Add("force " + F(force.force.x) + " " + F(force.relativeTorque.z) + " " + F(force.torque.z));
        sphere.radius = 0.75f; sphere.center = V(0, 0, 2);
        spring.spring = 40; spring.damper = 2; spring.minDistance = 0.5f; spring.maxDistance = 1.5f;
        seen.Add("sphere " + F(sphere.radius) + " " + F(sphere.center.z) + " spring " + F(spring.spring) + " " + F(spring.damper) + " " +
                 F(spring.minDistance) + " " + F(spring.maxDistance));
        capsule.radius = 0.3f; capsule.height = 3; capsule.direction = 2;
        var twist = new SoftJointLimit { limit = -20 };
        character.lowTwistLimit = twist; character.swingAxis = V(1, 0, 0); character.projectionDistance = 0.2f;
        configurable.xMotion = JointMotion.Limited; configurable.angularZMotion = JointMotion.Free;
        configurable.linearLimit = new SoftJointLimit { limit = 2 }; configurable.rotationDriveMode = RotationDriveMode.Slerp;
        configurable.targetRotation = new Quaternion { x = 0, y = 0, z = 0, w = 1 }; configurable.swapBodies = true;
        configurable.slerpDrive = new JointDrive { mode = 1, positionSpring = 7, maximumForce = 9 };
        seen.Add("capsule " + F(capsule.radius) + " " + F(capsule.height) + " " + capsule.direction + " character " +
                 F(character.lowTwistLimit.limit) + " " + F(character.swingAxis.x) + " " + F(character.projectionDistance) + " configurable " +
                 configurable.xMotion + " " + configurable.angularZMotion + " " + configurable.yMotion + " " + F(configurable.linearLimit.limit) +
                 " " + configurable.rotationDriveMode + " " + F(configurable.targetRotation.w) + " " + configurable.swapBodies + " " +
                 F(configurable.slerpDrive.positionSpring) + " " + F(configurable.slerpDrive.maximumForce));
        controller.radius = 0.4f; controller.height = 2.5f; controller.slopeLimit = 30; controller.stepOffset = 0.2f; controller.center = V(0, 1, 0);
        seen.Add("controller " + F(controller.radius) + " " + F(controller.height) + " " + F(controller.slopeLimit) + " " + F(controller.stepOffset) +
                 " " + F(controller.center.y) + " " + controller.isGrounded + " " + controller.collisionFlags);
        material.dynamicFriction = 0.3f; material.staticFriction = 0.4f; material.bounciness = 0.5f;
        material.frictionCombine = PhysicMaterialCombine.Maximum; material.bounceCombine = PhysicMaterialCombine.Multiply;
        material.frictionDirection2 = V(0, 1, 0);
        seen.Add("material " + material.name + " " + F(material.dynamicFriction) + " " + F(material.staticFriction) + " " + F(material.bounciness) +
                 " " + material.frictionCombine + " " + material.bounceCombine + " " + F(material.frictionDirection2.y));
        return string.Join(" | ", seen.ToArray());
    }

    // A body driven from a script: forces, placement and the sleep calls.
    public static string Body()
    {
        var body = Make("body", V(0, 200, 0)).AddComponent<Rigidbody>();
        body.gameObject.AddComponent<BoxCollider>();
        body.mass = 2;
        body.useGravity = false;
        body.AddForce(V(0, 0, 4), ForceMode.VelocityChange);
        body.position = V(1, 200, 0);
        body.interpolation = RigidbodyInterpolation.Interpolate;
        body.constraints = RigidbodyConstraints.FreezeRotationX;
        return F(body.mass) + " " + body.useGravity + " " + F(body.velocity.z) + " " + F(body.position.x) + " " + body.interpolation + " " +
               body.constraints + " " + body.freezeRotation;
    }
}
