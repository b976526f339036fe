// The muscle clip blob's stored form through the writer and the three
// readers, and the clip check that refuses a blob sampling could not trust.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/MuscleClipTransfer.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

using gaitrix::ValueArrayConstant;
using gaitrix::ValueConstant;
using gaitrix::animation::Clip;
using gaitrix::animation::ClipMuscleConstant;
using gaitrix::animation::ValueDelta;
using gaitrix::memory::ChainedAllocator;

namespace
{
// The clip asset's way of holding its muscle clip.
struct ClipOwner
{
    ClipMuscleConstant* m_MuscleClip = nullptr;
    UInt32 m_MuscleClipSize = 0;
    ChainedAllocator m_Chain;
    bool m_Accepted = true;

    static const char* GetTypeString() { return "ClipOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_Accepted = TransferMuscleClip(m_MuscleClip, m_MuscleClipSize, m_Chain, transfer);
    }
};

UInt32 FloatWord(float value)
{
    UInt32 word;
    std::memcpy(&word, &value, 4);
    return word;
}

template <class T> T* Array(ChainedAllocator& chain, std::initializer_list<T> values)
{
    T* out = static_cast<T*>(chain.Allocate(values.size() * sizeof(T), alignof(T)));
    std::copy(values.begin(), values.end(), out);
    return out;
}

// One streamed curve (a key at 0, the end frame), one dense curve of two
// frames and one constant: three curves, each mapped and with its delta.
struct Fixture
{
    Fixture()
    {
        ChainedAllocator& chain = owner.m_Chain;
        ClipMuscleConstant* constant = new (chain.Allocate(sizeof(ClipMuscleConstant), 16)) ClipMuscleConstant();
        Clip* clip = new (chain.Allocate(sizeof(Clip), 8)) Clip();
        clip->m_StreamedClip.data = Array<UInt32>(chain, {FloatWord(0.0f), 1, 0, FloatWord(0.5f), FloatWord(-1.0f), FloatWord(2.0f),
                                                          FloatWord(3.0f), FloatWord(std::numeric_limits<float>::infinity()), 0});
        clip->m_StreamedClip.dataCount = 9;
        clip->m_StreamedClip.curveCount = 1;
        clip->m_DenseClip.m_FrameCount = 2;
        clip->m_DenseClip.m_CurveCount = 1;
        clip->m_DenseClip.m_SampleRate = 30.0f;
        clip->m_DenseClip.m_BeginTime = 0.25f;
        clip->m_DenseClip.m_SampleArray = Array<float>(chain, {1.0f, 2.0f});
        clip->m_DenseClip.m_SampleArrayCount = 2;
        clip->m_ConstantClip.data = Array<float>(chain, {5.0f});
        clip->m_ConstantClip.dataCount = 1;
        ValueArrayConstant* binding = new (chain.Allocate(sizeof(ValueArrayConstant), 8)) ValueArrayConstant();
        ValueConstant value;
        value.m_ID = 0xABCD1234u;
        value.m_TypeID = 7;
        value.m_Type = 1;
        value.m_Index = 2;
        binding->m_ValueArray = Array<ValueConstant>(chain, {value});
        binding->m_Count = 1;
        clip->m_Binding = binding;
        constant->m_Clip = clip;
        constant->m_ValueArrayDelta = Array<ValueDelta>(chain, {{3.0f, 4.0f}, {1.0f, 2.0f}, {5.0f, 5.0f}});
        constant->m_ValueArrayCount = 3;
        for (int i = 0; i < gaitrix::animation::kMuscleCurveCount; ++i)
            constant->m_IndexArray[i] = i % 4 - 1;
        constant->m_StartTime = 0.5f;
        constant->m_StopTime = 2.5f;
        constant->m_AverageSpeed = math::float4(1, 2, 3, 0);
        constant->m_DeltaPose.m_DoFArray[51] = 0.75f;
        constant->m_DeltaPose.m_RightHandPose.m_DoFArray[19] = -0.5f;
        constant->m_DeltaPose.m_GoalArray[3].m_HintWeightT = 0.125f;
        constant->m_LoopTime = true;
        constant->m_HeightFromFeet = true;
        constant->m_KeepOriginalPositionY = false;
        owner.m_MuscleClip = constant;
        owner.m_MuscleClipSize = 4096;
    }

