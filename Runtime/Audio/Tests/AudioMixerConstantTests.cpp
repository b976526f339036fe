// The mixer constant: its stored form through every visitor in both byte
// orders, its allocations through the mixer's allocator, the names, paths and
// hashes, and the check that refuses a constant the run time could not index
// with safely.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "Runtime/Audio/Tests/AudioMixerTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using namespace audio::mixer;

namespace
{
// A mixer of every effect kind: Master with Music and Effects under it, a
// fader, an echo unit (kit type 6) with a wet level, a duck with its send, a
// receive, a plug-in; two snapshots with transition curves; two exposed names.
AudioMixerConstantBuilder EveryKindBuilder()
{
    // The builder starts with Master already in place as group 0, so Music becomes group 1 and
    // Effects group 2.
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0, -3.0f);
    const UInt32 effects = b.AddGroup("Effects", 0);
    // Effects take their index from the order of these calls: fader 0, echo 1, duck 2, receive 3,
    // the two sends 4 and 5, the plug-in 6. The fault table of the last test reaches into the
    // constant by these numbers, so inserting an effect in the middle shifts what the faults hit.
    b.AddEffect(kEffectFader, music);
    b.AddEffect(6, music, {500.0f, 0.5f, 2.0f, 1.0f, 0.0f}, -6.0f);
    const UInt32 duck = b.AddDuck(music);
    const UInt32 receive = b.AddEffect(kEffectReceive, effects);
    // A send names its target by index, so the duck and the receive have to exist first. The sends
    // cross between the groups, one from Effects to the duck in Music, the other from Music to the
    // receive in Effects, which gives the constant two side-chain targets.
    b.AddSend(effects, duck, 0.0f);
    b.AddSend(music, receive, -80.0f);
    b.AddPlugin("Test Gain", effects, {0.5f}, 0.0f);
    // A group flag and an effect flag are set to true so that the round trip has to carry them;
    // the bypassed effect is the echo.
    b.GroupAt(effects).solo = true;
    b.EffectAt(1).bypass = true;
    const UInt32 normal = b.AddSnapshot("Normal");
    const UInt32 quiet = b.AddSnapshot("Quiet");
    // Quiet stores -12 for Music's volume, while the group was added with -3, so the snapshots do
    // not hold the same values.
    b.SetValue(quiet, b.GroupAt(music).volumeIndex, -12.0f);
    b.SetTransition(quiet, b.GroupAt(music).volumeIndex, 1);
    // Normal needs a transition as well: the fault table overwrites the first transition index of
    // snapshot 0, and ExpectLaidOut looks at the transition indices of snapshot 1.
    b.SetTransition(normal, 3, 5);
    b.Expose("MusicVolume", b.GroupAt(music).volumeIndex);
    b.Expose("EchoWet", 6);
    return b;
}

