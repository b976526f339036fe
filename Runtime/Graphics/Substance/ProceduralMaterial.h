// The procedural material (class 185): a material whose textures the
// procedural-texture kit generates from a graph of a package
// (SubstanceArchive) and a list of named input values. It holds the package
// reference, its generated textures (ProceduralTexture), one record per graph
// input, the output size, a loading behaviour and a word of state flags. The
// procedural texture system (SubstanceSystem) queues and drives it: packing
// (ProceduralLinker.cpp) links it into a kit handle shared with the materials
// packed beside it, generation (ProceduralMaterialGeneration.cpp) pushes its
// inputs and outputs to the kit on the system's worker.
#pragma once

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Hash128.h"

class Image;
class ProceduralTexture;
class SubstanceArchive;
class Texture2D;

// m_Flags bits.
enum ProceduralMaterialFlag : uint32_t
{
    kProceduralLegacyLoadTimeGenerated = 0x1,
    kProceduralAnimated = 0x4,
    kProceduralClonePending = 0x8,
    kProceduralConstSizeAndSeed = 0x20,
    kProceduralGenerationRequested = 0x40,
    kProceduralLinkedDataInPackage = 0x80,
    kProceduralBroken = 0x800,
    kProceduralReadable = 0x1000,
    kProceduralReleaseAfterGeneration = 0x2000,
    kProceduralDestructionNotified = 0x4000,
    kProceduralCacheWritten = 0x8000,
    kProceduralCacheOutdated = 0x10000,
};

// What happens to a material at load (m_LoadingBehavior).
enum ProceduralLoadingBehavior
{
    kProceduralLoadNotQueued = 0,
    kProceduralLoadQueued = 1,
    kProceduralLoadQueuedAndKept = 2,
    kProceduralLoadBakedOnly = 3,
    kProceduralLoadQueuedCached = 4,
    kProceduralLoadNotQueuedCached = 5,
};

// SubstanceInput::flags bits.
enum SubstanceInputFlag : uint32_t
{
    kSubstanceInputNoHint = 0x1,
    kSubstanceInputModified = 0x2,
    kSubstanceInputCached = 0x4,
    kSubstanceInputNeedsPush = 0x8,
    kSubstanceInputClamped = 0x10,
};

// SubstanceInput::type values this subsystem gives a meaning.
enum
{
    kSubstanceInputTypeEnumeration = 7,
    kSubstanceInputTypeTexture = 8,
};

typedef int ProceduralCacheSize;
typedef int ProceduralProcessorUsage;
typedef int SubstanceOutputFormat;

// One input value: four components and, for image inputs, a texture.
struct SubstanceValue
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int value = 0;
    OrvikStr text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One graph input.
