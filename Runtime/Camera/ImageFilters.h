// A camera's chain of image filters (scripts' OnRenderImage). The filters are
// not built yet: the chain is always empty, so a camera never needs an
// intermediate target for them.
#pragma once

class RenderTexture;

class ImageFilters
{
public:
    bool IsEmpty() const { return true; }
    // Chooses the chain's targets for this frame.
    void Prepare(bool forceIntoRT, bool hdr, int antiAliasing) { (void)forceIntoRT, (void)hdr, (void)antiAliasing; }
    // The target the scene is drawn into before opaque geometry, and the
    // chain's final target; null when the scene draws straight into the camera's.
    RenderTexture* GetTargetBeforeOpaque() const { return nullptr; }
    RenderTexture* GetTargetFinal() const { return nullptr; }
    // Copies source's content into destination.
    static void Blit(RenderTexture* source, RenderTexture* destination) { (void)source, (void)destination; }
    // Runs the final filters into the camera's target (null: the screen).
    void RenderImageFilters(RenderTexture* finalDestination) { (void)finalDestination; }
};
