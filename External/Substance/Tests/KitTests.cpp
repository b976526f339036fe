// The kit layer on its own: version checks, input and output descriptions,
// every pattern against pixels computed here, image inputs through the lock
// callback, the out-of-memory callback under a budget, and the bounds it
// keeps on what data asks of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "External/Substance/SubstanceKit.h"
#include "Tools/ProceduralPackageWriter/ProceduralPackageWriter.h"

namespace
{
using packagewriter::Graph;
using packagewriter::Output;

// Collects what the callbacks see during one fixture test. The texture buffers belong to it once
// taken from the handle, and TearDown frees them.
struct Completed
{
    std::vector<uint32_t> indices;
    std::vector<SubstanceTexture_> textures;
    int outOfMemory = 0;
    SubstanceTextureInput_ image{};
    std::vector<uint8_t> imagePixels;
    int locks = 0;
    int unlocks = 0;
    SubstanceTextureInput_ lastRequest{};
};
// The callbacks are plain functions with no access to the fixture, so they reach its record
// through this pointer. It is set only between SetUp and TearDown.
Completed* g_Completed = nullptr;

void OnCompleted(SubstanceHandle_* handle, uint32_t index, size_t)
{
    SubstanceTexture_ t{};
    // Flag 2 is kSubstanceGetOutputsTake: the buffer passes to the test, which later releases it
    // with std::free. Results are appended in completion order across all computations of a test.
    ASSERT_EQ(0, substanceHandleGetOutputs(handle, 2, index, 1, &t));
    g_Completed->indices.push_back(index);
    g_Completed->textures.push_back(t);
}
void OnOutOfMemory(SubstanceHandle_*, int)
{
    ++g_Completed->outOfMemory;
}
void OnLock(SubstanceHandle_*, size_t, uint32_t, SubstanceTextureInput_** current, const SubstanceTextureInput_* preferred)
{
    ++g_Completed->locks;
    // The request is copied so the test can inspect it after the computation has ended.
    g_Completed->lastRequest = *preferred;
    *current = &g_Completed->image;
}
void OnUnlock(SubstanceHandle_*, size_t, uint32_t, SubstanceTextureInput_*)
{
    ++g_Completed->unlocks;
}

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before any callback is registered, since each of them dereferences it.
        g_Completed = &completed;
        ASSERT_EQ(0, substanceContextInitImpl(&context, nullptr, 0x10004, 0));
        ASSERT_EQ(0, substanceContextSetCallback(context, 2, reinterpret_cast<void*>(&OnCompleted)));
        ASSERT_EQ(0, substanceContextSetCallback(context, 3, reinterpret_cast<void*>(&OnOutOfMemory)));
        ASSERT_EQ(0, substanceContextSetCallback(context, 9, reinterpret_cast<void*>(&OnLock)));
        ASSERT_EQ(0, substanceContextSetCallback(context, 10, reinterpret_cast<void*>(&OnUnlock)));
    }
    void TearDown() override
    {
        // Covers every texture taken in the test, whichever computation produced it.
        for (SubstanceTexture_& t : completed.textures)
            std::free(t.buffer);
        // The handle is null if Link stopped early. It is released before the context it was made
        // from, and the pointer the callbacks use is cleared last.
        if (handle != nullptr)
            substanceHandleRelease(handle);
        substanceContextRelease(context);
        g_Completed = nullptr;
    }

    // Links every output of the package with its own channels in RGBA order.
    void Link(const std::vector<Graph>& graphs, int format = 0, int mipmaps = 1)
    {
        const std::vector<uint8_t> bytes = packagewriter::WritePackage(graphs);
        SubstanceLinkerContext_* linkerContext = nullptr;
        SubstanceLinkerHandle_* linker = nullptr;
        // The linker has its own version number, 0x10001, and takes option 19, the default.
        ASSERT_EQ(0, substanceLinkerContextInit(&linkerContext, 0x10001, 19));
        ASSERT_EQ(0, substanceLinkerHandleInit(&linker, linkerContext));
        ASSERT_EQ(0, substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size()));
        for (const Graph& g : graphs)
            for (const Output& o : g.outputs)
            {
                SubstanceLinkerOutputCreate create{};
                // Each destination channel reads the same channel of its source, and the range 0
                // to 1 leaves values unchanged.
                for (uint32_t c = 0; c < 4; ++c)
                    create.channels[c] = {o.uid, c, 0.0f, 1.0f};
                uint32_t uid = 0;
                ASSERT_EQ(0, substanceLinkerHandleCreateOutput(linker, &uid, format, mipmaps, 2, &create));
                ASSERT_EQ(0, substanceLinkerHandleSelectOutputs(linker, 1, uid));
                // Collected graph by graph and output by output, so created[i] belongs to the i-th
                // output declared.
                created.push_back(uid);
            }
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(0, substanceLinkerHandleLink(linker, &data, &size));
        // Copied while the linker is still alive, because the link returns only a pointer and a
        // size.
        linkedData.assign(data, data + size);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(linkerContext);
        // Size 0 makes the handle take the length from the linked data's header.
        ASSERT_EQ(0, substanceHandleInit(&handle, context, linkedData.data(), 0, nullptr));
    }

    // Computes the created outputs; returns the start's result.
    int Compute(const std::vector<uint32_t>& uids)
    {
        // An EXPECT, because ASSERT macros return without a value and cannot be used in a function
        // that returns int.
        EXPECT_EQ(0, substanceHandlePushOutputs(handle, 2, uids.data(), static_cast<uint32_t>(uids.size()), 0));
        return substanceHandleStart(handle, 0);
    }

    // The index runs over all computations of the test: with two outputs, the second run's results
    // are 2 and 3. A missing texture throws instead of being read out of bounds.
    const uint8_t* Pixels(size_t i) const { return static_cast<const uint8_t*>(completed.textures.at(i).buffer); }

    Completed completed;
    SubstanceContext_* context = nullptr;
    SubstanceHandle_* handle = nullptr;
    // The UIDs the linker gave the created outputs, which are what Compute pushes; the source UIDs
    // serve only to link.
    std::vector<uint32_t> created;
    // A member so that the bytes stay valid as long as the handle made from them.
    std::vector<uint8_t> linkedData;
};

