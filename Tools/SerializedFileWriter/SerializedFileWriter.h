// Writes serialized files for tests, fuzz seeds and data folders: every
// version the player reads (0, 2 to 14), either byte order, with or without
// type trees, with script types, externals and resource images beside the
// file. Objects are given as engine Objects (streamed with the engine's
// writer; their references become (file index, local ID) pairs through a
// resolver) or as raw bytes with a class ID. Every header field, count and
// object range can be overridden to build malformed files on purpose.
//
// Layout choices (the reader does not depend on them; the golden files do):
// - versions 9 and above: header, metadata, zero padding up to a multiple of
//   16 (the data offset), then the objects; versions below 9: header (bytes
//   12 to 19 zero), the objects, then the endianness byte and the metadata;
// - each object starts at the next multiple of 8 (from the data offset, which
//   is a multiple of 16, or from the file start below version 9), with zero
//   padding; the file ends right after the last object's bytes (9 and above);
// - the word skipped by versions 7 to 13 is 0; the string before each
//   external (versions 6 and above) and the trailing string are empty.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Hash128.h"

class Object;

class SerializedFileWriter
{
public:
    // Instance ID → the pair written for a reference. The default resolver
    // gives (0, local ID) for objects added to this writer and (0, 0) otherwise.
    typedef std::function<LocalSerializedObjectIdentifier(int instanceID)> ReferenceResolver;

    enum
    {
        // Type ID of an object: its class ID.
        kTypeIDFromClassID = 0x7FFFFFFF,
    };

    // Deliberate malformations: a set field replaces what would be written.
    struct Overrides
    {
        std::optional<UInt32> metadataSize;
        std::optional<UInt32> fileSize;
        std::optional<UInt32> version;
        std::optional<UInt32> dataOffset;
        // Header byte 16 (versions 9 and above) or the byte before the
        // metadata (below 9).
        std::optional<UInt8> endianness;
        std::optional<SInt32> typeCount;
        std::optional<SInt32> objectCount;
        std::optional<SInt32> scriptTypeCount;
        std::optional<SInt32> externalCount;
        // Type-tree flag byte of versions 13 and above.
        std::optional<UInt8> typeTreeFlag;
        // Cuts the finished file to this many bytes.
        std::optional<size_t> truncateFile;
        // Cuts the metadata block (after it is laid out) to this many bytes;
        // the header's metadata size follows unless overridden too.
        std::optional<size_t> truncateMetadata;
    };

    // Version 0 or 2 to 14 (others are written as given, for refusal tests).
    // Type trees are written when `typeTrees` is set; below version 13 a file
    // has type trees exactly when it has types, so without them no type
    // records are written at all.
    explicit SerializedFileWriter(int version = 14, bool bigEndian = false, bool typeTrees = true);

    int GetVersion() const { return m_Version; }
    bool IsBigEndian() const { return m_BigEndian; }
    bool HasTypeTrees() const { return m_TypeTrees; }

    void SetEngineVersion(const std::string& version) { m_EngineVersion = version; }
    void SetTargetPlatform(SInt32 platform) { m_TargetPlatform = platform; }
    void SetReferenceResolver(const ReferenceResolver& resolver) { m_Resolver = resolver; }
    // Flags for the object transfers and generated trees (kSerializeGameRelease by default).
    void SetTransferFlags(TransferInstructionFlags flags) { m_TransferFlags = flags; }

