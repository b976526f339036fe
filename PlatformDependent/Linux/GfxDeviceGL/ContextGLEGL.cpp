// The platform half of the GL contexts over Mesa's EGL. Headless (batch mode,
// tests) it uses the surfaceless platform: no window system, no server;
// contexts are desktop compatibility-profile contexts made current without a
// surface, and the player's default framebuffer is an offscreen framebuffer
// object. The windowed player asks for the X11 platform before the master is
// made: every context lives on that one display (so they share objects with
// the master), the master still draws surfaceless, and a window context is
// made current with the EGL window surface of its window.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"

// Zero until CreateDefaultFramebuffer has run. DestroyDefaultFramebuffer zeroes it again only
// while it still names the master's framebuffer.
unsigned int gDefaultFBOGL = 0;

namespace
{
// Set by InitializeDisplay only after eglInitialize has succeeded and not reset here, so any other
// value than EGL_NO_DISPLAY means an initialised display whose platform is settled.
EGLDisplay s_Display = EGL_NO_DISPLAY;
// Picked while the master is made and reused for every later context and window surface, which
// keeps them compatible with the master. Null means no config matched; window contexts are then
// refused.
EGLConfig s_Config = nullptr;
// InitializeDisplay reads this to pick the platform, so it has to be set before the display is
// first opened.
bool s_WindowSystem = false;
// The master's offscreen framebuffer; gDefaultFBOGL names it until a window
// takes over the back buffer.
GLuint s_MasterFramebuffer = 0;
GLuint s_DefaultColorBuffer = 0;
// One packed buffer that serves as both the depth and the stencil attachment.
GLuint s_DefaultDepthBuffer = 0;
// The size is kept apart from the buffers, so it can be changed before they exist;
// CreateDefaultFramebuffer then allocates with it.
int s_DefaultWidth = 640;
int s_DefaultHeight = 480;

// Returns string literals only, so s_LastError can keep the pointer without copying. eglGetError
// clears the error as it reads it, so each failure must be read once and the text kept.
const char* EGLErrorText(EGLint error)
{
    switch (error)
    {
    case EGL_SUCCESS:
        return "no error";
    case EGL_NOT_INITIALIZED:
        return "EGL not initialised";
    case EGL_BAD_ACCESS:
        return "bad access";
    case EGL_BAD_ALLOC:
        return "bad allocation";
    case EGL_BAD_ATTRIBUTE:
        return "bad attribute";
    case EGL_BAD_CONFIG:
        return "bad config";
    case EGL_BAD_CONTEXT:
        return "bad context";
    case EGL_BAD_CURRENT_SURFACE:
        return "bad current surface";
    case EGL_BAD_DISPLAY:
        return "bad display";
    case EGL_BAD_MATCH:
        return "bad match";
    case EGL_BAD_PARAMETER:
        return "bad parameter";
    case EGL_BAD_SURFACE:
        return "bad surface";
    case EGL_CONTEXT_LOST:
        return "context lost";
    default:
        return "unknown EGL error";
    }
}

// Written by InitializeDisplay and SetCurrentPlatformContextGL when they fail. A later success
// does not clear it, so it means something only right after a failure.
const char* s_LastError = "no error";

// Opens the display once; later calls return at once, whatever s_WindowSystem says by then.
bool InitializeDisplay()
{
    if (s_Display != EGL_NO_DISPLAY)
        return true;
    // The function belongs to an EGL extension, so it is looked up at run time and may be absent.
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        s_LastError = "no EGL platform displays";
        return false;
    }
    // X11: Mesa opens its own connection to $DISPLAY; window surfaces name
    // windows by their server-side id, whichever connection made them.
    EGLDisplay display =
        getPlatformDisplay(s_WindowSystem ? EGL_PLATFORM_X11_KHR : EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        s_LastError = EGLErrorText(eglGetError());
        return false;
    }
    // Stored only now, so a failed attempt leaves no display behind and another platform can still
    // be tried. UseWindowSystemForContextsGL relies on this for its fallback.
    s_Display = display;
    return true;
}

