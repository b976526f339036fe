// The platform half of the GL contexts over Mesa's EGL on the surfaceless
// platform: no window system, no server. Contexts are desktop
// compatibility-profile contexts made current without a surface; the
// player's default framebuffer is an offscreen framebuffer object.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "PlatformDependent/Linux/ContextGL.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

// Framebuffer object that takes the place of a window's framebuffer. It is 0 before
// MakeMasterGLContext has built it and after it is destroyed, and SetDefaultFramebufferSizeGL
// relies on that 0 to know there is no storage to resize.
unsigned int gDefaultFBOGL = 0;

namespace
{
// Set only once eglInitialize has succeeded, so any value but EGL_NO_DISPLAY means a usable
// display. Nothing here resets it; it outlives the contexts.
EGLDisplay s_Display = EGL_NO_DISPLAY;
// Chosen with the master context and used again for every context that shares with it. Null is a
// valid state and means contexts are created without a config.
EGLConfig s_Config = nullptr;
GLuint s_DefaultColorBuffer = 0;
GLuint s_DefaultDepthBuffer = 0;
// The size can be set before any context exists; CreateDefaultFramebuffer then allocates with it.
int s_DefaultWidth = 640;
int s_DefaultHeight = 480;

// Returns string literals, so s_LastError can keep the pointer without owning or copying it.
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

// eglGetError clears the error it returns, so the text is stored here for callers that ask later.
// A later success does not reset it.
const char* s_LastError = "no error";

// Can be called again at no cost: once a display is initialised it returns at once. On failure
// s_LastError holds the reason and the next call tries afresh.
bool InitializeDisplay()
{
    if (s_Display != EGL_NO_DISPLAY)
        return true;
    // The function belongs to an EGL extension, so its address is asked for at run time and may be
    // null.
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        s_LastError = "no EGL platform displays";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        s_LastError = EGLErrorText(eglGetError());
        return false;
    }
    // Stored last, so a display that failed to initialise is never taken for a ready one.
    s_Display = display;
    return true;
}

// Needs the context that owns the objects to be current, since GL deletes names in the current
// context. The names are zeroed afterwards, so a second call does nothing.
void DestroyDefaultFramebuffer()
{
    if (gDefaultFBOGL != 0)
        gGL.DeleteFramebuffersEXT(1, &gDefaultFBOGL);
    if (s_DefaultColorBuffer != 0)
        gGL.DeleteRenderbuffersEXT(1, &s_DefaultColorBuffer);
    if (s_DefaultDepthBuffer != 0)
        gGL.DeleteRenderbuffersEXT(1, &s_DefaultDepthBuffer);
    gDefaultFBOGL = s_DefaultColorBuffer = s_DefaultDepthBuffer = 0;
}

// Needs a current context and loaded GL entry points. On success the new framebuffer stays bound,
// so drawing goes to it from the start; on failure everything generated here is deleted again.
bool CreateDefaultFramebuffer()
{
    gGL.GenFramebuffersEXT(1, &gDefaultFBOGL);
    gGL.GenRenderbuffersEXT(1, &s_DefaultColorBuffer);
    gGL.GenRenderbuffersEXT(1, &s_DefaultDepthBuffer);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, s_DefaultColorBuffer);
    gGL.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, s_DefaultWidth, s_DefaultHeight);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, s_DefaultDepthBuffer);
    gGL.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, s_DefaultWidth, s_DefaultHeight);
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDefaultFBOGL);
    gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, s_DefaultColorBuffer);
    gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, s_DefaultDepthBuffer);
    // Depth and stencil share one packed 24 + 8 bit buffer, so the same renderbuffer is attached
    // at both points.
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
} // namespace

