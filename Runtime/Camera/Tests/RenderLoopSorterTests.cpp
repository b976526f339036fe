/*
 * Checks the comparison functors that order render records and passes before drawing. Small
 * factory functions each return a case that writes one sort key into a pair of records, and a
 * shared template applies the cases to a sorter, starting from equal records each time and asking
 * in both directions. A scope object supplies two materials and two shaders ranked by instance ID;
 * some cases keep a reference to it, so it has to outlive them. Further tests sort a whole array
 * with NaN distances and check the packed key and the sorters of the replacement and depth
 * records.
 */
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSorters.h"
#include "Testing/LightTestSupport.h"

namespace
{
// Receives the two records and the two passes that point at them, because some keys live in the
// record and others in the data bits of the pass.
typedef std::function<void(RenderObjectData& first, RenderObjectData& second, RenderPassData& firstPass, RenderPassData& secondPass)>
    MakeOrder;
struct SorterCase
{
    // Used only in failure messages, to tell which key went wrong.
    std::string key;
    MakeOrder make;
};

// Two materials over two shaders, low and high by instance ID.
struct SortObjects : LightTestScope
{
    // The test does not rely on which ID is smaller but compares them. Materials and shaders are
    // ranked separately, so lowMaterial need not be the one that uses lowShader.
    SortObjects()
    {
        Material* a = Material::CreateMaterial("Shader \"Test/SortA\" { SubShader { Pass { } } }", 0);
        Material* b = Material::CreateMaterial("Shader \"Test/SortB\" { SubShader { Pass { } } }", 0);
        lowMaterial = a->GetInstanceID() < b->GetInstanceID() ? a : b;
        highMaterial = lowMaterial == a ? b : a;
        lowShader = a->GetShader()->GetInstanceID() < b->GetShader()->GetInstanceID() ? a->GetShader() : b->GetShader();
        highShader = lowShader == a->GetShader() ? b->GetShader() : a->GetShader();
    }
    ~SortObjects()
    {
        // The materials are destroyed before the shaders they use.
        for (Object* object : {static_cast<Object*>(lowMaterial), static_cast<Object*>(highMaterial), static_cast<Object*>(lowShader),
                               static_cast<Object*>(highShader)})
            DestroySingleObject(object);
    }
    // The common starting point of both records. All keys are equal here, so a case that changes
    // one key leaves only that key and the index to decide.
    RenderObjectData Base() const
    {
        RenderObjectData o = {};
        o.material = lowMaterial;
        o.shader = lowShader;
        o.queueIndex = 2000;
        o.distance = -10.0f;
        return o;
    }
    Material *lowMaterial, *highMaterial;
    Shader *lowShader, *highShader;
};

// Each case sets one key so that `first` must come before `second`; the
// first sits at the higher index, so the closing index key alone would give
// the other order.
template <class Sorter> void ExpectOrders(const SortObjects& objects, const std::vector<SorterCase>& cases, const char* sorterName)
{
    for (const SorterCase& c : cases)
    {
        // Fresh records for every case, so no key set by an earlier case lingers.
        RenderObjectData records[2] = {objects.Base(), objects.Base()};
        // The first member is the index into records, the second the pass data. firstPass points
        // at record 1, which is why the case below gets records[1] as its first record.
        RenderPassData firstPass = {1, 0}, secondPass = {0, 0};
        c.make(records[1], records[0], firstPass, secondPass);
        // The sorter looks the records up through this array, so the array has to stay alive while
        // the sorter is in use.
        const Sorter sorter{records};
        EXPECT_TRUE(sorter(firstPass, secondPass)) << sorterName << ": " << c.key;
        // Asking the other way round catches a comparison that answers true for both orders, which
        // std::sort does not tolerate.
        EXPECT_FALSE(sorter(secondPass, firstPass)) << sorterName << ": " << c.key;
    }
    // Equal records: the object index decides, and nothing is before itself.
    RenderObjectData records[2] = {objects.Base(), objects.Base()};
    const Sorter sorter{records};
    const RenderPassData a = {0, 0}, b = {1, 0};
    EXPECT_TRUE(sorter(a, b)) << sorterName;
    EXPECT_FALSE(sorter(b, a)) << sorterName;
    EXPECT_FALSE(sorter(a, a)) << sorterName;
}

// NaN compares false with every number, itself included, so a plain less-than would treat it as
// equal to all distances and break the ordering.
const float kSortNaN = std::numeric_limits<float>::quiet_NaN();

// The values are neighbours on either side of a sign change in the lower 16 bits. Compared as
// signed halves, 0x7FFF would be 32767 and 0x8000 would be -32768, and the order would flip.
SorterCase Layering()
{
    return {"layering", [](RenderObjectData& f, RenderObjectData& s, RenderPassData&, RenderPassData&)
            {
                f.globalLayeringData = 0x80007FFFu;
                s.globalLayeringData = 0x80008000u;
            }};
}
// Queues compare as signed numbers. Read as unsigned, -5 would be a very large value and would
// sort last.
SorterCase Queue()
{
    return {"queue", [](RenderObjectData& f, RenderObjectData& s, RenderPassData&, RenderPassData&)
            {
                f.queueIndex = -5;
                s.queueIndex = 1000;
            }};
}
// The pass that carries the bit goes first although the bit makes its data the larger number, so
// comparing the raw data would give the wrong order.
SorterCase FirstPass()
{
    return {"first pass",
            [](RenderObjectData&, RenderObjectData&, RenderPassData& f, RenderPassData&) { f.data |= RenderPassData::kFirstPassBit; }};
}
// The second pass gets index 1 and the first keeps 0; the lower pass index draws first.
SorterCase PassIndex()
{
    return {"pass index", [](RenderObjectData&, RenderObjectData&, RenderPassData&, RenderPassData& s) { s.data |= 1; }};
}
SorterCase Lightmap()
{
    return {"static lightmap", [](RenderObjectData& f, RenderObjectData& s, RenderPassData&, RenderPassData&)
            {
                f.lightmapIndices.staticIndex = 1;
                s.lightmapIndices.staticIndex = 2;
            }};
}
// The direction depends on the loop: the forward sorters put batch 7 before batch 3, the
// vertex-lit ones batch 3 before batch 7.
SorterCase StaticBatch(bool descending)
{
    return {descending ? "static batch descending" : "static batch ascending",
            [descending](RenderObjectData& f, RenderObjectData& s, RenderPassData&, RenderPassData&)
            {
                f.staticBatchIndex = descending ? 7 : 3;
                s.staticBatchIndex = descending ? 3 : 7;
            }};
}
// Distances in front of the camera are negative, so -1 is nearer than -5. NaN counts as the
// farthest value: it comes last when nearer objects go first and leads when farther ones do.
SorterCase Distance(bool nearerFirst, float farther)
{
    // A value that differs from itself is NaN, which adds the suffix to the name.
    return {std::string(nearerFirst ? "nearer first" : "farther first") + (farther != farther ? " (NaN)" : ""),
            [nearerFirst, farther](RenderObjectData& f, RenderObjectData& s, RenderPassData&, RenderPassData&)
            {
                (nearerFirst ? f : s).distance = -1.0f;
                (nearerFirst ? s : f).distance = farther;
            }};
}
// Higher priority goes first in the opaque sorters and last in the transparent ones.
SorterCase Priority(bool descending)
{
    return {descending ? "priority descending" : "priority ascending",
            [descending](RenderObjectData& f, RenderObjectData& s, RenderPassData&, RenderPassData&)
            {
                f.sortPriority = descending ? 3 : 1;
                s.sortPriority = descending ? 1 : 3;
            }};
}
SorterCase SourceSlot()
{
    return {"material slot", [](RenderObjectData& f, RenderObjectData& s, RenderPassData&, RenderPassData&)
            {
                f.sourceMaterialIndex = 0;
                s.sourceMaterialIndex = 1;
            }};
}
// The shaders decide before the materials.
SorterCase ShaderBeforeMaterial(const SortObjects& o)
{
    // The first record has the lower shader but the higher material, so a sorter that looked at
    // materials first would reverse the pair.
    return {"shader", [&o](RenderObjectData& f, RenderObjectData& s, RenderPassData&, RenderPassData&)
            {
                f.shader = o.lowShader;
                f.material = o.highMaterial;
                s.shader = o.highShader;
                s.material = o.lowMaterial;
            }};
}
// The materials decide even where the shaders would give the other order.
SorterCase MaterialOverShader(const SortObjects& o)
{
    // The mirror image of the case above: the first record has the lower material and the higher
    // shader.
    return {"material", [&o](RenderObjectData& f, RenderObjectData& s, RenderPassData&, RenderPassData&)
            {
                f.material = o.lowMaterial;
                f.shader = o.highShader;
                s.material = o.highMaterial;
                s.shader = o.lowShader;
            }};
}
// Both records keep the shader from Base, so only the material is left to decide.
SorterCase MaterialOfOneShader(const SortObjects& o)
{
    return {"material", [&o](RenderObjectData& f, RenderObjectData& s, RenderPassData&, RenderPassData&)
            {
                f.material = o.lowMaterial;
                s.material = o.highMaterial;
            }};
}
} // namespace

