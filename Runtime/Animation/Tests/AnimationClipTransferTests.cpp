// The clip's stored form: the rotation lists under the compression rules and
// the leave-out flag, record sizes and alignment, both byte orders, the type
// tree, object references, and the upgrades of older layouts read through
// their type trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/MuscleClipTransfer.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/Keywords.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Testing/DescribedTypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

using OrvikEngine::Animation::GenericBinding;

namespace
{
// Streams the clip through its own virtual transfer into a temporary byte array. kSwap gives the
// byte order opposite to the host's. The stream holds bare values without field names, so whoever
// reads it needs the same flags and the same order. The clip is not const because writing can
// change it: a clip without a muscle clip has a default one afterwards.
template <bool kSwap = false> dynamic_array<UInt8> WriteClip(AnimationClip& clip, TransferInstructionFlags flags)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(flags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    clip.VirtualRedirectTransfer(write);
    // The array may be used only after this, since the cached writer sits between the transfer and
    // the memory.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Counterpart of WriteClip: kSwap and the flags must be those the bytes were written with, because
// the stream cannot say how it was laid out. Nothing is asserted here, so tests can hand in cut or
// altered data and judge the clip that results.
template <bool kSwap = false> void ReadClip(AnimationClip& clip, const dynamic_array<UInt8>& bytes, TransferInstructionFlags flags)
{
    MemoryCacheReader memory(bytes);
    StreamedBinaryRead<kSwap> read;
    CachedReader& reader = read.Init(flags);
    reader.InitRead(memory, 0, bytes.size());
    clip.VirtualRedirectTransfer(read);
    reader.End();
}

// Reads four bytes in the host's order, so the offsets and values only make sense on clips written
// without kSwap. There is no bounds check: at + 4 must not exceed the size.
UInt32 ReadU32(const dynamic_array<UInt8>& bytes, size_t at)
{
    UInt32 value;
    // Copied rather than cast, because the offset need not be aligned for a UInt32.
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Looks among the direct children only, not deeper, and gives the first match. An absent name
// gives a null iterator, so a caller must know the field exists before it calls GetNode() on the
// result.
TypeTreeIterator Child(TypeTreeIterator parent, const char* name)
{
    for (TypeTreeIterator i = parent.Children(); !i.IsNull(); i = i.Next())
        if (std::strcmp(i.Name(), name) == 0)
            return i;
    return TypeTreeIterator();
}

// Records the references a remapping visits and moves each by 100.
struct RecordingFunctor : InstanceIDFunctor
{
    // The returned ID replaces the reference in the object being remapped, so 12 becomes 112. With
    // IDs of 11 to 16 going in, the results never collide with an input, and a reference visited
    // twice would show up in seen as a value above 100.
    int GenerateInstanceID(int instanceID, TransferMetaFlags) override
    {
        seen.push_back(instanceID);
        return instanceID + 100;
    }
    // Kept in visiting order; the test sorts it before comparing.
    std::vector<int> seen;
};

// Owns the clips of one test. The tests reach into the clip's members directly and compare them
// with raw bytes, with a second clip read back, or with stored files.
class AnimationClipTransferTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : made)
            DestroySingleObject(object);
    }
    // Every clip is entered in made, so TearDown destroys it and the tests never do. Since made
    // holds pointers, the returned reference stays valid while further clips are created. The
    // default name is four characters long, which the byte offsets in several tests count on.
    AnimationClip& NewClip(const char* name = "Walk")
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
        clip->SetName(name);
        made.push_back(clip);
        return *clip;
    }
    // A clip with one curve of every kind, an event and a binding.
    AnimationClip& FullClip()
    {
        // With the name "Walk" the first list count lies at offset 12: 4 bytes of length, 4 of
        // text, 3 bools and 1 of padding. Tests that read or patch that offset break if the name
        // changes length.
        AnimationClip& clip = NewClip();
        QuaternionCurve rotation;
        rotation.path = "arm";
        rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
        // A unit quaternion, as 0.36 + 0.64 = 1. Both y and w are away from 0 and 1, so a lossy
        // packing has something to get wrong.
        rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0, 0.6f, 0, 0.8f)));
        clip.m_RotationCurves.push_back(rotation);
        Vector3Curve position;
        position.path = "arm";
        position.curve.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(1, 2, 3)));
        clip.m_PositionCurves.push_back(position);
        FloatCurve value;
        value.path = "arm";
        value.attribute = "m_Intensity";
        value.classID = 108;
        value.curve.AddKey(KeyframeTpl<float>(0.25f, 4));
        clip.m_FloatCurves.push_back(value);
        PPtrCurve swap;
        swap.path = "";
        swap.attribute = "m_Sprite";
        swap.classID = 212;
        // The clip refers to itself, which gives the key a real instance ID to compare after a
        // read without needing a second object.
        swap.curve.push_back(PPtrKeyframe{0.75f, PPtr<Object>(&clip)});
        clip.m_PPtrCurves.push_back(swap);
        AnimationEvent event;
        event.time = 0.5f;
        event.functionName = "Step";
        event.intParameter = 3;
        clip.m_Events.push_back(event);
        GenericBinding binding;
        binding.path = 7;
        binding.attribute = 2;
        binding.classID = 4;
        clip.m_ClipBindingConstant.genericBindings.push_back(binding);
        clip.m_SampleRate = 30;
        clip.m_WrapMode = 2;
        return clip;
    }

    std::vector<Object*> made;
};

