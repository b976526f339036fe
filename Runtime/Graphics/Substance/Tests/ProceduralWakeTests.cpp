// Waking loaded materials, clones for renderers, animation steps, rebuild
// requests and the reload of every material when textures are rebuilt.
#include "Testing/SubstanceTestSupport.h"

#include "Runtime/Graphics/Texture.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using namespace substancefixture;

namespace
{
class WakeTest : public ::testing::Test
{
protected:
    SubstanceFixture fixture;
    ScopedSubstanceSystem scoped{false};
    UploadDeviceScope device;
    SubstanceSystem& system() { return *scoped.system; }

    // A reference to an object that no longer exists.
    template <class T> PPtr<T> Missing(T& object)
    {
        PPtr<T> reference(&object);
        fixture.Forget(object);
        DestroySingleObject(&object);
        return reference;
    }
};

TEST_F(WakeTest, WakingResolvesWhatItCanAndMarksWhatIsMissing)
{
    struct Case
    {
        const char* what;
        int outputs;
        bool dropPackage;
        int loadingBehavior;
        int missingTexture; // index, or -1
        bool broken;
        size_t queued;
    };
    const Case cases[] = {
        {"complete", 3, false, kProceduralLoadQueued, -1, false, 1},
        {"no textures", 0, false, kProceduralLoadQueued, -1, true, 0},
        {"missing package", 1, true, kProceduralLoadQueued, -1, true, 0},
        {"missing package, baked only", 1, true, kProceduralLoadBakedOnly, -1, false, 1},
        {"second of three textures missing", 3, false, kProceduralLoadQueued, 1, true, 0},
        {"not queued at load", 1, false, kProceduralLoadNotQueued, -1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SubstanceArchive& package = fixture.Package({WallGraph("wall")});
        std::vector<uint32_t> outputs;
        for (int i = 0; i < c.outputs; ++i)
            outputs.push_back(i % 2 == 0 ? kSolidUID : kCheckerUID);
        ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), outputs);
        material.ClearFlag(kProceduralBroken);
        material.SetLoadingBehavior(c.loadingBehavior);
        material.GetTexturePointers().clear();
        if (c.dropPackage)
        {
            SubstanceArchive& gone = fixture.Package({WallGraph("wall")}, "gone");
            material.SetSubstancePackage(&gone);
            Missing(gone);
        }
        if (c.missingTexture >= 0)
            Missing(*static_cast<ProceduralTexture*>(material.GetTextures()[c.missingTexture]));
        const size_t before = system().GetLoadingQueueSizeForTesting();

        material.AwakeFromLoad(kDefaultAwakeFromLoad);

        EXPECT_EQ(c.broken, material.HasFlag(kProceduralBroken));
        EXPECT_EQ(c.queued, system().GetLoadingQueueSizeForTesting() - before);
        if (c.dropPackage)
        {
            EXPECT_EQ(0, material.GetSubstancePackagePPtr().GetInstanceID());
            EXPECT_EQ(nullptr, material.GetSubstancePackage());
        }
        if (c.missingTexture == 1)
        {
            ASSERT_EQ(3u, material.GetTexturePointers().size());
            EXPECT_NE(nullptr, material.GetTexturePointers()[0]);
            EXPECT_EQ(0, material.GetTextures()[1].GetInstanceID());
            EXPECT_EQ(nullptr, material.GetTexturePointers()[2]);
            EXPECT_NE(0, material.GetTextures()[2].GetInstanceID());
        }
        if (!c.broken && c.outputs > 0)
        {
            EXPECT_EQ(&material, material.GetTexturePointers()[0]->GetOwner());
        }
        system().ClearProcessingQueue();
        system().NotifySubstanceDestruction(&material);
    }
}

TEST_F(WakeTest, APackageReferenceNamingAnotherClassIsAMissingPackage)
{
    // The stored package reference edited to name the material's own
    // texture, as a one-word edit of loaded data does.
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    const int textureID = material.GetTextures()[0].GetInstanceID();
    dynamic_array<UInt8> bytes = WriteObjectToBytes(material);
    const SInt32 packageWord[3] = {package.GetInstanceID(), 0, 0};
    int found = 0;
    for (size_t at = 0; at + sizeof(packageWord) <= bytes.size(); ++at)
    {
        if (std::memcmp(bytes.data() + at, packageWord, sizeof(packageWord)) == 0)
        {
            std::memcpy(bytes.data() + at, &textureID, sizeof(textureID));
            ++found;
        }
    }
    ASSERT_EQ(1, found);
    ReadObjectFromBytes(material, bytes);
    ASSERT_EQ(textureID, material.GetSubstancePackagePPtr().GetInstanceID());
    LogCapture log;
    material.ClearFlag(kProceduralBroken);
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(material.HasFlag(kProceduralBroken));
    EXPECT_EQ(0, material.GetSubstancePackagePPtr().GetInstanceID());
    EXPECT_EQ(nullptr, material.GetSubstancePackage());
    EXPECT_EQ(1, log.Count("A reference to class SubstanceArchive names 'output'", LogCapture::kAnyType));
    EXPECT_EQ(1, log.Count("of class ProceduralTexture: it is taken as none", LogCapture::kAnyType));
    EXPECT_EQ(1u, log.Errors().size());
    system().ClearProcessingQueue();
    system().NotifySubstanceDestruction(&material);
}

