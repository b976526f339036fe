// The billboard asset's stored form with every reader, and its field access.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/TransformTestSupport.h"

namespace
{
// The classes the billboard tests use, registered by the shared transform
// test environment before the classes are initialised.
void RegisterBillboardTestClasses()
{
    RegisterClass_Shader();
    RegisterClass_CGProgram();
    RegisterClass_ScriptMapper();
    RegisterClass_Texture2D();
    RegisterClass_Material();
    RegisterClass_BillboardAsset();
    RegisterClass_Mesh();
    RegisterClass_Camera();
    RegisterClass_Renderer();
    RegisterClass_BillboardRenderer();
}
// The comma expression performs the assignment while static objects are being initialised, before
// any test body runs; the bool exists only to give it a place to happen.
const bool s_BillboardClassesHooked = (ExtraTransformTestClasses() = RegisterBillboardTestClasses, true);

// Owns one asset for the length of a test and destroys it even when a failed ASSERT leaves the
// test early. A copied holder would destroy the same asset twice, so it must not be copied.
struct AssetHolder
{
    AssetHolder() : asset(ProduceObject<BillboardAsset>()) {}
    ~AssetHolder() { DestroySingleObject(asset); }
    BillboardAsset* operator->() const { return asset; }
    BillboardAsset& operator*() const { return *asset; }
    BillboardAsset* asset;
};

template <class T> void AppendValue(dynamic_array<UInt8>& bytes, T value)
{
    AppendRaw(bytes, value);
}

// A tree of three images (one rotated), a four-vertex outline and a material reference.
void FillTree(BillboardAsset& asset)
{
    asset.SetName("Fir");
    Billboard& b = asset.GetDataForEditing();
    // The three sizes differ from each other, so a reader that swaps two fields is noticed. The
    // outline is a unit square cut into two triangles along one diagonal.
    b.width = 4.0f;
    b.bottom = 1.0f;
    b.height = 2.0f;
    b.imageTexCoords = {Vector4f(0, 0, 0.5f, 0.5f), Vector4f(0.5f, 0, 0.5f, 0.5f), Vector4f(0, 0.5f, 0.5f, 0.25f)};
    b.rotated = {0, 1, 0};
    b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    b.indices = {0, 1, 2, 0, 2, 3};
    b.material = PPtr<Material>(1234);
}

void ExpectSameData(const Billboard& expected, const Billboard& actual)
{
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.bottom, expected.bottom);
    EXPECT_EQ(actual.height, expected.height);
    // The sizes are asserted before the loop because the elements are then indexed up to the
    // expected count. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.imageTexCoords.size(), expected.imageTexCoords.size());
    // Elements are compared byte by byte, which is stricter than comparing floats: 0 and -0 would
    // count as different.
    for (size_t i = 0; i < expected.imageTexCoords.size(); ++i)
        EXPECT_EQ(0, std::memcmp(&actual.imageTexCoords[i], &expected.imageTexCoords[i], sizeof(Vector4f))) << i;
    EXPECT_EQ(std::vector<UInt8>(actual.rotated.begin(), actual.rotated.end()),
              std::vector<UInt8>(expected.rotated.begin(), expected.rotated.end()));
    ASSERT_EQ(actual.vertices.size(), expected.vertices.size());
    for (size_t i = 0; i < expected.vertices.size(); ++i)
        EXPECT_EQ(0, std::memcmp(&actual.vertices[i], &expected.vertices[i], sizeof(Vector2f))) << i;
    EXPECT_EQ(std::vector<UInt16>(actual.indices.begin(), actual.indices.end()),
              std::vector<UInt16>(expected.indices.begin(), expected.indices.end()));
    EXPECT_EQ(actual.material.GetInstanceID(), expected.material.GetInstanceID());
}
} // namespace

TEST(BillboardAsset, ANewAssetStoresZerosEmptyArraysAndANullMaterial)
{
    AssetHolder asset;
    dynamic_array<UInt8> expected(kMemTempAlloc);
    AppendValue<SInt32>(expected, 0); // "m_Name", empty
    // The layout is built by hand: 4 bytes for the name's length, 12 for the three floats, 16 for
    // the four array counts and 12 for the material reference, 44 in all. Empty arrays add no
    // padding, as each count is already a multiple of 4 bytes.
    for (int i = 0; i < 3; ++i)
        AppendValue<float>(expected, 0.0f);
    for (int i = 0; i < 4; ++i)
        AppendValue<SInt32>(expected, 0);
    // The null reference takes two numbers, one of 4 bytes and one of 8.
    AppendValue<SInt32>(expected, 0);
    AppendValue<SInt64>(expected, 0);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*asset);
    EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.end()), std::vector<UInt8>(expected.begin(), expected.end()));

    // The record's fields in order, with the stream aligned after the byte,
    // outline and index arrays.
    TypeTree tree;
    GenerateObjectTree(*asset, tree);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "BillboardAsset");
    struct Field
    {
        const char* name;
        const char* type;
        bool aligned;
    };
    const Field fields[] = {{"m_Name", "string", false},  {"width", "float", false},           {"bottom", "float", false},
                            {"height", "float", false},   {"imageTexCoords", "vector", false}, {"rotated", "vector", true},
                            {"vertices", "vector", true}, {"indices", "vector", true},         {"material", "PPtr<Material>", false}};
    TypeTreeIterator it = tree.Root().Children();
    // Walks the table and the tree in step, so a missing, renamed or reordered field fails at its
    // own row. The null check comes first because the iterator is read right after it.
    for (const Field& field : fields)
    {
        ASSERT_FALSE(it.IsNull()) << field.name;
        EXPECT_STREQ(it.Name(), field.name);
        EXPECT_STREQ(it.Type(), field.type) << field.name;
        EXPECT_EQ((it.GetNode()->m_MetaFlag & kMetaAlignAfter) != 0, field.aligned) << field.name;
        it = it.Next();
    }
    // The walk must end exactly here; an additional field at the end of the record would leave the
    // iterator non-null.
    EXPECT_TRUE(it.IsNull());
}

