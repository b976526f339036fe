/*
 * Checks the stored form of a StreamedResource, an aligned path string followed by two 64-bit
 * values, through a round trip in both byte orders and through its type tree.
 */
#include <gtest/gtest.h>

#include "Runtime/File/StreamedResource.h"
#include "Testing/TransferTestSupport.h"

TEST(StreamedResourceTransfer, RoundTripsInBothByteOrdersWithSwappedRanges)
{
    StreamedResource written;
    written.m_Source = "archive:/CAB-1/CAB-1.resS";
    // The eight bytes within each value all differ, so a misplaced or unswapped byte can't go
    // unnoticed.
    written.m_Offset = 0x0102030405060708ull;
    written.m_Size = 0x1122334455667788ull;

    dynamic_array<UInt8> little = WriteToBytes<false>(written);
    dynamic_array<UInt8> big = WriteToBytes<true>(written);
    ASSERT_EQ(little.size(), big.size());
    // Length prefix, 25 characters aligned to 28, then the two 64-bit values.
    ASSERT_EQ(little.size(), 4u + 28u + 16u);
    // m_Offset starts at 4 + 28 = 32. Its lowest byte, 0x08, comes first in little-endian order
    // and its highest, 0x01, in big-endian order.
    EXPECT_EQ(little[32], 0x08);
    EXPECT_EQ(big[32], 0x01);

    StreamedResource fromLittle, fromBig;
    EXPECT_EQ(ReadFromBytes<false>(fromLittle, little), little.size());
    EXPECT_EQ(ReadFromBytes<true>(fromBig, big), big.size());
    EXPECT_EQ(fromLittle, written);
    EXPECT_EQ(fromBig, written);
}

TEST(StreamedResourceTransfer, TreeNamesEveryFieldWithItsFlag)
{
    StreamedResource resource;
    const std::string text = DescribeTree(resource);
    // The string is aligned after its characters (0x8000) besides its own flag.
    EXPECT_NE(text.find("m_Source Type:string ByteSize:-1 MetaFlag:32769"), std::string::npos) << text;
    EXPECT_NE(text.find("m_Offset Type:UInt64 ByteSize:8 MetaFlag:1"), std::string::npos) << text;
    EXPECT_NE(text.find("m_Size Type:UInt64 ByteSize:8 MetaFlag:1"), std::string::npos) << text;
}
