/*
 * Writes serialized files with SerializedFileWriter, opens them through OpenedFile and checks what
 * the reader accepts, refuses, logs and loads. Valid files come from live test objects or raw
 * bytes; broken ones come from overriding header words or object records before writing. Most
 * tests follow one path: fill the writer, save under the test home, open, then call ReadObject on
 * a fresh object and compare. Where messages matter, a LogCapture is set up before the step that
 * may log. FileTestObjects owns the created objects and destroys them when the test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

// The golden tests use FileTestAsset as well but have no such line of their own, so they depend on
// being linked with this source.
IMPLEMENT_OBJECT_SERIALIZE(FileTestAsset)
IMPLEMENT_OBJECT_SERIALIZE(FileTestOldAsset)
IMPLEMENT_OBJECT_SERIALIZE(FileTestImageAsset)

namespace
{
// Seed 1 gives 1007, 0.25 and "text"; seed 2 gives 2007, 0.5 and "longer text!". Any seed but 1
// takes the second name and text. The references are not touched, so a caller that wants them sets
// them itself.
void Fill(FileTestAsset& asset, int seed)
{
    asset.SetName(seed == 1 ? "AssetOne" : "AssetTwo");
    asset.m_Int = 1000 * seed + 7;
    asset.m_Float = 0.25f * static_cast<float>(seed);
    asset.m_Values = {seed, -seed, 0x01020304};
    asset.m_Text = seed == 1 ? "text" : "longer text!";
}

// References are compared by count alone, and m_Ref not at all: the file stores them as pairs from
// the writer's resolver, so the instance IDs need not survive the trip. The test over all versions
// checks the stored pairs in the raw bytes instead.
void ExpectSameValues(const FileTestAsset& read, const FileTestAsset& written)
{
    EXPECT_STREQ(read.GetName(), written.GetName());
    EXPECT_EQ(read.m_Int, written.m_Int);
    EXPECT_EQ(read.m_Float, written.m_Float);
    EXPECT_EQ(read.m_Values, written.m_Values);
    EXPECT_EQ(read.m_Text, written.m_Text);
    EXPECT_EQ(read.m_Refs.size(), written.m_Refs.size());
}

// Gives the serialized form of an object as a std::vector, so that a test can lengthen it or
// shorten its record before handing it to AddRawObject.
std::vector<UInt8> ObjectBytes(Object& object)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToVector(object, &bytes, kSerializeGameRelease);
    return std::vector<UInt8>(bytes.begin(), bytes.end());
}

// Copies with memcpy because the offset need not be aligned. Bytes are swapped just for big-endian
// files, which takes the host to be little-endian. The caller keeps at + 4 within the vector.
SInt32 GetInt32(const std::vector<UInt8>& bytes, size_t at, bool bigEndian)
{
    UInt32 v;
    std::memcpy(&v, bytes.data() + at, 4);
    return static_cast<SInt32>(bigEndian ? __builtin_bswap32(v) : v);
}

SInt64 GetInt64(const std::vector<UInt8>& bytes, size_t at, bool bigEndian)
{
    UInt64 v;
    std::memcpy(&v, bytes.data() + at, 8);
    return static_cast<SInt64>(bigEndian ? __builtin_bswap64(v) : v);
}

struct FormCase
{
    int version;
    bool bigEndian;
    bool typeTrees;
};

// Used both as the trace text and as part of the file name, for example "v14-big-notrees", so each
// form writes a file of its own.
std::string FormName(const FormCase& form)
{
    return "v" + std::to_string(form.version) + (form.bigEndian ? "-big" : "-little") + (form.typeTrees ? "-trees" : "-notrees");
}

std::vector<FormCase> AllForms()
{
    std::vector<FormCase> forms;
    // Version 1 is left out because the reader refuses it, as HeaderRefusals checks. The 14
    // versions in two byte orders, with and without trees, give 56 forms.
    for (int version : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
    {
        for (bool big : {false, true})
        {
            for (bool trees : {false, true})
                forms.push_back(FormCase{version, big, trees});
        }
    }
    return forms;
}
} // namespace

TEST(SerializedFile, EveryVersionOpensInBothByteOrdersWithAndWithoutTypeTrees)
{
    FileTestObjects objects;
    FileTestAsset* first = objects.MakeAsset();
    FileTestAsset* second = objects.MakeAsset(CLASS_WebCamTexture);
    Fill(*first, 1);
    Fill(*second, 2);
    first->m_Ref = PPtr<Object>(second->GetInstanceID());
    // The resolver below does not know 424242, so this last reference takes its fallback and
    // becomes a pair into the external file. The three entries thus cover another object, the
    // object itself and another file.
    first->m_Refs = {PPtr<Object>(second->GetInstanceID()), PPtr<Object>(first->GetInstanceID()), PPtr<Object>(424242)};

    for (const FormCase& form : AllForms())
    {
        SCOPED_TRACE(FormName(form));
        SerializedFileWriter writer(form.version, form.bigEndian, form.typeTrees);
        writer.AddObject(3, *first);
        // Added after 3 but expected first from GetAllFileIDsUnchecked, which shows that IDs come
        // back in signed order and that negative ones are legal.
        writer.AddObject(-5, *second);
        OrvikGUID guid(0x11111111, 0x22222222, 0x33333333, 0x44444444);
        const int externalIndex = writer.AddExternal(FileIdentifier("sharedassets1.assets", guid, 2));
        // Captures by reference, which works because the writer calls it while writing, when the
        // objects and externalIndex are still in scope.
        writer.SetReferenceResolver(
            [&](int id)
            {
                if (id == second->GetInstanceID())
                    return LocalSerializedObjectIdentifier{0, -5};
                if (id == first->GetInstanceID())
                    return LocalSerializedObjectIdentifier{0, 3};
                return LocalSerializedObjectIdentifier{externalIndex, 77};
            });
        if (form.version >= 11)
            writer.AddScriptType(LocalSerializedObjectIdentifier{1, 9});
        const std::string path = WriteTestFile(writer, "form-" + FormName(form));
        ASSERT_FALSE(path.empty());

        // Versions below 7 carry no engine version: without type trees only
        // the built-in resource files are read.
        const bool needsBuiltin = form.version < 7 && !form.typeTrees;
        OpenedFile file(path, needsBuiltin ? kIsBuiltinResourcesFile : kNoTransferInstructionFlags);
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file->IsBigEndian(), form.bigEndian);
        EXPECT_EQ(file->HasTypeTrees(), form.typeTrees);
        // The platform is stored from version 8 on; for older files the reader reports
        // kBuildNoTargetPlatform.
        EXPECT_EQ(file->GetTargetPlatform(), form.version >= 8 ? 2 : kBuildNoTargetPlatform);

        dynamic_array<SInt64> ids(kMemTempAlloc);
        file->GetAllFileIDsUnchecked(&ids);
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids[0], -5);
        EXPECT_EQ(ids[1], 3);
        EXPECT_EQ(file->GetHighestID(), 3);
        EXPECT_EQ(file->GetClassID(3), CLASS_TextAsset);
        EXPECT_EQ(file->GetClassID(-5), CLASS_WebCamTexture);

        ASSERT_EQ(file->GetExternalRefs().size(), 1u);
        EXPECT_EQ(file->GetExternalRefs()[0].pathName, "sharedassets1.assets");
        // The path name is present in every version, but the GUID and type are expected from
        // version 5 on. Below that they come back as a default GUID and 0.
        EXPECT_EQ(file->GetExternalRefs()[0].guid, form.version >= 5 ? guid : OrvikGUID());
        EXPECT_EQ(file->GetExternalRefs()[0].type, form.version >= 5 ? 2 : 0);
        EXPECT_EQ(file->GetScriptTypes().size(), form.version >= 11 ? 1u : 0u);

        // References are stored as (file index, local ID) pairs in the file's byte order.
        const std::vector<UInt8> bytes = LoadBytes(path);
        // The record ends with m_Refs, a 4-byte count and three 12-byte pairs, so m_Ref starts 40
        // + 12 = 52 bytes before the end.
        const size_t refAt = file->GetByteStart(3) + file->GetByteSize(3) - (4 + 3 * 12) - 12;
        EXPECT_EQ(GetInt32(bytes, refAt, form.bigEndian), 0);
        EXPECT_EQ(GetInt64(bytes, refAt + 4, form.bigEndian), -5);
        // From refAt, 12 bytes of m_Ref and the 4-byte count lead to the first pair, and 24 more
        // skip two pairs. The third pair, the external one, is therefore at refAt + 40 and its
        // local ID at refAt + 44.
        EXPECT_EQ(GetInt32(bytes, refAt + 16 + 24, form.bigEndian), externalIndex);
        EXPECT_EQ(GetInt64(bytes, refAt + 16 + 24 + 4, form.bigEndian), 77);

        for (FileTestAsset* written : {first, second})
        {
            const SInt64 localID = written == first ? 3 : -5;
            FileTestAsset* read = objects.MakeAsset(written->m_ClassID);
            const TypeTree* stored = nullptr;
            // Starts as true so that a false result proves ReadObject wrote it.
            bool didSafeRead = true;
            LogCapture errors;
            file->ReadObject(localID, kCreateRegistered, true, &stored, &didSafeRead, *read);
            EXPECT_TRUE(errors.Errors().empty()) << errors.Errors()[0];
            ExpectSameValues(*read, *written);
            EXPECT_TRUE(read->IsPersistent());
            EXPECT_EQ(stored != nullptr, form.typeTrees);
            // Format 3 trees lose the alignment flags, so they no longer match.
            EXPECT_EQ(didSafeRead, form.typeTrees && form.version == 3);
            // Objects from a file opened with the builtin option get every hide flag set; others
            // get none.
            EXPECT_EQ(read->GetHideFlags(), needsBuiltin ? kHideFlagsMask : 0);
        }
    }
}

TEST(SerializedFile, FileInsideALargerStreamIsReadAtItsOffset)
{
    FileTestObjects objects;
    FileTestAsset* asset = objects.MakeAsset();
    Fill(*asset, 1);
    SerializedFileWriter writer(14, false, false);
    writer.AddObject(1, *asset);
    std::vector<UInt8> inner;
    ASSERT_TRUE(writer.Write(inner));
    // The 0xEE filler on both sides makes a read that ignores the offset or runs over the end hit
    // bytes that are not part of the file.
    std::vector<UInt8> outer(100 + inner.size() + 50, 0xEE);
    std::copy(inner.begin(), inner.end(), outer.begin() + 100);
    const std::string path = FileTestPath("embedded");
    SaveBytes(path, outer);

    // The read end is a position in the outer stream, not a length, so the offset of 100 is part
    // of it.
    OpenedFile file(path, kNoTransferInstructionFlags, 100, static_cast<SInt32>(100 + inner.size()));
    ASSERT_TRUE(file.ok);
    FileTestAsset* read = objects.MakeAsset();
    file->ReadObject(1, kCreateRegistered, true, nullptr, nullptr, *read);
    ExpectSameValues(*read, *asset);

    // The same file does not fit a read end one byte short of it.
    OpenedFile cut(path, kNoTransferInstructionFlags, 100, static_cast<SInt32>(100 + inner.size() - 1));
    EXPECT_FALSE(cut.ok);
}

TEST(SerializedFile, ResourceImagesBesideALittleEndianFileAreRead)
{
    FileTestObjects objects;
    std::vector<UInt8> pixels;
    // The values 0, 3, 6 up to 189 all fit a byte and all differ, so a wrong offset into the image
    // can't produce the expected pixels.
    for (int i = 0; i < 64; ++i)
        pixels.push_back(static_cast<UInt8>(i * 3));
    std::vector<UInt8> streamed(256, 0x5A);
    const std::string path = FileTestPath("imagefile");

    // The object's bytes: name, (count, offset) into "res", then the
    // streamed range of "resS".
    OrvikStr name("imag");
    dynamic_array<UInt8> nameBytes = WriteToBytes(name);
    std::vector<UInt8> bytes(nameBytes.begin(), nameBytes.end());
    // A count of 16 and an offset of 32 stand in for the pixels themselves. The words are copied
    // in host order, which has to match the little-endian file written below.
    for (SInt32 v : {16, 32})
        bytes.insert(bytes.end(), reinterpret_cast<UInt8*>(&v), reinterpret_cast<UInt8*>(&v) + 4);
    StreamedResource stream;
    stream.m_Source = (path + ".resS").c_str();
    // The range 128 to 192 lies inside the 256 bytes of the streamed image.
    stream.m_Offset = 128;
    stream.m_Size = 64;
    dynamic_array<UInt8> streamBytes = WriteToBytes(stream);
    bytes.insert(bytes.end(), streamBytes.begin(), streamBytes.end());

    SerializedFileWriter writer(14, false, false);
    writer.AddRawObject(1, CLASS_Texture2D, bytes);
    writer.SetResourceImage(kResourceImageNotStreamed, pixels);
    writer.SetResourceImage(kResourceImageStreamed, streamed);
    ASSERT_TRUE(writer.WriteToFile(path));

    ResourceImageGroup group;
    // The images are opened from the ".res" and ".resS" files beside the main file, so WriteToFile
    // must have run before this.
    group.resourceImages[kResourceImageNotStreamed] = ORVIK_NEW(ResourceImage, kMemResource)(path + ".res", false);
    group.resourceImages[kResourceImageStreamed] = ORVIK_NEW(ResourceImage, kMemResource)(path + ".resS", true);
    OpenedFile file(path, kNoTransferInstructionFlags, 0, -1, group);
    ASSERT_TRUE(file.ok);
    FileTestImageAsset* read = objects.Make<FileTestImageAsset>();
    LogCapture errors;
    file->ReadObject(1, kCreateRegistered, true, nullptr, nullptr, *read);
    EXPECT_TRUE(errors.Errors().empty());
    ASSERT_EQ(read->m_Pixels.size(), 16u);
    // Sixteen pixels from offset 32 on: the first is 96, the last 47 * 3 = 141.
    EXPECT_TRUE(std::equal(read->m_Pixels.begin(), read->m_Pixels.end(), pixels.begin() + 32));
    EXPECT_EQ(read->m_Stream, stream);
    // The stream member carries the source path, offset and size, not the data. Loading the named
    // file shows that the path still leads to the whole 256-byte image.
    const std::vector<UInt8> resS = LoadBytes(std::string(read->m_Stream.m_Source.c_str()));
    ASSERT_EQ(resS.size(), 256u);
    EXPECT_STREQ(read->GetName(), "imag");
}

TEST(SerializedFile, HeaderRefusals)
{
    FileTestObjects objects;
    FileTestAsset* asset = objects.MakeAsset();
    Fill(*asset, 1);
    // Describes one header to try. A null change leaves the writer's header as it is, and a read
    // end of -1 is the default of OpenedFile. The overrides replace single header words while the
    // rest of the file stays valid, so a refusal can be traced to that word.
    struct Case
    {
        const char* name;
        int version;
        std::function<void(SerializedFileWriter&)> change;
        SInt32 readEnd;
        bool opens;
    };
    // The same faults are tried on versions 14 and 8 where the two header layouts differ. The
    // first and last rows must open: the first shows that the unchanged file is valid, the last
    // that version 0 does not look at the overridden data offset.
    const Case cases[] = {
        {"plain", 14, nullptr, -1, true},
        {"read end below 20", 14, nullptr, 19, false},
        {"version 1", 14, [](SerializedFileWriter& w) { w.GetOverrides().version = 1; }, -1, false},
        {"version 15", 14, [](SerializedFileWriter& w) { w.GetOverrides().version = 15; }, -1, false},
        {"endianness 2", 14, [](SerializedFileWriter& w) { w.GetOverrides().endianness = 2; }, -1, false},
        {"endianness 2, old layout", 8, [](SerializedFileWriter& w) { w.GetOverrides().endianness = 2; }, -1, false},
        {"metadata size all ones", 14, [](SerializedFileWriter& w) { w.GetOverrides().metadataSize = 0xFFFFFFFFu; }, -1, false},
        {"metadata past the file", 14, [](SerializedFileWriter& w) { w.GetOverrides().metadataSize = 100000; }, -1, false},
        {"file size past the read end", 14, [](SerializedFileWriter& w) { w.GetOverrides().fileSize = 100000; }, -1, false},
        {"data offset past the file", 14, [](SerializedFileWriter& w) { w.GetOverrides().dataOffset = 100000; }, -1, false},
        {"old layout, metadata size 0", 8, [](SerializedFileWriter& w) { w.GetOverrides().metadataSize = 0; }, -1, false},
        {"old layout, metadata larger than the file", 8, [](SerializedFileWriter& w) { w.GetOverrides().metadataSize = 5000; }, -1, false},
        {"version 0 with its fourth word ignored", 0, [](SerializedFileWriter& w) { w.GetOverrides().dataOffset = 0xFFFFFFFFu; }, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileWriter writer(c.version, false, true);
        writer.AddObject(1, *asset);
        if (c.change)
            c.change(writer);
        const std::string path = WriteTestFile(writer, "header");
        // Must exist before the file is opened, since the header is checked inside the OpenedFile
        // constructor.
        LogCapture errors;
        OpenedFile file(path, kNoTransferInstructionFlags, 0, c.readEnd);
        EXPECT_EQ(file.ok, c.opens);
        // Refused headers log nothing.
        EXPECT_TRUE(errors.Errors().empty());
    }
}

TEST(SerializedFile, ObjectRangesMayEndExactlyAtTheDataEnd)
{
    // The last object runs to the data end: the file's end, or (version 8)
    // the start of the metadata at the end of the file.
    const std::vector<UInt8> bytes(24, 0x11);
    for (int version : {8, 14})
    {
        for (UInt32 extra : {0u, 1u})
        {
            SCOPED_TRACE(std::to_string(version) + " +" + std::to_string(extra));
            SerializedFileWriter writer(version, false, false);
            writer.AddRawObject(1, CLASS_TextAsset, bytes);
            // Passing nullopt leaves the recorded start alone and changes the size only. With 24
            // stored bytes, a size of 24 ends exactly at the limit and opens, while 25 goes one
            // byte past it and is refused.
            writer.OverrideObjectRecord(1, std::nullopt, static_cast<UInt32>(bytes.size()) + extra);
            OpenedFile file(WriteTestFile(writer, "range"));
            EXPECT_EQ(file.ok, extra == 0);
            if (file.ok)
            {
                EXPECT_EQ(file->GetByteStart(1), writer.GetLastObjectStart(1));
                EXPECT_EQ(file->GetByteSize(1), 24u);
            }
        }
    }
}

TEST(SerializedFile, ObjectRangeThatWrapsIn32BitsIsRefused)
{
    SerializedFileWriter writer(14, false, false);
    writer.AddRawObject(1, CLASS_TextAsset, std::vector<UInt8>(16, 0));
    // 0xFFFFFFF0 + 0x20 is 0x100000010, which cut to 32 bits is 0x10. A range check done in 32
    // bits would take that end for one inside the file.
    writer.OverrideObjectRecord(1, 0xFFFFFFF0u, 0x20u);
    OpenedFile file(WriteTestFile(writer, "wrap"));
    EXPECT_FALSE(file.ok);
}

TEST(SerializedFile, EngineVersionRules)
{
    struct Case
    {
        const char* version;
        bool typeTrees;
        bool withObject;
        TransferInstructionFlags options;
        bool opens;
    };
    // Without type trees the version must match: "5.0.0f2" passes, while a missing or an
    // additional character fails. Where the text has a line break, the number after it decides, so
    // "anything\n2" opens and "5.0.0f2\n3" does not. The rows with "4.6.1" show what lifts the
    // rule: stored type trees, a file without objects, or the builtin option.
    const Case cases[] = {
        {"5.0.0f2", false, true, kNoTransferInstructionFlags, true},     {"5.0.0f2x", false, true, kNoTransferInstructionFlags, false},
        {"5.0.0f", false, true, kNoTransferInstructionFlags, false},     {"anything\n2", false, true, kNoTransferInstructionFlags, true},
        {"5.0.0f2\n3", false, true, kNoTransferInstructionFlags, false}, {"4.6.1", true, true, kNoTransferInstructionFlags, true},
        {"4.6.1", false, false, kNoTransferInstructionFlags, true},      {"4.6.1", false, true, kIsBuiltinResourcesFile, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SerializedFileWriter writer(14, false, c.typeTrees);
        writer.SetEngineVersion(c.version);
        if (c.withObject)
            writer.AddRawObject(1, CLASS_TextAsset, std::vector<UInt8>(4, 0));
        const std::string path = WriteTestFile(writer, "version");
        LogCapture errors;
        OpenedFile file(path, c.options);
        EXPECT_EQ(file.ok, c.opens);
        if (!c.opens)
        {
            const std::string expected =
                "Invalid serialized file version. File: \"" + path + "\". Expected version: 5.0.0f2. Actual version: " + c.version + ".";
            // The condition in the failure text keeps Errors()[0] from being read when nothing was
            // logged.
            EXPECT_EQ(errors.Count(expected), 1) << (errors.Errors().empty() ? "" : errors.Errors()[0]);
        }
    }
}

TEST(SerializedFile, VersionBelow7WithoutTypeTreesNeedsTheBuiltinOption)
{
    SerializedFileWriter writer(6, false, false);
    writer.AddRawObject(1, CLASS_TextAsset, std::vector<UInt8>(4, 0));
    const std::string path = WriteTestFile(writer, "v6");
    {
        LogCapture errors;
        OpenedFile file(path);
        EXPECT_FALSE(file.ok);
        // The full stop directly after the space means that the reported version is empty, as
        // version 6 stores none. Count finds this piece inside the longer message.
        EXPECT_EQ(errors.Count("Actual version: ."), 1);
    }
    OpenedFile builtin(path, kIsBuiltinResourcesFile);
    EXPECT_TRUE(builtin.ok);
}

TEST(SerializedFile, TargetPlatformOutsideTheAcceptedSetIsRefused)
{
    for (SInt32 platform : {2, 27, 1, 13, -2})
    {
        SerializedFileWriter writer(14, false, true);
        writer.SetTargetPlatform(platform);
        LogCapture errors;
        OpenedFile file(WriteTestFile(writer, "platform"));
        // Of the five platforms tried, 2 and 27 open without the message; the other three are
        // refused and log it once, with their own number at the end.
        const bool accepted = platform == 2 || platform == 27;
        EXPECT_EQ(file.ok, accepted) << platform;
        EXPECT_EQ(errors.Count("The file can not be loaded because it was created for another build target that is not compatible with "
                               "this platform.\nPlease make sure to build asset bundles using the build target platform that it is used "
                               "by.\nFile's Build target is: " +
                               std::to_string(platform) + "\n"),
                  accepted ? 0 : 1);
    }
}

TEST(SerializedFile, AbsentLocalIDLeavesTheObjectUntouched)
{
    FileTestObjects objects;
    FileTestAsset* asset = objects.MakeAsset();
    Fill(*asset, 1);
    SerializedFileWriter writer(14, false, true);
    writer.AddObject(1, *asset);
    OpenedFile file(WriteTestFile(writer, "absent"));
    ASSERT_TRUE(file.ok);
    FileTestAsset* target = objects.MakeAsset();
    // Filled with seed 2 so that its values differ from the stored object's; m_Int staying 2007
    // shows that nothing was read into it.
    Fill(*target, 2);
    bool didSafeRead = true;
    file->ReadObject(2, kCreateRegistered, true, nullptr, &didSafeRead, *target);
    // The flag started as true, so ReadObject resets it even when it finds no object.
    EXPECT_FALSE(didSafeRead);
    EXPECT_EQ(target->m_Int, 2007);
    EXPECT_FALSE(target->IsPersistent());
    EXPECT_FALSE(file->IsAvailable(2));
    EXPECT_EQ(file->GetTypeTree(2), nullptr);
    SInt32 classID;
    LocalSerializedObjectIdentifier script;
    MemLabelId label = kMemTempAlloc;
    EXPECT_FALSE(file->GetProduceData(2, classID, script, label));
}

TEST(SerializedFile, DifferingLayoutsAndScriptTypesAreReadByName)
{
    FileTestObjects objects;
    FileTestOldAsset* old = objects.Make<FileTestOldAsset>();
    old->SetName("oldy");
    old->m_Text = "kept";
    old->m_Int = 55;
    old->m_Dropped = 99;
    FileTestAsset* current = objects.MakeAsset();
    Fill(*current, 2);

    // The script type gets the current layout, while TextAsset keeps the old one, so one file
    // holds a differing and a matching tree for the same C++ class.
    TypeTree scriptTree;
    GenerateTypeTree(*current, &scriptTree, kSerializeGameRelease);
    SerializedFileWriter writer(14, false, true);
    writer.AddObject(1, *old);     // type 49 gets the old layout's tree
    writer.AddObject(2, *current); // same type: read against the old tree too
    const int script = writer.AddScriptType(LocalSerializedObjectIdentifier{0, 2});
    writer.AddObject(3, *current, static_cast<SInt16>(script), -1);
    writer.SetType(-1, &scriptTree);
    OpenedFile file(WriteTestFile(writer, "layouts"));
    ASSERT_TRUE(file.ok);

    FileTestAsset* fromOld = objects.MakeAsset();
    fromOld->m_Int = -1;
    // The old tree has no m_Values, so this value must still be there after the read. The -1 in
    // m_Int, by contrast, has to be replaced by the stored 55.
    fromOld->m_Values = {1};
    bool didSafeRead = false;
    const TypeTree* stored = nullptr;
    file->ReadObject(1, kCreateRegistered, false, &stored, &didSafeRead, *fromOld);
    EXPECT_TRUE(didSafeRead);
    // With false as the third argument Reset runs once here; the streamed read in the next test
    // passes true and sees no Reset.
    EXPECT_EQ(fromOld->resetCount, 1);
    EXPECT_EQ(stored, file->GetTypeTree(1));
    EXPECT_STREQ(fromOld->GetName(), "oldy");
    EXPECT_EQ(fromOld->m_Text, "kept");
    EXPECT_EQ(fromOld->m_Int, 55);
    EXPECT_EQ(fromOld->m_Values, std::vector<SInt32>{1});
    // The outcome is kept on the type, not on the object, and the script type further down stays
    // kNotCompared because it is read by name without a comparison.
    EXPECT_EQ(file->GetTypes().find(CLASS_TextAsset)->second.GetEqualState(), SerializedFile::Type::kNotEqual);

    // A script type's tree matches the class exactly and is still read by name.
    FileTestAsset* fromScript = objects.MakeAsset();
    file->ReadObject(3, kCreateRegistered, false, nullptr, &didSafeRead, *fromScript);
    EXPECT_TRUE(didSafeRead);
    ExpectSameValues(*fromScript, *current);
    EXPECT_EQ(file->GetTypes().find(-1)->second.GetEqualState(), SerializedFile::Type::kNotCompared);

    SInt32 classID = 0;
    LocalSerializedObjectIdentifier scriptRef;
    MemLabelId label = kMemTempAlloc;
    ASSERT_TRUE(file->GetProduceData(3, classID, scriptRef, label));
    EXPECT_EQ(classID, CLASS_TextAsset);
    EXPECT_EQ(scriptRef, (LocalSerializedObjectIdentifier{0, 2}));
    // The label went in as kMemTempAlloc, so this shows that GetProduceData replaced it.
    EXPECT_TRUE(label == kMemBaseObject);
    ASSERT_TRUE(file->GetProduceData(1, classID, scriptRef, label));
    // An object without a script type is reported with file index -1, which no real reference
    // uses.
    EXPECT_EQ(scriptRef, (LocalSerializedObjectIdentifier{-1, 0}));
}

TEST(SerializedFile, MatchingLayoutIsComparedOnceAndReadStreamed)
{
    FileTestObjects objects;
    FileTestAsset* asset = objects.MakeAsset();
    Fill(*asset, 1);
    SerializedFileWriter writer(14, true, true);
    writer.AddObject(1, *asset);
    writer.AddObject(2, *asset);
    OpenedFile file(WriteTestFile(writer, "streamed"));
    ASSERT_TRUE(file.ok);
    // Opening the file does not compare the trees. The state is still kNotCompared here and
    // becomes kEqual through the reads below.
    EXPECT_EQ(file->GetTypes().find(CLASS_TextAsset)->second.GetEqualState(), SerializedFile::Type::kNotCompared);
    for (SInt64 id : {1, 2})
    {
        FileTestAsset* read = objects.MakeAsset();
        bool didSafeRead = true;
        file->ReadObject(id, kCreateOnLoadingThread, true, nullptr, &didSafeRead, *read);
        // A matching tree leads to the direct read even in a big-endian file, so swapping bytes
        // does not require reading by name.
        EXPECT_FALSE(didSafeRead);
        EXPECT_EQ(read->resetCount, 0);
        ExpectSameValues(*read, *asset);
    }
    EXPECT_EQ(file->GetTypes().find(CLASS_TextAsset)->second.GetEqualState(), SerializedFile::Type::kEqual);
}

TEST(SerializedFile, SizeMismatchesNameTheScriptOrTheBuiltinClass)
{
    FileTestObjects objects;
    FileTestAsset* asset = objects.MakeAsset();
    Fill(*asset, 1);
    std::vector<UInt8> bytes;
    bytes = ObjectBytes(*asset);
    const int size = static_cast<int>(bytes.size());
    std::vector<UInt8> longer = bytes;
    // Four surplus zero bytes: the class reads its usual size and stops short of the recorded one.
    // Without type trees there is no reading by name, so the two sizes have to agree exactly.
    longer.resize(bytes.size() + 4, 0);

    SerializedFileWriter writer(14, false, false);
    writer.AddRawObject(1, CLASS_TextAsset, longer);
    writer.AddRawObject(2, CLASS_ZeruVizorozud, longer);
    writer.AddRawObject(3, CLASS_TextAsset, bytes);
    OpenedFile file(WriteTestFile(writer, "mismatch"));
    ASSERT_TRUE(file.ok);

    // Both messages end with the same pair of numbers: the bytes the class consumed, then the size
    // in the object's record.
    const std::string sizes = "(Read " + std::to_string(size) + " bytes but expected " + std::to_string(size + 4) + " bytes)";
    {
        LogCapture errors;
        file->ReadObject(1, kCreateRegistered, true, nullptr, nullptr, *objects.MakeAsset());
        EXPECT_EQ(errors.Count("Mismatched serialization in the builtin class 'TextAsset'. " + sizes), 1);
    }
    {
        LogCapture errors;
        // The object passed in has the same class ID as the record. It is this ID that selects the
        // script message in place of the one naming a builtin class.
        file->ReadObject(2, kCreateRegistered, true, nullptr, nullptr, *objects.MakeAsset(CLASS_ZeruVizorozud));
        EXPECT_EQ(errors.Count("A script behaviour has a different serialization layout when loading. " + sizes +
                               "\nDid you #ifdef ORVIK_EDITOR a section of your serialized properties in any of your scripts?"),
                  1);
    }
    {
        LogCapture errors;
        // The control case: the same class with its exact size logs nothing.
        file->ReadObject(3, kCreateRegistered, true, nullptr, nullptr, *objects.MakeAsset());
        EXPECT_TRUE(errors.Errors().empty());
    }
}

TEST(SerializedFile, SafeReadThatConsumesLessIsSilentAndOneRunningPastTheRecordIsReported)
{
    FileTestObjects objects;
    FileTestOldAsset* old = objects.Make<FileTestOldAsset>();
    old->SetName("oldy");
    old->m_Text = "kept";
    TypeTree tree;
    GenerateTypeTree(*old, &tree, kSerializeGameRelease);
    // The old layout ends with m_Int and m_Dropped, 4 bytes each, so a record 8 bytes shorter
    // holds neither of them.
    const std::vector<UInt8> bytes = ObjectBytes(*old);
    std::vector<UInt8> longer = bytes;
    longer.resize(bytes.size() + 8, 0);

    SerializedFileWriter writer(14, false, true);
    // Raw objects bring no layout with them, so the tree has to be set by hand. It is the old
    // layout, which differs from FileTestAsset and so forces the read by name.
    writer.SetType(CLASS_TextAsset, &tree);
    writer.AddRawObject(1, CLASS_TextAsset, longer);
    writer.AddRawObject(2, CLASS_TextAsset, bytes);
    // Cut inside m_Int, which the current layout reads.
    writer.OverrideObjectRecord(2, std::nullopt, static_cast<UInt32>(bytes.size() - 8));
    OpenedFile file(WriteTestFile(writer, "safesizes"));
    ASSERT_TRUE(file.ok);
    {
        LogCapture errors;
        file->ReadObject(1, kCreateRegistered, true, nullptr, nullptr, *objects.MakeAsset());
        // The 8 surplus bytes are silent here, unlike in the previous test: a read by name follows
        // the stored tree and need not use up the record.
        EXPECT_TRUE(errors.Errors().empty());
    }
    {
        LogCapture errors;
        file->ReadObject(2, kCreateRegistered, true, nullptr, nullptr, *objects.MakeAsset());
        // The block reader stops at the record's end and reports the corruption.
        EXPECT_EQ(errors.Count(kCorruptMessage), 1);
    }
}

namespace
{
// A script behaviour's stored layout: a fixed field, an aligned byte, the
// script reference, then a string.
TypeTree ScriptBehaviourTree(bool variableBeforeScript)
{
    TypeTree tree;
    TypeTreeIterator root = tree.Root();
    tree.AssignTypeString(root, "ZeruVizorozud");
    tree.AssignNameString(root, "Base");
    auto add = [&](const char* type, const char* name, SInt32 size, UInt32 flags)
    {
        TypeTreeIterator child = tree.AddChild(tree.Root());
        tree.AssignTypeString(child, type);
        tree.AssignNameString(child, name);
        tree.GetNodeMutable(child).m_ByteSize = size;
        tree.GetNodeMutable(child).m_MetaFlag = flags;
        return child;
    };
    add("PPtr<GameObject>", "m_GameObject", 12, 0);
    // The byte sits at offset 12 and the align flag pads up to 16, so m_Script covers bytes 16 to
    // 27 and the object has 28 bytes.
    add("UInt8", "m_Enabled", 1, kMetaAlignAfter);
    // A size of -1 marks a field of variable length. Whatever follows it has no fixed offset, so
    // the script reference can't be located from the tree alone.
    if (variableBeforeScript)
        add("string", "m_Name", -1, 0);
    add("PPtr<MonoScript>", "m_Script", 12, 0);
    int counter = 0;
    // Runs after all fields are in place, since it works over the finished tree.
    RecalculateTypeTreeByteSize(tree, tree.Root(), counter);
    return tree;
}

// Twelve zero bytes for m_GameObject, the enabled byte with three bytes of padding, then the file
// index at 16 and the local ID at 20. The local ID is one 4-byte word in either byte order, and
// bytes 24 to 27 stay zero. Read as eight bytes, 345 in a big-endian file would come out shifted
// up by 32 bits.
std::vector<UInt8> ScriptBehaviourBytes(SInt32 fileIndex, SInt32 localID, bool bigEndian)
{
    std::vector<UInt8> bytes(16 + 8 + 4, 0);
    bytes[12] = 1;
    UInt32 a = static_cast<UInt32>(fileIndex), b = static_cast<UInt32>(localID);
    if (bigEndian)
    {
        a = __builtin_bswap32(a);
        b = __builtin_bswap32(b);
    }
    std::memcpy(bytes.data() + 16, &a, 4);
    std::memcpy(bytes.data() + 20, &b, 4);
    return bytes;
}
} // namespace

TEST(SerializedFile, OldFilesTakeScriptReferencesFromTheObjects)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big);
        const TypeTree tree = ScriptBehaviourTree(false);
        // No script types are added to this version 10 file; the reader has to collect them from
        // the objects' own bytes.
        SerializedFileWriter writer(10, big, true);
        writer.SetType(CLASS_ZeruVizorozud, &tree);
        writer.AddExternal(FileIdentifier("library/orvik default resources", OrvikGUID(), 0));
        writer.AddRawObject(1, CLASS_ZeruVizorozud, ScriptBehaviourBytes(2, 345, big));
        writer.AddRawObject(2, CLASS_ZeruVizorozud, ScriptBehaviourBytes(1, 12000, big));
        writer.AddRawObject(3, CLASS_TextAsset, std::vector<UInt8>(4, 0));
        OpenedFile file(WriteTestFile(writer, "v10scripts"));
        ASSERT_TRUE(file.ok);
        // Objects 1 and 2 yield one entry each. The TextAsset yields none, although its 4 bytes
        // are far too short to hold a reference.
        ASSERT_EQ(file->GetScriptTypes().size(), 2u);
        EXPECT_EQ(file->GetScriptTypes()[0], (LocalSerializedObjectIdentifier{2, 345}));
        EXPECT_EQ(file->GetScriptTypes()[1], (LocalSerializedObjectIdentifier{1, 12000}));
        EXPECT_EQ(file->GetClassID(1), CLASS_ZeruVizorozud);
        // A script from the built-in resources with local ID 12000 is a terrain.
        EXPECT_EQ(file->GetClassID(2), CLASS_Terrain);
        SInt32 classID;
        LocalSerializedObjectIdentifier script;
        MemLabelId label = kMemTempAlloc;
        ASSERT_TRUE(file->GetProduceData(2, classID, script, label));
        // Once remapped to a terrain the object no longer reports a script, although its reference
        // stays in the list of script types.
        EXPECT_EQ(script, (LocalSerializedObjectIdentifier{-1, 0}));
        ASSERT_TRUE(file->GetProduceData(1, classID, script, label));
        EXPECT_EQ(script, (LocalSerializedObjectIdentifier{2, 345}));
    }
}

TEST(SerializedFile, ScriptExtractionFailures)
{
    struct Case
    {
        const char* name;
        bool typeTrees;
        bool variableBeforeScript;
        size_t objectSize;
    };
    // The complete object has 28 bytes with the reference at 16 to 27. Cut to 20, it still holds
    // the file index but not the local ID.
    const Case cases[] = {
        {"no stored tree", false, false, 28},
        {"variable-size field before the script", true, true, 28},
        // The reference would lie past the object's bytes.
        {"object too short for the reference", true, false, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TypeTree tree = ScriptBehaviourTree(c.variableBeforeScript);
        SerializedFileWriter writer(10, false, c.typeTrees);
        writer.SetType(CLASS_ZeruVizorozud, &tree);
        std::vector<UInt8> bytes = ScriptBehaviourBytes(0, 5, false);
        bytes.resize(c.objectSize);
        writer.AddRawObject(1, CLASS_ZeruVizorozud, bytes);
        LogCapture errors;
        // The builtin option lifts the engine version rule for files without type trees, so the
        // refusal has to come from the script extraction.
        OpenedFile file(WriteTestFile(writer, "extract"), kIsBuiltinResourcesFile);
        EXPECT_FALSE(file.ok);
        EXPECT_EQ(errors.Count("Script extraction failure"), 1);
    }
}

TEST(SerializedFile, DeprecatedClassesAndBuiltinTerrainScriptsAreRemapped)
{
    SerializedFileWriter writer(14, false, false);
    // This external is recognised by its GUID although the path is unrelated; the next one is
    // recognised by its path although the GUID is a default one. The third differs from the second
    // in letter case alone and must not be recognised.
    const int byGuid = writer.AddExternal(FileIdentifier("elsewhere", OrvikGUID(0, 0, 14, 0), 0));
    const int byPath = writer.AddExternal(FileIdentifier("library/orvik default resources", OrvikGUID(), 0));
    const int other = writer.AddExternal(FileIdentifier("Library/Orvik Default Resources", OrvikGUID(), 0));
    const SInt16 s0 = static_cast<SInt16>(writer.AddScriptType({byGuid, 12000}));
    const SInt16 s1 = static_cast<SInt16>(writer.AddScriptType({byPath, 12000}));
    const SInt16 s2 = static_cast<SInt16>(writer.AddScriptType({other, 12000}));
    // Right file, wrong local ID: 12001 is not the terrain script. In the next line the local ID
    // is right, but file index 0 means the file itself and not a built-in resource file.
    const SInt16 s3 = static_cast<SInt16>(writer.AddScriptType({byGuid, 12001}));
    const SInt16 s4 = static_cast<SInt16>(writer.AddScriptType({0, 12000}));
    const std::vector<UInt8> bytes(4, 0);
    writer.AddRawObject(1, CLASS_ZeruVizorozud, bytes, SerializedFileWriter::kTypeIDFromClassID, s0);
    writer.AddRawObject(2, CLASS_ZeruVizorozud, bytes, SerializedFileWriter::kTypeIDFromClassID, s1);
    writer.AddRawObject(3, CLASS_ZeruVizorozud, bytes, SerializedFileWriter::kTypeIDFromClassID, s2);
    writer.AddRawObject(4, CLASS_ZeruVizorozud, bytes, SerializedFileWriter::kTypeIDFromClassID, s3);
    writer.AddRawObject(5, CLASS_ZeruVizorozud, bytes, SerializedFileWriter::kTypeIDFromClassID, s4);
    writer.AddRawObject(6, 241, bytes);
    writer.AddRawObject(7, 243, bytes);
    writer.AddRawObject(8, 245, bytes);
    writer.AddRawObject(9, 1012, bytes);
    writer.AddRawObject(10, 240, bytes);
    OpenedFile file(WriteTestFile(writer, "remap"));
    ASSERT_TRUE(file.ok);
    // Indexed by local ID minus one. Objects 1 to 5 test the script rule: only the first two
    // become 218 and the rest stay 114. Objects 6 to 10 test deprecated class IDs, such as 243
    // becoming 273, while 240 is already current and stays.
    const int expected[] = {218, 218, 114, 114, 114, 240, 273, 272, 1011, 240};
    for (SInt64 id = 1; id <= 10; ++id)
        EXPECT_EQ(file->GetClassID(id), expected[id - 1]) << id;

    // The remapping functions are also called directly: a class ID without a replacement is
    // returned unchanged, and -1 means that no built-in class stands for the script. A single
    // changed word in the GUID is enough for that.
    EXPECT_EQ(RemapClassIDToNewClassID(5), 5);
    EXPECT_EQ(RemapZeruVizorozudToBuiltinClassID(FileIdentifier("x", OrvikGUID(0, 0, 14, 0), 3), 12000), CLASS_Terrain);
    EXPECT_EQ(RemapZeruVizorozudToBuiltinClassID(FileIdentifier("x", OrvikGUID(0, 0, 14, 1), 3), 12000), -1);
}

TEST(SerializedFile, GetAllFileIDsSkipsClassesWithoutFactory)
{
    SerializedFileWriter writer(14, false, false);
    const std::vector<UInt8> bytes(4, 0);
    writer.AddRawObject(1, CLASS_TextAsset, bytes);
    writer.AddRawObject(2, 7, bytes); // no class 7
    writer.AddRawObject(3, CLASS_WebCamTexture, bytes);
    OpenedFile file(WriteTestFile(writer, "fileids"));
    ASSERT_TRUE(file.ok);
    dynamic_array<SInt64> all(kMemTempAlloc), producible(kMemTempAlloc);
    file->GetAllFileIDsUnchecked(&all);
    file->GetAllFileIDs(&producible);
    // The unchecked list still has the object of class 7; the other leaves it out and keeps the
    // remaining IDs in order.
    EXPECT_EQ(all.size(), 3u);
    ASSERT_EQ(producible.size(), 2u);
    EXPECT_EQ(producible[0], 1);
    EXPECT_EQ(producible[1], 3);
}

TEST(SerializedFile, TextFilesAreRecognised)
{
    const std::string yaml = FileTestPath("text.asset");
    SaveBytes(yaml, std::vector<UInt8>{'%', 'Y', 'A', 'M', 'L', ' ', '1', '.', '1', '\n'});
    const std::string binary = FileTestPath("binary.asset");
    // One character differs from the file above, so the whole "%YAML 1.1" marker has to match, not
    // just its beginning.
    SaveBytes(binary, std::vector<UInt8>{'%', 'Y', 'A', 'M', 'L', ' ', '1', '.', '2', '\n'});
    EXPECT_TRUE(IsSerializedFileTextFile(yaml));
    EXPECT_FALSE(IsSerializedFileTextFile(binary));
    EXPECT_FALSE(IsSerializedFileTextFile(FileTestPath("missing.asset")));
    // A text file is not a serialized file the reader accepts.
    OpenedFile file(yaml);
    EXPECT_FALSE(file.ok);
}

TEST(SerializedFile, ExternalsNeverMoveAndRetainKeepsTheFileAlive)
{
    SerializedFileWriter writer(14, false, false);
    writer.AddExternal(FileIdentifier("first", OrvikGUID(), 0));
    OpenedFile file(WriteTestFile(writer, "externals"));
    ASSERT_TRUE(file.ok);
    // Keeps a raw pointer across 3000 additions. A container that moved its elements while growing
    // would leave it dangling and give a new address below.
    const FileIdentifier* first = &file->GetExternalRefs()[0];
    for (int i = 0; i < 3000; ++i)
        file->AddExternalRef(FileIdentifier("more" + std::to_string(i), OrvikGUID(), i));
    EXPECT_EQ(&file->GetExternalRefs()[0], first);
    // "first" holds index 0, so "more0" is at 1 and "more2998" at 2999.
    EXPECT_EQ(file->GetExternalRefs()[2999].pathName, "more2998");
    file->Retain();
    // Balances the Retain above. The reference that OpenedFile holds remains, so the file is still
    // readable here and is released for good by its destructor.
    file->Release();
    EXPECT_EQ(file->GetExternalRefs()[0].pathName, "first");
}

TEST(SerializedFile, MetadataSpanningManyCacheBlocksIsReadWhole)
{
    // Thousands of records: the metadata covers many 7168-byte blocks, and
    // at an odd offset inside its stream it starts and ends inside blocks.
    const int kCount = 3000;
    for (const FormCase& form : {FormCase{14, false, false}, FormCase{14, true, false}, FormCase{8, false, false}})
    {
        SCOPED_TRACE(FormName(form));
        SerializedFileWriter writer(form.version, form.bigEndian, form.typeTrees);
        // Classes alternate with odd and even IDs and sizes cycle through 4, 8, 12, 16 and 20
        // bytes, so a record read from the wrong place rarely fits its neighbours. Object 7, for
        // instance, is a TextAsset of 4 + 4 * 2 = 12 bytes.
        for (int i = 1; i <= kCount; ++i)
            writer.AddRawObject(i, i % 2 != 0 ? CLASS_TextAsset : CLASS_Texture2D,
                                std::vector<UInt8>(static_cast<size_t>(4 + 4 * (i % 5)), 0));
        std::vector<UInt8> inner;
        ASSERT_TRUE(writer.Write(inner));
        std::vector<UInt8> outer(101 + inner.size() + 7, 0xEE);
        std::copy(inner.begin(), inner.end(), outer.begin() + 101);
        const std::string path = FileTestPath("many-" + FormName(form));
        SaveBytes(path, outer);

        OpenedFile file(path, kNoTransferInstructionFlags, 101, static_cast<SInt32>(101 + inner.size()));
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file->GetHighestID(), kCount);
        // Mistakes are counted and checked once, so that a broken read gives one failure and not
        // thousands. An absent object counts as one and is skipped, because its class and size
        // can't be asked for; a present one can add up to two.
        int wrong = 0;
        for (int i = 1; i <= kCount; ++i)
        {
            if (!file->IsAvailable(i))
            {
                ++wrong;
                continue;
            }
            wrong += file->GetClassID(i) != (i % 2 != 0 ? CLASS_TextAsset : CLASS_Texture2D);
            wrong += file->GetByteSize(i) != static_cast<UInt32>(4 + 4 * (i % 5));
        }
        EXPECT_EQ(wrong, 0);
    }
}
