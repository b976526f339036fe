// The records under Data/ come from Tools/SerializedFileWriter/golden_writer.py
// (--particles), written byte by byte from each record's layout: every reader
// must read them as the values below, and the engine's writer must write the
// values back to the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// These are base names without a suffix. The last test appends "_le.bin" and "_be.bin" to each, so
// five names stand for ten files. The reading tests spell out their record names themselves, so a
// new record has to be added here as well before it is compared with the script's output.
const char* const kGoldenNames[] = {"golden_minmax_curve", "golden_minmax_curve_four_keys", "golden_minmax_gradient",
                                    "golden_readonly_state", "golden_particle_system"};

// The text is copied through iterators, not as a C string, so zero bytes inside a record are kept.
// An empty text gives an empty array; the tests that read every way assert against that before
// they use the bytes.
dynamic_array<UInt8> GoldenRecord(const std::string& name)
{
    const std::string text = ReadParticleTestData(name);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}

// The member order is the order of the brace lists in the tests: {0.4f, 3.0f, -1.0f, -1.0f} is a
// key at time 0.4 with value 3 and both slopes -1. Reordering the members would silently change
// every expected curve.
struct KeyValues
{
    float time, value, inSlope, outSlope;
};

struct CurveValues
{
    std::vector<KeyValues> keys;
    int preInfinity, postInfinity;
};

// The count is asserted first because GetKey would otherwise be asked for keys that may not exist.
// A failed assertion leaves this helper but not the calling check, which goes on to its next
// expectation. Floats are compared exactly: they are stored and read back without arithmetic, so
// any difference is a reading error.
void ExpectCurve(const CurveValues& expected, const AnimationCurve& curve, const std::string& what)
{
    ASSERT_EQ(expected.keys.size(), static_cast<size_t>(curve.GetKeyCount())) << what;
    for (size_t i = 0; i < expected.keys.size(); ++i)
    {
        const Keyframe& k = curve.GetKey(static_cast<int>(i));
        EXPECT_EQ(expected.keys[i].time, k.time) << what << " key " << i;
        EXPECT_EQ(expected.keys[i].value, k.value) << what << " key " << i;
        EXPECT_EQ(expected.keys[i].inSlope, k.inSlope) << what << " key " << i;
        EXPECT_EQ(expected.keys[i].outSlope, k.outSlope) << what << " key " << i;
    }
    EXPECT_EQ(expected.preInfinity, curve.GetPreInfinityInternal()) << what;
    EXPECT_EQ(expected.postInfinity, curve.GetPostInfinityInternal()) << what;
}

// Colour and alpha keys share the slots of one key array but have separate times and counts. Each
// of the three vectors needs kMaxNumKeys entries, as ExpectGradient indexes them without a size
// check.
struct GradientValues
{
    std::vector<ColorRGBA32> keys;
    std::vector<uint16_t> colorTimes, alphaTimes;
    int colorCount, alphaCount;
};

// Slots past the counts are compared too, so rubbish read into an unused slot is noticed even
// though neither count covers it.
void ExpectGradient(const GradientValues& expected, const GradientNEW& g, const std::string& what)
{
    for (int i = 0; i < GradientNEW::kMaxNumKeys; ++i)
    {
        EXPECT_EQ(expected.keys[i], g.GetKey(i)) << what << " key " << i;
        EXPECT_EQ(expected.colorTimes[i], g.GetColorTime(i)) << what << " colour time " << i;
        EXPECT_EQ(expected.alphaTimes[i], g.GetAlphaTime(i)) << what << " alpha time " << i;
    }
    EXPECT_EQ(expected.colorCount, g.GetNumColorKeys()) << what;
    EXPECT_EQ(expected.alphaCount, g.GetNumAlphaKeys()) << what;
}

