// The material (class 21): one shader, a set of property values and a set of
// enabled shader keywords. Values are kept twice: the saved values (the
// stored sheet, colours as entered) and the live sheet the passes read,
// built lazily from the shader's defaults overlaid with the saved values
// (colours of colour properties in linear space when the project renders in
// linear colour space). The material applies the passes of its shader with
// its values and keywords and keeps, per sub-shader and pass, the device
// commands one application recorded, replayed while the keywords (and, for
// normal passes, the fog mode) match.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/OrvikPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;
class Texture;
class GfxDisplayList;
class ChannelAssigns;

namespace Kromel
{
class PropertySheet;
class ShaderPassContext;
} // namespace Kromel

// Which emission counts for global illumination: bit 0 real-time, bit 1
// baked, bit 2 black (neither counts).
enum MaterialGlobalIlluminationFlags
{
    kMaterialGINone = 0,
    kMaterialGIRealtimeEmissive = 1,
    kMaterialGIBakedEmissive = 2,
    kMaterialGIEmissiveIsBlack = 4,
    kMaterialGIDefault = kMaterialGIRealtimeEmissive | kMaterialGIEmissiveIsBlack
};

class Material : public NamedObject
{
public:
    // One recorded pass application: the device commands, the channels the
    // application returned, the keywords (and fog mode) it was recorded with.
    struct CachedPass
    {
        GfxDisplayList* displayList = nullptr;
        const ChannelAssigns* channels = nullptr;
        ShaderKeywordSet keywords;
        int fogMode = 0;
    };
    struct CachedSubShader
    {
        CachedSubShader() : passes(kMemShader) {}
        dynamic_array<CachedPass> passes;
        CachedPass shadowCaster; // fog mode unused
    };

