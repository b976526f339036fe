using System;
using System.Collections.Generic;
using OrvikEngine;

// Counts the rectangle changes its game object is told about.
public class DimensionsWatcher : ZeruVizorozud
{
    public int changes;
    void OnRectTransformDimensionsChange() { ++changes; }
}

// The hierarchy, placement and rectangle bindings as a script uses them; each
// probe reports what it saw as text.
public static class TransformProbes
{
    static string Describe(Exception e) { return e.GetType().FullName; }
    static string Milli(float v) { return ((int)Math.Round(v * 1000)).ToString(); }
    static string Milli(Quaternion q) { return Milli(q.x) + "," + Milli(q.y) + "," + Milli(q.z) + "," + Milli(q.w); }
    static Transform Make(string name, Transform parent)
    {
        Transform t = new GameObject(name).transform;
        if (parent != null)
            t.SetParent(parent, false);
        return t;
    }
    static string Children(Transform parent)
    {
        List<string> names = new List<string>();
        for (int i = 0; i < parent.childCount; ++i)
            names.Add(parent.GetChild(i).name);
        return string.Join(",", names.ToArray());
    }

    // Looking at its own position changes nothing; looking along the up
    // vector turns +z onto the direction; an ordinary target keeps up.
    public static string LookAt()
    {
        Transform t = Make("looker", null);
        t.position = new Vector3(1, 2, 3);
        t.rotation = new Quaternion(0, 0.70710677f, 0, 0.70710677f);
        t.LookAt(new Vector3(1, 2, 3));
        string own = Milli(t.rotation);
        t.LookAt(new Vector3(1, 7, 3));
        string up = Milli(t.rotation) + " " + t.TransformDirection(new Vector3(0, 0, 1));
        t.LookAt(new Vector3(6, 2, 3), new Vector3(0, 1, 0));
        return own + " | " + up + " | " + Milli(t.rotation);
    }

    // A change below the tolerance (absolute for small values, relative for
    // large ones) neither stores nor dirties; a larger change of one component
    // stores both.
    public static string RectTolerance()
    {
        GameObject go = new GameObject("rect");
        RectTransform rect = (RectTransform)go.AddComponent(typeof(RectTransform));
        DimensionsWatcher watcher = (DimensionsWatcher)go.AddComponent(typeof(DimensionsWatcher));
        List<string> parts = new List<string>();
        rect.sizeDelta = new Vector2 { x = 100000.0f, y = 10.0f };
        watcher.changes = 0;
        rect.sizeDelta = new Vector2 { x = 100000.05f, y = 10.00005f };
        parts.Add((rect.sizeDelta.x == 100000.0f && rect.sizeDelta.y == 10.0f) + " " + watcher.changes);
        rect.sizeDelta = new Vector2 { x = 100000.25f, y = 10.00005f };
        parts.Add((rect.sizeDelta.x == 100000.25f && rect.sizeDelta.y == 10.00005f) + " " + watcher.changes);
        Vector2 before = rect.anchorMin;
        rect.anchorMin = new Vector2 { x = before.x + 0.00007f, y = before.y };
        parts.Add((rect.anchorMin.x == before.x).ToString());
        Vector2 moved = new Vector2 { x = before.x + 0.0001f, y = before.y + 0.00001f };
        rect.anchorMin = moved;
        parts.Add((rect.anchorMin.x == moved.x && rect.anchorMin.y == moved.y).ToString());
        return string.Join(" | ", parts.ToArray());
    }

    // Every child becomes a root where it stood.
    public static string DetachChildren()
    {
        Transform parent = Make("parent", null);
        parent.position = new Vector3(10, 0, 0);
        parent.localScale = new Vector3(2, 2, 2);
        Transform a = Make("a", parent), b = Make("b", parent);
        a.localPosition = new Vector3(1, 0, 0);
        parent.DetachChildren();
        return parent.childCount + " " + ((object)a.parent == null) + " " + ((object)b.parent == null) + " " + a.position + " " + a.lossyScale;
    }