// The master's context must be current, because framebuffer names belong to the context that made
// them. Each name is tested on its own, so a partly built set can be passed in and a second call
// does nothing.
void DestroyDefaultFramebuffer()
{
    if (s_MasterFramebuffer != 0)
        gGL.DeleteFramebuffersEXT(1, &s_MasterFramebuffer);
    if (s_DefaultColorBuffer != 0)
        gGL.DeleteRenderbuffersEXT(1, &s_DefaultColorBuffer);
    if (s_DefaultDepthBuffer != 0)
        gGL.DeleteRenderbuffersEXT(1, &s_DefaultDepthBuffer);
    // Compared before s_MasterFramebuffer is zeroed below; a back buffer that is not the master's
    // keeps its name.
    if (gDefaultFBOGL == s_MasterFramebuffer)
        gDefaultFBOGL = 0;
    s_MasterFramebuffer = s_DefaultColorBuffer = s_DefaultDepthBuffer = 0;
}

// Needs the master's context current and the GL functions loaded. On success the new framebuffer
// stays bound; on failure everything made here is deleted again and gDefaultFBOGL is back to 0.
bool CreateDefaultFramebuffer()
{
    gGL.GenFramebuffersEXT(1, &s_MasterFramebuffer);
    gDefaultFBOGL = s_MasterFramebuffer;
    gGL.GenRenderbuffersEXT(1, &s_DefaultColorBuffer);
    gGL.GenRenderbuffersEXT(1, &s_DefaultDepthBuffer);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, s_DefaultColorBuffer);
    gGL.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, s_DefaultWidth, s_DefaultHeight);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, s_DefaultDepthBuffer);
    // 24 depth bits and 8 stencil bits share one 32-bit pixel. Its size must follow the colour
    // buffer's, which is why SetDefaultFramebufferSizeGL reallocates both.
    gGL.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, s_DefaultWidth, s_DefaultHeight);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDefaultFBOGL);
    gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, s_DefaultColorBuffer);
    gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, s_DefaultDepthBuffer);
    // The same renderbuffer is attached a second time, since the packed format holds the stencil
    // bits too.
    gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, s_DefaultDepthBuffer);
    if (gGL.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT)
    {
        ErrorString("Unable to create the offscreen framebuffer.");
        gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        DestroyDefaultFramebuffer();
        return false;
    }
    return true;
}

// Window contexts and their surfaces (a context is made current with its
// window's surface; every other context without one).
struct WindowSurfaceEntry
{
    // Also marks whether the slot is in use: EGL_NO_CONTEXT means free. The static array starts
    // zeroed, so all slots start free.
    EGLContext context;
    EGLSurface surface;
    unsigned long window;
};
// Counts contexts, not windows. A window that changes mode holds two slots until its old context
// is released.
const int kMaxWindowSurfaces = 16;
WindowSurfaceEntry s_WindowSurfaces[kMaxWindowSurfaces];

// Gives EGL_NO_SURFACE for null and for contexts without a window, which callers can hand straight
// to eglMakeCurrent as a surfaceless switch.
EGLSurface WindowSurfaceOf(void* context)
{
    if (context == nullptr)
        return EGL_NO_SURFACE;
    for (const WindowSurfaceEntry& entry : s_WindowSurfaces)
        if (entry.context == context)
            return entry.surface;
    return EGL_NO_SURFACE;
}

// A window has one surface, shared by the contexts made for it in turn (the
// new mode's context exists before the old one goes); it goes with the last.
void ForgetWindowSurface(void* context)
{
    for (WindowSurfaceEntry& entry : s_WindowSurfaces)
    {
        if (entry.context != context)
            continue;
        // With contexts A and B both on surface S, forgetting A finds B still holding S and keeps
        // it; forgetting B afterwards finds no other holder and destroys S.
        bool shared = false;
        for (const WindowSurfaceEntry& other : s_WindowSurfaces)
            shared = shared || (&other != &entry && other.context != EGL_NO_CONTEXT && other.surface == entry.surface);
        if (!shared)
            eglDestroySurface(s_Display, entry.surface);
        // Frees the slot only after the scan and the destroy, which both still need the entry's
        // surface.
        entry = WindowSurfaceEntry{EGL_NO_CONTEXT, EGL_NO_SURFACE, 0};
    }
}

