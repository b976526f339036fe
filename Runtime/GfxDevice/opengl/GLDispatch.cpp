/*
 * Fills and swaps the table of GL function pointers, gGL, through which the device calls the
 * driver. LoadGLDispatch needs a current context and comes first; it stores the driver's pointers
 * in a pristine table and copies them to a working one. InstallTable then points gGL either at the
 * working table or at wrappers that count a call and forward to it. Test overrides change only the
 * working table, so they apply in both cases.
 */
#include "Runtime/GfxDevice/opengl/GLDispatch.h"

#include <atomic>
#include <thread>

#include "Runtime/Utilities/LogAssert.h"

GLDispatch gGL;

namespace
{
GLDispatch s_RealGL;
GLDispatch s_LoadedGL;
bool s_Loaded = false;
bool s_Counting = false;
std::atomic<size_t> s_CallCounts[kGLEntryCount];
// A default thread id matches no running thread, so nothing is counted here until a thread is set.
std::atomic<std::thread::id> s_WatchedThread{std::thread::id()};
std::atomic<size_t> s_WatchedThreadCalls{0};

inline void CountCallThread()
{
    if (std::this_thread::get_id() == s_WatchedThread.load(std::memory_order_relaxed))
        s_WatchedThreadCalls.fetch_add(1, std::memory_order_relaxed);
}

const char* const kGLEntryNames[kGLEntryCount] = {
#define GL_ENTRY(ret, name, params, args) "gl" #name,
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#undef GL_ENTRY
};

// Generates one wrapper per listed entry. It looks the target up in s_RealGL at call time, so
// overrides take effect without rebuilding the counting table.
#define GL_ENTRY(ret, name, params, args)                                                                                                  \
    ret GLAPIENTRY Counting##name params                                                                                                   \
    {                                                                                                                                      \
        s_CallCounts[kGLEntry_##name].fetch_add(1, std::memory_order_relaxed);                                                             \
        CountCallThread();                                                                                                                 \
        return s_RealGL.name args;                                                                                                         \
    }
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#undef GL_ENTRY

GLDispatch MakeCountingTable()
{
    GLDispatch table;
#define GL_ENTRY(ret, name, params, args) table.name = Counting##name;
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#undef GL_ENTRY
    return table;
}

// Treats the table as an array of pointers, so GLDispatch may hold nothing but entry pointers, in
// the order of GLEntryIndex.
void** EntrySlot(GLDispatch& table, GLEntryIndex entry)
{
    return reinterpret_cast<void**>(&table) + entry;
}

void InstallTable()
{
    static const GLDispatch counting = MakeCountingTable();
    // A plain copy of the whole table, so no other thread may be calling through gGL meanwhile.
    gGL = s_Counting ? counting : s_RealGL;
}
} // namespace

bool LoadGLDispatch()
{
    // Makes GLEW load entry points even when the driver doesn't list their extensions.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // Without a GLX display GLEW reports so after loading the context's entry
    // points (EGL contexts).
    if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY)
    {
        ErrorStringMsg("GL: loading the entry points failed (%s)", reinterpret_cast<const char*>(glewGetErrorString(result)));
        return false;
    }
#define GL_ENTRY(ret, name, params, args) s_LoadedGL.name = reinterpret_cast<decltype(s_LoadedGL.name)>(gl##name);
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#undef GL_ENTRY
    // On this failure s_RealGL, gGL and s_Loaded keep their earlier values.
    if (s_LoadedGL.GetString == nullptr || s_LoadedGL.UseProgram == nullptr || s_LoadedGL.BindBuffer == nullptr)
    {
        ErrorString("GL: the driver lacks the entry points of OpenGL 2.0");
        return false;
    }
    // Loading again drops any test overrides.
    s_RealGL = s_LoadedGL;
    s_Loaded = true;
    InstallTable();
    return true;
}

bool IsGLDispatchLoaded()
{
    return s_Loaded;
}

// The choice is remembered, so a later LoadGLDispatch installs the matching table. Existing counts
// are kept; ResetGLCallCounts clears them.
void SetGLDispatchCounting(bool counting)
{
    s_Counting = counting;
    InstallTable();
}

bool IsGLDispatchCounting()
{
    return s_Counting;
}

void ResetGLCallCounts()
{
    for (std::atomic<size_t>& count : s_CallCounts)
        count.store(0, std::memory_order_relaxed);
}

size_t GetGLCallCount(GLEntryIndex entry)
{
    return entry >= 0 && entry < kGLEntryCount ? s_CallCounts[entry].load(std::memory_order_relaxed) : 0;
}

size_t GetGLCallCountTotal()
{
    // Counters are read one by one, so calls made meanwhile on other threads may or may not be
    // included.
    size_t total = 0;
    for (const std::atomic<size_t>& count : s_CallCounts)
        total += count.load(std::memory_order_relaxed);
    return total;
}

const char* GetGLEntryName(GLEntryIndex entry)
{
    return entry >= 0 && entry < kGLEntryCount ? kGLEntryNames[entry] : "";
}

// A null function restores the driver's own pointer from s_LoadedGL. An index out of range is
// ignored.
void OverrideGLEntryForTesting(GLEntryIndex entry, void* function)
{
    if (entry < 0 || entry >= kGLEntryCount)
        return;
    *EntrySlot(s_RealGL, entry) = function != nullptr ? function : *EntrySlot(s_LoadedGL, entry);
    InstallTable();
}

// Restarts the count for the new thread. Calls are counted only while the counting table is
// installed.
void SetGLCallWatchedThread(std::thread::id thread)
{
    s_WatchedThread.store(thread, std::memory_order_relaxed);
    s_WatchedThreadCalls.store(0, std::memory_order_relaxed);
}

size_t GetGLCallCountOnWatchedThread()
{
    return s_WatchedThreadCalls.load(std::memory_order_relaxed);
}
