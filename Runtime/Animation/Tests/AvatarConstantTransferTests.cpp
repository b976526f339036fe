// The avatar constant's stored form: a humanoid and a generic avatar through
// the writer (both byte orders), the native, byte-swapping and type-tree
// readers, the layout of the stored human, the type tree, the upgrades of
// data of older versions and the load check that refuses a blob the queries
// could not trust.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/AvatarConstantTransfer.h"
#include "Testing/DescribedTypeTree.h"
#include "Testing/HumanRig.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

using gaitrix::animation::AvatarConstant;
using gaitrix::human::Human;
using gaitrix::memory::ChainedAllocator;
using gaitrix::skeleton::Skeleton;
using gaitrix::skeleton::SkeletonPose;

namespace
{
// The avatar asset's way of holding its constant: the stored size, then the
// blob, in its own chained allocator.
struct AvatarOwner
{
    // Points into m_Chain, which owns the memory, so it is valid only as long as the chain is. It
    // is null after a refused read.
    AvatarConstant* m_Avatar = nullptr;
    // Stored in front of the blob and read back with it. It is a hint for the allocator's blocks,
    // not a limit on the blob's size.
    UInt32 m_AvatarSize = 4096;
    ChainedAllocator m_Chain;
    // The result of the latest transfer. It starts out true, so a test should look at m_Avatar as
    // well if no transfer may have run.
    bool m_Accepted = true;

    static const char* GetTypeString() { return "AvatarOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The name is the one the load check puts into its error, which the tests search for.
        m_Accepted = TransferAvatarConstant(m_Avatar, m_AvatarSize, m_Chain, "Hero", transfer);
    }
};

// One record alone, written with a chain for its default targets.
template <class T> struct AvatarRecordOwner
{
    T m_Record;
    ChainedAllocator m_Chain;

    static const char* GetTypeString() { return "AvatarRecordOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Targets that the record lacks are created in this allocator while the record is
        // transferred. The pointer is taken back afterwards, so that the transfer does not go on
        // holding a chain that belongs to this owner.
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&m_Chain));
        transfer.Transfer(m_Record, "m_Record");
        transfer.SetUserData(nullptr);
    }
};

// Reads a word in the machine's own byte order, so it suits bytes from the unswapped writer.
// Copying the four bytes avoids any demand on the alignment of the offset. The caller must keep at
// + 4 within the array.
SInt32 AvatarStoredWord(const dynamic_array<UInt8>& bytes, size_t at)
{
    SInt32 word;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

// Gives the avatar its own copy, so that a test can damage one of its poses without touching the
// rig's, which serve as the reference.
SkeletonPose* CopyAvatarPose(const Skeleton& skeleton, const SkeletonPose& source, ChainedAllocator& chain)
{
    SkeletonPose* pose = gaitrix::skeleton::CreateSkeletonPose(skeleton, chain);
    gaitrix::skeleton::SkeletonPoseCopy(source, *pose);
    return pose;
}

// The test rig as a humanoid avatar (the rig's skeleton serves as the avatar
// and the human skeleton), or as a generic one with a root-motion chain down
// to the left upper leg (node 2).
struct AvatarFixture
{
    // The avatar points at the rig's skeleton and human instead of copying them. A change to the
    // rig therefore shows in the avatar, and the rig must live as long as the avatar is used.
    humanrig::Rig rig;
    AvatarOwner owner;

    explicit AvatarFixture(bool humanoid, bool rootMotion = false)
    {
        ChainedAllocator& chain = owner.m_Chain;
        Skeleton& skeleton = *rig.skeleton;
        // The T-pose holds the rig's global transforms and the default pose its local ones, so the
        // two differ and cannot be mistaken for each other.
        SkeletonPose* tpose = CopyAvatarPose(skeleton, *rig.global, chain);
        SkeletonPose* defaultPose = CopyAvatarPose(skeleton, *rig.local, chain);
        Skeleton* rootMotionSkeleton = nullptr;
        math::xform rootMotionX;
        if (rootMotion)
        {
            rootMotionSkeleton = gaitrix::skeleton::CreateSkeleton(3, 0, chain);
            for (SInt32 i = 0; i < 3; ++i)
            {
                // Nodes 0, 1 and 2 form a single line, so each parent is the node before: -1, 0,
                // 1.
                rootMotionSkeleton->m_Node[i].m_ParentId = i - 1;
                rootMotionSkeleton->m_ID[i] = skeleton.m_ID[i];
            }
            // Taken from node 2, the same node that is passed as the root motion bone below.
            rootMotionX = rig.global->m_X[2];
        }
        // A generic avatar gets no human, and without root motion the bone index is -1 and the
        // chain is null.
        AvatarConstant* avatar = gaitrix::animation::CreateAvatarConstant(&skeleton, tpose, defaultPose, humanoid ? rig.human : nullptr,
                                                                          rootMotionSkeleton, rootMotion ? 2 : -1, rootMotionX, chain);
        UInt32* names = gaitrix::memory::ConstructArray<UInt32>(skeleton.m_Count, chain);
        // Made-up name hashes that carry the node's index, so node 7 must read back as 0xBEEF0007.
        // There must be one per skeleton node, or the load check refuses the avatar.
        for (UInt32 i = 0; i < skeleton.m_Count; ++i)
            names[i] = 0xBEEF0000u + i;
        avatar->m_SkeletonNameIDArray = names;
        avatar->m_SkeletonNameIDCount = skeleton.m_Count;
        owner.m_Avatar = avatar;
    }
    AvatarConstant& avatar() { return *owner.m_Avatar; }
};

// Searches depth first, starting with the node itself, and returns the first match or a null
// iterator. Names such as m_Count can occur under several records, so the starting node decides
// which one is found.
TypeTreeIterator FindAvatarTreeNode(const TypeTreeIterator& from, const char* name)
{
    if (std::strcmp(from.Name(), name) == 0)
        return from;
    for (TypeTreeIterator child = from.Children(); !child.IsNull(); child = child.Next())
    {
        const TypeTreeIterator found = FindAvatarTreeNode(child, name);
        if (!found.IsNull())
            return found;
    }
    return TypeTreeIterator();
}

// The fixture's bytes read back through the type-tree reader as if an older
// version had written them.
void ReadAvatarAsVersion(AvatarOwner& source, int version, AvatarOwner& read)
{
    // The bytes are in the current layout. Only the version number in the tree is lowered, which
    // is enough to make the reader run the upgrades for that version on them.
    const dynamic_array<UInt8> bytes = WriteToBytes(source);
    TypeTree tree;
    GenerateTree(source, tree);
    const TypeTreeIterator root = FindAvatarTreeNode(tree.Root(), "m_Avatar");
    // A failed ASSERT leaves only this helper, not the calling test, and read then stays as it
    // was.
    ASSERT_FALSE(root.IsNull());
    ASSERT_STREQ(root.Type(), "AvatarConstant");
    tree.GetNodeMutable(root).m_Version = version;
    SafeReadFromBytes(read, tree, bytes);
}

// Copied into a vector so that one comparison covers the length and the values.
std::vector<SInt32> IndexValues(const SInt32* values, UInt32 count)
{
    return std::vector<SInt32>(values, values + count);
}
} // namespace

