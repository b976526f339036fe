// Fonts and the text generator as scripts see them. The records the engine
// copies (CharacterInfo, UIVertex, UICharInfo, UILineInfo) are declared with
// the engine's other value types in Classes.cs.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvikEngine
{
    public enum FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 }
    public enum TextAnchor { UpperLeft = 0, UpperCenter = 1, UpperRight = 2, MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5, LowerLeft = 6, LowerCenter = 7, LowerRight = 8 }
    public enum TextAlignment { Left = 0, Center = 1, Right = 2 }
    public enum HorizontalWrapMode { Wrap = 0, Overflow = 1 }
    public enum VerticalWrapMode { Truncate = 0, Overflow = 1 }

    // A base of the elements a camera's GUI layer draws over its image.
    public partial class GUIElement : Behaviour {}

    // A string drawn over the camera's image at its transform's viewport
    // position.
    public sealed partial class GUIText : GUIElement
    {
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector2 pixelOffset
        {
            get { Vector2 offset; Internal_GetPixelOffset(out offset); return offset; }
            set { Internal_SetPixelOffset(value); }
        }
        void Internal_SetPixelOffset(Vector2 offset) { INTERNAL_CALL_Internal_SetPixelOffset(this, ref offset); }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetPixelOffset(out Vector2 output);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_SetPixelOffset(GUIText self, ref Vector2 p);
        public extern Font font { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TextAlignment alignment { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TextAnchor anchor { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float lineSpacing { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float tabSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern FontStyle fontStyle { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool richText { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_color(ref Color value);
    }

    // Text standing in the scene, drawn by its game object's mesh renderer.
    public sealed partial class TextMesh : Component
    {
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Font font { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern FontStyle fontStyle { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float offsetZ { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TextAlignment alignment { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TextAnchor anchor { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float characterSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float lineSpacing { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float tabSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool richText { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_color(ref Color value);
    }

    public sealed partial class Font
    {
        // Raised after the font's texture was rebuilt (the glyphs moved).
        public static event Action<Font> textureRebuilt;
        public delegate void FontTextureRebuildCallback();
        public event FontTextureRebuildCallback textureRebuildCallback;

        public Font() { Internal_CreateFont(this, null); }
        public Font(string name) { Internal_CreateFont(this, name); }
        Font(string[] names, int size) { Internal_CreateDynamicFont(this, names, size); }

        public static Font CreateDynamicFontFromOSFont(string fontname, int size) { return new Font(new string[] { fontname }, size); }
        public static Font CreateDynamicFontFromOSFont(string[] fontnames, int size) { return new Font(fontnames, size); }

        public void RequestCharactersInTexture(string characters) { RequestCharactersInTexture(characters, 0, FontStyle.Normal); }
        public void RequestCharactersInTexture(string characters, int size) { RequestCharactersInTexture(characters, size, FontStyle.Normal); }
        public bool GetCharacterInfo(char ch, out CharacterInfo info) { return GetCharacterInfo(ch, out info, 0, FontStyle.Normal); }
        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size) { return GetCharacterInfo(ch, out info, size, FontStyle.Normal); }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] GetOSInstalledFontNames();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateFont(Font self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateDynamicFont(Font self, string[] names, int size);
        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasCharacter(char c);
        public extern string[] fontNames { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern CharacterInfo[] characterInfo { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RequestCharactersInTexture(string characters, int size, FontStyle style);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, FontStyle style);
        public extern bool dynamic { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int ascent { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int lineHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        static void InvokeTextureRebuilt_Internal(Font font)
        {
            Action<Font> handlers = textureRebuilt;
            if (handlers != null)
                handlers(font);
            if (font.textureRebuildCallback != null)
                font.textureRebuildCallback();
        }
    }

    // What a generator lays out: the text's look, the rectangle and how the
    // text may leave it.
    public struct TextGenerationSettings
    {
        public Font font;
        public Color color;
        public int fontSize;
        public float lineSpacing;
        public bool richText;
        public FontStyle fontStyle;
        public bool resizeTextForBestFit;
        public int resizeTextMinSize;
        public int resizeTextMaxSize;
        public TextAnchor textAnchor;
        public Vector2 generationExtents;
        public Vector2 pivot;
        public HorizontalWrapMode horizontalOverflow;
        public VerticalWrapMode verticalOverflow;
        public bool generateOutOfBounds;
        public bool updateBounds;
    }

    // Lays a text out into UI vertices, character and line records. The native
    // generator lives until Dispose or the finalizer, whichever comes first.
    public sealed partial class TextGenerator : IDisposable
    {
        public TextGenerator() { Init(); }
        ~TextGenerator() { Dispose_cpp(); }
        public void Dispose()
        {
            Dispose_cpp();
            GC.SuppressFinalize(this);
        }

        public bool Populate(string str, TextGenerationSettings settings)
        {
            return Populate_Internal(str, settings.font, settings.color, settings.fontSize, settings.lineSpacing, settings.fontStyle, settings.richText,
                settings.resizeTextForBestFit, settings.resizeTextMinSize, settings.resizeTextMaxSize, settings.verticalOverflow,
                settings.horizontalOverflow, settings.updateBounds, settings.textAnchor, settings.generationExtents, settings.pivot,
                settings.generateOutOfBounds);
        }

        public void GetVertices(List<UIVertex> vertices) { GetVerticesInternal(vertices); }
        public void GetCharacters(List<UICharInfo> characters) { GetCharactersInternal(characters); }
        public void GetLines(List<UILineInfo> lines) { GetLinesInternal(lines); }
        public IList<UIVertex> verts { get { return GetVerticesArray(); } }
        public IList<UICharInfo> characters { get { return GetCharactersArray(); } }
        public IList<UILineInfo> lines { get { return GetLinesArray(); } }

        bool Populate_Internal(string str, Font font, Color color, int fontSize, float lineSpacing, FontStyle style, bool richText,
            bool resizeTextForBestFit, int resizeTextMinSize, int resizeTextMaxSize, VerticalWrapMode verticalOverFlow,
            HorizontalWrapMode horizontalOverflow, bool shouldGenerateBounds, TextAnchor anchor, Vector2 extents, Vector2 pivot,
            bool generateOutOfBounds)
        {
            return Populate_Internal_cpp(str, font, color, fontSize, lineSpacing, style, richText, resizeTextForBestFit, resizeTextMinSize,
                resizeTextMaxSize, (int)verticalOverFlow, (int)horizontalOverflow, shouldGenerateBounds, anchor, extents.x, extents.y, pivot.x,
                pivot.y, generateOutOfBounds);
        }
        bool Populate_Internal_cpp(string str, Font font, Color color, int fontSize, float lineSpacing, FontStyle style, bool richText,
            bool resizeTextForBestFit, int resizeTextMinSize, int resizeTextMaxSize, int verticalOverFlow, int horizontalOverflow,
            bool shouldGenerateBounds, TextAnchor anchor, float extentsX, float extentsY, float pivotX, float pivotY, bool generateOutOfBounds)
        {
            return INTERNAL_CALL_Populate_Internal_cpp(this, str, font, ref color, fontSize, lineSpacing, style, richText, resizeTextForBestFit,
                resizeTextMinSize, resizeTextMaxSize, verticalOverFlow, horizontalOverflow, shouldGenerateBounds, anchor, extentsX, extentsY, pivotX,
                pivotY, generateOutOfBounds);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Dispose_cpp();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_Populate_Internal_cpp(TextGenerator self, string str, Font font,
            ref Color color, int fontSize, float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit, int resizeTextMinSize,
            int resizeTextMaxSize, int verticalOverFlow, int horizontalOverflow, bool shouldGenerateBounds, TextAnchor anchor, float extentsX,
            float extentsY, float pivotX, float pivotY, bool generateOutOfBounds);
        public extern Rect rectExtents { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int vertexCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern int GetVerticesInternal(object vertices);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern UIVertex[] GetVerticesArray();
        public extern int characterCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern int GetCharactersInternal(object characters);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern UICharInfo[] GetCharactersArray();
        public extern int lineCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern int GetLinesInternal(object lines);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern UILineInfo[] GetLinesArray();
        public extern int fontSizeUsedForBestFit { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
