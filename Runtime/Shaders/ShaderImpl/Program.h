// A program of one stage of a pass: the compiled variants of one program
// snippet, one per keyword combination it was compiled for. Applying a pass
// picks the variant that best matches the enabled keywords (cached per wanted
// set); variants the device cannot run are marked and removed, and matching
// falls to the next best. Reference-counted: passes copied into a fallback
// share their programs.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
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

// The variant cache: open addressing over the wanted keyword set (hashed and
// compared by both words), 32 buckets to start, kept at most a quarter full
// so that nearly every lookup ends at its first bucket.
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
        const uint64_t w0 = wanted.GetWord(0);
        const uint64_t w1 = wanted.GetWord(1);
        for (uint32_t i = Bucket(w0, w1);; i = (i + 1) & m_Mask)
        {
            const Entry& e = m_Entries[i];
            // One test for the usual hit: both words equal in a filled entry
            // (an empty entry's key is zero, like the empty set's).
            const bool same = ((e.key.GetWord(0) ^ w0) | (e.key.GetWord(1) ^ w1)) == 0;
            if (same & e.filled)
            {
                variant = e.variant;
                used = e.used;
                return true;
            }
            if (!e.filled)
                return false;
        }
    }
    void Insert(const ShaderKeywordSet& wanted, SubProgram* variant, const ShaderKeywordSet& used);
    void Clear();
    size_t GetCount() const { return m_Count; }

    // The bucket of a set: both words folded together (sets that differ
    // only in keywords 64 and up must not share one chain) and spread by a
    // multiplication, the bucket taken from the product's middle bits.
    uint32_t Bucket(uint64_t w0, uint64_t w1) const
    {
        uint64_t h = w0 ^ ((w1 << 31) | (w1 >> 33));
        h ^= h >> 32;
        return static_cast<uint32_t>((h * 0x9E3779B97F4A7C15ull) >> 32) & m_Mask;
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
    // capacity - 1.
    uint32_t m_Mask;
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
