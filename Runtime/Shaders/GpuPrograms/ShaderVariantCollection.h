// Class 200: a list of shader variants (shader, pass light mode, keyword set)
// to prepare ahead of their first use. Warming a collection applies each
// listed variant once and draws one zero-area triangle with it, so that the
// device builds the variant's programs at a chosen time rather than at the
// first real draw. WarmupAllShaders does the same for every program variant
// of every loaded shader.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"

class Shader;

class ShaderVariantCollection : public NamedObject
{
public:
    struct VariantInfo
    {
        ShaderKeywordSet keywords;
        int passType = 0;

        // By pass type (signed), then the keyword set as an unsigned 128-bit
        // number, high word first.
        bool operator<(const VariantInfo& o) const
        {
            if (passType != o.passType)
                return passType < o.passType;
            if (keywords.GetWord(1) != o.keywords.GetWord(1))
                return keywords.GetWord(1) < o.keywords.GetWord(1);
            return keywords.GetWord(0) < o.keywords.GetWord(0);
        }
        static const char* GetTypeString() { return "VariantInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    // The variants of one shader; a set sorts them by the keyword numbers of
    // this run, whatever order they were stored in.
    struct ShaderInfo
    {
        std::set<VariantInfo, std::less<VariantInfo>, stl_allocator<VariantInfo, kMemShaderId>> variants;
        static const char* GetTypeString() { return "ShaderInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    typedef std::map<PPtr<Shader>, ShaderInfo, std::less<PPtr<Shader>>,
                     stl_allocator<std::pair<const PPtr<Shader>, ShaderInfo>, kMemShaderId>>
        Shaders;

    ShaderVariantCollection(MemLabelId label, ObjectCreationMode mode);
    ~ShaderVariantCollection() override;

    int GetClassIDVirtualInternal() const override { return CLASS_ShaderVariantCollection; }
    static int GetClassIDStatic() { return CLASS_ShaderVariantCollection; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    // A null shader or a pass type outside 0..11 is refused (false).
    bool AddVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords);
    bool RemoveVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords);
    bool ContainsVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords) const;
    // The keyword names are converted (and new ones registered) first.
    bool AddVariant(Shader* shader, int passType, MonoArray* keywordNames);
    bool RemoveVariant(Shader* shader, int passType, MonoArray* keywordNames);
    bool ContainsVariant(Shader* shader, int passType, MonoArray* keywordNames) const;
    void ClearVariants();
    int GetVariantCount() const;

    // Applies and draws every listed variant once per change of the list.
    void WarmupShaders();
    bool IsWarmedUp() const { return m_WarmedUp; }
    const Shaders& GetShaders() const { return m_Shaders; }

private:
    Shaders m_Shaders;
    bool m_WarmedUp = false;
};

// Applies and draws every program variant of every loaded shader once, then
// logs "Shader warmup: <shaders> shaders <combinations> combinations <s>s".
void WarmupAllShaders();

// Names trimmed of spaces and tabs, each non-empty one registered and set.
ShaderKeywordSet KeywordNamesToMask(const std::vector<std::string>& names);
// The same for a managed array of strings; null or empty gives the empty set.
ShaderKeywordSet ScriptingKeywordNamesToMask(MonoArray* names);

// A new collection with an instance ID, reset and awake, hide flags 61.
ShaderVariantCollection* CreateShaderVariantCollection();
