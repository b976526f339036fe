#include "Runtime/gaitrix/generic/ValueArray.h"

#include <algorithm>
#include <cstring>

namespace gaitrix
{
using math::float1;
using math::float4;

namespace
{
// The lists of an array or a mask, as the type they hold for ValueType.
enum ValueList
{
    kBoolList,
    kIntList,
    kFloatList,
    kPositionList,
    kQuaternionList,
    kScaleList,
    kListCount,
    kNoList = -1
};

int ListOfType(UInt32 type)
{
    switch (type)
    {
    case kValueTypeBool:
    case kValueTypeTrigger:
        return kBoolList;
    case kValueTypeInt:
        return kIntList;
    case kValueTypeFloat:
        return kFloatList;
    case kValueTypePosition:
        return kPositionList;
    case kValueTypeQuaternion:
        return kQuaternionList;
    case kValueTypeScale:
        return kScaleList;
    default:
        return kNoList;
    }
}

// Per list, the number of layout entries it holds.
void CountPerList(const ValueArrayConstant* constant, UInt32 (&counts)[kListCount])
{
    std::fill(counts, counts + kListCount, 0u);
    if (constant == nullptr)
        return;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (UInt32 i = 0; i < constant->m_Count; ++i)
    {
        const int list = ListOfType(entries[i].m_Type);
        if (list != kNoList)
            ++counts[list];
    }
}

template <class T> bool AllocateList(UInt32 count, size_t align, OffsetPtr<T>& list, memory::Allocator& allocator)
{
    if (count == 0)
        return true;
    T* elements = static_cast<T*>(allocator.Allocate(static_cast<size_t>(count) * sizeof(T), align));
    list = elements;
    return elements != nullptr;
}

template <class T> void FillList(OffsetPtr<T>& list, UInt32 count, const T& value)
{
    T* elements = list.Get();
    for (UInt32 i = 0; i < count; ++i)
        elements[i] = value;
}

UInt32 Smaller(UInt32 a, UInt32 b)
{
    return a < b ? a : b;
}

// Masks --------------------------------------------------------------------------------

// Calls visit(destinationFlags, sourceFlags, count) for the five lists a mask
// operation touches.
template <class Visit> void ForMaskLists(ValueArrayMask* destination, const ValueArrayMask* source, Visit&& visit)
{
    visit(destination->m_IntValues.Get(), source->m_IntValues.Get(), Smaller(destination->m_IntCount, source->m_IntCount));
    visit(destination->m_FloatValues.Get(), source->m_FloatValues.Get(), Smaller(destination->m_FloatCount, source->m_FloatCount));
    visit(destination->m_PositionValues.Get(), source->m_PositionValues.Get(),
          Smaller(destination->m_PositionCount, source->m_PositionCount));
    visit(destination->m_QuaternionValues.Get(), source->m_QuaternionValues.Get(),
          Smaller(destination->m_QuaternionCount, source->m_QuaternionCount));
    visit(destination->m_ScaleValues.Get(), source->m_ScaleValues.Get(), Smaller(destination->m_ScaleCount, source->m_ScaleCount));
}

// Copy by layout ------------------------------------------------------------------------

void CopyValue(const ValueArray& source, UInt32 sourceIndex, ValueArray& destination, UInt32 destinationIndex, int list)
{
    switch (list)
    {
    case kBoolList:
        destination.m_BoolValues[destinationIndex] = source.m_BoolValues[sourceIndex];
        break;
    case kIntList:
        destination.m_IntValues[destinationIndex] = source.m_IntValues[sourceIndex];
        break;
    case kFloatList:
        destination.m_FloatValues[destinationIndex] = source.m_FloatValues[sourceIndex];
        break;
    case kPositionList:
        destination.m_PositionValues[destinationIndex] = source.m_PositionValues[sourceIndex];
        break;
    case kQuaternionList:
        destination.m_QuaternionValues[destinationIndex] = source.m_QuaternionValues[sourceIndex];
        break;
    case kScaleList:
        destination.m_ScaleValues[destinationIndex] = source.m_ScaleValues[sourceIndex];
        break;
    default:
        break;
    }
}

void CopyEntry(const ValueConstant& from, const ValueArray& source, const ValueConstant& to, ValueArray& destination)
{
    if (from.m_Type != to.m_Type)
        return;
    CopyValue(source, from.m_Index, destination, to.m_Index, ListOfType(to.m_Type));
}

// Masked copies -------------------------------------------------------------------------

template <class T> void CopyMasked(const T* source, T* destination, const bool* flags, UInt32 count, bool copyWhen)
{
    for (UInt32 i = 0; i < count; ++i)
    {
        if (flags[i] == copyWhen)
            destination[i] = source[i];
    }
}

void CopyWithMask(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask, bool copyWhen)
{
    // Every list no further than the mask's flags and the source's values:
    // a mask made from a layout has no bool flags, so bools are then left.
    CopyMasked(source.m_BoolValues.Get(), destination.m_BoolValues.Get(), mask.m_BoolValues.Get(),
               Smaller(Smaller(destination.m_BoolCount, source.m_BoolCount), mask.m_BoolCount), copyWhen);
    CopyMasked(source.m_IntValues.Get(), destination.m_IntValues.Get(), mask.m_IntValues.Get(),
               Smaller(Smaller(destination.m_IntCount, source.m_IntCount), mask.m_IntCount), copyWhen);
    CopyMasked(source.m_FloatValues.Get(), destination.m_FloatValues.Get(), mask.m_FloatValues.Get(),
               Smaller(Smaller(destination.m_FloatCount, source.m_FloatCount), mask.m_FloatCount), copyWhen);
    CopyMasked(source.m_PositionValues.Get(), destination.m_PositionValues.Get(), mask.m_PositionValues.Get(),
               Smaller(Smaller(destination.m_PositionCount, source.m_PositionCount), mask.m_PositionCount), copyWhen);
    CopyMasked(source.m_QuaternionValues.Get(), destination.m_QuaternionValues.Get(), mask.m_QuaternionValues.Get(),
               Smaller(Smaller(destination.m_QuaternionCount, source.m_QuaternionCount), mask.m_QuaternionCount), copyWhen);
    CopyMasked(source.m_ScaleValues.Get(), destination.m_ScaleValues.Get(), mask.m_ScaleValues.Get(),
               Smaller(Smaller(destination.m_ScaleCount, source.m_ScaleCount), mask.m_ScaleCount), copyWhen);
}

// Blend ---------------------------------------------------------------------------------

// The weighted sum of 4-float values, and the default's share below 1.
float4 BlendVectors(const float4* defaultValue, const ValueArray** inputs, const float* weights, UInt32 count,
                    OffsetPtr<float4> ValueArray::*list, UInt32 index)
{
    __m128 v = _mm_setzero_ps();
    float sum = 0.0f;
    for (UInt32 j = 0; j < count; ++j)
    {
        v = _mm_add_ps(v, _mm_mul_ps((inputs[j]->*list)[index].m(), math::simd::Splat(weights[j])));
        sum += weights[j];
    }
    if (defaultValue != nullptr && sum < 1.0f)
        v = _mm_add_ps(v, _mm_mul_ps(defaultValue->m(), math::simd::Splat(1.0f - sum)));
    return float4(v);
}

// Each rotation added on the side of the running sum, then normalised.
float4 BlendQuaternions(const float4* defaultValue, const ValueArray** inputs, const float* weights, UInt32 count, UInt32 index)
{
    float4 v(0, 0, 0, 0);
    float sum = 0.0f;
    for (UInt32 j = 0; j < count; ++j)
    {
        const float4& q = inputs[j]->m_QuaternionValues[index];
        const float w = math::Dot(v, q) < 0.0f ? -weights[j] : weights[j];
        v = v + q * w;
        sum += weights[j];
    }
    if (defaultValue != nullptr && sum < 1.0f)
    {
        const float w = math::Dot(*defaultValue, v) < 0.0f ? sum - 1.0f : 1.0f - sum;
        v = v + *defaultValue * w;
    }
    return math::Normalize(v);
}

float BlendFloat(const float* defaultValue, const ValueArray** inputs, const float* weights, UInt32 count, UInt32 index)
{
    float v = 0.0f;
    float sum = 0.0f;
    for (UInt32 j = 0; j < count; ++j)
    {
        v += inputs[j]->m_FloatValues[index] * weights[j];
        sum += weights[j];
    }
    if (defaultValue != nullptr && sum < 1.0f)
        v += (1.0f - sum) * *defaultValue;
    return v;
}

// Layer add -----------------------------------------------------------------------------

float4 AddVector(const float4& base, const float4& layer, float weight, bool additive)
{
    if (additive)
        return layer * weight + base;
    if (weight < 1.0f)
        return base + (layer - base) * weight;
    return layer;
}

float AddFloat(float base, float layer, float weight, bool additive)
{
    if (additive)
        return layer * weight + base;
    if (weight < 1.0f)
        return base + (layer - base) * weight;
    return layer;
}

float4 AddQuaternion(const float4& base, const float4& layer, float weight, bool additive)
{
    if (additive)
        return math::QuatMul(base, math::QuatWeight(layer, float1(weight)));
    if (weight < 1.0f)
        return math::QuatLerp(base, layer, float1(weight));
    return layer;
}

// Calls op(base, layer) -> result for every value of one list whose layer
// flag is set, the base being the default while the unwritten flag is set.
template <class T, class Op>
void AddList(const T* defaults, const T* layer, const bool* layerFlags, T* output, bool* unwritten, UInt32 count, Op&& op)
{
    for (UInt32 i = 0; i < count; ++i)
    {
        if (!layerFlags[i])
            continue;
        const T base = unwritten[i] ? defaults[i] : output[i];
        output[i] = op(base, layer[i]);
        unwritten[i] = false;
    }
}
} // namespace

// Layouts ---------------------------------------------------------------------------------

bool SetupValueArrayConstant(ValueArrayConstant* constant, ValueType type, UInt32 count, memory::Allocator& allocator)
{
    constant->m_Count = 0;
    constant->m_ValueArray = nullptr;
    if (count == 0)
        return true;
    ValueConstant* entries = memory::ConstructArray<ValueConstant>(count, allocator);
    if (entries == nullptr)
        return false;
    for (UInt32 i = 0; i < count; ++i)
    {
        entries[i].m_Type = type;
        entries[i].m_Index = i;
    }
    constant->m_Count = count;
    constant->m_ValueArray = entries;
    return true;
}

ValueArrayConstant* CreateValueArrayConstant(ValueType type, UInt32 count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = memory::Construct<ValueArrayConstant>(allocator);
    if (constant != nullptr && !SetupValueArrayConstant(constant, type, count, allocator))
    {
        DestroyValueArrayConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

ValueArrayConstant* CreateValueArrayConstant(const UInt32* types, UInt32 count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = memory::Construct<ValueArrayConstant>(allocator);
    if (constant == nullptr || count == 0)
        return constant;
    ValueConstant* entries = memory::ConstructArray<ValueConstant>(count, allocator);
    if (entries == nullptr)
    {
        DestroyValueArrayConstant(constant, allocator);
        return nullptr;
    }
    UInt32 next[kListCount] = {};
    for (UInt32 i = 0; i < count; ++i)
    {
        entries[i].m_Type = types[i];
        const int list = ListOfType(types[i]);
        if (list != kNoList)
            entries[i].m_Index = next[list]++;
    }
    constant->m_Count = count;
    constant->m_ValueArray = entries;
    return constant;
}

ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, UInt32 count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = memory::Construct<ValueArrayConstant>(allocator);
    if (constant == nullptr || count == 0)
        return constant;
    ValueConstant* entries = memory::ConstructArray<ValueConstant>(count, allocator);
    if (entries == nullptr)
    {
        DestroyValueArrayConstant(constant, allocator);
        return nullptr;
    }
    std::copy(source->m_ValueArray.Get(), source->m_ValueArray.Get() + count, entries);
    constant->m_Count = count;
    constant->m_ValueArray = entries;
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_ValueArray.Get());
    memory::Destroy(constant, allocator);
}

SInt32 FindValueIndex(const ValueArrayConstant* constant, UInt32 id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (UInt32 i = 0; i < constant->m_Count; ++i)
    {
        if (entries[i].m_ID == id)
            return static_cast<SInt32>(i);
    }
    return -1;
}

// Masks -----------------------------------------------------------------------------------

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = memory::Construct<ValueArrayMask>(allocator);
    if (mask == nullptr)
        return nullptr;
    UInt32 counts[kListCount];
    CountPerList(constant, counts);
    mask->m_IntCount = counts[kIntList];
    mask->m_FloatCount = counts[kFloatList];
    mask->m_PositionCount = counts[kPositionList];
    mask->m_QuaternionCount = counts[kQuaternionList];
    mask->m_ScaleCount = counts[kScaleList];
    const bool allocated = AllocateList(mask->m_IntCount, 1, mask->m_IntValues, allocator) &&
                           AllocateList(mask->m_FloatCount, 1, mask->m_FloatValues, allocator) &&
                           AllocateList(mask->m_PositionCount, 1, mask->m_PositionValues, allocator) &&
                           AllocateList(mask->m_QuaternionCount, 1, mask->m_QuaternionValues, allocator) &&
                           AllocateList(mask->m_ScaleCount, 1, mask->m_ScaleValues, allocator);
    if (!allocated)
    {
        DestroyValueArrayMask(mask, allocator);
        return nullptr;
    }
    SetValueMask(mask, false);
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    allocator.Deallocate(mask->m_BoolValues.Get());
    allocator.Deallocate(mask->m_IntValues.Get());
    allocator.Deallocate(mask->m_FloatValues.Get());
    allocator.Deallocate(mask->m_PositionValues.Get());
    allocator.Deallocate(mask->m_QuaternionValues.Get());
    allocator.Deallocate(mask->m_ScaleValues.Get());
    memory::Destroy(mask, allocator);
}

