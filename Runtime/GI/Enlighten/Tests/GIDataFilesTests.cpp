// Baked GI data files: names, platform tables, every kind read through the
// memory file system valid and malformed, the engine's own formats with
// dimensions that do not fit, and the Python goldens.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/Tests/GIDataTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

using namespace gitest;

namespace
{
// Builds GI data files in memory, reads them back through the engine's reader, and checks both the
// returned objects and the logged errors. Most cases store the bytes under a hash in the memory
// folder, read them with ReadHashedData, often by way of the kind switch in ReadKind, and free the
// result through a Delete overload. The fixture installs a counting allocator in the kit before
// each test, so a kit allocation left behind shows as a live count other than zero at teardown.
// The move and golden tests work in a temporary folder instead.
class GIDataFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { Geo::SetMemoryAllocator(&allocator); }
    void TearDown() override
    {
        RemoveMemoryFolder();
        EXPECT_EQ(allocator.live, 0);
        // The allocator is a member of the fixture and dies with it, so the kit must let go of it
        // here, after the live count was read.
        Geo::SetMemoryAllocator(nullptr);
    }
    CountingAllocator allocator;
};

// The overloads give ReadAs one name for each type's own deleter. ReadAs calls them after a failed
// read too, so they are also handed null.
void Delete(Enlighten::InputWorkspace*& p)
{
    Enlighten::DeleteInputWorkspace(p);
}
void Delete(Enlighten::PrecomputedVisibilityData*& p)
{
    Enlighten::DeletePrecomputedVisibilityData(p);
}
void Delete(Enlighten::RadSystemCore*& p)
{
    Enlighten::DeleteRadSystemCore(p);
}
void Delete(Enlighten::RadProbeSetCore*& p)
{
    Enlighten::DeleteRadProbeSetCore(p);
}
void Delete(Enlighten::RadCubeMapCore*& p)
{
    Enlighten::DeleteRadCubeMapCore(p);
}
void Delete(Enlighten::TextureAlbedoWorkspaceMaterialData*& p)
{
    Enlighten::DeleteTextureAlbedoWorkspaceMaterialData(p);
}
void Delete(ChartMask*& p)
{
    // A mask is given back by a member call, which a null pointer could not take, hence the check.
    if (p != nullptr)
        p->Release();
    p = nullptr;
}
void Delete(RadiosityNormalTexture*& p)
{
    DeleteRadiosityNormalTexture(p);
    // The function gets only a copy of the pointer, so the caller's is cleared here.
    p = nullptr;
}

// Reads the kind's file of the hash from the folder; whether it loaded, and
// `out` null after a failure.
template <class T> bool ReadAs(const std::string& folder, const Hash128& hash)
{
    // Starting from null matters: a read that fails before touching the output, as for a missing
    // file, must still compare as null below.
    T* out = nullptr;
    const bool loaded = ReadHashedData(out, folder, hash, -1);
    EXPECT_EQ(loaded, out != nullptr);
    Delete(out);
    return loaded;
}

// Turns a kind known only at run time into the type that picks the ReadHashedData overload, so
// tests can loop over kinds.
bool ReadKind(GIDataKind kind, const std::string& folder, const Hash128& hash)
{
    switch (kind)
    {
    case kGIDataInputWorkspace:
        return ReadAs<Enlighten::InputWorkspace>(folder, hash);
    case kGIDataVisibility:
        return ReadAs<Enlighten::PrecomputedVisibilityData>(folder, hash);
    case kGIDataSystemCore:
        return ReadAs<Enlighten::RadSystemCore>(folder, hash);
    case kGIDataProbeSetCore:
        return ReadAs<Enlighten::RadProbeSetCore>(folder, hash);
    case kGIDataCubeMapCore:
        return ReadAs<Enlighten::RadCubeMapCore>(folder, hash);
    case kGIDataAlbedoWorkspace:
        return ReadAs<Enlighten::TextureAlbedoWorkspaceMaterialData>(folder, hash);
    case kGIDataChartMask:
        return ReadAs<ChartMask>(folder, hash);
    case kGIDataNormalTexture:
        return ReadAs<RadiosityNormalTexture>(folder, hash);
    // A kind below kGIDataKindCount without a case of its own would land here and fail the
    // valid-file row of the every-kind test.
    default:
        return false;
    }
}

