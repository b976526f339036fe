// How the GI code looks at the scene: the lights and light probe groups that
// take part, the materials of renderers and terrains and whether they emit,
// typed lookups by instance ID that never load, a material's meta pass, the
// zeroed textures that receive GI output and two debug colours. Free
// functions without state, main thread only.
#pragma once

#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class Cubemap;
class Light;
class LightProbeGroup;
class Material;
class Mesh;
class MeshRenderer;
class Object;
class Rand;
class Renderer;
class Terrain;
class Texture2D;
namespace Kromel
{
class Pass;
}

// Bits of a material's lightmap flags.
enum
{
    kGIRealtimeEmissiveFlag = 1,
    kGIBakedEmissiveFlag = 2,
    kGIEmissiveIsBlackFlag = 4,
};

// A texture with the scale and offset a material places it at.
struct TextureST
{
    Texture2D* texture = nullptr;
    Vector2f scale = Vector2f(1.0f, 1.0f);
    Vector2f offset = Vector2f(0.0f, 0.0f);

    TextureST() = default;
    explicit TextureST(Texture2D* texture) : texture(texture) {}
    TextureST(Material& material, const std::string& name) { Init(material, Kromel::FastPropertyName(name.c_str())); }
    TextureST(Material& material, const Kromel::FastPropertyName& name) { Init(material, name); }
    // The property's texture (kept only when it is a 2D texture), scale and
    // offset; the defaults when the material lacks the property.
    void Init(Material& material, const Kromel::FastPropertyName& name);
};

// The scale and offset; the texture does not take part.
Hash128 ComputeHash(const TextureST& texture);

// Appends every enabled light on an active game object, not stored in an
// asset, whose lightmapping value for baking has no bit outside the mask.
// Returns how many were appended.
int ExtractLights(dynamic_array<Light*>& lights, int mask);
// The same for every enabled light on an active game object.
int ExtractLights(dynamic_array<Light*>& lights);

// The instance ID's object when it is in memory (any class); never loads.
Object* GetObjectFromInstanceId(int instanceID);
// Exactly a mesh renderer, a terrain, a light or a light probe group (not a
// derived class); null otherwise or when not in memory.
MeshRenderer* GetRendererFromInstanceId(int instanceID);
Terrain* GetTerrainFromInstanceId(int instanceID);
Light* GetLightFromInstanceId(int instanceID);
LightProbeGroup* GetLightProbeGroupFromInstanceId(int instanceID);
MeshRenderer* GetRendererFromObject(Object* object);
// The mesh a mesh renderer draws with, or null.
Mesh* GetMeshFromObject(Object* object);

// The last pass of the shader's active sub-shader whose light mode is the
// meta pass's, with its index; null and -1 without one.
void GetMetaShaderPass(Material& material, Kromel::Pass*& pass, int& index);
int GetMetaShaderPassIndex(Material& material);

// A 2D texture of the size and format made from code (hidden and not saved),
// every byte of its single image zero and uploaded.
Texture2D* BuildSystemTexture(int width, int height, TextureFormat format, const std::string& name);
// A cube map of size x size, trilinear, with mipmaps when asked, every face zero.
Cubemap* BuildSystemTexture(int size, TextureFormat format, bool mipmaps);

// Three draws as floats (low 23 bits / 8388607), averaged with the mix colour
// when one is given.
ColorRGBAf GenerateRandomColor(Rand& rand, const ColorRGBAf* mix);
ColorRGBAf GenerateMixedColor(const ColorRGBA32& a, const ColorRGBAf& b);

namespace gi
{
// Empties the list, then appends every registered group whose game object is
// active; the group's own enabled state is not looked at.
void ExtractLightProbeGroupsRuntime(dynamic_array<LightProbeGroup*>& groups);

bool HasRealtimeEmissive(Material& material);
bool HasBakedEmissive(Material& material);
bool HasBakedEmissive(Material& material, bool alsoRealtime);

// Append the renderer's resolved materials (loading them when needed), or the
// terrain's splat base material; return how many were appended.
int GetMaterials(const Renderer* renderer, dynamic_array<Material*>& materials);
int GetMaterials(Terrain* terrain, dynamic_array<Material*>& materials);
} // namespace gi
