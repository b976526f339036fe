// The controller constant's stored form: the root, its parameter layout and
// default values and its layers, through the writer (both byte orders), the
// native, byte-swapping and type-tree readers, and the former and cast field
// names the type-tree reader meets.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Animation/ControllerConstantTransfer.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

using gaitrix::ValueArray;
using gaitrix::ValueArrayConstant;
using gaitrix::ValueConstant;
using gaitrix::animation::BlendTreeConstant;
using gaitrix::animation::BlendTreeNodeConstant;
using gaitrix::animation::ControllerConstant;
using gaitrix::animation::LayerConstant;
using gaitrix::memory::ChainedAllocator;
using gaitrix::skeleton::SkeletonMask;
using gaitrix::skeleton::SkeletonMaskElement;
using gaitrix::statemachine::ConditionConstant;
using gaitrix::statemachine::LeafInfoConstant;
using gaitrix::statemachine::SelectorStateConstant;
using gaitrix::statemachine::SelectorTransitionConstant;
using gaitrix::statemachine::StateConstant;
using gaitrix::statemachine::StateMachineConstant;
using gaitrix::statemachine::TransitionConstant;

namespace
{
// The controller asset's way of holding its constant: the stored size, then
// the blob, in its own chained allocator (also used for one record alone).
template <class T> struct BlobOwner
{
    // Points into memory handed out by m_Chain, so it lives exactly as long as the owner and is
    // never deleted by itself. The field keeps this name for every T, because the type-tree reader
    // matches fields by name.
    T* m_Controller = nullptr;
    UInt32 m_ControllerSize = 0;
    ChainedAllocator m_Chain;
    // Holds the result of the last transfer. It starts as true, so it says something about a
    // record only after a read.
    bool m_Accepted = true;

    static const char* GetTypeString() { return "ControllerOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The blob transfer finds its allocator through the user data, so the chain is put there
        // for the length of the call and the previous value is restored afterwards.
        void* previous = transfer.GetUserData();
        // The cast to the base class comes before the conversion to a void pointer, because a void
        // pointer may only be turned back into the type it was made from.
        transfer.SetUserData(static_cast<gaitrix::memory::Allocator*>(&m_Chain));
        m_Accepted = gaitrix::TransferBlobSerialize(m_Controller, "m_Controller", m_ControllerSize, "m_ControllerSize", transfer);
        transfer.SetUserData(previous);
    }
};
// Used where a record holds only part of a controller, such as one layer and no state machine, and
// the test is about the stored form alone.
typedef BlobOwner<ControllerConstant> RawControllerOwner;

// The same through the loader's checked transfer.
struct ControllerOwner
{
    ControllerConstant* m_Controller = nullptr;
    UInt32 m_ControllerSize = 0;
    ChainedAllocator m_Chain;
    bool m_Accepted = true;

    // The same type name and field names as the unchecked owner, so both describe the same stored
    // form.
    static const char* GetTypeString() { return "ControllerOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The chain is passed directly here, without the user data. After a refusal the result is
        // false and m_Controller is null, which the load-check tests rely on.
        m_Accepted = TransferControllerConstant(m_Controller, m_ControllerSize, m_Chain, transfer);
    }
};

template <class T> T* ChainNew(ChainedAllocator& chain)
{
    // Raises the alignment to at least 8: a type that needs 4 gets 8, and one that needs 16 keeps
    // 16. The record is constructed in chain memory, and no destructor is called for it here.
    return new (chain.Allocate(sizeof(T), alignof(T) < 8 ? 8 : alignof(T))) T();
}

template <class T> T* ChainArray(ChainedAllocator& chain, std::initializer_list<T> values)
{
    // The elements are assigned into raw memory without being constructed first, so this suits
    // plain values such as numbers and vectors. Arrays of offset pointers go through ChainPointers
    // instead.
    T* out = static_cast<T*>(chain.Allocate(values.size() * sizeof(T), alignof(T)));
    std::copy(values.begin(), values.end(), out);
    return out;
}

// An array of offset pointers to the records (a null one stays null).
template <class T> OffsetPtr<T>* ChainPointers(ChainedAllocator& chain, std::initializer_list<T*> records)
{
    OffsetPtr<T>* out = static_cast<OffsetPtr<T>*>(chain.Allocate(records.size() * sizeof(OffsetPtr<T>), 8));
    size_t i = 0;
    for (T* record : records)
    {
        // The chain hands out raw memory, so each pointer must be constructed in its place before
        // anything is assigned to it.
        new (out + i) OffsetPtr<T>();
        out[i] = record;
        ++i;
    }
    return out;
}

// Two layers (the second additive, masked, without the inverse-kinematics
// pass and synced), one state machine, three parameters and their defaults.
struct ControllerFixture
{
    // Builds the whole graph in the owner's chain, so the records live and die with the fixture.
    // The stored form must match the golden files byte for byte: changing a value here means those
    // files have to be written again.
    ControllerFixture()
    {
        ChainedAllocator& chain = owner.m_Chain;
        ControllerConstant* controller = ChainNew<ControllerConstant>(chain);
        LayerConstant* base = ChainNew<LayerConstant>(chain);
        base->m_Binding = 0x1111u;
        base->m_DefaultWeight = 1.0f;
        LayerConstant* upper = ChainNew<LayerConstant>(chain);
        // No state machine of its own. The load check lets this value pass, while an ordinary
        // index must be below the machine count.
        upper->m_StateMachineIndex = 0xFFFFFFFFu;
        // The only machine has a single motion set, so index 1 is accepted here just because the
        // layer names no machine. The same index on the first layer is one of the refused cases.
        upper->m_StateMachineMotionSetIndex = 1;
        upper->m_BodyMask.set_word(0, 0xF0F0F0F0u);
        upper->m_BodyMask.set_word(1, 0x07ABCDEFu);
        SkeletonMask* mask = ChainNew<SkeletonMask>(chain);
        SkeletonMaskElement first, second;
        first.m_PathHash = 0xAAAA0001u;
        first.m_Weight = 1.0f;
        second.m_PathHash = 0xAAAA0002u;
        // Fractions such as 0.5, 0.25 and 2.5 are exact in binary, so the tests can compare them
        // with plain equality after a read.
        second.m_Weight = 0.5f;
        mask->m_Data = ChainArray<SkeletonMaskElement>(chain, {first, second});
        // Counts are set separately from their arrays throughout the fixture and must be kept in
        // step by hand.
        mask->m_Count = 2;
        upper->m_SkeletonMask = mask;
        upper->m_Binding = 0x2222u;
        upper->m_LayerBlendingMode = gaitrix::animation::kLayerBlendingAdditive;
        upper->m_DefaultWeight = 0.25f;
        // Set against the default, which is on. A reader that dropped this field would give true.
        upper->m_IKPass = false;
        upper->m_SyncedLayerAffectsTiming = true;
        OffsetPtr<LayerConstant>* layers = static_cast<OffsetPtr<LayerConstant>*>(chain.Allocate(2 * sizeof(OffsetPtr<LayerConstant>), 8));
        new (layers) OffsetPtr<LayerConstant>();
        new (layers + 1) OffsetPtr<LayerConstant>();
        layers[0] = base;
        layers[1] = upper;
        controller->m_LayerArray = layers;
        controller->m_LayerCount = 2;

        ValueArrayConstant* values = ChainNew<ValueArrayConstant>(chain);
        // The index of a value counts within the defaults of its own kind. Each kind has one
        // default below, so all three indices are 0, and an index of 1 is refused by the load
        // check.
        values->m_ValueArray = ChainArray<ValueConstant>(chain, {Value(0x5151u, 1, 0), Value(0x5252u, 4, 0), Value(0x5353u, 3, 0)});
        values->m_Count = 3;
        controller->m_Values = values;
        ValueArray* defaults = ChainNew<ValueArray>(chain);
        defaults->m_BoolValues = ChainArray<bool>(chain, {true});
        defaults->m_BoolCount = 1;
        defaults->m_IntValues = ChainArray<SInt32>(chain, {-7});
        defaults->m_IntCount = 1;
        defaults->m_FloatValues = ChainArray<float>(chain, {2.5f});
        defaults->m_FloatCount = 1;
        // No entry of the layout needs a position. It is here so that the tests can check the
        // order of its components and its 16-byte alignment after a read.
        defaults->m_PositionValues = ChainArray<math::float4>(chain, {math::float4(1, 2, 3, 4)});
        defaults->m_PositionCount = 1;
        controller->m_DefaultValues = defaults;
        controller->m_StateMachineArray = ChainPointers<StateMachineConstant>(chain, {Machine(chain)});
        controller->m_StateMachineCount = 1;
        owner.m_Controller = controller;
        // A figure set by hand and not the length of the stored bytes. It is written first and
        // must come back as 2048.
        owner.m_ControllerSize = 2048;
    }

