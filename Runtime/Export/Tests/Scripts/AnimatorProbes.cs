using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using OrvikEngine;
using Object = OrvikEngine.Object;

// A behaviour class no state of the probes' controller carries.
public class ProbeStateBehaviour : StateMachineBehaviour {}

// Sets the look-at weights from the first layer's IK pass and has the test
// record what the pose holds right then.
public class LookAtProbe : ZeruVizorozud
{
    public int calls;
    void OnAnimatorIK(int layer)
    {
        if (layer != 0)
            return;
        Animator animator = GetComponent<Animator>();
        animator.SetLookAtWeight(0.5f, 1.0f, 1.0f, 0.0f, 0.7f);
        RecordLookAt(animator);
        ++calls;
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void RecordLookAt(Animator animator);
}

// Animators, their controllers and the hierarchy optimizer as a script uses
// them; each probe reports what it saw as text.
public static class AnimatorProbes
{
    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (NullReferenceException e) { return "NullReferenceException[" + e.Message + "]"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    static string Names(AnimationClip[] clips)
    {
        var names = new List<string>();
        foreach (AnimationClip clip in clips)
            names.Add(clip != null ? clip.name : "null");
        return string.Join(",", names.ToArray());
    }

    static string Name(Object o)
    {
        return o != null ? o.name : "null";
    }

    public static string Hashes()
    {
        return Animator.StringToHash(null) + " " + Animator.StringToHash("") + " " + Animator.StringToHash("\u00c4rm") + " "
            + Animator.StringToHash("Base Layer.Idle") + " " + Animator.StringToHash("Base Layer.\u9a6c walks") + " "
            + Animator.StringToHash("Locomotion.Walk Forward.Blend");
    }

    public static string Parameters(Animator animator)
    {
        string unknown = Try(() => animator.SetFloat("Nowhere", 1.0f)) + " " + animator.GetFloat(12345) + " " + animator.GetBool("Nowhere");
        animator.SetFloat("Speed", 2.5f);
        animator.SetInteger(Animator.StringToHash("Count"), 3);
        animator.SetBool("Grounded", false);
        animator.SetTrigger("Jump");
        // Of another type: refused, the value stays.
        animator.SetFloat("Count", 9.0f);
        string values = animator.GetFloat("Speed") + " " + animator.GetInteger("Count") + " " + animator.GetBool("Grounded") + " "
            + animator.GetBool("Jump");
        animator.ResetTrigger(Animator.StringToHash("Jump"));
        animator.SetFloat("Speed", 4.5f, 1.0f, 1.0f);
        return unknown + " | " + values + " " + animator.GetBool("Jump") + " " + animator.GetFloat("Speed") + " | "
            + animator.IsParameterControlledByCurve(Animator.StringToHash("Speed")) + " " + animator.IsParameterControlledByCurve("Blend")
            + " " + CurveDrivenSet(animator);
    }

    // A curve-driven parameter refuses a script's value, by name and by hash.
    static string CurveDrivenSet(Animator animator)
    {
        float before = animator.GetFloat("Blend");
        animator.SetFloat("Blend", before + 7.0f);
        animator.SetFloat(Animator.StringToHash("Blend"), before + 9.0f);
        return (animator.GetFloat("Blend") == before).ToString();
    }

    public static string ParameterList(Animator animator)
    {
        // Many lists, so that collections fall between the engine's steps;
        // the names must survive the collections that move them.
        var lists = new List<AnimatorControllerParameter[]>();
        for (int i = 0; i < 200; ++i)
            lists.Add(animator.parameters);
        GC.Collect();
        GC.WaitForPendingFinalizers();
        GC.Collect();
        string first = null;
        foreach (AnimatorControllerParameter[] parameters in lists)
        {
            var parts = new List<string>();
            foreach (AnimatorControllerParameter p in parameters)
                parts.Add(p.name + ":" + p.type + ":" + p.defaultFloat + ":" + p.defaultInt + ":" + p.defaultBool);
            string text = string.Join(",", parts.ToArray());
            if (first == null)
                first = text;
            else if (text != first)
                return "list differs: " + text;
        }
        return first;
    }

    public static string StatesAndLayers(Animator animator)
    {
        AnimatorStateInfo current = animator.GetCurrentAnimatorStateInfo(0);
        return (current.fullPathHash == Animator.StringToHash("Base Layer.Idle")) + " " + current.IsName("Idle") + " " + current.loop + " "
            + animator.GetNextAnimatorStateInfo(0).fullPathHash + " " + animator.GetAnimatorTransitionInfo(0).fullPathHash + " "
            + animator.IsInTransition(0) + " | " + animator.layerCount + " " + animator.GetLayerName(1) + " " + animator.GetLayerIndex("Upper")
            + " " + animator.GetLayerIndex("Nowhere") + " " + animator.HasState(0, Animator.StringToHash("Base Layer.Run")) + " "
            + animator.HasState(0, 77);
    }

    public static void CrossFadeAndPlay(Animator animator, int wave, int run)
    {
        animator.CrossFade(wave, 0.25f, 1, 0.5f);
        animator.Play(run, 0, 0.3f);
    }

    public static string ClipInfo(Animator animator)
    {
        var parts = new List<string>();
        foreach (AnimatorClipInfo info in animator.GetCurrentAnimatorClipInfo(0))
            parts.Add((info.clipInstanceID != 0) + ":" + info.weight + ":" + Name(info.clip));
        return string.Join(",", parts.ToArray()) + " " + animator.GetNextAnimatorClipInfo(0).Length;
    }

    // The clip of an instance ID as a clip info names it.
    public static string ClipOfID(int instanceID)
    {
        AnimatorClipInfo info = new AnimatorClipInfo();
        info.clipInstanceID = instanceID;
        AnimationClip clip = info.clip;
        return clip != null ? clip.GetType().Name + ":" + clip.name : "null";
    }

    public static string Behaviours(Animator animator)
    {
        ScriptableObject[] none = animator.GetBehaviours(typeof(ProbeStateBehaviour));
        return none.Length + " " + none.GetType().Name + " " + (animator.GetBehaviour(typeof(ProbeStateBehaviour)) == null) + " "
            + Try(() => animator.GetBehaviours(null)) + " " + Try(() => animator.GetBehaviour(null));
    }

    public static string Flags(Animator animator)
    {
        animator.logWarnings = false;
        animator.fireEvents = false;
        animator.speed = 2.0f;
        animator.cullingMode = AnimatorCullingMode.CullCompletely;
        animator.applyRootMotion = true;
        string changed = animator.logWarnings + " " + animator.fireEvents + " " + animator.speed + " " + animator.cullingMode + " "
            + animator.applyRootMotion;
        animator.logWarnings = true;
        animator.fireEvents = true;
        animator.speed = 1.0f;
        animator.cullingMode = AnimatorCullingMode.AlwaysAnimate;
        animator.applyRootMotion = false;
        animator.recorderStartTime = 5.0f;
        return changed + " | " + animator.isHuman + " " + animator.hasTransformHierarchy + " " + animator.IsControlled(null) + " "
            + animator.recorderMode + " " + animator.recorderStartTime + " " + animator.playbackTime + " "
            + Name(animator.runtimeAnimatorController) + " " + Name(animator.avatar) + " " + (animator.avatarRoot == animator.transform) + " "
            + Name(animator.GetBoneTransform(HumanBodyBones.Hips));
    }

    // Every group of calls on a destroyed animator.
    public static string DestroyedAnimator(Animator animator)
    {
        var results = new List<string>();
        Action[] calls = {
            () => { float s = animator.speed; },
            () => animator.speed = 1.0f,
            () => animator.SetFloat("Speed", 1.0f),
            () => animator.SetFloat(1, 1.0f),
            () => animator.GetFloat("Speed"),
            () => animator.IsParameterControlledByCurve(1),
            () => { var p = animator.parameters; },
            () => animator.GetCurrentAnimatorStateInfo(0),
            () => animator.GetCurrentAnimatorClipInfo(0),
            () => animator.CrossFade(1, 0.1f, 0, 0.0f),
            () => animator.GetBehaviours(typeof(ProbeStateBehaviour)),
            () => animator.GetBehaviours(null),
            () => { Vector3 p = animator.rootPosition; },
            () => animator.SetIKPosition(AvatarIKGoal.LeftFoot, new Vector3()),
            () => animator.SetLookAtWeight(1.0f),
            () => animator.MatchTarget(new Vector3(), new Quaternion(), AvatarTarget.Root, new MatchTargetWeightMask(new Vector3(), 0.0f), 0.0f),
            () => { var c = animator.runtimeAnimatorController; },
            () => animator.avatar = null,
            () => animator.GetLayerName(0),
            () => animator.GetStats(),
            () => { float t = animator.recorderStartTime; },
            () => animator.recorderStartTime = 1.0f,
            () => animator.recorderStopTime = 1.0f,
            () => animator.IsControlled(null),
            () => animator.logWarnings = false,
            () => animator.Update(0.0f),
            () => Animator.StringToHash("Speed"),
        };
        foreach (Action call in calls)
            results.Add(Try(call));
        return string.Join(" ", results.ToArray());
    }

    // A root with a two-level chain under it, animated through a generic
    // avatar of the chain.
    public static GameObject MakeChain(string name)
    {
        var root = new GameObject(name);
        var bone = new GameObject("Bone");
        bone.transform.parent = root.transform;
        var tip = new GameObject("Tip");
        tip.transform.parent = bone.transform;
        Animator animator = root.AddComponent<Animator>();
        animator.avatar = AvatarBuilder.BuildGenericAvatar(root, "");
        return root;
    }

    public static string Optimize()
    {
        GameObject plain = MakeChain("Plain");
        AnimatorUtility.OptimizeTransformHierarchy(plain, new string[0]);
        GameObject exposing = MakeChain("Exposing");
        AnimatorUtility.OptimizeTransformHierarchy(exposing, new string[] { null, "Tip" });
        string result = plain.transform.childCount + " " + exposing.transform.childCount + " "
            + (exposing.transform.childCount == 1 ? exposing.transform.GetChild(0).name : "-") + " "
            + Try(() => AnimatorUtility.OptimizeTransformHierarchy(null, new string[0])) + " "
            + Try(() => AnimatorUtility.DeoptimizeTransformHierarchy(null));
        Object.DestroyImmediate(plain);
        Object.DestroyImmediate(exposing);
        return result;
    }

    // The avatar probes' humanoid rig with an animator playing the
    // controller and a script looking from its IK pass.
    public static Animator MakeLookingHumanoid(RuntimeAnimatorController controller)
    {
        GameObject rig = AvatarProbes.MakeRig();
        Animator animator = rig.AddComponent<Animator>();
        animator.avatar = AvatarProbes.BuildHuman(rig);
        animator.runtimeAnimatorController = controller;
        rig.AddComponent<LookAtProbe>();
        return animator;
    }

    public static int LookAtCalls(Animator animator)
    {
        return animator.GetComponent<LookAtProbe>().calls;
    }

    public static string Overrides(RuntimeAnimatorController baseController, AnimationClip idle, AnimationClip x, AnimationClip y)
    {
        var overrides = new AnimatorOverrideController();
        overrides.runtimeAnimatorController = baseController;
        var parts = new List<string>();
        parts.Add(Name(overrides.runtimeAnimatorController) + " " + Names(overrides.GetOriginalClips()) + " " + Names(overrides.animationClips));
        overrides["Idle"] = x;
        // X is no original: asking by it answers nothing.
        parts.Add(Names(overrides.animationClips) + " " + Names(overrides.GetOverrideClips()) + " " + Name(overrides.Internal_GetClipByName("Idle", false))
            + " " + Name(overrides[idle]) + " " + Name(overrides.Internal_GetClip(x, true)));
        overrides[idle] = y;
        overrides["Nowhere"] = x;
        parts.Add(Names(overrides.GetOverrideClips()) + " " + Names(overrides.animationClips));
        overrides["Idle"] = null;
        parts.Add(Names(overrides.animationClips) + " " + Names(overrides.GetOverrideClips()) + " " + Name(overrides.Internal_GetClipByName("Idle", false))
            + " " + Name(overrides.Internal_GetClipByName("Idle", true)));
        Object.DestroyImmediate(overrides);
        return string.Join(" | ", parts.ToArray());
    }

    // The pair (Idle, gone) for a clip that no longer exists.
    public static string OverrideWithGoneClip(RuntimeAnimatorController baseController, AnimationClip gone)
    {
        var overrides = new AnimatorOverrideController();
        overrides.runtimeAnimatorController = baseController;
        overrides["Idle"] = gone;
        string result = Names(overrides.animationClips) + " " + Names(overrides.GetOverrideClips()) + " " + Name(overrides["Idle"]) + " "
            + Name(overrides.Internal_GetClipByName("Idle", false));
        Object.DestroyImmediate(overrides);
        return result;
    }

    // Its own base: refused, the base it had stays.
    public static string OverrideOfItself(RuntimeAnimatorController baseController)
    {
        var overrides = new AnimatorOverrideController();
        overrides.runtimeAnimatorController = baseController;
        overrides.runtimeAnimatorController = overrides;
        string result = Name(overrides.runtimeAnimatorController) + " " + Names(overrides.animationClips);
        Object.DestroyImmediate(overrides);
        return result;
    }

    public static string DestroyedOverride(AnimationClip clip)
    {
        var overrides = new AnimatorOverrideController();
        Object.DestroyImmediate(overrides);
        var results = new List<string>();
        Action[] calls = {
            () => { var c = overrides.runtimeAnimatorController; },
            () => overrides.runtimeAnimatorController = null,
            () => overrides.Internal_GetClipByName("Idle", true),
            () => overrides.Internal_SetClipByName("Idle", clip),
            () => overrides.Internal_GetClip(clip, true),
            () => overrides.Internal_SetClip(clip, clip),
            () => overrides.GetOriginalClips(),
            () => overrides.GetOverrideClips(),
            () => { var c = overrides.animationClips; },
        };
        foreach (Action call in calls)
            results.Add(Try(call));
        return string.Join(" ", results.ToArray());
    }
}