// Reads the little- and big-endian records with each reader, checks the
// values and writes each back to the bytes it came from.
template <class T, class Check> void ReadEveryWayAndWriteBack(const char* name, Check&& check)
{
    // Unswapped reads and writes are matched with the little-endian record, so these tests expect
    // to run on a little-endian host.
    const dynamic_array<UInt8> little = GoldenRecord(std::string(name) + "_le.bin");
    const dynamic_array<UInt8> big = GoldenRecord(std::string(name) + "_be.bin");
    // Without this check a missing record that came back empty would be handed to the readers.
    // Byte order changes no field's width, so the two records must be equally long.
    ASSERT_FALSE(little.empty()) << name;
    ASSERT_EQ(little.size(), big.size()) << name;
    T prototype;
    TypeTree tree;
    // One tree describes the layout for both by-name passes. It holds no byte order of its own;
    // that is given by the flag passed to the reader.
    GenerateTree(prototype, tree);
    const char* const readers[] = {"streamed", "streamed, byte-swapped", "by name", "by name, byte-swapped"};
    for (int reader = 0; reader < 4; ++reader)
    {
        // Odd passes take the big-endian record: 0 is streamed little, 1 streamed big, 2 by name
        // little and 3 by name big.
        const bool swapped = reader % 2 == 1;
        const dynamic_array<UInt8>& bytes = swapped ? big : little;
        // Each pass fills a new object, so a field that one reader skips cannot pass the check
        // with a value left by the reader before it.
        T read;
        size_t end = 0;
        if (reader == 0)
            end = ReadFromBytes(read, bytes);
        else if (reader == 1)
            end = ReadFromBytes<true>(read, bytes);
        else
            end = SafeReadFromBytes(read, tree, bytes, swapped ? kByteSwap : kNoTransferInstructionFlags);
        // The sizes below are unsigned. Should a by-name read run past the end, size minus end
        // wraps to a huge number and fails the limit of 3, so that one comparison catches both a
        // short read and an overrun.
        const std::string what = std::string(name) + " read " + readers[reader];
        // The reader by name leaves a record's final padding unread.
        if (reader < 2)
            EXPECT_EQ(bytes.size(), end) << what;
        else
            EXPECT_LE(bytes.size() - end, 3u) << what;
        check(read, what);
        // Both orders are written from each object, whichever order it was read from, which makes
        // eight comparisons for a record. A field that is swapped on reading but not on writing,
        // or the reverse, shows up here.
        EXPECT_EQ(little, WriteToBytes(read)) << what << ", written back";
        EXPECT_EQ(big, WriteToBytes<true>(read)) << what << ", written back byte-swapped";
    }
}
} // namespace

TEST(ParticleStoredForm, TheIndependentMinMaxCurvesReadEveryWayAndWriteBackUnchanged)
{
    // The numbers differ between the max and min curves in key count, values and infinity modes,
    // so curves read in the wrong order cannot pass.
    ReadEveryWayAndWriteBack<MinMaxCurve>(
        "golden_minmax_curve",
        [](const MinMaxCurve& c, const std::string& what)
        {
            EXPECT_EQ(2.5f, c.scalar) << what;
            EXPECT_EQ(kMinMaxTwoCurves, c.minMaxState) << what;
            ExpectCurve({{{0.0f, 1.0f, 0.0f, 2.0f}, {0.4f, 3.0f, -1.0f, -1.0f}, {1.0f, 2.0f, 0.5f, 0.0f}}, 1, 0}, c.editorCurves.maxCurve,
                        what + ", max");
            ExpectCurve({{{0.0f, -1.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 1.0f, 1.0f}}, 2, 2}, c.editorCurves.minCurve, what + ", min");
            EXPECT_TRUE(c.isOptimizedCurve) << what;
            EXPECT_EQ(kCurveEvalOptimizedMinMax, GetCurveEvalMode(c)) << what;
            // The polynomial form already includes the scalar, whereas the editor curve does not:
            // the key at 0.4 has value 3, and evaluation gives 2.5 * 3 = 7.5. The polynomial is
            // computed, so this comparison allows for rounding.
            EXPECT_FLOAT_EQ(2.5f * 3.0f, c.polyCurves.max.Evaluate(0.4f)) << what;
        });
    // Four keys read from data take no polynomial form: the slow mode.
    ReadEveryWayAndWriteBack<MinMaxCurve>(
        "golden_minmax_curve_four_keys",
        [](const MinMaxCurve& c, const std::string& what)
        {
            EXPECT_EQ(-0.75f, c.scalar) << what;
            EXPECT_EQ(kMinMaxCurve, c.minMaxState) << what;
            ExpectCurve({{{0.0f, 0.0f, 1.0f, 1.0f}, {0.25f, 1.0f, 0.0f, 0.0f}, {0.75f, -1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f, 1.0f}}, 2, 2},
                        c.editorCurves.maxCurve, what + ", max");
            ExpectCurve({{{0.0f, 4.0f, 0.0f, 0.0f}}, 2, 2}, c.editorCurves.minCurve, what + ", min");
            EXPECT_FALSE(c.isOptimizedCurve) << what;
            EXPECT_EQ(kCurveEvalSlow, GetCurveEvalMode(c)) << what;
            // The key at 0.25 has value 1, and 1 * -0.75 = -0.75. The min curve is stored but must
            // take no part in this state: weighting max by 0.9 and the constant 4 by 0.1 would
            // give 1.3 * -0.75 = -0.975.
            EXPECT_FLOAT_EQ(-0.75f, Evaluate(c, 0.25f, 0.9f)) << what;
        });
}

