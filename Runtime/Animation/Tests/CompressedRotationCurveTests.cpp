// Compressed rotation curves: key times in hundredths, 32-bit rotations,
// 6-bit slopes, the modes and path, damaged records, and the clip's
// compression of its rotation list with the negative-time message.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Math/CompressedAnimationCurve.h"
#include "Testing/LogCapture.h"

namespace
{
typedef KeyframeTpl<Quaternionf> QuatKey;

// Both slopes default to zero, so a key built without them has equal in and out slopes. The
// packing tests depend on that, because equality decides how many slope numbers are stored per
// key.
QuatKey Key(float time, Quaternionf value, Quaternionf in = Quaternionf(0, 0, 0, 0), Quaternionf out = Quaternionf(0, 0, 0, 0))
{
    QuatKey key(time, value);
    key.inSlope = in;
    key.outSlope = out;
    return key;
}

// The keys go in exactly in the order given, with no sorting, so callers list them in ascending
// time.
QuaternionCurve Curve(std::vector<QuatKey> keys, const char* path = "root/arm")
{
    QuaternionCurve curve;
    curve.path = path;
    for (const QuatKey& key : keys)
        curve.curve.GetKeys().push_back(key);
    // The keys were pushed straight into the curve's own array, so its cache has to be dropped by
    // hand before the curve is used.
    curve.curve.InvalidateCache();
    return curve;
}

// Packs the source and unpacks it into a fresh curve, so the keys that come back can only stem
// from the record. A caller that passes a record also gets a copy of the packed form to inspect.
QuaternionCurve RoundTrip(const QuaternionCurve& source, CompressedAnimationCurve* record = nullptr)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(source);
    QuaternionCurve back;
    // An expectation, because a fatal assertion returns without a value and cannot be used in a
    // function that returns a curve.
    EXPECT_TRUE(compressed.DecompressQuatCurve(back));
    if (record != nullptr)
        *record = compressed;
    return back;
}

const Quaternionf kIdentity(0, 0, 0, 1);

