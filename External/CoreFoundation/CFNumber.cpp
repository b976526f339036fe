// Number objects: a signed 64-bit integer or a double, with the type they were
// made with.
#include "External/CoreFoundation/CFObject.h"

#include <cmath>
#include <cstring>

namespace
{
// Returns null for a null pointer or another object type, so the accessors below need just one
// null check. It reads the tag through the common header, so the pointer must be null or point to
// a live object.
const __CFNumber* AsNumber(CFTypeRef cf)
{
    const CFObjectHeader* header = static_cast<const CFObjectHeader*>(cf);
    if (header == nullptr || header->typeTag != kCFObjectTypeNumber)
        return nullptr;
    return static_cast<const __CFNumber*>(header);
}

bool IsFloatNumberType(CFNumberType type)
{
    return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type || type == kCFNumberFloatType || type == kCFNumberDoubleType;
}

// Byte size of an integer type; 0 for float types and unknown codes.
size_t IntegerSize(CFNumberType type)
{
    switch (type)
    {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return 1;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return 2;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
        return 4;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
        return 8;
    default:
        return 0;
    }
}

bool IsSinglePrecision(CFNumberType type)
{
    return type == kCFNumberFloat32Type || type == kCFNumberFloatType;
}
} // namespace

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    if (valuePtr == nullptr)
        return nullptr;
    // A size of 0 means float or unknown. The next check rejects the unknown codes, so from there
    // on 0 stands for float alone.
    const size_t size = IntegerSize(theType);
    if (size == 0 && !IsFloatNumberType(theType))
        return nullptr;
    __CFNumber* number = new __CFNumber();
    number->typeTag = kCFObjectTypeNumber;
    // Relaxed order is enough because no other thread can see the object yet. The caller owns this
    // first reference.
    number->refCount.store(1, std::memory_order_relaxed);
    number->type = theType;
    number->isFloat = size == 0;
    number->integer = 0;
    number->real = 0.0;
    switch (size)
    {
    case 1:
        // The caller's memory must hold exactly the width that theType names. Signed reads keep
        // the sign when widened: a byte 0xFF is stored as -1.
        number->integer = *static_cast<const int8_t*>(valuePtr);
        break;
    case 2:
        number->integer = *static_cast<const int16_t*>(valuePtr);
        break;
    case 4:
        number->integer = *static_cast<const int32_t*>(valuePtr);
        break;
    case 8:
        number->integer = *static_cast<const int64_t*>(valuePtr);
        break;
    default:
        number->real = IsSinglePrecision(theType) ? *static_cast<const float*>(valuePtr) : *static_cast<const double*>(valuePtr);
        break;
    }
    return number;
}

CFTypeID CFNumberGetTypeID()
{
    return kCFObjectTypeNumber;
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
    const __CFNumber* n = AsNumber(number);
    return n != nullptr ? n->type : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    const __CFNumber* n = AsNumber(number);
    return n != nullptr && n->isFloat;
}

// An integer request can store a value and still answer false, which then means the result was
// rounded or clamped. Nothing is written when the object, the pointer or the type code is refused.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    const __CFNumber* n = AsNumber(number);
    if (n == nullptr || valuePtr == nullptr)
        return false;
    const size_t size = IntegerSize(theType);
    if (size == 0)
    {
        if (!IsFloatNumberType(theType))
            return false;
        // Float requests answer true even when the conversion rounds, for example an integer above
        // 2^53 that a double can't hold.
        const double value = n->isFloat ? n->real : static_cast<double>(n->integer);
        if (IsSinglePrecision(theType))
            *static_cast<float*>(valuePtr) = static_cast<float>(value);
        else
            *static_cast<double*>(valuePtr) = value;
        return true;
    }
    // Integers: truncate toward zero, saturate, and tell whether that was exact.
    int64_t value = n->integer;
    bool exact = true;
    if (n->isFloat)
    {
        // NaN and the range limits are handled before the cast below, because casting a double
        // that does not fit int64_t is undefined.
        if (std::isnan(n->real))
        {
            value = 0;
            exact = false;
        }
        else if (n->real >= 9223372036854775807.0)
        {
            // The literal in the test rounds to 2^63 as a double, one past INT64_MAX, so a value
            // that reaches it is never exact.
            value = INT64_MAX;
            exact = false;
        }
        else if (n->real <= -9223372036854775808.0)
        {
            value = INT64_MIN;
            // -2^63 is representable in both types, so that one value is exact while anything
            // lower is clamped.
            exact = n->real == -9223372036854775808.0;
        }
        else
        {
            value = static_cast<int64_t>(n->real);
            // Casting back reveals a lost fraction: 2.5 becomes 2, and 2.0 differs from 2.5, so
            // the answer is false.
            exact = static_cast<double>(value) == n->real;
        }
    }
    const int bits = static_cast<int>(size * 8);
    if (bits < 64)
    {
        // For 8 bits, high is 127 and low is -128. A stored 300 read as an 8-bit integer gives 127
        // and false.
        const int64_t high = (int64_t(1) << (bits - 1)) - 1;
        const int64_t low = -high - 1;
        if (value > high || value < low)
        {
            value = value > high ? high : low;
            exact = false;
        }
    }
    switch (size)
    {
    case 1:
        *static_cast<int8_t*>(valuePtr) = static_cast<int8_t>(value);
        break;
    case 2:
        *static_cast<int16_t*>(valuePtr) = static_cast<int16_t>(value);
        break;
    case 4:
        *static_cast<int32_t*>(valuePtr) = static_cast<int32_t>(value);
        break;
    default:
        *static_cast<int64_t*>(valuePtr) = value;
        break;
    }
    return exact;
}