// Lets a new context for the same window reuse its surface. EGL allows one window surface per
// native window, so creating a second while the first exists would fail.
EGLSurface FindWindowSurface(unsigned long window)
{
    for (const WindowSurfaceEntry& entry : s_WindowSurfaces)
        if (entry.context != EGL_NO_CONTEXT && entry.window == window)
            return entry.surface;
    return EGL_NO_SURFACE;
}

// Called by FlushDrawableGL only when a window surface is current; surfaceless presenting skips
// it.
void (*s_PresentHook)() = nullptr;
} // namespace

// The steps depend on each other: display, API, config, context, making it current, GL functions,
// framebuffer. The master is handed to the registry only when all have succeeded, so a failure
// leaves nothing registered.
bool MakeMasterGLContext()
{
    // EGL's default API is OpenGL ES; without eglBindAPI, eglCreateContext would not make a
    // desktop context. The binding is per thread.
    if (!InitializeDisplay() || !eglBindAPI(EGL_OPENGL_API))
    {
        ErrorString("Unable to create OpenGL context format.");
        // Without a display, InitializeDisplay has already read the EGL error into s_LastError.
        // With one, it was eglBindAPI that failed and its error is still waiting to be read.
        printf_console("%s\n", s_Display == EGL_NO_DISPLAY ? s_LastError : EGLErrorText(eglGetError()));
        return false;
    }
    // On the window system every context takes a window-capable config, so
    // that any of them can be made current with a window surface; with
    // stencil bits, which masks (the UI's among them) draw into.
    const EGLint configAttributes[] = {
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    // The sizes are minimums, so a config with more bits than asked for may also be chosen.
    const EGLint windowConfigAttributes[] = {EGL_RED_SIZE,
                                             8,
                                             EGL_GREEN_SIZE,
                                             8,
                                             EGL_BLUE_SIZE,
                                             8,
                                             EGL_DEPTH_SIZE,
                                             24,
                                             EGL_STENCIL_SIZE,
                                             8,
                                             EGL_RENDERABLE_TYPE,
                                             EGL_OPENGL_BIT,
                                             EGL_SURFACE_TYPE,
                                             EGL_WINDOW_BIT,
                                             EGL_NONE};
    EGLint configCount = 0;
    // eglChooseConfig can succeed with no match, so the count is checked as well as the result.
    if (!eglChooseConfig(s_Display, s_WindowSystem ? windowConfigAttributes : configAttributes, &s_Config, 1, &configCount) ||
        configCount == 0)
    {
        // The surfaceless platform may list no configs; a context without
        // one draws into framebuffer objects all the same.
        s_Config = nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    // The master shares with no context; the later ones name it as their share context, so it has
    // to come first.
    EGLContext context = eglCreateContext(s_Display, s_Config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        ErrorString("Unable to create OpenGL context.");
        printf_console("%s\n", EGLErrorText(eglGetError()));
        return false;
    }
    // The order of the tests matters: loading the GL functions and creating the framebuffer both
    // need the context current. Functions already loaded are not loaded again.
    if (!eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) || !(IsGLDispatchLoaded() || LoadGLDispatch()) ||
        !CreateDefaultFramebuffer())
    {
        ErrorString("Unable to create OpenGL context.");
        // Released before it is destroyed, since EGL puts off destroying a context for as long as
        // it is current.
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(s_Display, context);
        return false;
    }
    GraphicsContextGL* master = ORVIK_NEW(GraphicsContextGL, kMemGfxDevice)();
    master->context = context;
    AssignMasterGraphicsContextGL(master);
    return true;
}

void CleanupMasterContextOSX(GraphicsContextGL* context)
{
    if (context == nullptr || context->context == nullptr)
        return;
    // The default framebuffer can only be deleted with the master's own context current, so switch
    // to it if another one is.
    if (eglGetCurrentContext() != context->context)
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->context));
    DestroyDefaultFramebuffer();
    gGL.Flush();
    eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!eglDestroyContext(s_Display, static_cast<EGLContext>(context->context)))
        printf_console("CGLDestroyContext failed: %s!\n", EGLErrorText(eglGetError()));
    // Makes a second call return at the top. The GraphicsContextGL object itself is not freed
    // here.
    context->context = nullptr;
}

