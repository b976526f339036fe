using System.Collections.Generic;
using OrvikEngine;

// Builds avatars from the animation scene's rig at run time, as a game that
// makes its characters would: a humanoid through AvatarBuilder.BuildHumanAvatar
// (the rig's human bones by the modelling tool's names, its T-pose read from
// the transforms), and a generic one naming the hips as root-motion transform;
// then logs what they answer, the trait tables' sizes and the left foot's axis
// length of the avatar the builder stored with the scene ("DemoAvatar").
public class DemoAvatar : ZeruVizorozud
{
    // Transform name, then human bone name.
    static readonly string[,] kHumanBones = {
        {"pelvis", "Hips"}, {"thigh_L", "LeftUpperLeg"}, {"calf_L", "LeftLowerLeg"}, {"foot_L", "LeftFoot"}, {"toe_L", "LeftToes"},
        {"thigh_R", "RightUpperLeg"}, {"calf_R", "RightLowerLeg"}, {"foot_R", "RightFoot"}, {"toe_R", "RightToes"},
        {"spine_01", "Spine"}, {"spine_02", "Chest"}, {"neck", "Neck"}, {"head", "Head"}, {"eye_L", "LeftEye"},
        {"eye_R", "RightEye"}, {"jaw", "Jaw"}, {"clavicle_L", "LeftShoulder"}, {"upperarm_L", "LeftUpperArm"},
        {"lowerarm_L", "LeftLowerArm"}, {"hand_L", "LeftHand"}, {"clavicle_R", "RightShoulder"},
        {"upperarm_R", "RightUpperArm"}, {"lowerarm_R", "RightLowerArm"}, {"hand_R", "RightHand"},
        {"thumb_01_L", "Left Thumb Proximal"}, {"thumb_02_L", "Left Thumb Intermediate"}, {"thumb_03_L", "Left Thumb Distal"},
        {"index_01_L", "Left Index Proximal"}, {"index_02_L", "Left Index Intermediate"}, {"index_03_L", "Left Index Distal"},
        {"middle_01_L", "Left Middle Proximal"}, {"middle_02_L", "Left Middle Intermediate"}, {"middle_03_L", "Left Middle Distal"},
        {"ring_01_L", "Left Ring Proximal"}, {"ring_02_L", "Left Ring Intermediate"}, {"ring_03_L", "Left Ring Distal"},
        {"pinky_01_L", "Left Little Proximal"}, {"pinky_02_L", "Left Little Intermediate"}, {"pinky_03_L", "Left Little Distal"},
    };
    const int kLeftFoot = 5;

    static void AddSkeleton(Transform transform, List<SkeletonBone> skeleton)
    {
        skeleton.Add(new SkeletonBone { name = transform.name, position = transform.localPosition, rotation = transform.localRotation,
                                        scale = transform.localScale });
        for (int i = 0; i < transform.childCount; ++i)
            AddSkeleton(transform.GetChild(i), skeleton);
    }

    static string Length(float value)
    {
        return value.ToString("F4", System.Globalization.CultureInfo.InvariantCulture);
    }

    void Start()
    {
        // The stored avatar, before any is built here.
        Avatar stored = null;
        foreach (Object found in Resources.FindObjectsOfTypeAll(typeof(Avatar)))
            if (found.name == "DemoAvatar")
                stored = (Avatar)found;
        GameObject rig = GameObject.Find("DemoRig");
        if (rig == null)
        {
            Debug.Log("DemoAvatar found no rig");
            return;
        }
        var human = new HumanBone[kHumanBones.GetLength(0)];
        for (int i = 0; i < human.Length; ++i)
            human[i] = new HumanBone { m_BoneName = kHumanBones[i, 0], m_HumanName = kHumanBones[i, 1], limit = new HumanLimit { m_UseDefaultValues = 1 } };
        var skeleton = new List<SkeletonBone>();
        AddSkeleton(rig.transform, skeleton);
        var description = new HumanDescription { human = human, skeleton = skeleton.ToArray(), armTwist = 0.5f, foreArmTwist = 0.5f,
                                                 upperLegTwist = 0.5f, legTwist = 0.5f, armStretch = 0.05f, legStretch = 0.05f };
        Avatar humanoid = AvatarBuilder.BuildHumanAvatar(rig, description);
        Debug.Log("DemoAvatar humanoid: isValid " + humanoid.isValid + ", isHuman " + humanoid.isHuman + ", left foot axis length " +
                  Length(humanoid.GetAxisLength(kLeftFoot)));
        Avatar generic = AvatarBuilder.BuildGenericAvatar(rig, "pelvis");
        Debug.Log("DemoAvatar generic: isValid " + generic.isValid + ", isHuman " + generic.isHuman);
        Debug.Log("DemoAvatar traits: " + HumanTrait.BoneCount + " bones, " + HumanTrait.MuscleCount + " muscles");
        if (stored == null)
            Debug.Log("DemoAvatar found no stored avatar");
        else
            Debug.Log("DemoAvatar stored: isValid " + stored.isValid + ", isHuman " + stored.isHuman + ", left foot axis length " +
                      Length(stored.GetAxisLength(kLeftFoot)));
    }
}
