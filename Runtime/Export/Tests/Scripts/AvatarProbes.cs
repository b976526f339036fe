using System;
using System.Collections.Generic;
using OrvikEngine;

// Avatars as a script uses them; each probe reports what it saw as text or
// hands back what the native test looks at.
public static class AvatarProbes
{
    struct RigEntry
    {
        public string name, human;
        public int parent;
        public float x, y, z;
        public RigEntry(string name, string human, int parent, float x, float y, float z)
        {
            this.name = name; this.human = human; this.parent = parent; this.x = x; this.y = y; this.z = z;
        }
    }

    // A T-posed humanoid under "Probe Rig": the 24 body bones and the left
    // thumb.
    static readonly RigEntry[] kRig = {
        new RigEntry("Probe Rig", null, -1, 0, 0, 0),
        new RigEntry("pelvis", "Hips", 0, 0, 1.0f, 0),
        new RigEntry("thigh_L", "LeftUpperLeg", 1, 0.1f, -0.05f, 0),
        new RigEntry("calf_L", "LeftLowerLeg", 2, 0, -0.43f, 0.01f),
        new RigEntry("foot_L", "LeftFoot", 3, 0, -0.44f, -0.01f),
        new RigEntry("toe_L", "LeftToes", 4, 0, -0.06f, 0.14f),
        new RigEntry("thigh_R", "RightUpperLeg", 1, -0.1f, -0.05f, 0),
        new RigEntry("calf_R", "RightLowerLeg", 6, 0, -0.43f, 0.01f),
        new RigEntry("foot_R", "RightFoot", 7, 0, -0.44f, -0.01f),
        new RigEntry("toe_R", "RightToes", 8, 0, -0.06f, 0.14f),
        new RigEntry("spine_01", "Spine", 1, 0, 0.1f, 0),
        new RigEntry("spine_02", "Chest", 10, 0, 0.2f, 0),
        new RigEntry("neck", "Neck", 11, 0, 0.25f, 0),
        new RigEntry("head", "Head", 12, 0, 0.1f, 0),
        new RigEntry("eye_L", "LeftEye", 13, 0.03f, 0.07f, 0.08f),
        new RigEntry("eye_R", "RightEye", 13, -0.03f, 0.07f, 0.08f),
        new RigEntry("jaw", "Jaw", 13, 0, -0.03f, 0.05f),
        new RigEntry("clavicle_L", "LeftShoulder", 11, 0.05f, 0.18f, 0),
        new RigEntry("upperarm_L", "LeftUpperArm", 17, 0.13f, 0, 0),
        new RigEntry("lowerarm_L", "LeftLowerArm", 18, 0.28f, 0, -0.01f),
        new RigEntry("hand_L", "LeftHand", 19, 0.26f, 0, 0.01f),
        new RigEntry("clavicle_R", "RightShoulder", 11, -0.05f, 0.18f, 0),
        new RigEntry("upperarm_R", "RightUpperArm", 21, -0.13f, 0, 0),
        new RigEntry("lowerarm_R", "RightLowerArm", 22, -0.28f, 0, -0.01f),
        new RigEntry("hand_R", "RightHand", 23, -0.26f, 0, 0.01f),
        new RigEntry("thumb_01_L", "Left Thumb Proximal", 20, 0.02f, -0.01f, 0.03f),
        new RigEntry("thumb_02_L", "Left Thumb Intermediate", 25, 0.03f, -0.01f, 0.02f),
        new RigEntry("thumb_03_L", "Left Thumb Distal", 26, 0.02f, -0.01f, 0.01f),
    };

    static string Try(Action action)
    {
        try { action(); return "ok"; }
        catch (NullReferenceException e) { return "NullReferenceException[" + e.Message + "]"; }
        catch (Exception e) { return e.GetType().FullName; }
    }

    public static GameObject MakeRig()
    {
        var objects = new List<GameObject>();
        foreach (RigEntry entry in kRig)
        {
            var go = new GameObject(entry.name);
            if (entry.parent >= 0)
                go.transform.SetParent(objects[entry.parent].transform, false);
            go.transform.localPosition = new Vector3(entry.x, entry.y, entry.z);
            objects.Add(go);
        }
        return objects[0];
    }