// An empty colour list copies nothing and keeps the writer's default colour. A list must not hold
// more than the four components.
Output Pattern(uint32_t uid, uint32_t pattern, std::initializer_list<float> a, std::initializer_list<float> b, uint32_t cells = 2)
{
    Output o;
    o.uid = uid;
    o.pattern = pattern;
    std::copy(a.begin(), a.end(), o.colorA);
    std::copy(b.begin(), b.end(), o.colorB);
    o.cells = cells;
    return o;
}

// A separate copy of the kit's rounding, so the expected pixels do not come from the code under
// test.
uint8_t Byte(float v)
{
    return v <= 0.0f ? 0 : v >= 1.0f ? 255 : static_cast<uint8_t>(v * 255.0f + 0.5f);
}

TEST(KitVersions, ContextAndLinkerAcceptOnlyTheirVersion)
{
    // Starts as a non-null dummy so the check below proves that a refused init writes null.
    SubstanceContext_* context = reinterpret_cast<SubstanceContext_*>(1);
    EXPECT_NE(0, substanceContextInitImpl(&context, nullptr, 0x10003, 0));
    EXPECT_EQ(nullptr, context);
    SubstanceLinkerContext_* linker = nullptr;
    // 0x10004 is right for the compute context but wrong for the linker; the next line has the
    // right version with an unaccepted option.
    EXPECT_NE(0, substanceLinkerContextInit(&linker, 0x10004, 19));
    EXPECT_NE(0, substanceLinkerContextInit(&linker, 0x10001, 18));
    ASSERT_EQ(0, substanceLinkerContextInit(&linker, 0x10001, 19));
    // Number 2 belongs to the compute context; further down the context in turn refuses 4, the
    // linker's collision callback.
    EXPECT_NE(0, substanceLinkerContextSetCallback(linker, 2, nullptr));
    substanceLinkerContextRelease(linker);
    ASSERT_EQ(0, substanceContextInitImpl(&context, nullptr, 0x10004, 0));
    EXPECT_NE(0, substanceContextSetCallback(context, 4, nullptr));
    substanceContextRelease(context);
}