bool SetCurrentPlatformContextGL(void* context)
{
    if (s_Display == EGL_NO_DISPLAY)
    {
        // With no display nothing can be current, so asking for no context counts as success and
        // asking for a real one fails.
        s_LastError = EGLErrorText(EGL_NOT_INITIALIZED);
        return context == nullptr;
    }
    // Callers pass only the context; the table supplies the surface. A window context draws to and
    // reads from its window, any other gets no surface.
    EGLSurface surface = WindowSurfaceOf(context);
    if (eglMakeCurrent(s_Display, surface, surface, context != nullptr ? static_cast<EGLContext>(context) : EGL_NO_CONTEXT))
        return true;
    s_LastError = EGLErrorText(eglGetError());
    return false;
}

void* GetCurrentPlatformContextGL()
{
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

const char* GetPlatformContextErrorGL()
{
    return s_LastError;
}

void ReleasePlatformContextGL(void* context)
{
    if (context == nullptr || s_Display == EGL_NO_DISPLAY)
        return;
    // Releasing it first lets the destroy calls below take effect at once. If it was current, the
    // thread is left with no context.
    if (eglGetCurrentContext() == context)
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // Must come before the handle is destroyed, since the table is keyed by it. A context without
    // a window matches no slot and nothing happens.
    ForgetWindowSurface(context);
    eglDestroyContext(s_Display, static_cast<EGLContext>(context));
}

void FlushDrawableGL()
{
    // The calling thread's current draw surface decides how to present, so the context to be shown
    // must already be current.
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (surface == EGL_NO_SURFACE)
    {
        gGL.Flush();
        return;
    }
    // Runs before the swap because the back buffer still holds the finished frame then; after
    // eglSwapBuffers its contents are no longer defined.
    if (s_PresentHook != nullptr)
        s_PresentHook();
    if (!eglSwapBuffers(s_Display, surface))
        printf_console("eglSwapBuffers failed: %s\n", EGLErrorText(eglGetError()));
}

void SetGraphicsBatchMode(bool batchMode)
{
    (void)batchMode;
}

int GetDefaultFramebufferWidthGL()
{
    return s_DefaultWidth;
}

int GetDefaultFramebufferHeightGL()
{
    return s_DefaultHeight;
}

void SetDefaultFramebufferSizeGL(int width, int height)
{
    if (width <= 0 || height <= 0 || (width == s_DefaultWidth && height == s_DefaultHeight))
        return;
    // Recorded even when there is no offscreen framebuffer yet, so that one made later gets this
    // size.
    s_DefaultWidth = width;
    s_DefaultHeight = height;
    if (gDefaultFBOGL == 0)
        return;
    // Only the storage is replaced. The renderbuffers keep their names and attachments, so going
    // from 640 x 480 to 1280 x 720 needs no new framebuffer object, but the old pixels are lost.
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, s_DefaultColorBuffer);
    gGL.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, s_DefaultDepthBuffer);
    gGL.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, width, height);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
}

void BindDefaultFramebufferGL()
{
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDefaultFBOGL);
}

uint32_t gSelectedDisplay = 0;

void SetDisplayID(uint32_t display)
{
    gSelectedDisplay = display;
}

