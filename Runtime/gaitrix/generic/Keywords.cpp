/*
 * Pairs each keyword's text with its CRC-32 in one table that is filled once and then shared by
 * its callers. CRCKey goes through ReserveKeywordTable, so a call to either can trigger the build,
 * and later lookups only index the array. Texts and enumerators are matched by position alone, so
 * an insertion or reordering must be made in both lists.
 */
#include "Runtime/gaitrix/generic/Keywords.h"

namespace gaitrix
{
namespace
{
// In eString order.
const char* const kKeywordTexts[eStringCount] = {
    "T",
    "Q",
    "S",
    "A",
    "B",
    "C",
    "D",
    "E",
    "X",
    "Y",
    "Z",
    "W",
    "Result",
    "Min",
    "Max",
    "Value",
    "MinMin",
    "MinMax",
    "MaxMin",
    "MaxMax",
    "In",
    "Out",
    "RangeA",
    "RangeB",
    "RangeC",
    "RangeD",
    "RangeE",
    "WeightA",
    "WeightB",
    "WeightC",
    "WeightD",
    "WeightE",
    "OutA",
    "OutB",
    "OutC",
    "OutD",
    "OutE",
    "Num",
    "Den",
    "Rem",
    "DampTime",
    "DeltaTime",
    "PreviousValue",
    "GravityWeight",
    "SrcRefX",
    "DstRefX",
    "SrcPivotX",
    "DstPivotX",
    "RefWeight",
    "PivotWeight",
    "XI",
    "XO",
    "Condition",
    "StateTime",
    "StateSpeed",
    "StateExitTime",
    "DoTransition",
    "NextStateStartTime",
    "TransitionDuration",
    "TransitionOffset",
    "TransitionStartTime",
    "StateMachineWeight",
    "TransitionTime",
    "BlendWeight",
    "StateWeight",
    "StabilizeFeet",
    "RootX",
    "LeftFoot.WeightT",
    "LeftFoot.WeightR",
    "RightFoot.WeightT",
    "RightFoot.WeightR",
    "ComputeSource",
    "LookAt",
    "LeftFootX",
    "RightFootX",
    "LeftFootSpeedT",
    "LeftFootSpeedQ",
    "RightFootSpeedT",
    "RightFootSpeedQ",
    "LeftFootStableT",
    "LeftFootStableQ",
    "RightFootStableT",
    "RightFootStableQ",
    "RootSpeedT",
    "RootSpeedQ",
    "RootStableT",
    "RootStableQ",
    "LeftFootProjX",
    "RightFootProjX",
    "PlantFeet",
    "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX",
    "PositionY",
    "PositionZ",
    "QuaternionX",
    "QuaternionY",
    "QuaternionZ",
    "QuaternionW",
    "ScaleX",
    "ScaleY",
    "ScaleZ",
    "DynamicCurve",
};

struct KeywordTable
{
    Keyword entries[eStringCount];

    KeywordTable()
    {
        // The loop trusts the text list to be complete: a list shorter than eStringCount still
        // compiles, and its tail would be null texts with identifier 0.
        for (int i = 0; i < eStringCount; ++i)
            entries[i] = Keyword{processCRC32(kKeywordTexts[i]), kKeywordTexts[i]};
    }
};
} // namespace

const Keyword* ReserveKeywordTable()
{
    // Built by the first caller; the others wait for it.
    static const KeywordTable s_Table;
    // The entries have static storage, so callers may keep the pointer and must not free it.
    return s_Table.entries;
}

UInt32 CRCKey(eString keyword)
{
    // The keyword must be below eStringCount, which is the count and not an entry; eT, for
    // instance, reads entry 0, the CRC-32 of "T".
    return ReserveKeywordTable()[keyword].m_ID;
}
} // namespace gaitrix
