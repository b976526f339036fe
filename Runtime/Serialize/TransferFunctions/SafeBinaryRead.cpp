#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
typedef std::map<
    std::pair<const char*, const char*>, SafeBinaryRead::ConversionFunction*, CStringPairLess,
    stl_allocator<std::pair<const std::pair<const char*, const char*>, SafeBinaryRead::ConversionFunction*>, kMemSerializationId>>
    ConverterMap;

ConverterMap* s_Converters = nullptr;
// Registrations happen at start-up, lookups on the loading thread too.
std::mutex s_ConverterMutex;

RegisterRuntimeInitializeAndCleanup s_SafeBinaryReadCallbacks(SafeBinaryReadManager::StaticInitialize, SafeBinaryReadManager::StaticDestroy,
                                                              0);

bool ContainsName(const std::vector<const char*>& names, const char* name)
{
    for (const char* candidate : names)
    {
        if (std::strcmp(candidate, name) == 0)
            return true;
    }
    return false;
}
} // namespace

void SafeBinaryReadManager::StaticInitialize()
{
    if (s_Converters == nullptr)
        s_Converters = ORVIK_NEW(ConverterMap, kMemSerialization)();
}

void SafeBinaryReadManager::StaticDestroy()
{
    ORVIK_DELETE(s_Converters, kMemSerialization);
}

void SafeBinaryRead::RegisterConverter(const char* storedType, const char* newType, ConversionFunction* converter)
{
    std::lock_guard<std::mutex> lock(s_ConverterMutex);
    if (s_Converters == nullptr)
        SafeBinaryReadManager::StaticInitialize();
    (*s_Converters)[std::make_pair(storedType, newType)] = converter;
}

SafeBinaryRead::ConversionFunction* SafeBinaryRead::FindConverter(const char* storedType, const char* newType)
{
    std::lock_guard<std::mutex> lock(s_ConverterMutex);
    if (s_Converters == nullptr)
        return nullptr;
    ConverterMap::const_iterator found = s_Converters->find(std::make_pair(storedType, newType));
    return found != s_Converters->end() ? found->second : nullptr;
}

void SafeBinaryRead::CleanupConverterTable()
{
    std::lock_guard<std::mutex> lock(s_ConverterMutex);
    if (s_Converters != nullptr)
        s_Converters->clear();
}

size_t SafeBinaryRead::GetConverterCount()
{
    std::lock_guard<std::mutex> lock(s_ConverterMutex);
    return s_Converters != nullptr ? s_Converters->size() : 0;
}

SafeBinaryRead::SafeBinaryRead()
    : m_MemLabel(kMemDefault), m_BaseBytePosition(0), m_BaseByteSize(0), m_CurrentStackInfo(nullptr), m_CurrentPositionInArray(nullptr),
      m_StackInfo(kMemTempAlloc), m_PositionInArray(kMemTempAlloc), m_DidReadLastProperty(false), m_AllowNameConversions(nullptr)
{
}

CachedReader& SafeBinaryRead::Init(const TypeTreeIterator& storedRoot, SInt64 bytePosition, SInt64 byteSize, TransferInstructionFlags flags,
                                   MemLabelId label)
{
    m_OldBaseType = storedRoot;
    m_BaseBytePosition = bytePosition;
    m_BaseByteSize = byteSize;
    m_Flags = flags;
    m_MemLabel = label;
    m_UserData = nullptr;
    m_DidReadLastProperty = false;
    m_AllowNameConversions = nullptr;
    m_StackInfo.clear();
    m_PositionInArray.clear();
    m_CurrentStackInfo = nullptr;
    m_CurrentPositionInArray = nullptr;
    return m_Cache;
}

CachedReader& SafeBinaryRead::Init(SafeBinaryRead& parent)
{
    const SInt64 position = parent.GetCurrentBytePosition();
    const TypeTreeIterator root = parent.m_CurrentStackInfo != nullptr ? parent.m_CurrentStackInfo->type : parent.m_OldBaseType;
    const SInt64 size = std::max<SInt64>(0, parent.m_BaseBytePosition + parent.m_BaseByteSize - position);
    Init(root, position, size, parent.m_Flags, parent.m_MemLabel);
    m_AllowNameConversions = parent.m_AllowNameConversions;
    if (parent.m_Cache.GetCacher() != nullptr && position >= 0)
        m_Cache.InitRead(*parent.m_Cache.GetCacher(), static_cast<size_t>(position), static_cast<size_t>(size));
    return m_Cache;
}

