// Typed value arrays: every value the core reads or writes by name
// (controller parameters, animated properties, curve results). A layout
// (ValueArrayConstant) has one entry per value with its identifier, type and
// slot; a ValueArray holds the values in six typed lists; a ValueArrayMask
// holds one byte flag per value. The operations copy, blend, add, subtract
// and loop whole arrays under masks, allocate nothing and trust their
// layouts: a slot index past its list is the caller's error.
#pragma once

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/generic/Math.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix
{
// Only these types have storage; any other value (2, 5) is skipped.
enum ValueType : UInt32
{
    kValueTypeFloat = 1,
    kValueTypeInt = 3,
    kValueTypeBool = 4,
    kValueTypePosition = 6,
    kValueTypeQuaternion = 7,
    kValueTypeScale = 8,
    kValueTypeTrigger = 9, // a bool that a transition consumes
    kValueTypeUnset = 10,  // a fresh entry's type
};

struct ValueConstant
{
    UInt32 m_ID;     // the CRC-32 of the value's name or path
    UInt32 m_TypeID; // carried along, never read here
    UInt32 m_Type;   // a ValueType
    UInt32 m_Index;  // the slot in its type's list

    ValueConstant() : m_ID(0), m_TypeID(0), m_Type(kValueTypeUnset), m_Index(0) {}

    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    UInt32 m_Count;
    OffsetPtr<ValueConstant> m_ValueArray;

    ValueArrayConstant() : m_Count(0) {}

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_Count, "m_Count");
        TransferBlobArray(transfer, m_ValueArray, m_Count, "m_ValueArray");
    }
};

// Bools and triggers share the bool list; the three vector lists are
// 16-byte aligned, one register per value.
struct ValueArray
{
    UInt32 m_BoolCount;
    OffsetPtr<bool> m_BoolValues;
    UInt32 m_IntCount;
    OffsetPtr<SInt32> m_IntValues;
    UInt32 m_FloatCount;
    OffsetPtr<float> m_FloatValues;
    UInt32 m_PositionCount;
    OffsetPtr<math::float4> m_PositionValues;
    UInt32 m_QuaternionCount;
    OffsetPtr<math::float4> m_QuaternionValues;
    UInt32 m_ScaleCount;
    OffsetPtr<math::float4> m_ScaleValues;

    ValueArray() : m_BoolCount(0), m_IntCount(0), m_FloatCount(0), m_PositionCount(0), m_QuaternionCount(0), m_ScaleCount(0) {}

    static const char* GetTypeString() { return "ValueArray"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_BoolCount, "m_BoolCount");
        TransferBlobArray(transfer, m_BoolValues, m_BoolCount, "m_BoolValues");
        transfer.Align();
        TransferBlobCount(transfer, m_IntCount, "m_IntCount");
        TransferBlobArray(transfer, m_IntValues, m_IntCount, "m_IntValues");
        TransferBlobCount(transfer, m_FloatCount, "m_FloatCount");
        TransferBlobArray(transfer, m_FloatValues, m_FloatCount, "m_FloatValues");
        TransferBlobCount(transfer, m_PositionCount, "m_PositionCount");
        TransferBlobArray(transfer, m_PositionValues, m_PositionCount, "m_PositionValues");
        TransferBlobCount(transfer, m_QuaternionCount, "m_QuaternionCount");
        TransferBlobArray(transfer, m_QuaternionValues, m_QuaternionCount, "m_QuaternionValues");
        TransferBlobCount(transfer, m_ScaleCount, "m_ScaleCount");
        TransferBlobArray(transfer, m_ScaleValues, m_ScaleCount, "m_ScaleValues");
    }
};

// One flag per value of each list. A mask made from a layout has no bool
// flags (m_BoolCount 0); the mask operations touch the five other lists.
struct ValueArrayMask
{
    UInt32 m_BoolCount;
    OffsetPtr<bool> m_BoolValues;
    UInt32 m_IntCount;
    OffsetPtr<bool> m_IntValues;
    UInt32 m_FloatCount;
    OffsetPtr<bool> m_FloatValues;
    UInt32 m_PositionCount;
    OffsetPtr<bool> m_PositionValues;
    UInt32 m_QuaternionCount;
    OffsetPtr<bool> m_QuaternionValues;
    UInt32 m_ScaleCount;
    OffsetPtr<bool> m_ScaleValues;

    ValueArrayMask() : m_BoolCount(0), m_IntCount(0), m_FloatCount(0), m_PositionCount(0), m_QuaternionCount(0), m_ScaleCount(0) {}

