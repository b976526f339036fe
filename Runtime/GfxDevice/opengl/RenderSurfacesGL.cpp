/*
 * Creates, binds, resolves and destroys the render surfaces of the OpenGL device, backed by a
 * texture or by a renderbuffer. The GfxDeviceGL methods at the end supply framebuffer objects made
 * on demand and forward to the free functions. SetRenderTargetGL records the bound surfaces in
 * file-level state, which lets it skip repeated calls, generate mips for the target being left and
 * detach stale attachments, and lets DestroyRenderSurfaceGL notice a surface in use. Resolves and
 * blitted grabs draw through a second framebuffer. If the GL binding is lost,
 * ResetActiveRenderTargetsGL must clear that state, or an identical request would be skipped.
 */
#include "Runtime/GfxDevice/opengl/RenderSurfacesGL.h"

#include <cmath>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// One row per render texture format, holding the three values TexImage2D takes. An internalFormat
// of 0 marks a format with no colour storage, which GetRenderColorFormatGL rejects.
struct RenderFormatRowGL
{
    GLenum internalFormat, pixelFormat, pixelType;
};

const RenderFormatRowGL kRenderColorFormats[] = {
    {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE},
    {0, 0, 0},
    {GL_RGBA16F_ARB, GL_BGRA, GL_HALF_FLOAT_ARB},
    {0, 0, 0},
    {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1},
    {0, 0, 0},
    {GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_10_10_10_2},
    {0, 0, 0},
    {0, 0, 0},
    {GL_RGBA32F_ARB, GL_BGRA, GL_FLOAT},
    {GL_RG32F, GL_RG, GL_FLOAT},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT_ARB},
    {GL_R32F, GL_RED, GL_FLOAT},
    {GL_R16F, GL_RED, GL_HALF_FLOAT_ARB},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
};
const int kRenderColorFormatCount = sizeof(kRenderColorFormats) / sizeof(kRenderColorFormats[0]);

RenderSurfaceBase* s_ActiveColorTargets[GfxRenderTargetSetup::kMaxColorSurfaces];
int s_ActiveColorTargetCount = 0;
RenderSurfaceBase* s_ActiveDepthTarget = nullptr;
int s_ActiveMip = 0;
// -1 means no cube face; ColorAttachmentTarget turns negative values into face 0 for cube maps.
int s_ActiveFace = -1;
// Colour attachments left on the render target framebuffer object. It can differ from
// s_ActiveColorTargetCount while the back buffer is bound, because that leaves the object's
// attachments as they were.
int s_AttachedColorTargetCount = 0;

RenderSurfaceGL* AsGL(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGL*>(surface);
}

RenderSurfaceGL* AsGL(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGL*>(static_cast<RenderSurfaceBase*>(handle.object));
}

GLuint TextureNameGL(const RenderSurfaceBase* surface)
{
    return surface != nullptr && surface->textureID.IsValid() ? static_cast<GLuint>(TextureIdMap::QueryNativeTexture(surface->textureID))
                                                              : 0;
}

// GL keeps errors until they are read, so old ones would be blamed on the next call checked. The
// limit of 16 stops the loop if a context goes on reporting errors.
void DrainGLErrors()
{
    for (int i = 0; i < 16 && gGL.GetError() != GL_NO_ERROR; ++i)
    {
    }
}

// A renderbuffer of the largest sample count up to `samples` that GL
// accepts.
GLuint CreateRenderbuffer(GLenum internalFormat, int width, int height, int samples)
{
    GLuint buffer = 0;
    gGL.GenRenderbuffersEXT(1, &buffer);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffer);
    if (samples > gGraphicsCaps.maxAASamples)
        samples = gGraphicsCaps.maxAASamples;
    // Counts down one at a time: a request for 8 with a limit of 4 tries 4, 3 and 2, and returns
    // at the first that raises no error. A request below 2, or failure of all of them, falls
    // through to plain single-sample storage.
    for (; samples >= 2; --samples)
    {
        DrainGLErrors();
        gGL.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, internalFormat, width, height);
        if (gGL.GetError() == GL_NO_ERROR)
            return buffer;
    }
    gGL.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internalFormat, width, height);
    return buffer;
}

