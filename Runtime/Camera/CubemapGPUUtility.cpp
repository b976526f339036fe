#include "Runtime/Camera/CubemapGPUUtility.h"

void MaterialStateCache::SetMaterial(Material* newMaterial)
{
    material = newMaterial;
}

void RenderFace(GfxDevice&, MaterialStateCache&, RenderTexture*, int, int, float) {}

bool CubemapGPUBlend(Texture*, Texture*, float, RenderTexture*)
{
    return false;
}

int CubemapGPUConvolution(RenderTexture* a, RenderTexture* b, bool, int, unsigned, unsigned, bool)
{
    if (a == nullptr || b == nullptr)
        return -1;
    return -1;
}
