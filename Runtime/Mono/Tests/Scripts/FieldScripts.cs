using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using OrvikEngine;

// Script classes whose fields the script-field serializer stores.
public enum FieldByteEnum : byte { A, B, C }
public enum FieldIntEnum { X, Y = 70000 }
public enum FieldShortEnum : short { P, Q }

[Serializable] public class FieldNested : ISerializationCallbackReceiver
{
    public int a;
    public string s;
    [NonSerialized] public int after;
    public void OnBeforeSerialize() {}
    public void OnAfterDeserialize() { after++; }
}

[Serializable] public struct FieldPoint { public float x; public short y; }

public class NotSerializableClass { public int a; }

public class FieldHolder : ZeruVizorozud, ISerializationCallbackReceiver
{
    public bool flag;
    public int number;
    public short small;
    public byte tiny;
    public char letter;
    public long big;
    public ulong ubig;
    public float single;
    public double dbl;
    public sbyte sb;
    public ushort us;
    public uint ui;
    public string text;
    public string nullText;
    public FieldByteEnum byteEnum;
    public FieldIntEnum intEnum;
    public FieldShortEnum shortEnum;
    public Vector3 v3;
    public Vector2 v2;
    public Vector4 v4;
    public Rect rect;
    public Quaternion q;
    public Matrix4x4 m;
    public Bounds bounds;
    public Color color;
    public Color32 color32;
    public LayerMask mask;
    public int[] ints;
    public byte[] bytes;
    public List<int> intList;
    public List<string> strings;
    public string[] stringArray;
    public FieldNested nested;
    public FieldPoint point;
    public FieldNested[] nestedArray;
    public List<FieldPoint> points;
    public ZeruVizorozud other;
    public ZeruVizorozud[] others;
    [SerializeField] private int hidden = 5;
    private int notSerialized = 6;
    public static int staticField;
    [NonSerialized] public int nonSerialized;
    public readonly int readOnly = 3;
    public Action callback;
    public NotSerializableClass plain;
    public object anything;
    public int[,] grid;
    [NonSerialized] public int afterCount;
    [NonSerialized] public int beforeCount;

    public void OnBeforeSerialize() { beforeCount++; }
    public void OnAfterDeserialize() { afterCount++; }

    public static void Fill(FieldHolder h, ZeruVizorozud target)
    {
        h.flag = true; h.number = -123456; h.small = -300; h.tiny = 200; h.letter = 'Z'; h.big = -5000000000L; h.ubig = 9000000000UL;
        h.single = 1.5f; h.dbl = 2.25; h.sb = -5; h.us = 65000; h.ui = 4000000000U; h.text = "abc"; h.nullText = null;
        h.byteEnum = FieldByteEnum.C; h.intEnum = FieldIntEnum.Y; h.shortEnum = FieldShortEnum.Q;
        h.v3 = new Vector3 { x = 1, y = 2, z = 3 }; h.v2 = new Vector2 { x = 4, y = 5 }; h.v4 = new Vector4 { x = 6, y = 7, z = 8, w = 9 };
        h.rect = new Rect { x = 1, y = 2, width = 3, height = 4 }; h.q = new Quaternion { x = 0, y = 0, z = 0, w = 1 };
        h.m = new Matrix4x4 { m00 = 1, m11 = 2, m22 = 3, m33 = 4, m03 = 7 };
        h.bounds = new Bounds { center = h.v3, extents = new Vector3 { x = 0.5f, y = 0.5f, z = 0.5f } };
        h.color = new Color { r = 0.1f, g = 0.2f, b = 0.3f, a = 1 }; h.color32 = new Color32 { r = 1, g = 2, b = 3, a = 4 };
        h.mask = new LayerMask { m_Mask = 0x30 };
        h.ints = new int[] { 1, 2, 3 }; h.bytes = new byte[] { 9, 8, 7, 6, 5 }; h.intList = new List<int> { 10, 20 };
        h.strings = new List<string> { "x", null, "yz" }; h.stringArray = new string[] { "one" };
        h.nested = new FieldNested { a = 77, s = "nested" }; h.point = new FieldPoint { x = 3.5f, y = -2 };
        h.nestedArray = new FieldNested[] { new FieldNested { a = 1, s = "n1" }, null };
        h.points = new List<FieldPoint> { new FieldPoint { x = 1, y = 1 }, new FieldPoint { x = 2, y = 2 } };
        h.other = target; h.others = new ZeruVizorozud[] { target, null, h };
        h.hidden = 55;
    }

    static string Join<T>(IEnumerable<T> items)
    {
        if (items == null) return "null";
        var b = new StringBuilder("[");
        foreach (T item in items) b.Append(item == null ? "null" : Convert.ToString(item, CultureInfo.InvariantCulture)).Append(',');
        return b.Append(']').ToString();
    }

    static object[] s_Arrays;
    public static void RememberArrays(FieldHolder h) { s_Arrays = new object[] { h.ints, h.bytes, h.stringArray, h.nestedArray, h.others, h.intList, h.strings }; }
    public static bool SameArrays(FieldHolder h)
    {
        object[] now = { h.ints, h.bytes, h.stringArray, h.nestedArray, h.others, h.intList, h.strings };
        for (int i = 0; i < now.Length; ++i)
            if (!ReferenceEquals(now[i], s_Arrays[i])) return false;
        return true;
    }

    public static long F(double value) { return (long)Math.Round(value * 1000); }

    static string Id(ZeruVizorozud z) { return z == null ? "null" : z.GetInstanceID().ToString(); }

