// Avatars as scripts see them: the avatar asset's queries and settings, the
// human trait tables, and avatars built at run time from a hierarchy and a
// human description.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvikEngine
{
    // Degrees for the minimum and maximum; m_UseDefaultValues 1 leaves the
    // builder's own limit.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct HumanLimit
    {
        public Vector3 m_Min, m_Max, m_Center;
        public float m_AxisLength;
        public int m_UseDefaultValues;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct HumanDescription
    {
        public HumanBone[] human;
        public SkeletonBone[] skeleton;
        public float armTwist, foreArmTwist, upperLegTwist, legTwist, armStretch, legStretch, feetSpacing;
    }

    public sealed partial class Avatar : Object
    {
        Avatar() {}
        public extern bool isValid { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isHuman { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Degrees.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetMuscleMinMax(int muscleId, float min, float max);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetParameter(int parameterId, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetAxisLength(int humanId);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Quaternion GetPreRotation(int humanId);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Quaternion GetPostRotation(int humanId);
        public Quaternion GetZYPostQ(int humanId, Quaternion parentQ, Quaternion q) { return INTERNAL_CALL_GetZYPostQ(this, humanId, ref parentQ, ref q); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_GetZYPostQ(Avatar self, int humanId, ref Quaternion parentQ, ref Quaternion q);
        public Quaternion GetZYRoll(int humanId, Vector3 uvw) { return INTERNAL_CALL_GetZYRoll(this, humanId, ref uvw); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Quaternion INTERNAL_CALL_GetZYRoll(Avatar self, int humanId, ref Vector3 uvw);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Vector3 GetLimitSign(int humanId);
    }

    public sealed partial class HumanTrait
    {
        public static extern int MuscleCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string[] MuscleName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int BoneCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string[] BoneName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int MuscleFromBone(int i, int dofIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int BoneFromMuscle(int i);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool RequiredBone(int i);
        public static extern int RequiredBoneCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool HasCollider(Avatar avatar, int i);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetMuscleDefaultMin(int i);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern float GetMuscleDefaultMax(int i);
    }

    public sealed partial class AvatarBuilder
    {
        public static Avatar BuildHumanAvatar(GameObject go, HumanDescription monoHumanDescription)
        {
            return INTERNAL_CALL_BuildHumanAvatar(go, ref monoHumanDescription);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Avatar INTERNAL_CALL_BuildHumanAvatar(GameObject go, ref HumanDescription monoHumanDescription);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Avatar BuildGenericAvatar(GameObject go, string rootMotionTransformName);
    }
}
