// Render surfaces of the OpenGL device against Mesa through EGL:
// multisampled colour with resolve, depth textures, cube faces and mip
// levels as targets, grabbing the back buffer, and the target cache.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/RenderSurfacesGL.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Creates, binds, resolves, grabs and destroys render surfaces, then checks the result by querying
// GL directly instead of trusting the device's own records. Each test starts from SurfaceDevice,
// which puts the shared device back on its back buffer with the scissor off. Tests that render
// offscreen bind through SetTargets, clear to known values and read them back, mostly with Texel.
// Device, capabilities and GL entry overrides are shared by the tests, so changes to them are
// undone, and targets are unbound before they are destroyed unless that destruction is what is
// being tested.
GfxDeviceGL& SurfaceDevice()
{
    GfxDeviceGL& d = UseSharedTestGLDevice();
    RenderSurfaceBase* back = d.GetBackBufferColorSurface();
    SetRenderTargetGL(1, &back, d.GetBackBufferDepthSurface(), 0, -1, 0);
    d.DisableScissor();
    return d;
}

RenderSurfaceBase* Surface(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceBase*>(handle.object);
}

// Binds one colour and one depth surface for rendering. The defaults select level 0 and no
// particular cube face; for example, mip 0 with face 2 on a cube map renders into +Y.
void SetTargets(GfxDeviceGL& device, RenderSurfaceHandle color, RenderSurfaceHandle depth, int mip = 0, int face = -1)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = Surface(color);
    // An invalid colour handle gives a count of 0, so the null entry in slot 0 is not counted as a
    // target.
    setup.colorCount = color.IsValid() ? 1 : 0;
    setup.depth = Surface(depth);
    setup.mipLevel = mip;
    setup.cubemapFace = static_cast<CubemapFace>(face);
    device.SetRenderTargets(setup);
}

// The RGBA bytes of one texel of a texture level.
std::vector<uint8_t> Texel(GLenum bindTarget, GLenum imageTarget, TextureID id, int level, int size, int x, int y)
{
    // For a cube map the two targets differ: the whole cube is bound here, while the read below
    // names a single face. The binding goes straight to GL and is left in place.
    glBindTexture(bindTarget, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(id)));
    // The size is that of the level being read, not of the base: level 1 of an 8x8 texture needs
    // 4. A larger level than stated would overrun this buffer.
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(imageTarget, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Rows are tightly packed from y = 0, so texel (12, 5) of a 16-wide level starts at byte (5 *
    // 16 + 12) * 4 = 368.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * size + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

const std::vector<uint8_t> kRed = {255, 0, 0, 255};
const std::vector<uint8_t> kGreen = {0, 255, 0, 255};
const std::vector<uint8_t> kBlue = {0, 0, 255, 255};

// Copies the global capabilities when constructed and puts them back when the scope ends, also
// when a failed ASSERT returns early. It has to be declared before the test changes a capability.
struct SurfaceCapsScope
{
    GraphicsCaps saved = gGraphicsCaps;
    ~SurfaceCapsScope() { gGraphicsCaps = saved; }
};
} // namespace

// Clearing a 4x multisampled target (the right half blue through a
// scissor) and resolving it into a texture gives both colours.
TEST(RenderSurfacesGL, MultisampledTargetResolvesIntoATexture)
{
    GfxDeviceGL& device = SurfaceDevice();
    // A lower maximum would clamp the request for 4 samples, so the sample check below could not
    // hold.
    ASSERT_GE(gGraphicsCaps.maxAASamples, 4);
    RenderSurfaceHandle msaa = device.CreateRenderColorSurface(TextureID(), 16, 16, 4, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(), 16, 16, 4, kTexDim2D, kDepthFormat24, 0);
    ASSERT_TRUE(msaa.IsValid());
    GLint samples = 0;
    // Created without a texture ID, the multisampled colour lives in a renderbuffer, and its
    // sample count is asked of the driver.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, static_cast<RenderSurfaceGL*>(Surface(msaa))->buffer);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    EXPECT_EQ(4, samples);
    SetTargets(device, msaa, depth);
    EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE_EXT, glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
    device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // The rectangle is x, y, width, height, so this limits the blue clear to columns 8 to 15.
    device.SetScissorRect(RectT<int>(8, 0, 8, 16));
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    // Framebuffer blits obey the scissor too, so one left on could cut the resolve down to the
    // right half.
    device.DisableScissor();

    TextureID resolvedID = device.CreateTextureID();
    RenderSurfaceHandle resolved = device.CreateRenderColorSurface(resolvedID, 16, 16, 1, 1, kTexDim2D, 0, 0);
    device.ResolveColorSurface(msaa, resolved);
    // Columns 2 and 12 lie well to either side of the colour edge at column 8.
    EXPECT_EQ(kRed, Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, resolvedID, 0, 16, 2, 5));
    EXPECT_EQ(kBlue, Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, resolvedID, 0, 16, 12, 5));

    {
        LogCapture log;
        // A depth source and a swapped pair of colour surfaces are both refused, each with its own
        // message logged once.
        device.ResolveColorSurface(depth, resolved);
        device.ResolveColorSurface(resolved, msaa);
        EXPECT_EQ(1, log.Count("RenderTexture: Resolving non-color surfaces."));
        EXPECT_EQ(1, log.Count("RenderTexture: Resolving NULL buffers."));
    }
    // Destroying a surface that is still the active target takes the fallback path with its
    // warning, so the back buffer is bound first.
    SetTargets(device, RenderSurfaceHandle(device.GetBackBufferColorSurface()), RenderSurfaceHandle(device.GetBackBufferDepthSurface()));
    device.DestroyRenderSurface(msaa);
    device.DestroyRenderSurface(depth);
    device.DestroyRenderSurface(resolved);
    // Destruction also clears the caller's handle, so it can't be used again by mistake.
    EXPECT_FALSE(resolved.IsValid());
}

