/*
 * Checks how the fields of managed objects are written, read, described and remapped, from whole
 * components down to single command queues. Most tests make an object with NewScriptObject, pass
 * it through TransferScriptingObject by way of WriteFields, ReadFields, DescribeFields or
 * SafeReadFields, and compare bytes or the text from the class's static Describe method.
 * SafeReadFields needs a type tree of the layout that produced the bytes, so the two must be made
 * together. Data in the other byte order is built by ByteBuilder or converted by SwapByTypeTree.
 * The fixture prepares the converters before each test and deletes tracked objects afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/RectOffset.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/ReportScriptingObjectsTransfer.h"
#include "Runtime/Mono/Serialization/SerializationCommandQueue.h"
#include "Runtime/Mono/Serialization/ScriptFieldTransferTable.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptTestObjects.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Allocation runs no constructor, so field initialisers take effect only with the second call. An
// exception from the constructor fails the test but does not stop it, and the object is still
// returned.
MonoObject* NewScriptObject(const char* className)
{
    MonoObject* object = scripting_object_new(TestScriptClass(className));
    MonoException* exception = nullptr;
    scripting_object_invoke_default_constructor(object, &exception);
    EXPECT_EQ(nullptr, exception);
    return object;
}

// Describe is static and takes the object as its argument. A null result, as after an exception,
// turns into "<exception>", so a comparison fails with readable text.
std::string Describe(const char* className, MonoObject* object)
{
    ScriptingInvocation invocation(TestScriptClass(className), "Describe");
    invocation.Arguments().AddObject(object);
    MonoObject* text = invocation.Invoke();
    return text != nullptr ? scripting_cpp_string_for(reinterpret_cast<MonoString*>(text)) : std::string("<exception>");
}

// Copies four bytes at the field's offset, which counts from the start of the object. Nothing
// checks the type, so the field must exist and be 32 bits wide.
int IntField(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    int value = 0;
    std::memcpy(&value, reinterpret_cast<char*>(object) + scripting_field_get_offset(field), sizeof(value));
    return value;
}

// Reads the reference stored in the field, which may be null. The field must exist and hold a
// reference, not a struct.
MonoObject* ObjectField(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return *reinterpret_cast<MonoObject**>(reinterpret_cast<char*>(object) + scripting_field_get_offset(field));
}

dynamic_array<UInt8> WriteFields(MonoObject* object)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    TransferScriptingObject(write, object, scripting_object_get_class(object), nullptr);
    // Has to come before the return: until then the cached writer may still hold the end of the
    // data.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Returns the position at which reading ended. Comparing it with the size of the data shows that
// every byte was consumed and none beyond the end. kSwap selects the reader for the other byte
// order.
template <bool kSwap> size_t ReadFields(MonoObject* object, const dynamic_array<UInt8>& bytes)
{
    MemoryCacheReader memory(bytes);
    StreamedBinaryRead<kSwap> read;
    CachedReader& reader = read.Init(kNoTransferInstructionFlags);
    reader.InitRead(memory, 0, bytes.size());
    TransferScriptingObject(read, object, scripting_object_get_class(object), nullptr);
    return reader.End();
}

// Records the types of the fields and moves no values. The fields need an enclosing node, so a
// "Base" node with the class's name is opened around them; SafeReadFields later opens the same
// node.
void DescribeFields(MonoObject* object, TypeTree& tree)
{
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, nullptr, 0);
    proxy.BeginTransfer("Base", scripting_class_get_name(scripting_object_get_class(object)), nullptr, kNoTransferFlags);
    TransferScriptingObject(proxy, object, scripting_object_get_class(object), nullptr);
    proxy.EndTransfer();
}

void SafeReadFields(MonoObject* object, const TypeTree& stored, const dynamic_array<UInt8>& bytes)
{
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader = read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), kNoTransferInstructionFlags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    SafeBinaryRead::ConversionFunction* converter;
    // The stored root may carry another class's name, as when data of LayoutOld is read into
    // LayoutNew, and still has to be accepted. A zero ends the helper before any field is touched.
    ASSERT_NE(0, read.BeginTransfer("Base", scripting_class_get_name(scripting_object_get_class(object)), &converter, true));
    TransferScriptingObject(read, object, scripting_object_get_class(object), nullptr);
    read.EndTransfer();
    reader.End();
}

// Appends values in either byte order.
class ByteBuilder
{
public:
    explicit ByteBuilder(bool bigEndian) : m_BigEndian(bigEndian), m_Bytes(kMemTempAlloc) {}
    // Takes the value's bytes in memory order and appends them forwards, or backwards for
    // big-endian. On a little-endian machine 300 (0x012C) as SInt16 gives 2C 01 or 01 2C.
    template <class T> ByteBuilder& Put(T value)
    {
        UInt8 raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i)
            m_Bytes.push_back(raw[m_BigEndian ? sizeof(T) - 1 - i : i]);
        return *this;
    }
    // For bytes that have no order, such as the letters of a string; they are appended alike in
    // both modes.
    ByteBuilder& Raw(std::initializer_list<UInt8> bytes)
    {
        for (UInt8 b : bytes)
            m_Bytes.push_back(b);
        return *this;
    }
    // Pads with zeros to the next multiple of four, counted from the first byte of the whole
    // buffer: 6 becomes 8, and 8 stays 8.
    ByteBuilder& Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    const dynamic_array<UInt8>& Bytes() const { return m_Bytes; }

private:
    bool m_BigEndian;
    dynamic_array<UInt8> m_Bytes;
};

// The fields of a SwapFields, after `prefix` bytes of something else
// (padding counts from the start of the bytes).
dynamic_array<UInt8> SwapFieldsBytes(bool bigEndian, size_t prefix = 0)
{
    // Without a prefix this makes 64 bytes: four numbers with their padding in 0 to 15, the string
    // with its length in 16 to 23, the int array in 24 to 35, four raw bytes in 36 to 39, four
    // floats in 40 to 55 and the 64-bit number in 56 to 63.
    ByteBuilder b(bigEndian);
    // The prefix shifts the fields without keeping their alignment, so the padding changes with
    // it. With a prefix of 1 the first two numbers end at 1 + 4 + 2 = 7, and one zero follows
    // instead of two.
    for (size_t i = 0; i < prefix; ++i)
        b.Raw({0xEE});
    b.Put<SInt32>(-2).Put<SInt16>(300).Align().Put<UInt8>(7).Align().Put<float>(0.5f);
    b.Put<SInt32>(3).Raw({'a', 'b', 'c'}).Align();
    b.Put<SInt32>(2).Put<SInt32>(100000).Put<SInt32>(-1);
    // Raw in both byte orders: the swapping reader must leave these four bytes in place and not
    // treat them as one 32-bit number.
    b.Raw({1, 2, 3, 4});
    b.Put<float>(0.25f).Put<float>(0).Put<float>(0).Put<float>(1);
    b.Put<SInt64>(-5000000000LL);
    return b.Bytes();
}

// Notes every id it is asked about, with its flags, in the order of the walk. Only the id equal to
// `from` is exchanged for `to`; the others come back unchanged.
class RemapRecorder : public InstanceIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override
    {
        seen.push_back(std::make_pair(instanceID, static_cast<int>(metaFlags)));
        return instanceID == from ? to : instanceID;
    }
    int from = 0;
    int to = 0;
    std::vector<std::pair<int, int>> seen;
};

class ScriptFields : public ::testing::Test
{
protected:
    // Runs before every test, so preparing the converters has to bear being repeated within one
    // process.
    void SetUp() override { InitializeStdConverters(); }
    void TearDown() override { m_Objects.DeleteAll(); }
    Object* Track(Object* object) { return m_Objects.Track(object); }
    MonoScript& Script(const char* className) { return MakeTestScript(m_Objects, className); }
    // Setting the script is enough to get a managed instance. The component gets no game object
    // and is not woken, because these tests only move its fields.
    ZeruVizorozud& Behaviour(MonoScript& script)
    {
        ZeruVizorozud& behaviour =
            *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
        behaviour.Reset();
        behaviour.SetScript(&script, nullptr);
        return behaviour;
    }

    TrackedTestObjects m_Objects;
};
} // namespace

TEST_F(ScriptFields, ScriptComponentRoundTripsEveryFieldKindByteForByte)
{
    MonoScript& script = Script("FieldHolder");
    ZeruVizorozud& source = Behaviour(script);
    // A component of another class, so that the reference fields have something live to point at
    // besides the source itself.
    ZeruVizorozud& target = Behaviour(Script("PlainStart"));
    ASSERT_NE(nullptr, source.GetInstance());
    {
        // The static Fill gives the source its values and stores references to the target in it.
        ScriptingInvocation fill(TestScriptClass("FieldHolder"), "Fill");
        fill.Arguments().AddObject(source.GetInstance());
        fill.Arguments().AddObject(target.GetInstance());
        fill.Invoke();
    }
    dynamic_array<UInt8> first(kMemTempAlloc);
    WriteObjectToVector(source, &first, kNoTransferInstructionFlags);
    // Writing runs the callback that precedes serialisation and not the one that follows loading;
    // the read below raises afterCount instead.
    EXPECT_EQ(1, IntField(source.GetInstance(), "beforeCount"));
    EXPECT_EQ(0, IntField(source.GetInstance(), "afterCount"));

    // A second component of the same script reads the values back, and
    // writes the same bytes.
    ZeruVizorozud& copy = Behaviour(script);
    MonoObject* instance = copy.GetInstance();
    ReadObjectFromVector(&copy, first, kNoTransferInstructionFlags);
    // Reading fills the managed instance that is already there, so references to it held elsewhere
    // keep pointing at the live object.
    EXPECT_EQ(instance, copy.GetInstance());
    EXPECT_EQ(1, IntField(instance, "afterCount"));
    // Null strings read back empty, the 16-bit enumeration and the private
    // field without the attribute are not stored; values are printed scaled by 1000.
    const std::string other = std::to_string(target.GetInstanceID());
    // Instance ids differ from run to run, so the end of the expected text is put together from
    // them: one reference to the target, then a list of the target, null and the source itself.
    const std::string self = std::to_string(source.GetInstanceID());
    EXPECT_EQ("True|-123456|-300|200|Z|-5000000000|9000000000|1500|2250|-5|65000|4000000000|abc||C|Y|P|"
              "1000,2000,3000,4000,5000,9000,4000,1000,7000,4000,500,200,3|48|[1,2,3,][9,8,7,6,5,][10,20,][x,,yz,][one,]|"
              "77nested|3500-2|1n1,0,|10001,20002,|" +
                  other + "|" + other + ",null," + self + ",|55|6|0|null",
              Describe("FieldHolder", instance));
    // Reading the same data again reuses the arrays and lists it made.
    {
        // The class keeps the arrays and lists as they are now, so that SameArrays can compare
        // identities after the next read; equal contents alone would not show reuse.
        ScriptingInvocation remember(TestScriptClass("FieldHolder"), "RememberArrays");
        remember.Arguments().AddObject(instance);
        remember.Invoke();
    }
    ReadObjectFromVector(&copy, first, kNoTransferInstructionFlags);
    {
        ScriptingInvocation same(TestScriptClass("FieldHolder"), "SameArrays");
        same.Arguments().AddObject(instance);
        EXPECT_TRUE(same.InvokeBool());
    }
    dynamic_array<UInt8> second(kMemTempAlloc);
    WriteObjectToVector(copy, &second, kNoTransferInstructionFlags);
    // This has to stop the test when the sizes differ, since the comparison after it reads
    // first.size() bytes from both buffers.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size()));
    // The nested array's null entry gained an object when it was written.
    EXPECT_NE(std::string::npos, Describe("FieldHolder", source.GetInstance()).find("|1n1,0null,|"));
}

TEST_F(ScriptFields, ScriptComponentWithoutInstanceWritesNoScriptFields)
{
    MonoScript& script = Script("FieldHolder");
    ZeruVizorozud& source = Behaviour(script);
    dynamic_array<UInt8> withFields(kMemTempAlloc);
    WriteObjectToVector(source, &withFields, kNoTransferInstructionFlags);
    // The component keeps its script but has no object left to take field values from. What it
    // writes must be a strict prefix of the full data: the script's fields come after the
    // component's own, so leaving them out changes nothing before them.
    source.ReleaseMonoInstance();
    dynamic_array<UInt8> bare(kMemTempAlloc);
    WriteObjectToVector(source, &bare, kNoTransferInstructionFlags);
    EXPECT_LT(bare.size(), withFields.size());
    EXPECT_EQ(0, std::memcmp(bare.data(), withFields.data(), bare.size()));
}

TEST_F(ScriptFields, StreamedLayoutReadsInBothByteOrders)
{
    const dynamic_array<UInt8> little = SwapFieldsBytes(false);
    MonoObject* native = NewScriptObject("SwapFields");
    // The equal size shows that the reader consumed all 64 bytes, padding included.
    EXPECT_EQ(little.size(), ReadFields<false>(native, little));
    // Describe prints floats multiplied by 1000 so that the text holds whole numbers: 0.5 appears
    // as 500 and 0.25 as 250.
    EXPECT_EQ("-2|300|7|500|abc|100000,-1,|1234|250,1000|-5000000000", Describe("SwapFields", native));
    // Writing what was just read must give the handmade bytes back, which ties the writer to the
    // same layout and to zeros as padding.
    const dynamic_array<UInt8> written = WriteFields(native);
    ASSERT_EQ(little.size(), written.size());
    EXPECT_EQ(0, std::memcmp(little.data(), written.data(), little.size()));

    const dynamic_array<UInt8> big = SwapFieldsBytes(true);
    MonoObject* swapped = NewScriptObject("SwapFields");
    EXPECT_EQ(big.size(), ReadFields<true>(swapped, big));
    EXPECT_EQ(Describe("SwapFields", native), Describe("SwapFields", swapped));
}

namespace
{
// Reads the fields from `bytes` at `start` up to `end` into the object (a new
// one when null): its description, the end position and the number of
// corruption messages. `valueByValue` reads with a queue built without the
// step that reads runs of plain values at once.
template <bool kSwap>
std::string ReadFieldsRange(const dynamic_array<UInt8>& bytes, size_t start, size_t end, MonoObject* object = nullptr,
                            bool valueByValue = false)
{
    // A new object starts from the class's defaults. Passing one in lets the test see what a
    // repeated read keeps.
    if (object == nullptr)
        object = NewScriptObject("SwapFields");
    MonoClass* klass = scripting_object_get_class(object);
    LogCapture log;
    MemoryCacheReader memory(bytes);
    StreamedBinaryRead<kSwap> read;
    CachedReader& reader = read.Init(kNoTransferInstructionFlags);
    // The third argument is a length, while the position from End() counts from the start of
    // `bytes`: a complete read with a prefix ends at bytes.size(), not at end - start.
    reader.InitRead(memory, start, end - start);
    if (valueByValue)
    {
        const TransferRequestSignature signature{kSwap ? kTransferStreamedReadSwapped : kTransferStreamedRead, 0};
        ScriptFieldFunctionTable table = GetScriptFieldFunctionTable(signature.kind);
        // Removed before the queue is built, because the table decides which commands go into it.
        // Without this entry each plain value gets its own command.
        table.plainRun = nullptr;
        SerializationCommandQueue queue(kMemTempAlloc);
        bool reported = false;
        BuildSerializationCommandQueueFor(klass, signature, table, queue, reported);
        CommandCursor cursor;
        cursor.next = queue.begin();
        cursor.end = queue.end();
        // The cursor covers the whole queue with nothing run yet, so both counts start at the
        // number of commands.
        cursor.total = cursor.remaining = queue.size();
        RunSerializationCommands(cursor, GeneralMonoObject::Heap(object, klass), &read);
    }
    else
        TransferScriptingObject(read, object, klass, nullptr);
    // End() comes before the messages are counted, so anything reported while finishing the read
    // is included.
    const size_t position = reader.End();
    return Format("%s @%d errors %d", Describe("SwapFields", object).c_str(), static_cast<int>(position), log.Count(kCorruptMessage));
}
} // namespace

// The native-order reader takes the values that lie in its current block in
// place, runs of plain values at once. Wherever the fields start within a
// block (at a 4-byte boundary or not) they read as the byte-swapping reader
// reads the swapped bytes; wherever the data ends, as reading value by value
// does.
TEST_F(ScriptFields, NativeOrderReadMatchesValueByValueReadAtEveryBlockOffsetAndLength)
{
    const std::string expected = "-2|300|7|500|abc|100000,-1,|1234|250,1000|-5000000000";
    // Going through a whole block and eight bytes more moves the block edge across every place in
    // the 64 bytes of fields, so numbers, lengths and padding are each split or touched by it at
    // some prefix.
    for (size_t prefix = 0; prefix < MemoryCacheReader::kCacheSize + 8; ++prefix)
    {
        const dynamic_array<UInt8> little = SwapFieldsBytes(false, prefix);
        const dynamic_array<UInt8> big = SwapFieldsBytes(true, prefix);
        const std::string whole = ReadFieldsRange<false>(little, prefix, little.size());
        ASSERT_EQ(Format("%s @%d errors 0", expected.c_str(), static_cast<int>(little.size())), whole) << prefix;
        // Equal strings mean equal values, the same end position and no corruption message from
        // either reader.
        ASSERT_EQ(whole, ReadFieldsRange<true>(big, prefix, big.size())) << prefix;
    }
    // Data that ends anywhere, with the fields across a block edge.
    const size_t prefix = MemoryCacheReader::kCacheSize - 10;
    const dynamic_array<UInt8> little = SwapFieldsBytes(false, prefix);
    // Begins with an empty range and stops one byte short of the complete data. The expected text
    // comes from the value-by-value read, because what a cut-off field leaves behind is not
    // spelled out here, only that both ways agree on it.
    for (size_t end = prefix; end < little.size(); ++end)
        ASSERT_EQ(ReadFieldsRange<false>(little, prefix, end, nullptr, true), ReadFieldsRange<false>(little, prefix, end)) << end;

    // Reading the same text again keeps the string; another text replaces it.
    MonoObject* object = NewScriptObject("SwapFields");
    ReadFieldsRange<false>(little, prefix, little.size(), object);
    // Held to compare identity: the next read carries the same text and must leave this very
    // string in the field.
    MonoObject* text = ObjectField(object, "s");
    ReadFieldsRange<false>(little, prefix, little.size(), object);
    EXPECT_EQ(text, ObjectField(object, "s"));
    // One letter changes and the length stays 3, so only a comparison of the contents can tell the
    // texts apart.
    dynamic_array<UInt8> changed = little;
    const char abc[] = "abc";
    UInt8* stored = std::search(changed.begin(), changed.end(), abc, abc + 3);
    ASSERT_NE(changed.end(), stored);
    *stored = 'x';
    // A position of 0 means that the description begins with the new text, so the changed letter
    // arrived and the fields before it are unaffected.
    EXPECT_EQ(0u, ReadFieldsRange<false>(changed, prefix, changed.size(), object).find("-2|300|7|500|xbc|"));
    EXPECT_NE(text, ObjectField(object, "s"));
}

TEST_F(ScriptFields, DamagedCountsAreRefusedBeforeAllocating)
{
    ByteBuilder b(false);
    b.Put<SInt32>(1).Put<SInt16>(2).Align().Put<UInt8>(3).Align().Put<float>(1);
    // The string's length claims 2147483647 bytes, and nothing follows it. The count has to be
    // held against the data that is left, or the reader would try to allocate about 2 GB.
    b.Put<SInt32>(0x7FFFFFFF);
    MonoObject* object = NewScriptObject("SwapFields");
    LogCapture log;
    ReadFields<false>(object, b.Bytes());
    // At least one and not exactly one, because the fields after the string lie beyond the end too
    // and may report it themselves.
    EXPECT_GE(log.Count(kCorruptMessage), 1);
}

TEST_F(ScriptFields, FieldSelectionFollowsVisibilityAttributesAndTypes)
{
    LogCapture log;
    MonoObject* object = NewScriptObject("FieldHolder");
    TypeTree tree;
    DescribeFields(object, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    // The tab and the space tie the match to a node's own name on its line, so a longer name that
    // contains one of these words does not count.
    for (const char* name : {"\thidden ", "\tnumber ", "\tnested ", "\tpoints ", "\tmask ", "\tothers "})
        EXPECT_NE(std::string::npos, text.find(name)) << name;
    for (const char* name :
         {"notSerialized", "nonSerialized", "staticField", "readOnly", "callback", "plain", "anything", "grid", "shortEnum", "afterCount"})
        EXPECT_EQ(std::string::npos, text.find(name)) << name;
    // The enumeration is left out because of its size, and the message names field and class. It
    // has to come once for the whole description.
    EXPECT_EQ(1, log.Count("Unsupported enum type 'FieldShortEnum' used for field 'shortEnum' in class 'FieldHolder'"));
}

TEST_F(ScriptFields, TypeTreeDescribesEachFieldKind)
{
    MonoObject* object = NewScriptObject("TreeFields");
    TypeTree tree;
    DescribeFields(object, tree);
    std::string text;
    // The flags below add up from the parts listed: "flag" has 0x800 + 0x100 + 0x4000 = 18688,
    // "letter" has 0x2000000 + 0x800 + 0x4000 = 33572864 and "bytes" has 0x800 + 0x4000 + 0x8000 =
    // 51200. A size of -1 marks data of variable length. "point" is 4 + 2 = 6 bytes, as padding is
    // not counted, and a reference is 4 + 8 = 12.
    tree.Root().DebugPrint(text);
    // Meta flags: 0x800 on every script field, 0x100 bool, 0x2000000 char,
    // 0x4000 aligned after, 0x8000 a child aligns, 1 hidden.
    const char* const expected = "Base Type:TreeFields ByteSize:-1 MetaFlag:32768 (node index: 0)\n"
                                 "\tflag Type:UInt8 ByteSize:1 MetaFlag:18688 (node index: 1)\n"
                                 "\tletter Type:UInt16 ByteSize:2 MetaFlag:33572864 (node index: 2)\n"
                                 "\tnumber Type:int ByteSize:4 MetaFlag:2048 (node index: 3)\n"
                                 "\ttext Type:string ByteSize:-1 MetaFlag:34816 (node index: 4)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:18433 IsArray (node index: 5)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:2049 (node index: 6)\n"
                                 "\t\t\tdata Type:char ByteSize:1 MetaFlag:2049 (node index: 7)\n"
                                 "\tbytes Type:vector ByteSize:-1 MetaFlag:51200 (node index: 8)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:18432 IsArray (node index: 9)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:2048 (node index: 10)\n"
                                 "\t\t\tdata Type:UInt8 ByteSize:1 MetaFlag:2048 (node index: 11)\n"
                                 "\tlist Type:vector ByteSize:-1 MetaFlag:2048 (node index: 12)\n"
                                 "\t\tArray Type:Array ByteSize:-1 MetaFlag:2048 IsArray (node index: 13)\n"
                                 "\t\t\tsize Type:int ByteSize:4 MetaFlag:2048 (node index: 14)\n"
                                 "\t\t\tdata Type:int ByteSize:4 MetaFlag:2048 (node index: 15)\n"
                                 "\tpoint Type:FieldPoint ByteSize:6 MetaFlag:34816 (node index: 16)\n"
                                 "\t\tx Type:float ByteSize:4 MetaFlag:2048 (node index: 17)\n"
                                 "\t\ty Type:SInt16 ByteSize:2 MetaFlag:18432 (node index: 18)\n"
                                 "\tother Type:PPtr<$ZeruVizorozud> ByteSize:12 MetaFlag:2048 (node index: 19)\n"
                                 "\t\tm_FileID Type:int ByteSize:4 MetaFlag:2049 (node index: 20)\n"
                                 "\t\tm_PathID Type:SInt64 ByteSize:8 MetaFlag:2049 (node index: 21)\n";
    EXPECT_EQ(expected, text);
}

TEST_F(ScriptFields, OlderLayoutLoadsByStoredTypeTree)
{
    MonoObject* old = NewScriptObject("LayoutOld");
    TypeTree stored;
    // The tree and the bytes both come from LayoutOld. LayoutNew's fields are then looked up in
    // that tree by name, so their position in the data does not matter.
    DescribeFields(old, stored);
    const dynamic_array<UInt8> bytes = WriteFields(old);
    MonoObject* current = NewScriptObject("LayoutNew");
    SafeReadFields(current, stored, bytes);
    // "count" converts from SInt16, "wide" (SInt64) has no conversion to int,
    // "added" is missing and keeps its default, the fields were reordered.
    EXPECT_EQ("8000,9|old|7|9|-1|42|4,5,6,", Describe("LayoutNew", current));
}

TEST_F(ScriptFields, RemappingVisitsEveryReferenceAndWritesBackOnlyWhenAsked)
{
    ZeruVizorozud& a = Behaviour(Script("PlainStart"));
    ZeruVizorozud& b = Behaviour(Script("PlainStart"));
    MonoObject* holder = NewScriptObject("ReferenceHolder");
    MonoClass* holderClass = scripting_object_get_class(holder);
    MonoClassField* single = scripting_class_get_field_from_name(holderClass, "single");
    // References are stored into managed objects through the write barrier, so that the garbage
    // collector learns of them.
    scripting_gc_wbarrier_set_field(holder, reinterpret_cast<char*>(holder) + scripting_field_get_offset(single), a.GetInstance());
    // Element 1 is left null on purpose: the walk has to visit it as id 0 and must not turn it
    // into an object.
    MonoArray* array = scripting_array_new(scripting_object_get_class(a.GetInstance()), sizeof(void*), 3);
    scripting_array_set_reference(array, 0, a.GetInstance());
    scripting_array_set_reference(array, 2, b.GetInstance());
    MonoClassField* arrayField = scripting_class_get_field_from_name(holderClass, "array");
    scripting_gc_wbarrier_set_field(holder, reinterpret_cast<char*>(holder) + scripting_field_get_offset(arrayField),
                                    reinterpret_cast<MonoObject*>(array));

    RemapRecorder recorder;
    recorder.from = a.GetInstanceID();
    recorder.to = b.GetInstanceID();
    {
        // With false the walk only asks for ids; the changed id the recorder returns for `a` must
        // not reach the holder.
        RemapPPtrTransfer remap(kNoTransferInstructionFlags, false);
        remap.SetGenerateIDFunctor(&recorder);
        TransferScriptingObject(remap, holder, holderClass, nullptr);
    }
    // In field order: the single reference, then the three array elements a, null and b. The list
    // is null and adds no entry. Each visit carries the flag 0x800 of a script field.
    const std::vector<std::pair<int, int>> expected = {
        {a.GetInstanceID(), 0x800}, {a.GetInstanceID(), 0x800}, {0, 0x800}, {b.GetInstanceID(), 0x800}};
    EXPECT_EQ(expected, recorder.seen);
    EXPECT_EQ(a.GetInstance(), ObjectField(holder, "single"));
    // A walk that only looks must not fill in a missing list, and the callback after loading does
    // not run, while the one before serialisation does.
    EXPECT_EQ(nullptr, ObjectField(holder, "list"));
    EXPECT_EQ(1, IntField(holder, "before"));
    EXPECT_EQ(0, IntField(holder, "after"));

    recorder.seen.clear();
    {
        // With true the returned ids are written back. Both references to `a` become `b`, and the
        // null element stays null.
        RemapPPtrTransfer remap(kNoTransferInstructionFlags, true);
        remap.SetGenerateIDFunctor(&recorder);
        TransferScriptingObject(remap, holder, holderClass, nullptr);
    }
    EXPECT_EQ(b.GetInstance(), ObjectField(holder, "single"));
    MonoArray* after = reinterpret_cast<MonoArray*>(ObjectField(holder, "array"));
    EXPECT_EQ(b.GetInstance(), *static_cast<MonoObject**>(scripting_array_element_ptr(after, 0, sizeof(void*))));
    EXPECT_EQ(nullptr, *static_cast<MonoObject**>(scripting_array_element_ptr(after, 1, sizeof(void*))));
    // Writing back behaves like loading: the null list is replaced by an object, and the callback
    // after loading runs.
    EXPECT_NE(nullptr, ObjectField(holder, "list"));
    EXPECT_EQ(1, IntField(holder, "after"));
}

TEST_F(ScriptFields, DepthLimitIsReportedOnceAndNumbersStayBelowIt)
{
    LogCapture log;
    SerializationCommandQueue queue(kMemTempAlloc);
    bool reported = false;
    // The queue is built from the class alone, without an object. `reported` goes in as false and
    // comes back true once the limit has been hit.
    BuildSerializationCommandQueueFor(TestScriptClass("Deep0"), TransferRequestSignature{kTransferStreamedWrite, 0}, queue, reported);
    EXPECT_TRUE(reported);
    EXPECT_EQ(1, log.Count("Serialization depth limit exceeded at 'Deep8'."));
    // Deep0 to Deep8 each give their number and (but the last) a nested header.
    EXPECT_EQ(9u + 8u, queue.size());
}

namespace
{
// A wrapper of a native class whose native object the test owns (the
// wrappers' constructors come with their bindings).
MonoObject* WrapNative(const char* fieldName, void* native)
{
    // The wrapper's class is taken from the declared type of a field of NativeClassFields, so
    // fieldName must name one of its wrapper fields.
    MonoClassField* field = scripting_class_get_field_from_name(TestScriptClass("NativeClassFields"), fieldName);
    MonoClass* wrapperClass = scripting_class_from_type(scripting_field_get_type(field));
    // No constructor runs, and the native pointer is put by hand into the first field after the
    // object header. Whoever calls this has to set that pointer back to null before the native
    // object goes away.
    MonoObject* wrapper = scripting_object_new(wrapperClass);
    *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + kMonoObjectHeaderSize) = native;
    return wrapper;
}

// Stores through the write barrier, as a reference in a heap object requires. A null value clears
// the field.
void SetObjectField(MonoObject* owner, const char* name, MonoObject* value)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(owner), name);
    scripting_gc_wbarrier_set_field(owner, reinterpret_cast<char*>(owner) + scripting_field_get_offset(field), value);
}

} // namespace

TEST_F(ScriptFields, NativeClassFieldsMoveTheNativeObjectBehindTheWrapper)
{
    AnimationCurveTpl<float> curve;
    curve.AddKey(KeyframeTpl<float>(0.0f, 1.0f));
    curve.AddKey(KeyframeTpl<float>(2.0f, 3.0f));
    GradientNEW gradient;
    const GradientNEW::ColorKey colors[] = {GradientNEW::ColorKey(ColorRGBAf(1, 0, 0, 1), 0.0f),
                                            GradientNEW::ColorKey(ColorRGBAf(0, 0, 1, 1), 1.0f)};
    const GradientNEW::AlphaKey alphas[] = {GradientNEW::AlphaKey(1.0f, 0.0f), GradientNEW::AlphaKey(0.5f, 1.0f)};
    gradient.SetKeys(colors, 2, alphas, 2);
    RectOffset offset{1, 2, 3, 4};
    RectOffset element{5, 6, 7, 8};

    MonoObject* source = NewScriptObject("NativeClassFields");
    SetObjectField(source, "curve", WrapNative("curve", &curve));
    SetObjectField(source, "gradient", WrapNative("gradient", &gradient));
    SetObjectField(source, "offset", WrapNative("offset", &offset));
    // Element 1 stays null in the source. It is written like a default value, and reading makes a
    // wrapper for it in the target.
    MonoArray* offsets = scripting_array_new(scripting_object_get_class(ObjectField(source, "offset")), sizeof(void*), 2);
    scripting_array_set_reference(offsets, 0, WrapNative("offset", &element));
    SetObjectField(source, "offsets", reinterpret_cast<MonoObject*>(offsets));
    const dynamic_array<UInt8> bytes = WriteFields(source);

    // Default native objects for the target's wrappers; the read is expected to fill them through
    // the wrappers and not to replace them.
    AnimationCurveTpl<float> readCurve;
    GradientNEW readGradient;
    RectOffset readOffset;
    MonoObject* target = NewScriptObject("NativeClassFields");
    SetObjectField(target, "curve", WrapNative("curve", &readCurve));
    SetObjectField(target, "gradient", WrapNative("gradient", &readGradient));
    SetObjectField(target, "offset", WrapNative("offset", &readOffset));
    EXPECT_EQ(bytes.size(), ReadFields<false>(target, bytes));
    ASSERT_EQ(2, readCurve.GetKeyCount());
    EXPECT_EQ(2.0f, readCurve.GetKey(1).time);
    EXPECT_EQ(3.0f, readCurve.GetKey(1).value);
    // Halfway between the keys, so the colours and the alpha values of both keys take part in the
    // comparison.
    EXPECT_TRUE(gradient.Evaluate(0.5f) == readGradient.Evaluate(0.5f));
    // The third and fourth members of {1, 2, 3, 4}.
    EXPECT_EQ(3, readOffset.top);
    EXPECT_EQ(4, readOffset.bottom);
    // The array's wrappers are created; without the bindings they hold no
    // native object, so their values go nowhere.
    MonoArray* readOffsets = reinterpret_cast<MonoArray*>(ObjectField(target, "offsets"));
    ASSERT_NE(nullptr, readOffsets);
    ASSERT_EQ(2, scripting_array_length(readOffsets));
    EXPECT_NE(nullptr, *static_cast<MonoObject**>(scripting_array_element_ptr(readOffsets, 1, sizeof(void*))));

    // A null wrapper is written as the default value and stays null (the
    // dropped wrapper lets go of the test's curve first).
    *reinterpret_cast<void**>(reinterpret_cast<char*>(ObjectField(source, "curve")) + kMonoObjectHeaderSize) = nullptr;
    SetObjectField(source, "curve", nullptr);
    const dynamic_array<UInt8> withDefault = WriteFields(source);
    // Writing must not create a wrapper in the source just because it needed a default value to
    // write.
    EXPECT_EQ(nullptr, ObjectField(source, "curve"));
    ReadFields<false>(target, withDefault);
    // The target's curve had two keys from the first read; the default value replaces them and is
    // not added to them.
    EXPECT_EQ(0, readCurve.GetKeyCount());
    // Detach the test-owned native objects: the wrappers outlive this scope,
    // and a wrapper's finalizer frees the native object it still holds.
    const auto detach = [](MonoObject* wrapper)
    {
        // The source's curve was already cleared above, so a field can be null here.
        if (wrapper != nullptr)
            *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + kMonoObjectHeaderSize) = nullptr;
    };
    // Of the source's array only element 0 holds a native object, and the wrappers in the target's
    // array hold none.
    detach(*static_cast<MonoObject**>(scripting_array_element_ptr(offsets, 0, sizeof(void*))));
    for (MonoObject* owner : {source, target})
    {
        for (const char* name : {"curve", "gradient", "offset"})
        {
            // The pointer is cleared before the field, because the wrapper can no longer be
            // reached through its owner afterwards.
            detach(ObjectField(owner, name));
            SetObjectField(owner, name, nullptr);
        }
        SetObjectField(owner, "offsets", nullptr);
    }
}

TEST_F(ScriptFields, ReferenceToAnObjectOfAnotherClassIsDropped)
{
    ZeruVizorozud& a = Behaviour(Script("PlainStart"));
    Orvik::GameObject& go =
        *static_cast<Orvik::GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
    go.Reset();
    MonoObject* holder = NewScriptObject("ReferenceHolder");
    SetObjectField(holder, "single", a.GetInstance());
    dynamic_array<UInt8> bytes = WriteFields(holder);
    // "number", then the reference's file ID (the instance ID here).
    SInt32 stored = 0;
    std::memcpy(&stored, bytes.data() + 4, 4);
    // Confirms that the reference really lies at bytes 4 to 7, behind the four bytes of "number",
    // before those bytes are overwritten.
    ASSERT_EQ(a.GetInstanceID(), stored);
    // The id belongs to a live object, so looking it up succeeds and the refusal has to come from
    // comparing the classes.
    const SInt32 other = go.GetInstanceID();
    std::memcpy(bytes.data() + 4, &other, 4);
    LogCapture log;
    MonoObject* copy = NewScriptObject("ReferenceHolder");
    ReadFields<false>(copy, bytes);
    EXPECT_EQ(nullptr, ObjectField(copy, "single"));
    EXPECT_EQ(1, log.Count("names an object of class 'GameObject', not 'ZeruVizorozud': the field is set to null."));
}

TEST_F(ScriptFields, DamagedDataIsReadByEveryReaderWithoutHarm)
{
    // Mutants of one object's data (bytes changed, counts overwritten, data
    // cut short) read by the streamed readers of both byte orders and by the
    // reader that follows the stored type tree.
    ZeruVizorozud& target = Behaviour(Script("PlainStart"));
    MonoObject* source = NewScriptObject("FieldHolder");
    {
        ScriptingInvocation fill(TestScriptClass("FieldHolder"), "Fill");
        fill.Arguments().AddObject(source);
        fill.Arguments().AddObject(target.GetInstance());
        fill.Invoke();
    }
    const dynamic_array<UInt8> original = WriteFields(source);
    TypeTree stored;
    DescribeFields(source, stored);
    // The seed is fixed, so the rounds produce the same mutants on every run and a failure can be
    // repeated.
    std::mt19937 random(24);
    LogCapture log;
    for (int round = 0; round < 300; ++round)
    {
        dynamic_array<UInt8> bytes(original);
        // The three kinds take turns, which gives each of them 100 of the 300 rounds.
        const int kind = round % 3;
        if (kind == 0)
        {
            // The draws are independent, so two of them may hit the same byte or put back the
            // value it had.
            for (int i = 0; i < 4; ++i)
                bytes[random() % bytes.size()] = static_cast<UInt8>(random());
        }
        else if (kind == 1)
        {
            // A multiple of four, where the 32-bit counts lie thanks to the padding; it may hit an
            // ordinary value just as well. The numbers range from negative over far too large to
            // small and plausible.
            const size_t at = (random() % (bytes.size() / 4)) * 4;
            const SInt32 values[] = {-1, 0x7FFFFFFF, 0x40000000, 1000000, 7};
            std::memcpy(bytes.data() + at, &values[random() % 5], 4);
        }
        else
            bytes.resize_uninitialized(random() % bytes.size());
        // Every reader gets a new object, so none of them starts from what another mutant left
        // behind.
        ReadFields<false>(NewScriptObject("FieldHolder"), bytes);
        ReadFields<true>(NewScriptObject("FieldHolder"), bytes);
        SafeReadFields(NewScriptObject("FieldHolder"), stored, bytes);
    }
    // Counted over all rounds, because a single mutant can pass without a message, for instance
    // when only an ordinary number was changed.
    EXPECT_GT(log.Count(kCorruptMessage), 0);
}

namespace
{
// An older stored form of a FieldHolder component: no "m_Script" node, the
// number as a 16-bit value and the layer mask at version 1.
struct OlderComponentData
{
    SInt32 fileID = 0;
    SInt64 pathID = 0;
    UInt8 enabled = 1;
    std::string name;
    SInt16 number = 1234;
    UInt32 maskBits = 0x20;

    // Points at the owner's bits and describes them as one "m_Bits" value under the type name
    // "BitField". It declares no version, which is what makes the tree look like the old form.
    struct OldMask
    {
        UInt32* bits;
        static const char* GetTypeString() { return "BitField"; }
        static constexpr bool MightContainPPtr() { return false; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(*bits, "m_Bits"); }
    };
    static const char* GetTypeString() { return "ZeruVizorozud"; }
    static constexpr bool MightContainPPtr() { return false; }
    // The order and the alignment here define the stored layout. The test builds its bytes by hand
    // and has to follow them exactly.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.BeginTransfer("m_GameObject", "PPtr<GameObject>", nullptr, kNoTransferFlags);
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
        transfer.EndTransfer();
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(number, "number");
        transfer.Align();
        OldMask mask{&maskBits};
        transfer.Transfer(mask, "mask");
    }
};
} // namespace

TEST_F(ScriptFields, ComponentReadByStoredTreeKeepsItsScriptWhenTheReferenceIsMissing)
{
    // Serves only to generate the tree; the bytes below are put together separately with the same
    // values.
    OlderComponentData data;
    TypeTree stored;
    GenerateTree(data, stored);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    {
        // 28 bytes in all: the file ID in 0 to 3, the path ID in 4 to 11, the enabled byte padded
        // to 15, the length of an empty name in 16 to 19, the number padded to 23 and the mask in
        // 24 to 27.
        ByteBuilder b(false);
        b.Put<SInt32>(0).Put<SInt64>(0).Put<UInt8>(1).Align().Put<SInt32>(0).Put<SInt16>(1234).Align().Put<UInt32>(0x20);
        bytes = b.Bytes();
    }
    ZeruVizorozud& behaviour = Behaviour(Script("FieldHolder"));
    MonoObject* instance = behaviour.GetInstance();
    // Noted before the read, since the data has nothing to say about the script and the component
    // must keep the one it has.
    const int script = behaviour.GetScriptInstanceID();
    MemoryCacheReader memory(bytes);
    SafeBinaryRead read;
    CachedReader& reader = read.Init(stored.Root(), 0, static_cast<SInt64>(bytes.size()), kNoTransferInstructionFlags, kMemTempAlloc);
    reader.InitRead(memory, 0, bytes.size());
    behaviour.VirtualRedirectTransfer(read);
    reader.End();
    EXPECT_EQ(script, behaviour.GetScriptInstanceID());
    // The instance must survive as well: were the missing reference taken as no script, there
    // would be no object left to receive the fields.
    EXPECT_EQ(instance, behaviour.GetInstance());
    // Stored as a 16-bit value and converted to the field's int on the way in.
    EXPECT_EQ(1234, IntField(instance, "number"));
    // A version-1 mask with bit 5 set had the upper half set as well.
    EXPECT_EQ(static_cast<int>(0xFFFF0020u), IntField(instance, "mask"));
}

// Both threads ask the same cache for commands it does not have yet. Whichever publishes first,
// both must come away with the same queue.
TEST_F(ScriptFields, TwoThreadsBuildingOneClassCacheShareTheRecordThatWasPublished)
{
    MonoScriptCache* cache = FindOrCreateMonoScriptCache(TestScriptClass("LayoutNew"), kScriptCacheComponent, nullptr);
    // Keeps the cache alive while the threads use it; the Release at the end is its counterpart.
    cache->Retain();
    // With the data already built, neither thread would have anything to build and the test would
    // show nothing.
    ASSERT_EQ(nullptr, cache->GetSerializationData());
    MonoDomain* domain = scripting_domain_get();
    std::atomic<int> ready{0};
    const SerializationCommandQueue* found[2] = {nullptr, nullptr};
    auto work = [&](int index)
    {
        // A thread must be attached to the runtime's domain before it works with managed classes,
        // and detached again before it ends.
        void* attached = AttachScriptingThread(domain);
        ++ready;
        // Each thread spins until the other has arrived, so that the two builds start as close
        // together as possible. The join below waits for both before their results are read.
        while (ready.load() < 2)
        {
        }
        bool reported = false;
        found[index] = FindCommandsInCache(cache, TransferRequestSignature{kTransferStreamedRead, 0}, reported);
        DetachScriptingThread(attached);
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    ASSERT_NE(nullptr, found[0]);
    // Comparing pointers and not contents: a thread that built its own queue but came second has
    // to return the published one.
    EXPECT_EQ(found[0], found[1]);
    // "point" (a header and its two fields) and six more fields.
    EXPECT_EQ(9u, found[0]->size());
    cache->Release();
}

namespace
{
// What the report callback saw, read while the object was at hand: the class,
// the "id" field and whether it was value data held in place.
void RecordReported(const GeneralMonoObject& object, void* userData)
{
    MonoClassField* id = scripting_class_get_field_from_name(object.klass, "id");
    int value = 0;
    // FieldAddress serves both forms, an object on the heap and a struct lying in a list's
    // storage, so the callback needs no case of its own for either.
    std::memcpy(&value, object.FieldAddress(scripting_field_get_offset(id)), sizeof(value));
    static_cast<std::vector<std::string>*>(userData)->push_back(
        Format("%s %d %s", scripting_class_get_name(object.klass), value, object.isManagedObject ? "heap" : "value"));
}
} // namespace

TEST_F(ScriptFields, ReportWalkHandsOverEveryNestedObjectInOrderAndFillsNullElements)
{
    MonoObject* holder = NewScriptObject("ReportHolder");
    MonoClass* klass = scripting_object_get_class(holder);
    SerializationCommandQueue queue(kMemTempAlloc);
    bool reported = false;
    // The function table makes this a queue of reporting steps, which goes together with the
    // ReportScriptingObjectsTransfer passed when it is run.
    BuildSerializationCommandQueueFor(klass, TransferRequestSignature(), GetReportScriptingObjectsFunctionTable(), queue, reported);

    std::vector<std::string> seen;
    ReportScriptingObjectsTransfer report(RecordReported, &seen);
    CommandCursor cursor;
    cursor.next = queue.begin();
    cursor.end = queue.end();
    cursor.total = cursor.remaining = queue.size();
    RunSerializationCommands(cursor, GeneralMonoObject::Heap(holder, klass), &report);

    // The holder itself is not reported; a nested object comes before the
    // objects nested in it; the null array element is created (its
    // constructor gives 200) and reported; list elements are structs reported
    // in place, only up to the list's size, each followed by its own leaf.
    const std::vector<std::string> expected = {"ReportNode 1 heap",   "ReportLeaf 50 heap",  "ReportItem 1 heap",
                                               "ReportItem 200 heap", "ReportItem 3 heap",   "ReportPoint 7 value",
                                               "ReportLeaf 50 heap",  "ReportPoint 8 value", "ReportLeaf 50 heap"};
    EXPECT_EQ(expected, seen);
    // The middle item now shows 200, so the object that was reported is also stored in the array;
    // the reference named "none" is still null.
    EXPECT_EQ("leaf=50 items=1,200,3, points=7:50,8:50, none=null", Describe("ReportHolder", holder));

    // A second walk finds every object in place and creates nothing new.
    MonoObject* created = *static_cast<MonoObject**>(
        scripting_array_element_ptr(reinterpret_cast<MonoArray*>(ObjectField(holder, "items")), 1, sizeof(void*)));
    seen.clear();
    // The same queue is run again from its first command; running it does not use it up.
    cursor.next = queue.begin();
    RunSerializationCommands(cursor, GeneralMonoObject::Heap(holder, klass), &report);
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(created, *static_cast<MonoObject**>(
                           scripting_array_element_ptr(reinterpret_cast<MonoArray*>(ObjectField(holder, "items")), 1, sizeof(void*))));
}

namespace
{
// Byte-swaps streamed data in place by its type tree alone: each leaf number
// (of the node's byte size), an array's size before its elements (read in
// native order), then the alignment of every node that asks for it. A byte
// colour ("ColorRGBA" holding "rgba") keeps its byte order in every stream.
// False when the tree describes more bytes than there are.
bool SwapByTypeTree(const TypeTreeIterator& node, dynamic_array<UInt8>& bytes, size_t& at)
{
    // Walks the tree and moves `at` forward through the bytes along with it. The recursion shares
    // both, so after a false the buffer may be partly swapped and is of no further use.
    const TypeTreeEntry& entry = *node.GetNode();
    const TypeTreeIterator first = node.Children();
    if (std::strcmp(node.Type(), "ColorRGBA") == 0 && !first.IsNull() && std::strcmp(first.Name(), "rgba") == 0)
        at += 4;
    else if (entry.IsArray())
    {
        // An array node has two children: the size, and one element node that describes all
        // elements and is walked once for each of them.
        const TypeTreeIterator size = node.Children();
        const TypeTreeIterator element = size.Next();
        SInt32 count = 0;
        if (element.IsNull() || at + sizeof(count) > bytes.size())
            return false;
        // The count has to be copied out before the size node is swapped, because afterwards it is
        // no longer in native order.
        std::memcpy(&count, bytes.data() + at, sizeof(count));
        if (!SwapByTypeTree(size, bytes, at))
            return false;
        // A count of zero or less runs no element.
        for (SInt32 i = 0; i < count; ++i)
        {
            if (!SwapByTypeTree(element, bytes, at))
                return false;
        }
    }
    else if (node.Children().IsNull())
    {
        // A leaf needs a known size, so -1 and 0 are refused along with a leaf that reaches beyond
        // the data.
        if (entry.m_ByteSize <= 0 || at + static_cast<size_t>(entry.m_ByteSize) > bytes.size())
            return false;
        // Reversing a single byte changes nothing, so letters and bytes need no case of their own.
        std::reverse(bytes.data() + at, bytes.data() + at + entry.m_ByteSize);
        at += static_cast<size_t>(entry.m_ByteSize);
    }
    else
    {
        // A node with children has no bytes of its own; only its children move `at`.
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        {
            if (!SwapByTypeTree(child, bytes, at))
                return false;
        }
    }
    // Comes after the children, since the padding follows the whole node. Rounding up takes 21 to
    // 24 and leaves 24 alone, counted from the start of the data.
    if ((entry.m_MetaFlag & kMetaAlignAfter) != 0)
        at = (at + 3) & ~static_cast<size_t>(3);
    // The colour step and the rounding move `at` without a check, so their result is tested here.
    return at <= bytes.size();
}

MonoObject* FilledFieldHolder(ZeruVizorozud& target)
{
    MonoObject* holder = NewScriptObject("FieldHolder");
    ScriptingInvocation fill(TestScriptClass("FieldHolder"), "Fill");
    fill.Arguments().AddObject(holder);
    fill.Arguments().AddObject(target.GetInstance());
    fill.Invoke();
    return holder;
}

// A file that cannot be opened gives an empty string, so a comparison fails instead of the read
// throwing.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The managed bytes this thread has allocated so far (the query itself
// allocates a constant amount, which the callers measure).
SInt64 AllocatedManagedBytes()
{
    // Counts for the calling thread only, so two readings can be compared only when both come from
    // the thread that did the work.
    ScriptingInvocation count(TestScriptClass("AllocationCounter"), "AllocatedBytes");
    MonoObject* boxed = count.Invoke();
    return boxed != nullptr ? *static_cast<SInt64*>(scripting_object_unbox(boxed)) : -1;
}
} // namespace

TEST_F(ScriptFields, EveryFieldKindReadsFromItsByteSwappedForm)
{
    ZeruVizorozud& target = Behaviour(Script("PlainStart"));
    MonoObject* source = FilledFieldHolder(target);
    const dynamic_array<UInt8> native = WriteFields(source);
    TypeTree tree;
    DescribeFields(source, tree);
    // The swapped fixture: the same values in the other byte order.
    dynamic_array<UInt8> swapped(native);
    size_t end = 0;
    ASSERT_TRUE(SwapByTypeTree(tree.Root(), swapped, end));
    // Ending exactly at the size shows that the tree accounts for every byte, so nothing was left
    // in native order.
    ASSERT_EQ(native.size(), end);
    // Makes sure that the swap did something; with unchanged bytes the later comparisons would
    // prove little.
    ASSERT_NE(0, std::memcmp(native.data(), swapped.data(), native.size()));

    MonoObject* fromNative = NewScriptObject("FieldHolder");
    EXPECT_EQ(native.size(), ReadFields<false>(fromNative, native));
    MonoObject* fromSwapped = NewScriptObject("FieldHolder");
    EXPECT_EQ(swapped.size(), ReadFields<true>(fromSwapped, swapped));
    // The first values are also held against literal text, because two readers that fail in the
    // same way would still agree with each other.
    const std::string values = Describe("FieldHolder", fromNative);
    EXPECT_NE(std::string::npos, values.find("True|-123456|-300|200|Z|-5000000000|9000000000|1500|2250|-5|65000|4000000000|abc||C|Y|"))
        << values;
    EXPECT_EQ(values, Describe("FieldHolder", fromSwapped));
    // What the swapped read made writes the native bytes again.
    const dynamic_array<UInt8> rewritten = WriteFields(fromSwapped);
    ASSERT_EQ(native.size(), rewritten.size());
    EXPECT_EQ(0, std::memcmp(native.data(), rewritten.data(), native.size()));
}

TEST_F(ScriptFields, EveryFieldKindTypeTreeMatchesItsGoldenDump)
{
    // ORVIK_UPDATE_MONO_GOLDEN=1 rewrites the dump (review it before use).
    MonoObject* object = NewScriptObject("FieldHolder");
    TypeTree tree;
    {
        LogCapture log; // the unsupported 16-bit enumeration's warning
        DescribeFields(object, tree);
    }
    std::string text;
    tree.Root().DebugPrint(text);
    const std::string path = GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Mono/Tests/Data/FieldHolderTypeTree.txt";
    // Any value of the variable counts, since only its presence is tested. The stream is a
    // temporary that closes at the end of the statement, so the comparison below reads the
    // finished file, and in this mode it compares the text with itself.
    if (std::getenv("ORVIK_UPDATE_MONO_GOLDEN") != nullptr)
        std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(ReadText(path), text);
}

TEST_F(ScriptFields, LongClassNamesGiveTheWholeReferenceTypeName)
{
    const char* const longName =
        "ReferenceTargetWhoseClassNameIsLongerThanOneHundredAndTwentyEightBytesSoThatTheReferenceTypeNameOfAFieldHold"
        "ingItIsLongTooEvenWithoutIts";
    // Guards the premise of the test: a shorter name would not exercise a type name of more than
    // 128 characters.
    ASSERT_GT(std::strlen(longName), 128u);
    MonoClass* longClass = TestMonoManager().GetMonoClassWithAssemblyName(
        longName, "Orvik.Tests.Serialization.References.WithA.Long.Namespace", "Assembly-CSharp.dll");
    ASSERT_NE(nullptr, longClass);
    EXPECT_EQ(std::string(longName), scripting_class_get_name(longClass));
    // The reference type consists of the bare class name between "PPtr<$" and ">"; the namespace
    // does not appear in it.
    const std::string expected = std::string("PPtr<$") + longName + ">";
    EXPECT_EQ(expected, CalculateMonoPPtrTypeString(longClass));
    EXPECT_EQ("PPtr<$ZeruVizorozud>", CalculateMonoPPtrTypeString(GetCommonScriptingClasses().zeruVizorozud));

    // The type tree names the field and the array elements with the same
    // text, and data read by that tree finds its reference again.
    MonoObject* holder = NewScriptObject("LongNameReferenceHolder");
    TypeTree tree;
    DescribeFields(holder, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    // Matching on through the closing bracket to the size shows that the name was not cut short.
    // The leading tabs tell the field itself from the element node of the array.
    EXPECT_NE(std::string::npos, text.find("\ttarget Type:" + expected + " ByteSize:12 ")) << text;
    EXPECT_NE(std::string::npos, text.find("\t\t\tdata Type:" + expected + " ByteSize:12 ")) << text;
    EXPECT_NE(std::string::npos, text.find("\tnormal Type:PPtr<$ZeruVizorozud> ByteSize:12 ")) << text;

    // Built by hand because Script() takes a class name only, and this class lives in a namespace.
    MonoScript& script = *static_cast<MonoScript*>(Track(ProduceObject<MonoScript>()));
    script.InitializeAndRegisterScript("", longName, "Orvik.Tests.Serialization.References.WithA.Long.Namespace", "Assembly-CSharp.dll",
                                       false);
    script.AwakeFromLoad(kAwakeCreatedFromCode);
    ZeruVizorozud& target = Behaviour(script);
    ASSERT_NE(nullptr, target.GetInstance());
    SetObjectField(holder, "target", target.GetInstance());
    const dynamic_array<UInt8> bytes = WriteFields(holder);
    MonoObject* copy = NewScriptObject("LongNameReferenceHolder");
    // The reference is found only if the long type name in the stored tree agrees with the one the
    // reader asks for.
    SafeReadFields(copy, tree, bytes);
    EXPECT_EQ(target.GetInstance(), ObjectField(copy, "target"));
}

TEST_F(ScriptFields, ReadingTheSameDataAgainAllocatesNothingManaged)
{
    ZeruVizorozud& target = Behaviour(Script("PlainStart"));
    MonoScript& script = Script("FieldHolder");
    ZeruVizorozud& source = Behaviour(script);
    {
        ScriptingInvocation fill(TestScriptClass("FieldHolder"), "Fill");
        fill.Arguments().AddObject(source.GetInstance());
        fill.Arguments().AddObject(target.GetInstance());
        fill.Invoke();
    }
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToVector(source, &bytes, kNoTransferInstructionFlags);
    ZeruVizorozud& copy = Behaviour(script);

    // What two queries in a row count: the cost of the query itself.
    AllocatedManagedBytes();
    // The query before this one is thrown away, so that one-time costs of the first invocation
    // stay out of the difference measured here.
    const SInt64 firstQuery = AllocatedManagedBytes();
    const SInt64 queryCost = AllocatedManagedBytes() - firstQuery;
    ASSERT_GE(queryCost, 0);
    // Two readings differ by the work plus one query. If a query cost 40 bytes and the work took
    // 100, the readings would be 140 apart and the result 100.
    const auto allocatedBy = [&](const auto& work)
    {
        const SInt64 before = AllocatedManagedBytes();
        work();
        return AllocatedManagedBytes() - before - queryCost;
    };
    // The first read makes the arrays, lists, strings and nested objects;
    // the second finds them all in place (strings equal to the data's, arrays
    // and lists of the data's length) and allocates not a byte, so no array.
    const SInt64 first = allocatedBy([&] { ReadObjectFromVector(&copy, bytes, kNoTransferInstructionFlags); });
    const SInt64 second = allocatedBy([&] { ReadObjectFromVector(&copy, bytes, kNoTransferInstructionFlags); });
    // At least the five-byte array and the three-int array (32-byte headers).
    EXPECT_GE(first, 2 * 32 + 5 + 3 * 4);
    EXPECT_EQ(0, second);
    // One count for each read: the second one ran through to the callback after loading, so its
    // zero bytes do not come from a read that was skipped.
    EXPECT_EQ(2, IntField(copy.GetInstance(), "afterCount"));
}