// The reader's messages name the path relative to the folder, in single quotes, so the folder is
// left out here.
std::string Quoted(const Hash128& hash, GIDataKind kind)
{
    return "'" + GetGIDataRelativePath(hash.hashData.bytes, kind) + "'";
}
} // namespace

TEST(GIDataNames, AHashLiesUnderItsFirstByteInAFileNamedByItsText)
{
    const Hash128 hash = MakeHash(0x01, 0x23);
    const std::string path = GetRelativeHashFilePath(hash, std::string("rsc.") + GetCurrentPlatformExtension(-1));
    EXPECT_EQ(path.substr(0, 7), "01/0123");
    // "01/" is 3 characters, the 16 hash bytes make 32 hex digits, and ".rsc.sse" is 8, which
    // gives 43. The dot before "rsc" is added by the path function.
    EXPECT_EQ(path.size(), 3u + 32u + 8u);
    EXPECT_EQ(path.substr(path.size() - 8), ".rsc.sse");
}

TEST(GIDataNames, PostfixesAndSolverTypes)
{
    // Indexed by the solver type, so the order of the entries is part of the check.
    const char* const postfixes[] = {"ref", "sse", "360", "ps3", "wiu", "neo", "nil"};
    for (int type = 0; type <= 6; ++type)
    {
        EXPECT_STREQ(GetEnlightenPlatformPostfix(type), postfixes[type]) << type;
        EXPECT_STREQ(GetCurrentPlatformExtension(type), postfixes[type]) << type;
    }
    // The two functions part ways at -1: one takes it as the running platform and says "sse", the
    // other treats it as no known type and says "nil", as for 6.
    EXPECT_STREQ(GetCurrentPlatformExtension(-1), "sse");
    EXPECT_STREQ(GetEnlightenPlatformPostfix(-1), "nil");

    const struct
    {
        int target;
        Enlighten::eSolverType solver;
    } targets[] = {{1, Enlighten::kSolverReference}, {2, Enlighten::kSolverSse},       {9, Enlighten::kSolverNeo},
                   {10, Enlighten::kSolverPs3},      {11, Enlighten::kSolver360},      {12, Enlighten::kSolverReference},
                   {33, Enlighten::kSolverSse},      {34, Enlighten::kSolverReference}};
    for (const auto& c : targets)
        EXPECT_EQ(GetSolverTypeForBuildTarget(static_cast<BuildTargetPlatform>(c.target)), c.solver) << c.target;
    // Only the static type of the pointer picks the overload, and a null system core must still
    // get an answer.
    EXPECT_STREQ(GetPlatformSpecificExtension(static_cast<const Enlighten::RadSystemCore*>(nullptr)), "ref");
}

TEST_F(GIDataFilesTest, EveryKindReadsFromTheMemoryFileSystemOnlyWhenWellFormed)
{
    const struct
    {
        GIDataFault fault;
        bool loads;
    } cases[] = {{kGIDataValid, true}, {kGIDataWrongMagic, false}, {kGIDataTruncated, false}, {kGIDataOneShort, false}};
    GIDataDescription description;
    for (int k = 0; k < kGIDataKindCount; ++k)
    {
        const GIDataKind kind = static_cast<GIDataKind>(k);
        for (const auto& c : cases)
        {
            // Kind and fault make the first two hash bytes, so each combination has a file of its
            // own and its log line cannot be mistaken for another's.
            const Hash128 hash = MakeHash(static_cast<uint8_t>(k), static_cast<uint8_t>(c.fault));
            ASSERT_TRUE(PutGIFile(hash, kind, BuildGIDataFile(kind, description, c.fault)));
            // Made anew for each read, so the count below covers that read alone: one message
            // after a failure, none after a success.
            LogCapture log;
            EXPECT_EQ(ReadKind(kind, kMemoryFolder, hash), c.loads) << "kind " << k << " fault " << c.fault;
            EXPECT_EQ(log.Count("Failed reading from: " + Quoted(hash, kind)), c.loads ? 0 : 1) << "kind " << k;
        }
    }
}

