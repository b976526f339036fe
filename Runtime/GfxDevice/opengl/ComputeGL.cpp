// Compute on the OpenGL device. A kernel's code is GLSL compute source; the
// bind points of its resources are GL binding indices: constant buffers are
// uniform buffers at their binding, read-only textures sit on the texture
// unit of their bind point (bound to the target the kernel's sampler on that
// unit reads, as the texture ID alone does not tell it), compute buffers are
// shader storage buffers at theirs, and an out-slot that holds a texture is
// an image unit. Built-in samplers set nothing: textures keep their own
// sampling state. A buffer of a counter type (2 or 4) carries a 4-byte
// atomic-counter buffer, bound at its out-slot's bind point. Every dispatch
// ends with a memory barrier, so reads of the results (buffer reads, draws,
// texture fetches) see them.
#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The entries of each of a kernel's tables (constant buffers, textures,
// samplers, in-buffers, out-slots).
const unsigned kComputeTableEntriesGL = 16;
// Bit of an out-slot's bind point while it holds a texture.
const uint32_t kOutSlotTextureBitGL = 0x80000000u;
// Buffer types that carry a hidden counter.
const uint32_t kCounterTypeBitsGL = 2 | 4;
// A compute buffer holds at most 2 GiB.
const uint64_t kMaxComputeBufferBytesGL = uint64_t(1) << 31;

struct ComputeProgramGL
{
    GLuint program = 0;
    // The texture target each texture unit's sampler reads; 0 for none.
    GLenum unitTargets[kMaxTextureUnitsGL] = {};
};

// Maps a GLSL sampler type to the texture target it reads. Shadow and integer samplers share the
// target of the plain one, as only the shape matters. The 0 of the default case also tells
// ReadSamplerUnitsGL that a uniform is not a listed sampler and can be passed over.
GLenum SamplerTargetGL(GLenum type)
{
    switch (type)
    {
    case GL_SAMPLER_1D:
    case GL_INT_SAMPLER_1D:
    case GL_UNSIGNED_INT_SAMPLER_1D:
        return GL_TEXTURE_1D;
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
        return GL_TEXTURE_2D;
    case GL_SAMPLER_3D:
    case GL_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
        return GL_TEXTURE_3D;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_CUBE:
        return GL_TEXTURE_CUBE_MAP;
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_INT_SAMPLER_2D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
        return GL_TEXTURE_2D_ARRAY;
    default:
        return 0;
    }
}

// Reads which texture unit each sampler of the linked program uses, and
// so the target a texture bound there must be bound to.
void ReadSamplerUnitsGL(ComputeProgramGL& program)
{
    GLint uniforms = 0;
    gGL.GetProgramiv(program.program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint index = 0; index < uniforms; ++index)
    {
        GLchar name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gGL.GetActiveUniform(program.program, static_cast<GLuint>(index), sizeof(name), &length, &size, &type, name);
        const GLenum target = SamplerTargetGL(type);
        const GLint location = target != 0 ? gGL.GetUniformLocation(program.program, name) : -1;
        if (location < 0)
            continue;
        // An array of samplers takes consecutive units.
        for (GLint element = 0; element < std::max(size, 1); ++element)
        {
            // Starts at -1 so that a query which writes nothing leaves an invalid unit. A
            // sampler2D array of size 3 whose elements are set to units 4, 5 and 6 fills
            // unitTargets[4] to [6] with GL_TEXTURE_2D.
            GLint unit = -1;
            gGL.GetUniformiv(program.program, location + element, &unit);
            if (unit >= 0 && unit < kMaxTextureUnitsGL)
                program.unitTargets[unit] = target;
        }
    }
}

struct ConstantBufferGL
{
    GLuint buffer = 0;
    uint32_t size = 0;
};

// Image units take sized formats only; unsized colour formats read as their
// 8-bit sized form.
GLenum ImageFormatGL(GLint internalFormat)
{
    switch (internalFormat)
    {
    case GL_RGBA:
    case 4:
        return GL_RGBA8;
    case GL_RED:
    case 1:
        return GL_R8;
    case GL_RG:
    case 2:
        return GL_RG8;
    default:
        return static_cast<GLenum>(internalFormat);
    }
}

