// The controller's merged value layout over its clips: shared slots, the
// constant transforms moved to the end with their values, each clip's map
// from slot to curve and the curves it needs, layer masks, the parameter map,
// and the clips refused because their curves and bindings disagree.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Testing/ControllerFixtures.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Keywords.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using namespace controllerfixtures;
using OrvikEngine::Animation::AnimationSetBindings;
using OrvikEngine::Animation::CreateAnimationSetBindings;
using OrvikEngine::Animation::DestroyAnimationSetBindings;

namespace
{
// The tests merge clips into one controller value layout with CreateAnimationSetBindings and check
// every part of the result by number. Clip() adds clips to a list, Build() makes a controller and
// the bindings for that list, and Slot(), Needed() and TransformPaths() read the outcome. All
// blocks come from a counting allocator, so TearDown can check that destroying the bindings gives
// each one back. A binding spans one curve for a float and three or four for a transform, and most
// expected indices follow from adding these up. The last test checks the sort order and the curve
// counts without the fixture.
const UInt32 kPosition = 1, kRotation = 2, kScale = 3;

// Engine blocks, counted while they live.
class CountingAllocator : public gaitrix::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t align) override
    {
        void* p = m_Engine.Allocate(size, align);
        if (p != nullptr)
            m_Live.insert(p);
        return p;
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        // erase returns 0 for a pointer that is not in the live set, so a double release or a
        // foreign pointer fails here.
        EXPECT_EQ(1u, m_Live.erase(pointer)) << "a block given back twice or never handed out";
        m_Engine.Deallocate(pointer);
    }
    size_t Live() const { return m_Live.size(); }

private:
    gaitrix::memory::GaitrixAllocator m_Engine{kMemTempAlloc};
    std::set<void*> m_Live;
};

// A missing array gives -100 for each entry, which cannot be mistaken for -1, the mark of a slot
// the clip does not animate.
std::vector<int> Indices(const SInt16* array, size_t count)
{
    std::vector<int> result;
    for (size_t i = 0; i < count; ++i)
        result.push_back(array != nullptr ? array[i] : -100);
    return result;
}

class AnimationSetBindingsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The bindings go before the clips because they point into clip data, such as the object
        // table. The pointer may be null here: the tabled constant test clears it before the
        // framework's own call.
        DestroyAnimationSetBindings(bindings, allocator);
        EXPECT_EQ(0u, allocator.Live()) << "the bindings kept blocks after their destruction";
        for (AnimationClip* clip : made)
            DestroySingleObject(clip);
    }
    // Position in the list is the clip's index in the animation set. made holds the clips to
    // destroy, while list only refers to them. The two counts let a test make a clip whose curves
    // do not agree with its bindings.
    AnimationClip* Clip(const std::vector<Curve>& curves, UInt32 extraCurves = 0, UInt32 curveCount = 0)
    {
        AnimationClip* clip = ProduceObject<AnimationClip>();
        FillClip(*clip, curves, extraCurves, curveCount);
        made.push_back(clip);
        list.push_back(PPtr<AnimationClip>(clip));
        return clip;
    }
    // By default there are no parameters and one layer with an empty mask. The result replaces the
    // bindings member without destroying the old one, so a test that builds twice must destroy the
    // first result itself or its blocks stay counted as live.
    const AnimationSetBindings& Build(std::initializer_list<UInt32> parameters = {},
                                      std::vector<std::vector<ControllerBuilder::MaskElement>> masks = {{}})
    {
        controller = builder.Build(parameters, masks);
        bindings = CreateAnimationSetBindings(controller, list, allocator);
        // A fatal assertion needs a function returning void, so this one cannot be fatal.
        EXPECT_NE(nullptr, bindings);
        return *bindings;
    }
    // The argument is a clip's index in the list; the arrays inside the result are indexed by
    // value slot.
    const gaitrix::animation::ClipBindings& Slot(int i) { return bindings->animationSet->m_ClipConstant[i].m_Bindings; }
    UInt32 Needed(int i) { return bindings->animationSet->m_ClipConstant[i].m_TotalUsedOptimizedCurveCount; }
    // Packs each binding as path * 10 + kind, in layout order: the rotation (2) of path 9 becomes
    // 92. It is unambiguous while kinds have one digit.
    std::vector<UInt32> TransformPaths()
    {
        std::vector<UInt32> paths;
        for (size_t i = 0; i < bindings->transformBindingCount; ++i)
            paths.push_back(bindings->transformBindings[i].path * 10 + bindings->transformBindings[i].kind);
        return paths;
    }

    // Creation and destruction must use this same allocator, or the live count means nothing.
    CountingAllocator allocator;
    ControllerBuilder builder;
    gaitrix::animation::ControllerConstant* controller = nullptr;
    dynamic_array<PPtr<AnimationClip>> list{kMemTempAlloc};
    AnimationSetBindings* bindings = nullptr;
    std::vector<AnimationClip*> made;
};