// Builds the master context in steps that each need the one before: display, API, config, context,
// entry points, framebuffer. Only a context that passed them all is handed to
// AssignMasterGraphicsContextGL.
bool MakeMasterGLContext()
{
    // EGL starts out bound to OpenGL ES, so desktop GL must be bound before eglCreateContext.
    if (!InitializeDisplay() || !eglBindAPI(EGL_OPENGL_API))
    {
        ErrorString("Unable to create OpenGL context format.");
        // Without a display the reason is already in s_LastError, its EGL error having been read
        // there; with one, eglBindAPI failed and its error is still waiting.
        printf_console("%s\n", s_Display == EGL_NO_DISPLAY ? s_LastError : EGLErrorText(eglGetError()));
        return false;
    }
    const EGLint configAttributes[] = {
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint configCount = 0;
    if (!eglChooseConfig(s_Display, configAttributes, &s_Config, 1, &configCount) || configCount == 0)
    {
        // The surfaceless platform may list no configs; a context without
        // one draws into framebuffer objects all the same.
        s_Config = nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(s_Display, s_Config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        ErrorString("Unable to create OpenGL context.");
        printf_console("%s\n", EGLErrorText(eglGetError()));
        return false;
    }
    // The order of the tests matters: entry points are loaded with the context current, and the
    // framebuffer is made through those entry points. A dispatch table loaded earlier is kept.
    if (!eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) || !(IsGLDispatchLoaded() || LoadGLDispatch()) ||
        !CreateDefaultFramebuffer())
    {
        ErrorString("Unable to create OpenGL context.");
        // EGL puts off destroying a context while it is current, so it is released first.
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(s_Display, context);
        return false;
    }
    // Allocated only after the last step that can fail, so the error paths above have no wrapper
    // to free.
    GraphicsContextGL* master = ORVIK_NEW(GraphicsContextGL, kMemGfxDevice)();
    master->context = context;
    AssignMasterGraphicsContextGL(master);
    return true;
}

// Destroys the EGL context and the default framebuffer but not the GraphicsContextGL itself. The
// pointer inside is cleared at the end, so a second call returns at the first test.
void CleanupMasterContextOSX(GraphicsContextGL* context)
{
    if (context == nullptr || context->context == nullptr)
        return;
    // The deletes and the flush below act on the current context, so it has to be this one.
    if (eglGetCurrentContext() != context->context)
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->context));
    DestroyDefaultFramebuffer();
    gGL.Flush();
    eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!eglDestroyContext(s_Display, static_cast<EGLContext>(context->context)))
        printf_console("CGLDestroyContext failed: %s!\n", EGLErrorText(eglGetError()));
    context->context = nullptr;
}

// A null context means "make none current". Without a display that already holds, so null succeeds
// and any real context fails.
bool SetCurrentPlatformContextGL(void* context)
{
    if (s_Display == EGL_NO_DISPLAY)
    {
        s_LastError = EGLErrorText(EGL_NOT_INITIALIZED);
        return context == nullptr;
    }
    if (eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, context != nullptr ? static_cast<EGLContext>(context) : EGL_NO_CONTEXT))
        return true;
    s_LastError = EGLErrorText(eglGetError());
    return false;
}

void* GetCurrentPlatformContextGL()
{
    EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

// Gives the last recorded failure, which may be older than the latest call, as success does not
// clear it. The text is a literal and must not be freed.
const char* GetPlatformContextErrorGL()
{
    return s_LastError;
}

// Takes the bare EGL context, so it cannot delete a framebuffer belonging to a GraphicsContextGL;
// ReleaseNewContextGL does that.
void ReleasePlatformContextGL(void* context)
{
    if (context == nullptr || s_Display == EGL_NO_DISPLAY)
        return;
    // Only this context is released; another one that is current stays so.
    if (eglGetCurrentContext() == context)
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(s_Display, static_cast<EGLContext>(context));
}

// There is no window surface to swap, so handing the commands to the driver is all that is done.
void FlushDrawableGL()
{
    gGL.Flush();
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

// Ignores sizes of zero or less and a size equal to the present one. Before the framebuffer exists
// the size is only remembered; afterwards the context owning the buffers must be current.
void SetDefaultFramebufferSizeGL(int width, int height)
{
    if (width <= 0 || height <= 0 || (width == s_DefaultWidth && height == s_DefaultHeight))
        return;
    s_DefaultWidth = width;
    s_DefaultHeight = height;
    if (gDefaultFBOGL == 0)
        return;
    // Going from 640 x 480 to 800 x 600 gives the same renderbuffers new storage, so the
    // attachments and gDefaultFBOGL stay valid, but the old pixels are lost. Both buffers must
    // change together to keep matching sizes.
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
    // With 16-bit colour the depth is 16 bits whatever the format says, so 0 can come back only
    // for 32-bit colour.
    if (color16)
        return GL_DEPTH_COMPONENT16;
    if (format == kDepthFormat16)
        return GL_DEPTH_COMPONENT16;
    if (format == kDepthFormat24)
        return GL_DEPTH24_STENCIL8_EXT;
    return 0;
}

// Framebuffer objects are not shared between contexts, so the given context must be current, or
// the delete would hit another context's object of the same name.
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
    // 0 and 1 both mean plain storage; 2 is the first multisampled count.
    if (samples > 1)
        gGL.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, format, width, height);
    else
        gGL.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, format, width, height);
}

// Sizes come from the context's width and height, which must be set first. Colour and depth take
// the same sample count, as a framebuffer with mixed counts is incomplete. On false the objects
// are left for the caller to delete, and the framebuffer stays bound either way.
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
        StorageGL(depthStorage, context->width, context->height, samples);
        gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, context->depthBuffer);
        // Only the packed format has stencil bits; attaching a 16-bit depth buffer as stencil
        // would make the framebuffer incomplete.
        if (depthStorage == GL_DEPTH24_STENCIL8_EXT)
            gGL.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, context->depthBuffer);
    }
    gGL.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return gGL.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}
} // namespace

