using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public sealed partial class RectTransform : Transform
    {
        public Rect rect { get { Rect r; INTERNAL_get_rect(out r); return r; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rect(out Rect value);
        public Vector2 anchorMin { get { Vector2 v; INTERNAL_get_anchorMin(out v); return v; } set { INTERNAL_set_anchorMin(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchorMin(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchorMin(ref Vector2 value);
        public Vector2 anchorMax { get { Vector2 v; INTERNAL_get_anchorMax(out v); return v; } set { INTERNAL_set_anchorMax(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchorMax(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchorMax(ref Vector2 value);
        public Vector2 anchoredPosition { get { Vector2 v; INTERNAL_get_anchoredPosition(out v); return v; } set { INTERNAL_set_anchoredPosition(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchoredPosition(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchoredPosition(ref Vector2 value);
        public Vector2 sizeDelta { get { Vector2 v; INTERNAL_get_sizeDelta(out v); return v; } set { INTERNAL_set_sizeDelta(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_sizeDelta(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_sizeDelta(ref Vector2 value);
        public Vector2 pivot { get { Vector2 v; INTERNAL_get_pivot(out v); return v; } set { INTERNAL_set_pivot(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pivot(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pivot(ref Vector2 value);
        internal extern Object drivenByObject { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        internal extern int drivenProperties { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