    Material(MemLabelId label, ObjectCreationMode mode);
    ~Material() override;
    static int GetClassIDStatic() { return CLASS_Material; }
    int GetClassIDVirtualInternal() const override { return CLASS_Material; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void MainThreadCleanup() override;
    size_t GetRuntimeMemorySize() const override;
    DECLARE_OBJECT_SERIALIZE()

    // ---- creation and the shared materials
    static Material* CreateMaterial(Shader& shader, int hideFlags, bool unused = false);
    static Material* CreateMaterial(const Material& source, int hideFlags, bool unused = false);
    static Material* CreateMaterial(const char* shaderSource, int hideFlags, bool unused = false);
    // A material without shader (it draws with the default shader).
    static Material* GetDefault();
    // The material of the "Standard" shader (the default shader when there
    // is none), made on first use.
    static Material* GetDefaultDiffuseMaterial();
    // The owner's private copy of a shared material (null: the default
    // diffuse material); the copy itself when it already is the owner's.
    static Material* GetInstantiatedMaterial(Material* material, Object& owner, bool allowInEditMode);
    // The copy an instantiation starts from: null for a plain material (a
    // new one is made); a procedural material clones itself, keeping its
    // textures and inputs.
    virtual Material* CloneForInstantiation() { return nullptr; }

    // ---- shader
    // Null only clears the reference (the live sheet and recorded passes
    // stay); a shader rebuilds the live sheet and drops the recorded passes.
    void SetShader(Shader* shader);
    // The shader, or the default shader when there is none.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    int GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    bool ShaderHasErrors() const { return false; }
    void ResetWithShader(Shader* shader);

    // ---- live sheet
    void BuildProperties();
    void ClearProperties();
    static void ReleaseAllMaterialsPropertySheets();
    void BuildShaderKeywordSet();
    // The live sheet, built when missing (null when the shader has no
    // runtime shader).
    const Kromel::PropertySheet* GetProperties();
    bool GetPropertiesDirty() const { return m_PropertiesDirty; }
    void SetPropertiesDirty() { m_PropertiesDirty = true; }

    // ---- property values (the saved entry is written only when it exists)
    void SetFloat(const Kromel::FastPropertyName& name, float value);
    void SetColor(const Kromel::FastPropertyName& name, const ColorRGBAf& value);
    void SetColorIndexed(const Kromel::FastPropertyName& name, int index, float value);
    void SetMatrix(const Kromel::FastPropertyName& name, const Matrix4x4f& value);
    void SetTexture(const Kromel::FastPropertyName& name, Texture* texture);
    void SetTextureOffset(const Kromel::FastPropertyName& name, const Vector2f& offset);
    void SetTextureScale(const Kromel::FastPropertyName& name, const Vector2f& scale);
    void SetTextureScaleAndOffsetIndexed(const Kromel::FastPropertyName& name, int index, float value);
    void SetComputeBuffer(const Kromel::FastPropertyName& name, ComputeBufferID buffer);
    float GetFloat(const Kromel::FastPropertyName& name);
    ColorRGBAf GetColor(const Kromel::FastPropertyName& name);
    Matrix4x4f GetMatrix(const Kromel::FastPropertyName& name);
    Texture* GetTexture(const Kromel::FastPropertyName& name) const;
    Vector2f GetTextureOffset(const Kromel::FastPropertyName& name);
    Vector2f GetTextureScale(const Kromel::FastPropertyName& name);
    bool HasProperty(const Kromel::FastPropertyName& name);

    // ---- keywords (the text is written again, sorted, whenever the set changes)
    void EnableKeyword(const std::string& name);
    void DisableKeyword(const std::string& name);
    bool IsKeywordEnabled(const char* name) const;
    void SetShaderKeywords(const ShaderKeywordSet& set);
    void SetShaderKeywords(const std::string& text);
    const std::string& GetShaderKeywords() const { return m_ShaderKeywords; }
    const ShaderKeywordSet& GetShaderKeywordSet() const { return m_ShaderKeywordSet; }
    void GetShaderKeywordNames(std::vector<std::string>& names) const;
    void SetShaderKeywordNames(const std::vector<std::string>& names);
    void DidModifyShaderKeywordSet();

    // ---- queue, tags, passes and flags
    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    uint32_t GetGlobalIlluminationFlags() const { return m_LightmapFlags; }
    void SetGlobalIlluminationFlags(MaterialGlobalIlluminationFlags flags) { m_LightmapFlags = flags; }
    int GetTag(int tag, bool searchFallbacks) const;
    std::string GetTag(const std::string& tagName, bool searchFallbacks, const std::string& defaultValue) const;
    int GetPassCount() const;
    int GetOwner() const { return m_Owner; }

    // ---- hashes and identity
    void UpdateHashes();
    void UpdateHashesOnPropertyChange(const Kromel::FastPropertyName& name);
    uint32_t GetStateKeyHash() const { return m_StateKeyHash; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    void CopyPropertiesFromMaterial(Material& source);
    uint32_t ComputeCRC() const;
    // Every object the material references (the shader and the saved
    // textures), for the pass that unloads unreferenced assets.
    void GetDependencyInstanceIDs(std::vector<int>& out) const;
    void ApplyMaterialPropertyDrawers() {}

    OrvikPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const OrvikPropertySheet& GetSavedProperties() const { return m_SavedProperties; }

    // ---- pass application (null channels: nothing applied)
    const ChannelAssigns* SetPass(int passIndex, Kromel::ShaderPassContext& context, int subShaderIndex = 0, bool allowRecording = true);
    const ChannelAssigns* SetPassWithShader(int passIndex, Shader* shader, Kromel::ShaderPassContext& context, int subShaderIndex = 0);
    const ChannelAssigns* SetShadowCasterPass(int subShaderIndex, Kromel::ShaderPassContext& context);
    const ChannelAssigns* SetShadowCasterPassWithShader(Shader* shader, Kromel::ShaderPassContext& context, int subShaderIndex = 0);
    void InvalidateDisplayLists();
    void AddToAllCachedMaterials();
    static void ResetAllMaterialsCachedPasses();
    // The number of materials holding recorded passes.
    static size_t GetAllCachedMaterialsCount();
    const std::vector<CachedSubShader>& GetCachedSubShaders() const { return m_CachedSubShaders; }

private:
    // SetPass with the material's shader already looked up.
    const ChannelAssigns* SetPassOfShader(Shader* shader, int passIndex, Kromel::ShaderPassContext& context, int subShaderIndex,
                                          bool allowRecording);
    struct CachedMaterialsNode
    {
        CachedMaterialsNode* prev = nullptr;
        CachedMaterialsNode* next = nullptr;
        Material* material = nullptr;
    };

    // The own shader without the default fallback.
    Shader* GetOwnShader() const;
    void ReleaseProperties();
    Kromel::PropertySheet* EnsureProperties();
    Kromel::PropertySheet* EnsurePropertiesFor(const Shader* shader);
    bool IsLinearColorProperty(const Kromel::FastPropertyName& name) const;
    void KeywordSetChanged();
    void RemoveFromAllCachedMaterials();
    const ChannelAssigns* ApplyShadowCaster(Shader* shader, int subShaderIndex, Kromel::ShaderPassContext& context, bool cache);

    PPtr<Shader> m_Shader;
    Kromel::PropertySheet* m_Properties = nullptr;
    // The shader the live sheet was built from, and its parse then: a
    // material woken before its shader was parsed (the order of one load)
    // holds the default shader's properties until the shader's own exist.
    int m_PropertiesShaderID = 0;
    uint32_t m_PropertiesShaderGeneration = 0;
    bool m_PropertiesDirty = false;
    std::vector<CachedSubShader> m_CachedSubShaders;
    CachedMaterialsNode m_CachedMaterialsNode;
    int m_CustomRenderQueue = -1;
    int m_Owner = 0;
    OrvikPropertySheet m_SavedProperties;
    std::string m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateKeyHash = 0;
    uint32_t m_LightmapFlags = kMaterialGIDefault;

    static CachedMaterialsNode* s_AllCachedMaterials;
    static PPtr<Material> s_DefaultMaterial;
    static int s_DefaultDiffuseMaterial;
};
