#include "Runtime/Settings/BuildSettings.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
bool HashLess(const Hash128& a, const Hash128& b)
{
    if (a.hashData.u64[0] != b.hashData.u64[0])
        return a.hashData.u64[0] < b.hashData.u64[0];
    return a.hashData.u64[1] < b.hashData.u64[1];
}

std::string SceneName(const std::string& path)
{
    return DeletePathNameExtension(GetLastPathNameComponent(path));
}
} // namespace

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), numericVersion(static_cast<SInt32>(GetNumericVersion(m_Version)))
{
}

BuildSettings::~BuildSettings() {}

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // The class holds no object references.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        TransferFields(transfer);
}

template <class TransferFunction> void BuildSettings::TransferFields(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(levels, "levels");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(hasRenderTexture, "hasRenderTexture");
    transfer.Transfer(unusedFlag4, "unusedFlag4");
    transfer.Transfer(unusedFlag5, "unusedFlag5");
    transfer.Transfer(unusedFlag6, "unusedFlag6");
    transfer.Transfer(unusedFlag7, "unusedFlag7");
    transfer.Transfer(isEmbedded, "isEmbedded");
    transfer.Transfer(unusedFlag9, "unusedFlag9");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(unusedFlag13, "unusedFlag13");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(enableMultipleDisplays, "enableMultipleDisplays");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(unusedString, "unusedString");
    transfer.TransferWithTypeString(runtimeClassHashes, "runtimeClassHashes", "map");
    transfer.TransferWithTypeString(scriptHashes, "scriptHashes", "map");
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    levelFiles = levels;
    if (levels.empty())
    {
        // One nameless scene whose objects live in the first data file.
        levelFiles.push_back("mainData");
        levels.push_back(std::string());
    }
    else
    {
        levelFiles[0] = "mainData";
        for (size_t i = 1; i < levelFiles.size(); ++i)
            levelFiles[i] = Format("level%d", static_cast<int>(i - 1));
    }
    numericVersion = static_cast<SInt32>(GetNumericVersion(m_Version));
}

std::string BuildSettings::GetLevelPathName(int index) const
{
    if (index < 0 || index >= static_cast<int>(levelFiles.size()))
        return std::string();
    return levelFiles[index];
}

std::string BuildSettings::GetLevelPathName(const std::string& name) const
{
    return GetLevelPathName(GetLevelIndex(name));
}

int BuildSettings::GetLevelIndex(const std::string& name) const
{
    for (size_t i = 0; i < levels.size(); ++i)
    {
        if (StrICmp(SceneName(levels[i]), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int BuildSettings::GetLevelIndexChecked(const std::string& name) const
{
    const int index = GetLevelIndex(name);
    if (index == -1)
    {
        ErrorStringMsg("Level %s couldn't be found because it has not been added to the build settings.\nTo add a level to the build "
                       "settings use the menu File->Build Settings...",
                       name.c_str());
    }
    return index;
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= static_cast<int>(levels.size()))
        return std::string();
    return SceneName(levels[index]);
}

Hash128 BuildSettings::GetHashOfClass(int classID) const
{
    auto it = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
                               [](const std::pair<SInt32, Hash128>& entry, int key) { return entry.first < key; });
    return it != runtimeClassHashes.end() && it->first == classID ? it->second : Hash128();
}

Hash128 BuildSettings::GetHashOfScript(const Hash128& script) const
{
    auto it = std::lower_bound(scriptHashes.begin(), scriptHashes.end(), script,
                               [](const std::pair<Hash128, Hash128>& entry, const Hash128& key) { return HashLess(entry.first, key); });
    return it != scriptHashes.end() && it->first == script ? it->second : Hash128();
}

Object* BuildSettings::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(BuildSettings, label)(label, mode);
}

void BuildSettings::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_BuildSettings, CLASS_GlobalGameManager, "BuildSettings", sizeof(BuildSettings), PRODUCE, false, false);
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(ManagerContext::kBuildSettings));
}

BuildSettings& GetBuildSettings()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        std::abort();
    return *settings;
}

void SetBuildSettingsPtr(BuildSettings* settings)
{
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
}

void RegisterClass_BuildSettings()
{
    RegisterInitializeClassCallback(CLASS_BuildSettings, BuildSettings::RegisterClass, nullptr, nullptr, nullptr);
}
