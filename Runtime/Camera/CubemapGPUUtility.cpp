/*
 * Fills the mips of cube render textures on the GPU by drawing one quad per face, either blending
 * two cubes or blurring a mip chain. Each draw puts its values into the cache's property sheet,
 * and RenderFace binds the target, sends the sheet, empties it and draws. The blur alternates
 * between two cubes so that a level is read from one while the next is written to the other. The
 * materials are created on first use and shared by later calls. Both entry points leave no render
 * texture active after drawing, so callers must bind their own target again.
 */
#include "Runtime/Camera/CubemapGPUUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace
{
// The cube directions of each face's quad corners, corner 0 to 3.
const float kFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     // +X
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}, // -X
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     // +Y
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, // -Y
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     // +Z
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}, // -Z
};

// Just in front of the far plane; each face drawn by one convolution call
// moves one depth step nearer.
const float kStartDepth = 0.99998474f;
const float kDepthStep = 0.0000152587890625f;

// The property names used by the shaders, held ready so drawing a face does not build them from
// strings.
struct CubeProperties
{
    Kromel::FastPropertyName mainTex{"_MainTex"};
    Kromel::FastPropertyName texel{"_Texel"};
    Kromel::FastPropertyName level{"_Level"};
    Kromel::FastPropertyName scale{"_Scale"};
    Kromel::FastPropertyName radius{"_Radius"};
    Kromel::FastPropertyName texA{"_TexA"};
    Kromel::FastPropertyName texB{"_TexB"};
    Kromel::FastPropertyName value{"_value"};
};

const CubeProperties& Names()
{
    // Built on the first call rather than at program start, so it does not depend on the order in
    // which static objects are initialised.
    static const CubeProperties s_Names;
    return s_Names;
}

Shader* FindBuiltinShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

Material* gBlendMaterial = nullptr;
Material* gBlurMaterial = nullptr;
Material* gCopyMaterial = nullptr;

// The mip's size: the width halved mip times (0 once it falls below 1).
int MipSize(int width, unsigned mip)
{
    // The guard keeps the shift count within the width of an int. For a width of 256, mip 8 is 1
    // and mip 9 is 0, which is what ends the loops over the chain.
    return mip >= 31 ? 0 : (width >> mip);
}

bool IsCubeWithMips(const RenderTexture* rt)
{
    // A cube one texel wide passes without a mip chain, since its single level is already the
    // whole chain.
    return rt->GetDimension() == kTexDimCUBE && (rt->GetMipMap() || rt->GetWidth() < 2);
}

bool FaceInMask(int mask, int face)
{
    return (mask & (1 << face)) != 0;
}

void PutTexture(MaterialStateCache& cache, const Kromel::FastPropertyName& name, Texture* texture)
{
    // Goes into the pending property sheet, not into the material, so it lasts for just the next
    // RenderFace.
    cache.properties.AddPropertyTexture(name, static_cast<TextureDimension>(texture->GetDimension()), texture->GetTextureID());
}

// Draws one face of a mip into the target with the copy or blur material,
// "_MainTex" = source sampled at the given level.
void DrawFace(GfxDevice& device, MaterialStateCache& cache, Material* material, RenderTexture* source, RenderTexture* target, int mip,
              int face, float level, float& z)
{
    // Cheap when the caller has already set this material, as the cache returns early. Properties
    // the caller added beforehand remain in the sheet and go out with this draw.
    cache.SetMaterial(material);
    PutTexture(cache, Names().mainTex, source);
    cache.properties.AddPropertyFloat(Names().level, level);
    RenderFace(device, cache, target, mip, face, z);
    z -= kDepthStep;
}
} // namespace

// Applies the pass when the material changes and remembers the vertex channels it needs. Values
// set on the material itself must be in place before this call, because setting the same material
// again does not apply them a second time.
void MaterialStateCache::SetMaterial(Material* newMaterial)
{
    if (newMaterial == material)
        return;
    material = newMaterial;
    channels = material != nullptr ? material->SetPass(0, Kromel::GetSharedPassContext()) : nullptr;
}

void RenderFace(GfxDevice& device, MaterialStateCache& cache, RenderTexture* target, int mip, int face, float z)
{
    RenderTexture::SetActive(target, mip, static_cast<CubemapFace>(face));
    // No device here asks for a clear before drawing into a texture.
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, true, device);
    device.SetMaterialProperties(cache.properties);
    // The sheet is emptied after every draw, so each face has to supply all of its properties
    // again.
    cache.properties.Clear();

    const float(*corners)[3] = kFaceCorners[face];
    device.ImmediateBegin(kPrimitiveQuads, cache.channels);
    // The texture coordinate is a direction into the cube, not a 2D position. Corners are sent in
    // the order 0, 3, 2, 1 to match the quad's positions, so changing one order without the other
    // would mirror or turn the face.
    device.ImmediateTexCoordAll(corners[0][0], corners[0][1], corners[0][2]);
    device.ImmediateVertex(0.0f, 0.0f, z);
    device.ImmediateTexCoordAll(corners[3][0], corners[3][1], corners[3][2]);
    device.ImmediateVertex(0.0f, 1.0f, z);
    device.ImmediateTexCoordAll(corners[2][0], corners[2][1], corners[2][2]);
    device.ImmediateVertex(1.0f, 1.0f, z);
    device.ImmediateTexCoordAll(corners[1][0], corners[1][1], corners[1][2]);
    device.ImmediateVertex(1.0f, 0.0f, z);
    device.ImmediateEnd();
}

