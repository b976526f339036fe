// Muscle clips: the curve table against its names and zlib's checksum, the
// lookups and mask rules, clip time, the readers over small clips, the
// precomputation and the loader's check.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/gaitrix/Tests/ClipStream.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"

using namespace gaitrix::animation;
using gaitrix::human::HumanPose;
using gaitrix::memory::GaitrixAllocator;
using math::float4;
using math::xform;

namespace muscleclipstest
{
// Checks the muscle curve table, mask rules, clip time and curve readers against values written
// out in the tests, with zlib as an independent source for the name checksums. ConstantMuscleClip
// supplies a clip whose curves don't change with time, so expected readings are simply its input
// values; one test uses a streamed ramp where start and stop have to differ. A test maps muscle
// slots to clip curves through m_IndexArray first, then runs the delta precomputation or the
// readers. CountingAllocator makes allocations fail on request and shows whether everything handed
// out came back. The table must be initialised before names or ids are looked up.
GaitrixAllocator& MuscleClipAllocator()
{
    static GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

// The checksum covers the characters without the terminating zero, starting from zlib's initial
// value 0.
UInt32 ZlibCRC(const char* text)
{
    return UInt32(::crc32(0L, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

void InitTables()
{
    // The comma expression runs the initialisation for its effect and yields true for the flag.
    // Being a static's initialiser, it runs on the first call and is skipped on later ones.
    static bool s_Done = (InitializeMuscleClipTables(), true);
    (void)s_Done;
}

// A name's position is its curve index: 0 to 6 motion, 7 to 13 root, 14 to 41 four goals of seven
// curves, 42 to 93 the 52 body muscles, 94 to 113 the left hand and 114 to 133 the right hand.
// Changing the order changes what the tests below expect.
const char* const kExpectedNames[134] = {"MotionT.x",
                                         "MotionT.y",
                                         "MotionT.z",
                                         "MotionQ.x",
                                         "MotionQ.y",
                                         "MotionQ.z",
                                         "MotionQ.w",
                                         "RootT.x",
                                         "RootT.y",
                                         "RootT.z",
                                         "RootQ.x",
                                         "RootQ.y",
                                         "RootQ.z",
                                         "RootQ.w",
                                         "LeftFootT.x",
                                         "LeftFootT.y",
                                         "LeftFootT.z",
                                         "LeftFootQ.x",
                                         "LeftFootQ.y",
                                         "LeftFootQ.z",
                                         "LeftFootQ.w",
                                         "RightFootT.x",
                                         "RightFootT.y",
                                         "RightFootT.z",
                                         "RightFootQ.x",
                                         "RightFootQ.y",
                                         "RightFootQ.z",
                                         "RightFootQ.w",
                                         "LeftHandT.x",
                                         "LeftHandT.y",
                                         "LeftHandT.z",
                                         "LeftHandQ.x",
                                         "LeftHandQ.y",
                                         "LeftHandQ.z",
                                         "LeftHandQ.w",
                                         "RightHandT.x",
                                         "RightHandT.y",
                                         "RightHandT.z",
                                         "RightHandQ.x",
                                         "RightHandQ.y",
                                         "RightHandQ.z",
                                         "RightHandQ.w",
                                         "Spine Front-Back",
                                         "Spine Left-Right",
                                         "Spine Twist Left-Right",
                                         "Chest Front-Back",
                                         "Chest Left-Right",
                                         "Chest Twist Left-Right",
                                         "Neck Nod Down-Up",
                                         "Neck Tilt Left-Right",
                                         "Neck Turn Left-Right",
                                         "Head Nod Down-Up",
                                         "Head Tilt Left-Right",
                                         "Head Turn Left-Right",
                                         "Left Eye Down-Up",
                                         "Left Eye In-Out",
                                         "Right Eye Down-Up",
                                         "Right Eye In-Out",
                                         "Jaw Close",
                                         "Jaw Left-Right",
                                         "Left Upper Leg Front-Back",
                                         "Left Upper Leg In-Out",
                                         "Left Upper Leg Twist In-Out",
                                         "Left Lower Leg Stretch",
                                         "Left Lower Leg Twist In-Out",
                                         "Left Foot Up-Down",
                                         "Left Foot Twist In-Out",
                                         "Left Toes Up-Down",
                                         "Right Upper Leg Front-Back",
                                         "Right Upper Leg In-Out",
                                         "Right Upper Leg Twist In-Out",
                                         "Right Lower Leg Stretch",
                                         "Right Lower Leg Twist In-Out",
                                         "Right Foot Up-Down",
                                         "Right Foot Twist In-Out",
                                         "Right Toes Up-Down",
                                         "Left Shoulder Down-Up",
                                         "Left Shoulder Front-Back",
                                         "Left Arm Down-Up",
                                         "Left Arm Front-Back",
                                         "Left Arm Twist In-Out",
                                         "Left Forearm Stretch",
                                         "Left Forearm Twist In-Out",
                                         "Left Hand Down-Up",
                                         "Left Hand In-Out",
                                         "Right Shoulder Down-Up",
                                         "Right Shoulder Front-Back",
                                         "Right Arm Down-Up",
                                         "Right Arm Front-Back",
                                         "Right Arm Twist In-Out",
                                         "Right Forearm Stretch",
                                         "Right Forearm Twist In-Out",
                                         "Right Hand Down-Up",
                                         "Right Hand In-Out",
                                         "LeftHand.Thumb.1 Stretched",
                                         "LeftHand.Thumb.Spread",
                                         "LeftHand.Thumb.2 Stretched",
                                         "LeftHand.Thumb.3 Stretched",
                                         "LeftHand.Index.1 Stretched",
                                         "LeftHand.Index.Spread",
                                         "LeftHand.Index.2 Stretched",
                                         "LeftHand.Index.3 Stretched",
                                         "LeftHand.Middle.1 Stretched",
                                         "LeftHand.Middle.Spread",
                                         "LeftHand.Middle.2 Stretched",
                                         "LeftHand.Middle.3 Stretched",
                                         "LeftHand.Ring.1 Stretched",
                                         "LeftHand.Ring.Spread",
                                         "LeftHand.Ring.2 Stretched",
                                         "LeftHand.Ring.3 Stretched",
                                         "LeftHand.Little.1 Stretched",
                                         "LeftHand.Little.Spread",
                                         "LeftHand.Little.2 Stretched",
                                         "LeftHand.Little.3 Stretched",
                                         "RightHand.Thumb.1 Stretched",
                                         "RightHand.Thumb.Spread",
                                         "RightHand.Thumb.2 Stretched",
                                         "RightHand.Thumb.3 Stretched",
                                         "RightHand.Index.1 Stretched",
                                         "RightHand.Index.Spread",
                                         "RightHand.Index.2 Stretched",
                                         "RightHand.Index.3 Stretched",
                                         "RightHand.Middle.1 Stretched",
                                         "RightHand.Middle.Spread",
                                         "RightHand.Middle.2 Stretched",
                                         "RightHand.Middle.3 Stretched",
                                         "RightHand.Ring.1 Stretched",
                                         "RightHand.Ring.Spread",
                                         "RightHand.Ring.2 Stretched",
                                         "RightHand.Ring.3 Stretched",
                                         "RightHand.Little.1 Stretched",
                                         "RightHand.Little.Spread",
                                         "RightHand.Little.2 Stretched",
                                         "RightHand.Little.3 Stretched"};

// A clip of constant curves only, with a muscle constant over it.
struct ConstantMuscleClip
{
    Clip clip;
    // Backs the clip's constant data, which points into this vector, so it must not be resized
    // while the clip is in use.
    std::vector<float> values;
    ClipMuscleConstant* constant = nullptr;

    // Curve i reads values[i] at whatever time it is sampled. An empty list gives a count of 0 and
    // a null data pointer.
    explicit ConstantMuscleClip(std::vector<float> v) : values(std::move(v))
    {
        clip.m_ConstantClip.dataCount = UInt32(values.size());
        clip.m_ConstantClip.data = values.empty() ? nullptr : values.data();
        constant = CreateClipMuscleConstant(&clip, MuscleClipAllocator());
    }
    ~ConstantMuscleClip() { DestroyClipMuscleConstant(constant, MuscleClipAllocator()); }
    // A copy would share the constant, which both destructors would then destroy, and its clip
    // would point into the other object's vector.
    ConstantMuscleClip(const ConstantMuscleClip&) = delete;
};

// Counts what it hands out and gives back; fails from the n-th request on.
class CountingAllocator : public gaitrix::memory::Allocator
{
public:
    // failFrom counts from zero: 0 refuses the first request, 1 grants one and refuses the second.
    explicit CountingAllocator(int failFrom) : m_FailFrom(failFrom) {}
    void* Allocate(size_t size, size_t align) override
    {
        // Refused requests are counted too, so after the first refusal the later ones are refused
        // as well.
        if (m_Requests++ >= m_FailFrom)
            return nullptr;
        ++m_Live;
        return MuscleClipAllocator().Allocate(size, align);
    }
    void Deallocate(void* pointer) override
    {
        // Returning before the count changes keeps m_Live balanced when a null pointer is given
        // back.
        if (pointer == nullptr)
            return;
        --m_Live;
        MuscleClipAllocator().Deallocate(pointer);
    }
    // Blocks handed out and not yet returned; 0 at the end means that nothing leaked.
    int m_Live = 0;

private:
    int m_FailFrom;
    int m_Requests = 0;
};
} // namespace muscleclipstest

using namespace muscleclipstest;

// The table is checked in both directions: index to name, and checksum back to index. The id array
// is in checksum order rather than curve order, so its entry i generally belongs to another curve
// and is matched through its own index field.
TEST(MuscleClip, TableHoldsTheNamesAndTheirChecksumsSorted)
{
    InitTables();
    std::set<UInt32> ids;
    for (int i = 0; i < kMuscleCurveCount; ++i)
    {
        EXPECT_STREQ(GetMuscleCurveName(i), kExpectedNames[i]) << i;
        EXPECT_EQ(FindMuscleIndex(ZlibCRC(kExpectedNames[i])), i) << kExpectedNames[i];
        ids.insert(s_ClipMuscleIndexIDArray[i].id);
        EXPECT_EQ(s_ClipMuscleIndexIDArray[i].id, ZlibCRC(GetMuscleCurveName(s_ClipMuscleIndexIDArray[i].index)));
        if (i > 0)
        {
            // The strict comparison rules out equal ids as well as wrong order, so one id can't
            // stand for two curves.
            EXPECT_LT(s_ClipMuscleIndexIDArray[i - 1].id, s_ClipMuscleIndexIDArray[i].id);
        }
    }
    EXPECT_EQ(ids.size(), size_t(kMuscleCurveCount));
    EXPECT_EQ(FindMuscleIndex(ZlibCRC("RootQ.w")), 13);
    EXPECT_EQ(FindMuscleIndex(ZlibCRC("LeftHand.Thumb.1 Stretched")), 94);
    EXPECT_EQ(FindMuscleIndex(ZlibCRC("RightHand.Little.3 Stretched")), 133);
    // An id that isn't in the table gives -1. This name differs from a real one in its last
    // letter, and the two ids after it probe the extreme ends of the range, where a search over a
    // sorted array could run past its bounds.
    EXPECT_EQ(FindMuscleIndex(ZlibCRC("RootQ.v")), -1);
    EXPECT_EQ(FindMuscleIndex(0u), -1);
    EXPECT_EQ(FindMuscleIndex(0xFFFFFFFFu), -1);
}

TEST(MuscleClip, TransformPositionsAndMaskMembership)
{
    // The result is the curve's place within its group of seven, translation 0 to 2 and quaternion
    // 3 to 6. Curve 13 is 13 - 7 = 6 in the root's group, and curve 41 is 41 - 35 = 6 in the last
    // goal's group. Muscles have no such place and give -1.
    EXPECT_EQ(GetMuscleCurveTQIndex(0), 0);
    EXPECT_EQ(GetMuscleCurveTQIndex(13), 6);
    EXPECT_EQ(GetMuscleCurveTQIndex(41), 6);
    EXPECT_EQ(GetMuscleCurveTQIndex(42), -1);

    struct Case
    {
        int index;
        int bit; // -1: member with an empty mask; -2: never a member
    } cases[] = {{3, -1}, {7, 0}, {13, 0}, {14, 53}, {41, 56}, {42, 1}, {93, 52}, {94, 57}, {113, 57}, {114, 58}, {133, 58}, {134, -2}};
    // The cases take the edges of the groups: the root shares bit 0, the body muscles from 42 to
    // 93 use bits 1 to 52, the goals start at bit 53 and end at 56, and the hands use one bit
    // each, 57 and 58. Curve 134 is one past the table.
    for (const Case& c : cases)
    {
        gaitrix::human::HumanPoseMask empty;
        // With nothing set in the mask, the motion curve is still a member, because it doesn't
        // depend on a bit.
        EXPECT_EQ(GetMuscleCurveInMask(empty, c.index), c.bit == -1) << c.index;
        gaitrix::human::HumanPoseMask full = gaitrix::human::FullBodyMask();
        EXPECT_EQ(GetMuscleCurveInMask(full, c.index), c.bit != -2) << c.index;
        if (c.bit >= 0)
        {
            // Setting the bit alone must be enough, and clearing it from the full mask must remove
            // the curve. Together the two checks show that this bit and no other decides.
            gaitrix::human::HumanPoseMask one;
            one.set(UInt32(c.bit), true);
            EXPECT_TRUE(GetMuscleCurveInMask(one, c.index)) << c.index;
            // The full mask is changed here, which is harmless because each case builds its own.
            full.set(UInt32(c.bit), false);
            EXPECT_FALSE(GetMuscleCurveInMask(full, c.index)) << c.index;
        }
    }
}

TEST(MuscleClip, CurveValuesReadBackFromAPose)
{
    HumanPose pose;
    // The fields are given different values so that a reading from the wrong place shows up.
    pose.m_RootX.t = float4(1, 2, 3, 0);
    pose.m_RootX.q = float4(0.5f, 0.5f, 0.5f, 0.5f);
    pose.m_GoalArray[3].m_X.q = float4(0, 0.6f, 0, 0.8f);
    pose.m_DoFArray[51] = 0.25f;
    pose.m_LeftHandPose.m_DoFArray[0] = -0.5f;
    pose.m_RightHandPose.m_DoFArray[19] = 0.75f;
    const xform motion(float4(7, 8, 9, 0), float4(0, 0, 0, 1), float4(1, 1, 1, 1));
    // Index 39 is the fourth goal's quaternion y: its group starts at 14 + 3 * 7 = 35, its
    // quaternion at 38. Index 93 is body muscle 93 - 42 = 51, and 133 is right-hand muscle 133 -
    // 114 = 19. Index 134 lies past the table and reads 0.
    struct Case
    {
        int index;
        float value;
    } cases[] = {{0, 7},     {2, 9},     {6, 1},      {7, 1},      {9, 3},       {13, 0.5f},
                 {39, 0.6f}, {41, 0.8f}, {93, 0.25f}, {94, -0.5f}, {133, 0.75f}, {134, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GetMuscleCurveValue(pose, motion, c.index), c.value) << c.index;
    // Out-of-range positions read 0. A transform has positions 0 to 6, and a vector has just x, y
    // and z, so position 3 gives 0 although the w stored there is 4.
    EXPECT_EQ(GetXformCurveValue(motion, 7), 0.0f);
    EXPECT_EQ(GetVectorCurveValue(float4(1, 2, 3, 4), 3), 0.0f);
}

TEST(MuscleClip, ClipTimeFollowsTheSignOfTheSum)
{
    struct Case
    {
        // The input time is in cycles, not seconds, while start and stop are in seconds. The
        // output out is the position within the cycle, and whole the number of full cycles.
        float in, start, stop, offset;
        bool loop, reverse;
        float time, out, whole;
    } cases[] = {
        {1.25f, 0, 2, 0, true, false, 0.5f, 0.25f, 1},
        {1.25f, 0, 2, 0, false, false, 2, 1, 1},
        {1.25f, 0, 2, 0, true, true, 1.5f, 0.75f, 1},
        {-0.25f, 0, 1, 0, true, false, -0.25f, -0.25f, 0},
        {0.5f, 1, 3, 0.75f, true, false, 1.5f, 0.25f, 1},
        {0.5f, 1, 3, 0.75f, false, false, 2, 0.5f, 1},
        {-2, 0, 1, 0, false, false, 0, 0, -2},
    };
    // Looping, 1.25 cycles of a 2-second clip leave 0.25, which is 0.5 s; in reverse that becomes
    // 0.75, or 1.5 s. With an offset of 0.75, input 0.5 sums to 1.25, so a clip from 1 to 3 is
    // sampled at 1 + 0.25 * 2 = 1.5. Without looping the offset doesn't move the time, which is 1
    // + 0.5 * 2 = 2, yet whole still comes from the sum and is 1.
    for (const Case& c : cases)
    {
        // Both outputs start at 99, a value no case expects, so one left unwritten would be
        // noticed.
        float out = 99, whole = 99;
        EXPECT_FLOAT_EQ(ComputeClipTime(c.in, c.start, c.stop, c.offset, c.loop, c.reverse, out, whole), c.time) << c.in;
        EXPECT_FLOAT_EQ(out, c.out) << c.in;
        EXPECT_EQ(whole, c.whole) << c.in;
    }
    float out, whole;
    ComputeClipTime(-0.25f, 0, 1, 0, true, false, out, whole);
    // Cutting -0.25 towards zero gives negative zero. It compares equal to 0, so the equality
    // check above can't see it and the sign bit is tested directly.
    EXPECT_TRUE(std::signbit(whole));
}

TEST(MuscleClip, ReadersFillMissingCurvesAndNormaliseRotations)
{
    // Curve 0: 3 (RootQ.w only); 1, 2: a left-foot translation; 3: muscle 5.
    ConstantMuscleClip c({3.0f, 0.5f, -0.25f, 0.125f});
    ASSERT_NE(c.constant, nullptr);
    // RootQ.w is the one root curve mapped, with the value 3. The missing components read 0, and
    // normalising (0, 0, 0, 3) gives the identity rotation.
    c.constant->m_IndexArray[13] = 0;
    c.constant->m_IndexArray[14] = 1;
    // Slot 15, the foot's y, stays unmapped between its mapped x and z, so the reader has to fill
    // a gap inside one translation.
    c.constant->m_IndexArray[16] = 2;
    c.constant->m_IndexArray[42 + 5] = 3;
    ASSERT_TRUE(IsClipMuscleConstantValid(*c.constant));
    ClipMemory* memory = CreateClipMemory(&c.clip, MuscleClipAllocator());

    const xform root = EvaluateRoot(*c.constant, *memory, 0.3f);
    EXPECT_NEAR(root.q.w, 1.0f, 1e-5f);
    EXPECT_EQ(root.q.x, 0.0f);
    // No motion curve is mapped at all, and the result must still be a zero translation with a
    // valid unit rotation.
    const xform motion = EvaluateMotion(*c.constant, *memory, 0.3f);
    EXPECT_NEAR(motion.q.w, 1.0f, 1e-5f);
    EXPECT_EQ(motion.t.x, 0.0f);
    const xform foot = EvaluateGoal(*c.constant, *memory, 0.3f, 0);
    EXPECT_FLOAT_EQ(foot.t.x, 0.5f);
    EXPECT_FLOAT_EQ(foot.t.z, -0.25f);
    EXPECT_NEAR(foot.q.w, 1.0f, 1e-5f);

    // The stored start and stop values are the raw curve values, so the quaternion's w is still 3
    // here. It becomes 1 when a transform is built from them, as the checks on the root stop and
    // the motion start show.
    InitClipMuscleDeltaValues(*c.constant);
    EXPECT_FLOAT_EQ(c.constant->m_ValueArrayDelta[0].m_Start, 3.0f);
    EXPECT_FLOAT_EQ(c.constant->m_ValueArrayDelta[3].m_Stop, 0.125f);
    EXPECT_NEAR(GetRootStopX(*c.constant).q.w, 1.0f, 1e-5f);
    EXPECT_NEAR(GetMotionStartX(*c.constant).q.w, 1.0f, 1e-5f);

    HumanPose pose;
    // These fields are filled with unusual values beforehand to tell what GetHumanPose writes from
    // what it leaves. Goal scale, goal weights and the look-at weight keep their values, the
    // root's scale goes back to 1, and a muscle without a curve is set to 0 instead of keeping its
    // 9.
    pose.m_GoalArray[0].m_X.s = float4(2, 2, 2, 2);
    pose.m_GoalArray[2].m_WeightT = 0.5f;
    pose.m_LookAtWeight = float4(1, 0, 0, 0);
    pose.m_RootX.s = float4(3, 3, 3, 3);
    pose.m_DoFArray[0] = 9.0f;
    GetHumanPose(*c.constant, c.constant->m_ValueArrayDelta.Get(), pose);
    EXPECT_FLOAT_EQ(pose.m_GoalArray[0].m_X.t.x, 0.5f);
    EXPECT_FLOAT_EQ(pose.m_GoalArray[0].m_X.s.x, 2.0f);
    EXPECT_FLOAT_EQ(pose.m_RootX.s.x, 1.0f);
    EXPECT_FLOAT_EQ(pose.m_GoalArray[2].m_WeightT, 0.5f);
    EXPECT_FLOAT_EQ(pose.m_LookAtWeight.x, 1.0f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[5], 0.125f);
    EXPECT_EQ(pose.m_DoFArray[0], 0.0f);
    // The clip memory isn't owned by ConstantMuscleClip, so it is released by hand.
    DestroyClipMemory(memory, MuscleClipAllocator());
}

TEST(MuscleClip, DeltaPoseIsStartMinusStop)
{
    // Streamed curve 0 ramps 0 -> 1 over one second (muscle 2); curve 1 is
    // the root's x, 2 + 2t.
    Clip clip;
    std::vector<cliptest::Curve> curves = {cliptest::Curve{{cliptest::Segment{0, 0, 0, 1, 0}}, 1.0f},
                                           cliptest::Curve{{cliptest::Segment{0, 0, 0, 2, 2}}, 1.0f}};
    std::vector<UInt32> stream = cliptest::BuildKeyStream(curves);
    cliptest::SetStream(clip.m_StreamedClip, stream, 2);
    ClipMuscleConstant* c = CreateClipMuscleConstant(&clip, MuscleClipAllocator());
    // The muscle slots cross over the clip's curves: muscle 2 reads curve 0 and the root's x reads
    // curve 1.
    c->m_IndexArray[42 + 2] = 0;
    c->m_IndexArray[7] = 1;
    // The window leaves out both ends of the ramp, so a delta taken over the whole clip would give
    // -1 for the muscle instead of -0.5.
    c->m_StartTime = 0.25f;
    c->m_StopTime = 0.75f;
    // Both calls read the mapping and the start and stop times, so those have to be set first.
    InitClipMuscleDeltaPose(*c);
    InitClipMuscleDeltaValues(*c);
    EXPECT_NEAR(c->m_DeltaPose.m_DoFArray[2], -0.5f, 1e-6f);
    EXPECT_NEAR(c->m_StartX.t.x, 2.5f, 1e-6f);
    // The root's x is 2 + 2 * 0.25 = 2.5 at the start and 2 + 2 * 0.75 = 3.5 at the stop, a
    // difference of -1.
    EXPECT_NEAR(c->m_DeltaPose.m_RootX.t.x, -1.0f, 1e-6f);
    // This array is indexed by the clip's curve, not by the muscle slot: entry 0 is the muscle's
    // ramp and entry 1 the root's x.
    EXPECT_NEAR(c->m_ValueArrayDelta[0].m_Start, 0.25f, 1e-6f);
    EXPECT_NEAR(c->m_ValueArrayDelta[1].m_Stop, 3.5f, 1e-6f);
    EXPECT_NEAR(GetRootStopX(*c).t.x, 3.5f, 1e-6f);
    EXPECT_NEAR(GetRootStartX(*c).t.x, 2.5f, 1e-6f);
    DestroyClipMuscleConstant(c, MuscleClipAllocator());
}

TEST(MuscleClip, CreationValuesAndFailedAllocations)
{
    // A clip without curves still gets a constant, with no value array behind it. Every slot
    // checked starts at -1, the mark for an unmapped curve.
    ConstantMuscleClip none({});
    ASSERT_NE(none.constant, nullptr);
    EXPECT_EQ(none.constant->m_ValueArrayCount, 0u);
    EXPECT_TRUE(none.constant->m_ValueArrayDelta.IsNull());
    EXPECT_EQ(none.constant->m_StopTime, 1.0f);
    EXPECT_TRUE(none.constant->m_KeepOriginalPositionY);
    EXPECT_FALSE(none.constant->m_KeepOriginalPositionXZ);
    EXPECT_EQ(none.constant->m_IndexArray[133], -1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(none.constant) % 16, 0u);
    EXPECT_FALSE(HasMotionCurves(*none.constant));
    EXPECT_FALSE(HasRootCurves(*none.constant));

    ConstantMuscleClip three({1, 2, 3});
    // Creation takes two allocations for this clip. Refusing the first tests a plain failure;
    // refusing the second tests that the block already obtained is given back, which is why m_Live
    // must be 0 in both cases.
    for (int failFrom : {0, 1})
    {
        CountingAllocator failing(failFrom);
        EXPECT_EQ(CreateClipMuscleConstant(&three.clip, failing), nullptr) << failFrom;
        EXPECT_EQ(failing.m_Live, 0) << failFrom;
    }
    // The limit is far above what creation asks for, so this run succeeds and checks that
    // destroying returns all the blocks through the same allocator.
    CountingAllocator counting(100);
    ClipMuscleConstant* c = CreateClipMuscleConstant(&three.clip, counting);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_ValueArrayCount, 3u);
    DestroyClipMuscleConstant(c, counting);
    EXPECT_EQ(counting.m_Live, 0);
    CountingAllocator nothing(0);
    EXPECT_EQ(CreateClipMuscleInput(nullptr, nothing), nullptr);
    ClipMuscleInput* input = CreateClipMuscleInput(nullptr, MuscleClipAllocator());
    EXPECT_EQ(input->m_TargetTime, 1.0f);
    EXPECT_EQ(input->m_Speed, 1.0f);
    DestroyClipMuscleInput(input, MuscleClipAllocator());
}

TEST(MuscleClip, LoaderCheckRefusesEachBrokenField)
{
    // Pass 0 breaks nothing and must be accepted; otherwise a check that refused everything would
    // pass the other five.
    for (int broken = 0; broken <= 5; ++broken)
    {
        // A new clip for each pass keeps one pass's damage out of the next.
        ConstantMuscleClip c({1, 2, 3});
        ClipMuscleConstant& k = *c.constant;
        // Index 2 is the last valid one for three curves, so pass 0 also shows that the upper
        // bound isn't set too low.
        k.m_IndexArray[50] = 2;
        switch (broken)
        {
        case 1:
            k.m_Clip = nullptr;
            break;
        case 2:
            k.m_IndexArray[7] = 3; // past the clip's curves
            break;
        case 3:
            // Unmapped slots hold -1 and are accepted in pass 0; -2 is the first value below that
            // and must be refused.
            k.m_IndexArray[7] = -2;
            break;
        case 4:
            // The count no longer agrees with the clip's three curves.
            k.m_ValueArrayCount = 2;
            break;
        case 5:
            // The count of constant curves stays at 3 while their data is null, so the check has
            // to look into the clip as well as the constant.
            c.clip.m_ConstantClip.data = nullptr; // the clip itself broken
            break;
        }
        EXPECT_EQ(IsClipMuscleConstantValid(k), broken == 0) << broken;
    }
}
