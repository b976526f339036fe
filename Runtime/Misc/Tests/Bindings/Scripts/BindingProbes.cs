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