// Returns false when the shader cannot be found. A null or non-cube target draws nothing and still
// returns true.
bool CubemapGPUBlend(Texture* a, Texture* b, float t, RenderTexture* target)
{
    if (gBlendMaterial == nullptr)
    {
        Shader* shader = FindBuiltinShader("Hidden/CubeBlend");
        if (shader == nullptr)
            return false;
        gBlendMaterial = Material::CreateMaterial(*shader, 61);
    }
    if (target == nullptr || target->GetDimension() != kTexDimCUBE)
        return true;
    GfxDevice& device = GetGfxDevice();
    const CubeProperties& names = Names();
    gBlendMaterial->SetTexture(names.texA, a);
    gBlendMaterial->SetTexture(names.texB, b);
    // The blend weight is kept between 0 and 1. It and both textures are set before the cache
    // applies the pass, and stay the same for all faces.
    gBlendMaterial->SetFloat(names.value, std::clamp(t, 0.0f, 1.0f));
    MaterialStateCache cache(device);
    cache.SetMaterial(gBlendMaterial);
    {
        DeviceMVPMatricesState saved(device);
        const int width = target->GetWidth();
        // A target without a mip chain has only its first level.
        const unsigned mipCount = target->GetMipMap() ? 32u : 1u;
        // The loop ends when the size reaches 0, so the 32 is merely an upper bound. A 128-wide
        // target with mips gets levels 0 to 7.
        for (unsigned mip = 0; mip < mipCount && MipSize(width, mip) >= 1; ++mip)
        {
            for (int face = 0; face < 6; ++face)
            {
                // Added again for every face because RenderFace clears the sheet. Each target mip
                // asks the shader for its own level number.
                cache.properties.AddPropertyFloat(names.level, static_cast<float>(mip));
                RenderFace(device, cache, target, static_cast<int>(mip), face, kStartDepth);
            }
        }
    }
    RenderTexture::SetActive(nullptr);
    return true;
}