// Creates a context that shares objects with the master and gives it a framebuffer of its own. The
// new context is current only while that is built; the caller's context is put back on success and
// on failure alike. The four unnamed flags have no effect.
bool MakeNewContextGL(GraphicsContextGL* output, int width, int height, bool, bool, bool, bool color16, DepthBufferFormat depthFormat,
                      int* samples)
{
    // Cleared first, so after any failure output->context is null and ReleaseNewContextGL has
    // nothing to do.
    output->context = nullptr;
    // The wish is read before *samples is zeroed, so the early returns below report 0 samples.
    const int requestedSamples = samples != nullptr ? *samples : 0;
    if (samples != nullptr)
        *samples = 0;
    GraphicsContextGL* master = GetMasterGraphicsContext();
    // A side of 16384 is accepted and 16385 refused. The master must exist, as its context is the
    // one shared with.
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
    // Width and height are filled in here because CreateContextFramebuffer reads them for its
    // storage.
    output->context = context;
    output->width = width;
    output->height = height;
    // Bare switch: the device's state cache is the previous context's.
    eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    // Below 0 samples: the quality level's; then what fits the video memory.
    int sampleCount = requestedSamples;
    if (sampleCount < 0)
        sampleCount = GetQualityAntiAliasing();
    const GLenum depthStorage = DepthStorageGL(depthFormat, color16);
    // Bytes per depth sample for the memory estimate: 4 for packed depth and stencil, 2 for 16-bit
    // depth, 0 for none. A 32-bit target with kDepthFormat24 thus counts 4 for colour and 4 for
    // depth.
    const int depthBytes = depthStorage == 0 ? 0 : (depthStorage == GL_DEPTH24_STENCIL8_EXT ? 4 : 2);
    sampleCount = ChooseSuitableFSAALevel(width, height, color16 ? 2 : 4, 4, depthBytes, sampleCount);
    // The caller learns the count really used, which may differ from the one asked for.
    if (samples != nullptr)
        *samples = sampleCount;
    const bool complete = CreateContextFramebuffer(output, color16 ? GL_RGB565 : GL_RGBA8, depthStorage, sampleCount);
    if (!complete)
    {
        ErrorString("Unable to create OpenGL context.");
        printf_console("%s\n", "incomplete framebuffer");
        // Must come before the switch back below, while the new context is still current and its
        // framebuffer name means the right object.
        DeleteContextFramebuffer(output);
    }
    // If nothing was current before, previous is EGL_NO_CONTEXT and this merely releases the new
    // context.
    eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
    if (!complete)
    {
        eglDestroyContext(s_Display, context);
        output->context = nullptr;
        return false;
    }
    return true;
}

// Allocates the wrapper and always asks for 32-bit colour. Null means failure, with the wrapper
// already freed; otherwise the caller holds both the wrapper and the context in it.
GraphicsContextGL* MakeNewContext(int width, int height, bool fullscreen, bool doubleBuffer, bool pbuffer, DepthBufferFormat depthFormat,
                                  int* samples)
{
    GraphicsContextGL* context = ORVIK_NEW(GraphicsContextGL, kMemGfxDevice)();
    if (!MakeNewContextGL(context, width, height, fullscreen, doubleBuffer, pbuffer, false, depthFormat, samples))
    {
        ORVIK_DELETE(context, kMemGfxDevice);
        return nullptr;
    }
    return context;
}

// A null context, or one without a framebuffer of its own, falls back to the default framebuffer.
void BindContextFramebufferGL(GraphicsContextGL* context)
{
    if (context != nullptr && context->framebuffer != 0)
        gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, context->framebuffer);
    else
        BindDefaultFramebufferGL();
}

// Deletes the framebuffer, then the EGL context, and leaves the wrapper to its holder. The cleared
// pointer makes a second call harmless.
void ReleaseNewContextGL(GraphicsContextGL* context)
{
    if (context == nullptr || context->context == nullptr)
        return;
    EGLContext previous = eglGetCurrentContext();
    // The context about to be destroyed must not be made current again afterwards, so none is
    // restored in that case.
    if (previous == context->context)
        previous = EGL_NO_CONTEXT;
    // If the switch fails the deletes are skipped, since they would act on whatever context is
    // current instead.
    if (eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->context)))
        DeleteContextFramebuffer(context);
    eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
    if (!eglDestroyContext(s_Display, static_cast<EGLContext>(context->context)))
        printf_console("GfxChannelOSX CGLDestroyContext failed: %s!\n", EGLErrorText(eglGetError()));
    context->context = nullptr;
}

void SetSyncToVBL(GraphicsContextGL* context, int count)
{
    if (context == nullptr)
        return;
    // Clamps to the range from 0 to the device's maximum: with a maximum of 4, a count of 6 gives
    // 4 and -1 gives 0. The result is kept in the context even when it cannot be applied now.
    const int interval = count < gGraphicsCaps.maxVSyncInterval ? count : gGraphicsCaps.maxVSyncInterval;
    context->swapInterval = interval < 0 ? 0 : interval;
    // Only a window surface takes the interval; surfaceless contexts have none.
    if (eglGetCurrentContext() == context->context && eglGetCurrentSurface(EGL_DRAW) != EGL_NO_SURFACE)
        eglSwapInterval(s_Display, context->swapInterval);
}
