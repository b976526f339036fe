// The build settings (class 141, manager-context slot 10): the scenes in
// build order, the preloaded native plug-ins, the engine version and the type
// hashes the content was built against.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/Hash128.h"

class BuildSettings : public GlobalGameManager
{
public:
    typedef std::vector<std::pair<SInt32, Hash128>> ClassHashes;
    typedef std::vector<std::pair<Hash128, Hash128>> ScriptHashes;

    BuildSettings(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~BuildSettings() override;

    // Derives the scene data file names and the numeric version.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    std::string GetLevelPathName(int index) const;
    std::string GetLevelPathName(const std::string& name) const;
    int GetLevelIndex(const std::string& name) const;
    // As GetLevelIndex, and reports a scene that is not in the build.
    int GetLevelIndexChecked(const std::string& name) const;
    std::string GetLevelName(int index) const;
    int GetLevelCount() const { return static_cast<int>(levels.size()); }
    // The all-zero hash for classes and scripts that are not listed.
    Hash128 GetHashOfClass(int classID) const;
    Hash128 GetHashOfScript(const Hash128& script) const;

    int GetClassIDVirtualInternal() const override { return CLASS_BuildSettings; }
    static int GetClassIDStatic() { return CLASS_BuildSettings; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);

    std::vector<std::string> levels;
    // Names of the native plug-ins loaded at start-up, in order.
    std::vector<std::string> preloadedPlugins;
    bool hasRenderTexture = true;
    bool unusedFlag4 = true;
    bool unusedFlag5 = false;
    bool unusedFlag6 = false;
    bool unusedFlag7 = false;
    bool isEmbedded = false;
    bool unusedFlag9 = true;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool unusedFlag13 = true;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool enableMultipleDisplays = true;
    bool hasClusterRendering = false;
    std::string m_Version = "1.6.0";
    std::string unusedString;
    // Sorted by key as stored; never re-sorted.
    ClassHashes runtimeClassHashes;
    ScriptHashes scriptHashes;

    // Not serialized: the data file of each scene, and m_Version as a number.
    std::vector<std::string> levelFiles;
    SInt32 numericVersion;
};

// The settings in context slot 10, or null while none are loaded.
BuildSettings* GetBuildSettingsPtr();
// The settings in context slot 10; they must exist.
BuildSettings& GetBuildSettings();
// Puts the settings in context slot 10 (null empties it). The caller keeps ownership.
void SetBuildSettingsPtr(BuildSettings* settings);
