// What the procedural tests share: the classes registered once, a procedural
// system of the test's own (with or without its worker) in place of the
// global one, a recording device that keeps the arguments of texture uploads,
// and the fixture: a package of the kit layer's format, materials with their
// textures and inputs, resolved by their own dependency resolution.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "External/Substance/SubstanceKitTestHooks.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Testing/EngineClasses.h"
#include "Testing/RecordingGfxDevice.h"
#include "Tools/ProceduralPackageWriter/ProceduralPackageWriter.h"

inline void RegisterSubstanceTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_Shader();
    RegisterClass_CGProgram();
    RegisterClass_ScriptMapper();
    RegisterClass_Texture2D();
    RegisterClass_Material();
    RegisterClass_SubstanceArchive();
    RegisterClass_ProceduralMaterial();
    RegisterClass_ProceduralTexture();
}

inline void RegisterSubstanceTestClassesOnce()
{
    RegisterEngineClassesOnce(RegisterSubstanceTestClasses);
}

// A procedural system of the test's own as the global one; the class's own
// comes back afterwards.
class ScopedSubstanceSystem
{
public:
    explicit ScopedSubstanceSystem(bool worker)
    {
        m_Saved = SubstanceArchive::g_SubstanceSystem;
        system = std::make_unique<SubstanceSystem>(worker);
        SubstanceArchive::g_SubstanceSystem = system.get();
    }
    ~ScopedSubstanceSystem()
    {
        system.reset();
        SubstanceArchive::g_SubstanceSystem = m_Saved;
        SubstanceSystem::SetProcessorCountForTesting(0);
        SubstanceSystem::SetMallocFailureForTesting(false);
    }
    std::unique_ptr<SubstanceSystem> system;

private:
    SubstanceSystem* m_Saved = nullptr;
};

class UploadRecordingDevice : public RecordingGfxDevice
{
public:
    struct Upload
    {
        TextureID id;
        int width, height, format, mipCount;
        uint32_t flags;
        std::vector<uint8_t> bytes;
    };
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                         TextureColorSpace colorSpace) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            Upload upload{texture, width, height, format, mipCount, uploadFlags, {}};
            if (srcData != nullptr && srcSize > 0)
                upload.bytes.assign(srcData, srcData + srcSize);
            uploads.push_back(upload);
        }
        RecordingGfxDevice::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, usageMode,
                                            colorSpace);
    }
    std::mutex mutex;
    std::vector<Upload> uploads;
};

// The recording device as main and real device with DXT and an 8192 limit;
// the previous devices and capabilities come back afterwards.
struct UploadDeviceScope
{
    UploadDeviceScope() : savedMain(GetUncheckedGfxDevice()), savedReal(GetUncheckedRealGfxDevice())
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        gGraphicsCaps.maxTextureSize = 8192;
        gGraphicsCaps.hasS3TCCompression = true;
        gGraphicsCaps.npotTextures = 2;
    }
    ~UploadDeviceScope()
    {
        SetGfxDevice(savedMain);
        SetRealGfxDevice(savedReal);
        gGraphicsCaps = savedCaps;
    }
    GfxDevice* savedMain;
    GfxDevice* savedReal;
    GraphicsCaps savedCaps = gGraphicsCaps;
    UploadRecordingDevice device;
};

// Package UIDs of the fixture's graph "wall": inputs "$outputsize" 100,
// "$randomseed" 101, "tint" 102 (float4, colours output 1), "scale" 103
// (integer); outputs 1 (solid, tint) and 2 (checker).
namespace substancefixture
{
constexpr uint32_t kSizeUID = 100;
constexpr uint32_t kSeedUID = 101;
constexpr uint32_t kTintUID = 102;
constexpr uint32_t kScaleUID = 103;
constexpr uint32_t kImageUID = 104;
constexpr uint32_t kSolidUID = 1;
constexpr uint32_t kCheckerUID = 2;
constexpr uint32_t kImageOutputUID = 3;

inline packagewriter::Graph WallGraph(const std::string& name, int log2Size = 2)
{
    packagewriter::Output solid;
    solid.uid = kSolidUID;
    solid.pattern = packagewriter::kPatternSolid;
    solid.sourceInput = kTintUID;
    packagewriter::Output checker;
    checker.uid = kCheckerUID;
    checker.pattern = packagewriter::kPatternChecker;
    checker.colorA[0] = 1.0f;
    checker.colorB[2] = 1.0f;
    packagewriter::Graph g = packagewriter::MakeGraph(name, kSizeUID, log2Size, {solid, checker});
    g.inputs.push_back({kTintUID, 3, "tint", {1, 0, 0, 1}});
    g.inputs.push_back({kScaleUID, 4, "scale", {1, 0, 0, 0}});
    return g;
}

// The same graph with an image input (104) read by output 3 in the given format.
inline packagewriter::Graph ImageGraph(const std::string& name, uint32_t imageFormat, int log2Size = 1)
{
    packagewriter::Graph g = WallGraph(name, log2Size);
    g.inputs.push_back({kImageUID, 5, "picture", {}});
    packagewriter::Output image;
    image.uid = kImageOutputUID;
    image.pattern = packagewriter::kPatternImage;
    image.sourceInput = kImageUID;
    image.imageFormat = imageFormat;
    g.outputs.push_back(image);
    return g;
}
} // namespace substancefixture

