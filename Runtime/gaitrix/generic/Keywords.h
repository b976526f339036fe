// The built-in keywords of the animation core: 103 fixed names, each with its
// identifier (the CRC-32 of its text), indexed by eString. The table is built
// on first use, from any thread, and stays for the rest of the run.
#pragma once

#include "Runtime/gaitrix/generic/CRC32.h"

namespace gaitrix
{
enum eString
{
    eT,
    eQ,
    eS,
    eA,
    eB,
    eC,
    eD,
    eE,
    eX,
    eY,
    eZ,
    eW,
    eResult,
    eMin,
    eMax,
    eValue,
    eMinMin,
    eMinMax,
    eMaxMin,
    eMaxMax,
    eIn,
    eOut,
    eRangeA,
    eRangeB,
    eRangeC,
    eRangeD,
    eRangeE,
    eWeightA,
    eWeightB,
    eWeightC,
    eWeightD,
    eWeightE,
    eOutA,
    eOutB,
    eOutC,
    eOutD,
    eOutE,
    eNum,
    eDen,
    eRem,
    eDampTime,
    eDeltaTime,
    ePreviousValue,
    eGravityWeight,
    eSrcRefX,
    eDstRefX,
    eSrcPivotX,
    eDstPivotX,
    eRefWeight,
    ePivotWeight,
    eXI,
    eXO,
    eCondition,
    eStateTime,
    eStateSpeed,
    eStateExitTime,
    eDoTransition,
    eNextStateStartTime,
    eTransitionDuration,
    eTransitionOffset,
    eTransitionStartTime,
    eStateMachineWeight,
    eTransitionTime,
    eBlendWeight,
    eStateWeight,
    eStabilizeFeet,
    eRootX,
    eLeftFootWeightT,
    eLeftFootWeightR,
    eRightFootWeightT,
    eRightFootWeightR,
    eComputeSource,
    eLookAt,
    eLeftFootX,
    eRightFootX,
    eLeftFootSpeedT,
    eLeftFootSpeedQ,
    eRightFootSpeedT,
    eRightFootSpeedQ,
    eLeftFootStableT,
    eLeftFootStableQ,
    eRightFootStableT,
    eRightFootStableQ,
    eRootSpeedT,
    eRootSpeedQ,
    eRootStableT,
    eRootStableQ,
    eLeftFootProjX,
    eRightFootProjX,
    ePlantFeet,
    eLeftFootSafeX,
    eRightFootSafeX,
    ePositionX,
    ePositionY,
    ePositionZ,
    eQuaternionX,
    eQuaternionY,
    eQuaternionZ,
    eQuaternionW,
    eScaleX,
    eScaleY,
    eScaleZ,
    eDynamicCurve,
    eStringCount
};

struct Keyword
{
    UInt32 m_ID;
    const char* m_Text;
};

// The identifier of a keyword.
UInt32 CRCKey(eString keyword);
// The table of eStringCount entries, built if needed.
const Keyword* ReserveKeywordTable();
} // namespace gaitrix
