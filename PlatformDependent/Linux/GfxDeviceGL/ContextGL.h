// The OpenGL contexts of the player. The registry half (live contexts, the
// master context every other shares objects with, the main context frames are
// presented from, switching and presenting) keeps the device's state cache
// consistent; the platform half makes and releases the contexts themselves.
// The platform half draws headless: Mesa's EGL on the surfaceless platform,
// a desktop compatibility-profile context, and an offscreen framebuffer
// object as the player's default framebuffer. The windowed player puts every
// context on the window system's EGL display instead (UseWindowSystemForContextsGL
// before the master is made); window contexts present through their window's
// surface and take the swap interval.
#pragma once

#include <functional>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GraphicsContextGL
{
    // The platform context (an EGLContext).
    void* context = nullptr;
    // A GL sync object used for presentation (0 = none).
    void* presentSync = nullptr;
    // The Apple fence of the last presented frame.
    unsigned int appleFence = 0;
    bool appleFenceGenerated = false;
    // A context made by MakeNewContextGL draws into an offscreen framebuffer
    // of its own (framebuffer objects are not shared between contexts).
    unsigned int framebuffer = 0;
    unsigned int colorBuffer = 0;
    unsigned int depthBuffer = 0;
    int width = 0;
    int height = 0;
    // The swap interval last set (a surfaceless context has no surface that
    // would take it).
    int swapInterval = 0;
};

// Flag bits of ActivateGraphicsContextGL.
enum
{
    kGLContextNoInvalidate = 1,
    kGLContextNoUnbind = 2,
    kGLContextNoFlush = 8,
    // The device's own switch: no invalidation, unbinding or flush.
    kGLContextBareSwitch = kGLContextNoInvalidate | kGLContextNoUnbind | kGLContextNoFlush
};

// ---- registry ----
typedef std::set<GraphicsContextGL*, std::less<GraphicsContextGL*>, stl_allocator<GraphicsContextGL*, kMemGfxDeviceId>> GLContextSet;
const GLContextSet& GetGLContexts();
// The master context, made by the platform half on first need (null when it
// cannot be made).
GraphicsContextGL* GetMasterGraphicsContext();
bool IsMasterGraphicsContextValid();
// The platform half hands over the master it made; it joins the live set.
void AssignMasterGraphicsContextGL(GraphicsContextGL* context);
GraphicsContextGL* GetMainGraphicsContext();
void SetMainGraphicsContext(GraphicsContextGL* context);
// The context current on the calling thread, without sync or fence.
GraphicsContextGL GetCurrentGraphicsContext();
// The low-level switch: unbinds the device's objects, flushes, switches and
// invalidates the device's state cache, as the flags allow. Always true.
bool ActivateGraphicsContextGL(GraphicsContextGL* context, int flags);
// The switch callers use: on the main thread it takes the real device's
// thread ownership for the switch and tells the device (unless quiet).
bool ActivateGraphicsContext(GraphicsContextGL* context, bool quiet, int flags);
bool ActivateMasterContextGL();
bool ActivateMainContextGL();
void PresentContextGL(GraphicsContextGL* context);
void DestroyContextGL(GraphicsContextGL** context);
// Makes the master context the main one, finishing and destroying the
// previous main context.
void DestroyMainContextGL();
void CleanupMasterContext();
void CleanupPresentSync(GraphicsContextGL* context);

// ---- platform half ----
// Makes the master context (colour 8, depth 24, no stencil) and assigns it;
// the context is current afterwards. Logs "Unable to create OpenGL context."
// or "... context format." on failure.
bool MakeMasterGLContext();
// Flushes, makes no context current and destroys the master's platform
// context.
void CleanupMasterContextOSX(GraphicsContextGL* context);
// Makes a platform context current on the calling thread (null: none).
bool SetCurrentPlatformContextGL(void* context);
void* GetCurrentPlatformContextGL();
// The text of the platform's last error.
const char* GetPlatformContextErrorGL();
// Releases a platform context that is not the master.
void ReleasePlatformContextGL(void* context);
// Shows the drawn frame: the offscreen framebuffer is complete once the GL
// commands have run, so this flushes.
void FlushDrawableGL();
// Has no effect on this platform.
void SetGraphicsBatchMode(bool batchMode);
// Makes a context sharing objects with the master, with a width x height
// offscreen framebuffer (colour 32 bits, or 16 with color16; depth by the
// format). The previous context is current again afterwards; switching to
// the new one through ActivateGraphicsContext applies the device's state. The output's platform context
// stays null on failure (logged). Multisampled buffers are not made: the
// sample count written back is 0.
bool MakeNewContextGL(GraphicsContextGL* output, int width, int height, bool fullscreen, bool doubleBuffer, bool pbuffer, bool color16,
                      DepthBufferFormat depthFormat, int* samples);
// A new context (freed under kMemGfxDevice), or null on failure.
GraphicsContextGL* MakeNewContext(int width, int height, bool fullscreen, bool doubleBuffer, bool pbuffer, DepthBufferFormat depthFormat,
                                  int* samples);
// Binds the context's own offscreen framebuffer (the default one for the
// master); the context must be current.
void BindContextFramebufferGL(GraphicsContextGL* context);
// Deletes the offscreen framebuffer of a context made by MakeNewContextGL
// (it becomes current for this), then the platform context.
void ReleaseNewContextGL(GraphicsContextGL* context);
// The swap interval: the smaller of count and the largest the device
// supports.
void SetSyncToVBL(GraphicsContextGL* context, int count);
// ---- window system ----
// Called before the master context exists: every context is made on the X11
// EGL display of $DISPLAY, so that window contexts share objects with the
// master. False (logged) when there is none; contexts stay surfaceless.
bool UseWindowSystemForContextsGL();
bool IsWindowSystemContextGL();
// The X visual windows must have for the contexts' config (0 when unknown).
int GetWindowVisualIDGL();
// A context sharing objects with the master that draws into the window
// (an X window id) through its window surface: its framebuffer 0 is the
// window's back buffer, presenting swaps it. Logs and leaves the platform
// context null on failure.
bool MakeWindowContextGL(GraphicsContextGL* output, unsigned long nativeWindow, int width, int height);
// Called by the present step just before a window surface is swapped (the
// screen manager scales a lower-resolution image up there); null clears it.
void SetPresentHookGL(void (*hook)());

// The display a full-screen context is made for (0: the main display).
extern uint32_t gSelectedDisplay;
void SetDisplayID(uint32_t display);

// The offscreen framebuffer that stands for the window (0 when none): the
// device binds it as the back buffer and reads screenshots from it.
extern unsigned int gDefaultFBOGL;
// Its size; SetDefaultFramebufferSizeGL resizes it (made at 640 x 480).
int GetDefaultFramebufferWidthGL();
int GetDefaultFramebufferHeightGL();
void SetDefaultFramebufferSizeGL(int width, int height);
// Binds the default framebuffer (the offscreen one, or 0).
void BindDefaultFramebufferGL();