TEST(ParticleStoredForm, TheIndependentMinMaxGradientReadsEveryWayAndWritesBackUnchanged)
{
    ReadEveryWayAndWriteBack<MinMaxGradient>(
        "golden_minmax_gradient",
        [](const MinMaxGradient& g, const std::string& what)
        {
            // Fills the slots that no colour or alpha key uses; the record stores them as zeros.
            const ColorRGBA32 none(0, 0, 0, 0);
            // The lists are the keys, colour times and alpha times, then the two counts. Slot 2 is
            // the third colour key, but its alpha of 0 lies past the alpha count of 2.
            ExpectGradient(
                {{ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 128), ColorRGBA32(0, 0, 255, 0), none, none, none, none, none},
                 {0, 32768, 65535, 0, 0, 0, 0, 0},
                 {0, 65535, 0, 0, 0, 0, 0, 0},
                 3,
                 2},
                g.maxGradient, what + ", max");
            // Here the alpha keys outnumber the colour keys, the reverse of the max gradient. Slot
            // 1 shows why the times are separate: its colour (40, 50, 60) belongs at 65535 while
            // its alpha 200 belongs at 20000.
            ExpectGradient({{ColorRGBA32(10, 20, 30, 255), ColorRGBA32(40, 50, 60, 200), ColorRGBA32(0, 0, 0, 100),
                             ColorRGBA32(0, 0, 0, 50), none, none, none, none},
                            {0, 65535, 0, 0, 0, 0, 0, 0},
                            {0, 20000, 40000, 65535, 0, 0, 0, 0},
                            2,
                            4},
                           g.minGradient, what + ", min");
            // The two plain colours are stored although the state selects random gradients. A
            // record keeps every field whatever the state, so switching the state later finds the
            // other values intact.
            EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), g.minColor) << what;
            EXPECT_EQ(ColorRGBA32(200, 150, 100, 50), g.maxColor) << what;
            EXPECT_EQ(kGradientRandomGradients, g.minMaxState) << what;
        });
}

TEST(ParticleStoredForm, TheIndependentSystemSettingsReadEveryWayAndWriteBackUnchanged)
{
    ReadEveryWayAndWriteBack<ParticleSystemReadOnlyState>("golden_readonly_state",
                                                          [](const ParticleSystemReadOnlyState& s, const std::string& what)
                                                          {
                                                              EXPECT_EQ(7.5f, s.lengthInSec) << what;
                                                              EXPECT_EQ(0.25f, s.startDelay) << what;
                                                              EXPECT_EQ(1.5f, s.speed) << what;
                                                              // The four bytes all differ and the top bit is set,
                                                              // so a missed byte swap, which would give
                                                              // 0xEFBEADDE, cannot go unnoticed.
                                                              EXPECT_EQ(0xDEADBEEFu, s.randomSeed) << what;
                                                              EXPECT_FALSE(s.looping) << what;
                                                              // Prewarm is the one flag of the four that is set,
                                                              // so reading the flags shifted by a place would fail
                                                              // here.
                                                              EXPECT_TRUE(s.prewarm) << what;
                                                              EXPECT_FALSE(s.playOnAwake) << what;
                                                              EXPECT_FALSE(s.moveWithTransform) << what;
                                                          });
}

