/*
 * Builds a scene lit by real-time global illumination and writes the precomputed data files that
 * belong to it. One function writes the files of two systems and a probe set, the other adds the
 * objects and the mapping that ties renderers to systems and systems to an atlas. The two share no
 * mutable state but have to agree: both take their hashes from SystemHash and their geometry from
 * the same constants, so after a change to either, both outputs must be made again. Game objects
 * are handed back in `roots`, the other produced objects in `managers`.
 */
#include "Tools/DemoGame/DemoRealtimeGI.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoMeshes.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/GIDataWriter/GIDataWriter.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/LightProbeWriter/LightProbeWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoGICameraName = "Demo GI Camera";
const char* const kDemoGIGroundName = "Demo GI Ground";
const char* const kDemoGISunName = "Demo GI Sun";
const char* const kDemoGIPointLightName = "Demo GI Point Light";
const char* const kDemoGIProbeSphereName = "Demo GI Probe Sphere";

namespace
{
// Factor from degrees to the radians that the rotations below are given in.
constexpr float kDegrees = 3.14159265f / 180.0f;

// A unit box whose lightmap UVs (both sets) lay its six faces out in a 3 x 2
// grid of the unit square, each face inset so that neighbours stay apart.
Mesh* MakeBox(const char* name)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> faceUVs, lightmapUVs;
    std::vector<uint16_t> indices;
    AppendBox(positions, normals, indices, Vector3f::zero, 0.5f, Quaternionf::identity(), &faceUVs);
    for (size_t i = 0; i < faceUVs.size(); ++i)
    {
        // Relies on AppendBox adding four vertices a face. Vertex 17 is in face 4, which is column
        // 1 of row 1.
        const int face = static_cast<int>(i / 4);
        const float column = static_cast<float>(face % 3), row = static_cast<float>(face / 3);
        // The face covers 0.1 to 0.9 of its cell each way, leaving a fifth of a cell between
        // neighbours. In face 4 the corner (1, 0) lands at ((1 + 0.1 + 0.8) / 3, (1 + 0.1) / 2),
        // about (0.633, 0.55).
        lightmapUVs.push_back(Vector2f((column + 0.1f + 0.8f * faceUVs[i].x) / 3.0f, (row + 0.1f + 0.8f * faceUVs[i].y) / 2.0f));
    }
    Mesh* mesh = static_cast<Mesh*>(ProduceBuilderObject(CLASS_Mesh));
    mesh->Reset();
    mesh->SetName(name);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetUv(1, lightmapUVs.data(), lightmapUVs.size());
    mesh->SetUv(2, lightmapUVs.data(), lightmapUVs.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

// The shader is set by the reset, so that comes first and the name and colour are put on the reset
// material.
Material* MakeLitMaterial(const char* name, const ColorRGBAf& color)
{
    Material* material = static_cast<Material*>(ProduceBuilderObject(CLASS_Material));
    material->ResetWithShader(GetDemoLitShader());
    material->SetName(name);
    material->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = color;
    return material;
}

// Places any mesh, not just the box: the probe sphere goes through here too. Uses four IDs and
// joins the object to `roots`; the returned renderer lets the caller set lightmap and probe values
// and refer to it in the mapping.
MeshRenderer& AddBoxObject(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots, const char* name,
                           Mesh& mesh, Material& material, const Vector3f& position, const Vector3f& scale)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    go.GetTransform().SetLocalTRS(position, Quaternionf::identity(), scale);
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(&material), 0);
    roots.push_back(&go);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, *go.QueryComponent<MeshFilter>());
    writer.AddObject(nextID++, renderer);
    return renderer;
}

// Uses three IDs. Both lights get the same range, which has no effect on a directional one, just
// as its position has none.
Light& AddLight(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots, const char* name, int type,
                const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& color, float intensity)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "Light", nullptr);
    go.GetTransform().SetLocalTRS(position, rotation, Vector3f(1.0f, 1.0f, 1.0f));
    Light& light = *go.QueryComponent<Light>();
    light.SetType(type);
    light.SetColor(color);
    light.SetIntensity(intensity);
    light.SetRange(8.0f);
    // Real-time lightmapping.
    light.SetLightmapping(4);
    roots.push_back(&go);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, light);
    return light;
}

