// The render texture (class 84). The render-texture subsystem is not built
// yet: the class stays a row of the placeholder class table, and this least
// body holds only the process-wide switch that turns render textures off.
#pragma once

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"

class RenderTexture : public Texture
{
public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

    static int GetClassIDStatic() { return CLASS_RenderTexture; }
    int GetClassIDVirtualInternal() const override { return CLASS_RenderTexture; }

    // Render textures are available when the device can render to textures
    // and they are not switched off.
    static bool IsEnabled() { return gGraphicsCaps.hasRenderToTexture && s_IsRenderTexEnabled; }
    // Main thread. No render texture exists yet to release when switching off.
    static void SetEnabled(bool enabled) { s_IsRenderTexEnabled = enabled; }

private:
    static inline bool s_IsRenderTexEnabled = true;
};
