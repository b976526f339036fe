// The golden files under Data/ come from Tools/SerializedFileWriter/golden_writer.py,
// a second writer built from the byte layout alone. The reader must read them
// into the values the script wrote, and the C++ writer must reproduce them
// byte for byte from the same input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The source tree, as the build knows it.
std::string SourceFolder()
{
    return GetTestPath("ORVIK_SOURCE_DIR");
}

std::string GoldenPath(const char* name)
{
    return SourceFolder() + "/Runtime/Serialize/Tests/Data/" + name;
}

// The golden files live in the source tree.
class SerializedFileGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so an unset folder is reported
        // once here and not as missing files under a path that starts with "/Runtime".
        ASSERT_FALSE(SourceFolder().empty()) << "ORVIK_SOURCE_DIR is not set: run the test through ctest, or set it to the source tree";
    }
};

// One object's values, used in both directions: the reader test compares against them and Assign
// copies them into an asset. The references are kept as (file index, local ID) pairs, not instance
// IDs, so that they can be checked against the file's raw bytes.
struct GoldenAsset
{
    const char* name;
    SInt32 intValue;
    float floatValue;
    std::vector<SInt32> values;
    const char* text;
    LocalSerializedObjectIdentifier ref;
    std::vector<LocalSerializedObjectIdentifier> refs;
};

// The bytes of 0x01020304 all differ, so a wrong byte order shows. Reference {0, 2} names object 2
// of the same file, {1, 77} an object in the first external file.
const GoldenAsset kAssetOne = {"GoldOne1", 123456, 1.5f, {1, -2, 0x01020304}, "text", {0, 2}, {{1, 77}, {0, 1}}};
// The empty cases: no values, no reference list, and a null reference {0, 0}.
const GoldenAsset kAssetTwo = {"GoldTwo!", -7, -0.25f, {}, "abcdefgh", {0, 0}, {}};
const GoldenAsset kAssetScript = {"Script12", 123456, 1.5f, {1, -2, 0x01020304}, "text", {0, 2}, {{1, 77}, {0, 1}}};

struct GoldenFile
{
    const char* name;
    int version;
    bool bigEndian;
    bool typeTrees;
};

// The columns must agree with the named file: the reader test checks the last two against the
// opened file, and the writer test builds its output from all three. Just the two version 14
// entries reach the script type branches, which begin at version 11.
const GoldenFile kGoldenFiles[] = {
    {"golden_v14_le_trees.assets", 14, false, true}, {"golden_v14_be_notrees.assets", 14, true, false},
    {"golden_v9_le_trees.assets", 9, false, true},   {"golden_v8_le_trees.assets", 8, false, true},
    {"golden_v5_be_trees.assets", 5, true, true},
};

bool SameHash(const Hash128& a, const Hash128& b)
{
    return std::memcmp(a.hashData.bytes, b.hashData.bytes, 16) == 0;
}

// HashOfBytes(0x10) holds 0x10 to 0x1F. The tests start at 0x10, 0x20 and 0x30, so no two hashes
// share a byte and a script ID read in place of a type hash is noticed.
Hash128 HashOfBytes(int first)
{
    UInt8 bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<UInt8>(first + i);
    return Hash128(bytes, sizeof(bytes));
}

const OrvikGUID kExternalGUID(0xA1A2A3A4, 0xB1B2B3B4, 0xC1C2C3C4, 0xD1D2D3D4);

// Fake instance IDs for the references, resolved to the golden pairs.
int InstanceIDFor(const LocalSerializedObjectIdentifier& ref)
{
    // Local ID 0 gives the null instance ID; otherwise {0, 2} becomes 100002 and {1, 77} becomes
    // 101077. Local IDs must stay below 1000, or two pairs could share an ID and the writer test's
    // resolver would return the wrong one.
    return ref.localIdentifierInFile == 0 ? 0 : 100000 + ref.localSerializedFileIndex * 1000 + static_cast<int>(ref.localIdentifierInFile);
}

