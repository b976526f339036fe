#include "Runtime/GfxDevice/GLSLUtilities.h"

#include <cstring>

bool IsShaderParameterArray(const char* name, size_t nameLength, int reportedArraySize, bool* isArrayName)
{
    const bool arrayName = nameLength >= 4 && std::memcmp(name + nameLength - 3, "[0]", 3) == 0;
    if (isArrayName != nullptr)
        *isArrayName = arrayName;
    return reportedArraySize > 1 || arrayName;
}

namespace
{
bool IsDefineTerminator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where "#endif" and the one character after it end; never past the source.
size_t SkipEndif(const std::string& source, size_t endifPos)
{
    const size_t end = endifPos + 7;
    return end < source.size() ? end : source.size();
}
} // namespace

namespace glsl
{
std::string ExtractDefineBlock(const std::string& defineName, const std::string& source, std::string* remainder)
{
    const std::string opening = "#ifdef " + defineName;
    std::string result;
    if (remainder != nullptr)
        remainder->clear();
    bool extracted = false;
    size_t copiedUpTo = 0;
    size_t searchFrom = 0;
    for (;;)
    {
        const size_t start = source.find(opening, searchFrom);
        if (start == std::string::npos)
            break;
        const size_t bodyStart = start + opening.size();
        if (bodyStart >= source.size() || !IsDefineTerminator(source[bodyStart]))
        {
            searchFrom = start + 1;
            continue;
        }

        // The matching "#endif": nested "#if"s (and "#ifdef"s) open deeper levels.
        int depth = 1;
        size_t pos = bodyStart;
        size_t endif = std::string::npos;
        while (depth > 0)
        {
            const size_t nextEndif = source.find("#endif", pos);
            if (nextEndif == std::string::npos)
                break;
            const size_t nextIf = source.find("#if", pos);
            if (nextIf != std::string::npos && nextIf < nextEndif)
            {
                ++depth;
                pos = nextIf + 1;
                continue;
            }
            --depth;
            pos = nextEndif + 1;
            if (depth == 0)
                endif = nextEndif;
        }
        // An unterminated block is neither extracted nor removed.
        if (endif == std::string::npos)
            break;

        result.append(source, bodyStart, endif - bodyStart);
        // A block may start on the character skipped after the previous "#endif".
        if (remainder != nullptr && start > copiedUpTo)
            remainder->append(source, copiedUpTo, start - copiedUpTo);
        copiedUpTo = SkipEndif(source, endif);
        extracted = true;
        searchFrom = endif + 6;
    }
    if (remainder != nullptr)
    {
        if (!extracted)
            *remainder = source;
        else
            remainder->append(source, copiedUpTo, std::string::npos);
    }
    return result;
}
} // namespace glsl