// Guards the bind points, which are signed: a negative one, or one at the limit or above, is not
// bound. With a limit of 8, 0 to 7 pass.
bool InRange(int value, int limit)
{
    return value >= 0 && value < limit;
}
} // namespace

// Reads the limits from GL on the first call and answers from the stored copy after that. Without
// compute support nothing is read and the limits are returned as they stand, with read still
// unset. The first call needs the GL context current.
const GfxDeviceGL::ComputeLimitsGL& GfxDeviceGL::GetComputeLimitsGL()
{
    if (m_ComputeLimits.read || !gGraphicsCaps.hasComputeShaders)
        return m_ComputeLimits;
    m_ComputeLimits.read = true;
    GLint value = 0;
    gGL.GetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &value);
    m_ComputeLimits.uniformBuffers = std::max(value, 0);
    // Reset before each query because a query that fails writes nothing; without it the previous
    // limit would be taken for the next one.
    value = 0;
    gGL.GetIntegerv(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, &value);
    m_ComputeLimits.storageBuffers = std::max(value, 0);
    value = 0;
    gGL.GetIntegerv(GL_MAX_IMAGE_UNITS, &value);
    m_ComputeLimits.imageUnits = std::max(value, 0);
    value = 0;
    gGL.GetIntegerv(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS, &value);
    m_ComputeLimits.atomicCounterBuffers = std::max(value, 0);
    value = 0;
    gGL.GetIntegerv(GL_MAX_COMPUTE_TEXTURE_IMAGE_UNITS, &value);
    // Capped at kMaxTextureUnitsGL, the length of unitTargets: UpdateComputeResources accepts only
    // units below this limit, and the dispatch indexes the array with them.
    m_ComputeLimits.textureUnits = std::clamp(static_cast<int>(value), 0, kMaxTextureUnitsGL);
    for (GLuint axis = 0; axis < 3; ++axis)
    {
        value = 0;
        gGL.GetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_COUNT, axis, &value);
        m_ComputeLimits.groups[axis] = static_cast<unsigned>(std::max(value, 0));
    }
    return m_ComputeLimits;
}

// ---- Programs ----

ComputeProgramHandle GfxDeviceGL::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    // GL takes the source length as a signed 32-bit number, so larger code is refused here. The
    // length is passed explicitly, which means the code needs no terminating zero.
    if (!gGraphicsCaps.hasComputeShaders || code == nullptr || codeSize == 0 || codeSize > 0x7FFFFFFF)
        return ComputeProgramHandle();
    const GLuint shader = gGL.CreateShader(GL_COMPUTE_SHADER);
    if (shader == 0)
        return ComputeProgramHandle();
    const GLchar* source = reinterpret_cast<const GLchar*>(code);
    const GLint length = static_cast<GLint>(codeSize);
    gGL.ShaderSource(shader, 1, &source, &length);
    gGL.CompileShader(shader);
    GLint status = 0;
    gGL.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE)
    {
        ErrorStringMsg("GLSL compute shader compile error:\n%s", gl::ShaderInfoLog(shader).c_str());
        gGL.DeleteShader(shader);
        return ComputeProgramHandle();
    }
    const GLuint program = gGL.CreateProgram();
    gGL.AttachShader(program, shader);
    gGL.LinkProgram(program);
    // The program keeps what it needs of the shader.
    gGL.DeleteShader(shader);
    gGL.GetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        ErrorStringMsg("GLSL compute program link error:\n%s", gl::ProgramInfoLog(program).c_str());
        gGL.DeleteProgram(program);
        return ComputeProgramHandle();
    }
    ComputeProgramGL* made = ORVIK_NEW(ComputeProgramGL, kMemGfxDevice)();
    made->program = program;
    // Sampler units are part of the linked program's state, so they can be read only after a
    // successful link.
    ReadSamplerUnitsGL(*made);
    return ComputeProgramHandle(made);
}

