using System;
using System.Collections.Generic;
using System.Globalization;
using OrvikEngine;

// The legacy particle components as a script drives them: each probe reports
// what it saw as text or hands back what the native test looks at; Clear
// removes what the probes made.
public static class LegacyParticleProbes
{
    static readonly List<OrvikEngine.Object> s_Made = new List<OrvikEngine.Object>();

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (NullReferenceException e) { return "NullReferenceException[" + e.Message + "]"; }
        catch (Exception e) { return e.GetType().FullName + "[" + e.Message + "]"; }
    }

    static string F(float value) { return value.ToString("0.###", CultureInfo.InvariantCulture); }

    static Vector3 V(float x, float y, float z) { return new Vector3 { x = x, y = y, z = z }; }

    static Color C(float r, float g, float b, float a) { return new Color { r = r, g = g, b = b, a = a }; }

    public static void Clear()
    {
        foreach (OrvikEngine.Object made in s_Made)
            if (made != null)
                OrvikEngine.Object.DestroyImmediate(made);
        s_Made.Clear();
    }

    // An effect of an ellipsoid emitter, an animator and a renderer that
    // emits only when asked.
    public static GameObject NewEffect()
    {
        var go = new GameObject("script legacy particles");
        s_Made.Add(go);
        go.AddComponent("EllipsoidParticleEmitter");
        go.AddComponent("ParticleAnimator");
        go.AddComponent("ParticleRenderer");
        go.GetComponent<ParticleEmitter>().emit = false;
        return go;
    }

    static ParticleEmitter EmitterOf(GameObject go) { return go.GetComponent<ParticleEmitter>(); }

    static Particle P(float energy)
    {
        return new Particle { position = V(1, 2, 3), velocity = V(0, 1, 0), size = 1, rotation = 90, angularVelocity = 45, energy = energy, startEnergy = 2, color = C(0.5f, 0.2f, 1, 1) };
    }

    static Particle[] Many(int count)
    {
        var particles = new Particle[count];
        for (int i = 0; i < count; ++i)
            particles[i] = P(1);
        return particles;
    }

    // Particles without energy are dropped; what is read back is in degrees
    // and in 1/255 steps of colour.
    public static string ParticlesRoundTrip()
    {
        ParticleEmitter emitter = EmitterOf(NewEffect());
        emitter.particles = new[] { P(0), P(1.5f), P(-1) };
        Particle[] back = emitter.particles;
        Particle p = back[0];
        string text = back.Length + " " + emitter.particleCount + ": " + F(p.position.y) + " " + F(p.rotation) + " " + F(p.angularVelocity) + " " + F(p.energy) + " " +
                      F(p.startEnergy) + " " + F(p.color.r) + " " + F(p.color.g) + " " + F(p.color.b);
        emitter.particles = null;
        return text + "; null " + emitter.particleCount + " " + emitter.particles.Length;
    }

    // Assigns the number of particles; the count kept.
    public static int Assign(GameObject go, int count)
    {
        ParticleEmitter emitter = EmitterOf(go);
        emitter.particles = Many(count);
        return emitter.particleCount;
    }

    public static void EmitCount(GameObject go, int count) { EmitterOf(go).Emit(count); }

    // One explicit particle on top of what the emitter holds; the count after.
    public static int EmitOne(GameObject go)
    {
        ParticleEmitter emitter = EmitterOf(go);
        emitter.Emit(V(0, 0, 0), V(0, 1, 0), 0.5f, 3, C(1, 0, 0, 1));
        return emitter.particleCount;
    }

    // The explicit particle as the emitter keeps it.
    public static string EmitExplicit()
    {
        ParticleEmitter emitter = EmitterOf(NewEffect());
        emitter.Emit(V(4, 5, 6), V(0, 1, 0), 0.5f, 3, C(2, 0.5f, -1, 1), 30, 60);
        Particle p = emitter.particles[0];
        return emitter.particleCount + ": " + F(p.position.x) + " " + F(p.size) + " " + F(p.energy) + " " + F(p.rotation) + " " + F(p.angularVelocity) + " " + F(p.color.r) +
               " " + F(p.color.g) + " " + F(p.color.b);
    }

    // Which setters clamp at zero and which store what they are given.
    public static string Clamps()
    {
        ParticleEmitter emitter = EmitterOf(NewEffect());
        emitter.minSize = -1; emitter.maxSize = -1; emitter.minEnergy = -1; emitter.maxEnergy = -1; emitter.minEmission = -1; emitter.maxEmission = -1;
        emitter.rndAngularVelocity = -1; emitter.emitterVelocityScale = -1; emitter.angularVelocity = -1;
        var animator = emitter.GetComponent<ParticleAnimator>();
        animator.damping = 3; animator.sizeGrow = -2;
        var renderer = emitter.GetComponent<ParticleRenderer>();
        renderer.maxParticleSize = -4; renderer.particleRenderMode = (ParticleRenderMode)9;
        return F(emitter.minSize) + " " + F(emitter.maxSize) + " " + F(emitter.minEnergy) + " " + F(emitter.maxEnergy) + " " + F(emitter.minEmission) + " " + F(emitter.maxEmission) +
               " " + F(emitter.rndAngularVelocity) + " | " + F(emitter.emitterVelocityScale) + " " + F(emitter.angularVelocity) + " " + F(animator.damping) + " " +
               F(animator.sizeGrow) + " " + F(renderer.maxParticleSize) + " " + (int)renderer.particleRenderMode;
    }

    // The emitter emitting at 100 a second, its game object moved to x = 3.
    public static GameObject EmittingEffect()
    {
        GameObject go = NewEffect();
        ParticleEmitter emitter = EmitterOf(go);
        emitter.useWorldSpace = true;
        emitter.minEmission = emitter.maxEmission = 100;
        emitter.minEnergy = emitter.maxEnergy = 5;
        emitter.emit = true;
        go.transform.position = V(3, 0, 0);
        return go;
    }

    // Simulate on a disabled emitter, on an inactive game object, then on
    // an enabled one: the counts after each.
    public static string SimulateWhenOff()
    {
        GameObject go = EmittingEffect();
        ParticleEmitter emitter = EmitterOf(go);
        emitter.enabled = false;
        emitter.Simulate(1);
        int disabled = emitter.particleCount;
        bool readDisabled = emitter.enabled;
        emitter.enabled = true;
        go.SetActive(false);
        emitter.Simulate(1);
        int inactive = emitter.particleCount;
        go.SetActive(true);
        emitter.Simulate(1);
        return disabled + " " + readDisabled + " " + inactive + " " + (emitter.particleCount > 0 ? "emits" : "nothing");
    }

    public static void SetAutodestruct(GameObject go, int on) { go.GetComponent<ParticleAnimator>().autodestruct = on != 0; }

    // Gives the emitter a particle and runs one update.
    public static void SimulateWithParticles(GameObject go)
    {
        ParticleEmitter emitter = EmitterOf(go);
        emitter.particles = new[] { P(5) };
        emitter.Simulate(0.01f);
    }

    static string Keys(Color[] colors)
    {
        var parts = new List<string>();
        foreach (Color c in colors)
            parts.Add(F(c.r) + "," + F(c.g) + "," + F(c.b) + "," + F(c.a));
        return string.Join(" ", parts.ToArray());
    }

    // The colour checks in their order; nothing changes on a refused array.
    public static string ColorAnimationChecks()
    {
        GameObject go = NewEffect();
        var animator = go.GetComponent<ParticleAnimator>();
        animator.colorAnimation = new[] { C(1, 0, 0, 1), C(0, 1, 0, 1), C(0, 0, 1, 1), C(1, 1, 1, 0.5f), C(2, -1, 0.2f, 0) };
        string before = Keys(animator.colorAnimation);
        var seen = new List<string> { before };
        seen.Add(Try(() => animator.colorAnimation = null));
        seen.Add(Try(() => animator.colorAnimation = new Color[4]));
        seen.Add(Keys(animator.colorAnimation) == before ? "unchanged" : "changed");
        OrvikEngine.Object.DestroyImmediate(animator);
        seen.Add(Try(() => animator.colorAnimation = null));
        seen.Add(Try(() => animator.colorAnimation = new Color[4]));
        seen.Add(Try(() => animator.colorAnimation = new Color[5]));
        return string.Join("; ", seen.ToArray());
    }

    static string Rects(Rect[] rects)
    {
        var parts = new List<string>();
        foreach (Rect r in rects)
            parts.Add(F(r.x) + "," + F(r.y) + "," + F(r.width) + "," + F(r.height));
        return rects.Length + "[" + string.Join(" ", parts.ToArray()) + "]";
    }

    // The texture-sheet frames as the renderer builds and takes them.
    public static string UVTiles()
    {
        var renderer = NewEffect().GetComponent<ParticleRenderer>();
        var seen = new List<string> { Rects(renderer.uvTiles) };
        renderer.uvAnimationXTile = 2;
        renderer.uvAnimationYTile = 2;
        renderer.uvAnimationCycles = 3;
        seen.Add(renderer.uvAnimationXTile + "x" + renderer.uvAnimationYTile + "x" + F(renderer.uvAnimationCycles) + " " + Rects(renderer.uvTiles));
        seen.Add(Try(() => renderer.uvTiles = null));
        renderer.uvTiles = new[] { new Rect { x = 0.5f, y = 0, width = 0.5f, height = 1 } };
        seen.Add(Rects(renderer.uvTiles));
        renderer.uvTiles = new Rect[0];
        seen.Add(Rects(renderer.uvTiles));
        return string.Join("; ", seen.ToArray());
    }

    // A sample of each component's calls once the components are gone.
    public static string CallsOnDestroyed()
    {
        GameObject go = NewEffect();
        ParticleEmitter emitter = EmitterOf(go);
        var animator = go.GetComponent<ParticleAnimator>();
        var renderer = go.GetComponent<ParticleRenderer>();
        OrvikEngine.Object.DestroyImmediate(go);
        float f = 0; Vector3 v; Particle[] p; Color[] c; Rect[] r; int n = 0; bool b = false;
        var calls = new List<Action>
        {
            () => b = emitter.emit, () => emitter.minSize = 1, () => v = emitter.worldVelocity, () => emitter.rndVelocity = V(1, 1, 1),
            () => p = emitter.particles, () => emitter.particles = null, () => n = emitter.particleCount, () => emitter.ClearParticles(),
            () => emitter.Emit(1), () => emitter.Emit(V(0, 0, 0), V(0, 0, 0), 1, 1, C(1, 1, 1, 1)), () => emitter.Simulate(1), () => b = emitter.enabled,
            () => b = animator.doesAnimateColor, () => animator.force = V(0, 1, 0), () => f = animator.damping, () => b = animator.autodestruct,
            () => c = animator.colorAnimation,
            () => n = (int)renderer.particleRenderMode, () => renderer.lengthScale = 2, () => n = renderer.uvAnimationXTile, () => r = renderer.uvTiles,
            () => renderer.uvTiles = new Rect[1],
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
}
