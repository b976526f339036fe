// Throwing the graphics device away and making a new one while the scene
// stays loaded: every holder of device resources gives them up, the device is
// destroyed and made again from the command-line settings, and the holders
// upload again. Subsystems with device resources of their own hook in through
// GfxDevice's two callback lists. Main thread; nothing may draw between the
// two halves. Built into the rendering group, whose objects it walks.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"

// What the release keeps for the re-creation: the head of the shared pass
// context (its keyword word count and global keywords) and the global
// texture properties with the instance IDs of their textures.
struct SavedGlobalPropertiesInfo
{
    int keywordWordCount = 0;
    ShaderKeywordSet keywords;
    struct TextureProperty
    {
        int name;
        int instanceID;
    };
    std::vector<TextureProperty> textures;
};

void RecreateGfxDevice();
void RecreateSkinnedMeshResources();
void CleanupAllGfxDeviceResources();
void RecreateAllGfxDeviceResources();
