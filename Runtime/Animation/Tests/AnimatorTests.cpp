// The animator's stored form (version 3, older data's physics flag, the
// defaults and what Reset restores, the type tree's flags, references of the
// wrong class), its per-instance memory copied into one relocatable block,
// and the allocator that copies back into such a block.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/DescribedTypeTree.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Testing/HumanRig.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

using gaitrix::animation::AvatarMemory;
using gaitrix::animation::ControllerMemory;

namespace
{
// An older animator's fields (the component's own are left out: a missing
// field keeps its value).
struct OlderAnimatorImage
{
    int version = 2;
    // Set to 2 because the physics flag can yield just 0 or 1, so the result shows whether the
    // mode came from this field or from the flag.
    int updateMode = 2;
    // When false the flag's field is left out of both the bytes and the tree made from this image,
    // as the two go through the same Transfer.
    bool storeAnimatePhysics = true;
    bool animatePhysics = true;

    // Gives the described tree the animator's own type name at its root.
    static const char* GetTypeString() { return "Animator"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Comes before the fields and marks the described data with the version under test, which
        // decides whether the physics flag is used.
        transfer.SetVersion(version);
        int culling = 1;
        transfer.Transfer(culling, "m_CullingMode");
        transfer.Transfer(updateMode, "m_UpdateMode");
        bool linear = true;
        transfer.Transfer(linear, "m_LinearVelocityBlending");
        if (storeAnimatePhysics)
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        // Pads the one-byte flags to a multiple of four. Two ints and two flags take 10 bytes and
        // become 12; without the physics flag, 9 bytes become 12 too.
        transfer.Align();
    }
};

// A record of golden_writer.py --controllers, the independent writer.
dynamic_array<UInt8> GoldenAnimatorRecord(const char* name)
{
    // Also reads the text file with the described type tree, which the caller turns back into a
    // string. A caller checks for an empty result before it goes on.
    const std::string text = ReadFileContent(GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Animation/Tests/Data/" + name);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}

class AnimatorTest : public ::testing::Test, public MadeObjects
{
protected:
    void TearDown() override { DestroyMade(); }
};

TEST_F(AnimatorTest, OlderDataTakesTheUpdateModeFromThePhysicsFlag)
{
    struct Case
    {
        int version;
        bool stored;
        bool animatePhysics;
        int updateMode;
    };
    // Below version 3 the flag decides: true gives 1, false gives 0, and a missing flag counts as
    // false, while the stored mode 2 is ignored. In the version 3 row the flag is ignored and the
    // stored 2 stays.
    const Case cases[] = {{2, true, true, 1}, {2, true, false, 0}, {2, false, false, 0}, {1, true, true, 1}, {3, true, true, 2}};
    for (const Case& c : cases)
    {
        // Labels a failure with the version and whether the flag was stored, for example 20 for
        // version 2 without it.
        SCOPED_TRACE(c.version * 10 + c.stored);
        OlderAnimatorImage image;
        image.version = c.version;
        image.storeAnimatePhysics = c.stored;
        image.animatePhysics = c.animatePhysics;
        TypeTree tree;
        GenerateTree(image, tree);
        Animator* animator = Make<Animator>();
        // Reads by way of the described tree, matching stored fields to the animator's. This is
        // what lets data with fewer fields, or an older version, load.
        SafeReadObjectFromBytes(*animator, tree, WriteToBytes(image));
        EXPECT_EQ(c.updateMode, animator->GetUpdateMode());
        EXPECT_EQ(1, animator->GetCullingMode());
        EXPECT_TRUE(animator->GetLinearVelocityBlending());
        EXPECT_TRUE(animator->GetHasTransformHierarchy()) << "absent: the default";
    }
}

TEST_F(AnimatorTest, ANewAnimatorsFieldsAndWhatResetRestores)
{
    Animator* animator = Make<Animator>();
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*animator);
    // The least size: two references of 12 bytes each, then the 16 bytes of the tail. Fields of
    // the component come before these, so the test looks from the end.
    ASSERT_GE(bytes.size(), 16u + 24u);
    // The two references, then culling, update, the two flags, padding, the
    // two last flags, padding.
    const std::vector<UInt8> tail(bytes.end() - 16, bytes.end());
    // Culling 0 and update 0 fill the first eight bytes. Root motion and linear blending are both
    // 0, then come two bytes of padding. The last two flags, transform hierarchy and constant clip
    // sampling, start as 1.
    EXPECT_EQ((std::vector<UInt8>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}), tail);

    // Moves the fields away from their defaults, so that reading the bytes of the new animator has
    // something to bring back.
    animator->SetCullingMode(2);
    animator->SetUpdateMode(1);
    animator->SetApplyRootMotion(true);
    animator->SetLinearVelocityBlending(true);
    animator->SetAllowConstantClipSamplingOptimization(false);
    ReadObjectFromBytes(*animator, bytes);
    EXPECT_EQ(0, animator->GetUpdateMode());
    // The read has just restored the defaults, so the fields are changed once more; otherwise
    // Reset would have nothing to do.
    animator->SetCullingMode(2);
    animator->SetUpdateMode(1);
    animator->SetApplyRootMotion(true);
    animator->SetLinearVelocityBlending(true);
    animator->SetAllowConstantClipSamplingOptimization(false);
    // Reset does not touch every field. Culling, update mode and root motion go back to their
    // defaults, but linear blending stays true and constant clip sampling stays false, just as
    // they were set.
    animator->Reset();
    EXPECT_EQ(0, animator->GetCullingMode());
    EXPECT_EQ(0, animator->GetUpdateMode());
    EXPECT_FALSE(animator->GetApplyRootMotion());
    EXPECT_TRUE(animator->GetHasTransformHierarchy());
    EXPECT_TRUE(animator->GetLinearVelocityBlending());
    EXPECT_FALSE(animator->GetAllowConstantClipSamplingOptimization());
}

TEST_F(AnimatorTest, TheOtherByteOrderReadsWhatItWrites)
{
    Animator* animator = Make<Animator>();
    Avatar* avatar = Make<Avatar>();
    animator->SetAvatar(PPtr<Avatar>(avatar));
    animator->SetCullingMode(2);
    animator->SetUpdateMode(1);
    animator->SetLinearVelocityBlending(true);
    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(*animator);
    // Guards the test itself: if both orders gave the same bytes, a reader that ignored the swap
    // would pass too. The non-zero modes and the reference make them differ.
    EXPECT_NE(WriteObjectToBytes<false>(*animator), swapped);
    Animator* read = Make<Animator>();
    ReadObjectFromBytes<true>(*read, swapped);
    // The avatar is still alive, so the ID read back resolves to the same object.
    EXPECT_EQ(avatar, read->GetAvatar());
    EXPECT_EQ(2, read->GetCullingMode());
    EXPECT_EQ(1, read->GetUpdateMode());
    EXPECT_TRUE(read->GetLinearVelocityBlending());
    EXPECT_TRUE(read->GetHasTransformHierarchy());
}

TEST_F(AnimatorTest, TheIndependentWritersAnimatorReadsInBothOrdersAndWritesBackItsBytes)
{
    for (const char* name : {"golden_animator_le.bin", "golden_animator_be.bin"})
    {
        SCOPED_TRACE(name);
        const bool swapped = std::string(name).find("_be") != std::string::npos;
        const dynamic_array<UInt8> golden = GoldenAnimatorRecord(name);
        ASSERT_FALSE(golden.empty());
        Animator* read = Make<Animator>();
        if (swapped)
            ReadObjectFromBytes<true>(*read, golden);
        else
            ReadObjectFromBytes(*read, golden);
        // The flags are stored in two pairs, true with false and again true with false, so a
        // reader that mixed up the two neighbours in a pair would be caught.
        EXPECT_EQ(1, read->GetCullingMode());
        EXPECT_EQ(2, read->GetUpdateMode());
        EXPECT_TRUE(read->GetApplyRootMotion());
        EXPECT_FALSE(read->GetLinearVelocityBlending());
        EXPECT_TRUE(read->GetHasTransformHierarchy());
        EXPECT_FALSE(read->GetAllowConstantClipSamplingOptimization());
        // Compares the whole record, so the component's fields and the padding are covered along
        // with the values checked above.
        EXPECT_EQ(golden, swapped ? WriteObjectToBytes<true>(*read) : WriteObjectToBytes(*read));
    }
}

TEST_F(AnimatorTest, TheIndependentWritersVersionTwoAnimatorTakesItsUpdateModeFromThePhysicsFlag)
{
    TypeTree stored;
    const dynamic_array<UInt8> text = GoldenAnimatorRecord("golden_animator_v2_tree.txt");
    ASSERT_FALSE(text.empty());
    // The tree comes from the independent writer's text and not from this program's own classes,
    // so the old layout does not depend on the current Transfer.
    ReadDescribedTypeTree(std::string(text.begin(), text.end()), stored);
    // Checked first because the use of the physics flag hangs on this version.
    ASSERT_EQ(2, stored.Root().GetNode()->m_Version);
    for (const bool big : {false, true})
    {
        SCOPED_TRACE(big);
        const dynamic_array<UInt8> golden = GoldenAnimatorRecord(big ? "golden_animator_v2_be.bin" : "golden_animator_v2_le.bin");
        ASSERT_FALSE(golden.empty());
        Animator* read = Make<Animator>();
        // Here the byte order is passed as a flag at run time, while the plain reads choose it by
        // template argument. One tree serves both files, as it describes fields and not byte
        // order.
        SafeReadObjectFromBytes(*read, stored, golden, big ? kByteSwap : kNoTransferInstructionFlags);
        // The stored update mode 2 gives way to the flag.
        EXPECT_EQ(1, read->GetUpdateMode());
        EXPECT_EQ(1, read->GetCullingMode());
        EXPECT_TRUE(read->GetApplyRootMotion());
        EXPECT_TRUE(read->GetLinearVelocityBlending());
        EXPECT_TRUE(read->GetHasTransformHierarchy());
        EXPECT_FALSE(read->GetAllowConstantClipSamplingOptimization()) << "the fields after the flag are read in place";
    }
}

TEST_F(AnimatorTest, TypeTreeHasVersionThreeAndTheListedFlags)
{
    Animator* animator = Make<Animator>();
    TypeTree tree;
    GenerateObjectTree(*animator, tree);
    EXPECT_STREQ("Animator", tree.Root().Type());
    EXPECT_EQ(3, tree.Root().GetNode()->m_Version);
    std::map<std::string, UInt32> flags;
    std::map<std::string, std::string> types;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
    {
        // The two alignment bits are masked off, so the table below lists just the other flags of
        // a field. The children's flags are taken unmasked.
        flags[field.Name()] = field.GetNode()->m_MetaFlag & ~(kMetaAlignAfter | kMetaChildAligns);
        types[field.Name()] = field.Type();
        for (TypeTreeIterator child = field.Children(); !child.IsNull(); child = child.Next())
            flags[std::string(field.Name()) + "." + child.Name()] = child.GetNode()->m_MetaFlag;
    }
    // The table is a lower bound: fields of the tree that it does not name, such as the
    // component's own, are not compared.
    const std::map<std::string, UInt32> expected = {
        {"m_Avatar", 0},
        {"m_Avatar.m_FileID", 1},
        {"m_Avatar.m_PathID", 1},
        {"m_Controller", 0},
        {"m_Controller.m_FileID", 1},
        {"m_Controller.m_PathID", 1},
        {"m_CullingMode", 0},
        {"m_UpdateMode", 0},
        {"m_ApplyRootMotion", 0x800000},
        {"m_LinearVelocityBlending", 0x800000},
        {"m_HasTransformHierarchy", 0x800000},
        {"m_AllowConstantClipSamplingOptimization", 0},
    };
    for (const auto& entry : expected)
    {
        // Must come before the lookup. Indexing a map with a missing key adds it with the value 0,
        // and the entries that expect 0 would then pass without their field.
        ASSERT_TRUE(flags.count(entry.first)) << entry.first;
        EXPECT_EQ(entry.second, flags[entry.first]) << entry.first;
    }
    EXPECT_EQ("PPtr<Avatar>", types["m_Avatar"]);
    EXPECT_EQ("PPtr<RuntimeAnimatorController>", types["m_Controller"]);
}

TEST_F(AnimatorTest, ReferencesResolveOnlyToTheirClass)
{
    Animator* animator = Make<Animator>();
    Avatar* avatar = Make<Avatar>();
    AnimatorController* controller = Make<AnimatorController>();
    animator->SetAvatar(PPtr<Avatar>(avatar));
    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(controller));
    const dynamic_array<UInt8> good = WriteObjectToBytes(*animator);
    Animator* read = Make<Animator>();
    // The control case: with objects of the right classes both references survive the round trip,
    // so the nulls further down come from the class and not from the read.
    ReadObjectFromBytes(*read, good);
    EXPECT_EQ(avatar, read->GetAvatar());
    EXPECT_EQ(controller, read->GetRuntimeAnimatorController());