void SetValueMask(ValueArrayMask* mask, bool value)
{
    ForMaskLists(mask, mask, [value](bool* flags, const bool*, UInt32 count) { std::fill(flags, flags + count, value); });
}

void CopyValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForMaskLists(destination, source, [](bool* to, const bool* from, UInt32 count) { std::copy(from, from + count, to); });
}

void OrValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForMaskLists(destination, source,
                 [](bool* to, const bool* from, UInt32 count)
                 {
                     for (UInt32 i = 0; i < count; ++i)
                         to[i] = to[i] || from[i];
                 });
}

void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForMaskLists(destination, source,
                 [](bool* to, const bool* from, UInt32 count)
                 {
                     for (UInt32 i = 0; i < count; ++i)
                         to[i] = to[i] && from[i];
                 });
}

void InvertValueMask(ValueArrayMask* mask)
{
    ForMaskLists(mask, mask,
                 [](bool* flags, const bool*, UInt32 count)
                 {
                     for (UInt32 i = 0; i < count; ++i)
                         flags[i] = !flags[i];
                 });
}

// Value arrays ----------------------------------------------------------------------------

ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    ValueArray* values = memory::Construct<ValueArray>(allocator);
    if (values == nullptr)
        return nullptr;
    UInt32 counts[kListCount];
    CountPerList(constant, counts);
    values->m_BoolCount = counts[kBoolList];
    values->m_IntCount = counts[kIntList];
    values->m_FloatCount = counts[kFloatList];
    values->m_PositionCount = counts[kPositionList];
    values->m_QuaternionCount = counts[kQuaternionList];
    values->m_ScaleCount = counts[kScaleList];
    const bool allocated = AllocateList(values->m_BoolCount, 1, values->m_BoolValues, allocator) &&
                           AllocateList(values->m_IntCount, 4, values->m_IntValues, allocator) &&
                           AllocateList(values->m_FloatCount, 4, values->m_FloatValues, allocator) &&
                           AllocateList(values->m_PositionCount, 16, values->m_PositionValues, allocator) &&
                           AllocateList(values->m_QuaternionCount, 16, values->m_QuaternionValues, allocator) &&
                           AllocateList(values->m_ScaleCount, 16, values->m_ScaleValues, allocator);
    if (!allocated)
    {
        DestroyValueArray(values, allocator);
        return nullptr;
    }
    FillList(values->m_BoolValues, values->m_BoolCount, false);
    FillList(values->m_IntValues, values->m_IntCount, SInt32(0));
    FillList(values->m_FloatValues, values->m_FloatCount, 0.0f);
    FillList(values->m_PositionValues, values->m_PositionCount, float4(0, 0, 0, 0));
    FillList(values->m_QuaternionValues, values->m_QuaternionCount, math::QuatIdentity());
    FillList(values->m_ScaleValues, values->m_ScaleCount, float4(1, 1, 1, 1));
    return values;
}

