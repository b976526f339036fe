// What the terrain's drawing benchmarks start with: the engine's core, a null
// device as the current and the real one, the shader system, and a script
// mapper in the manager context for their builtin shaders.
#pragma once

#include "Benchmarks/BenchEngine.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

inline ScriptMapper& StartTerrainDrawingForBenchmarks()
{
    StartEngineCoreForBenchmarks();
    static GfxDeviceNull device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    Kromel::InitKromel();
    Kromel::ShaderPassContextStaticInitialize();
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
    {
        mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    }
    return *mapper;
}
