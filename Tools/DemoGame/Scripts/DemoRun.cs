using OrvikEngine;

// How the player runs a scene game: in batch mode (a screenshot is drawn only
// at twice the size or more) and whether "-demo-stay" asks the scene scripts
// to stay after their frames rather than quit.
public static class DemoRun
{
    static bool Has(string argument) { return System.Array.IndexOf(System.Environment.GetCommandLineArgs(), argument) >= 0; }

    public static bool Batch { get { return Has("-batchmode"); } }
    public static bool Stay { get { return Has("-demo-stay"); } }

    // The size factor of a scene's screenshot: twice the size in batch mode.
    public static int ScreenshotFactor { get { return Batch ? 2 : 0; } }

    // Logs the line and quits, unless asked to stay.
    public static void Quit(string line)
    {
        if (Stay)
            return;
        Debug.Log(line);
        Application.Quit();
    }
}
