// Shader keywords: names that select one compiled variant of a shader
// program. A process-wide registry numbers them 0 to 127 (the built-in ones
// first, in a fixed order, so code may test their bits by number); a set of
// enabled keywords is 128 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kromel
{
class ShaderPassContext;
}

class ShaderKeywordSet
{
public:
    enum
    {
        kWordCount = 2,
        kMaxKeywords = 128
    };

    void Enable(int k) { m_Bits[k >> 6] |= uint64_t(1) << (k & 63); }
    void Disable(int k) { m_Bits[k >> 6] &= ~(uint64_t(1) << (k & 63)); }
    bool IsEnabled(int k) const { return (m_Bits[k >> 6] >> (k & 63)) & 1; }
    void Reset() { m_Bits[0] = m_Bits[1] = 0; }
    int Count() const { return __builtin_popcountll(m_Bits[0]) + __builtin_popcountll(m_Bits[1]); }
    uint64_t GetWord(int word) const { return m_Bits[word]; }
    bool operator==(const ShaderKeywordSet& o) const { return m_Bits[0] == o.m_Bits[0] && m_Bits[1] == o.m_Bits[1]; }
    bool operator!=(const ShaderKeywordSet& o) const { return !(*this == o); }

private:
    uint64_t m_Bits[kWordCount] = {0, 0};
};

namespace keywords
{
typedef int LocalKeyword;

// Creates the registry with the built-in keywords; the other operations do it
// when there is none.
void Initialize();
// The keyword's number, registering it when new. Past the limit the error is
// logged once and 127 is returned.
int Create(const char* name);
// The name of a number, or the empty text.
std::string GetKeywordName(int number);
// The number of registered keywords.
int GetKeywordCount();
// The count of 64-bit words in use (0, 1 or 2).
int GetKeywordWordCount();
// Parses a list separated by spaces, registering unknown names.
void StringToKeywordSet(const std::string& text, ShaderKeywordSet& set);
// The names of the enabled keywords, sorted in byte order.
void KeywordSetToKeywordNames(const ShaderKeywordSet& set, std::vector<std::string>& names);
void KeywordSetToString(const ShaderKeywordSet& set, std::string& text);
void KeywordNamesToString(const std::vector<std::string>& names, std::string& text);
// Frees the registry at shutdown; a later operation starts a new one.
void Cleanup();
} // namespace keywords

// Joins the names in their order by single spaces.
void KeywordSetToStringDontSort(const std::vector<std::string>& names, std::string& text);