TEST(RenderLoopSorters, ForwardPassesFollowEachKeyInOrder)
{
    SortObjects o;
    // The opaque list expects nearer objects and higher priorities first, the transparent list the
    // opposite. The material slot is listed for transparent objects only.
    ExpectOrders<ForwardShaderRenderLoop::RenderObjectSorter<true>>(o,
                                                                    {Layering(), Queue(), FirstPass(), Lightmap(), StaticBatch(true),
                                                                     ShaderBeforeMaterial(o), MaterialOfOneShader(o), PassIndex(),
                                                                     Distance(true, -5.0f), Distance(true, kSortNaN), Priority(true)},
                                                                    "forward opaque");
    ExpectOrders<ForwardShaderRenderLoop::RenderObjectSorter<false>>(
        o,
        {Layering(), Queue(), Distance(false, -5.0f), Distance(false, kSortNaN), Priority(false), SourceSlot(), FirstPass(), Lightmap(),
         StaticBatch(true), ShaderBeforeMaterial(o), MaterialOfOneShader(o), PassIndex()},
        "forward transparent");
}

TEST(RenderLoopSorters, VertexLitPassesFollowEachKeyInOrder)
{
    SortObjects o;
    // Unlike the forward sorters, these order static batches upwards and let the material decide
    // against the shader.
    ExpectOrders<ForwardVertexRenderLoop::RenderObjectSorter<true>>(o,
                                                                    {Layering(), Queue(), FirstPass(), Lightmap(), StaticBatch(false),
                                                                     MaterialOverShader(o), PassIndex(), Distance(true, -5.0f),
                                                                     Distance(true, kSortNaN), Priority(true)},
                                                                    "vertex opaque");
    ExpectOrders<ForwardVertexRenderLoop::RenderObjectSorter<false>>(o,
                                                                     {Layering(), Queue(), Distance(false, -5.0f),
                                                                      Distance(false, kSortNaN), Priority(false), SourceSlot(), FirstPass(),
                                                                      Lightmap(), StaticBatch(false), MaterialOverShader(o), PassIndex()},
                                                                     "vertex transparent");

    // Only the static lightmap index counts; the dynamic one does not decide.
    RenderObjectData records[2] = {o.Base(), o.Base()};
    // If the dynamic index counted, record 0 with its 9 would sort after record 1. It still comes
    // first, by its lower index.
    records[0].lightmapIndices.dynamicIndex = 9;
    const ForwardVertexRenderLoop::RenderObjectSorter<true> sorter{records};
    EXPECT_TRUE(sorter(RenderPassData{0, 0}, RenderPassData{1, 0}));
    EXPECT_FALSE(sorter(RenderPassData{1, 0}, RenderPassData{0, 0}));
}

