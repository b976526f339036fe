// The device calls the client only routes (the GEN lines of
// GfxDeviceCalls.h, whose commands are encoded and decoded from the list):
// each reaches the real device with the values it was given, in call order,
// whether the client calls the real device itself or a render thread
// replays its commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Color.h"
#include "Testing/FactoryClientScope.h"
#include "Testing/LogCapture.h"

namespace
{
// The bytes of a value as text.
template <class T> std::string HexBytes(const T& value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::string text;
    char digits[3];
    for (unsigned char byte : bytes)
    {
        std::snprintf(digits, sizeof(digits), "%02x", byte);
        text += digits;
    }
    return text;
}

// How a routed call's value is noted: its bytes; a vertex stream by its
// fields (it has padding); an optional value by the value it points to.
template <class T, class Kind = void> std::string Describe(const T& value)
{
    if constexpr (std::is_same_v<Kind, gfxcall::Optional>)
        return value != nullptr ? HexBytes(*value) : std::string("none");
    else if constexpr (std::is_same_v<T, VertexStreamSource>)
        return HexBytes(value.buffer) + "/" + HexBytes(value.stride);
    else
        return HexBytes(value);
}

// The value a routed call gets for one parameter: the same on every run,
// different between calls and parameters. Client objects get none (the
// client's own tests hand it made objects); pointers that only pass through
// get made-up addresses, which nothing reads.
uint32_t Seed(int call, std::string_view parameter)
{
    uint32_t seed = 2166136261u ^ static_cast<uint32_t>(call * 7919);
    for (char c : parameter)
        seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    return seed;
}

template <class T, class Kind = void> T MakeValue(int call, std::string_view parameter)
{
    const uint32_t seed = Seed(call, parameter);
    if constexpr (std::is_same_v<Kind, gfxcall::Optional>)
    {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        static Pointee value;
        value = MakeValue<Pointee>(call, parameter);
        return &value;
    }
    else if constexpr (std::is_same_v<T, bool>)
        return (seed & 1) != 0;
    else if constexpr (std::is_same_v<T, TextureID>)
        return TextureID(static_cast<int>(seed % 1000000));
    else if constexpr (std::is_enum_v<T>)
        return static_cast<T>(1);
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(seed % 4096) / 8;
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(seed);
    else if constexpr (std::is_same_v<T, VertexStreamSource>)
    {
        VertexStreamSource stream;
        stream.stride = seed % 256;
        return stream;
    }
    else if constexpr (!std::is_same_v<typename gfxcall::Arg<T, Kind>::WireType, T>)
        return T();
    else if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(static_cast<uintptr_t>(seed) << 4);
    else
    {
        T value{};
        unsigned char bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<unsigned char>((seed >> (8 * (i % 4))) + i);
        std::memcpy(static_cast<void*>(&value), bytes, sizeof(T));
        return value;
    }
}

// A null device that notes every routed call with its values and the thread
// it arrived on, and does nothing else for them.
class ValueNotingDevice : public GfxDeviceNull
{
public:
    struct Note
    {
        std::string call;
        std::thread::id thread;
    };
    void SetNoting(bool noting)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Noting = noting;
    }
    std::vector<Note> Notes()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Notes;
    }

#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFX_NOTING_##client(name, __VA_ARGS__)
#define GFX_NOTING_KEEP(...)
#define GFX_NOTING_OWN(...)
#define GFX_NOTING_GEN(name, ...)                                                                                                          \
    void name(GFXCALL_LIST(GFXCALL_DECL, __VA_ARGS__)) override                                                                            \
    {                                                                                                                                      \
        Add(std::string(#name) GFXCALL_EACH(GFX_NOTING_VALUE, __VA_ARGS__));                                                               \
    }
#define GFX_NOTING_VALUE(p) GFX_NOTING_VALUE_ p
#define GFX_NOTING_VALUE_(type, name, ...) +" " + Describe<std::remove_cvref_t<type> __VA_OPT__(, gfxcall::__VA_ARGS__)>(name)
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
#undef GFX_NOTING_KEEP
#undef GFX_NOTING_OWN
#undef GFX_NOTING_GEN
#undef GFX_NOTING_VALUE
#undef GFX_NOTING_VALUE_

private:
    void Add(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Noting)
            m_Notes.push_back(Note{call, std::this_thread::get_id()});
    }

    std::mutex m_Mutex;
    bool m_Noting = false;
    std::vector<Note> m_Notes;
};

// Makes every routed call once, in the order of the list, then finishes.
void MakeEveryRoutedCall(GfxDevice& device)
{
    int call = 0;
#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFX_MAKING_##client(name, __VA_ARGS__)
#define GFX_MAKING_KEEP(...)
#define GFX_MAKING_OWN(...)
#define GFX_MAKING_GEN(name, ...)                                                                                                          \
    ++call;                                                                                                                                \
    device.name(GFXCALL_LIST(GFX_MAKING_VALUE, __VA_ARGS__));
#define GFX_MAKING_VALUE(p) GFX_MAKING_VALUE_ p
#define GFX_MAKING_VALUE_(type, name, ...) MakeValue<std::remove_cvref_t<type> __VA_OPT__(, gfxcall::__VA_ARGS__)>(call, #name)
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
#undef GFX_MAKING_KEEP
#undef GFX_MAKING_OWN
#undef GFX_MAKING_GEN
#undef GFX_MAKING_VALUE
#undef GFX_MAKING_VALUE_
    device.FinishRendering();
}

ValueNotingDevice* s_NotingDevice = nullptr;

GfxDevice* MakeValueNotingDevice()
{
    s_NotingDevice = ORVIK_NEW(ValueNotingDevice, kMemGfxDevice)();
    return s_NotingDevice;
}

TEST(GfxDeviceCalls, EveryRoutedCallReachesTheRealDeviceWithItsValuesInBothModes)
{
    ValueNotingDevice* direct = ORVIK_NEW(ValueNotingDevice, kMemGfxDevice)();
    direct->SetNoting(true);
    MakeEveryRoutedCall(*direct);
    std::vector<std::string> expected;
    for (const ValueNotingDevice::Note& note : direct->Notes())
        expected.push_back(note.call);
    ORVIK_DELETE(direct, kMemGfxDevice);
    ASSERT_GT(expected.size(), 40u);

    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "render thread" : "no render thread");
        FactoryClientScope scope(MakeValueNotingDevice);
        GfxDeviceClient* client = static_cast<GfxDeviceClient*>(scope.Create(threaded));
        ASSERT_NE(nullptr, client);
        ValueNotingDevice& real = *s_NotingDevice;
        LogCapture log;
        real.SetNoting(true);
        MakeEveryRoutedCall(*client);
        real.SetNoting(false);
        const std::vector<ValueNotingDevice::Note> notes = real.Notes();
        scope.Delete();
        s_NotingDevice = nullptr;

        std::vector<std::string> seen;
        for (const ValueNotingDevice::Note& note : notes)
        {
            seen.push_back(note.call);
            EXPECT_EQ(!threaded, note.thread == std::this_thread::get_id()) << note.call;
        }
        EXPECT_EQ(expected, seen);
        EXPECT_TRUE(log.Lines(LogType_Error).empty()) << "the stream stayed in step";
    }
}
} // namespace