TEST_F(WakeTest, AMissingImageTextureLeavesItsSlotWithoutSource)
{
    SubstanceArchive& package = fixture.Package({ImageGraph("wall", 0)});
    ProceduralMaterial& material = fixture.Material(package, ImageGraph("wall", 0), {kSolidUID});
    SubstanceInput* picture = material.FindSubstanceInput("picture");
    ASSERT_NE(nullptr, picture);
    Texture2D& present = fixture.Picture(1, 1, {ColorRGBA32(1, 2, 3, 4)});
    picture->value.texture = &present;
    material.AwakeDependencies(false);
    ASSERT_EQ(1u, material.GetTextureInputs().size());
    EXPECT_EQ(&present, material.GetTextureInputs()[0].sourceTexture);
    EXPECT_NE(nullptr, material.GetTextureInputs()[0].inputDesc);

    picture->value.texture = Missing(fixture.Picture(1, 1, {ColorRGBA32(1, 2, 3, 4)}));
    material.AwakeDependencies(false);
    ASSERT_EQ(1u, material.GetTextureInputs().size()); // the slot is reused, not appended
    EXPECT_EQ(nullptr, material.GetTextureInputs()[0].sourceTexture);
    EXPECT_EQ(0, picture->value.texture.GetInstanceID());
}

TEST_F(WakeTest, AlphaSourcesGetThePackageHalfOfTheirSourcesUID)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID, kCheckerUID, kSolidUID});
    std::vector<ProceduralTexture*>& textures = material.GetTexturePointers();
    textures[0]->SetOutputType(3);
    textures[0]->SetSubstanceTextureUID(0x0000000700000001ull);
    textures[1]->SetOutputType(5);
    textures[1]->SetAlphaSource(3);
    textures[1]->SetAlphaSourceUID(0x2A); // lower half only: completed
    textures[2]->SetAlphaSource(5);
    textures[2]->SetAlphaSourceUID(0x0000000900000011ull); // already complete: kept
    material.FixAlphaSourcesUIDs();
    EXPECT_EQ(0x000000070000002Aull, textures[1]->GetAlphaSourceUID());
    EXPECT_EQ(0x0000000900000011ull, textures[2]->GetAlphaSourceUID());
    EXPECT_EQ(0u, textures[0]->GetAlphaSourceUID()); // no alpha source
}

TEST_F(WakeTest, AnimationStepsWhenTheRateHasPassedOrTimeWentBack)
{
    packagewriter::Graph graph = WallGraph("wall");
    graph.inputs.push_back({105, 0, "$time", {0, 0, 0, 0}});
    SubstanceArchive& package = fixture.Package({graph});
    ProceduralMaterial& material = fixture.Material(package, graph, {kSolidUID});
    ASSERT_EQ(42, material.GetAnimationUpdateRate());
    material.UpdateAnimation(1.0f);
    ASSERT_FLOAT_EQ(1.0f, material.GetLastAnimationTime());
    struct Step
    {
        float time;
        float last;
    };
    // Each call from the state the previous one left.
    for (const Step& s : {Step{1.03f, 1.0f}, Step{1.05f, 1.05f}, Step{0.5f, 0.5f}})
    {
        material.UpdateAnimation(s.time);
        EXPECT_FLOAT_EQ(s.last, material.GetLastAnimationTime()) << s.time;
        // Without a kit handle the value reaches the record at once.
        EXPECT_FLOAT_EQ(s.last, material.GetSubstanceFloat("$time")) << s.time;
    }
    EXPECT_EQ(1u, system().GetLoadingQueueSizeForTesting());

    material.SetAnimationUpdateRate(0);
    material.UpdateAnimation(100.0f);
    material.UpdateAnimation(0.0f);
    EXPECT_FLOAT_EQ(0.5f, material.GetLastAnimationTime());
}

