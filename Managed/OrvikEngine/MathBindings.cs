using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    public partial struct Vector3
    {
        public static Vector3 Slerp(Vector3 a, Vector3 b, float t) { return INTERNAL_CALL_Slerp(ref a, ref b, t); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_Slerp(ref Vector3 a, ref Vector3 b, float t);
        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent) { INTERNAL_CALL_Internal_OrthoNormalize2(ref normal, ref tangent); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b);
        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent, ref Vector3 binormal) { INTERNAL_CALL_Internal_OrthoNormalize3(ref normal, ref tangent, ref binormal); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_OrthoNormalize3(ref Vector3 a, ref Vector3 b, ref Vector3 c);
        public static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta) { return INTERNAL_CALL_RotateTowards(ref current, ref target, maxRadiansDelta, maxMagnitudeDelta); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_RotateTowards(ref Vector3 current, ref Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);
    }

    public partial struct Quaternion
    {
        public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
        public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }
        public static Quaternion AngleAxis(float angle, Vector3 axis) { return INTERNAL_CALL_AngleAxis(angle, ref axis); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);
        public static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection) { return INTERNAL_CALL_FromToRotation(ref fromDirection, ref toDirection); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_FromToRotation(ref Vector3 fromDirection, ref Vector3 toDirection);
        public static Quaternion LookRotation(Vector3 forward, Vector3 upwards) { return INTERNAL_CALL_LookRotation(ref forward, ref upwards); }
        public static Quaternion LookRotation(Vector3 forward) { Vector3 up = new Vector3(0, 1, 0); return INTERNAL_CALL_LookRotation(ref forward, ref up); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);
        public static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return INTERNAL_CALL_Slerp(ref a, ref b, t); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion a, ref Quaternion b, float t);
        public static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return INTERNAL_CALL_Lerp(ref a, ref b, t); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_Lerp(ref Quaternion a, ref Quaternion b, float t);
        public static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) { return INTERNAL_CALL_UnclampedSlerp(ref a, ref b, t); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_UnclampedSlerp(ref Quaternion a, ref Quaternion b, float t);
        public static Quaternion Inverse(Quaternion rotation) { return INTERNAL_CALL_Inverse(ref rotation); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);
        const float kRadToDeg = 57.29578f;
        const float kDegToRad = 0.017453292f;
        public Vector3 eulerAngles
        {
            get { Vector3 r = INTERNAL_CALL_Internal_ToEulerRad(ref this); return r * kRadToDeg; }
            set { Vector3 r = value * kDegToRad; this = INTERNAL_CALL_Internal_FromEulerRad(ref r); }
        }
        public static Quaternion Euler(float x, float y, float z) { Vector3 r = new Vector3(x, y, z) * kDegToRad; return INTERNAL_CALL_Internal_FromEulerRad(ref r); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler);
        public void ToAngleAxis(out float angle, out Vector3 axis) { INTERNAL_CALL_Internal_ToAxisAngleRad(ref this, out axis, out angle); angle *= kRadToDeg; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis, out float angle);
        public static Quaternion AxisAngle(Vector3 axis, float angle) { return INTERNAL_CALL_AxisAngle(ref axis, angle); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_AxisAngle(ref Vector3 axis, float angle);
    }

    public partial struct Matrix4x4
    {
        public static Matrix4x4 Inverse(Matrix4x4 m) { return INTERNAL_CALL_Inverse(ref m); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Matrix4x4 INTERNAL_CALL_Inverse(ref Matrix4x4 m);
        public static Matrix4x4 Transpose(Matrix4x4 m) { return INTERNAL_CALL_Transpose(ref m); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Matrix4x4 INTERNAL_CALL_Transpose(ref Matrix4x4 m);
        internal static bool Invert(Matrix4x4 inMatrix, out Matrix4x4 dest) { return INTERNAL_CALL_Invert(ref inMatrix, out dest); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_Invert(ref Matrix4x4 inMatrix, out Matrix4x4 dest);
        public Matrix4x4 inverse { get { return Inverse(this); } }
        public Matrix4x4 transpose { get { return Transpose(this); } }
        public extern bool isIdentity { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s) { return INTERNAL_CALL_TRS(ref pos, ref q, ref s); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Matrix4x4 INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);        // The product: rhs applied first, then lhs.
        public static Matrix4x4 operator *(Matrix4x4 lhs, Matrix4x4 rhs)
        {
            Matrix4x4 result;
            result.m00 = lhs.m00 * rhs.m00 + lhs.m01 * rhs.m10 + lhs.m02 * rhs.m20 + lhs.m03 * rhs.m30;
            result.m01 = lhs.m00 * rhs.m01 + lhs.m01 * rhs.m11 + lhs.m02 * rhs.m21 + lhs.m03 * rhs.m31;
            result.m02 = lhs.m00 * rhs.m02 + lhs.m01 * rhs.m12 + lhs.m02 * rhs.m22 + lhs.m03 * rhs.m32;
            result.m03 = lhs.m00 * rhs.m03 + lhs.m01 * rhs.m13 + lhs.m02 * rhs.m23 + lhs.m03 * rhs.m33;
            result.m10 = lhs.m10 * rhs.m00 + lhs.m11 * rhs.m10 + lhs.m12 * rhs.m20 + lhs.m13 * rhs.m30;
            result.m11 = lhs.m10 * rhs.m01 + lhs.m11 * rhs.m11 + lhs.m12 * rhs.m21 + lhs.m13 * rhs.m31;
            result.m12 = lhs.m10 * rhs.m02 + lhs.m11 * rhs.m12 + lhs.m12 * rhs.m22 + lhs.m13 * rhs.m32;
            result.m13 = lhs.m10 * rhs.m03 + lhs.m11 * rhs.m13 + lhs.m12 * rhs.m23 + lhs.m13 * rhs.m33;
            result.m20 = lhs.m20 * rhs.m00 + lhs.m21 * rhs.m10 + lhs.m22 * rhs.m20 + lhs.m23 * rhs.m30;
            result.m21 = lhs.m20 * rhs.m01 + lhs.m21 * rhs.m11 + lhs.m22 * rhs.m21 + lhs.m23 * rhs.m31;
            result.m22 = lhs.m20 * rhs.m02 + lhs.m21 * rhs.m12 + lhs.m22 * rhs.m22 + lhs.m23 * rhs.m32;
            result.m23 = lhs.m20 * rhs.m03 + lhs.m21 * rhs.m13 + lhs.m22 * rhs.m23 + lhs.m23 * rhs.m33;
            result.m30 = lhs.m30 * rhs.m00 + lhs.m31 * rhs.m10 + lhs.m32 * rhs.m20 + lhs.m33 * rhs.m30;
            result.m31 = lhs.m30 * rhs.m01 + lhs.m31 * rhs.m11 + lhs.m32 * rhs.m21 + lhs.m33 * rhs.m31;
            result.m32 = lhs.m30 * rhs.m02 + lhs.m31 * rhs.m12 + lhs.m32 * rhs.m22 + lhs.m33 * rhs.m32;
            result.m33 = lhs.m30 * rhs.m03 + lhs.m31 * rhs.m13 + lhs.m32 * rhs.m23 + lhs.m33 * rhs.m33;
            return result;
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Ray
    {
        Vector3 m_Origin;
        Vector3 m_Direction;
        public Ray(Vector3 origin, Vector3 direction) { m_Origin = origin; m_Direction = direction; }
        public Vector3 origin { get { return m_Origin; } set { m_Origin = value; } }
        public Vector3 direction { get { return m_Direction; } set { m_Direction = value; } }
    }

    public partial struct Bounds
    {
        public Bounds(Vector3 center, Vector3 size) { this.center = center; extents = size * 0.5f; }
        public bool Contains(Vector3 point) { return INTERNAL_CALL_Internal_Contains(ref this, ref point); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_Internal_Contains(ref Bounds m, ref Vector3 point);
        public float SqrDistance(Vector3 point) { return INTERNAL_CALL_Internal_SqrDistance(ref this, ref point); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float INTERNAL_CALL_Internal_SqrDistance(ref Bounds m, ref Vector3 point);
        public bool IntersectRay(Ray ray, out float distance) { return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref this, out distance); }
        public bool IntersectRay(Ray ray) { float distance; return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref this, out distance); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_Internal_IntersectRay(ref Ray ray, ref Bounds bounds, out float distance);
        public Vector3 ClosestPoint(Vector3 point) { return INTERNAL_CALL_Internal_GetClosestPoint(ref this, ref point); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_Internal_GetClosestPoint(ref Bounds bounds, ref Vector3 point);
    }

    public partial struct Mathf
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int ClosestPowerOfTwo(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GammaToLinearSpace(float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float LinearToGammaSpace(float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool IsPowerOfTwo(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int NextPowerOfTwo(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float PerlinNoise(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern ushort FloatToHalf(float val);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float HalfToFloat(ushort val);
    }

    public sealed partial class Gradient
    {
        public Gradient() { Init(); }
        ~Gradient() { Cleanup(); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Color Evaluate(float time);
        public extern GradientColorKey[] colorKeys { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern GradientAlphaKey[] alphaKeys { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys);
    }
}
