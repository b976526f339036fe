// Packing batches of materials into shared kit handles: one push per package
// unless a prototype repeats, colliding UIDs renamed, frozen size and seed,
// the materials marked broken by each failure, linked data kept in the package.
#include <gtest/gtest.h>

#include "Runtime/Graphics/Substance/ProceduralLinker.h"
#include "Testing/SubstanceTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using namespace substancefixture;

class PackingTest : public ::testing::Test
{
protected:
    void SetUp() override { substanceKitTestReset(); }
    void TearDown() override { substanceKitTestReset(); }

    UploadDeviceScope devices;
    ScopedSubstanceSystem scope{false};
    SubstanceFixture fixture;
};

TEST_F(PackingTest, TwoPrototypesOfOnePackagePushItOnceAndShareOneHandle)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall"), WallGraph("floor")});
    ProceduralMaterial& wall = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    ProceduralMaterial& floor = fixture.Material(package, WallGraph("floor"), {kCheckerUID});
    PackBatch({&wall, &floor});
    EXPECT_EQ(1, substanceKitTestCallCount("substanceLinkerHandlePushAssemblyMemory"));
    ASSERT_NE(nullptr, wall.GetSubstanceData());
    EXPECT_EQ(wall.GetSubstanceData(), floor.GetSubstanceData());
    EXPECT_EQ(2, wall.GetSubstanceData()->refCount);
    EXPECT_FALSE(package.m_LinkerPushed);
    EXPECT_TRUE(package.m_PushedPrototypes.empty());
}

TEST_F(PackingTest, TheSamePrototypeTwicePushesTwiceAndRenamesTheCollidingUIDs)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& first = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    ProceduralMaterial& second = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    PackBatch({&first, &second});
    EXPECT_EQ(2, substanceKitTestCallCount("substanceLinkerHandlePushAssemblyMemory"));
    ASSERT_NE(nullptr, second.GetSubstanceData());
    EXPECT_FALSE(first.HasFlag(kProceduralBroken));
    EXPECT_FALSE(second.HasFlag(kProceduralBroken));
    // The second instance's tint input got a new identifier in the handle.
    EXPECT_NE(first.FindSubstanceInput("tint")->linkedIdentifier, second.FindSubstanceInput("tint")->linkedIdentifier);
    EXPECT_EQ(kTintUID, second.FindSubstanceInput("tint")->internalIdentifier);

    // Both generate, each with its own tint.
    SubstanceValue green = Value(0, 1, 0, 1);
    scope.system->QueueInput(&second, "tint", green);
    GenerateNow(*scope.system, first);
    GenerateNow(*scope.system, second);
    ProceduralTexture* a = first.GetTexturePointers()[0];
    ProceduralTexture* b = second.GetTexturePointers()[0];
    EXPECT_EQ(kProceduralTextureGenerated, a->GetUploadState());
    EXPECT_EQ(kProceduralTextureGenerated, b->GetUploadState());
}

TEST_F(PackingTest, BakedOnlyMaterialsGetNoHandleAndNoMark)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& baked = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    baked.SetLoadingBehavior(kProceduralLoadBakedOnly);
    PackBatch({&baked});
    EXPECT_EQ(nullptr, baked.GetSubstanceData());
    EXPECT_FALSE(baked.HasFlag(kProceduralBroken));
}

TEST_F(PackingTest, AFrozenOutputSizeIsAcceptedWithoutAnIndex)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    material.SetFlag(kProceduralConstSizeAndSeed);
    PackBatch({&material});
    EXPECT_EQ(2, substanceKitTestCallCount("substanceLinkerConstifyInput"));
    ASSERT_NE(nullptr, material.GetSubstanceData());
    EXPECT_FALSE(material.HasFlag(kProceduralBroken));
    EXPECT_EQ(0xFFFFFFFFu, material.FindSubstanceInput("$outputsize")->internalIndex);
    EXPECT_NE(0xFFFFFFFFu, material.FindSubstanceInput("tint")->internalIndex);
}

TEST_F(PackingTest, AFailedSelectionMarksOnlyThatMaterial)
{
    SubstanceArchive& package = fixture.Package({WallGraph("a"), WallGraph("b"), WallGraph("c")});
    ProceduralMaterial& a = fixture.Material(package, WallGraph("a"), {kSolidUID});
    ProceduralMaterial& b = fixture.Material(package, WallGraph("b"), {kSolidUID});
    ProceduralMaterial& c = fixture.Material(package, WallGraph("c"), {kSolidUID});
    // Selection runs from the last material to the first: the clearing call,
    // then c, then b.
    substanceKitTestFailCall("substanceLinkerHandleSelectOutputs", 3, false);
    LogCapture log;
    PackBatch({&a, &b, &c});
    EXPECT_FALSE(a.HasFlag(kProceduralBroken));
    EXPECT_TRUE(b.HasFlag(kProceduralBroken));
    EXPECT_FALSE(c.HasFlag(kProceduralBroken));
    EXPECT_EQ(a.GetSubstanceData(), c.GetSubstanceData());
    ASSERT_NE(nullptr, a.GetSubstanceData());
    EXPECT_EQ(2, a.GetSubstanceData()->refCount);
    EXPECT_EQ(nullptr, b.GetSubstanceData());
    EXPECT_EQ(1, log.Count("Failed to pack substance (Substance_Linker_Select_Select, 3)"));
}