    public static HumanDescription Describe()
    {
        var human = new List<HumanBone>();
        var skeleton = new List<SkeletonBone>();
        foreach (RigEntry entry in kRig)
        {
            if (entry.human != null)
                human.Add(new HumanBone { m_BoneName = entry.name, m_HumanName = entry.human, limit = new HumanLimit { m_UseDefaultValues = 1 } });
            skeleton.Add(new SkeletonBone { name = entry.name, position = new Vector3(entry.x, entry.y, entry.z),
                                            rotation = new Quaternion(0, 0, 0, 1), scale = new Vector3(1, 1, 1) });
        }
        return new HumanDescription { human = human.ToArray(), skeleton = skeleton.ToArray(), armTwist = 0.5f, foreArmTwist = 0.5f,
                                      upperLegTwist = 0.5f, legTwist = 0.5f, armStretch = 0.05f, legStretch = 0.05f };
    }

    public static Avatar BuildHuman(GameObject rig)
    {
        return AvatarBuilder.BuildHumanAvatar(rig, Describe());
    }

    public static Avatar BuildGeneric(GameObject rig, string rootMotion)
    {
        return AvatarBuilder.BuildGenericAvatar(rig, rootMotion);
    }

    // A description without its required bones.
    public static Avatar BuildWithoutBones(GameObject rig)
    {
        HumanDescription description = Describe();
        description.human = null;
        return AvatarBuilder.BuildHumanAvatar(rig, description);
    }

    // A float's bits, for exact comparison with native values.
    static string F(float value)
    {
        return BitConverter.ToInt32(BitConverter.GetBytes(value), 0).ToString();
    }

    static string D(float value)
    {
        return value.ToString("R", System.Globalization.CultureInfo.InvariantCulture);
    }

    static string Q(Quaternion q)
    {
        return F(q.x) + "," + F(q.y) + "," + F(q.z) + "," + F(q.w);
    }

    // The avatar's answers, in the order of the native test's table.
    public static string Query(Avatar avatar, int bone)
    {
        Vector3 sign = avatar.GetLimitSign(bone);
        return avatar.isValid + ";" + avatar.isHuman + ";" + F(avatar.GetAxisLength(bone)) + ";" + Q(avatar.GetPreRotation(bone)) + ";" +
               Q(avatar.GetPostRotation(bone)) + ";" + F(sign.x) + "," + F(sign.y) + "," + F(sign.z) + ";" +
               Q(avatar.GetZYRoll(bone, new Vector3(0.25f, -0.5f, 0.75f))) + ";" +
               Q(avatar.GetZYPostQ(bone, new Quaternion(0, 0.6f, 0, 0.8f), new Quaternion(0.28f, 0, 0, 0.96f))) + ";" +
               HumanTrait.HasCollider(avatar, bone);
    }

    public static void SetRanges(Avatar avatar, int muscle, float min, float max, int parameter, float value)
    {
        avatar.SetMuscleMinMax(muscle, min, max);
        avatar.SetParameter(parameter, value);
    }

    // Every call that takes an avatar, on a destroyed one; then the builds
    // from a null game object.
    public static string NullAndDestroyed(GameObject rig)
    {
        var seen = new List<string>();
        Avatar avatar = AvatarBuilder.BuildGenericAvatar(rig, "");
        seen.Add(avatar.isValid + "");
        OrvikEngine.Object.DestroyImmediate(avatar);
        bool flag = false;
        Quaternion q = new Quaternion();
        Vector3 v = new Vector3();
        seen.Add(Try(() => flag = avatar.isValid));
        seen.Add(Try(() => flag = avatar.isHuman));
        seen.Add(Try(() => avatar.SetMuscleMinMax(0, -10, 10)));
        seen.Add(Try(() => avatar.SetParameter(0, 0.5f)));
        seen.Add(Try(() => avatar.GetAxisLength(0)));
        seen.Add(Try(() => q = avatar.GetPreRotation(0)));
        seen.Add(Try(() => q = avatar.GetPostRotation(0)));
        seen.Add(Try(() => q = avatar.GetZYPostQ(0, q, q)));
        seen.Add(Try(() => q = avatar.GetZYRoll(0, v)));
        seen.Add(Try(() => v = avatar.GetLimitSign(0)));
        seen.Add(Try(() => flag = HumanTrait.HasCollider(avatar, 0)));
        seen.Add(Try(() => flag = HumanTrait.HasCollider(null, 0)));
        seen.Add(Try(() => avatar = AvatarBuilder.BuildHumanAvatar(null, Describe())).Split('[')[0]);
        seen.Add(Try(() => avatar = AvatarBuilder.BuildGenericAvatar(null, "pelvis")).Split('[')[0]);
        return string.Join(";", seen.ToArray());
    }