// Compares contents and never the pointers, since each constant owns its own blocks. A failed
// ASSERT leaves only this helper and not the calling test, so the caller carries on after a
// mismatch in a count.
void ExpectSameConstant(const AudioMixerConstant& a, const AudioMixerConstant& b)
{
    // The loops run to the counts of a and index both constants, so each count has to match before
    // its arrays are read; otherwise b could be read past its end. The same holds for the ASSERT
    // lines further down.
    ASSERT_EQ(a.groupCount, b.groupCount);
    for (UInt32 g = 0; g < a.groupCount; ++g)
    {
        EXPECT_EQ(a.groups[g].parentConstantIndex, b.groups[g].parentConstantIndex);
        EXPECT_EQ(a.groups[g].volumeIndex, b.groups[g].volumeIndex);
        EXPECT_EQ(a.groups[g].pitchIndex, b.groups[g].pitchIndex);
        EXPECT_EQ(a.groups[g].solo, b.groups[g].solo);
        EXPECT_TRUE(a.groupGUIDs[g] == b.groupGUIDs[g]);
        // A path is put together from the parents and the name buffer, so this one comparison
        // covers the stored group names too.
        EXPECT_EQ(GetGroupPath(a, g), GetGroupPath(b, g));
    }
    ASSERT_EQ(a.effectCount, b.effectCount);
    for (UInt32 e = 0; e < a.effectCount; ++e)
    {
        const EffectConstant& x = a.effects[e];
        const EffectConstant& y = b.effects[e];
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.groupConstantIndex, y.groupConstantIndex);
        EXPECT_EQ(x.sendTargetEffectIndex, y.sendTargetEffectIndex);
        EXPECT_EQ(x.wetMixLevelIndex, y.wetMixLevelIndex);
        EXPECT_EQ(x.prevEffectIndex, y.prevEffectIndex);
        EXPECT_EQ(x.bypass, y.bypass);
        ASSERT_EQ(x.parameterCount, y.parameterCount);
        for (UInt32 k = 0; k < x.parameterCount; ++k)
            EXPECT_EQ(x.parameterIndices[k], y.parameterIndices[k]);
        EXPECT_TRUE(a.effectGUIDs[e] == b.effectGUIDs[e]);
    }
    EXPECT_EQ(a.numSideChainBuffers, b.numSideChainBuffers);
    ASSERT_EQ(a.snapshotCount, b.snapshotCount);
    for (UInt32 s = 0; s < a.snapshotCount; ++s)
    {
        const SnapshotConstant& x = a.snapshots[s];
        const SnapshotConstant& y = b.snapshots[s];
        EXPECT_EQ(x.nameHash, y.nameHash);
        // The values are compared exactly, without a tolerance: storing and reading moves or swaps
        // bytes and does no arithmetic that could round.
        ASSERT_EQ(x.valueCount, y.valueCount);
        for (UInt32 v = 0; v < x.valueCount; ++v)
            EXPECT_EQ(x.values[v], y.values[v]);
        ASSERT_EQ(x.transitionCount, y.transitionCount);
        for (UInt32 k = 0; k < x.transitionCount; ++k)
        {
            EXPECT_EQ(x.transitionTypes[k], y.transitionTypes[k]);
            EXPECT_EQ(x.transitionIndices[k], y.transitionIndices[k]);
        }
        EXPECT_STREQ(GetNameFromBuffer(a.snapshotNameBuffer.Get(), a.snapshotNameBufferSize, s),
                     GetNameFromBuffer(b.snapshotNameBuffer.Get(), b.snapshotNameBufferSize, s));
    }
    // Only position 0 is compared because EveryKindBuilder adds a single plug-in.
    EXPECT_STREQ(GetNameFromBuffer(a.pluginEffectNameBuffer.Get(), a.pluginEffectNameBufferSize, 0),
                 GetNameFromBuffer(b.pluginEffectNameBuffer.Get(), b.pluginEffectNameBufferSize, 0));
    ASSERT_EQ(a.exposedParameterCount, b.exposedParameterCount);
    for (UInt32 p = 0; p < a.exposedParameterCount; ++p)
    {
        EXPECT_EQ(a.exposedParameterNames[p], b.exposedParameterNames[p]);
        EXPECT_EQ(a.exposedParameterIndices[p], b.exposedParameterIndices[p]);
    }
}
// Every block of the constant from the allocator, with its alignment: 8 for
// the header and the effect and snapshot arrays, 4 for groups, GUIDs, floats
// and integers, 1 for names.
void ExpectLaidOut(const AudioMixerConstant& c, const CountingMixerAllocator& allocator)
{
    EXPECT_EQ(allocator.AlignmentOf(&c), 8u);
    EXPECT_EQ(allocator.AlignmentOf(c.groups.Get()), 4u);
    EXPECT_EQ(allocator.AlignmentOf(c.groupGUIDs.Get()), 4u);
    EXPECT_EQ(allocator.AlignmentOf(c.effects.Get()), 8u);
    EXPECT_EQ(allocator.AlignmentOf(c.effectGUIDs.Get()), 4u);
    for (UInt32 e = 0; e < c.effectCount; ++e)
    {
        // An effect without parameters has no index array to ask about, so it is left out.
        if (c.effects[e].parameterCount != 0)
        {
            EXPECT_EQ(allocator.AlignmentOf(c.effects[e].parameterIndices.Get()), 4u);
        }
    }
    EXPECT_EQ(allocator.AlignmentOf(c.snapshots.Get()), 8u);
    // Snapshots 0 and 1 are read without a look at the count, so the constant passed in needs at
    // least two, the second with a transition. EveryKindBuilder provides both, along with the
    // plug-in and exposed names asked about below.
    EXPECT_EQ(allocator.AlignmentOf(c.snapshots[0].values.Get()), 4u);
    EXPECT_EQ(allocator.AlignmentOf(c.snapshots[1].transitionIndices.Get()), 4u);
    EXPECT_EQ(allocator.AlignmentOf(c.groupNameBuffer.Get()), 1u);
    EXPECT_EQ(allocator.AlignmentOf(c.pluginEffectNameBuffer.Get()), 1u);
    EXPECT_EQ(allocator.AlignmentOf(c.exposedParameterNames.Get()), 4u);
}
} // namespace

