/*
 * Builds the demo scene's wind and hands it to the scene's writer. One tree wind asset is kept in
 * a file-level pointer, made and filled on first request and shared by later callers until it is
 * released. Adding the wind to the scene writes that asset first, then two zone objects, all
 * numbered from the caller's running counter. The zone objects pass to the caller through the root
 * list, while the asset stays here until the release call.
 */
#include "Tools/DemoGame/DemoWind.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoDirectionalWindObjectName = "Demo Wind";
const char* const kDemoSphericalWindObjectName = "Demo Wind Sphere";
const char* const kDemoTreeWindAssetName = "DemoTreeWind";

namespace
{
SpeedTreeWindAsset* s_TreeWind = nullptr;

// Takes three consecutive IDs and leaves the caller's counter past them. The object must already
// have a WindZone, as the query's result is dereferenced unchecked.
void WriteZone(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& go)
{
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, *go.QueryComponent<WindZone>());
}
} // namespace

void FillDemoTreeWind(SpeedTreeWindAsset& asset)
{
    asset.SetName(kDemoTreeWindAssetName);
    SpeedTreeWind& wind = asset.m_Wind;
    SpeedTreeWind::SParams& p = wind.GetParamsMutable();
    for (int k = 0; k < SpeedTreeWind::kCurvePoints; ++k)
    {
        // Runs from 0 at the first point to 1 at k = 9. Oscillator 2, for example, goes from 0.5
        // to 0.5 + 1.5 = 2.0.
        const float s = static_cast<float>(k) / 9.0f;
        // Faster oscillators and wider sway as the wind grows.
        for (int i = 0; i < SpeedTreeWind::kOscillators; ++i)
            p.m_afOscillation[i][k] = 0.5f + (1.0f + 0.25f * i) * s;
        p.m_afGlobalDistance[k] = 0.05f + 0.3f * s;
        p.m_afGlobalDirectionAdherence[k] = 0.1f + 0.6f * s;
        p.BranchLevel1.m_afDistance[k] = 0.1f + 0.2f * s;
        p.BranchLevel2.m_afDistance[k] = 0.05f + 0.15f * s;
        p.BranchLevel1.m_afDirectionAdherence[k] = 0.2f * s;
        p.BranchLevel2.m_afDirectionAdherence[k] = 0.3f * s;
        p.LeafGroup1.m_afRippleDistance[k] = 0.02f + 0.05f * s;
        p.m_afFrondRippleDistance[k] = 0.1f * s;
    }
    wind.SetTreeValues(Vector3f(0.0f, 1.0f, 0.0f), 3.0f);
    wind.SetOption(SpeedTreeWind::GLOBAL_WIND, true);
    wind.SetOption(SpeedTreeWind::BRANCH_DIRECTIONAL_1, true);
    // Comes last, once the name, curves and options are all set.
    asset.SetHashesDirty();
}

SpeedTreeWindAsset* GetDemoTreeWind()
{
    if (s_TreeWind == nullptr)
    {
        // If production fails the pointer stays null, so the next call tries again.
        s_TreeWind = static_cast<SpeedTreeWindAsset*>(ProduceBuilderObject(CLASS_SpeedTreeWindAsset));
        if (s_TreeWind != nullptr)
            FillDemoTreeWind(*s_TreeWind);
    }
    return s_TreeWind;
}

void AddDemoWindToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // A missing asset uses up no ID. Starting at 10, the asset gets 10, the directional zone 11 to
    // 13 and the spherical one 14 to 16, leaving 17.
    if (GetDemoTreeWind() != nullptr)
        writer.AddObject(nextID++, *s_TreeWind);

    Orvik::GameObject& directional = CreateGameObject(kDemoDirectionalWindObjectName, "Transform", "WindZone", nullptr);
    // The angle is given in radians: 30 degrees is about 0.524.
    directional.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 30.0f * 3.1415927f / 180.0f));
    WindZone& breeze = *directional.QueryComponent<WindZone>();
    breeze.SetMode(WindZone::kDirectional);
    breeze.SetWindMain(0.6f);
    breeze.SetWindPulseMagnitude(0.5f);
    breeze.SetWindPulseFrequency(0.25f);
    WriteZone(writer, nextID, directional);
    roots.push_back(&directional);

    Orvik::GameObject& spherical = CreateGameObject(kDemoSphericalWindObjectName, "Transform", "WindZone", nullptr);
    spherical.GetTransform().SetPosition(Vector3f(4.0f, 0.0f, 2.0f));
    WindZone& gust = *spherical.QueryComponent<WindZone>();
    gust.SetMode(WindZone::kSpherical);
    gust.SetRadius(12.0f);
    WriteZone(writer, nextID, spherical);
    roots.push_back(&spherical);
}

void ReleaseDemoWindAssets()
{
    if (s_TreeWind != nullptr)
        DestroySingleObject(s_TreeWind);
    // Clearing the pointer makes a second release harmless and lets a later request build a new
    // asset.
    s_TreeWind = nullptr;
}
