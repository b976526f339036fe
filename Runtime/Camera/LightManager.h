// The light manager: the list of enabled lights, and the forward light
// selection of each object (a main directional light and spherical harmonics
// for the base pass, additive pixel lights, up to four vertex lights, with the
// light at the end of each budget faded in and out), plus the shader values of
// the base and additive passes and the fixed-function vertex lights.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Utilities/LinkedList.h"

struct ForwardLightsBlock
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* mainLight;
    int32_t addLightCount;
    int32_t vertexLightCount;
    float lastAddLightBlend;
    float lastVertexLightBlend;

    // addLightCount additive lights, then vertexLightCount vertex lights, right after the block.
    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight** GetLights() { return reinterpret_cast<const ActiveLight**>(this + 1); }
    // The block's bytes with its light pointers.
    size_t GetByteSize() const { return sizeof(ForwardLightsBlock) + sizeof(ActiveLight*) * (addLightCount + vertexLightCount); }
};

enum FindForwardLightsFlags
{
    kForwardLightsStaticLightmap = 1,
    kForwardLightsDualLightmaps = 2,
    kForwardLightsVertexLitSubShader = 4,
    kForwardLightsNoAddPass = 8,
};

struct FindForwardLightsParams
{
    uint32_t flags = 0;
    int32_t pixelLightCount = 4;
    SphericalHarmonicsL2 ambientSH;
};

class LightManager
{
public:
    typedef List<Light> Lights;

    static void InitializeClass();
    static void CleanupClass();

    void AddLight(Light* light);
    void RemoveLight(Light* light);
    Lights& GetAllLights() { return m_Lights; }
    // Linked lights of the type whose culling mask has the layer's bit.
    std::vector<Light*> GetLights(int type, int layer);

    static void FindForwardLightsForObject(dynamic_array<unsigned char>& buffer, const CulledLight* culled, unsigned count,
                                           const ActiveLights& activeLights, const VisibleNode& node,
                                           const FindForwardLightsParams& params);
    // A count, then that many light pointers: the first lights up to the device's fixed-function limit.
    static void FindVertexLightsForObject(dynamic_array<unsigned char>& buffer, const CulledLight* culled, unsigned count,
                                          const ActiveLights& activeLights, const VisibleNode& node);
    static void SetupForwardBaseLights(const ForwardLightsBlock& block);
    static void SetupForwardAddLight(Light* light, float blend);
    static void SetupVertexLights(int count, const ActiveLight* const* lights);

private:
    Lights m_Lights;
};

LightManager& GetLightManager();
// The "VERTEXLIGHT_ON" keyword.
extern int kKeywordVertexLight;

void AddLightToSH(const VisibleNode& node, const Light& light, ForwardLightsBlock* block, float weight);
