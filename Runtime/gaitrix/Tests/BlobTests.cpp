// Blobs: their memory layout (BlobSize, BlobWrite, CopyBlob) and their stored
// form through every visitor, with the data a reader must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using namespace gaitrix;
using gaitrix::memory::Allocator;
using gaitrix::memory::ChainedAllocator;
using gaitrix::memory::GaitrixAllocator;
using gaitrix::skeleton::Node;
using gaitrix::skeleton::Skeleton;
using gaitrix::skeleton::SkeletonPose;
using math::float4;
using math::xform;

namespace
{
// A skeleton with its pose, the shape of every blob root that points at both.
struct Rig
{
    // An OffsetPtr holds the distance from its own address to its target, so a blob can be moved
    // as one block as long as its targets move with it.
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_Pose;

    static const char* GetTypeString() { return "Rig"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // This order is the order in the stream. The k...At constants below rely on the skeleton
        // coming before the pose.
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_Pose, "m_Pose");
    }
};

// An engine object's way of owning a blob: its chained allocator in the
// visitor's user data around the transfer, the chain released when the blob
// is refused.
struct RigOwner
{
    // After a read this points into m_Chain and must not be freed on its own. The writing tests
    // point it at a rig they own and clear it again afterwards.
    Rig* m_Rig = nullptr;
    // Stored in the stream before the blob. On reading, it tells how much memory to reserve before
    // the pieces are allocated.
    UInt32 m_RigSize = 0;
    ChainedAllocator m_Chain;
    bool m_Accepted = true;

    static const char* GetTypeString() { return "RigOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The cast to Allocator* comes before the conversion to void*, so that the code taking the
        // pointer back as an Allocator* gets the right address. The earlier user data is put back
        // because the visitor may be in use by an enclosing object.
        void* previous = transfer.GetUserData();
        transfer.SetUserData(static_cast<Allocator*>(&m_Chain));
        m_Accepted = TransferBlobSerialize(m_Rig, "m_Rig", m_RigSize, "m_RigSize", transfer);
        transfer.SetUserData(previous);
        if (!m_Accepted)
        {
            // A refused blob may be half built. Releasing the chain frees whatever pieces exist,
            // and the root pointer has to go with them because it pointed into that memory.
            m_Chain.Release();
            m_Rig = nullptr;
        }
    }
};

// A fixed array followed by a field.
struct Table
{
    SInt32 m_Index[24];
    // Follows the array so that a reader which consumes too many or too few entries shows up as a
    // wrong value here.
    float m_After = 0;

    Table()
    {
        // -1 marks the entries that a short stored array leaves untouched.
        for (int i = 0; i < 24; ++i)
            m_Index[i] = -1;
    }
    static const char* GetTypeString() { return "Table"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobStaticArray(transfer, m_Index, "m_Index");
        transfer.Transfer(m_After, "m_After");
    }
};

// Arrays of plain values: characters (then 4-byte alignment), GUIDs, floats.
struct Buffers
{
    UInt32 m_NameCount = 0;
    OffsetPtr<char> m_Names;
    UInt32 m_GuidCount = 0;
    OffsetPtr<OrvikGUID> m_Guids;
    UInt32 m_ValueCount = 0;
    OffsetPtr<float> m_Values;

    static const char* GetTypeString() { return "Buffers"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_NameCount, "m_NameCount");
        TransferBlobArray(transfer, m_Names, m_NameCount, "m_Names");
        // The characters may end off a 4-byte boundary. Six of them are followed by 2 bytes of
        // padding, so the next count starts on a multiple of 4.
        transfer.Align();
        TransferBlobCount(transfer, m_GuidCount, "m_GuidCount");
        TransferBlobArray(transfer, m_Guids, m_GuidCount, "m_Guids");
        TransferBlobCount(transfer, m_ValueCount, "m_ValueCount");
        TransferBlobArray(transfer, m_Values, m_ValueCount, "m_Values");
    }
};

struct BuffersOwner
{
    Buffers* m_Buffers = nullptr;
    UInt32 m_Size = 0;
    // The test that builds its source by hand takes the root and the arrays from this chain too,
    // so they share the owner's lifetime and need no separate cleanup.
    ChainedAllocator m_Chain;
    bool m_Accepted = true;

    static const char* GetTypeString() { return "BuffersOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetUserData(static_cast<Allocator*>(&m_Chain));
        m_Accepted = TransferBlobSerialize(m_Buffers, "m_Buffers", m_Size, "m_Size", transfer);
        transfer.SetUserData(nullptr);
    }
};

// Little-endian words for streams written by hand.
struct Words
{
    dynamic_array<UInt8> bytes{kMemTempAlloc};
    // Returns the object itself so that calls can be chained in stream order. Each call adds
    // exactly one 4-byte word, which keeps the result fit for SwapWords.
    Words& U(UInt32 v)
    {
        AppendRaw(bytes, v);
        return *this;
    }
    Words& I(SInt32 v)
    {
        AppendRaw(bytes, v);
        return *this;
    }
    Words& F(float v)
    {
        AppendRaw(bytes, v);
        return *this;
    }
};

// Copies the word out, so the position need not be aligned. Four bytes must exist from there on.
template <class Bytes> UInt32 WordAt(const Bytes& bytes, size_t position)
{
    UInt32 v;
    std::memcpy(&v, bytes.data() + position, 4);
    return v;
}

// Fits streams made of 4-byte values alone. Characters would be scrambled, so the test with names
// has its swapped stream written by the swapping writer. One to three bytes left at the end stay
// as they are.
dynamic_array<UInt8> SwapWords(const dynamic_array<UInt8>& bytes)
{
    dynamic_array<UInt8> swapped(bytes);
    for (size_t i = 0; i + 4 <= swapped.size(); i += 4)
        std::reverse(swapped.data() + i, swapped.data() + i + 4);
    return swapped;
}