// Packages, materials and textures of one test, destroyed at its end.
class SubstanceFixture
{
public:
    SubstanceFixture() { RegisterSubstanceTestClassesOnce(); }
    ~SubstanceFixture()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object::IDToPointer(*it) != nullptr)
                DestroySingleObject(Object::IDToPointer(*it));
    }

    SubstanceArchive& Package(const std::vector<packagewriter::Graph>& graphs, const char* name = "package")
    {
        SubstanceArchive* package =
            static_cast<SubstanceArchive*>(Object::Produce(CLASS_SubstanceArchive, 0, kMemBaseObject, kCreateRegistered));
        package->SetName(name);
        const std::vector<uint8_t> bytes = packagewriter::WritePackage(graphs);
        package->GetPackageData().assign(bytes.begin(), bytes.end());
        m_Objects.push_back(package->GetInstanceID());
        return *package;
    }

    // A material of the graph's inputs and one texture per listed output,
    // resolved by the material's own dependency resolution (not queued).
    ProceduralMaterial& Material(SubstanceArchive& package, const packagewriter::Graph& graph, const std::vector<uint32_t>& outputs,
                                 int format = 1, const char* name = "material")
    {
        ProceduralMaterial* material =
            static_cast<ProceduralMaterial*>(Object::Produce(CLASS_ProceduralMaterial, 0, kMemBaseObject, kCreateRegistered));
        material->SetName(name);
        material->SetPrototypeName(graph.name.c_str());
        material->SetSubstancePackage(&package);
        m_Objects.push_back(material->GetInstanceID());
        for (const packagewriter::Input& in : graph.inputs)
        {
            SubstanceInput input;
            input.name = in.name.c_str();
            input.internalType = in.kitType;
            input.internalIdentifier = in.uid;
            std::memcpy(input.value.scalar, in.defaults, sizeof(in.defaults));
            for (const packagewriter::Output& o : graph.outputs)
                if (o.sourceInput == in.uid || in.name[0] == '$')
                    input.alteredTexturesUID.insert(o.uid);
            material->GetSubstanceInputs().push_back(input);
        }
        for (uint32_t uid : outputs)
        {
            ProceduralTexture& texture = Texture(uid, format);
            texture.SetSubstanceMaterial(material);
            material->GetTextures().push_back(&texture);
        }
        material->AwakeDependencies(false);
        return *material;
    }

    ProceduralTexture& Texture(uint32_t uid, int format = 1)
    {
        ProceduralTexture* texture =
            static_cast<ProceduralTexture*>(Object::Produce(CLASS_ProceduralTexture, 0, kMemBaseObject, kCreateRegistered));
        texture->SetName("output");
        texture->SetSubstanceTextureUID((static_cast<uint64_t>(uid) << 32) | uid);
        texture->SetFormat(format);
        texture->FixNormalUsageAndFormatAtRuntime();
        m_Objects.push_back(texture->GetInstanceID());
        return *texture;
    }

    Texture2D& Picture(int width, int height, const std::vector<ColorRGBA32>& pixels)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
        texture->SetIsReadable(true);
        texture->InitTexture(width, height, kTexFormatRGBA32, 0);
        std::memcpy(texture->GetRawImageData(), pixels.data(), pixels.size() * 4);
        m_Objects.push_back(texture->GetInstanceID());
        return *texture;
    }

    // Destroyed with the fixture's own objects.
    void Adopt(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

    void Forget(Object& object)
    {
        m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object.GetInstanceID()), m_Objects.end());
    }

private:
    std::vector<int> m_Objects;
};

// Packs the materials as one batch on the calling thread.
inline void PackBatch(std::vector<ProceduralMaterial*> batch)
{
    ProceduralMaterial::PackSubstances(batch);
}

// Generates the material's textures on the calling thread the way the worker
// does, and uploads the results; the system must have no worker.
inline void GenerateNow(SubstanceSystem& system, ProceduralMaterial& material)
{
    system.QueueSubstance(&material);
    system.UpdateThreaded();
    system.Update(false);
}

inline SubstanceValue Value(float a, float b = 0, float c = 0, float d = 0)
{
    SubstanceValue v;
    v.scalar[0] = a;
    v.scalar[1] = b;
    v.scalar[2] = c;
    v.scalar[3] = d;
    return v;
}
