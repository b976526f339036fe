// The procedural material's stored form (older layouts through the safe
// reader, both byte orders, the flag conversions, the prototype-name rule,
// input flags) and the release of a shared kit handle.
#include <gtest/gtest.h>

#include "Testing/SubstanceTestSupport.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Testing/TransferTestSupport.h"

namespace
{
using namespace substancefixture;

// A material as older data stored it: one "m_MaximumSize" for both sizes
// (version 2), no "m_GenerateMipmaps" and no "m_LoadingBehavior".
struct OlderMaterialLayout
{
    // Borrowed, and must be set before a tree is generated or bytes are written, since Transfer
    // dereferences it unchecked.
    ProceduralMaterial* material = nullptr;
    int version = 2;
    bool withMaximumSize = true;
    int maximumSize = 8;
    uint32_t flags = 0;
    uint32_t inputFlags = 0x6;
    OrvikStr prototype;

    static const char* GetTypeString() { return "ProceduralMaterial"; }
    // The same template serves GenerateTree and WriteToBytes, so tree and bytes describe one
    // layout as long as the fields are not changed between the two calls. The order of the calls
    // is the stored order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The qualified call stores the base class's part only; the material's own Transfer would
        // write the present layout instead.
        material->Material::Transfer(transfer);
        transfer.SetVersion(version);
        if (withMaximumSize)
            transfer.Transfer(maximumSize, "m_MaximumSize");
        std::vector<PPtr<ProceduralTexture>> textures;
        transfer.Transfer(textures, "m_Textures");
        transfer.Transfer(flags, "m_Flags");
        PPtr<SubstanceArchive> package;
        transfer.Transfer(package, "m_SubstancePackage");
        std::vector<SubstanceInput> inputs(1);
        inputs[0].name = "tint";
        inputs[0].flags = inputFlags;
        transfer.Transfer(inputs, "m_Inputs");
        transfer.Transfer(prototype, "m_PrototypeName");
        // A string may have any length, so padding comes before the fixed-size fields that follow.
        transfer.Align();
        int rate = 42;
        transfer.Transfer(rate, "m_AnimationUpdateRate");
        Hash128 hash;
        transfer.Transfer(hash, "m_Hash");
    }
};

class MaterialFormTest : public ::testing::Test
{
protected:
    ProceduralMaterial& Blank(const char* name = "blank")
    {
        SubstanceArchive& package = fixture.Package({WallGraph("wall")});
        ProceduralMaterial& material = fixture.Material(package, WallGraph("wall"), {}, 1, name);
        // Starting empty, a prototype name found after a read can only come from that read.
        material.SetPrototypeName("");
        material.GetSubstanceInputs().clear();
        // Without textures the wake-up marks it broken; the stored forms start bare.
        material.ClearFlag(kProceduralBroken);
        return material;
    }

    // Members are destroyed in reverse order, so the fixture is torn down while this system still
    // exists.
    ScopedSubstanceSystem scope{false};
    SubstanceFixture fixture;
};

TEST_F(MaterialFormTest, TheSafeReaderConvertsOlderLayouts)
{
    ProceduralMaterial& writer = Blank("old material"); // its name is stored with the base fields
    OlderMaterialLayout older;
    older.material = &writer;
    // Three bits go in and just the readable one is expected back: the legacy bit turns into the
    // loading behaviour, and the outdated bit is dropped.
    older.flags = kProceduralLegacyLoadTimeGenerated | kProceduralReadable | kProceduralCacheOutdated;
    TypeTree tree;
    GenerateTree(older, tree);
    const dynamic_array<UInt8> bytes = WriteToBytes(older);

    ProceduralMaterial& material = Blank("reader");
    // Both are set to something other than the values expected below. Neither field is in the
    // stored layout, so the checks show that the read itself fills them in.
    material.SetGenerateMipmaps(false);
    material.SetLoadingBehavior(kProceduralLoadBakedOnly);
    SafeReadObjectFromBytes(material, tree, bytes);
    // The single stored 8 must fill width and height alike.
    EXPECT_EQ(8, material.GetWidth());
    EXPECT_EQ(8, material.GetHeight());
    EXPECT_TRUE(material.GetGenerateMipmaps());
    EXPECT_EQ(kProceduralLoadQueued, material.GetLoadingBehavior());
    EXPECT_EQ(static_cast<uint32_t>(kProceduralReadable), material.GetFlags());
    // The stored prototype is empty, so the name in the stored base fields takes its place: "old
    // material", not the "reader" that the object was called before.
    EXPECT_EQ("old material", material.GetPrototypeName());
    ASSERT_EQ(1u, material.GetSubstanceInputs().size());
    // The stored 0x6 has bits 1 and 2 set and 0xA has bits 1 and 3: bit 1 is kept, bit 2 is
    // dropped and bit 3 is added by the read.
    EXPECT_EQ(0xAu, material.GetSubstanceInputs()[0].flags);

    // Without the legacy bit the loading behaviour becomes 0.
    older.flags = 0;
    older.version = 3;
    older.withMaximumSize = false;
    older.prototype = "kept";
    // Version and size field have changed, so the first tree no longer describes the bytes and a
    // new one is needed.
    TypeTree newer;
    GenerateTree(older, newer);
    // This reads into the same material, which still holds the 8 by 8 of the first read; that is
    // what makes an untouched size visible.
    SafeReadObjectFromBytes(material, newer, WriteToBytes(older));
    EXPECT_EQ(kProceduralLoadNotQueued, material.GetLoadingBehavior());
    EXPECT_EQ(8, material.GetWidth()); // no size stored: unchanged
    // A stored prototype that is not empty wins over the material's name.
    EXPECT_EQ("kept", material.GetPrototypeName());
}

