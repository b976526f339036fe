#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/StdConverters.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The layout data was written with.
struct OldLayout
{
    SInt32 m_Health = 90;
    SInt32 m_Speed = 7;
    UInt8 m_Level = 200;
    SInt64 m_Big = 5;
    OrvikStr m_Obsolete = "gone";
    std::vector<OrvikStr> m_Names = {"ab", "", "cdefg"};
    std::vector<SInt32> m_Values = {1, -2, 3};
    SInt32 m_First = 11;
    SInt32 m_Second = 22;
    bool m_Flag = true;

    static const char* GetTypeString() { return "Layout"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Health, "m_Health");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Level, "m_Level");
        transfer.Align();
        transfer.Transfer(m_Big, "m_Big");
        transfer.Transfer(m_Obsolete, "m_Obsolete");
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_First, "m_First");
        transfer.Transfer(m_Second, "m_Second");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
    }
};

// The layout the code reads with now.
struct NewLayout
{
    float m_Speed = -1.0f;   // was an int
    SInt32 m_HitPoints = -1; // was m_Health
    SInt32 m_Level = -1;     // was a UInt8
    SInt32 m_Big = 77;       // was an SInt64: no converter
    std::vector<OrvikStr> m_Names;
    std::vector<SInt32> m_Values;
    SInt32 m_Second = -1; // swapped with m_First
    SInt32 m_First = -1;
    float m_Added = 3.5f; // not in the data
    bool m_Flag = false;
    bool m_WasVersion1 = false;
    bool m_Current = true;

    static const char* GetTypeString() { return "Layout"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        m_WasVersion1 = transfer.IsOldVersion(1);
        m_Current = transfer.IsCurrentVersion();
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_HitPoints, "m_HitPoints");
        transfer.Transfer(m_Level, "m_Level");
        transfer.Transfer(m_Big, "m_Big");
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Second, "m_Second");
        transfer.Transfer(m_First, "m_First");
        transfer.Transfer(m_Added, "m_Added");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
    }
};

template <class T> struct Holder1
{
    T m_Value;
    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Value, "m_Value"); }
};

struct Renamed
{
    SInt32 m_Life = -1;
    SInt32 m_Pace = -1;
    static const char* GetTypeString() { return "Layout"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Life, "m_Life");
        transfer.Transfer(m_Pace, "m_Pace");
    }
};

class SafeBinaryReadTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeStdConverters(); }
};
} // namespace

TEST_F(SafeBinaryReadTest, OlderLayoutIsReadByName)
{
    OldLayout old;
    TypeTree stored;
    GenerateTree(old, stored);
    RegisterAllowNameConversion("Layout", "m_Health", "m_HitPoints");

    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "big-endian data" : "little-endian data");
        dynamic_array<UInt8> bytes = swap ? WriteToBytes<true>(old) : WriteToBytes<false>(old);
        NewLayout now;
        LogCapture log;
        // The trailing padding is never visited.
        EXPECT_EQ(SafeReadFromBytes(now, stored, bytes, swap ? kByteSwap : kNoTransferInstructionFlags), bytes.size() - 3);
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(now.m_Speed, 7.0f);
        EXPECT_EQ(now.m_HitPoints, 90);
        EXPECT_EQ(now.m_Level, 200);
        EXPECT_EQ(now.m_Big, 77);
        EXPECT_EQ(now.m_Names, old.m_Names);
        EXPECT_EQ(now.m_Values, old.m_Values);
        EXPECT_EQ(now.m_First, 11);
        EXPECT_EQ(now.m_Second, 22);
        EXPECT_EQ(now.m_Added, 3.5f);
        EXPECT_TRUE(now.m_Flag);
        EXPECT_TRUE(now.m_WasVersion1);
        EXPECT_FALSE(now.m_Current);
    }
}

TEST_F(SafeBinaryReadTest, RenamesApplyOnlyToTheirTypeAndNewName)
{
    OldLayout old;
    TypeTree stored;
    GenerateTree(old, stored);
    dynamic_array<UInt8> bytes = WriteToBytes(old);

    // Registered under another type name: not applied.
    RegisterAllowNameConversion("Other", "m_Health", "m_Life");
    Renamed plain;
    SafeReadFromBytes(plain, stored, bytes);
    EXPECT_EQ(plain.m_Life, -1);

    // A table of the reader's own.
    AllowNameConversions* table = CreateAllowNameConversions(true);
    {
        std::string oldName = "m_Speed";
        RegisterAllowNameConversion(*table, "Layout", oldName.c_str(), "m_Pace");
        RegisterAllowNameConversion(*table, "Layout", oldName.c_str(), "m_Pace");
    }
    ASSERT_NE(GetAllowNameConversions(table, "Layout", "m_Pace"), nullptr);
    EXPECT_EQ(GetAllowNameConversions(table, "Layout", "m_Pace")->size(), 1u);
    EXPECT_EQ(GetAllowNameConversions(table, "Layout", "m_Life"), nullptr);

    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader = read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), kNoTransferInstructionFlags, kMemTempAlloc);
    read.SetAllowNameConversions(table);
    reader.InitRead(memory, 0, bytes.size());
    Renamed renamed;
    read.Transfer(renamed, "Base");
    reader.End();
    EXPECT_EQ(renamed.m_Pace, 7);
    EXPECT_EQ(renamed.m_Life, -1);
    DestroyAllowNameConversions(table);
}

