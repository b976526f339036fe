/*
 * Chooses, for each shader stage, the compiled variant that best fits the wanted keywords, and
 * remembers the choice. A Program owns its variants and scores them against the keywords; a
 * variant that fails to compile is marked so that later searches skip it. ShaderState holds one
 * counted program per stage and asks each for a match, starting over when one fails so that all
 * stages avoid the same keyword sets. When no usable combination remains, it hands out the default
 * shader's programs instead.
 */
#include "Runtime/Shaders/ShaderImpl/Program.h"

#include <climits>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Kromel
{
// ---- The variant cache ----

ProgramVariantCache::ProgramVariantCache() : m_Entries(nullptr), m_Capacity(32), m_Count(0), m_Mask(32 - 1)
{
    // Entries are zeroed raw memory, and a zero filled flag marks a free slot. The capacity must
    // stay a power of two, because the mask (31 for 32 slots) wraps the probe index.
    m_Entries = static_cast<Entry*>(ORVIK_MALLOC(kMemShader, sizeof(Entry) * m_Capacity));
    std::memset(static_cast<void*>(m_Entries), 0, sizeof(Entry) * m_Capacity);
}

ProgramVariantCache::~ProgramVariantCache()
{
    ORVIK_FREE(kMemShader, m_Entries);
}

void ProgramVariantCache::Insert(const ShaderKeywordSet& wanted, SubProgram* variant, const ShaderKeywordSet& used)
{
    // Kept at most a quarter full, so probes stay short and always end.
    if ((m_Count + 1) * 4 > m_Capacity)
        Grow();
    // Walks from the hashed slot to the next, wrapping at the end, until it meets the same key or
    // a free slot. An existing key is overwritten without raising the count. With 32 slots, the
    // insert that finds 8 entries present doubles the table first, since 9 * 4 exceeds 32.
    for (uint32_t i = Bucket(wanted.GetWord(0), wanted.GetWord(1));; i = (i + 1) & m_Mask)
    {
        Entry& e = m_Entries[i];
        if (e.filled && e.key == wanted)
        {
            e.variant = variant;
            e.used = used;
            return;
        }
        if (!e.filled)
        {
            e.key = wanted;
            e.used = used;
            e.variant = variant;
            e.filled = true;
            ++m_Count;
            return;
        }
    }
}

// Slots depend on the mask, so entries cannot be copied across in place; each is inserted anew.
// The count restarts at 0 because Insert counts them again, and the doubled table has room for all
// of them without growing once more.
void ProgramVariantCache::Grow()
{
    Entry* old = m_Entries;
    const uint32_t oldCapacity = m_Capacity;
    m_Capacity *= 2;
    m_Mask = m_Capacity - 1;
    m_Entries = static_cast<Entry*>(ORVIK_MALLOC(kMemShader, sizeof(Entry) * m_Capacity));
    std::memset(static_cast<void*>(m_Entries), 0, sizeof(Entry) * m_Capacity);
    m_Count = 0;
    for (uint32_t i = 0; i < oldCapacity; ++i)
        if (old[i].filled)
            Insert(old[i].key, old[i].variant, old[i].used);
    ORVIK_FREE(kMemShader, old);
}

// Keeps the capacity and forgets the entries. The variants are not destroyed, since the cache only
// points at them.
void ProgramVariantCache::Clear()
{
    std::memset(static_cast<void*>(m_Entries), 0, sizeof(Entry) * m_Capacity);
    m_Count = 0;
}

void AddUniqueKeywordSet(dynamic_array<ShaderKeywordSet>& list, const ShaderKeywordSet& set)
{
    for (const ShaderKeywordSet& present : list)
        if (present == set)
            return;
    list.push_back(set);
}

namespace
{
// Having no real device counts as the null renderer, under which unsupported variants are
// tolerated.
bool IsNullRenderer()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device == nullptr || device->GetRenderer() == kGfxRendererNull;
}

// A variant is handed to the device for destruction while there is one, and deleted directly only
// when none is left.
void DestroyVariant(SubProgram* variant)
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DestroySubProgram(variant);
    else
        ORVIK_DELETE(variant, kMemShader);
}