    // The avatar slot naming the controller and the other way round.
    PPtr<Avatar> notAnAvatar;
    // Setting the bare ID puts a live object of another class into the slot, which the typed
    // constructor from a pointer would not accept.
    notAnAvatar.SetInstanceID(controller->GetInstanceID());
    PPtr<RuntimeAnimatorController> notAController;
    notAController.SetInstanceID(avatar->GetInstanceID());
    animator->SetAvatar(notAnAvatar);
    animator->SetRuntimeAnimatorController(notAController);
    // The wrong IDs go through the stored form, and the getters then have to answer null although
    // both IDs belong to living objects.
    ReadObjectFromBytes(*read, WriteObjectToBytes(*animator));
    EXPECT_EQ(nullptr, read->GetAvatar());
    EXPECT_EQ(nullptr, read->GetRuntimeAnimatorController());
}

// Per-instance memory --------------------------------------------------------------------

// Engine blocks, counted while they live; or none at all.
class CountingAllocator : public gaitrix::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t align) override
    {
        // Stands in for exhausted memory: nothing is taken from the engine and nothing is
        // recorded.
        if (refuse)
            return nullptr;
        void* p = m_Engine.Allocate(size, align);
        // A failed engine allocation is not recorded, so the number of live blocks counts real
        // ones.
        if (p != nullptr)
            m_Live.insert(p);
        return p;
    }
    void Deallocate(void* pointer) override
    {
        // Null is accepted and ignored, which keeps it from being looked up as an unknown block.
        if (pointer == nullptr)
            return;
        // erase returns 1 just for a block that came from this allocator and is still live. A
        // block freed twice, or one from elsewhere, gives 0 and fails the test.
        EXPECT_EQ(1u, m_Live.erase(pointer));
        m_Engine.Deallocate(pointer);
    }
    size_t Live() const { return m_Live.size(); }
    bool refuse = false;

