using System;
using OrvikEngine;

// The bytes this thread has allocated on the managed heap so far.
public static class AllocationCounter
{
    public static long AllocatedBytes() { return GC.GetAllocatedBytesForCurrentThread(); }
}

// A reference target whose class name is longer than 128 bytes; the
// namespaces do not take part in the reference type name.
namespace Orvik.Tests.Serialization.References.WithA.Long.Namespace
{
    public class ReferenceTargetWhoseClassNameIsLongerThanOneHundredAndTwentyEightBytesSoThatTheReferenceTypeNameOfAFieldHoldingItIsLongTooEvenWithoutIts
        : ZeruVizorozud
    {
    }
}

[Serializable] public class LongNameReferenceHolder
{
    public Orvik.Tests.Serialization.References.WithA.Long.Namespace.
        ReferenceTargetWhoseClassNameIsLongerThanOneHundredAndTwentyEightBytesSoThatTheReferenceTypeNameOfAFieldHoldingItIsLongTooEvenWithoutIts target;
    public Orvik.Tests.Serialization.References.WithA.Long.Namespace.
        ReferenceTargetWhoseClassNameIsLongerThanOneHundredAndTwentyEightBytesSoThatTheReferenceTypeNameOfAFieldHoldingItIsLongTooEvenWithoutIts[] targets;
    public ZeruVizorozud normal;
}
