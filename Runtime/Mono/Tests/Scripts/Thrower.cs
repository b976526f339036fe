using System;
using System.Collections.Generic;
using OrvikEngine;

// Game scripts of the scripting host's tests.
public class Thrower
{
    public static void Throw()
    {
        throw new InvalidOperationException("thrown by a script");
    }

    public static bool ThrowBool()
    {
        throw new ArgumentException("no answer");
    }

    public static bool Yes()
    {
        return true;
    }

    public static int Sum(int a, int b, int c)
    {
        return a + b + c;
    }

    public static int CountArguments(int a)
    {
        return a;
    }

    public static string Echo(string text)
    {
        return text;
    }

    public int Instance()
    {
        return 7;
    }

    public static void Empty() {}

    // Allocates `count` byte arrays of `size` bytes in native code.
    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
    public static extern bool AllocateInNative(int count, int size);

    // A native object that is gone: its name raises NullReferenceException.
    public static bool NameOfDestroyedObjectThrows()
    {
        try
        {
            string name = new OrvikEngine.Object().name;
            return name == null;
        }
        catch (NullReferenceException)
        {
            return true;
        }
    }
}

public class BaseBehaviour
{
    public virtual void Update() {}
}

public class DerivedBehaviour : BaseBehaviour {}

// Managed references held by managed objects, for the write-barrier tests.
public class Holder
{
    public object reference;
    public object[] references = new object[4];
    public List<object> list = new List<object>();

    // A holder that only managed code references, so that collections move
    // it into the old generation (native references on the stack pin).
    static Holder kept;

    public static void Keep()
    {
        kept = new Holder();
    }

    public static Holder Kept()
    {
        return kept;
    }

    public static int Check(Holder holder, string expected)
    {
        int good = 0;
        if (holder.reference as string == expected)
            ++good;
        foreach (object o in holder.references)
        {
            if (o as string == expected)
                ++good;
        }
        return good;
    }
}

public static class Garbage
{
    // Allocates enough young objects to run the nursery collector.
    public static int Churn(int count)
    {
        int total = 0;
        for (int i = 0; i < count; i++)
        {
            object[] block = new object[16];
            block[0] = i.ToString();
            total += block.Length;
        }
        return total;
    }
}

// Constructors run by the engine.
public class Built
{
    public static int count;

    public Built()
    {
        ++count;
    }

    public static int Count()
    {
        return count;
    }
}

public class BuiltThrowing
{
    public BuiltThrowing()
    {
        throw new NotSupportedException("no construction");
    }
}

public class BuiltDerived : Built
{
    public BuiltDerived(int unused) {}
}
