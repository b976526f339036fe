// The shader asset (class 48): a shader's Kromel source text and the runtime
// shader built from it. Besides the runtime shader it keeps the shader's
// dependencies on other shader assets, the shared default ("error") shader
// that stands in for every shader that cannot be used, the shadow-caster
// pass to fall back on, the level-of-detail limits and the rebuilding of all
// shaders around a device reset. CGProgram (class 109) is a minor text asset.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

class Shader : public TextAsset
{
public:
    Shader(MemLabelId label, ObjectCreationMode mode);
    ~Shader() override;

    int GetClassIDVirtualInternal() const override { return CLASS_Shader; }
    static int GetClassIDStatic() { return CLASS_Shader; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void MainThreadCleanup() override;
    bool SetScript(const std::string& text, bool dontConvert) override;
    using TextAsset::SetScript;

    // Parses the text into a new runtime shader (the default runtime shader
    // when that fails).
    void Parse(const char* text, size_t length);
    void PostLoad();
    bool IsSupported() const;

    const char* GetName() const override { return m_ShaderName.c_str(); }
    std::string GetScriptClassName() const override { return m_ShaderName; }
    const std::string& GetShaderName() const { return m_ShaderName; }

    Kromel::IntShader* GetShader() const { return m_Shader; }
    Kromel::PropertySheet* MakeProperties() const;
    const ChannelAssigns* SetPass(int subShader, int pass, uint32_t stateKey, const Kromel::PropertySheet* props,
                                  Kromel::ShaderPassContext& context);
    bool CanPassBeRecorded(int subShader, int pass) const;
    Kromel::Pass* GetShadowCasterPassToUse(int subShader, int& outPassIndex) const;
    Kromel::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int GetShadowCasterPassIndex() const { return m_ShadowCasterPassIndex; }
    int GetActiveSubShaderIndex() const;
    int GetSubShaderWithTagValue(int tagID, int valueID) const;
    Shader* GetDependency(const std::string& name);
    void SetMaximumShaderLOD(int lod);
    int GetMaximumShaderLOD() const;

    Kromel::ShaderDependencyList& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }
    bool GetParsePending() const { return m_ParsePending; }
    // Counts the parses: a material's live sheet built before the latest one
    // is built again from the parsed properties.
    uint32_t GetParseGeneration() const { return m_ParseGeneration; }

    static Shader* GetDefault();
    static Kromel::IntShader* GetDefaultRuntimeShader();
    static void LoadDefaultShaders();
    static Shader* GetScreenClearShader();
    static void SetGlobalMaximumShaderLOD(int lod);
    static int GetGlobalMaximumShaderLOD();
    static void MarkShaderHasErrors(Shader* shader);
    static void MarkShaderStateNotSupported(Shader* shader);
    // Once per frame: shaders whose programs or states failed move to the
    // default runtime shader.
    static void HandleShadersWithErrors();
    // Around a device reset: drop every runtime shader (and the default
    // one), then build them again from their stored text.
    static void DeleteAllShaders(std::vector<int>& outIDs);
    static void RecreateAllShaders(const std::vector<int>& ids);
    static void ReloadAllShaders();
    static void UnloadDefaultKromelShader();
    static void LoadDefaultKromelShader();
    static void UpdateStateHashesOnMaterialsWithShader(Shader* shader);
    static bool ShaderDisablesBatching(const Shader* shader, float lodFade);
    // Installs the screen-clear shader's getter for the graphics helper.
    static void InstallScreenClearShaderHook();
    // Logs once that there is no default shader to stand in for shaders that
    // cannot be used (they draw nothing).
    static void LogNoDefaultShaderOnce();
    // Tests without the built-in resources file name the error and the
    // screen-clear shader themselves (null: none).
    static void SetBuiltinShadersForTesting(Shader* errorShader, Shader* clearShader);

    DECLARE_OBJECT_SERIALIZE()

private:
    friend void CleanupShaders();
    void DestroyRuntimeShader();
    void ClearShadowCaster();

    Kromel::IntShader* m_Shader;
    Kromel::Pass* m_ShadowCasterPass = nullptr;
    int m_ShadowCasterPassIndex = 0;
    std::string m_ShaderName;
    Kromel::ShaderDependencyList m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_ParsePending = false;
    uint32_t m_ParseGeneration = 0;
};

class CGProgram : public TextAsset
{
public:
    CGProgram(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode) {}
    int GetClassIDVirtualInternal() const override { return CLASS_CGProgram; }
    static int GetClassIDStatic() { return CLASS_CGProgram; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    void SetCGProgram(const std::string& text);
    const std::string& GetCGProgram() const { return m_CGProgram; }
    std::string GetScriptClassName() const override { return m_CGProgramName; }

private:
    std::string m_CGProgram;
    std::string m_CGProgramName;
};

// The scripting layer's immediate-drawing state: the shader it set last and
// its cached channel assignment, which goes with that shader's runtime shader.
namespace ScriptingImmediate
{
extern int s_ScriptingCurrentShader;
extern const ChannelAssigns* s_ScriptingCurrentChannels;
} // namespace ScriptingImmediate

// Releases every shader-system resource at shutdown.
void CleanupShaders();