// Checks fixed offsets at the head of the stream, first for an uncompressed clip with a
// five-letter name, then for a compressed one with a four-letter name.
TEST_F(AnimationClipTransferTest, ThreeBoolsAlignAndTheRotationListsFollowTheCompressionFlag)
{
    AnimationClip& clip = NewClip("Walks");
    clip.m_Legacy = true;
    dynamic_array<UInt8> bytes = WriteClip(clip, kNoTransferInstructionFlags);
    // "Walks": 4 + 5 bytes, 3 of padding; the bools and one zero byte.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(ReadU32(bytes, 0), 5u);
    // Or-ing the three bytes is zero only if each one is: 4 + 5 = 9 bytes are padded up to 12.
    EXPECT_EQ(bytes[9] | bytes[10] | bytes[11], 0);
    EXPECT_EQ(bytes[12], 1);
    EXPECT_EQ(bytes[13], 0);
    // Only m_Legacy was set above, so one of the two ones is a flag that a new clip already has
    // on.
    EXPECT_EQ(bytes[14], 1);
    EXPECT_EQ(bytes[15], 0);
    // No rotation curves, then an empty compressed list.
    EXPECT_EQ(ReadU32(bytes, 16), 0u);
    EXPECT_EQ(ReadU32(bytes, 20), 0u);

    AnimationClip& full = FullClip();
    // The flag moves the rotation curves from the plain list to the compressed one at write time;
    // m_RotationCurves in memory stays as it is.
    full.m_Compressed = true;
    bytes = WriteClip(full, kNoTransferInstructionFlags);
    // The compressed clip stores no plain rotation curves, then one record
    // whose path leads ("Walk" needs no padding).
    EXPECT_EQ(ReadU32(bytes, 12), 0u);
    // Offsets for "Walk": the plain count at 12, the compressed count at 16, then the first
    // record's path length at 20 and its three characters from 24.
    EXPECT_EQ(ReadU32(bytes, 16), 1u);
    EXPECT_EQ(ReadU32(bytes, 20), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 24, 3), "arm");

    AnimationClip& back = NewClip();
    ReadClip(back, bytes, kNoTransferInstructionFlags);
    // Reading unpacks the compressed records into m_RotationCurves, so code using the clip finds
    // its curves in the same place either way.
    ASSERT_EQ(back.m_RotationCurves.size(), 1u);
    EXPECT_EQ(back.m_RotationCurves[0].path, "arm");
    // Packing loses precision in the value, hence the tolerance, while the key time of 0.5 has to
    // come back exactly.
    EXPECT_NEAR(back.m_RotationCurves[0].curve.GetKey(1).value.y, 0.6f, 0.003f);
    EXPECT_EQ(back.m_RotationCurves[0].curve.GetKey(1).time, 0.5f);
}

TEST_F(AnimationClipTransferTest, TheLeaveOutFlagDropsTheCompressedField)
{
    AnimationClip& clip = FullClip();
    clip.m_Compressed = true;
    const dynamic_array<UInt8> full = WriteClip(clip, kNoTransferInstructionFlags);
    const dynamic_array<UInt8> without = WriteClip(clip, kLeaveOutCompressedCurves);
    EXPECT_LT(without.size(), full.size());
    // Only the field differs: the bytes after the empty rotation list are
    // those after the compressed list.
    AnimationClip& back = NewClip();
    // Filled beforehand so that the empty list checked below proves the read replaced the curves,
    // rather than leaving a new clip's empty list alone.
    back.m_RotationCurves = clip.m_RotationCurves;
    ReadClip(back, without, kLeaveOutCompressedCurves);
    // The flag itself is still stored, although no curves come with it: a compressed clip written
    // this way has neither a plain nor a compressed copy of its rotations.
    EXPECT_TRUE(back.m_Compressed);
    EXPECT_TRUE(back.m_RotationCurves.empty());
    // Positions and events lie behind the dropped field. They only come out right if the reader
    // skipped exactly what the writer left out.
    ASSERT_EQ(back.m_PositionCurves.size(), 1u);
    EXPECT_EQ(back.m_Events.size(), 1u);

    TypeTree tree;
    // The tree is built by the same transfer code under the same flag, so it has to lose the field
    // too; a tree that still named it would describe bytes that are not there.
    ProxyTransfer proxy(tree, kLeaveOutCompressedCurves, &clip, 0);
    clip.VirtualRedirectTransfer(proxy);
    EXPECT_TRUE(Child(tree.Root(), "m_CompressedRotationCurves").IsNull());
    EXPECT_FALSE(Child(tree.Root(), "m_RotationCurves").IsNull());
}

TEST_F(AnimationClipTransferTest, RecordsTakeTheirStoredSizes)
{
    AnimationClip& clip = FullClip();
    // Each later write adds one record to the same clip, so the difference between neighbouring
    // sizes is that record's stored size. The default muscle clip does not disturb this, as it is
    // already in the first measurement.
    const size_t base = WriteClip(clip, kNoTransferInstructionFlags).size();
    clip.m_ClipBindingConstant.genericBindings.push_back(GenericBinding());
    const size_t withBinding = WriteClip(clip, kNoTransferInstructionFlags).size();
    clip.m_PPtrCurves[0].curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>()});
    const size_t withKey = WriteClip(clip, kNoTransferInstructionFlags).size();
    clip.m_RotationCurves[0].curve.AddKey(KeyframeTpl<Quaternionf>(2, Quaternionf(0, 0, 0, 1)));
    const size_t withRotationKey = WriteClip(clip, kNoTransferInstructionFlags).size();
    // 24 is two 4-byte hashes, a 12-byte reference, the 2-byte class ID and two single bytes. An
    // object key is then a 4-byte time and such a reference, 16 in all, even when the reference is
    // null.
    EXPECT_EQ(withBinding - base, 24u);
    EXPECT_EQ(withKey - withBinding, 16u);
    // 4 bytes of time and three quaternions of 16 bytes: 4 + 48 = 52.
    EXPECT_EQ(withRotationKey - withKey, 52u);
}

TEST_F(AnimationClipTransferTest, BothByteOrdersReadBackEveryField)
{
    AnimationClip& clip = FullClip();
    const dynamic_array<UInt8> native = WriteClip(clip, kNoTransferInstructionFlags);
    const dynamic_array<UInt8> swapped = WriteClip<true>(clip, kNoTransferInstructionFlags);
    // Swapping reorders bytes within a value and must not change the layout, so both streams are
    // equally long.
    EXPECT_EQ(native.size(), swapped.size());
    for (int order = 0; order < 2; ++order)
    {
        AnimationClip& back = NewClip();
        if (order == 0)
            ReadClip(back, native, kNoTransferInstructionFlags);
        else
            ReadClip<true>(back, swapped, kNoTransferInstructionFlags);
        ASSERT_EQ(back.m_RotationCurves.size(), 1u);
        // Exact equality is right here because the clip is not compressed and its rotations are
        // stored as plain floats.
        EXPECT_EQ(back.m_RotationCurves[0].curve.GetKey(1).value, Quaternionf(0, 0.6f, 0, 0.8f));
        ASSERT_EQ(back.m_PositionCurves.size(), 1u);
        EXPECT_EQ(back.m_PositionCurves[0].curve.GetKey(0).value, Vector3f(1, 2, 3));
        ASSERT_EQ(back.m_FloatCurves.size(), 1u);
        EXPECT_EQ(back.m_FloatCurves[0].attribute, "m_Intensity");
        EXPECT_EQ(back.m_FloatCurves[0].classID, 108);
        // Evaluated at the time of the curve's only key, so the result is that key's value without
        // interpolation.
        EXPECT_EQ(back.m_FloatCurves[0].curve.Evaluate(0.25f), 4.0f);
        ASSERT_EQ(back.m_PPtrCurves.size(), 1u);
        EXPECT_EQ(back.m_PPtrCurves[0].curve[0].value.GetInstanceID(), clip.GetInstanceID());
        EXPECT_EQ(back.m_SampleRate, 30.0f);
        EXPECT_EQ(back.m_WrapMode, 2);
        ASSERT_EQ(back.m_Events.size(), 1u);
        EXPECT_EQ(back.m_Events[0].functionName, "Step");
        EXPECT_EQ(back.m_Events[0].intParameter, 3);
        ASSERT_EQ(back.m_ClipBindingConstant.genericBindings.size(), 1u);
        EXPECT_EQ(back.m_ClipBindingConstant.genericBindings[0].path, 7u);
        EXPECT_EQ(back.m_ClipBindingConstant.genericBindings[0].classID, 4);
        // A clip written without a muscle clip stores a default one.
        EXPECT_NE(back.m_MuscleClip, nullptr);
        // The list is allocated for its stored count exactly; growing it by repeated appends could
        // leave spare capacity.
        EXPECT_EQ(back.m_FloatCurves.capacity(), 1u);
    }
    // The writer gave the source clip its default muscle clip too.
    EXPECT_NE(clip.m_MuscleClip, nullptr);
}

