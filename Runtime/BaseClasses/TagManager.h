// The project's tags, layers and sorting layers (class 78, manager-context
// slot 2): the built-in names, the project's own names read from the game's
// data, and the translations between names and numbers. Main-thread state.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

struct SortingLayerEntry
{
    OrvikStr name;
    UInt32 uniqueID = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

class TagManager : public GlobalGameManager
{
public:
    enum
    {
        kLayerCount = 32,
        // Layers below this index are built in; stored names for them are ignored.
        kFirstUserLayer = 8,
        kFirstUserTag = 20000,
        kLastUserTag = 30000,
    };
    static constexpr UInt32 kUnknownTag = 0xFFFFFFFFu;

    TagManager(MemLabelId label, ObjectCreationMode mode);
    ~TagManager() override;

    // Duplicates keep the first value and log that they were already registered.
    void RegisterTag(UInt32 number, std::string_view name);
    void RegisterLayer(UInt32 index, std::string_view name);
    // Only the built-in tags, layers and the "Default" sorting layer.
    void RegisterDefaultTagsAndLayerMasks();

    // kUnknownTag for an unknown name; an empty text for an unknown number.
    UInt32 StringToTag(std::string_view name) const;
    std::string TagToString(UInt32 tag) const;
    // Every tag with a non-empty name.
    std::map<UInt32, std::string> GetTags() const;

    // -1 for an unknown name.
    int StringToLayer(std::string_view name) const;
    // Logs "Layer index out of bounds" and gives an empty text for 32 or more.
    std::string LayerToString(UInt32 index) const;

    // Sorting layers, in drawing order; a layer's value is its position minus
    // the position of the "Default" layer (unique ID 0).
    int GetSortingLayerCount() const { return static_cast<int>(m_SortingLayers.size()); }
    std::string GetSortingLayerName(int index) const;
    UInt32 GetSortingLayerUniqueID(int index) const;
    std::string GetSortingLayerNameFromUniqueID(int id) const;
    int GetSortingLayerUniqueIDFromValue(int value) const;
    int GetSortingLayerUniqueIDFromName(std::string_view name) const;
    int GetSortingLayerIndexFromValue(int value) const;
    int GetSortingLayerValueFromUniqueID(int id) const;
    int GetSortingLayerValueFromName(std::string_view name) const;
    bool IsSortingLayerUniqueIDValid(int id) const;
    int FindDefaultLayerIndex() const;
    void AddDefaultLayerIfNeeded();
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    void Update() {}

    int GetClassIDVirtualInternal() const override { return CLASS_TagManager; }
    static int GetClassIDStatic() { return CLASS_TagManager; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // Version 2: "tags" (the project tags), "layers" (32 names),
    // "m_SortingLayers". Version 1 stored the layers as 32 separate fields.
    DECLARE_OBJECT_SERIALIZE()

private:
    struct NameLess
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };
    typedef std::map<OrvikStr, UInt32, NameLess, stl_allocator<std::pair<const OrvikStr, UInt32>, kMemResourceId>> NameToNumberMap;
    typedef std::map<UInt32, OrvikStr, std::less<UInt32>, stl_allocator<std::pair<const UInt32, OrvikStr>, kMemResourceId>> NumberToNameMap;
    typedef std::vector<OrvikStr, stl_allocator<OrvikStr, kMemResourceId>> NameArray;
    typedef std::vector<SortingLayerEntry, stl_allocator<SortingLayerEntry, kMemResourceId>> SortingLayerArray;

    template <class TransferFunction> void ReadTagsAndLayers(TransferFunction& transfer);
    void LogAlreadyRegistered(const std::string& message) const;

    NameToNumberMap m_StringToTag;
    NumberToNameMap m_TagToString;
    NameToNumberMap m_StringToLayer;
    OrvikStr m_LayerNames[kLayerCount];
    SortingLayerArray m_SortingLayers;
    int m_DefaultSortingLayerIndex;
};

// The manager in context slot 2; it must exist.
TagManager& GetTagManager();
