/*
 * Turns a parsed pass into what the device needs for a draw. The state, tags, channels and texture
 * stages are filled in from outside, after which the tags give the light mode, the channel
 * bindings are settled and the support test makes the texture combiners. ApplyPass uses those
 * combiners without making any, so the support test has to run on the current device first.
 * ApplyShaderState picks the program variants, and the draw is fed by the vertex variant's
 * channels or, without one, by the pass's own.
 */
#include "Runtime/Shaders/ShaderImpl/Pass.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/ShaderImpl/GrabPass.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash.h"

namespace Kromel
{
// Both tables are indexed by ShaderPassType, so a new mode needs an entry at the same position in
// each. Index 4, for example, pairs FORWARDBASE with render path 2.
const char* const kPassLightModeTypeNames[kPassTypeCount] = {"ALWAYS",       "VERTEX",          "VERTEXLM",    "VERTEXLMRGBM",
                                                             "FORWARDBASE",  "FORWARDADD",      "PREPASSBASE", "PREPASSFINAL",
                                                             "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED",    "META"};
const int kPassLightModeToRenderPath[kPassTypeCount] = {5, 0, 1, 1, 2, 2, 3, 3, 5, 5, 4, 5};

std::string GetTagValueText(const ShaderTagMap& tags, const char* name)
{
    const ShaderTagMap::const_iterator found = tags.find(GetShaderTagID(name));
    return found != tags.end() ? GetShaderTagName(found->second) : std::string();
}

// Compares tag ids rather than texts. A missing tag gives false whatever the text is.
bool TagValueIs(const ShaderTagMap& tags, const char* name, const char* text)
{
    const ShaderTagMap::const_iterator found = tags.find(GetShaderTagID(name));
    return found != tags.end() && found->second == GetShaderTagID(text);
}

Pass::Pass(PassType type) : m_Type(type) {}

// The state holds a reference on each of its programs and gives it back here, so a program shared
// with another pass lives on.
Pass::~Pass()
{
    ReleaseTextureCombiners();
    m_State.ReleasePrograms();
}

bool Pass::MakeTextureCombiners(GfxDevice& device, const PropertySheet* sheet)
{
    // The old handle has to go before it is overwritten, or this pass could no longer delete the
    // combiners behind it.
    ReleaseTextureCombiners();
    // The combiners are built for one answer to whether a vertex colour arrives, so programs,
    // channels and lighting state must be settled before this runs.
    const bool vertexColor = m_State.lighting || m_State.programs[kShaderVertex] != nullptr ||
                             m_Channels.GetSourceForTarget(kVertexCompColor) != kShaderChannelNone ||
                             m_State.colorMaterial != kColorMatDisabled;
    m_Combiners =
        device.CreateTextureCombiners(static_cast<int>(m_Textures.size()), m_Textures.data(), sheet, vertexColor, m_State.separateSpecular);
    m_CombinersDevice = device.GetDeviceSerial();
    return m_Combiners.IsValid();
}

void Pass::ReleaseTextureCombiners()
{
    if (m_Combiners.IsValid())
    {
        // The unchecked getter allows for a pass destroyed when no device is left. In that case,
        // or when another device has taken over, the handle is only forgotten.
        GfxDevice* device = GetUncheckedGfxDevice();
        if (device != nullptr && device->GetDeviceSerial() == m_CombinersDevice)
            device->DeleteTextureCombiners(m_Combiners);
        m_Combiners.Reset();
    }
    m_CombinersDevice = 0;
}

void Pass::Release()
{
    // The count starts at 1, so the creator owns the first reference. After two Retain calls it
    // takes three releases to destroy the pass.
    if (--m_RefCount == 0)
    {
        Pass* self = this;
        ORVIK_DELETE(self, kMemShader);
    }
}

// Needs the tags and the lighting flag to be filled in already, since lighting picks the mode when
// the tag is absent.
void Pass::SetupPassOptions()
{
    const ShaderTagMap::const_iterator lightMode = m_Tags.find(GetShaderTagID("LIGHTMODE"));
    if (lightMode != m_Tags.end())
    {
        const std::string text = GetShaderTagName(lightMode->second);
        // This value stands if no name matches. The table index is itself the mode: "ForwardAdd"
        // matches entry 5 without regard to case and stores kPassForwardAdd.
        m_State.lightMode = kPassAlways;
        bool known = false;
        for (int i = 0; i < kPassTypeCount; ++i)
        {
            if (strcasecmp(text.c_str(), kPassLightModeTypeNames[i]) == 0)
            {
                m_State.lightMode = i;
                known = true;
                break;
            }
        }
        if (!known)
            ErrorString("Invalid lightMode: " + text);
    }
    else
        m_State.lightMode = m_State.lighting ? kPassVertex : kPassAlways;

    m_RequiresSoftVegetation = false;
    const ShaderTagMap::const_iterator options = m_Tags.find(GetShaderTagID("REQUIREOPTIONS"));
    if (options != m_Tags.end())
    {
        std::string text = GetShaderTagName(options->second);
        // Upper case makes the search below ignore case. The cast matters because toupper is
        // undefined for negative values other than EOF.
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A substring test, so the option is found among others in the same value, whatever
        // separates them.
        m_RequiresSoftVegetation = text.find("SOFTVEGETATION") != std::string::npos;
    }
}

bool Pass::IsPassSupported(const PropertySheet* sheet)
{
    if (m_Type == kPassUsePass)
        return false;
    if (m_Type == kPassGrab)
        return RenderTexture::IsEnabled() && gGraphicsCaps.hasRenderToTexture && IsGrabPassSupported();
    if (!m_State.IsShaderStateSupported())
        return false;
    // Four stages pass and a fifth fails. Testing this first means no combiners are made for a
    // pass that is rejected.
    if (m_Textures.size() > kMaxSupportedTextureStages)
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Too many SetTexture combiners used (maximum is %d)\n", GetLastParsedShaderNameForMessages(),
                       static_cast<int>(kMaxSupportedTextureStages));
        return false;
    }
    // Without a device nothing can be made, so the answer rests on combiners still held from
    // before.
    if (!IsGfxDevice())
        return m_Combiners.IsValid();
    GfxDevice& device = GetGfxDevice();
    // Combiners made under another device serial do not count and are made again below.
    if (m_Combiners.IsValid() && m_CombinersDevice == device.GetDeviceSerial())
        return true;
    if (!MakeTextureCombiners(device, sheet))
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Invalid texture combiner\n", GetLastParsedShaderNameForMessages());
        return false;
    }
    return true;
}

