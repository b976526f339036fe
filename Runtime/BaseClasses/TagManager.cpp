#include "Runtime/BaseClasses/TagManager.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::string Quote(const char* prefix, std::string_view name)
{
    std::string message(prefix);
    message.append(name.data(), name.size());
    message += " already registered";
    return message;
}
} // namespace

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode), m_DefaultSortingLayerIndex(0) {}

TagManager::~TagManager() {}

void TagManager::LogAlreadyRegistered(const std::string& message) const
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLog, GetInstanceID());
}

void TagManager::RegisterTag(UInt32 number, std::string_view name)
{
    if (m_StringToTag.find(name) == m_StringToTag.end())
        m_StringToTag.emplace(OrvikStr(name), number);
    else if (!name.empty())
        LogAlreadyRegistered(Quote("Default GameObject Tag: ", name));

    if (!m_TagToString.emplace(number, OrvikStr(name)).second)
        LogAlreadyRegistered(Quote("Default GameObject Tag for name: ", name));
}

void TagManager::RegisterLayer(UInt32 index, std::string_view name)
{
    if (index >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return;
    }
    if (m_StringToLayer.find(name) == m_StringToLayer.end())
        m_StringToLayer.emplace(OrvikStr(name), index);
    else if (!name.empty())
        LogAlreadyRegistered(Quote("Default GameObject BitMask: ", name));

    if (m_LayerNames[index].empty())
        m_LayerNames[index].assign(name.data(), name.size());
    else
        LogAlreadyRegistered(Quote("Default GameObject BitMask for name: ", name));
}

void TagManager::RegisterDefaultTagsAndLayerMasks()
{
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    for (OrvikStr& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    m_SortingLayers.push_back(SortingLayerEntry{OrvikStr("Default"), 0});
    m_DefaultSortingLayerIndex = 0;

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

UInt32 TagManager::StringToTag(std::string_view name) const
{
    auto it = m_StringToTag.find(name);
    return it != m_StringToTag.end() ? it->second : kUnknownTag;
}

std::string TagManager::TagToString(UInt32 tag) const
{
    auto it = m_TagToString.find(tag);
    return it != m_TagToString.end() ? std::string(it->second.data(), it->second.size()) : std::string();
}

std::map<UInt32, std::string> TagManager::GetTags() const
{
    std::map<UInt32, std::string> tags;
    for (const auto& entry : m_TagToString)
    {
        if (!entry.second.empty())
            tags.emplace(entry.first, std::string(entry.second.data(), entry.second.size()));
    }
    return tags;
}

int TagManager::StringToLayer(std::string_view name) const
{
    auto it = m_StringToLayer.find(name);
    return it != m_StringToLayer.end() ? static_cast<int>(it->second) : -1;
}

std::string TagManager::LayerToString(UInt32 index) const
{
    if (index >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return std::string();
    }
    return std::string(m_LayerNames[index].data(), m_LayerNames[index].size());
}

// ---------------------------------------------------------------------------
// Sorting layers

std::string TagManager::GetSortingLayerName(int index) const
{
    if (index < 0 || index >= GetSortingLayerCount())
        return std::string();
    const OrvikStr& name = m_SortingLayers[static_cast<size_t>(index)].name;
    return std::string(name.data(), name.size());
}

UInt32 TagManager::GetSortingLayerUniqueID(int index) const
{
    if (index < 0 || index >= GetSortingLayerCount())
        return 0;
    return m_SortingLayers[static_cast<size_t>(index)].uniqueID;
}

std::string TagManager::GetSortingLayerNameFromUniqueID(int id) const
{
    if (id == 0)
        return "Default";
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == static_cast<UInt32>(id))
            return std::string(entry.name.data(), entry.name.size());
    }
    return "<unknown layer>";
}

int TagManager::GetSortingLayerIndexFromValue(int value) const
{
    // 64-bit: a value from a script must not wrap into range.
    const SInt64 index = static_cast<SInt64>(value) + m_DefaultSortingLayerIndex;
    if (index < 0 || index >= GetSortingLayerCount())
        return 0;
    return static_cast<int>(index);
}

