// The look of GUI controls as scripts see it: a style over a native record,
// its eight states and four offsets (borrowed from the style when reached
// through it), and the skin that gathers the styles the built-in controls use.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    public enum ImagePosition { ImageLeft = 0, ImageAbove = 1, ImageOnly = 2, TextOnly = 3 }
    public enum TextClipping { Overflow = 0, Clip = 1 }

    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class GUIStyleState
    {
        internal IntPtr m_Ptr;
        // Set when the record lives inside a style: kept alive, never cleaned up here.
        readonly GUIStyle m_SourceStyle;

        public GUIStyleState() { Init(); }
        internal GUIStyleState(GUIStyle source, IntPtr ptr) { m_SourceStyle = source; m_Ptr = ptr; }
        ~GUIStyleState() { if (m_SourceStyle == null && m_Ptr != IntPtr.Zero) Cleanup(); }

        public Texture2D background { get { return GetBackgroundInternal(); } set { SetBackgroundInternal(value); } }
        public Color textColor
        {
            get { Color c; INTERNAL_get_textColor(out c); return c; }
            set { INTERNAL_set_textColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetBackgroundInternal(Texture2D value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Texture2D GetBackgroundInternal();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_textColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_textColor(ref Color value);
    }

    public partial class RectOffset
    {
        readonly GUIStyle m_SourceStyle;

        public RectOffset() { Init(); }
        public RectOffset(int left, int right, int top, int bottom)
        {
            Init();
            this.left = left;
            this.right = right;
            this.top = top;
            this.bottom = bottom;
        }
        internal RectOffset(GUIStyle source, IntPtr ptr) { m_SourceStyle = source; m_Ptr = ptr; }
        ~RectOffset() { if (m_SourceStyle == null && m_Ptr != IntPtr.Zero) Cleanup(); }
        internal IntPtr nativePointer { get { return m_Ptr; } }

        public Rect Add(Rect rect) { return INTERNAL_CALL_Add(this, ref rect); }
        public Rect Remove(Rect rect) { return INTERNAL_CALL_Remove(this, ref rect); }
        public override string ToString() { return "RectOffset (l:" + left + " r:" + right + " t:" + top + " b:" + bottom + ")"; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        public extern int left { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int right { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int top { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int bottom { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int horizontal { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int vertical { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect INTERNAL_CALL_Add(RectOffset self, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect INTERNAL_CALL_Remove(RectOffset self, ref Rect rect);
    }

    // The records the drawing calls take by reference; the player reads them
    // at fixed offsets.
    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawArguments
    {
        public IntPtr target;
        public Rect position;
        public int isHover, isActive, on, hasKeyboardFocus;
    }

    [StructLayout(LayoutKind.Sequential)]
    internal struct Internal_DrawWithTextSelectionArguments
    {
        public IntPtr target;
        public Rect position;
        public int firstPos, lastPos;
        public Color cursorColor, selectionColor;
        public int isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
    }

    public sealed partial class GUIStyle
    {
        GUIStyleState m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
        RectOffset m_Border, m_Padding, m_Margin, m_Overflow;
        internal static GUIStyle s_None;

        public GUIStyle() { Init(); }
        public GUIStyle(GUIStyle other) { InitCopy(other); }
        // Nothing to release when no record was ever made.
        ~GUIStyle() { if (m_Ptr != IntPtr.Zero) Cleanup(); }

        public static GUIStyle none { get { if (s_None == null) s_None = new GUIStyle(); return s_None; } }
        internal IntPtr nativePointer { get { return m_Ptr; } }

        GUIStyleState State(ref GUIStyleState cache, int index)
        {
            if (cache == null)
                cache = new GUIStyleState(this, GetStyleStatePtr(index));
            return cache;
        }
        void SetState(int index, GUIStyleState value)
        {
            AssignStyleState(index, value.m_Ptr);
        }
        RectOffset Offset(ref RectOffset cache, int index)
        {
            if (cache == null)
                cache = new RectOffset(this, GetRectOffsetPtr(index));
            return cache;
        }

        public GUIStyleState normal { get { return State(ref m_Normal, 0); } set { SetState(0, value); } }
        public GUIStyleState hover { get { return State(ref m_Hover, 1); } set { SetState(1, value); } }
        public GUIStyleState active { get { return State(ref m_Active, 2); } set { SetState(2, value); } }
        public GUIStyleState focused { get { return State(ref m_Focused, 3); } set { SetState(3, value); } }
        public GUIStyleState onNormal { get { return State(ref m_OnNormal, 4); } set { SetState(4, value); } }
        public GUIStyleState onHover { get { return State(ref m_OnHover, 5); } set { SetState(5, value); } }
        public GUIStyleState onActive { get { return State(ref m_OnActive, 6); } set { SetState(6, value); } }
        public GUIStyleState onFocused { get { return State(ref m_OnFocused, 7); } set { SetState(7, value); } }
        public RectOffset border { get { return Offset(ref m_Border, 0); } set { AssignRectOffset(0, value.nativePointer); } }
        public RectOffset margin { get { return Offset(ref m_Margin, 1); } set { AssignRectOffset(1, value.nativePointer); } }
        public RectOffset padding { get { return Offset(ref m_Padding, 2); } set { AssignRectOffset(2, value.nativePointer); } }
        public RectOffset overflow { get { return Offset(ref m_Overflow, 3); } set { AssignRectOffset(3, value.nativePointer); } }

        public Font font { get { return GetFontInternal(); } set { SetFontInternal(value); } }
        public Vector2 contentOffset
        {
            get { Vector2 v; INTERNAL_get_contentOffset(out v); return v; }
            set { INTERNAL_set_contentOffset(ref value); }
        }
        internal Vector2 clipOffset
        {
            get { Vector2 v; INTERNAL_get_Internal_clipOffset(out v); return v; }
            set { INTERNAL_set_Internal_clipOffset(ref value); }
        }
        public float lineHeight { get { return Mathf_Round(Internal_GetLineHeight(m_Ptr)); } }
        static float Mathf_Round(float f) { return (float)Math.Round(f); }

        public void Draw(Rect position, GUIContent content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
        {
            Internal_DrawArguments arguments = new Internal_DrawArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            Internal_Draw(content, ref arguments);
        }
        public void Draw(Rect position, GUIContent content, int controlID, bool on) { INTERNAL_CALL_Internal_Draw2(m_Ptr, ref position, content, controlID, on); }
        public void Draw(Rect position, GUIContent content, int controlID) { Draw(position, content, controlID, false); }
        internal void DrawPrefixLabel(Rect position, GUIContent content, int controlID) { INTERNAL_CALL_Internal_DrawPrefixLabel(m_Ptr, ref position, content, controlID, false); }
        public void DrawCursor(Rect position, GUIContent content, int controlID, int character)
        {
            Event e = Event.current;
            if (e != null && e.type == EventType.Repaint)
            {
                Color cursorColor = new Color { r = 0, g = 0, b = 0, a = 1 };
                float flashSpeed = GUISettings.cursorFlashSpeed;
                if (flashSpeed == 0 || (Time.realtimeSinceStartup - Internal_GetCursorFlashOffset()) * flashSpeed % 1 < 0.5f)
                    INTERNAL_CALL_Internal_DrawCursor(m_Ptr, ref position, content, character, ref cursorColor);
            }
        }
        internal void DrawWithTextSelection(Rect position, GUIContent content, int controlID, int firstSelectedCharacter, int lastSelectedCharacter,
            Color cursorColor, Color selectionColor, bool isHover, bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition)
        {
            Internal_DrawWithTextSelectionArguments arguments = new Internal_DrawWithTextSelectionArguments();
            arguments.target = m_Ptr;
            arguments.position = position;
            arguments.firstPos = firstSelectedCharacter;
            arguments.lastPos = lastSelectedCharacter;
            arguments.cursorColor = cursorColor;
            arguments.selectionColor = selectionColor;
            arguments.isHover = isHover ? 1 : 0;
            arguments.isActive = isActive ? 1 : 0;
            arguments.on = on ? 1 : 0;
            arguments.hasKeyboardFocus = hasKeyboardFocus ? 1 : 0;
            arguments.drawSelectionAsComposition = drawSelectionAsComposition ? 1 : 0;
            Internal_DrawWithTextSelection(content, ref arguments);
        }
        public Vector2 GetCursorPixelPosition(Rect position, GUIContent content, int cursorStringIndex)
        {
            Vector2 v;
            INTERNAL_CALL_Internal_GetCursorPixelPosition(m_Ptr, ref position, content, cursorStringIndex, out v);
            return v;
        }
        public int GetCursorStringIndex(Rect position, GUIContent content, Vector2 cursorPixelPosition)
        {
            return INTERNAL_CALL_Internal_GetCursorStringIndex(m_Ptr, ref position, content, ref cursorPixelPosition);
        }
        internal int GetNumCharactersThatFitWithinWidth(string text, float width) { return Internal_GetNumCharactersThatFitWithinWidth(m_Ptr, text, width); }
        public Vector2 CalcSize(GUIContent content) { Vector2 v; Internal_CalcSize(m_Ptr, content, out v); return v; }
        public float CalcHeight(GUIContent content, float width) { return Internal_CalcHeight(m_Ptr, content, width); }
        public void CalcMinMaxWidth(GUIContent content, out float minWidth, out float maxWidth) { Internal_CalcMinMaxWidth(m_Ptr, content, out minWidth, out maxWidth); }
        public override string ToString() { return "GUIStyle '" + name + "'"; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void InitCopy(GUIStyle other);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();
        public extern string name { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetStyleStatePtr(int idx);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void AssignStyleState(int idx, IntPtr srcStyleState);
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr GetRectOffsetPtr(int idx);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void AssignRectOffset(int idx, IntPtr srcRectOffset);
        public extern ImagePosition imagePosition { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TextAnchor alignment { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool wordWrap { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TextClipping clipping { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_contentOffset(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_contentOffset(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_Internal_clipOffset(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_Internal_clipOffset(ref Vector2 value);
        public extern float fixedWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float fixedHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool stretchWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool stretchHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetLineHeight(IntPtr target);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetFontInternal(Font value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Font GetFontInternal();
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern FontStyle fontStyle { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool richText { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_Draw(GUIContent content, ref Internal_DrawArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_Draw2(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_DrawPrefixLabel(IntPtr style, ref Rect position, GUIContent content, int controlID, bool on);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashOffset();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_DrawCursor(IntPtr target, ref Rect position, GUIContent content, int pos, ref Color cursorColor);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_DrawWithTextSelection(GUIContent content, ref Internal_DrawWithTextSelectionArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDefaultFont(Font font);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_GetCursorPixelPosition(IntPtr target, ref Rect position, GUIContent content, int cursorStringIndex, out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_Internal_GetCursorStringIndex(IntPtr target, ref Rect position, GUIContent content, ref Vector2 cursorPixelPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetNumCharactersThatFitWithinWidth(IntPtr target, string text, float width);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CalcSize(IntPtr target, GUIContent content, out Vector2 ret);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_CalcHeight(IntPtr target, GUIContent content, float width);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CalcMinMaxWidth(IntPtr target, GUIContent content, out float minWidth, out float maxWidth);
    }

    public sealed partial class GUISettings
    {
        public static float cursorFlashSpeed { get { return Internal_GetCursorFlashSpeed(); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashSpeed();
    }

    // The styles the built-in controls draw with, and the font they use.
    [Serializable]
    public sealed partial class GUISkin : ScriptableObject
    {
        [SerializeField] Font m_Font;
        [SerializeField] GUIStyle m_box;
        [SerializeField] GUIStyle m_button;
        [SerializeField] GUIStyle m_toggle;
        [SerializeField] GUIStyle m_label;
        [SerializeField] GUIStyle m_window;

        public Font font { get { return m_Font; } set { m_Font = value; } }
        public GUIStyle box { get { return Styled(ref m_box); } set { m_box = value; } }
        public GUIStyle button { get { return Styled(ref m_button); } set { m_button = value; } }
        public GUIStyle toggle { get { return Styled(ref m_toggle); } set { m_toggle = value; } }
        public GUIStyle label { get { return Styled(ref m_label); } set { m_label = value; } }
        public GUIStyle window { get { return Styled(ref m_window); } set { m_window = value; } }

        static GUIStyle Styled(ref GUIStyle style)
        {
            if (style == null)
                style = new GUIStyle();
            return style;
        }

        internal void MakeCurrent()
        {
            GUIStyle.SetDefaultFont(m_Font);
        }
    }
}
