// Corrupt and hostile files: each is refused, or opens and reads safely
// (the sanitizer build checks that no read or write leaves its buffer).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
enum Outcome
{
    kRefused,
    kOpens,
    kEither,
};

// Opens the bytes and reads every object the way the loader would: into an
// object of the record's class (a test asset reporting that class ID).
bool OpenAndReadEverything(const std::vector<UInt8>& bytes, TransferInstructionFlags options = kNoTransferInstructionFlags)
{
    const std::string path = FileTestPath("corrupt");
    SaveBytes(path, bytes);
    OpenedFile file(path, options);
    if (!file.ok)
        return false;
    FileTestObjects objects;
    dynamic_array<SInt64> ids(kMemTempAlloc);
    file->GetAllFileIDsUnchecked(&ids);
    for (SInt64 id : ids)
    {
        const int classID = file->GetClassID(id);
        FileTestAsset* asset = objects.MakeAsset(classID > 0 && classID < 2048 ? classID : CLASS_TextAsset);
        bool didSafeRead = false;
        const TypeTree* stored = nullptr;
        file->ReadObject(id, kCreateRegistered, true, &stored, &didSafeRead, *asset);
        SInt32 produceClass;
        LocalSerializedObjectIdentifier script;
        MemLabelId label = kMemTempAlloc;
        EXPECT_TRUE(file->GetProduceData(id, produceClass, script, label));
    }
    return true;
}

struct Fixture
{
    FileTestObjects objects;
    FileTestAsset* asset;

    Fixture()
    {
        asset = objects.MakeAsset();
        asset->SetName("Fixture1");
        asset->m_Int = 5;
        asset->m_Values = {1, 2, 3};
        asset->m_Text = "four";
        asset->m_Refs = {PPtr<Object>(asset->GetInstanceID())};
    }

    // A valid file with one object, an external and (from version 11) a script type.
    SerializedFileWriter Writer(int version = 14, bool big = false, bool trees = true)
    {
        SerializedFileWriter writer(version, big, trees);
        writer.AddObject(1, *asset);
        writer.AddObject(2, *asset);
        writer.AddExternal(FileIdentifier("other.assets", OrvikGUID(1, 2, 3, 4), 0));
        if (version >= 11)
            writer.AddScriptType({1, 5});
        return writer;
    }
};

std::vector<UInt8> Bytes(const SerializedFileWriter& writer)
{
    std::vector<UInt8> bytes;
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}

// Where the first type record's tree starts in a version-14 file written by Fixture::Writer.
size_t FirstTreeOffset()
{
    return kSerializedFileHeaderSize + std::strlen(kExpectedEngineVersion) + 1 + 4 + 1 + 4 + 4 + 16;
}

// A tree nested `depth` levels deep, each level with `children` leaf children first.
TypeTree DeepTree(int depth, int children)
{
    TypeTree tree;
    tree.AssignTypeString(tree.Root(), "TextAsset");
    tree.AssignNameString(tree.Root(), "Base");
    size_t parent = 0;
    for (int level = 0; level < depth; ++level)
    {
        for (int i = 0; i < children; ++i)
        {
            const size_t leaf = tree.AddChild(parent);
            tree.AssignTypeString(TypeTreeIterator(&tree, leaf), "int");
            tree.AssignNameString(TypeTreeIterator(&tree, leaf), "m_Int");
            tree.GetNodeMutable(leaf).m_ByteSize = 4;
        }
        parent = tree.AddChild(parent);
        tree.AssignTypeString(TypeTreeIterator(&tree, parent), "Nested");
        tree.AssignNameString(TypeTreeIterator(&tree, parent), "m_Nested");
    }
    return tree;
}
} // namespace