namespace
{
// Kept at file level because a GL entry point is a plain function pointer and can't carry test
// data.
std::vector<int> s_SampleRequests;
int s_AcceptedSamples = 0;

// Records the sample count asked for; counts above the accepted one reach
// the driver as an invalid count, so GL raises its error for them.
void GLAPIENTRY RecordingRenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum internalFormat, GLsizei width,
                                                        GLsizei height)
{
    s_SampleRequests.push_back(samples);
    glRenderbufferStorageMultisampleEXT(target, samples > s_AcceptedSamples ? 100000 : samples, internalFormat, width, height);
}
} // namespace

// A request above the maximum starts at the maximum; counts GL refuses are
// stepped down until one is taken, and a count of 1 is plain storage.
TEST(RenderSurfacesGL, SampleCountIsClampedAndSteppedDown)
{
    GfxDeviceGL& device = SurfaceDevice();
    SurfaceCapsScope caps;
    // Fixed at 8 so that the clamp of the request for 16 doesn't depend on the driver's own
    // maximum.
    gGraphicsCaps.maxAASamples = 8;
    s_AcceptedSamples = 4;
    s_SampleRequests.clear();
    OverrideGLEntryForTesting(kGLEntry_RenderbufferStorageMultisampleEXT,
                              reinterpret_cast<void*>(&RecordingRenderbufferStorageMultisample));
    RenderSurfaceHandle msaa = device.CreateRenderColorSurface(TextureID(), 8, 8, 16, 1, kTexDim2D, 0, 0);
    // 16 is clamped to 8; then 8, 7, 6 and 5 are refused and 4 is accepted, which ends the search.
    EXPECT_EQ((std::vector<int>{8, 7, 6, 5, 4}), s_SampleRequests);
    s_SampleRequests.clear();
    // With nothing accepted, 3 and 2 both fail. The final step to 1 doesn't go through the
    // multisample entry, so it is not recorded.
    s_AcceptedSamples = 0;
    RenderSurfaceHandle single = device.CreateRenderColorSurface(TextureID(), 8, 8, 3, 1, kTexDim2D, 0, 0);
    // A null override gives the entry back to GL; left in place, the recorder would affect
    // surfaces made by later tests.
    OverrideGLEntryForTesting(kGLEntry_RenderbufferStorageMultisampleEXT, nullptr);
    EXPECT_EQ((std::vector<int>{3, 2}), s_SampleRequests);
    // Starts at -1 so that a query that writes nothing can't pass for the expected 0, which is how
    // GL reports storage without multisampling.
    GLint samples = -1;
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, static_cast<RenderSurfaceGL*>(Surface(single))->buffer);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    EXPECT_EQ(0, samples);
    device.DestroyRenderSurface(msaa);
    device.DestroyRenderSurface(single);
}

