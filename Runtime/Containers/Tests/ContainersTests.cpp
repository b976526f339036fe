/*
 * Checks the common-string table, ConstantString, dynamic_bitset and GrowableBuffer through their
 * public interfaces. A global environment runs the registered initializations before the first
 * test, because the string tests dereference the common-string table. The string tests compare
 * pointers as well as text, which tells a shared literal or block from an equal copy. The bitset
 * and buffer tests pick sizes around word and capacity boundaries and build on the state left by
 * earlier steps, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Containers/CommonString.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/GrowableBuffer.h"
#include "Runtime/Containers/dynamic_bitset.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Google Test takes ownership of the registered instance and calls SetUp before any test runs.
class ContainersEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterRuntimeInitializeAndCleanup::ExecuteInitializations(); }
};
::testing::Environment* const s_ContainersEnvironment = ::testing::AddGlobalTestEnvironment(new ContainersEnvironment);

// Type trees refer to these literals by byte offset.
const struct
{
    // Each offset is the previous one plus that text's length and its terminator: "AABB" fills
    // bytes 0 to 4, so "AnimationClip" starts at 5 and, with 13 characters, the next entry at 19.
    int offset;
    const char* text;
} kCommonStrings[] = {
    {0, "AABB"},
    {5, "AnimationClip"},
    {19, "AnimationCurve"},
    {34, "AnimationState"},
    {49, "Array"},
    {55, "Base"},
    {60, "BitField"},
    {69, "bitset"},
    {76, "bool"},
    {81, "char"},
    {86, "ColorRGBA"},
    {96, "Component"},
    {106, "data"},
    {111, "deque"},
    {117, "double"},
    {124, "dynamic_array"},
    {138, "FastPropertyName"},
    {155, "first"},
    {161, "float"},
    {167, "Font"},
    {172, "GameObject"},
    {183, "Generic Mono"},
    {196, "GradientNEW"},
    {208, "GUID"},
    {213, "GUIStyle"},
    {222, "int"},
    {226, "list"},
    {231, "long long"},
    {241, "map"},
    {245, "Matrix4x4f"},
    {256, "MdFour"},
    {263, "ZeruVizorozud"},
    {277, "MonoScript"},
    {288, "m_ByteSize"},
    {299, "m_Curve"},
    {307, "m_EditorClassIdentifier"},
    {331, "m_EditorHideFlags"},
    {349, "m_Enabled"},
    {359, "m_ExtensionPtr"},
    {374, "m_GameObject"},
    {387, "m_Index"},
    {395, "m_IsArray"},
    {405, "m_IsStatic"},
    {416, "m_MetaFlag"},
    {427, "m_Name"},
    {434, "m_ObjectHideFlags"},
    {452, "m_PrefabInternal"},
    {469, "m_PrefabParentObject"},
    {490, "m_Script"},
    {499, "m_StaticEditorFlags"},
    {519, "m_Type"},
    {526, "m_Version"},
    {536, "Object"},
    {543, "pair"},
    {548, "PPtr<Component>"},
    {564, "PPtr<GameObject>"},
    {581, "PPtr<Material>"},
    {596, "PPtr<ZeruVizorozud>"},
    {616, "PPtr<MonoScript>"},
    {633, "PPtr<Object>"},
    {646, "PPtr<Prefab>"},
    {659, "PPtr<Sprite>"},
    {672, "PPtr<TextAsset>"},
    {688, "PPtr<Texture>"},
    {702, "PPtr<Texture2D>"},
    {718, "PPtr<Transform>"},
    {734, "Prefab"},
    {741, "Quaternionf"},
    {753, "Rectf"},
    {759, "RectInt"},
    {767, "RectOffset"},
    {778, "second"},
    {785, "set"},
    {789, "short"},
    {795, "size"},
    {800, "SInt16"},
    {807, "SInt32"},
    {814, "SInt64"},
    {821, "SInt8"},
    {827, "staticvector"},
    {840, "string"},
    {847, "TextAsset"},
    {857, "TextMesh"},
    {866, "Texture"},
    {874, "Texture2D"},
    {884, "Transform"},
    {894, "TypelessData"},
    {907, "UInt16"},
    {914, "UInt32"},
    {921, "UInt64"},
    {928, "UInt8"},
    {934, "unsigned int"},
    {947, "unsigned long long"},
    {966, "unsigned short"},
    {981, "vector"},
    {988, "Vector2f"},
    {997, "Vector3f"},
    {1006, "Vector4f"},
    {1015, "m_ScriptingClassIdentifier"},
    {1042, ""},
};
} // namespace

TEST(CommonString, BufferHoldsEveryLiteralAtItsOffset)
{
    using namespace Orvik::CommonString;
    // The last entry is the empty string at 1042, whose terminator is the final byte, hence 1043.
    EXPECT_EQ(BufferEnd - BufferBegin, 1043);
    for (const auto& entry : kCommonStrings)
    {
        EXPECT_STREQ(BufferBegin + entry.offset, entry.text) << entry.offset;
        // The std::string copy lies outside the buffer, so the lookup has to match characters; a
        // pointer into the buffer would come back unchanged and prove nothing.
        EXPECT_EQ(GetCommonStringTable()->FindCommonString(std::string(entry.text).c_str()), BufferBegin + entry.offset) << entry.text;
    }
    EXPECT_EQ(gLiteral_AABB, BufferBegin);
    EXPECT_EQ(gLiteral_Transform, BufferBegin + 884);
    EXPECT_EQ(gLiteral_PPtr_lt_Component_gt_, BufferBegin + 548);
    EXPECT_EQ(gLiteral_Generic_Mono, BufferBegin + 183);
    EXPECT_EQ(gLiteral_m_ScriptingClassIdentifier, BufferBegin + 1015);
    EXPECT_EQ(gLiteralEmpty, BufferBegin + 1042);
}

TEST(CommonString, FindCommonString)
{
    const CommonStringTable* table = GetCommonStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FindCommonString(nullptr), nullptr);
    // Matching is exact: a difference in case, an unknown word and a mere prefix of "Transform"
    // all miss.
    EXPECT_EQ(table->FindCommonString("m_name"), nullptr);
    EXPECT_EQ(table->FindCommonString("Cube"), nullptr);
    EXPECT_EQ(table->FindCommonString("Transfor"), nullptr);
    // A pointer into the buffer is returned as it is, even into a literal's middle.
    const char* middle = Orvik::CommonString::gLiteral_Transform + 2;
    EXPECT_EQ(table->FindCommonString(middle), middle);
    std::string copy("m_Name");
    EXPECT_EQ(table->FindCommonString(copy.c_str()), Orvik::CommonString::gLiteral_m_Name);
    EXPECT_EQ(CommonStringTable::Hash(""), 0u);
    EXPECT_EQ(CommonStringTable::Hash("AABB"), 0x45562u);
}

TEST(ConstantString, CommonNamesPointIntoTheBuffer)
{
    ConstantString name;
    EXPECT_EQ(name.c_str(), Orvik::CommonString::gLiteralEmpty);
    // The temporary string dies at the end of this statement; name stays valid because it holds
    // the literal's address, not the temporary's.
    name.assign(std::string("Transform").c_str(), kMemString);
    EXPECT_EQ(name.c_str(), Orvik::CommonString::gLiteral_Transform);
    EXPECT_FALSE(name.owns_heap_block());
    name = Orvik::CommonString::gLiteral_Base;
    EXPECT_EQ(name.c_str(), Orvik::CommonString::gLiteral_Base);
    name.assign("", kMemString);
    EXPECT_EQ(name.c_str(), Orvik::CommonString::gLiteralEmpty);
    // Null and empty are distinct states: cleanup() leaves no buffer at all, while create_empty()
    // goes back to the empty literal.
    name.cleanup();
    EXPECT_EQ(name.c_str(), nullptr);
    name.create_empty();
    EXPECT_EQ(name.c_str(), Orvik::CommonString::gLiteralEmpty);
}

TEST(ConstantString, CopiesShareOneCountedBlock)
{
    // A label other than kMemString is used because get_memory_label() also answers kMemString
    // when there is no block; kMemTexture can only have come from the header.
    ConstantString* cube = new ConstantString("Cube", kMemTexture);
    EXPECT_TRUE(cube->owns_heap_block());
    EXPECT_EQ(cube->get_ref_count(), 1u);
    EXPECT_EQ(cube->get_memory_label(), kMemTexture);
    {
        ConstantString second(*cube);
        ConstantString third;
        // third gives up a literal, which has no count, and joins the block, taking the count from
        // 2 to 3.
        third = second;
        EXPECT_EQ(second.c_str(), cube->c_str());
        EXPECT_EQ(third.c_str(), cube->c_str());
        EXPECT_EQ(cube->get_ref_count(), 3u);
        // Assigning through the alias retains before it releases, so the count passes through 4
        // and returns to 3.
        ConstantString& alias = third;
        third = alias; // self-assignment keeps the count
        EXPECT_EQ(cube->get_ref_count(), 3u);
    }
    EXPECT_EQ(cube->get_ref_count(), 1u);
    EXPECT_STREQ(cube->c_str(), "Cube");

    // Text taken from the string's own block survives the reassignment.
    cube->assign(cube->c_str() + 1, kMemTexture);
    EXPECT_STREQ(cube->c_str(), "ube");
    delete cube; // the sanitizer build reports a block freed twice or never
}

TEST(ConstantString, SaturatedCountIsNeverFreed)
{
    ConstantString original("A name shared very widely", kMemString);
    std::vector<ConstantString>* copies = new std::vector<ConstantString>();
    // Room for all 65539 copies up front: a reallocation would copy the elements and could drive
    // the count to the top too early.
    copies->reserve(70000);
    // original holds one reference, and 65534 copies bring the count to exactly 65535, the
    // saturated value.
    for (int i = 0; i < 65534; ++i)
        copies->push_back(original);
    EXPECT_EQ(original.get_ref_count(), 0xFFFFu);
    // Further copies stay at the top instead of wrapping to 0.
    for (int i = 0; i < 5; ++i)
        copies->push_back(original);
    EXPECT_EQ(original.get_ref_count(), 0xFFFFu);

    // Destroying the copies does not lower the count, since Release refuses to decrement a
    // saturated one; original therefore still has its text.
    delete copies;
    EXPECT_EQ(original.get_ref_count(), 0xFFFFu);
    EXPECT_STREQ(original.c_str(), "A name shared very widely");
    // The block is deliberately never released; keep it reachable so the
    // leak checker does not count it.
    static const char* s_Saturated = nullptr;
    s_Saturated = original.c_str();
    (void)s_Saturated;
}

TEST(ConstantString, CopiesMayBeDroppedOnOtherThreads)
{
    ConstantString shared("Thread shared name", kMemString);
    // Each vector element is a counted copy, so 200 and 200 plus shared itself make 401.
    std::vector<ConstantString> a(200, shared);
    std::vector<ConstantString> b(200, shared);
    EXPECT_EQ(shared.get_ref_count(), 401u);
    // Each thread clears its own vector, so the header word is what they contend for. shared keeps
    // one reference throughout, and so neither thread can free the block.
    std::thread first([&a] { a.clear(); });
    std::thread second([&b] { b.clear(); });
    first.join();
    second.join();
    // Read after both joins, when all 400 decrements are done; a lost update would leave a count
    // above 1.
    EXPECT_EQ(shared.get_ref_count(), 1u);
}

TEST(DynamicBitset, ResizeKeepsOldBitsAndFillsNewOnes)
{
    dynamic_bitset bits(kMemDefault);
    bits.resize(40);
    // Blocks hold 32 bits, so 40 bits need two and 70 bits need three.
    EXPECT_EQ(bits.num_blocks(), 2u);
    bits.set(3);
    bits.set(39);
    // The fill value applies to the new bits 40 to 69 only. With 3 and 39 set by hand, the
    // expected pattern is bit 3 and everything from 39 up.
    bits.resize(70, true);
    EXPECT_EQ(bits.num_blocks(), 3u);
    for (size_t i = 0; i < 70; ++i)
        EXPECT_EQ(bits.test(i), i == 3 || i >= 39) << i;

    // Shrinking clears the bits past the end of the last word (39 and up were set).
    bits.resize(33);
    // At size 33 only bit 32 of the second word is in use, and it was never set, so the whole word
    // must read 0.
    EXPECT_EQ(bits.blocks()[1], 0u);
    bits.set(32);
    // Growing again with false would expose stale bits: 39 was set before the shrink and must now
    // read clear.
    bits.resize(64, false);
    EXPECT_TRUE(bits.test(32));
    EXPECT_FALSE(bits.test(39));
    EXPECT_FALSE(bits.test(63));
    bits.reset(32);
    EXPECT_FALSE(bits.test(32));
}

TEST(DynamicBitset, FlipRangeFlipsExactlyItsBits)
{
    struct Range
    {
        // last is exclusive, so {10, 10} flips nothing. {0, 32} is exactly one word, and {31, 65}
        // takes the top bit of word 0, all of word 1 and the lowest bit of word 2.
        size_t first, last;
    } ranges[] = {{3, 5}, {0, 32}, {31, 65}, {64, 70}, {10, 10}, {1, 70}, {33, 64}};
    dynamic_bitset bits(kMemDefault);
    bits.resize(70);
    // A plain model of the bitset. Flips accumulate in both from one range to the next, so all 70
    // bits are compared after each, and ASSERT stops at the first mismatch.
    std::vector<bool> expected(70);
    for (size_t i = 0; i < 70; i += 3)
    {
        bits.set(i);
        expected[i] = true;
    }
    for (const Range& r : ranges)
    {
        bits.flip_range(r.first, r.last);
        for (size_t i = r.first; i < r.last; ++i)
            expected[i] = !expected[i];
        for (size_t i = 0; i < 70; ++i)
            ASSERT_EQ(expected[i], bits.test(i)) << "range " << r.first << "-" << r.last << " bit " << i;
        // Nothing past the end.
        EXPECT_EQ(0u, bits.blocks()[2] >> 6);
    }
}

TEST(GrowableBuffer, GrowsByTheLargerOfSpanAndIncrement)
{
    GrowableBuffer buffer(256, 8192);
    EXPECT_EQ(buffer.GetCapacity(), 256u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);
    // Fills the whole block with a pattern, so that the check of byte 255 after growing shows the
    // old contents were carried over.
    std::memset(buffer.GetData(), 0x5A, 256);

    // The span of 100 is below the increment, so the capacity grows by 8192 although 44 more bytes
    // would do.
    ASSERT_TRUE(buffer.EnlargeBuffer(200, 300));
    EXPECT_EQ(buffer.GetCapacity(), 256u + 8192u);
    EXPECT_EQ(static_cast<unsigned char*>(buffer.GetData())[255], 0x5A);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);

    // Here the span of 39000 exceeds the increment and is added to 8448, giving 47448, which
    // already covers the end at 40000.
    ASSERT_TRUE(buffer.EnlargeBuffer(1000, 40000));
    EXPECT_EQ(buffer.GetCapacity(), 256u + 8192u + 39000u);
    // At least to the end, even when the span is small and the end far away.
    ASSERT_TRUE(buffer.EnlargeBuffer(100000, 100010));
    // The increment would give only 47448 + 8192 = 55640, short of the end, so the capacity
    // becomes the end itself.
    EXPECT_EQ(buffer.GetCapacity(), 100010u);
    // A range that ends before it starts is refused before any allocation is tried.
    EXPECT_FALSE(buffer.EnlargeBuffer(10, 5));
}