// Pins the numbers that stored trees carry. The root version matters most: reading through a tree
// uses it to choose the upgrades, so raising it changes how existing data is treated.
TEST_F(AnimationClipTransferTest, TheTypeTreeCarriesVersionsAndFlags)
{
    AnimationClip& clip = FullClip();
    TypeTree tree;
    GenerateObjectTree(clip, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "AnimationClip");
    EXPECT_EQ(root.GetNode()->m_Version, 6);
    EXPECT_EQ(root.GetNode()->m_MetaFlag, 0x8000u);
    EXPECT_EQ(Child(root, "m_UseHighQualityCurve").GetNode()->m_MetaFlag, 0x4010u);
    EXPECT_EQ(Child(root, "m_Compressed").GetNode()->m_MetaFlag, 0x10u);
    // The muscle clip has a version of its own, separate from the clip's 6 on the root.
    EXPECT_EQ(Child(root, "m_MuscleClip").GetNode()->m_Version, 2);
    // Masked, so only this one bit is fixed and the others may differ.
    EXPECT_EQ(Child(root, "m_FloatCurves").GetNode()->m_MetaFlag & 1u, 1u);
}

TEST_F(AnimationClipTransferTest, RemappingVisitsEveryObjectReference)
{
    AnimationClip& clip = FullClip();
    // Six kinds of reference get six different IDs, so a field the remapping misses shows as a gap
    // in the sorted list. The binding's script is the odd one: it is a plain integer in memory,
    // yet it has to be visited and rewritten like a PPtr.
    clip.m_FloatCurves[0].script = PPtr<MonoScript>(11);
    clip.m_ClipBindingConstant.genericBindings[0].script = 12;
    clip.m_ClipBindingConstant.pptrCurveMapping.push_back(PPtr<Object>(13));
    clip.m_Events[0].objectReferenceParameter = PPtr<Object>(14);
    clip.m_PPtrCurves[0].script = PPtr<MonoScript>(15);
    clip.m_PPtrCurves[0].curve[0].value = PPtr<Object>(16);
    RecordingFunctor functor;
    RemapPPtrTransfer remap(kNoTransferInstructionFlags, true);
    remap.SetGenerateIDFunctor(&functor);
    clip.VirtualRedirectTransfer(remap);
    std::vector<int> seen = functor.seen;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(clip.m_ClipBindingConstant.genericBindings[0].script, 112);
    EXPECT_EQ(clip.m_Events[0].objectReferenceParameter.GetInstanceID(), 114);
}
} // namespace

namespace
{
// A clip as older layouts stored it: the version, an optional animation type
// and compressed list, the compression flag under either name, and a muscle
// clip whose value constants name its curves.
struct OldClip
{
    // The version chooses the upgrades on reading. The store switches below decide which fields
    // exist in the data, and the tests combine both to imitate a given layout.
    int version = 4;
    OrvikStr name = "Old";
    bool storeLegacy = false, legacy = false;
    bool storeAnimationType = false;
    int animationType = 2;
    bool compressed = false, oldCompressionName = false, storeCompressedList = true;
    AnimationClip::QuaternionCurves rotations;
    AnimationClip::CompressedQuaternionCurves compressedCurves;
    AnimationClip::FloatCurves floats;
    // Provides the memory of the muscle clip and of what hangs on it, so an OldClip has to live
    // until its bytes are written.
    gaitrix::memory::ChainedAllocator chain{4096};
    // While this is null, neither the muscle clip nor its size is written or entered in the tree.
    gaitrix::animation::ClipMuscleConstant* muscleClip = nullptr;
    UInt32 muscleClipSize = 0;

    // The tree's root carries the type name of the real clip, so the data passes for an
    // AnimationClip.
    static const char* GetTypeString() { return "AnimationClip"; }
    // Runs twice for one read, once to build the tree and once to write the bytes. Both runs take
    // the same branches only if the switches stay unchanged in between; otherwise the tree would
    // describe other data.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        if (storeLegacy)
            transfer.Transfer(legacy, "m_Legacy");
        // The name goes into the tree only and the stored bool is the same byte, so the two
        // spellings differ solely in what the reader has to match.
        transfer.Transfer(compressed, oldCompressionName ? "m_UseCompression" : "m_Compressed");
        // One or two bools may precede this, depending on storeLegacy; the padding puts the
        // rotation count on a four-byte boundary in either case.
        transfer.Align();
        transfer.Transfer(rotations, "m_RotationCurves");
        if (storeCompressedList)
            transfer.Transfer(compressedCurves, "m_CompressedRotationCurves");
        transfer.Transfer(floats, "m_FloatCurves");
        if (storeAnimationType)
            transfer.Transfer(animationType, "m_AnimationType");
        if (muscleClip != nullptr)
            TransferMuscleClip(muscleClip, muscleClipSize, chain, transfer);
    }

    // The path stays empty and there is a single key, since the upgrades under test go by
    // attribute and class ID.
    void AddFloat(const char* attribute, int classID)
    {
        FloatCurve curve;
        curve.attribute = attribute;
        curve.classID = classID;
        curve.curve.AddKey(KeyframeTpl<float>(0, 1));
        floats.push_back(curve);
    }
};