private:
    gaitrix::memory::GaitrixAllocator m_Engine{kMemTempAlloc};
    std::set<void*> m_Live;
};

// A humanoid with root motion playing a controller of `layers` layers, each
// with its own state machine of one state with two motion sets.
class AvatarMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        avatar =
            gaitrix::animation::CreateAvatarConstant(rig.skeleton, rig.global, rig.local, rig.human, nullptr, -1, math::xform(), chain);
        // Three floats, so indices 0 to 2 are the valid ones in the value arrays and masks used
        // below.
        values = gaitrix::CreateValueArrayConstant(gaitrix::kValueTypeFloat, 3, chain);
    }
    void TearDown() override
    {
        for (AvatarMemory* memory : memories)
        {
            // The controller memory goes first because it is reached through the avatar memory,
            // which the next call frees. These two were created separately, unlike a copy, which
            // is one block.
            gaitrix::animation::DestroyControllerMemory(memory->m_ControllerMemory.Get(), engine);
            gaitrix::animation::DestroyAvatarMemory(memory, engine);
        }
    }
    // The constants come from the chain and the memories from the engine, so TearDown has just the
    // memories to destroy. The seed changes the values but not the shape; the layer count changes
    // the shape.
    AvatarMemory* MakeMemory(UInt32 layers, float seed)
    {
        std::vector<gaitrix::statemachine::StateMachineConstant*> machines;
        std::vector<gaitrix::animation::LayerConstant*> layerConstants;
        // Layer i uses state machine i, so each layer ends up with state machine memory of its
        // own.
        for (UInt32 i = 0; i < layers; ++i)
        {
            // Two trees make two motion sets, which is why index 1 of the auto weights may be
            // written below.
            gaitrix::animation::BlendTreeConstant* trees[2] = {gaitrix::animation::CreateBlendTreeConstant(0, chain),
                                                               gaitrix::animation::CreateBlendTreeConstant(0, chain)};
            gaitrix::statemachine::StateConstant* state =
                gaitrix::statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, true, false, 0.0f, trees, 2, 1, 1, 1, 0, true, chain);
            machines.push_back(gaitrix::statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, nullptr, 0, 2, chain));
            layerConstants.push_back(gaitrix::animation::CreateLayerConstant(i, 0, chain));
        }
        gaitrix::ValueArray* defaults = gaitrix::CreateValueArray(values, chain);
        gaitrix::animation::ControllerConstant* controller =
            gaitrix::animation::CreateControllerConstant(layers, layerConstants.data(), layers, machines.data(), values, defaults, chain);
        AvatarMemory* memory = gaitrix::animation::CreateAvatarMemory(avatar, engine);
        memory->m_ControllerMemory = gaitrix::animation::CreateControllerMemory(controller, avatar, nullptr, values, true, engine);
        // Recorded at once so that TearDown frees it even when a later check ends the test early.
        memories.push_back(memory);
        // Values to find again in the copy.
        memory->m_PivotWeight = seed;
        ControllerMemory& cm = *memory->m_ControllerMemory;
        for (UInt32 i = 0; i < layers; ++i)
        {
            // Each field gets its own multiple of the seed plus the layer index, so a copy that
            // read the wrong layer shows. With seed 0.5, layer 2 has weight 2.5, blend factor 3
            // and gravity weight 3.5. The seeds in use give exact floats, so plain equality works.
            cm.m_LayerWeights[i] = seed + i;
            cm.m_BlendingStateArray[i].m_BlendFactor = seed * 2 + i;
            cm.m_BlendingStateArray[i].m_MotionBlending->m_GravityWeight = seed * 3 + i;
            cm.m_BlendingStateArray[i].m_HumanPoseBlending->m_DoFArray[51] = seed * 4 + i;
            cm.m_BlendingStateArray[i].m_HumanPoseBlending->m_RightHandPose.m_Grab = seed * 5 + i;
            cm.m_StateMachineMemory[i]->m_MotionSetAutoWeightArray[1] = seed * 6 + i;
            // Does not depend on the seed: layers 0, 1 and 2 hold 7, 8 and 9.
            cm.m_StateMachineMemory[i]->m_TransitionIndex = int(i) + 7;
            cm.m_InteruptedTransitionsBlendingStateArray[i].m_DynamicValuesBlending->m_FloatValues[2] = seed * 7 + i;
            // Just index 1 is set. The check later also wants index 0 to be false, so a copy that
            // filled the whole mask would fail.
            cm.m_InteruptedTransitionsBlendingStateArray[i].m_DynamicValuesBlendingMask->m_FloatValues[1] = true;
        }
        cm.m_Values->m_FloatValues[2] = seed * 8;
        return memory;
    }
    // Mirrors the values written in MakeMemory; the factors in both places have to be changed
    // together.
    void ExpectValues(const AvatarMemory& memory, UInt32 layers, float seed)
    {
        EXPECT_EQ(seed, memory.m_PivotWeight);
        const ControllerMemory& cm = *memory.m_ControllerMemory;
        // The counts are asserted before the loop, since a wrong count would make it index past
        // the arrays. An ASSERT leaves just this function, and the calling test goes on.
        ASSERT_EQ(layers, cm.m_LayerCount);
        ASSERT_EQ(layers, cm.m_StateMachineCount);
        for (UInt32 i = 0; i < layers; ++i)
        {
            EXPECT_EQ(seed + i, cm.m_LayerWeights[i]);
            EXPECT_EQ(seed * 2 + i, cm.m_BlendingStateArray[i].m_BlendFactor);
            EXPECT_EQ(seed * 3 + i, cm.m_BlendingStateArray[i].m_MotionBlending->m_GravityWeight);
            EXPECT_EQ(seed * 4 + i, cm.m_BlendingStateArray[i].m_HumanPoseBlending->m_DoFArray[51]);
            EXPECT_EQ(seed * 5 + i, cm.m_BlendingStateArray[i].m_HumanPoseBlending->m_RightHandPose.m_Grab);
            ASSERT_EQ(2u, cm.m_StateMachineMemory[i]->m_MotionSetCount);
            EXPECT_EQ(seed * 6 + i, cm.m_StateMachineMemory[i]->m_MotionSetAutoWeightArray[1]);
            EXPECT_EQ(int(i) + 7, cm.m_StateMachineMemory[i]->m_TransitionIndex);
            EXPECT_EQ(seed * 7 + i, cm.m_InteruptedTransitionsBlendingStateArray[i].m_DynamicValuesBlending->m_FloatValues[2]);
            EXPECT_TRUE(cm.m_InteruptedTransitionsBlendingStateArray[i].m_DynamicValuesBlendingMask->m_FloatValues[1]);
            EXPECT_FALSE(cm.m_InteruptedTransitionsBlendingStateArray[i].m_DynamicValuesBlendingMask->m_FloatValues[0]);
        }
        EXPECT_EQ(seed * 8, cm.m_Values->m_FloatValues[2]);
    }

    humanrig::Rig rig;
    gaitrix::memory::ChainedAllocator chain{16384};
    gaitrix::memory::GaitrixAllocator engine{kMemTempAlloc};
    gaitrix::animation::AvatarConstant* avatar = nullptr;
    gaitrix::ValueArrayConstant* values = nullptr;
    // The memories TearDown destroys. Copies made with CopyBlob are not entered here, so a test
    // frees those itself through the allocator it used.
    std::vector<AvatarMemory*> memories;
};