GLuint GfxDeviceGL::GetComputeProgramNameGL(ComputeProgramHandle cpHandle)
{
    const ComputeProgramGL* program = static_cast<const ComputeProgramGL*>(cpHandle.object);
    return program != nullptr ? program->program : 0;
}

void GfxDeviceGL::DestroyComputeProgram(ComputeProgramHandle& cpHandle)
{
    ComputeProgramGL* program = static_cast<ComputeProgramGL*>(cpHandle.object);
    // Reset before the null test, so the caller's handle is empty in either case; the object is
    // reached through the local pointer from here on.
    cpHandle.Reset();
    if (program == nullptr)
        return;
    // Runs while the name still belongs to this program: once it is deleted GL may give the same
    // number to a new one.
    ForgetProgramGL(program->program);
    gGL.DeleteProgram(program->program);
    ORVIK_DELETE(program, kMemGfxDevice);
}

void GfxDeviceGL::SetComputeProgram(ComputeProgramHandle cpHandle)
{
    if (const ComputeProgramGL* program = static_cast<const ComputeProgramGL*>(cpHandle.object))
        UseProgramGL(program->program);
}

// Binds the textures that UpdateComputeResources queued, runs the kernel, then puts the earlier
// program back. Buffers and images are bound by the update calls themselves, so those must come
// before this one. A group count over the limit is reported and a count of 0 does nothing; both
// return before any GL state changes.
void GfxDeviceGL::DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ)
{
    const ComputeProgramGL* program = static_cast<const ComputeProgramGL*>(cpHandle.object);
    if (program == nullptr)
        return;
    const ComputeLimitsGL& limits = GetComputeLimitsGL();
    if (threadsX > limits.groups[0] || threadsY > limits.groups[1] || threadsZ > limits.groups[2])
    {
        ErrorStringMsg("Compute dispatch of %u x %u x %u thread groups is beyond the device's %u x %u x %u", threadsX, threadsY, threadsZ,
                       limits.groups[0], limits.groups[1], limits.groups[2]);
        return;
    }
    if (threadsX == 0 || threadsY == 0 || threadsZ == 0)
        return;
    // The program of the draws goes back in place: a draw that reuses it
    // without applying it again must still find it bound.
    const GLuint previous = m_State.program;
    UseProgramGL(program->program);
    // The kernel's textures, each to the target its sampler reads.
    for (unsigned i = 0; i < m_ComputeTextureCount; ++i)
    {
        const PendingComputeTextureGL& pending = m_ComputeTextures[i];
        // unitTargets was filled from the linked program. 0 means no listed sampler reads this
        // unit, so there is no target to bind the texture to.
        const GLenum target = program->unitTargets[pending.unit];
        if (target == 0)
            continue;
        ActivateTextureUnitGL(pending.unit);
        gGL.BindTexture(target, pending.name);
        // Recorded so that the device's texture tracking knows the kernel's texture now sits on
        // this unit.
        m_State.textures[pending.unit].texID = static_cast<int>(pending.name);
    }
    m_ComputeTextureCount = 0;
    gGL.DispatchCompute(threadsX, threadsY, threadsZ);
    gGL.MemoryBarrier(GL_ALL_BARRIER_BITS);
    // -1 marks a program the device does not know, so there is nothing to restore; 0, no program,
    // is restored like any other.
    if (previous != static_cast<GLuint>(-1))
        UseProgramGL(previous);
}

// ---- Constant buffers ----

void GfxDeviceGL::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs)
{
    for (unsigned i = 0; i < count; ++i)
    {
        // Each output is cleared first, so a size of 0 or a device without compute leaves an empty
        // handle, which the update and destroy calls skip.
        outCBs[i] = ConstantBufferHandle();
        if (!gGraphicsCaps.hasComputeShaders || sizes[i] == 0)
            continue;
        ConstantBufferGL* cb = ORVIK_NEW(ConstantBufferGL, kMemGfxDevice)();
        cb->size = sizes[i];
        gGL.GenBuffers(1, &cb->buffer);
        gGL.BindBuffer(GL_UNIFORM_BUFFER, cb->buffer);
        gGL.BufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(cb->size), nullptr, GL_DYNAMIC_DRAW);
        gGL.BindBuffer(GL_UNIFORM_BUFFER, 0);
        outCBs[i] = ConstantBufferHandle(cb);
    }
}

