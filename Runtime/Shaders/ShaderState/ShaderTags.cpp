/*
 * Keeps tag texts in an ordered map from text to id; lookup by text is a tree search, while lookup
 * by id scans the whole map.
 */
#include "Runtime/Shaders/ShaderState/ShaderTags.h"

#include <map>
#include <strings.h>

#include "Runtime/Allocator/STLAllocator.h"

namespace Kromel
{
namespace
{
struct TagTextLess
{
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

typedef std::map<std::string, int, TagTextLess, stl_allocator<std::pair<const std::string, int>, kMemShaderId>> TagMap;

TagMap& GetTagMap()
{
    static TagMap s_ShaderTagIDs;
    return s_ShaderTagIDs;
}
} // namespace

int GetShaderTagID(const std::string& text)
{
    TagMap& map = GetTagMap();
    TagMap::const_iterator found = map.find(text);
    if (found != map.end())
        return found->second;
    // The size before insertion is the next free id, which works because entries are never removed
    // singly. After "Opaque" gets 0, "opaque" also returns 0.
    const int id = static_cast<int>(map.size());
    map.insert(std::make_pair(text, id));
    return id;
}

std::string GetShaderTagName(int id)
{
    for (const auto& entry : GetTagMap())
    {
        if (entry.second == id)
            return entry.first;
    }
    return "<unknown tag>";
}

// Ids handed out earlier must not be used afterwards, since new texts take the same numbers.
void ClearShaderTags()
{
    GetTagMap().clear();
}
} // namespace Kromel
