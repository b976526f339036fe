/*
 * Supplies two separate pieces of the render-to-texture scene: the main camera, written into the
 * scene, and a unit cube mesh, written into the built-in resources file. They share no state, and
 * the objects made are passed to the caller to destroy.
 */
#include "Tools/DemoGame/DemoRenderTexture.h"
#include "Tools/DemoGame/DemoRenderers.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoRenderTextureCameraName = "Demo RT Main";

namespace
{
// The built-in table's local ID of "Cube.fbx" and the tag "MainCamera".
const SInt64 kDemoCubeMeshLocalID = 10202;
const UInt32 kDemoMainCameraTag = 5;

// The unit cube around the origin: each face four vertices with the face's
// normal and the whole texture, two triangles turning their front outwards.
Mesh* MakeUnitCube()
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    // Half a unit each way gives a side of one. Six faces of four vertices make 24 vertices, and
    // two triangles a face make 36 indices.
    AppendBox(positions, normals, indices, Vector3f::zero, 0.5f, Quaternionf::identity(), &uvs);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->SetName("Cube");
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetUv(0, uvs.data(), uvs.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    // The bounds come from the vertices, so this has to follow SetVertices.
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

void AddDemoRenderTextureToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    Orvik::GameObject& go = CreateGameObject(kDemoRenderTextureCameraName, "Transform", "Camera", nullptr);
    go.SetTag(kDemoMainCameraTag);
    Camera* camera = go.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f));
    // A mask of 0 selects no layer, so this camera itself draws no scene objects and just clears.
    camera->SetCullingMask(0);
    go.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
    roots.push_back(&go);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, go.GetTransform());
    writer.AddObject(nextID++, *camera);
}

bool AddDemoPrimitiveMeshesToBuiltinResources(SerializedFileWriter& writer, std::vector<Object*>& made)
{
    Mesh* cube = MakeUnitCube();
    made.push_back(cube);
    // A fixed ID instead of a running one, because the built-in table finds the mesh by it.
    writer.AddObject(kDemoCubeMeshLocalID, *cube);
    return true;
}