// Cube maps are attached one face at a time, and the face is clamped to 0..5 because the GL face
// targets are consecutive: face 2 gives GL_TEXTURE_CUBE_MAP_POSITIVE_X + 2, which is the positive
// Y face. Other dimensions ignore the face.
GLenum ColorAttachmentTarget(const RenderSurfaceGL* surface, int face)
{
    if (surface->dim != kTexDimCUBE)
        return GL_TEXTURE_2D;
    if (face < 0)
        face = 0;
    if (face > 5)
        face = 5;
    return GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
}
} // namespace

// False, with the outputs untouched, for numbers outside the table and for empty rows.
bool GetRenderColorFormatGL(int format, uint32_t createFlags, GLenum& internalFormat, GLenum& pixelFormat, GLenum& pixelType)
{
    if (format < 0 || format >= kRenderColorFormatCount || kRenderColorFormats[format].internalFormat == 0)
        return false;
    const RenderFormatRowGL& row = kRenderColorFormats[format];
    // Only format 0 has an sRGB variant; for any other format the flag has no effect here.
    internalFormat = format == 0 && (createFlags & kSurfaceCreateSRGB) ? GL_SRGB8_ALPHA8_EXT : row.internalFormat;
    pixelFormat = row.pixelFormat;
    pixelType = row.pixelType;
    return true;
}

// Formats other than 16 and 24 also end in the last branch, so the outputs are always set. 24-bit
// depth carries 8 bits of stencil only if packed depth-stencil is available.
void GetRenderDepthFormatGL(int depthFormat, GLenum& internalFormat, GLenum& pixelFormat, GLenum& pixelType)
{
    if (depthFormat == kDepthFormat16)
    {
        internalFormat = GL_DEPTH_COMPONENT16;
        pixelFormat = GL_DEPTH_COMPONENT;
        pixelType = GL_UNSIGNED_BYTE;
    }
    else if (depthFormat == kDepthFormat24 && gGraphicsCaps.hasPackedDepthStencil)
    {
        internalFormat = GL_DEPTH24_STENCIL8_EXT;
        pixelFormat = GL_DEPTH_STENCIL_EXT;
        pixelType = GL_UNSIGNED_INT_24_8_EXT;
    }
    else
    {
        internalFormat = GL_DEPTH_COMPONENT24;
        pixelFormat = GL_DEPTH_COMPONENT;
        pixelType = GL_UNSIGNED_BYTE;
    }
}

// Holds no GL object: backBuffer makes SetRenderTargetGL bind gDefaultFBOGL and makes
// DestroyRenderSurfaceGL leave the surface alone.
RenderSurfaceBase* CreateBackBufferColorSurfaceGL()
{
    RenderSurfaceGL* surface = ORVIK_NEW(RenderSurfaceGL, kMemGfxDevice)();
    surface->samples = 1;
    surface->backBuffer = true;
    surface->colorSurface = true;
    return surface;
}

RenderSurfaceBase* CreateBackBufferDepthSurfaceGL()
{
    RenderSurfaceGL* surface = ORVIK_NEW(RenderSurfaceGL, kMemGfxDevice)();
    surface->samples = 1;
    surface->backBuffer = true;
    surface->colorSurface = false;
    return surface;
}