void GfxDeviceGL::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs)
{
    for (unsigned i = 0; i < count; ++i)
    {
        ConstantBufferGL* cb = static_cast<ConstantBufferGL*>(cbs[i].object);
        cbs[i].Reset();
        if (cb == nullptr)
            continue;
        gGL.DeleteBuffers(1, &cb->buffer);
        ORVIK_DELETE(cb, kMemGfxDevice);
    }
}

// Uploads the dirty buffers from one shared data block and binds each existing buffer, dirty or
// not, to its bind point, since the point may hold another kernel's buffer.
void GfxDeviceGL::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize,
                                               const uint8_t* data, const uint32_t* cbSizes, const uint32_t* cbOffsets,
                                               const int* bindPoints)
{
    const ComputeLimitsGL& limits = GetComputeLimitsGL();
    // Besides bounding the tables, this keeps 1u << i within the 32 bits of cbDirty.
    count = std::min(count, kComputeTableEntriesGL);
    for (unsigned i = 0; i < count; ++i)
    {
        const ConstantBufferGL* cb = static_cast<const ConstantBufferGL*>(cbs[i].object);
        if (cb == nullptr)
            continue;
        // Only whole buffers inside the block and inside the GL buffer go up.
        const uint64_t end = uint64_t(cbOffsets[i]) + cbSizes[i];
        // The 64-bit end cannot wrap. A buffer of 32 bytes at offset 64 ends at 96: with a
        // dataSize of 96 it is uploaded, with 80 it is not and keeps its old contents, though it
        // is still bound below.
        if ((cbDirty & (1u << i)) != 0 && data != nullptr && end <= dataSize && cbSizes[i] <= cb->size)
        {
            gGL.BindBuffer(GL_UNIFORM_BUFFER, cb->buffer);
            gGL.BufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(cbSizes[i]), data + cbOffsets[i]);
            gGL.BindBuffer(GL_UNIFORM_BUFFER, 0);
        }
        if (InRange(bindPoints[i], limits.uniformBuffers))
            gGL.BindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(bindPoints[i]), cb->buffer);
    }
}

// ---- Compute buffers ----

const GfxDeviceGL::ComputeBufferGL* GfxDeviceGL::FindComputeBufferGL(ComputeBufferID id) const
{
    const auto found = m_ComputeBuffers.find(id);
    return found != m_ComputeBuffers.end() ? &found->second : nullptr;
}

GLuint GfxDeviceGL::GetComputeBufferNameGL(ComputeBufferID id) const
{
    const ComputeBufferGL* buffer = FindComputeBufferGL(id);
    return buffer != nullptr ? buffer->buffer : 0;
}

GLuint GfxDeviceGL::GetComputeCounterNameGL(ComputeBufferID id) const
{
    const ComputeBufferGL* buffer = FindComputeBufferGL(id);
    return buffer != nullptr ? buffer->counter : 0;
}

// Takes the entry by reference and resets it to an empty record, so names that are gone cannot be
// deleted twice.
void GfxDeviceGL::DeleteComputeBufferGL(ComputeBufferGL& buffer)
{
    if (buffer.buffer != 0)
        gGL.DeleteBuffers(1, &buffer.buffer);
    if (buffer.counter != 0)
        gGL.DeleteBuffers(1, &buffer.counter);
    buffer = ComputeBufferGL();
}

