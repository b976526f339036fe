// A pass: one draw configuration of a sub-shader (render state with its
// programs, fixed-function texture stages, tags and a name), a grab pass that
// copies the screen into a texture later passes read, or a use-pass
// placeholder the builder replaces. Applying a pass sets everything the
// device needs for the next draw and returns the vertex channel bindings the
// draw must feed. Passes are shared by reference (main thread only).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderState/ShaderState.h"
#include "Runtime/Shaders/ShaderState/TextureBinding.h"

class GfxDevice;
class Shader;

namespace Kromel
{
typedef std::map<int, int, std::less<int>, stl_allocator<std::pair<const int, int>, kMemShaderId>> ShaderTagMap;

// Light modes of passes, by their "LIGHTMODE" tag value.
enum ShaderPassType
{
    kPassAlways = 0,
    kPassVertex,
    kPassVertexLM,
    kPassVertexLMRGBM,
    kPassForwardBase,
    kPassForwardAdd,
    kPassPrePassBase,
    kPassPrePassFinal,
    kPassShadowCaster,
    kPassShadowCollector,
    kPassDeferred,
    kPassMeta,
    kPassTypeCount
};
extern const char* const kPassLightModeTypeNames[kPassTypeCount];
// 0 vertex-lit, 1 lightmapped vertex-lit, 2 forward, 3 light pre-pass,
// 4 deferred, 5 none.
extern const int kPassLightModeToRenderPath[kPassTypeCount];

// The tag value's text of a tag name (registered on use), or empty.
std::string GetTagValueText(const ShaderTagMap& tags, const char* name);
// Whether the tag is present and its value equals text (without case).
bool TagValueIs(const ShaderTagMap& tags, const char* name, const char* text);

class Pass
{
public:
    enum PassType
    {
        kPassNormal = 0,
        kPassUsePass = 1,
        kPassGrab = 2
    };
    // Fixed-function stages beyond this make a pass unsupported.
    enum
    {
        kMaxSupportedTextureStages = 4
    };

    explicit Pass(PassType type);
    // Only Release destroys a pass (it frees it once unreferenced).
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Retain() { ++m_RefCount; }
    // The last release destroys the pass.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // Light mode and the soft-vegetation requirement, from the tags.
    void SetupPassOptions();
    // The device support test (makes the texture combiners on first success).
    bool IsPassSupported(const PropertySheet* sheet);
    void BuildDefaultChannels(const PropertySheet* sheet);
    void CollectPassChannels(const PropertySheet* sheet);

    const ChannelAssigns* ApplyPass(uint32_t stateKey, const PropertySheet* sheet, ShaderPassContext& context, ::Shader* shader,
                                    int passIndex);
    // A hash of the pass's identity, the keywords and the values its
    // programs read (compared within one run only).
    uint32_t ComputePassValuesHash(const ShaderKeywordSet& keywords, const PropertySheet* sheet, const ShaderPassContext& context,
                                   ::Shader* shader);

    // The frame's grab textures: returned to the pool at the end of a render
    // loop, forgotten when the pool was emptied.
    static void ClearGrabPassFrameState();
    static void DidClearAllTempRenderTextures();

    PassType GetType() const { return m_Type; }
    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    ChannelAssigns& GetChannels() { return m_Channels; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    int GetLightMode() const { return m_State.lightMode; }
    bool GetRequiresSoftVegetation() const { return m_RequiresSoftVegetation; }
    int GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(int name) { m_GrabTextureName = name; }
    PropertyNamesSet& GetPropertyNames() { return m_PropertyNames; }
    const PropertyNamesSet& GetPropertyNames() const { return m_PropertyNames; }
    int GetTextureStageCount() const { return static_cast<int>(m_Textures.size()); }
    const TextureBinding* GetTextureStages() const { return m_Textures.data(); }
    void AddTextureStage(const TextureBinding& binding) { m_Textures.push_back(binding); }
    TextureCombinersHandle GetTextureCombiners() const { return m_Combiners; }
    // Whether the pass's state depends on properties outside the shader's
    // own default sheet (so it cannot be recorded).
    bool HasProgram(ShaderType stage) const { return m_State.programs[stage] != nullptr; }

private:
    void ApplyGrabPass();
    // Combiners belong to the device that made them, which frees those a
    // pass still holds when it ends: a pass lets its own go through their
    // maker while that is the current device, and otherwise leaves them to
    // it (a pass that outlives its device, or is linked again for another).
    bool MakeTextureCombiners(GfxDevice& device, const PropertySheet* sheet);
    void ReleaseTextureCombiners();

    ShaderState m_State;
    ChannelAssigns m_Channels;
    std::string m_Name;
    PassType m_Type;
    std::vector<TextureBinding, stl_allocator<TextureBinding, kMemShaderId>> m_Textures;
    TextureCombinersHandle m_Combiners;
    // The serial of the device that made them; 0 for none.
    uint32_t m_CombinersDevice = 0;
    int m_RefCount = 1;
    bool m_RequiresSoftVegetation = false;
    ShaderTagMap m_Tags;
    int m_GrabTextureName = -1;
    PropertyNamesSet m_PropertyNames;
};

// Applies the render state of a normal pass: one variant per stage for the
// context's keywords handed to the device, the fixed-function values when no
// vertex variant is chosen, then the device states of the key. Gives the
// vertex variant's channels, or null without one. It lives with the passes
// rather than with the state block in the device library: the variants come
// from the pass's programs.
const ChannelAssigns* ApplyShaderState(ShaderState& state, uint32_t key, const PropertySheet* sheet, ShaderPassContext& context,
                                       ::Shader* shader, Pass* pass);
} // namespace Kromel