// Returns an empty handle if render textures or the format are unsupported, the size is out of
// range or a colour format has no GL row. With a valid texture the storage goes into that texture;
// otherwise a colour format gets a renderbuffer, the only case in which the sample count reaches
// GL.
RenderSurfaceHandle CreateRenderColorSurfaceGL(TextureID texture, int width, int height, int samples, TextureDimension dim,
                                               uint32_t createFlags, int format)
{
    if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= GraphicsCaps::kRenderTextureFormatFlagCount ||
        !gGraphicsCaps.supportsRenderTextureFormat[format])
        return RenderSurfaceHandle();
    if (width <= 0 || height <= 0 || width > gGraphicsCaps.maxRenderTextureSize || height > gGraphicsCaps.maxRenderTextureSize)
    {
        ErrorStringMsg("GL: render surface of %dx%d refused", width, height);
        return RenderSurfaceHandle();
    }
    GLenum internalFormat = 0, pixelFormat = 0, pixelType = 0;
    const bool depthAsColor = IsDepthRTFormat(format);
    if (!depthAsColor && !GetRenderColorFormatGL(format, createFlags, internalFormat, pixelFormat, pixelType))
        return RenderSurfaceHandle();
    RenderSurfaceGL* surface = ORVIK_NEW(RenderSurfaceGL, kMemGfxDevice)();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples < 1 ? 1 : samples;
    surface->createFlags = createFlags;
    surface->colorSurface = true;
    surface->format = format;
    surface->dim = dim;
    if (texture.IsValid())
        GfxDeviceGL::QueryOrCreateTextureNameGL(texture);
    // No depth storage is made here. The surface is returned with at most the extra renderbuffer,
    // and SetRenderTargetGL does not attach its texture as colour, since it checks
    // IsDepthRTFormat.
    if (depthAsColor)
    {
        // Some drivers need a colour attachment beside a depth texture.
        if (gGraphicsCaps.needsDummyColorForDepthTargets)
            surface->buffer = CreateRenderbuffer(GL_RGBA8, width, height, 1);
        return RenderSurfaceHandle(static_cast<RenderSurfaceBase*>(surface));
    }
    if (texture.IsValid())
    {
        GfxDeviceGL& device = GetRealGfxDeviceGL();
        device.SetTexture(kShaderFragment, 0, 0, texture, dim, INFINITY);
        if (dim == kTexDimCUBE)
        {
            for (int face = 0; face < 6; ++face)
                gGL.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internalFormat, width, height, 0, pixelFormat, pixelType, nullptr);
        }
        else
            gGL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, pixelFormat, pixelType, nullptr);
        // Generating from the still undefined level 0 allocates the whole mip chain now. The
        // contents are made again when SetRenderTargetGL leaves the surface, if it is the first
        // colour target and kSurfaceCreateMipmap is set as well.
        if (createFlags & kSurfaceCreateAutoGenMips)
            gGL.GenerateMipmapEXT(dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
    }
    else
        surface->buffer = CreateRenderbuffer(internalFormat, width, height, surface->samples);
    return RenderSurfaceHandle(static_cast<RenderSurfaceBase*>(surface));
}

RenderSurfaceHandle CreateRenderDepthSurfaceGL(TextureID texture, int width, int height, int samples, uint32_t createFlags, int depthFormat)
{
    if (!gGraphicsCaps.hasRenderToTexture)
        return RenderSurfaceHandle();
    if (width <= 0 || height <= 0 || width > gGraphicsCaps.maxRenderTextureSize || height > gGraphicsCaps.maxRenderTextureSize)
    {
        ErrorStringMsg("GL: render surface of %dx%d refused", width, height);
        return RenderSurfaceHandle();
    }
    RenderSurfaceGL* surface = ORVIK_NEW(RenderSurfaceGL, kMemGfxDevice)();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples < 1 ? 1 : samples;
    surface->createFlags = createFlags;
    surface->colorSurface = false;
    surface->format = depthFormat;
    if (texture.IsValid())
        GfxDeviceGL::QueryOrCreateTextureNameGL(texture);
    GLenum internalFormat = 0, pixelFormat = 0, pixelType = 0;
    GetRenderDepthFormatGL(depthFormat, internalFormat, pixelFormat, pixelType);
    if (texture.IsValid())
    {
        // GetRenderDepthFormatGL chooses the packed format from hasPackedDepthStencil alone. On
        // drivers with the packed depth stencil bug, textures are changed to plain depth and so
        // have no stencil; renderbuffers keep the packed format.
        if (gGraphicsCaps.buggyPackedDepthStencil && internalFormat == GL_DEPTH24_STENCIL8_EXT)
        {
            internalFormat = GL_DEPTH_COMPONENT24;
            pixelFormat = GL_DEPTH_COMPONENT;
            pixelType = GL_UNSIGNED_BYTE;
        }
        GetRealGfxDeviceGL().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
        gGL.TexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, pixelFormat, pixelType, nullptr);
        // Only level 0 is allocated, so the minification filter must be one that needs no mips;
        // GL's default uses them and would leave the texture incomplete.
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (createFlags & kSurfaceCreateShadowmap)
        {
            // Sampling now returns the result of comparing a reference depth with the stored one,
            // and passes when the reference is less or equal: 0.4 against a stored 0.5 passes, 0.6
            // fails.
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
            gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
        }
    }
    else if (depthFormat != kDepthFormatNone)
        surface->buffer = CreateRenderbuffer(internalFormat, width, height, surface->samples);
    return RenderSurfaceHandle(static_cast<RenderSurfaceBase*>(surface));
}