TEST_F(KitTest, DescribesInputsAndOutputsOfTheLinkedGraph)
{
    Graph g = packagewriter::MakeGraph("wall", 100, 2, {Pattern(7, 2, {1, 0, 0, 1}, {0, 0, 1, 1})});
    // Lands at index 2, after the two inputs MakeGraph puts first.
    g.inputs.push_back({102, 3, "tint", {0.5f, 0.25f, 0, 1}});
    Link({g});
    SubstanceInputDesc_ in{};
    ASSERT_EQ(0, substanceHandleGetInputDesc(handle, 2, &in));
    EXPECT_EQ(102u, in.inputId);
    EXPECT_EQ(3, in.inputType);
    EXPECT_STREQ("tint", in.identifier);
    EXPECT_EQ(0.25f, in.defaultValue[1]);
    // Index 3 is one past the last input, so it checks the upper bound exactly.
    EXPECT_NE(0, substanceHandleGetInputDesc(handle, 3, &in));
    SubstanceOutputDesc_ out{};
    ASSERT_EQ(0, substanceHandleGetOutputDesc(handle, 0, &out));
    // The description carries the created UID, not the source's 7, while the pattern comes from
    // the source.
    EXPECT_EQ(created[0], out.outputId);
    EXPECT_EQ(2, out.pattern);
    EXPECT_NE(0, substanceHandleGetOutputDesc(handle, 1, &out));
}

TEST_F(KitTest, EveryPatternMatchesPixelsComputedHere)
{
    // The colours differ in all four channels, alpha included, so a swapped or constant channel
    // shows up.
    const float a[4] = {1, 0.5f, 0, 1}, b[4] = {0, 0.25f, 1, 0.5f};
    std::vector<Output> outputs = {Pattern(1, 0, {1, 0.5f, 0, 1}, {0, 0.25f, 1, 0.5f}), Pattern(2, 1, {1, 0.5f, 0, 1}, {0, 0.25f, 1, 0.5f}),
                                   Pattern(3, 2, {1, 0.5f, 0, 1}, {0, 0.25f, 1, 0.5f}, 4),
                                   Pattern(4, 3, {1, 0.5f, 0, 1}, {0, 0.25f, 1, 0.5f}, 2)};
    // The size argument is a base-2 logarithm: 3 gives the 8 x 8 pixels checked below.
    Link({packagewriter::MakeGraph("all", 100, 3, outputs)});
    ASSERT_EQ(0, Compute(created));
    ASSERT_EQ(4u, completed.textures.size());
    for (const SubstanceTexture_& t : completed.textures)
    {
        EXPECT_EQ(8, t.level0Width);
        EXPECT_EQ(8, t.level0Height);
    }
    auto mix = [&](float t, int c) { return Byte(a[c] + (b[c] - a[c]) * t); };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const size_t at = static_cast<size_t>((y * 8 + x) * 4 + c);
                EXPECT_EQ(Byte(a[c]), Pixels(0)[at]);
                // The gradient is sampled at pixel centres, so x = 0 has weight 0.0625.
                EXPECT_EQ(mix((x + 0.5f) / 8.0f, c), Pixels(1)[at]) << x;
                // Four cells across 8 pixels make each cell 2 pixels wide: (2, 0) is in an odd
                // cell and takes colour B.
                EXPECT_EQ(mix(((x / 2 + y / 2) & 1) ? 1.0f : 0.0f, c), Pixels(2)[at]) << x << "," << y;
            }
    // Value noise: smooth (neighbours differ little) and spanning both colours' range.
    int lowest = 255, highest = 0;
    for (int i = 0; i < 64; ++i)
    {
        // Blue runs from 0 in colour A to 1 in colour B, so this byte is the noise value itself.
        lowest = std::min<int>(lowest, Pixels(3)[i * 4 + 2]);
        highest = std::max<int>(highest, Pixels(3)[i * 4 + 2]);
        // The last column is skipped because its next byte group starts the following row.
        if (i % 8 != 7)
        {
            // Two cells over 8 pixels move the sample a quarter cell per pixel, so a step changes
            // the value by at most a quarter of 255, about 64; 80 leaves room for rounding.
            EXPECT_LE(std::abs(Pixels(3)[i * 4 + 2] - Pixels(3)[(i + 1) * 4 + 2]), 80);
        }
    }
    EXPECT_LT(lowest, highest);
}

