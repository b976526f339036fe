// The kit's run-time side as the engine's systems see it: its vector, matrix
// and string types, the output and texture types, the texture interfaces the
// host implements, the input lighting buffer and the CPU system the host's
// systems derive from.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "External/Enlighten/EnlightenKit.h"

namespace Geo
{
// Four floats, x to w.
struct v128
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// Sixteen floats stored as four 4-float vectors.
struct Matrix
{
    v128 v[4];
};

// The kit's text: `FromUtf8` of a wide string decodes UTF-8 (an invalid byte
// becomes U+FFFD).
template <class Char> class GeoString
{
public:
    GeoString() = default;
    explicit GeoString(std::basic_string<Char> text) : m_Text(std::move(text)) {}
    static GeoString FromUtf8(const char* text);
    const Char* GetCString() const { return m_Text.c_str(); }
    size_t GetLength() const { return m_Text.size(); }

private:
    std::basic_string<Char> m_Text;
};
template <> GeoString<wchar_t> GeoString<wchar_t>::FromUtf8(const char* text);
template <> GeoString<char> GeoString<char>::FromUtf8(const char* text);

// The GUID's 16 bytes in memory order as 32 lowercase hexadecimal digits.
GeoString<char> ToHexString(const GeoGuid& guid);
} // namespace Geo

namespace Enlighten
{
// The outputs of a system's solve.
enum OutputTextureType
{
    kOutputIrradiance = 0,
    kOutputDirectional = 1,
    kOutputIrradianceSecondary = 2,
    kOutputDirectionalSecondary = 3,
    kOutputBounce = 4,
    kOutputTextureTypeCount = 5
};

// The pixel formats the kit writes.
enum TextureFormat
{
    kTextureFormatRgba8 = 0,
    kTextureFormatRgba16f = 1,
    kTextureFormatRgba32f = 2
};

// A rectangle of a texture the kit updated.
struct TextureSubSection
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Where the kit writes a texture's pixels and how it asks for their upload.
class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() {}
    virtual uint8_t* GetCpuAccessiblePointer(int face) = 0;
    virtual int32_t GetRowPitch() const = 0;
    virtual int32_t GetSlicePitch() const = 0;
    virtual int32_t GetNumMipLevels() const = 0;
    virtual void Update() = 0;
    virtual void Update(const TextureSubSection& section) = 0;
    virtual void UpdateOnWorkerThread() = 0;
    virtual void UpdateOnWorkerThread(const TextureSubSection& section) = 0;
    virtual bool IsFormat(TextureFormat format) const = 0;
};

class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() {}
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};

// Textures the kit asks the host for; null when the host makes none.
class IGpuTextureAllocator
{
public:
    virtual ~IGpuTextureAllocator() {}
    virtual IGpuTexture* CreateRenderable(int width, int height, TextureFormat format) = 0;
    virtual IGpuTexture* Create(int width, int height, TextureFormat format) = 0;
    virtual IGpuTexture* CreateCubeMap(int size, TextureFormat format) = 0;
    virtual IGpuTexture* Create3D(int width, int height, int depth, TextureFormat format) = 0;
};

// The lit value of every sample point of a system's input workspace, as the
// last input-lighting stage left them. Static once a solve repeated the
// previous values.
class InputLightingBuffer
{
public:
    bool IsStatic() const { return m_Static; }
    void SetStatic(bool isStatic) { m_Static = isStatic; }
    // A copy's lit values (three floats per point) follow the buffer in its
    // block; a system's own buffer holds none.
    int32_t GetPointCount() const { return m_PointCount; }
    const float* GetLitValues() const { return m_PointCount > 0 ? reinterpret_cast<const float*>(this + 1) : nullptr; }
    // One Geo::AlignedMalloc block holding the flag and the values; the
    // caller frees it with Geo::AlignedFree. Null when memory runs out.
    static InputLightingBuffer* CreateCopy(bool isStatic, const float* litValues, int32_t pointCount);

private:
    bool m_Static = false;
    int32_t m_PointCount = 0;
    int32_t m_Padding[2] = {};
};