// Writes the old clip together with its own tree and reads both into the given clip. Fields are
// matched by name through the tree, so a field the old layout lacks leaves the target's value to
// the upgrade code or as it was.
AnimationClip& ReadOld(OldClip& old, AnimationClip& clip)
{
    AnimationClip::InitializeClass();
    TypeTree tree;
    GenerateTree(old, tree);
    const dynamic_array<UInt8> bytes = WriteToBytes(old);
    SafeReadObjectFromBytes(clip, tree, bytes);
    return clip;
}
} // namespace

TEST_F(AnimationClipTransferTest, OldRootMotionCurvesAreRenamedUnlessTheClipIsHuman)
{
    gaitrix::animation::InitializeMuscleClipTables();
    // The first row is the one that is renamed. Each of the others changes a single condition, a
    // human clip, another class ID or the current version, and each alone is enough to keep the
    // name.
    const struct
    {
        int version;
        bool human;
        int classID;
        const char* expected;
    } cases[] = {
        {4, false, 95, "RootQ.w"},
        {4, true, 95, "MotionQ.w"},
        {4, false, 108, "MotionQ.w"},
        {6, false, 95, "MotionQ.w"},
    };
    for (const auto& c : cases)
    {
        OldClip old;
        old.version = c.version;
        // Added first, so it is the curve at index 0 that is checked below.
        old.AddFloat("MotionQ.w", c.classID);
        // A single curve named after a muscle is enough to make the clip count as human.
        if (c.human)
            old.AddFloat("LeftHand.Thumb.1 Stretched", 95);
        AnimationClip& clip = ReadOld(old, NewClip());
        ASSERT_FALSE(clip.m_FloatCurves.empty());
        EXPECT_EQ(clip.m_FloatCurves[0].attribute, c.expected) << c.version << " " << c.human << " " << c.classID;
        // Every reader leaves a muscle clip.
        EXPECT_NE(clip.m_MuscleClip, nullptr);
    }
}

TEST_F(AnimationClipTransferTest, TheAnimationTypeOfOldDataSetsLegacy)
{
    // In version 5 the animation type decides: a stored type of 2 means not legacy, and no type at
    // all means legacy. In version 6 the stored flag is simply taken over.
    const struct
    {
        int version;
        bool storeType, storeLegacy, legacy;
        bool expected;
    } cases[] = {
        {5, true, false, false, false}, // type 2
        {5, false, false, false, true},
        {6, false, true, false, false},
        {6, false, true, true, true},
    };
    for (const auto& c : cases)
    {
        OldClip old;
        old.version = c.version;
        old.storeAnimationType = c.storeType;
        old.storeLegacy = c.storeLegacy;
        old.legacy = c.legacy;
        AnimationClip& clip = NewClip();
        // Starts from the opposite of the expected value, so a read that leaves the field alone
        // fails in every row.
        clip.m_Legacy = !c.expected;
        ReadOld(old, clip);
        EXPECT_EQ(clip.m_Legacy, c.expected) << c.version << " " << c.storeType;
    }
}

TEST_F(AnimationClipTransferTest, TheOldCompressionNameAndAMissingCompressedListAreRead)
{
    OldClip old;
    old.version = 6;
    old.compressed = true;
    old.oldCompressionName = true;
    // The clip claims to be compressed, but its tree has no compressed list to take the rotations
    // from.
    old.storeCompressedList = false;
    AnimationClip& clip = NewClip();
    QuaternionCurve kept;
    kept.path = "kept";
    // The stored plain list is empty, yet this curve has to survive: for a compressed clip without
    // a compressed list, the empty plain list must not wipe out what the clip holds.
    clip.m_RotationCurves.push_back(kept);
    ReadOld(old, clip);
    EXPECT_TRUE(clip.m_Compressed);
    ASSERT_EQ(clip.m_RotationCurves.size(), 1u);
    EXPECT_EQ(clip.m_RotationCurves[0].path, "kept");
}

TEST_F(AnimationClipTransferTest, DataWithoutAMuscleClipLoadsSilentlyWithADefaultOne)
{
    // Neither "m_MuscleClipSize" nor "m_MuscleClip" is in the stored tree.
    OldClip old;
    old.version = 6;
    old.AddFloat("m_Intensity", 108);
    AnimationClip& clip = NewClip();
    // Has to exist before the read, or messages logged during it would be missed.
    LogCapture log;
    ReadOld(old, clip);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    ASSERT_EQ(clip.m_FloatCurves.size(), 1u);
    ASSERT_NE(clip.m_MuscleClip, nullptr);
    const gaitrix::animation::ClipMuscleConstant& muscle = *clip.m_MuscleClip;
    EXPECT_TRUE(muscle.m_Clip.IsNull());
    EXPECT_EQ(muscle.m_StopTime, 1.0f);
    EXPECT_EQ(muscle.m_ValueArrayCount, 0u);
    EXPECT_TRUE(muscle.m_KeepOriginalPositionY);
    // In a default clip every index is -1, so a lookup finds no value; zeros would all point at
    // the first entry.
    EXPECT_TRUE(std::all_of(std::begin(muscle.m_IndexArray), std::end(muscle.m_IndexArray), [](SInt32 i) { return i == -1; }));
    // The size describes stored data, so it stays 0 for a muscle clip that was made rather than
    // read.
    EXPECT_EQ(clip.m_MuscleClipSize, 0u);
}

