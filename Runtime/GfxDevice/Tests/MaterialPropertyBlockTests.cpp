// Per-draw property blocks: records and their floats, and blocks made over
// storage from outside.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
TEST(MaterialPropertyBlock, EachKindTakesItsShapeAtTheNextOffset)
{
    MaterialPropertyBlock block;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.m_Data[13] = 7.0f;
    block.AddPropertyFloat(Kromel::FastPropertyName("_BlockFloat"), 0.5f);
    block.AddPropertyVector(Kromel::FastPropertyName("_BlockVector"), Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    block.AddPropertyMatrix(Kromel::FastPropertyName("_BlockMatrix"), matrix);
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
    ASSERT_EQ(24u, block.GetValueCount());
    const float* values = block.GetValuesBegin();
    EXPECT_EQ(0.5f, values[0]);
    EXPECT_EQ(3.0f, values[3]);
    EXPECT_EQ(7.0f, values[5 + 13]);
    EXPECT_EQ(-123456, MaterialPropertyBlock::GetTexture(values + 21).m_ID);
    EXPECT_EQ(1.5f, values[23]);
}

TEST(MaterialPropertyBlock, BlockOverStorageReadsItInPlaceAndCopiesBeforeGrowing)
{
    MaterialPropertyBlock::Property records[1] = {{Kromel::FastPropertyName("_Stored").index, 1, 4, 0, 0, 1, 0}};
    float floats[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    MaterialPropertyBlock block(records, 1, floats, 4);
    EXPECT_EQ(records, block.GetPropertiesBegin());
    EXPECT_EQ(floats, block.GetValuesBegin());

    block.AddPropertyFloat(Kromel::FastPropertyName("_Added"), 9.0f);
    EXPECT_NE(records, block.GetPropertiesBegin());
    EXPECT_NE(floats, block.GetValuesBegin());
    ASSERT_EQ(5u, block.GetValueCount());
    EXPECT_EQ(std::vector<float>({1.0f, 2.0f, 3.0f, 4.0f, 9.0f}), std::vector<float>(block.GetValuesBegin(), block.GetValuesBegin() + 5));
    EXPECT_EQ(4, block.GetPropertiesBegin()[1].offset);
    // The caller's arrays are untouched.
    EXPECT_EQ(4.0f, floats[3]);
    EXPECT_EQ(Kromel::FastPropertyName("_Stored").index, records[0].name);
}
} // namespace