TEST(SerializedFileCorrupt, CorpusIsRefusedOrReadSafely)
{
    Fixture fixture;
    struct Case
    {
        const char* name;
        std::function<std::vector<UInt8>()> make;
        Outcome outcome;
    };
    auto withOverrides = [&](int version, bool big, std::function<void(SerializedFileWriter::Overrides&)> change)
    {
        return [&fixture, version, big, change]()
        {
            SerializedFileWriter writer = fixture.Writer(version, big);
            change(writer.GetOverrides());
            return Bytes(writer);
        };
    };
    auto withWriter = [&](int version, std::function<void(SerializedFileWriter&)> change)
    {
        return [&fixture, version, change]()
        {
            SerializedFileWriter writer = fixture.Writer(version);
            change(writer);
            return Bytes(writer);
        };
    };
    const Case cases[] = {
        {"empty file", [] { return std::vector<UInt8>(); }, kRefused},
        {"truncated header", withOverrides(14, false, [](auto& o) { o.truncateFile = 10; }), kRefused},
        {"header only", withOverrides(14, false, [](auto& o) { o.truncateFile = 20; }), kRefused},
        {"version 15", withOverrides(14, false, [](auto& o) { o.version = 15; }), kRefused},
        {"version 1", withOverrides(14, false, [](auto& o) { o.version = 1; }), kRefused},
        {"version all ones", withOverrides(14, false, [](auto& o) { o.version = 0xFFFFFFFFu; }), kRefused},
        {"endianness 255", withOverrides(14, false, [](auto& o) { o.endianness = 255; }), kRefused},
        {"endianness 2 before old metadata", withOverrides(5, false, [](auto& o) { o.endianness = 2; }), kRefused},
        {"file size beyond the stream", withOverrides(14, false, [](auto& o) { o.fileSize = 0x7FFFFFFF; }), kRefused},
        {"file size cuts the objects", withOverrides(14, false, [](auto& o) { o.fileSize = 200; }), kRefused},
        {"metadata size beyond the file", withOverrides(14, false, [](auto& o) { o.metadataSize = 0x7FFFFFF0; }), kRefused},
        {"old metadata size beyond the file", withOverrides(8, true, [](auto& o) { o.metadataSize = 0x7FFFFFF0; }), kRefused},
        {"data offset beyond the file", withOverrides(14, false, [](auto& o) { o.dataOffset = 0x7FFFFFF0; }), kRefused},
        {"object count huge", withOverrides(14, false, [](auto& o) { o.objectCount = 0x7FFFFFFF; }), kRefused},
        {"object count negative", withOverrides(13, true, [](auto& o) { o.objectCount = -1; }), kRefused},
        {"type count huge", withOverrides(14, false, [](auto& o) { o.typeCount = 0x7FFFFFFF; }), kRefused},
        {"type count negative", withOverrides(9, false, [](auto& o) { o.typeCount = -3; }), kRefused},
        {"type count past the metadata", withOverrides(12, false, [](auto& o) { o.typeCount = 40; }), kRefused},
        {"script type count huge", withOverrides(14, false, [](auto& o) { o.scriptTypeCount = 0x40000000; }), kRefused},
        {"script type count negative", withOverrides(11, true, [](auto& o) { o.scriptTypeCount = -1; }), kRefused},
        {"external count huge", withOverrides(14, false, [](auto& o) { o.externalCount = 0x7FFFFFFF; }), kRefused},
        {"external count huge, path-only records", withOverrides(4, false, [](auto& o) { o.externalCount = 0x7FFFFFFF; }), kRefused},
        {"external count negative", withOverrides(14, false, [](auto& o) { o.externalCount = -5; }), kRefused},
        {"type-tree flag without trees", withOverrides(14, false, [](auto& o) { o.typeTreeFlag = 0; }), kEither},
        {"object past the data end", withWriter(14, [](SerializedFileWriter& w) { w.OverrideObjectRecord(2, std::nullopt, 0x1000); }),
         kRefused},
        {"object start wraps", withWriter(14, [](SerializedFileWriter& w) { w.OverrideObjectRecord(1, 0xFFFFFFFFu, 2); }), kRefused},
        {"object size negative", withWriter(9, [](SerializedFileWriter& w) { w.OverrideObjectRecord(1, 0, 0x80000000u); }), kRefused},
        {"script type index past the script types",
         withWriter(14, [](SerializedFileWriter& w) { w.AddRawObject(3, CLASS_TextAsset, std::vector<UInt8>(4, 0), -1, 1); }), kRefused},
        {"script type index below -1",
         withWriter(14, [](SerializedFileWriter& w) { w.AddRawObject(3, CLASS_TextAsset, std::vector<UInt8>(4, 0), -1, -7); }), kRefused},
        {"blob tree with a string outside its buffer",
         [&]
         {
             SerializedFileWriter writer = fixture.Writer();
             TypeTree tree = DeepTree(1, 1);
             tree.GetNodeMutable(1).m_NameStrOffset = 0x7FFF;
             writer.SetType(CLASS_TextAsset, &tree);
             return Bytes(writer);
         },
         kRefused},
        {"blob tree whose node count passes the metadata",
         [&]
         {
             std::vector<UInt8> bytes = Bytes(fixture.Writer());
             const UInt32 huge = 0x10000000;
             std::memcpy(bytes.data() + FirstTreeOffset(), &huge, 4);
             return bytes;
         },
         kRefused},
        {"legacy tree nested too deep",
         [&]
         {
             SerializedFileWriter writer = fixture.Writer(9);
             TypeTree tree = DeepTree(60, 0);
             writer.SetType(CLASS_TextAsset, &tree);
             return Bytes(writer);
         },
         kRefused},
        {"legacy tree with too many children",
         [&]
         {
             SerializedFileWriter writer = fixture.Writer(11, true);
             TypeTree tree = DeepTree(1, 5001);
             writer.SetType(CLASS_TextAsset, &tree);
             return Bytes(writer);
         },
         kRefused},
        {"huge array count in streamed object data",
         [&]
         {
             SerializedFileWriter writer(14, false, false);
             // Empty name, m_Int, m_Float, then the m_Values count.
             std::vector<UInt8> raw(16, 0);
             const SInt32 huge = 0x7FFFFFF0;
             std::memcpy(raw.data() + 12, &huge, 4);
             writer.AddRawObject(1, CLASS_TextAsset, raw);
             return Bytes(writer);
         },
         kOpens},
        {"huge array count read by name",
         [&]
         {
             SerializedFileWriter writer(14, true, true);
             TypeTree tree;
             GenerateTypeTree(*fixture.asset, &tree, kSerializeGameRelease);
             writer.SetType(CLASS_TextAsset, &tree);
             std::vector<UInt8> raw(4, 0x7F); // name length 0x7F7F7F7F
             writer.AddRawObject(1, CLASS_TextAsset, raw, 7);
             writer.SetType(7, &tree);
             return Bytes(writer);
         },
         kOpens},
        // Below version 14 local IDs are stored in 32 bits: these come out
        // of order and twice.
        {"object table out of order",
         withWriter(13, [](SerializedFileWriter& w) { w.AddRawObject(SInt64(0x80000000u), CLASS_TextAsset, std::vector<UInt8>(4, 0)); }),
         kRefused},
        {"object listed twice",
         withWriter(13, [](SerializedFileWriter& w) { w.AddRawObject(SInt64(0x100000002), CLASS_TextAsset, std::vector<UInt8>(4, 0)); }),
         kRefused},
        {"externals that climb out or are absolute",
         withWriter(14,
                    [](SerializedFileWriter& w)
                    {
                        w.AddExternal(FileIdentifier("../../../etc/passwd", OrvikGUID(), 0));
                        w.AddExternal(FileIdentifier("/etc/shadow", OrvikGUID(), 0));
                        w.AddExternal(FileIdentifier("", OrvikGUID(), -1));
                    }),
         kOpens},
        {"objects whose class IDs are not classes",
         withWriter(14,
                    [](SerializedFileWriter& w)
                    {
                        w.AddRawObject(3, -5, std::vector<UInt8>(8, 0xFF));
                        w.AddRawObject(4, 0x7FFF, std::vector<UInt8>(0));
                    }),
         kOpens},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture errors;
        const bool opened = OpenAndReadEverything(c.make());
        if (c.outcome != kEither)
        {
            EXPECT_EQ(opened, c.outcome == kOpens);
        }
    }
}

