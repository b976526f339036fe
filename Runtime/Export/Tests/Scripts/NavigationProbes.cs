using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.Serialization;
using OrvikEngine;

// Navigation as a script uses it: the scene's queries and paths, agents and
// obstacles; each probe reports what it saw as text.
public static class NavigationProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (NullReferenceException) { return "NullReferenceException"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    // Every path a probe makes, destroyed when the test ends, so none waits
    // for a finaliser past the runtime's end.
    static List<NavMeshPath> s_Paths = new List<NavMeshPath>();

    static NavMeshPath NewPath()
    {
        var path = new NavMeshPath();
        s_Paths.Add(path);
        return path;
    }

    public static void ReleasePaths()
    {
        foreach (NavMeshPath path in s_Paths)
            Destroy(path);
        s_Paths.Clear();
    }

    static string V(Vector3 v) { return v.x.ToString("0.##") + " " + v.y.ToString("0.##") + " " + v.z.ToString("0.##"); }

    static void Destroy(NavMeshPath path)
    {
        typeof(NavMeshPath).GetMethod("DestroyNavMeshPath", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(path, null);
    }

    // Each case on its own line: "name: what was seen".
    public static string NavMeshCases()
    {
        var seen = new List<string>();
        NavMeshHit hit;
        bool sampled = NavMesh.SamplePosition(new Vector3(1, 0, 1), out hit, 1, 0);
        seen.Add("mask0: " + sampled + "," + hit.hit + "," + float.IsPositiveInfinity(hit.distance));
        sampled = NavMesh.SamplePosition(new Vector3(1, 0.3f, 1), out hit, 1, -1);
        seen.Add("sample: " + sampled + "," + hit.hit + "," + V(hit.position) + "," + hit.mask);
        seen.Add("cost-1: " + NavMesh.GetAreaCost(-1));
        NavMesh.SetAreaCost(3, 2.5f);
        seen.Add("cost3: " + NavMesh.GetAreaCost(3) + "," + NavMesh.GetLayerCost(3));
        NavMesh.avoidancePredictionTime = -3;
        seen.Add("prediction: " + NavMesh.avoidancePredictionTime);
        NavMesh.pathfindingIterationsPerFrame = -5;
        seen.Add("iterations: " + NavMesh.pathfindingIterationsPerFrame);
        var path = NewPath();
        seen.Add("new: " + (int)path.status + "," + path.corners.Length);
        bool found = NavMesh.CalculatePath(new Vector3(1, 0, 2), new Vector3(6, 0, 3), -1, path);
        seen.Add("ground: " + found + "," + (int)path.status + "," + path.corners.Length + "," + V(path.corners[path.corners.Length - 1]));
        var buffer = new Vector3[1];
        seen.Add("nonalloc1: " + path.GetCornersNonAlloc(buffer));
        buffer = new Vector3[8];
        seen.Add("nonalloc8: " + path.GetCornersNonAlloc(buffer) + "," + V(buffer[0]));
        path.ClearCorners();
        seen.Add("cleared: " + (int)path.status + "," + path.corners.Length);
        found = NavMesh.CalculatePath(new Vector3(1, 0, 2), new Vector3(10, 2, 2), -1, path);
        var corners = new List<string>();
        foreach (Vector3 c in path.corners)
            corners.Add(V(c));
        seen.Add("island: " + found + "," + (int)path.status + "," + string.Join("|", corners.ToArray()));
        found = NavMesh.CalculatePath(new Vector3(1, 0, 2), new Vector3(10, 2, 2), 1, path);
        seen.Add("walkable only: " + found + "," + (int)path.status);
        seen.Add("names: " + NavMesh.GetAreaFromName("Jump") + "," + NavMesh.GetNavMeshLayerFromName("Br\u00fccke") + "," + NavMesh.GetAreaFromName("Brucke"));
        Vector3[] vertices;
        int[] indices;
        int[] areas;
        var arguments = new object[3];
        typeof(NavMesh).GetMethod("TriangulateInternal", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, arguments);
        vertices = (Vector3[])arguments[0];
        indices = (int[])arguments[1];
        areas = (int[])arguments[2];
        seen.Add("triangulate: " + vertices.Length + "," + indices.Length + "," + areas.Length);
        NavMesh.Triangulate(out vertices, out indices);
        seen.Add("triangulate2: " + vertices.Length + "," + indices.Length);
        NavMesh.AddOffMeshLinks();
        NavMesh.RestoreNavMesh();
        return string.Join("\n", seen.ToArray());
    }

    public static NavMeshPath LongPath()
    {
        var path = NewPath();
        NavMesh.CalculatePath(new Vector3(0.25f, 0, 42), new Vector3(83.75f, 0, 42), -1, path);
        return path;
    }

    public static string Corners(NavMeshPath path)
    {
        Vector3[] corners = path.corners;
        bool onTheLine = true;
        foreach (Vector3 c in corners)
            onTheLine &= c.z == 42 && c.y == 0;
        return (int)path.status + "," + V(corners[0]) + "," + V(corners[corners.Length - 1]) + "," + onTheLine + "," + corners.Length;
    }

    public static float PredictionTime() { return NavMesh.avoidancePredictionTime; }

    // Paths whose native object is gone: destroyed (twice: the second finds
    // nothing to free) or made without the constructor.
    public static string GonePaths(NavMeshAgent agent)
    {
        var seen = new List<string>();
        var destroyed = NewPath();
        Destroy(destroyed);
        Destroy(destroyed);
        var bare = (NavMeshPath)FormatterServices.GetUninitializedObject(typeof(NavMeshPath));
        foreach (NavMeshPath path in new NavMeshPath[] { destroyed, bare })
        {
            seen.Add(Try(() => { var s = path.status; }));
            seen.Add(Try(() => path.GetCornersNonAlloc(new Vector3[4])));
            seen.Add(Try(() => { var c = path.corners; }));
            seen.Add(Try(() => path.ClearCorners()));
            seen.Add(Try(() => NavMesh.CalculatePath(new Vector3(0, 0, 0), new Vector3(1, 1, 1), -1, path)));
            seen.Add(Try(() => agent.SetPath(path)));
            seen.Add(Try(() => agent.CalculatePath(new Vector3(1, 1, 1), path)));
        }
        NavMeshPath none = null;
        seen.Add(Try(() => agent.SetPath(none)));
        seen.Add(Try(() => agent.path = none));
        GC.KeepAlive(destroyed);
        return string.Join(",", seen.ToArray());
    }

    public static NavMeshAgent NewAgent(float x, float z)
    {
        var go = new GameObject("script agent");
        go.transform.position = new Vector3(x, 0, z);
        return go.AddComponent<NavMeshAgent>();
    }

    // Every setter, then its getter, through the component's clamps.
    public static string AgentSettings(NavMeshAgent agent)
    {
        var seen = new List<string>();
        agent.avoidancePriority = 150; seen.Add(agent.avoidancePriority.ToString());
        agent.speed = -1; seen.Add(agent.speed.ToString());
        agent.speed = 3.5f; seen.Add(agent.speed.ToString());
        agent.radius = 0; seen.Add(agent.radius.ToString());
        agent.radius = 0.4f; seen.Add(agent.radius.ToString());
        agent.height = 1.5f; seen.Add(agent.height.ToString());
        agent.angularSpeed = 90; seen.Add(agent.angularSpeed.ToString());
        agent.acceleration = 6; seen.Add(agent.acceleration.ToString());
        agent.stoppingDistance = 0.25f; seen.Add(agent.stoppingDistance.ToString());
        agent.baseOffset = 0.5f; seen.Add(agent.baseOffset.ToString());
        agent.areaMask = 5; seen.Add(agent.areaMask + "," + agent.walkableMask);
        agent.walkableMask = -1; seen.Add(agent.areaMask.ToString());
        agent.obstacleAvoidanceType = ObstacleAvoidanceType.QualityGood; seen.Add(((int)agent.obstacleAvoidanceType).ToString());
        agent.autoBraking = false; agent.autoRepath = false; agent.autoTraverseOffMeshLink = false;
        seen.Add(agent.autoBraking + "," + agent.autoRepath + "," + agent.autoTraverseOffMeshLink);
        agent.updatePosition = false; agent.updateRotation = false;
        seen.Add(agent.updatePosition + "," + agent.updateRotation);
        agent.updatePosition = true; agent.updateRotation = true;
        seen.Add(agent.updatePosition + "," + agent.updateRotation);
        agent.SetAreaCost(4, 3); seen.Add(agent.GetAreaCost(4) + "," + agent.GetLayerCost(4));
        agent.SetLayerCost(5, 7); seen.Add(agent.GetAreaCost(5).ToString());
        agent.baseOffset = 0;
        return string.Join(";", seen.ToArray());
    }

    // The commands of an agent without a crowd slot.
    public static string WithoutSlot(NavMeshAgent agent)
    {
        var seen = new List<string>();
        NavMeshHit hit;
        seen.Add(agent.isOnNavMesh.ToString());
        seen.Add(agent.SetDestination(new Vector3(1, 0, 1)).ToString());
        seen.Add(agent.remainingDistance.ToString());
        seen.Add(agent.FindClosestEdge(out hit) + "," + hit.hit);
        seen.Add(agent.Raycast(new Vector3(2, 0, 2), out hit).ToString());
        seen.Add(agent.SamplePathPosition(-1, 1, out hit).ToString());
        seen.Add(agent.CalculatePath(new Vector3(2, 0, 2), NewPath()).ToString());
        seen.Add(agent.hasPath + "," + agent.pathPending + "," + agent.isOnOffMeshLink + "," + agent.currentOffMeshLinkData.valid);
        agent.Stop();
        agent.Resume();
        agent.ResetPath();
        agent.Move(new Vector3(1, 1, 1));
        agent.CompleteOffMeshLink();
        agent.ActivateCurrentOffMeshLink(true);
        // Off the mesh: still no slot.
        seen.Add(agent.Warp(new Vector3(40, 0, 40)) ? "warped" : "not warped");
        seen.Add(agent.isOnNavMesh.ToString());
        return string.Join(",", seen.ToArray());
    }

    public static string Destination(NavMeshAgent agent)
    {
        bool set = agent.SetDestination(new Vector3(6, 0, 3));
        return agent.isOnNavMesh + "," + set + "," + agent.pathPending + "," + V(agent.destination);
    }

    public static string AfterPath(NavMeshAgent agent)
    {
        NavMeshHit hit;
        var copy = NewPath();
        agent.CopyPathTo(copy);
        string text = agent.pathPending + "," + agent.hasPath + "," + (int)agent.pathStatus + "," + V(agent.pathEndPosition) + "," +
                      (agent.remainingDistance > 0) + "," + (int)copy.status + "," + copy.corners.Length + "," + V(copy.corners[0]) + "," + V(copy.corners[copy.corners.Length - 1]);
        agent.ResetPath();
        text += ";" + agent.hasPath + "," + agent.SetPath(copy) + "," + agent.hasPath + "," + V(agent.pathEndPosition);
        text += ";" + (agent.Warp(new Vector3(40, 0, 40)) ? "warped" : "not warped") + "," + agent.Warp(new Vector3(2, 0, 2)) + "," +
                V(agent.nextPosition);
        text += ";" + agent.FindClosestEdge(out hit) + "," + hit.hit + "," + hit.distance.ToString("0.##");
        text += ";" + agent.SamplePathPosition(-1, 0.5f, out hit);
        return text;
    }

    public static string DestroyedAgent()
    {
        var agent = NewAgent(1, 1);
        OrvikEngine.Object.DestroyImmediate(agent.gameObject);
        var path = NewPath();
        var seen = new List<string>();
        seen.Add(Try(() => agent.speed = 1));
        seen.Add(Try(() => agent.SetDestination(new Vector3(1, 1, 1))));
        seen.Add(Try(() => agent.SetPath(path)));
        seen.Add(Try(() => { var d = agent.destination; }));
        NavMeshAgent none = null;
        seen.Add(Try(() => { var s = none.isOnNavMesh; }));
        return string.Join(",", seen.ToArray());
    }

    public static string Obstacle()
    {
        var go = new GameObject("script obstacle");
        var obstacle = go.AddComponent<NavMeshObstacle>();
        var seen = new List<string>();
        obstacle.shape = NavMeshObstacleShape.Box;
        obstacle.height = 2; seen.Add(obstacle.height.ToString());
        obstacle.size = new Vector3(1, 2, 3); seen.Add(V(obstacle.size));
        obstacle.radius = 0; seen.Add(obstacle.radius.ToString());
        obstacle.center = new Vector3(0, 1, 0); seen.Add(V(obstacle.center));
        obstacle.velocity = new Vector3(1, 0, 0); seen.Add(V(obstacle.velocity));
        obstacle.carving = true; obstacle.carveOnlyStationary = false;
        seen.Add(obstacle.carving + "," + obstacle.carveOnlyStationary);
        obstacle.carvingMoveThreshold = 0.25f; obstacle.carvingTimeToStationary = 1.5f;
        seen.Add(obstacle.carvingMoveThreshold + "," + obstacle.carvingTimeToStationary);
        seen.Add(obstacle.shape.ToString());
        OrvikEngine.Object.DestroyImmediate(go);
        seen.Add(Try(() => obstacle.height = 1));
        seen.Add(Try(() => { var s = obstacle.size; }));
        seen.Add(Try(() => obstacle.shape = NavMeshObstacleShape.Capsule));
        NavMeshObstacle none = null;
        seen.Add(Try(() => { var c = none.carving; }));
        return string.Join(";", seen.ToArray());
    }
}
