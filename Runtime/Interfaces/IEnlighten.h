// The interface through which core code reaches an optional module; published
// by the real-time global illumination runtime. Null while the module is absent: callers check first.
#pragma once

class Camera;
class Renderer;
struct ColorRGBAf;

class IEnlighten
{
public:
    virtual ~IEnlighten() {}
    // An animated emission colour of a renderer lit by real-time GI; false
    // when nothing was updated.
    virtual bool FastUpdateEmissive(Renderer* renderer, const ColorRGBAf& emission)
    {
        (void)renderer, (void)emission;
        return false;
    }
    // The renderer's albedo and emission are regenerated at the next update;
    // false when it is not lit by real-time GI.
    virtual bool ScheduleMaterialUpdate(int rendererInstanceID)
    {
        (void)rendererInstanceID;
        return false;
    }
    // The GI debug overlays, drawn after a camera's frame.
    virtual void RenderCameraOverlays(const Camera& camera) { (void)camera; }
};

IEnlighten* GetIEnlighten();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIEnlighten(IEnlighten* value);