TEST_F(KitTest, SeedAndTimeMoveThePatterns)
{
    Graph g = packagewriter::MakeGraph("moving", 100, 3,
                                       {Pattern(1, 3, {0, 0, 0, 1}, {1, 1, 1, 1}, 4), Pattern(2, 2, {0, 0, 0, 1}, {1, 1, 1, 1})});
    // The package reader finds this input by its name, so the spelling matters. It becomes index
    // 2.
    g.inputs.push_back({103, 0, "$time", {0, 0, 0, 0}});
    Link({g});
    ASSERT_EQ(0, Compute(created));
    // 256 bytes are one 8 x 8 RGBA image.
    const std::vector<uint8_t> noise(Pixels(0), Pixels(0) + 256), checker(Pixels(1), Pixels(1) + 256);
    const int seed = 77;
    // Index 1 is the integer seed and index 2 the float time; the type passed must be the one that
    // goes with the value's layout.
    ASSERT_EQ(0, substanceHandlePushSetInput(handle, 0, 1, 4, &seed, 0));
    const float time = 1.0f;
    ASSERT_EQ(0, substanceHandlePushSetInput(handle, 0, 2, 0, &time, 0));
    ASSERT_EQ(0, Compute(created));
    // Textures 2 and 3 come from the second run. The noise has both a new seed and a shift of one
    // lattice column.
    EXPECT_NE(0, std::memcmp(noise.data(), Pixels(2), 256));
    // One whole time step swaps the checker's cells.
    EXPECT_EQ(255 - checker[0], Pixels(3)[0]);
}

TEST_F(KitTest, ImageInputsAreRequestedThroughTheLockCallback)
{
    Graph g = packagewriter::MakeGraph("image", 100, 2, {});
    g.inputs.push_back({104, 5, "source", {}});
    Output o;
    o.uid = 9;
    o.pattern = 4;
    // Names the image input by UID rather than by index, so it must equal the 104 given above.
    o.sourceInput = 104;
    // 28 is kSubstanceImageL16, one 16-bit grey channel, and the request is expected to repeat it.
    o.imageFormat = 28;
    g.outputs.push_back(o);
    Link({g});
    // A 2 x 1 grey 16-bit image: the output samples it nearest.
    completed.imagePixels = {0x00, 0x40, 0x00, 0xC0};
    // The bytes are two little-endian texels, 0x4000 and 0xC000, whose high bytes are the output
    // values expected below. The vector must not be resized while this pointer is in use.
    completed.image.mTexture.buffer = completed.imagePixels.data();
    completed.image.level0Width = 2;
    completed.image.level0Height = 1;
    completed.image.pixelFormat = 28;
    // The pushed record is empty because the pixels arrive through OnLock during the computation.
    SubstanceTextureInput_ pushed{};
    ASSERT_EQ(0, substanceHandlePushSetInput(handle, 0, 2, 5, &pushed, 0));
    ASSERT_EQ(0, Compute(created));
    EXPECT_EQ(1, completed.locks);
    EXPECT_EQ(1, completed.unlocks);
    // The requested width is the output's own edge, 2 to the power 2.
    EXPECT_EQ(4u, completed.lastRequest.level0Width);
    EXPECT_EQ(28, completed.lastRequest.pixelFormat);
    EXPECT_EQ(0x40, Pixels(0)[0]);
    // Four output pixels span two texels, so x = 0 reads the first and x = 3 the second.
    EXPECT_EQ(0xC0, Pixels(0)[3 * 4]);
    // A grey image has no alpha, so the output is expected to be opaque.
    EXPECT_EQ(255, Pixels(0)[3]);

    // An image larger than the kit takes is refused: transparent black.
    completed.image.level0Width = 8193;
    // A refused image does not fail the start: it still returns 0 and delivers a texture. The
    // width is one above the limit of 8192, while the buffer still holds only two texels.
    ASSERT_EQ(0, Compute(created));
    EXPECT_EQ(0, Pixels(1)[0]);
    EXPECT_EQ(0, Pixels(1)[3]);
}

