/*
 * Checks the particle system's settings and run-time state as plain objects, without a scene. The
 * settings are tested for defaults, clamping and serialized size, the state for how Tick advances
 * the cycle and ages recorded commands. Sub-emitter buffers are allocated by the tests and handed
 * to a state, which then owns them and releases them when it is cleared or destroyed. The final
 * test covers the conversions from float to integer, where a plain cast of a value outside the
 * target's range would be undefined behaviour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemClamps.h"
#include "Testing/TransferTestSupport.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A module with one setting after the base's flag.
class ProbeModule : public ParticleSystemModule
{
public:
    ProbeModule() : ParticleSystemModule(true), value(0) {}
    static const char* GetTypeString() { return "ProbeModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The base goes first, so its flag precedes the value in the data. Swapping the two calls
        // would change the stored layout.
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(value, "value");
    }
    int value;
};

// Returns a block for the state to own. It is raw memory with each record constructed in place, so
// its owner has to run the destructors before freeing the block, and the memory label has to match
// the one used for freeing.
ParticleSystemSubEmitterData* MakeSubEmitterData(int count)
{
    void* memory = ORVIK_MALLOC(kMemTempAlloc, sizeof(ParticleSystemSubEmitterData) * count);
    ParticleSystemSubEmitterData* data = static_cast<ParticleSystemSubEmitterData*>(memory);
    for (int i = 0; i < count; ++i)
    {
        new (&data[i]) ParticleSystemSubEmitterData();
        // A rate curve with keys of its own, freed with the record.
        const Keyframe keys[3] = {Keyframe(0, 1), Keyframe(0.5f, 2), Keyframe(1, 3)};
        data[i].emissionData.rate.editorCurves.maxCurve.Assign(keys, keys + 3);
    }
    return data;
}
} // namespace

TEST(ParticleSystemState, TheReadOnlyStateStartsAtItsDefaults)
{
    const ParticleSystemReadOnlyState s;
    EXPECT_EQ(5.0f, s.lengthInSec);
    EXPECT_EQ(0.0f, s.startDelay);
    EXPECT_EQ(1.0f, s.speed);
    EXPECT_EQ(0u, s.randomSeed);
    EXPECT_TRUE(s.looping);
    EXPECT_FALSE(s.prewarm);
    EXPECT_TRUE(s.playOnAwake);
    EXPECT_TRUE(s.moveWithTransform);
}

TEST(ParticleSystemState, ConsistencyClampsEveryFloatAndGivesNaNTheLowerEnd)
{
    struct Case
    {
        const char* field;
        float value;
        float expected;
    };
    // NaN ends at the lower end of each range. Infinity differs: the length goes to its upper end
    // of 100000, but the speed goes to 0.
    const Case cases[] = {
        {"lengthInSec", 0.0f, 0.1f},
        {"lengthInSec", 1e6f, 100000.0f},
        {"lengthInSec", kNaN, 0.1f},
        {"lengthInSec", kInfinity, 100000.0f},
        {"lengthInSec", -kInfinity, 0.1f},
        {"lengthInSec", 3.5f, 3.5f},
        {"speed", -2.0f, 0.0f},
        {"speed", kNaN, 0.0f},
        {"speed", kInfinity, 0.0f},
        {"speed", -kInfinity, 0.0f},
        {"speed", 2.5f, 2.5f},
        {"startDelay", kNaN, 0.0f},
        {"startDelay", -1.0f, 0.0f},
        {"startDelay", 4.0f, 4.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystemReadOnlyState s;
        const std::string field = c.field;
        // The reference selects the field under test, so the same variable sets the input and
        // reads the result. Any name other than the first two selects startDelay.
        float& value = field == "lengthInSec" ? s.lengthInSec : field == "speed" ? s.speed : s.startDelay;
        value = c.value;
        s.CheckConsistency();
        EXPECT_EQ(c.expected, value) << c.field << " " << c.value;
    }
}

TEST(ParticleSystemState, TheRunTimeStateStartsAtItsInitialValues)
{
    const ParticleSystemState s;
    EXPECT_EQ(0.0f, s.accumulatedDt);
    EXPECT_FALSE(s.playing);
    EXPECT_TRUE(s.needRestart);
    EXPECT_FALSE(s.stopEmitting);
    EXPECT_TRUE(s.supportsProcedural);
    EXPECT_FALSE(s.invalidateProcedural);
    EXPECT_EQ(0, s.numLoops);
    // The scale of one and the identity matrices make a state usable before its first update;
    // zeros would collapse each position to a point.
    EXPECT_EQ(Vector3f::one, s.emitterScale);
    EXPECT_EQ(Vector3f::zero, s.minMaxAABB.GetMin());
    EXPECT_EQ(Vector3f::zero, s.minMaxAABB.GetMax());
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(Matrix4x4f::identity[i], s.localToWorld[i]);
        EXPECT_EQ(Matrix4x4f::identity[i], s.worldToLocal[i]);
    }
    EXPECT_EQ(nullptr, s.subEmitterCommands);
    EXPECT_EQ(0, s.numDeathSubEmitters);
    EXPECT_EQ(0.0f, s.emissionState.toEmitAccumulator);
    EXPECT_TRUE(s.emitReplay.empty());
}

TEST(ParticleSystemState, TickWrapsALoopingCycleOnceAndHoldsAnotherAtItsEnd)
{
    struct Case
    {
        bool looping;
        float start;
        float dt;
        float t;
        int loops;
    };
    // One length at most is taken off per tick: 0.9 + 2.5 = 3.4 becomes 2.4 with one loop counted,
    // so t may stay above the length. Landing exactly on the end, 0.5 + 0.5 = 1.0, does not wrap
    // yet.
    const Case cases[] = {
        {true, 0.9f, 0.3f, 0.2f, 1},  {true, 0.9f, 2.5f, 2.4f, 1},  {true, 0.2f, 0.3f, 0.5f, 0},  {true, 0.5f, 0.5f, 1.0f, 0},
        {false, 0.9f, 0.3f, 1.0f, 0}, {false, 0.9f, 2.5f, 1.0f, 0}, {false, 0.2f, 0.3f, 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        ParticleSystemReadOnlyState readOnly;
        readOnly.lengthInSec = 1.0f;
        readOnly.looping = c.looping;
        ParticleSystemState state;
        state.t = c.start;
        state.Tick(readOnly, c.dt);
        EXPECT_NEAR(c.t, state.t, 1e-6f) << c.looping << " " << c.start << " + " << c.dt;
        EXPECT_EQ(c.loops, state.numLoops) << c.looping << " " << c.start << " + " << c.dt;
    }
    // A non-looping cycle never passes its duration, tick after tick.
    ParticleSystemReadOnlyState once;
    once.lengthInSec = 1.0f;
    once.looping = false;
    ParticleSystemState state;
    // The ticks add up to 3.5 s. The 15th would reach 1.05 and is held at 1.0, and the later ones
    // must leave it at exactly that value.
    for (int i = 0; i < 50; ++i)
    {
        state.Tick(once, 0.07f);
        EXPECT_LE(state.t, 1.0f);
    }
    EXPECT_EQ(1.0f, state.t);
}

TEST(ParticleSystemState, TickAgesTheRecordedCommandsAndTheBuffersAreFreedTogether)
{
    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
    // The buffer has room for four commands but counts two, so the entry at index 2 is allocated
    // memory that Tick must not touch.
    state.maxSubEmitterCommands = 4;
    state.subEmitterCommands = static_cast<SubEmitterEmitCommand*>(ORVIK_MALLOC(kMemTempAlloc, sizeof(SubEmitterEmitCommand) * 4));
    state.numSubEmitterCommands = 2;
    state.subEmitterCommands[0].timeAlive = 0.0f;
    state.subEmitterCommands[1].timeAlive = 0.5f;
    state.subEmitterCommands[2].timeAlive = 9.0f; // beyond the count: not a command
    state.Tick(readOnly, 0.25f);
    // Two ticks of 0.25 s add 0.5 to each counted command. This is the age that playback later
    // catches up on.
    state.Tick(readOnly, 0.25f);
    EXPECT_EQ(0.5f, state.subEmitterCommands[0].timeAlive);
    EXPECT_EQ(1.0f, state.subEmitterCommands[1].timeAlive);
    EXPECT_EQ(9.0f, state.subEmitterCommands[2].timeAlive);

    state.birthSubEmitters = MakeSubEmitterData(2);
    state.numBirthSubEmitters = 2;
    state.deathSubEmitters = MakeSubEmitterData(1);
    state.numDeathSubEmitters = 1;
    // One call releases the commands and the per-type lists, including the curve keys inside each
    // record, and resets pointers and counts so that a second release finds nothing.
    state.ClearSubEmitterCommandBuffer();
    EXPECT_EQ(nullptr, state.subEmitterCommands);
    EXPECT_EQ(0, state.numSubEmitterCommands);
    EXPECT_EQ(0, state.maxSubEmitterCommands);
    EXPECT_EQ(nullptr, state.birthSubEmitters);
    EXPECT_EQ(0, state.numBirthSubEmitters);
    EXPECT_EQ(nullptr, state.deathSubEmitters);
    // Buffers a state still holds go with it (the leak check of the
    // sanitizer build sees any that would not).
    ParticleSystemState dropped;
    dropped.collisionSubEmitters = MakeSubEmitterData(1);
    dropped.numCollisionSubEmitters = 1;
}

TEST(ParticleSystemState, TheModuleBaseStoresItsFlagAlignedAndTheReadOnlyStateItsBoolsUnaligned)
{
    ProbeModule module;
    module.SetEnabled(false);
    // Four different bytes make the byte order visible: the value is stored lowest byte first. The
    // flag takes one byte plus three of padding, 8 bytes in total.
    module.value = 0x01020304;
    const dynamic_array<UInt8> bytes = WriteToBytes(module);
    EXPECT_EQ(Bytes({0, 0, 0, 0, 4, 3, 2, 1}), bytes);
    // A new module starts enabled with a value of 0, the opposite of what was written, so both
    // fields must really have been read.
    ProbeModule read;
    EXPECT_EQ(8u, ReadFromBytes(read, bytes));
    EXPECT_FALSE(read.GetEnabled());
    EXPECT_EQ(0x01020304, read.value);
    const std::string tree = DescribeTree(module);
    EXPECT_LT(tree.find("enabled"), tree.find("value"));

    ParticleSystemReadOnlyState state;
    // Four fields of 4 bytes and four bools of one byte make 20. Padding each bool to 4 bytes
    // would give 32.
    EXPECT_EQ(20u, WriteToBytes(state).size());
    const std::string stateTree = DescribeTree(state);
    for (const char* name : {"lengthInSec", "startDelay", "speed", "randomSeed", "looping", "prewarm", "playOnAwake", "moveWithTransform"})
        EXPECT_NE(std::string::npos, stateTree.find(name)) << name;
}

TEST(ParticleSystemClamps, FloatsBecomeIntegersOnlyInsideTheTargetsRange)
{
    const float nan = kNaN;
    // int32
    EXPECT_EQ(0, ClampedFloatToInt32(nan));
    EXPECT_EQ(INT32_MAX, ClampedFloatToInt32(kInfinity));
    EXPECT_EQ(INT32_MIN, ClampedFloatToInt32(-kInfinity));
    // INT32_MAX has no exact float; the nearest is 2147483648, one too high. The upper test
    // therefore has to treat that value itself as out of range.
    EXPECT_EQ(INT32_MAX, ClampedFloatToInt32(2147483648.0f));
    EXPECT_EQ(INT32_MIN, ClampedFloatToInt32(-2147483648.0f));
    EXPECT_EQ(INT32_MIN, ClampedFloatToInt32(-3e9f));
    EXPECT_EQ(2147483520, ClampedFloatToInt32(2147483520.0f)); // the largest float below 2³¹
    // Values inside the range are cut toward zero, not rounded: -2.9 gives -2 and 7.99 gives 7.
    EXPECT_EQ(-2, ClampedFloatToInt32(-2.9f));
    EXPECT_EQ(7, ClampedFloatToInt32(7.99f));
    // uint32
    EXPECT_EQ(0u, ClampedFloatToUInt32(nan));
    EXPECT_EQ(UINT32_MAX, ClampedFloatToUInt32(kInfinity));
    EXPECT_EQ(0u, ClampedFloatToUInt32(-kInfinity));
    EXPECT_EQ(0u, ClampedFloatToUInt32(-0.5f));
    EXPECT_EQ(UINT32_MAX, ClampedFloatToUInt32(4294967296.0f));
    // The largest float below 2 to the power of 32, which has to pass through unchanged, while the
    // next one up is already clamped.
    EXPECT_EQ(4294967040u, ClampedFloatToUInt32(4294967040.0f));
    // size_t, from doubles too
    EXPECT_EQ(0u, ClampedFloatToSize(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(SIZE_MAX, ClampedFloatToSize(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(SIZE_MAX, ClampedFloatToSize(18446744073709551616.0));
    EXPECT_EQ(0u, ClampedFloatToSize(-1e300));
    EXPECT_EQ(123u, ClampedFloatToSize(123.9));
    // narrower types through the template
    EXPECT_EQ(uint16_t(65535), (ClampedFloatToInteger<uint16_t>(1e9f)));
    EXPECT_EQ(int16_t(-32768), (ClampedFloatToInteger<int16_t>(-1e9f)));
    EXPECT_EQ(uint8_t(0), (ClampedFloatToInteger<uint8_t>(nan)));
    // 9.3e18 lies just above the 64-bit maximum of about 9.22e18.
    EXPECT_EQ(int64_t(INT64_MAX), (ClampedFloatToInteger<int64_t>(9.3e18f)));

    EXPECT_EQ(0.5f, ClampParticleSetting(nan, 0.5f, 2.0f));
    EXPECT_EQ(2.0f, ClampParticleSetting(kInfinity, 0.5f, 2.0f));
    EXPECT_EQ(0.0f, RaiseParticleSetting(nan, 0.0f));
    // Raising sets only a lower bound, so infinity passes through; clamping to a range brings it
    // down to the upper end. Both turn NaN into the lower bound.
    EXPECT_EQ(kInfinity, RaiseParticleSetting(kInfinity, 0.0f));
}
