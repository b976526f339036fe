using System;
using System.Collections.Generic;
using OrvikEngine;

// Fonts and the text generator as a script uses them; each probe reports
// what it saw as text.
public static class TextProbes
{
    static string Describe(Exception e)
    {
        return e.GetType().FullName + ":" + e.Message;
    }

    static string Try(Action action)
    {
        try { action(); return "ok"; } catch (Exception e) { return Describe(e); }
    }

    // Every call on a destroyed font raises the empty null-reference
    // exception (RequestCharactersInTexture reads its text first).
    public static string DestroyedFont()
    {
        Font font = new Font("doomed");
        OrvikEngine.Object.DestroyImmediate(font);
        CharacterInfo info;
        List<string> seen = new List<string>();
        seen.Add(Try(() => { int size = font.fontSize; }));
        seen.Add(Try(() => { bool dynamic = font.dynamic; }));
        seen.Add(Try(() => { Material material = font.material; }));
        seen.Add(Try(() => { font.fontNames = new string[] { "A" }; }));
        seen.Add(Try(() => { CharacterInfo[] all = font.characterInfo; }));
        seen.Add(Try(() => font.HasCharacter('a')));
        seen.Add(Try(() => font.RequestCharactersInTexture("abc", 12, FontStyle.Bold)));
        seen.Add(Try(() => font.GetCharacterInfo('a', out info, 12, FontStyle.Normal)));
        return string.Join("|", seen.ToArray());
    }

    // A disposed generator raises "GetRef" from every call, and disposing
    // again does nothing; a null result list is refused.
    public static string DisposedGenerator()
    {
        TextGenerator generator = new TextGenerator();
        generator.Dispose();
        List<string> seen = new List<string>();
        seen.Add(Try(() => generator.Dispose()));
        seen.Add(Try(() => { int count = generator.characterCount; }));
        seen.Add(Try(() => generator.GetLines(new List<UILineInfo>())));
        seen.Add(Try(() => generator.Populate("text", new TextGenerationSettings())));
        TextGenerator live = new TextGenerator();
        seen.Add(Try(() => live.GetVertices(null)));
        seen.Add(Try(() => live.GetCharacters(null)));
        seen.Add(Try(() => live.GetLines(null)));
        live.Dispose();
        return string.Join("|", seen.ToArray());
    }

    public static Font MakeDynamicFont(string name, int size)
    {
        return Font.CreateDynamicFontFromOSFont(name, size);
    }

    static string CharacterState(Font font, char c, int size, FontStyle style)
    {
        CharacterInfo info;
        info.index = -7;
        info.uv = new Rect();
        info.vert = new Rect();
        info.width = 0;
        info.size = 0;
        info.style = 0;
        info.flipped = false;
        info.ascent = 0;
        bool found = font.GetCharacterInfo(c, out info, size, style);
        if (!found)
            return "False(" + info.index + ")";
        return "True(" + (char)info.index + " " + info.size + " " + info.style + " w>0:" + (info.width > 0) + " uv>0:" + (info.uv.width != 0) +
            " ascent:" + (info.ascent == font.ascent && info.ascent > 0) + ")";
    }

    // Not in the texture before it is requested at that size and style; then
    // there with its entry's values.
    public static string RequestCharacters(Font font)
    {
        string before = CharacterState(font, 'Q', 20, FontStyle.Bold);
        font.RequestCharactersInTexture("Q", 20, FontStyle.Bold);
        string after = CharacterState(font, 'Q', 20, FontStyle.Bold);
        string otherStyle = CharacterState(font, 'Q', 20, FontStyle.Italic);
        return before + " " + after + " " + otherStyle + " dynamic:" + font.dynamic + " size:" + font.fontSize;
    }

    public static int s_Rebuilds;
    static void CountRebuild(Font font) { ++s_Rebuilds; }

    // Requests enough large glyphs that the font's texture is rebuilt and
    // counts the rebuilt events scripts receive.
    public static int RebuildsWhileRequesting(Font font, string text, int size)
    {
        s_Rebuilds = 0;
        Font.textureRebuilt += CountRebuild;
        font.RequestCharactersInTexture(text, size, FontStyle.Normal);
        Font.textureRebuilt -= CountRebuild;
        return s_Rebuilds;
    }