namespace
{
// Renderbuffer storage for a depth format; 0 for none.
GLenum DepthStorageGL(DepthBufferFormat format, bool color16)
{
    // Tested before the format, so 16-bit colour with kDepthFormat24 still gets 16-bit depth, and
    // no stencil.
    if (color16)
        return GL_DEPTH_COMPONENT16;
    if (format == kDepthFormat16)
        return GL_DEPTH_COMPONENT16;
    if (format == kDepthFormat24)
        return GL_DEPTH24_STENCIL8_EXT;
    return 0;
}

// The context must be current, because its framebuffer name means nothing in another one. Zeroing
// the names makes a repeated call harmless.
void DeleteContextFramebuffer(GraphicsContextGL* context)
{
    if (context->framebuffer != 0)
        gGL.DeleteFramebuffersEXT(1, &context->framebuffer);
    if (context->colorBuffer != 0)
        gGL.DeleteRenderbuffersEXT(1, &context->colorBuffer);
    if (context->depthBuffer != 0)
        gGL.DeleteRenderbuffersEXT(1, &context->depthBuffer);
    context->framebuffer = context->colorBuffer = context->depthBuffer = 0;
}

// Renderbuffer storage, multisampled for two samples or more.
void StorageGL(GLenum format, int width, int height, int samples)
{
    // Both 0 and 1 mean a plain, single-sampled buffer.
    if (samples > 1)
        gGL.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, format, width, height);
    else
        gGL.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, format, width, height);
}

// Draws on the current context, which must be the one passed in, and leaves the new framebuffer
// bound. On failure the names stay in the context for the caller to delete.
bool CreateContextFramebuffer(GraphicsContextGL* context, GLenum colorStorage, GLenum depthStorage, int samples = 0)
{
    gGL.GenFramebuffersEXT(1, &context->framebuffer);
    gGL.GenRenderbuffersEXT(1, &context->colorBuffer);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, context->colorBuffer);
    StorageGL(colorStorage, context->width, context->height, samples);
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, context->framebuffer);
    gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, context->colorBuffer);
    if (depthStorage != 0)
    {
        gGL.GenRenderbuffersEXT(1, &context->depthBuffer);
        gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, context->depthBuffer);
        // Uses the same sample count as the colour buffer; attachments with different counts would
        // make the framebuffer incomplete.
        StorageGL(depthStorage, context->width, context->height, samples);
        gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, context->depthBuffer);
        // Only the packed format has stencil bits to attach; 16-bit depth leaves the context
        // without stencil.
        if (depthStorage == GL_DEPTH24_STENCIL8_EXT)
            gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, context->depthBuffer);
    }
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return gGL.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}
} // namespace