TEST_F(GIDataFilesTest, TheRightMagicWithAnotherKindsVersionIsRefused)
{
    const GIDataKind kinds[] = {kGIDataInputWorkspace, kGIDataSystemCore, kGIDataProbeSetCore, kGIDataCubeMapCore, kGIDataAlbedoWorkspace};
    for (GIDataKind kind : kinds)
    {
        const Hash128 hash = MakeHash(0x40, static_cast<uint8_t>(kind));
        ASSERT_TRUE(PutGIFile(hash, kind, BuildGIDataFile(kind, GIDataDescription(), kGIDataWrongVersion)));
        LogCapture log;
        EXPECT_FALSE(ReadKind(kind, kMemoryFolder, hash)) << kind;
        // An assertion rather than an expectation, because the next line indexes the first error.
        ASSERT_EQ(log.Errors().size(), 1u) << kind;
        EXPECT_EQ(log.Errors()[0], "Failed reading from: " + Quoted(hash, kind) + ".\n") << kind;
    }
}

TEST_F(GIDataFilesTest, AMissingFileLogsItsRelativePathAndLeavesTheOutputAsItWas)
{
    const Hash128 hash = MakeHash(0x01, 0x23);
    // A made-up address that is only compared, never followed or freed. Starting from null could
    // not tell an untouched output from one the reader had set to null.
    Enlighten::RadSystemCore* const marker = reinterpret_cast<Enlighten::RadSystemCore*>(uintptr_t(16));
    Enlighten::RadSystemCore* out = marker;
    LogCapture log;
    EXPECT_FALSE(ReadHashedData(out, kMemoryFolder, hash, -1));
    EXPECT_EQ(out, marker);
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Failed opening GI file: " + Quoted(hash, kGIDataSystemCore) + ".\n");
}

TEST_F(GIDataFilesTest, TheInputWorkspaceLoadsOnlyItsThirdOptionalBlockAligned)
{
    const Hash128 hash = MakeHash(0x50);
    ASSERT_TRUE(PutGIFile(hash, kGIDataInputWorkspace, BuildGIDataFile(kGIDataInputWorkspace, GIDataDescription())));
    Enlighten::InputWorkspace* workspace = nullptr;
    ASSERT_TRUE(ReadHashedData(workspace, kMemoryFolder, hash, -1));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(workspace->optional[i].data != nullptr, i == 2) << i;
    // The block must start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(workspace->optional[2].data) % 16, 0u);
    EXPECT_EQ(Enlighten::GetInputSamplePointCount(workspace), 3);
    EXPECT_STREQ(GetPlatformSpecificExtension(workspace), "sse");
    Enlighten::DeleteInputWorkspace(workspace);
}