TEST_F(AvatarMemoryTest, CopiesIntoOneBlockThatCanBeMovedBytewise)
{
    AvatarMemory* memory = MakeMemory(3, 0.5f);
    CountingAllocator counting;
    size_t size = 0;
    AvatarMemory* copy = gaitrix::CopyBlob(*memory, counting, size);
    ASSERT_NE(nullptr, copy);
    // One live block for the avatar memory together with the nested arrays of three layers shows
    // that nothing was allocated apart.
    EXPECT_EQ(1u, counting.Live());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(copy) % 16);
    ExpectValues(*copy, 3, 0.5f);

    // Moved: the offsets are relative, so the moved copy reads the same.
    dynamic_array<UInt8, 16> moved(size, kMemTempAlloc);
    memcpy(moved.data(), copy, size);
    // One call frees the whole copy, its controller memory included. It is done before the moved
    // bytes are read, so these cannot lean on the old block.
    gaitrix::animation::DestroyAvatarMemory(copy, counting);
    EXPECT_EQ(0u, counting.Live());
    ExpectValues(*reinterpret_cast<AvatarMemory*>(moved.data()), 3, 0.5f);

    size_t otherSize = 0;
    AvatarMemory* other = gaitrix::CopyBlob(*MakeMemory(3, 9.0f), counting, otherSize);
    // Another seed with the same three layers: the size follows from the shape and not from the
    // values, which is what makes it possible to reuse a block.
    EXPECT_EQ(size, otherSize);
    gaitrix::animation::DestroyAvatarMemory(other, counting);
    size_t fourSize = 0;
    // The source memory is held by the fixture's list, so just the copy is destroyed here. A
    // fourth layer has to make the block larger.
    gaitrix::animation::DestroyAvatarMemory(gaitrix::CopyBlob(*MakeMemory(4, 1.0f), counting, fourSize), counting);
    EXPECT_GT(fourSize, size);
}