void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    allocator.Deallocate(values->m_BoolValues.Get());
    allocator.Deallocate(values->m_IntValues.Get());
    allocator.Deallocate(values->m_FloatValues.Get());
    allocator.Deallocate(values->m_PositionValues.Get());
    allocator.Deallocate(values->m_QuaternionValues.Get());
    allocator.Deallocate(values->m_ScaleValues.Get());
    memory::Destroy(values, allocator);
}

void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    std::copy_n(source->m_BoolValues.Get(), Smaller(source->m_BoolCount, destination->m_BoolCount), destination->m_BoolValues.Get());
    std::copy_n(source->m_IntValues.Get(), Smaller(source->m_IntCount, destination->m_IntCount), destination->m_IntValues.Get());
    std::copy_n(source->m_FloatValues.Get(), Smaller(source->m_FloatCount, destination->m_FloatCount), destination->m_FloatValues.Get());
    std::copy_n(source->m_PositionValues.Get(), Smaller(source->m_PositionCount, destination->m_PositionCount),
                destination->m_PositionValues.Get());
    std::copy_n(source->m_QuaternionValues.Get(), Smaller(source->m_QuaternionCount, destination->m_QuaternionCount),
                destination->m_QuaternionValues.Get());
    std::copy_n(source->m_ScaleValues.Get(), Smaller(source->m_ScaleCount, destination->m_ScaleCount), destination->m_ScaleValues.Get());
}

