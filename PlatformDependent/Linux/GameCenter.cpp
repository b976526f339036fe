/*
 * Stands in for a game service that is reported as unavailable, while still answering scripts
 * through their callbacks. Some requests call the managed method directly; others put a name and
 * argument in a queue guarded by a mutex, which ExecuteGameCenterCallbacks empties one entry at a
 * time. Both ways end in InvokeGameCenterCallback, which attaches the calling thread to the
 * scripting domain when needed. The local user is a single object whose construction records that
 * domain.
 */
#include "PlatformDependent/Linux/GameCenter.h"

#include <deque>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace GameCenter
{
namespace
{
bool gGCClassesInited = false;

struct GcCallback
{
    const char* name; // a constant string
    int argument;     // kNoArgument: the method takes none
};

std::mutex s_callbackQueueMutex;
std::deque<GcCallback> s_callbackQueue;

// The domain threads of the service attach with; captured with the local user.
MonoDomain* s_ScriptingDomain = nullptr;
} // namespace

bool GcAchievement::s_ShowBanner = false;

void InitGCClasses()
{
    // The service's framework does not exist here: no class is found.
    gGCClassesInited = true;
}

bool AreGCClassesInited()
{
    return gGCClassesInited;
}

// The answer is false in every case; the first call also marks the classes as initialised.
bool IsGameKitAvailable()
{
    if (!gGCClassesInited)
        InitGCClasses();
    return false;
}

void TriggerCallbackOnMainThread(const char* name)
{
    TriggerCallbackOnMainThread(name, kNoArgument);
}

// May be called from any thread. The queue stores the pointer and not the text, so name must stay
// valid until the callback has run, as a string literal does.
void TriggerCallbackOnMainThread(const char* name, int argument)
{
    std::lock_guard<std::mutex> lock(s_callbackQueueMutex);
    s_callbackQueue.push_back(GcCallback{name, argument});
}

size_t GetQueuedCallbackCount()
{
    std::lock_guard<std::mutex> lock(s_callbackQueueMutex);
    return s_callbackQueue.size();
}

// Runs one callback per call, oldest first: three queued entries need three calls. The entry is
// removed before it runs, so a callback that queues another adds it behind those waiting.
void ExecuteGameCenterCallbacks()
{
    GcCallback callback = {nullptr, kNoArgument};
    {
        std::lock_guard<std::mutex> lock(s_callbackQueueMutex);
        if (s_callbackQueue.empty())
            return;
        callback = s_callbackQueue.front();
        s_callbackQueue.pop_front();
    }
    // Called outside the lock: the script may queue again.
    if (callback.name != nullptr)
        InvokeGameCenterCallback(callback.name, callback.argument);
}

void InvokeGameCenterCallback(const char* name, int argument)
{
    if (GetMonoManagerPtr() == nullptr)
        return;
    MonoClass* klass = GetCommonScriptingClasses().gameCenterPlatform;
    if (klass == nullptr)
        return;
    // Stays null when the thread was attached already, so the end of the function detaches only
    // what was attached here; a thread attached by someone else keeps its attachment.
    void* attached = nullptr;
    if (!scripting_thread_is_attached())
    {
        attached = AttachScriptingThread(s_ScriptingDomain != nullptr ? s_ScriptingDomain : scripting_domain_get());
        if (attached == nullptr)
            return;
    }
    void* arguments[] = {&argument};
    MonoException* exception = nullptr;
    // kNoArgument selects a call without an argument list; any other value, 0 included, is passed
    // by address.
    CallStaticMonoMethod(klass, name, argument == kNoArgument ? nullptr : arguments, &exception);
    if (attached != nullptr)
        DetachScriptingThread(attached);
}

Texture2D* CreateEmptyUserImage()
{
    Texture2D* texture = ORVIK_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    // The ID has to exist before the texture is returned, because GetUserImageTexture stores it to
    // find the texture again.
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kAwakeCreatedFromCode);
    texture->InitTexture(kUserImageSize, kUserImageSize, kTexFormatARGB32, 0, 1);
    return texture;
}

GcLocalUser::GcLocalUser()
{
    SetGameCenterSupported();
    // Recorded only if the constructing thread is attached. Otherwise it stays null and callbacks
    // fall back to scripting_domain_get().
    if (s_ScriptingDomain == nullptr && GetMonoManagerPtr() != nullptr && scripting_thread_is_attached())
        s_ScriptingDomain = scripting_domain_get();
}

// The object is made on the first call, so that caller's thread decides whether the scripting
// domain is recorded.
GcLocalUser& GcLocalUser::GetInstance()
{
    static GcLocalUser s_Instance;
    return s_Instance;
}

void GcLocalUser::SetGameCenterSupported()
{
    m_Supported = IsGameKitAvailable();
}

// The callback is invoked directly with 0, so it runs before this returns, without passing through
// the queue.
void GcLocalUser::Authenticate()
{
    InvokeGameCenterCallback("AuthenticateCallbackWrapper", 0);
}

Texture2D* GcLocalUser::GetUserImageTexture()
{
    // The ID is kept instead of a pointer, so a texture destroyed meanwhile is looked up and not
    // dereferenced. The class test makes sure the cast fits whatever object the ID now names.
    Object* cached = m_ImageInstanceID != 0 ? Object::IDToPointer(m_ImageInstanceID) : nullptr;
    if (cached != nullptr && cached->GetClassID() == CLASS_Texture2D)
        return static_cast<Texture2D*>(cached);
    // Every empty image is the same: one is made and kept while it lives,
    // rather than a new object for each question.
    Texture2D* image = CreateEmptyUserImage();
    m_ImageInstanceID = image->GetInstanceID();
    return image;
}

MonoObject* GcLocalUser::GetUserImage()
{
    return Scripting::ScriptingWrapperFor(GetUserImageTexture());
}

void GcLocalUser::LoadFriends()
{
    InvokeGameCenterCallback("FriendsCallbackWrapper", 0);
}

void GcLocalUser::LoadUsers(MonoArray* identifiers)
{
    // A null or empty list is answered through the queue, so the callback waits for
    // ExecuteGameCenterCallbacks.
    if (identifiers == nullptr || scripting_array_length_safe(identifiers) == 0)
        TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper");
}

GcLeaderboard::~GcLeaderboard()
{
    if (m_ManagedSelf != 0)
        scripting_gchandle_free(m_ManagedSelf);
}

void GcLeaderboard::RegisterManagedSelf(MonoObject* self)
{
    // The old handle is freed before it is replaced, so at most one is held. A null self just
    // clears it, and 0 stands for no handle.
    if (m_ManagedSelf != 0)
        scripting_gchandle_free(m_ManagedSelf);
    m_ManagedSelf = self != nullptr ? scripting_gchandle_new(self) : 0;
}
} // namespace GameCenter
