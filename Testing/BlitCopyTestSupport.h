// The built-in copy shader for the camera's GL tests, read from the shader
// corpus. The blit chain's copy material keeps the first copy shader it finds
// for the whole process, so every test program shares this one object and
// each scene sets its source again on the device current at the time.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/GLTestSupport.h"

inline Shader& TestBlitCopyShader(bool reload = false)
{
    static Shader* s_BlitCopy = nullptr;
    static std::string s_Source;
    if (s_BlitCopy == nullptr)
    {
        std::ifstream in(SourceTreePath("Runtime/Shaders/Kromel/Tests/Data/Corpus/Builtin/Internal-BlitCopy.shader"));
        std::stringstream text;
        text << in.rdbuf();
        s_Source = text.str();
        s_BlitCopy = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        reload = true;
    }
    if (reload)
        s_BlitCopy->SetScript(s_Source);
    return *s_BlitCopy;
}
