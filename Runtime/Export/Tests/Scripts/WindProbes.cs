using System;
using System.Collections.Generic;
using OrvikEngine;

// Wind zones as a script uses them; each probe reports what it saw as text
// or hands back the zone the native test looks at.
public static class WindProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    // Each field set and read back; nothing is clamped.
    public static string RoundTrips()
    {
        WindZone zone = new GameObject("wind zone").AddComponent<WindZone>();
        var seen = new List<string>();
        seen.Add("defaults " + zone.mode + " " + zone.radius + " " + zone.windMain + " " + zone.windTurbulence + " " + zone.windPulseMagnitude + " " + zone.windPulseFrequency);
        zone.mode = WindZoneMode.Spherical;
        seen.Add("mode " + zone.mode);
        zone.mode = (WindZoneMode)5;
        seen.Add("mode " + (int)zone.mode);
        zone.radius = -4;
        seen.Add("radius " + zone.radius);
        zone.windMain = 2.5f;
        seen.Add("windMain " + zone.windMain);
        zone.windTurbulence = float.NaN;
        seen.Add("windTurbulence " + zone.windTurbulence);
        zone.windPulseMagnitude = -0.75f;
        seen.Add("windPulseMagnitude " + zone.windPulseMagnitude);
        zone.windPulseFrequency = 30;
        seen.Add("windPulseFrequency " + zone.windPulseFrequency);
        return string.Join(";", seen.ToArray());
    }

    public static WindZone NewZone()
    {
        return new GameObject("native wind zone").AddComponent<WindZone>();
    }

    public static void SetRadius(WindZone zone, int radius)
    {
        zone.radius = radius;
    }

    // Every member of a destroyed zone raises.
    public static string DestroyedZone()
    {
        WindZone zone = new GameObject("gone wind zone").AddComponent<WindZone>();
        OrvikEngine.Object.DestroyImmediate(zone.gameObject);
        var seen = new List<string>();
        float f = 0;
        WindZoneMode m = WindZoneMode.Directional;
        seen.Add(Try(() => m = zone.mode));
        seen.Add(Try(() => zone.mode = WindZoneMode.Spherical));
        seen.Add(Try(() => f = zone.radius));
        seen.Add(Try(() => zone.radius = 1));
        seen.Add(Try(() => f = zone.windMain));
        seen.Add(Try(() => zone.windMain = 1));
        seen.Add(Try(() => f = zone.windTurbulence));
        seen.Add(Try(() => zone.windTurbulence = 1));
        seen.Add(Try(() => f = zone.windPulseMagnitude));
        seen.Add(Try(() => zone.windPulseMagnitude = 1));
        seen.Add(Try(() => f = zone.windPulseFrequency));
        seen.Add(Try(() => zone.windPulseFrequency = 1));
        return string.Join(";", seen.ToArray());
    }
}
