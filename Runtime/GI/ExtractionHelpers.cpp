/*
 * Collects lights, light probe groups and materials from the scene for GI, turns instance IDs into
 * typed pointers, and builds the textures that receive results. The typed lookups resolve an ID
 * first and then compare its class, so an absent object and one of the wrong class both come back
 * as null. Both texture builders create the object through one shared template, give it a size,
 * then clear and upload it. Lists are filled with raw pointers that carry no ownership.
 */
#include "Runtime/GI/ExtractionHelpers.h"

#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GI/GIHashes.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/Image/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"

namespace
{
// The callers' static and reinterpret casts rely on this equality test, so loosening it to accept
// derived classes would change what they may assume. Null passes through, which lets lookups be
// chained unchecked.
Object* ObjectOfExactClass(Object* object, int classID)
{
    return object != nullptr && object->GetClassID() == classID ? object : nullptr;
}

// A component without a game object counts as inactive.
bool IsOnActiveGameObject(const Orvik::Component& component)
{
    const Orvik::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

template <class T> void AppendDoubling(dynamic_array<T*>& array, T* value)
{
    // Capacity grows 0, 8, 16, 32: the ninth value finds size and capacity both 8 and reserves 16
    // before it is pushed.
    if (array.size() == array.capacity())
        array.reserve(array.capacity() == 0 ? 8 : array.capacity() * 2);
    array.push_back(value);
}

// Zeroes the texture's private pixels and uploads them.
void ZeroAndUpload(Texture2D& texture)
{
    // Must come before the memset, which would otherwise clear pixels that another texture may
    // still share.
    texture.UnshareTextureData();
    if (const SharedTextureData* data = texture.GetTextureData())
        std::memset(data->GetData(), 0, data->GetStorageSize());
    texture.UpdateImageDataDontTouchMipmap();
}

// Returns a registered, awakened texture that has no dimensions yet; the caller must run
// InitTexture before touching pixels.
template <class T> T* MakeSystemTexture()
{
    T* texture = ORVIK_NEW(T, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kAwakeCreatedFromCode);
    texture->SetHideFlags(61);
    return texture;
}

float DrawChannel(Rand& rand)
{
    // The mask leaves 0 to 8388607, so the result spans 0 to 1 with both ends reachable. Integers
    // of 23 bits convert to float exactly; 4194304, for instance, gives just over 0.5.
    return static_cast<float>(rand.Get() & 0x007FFFFF) / 8388607.0f;
}
} // namespace

void TextureST::Init(Material& material, const Kromel::FastPropertyName& name)
{
    // Assigning a fresh value also drops a texture kept from an earlier Init, so a reused instance
    // holds nothing stale.
    if (!material.HasProperty(name))
    {
        *this = TextureST();
        return;
    }
    Texture* assigned = material.GetTexture(name);
    // A cube map also derives from Texture2D here and would pass the first class test, hence its
    // explicit exclusion. Scale and offset are still read when the texture is rejected.
    texture = assigned != nullptr && assigned->IsDerivedFrom(CLASS_Texture2D) && assigned->GetClassID() != CLASS_Cubemap
                  ? static_cast<Texture2D*>(assigned)
                  : nullptr;
    scale = material.GetTextureScale(name);
    offset = material.GetTextureOffset(name);
}

Hash128 ComputeHash(const TextureST& texture)
{
    Hash128 state;
    // The hash depends on the order of folding, scale before offset; changing it changes every
    // result.
    const float scale[2] = {texture.scale.x, texture.scale.y};
    const float offset[2] = {texture.offset.x, texture.offset.y};
    FoldHashBytes(state, scale, sizeof(scale));
    FoldHashBytes(state, offset, sizeof(offset));
    return state;
}

int ExtractLights(dynamic_array<Light*>& lights, int mask)
{
    int added = 0;
    for (auto& node : GetLightManager().GetAllLights())
    {
        Light& light = *node.GetData();
        if (!light.GetEnabled() || !IsOnActiveGameObject(light) || light.IsPersistent())
            continue;
        const int value = light.GetLightmappingForBake();
        // With mask 6, value 2 passes because 2 & 6 is 2, while value 3 is skipped because 3 & 6
        // is also 2. Value 0 passes every mask.
        if ((value & mask) != value)
            continue;
        AppendDoubling(lights, &light);
        ++added;
    }
    return added;
}

// Unlike the masked overload, this one also takes persistent lights. Entries already in the list
// stay, and the return value counts only the new ones.
int ExtractLights(dynamic_array<Light*>& lights)
{
    int added = 0;
    for (auto& node : GetLightManager().GetAllLights())
    {
        Light& light = *node.GetData();
        if (!light.GetEnabled() || !IsOnActiveGameObject(light))
            continue;
        AppendDoubling(lights, &light);
        ++added;
    }
    return added;
}

Object* GetObjectFromInstanceId(int instanceID)
{
    // ID 0 means no object and is answered without a lookup.
    return instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
}

MeshRenderer* GetRendererFromInstanceId(int instanceID)
{
    return GetRendererFromObject(GetObjectFromInstanceId(instanceID));
}

Terrain* GetTerrainFromInstanceId(int instanceID)
{
    // A terrain is a behaviour by single inheritance: its object part is at
    // its start, so the pointer is the terrain's own. The terrain module's
    // header stays out of this library.
    return reinterpret_cast<Terrain*>(ObjectOfExactClass(GetObjectFromInstanceId(instanceID), CLASS_Terrain));
}

Light* GetLightFromInstanceId(int instanceID)
{
    return static_cast<Light*>(ObjectOfExactClass(GetObjectFromInstanceId(instanceID), CLASS_Light));
}

LightProbeGroup* GetLightProbeGroupFromInstanceId(int instanceID)
{
    return static_cast<LightProbeGroup*>(ObjectOfExactClass(GetObjectFromInstanceId(instanceID), CLASS_LightProbeGroup));
}

MeshRenderer* GetRendererFromObject(Object* object)
{
    return static_cast<MeshRenderer*>(ObjectOfExactClass(object, CLASS_MeshRenderer));
}

Mesh* GetMeshFromObject(Object* object)
{
    MeshRenderer* renderer = GetRendererFromObject(object);
    return renderer != nullptr ? renderer->GetMeshUsedForRendering() : nullptr;
}

void GetMetaShaderPass(Material& material, Kromel::Pass*& pass, int& index)
{
    // Set first, so that every early return leaves the outputs saying that no pass was found.
    pass = nullptr;
    index = -1;
    Shader* shader = material.GetShader();
    Kromel::IntShader* runtime = shader != nullptr ? shader->GetShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return;
    const Kromel::SubShader& sub = runtime->GetActiveSubShader();
    // Searching from the end lets the later pass win: with meta passes at 1 and 3, the index is 3.
    for (int i = sub.GetPassCount() - 1; i >= 0; --i)
    {
        Kromel::Pass* candidate = sub.GetPass(i);
        if (candidate != nullptr && candidate->GetLightMode() == Kromel::kPassMeta)
        {
            pass = candidate;
            index = i;
            return;
        }
    }
}

int GetMetaShaderPassIndex(Material& material)
{
    Kromel::Pass* pass = nullptr;
    int index = -1;
    GetMetaShaderPass(material, pass, index);
    return index;
}

Texture2D* BuildSystemTexture(int width, int height, TextureFormat format, const std::string& name)
{
    Texture2D* texture = MakeSystemTexture<Texture2D>();
    texture->InitTexture(width, height, format, 0, 1);
    texture->SetName(name.c_str());
    ZeroAndUpload(*texture);
    return texture;
}

Cubemap* BuildSystemTexture(int size, TextureFormat format, bool mipmaps)
{
    Cubemap* cubemap = MakeSystemTexture<Cubemap>();
    // Six images, one for each face.
    cubemap->InitTexture(size, size, format, mipmaps ? Texture2D::kMipmapMask : 0, 6);
    cubemap->SetFilterMode(kTexFilterTrilinear);
    cubemap->SetName("Orvik GI cubemap");
    ZeroAndUpload(*cubemap);
    return cubemap;
}

ColorRGBAf GenerateRandomColor(Rand& rand, const ColorRGBAf* mix)
{
    // Separate statements fix which draw goes to which channel, since C++ leaves the evaluation
    // order of constructor arguments open. The generator advances by three draws with or without a
    // mix colour.
    const float first = DrawChannel(rand);
    const float second = DrawChannel(rand);
    const float third = DrawChannel(rand);
    if (mix == nullptr)
        return ColorRGBAf(first, second, third, 1.0f);
    // Alpha is averaged with 1, so a mix alpha of 0 gives 0.5.
    return ColorRGBAf((first + mix->r) * 0.5f, (second + mix->g) * 0.5f, (third + mix->b) * 0.5f, (mix->a + 1.0f) * 0.5f);
}

ColorRGBAf GenerateMixedColor(const ColorRGBA32& a, const ColorRGBAf& b)
{
    // Bytes are scaled to 0 to 1 before averaging: 255 with 0.0 gives 0.5. Neither input's alpha
    // is used.
    return ColorRGBAf((a.r / 255.0f + b.r) * 0.5f, (a.g / 255.0f + b.g) * 0.5f, (a.b / 255.0f + b.b) * 0.5f, 1.0f);
}

namespace gi
{
void ExtractLightProbeGroupsRuntime(dynamic_array<LightProbeGroup*>& groups)
{
    groups.clear();
    for (auto& node : GetLightProbeGroups())
    {
        LightProbeGroup& group = *node.GetData();
        if (IsOnActiveGameObject(group))
            groups.push_back(&group);
    }
}

bool HasRealtimeEmissive(Material& material)
{
    const uint32_t flags = material.GetGlobalIlluminationFlags();
    // The black flag overrides the emissive one: flags 1 gives true, flags 5 gives false.
    return (flags & kGIEmissiveIsBlackFlag) == 0 && (flags & kGIRealtimeEmissiveFlag) != 0;
}

bool HasBakedEmissive(Material& material)
{
    const uint32_t flags = material.GetGlobalIlluminationFlags();
    return (flags & kGIEmissiveIsBlackFlag) == 0 && (flags & kGIBakedEmissiveFlag) != 0;
}

bool HasBakedEmissive(Material& material, bool alsoRealtime)
{
    const uint32_t flags = material.GetGlobalIlluminationFlags();
    // Each mask pairs one emissive bit with the black bit, which must be clear. Flags 2 always
    // pass, flags 1 pass only with alsoRealtime, and flags 6 or 7 never do.
    return (flags & 6u) == 2u || (alsoRealtime && (flags & 5u) == 1u);
}

int GetMaterials(const Renderer* renderer, dynamic_array<Material*>& materials)
{
    if (renderer == nullptr)
        return 0;
    int added = 0;
    const int count = renderer->GetMaterialCount();
    for (int i = 0; i < count; ++i)
    {
        const PPtr<Material> reference = renderer->GetMaterial(i);
        // Empty slots and materials that fail to resolve are skipped, so list positions need not
        // match slot numbers: slots A, empty, B append A and B and return 2. A material used in
        // two slots is appended twice.
        if (reference.GetInstanceID() == 0)
            continue;
        if (Material* material = reference)
        {
            materials.push_back(material);
            ++added;
        }
    }
    return added;
}

int GetMaterials(Terrain* terrain, dynamic_array<Material*>& materials)
{
    if (terrain == nullptr)
        return 0;
    ITerrainManager* manager = GetITerrainManager();
    // A missing terrain manager is treated like a terrain without a material: nothing is appended
    // and 0 is returned.
    Material* material = manager != nullptr ? manager->TryGetSplatBaseMaterial(terrain) : nullptr;
    if (material == nullptr)
        return 0;
    materials.push_back(material);
    return 1;
}
} // namespace gi