// A shadow-map depth texture compares less-or-equal and receives the
// cleared depth.
TEST(RenderSurfacesGL, DepthTextureWithCompareModeTakesTheDepth)
{
    GfxDeviceGL& device = SurfaceDevice();
    TextureID colorID = device.CreateTextureID(), depthID = device.CreateTextureID();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(colorID, 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(depthID, 8, 8, 1, kTexDim2D, kDepthFormat24, kSurfaceCreateShadowmap);
    SetTargets(device, color, depth);
    EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE_EXT, glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 0.25f, 0);
    EXPECT_EQ(kGreen, Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, colorID, 0, 8, 3, 3));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(depthID)));
    GLint mode = 0, func = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, &mode);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, &func);
    EXPECT_EQ(GL_COMPARE_R_TO_TEXTURE_ARB, mode);
    EXPECT_EQ(GL_LEQUAL, func);
    std::vector<float> depths(64);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    // Index 27 is row 3, column 3 of the 8x8 level. The tolerance allows for rounding in the
    // stored depth format.
    EXPECT_NEAR(0.25f, depths[27], 1e-5f);
    // The depth texture must stop being a render target before it is sampled, since reading an
    // attached texture is undefined in GL.
    SetTargets(device, RenderSurfaceHandle(device.GetBackBufferColorSurface()), RenderSurfaceHandle(device.GetBackBufferDepthSurface()));

    // Sampled with comparison: references at or below the stored 0.25 give
    // white, above it black (left half 0.2, right half 0.3).
    device.InvalidateState();
    // With identity matrices the vertex positions below are already clip coordinates, -1 to 1
    // across the viewport.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    device.SetViewport(RectT<int>(0, 0, 32, 32));
    // Blue background tells a drawn black quad from no quad at all: blue has to drop to 0 in the
    // right half.
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    device.SetTexture(kShaderFragment, 0, 0, depthID, kTexDim2D, 0.0f);
    for (float reference : {0.2f, 0.3f})
    {
        // Each quad is one unit wide: 0.2 covers x from -1 to 0, pixels 0 to 15, and 0.3 covers 0
        // to 1, pixels 16 to 31.
        const float left = reference < 0.25f ? -1.0f : 0.0f;
        device.ImmediateBegin(kPrimitiveQuads, nullptr);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const float(&c)[2] : corners)
        {
            // The third texture coordinate is the reference that the compare mode tests against
            // the stored depth: 0.2 <= 0.25 passes, 0.3 <= 0.25 fails.
            device.ImmediateTexCoordAll(c[0], c[1], reference);
            device.ImmediateVertex(left + c[0], c[1] * 2.0f - 1.0f, 0.0f);
        }
        device.ImmediateEnd();
    }
    // Releases the depth texture from its texture unit before it is destroyed below.
    device.UnbindObjects();
    uint8_t passed[4] = {}, failed[4] = {};
    device.CaptureScreenshot(8, 16, 1, 1, passed);
    device.CaptureScreenshot(24, 16, 1, 1, failed);
    EXPECT_EQ(255, passed[0]);
    EXPECT_EQ(255, passed[1]);
    EXPECT_EQ(0, failed[0]);
    EXPECT_EQ(0, failed[2]);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
}