// Makes distinct, repeatable hashes from a system number and a kind. Kind 1 is a system's input
// hash, 2 names its files, 4 is the atlas, 5 names the probe set's file and 6 is the GUID inside
// it. The last four bytes are not set here, which leaves room for the instance number that the
// mapping puts into byte 15.
Hash128 SystemHash(int system, int kind)
{
    Hash128 hash;
    hash.hashData.u32[0] = 0x4749u;
    hash.hashData.u32[1] = static_cast<uint32_t>(system);
    hash.hashData.u32[2] = static_cast<uint32_t>(kind);
    return hash;
}

// The light probes: a tetrahedron around the cubes and one probe between them.
const int kDemoGIProbeCount = 5;
// Used both for the scene's probes and for the baked probe set, so the order here is the probe
// order of both.
const Vector3f kDemoGIProbePositions[kDemoGIProbeCount] = {Vector3f(-4.0f, 0.2f, -3.0f), Vector3f(4.0f, 0.3f, -3.0f),
                                                           Vector3f(0.0f, 0.25f, 4.0f), Vector3f(0.2f, 4.0f, 0.1f),
                                                           Vector3f(0.5f, 1.5f, -0.5f)};
// The left (glowing) and the right cube's centres.
const Vector3f kDemoGICubeCentres[2] = {Vector3f(-1.5f, 0.5f, 0.0f), Vector3f(1.5f, 0.5f, 0.5f)};

// The systems' sample points (position, normal): the ground's a 3 x 3 grid
// on its top face, the cubes' the centres of each cube's top and four side
// faces, so that light the cubes give off reaches the ground.
std::vector<float> DemoGISamplePoints(int system)
{
    // Flat list of six floats a sample, position then normal; WriteDemoRealtimeGIData divides by
    // six to get the count.
    std::vector<float> points;
    auto add = [&](float x, float y, float z, float nx, float ny, float nz) { points.insert(points.end(), {x, y, z, nx, ny, nz}); };
    if (system == 0)
    {
        // Nine points at -2.5, 0 and 2.5 on each axis. They lie at y = 0 because the ground's box
        // is 0.1 high and centred at -0.05.
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                add(2.5f * static_cast<float>(i), 0.0f, 2.5f * static_cast<float>(j), 0.0f, 1.0f, 0.0f);
        return points;
    }
    // Any system but 0 gets the cubes: five points each, ten in all. The offset of 0.5 is half a
    // cube's side, so the left cube's top sample is at (-1.5, 1, 0). The bottom faces are left
    // out, as they lie on the ground.
    for (const Vector3f& centre : kDemoGICubeCentres)
    {
        add(centre.x, centre.y + 0.5f, centre.z, 0.0f, 1.0f, 0.0f);
        add(centre.x + 0.5f, centre.y, centre.z, 1.0f, 0.0f, 0.0f);
        add(centre.x - 0.5f, centre.y, centre.z, -1.0f, 0.0f, 0.0f);
        add(centre.x, centre.y, centre.z + 0.5f, 0.0f, 0.0f, 1.0f);
        add(centre.x, centre.y, centre.z - 0.5f, 0.0f, 0.0f, -1.0f);
    }
    return points;
}
} // namespace

// Names the system's data files and must equal the `radiositySystemHash` stored in the scene's
// mapping, which is built from the same kind.
Hash128 GetDemoGISystemHash(int system)
{
    return SystemHash(system, 2);
}

// Names the probe set's file and is stored as the set's hash in the scene's light probes, so both
// sides go through this function.
Hash128 GetDemoGIProbeSetHash()
{
    return SystemHash(0, 5);
}

