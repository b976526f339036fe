// Procedural textures: one 1024 x 1024 raw output regenerated for a new seed
// on the procedural worker and uploaded by the main-thread step on the GL
// device, against the same pattern drawn by a direct call of the kit layer's
// pattern code and uploaded on the main thread; and one input that alters one
// of four 512 x 512 outputs, against the same material kept readable (which
// regenerates every output); and reading one output's cache file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "External/Substance/SubstanceKitPatterns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Tools/ProceduralPackageWriter/ProceduralPackageWriter.h"

namespace
{
GfxDeviceGL* SubstanceBenchGLDevice()
{
    static GfxDeviceGL* device = CreateGLGfxDevice();
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

// A package of one graph whose outputs are value noise seeded by
// "$randomseed" (uid 101) at 2^log2Size; output k is coloured by input "tint<k>".
struct BenchMaterial
{
    SubstanceArchive* package = nullptr;
    ProceduralMaterial* material = nullptr;
    std::vector<ProceduralTexture*> textures;

    BenchMaterial(int log2Size, int outputs, bool readable)
    {
        std::vector<packagewriter::Output> list;
        for (int k = 0; k < outputs; ++k)
        {
            packagewriter::Output o;
            o.uid = static_cast<uint32_t>(1 + k);
            o.pattern = packagewriter::kPatternNoise;
            o.cells = 16;
            o.sourceInput = static_cast<uint32_t>(200 + k);
            list.push_back(o);
        }
        packagewriter::Graph graph = packagewriter::MakeGraph("bench", 100, log2Size, list);
        for (int k = 0; k < outputs; ++k)
            graph.inputs.push_back({static_cast<uint32_t>(200 + k), 3, "tint" + std::to_string(k), {1, 1, 1, 1}});
        const std::vector<uint8_t> bytes = packagewriter::WritePackage({graph});
        package = static_cast<SubstanceArchive*>(Object::Produce(CLASS_SubstanceArchive, 0, kMemBaseObject, kCreateRegistered));
        package->GetPackageData().assign(bytes.begin(), bytes.end());
        material = static_cast<ProceduralMaterial*>(Object::Produce(CLASS_ProceduralMaterial, 0, kMemBaseObject, kCreateRegistered));
        material->SetName("bench");
        material->SetPrototypeName("bench");
        material->SetSubstancePackage(package);
        if (readable)
            material->SetFlag(kProceduralReadable);
        for (const packagewriter::Input& in : graph.inputs)
        {
            SubstanceInput input;
            input.name = in.name.c_str();
            input.internalType = in.kitType;
            input.internalIdentifier = in.uid;
            std::memcpy(input.value.scalar, in.defaults, sizeof(in.defaults));
            for (const packagewriter::Output& o : list)
                if (o.sourceInput == in.uid || in.name == "$randomseed" || in.name == "$outputsize")
                    input.alteredTexturesUID.insert(o.uid);
            material->GetSubstanceInputs().push_back(input);
        }
        for (const packagewriter::Output& o : list)
        {
            ProceduralTexture* texture =
                static_cast<ProceduralTexture*>(Object::Produce(CLASS_ProceduralTexture, 0, kMemBaseObject, kCreateRegistered));
            texture->SetSubstanceTextureUID((static_cast<uint64_t>(o.uid) << 32) | o.uid);
            texture->SetFormat(1);
            texture->SetMipmaps(1);
            texture->FixNormalUsageAndFormatAtRuntime();
            texture->SetOwner(material);
            material->GetTextures().push_back(texture);
            material->GetTexturePointers().push_back(texture);
            textures.push_back(texture);
        }
    }
    ~BenchMaterial()
    {
        DestroySingleObject(material);
        for (ProceduralTexture* t : textures)
            DestroySingleObject(t);
        DestroySingleObject(package);
    }

    // Queues the value and a generation, and steps the main thread until it is uploaded.
    void Regenerate(SubstanceSystem& system, const char* input, SubstanceValue value)
    {
        system.QueueSubstance(material);
        system.QueueInput(material, input, value);
        // The main thread's steps, giving the worker the processor between them.
        while (system.IsSubstanceProcessing(material))
        {
            system.Update(false);
            std::this_thread::yield();
        }
    }
};

bool StartSubstanceBench(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    // The player makes the system in the classes' post-initialisation.
    if (GetSubstanceSystemPtr() == nullptr)
        SubstanceArchive::PostInitializeClass();
    if (SubstanceBenchGLDevice() == nullptr || GetSubstanceSystemPtr() == nullptr)
    {
        state.SkipWithError("no GL device or procedural system");
        return false;
    }
    return true;
}

void GenerateUploadEngine(benchmark::State& state)
{
    if (!StartSubstanceBench(state))
        return;
    SubstanceSystem& system = *GetSubstanceSystemPtr();
    BenchMaterial bench(10, 1, false);
    bench.Regenerate(system, "$randomseed", SubstanceValue());
    float seed = 1.0f;
    for (auto _ : state)
    {
        SubstanceValue value;
        value.scalar[0] = seed++;
        bench.Regenerate(system, "$randomseed", value);
    }
    GetGfxDevice().FinishRendering();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GenerateUploadEngine)->Name("substance/generate_upload_1024/engine")->Unit(benchmark::kMillisecond)->UseRealTime();

void GenerateUploadNaive(benchmark::State& state)
{
    if (!StartSubstanceBench(state))
        return;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    const TextureID id = texture->GetTextureID();
    std::vector<uint8_t> pixels(1024 * 1024 * 4);
    SubstancePatternParams params;
    params.pattern = kSubstancePatternNoise;
    params.cells = 16;
    params.colorA[0] = params.colorA[1] = params.colorA[2] = params.colorA[3] = 1.0f;
    uint32_t seed = 1;
    uint32_t flags = 2;
    for (auto _ : state)
    {
        SubstanceRenderPattern(params, 1024, 1024, 0.0f, seed++, pixels.data());
        UploadTexture2DData(id, pixels.data(), static_cast<int>(pixels.size()), 1024, 1024, 1, kTexFormatRGBA32, flags, kTexUsageNone,
                            kTexColorSpaceLinear, 0);
        flags = 0;
    }
    GetGfxDevice().FinishRendering();
    GetGfxDevice().DeleteTexture(id);
    DestroySingleObject(texture);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GenerateUploadNaive)->Name("substance/generate_upload_1024/naive")->Unit(benchmark::kMillisecond)->UseRealTime();

void InputChange(benchmark::State& state, bool readable)
{
    if (!StartSubstanceBench(state))
        return;
    SubstanceSystem& system = *GetSubstanceSystemPtr();
    BenchMaterial bench(9, 4, readable);
    bench.Regenerate(system, "tint0", SubstanceValue());
    float shade = 0.0f;
    for (auto _ : state)
    {
        SubstanceValue value;
        shade = shade >= 1.0f ? 0.0f : shade + 1.0f / 64.0f;
        value.scalar[0] = value.scalar[3] = 1.0f;
        value.scalar[1] = shade;
        bench.Regenerate(system, "tint2", value);
    }
    GetGfxDevice().FinishRendering();
    state.SetItemsProcessed(state.iterations());
}

void InputChangeEngine(benchmark::State& state)
{
    InputChange(state, false);
}
BENCHMARK(InputChangeEngine)->Name("substance/input_change_4_outputs/engine")->Unit(benchmark::kMillisecond)->UseRealTime();

void InputChangeNaive(benchmark::State& state)
{
    InputChange(state, true);
}
BENCHMARK(InputChangeNaive)->Name("substance/input_change_4_outputs/naive")->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

// One 1024 x 1024 RGBA32 output with its eleven levels read from its cache
// file by the material's pre-generation step (the folder's list read and
// written back with a new stamp each time), against a plain read of the same
// file into a fresh buffer of the same size (fresh pages, as the engine's
// buffer, which goes on to the upload, must be).
struct CacheReadBench
{
    std::string savedHome;
    std::string home;
    std::string folder;
    std::string file;
    BenchMaterial bench{10, 1, false};

    CacheReadBench()
    {
        const char* saved = std::getenv("HOME");
        savedHome = saved != nullptr ? saved : "";
        char pattern[] = "/tmp/orvik-bench-cache-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        home = pattern;
        setenv("HOME", home.c_str(), 1);
        DestroyCachingManager();
        CreateDirectoryRecursive(GetPlatformCachePath() + "/bench");
        GetCachingManager().SetCurrentCache("bench", INT64_MAX);
        PublishCachingManagerInterface();
        bench.material->SetLoadingBehavior(kProceduralLoadQueuedCached);
        uint8_t hash[16] = {42};
        bench.material->GetHash() = Hash128(hash, sizeof(hash));
        folder = bench.material->GetCacheFolder();
        SubstanceTexture_ result{};
        result.level0Width = result.level0Height = 1024;
        std::vector<uint8_t> pixels(CalculateImageMipMapSize(1024, 1024, kTexFormatRGBA32), 0x5a);
        result.buffer = pixels.data();
        std::string path;
        if (bench.material->WriteCachedTexture(path, folder, *bench.textures[0], result))
        {
            file = path;
            CachingManager::WriteInfoFile(folder, {ProceduralMaterial::GetCacheFilename(*bench.textures[0])});
        }
    }
    ~CacheReadBench()
    {
        if (!home.empty())
            DeleteFileOrDirectory(home);
        DestroyCachingManager();
        setenv("HOME", savedHome.c_str(), 1);
    }
};

void CacheReadEngine(benchmark::State& state)
{
    if (!StartSubstanceBench(state))
        return;
    CacheReadBench cache;
    if (cache.file.empty())
    {
        state.SkipWithError("no cache file");
        return;
    }
    for (auto _ : state)
    {
        // No generation runs here: the step hands the pixels back and frees them.
        std::set<uint32_t> cached;
        benchmark::DoNotOptimize(cache.bench.material->PreProcess(cached));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(GetFileLength(cache.file)));
}
BENCHMARK(CacheReadEngine)->Name("substance/cache_read_1024/engine")->Unit(benchmark::kMicrosecond)->UseRealTime();

void CacheReadPlain(benchmark::State& state)
{
    if (!StartSubstanceBench(state))
        return;
    CacheReadBench cache;
    if (cache.file.empty())
    {
        state.SkipWithError("no cache file");
        return;
    }
    const size_t length = GetFileLength(cache.file);
    for (auto _ : state)
    {
        // A fresh buffer each time, as the engine's: its pixels go on to the
        // upload, so no buffer is reused.
        void* buffer = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        FILE* stream = std::fopen(cache.file.c_str(), "rb");
        if (stream != nullptr && buffer != MAP_FAILED)
        {
            benchmark::DoNotOptimize(std::fread(buffer, 1, length, stream));
            benchmark::DoNotOptimize(buffer);
        }
        if (stream != nullptr)
            std::fclose(stream);
        if (buffer != MAP_FAILED)
            munmap(buffer, length);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}
BENCHMARK(CacheReadPlain)->Name("substance/cache_read_1024/read")->Unit(benchmark::kMicrosecond)->UseRealTime();