// A rig of three nodes (root, child, grandchild), two axes, a pose.
void FillRig(Rig& rig, Allocator& allocator)
{
    // The pieces belong to the given allocator, and FreeRig must be called with that same one.
    Skeleton* skeleton = skeleton::CreateSkeleton(3, 2, allocator);
    // A parent or axes index of -1 means none: node 0 is the root and has no axes, and nodes 1 and
    // 2 use axes 0 and 1.
    const SInt32 parents[3] = {-1, 0, 1};
    const SInt32 axes[3] = {-1, 0, 1};
    for (int i = 0; i < 3; ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        skeleton->m_Node[i].m_AxesId = axes[i];
        skeleton->m_ID[i] = 1000u + UInt32(i);
    }
    skeleton->m_AxesArray[0].m_Length = 2.5f;
    skeleton->m_AxesArray[1].m_Type = 1;
    skeleton->m_AxesArray[1].m_Limit.m_Max = float4(0.5f, 1, 1.5f, 0);
    // The pose takes its transform count from the skeleton, so the skeleton is created first.
    SkeletonPose* pose = skeleton::CreateSkeletonPose(*skeleton, allocator);
    for (int i = 0; i < 3; ++i)
        pose->m_X[i].t = float4(float(i), 2.0f * i, -1.0f, 0);
    pose->m_X[2].q = float4(0, 0.6f, 0, 0.8f);
    rig.m_Skeleton = skeleton;
    rig.m_Pose = pose;
}

// For rigs built piece by piece with FillRig. A rig read by an owner, or made by CopyBlob, lives
// in memory with another owner and must not come here.
void FreeRig(Rig& rig, Allocator& allocator)
{
    skeleton::DestroySkeleton(rig.m_Skeleton.Get(), allocator);
    skeleton::DestroySkeletonPose(rig.m_Pose.Get(), allocator);
    rig.m_Skeleton = nullptr;
    rig.m_Pose = nullptr;
}

void ExpectSameRig(const Rig& a, const Rig& b)
{
    const Skeleton& sa = *a.m_Skeleton;
    const Skeleton& sb = *b.m_Skeleton;
    // The counts are asserted first, because the loops below index both rigs by the counts of the
    // first.
    ASSERT_EQ(sa.m_Count, sb.m_Count);
    ASSERT_EQ(sa.m_AxesCount, sb.m_AxesCount);
    for (UInt32 i = 0; i < sa.m_Count; ++i)
    {
        EXPECT_EQ(sa.m_Node[i].m_ParentId, sb.m_Node[i].m_ParentId);
        EXPECT_EQ(sa.m_Node[i].m_AxesId, sb.m_Node[i].m_AxesId);
        EXPECT_EQ(sa.m_ID[i], sb.m_ID[i]);
    }
    // The 88 bytes are the record's fields. The 8 bytes of padding that bring it to 96 in memory
    // are left out, since their content is not part of the value.
    for (UInt32 i = 0; i < sa.m_AxesCount; ++i)
        EXPECT_EQ(std::memcmp(&sa.m_AxesArray[i], &sb.m_AxesArray[i], 88), 0) << "axes " << i;
    ASSERT_EQ(a.m_Pose->m_Count, b.m_Pose->m_Count);
    for (UInt32 i = 0; i < a.m_Pose->m_Count; ++i)
        EXPECT_EQ(std::memcmp(&a.m_Pose->m_X[i], &b.m_Pose->m_X[i], sizeof(xform)), 0) << "transform " << i;
}

// The stream of a three-node rig owner: the size, the nodes' count and
// nodes, the identifiers' count and identifiers, the axes, the pose.
const size_t kNodeCountAt = 4;
// Three nodes take 8 bytes each and three identifiers 4 each, which puts the counts at 4, 32, 48
// and 228 and the end at 376. The axes take 88 bytes apiece here, without their padding in memory.
const size_t kIdCountAt = kNodeCountAt + 4 + 3 * 8;
const size_t kAxesCountAt = kIdCountAt + 4 + 3 * 4;
const size_t kPoseCountAt = kAxesCountAt + 4 + 2 * 88;
const size_t kRigStreamSize = kPoseCountAt + 4 + 3 * 48;

dynamic_array<UInt8> WriteRigOwner()
{
    GaitrixAllocator allocator(kMemTempAlloc);
    RigOwner owner;
    Rig rig;
    FillRig(rig, allocator);
    owner.m_Rig = &rig;
    // Set by hand to the size that CopyBlob reports for this same rig; the writer stores the
    // number as given.
    owner.m_RigSize = 512;
    // The bytes have to be taken before FreeRig, which destroys the pieces the owner still points
    // at.
    dynamic_array<UInt8> bytes = WriteToBytes(owner);
    FreeRig(rig, allocator);
    owner.m_Rig = nullptr;
    return bytes;
}

// The tree describes the types and not the data, so an empty owner is enough and one tree serves
// for reading any rig stream.
TypeTree RigOwnerTree()
{
    RigOwner owner;
    TypeTree tree;
    GenerateTree(owner, tree);
    return tree;
}

enum Reader
{
    // The two streamed readers take the fields in stream order, native or with bytes swapped. The
    // third finds its fields through a type tree.
    kNative,
    kSwapped,
    kByName,
};
const Reader kReaders[] = {kNative, kSwapped, kByName};
const char* ReaderName(Reader reader)
{
    return reader == kNative ? "native" : reader == kSwapped ? "swapped" : "by name";
}

// Reads native-order bytes with a reader (the swapped reader gets them with
// every word reversed).
template <class T> void ReadWith(Reader reader, T& data, const dynamic_array<UInt8>& bytes, const TypeTree* tree = nullptr)
{
    // Lets a test give one native stream to three readers. Without a tree, one is generated from
    // the object being read, which is right when the bytes were written by the same type.
    if (reader == kNative)
        ReadFromBytes<false>(data, bytes);
    else if (reader == kSwapped)
        ReadFromBytes<true>(data, SwapWords(bytes));
    else
    {
        TypeTree generated;
        // Declared outside the if, because the tree pointer may refer to it until the read is
        // done.
        if (tree == nullptr)
        {
            GenerateTree(data, generated);
            tree = &generated;
        }
        SafeReadFromBytes(data, *tree, bytes);
    }
}
} // namespace

// Layout ----------------------------------------------------------------------------------