// Meaningful only after EnsureCompiled: before that, a missing GPU program may just mean the
// variant has not been compiled yet.
bool VariantFailed(const SubProgram* variant)
{
    const GpuProgram* program = variant->GetGpuProgram();
    return program == nullptr || !program->IsSupported();
}

bool InList(const dynamic_array<ShaderKeywordSet>& list, const ShaderKeywordSet& set)
{
    for (const ShaderKeywordSet& present : list)
        if (present == set)
            return true;
    return false;
}
} // namespace

// ---- Programs ----

Program::Program(int expectedVariants, ShaderType stage)
    : m_Variants(kMemShader), m_VariantKeywords(kMemShader), m_Stage(stage), m_Unsupported(kMemShader)
{
    if (expectedVariants > 0)
    {
        m_Variants.reserve(static_cast<size_t>(expectedVariants));
        m_VariantKeywords.reserve(static_cast<size_t>(expectedVariants));
    }
}

Program::~Program()
{
    for (SubProgram* variant : m_Variants)
        DestroyVariant(variant);
}

// Takes ownership of the variant, which may be destroyed before this returns. A null GPU program
// is accepted because matching compiles the variant later. The variant and keyword arrays grow
// together, as the same index must refer to the same variant in both.
void Program::AddSubProgram(SubProgram* variant)
{
    m_HasVariants = true;
    const GpuProgram* program = variant->GetGpuProgram();
    if (program == nullptr || program->IsSupported() || IsNullRenderer())
    {
        m_Variants.push_back(variant);
        m_VariantKeywords.push_back(variant->GetKeywords());
        return;
    }
    // The keywords are read from the variant, so they are recorded before it is destroyed.
    MarkVariantAsUnsupported(variant->GetKeywords());
    DestroyVariant(variant);
}

bool Program::IsSupported(const ::Shader*) const
{
    // False both when nothing was ever added and when every variant was rejected or removed.
    return m_HasVariants && !m_Variants.empty();
}

void Program::ComputeSupportsShadows()
{
    m_SupportsShadows = false;
    // One variant with any of bits 6 to 8 set in its first keyword word is enough: 0x40 counts,
    // 0x20 does not.
    for (const ShaderKeywordSet& keywords : m_VariantKeywords)
        if ((keywords.GetWord(0) & ((uint64_t(1) << 6) | (uint64_t(1) << 7) | (uint64_t(1) << 8))) != 0)
            m_SupportsShadows = true;
}

void Program::MarkVariantAsUnsupported(const ShaderKeywordSet& keywords)
{
    AddUniqueKeywordSet(m_Unsupported, keywords);
}

void Program::RemoveVariants(const dynamic_array<ShaderKeywordSet>& list)
{
    // Cache entries hold plain pointers to variants, so they must be gone before any variant is
    // destroyed.
    m_Cache.Clear();
    for (const ShaderKeywordSet& set : list)
    {
        size_t i = 0;
        while (i < m_Variants.size())
        {
            // The last element fills the gap in both arrays, and i stays put because the moved one
            // has not been tested. With sets A, B, A and A to remove, index 0 is checked twice and
            // only B remains.
            if (m_VariantKeywords[i] != set)
            {
                ++i;
                continue;
            }
            DestroyVariant(m_Variants[i]);
            m_Variants[i] = m_Variants.back();
            m_VariantKeywords[i] = m_VariantKeywords.back();
            m_Variants.pop_back();
            m_VariantKeywords.pop_back();
        }
    }
}