    static TextGenerationSettings Settings(Font font)
    {
        TextGenerationSettings settings = new TextGenerationSettings();
        settings.font = font;
        settings.color = new Color { r = 2, g = -1, b = 0.5f, a = 1 };
        settings.fontSize = 16;
        settings.lineSpacing = 1;
        settings.textAnchor = TextAnchor.UpperLeft;
        settings.generationExtents = new Vector2 { x = 400, y = 200 };
        settings.horizontalOverflow = HorizontalWrapMode.Wrap;
        settings.verticalOverflow = VerticalWrapMode.Overflow;
        return settings;
    }

    // A population's counts and records through the properties, the arrays
    // and the lists; a population without font keeps the arrays the lists
    // copy while the counts read 0.
    public static string Populate(Font font)
    {
        TextGenerator generator = new TextGenerator();
        bool valid = generator.Populate("Hello world", Settings(font));
        List<UIVertex> vertices = new List<UIVertex>();
        List<UICharInfo> characters = new List<UICharInfo>();
        for (int i = 0; i < 40; ++i)
            characters.Add(new UICharInfo());
        List<UILineInfo> lines = new List<UILineInfo>();
        generator.GetVertices(vertices);
        generator.GetCharacters(characters);
        generator.GetLines(lines);
        UIVertex[] vertexArray = generator.GetVerticesArray();
        Color32 c = vertexArray.Length > 0 ? vertexArray[0].color : new Color32();
        string first = valid + " chars:" + generator.characterCount + "/" + characters.Count + "/" + generator.GetCharactersArray().Length +
            " lines:" + generator.lineCount + "/" + lines.Count + "/" + generator.GetLinesArray().Length +
            " verts:" + (generator.vertexCount == vertexArray.Length && vertices.Count >= vertexArray.Length && vertexArray.Length > 0) +
            " colour:" + c.r + "," + c.g + "," + c.b + "," + c.a +
            " extents:" + (generator.rectExtents.width == 400) + " line0:" + lines[0].startCharIdx + "," + (lines[0].height > 0) +
            " advance:" + (characters[1].charWidth > 0 && characters[1].cursorPos.x > characters[0].cursorPos.x);

        TextGenerationSettings noFont = Settings(null);
        bool again = generator.Populate("Hi", noFont);
        List<UICharInfo> kept = new List<UICharInfo>();
        string second = again + " chars:" + generator.characterCount + "/" + generator.GetCharactersArray().Length + "/" +
            generator.GetCharacters_Count(kept) + " verts:" + generator.vertexCount + "/" + generator.GetVerticesArray().Length;
        generator.Dispose();
        return first + " | " + second;
    }

    static int GetCharacters_Count(this TextGenerator generator, List<UICharInfo> list)
    {
        generator.GetCharacters(list);
        return list.Count;
    }

    // The glyph list of a font written and read back: the script's ascent is
    // the font's, whatever the record said.
    public static string CharacterInfoRoundTrip()
    {
        Font font = new Font("grid");
        CharacterInfo a = new CharacterInfo();
        a.index = 65;
        a.uv = new Rect { x = 0, y = 0, width = 0.5f, height = 0.25f };
        a.vert = new Rect { x = 0, y = 0, width = 7, height = -9 };
        a.width = 8;
        a.flipped = true;
        a.ascent = 99;
        font.characterInfo = new CharacterInfo[] { a };
        CharacterInfo[] back = font.characterInfo;
        string result = back.Length + " " + back[0].index + " " + back[0].width + " " + back[0].uv.height + " " + back[0].flipped + " " +
            back[0].ascent + " " + font.HasCharacter('A') + " " + font.HasCharacter('B') + " " + font.dynamic + " " + font.name;
        OrvikEngine.Object.DestroyImmediate(font);
        return result;
    }

    public static string FontNames(Font font)
    {
        string[] installed = Font.GetOSInstalledFontNames();
        font.fontNames = new string[] { "DejaVu Sans", null };
        return (Array.IndexOf(installed, "DejaVu Sans") >= 0) + " " + string.Join(",", font.fontNames) + " material:" + (font.material != null);
    }

    // Calls on destroyed text components raise the empty null-reference
    // exception.
    public static string DestroyedComponents()
    {
        GameObject go = new GameObject("doomed text");
        GUIText guiText = go.AddComponent<GUIText>();
        GameObject meshObject = new GameObject("doomed mesh");
        TextMesh textMesh = meshObject.AddComponent<TextMesh>();
        OrvikEngine.Object.DestroyImmediate(go);
        OrvikEngine.Object.DestroyImmediate(meshObject);
        List<string> seen = new List<string>();
        seen.Add(Try(() => { string t = guiText.text; }));
        seen.Add(Try(() => { guiText.pixelOffset = new Vector2(); }));
        seen.Add(Try(() => { Color c = guiText.color; }));
        seen.Add(Try(() => { Material m = guiText.material; }));
        seen.Add(Try(() => { textMesh.text = "x"; }));
        seen.Add(Try(() => { textMesh.color = new Color(); }));
        seen.Add(Try(() => { float s = textMesh.characterSize; }));
        return string.Join("|", seen.ToArray());
    }