// The number of sample points of an input workspace, one of them with its
// lit colour from a copied buffer (black past the copy's values).
int GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int index, InputSamplePoint& point);
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, const InputLightingBuffer* buffer, int index, float rgb[3]);

// A radiosity system of the update manager: its GUID, its baked records and
// its update counter (-1 solves at every update, n > 0 the next n updates,
// 0 never).
// The surface of a system as the host drew it: RGBA8 texels of the core's
// albedo size, row after row (either may be null). The kit copies them when
// the parameter command runs; the last member is the host's and not read.
struct SystemAlbedoData
{
    const void* m_Reserved = nullptr;
    const uint8_t* m_AlbedoTexture = nullptr;
    const uint8_t* m_EmissiveTexture = nullptr;
    float m_Value = 0.0f;
};

class BaseSystem
{
public:
    BaseSystem() = default;
    BaseSystem(const BaseSystem&) = delete;
    BaseSystem& operator=(const BaseSystem&) = delete;
    virtual void Release() = 0;
    virtual ~BaseSystem() {}

    void SetUpdateCounter(int32_t counter) { m_UpdateCounter.store(counter); }
    int32_t GetUpdateCounter() const { return m_UpdateCounter.load(); }
    const Geo::GeoGuid& GetSystemGuid() const { return m_Guid; }
    const RadSystemCore* GetRadSystemCore() const { return m_Core; }
    const InputWorkspace* GetInputWorkspace() const { return m_InputWorkspace; }
    // The output size of the core (0 x 0 without a readable core).
    int GetOutputWidth() const { return m_OutputWidth; }
    int GetOutputHeight() const { return m_OutputHeight; }
    // Binds the records (borrowed); the GUID and output size come from the core.
    void SetRecords(const RadSystemCore* core, const InputWorkspace* workspace);
    // The environment whose emission lights the system.
    void SetEmissiveEnvironment(const Geo::GeoGuid& environment) { m_EmissiveEnvironment = environment; }
    const Geo::GeoGuid& GetEmissiveEnvironment() const { return m_EmissiveEnvironment; }
    // Copies the record's texels (the core's albedo size); without a core or
    // a buffer that part is dropped. Command thread.
    void SetAlbedoData(const SystemAlbedoData& data);
    // Albedo (white without data) and emission (black) of an output texel,
    // as fractions of 255, RGB.
    void GetSurface(int outputX, int outputY, float albedo[3], float emission[3]) const;
    bool HasSurface() const { return !m_AlbedoTexels.empty() || !m_EmissiveTexels.empty(); }
    // The mean emission of all the surface's texels, RGB as fractions of 255
    // (black without emission data).
    const float* GetMeanEmission() const { return m_MeanEmission; }

protected:
    std::vector<uint8_t> m_AlbedoTexels;
    std::vector<uint8_t> m_EmissiveTexels;
    float m_MeanEmission[3] = {0.0f, 0.0f, 0.0f};
    int m_AlbedoWidth = 0;
    int m_AlbedoHeight = 0;
    Geo::GeoGuid m_Guid;
    const RadSystemCore* m_Core = nullptr;
    const InputWorkspace* m_InputWorkspace = nullptr;
    int m_OutputWidth = 0;
    int m_OutputHeight = 0;
    Geo::GeoGuid m_EmissiveEnvironment;
    std::atomic<int32_t> m_UpdateCounter{-1};
};