namespace
{
// The safe reader over a record of either byte order.
void SafeReadSystem(ParticleSystem& system, const TypeTree& tree, const dynamic_array<UInt8>& bytes, bool swapped)
{
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    // Init must come first, as it returns the reader that the transfer pulls from. That reader is
    // then pointed at the bytes, and it is ended once the transfer is over. The memory object has
    // to outlive all of this, which its place at the top of the function ensures.
    CachedReader& reader =
        read.Init(tree.Root(), 0, static_cast<SInt64>(bytes.size()), swapped ? kByteSwap : kNoTransferInstructionFlags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    // The position reached is not handed back, so callers judge a by-name read of a system by its
    // values and by what it writes back.
    system.VirtualRedirectTransfer(read);
    reader.End();
}

// Every check here is an EXPECT, so one wrong field does not hide the others; the pattern of
// failures helps to find where a read went out of step. Fields not listed are covered by the byte
// comparison that follows in the calling test.
void ExpectGoldenSystem(ParticleSystem& s, const std::string& what)
{
    const ParticleSystemReadOnlyState& state = s.GetReadOnlyState();
    EXPECT_EQ(3.0f, state.lengthInSec) << what;
    EXPECT_EQ(2.0f, state.speed) << what;
    EXPECT_EQ(77u, state.randomSeed) << what;
    EXPECT_TRUE(state.prewarm) << what;
    EXPECT_FALSE(state.moveWithTransform) << what;
    InitialModule& initial = s.GetInitialModule();
    EXPECT_EQ(kMinMaxTwoScalars, initial.GetLifeTimeCurve().minMaxState) << what;
    EXPECT_EQ(4.0f, initial.GetLifeTimeCurve().scalar) << what;
    EXPECT_EQ(6.0f, initial.GetSpeedCurve().scalar) << what;
    EXPECT_EQ(ColorRGBA32(99, 88, 77, 66), initial.GetColor().maxColor) << what;
    EXPECT_EQ(0.25f, initial.GetSizeCurve().scalar) << what;
    EXPECT_EQ(0.75f, initial.GetGravityModifier()) << what;
    EXPECT_EQ(0.5f, initial.GetInheritVelocity()) << what;
    EXPECT_EQ(321, initial.GetMaxNumParticles()) << what;
    const ShapeModule& shape = s.GetShapeModule();
    // The module is disabled yet its settings below must still arrive: being disabled does not cut
    // a module's data out of the record. The emission module is checked in the same way.
    EXPECT_FALSE(shape.GetEnabled()) << what;
    EXPECT_EQ(8, shape.type) << what;
    EXPECT_EQ(3.5f, shape.boxZ) << what;
    EXPECT_EQ(180.0f, shape.arc) << what;
    EXPECT_EQ(2, shape.placementMode) << what;
    EXPECT_TRUE(shape.randomDirection) << what;
    const ParticleSystemEmissionData& emission = s.GetEmissionModule().GetEmissionData();
    EXPECT_FALSE(s.GetEmissionModule().GetEnabled()) << what;
    EXPECT_EQ(1, emission.type) << what;
    EXPECT_EQ(12.0f, emission.rate.scalar) << what;
    // Slot 3 is the fourth burst while burstCount is 3, so this shows that burst slots beyond the
    // count are stored and read as well.
    EXPECT_EQ(8, emission.burstParticleCount[3]) << what;
    EXPECT_EQ(0.4f, emission.burstTime[3]) << what;
    EXPECT_EQ(3, emission.burstCount) << what;
    EXPECT_EQ(2.0f, s.GetSizeModule().curve.scalar) << what;
    EXPECT_EQ(3.0f, s.GetRotationModule().curve.scalar) << what;
    EXPECT_EQ(kGradientRandomColors, s.GetColorModule().gradient.minMaxState) << what;
    const UVModule& uv = s.GetUVModule();
    EXPECT_EQ(0.5f, uv.frameOverTime.scalar) << what;
    // Both start at zero, which is neither expected value, so a call that leaves them untouched
    // fails.
    int tilesX = 0, tilesY = 0;
    s.GetNumTiles(tilesX, tilesY);
    EXPECT_EQ(4, tilesX) << what;
    EXPECT_EQ(3, tilesY) << what;
    EXPECT_EQ(2, uv.rowIndex) << what;
    EXPECT_FALSE(uv.randomRow) << what;
    EXPECT_EQ(-3.0f, s.GetVelocityModule().z.scalar) << what;
    EXPECT_TRUE(s.GetVelocityModule().inWorldSpace) << what;
    EXPECT_TRUE(s.GetForceModule().randomizePerFrame) << what;
    EXPECT_EQ(2.5f, s.GetExternalForcesModule().multiplier) << what;
    EXPECT_EQ(4.0f, s.GetClampVelocityModule().magnitude.scalar) << what;
    EXPECT_EQ(0.5f, s.GetClampVelocityModule().dampen) << what;
    EXPECT_EQ(5.0f, s.GetSizeBySpeedModule().range.y) << what;
    EXPECT_EQ(2.0f, s.GetRotationBySpeedModule().range.x) << what;
    EXPECT_EQ(7.0f, s.GetColorBySpeedModule().range.y) << what;
    const CollisionModule& collision = s.GetCollisionModule();
    EXPECT_EQ(CollisionModule::kCollisionWorld, collision.type) << what;
    EXPECT_EQ(1.5f, collision.bounce) << what;
    EXPECT_EQ(0.05f, collision.particleRadius) << what;
    // The mask is not symmetrical: with its bytes reversed it would be 0x0FFF0000.
    EXPECT_EQ(0x0000FF0Fu, collision.collidesWith.m_Bits) << what;
    EXPECT_EQ(2, collision.quality) << what;
    EXPECT_EQ(0.75f, collision.voxelSize) << what;
    EXPECT_TRUE(collision.collisionMessages) << what;
    EXPECT_TRUE(s.GetSubModule().GetEnabled()) << what;
    // This belongs to the system's state, not to a module's settings. It must be raised after a
    // read, whichever reader did the work.
    EXPECT_TRUE(s.GetState().invalidateProcedural) << what;
}
} // namespace

// ReadEveryWayAndWriteBack default-constructs its value, whereas a system is made by the test
// world, so the same four passes are written out here with the object versions of the helpers.
TEST(ParticleStoredForm, TheIndependentParticleSystemReadsEveryWayAndWritesBackUnchanged)
{
    ParticleTestWorld world;
    const dynamic_array<UInt8> little = GoldenRecord("golden_particle_system_le.bin");
    const dynamic_array<UInt8> big = GoldenRecord("golden_particle_system_be.bin");
    ASSERT_FALSE(little.empty());
    ASSERT_EQ(little.size(), big.size());
    TypeTree tree;
    GenerateObjectTree(world.MakeSystem("prototype"), tree);
    const char* const readers[] = {"streamed", "streamed, byte-swapped", "by name", "by name, byte-swapped"};
    for (int reader = 0; reader < 4; ++reader)
    {
        const bool swapped = reader % 2 == 1;
        const dynamic_array<UInt8>& bytes = swapped ? big : little;
        // A separate system for each pass keeps one reader's results from standing in for
        // another's.
        ParticleSystem& system = world.MakeSystem(readers[reader]);
        const std::string what = readers[reader];
        if (reader == 0)
            EXPECT_EQ(bytes.size(), ReadObjectFromBytes(system, bytes)) << what;
        else if (reader == 1)
            EXPECT_EQ(bytes.size(), ReadObjectFromBytes<true>(system, bytes)) << what;
        else
            SafeReadSystem(system, tree, bytes, swapped);
        ExpectGoldenSystem(system, what);
        EXPECT_EQ(little, WriteObjectToBytes(system)) << what << ", written back";
        EXPECT_EQ(big, WriteObjectToBytes<true>(system)) << what << ", written back byte-swapped";
    }
}

TEST(ParticleStoredForm, ATreeWithoutTheSubModuleLeavesItAsItWas)
{
    ParticleTestWorld world;
    const dynamic_array<UInt8> little = GoldenRecord("golden_particle_system_le.bin");
    TypeTree full;
    GenerateObjectTree(world.MakeSystem("prototype"), full);
    // Every child of the root but the last, "SubModule".
    int children = 0;
    for (TypeTreeIterator it = full.Root().Children(); !it.IsNull(); it = it.Next())
        ++children;
    // The tree below is cut by position, so this makes sure that dropping the last child drops the
    // sub module and nothing else. A module added after it would stop the test here.
    ASSERT_STREQ("SubModule", full.Root().Children().Last().Name());
    TypeTree older;
    older.AppendChildrenRange(full.Root(), 0, children - 1, true);
    // The record's sub module bytes stay behind the tree's end, unread.
    const dynamic_array<UInt8>& bytes = little;
    ParticleSystem& system = world.MakeSystem();
    // The values are set before the read so that leaving the module alone can be told from
    // resetting it. The record itself has this module enabled, so the flag alone proves little;
    // the reference in slot 4 is the stronger sign.
    system.GetSubModule().SetEnabled(true);
    system.GetSubModule().subEmitters[4] = PPtr<Object>(system.GetInstanceID());
    LogCapture log;
    SafeReadSystem(system, older, bytes, false);
    // The message after the stream operator is evaluated only when the expectation fails, so
    // front() is not called on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    // The limit of 321 comes from the record and shows that the modules still in the tree were
    // read.
    EXPECT_EQ(321, system.GetMaxNumParticles());
    EXPECT_TRUE(system.GetSubModule().GetEnabled());
    EXPECT_EQ(system.GetInstanceID(), system.GetSubModule().subEmitters[4].GetInstanceID());
}

TEST(ParticleStoredForm, AFirstVersionConeBaseStartsInRandomDirections)
{
    ParticleTestWorld world;
    ParticleSystem& source = world.MakeSystem("source");
    TypeTree tree;
    GenerateObjectTree(source, tree);
    // The bytes are written once and serve both versions. Only the version in the tree changes, so
    // any difference in the result comes from the reader's handling of it.
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(source);
    // The same layout, its shape module marked as the first version.
    TypeTreeIterator shape;
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
        shape = std::string(it.Name()) == "ShapeModule" ? it : shape;
    ASSERT_FALSE(shape.IsNull());
    for (int version : {2, 1})
    {
        SCOPED_TRACE(version);
        // The node is changed in place, so each pass must set its version before reading. The
        // shape was found by name, and the assertion above guards against changing a node that
        // does not exist.
        tree.GetNodeMutable(shape).m_Version = static_cast<SInt16>(version);
        ParticleSystem& system = world.MakeSystem();
        // The test relies on a new system having the cone base shape. If that default changes,
        // this stops the test before the direction check loses its meaning.
        ASSERT_EQ(ShapeModule::kConeBase, source.GetShapeModule().type);
        SafeReadSystem(system, tree, bytes, false);
        // Version 2 keeps the stored false, while version 1 turns it into true for this shape.
        EXPECT_EQ(version == 1, system.GetShapeModule().randomDirection);
    }
}

TEST(ParticleStoredForm, ReferencesOfAnotherClassCountAsAbsent)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    ParticleSystem& other = world.MakeSystem("other");
    CollisionModule& collision = system.GetCollisionModule();
    // PPtr<Object> accepts the identifier of any object, so the class is settled when the
    // reference is resolved. Plane 0 names a transform and resolves; plane 1 names a particle
    // system and must give null, not a wrongly cast pointer.
    collision.planes[0] = PPtr<Object>(other.GetGameObject().GetTransform().GetInstanceID());
    collision.planes[1] = PPtr<Object>(other.GetInstanceID());
    EXPECT_EQ(&other.GetGameObject().GetTransform(), collision.GetPlaneTransform(0));
    EXPECT_EQ(nullptr, collision.GetPlaneTransform(1));
    system.GetShapeModule().mesh = PPtr<Object>(other.GetInstanceID());
    EXPECT_EQ(nullptr, system.GetShapeModule().GetMeshObject());
    SubModule& sub = system.GetSubModule();
    // Slot 1 gets the game object that owns the other system and slot 5 the system itself. Naming
    // the owner is not enough: it is not looked through to find its particle system.
    sub.subEmitters[1] = PPtr<Object>(other.GetGameObjectInstanceID());
    sub.subEmitters[5] = PPtr<Object>(other.GetInstanceID());
    ParticleSystem* found[SubModule::kNumSubEmitters];
    // The results are packed from the front, so the system in slot 5 comes out at found[0]. The
    // array is not initialised here, so the null expected at found[1] has to be written by the
    // call.
    ASSERT_EQ(1, sub.GetSubEmitterPtrs(found));
    EXPECT_EQ(&other, found[0]);
    EXPECT_EQ(nullptr, found[1]);
    EXPECT_EQ(0, sub.GetSubEmitterTypeCount(kParticleSystemSubTypeBirth));
    EXPECT_EQ(1, sub.GetSubEmitterTypeCount(kParticleSystemSubTypeDeath));
    // A value that is not one of the known types counts as zero.
    EXPECT_EQ(0, sub.GetSubEmitterTypeCount(7));
}