void GfxDeviceGL::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (!gGraphicsCaps.hasComputeShaders || id == 0)
        return;
    uint64_t bytes = 0;
    // Multiplied in 64 bits with an overflow test, so a huge count and stride cannot wrap to a
    // small size. 1000 elements of 16 bytes give 16000; a count or stride of 0 gives 0 and is
    // refused. The check precedes DestroyComputeBuffer, so a refused request leaves an existing
    // buffer of this identifier alone.
    if (__builtin_mul_overflow(uint64_t(count), uint64_t(stride), &bytes) || bytes == 0 || bytes > kMaxComputeBufferBytesGL)
    {
        ErrorStringMsg("Compute buffer of %zu x %zu bytes is empty or larger than 2 GiB; not created", count, stride);
        return;
    }
    // A reused identifier replaces its buffer.
    DestroyComputeBuffer(id);
    ComputeBufferGL made;
    made.size = static_cast<size_t>(bytes);
    gGL.GenBuffers(1, &made.buffer);
    gGL.BindBuffer(GL_SHADER_STORAGE_BUFFER, made.buffer);
    gGL.BufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_COPY);
    gGL.BindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    if ((flags & kCounterTypeBitsGL) != 0)
    {
        // The hidden counter is a separate GL buffer holding one 32-bit value, started at 0;
        // SetComputeBufferData does not write it.
        const GLuint zero = 0;
        gGL.GenBuffers(1, &made.counter);
        gGL.BindBuffer(GL_ATOMIC_COUNTER_BUFFER, made.counter);
        gGL.BufferData(GL_ATOMIC_COUNTER_BUFFER, sizeof(zero), &zero, GL_DYNAMIC_COPY);
        gGL.BindBuffer(GL_ATOMIC_COUNTER_BUFFER, 0);
    }
    m_ComputeBuffers[id] = made;
}

void GfxDeviceGL::DestroyComputeBuffer(ComputeBufferID handle)
{
    const auto found = m_ComputeBuffers.find(handle);
    if (found == m_ComputeBuffers.end())
        return;
    DeleteComputeBufferGL(found->second);
    m_ComputeBuffers.erase(found);
}

void GfxDeviceGL::SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size)
{
    const ComputeBufferGL* buffer = FindComputeBufferGL(bufferHandle);
    if (buffer == nullptr || data == nullptr)
        return;
    // Clamped to the buffer: 100 bytes sent to a 64-byte buffer write the first 64, and 16 bytes
    // change only the first 16.
    const size_t bytes = std::min(size, buffer->size);
    if (bytes == 0)
        return;
    gGL.BindBuffer(GL_SHADER_STORAGE_BUFFER, buffer->buffer);
    gGL.BufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    gGL.BindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

void GfxDeviceGL::GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize)
{
    const ComputeBufferGL* buffer = FindComputeBufferGL(bufferHandle);
    if (buffer == nullptr || dest == nullptr)
        return;
    const size_t bytes = std::min(destSize, buffer->size);
    if (bytes == 0)
        return;
    gGL.BindBuffer(GL_SHADER_STORAGE_BUFFER, buffer->buffer);
    // Waits until the GPU has finished the writes that this range depends on, so it can stall.
    // Bytes of dest past the copied size are left as they were.
    gGL.GetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dest);
    gGL.BindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

void GfxDeviceGL::CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset)
{
    const ComputeBufferGL* source = FindComputeBufferGL(srcBuffer);
    const ComputeBufferGL* destination = FindComputeBufferGL(dstBuffer);
    // A source without a counter copies nothing. A destination of 16 bytes takes the count at
    // offset 12 (12 + 4 = 16) but not at 16.
    if (source == nullptr || destination == nullptr || source->counter == 0)
        return;
    // The counter's 4 bytes must lie inside the destination, on a 4-byte
    // boundary as GL copies of counters need.
    if ((dstOffset & 3u) != 0 || uint64_t(dstOffset) + 4 > destination->size)
        return;
    // The GL_COPY_* targets exist for transfers, so the bindings used by kernels and draws are not
    // disturbed.
    gGL.BindBuffer(GL_COPY_READ_BUFFER, source->counter);
    gGL.BindBuffer(GL_COPY_WRITE_BUFFER, destination->buffer);
    gGL.CopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, static_cast<GLintptr>(dstOffset), 4);
    gGL.BindBuffer(GL_COPY_READ_BUFFER, 0);
    gGL.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// ---- Resources of a kernel ----