    public static string SiblingOrder()
    {
        Transform parent = Make("parent", null);
        Transform a = Make("a", parent), b = Make("b", parent), c = Make("c", parent), d = Make("d", parent);
        List<string> parts = new List<string>();
        d.SetAsFirstSibling();
        parts.Add(Children(parent));
        d.SetAsLastSibling();
        parts.Add(Children(parent));
        b.SetSiblingIndex(0);
        parts.Add(Children(parent));
        b.SetSiblingIndex(-1);
        parts.Add(Children(parent));
        a.SetSiblingIndex(100);
        parts.Add(Children(parent));
        parts.Add(c.GetSiblingIndex() + "," + a.GetSiblingIndex() + "," + parent.GetSiblingIndex());
        return string.Join(" | ", parts.ToArray());
    }

    // True for an ancestor and for the transform itself; a null or destroyed
    // parent raises.
    public static string IsChildOf()
    {
        Transform root = Make("root", null);
        Transform child = Make("child", root), grandchild = Make("grandchild", child), other = Make("other", root);
        Transform gone = Make("gone", null);
        OrvikEngine.Object.DestroyImmediate(gone.gameObject);
        List<string> parts = new List<string>();
        parts.Add(grandchild.IsChildOf(root) + " " + grandchild.IsChildOf(grandchild) + " " + root.IsChildOf(grandchild) + " " + other.IsChildOf(child));
        try { parts.Add(child.IsChildOf(null).ToString()); } catch (Exception e) { parts.Add(Describe(e)); }
        try { parts.Add(child.IsChildOf(gone).ToString()); } catch (Exception e) { parts.Add(Describe(e)); }
        return string.Join(" | ", parts.ToArray());
    }

    public static string FindPath()
    {
        Transform root = Make("root", null);
        Transform a = Make("a", root);
        Make("ab", root);
        Transform b = Make("b", a);
        Make("b", root);
        Transform found = root.Find("a/b");
        return ((object)found == (object)b) + " " + (root.Find("b").parent == root) + " " + ((object)root.Find("a/c") == null) + " " +
               ((object)root.Find("ab/b") == null) + " " + ((object)b.Find("../../a") == (object)a) + " " + ((object)a.Find("") == (object)a);
    }

    public static string ChildBounds()
    {
        Transform parent = Make("parent", null);
        Make("first", parent);
        Make("second", parent);
        List<string> parts = new List<string>();
        foreach (int index in new int[] { -1, 0, 1, 2 })
        {
            try { parts.Add(parent.GetChild(index).name); } catch (Exception e) { parts.Add(e.Message); }
        }
        return string.Join(" | ", parts.ToArray());
    }

    // Under a scaled and turned parent a direction is only turned, a vector
    // also scaled, and a point is brought back through the scale.
    public static string ScaledParent()
    {
        Transform parent = Make("parent", null);
        parent.position = new Vector3(1, 0, 0);
        parent.rotation = new Quaternion(0, 0.70710677f, 0, 0.70710677f);
        parent.localScale = new Vector3(2, 4, 1);
        Transform child = Make("child", parent);
        child.localPosition = new Vector3(1, 1, 0);
        Vector3 world = child.TransformPoint(new Vector3(1, 1, 0));
        return child.TransformDirection(new Vector3(1, 0, 0)) + " " + child.TransformVector(new Vector3(1, 0, 0)) + " " + world + " " +
               child.InverseTransformPoint(world) + " " + parent.InverseTransformPoint(world);
    }

    // Turning about a point moves the transform around the point too.
    public static string RotateAroundPoint()
    {
        Transform t = Make("orbiter", null);
        t.position = new Vector3(2, 0, 0);
        t.RotateAround(new Vector3(1, 0, 0), new Vector3(0, 1, 0), (float)(Math.PI / 2));
        return t.position + " " + Milli(t.rotation);
    }
}