bool MakeNewContextGL(GraphicsContextGL* output, int width, int height, bool, bool, bool, bool color16, DepthBufferFormat depthFormat,
                      int* samples)
{
    output->context = nullptr;
    // Read before the caller's value is overwritten with 0, which is what the early failures below
    // report.
    const int requestedSamples = samples != nullptr ? *samples : 0;
    if (samples != nullptr)
        *samples = 0;
    // May make the master on first need, which also opens the display and picks the config used
    // below. So it comes before both, and before the current context is noted for restoring.
    GraphicsContextGL* master = GetMasterGraphicsContext();
    // Each side may be 1 to 16384: 16384 passes, 16385 is refused.
    if (master == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384)
    {
        ErrorString("Unable to create OpenGL context format.");
        printf_console("%s\n", master == nullptr ? s_LastError : "bad size");
        return false;
    }
    EGLContext previous = eglGetCurrentContext();
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(s_Display, s_Config, static_cast<EGLContext>(master->context), contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        ErrorString("Unable to create OpenGL context.");
        printf_console("%s\n", EGLErrorText(eglGetError()));
        return false;
    }
    output->context = context;
    output->width = width;
    output->height = height;
    // Bare switch: the device's state cache is the previous context's.
    eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    // Below 0 samples: the quality level's; then what fits the video memory.
    int sampleCount = requestedSamples;
    if (sampleCount < 0)
    {
        const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
        sampleCount = level != nullptr ? level->antiAliasing : 0;
    }
    const GLenum depthStorage = DepthStorageGL(depthFormat, color16);
    // Bytes per pixel: 4 for packed depth and stencil, 2 for 16-bit depth, 0 for none. A 32-bit
    // colour target with kDepthFormat24 therefore asks with 4 colour bytes and 4 depth bytes.
    const int depthBytes = depthStorage == 0 ? 0 : (depthStorage == GL_DEPTH24_STENCIL8_EXT ? 4 : 2);
    sampleCount = ChooseSuitableFSAALevel(width, height, color16 ? 2 : 4, 4, depthBytes, sampleCount);
    if (samples != nullptr)
        *samples = sampleCount;
    const bool complete = CreateContextFramebuffer(output, color16 ? GL_RGB565 : GL_RGBA8, depthStorage, sampleCount);
    if (!complete)
    {
        ErrorString("Unable to create OpenGL context.");
        printf_console("%s\n", "incomplete framebuffer");
        // Has to happen while the new context is still current, so it comes before the switch
        // back; the context itself is destroyed after it.
        DeleteContextFramebuffer(output);
    }
    // Gives a window context its surface back. If nothing was current before, all three arguments
    // are empty and the thread is left without a context again.
    eglMakeCurrent(s_Display, WindowSurfaceOf(previous), WindowSurfaceOf(previous), previous);
    if (!complete)
    {
        eglDestroyContext(s_Display, context);
        output->context = nullptr;
        return false;
    }
    return true;
}

GraphicsContextGL* MakeNewContext(int width, int height, bool fullscreen, bool doubleBuffer, bool pbuffer, DepthBufferFormat depthFormat,
                                  int* samples)
{
    GraphicsContextGL* context = ORVIK_NEW(GraphicsContextGL, kMemGfxDevice)();
    if (!MakeNewContextGL(context, width, height, fullscreen, doubleBuffer, pbuffer, false, depthFormat, samples))
    {
        // No half-made context reaches the caller: it gets a usable one or null.
        ORVIK_DELETE(context, kMemGfxDevice);
        return nullptr;
    }
    return context;
}

void BindContextFramebufferGL(GraphicsContextGL* context)
{
    // A null context, the master and window contexts have no offscreen framebuffer of their own
    // and take the default path.
    if (context != nullptr && context->framebuffer != 0)
        gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, context->framebuffer);
    else
        BindDefaultFramebufferGL();
}

void ReleaseNewContextGL(GraphicsContextGL* context)
{
    if (context == nullptr || context->context == nullptr)
        return;
    EGLContext previous = eglGetCurrentContext();
    // The context about to be destroyed must not be restored, so the thread ends up with none in
    // that case.
    if (previous == context->context)
        previous = EGL_NO_CONTEXT;
    // If the switch fails the deletes are skipped, since they would hit whatever context is
    // current instead.
    if (eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->context)))
        DeleteContextFramebuffer(context);
    eglMakeCurrent(s_Display, WindowSurfaceOf(previous), WindowSurfaceOf(previous), previous);
    if (!eglDestroyContext(s_Display, static_cast<EGLContext>(context->context)))
        printf_console("GfxChannelOSX CGLDestroyContext failed: %s!\n", EGLErrorText(eglGetError()));
    context->context = nullptr;
}

