// GL error reporting: the driver's debug output and glGetError checks.
#include <cstdio>

#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// An unlisted source gives an empty string, not null, so the result can go straight into a %s.
// DebugTypeText and DebugSeverityText keep the same rule.
const char* DebugSourceText(GLenum source)
{
    switch (source)
    {
    case GL_DEBUG_SOURCE_API_ARB:
        return "OpenGL";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM_ARB:
        return "Windows";
    case GL_DEBUG_SOURCE_SHADER_COMPILER_ARB:
        return "Shader Compiler";
    case GL_DEBUG_SOURCE_THIRD_PARTY_ARB:
        return "Third Party";
    case GL_DEBUG_SOURCE_APPLICATION_ARB:
        return "Application";
    case GL_DEBUG_SOURCE_OTHER_ARB:
        return "Other";
    default:
        return "";
    }
}

const char* DebugTypeText(GLenum type)
{
    switch (type)
    {
    case GL_DEBUG_TYPE_ERROR_ARB:
        return "error";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR_ARB:
        return "deprecated behavior";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR_ARB:
        return "undefined behavior";
    case GL_DEBUG_TYPE_PORTABILITY_ARB:
        return "portability";
    case GL_DEBUG_TYPE_PERFORMANCE_ARB:
        return "performance";
    case GL_DEBUG_TYPE_OTHER_ARB:
        return "message";
    case GL_DEBUG_TYPE_MARKER:
        return "marker";
    case GL_DEBUG_TYPE_PUSH_GROUP:
        return "push group";
    case GL_DEBUG_TYPE_POP_GROUP:
        return "pop group";
    default:
        return "";
    }
}

const char* DebugSeverityText(GLenum severity)
{
    switch (severity)
    {
    case GL_DEBUG_SEVERITY_NOTIFICATION:
        return "notification";
    case GL_DEBUG_SEVERITY_HIGH_ARB:
        return "high";
    case GL_DEBUG_SEVERITY_MEDIUM_ARB:
        return "medium";
    case GL_DEBUG_SEVERITY_LOW_ARB:
        return "low";
    default:
        return "";
    }
}
} // namespace

// Needs a current context and a filled gGL table, since both the extension query and the null
// checks depend on them. Without the extension or either entry point it returns silently and no
// callback is installed.
void initDebugOutputGL()
{
    if (!QueryExtensionGL("GL_ARB_debug_output") || gGL.DebugMessageControlARB == nullptr || gGL.DebugMessageCallbackARB == nullptr)
        return;
    // Synchronous output makes the driver call back on the thread of the offending GL call before
    // that call returns, so a breakpoint in the callback shows the culprit on the stack.
    gGL.Enable(GL_DEBUG_OUTPUT_SYNCHRONOUS_ARB);
    // Three GL_DONT_CARE filters with an empty id list match every message, so low severity ones
    // are switched on as well.
    gGL.DebugMessageControlARB(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    gGL.DebugMessageCallbackARB(DebugOutputGL, nullptr);
}

// Runs inside a GL call, so it must not call GL itself. A typical line is "GLDebug: OpenGL:
// error(high) 1280: ...".
void GLAPIENTRY DebugOutputGL(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar* message, const void*)
{
    printf_console("GLDebug: %s: %s(%s) %d: %s", DebugSourceText(source), DebugTypeText(type), DebugSeverityText(severity),
                   static_cast<int>(id), message != nullptr ? message : "");
}

// The result is either a literal or the caller's buffer, so it must not outlive that buffer.
const char* GetGLErrorText(GLenum error, char* buffer, size_t bufferSize)
{
    switch (error)
    {
    case GL_INVALID_ENUM:
        return "invalid enum";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case GL_STACK_OVERFLOW:
        return "stack overflow";
    case GL_STACK_UNDERFLOW:
        return "stack underflow";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "invalid framebuffer operation";
    default:
        // The longest text is 16 characters plus 8 hex digits and the terminator, 25 bytes, which
        // fits the 32 that CheckErrorGL passes.
        std::snprintf(buffer, bufferSize, "unknown error 0x%x", static_cast<unsigned>(error));
        return buffer;
    }
}

// Takes one error flag per call. The error may stem from any GL call since the flag was last read,
// not just the latest one.
void CheckErrorGL(const char* prefix, const char* file, long line)
{
    const GLenum error = gGL.GetError();
    if (error == GL_NO_ERROR)
        return;
    char buffer[32];
    const char* text = GetGLErrorText(error, buffer, sizeof(buffer));
    // A null or empty prefix leaves out the separator: "Draw" gives "Draw: invalid enum", no
    // prefix gives "invalid enum".
    std::string message = prefix != nullptr && *prefix != '\0' ? std::string(prefix) + ": " + text : std::string(text);
    DebugStringToFile(message.c_str(), 0, file, static_cast<int>(line), kAssert);
}
