/*
 * Turns a byte range into a ParserSubProgram in one forward pass. LoadGpuProgramFromData creates
 * the object and hands it to ReadBlob, which pulls fields through a BlobReader and files them with
 * the sub-program's own methods. The fields carry no tags or offsets, so the order of the reads is
 * the format, and the first read that fails ends the pass.
 */
#include "Runtime/Shaders/Kromel/GpuProgramBlob.h"

#include <string>

#include "Runtime/Allocator/MemoryManager.h"

namespace Kromel
{
namespace
{
// Every read checks what remains before it touches a byte.
class BlobReader
{
public:
    BlobReader(const uint8_t* begin, const uint8_t* end) : m_Cursor(begin), m_End(end) {}

    // Assembles the value byte by byte, so neither the cursor's alignment nor the host's byte
    // order matters: 02 01 00 00 gives 258. A failed read leaves cursor and value alone.
    bool Word(uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        value = static_cast<uint32_t>(m_Cursor[0]) | (static_cast<uint32_t>(m_Cursor[1]) << 8) |
                (static_cast<uint32_t>(m_Cursor[2]) << 16) | (static_cast<uint32_t>(m_Cursor[3]) << 24);
        m_Cursor += 4;
        return true;
    }
    bool Int(int& value)
    {
        uint32_t word;
        if (!Word(word))
            return false;
        value = static_cast<int>(word);
        return true;
    }
    bool String(std::string& text)
    {
        uint32_t length;
        // The length is compared with what remains before the cursor moves, so an oversized one
        // cannot carry it past the end. Length 0 is valid and gives an empty string.
        if (!Word(length) || static_cast<uint64_t>(length) > static_cast<uint64_t>(Remaining()))
            return false;
        text.assign(reinterpret_cast<const char*>(m_Cursor), length);
        m_Cursor += length;
        return true;
    }

private:
    size_t Remaining() const { return static_cast<size_t>(m_End - m_Cursor); }

    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};

bool ReadBlob(BlobReader& in, ParserSubProgram& program)
{
    uint32_t magic, unused, count;
    if (!in.Word(magic) || magic != kGpuProgramBlobMagic)
        return false;
    // These four words are ignored but must be present.
    for (int i = 0; i < 4; ++i)
        if (!in.Word(unused))
            return false;
    if (!in.Word(count))
        return false;

    program.keywords[0] = program.keywords[1] = 0;
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!in.String(text))
            return false;
        program.AddKeyword(text.c_str());
    }
    if (!in.String(program.code))
        return false;

    uint32_t sourceMask;
    if (!in.Word(sourceMask) || !in.Word(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        int source, target;
        if (!in.Int(source) || !in.Int(target))
            return false;
        // With the check off no pair is refused or reported, so no error sink is needed.
        program.channels.Bind(source, target, false, nullptr);
    }
    program.channels.sourceMask |= sourceMask;

    uint32_t blocks;
    if (!in.Word(blocks))
        return false;
    for (uint32_t b = 0; b < blocks; ++b)
    {
        std::string blockName;
        int size;
        uint32_t params;
        if (!in.String(blockName) || !in.Int(size) || !in.Word(params))
            return false;
        // Block 0 opens no constant buffer: its name and size are dropped, and its parameters land
        // in the sub-program's own lists because constantBuffers is still empty. Parameters of
        // later blocks go into the buffer opened here.
        if (b != 0)
            program.SetConstBuffer(blockName, size);
        for (uint32_t p = 0; p < params; ++p)
        {
            std::string name;
            int type, rows, columns, index;
            uint32_t isMatrix;
            if (!in.String(name) || !in.Int(type) || !in.Int(rows) || !in.Int(columns) || !in.Word(isMatrix) || !in.Word(unused) ||
                !in.Int(index))
                return false;
            if (isMatrix != 0)
                program.AddMatrixParam(static_cast<ShaderParamType>(type), index, name, rows);
            else
                program.AddVectorParam(static_cast<ShaderParamType>(type), index, columns, name);
        }
    }

    uint32_t resources;
    if (!in.Word(resources))
        return false;
    for (uint32_t r = 0; r < resources; ++r)
    {
        std::string name;
        uint32_t kind, extra;
        int index;
        if (!in.String(name) || !in.Word(kind) || !in.Int(index) || !in.Word(extra))
            return false;
        // Another kind adds nothing, but its fields are already consumed, so the next entry still
        // starts in the right place.
        if (kind == 0)
        {
            // The low byte is the dimension and the next 16 bits the sampler: 0x00000302 gives
            // dimension 2 and sampler 3, 0x00FFFF02 dimension 2 and sampler -1.
            const uint32_t sampler = (extra >> 8) & 0xFFFFu;
            program.AddTextureParam(index, name, static_cast<int>(extra & 0xFFu), sampler == 0xFFFFu ? -1 : static_cast<int>(sampler));
        }
        else if (kind == 1)
            program.BindCB(name, index);
        else if (kind == 2)
            program.AddBufferParam(index, name);
    }
    return true;
}
} // namespace

ParserSubProgram* LoadGpuProgramFromData(const uint8_t* begin, const uint8_t* end)
{
    if (begin == nullptr || end < begin)
        return nullptr;
    ParserSubProgram* program = ORVIK_NEW(ParserSubProgram, kMemShader)();
    BlobReader in(begin, end);
    if (!ReadBlob(in, *program))
        ORVIK_DELETE(program, kMemShader);
    return program;
}
} // namespace Kromel