void SetSyncToVBL(GraphicsContextGL* context, int count)
{
    if (context == nullptr)
        return;
    // With a device maximum of 2, a count of 4 becomes 2 and a count of 1 stays 1; a negative
    // result is raised to 0, which means no waiting.
    const int interval = count < gGraphicsCaps.maxVSyncInterval ? count : gGraphicsCaps.maxVSyncInterval;
    context->swapInterval = interval < 0 ? 0 : interval;
    // Only a window surface takes the interval (it belongs to the surface
    // current with the context); surfaceless contexts have none.
    EGLSurface surface = WindowSurfaceOf(context->context);
    if (surface == EGL_NO_SURFACE)
        return;
    // eglSwapInterval acts on the current context's draw surface, so the window context is made
    // current for the call and the earlier context and surface are put back.
    EGLContext previous = eglGetCurrentContext();
    EGLSurface previousSurface = eglGetCurrentSurface(EGL_DRAW);
    if (previous != context->context)
        eglMakeCurrent(s_Display, surface, surface, static_cast<EGLContext>(context->context));
    eglSwapInterval(s_Display, context->swapInterval);
    if (previous != context->context)
        eglMakeCurrent(s_Display, previousSurface, previousSurface, previous);
}

bool UseWindowSystemForContextsGL()
{
    // Once a display is open the platform can no longer change, so this only reports which one was
    // taken.
    if (s_Display != EGL_NO_DISPLAY)
        return s_WindowSystem;
    s_WindowSystem = true;
    if (InitializeDisplay())
        return true;
    printf_console("No EGL display on the window system (%s); drawing offscreen.\n", s_LastError);
    // Put back so that the next InitializeDisplay opens the surfaceless platform.
    s_WindowSystem = false;
    return false;
}

bool IsWindowSystemContextGL()
{
    return s_WindowSystem;
}

int GetWindowVisualIDGL()
{
    if (!s_WindowSystem || s_Display == EGL_NO_DISPLAY || s_Config == nullptr)
        return 0;
    // Stays 0, the answer for unknown, if the query fails.
    EGLint visual = 0;
    eglGetConfigAttrib(s_Display, s_Config, EGL_NATIVE_VISUAL_ID, &visual);
    return visual;
}

// Only creates and registers the context; it is not made current here. SetCurrentPlatformContextGL
// later finds its surface through the table.
bool MakeWindowContextGL(GraphicsContextGL* output, unsigned long nativeWindow, int width, int height)
{
    output->context = nullptr;
    GraphicsContextGL* master = GetMasterGraphicsContext();
    if (master == nullptr || !s_WindowSystem || s_Config == nullptr)
    {
        ErrorString("Unable to create OpenGL context format.");
        printf_console("%s\n", master == nullptr ? s_LastError : "no window system");
        return false;
    }
    // Takes the first free slot; the loop ends as soon as one is found.
    int slot = -1;
    for (int i = 0; i < kMaxWindowSurfaces && slot < 0; ++i)
        if (s_WindowSurfaces[i].context == EGL_NO_CONTEXT)
            slot = i;
    const EGLSurface existing = FindWindowSurface(nativeWindow);
    EGLSurface surface = existing;
    // Without a free slot no surface is created, so that failure has nothing to undo.
    if (slot >= 0 && surface == EGL_NO_SURFACE)
        surface = eglCreateWindowSurface(s_Display, s_Config, static_cast<EGLNativeWindowType>(nativeWindow), nullptr);
    if (surface == EGL_NO_SURFACE || slot < 0)
    {
        ErrorString("Unable to create OpenGL context format.");
        printf_console("%s\n", slot < 0 ? "too many windows" : EGLErrorText(eglGetError()));
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(s_Display, s_Config, static_cast<EGLContext>(master->context), contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        ErrorString("Unable to create OpenGL context.");
        printf_console("%s\n", EGLErrorText(eglGetError()));
        // Only a surface made by this call is destroyed; an existing one still belongs to the
        // window's other context.
        if (existing == EGL_NO_SURFACE)
            eglDestroySurface(s_Display, surface);
        return false;
    }
    // Filled in only once both the context and the surface exist, so the table holds no half-made
    // entry.
    s_WindowSurfaces[slot] = WindowSurfaceEntry{context, surface, nativeWindow};
    output->context = context;
    output->width = width;
    output->height = height;
    output->framebuffer = output->colorBuffer = output->depthBuffer = 0;
    return true;
}

void SetPresentHookGL(void (*hook)())
{
    s_PresentHook = hook;
}
