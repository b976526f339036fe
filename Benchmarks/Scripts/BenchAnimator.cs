using System.Runtime.CompilerServices;
using OrvikEngine;

// The animator benchmarks' managed loops: a float parameter set by its ID and
// by its 12-character name, each against an internal call the benchmark
// registers with the same arguments that does nothing.
public static class BenchAnimator
{
    const string kName = "ForwardSpeed";

    public static int SetFloatsByID(Animator animator, int count)
    {
        int id = Animator.StringToHash(kName);
        for (int i = 0; i < count; i++)
            animator.SetFloat(id, (i % 100) * 0.01f);
        return animator.GetFloat(id) >= 0 ? 1 : 0;
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void EmptySetFloatID(Animator animator, int id, float value);

    public static int EmptySetFloatsByID(Animator animator, int count)
    {
        int id = Animator.StringToHash(kName);
        for (int i = 0; i < count; i++)
            EmptySetFloatID(animator, id, (i % 100) * 0.01f);
        return 1;
    }

    public static int SetFloatsByName(Animator animator, int count)
    {
        for (int i = 0; i < count; i++)
            animator.SetFloat(kName, (i % 100) * 0.01f);
        return animator.GetFloat(kName) >= 0 ? 1 : 0;
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void EmptySetFloatString(Animator animator, string name, float value);

    public static int EmptySetFloatsByName(Animator animator, int count)
    {
        for (int i = 0; i < count; i++)
            EmptySetFloatString(animator, kName, (i % 100) * 0.01f);
        return 1;
    }
}
