// Procedural materials' generated textures in the download cache: folder and
// file names, the file layout, reading instead of computing, writing once,
// and damaged files, with the real caching manager in the test's own HOME.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Substance/ProceduralCache.h"
#include "Testing/SubstanceTestSupport.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"

namespace
{
using namespace substancefixture;

const char* const kCacheName = "procedural-cache";

// The fields of a cache file's header.
struct CacheHeader
{
    int width, height, mips;
    int32_t bytes;
};

std::string CacheFileBytes(const CacheHeader& header, size_t pixelBytes, uint8_t fill = 0x5a)
{
    SubstanceTexture_ description{};
    description.level0Width = static_cast<uint16_t>(header.width);
    description.level0Height = static_cast<uint16_t>(header.height);
    description.mipmapCount = static_cast<uint8_t>(header.mips);
    std::string bytes(reinterpret_cast<const char*>(&description), sizeof(description));
    bytes.append(reinterpret_cast<const char*>(&header.bytes), sizeof(header.bytes));
    bytes.append(pixelBytes, static_cast<char>(fill));
    return bytes;
}

CacheHeader ReadHeader(const std::string& path)
{
    std::string bytes;
    ReadStringFromFile(bytes, path);
    CacheHeader header{};
    if (bytes.size() < 20)
        return header;
    SubstanceTexture_ description;
    std::memcpy(&description, bytes.data(), sizeof(description));
    std::memcpy(&header.bytes, bytes.data() + 16, 4);
    header.width = description.level0Width;
    header.height = description.level0Height;
    header.mips = description.mipmapCount;
    return header;
}

std::vector<std::string> InfoList(const std::string& folder)
{
    std::vector<std::string> names;
    CachingManager::ReadInfoFile(folder, nullptr, &names);
    return names;
}

class ProceduralCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEngineClassesOnce(RegisterAllClasses);
        PublishCachingManagerInterface();
        substanceKitTestReset();
        DestroyCachingManager();
        const std::string root = GetPlatformCachePath();
        ASSERT_FALSE(root.empty());
        DeleteFileOrDirectory(root);
        CreateDirectoryRecursive(root + "/" + kCacheName);
        GetCachingManager().SetCurrentCache(kCacheName, INT64_MAX);
    }
    void TearDown() override
    {
        substanceKitTestReset();
        DestroyCachingManager();
    }

    // A packed material of loading behaviour 4 with both outputs at 2^log2Size.
    ProceduralMaterial& Cached(int log2Size = 2, uint8_t hashByte = 7)
    {
        const packagewriter::Graph graph = WallGraph("wall", log2Size);
        SubstanceArchive& package = fixture.Package({graph});
        ProceduralMaterial& material = fixture.Material(package, graph, {kSolidUID, kCheckerUID});
        material.SetLoadingBehavior(kProceduralLoadQueuedCached);
        uint8_t hash[16] = {hashByte};
        material.GetHash() = Hash128(hash, sizeof(hash));
        PackBatch({&material});
        EXPECT_NE(nullptr, material.GetSubstanceHandle());
        return material;
    }

    // Outputs the kit computed and handed over.
    int Computed() const { return substanceKitTestCallCount("substanceHandleGetOutputs"); }

    UploadDeviceScope devices;
    ScopedSubstanceSystem scope{false};
    SubstanceFixture fixture;
};
} // namespace

TEST_F(ProceduralCacheTest, FolderAndFileNamesAreUnpaddedDecimals)
{
    ProceduralMaterial& material = Cached();
    uint8_t hash[16] = {1, 0, 255};
    material.GetHash() = Hash128(hash, sizeof(hash));
    const std::string folder = material.GetCacheFolder();
    const std::string name = "10255" + std::string(13, '0');
    ASSERT_EQ(18u, name.size());
    EXPECT_EQ(GetPlatformCachePath() + "/" + kCacheName + "/" + name, folder);
    EXPECT_TRUE(IsDirectoryCreated(folder));

    ProceduralTexture& texture = fixture.Texture(1);
    texture.SetSubstanceTextureUID(3000000000ull << 32);
    EXPECT_EQ("3000000000.cache", ProceduralMaterial::GetCacheFilename(texture));
}

