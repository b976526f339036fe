// A camera's chain of image filters (scripts' OnRenderImage) and the blit
// utilities the whole pipeline uses. Filters come in two ordered lists: those
// run after the opaque geometry and those run at the end of the frame. While
// filters are present the camera draws into the chain's temporary textures,
// and the lists pass the image from filter to filter through temporaries.
#pragma once

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector2.h"

class ChannelAssigns;
class Object;
class GfxDevice;
class RenderTexture;
class Texture;
class Material;
namespace Orvik
{
class Component;
} // namespace Orvik

// One filter: a callback of a component on the camera's game object.
struct ImageFilter
{
    // The scripting host's ZeruVizorozud::RenderImageFilter for scripts.
    typedef void RenderFunc(Orvik::Component* component, Object* source, Object* destination);
    Orvik::Component* component = nullptr;
    RenderFunc* renderFunc = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
};

class ImageFilters
{
public:
    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Inserted after the filters of components at the same or a lower index
    // in the game object's component list.
    void AddImageFilter(const ImageFilter& filter);
    // Removes every filter of that component with that callback.
    void RemoveImageFilter(const ImageFilter& filter);
    bool IsEmpty() const { return m_AfterOpaqueFilters.empty() && m_FinalFilters.empty(); }
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_FinalFilters; }

    // Takes the chain's two targets for this frame (when filters are present or force is set).
    void Prepare(bool force, bool hdr, int antiAliasing);
    RenderTexture* GetTargetBeforeOpaque() const { return m_TargetBeforeOpaque; }
    RenderTexture* GetTargetAfterOpaque(bool needsRT, bool usesScreen) const;
    // Where the last run ended; null for the screen.
    RenderTexture* GetTargetFinal() const { return m_TargetFinal; }
    // Runs one list into finalRT (null: the screen).
    void DoRender(RenderTexture* finalRT, bool needsRT, bool afterOpaque, bool usesScreen, bool hdr);

    RenderTexture* SwitchTargetToLDR(RenderTexture* rt, bool linear);
    void ReleaseTargetForLDR(RenderTexture** rt);

    // Copies source into dest with the built-in copy material; without a
    // source, grabs the current camera's screen rectangle into dest.
    static void Blit(Texture* source, RenderTexture* dest);
    // A full-screen quad through the material's pass (-1: every pass).
    static void Blit(Texture* source, RenderTexture* dest, Material* material, int pass, bool setRT, CubemapFace face = kCubeFaceUnknown);
    static void BlitMultiTap(Texture* source, RenderTexture* dest, Material* material, int count, const Vector2f* offsets,
                             CubemapFace face = kCubeFaceUnknown);
    static Material* GetBlitCopyMaterial();
    static void DrawQuad(GfxDevice& device, const ChannelAssigns* channels, bool invertY, float uScale, float vScale);
    static void SetCurrentRenderTarget(RenderTexture* rt, unsigned flags, CubemapFace face = kCubeFaceUnknown);

private:
    std::vector<ImageFilter> m_AfterOpaqueFilters;
    std::vector<ImageFilter> m_FinalFilters;
    RenderTexture* m_TargetBeforeOpaque = nullptr;
    RenderTexture* m_TargetAfterOpaque = nullptr;
    RenderTexture* m_TargetFinal = nullptr;
};

RenderTexture* GetTemporaryRT(bool depth, bool hdr, bool linear, int antiAliasing, bool halfWidth = false, bool halfHeight = false);
