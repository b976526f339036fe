// Index and vertex buffers, vertex layouts and draws of the OpenGL device.
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Channel format → GL type; formats from data are checked against it.
const GLenum kTranslateTypeGL[kChannelFormatCount] = {GL_FLOAT, GL_HALF_FLOAT_ARB, GL_UNSIGNED_BYTE, GL_BYTE};
// Indexed directly by a range's topology, so the entries must keep the order of that enumeration;
// DrawBuffers checks the value against kTopologyCount first.
const GLenum kTopologyGL[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_LINES, GL_LINE_STRIP, GL_POINTS};
const size_t kTopologyCount = sizeof(kTopologyGL) / sizeof(kTopologyGL[0]);

// Client data + offset, or for a GL buffer (no client data) the offset
// itself, as GL takes it.
const void* OffsetPointer(const uint8_t* base, size_t offset)
{
    // Adds as integers because the base may be null, where pointer arithmetic would be undefined.
    // A null base and offset 12 give the pointer value 12; a client copy at 0x1000 gives 0x100C.
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
}

void BindBufferTarget(GLenum target, GLuint name)
{
    if (target == GL_ARRAY_BUFFER)
        GetRealGfxDeviceGL().BindArrayBuffer(name);
    else
        GetRealGfxDeviceGL().BindElementArrayBuffer(name);
}
} // namespace

template <class Base, GLenum Target> GLBuffer<Base, Target>::~GLBuffer()
{
    if (mappedSize != 0 && name != 0)
    {
        BindBufferTarget(Target, name);
        gGL.UnmapBuffer(Target);
    }
    if (name != 0)
        gGL.DeleteBuffers(1, &name);
}

// Gives the buffer fresh GL storage under a new name. Update sets mode first, since the usage hint
// and explicitFlush are both taken from it here.
template <class Base, GLenum Target> void GLBuffer<Base, Target>::UpdateGLBuffer(size_t newSize, const void* data)
{
    // Map takes the client path whenever hasClientCopy is set, so a buffer that moves from client
    // memory to GL storage must drop its copy and the flag.
    clientCopy.clear_dealloc();
    hasClientCopy = false;
    if (name != 0)
        gGL.DeleteBuffers(1, &name);
    gGL.GenBuffers(1, &name);
    GetRealGfxDeviceGL().ExecWorkaroundBufferBindingTracking();
    BindBufferTarget(Target, name);
    gGL.BufferData(Target, static_cast<GLsizeiptr>(newSize), data, mode == kGfxBufferModeImmutable ? GL_STATIC_DRAW : GL_STREAM_DRAW);
    // Set only for non-immutable storage allocated with no initial data. Map and Unmap read it as
    // a pair: writes to a range mapped with GL_MAP_FLUSH_EXPLICIT_BIT count only if Unmap flushes
    // them.
    explicitFlush = data == nullptr && mode != kGfxBufferModeImmutable;
}

// Recreates the storage when the buffer is empty or its mode or size changes, and otherwise
// rewrites it through Map and Unmap. With the same mode and size and null data, nothing is
// written.
template <class Base, GLenum Target>
void GLBuffer<Base, Target>::Update(GfxBufferMode newMode, GfxBufferLabel label, size_t newSize, const void* data)
{
    if (mappedSize != 0)
        Unmap();
    this->SetLabelAndSize(label, newSize);
    if (IsEmpty() || newMode != mode || newSize != size)
    {
        mode = newMode;
        size = newSize;
        if (mode == kGfxBufferModeClientMemory)
        {
            if (name != 0)
                gGL.DeleteBuffers(1, &name);
            name = 0;
            if (data != nullptr)
                clientCopy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + newSize);
            else
                clientCopy.resize_initialized(newSize, 0);
            hasClientCopy = true;
        }
        else
            UpdateGLBuffer(newSize, data);
        return;
    }
    if (data != nullptr)
    {
        void* target = Map(0, newSize);
        if (target != nullptr)
            std::memcpy(target, data, newSize);
        Unmap();
    }
}

