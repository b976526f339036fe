// A program of one stage of a pass: the compiled variants of one program
// snippet, one per keyword combination it was compiled for. Applying a pass
// picks the variant that best matches the enabled keywords (cached per wanted
// set); variants the device cannot run are marked and removed, and matching
// falls to the next best. Reference-counted: passes copied into a fallback
// share their programs.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/ThreadSharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;

namespace Kromel
{
class Pass;
class SubProgram;

enum ShaderSnippetResult
{
    kShaderSnippetSuccess = 0,
    kShaderSnippetFailed = 1
};

// The variant cache: open addressing over the wanted keyword set (the hash
// takes the first word, keys compare both), 32 buckets to start.
class ProgramVariantCache
{
public:
    ProgramVariantCache();
    ~ProgramVariantCache();
    ProgramVariantCache(const ProgramVariantCache&) = delete;
    ProgramVariantCache& operator=(const ProgramVariantCache&) = delete;

    // True with the cached variant (which may be null) and the keywords it
    // was compiled with (the wanted ones for none) when the set is cached.
    bool Find(const ShaderKeywordSet& wanted, SubProgram*& variant, ShaderKeywordSet& used) const
    {
        const uint32_t mask = m_Capacity - 1;
        for (uint32_t i = Bucket(wanted);; i = (i + 1) & mask)
        {
            const Entry& e = m_Entries[i];
            if (!e.filled)
                return false;
            if (e.key == wanted)
            {
                variant = e.variant;
                used = e.used;
                return true;
            }
        }
    }
    void Insert(const ShaderKeywordSet& wanted, SubProgram* variant, const ShaderKeywordSet& used);
    void Clear();
    size_t GetCount() const { return m_Count; }

    static uint64_t Hash(uint64_t w)
    {
        uint64_t h = w + (w << 12) + 0x7ED55D16u;
        h = (h ^ 0xC761C23Cu) ^ (h >> 19);
        h = h + (h << 5) + 0x165667B1u;
        return h;
    }
    // The hash's low bits barely change with keyword numbers above 19: the
    // bucket takes the top bits of a multiplicative spread of it.
    uint32_t Bucket(const ShaderKeywordSet& wanted) const
    {
        return static_cast<uint32_t>((Hash(wanted.GetWord(0)) * 0x9E3779B97F4A7C15ull) >> m_Shift);
    }

private:
    struct Entry
    {
        ShaderKeywordSet key;
        ShaderKeywordSet used;
        SubProgram* variant;
        bool filled;
    };
    void Grow();

    Entry* m_Entries;
    uint32_t m_Capacity;
    uint32_t m_Count;
    // 64 - log2(capacity).
    uint32_t m_Shift;
};

class Program : public ThreadSharedObject
{
public:
    Program(int expectedVariants, ShaderType stage);
    ~Program() override;

    void Retain() const { AddRef(); }
    void Release() const { ThreadSharedObject::Release(kMemShader); }

    // Takes a parsed variant: kept unless its device program reports itself
    // unsupported (then its keywords are marked and it is deleted).
    void AddSubProgram(SubProgram* variant);
    // Has variants and at least one is left.
    bool IsSupported(const ::Shader* shader) const;
    void ComputeSupportsShadows();
    bool SupportsShadows() const { return m_SupportsShadows; }
    void MarkVariantAsUnsupported(const ShaderKeywordSet& keywords);
    // Deletes (through the device) every variant whose keywords are in the list.
    void RemoveVariants(const dynamic_array<ShaderKeywordSet>& list);
    // The best-scoring variant not marked unsupported; null when none.
    SubProgram* FindBestMatchingSubProgram(const ShaderKeywordSet& wanted) const;
    // The cached or best variant for the wanted set, compiled; a variant that
    // fails marks both sets and comes back uncached with a failed result.
    // A cached set is answered here; the rest goes to the matching.
    SubProgram* GetMatchingSubProgram(::Shader* shader, Pass* pass, const ShaderKeywordSet& wanted, ShaderKeywordSet& used,
                                      ShaderSnippetResult& result)
    {
        SubProgram* cached;
        if (m_Cache.Find(wanted, cached, used))
        {
            result = kShaderSnippetSuccess;
            return cached;
        }
        return MatchSubProgram(shader, pass, wanted, used, result);
    }

    void SetGpuProgramID(int id) { m_GpuProgramID = id; }
    int GetGpuProgramID() const { return m_GpuProgramID; }
    ShaderType GetStage() const { return m_Stage; }
    size_t GetVariantCount() const { return m_Variants.size(); }
    SubProgram* GetVariant(size_t i) const { return m_Variants[i]; }
    const ShaderKeywordSet& GetVariantKeywords(size_t i) const { return m_VariantKeywords[i]; }
    const dynamic_array<ShaderKeywordSet>& GetUnsupportedVariants() const { return m_Unsupported; }
    bool HasVariants() const { return m_HasVariants; }
    const ProgramVariantCache& GetCache() const { return m_Cache; }

private:
    SubProgram* MatchSubProgram(::Shader* shader, Pass* pass, const ShaderKeywordSet& wanted, ShaderKeywordSet& used,
                                ShaderSnippetResult& result);

    dynamic_array<SubProgram*> m_Variants;
    dynamic_array<ShaderKeywordSet> m_VariantKeywords;
    ProgramVariantCache m_Cache;
    int m_GpuProgramID = -1;
    ShaderType m_Stage;
    dynamic_array<ShaderKeywordSet> m_Unsupported;
    bool m_HasVariants = false;
    bool m_SupportsShadows = false;
};

// Adds the set to the list unless present.
void AddUniqueKeywordSet(dynamic_array<ShaderKeywordSet>& list, const ShaderKeywordSet& set);
} // namespace Kromel
