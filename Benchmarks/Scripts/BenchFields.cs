using System.Collections.Generic;
using OrvikEngine;

// Twenty fields of mixed kinds, read by the script-field benchmark.
public class BenchFields
{
    public int a, b, c, d, e, f;
    public float g, h, i, j;
    public bool k, l;
    public Vector3 m, n;
    public Color o;
    public long p;
    public double q;
    public string r;
    public int[] s;
    public List<float> t;

    public static void Fill(BenchFields x, int seed)
    {
        x.a = seed; x.b = seed + 1; x.c = seed + 2; x.d = seed + 3; x.e = seed + 4; x.f = seed + 5;
        x.g = 1; x.h = 2; x.i = 3; x.j = 4; x.k = true; x.l = false;
        x.m = new Vector3 { x = 1, y = 2, z = 3 }; x.n = new Vector3 { x = 4, y = 5, z = 6 };
        x.o = new Color { r = 1, g = 0.5f, b = 0.25f, a = 1 }; x.p = seed * 1000L; x.q = 0.5;
        x.r = "name"; x.s = new int[] { 1, 2, 3, 4 }; x.t = new List<float> { 1, 2, 3 };
    }
}
