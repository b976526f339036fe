// Writes the seed corpus of fuzz_typetree: a few valid inputs in each tree
// encoding and byte order.   make_seeds_typetree <output folder>
#include <cstdio>
#include <string>

#include "Fuzz/FuzzTypeTreeClass.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RegisterAllClasses.h"

namespace
{
// An older layout of FuzzObject: a float stored as an int, a field since
// removed, fewer fields.
struct OldFuzzObject
{
    SInt32 m_Int = 5;
    // FuzzObject has a float under this name, so reading this layout into it meets an integer 9
    // where a float is wanted.
    SInt32 m_Float = 9;
    OrvikStr m_Removed = "old";
    std::vector<SInt32> m_Values = {3, 1};

    // Returns the name of the current class, not of this struct, so the old layout is presented as
    // an earlier form of FuzzObject.
    static const char* GetTypeString() { return "FuzzObject"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Removed, "m_Removed");
        transfer.Transfer(m_Values, "m_Values");
    }
};

void Append(dynamic_array<UInt8>& out, const void* data, size_t size)
{
    out.insert(out.end(), static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
}

// The value is a copy, so swapping it in place leaves the caller's tree node untouched.
void AppendInt(dynamic_array<UInt8>& out, SInt32 value, bool swap)
{
    if (swap)
        SwapEndianBytes(value);
    Append(out, &value, 4);
}

// The legacy recursive encoding of one node and its children.
void WriteLegacy(dynamic_array<UInt8>& out, const TypeTreeIterator& it, int version, bool swap)
{
    const TypeTreeEntry& node = *it.GetNode();
    // The strings carry no length, so the terminating zero is written too, hence the + 1.
    Append(out, it.Type(), std::strlen(it.Type()) + 1);
    Append(out, it.Name(), std::strlen(it.Name()) + 1);
    AppendInt(out, node.m_ByteSize, swap);
    // The integers of a node depend on the version. Version 9 writes six; version 2 writes seven,
    // with an additional zero here; version 3 writes four, without the index and the meta flag.
    if (version == 2)
        AppendInt(out, 0, swap);
    if (version != 3)
        AppendInt(out, node.m_Index, swap);
    AppendInt(out, node.m_IsArray, swap);
    AppendInt(out, node.m_Version, swap);
    if (version != 3)
        AppendInt(out, static_cast<SInt32>(node.m_MetaFlag), swap);
    // The count comes before the children and nothing marks their end, so it must equal the number
    // of nodes the loop writes. Each child is followed by its own subtree before its next sibling.
    AppendInt(out, GetTypeChildrenCount(it), swap);
    for (TypeTreeIterator child = it.Children(); !child.IsNull(); child = child.Next())
        WriteLegacy(out, child, version, swap);
}

// Returns only the object's data, with no size or tree in front. The writer is cached, so
// CompleteWriting must come before the bytes are returned or the tail could be lacking.
template <bool kSwap, class T> dynamic_array<UInt8> Stream(T& object)
{
    dynamic_array<UInt8> bytes;
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    write.Transfer(object, "Base");
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Derives the tree from the object's own Transfer method, the same one that streams its data, so
// the two agree on fields and order. The input is then a mode byte, a version byte, a four-byte
// tree size, the tree and the object.
template <class T> void WriteSeed(const std::string& folder, const char* name, T& object, int mode, int version)
{
    const bool swap = (mode & kFuzzModeSwap) != 0;
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &object, sizeof(object));
    proxy.Transfer(object, "Base");

    dynamic_array<UInt8> treeBytes;
    // The low two bits of the mode pick the tree encoding, and the swap bit is tested apart from
    // them, so either byte order goes with each encoding.
    if ((mode & 3) == kFuzzModeBlob)
        WriteTypeTree(tree, treeBytes, swap);
    else
    {
        // Only this encoding repeats the version inside the tree bytes. The others leave it to the
        // version byte at the start of the input.
        if ((mode & 3) == kFuzzModeVersioned)
            AppendInt(treeBytes, version, swap);
        WriteLegacy(treeBytes, tree.Root(), version, swap);
    }
    dynamic_array<UInt8> objectBytes = swap ? Stream<true>(object) : Stream<false>(object);

    dynamic_array<UInt8> input;
    input.push_back(static_cast<UInt8>(mode));
    input.push_back(static_cast<UInt8>(version));
    // Stays in host byte order even in swapped seeds, as it belongs to the wrapper and not to the
    // tree.
    const UInt32 treeSize = static_cast<UInt32>(treeBytes.size());
    Append(input, &treeSize, 4);
    Append(input, treeBytes.data(), treeBytes.size());
    Append(input, objectBytes.data(), objectBytes.size());

    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    // A failed open costs this seed only; the calls after it still run.
    if (file == nullptr)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    std::fwrite(input.data(), 1, input.size(), file);
    std::fclose(file);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 1;
    }
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAllClasses();
    Object::InitializeAllClasses();

    FuzzObject object;
    object.m_Int = -7;
    object.m_Float = 0.5f;
    object.m_Byte = 3;
    object.m_Enabled = true;
    object.m_Double = 1.25;
    object.m_Name = "seed";
    object.m_Values = {1, 2, 3};
    object.m_Weights = {0.25f};
    object.m_Tags = {"a", "bc"};
    object.m_Elements = {FuzzElement{4, true, "e"}};
    object.m_Lookup = {{1, "one"}};
    // No object with this instance ID is made here, so the reference is just a stored number.
    object.m_Ref = PPtr<Object>(-12);
    object.m_Blob = {1, 2, 3};
    object.m_Guid = OrvikGUID(1, 2, 3, 4);
    OldFuzzObject old;

    const std::string folder = argv[1];
    WriteSeed(folder, "blob_le", object, kFuzzModeBlob, 14);
    WriteSeed(folder, "blob_be", object, kFuzzModeBlob | kFuzzModeSwap, 14);
    WriteSeed(folder, "legacy_v9", object, kFuzzModeLegacy, 9);
    WriteSeed(folder, "versioned_v3_be", object, kFuzzModeVersioned | kFuzzModeSwap, 3);
    // Version 2 gives the old layout the longest node form, while the version 3 seed above has the
    // shortest.
    WriteSeed(folder, "old_layout_v2", old, kFuzzModeLegacy, 2);
    return 0;
}
