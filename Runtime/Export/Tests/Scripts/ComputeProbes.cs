// Compute shaders and compute buffers from C#: refused sizes, transfers
// sized by the array's own elements, buffers destroyed once, counters
// between buffers, values and slots of a shader the test made, a kernel
// that doubles a buffer on the device, and compute buffers bound as global
// and material properties.
using System;
using System.Reflection;
using OrvikEngine;

public static class ComputeProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    static string Ints(int[] values) { return string.Join(",", Array.ConvertAll(values, v => v.ToString())); }

    // The internal transfer with the element size a script states itself.
    static void Transfer(ComputeBuffer buffer, string method, Array data, int elementSize)
    {
        MethodInfo call = typeof(ComputeBuffer).GetMethod(method, BindingFlags.Instance | BindingFlags.NonPublic);
        try { call.Invoke(buffer, new object[] { data, elementSize }); }
        catch (TargetInvocationException e) { throw e.InnerException; }
    }

    // Makes and releases one buffer: its count and stride, or the exception.
    public static string Create(int count, int stride)
    {
        ComputeBuffer buffer = null;
        string seen = Try(() => buffer = new ComputeBuffer(count, stride));
        if (buffer == null)
            return seen;
        seen = buffer.count + "x" + buffer.stride;
        buffer.Dispose();
        return seen;
    }

    // A buffer of two 4-byte elements and what moves in and out of it.
    public static string Transfers()
    {
        ComputeBuffer buffer = new ComputeBuffer(2, 4);
        string seen = Try(() => buffer.SetData(new int[] { 1, 2, 3, 4, 5 }));
        int[] wide = new int[] { -1, -1, -1, -1, -1 };
        buffer.GetData(wide);
        seen += " " + Ints(wide);
        int[] narrow = new int[] { -1 };
        buffer.GetData(narrow);
        seen += " " + Ints(narrow);
        seen += " " + Try(() => buffer.SetData(new byte[3]));
        seen += " " + Try(() => buffer.SetData(null));
        // bool: one byte in the array, four by the marshaller's count.
        seen += " " + Try(() => buffer.SetData(new bool[2]));
        short[] small = new short[] { 7, 7 };
        seen += " " + Try(() => Transfer(buffer, "InternalGetData", small, 16)) + " " + small[0] + "," + small[1];
        seen += " " + Try(() => Transfer(buffer, "InternalSetData", new short[] { 1, 2 }, 8));
        seen += " " + Try(() => Transfer(buffer, "InternalSetData", new object[] { "a", "b" }, IntPtr.Size));
        Vector4[] vectors = new Vector4[1];
        vectors[0].x = 9.0f;
        seen += " " + Try(() => buffer.SetData(vectors));
        buffer.Dispose();
        seen += " " + Try(() => buffer.SetData(new int[2])) + " " + Try(() => buffer.GetData(new int[2]));
        seen += " " + Try(() => { int c = buffer.count; });
        return seen;
    }

    public static ComputeBuffer NewBuffer(int count, int stride, int type) { return new ComputeBuffer(count, stride, type); }
    public static void DisposeBuffer(ComputeBuffer buffer) { buffer.Dispose(); }

    // Dispose, Release, the internal destroy once more, then the finaliser.
    public static string DestroyTwice(ComputeBuffer buffer)
    {
        string seen = Try(() => buffer.Dispose());
        seen += " " + Try(() => buffer.Release());
        MethodInfo destroy = typeof(ComputeBuffer).GetMethod("DestroyBuffer", BindingFlags.Static | BindingFlags.NonPublic);
        seen += " " + Try(() => destroy.Invoke(null, new object[] { buffer }));
        GC.ReRegisterForFinalize(buffer);
        return seen;
    }

    // Buffers held until DropBuffers, so that a collection while they are
    // made (and the next buffer call destroying what it finalised) cannot
    // take any of them early.
    static ComputeBuffer[] s_HeldBuffers;

    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
    public static void MakeHeldBuffers()
    {
        s_HeldBuffers = new ComputeBuffer[16];
        for (int i = 0; i < s_HeldBuffers.Length; ++i)
            s_HeldBuffers[i] = new ComputeBuffer(4, 4);
    }

    // Buffers nothing refers to once this returns: only their finalisers
    // destroy them (a few, so that the collector finds most of them whatever
    // the stack still holds).
    public static void DropBuffers()
    {
        s_HeldBuffers = null;
    }

    public static void CollectGarbage()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }

    // Null buffers on either side, a source without a counter and one with.
    public static string CopyCounts(ComputeBuffer plain, ComputeBuffer counter)
    {
        string seen = Try(() => ComputeBuffer.CopyCount(counter, null, 0));
        seen += " " + Try(() => ComputeBuffer.CopyCount(null, plain, 0));
        seen += " " + Try(() => ComputeBuffer.CopyCount(null, null, 0));
        seen += " " + Try(() => ComputeBuffer.CopyCount(plain, counter, 8));
        seen += " " + Try(() => ComputeBuffer.CopyCount(counter, plain, 4));
        return seen;
    }

    // Kernels by name, then values, a texture and a buffer for kernel 0.
    public static string UseShader(ComputeShader shader, ComputeBuffer buffer)
    {
        string seen = shader.FindKernel("KMain") + " " + shader.FindKernel("KSecond") + " " + shader.FindKernel("KNoSuchKernel");
        shader.SetFloat("_F", 1.5f);
        shader.SetInt("_I", -7);
        shader.SetFloats("_Pair", 2.0f, 3.0f, 99.0f);
        shader.SetInts("_Pair", null);
        Vector4 v;
        v.x = 4.0f; v.y = 5.0f; v.z = 6.0f; v.w = 7.0f;
        shader.SetVector("_V", v);
        shader.SetBuffer(0, "_In", buffer);
        Texture2D texture = new Texture2D(2, 2);
        shader.SetTexture(0, "_Tex", texture);
        return seen + " " + texture.GetInstanceID();
    }

    static string Describe(Exception e) { return e.GetType().FullName + (e.Message == "GetRef" ? ":GetRef" : ""); }
    static string TryDescribe(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return Describe(e); }
    }

    // Missing textures, shaders and buffers, in the order they are resolved.
    public static string MissingArguments(ComputeShader shader, ComputeShader destroyed)
    {
        ComputeBuffer released = new ComputeBuffer(1, 4);
        released.Release();
        Texture2D texture = new Texture2D(2, 2);
        string seen = TryDescribe(() => shader.SetTexture(0, "_Tex", null));
        seen += " " + TryDescribe(() => destroyed.SetTexture(0, "_Tex", texture));
        seen += " " + TryDescribe(() => shader.SetBuffer(0, "_In", null));
        seen += " " + TryDescribe(() => shader.SetBuffer(0, "_In", released));
        seen += " " + TryDescribe(() => destroyed.SetBuffer(0, "_In", null));
        seen += " " + TryDescribe(() => destroyed.FindKernel("KMain"));
        return seen;
    }

    public static void Dispatch(ComputeShader shader, int kernel) { shader.Dispatch(kernel, 1, 1, 1); }

    // Doubles 1,024 floats with the kernel "CSDouble" on the device: the
    // kernel, how many values came back other than doubled, the first and
    // the last value.
    public static string DoubleOnDevice(ComputeShader shader)
    {
        float[] values = new float[1024];
        for (int i = 0; i < values.Length; ++i)
            values[i] = i * 0.75f - 300.0f;
        ComputeBuffer buffer = new ComputeBuffer(values.Length, 4);
        buffer.SetData(values);
        int kernel = shader.FindKernel("CSDouble");
        shader.SetFloat("_Scale", 2.0f);
        shader.SetInt("_Count", values.Length);
        shader.SetBuffer(kernel, "_Data", buffer);
        shader.Dispatch(kernel, values.Length / 64, 1, 1);
        float[] back = new float[values.Length];
        buffer.GetData(back);
        buffer.Release();
        int wrong = 0;
        for (int i = 0; i < values.Length; ++i)
            if (back[i] != values[i] * 2.0f)
                ++wrong;
        return kernel + " " + wrong + " " + back[0] + " " + back[values.Length - 1];
    }

    // A buffer, a released one and none as global and material properties.
    public static Material BindBuffers(ComputeBuffer buffer)
    {
        ComputeBuffer released = new ComputeBuffer(1, 4);
        released.Release();
        Shader.SetGlobalBuffer("_ProbeGlobalBuffer", buffer);
        Shader.SetGlobalBuffer("_ProbeGlobalReleased", released);
        Shader.SetGlobalBuffer("_ProbeGlobalNone", null);
        Material material = new Material(ShaderProbes.kTwoPassShader);
        material.SetBuffer("_ProbeBuffer", buffer);
        material.SetBuffer("_ProbeReleased", released);
        return material;
    }
}
