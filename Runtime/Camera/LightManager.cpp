/*
 * Chooses the lights that shade each object and loads their values into the graphics device.
 * FindForwardLightsForObject reads a node's importance-sorted lights and appends one
 * ForwardLightsBlock with its light pointers to a byte buffer; SetupForwardBaseLights takes such a
 * block, and SetupForwardAddLight takes one light with its blend. FindVertexLightsForObject and
 * SetupVertexLights are the shorter path for fixed-function lighting. The buffers hold pointers
 * into ActiveLights::lights, so that array must stay alive and in place for as long as they are
 * used.
 */
#include "Runtime/Camera/LightManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/LightProbeQueries.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

// Stays -1 until InitializeClass or a base-pass set-up creates the keyword.
int kKeywordVertexLight = -1;

namespace
{
// Owned here; null before first use and again after CleanupClass.
LightManager* s_LightManager = nullptr;

int BuiltinVector(const char* name)
{
    return Kromel::FastPropertyName(name).BuiltinIndex();
}

// Selection and set-up both cap their counts with this, so they agree: a device reporting 16
// lights gives 8, and a negative value gives 0.
int FixedFunctionLightLimit()
{
    return std::clamp(gGraphicsCaps.maxLights, 0, 8);
}

Vector3f LightDirectionToward(const Light& light)
{
    // The transform's -z: the direction the light comes from.
    return -light.GetWorldForward();
}
} // namespace

void LightManager::InitializeClass()
{
    if (s_LightManager == nullptr)
        s_LightManager = new LightManager();
    kKeywordVertexLight = keywords::Create("VERTEXLIGHT_ON");
}

void LightManager::CleanupClass()
{
    delete s_LightManager;
    // Without the reset GetLightManager would return the deleted object; with it, a later call
    // builds a new manager with an empty list.
    s_LightManager = nullptr;
}

LightManager& GetLightManager()
{
    if (s_LightManager == nullptr)
        LightManager::InitializeClass();
    return *s_LightManager;
}

void LightManager::AddLight(Light* light)
{
    m_Lights.push_back(light->GetManagerNode());
}

void LightManager::RemoveLight(Light* light)
{
    // Unlinking goes through the light's own node, so the list is not searched here.
    light->GetManagerNode().RemoveFromList();
}

std::vector<Light*> LightManager::GetLights(int type, int layer)
{
    std::vector<Light*> result;
    // Masking to five bits keeps the shift below 32, past which it would be undefined; layer 33
    // therefore tests the same bit as layer 1.
    const UInt32 bit = 1u << (static_cast<unsigned>(layer) & 31u);
    for (Lights::Node& node : m_Lights)
    {
        Light* light = node.GetData();
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
            result.push_back(light);
    }
    return result;
}

// Folds one light into the block's spherical harmonics as if it were directional. A local light
// gets a single direction and attenuation for the whole object, measured from the centre of its
// world bounds.
void AddLightToSH(const VisibleNode& node, const Light& light, ForwardLightsBlock* block, float weight)
{
    const AABB& bounds = node.transformInfo.worldAABB;
    Vector3f direction;
    ColorRGBAf color = light.GetFinalColor();
    if (light.GetType() == kLightDirectional)
        direction = LightDirectionToward(light);
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - bounds.GetCenter();
        const float distance = Magnitude(toLight);
        // A light at the very centre has no direction; the zero vector avoids a division by zero.
        direction = distance > Vector3f::epsilon ? toLight / distance : Vector3f::zero;
        const float size2 = SqrMagnitude(node.transformInfo.localAABB.GetExtent());
        const float dist2 = distance * distance;
        // Taking the larger of distance and object size keeps a light close to the centre of a big
        // object from counting as though the whole object were that near.
        float attenuation = light.AttenuateApprox(std::max(size2, dist2));
        const float range2 = light.GetRange() * light.GetRange();
        // An object larger than the light's range is dimmed further: squared extent 16 and range 2
        // give a factor of 4 / 16 = 0.25.
        if (size2 > range2)
            attenuation *= range2 / size2;
        color = color * attenuation;
    }
    block->sh.AddDirectionalLight(direction, color * weight);
}

namespace
{
// Places a light between its neighbours in the sorted order: near 1 beside the stronger one, near
// 0 beside the weaker. Values 10, 6 and 2 give 4 / 8.001, about 0.5. The 0.001 keeps equal
// neighbours from dividing by zero; they give 0.
float ClampedFade(float above, float at, float below)
{
    const float d = above - below;
    return std::clamp((at - below) / (d + 0.001f), 0.0f, 1.0f);
}
} // namespace