TEST(SerializedFileCorrupt, ExternalPathsAreKeptAsStored)
{
    Fixture fixture;
    SerializedFileWriter writer = fixture.Writer();
    writer.AddExternal(FileIdentifier("../../../etc/passwd", OrvikGUID(), 0));
    writer.AddExternal(FileIdentifier("/etc/shadow", OrvikGUID(), 0));
    OpenedFile file(WriteTestFile(writer, "externalpaths"));
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file->GetExternalRefs().size(), 3u);
    EXPECT_EQ(file->GetExternalRefs()[1].pathName, "../../../etc/passwd");
    EXPECT_EQ(file->GetExternalRefs()[2].pathName, "/etc/shadow");
}

TEST(SerializedFileCorrupt, EveryCutOfTheMetadataIsRefused)
{
    Fixture fixture;
    for (int version : {0, 3, 5, 8, 9, 10, 11, 13, 14})
    {
        for (bool big : {false, true})
        {
            SerializedFileWriter writer = fixture.Writer(version, big);
            std::vector<UInt8> whole;
            ASSERT_TRUE(writer.Write(whole));
            UInt32 metadataSize = (UInt32(whole[0]) << 24) | (UInt32(whole[1]) << 16) | (UInt32(whole[2]) << 8) | whole[3];
            if (version < 9)
                --metadataSize; // the endianness byte
            LogCapture errors;
            // Every cut of one form; a spread of cuts, always with the last
            // byte's, of the others.
            const size_t stride = version == 14 && !big ? 1 : 23;
            for (size_t cut = 0; cut < metadataSize;
                 cut = cut + stride < metadataSize || cut + 1 == metadataSize ? cut + stride : metadataSize - 1)
            {
                SCOPED_TRACE("version " + std::to_string(version) + (big ? " big" : " little") + " cut at " + std::to_string(cut));
                writer.GetOverrides().truncateMetadata = cut;
                EXPECT_FALSE(OpenAndReadEverything(Bytes(writer)));
            }
        }
    }
}

TEST(SerializedFileCorrupt, SingleByteChangesAreRefusedOrReadSafely)
{
    Fixture fixture;
    UInt32 state = 12345;
    auto next = [&state]()
    {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    for (int version : {5, 9, 14})
    {
        for (bool big : {false, true})
        {
            SCOPED_TRACE("version " + std::to_string(version) + (big ? " big" : " little"));
            const std::vector<UInt8> original = Bytes(fixture.Writer(version, big));
            LogCapture errors;
            ASSERT_TRUE(OpenAndReadEverything(original));
            int refused = 0;
            for (int i = 0; i < 100; ++i)
            {
                std::vector<UInt8> bytes = original;
                const size_t at = next() % bytes.size();
                bytes[at] = static_cast<UInt8>(next());
                SCOPED_TRACE("byte " + std::to_string(at));
                refused += OpenAndReadEverything(bytes) ? 0 : 1;
            }
            // The changes reach both outcomes: some break the file's structure,
            // others only its values.
            EXPECT_GT(refused, 0);
            EXPECT_LT(refused, 100);
        }
    }
}