TEST_F(ProceduralCacheTest, AGenerationWritesEachOutputOnceAndTheNextReadsInsteadOfComputing)
{
    ProceduralMaterial& first = Cached(8);
    EXPECT_FALSE(first.IsCachedDataAvailable());
    GenerateNow(*scope.system, first);
    EXPECT_EQ(2, Computed());
    const std::string folder = first.GetCacheFolder();
    EXPECT_EQ((std::vector<std::string>{"1.cache", "2.cache"}), InfoList(folder));
    for (const char* name : {"/1.cache", "/2.cache"})
    {
        // 256 x 256 RGBA32 with its nine levels down to 1 x 1.
        EXPECT_EQ(349544u, GetFileLength(folder + name)) << name;
        const CacheHeader header = ReadHeader(folder + name);
        EXPECT_EQ(349524, header.bytes);
        EXPECT_EQ(256, header.width);
        EXPECT_EQ(256, header.height);
    }
    EXPECT_TRUE(first.HasFlag(kProceduralCacheWritten));
    EXPECT_TRUE(first.IsCachedDataAvailable());
    // The outputs upload in the order their work ends: each upload is found
    // by its texture.
    auto uploadOf = [this](const ProceduralTexture& texture) -> const UploadRecordingDevice::Upload*
    {
        for (const UploadRecordingDevice::Upload& upload : devices.device.uploads)
            if (upload.id == texture.GetTextureID())
                return &upload;
        return nullptr;
    };
    ASSERT_EQ(2u, devices.device.uploads.size());
    std::vector<std::vector<uint8_t>> generated;
    for (int i = 0; i < 2; ++i)
    {
        const UploadRecordingDevice::Upload* upload = uploadOf(*first.GetTexturePointers()[i]);
        ASSERT_NE(nullptr, upload) << i;
        generated.push_back(upload->bytes);
    }

    // A second material of the same hash reads both outputs and computes
    // nothing; the pixels it shows are the generated ones.
    ProceduralMaterial& second = Cached(8);
    devices.device.uploads.clear();
    GenerateNow(*scope.system, second);
    EXPECT_EQ(2, Computed());
    ASSERT_EQ(2u, devices.device.uploads.size());
    for (int i = 0; i < 2; ++i)
    {
        const UploadRecordingDevice::Upload* upload = uploadOf(*second.GetTexturePointers()[i]);
        ASSERT_NE(nullptr, upload) << i;
        EXPECT_EQ(generated[i], upload->bytes) << i;
        EXPECT_EQ(kProceduralTextureGenerated, second.GetTexturePointers()[i]->GetUploadState()) << i;
    }

    // Writing happens once per lifetime: a file lost afterwards is computed
    // again but not written again; the other still comes from the cache.
    DeleteFileOrDirectory(folder + "/2.cache");
    first.GetTexturePointers()[1]->Invalidate();
    devices.device.uploads.clear();
    GenerateNow(*scope.system, first);
    EXPECT_EQ(3, Computed());
    EXPECT_FALSE(IsFileCreated(folder + "/2.cache"));
    EXPECT_EQ(std::vector<std::string>{"1.cache"}, InfoList(folder));
    EXPECT_TRUE(IsFileCreated(folder + "/1.cache"));
}

TEST_F(ProceduralCacheTest, AfterAnInputChangeTheCacheIsNeitherReadNorWritten)
{
    ProceduralMaterial& first = Cached();
    GenerateNow(*scope.system, first);
    const std::string folder = first.GetCacheFolder();
    std::string before;
    ReadStringFromFile(before, folder + "/1.cache");

    ProceduralMaterial& second = Cached();
    SubstanceValue blue = Value(0, 0, 1, 1);
    scope.system->QueueSubstance(&second);
    scope.system->QueueInput(&second, "tint", blue);
    scope.system->UpdateThreaded();
    scope.system->Update(false);
    EXPECT_TRUE(second.HasFlag(kProceduralCacheOutdated));
    EXPECT_EQ(4, Computed()) << "the cache is not read";
    std::string after;
    ReadStringFromFile(after, folder + "/1.cache");
    EXPECT_EQ(before, after) << "nor written";
    EXPECT_FALSE(second.HasFlag(kProceduralCacheWritten));
}