TEST(GaitrixBlob, LayoutOfASkeletonByteForByte)
{
    GaitrixAllocator allocator(kMemTempAlloc);
    // Node 0 keeps the values it was created with, -1 for parent and axes, which the expected
    // bytes below spell out as 0xFFFFFFFF.
    Skeleton* skeleton = skeleton::CreateSkeleton(2, 1, allocator);
    skeleton->m_Node[1].m_ParentId = 0;
    skeleton->m_Node[1].m_AxesId = 0;
    skeleton->m_ID[0] = 0x11111111;
    skeleton->m_ID[1] = 0x22222222;
    skeleton->m_AxesArray[0].m_Length = 3.0f;
    skeleton->m_AxesArray[0].m_Type = 2;

    EXPECT_EQ(BlobSize::Of(*skeleton, true, true), 64u);
    // The fields end at 88, and 16-byte alignment rounds the record up to 96.
    EXPECT_EQ(BlobSize::Of(skeleton->m_AxesArray[0], true, true), 96u);
    EXPECT_EQ(BlobSize::Of(*skeleton, false, false), 32u); // 4-byte offsets at 8, 16, 24

    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.SetReduceCopy(false);
    writer.Transfer(*skeleton, "Base");

    // The skeleton (64 bytes), its two nodes at 64, its identifiers at 80,
    // padding to 96, the axes record (88 bytes, 96 with its padding).
    std::vector<UInt8> expected(192, 0);
    // Bytes that are not put stay 0, so the comparison also demands that debug words and padding
    // are written as 0.
    auto put32 = [&](size_t at, UInt32 v) { std::memcpy(&expected[at], &v, 4); };
    auto put64 = [&](size_t at, SInt64 v) { std::memcpy(&expected[at], &v, 8); };
    auto putF = [&](size_t at, float v) { std::memcpy(&expected[at], &v, 4); };
    put32(0, 2);           // m_Count
    // An offset counts from its own field: the nodes are at 64 and the field at 8, so 56 is
    // stored. The identifiers start at 64 + 2 * 8 = 80 and end at 88, and the axes move up to 96
    // for their 16-byte alignment.
    put64(8, 64 - 8);      // m_Node, debug word at 16 stays 0
    put64(24, 80 - 24);    // m_ID, debug word at 32
    put32(40, 1);          // m_AxesCount
    put64(48, 96 - 48);    // m_AxesArray, debug word at 56
    put32(64, 0xFFFFFFFF); // node 0: parent -1, axes -1
    put32(68, 0xFFFFFFFF);
    put32(72, 0); // node 1: parent 0, axes 0
    put32(76, 0);
    put32(80, 0x11111111);
    put32(84, 0x22222222);
    // Five groups of four floats, in the order of the record's fields: two rotations of (0, 0, 0,
    // 1), the signs at 1, the limit's minimum at 1 and its maximum at -1. They fill bytes 96 to
    // 175, so the length follows at 176 and the type at 180.
    const float axes[] = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1};
    for (int i = 0; i < 20; ++i)
        putF(96 + 4 * i, axes[i]);
    putF(176, 3.0f);
    put32(180, 2);
    // Equal sizes are a condition for the loop, which indexes both containers.
    ASSERT_EQ(blob.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(blob[i], expected[i]) << "byte " << i;
    skeleton::DestroySkeleton(skeleton, allocator);
}

TEST(GaitrixBlob, CopyBlobMovesByteForByte)
{
    GaitrixAllocator allocator(kMemTempAlloc);
    Rig source;
    FillRig(source, allocator);
    size_t size = 0;
    // The copy is a single allocation holding the root and everything it points at, so one
    // Deallocate below frees it. The source is made of separate pieces and goes through FreeRig.
    Rig* copy = CopyBlob(source, allocator, size);
    ASSERT_NE(copy, nullptr);
    // Rig 32, skeleton 64, nodes 24, identifiers 12, axes 192 from 144,
    // pose 24, transforms 144 from 368.
    EXPECT_EQ(size, 512u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 16, 0u);
    ExpectSameRig(source, *copy);

    // Moved to another address, the blob reads the same, and every pointer
    // stays inside it.
    GaitrixAllocator other(kMemTempAlloc);
    // The 16 extra bytes let the target start 16 bytes into the block. It keeps the alignment that
    // the transforms need and still ends within the allocation.
    void* moved = other.Allocate(size + 16, 16);
    void* target = static_cast<char*>(moved) + 16;
    std::memcpy(target, static_cast<const void*>(copy), size);
    // The first copy is overwritten so that a pointer still leading back to it would read 0xCD
    // bytes and fail the comparison.
    std::memset(static_cast<void*>(copy), 0xCD, size);
    Rig* placed = static_cast<Rig*>(target);
    ExpectSameRig(source, *placed);
    const char* begin = reinterpret_cast<const char*>(placed);
    for (const void* p :
         {static_cast<const void*>(placed->m_Skeleton.Get()), static_cast<const void*>(placed->m_Skeleton->m_AxesArray.Get()),
          static_cast<const void*>(placed->m_Pose->m_X.Get())})
    {
        // A range check on addresses catches a pointer that leaves the block even where the data
        // behind it happens to match.
        EXPECT_GE(static_cast<const char*>(p), begin);
        EXPECT_LT(static_cast<const char*>(p), begin + size);
    }
    // The block is freed by the address Allocate returned, not by the shifted target inside it.
    other.Deallocate(moved);
    allocator.Deallocate(copy);
    FreeRig(source, allocator);
}

TEST(GaitrixBlob, CopyBlobReturnsNullWhenTheAllocatorHasNoMemory)
{
    // Refuses from the first request on. CopyBlob then gives null but still reports the size, so
    // the size is worked out before the memory is asked for.
    struct Empty : Allocator
    {
        void* Allocate(size_t, size_t) override { return nullptr; }
        void Deallocate(void*) override {}
    } empty;
    Table table;
    size_t size = 0;
    EXPECT_EQ(CopyBlob(table, empty, size), nullptr);
    // In memory the fixed array has no count: 24 * 4 + 4 = 100. Its stored form below does have
    // one and takes 104.
    EXPECT_EQ(size, 100u); // 24 ints and a float
}

// Stored forms ------------------------------------------------------------------------

