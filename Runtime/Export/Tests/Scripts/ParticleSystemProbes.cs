using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.InteropServices;
using OrvikEngine;

// The particle system as a script drives it: each probe reports what it saw
// as text or hands back what the native test looks at; Clear removes what the
// probes made.
public static class ParticleSystemProbes
{
    static readonly List<OrvikEngine.Object> s_Made = new List<OrvikEngine.Object>();

    // A bool whose byte the probe chooses.
    [StructLayout(LayoutKind.Explicit)]
    struct RawBool
    {
        [FieldOffset(0)] public byte raw;
        [FieldOffset(0)] public bool value;
    }

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (NullReferenceException e) { return "NullReferenceException[" + e.Message + "]"; }
        catch (Exception e) { return e.GetType().FullName + "[" + e.Message + "]"; }
    }

    static string F(float value) { return value.ToString("0.###", CultureInfo.InvariantCulture); }

    static Vector3 V(float x, float y, float z) { return new Vector3 { x = x, y = y, z = z }; }

    public static void Clear()
    {
        foreach (OrvikEngine.Object made in s_Made)
            if (made != null)
                OrvikEngine.Object.DestroyImmediate(made);
        s_Made.Clear();
    }

    // A stopped, empty system that emits nothing by itself.
    public static ParticleSystem NewSystem()
    {
        var go = new GameObject("script particles");
        s_Made.Add(go);
        var system = go.AddComponent<ParticleSystem>();
        system.enableEmission = false;
        system.Stop();
        system.Clear();
        return system;
    }

    // Records of particles living five seconds, the i-th at x = i.
    static ParticleSystemParticle[] Records(int count)
    {
        var records = new ParticleSystemParticle[count];
        for (int i = 0; i < count; ++i)
        {
            records[i].position = V(i, 0, 0);
            records[i].size = 1;
            records[i].lifetime = 5;
            records[i].startLifetime = 5;
            records[i].color = new Color32 { r = 255, g = 255, b = 255, a = 255 };
        }
        return records;
    }

    // SetParticles of ten records with each size: the counts the system holds.
    public static string SetParticlesSizes()
    {
        ParticleSystem system = NewSystem();
        var seen = new List<string>();
        foreach (int size in new[] { -1, 4, 25, 0 })
        {
            system.SetParticles(Records(10), size);
            seen.Add(size + ":" + system.particleCount);
        }
        system.SetParticles(null, 3);
        seen.Add("null:" + system.particleCount);
        return string.Join(" ", seen.ToArray());
    }

    // GetParticles of a longer array than the system holds, then of null.
    public static string GetParticlesFills()
    {
        ParticleSystem system = NewSystem();
        system.SetParticles(Records(30), -1);
        var into = new ParticleSystemParticle[100];
        for (int i = 0; i < into.Length; ++i)
            into[i].size = -7;
        int copied = system.GetParticles(into);
        int filled = 0;
        for (int i = 0; i < 30; ++i)
            if (into[i].position.x == i && into[i].size == 1 && into[i].lifetime == 5)
                ++filled;
        int untouched = 0;
        for (int i = 30; i < into.Length; ++i)
            if (into[i].size == -7)
                ++untouched;
        var shorter = new ParticleSystemParticle[4];
        return copied + " filled " + filled + " untouched " + untouched + "; short " + system.GetParticles(shorter) + " last x " + F(shorter[3].position.x) +
               "; null " + system.GetParticles(null);
    }

    // Bools as bytes: 2 is true, 0 false.
    public static string LoopFromBytes()
    {
        ParticleSystem system = NewSystem();
        var seen = new List<string>();
        foreach (byte raw in new byte[] { 2, 0, 255 })
        {
            var b = new RawBool { raw = raw };
            system.loop = b.value;
            seen.Add(raw + ":" + system.loop);
        }
        return string.Join(" ", seen.ToArray());
    }

    // Every call of a system whose component is gone; the results, counted.
    public static string EveryCallOnDestroyed(ParticleSystem system)
    {
        float f = 0; bool b = false; int n = 0; uint u = 0; Color c;
        var calls = new List<Action>
        {
            () => f = system.startDelay, () => system.startDelay = 1, () => b = system.isPlaying, () => b = system.isStopped,
            () => b = system.isPaused, () => b = system.loop, () => system.loop = true, () => b = system.playOnAwake,
            () => system.playOnAwake = true, () => f = system.time, () => system.time = 1, () => f = system.duration,
            () => f = system.playbackSpeed, () => system.playbackSpeed = 2, () => n = system.particleCount,
            () => n = system.safeCollisionEventSize, () => b = system.enableEmission, () => system.enableEmission = true,
            () => f = system.emissionRate, () => system.emissionRate = 3, () => f = system.startSpeed, () => system.startSpeed = 1,
            () => f = system.startSize, () => system.startSize = 1, () => c = system.startColor, () => system.startColor = new Color(),
            () => f = system.startRotation, () => system.startRotation = 1, () => f = system.startLifetime,
            () => system.startLifetime = 1, () => f = system.gravityModifier, () => system.gravityModifier = 1,
            () => n = system.maxParticles, () => system.maxParticles = 1, () => n = (int)system.simulationSpace,
            () => system.simulationSpace = ParticleSystemSimulationSpace.World, () => u = system.randomSeed, () => system.randomSeed = 1,
            () => system.SetParticles(Records(1), -1), () => n = system.GetParticles(new ParticleSystemParticle[1]), () => system.Simulate(1),
            () => system.Play(), () => system.Stop(), () => system.Pause(), () => system.Clear(), () => b = system.IsAlive(),
            () => system.Emit(1), () => system.Emit(Records(1)[0]), () => n = system.GetCollisionEvents(null, null),
        };
        var counts = new SortedDictionary<string, int>();
        foreach (Action call in calls)
        {
            string result = Try(call);
            counts[result] = counts.ContainsKey(result) ? counts[result] + 1 : 1;
        }
        var seen = new List<string>();
        foreach (KeyValuePair<string, int> entry in counts)
            seen.Add(entry.Value + " " + entry.Key);
        return string.Join("; ", seen.ToArray());
    }

    public static string StartColorInBytes()
    {
        ParticleSystem system = NewSystem();
        system.startColor = new Color { r = 0.5f, g = 1.2f, b = -1, a = 0.25f };
        Color c = system.startColor;
        return F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a);
    }

    public static ParticleSystem WorldSpace()
    {
        ParticleSystem system = NewSystem();
        system.simulationSpace = ParticleSystemSimulationSpace.World;
        return system;
    }

    // A negative limit reads back as set and lets nothing be emitted.
    public static string NegativeLimit()
    {
        ParticleSystem system = NewSystem();
        system.maxParticles = -5;
        system.Play();
        system.Emit(10);
        return system.maxParticles + " " + system.particleCount + " " + system.simulationSpace;
    }

    // NaN times, then the system is played and emits as usual.
    public static string NaNTimes()
    {
        ParticleSystem system = NewSystem();
        system.Simulate(float.NaN);
        system.Simulate(float.NaN, false);
        system.time = float.NaN;
        bool nanTime = float.IsNaN(system.time);
        system.time = 0;
        system.Play();
        system.Emit(5);
        return nanTime + " " + system.particleCount + " " + system.isPlaying;
    }

    // A system that plays and emits on its own, for a frame's jobs.
    public static ParticleSystem EmittingSystem()
    {
        ParticleSystem system = NewSystem();
        system.enableEmission = true;
        system.emissionRate = 1000;
        system.Play();
        return system;
    }

    // The calls that read the collision events without a wait.
    public static string CollisionCountsUnsynced(ParticleSystem system)
    {
        MethodInfo safe = typeof(ParticleSystem).Assembly.GetType("OrvikEngine.ParticleSystemExtensionsImpl")
                              .GetMethod("GetSafeCollisionEventSize", BindingFlags.Static | BindingFlags.NonPublic);
        int viaExtension = (int)safe.Invoke(null, new object[] { system });
        return system.safeCollisionEventSize + " " + viaExtension + " " + system.GetCollisionEvents(system.gameObject, new ParticleCollisionEvent[1]);
    }

    public static int ParticleCount(ParticleSystem system) { return system.particleCount; }

    // The first event with the other object, into a one-element array.
    public static string FirstCollision(ParticleSystem system, GameObject other)
    {
        var events = new ParticleCollisionEvent[1];
        int written = system.GetCollisionEvents(other, events);
        Vector3 p = events[0].intersection;
        Collider collider = events[0].collider;
        return written + " at " + F(p.x) + "," + F(p.y) + "," + F(p.z) + " by " + (collider != null ? collider.GetType().Name + " of " + collider.gameObject.name : "null") +
               "; null array " + system.GetCollisionEvents(other, null) + "; all " + system.GetCollisionEvents(other, new ParticleCollisionEvent[8]) +
               "; missing object " + Try(() => system.GetCollisionEvents(null, events));
    }

    // What an event naming the instance ID answers as its collider.
    public static Collider ColliderOf(int instanceID)
    {
        object boxed = new ParticleCollisionEvent();
        typeof(ParticleCollisionEvent).GetField("m_ColliderInstanceID", BindingFlags.Instance | BindingFlags.NonPublic).SetValue(boxed, instanceID);
        return ((ParticleCollisionEvent)boxed).collider;
    }

    // A mesh of one triangle.
    public static Mesh Triangle()
    {
        var mesh = new Mesh();
        mesh.vertices = new[] { V(0, 0, 0), V(1, 0, 0), V(0, 1, 0) };
        mesh.triangles = new[] { 0, 1, 2 };
        s_Made.Add(mesh);
        return mesh;
    }

    public static void SetMesh(ParticleSystemRenderer renderer, Mesh mesh) { renderer.mesh = mesh; }

    public static Mesh GetMesh(ParticleSystemRenderer renderer) { return renderer.mesh; }

    public static ParticleSystemRenderer RendererOf(ParticleSystem system) { return system.GetComponent<ParticleSystemRenderer>(); }

    // The renderer stores any value, meaningful or not.
    public static string RendererStoresAnything(ParticleSystemRenderer renderer)
    {
        renderer.renderMode = (ParticleSystemRenderMode)7;
        renderer.maxParticleSize = -3;
        renderer.lengthScale = 4;
        renderer.velocityScale = -1;
        renderer.cameraVelocityScale = 0.5f;
        return (int)renderer.renderMode + " " + F(renderer.maxParticleSize) + " " + F(renderer.lengthScale) + " " + F(renderer.velocityScale) + " " +
               F(renderer.cameraVelocityScale);
    }
}
