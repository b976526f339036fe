// Float and 8-bit RGBA colours.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

struct ColorRGBAf
{
    float r, g, b, a;

    // Serialized as "ColorRGBA" with the fields "r", "g", "b", "a".
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }

    ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    void Set(float inR, float inG, float inB, float inA)
    {
        r = inR;
        g = inG;
        b = inB;
        a = inA;
    }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    ColorRGBAf& operator+=(const ColorRGBAf& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    ColorRGBAf& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }
    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
};

inline ColorRGBAf operator+(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
}
inline ColorRGBAf operator-(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& a, float s)
{
    return ColorRGBAf(a.r * s, a.g * s, a.b * s, a.a * s);
}
inline ColorRGBAf operator*(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}
inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t)
{
    return from + (to - from) * t;
}

// Four bytes r, g, b, a in memory; as a packed 32-bit value (little-endian) r is the low byte.
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    explicit ColorRGBA32(uint32_t packed) { std::memcpy(&r, &packed, 4); }

    uint32_t AsUInt32() const
    {
        uint32_t v;
        std::memcpy(&v, &r, 4);
        return v;
    }
    bool operator==(const ColorRGBA32& c) const { return AsUInt32() == c.AsUInt32(); }

    // Serialized as "ColorRGBA" (version 2) holding "rgba", an "unsigned int"
    // with type-tree flag 1 (hidden in the editor) whose four bytes are r, g,
    // b, a in that order in every stream: a visitor that swaps bytes gets the
    // value pre-swapped, so its swap cancels out.
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t packed = AsUInt32();
        if (transfer.SwapsBytes())
            packed = __builtin_bswap32(packed);
        transfer.Transfer(packed, "rgba", kHideInEditorMask);
        if (transfer.IsReading())
        {
            if (transfer.SwapsBytes())
                packed = __builtin_bswap32(packed);
            std::memcpy(&r, &packed, 4);
        }
    }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};

// A float channel as a byte: clamped to 0..1, scaled and rounded half up.
inline uint8_t NormalizedToByte(float c)
{
    float x = c > 0.0f ? c : 0.0f;
    x = x > 1.0f ? 255.0f : x * 255.0f;
    return (uint8_t)(x + 0.5f);
}

inline ColorRGBA32 ToColorRGBA32(const ColorRGBAf& c)
{
    return ColorRGBA32(NormalizedToByte(c.r), NormalizedToByte(c.g), NormalizedToByte(c.b), NormalizedToByte(c.a));
}

inline ColorRGBAf ToColorRGBAf(const ColorRGBA32& c)
{
    const float k = 1.0f / 255.0f;
    return ColorRGBAf(c.r * k, c.g * k, c.b * k, c.a * k);
}