TEST_F(GIDataFilesTest, ChartMasks)
{
    // Width 0 loads without values; negative dimensions and one value short fail.
    BytesStream empty(std::string("\0\0\0\0\x05\0\0\0", 8));
    // The stream above holds width 0 and height 5 as little-endian words; its length is given
    // because the literal contains zero bytes. This one mask takes all the loads up to its
    // release, and the null checks on its data hold only while the whole file is loaded last.
    ChartMask* mask = ChartMask::Create(0, 0);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->Load(empty));
    EXPECT_EQ(mask->data, nullptr);
    EXPECT_EQ(mask->height, 5);

    GIDataDescription description;
    // For a chart mask this fault yields the dimensions -5 x -5. Their product is 25, so a test of
    // the product alone would let them through.
    BytesStream negative(BuildGIDataFile(kGIDataChartMask, description, kGIDataWrongMagic));
    EXPECT_FALSE(mask->Load(negative));
    EXPECT_EQ(mask->data, nullptr) << "nothing allocated for -5 x -5";

    // 65535 x 65535 is 4294836225, which wraps to -131071 in a signed 32-bit integer. Behind the 8
    // header bytes the stream has only 4 more.
    BytesStream huge(std::string("\xff\xff\0\0\xff\xff\0\0\0\0\0\0", 12));
    EXPECT_FALSE(mask->Load(huge));
    EXPECT_EQ(mask->data, nullptr) << "65535 x 65535 values are not in a 12-byte file";

    BytesStream whole(BuildGIDataFile(kGIDataChartMask, description));
    ASSERT_TRUE(mask->Load(whole));
    EXPECT_EQ(mask->data[0], 0);
    EXPECT_EQ(mask->data[description.outputWidth - 1], 1);
    // Saving what was loaded must give the builder's bytes again, which ties the write path to the
    // same layout as the read path.
    BytesStream saved("");
    EXPECT_TRUE(mask->Save(saved));
    EXPECT_EQ(saved.Bytes(), BuildGIDataFile(kGIDataChartMask, description));
    mask->Release();

    const Hash128 hash = MakeHash(0x60);
    ASSERT_TRUE(PutGIFile(hash, kGIDataChartMask, BuildGIDataFile(kGIDataChartMask, description, kGIDataOneShort)));
    LogCapture log;
    ChartMask* out = nullptr;
    EXPECT_FALSE(ReadHashedData(out, kMemoryFolder, hash, -1));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log.Count("Failed reading from: " + Quoted(hash, kGIDataChartMask)), 1);
}

TEST_F(GIDataFilesTest, NormalTexturesThatDoNotFitAllocateNothing)
{
    // Makes a header of two 32-bit dimensions followed by zeroed texels. The texel bytes are given
    // separately so that they can disagree with the dimensions.
    auto dimensions = [](uint32_t width, uint32_t height, size_t texelBytes)
    {
        std::string bytes(8 + texelBytes, '\0');
        std::memcpy(&bytes[0], &width, 4);
        std::memcpy(&bytes[4], &height, 4);
        return bytes;
    };
    // At 4 bytes a texel, 2 x 2 needs 16 bytes, so 0 and 12 are short. 0x8000 x 0x8001 texels take
    // 0x100020000 bytes, which 32 bits cut to 0x20000. 0x10000 x 0x10000 is 2^32 texels, which 32
    // bits cut to 0, a size that would seem to fit.
    const struct
    {
        uint32_t width, height;
        size_t texelBytes;
    } cases[] = {{2, 2, 0}, {2, 2, 12}, {0x8000, 0x8001, 64}, {0x10000, 0x10000, 64}};
    for (const auto& c : cases)
    {
        allocator.allocations = 0;
        BytesStream stream(dimensions(c.width, c.height, c.texelBytes));
        EXPECT_EQ(ReadRadiosityNormalTexture(stream), nullptr) << c.width << " x " << c.height;
        EXPECT_EQ(allocator.allocations, 0) << c.width << " x " << c.height;
    }

    // A whole one reads back and writes out the same bytes; an empty one is 8 bytes.
    GIDataDescription description;
    BytesStream stream(BuildGIDataFile(kGIDataNormalTexture, description));
    RadiosityNormalTexture* texture = ReadRadiosityNormalTexture(stream);
    ASSERT_NE(texture, nullptr);
    // The texels lie in the texture's own block, 16 bytes from its start, so one delete frees
    // both.
    EXPECT_EQ(texture->texels, reinterpret_cast<uint8_t*>(texture) + 16);
    // Byte 12 is the first channel of texel 3 in the top row; the next check reads the second
    // channel of the first texel one row down. Together they catch swapped channels and a wrong
    // row stride.
    EXPECT_EQ(texture->texels[4 * 3 + 0], 3);
    EXPECT_EQ(texture->texels[4 * description.outputWidth + 1], 1);
    BytesStream written("");
    EXPECT_TRUE(WriteRadiosityNormalTexture(*texture, written));
    EXPECT_EQ(written.Bytes(), BuildGIDataFile(kGIDataNormalTexture, description));
    DeleteRadiosityNormalTexture(texture);
    // Null must be accepted, since the Delete overload passes it on after a failed read.
    DeleteRadiosityNormalTexture(nullptr);
    // Zero width means no texels, yet the result is a real object that has to be deleted like any
    // other.
    BytesStream empty(dimensions(0, 7, 0));
    texture = ReadRadiosityNormalTexture(empty);
    ASSERT_NE(texture, nullptr);
    DeleteRadiosityNormalTexture(texture);
}

