#include "Tools/ProceduralPackageWriter/ProceduralPackageWriter.h"

#include <cstring>

namespace packagewriter
{
namespace
{
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

void PutText(std::vector<uint8_t>& out, const std::string& s)
{
    Put32(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}
} // namespace

std::vector<uint8_t> WritePackage(const std::vector<Graph>& graphs)
{
    std::vector<uint8_t> out = {'O', 'S', 'B', 'P'};
    Put32(out, 1);
    Put32(out, static_cast<uint32_t>(graphs.size()));
    for (const Graph& g : graphs)
    {
        PutText(out, g.name);
        Put32(out, static_cast<uint32_t>(g.inputs.size()));
        for (const Input& in : g.inputs)
        {
            Put32(out, in.uid);
            Put32(out, static_cast<uint32_t>(in.kitType));
            PutText(out, in.name);
            for (float f : in.defaults)
                PutFloat(out, f);
        }
        Put32(out, static_cast<uint32_t>(g.outputs.size()));
        for (const Output& o : g.outputs)
        {
            Put32(out, o.uid);
            Put32(out, o.pattern);
            for (float f : o.colorA)
                PutFloat(out, f);
            for (float f : o.colorB)
                PutFloat(out, f);
            Put32(out, o.cells);
            Put32(out, o.sourceInput);
            Put32(out, o.imageFormat);
            Put32(out, static_cast<uint32_t>(o.dependencies.size()));
            for (uint32_t d : o.dependencies)
                Put32(out, d);
        }
    }
    return out;
}

Graph MakeGraph(const std::string& name, uint32_t sizeUID, int log2Size, const std::vector<Output>& outputs)
{
    Graph g;
    g.name = name;
    Input size;
    size.uid = sizeUID;
    size.kitType = 8;
    size.name = "$outputsize";
    size.defaults[0] = size.defaults[1] = static_cast<float>(log2Size);
    Input seed;
    seed.uid = sizeUID + 1;
    seed.kitType = 4;
    seed.name = "$randomseed";
    g.inputs = {size, seed};
    g.outputs = outputs;
    return g;
}
} // namespace packagewriter

namespace packagewriter
{
std::vector<uint8_t> WriteLinkedData(const std::vector<LinkedInput>& inputs, const std::vector<LinkedSource>& sources,
                                     const std::vector<LinkedOutput>& outputs)
{
    std::vector<uint8_t> out = {'O', 'S', 'B', 'L'};
    Put32(out, 0); // the whole length, filled in at the end
    Put32(out, static_cast<uint32_t>(inputs.size()));
    for (const LinkedInput& linked : inputs)
    {
        Put32(out, linked.input.uid);
        Put32(out, static_cast<uint32_t>(linked.input.kitType));
        PutText(out, linked.input.name);
        for (float f : linked.input.defaults)
            PutFloat(out, f);
        Put32(out, linked.frozen ? 1u : 0u);
    }
    Put32(out, static_cast<uint32_t>(sources.size()));
    for (const LinkedSource& s : sources)
    {
        Put32(out, s.output.uid);
        Put32(out, s.output.pattern);
        for (float f : s.output.colorA)
            PutFloat(out, f);
        for (float f : s.output.colorB)
            PutFloat(out, f);
        Put32(out, s.output.cells);
        Put32(out, s.output.sourceInput);
        Put32(out, s.output.imageFormat);
        Put32(out, s.sizeInput);
        Put32(out, s.seedInput);
        Put32(out, s.timeInput);
    }
    Put32(out, static_cast<uint32_t>(outputs.size()));
    for (const LinkedOutput& o : outputs)
    {
        Put32(out, o.uid);
        Put32(out, static_cast<uint32_t>(o.format));
        Put32(out, static_cast<uint32_t>(o.mipmaps));
        for (int c = 0; c < 4; ++c)
        {
            Put32(out, o.channelSource[c]);
            Put32(out, o.channel[c]);
            PutFloat(out, o.rangeMin[c]);
            PutFloat(out, o.rangeMax[c]);
        }
        Put32(out, o.applyRanges);
    }
    const uint32_t length = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}
} // namespace packagewriter
