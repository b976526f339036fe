// The runtime manager's inputs that change while the game runs: the lights,
// the environment lighting, and the albedo and emission of the systems.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

void EnlightenRuntimeManager::InvalidateMaterialHashes()
{
    GISceneManagerClient::InvalidateMaterialHashes();
    m_RadiosityData.ReleaseTextureData();
}
