// The one table through which the OpenGL device reaches GL. It is filled from
// GLEW once a context is current. In counting mode every entry goes through a
// thunk that counts the call before forwarding it, so tests can see which GL
// calls a device operation issues (and that a cached state issues none).
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <thread>

enum GLEntryIndex
{
#define GL_ENTRY(ret, name, params, args) kGLEntry_##name,
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#undef GL_ENTRY
    kGLEntryCount
};

struct GLDispatch
{
#define GL_ENTRY(ret, name, params, args) ret(GLAPIENTRY* name) params;
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#undef GL_ENTRY
};

// The table the device calls through: gGL.Clear(GL_COLOR_BUFFER_BIT).
extern GLDispatch gGL;

// Loads every entry point through GLEW with a context current on the calling
// thread. Without GLX, GLEW's initialisation stops at the window-system part
// after it has loaded the context's entry points; that is success here.
// False (and an error logged) when the core entry points are missing.
bool LoadGLDispatch();
bool IsGLDispatchLoaded();

// Counting mode: calls go through counting thunks (true) or straight to GL.
// Switching resets nothing; ResetGLCallCounts clears the counts.
void SetGLDispatchCounting(bool counting);
bool IsGLDispatchCounting();
void ResetGLCallCounts();
// Calls of one entry point, and of all of them, since the last reset.
size_t GetGLCallCount(GLEntryIndex entry);
size_t GetGLCallCountTotal();
const char* GetGLEntryName(GLEntryIndex entry);
// In counting mode, the calls made on one thread (set, which also clears
// the count), so tests see which thread a device's GL calls run on.
void SetGLCallWatchedThread(std::thread::id thread);
size_t GetGLCallCountOnWatchedThread();

// Replaces one entry of the real table (tests reach paths the driver cannot
// take, such as the Apple fences); null restores GLEW's. The counting thunks
// forward to the replaced entry.
void OverrideGLEntryForTesting(GLEntryIndex entry, void* function);
