/*
 * Round-trips values through BitstreamPacker over a RakNet::BitStream, with and without a record
 * of the previously sent state. A record is a plain byte vector: a packer compares against the old
 * one, given as pointer and length, and fills a new one that becomes the old one for the next
 * state. The table from Kinds() drives the tests that hold for each value type, while the later
 * tests build their own streams for tolerance, truncation and damaged records. Writer and reader
 * must serialise the same values in the same order, because nothing in the stream names a value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "External/RakNet/BitStream.h"
#include "Runtime/Network/BitstreamPacker.h"

namespace
{
NetworkViewID PackerViewID(uint32_t id)
{
    NetworkViewID v;
    v.SetAllocatedID(id);
    return v;
}

// One value kind: serialises its zero or its sample value. Writing sends the
// value; reading starts from a stale value and reports whether the expected one arrived.
struct Kind
{
    const char* name;
    // Also serves as a type tag: the tests take 96 as three components and 128 as four, and a kind
    // with another width as one.
    unsigned fullBits; // the value's bits without a record
    // The result tells whether the value equals the expected one after the call. It matters for
    // reading; WriteOne ignores it.
    std::function<bool(BitstreamPacker&, bool sample)> serialize;
};

// The lambda copies its captures, since the returned function outlives the arguments. Callers
// spell out T because literals such as 0 and 200 would otherwise deduce int.
template <typename T, typename Fn> std::function<bool(BitstreamPacker&, bool)> Using(T zero, T sample, T stale, Fn call)
{
    return [=](BitstreamPacker& packer, bool useSample)
    {
        const T expected = useSample ? sample : zero;
        // The stale value shows a read that left the variable alone. A bool has no third value:
        // its stale true equals its sample, so only the zero case can show it there.
        T value = packer.IsReading() ? stale : expected;
        call(packer, value);
        return value == expected;
    };
}

std::vector<Kind> Kinds()
{
    auto plain = [](BitstreamPacker& p, auto& v) { p.Serialize(v); };
    auto tolerant = [](BitstreamPacker& p, auto& v) { p.Serialize(v, 0.01f); };
    // The quaternion's zero is four zeros rather than the identity, because an empty record
    // compares as zero in each component. The string costs a 16-bit length plus its characters, so
    // "hello" takes 16 + 40 = 56 bits.
    return {
        {"bool", 1, Using<bool>(false, true, true, plain)},
        {"uint8", 8, Using<unsigned char>(0, 200, 7, plain)},
        {"int16", 16, Using<short>(0, -1234, 7, plain)},
        {"uint32", 32, Using<unsigned int>(0, 0xDEADBEEF, 7, plain)},
        {"float", 32, Using<float>(0.0f, -2.5f, 7.0f, tolerant)},
        {"Vector3f", 96, Using<Vector3f>(Vector3f(0, 0, 0), Vector3f(1, 2, 3), Vector3f(7, 7, 7), tolerant)},
        {"Quaternionf", 128,
         Using<Quaternionf>(Quaternionf(0, 0, 0, 0), Quaternionf(0.5f, -0.5f, 0.5f, 0.5f), Quaternionf(7, 7, 7, 7), tolerant)},
        {"view ID", 16, Using<NetworkViewID>(NetworkViewID(), PackerViewID(300), PackerViewID(9), plain)},
        {"string", 16 + 5 * 8, Using<std::string>(std::string(), std::string("hello"), std::string("stale"), plain)},
    };
}

// Writes one kind against a previous record; the new record comes back in `record`.
unsigned WriteOne(const Kind& kind, RakNet::BitStream& stream, std::vector<char>* record, const std::vector<char>& previous, bool sample,
                  bool* different = nullptr)
{
    // An empty `previous` gives length 0, which is the first send with a record. A null `record`
    // is the mode without one.
    BitstreamPacker packer(stream, record, previous.data(), int(previous.size()), false);
    // The cost is taken as a difference, so bits already in the stream do not count.
    const unsigned before = stream.GetNumberOfBitsUsed();
    kind.serialize(packer, sample);
    if (different)
        *different = packer.IsDifferent();
    return stream.GetNumberOfBitsUsed() - before;
}
} // namespace

TEST(BitstreamPacker, BitCountsPerKindWithAndWithoutARecord)
{
    for (const Kind& kind : Kinds())
    {
        SCOPED_TRACE(kind.name);
        // Without a record: the value in full, and the reader gets it back.
        RakNet::BitStream full;
        bool different = false;
        EXPECT_EQ(WriteOne(kind, full, nullptr, {}, true, &different), kind.fullBits);
        EXPECT_TRUE(different);
        BitstreamPacker reader(full, true);
        EXPECT_TRUE(kind.serialize(reader, true));
        EXPECT_TRUE(reader.HasNoErrors());
        // Nothing left over means the reader took exactly the bits the writer put in.
        EXPECT_EQ(full.GetNumberOfUnreadBits(), 0u);

        // With a record: a change bit ahead of the value (a bool is its own
        // bit), then one bit once the record holds it.
        const bool isBool = std::string(kind.name) == "bool";
        std::vector<char> first;
        RakNet::BitStream changed;
        // Vectors and quaternions carry one change bit per component, not one for the whole value.
        const unsigned components = kind.fullBits == 96 ? 3 : kind.fullBits == 128 ? 4 : 1;
        // Each component of a sample differs from zero, so all of them travel: 96 + 3 = 99 bits
        // for the vector, 32 + 1 = 33 for the uint32, and 1 for the bool.
        EXPECT_EQ(WriteOne(kind, changed, &first, {}, true), kind.fullBits + (isBool ? 0 : components));
        std::vector<char> second;
        RakNet::BitStream same;
        EXPECT_EQ(WriteOne(kind, same, &second, first, true, &different), components);
        EXPECT_FALSE(different);
        // The new record is complete even though no value was sent, so it can be the base of the
        // next state.
        EXPECT_EQ(second, first);
    }
}

TEST(BitstreamPacker, AgainstAnEmptyRecordAZeroIsOneBitAndReadsAsZero)
{
    for (const Kind& kind : Kinds())
    {
        SCOPED_TRACE(kind.name);
        const unsigned components = kind.fullBits == 96 ? 3 : kind.fullBits == 128 ? 4 : 1;
        std::vector<char> sent;
        RakNet::BitStream stream;
        bool different = true;
        EXPECT_EQ(WriteOne(kind, stream, &sent, {}, false, &different), components);
        EXPECT_FALSE(different);
        // RakNet fills each byte from its highest bit, so 0x80 is the first bit written: the
        // change bit, or the bool itself.
        EXPECT_EQ(stream.GetData()[0] & 0x80, 0);

        std::vector<char> received;
        BitstreamPacker reader(stream, &received, nullptr, 0, true);
        EXPECT_TRUE(kind.serialize(reader, false));
        EXPECT_TRUE(reader.HasNoErrors());
        EXPECT_EQ(received, sent) << "the receiver's record mirrors the sender's";
    }
}

// With nothing to compare against, even a zero counts as changed.
TEST(BitstreamPacker, WritingWithoutARecordMarksEveryValueDifferent)
{
    for (const Kind& kind : Kinds())
    {
        RakNet::BitStream stream;
        bool different = false;
        WriteOne(kind, stream, nullptr, {}, false, &different);
        EXPECT_TRUE(different) << kind.name;
    }
    char bytes[3] = {1, 2, 3};
    int length = 3;
    RakNet::BitStream stream;
    BitstreamPacker packer(stream, false);
    packer.Serialize(bytes, length);
    EXPECT_TRUE(packer.IsDifferent());
    // Both sides must already agree on the length of a raw byte block: three bytes cost 24 bits
    // and no more.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 24u) << "the length does not travel";
}

TEST(BitstreamPacker, SlowFloatDriftIsSentOnceItPassesTheTolerance)
{
    const float tolerance = 0.01f;
    std::vector<char> sentRecord, receivedRecord;
    float received = 0.0f;
    std::vector<int> sends;
    for (int step = 1; step <= 6; ++step)
    {
        // Each step adds 0.004, less than the tolerance. If the record took the current value
        // instead of the last sent one, no step would ever differ enough to be sent.
        float value = step * 0.4f * tolerance;
        RakNet::BitStream stream;
        std::vector<char> next;
        BitstreamPacker writer(stream, &next, sentRecord.data(), int(sentRecord.size()), false);
        writer.Serialize(value, tolerance);
        if (writer.IsDifferent())
            sends.push_back(step);
        sentRecord.swap(next);

        std::vector<char> nextReceived;
        BitstreamPacker reader(stream, &nextReceived, receivedRecord.data(), int(receivedRecord.size()), true);
        reader.Serialize(received, tolerance);
        receivedRecord.swap(nextReceived);
        // The records must match byte for byte after each step, sent or not, or the next
        // comparison would start from different bases.
        EXPECT_EQ(receivedRecord, sentRecord);
    }
    // Steps 1-2 stay within 0.01 of 0; step 3 (0.012) goes; steps 4-5 stay
    // within 0.01 of 0.012; step 6 (0.024) goes.
    EXPECT_EQ(sends, (std::vector<int>{3, 6}));
    // Step 6 was sent in full, so the receiver ends on the exact value and not merely within the
    // tolerance.
    EXPECT_FLOAT_EQ(received, 6 * 0.4f * tolerance);
}

// A comparison with NaN is false, so a plain "difference greater than tolerance" check would treat
// NaN as unchanged. A NaN already in the record is sent again each time.
TEST(BitstreamPacker, NaNAndExactComparisonCountAsChanged)
{
    struct Case
    {
        float previous, value, tolerance;
        bool sent;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.0f, nan, 1000.0f, true},
        {nan, nan, 1000.0f, true},
        {1.0f, 1.0f, 0.0f, false},
        {1.0f, std::nextafter(1.0f, 2.0f), 0.0f, true},
    };
    for (const Case& c : cases)
    {
        // A float's record entry is just its four bytes, so the previous state can be built by
        // hand.
        std::vector<char> previous(sizeof(float));
        std::memcpy(previous.data(), &c.previous, sizeof(float));
        std::vector<char> next;
        RakNet::BitStream stream;
        float value = c.value;
        BitstreamPacker writer(stream, &next, previous.data(), int(previous.size()), false);
        writer.Serialize(value, c.tolerance);
        EXPECT_EQ(writer.IsDifferent(), c.sent) << c.previous << " -> " << c.value;
        // A change bit plus 32 value bits, or the clear change bit alone.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.sent ? 33u : 1u);
    }
}

TEST(BitstreamPacker, UnchangedStringCostsOneBitAndKeepsTheFollowingValuesAligned)
{
    std::string text = "the same words";
    unsigned int counter = 1;
    std::vector<char> sent, received;
    for (int send = 0; send < 3; ++send, counter += 5)
    {
        RakNet::BitStream stream;
        std::vector<char> next;
        BitstreamPacker writer(stream, &next, sent.data(), int(sent.size()), false);
        writer.Serialize(text);
        writer.Serialize(counter);
        sent.swap(next);
        // The first send has an empty record and carries the whole text. Later ones spend one bit
        // on the text and 33 on the counter, which goes 1, 6, 11.
        if (send > 0)
        {
            EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 1u + 32u);
        }

        // The stale text must be replaced from the receiver's record, as the stream no longer
        // holds the words.
        std::string gotText = "stale";
        unsigned int gotCounter = 0;
        std::vector<char> nextReceived;
        BitstreamPacker reader(stream, &nextReceived, received.data(), int(received.size()), true);
        reader.Serialize(gotText);
        reader.Serialize(gotCounter);
        received.swap(nextReceived);
        EXPECT_TRUE(reader.HasNoErrors());
        EXPECT_EQ(gotText, text);
        EXPECT_EQ(gotCounter, counter);
    }
}

TEST(BitstreamPacker, DeltaMessageCutShortYieldsThePreviousValues)
{
    // The sender's and receiver's records after a first full state.
    std::vector<char> record;
    {
        RakNet::BitStream stream;
        unsigned int a = 10;
        float b = 1.5f;
        short c = 300;
        BitstreamPacker first(stream, &record, nullptr, 0, false);
        first.Serialize(a);
        first.Serialize(b, 0.0f);
        first.Serialize(c);
    }
    RakNet::BitStream update;
    {
        unsigned int a = 11;
        float b = 2.5f;
        short c = 301;
        std::vector<char> next;
        BitstreamPacker writer(update, &next, record.data(), int(record.size()), false);
        writer.Serialize(a);
        writer.Serialize(b, 0.0f);
        writer.Serialize(c);
    }
    struct Case
    {
        unsigned keepBits;
        unsigned int a;
        float b;
        short c;
    };
    // The whole update is 83 bits: the integer takes bits 0 to 32, the float 33 to 65 and the
    // short 66 to 82. Keeping 50 leaves the float its change bit and 16 of its 32 value bits.
    const Case cases[] = {
        {0, 10, 1.5f, 300},  // nothing arrived
        {33, 11, 1.5f, 300}, // the first value whole, the second's change bit missing
        {50, 11, 1.5f, 300}, // the second value cut
        {66, 11, 2.5f, 300}, // the third value's change bit only
    };
    for (const Case& c : cases)
    {
        RakNet::BitStream cut(update.GetData(), update.GetNumberOfBytesUsed());
        // Moving the write offset back cuts the stream at an exact bit, which a byte length could
        // not do.
        cut.SetWriteOffset(c.keepBits);
        // 99 is in neither state, so a variable that was skipped cannot pass for one restored from
        // the record.
        unsigned int a = 99;
        float b = 99.0f;
        short s = 99;
        std::vector<char> next;
        BitstreamPacker reader(cut, &next, record.data(), int(record.size()), true);
        reader.Serialize(a);
        reader.Serialize(b, 0.0f);
        reader.Serialize(s);
        EXPECT_FALSE(reader.HasNoErrors()) << c.keepBits;
        EXPECT_EQ(a, c.a) << c.keepBits;
        EXPECT_EQ(b, c.b) << c.keepBits;
        EXPECT_EQ(s, c.c) << c.keepBits;
        // The new record keeps its full layout even after a short read.
        EXPECT_EQ(next.size(), record.size());
    }
}

TEST(BitstreamPacker, ReadingWithoutARecordFromAShortStreamClearsTheErrorFlag)
{
    RakNet::BitStream empty;
    BitstreamPacker reader(empty, true);
    bool flag = true;
    reader.Serialize(flag);
    EXPECT_TRUE(flag) << "a bool with no bit left keeps its value";
    EXPECT_FALSE(reader.HasNoErrors());

    RakNet::BitStream shortString;
    // The length promises ten characters but only three follow; the result is an empty string, not
    // the partial text.
    shortString.Write(uint16_t(10));
    shortString.Write("abc", 3);
    BitstreamPacker stringReader(shortString, true);
    std::string text = "stale";
    stringReader.Serialize(text);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(stringReader.HasNoErrors());

    RakNet::BitStream threeBytes;
    threeBytes.Write("xyz", 3);
    BitstreamPacker byteReader(threeBytes, true);
    char bytes[4] = {};
    int length = 4;
    byteReader.Serialize(bytes, length);
    EXPECT_FALSE(byteReader.HasNoErrors());
}

TEST(BitstreamPacker, RecordEntriesBeyondTheEndReadAsDefaults)
{
    // A record of one float, then a string whose length says 100 but holds 2 bytes.
    std::vector<char> record(4 + 4 + 2);
    const float f = 3.0f;
    const uint32_t length = 100;
    std::memcpy(record.data(), &f, 4);
    std::memcpy(record.data() + 4, &length, 4);
    record[8] = 'h';
    record[9] = 'i';
    RakNet::BitStream stream;

    // ReadPackState takes its values from the previous record, so the stream stays empty
    // throughout.
    BitstreamPacker packer(stream, nullptr, record.data(), int(record.size()), true);
    float a = 9.0f;
    packer.ReadPackState(a);
    EXPECT_EQ(a, 3.0f);
    std::string text = "stale";
    packer.ReadPackState(text);
    EXPECT_EQ(text, "") << "bytes that are not wholly inside are not taken";
    // At most two bytes remain, too few for four, so the default replaces the 9.
    unsigned int after = 9;
    packer.ReadPackState(after);
    EXPECT_EQ(after, 0u);
    Quaternionf q(5, 5, 5, 5);
    packer.ReadPackState(q);
    // The default here is the identity rotation, not four zeros.
    EXPECT_TRUE(q == Quaternionf(0, 0, 0, 1));
    NetworkViewID id = PackerViewID(5);
    packer.ReadPackState(id);
    EXPECT_EQ(id, NetworkViewID());

    // A string's length field beyond the end reads empty and leaves the position.
    std::vector<char> tiny = {1, 0};
    // Two bytes cannot hold the four-byte length. The short then reads those same bytes, 1 and 0,
    // as 1 in little-endian order, which proves the position did not move.
    BitstreamPacker second(stream, nullptr, tiny.data(), int(tiny.size()), true);
    second.ReadPackState(text);
    EXPECT_EQ(text, "");
    short s = 0;
    second.ReadPackState(s);
    EXPECT_EQ(s, 1);
}