TEST_F(WakeTest, AnimatedMaterialsAreRegisteredAtWakeUpButTheirClonesAreNot)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& source = fixture.Material(package, WallGraph("wall"), {kSolidUID, kCheckerUID});
    source.SetFlag(kProceduralAnimated | kProceduralConstSizeAndSeed | kProceduralGenerationRequested);
    source.SetLoadingBehavior(kProceduralLoadNotQueued);
    source.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(system().IsAnimatedForTesting(&source));

    ProceduralMaterial* clone = source.Clone();
    fixture.Adopt(*clone);
    const uint32_t flags = clone->GetFlags();
    EXPECT_EQ(0x88u, flags & 0x88u);
    EXPECT_EQ(0u, flags & (kProceduralConstSizeAndSeed | kProceduralBroken));
    EXPECT_NE(0u, flags & kProceduralGenerationRequested); // the rest is kept
    EXPECT_NE(0u, flags & kProceduralAnimated);
    EXPECT_FALSE(system().IsAnimatedForTesting(clone));
    EXPECT_EQ(0u, system().GetLoadingQueueSizeForTesting());
    EXPECT_EQ(source.GetTextures(), clone->GetTextures());
    EXPECT_EQ(source.GetSubstanceInputs().size(), clone->GetSubstanceInputs().size());
    EXPECT_EQ(0u, clone->GetTextureInputs().size());
    system().NotifySubstanceDestruction(&source);
}

TEST_F(WakeTest, AClonesFirstRebuildGivesItTexturesOfItsOwn)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& source = fixture.Material(package, WallGraph("wall"), {kSolidUID, kCheckerUID});
    Material* instance = Material::GetInstantiatedMaterial(&source, package, true);
    ProceduralMaterial* clone = dynamic_cast<ProceduralMaterial*>(instance);
    ASSERT_NE(nullptr, clone);
    fixture.Adopt(*clone);
    EXPECT_EQ(std::string("material (Instance)"), clone->GetName());
    EXPECT_EQ(package.GetInstanceID(), clone->GetOwner());
    const std::vector<PPtr<ProceduralTexture>> shared = source.GetTextures();
    EXPECT_EQ(shared, clone->GetTextures());

    clone->RebuildTextures();
    EXPECT_FALSE(clone->HasFlag(kProceduralClonePending));
    ASSERT_EQ(2u, clone->GetTextures().size());
    for (size_t i = 0; i < 2; ++i)
    {
        ProceduralTexture* own = clone->GetTextures()[i];
        ASSERT_NE(nullptr, own);
        fixture.Adopt(*own);
        EXPECT_NE(shared[i], clone->GetTextures()[i]);
        EXPECT_EQ(clone, own->GetOwner());
        EXPECT_EQ(own, clone->GetTexturePointers()[i]);
        EXPECT_EQ(&source, static_cast<ProceduralTexture*>(shared[i])->GetOwner());
    }
    EXPECT_EQ(shared, source.GetTextures());
    for (const SubstanceInput& input : clone->GetSubstanceInputs())
        EXPECT_NE(0u, input.flags & kSubstanceInputNeedsPush);
    EXPECT_EQ(1u, system().GetLoadingQueueSizeForTesting());
    system().NotifySubstanceDestruction(clone);
}

TEST_F(WakeTest, BakedOnlyMaterialsIgnoreRebuildsButDropThePendingCloneMark)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& source = fixture.Material(package, WallGraph("wall"), {kSolidUID});
    source.SetLoadingBehavior(kProceduralLoadBakedOnly);
    ProceduralMaterial* clone = source.Clone();
    fixture.Adopt(*clone);
    clone->RebuildTexturesImmediately(); // returns: nothing was queued
    EXPECT_FALSE(clone->HasFlag(kProceduralClonePending));
    EXPECT_EQ(source.GetTextures(), clone->GetTextures());
    EXPECT_EQ(0u, system().GetLoadingQueueSizeForTesting());
    source.RebuildTextures();
    EXPECT_EQ(0u, system().GetLoadingQueueSizeForTesting());
}

TEST(WakeWorkerTest, AnImmediateRebuildWaitsForWorkQueuedBeforeItEvenWhenIgnored)
{
    SubstanceFixture fixture;
    ScopedSubstanceSystem scoped(true);
    UploadDeviceScope device;
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID, kCheckerUID});
    material.SetLoadingBehavior(kProceduralLoadBakedOnly);
    scoped.system->QueueSubstance(&material);
    material.RebuildTexturesImmediately();
    EXPECT_FALSE(material.IsProcessing());
    EXPECT_EQ(0u, scoped.system->GetLoadingQueueSizeForTesting());
    EXPECT_EQ(0u, scoped.system->GetProcessingQueueSizeForTesting());
    EXPECT_EQ(0u, scoped.system->GetIntegrationQueueSizeForTesting());
}