TEST(RenderLoopSorters, PassSortsWithNaNDistancesStayInTheirArrays)
{
    SortObjects o;
    std::vector<RenderObjectData> records(300, o.Base());
    std::vector<RenderPassData> passes;
    for (UInt32 i = 0; i < records.size(); ++i)
    {
        // Every fourth record is NaN, 75 of 300. The rest take values from 0 down to -96 in
        // scattered order, such as -53 for i = 1 and -9 for i = 2, with repeats that leave the
        // decision to later keys.
        records[i].distance = i % 4 == 0 ? kSortNaN : -static_cast<float>((i * 53) % 97);
        passes.push_back(RenderPassData{i, i % 2 == 0 ? static_cast<UInt32>(RenderPassData::kFirstPassBit) : 0u});
    }
    // Two copies, so that both sorts start from the same order.
    std::vector<RenderPassData> opaque = passes, transparent = passes;
    std::sort(opaque.begin(), opaque.end(), ForwardShaderRenderLoop::RenderObjectSorter<true>{records.data()});
    std::sort(transparent.begin(), transparent.end(), ForwardShaderRenderLoop::RenderObjectSorter<false>{records.data()});
    // Transparent objects draw farthest first: the NaN ones lead.
    for (size_t i = 0; i < 75; ++i)
        EXPECT_TRUE(std::isnan(records[transparent[i].roIndex].distance)) << i;
    // Starts after the NaN entries because a comparison with NaN would fail here. From there on
    // the distances rise from the most negative towards 0.
    for (size_t i = 75; i + 1 < transparent.size(); ++i)
        EXPECT_LE(records[transparent[i].roIndex].distance, records[transparent[i + 1].roIndex].distance) << i;
    // Every pass is still there once.
    std::vector<UInt32> seen;
    for (const RenderPassData& pass : opaque)
        seen.push_back(pass.roIndex);
    // Once sorted, the indices have to read 0, 1, 2 and so on; a lost or doubled pass would shift
    // one of them.
    std::sort(seen.begin(), seen.end());
    for (UInt32 i = 0; i < seen.size(); ++i)
        EXPECT_EQ(i, seen[i]);
}

