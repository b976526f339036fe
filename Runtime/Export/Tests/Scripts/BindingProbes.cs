using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using OrvikEngine;

// Calls the engine's bindings from C# and reports what happened as text, so
// that the native test sees what a script sees.
public static class BindingProbes
{
    // Every method and constructor of the engine assembly implemented as an
    // internal call, by its registered name.
    public static string[] DeclaredInternalCalls()
    {
        List<string> names = new List<string>();
        const BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly;
        foreach (Type type in typeof(OrvikEngine.Object).Assembly.GetTypes())
        {
            List<MethodBase> members = new List<MethodBase>();
            members.AddRange(type.GetMethods(all));
            members.AddRange(type.GetConstructors(all));
            foreach (MethodBase member in members)
            {
                if ((member.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                    names.Add(ClassName(type) + "::" + member.Name);
            }
        }
        return names.ToArray();
    }

    static string ClassName(Type type)
    {
        if (type.DeclaringType != null)
            return ClassName(type.DeclaringType) + "/" + type.Name;
        return string.IsNullOrEmpty(type.Namespace) ? type.Name : type.Namespace + "." + type.Name;
    }

    static string Describe(Exception e)
    {
        return e.GetType().FullName + ":" + e.Message;
    }

    // Members of a destroyed object raise System.NullReferenceException
    // with an empty message; its wrapper then reads instance ID 0.
    public static string UseDestroyedObject()
    {
        GameObject go = new GameObject("doomed");
        Transform transform = go.transform;
        OrvikEngine.Object.DestroyImmediate(go);
        string result = "";
        try { string n = go.name; result += "name:" + n; } catch (Exception e) { result += Describe(e); }
        try { Vector3 p = transform.position; result += "|position:" + p; } catch (Exception e) { result += "|" + Describe(e); }
        result += "|id:" + go.GetInstanceID();
        return result;
    }

    // The tag is checked before the game object: an undefined tag raises
    // even on a destroyed object.
    public static string CompareUndefinedTagOnDestroyed()
    {
        GameObject go = new GameObject("tagged");
        OrvikEngine.Object.DestroyImmediate(go);
        try { go.CompareTag("NoSuchTag"); return "no exception"; } catch (Exception e) { return Describe(e); }
    }

    public static string StructsRoundTrip()
    {
        GameObject parent = new GameObject("parent");
        GameObject child = new GameObject("child");
        child.transform.SetParent(parent.transform, false);
        parent.transform.position = new Vector3(1, 2, 3);
        child.transform.localPosition = new Vector3(0.5f, 0, 0);
        Quaternion q = new Quaternion { x = 0, y = 0.70710677f, z = 0, w = 0.70710677f };
        parent.transform.rotation = q;
        Quaternion back = parent.transform.rotation;
        return parent.transform.position + " " + child.transform.position + " " + (int)Math.Round(back.y * 10000) + " " + child.transform.parent.name +
            " " + parent.transform.TransformPoint(new Vector3(0.5f, 0, 0));
    }

    public static string ChildOutOfRange(int index)
    {
        GameObject go = new GameObject("lonely");
        try { go.transform.GetChild(index); return "no exception"; } catch (Exception e) { return Describe(e); }
    }

    // A type that is neither a script class nor an engine class is refused
    // with a warning and a null result.
    public static string AddComponentOfWrongType()
    {
        GameObject go = new GameObject("host");
        Component added = go.AddComponent(typeof(string));
        return (object)added == null ? "null" : "added";
    }

    public static string FindAndDestroy()
    {
        GameObject go = new GameObject("findme");
        GameObject found = GameObject.Find("findme");
        string result = (found == go) + " " + (object.ReferenceEquals(found, go));
        OrvikEngine.Object.DestroyImmediate(go);
        result += " " + (GameObject.Find("findme") == null);
        return result;
    }

    public static string RandomSeed()
    {
        OrvikEngine.Random.seed = 1;
        int first = OrvikEngine.Random.seed;
        OrvikEngine.Random.Range(0.0f, 1.0f);
        string result = first + " " + OrvikEngine.Random.seed + " " + OrvikEngine.Random.Range(7, 7);
        Vector3 p = OrvikEngine.Random.onUnitSphere;
        return result + " " + (int)Math.Round(Math.Sqrt(p.x * p.x + p.y * p.y + p.z * p.z) * 1000);
    }

    // Handing an object that has its wrapper to scripts again allocates nothing.
    public static long BytesForRepeatedTransformReads(int count)
    {
        GameObject go = new GameObject("wrapped");
        Transform first = go.transform;
        long before = GC.GetAllocatedBytesForCurrentThread();
        Transform last = null;
        for (int i = 0; i < count; ++i)
            last = go.transform;
        long after = GC.GetAllocatedBytesForCurrentThread();
        return object.ReferenceEquals(first, last) ? after - before : -1;
    }
}

// A script component for the behaviour probes.
public class ProbeBehaviour : ZeruVizorozud
{
    public static int s_Calls;
    public void Count(int step) { s_Calls += step; }
    public void Throw(int step) { throw new System.InvalidOperationException("listener failed"); }
}

public class ProbeAsset : ScriptableObject {}

public static class PlayerProbes
{
    static string Describe(Exception e) { return e.GetType().FullName + ":" + e.Message; }

    static ProbeBehaviour NewBehaviour() { return new GameObject("probe").AddComponent<ProbeBehaviour>(); }

    // Values read back after each setting, in ten-thousandths.
    public static string TimeSettings()
    {
        List<string> parts = new List<string>();
        Time.timeScale = 100.0f;
        parts.Add(((int)Time.timeScale).ToString());
        Time.timeScale = 100.5f;
        parts.Add(((int)Time.timeScale).ToString());
        Time.timeScale = -0.1f;
        parts.Add(((int)Time.timeScale).ToString());
        Time.timeScale = 1.0f;
        Time.fixedDeltaTime = 0.0f;
        parts.Add(((int)Math.Round(Time.fixedDeltaTime * 10000)).ToString());
        Time.fixedDeltaTime = 20.0f;
        parts.Add(((int)Math.Round(Time.fixedDeltaTime * 10000)).ToString());
        parts.Add((Time.maximumDeltaTime >= Time.fixedDeltaTime).ToString());
        Time.fixedDeltaTime = 0.02f;
        Time.maximumDeltaTime = 0.001f;
        parts.Add(((int)Math.Round(Time.maximumDeltaTime * 10000)).ToString());
        return string.Join(" ", parts.ToArray());
    }

    public static string Layers()
    {
        return "[" + LayerMask.LayerToName(31) + "][" + LayerMask.LayerToName(32) + "][" + LayerMask.LayerToName(-1) + "] " + LayerMask.NameToLayer("NoSuchLayer") + " " +
               LayerMask.NameToLayer(null);
    }

    public static string ApplicationState()
    {
        return Application.isPlaying + " " + Application.isEditor + " " + Application.isWebPlayer + " " + (int)Application.platform + " " +
               Application.orvikVersion + " " + (int)(Application.GetStreamProgressForLevel(-1) * 10) + " " +
               (int)(Application.GetStreamProgressForLevel("any") * 10) + " " + Application.streamedBytes + " " + (int)Application.internetReachability +
               " [" + Application.webSecurityHostUrl + "] " + Application.CanStreamedLevelBeLoaded(-1);
    }

    public static string BadRepeatRates()
    {
        ProbeBehaviour behaviour = NewBehaviour();
        List<string> parts = new List<string>();
        foreach (float rate in new float[] { 0.00001f, -1.0f, float.NaN })
        {
            try { behaviour.InvokeRepeating("Count", 1.0f, rate); parts.Add("scheduled"); } catch (Exception e) { parts.Add(Describe(e)); }
        }
        return string.Join("|", parts.ToArray());
    }

    public static string Coroutines()
    {
        ProbeBehaviour behaviour = NewBehaviour();
        List<string> parts = new List<string>();
        try { behaviour.StartCoroutine((string)null, null); parts.Add("started"); } catch (Exception e) { parts.Add(Describe(e)); }
        try { behaviour.StartCoroutine((System.Collections.IEnumerator)null); parts.Add("started"); } catch (Exception e) { parts.Add(Describe(e)); }
        try { behaviour.StopCoroutine((Coroutine)null); parts.Add("stopped"); } catch (Exception e) { parts.Add(Describe(e)); }
        return string.Join("|", parts.ToArray());
    }

    public static string CreateInstances()
    {
        ScriptableObject fromType = ScriptableObject.CreateInstance(typeof(ProbeAsset));
        ScriptableObject byName = ScriptableObject.CreateInstance("ProbeBehaviour");
        ScriptableObject missing = ScriptableObject.CreateInstance("NoSuchScript");
        return (fromType is ProbeAsset) + " " + (fromType.GetInstanceID() != 0) + " " + ((object)byName == null) + " " + ((object)missing == null);
    }

    // Three listeners, the middle one throwing: the third still runs.
    public static int WeakListeners()
    {
        ProbeBehaviour target = NewBehaviour();
        ProbeBehaviour.s_Calls = 0;
        Type type = typeof(ProbeBehaviour);
        IntPtr[] methods = { type.GetMethod("Count").MethodHandle.Value, type.GetMethod("Throw").MethodHandle.Value, type.GetMethod("Count").MethodHandle.Value };
        System.Runtime.InteropServices.GCHandle handle = System.Runtime.InteropServices.GCHandle.Alloc(methods);
        WeakListenerBindings.InvokeCallbacks(target, System.Runtime.InteropServices.GCHandle.ToIntPtr(handle), new object[] { 5 });
        WeakListenerBindings.InvokeCallbacks(null, System.Runtime.InteropServices.GCHandle.ToIntPtr(handle), new object[] { 100 });
        handle.Free();
        return ProbeBehaviour.s_Calls;
    }
}

public static class MathProbes
{
    static string Milli(float v) { return ((int)Math.Round(v * 1000)).ToString(); }
    static string Milli(Quaternion q) { return Milli(q.x) + "," + Milli(q.y) + "," + Milli(q.z) + "," + Milli(q.w); }

    public static string Powers()
    {
        return Mathf.ClosestPowerOfTwo(48) + " " + Mathf.ClosestPowerOfTwo(33) + " " + Mathf.ClosestPowerOfTwo(0) + " " + Mathf.NextPowerOfTwo(5) + " " +
               Mathf.NextPowerOfTwo(0) + " " + Mathf.NextPowerOfTwo(1) + " " + Mathf.IsPowerOfTwo(0) + " " + Mathf.IsPowerOfTwo(6);
    }

    public static string ColourSpaceAndHalves()
    {
        return Milli(Mathf.GammaToLinearSpace(1.0f)) + " " + Milli(Mathf.LinearToGammaSpace(-1.0f)) + " " + Milli(Mathf.HalfToFloat(0x3C00)) + " " +
               float.IsPositiveInfinity(Mathf.HalfToFloat(0x7C00)) + " " + (Mathf.HalfToFloat(0x0001) == (float)Math.Pow(2, -24)) + " " +
               Mathf.FloatToHalf(1.0f) + " " + Mathf.FloatToHalf(-2.0f) + " " + Milli(Mathf.PerlinNoise(0.5f, 0.5f) * 1.483f - 0.69f) + " " +
               Milli(Mathf.PerlinNoise(-1.5f, 2.5f) * 1.483f - 0.69f);
    }

    public static string Rotations()
    {
        Quaternion zeroAxis = Quaternion.AngleAxis(90.0f, new Vector3(0, 0, 0));
        Quaternion quarter = Quaternion.AngleAxis(90.0f, new Vector3(0, 2, 0));
        Quaternion look = Quaternion.LookRotation(new Vector3(0, 0, 0));
        Quaternion inverse = Quaternion.Inverse(new Quaternion(1, 2, 3, 4));
        return Milli(zeroAxis) + " " + Milli(quarter) + " " + Milli(look) + " " + Milli(inverse);
    }

    public static string Matrices()
    {
        Matrix4x4 singular = new Matrix4x4();
        Matrix4x4 inverse = Matrix4x4.Inverse(singular);
        Matrix4x4 dest;
        object[] arguments = { singular, null };
        bool inverted = (bool)typeof(Matrix4x4).GetMethod("Invert", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, arguments);
        dest = (Matrix4x4)arguments[1];
        Matrix4x4 trs = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, new Vector3(1, 1, 1));
        Matrix4x4 back = Matrix4x4.Inverse(trs);
        return (inverse.m00 == 0 && inverse.m33 == 0 && dest.m00 == 0) + " " + inverted + " " + trs.isIdentity + " " + Milli(back.m03) + "," + Milli(back.m13) + "," +
               Milli(back.m23) + " " + Matrix4x4.TRS(new Vector3(), Quaternion.identity, new Vector3(1, 1, 1)).isIdentity;
    }

    public static string BoundsQueries()
    {
        Bounds b = new Bounds(new Vector3(0, 0, 0), new Vector3(2, 2, 2));
        float distance;
        bool hit = b.IntersectRay(new Ray(new Vector3(-5, 0, 0), new Vector3(1, 0, 0)), out distance);
        return b.Contains(new Vector3(0.5f, 0.5f, 0.5f)) + " " + b.Contains(new Vector3(2, 0, 0)) + " " + Milli(b.SqrDistance(new Vector3(3, 0, 0))) + " " + hit +
               " " + Milli(distance) + " " + b.ClosestPoint(new Vector3(5, 0.5f, 0));
    }

    public static string Harmonics()
    {
        OrvikEngine.Rendering.SphericalHarmonicsL2 sh = new OrvikEngine.Rendering.SphericalHarmonicsL2();
        sh.AddAmbientLight(new Color { r = 0.25f, g = 0.5f, b = 1.0f, a = 7.0f });
        OrvikEngine.Rendering.SphericalHarmonicsL2 copy = sh;
        sh.Clear();
        return Describe(copy) + " | " + Describe(sh);
    }

    // The coefficients in thousandths, red 0-8, green 0-8, blue 0-8.
    static string Describe(OrvikEngine.Rendering.SphericalHarmonicsL2 sh)
    {
        string[] parts = new string[27];
        for (int i = 0; i < 27; ++i)
            parts[i] = Milli((float)typeof(OrvikEngine.Rendering.SphericalHarmonicsL2).GetField("c" + i, BindingFlags.NonPublic | BindingFlags.Instance).GetValue(sh));
        return string.Join(",", parts);
    }

    public static string Gradients()
    {
        Gradient g = new Gradient();
        List<string> parts = new List<string>();
        parts.Add(g.colorKeys.Length + "," + g.alphaKeys.Length);
        GradientColorKey[] keys = new GradientColorKey[2];
        keys[0] = new GradientColorKey { color = new Color { r = 1, g = 0, b = 0, a = 0.5f }, time = 0.0f };
        keys[1] = new GradientColorKey { color = new Color { r = 0, g = 0, b = 1, a = 0.5f }, time = 1.0f };
        g.colorKeys = keys;
        Color start = g.Evaluate(-1.0f);
        Color end = g.Evaluate(2.0f);
        parts.Add(Milli(start.r) + "," + Milli(start.b) + " " + Milli(end.r) + "," + Milli(end.b));
        parts.Add(Milli(g.colorKeys[0].color.a));
        g.colorKeys = new GradientColorKey[9];
        parts.Add(g.colorKeys.Length.ToString());
        g.alphaKeys = null;
        parts.Add(g.alphaKeys.Length.ToString());
        GradientColorKey[] third = { new GradientColorKey { color = new Color { r = 0.3f }, time = 0.3f } };
        g.colorKeys = third;
        GradientColorKey read = g.colorKeys[0];
        parts.Add((Math.Abs(read.color.r * 255 - Math.Round(read.color.r * 255)) < 0.001) + "," + (Math.Abs(read.time * 65535 - Math.Round(read.time * 65535)) < 0.01));
        return string.Join(" ", parts.ToArray());
    }
}

public static class ListProbes
{
    // A list longer than the results keeps its array, the rest cleared.
    public static string ComponentsIntoLists()
    {
        GameObject go = new GameObject("listed");
        List<Transform> transforms = new List<Transform>(8);
        transforms.Add(null); transforms.Add(null); transforms.Add(null);
        go.GetComponents<Transform>(transforms);
        List<Component> components = new List<Component>();
        go.transform.GetComponents(typeof(Component), components);
        return transforms.Count + " " + (transforms[0] == go.transform) + " " + transforms.Capacity + " " + components.Count;
    }
}

public static class DebugProbes
{
    // Log types 0, 1 and any other value (5 here) through the internal call.
    public static void LogEachType()
    {
        MethodInfo log = typeof(Debug).GetMethod("Internal_Log", BindingFlags.NonPublic | BindingFlags.Static);
        log.Invoke(null, new object[] { 0, "probe plain", null });
        log.Invoke(null, new object[] { 1, "probe warning", null });
        log.Invoke(null, new object[] { 5, "probe error", null });
        Debug.LogException(new InvalidOperationException("probe exception"));
    }