// Returns a write pointer to the first requested byte, or null when the buffer is empty, the range
// does not fit or GL refuses. A buffer has one mapping at a time, which Unmap must end. Old
// contents of the range may be discarded, so the caller must write all of it.
template <class Base, GLenum Target> void* GLBuffer<Base, Target>::Map(size_t offset, size_t bytes)
{
    if (IsEmpty())
    {
        printf_console("GL: attempt to use null buffer\n");
        return nullptr;
    }
    if (mappedSize != 0)
        Unmap();
    // Zero stands for the full size and so fits only at offset 0: on a 256-byte buffer Map(0, 0)
    // maps all 256, while Map(64, 0) asks for 256 with 192 left and is refused.
    if (bytes == 0)
        bytes = size;
    // The offset is tested first so that size - offset cannot wrap around. In a 256-byte buffer,
    // 64 bytes at 192 fit exactly; 65 bytes at 192 do not.
    if (offset > size || bytes > size - offset || bytes == 0)
    {
        ErrorStringMsg("GL: mapping %zu bytes at %zu of a %zu-byte buffer", bytes, offset, size);
        return nullptr;
    }
    mappedOffset = static_cast<uint32_t>(offset);
    mappedSize = static_cast<uint32_t>(bytes);
    if (hasClientCopy)
        return clientCopy.data() + offset;

    GetRealGfxDeviceGL().ExecWorkaroundBufferBindingTracking();
    BindBufferTarget(Target, name);
    const bool whole = offset == 0 && bytes == size;
    // Buffers with explicitFlush get no invalidate bit in the map flags below, so where the driver
    // has the call their old contents are dropped here. GL then need not keep the old data for the
    // writer.
    if (gGraphicsCaps.hasInvalidateSubdata && explicitFlush && gGL.InvalidateBufferData != nullptr)
    {
        if (whole)
            gGL.InvalidateBufferData(name);
        else
            gGL.InvalidateBufferSubData(name, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes));
    }
    void* pointer;
    if (!gGraphicsCaps.hasMapBufferRange)
    {
        pointer = gGL.MapBuffer(Target, GL_WRITE_ONLY);
        if (pointer != nullptr)
            pointer = static_cast<uint8_t*>(pointer) + offset;
    }
    else
    {
        GLbitfield access = GL_MAP_WRITE_BIT;
        if (explicitFlush)
            access |= GL_MAP_FLUSH_EXPLICIT_BIT;
        else if (whole)
            access |= GL_MAP_INVALIDATE_BUFFER_BIT;
        else
            access |= GL_MAP_INVALIDATE_RANGE_BIT;
        pointer = gGL.MapBufferRange(Target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), access);
    }
    // mappedSize was set before the GL call, so a failed mapping has to take it back; otherwise
    // the next Unmap would unmap a buffer that is not mapped.
    if (pointer == nullptr)
        mappedSize = 0;
    return pointer;
}

template <class Base, GLenum Target> void GLBuffer<Base, Target>::Unmap()
{
    if (IsEmpty())
    {
        printf_console("OPENGL: attempt to use null buffer\n");
        return;
    }
    if (mappedSize == 0)
        return;
    if (name != 0)
    {
        GetRealGfxDeviceGL().ExecWorkaroundBufferBindingTracking();
        BindBufferTarget(Target, name);
        // The flush offset counts from the start of the mapped range, not of the buffer: after
        // Map(64, 32), flushing 32 bytes from 0 covers buffer bytes 64 to 95. It must come before
        // UnmapBuffer, and MapBuffer has no explicit-flush mode.
        if (explicitFlush && gGraphicsCaps.hasMapBufferRange)
            gGL.FlushMappedBufferRange(Target, 0, static_cast<GLsizeiptr>(mappedSize));
        gGL.UnmapBuffer(Target);
    }
    mappedOffset = 0;
    mappedSize = 0;
}

// The member templates are defined in this source file, so other sources can link to them only
// through these two instantiations.
template class GLBuffer<IndexBuffer, GL_ELEMENT_ARRAY_BUFFER>;
template class GLBuffer<VertexBuffer, GL_ARRAY_BUFFER>;

VertexDeclaration* VertexDeclarationCacheGL::CreateVertexDeclaration(const VertexChannelsInfo& key)
{
    return ORVIK_NEW(VertexDeclarationGL, kMemGfxDevice)(key);
}

void VertexDeclarationCacheGL::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    ORVIK_DELETE(declaration, kMemGfxDevice);
}

// Marks the state of all vertex inputs as unknown. An attribEnabled of -1 equals neither 0 nor 1,
// and buffer -1 matches no real name, so later comparisons fail and the GL calls are made again.
void DeviceStateGL::InvalidateVertexAttribs()
{
    for (int i = 0; i < kVertexCompCount; ++i)
    {
        attribEnabled[i] = -1;
        attribPointers[i] = VertexPointerGL{static_cast<GLuint>(-1), -1, 0, -1, nullptr};
    }
}