// No objects are created for the references. The instance IDs set here have a meaning only to a
// resolver that maps them back to the golden pairs.
void Assign(FileTestAsset& asset, const GoldenAsset& golden)
{
    asset.SetName(golden.name);
    asset.m_Int = golden.intValue;
    asset.m_Float = golden.floatValue;
    asset.m_Values = golden.values;
    asset.m_Text = golden.text;
    asset.m_Ref = PPtr<Object>(InstanceIDFor(golden.ref));
    asset.m_Refs.clear();
    for (const LocalSerializedObjectIdentifier& ref : golden.refs)
        asset.m_Refs.push_back(PPtr<Object>(InstanceIDFor(ref)));
}

// Takes bytes from the least significant end: in a big-endian field of 4 bytes, i = 0 reads
// bytes[at + 3]. The cast through SInt32 extends the sign of 4-byte values, so FF FF FF FF comes
// back as -1 and not 4294967295.
SInt64 ReadInt(const std::vector<UInt8>& bytes, size_t at, size_t size, bool bigEndian)
{
    UInt64 value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= static_cast<UInt64>(bytes[at + (bigEndian ? size - 1 - i : i)]) << (8 * i);
    return size == 4 ? static_cast<SInt32>(value) : static_cast<SInt64>(value);
}
} // namespace

TEST_F(SerializedFileGolden, ReaderReadsTheIndependentlyWrittenFiles)
{
    FileTestObjects objects;
    for (const GoldenFile& golden : kGoldenFiles)
    {
        SCOPED_TRACE(golden.name);
        const std::string path = GoldenPath(golden.name);
        OpenedFile file(path);
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file->IsBigEndian(), golden.bigEndian);
        EXPECT_EQ(file->HasTypeTrees(), golden.typeTrees);
        ASSERT_EQ(file->GetExternalRefs().size(), 1u);
        EXPECT_EQ(file->GetExternalRefs()[0].pathName, "sharedassets0.assets");
        EXPECT_EQ(file->GetExternalRefs()[0].guid, kExternalGUID);
        EXPECT_EQ(file->GetExternalRefs()[0].type, 2);

        std::vector<std::pair<SInt64, const GoldenAsset*>> expected = {{1, &kAssetOne}, {2, &kAssetTwo}};
        if (golden.version >= 11)
        {
            expected.push_back({3, &kAssetScript});
            ASSERT_EQ(file->GetScriptTypes().size(), 1u);
            EXPECT_EQ(file->GetScriptTypes()[0], (LocalSerializedObjectIdentifier{1, 11500}));
            const SerializedFile::Type& script = file->GetTypes().find(-1)->second;
            EXPECT_TRUE(SameHash(script.GetScriptID(), HashOfBytes(0x20)));
            EXPECT_TRUE(SameHash(script.GetOldTypeHash(), HashOfBytes(0x30)));
            EXPECT_TRUE(SameHash(file->GetTypes().find(CLASS_TextAsset)->second.GetOldTypeHash(), HashOfBytes(0x10)));
        }
        dynamic_array<SInt64> ids(kMemTempAlloc);
        file->GetAllFileIDsUnchecked(&ids);
        ASSERT_EQ(ids.size(), expected.size());

        // The raw bytes are needed because the reference pairs are compared as stored, not through
        // the loaded PPtr members.
        const std::vector<UInt8> bytes = LoadBytes(path);
        for (const auto& [localID, values] : expected)
        {
            SCOPED_TRACE(localID);
            FileTestAsset* read = objects.MakeAsset();
            LogCapture errors;
            file->ReadObject(localID, kCreateRegistered, true, nullptr, nullptr, *read);
            EXPECT_TRUE(errors.Errors().empty());
            EXPECT_STREQ(read->GetName(), values->name);
            EXPECT_EQ(read->m_Int, values->intValue);
            EXPECT_EQ(read->m_Float, values->floatValue);
            EXPECT_EQ(read->m_Values, values->values);
            EXPECT_EQ(read->m_Text, values->text);
            ASSERT_EQ(read->m_Refs.size(), values->refs.size());

            // The references close the object: m_Ref, the count, the pairs.
            const size_t end = file->GetByteStart(localID) + file->GetByteSize(localID);
            // Steps back over 12 bytes for each listed reference, 4 for the count and 12 for
            // m_Ref. With two references, as in kAssetOne, that is 40 bytes before the end; with
            // none, 16.
            const size_t refAt = end - 12 * values->refs.size() - 4 - 12;
            EXPECT_EQ(ReadInt(bytes, refAt, 4, golden.bigEndian), values->ref.localSerializedFileIndex);
            EXPECT_EQ(ReadInt(bytes, refAt + 4, 8, golden.bigEndian), values->ref.localIdentifierInFile);
        }
    }
}

