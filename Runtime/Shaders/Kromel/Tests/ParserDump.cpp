/*
 * Turns a parsed shader tree into plain text with a fixed order of fields, so that two trees can
 * be compared as strings. DumpParserShader walks from properties through subshaders and passes to
 * programs and adds a line for each item, indented by depth. The render state of a pass goes
 * through StateDiff, which prints just what differs from CreateDefaultShaderState, and programs go
 * through DumpParserSubProgram. Tags and keywords are sorted by name, so the order in which the
 * tree holds them does not show. Nothing here changes the tree or takes ownership of its parts.
 */
#include "Runtime/Shaders/Kromel/Tests/ParserDump.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"

using namespace Kromel;

namespace
{
// Six significant digits with trailing zeros dropped: 0.5 prints as 0.5 and 1000000 as 1e+06. Two
// values that differ only beyond the sixth digit look the same in the dump.
std::string Number(float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
    return buffer;
}

// Escapes line ends, tabs, quotes and backslashes, so program code of many lines stays on one line
// of the dump and a quote in the text cannot be taken for its end. Other bytes pass unchanged.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\' || c == '"')
        {
            out += '\\';
            out += c;
        }
        else
            out += c;
    }
    return out + "\"";
}

// ASCII letters alone, independent of the locale. Applied to tag names and values, so their letter
// case does not show in the dump.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Each pair is turned into text before sorting, so the order follows the names and not the ids
// that the map holds. No tags give "{}".
std::string Tags(const ParserTagMap& tags)
{
    std::vector<std::string> pairs;
    for (const auto& tag : tags)
        pairs.push_back(Lower(GetShaderTagName(tag.first)) + "=" + Lower(GetShaderTagName(tag.second)));
    std::sort(pairs.begin(), pairs.end());
    std::string out = "{";
    for (size_t i = 0; i < pairs.size(); ++i)
        out += (i ? ", " : "") + pairs[i];
    return out + "}";
}

std::string Hex(uint32_t value)
{
    // Ten characters and the terminating zero, so 16 bytes are enough.
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "0x%08X", value);
    return buffer;
}

// Prints both masks, then "source->target" for each target whose bit is set. With target bits 0
// and 3 set and sources 0 and 4, the end reads "0->0 4->3". Source entries of targets without a
// bit are left out.
std::string Channels(const ParserBindChannels& channels)
{
    std::string out;
    for (int target = 0; target < ParserBindChannels::kTargetCount; ++target)
        if (channels.targetMask & (1u << target))
            out += " " + std::to_string(channels.sources[target]) + "->" + std::to_string(target);
    return "targets=" + Hex(channels.targetMask) + " sources=" + Hex(channels.sourceMask) + out;
}

// Exact comparison on purpose of a diff: a property reference differs from a constant even if both
// hold the same number.
bool Same(const ParserFloatValue& a, const ParserFloatValue& b)
{
    return a.value == b.value && a.property == b.property;
}

// The four components count even if a vector property is set, although DumpParserVector then
// prints the property's name alone.
bool Same(const ParserVectorValue& a, const ParserVectorValue& b)
{
    return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z) && Same(a.w, b.w) && a.vectorProperty == b.vectorProperty;
}

