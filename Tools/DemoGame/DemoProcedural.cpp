/*
 * Builds a small scene of textured quads around a package of two procedural graphs and adds it
 * object by object to a serialized file. The scene function adds the camera, package, shader and
 * mesh, then a texture and material per quad, and last the quads that refer to them. File IDs come
 * from one running counter, so the order of the calls fixes the IDs. Assets are recorded in a
 * shared list that the release function destroys, while game objects go to the caller through
 * `roots`. The package is built on first use and kept until that release.
 */
#include "Tools/DemoGame/DemoProcedural.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/OrvikPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"
#include "Tools/ProceduralPackageWriter/ProceduralPackageWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoProceduralCameraName = "Demo Procedural Camera";
const char* const kDemoProceduralPackageName = "DemoProceduralPackage";
const char* const kDemoBakedQuadName = "Demo Baked Quad";
const char* const kDemoGeneratedQuadName = "Demo Generated Quad";
const char* const kDemoBakedMaterialName = "DemoBakedChecker";
const char* const kDemoGeneratedMaterialName = "DemoGeneratedChecker";
const char* const kDemoCachedQuadName = "Demo Cached Quad";
const char* const kDemoCachedMaterialName = "DemoCachedChecker";
const char* const kDemoAnimatedQuadName = "Demo Animated Quad";
const char* const kDemoAnimatedMaterialName = "DemoAnimatedGradient";

namespace
{
// Culling is off, so a quad shows from both sides, and the pass outputs the texel itself, without
// lighting.
const char* const kDemoProceduralShaderSource = R"(Shader "Demo/Procedural Quad" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass { Cull Off SetTexture [_MainTex] { combine texture } } }
})";

constexpr uint32_t kSizeUID = 100;
// Ends up in both halves of the texture's 64-bit UID, see CheckerMaterial.
constexpr uint32_t kCheckerUID = 1;
// The gradient graph's own UIDs: the graphs of one package share none.
constexpr uint32_t kScrollSizeUID = 200;
constexpr uint32_t kScrollUID = 2;
constexpr uint32_t kTimeUID = 210;

// The made assets in order of creation. A new asset has to be listed here, or
// ReleaseDemoProceduralAssets passes it by.
std::vector<Object*> s_ProceduralMade;

// The cast is unchecked, so `classID` must be the class ID of T. The object is reset before it is
// handed out, and the list keeps the pointer for the release.
template <class T> T& MakeProcedural(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
    object->Reset();
    s_ProceduralMade.push_back(object);
    return *object;
}

// The colours are those of DemoProceduralCheckerTexel as fractions: 0.55 * 255 = 140.25 gives its
// 140 and 0.3 * 255 = 76.5 its 77. Four cells over 8 texels make its cells of 2, so change both
// together to keep the baked and the generated quad alike.
packagewriter::Graph CheckerGraph()
{
    packagewriter::Output checker;
    checker.uid = kCheckerUID;
    checker.pattern = packagewriter::kPatternChecker;
    checker.cells = 4;
    const float orange[4] = {1.0f, 0.55f, 0.1f, 1.0f}, blue[4] = {0.1f, 0.3f, 0.9f, 1.0f};
    std::memcpy(checker.colorA, orange, sizeof(orange));
    std::memcpy(checker.colorB, blue, sizeof(blue));
    return packagewriter::MakeGraph("DemoChecker", kSizeUID, 3, {checker});
}

// A gradient from orange to blue across x, moved along x by "$time".
packagewriter::Graph ScrollGraph()
{
    packagewriter::Output gradient;
    gradient.uid = kScrollUID;
    gradient.pattern = packagewriter::kPatternGradient;
    const float orange[4] = {1.0f, 0.55f, 0.1f, 1.0f}, blue[4] = {0.1f, 0.3f, 0.9f, 1.0f};
    std::memcpy(gradient.colorA, orange, sizeof(orange));
    std::memcpy(gradient.colorB, blue, sizeof(blue));
    packagewriter::Graph graph = packagewriter::MakeGraph("DemoScroll", kScrollSizeUID, 3, {gradient});
    // Added after MakeGraph, beside any inputs that call has made itself; CheckerMaterial copies
    // the whole list into the material.
    graph.inputs.push_back({kTimeUID, 0, "$time", {0, 0, 0, 0}});
    return graph;
}