    // Two states (the second plays nothing), a transition with one
    // condition, an entry selector with one transition.
    static StateMachineConstant* Machine(ChainedAllocator& chain)
    {
        ConditionConstant* condition = ChainNew<ConditionConstant>(chain);
        condition->m_ConditionMode = 3;
        // The identifier of the third parameter in the layout.
        condition->m_EventID = 0x5353u;
        condition->m_EventThreshold = 0.5f;
        TransitionConstant* transition = ChainNew<TransitionConstant>(chain);
        transition->m_ConditionConstantArray = ChainPointers<ConditionConstant>(chain, {condition});
        transition->m_ConditionConstantCount = 1;
        // Names the second state. Destinations share one number range: small numbers are states,
        // and from 30000 on they are selectors, so 30001 means selector 1.
        transition->m_DestinationState = 1;
        // The identifiers are all different, so two fields read in the wrong order cannot cancel
        // out.
        transition->m_FullPathID = 0x7001u;
        transition->m_ID = 0x7002u;
        transition->m_UserID = 0x7003u;
        transition->m_TransitionDuration = 0.25f;
        transition->m_TransitionOffset = 0.125f;
        transition->m_ExitTime = 0.75f;
        transition->m_HasExitTime = true;
        transition->m_InterruptionSource = 3;
        // This flag and the next have opposite values, so swapping them would change the stored
        // bytes.
        transition->m_OrderedInterruption = false;
        transition->m_CanTransitionToSelf = true;

        BlendTreeNodeConstant* leaf = ChainNew<BlendTreeNodeConstant>(chain);
        // A clip number makes the node a leaf. A default node stores -1 here and is not one.
        leaf->m_ClipID = 0;
        leaf->m_Duration = 1.0f;
        leaf->m_CycleOffset = 0.5f;
        leaf->m_Mirror = true;
        BlendTreeConstant* tree = ChainNew<BlendTreeConstant>(chain);
        tree->m_NodeArray = ChainPointers<BlendTreeNodeConstant>(chain, {leaf});
        tree->m_NodeCount = 1;

        StateConstant* state = ChainNew<StateConstant>(chain);
        state->m_TransitionConstantArray = ChainPointers<TransitionConstant>(chain, {transition});
        state->m_TransitionConstantCount = 1;
        // One entry per motion set, naming a tree of this state. The only tree is number 0, so 1
        // would already be out of range.
        state->m_BlendTreeConstantIndexArray = ChainArray<SInt32>(chain, {0});
        LeafInfoConstant* leaves = new (chain.Allocate(sizeof(LeafInfoConstant), 8)) LeafInfoConstant();
        leaves->m_IDArray = ChainArray<UInt32>(chain, {0x9001u});
        // Must equal the number of motion sets, because the tree indices and the leaf infos share
        // one count. A stored record in which they differ is refused.
        leaves->m_Count = 1;
        state->m_LeafInfoArray = leaves;
        state->m_MotionSetCount = 1;
        state->m_BlendTreeConstantArray = ChainPointers<BlendTreeConstant>(chain, {tree});
        state->m_BlendTreeCount = 1;
        state->m_NameID = 0x8001u;
        state->m_PathID = 0x8002u;
        state->m_FullPathID = 0x8003u;
        state->m_TagID = 0x8004u;
        // Speed, foot handling and looping all differ from their defaults of 1, true and false, so
        // a field that was skipped would be noticed.
        state->m_Speed = 1.5f;
        state->m_CycleOffset = 0.25f;
        state->m_IKOnFeet = false;
        state->m_Loop = true;

        SelectorTransitionConstant* route = ChainNew<SelectorTransitionConstant>(chain);
        // The entry selector leads to the first state.
        route->m_Destination = 0;
        SelectorStateConstant* entry = ChainNew<SelectorStateConstant>(chain);
        entry->m_TransitionConstantArray = ChainPointers<SelectorTransitionConstant>(chain, {route});
        entry->m_TransitionConstantCount = 1;
        entry->m_FullPathID = 0x6001u;
        entry->m_IsEntry = true;

        StateConstant* idle = ChainNew<StateConstant>(chain);
        // -1 means that the motion set plays no tree. It is the only negative value allowed; -2 is
        // refused.
        idle->m_BlendTreeConstantIndexArray = ChainArray<SInt32>(chain, {-1});
        idle->m_LeafInfoArray = new (chain.Allocate(sizeof(LeafInfoConstant), 8)) LeafInfoConstant();
        // Even a state that plays nothing needs the motion set count of its machine, along with
        // one tree index and one leaf info for it.
        idle->m_MotionSetCount = 1;

        StateMachineConstant* machine = ChainNew<StateMachineConstant>(chain);
        machine->m_StateConstantArray = ChainPointers<StateConstant>(chain, {state, idle});
        machine->m_StateConstantCount = 2;
        machine->m_SelectorStateConstantArray = ChainPointers<SelectorStateConstant>(chain, {entry});
        machine->m_SelectorStateConstantCount = 1;
        machine->m_DefaultState = 0;
        machine->m_MotionSetCount = 1;
        return machine;
    }

    // Only identifier, type and index vary between the parameters, so the type identifier is fixed
    // at 0.
    static ValueConstant Value(UInt32 id, UInt32 type, UInt32 index)
    {
        ValueConstant value;
        value.m_ID = id;
        value.m_TypeID = 0;
        value.m_Type = type;
        value.m_Index = index;
        return value;
    }