void ValueArrayCopy(const ValueArrayConstant* sourceLayout, const ValueArray* source, const ValueArrayConstant* destinationLayout,
                    ValueArray* destination, const SInt32* map)
{
    const ValueConstant* from = sourceLayout->m_ValueArray.Get();
    const ValueConstant* to = destinationLayout->m_ValueArray.Get();
    for (UInt32 i = 0; i < destinationLayout->m_Count; ++i)
    {
        if (map[i] != -1)
            CopyEntry(from[map[i]], *source, to[i], *destination);
    }
}

void ValueArrayReverseCopy(const ValueArrayConstant* sourceLayout, const ValueArray* source, const ValueArrayConstant* destinationLayout,
                           ValueArray* destination, const SInt32* map)
{
    const ValueConstant* from = sourceLayout->m_ValueArray.Get();
    const ValueConstant* to = destinationLayout->m_ValueArray.Get();
    for (UInt32 i = 0; i < sourceLayout->m_Count; ++i)
    {
        if (map[i] != -1)
            CopyEntry(from[i], *source, to[map[i]], *destination);
    }
}

void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    CopyWithMask(*source, *destination, *mask, true);
}

void ValueArrayCopyInverseMask(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    CopyWithMask(*source, *destination, *mask, false);
}

void ValueArrayBlend(const ValueArray* defaults, ValueArray* output, const ValueArray** inputs, const float* weights, UInt32 count,
                     const ValueArrayMask* mask)
{
    const UInt32 positions = Smaller(output->m_PositionCount, mask->m_PositionCount);
    for (UInt32 i = 0; i < positions; ++i)
    {
        if (mask->m_PositionValues[i])
            output->m_PositionValues[i] = BlendVectors(defaults != nullptr ? &defaults->m_PositionValues[i] : nullptr, inputs, weights,
                                                       count, &ValueArray::m_PositionValues, i);
    }
    const UInt32 quaternions = Smaller(output->m_QuaternionCount, mask->m_QuaternionCount);
    for (UInt32 i = 0; i < quaternions; ++i)
    {
        if (mask->m_QuaternionValues[i])
            output->m_QuaternionValues[i] =
                BlendQuaternions(defaults != nullptr ? &defaults->m_QuaternionValues[i] : nullptr, inputs, weights, count, i);
    }
    const UInt32 scales = Smaller(output->m_ScaleCount, mask->m_ScaleCount);
    for (UInt32 i = 0; i < scales; ++i)
    {
        if (mask->m_ScaleValues[i])
            output->m_ScaleValues[i] = BlendVectors(defaults != nullptr ? &defaults->m_ScaleValues[i] : nullptr, inputs, weights, count,
                                                    &ValueArray::m_ScaleValues, i);
    }
    const UInt32 floats = Smaller(output->m_FloatCount, mask->m_FloatCount);
    for (UInt32 i = 0; i < floats; ++i)
    {
        if (mask->m_FloatValues[i])
            output->m_FloatValues[i] = BlendFloat(defaults != nullptr ? &defaults->m_FloatValues[i] : nullptr, inputs, weights, count, i);
    }
    // The input of the largest weight, the first of equals. With no input at
    // all there is nothing to choose: the default, else 0.
    UInt32 chosen = 0;
    for (UInt32 j = 1; j < count; ++j)
    {
        if (weights[j] > weights[chosen])
            chosen = j;
    }
    const UInt32 ints = Smaller(output->m_IntCount, mask->m_IntCount);
    for (UInt32 i = 0; i < ints; ++i)
    {
        if (!mask->m_IntValues[i])
            continue;
        if (count != 0)
            output->m_IntValues[i] = inputs[chosen]->m_IntValues[i];
        else
            output->m_IntValues[i] = defaults != nullptr ? defaults->m_IntValues[i] : 0;
    }
}