TEST(CompressedRotationCurve, KeyTimesAreHundredthsAsDifferences)
{
    CompressedAnimationCurve record;
    // The times become 0, 50 and 125 hundredths, stored as the steps 0, 50 and 75 from one key to
    // the next.
    const QuaternionCurve back = RoundTrip(Curve({Key(0, kIdentity), Key(0.5f, kIdentity), Key(1.25f, kIdentity)}), &record);
    uint32_t deltas[3] = {};
    ASSERT_TRUE(record.m_Times.UnpackInts(deltas));
    EXPECT_EQ(deltas[0], 0u);
    EXPECT_EQ(deltas[1], 50u);
    EXPECT_EQ(deltas[2], 75u);
    // One width serves the whole array and is set by the largest step: 75 lies between 64 and 127,
    // which takes 7 bits.
    EXPECT_EQ(record.m_Times.m_BitSize, 7);
    ASSERT_EQ(back.curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(back.curve.GetKey(1).time, 0.5f);
    // Reading adds the steps up again: 0 + 50 + 75 = 125 hundredths, or 1.25 seconds.
    EXPECT_FLOAT_EQ(back.curve.GetKey(2).time, 1.25f);
}

TEST(CompressedRotationCurve, TheIdentityPacksToItsKnownBytes)
{
    CompressedAnimationCurve record;
    const QuaternionCurve back = RoundTrip(Curve({Key(0, kIdentity)}), &record);
    ASSERT_EQ(record.m_Values.m_Data.size(), 4u);
    EXPECT_EQ(record.m_Values.m_Data[0], 0xfb);
    EXPECT_EQ(record.m_Values.m_Data[1], 0xf7);
    EXPECT_EQ(record.m_Values.m_Data[2], 0xdf);
    EXPECT_EQ(record.m_Values.m_Data[3], 0x7f);
    const Quaternionf q = back.curve.GetKey(0).value;
    // Zero does not survive the packing exactly, and the offset of x is twice that of y and z. The
    // tight tolerance therefore pins the rounding itself, not just a nearby rotation.
    EXPECT_NEAR(q.x, -0.0019569, 1e-6);
    EXPECT_NEAR(q.y, -0.00097752, 1e-6);
    EXPECT_NEAR(q.z, -0.00097752, 1e-6);
    // This is what unit length leaves for w: the squares of the other three sum to about 5.7e-6,
    // and half of that is missing from 1.
    EXPECT_NEAR(q.w, 0.9999971, 1e-6);
}

TEST(CompressedRotationCurve, ANegativeLargestComponentKeepsItsSign)
{
    const float h = std::sqrt(0.5f);
    // A quaternion and its negation describe the same rotation, but the checks compare components,
    // so a flipped sign fails. The second value also has two components of equal size and opposite
    // sign, a tie for the largest.
    const Quaternionf values[] = {Quaternionf(0, 0, 0, -1), Quaternionf(-h, 0, h, 0), Quaternionf(0.1f, -0.9f, 0.3f, 0.3f)};
    for (const Quaternionf& value : values)
    {
        const Quaternionf q = RoundTrip(Curve({Key(0, value)})).curve.GetKey(0).value;
        EXPECT_NEAR(q.x, value.x, 0.005f);
        EXPECT_NEAR(q.y, value.y, 0.005f);
        EXPECT_NEAR(q.z, value.z, 0.005f);
        EXPECT_NEAR(q.w, value.w, 0.005f);
    }
}

TEST(CompressedRotationCurve, SlopesAreStoredFourPerKeyUnlessOneKeyDiffers)
{
    const Quaternionf a(0.5f, -1, 0.25f, 0), b(-0.5f, 1, 0, 2);
    CompressedAnimationCurve record;
    // Both keys have equal in and out slopes, so one set of four components per key is enough: 2 *
    // 4 = 8 numbers.
    QuaternionCurve back = RoundTrip(Curve({Key(0, kIdentity, a, a), Key(1, kIdentity, b, b)}), &record);
    EXPECT_EQ(record.m_Slopes.m_NumItems, 8u);
    EXPECT_EQ(record.m_Slopes.m_BitSize, 6);
    for (int i = 0; i < 2; ++i)
    {
        const QuatKey& key = back.curve.GetKey(i);
        EXPECT_EQ(key.inSlope, key.outSlope);
        const Quaternionf& source = i == 0 ? a : b;
        // The components span -1 to 2, and 6 bits divide that range of 3 into 63 steps, so the
        // allowed error is one step, about 0.048.
        EXPECT_NEAR(key.inSlope.x, source.x, 3.0f / 63);
        EXPECT_NEAR(key.inSlope.w, source.w, 3.0f / 63);
    }

    // Only the second key has different slopes, yet the choice holds for the whole curve: 2 keys *
    // 8 components = 16 numbers.
    back = RoundTrip(Curve({Key(0, kIdentity, a, a), Key(1, kIdentity, b, a)}), &record);
    EXPECT_EQ(record.m_Slopes.m_NumItems, 16u);
    EXPECT_NEAR(back.curve.GetKey(1).inSlope.w, 2.0f, 3.0f / 63);
    EXPECT_NEAR(back.curve.GetKey(1).outSlope.w, 0.0f, 3.0f / 63);
}

TEST(CompressedRotationCurve, EqualSlopesTakeNoBitsAndComeBackAsTheStart)
{
    const Quaternionf s(0.75f, 0.75f, 0.75f, 0.75f);
    CompressedAnimationCurve record;
    const QuaternionCurve back = RoundTrip(Curve({Key(0, kIdentity, s, s), Key(2, kIdentity, s, s)}), &record);
    EXPECT_EQ(record.m_Slopes.m_BitSize, 0);
    EXPECT_TRUE(record.m_Slopes.m_Data.empty());
    // Exact equality is possible because a range of zero width leaves nothing to round.
    EXPECT_EQ(back.curve.GetKey(1).outSlope, s);
}

TEST(CompressedRotationCurve, AnEmptyCurveKeepsItsModesAndPath)
{
    QuaternionCurve source = Curve({}, "hips/spine");
    // The two modes differ, so a mix-up of the two ends would show.
    source.curve.SetPreInfinity(kWrapModePingPong);
    source.curve.SetPostInfinity(kWrapModeRepeat);
    CompressedAnimationCurve record;
    const QuaternionCurve back = RoundTrip(source, &record);
    EXPECT_EQ(record.m_Times.m_NumItems + record.m_Values.m_NumItems + record.m_Slopes.m_NumItems, 0u);
    EXPECT_EQ(back.curve.GetKeyCount(), 0);
    EXPECT_EQ(back.curve.GetPreInfinity(), kWrapModePingPong);
    EXPECT_EQ(back.curve.GetPostInfinity(), kWrapModeRepeat);
    EXPECT_EQ(back.path, "hips/spine");
}

TEST(CompressedRotationCurve, RecordsWhoseCountsDisagreeGiveAnEmptyCurve)
{
    // The slopes must not all be equal here, or the slope array would have no bytes for the damage
    // below to remove.
    const Quaternionf s(0.5f, 0, 0, 0);
    CompressedAnimationCurve good;
    QuaternionCurve source = Curve({Key(0, kIdentity, s, s), Key(1, kIdentity)});
    source.curve.SetPostInfinity(kWrapModeRepeat);
    good.CompressQuatCurve(source);
    struct Case
    {
        const char* name;
        void (*damage)(CompressedAnimationCurve&);
    };
    const Case cases[] = {
        {"one value too few", [](CompressedAnimationCurve& r) { r.m_Values.m_NumItems = 1; }},
        {"value bytes short", [](CompressedAnimationCurve& r) { r.m_Values.m_Data.pop_back(); }},
        {"slopes neither 4 nor 8 per key", [](CompressedAnimationCurve& r) { r.m_Slopes.m_NumItems = 12; }},
        {"slope bytes short", [](CompressedAnimationCurve& r) { r.m_Slopes.m_Data.pop_back(); }},
        {"time bytes short", [](CompressedAnimationCurve& r) { r.m_Times.m_Data.clear(); }},
        {"many keys without bytes",
         [](CompressedAnimationCurve& r)
         {
             // With a width of 0 bits, 8388608 times need no bytes at all, so a check of the byte
             // length alone cannot catch this. The two stored values still contradict the count.
             r.m_Times.m_NumItems = 1u << 23;
             r.m_Times.m_BitSize = 0;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The damage works on a copy, so the cases do not add up.
        CompressedAnimationCurve record = good;
        c.damage(record);
        // The target starts with a key of its own, so a count of zero shows that it was cleared
        // and not merely left alone.
        QuaternionCurve back = Curve({Key(5, kIdentity)});
        LogCapture log;
        EXPECT_FALSE(record.DecompressQuatCurve(back));
        EXPECT_EQ(back.curve.GetKeyCount(), 0);
        EXPECT_EQ(back.curve.GetPostInfinity(), kWrapModeRepeat);
        EXPECT_EQ(back.path, "root/arm");
    }
}

class ClipCompressionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clip is produced anew for each test and destroyed in TearDown. Its name matters,
        // since the log messages are searched for it.
        clip = static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
        clip->SetName("Swing");
    }
    void TearDown() override { DestroySingleObject(clip); }

    AnimationClip* clip = nullptr;
};

TEST_F(ClipCompressionTest, NegativeTimesAreLoggedOnceAndShiftedToZero)
{
    // Both curves start below zero, so one message per curve would be counted as two.
    clip->m_RotationCurves.push_back(Curve({Key(-0.5f, kIdentity), Key(0.5f, kIdentity)}));
    clip->m_RotationCurves.push_back(Curve({Key(-0.25f, kIdentity)}, "other"));
    AnimationClip::CompressedQuaternionCurves compressed;
    LogCapture log;
    clip->CompressCurves(compressed);
    EXPECT_EQ(log.Count("Animation Clip Swing contains negative time keys. This may cause your animation to look wrong, as negative time "
                        "keys are not supported in compressed animation clips!",
                        LogType_Log),
              1);
    EXPECT_EQ(log.Lines().size(), 1u);
    ASSERT_EQ(compressed.size(), 2u);
    clip->DecompressCurves(compressed);
    ASSERT_EQ(clip->m_RotationCurves[0].curve.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(clip->m_RotationCurves[0].curve.GetKey(0).time, 0.0f);
    // The whole curve moves by half a second: -0.5 and 0.5 become 0 and 1. Clamping the first key
    // alone would leave the second at 0.5.
    EXPECT_FLOAT_EQ(clip->m_RotationCurves[0].curve.GetKey(1).time, 1.0f);
    EXPECT_EQ(clip->m_RotationCurves[1].path, "other");
}

TEST_F(ClipCompressionTest, DecompressingReplacesTheRotationList)
{
    AnimationClip::CompressedQuaternionCurves compressed(1);
    compressed[0].CompressQuatCurve(Curve({Key(0.25f, kIdentity)}, "only"));
    // The old list is longer than the new one, so entries left behind would change the size.
    for (int i = 0; i < 3; ++i)
        clip->m_RotationCurves.push_back(Curve({Key(0, kIdentity), Key(1, kIdentity)}, "old"));
    clip->DecompressCurves(compressed);
    ASSERT_EQ(clip->m_RotationCurves.size(), 1u);
    EXPECT_EQ(clip->m_RotationCurves[0].path, "only");
    EXPECT_EQ(clip->m_RotationCurves[0].curve.GetKeyCount(), 1);
}

TEST_F(ClipCompressionTest, ADamagedRecordIsOneErrorNamingTheClip)
{
    AnimationClip::CompressedQuaternionCurves compressed(2);
    compressed[0].CompressQuatCurve(Curve({Key(0, kIdentity), Key(1, kIdentity)}, "bad"));
    // Five values against two key times make the first record unreadable, while the second stays
    // intact.
    compressed[0].m_Values.m_NumItems = 5;
    compressed[1].CompressQuatCurve(Curve({Key(0, kIdentity)}, "good"));
    LogCapture log;
    clip->DecompressCurves(compressed);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Swing"), std::string::npos);
    // The failed curve keeps its place as an empty one, so the good curve is still found at index
    // 1.
    EXPECT_EQ(clip->m_RotationCurves[0].curve.GetKeyCount(), 0);
    EXPECT_EQ(clip->m_RotationCurves[1].curve.GetKeyCount(), 1);
}
} // namespace
