/*
 * Keeps a material's property values in two forms, a saved sheet that is serialized and a live
 * sheet built for the current shader, and applies shader passes with them. Setters write to both
 * forms, raise a dirty flag and refresh the hashes that select render state. Pass application
 * first brings the live sheet up to date, then drops recorded display lists if the flag is up, and
 * then replays a matching list or runs the pass and perhaps records it. Materials that hold
 * recordings are linked into one static ring, so that all recordings can be dropped together.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderState.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Utilities/CRC.h"
#include "Runtime/Utilities/LogAssert.h"

// Head of a circular list, a node with no material of its own. It exists between InitializeClass
// and CleanupClass; while it is null, linking and resetting do nothing.
Material::CachedMaterialsNode* Material::s_AllCachedMaterials = nullptr;
PPtr<Material> Material::s_DefaultMaterial;
// Instance ID of the default diffuse material, where 0 means that none has been made yet.
int Material::s_DefaultDiffuseMaterial = 0;

namespace
{
const int kHideAndDontSave = 61;
const int kShaderQueueGeometry = 2000;

Shader* ResolveShader(const PPtr<Shader>& shader)
{
    // ID 0 means that no shader was assigned, so the cast is skipped. The result can also be null
    // for an ID that does not resolve to a shader.
    return shader.GetInstanceID() != 0 ? dynamic_pptr_cast<Shader*>(shader) : nullptr;
}

// Takes the pointer by reference so that the cache slot itself becomes null. A null slot is how
// the pass code sees that nothing is recorded, and it makes a second release harmless.
void ReleaseDisplayList(GfxDisplayList*& list)
{
    if (list != nullptr)
        list->Release();
    list = nullptr;
}

// Adds a material's keywords to a pass context for one call and puts the
// context's own back on every exit.
class ScopedMaterialKeywords
{
public:
    // m_Saved copies the context's keywords in the initializer list, before the body enables
    // anything, so the destructor restores the state from before the call. Scopes must therefore
    // end in reverse order of their creation, as locals do.
    ScopedMaterialKeywords(Kromel::ShaderPassContext& context, const ShaderKeywordSet& material)
        : m_Context(context), m_Saved(context.keywords)
    {
        // Clamps to the smaller word count, so material keywords in words beyond the context's own
        // count are not enabled. Within a word, bits &= bits - 1 clears the lowest set bit: for
        // word 1 with bits 1010 in binary, keywords 65 and then 67 are enabled.
        const int words = context.keywordWordCount < ShaderKeywordSet::kWordCount ? context.keywordWordCount : ShaderKeywordSet::kWordCount;
        // Only the material's set bits, lowest first.
        for (int word = 0; word < words; ++word)
            for (uint64_t bits = material.GetWord(word); bits != 0; bits &= bits - 1)
                context.keywords.Enable(word * 64 + __builtin_ctzll(bits));
    }
    ~ScopedMaterialKeywords() { m_Context.keywords = m_Saved; }
    ScopedMaterialKeywords(const ScopedMaterialKeywords&) = delete;
    ScopedMaterialKeywords& operator=(const ScopedMaterialKeywords&) = delete;

private:
    Kromel::ShaderPassContext& m_Context;
    ShaderKeywordSet m_Saved;
};

// Decides whether a recording made under one keyword set may be replayed under another.
bool KeywordsEqual(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
{
    return a.GetWord(0) == b.GetWord(0) && a.GetWord(1) == b.GetWord(1);
}

// A pass can be recorded unless it grabs the screen or its render state
// reads a property the shader does not declare.
bool CanRecordPass(const Kromel::Pass& pass, const Kromel::IntShader* runtime)
{
    if (pass.GetType() == Kromel::Pass::kPassGrab)
        return false;
    // Without default properties a pass can still be recorded, as long as its state reads no
    // property at all. The lookup is for floats, so a state property declared as another type also
    // rules recording out.
    const Kromel::PropertySheet* defaults = runtime != nullptr ? runtime->GetDefaultProperties() : nullptr;
    for (int name : pass.GetState().GetStateAffectingProperties())
        if (defaults == nullptr || defaults->FindFloat(name) == nullptr)
            return false;
    return true;
}

// Has the untyped signature that the property sheet hook calls for. The pointer must be a
// Material, since the cast does not check it.
void MarkMaterialDirty(void* material)
{
    static_cast<Material*>(material)->SetPropertiesDirty();
}

// Feeds the raw bytes of the value, so T must be a plain type without padding or pointers to owned
// data. Values that compare equal can still differ here: 0.0f and -0.0f give different checksums.
template <class T> uint32_t Feed(uint32_t crc, const T& value)
{
    return CRCFeed(crc, reinterpret_cast<const uint8_t*>(&value), sizeof(T));
}
} // namespace

Material::Material(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // The ring links nodes, not materials, so the node needs this pointer for
    // ResetAllMaterialsCachedPasses to get back to its material.
    m_CachedMaterialsNode.material = this;
}

// The node is a member of the material, so it must be unlinked before the memory goes, or its
// neighbours in the ring would point into freed storage.
Material::~Material()
{
    // Threaded clean-up: recorded passes and the live sheet go.
    InvalidateDisplayLists();
    ReleaseProperties();
    RemoveFromAllCachedMaterials();
}

Object* Material::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Material, label)(label, mode);
}

// The base class has to be known before a class derived from it is registered, whichever of the
// two is set up first. The check keeps the base from being registered twice.
void Material::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_Material, CLASS_NamedObject, "Material", sizeof(Material), PRODUCE, false, false);
}

void Material::InitializeClass()
{
    // An empty ring is a head whose two links point to itself, which spares the link and unlink
    // code from testing for null neighbours. The guard keeps a second call from replacing a head
    // that materials are already linked to.
    if (s_AllCachedMaterials == nullptr)
    {
        s_AllCachedMaterials = ORVIK_NEW(CachedMaterialsNode, kMemShader)();
        s_AllCachedMaterials->prev = s_AllCachedMaterials->next = s_AllCachedMaterials;
    }
    Kromel::SetMarkMaterialPropertiesDirtyHook(MarkMaterialDirty);
}

void Material::CleanupClass()
{
    // Must come before the head is deleted: it unlinks the remaining materials, whose nodes would
    // otherwise keep pointing to the deleted head.
    ResetAllMaterialsCachedPasses();
    Kromel::SetMarkMaterialPropertiesDirtyHook(nullptr);
    ORVIK_DELETE(s_AllCachedMaterials, kMemShader);
    s_AllCachedMaterials = nullptr;
    s_DefaultMaterial = PPtr<Material>();
    s_DefaultDiffuseMaterial = 0;
}

// The order of the calls is the stored layout. Keywords are stored as text and the live sheet is
// not stored at all; AwakeFromLoad rebuilds the keyword set and the sheet from what is read here.
template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    // The keyword text can have any length, so the stream is aligned again before the fixed-size
    // fields that follow.
    transfer.Align();
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

IMPLEMENT_OBJECT_SERIALIZE(Material)

// ---- shader

Shader* Material::GetOwnShader() const
{
    return ResolveShader(m_Shader);
}

// Falls back to the default shader so that a material without a usable one can still be drawn.
// Code that must not mistake the default for the material's own choice, such as tags and hashes,
// calls GetOwnShader instead.
Shader* Material::GetShader() const
{
    Shader* shader = GetOwnShader();
    return shader != nullptr ? shader : Shader::GetDefault();
}

void Material::SetShader(Shader* shader)
{
    if (shader == nullptr)
    {
        m_Shader = PPtr<Shader>();
        return;
    }
    // The reference is set first because BuildProperties asks GetShader for the shader to build
    // for. Recorded passes are found by sub-shader and pass index alone, so lists of the previous
    // shader must go, or they would be replayed for the new one.
    m_Shader = PPtr<Shader>(shader->GetInstanceID());
    BuildProperties();
    InvalidateDisplayLists();
}

void Material::Reset()
{
    NamedObject::Reset();
    ResetWithShader(GetOwnShader());
}

// Returns the material to the given shader's defaults. The saved sheet is emptied before
// BuildProperties, which would otherwise carry the old values into the new live sheet. With
// neither a shader nor a default one it stops early and leaves no live sheet.
void Material::ResetWithShader(Shader* shader)
{
    m_CustomRenderQueue = -1;
    ReleaseProperties();
    m_PropertiesDirty = true;
    m_SavedProperties = OrvikPropertySheet();
    if (shader != nullptr)
        m_Shader = PPtr<Shader>(shader->GetInstanceID());
    else
    {
        m_Shader = PPtr<Shader>();
        if (Shader::GetDefault() == nullptr)
            return;
    }
    BuildShaderKeywordSet();
    BuildProperties();
}

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    // The keyword set has to be rebuilt from the loaded text before BuildProperties, because that
    // ends in UpdateHashes, which reads the set. The dirty flag makes the next cached pass drop
    // lists recorded with values from before the load.
    BuildShaderKeywordSet();
    ReleaseProperties();
    m_PropertiesDirty = true;
    BuildProperties();
}

void Material::MainThreadCleanup()
{
    if (m_Properties != nullptr)
        m_Properties->MainThreadCleanup();
    // Unlinks here because the ring is shared by all materials and has no lock of its own. When
    // the destructor unlinks again, it finds a null next pointer and returns.
    RemoveFromAllCachedMaterials();
    NamedObject::MainThreadCleanup();
}

size_t Material::GetRuntimeMemorySize() const
{
    return NamedObject::GetRuntimeMemorySize() + (m_Properties != nullptr ? m_Properties->GetMemoryUsage() : 0);
}

// ---- live sheet

void Material::ReleaseProperties()
{
    // The owner is cleared before the release, so that a sheet still held by someone else no
    // longer refers to this material.
    if (m_Properties == nullptr)
        return;
    m_Properties->SetOwnerMaterial(nullptr);
    m_Properties->Release(kMemShader);
    m_Properties = nullptr;
}

// Replaces the live sheet with one made for the current shader and filled from the saved values.
// If there is no runtime shader, m_Properties stays null, and for that reason callers test the
// sheet before using it. Values that exist only in the old live sheet, such as matrices, do not
// carry over.
void Material::BuildProperties()
{
    ReleaseProperties();
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetShader() == nullptr)
        return;
    m_Properties = shader->MakeProperties();
    m_Properties->SetOwnerMaterial(this);
    // The shader's ID and parse generation mark what the sheet was built from. EnsurePropertiesFor
    // compares them later to find out that the shader was changed or parsed again.
    m_PropertiesShaderID = shader->GetInstanceID();
    m_PropertiesShaderGeneration = shader->GetParseGeneration();
    // Setters change a saved entry only if it already exists, so the saved sheet is offered the
    // shader's declared properties here, before its values are assigned to the live sheet.
    if (const Kromel::PropertySheet* defaults = shader->GetShader()->GetDefaultProperties())
        m_SavedProperties.AddNewKromelProps(*defaults);
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
    UpdateHashes();
}

// The saved values stay, so the next EnsureProperties can build the live sheet again. The flag is
// raised because existing recordings were made with the sheet that is dropped.
void Material::ClearProperties()
{
    ReleaseProperties();
    m_PropertiesDirty = true;
}

void Material::ReleaseAllMaterialsPropertySheets()
{
    // Collects IDs first and resolves them one at a time, so an ID that no longer leads to a
    // material is skipped.
    std::vector<int> ids;
    Object::FindAllDerivedObjects(CLASS_Material, &ids, false);
    for (int id : ids)
        if (Material* material = dynamic_cast<Material*>(Object::IDToPointer(id)))
            material->ClearProperties();
}

void Material::BuildShaderKeywordSet()
{
    // The set is cleared first, so that keywords missing from the current text do not stay
    // enabled.
    m_ShaderKeywordSet.Reset();
    keywords::StringToKeywordSet(m_ShaderKeywords, m_ShaderKeywordSet);
}

Kromel::PropertySheet* Material::EnsureProperties()
{
    return EnsurePropertiesFor(GetShader());
}

// Returns a live sheet that is current for the given shader, or null if none can be built. Say the
// sheet was built from shader 120 at generation 3 and that shader is now at generation 4: the
// sheet is rebuilt and marked dirty. If the shader passed in is not the one in m_Shader, the
// existing sheet is kept even though its ID differs.
Kromel::PropertySheet* Material::EnsurePropertiesFor(const Shader* shader)
{
    // Only for the material's own shader: without one the sheet is kept.
    if (m_Properties != nullptr && shader != nullptr && shader->GetInstanceID() == m_Shader.GetInstanceID() &&
        (shader->GetInstanceID() != m_PropertiesShaderID || shader->GetParseGeneration() != m_PropertiesShaderGeneration))
    {
        BuildProperties();
        m_PropertiesDirty = true;
    }
    if (m_Properties == nullptr)
        BuildProperties();
    return m_Properties;
}

const Kromel::PropertySheet* Material::GetProperties()
{
    return EnsureProperties();
}

// Reads the colour tag from the live sheet, so callers run EnsureProperties first. Without a sheet
// the answer is false, and a colour would pass through unconverted.
bool Material::IsLinearColorProperty(const Kromel::FastPropertyName& name) const
{
    return m_Properties != nullptr && m_Properties->GetColorTag(name.index) && Kromel::GetShaderColorSpace() == kLinearColorSpace;
}

// ---- property values

void Material::SetFloat(const Kromel::FastPropertyName& name, float value)
{
    // The sheet is ensured before the saved entry is looked up, because building it can add that
    // entry. A name without a saved entry goes to the live sheet alone and is not serialized. The
    // hashes come last, as they are computed from the live sheet.
    Kromel::PropertySheet* sheet = EnsureProperties();
    m_PropertiesDirty = true;
    OrvikPropertySheet::FloatMap::iterator saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    if (sheet != nullptr)
        sheet->SetFloat(name.index, value);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetColor(const Kromel::FastPropertyName& name, const ColorRGBAf& value)
{
    Kromel::PropertySheet* sheet = EnsureProperties();
    m_PropertiesDirty = true;
    OrvikPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = value;
    if (sheet != nullptr)
    {
        // The saved colour stays as given, in gamma space, and only the live copy is converted. In
        // linear colour space a tagged channel of 0.5 is saved as 0.5 but lies in the live sheet
        // as about 0.21, and GetColor converts it back.
        const ColorRGBAf live = IsLinearColorProperty(name) ? GammaToLinearSpace(value) : value;
        sheet->SetVector(name.index, Vector4f(live.r, live.g, live.b, live.a));
    }
    UpdateHashesOnPropertyChange(name);
}

void Material::SetColorIndexed(const Kromel::FastPropertyName& name, int index, float value)
{
    // Checked before anything is touched, so a bad index leaves the sheets, the dirty flag and the
    // hashes as they were.
    if (index < 0 || index > 3)
    {
        ErrorStringMsg("Color component %d is out of range (0 to 3).", index);
        return;
    }
    Kromel::PropertySheet* sheet = EnsureProperties();
    m_PropertiesDirty = true;
    OrvikPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    // Index 0 to 3 stands for r, g, b and a. The indexing relies on the four floats of ColorRGBAf
    // lying next to each other from r on.
    if (saved != m_SavedProperties.m_Colors.end())
        (&saved->second.r)[index] = value;
    if (sheet != nullptr)
        sheet->SetVectorIndexed(name.index, index, IsLinearColorProperty(name) ? GammaToLinearSpace(value) : value);
    UpdateHashesOnPropertyChange(name);
}

// A matrix has no saved entry. It lives in the live sheet alone and lasts until that sheet is
// rebuilt.
void Material::SetMatrix(const Kromel::FastPropertyName& name, const Matrix4x4f& value)
{
    Kromel::PropertySheet* sheet = EnsureProperties();
    m_PropertiesDirty = true;
    if (sheet != nullptr)
        sheet->SetMatrix(name.index, value);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTexture(const Kromel::FastPropertyName& name, Texture* texture)
{
    // Unlike the other setters, this one writes the saved entry first and does so even when the
    // material has no usable shader. If EnsureProperties then builds the sheet, it already starts
    // from the new texture. A null texture is saved as ID 0.
    OrvikPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture != nullptr ? texture->GetInstanceID() : 0);
    Shader* own = GetOwnShader();
    if (own != nullptr && own->GetShader() != nullptr)
    {
        Kromel::PropertySheet* sheet = EnsureProperties();
        m_PropertiesDirty = true;
        if (sheet != nullptr)
            sheet->SetTexture(name.index, texture);
    }
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureOffset(const Kromel::FastPropertyName& name, const Vector2f& offset)
{
    Kromel::PropertySheet* sheet = EnsureProperties();
    m_PropertiesDirty = true;
    OrvikPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    if (sheet != nullptr)
        sheet->SetTextureOffset(name.index, offset.x, offset.y);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureScale(const Kromel::FastPropertyName& name, const Vector2f& scale)
{
    Kromel::PropertySheet* sheet = EnsureProperties();
    m_PropertiesDirty = true;
    OrvikPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    if (sheet != nullptr)
        sheet->SetTextureScale(name.index, scale.x, scale.y);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureScaleAndOffsetIndexed(const Kromel::FastPropertyName& name, int index, float value)
{
    if (index < 0 || index > 3)
    {
        ErrorStringMsg("Texture scale and offset component %d is out of range (0 to 3).", index);
        return;
    }
    Kromel::PropertySheet* sheet = EnsureProperties();
    m_PropertiesDirty = true;
    OrvikPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Indices 0 and 1 are scale x and y, 2 and 3 are offset x and y. Index 3, for example,
        // writes m_Offset[1].
        if (index < 2)
            saved->second.m_Scale[index] = value;
        else
            saved->second.m_Offset[index - 2] = value;
    }
    if (sheet != nullptr)
        sheet->SetTextureScaleAndOffsetIndexed(name.index, index, value);
    UpdateHashesOnPropertyChange(name);
}

// Like a matrix, a buffer is kept in the live sheet alone. The dirty flag is what keeps recordings
// with the previous buffer from being replayed.
void Material::SetComputeBuffer(const Kromel::FastPropertyName& name, ComputeBufferID buffer)
{
    Kromel::PropertySheet* sheet = EnsureProperties();
    m_PropertiesDirty = true;
    if (sheet != nullptr)
        sheet->SetComputeBuffer(name.index, buffer);
}

// Reads the live sheet, so a value set under a name without a saved entry is found too. An unknown
// name gives 0, the same as a property set to 0; HasProperty tells them apart.
float Material::GetFloat(const Kromel::FastPropertyName& name)
{
    const Kromel::PropertySheet* sheet = EnsureProperties();
    const float* value = sheet != nullptr ? sheet->FindFloat(name.index) : nullptr;
    return value != nullptr ? *value : 0.0f;
}

ColorRGBAf Material::GetColor(const Kromel::FastPropertyName& name)
{
    const Kromel::PropertySheet* sheet = EnsureProperties();
    const Vector4f* value = sheet != nullptr ? sheet->FindVector(name.index) : nullptr;
    if (value == nullptr)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const ColorRGBAf color(value->x, value->y, value->z, value->w);
    return IsLinearColorProperty(name) ? LinearToGammaSpace(color) : color;
}

Matrix4x4f Material::GetMatrix(const Kromel::FastPropertyName& name)
{
    const Kromel::PropertySheet* sheet = EnsureProperties();
    const Matrix4x4f* value = sheet != nullptr ? sheet->FindMatrix(name.index) : nullptr;
    // An unknown name or a missing sheet gives the identity matrix, not a zero one.
    return value != nullptr ? *value : Matrix4x4f::identity;
}

// Reads the saved sheet, not the live one, so it works without a shader and can stay const. A
// texture set under a name that has no saved entry is therefore not returned here.
Texture* Material::GetTexture(const Kromel::FastPropertyName& name) const
{
    OrvikPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved == m_SavedProperties.m_TexEnvs.end() || saved->second.m_Texture.GetInstanceID() == 0)
        return nullptr;
    return dynamic_pptr_cast<Texture*>(saved->second.m_Texture);
}

// The live slot wins; the saved entry answers when there is no sheet or it has no such slot. With
// neither, the result is offset 0, and for GetTextureScale scale 1, which together leave texture
// coordinates unchanged.
Vector2f Material::GetTextureOffset(const Kromel::FastPropertyName& name)
{
    const Kromel::PropertySheet* sheet = EnsureProperties();
    if (const Kromel::TexEnv* slot = sheet != nullptr ? sheet->FindTexEnv(name.index) : nullptr)
        return slot->GetOffset();
    OrvikPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Offset : Vector2f(0.0f, 0.0f);
}

Vector2f Material::GetTextureScale(const Kromel::FastPropertyName& name)
{
    const Kromel::PropertySheet* sheet = EnsureProperties();
    if (const Kromel::TexEnv* slot = sheet != nullptr ? sheet->FindTexEnv(name.index) : nullptr)
        return slot->GetScale();
    OrvikPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Scale : Vector2f(1.0f, 1.0f);
}

bool Material::HasProperty(const Kromel::FastPropertyName& name)
{
    const Kromel::PropertySheet* sheet = EnsureProperties();
    return sheet != nullptr && sheet->HasProperty(name.index);
}

// ---- keywords

void Material::KeywordSetChanged()
{
    // The text is the serialized form, so it must follow each change of the set, and the
    // shadow-caster hash takes the keywords as input. No dirty flag is needed: a recording stores
    // the keywords it was made with, and these are compared before it is replayed.
    keywords::KeywordSetToString(m_ShaderKeywordSet, m_ShaderKeywords);
    UpdateHashes();
}

void Material::EnableKeyword(const std::string& name)
{
    // The name is turned into a keyword index, and a keyword that is already on returns early,
    // which saves rewriting the text and recomputing the hashes.
    const int keyword = keywords::Create(name.c_str());
    if (m_ShaderKeywordSet.IsEnabled(keyword))
        return;
    m_ShaderKeywordSet.Enable(keyword);
    KeywordSetChanged();
}

void Material::DisableKeyword(const std::string& name)
{
    const int keyword = keywords::Create(name.c_str());
    if (!m_ShaderKeywordSet.IsEnabled(keyword))
        return;
    m_ShaderKeywordSet.Disable(keyword);
    KeywordSetChanged();
}

bool Material::IsKeywordEnabled(const char* name) const
{
    return m_ShaderKeywordSet.IsEnabled(keywords::Create(name));
}

void Material::SetShaderKeywords(const ShaderKeywordSet& set)
{
    if (set == m_ShaderKeywordSet)
        return;
    m_ShaderKeywordSet = set;
    KeywordSetChanged();
}

void Material::SetShaderKeywords(const std::string& text)
{
    // Parses into a local set, so the overload above can compare it with the current one and do
    // nothing if they match. Texts that differ in order but name the same keywords thus count as
    // no change.
    ShaderKeywordSet set;
    set.Reset();
    keywords::StringToKeywordSet(text, set);
    SetShaderKeywords(set);
}

void Material::GetShaderKeywordNames(std::vector<std::string>& names) const
{
    keywords::KeywordSetToKeywordNames(m_ShaderKeywordSet, names);
}

void Material::SetShaderKeywordNames(const std::vector<std::string>& names)
{
    std::string text;
    keywords::KeywordNamesToString(names, text);
    SetShaderKeywords(text);
}

// For callers that have already edited the set in place. SetShaderKeywords would not help them,
// since it would compare the set with itself and return.
void Material::DidModifyShaderKeywordSet()
{
    KeywordSetChanged();
}

// ---- queue, tags, passes

int Material::GetActualRenderQueue() const
{
    // Any value from 0 up overrides the shader, so 0 is a real queue; -1, set by ResetWithShader,
    // means that the shader decides.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    // Without a runtime shader (no built-in error shader either) the
    // geometry queue stands in.
    if (shader == nullptr || shader->GetShader() == nullptr)
        return kShaderQueueGeometry;
    return shader->GetShader()->GetRenderQueue();
}

// Returns -1 if the material has no usable shader of its own; the default shader is not asked. The
// overload that takes names turns any negative result into the caller's default value.
int Material::GetTag(int tag, bool searchFallbacks) const
{
    Shader* shader = GetOwnShader();
    if (shader == nullptr || shader->GetShader() == nullptr)
        return -1;
    return shader->GetShader()->GetTag(tag, searchFallbacks);
}

std::string Material::GetTag(const std::string& tagName, bool searchFallbacks, const std::string& defaultValue) const
{
    const int value = GetTag(Kromel::GetShaderTagID(tagName), searchFallbacks);
    return value < 0 ? defaultValue : Kromel::GetShaderTagName(value);
}

int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    // The sub-shader count is tested before GetActiveSubShader is called, so a shader without
    // sub-shaders yields 0 passes.
    if (shader == nullptr || shader->GetShader() == nullptr || shader->GetShader()->GetSubShaderCount() == 0)
        return 0;
    return shader->GetShader()->GetActiveSubShader().GetPassCount();
}

// ---- hashes

void Material::UpdateHashes()
{
    // Both hashes are cleared first, so every early return leaves 0 and not values that belong to
    // an earlier shader or sheet.
    m_ShadowCasterHash = 0;
    m_StateKeyHash = 0;
    Shader* shader = GetOwnShader();
    if (shader == nullptr || m_Properties == nullptr || shader->GetShader() == nullptr)
        return;
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    if (Kromel::Pass* caster = shader->GetShadowCasterPass())
        m_ShadowCasterHash = caster->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties, context, shader);
    Kromel::IntShader* runtime = shader->GetShader();
    // The key is computed from the values of the properties that affect render state, and the
    // state blocks for it are requested at once. SetPassOfShader later hands over just the key, so
    // the two steps belong together wherever the key changes.
    m_StateKeyHash = Kromel::ComputeStateBlockValuesHash(runtime->GetStateAffectingProperties(), m_Properties, context);
    runtime->CreateStateBlocksForKey(m_StateKeyHash, m_Properties, context);
}

// The cheaper form of UpdateHashes after one value has changed: a hash is recomputed only if the
// property feeds into it. A property that neither the shadow caster nor the render state reads
// leaves both hashes alone. The live sheet must already hold the new value.
void Material::UpdateHashesOnPropertyChange(const Kromel::FastPropertyName& name)
{
    Shader* shader = GetOwnShader();
    if (shader == nullptr || m_Properties == nullptr || shader->GetShader() == nullptr)
        return;
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    if (Kromel::Pass* caster = shader->GetShadowCasterPass())
    {
        const PropertyNamesSet& names = caster->GetPropertyNames();
        // The binary search depends on the pass keeping its property names sorted by index.
        if (std::binary_search(names.names.begin(), names.names.end(), name.index))
            m_ShadowCasterHash = caster->ComputePassValuesHash(m_ShaderKeywordSet, m_Properties, context, shader);
    }
    Kromel::IntShader* runtime = shader->GetShader();
    const dynamic_array<int>& stateProps = runtime->GetStateAffectingProperties();
    for (int stateName : stateProps)
    {
        if (stateName != name.index)
            continue;
        m_StateKeyHash = Kromel::ComputeStateBlockValuesHash(stateProps, m_Properties, context);
        runtime->CreateStateBlocksForKey(m_StateKeyHash, m_Properties, context);
        // One match is enough, since the key is computed over the whole list of state properties.
        break;
    }
}

// ---- creation

Material* Material::CreateMaterial(Shader& shader, int hideFlags, bool)
{
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->Reset();
    material->AwakeFromLoad(kAwakeCreatedFromCode);
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    // Reset and AwakeFromLoad ran without a shader of the material's own and may have built a
    // sheet for the default one. BuildProperties must therefore run again once the reference is
    // set.
    material->m_Shader = PPtr<Shader>(shader.GetInstanceID());
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterial(const Material& source, int hideFlags, bool)
{
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->Reset();
    material->AwakeFromLoad(kAwakeCreatedFromCode);
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    // The source's saved values are merged in before BuildProperties, which copies the saved sheet
    // into the live one.
    material->m_SavedProperties.AddNewSerializedProps(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterial(const char* shaderSource, int hideFlags, bool unused)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    // The script has to be in place before AwakeFromLoad is called on the shader. A null source is
    // taken as an empty script.
    shader->SetScript(shaderSource != nullptr ? shaderSource : "");
    shader->AwakeFromLoad(kAwakeCreatedFromCode);
    return CreateMaterial(*shader, hideFlags, unused);
}

Material* Material::GetDefault()
{
    if (Material* material = dynamic_pptr_cast<Material*>(s_DefaultMaterial))
        return material;
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    // No shader is assigned, so GetShader resolves to the default shader whenever this material is
    // used.
    material->Reset();
    material->AwakeFromLoad(kAwakeCreatedFromCode);
    material->SetHideFlags(kHideAndDontSave);
    s_DefaultMaterial = PPtr<Material>(material->GetInstanceID());
    return material;
}

Material* Material::GetDefaultDiffuseMaterial()
{
    // The ID is resolved anew on each call, so if the material has been destroyed in the meantime,
    // a new one is created. The result is null only if neither the Standard shader nor the default
    // one can be found.
    if (s_DefaultDiffuseMaterial != 0)
        if (Material* material = dynamic_pptr_cast<Material*>(PPtr<Material>(s_DefaultDiffuseMaterial)))
            return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Standard") : nullptr;
    if (shader == nullptr)
        shader = Shader::GetDefault();
    if (shader == nullptr)
        return nullptr;
    Material* material = CreateMaterial(*shader, kHideAndDontSave, false);
    s_DefaultDiffuseMaterial = material->GetInstanceID();
    return material;
}

// Gives the owner a material of its own. If object 40 passes a shared material, it gets a copy
// with m_Owner 40; if it then passes that copy, the same copy comes back. The caller has to keep
// the result, because passing the shared material again makes another copy.
Material* Material::GetInstantiatedMaterial(Material* material, Object& owner, bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultDiffuseMaterial();
    if (material == nullptr)
        return nullptr;
    if (material->m_Owner == owner.GetInstanceID())
        return material;
    // This only logs; the copy is made all the same.
    if (!allowInEditMode && !IsWorldPlaying())
        DebugStringToFile("Instantiating material due to calling renderer.material during edit mode. This will leak materials into the "
                          "scene. You most likely want to use renderer.sharedMaterial instead.",
                          0, __FILE__, __LINE__, kError, owner.GetInstanceID());
    // A procedural material is cloned by its own class, which keeps its
    // textures and inputs; the material state below is copied for both kinds.
    Material* copy = material->CloneForInstantiation();
    if (copy == nullptr)
    {
        copy = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
        copy->Reset();
        copy->AwakeFromLoad(kAwakeCreatedFromCode);
    }
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = owner.GetInstanceID();
    // Any sheet built while the copy was created is dropped, and the source's live sheet is copied
    // instead of rebuilt. That way matrices and buffers, which have no saved entry, are copied
    // along with the rest.
    copy->ReleaseProperties();
    if (material->m_Properties != nullptr)
    {
        copy->m_Properties = ORVIK_NEW(Kromel::PropertySheet, kMemShader)(*material->m_Properties);
        copy->m_Properties->SetOwnerMaterial(copy);
        copy->m_PropertiesShaderID = material->m_PropertiesShaderID;
        copy->m_PropertiesShaderGeneration = material->m_PropertiesShaderGeneration;
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    // The hashes can be taken over without computing them, because the copy now has the same
    // shader, keywords and property values. Recorded passes are not shared; the copy records its
    // own.
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_StateKeyHash = material->m_StateKeyHash;
    return copy;
}

void Material::CopyPropertiesFromMaterial(Material& source)
{
    // Without this test, copying a material onto itself would release the very sheet that is about
    // to be read.
    if (&source == this)
        return;
    m_SavedProperties = source.m_SavedProperties;
    ReleaseProperties();
    if (const Kromel::PropertySheet* sheet = source.EnsureProperties())
    {
        m_Properties = ORVIK_NEW(Kromel::PropertySheet, kMemShader)(*sheet);
        m_Properties->SetOwnerMaterial(this);
        // Taken as this material's own sheet, whichever shader it came from.
        const Shader* own = GetOwnShader();
        // With the marks of this material's own shader, EnsurePropertiesFor accepts the copied
        // sheet. With the source's marks, the next call would rebuild it for a material that has a
        // different shader.
        m_PropertiesShaderID = own != nullptr ? own->GetInstanceID() : 0;
        m_PropertiesShaderGeneration = own != nullptr ? own->GetParseGeneration() : 0;
    }
    m_PropertiesDirty = true;
    UpdateHashes();
}

// Covers the shader, the keywords and the saved properties. Textures and the shader count by
// instance ID, so two textures with equal pixels but different IDs give different results. The
// custom render queue does not take part.
uint32_t Material::ComputeCRC() const
{
    uint32_t crc = CRCBegin();
    crc = Feed(crc, m_Shader.GetInstanceID());
    crc = Feed(crc, m_ShaderKeywordSet.GetWord(0));
    crc = Feed(crc, m_ShaderKeywordSet.GetWord(1));
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
    {
        crc = Feed(crc, entry.first.index);
        crc = Feed(crc, entry.second.m_Scale);
        crc = Feed(crc, entry.second.m_Offset);
        crc = Feed(crc, entry.second.m_Texture.GetInstanceID());
    }
    for (const auto& entry : m_SavedProperties.m_Floats)
    {
        crc = Feed(crc, entry.first.index);
        crc = Feed(crc, entry.second);
    }
    for (const auto& entry : m_SavedProperties.m_Colors)
    {
        crc = Feed(crc, entry.first.index);
        crc = Feed(crc, entry.second);
    }
    return CRCDone(crc);
}

// Appends to the list without clearing it. An unset shader or an empty texture slot adds 0, and a
// texture used in two slots appears twice, so the caller has to cope with both.
void Material::GetDependencyInstanceIDs(std::vector<int>& out) const
{
    out.push_back(m_Shader.GetInstanceID());
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
        out.push_back(entry.second.m_Texture.GetInstanceID());
}

// ---- pass application and recorded passes

void Material::InvalidateDisplayLists()
{
    for (CachedSubShader& sub : m_CachedSubShaders)
    {
        for (CachedPass& pass : sub.passes)
            ReleaseDisplayList(pass.displayList);
        ReleaseDisplayList(sub.shadowCaster.displayList);
    }
    // With no recordings left, nothing is stale, so the flag comes down. It must be cleared here
    // and nowhere before the lists are released, or the next pass would replay old values.
    m_PropertiesDirty = false;
}

void Material::AddToAllCachedMaterials()
{
    // A non-null next pointer means that the material is linked already; linking it again would
    // corrupt the ring.
    if (s_AllCachedMaterials == nullptr || m_CachedMaterialsNode.next != nullptr)
        return;
    CachedMaterialsNode* head = s_AllCachedMaterials;
    // Inserts before the head, which is the end of the ring. head->prev is overwritten last
    // because the steps before it still need the old last node.
    m_CachedMaterialsNode.prev = head->prev;
    m_CachedMaterialsNode.next = head;
    head->prev->next = &m_CachedMaterialsNode;
    head->prev = &m_CachedMaterialsNode;
}

void Material::RemoveFromAllCachedMaterials()
{
    if (m_CachedMaterialsNode.next == nullptr)
        return;
    m_CachedMaterialsNode.prev->next = m_CachedMaterialsNode.next;
    m_CachedMaterialsNode.next->prev = m_CachedMaterialsNode.prev;
    // Null links mark the material as unlinked, which lets AddToAllCachedMaterials link it again
    // later.
    m_CachedMaterialsNode.prev = m_CachedMaterialsNode.next = nullptr;
}

void Material::ResetAllMaterialsCachedPasses()
{
    if (s_AllCachedMaterials == nullptr)
        return;
    // Takes the first node until the head points to itself. The loop ends only because each round
    // removes the node it has handled.
    while (s_AllCachedMaterials->next != s_AllCachedMaterials)
    {
        Material* material = s_AllCachedMaterials->next->material;
        material->InvalidateDisplayLists();
        material->RemoveFromAllCachedMaterials();
    }
}

size_t Material::GetAllCachedMaterialsCount()
{
    size_t count = 0;
    if (s_AllCachedMaterials != nullptr)
        for (CachedMaterialsNode* node = s_AllCachedMaterials->next; node != s_AllCachedMaterials; node = node->next)
            ++count;
    return count;
}

const ChannelAssigns* Material::SetPass(int passIndex, Kromel::ShaderPassContext& context, int subShaderIndex, bool allowRecording)
{
    return SetPassOfShader(GetShader(), passIndex, context, subShaderIndex, allowRecording);
}

// Applies one pass, from a recording if one fits. Suppose the pass was recorded under keyword set
// A: a call under A replays it, and a call under B releases it and records again under B. There is
// one recording per pass, so alternating between A and B records each time.
const ChannelAssigns* Material::SetPassOfShader(Shader* shader, int passIndex, Kromel::ShaderPassContext& context, int subShaderIndex,
                                                bool allowRecording)
{
    ScopedMaterialKeywords materialKeywords(context, m_ShaderKeywordSet);
    // Runs before the dirty test because rebuilding the sheet raises the flag. Both come before
    // the cache lookup, so a list recorded with old values is gone by then.
    EnsurePropertiesFor(shader);
    if (m_PropertiesDirty)
        InvalidateDisplayLists();
    Kromel::IntShader* runtime = shader != nullptr ? shader->GetShader() : nullptr;
    // Indices from outside (scripts, command buffers) are checked against
    // the shader, so that the cache never grows past it.
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount() || passIndex < 0 ||
        passIndex >= runtime->GetSubShader(subShaderIndex).GetPassCount())
    {
        // An index outside the shader is reported, while a missing runtime shader returns null
        // without a message.
        if (runtime != nullptr)
            ErrorStringMsg("Material '%s': pass %d of sub-shader %d is outside its shader '%s'.", GetName(), passIndex, subShaderIndex,
                           shader->GetName());
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    device.AddSetPassStat();
    CachedPass* entry = nullptr;
    bool recording = false;
    if (allowRecording)
    {
        // The cache grows on demand to index + 1, so pass 2 needs three entries. The entry pointer
        // taken below points into this storage, so the arrays must not be resized until the
        // recording has been stored.
        if (m_CachedSubShaders.size() < static_cast<size_t>(subShaderIndex) + 1)
            m_CachedSubShaders.resize(subShaderIndex + 1);
        dynamic_array<CachedPass>& passes = m_CachedSubShaders[subShaderIndex].passes;
        if (passes.size() < static_cast<size_t>(passIndex) + 1)
            passes.resize_initialized(passIndex + 1, CachedPass());
        entry = &passes[passIndex];
        if (entry->displayList != nullptr)
        {
            // The context already includes the material's keywords here, so the comparison is made
            // on the combined set. The fog mode is global and can change without touching the
            // material, so it is compared as well.
            if (KeywordsEqual(entry->keywords, context.keywords) && entry->fogMode == static_cast<int>(Kromel::g_GlobalFogMode))
            {
                entry->displayList->Call(context);
                return entry->channels;
            }
            ReleaseDisplayList(entry->displayList);
        }
        if (shader->CanPassBeRecorded(subShaderIndex, passIndex))
            recording = device.BeginRecording();
    }
    const ChannelAssigns* channels = shader->SetPass(subShaderIndex, passIndex, m_StateKeyHash, m_Properties, context);
    // EndRecording runs only if BeginRecording succeeded. The channels are stored with the list
    // because a replay returns them without asking the shader.
    if (recording && device.EndRecording(&entry->displayList, context))
    {
        entry->channels = channels;
        entry->keywords = context.keywords;
        entry->fogMode = static_cast<int>(Kromel::g_GlobalFogMode);
        // Puts the material in the ring, so that ResetAllMaterialsCachedPasses can find the new
        // recording.
        AddToAllCachedMaterials();
    }
    return channels;
}

// For the material's own shader this is the cached path. Any other shader is applied without
// recording, because the cache is indexed by pass and does not note which shader an entry came
// from. The state key and the live sheet still come from this material.
const ChannelAssigns* Material::SetPassWithShader(int passIndex, Shader* shader, Kromel::ShaderPassContext& context, int subShaderIndex)
{
    Shader* own = GetOwnShader();
    if (shader != nullptr && shader == own)
        return SetPassOfShader(own, passIndex, context, subShaderIndex, true);
    if (shader == nullptr)
        return nullptr;
    ScopedMaterialKeywords materialKeywords(context, m_ShaderKeywordSet);
    EnsurePropertiesFor(own);
    return shader->SetPass(subShaderIndex, passIndex, m_StateKeyHash, m_Properties, context);
}

// Shared by the two shadow-caster entry points, which must already have added the material's
// keywords to the context. With cache set, the sub-shader index must have been checked as well,
// because it sizes the cache.
const ChannelAssigns* Material::ApplyShadowCaster(Shader* shader, int subShaderIndex, Kromel::ShaderPassContext& context, bool cache)
{
    int passIndex = 0;
    Kromel::Pass* pass = shader != nullptr ? shader->GetShadowCasterPassToUse(subShaderIndex, passIndex) : nullptr;
    EnsurePropertiesFor(shader);
    GfxDevice& device = GetGfxDevice();
    device.AddSetPassStat();
    if (pass == nullptr)
    {
        ErrorStringMsg("Material '%s': sub-shader %d of its shader has no shadow-caster pass.", GetName(), subShaderIndex);
        return nullptr;
    }
    CachedPass* entry = nullptr;
    bool recording = false;
    if (cache)
    {
        // Only the caching path looks at the dirty flag. Without caching no list is replayed, so
        // the flag stays up for the next cached call.
        if (m_PropertiesDirty)
            InvalidateDisplayLists();
        if (m_CachedSubShaders.size() < static_cast<size_t>(subShaderIndex) + 1)
            m_CachedSubShaders.resize(subShaderIndex + 1);
        entry = &m_CachedSubShaders[subShaderIndex].shadowCaster;
        if (entry->displayList != nullptr)
        {
            if (KeywordsEqual(entry->keywords, context.keywords))
            {
                entry->displayList->Call(context);
                return entry->channels;
            }
            ReleaseDisplayList(entry->displayList);
        }
        if (CanRecordPass(*pass, shader->GetShader()))
            recording = device.BeginRecording();
    }
    const ChannelAssigns* channels = pass->ApplyPass(m_StateKeyHash, m_Properties, context, shader, passIndex);
    // Without caching, entry is null and recording is false, and the short-circuit keeps entry
    // from being dereferenced.
    if (recording && device.EndRecording(&entry->displayList, context))
    {
        entry->channels = channels;
        entry->keywords = context.keywords;
        AddToAllCachedMaterials();
    }
    return channels;
}

const ChannelAssigns* Material::SetShadowCasterPass(int subShaderIndex, Kromel::ShaderPassContext& context)
{
    ScopedMaterialKeywords materialKeywords(context, m_ShaderKeywordSet);
    Shader* shader = GetShader();
    Kromel::IntShader* runtime = shader != nullptr ? shader->GetShader() : nullptr;
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
    {
        if (runtime != nullptr)
            ErrorStringMsg("Material '%s': sub-shader %d is outside its shader '%s'.", GetName(), subShaderIndex, shader->GetName());
        return nullptr;
    }
    return ApplyShadowCaster(shader, subShaderIndex, context, true);
}

const ChannelAssigns* Material::SetShadowCasterPassWithShader(Shader* shader, Kromel::ShaderPassContext& context, int subShaderIndex)
{
    Shader* own = GetOwnShader();
    // Delegates before a keyword scope is opened, since SetShadowCasterPass opens one itself and
    // also checks the index.
    if (shader != nullptr && shader == own)
        return SetShadowCasterPass(subShaderIndex, context);
    ScopedMaterialKeywords materialKeywords(context, m_ShaderKeywordSet);
    // ApplyShadowCaster ensures the sheet for the shader it is given, and for a foreign one that
    // does not detect that the material's own shader was parsed again. This call covers that case.
    EnsurePropertiesFor(own);
    return ApplyShadowCaster(shader, subShaderIndex, context, false);
}

void RegisterClass_Material()
{
    RegisterInitializeClassCallback(CLASS_Material, Material::RegisterClass, Material::InitializeClass, nullptr, Material::CleanupClass);
}