TEST_F(AnimationClipTransferTest, OldValueConstantsBecomeGenericBindings)
{
    using namespace gaitrix;
    OldClip old;
    old.version = 6;
    // Built by placement new in the old clip's chain, which must outlive every pointer set below.
    // Nothing here is deleted singly.
    animation::ClipMuscleConstant* constant =
        new (old.chain.Allocate(sizeof(animation::ClipMuscleConstant), 16)) animation::ClipMuscleConstant();
    animation::Clip* core = new (old.chain.Allocate(sizeof(animation::Clip), 16)) animation::Clip();
    ValueArrayConstant* values = new (old.chain.Allocate(sizeof(ValueArrayConstant), 16)) ValueArrayConstant();
    ValueConstant* entries = static_cast<ValueConstant*>(old.chain.Allocate(sizeof(ValueConstant) * 11, 16));
    const eString kinds[] = {ePositionX,   ePositionY,   ePositionZ, eQuaternionX, eQuaternionY,
                             eQuaternionZ, eQuaternionW, eScaleX,    eScaleY,      eScaleZ};
    // Entries 0 to 9 get the IDs 500 to 509 and the hash of a transform component's name as their
    // type. Entry 10 gets ID 900 and a type that matches none of those, so it is treated as a
    // muscle value.
    for (int i = 0; i < 11; ++i)
    {
        new (&entries[i]) ValueConstant();
        entries[i].m_ID = i < 10 ? 500 + i : 900;
        entries[i].m_TypeID = i < 10 ? CRCKey(kinds[i]) : 1234;
    }
    values->m_Count = 11;
    values->m_ValueArray = entries;
    core->m_Binding = values;
    constant->m_Clip = core;
    old.muscleClip = constant;
    AnimationClip& clip = ReadOld(old, NewClip());
    ASSERT_NE(clip.m_MuscleClip, nullptr);
    const dynamic_array<GenericBinding>& bindings = clip.m_ClipBindingConstant.genericBindings;
    ASSERT_EQ(bindings.size(), 4u);
    // Eleven constants shrink to four bindings. The components of one transform property become
    // one binding whose path is the ID of the first: 500 for the position, 503 for the rotation,
    // 507 for the scale, with attributes 1, 2 and 3. The last constant keeps no path; its ID 900
    // becomes the attribute, on class 95.
    const struct
    {
        UInt32 path, attribute;
        int classID;
    } expected[] = {{500, 1, 4}, {503, 2, 4}, {507, 3, 4}, {0, 900, 95}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(bindings[i].path, expected[i].path) << i;
        EXPECT_EQ(bindings[i].attribute, expected[i].attribute) << i;
        EXPECT_EQ(bindings[i].classID, expected[i].classID) << i;
        EXPECT_EQ(bindings[i].script, 0);
    }
}

TEST_F(AnimationClipTransferTest, AStoredCountBeyondTheDataIsRefusedBeforeAnyAllocation)
{
    AnimationClip& clip = FullClip();
    dynamic_array<UInt8> bytes = WriteClip(clip, kNoTransferInstructionFlags);
    // Makes sure offset 12 really is the rotation count, with its one curve, before it is
    // overwritten.
    ASSERT_EQ(ReadU32(bytes, 12), 1u);
    // About 134 million curves, far more than the remaining bytes could hold. The reader has to
    // compare the count with the data left instead of reserving room for it.
    const UInt32 huge = 0x08000000;
    std::memcpy(bytes.data() + 12, &huge, 4);
    AnimationClip& back = NewClip();
    LogCapture log;
    ReadClip(back, bytes, kNoTransferInstructionFlags);
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_TRUE(back.m_RotationCurves.empty());
    // The muscle clip the reader could not read is a default one.
    EXPECT_NE(back.m_MuscleClip, nullptr);
}

namespace
{
// Uses ASSERT for the sizes, which requires a void function and returns from this helper only; the
// calling test goes on. Without those early returns the loops would index past the end of the
// shorter list.
template <class Curve> void ExpectSameCurves(const AnimationClip::CurveVector<Curve>& a, const AnimationClip::CurveVector<Curve>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(a[i].path, b[i].path) << i;
        const auto& keys = a[i].curve.GetKeys();
        ASSERT_EQ(keys.size(), b[i].curve.GetKeys().size()) << i;
        if (!keys.empty())
        {
            // Comparing raw bytes covers every member of the key, tangents included, and is
            // stricter than float equality. The check for empty keys around it keeps possibly null
            // data pointers away from memcmp.
            EXPECT_EQ(std::memcmp(keys.data(), b[i].curve.GetKeys().data(), keys.size() * sizeof(keys[0])), 0) << i;
        }
        EXPECT_EQ(a[i].curve.GetPreInfinityInternal(), b[i].curve.GetPreInfinityInternal()) << i;
        EXPECT_EQ(a[i].curve.GetPostInfinityInternal(), b[i].curve.GetPostInfinityInternal()) << i;
        // Has to be decided at compile time, because the vector and quaternion curves have no
        // attribute, class ID or script to compare.
        if constexpr (std::is_same_v<Curve, FloatCurve>)
        {
            EXPECT_EQ(a[i].attribute, b[i].attribute) << i;
            EXPECT_EQ(a[i].classID, b[i].classID) << i;
            EXPECT_EQ(a[i].script.GetInstanceID(), b[i].script.GetInstanceID()) << i;
        }
    }
}
} // namespace

// The native reader builds the clip's curve lists its own way; cut anywhere,
// they are the lists its plain array reading makes of the same bytes, count
// by count and field by field.
TEST_F(AnimationClipTransferTest, CutDataReadsTheCurvesAsPlainListsRead)
{
    AnimationClip& clip = FullClip();
    // The added curves have 2, 5 and 8 keys, so cuts fall into records of different lengths and a
    // reader that assumes equal ones is caught.
    for (int c = 0; c < 3; ++c)
    {
        FloatCurve value;
        value.path = "arm/hand";
        value.attribute = "m_Weight";
        value.classID = 114;
        value.script = PPtr<MonoScript>(c + 1);
        for (int k = 0; k < 2 + 3 * c; ++k)
            value.curve.AddKey(KeyframeTpl<float>(0.1f * static_cast<float>(k), static_cast<float>(c - k)));
        value.curve.SetPostInfinity(kWrapModeRepeat);
        clip.m_FloatCurves.push_back(value);
    }
    // Gives the scale list content, so the data has something to cut there as well.
    clip.m_ScaleCurves = clip.m_PositionCurves;
    const dynamic_array<UInt8> bytes = WriteClip(clip, kNoTransferInstructionFlags);
    // Takes in the messages that cut data provokes; this test compares lists and does not check
    // the log.
    LogCapture log;
    // Starts with no data at all, so cuts fall inside the name, the counts, the keys and
    // everything behind the curves.
    for (size_t cut = 0; cut <= bytes.size(); cut += 2)
    {
        SCOPED_TRACE(cut);
        dynamic_array<UInt8> part(bytes.begin(), bytes.begin() + cut, kMemTempAlloc);
        AnimationClip& back = NewClip();
        ReadClip(back, part, kNoTransferInstructionFlags);
        // The clip's fields up to its lists, read one by one.
        MemoryCacheReader memory(part);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, part.size());
        OrvikStr name;
        bool flags[3];
        AnimationClip::QuaternionCurves rotations;
        AnimationClip::CompressedQuaternionCurves compressed;
        AnimationClip::Vector3Curves positions, scales;
        AnimationClip::FloatCurves floats;
        // These calls have to follow the clip's own field order exactly. The names play no part in
        // a streamed read, which is why all three bools can go by "flag".
        read.Transfer(name, "m_Name");
        for (bool& flag : flags)
            read.Transfer(flag, "flag");
        read.Align();
        read.Transfer(rotations, "m_RotationCurves");
        // Empty for this clip, but its count is stored all the same and has to be consumed before
        // the positions.
        read.Transfer(compressed, "m_CompressedRotationCurves");
        read.Transfer(positions, "m_PositionCurves");
        read.Transfer(scales, "m_ScaleCurves");
        read.Transfer(floats, "m_FloatCurves");
        reader.End();
        ExpectSameCurves(back.m_RotationCurves, rotations);
        ExpectSameCurves(back.m_PositionCurves, positions);
        ExpectSameCurves(back.m_ScaleCurves, scales);
        ExpectSameCurves(back.m_FloatCurves, floats);
        if (cut == bytes.size())
        {
            // One curve from FullClip and three added here. Without this check, two readers that
            // both gave nothing would still agree.
            ASSERT_EQ(back.m_FloatCurves.size(), 4u);
        }
    }
}