// Lists the fields that differ from the defaults, each as " name=value". The leading blank lets
// the caller append the result directly to the word "pass"; with no difference the result is "
// default". Fields are listed by hand, so a new member of ParserShaderState stays invisible in
// dumps until it gets a line here.
std::string StateDiff(const ParserShaderState& s)
{
    ParserShaderState d;
    CreateDefaultShaderState(d);
    std::string out;
    // The three helpers capture the output by reference and append in call order, so the order of
    // the calls below is the order in the text.
    auto addFloat = [&](const char* name, const ParserFloatValue& v, const ParserFloatValue& def)
    {
        if (!Same(v, def))
            out += std::string(" ") + name + "=" + DumpParserFloat(v);
    };
    auto addVector = [&](const char* name, const ParserVectorValue& v, const ParserVectorValue& def)
    {
        if (!Same(v, def))
            out += std::string(" ") + name + "=" + DumpParserVector(v);
    };
    auto addInt = [&](const char* name, int v, int def)
    {
        if (v != def)
            out += std::string(" ") + name + "=" + std::to_string(v);
    };
    if (s.name != d.name)
        out += " name=" + Quoted(s.name);
    addFloat("ztest", s.zTest, d.zTest);
    addFloat("zwrite", s.zWrite, d.zWrite);
    addFloat("alphatest", s.alphaTest, d.alphaTest);
    addFloat("alpharef", s.alphaTestRef, d.alphaTestRef);
    addFloat("shininess", s.shininess, d.shininess);
    addFloat("cull", s.cullMode, d.cullMode);
    addFloat("offsetfactor", s.offsetFactor, d.offsetFactor);
    addFloat("offsetunits", s.offsetUnits, d.offsetUnits);
    addInt("lighting", s.lighting, d.lighting);
    addFloat("alphatomask", s.alphaToMask, d.alphaToMask);
    // "src" and "dst" are the colour factors. The labels "srcalpha" and "dstalpha" mean the
    // separate factors for the alpha channel, not the blend factor words of the same spelling.
    addFloat("src", s.srcBlend, d.srcBlend);
    addFloat("dst", s.destBlend, d.destBlend);
    addFloat("srcalpha", s.srcBlendAlpha, d.srcBlendAlpha);
    addFloat("dstalpha", s.destBlendAlpha, d.destBlendAlpha);
    addFloat("blendop", s.blendOp, d.blendOp);
    addFloat("blendopalpha", s.blendOpAlpha, d.blendOpAlpha);
    addFloat("colormask", s.colorMask, d.colorMask);
    addVector("color", s.constantColor, d.constantColor);
    addVector("diffuse", s.diffuse, d.diffuse);
    addVector("ambient", s.ambient, d.ambient);
    addVector("specular", s.specular, d.specular);
    addVector("emission", s.emission, d.emission);
    addInt("separatespecular", s.separateSpecular, d.separateSpecular);
    addFloat("stencilpass", s.stencilPass, d.stencilPass);
    addFloat("stencilfail", s.stencilFail, d.stencilFail);
    addFloat("stencilzfail", s.stencilZFail, d.stencilZFail);
    addFloat("stencilcomp", s.stencilComp, d.stencilComp);
    addFloat("stencilpassfront", s.stencilPassFront, d.stencilPassFront);
    addFloat("stencilfailfront", s.stencilFailFront, d.stencilFailFront);
    addFloat("stencilzfailfront", s.stencilZFailFront, d.stencilZFailFront);
    addFloat("stencilcompfront", s.stencilCompFront, d.stencilCompFront);
    addFloat("stencilpassback", s.stencilPassBack, d.stencilPassBack);
    addFloat("stencilfailback", s.stencilFailBack, d.stencilFailBack);
    addFloat("stencilzfailback", s.stencilZFailBack, d.stencilZFailBack);
    addFloat("stencilcompback", s.stencilCompBack, d.stencilCompBack);
    addFloat("readmask", s.stencilReadMask, d.stencilReadMask);
    addFloat("writemask", s.stencilWriteMask, d.stencilWriteMask);
    addFloat("ref", s.stencilRef, d.stencilRef);
    addFloat("fogstart", s.fogStart, d.fogStart);
    addFloat("fogend", s.fogEnd, d.fogEnd);
    addFloat("fogdensity", s.fogDensity, d.fogDensity);
    addVector("fogcolor", s.fogColor, d.fogColor);
    addInt("fogmode", s.fogMode, d.fogMode);
    addInt("gpuprogramid", s.gpuProgramID, d.gpuProgramID);
    addInt("colormaterial", s.colorMaterial, d.colorMaterial);
    // Bindings and tags are not compared with the defaults but printed whenever there are some.
    // Either mask is enough, so a source without a target still shows.
    if (s.channels.targetMask != 0 || s.channels.sourceMask != 0)
        out += " bindings(" + Channels(s.channels) + ")";
    if (!s.tags.empty())
        out += " tags=" + Tags(s.tags);
    addInt("lod", s.lod, d.lod);
    return out.empty() ? " default" : out;
}

