// A loaded shader at run time: an ordered list of alternative sub-shaders,
// each an ordered list of passes. The shader asset owns it, the builder makes
// it, materials and the render loops draw with its passes. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Utilities/dynamic_array.h"

class Shader;
class ShaderErrors;

namespace Kromel
{
// The shader assets a shader's source names (fallback, used passes,
// dependencies).
typedef std::vector<PPtr<Shader>, stl_allocator<PPtr<Shader>, kMemShaderId>> ShaderDependencyList;

class ParserShader;
class IntShader;

// Render paths: 0 vertex-lit, 1 lightmapped vertex-lit, 2 forward, 3 light
// pre-pass, 4 deferred.
enum
{
    kRenderPathCount = 5
};

// A queue text ("Transparent-1", "geometry+10"): true with the queue value.
bool ParseRenderQueue(const std::string& text, int& queue);

class SubShader
{
public:
    SubShader();
    // Shares the passes (a reference each); derived values start cleared.
    SubShader(const SubShader& source);
    SubShader& operator=(const SubShader&) = delete;
    ~SubShader();
    static SubShader* CreateFromSubShader(const SubShader& source);

    // Appends (with a reference each) the passes named exactly `name`.
    void FindNamedPasses(const std::string& name, std::vector<Pass*>& out) const;
    void InsertDefaultPass(Pass* pass);
    void AppendPass(Pass* pass);
    void CollectChannels(const PropertySheet* props);
    // The support test; drops unsupported passes.
    bool IsSubShaderSupported(const PropertySheet* props, bool& shadowPassFound);
    void PostLoad();

    int GetPassCount() const { return static_cast<int>(m_Passes.size()); }
    int GetValidPassCount() const { return m_ValidPassCount; }
    Pass* GetPass(int i) const { return m_Passes[i]; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    int GetRenderPathMask() const { return m_RenderPathMask; }
    bool GetHasForwardAdd() const { return m_HasForwardAdd; }
    bool GetSupportsFullForwardShadows() const { return m_FullForwardShadows; }
    bool GetHasLitPasses() const { return m_HasLitPasses; }
    bool GetCastsShadows() const { return m_CastsShadows; }
    int GetShadowCasterPassIndex() const { return m_ShadowCasterPass; }
    int GetRenderQueue() const { return m_RenderQueue; }

private:
    void RemovePass(int index);

    dynamic_array<Pass*> m_Passes;
    int m_ValidPassCount = 0;
    ShaderTagMap m_Tags;
    int m_LOD = 0;
    int m_RenderPathMask = 0;
    bool m_HasForwardAdd = false;
    bool m_FullForwardShadows = false;
    bool m_HasLitPasses = false;
    bool m_CastsShadows = true;
    int m_ShadowCasterPass = -1;
    int m_RenderQueue = -1;
};

class IntShader
{
public:
    IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;
    ~IntShader();

    int GetTag(int tagName, bool currentSubShaderOnly) const;
    // The shader name declared under the dependency name, or empty.
    const std::string* GetDependency(const std::string& name) const;
    int GetRenderQueue(int subShaderIndex) const;
    int GetRenderQueue() const { return m_RenderQueue; }
    PropertySheet* MakeProperties() const;
    void SetMaximumShaderLOD(int lod);
    int GetMaximumShaderLOD() const { return m_MaximumLOD; }
    void PostLoad();
    void ResolveFallback(const ParserShader& parsed, ::Shader* owner, ShaderDependencyList& dependencies, bool baked, ShaderErrors& errors);
    void LinkShader(ShaderDependencyList& dependencies, bool baked, ShaderErrors& errors);
    void RemoveUnsupportedSubShaders();
    void CreateStateBlocksForKey(uint32_t key, const PropertySheet* props, const ShaderPassContext& context);

    int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
    SubShader& GetSubShader(int i) const { return *m_SubShaders[i]; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[m_ActiveSubShader]; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    int GetSubShaderIndexForRenderPath(int path) const { return m_PerPathSubShader[path]; }
    void AppendSubShader(SubShader* sub) { m_SubShaders.push_back(sub); }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    int GetDisableBatching() const { return m_DisableBatching; }
    bool GetHasLitPasses() const { return m_HasLitPasses; }
    const dynamic_array<int>& GetStateAffectingProperties() const { return m_StateAffectingProps; }
    PropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    // Takes the caller's reference.
    void SetDefaultProperties(PropertySheet* sheet);
    const std::string& GetCustomEditorName() const { return m_CustomEditor; }
    void SetCustomEditorName(const std::string& name) { m_CustomEditor = name; }
    const std::string& GetFallbackName() const { return m_Fallback; }
    void SetFallbackName(const std::string& name) { m_Fallback = name; }
    std::vector<std::pair<std::string, std::string>>& GetDependencies() { return m_Dependencies; }

private:
    dynamic_array<SubShader*> m_SubShaders;
    int m_PerPathSubShader[kRenderPathCount];
    int m_ActiveSubShader = 0;
    int m_RenderQueue = 2000;
    int m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    int m_DisableBatching = 0;
    bool m_HasLitPasses = false;
    dynamic_array<int> m_StateAffectingProps;
    PropertySheet* m_DefaultProperties = nullptr;
    std::string m_CustomEditor;
    std::string m_Fallback;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
};

// The shared pass context: reset at start and when the device's resources
// are destroyed and made again, so that global keywords and properties do
// not survive a device re-creation.
void ShaderPassContextStaticInitialize();
void ShaderPassContextStaticDestroy();
} // namespace Kromel