TEST(GaitrixBlob, StoredFormWritesSharedCountsAndReadsThemBack)
{
    const dynamic_array<UInt8> bytes = WriteRigOwner();
    ASSERT_EQ(bytes.size(), kRigStreamSize);
    EXPECT_EQ(WordAt(bytes, 0), 512u);
    // m_Node and m_ID share the count in memory but each stores its own.
    EXPECT_EQ(WordAt(bytes, kNodeCountAt), 3u);
    EXPECT_EQ(WordAt(bytes, kIdCountAt), 3u);
    EXPECT_EQ(WordAt(bytes, kIdCountAt + 4), 1000u);
    EXPECT_EQ(WordAt(bytes, kAxesCountAt), 2u);
    EXPECT_EQ(WordAt(bytes, kPoseCountAt), 3u);

    GaitrixAllocator allocator(kMemTempAlloc);
    Rig expected;
    FillRig(expected, allocator);
    const TypeTree tree = RigOwnerTree();
    for (Reader reader : kReaders)
    {
        SCOPED_TRACE(ReaderName(reader));
        // A new capture for each reader, so that an error is reported under the reader that caused
        // it.
        LogCapture log;
        RigOwner owner;
        ReadWith(reader, owner, bytes, &tree);
        // Asserted before the rig is followed, since a refused blob leaves the pointer null.
        ASSERT_TRUE(owner.m_Accepted);
        ASSERT_NE(owner.m_Rig, nullptr);
        EXPECT_EQ(owner.m_RigSize, 512u);
        EXPECT_EQ(owner.m_Rig->m_Skeleton->m_Count, 3u);
        ExpectSameRig(expected, *owner.m_Rig);
        // The stored size was reserved first; the alignment slack the chain
        // keeps may send the last pieces to one more block.
        EXPECT_EQ(owner.m_Chain.GetUsableBytes() % 4096, 512u);
        EXPECT_LE(owner.m_Chain.GetBlockCount(), 2u);
        EXPECT_TRUE(log.Errors().empty());
    }
    FreeRig(expected, allocator);
}

TEST(GaitrixBlob, EmptyArraysStoreNothingAndReadBackNull)
{
    GaitrixAllocator allocator(kMemTempAlloc);
    Skeleton* empty = skeleton::CreateSkeleton(0, 0, allocator);
    EXPECT_TRUE(empty->m_Node.IsNull());
    // Laid out: offsets of 0 and nothing after the fixed part.
    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.Transfer(*empty, "Base");
    ASSERT_EQ(blob.size(), 64u);
    // These are the positions of the three offsets. Both halves of each 8-byte offset are joined
    // with OR, so one comparison covers them.
    for (size_t at : {8u, 24u, 48u})
        EXPECT_EQ(WordAt(blob, at) | WordAt(blob, at + 4), 0u) << at;

    // Stored: three counts of 0; read back into arrays that held elements.
    RigOwner owner;
    Rig rig;
    FillRig(rig, allocator);
    // The filled skeleton is destroyed before the empty one takes its place. From then on the rig
    // holds the empty one, and FreeRig at the end destroys it, so it needs no call of its own.
    skeleton::DestroySkeleton(rig.m_Skeleton.Get(), allocator);
    rig.m_Skeleton = empty;
    owner.m_Rig = &rig;
    const dynamic_array<UInt8> bytes = WriteToBytes(owner);
    owner.m_Rig = nullptr;
    // The size, three counts of 0 for nodes, identifiers and axes, the pose's count, and its three
    // transforms of 48 bytes, which do not depend on the skeleton being empty.
    EXPECT_EQ(bytes.size(), 4u + 12u + 4u + 3u * 48u);
    for (Reader reader : kReaders)
    {
        RigOwner read;
        ReadWith(reader, read, bytes);
        ASSERT_TRUE(read.m_Accepted) << ReaderName(reader);
        const Skeleton& s = *read.m_Rig->m_Skeleton;
        EXPECT_EQ(s.m_Count, 0u);
        EXPECT_EQ(s.m_AxesCount, 0u);
        EXPECT_TRUE(s.m_Node.IsNull() && s.m_ID.IsNull() && s.m_AxesArray.IsNull()) << ReaderName(reader);
    }
    FreeRig(rig, allocator);
}

TEST(GaitrixBlob, WriterGivesAnEmptyOwnerDefaultTargetsThatStay)
{
    // Writing needs a target behind every pointer, so for a null one the writer creates a default
    // in the owner's chain and leaves it attached. A write can therefore change its source, and
    // the second write finds the targets and uses them again.
    RigOwner owner;
    const dynamic_array<UInt8> bytes = WriteToBytes(owner);
    // A default rig: a skeleton without nodes or axes, a pose without transforms.
    EXPECT_EQ(bytes.size(), 4u + 12u + 4u);
    ASSERT_NE(owner.m_Rig, nullptr);
    ASSERT_FALSE(owner.m_Rig->m_Skeleton.IsNull());
    ASSERT_FALSE(owner.m_Rig->m_Pose.IsNull());
    Skeleton* attached = owner.m_Rig->m_Skeleton.Get();
    EXPECT_EQ(attached->m_Count, 0u);
    // Written again, the same targets are used.
    const dynamic_array<UInt8> again = WriteToBytes(owner);
    EXPECT_EQ(owner.m_Rig->m_Skeleton.Get(), attached);
    EXPECT_EQ(again.size(), bytes.size());
}

TEST(GaitrixBlob, ReadingTwiceReusesTheRootAndAllocatesFreshArrays)
{
    const dynamic_array<UInt8> bytes = WriteRigOwner();
    RigOwner owner;
    ReadFromBytes(owner, bytes);
    ASSERT_TRUE(owner.m_Accepted);
    Rig* root = owner.m_Rig;
    Skeleton* skeleton = root->m_Skeleton.Get();
    const Node* nodes = skeleton->m_Node.Get();
    const size_t bytesBefore = owner.m_Chain.GetUsableBytes();
    // A value that is not in the stream, so that finding 512 afterwards shows the second read
    // stored the size again.
    owner.m_RigSize = 7;

    ReadFromBytes(owner, bytes);
    ASSERT_TRUE(owner.m_Accepted);
    EXPECT_EQ(owner.m_Rig, root);
    EXPECT_EQ(root->m_Skeleton.Get(), skeleton);
    // The addresses must differ because the chain has not released the first array; it is still
    // allocated while the second is made. Reading repeatedly into one owner therefore adds memory
    // until its chain is released.
    EXPECT_NE(skeleton->m_Node.Get(), nodes);
    EXPECT_EQ(skeleton->m_Node[2].m_ParentId, 1);
    EXPECT_EQ(owner.m_RigSize, 512u);
    // The old arrays stay in the chain, which only grew.
    EXPECT_GE(owner.m_Chain.GetUsableBytes(), bytesBefore);
}

TEST(GaitrixBlob, StoredSizeOfZeroGrowsInDefaultBlocks)
{
    dynamic_array<UInt8> bytes = WriteRigOwner();
    const UInt32 zero = 0;
    // The first word is the stored size. Only this hint changes, and the blob's data remains
    // whole, so the read is expected to succeed.
    std::memcpy(bytes.data(), &zero, 4);
    RigOwner owner;
    ReadFromBytes(owner, bytes);
    ASSERT_TRUE(owner.m_Accepted);
    EXPECT_EQ(owner.m_RigSize, 0u);
    // With nothing reserved, every block has the default 4096 bytes; a block of another size would
    // break this equality.
    EXPECT_EQ(owner.m_Chain.GetUsableBytes(), 4096u * owner.m_Chain.GetBlockCount());
    EXPECT_EQ(owner.m_Rig->m_Skeleton->m_ID[1], 1001u);
}

