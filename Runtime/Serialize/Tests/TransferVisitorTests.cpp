/*
 * Exercises three transfer visitors: ProxyTransfer, which builds type trees, StreamedBinaryRead,
 * which decodes bytes, and RemapPPtrTransfer, which visits object references. They run on small
 * structs whose Transfer template lists the fields, so one routine serves whichever visitor is
 * passed in. The byte buffers are put together by hand in the order of that routine. Counts and
 * offsets that don't fit the data must produce a log message and leave the container empty or
 * bounded.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The debug field sits in the middle, so m_C after it shows how numbering continues.
struct Pair
{
    SInt32 m_A = 0;
    SInt32 m_B = 0;
    SInt32 m_C = 0;
    static const char* GetTypeString() { return "Pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_A, "m_A");
        transfer.Transfer(m_B, "m_B", kMetaDebugField);
        transfer.Transfer(m_C, "m_C");
    }
};

// Two fields are reached through pointers, which lets a test place them outside the object.
// Transfer dereferences both, so they must be set first.
struct WithOutsideField
{
    SInt32 m_Inside = 0;
    SInt32* m_Outside = nullptr;
    SInt32* m_Script = nullptr;
    static const char* GetTypeString() { return "WithOutsideField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Inside, "m_Inside");
        transfer.Transfer(*m_Outside, "m_Outside");
        transfer.Transfer(*m_Script, "m_Script");
    }
};
} // namespace

TEST(ProxyTransfer, ByteOffsetsInsideTheObjectAndTheManagedInstance)
{
    SInt32 outside = 0;
    SInt32 script[4] = {};
    WithOutsideField object;
    object.m_Outside = &outside;
    // Element 2 starts 2 * 4 = 8 bytes into the script array.
    object.m_Script = &script[2];
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &object, sizeof(object));
    // Must come before Transfer, because offsets are worked out while the fields are visited.
    proxy.SetScriptingObject(script, sizeof(script));
    proxy.Transfer(object, "Base");
    TypeTreeIterator inside = tree.Root().Children();
    EXPECT_EQ(tree.Root().ByteOffset(), 0u);
    EXPECT_EQ(inside.ByteOffset(), 0u);
    EXPECT_EQ(inside.Next().ByteOffset(), kTypeTreeNoByteOffset);
    // An address inside the scripting object gets its offset there with the top bit set, here
    // 0x80000008. An address in neither range, such as m_Outside, gets kTypeTreeNoByteOffset.
    EXPECT_EQ(inside.Next().Next().ByteOffset(), 0x80000000u | 8u);
}

TEST(ProxyTransfer, UnindexedDebugFields)
{
    std::vector<Pair> pairs(1);
    struct Case
    {
        TransferInstructionFlags flags;
        const char* expected;
    };
    // The seven nodes are the vector, its Array, size, the data element, then m_A, m_B and m_C.
    const Case cases[] = {
        {kNoTransferInstructionFlags, "0 1 2 3 4 5 6 "},
        // m_B of the element gets -1 and the numbering goes on without a gap.
        {kUnindexedDebugFields, "0 1 2 3 4 -1 5 "},
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        GenerateTree(pairs, tree, c.flags);
        std::string indices;
        for (const TypeTreeEntry& node : tree.GetNodes())
            indices += std::to_string(node.m_Index) + " ";
        EXPECT_EQ(indices, c.expected);
    }
}

namespace
{
// Selects the resource image before its array, as class routines do.
struct ImageArrays
{
    dynamic_array<float> m_Image;
    dynamic_array<float> m_Inline;
    std::vector<float> m_Vector;
    static const char* GetTypeString() { return "ImageArrays"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The condition is checked at compile time, so visitors that don't read, or that read in
        // the safe way, need no GetCachedReader.
        if constexpr (TransferFunction::IsReading() && !TransferFunction::IsSafeBinaryRead())
            transfer.GetCachedReader().SetActiveResourceImage(kResourceImageNotStreamed);
        transfer.Transfer(m_Image, "m_Image");
        transfer.Transfer(m_Inline, "m_Inline");
        // Selected again because the selection applies to one array only and m_Image has already
        // used it up.
        if constexpr (TransferFunction::IsReading() && !TransferFunction::IsSafeBinaryRead())
            transfer.GetCachedReader().SetActiveResourceImage(kResourceImageNotStreamed);
        transfer.Transfer(m_Vector, "m_Vector");
    }
};

// Returns the position where reading stopped, which callers compare with the buffer size. The
// reader needs both its data and its resource images before Transfer runs, since the arrays look
// up the image during the read.
size_t ReadImageArrays(ImageArrays& arrays, const dynamic_array<UInt8>& bytes, ResourceImage& image)
{
    ResourceImageGroup group;
    group.resourceImages[kResourceImageNotStreamed] = &image;
    MemoryCacheReader memory(bytes);
    StreamedBinaryRead<false> read;
    CachedReader& reader = read.Init(kNoTransferInstructionFlags);
    reader.InitRead(memory, 0, bytes.size());
    reader.InitResourceImages(group);
    read.Transfer(arrays, "Base");
    // The selection made for m_Vector must be used up too, although a std::vector takes nothing
    // from the image.
    EXPECT_EQ(reader.GetActiveResourceImage(), nullptr);
    return reader.End();
}
} // namespace

TEST(StreamedBinaryRead, ResourceImageArraysAreAdoptedWithoutCopying)
{
    const std::string path = GetTestHome() + "/arrays.res";
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        std::fwrite(values, sizeof(values), 1, file);
        // Closing flushes the 16 bytes to disk before ResourceImage opens the file.
        std::fclose(file);
    }
    ResourceImage image(path, false);
    ASSERT_EQ(image.GetSize(), 16u);

    struct Case
    {
        const char* what;
        SInt32 count;
        SInt32 offset;
        size_t adopted;
        int errors;
    };
    // Count is in floats, offset in bytes. Three floats at offset 4 end at 4 + 12 = 16, exactly
    // the image size; at offset 8 they would end at 20 and are refused. Offset 2 is not a multiple
    // of the float size.
    const Case cases[] = {
        {"inside the image", 3, 4, 3, 0},     {"whole image", 4, 0, 4, 0},      {"past the image's end", 3, 8, 0, 1},
        {"count past the image", 5, 0, 0, 1}, {"negative offset", 1, -4, 0, 1}, {"negative count", -1, 0, 0, 1},
        {"misaligned offset", 1, 2, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        // For an array taken from the image the stream holds just a count and an offset, not the
        // elements.
        AppendRaw(bytes, c.count);
        AppendRaw(bytes, c.offset);
        // m_Inline: read normally once the image is cleared.
        AppendRaw(bytes, SInt32(1));
        AppendRaw(bytes, 9.0f);
        // m_Vector cannot adopt foreign memory and keeps its content.
        AppendRaw(bytes, SInt32(2));
        AppendRaw(bytes, SInt32(0));

        ImageArrays arrays;
        arrays.m_Vector = {5.0f};
        LogCapture log;
        // All bytes are consumed even when m_Image is refused; otherwise m_Inline would be read
        // from the wrong place.
        EXPECT_EQ(ReadImageArrays(arrays, bytes, image), bytes.size());
        EXPECT_EQ(log.Errors().size(), static_cast<size_t>(c.errors));
        ASSERT_EQ(arrays.m_Image.size(), c.adopted);
        if (c.adopted != 0)
        {
            // The array points straight into the image's memory, so the image has to outlive it.
            // Here it is declared outside the loop.
            EXPECT_FALSE(arrays.m_Image.owns_data());
            EXPECT_EQ(reinterpret_cast<UInt8*>(arrays.m_Image.data()), image.GetData() + c.offset);
            // Offset 4 skips one float, so the first element is 2.0.
            EXPECT_EQ(arrays.m_Image[0], 1.0f + c.offset / 4);
        }
        ASSERT_EQ(arrays.m_Inline.size(), 1u);
        EXPECT_EQ(arrays.m_Inline[0], 9.0f);
        EXPECT_EQ(arrays.m_Vector, std::vector<float>{5.0f});
    }
}

namespace
{
template <class T> struct Holder
{
    // The braces zero plain types such as bool, which would otherwise start out undefined.
    T m_Value{};
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Value, "m_Value"); }
};

struct InnerWithShort
{
    SInt16 m_Short = 0;
    static const char* GetTypeString() { return "InnerWithShort"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Short, "m_Short");
        // Pads the two-byte value, so each element takes four bytes in the stream.
        transfer.Align();
    }
};

// Writes the count as given, whether or not the filler bytes after it are enough, which is how the
// tests get counts that lie.
template <class T> dynamic_array<UInt8> CountThenBytes(SInt32 count, size_t bytes)
{
    dynamic_array<UInt8> data(kMemTempAlloc);
    AppendRaw(data, count);
    for (size_t i = 0; i < bytes; ++i)
        data.push_back(static_cast<UInt8>(i));
    return data;
}

// Expects exactly one message per refused read. T must have size().
template <class T> void ExpectCountRefused(SInt32 count, size_t bytes, size_t expectedSize)
{
    Holder<T> holder;
    dynamic_array<UInt8> data = CountThenBytes<T>(count, bytes);
    LogCapture log;
    ReadFromBytes(holder, data);
    EXPECT_EQ(log.Count(kCorruptMessage), 1);
    EXPECT_EQ(holder.m_Value.size(), expectedSize);
}
} // namespace

TEST(StreamedBinaryRead, CountsLargerThanTheRemainingBytesAreRefused)
{
    {
        SCOPED_TRACE("floats");
        ExpectCountRefused<dynamic_array<float>>(0x7FFFFFFF, 64, 0);
        // Just over the limit: 17 floats need 68 bytes and 64 are left.
        ExpectCountRefused<dynamic_array<float>>(17, 64, 0);
        ExpectCountRefused<std::vector<double>>(-1, 64, 0);
    }
    {
        SCOPED_TRACE("strings");
        ExpectCountRefused<OrvikStr>(0x40000000, 10, 0);
        ExpectCountRefused<OrvikStr>(-5, 10, 0);
        ExpectCountRefused<std::vector<OrvikStr>>(1000000, 16, 0);
    }
    {
        SCOPED_TRACE("maps");
        // An entry of two SInt32 takes 8 bytes, so three need 24 of the 16 available.
        ExpectCountRefused<std::map<SInt32, SInt32>>(3, 16, 0);
        ExpectCountRefused<std::map<SInt32, SInt32>>(INT32_MIN, 16, 0);
    }
    {
        // Elements of unknown size: refused when more than one per byte
        // remains; otherwise read until the data runs out.
        SCOPED_TRACE("records");
        ExpectCountRefused<std::vector<InnerWithShort>>(100, 50, 0);
        Holder<std::vector<InnerWithShort>> holder;
        // 40 elements pass the first check because 50 bytes remain, but at four bytes each the
        // data runs out in the 13th. The size is only bounded from above, and the failure is
        // logged once, not for each element left.
        dynamic_array<UInt8> data = CountThenBytes<InnerWithShort>(40, 50);
        LogCapture log;
        ReadFromBytes(holder, data);
        EXPECT_EQ(log.Count(kCorruptMessage), 1);
        EXPECT_LE(holder.m_Value.size(), 40u);
    }
    {
        SCOPED_TRACE("typeless data");
        dynamic_array<UInt8> data = CountThenBytes<UInt8>(1000, 8);
        MemoryCacheReader memory(data);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, data.size());
        LogCapture log;
        // A start value other than 0 proves that the refusal resets the size, so the caller is not
        // left with the false 1000.
        unsigned size = 99;
        read.TransferTypeless(&size, "m_Data");
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(log.Count(kCorruptMessage), 1);
        reader.End();
    }
}

TEST(StreamedBinaryRead, BoolsReadAsTrueForAnyNonZeroByte)
{
    Holder<bool> holder;
    // A raw copy of the byte 2 would not be a valid bool, so the reader has to turn it into true.
    dynamic_array<UInt8> data = Bytes({2});
    ReadFromBytes(holder, data);
    EXPECT_TRUE(holder.m_Value);
    // The holder is still true from the first read, so a false result shows that the value was
    // really written.
    ReadFromBytes<true>(holder, Bytes({0}));
    EXPECT_FALSE(holder.m_Value);
}

namespace
{
// Covers a single reference, references in a list and as map values, and a float list that holds
// none.
struct References
{
    PPtr<NamedObject> m_Weak;
    PPtr<NamedObject> m_Strong;
    std::vector<PPtr<NamedObject>> m_List;
    std::map<SInt32, PPtr<NamedObject>> m_ByKey;
    std::vector<float> m_NoReferences;
    static const char* GetTypeString() { return "References"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Weak, "m_Weak", kHideInEditorMask);
        transfer.Transfer(m_Strong, "m_Strong", kMetaStrongReference);
        transfer.Transfer(m_List, "m_List", kMetaStrongReference);
        transfer.Transfer(m_ByKey, "m_ByKey");
        transfer.Transfer(m_NoReferences, "m_NoReferences");
    }
};

class RecordingFunctor : public InstanceIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, TransferMetaFlags flags) override
    {
        seen.push_back(std::to_string(instanceID) + ":" + std::to_string(flags));
        // The shift makes a new ID easy to tell from the old one when it is written back.
        return instanceID + 1000;
    }
    std::vector<std::string> seen;
};
} // namespace

TEST(RemapPPtrTransfer, OffersEveryReferenceWithItsMetaFlags)
{
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack ? "write back" : "read only");
        References refs;
        refs.m_Weak = PPtr<NamedObject>(2);
        refs.m_Strong = PPtr<NamedObject>(4);
        refs.m_List = {PPtr<NamedObject>(6), PPtr<NamedObject>(8)};
        refs.m_ByKey[1] = PPtr<NamedObject>(10);
        refs.m_NoReferences = {1.0f};
        RecordingFunctor functor;
        RemapPPtrTransfer remap(kNoTransferInstructionFlags, writeBack);
        // The functor is passed by address, so it must stay alive until Transfer has returned.
        remap.SetGenerateIDFunctor(&functor);
        remap.Transfer(refs, "Base");
        // Each entry is ID:flags in the order of Transfer. List elements take over the 64 of their
        // list, and the map value gets 0 because m_ByKey has no flags. The map key 1 is a plain
        // integer and is not offered.
        const std::vector<std::string> expected = {"2:1", "4:64", "6:64", "8:64", "10:0"};
        EXPECT_EQ(functor.seen, expected);
        // Flags set for a field must not remain once the walk is over.
        EXPECT_EQ(remap.GetMetaFlags(), kNoTransferFlags);
        // The functor is called in both modes, but its result is stored only when writing back: 2
        // then becomes 1002.
        const int shift = writeBack ? 1000 : 0;
        EXPECT_EQ(refs.m_Weak.GetInstanceID(), 2 + shift);
        EXPECT_EQ(refs.m_List[1].GetInstanceID(), 8 + shift);
        EXPECT_EQ(refs.m_ByKey[1].GetInstanceID(), 10 + shift);
    }
}
