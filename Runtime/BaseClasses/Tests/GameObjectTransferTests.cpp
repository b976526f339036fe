/*
 * Checks the byte layout of game objects and components, and how reading treats bad values. Stream
 * builds the bytes by hand, without the engine's writer, and serves both ways: as the reference
 * for WriteObjectToVector and as input for ReadObjectFromVector. Its component references are
 * instance IDs of live objects, so a list that has been read points at objects the test made.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/Tests/GameObjectTestsSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Testing/LogCapture.h"

using Orvik::Component;
using Orvik::GameObject;

namespace
{
// memcpy reads the value whatever the alignment of the offset, in the machine's own byte order.
int32_t ReadInt32(const dynamic_array<UInt8>& data, size_t offset)
{
    int32_t value;
    std::memcpy(&value, data.data() + offset, 4);
    return value;
}

// The stream of a game object: the component list, then layer, name, tag and
// the own active flag; a reference is (int32 file ID, int64 path ID), and a
// stream without file-local references keeps the instance ID in the file ID.
dynamic_array<UInt8> Stream(const std::vector<std::pair<int, int>>& components, const char* name, uint32_t layer = 3)
{
    dynamic_array<UInt8> data(kMemTempAlloc);
    auto put = [&data](const void* bytes, size_t size)
    {
        const UInt8* p = static_cast<const UInt8*>(bytes);
        data.insert(data.end(), p, p + size);
    };
    const int32_t count = static_cast<int32_t>(components.size());
    put(&count, 4);
    // An entry takes 16 bytes: class ID 4, instance ID 4 and path ID 8.
    for (const auto& entry : components)
    {
        const int64_t pathID = 0;
        put(&entry.first, 4);
        put(&entry.second, 4);
        put(&pathID, 8);
    }
    put(&layer, 4);
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    put(&length, 4);
    put(name, length);
    // What precedes the name is a multiple of 4 bytes, so padding the whole buffer pads the name:
    // "layered" has 7 letters and gets one zero, "hero" gets none. The length field does not count
    // the padding.
    while (data.size() % 4 != 0)
        data.push_back(0);
    // Tag and active flag are fixed, so a source compared with this stream must have tag 9 and be
    // active. No padding follows them: "hero" without components takes 4 + 4 + 4 + 4 + 2 + 1 = 19
    // bytes.
    const uint16_t tag = 9;
    put(&tag, 2);
    data.push_back(1);
    return data;
}
} // namespace

TEST_F(GameObjectTest, AStoredLayerOutsideTheThirtyTwoLayersBecomesLayerZero)
{
    // The layer is a bit of 32-bit masks and an index into 32 distances.
    const struct
    {
        uint32_t stored;
        int loaded;
        bool reported;
    } cases[] = {{31, 31, false}, {32, 0, true}, {0xFFFFFFFFu, 0, true}, {1000, 0, true}};
    // 0xFFFFFFFF becomes -1 as a signed 32-bit value, so a test of the upper bound alone would let
    // it through.
    for (const auto& c : cases)
    {
        GameObject& go = MakeBare("");
        LogCapture log;
        ReadObjectFromVector(&go, Stream({}, "layered", c.stored), kNoTransferInstructionFlags);
        EXPECT_EQ(go.GetLayer(), c.loaded) << c.stored;
        // The mask has to follow the corrected layer: a stored 32 gives layer 0 and mask 1.
        EXPECT_EQ(go.GetLayerMask(), 1 << c.loaded) << c.stored;
        EXPECT_EQ(log.Count("The layer needs to be in the range [0...31]", LogType_Error), c.reported ? 1 : 0) << c.stored;
    }
}

TEST_F(GameObjectTest, AGameObjectStreamsItsComponentsLayerNameTagAndActiveFlag)
{
    GameObject& source = Make("hero");
    // Layer 3 and tag 9 are the values Stream writes when no layer is passed.
    source.SetLayer(3);
    source.SetTag(9);
    dynamic_array<UInt8> written(kMemTempAlloc);
    WriteObjectToVector(source, &written, kNoTransferInstructionFlags);
    const dynamic_array<UInt8> expected = Stream({{CLASS_Transform, source.GetComponentPtrAtIndex(0)->GetInstanceID()},
                                                  {kRecorderClassID, source.GetComponentPtrAtIndex(1)->GetInstanceID()}},
                                                 "hero");
    // Sizes are settled first, because memcmp over expected.size() bytes would read past the end
    // of a shorter buffer.
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(std::memcmp(written.data(), expected.data(), expected.size()), 0);

    GameObject& copy = MakeBare("");
    ReadObjectFromVector(&copy, written, kNoTransferInstructionFlags);
    EXPECT_STREQ(copy.GetName(), "hero");
    EXPECT_EQ(copy.GetLayer(), 3);
    EXPECT_EQ(copy.GetTag(), 9);
    EXPECT_TRUE(copy.IsSelfActive());
    ASSERT_EQ(copy.GetComponentCount(), 2);
    // The reference resolves to the source's own component, not to a duplicate of it.
    EXPECT_EQ(copy.GetComponentPtrAtIndex(1), source.GetComponentPtrAtIndex(1));
    // These entries belong to source, so the copy's list is emptied before TearDown deletes both
    // game objects.
    copy.GetComponentContainerInternal().clear();

    Component& component = MakeComponent(kRecorderClassID, "c");
    GameObject::AddComponentInternal(source, component);
    dynamic_array<UInt8> componentData(kMemTempAlloc);
    WriteObjectToVector(component, &componentData, kNoTransferInstructionFlags);
    // The recorder streams just its owner reference, 4 + 8 bytes, with the owner's instance ID at
    // the front.
    ASSERT_EQ(componentData.size(), 12u);
    EXPECT_EQ(ReadInt32(componentData, 0), source.GetInstanceID());
}

TEST_F(GameObjectTest, ReadComponentListsKeepOnlyComponentsWithTheirOwnClassIDs)
{
    Object& texture = *Track(Object::Produce(CLASS_TextAsset, 0, kMemBaseObject, kCreateRegistered));
    Component& recorder = MakeComponent(kRecorderClassID, "r");
    // The texture claims to be a transform; the recorder is filed under another class.
    const dynamic_array<UInt8> data =
        Stream({{CLASS_Transform, texture.GetInstanceID()}, {kOtherRecorderClassID, recorder.GetInstanceID()}}, "x");

    GameObject& go = MakeBare("");
    LogCapture errors;
    // Two bad entries, two outcomes: the text asset is dropped because it is not a component,
    // while the recorder is kept and its stored ID corrected from 10 to 7.
    ReadObjectFromVector(&go, data, kNoTransferInstructionFlags);
    EXPECT_EQ(errors.Count("holds an object of class TextAsset, which is not a Component. Removing it!", LogType_Error), 1);
    ASSERT_EQ(go.GetComponentCount(), 1);
    EXPECT_EQ(go.GetComponentPtrAtIndex(0), &recorder);
    EXPECT_EQ(go.GetComponentClassIDAtIndex(0), kRecorderClassID);
    EXPECT_EQ(go.QueryComponentTransform(), nullptr);

    // A component whose owner reference names something else keeps no owner.
    dynamic_array<UInt8> ownerData(kMemTempAlloc);
    const int32_t textureID = texture.GetInstanceID();
    const int64_t pathID = 0;
    // Builds the same 12-byte reference that a component writes for its owner, here naming a text
    // asset.
    ownerData.insert(ownerData.end(), reinterpret_cast<const UInt8*>(&textureID), reinterpret_cast<const UInt8*>(&textureID) + 4);
    ownerData.insert(ownerData.end(), reinterpret_cast<const UInt8*>(&pathID), reinterpret_cast<const UInt8*>(&pathID) + 8);
    Component& loaded = MakeComponent(kRecorderClassID, "loaded");
    ReadObjectFromVector(&loaded, ownerData, kNoTransferInstructionFlags);
    EXPECT_EQ(loaded.GetGameObjectPtr(), nullptr);
    EXPECT_EQ(errors.Count("as its GameObject. Removing the reference!", LogType_Error), 1);
    go.GetComponentContainerInternal().clear();
}