// Cube faces (face -1 is +X) and mip levels as targets.
TEST(RenderSurfacesGL, CubeFacesAndMipLevelsAreTargets)
{
    GfxDeviceGL& device = SurfaceDevice();
    TextureID cubeID = device.CreateTextureID();
    RenderSurfaceHandle cube = device.CreateRenderColorSurface(cubeID, 8, 8, 1, 1, kTexDimCUBE, 0, 0);
    // Faces follow GL's order +X, -X, +Y, so 2 is +Y. Each face gets its own colour, so a clear
    // that lands on the wrong one shows up.
    SetTargets(device, cube, RenderSurfaceHandle(), 0, 2);
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    SetTargets(device, cube, RenderSurfaceHandle(), 0, -1);
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_EQ(kRed, Texel(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, cubeID, 0, 8, 4, 4));
    EXPECT_EQ(kGreen, Texel(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X, cubeID, 0, 8, 4, 4));

    // Level 1 of a mip-mapped texture; level 0 gets the automatic mips when
    // rendering into the texture ends.
    TextureID mipID = device.CreateTextureID();
    RenderSurfaceHandle mipped =
        device.CreateRenderColorSurface(mipID, 8, 8, 1, 1, kTexDim2D, 0, kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips);
    SetTargets(device, mipped, RenderSurfaceHandle(), 0);
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    // Binding another target is what ends rendering into the mipped texture and fills its lower
    // levels. Only level 0 was cleared, so blue in level 1 proves the mips were generated.
    SetTargets(device, cube, RenderSurfaceHandle(), 0, 3);
    EXPECT_EQ(kBlue, Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, mipID, 1, 4, 1, 1));
    SetTargets(device, mipped, RenderSurfaceHandle(), 1);
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Read while level 1 is still the target, before a switch could regenerate it from the blue
    // level 0.
    EXPECT_EQ(kRed, Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, mipID, 1, 4, 1, 1));
    EXPECT_EQ(kBlue, Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, mipID, 0, 8, 1, 1));
    SetTargets(device, RenderSurfaceHandle(device.GetBackBufferColorSurface()), RenderSurfaceHandle(device.GetBackBufferDepthSurface()));
    device.DestroyRenderSurface(cube);
    device.DestroyRenderSurface(mipped);
}

// The same targets twice bind nothing the second time; destroying the
// active target switches to the back buffer with the logged error.
TEST(RenderSurfacesGL, TargetsAreCachedAndDestroyingTheActiveOneFallsBack)
{
    GfxDeviceGL& device = SurfaceDevice();
    TextureID id = device.CreateTextureID();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(id, 8, 8, 1, 1, kTexDim2D, 0, 0);
    SetTargets(device, color, RenderSurfaceHandle());
    {
        // Opened after the first bind, so the counts cover only the repeated call.
        GLCallCountingScope counting;
        SetTargets(device, color, RenderSurfaceHandle());
        EXPECT_EQ(0u, GetGLCallCount(kGLEntry_BindFramebufferEXT));
        EXPECT_EQ(0u, GetGLCallCount(kGLEntry_FramebufferTexture2DEXT));
    }
    EXPECT_EQ(Surface(color), Surface(device.GetActiveRenderColorSurface(0)));
    LogCapture log;
    device.DestroyRenderSurface(color);
    EXPECT_EQ(1, log.Count("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(device.GetBackBufferColorSurface(), Surface(device.GetActiveRenderColorSurface(0)));
    // GL is asked as well, since the device's record of the active target could change without the
    // framebuffer being rebound.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(static_cast<GLint>(gDefaultFBOGL), bound);
    // Back-buffer surfaces are never destroyed.
    RenderSurfaceHandle back(device.GetBackBufferColorSurface());
    // The call has to leave this handle alone, unlike the handle of an ordinary surface, which is
    // cleared.
    device.DestroyRenderSurface(back);
    EXPECT_TRUE(back.IsValid());
}

// A depth format used as colour has no colour attachment unless the
// dummy-colour workaround asks for one; formats without a GL format fail.
TEST(RenderSurfacesGL, DepthFormatsAsColourAndUnsupportedFormats)
{
    GfxDeviceGL& device = SurfaceDevice();
    SurfaceCapsScope caps;
    gGraphicsCaps.needsDummyColorForDepthTargets = false;
    // Format 1 is the depth format here, passed to the colour creation call.
    RenderSurfaceHandle plain = device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1, kTexDim2D, 1, 0);
    ASSERT_TRUE(plain.IsValid());
    // No renderbuffer is made, yet the surface is valid and can be bound.
    EXPECT_EQ(0u, static_cast<RenderSurfaceGL*>(Surface(plain))->buffer);
    SetTargets(device, plain, RenderSurfaceHandle());
    // The device still reports the surface as its active colour target, although GL has nothing
    // attached at colour slot 0.
    EXPECT_FALSE(device.GetActiveRenderColorSurface(0).object == nullptr);
    GLint type = -1;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT,
                                             &type);
    EXPECT_EQ(GL_NONE, type);
    // The flag takes effect when a surface is created, so the same request now gets a colour
    // buffer while the earlier surface stays without one.
    gGraphicsCaps.needsDummyColorForDepthTargets = true;
    RenderSurfaceHandle dummy = device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1, kTexDim2D, 1, 0);
    EXPECT_NE(0u, static_cast<RenderSurfaceGL*>(Surface(dummy))->buffer);
    device.DestroyRenderSurface(dummy);
    // Failure comes back as an invalid handle, so there is nothing to destroy. The format is
    // streamed to name the value that failed.
    for (int format : {7, 9, 10, 17, 99, -1})
        EXPECT_FALSE(device.CreateRenderColorSurface(TextureID(), 8, 8, 1, 1, kTexDim2D, format, 0).IsValid()) << format;
    SetTargets(device, RenderSurfaceHandle(device.GetBackBufferColorSurface()), RenderSurfaceHandle(device.GetBackBufferDepthSurface()));
    device.DestroyRenderSurface(plain);
}

