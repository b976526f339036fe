using System;
using System.Collections.Generic;
using System.Reflection;
using OrvikEngine;

// Off-mesh links as a script uses them; each probe reports what it saw as
// text or hands back what the native test looks at.
public static class OffMeshLinkProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (NullReferenceException) { return "NullReferenceException"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    static OffMeshLink FindLink(int instanceID)
    {
        MethodInfo find = typeof(OffMeshLinkData).GetMethod("GetOffMeshLinkInternal", BindingFlags.NonPublic | BindingFlags.Static);
        return (OffMeshLink)find.Invoke(null, new object[] { instanceID });
    }

    public static OffMeshLink NewLink()
    {
        return new GameObject("script link").AddComponent<OffMeshLink>();
    }

    // Every setter, then its getter; the two names of the area; the ends;
    // the lookup by instance ID of a link and of another object.
    public static string SettersAndGetters(OffMeshLink link, Transform start, Transform end)
    {
        var seen = new List<string>();
        seen.Add(link.activated + "," + link.costOverride + "," + link.biDirectional + "," + link.area + "," + link.autoUpdatePositions +
                 "," + (link.startTransform == null) + "," + link.occupied);
        link.activated = false;
        link.costOverride = 2.5f;
        link.biDirectional = false;
        link.area = 4;
        seen.Add(link.activated + "," + link.costOverride + "," + link.biDirectional + "," + link.area + "," + link.navMeshLayer);
        link.navMeshLayer = 6;
        seen.Add(link.area.ToString());
        link.startTransform = start;
        link.endTransform = end;
        seen.Add((link.startTransform == start) + "," + (link.endTransform == end));
        link.autoUpdatePositions = true;
        seen.Add(link.autoUpdatePositions.ToString());
        link.UpdatePositions();
        seen.Add((FindLink(link.GetInstanceID()) == link) + "," + (FindLink(start.GetInstanceID()) == null) + "," + (FindLink(0) == null));
        return string.Join(";", seen.ToArray());
    }

    public static void SetAutoUpdate(OffMeshLink link, bool value)
    {
        link.autoUpdatePositions = value;
    }

    // Null and destroyed links raise.
    public static string NullAndDestroyed()
    {
        var seen = new List<string>();
        OffMeshLink none = null;
        seen.Add(Try(() => none.activated = true));
        OffMeshLink fresh = NewLink();
        OrvikEngine.Object.DestroyImmediate(fresh.gameObject);
        seen.Add(Try(() => fresh.activated = true));
        seen.Add(Try(() => { float c = fresh.costOverride; }));
        seen.Add(Try(() => fresh.UpdatePositions()));
        seen.Add(Try(() => { Transform t = fresh.startTransform; }));
        return string.Join(";", seen.ToArray());
    }
}