TEST(ParticleStoredForm, TheInitialModuleIsWrittenEnabledAndPadsWithTheSettingsFlags)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakeSystem();
    // Switched off on purpose, so that the 1 found in the bytes can only come from the write
    // forcing it on.
    system.GetInitialModule().SetEnabled(false);
    system.GetReadOnlyState().looping = true;
    system.GetReadOnlyState().prewarm = true;
    system.GetReadOnlyState().playOnAwake = true;
    system.GetReadOnlyState().moveWithTransform = true;
    system.SetStartLifeTime(2.5f);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(system);
    // The game-object reference (12 bytes), three floats and the seed, then
    // four flags and "enabled" padded together to one four-byte boundary.
    const size_t flags = 12 + 16;
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(1, bytes[flags + i]) << i;
    for (size_t i = 5; i < 8; ++i)
        EXPECT_EQ(0, bytes[flags + i]) << i;
    float lifetime = 0.0f;
    // The first field after the padding is the lifetime's scalar. It is copied out because reading
    // a float through a byte pointer is not allowed by the aliasing rules.
    std::memcpy(&lifetime, &bytes[flags + 8], sizeof(lifetime));
    EXPECT_EQ(2.5f, lifetime);
    // The live module is enabled after the write too, not just its stored flag.
    EXPECT_TRUE(system.GetInitialModule().GetEnabled());
}