// Reloads run with the worker: they wait for the system before and after.
class ReloadTest : public ::testing::Test
{
protected:
    SubstanceFixture fixture;
    ScopedSubstanceSystem scoped{true};
    UploadDeviceScope device;

    ProceduralMaterial& Generated(const char* name)
    {
        SubstanceArchive& package = fixture.Package({WallGraph("wall")});
        ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID, kCheckerUID}, 1, name);
        material.RebuildTexturesImmediately();
        for (ProceduralTexture* texture : material.GetTexturePointers())
            EXPECT_EQ(kProceduralTextureGenerated, texture->GetUploadState());
        return material;
    }
    // The kit's computation starts, counted since the process began.
    static int Computations() { return substanceKitTestCallCount("substanceHandleStart"); }
};

TEST_F(ReloadTest, UnloadAloneInvalidatesAndQueuesNothing)
{
    ProceduralMaterial& material = Generated("a");
    const int before = Computations();
    Texture::ReloadAll(true, false, false, true);
    EXPECT_EQ(before, Computations());
    for (ProceduralTexture* texture : material.GetTexturePointers())
        EXPECT_EQ(0, texture->GetDataWidth());
}

TEST_F(ReloadTest, LoadAloneQueuesEveryMaterialWhateverItsTexturesStates)
{
    ProceduralMaterial& generated = Generated("a");
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& fresh = fixture.Material(package, WallGraph("wall"), {kSolidUID, kCheckerUID}, 1, "b");
    ASSERT_EQ(kProceduralTextureNothingUploaded, fresh.GetTexturePointers()[0]->GetUploadState());
    // Forgotten sizes come back only with a new generation.
    for (ProceduralTexture* texture : generated.GetTexturePointers())
        texture->Invalidate();
    Texture::ReloadAll(false, true, false, true);
    EXPECT_EQ(4, generated.GetTexturePointers()[0]->GetDataWidth());
    EXPECT_EQ(kProceduralTextureGenerated, fresh.GetTexturePointers()[0]->GetUploadState());
    EXPECT_EQ(kProceduralTextureGenerated, generated.GetTexturePointers()[0]->GetUploadState());
}

TEST_F(ReloadTest, BothFlagsRegenerateUploadedMaterialsAndOnlyUnloadTheRest)
{
    // Through the texture reload and through a new master texture limit.
    for (bool masterLimit : {false, true})
    {
        SCOPED_TRACE(masterLimit);
        ProceduralMaterial& uploaded = Generated("uploaded");
        ProceduralMaterial& mixed = Generated("mixed");
        ProceduralTexture& notUploaded = fixture.Texture(kCheckerUID);
        mixed.GetTextures().push_back(&notUploaded);
        mixed.AwakeDependencies(false);
        if (masterLimit)
            Texture::SetMasterTextureLimit(Texture::GetMasterTextureLimit() + 1, true);
        else
            Texture::ReloadAll(true, true, false, true);
        EXPECT_NE(0, uploaded.GetTexturePointers()[0]->GetDataWidth());
        EXPECT_EQ(0, mixed.GetTexturePointers()[0]->GetDataWidth());
        EXPECT_EQ(0, mixed.GetTexturePointers()[1]->GetDataWidth());
        // The next pass sees only its own materials.
        fixture.Forget(uploaded);
        fixture.Forget(mixed);
        DestroySingleObject(&uploaded);
        DestroySingleObject(&mixed);
    }
    Texture::SetMasterTextureLimit(0, false);
}

TEST_F(ReloadTest, BakedOnlyMaterialsAreUploadedAgainFromTheirPixels)
{
    SubstanceArchive& package = fixture.Package({WallGraph("wall")});
    ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {kSolidUID}, 1, "baked");
    material.SetLoadingBehavior(kProceduralLoadBakedOnly);
    ProceduralTexture& texture = *material.GetTexturePointers()[0];
    texture.GetBakedData().assign(16, 0x55);
    texture.GetBakedParameters() = TextureParameters(2, 2, 1, kTexFormatRGBA32);
    texture.UploadToGfxDevice();
    ASSERT_EQ(kProceduralTextureBaked, texture.GetUploadState());
    // The pixels come back from the file as a reload would read them.
    texture.GetBakedData().assign(16, 0x66);
    const size_t uploads = device.device.uploads.size();
    const int before = Computations();
    ProceduralMaterial::ReloadAll(true, true);
    EXPECT_EQ(before, Computations());
    ASSERT_GT(device.device.uploads.size(), uploads);
    EXPECT_EQ(0x66, device.device.uploads.back().bytes.at(0));
}
} // namespace