TEST_F(KitTest, OutOfMemoryCallbackFiresOnlyWhenTheBudgetIsTooSmall)
{
    // Size 4 gives 16 x 16 pixels, 1024 bytes as RGBA8; the budgets below are chosen around that.
    Link({packagewriter::MakeGraph("budget", 100, 4, {Pattern(1, 0, {1, 1, 1, 1}, {})})});
    SubstanceHardResources resources{};
    // Zero means no limit, not an empty budget.
    resources.systemMemoryBudget = 0;
    ASSERT_EQ(0, substanceHandleSwitchHard(handle, 0, &resources, nullptr, nullptr));
    ASSERT_EQ(0, Compute(created));
    EXPECT_EQ(0, completed.outOfMemory);
    // 2048 bytes, twice the image, which is expected to be enough.
    resources.systemMemoryBudget = 16 * 16 * 4 * 2;
    ASSERT_EQ(0, substanceHandleSwitchHard(handle, 0, &resources, nullptr, nullptr));
    ASSERT_EQ(0, Compute(created));
    EXPECT_EQ(0, completed.outOfMemory);
    // Just under the 1024 bytes the image alone takes.
    resources.systemMemoryBudget = 1000;
    ASSERT_EQ(0, substanceHandleSwitchHard(handle, 0, &resources, nullptr, nullptr));
    ASSERT_EQ(0, Compute(created));
    EXPECT_EQ(1, completed.outOfMemory);
    // The third computation still delivers its texture: the callback reports the shortage but does
    // not stop the work.
    EXPECT_EQ(3u, completed.textures.size());
}

TEST_F(KitTest, AnOutputSizeAboveThirteenFailsTheComputation)
{
    Link({packagewriter::MakeGraph("huge", 100, 2, {Pattern(1, 0, {1, 1, 1, 1}, {})})});
    // 14 is one above kSubstanceMaxOutputSizeLog2. Only the first axis is out of range, so one bad
    // component must be enough.
    const int size[2] = {14, 2};
    // The push accepts the value; the range is judged when the computation starts.
    ASSERT_EQ(0, substanceHandlePushSetInput(handle, 0, 0, 8, size, 0));
    EXPECT_NE(0, Compute(created));
    // The failed start must not have reported any output as completed.
    EXPECT_TRUE(completed.textures.empty());
    const int negative[2] = {-1, 2};
    ASSERT_EQ(0, substanceHandlePushSetInput(handle, 0, 0, 8, negative, 0));
    EXPECT_NE(0, Compute(created));
}

TEST_F(KitTest, MipChainsAndTheLinkedLengthHeader)
{
    // Format 0 is raw RGBA, so the levels can be read directly, and mip count 0 asks for the full
    // chain.
    Link({packagewriter::MakeGraph("mips", 100, 2, {Pattern(1, 0, {1, 0, 0, 1}, {})})}, 0, 0);
    ASSERT_EQ(0, Compute(created));
    ASSERT_EQ(1u, completed.textures.size());
    EXPECT_EQ(0, completed.textures[0].mipmapCount); // the full chain
    // 4x4, 2x2, 1x1 levels all red.
    for (int p = 0; p < 16 + 4 + 1; ++p)
        EXPECT_EQ(255, Pixels(0)[p * 4]);
    // A length header that disagrees with the size given is refused.
    SubstanceHandle_* other = nullptr;
    // A non-zero size must equal the header's length exactly; one byte less is enough to be
    // refused.
    EXPECT_NE(0, substanceHandleInit(&other, context, linkedData.data(), linkedData.size() - 1, nullptr));
}