// Back buffer surfaces and empty handles are left alone. Otherwise the surface is freed and the
// given handle reset, so other copies of that handle must not be used afterwards.
void DestroyRenderSurfaceGL(RenderSurfaceHandle& handle)
{
    RenderSurfaceGL* surface = AsGL(handle);
    if (surface == nullptr || surface->backBuffer)
        return;
    GfxDeviceGL& device = GetRealGfxDeviceGL();
    if (surface->textureID.IsValid())
        device.DeleteTexture(surface->textureID);
    // The tracked pointers would dangle after the delete, so an active surface is first replaced
    // by the back buffer pair, which also updates the tracked state.
    bool active = s_ActiveDepthTarget == surface;
    for (int i = 0; i < s_ActiveColorTargetCount; ++i)
        active = active || s_ActiveColorTargets[i] == surface;
    if (active)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        RenderSurfaceBase* color = device.GetBackBufferColorSurface();
        SetRenderTargetGL(1, &color, device.GetBackBufferDepthSurface(), 0, -1, gDefaultFBOGL);
    }
    if (surface->buffer != 0)
        gGL.DeleteRenderbuffersEXT(1, &surface->buffer);
    ORVIK_DELETE(surface, kMemGfxDevice);
    handle.Reset();
}

// If the first colour is the back buffer, only gDefaultFBOGL is bound. Otherwise the framebuffer
// object is rebuilt: old colour attachments off, new ones on, draw and read buffers set, then
// depth and stencil. Mips for the surface being left are generated after that, and the new state
// is recorded last. A count outside 0 to kMaxColorSurfaces is clamped.
void SetRenderTargetGL(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mip, int face, GLuint framebuffer)
{
    if (count < 0)
        count = 0;
    if (count > GfxRenderTargetSetup::kMaxColorSurfaces)
        count = GfxRenderTargetSetup::kMaxColorSurfaces;
    bool same = count == s_ActiveColorTargetCount && depth == s_ActiveDepthTarget && mip == s_ActiveMip && face == s_ActiveFace;
    for (int i = 0; same && i < count; ++i)
        same = colors[i] == s_ActiveColorTargets[i];
    if (same)
        return;
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device != nullptr)
        device->GetFrameStats().AddRenderTargetChange();

    RenderSurfaceGL* first = count > 0 ? AsGL(colors[0]) : nullptr;
    if (first != nullptr && first->backBuffer)
    {
        // s_AttachedColorTargetCount is not touched here: the framebuffer object keeps its
        // attachments while the back buffer is in use, and the next switch to it must still detach
        // them.
        gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDefaultFBOGL);
    }
    else
    {
        gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        // Going from three colour targets to one would otherwise leave attachments 1 and 2 in
        // place, and leftovers of another size or format can make the framebuffer incomplete.
        for (int i = 0; i < s_AttachedColorTargetCount; ++i)
            gGL.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i, GL_TEXTURE_2D, 0, 0);
        GLenum drawBuffers[GfxRenderTargetSetup::kMaxColorSurfaces];
        for (int i = 0; i < count; ++i)
        {
            RenderSurfaceGL* color = AsGL(colors[i]);
            const GLenum attachment = GL_COLOR_ATTACHMENT0_EXT + i;
            const GLuint texture = TextureNameGL(color);
            drawBuffers[i] = attachment;
            // A texture wins over a renderbuffer. Depth-format surfaces are kept out of this
            // branch because their texture cannot serve as a colour attachment; if they have the
            // dummy renderbuffer, the next branch attaches it.
            if (color != nullptr && texture != 0 && !IsDepthRTFormat(color->format))
                gGL.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, ColorAttachmentTarget(color, face), texture, mip);
            else if (color != nullptr && color->buffer != 0)
                gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachment, GL_RENDERBUFFER_EXT, color->buffer);
            else
            {
                gGL.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, GL_TEXTURE_2D, 0, 0);
                // A slot with nothing attached must not be named as a draw buffer, or the
                // framebuffer would be incomplete.
                drawBuffers[i] = GL_NONE;
            }
        }
        if (count == 0)
            gGL.DrawBuffer(GL_NONE);
        else if (count == 1 || gGraphicsCaps.maxMRTs <= 1)
            gGL.DrawBuffer(drawBuffers[0]);
        else
            gGL.DrawBuffers(count, drawBuffers);
        gGL.ReadBuffer(count > 0 && drawBuffers[0] != GL_NONE ? GL_COLOR_ATTACHMENT0_EXT : GL_NONE);
        s_AttachedColorTargetCount = count;

        RenderSurfaceGL* depthGL = AsGL(depth);
        // Stencil is detached first, so that a stencil buffer from the last target cannot stay
        // beside a depth surface that has none.
        gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
        const GLuint depthTexture = TextureNameGL(depthGL);
        const bool packed = depthGL != nullptr && gGraphicsCaps.hasPackedDepthStencil && depthGL->format == kDepthFormat24;
        const bool workaround =
            depthGL != nullptr && gGraphicsCaps.buggyPackedDepthStencil && TextureNameGL(first) != 0 && depthGL->format == kDepthFormat24;
        if (depthTexture == 0 || workaround)
        {
            const GLuint buffer = depthGL != nullptr ? depthGL->buffer : 0;
            gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, buffer);
            if (packed)
                gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, buffer);
        }
        else
        {
            gGL.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture, 0);
            // When packed formats are buggy, CreateRenderDepthSurfaceGL made this texture without
            // stencil bits, so it cannot serve as the stencil attachment.
            if (packed && !gGraphicsCaps.buggyPackedDepthStencil)
                gGL.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture, 0);
        }
    }

    // Mips are made when rendering into a texture ends.
    RenderSurfaceGL* previous = s_ActiveColorTargetCount > 0 ? AsGL(s_ActiveColorTargets[0]) : nullptr;
    // s_ActiveColorTargets still describes the old target here, which is why the state is updated
    // only afterwards. Both flags must be set, and only the first colour target gets mips.
    if (previous != nullptr && (previous->createFlags & kSurfaceCreateAutoGenMips) && (previous->createFlags & kSurfaceCreateMipmap) &&
        TextureNameGL(previous) != 0)
    {
        GetRealGfxDeviceGL().SetTexture(kShaderFragment, 0, 0, previous->textureID, previous->dim, INFINITY);
        gGL.GenerateMipmapEXT(previous->dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
    }

    for (int i = 0; i < GfxRenderTargetSetup::kMaxColorSurfaces; ++i)
        s_ActiveColorTargets[i] = i < count ? colors[i] : nullptr;
    s_ActiveColorTargetCount = count;
    s_ActiveDepthTarget = depth;
    s_ActiveMip = mip;
    s_ActiveFace = face;
}