// In the first clip the float is curve 0 and the position curves 1 to 3; in the second the
// position is curves 0 to 2 and the rotation 3 to 6. The position of path 9 gets one slot, and
// each clip's map leads from it to that clip's own first curve.
TEST_F(AnimationSetBindingsTest, TwoClipsShareASlotAndPointAtTheirOwnCurves)
{
    Clip({Varying(FloatAt(5, 77)), Varying(TransformAt(9, kPosition))});
    Clip({Varying(TransformAt(9, kPosition)), Varying(TransformAt(9, kRotation))});
    const AnimationSetBindings& b = Build();
    ASSERT_EQ(2u, b.transformBindingCount);
    EXPECT_EQ(2u, b.transformBindingsNonConstantSize);
    EXPECT_EQ((std::vector<UInt32>{91, 92}), TransformPaths());
    EXPECT_EQ(1u, b.floatBindingCount);
    EXPECT_EQ((std::vector<int>{1}), Indices(Slot(0).m_PositionIndex, 1));
    EXPECT_EQ((std::vector<int>{-1}), Indices(Slot(0).m_QuaternionIndex, 1));
    EXPECT_EQ((std::vector<int>{0}), Indices(Slot(0).m_FloatIndex, 1));
    EXPECT_EQ((std::vector<int>{0}), Indices(Slot(1).m_PositionIndex, 1));
    EXPECT_EQ((std::vector<int>{3}), Indices(Slot(1).m_QuaternionIndex, 1));
    EXPECT_EQ((std::vector<int>{-1}), Indices(Slot(1).m_FloatIndex, 1));
    // No clip animates a scale, so there is no scale slot and no array for it.
    EXPECT_EQ(nullptr, Slot(0).m_ScaleIndex);
    EXPECT_EQ(4u, Needed(0));
    // Three position curves and four rotation curves.
    EXPECT_EQ(7u, Needed(1));
    // Layout: the float, then position and rotation, by path.
    const gaitrix::ValueArrayConstant& layout = *b.animationSet->m_DynamicFullValuesConstant;
    ASSERT_EQ(3u, layout.m_Count);
    // A float entry is identified by its attribute, a transform entry by its path.
    EXPECT_EQ(77u, layout.m_ValueArray[0].m_ID);
    EXPECT_EQ(UInt32(gaitrix::kValueTypeFloat), layout.m_ValueArray[0].m_Type);
    EXPECT_EQ(9u, layout.m_ValueArray[1].m_ID);
    EXPECT_EQ(UInt32(gaitrix::kValueTypePosition), layout.m_ValueArray[1].m_Type);
    EXPECT_EQ(UInt32(gaitrix::kValueTypeQuaternion), layout.m_ValueArray[2].m_Type);
    EXPECT_EQ(4, b.animationSet->m_IntegerRemapStride);
}

// Which transform bindings end up constant: (clip A's curves, clip B's
// curves, the expected transform order as path * 10 + kind, the expected
// varying count, the expected constant values).
struct ConstantCase
{
    const char* name;
    std::vector<Curve> a;
    std::vector<Curve> b;
    std::vector<UInt32> order;
    size_t nonConstant;
    std::vector<float> constants;
};