void Pass::BuildDefaultChannels(const PropertySheet*)
{
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (m_State.lighting)
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.colorMaterial != kColorMatDisabled)
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    // Every stage reads the first coordinate set: three stages bind targets 0 to 2 to it. The
    // second test keeps the cast within the texture coordinate targets when there are more than
    // eight stages.
    for (size_t i = 0; i < m_Textures.size() && kVertexCompTexCoord0 + i <= kVertexCompTexCoord7; ++i)
        m_Channels.Bind(kShaderChannelTexCoord0, static_cast<VertexComponent>(kVertexCompTexCoord0 + i));
}

void Pass::CollectPassChannels(const PropertySheet* sheet)
{
    // An empty map means the pass has no bindings of its own.
    if (m_Channels.GetTargetMap() == 0)
    {
        BuildDefaultChannels(sheet);
        return;
    }
    if (m_State.programs[kShaderVertex] != nullptr)
    {
        // The generic coordinate target is only spread over fixed-function stages. With a vertex
        // program it is dropped, and the other bindings stay as they are.
        m_Channels.Unbind(kVertexCompTexCoord);
        return;
    }
    const ShaderChannel generic = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
    if (generic != kShaderChannelNone)
    {
        // Only stages whose texture has an environment in the sheet get the generic source. A null
        // sheet spreads it to none, yet the generic binding is still removed afterwards.
        for (size_t i = 0; i < m_Textures.size() && kVertexCompTexCoord0 + i <= kVertexCompTexCoord7; ++i)
            if (sheet != nullptr && sheet->FindTexEnv(m_Textures[i].texName.index) != nullptr)
                m_Channels.Bind(generic, static_cast<VertexComponent>(kVertexCompTexCoord0 + i));
        m_Channels.Unbind(kVertexCompTexCoord);
    }
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
}