IndexBuffer* GfxDeviceGL::CreateIndexBuffer()
{
    IndexBuffer* buffer = ORVIK_NEW(IndexBufferGL, kMemGfxDevice)();
    OnCreateIndexBuffer(buffer);
    return buffer;
}

void GfxDeviceGL::UpdateIndexBuffer(IndexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data, uint32_t)
{
    if (buffer != nullptr)
        static_cast<IndexBufferGL*>(buffer)->Update(mode, label, size, data);
}

void* GfxDeviceGL::BeginWriteIndices(IndexBuffer* buffer, size_t offset, size_t size)
{
    return buffer != nullptr ? static_cast<IndexBufferGL*>(buffer)->Map(offset, size) : nullptr;
}

void GfxDeviceGL::EndWriteIndices(IndexBuffer* buffer, size_t)
{
    if (buffer != nullptr)
        static_cast<IndexBufferGL*>(buffer)->Unmap();
}

void GfxDeviceGL::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    IndexBufferGL* gl = static_cast<IndexBufferGL*>(buffer);
    // GL may hand a deleted name out again. If name 7 stayed recorded as bound, binding a new
    // buffer 7 would be taken as already done and skipped; -1 matches no name.
    if (gl->name != 0 && gl->name == m_State.elementArrayBuffer)
        m_State.elementArrayBuffer = static_cast<GLuint>(-1);
    OnDeleteIndexBuffer(buffer);
    ORVIK_DELETE(gl, kMemGfxDevice);
}

VertexBuffer* GfxDeviceGL::CreateVertexBuffer()
{
    VertexBuffer* buffer = ORVIK_NEW(VertexBufferGL, kMemGfxDevice)();
    OnCreateVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceGL::UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                                     uint32_t)
{
    if (buffer != nullptr)
        static_cast<VertexBufferGL*>(buffer)->Update(mode, label, size, data);
}

void* GfxDeviceGL::BeginWriteVertices(VertexBuffer* buffer, size_t offset, size_t size)
{
    return buffer != nullptr ? static_cast<VertexBufferGL*>(buffer)->Map(offset, size) : nullptr;
}

void GfxDeviceGL::EndWriteVertices(VertexBuffer* buffer, size_t)
{
    if (buffer != nullptr)
        static_cast<VertexBufferGL*>(buffer)->Unmap();
}

void GfxDeviceGL::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    VertexBufferGL* gl = static_cast<VertexBufferGL*>(buffer);
    if (gl->name != 0 && gl->name == m_State.arrayBuffer)
        m_State.arrayBuffer = static_cast<GLuint>(-1);
    // The attribute records name this buffer too; a later buffer with the same name, layout and
    // offset would compare equal and its pointer would not be set.
    for (VertexPointerGL& pointer : m_State.attribPointers)
        if (gl->name != 0 && pointer.buffer == gl->name)
            pointer.buffer = static_cast<GLuint>(-1);
    OnDeleteVertexBuffer(buffer);
    ORVIK_DELETE(gl, kMemGfxDevice);
}

VertexDeclaration* GfxDeviceGL::GetVertexDeclaration(const VertexChannelsInfo& declKey)
{
    return m_VertexDeclarations.GetVertexDecl(declKey);
}

// Inside a frame the recorded bindings are relied on; outside one both are forgotten, so the bind
// that follows reaches GL. Hence the buffer methods run this just before BindBufferTarget.
void GfxDeviceGL::ExecWorkaroundBufferBindingTracking()
{
    if (!m_InsideFrame)
    {
        m_State.arrayBuffer = static_cast<GLuint>(-1);
        m_State.elementArrayBuffer = static_cast<GLuint>(-1);
    }
}

void GfxDeviceGL::BindArrayBuffer(GLuint name)
{
    if (m_State.arrayBuffer != name)
    {
        gGL.BindBuffer(GL_ARRAY_BUFFER, name);
        m_State.arrayBuffer = name;
    }
}

void GfxDeviceGL::BindElementArrayBuffer(GLuint name)
{
    if (m_State.elementArrayBuffer != name)
    {
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
        m_State.elementArrayBuffer = name;
    }
}

void GfxDeviceGL::UnbindVertexBuffersGL()
{
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_State.arrayBuffer = static_cast<GLuint>(-1);
    m_State.elementArrayBuffer = static_cast<GLuint>(-1);
}