TEST(AvatarConstantTransfer, HumanoidAndGenericAvatarsReadBackTheSameThroughEveryReader)
{
    for (const bool humanoid : {true, false})
    {
        // The humanoid has no root motion and the generic avatar has it, so the two rounds
        // together cover both optional parts.
        AvatarFixture fixture(humanoid, !humanoid);
        const dynamic_array<UInt8> native = WriteToBytes(fixture.owner);
        const dynamic_array<UInt8> swapped = WriteToBytes<true>(fixture.owner);
        // Makes sure the swapped writer really changed something; otherwise the swapped reader
        // would prove nothing.
        EXPECT_FALSE(swapped == native);
        AvatarOwner fromNative, fromSwapped, fromTree;
        ReadFromBytes(fromNative, native);
        ReadFromBytes<true>(fromSwapped, swapped);
        TypeTree tree;
        GenerateTree(fixture.owner, tree);
        SafeReadFromBytes(fromTree, tree, native);
        const AvatarConstant& source = fixture.avatar();
        for (AvatarOwner* read : {&fromNative, &fromSwapped, &fromTree})
        {
            ASSERT_TRUE(read->m_Accepted) << humanoid;
            // Writing the result again and comparing all bytes covers the fields that are not
            // looked at one by one below.
            EXPECT_TRUE(WriteToBytes(*read) == native);
            EXPECT_TRUE(WriteToBytes<true>(*read) == swapped);
            const AvatarConstant& avatar = *read->m_Avatar;
            EXPECT_EQ(avatar.m_AvatarSkeleton->m_Count, source.m_AvatarSkeleton->m_Count);
            EXPECT_EQ(avatar.m_AvatarSkeleton->m_AxesCount, source.m_AvatarSkeleton->m_AxesCount);
            EXPECT_EQ(avatar.m_AvatarSkeletonPose->m_Count, source.m_AvatarSkeleton->m_Count);
            EXPECT_EQ(avatar.m_SkeletonNameIDCount, source.m_SkeletonNameIDCount);
            EXPECT_EQ(avatar.m_SkeletonNameIDArray[7], 0xBEEF0007u);
            EXPECT_EQ(avatar.m_AvatarSkeletonPose->m_X[5].t.y, source.m_AvatarSkeletonPose->m_X[5].t.y);
            EXPECT_EQ(avatar.m_AvatarSkeleton->m_AxesArray[3].m_Limit.m_Max.z, source.m_AvatarSkeleton->m_AxesArray[3].m_Limit.m_Max.z);
            // For the generic avatar this is false although its stored human is not null, so a
            // null check on m_Human would not do instead.
            EXPECT_EQ(gaitrix::animation::AvatarHasHuman(avatar), humanoid);
            EXPECT_EQ(avatar.m_RootMotionBoneIndex, source.m_RootMotionBoneIndex);
            EXPECT_EQ(avatar.m_RootMotionSkeletonIndexCount, source.m_RootMotionSkeletonIndexCount);
            if (humanoid)
            {
                const Human& human = *avatar.m_Human;
                EXPECT_EQ(human.m_ColliderCount, source.m_Human->m_ColliderCount);
                EXPECT_EQ(human.m_HumanBoneIndex[gaitrix::human::kLeftFoot], source.m_Human->m_HumanBoneIndex[gaitrix::human::kLeftFoot]);
                EXPECT_EQ(human.m_HumanBoneMass[gaitrix::human::kHead], source.m_Human->m_HumanBoneMass[gaitrix::human::kHead]);
                EXPECT_EQ(human.m_LeftHand->m_HandBoneIndex[14], source.m_Human->m_LeftHand->m_HandBoneIndex[14]);
                EXPECT_TRUE(human.m_HasLeftHand && human.m_HasRightHand);
                EXPECT_EQ(human.m_Scale, source.m_Human->m_Scale);
                // The reverse index array maps avatar nodes to human nodes, so its length follows
                // the avatar's skeleton.
                EXPECT_EQ(IndexValues(avatar.m_HumanSkeletonReverseIndexArray.Get(), avatar.m_HumanSkeletonReverseIndexCount),
                          IndexValues(source.m_HumanSkeletonReverseIndexArray.Get(), source.m_HumanSkeletonReverseIndexCount));
            }
            else
            {
                // A generic avatar's stored human is a default one with an
                // empty skeleton and unmapped hands.
                ASSERT_FALSE(avatar.m_Human.IsNull());
                EXPECT_EQ(avatar.m_Human->m_Skeleton->m_Count, 0u);
                EXPECT_EQ(avatar.m_Human->m_RightHand->m_HandBoneIndex[0], -1);
                EXPECT_EQ(avatar.m_Human->m_HumanBoneIndex[23], -1);
                EXPECT_EQ(avatar.m_RootMotionSkeleton->m_Count, 3u);
                // The chain was built from the avatar's first three nodes, so each chain node maps
                // to the avatar node of the same index.
                EXPECT_EQ(IndexValues(avatar.m_RootMotionSkeletonIndexArray.Get(), avatar.m_RootMotionSkeletonIndexCount),
                          (std::vector<SInt32>{0, 1, 2}));
                EXPECT_EQ(avatar.m_RootMotionBoneX.t.x, source.m_RootMotionBoneX.t.x);
            }
        }
    }
}

