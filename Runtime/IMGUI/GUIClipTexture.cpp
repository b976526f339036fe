// The clip texture of the GUI shaders and the matrix that maps the clip
// rectangle onto its opaque inner texels.
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace
{
RectT<float> s_GUIClipRect(0, 0, 1, 1);
Texture2D* gGUIClipTexture = nullptr;
const int kClipTextureSize = 16;
} // namespace

void GUIClipTexture(Texture2D*, unsigned char* pixel, int x, int y, int width, int height)
{
    pixel[0] = (x != 0 && y != 0 && x != width - 1 && y != height - 1) ? 255 : 0;
}

void InitializeGUIClipTexture()
{
    if (gGUIClipTexture != nullptr)
        return;
    gGUIClipTexture =
        BuildTexture("OrvikGUIClip", kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, GUIClipTexture, kTexColorSpaceLinear, false);
    if (gGUIClipTexture == nullptr)
        return;
    gGUIClipTexture->SetFilterMode(kTexFilterNearest);
    gGUIClipTexture->SetWrapMode(kTexWrapClamp);
    Kromel::GetSharedPassContext().properties.SetTexture(Kromel::FastPropertyName("_GUIClipTexture").index, gGUIClipTexture);
}

void GUIStyle::SetGUIClipRect(const RectT<float>& r)
{
    s_GUIClipRect = r;
    Matrix4x4f m;
    m.SetIdentity();
    if (r.width > 0 && r.height > 0 && std::isfinite(r.x) && std::isfinite(r.y))
    {
        m.Get(0, 0) = 0.875f / r.width;
        m.Get(1, 1) = 0.875f / r.height;
        m.Get(0, 3) = 0.0625f - m.Get(0, 0) * r.x;
        m.Get(1, 3) = 0.0625f - m.Get(1, 1) * r.y;
    }
    else
    {
        // An empty rectangle shows nothing: every point lands on a texel of
        // the transparent ring (a finite matrix, where 0.875 / 0 would leave
        // the shader infinity minus infinity).
        m.Get(0, 0) = 0;
        m.Get(1, 1) = 0;
        m.Get(0, 3) = 0;
        m.Get(1, 3) = 0;
    }
    m.Get(2, 2) = 0;
    m.Get(2, 3) = 1;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClip, m);
}

RectT<float> GUIStyle::GetGUIClipRect()
{
    return s_GUIClipRect;
}

Texture2D* GUIStyle::GetClipTexture()
{
    return gGUIClipTexture;
}