// A unit square in the plane z = 0, centred on the origin. The UVs run from (0, 0) at the lower
// left to (1, 1) at the upper right, and the indices go clockwise as seen from the camera at
// negative z.
Mesh& QuadMesh()
{
    Mesh& mesh = MakeProcedural<Mesh>(CLASS_Mesh);
    mesh.SetName("DemoProceduralQuad");
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
    const Vector2f uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    mesh.SetVertices(positions, 4);
    mesh.SetUv(0, uvs, 4);
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh.RecalculateBounds();
    return mesh;
}

// A material of the package with one checker texture; with baked pixels
// when `baked`.
ProceduralMaterial& CheckerMaterial(SerializedFileWriter& writer, SInt64& nextID, SubstanceArchive& package, Shader& shader,
                                    const char* name, int loadingBehavior, bool baked, const packagewriter::Graph& graph = CheckerGraph())
{
    ProceduralMaterial& material = MakeProcedural<ProceduralMaterial>(CLASS_ProceduralMaterial);
    material.ResetWithShader(&shader);
    material.SetName(name);
    // The package holds two graphs; this name tells which of them the material belongs to.
    material.SetPrototypeName(graph.name.c_str());
    material.SetSubstancePackage(&package);
    material.SetLoadingBehavior(loadingBehavior);
    material.SetSize(3, 3);
    for (const packagewriter::Input& in : graph.inputs)
    {
        // Each input names the graph's first output as the texture it alters; both graphs here
        // have a single output.
        SubstanceInput input;
        input.name = in.name.c_str();
        input.internalType = in.kitType;
        input.internalIdentifier = in.uid;
        // Copies the full default array, so `value.scalar` must have room for as many bytes.
        std::memcpy(input.value.scalar, in.defaults, sizeof(in.defaults));
        input.alteredTexturesUID.insert(graph.outputs[0].uid);
        material.GetSubstanceInputs().push_back(input);
    }
    ProceduralTexture& texture = MakeProcedural<ProceduralTexture>(CLASS_ProceduralTexture);
    texture.SetName((std::string(name) + "_Checker").c_str());
    texture.SetSubstanceMaterial(&material);
    const uint64_t output = graph.outputs[0].uid;
    // The UID is widened to 64 bits first, because shifting a 32-bit value by 32 is undefined. UID
    // 2 becomes 0x0000000200000002.
    texture.SetSubstanceTextureUID((output << 32) | output);
    texture.SetFormat(1);
    texture.SetMipmaps(1);
    texture.GetSettings().m_FilterMode = 0;
    if (baked)
    {
        const int size = kDemoProceduralCheckerSize;
        // The new bytes are uninitialised, so the loops have to fill every texel: 8 * 8 * 4 = 256
        // bytes, row by row. Texel (3, 1) starts at (1 * 8 + 3) * 4 = 44.
        texture.GetBakedData().resize_uninitialized(static_cast<size_t>(size * size * 4));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                DemoProceduralCheckerTexel(x, y, &texture.GetBakedData()[static_cast<size_t>((y * size + x) * 4)]);
        // Describes the bytes just written, so size and format must change along with the loops.
        texture.GetBakedParameters() = TextureParameters(size, size, 1, kTexFormatRGBA32);
    }
    // Texture and material refer to each other; the property name must match the one declared in
    // the shader source.
    material.GetTextures().push_back(&texture);
    material.GetSavedProperties().m_TexEnvs[Kromel::FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(texture.GetInstanceID());
    writer.AddObject(nextID++, texture);
    // The material is added last on purpose: its ID is then `nextID - 1` when the function
    // returns, which the scene function uses to add a changed material again.
    writer.AddObject(nextID++, material);
    return material;
}

// Uses four IDs: the object, its transform, its filter and its renderer. The mesh and material are
// only referred to, so several quads can share one mesh.
Orvik::GameObject& Quad(SerializedFileWriter& writer, SInt64& nextID, const char* name, Mesh& mesh, Material& material, float x, float y)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    go.GetTransform().SetPosition(Vector3f(x, y, 0.0f));
    go.GetTransform().SetLocalScale(Vector3f(0.8f, 0.8f, 1.0f));
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
    // The slot has to exist before a material can be put into slot 0.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(&material), 0);
    renderer.SetLightProbeUsage(0);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, *go.QueryComponent<MeshFilter>());
    writer.AddObject(nextID++, renderer);
    return go;
}
} // namespace

// Integer division groups texels in pairs, and the parity of the two cell numbers picks the
// colour: (3, 1) gives 1 + 0, odd, so blue; (2, 2) gives 1 + 1, even, so orange. Expects
// coordinates from 0 up, as -1 / 2 is also 0.
void DemoProceduralCheckerTexel(int x, int y, unsigned char rgba[4])
{
    const bool orange = ((x / 2) + (y / 2)) % 2 == 0;
    const unsigned char o[4] = {255, 140, 26, 255}, b[4] = {26, 77, 230, 255};
    std::memcpy(rgba, orange ? o : b, 4);
}