    ControllerOwner owner;
};

// Copies the bytes because the offset need not suit an aligned read. The word is taken in the
// host's byte order, so this is meant for records written natively.
SInt32 StoredWord(const dynamic_array<UInt8>& bytes, size_t at)
{
    SInt32 word;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

// Searches depth first, the start node included, and returns the first node whose whole name
// matches, or a null iterator. Several records use the same field names, so callers either rely on
// the first match or start from a narrower node.
TypeTreeIterator FindTreeNode(const TypeTreeIterator& from, const char* name)
{
    if (std::strcmp(from.Name(), name) == 0)
        return from;
    for (TypeTreeIterator child = from.Children(); !child.IsNull(); child = child.Next())
    {
        const TypeTreeIterator found = FindTreeNode(child, name);
        if (!found.IsNull())
            return found;
    }
    return TypeTreeIterator();
}

// A record golden_writer.py --controllers wrote: the fixture's controller.
dynamic_array<UInt8> GoldenController(const char* name)
{
    const std::string text = ReadFileContent(GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Animation/Tests/Data/" + name);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}

// The stored tree of the fixture with one field renamed, as older or other
// writers named it.
void RenameStoredField(TypeTree& tree, const char* name, const char* storedName)
{
    // Only the description changes, the stored bytes stay as they are. The assertion leaves just
    // this helper, so the calling test goes on after a failure.
    const TypeTreeIterator node = FindTreeNode(tree.Root(), name);
    ASSERT_FALSE(node.IsNull()) << name;
    tree.AssignNameString(node, storedName);
}
// A blend tree node as the first version stored it: its thresholds in the
// node itself, no data records.
struct FirstVersionNode
{
    UInt32 m_BlendType = 0;
    UInt32 m_BlendEventID = 0x42u;
    // Three children and three thresholds, distinct values in both lists, so that order and count
    // can be followed into the new form.
    std::vector<UInt32> m_ChildIndices = {1, 2, 3};
    std::vector<float> m_ChildThresholdArray = {0.0f, 0.5f, 1.0f};
    UInt32 m_ClipID = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Puts version 1 into the generated tree, which is what tells the reader to treat the node
        // as the old form.
        transfer.SetVersion(1);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_ChildIndices, "m_ChildIndices");
        transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
        transfer.Transfer(m_ClipID, "m_ClipID");
    }
};

struct FirstVersionNodeOwner
{
    // Stored ahead of the node, as in the blob owners. Type name and field names match theirs too,
    // so the reader can take this data for a BlobOwner.
    UInt32 m_ControllerSize = 256;
    FirstVersionNode m_Controller;

    static const char* GetTypeString() { return "ControllerOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ControllerSize, "m_ControllerSize");
        transfer.Transfer(m_Controller, "m_Controller");
    }
};
} // namespace

TEST(ControllerConstantTransfer, MissingValueRecordsAreWrittenAndReadAsEmptyOnes)
{
    ControllerOwner owner;
    ControllerConstant* controller = ChainNew<ControllerConstant>(owner.m_Chain);
    owner.m_Controller = controller;
    const dynamic_array<UInt8> bytes = WriteToBytes(owner);
    // The size, two empty arrays, an empty layout and six empty lists.
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 4 + 6 * 4);
    // Skips the size word and expects the remaining nine words, all of them counts, to be zero.
    for (size_t at = 4; at < bytes.size(); at += 4)
        EXPECT_EQ(StoredWord(bytes, at), 0) << at;

    ControllerOwner read;
    ReadFromBytes(read, bytes);
    ASSERT_TRUE(read.m_Accepted);
    ASSERT_NE(read.m_Controller, nullptr);
    EXPECT_EQ(read.m_Controller->m_LayerCount, 0u);
    EXPECT_TRUE(read.m_Controller->m_LayerArray.IsNull());
    // The layout and the defaults were null when written but come back as real, empty records. An
    // empty layer array, by contrast, stays null.
    ASSERT_FALSE(read.m_Controller->m_Values.IsNull());
    EXPECT_EQ(read.m_Controller->m_Values->m_Count, 0u);
    ASSERT_FALSE(read.m_Controller->m_DefaultValues.IsNull());
    EXPECT_EQ(read.m_Controller->m_DefaultValues->m_FloatCount, 0u);
}

TEST(ControllerConstantTransfer, BoolValuesArePaddedBeforeTheIntegers)
{
    // Declared before the values that point into it, so it is destroyed after them.
    ChainedAllocator chain;
    ValueArray values;
    values.m_BoolValues = ChainArray<bool>(chain, {true, false, true});
    values.m_BoolCount = 3;
    values.m_IntValues = ChainArray<SInt32>(chain, {9});
    values.m_IntCount = 1;
    const dynamic_array<UInt8> bytes = WriteToBytes(values);
    // Three bools end at offset 7, one byte of padding brings the integer count to offset 8, and
    // its value 9 follows at 12. Four empty lists close the record, 32 bytes in all.
    ASSERT_EQ(bytes.size(), 4u + 3 + 1 + 4 + 4 + 4 * 4);
    EXPECT_EQ(StoredWord(bytes, 0), 3);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[6], 1);
    EXPECT_EQ(bytes[7], 0);
    EXPECT_EQ(StoredWord(bytes, 8), 1);
    EXPECT_EQ(StoredWord(bytes, 12), 9);
}

TEST(ControllerConstantTransfer, NativeSwappedAndTypeTreeReadsGiveTheSameBlob)
{
    ControllerFixture fixture;
    const dynamic_array<UInt8> native = WriteToBytes(fixture.owner);
    const dynamic_array<UInt8> swapped = WriteToBytes<true>(fixture.owner);
    // Makes sure the second write really used the other byte order, or the swapping reader would
    // be tested on native data.
    EXPECT_FALSE(swapped == native);
    ControllerOwner fromNative, fromSwapped, fromTree;
    ReadFromBytes(fromNative, native);
    ReadFromBytes<true>(fromSwapped, swapped);
    TypeTree tree;
    // The tree describes the native bytes, and the type-tree reader finds the fields by it instead
    // of by the current layout.
    GenerateTree(fixture.owner, tree);
    SafeReadFromBytes(fromTree, tree, native);
    for (ControllerOwner* read : {&fromNative, &fromSwapped, &fromTree})
    {
        ASSERT_TRUE(read->m_Accepted);
        // Writing the read controller again compares the stored fields at one stroke, padding and
        // order included.
        EXPECT_TRUE(WriteToBytes(*read) == native);
        EXPECT_TRUE(WriteToBytes<true>(*read) == swapped);
    }
    // Looks at single fields as well, because a field that both the writer and the reader left out
    // would pass the comparison of bytes. The swapped read is chosen since it has to turn every
    // number around.
    const ControllerConstant& controller = *fromSwapped.m_Controller;
    ASSERT_EQ(controller.m_LayerCount, 2u);
    const LayerConstant& upper = *controller.m_LayerArray[1];
    EXPECT_EQ(upper.m_StateMachineIndex, 0xFFFFFFFFu);
    EXPECT_EQ(upper.m_BodyMask.word(1), 0x07ABCDEFu);
    ASSERT_FALSE(upper.m_SkeletonMask.IsNull());
    ASSERT_EQ(upper.m_SkeletonMask->m_Count, 2u);
    EXPECT_EQ(upper.m_SkeletonMask->m_Data[1].m_PathHash, 0xAAAA0002u);
    EXPECT_EQ(upper.m_SkeletonMask->m_Data[1].m_Weight, 0.5f);
    EXPECT_EQ(upper.m_LayerBlendingMode, 1);
    EXPECT_FALSE(upper.m_IKPass);
    EXPECT_TRUE(upper.m_SyncedLayerAffectsTiming);
    // A layer without a mask gets an empty one from the writer.
    const LayerConstant& base = *controller.m_LayerArray[0];
    ASSERT_FALSE(base.m_SkeletonMask.IsNull());
    EXPECT_EQ(base.m_SkeletonMask->m_Count, 0u);
    EXPECT_TRUE(base.m_IKPass);
    EXPECT_EQ(controller.m_Values->m_ValueArray[2].m_ID, 0x5353u);
    // A negative number shows that the sign survives the change of byte order.
    EXPECT_EQ(controller.m_DefaultValues->m_IntValues[0], -7);
    EXPECT_EQ(controller.m_DefaultValues->m_PositionValues[0].z, 3.0f);
    // The stored form keeps no padding for this, so the reader itself has to place the vectors on
    // a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(controller.m_DefaultValues->m_PositionValues.Get()) % 16, 0u);
    EXPECT_TRUE(controller.m_DefaultValues->m_BoolValues[0]);
}