TEST(AudioMixerConstant, OneGroupOneSnapshotAndNoEffectsIsValid)
{
    AudioMixerConstantBuilder b;
    // No group is added, so the constant has just the builder's Master.
    b.AddSnapshot("Snapshot");
    CountingMixerAllocator allocator;
    AudioMixerConstant* c = b.Build(allocator);
    std::string reason;
    EXPECT_TRUE(ValidateAudioMixerConstant(*c, reason)) << reason;
    // One group takes two values, its volume and its pitch, and there are no effects to add more.
    EXPECT_EQ(c->snapshots[0].valueCount, 2u);
    EXPECT_EQ(GetGroupPath(*c, 0), "/Master");
    DestroyAudioMixerConstant(c, allocator);
    EXPECT_EQ(allocator.Live(), 0);
}

TEST(AudioMixerConstant, NamesArePositionsInTheirBufferAndPathsRunFromTheRoot)
{
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0);
    // The parent is a signed int, as a root is marked by -1, while AddGroup returns an unsigned
    // index; hence the cast.
    const UInt32 drums = b.AddGroup("Drums", static_cast<int>(music));
    b.AddSnapshot("A");
    CountingMixerAllocator allocator;
    AudioMixerConstant* c = b.Build(allocator);
    EXPECT_EQ(GetGroupPath(*c, music), "/Master/Music");
    EXPECT_EQ(GetGroupPath(*c, drums), "/Master/Music/Drums");
    // With three groups, index 7 is out of range and gives an empty path instead of a read past
    // the array.
    EXPECT_EQ(GetGroupPath(*c, 7), "");
    // The buffer holds the names one after the other, each with its terminator: Master, Music,
    // Drums. Position 2 is found by stepping over two terminators; position 3 would start at the
    // end of the buffer, which gives null.
    EXPECT_STREQ(GetNameFromBuffer(c->groupNameBuffer.Get(), c->groupNameBufferSize, 2), "Drums");
    EXPECT_EQ(GetNameFromBuffer(c->groupNameBuffer.Get(), c->groupNameBufferSize, 3), nullptr);
    // A buffer whose last name lacks its terminator does not give it.
    const char unterminated[] = {'A', '\0', 'B'};
    EXPECT_STREQ(GetNameFromBuffer(unterminated, 3, 0), "A");
    EXPECT_EQ(GetNameFromBuffer(unterminated, 3, 1), nullptr);
    DestroyAudioMixerConstant(c, allocator);
}

TEST(AudioMixerConstant, NamesHashWithZlibsCRC32)
{
    // This is the published check value of CRC-32 for the digits 1 to 9, so it pins the
    // polynomial, the start value and the final inversion at once.
    EXPECT_EQ(HashMixerName("123456789"), 0xCBF43926u);
    EXPECT_EQ(HashMixerName(""), 0u);
    // Case is not folded before hashing, so names that differ only in case stay distinct.
    EXPECT_NE(HashMixerName("Quiet"), HashMixerName("quiet"));
}