RenderSurfaceBase* GetActiveRenderColorSurfaceGL(int index)
{
    return index >= 0 && index < GfxRenderTargetSetup::kMaxColorSurfaces ? s_ActiveColorTargets[index] : nullptr;
}

RenderSurfaceBase* GetActiveRenderDepthSurfaceGL()
{
    return s_ActiveDepthTarget;
}

int GetActiveRenderTargetCountGL()
{
    return s_ActiveColorTargetCount;
}

// An empty slot counts as having colour, as does the back buffer; only a depth-format surface in
// slot 0 gives false.
bool IsActiveRenderTargetWithColorGL()
{
    RenderSurfaceGL* first = AsGL(s_ActiveColorTargets[0]);
    return first == nullptr || first->backBuffer || !IsDepthRTFormat(first->format);
}

// Forgets the tracked state without any GL calls. The next SetRenderTargetGL call with a colour
// surface cannot match it and does the full setup.
void ResetActiveRenderTargetsGL()
{
    for (RenderSurfaceBase*& surface : s_ActiveColorTargets)
        surface = nullptr;
    s_ActiveColorTargetCount = 0;
    s_ActiveDepthTarget = nullptr;
    s_ActiveMip = 0;
    s_ActiveFace = -1;
    s_AttachedColorTargetCount = 0;
}

