// A compact colour gradient over the time range 0..1: up to eight colour keys
// and, independently, up to eight alpha keys, in 8-bit channels and 16-bit
// fixed-point times, evaluated in integer arithmetic on packed colours.
#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

// The merged, sorted key list of a gradient with precomputed reciprocals.
struct OptimizedGradient
{
    ColorRGBA32 colors[16];
    uint32_t times[16];
    uint32_t reciprocals[16]; // entry i: 2^24 / (times[i] - times[i - 1]) + 1; entry 0 unused
    uint32_t keyCount;
};

class GradientNEW
{
public:
    enum
    {
        kMaxNumKeys = 8
    };

    struct ColorKey
    {
        ColorRGBAf m_Color; // alpha not used
        float m_Time;

        ColorKey() : m_Time(0.0f) {}
        ColorKey(const ColorRGBAf& color, float time) : m_Color(color), m_Time(time) {}
    };

    struct AlphaKey
    {
        float m_Alpha;
        float m_Time;

        AlphaKey() : m_Alpha(0.0f), m_Time(0.0f) {}
        AlphaKey(float alpha, float time) : m_Alpha(alpha), m_Time(time) {}
    };

    GradientNEW();
    ~GradientNEW() {}

    void SetKeys(const ColorKey* colorKeys, int numColorKeys, const AlphaKey* alphaKeys, int numAlphaKeys);
    void SetColorKeys(const ColorKey* keys, int count);
    void SetAlphaKeys(const AlphaKey* keys, int count);
    void SwapColorKeys(int i, int j);
    void SwapAlphaKeys(int i, int j);
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    ColorRGBA32 GetConstantColor() const { return m_Keys[0]; }
    void SetConstantColor(ColorRGBA32 color);

    ColorRGBA32 Evaluate(float time) const;
    void InitializeOptimized(OptimizedGradient& out) const;

    // Serialized as "GradientNEW": "key0" ... "key7", "ctime0" ... "ctime7",
    // "atime0" ... "atime7", "m_NumColorKeys", "m_NumAlphaKeys" (each with
    // meta flag 1), then padding. Stored counts are clamped to the eight
    // entries the arrays hold, and lists of fewer than two keys repaired.
    static const char* GetTypeString() { return "GradientNEW"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    const ColorRGBA32& GetKey(int index) const { return m_Keys[index]; }
    uint16_t GetColorTime(int index) const { return m_ColorTimes[index]; }
    uint16_t GetAlphaTime(int index) const { return m_AlphaTimes[index]; }

private:
    // Fields in their serialized order.
    ColorRGBA32 m_Keys[kMaxNumKeys];
    uint16_t m_ColorTimes[kMaxNumKeys];
    uint16_t m_AlphaTimes[kMaxNumKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

template <class TransferFunction> void GradientNEW::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxNumKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxNumKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                             "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxNumKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                             "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < kMaxNumKeys; ++i)
        transfer.Transfer(m_Keys[i], kKeyNames[i], kHideInEditorMask);
    for (int i = 0; i < kMaxNumKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], kHideInEditorMask);
    for (int i = 0; i < kMaxNumKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], kHideInEditorMask);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", kHideInEditorMask);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", kHideInEditorMask);
    transfer.Align();
    if (transfer.IsReading())
    {
        if (m_NumColorKeys > kMaxNumKeys)
            m_NumColorKeys = kMaxNumKeys;
        if (m_NumAlphaKeys > kMaxNumKeys)
            m_NumAlphaKeys = kMaxNumKeys;
        ValidateColorKeys();
        ValidateAlphaKeys();
    }
}

// A time in 0..1 as a 16-bit fraction, clamped and rounded.
inline uint16_t NormalizedToWord(float t)
{
    float x = t > 0.0f ? t : 0.0f;
    x = x > 1.0f ? 65535.0f : x * 65535.0f;
    return (uint16_t)(x + 0.5f);
}