TEST(GaitrixBlob, OtherByteOrderReadsTheSameValues)
{
    GaitrixAllocator allocator(kMemTempAlloc);
    Rig expected;
    FillRig(expected, allocator);
    // Every word reversed on its own (each float4 component, each count).
    const dynamic_array<UInt8> swapped = SwapWords(WriteRigOwner());
    RigOwner streamed;
    ReadFromBytes<true>(streamed, swapped);
    ASSERT_TRUE(streamed.m_Accepted);
    ExpectSameRig(expected, *streamed.m_Rig);
    RigOwner byName;
    MemoryCacheReader memory(swapped);
    SafeBinaryRead read;
    const TypeTree tree = RigOwnerTree();
    // The tree stays in native order; the flag swaps the data alone. The reader uses the tree, the
    // bytes and the memory object by reference, so they are kept as locals that outlive the read.
    CachedReader& reader = read.Init(tree.Root(), 0, static_cast<SInt64>(swapped.size()), kByteSwap, kMemTempAlloc);
    reader.InitRead(memory, 0, swapped.size());
    read.Transfer(byName, "Base");
    // The read is ended before its results are examined.
    reader.End();
    ASSERT_TRUE(byName.m_Accepted);
    ExpectSameRig(expected, *byName.m_Rig);
    FreeRig(expected, allocator);
}

TEST(GaitrixBlob, ManyAxesRecordsReadToTheirPlacesWithClearedPadding)
{
    // Enough 88-byte records that most places lie apart from their stored
    // bytes, and that records cross the reader's blocks; every reader gives
    // the values.
    const UInt32 count = 40;
    GaitrixAllocator allocator(kMemTempAlloc);
    Rig expected;
    expected.m_Skeleton = skeleton::CreateSkeleton(count, count, allocator);
    expected.m_Pose = skeleton::CreateSkeletonPose(*expected.m_Skeleton, allocator);
    for (UInt32 i = 0; i < count; ++i)
    {
        expected.m_Skeleton->m_Node[i].m_ParentId = static_cast<SInt32>(i) - 1;
        expected.m_Skeleton->m_Node[i].m_AxesId = static_cast<SInt32>(i);
        expected.m_Skeleton->m_ID[i] = i;
        float words[22];
        // Every word of every record is different, since a record has 22 words and the records lie
        // 100 apart: the last word of record 39 is 3921. Data landing in the wrong record or field
        // cannot pass by chance.
        for (int w = 0; w < 22; ++w)
            words[w] = static_cast<float>(i * 100 + static_cast<UInt32>(w));
        std::memcpy(static_cast<void*>(&expected.m_Skeleton->m_AxesArray[i]), words, sizeof(words));
    }
    RigOwner source;
    source.m_Rig = &expected;
    // Larger than the blob, whose pieces come to about 6360 bytes before alignment.
    source.m_RigSize = 8192;
    const dynamic_array<UInt8> bytes = WriteToBytes(source);
    source.m_Rig = nullptr;
    const TypeTree tree = RigOwnerTree();
    for (Reader reader : kReaders)
    {
        SCOPED_TRACE(ReaderName(reader));
        RigOwner owner;
        ReadWith(reader, owner, bytes, &tree);
        ASSERT_TRUE(owner.m_Accepted);
        // Record i is stored at 88 * i but placed at 96 * i from the start of the array, so the
        // gap grows by 8 bytes a record and reaches 312 at the last. A reader that copied the
        // array as one block would fail from the second record on.
        ExpectSameRig(expected, *owner.m_Rig);
        // The native reader fills each record from bytes, its padding too;
        // the others read field by field.
        if (reader != kNative)
            continue;
        const UInt8* axes = reinterpret_cast<const UInt8*>(owner.m_Rig->m_Skeleton->m_AxesArray.Get());
        // Bytes 88 to 95 of each record come from no stored field and must read as 0, not as the
        // start of the next stored record.
        for (UInt32 i = 0; i < count; ++i)
            for (size_t b = 88; b < sizeof(math::Axes); ++b)
                EXPECT_EQ(axes[i * sizeof(math::Axes) + b], 0) << "axes " << i << " byte " << b;
    }
    FreeRig(expected, allocator);
}

TEST(GaitrixBlob, FixedArrayKeepsItsSizeAndReadsOn)
{
    struct Case
    {
        int stored;
        int kept;
    };
    // With 30 stored, the 6 surplus values must be skipped for m_After to be right. With 10
    // stored, the reader must stop early, and entries 10 to 23 keep the -1 of the constructor.
    for (const Case c : {Case{30, 24}, Case{24, 24}, Case{10, 10}})
    {
        Words words;
        words.I(c.stored);
        // Entry i holds 100 + i, so a shifted array would show as well as a shortened one.
        for (int i = 0; i < c.stored; ++i)
            words.I(100 + i);
        words.F(6.5f);
        for (Reader reader : kReaders)
        {
            Table table;
            ReadWith(reader, table, words.bytes);
            for (int i = 0; i < 24; ++i)
                EXPECT_EQ(table.m_Index[i], i < c.kept ? 100 + i : -1) << ReaderName(reader) << " stored " << c.stored << " entry " << i;
            EXPECT_EQ(table.m_After, 6.5f) << ReaderName(reader) << " stored " << c.stored;
        }
    }
    // A stored count past the data is refused before a value is read.
    Words past;
    // The count claims 1000 values and two words follow. The first entry is still -1 afterwards,
    // so even the value that was there is not taken.
    past.I(1000).I(5).F(6.5f);
    for (Reader reader : {kNative, kSwapped})
    {
        LogCapture log;
        Table table;
        ReadWith(reader, table, past.bytes);
        EXPECT_EQ(table.m_Index[0], -1) << ReaderName(reader);
        EXPECT_EQ(log.Count("is refused"), 1) << ReaderName(reader);
    }

    // Written whole.
    Table table;
    // Writing does not stop at entries that are -1: a count, 24 values and the float.
    EXPECT_EQ(WriteToBytes(table).size(), 4u + 24u * 4u + 4u);
}