TEST(AudioMixerConstant, SurvivesEveryVisitorInBothByteOrdersThroughTheMixersAllocator)
{
    const AudioMixerConstantBuilder builder = EveryKindBuilder();
    CountingMixerAllocator sourceAllocator;
    MixerConstantOwner source(sourceAllocator);
    // The constant comes from the same allocator the owner was given, because the owner frees it
    // through that one.
    source.constant = builder.Build(sourceAllocator);
    std::string reason;
    ASSERT_TRUE(ValidateAudioMixerConstant(*source.constant, reason)) << reason;

    // Each reader serialises the source anew when it is called and fills the owner passed to it.
    // The first two pair a writer and a reader of the same byte order; the third reads native
    // bytes by way of a type tree generated from the source.
    const std::map<std::string, std::function<void(MixerConstantOwner&)>> readers = {
        {"native", [&](MixerConstantOwner& read) { ReadFromBytes<false>(read, WriteToBytes<false>(source)); }},
        {"swapped", [&](MixerConstantOwner& read) { ReadFromBytes<true>(read, WriteToBytes<true>(source)); }},
        {"type tree",
         [&](MixerConstantOwner& read)
         {
             TypeTree tree;
             GenerateTree(source, tree);
             SafeReadFromBytes(read, tree, WriteToBytes<false>(source));
         }},
    };
    for (const auto& [name, read] : readers)
    {
        SCOPED_TRACE(name);
        // A fresh allocator for each reader keeps its count of live blocks apart from the source
        // and from the other readers.
        CountingMixerAllocator allocator;
        {
            // The inner scope ends the target's life before the last count is taken, so that count
            // also covers the owner's destructor.
            MixerConstantOwner target(allocator);
            LogCapture log;
            read(target);
            EXPECT_TRUE(log.Errors().empty());
            // The helpers below dereference the constant, so a read that left none has to stop the
            // test here.
            ASSERT_NE(target.constant, nullptr);
            ExpectSameConstant(*source.constant, *target.constant);
            ExpectLaidOut(*target.constant, allocator);
            // Reading again replaces the old constant without a leak.
            const int live = allocator.Live();
            read(target);
            // The same constant needs the same number of blocks, so a higher count would mean that
            // the first one was not freed.
            EXPECT_EQ(allocator.Live(), live);
        }
        EXPECT_EQ(allocator.Live(), 0);
    }
}

TEST(AudioMixerConstant, TypeTreeNamesFollowTheStoredLayout)
{
    CountingMixerAllocator allocator;
    // No constant is built here: the tree describes the types and needs no data.
    MixerConstantOwner owner(allocator);
    const std::string tree = DescribeTree(owner);
    for (const char* expected : {"m_MixerConstant",
                                 "AudioMixerConstant",
                                 "groups",
                                 "GroupConstant",
                                 "parentConstantIndex",
                                 "bypassEffects",
                                 "groupGUIDs",
                                 "effects",
                                 "EffectConstant",
                                 "sendTargetEffectIndex",
                                 "wetMixLevelIndex",
                                 "prevEffectIndex",
                                 "parameterIndices",
                                 "effectGUIDs",
                                 "numSideChainBuffers",
                                 "snapshots",
                                 "SnapshotConstant",
                                 "nameHash",
                                 "values",
                                 "transitionTypes",
                                 "transitionIndices",
                                 "snapshotGUIDs",
                                 "groupNameBuffer",
                                 "snapshotNameBuffer",
                                 "pluginEffectNameBuffer",
                                 "exposedParameterNames",
                                 "exposedParameterIndices",
                                 "data[3]"})
        EXPECT_NE(tree.find(expected), std::string::npos) << expected;
    EXPECT_EQ(tree.find("groupCount"), std::string::npos) << "counts are no fields of their own";
}

TEST(AudioMixerConstant, ATruncatedReadIsRefusedAndFreesEverything)
{
    const AudioMixerConstantBuilder builder = EveryKindBuilder();
    CountingMixerAllocator sourceAllocator;
    MixerConstantOwner source(sourceAllocator);
    source.constant = builder.Build(sourceAllocator);
    const dynamic_array<UInt8> bytes = WriteToBytes(source);
    // The cuts fall at different stages of the read. Three bytes do not fill even one 32-bit
    // value, a third and a half end somewhere inside the data, and five bytes short of the end
    // fails after nearly all of it was read.
    for (size_t keep : {size_t(3), bytes.size() / 3, bytes.size() / 2, bytes.size() - 5})
    {
        dynamic_array<UInt8> cut(bytes.begin(), bytes.begin() + keep, kMemTempAlloc);
        CountingMixerAllocator allocator;
        MixerConstantOwner target(allocator);
        LogCapture log;
        ReadFromBytes(target, cut);
        // A failed read leaves no half-filled constant behind, only null.
        EXPECT_EQ(target.constant, nullptr) << keep;
        // The target is still alive at this point, so the blocks must have been freed by the read
        // itself and not by the owner's destructor.
        EXPECT_EQ(allocator.Live(), 0) << keep;
    }
}