// The CPU solver's system. Its outputs go wherever the derived system's
// `GetOutputPointer` says; the kit owns no output memory of its own here.
// The pending flags are set by the workers and read on the main thread.
class CpuSystem : public BaseSystem
{
public:
    CpuSystem();
    void Release() override;
    ~CpuSystem() override;
    // Calls AllocateSolutionSpace for every output type in `outputMask`
    // (bit t for type t).
    virtual void AllocateSolutionSpaces(IGpuTextureAllocator* allocator, uint32_t outputMask, TextureFormat format);
    virtual void AllocateSolutionSpace(IGpuTextureAllocator* allocator, OutputTextureType type, TextureFormat format);
    virtual bool IsStatic() const;
    virtual void DisableUpdatesAndFreeMemory();
    virtual void RemoveLightBankBuffer(int bank);
    virtual void SetGpuTexture(OutputTextureType type, IGpuTexture* texture);
    virtual uint8_t* GetOutputPointer(OutputTextureType type) const;
    virtual int32_t GetOutputPitchInBytes(OutputTextureType type) const;
    virtual void MarkUpdate(int type, bool pending);
    virtual bool AllocateCpuVisibilityData();
    virtual void FreeCpuVisibilityData();
    virtual void CacheSystemOutputInfo();
    virtual int64_t GetTextureUpdateTicks() const;
    virtual void SetAlbedoData(const void* albedo);
    virtual void SetUpdateCounter(int32_t counter) { BaseSystem::SetUpdateCounter(counter); }
    virtual void UpdateGpuTexture();
    virtual bool IsUpdatePending(int type) const;
    virtual void SetDirectionalVisibility(bool enabled);
    virtual bool AllocateInputLightingBuffers();
    virtual void InitStaticSystem();
    virtual InputLightingBuffer* GetInputLightingBuffer();
    virtual const InputLightingBuffer* GetInputLightingBuffer() const;
    virtual int GetLightBankBuffers() const;

    // The solve's state, touched by one worker at a time: the lit value
    // (three floats) of every sample point, and the value last written to
    // each output (false when it is unchanged).
    bool HasLitValues() const { return m_HasLitValues; }
    const std::vector<float>& LitValues() const { return m_LitValues; }
    void SetLitValues(std::vector<float> values)
    {
        m_LitValues = std::move(values);
        m_HasLitValues = true;
    }
    bool SetLastOutput(int type, uint32_t value);
    // The sum of the lit points' light directions, weighted by their light.
    void SetDominantDirection(const float direction[3])
    {
        for (int c = 0; c < 3; ++c)
            m_DominantDirection[c] = direction[c];
    }
    const float* DominantDirection() const { return m_DominantDirection; }

protected:
    std::vector<float> m_LitValues;
    bool m_HasLitValues = false;
    float m_DominantDirection[3] = {0.0f, 0.0f, 0.0f};
    uint32_t m_LastOutput[kOutputTextureTypeCount] = {};
    bool m_HasLastOutput[kOutputTextureTypeCount] = {};
    std::atomic<bool> m_UpdatePending[kOutputTextureTypeCount];
    InputLightingBuffer* m_InputLightingBuffer = nullptr;
    const void* m_AlbedoData = nullptr;
    bool m_DirectionalVisibility = false;
    int64_t m_TextureUpdateTicks = 0;
};

// The bytes UpdateMaterialInAlbedoTextures needs as its workspace for the
// material data (0 without data).
size_t CalcMaterialGuidsLookupWorkspaceSize(const TextureAlbedoWorkspaceMaterialData* data);
// Writes the colours into the texels of the w x h RGBA8 textures whose
// instance is `instance` (the texture may be null): albedo from
// `albedoColour`, emission from `emissiveColour` (linear, each channel
// clamped to [0, 1] x 255). The two GUIDs name a mesh and a material to
// narrow the match (Invalid: any); the scale vectors and the last colour are
// the host's and not read. False without data, a workspace or a valid size.
bool UpdateMaterialInAlbedoTextures(const TextureAlbedoWorkspaceMaterialData* data, uint8_t* albedoTexture, uint8_t* emissiveTexture,
                                    const Geo::v128& albedoScale, int32_t width, int32_t height, const Geo::GeoGuid& instance,
                                    const Geo::GeoGuid& mesh, const Geo::GeoGuid& material, const Geo::v128& albedoColour,
                                    const Geo::v128& emissiveColour, const Geo::v128& transparency, const Geo::v128& emissiveScale,
                                    void* workspace);
// The spherical-harmonics layout a probe set writes: order value 4, per probe
// three channels (red, green, blue) of four floats (constant, x, y, z), the
// lighting of a surface of normal n being constant + x n.x + y n.y + z n.z.
const int32_t kProbeSetOrderL1 = 4;
const int32_t kProbeSetFloatsPerProbe = 12;