TEST_F(MaterialFormTest, BothByteOrdersRoundTripAndTheOutdatedBitIsNeverKept)
{
    for (bool swap : {false, true})
    {
        ProceduralMaterial& stored = Blank("stored");
        stored.SetPrototypeName("wall");
        // Two different numbers, so that an exchange of width and height would show.
        stored.SetSize(10, 11);
        stored.SetLoadingBehavior(kProceduralLoadQueuedCached);
        stored.SetFlag(kProceduralCacheOutdated | kProceduralAnimated);
        SubstanceInput input;
        input.name = "tint";
        input.internalType = 3;
        input.flags = kSubstanceInputCached | kSubstanceInputClamped;
        input.alteredTexturesUID = {9, 3};
        input.enumValues.push_back({5, "five"});
        stored.GetSubstanceInputs().push_back(input);
        const dynamic_array<UInt8> bytes = swap ? WriteObjectToBytes<true>(stored) : WriteObjectToBytes(stored);
        // The writer stores the bit as it was and clears it in memory.
        EXPECT_FALSE(stored.HasFlag(kProceduralCacheOutdated));

        ProceduralMaterial& loaded = Blank("loaded");
        if (swap)
            ReadObjectFromBytes<true>(loaded, bytes);
        else
            ReadObjectFromBytes(loaded, bytes);
        EXPECT_EQ(10, loaded.GetWidth()) << swap;
        EXPECT_EQ(11, loaded.GetHeight());
        EXPECT_EQ(kProceduralLoadQueuedCached, loaded.GetLoadingBehavior());
        // The outdated bit was in the bytes, so it is the reader that drops it, while the animated
        // bit passes through.
        EXPECT_EQ(static_cast<uint32_t>(kProceduralAnimated), loaded.GetFlags());
        EXPECT_EQ("wall", loaded.GetPrototypeName());
        ASSERT_EQ(1u, loaded.GetSubstanceInputs().size());
        const SubstanceInput& read = loaded.GetSubstanceInputs()[0];
        // The cached mark is not restored, the clamp survives, and each loaded input is marked for
        // a push because the kit has not seen its value yet.
        EXPECT_EQ(static_cast<uint32_t>(kSubstanceInputClamped | kSubstanceInputNeedsPush), read.flags);
        EXPECT_EQ((std::set<uint32_t>{3, 9}), read.alteredTexturesUID);
        ASSERT_EQ(1u, read.enumValues.size());
        EXPECT_EQ("five", read.enumValues[0].text);
    }
}

TEST_F(MaterialFormTest, ASharedHandleIsReleasedByItsLastMaterial)
{
    SubstanceArchive& package = fixture.Package({WallGraph("a"), WallGraph("b"), WallGraph("c")});
    ProceduralMaterial& a = fixture.Material(package, WallGraph("a"), {kSolidUID});
    ProceduralMaterial& b = fixture.Material(package, WallGraph("b"), {kSolidUID});
    ProceduralMaterial& c = fixture.Material(package, WallGraph("c"), {kSolidUID});
    // Packing the three in one batch makes them share one record, which counts one reference for
    // each.
    PackBatch({&a, &b, &c});
    SubstanceData* shared = a.GetSubstanceData();
    ASSERT_NE(nullptr, shared);
    ASSERT_EQ(3, shared->refCount);
    // With the flags at zero, a push mark found after Clean must have been set by Clean.
    a.FindSubstanceInput("tint")->flags = 0;
    a.Clean();
    EXPECT_EQ(nullptr, a.GetSubstanceData());
    EXPECT_NE(0u, a.FindSubstanceInput("tint")->flags & kSubstanceInputNeedsPush);
    EXPECT_EQ(shared, b.GetSubstanceData());
    EXPECT_EQ(2, shared->refCount);
    b.Clean();
    // The record may still be read here because the third material holds the last reference. After
    // the next Clean the pointer dangles, so only the material's own handle is checked.
    EXPECT_EQ(1, shared->refCount);
    c.Clean(); // frees the handle, the record and its own linked data
    EXPECT_EQ(nullptr, c.GetSubstanceHandle());

    // A package-backed material leaves the package's copy alone.
    ProceduralMaterial& single = fixture.Material(package, WallGraph("a"), {kSolidUID});
    single.SetFlag(kProceduralLinkedDataInPackage);
    PackBatch({&single});
    ASSERT_NE(nullptr, single.GetSubstanceData());
    // Taken before Clean, so that the address and the bytes behind it can both be compared
    // afterwards.
    const uint8_t* stored = package.GetLinkedBinaryData("a");
    ASSERT_NE(nullptr, stored);
    single.Clean();
    EXPECT_EQ(stored, package.GetLinkedBinaryData("a"));
    uint32_t magic = 0;
    std::memcpy(&magic, stored, 4);
    EXPECT_EQ(0x4C42534Fu, magic);
}
} // namespace