TEST(GaitrixBlob, PlainArraysReadAsBlocksOrValueByValue)
{
    BuffersOwner source;
    source.m_Buffers = memory::Construct<Buffers>(source.m_Chain);
    Buffers& b = *source.m_Buffers;
    const char name[] = "pelvis";
    b.m_NameCount = 6;
    // Six bytes without a terminating zero. The readback below therefore builds its string from a
    // pointer and a length.
    b.m_Names = static_cast<char*>(source.m_Chain.Allocate(6, 1));
    std::memcpy(b.m_Names.Get(), name, 6);
    b.m_GuidCount = 2;
    b.m_Guids = memory::ConstructArray<OrvikGUID>(2, source.m_Chain);
    b.m_Guids[0] = OrvikGUID(1, 2, 3, 4);
    b.m_Guids[1] = OrvikGUID(0xDEADBEEF, 5, 6, 0x01020304);
    b.m_ValueCount = 3;
    b.m_Values = static_cast<float*>(source.m_Chain.Allocate(12, 4));
    for (int i = 0; i < 3; ++i)
        b.m_Values[i] = 0.5f + float(i);

    const dynamic_array<UInt8> native = WriteToBytes(source);
    // The size, 6 characters and 2 bytes of alignment, 2 GUIDs, 3 floats.
    EXPECT_EQ(native.size(), 4u + 4u + 8u + 4u + 32u + 4u + 12u);
    // Swapped by the writer, which knows the types: single characters keep their order and words
    // are reversed. SwapWords would turn "pelv" into "vlep", which is also why ReadWith is not
    // used here.
    const dynamic_array<UInt8> swapped = WriteToBytes<true>(source);
    TypeTree tree;
    GenerateTree(source, tree);
    for (Reader reader : kReaders)
    {
        BuffersOwner read;
        if (reader == kNative)
            ReadFromBytes<false>(read, native);
        else if (reader == kSwapped)
            ReadFromBytes<true>(read, swapped);
        else
            SafeReadFromBytes(read, tree, native);
        ASSERT_TRUE(read.m_Accepted) << ReaderName(reader);
        const Buffers& r = *read.m_Buffers;
        ASSERT_EQ(r.m_NameCount, 6u);
        EXPECT_EQ(std::string(r.m_Names.Get(), 6), "pelvis") << ReaderName(reader);
        ASSERT_EQ(r.m_GuidCount, 2u);
        // The second GUID has four different words, with different bytes in the first and last, so
        // swapped words or bytes would show.
        EXPECT_TRUE(r.m_Guids[1] == b.m_Guids[1]) << ReaderName(reader);
        ASSERT_EQ(r.m_ValueCount, 3u);
        EXPECT_EQ(r.m_Values[2], 2.5f) << ReaderName(reader);
    }
}

