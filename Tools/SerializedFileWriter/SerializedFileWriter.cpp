/*
 * Collects objects, types, script types, externals and resource images in ordered maps and lists,
 * then lays them out as a serialized file in one pass. Write streams each engine object to bytes,
 * patches its references by walking its type tree, places the objects, builds the metadata from
 * those placements and fills in the header last, when the sizes are known. WriteToFile saves that
 * result and the resource images beside it. Engine objects are held by pointer until Write, so
 * they must outlive it. Write leaves the collected content as it was, so it can be called again
 * after further changes.
 */
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
// Appends values in the file's byte order.
struct ByteWriter
{
    std::vector<UInt8>& out;
    bool swap;

    // Takes the value by copy, so swapping its bytes leaves the caller's variable alone. The width
    // written is that of T, which is why callers name the type: Put<SInt16> adds 2 bytes,
    // Put<SInt64> adds 8.
    template <class T> void Put(T value)
    {
        if (swap)
            SwapEndianBytes(value);
        const UInt8* p = reinterpret_cast<const UInt8*>(&value);
        out.insert(out.end(), p, p + sizeof(T));
    }
    // Strings carry no length, just a closing zero byte, so an empty string still takes one byte
    // and a text with a zero inside would end early for a reader.
    void PutString(const std::string& text)
    {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    void PutBytes(const void* data, size_t size)
    {
        const UInt8* p = static_cast<const UInt8*>(data);
        out.insert(out.end(), p, p + size);
    }
    // Zero padding to a multiple of 4 counted from `base`.
    void Align4(size_t base)
    {
        while ((out.size() - base) % 4 != 0)
            out.push_back(0);
    }
};

// Integer division drops the remainder after rounding up: AlignUp(13, 8) is 20 / 8 * 8 = 16, and
// AlignUp(16, 8) stays 16. The alignment must not be zero.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Overwrites four bytes that must already exist in the buffer. The header words go through here
// instead of ByteWriter because they are big-endian whatever byte order the rest of the file has.
void PutBigEndian32(std::vector<UInt8>& out, size_t at, UInt32 value)
{
    out[at] = static_cast<UInt8>(value >> 24);
    out[at + 1] = static_cast<UInt8>(value >> 16);
    out[at + 2] = static_cast<UInt8>(value >> 8);
    out[at + 3] = static_cast<UInt8>(value);
}

// Writes a node, then its children depth first. The child count is the sole mark of nesting, so it
// must match the number of children written after it. Version 2 has an extra zero word, and
// version 3 lacks both the index and the meta flag; the other versions share one layout.
void WriteLegacyNode(const TypeTreeIterator& it, int formatVersion, ByteWriter& out)
{
    const TypeTreeEntry& node = *it.GetNode();
    out.PutString(it.Type());
    out.PutString(it.Name());
    out.Put<SInt32>(node.m_ByteSize);
    if (formatVersion == 2)
        out.Put<SInt32>(0);
    if (formatVersion != 3)
        out.Put<SInt32>(node.m_Index);
    out.Put<SInt32>(node.m_IsArray);
    out.Put<SInt32>(node.m_Version);
    if (formatVersion != 3)
        out.Put<UInt32>(node.m_MetaFlag);
    out.Put<SInt32>(GetTypeChildrenCount(it));
    for (TypeTreeIterator child = it.Children(); !child.IsNull(); child = child.Next())
        WriteLegacyNode(child, formatVersion, out);
}

void WriteTree(const TypeTree& tree, int version, bool swap, std::vector<UInt8>& out)
{
    // Version 11 goes back to the nested encoding although version 10 uses the blob, so this can't
    // be reduced to one version threshold.
    if (version == 10 || version >= 12)
    {
        dynamic_array<UInt8> blob(kMemTempAlloc);
        WriteTypeTree(tree, blob, swap);
        out.insert(out.end(), blob.begin(), blob.end());
    }
    else
        WriteLegacyTypeTree(tree, version, swap, out);
}

// Replaces the instance IDs the streamed writer left in every reference
// (m_FileID, with m_PathID 0) by the resolved (file index, local ID) pair,
// finding the references through the object's type tree.
class ReferencePatcher
{
public:
    ReferencePatcher(std::vector<UInt8>& data, bool swap, const SerializedFileWriter::ReferenceResolver& resolver)
        : m_Data(data), m_Swap(swap), m_Resolver(resolver)
    {
    }