// Expects the culled lights from most to least important. Each candidate is tried as main light,
// then additive light, then vertex light, then harmonics; the two blends follow, and the result is
// appended to the buffer. For a vertex-lit subshader only the vertex list is filled.
void LightManager::FindForwardLightsForObject(dynamic_array<unsigned char>& buffer, const CulledLight* culled, unsigned count,
                                              const ActiveLights& activeLights, const VisibleNode& node,
                                              const FindForwardLightsParams& params)
{
    const BaseRenderer& renderer = *node.renderer;
    const UInt32 layerMask = 1u << (static_cast<unsigned>(renderer.GetLayer()) & 31u);
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool probesBaked = lightmapSettings != nullptr && lightmapSettings->AreLightProbesBaked();
    const bool useProbes =
        IsUsingLightProbesForRendering(renderer, probesBaked && lightmapSettings->HasLightProbeTetrahedra(), probesBaked);
    const bool probesHoldMixed = useProbes && (params.flags & kForwardLightsDualLightmaps) == 0;
    const bool lightmapped = (params.flags & kForwardLightsStaticLightmap) != 0;

    // Candidates: off-screen lights only matter to the vertex-lit fallback.
    dynamic_array<const CulledLight*> candidates(kMemTempAlloc);
    candidates.reserve(count);
    const bool vertexLit = (params.flags & kForwardLightsVertexLitSubShader) != 0;
    for (unsigned k = 0; k < count; ++k)
    {
        // An index past the active lights is dropped here, because the loops below use it
        // unchecked.
        if (culled[k].lightIndex >= activeLights.lights.size())
            continue;
        if (!vertexLit && node.hasOffscreenLights && activeLights.lights[culled[k].lightIndex].isOffscreen)
            continue;
        candidates.push_back(&culled[k]);
    }
    const int candidateCount = static_cast<int>(candidates.size());

    ForwardLightsBlock block;
    block.sh.SetZero();
    block.mainLight = nullptr;
    block.addLightCount = 0;
    block.vertexLightCount = 0;
    block.lastAddLightBlend = 1.0f;
    block.lastVertexLightBlend = 1.0f;
    dynamic_array<const ActiveLight*> additive(kMemTempAlloc);
    dynamic_array<const ActiveLight*> vertex(kMemTempAlloc);

    if (vertexLit)
    {
        const int n = std::min(FixedFunctionLightLimit(), candidateCount);
        for (int k = 0; k < n; ++k)
            vertex.push_back(&activeLights.lights[candidates[k]->lightIndex]);
    }
    else
    {
        const ActiveLight* first = activeLights.lights.empty() ? nullptr : &activeLights.lights[0];
        if (activeLights.hasMainLight && first != nullptr && (first->cullingMask & layerMask) != 0 && !first->hasCookie &&
            !(probesHoldMixed && first->lightmappingForRender == 1))
            block.mainLight = first;
        // Assigned, not added, so it has to come before the loop, whose AddLightToSH calls it
        // would otherwise wipe out. An object on light probes skips it and has its probe lighting
        // added at the end.
        if (!useProbes)
            block.sh = params.ambientSH;

        auto importance = [&](int k) { return candidates[k]->sortIntensity; };
        int lastAuto = -1;
        for (int k = 0; k < candidateCount; ++k)
        {
            const ActiveLight& a = activeLights.lights[candidates[k]->lightIndex];
            const bool realtimeOnLightmapped = lightmapped && a.lightmappingForRender == 0;
            if (&a == first && block.mainLight != nullptr && !realtimeOnLightmapped)
                continue;
            if (block.mainLight == nullptr && a.lightType == kLightDirectional && a.lightRenderMode != kLightRenderModeNotImportant &&
                !a.hasCookie && !realtimeOnLightmapped)
            {
                block.mainLight = &a;
                continue;
            }
            // Important lights ignore the pixel budget but still use it up. With a budget of 4 and
            // three important lights ahead, just one automatic light fits.
            const bool pixel = a.lightRenderMode == kLightRenderModeImportant ||
                               (a.lightRenderMode == kLightRenderModeAuto && static_cast<int>(additive.size()) < params.pixelLightCount);
            // Without an additive pass, a pixel light goes on to the tests below like any other.
            if (pixel && (params.flags & kForwardLightsNoAddPass) == 0)
            {
                additive.push_back(&a);
                if (static_cast<int>(additive.size()) == params.pixelLightCount && a.lightRenderMode != kLightRenderModeImportant)
                    lastAuto = k;
                continue;
            }
            // On a lightmapped object, a light that did not become a main or pixel light is
            // dropped altogether.
            if (lightmapped)
                continue;
            // Base-pass set-up loads at most four vertex lights, so later local lights go to the
            // harmonics, as directional ones do at once.
            if (a.lightType == kLightDirectional || vertex.size() == 4)
                AddLightToSH(node, *a.light, &block, 1.0f);
            else
                vertex.push_back(&a);
        }

        // The light at the end of the pixel budget fades between pixel and vertex lighting.
        const size_t vertexBeforeFade = vertex.size();
        bool cut = false;
        // The fade needs a neighbour on both sides and is left out when those two are 1000 or more
        // apart. Take automatic point lights of importance 10, 6 and 2, a budget of 2 and no main
        // light: the second ends the budget and gets a blend of about 0.5.
        if (lastAuto > 0 && lastAuto < candidateCount - 1 && importance(lastAuto - 1) - importance(lastAuto + 1) < 1000.0f)
        {
            block.lastAddLightBlend = ClampedFade(importance(lastAuto - 1), importance(lastAuto), importance(lastAuto + 1));
            if (!lightmapped)
            {
                const ActiveLight* faded = additive.back();
                if (faded->lightType == kLightDirectional)
                    AddLightToSH(node, *faded->light, &block, 1.0f - block.lastAddLightBlend);
                else
                {
                    // It has to go in front, because SetupForwardBaseLights weights the first
                    // vertex light by 1 - lastAddLightBlend.
                    vertex.insert(vertex.begin(), faded);
                    if (vertex.size() == 5)
                    {
                        // Five lights do not fit the base pass, so the last one goes, and cut
                        // moves the fade below back to the new last light.
                        vertex.pop_back();
                        cut = true;
                    }
                }
            }
        }
        if (!vertex.empty())
        {
            block.lastVertexLightBlend = 1.0f;
            // Uses the vertex count from before the insertion, since the faded light is already
            // among the additive ones. If no light went to the main slot or the harmonics, two
            // additive lights, four vertex lights and a cut give 2 + 4 - 1 - 1 = 4, the fifth
            // candidate.
            int m = static_cast<int>(additive.size() + vertexBeforeFade) - 1 - (cut ? 1 : 0);
            if (m > 0 && m < candidateCount - 1 && importance(m - 1) - importance(m + 1) < 1000.0f)
                block.lastVertexLightBlend = ClampedFade(importance(m - 1), importance(m), importance(m + 1));
        }
        SphericalHarmonicsL2 probeSH;
        if (useProbes && GetLightProbeCoefficients(*node.renderer, node.transformInfo.worldAABB, probeSH))
            block.sh += probeSH;
    }

    // The counts must be set before the buffer grows, because GetByteSize and the block's readers
    // work from them.
    block.addLightCount = static_cast<int32_t>(additive.size());
    block.vertexLightCount = static_cast<int32_t>(vertex.size());
    // Blocks are appended, so a caller finds this one by the buffer's size before the call. Keep
    // that offset rather than a pointer, which later growth can invalidate.
    const size_t at = buffer.size();
    buffer.resize_uninitialized(at + block.GetByteSize());
    std::memcpy(buffer.data() + at, &block, sizeof(block));
    const ActiveLight** lights = reinterpret_cast<ForwardLightsBlock*>(buffer.data() + at)->GetLights();
    for (size_t k = 0; k < additive.size(); ++k)
        lights[k] = additive[k];
    for (size_t k = 0; k < vertex.size(); ++k)
        lights[additive.size() + k] = vertex[k];
}