TEST(GaitrixBlob, TypeTreeOfTheStoredForm)
{
    // Sizes of -1 belong to types whose length depends on the data. Fixed ones add up, as for the
    // axes record: three float4 of 16, a limit of 32 and two words of 4 make 88. Neither m_Count
    // nor m_AxesCount has a node of its own, because a count is stored as the size inside its
    // array.
    const char* const expected = "Base Type:RigOwner ByteSize:-1 MetaFlag:0 (node index: 0)\n"
                                 "\tm_RigSize Type:unsigned int ByteSize:4 MetaFlag:0 (node index: 1)\n"
                                 "\tm_Rig Type:Rig ByteSize:-1 MetaFlag:0 (node index: 2)\n"
                                 "\t\tm_Skeleton Type:OffsetPtr ByteSize:-1 MetaFlag:0 (node index: 3)\n"
                                 "\t\t\tdata Type:Skeleton ByteSize:-1 MetaFlag:0 (node index: 4)\n"
                                 "\t\t\t\tm_Node Type:vector ByteSize:-1 MetaFlag:0 (node index: 5)\n"
                                 "\t\t\t\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray (node index: 6)\n"
                                 "\t\t\t\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 7)\n"
                                 "\t\t\t\t\t\tdata Type:Node ByteSize:8 MetaFlag:0 (node index: 8)\n"
                                 "\t\t\t\t\t\t\tm_ParentId Type:int ByteSize:4 MetaFlag:0 (node index: 9)\n"
                                 "\t\t\t\t\t\t\tm_AxesId Type:int ByteSize:4 MetaFlag:0 (node index: 10)\n"
                                 "\t\t\t\tm_ID Type:vector ByteSize:-1 MetaFlag:0 (node index: 11)\n"
                                 "\t\t\t\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray (node index: 12)\n"
                                 "\t\t\t\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 13)\n"
                                 "\t\t\t\t\t\tdata Type:unsigned int ByteSize:4 MetaFlag:0 (node index: 14)\n"
                                 "\t\t\t\tm_AxesArray Type:vector ByteSize:-1 MetaFlag:0 (node index: 15)\n"
                                 "\t\t\t\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray (node index: 16)\n"
                                 "\t\t\t\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 17)\n"
                                 "\t\t\t\t\t\tdata Type:Axes ByteSize:88 MetaFlag:0 (node index: 18)\n"
                                 "\t\t\t\t\t\t\tm_PreQ Type:float4 ByteSize:16 MetaFlag:0 (node index: 19)\n"
                                 "\t\t\t\t\t\t\t\tx Type:float ByteSize:4 MetaFlag:0 (node index: 20)\n"
                                 "\t\t\t\t\t\t\t\ty Type:float ByteSize:4 MetaFlag:0 (node index: 21)\n"
                                 "\t\t\t\t\t\t\t\tz Type:float ByteSize:4 MetaFlag:0 (node index: 22)\n"
                                 "\t\t\t\t\t\t\t\tw Type:float ByteSize:4 MetaFlag:0 (node index: 23)\n"
                                 "\t\t\t\t\t\t\tm_PostQ Type:float4 ByteSize:16 MetaFlag:0 (node index: 24)\n"
                                 "\t\t\t\t\t\t\t\tx Type:float ByteSize:4 MetaFlag:0 (node index: 25)\n"
                                 "\t\t\t\t\t\t\t\ty Type:float ByteSize:4 MetaFlag:0 (node index: 26)\n"
                                 "\t\t\t\t\t\t\t\tz Type:float ByteSize:4 MetaFlag:0 (node index: 27)\n"
                                 "\t\t\t\t\t\t\t\tw Type:float ByteSize:4 MetaFlag:0 (node index: 28)\n"
                                 "\t\t\t\t\t\t\tm_Sgn Type:float4 ByteSize:16 MetaFlag:0 (node index: 29)\n"
                                 "\t\t\t\t\t\t\t\tx Type:float ByteSize:4 MetaFlag:0 (node index: 30)\n"
                                 "\t\t\t\t\t\t\t\ty Type:float ByteSize:4 MetaFlag:0 (node index: 31)\n"
                                 "\t\t\t\t\t\t\t\tz Type:float ByteSize:4 MetaFlag:0 (node index: 32)\n"
                                 "\t\t\t\t\t\t\t\tw Type:float ByteSize:4 MetaFlag:0 (node index: 33)\n"
                                 "\t\t\t\t\t\t\tm_Limit Type:Limit ByteSize:32 MetaFlag:0 (node index: 34)\n"
                                 "\t\t\t\t\t\t\t\tm_Min Type:float4 ByteSize:16 MetaFlag:0 (node index: 35)\n"
                                 "\t\t\t\t\t\t\t\t\tx Type:float ByteSize:4 MetaFlag:0 (node index: 36)\n"
                                 "\t\t\t\t\t\t\t\t\ty Type:float ByteSize:4 MetaFlag:0 (node index: 37)\n"
                                 "\t\t\t\t\t\t\t\t\tz Type:float ByteSize:4 MetaFlag:0 (node index: 38)\n"
                                 "\t\t\t\t\t\t\t\t\tw Type:float ByteSize:4 MetaFlag:0 (node index: 39)\n"
                                 "\t\t\t\t\t\t\t\tm_Max Type:float4 ByteSize:16 MetaFlag:0 (node index: 40)\n"
                                 "\t\t\t\t\t\t\t\t\tx Type:float ByteSize:4 MetaFlag:0 (node index: 41)\n"
                                 "\t\t\t\t\t\t\t\t\ty Type:float ByteSize:4 MetaFlag:0 (node index: 42)\n"
                                 "\t\t\t\t\t\t\t\t\tz Type:float ByteSize:4 MetaFlag:0 (node index: 43)\n"
                                 "\t\t\t\t\t\t\t\t\tw Type:float ByteSize:4 MetaFlag:0 (node index: 44)\n"
                                 "\t\t\t\t\t\t\tm_Length Type:float ByteSize:4 MetaFlag:0 (node index: 45)\n"
                                 "\t\t\t\t\t\t\tm_Type Type:unsigned int ByteSize:4 MetaFlag:0 (node index: 46)\n"
                                 "\t\tm_Pose Type:OffsetPtr ByteSize:-1 MetaFlag:0 (node index: 47)\n"
                                 "\t\t\tdata Type:SkeletonPose ByteSize:-1 MetaFlag:0 (node index: 48)\n"
                                 "\t\t\t\tm_X Type:vector ByteSize:-1 MetaFlag:0 (node index: 49)\n"
                                 "\t\t\t\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray (node index: 50)\n"
                                 "\t\t\t\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 51)\n"
                                 "\t\t\t\t\t\tdata Type:xform ByteSize:48 MetaFlag:0 (node index: 52)\n"
                                 "\t\t\t\t\t\t\tt Type:float4 ByteSize:16 MetaFlag:0 (node index: 53)\n"
                                 "\t\t\t\t\t\t\t\tx Type:float ByteSize:4 MetaFlag:0 (node index: 54)\n"
                                 "\t\t\t\t\t\t\t\ty Type:float ByteSize:4 MetaFlag:0 (node index: 55)\n"
                                 "\t\t\t\t\t\t\t\tz Type:float ByteSize:4 MetaFlag:0 (node index: 56)\n"
                                 "\t\t\t\t\t\t\t\tw Type:float ByteSize:4 MetaFlag:0 (node index: 57)\n"
                                 "\t\t\t\t\t\t\tq Type:float4 ByteSize:16 MetaFlag:0 (node index: 58)\n"
                                 "\t\t\t\t\t\t\t\tx Type:float ByteSize:4 MetaFlag:0 (node index: 59)\n"
                                 "\t\t\t\t\t\t\t\ty Type:float ByteSize:4 MetaFlag:0 (node index: 60)\n"
                                 "\t\t\t\t\t\t\t\tz Type:float ByteSize:4 MetaFlag:0 (node index: 61)\n"
                                 "\t\t\t\t\t\t\t\tw Type:float ByteSize:4 MetaFlag:0 (node index: 62)\n"
                                 "\t\t\t\t\t\t\ts Type:float4 ByteSize:16 MetaFlag:0 (node index: 63)\n"
                                 "\t\t\t\t\t\t\t\tx Type:float ByteSize:4 MetaFlag:0 (node index: 64)\n"
                                 "\t\t\t\t\t\t\t\ty Type:float ByteSize:4 MetaFlag:0 (node index: 65)\n"
                                 "\t\t\t\t\t\t\t\tz Type:float ByteSize:4 MetaFlag:0 (node index: 66)\n"
                                 "\t\t\t\t\t\t\t\tw Type:float ByteSize:4 MetaFlag:0 (node index: 67)\n";
    RigOwner owner;
    EXPECT_EQ(DescribeTree(owner), expected);
    // Only a description: nothing was allocated for it.
    EXPECT_EQ(owner.m_Rig, nullptr);
    EXPECT_EQ(owner.m_Chain.GetBlockCount(), 0u);

    Table table;
    // A fixed array is described by its own type name but has the same inner array, with a stored
    // size, as a vector.
    EXPECT_NE(DescribeTree(table).find("\tm_Index Type:staticvector ByteSize:-1 MetaFlag:0 (node index: 1)\n"
                                       "\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray (node index: 2)\n"),
              std::string::npos);
}

// Data a reader refuses ---------------------------------------------------------------