int TagManager::GetSortingLayerUniqueIDFromValue(int value) const
{
    const SInt64 index = static_cast<SInt64>(value) + m_DefaultSortingLayerIndex;
    if (index < 0 || index >= GetSortingLayerCount())
        return 0;
    return static_cast<int>(m_SortingLayers[static_cast<size_t>(index)].uniqueID);
}

int TagManager::GetSortingLayerValueFromUniqueID(int id) const
{
    if (id == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == static_cast<UInt32>(id))
            return static_cast<int>(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

int TagManager::GetSortingLayerValueFromName(std::string_view name) const
{
    if (name.empty())
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (std::string_view(m_SortingLayers[i].name) == name)
            return static_cast<int>(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

int TagManager::GetSortingLayerUniqueIDFromName(std::string_view name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (std::string_view(entry.name) == name)
            return static_cast<int>(entry.uniqueID);
    }
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(int id) const
{
    if (id == 0)
        return true;
    return std::any_of(m_SortingLayers.begin(), m_SortingLayers.end(),
                       [id](const SortingLayerEntry& entry) { return entry.uniqueID == static_cast<UInt32>(id); });
}

int TagManager::FindDefaultLayerIndex() const
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
            return static_cast<int>(i);
    }
    return 0;
}

void TagManager::AddDefaultLayerIfNeeded()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == 0)
            return;
    }
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry{OrvikStr("Default"), 0});
}

// ---------------------------------------------------------------------------
// Serialization

template <class TransferFunction> void TagManager::ReadTagsAndLayers(TransferFunction& transfer)
{
    RegisterDefaultTagsAndLayerMasks();

    NameArray tags;
    transfer.Transfer(tags, "tags", kMetaReferenceDisplay);
    if (transfer.DidReadLastProperty())
    {
        // Empty entries take no number.
        UInt32 number = kFirstUserTag;
        for (const OrvikStr& tag : tags)
        {
            if (!tag.empty())
                RegisterTag(number++, tag);
        }
    }

    if (transfer.IsOldVersion(1))
    {
        for (int i = 0; i < kLayerCount; ++i)
        {
            char fieldName[32];
            std::snprintf(fieldName, sizeof(fieldName), i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
            OrvikStr layer = m_LayerNames[i];
            transfer.Transfer(layer, fieldName);
            if (i >= kFirstUserLayer)
                RegisterLayer(static_cast<UInt32>(i), layer);
        }
    }
    else
    {
        NameArray layers(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers", kMetaReferenceDisplay);
        if (transfer.DidReadLastProperty())
        {
            // Stored names of the built-in layers are never used.
            const size_t count = std::min<size_t>(layers.size(), kLayerCount);
            for (size_t i = kFirstUserLayer; i < count; ++i)
                RegisterLayer(static_cast<UInt32>(i), layers[i]);
        }
    }

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    AddDefaultLayerIfNeeded();
    m_DefaultSortingLayerIndex = FindDefaultLayerIndex();
}

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsReading())
        ReadTagsAndLayers(transfer);
    else
    {
        NameArray tags;
        for (auto it = m_TagToString.lower_bound(kFirstUserTag); it != m_TagToString.end() && it->first <= kLastUserTag; ++it)
            tags.push_back(it->second);
        transfer.Transfer(tags, "tags", kMetaReferenceDisplay);
        NameArray layers(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers", kMetaReferenceDisplay);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)

Object* TagManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TagManager, label)(label, mode);
}

void TagManager::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_TagManager, CLASS_GlobalGameManager, "TagManager", sizeof(TagManager), PRODUCE, false, false);
}

TagManager& GetTagManager()
{
    return static_cast<TagManager&>(GetManagerFromContext(ManagerContext::kTagManager));
}

void RegisterClass_TagManager()
{
    RegisterInitializeClassCallback(CLASS_TagManager, TagManager::RegisterClass, nullptr, nullptr, nullptr);
}