struct SubstanceInput
{
    OrvikStr name;
    OrvikStr label;
    OrvikStr group;
    int type = 1;
    SubstanceValue value;
    int internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0; // not stored: the identifier inside the current kit handle
    std::vector<OrvikStr> componentLabels;
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
    float step = 0.0f;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = kSubstanceInputNeedsPush;
    std::set<uint32_t> alteredTexturesUID;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Value components of a kit type: 0-3 floats (1-4), 4 one integer, 8-10
// integers (2-4); 0 for images and the types this subsystem does not handle.
inline int GetSubstanceInputComponentCount(int internalType)
{
    if (internalType >= 0 && internalType <= 3)
        return internalType + 1;
    if (internalType == 4)
        return 1;
    if (internalType >= 8 && internalType <= 10)
        return internalType - 6;
    return 0;
}
inline bool IsSubstanceIntegerType(int internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

// A float from data or scripts as an int32: NaN gives 0, the rest saturates.
int32_t SaturateFloatToInt32(float value);

// The preset scanner: the line from `position` up to its line feed (the
// position moves past it), and the comma-separated values of the first
// occurrence of `attribute` in a line (their count; 0 when malformed).
std::string ProceduralPreset_getLine(size_t& position, const std::string& text);
int ProceduralPreset_parseValues(std::vector<std::string>& values, const std::string& attribute, const std::string& line);

// The kit-handle record shared by the materials packed together.
struct SubstanceData
{
    uint8_t* linkedData = nullptr;
    SubstanceHandle_* handle = nullptr;
    int refCount = 0;
    // The linked data is the package's stored copy, which the package frees.
    bool packageOwnsLinkedData = false;
};

// Free functions of generation: snapping, clamping and rounding a value for
// an input, and the texture format of generated pixels.
void ClampSubstanceInputValues(const SubstanceInput& input, SubstanceValue& value);
// Whether ClampSubstanceInputValues can change a value for the input: an
// enumeration, a clamped input or an integer kit type (a plain float input
// takes its value as given).
inline bool CanClampSubstanceInputValues(const SubstanceInput& input)
{
    return input.type == kSubstanceInputTypeEnumeration || (input.flags & kSubstanceInputClamped) != 0 ||
           IsSubstanceIntegerType(input.internalType);
}
TextureFormat GetSubstanceTextureFormat(SubstanceOutputFormat format, bool unused = false);
// The memory budget in bytes of a budget step: 0 128 MiB, 1 256 MiB, 2 512 MiB,
// 3 no limit (0), any other value 1.
uint64_t GetProceduralMemoryBudget(ProceduralCacheSize size);

class ProceduralMaterial : public Material
{
public:
    // One image input's slot: all pointers owned by the slot except sourceTexture.
    struct TextureInput
    {
        Texture2D* sourceTexture = nullptr;
        Image* image = nullptr;
        SubstanceTextureInput_* inputDesc = nullptr;
        uint8_t* wideBuffer = nullptr;
    };

    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;
    static int GetClassIDStatic() { return CLASS_ProceduralMaterial; }
    int GetClassIDVirtualInternal() const override { return CLASS_ProceduralMaterial; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override {}
    void MainThreadCleanup() override;
    void ThreadedCleanup();

    // Releases the kit handle (the last material of a record frees it) and
    // marks every input for a new push.
    void Clean();

    // ---- packing
    static void PackSubstances(std::vector<ProceduralMaterial*>& batch);
    static ProceduralMaterial* m_PackedSubstance;

    // ---- inputs and generation (worker, except where said)
    void Callback_SetSubstanceInput(const std::string& name, SubstanceValue& value);
    // The same for an input already found by name by a caller that holds
    // m_InputMutex (a setter applying its value at once).
    void ApplySubstanceInputLocked(SubstanceInput& input, std::string_view name, SubstanceValue& value);
    bool ProcessTexturesThreaded(const std::map<ProceduralTexture*, SubstanceTexture_>& results);
    void ApplyInputs(bool& changed, bool hint, std::set<uint32_t>& outputs);
    void ApplyOutputs(bool& changed, bool hint, std::set<uint32_t>& outputs, const std::set<uint32_t>& cached);
    void ApplyTextureInput(int inputIndex, const SubstanceTextureInput_& request);
    void ReleaseTextureInputs();
    // ---- cache files (worker, except IsCachedDataAvailable): materials of
    // loading behaviour 4 or 5 keep their generated textures in the current
    // download cache, one folder per material and one file per texture.
    // Before a generation: the textures read from the cache become the task's
    // results and their package UIDs join `cached`; true when every texture
    // came from it.
    bool PreProcess(std::set<uint32_t>& cached);
    // After a generation: writes the textures not read from the cache, once
    // per material lifetime.
    void PostProcess(const std::map<ProceduralTexture*, SubstanceTexture_>& results, const std::set<uint32_t>& cached);
    // The folder named by the hash bytes in decimal; empty without a cache.
    std::string GetCacheFolder() const;
    static std::string GetCacheFilename(const ProceduralTexture& texture);
    // A file that is missing, short or damaged reads false (a read frees
    // what it allocated and leaves no entry in `results`).
    bool ReadCachedTexture(std::string& path, std::map<ProceduralTexture*, SubstanceTexture_>& results, const std::string& folder,
                           ProceduralTexture& texture, bool checkOnly) const;
    bool WriteCachedTexture(std::string& path, const std::string& folder, const ProceduralTexture& texture,
                            const SubstanceTexture_& result) const;
    bool IsCachedDataAvailable() const;
    // The textures of `outputs` in this material's texture order (any others
    // after them): files, lists and uploads follow it, not the addresses.
    std::vector<ProceduralTexture*> InTextureOrder(const std::map<ProceduralTexture*, SubstanceTexture_>& outputs) const;
    static std::map<ProceduralTexture*, SubstanceTexture_> unusedMap;
    // ---- presets: the input values as text, and back.
    std::string GetPreset() const;
    // False (and nothing changes) unless the first line names format version 1.0.
    bool SetPreset(const std::string& preset);
    ProceduralTexture* GetGeneratedTexture(const std::string& name);
    // ---- waking, clones, rebuild requests and reloads (main thread)
    // Resolves the package, the image-input textures and the generated
    // textures; a material missing what it needs is marked broken.
    void AwakeDependencies(bool unused);
    // Completes the package half of the alpha-source UIDs of the textures.
    void FixAlphaSourcesUIDs();
    // A clone for a renderer, sharing the textures until its first rebuild.
    ProceduralMaterial* Clone();
    // Instantiation for a renderer copies a procedural material through Clone.
    Material* CloneForInstantiation() override { return Clone(); }
    void RebuildClone();
    void RebuildTextures();
    void RebuildTexturesImmediately();
    // One animation step at `time` seconds: "$time" moves and a rebuild is asked.
    void UpdateAnimation(float time);
    // Unloads and reloads the textures of every procedural material in memory.
    static void ReloadAll(bool unload, bool load);

    // ---- script-facing properties (main thread): getters read the input
    // records under m_InputMutex, setters queue their values with the system.
    // Names are compared exactly (the bindings pass their converted text).
    bool HasSubstanceProperty(std::string_view name) const;
    std::vector<std::string> GetSubstanceProperties() const;
    bool GetSubstanceBoolean(std::string_view name) const;
    void SetSubstanceBoolean(std::string_view name, bool value);
    float GetSubstanceFloat(std::string_view name) const;
    void SetSubstanceFloat(std::string_view name, float value);
    Vector4f GetSubstanceVector(std::string_view name) const;
    void SetSubstanceVector(std::string_view name, const Vector4f& value);
    ColorRGBAf GetSubstanceColor(std::string_view name) const;
    void SetSubstanceColor(std::string_view name, const ColorRGBAf& value);
    int GetSubstanceEnum(std::string_view name) const;
    void SetSubstanceEnum(std::string_view name, int index);
    Texture2D* GetSubstanceTexture(std::string_view name) const;
    void SetSubstanceTexture(std::string_view name, Texture2D* texture);
    bool IsSubstancePropertyCached(std::string_view name) const;
    void CacheSubstanceProperty(std::string_view name, bool cached);
    void ClearCache();
    void SetProceduralMemoryBudget(ProceduralCacheSize size);
    ProceduralCacheSize GetProceduralMemoryBudget() const { return m_ProceduralMemoryWorkBudget.load(); }
    static void SetProceduralProcessorUsage(ProceduralProcessorUsage usage);
    static ProceduralProcessorUsage GetProceduralProcessorUsage();
    bool IsProcessing() const;
    static void StopProcessing(bool wait);
    void SetAnimationUpdateRate(int rate) { m_AnimationUpdateRate = rate; }
    // Generated at load time: animated, or a loading behaviour that queues.
    bool IsLoadTimeGenerated() const;
    void SetLoadTimeGenerated(bool generated) { m_LoadingBehavior = generated ? kProceduralLoadQueued : kProceduralLoadNotQueued; }
    bool IsReadable() const { return HasFlag(kProceduralReadable); }
    void SetReadable(bool readable) { readable ? SetFlag(kProceduralReadable) : ClearFlag(kProceduralReadable); }

    SubstanceHandle_* GetSubstanceHandle() const
    {
        SubstanceData* data = m_SubstanceData.load();
        return data != nullptr ? data->handle : nullptr;
    }
    SubstanceData* GetSubstanceData() const { return m_SubstanceData.load(); }
    SubstanceInput* FindSubstanceInput(std::string_view name);
    const SubstanceInput* FindSubstanceInput(std::string_view name) const;
    void SetSize(int width, int height);
    static bool IsSubstanceSupported() { return true; }

    // ---- fields
    uint32_t GetFlags() const { return m_Flags.load(); }
    bool HasFlag(uint32_t flag) const { return (m_Flags.load() & flag) != 0; }
    void SetFlag(uint32_t flag) { m_Flags.fetch_or(flag); }
    void ClearFlag(uint32_t flag) { m_Flags.fetch_and(~flag); }
    // Whether the system's loading queue may hold the material, so that its
    // worker may be packing it: set and cleared by the system under its
    // loading-queue mutex, read without it (a stale true only costs that
    // mutex). While false, no worker packs the material.
    bool MayBeInLoadingQueue() const { return m_InLoadingQueue.load(std::memory_order_acquire); }
    void SetInLoadingQueue(bool queued) { m_InLoadingQueue.store(queued, std::memory_order_release); }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    int GetLoadOperationStamp() const { return m_LoadOperationStamp; }
    ProceduralCacheSize GetProceduralMemoryWorkBudget() const { return m_ProceduralMemoryWorkBudget.load(); }
    ProceduralCacheSize GetProceduralMemorySleepBudget() const { return m_ProceduralMemorySleepBudget.load(); }
    void SetProceduralMemoryWorkBudget(ProceduralCacheSize size) { m_ProceduralMemoryWorkBudget = size; }
    void SetProceduralMemorySleepBudget(ProceduralCacheSize size) { m_ProceduralMemorySleepBudget = size; }
    PPtr<SubstanceArchive> GetSubstancePackagePPtr() const { return m_SubstancePackage; }
    void SetSubstancePackage(SubstanceArchive* package);
    SubstanceArchive* GetSubstancePackage() const { return m_SubstancePackagePtr; }
    const OrvikStr& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const char* name) { m_PrototypeName = name; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    void SetGenerateMipmaps(bool generate) { m_GenerateMipmaps = generate; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    float GetLastAnimationTime() const { return m_LastAnimationTime; }
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    std::vector<ProceduralTexture*>& GetTexturePointers() { return m_TexturePointers; }
    std::vector<SubstanceInput>& GetSubstanceInputs() { return m_Inputs; }
    std::vector<TextureInput>& GetTextureInputs() { return m_TextureInputs; }
    // Adds an image-input slot (its zero-filled description block allocated).
    void AddTextureInputSlot(Texture2D* source);
    Hash128& GetHash() { return m_Hash; }

    // Guards every material's input records against the worker.
    static Mutex m_InputMutex;

private:
    void FreeTextureInputs(bool keepSlots);

    std::atomic<ProceduralCacheSize> m_ProceduralMemoryWorkBudget{0};
    std::atomic<ProceduralCacheSize> m_ProceduralMemorySleepBudget{4};
    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_SubstancePackagePtr = nullptr;
    std::atomic<SubstanceData*> m_SubstanceData{nullptr};
    OrvikStr m_PrototypeName;
    int m_Width = 9;
    int m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_TexturePointers;
    std::vector<SubstanceInput> m_Inputs;
    Hash128 m_Hash;
    std::vector<TextureInput> m_TextureInputs;
    int m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    std::atomic<uint32_t> m_Flags{0};
    std::atomic<bool> m_InLoadingQueue{false};
    int m_LoadingBehavior = kProceduralLoadQueued;
    int m_LoadOperationStamp = 0;
};