TEST(ParticleStoredForm, LoadedValuesAreClampedByEveryModule)
{
    ParticleTestWorld world;
    ParticleSystem& source = world.MakeSystem("source");
    // NaN fails every ordered comparison, so a limit written without thought for it would let it
    // through. That is why several fields below are given NaN and not merely a value out of range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    source.GetInitialModule().GetLifeTimeCurve().scalar = nan;
    source.GetInitialModule().GetSizeCurve().scalar = -std::numeric_limits<float>::infinity();
    source.GetShapeModule().type = 99;
    source.GetShapeModule().radius = nan;
    source.GetCollisionModule().bounce = 7.0f;
    source.GetUVModule().tilesY = -3;
    source.GetUVModule().rowIndex = 9;
    source.GetUVModule().cycles = nan;
    source.GetRotationBySpeedModule().range = Vector2f(nan, nan);
    source.GetEmissionModule().GetEmissionData().burstCount = 200;
    source.GetReadOnlyState().speed = -1.0f;
    // Each module is written before its check: the bytes carry the values as set.
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(source);
    ParticleSystem& system = world.MakeSystem();
    ReadObjectFromBytes(system, bytes);
    // Each result is the value the load falls back to: a NaN lifetime becomes 0.05, a size of
    // minus infinity 0, shape type 99 becomes 12 and a NaN radius 0.01.
    EXPECT_EQ(0.05f, system.GetStartLifeTime());
    EXPECT_EQ(0.0f, system.GetStartSize());
    EXPECT_EQ(12, system.GetShapeModule().type);
    EXPECT_EQ(0.01f, system.GetShapeModule().radius);
    EXPECT_EQ(2.0f, system.GetCollisionModule().bounce);
    EXPECT_EQ(1, system.GetUVModule().tilesY);
    // With tilesY raised from -3 to 1 there is a single row, so row 9 has to become 0.
    EXPECT_EQ(0, system.GetUVModule().rowIndex);
    EXPECT_EQ(1.0f, system.GetUVModule().cycles);
    EXPECT_EQ(0.0f, system.GetRotationBySpeedModule().range.x);
    // The upper end lands slightly above the lower one, at 0.001 against 0, so the range keeps a
    // width that is not zero.
    EXPECT_EQ(0.001f, system.GetRotationBySpeedModule().range.y);
    EXPECT_EQ(4, system.GetEmissionModule().GetEmissionData().burstCount);
    EXPECT_EQ(0.0f, system.GetPlaybackSpeed());
    // The loaded system runs without trouble.
    system.SetPlaybackSpeed(1.0f);
    system.SetGravityModifier(1.0f);
    system.Play();
    system.Emit(10);
    // 100 steps of 0.02 make 2 seconds, forty times the 0.05 lifetime, so the ten emitted
    // particles must all have died. The speed was loaded as 0, which is why it is set to 1 first.
    for (int frame = 0; frame < 100; ++frame)
        ParticleSystem::Update(system, 0.02f, false, false);
    EXPECT_EQ(0u, system.GetParticleCount());
}