void SafeBinaryRead::OverrideRootTypeName(const char* name)
{
    if (m_CurrentStackInfo != nullptr)
        m_CurrentStackInfo->currentTypeName = name;
}

void SafeBinaryRead::PushStack(const TypeTreeIterator& type, SInt64 position, const char* typeName)
{
    StackedInfo info;
    info.type = type;
    info.currentTypeName = typeName;
    info.bytePosition = position;
    info.version = 1;
    info.cachedBytePosition = position;
    info.cachedIterator = type.Children();
    m_StackInfo.push_back(info);
    m_CurrentStackInfo = &m_StackInfo.back();
}

int SafeBinaryRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter, bool allowTypeConversion)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastProperty = false;

    if (m_CurrentStackInfo == nullptr)
    {
        if (m_OldBaseType.IsNull())
            return 0;
        if (!TypeTreeStringsEqual(name, m_OldBaseType.Name()))
            ErrorString("name != m_OldBaseType.Name ()");
        PushStack(m_OldBaseType, m_BaseBytePosition, typeName);
        return 1;
    }

    StackedInfo& info = *m_CurrentStackInfo;
    TypeTreeIterator found;
    SInt64 position = info.cachedBytePosition;
    for (TypeTreeIterator it = info.cachedIterator; !it.IsNull(); it = it.Next())
    {
        if (TypeTreeStringsEqual(it.Name(), name))
        {
            found = it;
            break;
        }
        Walk(it, &position);
    }

    if (found.IsNull())
    {
        // Fields that moved back, and renamed fields.
        std::vector<const char*> oldNames;
        AppendAllowedOldNames(m_AllowNameConversions, info.currentTypeName, name, oldNames);
        AppendAllowedOldNames(GetGlobalAllowNameConversions(), info.currentTypeName, name, oldNames);
        position = info.bytePosition;
        for (TypeTreeIterator it = info.type.Children(); !it.IsNull(); it = it.Next())
        {
            const char* childName = it.Name();
            if (TypeTreeStringsEqual(childName, name) || ContainsName(oldNames, childName))
            {
                found = it;
                break;
            }
            Walk(it, &position);
        }
        if (found.IsNull())
            return 0;
    }

    info.cachedIterator = found;
    info.cachedBytePosition = position;

    // The element of an array: find element n.
    ArrayPositionInfo* array = m_CurrentPositionInArray;
    if (info.type.GetNode()->IsArray() && found != info.type.Children() && array != nullptr && array->stackDepth == m_StackInfo.size())
    {
        const SInt64 n = array->arrayPosition;
        const TypeTreeEntry& element = *found.GetNode();
        if (IsDirectlyReadable(element))
            position += n * static_cast<SInt64>(element.m_ByteSize);
        else
        {
            SInt64 start = 0;
            if (n >= array->cachedArrayPosition)
            {
                start = array->cachedArrayPosition;
                position = array->cachedBytePosition;
            }
            for (SInt64 i = start; i < n && !m_Cache.IsOutOfBounds(); ++i)
                Walk(found, &position);
            array->cachedBytePosition = position;
            array->cachedArrayPosition = n;
        }
        ++array->arrayPosition;
    }

    PushStack(found, position, typeName);
    const TypeTreeEntry& node = *found.GetNode();
    if (allowTypeConversion || TypeTreeStringsEqual(found.Type(), typeName))
        return IsDirectlyReadable(node) ? 2 : 1;
    if (converter != nullptr)
        *converter = FindConverter(found.Type(), typeName);
    return -1;
}

void SafeBinaryRead::EndTransfer()
{
    m_StackInfo.pop_back();
    m_CurrentStackInfo = m_StackInfo.empty() ? nullptr : &m_StackInfo.back();
    m_DidReadLastProperty = true;
}

bool SafeBinaryRead::CheckStoredCount(SInt32 count, const TypeTreeIterator& element, SInt64 dataStart)
{
    const SInt64 limit = static_cast<SInt64>(std::min(m_Cache.GetMaximumPosition(), static_cast<size_t>(INT64_MAX)));
    const SInt64 remaining = dataStart < limit ? limit - dataStart : 0;
    SInt64 elementBytes = 1;
    if (!element.IsNull() && IsDirectlyReadable(*element.GetNode()))
        elementBytes = std::max<SInt64>(1, element.GetNode()->m_ByteSize);
    // count < 2^31 and elementBytes < 2^31: the product fits.
    if (count >= 0 && count * elementBytes <= remaining)
        return true;
    m_Cache.OutOfBoundsError(static_cast<size_t>(std::max<SInt64>(dataStart, 0)), 0);
    return false;
}