    static const char* GetTypeString() { return "ValueArrayMask"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_BoolCount, "m_BoolCount");
        TransferBlobArray(transfer, m_BoolValues, m_BoolCount, "m_BoolValues");
        TransferBlobCount(transfer, m_IntCount, "m_IntCount");
        TransferBlobArray(transfer, m_IntValues, m_IntCount, "m_IntValues");
        TransferBlobCount(transfer, m_FloatCount, "m_FloatCount");
        TransferBlobArray(transfer, m_FloatValues, m_FloatCount, "m_FloatValues");
        TransferBlobCount(transfer, m_PositionCount, "m_PositionCount");
        TransferBlobArray(transfer, m_PositionValues, m_PositionCount, "m_PositionValues");
        TransferBlobCount(transfer, m_QuaternionCount, "m_QuaternionCount");
        TransferBlobArray(transfer, m_QuaternionValues, m_QuaternionCount, "m_QuaternionValues");
        TransferBlobCount(transfer, m_ScaleCount, "m_ScaleCount");
        TransferBlobArray(transfer, m_ScaleValues, m_ScaleCount, "m_ScaleValues");
    }
};

// Layouts ---------------------------------------------------------------------------------

// Gives an existing (empty) layout `count` entries of one type, slots 0 to
// count - 1, identifiers 0. False when the allocator has no memory.
bool SetupValueArrayConstant(ValueArrayConstant* constant, ValueType type, UInt32 count, memory::Allocator& allocator);
ValueArrayConstant* CreateValueArrayConstant(ValueType type, UInt32 count, memory::Allocator& allocator);
// Entry i of type types[i]; each list's slots are numbered densely in layout
// order, bools and triggers sharing one counter; entries of a type without
// storage keep slot 0. Identifiers are left 0 for the caller.
ValueArrayConstant* CreateValueArrayConstant(const UInt32* types, UInt32 count, memory::Allocator& allocator);
// The first `count` entries of the source (which must have that many).
ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, UInt32 count, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// The first entry with the identifier; -1 when none or for a null layout.
SInt32 FindValueIndex(const ValueArrayConstant* constant, UInt32 id);

// Masks -----------------------------------------------------------------------------------

// One cleared flag per int, float, position, quaternion and scale value.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
void SetValueMask(ValueArrayMask* mask, bool value);
// Per flag of the destination's lists (and no further than the source's).
void CopyValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void OrValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void InvertValueMask(ValueArrayMask* mask);

// Value arrays ----------------------------------------------------------------------------

// One value per layout entry with storage: bools false, ints, floats and
// positions 0, quaternions (0, 0, 0, 1), scales (1, 1, 1, 1).
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);

// Each list, the smaller of the two counts.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
// By layout: for each destination entry i, map[i] names the source entry
// (-1 none); values of one type with storage are copied.
void ValueArrayCopy(const ValueArrayConstant* sourceLayout, const ValueArray* source, const ValueArrayConstant* destinationLayout,
                    ValueArray* destination, const SInt32* map);
// The same walk driven by the source: map[i] names source entry i's
// destination entry.
void ValueArrayReverseCopy(const ValueArrayConstant* sourceLayout, const ValueArray* source, const ValueArrayConstant* destinationLayout,
                           ValueArray* destination, const SInt32* map);
// The values whose flag is set (the inverse form: whose flag is clear). Bool
// values are walked only as far as the mask has bool flags.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);
void ValueArrayCopyInverseMask(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);

// The weighted sum of the inputs into every masked value; quaternions
// sign-aligned and normalised, ints from the input of the largest weight (the
// first of equals), bools untouched. With defaults given, weights summing
// below 1 leave the rest to the default. Without inputs, ints take the
// default or 0.
void ValueArrayBlend(const ValueArray* defaults, ValueArray* output, const ValueArray** inputs, const float* weights, UInt32 count,
                     const ValueArrayMask* mask);
// One layer over the output, for every value the layer mask selects: over
// the default where `unwritten` is still set (then cleared), else over what
// the lower layers wrote. Additive layers add (quaternions: the weighted
// layer rotation applied on the base's right); others blend below weight 1
// and replace at 1; ints switch above weight 0.5. The defaults and the
// unwritten mask are required.
void ValueArrayAdd(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask, float weight, bool additive,
                   ValueArray* output, ValueArrayMask* unwritten);
// Masked values relative to the reference: differences, and rotations
// conjugate(reference) · value. Ints and bools untouched.
void ValueArraySub(const ValueArray& reference, ValueArray& values, const ValueArrayMask* mask);
// Masked values corrected by t of the loop's gap: + (start - stop) t, and
// rotations turned on the right by the weighted conjugate(stop) · start.
void ValueArrayLoop(const ValueArray& start, const ValueArray& stop, ValueArray& values, float t, const ValueArrayMask& mask);
} // namespace gaitrix
