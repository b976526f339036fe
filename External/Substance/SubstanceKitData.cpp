// Reading packages and linked data, writing linked data. Every count and
// length is checked against the bytes that are left before it is used.
#include <cstring>

#include "External/Substance/SubstanceKitInternal.h"

namespace substancekit
{
namespace
{
// Keeps m_Pos at or below m_Size, so m_Size - m_Pos never wraps. Checks compare against that
// difference rather than adding to m_Pos, which a huge length could overflow. The bytes are
// borrowed and must outlive the reader. A failed read returns false and may leave earlier fields
// filled, so callers drop the whole parse.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool U32(uint32_t& out)
    {
        if (m_Size - m_Pos < 4)
            return false;
        // Copied rather than cast because names of any length can leave a field unaligned.
        std::memcpy(&out, m_Data + m_Pos, 4);
        m_Pos += 4;
        return true;
    }
    bool I32(int32_t& out)
    {
        uint32_t v = 0;
        if (!U32(v))
            return false;
        std::memcpy(&out, &v, 4);
        return true;
    }
    bool F32(float& out)
    {
        uint32_t v = 0;
        if (!U32(v))
            return false;
        std::memcpy(&out, &v, 4);
        return true;
    }
    bool Floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            if (!F32(out[i]))
                return false;
        return true;
    }
    bool Str(std::string& out)
    {
        // The length read moves m_Pos first, so n is compared with what follows the length field.
        // An empty name is valid and takes four bytes.
        uint32_t n = 0;
        if (!U32(n) || n > m_Size - m_Pos)
            return false;
        out.assign(reinterpret_cast<const char*>(m_Data + m_Pos), n);
        m_Pos += n;
        return true;
    }
    bool Bytes(void* out, size_t n)
    {
        if (n > m_Size - m_Pos)
            return false;
        std::memcpy(out, m_Data + m_Pos, n);
        m_Pos += n;
        return true;
    }
    // A count of records of at least `minimum` bytes each that the bytes left can hold.
    bool Count(uint32_t& out, size_t minimum) { return U32(out) && static_cast<uint64_t>(out) * minimum <= m_Size - m_Pos; }
    bool AtEnd() const { return m_Pos == m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

// Mirrors Reader: the order of calls in WriteLinked has to match the order of reads in
// ParseLinked.
class Writer
{
public:
    void U32(uint32_t v)
    {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void I32(int32_t v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    void F32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    void Str(const std::string& s)
    {
        U32(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void Raw(const void* p, size_t n) { bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }
    std::vector<uint8_t> bytes;
};

// Shared by both formats. It takes 28 bytes plus the name; linked data adds a frozen flag that the
// caller reads.
bool ReadInput(Reader& r, Input& in)
{
    return r.U32(in.uid) && r.I32(in.kitType) && r.Str(in.name) && r.Floats(in.value, 4);
}

// Reads the 52 bytes both formats share, refusing a pattern of kSubstancePatternCount or more.
// What follows differs: a dependency list in packages, three input UIDs in linked data.
bool ReadSourceBody(Reader& r, Source& s)
{
    return r.U32(s.uid) && r.U32(s.params.pattern) && s.params.pattern < kSubstancePatternCount && r.Floats(s.params.colorA, 4) &&
           r.Floats(s.params.colorB, 4) && r.U32(s.params.cells) && r.U32(s.colorInput) && r.U32(s.imageFormat);
}

// The first input with the name wins; 0 stands for no such input.
uint32_t FindByName(const std::vector<Input>& inputs, const char* name)
{
    for (const Input& in : inputs)
        if (in.name == name)
            return in.uid;
    return 0;
}
} // namespace

bool ParsePackage(const uint8_t* data, size_t size, std::vector<Graph>& graphs)
{
    if (data == nullptr)
        return false;
    Reader r(data, size);
    uint32_t magic = 0, version = 0, graphCount = 0;
    // The smallest graph is 12 bytes: an empty name's length, an input count and a source count.
    // Bounding the count this way stops a few bytes from asking for a huge vector.
    if (!r.U32(magic) || magic != kPackageMagic || !r.U32(version) || version != kFormatVersion || !r.Count(graphCount, 12))
        return false;
    // Parsed into a local and swapped in at the end, so a failure leaves the caller's graphs
    // untouched.
    std::vector<Graph> parsed(graphCount);
    for (Graph& g : parsed)
    {
        uint32_t inputCount = 0, sourceCount = 0;
        if (!r.Str(g.name) || !r.Count(inputCount, 28))
            return false;
        g.inputs.resize(inputCount);
        for (Input& in : g.inputs)
            if (!ReadInput(r, in))
                return false;
        // A source needs at least 56 bytes: the 52-byte body and its dependency count.
        if (!r.Count(sourceCount, 56))
            return false;
        g.sources.resize(sourceCount);
        for (Source& s : g.sources)
        {
            uint32_t depCount = 0;
            if (!ReadSourceBody(r, s) || !r.Count(depCount, 4))
                return false;
            s.dependencies.resize(depCount);
            for (uint32_t& d : s.dependencies)
                if (!r.U32(d))
                    return false;
            // The inputs are complete by now, so the reserved names can be resolved to UIDs once;
            // linked data then carries those UIDs directly.
            s.sizeInput = FindByName(g.inputs, "$outputsize");
            s.seedInput = FindByName(g.inputs, "$randomseed");
            s.timeInput = FindByName(g.inputs, "$time");
        }
    }
    // Leftover bytes mean the counts and the data disagree, so they fail the parse.
    if (!r.AtEnd())
        return false;
    graphs.swap(parsed);
    return true;
}

bool ParseLinked(const uint8_t* data, size_t size, Linked& linked)
{
    if (data == nullptr)
        return false;
    uint32_t header[2];
    // With size 0 the header's own length is the only bound, so the caller must pass data that
    // really holds that many bytes.
    if (size != 0 && size < sizeof(header))
        return false;
    std::memcpy(header, data, sizeof(header));
    // The stored length includes the 8-byte header; a smaller value would make the subtraction for
    // the reader below wrap.
    if (header[0] != kLinkedMagic || header[1] < sizeof(header) || (size != 0 && header[1] != size))
        return false;
    Reader r(data + sizeof(header), header[1] - sizeof(header));
    uint32_t inputCount = 0, sourceCount = 0, outputCount = 0;
    Linked parsed;
    if (!r.Count(inputCount, 32))
        return false;
    parsed.inputs.resize(inputCount);
    for (Input& in : parsed.inputs)
    {
        uint32_t frozen = 0;
        if (!ReadInput(r, in) || !r.U32(frozen))
            return false;
        in.frozen = frozen != 0;
    }
    if (!r.Count(sourceCount, 64))
        return false;
    parsed.sources.resize(sourceCount);
    for (Source& s : parsed.sources)
        if (!ReadSourceBody(r, s) || !r.U32(s.sizeInput) || !r.U32(s.seedInput) || !r.U32(s.timeInput))
            return false;
    // An output is three 4-byte fields and the 68-byte creation record, 80 bytes in all.
    if (!r.Count(outputCount, 80))
        return false;
    parsed.outputs.resize(outputCount);
    for (Output& o : parsed.outputs)
        if (!r.U32(o.uid) || !r.I32(o.format) || !r.I32(o.mipmaps) || !r.Bytes(&o.create, sizeof(o.create)))
            return false;
    if (!r.AtEnd())
        return false;
    linked = std::move(parsed);
    return true;
}

// Source dependencies and the outputs' selected flag are not written, so parsing the result back
// leaves them at their defaults.
std::vector<uint8_t> WriteLinked(const Linked& linked)
{
    Writer w;
    w.U32(kLinkedMagic);
    // Holds the place of the total length, which is known only after the last record.
    w.U32(0);
    w.U32(static_cast<uint32_t>(linked.inputs.size()));
    for (const Input& in : linked.inputs)
    {
        w.U32(in.uid);
        w.I32(in.kitType);
        w.Str(in.name);
        for (float v : in.value)
            w.F32(v);
        w.U32(in.frozen ? 1u : 0u);
    }
    w.U32(static_cast<uint32_t>(linked.sources.size()));
    for (const Source& s : linked.sources)
    {
        w.U32(s.uid);
        w.U32(s.params.pattern);
        for (float v : s.params.colorA)
            w.F32(v);
        for (float v : s.params.colorB)
            w.F32(v);
        w.U32(s.params.cells);
        w.U32(s.colorInput);
        w.U32(s.imageFormat);
        w.U32(s.sizeInput);
        w.U32(s.seedInput);
        w.U32(s.timeInput);
    }
    w.U32(static_cast<uint32_t>(linked.outputs.size()));
    for (const Output& o : linked.outputs)
    {
        w.U32(o.uid);
        w.I32(o.format);
        w.I32(o.mipmaps);
        w.Raw(&o.create, sizeof(o.create));
    }
    const uint32_t length = static_cast<uint32_t>(w.bytes.size());
    // Offset 4 is the length slot after the magic; the value counts the header too, as ParseLinked
    // expects.
    std::memcpy(w.bytes.data() + 4, &length, 4);
    return std::move(w.bytes);
}
} // namespace substancekit