// Copies the renderbuffer of one colour surface into the texture of another, letting the blit
// resolve multiple samples. The source must own a renderbuffer and the destination a texture.
// Reading and drawing use separate framebuffer objects, so each side has its own attachment.
void ResolveColorSurfaceGL(RenderSurfaceHandle sourceHandle, RenderSurfaceHandle destinationHandle, GLuint readFramebuffer,
                           GLuint drawFramebuffer)
{
    RenderSurfaceGL* source = AsGL(sourceHandle);
    RenderSurfaceGL* destination = AsGL(destinationHandle);
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const GLuint texture = TextureNameGL(destination);
    if (source->buffer == 0 || texture == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    gGL.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, readFramebuffer);
    gGL.FramebufferRenderbufferEXT(GL_READ_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, source->buffer);
    gGL.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, drawFramebuffer);
    gGL.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    gGL.ReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    gGL.DrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    gGL.BlitFramebufferEXT(0, 0, source->width, source->height, 0, 0, destination->width, destination->height, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
    gGL.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, readFramebuffer);
}

// With framebuffer blit, depth is read from what readFramebuffer already has attached; only the
// destination texture is attached here. Without it, CopyTexSubImage2D copies from the framebuffer
// currently bound.
void ResolveDepthIntoTextureGL(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle, GLuint readFramebuffer,
                               GLuint drawFramebuffer)
{
    RenderSurfaceGL* color = AsGL(colorHandle);
    RenderSurfaceGL* depth = AsGL(depthHandle);
    if (depth == nullptr)
        return;
    const GLuint depthTexture = TextureNameGL(depth);
    if (!gGraphicsCaps.hasFramebufferBlit)
    {
        GetRealGfxDeviceGL().SetTexture(kShaderFragment, 0, 0, depth->textureID, kTexDim2D, INFINITY);
        gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, depth->width, depth->height);
        return;
    }
    gGL.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, drawFramebuffer);
    const bool colorBuffer = color != nullptr && !color->textureID.IsValid() && color->buffer != 0;
    if (colorBuffer)
        gGL.FramebufferRenderbufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, color->buffer);
    gGL.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depthTexture, 0);
    // Only depth is copied, so colour drawing and reading are off; with GL_NONE a missing colour
    // attachment does not make the framebuffer incomplete.
    gGL.DrawBuffer(GL_NONE);
    gGL.ReadBuffer(GL_NONE);
    gGL.CheckFramebufferStatusEXT(GL_DRAW_FRAMEBUFFER_EXT);
    gGL.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, readFramebuffer);
    gGL.BlitFramebufferEXT(0, 0, depth->width, depth->height, 0, 0, depth->width, depth->height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    if (colorBuffer)
        gGL.FramebufferRenderbufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, 0);
    gGL.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, 0, 0);
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, readFramebuffer);
}