// Each row merges two clips. In the first, path 2 would sort before path 7, but its values are
// equal in both clips, so it moves to the end: 71, 21, with one varying binding and 0, 1, 0
// stored. One clip that streams the binding, or holds other values, keeps it in the varying part.
// A clip that lacks the binding does not. Since 0.0f == -0.0f, the negative zero row passes only
// if the bits are compared.
TEST_F(AnimationSetBindingsTest, ConstantTransformsGoLastOnlyWhenBitIdenticalInEveryClip)
{
    const std::vector<ConstantCase> cases = {
        {"identical in both",
         {Varying(TransformAt(7, kPosition)), Constant(TransformAt(2, kPosition), {0, 1, 0})},
         {Varying(TransformAt(7, kPosition)), Constant(TransformAt(2, kPosition), {0, 1, 0})},
         {71, 21},
         1,
         {0, 1, 0}},
        {"streamed in the other",
         {Varying(TransformAt(7, kPosition)), Constant(TransformAt(2, kPosition), {0, 1, 0})},
         {Varying(TransformAt(2, kPosition))},
         {21, 71},
         2,
         {}},
        {"other values",
         {Constant(TransformAt(2, kPosition), {0, 1, 0})},
         {Constant(TransformAt(2, kPosition), {0, 1, 0.5f})},
         {21},
         1,
         {}},
        {"negative zero is another value",
         {Constant(TransformAt(2, kScale), {0, 1, 0})},
         {Constant(TransformAt(2, kScale), {-0.0f, 1, 0})},
         {23},
         1,
         {}},
        {"animated by one clip only",
         {Varying(TransformAt(7, kRotation)), Constant(TransformAt(2, kRotation), {0, 0, 0, 1})},
         {Varying(TransformAt(7, kRotation))},
         {72, 22},
         1,
         {0, 0, 0, 1}},
    };
    for (const ConstantCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Clip(c.a);
        Clip(c.b);
        const AnimationSetBindings& b = Build();
        EXPECT_EQ(c.order, TransformPaths());
        EXPECT_EQ(c.nonConstant, b.transformBindingsNonConstantSize);
        EXPECT_EQ(c.constants, std::vector<float>(b.constantValues, b.constantValues + b.constantValueCount));
        // Called by hand so that each row checks for blocks left over. The containers and the
        // pointer must then be cleared: the framework calls TearDown once more after the test, and
        // the next row's clips must start again at index 0.
        TearDown();
        made.clear();
        list.clear();
        bindings = nullptr;
    }
}

// The constant position of path 2 sits in curves 3 to 5 and keeps its index in the map. Its value
// is stored with the bindings, though, so sampling can stop after the three varying curves of path
// 7.
TEST_F(AnimationSetBindingsTest, ConstantCurvesPastTheLastVaryingBindingAreNotNeeded)
{
    Clip({Varying(TransformAt(7, kPosition)), Constant(TransformAt(2, kPosition), {0, 1, 0})});
    Build();
    EXPECT_EQ((std::vector<int>{0, 3}), Indices(Slot(0).m_PositionIndex, 2));
    EXPECT_EQ(3u, Needed(0));
}

TEST_F(AnimationSetBindingsTest, MuscleCurvesTakeNoSlotButAdvanceTheCurveStarts)
{
    AnimationClip* clip = Clip({Varying(Muscle(400)), Varying(Muscle(401)), Varying(FloatAt(0, 55)), Varying(TransformAt(3, kScale))});
    // A muscle curve index raises the needed count past the bound curves.
    clip->m_MuscleClip->m_IndexArray[40] = 5;
    // Matches the span of the bindings, 1 + 1 + 1 + 3 curves, so the clip is not refused.
    clip->m_MuscleClip->m_Clip->m_StreamedClip.curveCount = 6;
    const AnimationSetBindings& b = Build();
    ASSERT_EQ(1u, b.floatBindingCount);
    EXPECT_EQ(55u, b.floatBindings[0].attribute);
    // The two muscle curves occupy curves 0 and 1, so the float starts at 2 and the scale at 3.
    EXPECT_EQ((std::vector<int>{2}), Indices(Slot(0).m_FloatIndex, 1));
    EXPECT_EQ((std::vector<int>{3}), Indices(Slot(0).m_ScaleIndex, 1));
    EXPECT_EQ(6u, Needed(0));
}