    static string Colour(Color c)
    {
        return (int)Math.Round(c.r * 255) + "," + (int)Math.Round(c.g * 255) + "," + (int)Math.Round(c.b * 255) + "," + (int)Math.Round(c.a * 255);
    }

    // Fields read back as stored: colours clamped to bytes, anchor and
    // alignment as 16-bit values, the pixel offset by reference.
    public static string ComponentFields(Font font)
    {
        GameObject go = new GameObject("gui text");
        GUIText guiText = go.AddComponent<GUIText>();
        guiText.text = "Wörld";
        guiText.color = new Color { r = 2, g = -1, b = 0.5f, a = 1 };
        guiText.anchor = (TextAnchor)65540;
        guiText.alignment = TextAlignment.Right;
        guiText.pixelOffset = new Vector2 { x = 3, y = -4 };
        guiText.lineSpacing = 1.5f;
        guiText.tabSize = 2;
        guiText.fontSize = 20;
        guiText.fontStyle = FontStyle.Italic;
        guiText.richText = false;
        guiText.font = font;
        string gui = guiText.text + " " + Colour(guiText.color) + " " + (int)guiText.anchor + " " + guiText.alignment + " " + guiText.pixelOffset.x + "," +
            guiText.pixelOffset.y + " " + guiText.lineSpacing + " " + guiText.tabSize + " " + guiText.fontSize + " " + guiText.fontStyle + " " +
            guiText.richText + " " + (guiText.font == font);

        GameObject meshObject = new GameObject("text mesh");
        TextMesh textMesh = meshObject.AddComponent<TextMesh>();
        textMesh.font = font;
        textMesh.text = "Hello";
        textMesh.color = new Color { r = 2, g = -1, b = 0.5f, a = 1 };
        textMesh.anchor = TextAnchor.LowerRight;
        textMesh.alignment = TextAlignment.Center;
        textMesh.characterSize = 0.1f;
        textMesh.offsetZ = 2;
        textMesh.lineSpacing = 2;
        textMesh.tabSize = 8;
        textMesh.fontSize = 24;
        textMesh.fontStyle = FontStyle.Bold;
        textMesh.richText = false;
        string mesh = textMesh.text + " " + Colour(textMesh.color) + " " + textMesh.anchor + " " + textMesh.alignment + " " + textMesh.characterSize + " " +
            textMesh.offsetZ + " " + textMesh.lineSpacing + " " + textMesh.tabSize + " " + textMesh.fontSize + " " + textMesh.fontStyle + " " +
            textMesh.richText + " " + (textMesh.font == font);
        OrvikEngine.Object.DestroyImmediate(go);
        OrvikEngine.Object.DestroyImmediate(meshObject);
        return gui + " | " + mesh;
    }

    // A GUI text's material is its own copy of the font's material, made on
    // the first read and kept; without any material it is null.
    public static string GUITextMaterial(Font font)
    {
        GameObject go = new GameObject("gui text material");
        GUIText guiText = go.AddComponent<GUIText>();
        Material none = guiText.material;
        guiText.font = font;
        Material first = guiText.material;
        Material second = guiText.material;
        string result = (none == null) + " " + (first != null) + " " + (first != font.material) + " " + (first == second);
        OrvikEngine.Object.DestroyImmediate(go);
        return result;
    }

    // The demo's text script on a text mesh, its frames run by hand.
    public static string RunDemoTextDriver(Font font)
    {
        GameObject go = new GameObject("demo text");
        TextMesh textMesh = go.AddComponent<TextMesh>();
        textMesh.font = font;
        textMesh.text = "Demo";
        DemoTextDriver driver = go.AddComponent<DemoTextDriver>();
        string seen = "";
        for (int i = 1; i <= DemoTextDriver.kChangeFrame; ++i)
        {
            driver.SendMessage("Update");
            if (i == DemoTextDriver.kChangeFrame - 1)
                seen = textMesh.text;
        }
        string result = seen + " -> " + textMesh.text;
        OrvikEngine.Object.DestroyImmediate(go);
        return result;
    }
}