TEST(ControllerConstantTransfer, TheIndependentWritersFilesReadAndAreWrittenAgainByteForByte)
{
    ControllerFixture fixture;
    const dynamic_array<UInt8> little = GoldenController("golden_controller_le.bin");
    const dynamic_array<UInt8> big = GoldenController("golden_controller_be.bin");
    // Two empty arrays would be equal to each other, so the file must have content before a
    // comparison means anything.
    ASSERT_FALSE(little.empty());
    EXPECT_TRUE(WriteToBytes(fixture.owner) == little);
    EXPECT_TRUE(WriteToBytes<true>(fixture.owner) == big);
    ControllerOwner fromLittle, fromBig;
    // The reader returns how many bytes it used. Equality with the file size shows that nothing
    // was left over at the end.
    EXPECT_EQ(ReadFromBytes(fromLittle, little), little.size());
    EXPECT_EQ(ReadFromBytes<true>(fromBig, big), big.size());
    for (ControllerOwner* read : {&fromLittle, &fromBig})
    {
        ASSERT_TRUE(read->m_Accepted);
        // Each read is written in both byte orders, so a fault in one reader cannot hide behind
        // its matching writer.
        EXPECT_TRUE(WriteToBytes(*read) == little);
        EXPECT_TRUE(WriteToBytes<true>(*read) == big);
        EXPECT_EQ(read->m_ControllerSize, 2048u);
        EXPECT_EQ(read->m_Controller->m_LayerArray[0]->m_Binding, 0x1111u);
        EXPECT_EQ(read->m_Controller->m_DefaultValues->m_FloatValues[0], 2.5f);
    }
}

namespace
{
// Prints a node before its children, one line for each, with two spaces per level, then type,
// name, version and flags in hexadecimal. The text is compared as a whole, so changing this format
// means changing the golden file too.
void DescribeNodes(const TypeTreeIterator& node, int level, std::string& out)
{
    out += std::string(static_cast<size_t>(level) * 2, ' ') +
           Format("%s %s %d 0x%x\n", node.Type(), node.Name(), node.GetNode()->m_Version, static_cast<UInt32>(node.GetNode()->m_MetaFlag));
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        DescribeNodes(child, level + 1, out);
}
} // namespace

