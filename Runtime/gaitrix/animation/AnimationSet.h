// The animation set: the clips a controller can play, with the bindings that
// tie each clip's curves to the animated values.
#pragma once

#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/ValueArray.h"

namespace gaitrix
{
namespace animation
{
// Per value kind, indexed by value slot: the clip curve that drives the slot,
// or -1.
struct ClipBindings
{
    SInt16* m_PositionIndex;
    SInt16* m_QuaternionIndex;
    SInt16* m_ScaleIndex;
    SInt16* m_FloatIndex;
    SInt16* m_IntIndex;
    // Maps an integer curve's value to the integer written: the entry at byte
    // offset (value truncated) x the set's m_IntegerRemapStride. The table has
    // m_IntegerRemapCount entries; a value outside them leaves the slot as
    // for an unbound curve.
    const void* m_IntegerRemap;
    UInt32 m_IntegerRemapCount;

    ClipBindings()
        : m_PositionIndex(nullptr), m_QuaternionIndex(nullptr), m_ScaleIndex(nullptr), m_FloatIndex(nullptr), m_IntIndex(nullptr),
          m_IntegerRemap(nullptr), m_IntegerRemapCount(0)
    {
    }
};

struct AnimationSetClip
{
    const ClipMuscleConstant* m_Clip; // null for an empty slot
    SInt32 m_ClipIndex;               // in the controller's clip list
    UInt32 m_TotalUsedOptimizedCurveCount;
    ClipBindings m_Bindings;

    AnimationSetClip() : m_Clip(nullptr), m_ClipIndex(-1), m_TotalUsedOptimizedCurveCount(0) {}
};

struct AnimationSet
{
    UInt32 m_MaxBlendState; // clip slots one layer may blend at once
    UInt32 m_LayerCount;
    UInt32 m_ClipCount;
    AnimationSetClip* m_ClipConstant;
    UInt32 m_AdditionalCount; // controller parameters
    SInt32* m_AdditionalIndexArray;
    ValueArrayConstant* m_DynamicFullValuesConstant;
    ValueArrayMask** m_DynamicValuesMaskArray; // one per layer
    SInt32 m_GravityWeightIndex;
    SInt32 m_IntegerRemapStride;
    bool m_HasRootCurves;

    AnimationSet()
        : m_MaxBlendState(0), m_LayerCount(0), m_ClipCount(0), m_ClipConstant(nullptr), m_AdditionalCount(0),
          m_AdditionalIndexArray(nullptr), m_DynamicFullValuesConstant(nullptr), m_DynamicValuesMaskArray(nullptr),
          m_GravityWeightIndex(-1), m_IntegerRemapStride(-1), m_HasRootCurves(false)
    {
    }
};
} // namespace animation
} // namespace gaitrix