    // Advances position over the bytes of one node, exactly as the streamed writer laid them out,
    // and rewrites the references met on the way. The tree and the bytes must come from the same
    // object and flags, or later positions drift. For an array of two references at 0, the count
    // takes bytes 0 to 3, the references start at 4 and 16, and position ends at 28. Returns false
    // when the bytes run out or the tree has no usable element; references already passed stay
    // patched.
    bool Walk(const TypeTreeIterator& it, size_t& position)
    {
        const TypeTreeEntry& node = *it.GetNode();
        // A reference is a 4-byte file index followed by an 8-byte local ID, 12 bytes in all. This
        // test comes before the one for children, so that the reference is replaced as a pair and
        // not walked field by field.
        if (std::strncmp(it.Type(), "PPtr<", 5) == 0 && node.m_ByteSize == 12)
        {
            if (!Fits(position, 12))
                return false;
            SInt32 instanceID;
            Get(position, instanceID);
            // Instance ID 0 is the null reference and becomes (0, 0) without asking the resolver,
            // so a caller's resolver never sees it.
            LocalSerializedObjectIdentifier local = instanceID != 0 ? m_Resolver(instanceID) : LocalSerializedObjectIdentifier{0, 0};
            Set(position, local.localSerializedFileIndex);
            Set(position + 4, local.localIdentifierInFile);
            position += 12;
        }
        else if (node.IsArray())
        {
            if (!Fits(position, 4))
                return false;
            SInt32 count;
            Get(position, count);
            position += 4;
            // An array node has two children: the type of its count, then the type of its
            // elements. The one element node is walked again for each element, since sizes can
            // differ between elements, as with nested arrays. An empty array needs no element
            // node.
            const TypeTreeIterator sizeNode = it.Children();
            const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
            if (count < 0 || (count > 0 && element.IsNull()))
                return false;
            for (SInt32 i = 0; i < count; ++i)
            {
                if (!Walk(element, position))
                    return false;
            }
        }
        else if (!it.Children().IsNull())
        {
            for (TypeTreeIterator child = it.Children(); !child.IsNull(); child = child.Next())
            {
                if (!Walk(child, position))
                    return false;
            }
        }
        else
        {
            if (node.m_ByteSize < 0 || !Fits(position, static_cast<size_t>(node.m_ByteSize)))
                return false;
            position += static_cast<size_t>(node.m_ByteSize);
        }
        // Padding follows the node's whole content, so for an array it comes once after the last
        // element. Positions count from the object's first byte; they agree with file alignment
        // because objects start at multiples of 8.
        if (node.m_MetaFlag & kMetaAlignAfter)
            position = AlignUp(position, 4);
        return true;
    }

private:
    // Compares position first so that the unsigned subtraction can't wrap. With 10 bytes of data,
    // position 8 and size 4, the test is 4 <= 2 and fails.
    bool Fits(size_t position, size_t size) const { return position <= m_Data.size() && size <= m_Data.size() - position; }
    template <class T> void Get(size_t position, T& value)
    {
        std::memcpy(&value, m_Data.data() + position, sizeof(T));
        if (m_Swap)
            SwapEndianBytes(value);
    }
    template <class T> void Set(size_t position, T value)
    {
        if (m_Swap)
            SwapEndianBytes(value);
        std::memcpy(m_Data.data() + position, &value, sizeof(T));
    }

