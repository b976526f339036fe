/*
 * Builds a reflective sphere between two reflection probes and hands it all to the scene's writer.
 * The add function makes the cubemap and the material on first use and keeps them in two
 * file-level pointers, writes them, then writes the probes and the sphere that refer to them. The
 * shader and the sphere's mesh come from elsewhere: the shader is mapped here to the built-in
 * resources file, the mesh relies on the renderer assets having been mapped for this writer. The
 * release function destroys just the cubemap and the material; the game objects stay with the
 * caller through `roots`.
 */
#include "Tools/DemoGame/DemoReflectionProbes.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoBakedProbeObjectName = "Demo Baked Probe";
const char* const kDemoRealtimeProbeObjectName = "Demo Realtime Probe";
const char* const kDemoReflectiveSphereObjectName = "Demo Reflective Sphere";

namespace
{
// The probes stand on either side of the sphere, unequally far (so that their
// order is plain), their boxes each holding the whole sphere: equal influence.
const Vector3f kBakedProbePosition = kDemoReflectiveSphereCentre + Vector3f(-0.8f, 0.0f, 0.0f);
const Vector3f kRealtimeProbePosition = kDemoReflectiveSphereCentre + Vector3f(0.9f, 0.0f, 0.0f);
// Half the box is 1.75 along x. Measured from the sphere's centre the baked probe's box reaches to
// -0.8 + 1.75 = 0.95 and the realtime one's back to 0.9 - 1.75 = -0.85, both beyond the sphere's
// radius of 0.6. Moving a probe or shrinking the box past that ends the equal influence.
const Vector3f kProbeBoxSize(3.5f, 3.0f, 3.0f);

// Null means not made yet. A second add before the release reuses both objects instead of making
// new ones.
Cubemap* s_BakedCube = nullptr;
Material* s_SphereMaterial = nullptr;

// Returns null when the cubemap can't be produced or its storage can't be set up; in the latter
// case the half-made object is destroyed first, so the caller has nothing to clean up.
Cubemap* MakeBakedCube()
{
    Cubemap* cube = static_cast<Cubemap*>(ProduceBuilderObject(CLASS_Cubemap));
    if (cube == nullptr)
        return nullptr;
    const int size = kDemoBakedProbeFaceSize;
    if (!cube->InitTexture(size, size, kTexFormatRGBA32))
    {
        DestroySingleObject(cube);
        return nullptr;
    }
    cube->SetName("DemoBakedProbeCube");
    for (int face = 0; face < 6; ++face)
    {
        const ColorRGBAf& colour = kDemoBakedProbeFaceColours[face];
        // Only the colour is halved; alpha stays 1 so that the rim is as opaque as the middle.
        const ColorRGBAf rim(colour.r * 0.5f, colour.g * 0.5f, colour.b * 0.5f, 1.0f);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // With a size of 16 the rim takes texels 0, 1, 14 and 15 of either axis, which
                // leaves a 12 x 12 middle in the full colour.
                const bool edge = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
                cube->SetPixel(face, x, y, edge ? rim : colour);
            }
    }
    return cube;
}

// Sets what both probes share; the mode and what depends on it are left to the caller. The
// component names passed here are what the later QueryComponent calls rely on, as their results
// are dereferenced unchecked.
Orvik::GameObject& MakeProbe(const char* name, const Vector3f& position)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "ReflectionProbe", nullptr);
    go.GetTransform().SetPosition(position);
    ReflectionProbe& probe = *go.QueryComponent<ReflectionProbe>();
    probe.SetBoxSize(kProbeBoxSize);
    probe.SetResolution(kDemoBakedProbeFaceSize);
    probe.SetHDR(false);
    return go;
}

// Uses up three consecutive IDs: game object, transform, probe.
void WriteProbe(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& go)
{
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, *go.QueryComponent<ReflectionProbe>());
}
} // namespace