TEST(ParticleStoredForm, ALoadedParticleLimitStaysWithinAMillionWithOneLineWhenLowered)
{
    // "lines" is the number of log lines the load may produce in total, not just those about the
    // limit.
    struct Case
    {
        int32_t stored;
        int32_t loaded;
        int lines;
    };
    // The limit itself is accepted silently: 1000000 stays, while 1000001 is lowered and logged. A
    // negative count is raised to 0 without a line, as only lowering is reported.
    const Case cases[] = {
        {std::numeric_limits<int32_t>::max(), 1000000, 1}, {1000001, 1000000, 1}, {1000000, 1000000, 0}, {250000, 250000, 0}, {-3, 0, 0},
    };
    ParticleTestWorld world;
    for (const Case& c : cases)
    {
        ParticleSystem& source = world.MakeSystem("source");
        source.SetMaxNumParticles(c.stored);
        const dynamic_array<UInt8> bytes = WriteObjectToBytes(source);
        ParticleSystem& system = world.MakeSystem();
        // Capturing starts after the source is set up and written, so the lines counted belong to
        // the load.
        LogCapture log;
        ReadObjectFromBytes(system, bytes);
        EXPECT_EQ(c.loaded, system.GetMaxNumParticles()) << c.stored;
        // The line quotes the stored number, not the lowered one, so the text is built from the
        // case's input.
        EXPECT_EQ(c.lines, log.Count("'Max Particles' of " + std::to_string(c.stored) + " is above the limit of 1000000")) << c.stored;
        EXPECT_EQ(c.lines, int(log.Lines().size())) << c.stored;
    }
}