    ClipOwner owner;
};

// The offset of the index array's count in a stream, after the size field,
// the pose, three transforms, the speed, the clip and six floats.
size_t IndexArrayOffset(size_t clipBytes)
{
    return 4 + 896 + 3 * 48 + 16 + clipBytes + 6 * 4;
}
const size_t kFixtureClipBytes = (4 + 9 * 4 + 4) + (16 + 4 + 2 * 4) + (4 + 4) + (4 + 16);
const size_t kEmptyClipBytes = 8 + 20 + 4 + 4;

// A record golden_writer.py --muscleclips wrote: the fixture's blob.
dynamic_array<UInt8> GoldenMuscleClip(const char* name)
{
    const std::string text = ReadFileContent(GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Animation/Tests/Data/" + name);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}

template <class T> size_t StreamedSize()
{
    T value;
    return WriteToBytes(value).size();
}
} // namespace

TEST(MuscleClipTransfer, RecordsTakeTheirStreamedSizes)
{
    EXPECT_EQ(StreamedSize<gaitrix::human::HumanPose>(), 896u);
    EXPECT_EQ(StreamedSize<gaitrix::human::HumanGoal>(), 76u);
    // 48 of the grab transform, 4 + 80 of the muscles, four floats.
    EXPECT_EQ(StreamedSize<gaitrix::hand::HandPose>(), 148u);
    EXPECT_EQ(StreamedSize<ValueConstant>(), 16u);
    EXPECT_EQ(ValueConstant().m_Type, 10u);
}

TEST(MuscleClipTransfer, AnOwnerWithoutAMuscleClipWritesADefaultOne)
{
    ClipOwner empty;
    const dynamic_array<UInt8> bytes = WriteToBytes(empty);
    // Ten flags and two bytes of padding end the blob.
    EXPECT_EQ(bytes.size(), IndexArrayOffset(kEmptyClipBytes) + 4 + 134 * 4 + 4 + 12);

    ClipOwner read;
    ReadFromBytes(read, bytes);
    ASSERT_TRUE(read.m_Accepted);
    ASSERT_NE(read.m_MuscleClip, nullptr);
    const ClipMuscleConstant& constant = *read.m_MuscleClip;
    EXPECT_EQ(constant.m_StopTime, 1.0f);
    EXPECT_TRUE(constant.m_KeepOriginalPositionY);
    EXPECT_FALSE(constant.m_LoopTime);
    for (SInt32 index : constant.m_IndexArray)
        EXPECT_EQ(index, -1);
    EXPECT_EQ(constant.m_ValueArrayCount, 0u);
    ASSERT_FALSE(constant.m_Clip.IsNull());
    const Clip& clip = *constant.m_Clip;
    EXPECT_EQ(clip.m_StreamedClip.dataCount, 0u);
    EXPECT_EQ(clip.m_StreamedClip.curveCount, 0u);
    EXPECT_EQ(clip.m_DenseClip.m_CurveCount, 0u);
    EXPECT_EQ(clip.m_ConstantClip.dataCount, 0u);
    ASSERT_FALSE(clip.m_Binding.IsNull());
    EXPECT_EQ(clip.m_Binding->m_Count, 0u);
    EXPECT_TRUE(WriteToBytes(read) == bytes);
}

TEST(MuscleClipTransfer, NativeSwappedAndTypeTreeReadsGiveTheSameBlob)
{
    Fixture fixture;
    const dynamic_array<UInt8> native = WriteToBytes(fixture.owner);
    EXPECT_EQ(native.size(), IndexArrayOffset(kFixtureClipBytes) + 4 + 134 * 4 + 4 + 3 * 8 + 12);
    // Three deltas are 4 + 24 bytes.
    ClipOwner empty;
    EXPECT_EQ(native.size() - WriteToBytes(empty).size(), (kFixtureClipBytes - kEmptyClipBytes) + 24);

    ClipOwner fromNative, fromSwapped, fromTree;
    ReadFromBytes(fromNative, native);
    const dynamic_array<UInt8> swapped = WriteToBytes<true>(fixture.owner);
    EXPECT_FALSE(swapped == native);
    ReadFromBytes<true>(fromSwapped, swapped);
    TypeTree tree;
    GenerateTree(fixture.owner, tree);
    SafeReadFromBytes(fromTree, tree, native);
    for (ClipOwner* read : {&fromNative, &fromSwapped, &fromTree})
    {
        ASSERT_TRUE(read->m_Accepted);
        EXPECT_TRUE(WriteToBytes(*read) == native);
    }
    const ClipMuscleConstant& constant = *fromSwapped.m_MuscleClip;
    EXPECT_EQ(constant.m_Clip->m_StreamedClip.data[3], FloatWord(0.5f));
    EXPECT_EQ(constant.m_Clip->m_Binding->m_ValueArray[0].m_ID, 0xABCD1234u);
    EXPECT_EQ(constant.m_DeltaPose.m_RightHandPose.m_DoFArray[19], -0.5f);
    EXPECT_TRUE(constant.m_HeightFromFeet);
}

TEST(MuscleClipTransfer, TheTypeTreeFlagsOnlyTheAlignment)
{
    Fixture fixture;
    TypeTree tree;
    GenerateTree(fixture.owner, tree);
    std::vector<TypeTreeIterator> pending = {tree.Root()};
    int flagged = 0;
    while (!pending.empty())
    {
        const TypeTreeIterator node = pending.back();
        pending.pop_back();
        const bool isRoot = std::strcmp(node.Type(), "ClipMuscleConstant") == 0;
        const bool isLast = std::strcmp(node.Name(), "m_HeightFromFeet") == 0;
        const UInt32 expected = isRoot ? 0x8000u : isLast ? 0x4000u : 0u;
        // The owner's node is the owner's affair.
        if (node.GetNodeIndex() != 0)
        {
            EXPECT_EQ(static_cast<UInt32>(node.GetNode()->m_MetaFlag), expected) << node.Name();
        }
        flagged += isRoot || isLast;
        if (isRoot)
        {
            EXPECT_EQ(node.GetNode()->m_Version, 2);
        }
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            pending.push_back(child);
    }
    EXPECT_EQ(flagged, 2);
}

TEST(MuscleClipTransfer, AStoredIndexArrayFillsAsManyEntriesAsItHolds)
{
    Fixture fixture;
    const dynamic_array<UInt8> full = WriteToBytes(fixture.owner);
    const size_t at = IndexArrayOffset(kFixtureClipBytes);
    SInt32 stored;
    std::memcpy(&stored, full.data() + at, 4);
    ASSERT_EQ(stored, 134);

    // Read whole, then again in place from data holding ten entries of 2.
    ClipOwner read;
    ReadFromBytes(read, full);
    ASSERT_TRUE(read.m_Accepted);
    dynamic_array<UInt8> ten(kMemTempAlloc);
    ten.assign(full.begin(), full.begin() + at);
    AppendRaw(ten, SInt32(10));
    for (int i = 0; i < 10; ++i)
        AppendRaw(ten, SInt32(2));
    ten.insert(ten.end(), full.begin() + at + 4 + 134 * 4, full.end());
    const ValueDelta* firstStorage = read.m_MuscleClip->m_ValueArrayDelta.Get();
    ReadFromBytes(read, ten);
    ASSERT_TRUE(read.m_Accepted);
    for (int i = 0; i < 134; ++i)
        EXPECT_EQ(read.m_MuscleClip->m_IndexArray[i], i < 10 ? 2 : i % 4 - 1) << i;
    // The second read put its arrays in fresh storage of the same chain; the
    // first read's stays there, unchanged.
    EXPECT_NE(read.m_MuscleClip->m_ValueArrayDelta.Get(), firstStorage);
    EXPECT_EQ(firstStorage[0].m_Start, 3.0f);
    EXPECT_EQ(read.m_MuscleClip->m_ValueArrayDelta[2].m_Stop, 5.0f);
}

TEST(MuscleClipTransfer, LoopTimeComesFromLoopBlendInVersionOneAndKeepsOneBit)
{
    Fixture fixture;
    fixture.owner.m_MuscleClip->m_LoopTime = false;
    fixture.owner.m_MuscleClip->m_LoopBlend = true;
    const dynamic_array<UInt8> bytes = WriteToBytes(fixture.owner);

    // An older layout: version 1, and no loop-time field of its own (its
    // byte is there under a name the reader does not look for).
    TypeTree tree;
    GenerateTree(fixture.owner, tree);
    std::vector<TypeTreeIterator> pending = {tree.Root()};
    while (!pending.empty())
    {
        const TypeTreeIterator node = pending.back();
        pending.pop_back();
        if (std::strcmp(node.Type(), "ClipMuscleConstant") == 0)
            tree.GetNodeMutable(node).m_Version = 1;
        if (std::strcmp(node.Name(), "m_LoopTime") == 0)
            tree.GetNodeMutable(node).m_NameStrOffset = tree.Root().GetNode()->m_NameStrOffset;
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            pending.push_back(child);
    }
    ClipOwner old;
    SafeReadFromBytes(old, tree, bytes);
    ASSERT_TRUE(old.m_Accepted);
    EXPECT_TRUE(old.m_MuscleClip->m_LoopTime);

    // A stored loop-time byte of 3 reads as 1.
    dynamic_array<UInt8> three = bytes;
    const size_t loopTime = three.size() - 12 + 1;
    three[loopTime] = 3;
    ClipOwner read;
    ReadFromBytes(read, three);
    ASSERT_TRUE(read.m_Accepted);
    unsigned char byte;
    std::memcpy(&byte, &read.m_MuscleClip->m_LoopTime, 1);
    EXPECT_EQ(byte, 1u);
}

// A blob sampling could not trust is refused, with one error, and the
// owner's chain released.
TEST(MuscleClipTransfer, ABlobFailingTheClipCheckIsRefused)
{
    struct Case
    {
        const char* name;
        void (*damage)(ClipMuscleConstant&);
    };
    const Case cases[] = {
        {"a key of a curve past the streamed curves", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.data[2] = 1; }},
        {"no end frame", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.dataCount = 7; }},
        {"dense curves without frames",
         [](ClipMuscleConstant& c)
         {
             c.m_Clip->m_DenseClip.m_FrameCount = 0;
             c.m_Clip->m_DenseClip.m_SampleArrayCount = 0;
         }},
        {"an index entry equal to the curve count", [](ClipMuscleConstant& c) { c.m_IndexArray[20] = 3; }},
    };
    {
        Fixture fixture;
        ClipOwner read;
        ReadFromBytes(read, WriteToBytes(fixture.owner));
        EXPECT_TRUE(read.m_Accepted);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        c.damage(*fixture.owner.m_MuscleClip);
        const dynamic_array<UInt8> bytes = WriteToBytes(fixture.owner);
        ClipOwner read;
        LogCapture log;
        ReadFromBytes(read, bytes);
        EXPECT_FALSE(read.m_Accepted);
        EXPECT_EQ(read.m_MuscleClip, nullptr);
        EXPECT_EQ(read.m_Chain.GetBlockCount(), 0u);
        EXPECT_EQ(log.Errors().size(), 1u);
    }
}