TEST_F(SerializedFileGolden, WriterReproducesTheFilesByteForByte)
{
    FileTestObjects objects;
    FileTestAsset* one = objects.MakeAsset();
    FileTestAsset* two = objects.MakeAsset();
    FileTestAsset* script = objects.MakeAsset();
    Assign(*one, kAssetOne);
    Assign(*two, kAssetTwo);
    Assign(*script, kAssetScript);
    // One tree serves both the TextAsset type and the script type, since all three objects are of
    // the same C++ class.
    TypeTree tree;
    GenerateTypeTree(*one, &tree, kSerializeGameRelease);

    for (const GoldenFile& golden : kGoldenFiles)
    {
        SCOPED_TRACE(golden.name);
        SerializedFileWriter writer(golden.version, golden.bigEndian, golden.typeTrees);
        writer.SetReferenceResolver(
            [](int instanceID)
            {
                // Undoes InstanceIDFor by searching the golden pairs. kAssetScript is left out
                // because its references equal those of kAssetOne.
                for (const GoldenAsset* asset : {&kAssetOne, &kAssetTwo})
                {
                    if (InstanceIDFor(asset->ref) == instanceID)
                        return asset->ref;
                    for (const LocalSerializedObjectIdentifier& ref : asset->refs)
                    {
                        if (InstanceIDFor(ref) == instanceID)
                            return ref;
                    }
                }
                // No golden file holds this pair, so an instance ID that was not found turns up as
                // a byte difference.
                return LocalSerializedObjectIdentifier{-99, -99};
            });
        writer.AddObject(1, *one);
        writer.AddObject(2, *two);
        writer.SetType(CLASS_TextAsset, &tree, HashOfBytes(0x10));
        if (golden.version >= 11)
        {
            writer.AddObject(3, *script, static_cast<SInt16>(writer.AddScriptType({1, 11500})), -1);
            // The old type hash comes before the script ID here; the reader test expects 0x30 and
            // 0x20 for them in that order.
            writer.SetType(-1, &tree, HashOfBytes(0x30), HashOfBytes(0x20));
        }
        writer.AddExternal(FileIdentifier("sharedassets0.assets", kExternalGUID, 2));
        std::vector<UInt8> written;
        ASSERT_TRUE(writer.Write(written));
        const std::vector<UInt8> expected = LoadBytes(GoldenPath(golden.name));
        // LoadBytes returns an empty vector when the file can't be opened, so a missing golden
        // file is caught before the comparison.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(written.size(), expected.size());
        size_t firstDifference = 0;
        // Stops at the first differing byte or at the end of the shorter buffer. Output with
        // surplus bytes after a full match still reaches expected.size(), and then it is the size
        // check above that fails.
        while (firstDifference < written.size() && firstDifference < expected.size() &&
               written[firstDifference] == expected[firstDifference])
            ++firstDifference;
        EXPECT_EQ(firstDifference, expected.size()) << "first difference at byte " << firstDifference;
    }
}

TEST_F(SerializedFileGolden, CheckedInFilesAreWhatTheScriptWrites)
{
    // Runs an empty program to learn whether the interpreter starts at all; a nonzero status skips
    // the test instead of failing it.
    if (std::system((std::string(GetTestPython()) + " -c pass > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3 is not available; the checked-in files are used as they are";
    const std::string folder = FileTestPath("golden");
    // The single quotes keep paths with spaces together as one shell argument.
    const std::string command =
        std::string(GetTestPython()) + " '" + SourceFolder() + "/Tools/SerializedFileWriter/golden_writer.py' '" + folder + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const GoldenFile& golden : kGoldenFiles)
    {
        const std::vector<UInt8> regenerated = LoadBytes(folder + "/" + golden.name);
        // Two files that both fail to load would compare equal as empty vectors, so emptiness has
        // to be ruled out separately.
        EXPECT_FALSE(regenerated.empty()) << golden.name;
        EXPECT_TRUE(regenerated == LoadBytes(GoldenPath(golden.name))) << golden.name;
    }
}
