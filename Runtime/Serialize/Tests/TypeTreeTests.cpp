/*
 * Exercises type trees built by hand, as a flat blob and in a recursive legacy encoding, checking
 * that each reader restores the tree or refuses damaged bytes. Most tests start from one
 * seven-node sample tree, whose node positions are then used as plain numbers for blob offsets and
 * edits. The legacy bytes come from a small writer in the anonymous namespace, so the reader is
 * checked against a second description of the format. The remaining tests compare, query and copy
 * trees through the free functions and the iterator.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Containers/CommonString.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Builds a node below `parent` with the given fields.
TypeTreeIterator Add(TypeTree& tree, const TypeTreeIterator& parent, const char* name, const char* type, SInt32 byteSize, UInt32 flags = 0)
{
    // Each field is set through the returned iterator, so a caller can pass that iterator on as
    // the parent of the next level.
    TypeTreeIterator it = tree.AddChild(parent);
    tree.AssignNameString(it, name);
    tree.AssignTypeString(it, type);
    tree.GetNodeMutable(it).m_ByteSize = byteSize;
    tree.GetNodeMutable(it).m_MetaFlag = flags;
    return it;
}

// Base { m_A: int; m_Name: string { Array { size, data } }; m_B: float }
void MakeSample(TypeTree& tree)
{
    TypeTreeIterator root = tree.Root();
    tree.AssignNameString(root, "Base");
    tree.AssignTypeString(root, "Sample");
    // The calls run depth first, which fixes the node positions: Base 0, m_A 1, m_Name 2, Array 3,
    // size 4, data 5, m_B 6. Other tests address nodes by these numbers, so inserting or
    // reordering a call here means updating their offsets and indices too.
    Add(tree, root, "m_A", "int", 4);
    TypeTreeIterator name = Add(tree, root, "m_Name", "string", -1);
    TypeTreeIterator array = Add(tree, name, "Array", "Array", -1, kMetaAlignAfter);
    tree.GetNodeMutable(array).m_IsArray = 1;
    Add(tree, array, "size", "int", 4);
    Add(tree, array, "data", "char", 1);
    Add(tree, root, "m_B", "float", 4);
}

// The legacy recursive encoding, written independently of the reader.
struct LegacyNode
{
    // The defaults describe a childless four-byte field, so a test sets just what differs. Type
    // and name default to empty strings, which are written as a lone terminator each.
    std::string type, name;
    SInt32 byteSize = 4, index = 0, isArray = 0, version = 1, metaFlags = 0;
    std::vector<LegacyNode> children;
};

// Appends the value in host byte order, or reversed when `swap` is set. The conversion to unsigned
// keeps the bit pattern, so -1 becomes four 0xFF bytes either way.
void PutInt(dynamic_array<UInt8>& out, SInt32 v, bool swap)
{
    UInt32 u = static_cast<UInt32>(v);
    if (swap)
        u = __builtin_bswap32(u);
    AppendRaw(out, u);
}

// Strings carry no length; the zero byte alone marks the end, and `swap` has no bearing on them.
void PutString(dynamic_array<UInt8>& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// Writes a node, then its children in order, each with its whole subtree. Version 2 has one
// additional integer after the byte size, and version 3 lacks the index and the meta flags. The
// child count is the last field of a node, so in a tree without children it occupies the final
// four bytes; several malformed cases patch exactly those.
void WriteLegacy(dynamic_array<UInt8>& out, const LegacyNode& node, int version, bool swap)
{
    PutString(out, node.type);
    PutString(out, node.name);
    PutInt(out, node.byteSize, swap);
    if (version == 2)
        PutInt(out, 0x7777, swap);
    if (version != 3)
        PutInt(out, node.index, swap);
    PutInt(out, node.isArray, swap);
    PutInt(out, node.version, swap);
    if (version != 3)
        PutInt(out, node.metaFlags, swap);
    PutInt(out, static_cast<SInt32>(node.children.size()), swap);
    for (const LegacyNode& child : node.children)
        WriteLegacy(out, child, version, swap);
}

// The two children differ from the defaults in separate fields: m_A carries a meta flag, m_B a
// node version of 3. A reader that mixes up fields or siblings therefore shows up in the results.
LegacyNode SampleLegacy()
{
    LegacyNode root;
    root.type = "Sample";
    root.name = "Base";
    root.byteSize = 8;
    root.metaFlags = 0x8000;
    LegacyNode a;
    a.type = "SInt32";
    a.name = "m_A";
    a.index = 1;
    a.metaFlags = 0x4000;
    LegacyNode b;
    b.type = "UInt32";
    b.name = "m_B";
    b.index = 2;
    b.version = 3;
    root.children = {a, b};
    return root;
}
} // namespace

// These values are what a reader leaves behind for fields its format does not store, and a node
// count of 1 is also how later tests recognize a tree that was reset after a failed read.
TEST(TypeTree, NewTreeHasOnlyADefaultRoot)
{
    TypeTree tree;
    ASSERT_EQ(tree.GetNodeCount(), 1u);
    const TypeTreeEntry& root = *tree.Root().GetNode();
    EXPECT_EQ(root.m_ByteSize, -1);
    EXPECT_EQ(root.m_Index, -1);
    EXPECT_EQ(root.m_Version, 1);
    EXPECT_EQ(root.m_Level, 0);
    EXPECT_TRUE(tree.Root().Children().IsNull());
    EXPECT_TRUE(tree.Root().Father().IsNull());
    EXPECT_EQ(tree.Root().ByteOffset(), kTypeTreeNoByteOffset);
}

TEST(TypeTree, NavigationFollowsLevels)
{
    TypeTree tree;
    MakeSample(tree);
    TypeTreeIterator a = tree.Root().Children();
    // Siblings are reached by level, not by position: from m_A (node 1) the next one is m_Name
    // (node 2), and from there m_B is node 6, past the three nodes nested in between.
    EXPECT_STREQ(a.Name(), "m_A");
    TypeTreeIterator name = a.Next();
    EXPECT_STREQ(name.Name(), "m_Name");
    TypeTreeIterator array = name.Children();
    TypeTreeIterator data = array.Children().Next();
    EXPECT_STREQ(data.Name(), "data");
    // The last child of "Array" has no next sibling although "m_B" follows.
    EXPECT_TRUE(data.Next().IsNull());
    EXPECT_EQ(data.Father(), array);
    EXPECT_EQ(array.Father(), name);
    EXPECT_STREQ(a.Last().Name(), "m_B");
    EXPECT_EQ(GetTypeChildrenCount(tree.Root()), 3);
    // The element type is the second child of the array node, after the size. A plain int has no
    // array below it, hence the null iterator.
    EXPECT_EQ(GetContainerElementType(name), data);
    EXPECT_TRUE(GetContainerElementType(a).IsNull());

    // An offset belongs to one node; the sibling keeps the no-offset marker.
    tree.AssignByteOffset(a, 12);
    EXPECT_EQ(a.ByteOffset(), 12u);
    EXPECT_EQ(name.ByteOffset(), kTypeTreeNoByteOffset);

    std::string path;
    GetTypePath(data, path);
    EXPECT_EQ(path, "Base(Sample) -> m_Name(string) -> Array(Array) -> data(char)");
}

TEST(TypeTree, StringsAreCommonReferencesOrStoredOnce)
{
    TypeTree tree;
    TypeTreeIterator a = Add(tree, tree.Root(), "m_Speed", "float", 4);
    TypeTreeIterator b = Add(tree, tree.Root(), "m_Speed", "Vector3f", 12);
    EXPECT_EQ(a.GetNode()->m_NameStrOffset, b.GetNode()->m_NameStrOffset);
    // Seven characters and a terminator make 8 bytes for two nodes named m_Speed. The explicit
    // length keeps the terminator in the expected string. Neither "float" nor "Vector3f" takes up
    // room here.
    EXPECT_EQ(std::string(tree.GetStringBuffer().data(), tree.GetStringBuffer().size()), std::string("m_Speed\0", 8));
    // Common names point into the shared buffer.
    EXPECT_TRUE(a.GetNode()->m_TypeStrOffset & kTypeTreeCommonStringBit);
    // Compares pointers, not text: the type must resolve to the shared literal itself.
    EXPECT_EQ(a.Type(), Orvik::CommonString::gLiteral_float);
}

TEST(TypeTree, BlobRoundTripsInBothByteOrders)
{
    TypeTree tree;
    MakeSample(tree);
    for (bool swap : {false, true})
    {
        dynamic_array<UInt8> blob(kMemTempAlloc);
        WriteTypeTree(tree, blob, swap);
        // The blob is two 32-bit counts (nodes, then string bytes), 24 bytes per node, and the
        // string buffer. For the sample that is 8 + 7 * 24 = 176 bytes before the strings.
        ASSERT_EQ(blob.size(), 8 + tree.GetNodeCount() * 24 + tree.GetStringBuffer().size());
        // The level and array bytes of a node are never reversed.
        const UInt8* arrayNode = blob.data() + 8 + 3 * 24;
        EXPECT_EQ(arrayNode[2], 2);
        EXPECT_EQ(arrayNode[3], 1);
        // The count of 7 fits in the low byte, which comes first unswapped and last of the four
        // when swapped.
        EXPECT_EQ(blob[swap ? 3 : 0], tree.GetNodeCount());

        TypeTree read;
        const UInt8* cursor = blob.data();
        ASSERT_TRUE(ReadTypeTree(read, cursor, blob.data() + blob.size(), 14, swap));
        // The reader must consume exactly the blob, since data that follows it would be read from
        // the cursor.
        EXPECT_EQ(cursor, blob.data() + blob.size());
        ASSERT_EQ(read.GetNodeCount(), tree.GetNodeCount());
        // Comparing raw memory covers every field of the entries, string offsets included, so the
        // strings must keep their places in the buffer as well.
        EXPECT_EQ(0, std::memcmp(read.GetNodes().data(), tree.GetNodes().data(), tree.GetNodeCount() * 24));
        EXPECT_TRUE(read.GetStringBuffer() == tree.GetStringBuffer());
        EXPECT_TRUE(IsStreamedBinaryCompatibleAndIndices(read.Root(), tree.Root()));
    }
}

TEST(TypeTree, CorruptBlobsAreRefused)
{
    TypeTree tree;
    MakeSample(tree);
    dynamic_array<UInt8> good(kMemTempAlloc);
    WriteTypeTree(tree, good, false);

    struct Case
    {
        const char* what;
        std::function<void(dynamic_array<UInt8>&)> corrupt;
    };
    // Each entry damages a copy of a valid blob in one place. Offsets of the form 8 + 24 + n
    // address byte n of node 1 (m_A): 2 is its level, 4 starts its type string offset and 8 its
    // name string offset. For example, 0xFF in byte 0 turns 7 nodes into 255, which would need
    // 6120 bytes of records, and in byte 3 it gives 0xFF000007 nodes.
    const Case cases[] = {
        {"node count past the data", [](dynamic_array<UInt8>& b) { b[0] = 0xFF; }},
        {"node count near 2^32", [](dynamic_array<UInt8>& b) { b[3] = 0xFF; }},
        {"string size past the data", [](dynamic_array<UInt8>& b) { b[4] += 1; }},
        {"truncated", [](dynamic_array<UInt8>& b) { b.resize_uninitialized(b.size() - 1); }},
        {"header only", [](dynamic_array<UInt8>& b) { b.resize_uninitialized(6); }},
        {"local name outside the buffer", [](dynamic_array<UInt8>& b) { b[8 + 24 + 8] = 200; }},
        {"common name outside the buffer", [](dynamic_array<UInt8>& b) { b[8 + 24 + 4 + 1] = 0x7F; }},
        {"string buffer without its terminator", [](dynamic_array<UInt8>& b) { b[b.size() - 1] = 'x'; }},
        {"child level skips a level", [](dynamic_array<UInt8>& b) { b[8 + 24 + 2] = 3; }},
        {"second root", [](dynamic_array<UInt8>& b) { b[8 + 24 + 2] = 0; }},
        {"no nodes", [](dynamic_array<UInt8>& b) { std::memset(b.data(), 0, 8); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh copy keeps one case's damage from reaching the next.
        dynamic_array<UInt8> blob = good;
        c.corrupt(blob);
        TypeTree read;
        LogCapture log;
        const UInt8* cursor = blob.data();
        EXPECT_FALSE(read.BlobRead(cursor, blob.data() + blob.size(), 14, false));
        EXPECT_EQ(log.Count("The type tree is corrupted"), 1);
        // A refused blob must leave the default root alone, with no partly read nodes.
        EXPECT_EQ(read.GetNodeCount(), 1u);
    }
}

TEST(TypeTree, LegacyEncodingOfEachFormatVersion)
{
    // Versions 2 and 3 have layouts of their own, while 9 and 11 share the common one. All go
    // through the same entry point that reads the blob for version 14.
    for (int version : {2, 3, 9, 11})
    {
        for (bool swap : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (swap ? " swapped" : ""));
            dynamic_array<UInt8> data(kMemTempAlloc);
            WriteLegacy(data, SampleLegacy(), version, swap);
            TypeTree tree;
            const UInt8* cursor = data.data();
            ASSERT_TRUE(ReadTypeTree(tree, cursor, data.data() + data.size(), version, swap));
            EXPECT_EQ(cursor, data.data() + data.size());
            std::string text;
            tree.Root().DebugPrint(text);
            // The printed types also show that the legacy names SInt32 and UInt32 are read as
            // "int" and "unsigned int".
            if (version == 3)
            {
                // No indices or meta flags stored: the defaults of new nodes.
                EXPECT_EQ(text, "Base Type:Sample ByteSize:8 MetaFlag:0 (node index: 0)\n"
                                "\tm_A Type:int ByteSize:4 MetaFlag:0 (node index: 1)\n"
                                "\tm_B Type:unsigned int ByteSize:4 MetaFlag:0 (node index: 2)\n");
                EXPECT_EQ(tree.Root().Children().GetNode()->m_Index, -1);
            }
            else
            {
                EXPECT_EQ(text, "Base Type:Sample ByteSize:8 MetaFlag:32768 (node index: 0)\n"
                                "\tm_A Type:int ByteSize:4 MetaFlag:16384 (node index: 1)\n"
                                "\tm_B Type:unsigned int ByteSize:4 MetaFlag:0 (node index: 2)\n");
                EXPECT_EQ(tree.Root().Children().GetNode()->m_Index, 1);
            }
            // The node version is stored in all of these layouts, so this holds for version 3 as
            // well.
            EXPECT_EQ(tree.Root().Children().Next().GetNode()->m_Version, 3);
        }
    }
}

TEST(TypeTree, LegacyLimitsAndMalformedData)
{
    const char* const kInvalid = "Fatal error while reading file. Header is invalid!";
    // Builds a single line of nodes, `depth` levels below the root. Moving `node` down is sound
    // because each resize touches only the still empty child list of the newest node, so no node
    // already pointed to is relocated.
    auto chain = [](int depth)
    {
        LegacyNode root;
        root.type = "T";
        root.name = "n";
        LegacyNode* node = &root;
        for (int i = 0; i < depth; ++i)
        {
            node->children.resize(1);
            node = &node->children[0];
            node->type = "T";
            node->name = "n";
        }
        return root;
    };
    struct Case
    {
        const char* what;
        std::function<dynamic_array<UInt8>()> make;
        bool ok;
    };
    const Case cases[] = {
        {"50 levels below the root",
         [&]
         {
             dynamic_array<UInt8> d(kMemTempAlloc);
             WriteLegacy(d, chain(50), 9, false);
             return d;
         },
         true},
        {"51 levels below the root",
         [&]
         {
             dynamic_array<UInt8> d(kMemTempAlloc);
             WriteLegacy(d, chain(51), 9, false);
             return d;
         },
         false},
        {"5000 children",
         []
         {
             LegacyNode root;
             root.children.resize(5000);
             dynamic_array<UInt8> d(kMemTempAlloc);
             WriteLegacy(d, root, 9, false);
             return d;
         },
         true},
        {"5001 children declared",
         []
         {
             dynamic_array<UInt8> d(kMemTempAlloc);
             LegacyNode root;
             WriteLegacy(d, root, 9, false);
             const SInt32 count = 5001;
             // Overwrites the child count of a lone node. The copy is in host order, which matches
             // data written without swapping.
             std::memcpy(d.data() + d.size() - 4, &count, 4);
             return d;
         },
         false},
        {"negative child count",
         []
         {
             dynamic_array<UInt8> d(kMemTempAlloc);
             LegacyNode root;
             WriteLegacy(d, root, 9, false);
             const SInt32 count = -1;
             std::memcpy(d.data() + d.size() - 4, &count, 4);
             return d;
         },
         false},
        {"name without its terminator",
         [] {
             return Bytes({'i', 'n', 't', 0, 'm', '_', 'A'});
         },
         false},
        {"truncated integers",
         []
         {
             dynamic_array<UInt8> d(kMemTempAlloc);
             WriteLegacy(d, SampleLegacy(), 9, false);
             // The last integer is the child count of m_B; half of it is cut off.
             d.resize_uninitialized(d.size() - 2);
             return d;
         },
         false},
        {"children promised but missing",
         []
         {
             dynamic_array<UInt8> d(kMemTempAlloc);
             LegacyNode root;
             WriteLegacy(d, root, 9, false);
             d[d.size() - 4] = 3;
             return d;
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dynamic_array<UInt8> data = c.make();
        TypeTree tree;
        LogCapture log;
        const UInt8* cursor = data.data();
        EXPECT_EQ(ReadTypeTree(tree, cursor, data.data() + data.size(), 9, false), c.ok);
        // A refusal is logged once however deep in the recursion it arises, and a successful read
        // logs nothing.
        EXPECT_EQ(log.Count(kInvalid), c.ok ? 0 : 1);
        // Even on failure the cursor must not have moved past the end.
        EXPECT_LE(cursor, data.data() + data.size());
    }
}

TEST(TypeTree, VersionedLegacyTree)
{
    dynamic_array<UInt8> data(kMemTempAlloc);
    TypeTree tree;
    const UInt8* cursor = data.data();
    // An empty range is refused, and the tree keeps its default root.
    EXPECT_FALSE(ReadVersionedTypeTreeFromVector(tree, cursor, cursor, false));
    EXPECT_EQ(tree.GetNodeCount(), 1u);

    // The format version precedes the tree and is stored in the same byte order as the rest.
    PutInt(data, 3, true);
    WriteLegacy(data, SampleLegacy(), 3, true);
    cursor = data.data();
    EXPECT_TRUE(ReadVersionedTypeTreeFromVector(tree, cursor, data.data() + data.size(), true));
    EXPECT_EQ(tree.GetNodeCount(), 3u);

    // A tree that does not parse is not reported as read.
    LogCapture log;
    cursor = data.data();
    // Ten bytes hold the version and the six letters of "Sample", but not the terminator.
    EXPECT_FALSE(ReadVersionedTypeTreeFromVector(tree, cursor, data.data() + 10, true));
}

TEST(TypeTree, StreamedCompatibility)
{
    TypeTree reference;
    MakeSample(reference);
    struct Case
    {
        const char* what;
        std::function<void(TypeTree&)> change;
        bool compatible;
    };
    // Changes to indices, the array flag and the named meta flags do not matter to the comparison;
    // names, types, node versions, byte sizes, child counts and the align-after flag do. That last
    // flag is cleared on node 3, the one sample node that has it.
    const Case cases[] = {
        {"identical", [](TypeTree&) {}, true},
        {"another meta flag", [](TypeTree& t) { t.GetNodeMutable(1).m_MetaFlag |= 0x40 | kMetaChildAligns; }, true},
        {"other indices", [](TypeTree& t) { t.GetNodeMutable(1).m_Index = 77; }, true},
        {"array flag", [](TypeTree& t) { t.GetNodeMutable(1).m_IsArray = 1; }, true},
        {"child renamed", [](TypeTree& t) { t.AssignNameString(TypeTreeIterator(&t, 5), "m_C"); }, false},
        {"type renamed", [](TypeTree& t) { t.AssignTypeString(TypeTreeIterator(&t, 1), "unsigned int"); }, false},
        {"version", [](TypeTree& t) { t.GetNodeMutable(1).m_Version = 2; }, false},
        {"alignment", [](TypeTree& t) { t.GetNodeMutable(3).m_MetaFlag &= ~static_cast<UInt32>(kMetaAlignAfter); }, false},
        {"byte size", [](TypeTree& t) { t.GetNodeMutable(5).m_ByteSize = 8; }, false},
        {"extra child", [](TypeTree& t) { Add(t, t.Root(), "m_C", "int", 4); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TypeTree changed;
        MakeSample(changed);
        c.change(changed);
        // Both directions are checked, as the result must not depend on which tree is the
        // reference.
        EXPECT_EQ(IsStreamedBinaryCompatible(reference.Root(), changed.Root()), c.compatible);
        EXPECT_EQ(IsStreamedBinaryCompatible(changed.Root(), reference.Root()), c.compatible);
    }
    TypeTree reindexed;
    MakeSample(reindexed);
    // An index alone is ignored by the plain comparison, as the "other indices" case shows, but
    // not by this stricter one.
    reindexed.GetNodeMutable(2).m_Index = 9;
    EXPECT_FALSE(IsStreamedBinaryCompatibleAndIndices(reference.Root(), reindexed.Root()));
}

TEST(TypeTree, PPtrClassNames)
{
    struct Case
    {
        const char* type;
        const char* className;
        const char* scriptName;
    };
    // A leading `$` marks a script class, and each function returns an empty string for the
    // other's kind. Without the closing bracket neither yields a name.
    const Case cases[] = {
        {"PPtr<Material>", "Material", ""},
        {"PPtr<$PlayerController>", "", "PlayerController"},
        {"PPtr<", "", ""},
        {"PPtr<$", "", ""},
        {"PPtr<X", "", ""},
        {"PPtr<$X", "", ""},
        {"int", "", ""},
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        tree.AssignTypeString(tree.Root(), c.type);
        EXPECT_EQ(ExtractPPtrClassName(tree.Root()), c.className) << c.type;
        EXPECT_EQ(ExtractMonoPPtrClassName(tree.Root()), c.scriptName) << c.type;
    }
}

TEST(TypeTree, AppendChildrenRangeCopiesSubtreesAndRecomputes)
{
    TypeTree source;
    MakeSample(source);
    TypeTree tree;
    // Starting at child 1 leaves out m_A and copies m_Name with its subtree, then m_B. The root's
    // own name and type come along too.
    tree.AppendChildrenRange(source.Root(), 1, 3, true);
    std::string text;
    tree.Root().DebugPrint(text);
    EXPECT_EQ(text, "Base Type:Sample ByteSize:-1 MetaFlag:0 (node index: 0)\n"
                    "\tm_Name Type:string ByteSize:-1 MetaFlag:0 (node index: 1)\n"
                    "\t\tArray Type:Array ByteSize:-1 MetaFlag:16384 IsArray (node index: 2)\n"
                    "\t\t\tsize Type:int ByteSize:4 MetaFlag:0 (node index: 3)\n"
                    "\t\t\tdata Type:char ByteSize:1 MetaFlag:0 (node index: 4)\n"
                    "\tm_B Type:float ByteSize:4 MetaFlag:0 (node index: 5)\n");
    // m_B was node 6 in the source and is node 5 here, so its index must follow the new position.
    EXPECT_EQ(tree.GetNodes()[5].m_Index, 5);

    // Appending a tree's own children copies them once.
    TypeTree self;
    MakeSample(self);
    self.AppendChildren(self.Root());
    // The copy must stop at the children present at the start: 1 + 2 * 6 = 13 nodes.
    EXPECT_EQ(self.GetNodeCount(), 1 + 2 * (source.GetNodeCount() - 1));
}