namespace
{
// Made once, for the scene's materials.
SubstanceArchive* s_Package = nullptr;

SubstanceArchive& ProceduralPackage()
{
    if (s_Package == nullptr)
    {
        s_Package = &MakeProcedural<SubstanceArchive>(CLASS_SubstanceArchive);
        s_Package->SetName(kDemoProceduralPackageName);
        const std::vector<uint8_t> bytes = packagewriter::WritePackage({CheckerGraph(), ScrollGraph()});
        s_Package->GetPackageData().assign(bytes.begin(), bytes.end());
    }
    return *s_Package;
}
} // namespace

void AddDemoProceduralSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    Orvik::GameObject& cameraObject = CreateGameObject(kDemoProceduralCameraName, "Transform", "Camera", nullptr);
    Camera* camera = cameraObject.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(1.0f);
    cameraObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
    roots.push_back(&cameraObject);
    writer.AddObject(nextID++, cameraObject);
    writer.AddObject(nextID++, cameraObject.GetTransform());
    writer.AddObject(nextID++, *camera);

    // The package in the scene file itself: its materials, woken in the
    // time-sliced part of the load, wake it on demand.
    SubstanceArchive& package = ProceduralPackage();
    writer.AddObject(nextID++, package);

    // Written, not parsed: the builder has no graphics device.
    const BuiltinShaderResource source = {0, "Demo/Procedural Quad.shader", "Demo/Procedural Quad", kDemoProceduralShaderSource};
    Shader* shader = ProduceBuiltinShader(source);
    // Without a shader the scene ends here, with just the camera and the package added.
    if (shader == nullptr)
        return;
    // Listed by hand, since it was not made by MakeProcedural.
    s_ProceduralMade.push_back(shader);
    writer.AddObject(nextID++, *shader);
    Mesh& mesh = QuadMesh();
    writer.AddObject(nextID++, mesh);

    ProceduralMaterial& baked = CheckerMaterial(writer, nextID, package, *shader, kDemoBakedMaterialName, kProceduralLoadBakedOnly, true);
    ProceduralMaterial& generated =
        CheckerMaterial(writer, nextID, package, *shader, kDemoGeneratedMaterialName, kProceduralLoadQueued, false);
    ProceduralMaterial& cached =
        CheckerMaterial(writer, nextID, package, *shader, kDemoCachedMaterialName, kProceduralLoadQueuedCached, false);
    // The initialiser sets the remaining thirteen bytes to zero.
    const uint8_t hash[16] = {1, 0, 255};
    cached.GetHash() = Hash128(hash, sizeof(hash));
    // The hash was set after the material was added: add it again.
    writer.AddObject(nextID - 1, cached);
    ProceduralMaterial& animated =
        CheckerMaterial(writer, nextID, package, *shader, kDemoAnimatedMaterialName, kProceduralLoadQueued, false, ScrollGraph());
    animated.SetFlag(kProceduralAnimated);
    animated.SetAnimationUpdateRate(42);
    // The flag and rate were set after CheckerMaterial had added the material, so it is added
    // again under its own ID. This must come before the next use of `nextID++`, or `nextID - 1`
    // would name another object.
    writer.AddObject(nextID - 1, animated);
    // At scale 0.8 and 0.9 apart, the quads of the row have gaps of 0.1. The row reaches down to
    // -0.05 and the lower quad up to -0.15, which leaves the same gap.
    roots.push_back(&Quad(writer, nextID, kDemoBakedQuadName, mesh, baked, -0.9f, 0.35f));
    roots.push_back(&Quad(writer, nextID, kDemoGeneratedQuadName, mesh, generated, 0.0f, 0.35f));
    roots.push_back(&Quad(writer, nextID, kDemoCachedQuadName, mesh, cached, 0.9f, 0.35f));
    roots.push_back(&Quad(writer, nextID, kDemoAnimatedQuadName, mesh, animated, 0.0f, -0.55f));
}

// Goes backwards, so the textures and materials are destroyed before the mesh, shader and package
// made ahead of them. The package pointer is cleared as well, so a later scene builds a new
// package instead of using the destroyed one.
void ReleaseDemoProceduralAssets()
{
    for (auto it = s_ProceduralMade.rbegin(); it != s_ProceduralMade.rend(); ++it)
        DestroySingleObject(*it);
    s_ProceduralMade.clear();
    s_Package = nullptr;
}
