// Light emitted by one system reaching the sample points of another: one
// point each at a known distance and angle, facing or not; an emitter
// without a surface; the same lit values whatever the number of threads.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/Enlighten/EnlightenUpdateManager.h"
#include "Testing/EnlightenKitTestSupport.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
using enlightentest::BytesStream;

// Runs processor i on thread i of its own, `threads` of them.
class TransferThreadGroup : public Enlighten::IThreadGroup
{
public:
    explicit TransferThreadGroup(int threads) : m_Threads(threads) {}
    void Release() override {}
    void Init() override {}
    void Shutdown() override {}
    int32_t GetNumThreads() const override { return m_Threads; }
    void Run(Enlighten::TaskProcessor* processors, const wchar_t*) override
    {
        std::vector<std::thread> running;
        for (int i = 0; i < m_Threads; ++i)
            running.emplace_back(
                [processors, i]
                {
                    while (processors[i].worker->DoNextTask(i))
                    {
                    }
                });
        for (std::thread& thread : running)
            thread.join();
    }

private:
    int m_Threads;
};

// The records of one system: its GUID's first byte, a 1 x 1 albedo and the
// sample points (position, normal) given.
struct TransferRecords
{
    TransferRecords(uint8_t id, const std::vector<float>& points)
    {
        GIDataDescription description;
        description.systemGuid[0] = id;
        description.outputWidth = 2;
        description.outputHeight = 2;
        description.albedoWidth = 1;
        description.albedoHeight = 1;
        description.samplePoints = static_cast<int32_t>(points.size() / 6);
        description.samplePointData = points.data();
        BytesStream workspaceBytes(BuildGIDataFile(kGIDataInputWorkspace, description));
        BytesStream coreBytes(BuildGIDataFile(kGIDataSystemCore, description));
        workspace = Enlighten::ReadInputWorkspace(workspaceBytes, 4);
        core = Enlighten::ReadRadSystemCore(coreBytes, 0);
        std::memcpy(&guid, description.systemGuid, sizeof(guid));
    }
    ~TransferRecords()
    {
        Enlighten::DeleteInputWorkspace(workspace);
        Enlighten::DeleteRadSystemCore(core);
    }
    Enlighten::InputWorkspace* workspace = nullptr;
    Enlighten::RadSystemCore* core = nullptr;
    Geo::GeoGuid guid;
};

struct TransferSystem
{
    std::vector<float> points;
    // RGBA8 emission of the one albedo texel; no surface data when empty.
    std::vector<uint8_t> emission;
};

// Every system's lit values after one update with `threads` worker threads
// (none: the command thread drains the stages itself).
std::vector<std::vector<float>> LitAfterOneUpdate(const std::vector<TransferSystem>& systems, int threads)
{
    TransferThreadGroup group(threads);
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = threads > 0 ? &group : nullptr;
    void* block = Geo::AlignedMalloc(sizeof(Enlighten::MultithreadCpuUpdateManager), 16);
    auto* manager = new (block) Enlighten::MultithreadCpuUpdateManager(properties);
    std::vector<std::unique_ptr<TransferRecords>> records;
    for (size_t i = 0; i < systems.size(); ++i)
    {
        records.emplace_back(new TransferRecords(static_cast<uint8_t>(i + 1), systems[i].points));
        EXPECT_NE(nullptr, records.back()->workspace);
        manager->EnqueueAddSystem(manager->AllocateSystem(records.back()->core, records.back()->workspace, 1u));
        if (!systems[i].emission.empty())
        {
            const uint8_t white[4] = {255, 255, 255, 255};
            Enlighten::SystemAlbedoData surface;
            surface.m_AlbedoTexture = white;
            surface.m_EmissiveTexture = systems[i].emission.data();
            manager->EnqueueSetObjectParameter(records.back()->guid, Enlighten::kParameterAlbedoData, surface);
            manager->FlushCommands();
        }
    }
    manager->Update();
    std::vector<std::vector<float>> lit;
    for (const auto& system : records)
    {
        Enlighten::InputLightingBuffer* copy = nullptr;
        manager->EnqueueCopyInputLightingBuffer(system->guid, &copy);
        manager->FlushCommands();
        EXPECT_NE(nullptr, copy);
        if (copy == nullptr)
        {
            lit.emplace_back();
            continue;
        }
        lit.emplace_back(copy->GetLitValues(), copy->GetLitValues() + copy->GetPointCount() * 3);
        Geo::AlignedFree(copy);
    }
    manager->Release();
    return lit;
}

const float kScale = Enlighten::CpuUpdateManagerCommon::kEmissionTransferScale;
} // namespace

