// The records under Data/ come from Tools/SerializedFileWriter/golden_writer.py
// (--particles), written byte by byte from each record's layout: every reader
// must read them as the values below, and the engine's writer must write the
// values back to the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
const char* const kGoldenNames[] = {"golden_minmax_curve", "golden_minmax_curve_four_keys", "golden_minmax_gradient",
                                    "golden_readonly_state"};

dynamic_array<UInt8> GoldenRecord(const std::string& name)
{
    const std::string text = ReadParticleTestData(name);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}

struct KeyValues
{
    float time, value, inSlope, outSlope;
};

struct CurveValues
{
    std::vector<KeyValues> keys;
    int preInfinity, postInfinity;
};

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

struct GradientValues
{
    std::vector<ColorRGBA32> keys;
    std::vector<uint16_t> colorTimes, alphaTimes;
    int colorCount, alphaCount;
};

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
    const dynamic_array<UInt8> little = GoldenRecord(std::string(name) + "_le.bin");
    const dynamic_array<UInt8> big = GoldenRecord(std::string(name) + "_be.bin");
    ASSERT_FALSE(little.empty()) << name;
    ASSERT_EQ(little.size(), big.size()) << name;
    T prototype;
    TypeTree tree;
    GenerateTree(prototype, tree);
    const char* const readers[] = {"streamed", "streamed, byte-swapped", "by name", "by name, byte-swapped"};
    for (int reader = 0; reader < 4; ++reader)
    {
        const bool swapped = reader % 2 == 1;
        const dynamic_array<UInt8>& bytes = swapped ? big : little;
        T read;
        size_t end = 0;
        if (reader == 0)
            end = ReadFromBytes(read, bytes);
        else if (reader == 1)
            end = ReadFromBytes<true>(read, bytes);
        else
            end = SafeReadFromBytes(read, tree, bytes, swapped ? kByteSwap : kNoTransferInstructionFlags);
        const std::string what = std::string(name) + " read " + readers[reader];
        // The reader by name leaves a record's final padding unread.
        if (reader < 2)
            EXPECT_EQ(bytes.size(), end) << what;
        else
            EXPECT_LE(bytes.size() - end, 3u) << what;
        check(read, what);
        EXPECT_EQ(little, WriteToBytes(read)) << what << ", written back";
        EXPECT_EQ(big, WriteToBytes<true>(read)) << what << ", written back byte-swapped";
    }
}
} // namespace

TEST(ParticleStoredForm, TheIndependentMinMaxCurvesReadEveryWayAndWriteBackUnchanged)
{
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
            EXPECT_FLOAT_EQ(-0.75f, Evaluate(c, 0.25f, 0.9f)) << what;
        });
}

TEST(ParticleStoredForm, TheIndependentMinMaxGradientReadsEveryWayAndWritesBackUnchanged)
{
    ReadEveryWayAndWriteBack<MinMaxGradient>(
        "golden_minmax_gradient",
        [](const MinMaxGradient& g, const std::string& what)
        {
            const ColorRGBA32 none(0, 0, 0, 0);
            ExpectGradient(
                {{ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 128), ColorRGBA32(0, 0, 255, 0), none, none, none, none, none},
                 {0, 32768, 65535, 0, 0, 0, 0, 0},
                 {0, 65535, 0, 0, 0, 0, 0, 0},
                 3,
                 2},
                g.maxGradient, what + ", max");
            ExpectGradient({{ColorRGBA32(10, 20, 30, 255), ColorRGBA32(40, 50, 60, 200), ColorRGBA32(0, 0, 0, 100),
                             ColorRGBA32(0, 0, 0, 50), none, none, none, none},
                            {0, 65535, 0, 0, 0, 0, 0, 0},
                            {0, 20000, 40000, 65535, 0, 0, 0, 0},
                            2,
                            4},
                           g.minGradient, what + ", min");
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
                                                              EXPECT_EQ(0xDEADBEEFu, s.randomSeed) << what;
                                                              EXPECT_FALSE(s.looping) << what;
                                                              EXPECT_TRUE(s.prewarm) << what;
                                                              EXPECT_FALSE(s.playOnAwake) << what;
                                                              EXPECT_FALSE(s.moveWithTransform) << what;
                                                          });
}

TEST(ParticleStoredForm, TheCheckedInRecordsAreWhatTheScriptWrites)
{
    if (std::system((std::string(GetTestPython()) + " -c pass > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3 is not available; the checked-in records are used as they are";
    const std::string folder = GetTestHome() + "/particle-goldens";
    const std::string script = GetTestPathFromEnvironment("ORVIK_SOURCE_DIR") + "/Tools/SerializedFileWriter/golden_writer.py";
    ASSERT_EQ(0, std::system((std::string(GetTestPython()) + " '" + script + "' --particles '" + folder + "'").c_str()));
    for (const char* name : kGoldenNames)
    {
        for (const char* suffix : {"_le.bin", "_be.bin"})
        {
            const std::string file = std::string(name) + suffix;
            const std::string regenerated = ReadFileContent(folder + "/" + file);
            EXPECT_FALSE(regenerated.empty()) << file;
            EXPECT_EQ(ReadParticleTestData(file), regenerated) << file;
        }
    }
}