bool SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, SInt32& size)
{
    ConversionFunction* converter;
    if (BeginTransfer(name, typeName, &converter, false) == 0)
        return false;
    const TypeTreeIterator array = m_CurrentStackInfo->type;
    if (!array.GetNode()->IsArray())
    {
        // Not an array in the stored data: nothing to read as one.
        EndTransfer();
        return false;
    }
    size = 0;
    Transfer(size, "size");
    const TypeTreeIterator sizeNode = array.Children();
    const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
    SInt64 dataStart = m_CurrentStackInfo->bytePosition;
    if (!sizeNode.IsNull())
        Walk(sizeNode, &dataStart);
    if (!CheckStoredCount(size, element, dataStart))
    {
        size = 0;
        EndTransfer();
        return false;
    }
    ArrayPositionInfo info;
    info.arrayPosition = 0;
    info.cachedBytePosition = -1;
    info.cachedArrayPosition = INT_MAX;
    info.stackDepth = m_StackInfo.size();
    m_PositionInArray.push_back(info);
    m_CurrentPositionInArray = &m_PositionInArray.back();
    return true;
}

void SafeBinaryRead::EndArrayTransfer()
{
    m_PositionInArray.pop_back();
    m_CurrentPositionInArray = m_PositionInArray.empty() ? nullptr : &m_PositionInArray.back();
    EndTransfer();
}

void SafeBinaryRead::TransferTypeless(unsigned* byteCount, const char* name, TransferMetaFlags)
{
    SInt32 size = 0;
    if (!BeginArrayTransfer(name, "TypelessData", size))
    {
        *byteCount = 0;
        return;
    }
    *byteCount = static_cast<unsigned>(size);
    EndArrayTransfer();
}

void SafeBinaryRead::TransferTypelessData(unsigned byteCount, void* data, TransferMetaFlags)
{
    if (byteCount != 0 && data != nullptr)
        m_Cache.Read(data, byteCount);
}

void SafeBinaryRead::Walk(const TypeTreeIterator& node, SInt64* bytePosition)
{
    if (m_Cache.IsOutOfBounds())
        return;
    const TypeTreeEntry& entry = *node.GetNode();
    if (entry.m_ByteSize >= 0 && (entry.m_MetaFlag & kMetaChildAligns) == 0)
        *bytePosition += entry.m_ByteSize;
    else if (entry.IsArray())
    {
        SInt32 count;
        m_Cache.ReadAt(&count, sizeof(count), *bytePosition);
        if (ConvertEndianess())
            SwapEndianBytes(count);
        *bytePosition += 4;
        const TypeTreeIterator sizeNode = node.Children();
        const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
        if (element.IsNull() || count == 0)
            ;
        else if (!CheckStoredCount(count, element, *bytePosition))
            return;
        else if (IsDirectlyReadable(*element.GetNode()))
            *bytePosition += static_cast<SInt64>(count) * element.GetNode()->m_ByteSize;
        else
        {
            for (SInt32 i = 0; i < count && !m_Cache.IsOutOfBounds(); ++i)
                Walk(element, bytePosition);
        }
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && !m_Cache.IsOutOfBounds(); child = child.Next())
            Walk(child, bytePosition);
    }
    if (entry.m_MetaFlag & kMetaAlignAfter)
        *bytePosition = (*bytePosition + 3) & ~static_cast<SInt64>(3);
}

void SafeBinaryRead::SetVersion(int version)
{
    if (m_CurrentStackInfo != nullptr)
        m_CurrentStackInfo->version = version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    return m_CurrentStackInfo == nullptr || m_CurrentStackInfo->type.GetNode()->m_Version == m_CurrentStackInfo->version;
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    return m_CurrentStackInfo != nullptr && m_CurrentStackInfo->type.GetNode()->m_Version == version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int version) const
{
    return m_CurrentStackInfo != nullptr && m_CurrentStackInfo->type.GetNode()->m_Version <= version;
}