TEST_F(AvatarMemoryTest, TheBlockHoldsTheBytesTheBlobWriterLaysOut)
{
    for (UInt32 layers : {1u, 3u})
    {
        AvatarMemory* memory = MakeMemory(layers, 3.0f);
        BlobWrite::container_type blob(kMemTempAlloc);
        BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
        // Set before the transfer so that the writer lays out the data without that reduction; the
        // comparison is with this plain layout.
        writer.SetReduceCopy(false);
        writer.Transfer(*memory, "Base");
        CountingAllocator counting;
        size_t size = 0;
        AvatarMemory* copy = gaitrix::CopyBlob(*memory, counting, size);
        // Asserted first because memcmp reads size bytes from both sides and would run past a
        // shorter blob.
        ASSERT_EQ(blob.size(), size);
        // Each byte counts, padding between fields included, so the copy must leave the gaps with
        // the same content as the writer.
        EXPECT_EQ(0, memcmp(blob.data(), copy, size)) << layers << " layers";
        gaitrix::animation::DestroyAvatarMemory(copy, counting);
    }
}

TEST_F(AvatarMemoryTest, WithoutControllerMemoryOrAllocatorMemory)
{
    // Lives on the stack with no controller memory, so it is not in the list that TearDown
    // destroys.
    AvatarMemory alone;
    alone.m_PivotWeight = 0.25f;
    CountingAllocator counting;
    size_t size = 0;
    AvatarMemory* copy = gaitrix::CopyBlob(alone, counting, size);
    ASSERT_NE(nullptr, copy);
    // With nothing nested to follow, the block is just the struct itself.
    EXPECT_EQ(sizeof(AvatarMemory), size);
    EXPECT_TRUE(copy->m_ControllerMemory.IsNull());
    EXPECT_EQ(0.25f, copy->m_PivotWeight);
    gaitrix::animation::DestroyAvatarMemory(copy, counting);

    AvatarMemory* memory = MakeMemory(2, 1.0f);
    // Set after the first copy has been freed, so the refusal touches just the second one.
    counting.refuse = true;
    size_t refusedSize = 0;
    EXPECT_EQ(nullptr, gaitrix::CopyBlob(*memory, counting, refusedSize));
    // The needed size is reported even when the allocation fails, and it exceeds the bare struct
    // because two layers of controller memory belong to it.
    EXPECT_GT(refusedSize, sizeof(AvatarMemory));
}