TEST(ControllerConstantTransfer, TheTypeTreeIsTheOneTheIndependentWriterDescribes)
{
    // The owner holds no controller. The tree follows from the types alone, so no data is needed
    // to describe it.
    ControllerOwner owner;
    TypeTree tree;
    GenerateTree(owner, tree);
    std::string described;
    DescribeNodes(tree.Root(), 0, described);
    const std::string expected =
        ReadFileContent(GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Animation/Tests/Data/golden_controller_tree.txt");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(described, expected);
}

namespace
{
// The engine's writer reproduces the independent writer's record in both byte
// orders, and both readers read it back to the same bytes.
template <class Owner> void ExpectGolden(Owner& owner, const std::string& stem)
{
    // The stem picks the pair of files, one per byte order. The owner type must have m_Accepted
    // and start out empty, because fresh owners of the same type take the reads.
    const dynamic_array<UInt8> little = GoldenController((stem + "_le.bin").c_str());
    const dynamic_array<UInt8> big = GoldenController((stem + "_be.bin").c_str());
    ASSERT_FALSE(little.empty()) << stem;
    EXPECT_TRUE(WriteToBytes(owner) == little) << stem;
    EXPECT_TRUE(WriteToBytes<true>(owner) == big) << stem;
    Owner fromLittle, fromBig;
    EXPECT_EQ(ReadFromBytes(fromLittle, little), little.size()) << stem;
    EXPECT_EQ(ReadFromBytes<true>(fromBig, big), big.size()) << stem;
    EXPECT_TRUE(fromLittle.m_Accepted && fromBig.m_Accepted) << stem;
    EXPECT_TRUE(WriteToBytes(fromLittle) == little) << stem;
    // The big-endian read is written natively and compared with the little-endian file, which ties
    // the two golden files to each other.
    EXPECT_TRUE(WriteToBytes(fromBig) == little) << stem;
}
} // namespace

TEST(ControllerConstantTransfer, TheEdgeCaseRecordsAreTheIndependentWritersToo)
{
    RawControllerOwner empty;
    // Neither layers nor value records are set, so the file also fixes what the writer puts in
    // place of the null ones.
    empty.m_Controller = ChainNew<ControllerConstant>(empty.m_Chain);
    ExpectGolden(empty, "golden_controller_empty");

    BlobOwner<ValueArray> bools;
    bools.m_Controller = ChainNew<ValueArray>(bools.m_Chain);
    bools.m_Controller->m_BoolValues = ChainArray<bool>(bools.m_Chain, {true, false, true});
    // Three bools do not fill a word, which brings the padding byte into the golden record.
    bools.m_Controller->m_BoolCount = 3;
    bools.m_Controller->m_IntValues = ChainArray<SInt32>(bools.m_Chain, {9});
    bools.m_Controller->m_IntCount = 1;
    ExpectGolden(bools, "golden_value_array_bools");

    BlobOwner<TransitionConstant> transition;
    transition.m_Controller = ChainNew<TransitionConstant>(transition.m_Chain);
    // One condition is counted but its pointer is null. The writer stores a default condition in
    // its place.
    transition.m_Controller->m_ConditionConstantArray = ChainPointers<ConditionConstant>(transition.m_Chain, {nullptr});
    transition.m_Controller->m_ConditionConstantCount = 1;
    ExpectGolden(transition, "golden_transition_default");

    BlobOwner<BlendTreeNodeConstant> node;
    node.m_Controller = ChainNew<BlendTreeNodeConstant>(node.m_Chain);
    ExpectGolden(node, "golden_node_default");
}

TEST(ControllerConstantTransfer, TheTypeTreeNamesTheCastFieldAndFlagsTheAlignments)
{
    ControllerFixture fixture;
    TypeTree tree;
    GenerateTree(fixture.owner, tree);
    // The name in the tree includes the cast text. The search compares whole names, so the plain
    // name is a different field and must not turn up anywhere.
    const TypeTreeIterator mode = FindTreeNode(tree.Root(), "(int&)m_LayerBlendingMode");
    ASSERT_FALSE(mode.IsNull());
    EXPECT_STREQ(mode.Type(), "int");
    EXPECT_TRUE(FindTreeNode(tree.Root(), "m_LayerBlendingMode").IsNull());
    // 0x4000 sits on a field that is followed by padding, 0x8000 on what lies above such a field.
    // The skeleton mask holds nothing that needs padding and has neither.
    const struct
    {
        const char* name;
        const char* type;
        UInt32 flags;
    } nodes[] = {
        // Every node above an alignment carries the flag of its children's.
        {"m_Controller", "ControllerConstant", 0x8000},
        {"m_LayerArray", "vector", 0x8000},
        {"m_SkeletonMask", "OffsetPtr", 0},
        {"m_Data", "vector", 0},
        {"m_SyncedLayerAffectsTiming", "bool", 0x4000},
        {"m_BoolValues", "vector", 0x4000},
        {"m_PositionValues", "vector", 0},
        {"m_BodyMask", "HumanPoseMask", 0},
    };
    for (const auto& n : nodes)
    {
        const TypeTreeIterator node = FindTreeNode(tree.Root(), n.name);
        ASSERT_FALSE(node.IsNull()) << n.name;
        EXPECT_STREQ(node.Type(), n.type) << n.name;
        EXPECT_EQ(static_cast<UInt32>(node.GetNode()->m_MetaFlag), n.flags) << n.name;
        // These records are all still in their first form, unlike the state, whose version is 2.
        EXPECT_EQ(node.GetNode()->m_Version, 1) << n.name;
    }
    // The records the alignments close carry it on themselves.
    const TypeTreeIterator layer = FindTreeNode(tree.Root(), "m_SyncedLayerAffectsTiming").Father();
    EXPECT_STREQ(layer.Type(), "LayerConstant");
    EXPECT_EQ(static_cast<UInt32>(layer.GetNode()->m_MetaFlag), 0x8000u);
    const TypeTreeIterator values = FindTreeNode(tree.Root(), "m_BoolValues").Father();
    EXPECT_STREQ(values.Type(), "ValueArray");
    EXPECT_EQ(static_cast<UInt32>(values.GetNode()->m_MetaFlag), 0x8000u);
    // The search starts inside the vector, so the element found is the one of the positions.
    EXPECT_STREQ(FindTreeNode(FindTreeNode(tree.Root(), "m_PositionValues"), "data").Type(), "float4");
}

TEST(ControllerConstantTransfer, TheTypeTreeReaderTakesFormerNamesAndKeepsDefaultsOfAbsentFields)
{
    // Runs before the reads of this test, which expects a former field name to be recognised. The
    // test of former state names does the same for its class.
    ControllerConstant::InitializeClass();
    ControllerFixture fixture;
    const dynamic_array<UInt8> native = WriteToBytes(fixture.owner);
    // Three different outcomes: a former name that is accepted, a plausible name that is not, and
    // a name that means nothing to the reader.
    const struct
    {
        const char* field;
        const char* storedAs;
    } renames[] = {
        {"m_LayerArray", "m_HumanLayerArray"},
        {"(int&)m_LayerBlendingMode", "m_LayerBlendingMode"},
        {"m_IKPass", "m_SomethingElse"},
    };
    for (const auto& rename : renames)
    {
        TypeTree tree;
        // A new tree for each round, because renaming changes it. The bytes are the same in all
        // rounds.
        GenerateTree(fixture.owner, tree);
        RenameStoredField(tree, rename.field, rename.storedAs);
        ControllerOwner read;
        SafeReadFromBytes(read, tree, native);
        ASSERT_TRUE(read.m_Accepted) << rename.storedAs;
        const ControllerConstant& controller = *read.m_Controller;
        // The former name of the layer array still fills it.
        ASSERT_EQ(controller.m_LayerCount, 2u) << rename.storedAs;
        const LayerConstant& upper = *controller.m_LayerArray[1];
        // The fixture stores additive blending as 1. If the reader does not recognise the field,
        // the layer keeps the default 0.
        const bool modeRenamed = std::strcmp(rename.storedAs, "m_LayerBlendingMode") == 0;
        // The fixture stores false for the pass, so the value is true exactly when the field was
        // not recognised and the default stayed.
        const bool ikRenamed = std::strcmp(rename.storedAs, "m_SomethingElse") == 0;
        // A mode stored without the cast text is not the field: override.
        EXPECT_EQ(upper.m_LayerBlendingMode, modeRenamed ? 0 : 1) << rename.storedAs;
        // A layer without the inverse-kinematics flag has the pass on.
        EXPECT_EQ(upper.m_IKPass, ikRenamed) << rename.storedAs;
        // The weight is stored behind the blending mode. It is only right if the reader steps over
        // the four bytes of a field it does not know.
        EXPECT_EQ(upper.m_DefaultWeight, 0.25f) << rename.storedAs;
        EXPECT_EQ(controller.m_DefaultValues->m_FloatValues[0], 2.5f) << rename.storedAs;
    }
}

TEST(ControllerConstantTransfer, ALayerWrittenWhereThePointerWasNullIsADefaultOne)
{
    RawControllerOwner owner;
    ControllerConstant* controller = ChainNew<ControllerConstant>(owner.m_Chain);
    // One pointer, constructed but left null, with a count of 1 to go with it.
    OffsetPtr<LayerConstant>* layers = new (owner.m_Chain.Allocate(sizeof(OffsetPtr<LayerConstant>), 8)) OffsetPtr<LayerConstant>();
    controller->m_LayerArray = layers;
    controller->m_LayerCount = 1;
    owner.m_Controller = controller;
    const dynamic_array<UInt8> bytes = WriteToBytes(owner);
    // The layer: two indices, the mask words, an empty skeleton mask, the
    // binding, mode and weight, two flags and two bytes of padding.
    const size_t layerBytes = 4 + 4 + 8 + 4 + 4 + 4 + 4 + 2 + 2;
    ASSERT_EQ(bytes.size(), 4u + 4 + layerBytes + 4 + 4 + 6 * 4);
    EXPECT_EQ(StoredWord(bytes, 4), 1);
    // The 32 bytes from the first index to the weight are zero, so a default layer has weight 0
    // and machine index 0.
    for (size_t at = 8; at < 8 + 32; at += 4)
        EXPECT_EQ(StoredWord(bytes, at), 0) << at;
    EXPECT_EQ(bytes[8 + 32], 1); // the inverse-kinematics pass
    EXPECT_EQ(bytes[8 + 33], 0);

    RawControllerOwner read;
    ReadFromBytes(read, bytes);
    ASSERT_TRUE(read.m_Accepted);
    // The null pointer does not come back as null: what was written is a complete layer, and the
    // reader cannot tell the difference.
    ASSERT_EQ(read.m_Controller->m_LayerCount, 1u);
    const LayerConstant& layer = *read.m_Controller->m_LayerArray[0];
    EXPECT_EQ(layer.m_StateMachineIndex, 0u);
    EXPECT_TRUE(layer.m_IKPass);
    EXPECT_FALSE(layer.m_SyncedLayerAffectsTiming);
}

TEST(ControllerConstantTransfer, StatesOfTheFirstVersionHaveNoCycleOffsetAndTheirFormerPathName)
{
    gaitrix::statemachine::StateConstant::InitializeClass();
    ControllerFixture fixture;
    const dynamic_array<UInt8> native = WriteToBytes(fixture.owner);
    // The bytes always contain a cycle offset of 0.25. Only the version number in the tree decides
    // whether the reader takes it.
    const struct
    {
        const char* name;
        int version;
        const char* pathStoredAs;
        float cycleOffset;
    } cases[] = {{"version 2", 2, nullptr, 0.25f}, {"version 1", 1, nullptr, 0.0f}, {"former path name", 2, "m_ID", 0.25f}};
    for (const auto& c : cases)
    {
        TypeTree tree;
        GenerateTree(fixture.owner, tree);
        // Finds the state through its path field. The type is checked next, since the search would
        // also accept a field of that name in another record.
        const TypeTreeIterator state = FindTreeNode(tree.Root(), "m_PathID").Father();
        ASSERT_STREQ(state.Type(), "StateConstant");
        EXPECT_EQ(state.GetNode()->m_Version, 2);
        // Only the number changes and the field stays in the tree, so the 0 expected for version 1
        // comes from the version and not from a missing field.
        tree.GetNodeMutable(state).m_Version = static_cast<SInt16>(c.version);
        if (c.pathStoredAs != nullptr)
            RenameStoredField(tree, "m_PathID", c.pathStoredAs);
        ControllerOwner read;
        SafeReadFromBytes(read, tree, native);
        ASSERT_TRUE(read.m_Accepted) << c.name;
        const StateConstant& first = *read.m_Controller->m_StateMachineArray[0]->m_StateConstantArray[0];
        EXPECT_EQ(first.m_CycleOffset, c.cycleOffset) << c.name;
        EXPECT_EQ(first.m_PathID, 0x8002u) << c.name;
        // The speed must still be right in all three cases, so ignoring the offset may not shift
        // the fields around it.
        EXPECT_EQ(first.m_Speed, 1.5f) << c.name;
        // The transitions' own "m_ID" is not the state's.
        EXPECT_EQ(first.m_TransitionConstantArray[0]->m_ID, 0x7002u) << c.name;
    }
}

TEST(ControllerConstantTransfer, RecordsWrittenForNullPointersCarryTheirDefaults)
{
    ControllerFixture fixture;
    // A machine whose second state is a null pointer.
    StateMachineConstant& fixtureMachine = *fixture.owner.m_Controller->m_StateMachineArray[0];
    // The count stays at 2, so the writer has to store something for the second state.
    fixtureMachine.m_StateConstantArray[1] = nullptr;
    // Read without the load check: a default state has no motion sets while its machine has one,
    // and the check compares those counts.
    RawControllerOwner read;
    ReadFromBytes(read, WriteToBytes(fixture.owner));
    ASSERT_TRUE(read.m_Accepted);
    const StateMachineConstant& machine = *read.m_Controller->m_StateMachineArray[0];
    ASSERT_EQ(machine.m_StateConstantCount, 2u);
    const StateConstant& written = *machine.m_StateConstantArray[1];
    EXPECT_EQ(written.m_Speed, 1.0f);
    EXPECT_TRUE(written.m_IKOnFeet);
    EXPECT_TRUE(written.m_WriteDefaultValues);
    EXPECT_FALSE(written.m_Loop);
    EXPECT_EQ(written.m_MotionSetCount, 0u);
    // With a motion set count of zero there is nothing to point to, so the array stays null.
    EXPECT_TRUE(written.m_LeafInfoArray.IsNull());
    // The leaf got empty data records of all three kinds.
    const BlendTreeNodeConstant& leaf = *machine.m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    // The fixture never sets these records, so they were created by the writer.
    ASSERT_FALSE(leaf.m_Blend1dData.IsNull() || leaf.m_Blend2dData.IsNull() || leaf.m_BlendDirectData.IsNull());
    EXPECT_EQ(leaf.m_Blend2dData->m_ChildPairCount, 0u);
    EXPECT_FALSE(leaf.m_BlendDirectData->m_NormalizedBlendValues);
    EXPECT_TRUE(leaf.m_Mirror);

    // A transition and a condition written from nothing.
    BlobOwner<TransitionConstant> transition;
    transition.m_Controller = ChainNew<TransitionConstant>(transition.m_Chain);
    transition.m_Controller->m_ConditionConstantArray = ChainPointers<ConditionConstant>(transition.m_Chain, {nullptr});
    transition.m_Controller->m_ConditionConstantCount = 1;
    const dynamic_array<UInt8> bytes = WriteToBytes(transition);
    // Size; one condition: mode 1 and three zeros; four identifiers; three
    // times; a flag and three bytes of padding; the interruption source; two
    // flags and two bytes of padding.
    ASSERT_EQ(bytes.size(), 4u + 4 + 16 + 16 + 12 + 4 + 4 + 4);
    EXPECT_EQ(StoredWord(bytes, 8), 1);
    // Covers offsets 12 to 44: three words of the condition, the four identifiers and the first
    // two times.
    for (size_t at = 12; at < 24 + 16 + 8; at += 4)
        EXPECT_EQ(StoredWord(bytes, at), 0) << at;
    // The third time, at offset 48, is the only one with a default other than zero.
    float exitTime;
    std::memcpy(&exitTime, bytes.data() + 48, 4);
    EXPECT_EQ(exitTime, 0.9f);
    EXPECT_EQ(StoredWord(bytes, 52), 0);
    EXPECT_EQ(StoredWord(bytes, 56), 0);
    // The last two flags have different defaults, 1 and 0, followed by the two bytes of padding.
    EXPECT_EQ(bytes[60], 1);
    EXPECT_EQ(bytes[61], 0);
    EXPECT_EQ(bytes[62], 0);
    EXPECT_EQ(bytes[63], 0);
}

TEST(ControllerConstantTransfer, AStateWhosePerMotionSetCountsDifferIsRefused)
{
    BlobOwner<StateConstant> owner;
    StateConstant* state = ChainNew<StateConstant>(owner.m_Chain);
    // One motion set that plays nothing: a single index of -1 and one empty leaf info.
    state->m_BlendTreeConstantIndexArray = ChainArray<SInt32>(owner.m_Chain, {-1});
    state->m_LeafInfoArray = new (owner.m_Chain.Allocate(sizeof(LeafInfoConstant), 8)) LeafInfoConstant();
    state->m_MotionSetCount = 1;
    owner.m_Controller = state;
    dynamic_array<UInt8> bytes = WriteToBytes(owner);
    // Size, no transitions, one tree index, then the leaf count.
    ASSERT_EQ(StoredWord(bytes, 16), 1);
    BlobOwner<StateConstant> same;
    // The untouched bytes must be accepted first, so the later refusal can be put down to the one
    // changed word.
    ReadFromBytes(same, bytes);
    EXPECT_TRUE(same.m_Accepted);
    const SInt32 two = 2;
    // Now two leaf infos stand against one tree index.
    std::memcpy(bytes.data() + 16, &two, 4);
    BlobOwner<StateConstant> read;
    LogCapture log;
    ReadFromBytes(read, bytes);
    EXPECT_FALSE(read.m_Accepted);
    EXPECT_EQ(log.Count("share one count"), 1);
}

TEST(ControllerConstantTransfer, ANodeOfTheFirstVersionKeepsItsThresholdsInTheOneDimensionalRecord)
{
    FirstVersionNodeOwner old;
    TypeTree tree;
    // Tree and bytes come from the same old type, so they agree with each other while differing
    // from the current node.
    GenerateTree(old, tree);
    const dynamic_array<UInt8> bytes = WriteToBytes(old);
    BlobOwner<BlendTreeNodeConstant> read;
    SafeReadFromBytes(read, tree, bytes);
    ASSERT_TRUE(read.m_Accepted);
    const BlendTreeNodeConstant& node = *read.m_Controller;
    EXPECT_EQ(node.m_BlendEventID, 0x42u);
    // The first version had a single blend parameter, so the second one keeps its default.
    EXPECT_EQ(node.m_BlendEventYID, 0xFFFFFFFFu);
    ASSERT_EQ(node.m_ChildCount, 3u);
    EXPECT_EQ(node.m_ChildIndices[2], 3u);
    // The old node had its thresholds as a plain list. The reader creates the one-dimensional
    // record for them, with the same count and order.
    ASSERT_FALSE(node.m_Blend1dData.IsNull());
    ASSERT_EQ(node.m_Blend1dData->m_ChildCount, 3u);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[0], 0.0f);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[1], 0.5f);
    EXPECT_EQ(node.m_Blend1dData->m_ChildThresholdArray[2], 1.0f);
    // The old data has nothing for the other two kinds, and a read does not invent empty records
    // the way the writer does.
    EXPECT_TRUE(node.m_Blend2dData.IsNull());
    EXPECT_TRUE(node.m_BlendDirectData.IsNull());

    // Data of the current version with a stray threshold field reads only
    // its records.
    BlobOwner<BlendTreeNodeConstant> current;
    current.m_Controller = ChainNew<BlendTreeNodeConstant>(current.m_Chain);
    TypeTree currentTree;
    GenerateTree(current, currentTree);
    BlobOwner<BlendTreeNodeConstant> again;
    SafeReadFromBytes(again, currentTree, WriteToBytes(current));
    ASSERT_TRUE(again.m_Accepted);
    EXPECT_EQ(again.m_Controller->m_Blend1dData->m_ChildCount, 0u);
}