// Returns false if a file could not be written. After the first failure the later writes are
// skipped, and `error`, which may be null, receives the folder rather than the file.
bool WriteDemoRealtimeGIData(const std::string& dataFolder, std::string* error)
{
    const std::string folder = AppendPathName(dataFolder, "Lightmaps");
    bool written = true;
    for (int system = 0; system < 2; ++system)
    {
        // The kit's system is named by the mapping's input system hash, and
        // the runtime takes only data baked for its 8-texel environment.
        GIDataDescription description;
        std::memcpy(description.systemGuid, SystemHash(system, 1).hashData.bytes, 16);
        description.environmentResolution = 8;
        // The output size is the side of the system's rectangle in the atlas: the scene function's
        // `systemSize` and the atlas offset of 32 depend on it.
        description.outputWidth = 32;
        description.outputHeight = 32;
        description.albedoWidth = 16;
        description.albedoHeight = 16;
        const std::vector<float> points = DemoGISamplePoints(system);
        // 54 floats make 9 samples for the ground, 60 make 10 for the cubes.
        description.samplePoints = static_cast<int32_t>(points.size() / 6);
        // The description just points into `points`, so the vector has to outlive the write below.
        description.samplePointData = points.data();
        written = written && WriteGISystemFiles(folder, GetDemoGISystemHash(system).hashData.bytes, description);
    }
    // The probe set holds the light probes' five positions, in their order,
    // baked for the same environment.
    GIDataDescription probeSet;
    // The GUID inside the file is of kind 6, unlike the hash of kind 5 that names the file.
    std::memcpy(probeSet.systemGuid, SystemHash(0, 6).hashData.bytes, 16);
    probeSet.environmentResolution = 8;
    probeSet.probeCount = kDemoGIProbeCount;
    // Passes the vectors as one run of floats, which relies on Vector3f being three floats without
    // padding.
    probeSet.probePositions = &kDemoGIProbePositions[0].x;
    written = written && WriteGIDataFile(folder, GetDemoGIProbeSetHash().hashData.bytes, kGIDataProbeSetCore,
                                         BuildGIDataFile(kGIDataProbeSetCore, probeSet));
    if (!written && error != nullptr)
        *error = "cannot write " + folder;
    return written;
}