// The loaded key arrays of a list lie in one block of the clip's; a curve
// changed afterwards takes its keys out and the others keep theirs.
TEST_F(AnimationClipTransferTest, LoadedKeyArraysShareOneBlockUntilACurveGrows)
{
    AnimationClip& clip = NewClip();
    for (int c = 0; c < 3; ++c)
    {
        FloatCurve value;
        value.attribute = "m_Value";
        // The values are 0 to 2, 10 to 12 and 20 to 22, so each tells which curve and key it came
        // from.
        for (int k = 0; k < 3; ++k)
            value.curve.AddKey(KeyframeTpl<float>(static_cast<float>(k), static_cast<float>(10 * c + k)));
        clip.m_FloatCurves.push_back(value);
    }
    AnimationClip& back = NewClip();
    ReadClip(back, WriteClip(clip, kNoTransferInstructionFlags), kNoTransferInstructionFlags);
    ASSERT_EQ(back.m_FloatCurves.size(), 3u);
    for (int c = 0; c < 3; ++c)
    {
        // The array only refers to memory that the clip holds, so the keys are usable no longer
        // than the clip keeps that block.
        EXPECT_FALSE(back.m_FloatCurves[c].curve.GetKeys().owns_data());
        if (c > 0)
        {
            // Three keys further on means the arrays touch, with no gap between one curve's last
            // key and the next one's first.
            EXPECT_EQ(back.m_FloatCurves[c].curve.GetKeys().data(), back.m_FloatCurves[c - 1].curve.GetKeys().data() + 3);
        }
    }
    // The slot behind this curve's third key is the first key of curve 2. Growing in place would
    // overwrite it, so the keys have to move to memory of their own; curve 2 still starting with
    // 20 shows that they did.
    back.m_FloatCurves[1].curve.AddKey(KeyframeTpl<float>(5.0f, 99.0f));
    // Changes a key without changing the count, so this one may be written straight into the
    // shared block.
    back.m_FloatCurves[0].curve.GetKeys()[2].value = -1.0f;
    EXPECT_TRUE(back.m_FloatCurves[1].curve.GetKeys().owns_data());
    ASSERT_EQ(back.m_FloatCurves[1].curve.GetKeyCount(), 4);
    EXPECT_EQ(back.m_FloatCurves[1].curve.GetKey(2).value, 12.0f);
    EXPECT_EQ(back.m_FloatCurves[1].curve.GetKey(3).value, 99.0f);
    EXPECT_EQ(back.m_FloatCurves[0].curve.GetKey(2).value, -1.0f);
    EXPECT_EQ(back.m_FloatCurves[2].curve.GetKey(0).value, 20.0f);
    // Read again, the clip's lists are the new data's.
    ReadClip(back, WriteClip(clip, kNoTransferInstructionFlags), kNoTransferInstructionFlags);
    // The grown array and the edited key both give way to the stored data: three keys again, and 2
    // instead of -1.
    EXPECT_EQ(back.m_FloatCurves[1].curve.GetKeyCount(), 3);
    EXPECT_EQ(back.m_FloatCurves[0].curve.GetKey(2).value, 2.0f);
}