TEST_F(AnimationSetBindingsTest, ObjectCurvesGetTheirOwnSlotsAndTheClipsObjectTable)
{
    AnimationClip* clip = Clip({Varying(FloatAt(1, 10)), Varying(ObjectCurve(1, 20))});
    // The table is filled before Build because the bindings keep a pointer to its data; growing it
    // afterwards could move that data.
    clip->m_ClipBindingConstant.pptrCurveMapping.push_back(PPtr<Object>(clip));
    const AnimationSetBindings& b = Build();
    ASSERT_EQ(1u, b.pptrBindingCount);
    EXPECT_EQ(20u, b.pptrBindings[0].attribute);
    EXPECT_EQ((std::vector<int>{1}), Indices(Slot(0).m_IntIndex, 1));
    // The same address, not a copy: the clip has to outlive the bindings.
    EXPECT_EQ(clip->m_ClipBindingConstant.pptrCurveMapping.data(), Slot(0).m_IntegerRemap);
    EXPECT_EQ(1u, Slot(0).m_IntegerRemapCount);
    const gaitrix::ValueArrayConstant& layout = *b.animationSet->m_DynamicFullValuesConstant;
    ASSERT_EQ(2u, layout.m_Count);
    EXPECT_EQ(UInt32(gaitrix::kValueTypeInt), layout.m_ValueArray[1].m_Type);
}

// Parameter 111 has no curve and gets -1. Parameter 900 matches a float curve on the animator and
// gets that curve's slot. The found slots are checked by looking up their attribute, so the test
// does not depend on their exact numbers.
TEST_F(AnimationSetBindingsTest, AnimatedParametersMapToTheirFloatSlotsAndGravityWeightIsFound)
{
    const UInt32 gravity = gaitrix::CRCKey(gaitrix::eGravityWeight);
    Clip({Varying(FloatAt(0, 300)), Varying(FloatAt(0, 900, CLASS_Animator)), Varying(FloatAt(0, gravity, CLASS_Animator))});
    const AnimationSetBindings& b = Build({111, 900});
    const gaitrix::animation::AnimationSet& set = *b.animationSet;
    ASSERT_EQ(2u, set.m_AdditionalCount);
    EXPECT_EQ(-1, set.m_AdditionalIndexArray[0]);
    // Float slots are in map order: class 23 after class 95.
    const SInt32 slot = set.m_AdditionalIndexArray[1];
    ASSERT_GE(slot, 0);
    EXPECT_EQ(900u, b.floatBindings[slot].attribute);
    ASSERT_GE(set.m_GravityWeightIndex, 0);
    EXPECT_EQ(gravity, b.floatBindings[set.m_GravityWeightIndex].attribute);
}

TEST_F(AnimationSetBindingsTest, WithoutGravityWeightTheIndexStaysUnset)
{
    Clip({Varying(FloatAt(0, 300))});
    EXPECT_EQ(-1, Build().animationSet->m_GravityWeightIndex);
}

// The first layer has an empty mask and lets every value through. The second lists path 5 with
// weight 1 and path 6 with weight 0, so both values of path 5 pass and the rotation of path 6 does
// not. The float passes although its path 8 is not listed.
TEST_F(AnimationSetBindingsTest, LayerMasksEnableListedPathsIdZeroAndEveryFloat)
{
    Clip({Varying(FloatAt(8, 300)), Varying(TransformAt(0, kPosition)), Varying(TransformAt(5, kPosition)),
          Varying(TransformAt(6, kRotation)), Varying(TransformAt(5, kScale))});
    const AnimationSetBindings& b = Build({}, {{}, {{5, 1.0f}, {6, 0.0f}}});
    const gaitrix::animation::AnimationSet& set = *b.animationSet;
    ASSERT_EQ(2u, set.m_LayerCount);
    const gaitrix::ValueArrayMask& open = *set.m_DynamicValuesMaskArray[0];
    EXPECT_TRUE(open.m_PositionValues[0] && open.m_PositionValues[1] && open.m_QuaternionValues[0] && open.m_ScaleValues[0]);
    const gaitrix::ValueArrayMask& masked = *set.m_DynamicValuesMaskArray[1];
    EXPECT_TRUE(masked.m_FloatValues[0]);
    EXPECT_TRUE(masked.m_PositionValues[0]) << "the root's path (id 0)";
    EXPECT_TRUE(masked.m_PositionValues[1]);
    EXPECT_FALSE(masked.m_QuaternionValues[0]) << "listed with weight 0";
    EXPECT_TRUE(masked.m_ScaleValues[0]);
}