// A probe set of the update manager: its GUID and probes from the bound core
// (borrowed), the host's output memory and the mark of changed outputs. It
// lives in Geo::AlignedMalloc memory and Release frees it.
class BaseProbeSet
{
public:
    BaseProbeSet(const RadProbeSetCore* core, const RadProbeSetCoreInfo& info, float* output);
    BaseProbeSet(const BaseProbeSet&) = delete;
    BaseProbeSet& operator=(const BaseProbeSet&) = delete;
    virtual void Release();
    virtual ~BaseProbeSet();

    const Geo::GeoGuid& GetProbeSetGuid() const { return m_Guid; }
    const RadProbeSetCore* GetRadProbeSetCore() const { return m_Core; }
    int GetNumProbes() const { return m_NumProbes; }
    // The host's memory of kProbeSetFloatsPerProbe floats per probe.
    float* GetOutput() const { return m_Output; }
    // The environment whose emission lights the probes.
    void SetEmissiveEnvironment(const Geo::GeoGuid& environment) { m_EmissiveEnvironment = environment; }
    const Geo::GeoGuid& GetEmissiveEnvironment() const { return m_EmissiveEnvironment; }
    // Whether the outputs changed since the last call; the mark is cleared.
    bool GetAndClearUpdated() { return m_Updated.exchange(false); }
    // The list of GetInputWorkspaceListLength(core) buffers (entries may be null).
    InputLightingBuffer* const* GetInputLightingBufferList() const { return &m_InputLightingBuffer; }

    // The solve's side, one worker at a time: writes the values (static when
    // they repeat the last ones) and marks the outputs changed.
    void WriteOutput(const std::vector<float>& values);

protected:
    Geo::GeoGuid m_Guid;
    const RadProbeSetCore* m_Core;
    int m_NumProbes;
    float* m_Output;
    Geo::GeoGuid m_EmissiveEnvironment;
    std::atomic<bool> m_Updated{false};
    InputLightingBuffer* m_InputLightingBuffer = nullptr;
    std::vector<float> m_LastValues;
    bool m_HasLastValues = false;
};

// A cube map of the update manager: its GUID, centre and face size from the
// bound core (borrowed), the texture the host made (owned; null when it made
// none) and the mark of written faces. Geo::AlignedMalloc memory.
class BaseCubeMap
{
public:
    BaseCubeMap(const RadCubeMapCore* core, const RadCubeMapCoreInfo& info, const Geo::Matrix& transform, IGpuTexture* texture);
    BaseCubeMap(const BaseCubeMap&) = delete;
    BaseCubeMap& operator=(const BaseCubeMap&) = delete;
    // Releases the texture (on the calling thread) and frees the cube map.
    virtual void Release();
    virtual ~BaseCubeMap();

    const Geo::GeoGuid& GetCubeMapGuid() const { return m_Guid; }
    const RadCubeMapCore* GetRadCubeMapCore() const { return m_Core; }
    int GetFaceSize() const { return m_FaceSize; }
    // The centre, the core's position through the transform.
    const float* GetPosition() const { return m_Position; }
    IGpuTexture* GetGpuTexture() const { return m_Texture; }
    void SetEmissiveEnvironment(const Geo::GeoGuid& environment) { m_EmissiveEnvironment = environment; }
    const Geo::GeoGuid& GetEmissiveEnvironment() const { return m_EmissiveEnvironment; }
    InputLightingBuffer* const* GetInputLightingBufferList() const { return &m_InputLightingBuffer; }
    // Whether faces were written since the last call; the mark is cleared.
    bool GetAndClearUploadPending() { return m_UploadPending.exchange(false); }

    // The solve's side: each face's RGBM texel (faces +x, -x, +y, -y, +z, -z);
    // the faces are written through the texture's updater when one changed.
    void WriteFaces(const uint32_t faces[6]);

protected:
    Geo::GeoGuid m_Guid;
    const RadCubeMapCore* m_Core;
    int m_FaceSize;
    float m_Position[3];
    IGpuTexture* m_Texture;
    Geo::GeoGuid m_EmissiveEnvironment;
    std::atomic<bool> m_UploadPending{false};
    InputLightingBuffer* m_InputLightingBuffer = nullptr;
    uint32_t m_LastFaces[6] = {};
    bool m_HasLastFaces = false;
};
} // namespace Enlighten