void LightManager::FindVertexLightsForObject(dynamic_array<unsigned char>& buffer, const CulledLight* culled, unsigned count,
                                             const ActiveLights& activeLights, const VisibleNode&)
{
    const int n = std::min(FixedFunctionLightLimit(), static_cast<int>(count));
    // The count takes a pointer's room so the pointers after it stay aligned.
    const size_t at = buffer.size();
    // Makes room for the most lights that can be stored, then cuts back once skipped ones are
    // known. With 8-byte pointers, three lights of which one has a bad index take 32 bytes, then
    // 24.
    buffer.resize_uninitialized(at + sizeof(void*) * (1 + static_cast<size_t>(n)));
    int32_t stored = 0;
    const ActiveLight** lights = reinterpret_cast<const ActiveLight**>(buffer.data() + at) + 1;
    for (int k = 0; k < n; ++k)
    {
        if (culled[k].lightIndex >= activeLights.lights.size())
            continue;
        lights[stored++] = &activeLights.lights[culled[k].lightIndex];
    }
    // The count fills only four bytes, so the slot is cleared first to leave no uninitialised
    // bytes beside it.
    std::memset(buffer.data() + at, 0, sizeof(void*));
    std::memcpy(buffer.data() + at, &stored, sizeof(stored));
    buffer.resize_uninitialized(at + sizeof(void*) * (1 + static_cast<size_t>(stored)));
}

