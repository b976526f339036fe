/*
 * Decides whether a renderer is lit by light probes and produces the spherical harmonics it is
 * drawn with. GetAmbientAndLightProbeSHConstants asks GetLightProbeCoefficients first and falls
 * back to the ambient probe when that returns false. Probe data is reached through the lightmap
 * settings, and the renderer's cell index is a probe number under usage 2 but a starting cell
 * under usage 1.
 */
#include "Runtime/Camera/LightProbeQueries.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/VisibleNode.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
bool HasNoLightmap(unsigned short index)
{
    return index == 0xFFFE || index == 0xFFFF;
}
} // namespace

bool IsUsingLightProbesForRendering(const BaseRenderer& renderer, bool blendProbes, bool fixedProbe)
{
    const int usage = renderer.GetLightProbeUsage();
    const bool wanted = (usage == 1 && blendProbes) || (usage == 2 && fixedProbe);
    // Both lightmap slots must be empty: one valid index in either is enough to turn probes off.
    return wanted && HasNoLightmap(renderer.GetLightmapIndex(kStaticLightmap)) &&
           HasNoLightmap(renderer.GetLightmapIndex(kDynamicLightmap));
}

bool GetLightProbeCoefficients(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out)
{
    const int usage = renderer.GetLightProbeUsage();
    if (usage != 1 && usage != 2)
        return false;
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (usage == 2)
    {
        // The fixed index is stored data: a probe the asset lacks gives no lighting.
        const int index = renderer.GetLightProbeCellIndex();
        const LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
        // This test also covers null settings, which the call below dereferences.
        if (probes == nullptr || index < 0 || index >= probes->GetNumProbes())
            return false;
        return settings->GetNonInterpolatedLightProbe(index, out);
    }

    Vector3f position = worldBounds.m_Center;
    // The anchor is a reference from data: only a live transform moves the sample point.
    Object* anchor = InstanceIDToObject(renderer.GetProbeAnchor().GetInstanceID());
    // The type check has to come before the static_cast, since the stored ID may resolve to
    // another kind of object.
    if (anchor != nullptr && anchor->IsDerivedFrom(CLASS_Transform))
        position = static_cast<Transform*>(anchor)->GetPosition();
    // Without settings the result is zero but still counts as found, so the caller does not switch
    // to ambient.
    if (settings != nullptr)
        settings->GetInterpolatedLightProbe(position, renderer.GetLightProbeCellIndex(), out);
    else
        out.SetZero();
    return true;
}

void GetAmbientAndLightProbeSHConstants(const VisibleNode& node, const SphericalHarmonicsL2& ambient, bool useProbes,
                                        SphericalHarmonicsL2& out)
{
    if (useProbes && node.renderer != nullptr && GetLightProbeCoefficients(*node.renderer, node.transformInfo.worldAABB, out))
        return;
    out = ambient;
}