TEST_F(GIDataFilesTest, AVisibilityLengthBeyondTheFileAllocatesNothing)
{
    const Hash128 hash = MakeHash(0x70);
    std::string bytes = BuildGIDataFile(kGIDataVisibility, GIDataDescription());
    // The largest positive 32-bit value passes a check for negative lengths, so only a comparison
    // with the bytes left in the file can refuse it.
    const int32_t huge = 0x7FFFFFFF;
    std::memcpy(&bytes[0], &huge, 4);
    ASSERT_TRUE(PutGIFile(hash, kGIDataVisibility, bytes));
    LogCapture log;
    EXPECT_FALSE(ReadKind(kGIDataVisibility, kMemoryFolder, hash));
    EXPECT_EQ(allocator.allocations, 0);
}

TEST_F(GIDataFilesTest, MoveFileMovesAFile)
{
    const std::string folder = MakeTempFolder(GetTestHome(), "gi-move");
    ASSERT_TRUE(WriteFileContent(folder + "/a.vis", "abc"));
    EXPECT_TRUE(MoveFile(folder + "/a.vis", folder + "/b.vis"));
    EXPECT_FALSE(PathExists(folder + "/a.vis"));
    EXPECT_EQ(ReadFileContent(folder + "/b.vis"), "abc");
    // The first move took the source away, so moving it again must report failure.
    EXPECT_FALSE(MoveFile(folder + "/a.vis", folder + "/c.vis"));
}

TEST_F(GIDataFilesTest, ThePythonGoldensEqualTheWriterAndReadBack)
{
    const std::string source = GetTestPath("ORVIK_SOURCE_DIR");
    ASSERT_FALSE(source.empty());
    const std::string folder = MakeTempFolder(GetTestHome(), "gi-goldens");
    ASSERT_FALSE(folder.empty());
    const std::string command =
        std::string(GetTestPython()) + " '" + source + "/Runtime/GI/Tests/Data/gi_data_goldens.py' '" + folder + "'";
    // Without the script's files the comparisons below would mean nothing, so a nonzero exit ends
    // the test here.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // The script writes with its own fixed values, so the GUID bytes A0 to AF and the hash bytes
    // 00, 11, 22 up to FF must match them exactly; the other fields keep their defaults.
    GIDataDescription description;
    for (int i = 0; i < 16; ++i)
        description.systemGuid[i] = static_cast<uint8_t>(0xA0 + i);
    uint8_t hashBytes[16];
    for (int i = 0; i < 16; ++i)
        hashBytes[i] = static_cast<uint8_t>(0x11 * i);
    const Hash128 hash(hashBytes, 16);
    for (int k = 0; k < kGIDataKindCount; ++k)
    {
        const GIDataKind kind = static_cast<GIDataKind>(k);
        const std::string golden = ReadFileContent(folder + "/" + GetGIDataRelativePath(hashBytes, kind));
        EXPECT_FALSE(golden.empty()) << k;
        EXPECT_EQ(golden, BuildGIDataFile(kind, description)) << "kind " << k;
        // This goes through the same reader as the memory tests, but from a folder on disk.
        EXPECT_TRUE(ReadKind(kind, folder, hash)) << "kind " << k;
    }
}