// These values stay in the device until overwritten, so the absent cases are handled too: no
// vertex lights turns the keyword off, and no main light sets its colour to black.
void LightManager::SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    ShaderKeywordSet& keywords = Kromel::GetSharedPassContext().keywords;
    if (kKeywordVertexLight < 0)
        kKeywordVertexLight = keywords::Create("VERTEXLIGHT_ON");

    const int vertexCount = std::min<int>(block.vertexLightCount, 4);
    if (vertexCount > 0)
    {
        Vector4f posX(0.0f, 0.0f, 0.0f, 0.0f), posY(0.0f, 0.0f, 0.0f, 0.0f), posZ(0.0f, 0.0f, 0.0f, 0.0f), atten(1.0f, 1.0f, 1.0f, 1.0f);
        const ActiveLight* const* lights = block.GetLights() + block.addLightCount;
        // All four slots are written even for fewer lights, so nothing stays behind from an
        // earlier object; an empty slot gets black and attenuation 1.
        for (int j = 0; j < 4; ++j)
        {
            Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
            if (j < vertexCount)
            {
                const Light& light = *lights[j]->light;
                // A single vertex light is both first and last; the additive blend then wins over
                // the vertex fade.
                float weight = 1.0f;
                if (j == 0 && block.lastAddLightBlend != 1.0f)
                    weight = 1.0f - block.lastAddLightBlend;
                else if (j == vertexCount - 1)
                    weight = block.lastVertexLightBlend;
                const Vector3f& position = light.GetWorldPosition();
                posX[j] = position.x;
                posY[j] = position.y;
                posZ[j] = position.z;
                atten[j] = Light::CalcQuadFac(light.GetRange());
                const ColorRGBAf& c = light.GetFinalColor();
                color = Vector4f(c.r * weight, c.g * weight, c.b * weight, c.a * weight);
            }
            values.SetVectorParam(kShaderVecLight0Diffuse + j, color);
        }
        values.SetVectorParam(BuiltinVector("orvik_4LightPosX0"), posX);
        values.SetVectorParam(BuiltinVector("orvik_4LightPosY0"), posY);
        values.SetVectorParam(BuiltinVector("orvik_4LightPosZ0"), posZ);
        values.SetVectorParam(BuiltinVector("orvik_4LightAtten0"), atten);
        keywords.Enable(kKeywordVertexLight);
    }
    else
        keywords.Disable(kKeywordVertexLight);

    if (block.mainLight != nullptr)
    {
        const Light& light = *block.mainLight->light;
        const Vector3f direction = LightDirectionToward(light);
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(direction.x, direction.y, direction.z, 0.0f));
        // GetMatrix takes the matrix by pointer, so starting from the current value means any
        // element it leaves alone keeps that value.
        Matrix4x4f matrix = values.GetMatrixParam(kShaderMatLightMatrix);
        light.GetMatrix(&light.GetWorldToLocalMatrix(), &matrix);
        values.SetMatrixParam(kShaderMatLightMatrix, matrix);
        light.SetLightKeyword();
        light.SetPropsToKromel(1.0f);
    }
    else
        values.SetVectorParam(kShaderVecLightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

// Writes the same light parameters as the base pass, so each call replaces the light set before
// it; call it before drawing that light's pass.
void LightManager::SetupForwardAddLight(Light* light, float blend)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // The fourth component tells shaders the two cases apart: 0 marks a direction, 1 a position.
    if (light->GetType() == kLightDirectional)
    {
        const Vector3f direction = LightDirectionToward(*light);
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    }
    else
    {
        const Vector3f& position = light->GetWorldPosition();
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
    }
    Matrix4x4f matrix = values.GetMatrixParam(kShaderMatLightMatrix);
    light->GetMatrix(&light->GetWorldToLocalMatrix(), &matrix);
    values.SetMatrixParam(kShaderMatLightMatrix, matrix);
    light->SetLightKeyword();
    light->SetPropsToKromel(blend);
}

void LightManager::SetupVertexLights(int count, const ActiveLight* const* lights)
{
    const int n = std::min(count, FixedFunctionLightLimit());
    for (int i = 0; i < n; ++i)
        const_cast<Light*>(lights[i]->light)->SetupVertexLight(i, lights[i]->fade);
    // A negative count skips the loop, and the clamp then passes 0 instead of a negative number.
    GetGfxDevice().DisableLights(std::max(n, 0));
}
