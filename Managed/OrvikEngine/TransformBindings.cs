using System;
using System.Globalization;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public partial class Transform
    {
        public Vector3 position { get { Vector3 v; INTERNAL_get_position(out v); return v; } set { INTERNAL_set_position(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_position(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_position(ref Vector3 value);
        public Vector3 localPosition { get { Vector3 v; INTERNAL_get_localPosition(out v); return v; } set { INTERNAL_set_localPosition(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localPosition(ref Vector3 value);
        public Vector3 localEulerAngles { get { Vector3 v; INTERNAL_get_localEulerAngles(out v); return v; } set { INTERNAL_set_localEulerAngles(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localEulerAngles(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localEulerAngles(ref Vector3 value);
        public Quaternion rotation { get { Quaternion v; INTERNAL_get_rotation(out v); return v; } set { INTERNAL_set_rotation(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rotation(ref Quaternion value);
        public Quaternion localRotation { get { Quaternion v; INTERNAL_get_localRotation(out v); return v; } set { INTERNAL_set_localRotation(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localRotation(ref Quaternion value);
        public Vector3 localScale { get { Vector3 v; INTERNAL_get_localScale(out v); return v; } set { INTERNAL_set_localScale(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localScale(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localScale(ref Vector3 value);
        public Transform parent { get { return parentInternal; } set { parentInternal = value; } }
        extern Transform parentInternal { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public void SetParent(Transform parent) { SetParent(parent, true); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetParent(Transform parent, bool worldPositionStays);
        public Matrix4x4 worldToLocalMatrix { get { Matrix4x4 m; INTERNAL_get_worldToLocalMatrix(out m); return m; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);
        public Matrix4x4 localToWorldMatrix { get { Matrix4x4 m; INTERNAL_get_localToWorldMatrix(out m); return m; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RotateAroundInternal(Transform self, ref Vector3 axis, float angle);
        public void LookAt(Vector3 worldPosition, Vector3 worldUp) { INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp); }
        public void LookAt(Vector3 worldPosition) { LookAt(worldPosition, new Vector3 { y = 1.0f }); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);
        public Vector3 TransformDirection(Vector3 direction) { return INTERNAL_CALL_TransformDirection(this, ref direction); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_TransformDirection(Transform self, ref Vector3 direction);
        public Vector3 InverseTransformDirection(Vector3 direction) { return INTERNAL_CALL_InverseTransformDirection(this, ref direction); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_InverseTransformDirection(Transform self, ref Vector3 direction);
        public Vector3 TransformVector(Vector3 vector) { return INTERNAL_CALL_TransformVector(this, ref vector); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_TransformVector(Transform self, ref Vector3 vector);
        public Vector3 InverseTransformVector(Vector3 vector) { return INTERNAL_CALL_InverseTransformVector(this, ref vector); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_InverseTransformVector(Transform self, ref Vector3 vector);
        public Vector3 TransformPoint(Vector3 position) { return INTERNAL_CALL_TransformPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 position);
        public Vector3 InverseTransformPoint(Vector3 position) { return INTERNAL_CALL_InverseTransformPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 position);
        public extern Transform root { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int childCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void DetachChildren();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetAsFirstSibling();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetAsLastSibling();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetSiblingIndex(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetSiblingIndex();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Transform Find(string name);
        public Vector3 lossyScale { get { Vector3 v; INTERNAL_get_lossyScale(out v); return v; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_lossyScale(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool IsChildOf(Transform parent);
        public extern bool hasChanged { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // Turns the transform about a world axis through a point by an angle in
        // radians: its position moves around the point, its rotation turns with it.
        public void RotateAround(Vector3 point, Vector3 axis, float angle)
        {
            if (axis.x * axis.x + axis.y * axis.y + axis.z * axis.z <= 1e-5f)
                return;
            position = point + Rotate(Quaternion.AxisAngle(axis, angle), position - point);
            INTERNAL_CALL_RotateAround(this, ref axis, angle);
        }
        // v turned by the unit rotation q.
        static Vector3 Rotate(Quaternion q, Vector3 v)
        {
            float tx = 2 * (q.y * v.z - q.z * v.y), ty = 2 * (q.z * v.x - q.x * v.z), tz = 2 * (q.x * v.y - q.y * v.x);
            return new Vector3(v.x + q.w * tx + q.y * tz - q.z * ty, v.y + q.w * ty + q.z * tx - q.x * tz, v.z + q.w * tz + q.x * ty - q.y * tx);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RotateAround(Transform self, ref Vector3 axis, float angle);
        public void RotateAroundLocal(Vector3 axis, float angle) { INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Transform GetChild(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetChildCount();
        public void Translate(Vector3 translation) { position = position + translation; }
    }

    public partial struct Vector3
    {
        public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
        public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        public static Vector3 operator *(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        public override string ToString()
        {
            return string.Format(CultureInfo.InvariantCulture, "({0:F1}, {1:F1}, {2:F1})", x, y, z);
        }
    }
}
