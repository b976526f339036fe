// The stored forms of packages, materials and textures against the records
// that Tools/SerializedFileWriter/golden_writer.py --procedural writes from
// the layouts alone (Tests/Data): each read in both byte orders and by name,
// and written back byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Testing/SubstanceTestSupport.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
dynamic_array<UInt8> Golden(const std::string& name)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    const std::string path = GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Graphics/Substance/Tests/Data/" + name;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(data.empty()) << path;
    for (char c : data)
        bytes.push_back(static_cast<UInt8>(c));
    return bytes;
}

template <class T> T* Fresh(SubstanceFixture& fixture)
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
    fixture.Adopt(*object);
    return object;
}

// Reads the record of `kind` in each form and checks it with `check`; the
// streamed forms are written back unchanged.
template <class T, class Check> void ReadEveryForm(SubstanceFixture& fixture, const char* kind, Check check)
{
    const dynamic_array<UInt8> little = Golden(std::string("golden_") + kind + "_le.bin");
    const dynamic_array<UInt8> big = Golden(std::string("golden_") + kind + "_be.bin");
    T& a = *Fresh<T>(fixture);
    EXPECT_EQ(little.size(), ReadObjectFromBytes(a, little));
    check(a);
    const dynamic_array<UInt8> written = WriteObjectToBytes(a);
    EXPECT_TRUE(written.size() == little.size() && std::equal(written.begin(), written.end(), little.begin())) << kind;

    T& b = *Fresh<T>(fixture);
    EXPECT_EQ(big.size(), ReadObjectFromBytes<true>(b, big));
    check(b);
    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(b);
    EXPECT_TRUE(swapped.size() == big.size() && std::equal(swapped.begin(), swapped.end(), big.begin())) << kind;

    T& c = *Fresh<T>(fixture);
    TypeTree tree;
    GenerateObjectTree(c, tree);
    SafeReadObjectFromBytes(c, tree, little);
    check(c);
}

TEST(SubstanceGolden, StoredFormsMatchTheIndependentRecords)
{
    ScopedSubstanceSystem scope(false);
    SubstanceFixture fixture;
    ReadEveryForm<SubstanceArchive>(fixture, "substance_archive",
                                    [](SubstanceArchive& archive)
                                    {
                                        EXPECT_STREQ("GoldenPackage", archive.GetName());
                                        ASSERT_EQ(9, archive.GetBufferSize());
                                        EXPECT_EQ(8, archive.GetBufferData()[8]);
                                    });
    ReadEveryForm<ProceduralMaterial>(fixture, "procedural_material",
                                      [](ProceduralMaterial& material)
                                      {
                                          EXPECT_EQ(10, material.GetWidth());
                                          EXPECT_EQ(11, material.GetHeight());
                                          EXPECT_EQ(static_cast<uint32_t>(kProceduralReadable | kProceduralAnimated), material.GetFlags());
                                          EXPECT_EQ(kProceduralLoadQueuedCached, material.GetLoadingBehavior());
                                          EXPECT_EQ("wall", material.GetPrototypeName());
                                          EXPECT_EQ(1u, material.GetTextures().size());
                                          ASSERT_EQ(1u, material.GetSubstanceInputs().size());
                                          const SubstanceInput& input = material.GetSubstanceInputs()[0];
                                          EXPECT_EQ("Colours", input.group);
                                          EXPECT_EQ(0.25f, input.value.scalar[1]);
                                          EXPECT_EQ(102u, input.internalIdentifier);
                                          EXPECT_EQ(0.01f, input.step);
                                          EXPECT_EQ((std::set<uint32_t>{1, 3}), input.alteredTexturesUID);
                                          ASSERT_EQ(1u, input.enumValues.size());
                                          EXPECT_EQ("five", input.enumValues[0].text);
                                          EXPECT_EQ(15, material.GetHash().hashData.bytes[15]);
                                      });
    ReadEveryForm<ProceduralTexture>(fixture, "procedural_texture",
                                     [](ProceduralTexture& texture)
                                     {
                                         EXPECT_EQ(0x0000000100000007ull, texture.GetSubstanceTextureUID());
                                         EXPECT_EQ(2, texture.GetOutputType());
                                         EXPECT_EQ(0x0000000300000003ull, texture.GetAlphaSourceUID());
                                         EXPECT_FALSE(texture.GetAlphaSourceIsGrayscale());
                                         EXPECT_TRUE(texture.GetAlphaSourceIsInverted());
                                         EXPECT_EQ(3, texture.GetMipmaps());
                                         EXPECT_EQ(1, texture.GetFormat());
                                         EXPECT_EQ(0.5f, texture.GetSettings().m_MipBias);
                                         EXPECT_EQ(84u, texture.GetBakedData().size());
                                         EXPECT_EQ(3, texture.GetBakedParameters().mipLevels);
                                         EXPECT_TRUE(texture.IsBaked());
                                         EXPECT_EQ(1, texture.GetStoredColorSpace());
                                     });
}
} // namespace