TEST(KitData, TruncatedOrOversizedPackagesAreRefused)
{
    const std::vector<uint8_t> good = packagewriter::WritePackage({packagewriter::MakeGraph("g", 1, 2, {Pattern(5, 0, {1, 1, 1, 1}, {})})});
    SubstanceLinkerContext_* context = nullptr;
    SubstanceLinkerHandle_* linker = nullptr;
    ASSERT_EQ(0, substanceLinkerContextInit(&context, 0x10001, 19));
    ASSERT_EQ(0, substanceLinkerHandleInit(&linker, context));
    // The cuts cover empty input, a break inside the version field, one in the middle and a single
    // missing byte.
    for (size_t cut : {size_t(0), size_t(7), good.size() / 2, good.size() - 1})
        EXPECT_NE(0, substanceLinkerHandlePushAssemblyMemory(linker, good.data(), cut)) << cut;
    std::vector<uint8_t> counted = good;
    // Offset 8 follows the magic and version. The count becomes 65535, which at 12 bytes a graph
    // would need 786420 bytes.
    counted[8] = 0xFF; // a graph count far beyond the bytes
    counted[9] = 0xFF;
    EXPECT_NE(0, substanceLinkerHandlePushAssemblyMemory(linker, counted.data(), counted.size()));
    // The same linker takes the intact package afterwards, so the refused pushes left nothing that
    // blocks it.
    EXPECT_EQ(0, substanceLinkerHandlePushAssemblyMemory(linker, good.data(), good.size()));
    // An unsupported output format is refused.
    SubstanceLinkerOutputCreate create{};
    for (uint32_t c = 0; c < 4; ++c)
        create.channels[c] = {5, c, 0, 1};
    uint32_t uid = 0;
    EXPECT_NE(0, substanceLinkerHandleCreateOutput(linker, &uid, 7, 1, 2, &create));
    // The same record with format 17, DXT5, succeeds, which shows that the format alone caused the
    // refusal above.
    EXPECT_EQ(0, substanceLinkerHandleCreateOutput(linker, &uid, 17, 1, 2, &create));
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
}

uint32_t g_Previous = 0, g_New = 0, g_Collisions = 0;
void OnCollision(SubstanceLinkerHandle_*, uint32_t type, uint32_t previous, uint32_t fresh)
{
    // Counts collisions of every type but keeps the UIDs only for type 0, which the test expects
    // to be the output's.
    if (type == 0)
    {
        g_Previous = previous;
        g_New = fresh;
    }
    ++g_Collisions;
}

TEST(KitLinker, APackagePushedTwiceRenamesItsCollidingUIDs)
{
    // Globals outlive a test, so they are cleared in case it runs more than once in a process.
    g_Previous = g_New = g_Collisions = 0;
    const std::vector<uint8_t> bytes =
        packagewriter::WritePackage({packagewriter::MakeGraph("g", 1, 2, {Pattern(5, 0, {1, 1, 1, 1}, {})})});
    SubstanceLinkerContext_* context = nullptr;
    SubstanceLinkerHandle_* linker = nullptr;
    ASSERT_EQ(0, substanceLinkerContextInit(&context, 0x10001, 19));
    // Registered on the linker context before the handle is made, so both pushes are covered.
    ASSERT_EQ(0, substanceLinkerContextSetCallback(context, 4, reinterpret_cast<void*>(&OnCollision)));
    ASSERT_EQ(0, substanceLinkerHandleInit(&linker, context));
    ASSERT_EQ(0, substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size()));
    EXPECT_EQ(0u, g_Collisions);
    ASSERT_EQ(0, substanceLinkerHandlePushAssemblyMemory(linker, bytes.data(), bytes.size()));
    EXPECT_EQ(3u, g_Collisions); // two inputs and one output
    // 5 is the output's UID in the package; the second copy must get a different one.
    EXPECT_EQ(5u, g_Previous);
    EXPECT_NE(5u, g_New);
    SubstanceLinkerOutputCreate create{};
    for (uint32_t c = 0; c < 4; ++c)
        create.channels[c] = {g_New, c, 0, 1};
    uint32_t uid = 0;
    // Succeeds only if the renamed output can be found under the UID the callback reported.
    EXPECT_EQ(0, substanceLinkerHandleCreateOutput(linker, &uid, 0, 1, 2, &create));
    // An unknown UID is refused, and so is mode 3 on the next line, since only modes 1 and 2
    // exist.
    EXPECT_NE(0, substanceLinkerHandleSelectOutputs(linker, 1, 12345));
    EXPECT_NE(0, substanceLinkerHandleSelectOutputs(linker, 3, uid));
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
}
} // namespace

