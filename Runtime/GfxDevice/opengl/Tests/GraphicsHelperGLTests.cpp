// Clearing by drawing a quad on the OpenGL device, with a stand-in
// screen-clear shader of eight passes: each pass writes colour when its
// flags have the colour bit and depth (test always) when they have the
// depth bit.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Testing/GLTestSupport.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace
{
// Checks that a clear done by drawing covers the viewport and honours its flags, by reading single
// pixels back from a 32x32 area. The test installs ClearPassesGL through the screen-clear hook,
// and ApplyPass sets the blend, depth and shader state that the quad is drawn with. The device is
// shared, so the hook and the state ApplyPass leaves behind are undone before the test ends.
GfxDeviceGL& HelperGLDevice()
{
    return UseSharedTestGLDevice();
}

class ClearPassesGL : public ScreenClearShader
{
public:
    int GetPassCount() const override { return 8; }
    // The pass index is itself read as a set of clear flags, so eight passes cover each
    // combination of three bits.
    const ChannelAssigns* ApplyPass(int pass, Kromel::ShaderPassContext&) override
    {
        GfxDeviceGL& device = GetRealGfxDeviceGL();
        GfxBlendState blend;
        blend.renderTargetWriteMask = (pass & kGfxClearColor) ? 15 : 0;
        device.SetBlendState(device.CreateBlendState(blend), 0.0f);
        GfxDepthState depth;
        depth.depthWrite = (pass & kGfxClearDepth) != 0;
        depth.depthFunc = 8; // always
        device.SetDepthState(device.CreateDepthState(depth));
        GpuProgram* none[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        device.SetShadersThreadable(none, params, values);
        return nullptr;
    }
};

ClearPassesGL s_ClearPasses;
ScreenClearShader* GetClearPasses()
{
    return &s_ClearPasses;
}
} // namespace

TEST(GraphicsHelperGL, ClearByDrawingQuadFillsTheTargetWithTheColour)
{
    GfxDeviceGL& device = HelperGLDevice();
    device.InvalidateState();
    BindDefaultFramebufferGL();
    device.SetViewport(RectT<int>(0, 0, 32, 32));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));
    // Black first, so the green read later can only come from the quad.
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    SetScreenClearShaderHook(GetClearPasses);
    GraphicsHelper::ClearByDrawingQuad(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0,
                                       Kromel::GetSharedPassContext());
    uint8_t corner[4] = {}, centre[4] = {};
    device.CaptureScreenshot(0, 0, 1, 1, corner);
    device.CaptureScreenshot(16, 16, 1, 1, centre);
    EXPECT_EQ(255, corner[1]);
    EXPECT_EQ(0, corner[0]);
    EXPECT_EQ(255, centre[1]);
    // A depth-only pass leaves the colour.
    GraphicsHelper::ClearByDrawingQuad(kGfxClearDepth, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0, Kromel::GetSharedPassContext());
    SetScreenClearShaderHook(nullptr);
    device.CaptureScreenshot(16, 16, 1, 1, centre);
    // Red was asked for, but the zero write mask keeps red at 0 and green at 255.
    EXPECT_EQ(0, centre[0]);
    EXPECT_EQ(255, centre[1]);
    // The last pass left colour writes masked off, which would blank later draws on the shared
    // device.
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.SetDepthState(device.CreateDepthState(GfxDepthState()));
}