    public static string Flags()
    {
        return Debug.developerConsoleVisible + " " + Debug.isDebugBuild;
    }
}

// A script class named like an engine class.
namespace Probes
{
    public class Transform : ZeruVizorozud {}
}

public static class ObjectProbes
{
    static ProbeBehaviour Attach(GameObject go) { return go.AddComponent<ProbeBehaviour>(); }

    // Destroying now disables the behaviours of the game object and of its
    // direct children at once; grandchildren wait for the destruction.
    public static string DestroyDisablesAtOnce()
    {
        GameObject parent = new GameObject("destroyed parent");
        GameObject child = new GameObject("destroyed child");
        GameObject grandchild = new GameObject("destroyed grandchild");
        child.transform.SetParent(parent.transform, false);
        grandchild.transform.SetParent(child.transform, false);
        ProbeBehaviour a = Attach(parent), b = Attach(child), c = Attach(grandchild);
        GameObject later = new GameObject("destroyed later");
        ProbeBehaviour d = Attach(later);
        OrvikEngine.Object.Destroy(parent);
        OrvikEngine.Object.Destroy(later, 5.0f);
        OrvikEngine.Object.Destroy(null);
        return a.enabled + " " + b.enabled + " " + c.enabled + " " + d.enabled;
    }

    // Active scene game objects only, in ascending instance-ID order; a type
    // that is not an engine object is refused.
    public static string FindAll()
    {
        GameObject first = new GameObject("found first");
        GameObject hidden = new GameObject("found hidden");
        GameObject second = new GameObject("found second");
        hidden.SetActive(false);
        OrvikEngine.Object[] all = OrvikEngine.Object.FindObjectsOfType(typeof(GameObject));
        int firstAt = Array.IndexOf(all, first), secondAt = Array.IndexOf(all, second);
        bool ascending = true;
        for (int i = 1; i < all.Length; ++i)
            ascending &= all[i - 1].GetInstanceID() < all[i].GetInstanceID();
        OrvikEngine.Object[] refused = OrvikEngine.Object.FindObjectsOfType(typeof(string));
        return (firstAt >= 0) + " " + (secondAt >= 0) + " " + (Array.IndexOf(all, hidden) < 0) + " " + ascending + " " + (all is GameObject[]) + " " +
               (refused == null);
    }
}