namespace
{
// Separate from the fixture's record, because the test below runs without the fixture and
// g_Completed is null there.
std::vector<SubstanceTexture_> g_LinkedResults;
void KeepLinkedResult(SubstanceHandle_* handle, uint32_t index, size_t)
{
    SubstanceTexture_ t{};
    if (substanceHandleGetOutputs(handle, 2, index, 1, &t) == 0)
        g_LinkedResults.push_back(t);
}

// Handles made straight from linked data of the fixture writer.
TEST(KitLinkedData, AHandleFromLinkedDataReadsItsLengthFromTheHeaderAndRefusesBadCounts)
{
    packagewriter::LinkedInput size;
    // The values are base-2 logarithms, so 1 and 1 give a 2 x 2 image.
    size.input = {10, 8, "$outputsize", {1, 1, 0, 0}};
    packagewriter::LinkedInput frozen;
    frozen.input = {11, 4, "$randomseed", {5, 0, 0, 0}};
    frozen.frozen = true;
    packagewriter::LinkedSource solid;
    solid.output.uid = 20;
    solid.output.pattern = packagewriter::kPatternSolid;
    solid.output.colorA[0] = 1.0f;
    solid.output.colorA[3] = 1.0f;
    // Sources refer to inputs by UID; 10 is the size input above.
    solid.sizeInput = 10;
    packagewriter::LinkedOutput output;
    output.uid = 30;
    for (int c = 0; c < 4; ++c)
        output.channelSource[c] = 20;
    // Blue from the red channel, inverted alpha from the alpha channel.
    output.channel[2] = 0;
    // A range from 1 down to 0 inverts the channel: the source alpha of 1 comes out as 0. It takes
    // effect only with applyRanges set.
    output.rangeMin[3] = 1.0f;
    output.rangeMax[3] = 0.0f;
    output.applyRanges = 1;
    const std::vector<uint8_t> bytes = packagewriter::WriteLinkedData({size, frozen}, {solid}, {output});

    SubstanceContext_* context = nullptr;
    ASSERT_EQ(0, substanceContextInitImpl(&context, nullptr, 0x10004, 0));
    ASSERT_EQ(0, substanceContextSetCallback(context, 2, reinterpret_cast<void*>(&KeepLinkedResult)));
    SubstanceHandle_* handle = nullptr;
    ASSERT_EQ(0, substanceHandleInit(&handle, context, bytes.data(), 0, nullptr));
    // The frozen seed is not described.
    SubstanceInputDesc_ desc{};
    EXPECT_EQ(0, substanceHandleGetInputDesc(handle, 0, &desc));
    // The data holds two inputs but one is frozen, so index 1 is already past the end.
    EXPECT_NE(0, substanceHandleGetInputDesc(handle, 1, &desc));
    const uint32_t uid = 30;
    // Cleared before the start, because the callback appends to a global.
    g_LinkedResults.clear();
    ASSERT_EQ(0, substanceHandlePushOutputs(handle, 2, &uid, 1, 0));
    ASSERT_EQ(0, substanceHandleStart(handle, 0));
    ASSERT_EQ(1u, g_LinkedResults.size());
    const uint8_t* p = static_cast<const uint8_t*>(g_LinkedResults[0].buffer);
    EXPECT_EQ(2, g_LinkedResults[0].level0Width);
    EXPECT_EQ(255, p[0]);
    // Blue repeats the source's red of 1 through the remapped channel.
    EXPECT_EQ(255, p[2]);
    EXPECT_EQ(0, p[3]);
    // The callback took ownership of the buffer, so it is freed here and not by the handle.
    std::free(g_LinkedResults[0].buffer);
    substanceHandleRelease(handle);

    std::vector<uint8_t> counted = bytes;
    // Offset 8 follows the magic and length. 255 inputs of at least 32 bytes would need 8160
    // bytes.
    counted[8] = 0xFF; // an input count beyond the bytes
    EXPECT_NE(0, substanceHandleInit(&handle, context, counted.data(), counted.size(), nullptr));
    std::vector<uint8_t> longer = bytes;
    // The size passed stays the real one, so the header no longer matches it.
    longer[4] = static_cast<uint8_t>(longer[4] + 4); // a length header past the bytes given
    EXPECT_NE(0, substanceHandleInit(&handle, context, longer.data(), longer.size(), nullptr));
    substanceContextRelease(context);
}
} // namespace
