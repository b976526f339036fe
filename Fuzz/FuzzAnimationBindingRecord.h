// The record fuzz_animation_bindings reads, shared with its seed writer: one
// generic binding and the values written through it, 16 bytes a record.
#pragma once

#include <cstdint>
#include <cstring>

struct FuzzAnimationBindingRecord
{
    // Which object of the fixture the binding's path names (modulo the
    // object count); the path hash is that object's unless rawPath is set.
    uint8_t target;
    uint8_t customType;
    uint16_t classID;
    uint8_t isPPtrCurve;
    // Below kFuzzNamedAttributeCount: a name of the fixture's attribute list,
    // formed as a clip forms it; otherwise `attribute` as it stands.
    uint8_t attributeMode;
    // The float written, in hundredths, and the object the int write names
    // (an index into the fixture's objects, or a raw ID past them).
    int16_t value;
    uint32_t attribute;
    uint32_t reference;
};
static_assert(sizeof(FuzzAnimationBindingRecord) == 16, "records are read as they are in memory");

enum
{
    kFuzzNamedAttributeCount = 12,
    kFuzzRawPathFlag = 0x80,
};

// The names a record may pick; the fixture's components have each of them.
inline const char* FuzzAnimationBindingAttribute(int index)
{
    static const char* const kNames[kFuzzNamedAttributeCount] = {
        "m_IsActive",
        "m_Enabled",
        "blendShape.Smile",
        "blendShape.Blink",
        "material._Color.r",
        "material._Glossiness",
        "m_Sprite",
        "m_Materials.Array.data[0]",
        "m_Materials.Array.data[7]",
        "m_LocalPosition.x",
        "RootQ.w",
        "m_CastShadows",
    };
    return index >= 0 && index < kFuzzNamedAttributeCount ? kNames[index] : "";
}