    // Objects are written in ascending local-ID order whatever the order they
    // are added in; adding a local ID again replaces the earlier object.
    void AddObject(SInt64 localID, Object& object, SInt16 scriptTypeIndex = -1, SInt32 typeID = kTypeIDFromClassID);
    void AddRawObject(SInt64 localID, int classID, const std::vector<UInt8>& bytes, SInt32 typeID = kTypeIDFromClassID,
                      SInt16 scriptTypeIndex = -1);
    // Bytes written right after an added object's own (a script's fields,
    // which the builder cannot stream without the scripting runtime).
    void AppendObjectBytes(SInt64 localID, const std::vector<UInt8>& bytes) { m_Objects[localID].appended = bytes; }
    // Sets the record of a type (a copy of the tree is kept; null for none).
    // Types of added objects get a record of their own, with the object's
    // generated tree, unless one was set.
    void SetType(SInt32 typeID, const TypeTree* tree, const Hash128& oldTypeHash = Hash128(), const Hash128& scriptID = Hash128());
    // Returns the script type index.
    int AddScriptType(const LocalSerializedObjectIdentifier& script);
    // Returns the external's local file index (its position plus one).
    int AddExternal(const FileIdentifier& external);
    // Without a resolver of the caller's: references holding this instance ID
    // are written as the given object of the given file (an external's index).
    void MapReference(int instanceID, int fileIndex, SInt64 localID) { m_MappedReferences[instanceID] = {fileIndex, localID}; }
    // Bytes written beside the file: ".resG", ".res" or ".resS" by index.
    void SetResourceImage(ResourceImageGroupIndex index, const std::vector<UInt8>& bytes);

    // Writes the record's byte start (relative to the data offset, as stored)
    // and byte size as given.
    void OverrideObjectRecord(SInt64 localID, std::optional<UInt32> byteStart, std::optional<UInt32> byteSize);
    Overrides& GetOverrides() { return m_Overrides; }

    // The file's bytes. False (with the reason) when an object cannot be written.
    bool Write(std::vector<UInt8>& out, std::string* error = nullptr) const;
    // The file and its resource images ("<path>.resS" ...).
    bool WriteToFile(const std::string& path, std::string* error = nullptr) const;
    static std::string ResourceImagePath(const std::string& path, ResourceImageGroupIndex index);

    // The data offset of the last Write (versions 9 and above; 0 below).
    UInt32 GetLastDataOffset() const { return m_LastDataOffset; }
    // Where an object's bytes start in the file written last (absolute).
    UInt32 GetLastObjectStart(SInt64 localID) const;

private:
    struct PendingObject
    {
        SInt32 classID = 0;
        SInt32 typeID = 0;
        SInt16 scriptTypeIndex = -1;
        Object* object = nullptr;
        std::vector<UInt8> bytes;
        std::vector<UInt8> appended;
        std::optional<UInt32> byteStart;
        std::optional<UInt32> byteSize;
    };
    struct PendingType
    {
        bool hasTree = false;
        TypeTree tree;
        Hash128 oldTypeHash;
        Hash128 scriptID;
    };

    bool SerializeObject(Object& object, const std::unordered_map<int, SInt64>& localIDs, std::vector<UInt8>& out,
                         std::string* error) const;
    void BuildMetadata(std::vector<UInt8>& metadata, const std::map<SInt32, PendingType>& types, const std::vector<UInt32>& starts,
                       const std::vector<UInt32>& sizes) const;

    int m_Version;
    bool m_BigEndian;
    bool m_TypeTrees;
    std::string m_EngineVersion;
    SInt32 m_TargetPlatform;
    TransferInstructionFlags m_TransferFlags;
    ReferenceResolver m_Resolver;
    std::map<SInt64, PendingObject> m_Objects;
    std::map<SInt32, PendingType> m_Types;
    std::vector<LocalSerializedObjectIdentifier> m_ScriptTypes;
    std::vector<FileIdentifier> m_Externals;
    std::map<int, LocalSerializedObjectIdentifier> m_MappedReferences;
    std::optional<std::vector<UInt8>> m_ResourceImages[kResourceImageCount];
    Overrides m_Overrides;
    mutable UInt32 m_LastDataOffset = 0;
    mutable std::map<SInt64, UInt32> m_LastObjectStarts;
};

// Legacy (nested) type-tree encoding of the given format version, as
// versions 0 to 9 and 11 store it.
void WriteLegacyTypeTree(const TypeTree& tree, int formatVersion, bool swap, std::vector<UInt8>& out);