// Blurs mips firstMip to lastMip of cube a, using b as the second buffer, for the faces in
// faceMask. The range and the mask let the work be spread over several calls, with finish reserved
// for the last. Returns -1 when a texture or shader is missing, and 0 when the cubes do not
// qualify. Passing the same cube twice skips the copies between them.
int CubemapGPUConvolution(RenderTexture* a, RenderTexture* b, bool skipCopy, int faceMask, unsigned firstMip, unsigned lastMip, bool finish)
{
    if (a == nullptr || b == nullptr)
        return -1;
    if (gCopyMaterial == nullptr || gBlurMaterial == nullptr)
    {
        Shader* copy = FindBuiltinShader("Hidden/CubeCopy");
        Shader* blur = FindBuiltinShader("Hidden/CubeBlur");
        if (copy == nullptr || blur == nullptr)
            return -1;
        gCopyMaterial = Material::CreateMaterial(*copy, 61);
        gBlurMaterial = Material::CreateMaterial(*blur, 61);
    }

    // Only cubes with mip chains have anything to blur; a mip past the
    // texture's own levels is never made a target.
    if (!IsCubeWithMips(a) || !IsCubeWithMips(b) || b->GetWidth() != a->GetWidth())
        return 0;

    GfxDevice& device = GetGfxDevice();
    // Nearest filtering makes each blur or copy read exactly the one level it names, with no
    // mixing between mips.
    a->SetFilterMode(kTexFilterNearest);
    b->SetFilterMode(kTexFilterNearest);
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return 0;
        }
    }

    const CubeProperties& names = Names();
    const int width = a->GetWidth();
    const bool distinct = a != b;
    MaterialStateCache cache(device);
    float z = kStartDepth;
    int result = 0;
    {
        DeviceMVPMatricesState saved(device);

        // The blur chain: odd mips live in b, even mips in a, each blurred
        // from the one before.
        for (unsigned m = 1; MipSize(width, m) >= 1; ++m)
        {
            if (m < firstMip)
            {
                // When work resumes at an even mip, its source is the odd mip before it, which
                // must be in b. For firstMip 4 that is mip 3, copied over from a. An odd firstMip
                // reads an even mip that a already holds. skipCopy is for callers whose b still
                // has that level.
                if (m + 1 == firstMip && distinct && (m & 1) != 0 && !skipCopy)
                {
                    for (int face = 0; face < 6; ++face)
                    {
                        if (FaceInMask(faceMask, face))
                            DrawFace(device, cache, gCopyMaterial, a, b, static_cast<int>(m), face, static_cast<float>(m), z);
                    }
                }
                continue;
            }
            if (m > lastMip)
                break;
            // The size of one texel in the mip being written, while the source is read one level
            // higher up the chain.
            const float texel = 1.0f / static_cast<float>(MipSize(width, m));
            RenderTexture* source = (m & 1) != 0 ? a : b;
            RenderTexture* target = (m & 1) != 0 ? b : a;
            for (int face = 0; face < 6; ++face)
            {
                if (!FaceInMask(faceMask, face))
                    continue;
                // Set here so the properties below join the blur's draw. DrawFace repeats the call
                // without effect.
                cache.SetMaterial(gBlurMaterial);
                cache.properties.AddPropertyFloat(names.texel, texel);
                cache.properties.AddPropertyFloat(names.scale, 1.0f);
                cache.properties.AddPropertyFloat(names.radius, 3.0f);
                DrawFace(device, cache, gBlurMaterial, source, target, static_cast<int>(m), face, static_cast<float>(m - 1), z);
            }
        }

        // A cube one texel wide takes this branch even when finish is set, because its last mip
        // index is 0 and the step in the other branch would divide by it.
        if (!finish || width < 2)
        {
            // Odd mips go back from b into a.
            bool copiedLast = false;
            // Setting the low bit picks the first odd mip in range: a firstMip of 2 or 3 starts at
            // 3, and 0 or 1 starts at 1. Even mips were written to a directly and need no copy.
            for (unsigned m = std::max(firstMip, 1u) | 1u; m <= lastMip && MipSize(width, m) >= 1; m += 2)
            {
                if (!distinct)
                    break;
                for (int face = 0; face < 6; ++face)
                {
                    if (FaceInMask(faceMask, face))
                        DrawFace(device, cache, gCopyMaterial, b, a, static_cast<int>(m), face, static_cast<float>(m), z);
                }
                if (MipSize(width, m) == 1)
                    copiedLast = true;
            }
            if (copiedLast && FaceInMask(faceMask, 5))
            {
                a->SetFilterMode(kTexFilterTrilinear);
                result = 1;
            }
        }
        else
        {
            // b takes the whole blurred chain, then every mip of a is read
            // back from it at a level that grows with the mip's roughness.
            for (unsigned j = 0; MipSize(width, j) >= 1; ++j)
            {
                // Skips the odd mips the blur has just written to b. With firstMip 3, mips 0, 1,
                // 2, 4 and 6 are copied from a, while 3, 5 and 7 stay as blurred.
                if (!distinct || (j >= firstMip && (j & 1) != 0))
                    continue;
                for (int face = 0; face < 6; ++face)
                {
                    if (FaceInMask(faceMask, face))
                        DrawFace(device, cache, gCopyMaterial, a, b, static_cast<int>(j), face, static_cast<float>(j), z);
                }
            }
            // The levels computed below are fractional, so b must now blend between neighbouring
            // mips.
            b->SetFilterMode(kTexFilterTrilinear);
            unsigned lastIndex = 0;
            while (MipSize(width, lastIndex + 1) >= 1)
                ++lastIndex;
            // s rises evenly from one step at mip 1 to about 1 at the last mip.
            const float step = 1.0f / static_cast<float>(lastIndex);
            float s = 0.0f;
            for (unsigned m = 1; MipSize(width, m) >= 1; ++m)
            {
                s += step;
                const float h = 2.0f * static_cast<float>(width) * std::pow(s, 1.5f);
                float level = 7.0f;
                if (MipSize(width, m) >= 2)
                {
                    // Finds the largest power of two not above h, starting from 2^8, then adds the
                    // remainder as a linear fraction. At width 256, mip 2 has s 0.25, so h is 512
                    // * 0.125 = 64, e is 6 and the level is 5. An h of 96 would give 5.5.
                    int e = 8;
                    while (e > 0 && std::ldexp(1.0f, e) > h)
                        --e;
                    const float p = std::ldexp(1.0f, e);
                    level = static_cast<float>(e - 1) + (h - p) / p;
                }
                for (int face = 0; face < 6 && distinct; ++face)
                {
                    if (FaceInMask(faceMask, face))
                        DrawFace(device, cache, gCopyMaterial, b, a, static_cast<int>(m), face, level, z);
                }
            }
            // Face 5 marks the end of the job. Every call switches a to nearest filtering at its
            // start, so when faces are split over calls, the one with face 5 must come last for a
            // to end up trilinear.
            if (FaceInMask(faceMask, 5))
            {
                a->SetFilterMode(kTexFilterTrilinear);
                result = 1;
            }
        }
    }
    // Done after the matrix scope has closed and before the frame ends.
    RenderTexture::SetActive(nullptr);
    if (openedFrame)
        device.EndFrame();
    return result;
}