TEST_F(AvatarMemoryTest, ACopyGoesBackIntoTheBlockOfAnEarlierOne)
{
    AvatarMemory* memory = MakeMemory(3, 2.0f);
    CountingAllocator counting;
    size_t size = 0;
    AvatarMemory* live = gaitrix::CopyBlob(*memory, counting, size);
    // The copy was taken before this change and still holds 2 for layer 0. Finding 42 in it later
    // proves that the second copy wrote over it.
    memory->m_ControllerMemory->m_LayerWeights[0] = 42.0f;
    // Given the exact size of the first copy. The second has the same layers, so it needs the same
    // number of bytes and fits.
    gaitrix::memory::InPlaceAllocator inPlace(live, size);
    size_t again = 0;
    AvatarMemory* frame = gaitrix::CopyBlob(*memory, inPlace, again);
    EXPECT_EQ(static_cast<void*>(live), static_cast<void*>(frame));
    EXPECT_EQ(42.0f, live->m_ControllerMemory->m_LayerWeights[0]);
    // Still one block: the second copy took nothing from the counting allocator. Both pointers
    // name the same memory, so just one of them is destroyed.
    EXPECT_EQ(1u, counting.Live());
    gaitrix::animation::DestroyAvatarMemory(live, counting);
}

TEST(InPlaceAllocator, HandsOutTheBlockAndRefusesWithoutMoving)
{
    // Aligned to 16 so that the offsets asked for below hold for real addresses too; an array of
    // bytes alone gives no such promise.
    alignas(16) UInt8 block[64];
    gaitrix::memory::InPlaceAllocator whole(block, 64);
    // One byte more than the block holds is refused, and the full 64 bytes still fit afterwards.
    // Then not even a single byte is left.
    EXPECT_EQ(nullptr, whole.Allocate(65, 16));
    EXPECT_EQ(static_cast<void*>(block), whole.Allocate(64, 16));
    EXPECT_EQ(nullptr, whole.Allocate(1, 1));

    gaitrix::memory::InPlaceAllocator pieces(block, 64);
    EXPECT_EQ(static_cast<void*>(block), pieces.Allocate(3, 1));
    // The first piece ends at 3. Rounded up to the alignment of 16, the next starts at 16 and ends
    // at 24.
    EXPECT_EQ(static_cast<void*>(block + 16), pieces.Allocate(8, 16));
    EXPECT_EQ(nullptr, pieces.Allocate(48, 8)) << "24 + 48 passes the end";
    // Added to the offset 24, SIZE_MAX would wrap round to 23 and look as if it fitted, so the
    // check on the size must hold without that overflow.
    EXPECT_EQ(nullptr, pieces.Allocate(SIZE_MAX, 1));
    // 24 is already a multiple of 8, and 24 + 40 is exactly 64, so a piece that ends at the
    // block's end is accepted.
    EXPECT_EQ(static_cast<void*>(block + 24), pieces.Allocate(40, 8)) << "the refusals moved nothing";
    // Deallocate gives no room back: the block stays full, and the next request for one byte is
    // refused.
    pieces.Deallocate(block);
    EXPECT_EQ(nullptr, pieces.Allocate(1, 1));
}
} // namespace