TEST(ParticleStoredForm, TheCheckedInRecordsAreWhatTheScriptWrites)
{
    // The probe runs an empty program to learn whether the interpreter works at all. Skipping
    // keeps a machine without it from failing, and the other tests do not need it.
    if (std::system((std::string(GetTestPython()) + " -c pass > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3 is not available; the checked-in records are used as they are";
    // The script writes into the test home, so the checked-in records are not overwritten by the
    // run that checks them.
    const std::string folder = GetTestHome() + "/particle-goldens";
    const std::string script = GetTestPath("ORVIK_SOURCE_DIR") + "/Tools/SerializedFileWriter/golden_writer.py";
    // The script and folder are quoted because the command goes through a shell, where a space in
    // either path would split it. If the script fails, there is nothing worth comparing and the
    // test stops.
    ASSERT_EQ(0, std::system((std::string(GetTestPython()) + " '" + script + "' --particles '" + folder + "'").c_str()));
    for (const char* name : kGoldenNames)
    {
        for (const char* suffix : {"_le.bin", "_be.bin"})
        {
            const std::string file = std::string(name) + suffix;
            const std::string regenerated = ReadFileContent(folder + "/" + file);
            // Checked separately because two files that both came back empty would compare as
            // equal.
            EXPECT_FALSE(regenerated.empty()) << file;
            EXPECT_EQ(ReadParticleTestData(file), regenerated) << file;
        }
    }
}
