#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RankedPassSort.h"
#include "Testing/LightTestSupport.h"

namespace
{
// Three materials over two shaders.
struct RankedSortMaterials : LightTestScope
{
    RankedSortMaterials()
    {
        Material* a = Material::CreateMaterial("Shader \"Test/RankedA\" { SubShader { Pass { } } }", 0);
        Material* b = Material::CreateMaterial("Shader \"Test/RankedB\" { SubShader { Pass { } } }", 0);
        Material* c = Material::CreateMaterial(*b, 0);
        materials = {a, b, c};
    }
    ~RankedSortMaterials()
    {
        Shader* shaders[2] = {materials[0]->GetShader(), materials[1]->GetShader()};
        for (Material* material : materials)
            DestroySingleObject(material);
        for (Shader* shader : shaders)
            DestroySingleObject(shader);
    }
    std::vector<Material*> materials;
};

// Records whose keys take few values each, so that every key decides some
// pairs and ties go on to the next; a few distances are NaN or zeros of
// either sign. With `fewKeys` only the shader, material, distance and object
// index differ (keys of 64 bits); else every key does (128 bits). With
// `wideKeys` the keys spread over their whole ranges, too wide for one key of
// 128 bits.
dynamic_array<RenderObjectData> RandomRecords(const RankedSortMaterials& scope, std::mt19937& random, size_t count, bool fewKeys,
                                              bool wideKeys = false)
{
    dynamic_array<RenderObjectData> objects(kMemTempAlloc);
    const float distances[] = {-1.0f, -4.0f, -9.0f, std::numeric_limits<float>::quiet_NaN(), -4.0f, 0.0f, -0.0f};
    for (size_t i = 0; i < count; ++i)
    {
        RenderObjectData o = {};
        Material* material = scope.materials[random() % 3];
        o.material = material;
        o.shader = material->GetShader();
        o.queueIndex = static_cast<SInt16>(random() % 3 == 0 ? 2450 : 2000);
        o.globalLayeringData = random() % 5 == 0 ? 0x80018000u : 0x80008000u;
        o.lightmapIndices.staticIndex = static_cast<UInt16>(random() % 4 == 0 ? 1 : 0xFFFF);
        o.lightmapIndices.dynamicIndex = static_cast<UInt16>(random() % 4 == 0 ? 2 : 0xFFFF);
        o.staticBatchIndex = random() % 4 == 0 ? static_cast<int>(random() % 3) - 1 : 0;
        o.distance = distances[random() % 7];
        o.sortPriority = static_cast<UInt16>(random() % 2);
        o.sourceMaterialIndex = static_cast<UInt16>(random() % 2);
        if (wideKeys)
        {
            // Few values each still, so that ties go on to the next key.
            const UInt32 spread[] = {0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
            o.globalLayeringData = spread[random() % 4];
            o.lightmapIndices.staticIndex = static_cast<UInt16>(spread[random() % 4]);
            o.lightmapIndices.dynamicIndex = static_cast<UInt16>(spread[random() % 4] >> 16);
            o.staticBatchIndex = static_cast<int>(spread[random() % 4]);
            o.sortPriority = static_cast<UInt16>(spread[random() % 4]);
            o.sourceMaterialIndex = static_cast<UInt16>(spread[random() % 4] >> 8);
            o.queueIndex = static_cast<SInt16>(random() % 2 == 0 ? -30000 : 30000);
            o.distance = random() % 2 == 0 ? -3.0e38f : 2.5e-38f;
        }
        if (fewKeys)
        {
            o.queueIndex = 2000;
            o.globalLayeringData = 0x80008000u;
            o.lightmapIndices = LightmapIndices();
            o.staticBatchIndex = 0;
            o.sortPriority = 0;
            o.sourceMaterialIndex = 0;
        }
        objects.push_back(o);
    }
    return objects;
}

// One to three passes per object, pass indices rising, first and multi-pass bits as the loops set them.
dynamic_array<RenderPassData> PassesOf(const dynamic_array<RenderObjectData>& objects, std::mt19937& random)
{
    dynamic_array<RenderPassData> passes(kMemTempAlloc);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const int count = 1 + static_cast<int>(random() % 3);
        for (int p = 0; p < count; ++p)
        {
            RenderPassData pass;
            pass.roIndex = static_cast<UInt32>(i);
            pass.data = static_cast<UInt32>(p * 2 + static_cast<int>(random() % 2)) |
                        (p == 0 ? static_cast<UInt32>(RenderPassData::kFirstPassBit) : 0u) |
                        (count >= 2 ? static_cast<UInt32>(RenderPassData::kMultiPassBit) : 0u);
            passes.push_back(pass);
        }
    }
    std::shuffle(passes.begin(), passes.end(), random);
    return passes;
}

// Passes as the loops list them, object by object in index order, but with
// objects of no pass and pass indices that may fall within an object, so
// that an object's second-rank run holds passes out of pass order.
dynamic_array<RenderPassData> GroupedPassesOf(const dynamic_array<RenderObjectData>& objects, std::mt19937& random)
{
    dynamic_array<RenderPassData> passes(kMemTempAlloc);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const int count = static_cast<int>(random() % 4);
        for (int p = 0; p < count; ++p)
        {
            RenderPassData pass;
            pass.roIndex = static_cast<UInt32>(i);
            pass.data = static_cast<UInt32>(random() % 5) | (p == 0 ? static_cast<UInt32>(RenderPassData::kFirstPassBit) : 0u) |
                        (count >= 2 ? static_cast<UInt32>(RenderPassData::kMultiPassBit) : 0u);
            passes.push_back(pass);
        }
    }
    return passes;
}