    public static string[] MuscleNames()
    {
        return HumanTrait.MuscleName;
    }

    public static string[] BoneNames()
    {
        return HumanTrait.BoneName;
    }

    // The trait calls over a few arguments, in the order of the native test.
    public static string Traits()
    {
        var seen = new List<string>();
        seen.Add(HumanTrait.MuscleCount + "," + HumanTrait.BoneCount + "," + HumanTrait.RequiredBoneCount);
        seen.Add(HumanTrait.MuscleFromBone(24, 2) + "," + HumanTrait.MuscleFromBone(24, 1) + "," + HumanTrait.MuscleFromBone(1, 0));
        seen.Add(HumanTrait.BoneFromMuscle(52) + "," + HumanTrait.BoneFromMuscle(72) + "," + HumanTrait.BoneFromMuscle(92));
        seen.Add(HumanTrait.RequiredBone(0) + "," + HumanTrait.RequiredBone(8) + "," + HumanTrait.RequiredBone(-1));
        seen.Add(F(HumanTrait.GetMuscleDefaultMin(0)) + "," + F(HumanTrait.GetMuscleDefaultMax(0)) + "," + F(HumanTrait.GetMuscleDefaultMin(92)));
        return string.Join(";", seen.ToArray());
    }

    // A description with the flags a script may set: use-default-values and
    // transform-modified of 0, 1 and 7.
    public static HumanDescription FlagDescription()
    {
        var human = new HumanBone[3];
        var skeleton = new SkeletonBone[3];
        int[] values = { 0, 1, 7 };
        for (int i = 0; i < 3; ++i)
        {
            human[i] = new HumanBone { m_BoneName = "bone" + i, m_HumanName = "human" + i,
                                       limit = new HumanLimit { m_Min = new Vector3(-i, -2 * i, -3 * i), m_Max = new Vector3(i, 2 * i, 3 * i),
                                                                m_Center = new Vector3(0.5f * i, 0, 0), m_AxisLength = 0.25f * i,
                                                                m_UseDefaultValues = values[i] } };
            skeleton[i] = new SkeletonBone { name = "node" + i, position = new Vector3(i, 0, 0), rotation = new Quaternion(0, 0, 0, 1),
                                             scale = new Vector3(1, 1, 1 + i), transformModified = values[i] };
        }
        return new HumanDescription { human = human, skeleton = skeleton, armTwist = 0.1f, foreArmTwist = 0.2f, upperLegTwist = 0.3f,
                                      legTwist = 0.4f, armStretch = 0.5f, legStretch = 0.6f, feetSpacing = 0.7f };
    }

    // What a description handed over from native code holds.
    public static string Read(HumanDescription description)
    {
        var seen = new List<string>();
        foreach (HumanBone bone in description.human)
            seen.Add(bone.m_BoneName + "/" + bone.m_HumanName + "/" + D(bone.limit.m_Max.z) + "/" + D(bone.limit.m_Center.x) + "/" +
                     D(bone.limit.m_AxisLength) + "/" + bone.limit.m_UseDefaultValues);
        foreach (SkeletonBone bone in description.skeleton)
            seen.Add(bone.name + "/" + D(bone.position.x) + "/" + D(bone.scale.z) + "/" + bone.transformModified);
        seen.Add(D(description.armTwist) + "," + D(description.feetSpacing));
        return string.Join(";", seen.ToArray());
    }

    // The managed records' sizes as the runtime lays them out.
    public static string Sizes()
    {
        return System.Runtime.InteropServices.Marshal.SizeOf(typeof(HumanBone)) + "," +
               System.Runtime.InteropServices.Marshal.SizeOf(typeof(HumanLimit)) + "," +
               System.Runtime.InteropServices.Marshal.SizeOf(typeof(SkeletonBone));
    }
}