TEST_F(ProceduralCacheTest, DamagedFilesAreRefusedBeforeAnythingIsAllocated)
{
    ProceduralMaterial& material = Cached();
    ProceduralTexture& texture = *material.GetTexturePointers()[0];
    const std::string folder = material.GetCacheFolder();
    const int32_t full = 4 * 4 * 4 + 2 * 2 * 4 + 4; // 4 x 4 RGBA32, three levels
    struct Case
    {
        const char* what;
        CacheHeader header;
        int64_t pixelBytes;
        bool available;
    };
    const Case cases[] = {
        {"complete", {4, 4, 3, full}, full, true},
        {"mip count 0 is the full chain", {4, 4, 0, full}, full, true},
        {"one byte short", {4, 4, 3, full}, full - 1, false},
        {"N negative", {4, 4, 3, -1}, 0, false},
        {"N one short with a matching length", {4, 4, 3, full - 1}, full - 1, false},
        {"more levels than the chain", {4, 4, 200, full}, full, false},
        {"a zero edge", {0, 4, 1, 0}, 0, false},
        {"a huge claim on a short file", {16384, 16384, 0, 1431655764}, 0, false},
    };
    SubstanceSystem::SetMallocFailureForTesting(true);
    for (const Case& c : cases)
    {
        const std::string path = folder + "/1.cache";
        WriteFileContent(path, CacheFileBytes(c.header, static_cast<size_t>(c.pixelBytes)));
        std::string read;
        EXPECT_EQ(c.available, material.ReadCachedTexture(read, ProceduralMaterial::unusedMap, folder, texture, true)) << c.what;
        EXPECT_EQ(path, read);
        if (!c.available)
        {
            // A full read refuses it without reaching the allocator.
            LogCapture log;
            std::map<ProceduralTexture*, SubstanceTexture_> results;
            EXPECT_FALSE(material.ReadCachedTexture(read, results, folder, texture, false)) << c.what;
            EXPECT_TRUE(results.empty()) << c.what;
            EXPECT_TRUE(log.Errors().empty()) << c.what;
        }
    }
    SubstanceSystem::SetMallocFailureForTesting(false);
    EXPECT_TRUE(ProceduralMaterial::unusedMap.empty());

    // A valid file of mip count 0 is read whole.
    WriteFileContent(folder + "/1.cache", CacheFileBytes({4, 4, 0, full}, full, 0x33));
    std::map<ProceduralTexture*, SubstanceTexture_> results;
    std::string path;
    ASSERT_TRUE(material.ReadCachedTexture(path, results, folder, texture, false));
    ASSERT_EQ(1u, results.size());
    SubstanceTexture_& entry = results[&texture];
    EXPECT_EQ(4, entry.level0Width);
    EXPECT_EQ(0, entry.mipmapCount);
    ASSERT_NE(nullptr, entry.buffer);
    EXPECT_EQ(0x33, static_cast<uint8_t*>(entry.buffer)[full - 1]);
    SubstanceSystem::OnFree(entry.buffer);

    // An allocation failure is reported and leaves no entry.
    results.clear();
    SubstanceSystem::SetMallocFailureForTesting(true);
    {
        LogCapture log;
        EXPECT_FALSE(material.ReadCachedTexture(path, results, folder, texture, false));
        EXPECT_TRUE(log.Contains("Could not allocate memory in OnMalloc (SubstanceSystem)"));
    }
    SubstanceSystem::SetMallocFailureForTesting(false);
    EXPECT_TRUE(results.empty());
}

TEST_F(ProceduralCacheTest, ADamagedFileIsDeletedAndRegeneratedWhileTheRestIsUsed)
{
    ProceduralMaterial& first = Cached();
    GenerateNow(*scope.system, first);
    const std::string folder = first.GetCacheFolder();
    std::string complete;
    ReadStringFromFile(complete, folder + "/1.cache");
    WriteFileContent(folder + "/1.cache", complete.substr(0, complete.size() - 1));
    EXPECT_FALSE(first.IsCachedDataAvailable());

    ProceduralMaterial& second = Cached();
    devices.device.uploads.clear();
    GenerateNow(*scope.system, second);
    EXPECT_EQ(3, Computed()) << "only the damaged output is computed";
    EXPECT_EQ(2u, devices.device.uploads.size());
    EXPECT_EQ(kProceduralTextureGenerated, second.GetTexturePointers()[0]->GetUploadState());
    // Its file was deleted and dropped; the second material writes it anew.
    EXPECT_EQ((std::vector<std::string>{"2.cache", "1.cache"}), InfoList(folder));
    EXPECT_EQ(complete.size(), GetFileLength(folder + "/1.cache"));
}

TEST_F(ProceduralCacheTest, AnEmptyListOrNoRoomLeavesNoFolder)
{
    ProceduralMaterial& material = Cached();
    const std::string folder = material.GetCacheFolder();
    // A list naming only a damaged file: it goes, and the folder with it.
    WriteFileContent(folder + "/1.cache", "short");
    CachingManager::WriteInfoFile(folder, {"1.cache"});
    std::set<uint32_t> cached;
    EXPECT_FALSE(material.PreProcess(cached));
    EXPECT_TRUE(cached.empty());
    EXPECT_FALSE(IsPathCreated(folder));

    // No room in the cache: nothing is written, the outputs still generate.
    GetCachingManager().SetMaximumDiskSpaceAvailable(0);
    GenerateNow(*scope.system, material);
    EXPECT_EQ(2, Computed());
    EXPECT_FALSE(IsPathCreated(folder + "/1.cache"));
    EXPECT_FALSE(IsPathCreated(folder + "/__info"));
    EXPECT_FALSE(material.HasFlag(kProceduralCacheWritten));
    EXPECT_EQ(kProceduralTextureGenerated, material.GetTexturePointers()[0]->GetUploadState());
}

TEST_F(ProceduralCacheTest, OtherLoadingBehavioursAreNeverCached)
{
    for (int behavior : {kProceduralLoadQueued, kProceduralLoadBakedOnly, kProceduralLoadNotQueued})
    {
        ProceduralMaterial& material = Cached(2, static_cast<uint8_t>(behavior + 20));
        material.SetLoadingBehavior(behavior);
        GenerateNow(*scope.system, material);
        EXPECT_FALSE(IsPathCreated(material.GetCacheFolder() + "/__info")) << behavior;
    }
}