// Copies a rectangle of the bound framebuffer to the lower left corner of the surface's texture.
// The blit path is taken only when the bound framebuffer is a non-zero gDefaultFBOGL and blits are
// available; otherwise CopyTexSubImage2D reads the bound one directly.
void GrabIntoRenderTextureGL(RenderSurfaceHandle handle, int x, int y, int width, int height, GLuint framebuffer)
{
    RenderSurfaceGL* surface = AsGL(handle);
    if (surface == nullptr)
        return;
    const GLuint texture = TextureNameGL(surface);
    GLint bound = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    if (static_cast<GLuint>(bound) != gDefaultFBOGL || gDefaultFBOGL == 0 || !gGraphicsCaps.hasFramebufferBlit)
    {
        GetRealGfxDeviceGL().SetTexture(kShaderFragment, 0, 0, surface->textureID, kTexDim2D, INFINITY);
        gGL.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gGL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gGL.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }
    gGL.BindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, framebuffer);
    gGL.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    gGL.BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, gDefaultFBOGL);
    gGL.BlitFramebufferEXT(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gGL.FramebufferTexture2DEXT(GL_DRAW_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(bound));
}

GLuint GfxDeviceGL::EnsureRenderTargetFramebufferGL()
{
    if (m_RenderTargetFBO == 0 && gGraphicsCaps.hasRenderToTexture)
        gGL.GenFramebuffersEXT(1, &m_RenderTargetFBO);
    return m_RenderTargetFBO;
}

// A second object besides m_RenderTargetFBO, so that a resolve can draw into one framebuffer while
// reading from the other. It is 0 when render textures are unsupported.
GLuint GfxDeviceGL::EnsureAuxFramebufferGL()
{
    if (m_AuxFBO == 0 && gGraphicsCaps.hasRenderToTexture)
        gGL.GenFramebuffersEXT(1, &m_AuxFBO);
    return m_AuxFBO;
}

RenderSurfaceHandle GfxDeviceGL::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int,
                                                          TextureDimension dim, RenderTextureFormat format, uint32_t createFlags)
{
    EnsureRenderTargetFramebufferGL();
    return CreateRenderColorSurfaceGL(textureID, width, height, samples, dim, createFlags, format);
}

RenderSurfaceHandle GfxDeviceGL::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension,
                                                          DepthBufferFormat depthFormat, uint32_t createFlags)
{
    EnsureRenderTargetFramebufferGL();
    return CreateRenderDepthSurfaceGL(textureID, width, height, samples, createFlags, depthFormat);
}

void GfxDeviceGL::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    DestroyRenderSurfaceGL(rs);
}

void GfxDeviceGL::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    const GLuint framebuffer = EnsureRenderTargetFramebufferGL();
    m_CurrentCubemapFace = setup.cubemapFace;
    SetRenderTargetGL(setup.colorCount, setup.color, setup.depth, setup.mipLevel, setup.cubemapFace, framebuffer);
    // The colour mask depends on whether the target has colour.
    m_State.blendState = nullptr;
}

void GfxDeviceGL::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    ResolveColorSurfaceGL(source, destination, EnsureRenderTargetFramebufferGL(), EnsureAuxFramebufferGL());
}

void GfxDeviceGL::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    ResolveDepthIntoTextureGL(colorHandle, depthHandle, EnsureRenderTargetFramebufferGL(), EnsureAuxFramebufferGL());
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderColorSurface(int index) const
{
    return RenderSurfaceHandle(GetActiveRenderColorSurfaceGL(index));
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(GetActiveRenderDepthSurfaceGL());
}

int GfxDeviceGL::GetActiveRenderTargetCount() const
{
    return GetActiveRenderTargetCountGL();
}

void GfxDeviceGL::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle, int x, int y, int width, int height)
{
    // The auxiliary framebuffer serves only as the draw side of the blit; the source is whatever
    // framebuffer is bound, and the second handle is not used.
    GrabIntoRenderTextureGL(rs, x, y, width, height, EnsureAuxFramebufferGL());
}
