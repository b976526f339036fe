using OrvikEngine;

// The text scene's script: after 30 frames it changes the scene's text mesh,
// asks the text mesh's font for glyphs it has not cached yet (reporting
// whether a character is in the font's texture before and after the
// request), lays two lines out with a text generator and logs the
// generator's line and character counts. A few frames later it asks for a
// screenshot of the changed text ("DemoTextScreenshot.png" beside the
// driver's "DemoScreenshot.png" of the text before the change; in batch mode
// at twice the size, for which the cameras render).
public class DemoTextDriver : ZeruVizorozud
{
    public const int kChangeFrame = 30;
    public const int kScreenshotFrame = 35;
    public const string kChangedText = "Changed after 30 frames";
    // A size and style the scene's text does not use, so the glyphs are new.
    const int kRequestSize = 37;
    const FontStyle kRequestStyle = FontStyle.Italic;
    int m_Frames;

    void Update()
    {
        ++m_Frames;
        if (m_Frames == kScreenshotFrame)
        {
            bool batchMode = System.Array.IndexOf(System.Environment.GetCommandLineArgs(), "-batchmode") >= 0;
            Application.CaptureScreenshot("DemoTextScreenshot.png", batchMode ? 2 : 0);
            Debug.Log("DemoText asked for a screenshot of the changed text");
            return;
        }
        if (m_Frames != kChangeFrame)
            return;
        TextMesh textMesh = GetComponent<TextMesh>();
        if (textMesh == null)
            textMesh = FindObjectOfType<TextMesh>();
        if (textMesh == null)
        {
            Debug.Log("DemoText found no text mesh");
            return;
        }
        textMesh.text = kChangedText;
        Font font = textMesh.font;
        CharacterInfo info;
        bool before = font.GetCharacterInfo('C', out info, kRequestSize, kRequestStyle);
        font.RequestCharactersInTexture(kChangedText, kRequestSize, kRequestStyle);
        bool after = font.GetCharacterInfo('C', out info, kRequestSize, kRequestStyle);
        Debug.Log("DemoText character in texture before request: " + before + ", after: " + after);

        TextGenerationSettings settings = new TextGenerationSettings();
        settings.font = font;
        settings.color = new Color { r = 1, g = 1, b = 1, a = 1 };
        settings.fontSize = 16;
        settings.lineSpacing = 1;
        settings.richText = true;
        settings.textAnchor = TextAnchor.UpperLeft;
        settings.generationExtents = new Vector2 { x = 1000, y = 200 };
        settings.horizontalOverflow = HorizontalWrapMode.Overflow;
        settings.verticalOverflow = VerticalWrapMode.Overflow;
        using (TextGenerator generator = new TextGenerator())
        {
            bool populated = generator.Populate("Orvik <b>text</b>\nsecond line", settings);
            Debug.Log("DemoText generator populated: " + populated + ", lines: " + generator.lineCount + ", characters: " +
                      generator.characterCount);
        }
    }
}