template <class Sorter>
void ExpectSameOrder(const dynamic_array<RenderObjectData>& objects, dynamic_array<RenderPassData> passes, RenderPassOrder order, int seed,
                     RenderPassSortMemo* memo = nullptr)
{
    dynamic_array<RenderPassData> expected(passes);
    std::sort(expected.begin(), expected.end(), Sorter{objects.data()});
    SortRenderPasses(passes, objects, order, memo);
    ASSERT_EQ(expected.size(), passes.size());
    for (size_t i = 0; i < passes.size(); ++i)
    {
        ASSERT_EQ(expected[i].roIndex, passes[i].roIndex) << "order " << order << " seed " << seed << " at " << i;
        ASSERT_EQ(expected[i].data, passes[i].data) << "order " << order << " seed " << seed << " at " << i;
    }
}
} // namespace

TEST(RankedPassSort, GivesExactlyTheOrderOfEachSorter)
{
    RankedSortMaterials scope;
    for (int seed = 1; seed <= 20; ++seed)
    {
        std::mt19937 random(seed);
        const dynamic_array<RenderObjectData> objects =
            RandomRecords(scope, random, seed < 4 ? static_cast<size_t>(seed) : 300, seed % 2 == 0 && seed <= 16, seed > 16);
        const dynamic_array<RenderPassData> passes = PassesOf(objects, random);
        ExpectSameOrder<ForwardShaderRenderLoop::RenderObjectSorter<true>>(objects, passes, kForwardOpaquePassOrder, seed);
        ExpectSameOrder<ForwardShaderRenderLoop::RenderObjectSorter<false>>(objects, passes, kForwardTransparentPassOrder, seed);
        ExpectSameOrder<ForwardVertexRenderLoop::RenderObjectSorter<true>>(objects, passes, kVertexLitOpaquePassOrder, seed);
        ExpectSameOrder<ForwardVertexRenderLoop::RenderObjectSorter<false>>(objects, passes, kVertexLitTransparentPassOrder, seed);
    }
}

TEST(RankedPassSort, PassesListedObjectByObjectTakeTheSorterOrder)
{
    RankedSortMaterials scope;
    for (int seed = 1; seed <= 12; ++seed)
    {
        std::mt19937 random(seed);
        const dynamic_array<RenderObjectData> objects = RandomRecords(scope, random, seed < 3 ? 2 : 200, seed % 3 == 0, seed > 10);
        dynamic_array<RenderPassData> passes = GroupedPassesOf(objects, random);
        ExpectSameOrder<ForwardShaderRenderLoop::RenderObjectSorter<true>>(objects, passes, kForwardOpaquePassOrder, seed);
        ExpectSameOrder<ForwardShaderRenderLoop::RenderObjectSorter<false>>(objects, passes, kForwardTransparentPassOrder, seed);
        ExpectSameOrder<ForwardVertexRenderLoop::RenderObjectSorter<true>>(objects, passes, kVertexLitOpaquePassOrder, seed);
        ExpectSameOrder<ForwardVertexRenderLoop::RenderObjectSorter<false>>(objects, passes, kVertexLitTransparentPassOrder, seed);
        // One object's passes moved away from the others': no longer grouped.
        if (passes.size() > 4)
        {
            std::rotate(passes.begin(), passes.begin() + 1, passes.end());
            ExpectSameOrder<ForwardShaderRenderLoop::RenderObjectSorter<true>>(objects, passes, kForwardOpaquePassOrder, seed);
        }
    }
}