TEST(MuscleClipTransfer, ABlobTheReaderStopsOnIsRefusedWithOneError)
{
    Fixture fixture;
    dynamic_array<UInt8> bytes = WriteToBytes(fixture.owner);
    // The delta count, past every byte that is left.
    const size_t deltas = IndexArrayOffset(kFixtureClipBytes) + 4 + 134 * 4;
    SInt32 huge = 0x7FFFFFFF;
    std::memcpy(bytes.data() + deltas, &huge, 4);
    ClipOwner read;
    LogCapture log;
    ReadFromBytes(read, bytes);
    EXPECT_FALSE(read.m_Accepted);
    EXPECT_EQ(read.m_MuscleClip, nullptr);
    EXPECT_EQ(read.m_Chain.GetBlockCount(), 0u);
    EXPECT_EQ(log.Errors().size(), 1u);
}

// A second, independent writer's blob in both byte orders: the readers give
// the fixture's values and the engine's writer its bytes.
TEST(MuscleClipTransfer, TheGoldenMuscleClipsReadAsTheFixtureAndAreWrittenAlike)
{
    const dynamic_array<UInt8> little = GoldenMuscleClip("golden_muscle_clip_le.bin");
    const dynamic_array<UInt8> big = GoldenMuscleClip("golden_muscle_clip_be.bin");
    ASSERT_FALSE(little.empty());
    Fixture fixture;
    EXPECT_TRUE(WriteToBytes(fixture.owner) == little);
    EXPECT_TRUE(WriteToBytes<true>(fixture.owner) == big);

    ClipOwner fromLittle, fromBig;
    ReadFromBytes(fromLittle, little);
    ReadFromBytes<true>(fromBig, big);
    for (ClipOwner* read : {&fromLittle, &fromBig})
    {
        ASSERT_TRUE(read->m_Accepted);
        const ClipMuscleConstant& c = *read->m_MuscleClip;
        EXPECT_EQ(read->m_MuscleClipSize, 4096u);
        EXPECT_EQ(c.m_DeltaPose.m_DoFArray[51], 0.75f);
        EXPECT_EQ(c.m_DeltaPose.m_RightHandPose.m_DoFArray[19], -0.5f);
        EXPECT_EQ(c.m_DeltaPose.m_GoalArray[3].m_HintWeightT, 0.125f);
        EXPECT_EQ(c.m_DeltaPose.m_GoalArray[2].m_X.q.w, 1.0f);
        EXPECT_EQ(c.m_AverageSpeed.y, 2.0f);
        EXPECT_EQ(c.m_StopTime, 2.5f);
        const Clip& clip = *c.m_Clip;
        ASSERT_EQ(clip.m_StreamedClip.dataCount, 9u);
        EXPECT_EQ(clip.m_StreamedClip.data[6], FloatWord(3.0f));
        EXPECT_EQ(clip.m_StreamedClip.data[7], FloatWord(std::numeric_limits<float>::infinity()));
        EXPECT_EQ(clip.m_DenseClip.m_BeginTime, 0.25f);
        ASSERT_EQ(clip.m_DenseClip.m_SampleArrayCount, 2u);
        EXPECT_EQ(clip.m_DenseClip.m_SampleArray[1], 2.0f);
        ASSERT_EQ(clip.m_ConstantClip.dataCount, 1u);
        EXPECT_EQ(clip.m_ConstantClip.data[0], 5.0f);
        EXPECT_EQ(clip.m_Binding->m_ValueArray[0].m_Index, 2u);
        EXPECT_EQ(c.m_IndexArray[133], 0);
        EXPECT_EQ(c.m_ValueArrayDelta[1].m_Stop, 2.0f);
        EXPECT_TRUE(c.m_LoopTime);
        EXPECT_FALSE(c.m_KeepOriginalPositionY);
        EXPECT_TRUE(c.m_HeightFromFeet);
    }
}