void ValueArrayAdd(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask, float weight, bool additive,
                   ValueArray* output, ValueArrayMask* unwritten)
{
    const auto vector = [weight, additive](const float4& base, const float4& value) { return AddVector(base, value, weight, additive); };
    AddList(defaults->m_PositionValues.Get(), layer->m_PositionValues.Get(), layerMask->m_PositionValues.Get(),
            output->m_PositionValues.Get(), unwritten->m_PositionValues.Get(), Smaller(output->m_PositionCount, layerMask->m_PositionCount),
            vector);
    AddList(defaults->m_ScaleValues.Get(), layer->m_ScaleValues.Get(), layerMask->m_ScaleValues.Get(), output->m_ScaleValues.Get(),
            unwritten->m_ScaleValues.Get(), Smaller(output->m_ScaleCount, layerMask->m_ScaleCount), vector);
    AddList(defaults->m_QuaternionValues.Get(), layer->m_QuaternionValues.Get(), layerMask->m_QuaternionValues.Get(),
            output->m_QuaternionValues.Get(), unwritten->m_QuaternionValues.Get(),
            Smaller(output->m_QuaternionCount, layerMask->m_QuaternionCount),
            [weight, additive](const float4& base, const float4& value) { return AddQuaternion(base, value, weight, additive); });
    AddList(defaults->m_FloatValues.Get(), layer->m_FloatValues.Get(), layerMask->m_FloatValues.Get(), output->m_FloatValues.Get(),
            unwritten->m_FloatValues.Get(), Smaller(output->m_FloatCount, layerMask->m_FloatCount),
            [weight, additive](float base, float value) { return AddFloat(base, value, weight, additive); });
    AddList(defaults->m_IntValues.Get(), layer->m_IntValues.Get(), layerMask->m_IntValues.Get(), output->m_IntValues.Get(),
            unwritten->m_IntValues.Get(), Smaller(output->m_IntCount, layerMask->m_IntCount),
            [weight](SInt32 base, SInt32 value) { return weight > 0.5f ? value : base; });
}

