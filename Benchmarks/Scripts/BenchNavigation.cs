using System.Runtime.CompilerServices;
using OrvikEngine;

// The navigation benchmarks' managed loops on the demo's navigation ground:
// a path from the ground onto the island with its corners, and an agent's
// destination set, against an internal call the benchmark registers with the
// same arguments that does nothing.
public static class BenchNavigation
{
    static GameObject s_AgentObject;

    public static NavMeshPath MakePath() { return new NavMeshPath(); }

    public static NavMeshAgent MakeAgent()
    {
        s_AgentObject = new GameObject("bench agent");
        s_AgentObject.transform.position = new Vector3(1, 0, 2);
        return s_AgentObject.AddComponent<NavMeshAgent>();
    }

    public static void DestroyAgentObject()
    {
        if (s_AgentObject != null)
            Object.DestroyImmediate(s_AgentObject);
        s_AgentObject = null;
    }

    public static int Paths(NavMeshPath path, int count)
    {
        int corners = 0;
        var source = new Vector3(1, 0, 2);
        var target = new Vector3(14, 2, 6);
        for (int i = 0; i < count; i++)
        {
            NavMesh.CalculatePath(source, target, -1, path);
            corners += path.corners.Length;
        }
        return corners;
    }

    public static int Destinations(NavMeshAgent agent, int count)
    {
        int set = 0;
        for (int i = 0; i < count; i++)
        {
            if (agent.SetDestination(new Vector3(6 + (i & 3), 0, 3)))
                ++set;
        }
        return set;
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool EmptySetDestination(NavMeshAgent agent, ref Vector3 target);

    public static int EmptyDestinations(NavMeshAgent agent, int count)
    {
        int set = 0;
        for (int i = 0; i < count; i++)
        {
            var target = new Vector3(6 + (i & 3), 0, 3);
            if (EmptySetDestination(agent, ref target))
                ++set;
        }
        return set;
    }
}
