/*
 * Numbers keyword names in their order of registration and converts between text and bit sets.
 * Create finds a name in one process-wide map or registers it there, and parsing a text goes
 * through Create, so it can grow the registry. Each registration also writes the count of 64-bit
 * words in use to the shared pass context, and the conversion back to names scans only those
 * words. The map holds heap copies of the names, which live until Cleanup.
 */
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

namespace keywords
{
namespace
{
// Compares characters, not addresses, so a lookup works with a pointer into any caller's buffer,
// and a walk over the map runs in byte order of the names.
struct smaller_cstring
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<const char*, int, smaller_cstring, stl_allocator<std::pair<const char* const, int>, kMemShaderId>> KeywordMap;
typedef std::set<std::string, std::less<std::string>, stl_allocator<std::string, kMemShaderId>> LoggedMessages;

KeywordMap* s_KeywordMap = nullptr;
int s_WordCount = 0;

// The position is the number: SPOT is 0, POINT is 3 and LOD_FADE_CROSSFADE is 27, so a name put in
// the middle shifts all later ones. Register does not look for duplicates, so a name must stand
// here only once.
const char* const kBuiltinKeywords[] = {"SPOT",
                                        "DIRECTIONAL",
                                        "DIRECTIONAL_COOKIE",
                                        "POINT",
                                        "POINT_COOKIE",
                                        "SHADOWS_OFF",
                                        "SHADOWS_DEPTH",
                                        "SHADOWS_SCREEN",
                                        "SHADOWS_CUBE",
                                        "SHADOWS_SOFT",
                                        "SHADOWS_SPLIT_SPHERES",
                                        "SHADOWS_NATIVE",
                                        "SHADOWS_SINGLE_CASCADE",
                                        "LIGHTMAP_OFF",
                                        "LIGHTMAP_ON",
                                        "DIRLIGHTMAP_OFF",
                                        "DIRLIGHTMAP_COMBINED",
                                        "DIRLIGHTMAP_SEPARATE",
                                        "DYNAMICLIGHTMAP_OFF",
                                        "DYNAMICLIGHTMAP_ON",
                                        "FOG_LINEAR",
                                        "FOG_EXP",
                                        "FOG_EXP2",
                                        "VERTEXLIGHT_ON",
                                        "SOFTPARTICLES_ON",
                                        "ORVIK_HDR_ON",
                                        "LOD_FADE_PERCENTAGE",
                                        "LOD_FADE_CROSSFADE"};

// Cleanup does not empty this set, so a message logged before it stays suppressed afterwards.
LoggedMessages& GetLoggedMessages()
{
    static LoggedMessages s_Logged;
    return s_Logged;
}

void SetWordCount(int count)
{
    s_WordCount = count;
    Kromel::GetSharedPassContext().keywordWordCount = count;
}

// The map's size before the insert becomes the number, which keeps the numbers dense. The caller
// must have made sure that the name is new and that there is room.
int Register(const char* name)
{
    const int number = static_cast<int>(s_KeywordMap->size());
    const size_t length = std::strlen(name) + 1;
    // The map stores only the pointer, and the name may lie in a buffer that is soon reused, as in
    // StringToKeywordSet, so the key needs a copy that lives as long as the map.
    char* copy = static_cast<char*>(ORVIK_MALLOC(kMemShader, length));
    std::memcpy(copy, name, length);
    s_KeywordMap->insert(std::make_pair(static_cast<const char*>(copy), number));
    // Numbers 0 to 63 give one word, 64 to 127 give two.
    SetWordCount(number / 64 + 1);
    return number;
}

KeywordMap& GetMap()
{
    if (s_KeywordMap == nullptr)
        Initialize();
    return *s_KeywordMap;
}
} // namespace

void Initialize()
{
    if (s_KeywordMap != nullptr)
        return;
    // Assigned before the loop, because Register reaches the map through this pointer.
    s_KeywordMap = ORVIK_NEW(KeywordMap, kMemShader)();
    for (const char* name : kBuiltinKeywords)
        Register(name);
}

int Create(const char* name)
{
    KeywordMap& map = GetMap();
    KeywordMap::const_iterator found = map.find(name);
    if (found != map.end())
        return found->second;
    if (map.size() < static_cast<size_t>(ShaderKeywordSet::kMaxKeywords))
        return Register(name);

    std::string message =
        Format("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou will have to delete some "
               "shaders or make them use less keywords.\nKeywords used in project now:",
               static_cast<int>(ShaderKeywordSet::kMaxKeywords), name);
    for (KeywordMap::const_iterator it = map.begin(); it != map.end(); ++it)
    {
        message += ' ';
        message += it->first;
    }
    // The message contains the refused name, so each refused name gets its own log entry, and
    // repeated requests for it stay silent.
    if (GetLoggedMessages().insert(message).second)
        ErrorString(message);
    return ShaderKeywordSet::kMaxKeywords - 1;
}

std::string GetKeywordName(int number)
{
    const KeywordMap& map = GetMap();
    // The map is ordered by name, so finding a number takes a walk over the entries.
    for (KeywordMap::const_iterator it = map.begin(); it != map.end(); ++it)
    {
        if (it->second == number)
            return it->first;
    }
    return std::string();
}

int GetKeywordCount()
{
    return static_cast<int>(GetMap().size());
}

int GetKeywordWordCount()
{
    return s_WordCount;
}

void StringToKeywordSet(const std::string& text, ShaderKeywordSet& set)
{
    set.Reset();
    // Short pieces are copied on the stack, long ones to the heap.
    char small[128];
    std::string large;
    size_t start = 0;
    // For "SPOT POINT" the pieces are 0 to 4 and 5 to 10; start then becomes 11, past the size of
    // 10, and the loop ends. Doubled, leading or trailing spaces give pieces of length 0, which
    // are skipped.
    while (start <= text.size())
    {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t length = end - start;
        if (length > 0)
        {
            const char* piece;
            // At most 127 characters fit, as the terminating zero needs the last place.
            if (length < sizeof(small))
            {
                std::memcpy(small, text.data() + start, length);
                small[length] = '\0';
                piece = small;
            }
            else
            {
                large.assign(text, start, length);
                piece = large.c_str();
            }
            set.Enable(Create(piece));
        }
        start = end + 1;
    }
}

void KeywordSetToKeywordNames(const ShaderKeywordSet& set, std::vector<std::string>& names)
{
    names.clear();
    // Called for its effect: it creates the registry when there is none, so that the word count
    // read next is set.
    GetMap();
    const int words = s_WordCount;
    int enabled = 0;
    for (int w = 0; w < words; ++w)
        enabled += __builtin_popcountll(set.GetWord(w));
    names.reserve(enabled);
    for (int k = 0; k < words * 64; ++k)
    {
        if (set.IsEnabled(k))
            names.push_back(GetKeywordName(k));
    }
    std::sort(names.begin(), names.end());
}

void KeywordSetToString(const ShaderKeywordSet& set, std::string& text)
{
    std::vector<std::string> names;
    KeywordSetToKeywordNames(set, names);
    KeywordSetToStringDontSort(names, text);
}

void KeywordNamesToString(const std::vector<std::string>& names, std::string& text)
{
    std::vector<std::string> sorted(names);
    std::sort(sorted.begin(), sorted.end());
    KeywordSetToStringDontSort(sorted, text);
}

void Cleanup()
{
    if (s_KeywordMap == nullptr)
        return;
    // The map does not free the characters its keys point to, so they go first, while the entries
    // can still be walked. Neither the walk nor the deletion compares keys.
    for (KeywordMap::iterator it = s_KeywordMap->begin(); it != s_KeywordMap->end(); ++it)
        ORVIK_FREE(kMemShader, const_cast<char*>(it->first));
    ORVIK_DELETE(s_KeywordMap, kMemShader);
    s_KeywordMap = nullptr;
}
} // namespace keywords

void KeywordSetToStringDontSort(const std::vector<std::string>& names, std::string& text)
{
    text.clear();
    // With no names, the size() - 1 below would wrap round to the largest size_t.
    if (names.empty())
        return;
    // One space fewer than there are names: FOG_EXP and SPOT need 1 + 7 + 4 = 12 characters.
    size_t size = names.size() - 1;
    for (const std::string& name : names)
        size += name.size();
    text.reserve(size);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i != 0)
            text += ' ';
        text += names[i];
    }
}
