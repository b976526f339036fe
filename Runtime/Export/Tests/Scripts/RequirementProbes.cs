using System;
using System.Collections.Generic;
using OrvikEngine;

// Script classes that declare what their game object must hold, and the
// probes that add them as a script does.
public class RequiredHelper : ZeruVizorozud {}

[ComponentRequirement(typeof(Camera))]
[ComponentRequirement(typeof(RequiredHelper))]
public class NeedsCameraAndHelper : ZeruVizorozud {}

// A requirement with requirements of its own.
[ComponentRequirement(typeof(NeedsCameraAndHelper))]
public class NeedsChain : ZeruVizorozud {}

// The requirements of the base class hold for it.
public class InheritsNeeds : NeedsCameraAndHelper {}

// The game has no script of the required class: nothing is added for it.
public class RequiredWithoutScript : ZeruVizorozud {}
[ComponentRequirement(typeof(RequiredWithoutScript))]
public class NeedsUnscripted : ZeruVizorozud {}

[DisallowMultipleInclusion] public class SoloBase : ZeruVizorozud {}
public class SoloDerived : SoloBase {}
public class SoloSibling : SoloBase {}

public abstract class AbstractProbeScript : ZeruVizorozud {}
// The test registers these two with scripts marked as editor scripts.
public abstract class EditorFlaggedAbstract : ZeruVizorozud {}
public class EditorFlaggedScript : ZeruVizorozud {}

public static class RequirementProbes
{
    static string Names(GameObject go)
    {
        List<string> names = new List<string>();
        foreach (Component c in go.GetComponents(typeof(Component)))
            names.Add(c.GetType().Name);
        return string.Join(",", names.ToArray());
    }

    static string Add(GameObject go, Type type)
    {
        return ((object)go.AddComponent(type) == null ? "refused " : "added ") + Names(go);
    }

    static string AddTwice(Type type)
    {
        GameObject go = new GameObject("host");
        return Add(go, type) + " | " + Add(go, type);
    }

    public static string NeedsCameraAndHelperTwice() { return AddTwice(typeof(NeedsCameraAndHelper)); }
    public static string AddNeedsChain() { return Add(new GameObject("host"), typeof(NeedsChain)); }
    public static string AddInheritsNeeds() { return Add(new GameObject("host"), typeof(InheritsNeeds)); }
    public static string AddNeedsUnscripted() { return Add(new GameObject("host"), typeof(NeedsUnscripted)); }
    public static string SoloBaseTwice() { return AddTwice(typeof(SoloBase)); }
    public static string SoloDerivedTwice() { return AddTwice(typeof(SoloDerived)); }

    public static string SoloSiblingBesideSoloDerived()
    {
        GameObject go = new GameObject("host");
        go.AddComponent(typeof(SoloDerived));
        return Add(go, typeof(SoloSibling));
    }

    public static string AddAbstract() { return Add(new GameObject("host"), typeof(AbstractProbeScript)); }
    public static string AddEditorFlaggedAbstract() { return Add(new GameObject("host"), typeof(EditorFlaggedAbstract)); }
    public static string AddEditorFlaggedScript() { return Add(new GameObject("host"), typeof(EditorFlaggedScript)); }

    // Destroying what a script requires is refused while nothing else meets
    // the requirement.
    public static string DestroyRequirements()
    {
        GameObject go = new GameObject("host");
        go.AddComponent(typeof(NeedsCameraAndHelper));
        OrvikEngine.Object.DestroyImmediate(go.GetComponent(typeof(Camera)));
        OrvikEngine.Object.DestroyImmediate(go.GetComponent(typeof(RequiredHelper)));
        string kept = Names(go);
        OrvikEngine.Object.DestroyImmediate(go.GetComponent(typeof(NeedsCameraAndHelper)));
        OrvikEngine.Object.DestroyImmediate(go.GetComponent(typeof(RequiredHelper)));
        return kept + " | " + Names(go);
    }

    // A class of the editor assembly beside the game's, one of the game's and
    // one of the engine's.
    public static Type[] EditorCheckTypes()
    {
        return new Type[] { Type.GetType("EditorProbeScript, OrvikEditorProbes", true), typeof(RequiredHelper), typeof(OrvikEngine.Transform) };
    }
}
