// General-purpose GPU programs and the device buffers they read and write.
// A compute buffer owns its native buffer: Dispose or the finaliser destroys
// it.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    public sealed partial class ComputeShader : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int FindKernel(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetFloat(string name, float val);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetInt(string name, int val);
        public void SetVector(string name, Vector4 val) { INTERNAL_CALL_SetVector(this, name, ref val); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetVector(ComputeShader self, string name, ref Vector4 val);
        public void SetFloats(string name, params float[] values) { Internal_SetFloats(name, values); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetFloats(string name, float[] values);
        public void SetInts(string name, params int[] values) { Internal_SetInts(name, values); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetInts(string name, int[] values);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetTexture(int kernelIndex, string name, Texture texture);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetBuffer(int kernelIndex, string name, ComputeBuffer buffer);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Dispatch(int kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ);
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class ComputeBuffer : IDisposable
    {
        internal IntPtr m_Ptr;

        public ComputeBuffer(int count, int stride) : this(count, stride, 0) {}
        // The type bits go to the device; 2 or 4 give the buffer a hidden counter.
        public ComputeBuffer(int count, int stride, int type) { m_Ptr = IntPtr.Zero; InitBuffer(this, count, stride, type); }
        ~ComputeBuffer() { Dispose(false); }
        public void Dispose() { Dispose(true); GC.SuppressFinalize(this); }
        void Dispose(bool disposing) { DestroyBuffer(this); }
        public void Release() { Dispose(); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void InitBuffer(ComputeBuffer buf, int count, int stride, int type);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void DestroyBuffer(ComputeBuffer buf);

        public extern int count { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int stride { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void SetData(Array data) { InternalSetData(data, ElementSizeOf(data)); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InternalSetData(Array data, int elemSize);
        public void GetData(Array data) { InternalGetData(data, ElementSizeOf(data)); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InternalGetData(Array data, int elemSize);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void CopyCount(ComputeBuffer src, ComputeBuffer dst, int dstOffset);

        static int ElementSizeOf(Array data) { return data != null ? Marshal.SizeOf(data.GetType().GetElementType()) : 0; }
    }
}
