/*
 * Runs sample structs through the streamed writer and reader, the tree-driven safe reader and the
 * type tree generator, and pins stored bytes as well as values. Each struct has one templated
 * Transfer() that serves writing, reading and tree building, so the order of calls in it is the
 * stored format. Everything, with MathFields inside it, carries the broad round trips: Fill() sets
 * the values and operator== decides whether a copy came back. Smaller structs pin exact bytes,
 * names of many lengths test reads across blocks, and the last test spells out the tree text.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OrvikGUID.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
struct Inner
{
    SInt16 m_Short = 0;
    bool m_Flag = false;

    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Three bytes of data, which Align() pads to four. In a vector or set the elements
        // therefore lie four bytes apart, although the tree reports a ByteSize of 3.
        transfer.Transfer(m_Short, "m_Short");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Align();
    }
    bool operator==(const Inner& o) const { return m_Short == o.m_Short && m_Flag == o.m_Flag; }
    // Orders by m_Short alone, so a std::set keeps just one of two values that share m_Short even
    // when m_Flag differs, whereas operator== looks at both. Values meant to be stored together in
    // m_Set need distinct m_Short, as 2 and 9 have.
    bool operator<(const Inner& o) const { return m_Short < o.m_Short; }
};

// The math and geometry value types, curves and gradients.
struct MathFields
{
    Vector2f m_UV;
    Vector3f m_Position;
    Vector4f m_Tangent;
    Quaternionf m_Rotation;
    Matrix4x4f m_Matrix;
    Rectf m_Rect;
    ColorRGBAf m_Color;
    AABB m_Bounds;
    SphericalHarmonicsL2 m_Probe;
    AnimationCurve m_Curve;
    AnimationCurveTpl<Vector3f> m_PositionCurve;
    GradientNEW m_Gradient;
    dynamic_array<Vector3f> m_Points;

    static const char* GetTypeString() { return "MathFields"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Nothing is aligned by hand here. The 66 bytes of m_Gradient don't end on a four-byte
        // boundary, and the padding after them comes from the gradient's own transfer: the tree
        // test shows the alignment bit on its m_NumAlphaKeys.
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Tangent, "m_Tangent");
        transfer.Transfer(m_Rotation, "m_Rotation");
        transfer.Transfer(m_Matrix, "m_Matrix");
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Color, "m_Color");
        transfer.Transfer(m_Bounds, "m_Bounds");
        transfer.Transfer(m_Probe, "m_Probe");
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PositionCurve, "m_PositionCurve");
        transfer.Transfer(m_Gradient, "m_Gradient");
        transfer.Transfer(m_Points, "m_Points");
    }

    void Fill()
    {
        m_UV = Vector2f(0.25f, 0.75f);
        m_Position = Vector3f(1, -2, 3);
        m_Tangent = Vector4f(0, 1, 0, -1);
        m_Rotation = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
        // The elements become 1 to 16, all different, so a transposed or shifted matrix wouldn't
        // compare equal.
        for (int i = 0; i < 16; ++i)
            m_Matrix.m_Data[i] = static_cast<float>(i + 1);
        m_Rect = Rectf(1, 2, 30, 40);
        m_Color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        m_Bounds = AABB(Vector3f(1, 1, 1), Vector3f(2, 3, 4));
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            m_Probe.sh[i] = i * 0.5f;
        AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, 1.0f), AnimationCurve::Keyframe(2.0f, 5.0f)};
        // Only the second key gets a changed slope, so the two keys differ in more than time and
        // value.
        keys[1].inSlope = 0.5f;
        m_Curve.Assign(keys, keys + 2);
        // Only the pre-infinity mode is set here. The post-infinity mode keeps what the curve
        // already had, and operator== compares both.
        m_Curve.SetPreInfinity(kWrapModePingPong);
        m_PositionCurve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(4, 5, 6)));
        // Three colour keys against two alpha keys: with unequal numbers, a mix-up of the two
        // stored counts is visible.
        GradientNEW::ColorKey colors[3] = {{ColorRGBAf(1, 0, 0), 0.0f}, {ColorRGBAf(0, 1, 0), 0.5f}, {ColorRGBAf(0, 0, 1), 1.0f}};
        GradientNEW::AlphaKey alphas[2] = {{1.0f, 0.0f}, {0.25f, 1.0f}};
        m_Gradient.SetKeys(colors, 3, alphas, 2);
        m_Points = {Vector3f(1, 2, 3), Vector3f(-1, -2, -3)};
    }

    bool operator==(const MathFields& o) const
    {
        // The tangent is compared through y and w, the two components that Fill() makes nonzero,
        // and the rotation through its first and last component. The matrix is compared byte for
        // byte, which suits values that were copied and not recalculated.
        bool same = m_UV.x == o.m_UV.x && m_UV.y == o.m_UV.y && m_Position == o.m_Position && m_Tangent.w == o.m_Tangent.w &&
                    m_Tangent.y == o.m_Tangent.y && m_Rotation.x == o.m_Rotation.x && m_Rotation.w == o.m_Rotation.w &&
                    std::memcmp(m_Matrix.m_Data, o.m_Matrix.m_Data, sizeof(m_Matrix.m_Data)) == 0 && m_Rect == o.m_Rect &&
                    m_Color == o.m_Color && m_Bounds == o.m_Bounds && m_Probe == o.m_Probe && m_Points == o.m_Points;
        same = same && m_Curve.GetKeyCount() == o.m_Curve.GetKeyCount() && m_Curve.GetPreInfinity() == o.m_Curve.GetPreInfinity() &&
               m_Curve.GetPostInfinity() == o.m_Curve.GetPostInfinity();
        // The key counts were compared above, and `same` stops the loop when they differ, so no
        // index goes past the shorter curve. Comparing whole keyframes as bytes includes their
        // slopes.
        for (int i = 0; same && i < m_Curve.GetKeyCount(); ++i)
            same = std::memcmp(&m_Curve.GetKey(i), &o.m_Curve.GetKey(i), sizeof(AnimationCurve::Keyframe)) == 0;
        // Reading key 0 relies on the curve having one, which Fill() provides through AddKey().
        same = same && m_PositionCurve.GetKeyCount() == o.m_PositionCurve.GetKeyCount() &&
               m_PositionCurve.GetKey(0).value == o.m_PositionCurve.GetKey(0).value;
        same = same && m_Gradient.GetNumColorKeys() == o.m_Gradient.GetNumColorKeys() &&
               m_Gradient.GetNumAlphaKeys() == o.m_Gradient.GetNumAlphaKeys();
        // Covers all kMaxNumKeys slots and not just the three colour and two alpha keys in use,
        // because the unused slots are stored too: the tree lists entries up to key7 and atime7.
        for (int i = 0; same && i < GradientNEW::kMaxNumKeys; ++i)
            same = m_Gradient.GetKey(i) == o.m_Gradient.GetKey(i) && m_Gradient.GetColorTime(i) == o.m_Gradient.GetColorTime(i) &&
                   m_Gradient.GetAlphaTime(i) == o.m_Gradient.GetAlphaTime(i);
        return same;
    }
};

// Every kind of field the visitors handle.
struct Everything
{
    // A field added here also needs a place in Transfer(), Fill(), operator== and the tree text of
    // the last test, where every later node index shifts. The round-trip test also relies on the
    // byte offsets of m_Short and m_Int, so a change ahead of those moves them.
    bool m_Enabled = false;
    bool m_Visible = false;
    SInt8 m_Tiny = 0;
    UInt8 m_Byte = 0;
    SInt16 m_Short = 0;
    UInt16 m_Word = 0;
    SInt32 m_Int = 0;
    UInt32 m_UInt = 0;
    SInt64 m_Long = 0;
    UInt64 m_ULong = 0;
    float m_Float = 0;
    double m_Double = 0;
    char m_Char = 0;
    OrvikStr m_Name;
    std::vector<OrvikStr> m_Tags;
    dynamic_array<float> m_Weights;
    dynamic_array<UInt8> m_Bytes;
    std::vector<Inner> m_Inners;
    std::map<SInt32, OrvikStr> m_Lookup;
    std::set<Inner> m_Set;
    std::pair<SInt32, float> m_Pair{0, 0.0f};
    PPtr<NamedObject> m_Ref;
    dynamic_array<PPtr<NamedObject>> m_Refs;
    dynamic_array<UInt8> m_Blob;
    OrvikGUID m_Guid;
    Hash128 m_Hash;
    MathFields m_Math;

    static const char* GetTypeString() { return "Everything"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Ends up as m_Version of the tree's root node, which the last test reads back.
        transfer.SetVersion(2);
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_Visible, "m_Visible");
        // Pads the two bools from 2 bytes to 4. The numbers after it are packed without gaps, so
        // m_Int lands on offset 10 and m_Long on 18, neither a multiple of its size.
        transfer.Align();
        transfer.Transfer(m_Tiny, "m_Tiny");
        transfer.Transfer(m_Byte, "m_Byte");
        transfer.Transfer(m_Short, "m_Short");
        transfer.Transfer(m_Word, "m_Word");
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_UInt, "m_UInt");
        transfer.Transfer(m_Long, "m_Long");
        transfer.Transfer(m_ULong, "m_ULong");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Double, "m_Double");
        transfer.Transfer(m_Char, "m_Char");
        // m_Char takes the byte at 46, and the padding moves the position from 47 to 48, where the
        // length of m_Name begins.
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Tags, "m_Tags");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_Bytes, "m_Bytes");
        // A vector of bytes isn't padded by itself, unlike a string. Its count and five elements
        // take 9 bytes, which this call brings to 12; without it, m_Inners would start off a
        // four-byte boundary.
        transfer.Align();
        transfer.Transfer(m_Inners, "m_Inners");
        transfer.Transfer(m_Lookup, "m_Lookup");
        transfer.Transfer(m_Set, "m_Set");
        transfer.Transfer(m_Pair, "m_Pair");
        // The flag appears as 64 in the tree, on m_Ref and on both of its children. m_Refs is
        // transferred without it and shows 0.
        transfer.Transfer(m_Ref, "m_Ref", kMetaStrongReference);
        transfer.Transfer(m_Refs, "m_Refs");
        // Holds the real size when writing and is overwritten with the stored size when reading,
        // so one sequence of calls serves both directions.
        unsigned blobSize = static_cast<unsigned>(m_Blob.size());
        transfer.TransferTypeless(&blobSize, "m_Blob");
        // The buffer must have its new size before data() is taken below; a pointer fetched
        // earlier could refer to storage that the resize replaced.
        if (transfer.IsReading())
            m_Blob.resize_initialized(blobSize);
        transfer.TransferTypelessData(blobSize, m_Blob.data());
        transfer.Transfer(m_Guid, "m_Guid");
        transfer.Transfer(m_Hash, "m_Hash");
        transfer.Transfer(m_Math, "m_Math");
    }

    void Fill()
    {
        // m_Visible stays false, so the two neighbouring bools differ and can't be exchanged
        // unnoticed.
        m_Enabled = true;
        m_Tiny = -5;
        // The unsigned values here and below exceed the range of the signed type of the same
        // width: 250 is above 127, 54321 above 32767, 3000000000 above 2147483647. A detour
        // through the signed type can thus be noticed, and -(1 << 40) in m_Long shows a cut to 32
        // bits.
        m_Byte = 250;
        m_Short = -1234;
        m_Word = 54321;
        m_Int = -100000;
        m_UInt = 3000000000u;
        m_Long = -(SInt64(1) << 40);
        m_ULong = UInt64(1) << 63;
        m_Float = 1.5f;
        m_Double = -2.25e100;
        m_Char = 'q';
        m_Name = "Hero";
        // Covers an empty string between two others, and lengths 1 and 9, which each need three
        // bytes of padding.
        m_Tags = {"a", "", "tag three"};
        m_Weights = {0.5f, 1.0f, -3.0f};
        m_Bytes = {1, 2, 3, 4, 5};
        m_Inners = {Inner{7, true}, Inner{-8, false}};
        // The map sorts by key, so -1 is stored before 3 whatever the order written here.
        m_Lookup = {{3, "three"}, {-1, "minus one"}};
        m_Set = {Inner{2, false}, Inner{9, true}};
        m_Pair = {42, 0.25f};
        m_Ref = PPtr<NamedObject>(-24);
        m_Refs = {PPtr<NamedObject>(-2), PPtr<NamedObject>(0)};
        // Three bytes, so the typeless data needs one byte of padding before m_Guid.
        m_Blob = {9, 8, 7};
        m_Guid = OrvikGUID(0x01020304, 5, 6, 0xA0B0C0D0);
        const UInt8 hash[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        m_Hash.Set(hash, 16);
        m_Math.Fill();
    }

    bool operator==(const Everything& o) const
    {
        // Floating-point members are compared exactly, since a transfer copies their bits and does
        // no arithmetic on them.
        return m_Enabled == o.m_Enabled && m_Visible == o.m_Visible && m_Tiny == o.m_Tiny && m_Byte == o.m_Byte && m_Short == o.m_Short &&
               m_Word == o.m_Word && m_Int == o.m_Int && m_UInt == o.m_UInt && m_Long == o.m_Long && m_ULong == o.m_ULong &&
               m_Float == o.m_Float && m_Double == o.m_Double && m_Char == o.m_Char && m_Name == o.m_Name && m_Tags == o.m_Tags &&
               m_Weights == o.m_Weights && m_Bytes == o.m_Bytes && m_Inners == o.m_Inners && m_Lookup == o.m_Lookup && m_Set == o.m_Set &&
               m_Pair == o.m_Pair && m_Ref == o.m_Ref && m_Refs == o.m_Refs && m_Blob == o.m_Blob && m_Guid == o.m_Guid &&
               m_Hash == o.m_Hash && m_Math == o.m_Math;
    }
};
} // namespace

TEST(StreamedTransfer, EveryKindOfFieldRoundTripsInBothByteOrders)
{
    Everything original;
    original.Fill();
    dynamic_array<UInt8> plain = WriteToBytes<false>(original);
    dynamic_array<UInt8> swapped = WriteToBytes<true>(original);
    ASSERT_EQ(plain.size(), swapped.size());
    // Holds only if the odd-sized parts, such as m_Bytes with 5 bytes and m_Blob with 3, have been
    // padded.
    EXPECT_EQ(plain.size() % 4, 0u);

    Everything fromPlain;
    // The return value is the number of bytes consumed. Comparing it with the full size also
    // catches a read that gets the values right but stops early.
    EXPECT_EQ(ReadFromBytes<false>(fromPlain, plain), plain.size());
    EXPECT_TRUE(fromPlain == original);
    Everything fromSwapped;
    EXPECT_EQ(ReadFromBytes<true>(fromSwapped, swapped), swapped.size());
    EXPECT_TRUE(fromSwapped == original);

    // m_Short sits at 6 after the two bools, their padding and two bytes;
    // m_Int at 10.
    EXPECT_EQ(plain[6], swapped[7]);
    // m_Short is -1234, or 0xFB2E, so its bytes are 2E FB in one order and FB 2E in the other.
    // They differ, which keeps a missing swap from passing.
    EXPECT_EQ(plain[7], swapped[6]);
    // m_Int is -100000, or 0xFFFE7960: 60 79 FE FF in little-endian order. The byte at 10 must
    // therefore turn up at 13 in the swapped data, the one at 11 at 12, and so on.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plain[10 + i], swapped[13 - i]);
    // Single bytes keep their place.
    EXPECT_EQ(plain[0], swapped[0]);
    EXPECT_EQ(plain[4], swapped[4]);
}

TEST(SafeBinaryRead, EveryKindOfFieldReadsByNameInBothByteOrders)
{
    InitializeStdConverters();
    Everything original;
    original.Fill();
    TypeTree stored;
    // The tree describes fields and not byte order, so one tree serves both passes of the loop.
    GenerateTree(original, stored);
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "big-endian data" : "little-endian data");
        // The byte order is a template argument for the writer but a run-time flag for the safe
        // reader. The two choices in this loop body have to agree, or the counts would be read
        // with their bytes reversed.
        dynamic_array<UInt8> bytes = swap ? WriteToBytes<true>(original) : WriteToBytes<false>(original);
        Everything read;
        // Created anew in each pass, so the check for errors covers just the read of one byte
        // order.
        LogCapture log;
        SafeReadFromBytes(read, stored, bytes, swap ? kByteSwap : kNoTransferInstructionFlags);
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_TRUE(read == original);
    }
}

TEST(StreamedTransfer, ReadingReplacesContainerContents)
{
    Everything original;
    original.Fill();
    dynamic_array<UInt8> bytes = WriteToBytes(original);
    Everything target;
    target.Fill();
    // Each container is made larger than the stored one: 10 tags against 3, an extra key 77, 50
    // weights against 3. A read that appended, or overwrote only the leading elements, would leave
    // something behind and fail the comparison.
    target.m_Tags.resize(10, "old");
    target.m_Lookup[77] = "stale";
    target.m_Weights.resize_initialized(50, 9.0f);
    ReadFromBytes(target, bytes);
    EXPECT_TRUE(target == original);
}

namespace
{
struct StringField
{
    OrvikStr m_Text;
    static const char* GetTypeString() { return "StringField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Text, "m_Text"); }
};

struct ReferenceField
{
    PPtr<NamedObject> m_Ref;
    static const char* GetTypeString() { return "ReferenceField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Ref, "m_Ref"); }
};

struct TypelessField
{
    dynamic_array<UInt8> m_Data;
    static const char* GetTypeString() { return "TypelessField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The same sequence as m_Blob in Everything: size, resize when reading, then the bytes.
        // Here it stands alone, so that the exact bytes can be checked.
        unsigned size = static_cast<unsigned>(m_Data.size());
        transfer.TransferTypeless(&size, "m_Data");
        if (transfer.IsReading())
            m_Data.resize_initialized(size);
        transfer.TransferTypelessData(size, m_Data.data());
    }
};

struct AlignedTwice
{
    SInt32 m_A = 1;
    static const char* GetTypeString() { return "AlignedTwice"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Four bytes are written, so the position is already a multiple of four at the first
        // Align() and still is at the second.
        transfer.Transfer(m_A, "m_A");
        transfer.Align();
        transfer.Align();
    }
};
} // namespace

TEST(StreamedTransfer, ByteFormatOfStringsReferencesTypelessDataAndAlignment)
{
    struct Case
    {
        const char* what;
        // Each case builds and writes its own struct, which lets one table hold cases of different
        // types.
        std::function<dynamic_array<UInt8>()> write;
        // Refers to an array that lives as long as `cases`, because each Case is brace-initialised
        // in place. A copy of a Case that outlived the table would be left with a dangling list.
        // Plain ints let values such as 0xE6 stand without casts.
        std::initializer_list<int> expected;
    };
    const Case cases[] = {
        {"string of 5",
         []
         {
             StringField s{"abcde"};
             return WriteToBytes(s);
         },
         {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}},
        {"empty string",
         []
         {
             StringField s;
             return WriteToBytes(s);
         },
         {0, 0, 0, 0}},
        {"reference without file-local references",
         []
         {
             // -26 is 0xFFFFFFE6 in 32 bits, hence E6 FF FF FF as the first four bytes; the 8-byte
             // "m_PathID" after it is written as zero.
             ReferenceField r{PPtr<NamedObject>(-26)};
             return WriteToBytes(r);
         },
         {0xE6, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"typeless data of 0 bytes",
         []
         {
             // An empty buffer leaves just the four-byte size, with no padding after it.
             TypelessField t;
             return WriteToBytes(t);
         },
         {0, 0, 0, 0}},
        {"typeless data of 3 bytes",
         []
         {
             TypelessField t;
             // The size says 3, not 4: the padding byte at the end isn't counted in it.
             t.m_Data = {7, 8, 9};
             return WriteToBytes(t);
         },
         {3, 0, 0, 0, 7, 8, 9, 0}},
        {"aligning an aligned position writes nothing",
         []
         {
             AlignedTwice a;
             return WriteToBytes(a);
         },
         {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<UInt8> bytes = c.write();
        // Compares whole arrays, so a missing or surplus padding byte fails as well as a wrong
        // value.
        EXPECT_TRUE(bytes == Bytes(c.expected));
    }

    // Reading a reference takes "m_FileID" as the instance ID and drops "m_PathID".
    dynamic_array<UInt8> bytes = Bytes({0xE6, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8});
    ReferenceField read;
    ReadFromBytes(read, bytes);
    // The path bytes 1 to 8 are nonzero on purpose of the check: any influence on the ID would
    // change the result from -26.
    EXPECT_EQ(read.m_Ref.GetInstanceID(), -26);
}

namespace
{
struct NameList
{
    std::vector<OrvikStr> m_Names;
    static const char* GetTypeString() { return "NameList"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Names, "m_Names"); }
};

template <bool kSwap> void ExpectNamesAcrossBlocksReadBack()
{
    // Lengths that leave names wholly inside a block, ending at its end,
    // straddling two blocks and longer than a block.
    NameList written;
    // Each name takes four bytes of length plus its characters rounded up to a multiple of four.
    // After the list's own count, the names of length 0, 1, 5 and 200 start at 4, 8, 16 and 28,
    // and the one of 243 at 232. Changing one length can move every later name to another place in
    // its block.
    for (size_t length : {0, 1, 5, 200, 243, 17, 300, 600, 3, 256, 9})
    {
        OrvikStr name;
        // Neighbouring letters differ, and the length shifts the start, so a piece taken from the
        // wrong position or from another name is noticed. Length 5 gives "fmtah": 5, 12, 19, 26
        // and 33, each modulo 26.
        for (size_t i = 0; i < length; ++i)
            name.push_back(static_cast<char>('a' + (i * 7 + length) % 26));
        written.m_Names.push_back(name);
    }
    dynamic_array<UInt8> bytes = WriteToBytes<kSwap>(written);
    NameList read;
    // The target already has eleven names of 400 characters, as many names as are stored. Reading
    // must shorten ten of them, one down to nothing, and lengthen the one of 600; any 'x' left
    // over at an end fails the comparison.
    read.m_Names.assign(11, OrvikStr(400, 'x'));
    EXPECT_EQ(ReadFromBytes<kSwap>(read, bytes), bytes.size());
    EXPECT_TRUE(read.m_Names == written.m_Names);
}
} // namespace

TEST(StreamedTransfer, StringsAtEveryPlaceInABlockReadBackInBothByteOrders)
{
    // Byte order is a template parameter of the streamed reader and writer, so each order needs
    // its own instantiation.
    ExpectNamesAcrossBlocksReadBack<false>();
    ExpectNamesAcrossBlocksReadBack<true>();
}

TEST(StreamedTransfer, TypelessDataCanBeSkipped)
{
    TypelessField field;
    field.m_Data = {1, 2, 3, 4, 5};
    dynamic_array<UInt8> bytes = WriteToBytes(field);
    // The reader is set up by hand because TypelessField::Transfer() passes a buffer for the data,
    // while this test has to pass none.
    MemoryCacheReader memory(bytes);
    StreamedBinaryRead<false> read;
    CachedReader& reader = read.Init(kNoTransferInstructionFlags);
    // Gives the reader its source and range, starting at 0, before the first transfer takes bytes
    // from it.
    reader.InitRead(memory, 0, bytes.size());
    unsigned size = 0;
    read.TransferTypeless(&size, "m_Data");
    EXPECT_EQ(size, 5u);
    // A null destination means the bytes are passed over. The size must still be the one just
    // read, since it decides how far the position moves.
    read.TransferTypelessData(size, nullptr);
    // Four bytes of size and five of data make 9, padded to 12. Ending at bytes.size() shows that
    // the skip covers the padding too, so a following field would be found in the right place.
    EXPECT_EQ(reader.End(), bytes.size());
}

TEST(ProxyTransfer, TreeOfEveryKindOfField)
{
    // Left unfilled: the containers are empty, yet the tree describes their element types, because
    // it depends on the types and not on the contents.
    Everything value;
    // 16384 marks a node that is followed by alignment, such as m_Visible, and 32768 a node with
    // such a node somewhere below it, such as Inner or the root. Flags add up: 16385 is 16384 + 1.
    // ByteSize is -1 where the size depends on the data, and otherwise the sum of the children
    // without padding, as with the 3 bytes of Inner.
    const std::string expected = "Base Type:Everything ByteSize:-1 MetaFlag:32768 (node index: 0)\n"
                                 "\tm_Enabled Type:bool ByteSize:1 MetaFlag:0 (node index: 1)\n"
                                 "\tm_Visible Type:bool ByteSize:1 MetaFlag:16384 (node index: 2)\n"
                                 "\tm_Tiny Type:SInt8 ByteSize:1 MetaFlag:0 (node index: 3)\n"
                                 "\tm_Byte Type:UInt8 ByteSize:1 MetaFlag:0 (node index: 4)\n"
                                 "\tm_Short Type:SInt16 ByteSize:2 MetaFlag:0 (node index: 5)\n"
                                 "\tm_Word Type:UInt16 ByteSize:2 MetaFlag:0 (node index: 6)\n"
                                 "\tm_Int Type:int ByteSize:4 MetaFlag:0 (node index: 7)\n"
                                 "\tm_UInt Type:unsigned int ByteSize:4 MetaFlag:0 (node index: 8)\n"
                                 "\tm_Long Type:SInt64 ByteSize:8 MetaFlag:0 (node index: 9)\n"
                                 "\tm_ULong Type:UInt64 ByteSize:8 MetaFlag:0 (node index: 10)\n"
                                 "\tm_Float Type:float ByteSize:4 MetaFlag:0 (node index: 11)\n"
                                 "\tm_Double Type:double ByteSize:8 MetaFlag:0 (node index: 12)\n"
                                 "\tm_Char Type:char ByteSize:1 MetaFlag:16384 (node index: 13)\n"
                                 "\tm_Name Type:string ByteSize:-1 MetaFlag:32768 (node index: 14)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:16385 IsArray (node index: 15)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:1 (node index: 16)\n"
                                 "\t\t\tdata Type:char ByteSize:1 MetaFlag:1 (node index: 17)\n"
                                 "\tm_Tags Type:vector ByteSize:-1 MetaFlag:32768 (node index: 18)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:32768 IsArray (node index: 19)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 20)\n"
                                 "\t\t\tdata Type:string ByteSize:-1 MetaFlag:32768 (node index: 21)\n"
                                 "\t\t\t\tArray Type:Array ByteSize:-1 MetaFlag:16385 IsArray (node index: 22)\n"
                                 "\t\t\t\t\tsize Type:int ByteSize:4 MetaFlag:1 (node index: 23)\n"
                                 "\t\t\t\t\tdata Type:char ByteSize:1 MetaFlag:1 (node index: 24)\n"
                                 "\tm_Weights Type:vector ByteSize:-1 MetaFlag:0 (node index: 25)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray (node index: 26)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 27)\n"
                                 "\t\t\tdata Type:float ByteSize:4 MetaFlag:0 (node index: 28)\n"
                                 "\tm_Bytes Type:vector ByteSize:-1 MetaFlag:16384 (node index: 29)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray (node index: 30)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 31)\n"
                                 "\t\t\tdata Type:UInt8 ByteSize:1 MetaFlag:0 (node index: 32)\n"
                                 "\tm_Inners Type:vector ByteSize:-1 MetaFlag:32768 (node index: 33)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:32768 IsArray (node index: 34)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 35)\n"
                                 "\t\t\tdata Type:Inner ByteSize:3 MetaFlag:32768 (node index: 36)\n"
                                 "\t\t\t\tm_Short Type:SInt16 ByteSize:2 MetaFlag:0 (node index: 37)\n"
                                 "\t\t\t\tm_Flag Type:bool ByteSize:1 MetaFlag:16384 (node index: 38)\n"
                                 "\tm_Lookup Type:map ByteSize:-1 MetaFlag:32768 (node index: 39)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:32768 IsArray (node index: 40)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 41)\n"
                                 "\t\t\tdata Type:pair ByteSize:-1 MetaFlag:32768 (node index: 42)\n"
                                 "\t\t\t\tfirst Type:int ByteSize:4 MetaFlag:0 (node index: 43)\n"
                                 "\t\t\t\tsecond Type:string ByteSize:-1 MetaFlag:32768 (node index: 44)\n"
                                 "\t\t\t\t\tArray Type:Array ByteSize:-1 MetaFlag:16385 IsArray (node index: 45)\n"
                                 "\t\t\t\t\t\tsize Type:int ByteSize:4 MetaFlag:1 (node index: 46)\n"
                                 "\t\t\t\t\t\tdata Type:char ByteSize:1 MetaFlag:1 (node index: 47)\n"
                                 "\tm_Set Type:set ByteSize:-1 MetaFlag:32768 (node index: 48)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:32768 IsArray (node index: 49)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 50)\n"
                                 "\t\t\tdata Type:Inner ByteSize:3 MetaFlag:32768 (node index: 51)\n"
                                 "\t\t\t\tm_Short Type:SInt16 ByteSize:2 MetaFlag:0 (node index: 52)\n"
                                 "\t\t\t\tm_Flag Type:bool ByteSize:1 MetaFlag:16384 (node index: 53)\n"
                                 "\tm_Pair Type:pair ByteSize:8 MetaFlag:0 (node index: 54)\n"
                                 "\t\tfirst Type:int ByteSize:4 MetaFlag:0 (node index: 55)\n"
                                 "\t\tsecond Type:float ByteSize:4 MetaFlag:0 (node index: 56)\n"
                                 "\tm_Ref Type:PPtr<NamedObject> ByteSize:12 MetaFlag:64 (node index: 57)\n"
                                 "\t\tm_FileID Type:int ByteSize:4 MetaFlag:64 (node index: 58)\n"
                                 "\t\tm_PathID Type:SInt64 ByteSize:8 MetaFlag:64 (node index: 59)\n"
                                 "\tm_Refs Type:vector ByteSize:-1 MetaFlag:0 (node index: 60)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray (node index: 61)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 62)\n"
                                 "\t\t\tdata Type:PPtr<NamedObject> ByteSize:12 MetaFlag:0 (node index: 63)\n"
                                 "\t\t\t\tm_FileID Type:int ByteSize:4 MetaFlag:0 (node index: 64)\n"
                                 "\t\t\t\tm_PathID Type:SInt64 ByteSize:8 MetaFlag:0 (node index: 65)\n"
                                 "\tm_Blob Type:TypelessData ByteSize:-1 MetaFlag:16384 IsArray (node index: 66)\n"
                                 "\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 67)\n"
                                 "\t\tdata Type:UInt8 ByteSize:1 MetaFlag:0 (node index: 68)\n"
                                 "\tm_Guid Type:GUID ByteSize:16 MetaFlag:0 (node index: 69)\n"
                                 "\t\tdata[0] Type:unsigned int ByteSize:4 MetaFlag:0 (node index: 70)\n"
                                 "\t\tdata[1] Type:unsigned int ByteSize:4 MetaFlag:0 (node index: 71)\n"
                                 "\t\tdata[2] Type:unsigned int ByteSize:4 MetaFlag:0 (node index: 72)\n"
                                 "\t\tdata[3] Type:unsigned int ByteSize:4 MetaFlag:0 (node index: 73)\n"
                                 "\tm_Hash Type:Hash128 ByteSize:16 MetaFlag:0 (node index: 74)\n";
    std::string text = DescribeTree(value);
    // Hash128's sixteen byte fields follow; check the head and their count.
    ASSERT_EQ(text.substr(0, expected.size()), expected);
    // Spot checks for the rest of the tree. Entries that end in a newline also pin the node index:
    // "m_Hash" is 74, its bytes take 75 to 90, so "m_Math" is 91. The others stop after the flags
    // and don't depend on the index. Keyframe is listed twice, with 16 bytes for float values and
    // 40 for Vector3f.
    const char* const lines[] = {
        "\t\tbytes[15] Type:UInt8 ByteSize:1 MetaFlag:0 (node index: 90)\n",
        "\tm_Math Type:MathFields ByteSize:-1 MetaFlag:32768 (node index: 91)\n",
        "\t\tm_UV Type:Vector2f ByteSize:8 MetaFlag:2097152 (node index: 92)\n",
        "\t\t\tx Type:float ByteSize:4 MetaFlag:2097152 (node index: 93)\n",
        "\t\tm_Rotation Type:Quaternionf ByteSize:16 MetaFlag:2097152",
        "\t\tm_Matrix Type:Matrix4x4f ByteSize:64 MetaFlag:0",
        "\t\tm_Rect Type:Rectf ByteSize:16 MetaFlag:0",
        "\t\tm_Color Type:ColorRGBA ByteSize:16 MetaFlag:2097152",
        "\t\tm_Bounds Type:AABB ByteSize:24 MetaFlag:0",
        "\t\t\tm_Extent Type:Vector3f ByteSize:12 MetaFlag:2097152",
        "\t\t\tsh[ 9] Type:float ByteSize:4 MetaFlag:0",
        "\t\t\tsh[26] Type:float ByteSize:4 MetaFlag:0",
        "\t\tm_Curve Type:AnimationCurve ByteSize:-1 MetaFlag:0",
        "\t\t\tm_Curve Type:vector ByteSize:-1 MetaFlag:1",
        "\t\t\t\t\tdata Type:Keyframe ByteSize:16 MetaFlag:1",
        "\t\t\tm_PostInfinity Type:int ByteSize:4 MetaFlag:1",
        "\t\t\t\t\tdata Type:Keyframe ByteSize:40 MetaFlag:1",
        "\t\tm_Gradient Type:GradientNEW ByteSize:66 MetaFlag:32768",
        "\t\t\tkey7 Type:ColorRGBA ByteSize:4 MetaFlag:1",
        "\t\t\t\trgba Type:unsigned int ByteSize:4 MetaFlag:1",
        "\t\t\tatime7 Type:UInt16 ByteSize:2 MetaFlag:1",
        "\t\t\tm_NumAlphaKeys Type:UInt8 ByteSize:1 MetaFlag:16385",
        "\t\t\t\tdata Type:Vector3f ByteSize:12 MetaFlag:2097152",
    };
    // Starts behind the part already compared in full, so a similar line there can't satisfy these
    // checks.
    size_t from = expected.size();
    for (const char* line : lines)
    {
        // Each search begins where the previous line was found, so the lines must appear in this
        // order. A line that isn't found leaves `from` alone, and the remaining lines are still
        // checked.
        const size_t at = text.find(line, from);
        EXPECT_NE(at, std::string::npos) << line;
        if (at != std::string::npos)
            from = at;
    }

    // The text shows no version, so this is checked on a generated tree: 2 comes from SetVersion()
    // in Everything::Transfer().
    TypeTree tree;
    GenerateTree(value, tree);
    EXPECT_EQ(tree.Root().GetNode()->m_Version, 2);
}
