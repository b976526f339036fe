// A compute shader that runs on the OpenGL device, for the tests of real
// dispatches: one variant for the renderer asked for, whose kernels are
// GLSL compute source. Resources sit on bind points other than 0, so a
// device that ignored them would bind the wrong slots.
//
// Constant buffer "ComputeTestParams" (16 bytes, binding 1): "_Scale" (float
// at 0), "_Count" (uint at 4).
// Kernel "CSDouble" (64 threads a group): multiplies each of the first
// "_Count" floats of the read-write buffer "_Data" (binding 2) by "_Scale".
// Kernel "CSGather" (one group of 16 threads; thread i at texel (i % 4,
// i / 4) of a 4 x 4 picture): "_Out"[i] = "_In"[i] + 255 × the red of the
// texture "_Tex" (texture unit 3) + "_Scale"; counts every thread on the
// counter of "_Out" (binding 5, the in-buffer at 4); writes (1 - red, i / 15,
// 0, 1) into the image "_Image" (image unit 1).
#pragma once

#include <cstring>
#include <initializer_list>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Shaders/ComputeShader.h"

inline constexpr const char* kComputeTestDoubleSource =
    "#version 430\n"
    "layout(local_size_x = 64) in;\n"
    "layout(std140, binding = 1) uniform ComputeTestParams { float _Scale; uint _Count; };\n"
    "layout(std430, binding = 2) buffer DataBlock { float _Data[]; };\n"
    "void main() {\n"
    "  uint i = gl_GlobalInvocationID.x;\n"
    "  if (i < _Count) _Data[i] *= _Scale;\n"
    "}\n";

inline constexpr const char* kComputeTestGatherSource =
    "#version 430\n"
    "layout(local_size_x = 16) in;\n"
    "layout(std140, binding = 1) uniform ComputeTestParams { float _Scale; uint _Count; };\n"
    "layout(binding = 3) uniform sampler2D _Tex;\n"
    "layout(std430, binding = 4) readonly buffer InBlock { float _In[]; };\n"
    "layout(std430, binding = 5) buffer OutBlock { float _Out[]; };\n"
    "layout(binding = 5, offset = 0) uniform atomic_uint _OutCount;\n"
    "layout(rgba8, binding = 1) uniform writeonly image2D _Image;\n"
    "void main() {\n"
    "  uint i = gl_GlobalInvocationID.x;\n"
    "  ivec2 at = ivec2(int(i % 4u), int(i / 4u));\n"
    "  float red = texelFetch(_Tex, at, 0).r;\n"
    "  _Out[i] = _In[i] + floor(red * 255.0 + 0.5) + _Scale;\n"
    "  atomicCounterIncrement(_OutCount);\n"
    "  imageStore(_Image, at, vec4(1.0 - red, float(i) / 15.0, 0.0, 1.0));\n"
    "}\n";

inline ComputeShaderResource ComputeTestResource(const char* name, int bindPoint)
{
    ComputeShaderResource resource;
    resource.name.Init(name);
    resource.bindPoint = bindPoint;
    return resource;
}

inline ComputeShaderKernel ComputeTestKernel(const char* name, const char* source)
{
    ComputeShaderKernel kernel;
    kernel.name.Init(name);
    kernel.cbs = {ComputeTestResource("ComputeTestParams", 1)};
    const UInt8* bytes = reinterpret_cast<const UInt8*>(source);
    kernel.code.assign(bytes, bytes + std::strlen(source));
    return kernel;
}

// Made, registered and awoken on the current device; the caller destroys it.
inline ComputeShader* MakeComputeTestShader(int renderer)
{
    ComputeShaderVariant variant;
    variant.targetRenderer = renderer;
    ComputeShaderCB params;
    params.name.Init("ComputeTestParams");
    params.byteSize = 16;
    for (const char* name : {"_Scale", "_Count"})
    {
        ComputeShaderParam param;
        param.name.Init(name);
        param.offset = params.params.empty() ? 0 : 4;
        params.params.push_back(param);
    }
    variant.constantBuffers.push_back(params);
    ComputeShaderKernel twice = ComputeTestKernel("CSDouble", kComputeTestDoubleSource);
    twice.outBuffers = {ComputeTestResource("_Data", 2)};
    ComputeShaderKernel gather = ComputeTestKernel("CSGather", kComputeTestGatherSource);
    gather.textures = {ComputeTestResource("_Tex", 3)};
    gather.inBuffers = {ComputeTestResource("_In", 4)};
    gather.outBuffers = {ComputeTestResource("_Out", 5), ComputeTestResource("_Image", 1)};
    variant.kernels = {twice, gather};
    ComputeShader* shader = static_cast<ComputeShader*>(Object::Produce(CLASS_ComputeShader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetName("Compute test");
    shader->GetVariants().push_back(variant);
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    return shader;
}
