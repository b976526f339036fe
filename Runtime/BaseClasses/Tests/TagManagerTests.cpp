/*
 * Checks TagManager through its name and number lookups and through its serialized form. Most
 * tests fill a struct that mirrors a stored layout; the fixture's Read turns it into bytes and
 * feeds them to a fresh manager through one of two readers. Lookups by name, number, value and
 * unique ID then show how project data merges with the built-in names. The last test also runs the
 * opposite way, writing a manager out and checking the bytes and the type tree. Managers stay
 * alive until the fixture destroys them at the end of the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
typedef std::vector<OrvikStr> NameList;

// Slots that are not named stay empty, so {{3, "Stored3"}} gives kLayerCount entries with only
// entry 3 filled. Each index must be below count, because the write is unchecked.
NameList LayerNames(std::initializer_list<std::pair<int, const char*>> named, size_t count = TagManager::kLayerCount)
{
    NameList layers(count);
    for (const auto& layer : named)
        layers[static_cast<size_t>(layer.first)] = layer.second;
    return layers;
}

// The stored layout of the current version.
struct StoredTags
{
    NameList tags;
    NameList layers;
    std::vector<SortingLayerEntry> sortingLayers;

    static const char* GetTypeString() { return "TagManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Version and field order have to agree with what the manager transfers: the streamed
        // reader gets bare bytes, with no tree to find a field by name.
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags");
        transfer.Transfer(layers, "layers");
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// Version 1: one field per layer.
struct StoredTagsVersion1
{
    NameList tags;
    OrvikStr layers[TagManager::kLayerCount];
    std::vector<SortingLayerEntry> sortingLayers;

    static const char* GetTypeString() { return "TagManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        for (int i = 0; i < TagManager::kLayerCount; ++i)
        {
            // The field name carries the layer number: 7 gives "Builtin Layer 7" and 8 gives "User
            // Layer 8". The parentheses make the choice of prefix happen before the number is
            // appended.
            const std::string name = (i < 8 ? "Builtin Layer " : "User Layer ") + std::to_string(i);
            transfer.Transfer(layers[i], name.c_str());
        }
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// Streamed reading takes values by position, so it suits only data in the current layout. Type
// tree matching also gets a description of the stored fields, which is what lets the version 1
// layout be read.
enum Reader
{
    kStreamed,
    kTypeTreeMatching,
};

class TagManagerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Created)
            DestroySingleObject(object);
    }

    TagManager& Make()
    {
        // Recorded before it is handed out, so the reference stays valid until TearDown. A test
        // that loops over cases therefore has several managers alive at once.
        Object* object = Object::Produce(CLASS_TagManager, 0, kMemBaseObject, kCreateRegistered);
        m_Created.push_back(object);
        return *static_cast<TagManager*>(object);
    }

    // Reads stored data into a new manager with the chosen reader.
    template <class Stored> TagManager& Read(Stored& stored, Reader reader)
    {
        TagManager& manager = Make();
        dynamic_array<UInt8> bytes = WriteToBytes(stored);
        MemoryCacheReader memory(bytes);
        if (reader == kStreamed)
        {
            StreamedBinaryRead<false> read;
            read.Init(kNoTransferInstructionFlags).InitRead(memory, 0, bytes.size());
            manager.VirtualRedirectTransfer(read);
            // The end position must equal the size written; a field read with the wrong type or
            // left out would stop short or run past it.
            EXPECT_EQ(bytes.size(), read.GetCachedReader().End());
        }
        else
        {
            TypeTree tree;
            // The tree comes from the stored struct and not from the manager, so it describes the
            // bytes as they were written, even when the manager's own layout differs.
            GenerateTree(stored, tree);
            SafeBinaryRead read;
            read.Init(tree.Root(), 0, static_cast<SInt64>(bytes.size()), kNoTransferInstructionFlags, kMemTempAlloc)
                .InitRead(memory, 0, bytes.size());
            manager.VirtualRedirectTransfer(read);
            read.GetCachedReader().End();
        }
        return manager;
    }

    std::vector<Object*> m_Created;
};

TEST_F(TagManagerTest, BuiltInVocabulary)
{
    TagManager& manager = Make();
    // Made from code, it knows nothing until defaults or data are read in.
    EXPECT_EQ(TagManager::kUnknownTag, manager.StringToTag("Untagged"));
    EXPECT_EQ(0, manager.GetSortingLayerCount());

    manager.RegisterDefaultTagsAndLayerMasks();
    // Number 4 has no name, so the seven tags end at 7 and not at 6. The last two rows check that
    // an unused name and the empty string both count as unknown; the empty string must not match
    // the gap at 4.
    const std::pair<const char*, UInt32> tags[] = {{"Untagged", 0},
                                                   {"Respawn", 1},
                                                   {"Finish", 2},
                                                   {"EditorOnly", 3},
                                                   {"MainCamera", 5},
                                                   {"Player", 6},
                                                   {"GameController", 7},
                                                   {"Enemy", TagManager::kUnknownTag},
                                                   {"", TagManager::kUnknownTag}};
    for (const auto& tag : tags)
    {
        EXPECT_EQ(tag.second, manager.StringToTag(tag.first)) << tag.first;
        // An unknown tag has no name to map back to, so only known ones are checked in both
        // directions.
        if (tag.second != TagManager::kUnknownTag)
        {
            EXPECT_EQ(tag.first, manager.TagToString(tag.second));
        }
    }
    EXPECT_EQ("", manager.TagToString(4));
    EXPECT_EQ(7u, manager.GetTags().size());

    // Here -1 means that no layer has the name. Layer 3 is a gap like tag 4.
    const std::pair<const char*, int> layers[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
                                                  {"UI", 5},      {"Ground", -1}};
    for (const auto& layer : layers)
    {
        EXPECT_EQ(layer.second, manager.StringToLayer(layer.first)) << layer.first;
        if (layer.second >= 0)
        {
            EXPECT_EQ(layer.first, manager.LayerToString(static_cast<UInt32>(layer.second)));
        }
    }
    EXPECT_EQ("", manager.LayerToString(3));
    EXPECT_EQ(1, manager.GetSortingLayerCount());
    EXPECT_EQ("Default", manager.GetSortingLayerName(0));

    // Capturing starts only now, so the single expected line must come from the lookup below.
    // Layers 3 and 32 both return an empty name, but only 32, one past the last index, logs a
    // message.
    LogCapture capture;
    EXPECT_EQ("", manager.LayerToString(32));
    EXPECT_EQ(std::vector<std::string>{"Layer index out of bounds"}, capture.Lines());
}

TEST_F(TagManagerTest, ReadsTheProjectVocabularyWithEitherReader)
{
    StoredTags stored;
    stored.tags = {"Enemy", "", "Boss"};
    stored.layers = LayerNames({{3, "Stored3"}, {8, "Ground"}, {31, "Top"}});
    // A sorting layer's value is its position relative to "Default". With "Default" at index 1,
    // "Back" has 0 - 1 = -1 and "Front" has 2 - 1 = 1.
    stored.sortingLayers = {{"Back", 11}, {"Default", 0}, {"Front", 12}};

    for (Reader reader : {kStreamed, kTypeTreeMatching})
    {
        SCOPED_TRACE(reader == kStreamed ? "streamed" : "type tree");
        TagManager& manager = Read(stored, reader);
        // Empty entries take no number.
        EXPECT_EQ(20000u, manager.StringToTag("Enemy"));
        EXPECT_EQ(20001u, manager.StringToTag("Boss"));
        EXPECT_EQ("Boss", manager.TagToString(20001));
        EXPECT_EQ(0u, manager.StringToTag("Untagged"));
        EXPECT_EQ("", manager.TagToString(4));

        // Stored names of built-in layers are ignored.
        EXPECT_EQ(-1, manager.StringToLayer("Stored3"));
        EXPECT_EQ("", manager.LayerToString(3));
        EXPECT_EQ(8, manager.StringToLayer("Ground"));
        EXPECT_EQ("Top", manager.LayerToString(31));
        EXPECT_EQ(4, manager.StringToLayer("Water"));

        EXPECT_EQ(1, manager.GetDefaultSortingLayerIndex());
        EXPECT_EQ(-1, manager.GetSortingLayerValueFromUniqueID(11));
        EXPECT_EQ(1, manager.GetSortingLayerValueFromUniqueID(12));
        // An unknown ID falls back to value 0, the same value as "Default".
        EXPECT_EQ(0, manager.GetSortingLayerValueFromUniqueID(99));
        EXPECT_EQ(12, manager.GetSortingLayerUniqueIDFromValue(1));
        // Value 2 would be index 3, past the three entries, so the default's ID comes back. Adding
        // the default index 1 to INT32_MAX would overflow an int, so the next check needs a range
        // test that avoids that sum.
        EXPECT_EQ(0, manager.GetSortingLayerUniqueIDFromValue(2));
        EXPECT_EQ(0, manager.GetSortingLayerUniqueIDFromValue(INT32_MAX));
        EXPECT_EQ(0, manager.GetSortingLayerIndexFromValue(-1));
        EXPECT_EQ(0, manager.GetSortingLayerValueFromName("Default"));
        EXPECT_EQ(-1, manager.GetSortingLayerValueFromName("Back"));
        // A prefix of "Front" must not match; if it did, the value would be 1.
        EXPECT_EQ(0, manager.GetSortingLayerValueFromName("Fron"));
        EXPECT_EQ(11, manager.GetSortingLayerUniqueIDFromName("Back"));
        EXPECT_EQ("Front", manager.GetSortingLayerNameFromUniqueID(12));
        EXPECT_EQ("Default", manager.GetSortingLayerNameFromUniqueID(0));
        // Looking up a name reports an unknown ID with a marker text, whereas looking up a value
        // hides it behind 0.
        EXPECT_EQ("<unknown layer>", manager.GetSortingLayerNameFromUniqueID(13));
        EXPECT_TRUE(manager.IsSortingLayerUniqueIDValid(11));
        EXPECT_FALSE(manager.IsSortingLayerUniqueIDValid(13));
    }
}

TEST_F(TagManagerTest, ReadsVersion1LayerFields)
{
    StoredTagsVersion1 stored;
    stored.tags = {"Enemy"};
    stored.layers[3] = "Stored3";
    stored.layers[8] = "Ground";
    stored.layers[31] = "Top";
    stored.sortingLayers = {{"Default", 0}, {"Front", 12}};

    // Version 1 bytes hold one string per layer instead of an array, so they can be read only with
    // the tree that describes them.
    TagManager& manager = Read(stored, kTypeTreeMatching);
    EXPECT_EQ(20000u, manager.StringToTag("Enemy"));
    EXPECT_EQ(8, manager.StringToLayer("Ground"));
    EXPECT_EQ("Top", manager.LayerToString(31));
    EXPECT_EQ(-1, manager.StringToLayer("Stored3"));
    EXPECT_EQ(2, manager.GetSortingLayerCount());
    // "Default" is first here, so values equal indices.
    EXPECT_EQ(1, manager.GetSortingLayerValueFromUniqueID(12));
}

TEST_F(TagManagerTest, ProjectNamesThatRepeatBuiltInNamesKeepTheBuiltInNumbers)
{
    StoredTags stored;
    stored.tags = {"Player"};
    stored.layers = LayerNames({{8, "Water"}});
    // Must exist before Read, since the messages are logged while the data is being read.
    LogCapture capture;
    TagManager& manager = Read(stored, kStreamed);

    // The two directions differ for a repeated name: "Player" still gives 6, yet number 20000 also
    // gives "Player". Layer 8 and "Water" behave alike.
    EXPECT_EQ(6u, manager.StringToTag("Player"));
    EXPECT_EQ("Player", manager.TagToString(20000));
    EXPECT_EQ(4, manager.StringToLayer("Water"));
    EXPECT_EQ("Water", manager.LayerToString(8));
    // The order matters in the comparison: the tag's message comes before the layer's.
    const std::vector<std::string> expected = {"Default GameObject Tag: Player already registered",
                                               "Default GameObject BitMask: Water already registered"};
    EXPECT_EQ(expected, capture.Lines());
}

TEST_F(TagManagerTest, SortingLayersWithoutDefaultGetOneInFront)
{
    StoredTags stored;
    stored.layers = LayerNames({});
    // No entry is named "Default", so one with ID 0 is put at index 0. That moves "Back" from
    // index 0 to 1 and "Front" from 1 to 2, and their values follow.
    stored.sortingLayers = {{"Back", 11}, {"Front", 12}};
    TagManager& manager = Read(stored, kStreamed);
    // Asserts rather than expects, so the indexed calls below do not run on a shorter list.
    ASSERT_EQ(3, manager.GetSortingLayerCount());
    EXPECT_EQ("Default", manager.GetSortingLayerName(0));
    EXPECT_EQ(0u, manager.GetSortingLayerUniqueID(0));
    EXPECT_EQ(0, manager.GetDefaultSortingLayerIndex());
    EXPECT_EQ(1, manager.GetSortingLayerValueFromUniqueID(11));
    EXPECT_EQ(2, manager.GetSortingLayerValueFromName("Front"));
}

TEST_F(TagManagerTest, StoredLayerArraysOfAnyLengthNameOnlyUserLayers)
{
    struct Case
    {
        size_t count;
        int lastNamed;
    };
    // An empty array names nothing, ten entries reach layer 9, and forty are cut off at layer 31.
    // With forty stored, "L32" to "L39" must be unknown.
    const Case cases[] = {{0, -1}, {10, 9}, {40, 31}};
    for (const Case& c : cases)
    {
        StoredTags stored;
        stored.layers = NameList(c.count);
        for (size_t i = 0; i < c.count; ++i)
            stored.layers[i] = ("L" + std::to_string(i)).c_str();
        TagManager& manager = Read(stored, kTypeTreeMatching);
        // Starts at 8 because stored names below that are ignored; the check on layer 0 below
        // confirms that "L0" did not replace "Default".
        for (int i = 8; i < 40; ++i)
        {
            const std::string name = "L" + std::to_string(i);
            EXPECT_EQ(i <= c.lastNamed ? i : -1, manager.StringToLayer(name)) << c.count << " stored, layer " << i;
        }
        EXPECT_EQ("Default", manager.LayerToString(0));
    }
}

TEST_F(TagManagerTest, WritesWhatItReads)
{
    StoredTags stored;
    stored.tags = {"Enemy", "", "Boss"};
    stored.layers = LayerNames({{8, "Ground"}, {30, "Sky"}});
    stored.sortingLayers = {{"Back", 11}, {"Default", 0}};
    TagManager& first = Read(stored, kStreamed);

    // The written form holds only the project tags, renumbered from 20000.
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter memory(bytes);
        StreamedBinaryWrite<false> write;
        write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
        // The writer has to be attached to the memory before the transfer and completed after it,
        // before the bytes are read back.
        write.GetCachedWriter().InitWrite(memory);
        first.VirtualRedirectTransfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    StoredTags written;
    ReadFromBytes(written, bytes);
    EXPECT_EQ((NameList{"Enemy", "Boss"}), written.tags);
    // Built-in layer names are written along with the project's, although reading ignores them.
    // Built-in tags are left out.
    EXPECT_EQ(
        LayerNames({{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}, {8, "Ground"}, {30, "Sky"}}),
        written.layers);
    ASSERT_EQ(2u, written.sortingLayers.size());
    EXPECT_EQ("Back", written.sortingLayers[0].name);
    EXPECT_EQ(11u, written.sortingLayers[0].uniqueID);

    // Reading the written form again must give the same tags and layer names, so dropping the
    // empty tag loses no number: "Boss" is 20001 both times.
    TagManager& second = Read(written, kStreamed);
    EXPECT_EQ(first.GetTags(), second.GetTags());
    for (UInt32 i = 0; i < TagManager::kLayerCount; ++i)
        EXPECT_EQ(first.LayerToString(i), second.LayerToString(i));

    // The type tree: root named after the class, version 2, three fields.
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &first, sizeof(TagManager));
    first.VirtualRedirectTransfer(proxy);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("TagManager", root.Type());
    EXPECT_EQ(2, root.GetNode()->m_Version);
    std::vector<std::string> fields;
    for (TypeTreeIterator field = root.Children(); !field.IsNull(); field = field.Next())
        fields.push_back(std::string(field.Name()) + ":" + field.Type() + ":" + std::to_string(field.GetNode()->m_MetaFlag & 0x800));
    // The last part of each entry is the 0x800 bit of the meta flags, 2048 when set. Tags and
    // layers carry it and the sorting layers do not.
    EXPECT_EQ((std::vector<std::string>{"tags:vector:2048", "layers:vector:2048", "m_SortingLayers:vector:0"}), fields);
}
} // namespace
