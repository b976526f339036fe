/*
 * Keeps, per shader, a set of pass type and keyword combinations, and draws with them ahead of
 * time so that the driver's first-use work does not fall into normal rendering. Scripts' keyword
 * names are turned into keyword sets, under which variants are added, removed and looked up; a
 * successful edit clears the warmed-up flag. WarmupShaders draws the listed variants, while
 * WarmupAllShaders ignores collections and goes through the loaded shaders' programs. Both draw
 * one invisible triangle through the shared pass context, whose keywords they replace for each
 * variant and put back afterwards.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

template <class TransferFunction> void ShaderVariantCollection::VariantInfo::Transfer(TransferFunction& transfer)
{
    std::string names;
    // Keywords are stored as text, so the asset does not depend on the bit layout of
    // ShaderKeywordSet. Writing fills the string before the transfer, and reading converts it back
    // after.
    if constexpr (TransferFunction::IsWriting())
        keywords::KeywordSetToString(keywords, names);
    transfer.Transfer(names, "keywords");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Emptied first, so that no keyword the object held before the read is left in the result.
        keywords.Reset();
        keywords::StringToKeywordSet(names, keywords);
    }
    transfer.Transfer(passType, "passType");
}

template <class TransferFunction> void ShaderVariantCollection::ShaderInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(variants, "variants");
}

ShaderVariantCollection::ShaderVariantCollection(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

ShaderVariantCollection::~ShaderVariantCollection() {}

template <class TransferFunction> void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Shaders, "m_Shaders");
}

IMPLEMENT_OBJECT_SERIALIZE(ShaderVariantCollection)

namespace
{
bool IsValidVariantTarget(const Shader* shader, int passType)
{
    // The casts cover both ends of the range with one comparison: -1 becomes 4294967295 and fails,
    // as does kPassTypeCount itself.
    return shader != nullptr && static_cast<unsigned>(passType) < static_cast<unsigned>(Kromel::kPassTypeCount);
}

ShaderVariantCollection::VariantInfo MakeVariant(int passType, const ShaderKeywordSet& keywords)
{
    ShaderVariantCollection::VariantInfo variant;
    variant.passType = passType;
    variant.keywords = keywords;
    return variant;
}
} // namespace

bool ShaderVariantCollection::AddVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords)
{
    if (!IsValidVariantTarget(shader, passType))
        return false;
    // Creates the shader's entry when it has none yet. The key is made from the instance ID, so it
    // does not depend on the shader's address.
    ShaderInfo& info = m_Shaders[PPtr<Shader>(shader->GetInstanceID())];
    // A combination already in the set is not added again; the result is false and the collection
    // still counts as warmed up.
    if (!info.variants.insert(MakeVariant(passType, keywords)).second)
        return false;
    m_WarmedUp = false;
    return true;
}

bool ShaderVariantCollection::RemoveVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords)
{
    if (!IsValidVariantTarget(shader, passType))
        return false;
    // Uses find, because the subscript operator would add an empty entry for a shader that was
    // never listed. An entry stays in the map after its last variant is removed; it then adds
    // nothing to the count or the warm-up.
    Shaders::iterator found = m_Shaders.find(PPtr<Shader>(shader->GetInstanceID()));
    if (found == m_Shaders.end() || found->second.variants.erase(MakeVariant(passType, keywords)) == 0)
        return false;
    m_WarmedUp = false;
    return true;
}

bool ShaderVariantCollection::ContainsVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords) const
{
    if (!IsValidVariantTarget(shader, passType))
        return false;
    Shaders::const_iterator found = m_Shaders.find(PPtr<Shader>(shader->GetInstanceID()));
    return found != m_Shaders.end() && found->second.variants.count(MakeVariant(passType, keywords)) != 0;
}

bool ShaderVariantCollection::AddVariant(Shader* shader, int passType, MonoArray* keywordNames)
{
    // The names are converted before the shader and pass type are checked, so each non-blank name
    // goes through keywords::Create even if the call then returns false. The same holds for the
    // removal and lookup overloads.
    const ShaderKeywordSet keywords = ScriptingKeywordNamesToMask(keywordNames);
    return AddVariant(shader, passType, keywords);
}

bool ShaderVariantCollection::RemoveVariant(Shader* shader, int passType, MonoArray* keywordNames)
{
    const ShaderKeywordSet keywords = ScriptingKeywordNamesToMask(keywordNames);
    return RemoveVariant(shader, passType, keywords);
}

bool ShaderVariantCollection::ContainsVariant(Shader* shader, int passType, MonoArray* keywordNames) const
{
    const ShaderKeywordSet keywords = ScriptingKeywordNamesToMask(keywordNames);
    return ContainsVariant(shader, passType, keywords);
}

void ShaderVariantCollection::ClearVariants()
{
    m_Shaders.clear();
    m_WarmedUp = false;
}

int ShaderVariantCollection::GetVariantCount() const
{
    // The same pass type and keywords listed under two shaders count twice: shaders with 3 and 1
    // variants give 4.
    size_t count = 0;
    for (const Shaders::value_type& entry : m_Shaders)
        count += entry.second.variants.size();
    return static_cast<int>(count);
}

ShaderKeywordSet KeywordNamesToMask(const std::vector<std::string>& names)
{
    ShaderKeywordSet set;
    for (const std::string& name : names)
    {
        // Spaces and tabs around a name are dropped, so " FOG " and "FOG" mean the same keyword,
        // and a blank name adds nothing. Order does not matter, as the result is a set.
        const std::string trimmed = Trim(name, " \t");
        if (!trimmed.empty())
            set.Enable(keywords::Create(trimmed.c_str()));
    }
    return set;
}

ShaderKeywordSet ScriptingKeywordNamesToMask(MonoArray* names)
{
    std::vector<std::string> texts;
    // A null array counts as empty and gives the empty set. A null element becomes an empty
    // string, which KeywordNamesToMask skips.
    const int count = names != nullptr ? Scripting::GetArrayLength(names) : 0;
    for (int i = 0; i < count; ++i)
    {
        MonoObject* element = Scripting::GetScriptingArrayObjectElementNoRefImpl(names, i);
        texts.push_back(element != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(element)) : std::string());
    }
    return KeywordNamesToMask(texts);
}

// ---- Warm-up ----

namespace
{
// Vertex, normal, colour, texcoord, texcoord1 and tangent: 60 bytes a vertex.
const uint32_t kWarmupChannelMask = 159;
// Has to agree with the channel mask above: the mask selects the format that describes the
// vertices, and this is the stride at which they are laid out. A channel added to one needs its
// bytes in the other. Three vertices take 180 bytes.
const uint32_t kWarmupVertexSize = 60;
const uint32_t kWarmupVertexCount = 3;

// One zero-area triangle in the device's dynamic buffer, drawn once per
// applied variant.
class WarmupGeometry
{
public:
    // Fills the chunk once, and Draw then reuses it for every variant. If no chunk is available
    // m_Valid stays false, and callers must test IsValid before drawing.
    explicit WarmupGeometry(GfxDevice& device) : m_VBO(device.GetDynamicVBO())
    {
        void* vertices = nullptr;
        if (!m_VBO.GetChunk(kWarmupVertexSize, kWarmupVertexCount, 0, kPrimitiveTriangleStrip, &vertices, nullptr))
            return;
        // All-zero vertices share one position, so the triangle covers no pixels while the draw
        // call is still issued.
        if (vertices != nullptr)
            std::memset(vertices, 0, kWarmupVertexSize * kWarmupVertexCount);
        m_VBO.ReleaseChunk(kWarmupVertexCount, 0);
        m_Format = GetMeshVertexFormatManager().GetDefault(kWarmupChannelMask);
        m_Valid = true;
    }
    bool IsValid() const { return m_Valid; }
    void Draw(const ChannelAssigns* channels)
    {
        // Without channel assignments from the pass there is nothing to match the vertices to, so
        // this variant is not drawn.
        if (channels == nullptr)
            return;
        // Looked up on every draw because the source map comes from the pass just applied and can
        // differ between variants.
        VertexDeclaration* declaration = m_Format != nullptr ? m_Format->GetVertexDeclaration(channels->GetSourceMap(), nullptr) : nullptr;
        m_VBO.DrawChunk(*channels, declaration);
    }

private:
    DynamicVBO& m_VBO;
    MeshVertexFormat* m_Format = nullptr;
    bool m_Valid = false;
};

// The variant is chosen through the shared context's keywords, so callers set those first. The
// shader's default properties stand in for a material.
void ApplyAndDraw(WarmupGeometry& geometry, Shader& shader, Kromel::Pass& pass)
{
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    const ChannelAssigns* channels = pass.ApplyPass(0, shader.GetShader()->GetDefaultProperties(), context, &shader, 0);
    geometry.Draw(channels);
}

// One listed variant's pass and keywords, gathered before drawing.
struct WarmupItem
{
    // Never null: WarmupShaders lists a variant only after finding a usable pass. The pointer is
    // borrowed from the shader and is used before the list is cleared for the next one.
    Kromel::Pass* pass;
    ShaderKeywordSet keywords;
};

// The first pass of the light mode in the first sub-shader within the
// maximum level of detail that has one; null when none.
Kromel::Pass* FindWarmupPass(const Kromel::IntShader& runtime, int passType)
{
    const int maximumLOD = Shader::GetGlobalMaximumShaderLOD();
    for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
    {
        const Kromel::SubShader& sub = runtime.GetSubShader(s);
        // With a maximum of 300, a sub-shader of level 600 is passed over and one of level 200 is
        // searched. A sub-shader without the light mode does not end the search; the next one is
        // tried.
        if (sub.GetLOD() > maximumLOD)
            continue;
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            Kromel::Pass* pass = sub.GetPass(p);
            if (pass != nullptr && pass->GetLightMode() == passType)
                return pass;
        }
    }
    return nullptr;
}
} // namespace

void ShaderVariantCollection::WarmupShaders()
{
    if (m_WarmedUp)
        return;
    // Later calls return at once until AddVariant, RemoveVariant or ClearVariants clears the flag.
    m_WarmedUp = true;
    if (m_Shaders.empty())
        return;

    GfxDevice& device = GetGfxDevice();
    bool endFrame = false;
    // A frame is opened only if the caller has none open, and endFrame remembers this so that the
    // caller's own frame is never ended here.
    if (!device.IsInsideFrame())
    {
        device.BeginFrame();
        endFrame = true;
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    {
        // The inner scope makes the geometry and the saved matrices go out of scope before
        // EndFrame is called below.
        WarmupGeometry geometry(device);
        if (geometry.IsValid())
        {
            DeviceMVPMatricesState savedMatrices(device);
            LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
            Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
            const ShaderKeywordSet savedKeywords = context.keywords;
            std::vector<WarmupItem> warmupList;
            for (const Shaders::value_type& entry : m_Shaders)
            {
                if (entry.first.GetInstanceID() == 0)
                    continue;
                Shader* shader = dynamic_pptr_cast<Shader*>(entry.first);
                if (shader == nullptr || shader->GetShader() == nullptr)
                    continue;
                // The shader's list is walked before its first draw: the
                // driver's work between draws would otherwise push the list's
                // nodes out of the processor's caches one by one. The set
                // sorts by pass type first, so each type's pass is looked up
                // once.
                warmupList.clear();
                // No variant that passes the range check has type -1, so the first one always
                // triggers a lookup. Types 0, 0 and 4 lead to two lookups.
                int passType = -1;
                Kromel::Pass* pass = nullptr;
                for (const VariantInfo& variant : entry.second.variants)
                {
                    // Variants read from an asset have not gone through AddVariant's check, so the
                    // range is tested again here.
                    if (static_cast<unsigned>(variant.passType) >= static_cast<unsigned>(Kromel::kPassTypeCount))
                        continue;
                    if (variant.passType != passType)
                    {
                        passType = variant.passType;
                        pass = FindWarmupPass(*shader->GetShader(), passType);
                        // Treated as no pass at all, so the remaining variants of this type are
                        // skipped without another search.
                        if (pass != nullptr && pass->GetType() != Kromel::Pass::kPassNormal)
                            pass = nullptr;
                    }
                    if (pass != nullptr)
                        warmupList.push_back(WarmupItem{pass, variant.keywords});
                }
                for (const WarmupItem& item : warmupList)
                {
                    context.keywords = item.keywords;
                    ApplyAndDraw(geometry, *shader, *item.pass);
                }
            }
            context.keywords = savedKeywords;
        }
    }
    if (endFrame)
        device.EndFrame();
}

void WarmupAllShaders()
{
    const double start = GetTimeSinceStartup();
    GfxDevice& device = GetGfxDevice();
    WarmupGeometry geometry(device);
    if (!geometry.IsValid())
        return;
    DeviceMVPMatricesState savedMatrices(device);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);

    // These sets last for this call and keep a pass or program reached by several routes from
    // being warmed up twice.
    std::set<const Kromel::Pass*> warmedPasses;
    std::set<const Kromel::Program*> warmedPrograms;
    int shaderCount = 0;
    int combinations = 0;
    std::vector<int> ids;
    Object::FindAllDerivedObjects(CLASS_Shader, &ids, false);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    for (int id : ids)
    {
        Shader* shader = dynamic_pptr_cast<Shader*>(PPtr<Object>(id));
        if (shader == nullptr || shader->GetShader() == nullptr)
            continue;
        const Kromel::IntShader& runtime = *shader->GetShader();
        const ShaderKeywordSet savedKeywords = context.keywords;
        int shaderCombinations = 0;
        for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
        {
            const Kromel::SubShader& sub = runtime.GetSubShader(s);
            for (int p = 0; p < sub.GetPassCount(); ++p)
            {
                Kromel::Pass* pass = sub.GetPass(p);
                // The insertion comes last in the condition, so null passes and passes of another
                // type never enter the set.
                if (pass == nullptr || pass->GetType() != Kromel::Pass::kPassNormal || !warmedPasses.insert(pass).second)
                    continue;
                const Kromel::Program* vertex = pass->GetState().programs[kShaderVertex];
                const Kromel::Program* fragment = pass->GetState().programs[kShaderFragment];
                const Kromel::Program* program = vertex;
                if (vertex != nullptr && fragment != nullptr)
                    program = vertex->GetVariantCount() > fragment->GetVariantCount() ? vertex : fragment;
                else if (vertex == nullptr)
                    program = fragment;
                // A pass with neither program has no keyword variants to go through, so a single
                // draw covers it.
                if (program == nullptr)
                {
                    ApplyAndDraw(geometry, *shader, *pass);
                    ++shaderCombinations;
                    continue;
                }
                // When passes share a program, the first pass reached draws its variants and later
                // ones are skipped.
                if (!warmedPrograms.insert(program).second)
                    continue;
                for (size_t v = 0; v < program->GetVariantCount(); ++v)
                {
                    context.keywords = program->GetVariantKeywords(v);
                    ApplyAndDraw(geometry, *shader, *pass);
                    ++shaderCombinations;
                }
            }
        }
        // Put back after each shader, so the next one starts with the keywords that were set
        // before the warm-up.
        context.keywords = savedKeywords;
        combinations += shaderCombinations;
        ++shaderCount;
    }
    printf_console("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, combinations, GetTimeSinceStartup() - start);
}

ShaderVariantCollection* CreateShaderVariantCollection()
{
    ShaderVariantCollection* collection =
        static_cast<ShaderVariantCollection*>(Object::Produce(CLASS_ShaderVariantCollection, 0, kMemBaseObject, kCreateRegistered));
    // An object made from code does not go through loading, so Reset and AwakeFromLoad are called
    // here, in that order, before the caller receives it.
    collection->Reset();
    collection->AwakeFromLoad(kAwakeCreatedFromCode);
    collection->SetHideFlags(61);
    return collection;
}

Object* ShaderVariantCollection::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ShaderVariantCollection, label)(label, mode);
}

void ShaderVariantCollection::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_ShaderVariantCollection, CLASS_NamedObject, "ShaderVariantCollection", sizeof(ShaderVariantCollection),
                          PRODUCE, false, false);
}

void RegisterClass_ShaderVariantCollection()
{
    RegisterInitializeClassCallback(CLASS_ShaderVariantCollection, ShaderVariantCollection::RegisterClass, nullptr, nullptr, nullptr);
}
