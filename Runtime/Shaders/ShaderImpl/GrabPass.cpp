#include "Runtime/Shaders/ShaderImpl/GrabPass.h"

#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace Kromel
{
namespace
{
struct GrabTexture
{
    TextureID id;
    RenderSurfaceHandle color;
    int width;
    int height;
};

struct GrabState
{
    GrabTexture* unnamed = nullptr;
    std::vector<std::pair<int, GrabTexture*>> named;
    std::vector<GrabTexture*> pool;
};

GrabState& State()
{
    static GrabState s_GrabState;
    return s_GrabState;
}

void ReturnToPool(GrabTexture* texture)
{
    if (texture != nullptr)
        State().pool.push_back(texture);
}

GrabTexture* TakeTemporary(GfxDevice& device, int width, int height)
{
    std::vector<GrabTexture*>& pool = State().pool;
    for (size_t i = 0; i < pool.size(); ++i)
    {
        if (pool[i]->width == width && pool[i]->height == height)
        {
            GrabTexture* found = pool[i];
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
            return found;
        }
    }
    GrabTexture* texture = ORVIK_NEW(GrabTexture, kMemShader)();
    texture->id = device.CreateTextureID();
    texture->color = device.CreateRenderColorSurface(texture->id, width, height, 1, 0, kTexDim2D, 0, 0);
    texture->width = width;
    texture->height = height;
    if (!texture->color.IsValid())
    {
        device.FreeTextureID(texture->id);
        ORVIK_DELETE(texture, kMemShader);
        return nullptr;
    }
    return texture;
}
} // namespace

bool IsGrabPassSupported()
{
    return gGraphicsCaps.hasRenderToTexture;
}

void GrabPassInto(int grabTextureName)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const RectT<int> viewport = device.GetViewport();
    if (viewport.width <= 0 || viewport.height <= 0)
        return;
    GrabState& state = State();
    GrabTexture* texture = nullptr;
    bool grab = true;
    if (grabTextureName == -1)
    {
        ReturnToPool(state.unnamed);
        state.unnamed = nullptr;
        texture = TakeTemporary(device, viewport.width, viewport.height);
        state.unnamed = texture;
    }
    else
    {
        for (const auto& entry : state.named)
        {
            if (entry.first == grabTextureName && entry.second != nullptr)
            {
                texture = entry.second;
                grab = false;
                break;
            }
        }
        if (texture == nullptr)
        {
            texture = TakeTemporary(device, viewport.width, viewport.height);
            if (texture != nullptr)
                state.named.push_back(std::make_pair(grabTextureName, texture));
        }
    }
    if (texture == nullptr)
        return;
    if (grab)
        device.GrabIntoRenderTexture(texture->color, RenderSurfaceHandle(), viewport.x, viewport.y, viewport.width, viewport.height);
    device.SetTextureParams(texture->id, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
    static const FastPropertyName kGrabTexture("_GrabTexture");
    const int name = grabTextureName == -1 ? kGrabTexture.index : grabTextureName;
    GetSharedPassContext().properties.SetRectTextureID(name, texture->id, texture->width, texture->height, 1.0f / texture->width,
                                                       1.0f / texture->height, 1.0f, 1.0f);
}

void ClearGrabPassTextures(bool returnToPool)
{
    GrabState& state = State();
    if (returnToPool)
    {
        ReturnToPool(state.unnamed);
        for (const auto& entry : state.named)
            ReturnToPool(entry.second);
    }
    state.unnamed = nullptr;
    state.named.clear();
}

void DestroyGrabPassPool()
{
    ClearGrabPassTextures(true);
    GfxDevice* device = GetUncheckedGfxDevice();
    for (GrabTexture* texture : State().pool)
    {
        if (device != nullptr)
        {
            device->DestroyRenderSurface(texture->color);
            device->FreeTextureID(texture->id);
        }
        ORVIK_DELETE(texture, kMemShader);
    }
    State().pool.clear();
}
} // namespace Kromel