const ChannelAssigns* Pass::ApplyPass(uint32_t stateKey, const PropertySheet* sheet, ShaderPassContext& context, ::Shader* shader, int)
{
    if (m_Type == kPassNormal)
    {
        const ChannelAssigns* channels = ApplyShaderState(m_State, stateKey, sheet, context, shader, this);
        GfxDevice& device = GetGfxDevice();
        // Asked after ApplyShaderState because that call sets the shaders. Combiners are the
        // fixed-function counterpart of a fragment program and are set only when none is active.
        if (!device.IsShaderActive(kShaderFragment))
            device.SetTextureCombiners(m_Combiners, sheet, context);
        return channels != nullptr ? channels : &m_Channels;
    }
    // A grab pass has no vertices to feed, so it returns null like a use-pass.
    if (m_Type == kPassGrab)
        ApplyGrabPass();
    return nullptr;
}

uint32_t Pass::ComputePassValuesHash(const ShaderKeywordSet& keywords, const PropertySheet* sheet, const ShaderPassContext& context,
                                     ::Shader* shader)
{
    SubProgram* variants[kShaderTypeCount] = {};
    // The header takes 24 bytes: 8 for the pass address and 16 for two keyword words. The stages'
    // values follow it.
    size_t size = 24;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = m_State.programs[stage];
        if (program == nullptr)
            continue;
        ShaderKeywordSet used;
        ShaderSnippetResult result;
        variants[stage] = program->GetMatchingSubProgram(shader, this, keywords, used, result);
        if (variants[stage] == nullptr)
            continue;
        GpuProgramParameters& params = variants[stage]->GetParams();
        // The parameters are made ready before their size is read, so that the sum covers what
        // PrepareValues writes in the second loop.
        if (params.GetStatus() != GpuProgramParameters::kStatusReady)
            params.MakeReady();
        size += static_cast<size_t>(params.GetValuesSize());
    }
    alignas(16) uint8_t stackBuffer[1024];
    // Up to 1000 bytes of values fit on the stack beside the header; a larger set takes a
    // temporary block, freed after hashing.
    uint8_t* buffer = size <= sizeof(stackBuffer) ? stackBuffer : static_cast<uint8_t*>(ORVIK_MALLOC(kMemTempAlloc, size));
    // Bytes that nothing writes must be zero, or leftover memory would give equal inputs different
    // hashes.
    std::memset(buffer, 0, size);
    const uint64_t identity = reinterpret_cast<uintptr_t>(this);
    const uint64_t words[2] = {keywords.GetWord(0), keywords.GetWord(1)};
    std::memcpy(buffer, &identity, 8);
    std::memcpy(buffer + 8, words, 16);
    uint8_t* at = buffer + 24;
    for (SubProgram* variant : variants)
    {
        if (variant == nullptr)
            continue;
        GpuProgramParameters& params = variant->GetParams();
        if (params.GetValuesSize() > 0)
            at = params.PrepareValues(sheet, context, at, at, nullptr, nullptr);
    }
    const uint32_t hash = MurmurHash2A(buffer, static_cast<int>(size), 0x9747B28C);
    if (buffer != stackBuffer)
        ORVIK_FREE(kMemTempAlloc, buffer);
    return hash;
}

void Pass::ApplyGrabPass()
{
    GrabPassInto(m_GrabTextureName);
}

void Pass::ClearGrabPassFrameState()
{
    ClearGrabPassTextures(true);
}

void Pass::DidClearAllTempRenderTextures()
{
    // The grab surfaces belong to the grab pool, not to the emptied
    // temporary pool: they go back to their own pool rather than leak.
    ClearGrabPassTextures(true);
}
} // namespace Kromel

namespace Kromel
{
const ChannelAssigns* ApplyShaderState(ShaderState& state, uint32_t key, const PropertySheet* sheet, ShaderPassContext& context,
                                       ::Shader* shader, Pass* pass)
{
    // Needs no initial values: FindSubProgramsToUse writes every slot, with null for a stage that
    // has no variant.
    SubProgram* chosen[kShaderTypeCount];
    state.FindSubProgramsToUse(shader, pass, chosen, context);
    GfxDevice& device = GetGfxDevice();
    GraphicsHelper::SetShaders(device, chosen, sheet, context);
    const ChannelAssigns* channels = nullptr;
    // The channels belong to the chosen variant, so the returned pointer must not be used after
    // that variant is destroyed.
    if (chosen[kShaderVertex] != nullptr)
        channels = &chosen[kShaderVertex]->GetChannels();
    else
        state.ApplyFixedFunctionState(sheet, context);
    state.ApplyDeviceStates(key, sheet, context);
    return channels;
}
} // namespace Kromel