// The switch has no default label, so a compiler can warn when a type is added without a name. The
// "?" after it covers values outside the enumeration.
const char* PropertyType(ParserProperty::Type type)
{
    switch (type)
    {
    case ParserProperty::kColor:
        return "color";
    case ParserProperty::kVector:
        return "vector";
    case ParserProperty::kFloat:
        return "float";
    case ParserProperty::kRange:
        return "range";
    case ParserProperty::kTexture:
        return "texture";
    }
    return "?";
}
} // namespace

// A constant prints as its number, a reference as its name in brackets. A number stored beside the
// reference follows after a plus sign unless it is zero: "[_Cut]+2" for 2, "[_Cut]+-1" for -1.
std::string DumpParserFloat(const ParserFloatValue& value)
{
    if (value.property.IsValid())
        return std::string("[") + value.property.GetName() + "]" + (value.value != 0.0f ? "+" + Number(value.value) : "");
    return Number(value.value);
}

// A property for the whole vector replaces the four components. Otherwise each component is
// printed on its own and may itself be a reference, as in "(1, [_G], 0, 1)".
std::string DumpParserVector(const ParserVectorValue& value)
{
    if (value.vectorProperty.IsValid())
        return std::string("[") + value.vectorProperty.GetName() + "]";
    return "(" + DumpParserFloat(value.x) + ", " + DumpParserFloat(value.y) + ", " + DumpParserFloat(value.z) + ", " +
           DumpParserFloat(value.w) + ")";
}

// The second argument is the indentation put before each line, with deeper lines adding blanks to
// it. Sections without content print nothing, so a bare subprogram is a single line.
std::string DumpParserSubProgram(const ParserSubProgram& sub, const std::string& in)
{
    std::string out = in + "subprogram code=" + Quoted(sub.code) + "\n";
    std::vector<std::string> keywordNames;
    // The 128 keyword bits lie in words of 64: k >> 6 picks the word and k & 63 the bit in it, so
    // keyword 70 is bit 6 of word 1.
    for (int k = 0; k < 128; ++k)
        if ((sub.keywords[k >> 6] >> (k & 63)) & 1)
            keywordNames.push_back(keywords::GetKeywordName(k));
    // Sorted by name, so the numbers the keywords happen to have do not affect the text.
    std::sort(keywordNames.begin(), keywordNames.end());
    if (!keywordNames.empty())
    {
        out += in + "  keywords";
        for (const std::string& name : keywordNames)
            out += " " + name;
        out += "\n";
    }
    if (sub.channels.targetMask != 0 || sub.channels.sourceMask != 0)
        out += in + "  bindings " + Channels(sub.channels) + "\n";
    // Shared by the subprogram's own parameters and those inside its constant buffers, which
    // differ just in the padding. Parameters keep their stored order, so a change of order shows
    // up as a difference.
    auto vectors = [&](const ParserVector<ParserSubProgram::VectorParameter>& list, const std::string& pad)
    {
        for (const auto& p : list)
            out += pad + "vector " + p.name + " type=" + std::to_string(p.type) + " index=" + std::to_string(p.index) +
                   " count=" + std::to_string(p.componentCount) + "\n";
    };
    auto matrices = [&](const ParserVector<ParserSubProgram::MatrixParameter>& list, const std::string& pad)
    {
        for (const auto& p : list)
            out += pad + "matrix " + p.name + " type=" + std::to_string(p.type) + " index=" + std::to_string(p.index) +
                   " rows=" + std::to_string(p.rowCount) + "\n";
    };
    vectors(sub.vectorParams, in + "  ");
    matrices(sub.matrixParams, in + "  ");
    for (const auto& p : sub.textureParams)
        out += in + "  texture " + p.name + " index=" + std::to_string(p.index) + " sampler=" + std::to_string(p.samplerIndex) +
               " dim=" + std::to_string(p.dimension) + "\n";
    for (const auto& p : sub.bufferParams)
        out += in + "  buffer " + p.name + " index=" + std::to_string(p.index) + "\n";
    // The buffer's layout and its binding are separate lists. A buffer can therefore appear here
    // with its members and again below with its index, matched by name alone.
    for (const auto& cb : sub.constantBuffers)
    {
        out += in + "  constbuffer " + Quoted(cb.name) + " size=" + std::to_string(cb.size) + "\n";
        vectors(cb.vectorParams, in + "    ");
        matrices(cb.matrixParams, in + "    ");
    }
    for (const auto& b : sub.constantBufferBindings)
        out += in + "  bindcb " + Quoted(b.name) + " index=" + std::to_string(b.index) + "\n";
    return out;
}