TEST(ControllerConstantTransfer, ANodeWrittenWithoutDataRecordsStoresThreeEmptyOnes)
{
    BlobOwner<BlendTreeNodeConstant> owner;
    owner.m_Controller = ChainNew<BlendTreeNodeConstant>(owner.m_Chain);
    const dynamic_array<UInt8> bytes = WriteToBytes(owner);
    // Size; type and two parameters; no children; then the three records.
    ASSERT_EQ(bytes.size(), 4u + 12 + 4 + 4 + 20 + 8 + 4 + 8 + 4);
    // Both parameter identifiers default to all bits set, which reads as -1.
    EXPECT_EQ(StoredWord(bytes, 8), -1);
    EXPECT_EQ(StoredWord(bytes, 12), -1);
    // The data records start at offset 20, after the size, the type with its two parameters and
    // the child count.
    const size_t records = 4 + 12 + 4;
    // Seven zero counts: one for the one-dimensional record, five for the two-dimensional one and
    // one for the direct one.
    for (size_t at = records; at < records + 4 + 20 + 4; at += 4)
        EXPECT_EQ(StoredWord(bytes, at), 0) << at;
    // The direct record's flag and its three bytes of padding.
    for (size_t at = records + 28; at < records + 32; ++at)
        EXPECT_EQ(bytes[at], 0) << at;
    EXPECT_EQ(StoredWord(bytes, records + 32), -1); // not a leaf
}

