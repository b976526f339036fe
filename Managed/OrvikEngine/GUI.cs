// The immediate-mode GUI as scripts call it: colours, enabled, depth,
// tooltips, the basic controls, windows and groups over the clip stack, and
// the per-call set-up the GUI manager runs around each OnGUI.
using System;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public enum FocusType { Native = 0, Keyboard = 1, Passive = 2 }

    public partial class GUI
    {
        public delegate void WindowFunction(int id);

        static GUISkin s_Skin;
        static int s_HotTextField = -1;
        static readonly int s_ToggleHash = "Toggle".GetHashCode();

        public static GUISkin skin
        {
            get { return s_Skin != null ? s_Skin : GUIUtility.GetDefaultSkin(); }
            set { s_Skin = value; if (value != null) value.MakeCurrent(); }
        }

        public static Color color { get { Color c; INTERNAL_get_color(out c); return c; } set { INTERNAL_set_color(ref value); } }
        public static Color backgroundColor { get { Color c; INTERNAL_get_backgroundColor(out c); return c; } set { INTERNAL_set_backgroundColor(ref value); } }
        public static Color contentColor { get { Color c; INTERNAL_get_contentColor(out c); return c; } set { INTERNAL_set_contentColor(ref value); } }
        public static string tooltip { get { return Internal_GetTooltip(); } set { Internal_SetTooltip(value); } }
        internal static string mouseTooltip { get { return Internal_GetMouseTooltip(); } }
        internal static int hotTextField { get { return s_HotTextField; } set { s_HotTextField = value; } }

        public static void Label(Rect position, string text) { Label(position, new GUIContent(text), skin.label); }
        public static void Label(Rect position, GUIContent content, GUIStyle style) { INTERNAL_CALL_DoLabel(ref position, content, style.nativePointer); }
        public static void Box(Rect position, string text) { Box(position, new GUIContent(text), skin.box); }
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID("Box".GetHashCode(), FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }
        public static bool Button(Rect position, string text) { return Button(position, new GUIContent(text), skin.button); }
        public static bool Button(Rect position, GUIContent content, GUIStyle style) { return INTERNAL_CALL_DoButton(ref position, content, style.nativePointer); }
        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, new GUIContent(text), skin.toggle); }
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            return INTERNAL_CALL_DoToggle(ref position, GUIUtility.GetControlID(s_ToggleHash, FocusType.Native, position), value, content, style.nativePointer);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, new GUIContent(text), skin.window, skin, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, content, style, skin, true);
        }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text)
        {
            return INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, new GUIContent(text), skin.window, skin);
        }
        public static void DragWindow(Rect position) { INTERNAL_CALL_DragWindow(ref position); }
        public static void DragWindow() { DragWindow(new Rect { x = 0, y = 0, width = 10000, height = 10000 }); }

        public static void BeginGroup(Rect position)
        {
            Vector2 zero = new Vector2();
            GUIClip.Push(position, zero, zero, false);
        }
        public static void EndGroup() { GUIClip.Pop(); }

        // The window's function runs inside the window's own skin.
        static void CallWindowDelegate(WindowFunction func, int id, GUISkin windowSkin, int forceRect, float width, float height, GUIStyle style)
        {
            GUISkin previous = s_Skin;
            if (windowSkin != null)
                skin = windowSkin;
            try
            {
                func(id);
            }
            finally
            {
                s_Skin = previous;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_color(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_backgroundColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_contentColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_contentColor(ref Color value);
        public static extern bool changed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTooltip(string value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetMouseTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void InitializeGUIClipTexture();
        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetNextControlName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetNameOfFocusedControl();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusControl(string name);
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void InternalRepaintEditorWindow();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DragWindow(ref Rect position);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToFront(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToBack(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusWindow(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnfocusWindow();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_BeginWindows();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_EndWindows();
    }

    public partial class GUIUtility
    {
        internal static int s_SkinMode;
        internal static int s_OriginalID;

        public static int GetControlID(FocusType focus) { return GetControlID(0, focus); }
        public static int GetControlID(int hint, FocusType focus, Rect position) { return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, ref position); }
        public static int hotControl { get { return Internal_GetHotControl(); } set { Internal_SetHotControl(value); } }
        static GUISkin s_PlainSkin;
        internal static GUISkin GetDefaultSkin()
        {
            GUISkin skin = Internal_GetDefaultSkin(s_SkinMode);
            if (skin != null)
                return skin;
            // Without the built-in skin (no built-in resources), plain styles
            // rather than an exception from every control.
            if (s_PlainSkin == null)
                s_PlainSkin = ScriptableObject.CreateInstance(typeof(GUISkin)) as GUISkin;
            return s_PlainSkin;
        }
        internal static GUISkin GetBuiltinSkin(int skin) { return Internal_GetBuiltinSkin(skin) as GUISkin; }

        // When the GUI shuts down: the plain skin and the empty style it made
        // for itself, held by statics for the process, are let go (the skin
        // destroyed), so that their styles are finalized and give back their
        // native records rather than outliving the GUI.
        static void Internal_ReleaseGUIObjects()
        {
            GUI.skin = null;
            if (s_PlainSkin != null)
                Object.DestroyImmediate(s_PlainSkin);
            s_PlainSkin = null;
            GUIStyle.s_None = null;
        }
        internal static int guiDepth { get { return Internal_GetGUIDepth(); } }

        // Around every script's OnGUI: the skin the script chose (0 for the
        // built-in one), its instance, and whether it lays out automatically.
        static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
            s_SkinMode = skinMode;
            s_OriginalID = instanceID;
            // The skin is resolved when a control first asks for it, so a
            // script that draws nothing never loads one.
            GUI.skin = null;
        }
        static void EndGUI(int layoutType) {}

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetControlID(int hint, FocusType focus);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focusType, ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetPermanentControlID();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHotControl(int value);
        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UpdateUndoName();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDidGUIWindowsEatLastEvent(bool value);
        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern GUISkin Internal_GetDefaultSkin(int skinMode);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Object Internal_GetBuiltinSkin(int skin);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExitGUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetGUIDepth();
        internal static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }

    internal sealed partial class GUIClip
    {
        internal static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, scrollOffset, ref renderOffset, resetOffset);
        }
        public static Vector2 Unclip(Vector2 pos) { INTERNAL_CALL_Unclip_Vector2(ref pos); return pos; }
        public static Rect Unclip(Rect rect) { INTERNAL_CALL_Unclip_Rect(ref rect); return rect; }
        public static Vector2 Clip(Vector2 absolutePos) { INTERNAL_CALL_Clip_Vector2(ref absolutePos); return absolutePos; }
        public static Rect Clip(Rect absoluteRect) { INTERNAL_CALL_Internal_Clip_Rect(ref absoluteRect); return absoluteRect; }
        internal static void SetMatrix(Matrix4x4 m) { INTERNAL_CALL_SetMatrix(ref m); }
        internal static Vector2 GetAbsoluteMousePosition() { Vector2 v; Internal_GetAbsoluteMousePosition(out v); return v; }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Push(ref Rect screenRect, Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Pop();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Rect GetTopRect();
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 absolutePos);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_Clip_Rect(ref Rect absoluteRect);
        public static extern Rect topmostRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Reapply();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Matrix4x4 GetMatrix();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 m);
        public static extern Rect visibleRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetAbsoluteMousePosition(out Vector2 output);
    }

    public partial class GUILayoutUtility
    {
        internal static Rect GetWindowRect(int windowID) { return Internal_GetWindowRect(windowID); }
        internal static void MoveWindow(int windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref r); }
        internal static Rect windowsBounds { get { return GetWindowsBounds(); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect Internal_GetWindowRect(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Rect GetWindowsBounds();
    }
}