// Grabbing a rectangle of the offscreen back buffer puts it at the
// texture's origin.
TEST(RenderSurfacesGL, GrabCopiesTheBackBufferIntoATexture)
{
    GfxDeviceGL& device = SurfaceDevice();
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // Marks pixels 4 to 7 in both directions red on the green back buffer.
    device.SetScissorRect(RectT<int>(4, 4, 4, 4));
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    device.DisableScissor();
    TextureID id = device.CreateTextureID();
    RenderSurfaceHandle grab = device.CreateRenderColorSurface(id, 8, 8, 1, 1, kTexDim2D, 0, 0);
    // The grab starts at (2, 2), so texel (0, 0) is back-buffer pixel (2, 2), green, and texel (3,
    // 3) is pixel (5, 5), red. Without the offset, texel (3, 3) would be green.
    device.GrabIntoRenderTexture(grab, RenderSurfaceHandle(), 2, 2, 8, 8);
    EXPECT_EQ(kGreen, Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, id, 0, 8, 0, 0));
    EXPECT_EQ(kRed, Texel(GL_TEXTURE_2D, GL_TEXTURE_2D, id, 0, 8, 3, 3));
    // The grab must leave the default framebuffer bound.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(static_cast<GLint>(gDefaultFBOGL), bound);
    device.DestroyRenderSurface(grab);
}

// The depth of a target with a depth renderbuffer is copied into a depth
// texture.
TEST(RenderSurfacesGL, DepthIsResolvedIntoATexture)
{
    GfxDeviceGL& device = SurfaceDevice();
    TextureID colorID = device.CreateTextureID(), depthID = device.CreateTextureID();
    RenderSurfaceHandle color = device.CreateRenderColorSurface(colorID, 8, 8, 1, 1, kTexDim2D, 0, 0);
    // Without a texture ID the depth goes into a renderbuffer, which can't be read with
    // glGetTexImage, hence the copy into a depth texture.
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(TextureID(), 8, 8, 1, kTexDim2D, kDepthFormat24, 0);
    RenderSurfaceHandle depthTexture = device.CreateRenderDepthSurface(depthID, 8, 8, 1, kTexDim2D, kDepthFormat24, 0);
    SetTargets(device, color, depth);
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 0.5f, 0);
    // The source depth is not an argument; only the colour surface is, so SetTargets has to pair
    // it with the depth buffer first.
    device.ResolveDepthIntoTexture(color, depthTexture);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureIdMap::QueryNativeTexture(depthID)));
    std::vector<float> depths(64);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    // The first and last of the 64 texels are opposite corners, so a copy of only part of the area
    // would fail.
    EXPECT_NEAR(0.5f, depths[0], 1e-5f);
    EXPECT_NEAR(0.5f, depths[63], 1e-5f);
    SetTargets(device, RenderSurfaceHandle(device.GetBackBufferColorSurface()), RenderSurfaceHandle(device.GetBackBufferDepthSurface()));
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    device.DestroyRenderSurface(depthTexture);
}
