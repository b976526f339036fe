// Presets: a procedural material's input values as a small line-oriented
// markup text, written in a fixed layout and read back by a tolerant line
// scanner, and the lookup of a generated texture by name.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"

namespace
{
// GetPreset spells this attribute out again in its own header line. The two texts must change
// together, or SetPreset refuses what GetPreset writes.
const char* const kPresetVersion = "formatversion=\"1.0\"";

// Joins the input's components with commas and no spaces, the form ProceduralPreset_parseValues
// splits again: a two-component float input holding 0.5 and 1 gives "0.500000,1.000000". GetPreset
// calls it with the input lock held.
std::string ValueText(const SubstanceInput& input)
{
    const int components = GetSubstanceInputComponentCount(input.internalType);
    const bool integer = IsSubstanceIntegerType(input.internalType);
    std::string text;
    for (int i = 0; i < components; ++i)
    {
        // Wide enough for "%f" of any float.
        char number[64];
        if (integer)
            std::snprintf(number, sizeof(number), "%d", SaturateFloatToInt32(input.value.scalar[i]));
        else
            std::snprintf(number, sizeof(number), "%f", static_cast<double>(input.value.scalar[i]));
        if (i != 0)
            text += ',';
        text += number;
    }
    return text;
}

// A decimal type text as an int: beyond the int range it saturates.
int ParseType(const std::string& text)
{
    // Text without leading digits gives 0. The range checks below matter where long is wider than
    // int: there "5000000000" becomes INT_MAX instead of being cut to its low bits.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
} // namespace

// Returns the line without its '\n' and moves position past it. For "a\nb" the calls give "a" with
// position 2, then "b" with position 3; from there on they give an empty string and leave position
// at the end.
std::string ProceduralPreset_getLine(size_t& position, const std::string& text)
{
    if (position >= text.size())
    {
        position = text.size();
        return std::string();
    }
    const size_t end = text.find('\n', position);
    std::string line = text.substr(position, end == std::string::npos ? std::string::npos : end - position);
    position = end == std::string::npos ? text.size() : end + 1;
    return line;
}

// Clears the vector first, so SetPreset can reuse one for each attribute. The result is the number
// of values; 0 stands for a missing, malformed or empty attribute alike.
int ProceduralPreset_parseValues(std::vector<std::string>& values, const std::string& attribute, const std::string& line)
{
    values.clear();
    const size_t at = line.find(attribute);
    if (at == std::string::npos)
        return 0;
    const size_t rest = at + attribute.size();
    // At least one character must follow the '=' and the opening quote, which also keeps both
    // index reads inside the line.
    if (line.size() - rest <= 2 || line[rest] != '=' || line[rest + 1] != '"')
        return 0;
    std::string current;
    for (size_t i = rest + 2; i < line.size() && line[i] != '"'; ++i)
    {
        // A comma closes a value even when it is empty, so "1,,2" counts as three, while "1,2,"
        // counts as two because an empty tail is dropped below.
        if (line[i] == ',')
        {
            values.push_back(current);
            current.clear();
        }
        else
            current += line[i];
    }
    if (!current.empty())
        values.push_back(current);
    return static_cast<int>(values.size());
}

std::string ProceduralMaterial::GetPreset() const
{
    std::string text = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
    text += " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
    {
        // Held over the whole loop, so that all the values written belong to one state of the
        // inputs.
        Mutex::AutoLock lock(m_InputMutex);
        for (const SubstanceInput& input : m_Inputs)
        {
            // The fixed text takes 24 characters and two 32-bit numbers at most 11 each, 47 with
            // the terminator. A longer attribute name here needs a larger buffer.
            char numbers[48];
            std::snprintf(numbers, sizeof(numbers), "\" uid=\"%d\" type=\"%d\" value=\"", static_cast<int>(input.internalIdentifier),
                          input.internalType);
            text += " <presetinput identifier=\"";
            text.append(input.name.c_str(), input.name.size());
            text += numbers;
            text += ValueText(input);
            text += "\"/>\n";
        }
    }
    text += " </sbspreset>\n";
    text += "</sbspresets>\n";
    return text;
}

// Returns false just for a first line without the version text. After that, a line that doesn't
// fit the material is skipped by itself and the result is still true.
bool ProceduralMaterial::SetPreset(const std::string& preset)
{
    size_t position = 0;
    std::string line = ProceduralPreset_getLine(position, preset);
    if (line.find(kPresetVersion) == std::string::npos)
        return false;
    std::vector<std::string> values;
    while (position < preset.size() && line.find("/sbspreset") == std::string::npos)
    {
        line = ProceduralPreset_getLine(position, preset);
        if (line.find("presetinput") == std::string::npos)
            continue;
        if (ProceduralPreset_parseValues(values, "identifier", line) != 1)
            continue;
        const std::string name = values[0];
        if (name == "$normalformat" || name == "$outputsize")
            continue;
        int internalType = 0;
        {
            // The lock covers the lookup alone, and the type is copied out so that the pointer
            // isn't used after release. SetSubstanceVector takes the same mutex later.
            Mutex::AutoLock lock(m_InputMutex);
            const SubstanceInput* input = FindSubstanceInput(name);
            if (input == nullptr)
                continue;
            internalType = input->internalType;
        }
        if (ProceduralPreset_parseValues(values, "type", line) != 1)
            continue;
        const int type = ParseType(values[0]);
        // The type in the text must equal the material's own, so a value saved for another kind of
        // input isn't reinterpreted. Images have no numeric form to read.
        if (type != internalType || type == kSubstanceInputImage)
            continue;
        const int components = GetSubstanceInputComponentCount(type);
        if (components == 0 || ProceduralPreset_parseValues(values, "value", line) != components)
            continue;
        // Components the type lacks stay zero: "0.5,1" for a two-component input is passed on as
        // (0.5, 1, 0, 0).
        float vector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < components; ++i)
            vector[i] = static_cast<float>(std::atof(values[static_cast<size_t>(i)].c_str()));
        SetSubstanceVector(name, Vector4f{vector[0], vector[1], vector[2], vector[3]});
    }
    // Requested once, after every value has been handed over, rather than once per line.
    RebuildTextures();
    return true;
}

// The first texture in list order with this name wins; null means that none matched.
ProceduralTexture* ProceduralMaterial::GetGeneratedTexture(const std::string& name)
{
    for (const PPtr<ProceduralTexture>& reference : m_Textures)
    {
        const int id = reference.GetInstanceID();
        // Tested on the id, before the reference is turned into a pointer, so empty and
        // unavailable references are passed over unresolved.
        if (id == 0 || !IsObjectAvailable(id))
            continue;
        ProceduralTexture* texture = reference;
        if (texture != nullptr && name == texture->GetName())
            return texture;
    }
    return nullptr;
}
