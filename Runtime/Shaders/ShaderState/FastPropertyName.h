// Shader property names interned as small integers, so that setting a
// property by name costs one table look-up once. Built-in names (the values
// the device keeps) carry their kind in the top two bits and their built-in
// index below: 0x40000000 vectors, 0x80000000 matrices, 0xC0000000 textures;
// other names get indices from 0 up in the order they are first interned.
// Any thread may intern names and read them back (the table has its lock);
// indices are plain integers any thread may copy.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace Kromel
{
class FastPropertyName
{
public:
    FastPropertyName() = default;
    explicit FastPropertyName(const char* name) { Init(name); }
    // The name of an index handed out before (scripts pass names as indices).
    static FastPropertyName FromIndex(int index)
    {
        FastPropertyName name;
        name.index = index;
        return name;
    }

    // Interns the name; the same text always gives the same index. The first
    // call builds the table and the built-in name lookups.
    void Init(const char* name);
    // Sets the name whose 28-bit hash is `hash` among the interned ones (the
    // last in byte order on a collision), or -1; never interns.
    void InitBy28BitHash(unsigned hash);
    // The text; "<noninit>" for -1 and for ordinary indices never handed out.
    const char* GetName() const;

    bool IsValid() const { return index != -1; }
    bool IsBuiltin() const { return index != -1 && (static_cast<unsigned>(index) & kBuiltinPropertyKindMask) != 0; }
    bool IsBuiltinVector() const { return (static_cast<unsigned>(index) & kBuiltinPropertyKindMask) == kBuiltinPropertyVector; }
    bool IsBuiltinMatrix() const { return (static_cast<unsigned>(index) & kBuiltinPropertyKindMask) == kBuiltinPropertyMatrix; }
    bool IsBuiltinTexEnv() const
    {
        return index != -1 && (static_cast<unsigned>(index) & kBuiltinPropertyKindMask) == kBuiltinPropertyTexEnv;
    }
    int BuiltinIndex() const { return index & kBuiltinPropertyIndexMask; }

    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    bool operator!=(const FastPropertyName& other) const { return index != other.index; }
    bool operator<(const FastPropertyName& other) const { return index < other.index; }

    int index = -1;
};

// CRC-32 (zlib's) of the text without its terminator, low 28 bits. Stable
// across runs: animation bindings store property names this way.
uint32_t GenerateFastPropertyName28BitHash(const char* name);

// Frees the table at shutdown; nothing is interned afterwards.
void CleanupFastPropertyNames();

// The number of ordinary names interned so far.
int GetFastPropertyNameCount();
} // namespace Kromel
