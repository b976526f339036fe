// The binary container game data reaches the player in: a big-endian header,
// a metadata block (engine version, target platform, type trees, the object
// table, script types, externals) and the objects' bytes. SerializedFile
// opens one through a block cache, parses header and metadata, and reads one
// object at a time into an already produced Object: streamed when the stored
// layout matches the class's, otherwise field by field against the stored
// type tree. Only reading exists.
//
// Everything in the header and the metadata comes from outside: every count,
// offset and size is checked against what remains (64-bit arithmetic) before
// it is used, and a file that does not add up is refused.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
class CacheReaderBase;

// A list of fixed blocks: growing it never moves an element already in it.
template <class T, size_t kBlockSize = 1024> class dynamic_block_vector
{
public:
    explicit dynamic_block_vector(MemLabelId label) : m_Label(label), m_Size(0) {}
    ~dynamic_block_vector() { clear_dealloc(); }
    dynamic_block_vector(const dynamic_block_vector&) = delete;
    dynamic_block_vector& operator=(const dynamic_block_vector&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T& operator[](size_t i) { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
    const T& operator[](size_t i) const { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
    T& back() { return (*this)[m_Size - 1]; }

    void push_back(const T& value)
    {
        grow_to(m_Size + 1);
        (*this)[m_Size - 1] = value;
    }
    // New elements are default constructed; shrinking resets the removed ones.
    void resize(size_t size)
    {
        if (size > m_Size)
            grow_to(size);
        else
        {
            for (size_t i = size; i < m_Size; ++i)
                (*this)[i] = T();
            m_Size = size;
        }
    }
    void clear_dealloc()
    {
        for (T* block : m_Blocks)
        {
            for (size_t i = 0; i < kBlockSize; ++i)
                block[i].~T();
            ORVIK_FREE(m_Label, block);
        }
        m_Blocks.clear_dealloc();
        m_Size = 0;
    }

private:
    void grow_to(size_t size)
    {
        while (m_Blocks.size() * kBlockSize < size)
        {
            T* block = static_cast<T*>(ORVIK_MALLOC_ALIGNED(m_Label, sizeof(T) * kBlockSize, alignof(T) > 16 ? alignof(T) : 16));
            for (size_t i = 0; i < kBlockSize; ++i)
                new (block + i) T();
            m_Blocks.push_back(block);
        }
        m_Size = size;
    }

    MemLabelId m_Label;
    size_t m_Size;
    dynamic_array<T*> m_Blocks;
};

class SerializedFile
{
public:
    struct ObjectInfo
    {
        // Including the data offset: relative to the start of the serialized file.
        UInt32 byteStart;
        UInt32 byteSize;
        SInt32 typeID;
        SInt16 classID;
        // Into the script types; -1 for none.
        SInt16 scriptTypeIndex;
    };

    class Type
    {
    public:
        enum
        {
            kNotCompared = -1,
            kEqual = 0,
            kNotEqual = 1,
        };

        Type() : m_OldType(nullptr), m_Equals(kNotCompared) {}
        ~Type();
        Type(const Type&) = delete;
        Type& operator=(const Type&) = delete;

        // Takes ownership of the tree (kMemTypeTree).
        void SetOldType(TypeTree* tree);
        void SetOldTypeHash(const Hash128& hash) { m_OldTypeHash = hash; }
        void SetScriptID(const Hash128& id) { m_ScriptID = id; }
        const TypeTree* GetOldType() const { return m_OldType; }
        const Hash128& GetOldTypeHash() const { return m_OldTypeHash; }
        const Hash128& GetScriptID() const { return m_ScriptID; }
        int GetEqualState() const { return m_Equals; }
        // kEqual when both trees exist and the stored one reads streamed.
        void CompareAgainstNewType(const TypeTree* newType);

        // The type record after its type ID; false when it does not fit.
        template <bool kSwap> bool ReadType(SInt32 typeID, bool hasTypeTree, int version, const UInt8*& cursor, const UInt8* end);

    private:
        Hash128 m_ScriptID;
        Hash128 m_OldTypeHash;
        TypeTree* m_OldType;
        int m_Equals;
    };

    typedef std::map<SInt32, Type> TypeMap;
    typedef std::pair<SInt64, ObjectInfo> ObjectEntry;
    typedef dynamic_array<ObjectEntry> ObjectMap;

    // Reference count 1; Release frees the file (it must live under kMemSerialization:
    // create it with ORVIK_NEW(SerializedFile, kMemSerialization)()).
    SerializedFile();

    // Opens the file at `path` through a FileCacherRead; readEnd -1 means the
    // end of the file. False when the header or the metadata is refused. The
    // file takes ownership of the group's resource images (created under
    // kMemResource) and deletes them with itself, also after a failed open.
    bool InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages, size_t cacheSize, size_t cacheCount,
                        TransferInstructionFlags options, SInt32 readOffset = 0, SInt32 readEnd = -1);
    bool FinalizeInit(TransferInstructionFlags options);
    bool ReadHeader();
    template <bool kSwap> bool ReadMetadata(int version, UInt32 dataOffset, const UInt8* data, size_t size, size_t dataEnd);

    // Reads the object's bytes into `object`, produced beforehand with `mode`.
    void ReadObject(SInt64 localID, ObjectCreationMode mode, bool isPersistent, const TypeTree** oldTypeTree, bool* didSafeRead,
                    Object& object);

    bool IsAvailable(SInt64 localID) const { return FindObject(localID) != nullptr; }
    // The record's fields; callers check IsAvailable first (an absent ID
    // gives class -1 and an empty range).
    int GetClassID(SInt64 localID) const
    {
        const ObjectInfo* info = FindObject(localID);
        return info != nullptr ? info->classID : -1;
    }
    UInt32 GetByteStart(SInt64 localID) const
    {
        const ObjectInfo* info = FindObject(localID);
        return info != nullptr ? info->byteStart : 0;
    }
    UInt32 GetByteSize(SInt64 localID) const
    {
        const ObjectInfo* info = FindObject(localID);
        return info != nullptr ? info->byteSize : 0;
    }
    // The stored type tree of the object's type, or null.
    const TypeTree* GetTypeTree(SInt64 localID) const;

    // Local IDs of the objects whose class is registered with a factory.
    void GetAllFileIDs(dynamic_array<SInt64>* out) const;
    void GetAllFileIDsUnchecked(dynamic_array<SInt64>* out) const;
    SInt64 GetHighestID() const { return m_Object.empty() ? 0 : m_Object.back().first; }
    bool GetProduceData(SInt64 localID, SInt32& classID, LocalSerializedObjectIdentifier& scriptReference, MemLabelId& label) const;

    void AddExternalRef(const FileIdentifier& identifier) { m_Externals.push_back(identifier); }
    const dynamic_block_vector<FileIdentifier>& GetExternalRefs() const { return m_Externals; }
    const dynamic_array<LocalSerializedObjectIdentifier>& GetScriptTypes() const { return m_ScriptTypes; }
    const TypeMap& GetTypes() const { return m_Type; }
    const ObjectMap& GetObjects() const { return m_Object; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    SInt32 GetTargetPlatform() const { return m_TargetPlatform; }
    bool IsBigEndian() const { return m_FileEndianess != 0; }
    TransferInstructionFlags GetOptions() const { return m_Options; }
    void SetIsCachedFileStream(bool cached) { m_IsCachedFileStream = cached ? 1 : 0; }
    bool IsCachedFileStream() const { return m_IsCachedFileStream != 0; }
    MemLabelId GetObjectMemLabel() const { return m_ObjectMemLabel; }
    CacheReaderBase* GetReader() const { return m_ReadFile; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImageGroup; }

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    void Release();

    // Only through Release.
    ~SerializedFile();

private:
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // The metadata block being read, checked against its end (SerializedFile.cpp).
    template <bool kSwap> struct MetadataCursor;
    // The parts of the metadata block, in the order they are stored.
    template <bool kSwap> bool ReadTargetPlatform(MetadataCursor<kSwap>& in);
    template <bool kSwap> bool ReadTypes(MetadataCursor<kSwap>& in, int version);
    template <bool kSwap> bool ReadObjects(MetadataCursor<kSwap>& in, int version, UInt32 dataOffset, size_t dataEnd);
    template <bool kSwap> bool ReadScriptTypes(MetadataCursor<kSwap>& in, int version);
    template <bool kSwap> bool ReadExternals(MetadataCursor<kSwap>& in, int version);

    const ObjectInfo* FindObject(SInt64 localID) const;
    void ReadMetadataBytes(UInt8* destination, size_t position, size_t size);
    bool ExtractLegacyScriptReferences();
    void PatchRemapDeprecatedClasses();
    void SetOptions(TransferInstructionFlags options);

    TypeMap m_Type;
    SInt32 m_ReadOffset;
    SInt32 m_ReadEndOffset;
    ObjectMap m_Object;
    UInt8 m_FileEndianess;
    UInt8 m_IsCachedFileStream;
    TransferInstructionFlags m_Options;
    UInt8 m_HasTypeTrees;
    SInt32 m_TargetPlatform;
    MemLabelId m_ObjectMemLabel;
    dynamic_array<LocalSerializedObjectIdentifier> m_ScriptTypes;
    dynamic_block_vector<FileIdentifier> m_Externals;
    CacheReaderBase* m_ReadFile;
    ResourceImageGroup m_ResourceImageGroup;
    std::atomic<SInt32> m_RefCount;
    // The table index FindObject found last: loads ask for the objects in
    // table order, several times each.
    mutable std::atomic<size_t> m_LastFoundObject{0};
};

inline bool HasScriptTypeIndex(int version)
{
    return version > 10;
}
inline bool HasTypeTreeHashes(int version)
{
    return version > 12;
}
inline bool IsTypeIDScript(SInt32 typeID)
{
    return typeID < 0;
}

// The class renames of old files: 241, 243, 245, 1012 → 240, 273, 272, 1011.
int RemapClassIDToNewClassID(int classID);
// 218 (Terrain) for local ID 12000 of the built-in default resources, else -1.
int RemapZeruVizorozudToBuiltinClassID(const FileIdentifier& file, SInt64 localID);
// True when the file begins with "%YAML 1.1" (not readable here).
bool IsSerializedFileTextFile(const std::string& path);
// Advances the cursor to the next multiple of 4 counted from `base` (at most to `end`).
void Read4Alignment(const UInt8* base, const UInt8*& cursor, const UInt8* end);
// Appends zero bytes up to the next multiple of 4.
void Write4Alignment(dynamic_array<UInt8>& data);