void GfxDeviceGL::UnbindObjects()
{
    // Targets are only enabled on the fixed-function units.
    const int units = gGraphicsCaps.maxTexUnits < kMaxTextureUnitsGL ? gGraphicsCaps.maxTexUnits : kMaxTextureUnitsGL;
    for (int unit = 0; unit < units; ++unit)
        ClearTextureUnitGL(m_State, unit);
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    SetShadersThreadable(programs, params, buffers);
    UnbindVertexBuffersGL();
    m_State.InvalidateVertexAttribs();
}

// Points each vertex input that a channel feeds at its stream and has the others disabled. GL
// calls are made only where the wanted state differs from m_State, so code that changes arrays
// without updating it must call InvalidateVertexAttribs.
void GfxDeviceGL::BindDefaultVertexArray(const ChannelAssigns& channels, const VertexDeclarationGL* declaration,
                                         const VertexStreamSource* streams, int streamCount)
{
    // Collects the inputs really bound, not those asked for: if only targets 0 and 2 get a pointer
    // the mask is 5, and DisableVertexAttribs handles the rest, including inputs skipped for a
    // missing stream or buffer.
    uint32_t boundMask = 0;
    // The source map has a bit per vertex input that a channel feeds.
    const uint32_t targets = channels.GetSourceMap();
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        if (!(targets & (1u << target)))
            continue;
        const ShaderChannel source = channels.GetSourceForTarget(static_cast<VertexComponent>(target));
        if (source < 0 || source >= kShaderChannelCount || declaration == nullptr)
            continue;
        const ChannelInfo& info = declaration->channels[source];
        if (info.dimension == 0)
        {
            // With no colour array GL uses the current colour, so white keeps a mesh without
            // colours from taking the one last set.
            if (target == kVertexCompColor)
                gGL.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
            continue;
        }
        if (target == kVertexCompTexCoord)
        {
            printf_console("Warning: unspecified texcoord bound\n");
            continue;
        }
        if (info.stream >= streamCount || streams[info.stream].buffer == nullptr)
            continue;
        const VertexBufferGL* buffer = static_cast<const VertexBufferGL*>(streams[info.stream].buffer);
        if (buffer->IsEmpty())
            continue;
        if (info.format >= kChannelFormatCount || info.dimension > 4)
        {
            ErrorStringMsg("GL: vertex channel %d has format %d and dimension %d; not bound", static_cast<int>(source), info.format,
                           info.dimension);
            continue;
        }
        const VertexPointerGL pointer{buffer->name, info.dimension, kTranslateTypeGL[info.format],
                                      static_cast<GLsizei>(streams[info.stream].stride), OffsetPointer(buffer->ClientData(), info.offset)};
        boundMask |= 1u << target;
        if (!(pointer == m_State.attribPointers[target]))
        {
            m_State.attribPointers[target] = pointer;
            // The pointer calls capture whatever buffer is bound to GL_ARRAY_BUFFER at that
            // moment, so the bind must come first. For client memory the name is 0 and the pointer
            // is a real address.
            BindArrayBuffer(pointer.buffer);
            if (target == kVertexCompVertex)
                gGL.VertexPointer(pointer.dimension, pointer.type, pointer.stride, pointer.pointer);
            else if (target == kVertexCompColor)
                gGL.ColorPointer(pointer.dimension, pointer.type, pointer.stride, pointer.pointer);
            else if (target == kVertexCompNormal)
                gGL.NormalPointer(pointer.type, pointer.stride, pointer.pointer);
            else if (target < kVertexCompAttrib0)
            {
                gGL.ClientActiveTexture(GL_TEXTURE0 + (target - kVertexCompTexCoord0));
                gGL.TexCoordPointer(pointer.dimension, pointer.type, pointer.stride, pointer.pointer);
            }
            else
                gGL.VertexAttribPointer(target - kVertexCompAttrib0, pointer.dimension, pointer.type, GL_TRUE, pointer.stride,
                                        pointer.pointer);
        }
        if (m_State.attribEnabled[target] != 1)
        {
            if (target == kVertexCompVertex)
                gGL.EnableClientState(GL_VERTEX_ARRAY);
            else if (target == kVertexCompColor)
                gGL.EnableClientState(GL_COLOR_ARRAY);
            else if (target == kVertexCompNormal)
                gGL.EnableClientState(GL_NORMAL_ARRAY);
            else if (target < kVertexCompAttrib0)
            {
                // Selected again because the pointer branch above may have been skipped, leaving
                // another texture unit active for client state.
                gGL.ClientActiveTexture(GL_TEXTURE0 + (target - kVertexCompTexCoord0));
                gGL.EnableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            else
                gGL.EnableVertexAttribArray(target - kVertexCompAttrib0);
            m_State.attribEnabled[target] = 1;
        }
    }
    DisableVertexAttribs(boundMask);
}