TEST(AudioMixerConstant, TheCheckRefusesWhatTheRunTimeWouldIndexPast)
{
    // Each entry spoils a constant of EveryKindBuilder, which has groups 0 to 2 and effects 0 to
    // 6. Some values sit right at a limit: effect group 3 is the first one past the groups, and
    // one side-chain buffer is too few for the two targets, the duck and the receive. Others are
    // in range but contradict the rest, such as the receive in Effects naming the fader in Music
    // as its previous effect.
    const std::map<std::string, std::function<void(AudioMixerConstant&)>> faults = {
        {"no snapshot", [](AudioMixerConstant& c) { c.snapshotCount = 0; }},
        {"fewer values in a snapshot", [](AudioMixerConstant& c) { c.snapshots[1].valueCount -= 1; }},
        {"volume index past the values", [](AudioMixerConstant& c) { c.groups[1].volumeIndex = 1000; }},
        {"pitch index none", [](AudioMixerConstant& c) { c.groups[2].pitchIndex = kNoIndex; }},
        {"second root", [](AudioMixerConstant& c) { c.groups[2].parentConstantIndex = -1; }},
        {"master with a parent", [](AudioMixerConstant& c) { c.groups[0].parentConstantIndex = 1; }},
        {"parent cycle",
         [](AudioMixerConstant& c)
         {
             // Both parents are valid indices, so a range check alone would accept them; yet a
             // walk towards the root would go from 1 to 2 and back to 1 without end.
             c.groups[1].parentConstantIndex = 2;
             c.groups[2].parentConstantIndex = 1;
         }},
        {"parent past the groups", [](AudioMixerConstant& c) { c.groups[1].parentConstantIndex = 9; }},
        {"effect group past the groups", [](AudioMixerConstant& c) { c.effects[0].groupConstantIndex = 3; }},
        {"wet index past the values", [](AudioMixerConstant& c) { c.effects[1].wetMixLevelIndex = 999; }},
        {"parameter index past the values", [](AudioMixerConstant& c) { c.effects[1].parameterIndices[2] = 999; }},
        {"previous effect of another group", [](AudioMixerConstant& c) { c.effects[3].prevEffectIndex = 0; }},
        {"previous effect is itself", [](AudioMixerConstant& c) { c.effects[1].prevEffectIndex = 1; }},
        {"send target past the effects", [](AudioMixerConstant& c) { c.effects[4].sendTargetEffectIndex = 40; }},
        {"type 0", [](AudioMixerConstant& c) { c.effects[0].type = 0; }},
        {"type -6", [](AudioMixerConstant& c) { c.effects[0].type = -6; }},
        {"plug-in without a name", [](AudioMixerConstant& c) { c.effects[6].type = 1001; }},
        {"too few group names", [](AudioMixerConstant& c) { c.groupNameBufferSize -= 1; }},
        {"too few snapshot names", [](AudioMixerConstant& c) { c.snapshotNameBufferSize = 0; }},
        {"too few side-chain buffers", [](AudioMixerConstant& c) { c.numSideChainBuffers = 1; }},
        {"side-chain buffers beyond the effects", [](AudioMixerConstant& c) { c.numSideChainBuffers = 1000000; }},
        {"transition index past the values", [](AudioMixerConstant& c) { c.snapshots[0].transitionIndices[0] = 77; }},
        {"exposed index past the values", [](AudioMixerConstant& c) { c.exposedParameterIndices[1] = kNoIndex; }},
    };
    const AudioMixerConstantBuilder builder = EveryKindBuilder();
    for (const auto& [name, fault] : faults)
    {
        CountingMixerAllocator allocator;
        // Every fault gets a newly built constant, so no damage carries over to the next entry.
        AudioMixerConstant* c = builder.Build(allocator);
        std::string reason;
        // The constant must pass before it is spoiled; only then does the refusal below come from
        // the fault.
        ASSERT_TRUE(ValidateAudioMixerConstant(*c, reason)) << reason;
        const UInt32 savedSnapshots = c->snapshotCount;
        fault(*c);
        EXPECT_FALSE(ValidateAudioMixerConstant(*c, reason)) << name;
        EXPECT_FALSE(reason.empty()) << name;
        // Counts changed by a fault go back, so that every block is freed.
        c->snapshotCount = savedSnapshots;
        DestroyAudioMixerConstant(c, allocator);
        EXPECT_EQ(allocator.Live(), 0) << name;
    }
}