    public static string Describe(FieldHolder h)
    {
        var b = new StringBuilder();
        b.Append(h.flag).Append('|').Append(h.number).Append('|').Append(h.small).Append('|').Append(h.tiny).Append('|').Append(h.letter)
            .Append('|').Append(h.big).Append('|').Append(h.ubig).Append('|').Append(F(h.single))
            .Append('|').Append(F(h.dbl)).Append('|').Append(h.sb).Append('|').Append(h.us).Append('|')
            .Append(h.ui).Append('|').Append(h.text ?? "null").Append('|').Append(h.nullText ?? "null").Append('|').Append(h.byteEnum)
            .Append('|').Append(h.intEnum).Append('|').Append(h.shortEnum).Append('|');
        foreach (float f in new float[] { h.v3.x, h.v3.y, h.v3.z, h.v2.x, h.v2.y, h.v4.w, h.rect.height, h.q.w, h.m.m03, h.m.m33, h.bounds.extents.z, h.color.g })
            b.Append(F(f)).Append(',');
        b.Append(h.color32.b).Append('|').Append(h.mask.m_Mask).Append('|');
        b.Append(Join(h.ints)).Append(Join(h.bytes)).Append(Join(h.intList)).Append(Join(h.strings)).Append(Join(h.stringArray)).Append('|');
        b.Append(h.nested == null ? "null" : h.nested.a + h.nested.s).Append('|').Append(F(h.point.x)).Append(h.point.y).Append('|');
        if (h.nestedArray == null) b.Append("null");
        else foreach (var n in h.nestedArray) b.Append(n == null ? "null" : n.a + (n.s ?? "null")).Append(',');
        b.Append('|');
        if (h.points == null) b.Append("null");
        else foreach (var p in h.points) b.Append(F(p.x)).Append(p.y).Append(',');
        b.Append('|').Append(Id(h.other)).Append('|');
        if (h.others == null) b.Append("null");
        else foreach (var o in h.others) b.Append(Id(o)).Append(',');
        b.Append('|').Append(h.hidden).Append('|').Append(h.notSerialized).Append('|').Append(h.nonSerialized).Append('|')
            .Append(h.plain == null ? "null" : "plain");
        return b.ToString();
    }
}

// A small class whose byte layout the tests spell out, also byte-swapped.
[Serializable] public class SwapFields
{
    public int a;
    public short b;
    public byte c;
    public float f;
    public string s;
    public int[] arr;
    public Color32 col;
    public Color color;
    public long l;

    public static string Describe(SwapFields x)
    {
        var b = new StringBuilder();
        b.Append(x.a).Append('|').Append(x.b).Append('|').Append(x.c).Append('|').Append(FieldHolder.F(x.f)).Append('|')
            .Append(x.s ?? "null").Append('|');
        if (x.arr != null) foreach (int i in x.arr) b.Append(i).Append(',');
        b.Append('|').Append(x.col.r).Append(x.col.g).Append(x.col.b).Append(x.col.a).Append('|').Append(FieldHolder.F(x.color.r))
            .Append(',').Append(FieldHolder.F(x.color.a)).Append('|').Append(x.l);
        return b.ToString();
    }
}

// Two layouts of one class: what older data holds and what the code has now.
[Serializable] public class LayoutOld
{
    public short count = 7;
    public string name = "old";
    public float removed = 1;
    public int kept = 9;
    public long wide = 5;
    public List<int> values = new List<int> { 4, 5, 6 };
    public FieldPoint point = new FieldPoint { x = 8, y = 9 };
}

[Serializable] public class LayoutNew
{
    public FieldPoint point;
    public string name = "new";
    public int count;
    public int kept;
    public int wide = -1;
    public int added = 42;
    public List<int> values;

    public static string Describe(LayoutNew x)
    {
        var b = new StringBuilder();
        b.Append(FieldHolder.F(x.point.x)).Append(',').Append(x.point.y).Append('|').Append(x.name).Append('|').Append(x.count).Append('|').Append(x.kept)
            .Append('|').Append(x.wide).Append('|').Append(x.added).Append('|');
        if (x.values == null) b.Append("null");
        else foreach (int v in x.values) b.Append(v).Append(',');
        return b.ToString();
    }
}

// References only: what the remapper visits.
[Serializable] public class ReferenceHolder : ISerializationCallbackReceiver
{
    public int number;
    public ZeruVizorozud single;
    public ZeruVizorozud[] array;
    public List<ZeruVizorozud> list;
    [NonSerialized] public int before;
    [NonSerialized] public int after;
    public void OnBeforeSerialize() { before++; }
    public void OnAfterDeserialize() { after++; }
}

// A type tree's shape for a few field kinds.
[Serializable] public class TreeFields
{
    public bool flag;
    public char letter;
    public int number;
    public string text;
    public byte[] bytes;
    public List<int> list;
    public FieldPoint point;
    public ZeruVizorozud other;
}

// Nine nested levels: the builder stops at depth 8.
[Serializable] public class Deep0 { public int n; public Deep1 next; }
[Serializable] public class Deep1 { public int n; public Deep2 next; }
[Serializable] public class Deep2 { public int n; public Deep3 next; }
[Serializable] public class Deep3 { public int n; public Deep4 next; }
[Serializable] public class Deep4 { public int n; public Deep5 next; }
[Serializable] public class Deep5 { public int n; public Deep6 next; }
[Serializable] public class Deep6 { public int n; public Deep7 next; }
[Serializable] public class Deep7 { public int n; public Deep8 next; }
[Serializable] public class Deep8 { public int n; public Deep9 next; }
[Serializable] public class Deep9 { public int n; }

// Fields of the engine's native classes: the serializer reads and writes the
// native object behind each wrapper.
[Serializable] public class NativeClassFields
{
    public AnimationCurve curve;
    public Gradient gradient;
    public RectOffset offset;
    public RectOffset[] offsets;
}