TEST_F(AnimationSetBindingsTest, EmptyListsAndMissingClips)
{
    const AnimationSetBindings& empty = Build();
    // The counts are unsigned, so one zero sum covers all four.
    EXPECT_EQ(0u, empty.floatBindingCount + empty.pptrBindingCount + empty.transformBindingCount + empty.constantValueCount);
    EXPECT_EQ(0u, empty.transformBindingsNonConstantSize);
    EXPECT_EQ(nullptr, empty.floatBindings);
    // The layout itself exists even for an empty list, with a count of 0.
    EXPECT_EQ(0u, empty.animationSet->m_DynamicFullValuesConstant->m_Count);
    // Destroyed here because the next Build overwrites the member.
    DestroyAnimationSetBindings(bindings, allocator);
    bindings = nullptr;

    // A null entry, an unknown object and a clip without a muscle clip.
    list.push_back(PPtr<AnimationClip>());
    PPtr<AnimationClip> unknown;
    unknown.SetInstanceID(987654);
    list.push_back(unknown);
    // Made without Clip() so that it has no muscle clip; it still goes into made for destruction.
    made.push_back(ProduceObject<AnimationClip>());
    list.push_back(PPtr<AnimationClip>(made.back()));
    Clip({Varying(TransformAt(1, kPosition))});
    const AnimationSetBindings& b = Build();
    // Clips that cannot be used keep their entry, so the index of each later clip is unchanged.
    ASSERT_EQ(4u, b.animationSet->m_ClipCount);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(nullptr, b.animationSet->m_ClipConstant[i].m_Clip);
        // A position slot does exist, thanks to the last clip, but an unusable clip gets no map at
        // all.
        EXPECT_EQ(nullptr, Slot(i).m_PositionIndex);
        EXPECT_EQ(0u, Needed(i));
        EXPECT_EQ(i, b.animationSet->m_ClipConstant[i].m_ClipIndex);
    }
    EXPECT_EQ((std::vector<int>{0}), Indices(Slot(3).m_PositionIndex, 1));
    EXPECT_EQ(nullptr, CreateAnimationSetBindings(nullptr, list, allocator));
}

TEST_F(AnimationSetBindingsTest, ClipsWhoseCurvesAndBindingsDisagreeTakeNoPart)
{
    // Bindings of 10 curves over 8, a clip of 32,768 curves, and bindings of
    // 3 curves over 4 sampled ones.
    Clip({Varying(TransformAt(1, kPosition)), Varying(TransformAt(1, kRotation)), Varying(TransformAt(1, kScale))}, 0, 8);
    // With its three bound curves this makes 32,768, one more than the largest value of the SInt16
    // used for curve indices.
    Clip({Varying(TransformAt(2, kPosition))}, 32768 - 3);
    AnimationClip* pastMuscle = Clip({Varying(TransformAt(3, kPosition))});
    // The clip has curves 0 to 2, so a muscle index of 3 lies past its end.
    pastMuscle->m_MuscleClip->m_IndexArray[10] = 3;
    Clip({Varying(TransformAt(5, kPosition))}, 1);
    Clip({Varying(TransformAt(4, kPosition))});
    LogCapture log;
    const AnimationSetBindings& b = Build();
    EXPECT_EQ(4, log.Count("is left out of the controller's bindings", LogCapture::kAnyType));
    // The clip with one extra curve samples 4 over a span of 3; the other refusals are expected to
    // give other reasons.
    EXPECT_EQ(1, log.Count("it samples more curves than its bindings span", LogCapture::kAnyType));
    // The refused clips leave no trace in the layout: the sole binding is the position of path 4.
    EXPECT_EQ((std::vector<UInt32>{41}), TransformPaths());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(nullptr, b.animationSet->m_ClipConstant[i].m_Clip);
        EXPECT_EQ(0u, Needed(i));
    }
    EXPECT_EQ((std::vector<int>{0}), Indices(Slot(4).m_PositionIndex, 1));
}

