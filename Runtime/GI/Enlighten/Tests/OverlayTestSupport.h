// The GI debug overlays' built-in shaders for tests, made once and kept for
// the process, like the debug materials made over them. Each use parses them
// again, so that their state is made on the current device.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/LitSceneTestSupport.h"

inline void AddGIDebugTestShaders(ScriptMapper& mapper)
{
    static const char* const kSources[] = {"GIDebug-TextureUV.shader", "Unlit-Color.shader", "GIDebug-VertexColors.shader",
                                           "GIDebug-UV1sAsPositions.shader"};
    static std::vector<Shader*> s_Shaders;
    for (size_t i = 0; i < sizeof(kSources) / sizeof(kSources[0]); ++i)
    {
        if (s_Shaders.size() <= i)
            s_Shaders.push_back(static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered)));
        s_Shaders[i]->SetScript(ReadBuiltinShaderSource(kSources[i]));
        mapper.AddShader(*s_Shaders[i]);
    }
}