TEST(AvatarConstantTransfer, TheStoredHumanHasFullFixedArraysAndPadsItsTwoFlags)
{
    AvatarRecordOwner<Human> owner;
    // Just one of the two flags is set, so their order in the bytes can be checked.
    owner.m_Record.m_HasLeftHand = true;
    const dynamic_array<UInt8> bytes = WriteToBytes(owner);
    // Root transform, empty skeleton and pose, two hands of 15, no handles or
    // colliders, three arrays of 24, eight floats, two flags and padding.
    ASSERT_EQ(bytes.size(), 48u + 12 + 4 + 64 + 64 + 4 + 4 + 3 * 100 + 32 + 4);
    // The first hand starts after 48 + 12 + 4 = 64 bytes and the second 64 bytes later, at 128.
    // Even these fixed arrays are stored with their length.
    EXPECT_EQ(AvatarStoredWord(bytes, 64), 15);
    // The first entry after the count: an unmapped bone is stored as -1.
    EXPECT_EQ(AvatarStoredWord(bytes, 68), -1);
    EXPECT_EQ(AvatarStoredWord(bytes, 128), 15);
    // The two hands end at 192, and the two empty counts take 8 bytes more, so the three arrays
    // start at 200 and are 100 bytes apart.
    for (const size_t at : {200u, 300u, 400u})
        EXPECT_EQ(AvatarStoredWord(bytes, at), 24) << at;
    EXPECT_EQ(AvatarStoredWord(bytes, 204), -1);
    // The arrays end at 500 and the eight floats at 532. The left flag follows, then the right
    // one, then two bytes of padding up to a multiple of four.
    EXPECT_EQ(bytes[532], 1);
    EXPECT_EQ(bytes[533], 0);
    EXPECT_EQ(bytes[534], 0);
    EXPECT_EQ(bytes[535], 0);
}

