#include "Tools/DemoGame/DemoLighting.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/LightProbeWriter/LightProbeWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

void AddDemoLighting(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots, std::vector<Object*>& managers)
{
    LightmapSettings* settings = static_cast<LightmapSettings*>(ProduceBuilderObject(CLASS_LightmapSettings));
    LightProbes* probes = static_cast<LightProbes*>(ProduceBuilderObject(CLASS_LightProbes));
    if (settings == nullptr || probes == nullptr)
        return;
    managers.push_back(settings);
    managers.push_back(probes);

    // Two 8 x 8 lightmaps: a warm and a cool gradient, dim (the ground
    // that reads one is lit by the sun as well).
    LightmapSettings::Lightmaps lightmaps(kMemTempAlloc);
    for (int i = 0; i < 2; ++i)
    {
        Texture2D* texture = static_cast<Texture2D*>(ProduceBuilderObject(CLASS_Texture2D));
        if (texture == nullptr)
            return;
        managers.push_back(texture);
        texture->SetName(i == 0 ? "DemoLightmap-0" : "DemoLightmap-1");
        texture->InitTexture(8, 8, kTexFormatRGBA32);
        std::vector<ColorRGBA32> pixels;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                pixels.push_back(i == 0 ? ColorRGBA32(uint8_t(48 + x * 10), uint8_t(32 + y * 6), 16, 255)
                                        : ColorRGBA32(16, uint8_t(32 + y * 6), uint8_t(48 + x * 10), 255));
        texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
        writer.AddObject(nextID++, *texture);
        LightmapData entry;
        entry.m_Lightmap.SetInstanceID(texture->GetInstanceID());
        lightmaps.push_back(entry);
    }

    // Probes on a 3 x 2 x 2 grid, each moved a little (a regular grid has
    // flat Delaunay cells): red on the left (x < 0), blue on the right.
    std::vector<Vector3f> positions;
    unsigned state = 2024;
    auto jitter = [&state]
    {
        state = state * 1103515245u + 12345u;
        return (static_cast<float>((state >> 16) & 0x7FFF) / 32767.0f - 0.5f) * 0.4f;
    };
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z)
            {
                // One statement each: the order of a call's arguments is the
                // compiler's choice, and the positions must not depend on it.
                const float jx = jitter();
                const float jy = jitter();
                const float jz = jitter();
                positions.push_back(Vector3f(3.0f * (x - 1) + jx, 2.0f * y + jy, 3.0f * z + jz));
            }
    LightProbes::LightProbeData data;
    std::string error;
    if (LightProbeWriter::Build(positions.data(), static_cast<int>(positions.size()), data, error))
    {
        probes->SetName("DemoLightProbes");
        probes->SetLightProbeData(data);
        std::vector<SphericalHarmonicsL2> coefficients(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            coefficients[i].SetZero();
            const bool left = positions[i].x < 0.0f;
            coefficients[i].AddAmbientLight(left ? ColorRGBAf(0.8f, 0.1f, 0.1f, 1.0f) : ColorRGBAf(0.1f, 0.1f, 0.8f, 1.0f));
        }
        probes->SetBakedCoefficients(coefficients.data(), static_cast<int>(coefficients.size()));
        writer.AddObject(nextID++, *probes);
        settings->SetLightProbes(probes);
    }

    settings->Reset();
    settings->SetLightmaps(lightmaps);
    writer.AddObject(nextID++, *settings);

    // The group joins the last root's game object (a new object would change
    // the scene's object count that the player's tests know).
    LightProbeGroup* group = static_cast<LightProbeGroup*>(ProduceBuilderObject(CLASS_LightProbeGroup));
    if (group == nullptr || roots.empty())
        return;
    group->Reset();
    roots.back()->AddComponentInternal(group);
    writer.AddObject(nextID++, *group);
}