namespace
{
// Loads any file of the test data folder as bytes, text files included. Callers check for an empty
// result, so a missing file fails as such and not as a clip that reads wrongly.
dynamic_array<UInt8> GoldenClip(const char* name)
{
    const std::string text = ReadFileContent(GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Animation/Tests/Data/" + name);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}
} // namespace

// A second, independent writer's clips in both byte orders: both streamed
// readers give the expected clip, and the engine's writer gives its bytes.
TEST_F(AnimationClipTransferTest, TheGoldenClipsReadAsExpectedAndAreWrittenAlike)
{
    for (const char* kind : {"plain", "compressed"})
    {
        SCOPED_TRACE(kind);
        const dynamic_array<UInt8> little = GoldenClip((std::string("golden_clip_") + kind + "_le.bin").c_str());
        const dynamic_array<UInt8> big = GoldenClip((std::string("golden_clip_") + kind + "_be.bin").c_str());
        ASSERT_FALSE(little.empty());
        AnimationClip& fromLittle = NewClip();
        AnimationClip& fromBig = NewClip();
        LogCapture log;
        ReadClip(fromLittle, little, kNoTransferInstructionFlags);
        ReadClip<true>(fromBig, big, kNoTransferInstructionFlags);
        EXPECT_TRUE(log.Errors().empty());
        for (AnimationClip* clip : {&fromLittle, &fromBig})
        {
            EXPECT_STREQ(clip->GetName(), "GoldenClip");
            EXPECT_EQ(clip->m_Compressed, std::string(kind) == "compressed");
            // Holds for both kinds, as compressed curves are unpacked on reading. The tolerance on
            // w below is there for the compressed kind.
            ASSERT_EQ(clip->m_RotationCurves.size(), 1u);
            EXPECT_EQ(clip->m_RotationCurves[0].path, "hips/spine");
            EXPECT_NEAR(clip->m_RotationCurves[0].curve.GetKey(0).value.w, 1.0f, 1e-5f);
            EXPECT_EQ(clip->m_RotationCurves[0].curve.GetPostInfinity(), kWrapModeRepeat);
            ASSERT_EQ(clip->m_PositionCurves.size(), 1u);
            EXPECT_EQ(clip->m_PositionCurves[0].curve.GetKey(0).value, Vector3f(1, 2, 3));
            ASSERT_EQ(clip->m_FloatCurves.size(), 1u);
            EXPECT_EQ(clip->m_FloatCurves[0].attribute, "m_Intensity");
            EXPECT_EQ(clip->m_FloatCurves[0].path, "lamp");
            EXPECT_EQ(clip->m_FloatCurves[0].curve.GetKey(1).value, 5.0f);
            ASSERT_EQ(clip->m_PPtrCurves.size(), 1u);
            ASSERT_EQ(clip->m_PPtrCurves[0].curve.size(), 2u);
            EXPECT_EQ(clip->m_PPtrCurves[0].curve[0].value.GetInstanceID(), 77);
            EXPECT_EQ(clip->m_PPtrCurves[0].curve[1].time, 1.5f);
            EXPECT_EQ(clip->m_SampleRate, 24.0f);
            EXPECT_EQ(clip->m_WrapMode, 2);
            EXPECT_EQ(clip->m_Bounds.GetExtent().y, 1.0f);
            ASSERT_NE(clip->m_MuscleClip, nullptr);
            // Read from the file, unlike the 0 that goes with a default muscle clip.
            EXPECT_EQ(clip->m_MuscleClipSize, 4096u);
            EXPECT_EQ(clip->m_MuscleClip->m_StopTime, 2.5f);
            ASSERT_EQ(clip->m_ClipBindingConstant.genericBindings.size(), 2u);
            EXPECT_EQ(clip->m_ClipBindingConstant.genericBindings[0].path, 0x1234ABCDu);
            EXPECT_EQ(clip->m_ClipBindingConstant.genericBindings[1].customType, 8);
            ASSERT_EQ(clip->m_ClipBindingConstant.pptrCurveMapping.size(), 1u);
            ASSERT_EQ(clip->m_Events.size(), 2u);
            EXPECT_EQ(clip->m_Events[0].data, "left");
            EXPECT_EQ(clip->m_Events[0].messageOptions, 1);
            EXPECT_EQ(clip->m_Events[1].functionName, "Land");
            EXPECT_EQ(clip->m_Events[1].objectReferenceParameter.GetInstanceID(), 77);
        }
        // Compares whole streams, padding included, and takes the host to be little-endian. For
        // the compressed kind it also demands that unpacking and packing a curve again gives the
        // very same bits.
        EXPECT_TRUE(WriteClip(fromLittle, kNoTransferInstructionFlags) == little);
        EXPECT_TRUE(WriteClip<true>(fromBig, kNoTransferInstructionFlags) == big);
    }
}

namespace
{
// Fills an argument instead of returning the tree, since ASSERT needs a void function. After a
// failure the tree stays as it was and the caller carries on.
void ReadGoldenTree(const char* name, TypeTree& tree)
{
    const dynamic_array<UInt8> text = GoldenClip(name);
    ASSERT_FALSE(text.empty()) << name;
    ReadDescribedTypeTree(std::string(text.begin(), text.end()), tree);
}
} // namespace

TEST_F(AnimationClipTransferTest, TheTypeTreeIsTheOneTheIndependentWriterDescribes)
{
    TypeTree tree;
    GenerateObjectTree(FullClip(), tree);
    std::string described;
    DescribeTypeTree(tree.Root(), 0, described);
    const dynamic_array<UInt8> expected = GoldenClip("golden_clip_tree.txt");
    // The whole tree is compared as text, so adding, renaming or moving any stored field means
    // this file has to change with it.
    EXPECT_EQ(described, std::string(expected.begin(), expected.end()));
}

// Data of versions 4 and 5, and of the current version, read through the
// trees that wrote them in both byte orders: the upgrades give the clip whose
// current-layout bytes the independent writer wrote beside them.
TEST_F(AnimationClipTransferTest, TheGoldenOlderVersionsReadThroughTheirTreesWithTheirUpgrades)
{
    AnimationClip::InitializeClass();
    gaitrix::animation::InitializeMuscleClipTables();
    // Each row names the data, the tree to read it through and the stem of the files that writing
    // the result must reproduce. Two rows share one result: version 5 data ends up as the same
    // clip as the current data.
    const struct
    {
        const char *stem, *tree, *upgraded;
    } cases[] = {
        {"golden_clip_v4", "golden_clip_v4_tree.txt", "golden_clip_v4_upgraded"},
        {"golden_clip_v5", "golden_clip_v5_tree.txt", "golden_clip_v5_upgraded"},
        // The muscle clip's value constant gains a binding on any version.
        {"golden_clip_plain", "golden_clip_tree.txt", "golden_clip_v5_upgraded"},
    };
    for (const auto& c : cases)
    {
        TypeTree tree;
        ReadGoldenTree(c.tree, tree);
        for (const bool big : {false, true})
        {
            SCOPED_TRACE(std::string(c.stem) + (big ? " big" : " little"));
            const char* suffix = big ? "_be.bin" : "_le.bin";
            const dynamic_array<UInt8> bytes = GoldenClip((std::string(c.stem) + suffix).c_str());
            ASSERT_FALSE(bytes.empty());
            AnimationClip& clip = NewClip();
            LogCapture log;
            // The tree is the same for both orders; only the flag tells the reader to swap the
            // values.
            SafeReadObjectFromBytes(clip, tree, bytes, big ? kByteSwap : kNoTransferInstructionFlags);
            EXPECT_TRUE(log.Errors().empty());
            const dynamic_array<GenericBinding>& bindings = clip.m_ClipBindingConstant.genericBindings;
            ASSERT_NE(clip.m_MuscleClip, nullptr);
            if (std::strcmp(c.stem, "golden_clip_v4") == 0)
            {
                // No animation type: legacy; the former compression name; the
                // root-motion names on the animator only.
                EXPECT_TRUE(clip.m_Legacy);
                EXPECT_TRUE(clip.m_Compressed);
                EXPECT_TRUE(clip.m_UseHighQualityCurve);
                ASSERT_EQ(clip.m_RotationCurves.size(), 1u);
                EXPECT_NEAR(clip.m_RotationCurves[0].curve.GetKey(0).value.w, 1.0f, 1e-5f);
                ASSERT_EQ(clip.m_FloatCurves.size(), 3u);
                EXPECT_EQ(clip.m_FloatCurves[0].attribute, "RootT.x");
                EXPECT_EQ(clip.m_FloatCurves[1].attribute, "RootQ.w");
                EXPECT_EQ(clip.m_FloatCurves[2].attribute, "MotionT.x");
                // Ten transform constants and a muscle: four bindings.
                ASSERT_EQ(bindings.size(), 4u);
                // The ten constants share one path hash, so they fold into position, rotation and
                // scale with attributes 1, 2 and 3.
                for (int i = 0; i < 3; ++i)
                {
                    EXPECT_EQ(bindings[i].path, 0x5EED0004u) << i;
                    EXPECT_EQ(bindings[i].attribute, static_cast<UInt32>(i + 1)) << i;
                    EXPECT_EQ(bindings[i].classID, CLASS_Transform) << i;
                }
                EXPECT_EQ(bindings[3].path, 0u);
                EXPECT_EQ(bindings[3].attribute, 0x0BADF00Du);
                EXPECT_EQ(bindings[3].classID, CLASS_Animator);
                ASSERT_EQ(clip.m_Events.size(), 1u);
                EXPECT_EQ(clip.m_Events[0].functionName, "Step");
            }
            else
            {
                // Animation type 2 (version 5) or the stored flag: not legacy.
                EXPECT_FALSE(clip.m_Legacy);
                EXPECT_FALSE(clip.m_Compressed);
                ASSERT_EQ(clip.m_RotationCurves.size(), 1u);
                EXPECT_EQ(clip.m_RotationCurves[0].curve.GetKeyCount(), 2);
                ASSERT_EQ(clip.m_PPtrCurves.size(), 1u);
                // Two bindings are stored and the third is made from the muscle clip's value
                // constant and put last. The streamed read of the same plain clip keeps just the
                // two, as this conversion belongs to reading through a tree.
                ASSERT_EQ(bindings.size(), 3u);
                EXPECT_EQ(bindings[0].path, 0x1234ABCDu);
                EXPECT_EQ(bindings[2].attribute, 0xABCD1234u);
                EXPECT_EQ(bindings[2].classID, CLASS_Animator);
                ASSERT_EQ(clip.m_Events.size(), 2u);
            }
            // Writing the upgraded clip and comparing all of it also covers the fields not checked
            // one by one above.
            EXPECT_TRUE(WriteClip(clip, kNoTransferInstructionFlags) == GoldenClip((std::string(c.upgraded) + "_le.bin").c_str()));
            EXPECT_TRUE(WriteClip<true>(clip, kNoTransferInstructionFlags) == GoldenClip((std::string(c.upgraded) + "_be.bin").c_str()));
        }
    }
}

// The native reader takes each binding's stored bytes at once; cut anywhere
// in the list, its bindings are those the list's plain array reading makes of
// the same bytes, field by field.
TEST_F(AnimationClipTransferTest, CutDataReadsTheBindingsAsAPlainListReads)
{
    AnimationClip& clip = FullClip();
    // Written while the clip still has its single binding, to be compared with the later stream
    // and so find where the list starts.
    const dynamic_array<UInt8> without = WriteClip(clip, kNoTransferInstructionFlags);
    dynamic_array<GenericBinding>& bindings = clip.m_ClipBindingConstant.genericBindings;
    bindings.clear();
    // The values are chosen so that bytes differ within a field and between bindings; a field read
    // from the wrong offset or in the wrong order does not pass unnoticed.
    for (UInt32 b = 0; b < 3; ++b)
    {
        GenericBinding binding;
        binding.path = 0x01020304u * (b + 1);
        binding.attribute = 0xA0B0C0D0u + b;
        binding.script = static_cast<int32_t>(5 + b);
        binding.classID = static_cast<uint16_t>(0x0102 + 0x1000 * b);
        binding.customType = static_cast<uint8_t>(20 + b);
        binding.isPPtrCurve = static_cast<uint8_t>(b & 1);
        bindings.push_back(binding);
    }
    const dynamic_array<UInt8> bytes = WriteClip(clip, kNoTransferInstructionFlags);
    // The list's count is where the fixture's clip, with its one binding,
    // first differs.
    size_t list = 0;
    // Both streams agree up to the count, where 1 meets 3. The low byte comes first on a
    // little-endian host, so the first difference is the start of the count, which the assertion
    // below confirms.
    while (list < without.size() && without[list] == bytes[list])
        ++list;
    ASSERT_EQ(ReadU32(bytes, list), 3u);
    LogCapture log;
    // Moves one byte at a time, beginning with the count itself cut off, so each field of each
    // binding is split at every possible place.
    for (size_t cut = list; cut <= bytes.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        dynamic_array<UInt8> part(bytes.begin(), bytes.begin() + cut, kMemTempAlloc);
        AnimationClip& back = NewClip();
        ReadClip(back, part, kNoTransferInstructionFlags);
        MemoryCacheReader memory(part);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, part.size());
        // Jumps straight to the count, so the plain reading needs none of the fields before it.
        reader.SetPosition(list);
        dynamic_array<GenericBinding> plain(kMemTempAlloc);
        read.Transfer(plain, "genericBindings");
        reader.End();
        const dynamic_array<GenericBinding>& readBack = back.m_ClipBindingConstant.genericBindings;
        // Has to stop the test on a difference, because the loop below indexes both lists by the
        // plain one's size.
        ASSERT_EQ(readBack.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i)
        {
            EXPECT_EQ(readBack[i].path, plain[i].path) << i;
            EXPECT_EQ(readBack[i].attribute, plain[i].attribute) << i;
            EXPECT_EQ(readBack[i].script, plain[i].script) << i;
            EXPECT_EQ(readBack[i].classID, plain[i].classID) << i;
            EXPECT_EQ(readBack[i].customType, plain[i].customType) << i;
            EXPECT_EQ(readBack[i].isPPtrCurve, plain[i].isPPtrCurve) << i;
        }
        if (cut == bytes.size())
        {
            // Checks the uncut data against known values, since the comparison above only shows
            // that the two readings agree. For b = 2 the path is 3 * 0x01020304 = 0x0306090C, the
            // script 5 + 2 = 7 and the class ID 0x0102 + 0x2000 = 0x2102.
            ASSERT_EQ(readBack.size(), 3u);
            EXPECT_EQ(readBack[2].path, 0x0306090Cu);
            EXPECT_EQ(readBack[2].script, 7);
            EXPECT_EQ(readBack[2].classID, 0x2102);
            EXPECT_EQ(readBack[1].customType, 21);
            EXPECT_EQ(readBack[1].isPPtrCurve, 1);
        }
    }
}
