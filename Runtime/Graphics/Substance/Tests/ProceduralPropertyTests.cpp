// The script-facing properties of procedural materials: typed getters and
// queued setters by name, image inputs, budgets and the state of generation.
#include "Testing/SubstanceTestSupport.h"

#include <cmath>
#include <limits>

using namespace substancefixture;

namespace
{
// Drives the typed getters and setters on two kinds of material. One that has not been packed has
// no kit handle, and its setters write to the input record at once. A packed one only queues the
// value, and a rebuild has to take it through the threaded update, which generates, and the main
// update, which integrates, before the getter shows it. The tests follow this path by the sizes of
// the system's pending, processing and integration queues, so the order of the update calls
// matters.
class PropertyTest : public ::testing::Test
{
protected:
    SubstanceFixture fixture;
    ScopedSubstanceSystem scoped{false};
    UploadDeviceScope device;
    SubstanceSystem& system() { return *scoped.system; }

    // The fixture's graph with an enumeration "mode" (items 1, 2, 3) and a
    // switch "flag".
    static packagewriter::Graph Graph()
    {
        // Wall passes this graph to the package and to the material alike, so the inputs of both
        // agree. New inputs go at the end: one test relies on "flag" being the last.
        packagewriter::Graph graph = WallGraph("wall");
        graph.inputs.push_back({106, 4, "mode", {2, 0, 0, 0}});
        graph.inputs.push_back({107, 0, "flag", {0, 0, 0, 0}});
        return graph;
    }
    ProceduralMaterial& Wall()
    {
        SubstanceArchive& package = fixture.Package({Graph()});
        ProceduralMaterial& material = fixture.Material(package, Graph(), {kSolidUID, kCheckerUID});
        SubstanceInput* mode = material.FindSubstanceInput("mode");
        // The graph entry holds just a number; the enumeration type and the items are put on the
        // record by hand.
        mode->type = kSubstanceInputTypeEnumeration;
        // A fraction on purpose: matching an item has to cut 2.9 to 2 first.
        mode->value.scalar[0] = 2.9f;
        mode->enumValues = {{1, "one"}, {2, "two"}, {3, "three"}};
        return material;
    }
    // Packed and generated once: it has a kit handle and is idle.
    ProceduralMaterial& LinkedWall()
    {
        ProceduralMaterial& material = Wall();
        PackBatch({&material});
        // An EXPECT, because a gtest ASSERT returns from the function without a value and does not
        // compile in one that returns a reference.
        EXPECT_NE(nullptr, material.GetSubstanceHandle());
        return material;
    }
};

TEST_F(PropertyTest, EnumValuesAreMatchedByTheirTruncatedValueAndSaturate)
{
    ProceduralMaterial& material = Wall();
    // The getter gives the item's index, not its value: value 2 is the second item, so the result
    // is 1.
    EXPECT_EQ(1, material.GetSubstanceEnum("mode")); // 2.9 reads as item value 2
    struct Case
    {
        float value;
        int expected;
    };
    // 3 is the third item, index 2. The others become 0 or an end of the int range, which no item
    // here has, so they give -1.
    const Case cases[] = {{3.0f, 2}, {0.0f, -1}, {std::numeric_limits<float>::quiet_NaN(), -1}, {1e30f, -1}, {-1e30f, -1}};
    for (const Case& c : cases)
    {
        material.FindSubstanceInput("mode")->value.scalar[0] = c.value;
        EXPECT_EQ(c.expected, material.GetSubstanceEnum("mode")) << c.value;
    }
    // NaN reads as 0 and 1e30 as the largest int: items of those values match.
    material.FindSubstanceInput("mode")->enumValues = {{0, "zero"}, {std::numeric_limits<int32_t>::max(), "max"}};
    material.FindSubstanceInput("mode")->value.scalar[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(0, material.GetSubstanceEnum("mode"));
    material.FindSubstanceInput("mode")->value.scalar[0] = 1e30f;
    // 1e30 saturates to 2147483647, the value of the second item, hence index 1.
    EXPECT_EQ(1, material.GetSubstanceEnum("mode"));
    EXPECT_EQ(-1, material.GetSubstanceEnum("nothing"));
}

TEST_F(PropertyTest, SettersOutOfRangeOrOnUnknownNamesChangeNothing)
{
    ProceduralMaterial& material = LinkedWall();
    // With three items the valid indexes are 0 to 2; -1 and 3 lie just outside on either side.
    material.SetSubstanceEnum("mode", -1);
    material.SetSubstanceEnum("mode", 3);
    material.SetSubstanceFloat("nothing", 1.0f);
    EXPECT_EQ(0u, system().GetPendingInputsSizeForTesting());
    material.SetSubstanceEnum("mode", 2);
    // Index 2 is turned into the item's value before it is queued, so the queue holds 3 and not 2.
    EXPECT_EQ(3.0f, system().GetQueuedInputsForTesting(&material, true).at("mode").scalar[0]);
}

TEST_F(PropertyTest, AValueReachesTheRecordOnlyThroughAGeneration)
{
    ProceduralMaterial& material = LinkedWall();
    // Without a rebuild in the same frame the queued value is dropped.
    material.SetSubstanceBoolean("flag", true);
    EXPECT_FALSE(material.GetSubstanceBoolean("flag"));
    // One full round of updates: with no rebuild requested the value must not turn up late either.
    system().Update(false);
    system().UpdateThreaded();
    system().Update(false);
    EXPECT_FALSE(material.GetSubstanceBoolean("flag"));

    // With one, the generation applies it.
    material.SetSubstanceBoolean("flag", true);
    material.RebuildTextures();
    // The rebuild is only a request; until the updates below have run, the getter still gives the
    // old value.
    EXPECT_FALSE(material.GetSubstanceBoolean("flag"));
    EXPECT_TRUE(material.IsProcessing());
    // The order is fixed: this generates the result and the main update then integrates it. The
    // material counts as processing until both are done.
    system().UpdateThreaded();
    system().Update(false);
    EXPECT_TRUE(material.GetSubstanceBoolean("flag"));
    EXPECT_FALSE(material.IsProcessing());
}

TEST_F(PropertyTest, SettersOfAMaterialWithoutKitHandleApplyAtOnceAndClamp)
{
    ProceduralMaterial& material = Wall();
    ASSERT_EQ(nullptr, material.GetSubstanceHandle());
    // Set first, so that the checks can tell an ordinary setter, which leaves the flag alone, from
    // a change of the output size, which clears it.
    material.SetFlag(kProceduralConstSizeAndSeed);
    material.SetSubstanceFloat("flag", 0.75f);
    EXPECT_FLOAT_EQ(0.75f, material.GetSubstanceFloat("flag"));
    EXPECT_TRUE(material.HasFlag(kProceduralConstSizeAndSeed));
    material.SetSubstanceEnum("mode", 0);
    // Index 0 is stored as the item value 1 and found again as index 0.
    EXPECT_EQ(0, material.GetSubstanceEnum("mode"));
    // An integer input is rounded when applied.
    material.SetSubstanceFloat("scale", 2.6f);
    EXPECT_FLOAT_EQ(3.0f, material.GetSubstanceFloat("scale"));
    // A new size frees size and seed and marks every input for a push.
    material.SetSubstanceVector("$outputsize", Vector4f{3.0f, 3.0f, 0.0f, 0.0f});
    EXPECT_FALSE(material.HasFlag(kProceduralConstSizeAndSeed));
    // "tint" was not set in this test, so its mark shows that a new size reaches the other inputs
    // too.
    EXPECT_NE(0u, material.FindSubstanceInput("tint")->flags & kSubstanceInputNeedsPush);
}

TEST_F(PropertyTest, NamesMatchOnlyWhenEqualInLengthAndEveryByte)
{
    ProceduralMaterial& material = Wall();
    // Lengths around the eight-byte words the lookup compares.
    const std::vector<std::string> names = {
        "a", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghijklmnop", "abcdefghijklmnopq", std::string(40, 'z')};
    for (const std::string& name : names)
    {
        SubstanceInput input;
        input.name = name.c_str();
        material.GetSubstanceInputs().push_back(input);
    }
    // All names are added before the first lookup, so those with a common beginning compete:
    // "abcdefg" must not be taken for "abcdefgh".
    for (const std::string& name : names)
    {
        const SubstanceInput* found = material.FindSubstanceInput(name);
        ASSERT_NE(nullptr, found) << name;
        EXPECT_EQ(name, std::string(found->name.c_str())) << name;
        // Flipping 0x20 turns a lower-case letter into its capital. One changed byte at each
        // position shows that none is left out of the comparison, the tail beyond the last full
        // word included.
        for (size_t i = 0; i < name.size(); ++i)
        {
            std::string altered = name;
            altered[i] = static_cast<char>(altered[i] ^ 0x20);
            EXPECT_FALSE(material.HasSubstanceProperty(altered)) << altered;
        }
        // One byte more and one byte less. For "a" the shortened name is the empty string, which
        // must not match either.
        EXPECT_FALSE(material.HasSubstanceProperty(name + "x")) << name;
        EXPECT_FALSE(material.HasSubstanceProperty(name.substr(1))) << name;
    }
}

TEST_F(PropertyTest, GettersOfUnknownNamesGiveZeroValues)
{
    ProceduralMaterial& material = Wall();
    EXPECT_FALSE(material.HasSubstanceProperty("nothing"));
    EXPECT_TRUE(material.HasSubstanceProperty("tint"));
    EXPECT_FALSE(material.GetSubstanceBoolean("nothing"));
    EXPECT_EQ(0.0f, material.GetSubstanceFloat("nothing"));
    const Vector4f v = material.GetSubstanceVector("nothing");
    EXPECT_EQ(0.0f, v.x + v.y + v.z + v.w);
    const ColorRGBAf tint = material.GetSubstanceColor("tint");
    EXPECT_EQ(1.0f, tint.r);
    EXPECT_EQ(1.0f, tint.a);
    EXPECT_EQ(nullptr, material.GetSubstanceTexture("nothing"));
    // "tint" exists but is not a texture input, so it gives null just as an unknown name does.
    EXPECT_EQ(nullptr, material.GetSubstanceTexture("tint"));
    EXPECT_FALSE(material.IsSubstancePropertyCached("nothing"));
    const std::vector<std::string> names = material.GetSubstanceProperties();
    ASSERT_FALSE(names.empty());
    // The names come in the order of the inputs: the first of the fixture's graph, and the one
    // that Graph adds last.
    EXPECT_EQ("$outputsize", names.front());
    EXPECT_EQ("flag", names.back());
}

TEST_F(PropertyTest, ATextureGoesOnlyToTextureTypedInputsAndTheirSlot)
{
    SubstanceArchive& package = fixture.Package({ImageGraph("wall", 0)});
    ProceduralMaterial& material = fixture.Material(package, ImageGraph("wall", 0), {kSolidUID});
    material.FindSubstanceInput("picture")->type = kSubstanceInputTypeTexture;
    // Generating first gives the material its kit handle, so a later set queues the value instead
    // of applying it.
    GenerateNow(system(), material);
    Texture2D& picture = fixture.Picture(1, 1, {ColorRGBA32(9, 9, 9, 9)});

    material.SetSubstanceTexture("tint", &picture); // not a texture input
    material.SetSubstanceTexture("nothing", &picture);
    // A refused texture must leave both places alone, the slot and the queue of pending values.
    EXPECT_EQ(nullptr, material.GetTextureInputs()[0].sourceTexture);
    EXPECT_EQ(0u, system().GetPendingInputsSizeForTesting());

    material.SetSubstanceTexture("picture", &picture);
    EXPECT_EQ(&picture, material.GetTextureInputs()[0].sourceTexture); // at once
    EXPECT_EQ(picture.GetInstanceID(),
              system().GetQueuedInputsForTesting(&material, true).at("picture").texture.GetInstanceID()); // the value later
}

TEST_F(PropertyTest, TheCacheSizeReadsBackTheWorkStep)
{
    ProceduralMaterial& material = Wall();
    // The two getters differ: the sleep budget returns the step as given, while this one returns
    // the work step. Steps 0 to 3 read as 1, 2, 3, 3, and both 4 and 5 read as 0.
    const int expected[] = {1, 2, 3, 3, 0, 0};
    for (int step = 0; step < 6; ++step)
    {
        material.SetProceduralMemoryBudget(step);
        EXPECT_EQ(expected[step], material.GetProceduralMemoryBudget()) << step;
        EXPECT_EQ(step, material.GetProceduralMemorySleepBudget());
    }
}

TEST_F(PropertyTest, ClearCacheDropsTheMarksAndQueuesTheMaterial)
{
    ProceduralMaterial& material = LinkedWall();
    material.CacheSubstanceProperty("tint", true);
    EXPECT_TRUE(material.IsSubstancePropertyCached("tint"));
    material.ClearCache();
    EXPECT_FALSE(material.IsSubstancePropertyCached("tint"));
    EXPECT_TRUE(material.HasFlag(kProceduralReleaseAfterGeneration));
    EXPECT_EQ(1u, system().GetProcessingQueueSizeForTesting());
}

TEST_F(PropertyTest, StopProcessingDropsOnlyTheQueuedGenerations)
{
    ProceduralMaterial& queued = LinkedWall();
    ProceduralMaterial& finished = LinkedWall();
    // This one is generated before the other is requested, which leaves one material in each
    // queue.
    finished.RebuildTextures();
    system().UpdateThreaded(); // generated, waiting for upload
    queued.RebuildTextures();
    ASSERT_EQ(1u, system().GetProcessingQueueSizeForTesting());
    ASSERT_EQ(1u, system().GetIntegrationQueueSizeForTesting());
    ProceduralMaterial::StopProcessing(false);
    EXPECT_EQ(0u, system().GetProcessingQueueSizeForTesting());
    EXPECT_EQ(1u, system().GetIntegrationQueueSizeForTesting());
    // Its result still waits for integration, so it stays busy after the stop; the closing Update
    // finishes it.
    EXPECT_TRUE(finished.IsProcessing());
    EXPECT_FALSE(queued.IsProcessing());
    system().Update(false);
}

TEST_F(PropertyTest, TheFieldBackedPropertiesReadAndWriteTheirFields)
{
    ProceduralMaterial& material = Wall();
    material.SetLoadingBehavior(kProceduralLoadNotQueuedCached);
    EXPECT_FALSE(material.IsLoadTimeGenerated());
    material.SetFlag(kProceduralAnimated);
    // The loading behaviour still says not queued; the animated flag alone is enough for a yes.
    EXPECT_TRUE(material.IsLoadTimeGenerated());
    material.SetLoadTimeGenerated(false);
    // The setter replaces the whole behaviour, so the cached variant set above is lost. The field
    // is read directly because the animated flag is still set.
    EXPECT_EQ(kProceduralLoadNotQueued, material.GetLoadingBehavior());
    material.SetLoadTimeGenerated(true);
    EXPECT_EQ(kProceduralLoadQueued, material.GetLoadingBehavior());
    material.SetReadable(true);
    EXPECT_TRUE(material.HasFlag(kProceduralReadable));
    material.SetReadable(false);
    EXPECT_FALSE(material.IsReadable());
    ProceduralMaterial::SetProceduralProcessorUsage(2);
    EXPECT_EQ(2, ProceduralMaterial::GetProceduralProcessorUsage());
}
} // namespace