TEST_F(SafeBinaryReadTest, StandardConverters)
{
    EXPECT_EQ(SafeBinaryRead::GetConverterCount(), 75u);
    EXPECT_EQ(SafeBinaryRead::FindConverter("SInt64", "int"), nullptr);
    EXPECT_EQ(SafeBinaryRead::FindConverter("float", "int"), nullptr);
    EXPECT_NE(SafeBinaryRead::FindConverter("bool", "bool"), nullptr);

    // One stored basic field read as another basic type.
    auto convert = [](auto stored, auto wanted)
    {
        Holder1<decltype(stored)> in{stored};
        TypeTree tree;
        GenerateTree(in, tree);
        dynamic_array<UInt8> bytes = WriteToBytes(in);
        Holder1<decltype(wanted)> out{wanted};
        SafeReadFromBytes(out, tree, bytes);
        return out.m_Value;
    };
    EXPECT_EQ(convert(SInt32(-3), UInt32(0)), 0xFFFFFFFDu);
    EXPECT_EQ(convert(SInt32(-3), float(0)), -3.0f);
    EXPECT_EQ(convert(UInt32(0x12345678), UInt16(0)), 0x5678);
    EXPECT_EQ(convert(SInt8(-2), SInt64(0)), -2);
    EXPECT_EQ(convert(UInt8(200), SInt8(0)), -56);
    EXPECT_EQ(convert(UInt16(0x100), bool(false)), true);
    EXPECT_EQ(convert(UInt64(1) << 40, SInt32(5)), 0);
    EXPECT_EQ(convert(2.5f, double(0)), 2.5);
    EXPECT_EQ(convert(0.1, float(0)), 0.1f);
    // No converter: the field keeps its value.
    EXPECT_EQ(convert(SInt64(9), SInt32(5)), 5);
    EXPECT_EQ(convert(1.5f, SInt32(5)), 5);
}

TEST_F(SafeBinaryReadTest, StoredBoolConvertsByItsByteValue)
{
    Holder1<bool> in{true};
    TypeTree tree;
    GenerateTree(in, tree);
    dynamic_array<UInt8> bytes = Bytes({2});
    Holder1<SInt32> out{0};
    SafeReadFromBytes(out, tree, bytes);
    EXPECT_EQ(out.m_Value, 2);
}

TEST_F(SafeBinaryReadTest, MismatchedRootNameIsReportedAndReadingGoesOn)
{
    OldLayout old;
    TypeTree stored;
    GenerateTree(old, stored);
    stored.AssignNameString(stored.Root(), "Other");
    dynamic_array<UInt8> bytes = WriteToBytes(old);
    NewLayout now;
    LogCapture log;
    SafeReadFromBytes(now, stored, bytes);
    EXPECT_EQ(log.Count("name != m_OldBaseType.Name ()"), 1);
    EXPECT_EQ(now.m_First, 11);
}

TEST_F(SafeBinaryReadTest, CorruptCountsAndPositionsAreRefused)
{
    OldLayout old;
    TypeTree stored;
    GenerateTree(old, stored);
    dynamic_array<UInt8> good = WriteToBytes(old);
    // m_Health, m_Speed, m_Level + padding, m_Big, then m_Obsolete's count.
    const size_t obsoleteCount = 20;
    const size_t namesCount = obsoleteCount + 4 + 4;

    struct Case
    {
        const char* what;
        size_t at;
        SInt32 value;
    };
    const Case cases[] = {
        {"skipped string longer than the data", obsoleteCount, 0x7FFFFFF0},
        {"skipped string with a negative length", obsoleteCount, -8},
        {"array longer than the data", namesCount, 1000000},
        {"array with a negative count", namesCount, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<UInt8> bytes = good;
        std::memcpy(bytes.data() + c.at, &c.value, 4);
        NewLayout now;
        LogCapture log;
        SafeReadFromBytes(now, stored, bytes);
        EXPECT_EQ(log.Count(kCorruptMessage), 1);
        EXPECT_LE(now.m_Names.size(), 3u);
        // The field read before the damage was reached keeps its value.
        EXPECT_EQ(now.m_Speed, 7.0f);
    }
}
