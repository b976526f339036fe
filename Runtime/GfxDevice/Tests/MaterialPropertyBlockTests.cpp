// Per-draw property blocks: records and their floats, and blocks made over
// storage from outside.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Offsets count floats, not records or bytes. The sizes add up as 1 for the float, 4 for the
// vector, 16 for the matrix and 2 for the texture, so the records start at 0, 1, 5, 21 and 23, and
// 24 floats are stored.
TEST(MaterialPropertyBlock, EachKindTakesItsShapeAtTheNextOffset)
{
    MaterialPropertyBlock block;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // One element off the diagonal is marked so that the check at values[5 + 13] shows the matrix
    // is stored in the order of m_Data, not transposed.
    matrix.m_Data[13] = 7.0f;
    block.AddPropertyFloat(Kromel::FastPropertyName("_BlockFloat"), 0.5f);
    block.AddPropertyVector(Kromel::FastPropertyName("_BlockVector"), Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    block.AddPropertyMatrix(Kromel::FastPropertyName("_BlockMatrix"), matrix);
    // A negative ID with six digits shows that sign and digits survive being kept among floats.
    // The record reports arraySize 2, and the next offset moves on by the same two floats.
    block.AddPropertyTexture(Kromel::FastPropertyName("_BlockTexture"), kTexDimCUBE, TextureID(-123456));
    // The same name again is a record of its own.
    block.AddPropertyFloat(Kromel::FastPropertyName("_BlockFloat"), 1.5f);

    struct Expected
    {
        const char* name;
        int rows, cols, texDim, arraySize, offset;
    };
    const Expected expected[] = {{"_BlockFloat", 1, 1, 0, 1, 0},
                                 {"_BlockVector", 1, 4, 0, 1, 1},
                                 {"_BlockMatrix", 4, 4, 0, 1, 5},
                                 {"_BlockTexture", 1, 1, 4, 2, 21},
                                 {"_BlockFloat", 1, 1, 0, 1, 23}};
    // The loop below indexes five records, so a wrong count has to end the test here.
    ASSERT_EQ(5, block.GetPropertiesEnd() - block.GetPropertiesBegin());
    for (size_t i = 0; i < 5; ++i)
    {
        const MaterialPropertyBlock::Property& p = block.GetPropertiesBegin()[i];
        EXPECT_EQ(Kromel::FastPropertyName(expected[i].name).index, p.name) << i;
        EXPECT_EQ(expected[i].rows, p.rows) << i;
        EXPECT_EQ(expected[i].cols, p.cols) << i;
        EXPECT_EQ(expected[i].texDim, p.texDim) << i;
        EXPECT_EQ(expected[i].arraySize, p.arraySize) << i;
        EXPECT_EQ(expected[i].offset, p.offset) << i;
    }
    // The reads below go up to values[23], so the total is asserted before any of them.
    ASSERT_EQ(24u, block.GetValueCount());
    const float* values = block.GetValuesBegin();
    EXPECT_EQ(0.5f, values[0]);
    // The vector starts at offset 1, so its third component is at 1 + 2 = 3.
    EXPECT_EQ(3.0f, values[3]);
    EXPECT_EQ(7.0f, values[5 + 13]);
    EXPECT_EQ(-123456, MaterialPropertyBlock::GetTexture(values + 21).m_ID);
    EXPECT_EQ(1.5f, values[23]);
}

TEST(MaterialPropertyBlock, BlockOverStorageReadsItInPlaceAndCopiesBeforeGrowing)
{
    // One record of 1 row and 4 columns; the last initialiser is its offset, so its floats begin
    // at 0 of the array below.
    MaterialPropertyBlock::Property records[1] = {{Kromel::FastPropertyName("_Stored").index, 1, 4, 0, 0, 1, 0}};
    float floats[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // The block keeps pointers to both arrays, so they must outlive its use of them. Here they are
    // declared before it and so destroyed after it.
    MaterialPropertyBlock block(records, 1, floats, 4);
    EXPECT_EQ(records, block.GetPropertiesBegin());
    EXPECT_EQ(floats, block.GetValuesBegin());

    block.AddPropertyFloat(Kromel::FastPropertyName("_Added"), 9.0f);
    // Adding one float moves the records as well as the values: neither pointer taken before an
    // add may be used after it.
    EXPECT_NE(records, block.GetPropertiesBegin());
    EXPECT_NE(floats, block.GetValuesBegin());
    ASSERT_EQ(5u, block.GetValueCount());
    EXPECT_EQ(std::vector<float>({1.0f, 2.0f, 3.0f, 4.0f, 9.0f}), std::vector<float>(block.GetValuesBegin(), block.GetValuesBegin() + 5));
    // The new record's offset continues from the four floats that came with the storage.
    EXPECT_EQ(4, block.GetPropertiesBegin()[1].offset);
    // The caller's arrays are untouched.
    EXPECT_EQ(4.0f, floats[3]);
    EXPECT_EQ(Kromel::FastPropertyName("_Stored").index, records[0].name);
}

Kromel::FastPropertyName N(const char* text)
{
    return Kromel::FastPropertyName(text);
}

// Copies the floats out, so one comparison covers both their count and their contents.
std::vector<float> Values(const MaterialPropertyBlock& block)
{
    return std::vector<float>(block.GetValuesBegin(), block.GetValuesBegin() + block.GetValueCount());
}

// Checked in full for a single shape mismatch. The table of replacements counts on the shorter
// "material property", so it does not tie each case to this wording.
const char* const kShapeMessage = "The material property is different from already stored property.";

class MaterialPropertyBlockColorTest : public ::testing::Test
{
protected:
    // As a fixture member this is constructed before the test body and destroyed after it, so the
    // whole body runs in linear colour space.
    ScopedColorSpace m_ColorSpace{kLinearColorSpace};
};

TEST(MaterialPropertyBlock, RepeatedNamesAreKeptAndLookupsFindTheFirstOfTheirShape)
{
    MaterialPropertyBlock block;
    block.AddPropertyFloat(N("_Twice"), 1.0f);
    block.AddPropertyVector(N("_Twice"), Vector4f(1, 2, 3, 4));
    block.AddPropertyVector(N("_Twice"), Vector4f(5, 6, 7, 8));
    block.AddPropertyTexture(N("_Tex"), kTexDim2D, TextureID(77));
    EXPECT_EQ(4u, block.GetPropertyCount());
    // The index lookup goes by name alone and gives the first record, here the float, while the
    // typed lookups below also need a matching shape.
    EXPECT_EQ(0, block.GetPropertyIndex(N("_Twice")));
    EXPECT_EQ(-1, block.GetPropertyIndex(N("_Absent")));
    EXPECT_EQ(1.0f, *block.FindFloat(N("_Twice")));
    EXPECT_EQ(Vector4f(1, 2, 3, 4), *block.FindVector(N("_Twice")));
    // The name is present three times, but never as a 4 by 4 record, so the lookup gives null just
    // as it would for an absent name.
    EXPECT_EQ(nullptr, block.FindMatrix(N("_Twice")));
    EXPECT_EQ(77, block.FindTexture(N("_Tex")).m_ID);
    // A name held only in other shapes gives texture ID 0 rather than their floats read as an ID.
    EXPECT_EQ(0, block.FindTexture(N("_Twice")).m_ID);
    ColorRGBAf color;
    EXPECT_FALSE(block.GetColor(N("_Absent"), color));

    MaterialPropertyBlock more;
    more.AddPropertyVector(N("_Twice"), Vector4f(9, 9, 9, 9));
    block.Append(more);
    // Append does not merge by name: four records and one make five, and the vector added earlier
    // is still the one found.
    EXPECT_EQ(5u, block.GetPropertyCount());
    EXPECT_EQ(Vector4f(1, 2, 3, 4), *block.FindVector(N("_Twice")));
}

TEST(MaterialPropertyBlock, ReplacementsOverwriteTheirShapeAddWhenMissingAndRefuseAnotherShape)
{
    struct Case
    {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to plain function pointers.
        void (*replace)(MaterialPropertyBlock&);
        std::vector<float> values; // after replacing on a block of one float "_F" = 1 and one vector "_V" = (1, 2, 3, 4)
        int errors;
    };
    // The vector starts at offset 1, so a partial write to component 2 lands at 1 + 2 = 3 and
    // gives {1, 1, 2, 9, 4}. A refused replacement leaves all five floats as they were. On a
    // missing name the partial form adds a whole vector of zeros first, so component 2 lands at 5
    // + 2 = 7.
    const Case cases[] = {
        {"float on float", [](MaterialPropertyBlock& b) { b.ReplacePropertyFloat(N("_F"), 7.0f); }, {7, 1, 2, 3, 4}, 0},
        {"vector on vector", [](MaterialPropertyBlock& b) { b.ReplacePropertyVector(N("_V"), Vector4f(5, 6, 7, 8)); }, {1, 5, 6, 7, 8}, 0},
        {"partial on vector", [](MaterialPropertyBlock& b) { b.ReplacePartialFloatProperty(N("_V"), 9.0f, 4, 2); }, {1, 1, 2, 9, 4}, 0},
        {"vector on float", [](MaterialPropertyBlock& b) { b.ReplacePropertyVector(N("_F"), Vector4f(5, 6, 7, 8)); }, {1, 1, 2, 3, 4}, 1},
        {"float on vector", [](MaterialPropertyBlock& b) { b.ReplacePropertyFloat(N("_V"), 7.0f); }, {1, 1, 2, 3, 4}, 1},
        {"matrix on vector", [](MaterialPropertyBlock& b) { b.ReplacePropertyMatrix(N("_V"), Matrix4x4f::identity); }, {1, 1, 2, 3, 4}, 1},
        {"texture on float",
         [](MaterialPropertyBlock& b) { b.ReplacePropertyTexture(N("_F"), kTexDim2D, TextureID(3)); },
         {1, 1, 2, 3, 4},
         1},
        {"partial past the end", [](MaterialPropertyBlock& b) { b.ReplacePartialFloatProperty(N("_V"), 9.0f, 4, 4); }, {1, 1, 2, 3, 4}, 1},
        {"new partial",
         [](MaterialPropertyBlock& b) { b.ReplacePartialFloatProperty(N("_New"), 0.5f, 4, 2); },
         {1, 1, 2, 3, 4, 0, 0, 0.5f, 0},
         0},
    };
    for (const Case& c : cases)
    {
        // The capture and the block are made anew for each case, so neither messages nor values
        // carry over from one replacement to the next.
        LogCapture messages;
        MaterialPropertyBlock block;
        block.AddPropertyFloat(N("_F"), 1.0f);
        block.AddPropertyVector(N("_V"), Vector4f(1, 2, 3, 4));
        c.replace(block);
        EXPECT_EQ(c.values, Values(block)) << c.what;
        EXPECT_EQ(c.errors, messages.Count("material property")) << c.what;
    }
    LogCapture messages;
    MaterialPropertyBlock block;
    block.AddPropertyFloat(N("_F"), 1.0f);
    block.ReplacePropertyVector(N("_F"), Vector4f(5, 6, 7, 8));
    EXPECT_EQ(1, messages.Count(kShapeMessage));
}

TEST(MaterialPropertyBlock, ATextureReplacementKeepsItsDimension)
{
    MaterialPropertyBlock block;
    // The name is not there yet, so this first replacement adds the record that the second one
    // overwrites.
    block.ReplacePropertyTexture(N("_Tex"), kTexDim2D, TextureID(5));
    block.ReplacePropertyTexture(N("_Tex"), kTexDimCUBE, TextureID(6));
    ASSERT_EQ(1u, block.GetPropertyCount());
    // Both textures have the same shape in the block, so a change of dimension is accepted: the
    // single record takes the new dimension along with the new ID.
    EXPECT_EQ(kTexDimCUBE, block.GetPropertiesBegin()[0].texDim);
    EXPECT_EQ(6, block.FindTexture(N("_Tex")).m_ID);
}

TEST(MaterialPropertyBlock, AppendMovesTheOtherBlocksOffsetsPastTheseValues)
{
    MaterialPropertyBlock block;
    block.AddPropertyFloat(N("_A"), 1.0f);
    block.AddPropertyVector(N("_B"), Vector4f(2, 3, 4, 5));
    MaterialPropertyBlock other;
    other.AddPropertyFloat(N("_C"), 6.0f);
    other.AddPropertyVector(N("_D"), Vector4f(7, 8, 9, 10));
    block.Append(other);
    ASSERT_EQ(4u, block.GetPropertyCount());
    // This block already holds 1 + 4 = 5 floats, so the other block's offsets 0 and 1 become 5 and
    // 6. Without the shift its records would point at the values of _A and _B.
    EXPECT_EQ(5, block.GetPropertiesBegin()[2].offset);
    EXPECT_EQ(6, block.GetPropertiesBegin()[3].offset);
    EXPECT_EQ(std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), Values(block));
}

TEST(MaterialPropertyBlock, EqualValuesHashEquallyAndTheHashChangesOnlyWhenComputed)
{
    MaterialPropertyBlock a, b;
    a.AddPropertyVector(N("_One"), Vector4f(1, 2, 3, 4));
    b.AddPropertyVector(N("_Other"), Vector4f(1, 2, 3, 4));
    // The two blocks differ in property name only, so the hash covers the values and not the
    // names.
    EXPECT_EQ(a.ComputeHash(), b.ComputeHash());
    const uint32_t before = a.GetHash();
    a.ReplacePropertyVector(N("_One"), Vector4f(1, 2, 3, 5));
    // A replacement leaves the stored hash as it was; after changing values, a caller must call
    // ComputeHash before relying on GetHash.
    EXPECT_EQ(before, a.GetHash());
    EXPECT_NE(before, a.ComputeHash());

    MaterialPropertyBlock empty;
    // Until a hash is computed the block reports 0, whereas computing over no values gives
    // s_ZeroHash. Clear stores s_ZeroHash itself, with no ComputeHash call needed.
    EXPECT_EQ(0u, empty.GetHash());
    EXPECT_EQ(MaterialPropertyBlock::s_ZeroHash, empty.ComputeHash());
    a.Clear();
    EXPECT_EQ(0u, a.GetPropertyCount());
    EXPECT_EQ(MaterialPropertyBlock::s_ZeroHash, a.GetHash());

    MaterialPropertyBlock copy;
    copy = b;
    // The stored hash is copied with the values: b computed its own above, and the copy reports it
    // without computing.
    EXPECT_EQ(b.GetHash(), copy.GetHash());
    EXPECT_EQ(Values(b), Values(copy));
}

TEST(MaterialPropertyBlock, ABlockOverThreeCallerRecordsGrowsIntoItsOwnMemoryOnTheFourth)
{
    MaterialPropertyBlock::Property records[3] = {
        {N("_A").index, 1, 1, 0, 0, 1, 0}, {N("_B").index, 1, 1, 0, 0, 1, 1}, {N("_C").index, 1, 1, 0, 0, 1, 2}};
    MaterialPropertyBlock::Property saved[3];
    // Taken before the block exists, so the later memcmp would show a write to any byte of the
    // caller's records.
    std::memcpy(saved, records, sizeof(records));
    float floats[3] = {1, 2, 3};
    MaterialPropertyBlock block(records, 3, floats, 3);
    block.ReplacePropertyFloat(N("_B"), 20.0f);
    EXPECT_EQ(records, block.GetPropertiesBegin());
    // While the block still uses the caller's storage, a replacement writes straight into it: the
    // caller sees 20 in floats[1].
    EXPECT_EQ(20.0f, floats[1]);
    block.AddPropertyFloat(N("_D"), 4.0f);
    EXPECT_NE(records, block.GetPropertiesBegin());
    // Growing copies the three records out and adds the fourth to the copy, so the caller's
    // records keep their bytes.
    EXPECT_EQ(0, std::memcmp(saved, records, sizeof(records)));
    EXPECT_EQ(std::vector<float>({1, 20, 3, 4}), Values(block));
    EXPECT_EQ(3, block.GetPropertiesBegin()[3].offset);
}

TEST_F(MaterialPropertyBlockColorTest, ColoursAreStoredLinearAndReadBackInGammaSpace)
{
    // The sRGB curve above its linear part: (0.555 / 1.055)^2.4, about 0.214.
    const float linearHalf = std::pow((0.5f + 0.055f) / 1.055f, 2.4f);
    MaterialPropertyBlock block;
    block.AddPropertyColor(N("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const Vector4f stored = *block.FindVector(N("_Color"));
    EXPECT_NEAR(linearHalf, stored.x, 1e-6f);
    EXPECT_NEAR(linearHalf, stored.z, 1e-6f);
    // Alpha is stored unconverted, so it can be compared exactly while the colour channels need a
    // tolerance.
    EXPECT_EQ(0.5f, stored.w);
    ColorRGBAf color;
    ASSERT_TRUE(block.GetColor(N("_Color"), color));
    EXPECT_NEAR(0.5f, color.r, 1e-4f);
    EXPECT_EQ(0.5f, color.a);

    block.ReplacePropertyColor(N("_Color"), ColorRGBAf(2.0f, -0.5f, 0.0f, 2.0f));
    const Vector4f replaced = *block.FindVector(N("_Color"));
    // Inputs outside 0 to 1 are not clamped when stored. Above 1 a plain power of 2.2 applies, so
    // 2 becomes about 4.59; a negative input takes the linear part, so -0.5 becomes about -0.0387.
    EXPECT_NEAR(std::pow(2.0f, 2.2f), replaced.x, 1e-4f);
    EXPECT_NEAR(-0.5f / 12.92f, replaced.y, 1e-7f);
    EXPECT_EQ(2.0f, replaced.w);
    ASSERT_TRUE(block.GetColor(N("_Color"), color));
    EXPECT_NEAR(2.0f, color.r, 1e-4f);
    // The negative green was stored as it came, but converting back to gamma space gives 0, so
    // negative values do not survive the round trip.
    EXPECT_EQ(0.0f, color.g);

    // Every component converts, alpha included, in the partial colour form.
    block.ReplacePartialFloatColorProperty(N("_Partial"), 0.5f, 4, 3);
    // Component 3 is alpha, yet 0.5 is stored as about 0.214, where AddPropertyColor above kept
    // 0.5.
    EXPECT_NEAR(linearHalf, block.FindVector(N("_Partial"))->w, 1e-6f);
}
} // namespace
