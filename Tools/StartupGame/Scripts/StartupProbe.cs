using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text;
using System.Text.RegularExpressions;
using OrvikEngine;

// The start-up game's probe: its static method is listed among the game's
// start-up methods, its behaviour logs its callbacks, runs the class-library
// probe at Start and quits the player.
public class StartupProbe : ZeruVizorozud
{
    static int s_StartupCalls;

    static void OnGameStart()
    {
        ++s_StartupCalls;
        Debug.Log("StartupProbe start-up method call " + s_StartupCalls);
    }

    void Awake() { Debug.Log("StartupProbe Awake"); }

    void OnEnable() { Debug.Log("StartupProbe OnEnable"); }

    void Start()
    {
        Debug.Log("StartupProbe Start");
        ClassLibraryProbe.LogAll();
        Application.Quit();
    }
}

// Uses the parts of the managed class library that call the runtime's native
// helpers, and a native library the game's own runtime configuration names;
// logs one line per part, the exception's type when it threw.
public static class ClassLibraryProbe
{
    [DllImport("OrvikStartupNative")] static extern int abs(int value);

    static void Report(string part, Func<string> probe)
    {
        string result;
        try
        {
            result = probe();
        }
        catch (Exception e)
        {
            result = e.GetType().Name;
        }
        Debug.Log("ClassLibrary " + part + ": " + result);
    }

    public static void LogAll()
    {
        CultureInfo.CurrentCulture = CultureInfo.InvariantCulture;
        Report("floats", () => 1.1f.ToString("R") + " " + (2.0 / 3.0).ToString("F3", CultureInfo.InvariantCulture) + " " +
                               string.Format("{0:F2}|{1:E1}", 0.1f, 12345.0) + " " + new Vector3(1.2f, -0.5f, 2.0f));
        Report("parsing", () =>
        {
            double parsed;
            bool ok = double.TryParse("-1.5e-3", NumberStyles.Float, CultureInfo.InvariantCulture, out parsed);
            double refused;
            bool bad = double.TryParse("one", NumberStyles.Float, CultureInfo.InvariantCulture, out refused);
            return float.Parse("2.75", CultureInfo.InvariantCulture).ToString("R") + " " + ok + " " + parsed.ToString("R") + " " + bad;
        });
        Report("time", () =>
        {
            DateTime now = DateTime.Now;
            return (now.Year >= 2000) + " " + (Math.Abs((now - DateTime.UtcNow).TotalHours) <= 15) + " " + now.Kind;
        });
        Report("utf8", () =>
        {
            const string text = "Orvik \u00f8\u20ac";
            byte[] bytes = Encoding.UTF8.GetBytes(text);
            return bytes.Length + " " + BitConverter.ToString(bytes, 6) + " " + (Encoding.UTF8.GetString(bytes) == text);
        });
        Report("dictionary", () =>
        {
            Dictionary<string, int> counts = new Dictionary<string, int> { { "a", 1 }, { "b", 2 } };
            counts["b"] += 5;
            return counts.Count + " " + counts["b"] + " " + counts.ContainsKey("z");
        });
        Report("linq", () => string.Join(",", Enumerable.Range(1, 10).Where(i => i % 2 == 0).Select(i => i * i)) + " " +
                             new[] { 3, 1, 2 }.OrderByDescending(i => i).First());
        Report("regex", () => Regex.Replace("a1b22c333", "[0-9]+", m => m.Value.Length.ToString()) + " " +
                              Regex.IsMatch("Orvik", "^[A-Z][a-z]+$"));
        Report("native", () => abs(-42).ToString());
    }
}