// Takes twelve IDs when it succeeds: two for the assets, three for each probe and four for the
// sphere. If an asset can't be had it returns before touching the writer, `nextID` or `roots`.
void AddDemoReflectionProbesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    Shader* shader = GetDemoBuiltinShader(kBuiltinReflectiveShaderLocalID);
    Mesh* sphere = GetDemoLitSphereMesh();
    if (s_BakedCube == nullptr)
        s_BakedCube = MakeBakedCube();
    // Without a shader no material is made, and the test below then gives up on the whole group.
    if (s_SphereMaterial == nullptr && shader != nullptr)
    {
        s_SphereMaterial = static_cast<Material*>(ProduceBuilderObject(CLASS_Material));
        if (s_SphereMaterial != nullptr)
        {
            s_SphereMaterial->ResetWithShader(shader);
            s_SphereMaterial->SetName("DemoReflectiveMaterial");
        }
    }
    if (s_BakedCube == nullptr || s_SphereMaterial == nullptr || sphere == nullptr)
        return;
    const int resources = writer.AddExternal(FileIdentifier(kDefaultResourcesPath, OrvikGUID(), 0));
    // The shader is not written into the scene: the material's reference to it is redirected to
    // its fixed local ID in the built-in resources file.
    writer.MapReference(shader->GetInstanceID(), resources, kBuiltinReflectiveShaderLocalID);
    writer.AddObject(nextID++, *s_BakedCube);
    writer.AddObject(nextID++, *s_SphereMaterial);

    // The baked probe shows the drawn cube.
    Orvik::GameObject& baked = MakeProbe(kDemoBakedProbeObjectName, kBakedProbePosition);
    ReflectionProbe& bakedProbe = *baked.QueryComponent<ReflectionProbe>();
    bakedProbe.SetMode(ReflectionProbe::kModeBaked);
    bakedProbe.SetBakedTexture(PPtr<Texture>(s_BakedCube));
    WriteProbe(writer, nextID, baked);
    roots.push_back(&baked);

    // The realtime probe draws the scene around it again every frame, one
    // face per frame, then blurs and presents it.
    Orvik::GameObject& realtime = MakeProbe(kDemoRealtimeProbeObjectName, kRealtimeProbePosition);
    ReflectionProbe& realtimeProbe = *realtime.QueryComponent<ReflectionProbe>();
    realtimeProbe.SetMode(ReflectionProbe::kModeRealtime);
    realtimeProbe.SetRefreshMode(ReflectionProbe::kRefreshEveryFrame);
    realtimeProbe.SetTimeSlicingMode(ReflectionProbe::kTimeSliceIndividualFaces);
    realtimeProbe.SetClearFlags(Camera::kSolidColor);
    realtimeProbe.SetBackgroundColor(kDemoRealtimeProbeBackground);
    realtimeProbe.SetNearClip(0.1f);
    realtimeProbe.SetFarClip(30.0f);
    realtimeProbe.SetUseOcclusionCulling(false);
    WriteProbe(writer, nextID, realtime);
    roots.push_back(&realtime);

    Orvik::GameObject& go = CreateGameObject(kDemoReflectiveSphereObjectName, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // The shared sphere mesh has a radius of 0.5, so the wanted 0.6 needs a scale of 1.2.
    const float scale = kDemoReflectiveSphereRadius / 0.5f;
    go.GetTransform().SetLocalTRS(kDemoReflectiveSphereCentre, Quaternionf::identity(), Vector3f(scale, scale, scale));
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(sphere));
    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(s_SphereMaterial), 0);
    renderer.SetLightProbeUsage(0);
    // Blending is what makes both probes show on the sphere at once.
    renderer.SetReflectionProbeUsage(kReflectionProbeUsageBlendProbes);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, *go.QueryComponent<MeshFilter>());
    writer.AddObject(nextID++, renderer);
    roots.push_back(&go);
}

void ReleaseDemoReflectionProbeAssets()
{
    // Each pointer is tested on its own, since an add that gave up may have made just one of the
    // two. Both are cleared afterwards so that a later add makes new objects rather than using
    // destroyed ones.
    if (s_SphereMaterial != nullptr)
        DestroySingleObject(s_SphereMaterial);
    if (s_BakedCube != nullptr)
        DestroySingleObject(s_BakedCube);
    s_SphereMaterial = nullptr;
    s_BakedCube = nullptr;
}
