// A recording device that writes every compute call with its tables into a
// log of plain text, with handles shown as the order they were made in, so
// that the log of the device used directly equals the one the render thread
// replays onto it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/RecordingGfxDevice.h"

// Forwards each compute call to RecordingGfxDevice first and then appends one line of text to log,
// so the base's own record and the log stay in step. Programs and constant buffers get handles
// that point at single bytes of two 64-byte arrays, and Program and Buffer turn such a pointer
// back into its index when a later call is written. Real addresses would differ from run to run,
// while the indices depend just on the order of creation. Two devices can therefore be compared by
// comparing their log vectors.
class ComputeTestDevice : public RecordingGfxDevice
{
public:
    std::vector<std::string> log;

    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override
    {
        // The base is called for its record; the handle it returns is dropped and replaced by one
        // of this class's own below.
        RecordingGfxDevice::CreateComputeProgram(code, codeSize);
        // The index wraps after 64 creations: the 65th program is p0 again. Destroying a program
        // does not give its slot back, so names are unique just within the first 64.
        const int index = m_ProgramCount++ % 64;
        log.push_back("CreateComputeProgram p" + std::to_string(index) + " " + Hex(code, codeSize));
        return ComputeProgramHandle(&m_Programs[index]);
    }
    void DestroyComputeProgram(ComputeProgramHandle& handle) override
    {
        RecordingGfxDevice::DestroyComputeProgram(handle);
        // The name is taken before the handle is cleared on the next line, since the index can be
        // read from the pointer alone.
        log.push_back("DestroyComputeProgram " + Program(handle));
        handle = ComputeProgramHandle();
    }
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* out) override
    {
        RecordingGfxDevice::CreateComputeConstantBuffers(count, sizes, out);
        std::string text = "CreateComputeConstantBuffers";
        for (unsigned i = 0; i < count; ++i)
        {
            const int index = m_BufferCount++ % 64;
            // Overwrites whatever the base left in out, because Buffer can name a handle just when
            // it points into m_Buffers.
            out[i] = ConstantBufferHandle(&m_Buffers[index]);
            text += " b" + std::to_string(index) + ":" + std::to_string(sizes[i]);
        }
        log.push_back(text);
    }
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs) override
    {
        RecordingGfxDevice::DestroyComputeConstantBuffers(count, cbs);
        std::string text = "DestroyComputeConstantBuffers";
        for (unsigned i = 0; i < count; ++i)
            text += " " + Buffer(cbs[i]);
        log.push_back(text);
    }
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t dirty, size_t dataSize, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints) override
    {
        RecordingGfxDevice::UpdateComputeConstantBuffers(count, cbs, dirty, dataSize, data, sizes, offsets, bindPoints);
        // The whole data block is written once, and the entries below give the ranges in it. A
        // buffer b0 at offset 16 with size 32 and bind point 2 reads as [b0 @16+32 bind 2].
        std::string text = "UpdateComputeConstantBuffers dirty=" + std::to_string(dirty) + " data=" + Hex(data, dataSize);
        // Lists all count buffers, whatever bits dirty holds, so a difference in an unchanged
        // buffer's tables shows up too.
        for (unsigned i = 0; i < count; ++i)
            text += " [" + Buffer(cbs[i]) + " @" + std::to_string(offsets[i]) + "+" + std::to_string(sizes[i]) + " bind " +
                    std::to_string(bindPoints[i]) + "]";
        log.push_back(text);
    }
    void UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints, unsigned samplerCount,
                                const unsigned* samplers, unsigned inCount, const ComputeBufferID* inBuffers, const int* inBindPoints,
                                unsigned outCount, const ComputeBufferID* outBuffers, const TextureID* outTextures,
                                const uint32_t* outBindPoints) override
    {
        RecordingGfxDevice::UpdateComputeResources(texCount, textures, texBindPoints, samplerCount, samplers, inCount, inBuffers,
                                                   inBindPoints, outCount, outBuffers, outTextures, outBindPoints);
        std::string text = "UpdateComputeResources tex";
        for (unsigned i = 0; i < texCount; ++i)
            text += " " + std::to_string(textures[i].m_ID) + "@" + std::to_string(texBindPoints[i]);
        text += " samplers";
        for (unsigned i = 0; i < samplerCount; ++i)
            text += " " + std::to_string(samplers[i]);
        text += " in";
        for (unsigned i = 0; i < inCount; ++i)
            text += " " + std::to_string(inBuffers[i]) + "@" + std::to_string(inBindPoints[i]);
        text += " out";
        // Buffer and texture ID are both written for an output, whichever of them is in use, so
        // the two parallel tables are compared in full: buffer 7, texture 0 and bind point 1 give
        // 7/0@00000001.
        for (unsigned i = 0; i < outCount; ++i)
            text += " " + std::to_string(outBuffers[i]) + "/" + std::to_string(outTextures[i].m_ID) + "@" + Hex32(outBindPoints[i]);
        log.push_back(text);
    }
    void DispatchComputeProgram(ComputeProgramHandle handle, unsigned x, unsigned y, unsigned z) override
    {
        RecordingGfxDevice::DispatchComputeProgram(handle, x, y, z);
        log.push_back("DispatchComputeProgram " + Program(handle) + " " + std::to_string(x) + "x" + std::to_string(y) + "x" +
                      std::to_string(z));
    }
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override
    {
        RecordingGfxDevice::CreateComputeBuffer(id, count, stride, flags);
        log.push_back("CreateComputeBuffer " + std::to_string(id) + " " + std::to_string(count) + "x" + std::to_string(stride) + " type " +
                      std::to_string(flags));
    }
    void DestroyComputeBuffer(ComputeBufferID id) override
    {
        RecordingGfxDevice::DestroyComputeBuffer(id);
        log.push_back("DestroyComputeBuffer " + std::to_string(id));
    }
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override
    {
        RecordingGfxDevice::SetComputeBufferData(id, data, size);
        log.push_back("SetComputeBufferData " + std::to_string(id) + " " + Hex(static_cast<const uint8_t*>(data), size));
    }
    void GetComputeBufferData(ComputeBufferID id, void* dest, size_t size) override
    {
        RecordingGfxDevice::GetComputeBufferData(id, dest, size);
        // Logs the size and not the bytes read back, so the line does not depend on what the base
        // put into dest.
        log.push_back("GetComputeBufferData " + std::to_string(id) + " " + std::to_string(size));
    }
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override
    {
        RecordingGfxDevice::CopyComputeBufferCount(source, destination, offset);
        log.push_back("CopyComputeBufferCount " + std::to_string(source) + " " + std::to_string(destination) + " " +
                      std::to_string(offset));
    }

    // Two lowercase digits per byte with no separator: the bytes 10 and 255 give 0aff. Null data
    // gives an empty string even when size is not zero.
    static std::string Hex(const uint8_t* data, size_t size)
    {
        std::string text;
        char byte[4];
        for (size_t i = 0; i < size && data != nullptr; ++i)
        {
            std::snprintf(byte, sizeof(byte), "%02x", data[i]);
            text += byte;
        }
        return text;
    }
    // Padded to eight digits, so 31 becomes 0000001f; with the terminator that takes 9 of the 12
    // characters.
    static std::string Hex32(uint32_t value)
    {
        char text[12];
        std::snprintf(text, sizeof(text), "%08x", value);
        return text;
    }

private:
    // Finds the index as the distance from the start of m_Programs. A null handle reads as null
    // and a pointer from elsewhere as a question mark, so a foreign handle stays visible in the
    // log.
    std::string Program(ComputeProgramHandle handle) const
    {
        const char* at = static_cast<const char*>(handle.object);
        if (at >= m_Programs && at < m_Programs + 64)
            return "p" + std::to_string(at - m_Programs);
        return handle.object == nullptr ? "null" : "?";
    }
    std::string Buffer(ConstantBufferHandle handle) const
    {
        const char* at = static_cast<const char*>(handle.object);
        if (at >= m_Buffers && at < m_Buffers + 64)
            return "b" + std::to_string(at - m_Buffers);
        return handle.object == nullptr ? "null" : "?";
    }

    // The bytes serve as addresses for handles and their contents are not read. The handles point
    // into this object, so it must outlive them and stay in place.
    char m_Programs[64] = {};
    char m_Buffers[64] = {};
    int m_ProgramCount = 0;
    int m_BufferCount = 0;
};