TEST(EnlightenEmissionTransfer, AnEmittingSystemLightsAFacingPointOfAnotherByCosinesOverDistanceSquared)
{
    // The emitter: one point at the origin facing +z, emitting (255, 51, 0).
    const std::vector<float> emitter = {0, 0, 0, 0, 0, 1};
    const std::vector<uint8_t> glow = {255, 51, 0, 255};
    struct Case
    {
        const char* name;
        std::vector<float> receiver;
        bool emitterHasSurface;
        float expected; // x emission x scale
    };
    const Case cases[] = {
        {"facing at distance 2", {0, 0, 2, 0, 0, -1}, true, 1.0f / 4.0f},
        // cos 0.8 at the receiver; the normal's length does not count.
        {"tilted receiver", {0, 0, 2, 0, -3, -4}, true, 0.8f / 4.0f},
        // 45 degrees off the emitter's normal and straight into the receiver's.
        {"off the emitter's axis", {0, 2, 2, 0, -0.70710678f, -0.70710678f}, true, 0.70710678f / 8.0f},
        {"receiver facing away", {0, 0, 2, 0, 0, 1}, true, 0.0f},
        {"behind the emitter", {0, 0, -2, 0, 0, 1}, true, 0.0f},
        // Closer than the least distance: counted at that distance.
        {"very close", {0, 0, 0.01f, 0, 0, -1}, true, 1.0f / 0.0625f},
        {"emitter without a surface", {0, 0, 2, 0, 0, -1}, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::vector<float>> lit =
            LitAfterOneUpdate({{emitter, c.emitterHasSurface ? glow : std::vector<uint8_t>()}, {c.receiver, {}}}, 0);
        ASSERT_EQ(2u, lit.size()) << c.name;
        ASSERT_EQ(3u, lit[1].size()) << c.name;
        EXPECT_NEAR(c.expected * kScale * 1.0f, lit[1][0], 1e-4f * kScale) << c.name;
        EXPECT_NEAR(c.expected * kScale * 0.2f, lit[1][1], 1e-4f * kScale) << c.name;
        EXPECT_EQ(0.0f, lit[1][2]) << c.name;
        // The receiver emits nothing back.
        EXPECT_EQ(0.0f, lit[0][0]) << c.name;
    }
}

TEST(EnlightenEmissionTransfer, TheEmissionIsSharedOverTheEmittersPointsAndSummedOverEmitters)
{
    // Two emitting points, one facing the receiver at distance 1, one facing
    // away: half of the facing point's light. A second emitter of half the
    // emission at distance 2 adds its quarter of that.
    const std::vector<float> twoPoints = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, -1};
    const std::vector<float> far = {0, 0, -1, 0, 0, 1};
    const std::vector<float> receiver = {0, 0, 1, 0, 0, -1};
    const std::vector<std::vector<float>> lit =
        LitAfterOneUpdate({{twoPoints, {255, 255, 255, 255}}, {far, {0, 0, 102, 255}}, {receiver, {}}}, 0);
    ASSERT_EQ(3u, lit.size());
    ASSERT_EQ(3u, lit[2].size());
    EXPECT_NEAR(kScale * 0.5f, lit[2][0], 1e-4f * kScale);
    EXPECT_NEAR(kScale * 0.5f, lit[2][1], 1e-4f * kScale);
    EXPECT_NEAR(kScale * (0.5f + 0.4f / 4.0f), lit[2][2], 1e-4f * kScale);
}

TEST(EnlightenEmissionTransfer, AnEmitterOfManyPointsEmitsFromABoundedNumberOfThemAtTheSameStrength)
{
    // 100,000 points (a count from data), all facing the receiver at
    // distance 1, then 100,000 more far below it: the emitter emits from an
    // even spread of its list, weighed by the points it used, so the
    // receiver gets half the light of one facing point.
    std::vector<float> many;
    for (int i = 0; i < 200000; ++i)
    {
        const float point[6] = {0, 0, i < 100000 ? 0.0f : -1000.0f, 0, 0, 1};
        many.insert(many.end(), point, point + 6);
    }
    const std::vector<float> receiver = {0, 0, 1, 0, 0, -1};
    const std::vector<std::vector<float>> lit = LitAfterOneUpdate({{many, {255, 255, 255, 255}}, {receiver, {}}}, 0);
    ASSERT_EQ(2u, lit.size());
    ASSERT_EQ(3u, lit[1].size());
    EXPECT_NEAR(kScale * 0.5f, lit[1][0], 1e-3f * kScale);
}

TEST(EnlightenEmissionTransfer, TheLitValuesAreTheSameWhateverTheNumberOfThreads)
{
    // Three emitters and receivers of many points around them.
    std::vector<TransferSystem> systems;
    for (int s = 0; s < 6; ++s)
    {
        TransferSystem system;
        for (int i = 0; i < 40; ++i)
        {
            const float angle = 0.37f * static_cast<float>(i + 7 * s);
            const float normal[3] = {std::cos(angle), std::sin(angle * 1.3f), 0.5f - static_cast<float>(s % 2)};
            const float position[3] = {static_cast<float>(s) - 0.2f * static_cast<float>(i % 5), 0.1f * static_cast<float>(i),
                                       std::sin(angle)};
            system.points.insert(system.points.end(), position, position + 3);
            system.points.insert(system.points.end(), normal, normal + 3);
        }
        if (s % 2 == 0)
            system.emission = {static_cast<uint8_t>(60 * s + 30), 200, 17, 255};
        systems.push_back(system);
    }
    const std::vector<std::vector<float>> serial = LitAfterOneUpdate(systems, 0);
    float total = 0.0f;
    for (const std::vector<float>& values : serial)
        for (float v : values)
            total += v;
    EXPECT_GT(total, 0.0f);
    for (int threads : {1, 4})
        EXPECT_EQ(serial, LitAfterOneUpdate(systems, threads)) << threads << " threads";
}