TEST(ControllerConstantTransfer, TheVectorsOfTwoDimensionalDataCarryTheFlowFlag)
{
    BlobOwner<gaitrix::animation::Blend2dDataConstant> owner;
    TypeTree tree;
    GenerateTree(owner, tree);
    for (const char* name : {"m_ChildPositionArray", "m_ChildPairVectorArray", "m_ChildMagnitudeArray"})
    {
        const TypeTreeIterator vector = FindTreeNode(tree.Root(), name);
        ASSERT_FALSE(vector.IsNull()) << name;
        // Searched from within the vector, because all three arrays call their element "data".
        const TypeTreeIterator element = FindTreeNode(vector, "data");
        const bool flagged = std::strcmp(name, "m_ChildMagnitudeArray") != 0;
        EXPECT_STREQ(element.Type(), flagged ? "Vector2f" : "float") << name;
        // Only the element carries the flag, and only when it is a Vector2f. The vector and its
        // size stay at 0.
        EXPECT_EQ(static_cast<UInt32>(element.GetNode()->m_MetaFlag), flagged ? 0x200000u : 0u) << name;
        EXPECT_EQ(static_cast<UInt32>(vector.GetNode()->m_MetaFlag), 0u) << name;
        EXPECT_EQ(static_cast<UInt32>(FindTreeNode(vector, "size").GetNode()->m_MetaFlag), 0u) << name;
    }
}

namespace
{
// These three helpers return references into the owner's own records, so the damage functions
// change the fixture in place. They check nothing and need a controller like the fixture's.
StateMachineConstant& MachineOf(ControllerOwner& owner)
{
    return *owner.m_Controller->m_StateMachineArray[0];
}
StateConstant& StateOf(ControllerOwner& owner, int index)
{
    return *MachineOf(owner).m_StateConstantArray[index];
}
BlendTreeConstant& TreeOf(ControllerOwner& owner)
{
    return *StateOf(owner, 0).m_BlendTreeConstantArray[0];
}

// Gives the fixture's tree a root blending two children by the method, with
// the given entries of its data arrays.
void MakeBlendNode(ControllerOwner& owner, UInt32 method, UInt32 entries, UInt32 pairs)
{
    ChainedAllocator& chain = owner.m_Chain;
    BlendTreeConstant& tree = TreeOf(owner);
    BlendTreeNodeConstant* root = ChainNew<BlendTreeNodeConstant>(chain);
    root->m_BlendType = method;
    root->m_ChildIndices = ChainArray<UInt32>(chain, {1, 2});
    root->m_ChildCount = 2;
    auto* one = ChainNew<gaitrix::animation::Blend1dDataConstant>(chain);
    one->m_ChildThresholdArray = ChainArray<float>(chain, {0.0f, 1.0f});
    // Only the array that the chosen method reads gets the given count, the others keep 2. Method
    // 0 with one entry thus has one threshold for two children. The arrays always have their full
    // length, so a count may be lowered but not raised above 2.
    one->m_ChildCount = method == 0 ? entries : 2;
    root->m_Blend1dData = one;
    auto* two = ChainNew<gaitrix::animation::Blend2dDataConstant>(chain);
    two->m_ChildPositionArray = ChainArray<Vector2f>(chain, {Vector2f(0, 0), Vector2f(1, 0)});
    two->m_ChildCount = method == 1 ? entries : 2;
    two->m_ChildMagnitudeArray = ChainArray<float>(chain, {0.0f, 1.0f});
    two->m_ChildMagnitudeCount = method == 2 ? entries : 2;
    // Two children make 2 * 2 = 4 pairs, which is the count that passes. Three pairs are refused
    // for method 3.
    two->m_ChildPairVectorArray = ChainArray<Vector2f>(chain, {Vector2f(), Vector2f(), Vector2f(), Vector2f()});
    two->m_ChildPairAvgMagInvArray = ChainArray<float>(chain, {0.0f, 0.0f, 0.0f, 0.0f});
    two->m_ChildPairCount = pairs;
    two->m_ChildNeighborListArray =
        static_cast<gaitrix::animation::MotionNeighborList*>(chain.Allocate(2 * sizeof(gaitrix::animation::MotionNeighborList), 8));
    for (int i = 0; i < 2; ++i)
    {
        // The lists contain pointers and lie in raw memory, so they are constructed before their
        // members are set.
        new (&two->m_ChildNeighborListArray[i]) gaitrix::animation::MotionNeighborList();
        // Each child has the other as its neighbour: 1 for child 0 and 0 for child 1.
        two->m_ChildNeighborListArray[i].m_NeighborArray = ChainArray<UInt32>(chain, {static_cast<UInt32>(1 - i)});
        two->m_ChildNeighborListArray[i].m_Count = 1;
    }
    two->m_ChildNeighborListCount = 2;
    root->m_Blend2dData = two;
    auto* direct = ChainNew<gaitrix::animation::BlendDirectDataConstant>(chain);
    // The identifiers of the first two parameters of the fixture.
    direct->m_ChildBlendEventIDArray = ChainArray<UInt32>(chain, {0x5151u, 0x5252u});
    direct->m_ChildCount = method == 4 ? entries : 2;
    root->m_BlendDirectData = direct;
    BlendTreeNodeConstant* second = ChainNew<BlendTreeNodeConstant>(chain);
    // A clip number, so that the added child counts as a leaf.
    second->m_ClipID = 1;
    // The new root must be node 0, and the former leaf moves to 1, which is what the child indices
    // 1 and 2 refer to. The old array is read before the assignment replaces it.
    tree.m_NodeArray = ChainPointers<BlendTreeNodeConstant>(chain, {root, tree.m_NodeArray[0].Get(), second});
    tree.m_NodeCount = 3;
}
} // namespace