TEST(GaitrixBlob, DamagedCountsRefuseTheBlobWithOneError)
{
    struct Case
    {
        const char* what;
        // Position 0 can mean "no change" because that word is the blob's size, which none of
        // these cases replaces.
        size_t at; // the count to replace (or 0)
        SInt32 count;
        size_t cut; // bytes taken off the end
    };
    // The cases cover negative counts, counts far beyond the data, a pose with its last 48-byte
    // transform cut off, and identifier counts that disagree with the node count they share in
    // memory.
    const Case cases[] = {
        {"nodes -1", kNodeCountAt, -1, 0},
        {"nodes 2^31 - 1", kNodeCountAt, 0x7FFFFFFF, 0},
        {"axes 2^31 - 1", kAxesCountAt, 0x7FFFFFFF, 0},
        {"pose -1", kPoseCountAt, -1, 0},
        {"pose one short", 0, 0, 48},
        {"identifiers 5 after 3 nodes", kIdCountAt, 5, 0},
        {"identifiers 2 after 3 nodes", kIdCountAt, 2, 0},
    };
    const dynamic_array<UInt8> good = WriteRigOwner();
    const TypeTree tree = RigOwnerTree();
    for (const Case& c : cases)
    {
        // Each case starts from an undamaged copy, so one change does not carry over into the
        // next.
        dynamic_array<UInt8> bytes = good;
        if (c.at != 0)
            std::memcpy(bytes.data() + c.at, &c.count, 4);
        bytes.resize_uninitialized(bytes.size() - c.cut);
        for (Reader reader : kReaders)
        {
            SCOPED_TRACE(std::string(c.what) + ", " + ReaderName(reader));
            LogCapture log;
            RigOwner owner;
            ReadWith(reader, owner, bytes, &tree);
            // Null root and no blocks are the result of RigOwner::Transfer releasing its chain on
            // a refusal. A half-read rig is not left behind.
            EXPECT_FALSE(owner.m_Accepted);
            EXPECT_EQ(owner.m_Rig, nullptr);
            EXPECT_EQ(owner.m_Chain.GetBlockCount(), 0u);
            const std::vector<std::string> errors = log.Errors();
            // Exactly one error is wanted: the reader must not go on and complain about later
            // fields. This is asserted because the next line reads the first entry.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("is refused"), std::string::npos) << errors[0];
        }
    }
}

TEST(GaitrixBlob, SharedCountsStoredApartAreRefused)
{
    // A skeleton of 3 nodes and 5 identifiers, and one of 5 nodes and 3.
    for (const int nodes : {3, 5})
    {
        // The two counts always add up to 8. The stream holds as many entries as each count says,
        // so the disagreement between them is the reason left for the refusal.
        const int ids = 8 - nodes;
        Words words;
        words.U(0).I(nodes);
        // Each node is two words: its parent, here the node before it, with -1 for the first, and
        // -1 for no axes.
        for (int i = 0; i < nodes; ++i)
            words.I(i - 1).I(-1);
        words.I(ids);
        for (int i = 0; i < ids; ++i)
            words.U(77u + UInt32(i));
        words.I(0).I(0); // no axes, an empty pose
        const TypeTree tree = RigOwnerTree();
        for (Reader reader : kReaders)
        {
            SCOPED_TRACE(std::to_string(nodes) + " nodes, " + ReaderName(reader));
            LogCapture log;
            RigOwner owner;
            ReadWith(reader, owner, words.bytes, &tree);
            EXPECT_FALSE(owner.m_Accepted);
            EXPECT_EQ(owner.m_Rig, nullptr);
            EXPECT_EQ(log.Errors().size(), 1u);
            EXPECT_EQ(log.Count("share one count"), 1);
        }
    }
}

TEST(GaitrixBlob, FailedAllocationStopsTheRead)
{
    // Memory for the first allocations, then none.
    struct Limited : Allocator
    {
        GaitrixAllocator engine{kMemTempAlloc};
        // The test depends on this number: the first allocation is the skeleton, the second its
        // nodes, and the identifiers are the third.
        int left = 2;
        std::vector<void*> made;
        void* Allocate(size_t size, size_t align) override
        {
            // The counter is compared before it is lowered, so a start of 2 lets two calls through
            // and every later one gets null.
            if (left-- <= 0)
                return nullptr;
            made.push_back(engine.Allocate(size, align));
            return made.back();
        }
        // Does nothing, because the destructor frees whatever was handed out. Freeing here as well
        // would release a block twice.
        void Deallocate(void*) override {}
        ~Limited()
        {
            for (void* p : made)
                engine.Deallocate(p);
        }
    };
    // The rig's stream without the owner's size field.
    const dynamic_array<UInt8> owned = WriteRigOwner();
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    // The rig is transferred directly, without TransferBlobSerialize, so the stream must begin at
    // the node count and the owner's 4-byte size is dropped.
    bytes.insert(bytes.end(), owned.begin() + 4, owned.end());
    for (Reader reader : {kNative, kByName})
    {
        SCOPED_TRACE(ReaderName(reader));
        Limited limited;
        LogCapture log;
        Rig rig;
        MemoryCacheReader memory(bytes);
        TypeTree tree;
        GenerateTree(rig, tree);
        StreamedBinaryRead<false> streamed;
        SafeBinaryRead byName;
        // Both readers exist, but just the chosen one is initialised. The reference then lets the
        // set-up and the checks be written once.
        CachedReader& cached =
            reader == kNative ? streamed.Init(kNoTransferInstructionFlags)
                              : byName.Init(tree.Root(), 0, static_cast<SInt64>(bytes.size()), kNoTransferInstructionFlags, kMemTempAlloc);
        cached.InitRead(memory, 0, bytes.size());
        if (reader == kNative)
        {
            // There is no owner here to supply an allocator, so the test puts it in the user data
            // itself, cast to Allocator* as the owners do.
            streamed.SetUserData(static_cast<Allocator*>(&limited));
            streamed.Transfer(rig, "Base");
        }
        else
        {
            byName.SetUserData(static_cast<Allocator*>(&limited));
            byName.Transfer(rig, "Base");
        }
        // The failed allocation is signalled as a read past the end, which is what stops the
        // fields after it. It is checked before End closes the read.
        EXPECT_TRUE(cached.IsOutOfBounds());
        cached.End();
        // The skeleton and its nodes had memory, the identifiers none: the
        // read stopped there, nothing was stored for them and nothing after
        // them was allocated.
        ASSERT_FALSE(rig.m_Skeleton.IsNull());
        EXPECT_FALSE(rig.m_Skeleton->m_Node.IsNull());
        EXPECT_TRUE(rig.m_Skeleton->m_ID.IsNull());
        // The pose comes after the identifiers in the stream, so a null pose shows that the read
        // did not carry on with later fields.
        EXPECT_TRUE(rig.m_Pose.IsNull());
        // Counts the successful requests only; the refused one is not recorded.
        EXPECT_EQ(limited.made.size(), 2u);
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Count("could not be allocated"), 1);
    }
}