TEST(BillboardAsset, AnOddImageCountPadsTheFlagsWithZeros)
{
    AssetHolder asset;
    FillTree(*asset);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*asset);
    // Name (count and "Fir" padded to 4), three floats, three rectangles.
    const size_t rotatedAt = 4 + 4 + 12 + 4 + 3 * 16;
    ASSERT_GT(bytes.size(), rotatedAt + 12);
    SInt32 count = 0;
    std::memcpy(&count, &bytes[rotatedAt], 4);
    EXPECT_EQ(count, 3);
    // The middle flag is the only one set, so flags shifted by a byte would show. The fourth byte
    // is the padding and must be 0.
    const std::vector<UInt8> flagsAndPad(bytes.begin() + rotatedAt + 4, bytes.begin() + rotatedAt + 8);
    EXPECT_EQ(flagsAndPad, (std::vector<UInt8>{0, 1, 0, 0}));
    std::memcpy(&count, &bytes[rotatedAt + 8], 4);
    EXPECT_EQ(count, 4); // the outline's vertex count follows the padding
}

TEST(BillboardAsset, TheStreamedSwappingAndSafeReadersGiveEqualFields)
{
    AssetHolder source;
    FillTree(*source);

    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*source);
    AssetHolder streamed;
    // The reader has to consume exactly as many bytes as were written; a skipped or doubled
    // alignment step would show up here.
    EXPECT_EQ(ReadObjectFromBytes(*streamed, bytes), bytes.size());
    EXPECT_STREQ(streamed->GetName(), "Fir");
    ExpectSameData(source->GetData(), streamed->GetData());

    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(*source);
    // Makes sure the swapped form really differs. Otherwise the round trip below could succeed
    // without any swapping taking place.
    EXPECT_NE(std::vector<UInt8>(swapped.begin(), swapped.end()), std::vector<UInt8>(bytes.begin(), bytes.end()));
    AssetHolder swappedCopy;
    EXPECT_EQ(ReadObjectFromBytes<true>(*swappedCopy, swapped), swapped.size());
    ExpectSameData(source->GetData(), swappedCopy->GetData());

    TypeTree tree;
    GenerateObjectTree(*source, tree);
    AssetHolder safe;
    // This reader is handed the type tree along with the bytes, and here the tree describes the
    // same layout as the object, so all the fields must come back unchanged.
    SafeReadObjectFromBytes(*safe, tree, bytes);
    EXPECT_STREQ(safe->GetName(), "Fir");
    ExpectSameData(source->GetData(), safe->GetData());
}

TEST(BillboardAsset, CopiesAreDeepAndKeepTheirLabel)
{
    AssetHolder asset;
    FillTree(*asset);
    Billboard copy(kMemTempAlloc);
    copy = asset->GetData();
    // Changes the source after the copy was made: arrays shared between the two would let the 7
    // and the 0.75 appear in the copy. The index lies past the four vertices, which does not
    // matter since nothing is drawn.
    asset->GetDataForEditing().indices[0] = 7;
    asset->GetDataForEditing().imageTexCoords[0].x = 0.75f;
    EXPECT_EQ(copy.indices[0], 0);
    EXPECT_EQ(copy.imageTexCoords[0].x, 0.0f);
    // Assignment takes over the contents but not the memory label, so the copy still uses the
    // label it was constructed with.
    EXPECT_TRUE(copy.indices.get_memory_label() == kMemTempAlloc);
}

TEST(BillboardAsset, FieldAccessReadsCountsAndWritesValues)
{
    AssetHolder asset;
    FillTree(*asset);
    // The counts are in elements, not bytes or triangles: the two triangles of the outline make 6
    // indices.
    EXPECT_EQ(asset->GetImageCount(), 3);
    EXPECT_EQ(asset->GetVertexCount(), 4);
    EXPECT_EQ(asset->GetIndexCount(), 6);
    asset->SetWidth(5.0f);
    asset->SetHeight(6.0f);
    // The bottom edge may lie below the origin, so a negative value has to be stored as given.
    asset->SetBottom(-1.0f);
    EXPECT_EQ(asset->GetWidth(), 5.0f);
    EXPECT_EQ(asset->GetHeight(), 6.0f);
    EXPECT_EQ(asset->GetBottom(), -1.0f);
    asset->SetMaterial(nullptr);
    // A null material reads back as instance ID 0.
    EXPECT_EQ(asset->GetMaterial().GetInstanceID(), 0);
}