void GfxDeviceGL::UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints, unsigned, const unsigned*,
                                         unsigned inBufferCount, const ComputeBufferID* inBuffers, const int* inBufferBindPoints,
                                         unsigned outBufferCount, const ComputeBufferID* outBuffers, const TextureID* outTextures,
                                         const uint32_t* outBufferBindPoints)
{
    if (!gGraphicsCaps.hasComputeShaders)
        return;
    const ComputeLimitsGL& limits = GetComputeLimitsGL();
    // Built-in samplers name no state here: a texture samples with its own.
    // Textures are bound by the dispatch, which knows the target each unit's
    // sampler reads.
    texCount = std::min(texCount, kComputeTableEntriesGL);
    // The queue is rebuilt on each call, so textures left from an update that was never dispatched
    // are dropped. Only accepted entries advance the count, which keeps the queue dense: with the
    // second of three textures refused, entries 0 and 1 hold the first and third.
    m_ComputeTextureCount = 0;
    for (unsigned i = 0; i < texCount; ++i)
    {
        const int unit = texBindPoints[i];
        const GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(textures[i]));
        // IsTexture also rejects a name that was generated but never bound, which has no target
        // yet and could not be sampled.
        if (!InRange(unit, limits.textureUnits) || name == 0 || gGL.IsTexture(name) != GL_TRUE)
            continue;
        m_ComputeTextures[m_ComputeTextureCount++] = PendingComputeTextureGL{unit, name};
    }
    inBufferCount = std::min(inBufferCount, kComputeTableEntriesGL);
    for (unsigned i = 0; i < inBufferCount; ++i)
    {
        const ComputeBufferGL* buffer = FindComputeBufferGL(inBuffers[i]);
        if (buffer != nullptr && InRange(inBufferBindPoints[i], limits.storageBuffers))
            gGL.BindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(inBufferBindPoints[i]), buffer->buffer);
    }
    outBufferCount = std::min(outBufferCount, kComputeTableEntriesGL);
    for (unsigned i = 0; i < outBufferCount; ++i)
    {
        // The top bit only tells the kind of slot and is masked off: 0x80000003 is image unit 3,
        // and 3 is storage binding 3.
        const int bind = static_cast<int>(outBufferBindPoints[i] & ~kOutSlotTextureBitGL);
        if ((outBufferBindPoints[i] & kOutSlotTextureBitGL) != 0)
        {
            const GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(outTextures[i]));
            if (!InRange(bind, limits.imageUnits) || name == 0 || gGL.IsTexture(name) != GL_TRUE)
                continue;
            // An image unit needs its format stated; where the driver cannot be asked by texture
            // name, RGBA8 is assumed.
            GLint format = GL_RGBA8;
            if (gGL.GetTextureLevelParameteriv != nullptr)
                gGL.GetTextureLevelParameteriv(name, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
            // Binds level 0 with all its layers (GL_TRUE), so a kernel can write any slice of a 3D
            // or array texture.
            gGL.BindImageTexture(static_cast<GLuint>(bind), name, 0, GL_TRUE, 0, GL_READ_WRITE, ImageFormatGL(format));
            continue;
        }
        const ComputeBufferGL* buffer = FindComputeBufferGL(outBuffers[i]);
        if (buffer == nullptr)
            continue;
        if (InRange(bind, limits.storageBuffers))
            gGL.BindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(bind), buffer->buffer);
        // Storage buffers and atomic counters have separate binding tables, so the same number
        // serves for both: an out-slot at 2 puts the data at storage binding 2 and the counter at
        // counter binding 2, each subject to its own limit.
        if (buffer->counter != 0 && InRange(bind, limits.atomicCounterBuffers))
            gGL.BindBufferBase(GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(bind), buffer->counter);
    }
}