TEST(RenderLoopSorters, ReplacementAndDepthRecordsSortByTheirKeys)
{
    // The key packs the sub-shader, the static batch, the depth's middle bits
    // and the material ID's low bits, most significant first.
    const float depth = 3.0f; // bits 0x40400000
    // The batch 0x134 keeps its low 8 bits, 0x34. The depth bits shifted by 13 give 0x20200, of
    // which 0x200 remains, and 0x2B shifted by 1 gives 0x15. Together with sub-shader 2 the key is
    // 0x11A40150.
    EXPECT_EQ((2u << 27) | (0x34u << 19) | (((0x40400000u >> 13) & 0x3FF) << 9) | (((0x2Bu >> 1) & 0x1F) << 4),
              MakeReplacementSortKey(2, 0x134, depth, 0x2B));
    // A higher sub-shader outweighs everything below it: batch 31 at depth 1000 in sub-shader 0
    // still sorts before an all-zero entry in sub-shader 1.
    EXPECT_LT(MakeReplacementSortKey(0, 31, 1000.0f, 1), MakeReplacementSortKey(1, 0, 0.0f, 0));

    struct Case
    {
        const char* key;
        std::function<void(RODataReplacement& first, RODataReplacement& second)> make;
        // Whether the depth sorter is also expected to put the first record ahead. It is false
        // where the sort keys oppose the layering or are equal.
        bool depthToo;
    };
    const Case cases[] = {
        {"sort key", [](RODataReplacement& f, RODataReplacement& s) { f.sortKey = 1, s.sortKey = 2; }, true},
        {"layering before key",
         [](RODataReplacement& f, RODataReplacement& s)
         {
             // The layering and the sort key pull in opposite directions, so the result shows
             // which one the sorter reads first.
             f.globalLayeringData = 1, s.globalLayeringData = 2;
             f.sortKey = 9, s.sortKey = 1;
         },
         false},
        {"priority descending", [](RODataReplacement& f, RODataReplacement& s) { f.sortPriority = 5, s.sortPriority = 1; }, false},
    };
    for (const Case& c : cases)
    {
        RODataReplacement first{}, second{};
        c.make(first, second);
        EXPECT_TRUE(ROSorterReplacement()(first, second)) << c.key;
        EXPECT_FALSE(ROSorterReplacement()(second, first)) << c.key;
        // The depth loop looks at the key alone.
        EXPECT_EQ(c.depthToo, ROSorterDepthPass()(first, second)) << c.key;
    }
    // Both 16-bit halves of the default are 0x8000, the middle of their range, so a record can be
    // layered below or above one that sets nothing.
    EXPECT_EQ(0x80008000u, RODataReplacement().globalLayeringData);
}