// Adds the camera, the meshes and materials, the boxes, the sphere and the lights, then the
// probes, the lighting settings and the probe group. The settings come late because their mapping
// refers to the renderers by instance ID and their probes must have been built.
void AddDemoRealtimeGIToScene(SerializedFileWriter& writer, int64_t& nextID, std::vector<Orvik::GameObject*>& roots,
                              std::vector<Object*>& managers)
{
    // The camera first: the scene's script joins the first root.
    Orvik::GameObject& cameraObject = CreateGameObject(kDemoGICameraName, "Transform", "Camera", nullptr);
    Camera* camera = cameraObject.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSkybox);
    // Pitched down by 28 degrees from a height of 5, the view meets the ground 5 / tan(28°), about
    // 9.4, ahead: near z = 0.4, between the cubes.
    cameraObject.GetTransform().SetLocalTRS(Vector3f(0.0f, 5.0f, -9.0f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 28.0f * kDegrees),
                                            Vector3f(1.0f, 1.0f, 1.0f));
    roots.push_back(&cameraObject);
    writer.AddObject(nextID++, cameraObject);
    writer.AddObject(nextID++, cameraObject.GetTransform());
    writer.AddObject(nextID++, *camera);

    Mesh* box = MakeBox("DemoGIBox");
    Material* groundMaterial = MakeLitMaterial("DemoGIGround", ColorRGBAf(0.8f, 0.8f, 0.75f, 1.0f));
    Material* cubeMaterial = MakeLitMaterial("DemoGICube", ColorRGBAf(0.9f, 0.35f, 0.2f, 1.0f));
    managers.push_back(box);
    managers.push_back(groundMaterial);
    managers.push_back(cubeMaterial);
    writer.AddObject(nextID++, *box);
    writer.AddObject(nextID++, *groundMaterial);
    writer.AddObject(nextID++, *cubeMaterial);
    // The order counts: the loops below take index 0 as the ground, 1 as the left cube and 2 as
    // the right one. A braced list is evaluated from left to right, so the file IDs follow this
    // order too.
    MeshRenderer* renderers[3] = {
        &AddBoxObject(writer, nextID, roots, kDemoGIGroundName, *box, *groundMaterial, Vector3f(0.0f, -0.05f, 0.0f),
                      Vector3f(10.0f, 0.1f, 10.0f)),
        &AddBoxObject(writer, nextID, roots, "Demo GI Cube Left", *box, *cubeMaterial, kDemoGICubeCentres[0], Vector3f(1.0f, 1.0f, 1.0f)),
        &AddBoxObject(writer, nextID, roots, "Demo GI Cube Right", *box, *cubeMaterial, kDemoGICubeCentres[1], Vector3f(1.0f, 1.0f, 1.0f)),
    };
    // All three sample the real-time lightmap of the scene's one atlas.
    for (MeshRenderer* renderer : renderers)
        renderer->SetLightmapIndexIntNoDirty(0, kDynamicLightmap);

    // A sphere without a lightmap in front of the cubes, lit by the light
    // probes that the real-time GI keeps up to date.
    Mesh* sphere = static_cast<Mesh*>(ProduceBuilderObject(CLASS_Mesh));
    sphere->Reset();
    DemoMeshes::Build(0, *sphere);
    sphere->SetName("DemoGISphere");
    Material* sphereMaterial = MakeLitMaterial("DemoGISphereMaterial", ColorRGBAf(0.85f, 0.85f, 0.85f, 1.0f));
    managers.push_back(sphere);
    managers.push_back(sphereMaterial);
    writer.AddObject(nextID++, *sphere);
    writer.AddObject(nextID++, *sphereMaterial);
    AddBoxObject(writer, nextID, roots, kDemoGIProbeSphereName, *sphere, *sphereMaterial, kDemoGIProbeSpherePosition,
                 Vector3f(0.8f, 0.8f, 0.8f))
        .SetLightProbeUsage(1);

    AddLight(writer, nextID, roots, kDemoGISunName, kLightDirectional, Vector3f(0.0f, 6.0f, 0.0f),
             AxisAngleToQuaternion(Vector3f(1, 0, 0), 50.0f * kDegrees), ColorRGBAf(1.0f, 0.95f, 0.85f, 1.0f), 0.6f);
    AddLight(writer, nextID, roots, kDemoGIPointLightName, 2, Vector3f(kDemoGICircleRadius, kDemoGICircleHeight, 0.0f),
             Quaternionf::identity(), ColorRGBAf(0.3f, 0.6f, 1.0f, 1.0f), 2.0f);

    LightmapSettings* settings = static_cast<LightmapSettings*>(ProduceBuilderObject(CLASS_LightmapSettings));
    LightProbes* probes = static_cast<LightProbes*>(ProduceBuilderObject(CLASS_LightProbes));
    // If either could not be produced, the scene keeps its objects and lights but gets no probes,
    // settings or group.
    if (settings == nullptr || probes == nullptr)
        return;
    managers.push_back(settings);
    managers.push_back(probes);

    // One probe set: a tetrahedron of probes around the cubes, each lit a
    // dim grey.
    LightProbes::LightProbeData data;
    std::string error;
    // If the build fails, the probes are neither added to the file nor referred to by the
    // settings, but the rest of the scene goes on. The object is in `managers` either way.
    const bool probesBuilt = LightProbeWriter::Build(kDemoGIProbePositions, kDemoGIProbeCount, data, error);
    if (probesBuilt)
    {
        probes->SetName("DemoGILightProbes");
        ProbeSetIndex set;
        set.m_Hash = GetDemoGIProbeSetHash();
        // Must equal kDemoGIProbeCount, the number of probes baked into the set's file.
        set.m_Size = 5;
        data.m_ProbeSets.push_back(set);
        probes->SetLightProbeData(data);
        // One set of coefficients a probe. Each is zeroed first, because the ambient light is
        // added to what is there.
        std::vector<SphericalHarmonicsL2> coefficients(5);
        for (SphericalHarmonicsL2& c : coefficients)
        {
            c.SetZero();
            c.AddAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.22f, 1.0f));
        }
        probes->SetBakedCoefficients(coefficients.data(), static_cast<int>(coefficients.size()));
        writer.AddObject(nextID++, *probes);
    }

    settings->Reset();
    settings->SetGIWorkflowMode(LightmapSettings::kGIWorkflowOnDemand);
    // Just the real-time lightmaps are on; the renderers above were given a dynamic lightmap index
    // and no baked one.
    settings->GetGISettingsMutable().m_EnableRealtimeLightmaps = true;
    settings->GetGISettingsMutable().m_EnableBakedLightmaps = false;
    // The bounce stays below the direct light.
    settings->GetGISettingsMutable().m_IndirectOutputScale = 0.4f;
    if (probesBuilt)
        settings->SetLightProbes(probes);
    // The ground is one system, the two cubes the other; both in one atlas.
    EnlightenSceneMapping mapping;
    // Records are added in system order, since each system below names its renderers as one run of
    // this list.
    for (int i = 0; i < 3; ++i)
    {
        EnlightenRendererInformation record;
        record.renderer = PPtr<Object>(renderers[i]->GetInstanceID());
        record.systemId = i == 0 ? 0 : 1;
        // The renderer's part of its system's square, as scale and offset. The ground takes the
        // whole; the cubes take half the width each, the left from u = 0 and the right from u =
        // 0.5.
        record.dynamicLightmapSTInSystem = i == 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : Vector4f(0.5f, 1.0f, i == 1 ? 0.0f : 0.5f, 0.0f);
        // The baked albedo workspace gives the left half of a system's texels
        // the instance of its GUID with the last byte 1, the right half 2.
        record.instanceHash = SystemHash(record.systemId, 1);
        // Overwrites the last byte of the system's input hash, so the two cubes of one system
        // differ: 1 for the ground and the left cube, 2 for the right.
        record.instanceHash.hashData.bytes[15] = static_cast<uint8_t>(i == 2 ? 2 : 1);
        mapping.m_Renderers.push_back(record);
    }
    for (int system = 0; system < 2; ++system)
    {
        EnlightenSystemInformation info;
        // First index and length of the system's run in `m_Renderers`: record 0 for the ground,
        // records 1 and 2 for the cubes.
        info.rendererIndex = system == 0 ? 0 : 1;
        info.rendererSize = system == 0 ? 1 : 2;
        info.atlasIndex = 0;
        // The two 32-texel squares lie side by side in the 64-texel atlas; moving them apart or
        // resizing them also affects the scale and offset computed below.
        info.atlasOffsetX = system == 0 ? 0 : 32;
        info.atlasOffsetY = 0;
        info.inputSystemHash = SystemHash(system, 1);
        // The same value as GetDemoGISystemHash, by which the files were named.
        info.radiositySystemHash = SystemHash(system, 2);
        mapping.m_Systems.push_back(info);
    }
    // Each renderer samples its part of its system's rectangle of the atlas.
    const float atlasSize = 64.0f, systemSize = 32.0f;
    // Runs after both lists are full, as it looks up each renderer's system.
    for (int i = 0; i < 3; ++i)
    {
        const EnlightenRendererInformation& record = mapping.m_Renderers[static_cast<size_t>(i)];
        const EnlightenSystemInformation& system = mapping.m_Systems[static_cast<size_t>(record.systemId)];
        const Vector4f& st = record.dynamicLightmapSTInSystem;
        const float scale = systemSize / atlasSize;
        // Shrinks the part within the system to atlas units, then moves it to the system's corner.
        // For the right cube, (0.5, 1, 0.5, 0) becomes (0.25, 0.5, 32 / 64 + 0.25, 0), an offset
        // of 0.75; the left cube starts at 0.5 and the ground at 0.
        renderers[i]->SetLightmapSTNoDirty(Vector4f(st.x * scale, st.y * scale, system.atlasOffsetX / atlasSize + st.z * scale,
                                                    system.atlasOffsetY / atlasSize + st.w * scale),
                                           kDynamicLightmap);
    }
    EnlightenSystemAtlasInformation atlas;
    // Must match `atlasSize` above, which the renderers' scales were computed with.
    atlas.atlasSize = 64;
    atlas.atlasHash = SystemHash(0, 4);
    atlas.firstSystemId = 0;
    mapping.m_SystemAtlases.push_back(atlas);
    // Handed over once renderers, systems and atlas are complete, and before the settings are
    // added to the file.
    settings->SetEnlightenSceneMapping(mapping);
    writer.AddObject(nextID++, *settings);

    // The group joins the ground's game object.
    LightProbeGroup* group = static_cast<LightProbeGroup*>(ProduceBuilderObject(CLASS_LightProbeGroup));
    if (group == nullptr)
        return;
    group->Reset();
    // The group becomes a component of the ground's object and is therefore not put into
    // `managers`: it belongs to that game object, which is in `roots`.
    renderers[0]->GetGameObject().AddComponentInternal(group);
    writer.AddObject(nextID++, *group);
}