SubProgram* Program::FindBestMatchingSubProgram(const ShaderKeywordSet& wanted) const
{
    const size_t count = m_Variants.size();
    if (count == 0)
        return nullptr;
    // Only this many keyword words are compared, clamped to what a set holds. With 0, the first
    // variant not marked unsupported is taken.
    int words = GetSharedPassContext().keywordWordCount;
    if (words < 0)
        words = 0;
    if (words > ShaderKeywordSet::kWordCount)
        words = ShaderKeywordSet::kWordCount;
    const bool anyUnsupported = !m_Unsupported.empty();
    int bestScore = INT_MIN;
    SubProgram* best = nullptr;
    for (size_t k = 0; k < count; ++k)
    {
        const ShaderKeywordSet& keywords = m_VariantKeywords[k];
        if (anyUnsupported && InList(m_Unsupported, keywords))
            continue;
        if (words == 0)
            return m_Variants[k];
        int score = 0;
        for (int w = 0; w < words; ++w)
        {
            const uint64_t have = keywords.GetWord(w), want = wanted.GetWord(w);
            // Each shared keyword adds 1 and each one that was not wanted costs 16; a wanted
            // keyword the variant lacks costs nothing. For wanted A, B, C, a variant with A, B
            // scores 2, while one with A, B, C, D scores 3 - 16 = -13 and loses.
            score += __builtin_popcountll(have & want) - 16 * __builtin_popcountll(have & ~want);
        }
        // The strict comparison lets the earlier variant win a tie, so the order of adding
        // matters. Starting from INT_MIN lets a negative score still win.
        if (score > bestScore)
        {
            bestScore = score;
            best = m_Variants[k];
        }
    }
    return best;
}

// On success, used receives the chosen variant's own keywords, which can differ from the wanted
// ones. It equals wanted when no variant is found.
SubProgram* Program::MatchSubProgram(::Shader*, Pass*, const ShaderKeywordSet& wanted, ShaderKeywordSet& used, ShaderSnippetResult& result)
{
    result = kShaderSnippetSuccess;
    used = wanted;
    if (m_GpuProgramID == -1 && m_Variants.empty())
        return nullptr;
    SubProgram* best = FindBestMatchingSubProgram(wanted);
    if (best != nullptr)
    {
        used = best->GetKeywords();
        best->EnsureCompiled();
        if (VariantFailed(best) && !IsNullRenderer())
        {
            // Marking the variant's own set makes the next search skip it. A failure is returned
            // without being cached, so a later lookup cannot be answered with it.
            MarkVariantAsUnsupported(wanted);
            MarkVariantAsUnsupported(used);
            m_HasVariants = true;
            result = kShaderSnippetFailed;
            return best;
        }
    }
    // A null result is cached as well, which spares a repeated search for a set that nothing
    // matches.
    m_Cache.Insert(wanted, best, used);
    return best;
}
} // namespace Kromel

// ---- The program half of a pass's render state ----

namespace Kromel
{
void ShaderState::SetProgram(ShaderType stage, Program* program, const ::Shader* shader)
{
    if (program == nullptr || stage <= kShaderNone || stage >= kShaderTypeCount)
        return;
    // An unsupported program is not stored; the flag alone makes FindSubProgramsToUse turn to the
    // error shader.
    if (!program->IsSupported(shader))
    {
        hasUnsupportedProgram = true;
        return;
    }
    // Sets this stage rejected are collected so that RemoveUnsupportedPrograms can drop them from
    // the other stages too. Repeats do no harm there.
    for (const ShaderKeywordSet& set : program->GetUnsupportedVariants())
        unsupportedVariants.push_back(set);
    if (programs[stage] != nullptr)
        programs[stage]->Release();
    program->Retain();
    programs[stage] = program;
    program->ComputeSupportsShadows();
}

void ShaderState::RemoveUnsupportedPrograms(const ::Shader* shader)
{
    if (unsupportedVariants.empty())
        return;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = programs[stage];
        if (program == nullptr)
            continue;
        // Every stage loses the same keyword sets, so one stage cannot pick a combination that
        // another has lost. A program left with no variants flags the whole state.
        program->RemoveVariants(unsupportedVariants);
        if (!program->IsSupported(shader))
            hasUnsupportedProgram = true;
    }
}

bool ShaderState::GetSupportsFullForwardShadows() const
{
    for (const Program* program : programs)
        if (program != nullptr && program->SupportsShadows())
            return true;
    return false;
}

void ShaderState::ReleasePrograms()
{
    for (Program*& program : programs)
    {
        if (program != nullptr)
            program->Release();
        // Clearing the slot makes a second call harmless.
        program = nullptr;
    }
}