// Kinds 7 and 9 are no position, rotation or scale. Bindings sort by kind and then path, 11, 21,
// 12, 17, and the constant 29 goes to the end like any other constant transform.
TEST_F(AnimationSetBindingsTest, TransformBindingsOfAnotherKindTakeNoSlotButEnterTheListAndTheLayout)
{
    Clip({Varying(TransformAt(1, kPosition)), Varying(TransformAt(1, 7)), Varying(TransformAt(1, kRotation))});
    // Constant in the second clip, with the one value of its one curve.
    Clip({Varying(TransformAt(2, kPosition)), Constant(TransformAt(2, 9), {0.5f})});
    const AnimationSetBindings& b = Build();
    EXPECT_EQ((std::vector<UInt32>{11, 21, 12, 17, 29}), TransformPaths());
    EXPECT_EQ(4u, b.transformBindingsNonConstantSize);
    EXPECT_EQ(std::vector<float>{0.5f}, std::vector<float>(b.constantValues, b.constantValues + b.constantValueCount));
    // Their layout entries carry their path and no value type.
    const gaitrix::ValueArrayConstant& layout = *b.animationSet->m_DynamicFullValuesConstant;
    ASSERT_EQ(5u, layout.m_Count);
    // The index counts within one value type: the two positions get 0 and 1, and the rotation
    // starts again at 0.
    const struct
    {
        UInt32 id, type, index;
    } expected[] = {{1, gaitrix::kValueTypePosition, 0},
                    {2, gaitrix::kValueTypePosition, 1},
                    {1, gaitrix::kValueTypeQuaternion, 0},
                    {1, gaitrix::kValueTypeUnset, 0},
                    {2, gaitrix::kValueTypeUnset, 0}};
    for (UInt32 i = 0; i < 5; ++i)
    {
        EXPECT_EQ(expected[i].id, layout.m_ValueArray[i].m_ID) << i;
        EXPECT_EQ(expected[i].type, layout.m_ValueArray[i].m_Type) << i;
        EXPECT_EQ(expected[i].index, layout.m_ValueArray[i].m_Index) << i;
    }
    // Their curves still count: the rotation starts after the one of kind 7.
    EXPECT_EQ((std::vector<int>{0, -1}), Indices(Slot(0).m_PositionIndex, 2));
    // Three position curves and the single curve of kind 7 come first, so the rotation covers
    // curves 4 to 7 and the clip needs 8.
    EXPECT_EQ((std::vector<int>{4}), Indices(Slot(0).m_QuaternionIndex, 1));
    EXPECT_EQ(8u, Needed(0));
    EXPECT_EQ((std::vector<int>{-1, 0}), Indices(Slot(1).m_PositionIndex, 2));
    // The constant of kind 9 is curve 3, after the last varying one, so it is not needed.
    EXPECT_EQ(3u, Needed(1));
}

// The rows show which key outranks which. Among transforms kind comes before path, so the position
// of path 9 precedes the rotation of path 1. Class outranks the object flag, so object curves of
// class 23 precede numbers of class 114. A custom type outranks the path, so the custom row with
// path 0 follows the script rows with path 1. Script IDs compare as signed numbers, -5 before 3.
TEST(AnimationSetBindingOrder, TransformsFirstThenClassFlagsPathScriptAttribute)
{
    OrvikEngine::Animation::GenericBindingLayoutOrder less;
    // Each row is strictly before the next.
    GenericBinding script = FloatAt(1, 1, 114);
    script.script = -5;
    GenericBinding laterScript = script;
    laterScript.script = 3;
    GenericBinding custom = FloatAt(0, 0, 114);
    custom.customType = 2;
    GenericBinding objects = FloatAt(0, 0, 23);
    objects.isPPtrCurve = 1;
    const std::vector<GenericBinding> ordered = {
        TransformAt(9, kPosition),
        TransformAt(1, kRotation),
        TransformAt(0, kScale),
        FloatAt(9, 9, 1),
        FloatAt(0, 0, 23),
        objects,
        FloatAt(0, 0, 114),
        script,
        laterScript,
        custom,
    };
    for (size_t i = 0; i + 1 < ordered.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(less(ordered[i], ordered[i + 1]));
        // The reverse must be false as well: an ordering that called two different bindings equal
        // or mutually smaller would break a sort or a map built on it.
        EXPECT_FALSE(less(ordered[i + 1], ordered[i]));
    }
    EXPECT_EQ(4, OrvikEngine::Animation::GetCurveCountForBindingType(2));
    EXPECT_EQ(3, OrvikEngine::Animation::GetCurveCountForBindingType(3));
    EXPECT_EQ(1, OrvikEngine::Animation::GetCurveCountForBindingType(0));
    // A transform binding qualifies whatever its kind, here 5, while a float never moves to the
    // constant part.
    EXPECT_TRUE(OrvikEngine::Animation::DoesBindingSupportConstantCurveOptimization(TransformAt(0, 5)));
    EXPECT_FALSE(OrvikEngine::Animation::DoesBindingSupportConstantCurveOptimization(FloatAt(0, 1)));
}
} // namespace
