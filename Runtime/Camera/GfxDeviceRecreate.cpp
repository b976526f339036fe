#include "Runtime/Camera/GfxDeviceRecreate.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
SavedGlobalPropertiesInfo s_SavedGlobalProperties;
std::vector<int> s_DeletedShaderIDs;

void SaveGlobalProperties()
{
    const Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    s_SavedGlobalProperties.keywordWordCount = context.keywordWordCount;
    s_SavedGlobalProperties.keywords = context.keywords;
    s_SavedGlobalProperties.textures.clear();
    const Kromel::PropertySheet& properties = context.properties;
    for (size_t i = 0; i < properties.GetTexturePropertyCount(); ++i)
    {
        const Kromel::TexEnv* slot = properties.GetTexturePropertyAt(i).texEnv;
        if (slot == nullptr)
            continue;
        const Texture* texture = dynamic_cast<const Texture*>(slot->GetOwnerTexture());
        if (texture == nullptr)
            texture = Texture::FindTextureByID(slot->GetAssignedTextureID());
        if (texture != nullptr)
            s_SavedGlobalProperties.textures.push_back({properties.GetTexturePropertyName(i), texture->GetInstanceID()});
    }
}

// The pass context starts afresh with the saved head; each saved texture
// property gets its texture again, or none when it was destroyed meanwhile.
void RestoreGlobalProperties()
{
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    context.keywordWordCount = s_SavedGlobalProperties.keywordWordCount;
    context.keywords = s_SavedGlobalProperties.keywords;
    for (const SavedGlobalPropertiesInfo::TextureProperty& saved : s_SavedGlobalProperties.textures)
    {
        Texture* texture = PPtr<Texture>(saved.instanceID);
        context.properties.SetTexture(saved.name, texture);
    }
    s_SavedGlobalProperties.textures.clear();
}

template <class Function> void ForEachObject(int classID, Function function)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(classID, &objects, false);
    for (Object* object : objects)
        function(object);
}

void CallFilledSlots(GfxDevice::CleanupResourcesCallback* const* slots)
{
    for (int i = 0; i < GfxDevice::kMaxResourceCallbacks; ++i)
        if (slots[i] != nullptr)
            slots[i]();
}
} // namespace

void RecreateGfxDevice()
{
    CleanupAllGfxDeviceResources();
    RecreateAllGfxDeviceResources();
}

// No skinned mesh renderer holds device data yet: skinning has no buffers of
// its own, so there is nothing to unload or reload.
void RecreateSkinnedMeshResources() {}

void CleanupAllGfxDeviceResources()
{
    SaveGlobalProperties();
    RenderTexture::ReleaseAll();
    ComputeBuffer::UnloadAllFromGfxDevice();
    ComputeShader::DestroyAllRuntimeData();
    // Skinned renderers give back their deformed vertices and pose buffers.
    SkinnedMeshRenderer::UnloadAllFromGfxDevice();
    Shader::DeleteAllShaders(s_DeletedShaderIDs);
    Shader::UnloadDefaultKromelShader();
    // The video textures (from the audio module) hold their pixels: their
    // device textures come back from them with the other textures.
    if (IAudio* audio = GetIAudio())
        audio->SuspendVideoTextures();
    // Textures that only the device holds (made unreadable by code) cannot
    // come back, so they stay.
    Texture::ReloadAll(true, false, false, true);
    ForEachObject(CLASS_Mesh,
                  [](Object* object)
                  {
                      if (Mesh* mesh = dynamic_cast<Mesh*>(object))
                          mesh->UnloadFromGfxDevice();
                  });
    if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
        formats->ReleaseAll();
    SkyboxGenerator::ReleaseSkyboxVertexBuffers();
    Material::ReleaseAllMaterialsPropertySheets();
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->UnloadTerrainsFromGfxDevice();
    CallFilledSlots(GfxDevice::CleanupGfxDeviceResourcesCallbacks);
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    // The shared pass context went with the default shader above.
    DestroyGfxDevice();
}

void RecreateAllGfxDeviceResources()
{
    gGraphicsCaps = GraphicsCaps();
    if (!InitializeGfxDevice())
    {
        // Nothing can be uploaded without a device; the objects keep their
        // data for a later attempt.
        ErrorString("RecreateGfxDevice: no graphics device could be made");
        return;
    }
    Kromel::ShaderPassContextStaticInitialize();
    ForEachObject(CLASS_Mesh,
                  [](Object* object)
                  {
                      if (Mesh* mesh = dynamic_cast<Mesh*>(object))
                          mesh->ReloadToGfxDevice();
                  });
    Texture::ReloadAll(false, true, false, true);
    if (IAudio* audio = GetIAudio())
        audio->ResumeVideoTextures();
    // Loading the default shader starts the shared pass context afresh, so
    // the saved head and global textures go back after it.
    Shader::LoadDefaultKromelShader();
    RestoreGlobalProperties();
    Shader::RecreateAllShaders(s_DeletedShaderIDs);
    s_DeletedShaderIDs.clear();
    // Skinned renderers make their buffers again at their next skinning
    // (pose buffers now); terrains make their patch buffers again. Compute
    // buffers come back empty, compute shaders with nothing bound.
    SkinnedMeshRenderer::ReloadAllToGfxDevice();
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->ReloadTerrainsToGfxDevice();
    ComputeBuffer::ReloadAllToGfxDevice();
    ComputeShader::CreateAllRuntimeData();
    builtintex::ReinitBuiltinTextures();
    if (Object* renderSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings))
        renderSettings->AwakeFromLoad(kDefaultAwakeFromLoad);
    CallFilledSlots(GfxDevice::InitializeGfxDeviceResourcesCallbacks);
    // Cameras keep no target texture yet, so none can point at a destroyed one.
}