void ShaderState::FindSubProgramsToUse(::Shader* shader, Pass* pass, SubProgram* out[kShaderTypeCount], const ShaderPassContext& context)
{
    const ShaderKeywordSet wanted = context.keywords;
    // The usual case: every stage's variant is cached for the wanted set and
    // nothing calls for the error shader's programs.
    if (!hasUnsupportedProgram)
    {
        bool cached = true;
        for (int stage = 0; stage < kShaderTypeCount && cached; ++stage)
        {
            out[stage] = nullptr;
            if (const Program* program = programs[stage])
            {
                ShaderKeywordSet used;
                cached = program->GetCache().Find(wanted, out[stage], used);
            }
        }
        // A fragment variant without a vertex variant is not taken here, because the slow path has
        // to look at its kind first.
        if (cached && (out[kShaderVertex] != nullptr || out[kShaderFragment] == nullptr))
            return;
    }
    int failures = 0;
    bool retried = false, useErrorShader = false;
    // The cached attempt may have filled some slots before it missed.
    for (int i = 0; i < kShaderTypeCount; ++i)
        out[i] = nullptr;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = programs[stage];
        if (program == nullptr)
        {
            out[stage] = nullptr;
            continue;
        }
        ShaderKeywordSet used;
        ShaderSnippetResult result;
        out[stage] = program->GetMatchingSubProgram(shader, pass, wanted, used, result);
        if (result != kShaderSnippetFailed)
            continue;
        // The failed sets are marked in all programs, not only in the one that failed, so that the
        // stages fall back together.
        for (Program* each : programs)
        {
            if (each == nullptr)
                continue;
            each->MarkVariantAsUnsupported(wanted);
            each->MarkVariantAsUnsupported(used);
        }
        for (int i = 0; i < kShaderTypeCount; ++i)
            out[i] = nullptr;
        ++failures;
        retried = true;
        // Nine failures each lead to a restart; the tenth settles on the error shader, which
        // bounds the loop.
        if (failures < 10)
        {
            // The failed variant is now skipped: start again from the first
            // stage (the loop's increment makes this 0).
            stage = -1;
            continue;
        }
        useErrorShader = true;
    }
    // The programs' lists are merged and the affected variants removed from every stage. This can
    // leave a program empty and set hasUnsupportedProgram, so that flag is tested only afterwards.
    if (retried)
    {
        for (Program* program : programs)
            if (program != nullptr)
                for (const ShaderKeywordSet& set : program->GetUnsupportedVariants())
                    AddUniqueKeywordSet(unsupportedVariants, set);
        RemoveUnsupportedPrograms(shader);
    }
    // A program left unsupported keeps drawing the error shader's programs
    // (not only on the application that found it) until the shader is moved
    // to the default one.
    if (hasUnsupportedProgram)
        useErrorShader = true;
    if (out[kShaderVertex] == nullptr && out[kShaderFragment] != nullptr)
    {
        out[kShaderFragment]->EnsureCompiled();
        const GpuProgram* fragment = out[kShaderFragment]->GetGpuProgram();
        if (fragment != nullptr && fragment->GetKind() == 2)
            useErrorShader = true;
    }
    if (!useErrorShader)
        return;
    // Ordinary variants must not be mixed with the error shader's, so a stage its pass does not
    // cover stays null.
    for (int i = 0; i < kShaderTypeCount; ++i)
        out[i] = nullptr;
    IntShader* errorShader = ::Shader::GetDefaultRuntimeShader();
    if (errorShader != nullptr && errorShader->GetSubShaderCount() > 0 && errorShader->GetActiveSubShader().GetPassCount() > 0)
    {
        Pass* errorPass = errorShader->GetActiveSubShader().GetPass(0);
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            Program* program = errorPass->GetState().programs[stage];
            if (program == nullptr || program->GetVariantCount() == 0)
                continue;
            // The first variant is taken whatever the keywords, so no further matching can fail
            // here.
            out[stage] = program->GetVariant(0);
            out[stage]->EnsureCompiled();
        }
    }
    // Without a default shader all slots remain null, and ApplyShaderState then applies the
    // fixed-function state.
    if (errorShader == nullptr)
        ::Shader::LogNoDefaultShaderOnce();
    if (retried)
        ::Shader::MarkShaderStateNotSupported(shader);
    else
        ::Shader::MarkShaderHasErrors(shader);
}
} // namespace Kromel
