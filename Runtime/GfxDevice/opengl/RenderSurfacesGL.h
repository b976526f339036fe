// Render surfaces of the OpenGL device: colour and depth surfaces backed by
// a GL texture, a renderbuffer or (the back buffer) the default framebuffer,
// attached to the device's render-target framebuffer.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"

// Create flags of render surfaces.
enum RenderSurfaceCreateFlagsGL
{
    kSurfaceCreateAutoGenMips = 1 << 1,
    kSurfaceCreateSRGB = 1 << 2,
    kSurfaceCreateShadowmap = 1 << 3,
    kSurfaceCreateMipmap = 1 << 7
};

class RenderSurfaceGL : public RenderSurfaceBase
{
public:
    uint32_t createFlags = 0;
    // The renderbuffer (0 none).
    GLuint buffer = 0;
    // RenderTextureFormat of colour surfaces, DepthBufferFormat of depth ones.
    int format = 0;
    TextureDimension dim = kTexDim2D;
};

// The GL formats of a colour render-texture format (false: none).
bool GetRenderColorFormatGL(int format, uint32_t createFlags, GLenum& internalFormat, GLenum& pixelFormat, GLenum& pixelType);
void GetRenderDepthFormatGL(int depthFormat, GLenum& internalFormat, GLenum& pixelFormat, GLenum& pixelType);

RenderSurfaceBase* CreateBackBufferColorSurfaceGL();
RenderSurfaceBase* CreateBackBufferDepthSurfaceGL();
// Null without framebuffer objects or for an unsupported format.
RenderSurfaceHandle CreateRenderColorSurfaceGL(TextureID texture, int width, int height, int samples, TextureDimension dim,
                                               uint32_t createFlags, int format);
RenderSurfaceHandle CreateRenderDepthSurfaceGL(TextureID texture, int width, int height, int samples, uint32_t createFlags,
                                               int depthFormat);
void DestroyRenderSurfaceGL(RenderSurfaceHandle& handle);
void SetRenderTargetGL(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mip, int face, GLuint framebuffer);
RenderSurfaceBase* GetActiveRenderColorSurfaceGL(int index);
RenderSurfaceBase* GetActiveRenderDepthSurfaceGL();
int GetActiveRenderTargetCountGL();
bool IsActiveRenderTargetWithColorGL();
// Forgets the active targets (a new device starts on nothing).
void ResetActiveRenderTargetsGL();
void ResolveColorSurfaceGL(RenderSurfaceHandle source, RenderSurfaceHandle destination, GLuint readFramebuffer, GLuint drawFramebuffer);
void ResolveDepthIntoTextureGL(RenderSurfaceHandle color, RenderSurfaceHandle depth, GLuint readFramebuffer, GLuint drawFramebuffer);
void GrabIntoRenderTextureGL(RenderSurfaceHandle surface, int x, int y, int width, int height, GLuint framebuffer);