std::string DumpParserShader(const ParserShader& shader)
{
    std::string out = "shader " + Quoted(shader.name) + "\n";
    for (const ParserProperty& p : shader.properties.properties)
    {
        out += "  property " + p.name + " " + Quoted(p.description) + " " + PropertyType(p.type);
        // Textures show their default name and dimension; every other type shows all four default
        // numbers, even where the type needs fewer.
        if (p.type == ParserProperty::kTexture)
            out += " default=" + Quoted(p.defaultTexture) + " dim=" + std::to_string(p.textureDimension);
        else
            out += " (" + Number(p.defaultValue[0]) + ", " + Number(p.defaultValue[1]) + ", " + Number(p.defaultValue[2]) + ", " +
                   Number(p.defaultValue[3]) + ")";
        // Printed as one decimal number, and left out when no flag is set.
        if (p.flags != 0)
            out += " flags=" + std::to_string(p.flags);
        for (const std::string& attribute : p.attributes)
            out += " [" + attribute + "]";
        out += "\n";
    }
    for (const ParserSubShader* sub : shader.subShaders)
    {
        out += "  subshader lod=" + std::to_string(sub->lod) + " tags=" + Tags(sub->tags) + "\n";
        for (const ParserBasePass* base : sub->passes)
        {
            // The kind decides which type the base pointer is cast to, so it must be tested before
            // any cast. What is neither a UsePass nor a GrabPass is treated as a ParserPass below;
            // a new kind needs its own branch ahead of that cast.
            if (base->kind == ParserBasePass::kUsePass)
            {
                out += "    usepass " + Quoted(static_cast<const ParserUsePass*>(base)->name) + "\n";
                continue;
            }
            if (base->kind == ParserBasePass::kGrabPass)
            {
                const ParserGrabPass* grab = static_cast<const ParserGrabPass*>(base);
                out += "    grabpass name=" + Quoted(grab->name) + " texture=" + Quoted(grab->textureName) + " tags=" + Tags(grab->tags) +
                       "\n";
                continue;
            }
            const ParserPass* pass = static_cast<const ParserPass*>(base);
            // No blank after "pass", because the text from StateDiff starts with one.
            out += "    pass" + StateDiff(pass->state) + "\n";
            for (const ParserSetTexture& stage : pass->textures)
            {
                out += std::string("      settexture [") + stage.texture.GetName() + "] color=" + Hex(stage.colorCombiner) +
                       " alpha=" + Hex(stage.alphaCombiner);
                // Depends on the flag and not on the value, so a constant colour that was set
                // explicitly to zero still shows.
                if (stage.constantColorSet)
                    out += " constant=" + DumpParserVector(stage.constantColor);
                if (stage.lightmapMatrix)
                    out += " lightmapmatrix";
                out += "\n";
            }
            // Empty slots are skipped, but the slot number is printed, so a program that lands in
            // the wrong slot changes the dump.
            for (int slot = 0; slot < ParserPass::kProgramSlots; ++slot)
            {
                if (pass->programs[slot] == nullptr)
                    continue;
                out += "      program " + std::to_string(slot) + "\n";
                for (const ParserSubProgram* sp : pass->programs[slot]->subPrograms)
                    out += DumpParserSubProgram(*sp, "        ");
            }
        }
    }
    // A named fallback and a fallback switched off are separate fields with separate lines. If
    // neither line appears, the tree holds neither.
    if (!shader.fallback.empty())
        out += "  fallback " + Quoted(shader.fallback) + "\n";
    if (shader.fallbackOff)
        out += "  fallback off\n";
    if (!shader.customEditor.empty())
        out += "  customeditor " + Quoted(shader.customEditor) + "\n";
    // Kept in stored order, unlike tags and keywords.
    for (const auto& dependency : shader.dependencies)
        out += "  dependency " + Quoted(dependency.first) + " = " + Quoted(dependency.second) + "\n";
    return out;
}