    std::vector<UInt8>& m_Data;
    bool m_Swap;
    // Held by reference, as is the data: both must outlive the patcher.
    const SerializedFileWriter::ReferenceResolver& m_Resolver;
};

// The byte order is a template argument of the stream writer, so the caller picks one of two
// instantiations at run time. The writer must be attached to the memory cache before the transfer
// and completed after it, before the bytes are used.
template <bool kSwap> void StreamObject(Object& object, TransferInstructionFlags flags, dynamic_array<UInt8>& bytes)
{
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(flags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    object.VirtualRedirectTransfer(write);
    write.GetCachedWriter().CompleteWriting();
}
} // namespace

void WriteLegacyTypeTree(const TypeTree& tree, int formatVersion, bool swap, std::vector<UInt8>& out)
{
    ByteWriter writer{out, swap};
    WriteLegacyNode(tree.Root(), formatVersion, writer);
}

SerializedFileWriter::SerializedFileWriter(int version, bool bigEndian, bool typeTrees)
    : m_Version(version), m_BigEndian(bigEndian), m_TypeTrees(typeTrees), m_EngineVersion(kExpectedEngineVersion), m_TargetPlatform(2),
      m_TransferFlags(kSerializeGameRelease)
{
}

// Resets the whole entry, including appended bytes and record overrides, so AppendObjectBytes and
// OverrideObjectRecord have to come after this call. Just the address of the object is kept:
// changes made to it before Write show up in the file.
void SerializedFileWriter::AddObject(SInt64 localID, Object& object, SInt16 scriptTypeIndex, SInt32 typeID)
{
    PendingObject& pending = m_Objects[localID];
    pending = PendingObject();
    pending.classID = object.GetClassID();
    pending.typeID = typeID == kTypeIDFromClassID ? pending.classID : typeID;
    pending.scriptTypeIndex = scriptTypeIndex;
    pending.object = &object;
}

// Copies the bytes and leaves the object pointer null, which is how Write tells raw entries apart.
// Nothing is generated for a raw object's type, so its type record has to come from SetType or
// from an engine object with the same type ID.
void SerializedFileWriter::AddRawObject(SInt64 localID, int classID, const std::vector<UInt8>& bytes, SInt32 typeID, SInt16 scriptTypeIndex)
{
    PendingObject& pending = m_Objects[localID];
    pending = PendingObject();
    pending.classID = classID;
    pending.typeID = typeID == kTypeIDFromClassID ? classID : typeID;
    pending.scriptTypeIndex = scriptTypeIndex;
    pending.bytes = bytes;
}

void SerializedFileWriter::SetType(SInt32 typeID, const TypeTree* tree, const Hash128& oldTypeHash, const Hash128& scriptID)
{
    PendingType& type = m_Types[typeID];
    type.hasTree = tree != nullptr;
    type.tree = tree != nullptr ? *tree : TypeTree();
    type.oldTypeHash = oldTypeHash;
    type.scriptID = scriptID;
}

// The index is zero-based, the first call giving 0, and goes into the scriptTypeIndex of the
// objects that use the script. Equal scripts are not merged: each call adds an entry.
int SerializedFileWriter::AddScriptType(const LocalSerializedObjectIdentifier& script)
{
    m_ScriptTypes.push_back(script);
    return static_cast<int>(m_ScriptTypes.size()) - 1;
}

// The first external gets 1, since file index 0 stands for the file being written.
int SerializedFileWriter::AddExternal(const FileIdentifier& external)
{
    m_Externals.push_back(external);
    return static_cast<int>(m_Externals.size());
}

// Setting an image to an empty vector still makes WriteToFile create a file for it, of zero
// length.
void SerializedFileWriter::SetResourceImage(ResourceImageGroupIndex index, const std::vector<UInt8>& bytes)
{
    m_ResourceImages[index] = bytes;
}

// Changes what the object's record says, not where its bytes are placed. An empty optional brings
// back the computed value.
void SerializedFileWriter::OverrideObjectRecord(SInt64 localID, std::optional<UInt32> byteStart, std::optional<UInt32> byteSize)
{
    PendingObject& pending = m_Objects[localID];
    pending.byteStart = byteStart;
    pending.byteSize = byteSize;
}

// Gives 0 for an unknown ID or before the first successful Write. A record override has no effect
// on it, as it reports where the bytes really are.
UInt32 SerializedFileWriter::GetLastObjectStart(SInt64 localID) const
{
    std::map<SInt64, UInt32>::const_iterator found = m_LastObjectStarts.find(localID);
    return found != m_LastObjectStarts.end() ? found->second : 0;
}

std::string SerializedFileWriter::ResourceImagePath(const std::string& path, ResourceImageGroupIndex index)
{
    static const char* const kExtensions[kResourceImageCount] = {".resG", ".res", ".resS"};
    return path + kExtensions[index];
}

bool SerializedFileWriter::SerializeObject(Object& object, const std::unordered_map<int, SInt64>& localIDs, std::vector<UInt8>& out,
                                           std::string* error) const
{
    // References are written as instance IDs and patched afterwards.
    const TransferInstructionFlags flags =
        static_cast<TransferInstructionFlags>(m_TransferFlags & ~static_cast<UInt32>(kFileLocalReferences | kByteSwap));
    // Byte swapping is chosen here by the template argument, which is why its flag is cleared
    // above.
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    if (m_BigEndian)
        StreamObject<true>(object, flags, bytes);
    else
        StreamObject<false>(object, flags, bytes);
    out.assign(bytes.begin(), bytes.end());

    TypeTree tree;
    // Uses the same flags as the streaming above, so that the tree describes exactly the bytes the
    // patcher is about to walk.
    GenerateTypeTree(object, &tree, flags);
    // A resolver set by the caller replaces the default one entirely, so MapReference entries are
    // not consulted then. In the default, a mapped reference wins over an object of this file with
    // the same instance ID, and an unknown ID gives the same (0, 0) as a null reference.
    ReferenceResolver resolver = m_Resolver;
    if (!resolver)
    {
        resolver = [this, &localIDs](int instanceID)
        {
            const auto mapped = m_MappedReferences.find(instanceID);
            if (mapped != m_MappedReferences.end())
                return mapped->second;
            const auto local = localIDs.find(instanceID);
            return LocalSerializedObjectIdentifier{0, local != localIDs.end() ? local->second : 0};
        };
    }
    ReferencePatcher patcher(out, m_BigEndian, resolver);
    size_t position = 0;
    // The walk must end exactly at the last byte. Bytes left over mean the tree and the stream
    // disagree, and words that are not references may have been patched, so the object is refused.
    if (!patcher.Walk(tree.Root(), position) || position != out.size())
    {
        if (error != nullptr)
            *error = std::string("the references of a ") + object.GetClassName() + " could not be located in its bytes";
        return false;
    }
    return true;
}

// Fields are written in file order, with version tests deciding which exist. The starts and sizes
// must be in the iteration order of m_Objects, as Write builds them. Count overrides replace the
// number alone; the records that follow stay as they are.
void SerializedFileWriter::BuildMetadata(std::vector<UInt8>& metadata, const std::map<SInt32, PendingType>& types,
                                         const std::vector<UInt32>& starts, const std::vector<UInt32>& sizes) const
{
    ByteWriter out{metadata, m_BigEndian};
    const int v = m_Version;
    if (v >= 7)
        out.PutString(m_EngineVersion);
    if (v >= 8)
        out.Put<SInt32>(m_TargetPlatform);

    if (v >= 13)
    {
        // The override changes this one byte. Whether trees follow still depends on m_TypeTrees,
        // so the two can be made to disagree.
        const UInt8 flag = m_Overrides.typeTreeFlag.value_or(m_TypeTrees ? 1 : 0);
        out.Put<UInt8>(flag);
        out.Put<SInt32>(m_Overrides.typeCount.value_or(static_cast<SInt32>(types.size())));
        for (const auto& entry : types)
        {
            out.Put<SInt32>(entry.first);
            // Negative type IDs carry a script hash before the type hash. A reader has to test the
            // sign as well, because the record has no other mark of the extra 16 bytes.
            if (entry.first < 0)
            {
                for (UInt32 word : entry.second.scriptID.hashData.u32)
                    out.Put<UInt32>(word);
            }
            for (UInt32 word : entry.second.oldTypeHash.hashData.u32)
                out.Put<UInt32>(word);
            if (m_TypeTrees)
                WriteTree(entry.second.tree, v, m_BigEndian, metadata);
        }
    }
    else
    {
        const SInt32 count = m_TypeTrees ? static_cast<SInt32>(types.size()) : 0;
        out.Put<SInt32>(m_Overrides.typeCount.value_or(count));
        if (m_TypeTrees)
        {
            for (const auto& entry : types)
            {
                out.Put<SInt32>(entry.first);
                WriteTree(entry.second.tree, v, m_BigEndian, metadata);
            }
        }
    }

    if (v >= 7 && v <= 13)
        out.Put<SInt32>(0);

    out.Put<SInt32>(m_Overrides.objectCount.value_or(static_cast<SInt32>(m_Objects.size())));
    size_t i = 0;
    for (const auto& entry : m_Objects)
    {
        const PendingObject& object = entry.second;
        if (v >= 14)
        {
            // Padding counts from the start of the metadata: at offset 29, three zeros move the ID
            // to 32. A record here is 24 bytes long, so just the first one can need padding.
            out.Align4(0);
            out.Put<SInt64>(entry.first);
        }
        else
            out.Put<SInt32>(static_cast<SInt32>(entry.first));
        out.Put<UInt32>(object.byteStart.value_or(starts[i]));
        out.Put<UInt32>(object.byteSize.value_or(sizes[i]));
        out.Put<SInt32>(object.typeID);
        out.Put<UInt16>(static_cast<UInt16>(object.classID));
        out.Put<SInt16>(object.scriptTypeIndex);
        ++i;
    }

    if (v >= 11)
    {
        out.Put<SInt32>(m_Overrides.scriptTypeCount.value_or(static_cast<SInt32>(m_ScriptTypes.size())));
        for (const LocalSerializedObjectIdentifier& script : m_ScriptTypes)
        {
            out.Put<SInt32>(script.localSerializedFileIndex);
            if (v >= 14)
            {
                // With no objects before it, the script list may start unaligned, and then the
                // padding falls between the file index and the ID.
                out.Align4(0);
                out.Put<SInt64>(script.localIdentifierInFile);
            }
            else
                out.Put<SInt32>(static_cast<SInt32>(script.localIdentifierInFile));
        }
    }

    out.Put<SInt32>(m_Overrides.externalCount.value_or(static_cast<SInt32>(m_Externals.size())));
    for (const FileIdentifier& external : m_Externals)
    {
        // Each part came in with a version: below 5 an external is its path alone, 5 adds the GUID
        // and type, and 6 puts a string in front.
        if (v >= 6)
            out.PutString("");
        if (v >= 5)
        {
            for (UInt32 word : external.guid.data)
                out.Put<UInt32>(word);
            out.Put<SInt32>(external.type);
        }
        out.PutString(external.pathName);
    }
    if (v >= 5)
        out.PutString("");
}

// Fails only while serializing an object, before out is touched, so on failure the caller's buffer
// and the values of the last successful Write stay as they were. The type map is copied so that
// generated types don't stay in the writer.
bool SerializedFileWriter::Write(std::vector<UInt8>& out, std::string* error) const
{
    const bool afterHeader = m_Version >= kFirstVersionWithMetadataAfterHeader;

    // Object bytes and types.
    std::map<SInt32, PendingType> types = m_Types;
    std::vector<std::vector<UInt8>> bytes;
    bytes.reserve(m_Objects.size());
    // A reference to an added object is written as its local ID: the lowest
    // one when the object was added under several.
    std::unordered_map<int, SInt64> localIDs;
    // The IDs are gathered before any object is streamed, so that an object can refer to one
    // written after it.
    for (const auto& entry : m_Objects)
    {
        if (entry.second.object != nullptr)
            localIDs.emplace(entry.second.object->GetInstanceID(), entry.first);
    }
    for (const auto& entry : m_Objects)
    {
        const PendingObject& object = entry.second;
        bytes.emplace_back();
        if (object.object == nullptr)
        {
            // Raw bytes go in unchanged: their byte order and references must already be right for
            // the file.
            bytes.back() = object.bytes;
            continue;
        }
        if (!SerializeObject(*object.object, localIDs, bytes.back(), error))
            return false;
        // Appended after the patching, since the object's tree doesn't describe these bytes;
        // references in them must already be resolved pairs.
        bytes.back().insert(bytes.back().end(), object.appended.begin(), object.appended.end());
        if (types.find(object.typeID) == types.end())
        {
            PendingType& type = types[object.typeID];
            type.hasTree = true;
            GenerateTypeTree(*object.object, &type.tree, m_TransferFlags);
        }
    }

    // Object placement: each start a multiple of 8 (absolute and from the data offset).
    std::vector<UInt32> starts;
    std::vector<UInt32> sizes;
    // Positions count from the data offset, or from the file start when the objects come before
    // the metadata. In the first case objects of 5 and 12 bytes get starts 0 and 8, and dataEnd is
    // 20.
    size_t position = afterHeader ? 0 : kSerializedFileHeaderSize;
    for (const std::vector<UInt8>& data : bytes)
    {
        position = AlignUp(position, 8);
        starts.push_back(static_cast<UInt32>(position));
        sizes.push_back(static_cast<UInt32>(data.size()));
        position += data.size();
    }
    const size_t dataEnd = position;

    std::vector<UInt8> metadata;
    BuildMetadata(metadata, types, starts, sizes);
    if (m_Overrides.truncateMetadata && *m_Overrides.truncateMetadata < metadata.size())
        metadata.resize(*m_Overrides.truncateMetadata);

    const UInt8 endianess = m_Overrides.endianness.value_or(m_BigEndian ? kSerializedFileBigEndian : kSerializedFileLittleEndian);
    out.assign(kSerializedFileHeaderSize, 0);
    UInt32 dataOffset = 0;
    UInt32 metadataSize = 0;
    if (afterHeader)
    {
        metadataSize = static_cast<UInt32>(metadata.size());
        out.insert(out.end(), metadata.begin(), metadata.end());
        // The offset is a multiple of 16, so starts that are multiples of 8 from it are also
        // multiples of 8 in the file. With 77 bytes of header and metadata, the data begins at 80.
        dataOffset = static_cast<UInt32>(AlignUp(out.size(), 16));
        out.resize(dataOffset, 0);
        out[16] = endianess;
    }
    size_t index = 0;
    m_LastObjectStarts.clear();
    for (const auto& entry : m_Objects)
    {
        // Starts ascend and don't overlap, so this resize can add zero padding but never cut bytes
        // off. For older versions dataOffset is 0 and the start is already absolute.
        const size_t at = dataOffset + starts[index];
        out.resize(at, 0);
        out.insert(out.end(), bytes[index].begin(), bytes[index].end());
        m_LastObjectStarts[entry.first] = static_cast<UInt32>(at);
        ++index;
    }
    if (afterHeader)
        out.resize(dataOffset + (afterHeader ? dataEnd : 0), 0);
    else
    {
        out.resize(std::max(out.size(), dataEnd), 0);
        // The endianness byte counts as part of the metadata here, so the block is exactly the
        // last metadataSize bytes of the file.
        metadataSize = static_cast<UInt32>(metadata.size() + 1);
        out.push_back(endianess);
        out.insert(out.end(), metadata.begin(), metadata.end());
    }
    m_LastDataOffset = dataOffset;

    PutBigEndian32(out, 0, m_Overrides.metadataSize.value_or(metadataSize));
    // Taken before the cut below, so a truncated file still states its full length: 200 bytes cut
    // to 50 say 200.
    PutBigEndian32(out, 4, m_Overrides.fileSize.value_or(static_cast<UInt32>(out.size())));
    PutBigEndian32(out, 8, m_Overrides.version.value_or(static_cast<UInt32>(m_Version)));
    PutBigEndian32(out, 12, m_Overrides.dataOffset.value_or(dataOffset));
    if (m_Overrides.truncateFile && *m_Overrides.truncateFile < out.size())
        out.resize(*m_Overrides.truncateFile);
    return true;
}

// The file is built in memory first, so an object that can't be written leaves the disk untouched.
// A later save error can leave the files saved before it in place.
bool SerializedFileWriter::WriteToFile(const std::string& path, std::string* error) const
{
    std::vector<UInt8> data;
    if (!Write(data, error))
        return false;
    auto save = [error](const std::string& target, const std::vector<UInt8>& bytes)
    {
        FILE* file = std::fopen(target.c_str(), "wb");
        const bool ok = file != nullptr && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
        // The close is checked too, since buffered bytes may reach the disk only then.
        if (file != nullptr && std::fclose(file) != 0)
            return false;
        if (!ok && error != nullptr)
            *error = "could not write " + target;
        return ok;
    };
    if (!save(path, data))
        return false;
    for (int i = 0; i < kResourceImageCount; ++i)
    {
        if (m_ResourceImages[i] && !save(ResourceImagePath(path, static_cast<ResourceImageGroupIndex>(i)), *m_ResourceImages[i]))
            return false;
    }
    return true;
}