TEST_F(PackingTest, ASinglePackageBackedMaterialLinksOnlyOnce)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    material.SetFlag(kProceduralLinkedDataInPackage);
    PackBatch({&material});
    ASSERT_NE(nullptr, material.GetSubstanceData());
    EXPECT_TRUE(package.IsCloneDataAvailable(material.GetPrototypeName()));
    EXPECT_EQ(package.GetLinkedBinaryData(material.GetPrototypeName()), material.GetSubstanceData()->linkedData);
    material.Clean();
    PackBatch({&material});
    EXPECT_EQ(1, substanceKitTestCallCount("substanceLinkerHandleLink"));
    ASSERT_NE(nullptr, material.GetSubstanceData());
    EXPECT_EQ(package.GetLinkedBinaryData(material.GetPrototypeName()), material.GetSubstanceData()->linkedData);
    // The handle made from the stored copy with size 0 works.
    GenerateNow(*scope.system, material);
    EXPECT_EQ(kProceduralTextureGenerated, material.GetTexturePointers()[0]->GetUploadState());
}

// Each failure of the run: its message and which materials are marked.
struct FailureCase
{
    const char* call;
    int nth;
    const char* message;
    bool allBroken;
};

class PackingFailureTest : public PackingTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(PackingFailureTest, MarksTheMaterialsAndLeavesNothingPushed)
{
    const FailureCase& c = GetParam();
    SubstanceArchive& package = fixture.Package({WallGraph("a"), WallGraph("b")});
    ProceduralMaterial& a = fixture.Material(package, WallGraph("a"), {kSolidUID});
    ProceduralMaterial& b = fixture.Material(package, WallGraph("b"), {kSolidUID});
    substanceKitTestFailCall(c.call, c.nth, false);
    LogCapture log;
    PackBatch({&a, &b});
    EXPECT_EQ(1, log.Count(c.message)) << c.call;
    EXPECT_TRUE(a.HasFlag(kProceduralBroken));
    EXPECT_EQ(c.allBroken, b.HasFlag(kProceduralBroken));
    EXPECT_FALSE(package.m_LinkerPushed);
    EXPECT_TRUE(package.m_PushedPrototypes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PackingFailureTest,
    ::testing::Values(FailureCase{"substanceLinkerContextInit", 1, "Failed to initialize substance linker", true},
                      FailureCase{"substanceLinkerHandlePushAssemblyMemory", 1,
                                  "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", false},
                      FailureCase{"substanceLinkerHandleCreateOutput", 1, "Failed to pack substance (ShuffleOutputs, 3)", false},
                      FailureCase{"substanceLinkerHandleSelectOutputs", 1, "Failed to pack substances (substanceLinkerHandleSelectOutputs)",
                                  true},
                      FailureCase{"substanceLinkerHandleLink", 1, "Failed to pack substances (substanceLinkerHandleLink)", true},
                      FailureCase{"substanceHandleInit", 1, "Failed to pack substances (substanceHandleInit)", true}));

TEST_F(PackingTest, AnInputMissingFromTheHandleBreaksOnlyItsMaterial)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    SubstanceInput stray;
    stray.name = "stray";
    stray.internalIdentifier = 999;
    material.GetSubstanceInputs().push_back(stray);
    LogCapture log;
    PackBatch({&material});
    EXPECT_TRUE(material.HasFlag(kProceduralBroken));
    EXPECT_EQ(nullptr, material.GetSubstanceData());
    EXPECT_EQ(1, log.Count("Failed to pack substances (SubstanceInputDesc)"));
}

TEST_F(PackingTest, InputIdentifiersMissingFromDataAreRecovered)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    std::vector<SubstanceInput>& inputs = material.GetSubstanceInputs();
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        inputs[i].internalIdentifier = 0;
        inputs[i].internalIndex = static_cast<uint32_t>(i);
    }
    PackBatch({&material});
    EXPECT_FALSE(material.HasFlag(kProceduralBroken));
    EXPECT_EQ(kTintUID, material.FindSubstanceInput("tint")->internalIdentifier);
}

// The channels of the output-creation record by usage mode and alpha source.
TEST_F(PackingTest, OutputCreationRecordsFollowTheUsageModeAndAlphaSource)
{
    ProceduralTexture& texture = fixture.Texture(7, 1);
    SubstanceLinkerOutputCreate normal = BuildOutputCreate(texture);
    EXPECT_EQ(0u, normal.applyRanges);
    for (uint32_t c = 0; c < 4; ++c)
    {
        EXPECT_EQ(7u, normal.channels[c].outputUID);
        EXPECT_EQ(c, normal.channels[c].channel);
    }
    texture.SetAlphaSource(1);
    texture.SetAlphaSourceUID((uint64_t(9) << 32) | 9);
    texture.SetAlphaSourceIsInverted(true);
    SubstanceLinkerOutputCreate alpha = BuildOutputCreate(texture);
    EXPECT_EQ(9u, alpha.channels[3].outputUID);
    EXPECT_EQ(0u, alpha.channels[3].channel); // grayscale source
    EXPECT_EQ(1u, alpha.applyRanges);
    EXPECT_EQ(1.0f, alpha.channels[3].rangeMin);
    EXPECT_EQ(0.0f, alpha.channels[3].rangeMax);
    texture.SetUsageModeNoDirtyNoApply(static_cast<TextureUsageMode>(3));
    SubstanceLinkerOutputCreate normalMap = BuildOutputCreate(texture);
    EXPECT_EQ(1u, normalMap.channels[0].channel);
    EXPECT_EQ(1.0f, normalMap.channels[0].rangeMin);
    EXPECT_EQ(0u, normalMap.channels[3].channel);

    struct
    {
        int format, code;
    } codes[] = {{10, 1}, {12, 17}, {32, 7}, {33, 7}, {34, 11}, {4, 0}, {5, 0}};
    for (const auto& c : codes)
        EXPECT_EQ(c.code, GetSubstanceOutputFormatCode(static_cast<TextureFormat>(c.format))) << c.format;
}
} // namespace