// One memo per order kept over frames whose records stay (with their passes
// or others), change a little, come to tie where they were apart, change
// much, shrink and come back; and one memo shared by every order: each frame
// still sorts as the sorter does.
TEST(RankedPassSort, AMemoKeptOverFramesGivesTheSorterOrder)
{
    RankedSortMaterials scope;
    const float distances[] = {-2.0f, -4.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    for (int seed = 1; seed <= 6; ++seed)
    {
        std::mt19937 random(seed);
        // 64-bit keys, 128-bit keys, keys too wide for one.
        const dynamic_array<RenderObjectData> first = RandomRecords(scope, random, 200, seed % 3 == 1, seed % 3 == 0);
        // Frames 0 to 2 alike; then a few distances change, all tie, a few
        // keys change much, the list shrinks and comes back.
        std::vector<dynamic_array<RenderObjectData>> frames(7, first);
        for (int k = 0; k < 8; ++k)
            frames[3][random() % 200].distance = distances[random() % 4];
        for (RenderObjectData& o : frames[4])
            o.distance = -1.0f;
        frames[5][17].distance = -1.0e30f;
        frames[5][42].queueIndex = 3999;
        frames[5][99].material = scope.materials[(random() % 2) + 1];
        frames[5][99].shader = frames[5][99].material->GetShader();
        frames[6].resize_uninitialized(120);
        frames.push_back(first);

        // Passes listed object by object, and shuffled; frame 1 takes the
        // passes of frame 0, frame 2 the same objects' passes listed anew.
        RenderPassSortMemo memos[4], shared;
        dynamic_array<RenderPassData> passes(kMemTempAlloc);
        for (size_t f = 0; f < frames.size(); ++f)
        {
            if (f != 1)
                passes = f % 2 == 0 ? GroupedPassesOf(frames[f], random) : PassesOf(frames[f], random);
            const int at = seed * 100 + static_cast<int>(f);
            for (RenderPassSortMemo* memo : {&memos[0], &shared})
                ExpectSameOrder<ForwardShaderRenderLoop::RenderObjectSorter<true>>(frames[f], passes, kForwardOpaquePassOrder, at, memo);
            for (RenderPassSortMemo* memo : {&memos[1], &shared})
                ExpectSameOrder<ForwardShaderRenderLoop::RenderObjectSorter<false>>(frames[f], passes, kForwardTransparentPassOrder, at,
                                                                                    memo);
            for (RenderPassSortMemo* memo : {&memos[2], &shared})
                ExpectSameOrder<ForwardVertexRenderLoop::RenderObjectSorter<true>>(frames[f], passes, kVertexLitOpaquePassOrder, at, memo);
            for (RenderPassSortMemo* memo : {&memos[3], &shared})
                ExpectSameOrder<ForwardVertexRenderLoop::RenderObjectSorter<false>>(frames[f], passes, kVertexLitTransparentPassOrder, at,
                                                                                    memo);
        }
    }
}

// Objects that keep their order while their ranks merge, then keep both while
// their passes change: the places the memo kept are not taken either time.
TEST(RankedPassSort, AMemoKeepsPlacesOnlyForTheSamePassesAndRanks)
{
    RankedSortMaterials scope;
    dynamic_array<RenderObjectData> objects(kMemTempAlloc);
    dynamic_array<RenderPassData> passes(kMemTempAlloc);
    for (UInt32 i = 0; i < 20; ++i)
    {
        RenderObjectData o = {};
        o.material = scope.materials[0];
        o.shader = o.material->GetShader();
        o.globalLayeringData = 0x80008000u;
        o.queueIndex = static_cast<SInt16>(i < 10 ? 2000 : 2001);
        o.distance = -1.0f - static_cast<float>(i);
        objects.push_back(o);
        for (UInt32 p = 0; p < 2; ++p)
            passes.push_back({i, p | (p == 0 ? UInt32(RenderPassData::kFirstPassBit) : 0u) | UInt32(RenderPassData::kMultiPassBit)});
    }
    RenderPassSortMemo memo;
    using Sorter = ForwardShaderRenderLoop::RenderObjectSorter<true>;
    ExpectSameOrder<Sorter>(objects, passes, kForwardOpaquePassOrder, 1, &memo);
    for (RenderObjectData& o : objects)
        o.queueIndex = 2000;
    ExpectSameOrder<Sorter>(objects, passes, kForwardOpaquePassOrder, 2, &memo);
    for (RenderPassData& pass : passes)
        pass.data ^= static_cast<UInt32>(pass.roIndex % 3 == 0 ? 1 : 0);
    ExpectSameOrder<Sorter>(objects, passes, kForwardOpaquePassOrder, 3, &memo);
}