void GfxDeviceGL::DisableVertexAttribs(uint32_t keepMask)
{
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        // A record of -1, unknown, is not skipped: the array may be on in GL, so it is disabled.
        if ((keepMask & (1u << target)) || m_State.attribEnabled[target] == 0 || target == kVertexCompTexCoord)
            continue;
        const bool texCoord = target >= kVertexCompTexCoord0 && target < kVertexCompAttrib0;
        if (texCoord && target - kVertexCompTexCoord0 >= gGraphicsCaps.maxTexCoords)
            continue;
        if (target >= kVertexCompAttrib0 && target - kVertexCompAttrib0 >= gGraphicsCaps.maxVertexAttribs)
            continue;
        if (target == kVertexCompVertex)
            gGL.DisableClientState(GL_VERTEX_ARRAY);
        else if (target == kVertexCompColor)
            gGL.DisableClientState(GL_COLOR_ARRAY);
        else if (target == kVertexCompNormal)
            gGL.DisableClientState(GL_NORMAL_ARRAY);
        else if (texCoord)
        {
            gGL.ClientActiveTexture(GL_TEXTURE0 + (target - kVertexCompTexCoord0));
            gGL.DisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        else
            gGL.DisableVertexAttribArray(target - kVertexCompAttrib0);
        m_State.attribEnabled[target] = 0;
        // The pointer record is cleared as well, so an input that is enabled again later gets its
        // pointer set anew.
        m_State.attribPointers[target] = VertexPointerGL{static_cast<GLuint>(-1), -1, 0, -1, nullptr};
    }
}

// Binds the layout once, then issues one GL draw per range; a refused range is reported and
// skipped while the others still draw. Indices are 16-bit, and a null indexBuf draws firstVertex
// and vertexCount directly.
void GfxDeviceGL::DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                              const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                              const ChannelAssigns& channels)
{
    BindDefaultVertexArray(channels, static_cast<const VertexDeclarationGL*>(vertexDecl), vertexStreams, vertexStreamCount);
    BeforeDrawCall();
    const IndexBufferGL* indices = static_cast<const IndexBufferGL*>(indexBuf);
    if (indices != nullptr)
    {
        if (indices->IsEmpty())
            return;
        BindElementArrayBuffer(indices->name);
    }
    for (int i = 0; i < drawRangeCount; ++i)
    {
        const DrawBuffersRange& range = drawRanges[i];
        // The cast turns a negative topology into a huge value, so one comparison rejects both
        // ends.
        if (static_cast<size_t>(range.topology) >= kTopologyCount)
        {
            ErrorStringMsg("GL: primitive type %d is out of range; not drawn", static_cast<int>(range.topology));
            continue;
        }
        const GLenum mode = kTopologyGL[range.topology];
        int count;
        if (indices != nullptr)
        {
            // Dividing the bytes left by 2 avoids the overflow that doubling indexCount could
            // have. In a 12-byte buffer from byte 4, (12 - 4) / 2 = 4 indices fit and a fifth is
            // refused.
            if (range.firstIndexByte > indices->size || range.indexCount > (indices->size - range.firstIndexByte) / 2)
            {
                ErrorStringMsg("GL: %u indices at byte %u lie outside a %zu-byte index buffer; not drawn", range.indexCount,
                               range.firstIndexByte, indices->size);
                continue;
            }
            gGL.DrawElements(mode, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_SHORT,
                             OffsetPointer(indices->ClientData(), range.firstIndexByte));
            count = static_cast<int>(range.indexCount);
        }
        else
        {
            gGL.DrawArrays(mode, static_cast<GLint>(range.firstVertex), static_cast<GLsizei>(range.vertexCount));
            count = static_cast<int>(range.vertexCount);
        }
        m_Stats.AddDrawCall(GetPrimitiveCount(range.topology, count), static_cast<int>(range.vertexCount), i == 0);
    }
}