TEST(ControllerConstantLoadCheck, TheGoldenControllerPassesAndEveryBadIndexIsRefusedWithOneError)
{
    ControllerOwner golden;
    // The undamaged record must pass, or the refusals below would prove nothing.
    ReadFromBytes(golden, GoldenController("golden_controller_le.bin"));
    EXPECT_TRUE(golden.m_Accepted);
    // The same goes for the five blend methods: with two entries and four pairs each of them is
    // accepted, so a later refusal comes from the damage and not from the added nodes.
    for (UInt32 method = 0; method <= 4; ++method)
    {
        ControllerFixture blended;
        MakeBlendNode(blended.owner, method, 2, 4);
        ControllerOwner read;
        ReadFromBytes(read, WriteToBytes(blended.owner));
        EXPECT_TRUE(read.m_Accepted) << "method " << method;
    }

    const struct
    {
        const char* name;
        // Changes a valid fixture in one respect before it is written.
        void (*damage)(ControllerOwner&);
        // Text that the message must contain, usually the field with the bad number, so that a
        // refusal for some other reason does not count.
        const char* field;
    } cases[] = {
        {"machine index", [](ControllerOwner& o) { o.m_Controller->m_LayerArray[0]->m_StateMachineIndex = 1; }, "m_StateMachineIndex 1"},
        {"motion set", [](ControllerOwner& o) { o.m_Controller->m_LayerArray[0]->m_StateMachineMotionSetIndex = 1; },
         "m_StateMachineMotionSetIndex 1"},
        {"default state", [](ControllerOwner& o) { MachineOf(o).m_DefaultState = 2; }, "m_DefaultState 2"},
        {"state destination", [](ControllerOwner& o) { StateOf(o, 0).m_TransitionConstantArray[0]->m_DestinationState = 2; },
         "m_DestinationState 2 names state 2"},
        {"selector destination", [](ControllerOwner& o) { StateOf(o, 0).m_TransitionConstantArray[0]->m_DestinationState = 30001; },
         "m_DestinationState 30001 names selector 1"},
        {"selector's destination",
         [](ControllerOwner& o) { MachineOf(o).m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 29999; },
         "m_Destination 29999 names state 29999"},
        {"machine's motion sets", [](ControllerOwner& o) { MachineOf(o).m_MotionSetCount = 2; }, "motion sets of the machine's 2"},
        {"tree index", [](ControllerOwner& o) { StateOf(o, 0).m_BlendTreeConstantIndexArray[0] = 1; }, "names blend tree 1"},
        {"tree index below -1", [](ControllerOwner& o) { StateOf(o, 0).m_BlendTreeConstantIndexArray[0] = -2; }, "names blend tree -2"},
        {"blend type", [](ControllerOwner& o) { TreeOf(o).m_NodeArray[0]->m_BlendType = 5; }, "m_BlendType 5"},
        {"child index",
         [](ControllerOwner& o)
         {
             MakeBlendNode(o, 0, 2, 4);
             // Three nodes have the numbers 0 to 2, so 3 is the first bad one.
             TreeOf(o).m_NodeArray[0]->m_ChildIndices[1] = 3;
         },
         "names node 3 of 3"},
        {"child cycle",
         [](ControllerOwner& o)
         {
             MakeBlendNode(o, 0, 2, 4);
             BlendTreeNodeConstant& child = *TreeOf(o).m_NodeArray[1];
             // Points the first child back at the root. The root counts as already taken, so this
             // is reported as a second parent.
             child.m_ChildIndices = ChainArray<UInt32>(o.m_Chain, {0});
             child.m_ChildCount = 1;
         },
         "has a parent already"},
        {"cycle below the root",
         [](ControllerOwner& o)
         {
             MakeBlendNode(o, 0, 2, 4);
             BlendTreeConstant& tree = TreeOf(o);
             // Cuts the root off, then lets nodes 1 and 2 name each other. Both have exactly one
             // parent, so only a separate search for cycles can find this.
             tree.m_NodeArray[0]->m_ChildCount = 0;
             tree.m_NodeArray[1]->m_ChildIndices = ChainArray<UInt32>(o.m_Chain, {2});
             tree.m_NodeArray[1]->m_ChildCount = 1;
             tree.m_NodeArray[2]->m_ChildIndices = ChainArray<UInt32>(o.m_Chain, {1});
             tree.m_NodeArray[2]->m_ChildCount = 1;
         },
         "links the nodes in a cycle"},
        {"two parents",
         [](ControllerOwner& o)
         {
             MakeBlendNode(o, 0, 2, 4);
             BlendTreeNodeConstant& child = *TreeOf(o).m_NodeArray[1];
             // Node 2 is now a child of the root and of node 1.
             child.m_ChildIndices = ChainArray<UInt32>(o.m_Chain, {2});
             child.m_ChildCount = 1;
         },
         "has a parent already"},
        {"thresholds", [](ControllerOwner& o) { MakeBlendNode(o, 0, 1, 4); }, "m_ChildThresholdArray"},
        {"positions", [](ControllerOwner& o) { MakeBlendNode(o, 1, 1, 4); }, "m_ChildPositionArray"},
        {"magnitudes", [](ControllerOwner& o) { MakeBlendNode(o, 2, 1, 4); }, "m_ChildMagnitudeArray"},
        {"pairs", [](ControllerOwner& o) { MakeBlendNode(o, 3, 2, 3); }, "m_ChildPairVectorArray"},
        {"neighbour",
         [](ControllerOwner& o)
         {
             MakeBlendNode(o, 2, 2, 4);
             // The node has two children, numbered 0 and 1, so a neighbour 2 does not exist.
             TreeOf(o).m_NodeArray[0]->m_Blend2dData->m_ChildNeighborListArray[1].m_NeighborArray[0] = 2;
         },
         "names child 2 of 2"},
        {"direct parameters", [](ControllerOwner& o) { MakeBlendNode(o, 4, 1, 4); }, "m_ChildBlendEventIDArray"},
        {"value slot", [](ControllerOwner& o) { o.m_Controller->m_Values->m_ValueArray[1].m_Index = 1; }, "m_Index 1"},
    };
    for (const auto& c : cases)
    {
        ControllerFixture fixture;
        c.damage(fixture.owner);
        // The damaged controller is written without complaint; the check belongs to reading. The
        // log is captured only after this step.
        const dynamic_array<UInt8> bytes = WriteToBytes(fixture.owner);
        ControllerOwner read;
        LogCapture log;
        ReadFromBytes(read, bytes);
        EXPECT_FALSE(read.m_Accepted) << c.name;
        // A refused controller must not remain reachable, not even in part.
        EXPECT_EQ(read.m_Controller, nullptr) << c.name;
        // Exactly one message per record, even if the damage could upset several checks.
        EXPECT_EQ(log.Count("The controller is refused"), 1) << c.name;
        // The first captured line is added to the failure text, with a guard for the case that
        // nothing was logged.
        EXPECT_EQ(log.Count(c.field), 1) << c.name << ": " << (log.Lines().empty() ? "" : log.Lines()[0]);
    }
}
