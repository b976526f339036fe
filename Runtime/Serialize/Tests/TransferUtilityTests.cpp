/*
 * Exercises the whole-object helpers of the serializer: building a type tree, writing and reading
 * bytes, copying one object onto another, collecting referenced instance IDs, finding a field by
 * path and storing strings in metadata. The object tests use LinkedAsset instances made through an
 * AssetScope, which destroys them when the test ends. The field order in LinkedAsset's Transfer
 * fixes the node indices and byte counts the tests expect. Its awakeModes list shows whether a
 * helper also woke the object.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// An asset of a chosen registered class with a few fields and references.
class LinkedAsset : public NamedObject
{
public:
    LinkedAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    // Read from a field, so objects of one C++ type can report different registered classes; the
    // type mismatch in CopySerialized is produced this way.
    int GetClassIDVirtualInternal() const override { return m_ClassID; }
    // Only records the mode, so an empty list proves that no awake call was made.
    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeModes.push_back(mode); }

    DECLARE_OBJECT_SERIALIZE()

    int m_ClassID = CLASS_WebCamTexture;
    SInt32 m_Value = 0;
    std::vector<float> m_List;
    PPtr<Object> m_Strong;
    PPtr<Object> m_Weak;
    std::vector<int> awakeModes;
};

// Reordering or adding a field here changes both the expected tree dump and the byte sum in the
// round-trip test.
template <class TransferFunction> void LinkedAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_List, "m_List");
    // This flag shows up as 64 in the tree dump and is what makes CollectPPtrs follow the
    // reference; m_Weak goes without it.
    transfer.Transfer(m_Strong, "m_Strong", kMetaStrongReference);
    transfer.Transfer(m_Weak, "m_Weak");
}

LinkedAsset* MakeAsset(int classID = CLASS_WebCamTexture)
{
    LinkedAsset* asset = ORVIK_NEW(LinkedAsset, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    asset->m_ClassID = classID;
    // References and the ID collection tests work on instance IDs, so one is assigned before the
    // asset is handed out.
    Object::AllocateAndAssignInstanceID(asset);
    return asset;
}

// Owns the assets it makes. The destructor also runs when a failed ASSERT leaves the test early.
// Growing the vector moves only pointers, so assets returned earlier stay valid.
struct AssetScope
{
    std::vector<LinkedAsset*> assets;
    LinkedAsset* Make(int classID = CLASS_WebCamTexture)
    {
        assets.push_back(MakeAsset(classID));
        return assets.back();
    }
    ~AssetScope()
    {
        for (LinkedAsset* asset : assets)
            DestroySingleObject(asset);
    }
};
} // namespace

IMPLEMENT_OBJECT_SERIALIZE(LinkedAsset)

TEST(TransferUtility, GenerateTypeTreeOpensTheRootWithTheClassName)
{
    AssetScope scope;
    LinkedAsset* asset = scope.Make();
    TypeTree tree;
    GenerateTypeTree(*asset, &tree, kNoTransferInstructionFlags);
    std::string text;
    tree.Root().DebugPrint(text);
    // Nodes are numbered depth first. A ByteSize of -1 marks a node whose length varies, and it
    // carries up to the root; a PPtr is fixed at 4 + 8 = 12. The strong flag 64 is also repeated
    // on the two children of m_Strong, while those of m_Weak show 0.
    EXPECT_EQ(text, "Base Type:WebCamTexture ByteSize:-1 MetaFlag:32768 (node index: 0)\n"
                    "\tm_Name Type:string ByteSize:-1 MetaFlag:32768 (node index: 1)\n"
                    "\t\tArray Type:Array ByteSize:-1 MetaFlag:16385 IsArray (node index: 2)\n"
                    "\t\t\tsize Type:int ByteSize:4 MetaFlag:1 (node index: 3)\n"
                    "\t\t\tdata Type:char ByteSize:1 MetaFlag:1 (node index: 4)\n"
                    "\tm_Value Type:int ByteSize:4 MetaFlag:0 (node index: 5)\n"
                    "\tm_List Type:vector ByteSize:-1 MetaFlag:0 (node index: 6)\n"
                    "\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray (node index: 7)\n"
                    "\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 8)\n"
                    "\t\t\tdata Type:float ByteSize:4 MetaFlag:0 (node index: 9)\n"
                    "\tm_Strong Type:PPtr<Object> ByteSize:12 MetaFlag:64 (node index: 10)\n"
                    "\t\tm_FileID Type:int ByteSize:4 MetaFlag:64 (node index: 11)\n"
                    "\t\tm_PathID Type:SInt64 ByteSize:8 MetaFlag:64 (node index: 12)\n"
                    "\tm_Weak Type:PPtr<Object> ByteSize:12 MetaFlag:0 (node index: 13)\n"
                    "\t\tm_FileID Type:int ByteSize:4 MetaFlag:0 (node index: 14)\n"
                    "\t\tm_PathID Type:SInt64 ByteSize:8 MetaFlag:0 (node index: 15)\n");
    // The registered class size ends before the test's own fields.
    EXPECT_EQ(tree.Root().Children().Next().ByteOffset(), kTypeTreeNoByteOffset);
}

TEST(TransferUtility, WriteAndReadObjectThroughAByteArray)
{
    AssetScope scope;
    LinkedAsset* source = scope.Make();
    source->SetName("Brick wall");
    source->m_Value = -9;
    source->m_List = {1.0f, 2.0f};
    source->m_Strong = PPtr<Object>(scope.Make());
    dynamic_array<UInt8> data(kMemTempAlloc);
    WriteObjectToVector(*source, &data, kNoTransferInstructionFlags);
    // In order: name length 4, the 10 characters of "Brick wall" padded to 12, m_Value 4, list
    // count 4, two floats 8, and 12 for each reference, 56 in all.
    EXPECT_EQ(data.size(), 4 + 12 + 4 + 4 + 8 + 12 + 12u);

    LinkedAsset* copy = scope.Make();
    ReadObjectFromVector(copy, data, kNoTransferInstructionFlags);
    EXPECT_STREQ(copy->GetName(), "Brick wall");
    EXPECT_EQ(copy->m_Value, -9);
    EXPECT_EQ(copy->m_List, source->m_List);
    EXPECT_EQ(copy->m_Strong, source->m_Strong);
    // Reading only fills the fields. Waking the object is a separate step, made by the
    // CompletedReadObjectFromVector call that follows.
    EXPECT_TRUE(copy->awakeModes.empty());
    CompletedReadObjectFromVector(*copy);
    EXPECT_EQ(copy->awakeModes, std::vector<int>{kDefaultAwakeFromLoad});

    // Data cut short is reported.
    data.resize_uninitialized(data.size() - 6);
    // Of the 56 bytes 50 remain, so the data ends halfway through the 12 bytes of m_Weak, the last
    // field.
    LogCapture log;
    ReadObjectFromVector(copy, data, kNoTransferInstructionFlags);
    EXPECT_EQ(log.Count("Error while reading serialized data."), 1);
    EXPECT_EQ(log.Count(kCorruptMessage), 1);
}

TEST(TransferUtility, CopySerialized)
{
    AssetScope scope;
    LinkedAsset* source = scope.Make();
    source->SetName("Source");
    source->m_Value = 5;
    LinkedAsset* destination = scope.Make();
    CopySerialized(*source, *destination);
    EXPECT_STREQ(destination->GetName(), "Source");
    EXPECT_EQ(destination->m_Value, 5);
    // Unlike ReadObjectFromVector, CopySerialized wakes the destination itself, and with a
    // different mode.
    EXPECT_EQ(destination->awakeModes, std::vector<int>{kAwakeCreatedFromCode});

    LinkedAsset* other = scope.Make(CLASS_TextAsset);
    // Differs from the source's 5, so a copy made despite the mismatch would show.
    other->m_Value = 1;
    LogCapture log;
    CopySerialized(*source, *other);
    EXPECT_EQ(log.Count("Source and Destination Types do not match"), 1);
    EXPECT_EQ(other->m_Value, 1);
    EXPECT_TRUE(other->awakeModes.empty());
}

TEST(TransferUtility, CollectPPtrsFollowsStrongReferencesOnly)
{
    AssetScope scope;
    LinkedAsset* a = scope.Make();
    LinkedAsset* b = scope.Make();
    LinkedAsset* weak = scope.Make();
    LinkedAsset* alone = scope.Make();
    a->m_Strong = PPtr<Object>(b);
    b->m_Strong = PPtr<Object>(a); // a cycle
    // Reachable through a weak reference only, so its ID must be absent from the result.
    a->m_Weak = PPtr<Object>(weak);
    b->m_Weak = PPtr<Object>(-999990); // no such object

    std::set<SInt32> ids;
    CollectPPtrs(*a, &ids);
    // The start object is part of the result, and the cycle neither repeats an ID nor keeps the
    // walk from ending.
    EXPECT_EQ(ids, (std::set<SInt32>{a->GetInstanceID(), b->GetInstanceID()}));

    std::set<SInt32> single;
    CollectPPtrs(*alone, &single);
    EXPECT_EQ(single, std::set<SInt32>{alone->GetInstanceID()});

    // Ascending instance IDs: run-time IDs are negative, b's is below a's.
    std::vector<Object*> objects;
    CollectPPtrs(*a, &objects);
    EXPECT_EQ(objects, (std::vector<Object*>{b, a}));
}

TEST(TransferUtility, CollectPPtrsWalksLongChainsWithoutRecursion)
{
    // Each asset refers strongly to the next, 20000 deep. A walk that called itself for each link
    // would need as many nested stack frames.
    AssetScope scope;
    std::vector<LinkedAsset*> chain;
    for (int i = 0; i < 20000; ++i)
    {
        chain.push_back(scope.Make());
        if (i != 0)
            chain[i - 1]->m_Strong = PPtr<Object>(chain[i]);
    }
    std::set<SInt32> ids;
    CollectPPtrs(*chain[0], &ids);
    EXPECT_EQ(ids.size(), chain.size());
}

TEST(TransferUtility, FindAttributeByDottedPath)
{
    AssetScope scope;
    TypeTree tree;
    GenerateTypeTree(*scope.Make(), &tree, kNoTransferInstructionFlags);
    struct Case
    {
        const char* path;
        const char* found;
    };
    // Each step must match a whole node name: "m_Val" is only a prefix of m_Value, and "m_Strong."
    // leaves an empty last step. An Array node can be named like any other step.
    const Case cases[] = {
        {"m_Value", "m_Value"},          {"m_Strong.m_PathID", "m_PathID"},
        {"m_Name.Array.size", "size"},   {"m_Val", nullptr},
        {"m_Strong.m_Path", nullptr},    {"m_Strong.", nullptr},
        {"m_Missing.m_FileID", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases)
    {
        TypeTreeIterator it = FindAttributeInTypeTreeNoArrays(tree.Root(), c.path);
        if (c.found == nullptr)
            EXPECT_TRUE(it.IsNull()) << c.path;
        else
        {
            // ASSERT ends the test here, before Name() is called on a null iterator.
            ASSERT_FALSE(it.IsNull()) << c.path;
            EXPECT_STREQ(it.Name(), c.found);
        }
    }
}

TEST(TransferUtility, MetadataStrings)
{
    dynamic_array<UInt8> data(kMemTempAlloc);
    WriteString("ab", data);
    WriteString("", data);
    // Each string is its characters plus one zero byte with no length in front: three bytes for
    // "ab", one for the empty string.
    EXPECT_TRUE(data == Bytes({'a', 'b', 0, 0}));

    const UInt8* cursor = data.data();
    const UInt8* end = data.data() + data.size();
    OrvikStr text;
    EXPECT_TRUE(ReadString(text, cursor, end));
    EXPECT_EQ(text, "ab");
    // The cursor ends up after the terminator, ready for the next string.
    EXPECT_EQ(cursor, data.data() + 3);
    EXPECT_TRUE(ReadString(text, cursor, end));
    EXPECT_EQ(text, "");
    EXPECT_EQ(cursor, end);

    // No terminator: refused without passing the end.
    dynamic_array<UInt8> open = Bytes({'x', 'y'});
    cursor = open.data();
    text = "kept";
    EXPECT_FALSE(ReadString(text, cursor, open.data() + open.size()));
    // A failed read leaves the output string alone but still moves the cursor to the end, so the
    // same cursor can't be used to try again.
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(cursor, open.data() + open.size());
}
