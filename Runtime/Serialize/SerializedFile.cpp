/*
 * Turns a stored file into lookup tables and then fills objects from them on request.
 * InitializeRead opens the reader and calls ReadHeader, which checks the fixed header, loads the
 * metadata block into memory and lets ReadMetadata<kSwap> parse it in stored order through one
 * bounds-checked cursor. Two passes then rework the object table: older versions get their script
 * references dug out of the object bytes, and renamed classes get their new IDs. ReadObject
 * depends on the state this leaves behind: the sorted object table, the types by ID, the byte
 * order and the read offset. Until ReadHeader has returned true the tables may be partly filled.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kScriptExtractionFailure = "Script extraction failure";

// Assembles the value byte by byte, so the result is the same on a host of either byte order: 00
// 00 10 00 gives 4096. The casts come before the shifts because a UInt8 would otherwise be
// promoted to a signed int, which a top byte of 0x80 or more overflows.
UInt32 ReadBigEndian32(const UInt8* p)
{
    return (static_cast<UInt32>(p[0]) << 24) | (static_cast<UInt32>(p[1]) << 16) | (static_cast<UInt32>(p[2]) << 8) | p[3];
}
} // namespace

// Reads the metadata block from memory. Every read is checked against the
// end of the block; the first that does not fit fails the cursor for good.
template <bool kSwap> struct SerializedFile::MetadataCursor
{
    // Alignment is counted from here, so it must be the start of the metadata block wherever Align
    // is used.
    const UInt8* base;
    const UInt8* cursor;
    const UInt8* end;
    bool ok;

    MetadataCursor(const UInt8* data, size_t size) : base(data), cursor(data), end(data + size), ok(true) {}

    // Gives 0 once a read has failed, so a size derived from it cannot come from a stale cursor.
    size_t Remaining() const { return ok ? static_cast<size_t>(end - cursor) : 0; }

    template <class T> bool Read(T& value)
    {
        // Compares the bytes left instead of forming cursor + sizeof(T), which could point past
        // the block. The return value is that of the assignment, hence false.
        if (!ok || static_cast<size_t>(end - cursor) < sizeof(T))
            return ok = false;
        // Fields follow strings of any length, so the cursor may be unaligned for T; memcpy copes
        // with that where a cast pointer would not.
        std::memcpy(&value, cursor, sizeof(T));
        cursor += sizeof(T);
        if constexpr (kSwap)
            SwapEndianBytes(value);
        return true;
    }
    bool Skip(size_t bytes)
    {
        if (!ok || static_cast<size_t>(end - cursor) < bytes)
            return ok = false;
        cursor += bytes;
        return true;
    }
    // A string must end with its zero byte inside the block.
    bool ReadString(OrvikStr& text)
    {
        // The :: is needed because this member hides the free function of the same name. The
        // cursor goes in with its end, so the text is read from where the last read stopped.
        if (!ok || !::ReadString(text, cursor, end))
            return ok = false;
        return true;
    }
    bool ReadHash(Hash128& hash)
    {
        // Read word by word, so in a swapped file the bytes are reversed within a word while the
        // words keep their order.
        for (UInt32& word : hash.hashData.u32)
        {
            if (!Read(word))
                return false;
        }
        return true;
    }
    void Align()
    {
        if (ok)
            Read4Alignment(base, cursor, end);
    }
    // Whether `count` records of at least `minBytes` each can still follow.
    bool CountFits(SInt32 count, size_t minBytes)
    {
        // The sign is tested before the cast, which would turn a negative count into a huge one.
        // The product is taken in 64 bits and cannot wrap for the small record sizes used here:
        // 100 records of 20 bytes need 2000 bytes left. Checking this up front keeps a corrupt
        // count from driving a long loop or a large reservation.
        if (!ok || count < 0 || static_cast<UInt64>(count) * minBytes > Remaining())
            return ok = false;
        return true;
    }
};

namespace
{
// The parameters come as expected, then read; both messages print them the other way round. The
// mismatch is only logged, and the caller carries on with the object as it was read.
void OutOfBoundsReadingError(int classID, UInt64 expected, UInt64 read)
{
    if (classID == CLASS_ZeruVizorozud)
        ErrorStringMsg("A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\nDid "
                       "you #ifdef ORVIK_EDITOR a section of your serialized properties in any of your scripts?",
                       static_cast<int>(read), static_cast<int>(expected));
    else
        ErrorStringMsg("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                       Object::ClassIDToString(classID), static_cast<int>(read), static_cast<int>(expected));
}

// A version with a line break is judged by the part after the first break alone, which must equal
// the asset bundle version number; the text before it may be anything. Without a break the whole
// string must equal the expected engine version.
bool EngineVersionMatches(const OrvikStr& version)
{
    const size_t newline = version.find('\n');
    if (newline != OrvikStr::npos)
        return version.compare(newline + 1, OrvikStr::npos, kAssetBundleVersionNumber) == 0;
    return version == kExpectedEngineVersion;
}
} // namespace

// ---------------------------------------------------------------------------
// Types

SerializedFile::Type::~Type()
{
    if (m_OldType != nullptr)
        ORVIK_DELETE(m_OldType, kMemTypeTree);
}

// A tree already held is deleted first, so when a type ID occurs twice in the metadata the later
// tree wins and the earlier one does not leak. The argument must therefore not be the tree already
// held.
void SerializedFile::Type::SetOldType(TypeTree* tree)
{
    if (m_OldType != nullptr)
        ORVIK_DELETE(m_OldType, kMemTypeTree);
    m_OldType = tree;
}

// Settles the state for good: a missing tree on either side counts as kNotEqual, and nothing here
// goes back to kNotCompared. Neither tree is changed and the new one is not kept, so the caller
// may destroy it afterwards.
void SerializedFile::Type::CompareAgainstNewType(const TypeTree* newType)
{
    if (m_OldType != nullptr && newType != nullptr && IsStreamedBinaryCompatible(m_OldType->Root(), newType->Root()))
        m_Equals = kEqual;
    else
        m_Equals = kNotEqual;
}

template <bool kSwap>
bool SerializedFile::Type::ReadType(SInt32 typeID, bool hasTypeTree, int version, const UInt8*& cursor, const UInt8* end)
{
    // This cursor takes the middle of the block as its base. Align would count from the wrong
    // place here, so it must not be used in this method.
    MetadataCursor<kSwap> in(cursor, static_cast<size_t>(end - cursor));
    // The record is the script ID (negative type IDs only), then the layout hash (versions above
    // 12), then the tree if the file has type trees. Testing in another order would shift all that
    // follows.
    if (IsTypeIDScript(typeID) && !in.ReadHash(m_ScriptID))
        return false;
    if (HasTypeTreeHashes(version) && !in.ReadHash(m_OldTypeHash))
        return false;
    // Moves the caller's cursor past the hashes; ReadTypeTree goes on from there through the same
    // reference. The caller's ok flag is not touched, so a false result has to be passed up.
    cursor = in.cursor;
    if (!hasTypeTree)
        return true;
    TypeTree* tree = ORVIK_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    // The tree belongs to this method until SetOldType takes it, so a failed parse must delete it
    // here.
    if (!ReadTypeTree(*tree, cursor, end, version, kSwap))
    {
        ORVIK_DELETE(tree, kMemTypeTree);
        return false;
    }
    SetOldType(tree);
    return true;
}

// ---------------------------------------------------------------------------
// Opening

SerializedFile::SerializedFile()
    : m_ReadOffset(0), m_ReadEndOffset(0), m_Object(kMemSerialization), m_FileEndianess(0), m_IsCachedFileStream(0),
      m_Options(kSerializeGameRelease), m_HasTypeTrees(0), m_TargetPlatform(kBuildNoTargetPlatform), m_ObjectMemLabel(kMemBaseObject),
      m_ScriptTypes(kMemDynamicArray), m_Externals(kMemSerialization), m_ReadFile(nullptr), m_RefCount(1)
{
}

SerializedFile::~SerializedFile()
{
    if (m_ReadFile != nullptr)
        ORVIK_DELETE(m_ReadFile, kMemFile);
    for (ResourceImage*& image : m_ResourceImageGroup.resourceImages)
    {
        if (image != nullptr)
            ORVIK_DELETE(image, kMemResource);
    }
}

void SerializedFile::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes what other threads wrote before their Release visible before
    // the destructor runs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        SerializedFile* self = this;
        ORVIK_DELETE(self, kMemSerialization);
    }
}

// The byte order set here is provisional: ReadHeader replaces it with the one the file states. It
// stays in force only where no header is read, as in FinalizeInit without a reader.
void SerializedFile::SetOptions(TransferInstructionFlags options)
{
    m_Options = options | kSerializeGameRelease;
    m_FileEndianess = (options & kByteSwap) != 0 ? kSerializedFileBigEndian : kSerializedFileLittleEndian;
}

bool SerializedFile::InitializeRead(const std::string& path, const ResourceImageGroup& resourceImages, size_t cacheSize, size_t cacheCount,
                                    TransferInstructionFlags options, SInt32 readOffset, SInt32 readEnd)
{
    // Taken over before the first return, so that the destructor deletes the images after a failed
    // open too.
    m_ResourceImageGroup = resourceImages;
    if (cacheSize == 0 || readOffset < 0)
        return false;
    m_ReadOffset = readOffset;
    m_ReadFile = ORVIK_NEW(FileCacherRead, kMemFile)(path, cacheSize, cacheCount);
    const size_t length = m_ReadFile->GetFileLength();
    if (readEnd == -1)
    {
        // Read positions are 32-bit: a longer file cannot be addressed.
        if (length > static_cast<size_t>(INT32_MAX))
            return false;
        readEnd = static_cast<SInt32>(length);
    }
    else if (readEnd < 0 || static_cast<size_t>(readEnd) > length)
        return false;
    // An end lying before readOffset is not caught here; ReadHeader refuses it, since the header
    // then does not fit between the two.
    m_ReadEndOffset = readEnd;
    SetOptions(options);
    return ReadHeader();
}

// Without a reader there is nothing to parse and the call succeeds. With one, the header and
// metadata are parsed again under the new options.
bool SerializedFile::FinalizeInit(TransferInstructionFlags options)
{
    SetOptions(options);
    return m_ReadFile == nullptr || ReadHeader();
}

bool SerializedFile::ReadHeader()
{
    // Emptied first so that ReadHeader can run again on the same file. Leftover objects would make
    // ReadObjects refuse the table, because the first ID would not be above the last one held.
    // Pointers to records or type trees handed out earlier do not survive this.
    m_Type.clear();
    m_Object.clear();
    m_ScriptTypes.clear();
    m_Externals.resize(0);

    if (m_ReadEndOffset < static_cast<SInt32>(kSerializedFileHeaderSize) ||
        static_cast<SInt64>(m_ReadOffset) + kSerializedFileHeaderSize > m_ReadEndOffset)
        return false;
    UInt8 header[kSerializedFileHeaderSize];
    ReadFileCache(*m_ReadFile, header, static_cast<size_t>(m_ReadOffset), sizeof(header));
    const UInt32 metadataSize = ReadBigEndian32(header);
    const UInt32 fileSize = ReadBigEndian32(header + 4);
    const UInt32 version = ReadBigEndian32(header + 8);
    UInt32 dataOffset = ReadBigEndian32(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version == 1 || version > kCurrentSerializedFileVersion)
        return false;

    // The stored size counts from m_ReadOffset, not from the start of the opened file. The sum is
    // taken in 64 bits so that a size near 4 GB cannot wrap round to a small end.
    const UInt64 fileEnd = static_cast<UInt64>(m_ReadOffset) + fileSize;
    if (fileEnd > static_cast<UInt64>(m_ReadEndOffset))
        return false;

    UInt8 endianess;
    UInt64 metadataStart;
    UInt64 metadataBytes;
    UInt64 dataEnd;
    // Newer files place the metadata right behind the header, with the byte order in header byte
    // 16. Older ones keep it at the tail, led by its own byte-order byte.
    if (version >= kFirstVersionWithMetadataAfterHeader)
    {
        // A metadata block reaching past the file is refused as well.
        if (dataOffset > fileSize || kSerializedFileHeaderSize + static_cast<UInt64>(metadataSize) > fileSize)
            return false;
        endianess = header[16];
        metadataStart = kSerializedFileHeaderSize;
        metadataBytes = metadataSize;
        dataEnd = fileSize;
    }
    else
    {
        if (metadataSize == 0 || fileSize < metadataSize)
            return false;
        // With a file size of 1000 and a metadata size of 200, the byte order is at 800, the
        // metadata fills the 199 bytes from 801, and objects must end by 800. The test above for a
        // size of 0 keeps the subtraction of that one byte from wrapping.
        metadataStart = fileSize - metadataSize;
        ReadFileCache(*m_ReadFile, &endianess, static_cast<size_t>(m_ReadOffset + metadataStart), 1);
        metadataStart += 1;
        metadataBytes = metadataSize - 1;
        // Object positions in these files already count from the start of the file, so nothing may
        // be added to them in ReadObjects.
        dataOffset = 0;
        dataEnd = fileSize - metadataSize;
    }
    if (endianess > kSerializedFileBigEndian)
        return false;
    m_FileEndianess = endianess;

    // Bounded by the file size checked above.
    UInt8* metadata = static_cast<UInt8*>(ORVIK_MALLOC(kMemSerialization, metadataBytes != 0 ? metadataBytes : 1));
    if (metadataBytes != 0)
        ReadMetadataBytes(metadata, static_cast<size_t>(m_ReadOffset + metadataStart), static_cast<size_t>(metadataBytes));
    // The byte order is chosen once here and compiled into the parser. The block can be freed
    // straight afterwards because the tables hold copies of the values and no pointers into it are
    // stored by the readers here.
    bool ok = endianess == kSerializedFileBigEndian
                  ? ReadMetadata<true>(static_cast<int>(version), dataOffset, metadata, static_cast<size_t>(metadataBytes), dataEnd)
                  : ReadMetadata<false>(static_cast<int>(version), dataOffset, metadata, static_cast<size_t>(metadataBytes), dataEnd);
    ORVIK_FREE(kMemSerialization, metadata);

    // This must come before the class remapping, which recognises terrain scripts by the script
    // references filled in here.
    if (ok && !HasScriptTypeIndex(static_cast<int>(version)))
        ok = ExtractLegacyScriptReferences();
    if (ok)
        PatchRemapDeprecatedClasses();
    return ok;
}

// The metadata of a large file spans thousands of cache blocks: the whole
// blocks inside it are read at once, past the cache, and only the partial
// blocks at its two ends go through the cache.
void SerializedFile::ReadMetadataBytes(UInt8* destination, size_t position, size_t size)
{
    const size_t blockSize = m_ReadFile->GetCacheSize();
    // Example with blocks of 100, position 250 and size 900: the whole blocks run from 300 to
    // 1100, so 50 bytes go through the cache, 800 are read directly and the last 50 go through the
    // cache again, landing at destination offsets 0, 50 and 850.
    const size_t firstWhole = blockSize != 0 ? (position + blockSize - 1) / blockSize * blockSize : 0;
    const size_t endWhole = blockSize != 0 ? (position + size) / blockSize * blockSize : 0;
    // The first test also keeps the subtraction after it from wrapping. Fewer than four whole
    // blocks, or a last block that would reach past the file, go entirely through the cache.
    if (endWhole <= firstWhole || endWhole - firstWhole < 4 * blockSize || endWhole > m_ReadFile->GetFileLength())
    {
        ReadFileCache(*m_ReadFile, destination, position, size);
        return;
    }
    ReadFileCache(*m_ReadFile, destination, position, firstWhole - position);
    m_ReadFile->DirectRead(destination + (firstWhole - position), firstWhole, endWhole - firstWhole);
    ReadFileCache(*m_ReadFile, destination + (endWhole - position), endWhole, position + size - endWhole);
}

// The parts have no offsets of their own: one starts where the one before it stopped. A part read
// wrongly or left out makes everything after it garbage.
template <bool kSwap> bool SerializedFile::ReadMetadata(int version, UInt32 dataOffset, const UInt8* data, size_t size, size_t dataEnd)
{
    MetadataCursor<kSwap> in(data, size);

    OrvikStr engineVersion;
    if (version >= 7 && !in.ReadString(engineVersion))
        return false;
    if (version >= 8 && !ReadTargetPlatform(in))
        return false;
    if (!ReadTypes(in, version))
        return false;
    // These versions hold four bytes here that are not used; without the skip they would be taken
    // for the object count.
    if (version >= 7 && version <= 13 && !in.Skip(4))
        return false;
    if (!ReadObjects(in, version, dataOffset, dataEnd))
        return false;

    // Without type trees ReadObject has no stored layout to fall back on, so the bytes must come
    // from a matching engine version. Files with type trees, without objects or flagged as
    // built-in resources are exempt. The test needs the results of ReadTypes and ReadObjects,
    // hence its place.
    if (!m_Object.empty() && m_HasTypeTrees == 0 && (m_Options & kIsBuiltinResourcesFile) == 0 && !EngineVersionMatches(engineVersion))
    {
        ErrorStringMsg("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                       m_ReadFile != nullptr ? m_ReadFile->GetPathName().c_str() : "", kExpectedEngineVersion, engineVersion.c_str());
        return false;
    }

    if (HasScriptTypeIndex(version) && !ReadScriptTypes(in, version))
        return false;
    if (!ReadExternals(in, version))
        return false;

    // The string has to end inside the block, but its text is dropped. Bytes left over after it
    // are not treated as an error.
    if (version >= 5)
    {
        OrvikStr trailing;
        if (!in.ReadString(trailing))
            return false;
    }
    return in.ok;
}

template <bool kSwap> bool SerializedFile::ReadTargetPlatform(MetadataCursor<kSwap>& in)
{
    if (!in.Read(m_TargetPlatform))
        return false;
    if (!IsAcceptedTargetPlatform(m_TargetPlatform))
    {
        ErrorStringMsg("The file can not be loaded because it was created for another build target that is not compatible with this "
                       "platform.\nPlease make sure to build asset bundles using the build target platform that it is used by.\nFile's "
                       "Build target is: %d\n",
                       m_TargetPlatform);
        return false;
    }
    return true;
}

template <bool kSwap> bool SerializedFile::ReadTypes(MetadataCursor<kSwap>& in, int version)
{
    SInt32 typeCount = 0;
    if (version >= 13)
    {
        // The smallest record is a type ID and the layout hash, which these versions always store;
        // script IDs and trees come on top.
        if (!in.Read(m_HasTypeTrees) || !in.Read(typeCount) || !in.CountFits(typeCount, sizeof(SInt32) + sizeof(Hash128)))
            return false;
        for (SInt32 i = 0; i < typeCount; ++i)
        {
            SInt32 typeID;
            if (!in.Read(typeID))
                return false;
            // operator[] creates the entry in place, as Type cannot be copied. The cursor is
            // passed by reference, so the next record starts where this one ended.
            if (!m_Type[typeID].ReadType<kSwap>(typeID, m_HasTypeTrees != 0, version, in.cursor, in.end))
                return false;
        }
        return true;
    }

    // Older files: each record is a class ID and its tree; a file with types has type trees.
    if (!in.Read(typeCount) || !in.CountFits(typeCount, sizeof(SInt32) + 1))
        return false;
    m_HasTypeTrees = typeCount > 0 ? 1 : 0;
    for (SInt32 i = 0; i < typeCount; ++i)
    {
        SInt32 classID;
        if (!in.Read(classID))
            return false;
        TypeTree* tree = ORVIK_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
        if (!ReadTypeTree(*tree, in.cursor, in.end, version, kSwap))
        {
            ORVIK_DELETE(tree, kMemTypeTree);
            return false;
        }
        m_Type[classID].SetOldType(tree);
    }
    return true;
}

template <bool kSwap> bool SerializedFile::ReadObjects(MetadataCursor<kSwap>& in, int version, UInt32 dataOffset, size_t dataEnd)
{
    // The byte range is checked in 64 bits so that it cannot wrap.
    SInt32 objectCount;
    // The 16 bytes are start, size and type ID at 4 each, plus class ID and script index at 2
    // each. With the local ID a record takes 24 or 20 bytes; padding is left out, as this is a
    // lower bound.
    const size_t recordSize = (version >= 14 ? sizeof(SInt64) : sizeof(SInt32)) + 16;
    if (!in.Read(objectCount) || !in.CountFits(objectCount, recordSize))
        return false;
    // Records are shorter than entries below version 14: reserve no more than the bytes back.
    m_Object.reserve(std::min(static_cast<size_t>(objectCount), in.Remaining() / sizeof(ObjectEntry)));
    for (SInt32 i = 0; i < objectCount; ++i)
    {
        SInt64 localID;
        if (version >= 14)
        {
            // The strings and type trees before the table can end at any offset, while records
            // with 64-bit IDs start at a multiple of 4 from the block's start.
            in.Align();
            if (!in.Read(localID))
                return false;
        }
        else
        {
            SInt32 shortID;
            if (!in.Read(shortID))
                return false;
            localID = shortID;
        }
        ObjectInfo info;
        UInt16 classID;
        if (!in.Read(info.byteStart) || !in.Read(info.byteSize) || !in.Read(info.typeID) || !in.Read(classID) ||
            !in.Read(info.scriptTypeIndex))
            return false;
        info.classID = static_cast<SInt16>(classID);
        // The two bytes are read in old versions as well, to keep the record length, but hold no
        // script index there. ExtractLegacyScriptReferences sets it later for script behaviours.
        if (!HasScriptTypeIndex(version))
            info.scriptTypeIndex = -1;
        const UInt64 start = static_cast<UInt64>(info.byteStart) + dataOffset;
        // With a stored start of 100, a data offset of 4096 and a size of 50, the object spans
        // 4196 to 4246 and dataEnd must be at least 4246. The 31-bit limits keep positions within
        // what the reader can address.
        if (start > static_cast<UInt64>(INT32_MAX) || info.byteSize > static_cast<UInt32>(INT32_MAX) || start + info.byteSize > dataEnd)
            return false;
        info.byteStart = static_cast<UInt32>(start);
        // Objects are found by binary search: a table out of order (or with
        // an ID twice) would hide objects it lists, so it is refused.
        if (!m_Object.empty() && m_Object.back().first >= localID)
            return false;
        m_Object.push_back(ObjectEntry(localID, info));
    }
    return true;
}

template <bool kSwap> bool SerializedFile::ReadScriptTypes(MetadataCursor<kSwap>& in, int version)
{
    SInt32 scriptCount;
    // An entry is a 4-byte file index with an 8-byte or, below version 14, a 4-byte local ID.
    if (!in.Read(scriptCount) || !in.CountFits(scriptCount, version >= 14 ? 12 : 8))
        return false;
    for (SInt32 i = 0; i < scriptCount; ++i)
    {
        m_ScriptTypes.push_back(LocalSerializedObjectIdentifier());
        LocalSerializedObjectIdentifier& script = m_ScriptTypes.back();
        if (!in.Read(script.localSerializedFileIndex))
            return false;
        if (version >= 14)
        {
            in.Align();
            if (!in.Read(script.localIdentifierInFile))
                return false;
        }
        else
        {
            SInt32 shortID;
            if (!in.Read(shortID))
                return false;
            script.localIdentifierInFile = shortID;
        }
    }
    // An index that names no script type is corrupt.
    for (const ObjectEntry& entry : m_Object)
    {
        // With no script types at all, -1 is the one value that passes. The objects must have been
        // read before this.
        if (entry.second.scriptTypeIndex < -1 || entry.second.scriptTypeIndex >= scriptCount)
            return false;
    }
    return true;
}

template <bool kSwap> bool SerializedFile::ReadExternals(MetadataCursor<kSwap>& in, int version)
{
    SInt32 externalCount;
    // The shortest record from version 6 on is 1 + 16 + 4 + 1 bytes: an empty string's zero byte,
    // the GUID, the type and an empty path. Version 5 lacks the first string, and older files
    // store just the path.
    const size_t externalSize = version >= 6 ? 22 : version >= 5 ? 21 : 1;
    if (!in.Read(externalCount) || !in.CountFits(externalCount, externalSize))
        return false;
    // Entries are added as their records are read: an entry is larger than
    // the shortest record, so the count alone does not size the table.
    for (SInt32 i = 0; i < externalCount; ++i)
    {
        m_Externals.push_back(FileIdentifier());
        FileIdentifier& external = m_Externals.back();
        OrvikStr text;
        // This first string is stepped over and not kept; the same variable then receives the
        // path.
        if (version >= 6 && !in.ReadString(text))
            return false;
        if (version >= 5)
        {
            for (UInt32& word : external.guid.data)
            {
                if (!in.Read(word))
                    return false;
            }
            if (!in.Read(external.type))
                return false;
        }
        if (!in.ReadString(text))
            return false;
        external.pathName.assign(text.c_str(), text.size());
    }
    return true;
}

// The header declares the template without its body, so both forms are instantiated here for
// callers in other source files.
template bool SerializedFile::ReadMetadata<false>(int, UInt32, const UInt8*, size_t, size_t);
template bool SerializedFile::ReadMetadata<true>(int, UInt32, const UInt8*, size_t, size_t);

// Old files store no script index per object. The reference is read from the object's own bytes
// instead, at the offset of its m_Script field, which is found by adding up the sizes of the
// fields before it in the stored type tree. One script entry is added per behaviour, with no
// merging of equal ones, and one failure refuses the whole file.
bool SerializedFile::ExtractLegacyScriptReferences()
{
    for (ObjectEntry& entry : m_Object)
    {
        ObjectInfo& info = entry.second;
        if (info.classID != CLASS_ZeruVizorozud)
            continue;
        TypeMap::const_iterator type = m_Type.find(info.typeID);
        // Without a stored tree the field cannot be located. The size limit keeps the new index
        // within the SInt16 that holds it.
        if (type == m_Type.end() || type->second.GetOldType() == nullptr || m_ScriptTypes.size() >= static_cast<size_t>(INT16_MAX))
        {
            ErrorString(kScriptExtractionFailure);
            return false;
        }
        info.scriptTypeIndex = static_cast<SInt16>(m_ScriptTypes.size());
        m_ScriptTypes.push_back(LocalSerializedObjectIdentifier{-1, 0});

        UInt64 offset = 0;
        bool found = false;
        for (TypeTreeIterator child = type->second.GetOldType()->Root().Children(); !child.IsNull(); child = child.Next())
        {
            if (std::strcmp(child.Name(), "m_Script") == 0)
            {
                found = true;
                break;
            }
            const TypeTreeEntry& node = *child.GetNode();
            // A negative size gives no fixed offset for the fields behind it, so the walk ends and
            // the object is reported as a failure.
            if (node.m_ByteSize < 0)
                break;
            offset += static_cast<UInt64>(node.m_ByteSize);
            // Alignment applies after the field: a 1-byte field with this flag moves the offset
            // from 0 to 1 and then to 4.
            if (node.m_MetaFlag & kMetaAlignAfter)
                offset = (offset + 3) & ~static_cast<UInt64>(3);
        }
        // The reference must lie inside the object's bytes.
        if (!found || offset + 8 > info.byteSize)
        {
            ErrorString(kScriptExtractionFailure);
            return false;
        }
        SInt32 words[2];
        // Three parts make the position: where the serialized file starts, where the object starts
        // in it (data offset included) and where the field lies in the object.
        ReadFileCache(*m_ReadFile, words, static_cast<size_t>(m_ReadOffset + info.byteStart + offset), sizeof(words));
        // These bytes come straight from the reader and not through MetadataCursor, so they must
        // be swapped by hand.
        if (m_FileEndianess == kSerializedFileBigEndian)
        {
            SwapEndianBytes(words[0]);
            SwapEndianBytes(words[1]);
        }
        m_ScriptTypes.back() = LocalSerializedObjectIdentifier{words[0], static_cast<SInt64>(words[1])};
    }
    return true;
}

void SerializedFile::PatchRemapDeprecatedClasses()
{
    for (ObjectEntry& entry : m_Object)
    {
        ObjectInfo& info = entry.second;
        if (info.classID == CLASS_ZeruVizorozud && info.scriptTypeIndex >= 0 &&
            static_cast<size_t>(info.scriptTypeIndex) < m_ScriptTypes.size())
        {
            const LocalSerializedObjectIdentifier& script = m_ScriptTypes[static_cast<size_t>(info.scriptTypeIndex)];
            const SInt32 fileIndex = script.localSerializedFileIndex;
            // File indices count from 1 here: index 1 is m_Externals[0], and 0 or less names no
            // external file.
            if (fileIndex > 0 && static_cast<size_t>(fileIndex) <= m_Externals.size() &&
                RemapZeruVizorozudToBuiltinClassID(m_Externals[static_cast<size_t>(fileIndex - 1)], script.localIdentifierInFile) ==
                    CLASS_Terrain)
            {
                // The class changes but typeID stays, so the object still finds the tree it was
                // stored with. Because that ID then differs from the new class, ReadObject makes
                // no comparison and reads field by field if a tree is stored. The same holds for
                // the renames below.
                info.classID = CLASS_Terrain;
                info.scriptTypeIndex = -1;
            }
        }
        info.classID = static_cast<SInt16>(RemapClassIDToNewClassID(info.classID));
    }
}

// ---------------------------------------------------------------------------
// Objects

const SerializedFile::ObjectInfo* SerializedFile::FindObject(SInt64 localID) const
{
    // The entry found last and the one after it first, then the search.
    const size_t count = m_Object.size();
    // The hint is only a guess, checked against the current size and the ID before use. A stale
    // value, or one from another thread, costs a search at worst, which is why relaxed order is
    // enough.
    const size_t hint = m_LastFoundObject.load(std::memory_order_relaxed);
    for (size_t i = hint; i < count && i <= hint + 1; ++i)
    {
        if (m_Object[i].first == localID)
        {
            m_LastFoundObject.store(i, std::memory_order_relaxed);
            return &m_Object[i].second;
        }
    }
    const ObjectEntry* found =
        std::lower_bound(m_Object.begin(), m_Object.end(), localID, [](const ObjectEntry& e, SInt64 id) { return e.first < id; });
    // lower_bound gives the first entry not below the ID, which may belong to a different object.
    // The search relies on the strictly rising IDs that ReadObjects enforces.
    if (found == m_Object.end() || found->first != localID)
        return nullptr;
    m_LastFoundObject.store(static_cast<size_t>(found - m_Object.begin()), std::memory_order_relaxed);
    return &found->second;
}

const TypeTree* SerializedFile::GetTypeTree(SInt64 localID) const
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
        return nullptr;
    // Looked up by the stored type ID, since classID may have been remapped. find is used so that
    // a missing type is not added to the map.
    TypeMap::const_iterator type = m_Type.find(info->typeID);
    return type != m_Type.end() ? type->second.GetOldType() : nullptr;
}

// Appends to what the array already holds; callers wanting just this file's IDs pass an empty one.
void SerializedFile::GetAllFileIDs(dynamic_array<SInt64>* out) const
{
    out->reserve(out->size() + m_Object.size());
    // Neighbouring entries mostly share their class: one registry lookup per run.
    int lastClassID = 0;
    bool lastProducible = false;
    // Makes the first entry do its lookup even if its class ID happens to equal the initial 0.
    bool known = false;
    for (const ObjectEntry& entry : m_Object)
    {
        if (!known || entry.second.classID != lastClassID)
        {
            const Object::RTTI* rtti = Object::ClassIDToRTTI(entry.second.classID);
            lastClassID = entry.second.classID;
            lastProducible = rtti != nullptr && rtti->factory != nullptr;
            known = true;
        }
        if (lastProducible)
            out->push_back(entry.first);
    }
}

// Also lists objects whose class has no factory, which GetAllFileIDs leaves out.
void SerializedFile::GetAllFileIDsUnchecked(dynamic_array<SInt64>* out) const
{
    out->reserve(out->size() + m_Object.size());
    for (const ObjectEntry& entry : m_Object)
        out->push_back(entry.first);
}

bool SerializedFile::GetProduceData(SInt64 localID, SInt32& classID, LocalSerializedObjectIdentifier& scriptReference,
                                    MemLabelId& label) const
{
    // For an unknown ID the output parameters are left as they were, so they mean something only
    // after a true result.
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
        return false;
    classID = info->classID;
    if (info->scriptTypeIndex >= 0 && static_cast<size_t>(info->scriptTypeIndex) < m_ScriptTypes.size())
        scriptReference = m_ScriptTypes[static_cast<size_t>(info->scriptTypeIndex)];
    else
        scriptReference = LocalSerializedObjectIdentifier{-1, 0};
    label = m_ObjectMemLabel;
    return true;
}

// Picks one of three readers from the stored layout and the byte order. An unknown ID returns
// silently with the object and *oldTypeTree untouched, so callers check IsAvailable first. A size
// mismatch is logged but not returned.
void SerializedFile::ReadObject(SInt64 localID, ObjectCreationMode mode, bool isPersistent, const TypeTree** oldTypeTree, bool* didSafeRead,
                                Object& object)
{
    if (didSafeRead != nullptr)
        *didSafeRead = false;
    const ObjectInfo* found = FindObject(localID);
    if (found == nullptr || m_ReadFile == nullptr)
        return;
    const ObjectInfo info = *found;
    // An ID without a type record gets an empty Type here, which has no tree and so leads to a
    // streamed read.
    Type& type = m_Type[info.typeID];

    // The comparison runs once per type and its result is kept for later objects. A type whose ID
    // is not the object's class, as with negative script type IDs, stays uncompared; if it has a
    // stored tree, the field-by-field path is taken.
    if (m_HasTypeTrees && type.GetEqualState() == Type::kNotCompared && info.typeID == object.GetClassID())
    {
        TypeTree current(kMemTypeTree);
        GenerateTypeTree(object, &current, m_Options | kGenerateTypeTreeForComparison);
        type.CompareAgainstNewType(&current);
    }

    object.SetIsPersistent(isPersistent);

    TransferInstructionFlags flags = m_Options | kFileLocalReferences;
    if (m_FileEndianess == kSerializedFileBigEndian)
        flags = flags | kByteSwap;
    if (mode == kCreateOnLoadingThread)
        flags = flags | kThreadedSerialization;
    const size_t start = static_cast<size_t>(m_ReadOffset) + info.byteStart;
    const size_t size = info.byteSize;

    const TypeTree* stored = type.GetOldType();
    // This test is on kEqual and not on kNotEqual, so an uncompared layout is treated like a
    // different one.
    if (stored != nullptr && type.GetEqualState() != Type::kEqual)
    {
        SafeBinaryRead read;
        CachedReader& reader =
            read.Init(stored->Root(), static_cast<SInt64>(start), static_cast<SInt64>(size), flags, object.GetMemoryLabel());
        reader.InitRead(*m_ReadFile, start, size);
        // The stored tree may lack fields the class has now. Resetting first keeps those from
        // holding whatever the object contained before.
        object.Reset();
        object.VirtualRedirectTransfer(read);
        const size_t end = reader.End();
        const size_t bytesRead = end > start ? end - start : 0;
        // Reading less than the stored size is normal here, as stored fields the class no longer
        // has are passed over; only reading beyond it is reported. The streamed paths below must
        // use up exactly the stored size.
        if (bytesRead > size)
            OutOfBoundsReadingError(object.GetClassID(), size, bytesRead);
        if (didSafeRead != nullptr)
            *didSafeRead = true;
    }
    else if (m_FileEndianess == kSerializedFileBigEndian)
    {
        StreamedBinaryRead<true> read;
        read.SetMemLabel(object.GetMemoryLabel());
        CachedReader& reader = read.Init(flags);
        reader.InitRead(*m_ReadFile, start, size);
        object.VirtualRedirectTransfer(read);
        const size_t end = reader.End();
        if (end - start != size)
            OutOfBoundsReadingError(object.GetClassID(), size, end - start);
    }
    else
    {
        StreamedBinaryRead<false> read;
        read.SetMemLabel(object.GetMemoryLabel());
        CachedReader& reader = read.Init(flags);
        // The resource images are handed over in this branch alone; the other two readers work
        // without them.
        reader.InitResourceImages(m_ResourceImageGroup);
        reader.InitRead(*m_ReadFile, start, size);
        object.VirtualRedirectTransfer(read);
        const size_t end = reader.End();
        if (end - start != size)
            OutOfBoundsReadingError(object.GetClassID(), size, end - start);
    }

    // The tree still belongs to the Type, so the caller must not delete it or keep it beyond this
    // file. It is null when none was stored.
    if (oldTypeTree != nullptr)
        *oldTypeTree = stored;
    if (m_Options & kIsBuiltinResourcesFile)
        object.SetHideFlags(object.GetHideFlags() | kHideFlagsMask);
}

// ---------------------------------------------------------------------------
// Free functions

int RemapClassIDToNewClassID(int classID)
{
    // No result is itself a case, so remapping an ID twice gives the same value as once.
    switch (classID)
    {
    case 241:
        return 240;
    case 243:
        return 273;
    case 245:
        return 272;
    case 1012:
        return 1011;
    default:
        return classID;
    }
}

int RemapZeruVizorozudToBuiltinClassID(const FileIdentifier& file, SInt64 localID)
{
    if (localID != kBuiltinTerrainScriptLocalID)
        return -1;
    // Either mark is enough. Files below version 5 store no GUID for their externals, so there the
    // path has to identify the resources.
    if (file.guid == OrvikGUID(0, 0, 14, 0) || file.pathName == kDefaultResourcesPath)
        return CLASS_Terrain;
    return -1;
}

bool IsSerializedFileTextFile(const std::string& path)
{
    File file;
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    char start[9];
    // The buffer has no terminating zero, so exactly nine bytes are compared. A file shorter than
    // that, like one that cannot be opened, counts as not being text.
    const bool text = file.Read(0, start, sizeof(start)) == static_cast<int64_t>(sizeof(start)) && std::memcmp(start, "%YAML 1.1", 9) == 0;
    file.Close();
    return text;
}

void Read4Alignment(const UInt8* base, const UInt8*& cursor, const UInt8* end)
{
    const size_t offset = static_cast<size_t>(cursor - base);
    const size_t aligned = (offset + 3) & ~static_cast<size_t>(3);
    // Offset 5 moves to 8, and 8 stays. If the block is only 6 bytes long the cursor stops at its
    // end, so the next read fails instead of starting outside.
    cursor = aligned <= static_cast<size_t>(end - base) ? base + aligned : end;
}

void Write4Alignment(dynamic_array<UInt8>& data)
{
    // Counts from the start of the array: 6 bytes grow to 8, and a size that is already a multiple
    // of 4, including 0, is left alone.
    while (data.size() % 4 != 0)
        data.push_back(0);
}