TEST(AvatarConstantTransfer, TheTypeTreeCarriesTheVersionSizesAndAlignMarks)
{
    AvatarOwner owner;
    TypeTree tree;
    GenerateTree(owner, tree);
    const TypeTreeIterator avatar = FindAvatarTreeNode(tree.Root(), "m_Avatar");
    ASSERT_FALSE(avatar.IsNull());
    EXPECT_STREQ(avatar.Type(), "AvatarConstant");
    // The version the upgrades are measured against: the tests below lower it to 1 or 2 to pass
    // for older data.
    EXPECT_EQ(avatar.GetNode()->m_Version, 3);
    const TypeTreeIterator skeleton = FindAvatarTreeNode(avatar, "m_AvatarSkeleton");
    ASSERT_FALSE(skeleton.IsNull());
    // The pointer appears as a wrapper node with one child called data, and it is that child which
    // carries the record's type and version.
    EXPECT_STREQ(skeleton.Type(), "OffsetPtr");
    EXPECT_STREQ(skeleton.Children().Name(), "data");
    EXPECT_STREQ(skeleton.Children().Type(), "Skeleton");
    EXPECT_EQ(skeleton.Children().GetNode()->m_Version, 1);
    for (const char* name : {"m_RootMotionSkeletonIndexArray", "m_HasRightHand"})
    {
        const TypeTreeIterator node = FindAvatarTreeNode(avatar, name);
        ASSERT_FALSE(node.IsNull()) << name;
        EXPECT_NE(node.GetNode()->m_MetaFlag & kMetaAlignAfter, 0u) << name;
    }
    // The left flag must not be aligned, because the right one is stored in the very next byte.
    // Only the second of the pair is followed by padding.
    EXPECT_EQ(FindAvatarTreeNode(avatar, "m_HasLeftHand").GetNode()->m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_EQ(FindAvatarTreeNode(avatar, "m_HasLeftHand").GetNode()->m_ByteSize, 1);
    EXPECT_EQ(FindAvatarTreeNode(avatar, "m_RootMotionBoneIndex").GetNode()->m_ByteSize, 4);
    const TypeTreeIterator bones = FindAvatarTreeNode(avatar, "m_HumanBoneIndex");
    // The fixed arrays have a type name of their own, although they are stored with a length just
    // like an ordinary vector.
    EXPECT_STREQ(bones.Type(), "staticvector");
    EXPECT_STREQ(FindAvatarTreeNode(avatar, "m_Handles").Type(), "vector");
    EXPECT_STREQ(FindAvatarTreeNode(avatar, "m_RootMotionBoneX").Type(), "xform");
}

TEST(AvatarConstantTransfer, FirstVersionDataWithARootMotionBoneGainsTheWholeSkeletonAsItsChain)
{
    for (const bool withBone : {true, false})
    {
        AvatarFixture fixture(false);
        // The fixture has no root motion chain, so this index alone decides whether the upgrade
        // has anything to do.
        fixture.avatar().m_RootMotionBoneIndex = withBone ? 4 : -1;
        AvatarOwner read;
        ReadAvatarAsVersion(fixture.owner, 1, read);
        ASSERT_TRUE(read.m_Accepted);
        const AvatarConstant& avatar = *read.m_Avatar;
        if (!withBone)
        {
            // Without a bone the chain stays empty and no index is made up for it.
            EXPECT_EQ(avatar.m_RootMotionSkeleton->m_Count, 0u);
            EXPECT_EQ(avatar.m_RootMotionSkeletonIndexCount, 0u);
            continue;
        }
        // The chain covers all nodes of the avatar, including those that do not lie between the
        // root and bone 4.
        const UInt32 count = fixture.rig.skeleton->m_Count;
        ASSERT_EQ(avatar.m_RootMotionSkeleton->m_Count, count);
        EXPECT_EQ(avatar.m_RootMotionSkeleton->m_AxesCount, fixture.rig.skeleton->m_AxesCount);
        ASSERT_EQ(avatar.m_RootMotionSkeletonPose->m_Count, count);
        ASSERT_EQ(avatar.m_RootMotionSkeletonIndexCount, count);
        for (UInt32 i = 0; i < count; ++i)
        {
            EXPECT_EQ(avatar.m_RootMotionSkeleton->m_Node[i].m_ParentId, fixture.rig.skeleton->m_Node[i].m_ParentId);
            EXPECT_EQ(avatar.m_RootMotionSkeleton->m_ID[i], fixture.rig.skeleton->m_ID[i]);
            // The chain's pose is a copy of the T-pose, which this fixture took from the rig's
            // global transforms.
            EXPECT_EQ(avatar.m_RootMotionSkeletonPose->m_X[i].t.y, fixture.rig.global->m_X[i].t.y);
            // Since the chain is the whole skeleton, chain node i is avatar node i.
            EXPECT_EQ(avatar.m_RootMotionSkeletonIndexArray[i], static_cast<SInt32>(i));
        }
        // The chain lives in the avatar's own allocator.
        EXPECT_TRUE(read.m_Chain.GetBlockCount() > 0);
    }
}

TEST(AvatarConstantTransfer, SecondVersionDataGainsTheReverseIndexArrayAlsoFromAShortIndexArray)
{
    struct Case
    {
        const char* name;
        UInt32 storedIndexCount; // 0: the human node count
        SInt32 badEntry;         // -2: none
        bool accepted;
    };
    for (const Case& c :
         {Case{"consistent", 0, -2, true}, Case{"short index array", 3, -2, true}, Case{"entry past the avatar nodes", 0, 0, false}})
    {
        AvatarFixture fixture(true);
        AvatarConstant& source = fixture.avatar();
        // Saved before the array is removed from the source, so the upgrade can be compared with
        // what the fixture had built.
        const std::vector<SInt32> expected =
            IndexValues(source.m_HumanSkeletonReverseIndexArray.Get(), source.m_HumanSkeletonReverseIndexCount);
        ASSERT_EQ(expected.size(), fixture.rig.skeleton->m_Count);
        // Version 2 had no such array, so the source must not carry one into the bytes.
        source.m_HumanSkeletonReverseIndexCount = 0;
        source.m_HumanSkeletonReverseIndexArray = nullptr;
        // Only the count is lowered, which leaves the first 3 entries to be stored.
        if (c.storedIndexCount != 0)
            source.m_HumanSkeletonIndexCount = c.storedIndexCount;
        // The case's value only switches the damage on. What is written is the node count, the
        // first index that is out of range, as the valid ones end at count - 1.
        if (c.badEntry != -2)
            source.m_HumanSkeletonIndexArray[5] = static_cast<SInt32>(fixture.rig.skeleton->m_Count);
        // Must exist before the read, or the errors logged there would be missed.
        LogCapture log;
        AvatarOwner read;
        ReadAvatarAsVersion(fixture.owner, 2, read);
        ASSERT_EQ(read.m_Accepted, c.accepted) << c.name;
        if (!c.accepted)
        {
            // A refused avatar is dropped as a whole, not handed over without its reverse index
            // array.
            EXPECT_EQ(read.m_Avatar, nullptr);
            ASSERT_EQ(log.Errors().size(), 1u) << c.name;
            EXPECT_NE(log.Errors()[0].find("Hero"), std::string::npos);
            EXPECT_NE(log.Errors()[0].find("m_HumanSkeletonIndexArray"), std::string::npos) << log.Errors()[0];
            continue;
        }
        EXPECT_TRUE(log.Errors().empty()) << c.name;
        const AvatarConstant& avatar = *read.m_Avatar;
        // The count is the full one again even where only 3 entries were stored, so the upgrade
        // has to fill in the missing ones.
        EXPECT_EQ(avatar.m_HumanSkeletonIndexCount, fixture.rig.skeleton->m_Count) << c.name;
        EXPECT_EQ(IndexValues(avatar.m_HumanSkeletonReverseIndexArray.Get(), avatar.m_HumanSkeletonReverseIndexCount), expected) << c.name;
    }
}

TEST(AvatarConstantTransfer, TheFormerNameOfTheAvatarSkeletonLoads)
{
    AvatarConstant::InitializeClass();
    AvatarFixture fixture(false);
    const dynamic_array<UInt8> bytes = WriteToBytes(fixture.owner);
    TypeTree tree;
    GenerateTree(fixture.owner, tree);
    for (const char* name : {"m_AvatarSkeleton", "m_AvatarSkeletonPose"})
    {
        const TypeTreeIterator node = FindAvatarTreeNode(tree.Root(), name);
        ASSERT_FALSE(node.IsNull());
        // The first 8 characters, m_Avatar, become m_, so m_AvatarSkeleton turns into m_Skeleton.
        // The bytes stay as they are, since the reader finds fields by the names in the tree.
        tree.AssignNameString(node, std::string(name).replace(0, 8, "m_").c_str());
    }
    ASSERT_FALSE(FindAvatarTreeNode(tree.Root(), "m_SkeletonPose").IsNull());
    AvatarOwner read;
    SafeReadFromBytes(read, tree, bytes);
    ASSERT_TRUE(read.m_Accepted);
    EXPECT_EQ(read.m_Avatar->m_AvatarSkeleton->m_Count, fixture.rig.skeleton->m_Count);
    EXPECT_EQ(read.m_Avatar->m_AvatarSkeletonPose->m_X[6].t.x, fixture.rig.global->m_X[6].t.x);
}

TEST(AvatarConstantTransfer, ABlobTheQueriesCouldNotTrustIsRefusedWithOneError)
{
    struct Case
    {
        // The name the error must mention; it tells which of the checks has refused the blob.
        const char* field;
        bool humanoid;
        std::function<void(AvatarFixture&)> damage;
    };
    // Each entry breaks one rule: a parent must come before its child (node 3 may not have parent
    // 7), poses and name hashes must match the skeleton's node count, a human needs its hips, and
    // indices must lie within the arrays they refer to. The last two cases cover a bad entry and a
    // wrong length of the same array.
    const std::vector<Case> cases = {
        {"m_AvatarSkeleton", true, [](AvatarFixture& f) { f.rig.skeleton->m_Node[3].m_ParentId = 7; }},
        {"m_AvatarSkeletonPose", true, [](AvatarFixture& f) { f.avatar().m_AvatarSkeletonPose->m_Count -= 1; }},
        {"m_DefaultPose", false, [](AvatarFixture& f) { f.avatar().m_DefaultPose->m_Count = 1; }},
        {"m_SkeletonNameIDArray", true, [](AvatarFixture& f) { f.avatar().m_SkeletonNameIDCount -= 2; }},
        {"m_Human", true, [](AvatarFixture& f) { f.rig.human->m_HumanBoneIndex[gaitrix::human::kHips] = -1; }},
        {"m_HumanSkeletonIndexArray", true, [](AvatarFixture& f) { f.avatar().m_HumanSkeletonIndexArray[0] = 1000; }},
        {"m_HumanSkeletonReverseIndexArray", true, [](AvatarFixture& f) { f.avatar().m_HumanSkeletonReverseIndexCount -= 1; }},
        {"m_HumanSkeletonReverseIndexArray", true, [](AvatarFixture& f) { f.avatar().m_HumanSkeletonReverseIndexArray[2] = -5; }},
        {"m_RootMotionBoneIndex", false, [](AvatarFixture& f) { f.avatar().m_RootMotionBoneIndex = 400; }},
        {"m_RootMotionSkeletonIndexArray", false, [](AvatarFixture& f) { f.avatar().m_RootMotionSkeletonIndexArray[1] = 99; }},
        {"m_RootMotionSkeletonIndexArray", false, [](AvatarFixture& f) { f.avatar().m_RootMotionSkeletonIndexCount = 2; }},
    };
    for (const Case& c : cases)
    {
        // The root motion cases damage the chain's index array, so the generic fixture has to be
        // built with a chain.
        AvatarFixture fixture(c.humanoid, !c.humanoid);
        c.damage(fixture);
        // Writing does not refuse the damaged avatar, which is how the bad values get into the
        // bytes.
        const dynamic_array<UInt8> bytes = WriteToBytes(fixture.owner);
        LogCapture log;
        AvatarOwner read;
        ReadFromBytes(read, bytes);
        EXPECT_FALSE(read.m_Accepted) << c.field;
        EXPECT_EQ(read.m_Avatar, nullptr) << c.field;
        // Nothing of the refused blob may be left in the allocator.
        EXPECT_EQ(read.m_Chain.GetBlockCount(), 0u) << c.field;
        const std::vector<std::string> errors = log.Errors();
        // Exactly one message: the check stops at the first fault and does not report what follows
        // from it.
        ASSERT_EQ(errors.size(), 1u) << c.field;
        EXPECT_NE(errors[0].find("'Hero'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.field), std::string::npos) << c.field << ": " << errors[0];
    }
}

TEST(AvatarConstantTransfer, ACutReadLeavesNoBlobAndAWrongSizeOnlySpansMoreBlocks)
{
    AvatarFixture fixture(true);
    // Far less than the avatar needs, so reading it must take further blocks instead of failing.
    fixture.owner.m_AvatarSize = 64;
    const dynamic_array<UInt8> bytes = WriteToBytes(fixture.owner);
    AvatarOwner small;
    ReadFromBytes(small, bytes);
    ASSERT_TRUE(small.m_Accepted);
    EXPECT_GT(small.m_Chain.GetBlockCount(), 1u);
    // The size is part of the stored form, so the small value comes back unchanged too.
    EXPECT_TRUE(WriteToBytes(small) == bytes);

    dynamic_array<UInt8> half(kMemTempAlloc);
    // Ends in the middle of the data, so the reader runs out of bytes while the blob is partly
    // built.
    half.assign(bytes.begin(), bytes.begin() + bytes.size() / 2);
    LogCapture log;
    AvatarOwner cut;
    ReadFromBytes(cut, half);
    EXPECT_FALSE(cut.m_Accepted);
    EXPECT_EQ(cut.m_Avatar, nullptr);
    // The part already read is released as well, just as after a refused blob.
    EXPECT_EQ(cut.m_Chain.GetBlockCount(), 0u);
    EXPECT_FALSE(log.Errors().empty());
}

namespace
{
// A file golden_writer.py --avatars wrote.
dynamic_array<UInt8> GoldenAvatar(const std::string& name)
{
    // The file is taken as raw bytes. The callers check that it is not empty, so that an absent
    // file is reported as such and not as a mismatch.
    const std::string text = ReadFileContent(GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Animation/Tests/Data/" + name);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}

// Returns nothing and fills its argument instead, because the ASSERT macros can only be used in a
// function that returns void.
void ReadDescribedTree(const char* name, TypeTree& tree)
{
    const dynamic_array<UInt8> text = GoldenAvatar(name);
    ASSERT_FALSE(text.empty()) << name;
    ReadDescribedTypeTree(std::string(text.begin(), text.end()), tree);
}

// The node count of the stored humanoid avatar; the generic one has 4.
const SInt32 kGoldenHumanNodes = 18;
} // namespace

TEST(AvatarConstantTransfer, TheTypeTreeIsTheOneTheIndependentWriterDescribes)
{
    AvatarFixture fixture(true);
    TypeTree tree;
    GenerateTree(fixture.owner, tree);
    std::string described;
    DescribeTypeTree(tree.Root(), 0, described);
    const dynamic_array<UInt8> expected = GoldenAvatar("golden_avatar_tree.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(described, std::string(expected.begin(), expected.end()));
    // The parsed description is the same tree again.
    TypeTree parsed;
    // The later tests read data through parsed descriptions, so parsing has to be shown to lose
    // nothing that the description contains.
    ReadDescribedTree("golden_avatar_tree.txt", parsed);
    std::string reparsed;
    DescribeTypeTree(parsed.Root(), 0, reparsed);
    EXPECT_EQ(described, reparsed);
}

TEST(AvatarConstantTransfer, TheIndependentWritersAvatarsReadAndAreWrittenAgainByteForByte)
{
    TypeTree described;
    ReadDescribedTree("golden_avatar_tree.txt", described);
    for (const char* stem : {"golden_avatar_human", "golden_avatar_generic"})
    {
        const bool humanoid = std::strcmp(stem, "golden_avatar_human") == 0;
        const dynamic_array<UInt8> little = GoldenAvatar(std::string(stem) + "_le.bin");
        const dynamic_array<UInt8> big = GoldenAvatar(std::string(stem) + "_be.bin");
        ASSERT_FALSE(little.empty()) << stem;
        ASSERT_EQ(little.size(), big.size());
        AvatarOwner fromLittle, fromBig, fromTree;
        // The readers return how many bytes they used; equality with the size shows that nothing
        // was left over.
        EXPECT_EQ(ReadFromBytes(fromLittle, little), little.size());
        EXPECT_EQ(ReadFromBytes<true>(fromBig, big), big.size());
        // Uses the tree from the text file, not one generated here, so the reader is driven by the
        // description alone.
        EXPECT_EQ(SafeReadFromBytes(fromTree, described, little), little.size());
        for (AvatarOwner* read : {&fromLittle, &fromBig, &fromTree})
        {
            ASSERT_TRUE(read->m_Accepted) << stem;
            EXPECT_TRUE(WriteToBytes(*read) == little) << stem;
            // Whatever byte order the avatar was read from, both files can be written from it
            // again.
            EXPECT_TRUE(WriteToBytes<true>(*read) == big) << stem;
            const AvatarConstant& avatar = *read->m_Avatar;
            EXPECT_EQ(read->m_AvatarSize, 4096u);
            const UInt32 nodes = humanoid ? kGoldenHumanNodes : 4;
            EXPECT_EQ(avatar.m_AvatarSkeleton->m_Count, nodes);
            // The node hashes end in the node's index, so a shifted array would show a wrong last
            // digit.
            EXPECT_EQ(avatar.m_AvatarSkeleton->m_ID[3], 0xC0DE0003u);
            EXPECT_EQ(avatar.m_SkeletonNameIDCount, nodes);
            // The last entry: 0xA0000011 for the 18 nodes of the humanoid, 0xA0000003 for the 4 of
            // the generic avatar.
            EXPECT_EQ(avatar.m_SkeletonNameIDArray[nodes - 1], 0xA0000000u + nodes - 1);
            EXPECT_FLOAT_EQ(avatar.m_AvatarSkeletonPose->m_X[3].t.y, 0.15f);
            // Differs from the 0.15 of the T-pose at the same node, so the two poses cannot be
            // exchanged unnoticed.
            EXPECT_FLOAT_EQ(avatar.m_DefaultPose->m_X[3].t.y, 0.12f);
            EXPECT_EQ(gaitrix::animation::AvatarHasHuman(avatar), humanoid);
            if (humanoid)
            {
                const Human& human = *avatar.m_Human;
                // One fewer than the nodes, so the axes cannot simply be looked up by node index;
                // the node's own axes index is needed.
                EXPECT_EQ(human.m_Skeleton->m_AxesCount, 17u);
                EXPECT_FLOAT_EQ(human.m_Skeleton->m_AxesArray[4].m_Limit.m_Min.y, -1.0f);
                EXPECT_EQ(human.m_HumanBoneIndex[gaitrix::human::kLeftFoot], 6);
                EXPECT_EQ(human.m_HumanBoneIndex[gaitrix::human::kJaw], -1);
                EXPECT_FLOAT_EQ(human.m_HumanBoneMass[gaitrix::human::kHead], 1.0f / 17);
                EXPECT_EQ(human.m_RightHand->m_HandBoneIndex[1], 17);
                EXPECT_EQ(human.m_HandlesCount, 1u);
                EXPECT_EQ(human.m_Handles[0].m_ID, 7u);
                EXPECT_EQ(human.m_ColliderCount, 1u);
                EXPECT_FLOAT_EQ(human.m_ColliderArray[0].m_MaxLimitZ, 0.75f);
                EXPECT_EQ(human.m_ColliderIndex[gaitrix::human::kHead], 0);
                EXPECT_FLOAT_EQ(human.m_FeetSpacing, 0.1f);
                EXPECT_TRUE(human.m_HasLeftHand && human.m_HasRightHand);
                EXPECT_EQ(avatar.m_HumanSkeletonReverseIndexCount, static_cast<UInt32>(kGoldenHumanNodes));
                EXPECT_EQ(avatar.m_RootMotionBoneIndex, -1);
            }
            else
            {
                EXPECT_EQ(avatar.m_Human->m_Skeleton->m_Count, 0u);
                // The default human keeps its default masses, about 0.29 for the chest, even with
                // an empty skeleton.
                EXPECT_FLOAT_EQ(avatar.m_Human->m_HumanBoneMass[gaitrix::human::kChest], 24.0f / 82.5f);
                EXPECT_EQ(avatar.m_RootMotionBoneIndex, 2);
                EXPECT_FLOAT_EQ(avatar.m_RootMotionBoneX.t.y, 0.1f);
                EXPECT_EQ(avatar.m_RootMotionSkeleton->m_Count, 3u);
                EXPECT_EQ(IndexValues(avatar.m_RootMotionSkeletonIndexArray.Get(), avatar.m_RootMotionSkeletonIndexCount),
                          (std::vector<SInt32>{0, 1, 2}));
            }
        }
    }
}

TEST(AvatarConstantTransfer, TheIndependentWritersOlderVersionsReadWithTheirTypeTreesAndUpgrades)
{
    TypeTree first, second;
    ReadDescribedTree("golden_avatar_v1_tree.txt", first);
    ReadDescribedTree("golden_avatar_v2_tree.txt", second);
    ASSERT_TRUE(FindAvatarTreeNode(first.Root(), "m_AvatarSkeleton").IsNull());
    ASSERT_FALSE(FindAvatarTreeNode(first.Root(), "m_Skeleton").IsNull());
    // The reverse index array expected from the version 2 data: human and avatar skeleton have the
    // same 18 nodes in the same order.
    std::vector<SInt32> identity;
    for (SInt32 i = 0; i < kGoldenHumanNodes; ++i)
        identity.push_back(i);
    for (const bool big : {false, true})
    {
        const char* const suffix = big ? "_be.bin" : "_le.bin";
        // The tree describes the fields but not the byte order, so the reader is told by a flag to
        // swap.
        const TransferInstructionFlags flags = big ? kByteSwap : kNoTransferInstructionFlags;
        // Version 1 (a generic rig with a root-motion bone, its first two
        // fields under their former names, no reverse index array and no
        // root-motion chain) gains the whole avatar skeleton as its chain.
        AvatarOwner v1;
        const dynamic_array<UInt8> v1Bytes = GoldenAvatar(std::string("golden_avatar_v1") + suffix);
        SafeReadFromBytes(v1, first, v1Bytes, flags);
        ASSERT_TRUE(v1.m_Accepted) << big;
        const AvatarConstant& generic = *v1.m_Avatar;
        EXPECT_EQ(generic.m_AvatarSkeleton->m_Count, 4u);
        EXPECT_EQ(generic.m_AvatarSkeleton->m_ID[2], 0xC0DE0002u);
        EXPECT_FLOAT_EQ(generic.m_AvatarSkeletonPose->m_X[3].t.y, 0.15f);
        EXPECT_EQ(generic.m_RootMotionBoneIndex, 2);
        EXPECT_FLOAT_EQ(generic.m_RootMotionBoneX.t.y, 0.1f);
        ASSERT_FALSE(generic.m_RootMotionSkeleton.IsNull());
        // The upgrade takes all 4 nodes, whereas the current version's file for a generic avatar
        // holds a chain of only 3, ending at bone 2.
        EXPECT_EQ(generic.m_RootMotionSkeleton->m_Count, 4u);
        EXPECT_EQ(generic.m_RootMotionSkeleton->m_ID[3], 0xC0DE0003u);
        EXPECT_EQ(generic.m_RootMotionSkeleton->m_Node[3].m_ParentId, 2);
        // Compared with the avatar's own pose, since the chain's pose was not in the file but
        // copied from it.
        EXPECT_FLOAT_EQ(generic.m_RootMotionSkeletonPose->m_X[3].t.y, generic.m_AvatarSkeletonPose->m_X[3].t.y);
        EXPECT_EQ(IndexValues(generic.m_RootMotionSkeletonIndexArray.Get(), generic.m_RootMotionSkeletonIndexCount),
                  (std::vector<SInt32>{0, 1, 2, 3}));
        // Without a human there is nothing to map back, so the other upgrade leaves this array
        // empty.
        EXPECT_EQ(generic.m_HumanSkeletonReverseIndexCount, 0u);

        // Version 2 (the humanoid without its reverse index array) gains it,
        // and then writes the current version's bytes.
        AvatarOwner v2;
        const dynamic_array<UInt8> v2Bytes = GoldenAvatar(std::string("golden_avatar_v2") + suffix);
        EXPECT_EQ(SafeReadFromBytes(v2, second, v2Bytes, flags), v2Bytes.size()) << big;
        ASSERT_TRUE(v2.m_Accepted) << big;
        EXPECT_EQ(IndexValues(v2.m_Avatar->m_HumanSkeletonReverseIndexArray.Get(), v2.m_Avatar->m_HumanSkeletonReverseIndexCount),
                  identity);
        // The little-endian file is the right one for both rounds, because the byte order of the
        // input no longer matters once the avatar is in memory.
        EXPECT_TRUE(WriteToBytes(v2) == GoldenAvatar("golden_avatar_human_le.bin")) << big;
    }
}