void ValueArraySub(const ValueArray& reference, ValueArray& values, const ValueArrayMask* mask)
{
    const UInt32 positions = Smaller(values.m_PositionCount, mask->m_PositionCount);
    for (UInt32 i = 0; i < positions; ++i)
    {
        if (mask->m_PositionValues[i])
            values.m_PositionValues[i] = values.m_PositionValues[i] - reference.m_PositionValues[i];
    }
    const UInt32 quaternions = Smaller(values.m_QuaternionCount, mask->m_QuaternionCount);
    for (UInt32 i = 0; i < quaternions; ++i)
    {
        if (mask->m_QuaternionValues[i])
            values.m_QuaternionValues[i] =
                math::Normalize(math::QuatMul(math::QuatConj(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
    }
    const UInt32 scales = Smaller(values.m_ScaleCount, mask->m_ScaleCount);
    for (UInt32 i = 0; i < scales; ++i)
    {
        if (mask->m_ScaleValues[i])
            values.m_ScaleValues[i] = values.m_ScaleValues[i] - reference.m_ScaleValues[i];
    }
    const UInt32 floats = Smaller(values.m_FloatCount, mask->m_FloatCount);
    for (UInt32 i = 0; i < floats; ++i)
    {
        if (mask->m_FloatValues[i])
            values.m_FloatValues[i] -= reference.m_FloatValues[i];
    }
}

void ValueArrayLoop(const ValueArray& start, const ValueArray& stop, ValueArray& values, float t, const ValueArrayMask& mask)
{
    const UInt32 positions = Smaller(values.m_PositionCount, mask.m_PositionCount);
    for (UInt32 i = 0; i < positions; ++i)
    {
        if (mask.m_PositionValues[i])
            values.m_PositionValues[i] = values.m_PositionValues[i] + (start.m_PositionValues[i] - stop.m_PositionValues[i]) * t;
    }
    const UInt32 quaternions = Smaller(values.m_QuaternionCount, mask.m_QuaternionCount);
    for (UInt32 i = 0; i < quaternions; ++i)
    {
        if (!mask.m_QuaternionValues[i])
            continue;
        const float4 gap = math::QuatMul(math::QuatConj(stop.m_QuaternionValues[i]), start.m_QuaternionValues[i]);
        values.m_QuaternionValues[i] = math::Normalize(math::QuatMul(values.m_QuaternionValues[i], math::QuatWeight(gap, float1(t))));
    }
    const UInt32 scales = Smaller(values.m_ScaleCount, mask.m_ScaleCount);
    for (UInt32 i = 0; i < scales; ++i)
    {
        if (mask.m_ScaleValues[i])
            values.m_ScaleValues[i] = values.m_ScaleValues[i] + (start.m_ScaleValues[i] - stop.m_ScaleValues[i]) * t;
    }
    const UInt32 floats = Smaller(values.m_FloatCount, mask.m_FloatCount);
    for (UInt32 i = 0; i < floats; ++i)
    {
        if (mask.m_FloatValues[i])
            values.m_FloatValues[i] += (start.m_FloatValues[i] - stop.m_FloatValues[i]) * t;
    }
}
} // namespace gaitrix
