// The registry half of the GL contexts: live contexts, master and main
// context, switching with the device's state cache kept consistent, present
// and destruction.
#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GLContextSet s_Contexts;
GraphicsContextGL* s_MasterContext = nullptr;
// Can be the same object as s_MasterContext, so teardown compares the two before deleting.
GraphicsContextGL* s_MainContext = nullptr;

// Takes the real device's thread ownership unless the calling thread owns
// it; releases it when it goes.
struct ScopedDeviceOwnership
{
    // Stays null when the calling thread already owned the device or no device exists, and the
    // destructor then releases nothing. That lets DestroyMainContextGL and DestroyContextGL nest:
    // the inner scope finds the thread already the owner.
    GfxDevice* device = nullptr;
    ScopedDeviceOwnership()
    {
        if (!IsRealGfxDeviceThreadOwner())
        {
            device = GetUncheckedRealGfxDevice();
            if (device != nullptr)
                device->AcquireThreadOwnership();
        }
    }
    ~ScopedDeviceOwnership()
    {
        if (device != nullptr)
            device->ReleaseThreadOwnership();
    }
};

// Clearing appleFenceGenerated makes a repeated call skip the GL delete, and makes
// PresentContextGL generate a new fence if the context is presented again.
void DeletePresentSync(GraphicsContextGL* context)
{
    if (context->appleFenceGenerated && gGL.DeleteFencesAPPLE != nullptr)
        gGL.DeleteFencesAPPLE(1, &context->appleFence);
    context->appleFence = 0;
    context->appleFenceGenerated = false;
    context->presentSync = nullptr;
}
} // namespace

const GLContextSet& GetGLContexts()
{
    return s_Contexts;
}

// Creates the master context on first use; the result can still be null if MakeMasterGLContext
// assigns none.
GraphicsContextGL* GetMasterGraphicsContext()
{
    if (s_MasterContext == nullptr)
        MakeMasterGLContext();
    return s_MasterContext;
}

bool IsMasterGraphicsContextValid()
{
    return s_MasterContext != nullptr;
}

void AssignMasterGraphicsContextGL(GraphicsContextGL* context)
{
    s_MasterContext = context;
    if (context != nullptr)
        s_Contexts.insert(context);
}

GraphicsContextGL* GetMainGraphicsContext()
{
    return s_MainContext;
}

void SetMainGraphicsContext(GraphicsContextGL* context)
{
    s_MainContext = context;
}

GraphicsContextGL GetCurrentGraphicsContext()
{
    GraphicsContextGL current;
    current.context = GetCurrentPlatformContextGL();
    return current;
}

// The flags switch off single steps. By default objects are unbound and commands flushed while the
// old context is still current; then comes the switch, then the cached state is invalidated, since
// it describes the old context, and objects are unbound in the new one. On the main thread
// ActivateGraphicsContext takes device ownership around this call.
bool ActivateGraphicsContextGL(GraphicsContextGL* context, int flags)
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (!(flags & kGLContextNoUnbind) && device != nullptr)
        device->UnbindObjects();
    if (!(flags & kGLContextNoFlush) && GetCurrentPlatformContextGL() != nullptr && gGL.Flush != nullptr)
        gGL.Flush();
    if (!SetCurrentPlatformContextGL(context != nullptr ? context->context : nullptr))
        printf_console("GLContext: CGLSetCurrentContext() failed: %s\n", GetPlatformContextErrorGL());
    if (!(flags & kGLContextNoInvalidate) && device != nullptr)
        device->InvalidateState();
    if (!(flags & kGLContextNoUnbind) && device != nullptr)
        device->UnbindObjects();
    return true;
}

bool ActivateGraphicsContext(GraphicsContextGL* context, bool quiet, int flags)
{
    // Other threads skip both the ownership hand-over and the SetActiveContext call on the device
    // returned by GetGfxDevice.
    if (!Thread::CurrentThreadIsMainThread())
        return ActivateGraphicsContextGL(context, flags);
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device != nullptr)
        device->AcquireThreadOwnership();
    ActivateGraphicsContextGL(context, flags);
    if (device != nullptr)
        device->ReleaseThreadOwnership();
    if (IsGfxDevice() && !quiet)
        GetGfxDevice().SetActiveContext(context);
    return true;
}

bool ActivateMasterContextGL()
{
    GraphicsContextGL* master = GetMasterGraphicsContext();
    if (master == nullptr)
    {
        ErrorString("!ctx.IsValid()");
        return true;
    }
    ActivateGraphicsContext(master, false, 0);
    s_MainContext = master;
    return true;
}

bool ActivateMainContextGL()
{
    if (s_MainContext == nullptr)
        return false;
    return ActivateGraphicsContext(s_MainContext, false, 0);
}

void PresentContextGL(GraphicsContextGL* context)
{
    ScopedDeviceOwnership ownership;
    if (context != nullptr)
    {
        // At most one presented frame in flight: wait for the last one.
        if (gGraphicsCaps.hasAppleFence)
        {
            // The first present only creates the fence, as there is no earlier frame to wait for.
            // From then on each present waits for the fence set by the one before.
            if (context->appleFenceGenerated)
                gGL.FinishFenceAPPLE(context->appleFence);
            else
            {
                gGL.GenFencesAPPLE(1, &context->appleFence);
                context->appleFenceGenerated = true;
            }
            gGL.SetFenceAPPLE(context->appleFence);
        }
        // The binding is saved around FlushDrawableGL so that the caller's framebuffer is bound
        // again afterwards, whatever the flush does.
        GLint framebuffer = 0;
        gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
        FlushDrawableGL();
        gGL.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(framebuffer));
    }
}

void CleanupPresentSync(GraphicsContextGL* context)
{
    if (context != nullptr)
        DeletePresentSync(context);
}

void DestroyContextGL(GraphicsContextGL** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    ScopedDeviceOwnership ownership;
    GraphicsContextGL* context = *handle;
    // The master context is not destroyed here; the handle stays set, and CleanupMasterContext is
    // the call that ends it.
    if (context == s_MasterContext)
    {
        ErrorString("GetMasterGraphicsContext () == contextHandle");
        return;
    }
    // The main context falls back to the master so that it does not dangle after the delete below.
    if (context == s_MainContext)
        s_MainContext = s_MasterContext;
    s_Contexts.erase(context);
    DeletePresentSync(context);
    ReleasePlatformContextGL(context->context);
    ORVIK_DELETE(context, kMemGfxDevice);
    *handle = nullptr;
}

void DestroyMainContextGL()
{
    ScopedDeviceOwnership ownership;
    if (s_MainContext != nullptr && s_MainContext != s_MasterContext)
    {
        gGL.Finish();
        // The master is made current before the old main context is destroyed, after pending
        // commands have finished. kGLContextNoUnbind skips both unbind steps.
        ActivateGraphicsContextGL(s_MasterContext, kGLContextNoUnbind);
        GraphicsContextGL* old = s_MainContext;
        DestroyContextGL(&old);
    }
    s_MainContext = s_MasterContext;
}

void CleanupMasterContext()
{
    ScopedDeviceOwnership ownership;
    if (s_MasterContext == nullptr)
        return;
    GraphicsContextGL* master = s_MasterContext;
    s_Contexts.erase(master);
    if (s_MainContext == master)
        s_MainContext = nullptr;
    DeletePresentSync(master);
    CleanupMasterContextOSX(master);
    ORVIK_DELETE(master, kMemGfxDevice);
    // With the pointer cleared, the next GetMasterGraphicsContext call asks for a new master.
    s_MasterContext = nullptr;
}
